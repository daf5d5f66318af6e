// A crowd of 5,000 billboard strips (20,000 vertices) over a 50-quad base (10
// by 5 quads, 100 grid rows each) on the stand-in's null device: its creation
// from the base (conditioning, strips, materials, instancing not included),
// and one frame of it (RpCrowdAddAnimTime and RpCrowdRender inside one camera
// update). The frame's draws and texture-matrix changes are counted once from
// the recorded calls and reported as counters: at most 64 draws, one matrix
// per distinct row.
//
// Beside the frame, the same billboard atomic drawn through the default
// atomic pipeline: the same meshes and buffers without the row choice, the
// sort or the texture matrix.
#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "d3d8_testctl.h"
#include "rpcrowd.h"
#include "rprandom.h"
#include "rwd3d8.h"
#include "win32.h"

namespace
{

void DropMessage(RwDebugType, const RwChar *) {}

// Filled once by StartEngine and then shared by all the benchmarks. param holds pointers to base,
// anim and the texture list, so these must stay alive as long as crowds are created from it.
struct Scene
{
    RwCamera *camera = nullptr;
    RwTexture *atlas = nullptr;
    RpAtomic *base = nullptr;
    RpCrowdAnimation anim{};
    RpCrowdParam param{};
};

// Builds a sloping sheet, 10 units wide, that falls 5 units while going 5 units back. Returns null
// when the geometry can't be made; otherwise the caller gets an atomic with a frame of its own.
RpAtomic *MakeBase()
{
    constexpr int cols = 10, rows = 5;
    // 11 x 6 = 66 shared vertices and 2 x 10 x 5 = 100 triangles.
    RpGeometry *g = RpGeometryCreate((cols + 1) * (rows + 1), 2 * cols * rows,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED);
    if (!g)
        return nullptr;
    for (int j = 0; j <= rows; j++)
        for (int i = 0; i <= cols; i++)
        {
            // Row by row, 11 vertices to a row. Column 3 of row 2 is vertex 25, with u = 3 and t =
            // 0.4, at (3, -2, 2).
            const int v = j * (cols + 1) + i;
            const RwReal u = static_cast<RwReal>(i);
            const RwReal t = static_cast<RwReal>(j) / static_cast<RwReal>(rows);
            g->morphTarget[0].verts[v] = {u, -t * 5.0f, t * 5.0f};
            // u grows by 1 per quad while t covers the whole sheet from 0 to 1, so a quad spans 1
            // in u but only 0.2 in v. The densities set in StartEngine depend on these spans.
            g->texCoords[0][v] = {u, t};
        }
    RpMaterial *material = RpMaterialCreate();
    RpTriangle *tris = RpGeometryGetTriangles(g);
    int t = 0;
    for (int j = 0; j < rows; j++)
        for (int i = 0; i < cols; i++)
        {
            // Vertex number of a grid corner. The first quad becomes the triangles 0-11-12 and
            // 0-12-1.
            const auto at = [](int x, int y) { return static_cast<RwUInt16>(y * (cols + 1) + x); };
            RpGeometryTriangleSetVertexIndices(g, &tris[t], at(i, j), at(i, j + 1), at(i + 1, j + 1));
            // t moves on only here, once the triangle has both its indices and its material.
            RpGeometryTriangleSetMaterial(g, &tris[t++], material);
            RpGeometryTriangleSetVertexIndices(g, &tris[t], at(i, j), at(i + 1, j + 1), at(i + 1, j));
            RpGeometryTriangleSetMaterial(g, &tris[t++], material);
        }
    RpMaterialDestroy(material);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    // The computed sphere has to be stored by hand, after the positions are final, since culling
    // works from it.
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetFrame(atomic, RwFrameCreate());
    RpAtomicSetGeometry(atomic, g, 0);
    // Drops the creator's reference; the atomic keeps the geometry alive.
    RpGeometryDestroy(g);
    return atomic;
}

// The lambda runs at the first call only. Its result is remembered, so after a failed start each
// later call returns null without trying again.
Scene *StartEngine()
{
    static Scene scene;
    static const bool started = [] {
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        static HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        // The plug-ins have to be attached between RwEngineInit and RwEngineOpen, because they
        // extend the engine's object types.
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RpRandomPluginAttach() ||
            !RpCrowdPluginAttach())
            return false;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&window) || !RwEngineStart())
            return false;
        scene.camera = RwCameraCreate();
        RwFrame *frame = RwFrameCreate();
        RwCameraSetFrame(scene.camera, frame);
        RwCameraSetRaster(scene.camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(scene.camera, RwRasterCreate(640, 480, 0, rwRASTERTYPEZBUFFER));
        RwCameraSetFarClipPlane(scene.camera, 200.0f);
        // Centres the camera on the sheet, which spans x 0 to 10 and y 0 to -5. It looks along +z,
        // so the sheet lies 20 to 25 units ahead, well inside the far plane at 200.
        const RwV3d back = {5.0f, -2.5f, -20.0f};
        RwFrameTranslate(frame, &back, rwCOMBINEREPLACE);
        scene.atlas = RwTextureCreate(RwRasterCreate(64, 64, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        scene.base = MakeBase();
        scene.anim.duration = 2.0f;
        scene.anim.numSteps = 16;
        // Each step holds four consecutive values that wrap at 8, so they stay between 0 and 7:
        // step 6 gets 6, 7, 0, 1.
        for (RwUInt32 e = 0; e < 16; e++)
            for (RwUInt32 j = 0; j < 4; j++)
                scene.anim.steps[e][j] = (e + j) % 8;
        // Static because param stores only the pointers and is used long after this lambda has
        // returned.
        static RwTexture *textures[1];
        static RpCrowdAnimation *anims[1];
        textures[0] = scene.atlas;
        anims[0] = &scene.anim;
        RpCrowdParam &p = scene.param;
        p.base = scene.base;
        p.densityU = 4;
        // A quad's 0.2 in v gives 500 x 0.2 = 100 grid rows, so the 50 quads make the 5,000
        // strips.
        p.densityV = 500;
        p.up = {0.0f, 1.0f, 0.0f};
        p.height = 0.04f;
        p.numTextures = 1;
        p.numTexCols = 8;
        p.numTexRows = 8;
        p.textures = textures;
        p.numAnims = 1;
        p.anims = anims;
        return scene.atlas && scene.base && RwCameraGetRaster(scene.camera);
    }();
    return started ? &scene : nullptr;
}

void BM_CrowdCreate(benchmark::State &state)
{
    Scene *scene = StartEngine();
    if (!scene)
    {
        state.SkipWithError("engine did not start");
        return;
    }
    RwInt32 vertices = 0;
    for (auto _ : state)
    {
        RpCrowd *crowd = RpCrowdCreate(&scene->param);
        if (!crowd)
        {
            state.SkipWithError("crowd refused");
            return;
        }
        // Only the creation is timed. The vertex count is read here because the atomic goes with
        // the crowd.
        state.PauseTiming();
        vertices = RpGeometryGetNumVertices(RpAtomicGetGeometry(crowd->staticBB.atomic));
        RpCrowdDestroy(crowd);
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_CrowdCreate)->Unit(benchmark::kMillisecond);

// Draws and texture-matrix changes of one recorded frame, and the distinct rows drawn.
void CountFrame(Scene *scene, RpCrowd *crowd, benchmark::State &state)
{
    // Recording covers RpCrowdRender alone, so calls made by beginning and ending the camera
    // update stay out of the counts.
    RwCameraBeginUpdate(scene->camera);
    D3D8TestClearCalls();
    D3D8TestRecord(true);
    RpCrowdRender(crowd);
    D3D8TestRecord(false);
    RwCameraEndUpdate(scene->camera);
    std::set<DWORD> rows;
    size_t matrices = 0;
    for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETTRANSFORM))
        if (call.a[0] == D3DTS_TEXTURE0)
        {
            // Turns the matrix's v offset back into a row of the 8-row atlas; the added 0.5 rounds
            // to the nearest. An offset of 0.375 gives 3.5, stored as row 3.
            matrices++;
            rows.insert(static_cast<DWORD>(call.matrix._32 * 8.0f + 0.5f));
        }
    state.counters["draws"] = static_cast<double>(D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    state.counters["matrices"] = static_cast<double>(matrices);
    state.counters["rows"] = static_cast<double>(rows.size());
    // Leaves no recorded calls behind for the timed frames.
    D3D8TestClearCalls();
}

void BM_CrowdFrame(benchmark::State &state)
{
    Scene *scene = StartEngine();
    RpCrowd *crowd = scene ? RpCrowdCreate(&scene->param) : nullptr;
    if (!crowd)
    {
        state.SkipWithError("no crowd");
        return;
    }
    // Done before the timed loop and before its camera update, because CountFrame opens and closes
    // one of its own.
    CountFrame(scene, crowd, state);
    RwCameraBeginUpdate(scene->camera);
    for (auto _ : state)
    {
        // Moves the animation on by a sixtieth of a second, so the loop renders a running crowd
        // and not one frozen frame.
        RpCrowdAddAnimTime(crowd, 1.0f / 60.0f);
        benchmark::DoNotOptimize(RpCrowdRender(crowd));
    }
    RwCameraEndUpdate(scene->camera);
    RpCrowdDestroy(crowd);
}
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond);

void BM_BillboardsDefaultPipeline(benchmark::State &state)
{
    Scene *scene = StartEngine();
    RpCrowd *crowd = scene ? RpCrowdCreate(&scene->param) : nullptr;
    if (!crowd)
    {
        state.SkipWithError("no crowd");
        return;
    }
    RpCrowdRender(crowd); // the atlas on every material
    RpAtomic *atomic = crowd->staticBB.atomic;
    RxPipeline *crowdPipe = atomic->pipeline;
    // Null selects the default atomic pipeline. The crowd's own is saved above and put back before
    // RpCrowdDestroy, so the crowd is destroyed with its atomic as it was created.
    RpAtomicSetPipeline(atomic, nullptr);
    RwCameraBeginUpdate(scene->camera);
    for (auto _ : state)
        benchmark::DoNotOptimize(RpAtomicRender(atomic));
    RwCameraEndUpdate(scene->camera);
    RpAtomicSetPipeline(atomic, crowdPipe);
    RpCrowdDestroy(crowd);
}
BENCHMARK(BM_BillboardsDefaultPipeline)->Unit(benchmark::kMicrosecond);

} // namespace
