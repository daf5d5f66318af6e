// Stand-in for the default texture reading (image files, mask files and mip
// levels) until it is built: the texture module's open installs these three
// as its read, mipmap generation and mipmap name callbacks. Reading finds no
// texture, generation fills nothing, and naming leaves the names as they are.
// Building the default texture reading replaces this file.
#include "batextur.h"

RwTexture *_rwTextureDefaultRead(const RwChar *name, const RwChar *maskName) { return nullptr; }

RwRaster *_rwTextureRasterDefaultBuildMipmaps(RwRaster *raster, RwImage *image) { return nullptr; }

RwBool _rwTextureDefaultMipmapName(RwChar *name, RwChar *maskName, RwUInt8 mipLevel, RwInt32 format)
{
    return TRUE;
}
