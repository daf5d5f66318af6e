// The cost of drawing the arena each frame.
//
// BRITAIN (singles) is loaded from the built DATAPC.PAK through the game's
// model cache and drawn into a 640 x 448 camera.
//
// - BM_CourtRender: one CCourt::Render with effects (its whole render list:
//   world through the sector filter, floor wear, lines, door, posts, the
//   cloud layer, the shadows and officials passes with their 4 line judges,
//   6 ball boys and the umpire handed to empty passes), inside a camera
//   update, on the stand-in's null back end: the processor time of the
//   court pass (goal: under 1.5 ms). The camera is not cleared in the loop
//   (a clear of 640 x 448 on the null back end costs some 12 ms by itself).
// - BM_WorldRenderOnly: the same camera update with RpWorldRender of the
//   same world and nothing else, the yardstick for the list's own cost;
//   BM_CameraUpdateOnly: the empty camera update alone.
// - BM_UpdateShadows13: 13 characters (a pre-lit box each) that all moved:
//   CCharShadows::UpdateShadows re-renders their 2 shadows each (BRITAIN's
//   two lights) into 64 x 64 camera textures on the OpenGL back end, one
//   pixel of the last read back so the rendering is finished (goal: under
//   2 ms).
// - BM_ShadowRastersPlain: the same 26 rasters cleared and the same copies
//   rendered into them with plain camera updates (no aiming, darkness or
//   inversion), the yardstick for BM_UpdateShadows13.
// Processor time is measured over all threads. Needs no display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "CharShadows.h"
#include "Clumps.h"
#include "Court.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "rpworld.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "trace.h"
#include "win32.h"

namespace
{

constexpr int kCharacters = 13;

void DropMessage(RwDebugType, const RwChar *) {}
void DropTrace(const char *) {}

// The camera of the frame as the court sees it.
class BenchView : public ICourtView
{
  public:
    RwCamera *camera = nullptr;
    RwCamera *GetCurrentCamera() override { return camera; }
    void GetPosition(RwV3d *out) override { *out = RwFrameGetLTM(RwCameraGetFrame(camera))->pos; }
    void GetAt(RwV3d *out) override { *out = RwFrameGetLTM(RwCameraGetFrame(camera))->at; }
    const RwMatrix *GetViewMatrix() override { return RwCameraGetViewMatrix(camera); }
    int GetCameraDefType() override { return 21; }
    float GetNearClipPlane() override { return 0.5f; }
    float GetFarClipPlane() override { return 200.0f; }
    void SetClipPlanes(float n, float f) override
    {
        RwCameraSetNearClipPlane(camera, n);
        RwCameraSetFarClipPlane(camera, f);
    }
    bool HasClipBsp() override { return false; }
    float GetClipBspPlane(bool *side) override { return *side = false, 0.0f; }
    bool HasClipBspFs() override { return false; }
    void GetClipBspFs(float *, float *, float *, float *) override {}
    void ToggleReflection() override {}
    bool IsDefaultGameCamera(int) override { return false; }
    RwFrame *GetViewFrame(int) override { return RwCameraGetFrame(camera); }
};

// A pre-lit box of a character's size on a frame of its own.
RpAtomic *MakeFigure()
{
    RpGeometry *g = RpGeometryCreate(8, 12, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    if (!g)
        return nullptr;
    for (int i = 0; i < 8; i++)
    {
        g->morphTarget[0].verts[i] = {i & 1 ? 0.3f : -0.3f, i & 2 ? 1.8f : 0.0f, i & 4 ? 0.2f : -0.2f};
        g->preLitLum[i] = {0, 0, 0, 255};
    }
    const RwUInt16 faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    RpMaterial *material = RpMaterialCreate();
    for (int f = 0; f < 6; f++)
    {
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[f * 2], faces[f][0], faces[f][1], faces[f][2]);
        RpGeometryTriangleSetVertexIndices(g, &g->triangles[f * 2 + 1], faces[f][0], faces[f][2], faces[f][3]);
        RpGeometryTriangleSetMaterial(g, &g->triangles[f * 2], material);
        RpGeometryTriangleSetMaterial(g, &g->triangles[f * 2 + 1], material);
    }
    RpMaterialDestroy(material);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    RpAtomicSetFrame(atomic, RwFrameCreate());
    return atomic;
}

void DestroyFigure(RpAtomic *atomic)
{
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(frame);
    RpAtomicDestroy(atomic);
}

// SDL's video and one hidden OpenGL window stay until exit, so the driver stays loaded.
void KeepOpenGLLoaded()
{
    static const bool kept = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        return true;
    }();
    (void)kept;
}

// The engine on one back end with BRITAIN loaded and the frame's camera.
class CourtScene
{
  public:
    explicit CourtScene(bool openGL)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetTraceDebugOutput(DropTrace);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        if (openGL)
            KeepOpenGLLoaded();
        if (openGL && !D3D8UseOpenGL(TRUE))
            return;
        m_OpenGL = openGL;
        m_Window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach())
            return;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&m_Window) || !RwEngineStart())
            return;
        m_Started = true;
        if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr) ||
            !RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr))
            return;
        if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
            return;
        court = std::make_unique<CCourt>();
        if (!court->Load("BRITAIN", true) || court->GetNumLights() != 2)
            return;
        camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(camera, frame);
        m_Raster = RwRasterCreate(640, 448, 0, rwRASTERTYPECAMERA);
        m_ZRaster = RwRasterCreate(640, 448, 0, rwRASTERTYPEZBUFFER);
        RwCameraSetRaster(camera, m_Raster);
        RwCameraSetZRaster(camera, m_ZRaster);
        const RwV2d window = {0.55f * 640 / 448, 0.55f};
        RwCameraSetViewWindow(camera, &window);
        // High behind the near baseline.
        RwMatrix *m = RwFrameGetMatrix(frame);
        RwV3d at = {0.0f, -0.2f, 1.0f}, up, right;
        const RwV3d worldUp = {0, 1, 0};
        RwV3dNormalize(&at, &at);
        RwV3dCrossProduct(&right, &worldUp, &at);
        RwV3dNormalize(&right, &right);
        RwV3dCrossProduct(&up, &at, &right);
        m->right = right, m->up = up, m->at = at, m->pos = {0.0f, 7.0f, -24.0f};
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(frame);
        m_View.camera = camera;
        court->SetView(&m_View);
        court->SetCamera(camera);
        CShadow::SetCourt(court.get());
        ready = true;
    }

    ~CourtScene()
    {
        shadows.clear();
        for (RpAtomic *figure : figures)
            DestroyFigure(figure);
        CShadow::SetCourt(nullptr);
        if (court)
        {
            court->RestoreReplacedTextures();
            court->Destroy();
            court.reset();
        }
        gc_Clumps.UnloadAll();
        if (camera)
        {
            RwFrame *frame = RwCameraGetFrame(camera);
            RwCameraSetFrame(camera, nullptr);
            RwCameraSetRaster(camera, nullptr);
            RwCameraSetZRaster(camera, nullptr);
            RwCameraDestroy(camera);
            RwFrameDestroy(frame);
            RwRasterDestroy(m_Raster);
            RwRasterDestroy(m_ZRaster);
        }
        PakRestoreEngineFileFunctions();
        gc_DataPak.CloseArchive();
        if (m_Started)
        {
            RwEngineStop();
            RwEngineClose();
        }
        if (RwEngineInstance)
            RwEngineTerminate();
        if (m_Window)
            Win32WindowDestroy(m_Window);
        if (m_OpenGL)
            D3D8UseOpenGL(FALSE);
        SetTraceDebugOutput(nullptr);
    }

    // 13 characters spread over the court, each with its copy and shadows.
    bool AddCharacters()
    {
        for (int i = 0; i < kCharacters; i++)
        {
            RpAtomic *figure = MakeFigure();
            if (!figure)
                return false;
            figures.push_back(figure);
            positions.push_back({-6.0f + (float)(i % 5) * 3.0f, 0.0f, -10.0f + (float)(i / 5) * 8.0f});
            RwFrameTranslate(RpAtomicGetFrame(figure), &positions.back(), rwCOMBINEREPLACE);
            RwFrameUpdateObjects(RpAtomicGetFrame(figure));
            auto set = std::make_unique<CCharShadows>();
            if (!set->SetCopy(MakeFigure(), nullptr) || set->CreateForCourt(*court) != 2)
                return false;
            shadows.push_back(std::move(set));
        }
        return true;
    }

    // One pixel of the last shadow raster read back, so its rendering is done.
    bool Finish()
    {
        RwRaster *raster = shadows.back()->GetShadow(1)->GetRaster();
        if (!RwRasterLock(raster, 0, rwRASTERLOCKREAD))
            return false;
        RwRasterUnlock(raster);
        return true;
    }

    bool ready = false;
    std::unique_ptr<CCourt> court;
    RwCamera *camera = nullptr;
    std::vector<RpAtomic *> figures;
    std::vector<RwV3d> positions;
    std::vector<std::unique_ptr<CCharShadows>> shadows;

  private:
    BenchView m_View;
    HWND m_Window{};
    RwRaster *m_Raster = nullptr, *m_ZRaster = nullptr;
    bool m_OpenGL = false;
    bool m_Started = false;
};

void BM_CourtRender(benchmark::State &state)
{
    CourtScene scene(false);
    if (!scene.ready)
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(scene.camera))
            state.SkipWithError("no camera update");
        scene.court->Render(false);
        RwCameraEndUpdate(scene.camera);
        benchmark::DoNotOptimize(scene.court->GetCloudPosition());
    }
}
BENCHMARK(BM_CourtRender)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_WorldRenderOnly(benchmark::State &state)
{
    CourtScene scene(false);
    if (!scene.ready)
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(scene.camera))
            state.SkipWithError("no camera update");
        benchmark::DoNotOptimize(RpWorldRender(scene.court->GetWorld()));
        RwCameraEndUpdate(scene.camera);
    }
}
BENCHMARK(BM_WorldRenderOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_CameraUpdateOnly(benchmark::State &state)
{
    CourtScene scene(false);
    if (!scene.ready)
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!RwCameraBeginUpdate(scene.camera))
            state.SkipWithError("no camera update");
        RwCameraEndUpdate(scene.camera);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CameraUpdateOnly)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_UpdateShadows13(benchmark::State &state)
{
    CourtScene scene(true);
    if (!scene.ready || !scene.AddCharacters())
    {
        state.SkipWithError("BRITAIN or the characters' shadows could not be made");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kCharacters; i++)
        {
            scene.shadows[(size_t)i]->MarkDirty();
            benchmark::DoNotOptimize(
                scene.shadows[(size_t)i]->UpdateShadows(RpAtomicGetFrame(scene.figures[(size_t)i]), &scene.positions[(size_t)i]));
        }
        if (!scene.Finish())
            state.SkipWithError("the shadow raster could not be read");
    }
}
BENCHMARK(BM_UpdateShadows13)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ShadowRastersPlain(benchmark::State &state)
{
    CourtScene scene(true);
    if (!scene.ready || !scene.AddCharacters())
    {
        state.SkipWithError("BRITAIN or the characters' shadows could not be made");
        return;
    }
    // Aimed once, as the shadows were.
    for (int i = 0; i < kCharacters; i++)
        scene.shadows[(size_t)i]->UpdateShadows(RpAtomicGetFrame(scene.figures[(size_t)i]), &scene.positions[(size_t)i]);
    RwRGBA white = {255, 255, 255, 0};
    for (auto _ : state)
    {
        for (auto &set : scene.shadows)
            for (int s = 0; s < set->GetCount(); s++)
            {
                RwCamera *camera = set->GetShadow(s)->GetCamera();
                RwCameraClear(camera, &white, rwCAMERACLEARIMAGE);
                if (RwCameraBeginUpdate(camera))
                {
                    benchmark::DoNotOptimize(RpWorldRender(set->GetWorld()));
                    RwCameraEndUpdate(camera);
                }
            }
        if (!scene.Finish())
            state.SkipWithError("the shadow raster could not be read");
    }
}
BENCHMARK(BM_ShadowRastersPlain)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
