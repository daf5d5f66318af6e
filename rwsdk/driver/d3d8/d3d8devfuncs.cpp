/* Device functions for plug-ins: the transform cache, the stencil clear
 * value, and the dynamic vertex-buffer pools.
 *
 * The transform cache keeps one 64-byte copy per transform state (view,
 * projection, texture and world matrices) and sends a matrix only when its
 * sixteen words differ from the copy. The other caches (shaders, streams,
 * indices, lights, material), the draw calls and the vertex-buffer pools
 * are not built yet; their entry points keep the device's start, stop and
 * reset in order and succeed without doing anything. */
#include "d3d8devfuncs.h"

#include <cstring>

#include "d3d8calls.h"
#include "d3d8device.h"
#include "rwd3d8.h"

namespace
{

const D3DMATRIX IdentityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, 1.0f}}};

RwFreeList *MatrixFreeList = nullptr;
D3DMATRIX *LastMatrixUsed[rwD3D8TRANSFORMSTATECOUNT] = {};
RwBool WorldIsIdentity = FALSE;
RwUInt32 StencilClearValue = 0;

RwBool D3D8MemEqual(const void *a, const void *b)
{
    return std::memcmp(a, b, sizeof(D3DMATRIX)) == 0;
}

void ReturnCachedMatrices(void)
{
    for (D3DMATRIX *&entry : LastMatrixUsed)
    {
        if (entry)
        {
            RwFreeListFree(MatrixFreeList, entry);
            entry = nullptr;
        }
    }
}

} // namespace

void D3D8ClearCacheMatrix(void)
{
    WorldIsIdentity = FALSE;
    if (MatrixFreeList)
    {
        ReturnCachedMatrices();
        RwFreeListPurge(MatrixFreeList);
    }
    else
    {
        MatrixFreeList = RwFreeListCreate(sizeof(D3DMATRIX), 15, 16);
        for (D3DMATRIX *&entry : LastMatrixUsed)
            entry = nullptr;
    }
    if (!MatrixFreeList)
        return;
    D3DMATRIX *world = static_cast<D3DMATRIX *>(RwFreeListAlloc(MatrixFreeList));
    if (world)
    {
        *world = IdentityMatrix;
        LastMatrixUsed[D3DTS_WORLD] = world;
    }
}

void D3D8DestroyCacheMatrix(void)
{
    if (!MatrixFreeList)
        return;
    ReturnCachedMatrices();
    RwFreeListDestroy(MatrixFreeList);
    MatrixFreeList = nullptr;
}

void D3D8ClearCache(void) { D3D8ClearCacheMatrix(); }

RwBool RwD3D8SetTransform(RwUInt32 state, const void *matrix)
{
    RWAPIFUNCTION();
    /* The cache has one entry per state: another state would index past it. */
    RWASSERTRET(state < rwD3D8TRANSFORMSTATECOUNT, FALSE);
    RWASSERTRET(_RwD3DDevice, FALSE);
    const D3DMATRIX *wanted = matrix ? static_cast<const D3DMATRIX *>(matrix) : &IdentityMatrix;
    D3DMATRIX *&entry = LastMatrixUsed[state];
    if (entry && D3D8MemEqual(entry, wanted))
        return TRUE;
    if (!entry && MatrixFreeList)
        entry = static_cast<D3DMATRIX *>(RwFreeListAlloc(MatrixFreeList));
    const HRESULT hr = DXCHECK(IDirect3DDevice8_SetTransform(_RwD3DDevice, state, wanted));
    if (entry)
        std::memcpy(entry, wanted, sizeof(D3DMATRIX));
    if (state == D3DTS_WORLD)
        WorldIsIdentity = matrix ? FALSE : TRUE;
    return SUCCEEDED(hr);
}

void RwD3D8GetTransform(RwUInt32 state, void *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRETM(matrix != nullptr, "matrix != NULL");
    RWASSERTRET(state < rwD3D8TRANSFORMSTATECOUNT);
    const D3DMATRIX *cached = LastMatrixUsed[state];
    std::memcpy(matrix, cached ? cached : &IdentityMatrix, sizeof(D3DMATRIX));
}

const D3DCAPS8 *RwD3D8GetCaps(void) { return &_RwD3D8DeviceCaps; }

void RwD3D8SetStencilClear(RwUInt32 stencilClear) { StencilClearValue = stencilClear; }

RwUInt32 RwD3D8GetStencilClear(void) { return StencilClearValue; }

RwBool D3D8DynamicVertexBufferListCreate(void) { return TRUE; }
void D3D8DynamicVertexBufferListDestroy(void) {}
void D3D8DynamicVertexBufferListRelease(void) {}
RwBool D3D8DynamicVertexBufferListRestore(void) { return TRUE; }
RwBool D3D8DynamicVertexBufferManagerCreate(void) { return TRUE; }
void D3D8DynamicVertexBufferManagerDestroy(void) {}
