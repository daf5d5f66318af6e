/* World objects: the module holding the tie free lists, the world extensions
 * of atomics, clumps and lights, adding them to worlds and removing them, the
 * box walk that ties atomics and local lights to sectors, and the walks over
 * those ties.
 *
 * Ties come from free lists so that re-tying a moving object every frame
 * need not call the allocator. When no tie can be had the object keeps the
 * ties made so far (every list stays whole), E_RW_NOMEM is recorded and its
 * next synchronisation tries again. Misuse that would corrupt a list (adding
 * an object already in a world, removing one from a world it is not in) is
 * reported and refused with nothing changed. */
#include "rpworldpriv.h"

RwModuleInfo _rpWorldObjModule;

RwInt32 _rpWorldAtomicExtOffset = -1;
RwInt32 _rpWorldClumpExtOffset = -1;
RwInt32 _rpWorldLightExtOffset = -1;

namespace
{

// Storage for the two free list headers, handed to the creation calls in WorldObjectOpen.
RwFreeList tieFreeListSpace;
RwFreeList lightTieFreeListSpace;
// Block size is in ties and preallocation in blocks, so the defaults set aside 256 atomic ties and
// 32 light ties at opening.
RwInt32 tieBlockSize = 256;
RwInt32 tiePrealloc = 1;
RwInt32 lightTieBlockSize = 32;
RwInt32 lightTiePrealloc = 1;

#define WORLDOBJMODULECHECK() RWASSERTM(_rpWorldObjModule.numInstances, "worldObjModule.numInstances")

/* --- Ties --- */

bool TieAtomic(RpWorldSector *sector, void *data)
{
    auto *atomic = static_cast<RpAtomic *>(data);
    RWASSERTRETM(RPWORLDOBJGLOBAL(tieFreeList), "RPWORLDOBJGLOBAL(tieFreeList)", false);
    auto *tie = static_cast<RpTie *>(RwFreeListAlloc(RPWORLDOBJGLOBAL(tieFreeList)));
    if (!tie)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RpTie)));
        return false;
    }
    tie->sector = sector;
    tie->atomic = atomic;
    // The collision flag is read when the tie is made and decides which of the sector's two lists
    // holds it. RpWorldSectorForAllCollisionAtomics relies on this split to pass over the other
    // atomics without testing them.
    RwLinkList *list = (rwObjectGetFlags(atomic) & rpATOMICCOLLISIONTEST) ? &sector->collAtomicsInWorldSector
                                                                          : &sector->noCollAtomicsInWorldSector;
    rwLinkListAddLLLink(list, &tie->inSectorLink);
    rwLinkListAddLLLink(&atomic->sectorTies, &tie->inAtomicLink);
    return true;
}

// Counterpart of TieAtomic for local lights. A sector has a single light list, so no flag is
// consulted.
bool TieLight(RpWorldSector *sector, void *data)
{
    auto *light = static_cast<RpLight *>(data);
    RWASSERTRETM(RPWORLDOBJGLOBAL(lightTieFreeList), "RPWORLDOBJGLOBAL(lightTieFreeList)", false);
    auto *tie = static_cast<RpLightTie *>(RwFreeListAlloc(RPWORLDOBJGLOBAL(lightTieFreeList)));
    if (!tie)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RpLightTie)));
        return false;
    }
    tie->sector = sector;
    tie->light = light;
    rwLinkListAddLLLink(&sector->lightsInWorldSector, &tie->inSectorLink);
    rwLinkListAddLLLink(&light->sectorTies, &tie->inLightLink);
    return true;
}

/* The atomic's world sphere grown to a cube. */
void WorldAttachAtomicSphere(RpWorld *world, RpAtomic *atomic)
{
    const RwSphere *sphere = RpAtomicGetWorldBoundingSphere(atomic);
    const RwV3d r = {sphere->radius, sphere->radius, sphere->radius};
    RwBBox box;
    RwV3dSub(&box.inf, &sphere->center, &r);
    RwV3dAdd(&box.sup, &sphere->center, &r);
    _rpWorldForAllSectorsInBox(world->rootSector, &box, TieAtomic, atomic);
}

/* The light's position grown by its radius. */
void WorldAttachLight(RpWorld *world, RpLight *light)
{
    const RwV3d *pos = &RwFrameGetLTM(RpLightGetFrame(light))->pos;
    const RwV3d r = {light->radius, light->radius, light->radius};
    RwBBox box;
    RwV3dSub(&box.inf, pos, &r);
    RwV3dAdd(&box.sup, pos, &r);
    _rpWorldForAllSectorsInBox(world->rootSector, &box, TieLight, light);
}

// The successor is read before the tie goes back to the free list, after which its links may no
// longer be used. The atomic's list ends up empty, so calling this twice does no harm.
void AtomicDestroyTies(RpAtomic *atomic)
{
    RwLLLink *end = rwLinkListGetTerminator(&atomic->sectorTies);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&atomic->sectorTies); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        _rpTieDestroy(rwLLLinkGetData(link, RpTie, inAtomicLink));
        link = next;
    }
}

// Works as AtomicDestroyTies does, on the light's own list and free list.
void LightDestroyTies(RpLight *light)
{
    RwLLLink *end = rwLinkListGetTerminator(&light->sectorTies);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&light->sectorTies); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        _rpLightTieDestroy(rwLLLinkGetData(link, RpLightTie, inLightLink));
        link = next;
    }
}

/* --- Sync callbacks --- */

RwObjectHasFrame *WorldAtomicSync(RwObjectHasFrame *object)
{
    RWFUNCTION();
    auto *atomic = reinterpret_cast<RpAtomic *>(object);
    WorldAtomicExt *ext = WORLDATOMICEXT(atomic);
    if (ext->oldSync && !ext->oldSync(object))
        return nullptr;
    if (ext->world)
    {
        AtomicDestroyTies(atomic);
        WorldAttachAtomicSphere(ext->world, atomic);
    }
    return object;
}

// A failure of the wrapped sync is recorded but the light is still returned, with its ties
// untouched. Lights that are not local are not tied to sectors, since they are found through the
// world's directional list.
RwObjectHasFrame *WorldLightSync(RwObjectHasFrame *object)
{
    RWFUNCTION();
    auto *light = reinterpret_cast<RpLight *>(object);
    WorldLightExt *ext = WORLDLIGHTEXT(light);
    if (ext->oldSync && !ext->oldSync(object))
    {
        RWWORLDERROR(E_RW_NULLP);
        return object;
    }
    if (!rpLightTypeIsLocal(RpLightGetType(light)))
        return object;
    if (ext->world && RpLightGetFrame(light))
    {
        LightDestroyTies(light);
        WorldAttachLight(ext->world, light);
    }
    return object;
}

/* --- Extension callbacks --- */

void *WorldAtomicInit(void *object, RwInt32 offset, RwInt32)
{
    auto *atomic = static_cast<RpAtomic *>(object);
    auto *ext = _rpWorldObjExt<WorldAtomicExt>(object, offset);
    ext->world = nullptr;
    // One behind the current frame, so a new atomic does not look as if it had already been drawn
    // in it. The value is kept to 16 bits: a frame of 1 gives 0, and a frame of 0 wraps to 65535.
    atomic->renderFrame = static_cast<RwUInt16>(RWSRCGLOBAL(renderFrame) - 1);
    ext->oldSync = atomic->object.syncCallback;
    atomic->object.syncCallback = WorldAtomicSync;
    return object;
}

void *WorldAtomicDeInit(void *object, RwInt32 offset, RwInt32)
{
    auto *atomic = static_cast<RpAtomic *>(object);
    auto *ext = _rpWorldObjExt<WorldAtomicExt>(object, offset);
    // Ties go first and whatever the state of the world, because they point at the atomic about to
    // be freed.
    AtomicDestroyTies(atomic);
    /* An atomic added on its own and never tied is not known to its world, whose destruction
     * cannot take it out: a world that is gone is forgotten rather than read. */
    if (ext->world && _rpWorldIsRegistered(ext->world))
    {
        RWMESSAGE("Atomic destroyed whilst still in a world");
        RpWorldRemoveAtomic(ext->world, atomic);
    }
    ext->world = nullptr;
    atomic->object.syncCallback = ext->oldSync;
    return object;
}

/* A clone is in no world. */
void *WorldAtomicCopy(void *dst, const void *, RwInt32, RwInt32) { return dst; }

// Taking the current stamp makes a clump created during a frustum walk count as already reported
// in it. The next walk raises the stamp and can report the clump.
void *WorldClumpInit(void *object, RwInt32 offset, RwInt32)
{
    auto *ext = _rpWorldObjExt<WorldClumpExt>(object, offset);
    ext->world = nullptr;
    ext->frustumStamp = RPWORLDOBJGLOBAL(clumpFrustumStamp);
    return object;
}

/* A clump left in a world would stay in its clump list after being freed: it leaves it. */
void *WorldClumpDeInit(void *object, RwInt32 offset, RwInt32)
{
    auto *clump = static_cast<RpClump *>(object);
    auto *ext = _rpWorldObjExt<WorldClumpExt>(object, offset);
    if (ext->world)
    {
        RWASSERTM(!ext->world, "!(CLUMPEXTFROMCLUMP(object)->world)");
        RWMESSAGE("Clump destroyed whilst still in a world");
        RpWorldRemoveClump(ext->world, clump);
    }
    return object;
}

// RpWorldAddClump refuses a clump that already has a world, so dst must arrive here with none.
void *WorldClumpCopy(void *dst, const void *src, RwInt32 offset, RwInt32)
{
    if (RpWorld *world = _rpWorldObjExt<WorldClumpExt>(src, offset)->world)
        RpWorldAddClump(world, static_cast<RpClump *>(dst));
    return dst;
}

// Saves the light's sync before hooking WorldLightSync in front of it; WorldLightDeInit puts the
// saved one back.
void *WorldLightInit(void *object, RwInt32 offset, RwInt32)
{
    auto *light = static_cast<RpLight *>(object);
    auto *ext = _rpWorldObjExt<WorldLightExt>(object, offset);
    ext->world = nullptr;
    ext->oldSync = light->object.syncCallback;
    light->object.syncCallback = WorldLightSync;
    return object;
}

void *WorldLightDeInit(void *object, RwInt32 offset, RwInt32)
{
    auto *light = static_cast<RpLight *>(object);
    auto *ext = _rpWorldObjExt<WorldLightExt>(object, offset);
    if (ext->world)
    {
        RWMESSAGE("Light destroyed whilst still in a world");
        RpWorldRemoveLight(ext->world, light);
    }
    // For a light just removed from its world the list is already empty and this does nothing.
    LightDestroyTies(light);
    light->object.syncCallback = ext->oldSync;
    return object;
}

void *WorldLightCopy(void *dst, const void *src, RwInt32 offset, RwInt32)
{
    if (RpWorld *world = _rpWorldObjExt<WorldLightExt>(src, offset)->world)
        RpWorldAddLight(world, static_cast<RpLight *>(dst));
    return dst;
}

/* --- Module --- */

void *WorldObjectOpen(void *instance, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    _rpWorldObjModule.globalsOffset = offset;
    RPWORLDOBJGLOBAL(tieFreeList) = RwFreeListCreateAndPreallocateSpace(
        static_cast<RwInt32>(sizeof(RpTie)), tieBlockSize, alignof(RpTie), tiePrealloc, &tieFreeListSpace);
    if (!RPWORLDOBJGLOBAL(tieFreeList))
        return nullptr;
    RPWORLDOBJGLOBAL(lightTieFreeList) =
        RwFreeListCreateAndPreallocateSpace(static_cast<RwInt32>(sizeof(RpLightTie)), lightTieBlockSize,
                                            alignof(RpLightTie), lightTiePrealloc, &lightTieFreeListSpace);
    // The atomic tie list already exists at this point and is destroyed again, so a failed opening
    // leaves neither list behind.
    if (!RPWORLDOBJGLOBAL(lightTieFreeList))
    {
        RwFreeListDestroy(RPWORLDOBJGLOBAL(tieFreeList));
        RPWORLDOBJGLOBAL(tieFreeList) = nullptr;
        return nullptr;
    }
    // Starting at 1 gives atomics created before the first camera update a stamp of 0.
    RWSRCGLOBAL(renderFrame) = 1;
    RPWORLDOBJGLOBAL(clumpFrustumStamp) = 0;
    _rpWorldObjModule.numInstances++;
    return instance;
}

// Ties live in these lists' blocks, so atomics and lights must have given theirs back before the
// module closes. The pointers are cleared so that TieAtomic and TieLight report a missing list
// instead of using a destroyed one.
void *WorldObjectClose(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    if (RPWORLDOBJGLOBAL(lightTieFreeList))
        RwFreeListDestroy(RPWORLDOBJGLOBAL(lightTieFreeList));
    RPWORLDOBJGLOBAL(lightTieFreeList) = nullptr;
    if (RPWORLDOBJGLOBAL(tieFreeList))
        RwFreeListDestroy(RPWORLDOBJGLOBAL(tieFreeList));
    RPWORLDOBJGLOBAL(tieFreeList) = nullptr;
    _rpWorldObjModule.numInstances--;
    return instance;
}

/* --- Clump members --- */

RpAtomic *WorldAddClumpAtomic(RpAtomic *atomic, void *world)
{
    RpWorldAddAtomic(static_cast<RpWorld *>(world), atomic);
    return atomic;
}

RpLight *WorldAddClumpLight(RpLight *light, void *world)
{
    RpWorldAddLight(static_cast<RpWorld *>(world), light);
    return light;
}

RwCamera *WorldAddClumpCamera(RwCamera *camera, void *world)
{
    RpWorldAddCamera(static_cast<RpWorld *>(world), camera);
    return camera;
}

// A member may have been taken out on its own or put in another world since the clump was added.
// Testing first skips it without the report RpWorldRemoveAtomic would make; lights and cameras are
// handled alike.
RpAtomic *WorldRemoveClumpAtomic(RpAtomic *atomic, void *world)
{
    if (RpAtomicGetWorld(atomic) == world)
        RpWorldRemoveAtomic(static_cast<RpWorld *>(world), atomic);
    return atomic;
}

RpLight *WorldRemoveClumpLight(RpLight *light, void *world)
{
    if (RpLightGetWorld(light) == world)
        RpWorldRemoveLight(static_cast<RpWorld *>(world), light);
    return light;
}

RwCamera *WorldRemoveClumpCamera(RwCamera *camera, void *world)
{
    if (RwCameraGetWorld(camera) == world)
        RpWorldRemoveCamera(static_cast<RpWorld *>(world), camera);
    return camera;
}

/* --- Marker walks over a sector's tie lists --- */

void LinkAfter(RwLLLink *link, RwLLLink *marker)
{
    marker->next = link->next;
    marker->prev = link;
    link->next->prev = marker;
    link->next = marker;
}

/* Calls callback on each object tied into a sector list until it gives null; a marker tie linked
 * after the current entry keeps the walk's place, so the callback may remove or re-tie the object
 * it was given. False when the callback stopped the walk. */
template <typename Tie, typename Object>
bool ForAllTied(RwLinkList *list, Object *Tie::*object, Object *(*callback)(Object *, void *), void *data)
{
    // The zeroed marker has a null object, and that is how a nested walk over the same list
    // recognises and skips it.
    Tie marker = {};
    RwLLLink *end = rwLinkListGetTerminator(list);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != end;)
    {
        Object *tied = rwLLLinkGetData(link, Tie, inSectorLink)->*object;
        LinkAfter(link, &marker.inSectorLink);
        if (tied && !callback(tied, data))
        {
            // The marker lives on this function's stack, so it must leave the list on every way
            // out.
            rwLinkListRemoveLLLink(&marker.inSectorLink);
            return false;
        }
        // The next entry is taken from the marker because link may have been freed by the
        // callback. In a list A, B where the callback removes A, the marker still leads to B.
        link = rwLLLinkGetNext(&marker.inSectorLink);
        rwLinkListRemoveLLLink(&marker.inSectorLink);
    }
    return true;
}

bool ForAllTiedAtomics(RwLinkList *list, RpAtomicCallBack callback, void *data)
{
    return ForAllTied(list, &RpTie::atomic, callback, data);
}

bool ForAllTiedLights(RwLinkList *list, RpLightCallBack callback, void *data)
{
    return ForAllTied(list, &RpLightTie::light, callback, data);
}

} // namespace

const RwInt32 _rpWorldObjModuleDataSize = sizeof(rpWorldObjGlobals);

/* --- Registration --- */

RwInt32 _rpWorldObjRegisterModule(void)
{
    return RwEngineRegisterPlugin(_rpWorldObjModuleDataSize, rwID_WORLDOBJMODULE, WorldObjectOpen,
                                  WorldObjectClose);
}

// The returned offset is what WORLDATOMICEXT relies on, so registration has to come before atomics
// are created. The clump and light versions below carry the same condition.
RwInt32 _rpWorldObjRegisterAtomicExtension(void)
{
    _rpWorldAtomicExtOffset = RpAtomicRegisterPlugin(sizeof(WorldAtomicExt), rwID_WORLDOBJMODULE, WorldAtomicInit,
                                                     WorldAtomicDeInit, WorldAtomicCopy);
    return _rpWorldAtomicExtOffset;
}

RwInt32 _rpWorldObjRegisterClumpExtension(void)
{
    _rpWorldClumpExtOffset = RpClumpRegisterPlugin(sizeof(WorldClumpExt), rwID_WORLDOBJMODULE, WorldClumpInit,
                                                   WorldClumpDeInit, WorldClumpCopy);
    return _rpWorldClumpExtOffset;
}

RwInt32 _rpWorldObjRegisterLightExtension(void)
{
    _rpWorldLightExtOffset = RpLightRegisterPlugin(sizeof(WorldLightExt), rwID_WORLDOBJMODULE, WorldLightInit,
                                                   WorldLightDeInit, WorldLightCopy);
    return _rpWorldLightExtOffset;
}

// Read when WorldObjectOpen creates the list, so new values have no effect on a list that already
// exists.
void _rpTieSetFreeListParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    tieBlockSize = blockSize;
    tiePrealloc = numBlocksToPrealloc;
}

void _rpLightTieSetFreeListParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    lightTieBlockSize = blockSize;
    lightTiePrealloc = numBlocksToPrealloc;
}

/* --- The box walk --- */

bool _rpWorldForAllSectorsInBox(RpSector *root, const RwBBox *box, bool (*visit)(RpWorldSector *sector, void *data),
                                void *data)
{
    RpSector *stack[rpWORLDMAXBSPDEPTH + 1];
    RwInt32 top = 0;
    RpSector *node = root;
    while (node)
    {
        if (node->type < 0)
        {
            if (!visit(reinterpret_cast<RpWorldSector *>(node), data))
                return false;
            node = top > 0 ? stack[top--] : nullptr;
            continue;
        }
        const auto *plane = reinterpret_cast<const RpPlaneSector *>(node);
        // The plane's type is a byte offset into a vector: 8 gives component 2, which is z.
        const size_t axis = static_cast<size_t>(plane->type) / sizeof(RwReal);
        // Both comparisons are strict, so a box just touching a bound does not enter that side.
        // With leftValue 12 and rightValue 8, a box from 9 to 11 takes both sides. With leftValue
        // 10 and rightValue 20, a box from 12 to 18 lies in the gap, takes neither, and the walk
        // resumes from the stack.
        const bool goLeft = (&box->inf.x)[axis] < plane->leftValue;
        const bool goRight = (&box->sup.x)[axis] > plane->rightValue;
        if (goLeft && goRight)
        {
            // The stack has room for indices 1 to rpWORLDMAXBSPDEPTH, so this test keeps the push
            // below inside the array.
            if (top >= rpWORLDMAXBSPDEPTH)
            {
                RWMESSAGE("The world's sector tree is deeper than %d planes: the walk stops", rpWORLDMAXBSPDEPTH);
                return true;
            }
            stack[++top] = plane->rightSubTree;
            node = plane->leftSubTree;
        }
        else if (goLeft)
            node = plane->leftSubTree;
        else if (goRight)
            node = plane->rightSubTree;
        else
            node = top > 0 ? stack[top--] : nullptr;
    }
    return true;
}

/* --- Ties --- */

RwBool _rpTieDestroy(RpTie *tie)
{
    RWFUNCTION();
    if (tie->atomic && tie->sector)
    {
        rwLinkListRemoveLLLink(&tie->inSectorLink);
        rwLinkListRemoveLLLink(&tie->inAtomicLink);
        RwFreeListFree(RPWORLDOBJGLOBAL(tieFreeList), tie);
    }
    return TRUE;
}

// Follows the same rule as _rpTieDestroy, with the light's link and the light tie free list.
RwBool _rpLightTieDestroy(RpLightTie *tie)
{
    RWFUNCTION();
    if (tie->light && tie->sector)
    {
        rwLinkListRemoveLLLink(&tie->inSectorLink);
        rwLinkListRemoveLLLink(&tie->inLightLink);
        RwFreeListFree(RPWORLDOBJGLOBAL(lightTieFreeList), tie);
    }
    return TRUE;
}

/* --- Atomics --- */

RpWorld *RpWorldAddAtomic(RpWorld *world, RpAtomic *atomic)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(atomic, nullptr);
    WorldAtomicExt *ext = WORLDATOMICEXT(atomic);
    RWASSERTRETM(!ext->world, "!atomicExt->world", nullptr);
    if (RwFrame *frame = RpAtomicGetFrame(atomic))
        RwFrameUpdateObjects(frame);
    ext->world = world;
    return world;
}

RpWorld *RpWorldRemoveAtomic(RpWorld *world, RpAtomic *atomic)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(atomic, nullptr);
    WorldAtomicExt *ext = WORLDATOMICEXT(atomic);
    RWASSERTRETM(ext->world == world, "atomicExt->world == world", nullptr);
    // The atomic's cached resource entry is released on leaving the world, and the pointer cleared
    // so it is not freed a second time.
    if (atomic->repEntry)
        RwResourcesFreeResEntry(atomic->repEntry);
    atomic->repEntry = nullptr;
    AtomicDestroyTies(atomic);
    ext->world = nullptr;
    return world;
}

RpWorld *RpAtomicGetWorld(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(atomic, nullptr);
    return WORLDATOMICEXT(atomic)->world;
}

// Visits sectors through the atomic's ties, so it finds none before the first synchronisation in a
// world. The successor is read before the callback, which may therefore drop the current tie but
// must leave the following one in place.
RpAtomic *RpAtomicForAllWorldSectors(RpAtomic *atomic, RpWorldSectorCallBack callback, void *data)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(atomic, nullptr);
    RWASSERTRET(callback, atomic);
    RwLLLink *end = rwLinkListGetTerminator(&atomic->sectorTies);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&atomic->sectorTies); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        if (!callback(rwLLLinkGetData(link, RpTie, inAtomicLink)->sector, data))
            break;
        link = next;
    }
    return atomic;
}

/* --- Lights --- */

RpWorld *RpWorldAddLight(RpWorld *world, RpLight *light)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(light, nullptr);
    WorldLightExt *ext = WORLDLIGHTEXT(light);
    RWASSERTRETM(!ext->world, "!lightExt->world", nullptr);
    ext->world = world;
    if (rpLightTypeIsLocal(RpLightGetType(light)))
    {
        if (RwFrame *frame = RpLightGetFrame(light))
            RwFrameUpdateObjects(frame);
        rwLinkListAddLLLink(&world->lightList, &light->inWorldLink);
    }
    else
        rwLinkListAddLLLink(&world->directionalLightList, &light->inWorldLink);
    return world;
}

// No type test is needed, because the light uses the same link in whichever world list holds it.
// The link is initialised after unlinking so that it no longer points into that list.
RpWorld *RpWorldRemoveLight(RpWorld *world, RpLight *light)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(light, nullptr);
    WorldLightExt *ext = WORLDLIGHTEXT(light);
    RWASSERTRETM(world == ext->world, "world == lightExt->world", nullptr);
    ext->world = nullptr;
    LightDestroyTies(light);
    rwLinkListRemoveLLLink(&light->inWorldLink);
    rwLLLinkInitialize(&light->inWorldLink);
    return world;
}

RpWorld *RpLightGetWorld(const RpLight *light)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(light, nullptr);
    return WORLDLIGHTEXT(light)->world;
}

RpLight *RpLightForAllWorldSectors(RpLight *light, RpWorldSectorCallBack callback, void *data)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(light, nullptr);
    RWASSERTRET(callback, light);
    // A light that is not local has no ties and reaches the whole world, so every sector of its
    // world is visited. In no world it visits none.
    if (!rpLightTypeIsLocal(RpLightGetType(light)))
    {
        if (RpWorld *world = WORLDLIGHTEXT(light)->world)
            RpWorldForAllWorldSectors(world, callback, data);
        return light;
    }
    RwLLLink *end = rwLinkListGetTerminator(&light->sectorTies);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&light->sectorTies); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        if (!callback(rwLLLinkGetData(link, RpLightTie, inLightLink)->sector, data))
            break;
        link = next;
    }
    return light;
}

/* --- Clumps --- */

RpWorld *RpWorldAddClump(RpWorld *world, RpClump *clump)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(clump, nullptr);
    RwFrame *frame = RpClumpGetFrame(clump);
    WorldClumpExt *ext = WORLDCLUMPEXT(clump);
    RWASSERTRETM(!ext->world, "!clumpExt->world", nullptr);

    rwLinkListAddLLLink(&world->clumpList, &clump->inWorldLink);
    world->numClumpsInWorld++;
    ext->world = world;
    RpClumpForAllAtomics(clump, WorldAddClumpAtomic, world);
    RpClumpForAllLights(clump, WorldAddClumpLight, world);
    RpClumpForAllCameras(clump, WorldAddClumpCamera, world);
    if (frame)
    {
        // The matrix flags are worked out again from its present contents, with the default
        // tolerance, before world matrices are built from it.
        RwMatrixOptimize(RwFrameGetMatrix(frame), nullptr);
        RwFrameUpdateObjects(frame);
    }
    // Marks the clump as seen by a frustum walk in progress, so one added from a callback waits
    // for the next walk.
    ext->frustumStamp = RPWORLDOBJGLOBAL(clumpFrustumStamp);
    return world;
}

// A clump in no world records its own error code, whereas one in a different world trips the
// assertion. Both return null before anything has changed.
RpWorld *RpWorldRemoveClump(RpWorld *world, RpClump *clump)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(clump, nullptr);
    WorldClumpExt *ext = WORLDCLUMPEXT(clump);
    if (!ext->world)
    {
        RWWORLDERROR(E_RP_WORLD_CLUMPNOTINWORLD);
        return nullptr;
    }
    RWASSERTRETM(ext->world == world, "clumpExt->world == world", nullptr);

    world->numClumpsInWorld--;
    // currentClumpLink is a position held in the world's clump list. If it rests on the clump
    // being removed it moves to the next link, as it would otherwise point at an entry outside the
    // list.
    if (world->currentClumpLink == &clump->inWorldLink)
        world->currentClumpLink = rwLLLinkGetNext(&clump->inWorldLink);
    rwLinkListRemoveLLLink(&clump->inWorldLink);
    rwLLLinkInitialize(&clump->inWorldLink);
    // Members go while the clump's own world is still recorded; each one is tested against the
    // world passed in, not against the clump.
    RpClumpForAllAtomics(clump, WorldRemoveClumpAtomic, world);
    RpClumpForAllLights(clump, WorldRemoveClumpLight, world);
    RpClumpForAllCameras(clump, WorldRemoveClumpCamera, world);
    ext->world = nullptr;
    return world;
}

RpWorld *RpClumpGetWorld(const RpClump *clump)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(clump, nullptr);
    return WORLDCLUMPEXT(clump)->world;
}

/* --- Sector walks --- */

RpWorldSector *RpWorldSectorForAllAtomics(RpWorldSector *sector, RpAtomicCallBack callback, void *data)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(sector, nullptr);
    RWASSERTRET(callback, sector);
    if (ForAllTiedAtomics(&sector->collAtomicsInWorldSector, callback, data))
        ForAllTiedAtomics(&sector->noCollAtomicsInWorldSector, callback, data);
    return sector;
}

RpWorldSector *RpWorldSectorForAllCollisionAtomics(RpWorldSector *sector, RpAtomicCallBack callback, void *data)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(sector, nullptr);
    RWASSERTRET(callback, sector);
    ForAllTiedAtomics(&sector->collAtomicsInWorldSector, callback, data);
    return sector;
}

/* The global phase reads each light's successor before its callback instead of linking a bare
 * marker into the world's list, which every other walk of that list would take for a light. */
RpWorldSector *RpWorldSectorForAllLights(RpWorldSector *sector, RpLightCallBack callback, void *data)
{
    RWAPIFUNCTION();
    WORLDOBJMODULECHECK();
    RWASSERTRET(sector, nullptr);
    RWASSERTRET(callback, sector);
    if (!ForAllTiedLights(&sector->lightsInWorldSector, callback, data))
        return sector;
    if (RpWorld *world = RpWorldSectorGetWorld(sector))
        _rpWorldForAllListedLights(&world->directionalLightList, callback, data);
    return sector;
}

// Takes the world from the engine's current world, which WorldCameraBeginUpdate sets and
// WorldCameraEndUpdate clears, so it belongs between the two. With no current world the assertion
// reports it and no light is visited.
RwBool _rpWorldForAllGlobalLights(RpLightCallBack callback, void *data)
{
    RWFUNCTION();
    RWASSERTRET(callback, TRUE);
    auto *world = static_cast<RpWorld *>(RWSRCGLOBAL(curWorld));
    RWASSERTRETM(world, "RWSRCGLOBAL(curWorld)", TRUE);
    _rpWorldForAllListedLights(&world->directionalLightList, callback, data);
    return TRUE;
}

// Covers the sector's tied lights alone. Together with _rpWorldForAllGlobalLights it lets a caller
// handle the directional lights once and the local ones for each sector.
RpWorldSector *_rpWorldSectorForAllLocalLights(RpWorldSector *sector, RpLightCallBack callback, void *data)
{
    RWFUNCTION();
    RWASSERTRET(sector, nullptr);
    RWASSERTRET(callback, sector);
    ForAllTiedLights(&sector->lightsInWorldSector, callback, data);
    return sector;
}
