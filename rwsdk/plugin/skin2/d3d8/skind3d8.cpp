/* The generic skin pipeline on Direct3D 8: its slots, its one node and the
 * node body (see skind3d8.h).
 *
 * The instanced data belong to the geometry when it has one morph target
 * (its atomics share them) and to the atomic otherwise. Normal
 * renormalisation is asked for only where the device needs it: with lighting
 * on, always on hardware transform and lighting (the blended normals are not
 * unit length after a weighted sum), else only for a world matrix that
 * scales an axis's squared length outside 0.9 to 1.1. */
#include "skind3d8.h"

#include "d3d8nodes.h"
#include "rwd3d8.h"

namespace
{

constexpr RwUInt32 kHwTransformAndLight = D3DDEVCAPS_HWTRANSFORMANDLIGHT;

// Comparing squares spares a square root for each axis.
RwReal SquaredLength(const RwV3d &v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// The bounds themselves count as unit. A scale of 0.95 gives 0.9025 and passes, while 1.05 gives
// 1.1025 and is outside.
bool OutsideUnit(RwReal squared)
{
    return squared < 0.9f || squared > 1.1f;
}

/* The owner of the atomic's instanced data and its entry slot. */
RwResEntry **OwnerSlot(RpAtomic *atomic, RpGeometry *geometry, void **owner)
{
    // Owner and slot must be picked as a pair, because the node hands both to _rxD3D8SkinInstance.
    // Atomics can share a geometry's entry although their poses differ, since an atomic with a
    // hierarchy blends its vertices again before it is drawn.
    if (geometry->numMorphTargets == 1)
    {
        *owner = geometry;
        return &geometry->repEntry;
    }
    *owner = atomic;
    return &atomic->repEntry;
}

// The fields are positional. The size given here provides the private data that
// _rxSkinD3D8AtomicAllInOnePipelineInit fills in and the node body reads.
RxNodeDefinition SkinAtomicAllInOneDefinition = {"nodeD3D8SkinAtomicAllInOne.csl",
                                                 _rwSkinD3D8AtomicAllInOneNode,
                                                 nullptr,
                                                 nullptr,
                                                 _rxSkinD3D8AtomicAllInOnePipelineInit,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 {0, nullptr, nullptr, 0, nullptr},
                                                 sizeof(rxSkinD3D8AtomicAllInOneNodeData),
                                                 FALSE,
                                                 0};

} // namespace

/* ---- Slots ---- */

RwBool _rpSkinPipelinesCreate(RwUInt32 types)
{
    RWFUNCTION();
    // Only bit 0 is served. A request without it makes nothing and reports FALSE.
    if (!(types & 1))
        return FALSE;
    _rpSkinGlobals.pipelines[0] = _rpSkinD3D8CreatePlainPipe();
    return _rpSkinGlobals.pipelines[0] ? TRUE : FALSE;
}

RwBool _rpSkinPipelinesDestroy(void)
{
    RWFUNCTION();
    for (RxPipeline *&pipeline : _rpSkinGlobals.pipelines)
    {
        if (pipeline)
            RxPipelineDestroy(pipeline);
        // The loop variable is a reference, so this clears the slot itself and a repeated call
        // finds nothing to destroy.
        pipeline = nullptr;
    }
    return TRUE;
}

// The skin type is ignored: whatever is asked for, the atomic gets the pipeline in slot 0, which
// must have been created first.
RpAtomic *_rpSkinPipelinesAttach(RpAtomic *atomic, RpSkinType)
{
    RWFUNCTION();
    RWASSERTRET(NULL != atomic, nullptr);
    RWASSERTRET(_rpSkinGlobals.pipelines[0], nullptr);
    return RpAtomicSetPipeline(atomic, _rpSkinGlobals.pipelines[0]);
}

/* ---- The pipeline ---- */

RxNodeDefinition *_rxNodeDefinitionGetD3D8SkinAtomicAllInOne(void)
{
    return &SkinAtomicAllInOneDefinition;
}

RxPipeline *_rpSkinD3D8CreatePlainPipe(void)
{
    RWFUNCTION();
    const D3DCAPS8 *caps = RwD3D8GetCaps();
    // Set before the pipeline is built because the flag steers later drawing: where vertices live,
    // when static data are rewritten and when normals are renormalised. Without caps it is FALSE,
    // which selects the managed range.
    _rpSkinGlobals.hwTransformAndLight = (caps && (caps->DevCaps & kHwTransformAndLight)) ? TRUE : FALSE;
    RxPipeline *pipeline = RxPipelineCreate();
    if (!pipeline)
        return nullptr;
    pipeline->pluginId = rwID_SKINPLUGIN;
    pipeline->pluginValue = rpSKINTYPEGENERIC;
    RxLockedPipe *lpipe = RxPipelineLock(pipeline);
    // The typed null ends the variable argument list of node definitions, so it must stay last.
    if (lpipe)
        lpipe = RxLockedPipeAddFragment(lpipe, nullptr, _rxNodeDefinitionGetD3D8SkinAtomicAllInOne(),
                                        static_cast<RxNodeDefinition *>(nullptr));
    // A failed lock and a failed fragment both leave lpipe null, so one branch destroys the
    // unfinished pipeline in each case.
    if (!lpipe || !RxLockedPipeUnlock(lpipe))
    {
        RxPipelineDestroy(pipeline);
        return nullptr;
    }
    RWASSERTM(pipeline == (RxPipeline *)lpipe, "pipeline == (RxPipeline *)lpipe");
    return pipeline;
}

RwBool _rxSkinD3D8AtomicAllInOnePipelineInit(RxPipelineNode *node)
{
    RWFUNCTION();
    auto *data = static_cast<rxSkinD3D8AtomicAllInOneNodeData *>(node ? node->privateData : nullptr);
    RWASSERTRET(NULL != data, FALSE);
    data->renderCallback = _rxD3D8DefaultRenderCallback;
    data->lightingCallback = _rwD3D8AtomicDefaultLightingCallback;
    return TRUE;
}

RwBool _rpSkinD3D8NeedsNormalisation(const RwMatrix *matrix, RwBool lighting)
{
    if (!lighting)
        return FALSE;
    if (_rpSkinGlobals.hwTransformAndLight)
        return TRUE;
    if (!matrix || (matrix->flags & (rwMATRIXTYPENORMAL | rwMATRIXINTERNALIDENTITY)))
        return FALSE;
    // One axis out of range is enough. A matrix scaled by 2 along one axis has a squared length of
    // 4 there and needs renormalising, while an axis of (0.6, 0.8, 0) gives 1 and does not.
    return (OutsideUnit(SquaredLength(matrix->right)) || OutsideUnit(SquaredLength(matrix->up)) ||
            OutsideUnit(SquaredLength(matrix->at)))
               ? TRUE
               : FALSE;
}

RwBool _rwSkinD3D8AtomicAllInOneNode(RxPipelineNode *self, const RxPipelineNodeParam *params)
{
    RWFUNCTION();
    RWASSERTRET(NULL != self, FALSE);
    RWASSERTRET(NULL != params, FALSE);
    auto *atomic = static_cast<RpAtomic *>(params->data);
    RWASSERTRET(NULL != atomic, FALSE);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRET(NULL != geometry, FALSE);
    const RpMeshHeader *meshHeader = geometry->mesh;
    // An empty geometry is a success with nothing to draw, not a failure.
    if (geometry->numVertices <= 0 || !meshHeader || meshHeader->numMeshes == 0)
        return TRUE;

    void *owner = nullptr;
    RwResEntry **ownerRef = OwnerSlot(atomic, geometry, &owner);
    RwResEntry *entry = *ownerRef;
    // The header sits directly behind the entry. A different serial number means the entry was
    // built from another mesh header, so its index buffers and vertex ranges no longer match.
    if (entry && reinterpret_cast<D3D8InstanceHeader *>(entry + 1)->serialNumber != meshHeader->serialNumber)
    {
        RwResourcesFreeResEntry(entry);
        *ownerRef = nullptr;
        // With the local pointer cleared too, the branch below builds a new entry in this same
        // call.
        entry = nullptr;
    }
    const RwUInt32 flags = geometry->flags;
    if (entry)
    {
        // Tells the resource arena that the entry is still in use, as the arena may discard
        // entries to make room.
        RwResourcesUseResEntry(entry);
    }
    else
    {
        entry = _rxD3D8SkinInstance(atomic, owner, ownerRef);
        if (!entry)
            return FALSE;
        // The new entry was built from the geometry as it is now, so earlier edits need not be
        // written again by SkinMatBlendAtomicRender.
        geometry->lockedSinceInstance = 0;
    }

    // Blending comes before the lighting callback and the device state, so a draw without vertex
    // memory returns before either is touched.
    if (!SkinMatBlendAtomicRender(atomic, entry))
        return FALSE;

    const auto *data = static_cast<const rxSkinD3D8AtomicAllInOneNodeData *>(self->privateData);
    if (data->lightingCallback)
        data->lightingCallback(atomic);

    RwFrame *frame = RpAtomicGetFrame(atomic);
    const RwMatrix *matrix = frame ? RwFrameGetLTM(frame) : nullptr;
    RwD3D8SetTransformWorld(matrix);
    RwUInt32 lighting = 0;
    // Read after the lighting callback, so that a change it makes to the lighting state decides
    // the normalisation below.
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    RwD3D8SetRenderState(D3DRS_NORMALIZENORMALS, _rpSkinD3D8NeedsNormalisation(matrix, lighting ? TRUE : FALSE));

    if (data->renderCallback)
        data->renderCallback(entry, atomic, rxD3D8ATOMIC, flags);
    return TRUE;
}
