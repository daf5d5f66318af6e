/* Images and rasters: filling one from the other, choosing the raster that
 * suits an image, reading one raster pixel, and reading image files straight
 * into rasters.
 *
 * The conversions belong to the device (standard functions 6, 7 and 9);
 * this file checks the arguments, carries the gamma-corrected mark between
 * an image's flag 0x2 and a raster's private flag 0x01, and reports
 * conversions that lose information. Sizes that differ are reported; the
 * device's copy into a raster fits the image to it. A raster read from a
 * file whose pixels could not be written is destroyed rather than handed
 * back empty. */
#include "baimagepriv.h"

RwImage *RwImageSetFromRaster(RwImage *image, RwRaster *raster)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    RWASSERTRET(raster, static_cast<RwImage *>(nullptr));
    RWASSERTRET(image->cpPixels && (image->palette || image->depth == 32), static_cast<RwImage *>(nullptr));
    RWASSERTRET(RwImageGetWidth(image) == RwRasterGetWidth(raster), static_cast<RwImage *>(nullptr));
    RWASSERTRET(RwImageGetHeight(image) == RwRasterGetHeight(raster), static_cast<RwImage *>(nullptr));
    if (!RWSRCGLOBAL(stdFunc)[rwSTANDARDIMAGEGETRASTER](image, raster, 0))
        return nullptr;
    if (raster->privateFlags & rwRASTERGAMMACORRECTED)
        image->flags |= rwIMAGEGAMMACORRECTED;
    return image;
}

RwRaster *RwRasterSetFromImage(RwRaster *raster, RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(raster, static_cast<RwRaster *>(nullptr));
    RWASSERTRET(image, static_cast<RwRaster *>(nullptr));
    RWASSERTRET(image->cpPixels && (image->palette || image->depth == 32), static_cast<RwRaster *>(nullptr));
    /* Reported, not refused: the device's copy fits an image of another size to the raster
     * (the native texture reader relies on it for textures the device holds at another size). */
    RWASSERT(RwImageGetWidth(image) == RwRasterGetWidth(raster));
    RWASSERT(RwImageGetHeight(image) == RwRasterGetHeight(raster));
    if (!RWSRCGLOBAL(stdFunc)[rwSTANDARDRASTERSETIMAGE](raster, image, 0))
        return nullptr;
    if (image->flags & rwIMAGEGAMMACORRECTED)
        raster->privateFlags |= rwRASTERGAMMACORRECTED;
    return raster;
}

/* Bits per colour of a raster pixel format, as the loss check counts them. */
static RwInt32 RasterBitsPerColour(RwInt32 format)
{
    switch (format & rwRASTERFORMATPIXELFORMATMASK) {
    case rwRASTERFORMAT1555:
    case rwRASTERFORMAT565:
    case rwRASTERFORMAT4444:
    case rwRASTERFORMAT16:
    case rwRASTERFORMAT555:
        return 16;
    case rwRASTERFORMATLUM8:
        return 8;
    case rwRASTERFORMAT8888:
    case rwRASTERFORMAT32:
        return 32;
    case rwRASTERFORMAT888:
    case rwRASTERFORMAT24:
        return 24;
    default:
        return 0;
    }
}

/* Reports when the raster chosen for the image keeps less than the image holds. */
static void ImageReportConversion(const RwImage *image, const RwRaster *raster, RwInt32 format)
{
    const RwInt32 rasterPaletteDepth = (format & rwRASTERFORMATPAL4) ? 4 : (format & rwRASTERFORMATPAL8) ? 8 : 0;
    const RwInt32 imagePaletteDepth = (image->depth == 4 || image->depth == 8) ? image->depth : 0;
    const RwInt32 bits = RasterBitsPerColour(format);
    const RwBool rasterPalettised = (format & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8)) != 0;
    const RwBool imagePalettised = image->palette != nullptr;
    if (image->width == raster->width && image->height == raster->height && bits == 32 &&
        rasterPaletteDepth == imagePaletteDepth && rasterPalettised == imagePalettised)
        return;
    RwChar text[rwDEBUGBUFFERSIZE];
    rwsnprintf(text, sizeof(text),
               "Image Conversion:\nImage: width=%d height=%d pixel depth=%d palette depth=%d palettised=%s\n"
               "Raster: width=%d height=%d pixel depth=%d palette depth=%d palettised=%s format=0x%x",
               image->width, image->height, 32, imagePaletteDepth, imagePalettised ? "Yes" : "No", raster->width,
               raster->height, bits, rasterPaletteDepth, rasterPalettised ? "Yes" : "No", format);
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, __func__, text);
}

RwImage *RwImageFindRasterFormat(RwImage *ipImage, RwInt32 nRasterType, RwInt32 *npWidth, RwInt32 *npHeight,
                                 RwInt32 *npDepth, RwInt32 *npFormat)
{
    RWAPIFUNCTION();
    RWASSERTRET(ipImage, static_cast<RwImage *>(nullptr));
    RWASSERTRET(npWidth, static_cast<RwImage *>(nullptr));
    RWASSERTRET(npHeight, static_cast<RwImage *>(nullptr));
    RWASSERTRET(npDepth, static_cast<RwImage *>(nullptr));
    RWASSERTRET(npFormat, static_cast<RwImage *>(nullptr));
    RWASSERTRET(ipImage->cpPixels && (ipImage->palette || ipImage->depth == 32), static_cast<RwImage *>(nullptr));
    /* A scratch record that the device fills without allocating; it has no plug-in data
     * behind it, so the device reads and writes only the core fields. */
    RwRaster raster = {};
    raster.parent = &raster;
    if (!RWSRCGLOBAL(stdFunc)[rwSTANDARDIMAGEFINDRASTERFORMAT](&raster, ipImage, nRasterType))
        return nullptr;
    *npWidth = raster.width;
    *npHeight = raster.height;
    *npDepth = raster.depth;
    *npFormat = RwRasterGetFormat(&raster) | raster.cType;
    ImageReportConversion(ipImage, &raster, *npFormat);
    return ipImage;
}

RwRGBA *RwRGBAGetRasterPixel(RwRGBA *rgbOut, RwRaster *raster, RwInt32 x, RwInt32 y)
{
    RWAPIFUNCTION();
    RWASSERTRET(rgbOut, static_cast<RwRGBA *>(nullptr));
    RWASSERTRET(raster, static_cast<RwRGBA *>(nullptr));
    /* Outside the raster the sub-raster would reach past its storage. */
    RWASSERTRET((x >= 0) && (x < RwRasterGetWidth(raster)), static_cast<RwRGBA *>(nullptr));
    RWASSERTRET((y >= 0) && (y < RwRasterGetHeight(raster)), static_cast<RwRGBA *>(nullptr));
    RwRaster *pixel = RwRasterCreate(0, 0, 0, rwRASTERTYPENORMAL);
    if (!pixel)
        return nullptr;
    RwRect rect = {x, y, 1, 1};
    if (!RwRasterSubRaster(pixel, raster, &rect)) {
        RwRasterDestroy(pixel);
        return nullptr;
    }
    RwImage *image = RwImageCreate(1, 1, 32);
    if (!image) {
        RwRasterDestroy(pixel);
        return nullptr;
    }
    RwImageSetStride(image, 4);
    RwImageSetPixels(image, reinterpret_cast<RwUInt8 *>(rgbOut));
    RwImage *filled = RwImageSetFromRaster(image, pixel);
    RwImageDestroy(image);
    RwRasterDestroy(pixel);
    return filled ? rgbOut : nullptr;
}

/* A new raster filled from the image, which is destroyed either way; null (no raster left)
 * when the raster cannot be made or filled. */
static RwRaster *RasterFromImage(RwImage *image, RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    RwRaster *raster = RwRasterCreate(width, height, depth, flags);
    if (!raster) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwRaster *filled = RwRasterSetFromImage(raster, image);
    RwImageDestroy(image);
    if (!filled) {
        RwRasterDestroy(raster);
        return nullptr;
    }
    return raster;
}

RwRaster *RwRasterRead(const RwChar *filename)
{
    RWAPIFUNCTION();
    RWASSERTRET(filename, static_cast<RwRaster *>(nullptr));
    RwImage *image = RwImageRead(filename);
    if (!image)
        return nullptr;
    RwInt32 width, height, depth, format;
    if (!RwImageFindRasterFormat(image, rwRASTERTYPENORMAL, &width, &height, &depth, &format)) {
        RwImageDestroy(image);
        return nullptr;
    }
    if (image->width != width || image->height != height) {
        RwImage *resampled = RwImageCreateResample(image, width, height);
        RwImageDestroy(image);
        if (!resampled)
            return nullptr;
        image = resampled;
    }
    return RasterFromImage(image, width, height, depth, format);
}

RwRaster *RwRasterReadMaskedRaster(const RwChar *filename, const RwChar *maskname)
{
    RWAPIFUNCTION();
    RWASSERTRET(filename, static_cast<RwRaster *>(nullptr));
    RwImage *image = RwImageReadMaskedImage(filename, maskname);
    if (!image)
        return nullptr;
    return RasterFromImage(image, image->width, image->height, 0, rwRASTERTYPENORMAL);
}
