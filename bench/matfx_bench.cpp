// Material effects per frame on the Direct3D 8 driver over the stand-in's
// null back end (the engine's own processor time; nothing is rasterised):
// - BM_BumpMesh5000 against BM_PlainMesh5000: a 71 x 71 grid (5,041
//   vertices, 9,800 triangles) bump-mapped, its coordinates perturbed into
//   the dynamic buffer and drawn every frame, against the same grid drawn
//   plainly through the same pipeline;
// - BM_EnvDual200 against BM_Plain200: 100 environment-mapped and 100
//   dual-textured quads per frame against 200 plain quads.
// A frame is a camera update around the renders.
#include <benchmark/benchmark.h>

#include <vector>

#include "d3d8.h"
#include "d3d8_gl.h"
#include "matfx_gl_scene.h"
#include "rwd3d8.h"
#include "win32.h"

using namespace ostelin::test;

namespace
{

// Times whole frames rendered through one process-wide engine. Each registered benchmark goes
// through Grid or Quads, which check that the engine started, get their atomics and hand them to
// RunFrames. RunFrames renders one frame untimed, then times the rest. The grid is rebuilt on
// every call and replaces the one before, while the quads are built once per variant and kept in
// static lists. Engine start and mesh building therefore stay outside the timed loop.
constexpr RwInt32 kGrid = 71;

class Engine
{
  public:
    Engine()
    {
        m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        // The chain stops at the first failure, so its order matters: plugins attach between
        // RwEngineInit and RwEngineOpen, because RenderWare fixes its object layouts on opening,
        // and the scene is built only on a started engine.
        m_Started = m_Window && RwEngineInit(nullptr, 0, 0) && RpWorldPluginAttach() && RpMatFXPluginAttach() &&
                    RwEngineOpen(&m_Window) && RwEngineStart() && scene.Build(128, 128);
    }
    ~Engine()
    {
        // RenderWare objects go first, while the engine still runs; the window it was opened on
        // goes last.
        scene.Destroy();
        if (m_Grid)
            RpAtomicDestroy(m_Grid);
        if (m_GridFrame)
            RwFrameDestroy(m_GridFrame);
        if (m_Started)
        {
            RwEngineStop();
            RwEngineClose();
            RwEngineTerminate();
        }
        if (m_Window)
            Win32WindowDestroy(m_Window);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    bool Started() const { return m_Started; }

    /* The grid, bump-mapped or plain, facing the camera at depth 10. */
    RpAtomic *Grid(bool bump)
    {
        if (m_Grid)
            RpAtomicDestroy(m_Grid);
        if (m_GridFrame)
            RwFrameDestroy(m_GridFrame);
        m_Grid = nullptr;
        m_GridFrame = nullptr;
        RpMaterial *material = RpMaterialCreate();
        RwTexture *base = RwTextureCreate(RwRasterCreate(64, 64, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RpMaterialSetTexture(material, base);
        // Drops only the creator's reference; the material holds its own.
        RwTextureDestroy(base);
        RwTexture *bumpMap = RwTextureCreate(RwRasterCreate(64, 64, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        if (bump)
        {
            RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP);
            RpMatFXMaterialSetupBumpMap(material, bumpMap, nullptr, 1.0f);
        }
        RwTextureDestroy(bumpMap);
        const RwInt32 numVertices = kGrid * kGrid;
        // Two triangles for each of the 70 x 70 cells. The highest vertex index is 5040, which
        // fits the 16-bit indices.
        const RwInt32 numTriangles = 2 * (kGrid - 1) * (kGrid - 1);
        RpGeometry *geometry = RpGeometryCreate(numVertices, numTriangles,
                                                rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT |
                                                    rpGEOMETRYTEXTURED);
        for (RwInt32 j = 0; j < kGrid; j++)
            for (RwInt32 i = 0; i < kGrid; i++)
            {
                const RwInt32 v = j * kGrid + i;
                const RwReal u = static_cast<RwReal>(i) / (kGrid - 1), w = static_cast<RwReal>(j) / (kGrid - 1);
                // Maps 0..1 to -2..2, so column 35 has u = 0.5 and lands on x = 0.
                geometry->morphTarget[0].verts[v] = {4 * u - 2, 4 * w - 2, 10};
                geometry->morphTarget[0].normals[v] = {0, 0, -1};
                geometry->preLitLum[v] = {255, 255, 255, 255};
                geometry->texCoords[0][v] = {u, w};
            }
        RpTriangle *t = geometry->triangles;
        // Stops one row and one column short, as each cell also uses the vertices to its right and
        // in the next row. The first cell has a = 0 and b = 71, giving triangles (0, 71, 1) and
        // (1, 71, 72).
        for (RwInt32 j = 0; j + 1 < kGrid; j++)
            for (RwInt32 i = 0; i + 1 < kGrid; i++)
            {
                const auto a = static_cast<RwUInt16>(j * kGrid + i);
                const auto b = static_cast<RwUInt16>(a + kGrid);
                RpGeometryTriangleSetVertexIndices(geometry, t, a, b, static_cast<RwUInt16>(a + 1));
                RpGeometryTriangleSetMaterial(geometry, t++, material);
                RpGeometryTriangleSetVertexIndices(geometry, t, static_cast<RwUInt16>(a + 1), b,
                                                   static_cast<RwUInt16>(b + 1));
                RpGeometryTriangleSetMaterial(geometry, t++, material);
            }
        // Unlocking builds the meshes from the triangles' indices and materials, so both must be
        // set by now.
        RpGeometryUnlock(geometry);
        RpMaterialDestroy(material);
        m_Grid = RpAtomicCreate();
        m_GridFrame = RwFrameCreate();
        RpAtomicSetFrame(m_Grid, m_GridFrame);
        RpAtomicSetGeometry(m_Grid, geometry, 0);
        // The atomic keeps the geometry alive from here on.
        RpGeometryDestroy(geometry);
        // Enabled for the plain grid too, so that both variants take the same pipeline and differ
        // only in the material's effect.
        return RpMatFXAtomicEnableEffects(m_Grid);
    }

    MatFXGLScene scene;

  private:
    HWND m_Window = nullptr;
    bool m_Started = false;
    RpAtomic *m_Grid = nullptr;
    RwFrame *m_GridFrame = nullptr;
};

Engine &TheEngine()
{
    // Built on the first call and destroyed at program exit, so all the benchmarks share one
    // window and engine.
    static Engine engine;
    return engine;
}

void RunFrames(benchmark::State &state, const std::vector<RpAtomic *> &atomics)
{
    Engine &engine = TheEngine();
    if (!engine.scene.Render(atomics)) /* the first frame instances */
    {
        state.SkipWithError("the frame did not render");
        return;
    }
    for (auto _ : state)
    {
        const bool drawn = engine.scene.Render(atomics);
        benchmark::DoNotOptimize(drawn);
    }
    // An item is one atomic drawn: 1 per frame for a grid, up to 200 for the quads.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(atomics.size()));
}

void Grid(benchmark::State &state, bool bump)
{
    if (!TheEngine().Started())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    RpAtomic *grid = TheEngine().Grid(bump);
    if (!grid)
    {
        state.SkipWithError("no grid");
        return;
    }
    RunFrames(state, {grid});
}

void Quads(benchmark::State &state, bool effects)
{
    if (!TheEngine().Started())
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    // The library may call a benchmark several times while it settles the iteration count; static
    // lists keep those calls from adding the cells to the scene again.
    static std::vector<RpAtomic *> plain, mixed;
    std::vector<RpAtomic *> &atomics = effects ? mixed : plain;
    if (atomics.empty())
        for (int i = 0; i < 200; i++)
        {
            // Even indices get the environment map and odd ones the dual texture, 100 of each.
            const MatFXCell cell = !effects ? MatFXCell::BaseOnly
                                   : (i % 2) ? MatFXCell::DualMultiply
                                             : MatFXCell::SphereEnvMap;
            // Twenty columns by ten rows: i = 47 is column 7, row 2, at x = -2.7, y = -5.4.
            const RwReal x = -9.0f + 0.9f * static_cast<RwReal>(i % 20);
            const RwReal y = -9.0f + 1.8f * static_cast<RwReal>(i / 20);
            if (RpAtomic *atomic = TheEngine().scene.AddCell(cell, x, y, 0.4f))
                atomics.push_back(atomic);
        }
    RunFrames(state, atomics);
}

void BM_BumpMesh5000(benchmark::State &state) { Grid(state, true); }
void BM_PlainMesh5000(benchmark::State &state) { Grid(state, false); }
void BM_EnvDual200(benchmark::State &state) { Quads(state, true); }
void BM_Plain200(benchmark::State &state) { Quads(state, false); }

} // namespace

BENCHMARK(BM_PlainMesh5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BumpMesh5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnvDual200)->Unit(benchmark::kMicrosecond);
