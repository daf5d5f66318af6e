// Viewer of skinned drawing: a small figure built in code (a lit tube of three
// bones that curls and uncurls) drawn through the skin pipeline on the
// Direct3D 8 driver and the stand-in's OpenGL back end at five times of its
// animation (0, 0.4, 0.8, 1.2 and 1.6 s), side by side in one camera update (five atomics sharing the
// geometry, each driven by its own hierarchy), then saved as a PNG. Under
// SDL_VIDEODRIVER=offscreen it needs no display.
//
// Usage: skin_gl_view [picture.png] [minimal]   (default: skinned-characters.png in the build's
// test folder; "minimal" picks the adapter without hardware transform and lighting)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "d3d8_testctl.h"
#include "gl_view.h"
#include "skin_gl_scene.h"
#include "win32.h"

using namespace ostelin::test;

namespace
{

constexpr RwInt32 kWidth = 400;
constexpr RwInt32 kHeight = 120;
constexpr int kTimes = 5;

// The joints' angles at time t (seconds) of the two-second curl, one way and then the other.
std::vector<RwReal> Curl(RwReal t)
{
    const RwReal phase = std::sin(3.14159265f * t);
    return {-30.0f * phase, 50.0f * phase, 60.0f * phase};
}

bool Draw(const char *output)
{
    RwCamera *camera = RwCameraCreate();
    RwFrame *cameraFrame = RwFrameCreate();
    RwCameraSetFrame(camera, cameraFrame);
    RwRaster *raster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPECAMERA);
    RwRaster *zRaster = RwRasterCreate(kWidth, kHeight, 0, rwRASTERTYPEZBUFFER);
    RwCameraSetRaster(camera, raster);
    RwCameraSetZRaster(camera, zRaster);
    const RwV2d window{1.0f, static_cast<RwReal>(kHeight) / kWidth};
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetNearClipPlane(camera, 0.5f);
    RwCameraSetFarClipPlane(camera, 100.0f);

    RwBBox box{{100, 100, 100}, {-100, -100, -100}};
    RpWorld *world = RpWorldCreate(&box);
    RpWorldAddCamera(world, camera);
    RpLight *ambient = RpLightCreate(rpLIGHTTYPEAMBIENT);
    RpLight *sun = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    RwFrame *sunFrame = RwFrameCreate();
    const RwV3d down{1, 0, 0};
    RwFrameRotate(sunFrame, &down, 30.0f, rwCOMBINEREPLACE);
    const RwRGBAReal dim{0.25f, 0.25f, 0.3f, 1.0f};
    const RwRGBAReal bright{0.8f, 0.8f, 0.75f, 1.0f};
    RpLightSetColor(ambient, &dim);
    RpLightSetColor(sun, &bright);
    RpLightSetFrame(sun, sunFrame);
    RpWorldAddLight(world, ambient);
    RpWorldAddLight(world, sun);

    SkinTubeShape shape;
    shape.numBones = 3;
    shape.boneLength = 1.2f;
    shape.rings = 19;
    shape.segments = 12;
    shape.radius = 0.3f;
    RpGeometry *geometry = SkinTubeCreate(shape, RwRGBA{230, 150, 70, 255});
    std::vector<RpAtomic *> atomics;
    std::vector<RpHAnimHierarchy *> hierarchies;
    std::vector<RwFrame *> frames;
    for (int i = 0; geometry && i < kTimes; i++)
    {
        RpHAnimHierarchy *hierarchy = SkinTubeHierarchyCreate(shape.numBones);
        SkinTubePose(hierarchy, shape, Curl(0.4f * static_cast<RwReal>(i)));
        RpAtomic *atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        const RwV3d pos{6.2f - 4.0f * static_cast<RwReal>(i), 0.0f, 10.0f};
        RwFrameTranslate(frame, &pos, rwCOMBINEREPLACE);
        RpAtomicSetFrame(atomic, frame);
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);
        RpSkinAtomicSetType(atomic, rpSKINTYPEGENERIC);
        atomics.push_back(atomic);
        hierarchies.push_back(hierarchy);
        frames.push_back(frame);
    }

    bool drawn = geometry != nullptr;
    RwRGBA clear{40, 48, 64, 255};
    if (drawn && RwCameraBeginUpdate(camera))
    {
        RwCameraClear(camera, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        for (RpAtomic *atomic : atomics)
            drawn = RpAtomicRender(atomic) != nullptr && drawn;
        RwCameraEndUpdate(camera);
    }
    std::vector<RwUInt8> rgb(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    drawn = drawn && GLViewReadBack(rgb, kWidth, kHeight, kWidth, 0) && GLViewWritePng(output, kWidth, kHeight, rgb);

    for (RpAtomic *atomic : atomics)
        RpAtomicDestroy(atomic);
    for (RpHAnimHierarchy *hierarchy : hierarchies)
        RpHAnimHierarchyDestroy(hierarchy);
    for (RwFrame *frame : frames)
        RwFrameDestroy(frame);
    RpGeometryDestroy(geometry);
    RpWorldRemoveLight(world, ambient);
    RpWorldRemoveLight(world, sun);
    RpLightSetFrame(sun, nullptr);
    RpLightDestroy(ambient);
    RpLightDestroy(sun);
    RwFrameDestroy(sunFrame);
    RpWorldRemoveCamera(world, camera);
    RpWorldDestroy(world);
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetZRaster(camera, nullptr);
    RwRasterDestroy(raster);
    RwRasterDestroy(zRaster);
    RwCameraSetFrame(camera, nullptr);
    RwCameraDestroy(camera);
    RwFrameDestroy(cameraFrame);
    return drawn;
}

} // namespace

int main(int argc, char **argv)
{
    const char *output = argc > 1 ? argv[1] : OSTELIN_TEST_OUTPUT_DIR "/skinned-characters.png";
    if (!GLViewUseOpenGL("skin_gl_view"))
        return 1;
    if (argc > 2 && std::strcmp(argv[2], "minimal") == 0)
        D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    HWND window = Win32WindowCreateVirtual(kWidth, kHeight, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    bool ok = RwEngineInit(nullptr, 0, 0) && RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() &&
              RpSkinPluginAttach() && RwEngineOpen(&window) && RwEngineStart();
    if (!ok)
        std::fprintf(stderr, "skin_gl_view: the engine did not start\n");
    ok = ok && Draw(output);
    GLViewEngineShutdown();
    Win32WindowDestroy(window);
    if (!ok)
        std::fprintf(stderr, "skin_gl_view: the figure could not be drawn\n");
    return ok ? 0 : 1;
}
