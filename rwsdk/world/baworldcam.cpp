/* Cameras in worlds: the camera's world extension, the list of the world's
 * sectors inside its view frustum and the walks over it.
 *
 * The extension wraps the camera's begin update, end update and sync. Every
 * begin update makes the camera's world the engine's current world (cleared
 * again when the update fails or ends, or when the current camera or its
 * world is destroyed) and advances the render frame number the world render
 * stamps atomics with. The sync rebuilds the sector list in the world's
 * render order; the list only grows, in steps of 50 entries, so a steady
 * view allocates nothing. */
#include "rpworldpriv.h"

// Stays -1 until _rpWorldObjRegisterCameraExtension stores the offset at which WORLDCAMERAEXT
// finds the extension inside a camera.
RwInt32 _rpWorldCameraExtOffset = -1;

namespace
{

constexpr RwInt32 kFrustumSectorsStep = 50;

/* FALSE (E_RW_NOMEM, the list as it was) when the array cannot grow. */
RwBool SectorsInFrustumAddSpace(WorldCameraExt *ext, RwInt32 extra)
{
    // The new block holds the old capacity plus extra: growing from 50 to 100 entries asks for 800
    // bytes with 8-byte pointers. The result goes through a local, so a failed growth does not
    // overwrite the pointer to the old array.
    const RwUInt64 bytes = sizeof(RpWorldSector *) * static_cast<RwUInt64>(ext->frustumSectorSpace + extra);
    void *memory = ext->frustumSectors ? RwRealloc(ext->frustumSectors, static_cast<size_t>(bytes))
                                       : RwMalloc(static_cast<size_t>(bytes));
    if (!memory)
    {
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
        return FALSE;
    }
    ext->frustumSectors = static_cast<RpWorldSector **>(memory);
    ext->frustumSectorSpace += extra;
    return TRUE;
}

// Leaves pointer, capacity and count at zero together, so a later sync starts again from an empty
// list and a walk in between finds nothing to visit.
RwBool SectorsInFrustumDeinitialise(WorldCameraExt *ext)
{
    RwFree(ext->frustumSectors);
    ext->frustumSectors = nullptr;
    ext->frustumSectorSpace = 0;
    ext->numFrustumSectors = 0;
    return TRUE;
}

/* Out of view when, for some plane, the box's corner least far along the normal lies outside. */
bool SectorInFrustum(const RwCamera *camera, const RpWorldSector *sector)
{
    const RwBBox &box = sector->boundingBox;
    for (const RwFrustumPlane &fp : camera->frustumPlanes)
    {
        const RwV3d corner = {fp.closestX ? box.inf.x : box.sup.x, fp.closestY ? box.inf.y : box.sup.y,
                              fp.closestZ ? box.inf.z : box.sup.z};
        if (RwV3dDotProduct(&corner, &fp.plane.normal) - fp.plane.distance > 0.0f)
            return false;
    }
    return true;
}

/* Walks the subtrees the frustum's box reaches, the eye's side of a plane first (or last, back to
 * front), appending the sectors in view. */
void WorldSyncCamera(RwCamera *camera, WorldCameraExt *ext)
{
    // The depth-first walk keeps the subtrees still to visit on a local stack. Slot 0 is unused
    // because top is raised before each push and zero means empty.
    const RpWorld *world = ext->world;
    const RwV3d eye = RwFrameGetLTM(RwCameraGetFrame(camera))->pos;
    const RwBBox *box = &camera->frustumBoundBox;
    const bool backToFront = world->renderOrder == 2;

    RpSector *stack[rpWORLDMAXBSPDEPTH + 1];
    RwInt32 top = 0;
    RwInt32 count = 0;
    RpSector *node = world->rootSector;
    while (node)
    {
        // A negative type marks a leaf, which is a world sector. Any other type is a split plane
        // whose type is a byte offset into a vector.
        if (node->type < 0)
        {
            auto *sector = reinterpret_cast<RpWorldSector *>(node);
            if (SectorInFrustum(camera, sector))
            {
                // When the list cannot grow the walk ends here, and the sectors found so far still
                // become the list.
                if (count == ext->frustumSectorSpace && !SectorsInFrustumAddSpace(ext, kFrustumSectorsStep))
                    break;
                ext->frustumSectors[count++] = sector;
            }
            node = top > 0 ? stack[top--] : nullptr;
            continue;
        }
        const auto *plane = reinterpret_cast<const RpPlaneSector *>(node);
        // The byte offset divided by the size of a real gives the component index: a type of 4
        // gives axis 1, which is y.
        const size_t axis = static_cast<size_t>(plane->type) / sizeof(RwReal);
        // leftValue bounds the left subtree and rightValue the right one, and the two may overlap.
        // With leftValue 12 and rightValue 8, a box from 13 to 15 goes right, one from 5 to 7 goes
        // left, and one from 9 to 11 needs both sides.
        if ((&box->inf.x)[axis] - plane->leftValue >= 0.0f)
            node = plane->rightSubTree;
        else if (plane->rightValue - (&box->sup.x)[axis] >= 0.0f)
            node = plane->leftSubTree;
        else
        {
            if (top >= rpWORLDMAXBSPDEPTH)
            {
                RWMESSAGE("The world's sector tree is deeper than %d planes: the walk stops", rpWORLDMAXBSPDEPTH);
                break;
            }
            // With the plane at 10 and the eye at 15 the right side is near. It is walked first
            // while the left waits on the stack; for render order 2 the two swap places.
            const bool rightIsNear = (&eye.x)[axis] > plane->value;
            RpSector *nearSide = rightIsNear ? plane->rightSubTree : plane->leftSubTree;
            RpSector *farSide = rightIsNear ? plane->leftSubTree : plane->rightSubTree;
            stack[++top] = backToFront ? nearSide : farSide;
            node = backToFront ? farSide : nearSide;
        }
    }
    // Set after an early stop as well, so the count matches the entries written by this walk and
    // hides older ones beyond it.
    ext->numFrustumSectors = count;
}

// Runs the wrapped sync before the walk reads the camera's frustum planes and box. If that sync
// fails, the sector list keeps its earlier contents and null is returned.
RwObjectHasFrame *WorldCameraSync(RwObjectHasFrame *object)
{
    RWFUNCTION();
    auto *camera = reinterpret_cast<RwCamera *>(object);
    WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    if (ext->oldSync && !ext->oldSync(object))
        return nullptr;
    if (ext->world)
    {
        WorldSyncCamera(camera, ext);
        RwStandardFunc hint = RWSRCGLOBAL(stdFunc)[rwSTANDARDHINTRENDERF2B];
        RWASSERTRETM(hint, "HintRenderF2BFunc", object);
        // The hint is TRUE for render order 1 alone, so that rendering knows whether the sectors
        // arrive front to back.
        hint(nullptr, nullptr, ext->world->renderOrder == 1 ? TRUE : FALSE);
    }
    return object;
}

// The world and the frame number are set before the wrapped begin update, so code running inside
// it already sees them. The frame number advances even when that call fails.
RwCamera *WorldCameraBeginUpdate(RwCamera *camera)
{
    WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    RWSRCGLOBAL(curWorld) = ext->world;
    RWSRCGLOBAL(renderFrame)++;
    RwCamera *result = ext->oldBeginUpdate(camera);
    if (!result)
        RWSRCGLOBAL(curWorld) = nullptr;
    return result;
}

RwCamera *WorldCameraEndUpdate(RwCamera *camera)
{
    RWSRCGLOBAL(curWorld) = nullptr;
    return WORLDCAMERAEXT(camera)->oldEndUpdate(camera);
}

// Chains onto the camera's callbacks by saving each one before replacing it. The saved begin and
// end updates are later called without a null test, so both must be set by now; the saved sync may
// be null.
void *WorldInitCameraExt(void *object, RwInt32 offset, RwInt32)
{
    auto *camera = static_cast<RwCamera *>(object);
    auto *ext = _rpWorldObjExt<WorldCameraExt>(object, offset);
    ext->frustumSectors = nullptr;
    ext->frustumSectorSpace = 0;
    ext->numFrustumSectors = 0;
    ext->oldBeginUpdate = camera->beginUpdate;
    ext->oldEndUpdate = camera->endUpdate;
    ext->oldSync = camera->object.syncCallback;
    camera->object.syncCallback = WorldCameraSync;
    camera->beginUpdate = WorldCameraBeginUpdate;
    camera->endUpdate = WorldCameraEndUpdate;
    ext->world = nullptr;
    return object;
}

/* A current camera going before its end update takes the current world with it. */
void *WorldDeInitCameraExt(void *object, RwInt32 offset, RwInt32)
{
    auto *camera = static_cast<RwCamera *>(object);
    auto *ext = _rpWorldObjExt<WorldCameraExt>(object, offset);
    /* A camera left in a world that has been destroyed forgets it rather than read it. */
    if (ext->world && _rpWorldIsRegistered(ext->world))
    {
        RWMESSAGE("Camera destroyed whilst still in a world");
        RpWorldRemoveCamera(ext->world, camera);
    }
    ext->world = nullptr;
    // RpWorldRemoveCamera has already emptied the list of a camera that left its world above. This
    // call covers a camera whose world is gone and one that is in no world.
    SectorsInFrustumDeinitialise(ext);
    if (RWSRCGLOBAL(curCamera) == camera)
        RWSRCGLOBAL(curWorld) = nullptr;
    camera->beginUpdate = ext->oldBeginUpdate;
    camera->endUpdate = ext->oldEndUpdate;
    camera->object.syncCallback = ext->oldSync;
    return object;
}

// The copy starts with an empty list of its own, since sharing the source's array would have two
// cameras freeing it. It joins the source's world and fills the list at its own sync.
void *WorldCopyCameraExt(void *dst, const void *src, RwInt32 offset, RwInt32)
{
    auto *ext = _rpWorldObjExt<WorldCameraExt>(dst, offset);
    ext->frustumSectors = nullptr;
    ext->frustumSectorSpace = 0;
    ext->numFrustumSectors = 0;
    if (RpWorld *world = _rpWorldObjExt<WorldCameraExt>(src, offset)->world)
        RpWorldAddCamera(world, static_cast<RwCamera *>(dst));
    return dst;
}

// Carries one clump walk through the atomic callback. The stopped flag is needed because
// RpWorldSectorForAllAtomics returns the sector whether or not its callback ended the walk.
struct ClumpWalk
{
    RwCamera *camera;
    void *data;
    RwUInt32 stamp;
    bool stopped;
};

// Reports a clump at the first of its atomics found in view. In a walk stamped 7, a clump still at
// 6 is set to 7 and reported; its other atomics, or the same one tied to another sector, then drop
// out before the sphere test.
RpAtomic *ReportAtomicClump(RpAtomic *atomic, void *data)
{
    auto *walk = static_cast<ClumpWalk *>(data);
    RpClump *clump = atomic->clump;
    if (!clump)
        return atomic;
    WorldClumpExt *ext = WORLDCLUMPEXT(clump);
    if (ext->frustumStamp == walk->stamp ||
        RwCameraFrustumTestSphere(walk->camera, RpAtomicGetWorldBoundingSphere(atomic)) == rwSPHEREOUTSIDE)
        return atomic;
    // Stamped before the callback, so nothing is written to the clump afterwards, when the
    // callback may have destroyed it.
    ext->frustumStamp = walk->stamp;
    if (!clump->callback(clump, walk->data))
    {
        walk->stopped = true;
        return nullptr;
    }
    return atomic;
}

} // namespace

// Has to run before cameras are created, because the extension's space is part of each camera's
// allocation.
RwInt32 _rpWorldObjRegisterCameraExtension(void)
{
    _rpWorldCameraExtOffset = RwCameraRegisterPlugin(sizeof(WorldCameraExt), rwID_WORLDOBJMODULE, WorldInitCameraExt,
                                                     WorldDeInitCameraExt, WorldCopyCameraExt);
    return _rpWorldCameraExtOffset;
}

// The link is kept in the camera alone; the world holds no list of its cameras. Touching the frame
// makes the next synchronisation build the sector list, which a camera without a frame does not
// get from here.
RpWorld *RpWorldAddCamera(RpWorld *world, RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpWorldObjModule.numInstances, "worldObjModule.numInstances");
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(camera, nullptr);
    WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    RWASSERTRETM(!ext->world, "!cameraExt->world", nullptr);
    if (RwFrame *frame = RwCameraGetFrame(camera))
        RwFrameUpdateObjects(frame);
    ext->world = world;
    return world;
}

// A camera in no world gives null quietly, while one in another world is reported and left there.
// The list is dropped because its entries point at sectors of the world being left.
RpWorld *RpWorldRemoveCamera(RpWorld *world, RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpWorldObjModule.numInstances, "worldObjModule.numInstances");
    RPWORLDCHECK(world, nullptr);
    RWASSERTRET(camera, nullptr);
    WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    if (!ext->world)
        return nullptr;
    RWASSERTRETM(ext->world == world, "cameraExt->world == world", nullptr);
    SectorsInFrustumDeinitialise(ext);
    ext->world = nullptr;
    return world;
}

RpWorld *RwCameraGetWorld(const RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, nullptr);
    return WORLDCAMERAEXT(camera)->world;
}

void _rwCameraAssertWorld(const RwCamera *camera, const RpWorld *world)
{
    RWFUNCTION();
    RWASSERTM(camera, "camera");
    if (camera)
        RWASSERTM(WORLDCAMERAEXT(camera)->world == world, "cameraExt->world == world");
}

// Visits the sectors found by the last sync, in that order, until the callback gives null. Moving
// the camera changes nothing here until it is synchronised again.
RwCamera *RwCameraForAllSectorsInFrustum(RwCamera *camera, RpWorldSectorCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, nullptr);
    RWASSERTRET(callback, camera);
    const WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    for (RwInt32 i = 0; i < ext->numFrustumSectors; i++)
    {
        RpWorldSector *sector = ext->frustumSectors[i];
        RWASSERTRETM(sector, "*frustumSectors", camera);
        if (!callback(sector, data))
            break;
    }
    return camera;
}

RwCamera *RwCameraForAllClumpsInFrustum(RwCamera *camera, void *data)
{
    RWAPIFUNCTION();
    RWASSERTM(_rpWorldObjModule.numInstances, "worldObjModule.numInstances");
    RWASSERTRET(camera, nullptr);
    const WorldCameraExt *ext = WORLDCAMERAEXT(camera);
    RWASSERTRETM(ext->world, "RwCameraGetWorld(camera)", camera);
    // A fresh stamp for each walk makes every earlier report stale without visiting the clumps to
    // reset them.
    ClumpWalk walk = {camera, data, ++RPWORLDOBJGLOBAL(clumpFrustumStamp), false};
    for (RwInt32 i = 0; i < ext->numFrustumSectors && !walk.stopped; i++)
        RpWorldSectorForAllAtomics(ext->frustumSectors[i], ReportAtomicClump, &walk);
    return camera;
}
