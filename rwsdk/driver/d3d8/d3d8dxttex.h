/* DXT textures of the Direct3D 8 driver (private part): the block decoders
 * that the native texture reader and the DDS reader fall back on when the
 * device cannot hold a compressed format, and the size of a compressed
 * level. Output texels are 4 bytes red, green, blue, alpha, width x 4 bytes
 * a row; only whole 4 x 4 blocks are written. */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* Decodes (width / 4) x (height / 4) blocks of 8 bytes; TRUE when a three-colour block used
 * its transparent fourth colour. */
RwBool _rwD3D8DecompressDXT1(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source);
/* Decode blocks of 16 bytes: explicit 4-bit alpha (DXT2 and DXT3) / interpolated alpha (DXT4
 * and DXT5). */
void _rwD3D8DecompressDXT3(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source);
void _rwD3D8DecompressDXT5(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source);
/* Bytes of a compressed level: max(1, width / 4) x max(1, height / 4) blocks of 8 (DXT1) or
 * 16 bytes. */
RwUInt32 _rwD3D8DXTLevelSize(RwUInt32 fourCC, RwInt32 width, RwInt32 height);
/* A texture named name from the DDS file at path; null when the file is missing or refused. */
RwTexture *rwD3D8DXTTextureRead(const RwChar *name, const RwChar *path);
