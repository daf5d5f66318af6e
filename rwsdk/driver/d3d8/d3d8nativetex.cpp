/* The native texture chunk of Direct3D 8 texture dictionaries: one struct
 * chunk per texture holding the platform id (8), the filter and addressing
 * word, the 32-byte name and mask name, the raster's format, alpha flag,
 * size, depth, level count, type and compression (0, or 1-5 for DXT1-DXT5),
 * a palette of 128 or 1024 bytes for palettised formats, then every level as
 * a byte count and the bytes exactly as the Direct3D level holds them.
 *
 * A cube raster stores its six faces one after the other (+X, -X, +Y, -Y,
 * +Z, -Z), each with all its levels; bit 1 of the alpha word marks it, so
 * files of flat textures are unchanged.
 *
 * Reading loads a level straight into the locked Direct3D level when the
 * device holds the stored format and size; otherwise, with the conversion
 * flag on, each level is decoded to an image and written into a raster of a
 * format the device accepts, and with it off the texture is refused. Byte
 * counts come from the file and are trusted nowhere: a directly loaded level
 * must be exactly its Direct3D size, a converted one at least what its format
 * and size need, and a cube must load directly. */
#include "d3d8nativetex.h"

#include <cstring>

#include "d3d8calls.h"
#include "d3d8device.h"
#include "d3d8devfuncs.h"
#include "d3d8dxttex.h"
#include "d3d8convrt.h"
#include "d3d8fmtcheck.h"
#include "d3d8raster.h"

namespace
{

/* Platform id of this driver's native textures. */
constexpr RwUInt32 rwID_PCD3D8 = 8;
/* Bytes of the texture part and the raster part of the struct payload. */
constexpr RwUInt32 texturePartSize = 72;
constexpr RwUInt32 rasterPartSize = 16;
/* Bit of the stored alpha word marking a cube raster. */
constexpr RwUInt32 storedCubeFlag = 0x2;
/* Level bytes are written in pieces of this size. */
constexpr RwUInt32 writePieceSize = 1024;

RwBool rasterFormatConversion = FALSE;

struct RasterPart
{
    RwInt32 format;
    RwUInt32 alpha;
    RwUInt16 width, height;
    RwUInt8 depth, numLevels, type, compression;
};

RwUInt32 ReadLE32(const RwUInt8 *b)
{
    return static_cast<RwUInt32>(b[0]) | (static_cast<RwUInt32>(b[1]) << 8) | (static_cast<RwUInt32>(b[2]) << 16) |
           (static_cast<RwUInt32>(b[3]) << 24);
}

void PutLE32(RwUInt8 *b, RwUInt32 v)
{
    b[0] = static_cast<RwUInt8>(v);
    b[1] = static_cast<RwUInt8>(v >> 8);
    b[2] = static_cast<RwUInt8>(v >> 16);
    b[3] = static_cast<RwUInt8>(v >> 24);
}

RwUInt32 PaletteBytes(RwInt32 format)
{
    if (format & rwRASTERFORMATPAL4)
        return 128;
    if (format & rwRASTERFORMATPAL8)
        return 1024;
    return 0;
}

RwUInt32 FourCCOf(RwUInt8 compression)
{
    static const D3DFORMAT fourCCs[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    return compression >= 1 && compression <= 5 ? static_cast<RwUInt32>(fourCCs[compression - 1]) : 0;
}

RwUInt8 CompressionOf(RwUInt32 fourCC)
{
    for (RwUInt8 c = 1; c <= 5; c++)
        if (FourCCOf(c) == fourCC)
            return c;
    return 0;
}

RwInt32 FaceCount(const _rwD3D8RasterExt *ext)
{
    return ext->cube ? 6 : 1;
}

/* Bytes of a level as Direct3D describes it; 0 when it cannot say. */
RwUInt32 LevelBytes(const _rwD3D8RasterExt *ext, RwInt32 level)
{
    D3DSURFACE_DESC desc{};
    HRESULT hr = ext->cube ? _rwD3D8RasterExtCubeTexture(ext)->GetLevelDesc(static_cast<UINT>(level), &desc)
                           : _rwD3D8RasterExtTexture(ext)->GetLevelDesc(static_cast<UINT>(level), &desc);
    return FAILED(hr) ? 0 : desc.Size;
}

RwInt32 LevelCount(const _rwD3D8RasterExt *ext)
{
    return ext->texture ? static_cast<RwInt32>(_rwD3D8RasterExtBaseTexture(ext)->GetLevelCount()) : 0;
}

/* Writes one locked level in pieces; FALSE on a failed write or lock. */
bool WriteLevel(RwStream *stream, RwRaster *raster, _rwD3D8RasterExt *ext, RwInt32 level)
{
    const RwUInt32 bytes = LevelBytes(ext, level);
    RwUInt8 count[4];
    PutLE32(count, bytes);
    if (!RwStreamWrite(stream, count, sizeof(count)))
        return false;
    const RwUInt8 *pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKREAD);
    if (!pixels)
        return false;
    bool ok = true;
    for (RwUInt32 done = 0; ok && done < bytes; done += writePieceSize)
    {
        const RwUInt32 piece = bytes - done < writePieceSize ? bytes - done : writePieceSize;
        ok = RwStreamWrite(stream, pixels + done, piece) != nullptr;
    }
    RwRasterUnlock(raster);
    return ok;
}

bool WritePalette(RwStream *stream, RwRaster *raster, RwUInt32 bytes)
{
    if (bytes == 0)
        return true;
    const RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKREAD);
    if (!palette)
        return false;
    const bool ok = RwStreamWrite(stream, palette, bytes) != nullptr;
    RwRasterUnlockPalette(raster);
    return ok;
}

/* ---- Reading ---- */

struct StoredTexture
{
    RwUInt32 filterAddressing;
    RwChar name[rwTEXTUREBASENAMELENGTH];
    RwChar mask[rwTEXTUREBASENAMELENGTH];
    RasterPart raster;
};

bool ReadParts(RwStream *stream, StoredTexture *stored)
{
    RwUInt8 part[texturePartSize];
    if (RwStreamRead(stream, part, texturePartSize) != texturePartSize)
        return false;
    const RwUInt32 id = ReadLE32(part);
    RWASSERTM(rwID_PCD3D8 == id, "rwID_PCD3D8 == nativeTexture.id");
    if (id != rwID_PCD3D8)
        return false;
    stored->filterAddressing = ReadLE32(part + 4);
    std::memcpy(stored->name, part + 8, rwTEXTUREBASENAMELENGTH);
    std::memcpy(stored->mask, part + 40, rwTEXTUREBASENAMELENGTH);
    /* The names need not be terminated in a file. */
    stored->name[rwTEXTUREBASENAMELENGTH - 1] = '\0';
    stored->mask[rwTEXTUREBASENAMELENGTH - 1] = '\0';

    RwUInt8 r[rasterPartSize];
    if (RwStreamRead(stream, r, rasterPartSize) != rasterPartSize)
        return false;
    stored->raster = RasterPart{static_cast<RwInt32>(ReadLE32(r)),
                                ReadLE32(r + 4),
                                static_cast<RwUInt16>(r[8] | (r[9] << 8)),
                                static_cast<RwUInt16>(r[10] | (r[11] << 8)),
                                r[12],
                                r[13],
                                r[14],
                                r[15]};
    return true;
}

/* Makes the raster for the stored texture; converting is set when the device cannot hold it
 * as stored. Null when no raster can be made. */
RwRaster *CreateRaster(const RasterPart &stored, bool *converting)
{
    const RwInt32 type = stored.type & rwRASTERTYPEMASK;
    const RwInt32 mipBits = stored.format & (rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP);
    const bool cube = (stored.alpha & storedCubeFlag) != 0;
    *converting = false;
    if (stored.compression)
    {
        const RwUInt32 fourCC = FourCCOf(stored.compression);
        const bool valid = cube ? _rwD3D8CheckValidCubeTextureFormat(static_cast<D3DFORMAT>(fourCC))
                                : _rwD3D8CheckValidTextureFormat(static_cast<D3DFORMAT>(fourCC));
        if (valid)
        {
            /* Only the stored format's format bits: its low byte would reach the type and
             * the creation flags. */
            RwRaster *raster = RwRasterCreate(stored.width, stored.height, stored.depth,
                                              type | rwRASTERDONTALLOCATE | (stored.format & 0xFF00));
            if (!raster)
                return nullptr;
            _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
            const RwInt32 levels = (RwRasterGetFormat(raster) & rwRASTERFORMATMIPMAP) ? stored.numLevels : 1;
            bool made;
            if (cube)
                made = _rwD3D8CubeRasterCreate(raster, static_cast<D3DFORMAT>(fourCC), levels) != FALSE;
            else
            {
                IDirect3DTexture8 *texture = nullptr;
                made = SUCCEEDED(DXCHECK(_RwD3DDevice->CreateTexture(
                    static_cast<UINT>(raster->width), static_cast<UINT>(raster->height), static_cast<UINT>(levels), 0,
                    static_cast<D3DFORMAT>(fourCC), D3DPOOL_MANAGED, &texture)));
                if (made)
                {
                    ext->texture = texture;
                    raster->cFlags = static_cast<RwUInt8>(raster->cFlags & ~rwRASTERDONTALLOCATE);
                }
            }
            if (made)
            {
                ext->alpha = static_cast<RwUInt8>(stored.alpha & 1);
                ext->dxtFormat = fourCC;
                return raster;
            }
            RwRasterDestroy(raster);
        }
        *converting = true;
        RwInt32 fallback = rwRASTERFORMAT1555;
        if (stored.compression == 1)
            fallback = (stored.alpha & 1) ? rwRASTERFORMAT1555 : rwRASTERFORMAT565;
        else if (_rwD3D8CheckValidTextureFormat(D3DFMT_A4R4G4B4))
            fallback = rwRASTERFORMAT4444;
        return RwRasterCreate(stored.width, stored.height, 0, fallback | mipBits | type);
    }
    const RwInt32 format = _rwD3D8FindCorrectRasterFormat(static_cast<RwRasterType>(type), stored.format);
    if (cube)
    {
        RwRaster *raster = RwRasterCreate(stored.width, stored.height, 0,
                                          (format & ~(rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) |
                                              (stored.format & 0x9000) | type | rwRASTERDONTALLOCATE);
        if (!raster)
            return nullptr;
        const D3DFORMAT d3dFormat = _rwD3D8FormatInfoOf(RwRasterGetFormat(raster)).format;
        if (!_rwD3D8CheckValidCubeTextureFormat(d3dFormat) ||
            !_rwD3D8CubeRasterCreate(raster, d3dFormat,
                                     (stored.format & rwRASTERFORMATMIPMAP) ? stored.numLevels : 1))
        {
            RwRasterDestroy(raster);
            return nullptr;
        }
        return raster;
    }
    return RwRasterCreate(stored.width, stored.height, 0, format | (stored.format & 0x9000) | type);
}

bool ReadPaletteInto(RwStream *stream, RwUInt8 *palette, RwUInt32 bytes)
{
    return bytes == 0 || RwStreamRead(stream, palette, bytes) == bytes;
}

bool ReadCount(RwStream *stream, RwUInt32 *count)
{
    RwUInt8 bytes[4];
    if (RwStreamRead(stream, bytes, 4) != 4)
        return false;
    *count = ReadLE32(bytes);
    return true;
}

/* Loads the stored levels straight into the raster's Direct3D levels (every face of a cube). */
bool LoadDirect(RwStream *stream, RwRaster *raster, const RasterPart &stored)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    const RwUInt32 paletteBytes = PaletteBytes(stored.format);
    if (paletteBytes)
    {
        RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
        if (!palette)
            return false;
        const bool ok = ReadPaletteInto(stream, palette, paletteBytes);
        RwRasterUnlockPalette(raster);
        if (!ok)
            return false;
    }
    /* The stored levels are the levels: none may be rebuilt from level 0 while loading. */
    const RwUInt8 autoMip = raster->cFormat & (rwRASTERFORMATAUTOMIPMAP >> 8);
    raster->cFormat = static_cast<RwUInt8>(raster->cFormat & ~autoMip);
    bool ok = true;
    for (RwInt32 face = 0; ok && face < FaceCount(ext); face++)
    {
        if (ext->cube)
            _rwD3D8CubeRasterSelectFace(raster, face);
        for (RwInt32 level = 0; ok && level < stored.numLevels; level++)
        {
            RwUInt32 bytes = 0;
            ok = ReadCount(stream, &bytes);
            if (!ok)
                break;
            if (level >= LevelCount(ext) || bytes != LevelBytes(ext, level))
            {
                RWMESSAGE("Level %d of %u bytes does not fit the texture", level, bytes);
                ok = false;
                break;
            }
            RwUInt8 *pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
            ok = pixels && RwStreamRead(stream, pixels, bytes) == bytes;
            if (pixels)
                RwRasterUnlock(raster);
        }
    }
    if (ext->cube)
        _rwD3D8CubeRasterSelectFace(raster, 0);
    raster->cFormat = static_cast<RwUInt8>(raster->cFormat | autoMip);
    return ok;
}

/* Decodes one stored level of n bytes (already read into data) into a 32-bit or 8-bit image. */
bool DecodeLevel(const RasterPart &stored, const RwUInt8 *data, RwUInt32 bytes, RwImage *image)
{
    const RwInt32 width = image->width;
    const RwInt32 height = image->height;
    if (stored.compression)
    {
        const RwUInt32 fourCC = FourCCOf(stored.compression);
        if (bytes < _rwD3D8DXTLevelSize(fourCC, width, height))
            return false;
        if (stored.compression == 1)
            _rwD3D8DecompressDXT1(width, height, image->cpPixels, data);
        else if (stored.compression <= 3)
            _rwD3D8DecompressDXT3(width, height, image->cpPixels, data);
        else
            _rwD3D8DecompressDXT5(width, height, image->cpPixels, data);
        return true;
    }
    const bool palettised = PaletteBytes(stored.format) != 0;
    const RwUInt32 texelBytes = palettised ? 1u : _rwD3D8FormatInfoOf(stored.format).depth / 8u;
    if (texelBytes == 0)
        return false;
    const RwUInt32 pitch = bytes / static_cast<RwUInt32>(height);
    if (pitch < static_cast<RwUInt32>(width) * texelBytes)
        return false;
    for (RwInt32 y = 0; y < height; y++)
    {
        const RwUInt8 *src = data + static_cast<size_t>(y) * pitch;
        RwUInt8 *dst = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
        if (palettised)
        {
            std::memcpy(dst, src, static_cast<size_t>(width));
            continue;
        }
        for (RwInt32 x = 0; x < width; x++, src += texelBytes)
        {
            RwRGBA colour{};
            RwUInt8 texel[4] = {};
            std::memcpy(texel, src, texelBytes);
            if (!_rwD3D8PixelToRGB(&colour, texel, stored.format & 0x0F00))
                return false;
            std::memcpy(dst + 4 * x, &colour, 4);
        }
    }
    return true;
}

/* The bytes a stored level of width x height needs to be decoded; 0 for a form that cannot be. */
RwUInt64 NeededLevelBytes(const RasterPart &stored, RwInt32 width, RwInt32 height)
{
    if (stored.compression)
        return _rwD3D8DXTLevelSize(FourCCOf(stored.compression), width, height);
    const RwUInt32 texelBytes = PaletteBytes(stored.format) ? 1u : _rwD3D8FormatInfoOf(stored.format).depth / 8u;
    return static_cast<RwUInt64>(width) * static_cast<RwUInt64>(height) * texelBytes;
}

/* A level's bytes read into a new block that grows as they arrive, so a count from a bad file
 * claims no more memory than the file holds; null on a short read. */
RwUInt8 *ReadLevelData(RwStream *stream, RwUInt32 bytes)
{
    constexpr RwUInt32 firstPiece = 64 * 1024;
    RwUInt8 *data = static_cast<RwUInt8 *>(RwMalloc(bytes < firstPiece ? (bytes ? bytes : 1) : firstPiece));
    RwUInt32 have = 0;
    while (data && have < bytes)
    {
        const RwUInt32 left = bytes - have;
        const RwUInt32 piece = have == 0 ? (left < firstPiece ? left : firstPiece) : (left < have ? left : have);
        if (have != 0)
        {
            auto *grown = static_cast<RwUInt8 *>(RwRealloc(data, have + piece));
            if (!grown)
                break;
            data = grown;
        }
        if (RwStreamRead(stream, data + have, piece) != piece)
            break;
        have += piece;
    }
    if (data && have < bytes)
    {
        RwFree(data);
        return nullptr;
    }
    return data;
}

/* Decodes every stored level that the raster has into it through images. */
bool LoadConverted(RwStream *stream, RwRaster *raster, const RasterPart &stored)
{
    RwRGBA palette[256] = {};
    const RwUInt32 paletteBytes = PaletteBytes(stored.format);
    if (!ReadPaletteInto(stream, reinterpret_cast<RwUInt8 *>(palette), paletteBytes))
        return false;
    const bool palettised = !stored.compression && paletteBytes != 0;
    const RwUInt8 autoMip = raster->cFormat & (rwRASTERFORMATAUTOMIPMAP >> 8);
    raster->cFormat = static_cast<RwUInt8>(raster->cFormat & ~autoMip);
    bool ok = true;
    for (RwInt32 level = 0; ok && level < stored.numLevels; level++)
    {
        RwUInt32 bytes = 0;
        ok = ReadCount(stream, &bytes);
        if (!ok)
            break;
        if (level >= RwRasterGetNumLevels(raster))
        {
            ok = RwStreamSkip(stream, bytes) != nullptr;
            continue;
        }
        const RwInt32 width = stored.width >> level > 0 ? stored.width >> level : 1;
        const RwInt32 height = stored.height >> level > 0 ? stored.height >> level : 1;
        /* Nothing a level can need is near this; a larger count is a bad file. */
        if (bytes > static_cast<RwUInt32>(width) * static_cast<RwUInt32>(height) * 4u + 64u)
        {
            ok = false;
            break;
        }
        /* The bytes are read before the image is made: a level the file does not hold makes
         * nothing of the size it claims. */
        const RwUInt64 needed = NeededLevelBytes(stored, width, height);
        RwUInt8 *data = needed != 0 && bytes >= needed ? ReadLevelData(stream, bytes) : nullptr;
        RwImage *image = data ? RwImageCreate(width, height, palettised ? 8 : 32) : nullptr;
        ok = image && RwImageAllocatePixels(image);
        if (ok && palettised)
            std::memcpy(image->palette, palette, sizeof(palette));
        ok = ok && DecodeLevel(stored, data, bytes, image);
        if (ok)
        {
            ok = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE) != nullptr;
            if (ok)
            {
                ok = RwRasterSetFromImage(raster, image) != nullptr;
                RwRasterUnlock(raster);
            }
        }
        if (data)
            RwFree(data);
        if (image)
            RwImageDestroy(image);
    }
    raster->cFormat = static_cast<RwUInt8>(raster->cFormat | autoMip);
    return ok;
}

} // namespace

void _rwD3D8TexDictionaryEnableRasterFormatConversion(RwBool enable)
{
    RWFUNCTION();
    rasterFormatConversion = enable;
}

RwBool _rwD3D8NativeTextureGetSize(void *sizeOut, void *textureIn, RwInt32 unused)
{
    RWFUNCTION();
    RWASSERTRET(sizeOut, FALSE);
    RWASSERTRET(textureIn, FALSE);
    RwTexture *texture = static_cast<RwTexture *>(textureIn);
    RwUInt32 size = rwCHUNKHEADERSIZE + texturePartSize;
    RwRaster *raster = RwTextureGetRaster(texture);
    if (raster)
    {
        const _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
        size += rasterPartSize + PaletteBytes(RwRasterGetFormat(raster));
        for (RwInt32 face = 0; face < FaceCount(ext); face++)
            for (RwInt32 level = 0; level < LevelCount(ext); level++)
                size += 4 + LevelBytes(ext, level);
    }
    *static_cast<RwUInt32 *>(sizeOut) = size;
    return TRUE;
}

RwBool _rwD3D8NativeTextureWrite(void *streamIn, void *textureIn, RwInt32 unused)
{
    RWFUNCTION();
    RWASSERTRET(streamIn, FALSE);
    RWASSERTRET(textureIn, FALSE);
    RwStream *stream = static_cast<RwStream *>(streamIn);
    RwTexture *texture = static_cast<RwTexture *>(textureIn);

    RwUInt32 size = 0;
    _rwD3D8NativeTextureGetSize(&size, texture, 0);
    RwInt32 bytesLeftToWrite = static_cast<RwInt32>(size - rwCHUNKHEADERSIZE);
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, size - rwCHUNKHEADERSIZE))
        return FALSE;

    RwUInt8 part[texturePartSize] = {};
    PutLE32(part, rwID_PCD3D8);
    PutLE32(part + 4, (static_cast<RwUInt32>(RwTextureGetFilterMode(texture)) & 0xFF) |
                          ((static_cast<RwUInt32>(RwTextureGetAddressingU(texture)) & 0xF) << 8) |
                          ((static_cast<RwUInt32>(RwTextureGetAddressingV(texture)) & 0xF) << 12));
    std::memcpy(part + 8, texture->name, rwTEXTUREBASENAMELENGTH);
    std::memcpy(part + 40, texture->mask, rwTEXTUREBASENAMELENGTH);
    if (!RwStreamWrite(stream, part, texturePartSize))
        return FALSE;
    bytesLeftToWrite -= texturePartSize;

    RwRaster *raster = RwTextureGetRaster(texture);
    if (raster)
    {
        _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
        const RwInt32 format = RwRasterGetFormat(raster);
        RwUInt8 r[rasterPartSize] = {};
        PutLE32(r, static_cast<RwUInt32>(format));
        PutLE32(r + 4, ext->alpha | (ext->cube ? storedCubeFlag : 0));
        r[8] = static_cast<RwUInt8>(raster->width);
        r[9] = static_cast<RwUInt8>(raster->width >> 8);
        r[10] = static_cast<RwUInt8>(raster->height);
        r[11] = static_cast<RwUInt8>(raster->height >> 8);
        r[12] = static_cast<RwUInt8>(raster->depth);
        r[13] = static_cast<RwUInt8>(RwRasterGetNumLevels(raster));
        r[14] = raster->cType;
        r[15] = CompressionOf(ext->dxtFormat);
        if (!RwStreamWrite(stream, r, rasterPartSize))
            return FALSE;
        bytesLeftToWrite -= rasterPartSize;

        if (!WritePalette(stream, raster, PaletteBytes(format)))
            return FALSE;
        bytesLeftToWrite -= static_cast<RwInt32>(PaletteBytes(format));

        for (RwInt32 face = 0; face < FaceCount(ext); face++)
        {
            if (ext->cube)
                _rwD3D8CubeRasterSelectFace(raster, face);
            for (RwInt32 level = 0; level < LevelCount(ext); level++)
            {
                if (!WriteLevel(stream, raster, ext, level))
                {
                    if (ext->cube)
                        _rwD3D8CubeRasterSelectFace(raster, 0);
                    return FALSE;
                }
                bytesLeftToWrite -= static_cast<RwInt32>(4 + LevelBytes(ext, level));
            }
        }
        if (ext->cube)
            _rwD3D8CubeRasterSelectFace(raster, 0);
    }
    RWASSERT(0 == bytesLeftToWrite);
    return TRUE;
}

RwBool _rwD3D8NativeTextureRead(void *streamIn, void *textureOut, RwInt32 unused)
{
    RWFUNCTION();
    RWASSERTRET(streamIn, FALSE);
    RWASSERTRET(textureOut, FALSE);
    RwStream *stream = static_cast<RwStream *>(streamIn);

    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version))
        return FALSE;
    RWASSERT(version >= rwLIBRARYBASEVERSION);
    RWASSERT(version <= rwLIBRARYCURRENTVERSION);
    if (version < rwLIBRARYBASEVERSION || version > rwLIBRARYCURRENTVERSION)
        return FALSE;

    StoredTexture stored{};
    if (!ReadParts(stream, &stored))
        return FALSE;
    const RasterPart &part = stored.raster;
    if (part.compression > 5 || part.width == 0 || part.height == 0)
        return FALSE;
    /* Only a texture raster can take the Direct3D texture made here; a camera texture (a
     * render target) can be neither compressed nor a cube. Any other type would leave that
     * texture to a raster that never releases it. */
    const RwInt32 type = part.type & rwRASTERTYPEMASK;
    const bool cube = (part.alpha & storedCubeFlag) != 0;
    if (type != rwRASTERTYPETEXTURE && (type != rwRASTERTYPECAMERATEXTURE || part.compression || cube))
    {
        RWMESSAGE("Raster type %d cannot hold this texture", static_cast<int>(type));
        return FALSE;
    }

    bool converting = false;
    RwRaster *raster = CreateRaster(part, &converting);
    if (!raster)
        return FALSE;

    const RwInt32 storedFormat = part.format & ~0xFF;
    const bool fits = !converting && RwRasterGetFormat(raster) == storedFormat && raster->width == part.width &&
                      raster->height == part.height;
    bool ok;
    if (fits)
        ok = LoadDirect(stream, raster, part);
    /* Conversion writes texels: a compressed raster cannot take them. */
    else if (!rasterFormatConversion || RASTEREXTFROMRASTER(raster)->cube || RASTEREXTFROMRASTER(raster)->dxtFormat)
    {
        RWMESSAGE(converting ? "Compressed texture format not supported."
                             : "Texture format or dimensions not supported.");
        ok = false;
    }
    else
    {
        RWMESSAGE(converting ? "Compressed texture format not supported, converting to a default texture format."
                             : "Texture format or dimensions not supported, converting to a default texture.");
        ok = LoadConverted(stream, raster, part);
    }

    RwTexture *texture = ok ? RwTextureCreate(raster) : nullptr;
    if (!texture)
    {
        RwRasterDestroy(raster);
        return FALSE;
    }
    RwTextureSetFilterMode(texture, static_cast<RwInt32>(stored.filterAddressing & 0xFF));
    RwTextureSetAddressingU(texture, static_cast<RwInt32>((stored.filterAddressing >> 8) & 0xF));
    RwTextureSetAddressingV(texture, static_cast<RwInt32>((stored.filterAddressing >> 12) & 0xF));
    RwTextureSetName(texture, stored.name);
    RwTextureSetMaskName(texture, stored.mask);
    *static_cast<RwTexture **>(textureOut) = texture;
    return TRUE;
}
