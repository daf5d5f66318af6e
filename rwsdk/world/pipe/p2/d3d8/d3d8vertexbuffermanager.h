// The vertex-buffer manager: static instanced geometry shares large managed
// Direct3D 8 vertex buffers instead of one device buffer per mesh.
//
// Blocks are filed under a key: a flexible vertex format code, or (for vertex
// data read by a shader) the stride shifted left by 16. A request is served
// first fit from the key's free blocks (most recently freed first); when none
// is big enough a new device buffer of the default size (rounded up to the
// stride), or of the request itself when larger, is made. A block handed back
// merges with the free blocks it touches. Device buffers are released only when
// the manager closes. A block starts at byte baseIndex * stride of its buffer.
#pragma once

#include "rwcore.h"

// --- Life cycle ---
// Starts afresh (closing first); FALSE when the record lists cannot be made.
RwBool _rxD3D8VertexBufferManagerOpen(void);
// Releases every device buffer and record; reports blocks still handed out.
void _rxD3D8VertexBufferManagerClose(void);

// --- Blocks (size in bytes, a multiple of the stride) ---
// A block of size bytes of that vertex format: *vertexBuffer and *baseIndex (in vertices) are
// written. FALSE, nothing changed, when no device buffer or record can be had, for a format of
// no size, or while the manager is closed.
RwBool _rxD3D8VertexBufferManagerCreate(RwUInt32 fvf, RwUInt32 size, void **vertexBuffer, RwUInt32 *baseIndex);
// The same for vertices without a format code, filed under stride << 16.
RwBool _rxD3D8VertexBufferManagerCreateNoFVF(RwInt32 stride, RwUInt32 size, void **vertexBuffer,
                                             RwUInt32 *baseIndex);
// The same under an explicit key and stride (stride 0 refused).
RwBool _rxD3D8VertexBufferManagerCreateFVFStride(RwUInt32 key, RwInt32 stride, RwUInt32 size, void **vertexBuffer,
                                                 RwUInt32 *baseIndex);
// Gives a block back with the description it was created with. A key never used is ignored; a
// block overlapping a free one is reported and nothing changes.
void _rxD3D8VertexBufferManagerDestroy(RwUInt32 fvf, RwUInt32 size, void *vertexBuffer, RwUInt32 baseIndex);
void _rxD3D8VertexBufferManagerDestroyNoFVF(RwInt32 stride, RwUInt32 size, void *vertexBuffer, RwUInt32 baseIndex);
void _rxD3D8VertexBufferManagerDestroyFVFStride(RwUInt32 key, RwInt32 stride, RwUInt32 size, void *vertexBuffer,
                                                RwUInt32 baseIndex);

// --- Settings and queries ---
// Byte size of device buffers made from now on (before rounding to the stride); 131,072 at start.
void RwD3D8VertexBufferManagerChangeDefaultSize(RwUInt32 defaultSize);
// Bytes per vertex of a flexible vertex format code; 0 for a code naming more than 8 coordinate sets.
RwUInt32 D3D8GetFVFVertexSize(RwUInt32 fvf);

// What the manager holds: blocks handed out, their bytes, device buffers made since the open.
struct RxD3D8VertexBufferManagerStats
{
    RwUInt32 blocksCreated;
    RwUInt32 bytesReserved;
    RwUInt32 vertexBuffersCreated;
};
void _rxD3D8VertexBufferManagerGetStats(RxD3D8VertexBufferManagerStats *stats);

// Calls back for every free block of a key, in first-fit order; FALSE when the key has no record.
typedef void (*RxD3D8FreeBlockCallBack)(void *vertexBuffer, RwUInt32 offset, RwUInt32 size, void *data);
RwBool _rxD3D8VertexBufferManagerForAllFreeBlocks(RwUInt32 key, RxD3D8FreeBlockCallBack callback, void *data);
