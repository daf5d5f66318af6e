/* BMP files: reading bitmaps of every common depth into images and writing
 * images as 24-bit bitmaps.
 *
 * Every field is read and written byte by byte, little-endian. Sizes in a
 * file are never trusted: the info header must be 12 to 1028 bytes long, the
 * pixel data may not start inside the headers already read, widths are
 * positive, image sizes go through the image module's limits, and RLE8 runs
 * are checked against the row before a byte is written. 15-bit pixels are
 * stored in 16 bits, so their rows are laid out as 16-bit rows. An RLE8 file
 * may end its bitmap early; the image is cleared first so the rows it never
 * reaches are black, not whatever memory held. */
#include "rtbmp.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{

/* ---- Errors: the toolkit's own table has one entry; every code it sets is common ---- */

const RwChar *const g_BMPErrorNames[] = {"E_RW_LAST"};
const RwChar *const g_BMPErrorMessages[] = {"Last Error"};
const RwErrorTable g_BMPErrorTable = {g_BMPErrorNames, g_BMPErrorMessages, 1};
RwChar g_BMPErrorBuffer[rwDEBUGBUFFERSIZE];

const RwChar *BMPErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_BMPErrorTable, g_BMPErrorBuffer, sizeof(g_BMPErrorBuffer), code, args);
}

#define RTBMPERROR(...) RWPLUGINERROR(rwID_BMPIMAGEPLUGIN, BMPErrorString, __VA_ARGS__)

/* ---- File layout ---- */

constexpr RwUInt32 kFileHeaderSize = 14;
constexpr RwUInt32 kOS2InfoSize = 12;
constexpr RwUInt32 kWindowsInfoSize = 40;
constexpr RwUInt32 kInfoAreaSize = 1024;           /* the info header after its size field */
constexpr RwUInt32 kMaxInfoSize = kInfoAreaSize + 4;
constexpr RwUInt32 kWrittenHeadersSize = kFileHeaderSize + kWindowsInfoSize;
constexpr RwUInt16 kMagic = 0x4D42;                 /* "BM" */

enum BMPCompression : RwUInt32
{
    bmpCOMPRESSNONE = 0,
    bmpCOMPRESSRLE8 = 1,
    bmpCOMPRESSRLE4 = 2,
};

RwUInt32 Get16(const RwUInt8 *p) { return static_cast<RwUInt32>(p[0]) | (static_cast<RwUInt32>(p[1]) << 8); }
RwUInt32 Get32(const RwUInt8 *p) { return Get16(p) | (Get16(p + 2) << 16); }
void Put16(RwUInt8 *p, RwUInt32 v)
{
    p[0] = static_cast<RwUInt8>(v);
    p[1] = static_cast<RwUInt8>(v >> 8);
}
void Put32(RwUInt8 *p, RwUInt32 v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

/* What the headers say. */
struct BMPInfo
{
    RwUInt32 pixelOffset;   /* from the start of the file */
    RwUInt32 infoSize;      /* 12 (OS/2) or the Windows form's size */
    RwInt32 width;
    RwInt32 height;         /* as stored: negative when rows run top-down */
    RwUInt32 bitCount;
    RwUInt32 compression;   /* BMPCompression; 0 in OS/2 files */
    RwUInt32 coloursUsed;   /* 0 in OS/2 files */
};

/* Bits a pixel takes in a row: 15-bit pixels are stored in 16. */
RwUInt32 StoredBits(RwUInt32 bitCount) { return bitCount == 15 ? 16 : bitCount; }

/* Bytes of pixel data in a row of width pixels, without the padding. */
size_t RowDataBytes(RwUInt32 bitCount, RwInt32 width)
{
    return (static_cast<size_t>(StoredBits(bitCount)) * static_cast<size_t>(width) + 7) / 8;
}

/* Bytes of a stored uncompressed row: the data rounded up to a multiple of 4. */
size_t RowStoredBytes(RwUInt32 bitCount, RwInt32 width) { return (RowDataBytes(bitCount, width) + 3) & ~static_cast<size_t>(3); }

/* ---- Reading ---- */

/* Reads both headers. FALSE for a missing "BM" or a short read (no error of its own) and for
 * an info header size outside 12..1028 (E_RW_INVIMAGEFORMAT). */
RwBool BMPReadHeaders(RwStream *stream, BMPInfo *info)
{
    RwUInt8 header[kFileHeaderSize + 4];
    if (RwStreamRead(stream, header, 4) != 4 || Get16(header) != kMagic)
        return FALSE;
    if (RwStreamRead(stream, header + 4, 14) != 14)
        return FALSE;
    info->pixelOffset = Get32(header + 10);
    info->infoSize = Get32(header + 14);
    if (info->infoSize < kOS2InfoSize || info->infoSize > kMaxInfoSize)
    {
        RTBMPERROR(E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    /* Fields a short Windows-form header leaves out read as zero. */
    RwUInt8 area[kInfoAreaSize] = {};
    const RwUInt32 rest = info->infoSize - 4;
    if (RwStreamRead(stream, area, rest) != rest)
        return FALSE;
    if (info->infoSize == kOS2InfoSize)
    {
        info->width = static_cast<RwInt16>(Get16(area));
        info->height = static_cast<RwInt16>(Get16(area + 2));
        info->bitCount = Get16(area + 6);
        info->compression = bmpCOMPRESSNONE;
        info->coloursUsed = 0;
    }
    else
    {
        info->width = static_cast<RwInt32>(Get32(area));
        info->height = static_cast<RwInt32>(Get32(area + 4));
        info->bitCount = Get16(area + 10);
        info->compression = Get32(area + 12);
        info->coloursUsed = Get32(area + 28);
    }
    return TRUE;
}

/* The image depth for a bit count, or 0 when the bit count is not read. */
RwInt32 BMPImageDepth(RwUInt32 bitCount)
{
    switch (bitCount)
    {
        case 1:
        case 4: return 4;
        case 8: return 8;
        case 15:
        case 16:
        case 24:
        case 32: return 32;
        default: return 0;
    }
}

/* TRUE when the rows are stored uncompressed: no compression, or 24 and 32 bits whatever the
 * field says. */
RwBool BMPIsUncompressed(const BMPInfo &info)
{
    return info.compression == bmpCOMPRESSNONE || info.bitCount == 24 || info.bitCount == 32;
}

/* Refuses what cannot be read before anything is allocated; TRUE when the file can be read. */
RwBool BMPCheckInfo(const BMPInfo &info)
{
    if (info.compression == bmpCOMPRESSRLE4)
    {
        RTBMPERROR(E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    if (!BMPImageDepth(info.bitCount))
    {
        RTBMPERROR(E_RW_INVIMAGEDEPTH);
        return FALSE;
    }
    const RwBool uncompressed = BMPIsUncompressed(info);
    if ((!uncompressed && info.compression != bmpCOMPRESSRLE8) ||
        (info.bitCount <= 8 && info.infoSize != kOS2InfoSize && info.infoSize != kWindowsInfoSize) ||
        /* Widths are positive; only uncompressed rows may run top-down. */
        info.width < 0 || (info.height < 0 && !uncompressed) || info.height < -rwIMAGEMAXSIZE)
    {
        RTBMPERROR(E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    return TRUE;
}

/* Reads the palette of a file of up to 8 bits into the image's palette; entries the file does
 * not give are opaque black. Adds the bytes read to consumed; FALSE on a short read. */
RwBool BMPReadPalette(RwStream *stream, const BMPInfo &info, RwImage *image, RwUInt32 *consumed)
{
    const RwUInt32 imageEntries = 1u << image->depth;
    for (RwUInt32 i = 0; i < imageEntries; i++)
        image->palette[i] = RwRGBA{0, 0, 0, 255};
    RwUInt32 entries = 1u << info.bitCount;
    if (info.coloursUsed >= 1 && info.coloursUsed <= entries)
        entries = info.coloursUsed;
    const RwUInt32 entrySize = info.infoSize == kOS2InfoSize ? 3 : 4;
    RwUInt8 bytes[256 * 4];
    const RwUInt32 length = entries * entrySize;
    if (RwStreamRead(stream, bytes, length) != length)
        return FALSE;
    for (RwUInt32 i = 0; i < entries && i < imageEntries; i++)
    {
        const RwUInt8 *entry = bytes + i * entrySize;
        image->palette[i] = RwRGBA{entry[2], entry[1], entry[0], 255};
    }
    *consumed += length;
    return TRUE;
}

/* Blue-green-red pixels to red-green-blue-alpha, alpha opaque. */
void BMPConvert24(const RwUInt8 *src, RwRGBA *rgba, RwInt32 width)
{
    for (RwInt32 x = 0; x < width; x++)
        rgba[x] = RwRGBA{src[3 * x + 2], src[3 * x + 1], src[3 * x], 255};
}

#if defined(__x86_64__) || defined(__i386__)
/* The same, four pixels a shuffle where the processor has one: each 16-byte load takes 12
 * bytes of pixels, so it stops while 16 bytes of the row remain to be read. */
__attribute__((target("ssse3"))) void BMPConvert24Shuffled(const RwUInt8 *src, RwRGBA *rgba, RwInt32 width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    RwInt32 x = 0;
    for (; x + 6 <= width; x += 4)
    {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(rgba + x), _mm_or_si128(_mm_shuffle_epi8(bgr, order), opaque));
    }
    BMPConvert24(src + 3 * x, rgba + x, width - x);
}

const bool kHasShuffle = __builtin_cpu_supports("ssse3");
#endif

/* Converts one row of file pixels into image row y. */
void BMPConvertRow(const RwUInt8 *src, RwImage *image, RwInt32 y, RwUInt32 bitCount)
{
    RwUInt8 *dst = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
    auto *rgba = reinterpret_cast<RwRGBA *>(dst);
    const RwInt32 width = image->width;
    /* One loop per bit count: the choice is made once a row, not once a pixel. */
    switch (bitCount)
    {
        case 1:
            for (RwInt32 x = 0; x < width; x++)
                dst[x] = static_cast<RwUInt8>((src[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (RwInt32 x = 0; x < width; x++)
                dst[x] = static_cast<RwUInt8>((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
            break;
        case 8:
            for (RwInt32 x = 0; x < width; x++)
                dst[x] = src[x];
            break;
        case 15:
            for (RwInt32 x = 0; x < width; x++)
            {
                const RwUInt32 v = Get16(src + 2 * x);
                rgba[x] = RwRGBA{static_cast<RwUInt8>(((v >> 10) & 0x1F) << 3),
                                 static_cast<RwUInt8>(((v >> 5) & 0x1F) << 3),
                                 static_cast<RwUInt8>((v & 0x1F) << 3), 255};
            }
            break;
        case 16:
            for (RwInt32 x = 0; x < width; x++)
            {
                const RwUInt32 v = Get16(src + 2 * x);
                rgba[x] = RwRGBA{static_cast<RwUInt8>(((v >> 11) & 0x1F) << 3),
                                 static_cast<RwUInt8>(((v >> 5) & 0x3F) << 2),
                                 static_cast<RwUInt8>((v & 0x1F) << 3), 255};
            }
            break;
        case 24:
#if defined(__x86_64__) || defined(__i386__)
            if (kHasShuffle)
            {
                BMPConvert24Shuffled(src, rgba, width);
                break;
            }
#endif
            BMPConvert24(src, rgba, width);
            break;
        case 32:
            for (RwInt32 x = 0; x < width; x++)
                rgba[x] = RwRGBA{src[4 * x + 2], src[4 * x + 1], src[4 * x], 255};
            break;
        default: break;
    }
}

enum BMPRLEResult
{
    bmpRLEROW,      /* the row ended */
    bmpRLEBITMAP,   /* the bitmap ended with this row */
    bmpRLEFAILED,
};

/* Decodes one RLE8 row into row (rowBytes bytes are used). A run past the row is refused
 * (E_RW_INVIMAGEFORMAT); a short read or a position delta fails without an error. */
BMPRLEResult BMPDecodeRLE8Row(RwStream *stream, RwUInt8 *row, size_t rowBytes)
{
    size_t x = 0;
    for (;;)
    {
        RwUInt8 pair[2];
        if (RwStreamRead(stream, pair, 2) != 2)
            return bmpRLEFAILED;
        const RwUInt32 count = pair[0];
        const RwUInt32 value = pair[1];
        if (count > 0)
        {
            if (count > rowBytes - x)
            {
                RTBMPERROR(E_RW_INVIMAGEFORMAT);
                return bmpRLEFAILED;
            }
            std::memset(row + x, static_cast<int>(value), count);
            x += count;
            continue;
        }
        switch (value)
        {
            case 0: return bmpRLEROW;
            case 1: return bmpRLEBITMAP;
            case 2: return bmpRLEFAILED; /* position deltas are not supported */
            default:
                if (value > rowBytes - x)
                {
                    RTBMPERROR(E_RW_INVIMAGEFORMAT);
                    return bmpRLEFAILED;
                }
                if (RwStreamRead(stream, row + x, value) != value)
                    return bmpRLEFAILED;
                x += value;
                if (value & 1)
                {
                    RwUInt8 padding;
                    if (RwStreamRead(stream, &padding, 1) != 1)
                        return bmpRLEFAILED;
                }
                break;
        }
    }
}

/* Rows of uncompressed data read in one call: as many as fit in this many bytes, at least one. */
constexpr size_t kRowChunkBytes = 65536;

RwInt32 BMPChunkRows(const BMPInfo &info, const RwImage *image)
{
    const size_t rowBytes = RowStoredBytes(info.bitCount, image->width);
    const size_t rows = rowBytes ? kRowChunkBytes / rowBytes : 1;
    return rows < 1 ? 1 : rows > static_cast<size_t>(image->height) ? image->height : static_cast<RwInt32>(rows);
}

/* Reads the uncompressed rows, chunkRows at a time; FALSE on a short read. */
RwBool BMPReadRows(RwStream *stream, const BMPInfo &info, RwImage *image, RwUInt8 *buffer, RwInt32 chunkRows)
{
    const size_t rowBytes = RowStoredBytes(info.bitCount, image->width);
    for (RwInt32 first = 0; first < image->height; first += chunkRows)
    {
        const RwInt32 count = chunkRows < image->height - first ? chunkRows : image->height - first;
        const size_t bytes = rowBytes * static_cast<size_t>(count);
        if (RwStreamRead(stream, buffer, static_cast<RwUInt32>(bytes)) != bytes)
            return FALSE;
        for (RwInt32 k = 0; k < count; k++)
        {
            const RwInt32 i = first + k;
            BMPConvertRow(buffer + rowBytes * static_cast<size_t>(k), image,
                          info.height < 0 ? i : image->height - 1 - i, info.bitCount);
        }
    }
    return TRUE;
}

/* Decodes the RLE8 rows (bottom-up) into an image cleared first; FALSE when decoding fails. */
RwBool BMPReadRLE8Rows(RwStream *stream, const BMPInfo &info, RwImage *image, RwUInt8 *buffer)
{
    std::memset(image->cpPixels, 0, static_cast<size_t>(image->stride) * static_cast<size_t>(image->height));
    const size_t rowBytes = RowDataBytes(info.bitCount, image->width);
    for (RwInt32 i = 0; i < image->height; i++)
    {
        const BMPRLEResult result = BMPDecodeRLE8Row(stream, buffer, rowBytes);
        if (result == bmpRLEFAILED)
            return FALSE;
        BMPConvertRow(buffer, image, image->height - 1 - i, info.bitCount);
        if (result == bmpRLEBITMAP)
            break;
    }
    return TRUE;
}

/* Everything after the headers; the image, or null with what it made released. */
RwImage *BMPReadImage(RwStream *stream, const BMPInfo &info)
{
    const RwInt32 rows = info.height < 0 ? -info.height : info.height;
    RwImage *image = RwImageCreate(info.width, rows, BMPImageDepth(info.bitCount));
    if (!image)
        return nullptr;
    if (!RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    RwUInt32 consumed = kFileHeaderSize + info.infoSize;
    if (info.bitCount <= 8 && !BMPReadPalette(stream, info, image, &consumed))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    /* Pixel data that would start inside what was already read cannot be found again. */
    if (info.pixelOffset < consumed)
    {
        RTBMPERROR(E_RW_INVIMAGEFORMAT);
        RwImageDestroy(image);
        return nullptr;
    }
    if (info.pixelOffset > consumed && !RwStreamSkip(stream, info.pixelOffset - consumed))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    const RwBool uncompressed = BMPIsUncompressed(info);
    const RwInt32 chunkRows = uncompressed ? BMPChunkRows(info, image) : 1;
    size_t bufferBytes = static_cast<size_t>((image->width + 7) & ~7) * ((info.bitCount + 7) / 8);
    if (bufferBytes < RowStoredBytes(info.bitCount, image->width) * static_cast<size_t>(chunkRows))
        bufferBytes = RowStoredBytes(info.bitCount, image->width) * static_cast<size_t>(chunkRows);
    auto *buffer = static_cast<RwUInt8 *>(RwMalloc(bufferBytes));
    if (!buffer)
    {
        RTBMPERROR(E_RW_NOMEM, static_cast<RwInt32>(bufferBytes));
        RwImageDestroy(image);
        return nullptr;
    }
    std::memset(buffer, 0, bufferBytes);
    const RwBool read = uncompressed ? BMPReadRows(stream, info, image, buffer, chunkRows)
                                                : BMPReadRLE8Rows(stream, info, image, buffer);
    RwFree(buffer);
    if (!read)
    {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

/* ---- Writing ---- */

/* The 54 bytes of the file and info headers of a 24-bit file. */
void BMPBuildHeaders(RwUInt8 *bytes, RwInt32 width, RwInt32 height, RwUInt32 fileSize)
{
    std::memset(bytes, 0, kWrittenHeadersSize);
    Put16(bytes, kMagic);
    Put32(bytes + 2, fileSize);
    Put32(bytes + 10, kWrittenHeadersSize);
    Put32(bytes + 14, kWindowsInfoSize);
    Put32(bytes + 18, static_cast<RwUInt32>(width));
    Put32(bytes + 22, static_cast<RwUInt32>(height));
    Put16(bytes + 26, 1);
    Put16(bytes + 28, 24);
}

/* Blue, green and red of pixel x of image row y. */
void BMPPixelBGR(const RwImage *image, RwInt32 y, RwInt32 x, RwUInt8 *bgr)
{
    const RwUInt8 *row = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
    const RwRGBA *colour = image->depth == 32
                               ? reinterpret_cast<const RwRGBA *>(row) + x
                               : &image->palette[row[x] & ((1u << image->depth) - 1)];
    bgr[0] = colour->blue;
    bgr[1] = colour->green;
    bgr[2] = colour->red;
}

/* Writes the rows bottom-up, through a row buffer when there is one and three bytes at a time
 * when not; the bytes written. */
size_t BMPWriteRows(RwStream *stream, const RwImage *image, RwUInt8 *buffer)
{
    static const RwUInt8 zeros[3] = {0, 0, 0};
    const size_t rowData = 3 * static_cast<size_t>(image->width);
    const size_t padding = ((rowData + 3) & ~static_cast<size_t>(3)) - rowData;
    size_t written = 0;
    for (RwInt32 y = image->height - 1; y >= 0; y--)
    {
        if (buffer)
        {
            for (RwInt32 x = 0; x < image->width; x++)
                BMPPixelBGR(image, y, x, buffer + 3 * x);
            if (!RwStreamWrite(stream, buffer, static_cast<RwUInt32>(rowData)))
                return written;
            written += rowData;
        }
        else
        {
            for (RwInt32 x = 0; x < image->width; x++)
            {
                RwUInt8 bgr[3];
                BMPPixelBGR(image, y, x, bgr);
                if (!RwStreamWrite(stream, bgr, 3))
                    return written;
                written += 3;
            }
        }
        if (padding && !RwStreamWrite(stream, zeros, static_cast<RwUInt32>(padding)))
            return written;
        written += padding;
    }
    return written;
}

} // namespace

RwImage *RtBMPImageRead(const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageName, static_cast<RwImage *>(nullptr));
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, imageName);
    if (!stream)
        return nullptr;
    BMPInfo info;
    RwImage *image = nullptr;
    if (BMPReadHeaders(stream, &info) && BMPCheckInfo(info))
        image = BMPReadImage(stream, info);
    RwStreamClose(stream, nullptr);
    return image;
}

RwImage *RtBMPImageWrite(RwImage *image, const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    RWASSERTRET(imageName, static_cast<RwImage *>(nullptr));
    RWASSERTRET(image->cpPixels, static_cast<RwImage *>(nullptr));
    RWASSERTRET(image->depth == 32 || ((image->depth == 4 || image->depth == 8) && image->palette),
                static_cast<RwImage *>(nullptr));
    RWASSERTRET(image->width > 0 && image->height > 0 && image->width <= rwIMAGEMAXSIZE &&
                    image->height <= rwIMAGEMAXSIZE,
                static_cast<RwImage *>(nullptr));
    const size_t rowLength = (3 * static_cast<size_t>(image->width) + 3) & ~static_cast<size_t>(3);
    const size_t fileSize = kWrittenHeadersSize + static_cast<size_t>(image->height) * rowLength;

    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, imageName);
    if (!stream)
        return nullptr;
    RwUInt8 headers[kWrittenHeadersSize];
    BMPBuildHeaders(headers, image->width, image->height, static_cast<RwUInt32>(fileSize));
    size_t written = 0;
    if (RwStreamWrite(stream, headers, kWrittenHeadersSize))
    {
        written = kWrittenHeadersSize;
        /* Without a row buffer the same bytes go out three at a time. */
        auto *buffer = static_cast<RwUInt8 *>(RwMalloc(3 * static_cast<size_t>(image->width)));
        written += BMPWriteRows(stream, image, buffer);
        if (buffer)
            RwFree(buffer);
    }
    const RwBool closed = RwStreamClose(stream, nullptr);
    if (written != fileSize || !closed)
    {
        RWMESSAGE("error - BMPEncode");
        return nullptr;
    }
    return image;
}
