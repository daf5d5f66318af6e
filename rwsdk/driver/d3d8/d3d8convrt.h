/* Pixel-format conversion between the engine's images and Direct3D 8
 * rasters: single colours to and from pixel values, whole images into and
 * out of rasters, the raster format and size that suit an image on the
 * device in use, and the device's texture-size rules. Five of these are the
 * device's standard functions 2, 3, 6, 7 and 9. */
#pragma once

#include "rwcore.h"

/* Slot 2: the pixel value (32-bit, out) of a colour (RwRGBA) for a raster format word; FALSE
 * (E_RW_INVRASTERFORMAT) for depth and unknown formats. */
RwBool _rwD3D8RGBToPixel(void *pixelOut, void *colourIn, RwInt32 format);
/* Slot 3: the colour (RwRGBA, out) of the texel at pixelIn (2 bytes for 16-bit formats, 1 for
 * luminance, else 4); FALSE (E_RW_INVRASTERFORMAT) for depth and unknown formats. */
RwBool _rwD3D8PixelToRGB(void *colourOut, void *pixelIn, RwInt32 format);
/* Slot 6: fills an image of the raster's size from the raster; FALSE (with the error recorded)
 * for a compressed raster, a lock that fails or a combination it cannot convert. */
RwBool _rwD3D8ImageGetFromRaster(void *image, void *raster, RwInt32 unused);
/* Slot 7: writes the image into the raster (resampled to its size); FALSE when a lock fails,
 * the image cannot be converted to the raster's depth and format, or no palette can be made. */
RwBool _rwD3D8RasterSetFromImage(void *raster, void *image, RwInt32 unused);
/* Slot 9: fills a raster record (core fields only) with the size, type, format and depth
 * the device would make for the image and the requested type and flags; FALSE
 * (E_RW_INVRASTERFORMAT) for an unknown type. */
RwBool _rwD3D8ImageFindRasterFormat(void *raster, void *image, RwInt32 flags);
/* The raster format word (pixel format and palette bits) that suits an image on this device. */
RwInt32 rwD3D8ImageFindFormat(const RwImage *image);
/* Fits a texture size to the device in place: clamped to the maximum size, rounded down to
 * powers of two and made square where the device requires it. */
void _rwD3D8CheckRasterSize(RwInt32 *width, RwInt32 *height, RwUInt32 rasterFlags);
