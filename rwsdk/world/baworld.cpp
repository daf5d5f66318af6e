/* Worlds: the world module's open and close, creation and destruction, lock
 * and unlock, the walks, the registry of worlds and the boxes.
 *
 * The module's data holds the free list of world registration entries and
 * the list of registered worlds. Opening also builds the platform's default
 * pipelines; an open that fails after building them takes them down again,
 * so a failed start leaves no pipeline behind and no slot pointing at one. */
#include <limits>

#include "bapipew.h"
#include "rpworldpriv.h"

// Builds, looks after and takes apart static worlds whose sectors form a tree of splitting planes
// with world sectors as leaves. Opening the module sets up the pipelines and the world registry
// that the rest relies on. A new world gets its plug-in data first, is then registered and is
// unlocked last. Unlocking turns each leaf's polygons into a mesh header and locking destroys it
// again, so a null mesh pointer is what marks a leaf as locked. Destruction empties the world of
// lights and clumps, unregisters and locks it, and only then releases materials, sectors and the
// world record.
RwModuleInfo _rpWorldModule;

// The size starts at the bare record and grows with each plug-in, so worlds are allocated with
// sizeOfStruct from here and not with sizeof(RpWorld).
RwPluginRegistry worldTKList = rwPLUGINREGISTRYINIT(sizeof(RpWorld));

namespace
{

RwFreeList worldRegFreeListSpace;
constexpr RwInt32 kWorldRegEntriesPerBlock = 8;

/* --- Destruction --- */

void SectorDestroyAtomicTies(RwLinkList *list)
{
    // The first tie is fetched afresh on each turn, so the loop ends only because destroying a tie
    // takes it off this list. An atomic tied to several sectors has its world cleared once per
    // tie, which does no harm.
    while (!rwLinkListEmpty(list))
    {
        RpTie *tie = rwLLLinkGetData(rwLinkListGetFirstLLLink(list), RpTie, inSectorLink);
        WorldAtomicExt *ext = WORLDATOMICEXT(tie->atomic);
        ext->world = nullptr;
        _rpTieDestroy(tie);
    }
}

// Releases what hangs on a sector but not its arrays, so the plug-in destructors at the end still
// find vertices and polygons in place, while the platform instance and the ties are already gone.
// The mesh is not handled here: RpWorldLock must have run before.
void SectorDeinstance(RpWorldSector *sector)
{
    if (sector->repEntry)
        RwResourcesFreeResEntry(sector->repEntry);
    sector->repEntry = nullptr;
    /* Lights and clumps have left the world by now; what is still tied is an atomic added on its
     * own, which leaves the world with its ties. */
    SectorDestroyAtomicTies(&sector->collAtomicsInWorldSector);
    SectorDestroyAtomicTies(&sector->noCollAtomicsInWorldSector);
    RwLinkList *lights = &sector->lightsInWorldSector;
    while (!rwLinkListEmpty(lights))
        _rpLightTieDestroy(rwLLLinkGetData(rwLinkListGetFirstLLLink(lights), RpLightTie, inSectorLink));
    _rwPluginRegistryDeInitObject(&sectorTKList, sector);
}

void SectorFreeArrays(RpWorldSector *sector)
{
    RwFree(sector->vertices);
    RwFree(sector->normals);
    RwFree(sector->preLitLum);
    RwFree(sector->polygons);
    for (RwTexCoords *set : sector->texCoords)
        RwFree(set);
}

/* Depth-first, left then right; the depth is bounded by the tree's checks at reading and the
 * single sector of a created world. */
void WorldSectorDestroyRecurse(RpSector *sector, bool singleBlock)
{
    if (!sector)
        return;
    // This kind is negative too, so it has to be tested before the general leaf case. Such a
    // record is released without any look at its ties, plug-in data or arrays.
    if (sector->type == rpWORLDSECTORFREEONLY)
    {
        // In a single-block world the sector lies inside the world's own allocation, so it must
        // not be freed by itself; RpWorldDestroy frees the whole block at the end.
        if (!singleBlock)
            RwFree(sector);
        return;
    }
    if (sector->type < 0)
    {
        auto *worldSector = reinterpret_cast<RpWorldSector *>(sector);
        SectorDeinstance(worldSector);
        if (!singleBlock)
        {
            SectorFreeArrays(worldSector);
            RwFree(worldSector);
        }
        return;
    }
    auto *plane = reinterpret_cast<RpPlaneSector *>(sector);
    // Both subtrees go first because their pointers are read from this plane record, which is
    // freed below.
    WorldSectorDestroyRecurse(plane->leftSubTree, singleBlock);
    WorldSectorDestroyRecurse(plane->rightSubTree, singleBlock);
    if (!singleBlock)
        RwFree(plane);
}

/* --- Unlock --- */

/* Feeds the sector's polygons to the build mesh; false (E_RW_NOMEM) when the numbering lists
 * cannot be had or a triangle cannot be added. A polygon naming an empty or missing material
 * slot is reported and skipped. */
bool FillSectorBuildMesh(const RpWorld *world, const RpWorldSector *sector, RpBuildMesh *buildMesh)
{
    const RwInt32 numMaterials = world->matList.numMaterials;
    RpBuildMeshNumbering numbering;
    if (!_rpBuildMeshNumberingOpen(&numbering, numMaterials))
        return false;
    bool ok = true;
    const RwUInt32 numPolygons = sector->polygons ? sector->numPolygons : 0;   // native sectors have none here
    for (RwUInt32 p = 0; p < numPolygons && ok; p++)
    {
        const RpPolygon *polygon = &sector->polygons[p];
        const RwInt32 slot = sector->matListWindowBase + polygon->matIndex;
        // Both parts of the slot are unsigned 16-bit values, so it cannot be negative and only the
        // upper end needs a test. With a window base of 4 and a matIndex of 2 the slot is 6, which
        // a world of 6 materials (slots 0 to 5) does not have.
        RpMaterial *material = slot < numMaterials ? world->matList.materials[slot] : nullptr;
        if (!material)
        {
            RWMESSAGE("All polygons in a world must have materials assigned to unlock the world");
            // The flag ok stays true here, so a polygon without a material is left out of the mesh
            // but does not make the unlock fail.
            continue;
        }
        // The material comes from the world-wide slot, while the index handed along stays the
        // sector's own, relative to matListWindowBase.
        ok = _rpBuildMeshAddMaterialTriangle(buildMesh, &numbering, material, polygon->vertIndex[0],
                                             polygon->vertIndex[1], polygon->vertIndex[2],
                                             polygon->matIndex) != nullptr;
    }
    // Reached after a failed addition as well, because the loop ends through its condition and not
    // by a return; the numbering lists are thus closed on both outcomes.
    _rpBuildMeshNumberingClose(&numbering);
    return ok;
}

// Gives a locked sector its mesh header. On failure the build mesh is destroyed and sector->mesh
// is left as it was, so the sector still counts as locked and a later unlock tries it again.
bool WorldBuildMeshAtomicSector(const RpWorld *world, RpWorldSector *sector)
{
    RpBuildMesh *buildMesh = _rpBuildMeshCreate(sector->numPolygons);
    if (!buildMesh)
        return false;
    // Without materials the build mesh stays empty but still goes through _rpMeshOptimise, so the
    // sector gets a header. The single empty sector of a newly created world takes this path,
    // without a message.
    if (world->matList.numMaterials == 0)
    {
        if (sector->numPolygons > 0)
            RWMESSAGE("Must have materials assigned to polygons to unlock the world");
    }
    else if (!FillSectorBuildMesh(world, sector, buildMesh))
    {
        _rpBuildMeshDestroy(buildMesh);
        return false;
    }
    RpMeshHeader *header = _rpMeshOptimise(buildMesh, (world->flags & rpWORLDSTRIPMESHES) ? 1 : 0);
    if (!header)
    {
        _rpBuildMeshDestroy(buildMesh);
        return false;
    }
    sector->mesh = header;
    return true;
}

/* --- Registry --- */

RpWorldSector *WorldFindSector(RpWorldSector *sector, void *data)
{
    // The caller passes two slots: the sector looked for in the first and null in the second,
    // which is filled on a match. Returning null then ends the walk early.
    auto *search = static_cast<const RpWorldSector **>(data);
    if (sector == search[0])
    {
        search[1] = sector;
        return nullptr;
    }
    return sector;
}

} // namespace

const RwInt32 _rpWorldModuleDataSize = sizeof(rpWorldGlobals);

/* --- Module --- */

void *WorldOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Set before the first use of RPWORLDGLOBAL, which finds the module's data through this
    // offset.
    _rpWorldModule.globalsOffset = offset;
    // Cleared before anything can fail, so an open that fails leaves null here, the value
    // WorldClose tests for.
    RPWORLDGLOBAL(worldRegFreeList) = nullptr;
    if (!_rpWorldPipelineOpen())
        return nullptr;

    RwFreeList *freeList = RwFreeListCreateAndPreallocateSpace(static_cast<RwInt32>(sizeof(WorldRegEntry)),
                                                               kWorldRegEntriesPerBlock, 4, 1,
                                                               &worldRegFreeListSpace);
    if (!freeList)
    {
        _rpWorldPipelineClose();
        return nullptr;
    }
    RPWORLDGLOBAL(worldRegFreeList) = freeList;
    rwLinkListInitialize(&RPWORLDGLOBAL(worldRegList));
    // Counted only once everything has succeeded. World creation asserts that this is not zero,
    // and plug-in registration asserts that it still is.
    _rpWorldModule.numInstances++;
    return instance;
}

void *WorldClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RPWORLDGLOBAL(worldRegFreeList))
        RwFreeListDestroy(RPWORLDGLOBAL(worldRegFreeList));
    RPWORLDGLOBAL(worldRegFreeList) = nullptr;
    _rpWorldPipelineClose();
    _rpWorldModule.numInstances--;
    return instance;
}

/* --- Walks over the tree --- */

RwBool _rpWorldWalkLeaves(RpSector *root, bool (*visit)(RpWorldSector *sector, void *data), void *data)
{
    // Holds the right subtrees still to be visited. The result is FALSE only when this stack would
    // overflow; a visitor that stops the walk still yields TRUE, so callers who care must record
    // the stop in their own data.
    RpSector *stack[rpWORLDMAXBSPDEPTH + 1];
    RwInt32 top = 0;
    RpSector *sector = root;
    // Leaves come in left-to-right order. For a root with leaf A on the left and a plane over B
    // and C on the right, the right plane is pushed, A is visited, the plane is popped, C is
    // pushed, B is visited, then C is popped and visited, and the empty stack ends the loop.
    while (sector)
    {
        if (sector->type < 0)
        {
            if (!visit(reinterpret_cast<RpWorldSector *>(sector), data))
                return TRUE;
            sector = top > 0 ? stack[top--] : nullptr;
            continue;
        }
        auto *plane = reinterpret_cast<RpPlaneSector *>(sector);
        // The limit applies to pending right subtrees. Going left adds one, while a right subtree
        // is popped before it is entered, so a chain that only continues to the right never holds
        // more than one entry.
        if (top >= rpWORLDMAXBSPDEPTH)
        {
            RWMESSAGE("The world's sector tree is deeper than %d planes: the walk stops", rpWORLDMAXBSPDEPTH);
            return FALSE;
        }
        stack[++top] = plane->rightSubTree;
        sector = plane->leftSubTree;
    }
    return TRUE;
}

RpWorld *RpWorldForAllWorldSectors(RpWorld *world, RpWorldSectorCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(callback, world);
    // The visitor is a plain function pointer, so its lambda cannot capture anything; the callback
    // and its data travel through this record instead.
    struct Walk
    {
        RpWorldSectorCallBack callback;
        void *data;
    } walk = {callback, data};
    _rpWorldWalkLeaves(world->rootSector,
                       [](RpWorldSector *sector, void *state) {
                           auto *w = static_cast<Walk *>(state);
                           return w->callback(sector, w->data) != nullptr;
                       },
                       &walk);
    // The world comes back whether the walk finished, was stopped by the callback or met too deep
    // a tree, so a caller learns of a stop only through its own data.
    return world;
}

RpWorld *RpWorldForAllClumps(RpWorld *world, RpClumpCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(callback, world);
    RwLLLink *end = rwLinkListGetTerminator(&world->clumpList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&world->clumpList); link != end;)
    {
        // Read before the callback runs, so the callback may take the current clump out of the
        // world, as WorldRemoveClump does. It must not remove the following clump, whose link is
        // already held here.
        RwLLLink *next = rwLLLinkGetNext(link);
        if (!callback(rwLLLinkGetData(link, RpClump, inWorldLink), data))
            break;
        link = next;
    }
    return world;
}

// Tells a finished list from a stopped one, so that RpWorldForAllLights does not go on to the
// second list after a callback has returned null.
bool _rpWorldForAllListedLights(RwLinkList *list, RpLightCallBack callback, void *data)
{
    RwLLLink *end = rwLinkListGetTerminator(list);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        if (!callback(rwLLLinkGetData(link, RpLight, inWorldLink), data))
            return false;
        link = next;
    }
    return true;
}

RpWorld *RpWorldForAllLights(RpWorld *world, RpLightCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(callback, world);
    if (_rpWorldForAllListedLights(&world->directionalLightList, callback, data))
        _rpWorldForAllListedLights(&world->lightList, callback, data);
    return world;
}

RpWorld *RpWorldForAllMaterials(RpWorld *world, RpMaterialCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(callback, world);
    for (RwInt32 i = 0; i < world->matList.numMaterials; i++)
    {
        // An empty slot is passed on as it stands, so the callback has to expect a null material.
        if (!callback(world->matList.materials[i], data))
            break;
    }
    return world;
}

/* --- Life cycle --- */

namespace
{

RpLight *WorldRemoveLight(RpLight *light, void *world)
{
    RpWorldRemoveLight(static_cast<RpWorld *>(world), light);
    // The result must not be null, or the walk would stop with lights still in the world.
    return light;
}

RpClump *WorldRemoveClump(RpClump *clump, void *world)
{
    RpWorldRemoveClump(static_cast<RpWorld *>(world), clump);
    return clump;
}

} // namespace

RpWorld *RpWorldCreate(RwBBox *boundingBox)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpWorldModule.numInstances, "worldModule.numInstances");
    RWASSERTRET(boundingBox, nullptr);
    RWASSERTM(boundingBox->sup.x >= boundingBox->inf.x && boundingBox->sup.y >= boundingBox->inf.y &&
                  boundingBox->sup.z >= boundingBox->inf.z,
              "boundingBox->sup >= boundingBox->inf");

    auto *world = static_cast<RpWorld *>(RwMalloc(static_cast<size_t>(worldTKList.sizeOfStruct)));
    if (!world)
    {
        RWWORLDERROR(E_RW_NOMEM, worldTKList.sizeOfStruct);
        return nullptr;
    }
    rwObjectInitialize(world, rwWORLDTYPE, 0);
    _rpMaterialListInitialize(&world->matList);
    world->renderOrder = 2;
    world->flags = 0;

    // One leaf serves as the whole tree. Its type is negative, which is how the walks tell it from
    // a plane sector.
    auto *sector = static_cast<RpWorldSector *>(RwMalloc(static_cast<size_t>(sectorTKList.sizeOfStruct)));
    if (!sector)
    {
        RWWORLDERROR(E_RW_NOMEM, sectorTKList.sizeOfStruct);
        RwFree(world);
        return nullptr;
    }
    sector->type = rpWORLDSECTOR;
    sector->polygons = nullptr;
    sector->vertices = nullptr;
    sector->normals = nullptr;
    for (RwTexCoords *&set : sector->texCoords)
        set = nullptr;
    sector->preLitLum = nullptr;
    sector->repEntry = nullptr;
    // Null marks the sector as locked, so the RpWorldUnlock at the end of creation builds its
    // header.
    sector->mesh = nullptr;
    sector->pipeline = nullptr;
    rwLinkListInitialize(&sector->collAtomicsInWorldSector);
    rwLinkListInitialize(&sector->noCollAtomicsInWorldSector);
    rwLinkListInitialize(&sector->lightsInWorldSector);
    sector->numVertices = 0;
    sector->numPolygons = 0;
    sector->matListWindowBase = 0;
    sector->boundingBox = *boundingBox;
    // There is no geometry to fit a box around yet, so the tight box starts out equal to the
    // region.
    sector->tightBoundingBox = *boundingBox;

    world->rootSector = reinterpret_cast<RpSector *>(sector);
    world->numTexCoordSets = 0;
    world->worldOrigin = {0.0f, 0.0f, 0.0f};
    world->boundingBox = *boundingBox;
    world->numClumpsInWorld = 0;
    rwLinkListInitialize(&world->clumpList);
    rwLinkListInitialize(&world->lightList);
    rwLinkListInitialize(&world->directionalLightList);
    // The terminator is the one position an empty list has, so this must follow the initialisation
    // of clumpList.
    world->currentClumpLink = rwLinkListGetTerminator(&world->clumpList);
    world->renderCallBack = _rpSectorDefaultRenderCallBack;
    world->pipeline = nullptr;

    /* A failing constructor has undone its registry's constructions; the world is taken
     * down without running destructors that have nothing to undo. */
    if (!_rwPluginRegistryInitObject(&worldTKList, world))
    {
        RwFree(sector);
        RwFree(world);
        return nullptr;
    }
    if (!_rwPluginRegistryInitObject(&sectorTKList, sector))
    {
        // The sector's own constructions have been undone by the failing call, but the world's
        // succeeded and still need their destructors.
        _rwPluginRegistryDeInitObject(&worldTKList, world);
        RwFree(sector);
        RwFree(world);
        return nullptr;
    }
    // Done before the unlock, so that a failed unlock can be undone by the ordinary
    // RpWorldDestroy, which expects a complete world.
    _rpWorldRegisterWorld(world, static_cast<RwUInt32>(worldTKList.sizeOfStruct));

    if (!RpWorldUnlock(world))
    {
        RpWorldDestroy(world);
        return nullptr;
    }
    return world;
}

RwBool RpWorldDestroy(RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, FALSE);

    /* Objects still in the world leave it; each loses its place in the world's lists. */
    if (!rwLinkListEmpty(&world->lightList) || !rwLinkListEmpty(&world->directionalLightList))
    {
        RWMESSAGE("Lights still exist in the world when world was destroyed");
        RpWorldForAllLights(world, WorldRemoveLight, world);
    }
    if (!rwLinkListEmpty(&world->clumpList))
    {
        RWMESSAGE("Clumps still exist in the world when world was destroyed");
        RpWorldForAllClumps(world, WorldRemoveClump, world);
    }

    // The current world must not go on pointing at a record that is about to be freed.
    if (RWSRCGLOBAL(curWorld) == world)
        RWSRCGLOBAL(curWorld) = nullptr;
    _rpWorldUnregisterWorld(world);
    // Destroys the meshes while the tree still stands; the sector destruction below does not
    // release them.
    RpWorldLock(world);
    _rpMaterialListDeinitialize(&world->matList);
    WorldSectorDestroyRecurse(world->rootSector, (rwObjectGetPrivateFlags(world) & rpWORLDSINGLEMALLOC) != 0);
    // The world's plug-in destructors run after the sectors are gone, so they must not follow
    // rootSector.
    _rwPluginRegistryDeInitObject(&worldTKList, world);
    // For a single-block world this also releases the sectors and their arrays, which were only
    // stripped of their ties and plug-in data above.
    RwFree(world);
    return TRUE;
}

RpWorld *RpWorldLock(RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    _rpWorldWalkLeaves(world->rootSector,
                       [](RpWorldSector *sector, void *) {
                           // A sector already locked is passed over, so locking twice has no
                           // further effect.
                           if (sector->mesh)
                           {
                               _rpMeshDestroy(sector->mesh);
                               sector->mesh = nullptr;
                           }
                           return true;
                       },
                       nullptr);
    return world;
}

RpWorld *RpWorldUnlock(RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    struct Unlock
    {
        RpWorld *world;
        bool ok;
    } unlock = {world, true};
    const RwBool whole = _rpWorldWalkLeaves(world->rootSector,
                                            [](RpWorldSector *sector, void *state) {
                                                auto *u = static_cast<Unlock *>(state);
                                                // Sectors that still have a mesh are kept as they
                                                // are. The first failure stops the walk, and the
                                                // sectors built before it keep their meshes, so
                                                // another call takes up only those still missing.
                                                if (!sector->mesh && !WorldBuildMeshAtomicSector(u->world, sector))
                                                    u->ok = false;
                                                return u->ok;
                                            },
                                            &unlock);
    // Both tests are needed: a failed build ends the walk with TRUE, and a tree too deep for the
    // stack leaves ok true.
    return unlock.ok && whole ? world : nullptr;
}

/* --- Registry of worlds --- */

void _rpWorldRegisterWorld(RpWorld *world, RwUInt32 memorySize)
{
    RWFUNCTION();
    auto *entry = static_cast<WorldRegEntry *>(RwFreeListAlloc(RPWORLDGLOBAL(worldRegFreeList)));
    // Without an entry the world stays unregistered, and since nothing is returned the caller is
    // not told.
    if (!entry)
        return;
    entry->world = world;
    entry->size = memorySize;
    rwLinkListAddLLLink(&RPWORLDGLOBAL(worldRegList), &entry->link);
}

void _rpWorldUnregisterWorld(RpWorld *world)
{
    RWFUNCTION();
    RwLinkList *list = &RPWORLDGLOBAL(worldRegList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
    {
        auto *entry = rwLLLinkGetData(link, WorldRegEntry, link);
        if (entry->world == world)
        {
            // The link lies inside the entry, so it is taken off the list before the entry is
            // freed, and the loop is left at once because its next step would read that link.
            rwLinkListRemoveLLLink(link);
            RwFreeListFree(RPWORLDGLOBAL(worldRegFreeList), entry);
            return;
        }
    }
}

RwBool _rpWorldIsRegistered(const RpWorld *world)
{
    RWFUNCTION();
    RwLinkList *list = &RPWORLDGLOBAL(worldRegList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
    {
        // Only the pointer values are compared and the world itself is not read, so the question
        // may be asked about a world that has already been destroyed.
        if (rwLLLinkGetData(link, WorldRegEntry, link)->world == world)
            return TRUE;
    }
    return FALSE;
}

RpWorld *RpWorldSectorGetWorld(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpWorldModule.numInstances, "worldModule.numInstances");
    RWASSERTRET(sector, nullptr);
    RwLinkList *list = &RPWORLDGLOBAL(worldRegList);
    const auto address = reinterpret_cast<uintptr_t>(sector);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
    {
        auto *entry = rwLLLinkGetData(link, WorldRegEntry, link);
        RpWorld *world = entry->world;
        if (rwObjectGetPrivateFlags(world) & rpWORLDSINGLEMALLOC)
        {
            const auto base = reinterpret_cast<uintptr_t>(world);
            // The first test keeps the unsigned subtraction from wrapping round. With a base of
            // 0x1000 and a size of 0x400, a sector at 0x13F0 lies at offset 0x3F0 and belongs to
            // the world, while one at 0x1400 does not. The registered size must therefore cover
            // the whole block.
            if (base <= address && address - base < entry->size)
                return world;
            continue;
        }
        // Separately allocated sectors have no address range to test, so the tree is searched leaf
        // by leaf.
        const RpWorldSector *search[2] = {sector, nullptr};
        RpWorldForAllWorldSectors(world, WorldFindSector, search);
        if (search[1])
            return world;
    }
    return nullptr;
}

/* --- Boxes --- */

RwBool _rpWorldFindBBox(RpWorld *world, RwBBox *boundingBox)
{
    RWFUNCTION();
    RPWORLDCHECK(world, FALSE);
    RWASSERTRET(boundingBox, FALSE);
    struct Find
    {
        RwBBox *box;
        bool first;
    } find = {boundingBox, true};
    _rpWorldWalkLeaves(world->rootSector,
                       [](RpWorldSector *sector, void *state) {
                           auto *f = static_cast<Find *>(state);
                           // The first leaf replaces whatever the caller's box held with a single
                           // point, and later leaves only enlarge it. Tight x ranges of 0 to 4 and
                           // then -3 to 2 give -3 to 4. If no leaf is visited, the box is left
                           // untouched.
                           if (f->first)
                               RwBBoxInitialize(f->box, &sector->tightBoundingBox.inf);
                           f->first = false;
                           RwBBoxAddPoint(f->box, &sector->tightBoundingBox.sup);
                           RwBBoxAddPoint(f->box, &sector->tightBoundingBox.inf);
                           return true;
                       },
                       &find);
    return TRUE;
}

RpWorld *_rpWorldSetupSectorBoundingBoxes(RpWorld *world)
{
    RWFUNCTION();
    RPWORLDCHECK(world, nullptr);
    struct Entry
    {
        RpSector *sector;
        RwBBox box;
    };
    // Each pending right subtree is kept with its region, because the box in hand is narrowed
    // further on the way down the left side.
    Entry stack[rpWORLDMAXBSPDEPTH + 1];
    RwInt32 top = 0;
    RpSector *sector = world->rootSector;
    RwBBox box = world->boundingBox;
    while (sector)
    {
        if (sector->type < 0)
        {
            // Only the region is written; the tight box around the geometry keeps its value.
            reinterpret_cast<RpWorldSector *>(sector)->boundingBox = box;
            if (top == 0)
                break;
            sector = stack[top].sector;
            box = stack[top--].box;
            continue;
        }
        if (top >= rpWORLDMAXBSPDEPTH)
        {
            RWMESSAGE("The world's sector tree is deeper than %d planes: the walk stops", rpWORLDMAXBSPDEPTH);
            break;
        }
        auto *plane = reinterpret_cast<RpPlaneSector *>(sector);
        // The type is a byte offset into an RwV3d, so 0, 4 and 8 become 0, 1 and 2 for x, y and z.
        const size_t axis = static_cast<size_t>(plane->type) / sizeof(RwReal);
        // Copied before the left side's cut below, so that the right side keeps the full upper
        // bound. With x from 0 to 10, a leftValue of 6 and a rightValue of 5, the left region is 0
        // to 6 and the right one 5 to 10; the two may overlap.
        RwBBox right = box;
        (&right.inf.x)[axis] = plane->rightValue;
        stack[++top] = {plane->rightSubTree, right};
        (&box.sup.x)[axis] = plane->leftValue;
        sector = plane->leftSubTree;
    }
    return world;
}

/* --- Properties --- */

const RwBBox *RpWorldGetBBox(const RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    // Points into the world record, so it is valid only as long as the world lives.
    return &world->boundingBox;
}

const RwV3d *_rpWorldGetOrigin(const RpWorld *world)
{
    RWFUNCTION();
    RPWORLDCHECK(world, nullptr);
    return &world->worldOrigin;
}

RwInt32 RpWorldGetNumMaterials(const RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, 0);
    RWASSERTM(world->matList.numMaterials >= 0, "world->matList.numMaterials >= 0");
    return world->matList.numMaterials;
}

RpMaterial *RpWorldGetMaterial(const RpWorld *world, RwInt32 matNum)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    RWASSERTRETM(world->matList.materials, "world->matList.materials", nullptr);
    RWASSERTRETM(matNum >= 0 && matNum < world->matList.numMaterials,
                 "matNum >= 0 && matNum < world->matList.numMaterials", nullptr);
    // The slot may be empty, so null can also come back for a number within range.
    return world->matList.materials[matNum];
}

RwInt32 RpWorldGetNumClumps(const RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, 0);
    RWASSERTM(world->numClumpsInWorld >= 0, "world->numClumpsInWorld >= 0");
    return world->numClumpsInWorld;
}

RpWorld *RpWorldSetFlags(RpWorld *world, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    // Replaces the whole word, including the coordinate set count and the native bit, so a caller
    // changing one flag should start from RpWorldGetFlags. A change to rpWORLDSTRIPMESHES affects
    // only meshes built by a later unlock.
    world->flags = flags;
    return world;
}

RwUInt32 RpWorldGetFlags(const RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, 0);
    return world->flags;
}

RpWorld *RpWorldSetSectorRenderCallBack(RpWorld *world, RpWorldSectorCallBackRender callback)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    world->renderCallBack = callback ? callback : _rpSectorDefaultRenderCallBack;
    return world;
}

RpWorldSectorCallBackRender RpWorldGetSectorRenderCallBack(const RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    return world->renderCallBack;
}

RpWorld *RpWorldSetSectorPipeline(RpWorld *world, RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    // Only the pointer is kept; destroying the world does not destroy the pipeline.
    world->pipeline = pipeline;
    return world;
}

RpWorld *RpWorldGetSectorPipeline(RpWorld *world, RxPipeline **pipeline)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    // The pipeline comes back through the argument because null is a valid setting; the returned
    // world is what shows that the call succeeded.
    RWASSERTRET(pipeline, nullptr);
    *pipeline = world->pipeline;
    return world;
}

/* --- Plug-ins --- */

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // Each plug-in enlarges the world record, and a world allocated earlier would have no room for
    // the new data, so registration belongs before the module is opened.
    RWASSERTM(!_rpWorldModule.numInstances, "!worldModule.numInstances");
    RWASSERTM(size >= 0, "size >= 0");
    return _rwPluginRegistryAddPlugin(&worldTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpWorldRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERTM(readCB, "readCB");
    RWASSERTM(writeCB, "writeCB");
    RWASSERTM(getSizeCB, "getSizeCB");
    // Concerns the data of worlds only; world sectors have a registry of their own, sectorTKList.
    return _rwPluginRegistryAddPluginStream(&worldTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpWorldSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERTM(alwaysCB, "alwaysCB");
    return _rwPluginRegistryAddPlgnStrmlwysCB(&worldTKList, pluginID, alwaysCB);
}

RwInt32 RpWorldSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB)
{
    RWAPIFUNCTION();
    RWASSERTM(rightsCB, "rightsCB");
    return _rwPluginRegistryAddPlgnStrmRightsCB(&worldTKList, pluginID, rightsCB);
}

RwInt32 RpWorldGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&worldTKList, pluginID);
}

RwBool RpWorldValidatePlugins(const RpWorld *world)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpWorldModule.numInstances, "worldModule.numInstances");
    RWASSERTRET(world, FALSE);
    return _rwPluginRegistryValidateObject(&worldTKList, world);
}
