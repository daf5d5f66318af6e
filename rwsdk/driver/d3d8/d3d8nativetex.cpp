/* The native texture chunk of Direct3D 8 texture dictionaries.
 *
 * Not built yet: sizing, reading and writing refuse, so texture-dictionary
 * streams report their failure. */
#include "d3d8nativetex.h"

RwBool _rwD3D8NativeTextureGetSize(void *size, void *texture, RwInt32 unused) { return FALSE; }
RwBool _rwD3D8NativeTextureRead(void *stream, void *texture, RwInt32 payloadSize) { return FALSE; }
RwBool _rwD3D8NativeTextureWrite(void *stream, void *texture, RwInt32 payloadSize) { return FALSE; }
