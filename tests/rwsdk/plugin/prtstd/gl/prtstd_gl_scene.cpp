// The dust scene of prtstd_gl_scene.h.
#include "prtstd_gl_scene.h"

namespace ostelin::test
{
namespace
{

// Builds, draws and takes down a small particle scene: a camera with its own frame and rasters,
// and one emitter atomic that throws up short-lived dust. DustSceneCreate sets up the camera, gets
// the emitter from Dust and steps it for half a second, so that DustSceneRender has particles to
// draw. When creation fails, the parts already made stay in the scene, and DustSceneDestroy
// releases them, testing each before use.
template <typename T> T *Prop(RpPrtStdEmitter *emt, RwInt32 id)
{
    // The table gives a property's place as a byte offset from the start of the emitter; a
    // negative offset means the class has no such property.
    const RwInt32 offset = RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, id);
    return offset < 0 ? nullptr : reinterpret_cast<T *>(reinterpret_cast<RwUInt8 *>(emt) + offset);
}

// Returns the emitter atomic with its frame, or null. Each stage is skipped when the one before it
// failed, so success and failure share the clean-up at the end.
RpAtomic *Dust()
{
    RpPrtStdEClass *eClass = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClass *pClass = RpPrtStdPClassStdCreate(0x65);
    RpAtomic *atomic = eClass && pClass ? RpPrtStdAtomicCreate(eClass, nullptr) : nullptr;
    RwFrame *frame = atomic ? RwFrameCreate() : nullptr;
    if (frame)
    {
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        // Inside the view: at depth 10 the window's half-height of 0.5 reaches 5 units up and
        // down, so a height of -2 is visible and leaves room for the dust to rise.
        const RwV3d at{0.0f, -2.0f, 10.0f};
        RwMatrixTranslate(RwFrameGetMatrix(frame), &at, rwCOMBINEREPLACE);
        RpAtomicSetFrame(atomic, frame);
        RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(atomic);
        RpPrtStdEmitterSetPClass(emt, pClass, 20);
        auto *s = Prop<RpPrtStdEmitterStd>(emt, 1);
        s->maxPrt = 200;
        s->emtSize = {0.5f, 0.0f, 0.5f};
        s->emtGap = 0.05f;
        s->emtGapBias = 0.02f;
        s->emtCount = 3;
        s->emtCountBias = 2;
        s->prtSpeed = 2.0f;
        s->prtSpeedBias = 0.5f;
        s->prtLife = 0.3f;
        s->prtLifeBias = 0.1f;
        s->prtDir = {0.0f, 1.0f, 0.0f};
        s->prtDirBias = {0.5f, 0.2f, 0.5f};
        s->force = {0.0f, -9.8f, 0.0f};
        auto *col = Prop<RpPrtStdEmitterPrtColor>(emt, 2);
        col->prtStartCol = {230.0f, 170.0f, 110.0f, 255.0f};
        col->prtStartColBias = {20.0f, 20.0f, 20.0f, 0.0f};
        col->prtEndCol = {200.0f, 150.0f, 100.0f, 64.0f};
        auto *size = Prop<RpPrtStdEmitterPrtSize>(emt, 5);
        size->prtStartSize = {0.1f, 0.1f};
        size->prtStartSizeBias = {0.02f, 0.02f};
        size->prtEndSize = {0.4f, 0.4f};
    }
    else if (atomic)
    {
        RpAtomicDestroy(atomic);
        atomic = nullptr;
    }
    // Gives up the creator's hold on both classes whether or not the atomic was made; a finished
    // emitter goes on using them through its own references.
    if (eClass)
        RpPrtStdEClassDestroy(eClass);
    if (pClass)
        RpPrtStdPClassDestroy(pClass);
    return atomic;
}

} // namespace

bool DustSceneCreate(DustScene *scene)
{
    scene->camera = RwCameraCreate();
    scene->cameraFrame = RwFrameCreate();
    if (!scene->camera || !scene->cameraFrame)
        return false;
    RwCameraSetFrame(scene->camera, scene->cameraFrame);
    RwCameraSetRaster(scene->camera, RwRasterCreate(kDustSceneWidth, kDustSceneHeight, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(scene->camera, RwRasterCreate(kDustSceneWidth, kDustSceneHeight, 0, rwRASTERTYPEZBUFFER));
    const RwV2d window{1.0f, 0.5f};
    RwCameraSetViewWindow(scene->camera, &window);
    RwCameraSetNearClipPlane(scene->camera, 0.5f);
    RwCameraSetFarClipPlane(scene->camera, 100.0f);
    // Covers the two raster creations above, whose results went straight to the camera: a failed
    // one shows up here as null.
    if (!RwCameraGetRaster(scene->camera) || !RwCameraGetZRaster(scene->camera))
        return false;
    scene->emitter = Dust();
    if (!scene->emitter)
        return false;
    // The tank takes its blending from the render states current at creation: step in an update.
    if (!RwCameraBeginUpdate(scene->camera))
        return false;
    bool stepped = true;
    // Thirty steps of 1/60 second make 0.5 seconds. That is longer than the life of 0.3 with its
    // bias of 0.1, so the drawn cloud mixes particles of different ages instead of one first
    // burst.
    for (int i = 0; i < 30 && stepped; i++)
    {
        RwReal dt = 1.0f / 60.0f;
        stepped = RpPrtStdAtomicUpdate(scene->emitter, &dt) != nullptr;
    }
    // Reached after a failed step too, so that begin and end stay paired.
    RwCameraEndUpdate(scene->camera);
    return stepped;
}

bool DustSceneRender(DustScene *scene)
{
    if (!RwCameraBeginUpdate(scene->camera))
        return false;
    // Depth is cleared along with the image, so particles are not tested against values from an
    // earlier render.
    RwCameraClear(scene->camera, const_cast<RwRGBA *>(&kDustSceneClear), rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    const bool drawn = RpAtomicRender(scene->emitter) != nullptr;
    RwCameraEndUpdate(scene->camera);
    return drawn;
}

void DustSceneDestroy(DustScene *scene)
{
    if (scene->emitter)
    {
        // Destroying an atomic does not destroy its frame, so the frame is fetched first, detached
        // and destroyed on its own.
        RwFrame *frame = RpAtomicGetFrame(scene->emitter);
        RpAtomicSetFrame(scene->emitter, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(scene->emitter);
    }
    if (scene->camera)
    {
        // Both pointers are fetched before the camera lets go of them; destroying the camera would
        // not free its rasters.
        RwRaster *raster = RwCameraGetRaster(scene->camera);
        RwRaster *zRaster = RwCameraGetZRaster(scene->camera);
        RwCameraSetRaster(scene->camera, nullptr);
        RwCameraSetZRaster(scene->camera, nullptr);
        if (raster)
            RwRasterDestroy(raster);
        if (zRaster)
            RwRasterDestroy(zRaster);
        RwCameraSetFrame(scene->camera, nullptr);
        RwCameraDestroy(scene->camera);
    }
    // Tested apart from the camera, since creation may have made the frame while the camera
    // failed.
    if (scene->cameraFrame)
        RwFrameDestroy(scene->cameraFrame);
    *scene = DustScene{};
}

} // namespace ostelin::test
