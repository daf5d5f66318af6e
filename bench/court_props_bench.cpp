// The per-frame cost of the arena's props on the stand-in's null back end.
//
// - BM_NetUpdateRipple / BM_NetUpdateBulge: CNet::Update during the tape's
//   ripple and the mesh's bulge (a new real contact whenever the last one has
//   run out); goal: under 30 us. BM_NetUpdateAtRest: the update of a net at
//   rest, the yardstick (nothing but the strength test).
// - BM_NetRender: CNet::Render (mesh, strap, band; no shadow light) inside a
//   camera update.
// - BM_FlagRender: CFlag::Render, the wave over the 624 cloth vertices and the
//   cloth and pole drawn; goal: under 20 us. BM_Im3DStrip624: the same 624
//   vertices and the pole's 10 drawn as two strips without the wave, the
//   yardstick.
// - BM_CrowdUpdate: CCrowd::Update of three sections on the crowd plug-in.
// - BM_ScoreboardRedraw: CScoreboardTexture::MarkDirty and Redraw into a
//   256 x 128 scoreboard camera, each text a solid overlay block.
// Needs no display.
#include "alloc_count.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Crowd.h"
#include "CrowdPlugin.h"
#include "Flag.h"
#include "Net.h"
#include "NetHost.h"
#include "Onscreen.h"
#include "ScoreboardHost.h"
#include "ScoreboardTexture.h"
#include "d3d8.h"
#include "d3d8_testctl.h"
#include "rpcrowd.h"
#include "rprandom.h"
#include "rpworld.h"
#include "trace.h"
#include "win32.h"

namespace
{

// Heap allocations per frame since before (goal: none), as a counter.
void CountAllocations(benchmark::State &state, long before)
{
    // Taken first, since storing the counter below may allocate by itself and would otherwise be
    // counted.
    const long made = ostelin_bench::Allocations() - before;
    // A run skipped with an error makes no iterations, so this guard avoids dividing by zero. 30
    // allocations over 600 iterations report as 0.05, so a rare allocation still shows.
    if (state.iterations() > 0)
        state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}

void DropMessage(RwDebugType, const RwChar *) {}
void DropTrace(const char *) {}
// A fixed time, so whatever the flag works out from its clock has the same input in each frame and
// each run.
uint32_t Clock() { return 12345; }

// Returns null when the raster or the texture can't be made, and adds nothing then. On success the
// dictionary owns the texture and its raster, and ~PropsScene frees both by destroying the
// dictionary. The pixels are left unwritten, as only the drawing calls are timed.
RwTexture *MakeTexture(RwTexDictionary *dictionary, const char *name)
{
    RwRaster *raster = RwRasterCreate(16, 16, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture *texture = raster ? RwTextureCreate(raster) : nullptr;
    if (texture)
    {
        RwTextureSetName(texture, name);
        RwTexDictionaryAddTexture(dictionary, texture);
    }
    return texture;
}

// Answers with constants: a visible net without models, lights or a shadow raster, seen from 13
// units down the z axis. The net benchmarks therefore measure the same branch of the host's
// answers in each iteration.
class BenchNetHost : public INetHost
{
  public:
    bool IsNetHidden() override { return false; }
    bool IsModelNetOn() override { return true; }
    RwV3d GetCameraPosition() override { return {0.0f, 1.0f, 13.0f}; }
    float GetViewFOV(int) override { return 0.4f; }
    void SetModelDirectory(const char *) override {}
    RpClump *LoadModel(const char *) override { return nullptr; }
    RpClump *FindModel(const char *) override { return nullptr; }
    void UnloadModel(RpClump *) override {}
    void RenderModel(RpClump *) override {}
    int GetNumLights() override { return 0; }
    RpLight *GetLight(int) override { return nullptr; }
    RpLight *GetAmbientLight() override { return nullptr; }
    float GetCloudShade() override { return 0.0f; }
    RwRaster *GetShadowRaster() override { return nullptr; }
};

// Gives the same names and scores at each call, so each redraw has the same texts to draw. The
// camera must be set before the first redraw, because the raster, the clear and the camera update
// all go through it.
class BenchScoreboardHost : public IScoreboardHost
{
  public:
    RwCamera *camera = nullptr;
    bool IsSingles() override { return true; }
    bool IsDoubles() override { return false; }
    const char *GetPlayerName(int team, int, int, int) override { return team ? "B. Player" : "A. Player"; }
    const char *GetPlayerNameByIndex(int n) override { return n ? "B. Player" : "A. Player"; }
    const char *GetPoints(int team) override { return team ? "30" : "15"; }
    int GetCurrentSet() override { return 2; }
    // The remainder keeps the games between 0 and 6: team 1 in set 2 gives 3.
    int GetGames(int team, int set) override { return (team + set) % 7; }
    int GetSetsWon(int team) override { return team; }
    int GetCurrentSetGames(int team) override { return 3 + team; }
    int GetMatchOverState() override { return 0; }
    double GetGameTime() override { return 1.0; }
    RwRaster *GetScoreboardRaster() override { return RwCameraGetRaster(camera); }
    // Clears to opaque black, then opens the camera update that EndScoreboardUpdate closes. The
    // texts printed between the two land in the raster that GetScoreboardRaster returns.
    void BeginScoreboardUpdate() override
    {
        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE);
        RwCameraBeginUpdate(camera);
    }
    void EndScoreboardUpdate() override { RwCameraEndUpdate(camera); }
    void PrintText(int font, float x, float y, const char *text, int r, int g, int b, int a, bool) override
    {
        // The block stands in for glyphs, 9 units per character and 20 high for font 10, 14 for
        // the others: "A. Player" with its 9 characters covers 81 units in width, "15" covers 18.
        gc_Onscreen.DrawFlatQuad(x, y, 9.0f * (float)std::strlen(text), font == 10 ? 20.0f : 14.0f, r, g, b, a);
    }
};

// The engine on the null back end with the props' textures, a camera and a crowd base.
class PropsScene
{
  public:
    // Any failing step returns early and leaves ready false, which each benchmark tests before it
    // touches the scene.
    PropsScene()
    {
        // The last argument 0 keeps a video driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SetTraceDebugOutput(DropTrace);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        m_Window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        // RenderWare plug-ins must be attached after RwEngineInit and before RwEngineOpen, because
        // they enlarge the engine's object types, whose sizes are fixed once it opens.
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RpRandomPluginAttach() ||
            !RpCrowdPluginAttach())
            return;
        RwDebugSetHandler(DropMessage);
        if (!RwEngineOpen(&m_Window) || !RwEngineStart())
            return;
        // The destructor stops and closes the engine only when this is set, so it has to follow a
        // successful RwEngineStart.
        m_Started = true;
        dictionary = RwTexDictionaryCreate();
        // Made current so that a texture read by name can find the ones added below.
        RwTexDictionarySetCurrent(dictionary);
        for (const char *name : {"netnew1", "netnew2", "netnew3", "netnew4", "netnew5", "Net_midNEW1a", "NetTop",
                                 "NetTop2", "flags", "flagpole.bmp", "crowd_fidget", "crowd_clap", "crowd_cheer"})
            MakeTexture(dictionary, name);
        camera = MakeCamera(640, 448, rwRASTERTYPECAMERA);
        boardCamera = MakeCamera(256, 128, rwRASTERTYPECAMERATEXTURE);
        ready = camera && boardCamera;
    }
    // Tears down in reverse: cameras and dictionary while the engine still runs, then the engine,
    // and the window last, since the engine was opened on it.
    ~PropsScene()
    {
        for (RwCamera *c : {camera, boardCamera})
        {
            if (!c)
                continue;
            // Raster and frame are fetched before the camera goes, as RwCameraDestroy frees
            // neither of them. They are detached first so that the camera holds no pointer to
            // something destroyed on its own.
            RwRaster *raster = RwCameraGetRaster(c);
            RwFrame *frame = RwCameraGetFrame(c);
            RwCameraSetRaster(c, nullptr);
            RwCameraSetFrame(c, nullptr);
            RwCameraDestroy(c);
            RwRasterDestroy(raster);
            RwFrameDestroy(frame);
        }
        if (dictionary)
        {
            // Unset first, so that the engine isn't left with a destroyed dictionary as its
            // current one.
            RwTexDictionarySetCurrent(nullptr);
            RwTexDictionaryDestroy(dictionary);
        }
        if (m_Started)
        {
            RwEngineStop();
            RwEngineClose();
        }
        RwEngineTerminate();
        Win32WindowDestroy(m_Window);
        D3D8TestReset();
    }
    // Raster depth 0 asks for the default format. The result is null when the camera has no
    // raster, which keeps ready false. The camera owns neither its frame nor its raster; the
    // destructor frees them separately.
    static RwCamera *MakeCamera(int w, int h, RwInt32 type)
    {
        RwCamera *c = RwCameraCreate();
        RwCameraSetFrame(c, RwFrameCreate());
        RwCameraSetRaster(c, RwRasterCreate(w, h, 0, type));
        RwCameraSetNearClipPlane(c, 0.5f);
        RwCameraSetFarClipPlane(c, 200.0f);
        return RwCameraGetRaster(c) ? c : nullptr;
    }
    // Stands of four quads with their first atomic the crowd's base.
    static RpClump *MakeStand()
    {
        // Five columns of two vertices make 10 vertices, and four quads of two triangles make 8
        // triangles. The geometry is created locked and stays so until RpGeometryUnlock.
        RpGeometry *g = RpGeometryCreate(10, 8, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT);
        if (!g)
            return nullptr;
        // Texture coordinate sets are numbered from 1 here, so this is the first set.
        RwTexCoords *uv = RpGeometryGetVertexTexCoords(g, 1);
        for (int i = 0; i <= 4; i++)
            for (int r = 0; r < 2; r++)
            {
                // Vertices go column by column, the upper back one (r = 0) before the lower front
                // one (r = 1). Column 3, r = 1 is vertex 7 at (1.5, 0.5, -2) with texture
                // coordinates (0.75, 0).
                const int k = i * 2 + r;
                g->morphTarget[0].verts[k] = {-3.0f + 1.5f * i, r ? 0.5f : 2.5f, r ? -2.0f : -5.0f};
                uv[k] = {0.25f * i, (float)(1 - r)};
                g->preLitLum[k] = {255, 255, 255, 255};
            }
        RpMaterial *material = RpMaterialCreate();
        for (int i = 0; i < 4; i++)
        {
            // a and b are the quad's left edge, d and c its right edge, upper vertex first. Quad 1
            // has a = 2, b = 3, c = 5, d = 4 and becomes the triangles 2-3-5 and 2-5-4, both wound
            // the same way.
            const RwUInt16 a = (RwUInt16)(i * 2), b = (RwUInt16)(i * 2 + 1), c = (RwUInt16)(i * 2 + 3),
                           d = (RwUInt16)(i * 2 + 2);
            RpGeometryTriangleSetVertexIndices(g, &g->triangles[i * 2], a, b, c);
            RpGeometryTriangleSetVertexIndices(g, &g->triangles[i * 2 + 1], a, c, d);
            RpGeometryTriangleSetMaterial(g, &g->triangles[i * 2], material);
            RpGeometryTriangleSetMaterial(g, &g->triangles[i * 2 + 1], material);
        }
        // The geometry took its own reference when the triangles were given the material, so this
        // only drops the creator's.
        RpMaterialDestroy(material);
        RwSphere sphere;
        // The calculation only fills the local sphere; the set call stores it in the morph target.
        // Both need the final vertex positions.
        RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
        RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
        // Ends the edit and builds the meshes from the triangles, so indices and materials must be
        // complete by now.
        RpGeometryUnlock(g);
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, g, 0);
        // The atomic holds a reference of its own, so the geometry lives on until the atomic is
        // destroyed.
        RpGeometryDestroy(g);
        RpClump *clump = RpClumpCreate();
        RpClumpSetFrame(clump, RwFrameCreate());
        RwFrame *frame = RwFrameCreate();
        // With the atomic's frame below the clump's, the caller's RpClumpDestroy frees the whole
        // frame hierarchy along with the atomic.
        RwFrameAddChild(RpClumpGetFrame(clump), frame);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(clump, atomic);
        return clump;
    }

    bool ready = false;
    RwTexDictionary *dictionary = nullptr;
    RwCamera *camera = nullptr;
    RwCamera *boardCamera = nullptr;

  private:
    HWND m_Window = nullptr;
    bool m_Started = false;
};

// Builds the scene at the first call and shares it among the benchmarks, since a process can run
// only one RenderWare engine. It is torn down at program exit.
PropsScene &Scene()
{
    static PropsScene scene;
    return scene;
}

RwTexDictionary *MenuSlot(int slot) { return slot == 0 ? Scene().dictionary : nullptr; }

// Shared body of the three update benchmarks. A type of 0 or more is the contact to keep going, a
// negative one leaves the net untouched.
void NetUpdate(benchmark::State &state, int type)
{
    if (!Scene().ready)
        return state.SkipWithError("no engine");
    BenchNetHost host;
    // The host is a local, so the pointer is taken back at the end, before it goes out of scope.
    CNet::SetHost(&host);
    CNet net;
    net.Create(0, 0, 0);
    // Read after Create, so that the net's setup doesn't count as a cost per frame.
    const long before = ostelin_bench::Allocations();
    for (auto _ : state)
    {
        // Starts a new contact only when the last one has let go. The test and the contact are
        // inside the timed loop, so their cost is spread over the frames of the movement.
        if (type >= 0 && !net.IsLatched())
        {
            // Position and velocity are passed by pointer and therefore built anew, so each
            // contact starts from the same values. Type 0 meets the net at height 1.02, any other
            // type at 0.4.
            RwV3d pos = {1.0f, type == 0 ? 1.02f : 0.4f, 0.0f}, vel = {1.0f, -2.0f, -20.0f};
            net.BallContact(&pos, &vel, type, true, false);
        }
        net.Update(1.0f / 60);
        benchmark::DoNotOptimize(net.GetVerts()[7].y);
    }
    CountAllocations(state, before);
    CNet::SetHost(nullptr);
}
void BM_NetUpdateRipple(benchmark::State &state) { NetUpdate(state, ncTOPBAND); }
void BM_NetUpdateBulge(benchmark::State &state) { NetUpdate(state, ncMESH); }
void BM_NetUpdateAtRest(benchmark::State &state) { NetUpdate(state, -1); }
BENCHMARK(BM_NetUpdateRipple)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetUpdateBulge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NetUpdateAtRest)->Unit(benchmark::kMicrosecond);

void BM_NetRender(benchmark::State &state)
{
    if (!Scene().ready)
        return state.SkipWithError("no engine");
    BenchNetHost host;
    CNet::SetHost(&host);
    CNet net;
    net.Create(0, 0, 0);
    // Opened once around the loop: drawing needs an open camera update, but beginning and ending
    // it is not part of the measured time.
    RwCameraBeginUpdate(Scene().camera);
    const long before = ostelin_bench::Allocations();
    for (auto _ : state)
        net.Render();
    CountAllocations(state, before);
    RwCameraEndUpdate(Scene().camera);
    CNet::SetHost(nullptr);
}
BENCHMARK(BM_NetRender)->Unit(benchmark::kMicrosecond);

void BM_FlagRender(benchmark::State &state)
{
    if (!Scene().ready)
        return state.SkipWithError("no engine");
    // Both callbacks are in place before Create, so the flag can reach the scene's textures, and
    // are taken back after the loop.
    CFlag::SetTexDictionaryQuery(MenuSlot);
    CFlag::SetClock(Clock);
    CFlag flag;
    flag.Create(6);
    RwCameraBeginUpdate(Scene().camera);
    const long before = ostelin_bench::Allocations();
    for (auto _ : state)
    {
        flag.Render(false);
        // Reading one cloth vertex keeps the compiler from treating the wave's results as unused.
        benchmark::DoNotOptimize(flag.GetFlagVerts()[300].z);
    }
    CountAllocations(state, before);
    RwCameraEndUpdate(Scene().camera);
    CFlag::SetTexDictionaryQuery(nullptr);
    CFlag::SetClock(nullptr);
}
BENCHMARK(BM_FlagRender)->Unit(benchmark::kMicrosecond);

void BM_Im3DStrip624(benchmark::State &state)
{
    if (!Scene().ready)
        return state.SkipWithError("no engine");
    CFlag::SetTexDictionaryQuery(MenuSlot);
    CFlag flag;
    flag.Create(6);
    // Needed only while Create runs; the loop takes its textures from the flag itself.
    CFlag::SetTexDictionaryQuery(nullptr);
    std::unique_ptr<RwIm3DVertex[]> cloth(new RwIm3DVertex[624]);
    RwIm3DVertex pole[10];
    // Private copies of the vertices as Create left them. The loop never calls the flag's Render,
    // so no wave is computed and the same data is drawn each time.
    std::memcpy(cloth.get(), flag.GetFlagVerts(), 624 * sizeof(RwIm3DVertex));
    std::memcpy(pole, flag.GetPoleVerts(), sizeof pole);
    RwMatrix matrix;
    // The identity leaves the vertices where the flag put them, taken as world coordinates.
    RwMatrixSetIdentity(&matrix);
    RwCameraBeginUpdate(Scene().camera);
    const long before = ostelin_bench::Allocations();
    for (auto _ : state)
    {
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(flag.GetFlagTexture()));
        // RwIm3DEnd may only follow a transform that succeeded, so the primitive and the end both
        // sit inside the test.
        if (RwIm3DTransform(cloth.get(), 624, &matrix, rwIM3D_HASUV | rwIM3D_OPAQUE))
        {
            RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP);
            RwIm3DEnd();
        }
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(flag.GetPoleTexture()));
        if (RwIm3DTransform(pole, 10, &matrix, rwIM3D_HASUV | rwIM3D_OPAQUE))
        {
            RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP);
            RwIm3DEnd();
        }
    }
    CountAllocations(state, before);
    RwCameraEndUpdate(Scene().camera);
}
BENCHMARK(BM_Im3DStrip624)->Unit(benchmark::kMicrosecond);

void BM_CrowdUpdate(benchmark::State &state)
{
    if (!Scene().ready)
        return state.SkipWithError("no engine");
    CCrowd::SetPlugin(CrowdEnginePlugin());
    CCrowd crowd;
    // One stand serves as the base of all three sections and is destroyed before the timing
    // starts.
    RpClump *stand = PropsScene::MakeStand();
    // A refusal marks the run as skipped but doesn't return: the timed loop then makes no passes,
    // and the cleanup below still runs.
    for (int slot = 0; slot < 3; slot++)
        if (!stand || !crowd.AddCrowd(slot, stand, 16, 8, 4, 8, 0.45f))
            state.SkipWithError("no crowd");
    if (stand)
        RpClumpDestroy(stand);
    crowd.Clap();
    const long before = ostelin_bench::Allocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(crowd.Update(1.0f / 60));
    CountAllocations(state, before);
    // The sections go while the plug-in is still set, then the plug-in is taken away.
    crowd.DestroyAll();
    CCrowd::SetPlugin(nullptr);
}
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMicrosecond);

void BM_ScoreboardRedraw(benchmark::State &state)
{
    if (!Scene().ready)
        return state.SkipWithError("no engine");
    BenchScoreboardHost host;
    host.camera = Scene().boardCamera;
    SetScoreboardHost(&host);
    // gc_Onscreen is global, so a scale left by earlier drawing would change the size of the text
    // blocks.
    gc_Onscreen.ResetScale();
    CScoreboardTexture board;
    const long before = ostelin_bench::Allocations();
    for (auto _ : state)
    {
        // The host's answers never change, so each pass marks the board itself instead of relying
        // on a changed score.
        board.MarkDirty();
        board.Redraw();
    }
    CountAllocations(state, before);
    // The host is a local and must be unregistered before it goes out of scope.
    SetScoreboardHost(nullptr);
}
BENCHMARK(BM_ScoreboardRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
