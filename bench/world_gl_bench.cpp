// The cost of a frame through the world's default pipelines.
//
// A frame is a camera update: clear, RpWorldRender of the small court of
// world_gl_scene.h (its floor sector, a cube and a quad) plus 200 atomics of
// ten shared geometries, each a textured, lit sheet of 500 triangles, into a
// 256 x 256 camera, then one pixel read back so the rendering is finished.
//
// - BM_FrameCached: the frame on the OpenGL back end with the instanced data
//   kept from frame to frame (the game's steady state).
// - BM_FrameFirstTime: the same with every instanced entry freed before each
//   frame (untimed), so each frame instances the court and the ten geometries
//   again.
// - BM_FrameCachedNullDevice: the cached frame on the stand-in's null back
//   end: the engine's own processor time per frame, which must stay small
//   next to the OpenGL figure (at most a tenth of it).
// - BM_BlendedReinstance: one atomic of a 10,000-vertex geometry with two
//   morph targets whose interpolator moves every frame, re-instanced and
//   drawn on the null back end.
// Processor time is measured over all threads (the OpenGL driver renders on
// its own). Needs no display: SDL_VIDEODRIVER defaults to offscreen here.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rpworld.h"
#include "rwd3d8.h"
#include "win32.h"
#include "world_gl_scene.h"

namespace
{

using ostelin::test::WorldGLScene;

constexpr RwInt32 kTarget = 256;
constexpr int kAtomics = 200;
constexpr int kGeometries = 10;
constexpr int kColumns = 25, kRows = 10; // 500 triangles

void DropMessage(RwDebugType, const RwChar *) {}

/* A waved sheet of 500 triangles, one unit wide, textured and lit. */
RpGeometry *Sheet(RpMaterial *material, int variant)
{
    const RwInt32 numVerts = (kColumns + 1) * (kRows + 1);
    RpGeometry *geometry = RpGeometryCreate(
        numVerts, 2 * kColumns * kRows,
        rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT | rpGEOMETRYTEXTURED | (1u << 16));
    if (!geometry)
        return nullptr;
    RpMorphTarget &target = geometry->morphTarget[0];
    for (int y = 0; y <= kRows; y++)
        for (int x = 0; x <= kColumns; x++)
        {
            const int v = y * (kColumns + 1) + x;
            const RwReal u = static_cast<RwReal>(x) / kColumns, w = static_cast<RwReal>(y) / kRows;
            const RwReal wave = 0.05f * std::sin(u * 6.2831853f * static_cast<RwReal>(1 + variant % 3));
            target.verts[v] = {u - 0.5f, 0.2f - 0.4f * w, wave};
            target.normals[v] = {0.0f, 0.0f, -1.0f};
            geometry->texCoords[0][v] = {u, w};
        }
    int t = 0;
    for (int y = 0; y < kRows; y++)
        for (int x = 0; x < kColumns; x++)
        {
            const auto a = static_cast<RwUInt16>(y * (kColumns + 1) + x);
            const auto b = static_cast<RwUInt16>(a + 1), c = static_cast<RwUInt16>(a + kColumns + 1),
                       d = static_cast<RwUInt16>(c + 1);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], a, b, c);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t++], material);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[t], b, d, c);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t++], material);
        }
    return RpGeometryUnlock(geometry);
}

/* The engine on one back end with the court and the 200 sheets in its world. */
class Frame
{
  public:
    explicit Frame(bool openGL)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        if (openGL && !D3D8UseOpenGL(TRUE))
            return;
        m_OpenGL = openGL;
        m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach())
            return;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&m_Window) || !RwEngineStart())
            return;
        m_Started = true;
        scene = std::make_unique<WorldGLScene>();
        if (!scene->Build(kTarget, kTarget) || !AddSheets())
            return;
        ready = true;
    }

    ~Frame()
    {
        if (m_Clump && scene && scene->world)
            RpWorldRemoveClump(scene->world, m_Clump);
        for (RpAtomic *atomic : m_Sheets)
        {
            RpClumpRemoveAtomic(m_Clump, atomic);
            RwFrame *frame = RpAtomicGetFrame(atomic);
            RpAtomicSetFrame(atomic, nullptr);
            RwFrameDestroy(frame);
            RpAtomicDestroy(atomic);
        }
        if (m_Clump)
            RpClumpDestroy(m_Clump);
        for (RpGeometry *geometry : geometries)
            RpGeometryDestroy(geometry);
        scene.reset();
        if (m_Pixel)
            m_Pixel->Release();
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
    }

    // One frame, finished by reading one pixel back; false when something failed.
    bool Run()
    {
        if (!scene->Render())
            return false;
        RECT rect{0, 0, 1, 1};
        POINT at{0, 0};
        if (FAILED(_RwD3DDevice->CopyRects(_RwD3D8RenderSurface, &rect, 1, m_Pixel, &at)))
            return false;
        D3DLOCKED_RECT locked{};
        if (FAILED(m_Pixel->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return false;
        benchmark::DoNotOptimize(*static_cast<volatile DWORD *>(locked.pBits));
        m_Pixel->UnlockRect();
        return true;
    }

    // Frees every instanced entry, so the next frame builds them again.
    void ForgetInstances()
    {
        for (RpGeometry *geometry : geometries)
            if (geometry->repEntry)
                RwResourcesFreeResEntry(geometry->repEntry);
        auto *sector = reinterpret_cast<RpWorldSector *>(scene->world->rootSector);
        if (sector->repEntry)
            RwResourcesFreeResEntry(sector->repEntry);
    }

    std::unique_ptr<WorldGLScene> scene;
    std::vector<RpGeometry *> geometries;
    bool ready = false;

  private:
    bool AddSheets()
    {
        D3DSURFACE_DESC desc{};
        _RwD3D8RenderSurface->GetDesc(&desc);
        if (FAILED(_RwD3DDevice->CreateImageSurface(1, 1, desc.Format, &m_Pixel)))
            return false;
        RwTexture *texture = RpWorldGetMaterial(scene->world, 0)->texture;
        RpMaterial *material = RpMaterialCreate();
        RpMaterialSetTexture(material, texture);
        for (int g = 0; g < kGeometries; g++)
            if (RpGeometry *geometry = Sheet(material, g))
                geometries.push_back(geometry);
        RpMaterialDestroy(material);
        m_Clump = RpClumpCreate();
        RwFrame *root = RwFrameCreate();
        if (geometries.size() != kGeometries || !m_Clump || !root)
            return false;
        RpClumpSetFrame(m_Clump, root);
        for (int i = 0; i < kAtomics; i++)
        {
            RpAtomic *atomic = RpAtomicCreate();
            RwFrame *frame = RwFrameCreate();
            const RwV3d position{-4.5f + static_cast<RwReal>(i % 20) * 0.5f, -1.5f + static_cast<RwReal>(i / 20) * 0.4f,
                                 8.0f + static_cast<RwReal>(i % 7) * 0.3f};
            RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
            RpAtomicSetFrame(atomic, frame);
            RpAtomicSetGeometry(atomic, geometries[static_cast<size_t>(i % kGeometries)], 0);
            m_Sheets.push_back(atomic);
        }
        // The sheets are drawn through the world's clump walk: one clump holding them all.
        for (RpAtomic *atomic : m_Sheets)
            RpClumpAddAtomic(m_Clump, atomic);
        RpWorldAddClump(scene->world, m_Clump);
        return true;
    }

    HWND m_Window = nullptr;
    bool m_Started = false;
    bool m_OpenGL = false;
    RpClump *m_Clump = nullptr;
    std::vector<RpAtomic *> m_Sheets;
    IDirect3DSurface8 *m_Pixel = nullptr;
};

/* SDL's video and one hidden OpenGL window stay until exit, so the driver stays loaded. */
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

void RunFrames(benchmark::State &state, bool openGL, bool firstTime)
{
    KeepOpenGLLoaded();
    Frame frame(openGL);
    if (!frame.ready || !frame.Run())
    {
        state.SkipWithError("the frame could not be drawn");
        return;
    }
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    const bool drawn = frame.Run();
    D3D8TestRecord(false);
    const size_t draws = D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE);
    D3D8TestClearCalls();
    if (!drawn || draws < kAtomics)
    {
        state.SkipWithError("the frame did not draw every atomic");
        return;
    }
    for (auto _ : state)
    {
        if (firstTime)
        {
            state.PauseTiming();
            frame.ForgetInstances();
            state.ResumeTiming();
        }
        if (!frame.Run())
        {
            state.SkipWithError("a frame failed");
            break;
        }
    }
    state.counters["draws"] = static_cast<double>(draws);
    state.counters["triangles"] = static_cast<double>(kAtomics) * 2 * kColumns * kRows;
}

void BM_FrameCached(benchmark::State &state) { RunFrames(state, true, false); }
void BM_FrameFirstTime(benchmark::State &state) { RunFrames(state, true, true); }
void BM_FrameCachedNullDevice(benchmark::State &state) { RunFrames(state, false, false); }

/* A sheet of 10,000 vertices with two morph targets, blended anew every frame. */
void BM_BlendedReinstance(benchmark::State &state)
{
    KeepOpenGLLoaded();
    Frame frame(false);
    if (!frame.ready)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    constexpr RwInt32 kSide = 100;
    RpGeometry *geometry = RpGeometryCreate(kSide * kSide, 2 * (kSide - 1) * (kSide - 1),
                                            rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    RpMaterial *material = RpMaterialCreate();
    RpGeometryAddMorphTargets(geometry, 1);
    for (RwInt32 t = 0; t < 2; t++)
        for (RwInt32 v = 0; v < kSide * kSide; v++)
        {
            const RwReal x = static_cast<RwReal>(v % kSide) / kSide, y = static_cast<RwReal>(v / kSide) / kSide;
            geometry->morphTarget[t].verts[v] = {x - 0.5f, y - 0.5f, 0.2f * static_cast<RwReal>(t) * x};
            geometry->morphTarget[t].normals[v] = {0.0f, 0.0f, -1.0f};
        }
    int tri = 0;
    for (RwInt32 y = 0; y + 1 < kSide; y++)
        for (RwInt32 x = 0; x + 1 < kSide; x++)
        {
            const auto a = static_cast<RwUInt16>(y * kSide + x);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[tri], a, a + 1, a + kSide);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[tri++], material);
            RpGeometryTriangleSetVertexIndices(geometry, &geometry->triangles[tri], a + 1, a + kSide + 1, a + kSide);
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[tri++], material);
        }
    RpGeometryUnlock(geometry);
    RpMaterialDestroy(material);
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *atomicFrame = RwFrameCreate();
    const RwV3d ahead{0.0f, 0.0f, 3.0f};
    RwFrameTranslate(atomicFrame, &ahead, rwCOMBINEREPLACE);
    RpAtomicSetFrame(atomic, atomicFrame);
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
    interpolator->startMorphTarget = 0;
    interpolator->endMorphTarget = 1;
    interpolator->time = 1.0f;
    interpolator->recipTime = 1.0f;

    RwCamera *camera = frame.scene->camera;
    RwCameraBeginUpdate(camera);
    RwReal position = 0.0f;
    for (auto _ : state)
    {
        position = position >= 0.99f ? 0.01f : position + 0.01f;
        interpolator->position = position;
        interpolator->flags |= 0x01;
        benchmark::DoNotOptimize(RpAtomicRender(atomic));
    }
    RwCameraEndUpdate(camera);
    state.counters["vertices"] = kSide * kSide;
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(atomicFrame);
    RpAtomicDestroy(atomic);
}

} // namespace

BENCHMARK(BM_FrameCached)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FrameFirstTime)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_FrameCachedNullDevice)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_BlendedReinstance)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
