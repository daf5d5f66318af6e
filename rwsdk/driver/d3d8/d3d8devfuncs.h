/* Device functions the driver and its plug-ins draw with (private part):
 * the state caches that call Direct3D only on a change, and the pools of
 * dynamic vertex buffers. The public
 * calls are declared in rwd3d8.h. */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* Transform states the cache holds: view, projection, texture 16-23 and world 256-259. */
#define rwD3D8TRANSFORMSTATECOUNT 260

/* Forgets every cache (shaders, stream, indices, transforms, lights, material). */
void D3D8ClearCache(void);
/* Forgets the transforms; the world entry becomes the identity without telling the device. */
void D3D8ClearCacheMatrix(void);
/* Gives the transform cache's entries and free list back (device stop). */
void D3D8DestroyCacheMatrix(void);

/* Dynamic vertex buffers: the record list (device start to stop) and the four streaming slots. */
RwBool D3D8DynamicVertexBufferListCreate(void);
void D3D8DynamicVertexBufferListDestroy(void);
void D3D8DynamicVertexBufferListRelease(void);
RwBool D3D8DynamicVertexBufferListRestore(void);
RwBool D3D8DynamicVertexBufferManagerCreate(void);
void D3D8DynamicVertexBufferManagerDestroy(void);
