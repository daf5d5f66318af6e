/* The native texture chunk of Direct3D 8 texture dictionaries (private
 * part): the standard functions that size, read and write a texture's
 * native body. */
#pragma once

#include "rwcore.h"

/* Slot 25: the bytes of the texture's body, struct header included (84 without a raster); TRUE. */
RwBool _rwD3D8NativeTextureGetSize(void *size, void *texture, RwInt32 unused);
/* Slot 26: reads a body into a new texture (count 1) over a new raster, stored at texture
 * (an RwTexture **); FALSE with nothing made when the body is bad or cannot be held. */
RwBool _rwD3D8NativeTextureRead(void *stream, void *texture, RwInt32 payloadSize);
/* Slot 27: writes the texture's body; FALSE at the first failed write or lock. */
RwBool _rwD3D8NativeTextureWrite(void *stream, void *texture, RwInt32 payloadSize);
/* Textures the device cannot hold as stored are converted (TRUE) or refused (FALSE, the
 * default) when read. */
void _rwD3D8TexDictionaryEnableRasterFormatConversion(RwBool enable);
