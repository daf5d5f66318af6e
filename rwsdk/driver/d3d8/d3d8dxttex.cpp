/* DDS files ("DDS " and a 124-byte surface description) read into Direct3D
 * 8 rasters and textures: 2D textures and cube maps, DXT1-DXT5 or 16/32-bit
 * RGB, every mip level loaded straight into the locked Direct3D levels; when
 * the device cannot hold the stored form (or size, for RGB) the top level is
 * decoded into an image and written into a raster of a format it accepts.
 *
 * The description comes from a file: a conversion is refused when the
 * stated data size is smaller than the form and size need, and takes and
 * reads only what the size and form need, never the stated size (which may
 * claim a gigabyte over a few bytes); forms that cannot be decoded are
 * refused rather than uploaded unwritten, and sizes of 0 or beyond 16 bits
 * are refused. */
#include "d3d8dxttex.h"

#include <cstring>

#include "d3d8calls.h"
#include "d3d8device.h"
#include "d3d8devfuncs.h"
#include "d3d8convrt.h"
#include "d3d8fmtcheck.h"
#include "d3d8raster.h"
#include "rwd3d8.h"

namespace
{

// The four bytes "DDS " read as a little-endian word: 0x44, 0x44, 0x53, 0x20 gives 0x20534444.
constexpr RwUInt32 ddsMagic = 0x20534444;
constexpr RwUInt32 DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PIXELFORMAT = 0x1000,
                   DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000;
// The pixel format flags are compared with these by equality, not by testing bits, so a header
// with further bits set matches none of the forms and is refused.
constexpr RwUInt32 DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_RGBA = 0x41;
// DDSCAPS2_FACES is the cube map bit 0x200 together with the six face bits 0x400 to 0x8000; face n
// has the bit 0x400 << n.
constexpr RwUInt32 DDSCAPS_COMPLEX = 0x8, DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_FACES = 0xFE00;

// The header fields the reader acts on, in host byte order. Of the channel masks only the red one
// is kept: together with the pixel format flags it tells the supported layouts apart.
struct DDSDescription
{
    RwUInt32 flags, height, width, pitchOrLinearSize, mipMapCount;
    RwUInt32 pfFlags, fourCC, rgbBitCount, rBitMask;
    RwUInt32 caps1, caps2;
};

// Puts the word together byte by byte, so b needs no alignment. Each byte is widened to unsigned
// before its shift, because b[3] << 24 as an int could run into the sign bit.
RwUInt32 LE32(const RwUInt8 *b)
{
    return static_cast<RwUInt32>(b[0]) | (static_cast<RwUInt32>(b[1]) << 8) | (static_cast<RwUInt32>(b[2]) << 16) |
           (static_cast<RwUInt32>(b[3]) << 24);
}

// Takes 128 bytes from the stream, the magic included, so that on success the stream stands at the
// first byte of texel data. On failure *d is left as it was.
bool ReadDescription(RwStream *stream, DDSDescription *d)
{
    RwUInt8 bytes[128];
    if (RwStreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes) || LE32(bytes) != ddsMagic)
        return false;
    *d = DDSDescription{LE32(bytes + 8),  LE32(bytes + 12), LE32(bytes + 16), LE32(bytes + 20),
                        LE32(bytes + 28), LE32(bytes + 80), LE32(bytes + 84), LE32(bytes + 88),
                        LE32(bytes + 92), LE32(bytes + 108), LE32(bytes + 112)};
    return true;
}

// Direct3D defines its D3DFMT_DXTn values as the FourCC codes themselves, so the header's word can
// be compared with them, and later cast to D3DFORMAT, without a table.
bool IsDXT(RwUInt32 fourCC)
{
    return fourCC == D3DFMT_DXT1 || fourCC == D3DFMT_DXT2 || fourCC == D3DFMT_DXT3 || fourCC == D3DFMT_DXT4 ||
           fourCC == D3DFMT_DXT5;
}

/* The raster pixel format and Direct3D format of an RGB form read directly; format 0 when the
 * mask is not one of the table's. */
struct RGBForm
{
    RwInt32 format;
    D3DFORMAT d3dFormat;
    bool checked; /* the device is asked whether it takes the format */
};

// The red mask picks the layout within each flag value. A result with format 0 makes
// CreateDirectRaster give up without trying the conversion.
RGBForm DirectRGBForm(const DDSDescription &d)
{
    if (d.pfFlags == DDPF_RGB)
    {
        if (d.rBitMask == 0x00FF0000)
            return {rwRASTERFORMAT888, D3DFMT_X8R8G8B8, true};
        if (d.rBitMask == 0x0000F800)
            return {rwRASTERFORMAT565, D3DFMT_R5G6B5, false};
        return {0, D3DFMT_UNKNOWN, false};
    }
    if (d.rBitMask == 0x00FF0000)
        return {rwRASTERFORMAT8888, D3DFMT_A8R8G8B8, true};
    if (d.rBitMask == 0x00007C00)
        return {rwRASTERFORMAT1555, D3DFMT_A1R5G5B5, false};
    if (d.rBitMask == 0x00000F00)
        return {rwRASTERFORMAT4444, D3DFMT_A4R4G4B4, true};
    return {0, D3DFMT_UNKNOWN, false};
}

/* Bytes of level i of a raster that the file stores but the raster does not hold. */
RwUInt32 StoredLevelSize(const RwRaster *raster, RwUInt32 dxtFormat, RwInt32 level)
{
    // A level halves each side down to 1: an 8 x 2 raster has level 2 of 2 x 1, since 2 >> 2 is 0
    // and is raised to 1. The shift is defined because RwD3D8RasterStreamReadDDS caps the level
    // count at 32, so level is at most 31.
    const RwInt32 w = raster->width >> level > 0 ? raster->width >> level : 1;
    const RwInt32 h = raster->height >> level > 0 ? raster->height >> level : 1;
    if (dxtFormat)
        return _rwD3D8DXTLevelSize(dxtFormat, w, h);
    return static_cast<RwUInt32>(w) * static_cast<RwUInt32>(h) * static_cast<RwUInt32>(raster->depth) / 8u;
}

/* Whether a three-colour block of a DXT1 level uses index 3 within the level's texels. */
bool DXT1LevelHasAlpha(const RwUInt8 *blocks, RwInt32 width, RwInt32 height)
{
    const RwInt32 blocksWide = width / 4 > 0 ? width / 4 : 1;
    const RwInt32 blocksHigh = height / 4 > 0 ? height / 4 : 1;
    // A level narrower or lower than 4 still occupies a whole block. Only the texels that exist
    // are scanned, so index 3 in the padding does not count as alpha: at width 2 a row byte of
    // 0xC0 (index 3 at x = 3) is passed over.
    const RwInt32 columns = width < 4 ? width : 4;
    const RwInt32 rows = height < 4 ? height : 4;
    for (RwInt32 b = 0; b < blocksWide * blocksHigh; b++)
    {
        const RwUInt8 *block = blocks + static_cast<size_t>(b) * 8;
        const RwUInt16 c0 = static_cast<RwUInt16>(block[0] | (block[1] << 8));
        const RwUInt16 c1 = static_cast<RwUInt16>(block[2] | (block[3] << 8));
        // A first colour above the second means a four-colour block, where index 3 is an ordinary
        // opaque colour. Otherwise, equality included, the block has three colours and index 3 is
        // transparent.
        if (c0 > c1)
            continue;
        // Bytes 4 to 7 hold one row each, two bits per texel with x = 0 in the lowest bits. A row
        // byte of 0x0C has index 3 at x = 1: (0x0C >> 2) & 3 is 3.
        for (RwInt32 y = 0; y < rows; y++)
            for (RwInt32 x = 0; x < columns; x++)
                if (((block[4 + y] >> (2 * x)) & 3) == 3)
                    return true;
    }
    return false;
}

// Stops at the first level with a transparent texel. It must run after LoadLevels has filled the
// levels, because it reads the blocks back through the raster's lock.
bool RasterDXT1HasAlpha(RwRaster *raster)
{
    for (RwInt32 level = 0; level < RwRasterGetNumLevels(raster); level++)
    {
        const RwUInt8 *blocks = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKREAD);
        // A level that cannot be locked is passed over, and the answer then rests on the remaining
        // levels.
        if (!blocks)
            continue;
        // The size is taken from the raster while the level is locked, and the lock is released
        // before the result is acted on, so the early return leaves nothing locked.
        const bool hit = DXT1LevelHasAlpha(blocks, raster->width, raster->height);
        RwRasterUnlock(raster);
        if (hit)
            return true;
    }
    return false;
}

// cFormat holds the raster format shifted down by 8. Only its low four bits, the pixel format, are
// replaced; flags in the upper four, such as the mipmap one that rwD3D8DXTTextureRead tests later,
// survive. For example cFormat 0x80 with format 0x0300 becomes 0x83.
void SetPixelFormat(RwRaster *raster, RwInt32 format, RwUInt8 depth)
{
    raster->cFormat = static_cast<RwUInt8>((raster->cFormat & 0xF0) | ((format >> 8) & 0x0F));
    raster->depth = depth;
}

/* Reads every stored level (of every stored face) into the raster; FALSE on a short read. */
bool LoadLevels(RwStream *stream, RwRaster *raster, const DDSDescription &d, RwInt32 levels)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    RWASSERT(levels == RwRasterGetNumLevels(raster));
    // The faces still to read, one bit each. A 2D texture uses a dummy value of 1 so that the loop
    // body runs once.
    RwUInt32 faces = ext->cube ? (d.caps2 & DDSCAPS2_FACES) : 1u;
    bool ok = true;
    while (ok && faces)
    {
        if (ext->cube)
        {
            // The file stores face after face in the order of their bits, each with all its
            // levels. With caps2 at 0xFE00 the first pass takes face 0 and leaves 0xF800, the next
            // takes face 1 (0x800), and so on to face 5 (0x8000).
            RwInt32 face = 0;
            if (faces & (0x400 | DDSCAPS2_CUBEMAP))
                faces &= ~(0x400u | DDSCAPS2_CUBEMAP);
            else
            {
                // Finds the lowest remaining face. It stops below 6, because faces was masked to
                // the known bits and is not 0, and the two lowest bits were dealt with above.
                for (face = 1; face < 6 && !(faces & (0x400u << face)); face++)
                {
                }
                faces &= ~((0x400u << face) | DDSCAPS2_CUBEMAP);
            }
            _rwD3D8CubeRasterSelectFace(raster, face);
        }
        else
            faces = 0;
        for (RwInt32 level = 0; ok && level < levels; level++)
        {
            // A level the raster does not hold is still in the file; its bytes are skipped so that
            // the next level or face is read from the right place.
            if (level >= RwRasterGetNumLevels(raster))
            {
                ok = RwStreamSkip(stream, StoredLevelSize(raster, ext->dxtFormat, level)) != nullptr;
                continue;
            }
            RwUInt8 *pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
            RWASSERT(NULL != pixels);
            // The caller destroys the raster on any false result, so levels already filled need no
            // undoing here.
            if (!pixels)
                return false;
            D3DSURFACE_DESC desc{};
            if (ext->cube)
                _rwD3D8RasterExtCubeTexture(ext)->GetLevelDesc(static_cast<UINT>(level), &desc);
            else
                _rwD3D8RasterExtTexture(ext)->GetLevelDesc(static_cast<UINT>(level), &desc);
            // The amount comes from the locked surface and not from the header, so the read cannot
            // run past the level whatever the file states. The level is unlocked after a short
            // read too, and ok then ends both loops.
            ok = RwStreamRead(stream, pixels, desc.Size) == desc.Size;
            RwRasterUnlock(raster);
        }
    }
    // Later locks, such as those of the DXT1 alpha scan, then start from face 0.
    if (ext->cube)
        _rwD3D8CubeRasterSelectFace(raster, 0);
    return ok;
}

/* Decodes the top level's bytes into a 32-bit image and picks the raster format; 0 for a
 * form that cannot be decoded. */
RwInt32 DecodeTopLevel(const DDSDescription &d, const RwUInt8 *data, RwUInt32 rowPitch, RwImage *image)
{
    const RwInt32 w = image->width;
    const RwInt32 h = image->height;
    if (d.pfFlags == DDPF_FOURCC)
    {
        const bool a4r4g4b4 = _rwD3D8CheckValidTextureFormat(D3DFMT_A4R4G4B4) != FALSE;
        // DXT1 alpha is on or off, so one alpha bit keeps all of it. When no block used its
        // transparent colour, the bit is better spent on green in 565.
        if (d.fourCC == D3DFMT_DXT1)
            return _rwD3D8DecompressDXT1(w, h, image->cpPixels, data) ? rwRASTERFORMAT1555 : rwRASTERFORMAT565;
        if (d.fourCC == D3DFMT_DXT2 || d.fourCC == D3DFMT_DXT3)
            _rwD3D8DecompressDXT3(w, h, image->cpPixels, data);
        else
            _rwD3D8DecompressDXT5(w, h, image->cpPixels, data);
        // 4444 keeps four bits of the DXT2 to DXT5 alpha; where the device lacks it, 1555 keeps
        // one.
        return a4r4g4b4 ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555;
    }
    const bool alpha = d.pfFlags == DDPF_RGBA;
    RwInt32 format = 0;
    for (RwInt32 y = 0; y < h; y++)
    {
        const RwUInt8 *row = data + static_cast<size_t>(y) * rowPitch;
        RwUInt8 *out = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
        for (RwInt32 x = 0; x < w; x++, out += 4)
        {
            RwUInt32 p = 0;
            // This test comes before the mask tests because Decodable accepts 24-bit RGB whatever
            // its mask. The bytes lie in the file as blue, green, red.
            if (!alpha && d.rgbBitCount == 24)
            {
                out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x], out[3] = 255;
                continue;
            }
            if (d.rBitMask == 0x00FF0000)
            {
                // The word is 0xAARRGGBB. Without the alpha flag the top byte carries no meaning,
                // so the texel is made opaque.
                p = LE32(row + 4 * x);
                out[0] = static_cast<RwUInt8>(p >> 16), out[1] = static_cast<RwUInt8>(p >> 8);
                out[2] = static_cast<RwUInt8>(p), out[3] = alpha ? static_cast<RwUInt8>(p >> 24) : 255;
                continue;
            }
            p = static_cast<RwUInt32>(row[2 * x] | (row[2 * x + 1] << 8));
            // Each channel is moved to the top of its byte and the low bits stay 0, so a full
            // 5-bit channel gives 248 rather than 255. Traces: 565 word 0xFFE0 gives 248, 252, 0;
            // 1555 word 0xFC00 gives 248, 0, 0 with alpha 255; 4444 word 0xF8A2 gives 0x80, 0xA0,
            // 0x20 with alpha 0xF0.
            if (!alpha)
                out[0] = (p >> 8) & 0xF8, out[1] = (p >> 3) & 0xFC, out[2] = (p & 0x1F) << 3, out[3] = 255;
            else if (d.rBitMask == 0x00007C00)
                out[0] = (p >> 7) & 0xF8, out[1] = (p >> 2) & 0xF8, out[2] = (p & 0x1F) << 3,
                out[3] = (p & 0x8000) ? 255 : 0;
            else
                out[3] = (p >> 8) & 0xF0, out[0] = (p >> 4) & 0xF0, out[1] = p & 0xF0, out[2] = (p & 0xF) << 4;
        }
    }
    const bool a8r8g8b8 = _rwD3D8CheckValidTextureFormat(D3DFMT_A8R8G8B8) != FALSE;
    const bool a4r4g4b4 = _rwD3D8CheckValidTextureFormat(D3DFMT_A4R4G4B4) != FALSE;
    // The richest format the device takes is chosen, stepping down towards 16 bits. 565 and 1555
    // end the chain and are used without asking the device.
    if (!alpha)
    {
        if (d.rgbBitCount == 24 || d.rBitMask == 0x00FF0000)
            format = _rwD3D8CheckValidTextureFormat(D3DFMT_X8R8G8B8) ? rwRASTERFORMAT888 : rwRASTERFORMAT565;
        else
            format = rwRASTERFORMAT565;
    }
    else if (d.rBitMask == 0x00FF0000)
        format = a8r8g8b8 ? rwRASTERFORMAT8888 : (a4r4g4b4 ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555);
    else if (d.rBitMask == 0x00007C00)
        format = rwRASTERFORMAT1555;
    else
        format = a4r4g4b4 ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555;
    return format;
}

/* Forms the conversion can decode: the DXT FourCCs, 24-bit RGB, and the masks of the table. */
bool Decodable(const DDSDescription &d)
{
    if (d.pfFlags == DDPF_FOURCC)
        return IsDXT(d.fourCC);
    if (d.pfFlags == DDPF_RGB)
        return d.rgbBitCount == 24 || (d.rgbBitCount == 32 && d.rBitMask == 0x00FF0000) ||
               (d.rgbBitCount == 16 && d.rBitMask == 0x0000F800);
    if (d.pfFlags == DDPF_RGBA)
        return (d.rgbBitCount == 32 && d.rBitMask == 0x00FF0000) ||
               (d.rgbBitCount == 16 && (d.rBitMask == 0x00007C00 || d.rBitMask == 0x00000F00));
    return false;
}

// Expects the stream at the first texel byte, which holds because CreateDirectRaster reads nothing
// before it asks for the conversion. Only the top level is taken from the stream. The raster
// returned belongs to the caller.
RwRaster *ConvertTopLevel(RwStream *stream, const DDSDescription &d)
{
    RWMESSAGE(d.pfFlags == DDPF_FOURCC ? "Compressed texture format not supported, converting to a default texture format."
                                       : "Texture format or dimensions not supported, converting to a default texture.");
    if (!Decodable(d))
    {
        RWMESSAGE("Texture format cannot be converted");
        return nullptr;
    }
    const RwInt32 w = static_cast<RwInt32>(d.width);
    const RwInt32 h = static_cast<RwInt32>(d.height);
    /* total: the bytes the header states; needed: the bytes the decode reads, from the size and
     * form alone, which is all that is taken (the stated size and row pitch may be anything:
     * the gap after each stored row is skipped, not read). */
    RwUInt64 total = 0;
    RwUInt32 rowPitch = 0;
    RwUInt32 pitch = 0;
    RwUInt64 needed = 0;
    if (d.pfFlags == DDPF_FOURCC)
    {
        // A stated size of 0 counts as not given, and the computed size stands in for it.
        needed = _rwD3D8DXTLevelSize(d.fourCC, w, h);
        total = d.pitchOrLinearSize ? d.pitchOrLinearSize : needed;
    }
    else
    {
        pitch = d.rgbBitCount == 24 ? d.width * 3 : (d.rBitMask == 0x00FF0000 ? d.width * 4 : d.width * 2);
        // The header has one field for two meanings: the whole data size when DDSD_LINEARSIZE is
        // set, otherwise the bytes per row. In the first case, or when it is 0, rows are taken as
        // tightly packed.
        rowPitch = (d.flags & DDSD_LINEARSIZE) || !d.pitchOrLinearSize ? pitch : d.pitchOrLinearSize;
        total = (d.flags & DDSD_LINEARSIZE) ? d.pitchOrLinearSize : static_cast<RwUInt64>(rowPitch) * d.height;
        // Computed in 64 bits: 65535 x 65535 texels of 4 bytes are about 17 billion bytes, which
        // would wrap in 32.
        needed = static_cast<RwUInt64>(pitch) * d.height;
        // A stated row shorter than its texels would make rows overlap; a total of 0 sends it to
        // the refusal below.
        if (rowPitch < pitch)
            total = 0;
    }
    if (total < needed)
    {
        RWMESSAGE("Texture data of %u bytes is too small for its size", static_cast<RwUInt32>(total));
        return nullptr;
    }
    /* The decoded image must exist before its data is read. */
    if (w > rwIMAGEMAXSIZE || h > rwIMAGEMAXSIZE || needed > 0x7FFFFFFF)
    {
        RWMESSAGE("Texture of %d x %d too large to convert", w, h);
        return nullptr;
    }
    RwUInt8 *data = static_cast<RwUInt8 *>(RwMalloc(static_cast<size_t>(needed)));
    if (!data)
        return nullptr;
    bool read = true;
    // Packed data is read in one go, other data row by row. A 24-bit image 101 wide needs 303
    // bytes a row; with a stated pitch of 304 one byte is skipped after each row. The gap after
    // the last row is not asked for, so a file that ends with its last texel still loads.
    if (d.pfFlags == DDPF_FOURCC || rowPitch == pitch)
        read = RwStreamRead(stream, data, static_cast<RwUInt32>(needed)) == needed;
    else
        for (RwInt32 y = 0; y < h && read; y++)
            read = RwStreamRead(stream, data + static_cast<size_t>(y) * pitch, pitch) == pitch &&
                   (y == h - 1 || RwStreamSkip(stream, rowPitch - pitch));
    // The rows now lie packed in data, so the decoder must step by the packed size and no longer
    // by the file's.
    if (d.pfFlags != DDPF_FOURCC)
        rowPitch = pitch;
    RwImage *image = nullptr;
    if (read)
    {
        image = RwImageCreate(w, h, 32);
        if (image && !RwImageAllocatePixels(image))
        {
            RwImageDestroy(image);
            image = nullptr;
        }
    }
    // Reached after a short read as well as after a failed image, so data is freed here for both.
    if (!image)
    {
        RwFree(data);
        return nullptr;
    }
    const RwInt32 format = DecodeTopLevel(d, data, rowPitch, image);
    RwFree(data);
    RwInt32 flags = format | rwRASTERTYPETEXTURE;
    // Only the top level was decoded, so a mipmapped file asks for its lower levels to be
    // generated instead of being loaded.
    if (d.flags & DDSD_MIPMAPCOUNT)
        flags |= rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP;
    RwRaster *raster = RwRasterCreate(w, h, 0, flags);
    if (!raster)
    {
        RwImageDestroy(image);
        return nullptr;
    }
    // The raster may have come out in another size than the one asked for, and the image has to
    // match it. If resampling fails, image is null, set becomes false and the raster is destroyed
    // below.
    if (raster->width != image->width || raster->height != image->height)
    {
        RwImage *resampled = RwImageCreateResample(image, raster->width, raster->height);
        RwImageDestroy(image);
        image = resampled;
    }
    const bool set = image && RwRasterSetFromImage(raster, image);
    if (image)
        RwImageDestroy(image);
    if (!set)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

/* Makes the raster of a directly read form; null with nothing left when it cannot be made.
 * convert is set when the form goes to the conversion instead. */
RwRaster *CreateDirectRaster(const DDSDescription &d, RwInt32 mipFlag, RwInt32 levels, bool cube, bool *convert)
{
    *convert = false;
    const RwInt32 w = static_cast<RwInt32>(d.width);
    const RwInt32 h = static_cast<RwInt32>(d.height);
    D3DFORMAT d3dFormat = D3DFMT_UNKNOWN;
    RwInt32 format = 0;
    if (d.pfFlags == DDPF_FOURCC)
    {
        d3dFormat = static_cast<D3DFORMAT>(d.fourCC);
        // A FourCC outside the DXT family is turned down without asking the device; it still goes
        // on to ConvertTopLevel, whose Decodable test refuses it.
        const bool valid = IsDXT(d.fourCC) && (cube ? _rwD3D8CheckValidCubeTextureFormat(d3dFormat)
                                                    : _rwD3D8CheckValidTextureFormat(d3dFormat));
        if (!valid)
        {
            // The conversion builds a plain 2D raster from one image, so a cube whose format is
            // turned down here fails instead.
            if (cube)
                RWMESSAGE("Cube texture format not supported");
            *convert = !cube;
            return nullptr;
        }
    }
    else if (d.pfFlags == DDPF_RGB || d.pfFlags == DDPF_RGBA)
    {
        // RGB without alpha is loaded directly only at 32 bits per texel; 24-bit and 16-bit files
        // are decoded through an image.
        if (d.pfFlags == DDPF_RGB && d.rgbBitCount != 32)
        {
            *convert = true;
            return nullptr;
        }
        const RGBForm form = DirectRGBForm(d);
        if (!form.format)
        {
            if (cube)
                RWMESSAGE("Cube texture format not supported");
            return nullptr;
        }
        // For a cube the device is always asked; for a 2D texture only when the form is marked as
        // checked.
        const bool valid = cube ? _rwD3D8CheckValidCubeTextureFormat(form.d3dFormat)
                                : (!form.checked || _rwD3D8CheckValidTextureFormat(form.d3dFormat));
        if (!valid)
        {
            if (cube)
                RWMESSAGE("Cube texture format not supported");
            *convert = !cube;
            return nullptr;
        }
        RwInt32 cw = w, ch = h;
        // The check writes back the size the device can hold. If that differs from the file's, the
        // stored levels would not match the raster's, so direct loading is ruled out.
        _rwD3D8CheckRasterSize(&cw, &ch, static_cast<RwUInt32>(form.format | mipFlag | rwRASTERTYPETEXTURE));
        if (cw != w || ch != h)
        {
            *convert = !cube;
            return nullptr;
        }
        format = form.format;
        d3dFormat = form.d3dFormat;
        // A 2D RGB raster is complete at this point, or null. DXT forms and cubes go on below,
        // where the Direct3D texture is made separately.
        if (!cube)
            return RwRasterCreate(w, h, 0, format | mipFlag | rwRASTERTYPETEXTURE);
    }
    else
        return nullptr;

    // Only the raster itself is made here, as raster formats have no DXT value to ask for. For DXT
    // the pixel format stays 0 until RwD3D8RasterStreamReadDDS sets it after loading.
    RwRaster *raster = RwRasterCreate(w, h, 0, format | mipFlag | rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    if (!raster)
        return nullptr;
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    // From here on dxtFormat marks the raster as compressed: StoredLevelSize counts in blocks by
    // it and RwD3D8RasterIsCompressed reports it.
    if (d.pfFlags == DDPF_FOURCC)
        ext->dxtFormat = d.fourCC;
    bool made;
    if (cube)
        made = _rwD3D8CubeRasterCreate(raster, d3dFormat, levels) != FALSE;
    else
    {
        IDirect3DTexture8 *texture = nullptr;
        // Managed textures are restored by Direct3D after a device reset, so the raster needs no
        // reload from the file.
        made = SUCCEEDED(DXCHECK(_RwD3DDevice->CreateTexture(static_cast<UINT>(raster->width),
                                                             static_cast<UINT>(raster->height),
                                                             static_cast<UINT>(levels), 0, d3dFormat,
                                                             D3DPOOL_MANAGED, &texture)));
        if (made)
        {
            // The raster now has a texture of its own, so the flag saying that nothing was
            // allocated has to go.
            ext->texture = texture;
            raster->cFlags = static_cast<RwUInt8>(raster->cFlags & ~rwRASTERDONTALLOCATE);
        }
    }
    if (!made)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

} // namespace

// Tells whether the raster itself holds DXT blocks, not whether its file did: ConvertTopLevel sets
// no dxtFormat on what it makes.
RwBool RwD3D8RasterIsCompressed(const RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(NULL != raster, FALSE);
    return RASTEREXTFROMCONSTRASTER(raster)->dxtFormat != 0;
}

// Reads from the stream's current position and leaves the stream open for the caller to close. The
// raster returned belongs to the caller; null means the data was refused or something could not be
// made.
RwRaster *RwD3D8RasterStreamReadDDS(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    DDSDescription d{};
    if (!ReadDescription(stream, &d))
        return nullptr;
    if (!(d.flags & (DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT)))
    {
        RWMESSAGE("This is not a texture");
        return nullptr;
    }
    // With both sides within 16 bits, the casts to RwInt32 stay positive and a row of at most
    // 65535 x 4 bytes fits in 32 bits.
    if (d.width == 0 || d.height == 0 || d.width > 0xFFFF || d.height > 0xFFFF)
    {
        RWMESSAGE("Texture size %u x %u refused", d.width, d.height);
        return nullptr;
    }
    const bool mipmapped = (d.flags & DDSD_MIPMAPCOUNT) != 0;
    const RwInt32 mipFlag = mipmapped ? rwRASTERFORMATMIPMAP : 0;
    // The count is believed only when its flag is set, and a flagged count of 0 means one level.
    // The cap of 32 keeps the later shifts by the level number defined.
    const RwInt32 levels = mipmapped && d.mipMapCount > 0 ? static_cast<RwInt32>(d.mipMapCount > 32 ? 32 : d.mipMapCount) : 1;
    const bool cube = (d.caps1 & DDSCAPS_COMPLEX) && (d.caps2 & DDSCAPS2_FACES);
    /* A cube's faces are square and made from the width: a taller file would be scanned
     * beyond them. */
    if (cube && d.width != d.height)
    {
        RWMESSAGE("Cube texture of %u x %u refused: its faces must be square", d.width, d.height);
        return nullptr;
    }

    bool convert = false;
    RwRaster *raster = CreateDirectRaster(d, mipFlag, levels, cube, &convert);
    // The stream has not moved since the header, so the conversion can start at the texel data.
    // Without convert the file is refused.
    if (!raster)
        return convert ? ConvertTopLevel(stream, d) : nullptr;
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    if (!LoadLevels(stream, raster, d, levels))
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    // The raster format names the nearest uncompressed layout and the alpha flag says whether
    // texels can be transparent. The header does not tell this for DXT1, so the loaded blocks are
    // scanned; DXT2 to DXT5 store alpha in every block and need no scan.
    if (d.pfFlags == DDPF_FOURCC)
    {
        if (d.fourCC == D3DFMT_DXT1)
        {
            ext->alpha = RasterDXT1HasAlpha(raster) ? 1 : 0;
            SetPixelFormat(raster, ext->alpha ? rwRASTERFORMAT1555 : rwRASTERFORMAT565, 16);
        }
        else
        {
            ext->alpha = 1;
            SetPixelFormat(raster, rwRASTERFORMAT4444, 16);
        }
    }
    else
        ext->alpha = d.pfFlags == DDPF_RGBA ? 1 : 0;
    return raster;
}

// The texture takes over the raster; if it cannot be made, the raster is destroyed here.
RwTexture *rwD3D8DXTTextureRead(const RwChar *name, const RwChar *path)
{
    RWFUNCTION();
    // A missing file is an ordinary outcome: RwD3D8DDSTextureRead tries one folder after another
    // this way.
    if (!RwFexist(path))
        return nullptr;
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (!stream)
        return nullptr;
    RwRaster *raster = RwD3D8RasterStreamReadDDS(stream);
    // Closed before the result is looked at, so that success and failure both release the file.
    RwStreamClose(stream, nullptr);
    if (!raster)
        return nullptr;
    RwTexture *texture = RwTextureCreate(raster);
    RWASSERT(NULL != texture);
    if (!texture)
    {
        RwRasterDestroy(raster);
        return nullptr;
    }
    // Filtering between levels is asked for only when the raster has them.
    RwTextureSetFilterMode(texture, (RwRasterGetFormat(raster) & rwRASTERFORMATMIPMAP) ? rwFILTERLINEARMIPLINEAR
                                                                                        : rwFILTERLINEAR);
    RwTextureSetName(texture, name);
    return texture;
}

RwTexture *RwD3D8DDSTextureRead(const RwChar *name)
{
    RWAPIFUNCTION();
    RWASSERTRET(NULL != name, nullptr);
    constexpr size_t pathSize = 256;
    RwChar path[pathSize];
    const RwChar *searchPath = RwImageGetPath();
    const size_t nameLength = std::strlen(name);
    if (_rwPathIsAbsolute(name) || !searchPath || !searchPath[0])
    {
        // The 5 is ".dds" and its terminating zero, so a name of up to 251 characters fits.
        if (nameLength + 5 > pathSize)
            return nullptr;
        std::memcpy(path, name, nameLength);
        std::memcpy(path + nameLength, ".dds", 5);
        // The texture is named without its folders: "c:\art\brick" loads c:\art\brick.dds under
        // the name "brick".
        const RwChar *base = std::strrchr(name, '\\');
        return rwD3D8DXTTextureRead(base ? base + 1 : name, path);
    }
    for (const RwChar *entry = searchPath; *entry && *entry != ';';)
    {
        const RwChar *end = std::strchr(entry, ';');
        const size_t entryLength = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        // An entry that would make the path too long is passed over, and the search goes on with
        // the next.
        if (entryLength + nameLength + 5 <= pathSize)
        {
            // Entry and name are joined with nothing between them, so an entry has to bring its
            // own closing backslash: "textures\" and "brick" give "textures\brick.dds".
            std::memcpy(path, entry, entryLength);
            std::memcpy(path + entryLength, name, nameLength);
            std::memcpy(path + entryLength + nameLength, ".dds", 5);
            // The first entry that yields a texture wins; a file that exists but is refused also
            // lets the search go on.
            if (RwTexture *texture = rwD3D8DXTTextureRead(name, path))
                return texture;
        }
        if (!end)
            break;
        entry = end + 1;
    }
    return nullptr;
}
