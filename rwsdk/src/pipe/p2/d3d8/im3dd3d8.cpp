// Im3D submission on Direct3D 8. Nothing is transformed on the processor:
// the transform node only remembers the pool, and the submit node repacks
// the caller's 36-byte vertices into 16- or 24-byte ones in a shared dynamic
// vertex buffer and lets the device transform them with the world matrix of
// the transform call. Lists of at most 8 indices are expanded instead of
// indexed; longer ones go through one 65,535-index buffer filled front to
// back with no-overwrite locks and discarded only when it wraps. A failed
// lock or draw never fails the node: it falls back to drawing from the
// caller's memory. Counts below what a primitive needs are not drawn, since
// the primitive count would otherwise wrap around.
#include "rwcore.h"

#include <cstring>

#include "im3dd3d8.h"

namespace
{

const RwD3D8Im3DDevice *Im3DDevice = nullptr;
rwD3D8Im3DState Im3DState = {};

// Direct3D primitive type of each engine type (0 for none).
const RwUInt32 PrimTypeMap[6] = {0, 2, 3, 4, 5, 6};

// Primitives drawn from n vertices or indices; 0 when n is too small to draw anything.
RwUInt32 PrimitiveCount(RwPrimitiveType primType, RwUInt32 n)
{
    switch (primType)
    {
    case rwPRIMTYPELINELIST:
        return n / 2;
    case rwPRIMTYPEPOLYLINE:
        return n > 1 ? n - 1 : 0;
    case rwPRIMTYPETRILIST:
        return n / 3;
    case rwPRIMTYPETRISTRIP:
    case rwPRIMTYPETRIFAN:
        return n > 2 ? n - 2 : 0;
    default:
        return 0;
    }
}

RwInt32 CheckError(RwInt32 result, const RwChar *text)
{
    if (Im3DDevice->checkError != nullptr)
    {
        return Im3DDevice->checkError(result, text, RWFILENAME, __LINE__);
    }
    return result;
}

// Writes one vertex in the chosen device format.
RwUInt8 *WriteVertex(RwUInt8 *out, const RwIm3DVertex *v, bool textured)
{
    std::memcpy(out, &v->x, sizeof(RwReal) * 3);
    std::memcpy(out + 12, &v->color, sizeof(RwUInt32));
    if (textured)
    {
        std::memcpy(out + 16, &v->u, sizeof(RwReal) * 2);
        return out + 24;
    }
    return out + 16;
}

// Locks the shared dynamic vertex buffer for count vertices; the write pointer, or null.
RwUInt8 *LockVertices(RwUInt32 stride, RwUInt32 count)
{
    void *data = nullptr;
    if (!Im3DDevice->dynamicVertexBufferLock(stride, count, &Im3DState.currentVertexBuffer, &data,
                                             &Im3DState.currentBaseIndex))
    {
        return nullptr;
    }
    return static_cast<RwUInt8 *>(data);
}

// Draws what the stream holds, non-indexed from the last lock's base.
bool DrawFromStream(RwUInt32 type, RwUInt32 stride, RwUInt32 numPrimitives)
{
    Im3DDevice->setStreamSource(0, Im3DState.currentVertexBuffer, stride);
    Im3DDevice->renderStateFlushCache();
    const RwInt32 hr = CheckError(
        Im3DDevice->drawPrimitive(type, Im3DState.currentBaseIndex, numPrimitives),
        "IDirect3DDevice8_DrawPrimitive(_RwD3DDevice, (D3DPRIMITIVETYPE)primitiveType, CurrentBaseIndex3D, "
        "numPrimitives)");
    return hr >= 0;
}

// Unbinds stream and indices and switches to the caller's vertex layout.
void PrepareFallback()
{
    Im3DDevice->setVertexShader(rwD3D8IM3D_FVFCALLER);
    Im3DDevice->setStreamSource(0, nullptr, 0);
    Im3DDevice->setIndices(nullptr, 0);
    Im3DDevice->renderStateFlushCache();
}

// Short list: the indexed vertices expanded into the vertex buffer and drawn in order.
bool DrawShortList(const rwIm3DPool *pool, RwUInt32 type, RwUInt32 stride, bool textured, RwUInt32 numPrimitives)
{
    const rwIm3DStash *stash = &pool->stash;
    const RwUInt32 numIndices = static_cast<RwUInt32>(stash->numIndices);
    RwUInt8 *out = LockVertices(stride, numIndices);
    if (out == nullptr)
    {
        return false;
    }
    for (RwUInt32 i = 0; i < numIndices; i++)
    {
        out = WriteVertex(out, &pool->elements[stash->indices[i]], textured);
    }
    Im3DDevice->dynamicVertexBufferUnlock(Im3DState.currentVertexBuffer);
    return DrawFromStream(type, stride, numPrimitives);
}

// Long list: every vertex into the vertex buffer, the indices into the shared index buffer.
bool DrawLongList(const rwIm3DPool *pool, RwUInt32 type, RwUInt32 stride, bool textured, RwUInt32 numPrimitives)
{
    const rwIm3DStash *stash = &pool->stash;
    const RwUInt32 numIndices = static_cast<RwUInt32>(stash->numIndices);
    const RwUInt32 numVerts = pool->numElements;
    if (Im3DState.indexBuffer == nullptr || numIndices > rwD3D8IM3DINDEXBUFFERSIZE)
    {
        return false;
    }
    RwUInt8 *out = LockVertices(stride, numVerts);
    if (out == nullptr)
    {
        return false;
    }
    for (RwUInt32 i = 0; i < numVerts; i++)
    {
        out = WriteVertex(out, &pool->elements[i], textured);
    }
    Im3DDevice->dynamicVertexBufferUnlock(Im3DState.currentVertexBuffer);

    RwUInt8 *indexData = nullptr;
    RwInt32 hr;
    if (Im3DState.indexOffset + numIndices <= rwD3D8IM3DINDEXBUFFERSIZE)
    {
        hr = Im3DDevice->lockIndexBuffer(Im3DState.indexBuffer, Im3DState.indexOffset * sizeof(RwImVertexIndex),
                                         numIndices * sizeof(RwImVertexIndex), &indexData, rwD3D8IM3D_LOCKAPPEND);
    }
    else
    {
        Im3DState.indexOffset = 0;
        hr = Im3DDevice->lockIndexBuffer(Im3DState.indexBuffer, 0, numIndices * sizeof(RwImVertexIndex), &indexData,
                                         rwD3D8IM3D_LOCKDISCARD);
    }
    if (hr < 0 || indexData == nullptr)
    {
        return false;
    }
    std::memcpy(indexData, stash->indices, numIndices * sizeof(RwImVertexIndex));
    Im3DDevice->unlockIndexBuffer(Im3DState.indexBuffer);

    Im3DDevice->setStreamSource(0, Im3DState.currentVertexBuffer, stride);
    Im3DDevice->setIndices(Im3DState.indexBuffer, Im3DState.currentBaseIndex);
    Im3DDevice->renderStateFlushCache();
    hr = CheckError(Im3DDevice->drawIndexedPrimitive(type, 0, numVerts, Im3DState.indexOffset, numPrimitives),
                    "IDirect3DDevice8_DrawIndexedPrimitive(_RwD3DDevice, (D3DPRIMITIVETYPE)primitiveType, 0, "
                    "numVerts, IB3DOffset, numPrimitives)");
    Im3DState.indexOffset += numIndices;
    return hr >= 0;
}

void DrawIndexed(const rwIm3DPool *pool, RwUInt32 type, RwUInt32 stride, bool textured)
{
    const rwIm3DStash *stash = &pool->stash;
    const RwUInt32 numIndices = static_cast<RwUInt32>(stash->numIndices);
    const RwUInt32 numVerts = pool->numElements;
    const RwUInt32 numPrimitives = PrimitiveCount(stash->primType, numIndices);
    if (numPrimitives == 0)
    {
        return;
    }

    bool drawn;
    if (numIndices <= numVerts && numIndices <= rwD3D8IM3DSHORTLIST)
    {
        drawn = DrawShortList(pool, type, stride, textured, numPrimitives);
    }
    else
    {
        drawn = DrawLongList(pool, type, stride, textured, numPrimitives);
    }
    if (!drawn)
    {
        PrepareFallback();
        CheckError(Im3DDevice->drawIndexedPrimitiveUP(type, 0, numVerts, numPrimitives, stash->indices,
                                                      rwD3D8IM3D_FMTINDEX16, pool->elements, sizeof(RwIm3DVertex)),
                   "IDirect3DDevice8_DrawIndexedPrimitiveUP(_RwD3DDevice, (D3DPRIMITIVETYPE)primitiveType, 0, "
                   "numVerts, numPrimitives, indices, D3DFMT_INDEX16, verts, sizeof(RwIm3DVertex))");
    }
}

void DrawArray(const rwIm3DPool *pool, RwUInt32 type, RwUInt32 stride, bool textured)
{
    const RwUInt32 numVerts = pool->numElements;
    const RwUInt32 numPrimitives = PrimitiveCount(pool->stash.primType, numVerts);
    if (numPrimitives == 0)
    {
        return;
    }
    bool drawn = false;
    RwUInt8 *out = LockVertices(stride, numVerts);
    if (out != nullptr)
    {
        for (RwUInt32 i = 0; i < numVerts; i++)
        {
            out = WriteVertex(out, &pool->elements[i], textured);
        }
        Im3DDevice->dynamicVertexBufferUnlock(Im3DState.currentVertexBuffer);
        drawn = DrawFromStream(type, stride, numPrimitives);
    }
    if (!drawn)
    {
        PrepareFallback();
        CheckError(Im3DDevice->drawPrimitiveUP(type, numPrimitives, pool->elements, sizeof(RwIm3DVertex)),
                   "IDirect3DDevice8_DrawPrimitiveUP(_RwD3DDevice, (D3DPRIMITIVETYPE)primitiveType, numPrimitives, "
                   "verts, sizeof(RwIm3DVertex))");
    }
}

RwBool D3D8ImmInstanceNode(RxPipelineNode *self, const RxPipelineNodeParam *params)
{
    RWFUNCTION();
    Im3DState.currentPool = params != nullptr ? static_cast<rwIm3DPool *>(params->data) : nullptr;
    return TRUE;
}

RwBool rxD3D8SubmitNode(RxPipelineNode *self, const RxPipelineNodeParam *params)
{
    RWFUNCTION();
    const rwIm3DPool *pool = Im3DState.currentPool;
    RWASSERTM(pool != nullptr && pool->elements != nullptr, "NULL != verts");
    if (pool == nullptr || pool->elements == nullptr || Im3DDevice == nullptr)
    {
        return TRUE;
    }
    const rwIm3DStash *stash = &pool->stash;
    const bool textured = (stash->flags & rwIM3D_HASUV) != 0;
    const RwUInt32 stride = textured ? 24 : 16;
    const RwUInt32 fvf = textured ? rwD3D8IM3D_FVFTEXTURED : rwD3D8IM3D_FVFUNTEXTURED;

    Im3DDevice->vertexAlphaEnable((stash->flags & rwIM3D_OPAQUE) == 0);
    Im3DDevice->setTransformWorld(stash->objectMatrix);
    Im3DDevice->setRenderState(rwD3D8IM3D_RSLIGHTING, FALSE);
    Im3DDevice->setRenderState(rwD3D8IM3D_RSNORMALIZENORMALS, FALSE);
    Im3DDevice->setRenderState(rwD3D8IM3D_RSCLIPPING, (stash->flags & rwIM3D_UNCLIPPED) == 0);
    Im3DDevice->setPixelShader(0);
    Im3DDevice->setVertexShader(fvf);

    if (pool->numElements == 0)
    {
        return TRUE;
    }
    const bool knownType = stash->primType >= rwPRIMTYPELINELIST && stash->primType <= rwPRIMTYPETRIFAN;
    RWASSERTM(knownType, "(rwPRIMTYPELINELIST == stash->primType) || (rwPRIMTYPEPOLYLINE == stash->primType) || "
                         "(rwPRIMTYPETRILIST == stash->primType) || (rwPRIMTYPETRISTRIP == stash->primType) || "
                         "(rwPRIMTYPETRIFAN == stash->primType)");
    if (!knownType)
    {
        return TRUE;
    }
    const RwUInt32 type = PrimTypeMap[stash->primType];
    if (stash->indices != nullptr && stash->numIndices > 0)
    {
        DrawIndexed(pool, type, stride, textured);
    }
    else
    {
        DrawArray(pool, type, stride, textured);
    }
    return TRUE;
}

RxNodeDefinition ImmInstanceDefinition = {
    "ImmInstance.csl", D3D8ImmInstanceNode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    {0, nullptr, nullptr, 0, nullptr}, 0, FALSE, 0};

RxNodeDefinition SubmitNoLightDefinition = {
    "nodeD3D8SubmitNoLight.csl", rxD3D8SubmitNode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    {0, nullptr, nullptr, 0, nullptr}, 0, FALSE, 0};

} // namespace

void _rwD3D8Im3DSetDevice(const RwD3D8Im3DDevice *device) { Im3DDevice = device; }

const RwD3D8Im3DDevice *_rwD3D8Im3DGetDevice(void) { return Im3DDevice; }

rwD3D8Im3DState *_rwD3D8Im3DGetState(void) { return &Im3DState; }

RxNodeDefinition *RxNodeDefinitionGetD3D8ImmInstance(void)
{
    RWAPIFUNCTION();
    return &ImmInstanceDefinition;
}

RxNodeDefinition *RxNodeDefinitionGetD3D8SubmitNoLight(void)
{
    RWAPIFUNCTION();
    return &SubmitNoLightDefinition;
}

RwBool _rwD3D8Im3DRenderOpen(void)
{
    RWFUNCTION();
    Im3DState.indexOffset = 0;
    if (Im3DDevice == nullptr)
    {
        // No device to draw on: indexed lists will use the fallback once one is installed.
        return TRUE;
    }
    const RwUInt32 caps = Im3DDevice->getDevCaps != nullptr ? Im3DDevice->getDevCaps() : 0;
    const RwUInt32 pool = (caps & rwD3D8IM3D_DEVCAPSHWTRANSFORMANDLIGHT) != 0 ? rwD3D8IM3D_POOLDEFAULT
                                                                               : rwD3D8IM3D_POOLSYSTEMMEM;
    void *buffer = nullptr;
    const RwInt32 hr = Im3DDevice->createIndexBuffer(rwD3D8IM3DINDEXBUFFERSIZE * sizeof(RwImVertexIndex),
                                                     rwD3D8IM3D_USAGEDYNAMICWRITEONLY, rwD3D8IM3D_FMTINDEX16, pool,
                                                     &buffer);
    if (hr < 0 || buffer == nullptr)
    {
        _rwD3D8Im3DRenderClose();
        return FALSE;
    }
    Im3DState.indexBuffer = buffer;
    return TRUE;
}

void _rwD3D8Im3DRenderClose(void)
{
    RWFUNCTION();
    if (Im3DState.indexBuffer != nullptr)
    {
        if (Im3DDevice != nullptr)
        {
            Im3DDevice->releaseIndexBuffer(Im3DState.indexBuffer);
        }
        Im3DState.indexBuffer = nullptr;
    }
}
