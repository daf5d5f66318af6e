/* TIFF reading: the accepted forms, the palettes of 8-bit images, and the
 * strip and tile conversions into an image.
 *
 * Every size taken from a file is checked before it is used: buffer sizes
 * are computed in 64 bits and capped at a whole image of the largest size,
 * tile sizes must be positive and within the image limits, a strip or tile
 * must hold the rows that are copied out of it, and rows per strip of zero
 * are refused (they would never advance). The installed libtiff already
 * refuses files with zero-sized tiles or zero rows per strip when it opens
 * them, so those two checks cannot be reached through it; they stay as
 * defence against a libtiff that lets such files through. The image is
 * cleared first, so rows that a file's strips or tiles do not cover are
 * black, not whatever memory held. A palette file without a colour map gets a grey ramp.
 *
 * Tiles of every kind are decoded with TIFFReadEncodedTile and their samples
 * copied as strips are. libtiff's RGBA tile interface is not used: the
 * installed libtiff (4.5.0) refuses uncompressed tiles whose size is not a
 * multiple of 1 KB (3-sample tiles) when the file is not memory-mapped, and
 * it would premultiply unassociated alpha that strips keep as stored. */
#include "rttiff.h"

#include <cstring>

#include "rttiffos.h"

namespace
{

/* ---- Errors: the toolkit's own table has one entry; every code it sets is common ---- */

const RwChar *const g_TIFFErrorNames[] = {"E_RW_LAST"};
const RwChar *const g_TIFFErrorMessages[] = {"Last Error"};
const RwErrorTable g_TIFFErrorTable = {g_TIFFErrorNames, g_TIFFErrorMessages, 1};
RwChar g_TIFFErrorBuffer[rwDEBUGBUFFERSIZE];

const RwChar *TIFFErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_TIFFErrorTable, g_TIFFErrorBuffer, sizeof(g_TIFFErrorBuffer), code, args);
}

#define RTTIFFERROR(...) RWPLUGINERROR(rwID_TIFFIMAGEPLUGIN, TIFFErrorString, __VA_ARGS__)

/* The module name libtiff's (discarded) messages carry. */
const char kModule[] = "RtTIFFImageRead";

/* What the tags say about an accepted file. */
struct TIFFInfo
{
    RwInt32 width;
    RwInt32 height;
    RwUInt32 samples;       /* 1, 3 or 4 */
    RwUInt32 photometric;   /* 0 to 3 */
};

/* Reads the tags; FALSE (no error) for a file outside the accepted forms. */
RwBool TIFFReadInfo(TIFF *tif, TIFFInfo *info)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return FALSE;
    if (bits != 8 || (samples != 1 && samples != 3 && samples != 4) || planar != PLANARCONFIG_CONTIG ||
        photometric > PHOTOMETRIC_PALETTE || (photometric == PHOTOMETRIC_RGB && samples == 1) ||
        width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return FALSE;
    info->width = static_cast<RwInt32>(width);
    info->height = static_cast<RwInt32>(height);
    info->samples = samples;
    info->photometric = photometric;
    return TRUE;
}

/* The palette of an 8-bit image by photometric interpretation. */
void TIFFFillPalette(TIFF *tif, RwImage *image, RwUInt32 photometric)
{
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    const bool mapped = photometric == PHOTOMETRIC_PALETTE && TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) &&
                        red && green && blue;
    if (photometric == PHOTOMETRIC_PALETTE && !mapped)
        TIFFErrorExtR(tif, kModule, "Missing required \"Colormap\" tag");
    for (RwUInt32 i = 0; i < 256; i++)
    {
        const auto level = static_cast<RwUInt8>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - i : i);
        image->palette[i] = mapped ? RwRGBA{static_cast<RwUInt8>(red[i] >> 8), static_cast<RwUInt8>(green[i] >> 8),
                                            static_cast<RwUInt8>(blue[i] >> 8), 255}
                                   : RwRGBA{level, level, level, 255};
    }
}

/* A cleared buffer of bytes for a strip or a tile; null when the size is out of range or the
 * memory cannot be had. */
RwUInt8 *TIFFAllocateBuffer(TIFF *tif, RwUInt64 bytes, const char *noSpace)
{
    if (bytes == 0 || bytes > rtTIFFMAXBUFFER)
        return nullptr;
    auto *buffer = static_cast<RwUInt8 *>(RwMalloc(static_cast<size_t>(bytes)));
    if (!buffer)
    {
        TIFFErrorExtR(tif, kModule, "%s", noSpace);
        return nullptr;
    }
    std::memset(buffer, 0, static_cast<size_t>(bytes));
    return buffer;
}

/* Copies count pixels of samples bytes each into the image's row y from column x. */
void TIFFPutPixels(RwImage *image, RwInt32 y, RwInt32 x, const RwUInt8 *src, RwInt32 count, RwUInt32 samples)
{
    RwUInt8 *row = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
    if (samples == 1)
    {
        std::memcpy(row + x, src, static_cast<size_t>(count));
        return;
    }
    auto *rgba = reinterpret_cast<RwRGBA *>(row) + x;
    for (RwInt32 i = 0; i < count; i++, src += samples)
        rgba[i] = RwRGBA{src[0], src[1], src[2], samples == 4 ? src[3] : static_cast<RwUInt8>(255)};
}

/* Strips of 1, 3 or 4 samples into consecutive image rows; FALSE when the file is not in
 * strips, a strip cannot hold its rows, or a read fails. */
RwBool TIFFReadStrips(TIFF *tif, RwImage *image, RwUInt32 samples)
{
    uint32_t rowsPerStrip = 0;
    if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0)
    {
        TIFFErrorExtR(tif, kModule, "Source image not in strips");
        return FALSE;
    }
    const RwUInt64 rowBytes = static_cast<RwUInt64>(image->width) * samples;
    const RwUInt64 height = static_cast<RwUInt64>(image->height);
    const RwUInt64 stripRows = rowsPerStrip < height ? rowsPerStrip : height;
    const RwUInt64 stripBytes = TIFFStripSize64(tif);
    if (stripBytes < stripRows * rowBytes)
        return FALSE;
    RwUInt8 *buffer = TIFFAllocateBuffer(tif, stripBytes, "No space for strip buffer");
    if (!buffer)
        return FALSE;
    const uint32_t strips = TIFFNumberOfStrips(tif);
    RwUInt64 row = 0;
    RwBool read = TRUE;
    for (uint32_t s = 0; s < strips && row < height; s++)
    {
        if (TIFFReadEncodedStrip(tif, s, buffer, static_cast<tmsize_t>(-1)) < 0)
        {
            read = FALSE;
            break;
        }
        const RwUInt64 rows = height - row < stripRows ? height - row : stripRows;
        for (RwUInt64 j = 0; j < rows; j++)
            TIFFPutPixels(image, static_cast<RwInt32>(row + j), 0, buffer + j * rowBytes, image->width, samples);
        row += rows;
    }
    RwFree(buffer);
    return read;
}

/* The tile size, each side positive and within the image limits; FALSE when not. */
RwBool TIFFTileDimensions(TIFF *tif, RwUInt64 *tileWidth, RwUInt64 *tileLength)
{
    uint32_t width = 0, length = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &length) ||
        width == 0 || length == 0 || width > rwIMAGEMAXSIZE || length > rwIMAGEMAXSIZE)
        return FALSE;
    *tileWidth = width;
    *tileLength = length;
    return TRUE;
}

/* Tiles of 1, 3 or 4 samples, in the file's order, placed left to right and then down; FALSE
 * when a tile cannot hold its rows or a read fails. */
RwBool TIFFReadTiles(TIFF *tif, RwImage *image, RwUInt32 samples)
{
    RwUInt64 tileWidth = 0, tileLength = 0;
    if (!TIFFTileDimensions(tif, &tileWidth, &tileLength))
        return FALSE;
    const RwUInt64 tileRowBytes = tileWidth * samples;
    const RwUInt64 tileBytes = TIFFTileSize64(tif);
    if (tileBytes < tileRowBytes * tileLength)
        return FALSE;
    RwUInt8 *buffer = TIFFAllocateBuffer(tif, tileBytes, "No space for tile buffer");
    if (!buffer)
        return FALSE;
    const RwUInt64 width = static_cast<RwUInt64>(image->width);
    const RwUInt64 height = static_cast<RwUInt64>(image->height);
    const uint32_t tiles = TIFFNumberOfTiles(tif);
    RwUInt64 x = 0, y = 0;
    RwBool read = TRUE;
    for (uint32_t t = 0; t < tiles && y < height; t++)
    {
        if (TIFFReadEncodedTile(tif, t, buffer, static_cast<tmsize_t>(-1)) < 0)
        {
            read = FALSE;
            break;
        }
        const RwUInt64 rows = height - y < tileLength ? height - y : tileLength;
        const RwUInt64 columns = width - x < tileWidth ? width - x : tileWidth;
        for (RwUInt64 r = 0; r < rows; r++)
            TIFFPutPixels(image, static_cast<RwInt32>(y + r), static_cast<RwInt32>(x), buffer + r * tileRowBytes,
                          static_cast<RwInt32>(columns), samples);
        x += tileWidth;
        if (x >= width)
        {
            x = 0;
            y += tileLength;
        }
    }
    RwFree(buffer);
    return read;
}

/* The image of an opened file; null (the image released) on failure. */
RwImage *TIFFReadImage(TIFF *tif)
{
    TIFFInfo info;
    if (!TIFFReadInfo(tif, &info))
        return nullptr;
    RwImage *image = RwImageCreate(info.width, info.height, info.samples == 1 ? 8 : 32);
    if (!image)
        return nullptr;
    if (!RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    std::memset(image->cpPixels, 0, static_cast<size_t>(image->stride) * static_cast<size_t>(image->height));
    if (info.samples == 1)
        TIFFFillPalette(tif, image, info.photometric);
    const RwBool read = TIFFIsTiled(tif) ? TIFFReadTiles(tif, image, info.samples)
                                         : TIFFReadStrips(tif, image, info.samples);
    if (!read)
    {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}

} // namespace

RwImage *RtTIFFImageRead(const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERT(imageName);
    if (!imageName)
    {
        RTTIFFERROR(E_RW_NULLP);
        return nullptr;
    }
    TIFF *tif = _rtTIFFOpen(imageName, "rb");
    if (!tif)
        return nullptr;
    RwImage *image = TIFFReadImage(tif);
    TIFFClose(tif);
    return image;
}
