// Geometry unlock and sorting: a grid geometry of 60,000 vertices and 100,000
// triangles over 16 materials (bands of rows of cells), unlocked after a polygon lock
// (build mesh, sort, triangle list, per-mesh reordering), and sorted by
// material into a new geometry. The per-mesh reordering alone is timed on
// meshes of the same triangle count twice: a grid strip, where a pass takes
// many triangles, and a fan round one vertex, its worst case of one triangle
// per pass, which grows with the square of the triangle count.
#include <benchmark/benchmark.h>

#include <vector>

#include "quiet_engine.h"
#include "rpworld.h"

using namespace ostelin::test;

namespace
{

constexpr RwInt32 kColumns = 300;
constexpr RwInt32 kRows = 200;
constexpr RwInt32 kTriangles = 100000;
constexpr RwInt32 kMaterials = 16;
constexpr RwInt32 kRowsUsed = kTriangles / (2 * (kColumns - 1)) + 1;   // rows of cells the triangles fill

bool EngineStarted()
{
    static const bool started = StartQuietEngine([] { return RpWorldPluginAttach() == TRUE; });
    return started;
}

// The grid geometry (not unlocked), its materials held by its list only.
RpGeometry *GridGeometry()
{
    RpGeometry *geometry = RpGeometryCreate(kColumns * kRows, kTriangles, rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED);
    if (!geometry)
        return nullptr;
    RpMaterial *materials[kMaterials];
    for (RpMaterial *&material : materials)
        material = RpMaterialCreate();
    RwV3d *verts = geometry->morphTarget[0].verts;
    for (RwInt32 v = 0; v < kColumns * kRows; v++)
    {
        verts[v] = {static_cast<RwReal>(v % kColumns), static_cast<RwReal>(v / kColumns), 0.0f};
        geometry->morphTarget[0].normals[v] = {0.0f, 0.0f, 1.0f};
        geometry->texCoords[0][v] = {0.0f, 0.0f};
    }
    for (RwInt32 t = 0; t < kTriangles; t++)
    {
        const RwInt32 cell = t / 2;
        const RwInt32 row = cell / (kColumns - 1);
        const RwInt32 column = cell % (kColumns - 1);
        const auto v = static_cast<RwUInt16>(row * kColumns + column);
        RpTriangle *triangle = &geometry->triangles[t];
        if (t % 2 == 0)
            RpGeometryTriangleSetVertexIndices(geometry, triangle, v, v + 1, v + kColumns);
        else
            RpGeometryTriangleSetVertexIndices(geometry, triangle, v + 1, v + kColumns + 1, v + kColumns);
        RpGeometryTriangleSetMaterial(geometry, triangle, materials[row * kMaterials / kRowsUsed]);
    }
    for (RpMaterial *material : materials)
        RpMaterialDestroy(material);
    return geometry;
}

void BM_GeometryUnlock(benchmark::State &state)
{
    if (!EngineStarted())
        return state.SkipWithError("engine did not start");
    RpGeometry *geometry = GridGeometry();
    for (auto _ : state)
    {
        RpGeometryLock(geometry, rpGEOMETRYLOCKPOLYGONS);
        benchmark::DoNotOptimize(RpGeometryUnlock(geometry));
    }
    state.counters["meshes"] = geometry->mesh ? geometry->mesh->numMeshes : 0;
    state.SetItemsProcessed(state.iterations() * kTriangles);
    RpGeometryDestroy(geometry);
}
BENCHMARK(BM_GeometryUnlock)->Unit(benchmark::kMillisecond);

void BM_GeometrySortByMaterial(benchmark::State &state)
{
    if (!EngineStarted())
        return state.SkipWithError("engine did not start");
    RpGeometry *geometry = GridGeometry();
    RwInt32 vertices = 0;
    for (auto _ : state)
    {
        RpGeometry *sorted = RpGeometrySortByMaterial(geometry, nullptr);
        benchmark::DoNotOptimize(sorted);
        if (!sorted)
            return state.SkipWithError("sort failed");
        vertices = sorted->numVertices;
        RpGeometryDestroy(sorted);
    }
    state.counters["vertices"] = vertices;
    state.SetItemsProcessed(state.iterations() * kTriangles);
    RpGeometryDestroy(geometry);
}
BENCHMARK(BM_GeometrySortByMaterial)->Unit(benchmark::kMillisecond);

// n triangles as a grid strip two rows high, or as a fan round vertex 0.
std::vector<RwUInt16> MeshIndices(RwInt32 n, bool fan)
{
    std::vector<RwUInt16> indices;
    for (RwInt32 t = 0; t < n; t++)
    {
        const auto c = static_cast<RwUInt16>(t / 2);
        if (fan)
            indices.insert(indices.end(), {0, static_cast<RwUInt16>(t + 1), static_cast<RwUInt16>(t + 2)});
        else if (t % 2 == 0)
            indices.insert(indices.end(), {c, static_cast<RwUInt16>(c + 1), static_cast<RwUInt16>(c + 30000)});
        else
            indices.insert(indices.end(),
                           {static_cast<RwUInt16>(c + 1), static_cast<RwUInt16>(c + 30001), static_cast<RwUInt16>(c + 30000)});
    }
    return indices;
}

void Reorder(benchmark::State &state, bool fan)
{
    if (!EngineStarted())
        return state.SkipWithError("engine did not start");
    const RwInt32 n = static_cast<RwInt32>(state.range(0));
    const std::vector<RwUInt16> source = MeshIndices(n, fan);
    std::vector<RwUInt16> indices;
    for (auto _ : state)
    {
        state.PauseTiming();
        indices = source;
        state.ResumeTiming();
        RpMesh mesh = {indices.data(), static_cast<RwUInt32>(indices.size()), nullptr};
        benchmark::DoNotOptimize(_rpMeshSortPolygonsInTriList(&mesh, nullptr, nullptr));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ReorderGridStrip(benchmark::State &state) { Reorder(state, false); }
void BM_ReorderFan(benchmark::State &state) { Reorder(state, true); }
BENCHMARK(BM_ReorderGridStrip)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReorderFan)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

} // namespace
