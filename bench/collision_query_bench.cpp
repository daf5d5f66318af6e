// Collision queries on a 20,000-triangle height field (a 100 x 100 grid of
// quads with height noise): the world sector with its collision tree against
// the same triangles as a geometry without collision data, which tests every
// triangle. Both run the same queries and report the same hits (checked):
// 2-unit vertical segments at random points (the shape of a line call), random
// rays crossing the whole sector, and spheres of radius 1.
#include <benchmark/benchmark.h>

#include <vector>

#include "collis_fixtures.h"
#include "quiet_engine.h"
#include "rpcollis.h"
#include "world_stream_builder.h"

using namespace ostelin::test;

namespace
{

bool Attach() { return RpWorldPluginAttach() && RpCollisionPluginAttach(); }

struct Scene
{
    RpWorld *world = nullptr;
    RpGeometry *geometry = nullptr;
    std::vector<RpIntersection> lineCalls, rays, spheres;
};

RpIntersection Line(const RwV3d &start, const RwV3d &end)
{
    RpIntersection is{};
    is.type = rpINTERSECTLINE;
    is.t.line = {start, end};
    return is;
}

RpWorld *ReadWorld(const Mesh &mesh)
{
    WorldDesc desc;
    desc.materials = {MaterialDesc{}};
    desc.box = {{101, 2, 101}, {-1, -2, -1}};
    desc.nodes[0].vertices = mesh.vertices;
    for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
        desc.nodes[0].polygons.push_back(
            {0, mesh.triangles[4 * t], mesh.triangles[4 * t + 1], mesh.triangles[4 * t + 2]});
    desc.nodes[0].tight = desc.box;
    std::vector<RwUInt8> chunk = WorldChunk(desc);
    RwMemory memory{chunk.data() + 12, static_cast<RwUInt32>(chunk.size() - 12)};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpWorld *world = stream ? RpWorldStreamRead(stream) : nullptr;
    if (stream)
        RwStreamClose(stream, nullptr);
    return world;
}

RpWorldSector *BuildSector(RpWorldSector *sector, void *)
{
    return RpCollisionWorldSectorBuildData(sector, nullptr);
}

const Scene *TheScene()
{
    static Scene *scene = [] {
        if (!StartQuietEngine(Attach))
            return static_cast<Scene *>(nullptr);
        auto *s = new Scene;
        Random random(7);
        const Mesh mesh = Grid(100, 100, random);
        s->world = ReadWorld(mesh);
        s->geometry = RpGeometryCreate(mesh.NumVertices(), mesh.NumTriangles(), rpGEOMETRYPOSITIONS);
        if (!s->world || !s->geometry)
            return static_cast<Scene *>(nullptr);
        RpWorldForAllWorldSectors(s->world, BuildSector, nullptr);
        for (RwInt32 v = 0; v < mesh.NumVertices(); v++)
            s->geometry->morphTarget[0].verts[v] = mesh.vertices[v];
        for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
            for (int k = 0; k < 3; k++)
                s->geometry->triangles[t].vertIndex[k] = mesh.triangles[4 * t + k];
        for (int i = 0; i < 1000; i++)
        {
            const RwReal x = random.Uniform(0, 100), z = random.Uniform(0, 100);
            s->lineCalls.push_back(Line({x, 1, z}, {x, -1, z}));
            s->rays.push_back(Line({random.Uniform(0, 100), random.Uniform(-1, 1), -1},
                                   {random.Uniform(0, 100), random.Uniform(-1, 1), 101}));
            RpIntersection sphere{};
            sphere.type = rpINTERSECTSPHERE;
            sphere.t.sphere = {{random.Uniform(0, 100), random.Uniform(-0.5f, 0.5f), random.Uniform(0, 100)}, 1.0f};
            s->spheres.push_back(sphere);
        }
        return s;
    }();
    return scene;
}

RpCollisionTriangle *CountWorld(RpIntersection *, RpWorldSector *, RpCollisionTriangle *triangle, RwReal, void *data)
{
    ++*static_cast<long *>(data);
    return triangle;
}

RpCollisionTriangle *CountGeometry(RpIntersection *, RpCollisionTriangle *triangle, RwReal, void *data)
{
    ++*static_cast<long *>(data);
    return triangle;
}

long RunTree(const std::vector<RpIntersection> &queries)
{
    long hits = 0;
    for (RpIntersection is : queries)
        RpCollisionWorldForAllIntersections(TheScene()->world, &is, CountWorld, &hits);
    return hits;
}

long RunBrute(const std::vector<RpIntersection> &queries)
{
    long hits = 0;
    for (RpIntersection is : queries)
        RpCollisionGeometryForAllIntersections(TheScene()->geometry, &is, CountGeometry, &hits);
    return hits;
}

void Query(benchmark::State &state, std::vector<RpIntersection> Scene::*queries, bool tree)
{
    const Scene *scene = TheScene();
    if (!scene)
    {
        state.SkipWithError("scene not built");
        return;
    }
    const std::vector<RpIntersection> &list = scene->*queries;
    if (RunTree(list) != RunBrute(list))
    {
        state.SkipWithError("the tree and the loop over every triangle disagree");
        return;
    }
    long hits = 0;
    for (auto _ : state)
    {
        hits = tree ? RunTree(list) : RunBrute(list);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["queries"] = static_cast<double>(list.size());
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_LineCallTree(benchmark::State &state) { Query(state, &Scene::lineCalls, true); }
void BM_LineCallAllTriangles(benchmark::State &state) { Query(state, &Scene::lineCalls, false); }
void BM_RayTree(benchmark::State &state) { Query(state, &Scene::rays, true); }
void BM_RayAllTriangles(benchmark::State &state) { Query(state, &Scene::rays, false); }
void BM_SphereTree(benchmark::State &state) { Query(state, &Scene::spheres, true); }
void BM_SphereAllTriangles(benchmark::State &state) { Query(state, &Scene::spheres, false); }

} // namespace

BENCHMARK(BM_LineCallTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineCallAllTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayAllTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereAllTriangles)->Unit(benchmark::kMicrosecond);
