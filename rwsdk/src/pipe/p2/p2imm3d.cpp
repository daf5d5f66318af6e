// The Im3D module (engine module 0x40A): the vertex pool, the transform and
// render calls, and the current and default pipelines.
//
// RwIm3DTransform fills the pool and runs the transform pipeline with the
// pool as data (resetting the global heap); each render call fills the
// stash and runs the render pipeline of its primitive type with the stash as
// data. The device reads the caller's vertices by index, so every index is
// checked against the transformed count and a call with a bad index, or with
// fewer vertices or indices than its primitive needs, is refused after the
// report instead of being drawn.
#include "rwcore.h"

#include <cstring>

#include "rwim3d.h"

RwModuleInfo _rwIm3DModule;
extern const RwInt32 _rwIm3DModuleDataSize = sizeof(rwImmediGlobals);

namespace
{

// The render pipeline slot of a primitive type, or null for an unknown type.
RxPipeline **RenderPipelineSlot(rwIm3DRenderPipelines *pipes, RwPrimitiveType primType)
{
    switch (primType)
    {
    case rwPRIMTYPELINELIST:
        return &pipes->lineList;
    case rwPRIMTYPEPOLYLINE:
        return &pipes->polyLine;
    case rwPRIMTYPETRILIST:
        return &pipes->triList;
    case rwPRIMTYPETRISTRIP:
        return &pipes->triStrip;
    case rwPRIMTYPETRIFAN:
        return &pipes->triFan;
    case rwPRIMTYPEPOINTLIST:
        return &pipes->pointList;
    default:
        return nullptr;
    }
}

// Fewest vertices or indices a drawable primitive type needs (0 for types that cannot be drawn).
RwUInt32 PrimitiveMinimum(RwPrimitiveType primType)
{
    switch (primType)
    {
    case rwPRIMTYPELINELIST:
    case rwPRIMTYPEPOLYLINE:
        return 2;
    case rwPRIMTYPETRILIST:
    case rwPRIMTYPETRISTRIP:
    case rwPRIMTYPETRIFAN:
        return 3;
    default:
        return 0;
    }
}

bool Im3DActive() { return RWIMMEDIGLOBAL(curPool).elements != nullptr; }

// Runs the primitive's render pipeline over the stash; TRUE when every node succeeded.
RwBool RenderStash(RxPipeline *pipeline, RwPrimitiveType primType, RwImVertexIndex *indices, RwInt32 numIndices)
{
    rwIm3DStash *stash = &RWIMMEDIGLOBAL(curPool).stash;
    stash->indices = indices;
    stash->primType = primType;
    stash->numIndices = numIndices;
    stash->pipeline = pipeline;
    return RxPipelineExecute(pipeline, stash, FALSE) != nullptr;
}

// Checks the index count of an indexed call (after rounding); FALSE after the report.
RwBool CheckIndexCount(RwPrimitiveType primType, RwInt32 numIndices)
{
    const RwInt32 minimum = static_cast<RwInt32>(PrimitiveMinimum(primType));
    RWASSERT(numIndices >= minimum);
    if (numIndices < minimum)
    {
        RWERROR(E_RX_NOVERTS);
        return FALSE;
    }
    return TRUE;
}

// Draws a short index list (a line or a triangle) taken from the global heap.
RwBool RenderSmallIndexed(RwPrimitiveType primType, const RwInt32 *verts, RwUInt32 count)
{
    if (!Im3DActive())
    {
        RWERROR(E_RX_IM3DNOTACTIVE);
        return FALSE;
    }
    const RwUInt32 numElements = RWIMMEDIGLOBAL(curPool).numElements;
    for (RwUInt32 i = 0; i < count; i++)
    {
        if (verts[i] < 0 || static_cast<RwUInt32>(verts[i]) >= numElements)
        {
            RWASSERTM(FALSE, "validIndex");
            return FALSE;
        }
    }
    RxHeap *heap = RxHeapGetGlobalHeap();
    auto *indices = static_cast<RwImVertexIndex *>(RxHeapAlloc(heap, sizeof(RwImVertexIndex) * count));
    if (indices == nullptr)
    {
        return FALSE;
    }
    for (RwUInt32 i = 0; i < count; i++)
    {
        indices[i] = static_cast<RwImVertexIndex>(verts[i]);
    }
    rwIm3DRenderPipelines *pipes = &RWIMMEDIGLOBAL(im3DRenderPipelines);
    RxPipeline *pipeline = primType == rwPRIMTYPETRILIST ? pipes->triList : pipes->lineList;
    const RwBool result = RenderStash(pipeline, primType, indices, static_cast<RwInt32>(count));
    RxHeapFree(heap, indices);
    return result;
}

} // namespace

RwBool validate_vertices(const RwImVertexIndex *indices, RwUInt32 numIndices, RwUInt32 numVertices)
{
    for (RwUInt32 i = 0; i < numIndices; i++)
    {
        if (indices[i] >= numVertices)
        {
            return FALSE;
        }
    }
    return TRUE;
}

rwIm3DPool *_rwIm3DGetPool(void)
{
    RWFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, nullptr);
    return &RWIMMEDIGLOBAL(curPool);
}

RwIm3DVertex *RwIm3DTransform(RwIm3DVertex *pVerts, RwUInt32 numVerts, RwMatrix *ltm, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, nullptr);
    RWASSERTRET(pVerts != nullptr, nullptr);

    if (numVerts > rwIM3DMAXVERTICES)
    {
        RWERROR(E_RX_TOOMANYVERTS);
        RWMESSAGE("Pipeline execution failed");
        return nullptr;
    }
    rwIm3DPool *pool = &RWIMMEDIGLOBAL(curPool);
    pool->numElements = numVerts;
    pool->elements = pVerts;
    pool->stride = sizeof(RwIm3DVertex);
    pool->stash.flags = flags | rwIM3D_ALWAYSFLAGS;
    pool->stash.objectMatrix = ltm;

    if (RxPipelineExecute(RWIMMEDIGLOBAL(transformPipeline), pool, TRUE) == nullptr)
    {
        RWMESSAGE("Pipeline execution failed");
        return nullptr;
    }
    return pVerts;
}

RwBool RwIm3DEnd(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, FALSE);
    if (!Im3DActive())
    {
        return FALSE;
    }
    std::memset(&RWIMMEDIGLOBAL(curPool), 0, sizeof(rwIm3DPool));
    return TRUE;
}

RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType primType, RwImVertexIndex *indices, RwInt32 numIndices)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, FALSE);
    if (!Im3DActive())
    {
        RWERROR(E_RX_IM3DNOTACTIVE);
        return FALSE;
    }
    RWASSERTRET(indices != nullptr, FALSE);

    RxPipeline **slot = RenderPipelineSlot(&RWIMMEDIGLOBAL(im3DRenderPipelines), primType);
    if (slot == nullptr || primType == rwPRIMTYPEPOINTLIST)
    {
        RWERROR(E_RX_INVALIDPRIMTYPE, static_cast<RwInt32>(primType));
        return FALSE;
    }
    if (primType == rwPRIMTYPELINELIST)
    {
        numIndices &= ~1;
    }
    else if (primType == rwPRIMTYPETRILIST && numIndices > 0)
    {
        numIndices -= numIndices % 3;
    }
    if (!CheckIndexCount(primType, numIndices))
    {
        return FALSE;
    }
    if (!validate_vertices(indices, static_cast<RwUInt32>(numIndices), RWIMMEDIGLOBAL(curPool).numElements))
    {
        // The device would read past the caller's vertex array.
        RWASSERTM(FALSE, "validIndex");
        return FALSE;
    }
    return RenderStash(*slot, primType, indices, numIndices);
}

RwBool RwIm3DRenderPrimitive(RwPrimitiveType primType)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, FALSE);
    if (!Im3DActive())
    {
        RWERROR(E_RX_IM3DNOTACTIVE);
        return FALSE;
    }
    RxPipeline **slot = RenderPipelineSlot(&RWIMMEDIGLOBAL(im3DRenderPipelines), primType);
    if (slot == nullptr || primType == rwPRIMTYPEPOINTLIST)
    {
        RWERROR(E_RX_INVALIDPRIMTYPE, static_cast<RwInt32>(primType));
        return FALSE;
    }

    const RwUInt32 numVerts = RWIMMEDIGLOBAL(curPool).numElements;
    const RwUInt32 minimum = PrimitiveMinimum(primType);
    RWASSERT(numVerts >= minimum);
    RWASSERT(primType != rwPRIMTYPELINELIST || (numVerts & 1) == 0);
    RWASSERT(primType != rwPRIMTYPETRILIST || numVerts % 3 == 0);
    if (numVerts > 0 && numVerts < minimum)
    {
        // A strip or fan of fewer vertices would give the device a negative primitive count.
        RWERROR(E_RX_NOVERTS);
        return FALSE;
    }
    return RenderStash(*slot, primType, nullptr, static_cast<RwInt32>(numVerts));
}

RwBool RwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, FALSE);
    const RwInt32 verts[3] = {vert1, vert2, vert3};
    return RenderSmallIndexed(rwPRIMTYPETRILIST, verts, 3);
}

RwBool RwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, FALSE);
    const RwInt32 verts[2] = {vert1, vert2};
    return RenderSmallIndexed(rwPRIMTYPELINELIST, verts, 2);
}

RxPipeline *RwIm3DGetTransformPipeline(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, nullptr);
    return RWIMMEDIGLOBAL(transformPipeline);
}

RxPipeline *RwIm3DSetTransformPipeline(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, nullptr);
    if (pipeline == nullptr)
    {
        pipeline = RWIMMEDIGLOBAL(defaultTransformPipeline);
        RWASSERTM(pipeline != nullptr, "NULL != RWIMMEDIGLOBAL(transformPipeline)");
    }
    RWIMMEDIGLOBAL(transformPipeline) = pipeline;
    return pipeline;
}

RxPipeline *RwIm3DGetRenderPipeline(RwPrimitiveType primType)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, nullptr);
    RxPipeline **slot = RenderPipelineSlot(&RWIMMEDIGLOBAL(im3DRenderPipelines), primType);
    return slot != nullptr ? *slot : nullptr;
}

RxPipeline *RwIm3DSetRenderPipeline(RxPipeline *pipeline, RwPrimitiveType primType)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances > 0, nullptr);
    RxPipeline **slot = RenderPipelineSlot(&RWIMMEDIGLOBAL(im3DRenderPipelines), primType);
    if (slot == nullptr)
    {
        return nullptr;
    }
    if (pipeline == nullptr)
    {
        pipeline = *RenderPipelineSlot(&RWIMMEDIGLOBAL(defaultRenderPipelines), primType);
    }
    *slot = pipeline;
    return pipeline;
}

void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RWASSERTRET(_rwIm3DModule.numInstances == 0, nullptr);
    _rwIm3DModule.globalsOffset = offset;
    _rwIm3DModule.numInstances++;
    std::memset(RWMODULEGLOBAL(rwImmediGlobals, _rwIm3DModule), 0, sizeof(rwImmediGlobals));

    if (!_rwIm3DCreatePlatformTransformPipeline(&RWIMMEDIGLOBAL(defaultTransformPipeline)) ||
        !_rwIm3DCreatePlatformRenderPipelines(&RWIMMEDIGLOBAL(defaultRenderPipelines)))
    {
        RWMESSAGE("Failed to create generic and/or platform-specific default Im3D transform/render pipelines");
        _rwIm3DClose(instance, offset, size);
        return nullptr;
    }
    return instance;
}

void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (_rwIm3DModule.numInstances == 0)
    {
        return instance;
    }
    _rwIm3DDestroyPlatformRenderPipelines(&RWIMMEDIGLOBAL(defaultRenderPipelines));
    _rwIm3DDestroyPlatformTransformPipeline(&RWIMMEDIGLOBAL(defaultTransformPipeline));
    _rwIm3DModule.numInstances--;
    return instance;
}
