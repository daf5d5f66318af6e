/* Clumps: the record, membership, walks, rendering, cloning, the space
 * clump, the module's open and close with the free lists of atomics and
 * clumps, the membership record of lights and cameras and the clump plug-in
 * registry.
 *
 * Walks read the next link before calling back, so a callback may remove or
 * destroy the member it is given. A clone that meets an atomic without a
 * frame is destroyed and null returned (the error stays recorded): a model
 * missing parts is not a success.
 *
 * Close destroys what is still alive in the free lists' blocks, clumps first
 * so that their atomics go with them and only free atomics are left for the
 * second pass. With free lists off (plain allocation per entry) the walks find
 * nothing and nothing is destroyed there.
 *
 * The record is cleared by its constructor and not copied, so a copied light
 * or camera starts outside any clump. A light or camera must leave its clump
 * before it is destroyed; one destroyed while still linked is reported and
 * unlinked first, since its link would otherwise stay in the clump's list
 * pointing into freed memory. */
#include "baclump.h"

#include "rpworldpriv.h"

// The registry starts at the bare struct size, and registered plug-in data is placed after it.
// _rpClumpOpen takes the entry size of the clump free list from here, so the size has to be final
// by then.
RwPluginRegistry clumpTKList = rwPLUGINREGISTRYINIT(sizeof(RpClump));
RwModuleInfo _rpClumpModule;

const RwInt32 _rpClumpModuleDataSize = sizeof(rpClumpGlobals);

namespace
{

// Read when _rpClumpOpen creates the free lists, so a change made later does not reach lists that
// already exist.
struct FreeListParams
{
    RwInt32 blockSize;
    RwInt32 numBlocksToPrealloc;
};

FreeListParams atomicFreeListParams = {128, 1};
FreeListParams clumpFreeListParams = {128, 1};
// Static room for the two free list headers, handed to the creation calls in _rpClumpOpen. There
// is one of each, so two open sets of lists cannot exist side by side.
RwFreeList atomicFreeListSpace;
RwFreeList clumpFreeListSpace;

// Adapts RpClumpDestroy to the free list's callback signature; the RwBool result is dropped.
void ClumpTidyDestroyClump(void *entry, void *) { RpClumpDestroy(static_cast<RpClump *>(entry)); }

void ClumpTidyDestroyAtomic(void *entry, void *) { RpAtomicDestroy(static_cast<RpAtomic *>(entry)); }

// Byte offsets of the membership record inside a light and a camera. They stay at -1 until
// _rpClumpRegisterExtensions succeeds, and no record may be reached before that.
RwInt32 lightExtOffset = -1;
RwInt32 cameraExtOffset = -1;

// The record lies in plug-in memory, so its place is known only at run time as object address plus
// offset. The const is cast away so that one helper serves both the read-only getters and the code
// that changes links.
rpClumpMemberExt *MemberExt(const void *object, RwInt32 offset)
{
    return RWPLUGINOFFSET(rpClumpMemberExt, const_cast<void *>(object), offset);
}

// Serves as the plug-in constructor for both lights and cameras, and the two destructors call it
// again to leave a cleared record.
void *InitMemberExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    ext->clump = nullptr;
    rwLLLinkInitialize(&ext->inClumpLink);
    return object;
}

// Runs when a light's plug-in data is torn down. The assertions look at the record before it is
// changed, because the unlinking and reset below would wipe out what they test.
void *ClumpDeInitLightExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    RWASSERTM(!rwLLLinkAttached(&ext->inClumpLink), "!rwLLLinkAttached(&lightExt->inClumpLink)");
    RWASSERTM(!(ext->clump), "!(lightExt->clump)");
    if (rwLLLinkAttached(&ext->inClumpLink))
        rwLinkListRemoveLLLink(&ext->inClumpLink);
    // Unlinking mends the neighbours in the list; this clears the record's own link and owner as
    // well.
    return InitMemberExt(object, offset, 0);
}

void *ClumpDeInitCameraExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    RWASSERTM(!rwLLLinkAttached(&ext->inClumpLink), "!rwLLLinkAttached(&cameraExt->inClumpLink)");
    RWASSERTM(!(ext->clump), "!(cameraExt->clump)");
    if (rwLLLinkAttached(&ext->inClumpLink))
        rwLinkListRemoveLLLink(&ext->inClumpLink);
    return InitMemberExt(object, offset, 0);
}

// Stands in for "no callback", so the callback field is never null after creation.
// RpClumpGetCallBack recognises it by address and reports null.
RpClump *ClumpCallBack(RpClump *clump, void *) { return clump; }

// The variable arguments are the value the calling function returns on failure. A closed module is
// reported without returning, whereas a null clump or a wrong type returns. The null test has to
// precede the type test, which reads the object.
#define RPCLUMPCHECK(clump, ...)                                                           \
    do                                                                                     \
    {                                                                                      \
        RWASSERTM(_rpClumpModule.numInstances, "clumpModule.numInstances");               \
        RWASSERTRET(clump, __VA_ARGS__);                                                   \
        RWASSERTRETM(rwObjectGetType(clump) == rwCLUMPTYPE, "RWOBJECTGETTYPE(clump) == rpCLUMP", \
                     __VA_ARGS__);                                                         \
    } while (0)

// Reverses MemberExt: from the link back to the start of the record, then back to the light. For
// example, with the record at offset 100 and the link 4 bytes into it, the link is at light + 104,
// and 104 - 4 - 100 gives 0.
RpLight *LightFromLink(RwLLLink *link)
{
    return reinterpret_cast<RpLight *>(reinterpret_cast<RwUInt8 *>(link) - offsetof(rpClumpMemberExt, inClumpLink) -
                                       lightExtOffset);
}

// Same arithmetic as for lights but with the camera offset. The two offsets come from separate
// registries and may differ, so a link must be resolved by the function for its own list.
RwCamera *CameraFromLink(RwLLLink *link)
{
    return reinterpret_cast<RwCamera *>(reinterpret_cast<RwUInt8 *>(link) - offsetof(rpClumpMemberExt, inClumpLink) -
                                        cameraExtOffset);
}

// Returning the member, which is not null, keeps the walk going to the end of the list.
RpAtomic *CountAtomic(RpAtomic *atomic, void *data)
{
    ++*static_cast<RwInt32 *>(data);
    return atomic;
}

RpLight *CountLight(RpLight *light, void *data)
{
    ++*static_cast<RwInt32 *>(data);
    return light;
}

RwCamera *CountCamera(RwCamera *camera, void *data)
{
    ++*static_cast<RwInt32 *>(data);
    return camera;
}

/* The list is dropped with the clump, so the atomics are not unlinked one by one. */
RpAtomic *DestroyClumpAtomic(RpAtomic *atomic, void *)
{
    // Detaches the atomic on its own side alone, so the neighbours' links are left as they were.
    // Once this walk has begun, the clump's atomicList must not be walked or edited again.
    atomic->clump = nullptr;
    rwLLLinkInitialize(&atomic->inClumpLink);
    RpAtomicDestroy(atomic);
    // The atomic is already destroyed here; the walk merely compares the pointer with null to
    // decide whether to go on.
    return atomic;
}

// Here data is the owning clump. The light is removed first because ClumpDeInitLightExt asserts
// that a dying light is no longer linked.
RpLight *DestroyClumpLight(RpLight *light, void *data)
{
    RpClumpRemoveLight(static_cast<RpClump *>(data), light);
    RpLightDestroy(light);
    return light;
}

// Removal comes first for the same reason as with lights: ClumpDeInitCameraExt expects an unlinked
// record.
RwCamera *DestroyClumpCamera(RwCamera *camera, void *data)
{
    RpClumpRemoveCamera(static_cast<RpClump *>(data), camera);
    RwCameraDestroy(camera);
    return camera;
}

// Carries the outcome out of the walk, since RpClumpForAllAtomics returns the clump even when a
// callback stops it early.
struct CloneStatus
{
    RpClump *clone;
    RwBool success;     // FALSE when an atomic could not be cloned
    RwBool frameless;   // TRUE when an atomic without a frame stopped the walk
};

// Clones one atomic of the source clump, gives it the matching cloned frame and adds it to the new
// clump. It depends on the links that _rwFrameCloneAndLinkClones left in the source frames, so it
// must run before _rwFramePurgeClone.
RpAtomic *ClumpAtomicCloneAndAttach(RpAtomic *atomic, void *data)
{
    auto *status = static_cast<CloneStatus *>(data);
    RpAtomic *clone = RpAtomicClone(atomic);
    if (!clone)
    {
        status->success = FALSE;
        return nullptr;
    }
    // Asks the source atomic, not the clone, because the link to the copied frame is kept in the
    // source frame.
    RwFrame *frame = RpAtomicGetFrame(atomic);
    if (!frame)
    {
        // The clone is not in the new clump yet, so destroying that clump would not reach it; it
        // has to be released here.
        RpAtomicDestroy(clone);
        RWWORLDERROR(E_RP_WORLD_ATOMICNOFRAME);
        status->frameless = TRUE;
        return nullptr;
    }
    /* The frame clone left in every source frame's root field a link to its copy. */
    RpAtomicSetFrame(clone, frame->root);
    // Adding at the head while the source is walked from its head reverses the order: a source
    // list A, B, C becomes C, B, A in the clone.
    RpClumpAddAtomic(status->clone, clone);
    return atomic;
}

} // namespace

/* --- Objects --- */

RpClump *RpClumpCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpClumpModule.numInstances, "clumpModule.numInstances", nullptr);
    auto *clump = static_cast<RpClump *>(RwFreeListAlloc(RPCLUMPGLOBAL(clumpFreeList)));
    if (!clump)
        return nullptr;
    // From here each field of the struct is given a value, so nothing depends on what the free
    // list entry held before.
    rwObjectInitialize(clump, rwCLUMPTYPE, 0);
    RpClumpSetFrame(clump, nullptr);
    rwLinkListInitialize(&clump->atomicList);
    rwLinkListInitialize(&clump->lightList);
    rwLinkListInitialize(&clump->cameraList);
    rwLLLinkInitialize(&clump->inWorldLink);
    RpClumpSetCallBack(clump, nullptr);
    // Plug-in constructors run last and so see a complete, empty clump. On failure the entry goes
    // straight back to the free list, because RpClumpDestroy would run the plug-in destructors on
    // a clump whose construction failed.
    if (!_rwPluginRegistryInitObject(&clumpTKList, clump))
    {
        RwFreeListFree(RPCLUMPGLOBAL(clumpFreeList), clump);
        return nullptr;
    }
    return clump;
}

RwBool RpClumpDestroy(RpClump *clump)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, FALSE);
    // Plug-in data goes first, while the members and frames it may refer to still exist.
    _rwPluginRegistryDeInitObject(&clumpTKList, clump);
    RpClumpForAllAtomics(clump, DestroyClumpAtomic, nullptr);
    RpClumpForAllLights(clump, DestroyClumpLight, clump);
    RpClumpForAllCameras(clump, DestroyClumpCamera, clump);
    // The frames outlive the members, which refer to them. A clump without a frame, such as one
    // fresh from RpClumpCreate, skips this step.
    if (RwFrame *frame = RpClumpGetFrame(clump))
        RwFrameDestroyHierarchy(frame);
    RwFreeListFree(RPCLUMPGLOBAL(clumpFreeList), clump);
    return TRUE;
}

// Copies the frame hierarchy first, then the atomics onto it, then the callback and plug-in data.
// Between the linking frame clone and the purge, the source frames' root fields point to copies
// instead of their real root, so each way out in that span must purge.
RpClump *RpClumpClone(RpClump *clump)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RwFrame *sourceFrame = RpClumpGetFrame(clump);
    /* The frame clone only asserts a null root; refuse here so nothing is half made. */
    RWASSERTRETM(sourceFrame, "RpClumpGetFrame(clump)", nullptr);
    RpClump *clone = RpClumpCreate();
    if (!clone)
        return nullptr;
    RpClumpSetFrame(clone, _rwFrameCloneAndLinkClones(sourceFrame));
    // Failure shows as a null frame, which also lets RpClumpDestroy below skip the frame
    // hierarchy.
    if (!RpClumpGetFrame(clone))
    {
        _rwFramePurgeClone(sourceFrame);
        RpClumpDestroy(clone);
        return nullptr;
    }
    CloneStatus status = {clone, TRUE, FALSE};
    RpClumpForAllAtomics(clump, ClumpAtomicCloneAndAttach, &status);
    // Purging before the status is examined restores the source frames on success and failure
    // alike.
    _rwFramePurgeClone(sourceFrame);
    if (!status.success || status.frameless)
    {
        // Takes along the atomics attached so far and the whole cloned frame hierarchy.
        RpClumpDestroy(clone);
        return nullptr;
    }
    clone->callback = clump->callback;
    // Plug-in copying comes last, so the copy callbacks find the clone's frames and atomics in
    // place.
    _rwPluginRegistryCopyObject(&clumpTKList, clone, clump);
    return clone;
}

// Builds geometry, frame, atomic and clump separately and joins them only when all four exist.
// Until then none owns another, so each failure path releases by hand exactly what was made before
// it.
RpClump *RpClumpCreateSpace(const RwV3d *position, RwReal radius)
{
    RWAPIFUNCTION();
    RWASSERTRET(position, nullptr);
    RWASSERTM(radius >= 0.0f, "radius >= 0.0f");
    RpGeometry *geometry = RpGeometryCreateSpace(radius);
    if (!geometry)
        return nullptr;
    RwFrame *frame = RwFrameCreate();
    if (!frame)
    {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RwV3dAssign(&RwFrameGetMatrix(frame)->pos, position);
    RpAtomic *atomic = RpAtomicCreate();
    if (!atomic)
    {
        RwFrameDestroy(frame);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpClump *clump = RpClumpCreate();
    if (!clump)
    {
        // The atomic has neither frame nor geometry yet, so destroying the three one by one
        // releases nothing twice.
        RpAtomicDestroy(atomic);
        RwFrameDestroy(frame);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // Clears just the render bit and keeps the other flags; RpClumpRender then passes this atomic
    // over.
    RpAtomicSetFlags(atomic, RpAtomicGetFlags(atomic) & ~static_cast<RwUInt32>(rpATOMICRENDER));
    // Gives up the creator's reference. The count is 1 after creation, 2 once the atomic holds the
    // geometry and 1 after this call, so the geometry now lives as long as the atomic uses it.
    RpGeometryDestroy(geometry);
    RpClumpAddAtomic(clump, atomic);
    // The atomic's frame is also the clump's root, so RpClumpDestroy frees it with the hierarchy.
    RpClumpSetFrame(clump, frame);
    return clump;
}

/* --- Membership --- */

RpClump *RpClumpAddAtomic(RpClump *clump, RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(atomic, nullptr);
    // The link is overwritten without a look at its old value. If the atomic were still in another
    // list, its old neighbours would go on pointing at a link that now belongs here.
    rwLinkListAddLLLink(&clump->atomicList, &atomic->inClumpLink);
    atomic->clump = clump;
    return clump;
}

RpClump *RpClumpRemoveAtomic(RpClump *clump, RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(atomic, nullptr);
    // Unlinking works through the neighbours stored in the link, so a link in no list has none to
    // mend and is refused.
    RWASSERTRETM(rwLLLinkAttached(&atomic->inClumpLink), "rwLLLinkAttached(&atomic->inClumpLink)", nullptr);
    rwLinkListRemoveLLLink(&atomic->inClumpLink);
    // Makes the atomic read as unattached. Without this a second removal would pass the check
    // above and write to stale neighbours.
    rwLLLinkInitialize(&atomic->inClumpLink);
    atomic->clump = nullptr;
    return clump;
}

RpClump *RpClumpAddLight(RpClump *clump, RpLight *light)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(light, nullptr);
    rpClumpMemberExt *ext = _rpClumpLightExt(light);
    // What goes into the list is the link inside the light's plug-in record, not one in the light
    // itself, which is why walks need LightFromLink.
    rwLinkListAddLLLink(&clump->lightList, &ext->inClumpLink);
    ext->clump = clump;
    return clump;
}

RpClump *RpClumpRemoveLight(RpClump *clump, RpLight *light)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(light, nullptr);
    rpClumpMemberExt *ext = _rpClumpLightExt(light);
    RWASSERTRETM(rwLLLinkAttached(&ext->inClumpLink), "rwLLLinkAttached(&lightExt->inClumpLink)", nullptr);
    rwLinkListRemoveLLLink(&ext->inClumpLink);
    // Clears the link and the owner together; ClumpDeInitLightExt checks both when the light is
    // destroyed.
    rwLLLinkInitialize(&ext->inClumpLink);
    ext->clump = nullptr;
    return clump;
}

RpClump *RpClumpAddCamera(RpClump *clump, RwCamera *camera)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(camera, nullptr);
    rpClumpMemberExt *ext = _rpClumpCameraExt(camera);
    // Cameras are linked through their own record and in their own list, which CameraFromLink
    // relies on.
    rwLinkListAddLLLink(&clump->cameraList, &ext->inClumpLink);
    ext->clump = clump;
    return clump;
}

RpClump *RpClumpRemoveCamera(RpClump *clump, RwCamera *camera)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(camera, nullptr);
    rpClumpMemberExt *ext = _rpClumpCameraExt(camera);
    RWASSERTRETM(rwLLLinkAttached(&ext->inClumpLink), "rwLLLinkAttached(&cameraExt->inClumpLink)", nullptr);
    rwLinkListRemoveLLLink(&ext->inClumpLink);
    rwLLLinkInitialize(&ext->inClumpLink);
    ext->clump = nullptr;
    return clump;
}

// No count is stored, so each call walks the whole list. A null clump gives 0, because the walk
// returns before it calls back.
RwInt32 RpClumpGetNumAtomics(RpClump *clump)
{
    RWAPIFUNCTION();
    RwInt32 count = 0;
    RpClumpForAllAtomics(clump, CountAtomic, &count);
    return count;
}

RwInt32 RpClumpGetNumLights(RpClump *clump)
{
    RWAPIFUNCTION();
    RwInt32 count = 0;
    RpClumpForAllLights(clump, CountLight, &count);
    return count;
}

RwInt32 RpClumpGetNumCameras(RpClump *clump)
{
    RWAPIFUNCTION();
    RwInt32 count = 0;
    RpClumpForAllCameras(clump, CountCamera, &count);
    return count;
}

/* --- Walks --- */

RpClump *RpClumpForAllAtomics(RpClump *clump, RpAtomicCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(callback, nullptr);
    // The terminator is the list head's own link, so in an empty list the first link equals it and
    // the loop body does not run.
    RwLLLink *end = rwLinkListGetTerminator(&clump->atomicList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&clump->atomicList); link != end;)
    {
        // The callback may get rid of its own member but must leave the following one in place,
        // since that link is already held here. Members added meanwhile go to the head and are not
        // visited by this walk.
        RwLLLink *next = rwLLLinkGetNext(link);
        // Stopping early still returns the clump, so a caller that needs to know must record it
        // through data.
        if (!callback(rwLLLinkGetData(link, RpAtomic, inClumpLink), data))
            break;
        link = next;
    }
    return clump;
}

RpClump *RpClumpForAllLights(RpClump *clump, RpLightCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(callback, nullptr);
    RwLLLink *end = rwLinkListGetTerminator(&clump->lightList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&clump->lightList); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        // The link lies in a plug-in record at a run-time offset, so the compile-time
        // rwLLLinkGetData used for atomics does not fit.
        if (!callback(LightFromLink(link), data))
            break;
        link = next;
    }
    return clump;
}

RpClump *RpClumpForAllCameras(RpClump *clump, RpClumpCameraCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RWASSERTRET(callback, nullptr);
    RwLLLink *end = rwLinkListGetTerminator(&clump->cameraList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&clump->cameraList); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        if (!callback(CameraFromLink(link), data))
            break;
        link = next;
    }
    return clump;
}

/* --- Rendering --- */

RpClump *RpClumpRender(RpClump *clump)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    RpClump *result = clump;
    RwLLLink *end = rwLinkListGetTerminator(&clump->atomicList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&clump->atomicList); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        RpAtomic *atomic = rwLLLinkGetData(link, RpAtomic, inClumpLink);
        if (RpAtomicGetFlags(atomic) & rpATOMICRENDER)
        {
            // Called for its effect and not its result: fetching the LTM brings a changed frame
            // hierarchy up to date before the atomic is drawn.
            if (RwFrame *frame = RpAtomicGetFrame(atomic))
                RwFrameGetLTM(frame);
            // A failure is remembered and the loop goes on. A clump with no flagged atomics
            // returns itself, as if all had been drawn.
            if (!RpAtomicRender(atomic))
                result = nullptr;
        }
        link = next;
    }
    return result;
}

/* --- Properties --- */

RpClump *RpClumpSetFrame(RpClump *clump, RwFrame *frame)
{
    RWAPIFUNCTION();
    RWASSERTRET(clump, nullptr);
    // Just stores the pointer: a previous frame is neither destroyed nor detached, so it stays the
    // caller's concern. Null is accepted and leaves the clump without a frame.
    rwObjectSetParent(clump, frame);
    return clump;
}

RwFrame *RpClumpGetFrame(const RpClump *clump)
{
    RWAPIFUNCTION();
    RWASSERTRET(clump, nullptr);
    return static_cast<RwFrame *>(const_cast<void *>(rwObjectGetParent(clump)));
}

RpClump *RpClumpSetCallBack(RpClump *clump, RpClumpCallBack callback)
{
    RWAPIFUNCTION();
    RWASSERTRET(clump, nullptr);
    clump->callback = callback ? callback : ClumpCallBack;
    return clump;
}

RpClumpCallBack RpClumpGetCallBack(const RpClump *clump)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, nullptr);
    // Hides the internal default, so passing the result back to RpClumpSetCallBack restores the
    // same state.
    return clump->callback == ClumpCallBack ? nullptr : clump->callback;
}

/* --- Plug-ins --- */

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    RWASSERTRET(size >= 0, -1);
    // Reports a late registration without refusing it. Clumps allocated from an already open list
    // would have no room for the added data.
    RWASSERTM(!_rpClumpModule.numInstances, "!clumpModule.numInstances");
    return _rwPluginRegistryAddPlugin(&clumpTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpClumpRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERTM(readCB, "readCB");
    RWASSERTM(writeCB, "writeCB");
    RWASSERTM(getSizeCB, "getSizeCB");
    return _rwPluginRegistryAddPluginStream(&clumpTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpClumpSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERTM(alwaysCB, "alwaysCB");
    return _rwPluginRegistryAddPlgnStrmlwysCB(&clumpTKList, pluginID, alwaysCB);
}

RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&clumpTKList, pluginID);
}

RwBool RpClumpValidatePlugins(const RpClump *clump)
{
    RWAPIFUNCTION();
    RPCLUMPCHECK(clump, FALSE);
    return _rwPluginRegistryValidateObject(&clumpTKList, clump);
}

/* --- Module --- */

void AtomicFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    atomicFreeListParams = {blockSize, numBlocksToPrealloc};
}

void ClumpFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    clumpFreeListParams = {blockSize, numBlocksToPrealloc};
}

// Creates the atomic list, then the clump list, and counts the module as open only once both
// exist.
void *_rpClumpOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must be stored before the first RPCLUMPGLOBAL, which finds the module's globals through it.
    _rpClumpModule.globalsOffset = offset;
    // The entry size includes the plug-in data registered so far. With the default parameters one
    // block of 128 atomics is allocated up front.
    RPCLUMPGLOBAL(atomicFreeList) = RwFreeListCreateAndPreallocateSpace(
        atomicTKList.sizeOfStruct, atomicFreeListParams.blockSize, 4, atomicFreeListParams.numBlocksToPrealloc,
        &atomicFreeListSpace);
    if (!RPCLUMPGLOBAL(atomicFreeList))
        return nullptr;
    RPCLUMPGLOBAL(clumpFreeList) = RwFreeListCreateAndPreallocateSpace(
        clumpTKList.sizeOfStruct, clumpFreeListParams.blockSize, 4, clumpFreeListParams.numBlocksToPrealloc,
        &clumpFreeListSpace);
    if (!RPCLUMPGLOBAL(clumpFreeList))
    {
        // Undoes the first list so that a failed open leaves nothing allocated, and the null set
        // next makes _rpClumpClose skip it.
        RwFreeListDestroy(RPCLUMPGLOBAL(atomicFreeList));
        RPCLUMPGLOBAL(atomicFreeList) = nullptr;
        return nullptr;
    }
    _rpClumpModule.numInstances++;
    return instance;
}

void *_rpClumpClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RPCLUMPGLOBAL(clumpFreeList))
    {
        // The list must still exist during this pass, because RpClumpDestroy returns each entry to
        // it.
        RwFreeListForAllUsed(RPCLUMPGLOBAL(clumpFreeList), ClumpTidyDestroyClump, nullptr);
        RwFreeListDestroy(RPCLUMPGLOBAL(clumpFreeList));
    }
    RPCLUMPGLOBAL(clumpFreeList) = nullptr;
    if (RPCLUMPGLOBAL(atomicFreeList))
    {
        RwFreeListForAllUsed(RPCLUMPGLOBAL(atomicFreeList), ClumpTidyDestroyAtomic, nullptr);
        RwFreeListDestroy(RPCLUMPGLOBAL(atomicFreeList));
    }
    RPCLUMPGLOBAL(atomicFreeList) = nullptr;
    // Lowered last, since the destroy calls above go through checks that expect the module to be
    // open.
    _rpClumpModule.numInstances--;
    return instance;
}

/* --- Membership of lights and cameras --- */

RwBool _rpClumpRegisterExtensions(void)
{
    RWFUNCTION();
    // The same id serves cameras and lights without a clash, as each type has its own registry. If
    // this registration is refused, the light's is not tried and its offset stays at -1.
    cameraExtOffset = RwCameraRegisterPlugin(sizeof(rpClumpMemberExt), rwID_CLUMP, InitMemberExt,
                                             ClumpDeInitCameraExt, nullptr);
    if (cameraExtOffset < 0)
        return FALSE;
    lightExtOffset =
        RpLightRegisterPlugin(sizeof(rpClumpMemberExt), rwID_CLUMP, InitMemberExt, ClumpDeInitLightExt, nullptr);
    return lightExtOffset >= 0;
}

// Valid only for a real light, since the offset is applied without a type check; callers such as
// RpLightGetClump test the type first.
rpClumpMemberExt *_rpClumpLightExt(const RpLight *light) { return MemberExt(light, lightExtOffset); }

rpClumpMemberExt *_rpClumpCameraExt(const RwCamera *camera) { return MemberExt(camera, cameraExtOffset); }

RpClump *RpLightGetClump(const RpLight *light)
{
    RWAPIFUNCTION();
    RWASSERTRET(light, nullptr);
    // On another type of object the light offset would land in unrelated memory, so the type is
    // checked before the record is read.
    RWASSERTRETM(rwObjectGetType(light) == rwLIGHTTYPE, "RWOBJECTGETTYPE(light) == rpLIGHT", nullptr);
    return _rpClumpLightExt(light)->clump;
}

RpClump *RwCameraGetClump(const RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, nullptr);
    // Guards the camera offset in the same way; a camera in no clump passes and yields null.
    RWASSERTRETM(rwObjectGetType(camera) == rwCAMERATYPE, "RWOBJECTGETTYPE(camera) == rwCAMERA", nullptr);
    return _rpClumpCameraExt(camera)->clump;
}
