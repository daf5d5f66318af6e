/* Pixel-format conversion on Direct3D 8.
 *
 * Not built yet: every conversion refuses, so the core reports its failure. */
#include "d3d8pixel.h"

RwBool _rwD3D8RGBToPixel(void *pixel, void *colour, RwInt32 format) { return FALSE; }
RwBool _rwD3D8PixelToRGB(void *colour, void *pixel, RwInt32 format) { return FALSE; }
RwBool _rwD3D8ImageGetFromRaster(void *image, void *raster, RwInt32 unused) { return FALSE; }
RwBool _rwD3D8RasterSetFromImage(void *raster, void *image, RwInt32 unused) { return FALSE; }
RwBool _rwD3D8ImageFindRasterFormat(void *raster, void *image, RwInt32 flags) { return FALSE; }
