// Triangle stripping: the default bin stripper, its exhaustive variant and the
// cost-driven method (quick stripping, then tunnelling with lengthLimit 10 and
// effort 1) on the same two build meshes of one material: a 100 x 100 grid of
// quads (20,000 triangles) and 20,000 triangles of random vertices among
// 10,000. Each run strips the same build mesh and frees the header; the
// counter "indices" is the header's total index count (fewer is better; a
// triangle list would need 60,000).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "quiet_engine.h"
#include "rpworld.h"

using namespace ostelin::test;

namespace
{

bool EngineStarted()
{
    static const bool started = StartQuietEngine([] { return RpWorldPluginAttach() == TRUE; });
    return started;
}

RpMaterial *TheMaterial()
{
    static RpMaterial *material = RpMaterialCreate();
    return material;
}

RpBuildMesh *GridMesh()
{
    constexpr RwInt32 kCells = 100;
    RpBuildMesh *mesh = _rpBuildMeshCreate(2 * kCells * kCells);
    for (RwInt32 y = 0; y < kCells; y++)
        for (RwInt32 x = 0; x < kCells; x++)
        {
            const RwInt32 a = y * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            _rpBuildMeshAddTriangle(mesh, TheMaterial(), a, b, c, 0, 0, 0, 0);
            _rpBuildMeshAddTriangle(mesh, TheMaterial(), b, d, c, 0, 0, 0, 0);
        }
    return mesh;
}

RpBuildMesh *RandomMesh()
{
    constexpr RwInt32 kTriangles = 20000;
    RpBuildMesh *mesh = _rpBuildMeshCreate(kTriangles);
    std::uint32_t state = 12345;   // a fixed linear congruential sequence: the same data every run
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<RwInt32>((state >> 8) % 10000);
    };
    for (RwInt32 t = 0; t < kTriangles; t++)
    {
        const RwInt32 a = next(), b = next(), c = next();
        _rpBuildMeshAddTriangle(mesh, TheMaterial(), a, b, c, 0, 0, 0, 0);
    }
    return mesh;
}

RpTriStripMesh *QuickThenTunnel(RpTriStripMesh *mesh, void *data)
{
    RpTriStripMeshQuick(mesh, nullptr);
    return RpTriStripMeshTunnel(mesh, data);
}

RpTriStripTunnelData tunnelData = {1.0f, 10, RpTriStripDefaultCost, nullptr};
RpTriStripData costDriven = {FALSE, QuickThenTunnel, &tunnelData};

void Strip(benchmark::State &state, RpBuildMesh *(*makeMesh)(), RpTriStripMeshCallBack method, void *data)
{
    if (!EngineStarted())
    {
        state.SkipWithError("engine did not start");
        return;
    }
    RpBuildMesh *mesh = makeMesh();
    RwUInt32 indices = 0;
    for (auto _ : state)
    {
        RpMeshHeader *header = method(mesh, data);
        if (!header)
        {
            state.SkipWithError("stripping failed");
            break;
        }
        indices = header->totalIndices;
        benchmark::DoNotOptimize(header);
        _rpMeshDestroy(header);
    }
    state.counters["indices"] = indices;
    _rpBuildMeshDestroy(mesh);
}

void BM_GridDefault(benchmark::State &state) { Strip(state, GridMesh, RpBuildMeshGenerateDefaultTriStrip, nullptr); }
void BM_GridExhaustive(benchmark::State &state)
{
    Strip(state, GridMesh, RpBuildMeshGenerateExhaustiveTriStrip, nullptr);
}
void BM_GridCostDriven(benchmark::State &state) { Strip(state, GridMesh, RpBuildMeshGenerateTriStrip, &costDriven); }
void BM_RandomDefault(benchmark::State &state)
{
    Strip(state, RandomMesh, RpBuildMeshGenerateDefaultTriStrip, nullptr);
}
void BM_RandomExhaustive(benchmark::State &state)
{
    Strip(state, RandomMesh, RpBuildMeshGenerateExhaustiveTriStrip, nullptr);
}
void BM_RandomCostDriven(benchmark::State &state)
{
    Strip(state, RandomMesh, RpBuildMeshGenerateTriStrip, &costDriven);
}

} // namespace

BENCHMARK(BM_GridDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridExhaustive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridCostDriven)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomExhaustive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCostDriven)->Unit(benchmark::kMillisecond);
