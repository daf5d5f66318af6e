/* Default texture reading: the read, mipmap-name and mipmap-generation
 * callbacks that the texture module installs when it opens.
 *
 * A texture is read from an image file (and an optional mask file) found by
 * RwImageFindFileType and the search path, fitted to the raster the device
 * chooses (resampled in 32 bits, palettised back when the file was), and
 * given its mip levels either from files of their own (the name followed by
 * "m1" ... "mf") or by resampling level 0. Palettised rasters get one
 * palette shared by all their levels. Names are built in 256-character
 * buffers; appending an extension or a level suffix truncates rather than
 * overruns, and a raster claiming more levels than the 16 the level arrays
 * hold is refused. Every failure destroys what the call made and never what
 * the caller passed in. */
#include <cstring>

#include "baimagepriv.h"
#include "palquant.h"

/* Characters of a name buffer, terminator included. */
#define rwTEXTURENAMEBUFFERSIZE 256
/* The most mip levels a raster can have. */
#define rwTEXTUREMAXMIPLEVELS 16

/* ---- Names ---- */

/* Copies a caller's name, keeping 255 characters of a longer one (E_RW_STRING_TRUNCATION). */
static void TextureCopyName(RwChar *buffer, const RwChar *name)
{
    const size_t length = rwstrlen(name);
    if (length >= rwTEXTURENAMEBUFFERSIZE) {
        RWERROR(E_RW_STRING_TRUNCATION, name, static_cast<RwInt32>(rwTEXTURENAMEBUFFERSIZE),
                static_cast<RwInt32>(rwTEXTURENAMEBUFFERSIZE - 1), static_cast<int>(name[rwTEXTURENAMEBUFFERSIZE - 1]));
        std::memcpy(buffer, name, rwTEXTURENAMEBUFFERSIZE - 1);
        buffer[rwTEXTURENAMEBUFFERSIZE - 1] = '\0';
        return;
    }
    std::memcpy(buffer, name, length + 1);
}

/* Appends as much of the suffix as the buffer holds. */
static void TextureAppendName(RwChar *buffer, const RwChar *suffix)
{
    size_t length = rwstrlen(buffer);
    while (*suffix && length < rwTEXTURENAMEBUFFERSIZE - 1)
        buffer[length++] = *suffix++;
    buffer[length] = '\0';
}

/* The two name buffers filled from the caller's names; the mask stays empty without one. */
static void TextureFillNames(RwChar *name, RwChar *mask, const RwChar *callerName, const RwChar *callerMask)
{
    TextureCopyName(name, callerName);
    mask[0] = '\0';
    if (callerMask && callerMask[0])
        TextureCopyName(mask, callerMask);
}

RwBool _rwTextureDefaultMipmapName(RwChar *name, RwChar *maskName, RwUInt8 mipLevel, RwInt32 format)
{
    RWFUNCTION();
    RWASSERTRET(name, FALSE);
    if (mipLevel < 1 || mipLevel > 15)
        return TRUE;
    const RwChar suffix[3] = {'m', "0123456789abcdef"[mipLevel], '\0'};
    TextureAppendName(name, suffix);
    if (maskName && maskName[0])
        TextureAppendName(maskName, suffix);
    return TRUE;
}

/* ---- Palettising ---- */

/* Replaces *image by a depth-bit image quantised from it; FALSE (image kept) on failure. */
static RwBool PalettizeImage(RwImage **image, RwInt32 depth)
{
    RWASSERTRET(image && *image, FALSE);
    RWASSERT((depth == 4) | (depth == 8));
    rwPalQuantState pq;
    if (!_rwPalQuantInit(&pq))
        return FALSE;
    _rwPalQuantAddImage(&pq, *image, 1.0f);
    RwImage *quantised = RwImageCreate((*image)->width, (*image)->height, depth);
    if (!quantised || !RwImageAllocatePixels(quantised)) {
        RwImageDestroy(quantised);
        _rwPalQuantTerm(&pq);
        return FALSE;
    }
    _rwPalQuantResolvePalette(quantised->palette, 1 << depth, &pq);
    _rwPalQuantMatchImage(quantised->cpPixels, quantised->stride, depth, FALSE, &pq, *image);
    _rwPalQuantTerm(&pq);
    RwImageDestroy(*image);
    *image = quantised;
    return TRUE;
}

/* TRUE when every level has a palette of at least 2^bits entries whose first 2^bits equal
 * level 0's. */
static RwBool PalettesAgree(RwImage **mipArray, RwInt32 totalMipLevels, RwInt32 logpalsize)
{
    const RwImage *first = mipArray[0];
    for (RwInt32 i = 0; i < totalMipLevels; i++) {
        const RwImage *level = mipArray[i];
        if (!level->palette || (level->depth != 4 && level->depth != 8) || level->depth < logpalsize)
            return FALSE;
        if (i && std::memcmp(level->palette, first->palette, sizeof(RwRGBA) << logpalsize))
            return FALSE;
    }
    return TRUE;
}

/* Gives all levels one palette of 2^logpalsize colours, filled into palette; the levels
 * are replaced in place (keepImage is never destroyed). FALSE when memory runs out. */
static RwBool PalettizeMipmaps(RwRGBA *palette, RwImage *keepImage, RwImage **mipArray, RwInt32 totalMipLevels,
                               RwInt32 logpalsize)
{
    RWASSERTRET(mipArray, FALSE);
    RWASSERTRET(totalMipLevels > 0, FALSE);
    RWASSERT((logpalsize == 4) | (logpalsize == 8));
    if (PalettesAgree(mipArray, totalMipLevels, logpalsize)) {
        std::memcpy(palette, mipArray[0]->palette, sizeof(RwRGBA) << mipArray[0]->depth);
        return TRUE;
    }
    rwPalQuantState pq;
    if (!_rwPalQuantInit(&pq))
        return FALSE;
    for (RwInt32 i = 0; i < totalMipLevels; i++)
        _rwPalQuantAddImage(&pq, mipArray[i], 1.0f);
    _rwPalQuantResolvePalette(palette, 1 << logpalsize, &pq);
    for (RwInt32 i = 0; i < totalMipLevels; i++) {
        RwImage *level = mipArray[i];
        RwImage *quantised = RwImageCreate(level->width, level->height, logpalsize);
        if (!quantised || !RwImageAllocatePixels(quantised)) {
            RwImageDestroy(quantised);
            _rwPalQuantTerm(&pq);
            return FALSE;
        }
        _rwPalQuantMatchImage(quantised->cpPixels, quantised->stride, logpalsize, FALSE, &pq, level);
        RwImageSetPalette(quantised, palette);
        if (level != keepImage)
            RwImageDestroy(level);
        mipArray[i] = quantised;
    }
    _rwPalQuantTerm(&pq);
    return TRUE;
}

/* Palette bits of a raster format: 4, 8, or 0 when it is not palettised. */
static RwInt32 TexturePaletteBits(RwInt32 format)
{
    return (format & rwRASTERFORMATPAL4) ? 4 : (format & rwRASTERFORMATPAL8) ? 8 : 0;
}

/* ---- Reading an image fitted to a raster ---- */

/* The image resampled in 32 bits to width x height (palettised back to depth 4 or 8 when
 * asked); the image is consumed. Null when an image cannot be made. */
static RwImage *TextureImageFit(RwImage *image, RwInt32 width, RwInt32 height)
{
    const RwInt32 readDepth = image->depth;
    RwImage *source = image;
    if (readDepth != 32) {
        source = _rwImageCreate32BitCopy(image);
        if (!source) {
            RwImageDestroy(image);
            return nullptr;
        }
    }
    RwImage *fitted = RwImageCreate(width, height, 32);
    if (!fitted || !RwImageAllocatePixels(fitted) || !RwImageResample(fitted, source)) {
        RwImageDestroy(fitted);
        fitted = nullptr;
    }
    if (source != image)
        RwImageDestroy(source);
    RwImageDestroy(image);
    if (fitted && (readDepth == 4 || readDepth == 8))
        PalettizeImage(&fitted, readDepth);
    return fitted;
}

/* Reads the image (and mask) by name, with the extension found on the search path, sized
 * to width x height; when either is 0 on entry the device chooses the raster (and its
 * depth and format). Null on failure. */
static RwImage *TextureImageReadAndSize(const RwChar *name, const RwChar *maskName, RwInt32 flags, RwInt32 *width,
                                        RwInt32 *height, RwInt32 *depth, RwInt32 *format)
{
    RWASSERTRET(name, static_cast<RwImage *>(nullptr));
    RwChar fullName[rwTEXTURENAMEBUFFERSIZE];
    RwChar fullMask[rwTEXTURENAMEBUFFERSIZE];
    TextureCopyName(fullName, name);
    if (const RwChar *extension = RwImageFindFileType(fullName))
        TextureAppendName(fullName, extension);
    fullMask[0] = '\0';
    if (maskName && maskName[0]) {
        TextureCopyName(fullMask, maskName);
        if (const RwChar *extension = RwImageFindFileType(fullMask))
            TextureAppendName(fullMask, extension);
    }
    RwImage *image = RwImageReadMaskedImage(fullName, fullMask);
    if (!image)
        return nullptr;
    if (*width == 0 || *height == 0) {
        if (!RwImageFindRasterFormat(image, flags, width, height, depth, format)) {
            RwImageDestroy(image);
            RWERROR(E_RW_INVIMAGEFORMAT);
            return nullptr;
        }
    }
    if (image->width == *width && image->height == *height)
        return image;
    return TextureImageFit(image, *width, *height);
}

/* ---- The default read ---- */

/* A texture of the raster named after the caller's names; the raster is destroyed when no
 * texture can be had. */
static RwTexture *TextureMake(RwRaster *raster, const RwChar *name, const RwChar *maskName)
{
    RwTexture *texture = RwTextureCreate(raster);
    if (!texture) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwTextureSetName(texture, name);
    RwTextureSetMaskName(texture, maskName ? maskName : "");
    return texture;
}

static void TextureDestroyImages(RwImage **images, RwInt32 from, RwInt32 to, const RwImage *keep)
{
    for (RwInt32 i = from; i < to; i++)
        if (images[i] != keep)
            RwImageDestroy(images[i]);
}

static RwTexture *TextureDefaultNormalRead(const RwChar *name, const RwChar *maskName)
{
    RwChar nameBuffer[rwTEXTURENAMEBUFFERSIZE];
    RwChar maskBuffer[rwTEXTURENAMEBUFFERSIZE];
    TextureFillNames(nameBuffer, maskBuffer, name, maskName);
    RwTextureGenerateMipmapName(nameBuffer, maskBuffer, 0, rwRASTERTYPETEXTURE);
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    RwImage *image =
        TextureImageReadAndSize(nameBuffer, maskBuffer, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    if (!image)
        return nullptr;
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    if (!raster) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwRGBA palette[rwPALQUANTMAXCOLOURS];
    const RwInt32 paletteBits = TexturePaletteBits(RwRasterGetFormat(raster));
    if (paletteBits) {
        if (!PalettizeMipmaps(palette, nullptr, &image, 1, paletteBits)) {
            RwImageDestroy(image);
            RwRasterDestroy(raster);
            return nullptr;
        }
        RwImageSetPalette(image, palette);
    }
    RwImageGammaCorrect(image);
    if (!RwRasterSetFromImage(raster, image)) {
        RwImageDestroy(image);
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwImageDestroy(image);
    return TextureMake(raster, name, maskName);
}

/* Reads levels 1 and up from their own files, sized to each level; FALSE (images read here
 * destroyed) when one cannot be read or the raster does not lock. */
static RwBool TextureReadLevels(RwRaster *raster, RwImage **images, RwInt32 levels, const RwChar *name,
                                const RwChar *maskName, RwInt32 flags)
{
    RwChar nameBuffer[rwTEXTURENAMEBUFFERSIZE];
    RwChar maskBuffer[rwTEXTURENAMEBUFFERSIZE];
    for (RwInt32 i = 1; i < levels; i++) {
        TextureFillNames(nameBuffer, maskBuffer, name, maskName);
        RwTextureGenerateMipmapName(nameBuffer, maskBuffer, static_cast<RwUInt8>(i), flags);
        if (!RwRasterLock(raster, static_cast<RwUInt8>(i), rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH)) {
            TextureDestroyImages(images, 1, i, nullptr);
            return FALSE;
        }
        RwInt32 width = raster->width, height = raster->height, depth = raster->depth;
        RwInt32 format = RwRasterGetFormat(raster) | RwRasterGetType(raster);
        RwRasterUnlock(raster);
        images[i] = TextureImageReadAndSize(nameBuffer, maskBuffer, format, &width, &height, &depth, &format);
        if (!images[i]) {
            TextureDestroyImages(images, 1, i, nullptr);
            return FALSE;
        }
    }
    return TRUE;
}

/* Writes each image into its level, destroying it (never keep) whether or not the level
 * locks; FALSE when a level that locked could not be written. */
static RwBool TextureWriteLevels(RwRaster *raster, RwImage **images, RwInt32 levels, const RwImage *keep)
{
    for (RwInt32 i = 0; i < levels; i++) {
        if (RwRasterLock(raster, static_cast<RwUInt8>(i), rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH)) {
            const RwRaster *written = RwRasterSetFromImage(raster, images[i]);
            RwRasterUnlock(raster);
            if (!written) {
                TextureDestroyImages(images, i, levels, keep);
                return FALSE;
            }
        }
        if (images[i] != keep)
            RwImageDestroy(images[i]);
    }
    return TRUE;
}

/* The levels a raster reports, or 0 (E_RW_INVRASTERMIPLEVEL) when outside 1..16. */
static RwInt32 TextureMipLevels(RwRaster *raster)
{
    const RwInt32 levels = RwRasterGetNumLevels(raster);
    if (levels < 1 || levels > rwTEXTUREMAXMIPLEVELS) {
        RWERROR(E_RW_INVRASTERMIPLEVEL);
        return 0;
    }
    return levels;
}

/* Gives every level the palette shared in palette (gamma-correcting it once through level
 * 0), or gamma-corrects every level of a raster without one. */
static void TextureGammaCorrectLevels(RwImage **images, RwInt32 levels, RwRGBA *palette)
{
    if (palette) {
        for (RwInt32 i = 0; i < levels; i++)
            RwImageSetPalette(images[i], palette);
        RwImageGammaCorrect(images[0]);
        for (RwInt32 i = 1; i < levels; i++)
            images[i]->flags |= images[0]->flags & rwIMAGEGAMMACORRECTED;
    } else {
        for (RwInt32 i = 0; i < levels; i++)
            RwImageGammaCorrect(images[i]);
    }
}

static RwTexture *TextureDefaultMipmapRead(const RwChar *name, const RwChar *maskName)
{
    const RwInt32 flags = rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP |
                          (RwTextureGetAutoMipmapping() ? rwRASTERFORMATAUTOMIPMAP : 0);
    RwChar nameBuffer[rwTEXTURENAMEBUFFERSIZE];
    RwChar maskBuffer[rwTEXTURENAMEBUFFERSIZE];
    TextureFillNames(nameBuffer, maskBuffer, name, maskName);
    RwTextureGenerateMipmapName(nameBuffer, maskBuffer, 0, flags);
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    RwImage *images[rwTEXTUREMAXMIPLEVELS];
    images[0] = TextureImageReadAndSize(nameBuffer, maskBuffer, flags, &width, &height, &depth, &format);
    if (!images[0])
        return nullptr;
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    if (!raster) {
        RwImageDestroy(images[0]);
        return nullptr;
    }
    const RwInt32 rasterFormat = RwRasterGetFormat(raster);
    if (!(rasterFormat & rwRASTERFORMATMIPMAP) || (rasterFormat & rwRASTERFORMATAUTOMIPMAP)) {
        /* One image: the device builds any further levels (and gamma-corrects them). */
        if (!(rasterFormat & rwRASTERFORMATMIPMAP))
            RwImageGammaCorrect(images[0]);
        const RwRaster *written = RwRasterSetFromImage(raster, images[0]);
        RwImageDestroy(images[0]);
        if (!written) {
            RwRasterDestroy(raster);
            return nullptr;
        }
        return TextureMake(raster, name, maskName);
    }
    const RwInt32 levels = TextureMipLevels(raster);
    if (!levels || !TextureReadLevels(raster, images, levels, name, maskName, flags)) {
        RwImageDestroy(images[0]);
        RwRasterDestroy(raster);
        return nullptr;
    }
    RwRGBA palette[rwPALQUANTMAXCOLOURS];
    const RwInt32 paletteBits = TexturePaletteBits(rasterFormat);
    if (paletteBits && !PalettizeMipmaps(palette, nullptr, images, levels, paletteBits)) {
        TextureDestroyImages(images, 0, levels, nullptr);
        RwRasterDestroy(raster);
        return nullptr;
    }
    TextureGammaCorrectLevels(images, levels, paletteBits ? palette : nullptr);
    if (!TextureWriteLevels(raster, images, levels, nullptr)) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    return TextureMake(raster, name, maskName);
}

RwTexture *_rwTextureDefaultRead(const RwChar *name, const RwChar *maskName)
{
    RWFUNCTION();
    RWASSERTRET(name, static_cast<RwTexture *>(nullptr));
    if (RwTextureGetMipmapping())
        return TextureDefaultMipmapRead(name, maskName);
    return TextureDefaultNormalRead(name, maskName);
}

/* ---- Mip-level generation ---- */

/* The 32-bit level-0 image: the caller's when it is 32-bit, else a new one copied from the
 * caller's image or read from the raster. Null when it cannot be made. */
static RwImage *TextureLevelZeroImage(RwRaster *raster, RwImage *image)
{
    if (image && image->depth == 32)
        return image;
    RwImage *levelZero = RwImageCreate(raster->width, raster->height, 32);
    if (!levelZero || !RwImageAllocatePixels(levelZero) ||
        !(image ? RwImageCopy(levelZero, image) : RwImageSetFromRaster(levelZero, raster))) {
        RwImageDestroy(levelZero);
        return nullptr;
    }
    return levelZero;
}

/* Resamples each level from the one above it; FALSE (levels made here destroyed) when a
 * level does not lock or memory runs out. */
static RwBool TextureResampleLevels(RwRaster *raster, RwImage **images, RwInt32 levels)
{
    for (RwInt32 i = 1; i < levels; i++) {
        if (!RwRasterLock(raster, static_cast<RwUInt8>(i), rwRASTERLOCKREAD)) {
            TextureDestroyImages(images, 1, i, nullptr);
            return FALSE;
        }
        const RwInt32 width = raster->width, height = raster->height;
        RwRasterUnlock(raster);
        images[i] = RwImageCreateResample(images[i - 1], width, height);
        if (!images[i]) {
            TextureDestroyImages(images, 1, i, nullptr);
            return FALSE;
        }
    }
    return TRUE;
}

/* Fills every level from level 0 (the image's pixels when given, else the raster's). */
static RwRaster *TextureBuildMipmaps(RwRaster *raster, RwImage *image)
{
    RwImage *images[rwTEXTUREMAXMIPLEVELS];
    images[0] = TextureLevelZeroImage(raster, image);
    if (!images[0])
        return nullptr;
    const RwInt32 levels = TextureMipLevels(raster);
    if (!levels || !TextureResampleLevels(raster, images, levels)) {
        TextureDestroyImages(images, 0, 1, image);
        return nullptr;
    }
    RwRGBA palette[rwPALQUANTMAXCOLOURS];
    const RwInt32 paletteBits = TexturePaletteBits(RwRasterGetFormat(raster));
    if (paletteBits && !PalettizeMipmaps(palette, image, images, levels, paletteBits)) {
        TextureDestroyImages(images, 0, levels, image);
        return nullptr;
    }
    TextureGammaCorrectLevels(images, levels, paletteBits ? palette : nullptr);
    if (!TextureWriteLevels(raster, images, levels, image))
        return nullptr;
    return raster;
}

RwRaster *_rwTextureRasterDefaultBuildMipmaps(RwRaster *raster, RwImage *image)
{
    RWFUNCTION();
    RWASSERTRET(raster, static_cast<RwRaster *>(nullptr));
    RWASSERT(raster->cFormat & (rwRASTERFORMATMIPMAP >> 8));
    /* Writing locks of the lower levels are refused while the raster has automatic mip levels. */
    const RwUInt8 autoMipmap = raster->cFormat & (rwRASTERFORMATAUTOMIPMAP >> 8);
    raster->cFormat = static_cast<RwUInt8>(raster->cFormat & ~(rwRASTERFORMATAUTOMIPMAP >> 8));
    RwRaster *result = TextureBuildMipmaps(raster, image);
    raster->cFormat |= autoMipmap;
    return result;
}
