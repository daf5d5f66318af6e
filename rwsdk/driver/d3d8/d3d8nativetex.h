/* The native texture chunk of Direct3D 8 texture dictionaries (private
 * part): the standard functions that size, read and write a texture's
 * native body. */
#pragma once

#include "rwcore.h"

RwBool _rwD3D8NativeTextureGetSize(void *size, void *texture, RwInt32 unused);
RwBool _rwD3D8NativeTextureRead(void *stream, void *texture, RwInt32 payloadSize);
RwBool _rwD3D8NativeTextureWrite(void *stream, void *texture, RwInt32 payloadSize);
