/* Atomics: creation from the clump module's free list, geometry and frame,
 * the spheres with their dirty bits, rendering through the pipelines, the
 * interpolator and the atomic plug-in registry.
 *
 * Morph-target indices are compared as signed: a negative index counts as
 * out of range and gives morph target 0's sphere, never an element before the
 * array. The world sphere needs a frame; without one the caller is told and
 * gets the object-space sphere. */
#include "baatomic.h"

#include <cmath>

#include "bapipew.h"
#include "baworldobj.h"
#include "rpworldpriv.h"

// The registry starts from the size of the bare struct, so plug-in data lies behind RpAtomic's own
// fields. RpAtomicCreate, RpAtomicDestroy and RpAtomicClone run its constructors, destructors and
// copy functions.
RwPluginRegistry atomicTKList = rwPLUGINREGISTRYINIT(sizeof(RpAtomic));

// The return value is variadic so that a void function can leave it out, as
// RpAtomicSetRenderCallBack does. The null test stands before the type test because the latter
// reads the object.
#define RPATOMICCHECK(atomic, ...)                                                           \
    do                                                                                       \
    {                                                                                        \
        RWASSERTM(_rpClumpModule.numInstances, "clumpModule.numInstances");                 \
        RWASSERTRET(atomic, __VA_ARGS__);                                                    \
        RWASSERTRETM(rwObjectGetType(atomic) == rwATOMICTYPE, "RWOBJECTGETTYPE(atomic) == rpATOMIC", \
                     __VA_ARGS__);                                                           \
    } while (0)

namespace
{

// RpAtomicCreate installs this as the object's sync callback. The cast back to RpAtomic relies on
// the object being the struct's first member.
RwObjectHasFrame *AtomicSync(RwObjectHasFrame *object)
{
    auto *atomic = reinterpret_cast<RpAtomic *>(object);
    if (atomic->interpolator.flags & rpINTERPOLATORDIRTYSPHERE)
        _rpAtomicResyncInterpolatedSphere(atomic);
    // Set even when the blend is unchanged, because a moved frame alone makes the cached world
    // sphere stale.
    rwObjectSetPrivateFlags(atomic, rwObjectGetPrivateFlags(atomic) | rpATOMICPRIVATEWORLDBOUNDDIRTY);
    return object;
}

// The atomic's own pipeline wins over the current default, which is looked up at each call, so a
// changed default takes effect at the next render. Null tells RpAtomicRender that drawing failed.
RpAtomic *AtomicDefaultRenderCallBack(RpAtomic *atomic)
{
    RWFUNCTION();
    RxPipeline *pipeline = atomic->pipeline ? atomic->pipeline : RpAtomicGetDefaultPipeline();
    if (!pipeline)
        return nullptr;
    return RxPipelineExecute(pipeline, atomic, TRUE) ? atomic : nullptr;
}

// With a count of 2, indices 0 and 1 pass while -1 and 2 fail.
bool MorphIndexValid(RwInt32 index, RwInt32 count) { return index >= 0 && index < count; }

// Stores the change's bits and marks the atomic's frame unless the interpolator says not to.
RpInterpolator *InterpolatorChanged(RpInterpolator *interpolator, RpAtomic *atomic)
{
    const RwInt32 before = interpolator->flags;
    interpolator->flags |= rpINTERPOLATORDIRTYINSTANCE | rpINTERPOLATORDIRTYSPHERE;
    // A null atomic is accepted: the dirty bits are still stored, but no frame is marked. For
    // example, flags of 0x04 become 0x07 and the frame is left alone.
    if (!(before & rpINTERPOLATORNOFRAMEDIRTY) && atomic)
    {
        RwFrame *frame = RpAtomicGetFrame(atomic);
        if (frame)
            RwFrameUpdateObjects(frame);
    }
    return interpolator;
}

} // namespace

/* --- Objects --- */

RpAtomic *RpAtomicCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpClumpModule.numInstances, "clumpModule.numInstances", nullptr);

    // Each field gets its value below before the plug-in constructors run, so a constructor sees a
    // complete atomic.
    auto *atomic = static_cast<RpAtomic *>(RwFreeListAlloc(RPCLUMPGLOBAL(atomicFreeList)));
    if (!atomic)
        return nullptr;
    rwObjectInitialize(atomic, rwATOMICTYPE, 0);
    // Must come before RpAtomicSetFrame below, which passes the object to the frame code.
    rwLLLinkInitialize(&atomic->object.frameLink);
    atomic->object.syncCallback = AtomicSync;
    atomic->repEntry = nullptr;
    RpAtomicSetFlags(atomic, rpATOMICCOLLISIONTEST | rpATOMICRENDER);
    rwObjectSetPrivateFlags(atomic, rpATOMICPRIVATEWORLDBOUNDDIRTY);
    RpAtomicSetFrame(atomic, nullptr);
    atomic->geometry = nullptr;
    atomic->boundingSphere = {{0.0f, 0.0f, 0.0f}, 0.0f};
    atomic->worldBoundingSphere = {{0.0f, 0.0f, 0.0f}, 0.0f};
    atomic->clump = nullptr;
    rwLLLinkInitialize(&atomic->inClumpLink);
    atomic->renderCallBack = AtomicDefaultRenderCallBack;
    atomic->interpolator.time = 1.0f;
    atomic->interpolator.recipTime = 1.0f;
    atomic->interpolator.startMorphTarget = 0;
    atomic->interpolator.endMorphTarget = 0;
    atomic->interpolator.position = 0.0f;
    // Both bits start set, so the first request for a sphere computes it once a geometry is
    // present.
    atomic->interpolator.flags = rpINTERPOLATORDIRTYINSTANCE | rpINTERPOLATORDIRTYSPHERE;
    atomic->renderFrame = 0;
    rwLinkListInitialize(&atomic->sectorTies);
    atomic->pipeline = nullptr;
    // On failure the entry can go straight back to the free list: no geometry reference, frame or
    // instanced data has been taken yet, so RpAtomicDestroy is not needed.
    if (!_rwPluginRegistryInitObject(&atomicTKList, atomic))
    {
        RwFreeListFree(RPCLUMPGLOBAL(atomicFreeList), atomic);
        return nullptr;
    }
    return atomic;
}

RwBool RpAtomicDestroy(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, FALSE);
    // Destructors run first, while the geometry, frame and instanced data are still attached for
    // them to use.
    _rwPluginRegistryDeInitObject(&atomicTKList, atomic);
    if (atomic->repEntry)
        RwResourcesFreeResEntry(atomic->repEntry);
    // Drops the counted reference through the setter. This may still mark the frame, so it has to
    // happen before the frame is released.
    RpAtomicSetGeometry(atomic, nullptr, 0);
    _rwObjectHasFrameReleaseFrame(atomic);
    RwFreeListFree(RPCLUMPGLOBAL(atomicFreeList), atomic);
    return TRUE;
}

RpAtomic *RpAtomicClone(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    // The clone begins as a fresh atomic, so its clump, sector ties, render stamp and instanced
    // data stay empty; only what is assigned below comes from the source.
    RpAtomic *clone = RpAtomicCreate();
    if (!clone)
        return nullptr;
    clone->object.object.type = atomic->object.object.type;
    clone->object.object.subType = atomic->object.object.subType;
    clone->object.object.flags = atomic->object.object.flags;
    clone->object.object.privateFlags = atomic->object.object.privateFlags;
    rwObjectSetParent(clone, nullptr);
    RpAtomicSetFlags(clone, RpAtomicGetFlags(atomic));
    // Besides leaving the clone without a frame, this sets the dirty bit again. The private flags
    // just copied may say the world sphere is current, but the clone's own is still the zero
    // sphere from creation.
    RpAtomicSetFrame(clone, nullptr);
    RpAtomicSetGeometry(clone, atomic->geometry, 0);
    // Must follow RpAtomicSetGeometry, which loads morph target 0's sphere. The source may hold a
    // blended sphere, or one kept with flag 0x01.
    clone->boundingSphere = atomic->boundingSphere;
    clone->renderCallBack = atomic->renderCallBack;
    clone->pipeline = atomic->pipeline;
    // The dirty bits travel with the blend, so a stale sphere copied above is still recomputed on
    // first use.
    clone->interpolator = atomic->interpolator;
    // Comes last so that the plug-in copy functions find the clone's own fields filled in.
    _rwPluginRegistryCopyObject(&atomicTKList, clone, atomic);
    return clone;
}

/* --- Properties --- */

RpAtomic *RpAtomicSetGeometry(RpAtomic *atomic, RpGeometry *geometry, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    // Returns before the flags are looked at, so setting the same geometry again does not reload
    // its sphere.
    if (geometry == atomic->geometry)
        return atomic;
    // The new geometry is held before the old one is let go; the atomic owns one reference to
    // whichever it points at.
    if (geometry)
        _rpGeometryAddRef(geometry);
    if (atomic->geometry)
        RpGeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    if (!(flags & 0x01))
    {
        // A null geometry leaves the previous sphere in place.
        if (geometry)
            atomic->boundingSphere = geometry->morphTarget[0].boundingSphere;
        /* The world re-places the atomic by its new sphere at the next synchronisation. */
        RwFrame *frame = RpAtomicGetFrame(atomic);
        // The world module's instance count is tested first, so the atomic's world is asked for
        // only while that module is open.
        if (frame && _rpWorldObjModule.numInstances && RpAtomicGetWorld(atomic))
            RwFrameUpdateObjects(frame);
    }
    return atomic;
}

// No reference is added for the caller; the pointer is covered only by the atomic's own reference.
RpGeometry *RpAtomicGetGeometry(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    return atomic->geometry;
}

RpAtomic *RpAtomicSetFrame(RpAtomic *atomic, RwFrame *frame)
{
    RWAPIFUNCTION();
    RWASSERTRET(atomic, nullptr);
    _rwObjectHasFrameSetFrame(atomic, frame);
    // The cached world sphere was placed by the previous frame's matrix. A null frame is allowed
    // and detaches the atomic.
    rwObjectSetPrivateFlags(atomic, rwObjectGetPrivateFlags(atomic) | rpATOMICPRIVATEWORLDBOUNDDIRTY);
    return atomic;
}

// The frame is kept as the object's parent, so null means the atomic has none.
RwFrame *RpAtomicGetFrame(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRET(atomic, nullptr);
    return static_cast<RwFrame *>(const_cast<void *>(rwObjectGetParent(atomic)));
}

// Replaces the whole flag byte. To change one bit, combine it with the result of RpAtomicGetFlags
// first.
RpAtomic *RpAtomicSetFlags(RpAtomic *atomic, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RWASSERTRET(atomic, nullptr);
    atomic->object.object.flags = static_cast<RwUInt8>(flags);
    return atomic;
}

RwUInt32 RpAtomicGetFlags(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, 0);
    return rwObjectGetFlags(atomic);
}

RpClump *RpAtomicGetClump(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    return atomic->clump;
}

void RpAtomicSetRenderCallBack(RpAtomic *atomic, RpAtomicCallBackRender callback)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic);
    // The field is never left null, which lets RpAtomicRender call it without a test.
    atomic->renderCallBack = callback ? callback : AtomicDefaultRenderCallBack;
}

RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    return atomic->renderCallBack;
}

RpAtomic *RpAtomicSetPipeline(RpAtomic *atomic, RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    // Only the pointer is stored. RpAtomicDestroy does not free the pipeline, so its lifetime
    // stays with the caller.
    atomic->pipeline = pipeline;
    return atomic;
}

const RpAtomic *RpAtomicGetPipeline(const RpAtomic *atomic, RxPipeline **pipeline)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    RWASSERTRET(pipeline, nullptr);
    *pipeline = atomic->pipeline;
    return atomic;
}

/* --- Spheres --- */

void _rpAtomicResyncInterpolatedSphere(RpAtomic *atomic)
{
    RWFUNCTION();
    const RpGeometry *geometry = atomic->geometry;
    // The dirty bit stays set here, so the sphere is computed later, once a geometry has been
    // attached.
    if (!geometry)
        return;
    const RpInterpolator &interp = atomic->interpolator;
    const RwInt32 s = interp.startMorphTarget;
    const RwInt32 e = interp.endMorphTarget;
    const RwInt32 n = geometry->numMorphTargets;
    // Blending needs two different valid targets. Equal valid targets use that target's sphere
    // directly.
    if (MorphIndexValid(s, n) && MorphIndexValid(e, n) && s != e)
    {
        const RwSphere &a = geometry->morphTarget[s].boundingSphere;
        const RwSphere &b = geometry->morphTarget[e].boundingSphere;
        // With position 0.5 and scale 2, recipTime is 0.5 and t is 0.25, so radii 1 and 3 give
        // 1.5. t is not clamped: a position beyond the scale extrapolates.
        const RwReal t = interp.position * interp.recipTime;
        atomic->boundingSphere.radius = a.radius + (b.radius - a.radius) * t;
        atomic->boundingSphere.center.x = a.center.x + (b.center.x - a.center.x) * t;
        atomic->boundingSphere.center.y = a.center.y + (b.center.y - a.center.y) * t;
        atomic->boundingSphere.center.z = a.center.z + (b.center.z - a.center.z) * t;
    }
    else if (MorphIndexValid(s, n) && MorphIndexValid(e, n))
        atomic->boundingSphere = geometry->morphTarget[s].boundingSphere;
    else
        atomic->boundingSphere = geometry->morphTarget[0].boundingSphere;
    atomic->interpolator.flags &= ~rpINTERPOLATORDIRTYSPHERE;
    // The world sphere is derived from the one just written, so it must be recomputed too.
    rwObjectSetPrivateFlags(atomic, rwObjectGetPrivateFlags(atomic) | rpATOMICPRIVATEWORLDBOUNDDIRTY);
}

// The result points into the atomic, so a later refresh changes what the caller sees.
RwSphere *RpAtomicGetBoundingSphere(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    if (atomic->interpolator.flags & rpINTERPOLATORDIRTYSPHERE)
        _rpAtomicResyncInterpolatedSphere(atomic);
    return &atomic->boundingSphere;
}

RwSphere *RpAtomicGetWorldBoundingSphere(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    // The object-space sphere must be current first, since both the transform below and the
    // frameless fallback use it.
    if (atomic->interpolator.flags & rpINTERPOLATORDIRTYSPHERE)
        _rpAtomicResyncInterpolatedSphere(atomic);
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RWASSERTRETM(frame, "RpAtomicGetFrame(atomic)", &atomic->boundingSphere);
    if (RwFrameDirty(frame) || (rwObjectGetPrivateFlags(atomic) & rpATOMICPRIVATEWORLDBOUNDDIRTY))
    {
        const RwMatrix *ltm = RwFrameGetLTM(frame);
        RwV3dTransformPoints(&atomic->worldBoundingSphere.center, &atomic->boundingSphere.center, 1, ltm);
        // An orthonormal matrix keeps lengths, so the radius carries over unchanged.
        if ((ltm->flags & rwMATRIXTYPEORTHONORMAL) == rwMATRIXTYPEORTHONORMAL)
            atomic->worldBoundingSphere.radius = atomic->boundingSphere.radius;
        else
        {
            // Otherwise the radius grows by the longest axis. Squared lengths 4, 1 and 9 give a
            // factor of 3, so radius 2 becomes 6. Comparing squares leaves a single square root.
            const RwReal right = RwV3dDotProduct(&ltm->right, &ltm->right);
            const RwReal up = RwV3dDotProduct(&ltm->up, &ltm->up);
            const RwReal at = RwV3dDotProduct(&ltm->at, &ltm->at);
            RwReal largest = right > up ? right : up;
            largest = largest > at ? largest : at;
            atomic->worldBoundingSphere.radius = atomic->boundingSphere.radius * std::sqrt(largest);
        }
        // Cleared only after centre and radius are both written; AtomicSync sets it again when the
        // frame is next synchronised.
        rwObjectSetPrivateFlags(atomic, rwObjectGetPrivateFlags(atomic) & ~rpATOMICPRIVATEWORLDBOUNDDIRTY);
    }
    return &atomic->worldBoundingSphere;
}

/* --- Rendering --- */

RpAtomic *RpAtomicRender(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    return atomic->renderCallBack(atomic) ? atomic : nullptr;
}

RwBool RpAtomicInstance(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, FALSE);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRETM(geometry, "atomic->geometry", FALSE);
    if (geometry->numMorphTargets != 1)
        return FALSE;
    if (geometry->flags & rpGEOMETRYNATIVE)
        return TRUE;
    // Data instanced earlier is discarded before the native build.
    if (geometry->repEntry)
        RwResourcesFreeResEntry(geometry->repEntry);
    // This flag is up only during the render call, which goes through the atomic's render
    // callback. Afterwards it is swapped for rpGEOMETRYNATIVE, which makes later calls return
    // early. Both flags sit on the geometry, so they affect every atomic sharing it.
    geometry->flags |= rpGEOMETRYNATIVEINSTANCE;
    RpAtomicRender(atomic);
    geometry->flags = (geometry->flags & ~static_cast<RwUInt32>(rpGEOMETRYNATIVEINSTANCE)) | rpGEOMETRYNATIVE;
    return TRUE;
}

/* --- Interpolator --- */

RpInterpolator *RpAtomicGetInterpolator(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, nullptr);
    // Gives the live interpolator. Writing its fields directly skips the dirty marking, so use the
    // setters and pass the same atomic.
    return &atomic->interpolator;
}

RwInt32 RpInterpolatorGetStartMorphTarget(const RpInterpolator *interpolator)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, 0);
    return interpolator->startMorphTarget;
}

RwInt32 RpInterpolatorGetEndMorphTarget(const RpInterpolator *interpolator)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, 0);
    return interpolator->endMorphTarget;
}

RwReal RpInterpolatorGetValue(const RpInterpolator *interpolator)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, 0.0f);
    // This is the raw position, not the blend fraction: position 0.5 with scale 2 returns 0.5,
    // though the fraction is 0.25.
    return interpolator->position;
}

RwReal RpInterpolatorGetScale(const RpInterpolator *interpolator)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, 0.0f);
    return interpolator->time;
}

RpInterpolator *RpInterpolatorSetStartMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget,
                                                  RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, nullptr);
    RWASSERTM(morphTarget >= 0, "morphTarget >= 0");
    // Stored in 16 bits and not compared with the geometry's target count here;
    // _rpAtomicResyncInterpolatedSphere does that when it uses the index.
    interpolator->startMorphTarget = static_cast<RwInt16>(morphTarget);
    return InterpolatorChanged(interpolator, atomic);
}

RpInterpolator *RpInterpolatorSetEndMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget,
                                                RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, nullptr);
    RWASSERTM(morphTarget >= 0, "morphTarget >= 0");
    interpolator->endMorphTarget = static_cast<RwInt16>(morphTarget);
    return InterpolatorChanged(interpolator, atomic);
}

RpInterpolator *RpInterpolatorSetValue(RpInterpolator *interpolator, RwReal value, RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, nullptr);
    interpolator->position = value;
    return InterpolatorChanged(interpolator, atomic);
}

RpInterpolator *RpInterpolatorSetScale(RpInterpolator *interpolator, RwReal scale, RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRET(interpolator, nullptr);
    interpolator->time = scale;
    // The reciprocal is kept so that blending multiplies instead of dividing, and must change
    // together with time. The position stays as it was, so a new scale shifts the fraction:
    // position 1 is a quarter of the way at scale 4, half at scale 2.
    interpolator->recipTime = 1.0f / scale;
    return InterpolatorChanged(interpolator, atomic);
}

/* --- Plug-ins --- */

RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    RWASSERTRET(size >= 0, -1);
    // Plug-in data enlarges every atomic, and the free list's entry size is fixed once the module
    // is open.
    RWASSERTM(!_rpClumpModule.numInstances, "!clumpModule.numInstances");
    return _rwPluginRegistryAddPlugin(&atomicTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpAtomicRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                     RwPluginDataChunkWriteCallBack writeCB,
                                     RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERTM(readCB, "readCB");
    RWASSERTM(writeCB, "writeCB");
    RWASSERTM(getSizeCB, "getSizeCB");
    return _rwPluginRegistryAddPluginStream(&atomicTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpAtomicSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERTM(alwaysCB, "alwaysCB");
    return _rwPluginRegistryAddPlgnStrmlwysCB(&atomicTKList, pluginID, alwaysCB);
}

RwInt32 RpAtomicSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB)
{
    RWAPIFUNCTION();
    RWASSERTM(rightsCB, "rightsCB");
    return _rwPluginRegistryAddPlgnStrmRightsCB(&atomicTKList, pluginID, rightsCB);
}

RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    // The offset counts from the start of the atomic, so a plug-in adds it to the atomic's address
    // to reach its data.
    return _rwPluginRegistryGetPluginOffset(&atomicTKList, pluginID);
}

RwBool RpAtomicValidatePlugins(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPATOMICCHECK(atomic, FALSE);
    return _rwPluginRegistryValidateObject(&atomicTKList, atomic);
}
