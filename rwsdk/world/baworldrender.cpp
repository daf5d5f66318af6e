/* World rendering: the sectors in the current camera's view, in the order of
 * its list, each drawn by the world's sector render callback and followed by
 * the atomics tied to it. An atomic touching several sectors is tested and
 * drawn once per camera update: it is stamped with the engine's render frame
 * number, which every camera's begin update advances.
 *
 * Rendering needs the camera in its update and its world current; a call
 * outside one is reported and draws nothing. */
#include "rpworldpriv.h"

namespace
{

void RenderTiedAtomics(RwLinkList *list, const RwCamera *camera)
{
    const RwUInt16 frame = RWSRCGLOBAL(renderFrame);
    RwLLLink *end = rwLinkListGetTerminator(list);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != end;)
    {
        RwLLLink *next = rwLLLinkGetNext(link);
        RpAtomic *atomic = rwLLLinkGetData(link, RpTie, inSectorLink)->atomic;
        link = next;
        if (!atomic || !(rwObjectGetFlags(atomic) & rpATOMICRENDER) || atomic->renderFrame == frame)
            continue;
        if (RwCameraFrustumTestSphere(camera, RpAtomicGetWorldBoundingSphere(atomic)) != rwSPHEREOUTSIDE)
            RpAtomicRender(atomic);
        atomic->renderFrame = frame;
    }
}

RpWorldSector *WorldSectorRender(RpWorldSector *sector, void *)
{
    if (RpWorldSectorRender(sector))
    {
        const auto *camera = static_cast<const RwCamera *>(RWSRCGLOBAL(curCamera));
        RenderTiedAtomics(&sector->collAtomicsInWorldSector, camera);
        RenderTiedAtomics(&sector->noCollAtomicsInWorldSector, camera);
    }
    return sector;
}

RpWorldSector *WorldSectorInstance(RpWorldSector *sector, void *)
{
    if (sector->repEntry)
        RwResourcesFreeResEntry(sector->repEntry);
    sector->repEntry = nullptr;
    RpWorldSectorRender(sector);
    return sector;
}

} // namespace

RpWorld *RpWorldRender(RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    auto *camera = static_cast<RwCamera *>(RWSRCGLOBAL(curCamera));
    RWASSERTRETM(camera, "camera", world);
    RWASSERTRETM(RwCameraGetWorld(camera) == world, "cameraExt->world == world", world);
    RWASSERTRETM(RWSRCGLOBAL(curWorld) == world, "RWSRCGLOBAL(curWorld) == world", world);
    RwCameraForAllSectorsInFrustum(camera, WorldSectorRender, world);
    return world;
}

RpWorldSector *RpWorldSectorRender(RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RWASSERTRET(sector, nullptr);
    auto *world = static_cast<RpWorld *>(RWSRCGLOBAL(curWorld));
    RWASSERTRETM(world, "RWSRCGLOBAL(curWorld)", nullptr);
    return world->renderCallBack(sector);
}

RpWorldSector *_rpSectorDefaultRenderCallBack(RpWorldSector *sector)
{
    RWFUNCTION();
    if (sector->numPolygons == 0)
        return sector;
    const auto *world = static_cast<const RpWorld *>(RWSRCGLOBAL(curWorld));
    RxPipeline *pipeline = sector->pipeline;
    if (!pipeline && world)
        pipeline = world->pipeline;
    if (!pipeline)
        pipeline = RpWorldGetDefaultSectorPipeline();
    if (!pipeline)
        return nullptr;
    return RxPipelineExecute(pipeline, sector, TRUE) ? sector : nullptr;
}

RwBool RpWorldInstance(RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, FALSE);
    if (world->flags & rpWORLDNATIVE)
        return TRUE;
    /* The sector render uses the current world's callback: this world for the duration. */
    void *previous = RWSRCGLOBAL(curWorld);
    RWSRCGLOBAL(curWorld) = world;
    world->flags |= rpWORLDINSTANCING;
    RpWorldForAllWorldSectors(world, WorldSectorInstance, nullptr);
    world->flags &= ~static_cast<RwUInt32>(rpWORLDINSTANCING);
    world->flags |= rpWORLDNATIVE;
    RWSRCGLOBAL(curWorld) = previous;
    return TRUE;
}

RpWorld *RpWorldSetRenderOrder(RpWorld *world, RwInt32 renderOrder)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, nullptr);
    world->renderOrder = renderOrder;
    return world;
}

RwInt32 RpWorldGetRenderOrder(const RpWorld *world)
{
    RWAPIFUNCTION();
    RPWORLDCHECK(world, 0);
    return world->renderOrder;
}
