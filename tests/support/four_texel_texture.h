// A 2 x 2 texture for drawing tests: top left red, top right green, bottom left
// blue, bottom right white, all opaque, sampled nearest so every texel stays
// recognisable in a picture. Its raster takes whatever format the device
// offers for a 32-bit image.
#pragma once

#include <cstring>

#include "rwcore.h"

namespace ostelin::test
{

// The texture with a reference of its own; null when it cannot be made.
inline RwTexture *FourTexelTextureCreate()
{
    RwImage *image = RwImageCreate(2, 2, 32);
    if (!image || !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    const RwRGBA texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < 2; y++)
        std::memcpy(RwImageGetPixels(image) + y * RwImageGetStride(image), &texels[2 * y], 8);
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    RwRaster *raster = RwRasterCreate(width, height, depth, format);
    if (raster)
        RwRasterSetFromImage(raster, image);
    RwImageDestroy(image);
    if (!raster)
        return nullptr;
    RwTexture *texture = RwTextureCreate(raster);
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    return texture;
}

} // namespace ostelin::test
