// One frame of the court on the fake device: a 256-sector world (16 x 16
// sectors of 4 x 4 units under 255 planes, one triangle each), 500 atomics
// of radius 1 of which 300 move every frame, and 8 point lights tied to the
// sectors they reach. A frame is the camera's update: synchronisation
// re-ties the moved atomics and rebuilds the camera's sector list (its frame
// is marked each time), then RpWorldRender draws the visible sectors and
// their atomics through pipelines that only count them; the last frame's counts
// are checked against the sectors in view and their atomics inside the frustum. The same frame with nothing
// moving shows what the re-tying costs. The project allows the whole engine
// and game 0.8 ms per frame.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "quiet_engine.h"
#include "rpworld.h"
#include "world_stream_builder.h"

using namespace ostelin::test;

namespace
{

constexpr int kSide = 16;            // sectors per side
constexpr RwReal kSectorSize = 4.0f;
constexpr int kAtomics = 500;
constexpr int kMoving = 300;
constexpr int kLights = 8;

bool EngineStarted()
{
    static const bool started = StartQuietEngine([] { return RpWorldPluginAttach() == TRUE; });
    return started;
}

// What the pipelines were given to draw: they only count it.
long s_SectorsDrawn = 0;
long s_AtomicsDrawn = 0;

RwBool CountSector(RxPipelineNode *, const RxPipelineNodeParam *) { return ++s_SectorsDrawn, TRUE; }
RwBool CountAtomic(RxPipelineNode *, const RxPipelineNodeParam *) { return ++s_AtomicsDrawn, TRUE; }

RxNodeDefinition MakeCountingDef(const char *name, RxNodeBodyFn body)
{
    RxNodeDefinition def = {};
    def.name = const_cast<RwChar *>(name);
    def.bodyFn = body;
    return def;
}
RxNodeDefinition s_SectorDef = MakeCountingDef("BenchSectors.csl", CountSector);
RxNodeDefinition s_AtomicDef = MakeCountingDef("BenchAtomics.csl", CountAtomic);

RxPipeline *CountingPipeline(RxNodeDefinition *def)
{
    RxPipeline *pipeline = RxPipelineCreate();
    RxLockedPipe *locked = pipeline ? RxPipelineLock(pipeline) : nullptr;
    if (!locked)
        return nullptr;
    RxLockedPipeAddFragment(locked, nullptr, def, nullptr);
    return RxLockedPipeUnlock(locked);
}

// Node index of a subtree over sectors [x0, x0 + nx) x [z0, z0 + nz), split across its longer side.
int AddSubtree(WorldDesc &w, int x0, int nx, int z0, int nz)
{
    const int index = static_cast<int>(w.nodes.size());
    w.nodes.emplace_back();
    if (nx == 1 && nz == 1)
    {
        SectorNodeDesc &leaf = w.nodes[static_cast<size_t>(index)];
        const RwReal x = static_cast<RwReal>(x0) * kSectorSize;
        const RwReal z = static_cast<RwReal>(z0) * kSectorSize;
        leaf.vertices = {{x, 0.0f, z}, {x + 1.0f, 0.0f, z}, {x, 0.0f, z + 1.0f}};
        leaf.polygons = {{0, 0, 1, 2}};
        leaf.tight = {{x + 1.0f, 0.0f, z + 1.0f}, {x, 0.0f, z}};
        return index;
    }
    const bool alongX = nx >= nz;
    const int half = (alongX ? nx : nz) / 2;
    const int left = alongX ? AddSubtree(w, x0, half, z0, nz) : AddSubtree(w, x0, nx, z0, half);
    const int right = alongX ? AddSubtree(w, x0 + half, nx - half, z0, nz) : AddSubtree(w, x0, nx, z0 + half, nz - half);
    SectorNodeDesc &plane = w.nodes[static_cast<size_t>(index)];
    plane.plane = true;
    plane.type = alongX ? 0 : 8;
    plane.value = plane.leftValue = plane.rightValue = static_cast<RwReal>((alongX ? x0 : z0) + half) * kSectorSize;
    plane.left = left;
    plane.right = right;
    return index;
}

struct Court
{
    RpWorld *world = nullptr;
    RwCamera *camera = nullptr;
    std::vector<RpAtomic *> atomics;
    RxPipeline *atomicPipe = nullptr;
    RxPipeline *sectorPipe = nullptr;
};

Court *BuildCourt()
{
    static Court court;
    static bool built = false;
    if (built)
        return court.world ? &court : nullptr;
    built = true;
    WorldDesc w;
    w.materials = {MaterialDesc{}};
    const RwReal extent = kSide * kSectorSize;
    w.box = {{extent, 4.0f, extent}, {0.0f, -4.0f, 0.0f}};
    w.nodes.clear();
    AddSubtree(w, 0, kSide, 0, kSide);
    std::vector<RwUInt8> bytes = ChunkContents(WorldChunk(w));
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpWorld *world = stream ? RpWorldStreamRead(stream) : nullptr;
    if (stream)
        RwStreamClose(stream, nullptr);
    court.atomicPipe = CountingPipeline(&s_AtomicDef);
    court.sectorPipe = CountingPipeline(&s_SectorDef);
    if (!world || !court.atomicPipe || !court.sectorPipe)
        return nullptr;
    RpAtomicSetDefaultPipeline(court.atomicPipe);
    RpWorldSetDefaultSectorPipeline(court.sectorPipe);
    RpWorldSetRenderOrder(world, 1);

    std::mt19937 rng(7);
    std::uniform_real_distribution<RwReal> across(2.0f, extent - 2.0f);
    for (int i = 0; i < kAtomics; i++)
    {
        RpAtomic *atomic = RpAtomicCreate();
        RwFrame *frame = RwFrameCreate();
        const RwV3d at = {across(rng), 1.0f, across(rng)};
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        RpAtomicSetFrame(atomic, frame);
        atomic->boundingSphere = {{0.0f, 0.0f, 0.0f}, 1.0f};
        RpWorldAddAtomic(world, atomic);
        court.atomics.push_back(atomic);
    }
    for (int i = 0; i < kLights; i++)
    {
        RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
        RwFrame *frame = RwFrameCreate();
        const RwV3d at = {across(rng), 3.0f, across(rng)};
        RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
        RpLightSetFrame(light, frame);
        RpLightSetRadius(light, 6.0f);
        RpWorldAddLight(world, light);
    }

    // Above the court's near edge, looking down across it.
    RwCamera *camera = RwCameraCreate();
    RwFrame *frame = RwFrameCreate();
    const RwV3d xAxis = {1.0f, 0.0f, 0.0f};
    RwFrameRotate(frame, &xAxis, 30.0f, rwCOMBINEREPLACE);
    const RwV3d eye = {extent * 0.5f, 20.0f, -10.0f};
    RwFrameTranslate(frame, &eye, rwCOMBINEPOSTCONCAT);
    RwCameraSetFrame(camera, frame);
    RwCameraSetFarClipPlane(camera, 200.0f);
    RwCameraSetRaster(camera, RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA));
    RpWorldAddCamera(world, camera);
    court.world = world;
    court.camera = camera;
    return &court;
}

void Frame(benchmark::State &state, int moving)
{
    Court *court = EngineStarted() ? BuildCourt() : nullptr;
    if (!court || !RwCameraGetRaster(court->camera))
    {
        state.SkipWithError("no court");
        return;
    }
    RwFrame *cameraFrame = RwCameraGetFrame(court->camera);
    RwReal step = 0.25f;
    for (auto _ : state)
    {
        s_SectorsDrawn = 0;
        s_AtomicsDrawn = 0;
        const RwV3d delta = {step, 0.0f, step};
        step = -step;
        for (int i = 0; i < moving; i++)
            RwFrameTranslate(RpAtomicGetFrame(court->atomics[static_cast<size_t>(i)]), &delta, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(cameraFrame);
        if (!RwCameraBeginUpdate(court->camera))
        {
            state.SkipWithError("begin update refused");
            return;
        }
        benchmark::DoNotOptimize(RpWorldRender(court->world));
        RwCameraEndUpdate(court->camera);
        FakeDevice::Get().standardCalls.clear();
        FakeDevice::Get().requests.clear();
    }
    // The last frame must have drawn every sector in view (each has its triangle) and every atomic
    // tied to one of them whose sphere is not outside the frustum, once each.
    struct Seen
    {
        RwCamera *camera;
        int sectors = 0;
        std::set<RpAtomic *> atomics;
    } seen{court->camera, 0, {}};
    RwCameraForAllSectorsInFrustum(
        court->camera,
        [](RpWorldSector *sector, void *data) {
            auto *seen = static_cast<Seen *>(data);
            seen->sectors++;
            RpWorldSectorForAllAtomics(
                sector,
                [](RpAtomic *atomic, void *data) {
                    auto *seen = static_cast<Seen *>(data);
                    if (RwCameraFrustumTestSphere(seen->camera, RpAtomicGetWorldBoundingSphere(atomic)) != rwSPHEREOUTSIDE)
                        seen->atomics.insert(atomic);
                    return atomic;
                },
                data);
            return sector;
        },
        &seen);
    if (seen.sectors == 0 || seen.atomics.empty() || s_SectorsDrawn != seen.sectors ||
        s_AtomicsDrawn != static_cast<long>(seen.atomics.size()))
    {
        const std::string drawn = "drew " + std::to_string(s_SectorsDrawn) + " sectors and " +
                                  std::to_string(s_AtomicsDrawn) + " atomics; in view: " +
                                  std::to_string(seen.sectors) + " and " + std::to_string(seen.atomics.size());
        state.SkipWithError(drawn.c_str());
        return;
    }
    state.counters["sectors_drawn"] = static_cast<double>(s_SectorsDrawn);
    state.counters["atomics_drawn"] = static_cast<double>(s_AtomicsDrawn);
}

void BM_CourtFrame300Moving(benchmark::State &state) { Frame(state, kMoving); }
BENCHMARK(BM_CourtFrame300Moving)->Unit(benchmark::kMicrosecond);

void BM_CourtFrameNothingMoving(benchmark::State &state) { Frame(state, 0); }
BENCHMARK(BM_CourtFrameNothingMoving)->Unit(benchmark::kMicrosecond);

} // namespace
