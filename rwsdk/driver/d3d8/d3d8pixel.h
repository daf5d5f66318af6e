/* Pixel-format conversion on Direct3D 8 (private part): the standard
 * functions that convert colours to pixels and back, and images to rasters
 * and back, and that find a raster format for an image. */
#pragma once

#include "rwcore.h"

RwBool _rwD3D8RGBToPixel(void *pixel, void *colour, RwInt32 format);
RwBool _rwD3D8PixelToRGB(void *colour, void *pixel, RwInt32 format);
RwBool _rwD3D8ImageGetFromRaster(void *image, void *raster, RwInt32 unused);
RwBool _rwD3D8RasterSetFromImage(void *raster, void *image, RwInt32 unused);
RwBool _rwD3D8ImageFindRasterFormat(void *raster, void *image, RwInt32 flags);
