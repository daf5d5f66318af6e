// Collision trees: building over height-field grids of 2,000, 20,000 and
// 65,535 triangles and over a 20,000-triangle random soup; and reading a
// 20,000-triangle tree's payload from a memory stream against memcpy of the
// same bytes into a block of the same size, so both move the same data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "collis_fixtures.h"
#include "quiet_engine.h"

using namespace ostelin::test;

namespace
{

// Times how fast collision trees are built, and how fast a saved one is read back compared with a
// plain copy of its bytes. Meshes come from fixed seeds and are made before the timed loop. The
// read and copy benchmarks share one payload, written once from a built tree, and both report
// bytes per second, so their rates compare directly. Engine work waits on a start that happens on
// the first call and whose result, good or bad, is kept for later calls.
bool EngineStarted()
{
    static const bool started = StartQuietEngine();
    return started;
}

// A grid of about `count` triangles (128 rows of cells), trimmed to exactly `count`.
Mesh GridOf(int count)
{
    Random random(1);
    // A cell gives two triangles, so columns is half the count divided by rows, rounded up. For
    // 20,000: 20 rows and (10000 + 19) / 20 = 500 columns, exactly 20,000 triangles. For 65,535:
    // 128 rows and (32767 + 127) / 128 = 256 columns, 65,536 triangles, and the resize drops the
    // last one.
    const int rows = count >= 256 * 128 ? 128 : 20;
    const int columns = (count / 2 + rows - 1) / rows;
    Mesh mesh = Grid(columns, rows, random);
    // The array is flat, with a fixed stride of entries per triangle, so the cut must be a
    // multiple of that stride.
    mesh.triangles.resize(static_cast<size_t>(count) * rpCOLLTRIANGLESTRIDE);
    return mesh;
}

Mesh SoupOf(int count)
{
    Random random(2);
    return Soup(count, random);
}

void Build(benchmark::State &state, const Mesh &mesh)
{
    if (!EngineStarted())
    {
        state.SkipWithError("engine did not start");
        return;
    }
    for (auto _ : state)
    {
        RpCollisionData *data =
            _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
        benchmark::DoNotOptimize(data);
        if (!data)
        {
            state.SkipWithError("build failed");
            return;
        }
        state.counters["leaves"] = data->tree->numLeafNodes;
        // Destroying the tree is inside the timed loop, so the reported time covers a build
        // together with its release.
        _rpCollisionDataDestroy(data);
    }
    // Counting triangles as items gives triangles per second, which lets grids of different sizes
    // be compared.
    state.SetItemsProcessed(state.iterations() * mesh.NumTriangles());
}

void BM_CollisionBuildGrid(benchmark::State &state)
{
    const Mesh mesh = GridOf(static_cast<int>(state.range(0)));
    Build(state, mesh);
}
BENCHMARK(BM_CollisionBuildGrid)->Arg(2000)->Arg(20000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_CollisionBuildSoup(benchmark::State &state)
{
    const Mesh mesh = SoupOf(static_cast<int>(state.range(0)));
    Build(state, mesh);
}
BENCHMARK(BM_CollisionBuildSoup)->Arg(20000)->Unit(benchmark::kMillisecond);

// The payload of a tree over a 20,000-triangle grid.
const std::vector<RwUInt8> &Payload20000()
{
    // The bytes stay empty when the engine or the build fails, and the callers take an empty
    // payload as the sign to skip.
    static const std::vector<RwUInt8> bytes = [] {
        std::vector<RwUInt8> payload;
        if (!EngineStarted())
            return payload;
        const Mesh mesh = GridOf(20000);
        RpCollisionData *data =
            _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
        if (data)
            payload = WritePayload(data);
        _rpCollisionDataDestroy(data);
        return payload;
    }();
    return bytes;
}

void BM_CollisionReadTree(benchmark::State &state)
{
    // A copy is taken because RwMemory wants a pointer to writable bytes, while the shared payload
    // is const.
    std::vector<RwUInt8> bytes = Payload20000();
    if (bytes.empty())
    {
        state.SkipWithError("no payload");
        return;
    }
    for (auto _ : state)
    {
        // A new stream starts at the first byte of the payload in each iteration; opening, closing
        // and destroying are timed along with the read.
        RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RpCollisionData *data = _rpCollisionDataStreamRead(stream, memory.length, 20000);
        benchmark::DoNotOptimize(data);
        RwStreamClose(stream, nullptr);
        if (!data)
        {
            state.SkipWithError("read failed");
            return;
        }
        _rpCollisionDataDestroy(data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CollisionReadTree);

void BM_CollisionMemcpyTree(benchmark::State &state)
{
    const std::vector<RwUInt8> &bytes = Payload20000();
    if (bytes.empty())
    {
        state.SkipWithError("no payload");
        return;
    }
    for (auto _ : state)
    {
        // The block is allocated and freed in each iteration because the tree read also has to
        // allocate and release its result.
        void *block = std::malloc(bytes.size());
        std::memcpy(block, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(block);
        // Together with DoNotOptimize on the block, this forces the copied bytes to count as used;
        // otherwise the compiler could drop the memcpy.
        benchmark::ClobberMemory();
        std::free(block);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CollisionMemcpyTree);

} // namespace
