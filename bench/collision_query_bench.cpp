// Collision queries on a 20,000-triangle height field (a 100 x 100 grid of
// quads with height noise): the world sector with its collision tree against
// the same triangles as a geometry without collision data, which tests every
// triangle. Both run the same queries and report the same hits (checked):
// 2-unit vertical segments at random points (the shape of a line call), random
// rays crossing the whole sector, and spheres of radius 1. Also the atomic line
// query over 500 atomics in a world of 256 sectors against a loop testing each
// atomic's bounding sphere with the same formula.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "collis_fixtures.h"
#include "quiet_engine.h"
#include "rpcollis.h"
#include "world_stream_builder.h"

using namespace ostelin::test;

namespace
{

// Measures collision queries twice over, once through a spatial structure and once by testing
// every candidate, and refuses to time either way if their hit totals differ. Two scenes are built
// on first use and kept for the whole run: one dense sector with a plain geometry holding the same
// triangles, and a world of many sectors holding atomics. The second scene relies on the first to
// start the engine. Callbacks add each hit to a counter passed as user data. One timed iteration
// runs a whole query list, so the reported time is for the list and not for a single query.
bool Attach() { return RpWorldPluginAttach() && RpCollisionPluginAttach(); }

// The world and the geometry hold the same triangles, so each query list can be run against both
// and the totals compared. Both pointers are non-null in a scene that TheScene returns.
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

// Builds a world of a single sector by composing its stream chunk in memory and reading that back,
// so the world comes from the ordinary stream reader. Returns null when the stream or the read
// fails.
RpWorld *ReadWorld(const Mesh &mesh)
{
    WorldDesc desc;
    desc.materials = {MaterialDesc{}};
    // The upper corner comes first, then the lower. The box reaches one unit past the 0 to 100
    // grid on x and z, and the rays start and end on its z faces at -1 and 101.
    desc.box = {{101, 2, 101}, {-1, -2, -1}};
    desc.nodes[0].vertices = mesh.vertices;
    // Triangles are stored as four entries, the first three being vertex indices. Triangle 2, for
    // example, takes entries 8, 9 and 10. The leading 0 picks the only material.
    for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
        desc.nodes[0].polygons.push_back(
            {0, mesh.triangles[4 * t], mesh.triangles[4 * t + 1], mesh.triangles[4 * t + 2]});
    desc.nodes[0].tight = desc.box;
    std::vector<RwUInt8> chunk = WorldChunk(desc);
    // The first 12 bytes are the chunk header (type, length, version). RpWorldStreamRead expects a
    // stream already past it, so both the pointer and the length skip it.
    RwMemory memory{chunk.data() + 12, static_cast<RwUInt32>(chunk.size() - 12)};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpWorld *world = stream ? RpWorldStreamRead(stream) : nullptr;
    if (stream)
        RwStreamClose(stream, nullptr);
    return world;
}

// The sector walk stops at a null return, so passing on the builder's result ends the walk when a
// build fails.
RpWorldSector *BuildSector(RpWorldSector *sector, void *)
{
    return RpCollisionWorldSectorBuildData(sector, nullptr);
}

// Built on the first call and kept until the program ends. A failed build is remembered as null
// and not tried again, so callers must check the result.
const Scene *TheScene()
{
    static Scene *scene = [] {
        if (!StartQuietEngine(Attach))
            return static_cast<Scene *>(nullptr);
        auto *s = new Scene;
        // The fixed seed keeps the terrain and the queries the same from run to run, so timings
        // can be compared.
        Random random(7);
        const Mesh mesh = Grid(100, 100, random);
        s->world = ReadWorld(mesh);
        s->geometry = RpGeometryCreate(mesh.NumVertices(), mesh.NumTriangles(), rpGEOMETRYPOSITIONS);
        if (!s->world || !s->geometry)
            return static_cast<Scene *>(nullptr);
        // Only the world gets collision data. The geometry is left without it, which is what makes
        // its queries visit every triangle.
        RpWorldForAllWorldSectors(s->world, BuildSector, nullptr);
        for (RwInt32 v = 0; v < mesh.NumVertices(); v++)
            s->geometry->morphTarget[0].verts[v] = mesh.vertices[v];
        for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
            for (int k = 0; k < 3; k++)
                s->geometry->triangles[t].vertIndex[k] = mesh.triangles[4 * t + k];
        for (int i = 0; i < 1000; i++)
        {
            const RwReal x = random.Uniform(0, 100), z = random.Uniform(0, 100);
            // The segment runs from y = 1 down to y = -1 at one x and z, so it crosses the height
            // field steeply and meets few triangles.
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

// Returning the triangle tells the query to go on; a null return would end it at the first hit and
// the totals would no longer count every hit.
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
    // Each query is copied because the call takes a non-const pointer. RunBrute copies in the same
    // way, so the cost falls equally on both sides.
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

// The member pointer selects which of the scene's lists to run, so one body serves line calls,
// rays and spheres, by tree or by brute force.
void Query(benchmark::State &state, std::vector<RpIntersection> Scene::*queries, bool tree)
{
    const Scene *scene = TheScene();
    if (!scene)
    {
        state.SkipWithError("scene not built");
        return;
    }
    const std::vector<RpIntersection> &list = scene->*queries;
    // This runs before the timed loop and compares total hits over the list, not which triangles
    // were hit.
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

/* ---- Atomics ---- */

struct AtomicScene
{
    RpWorld *world = nullptr;
    std::vector<RpAtomic *> atomics;
    std::vector<RpIntersection> lines;
};

/* Planes alternating on x and z over the square lo..hi, down to leaves of one cell. */
int AddSectors(WorldDesc &desc, RwReal x0, RwReal x1, RwReal z0, RwReal z1, int depth)
{
    // The slot is reserved before the children are added, so a parent always comes before its
    // subtrees and the first call gets the root's index.
    const int index = static_cast<int>(desc.nodes.size());
    desc.nodes.emplace_back();
    if (depth == 0)
        return index;
    SectorNodeDesc plane;
    plane.plane = true;
    // The type is the byte offset of the axis in a vector of floats: 0 for x, 8 for z. Starting at
    // depth 8 the first split is on z at 80, then depth 7 splits x at 80. Four splits on each axis
    // cut 160 down to 10.
    plane.type = depth % 2 ? 0 : 8;
    const RwReal split = plane.type == 0 ? (x0 + x1) / 2 : (z0 + z1) / 2;
    // With left and right values equal to the split, the two halves meet at the plane without
    // overlap or gap.
    plane.value = plane.leftValue = plane.rightValue = split;
    plane.left = plane.type == 0 ? AddSectors(desc, x0, split, z0, z1, depth - 1)
                                 : AddSectors(desc, x0, x1, z0, split, depth - 1);
    plane.right = plane.type == 0 ? AddSectors(desc, split, x1, z0, z1, depth - 1)
                                  : AddSectors(desc, x0, x1, split, z1, depth - 1);
    // Stored by index and only now, since the recursive calls grow the vector and may move its
    // elements; a reference taken earlier could dangle.
    desc.nodes[static_cast<size_t>(index)] = plane;
    return index;
}

// Like TheScene, built once and kept, with null remembered on failure.
const AtomicScene *TheAtomicScene()
{
    static AtomicScene *scene = [] {
        // Called for its side effect too: it starts the engine with the world and collision
        // plug-ins that the code below needs.
        if (!TheScene())
            return static_cast<AtomicScene *>(nullptr);
        auto *s = new AtomicScene;
        WorldDesc desc;
        // A fresh description already holds a node. It is removed so that the root plane lands at
        // index 0.
        desc.nodes.clear();
        desc.materials = {MaterialDesc{}};
        desc.box = {{160, 10, 160}, {0, -10, 0}};
        AddSectors(desc, 0, 160, 0, 160, 8); /* 256 sectors of 10 x 10 */
        std::vector<RwUInt8> chunk = WorldChunk(desc);
        RwMemory memory{chunk.data() + 12, static_cast<RwUInt32>(chunk.size() - 12)};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        s->world = stream ? RpWorldStreamRead(stream) : nullptr;
        if (stream)
            RwStreamClose(stream, nullptr);
        if (!s->world)
            return static_cast<AtomicScene *>(nullptr);
        Random random(9);
        for (int i = 0; i < 500; i++)
        {
            // A space geometry has a bounding sphere and no triangles, which is enough here
            // because the query looks only at spheres.
            RpGeometry *space = RpGeometryCreateSpace(random.Uniform(0.5f, 2.0f));
            RpAtomic *atomic = RpAtomicCreate();
            RwFrame *frame = RwFrameCreate();
            RwMatrix *matrix = RwFrameGetMatrix(frame);
            // Centres stay 2 units inside the world's x and z edges and the radius is at most 2,
            // so no sphere reaches outside the box.
            matrix->pos = {random.Uniform(2, 158), random.Uniform(-2, 2), random.Uniform(2, 158)};
            // The position was written directly into the matrix, so its flags must be worked out
            // again; a matrix still marked as identity could have its translation ignored.
            RwMatrixOptimize(matrix, nullptr);
            RwFrameUpdateObjects(frame);
            RpAtomicSetFrame(atomic, frame);
            RpAtomicSetGeometry(atomic, space, 0);
            // Drops only the creating reference; the atomic holds its own and keeps the geometry
            // alive.
            RpGeometryDestroy(space);
            RpWorldAddAtomic(s->world, atomic);
            s->atomics.push_back(atomic);
        }
        // Brings the changed frames up to date before any query is run, so this work is not left
        // to the timed loops.
        _rwFrameSyncDirty();
        for (int i = 0; i < 1000; i++)
            s->lines.push_back(Line({random.Uniform(0, 160), random.Uniform(-3, 3), 0},
                                    {random.Uniform(0, 160), random.Uniform(-3, 3), 160}));
        return s;
    }();
    return scene;
}

RpAtomic *CountAtomic(RpIntersection *, RpWorldSector *, RpAtomic *atomic, RwReal, void *data)
{
    ++*static_cast<long *>(data);
    return atomic;
}

/* The world query's test of one bounding sphere against a line. */
bool LineTouches(const RwLine &line, const RwSphere &b)
{
    const RwV3d d{line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
    const RwReal len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A line of zero length gets a zero direction instead of a division by zero. Then p is 0, and
    // only the test for a start inside the sphere can succeed.
    const RwReal recip = len > 0.0f ? 1.0f / len : 0.0f;
    const RwV3d unit{d.x * recip, d.y * recip, d.z * recip};  // the same rounding as the query's
    const RwV3d w{b.center.x - line.start.x, b.center.y - line.start.y, b.center.z - line.start.z};
    // p is how far along the line the centre lies, and q is the squared distance from the start to
    // the centre.
    const RwReal p = w.x * unit.x + w.y * unit.y + w.z * unit.z;
    const RwReal q = w.x * w.x + w.y * w.y + w.z * w.z;
    const RwReal r2 = b.radius * b.radius;
    if (q < r2)
        return true;
    // h is the squared radius less the squared distance from centre to line, so a negative value
    // means the line passes by. Take length 10, radius 2 and a centre 1 unit off the line. At p =
    // 11, q = 122 and h = 3; the overshoot squared is 1, below 3, so the end is inside and it
    // hits. At p = 12 the overshoot squared is 4, and it misses.
    const RwReal h = r2 - (q - p * p);
    return p > 0 && h >= 0 && (p < len || (p - len) * (p - len) < h);
}

long AtomicsByWorld(const AtomicScene &scene)
{
    long hits = 0;
    for (RpIntersection is : scene.lines)
        RpWorldForAllAtomicIntersections(scene.world, &is, CountAtomic, &hits);
    return hits;
}

long AtomicsOneByOne(const AtomicScene &scene)
{
    long hits = 0;
    // Every line meets every atomic: 1000 x 500 = 500,000 sphere tests in one pass.
    for (const RpIntersection &is : scene.lines)
        for (RpAtomic *atomic : scene.atomics)
            hits += LineTouches(is.t.line, *RpAtomicGetWorldBoundingSphere(atomic));
    return hits;
}

void AtomicLines(benchmark::State &state, bool world)
{
    const AtomicScene *scene = TheAtomicScene();
    if (!scene)
    {
        state.SkipWithError("scene not built");
        return;
    }
    // A sphere can span several sectors, so the totals agree only if the world query counts such
    // an atomic once per line.
    if (AtomicsByWorld(*scene) != AtomicsOneByOne(*scene))
    {
        state.SkipWithError("the world query and the loop over every atomic disagree");
        return;
    }
    long hits = 0;
    for (auto _ : state)
    {
        hits = world ? AtomicsByWorld(*scene) : AtomicsOneByOne(*scene);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["queries"] = static_cast<double>(scene->lines.size());
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_AtomicLineWorld(benchmark::State &state) { AtomicLines(state, true); }
void BM_AtomicLineAllAtomics(benchmark::State &state) { AtomicLines(state, false); }

void BM_LineCallTree(benchmark::State &state) { Query(state, &Scene::lineCalls, true); }
void BM_LineCallAllTriangles(benchmark::State &state) { Query(state, &Scene::lineCalls, false); }
void BM_RayTree(benchmark::State &state) { Query(state, &Scene::rays, true); }
void BM_RayAllTriangles(benchmark::State &state) { Query(state, &Scene::rays, false); }
void BM_SphereTree(benchmark::State &state) { Query(state, &Scene::spheres, true); }
void BM_SphereAllTriangles(benchmark::State &state) { Query(state, &Scene::spheres, false); }

} // namespace

// Each list holds 1000 queries, so a time shown in microseconds reads directly as nanoseconds per
// query.
BENCHMARK(BM_LineCallTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineCallAllTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayAllTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereAllTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtomicLineWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtomicLineAllAtomics)->Unit(benchmark::kMicrosecond);
