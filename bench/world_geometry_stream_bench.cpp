// Reading the geometry chunk from memory: a grid geometry of 60,000 vertices
// and 100,000 triangles (prelit, normals, one coordinate set, one material;
// about 3 MB) written once, then read back each iteration, with its bin-mesh
// sub-chunk and without it (the unlock then builds the mesh). memcpy of the
// same bytes, alternated with the read in the same iterations, the geometry's
// destruction timed apart, is the yardstick (fair_load.h): loading aims at a
// third of its speed or better.
#include "fair_load.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "quiet_engine.h"
#include "rpworld.h"

using namespace ostelin::test;

namespace
{

constexpr RwInt32 kColumns = 300;
constexpr RwInt32 kRows = 200;
constexpr RwInt32 kTriangles = 100000;

bool EngineStarted()
{
    static const bool started = StartQuietEngine([] { return RpWorldPluginAttach() == TRUE; });
    return started;
}

RpGeometry *GridGeometry()
{
    RpGeometry *geometry = RpGeometryCreate(kColumns * kRows, kTriangles,
                                            rpGEOMETRYPRELIT | rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED);
    if (!geometry)
        return nullptr;
    RpMaterial *material = RpMaterialCreate();
    for (RwInt32 v = 0; v < kColumns * kRows; v++)
    {
        geometry->morphTarget[0].verts[v] = {static_cast<RwReal>(v % kColumns), static_cast<RwReal>(v / kColumns),
                                             0.0f};
        geometry->morphTarget[0].normals[v] = {0.0f, 0.0f, 1.0f};
        geometry->texCoords[0][v] = {static_cast<RwReal>(v % kColumns) / kColumns, 0.5f};
        geometry->preLitLum[v] = {static_cast<RwUInt8>(v), 128, 64, 255};
    }
    for (RwInt32 t = 0; t < kTriangles; t++)
    {
        const RwInt32 cell = t / 2;
        const auto v = static_cast<RwUInt16>((cell / (kColumns - 1)) * kColumns + cell % (kColumns - 1));
        RpTriangle *triangle = &geometry->triangles[t];
        if (t % 2 == 0)
            RpGeometryTriangleSetVertexIndices(geometry, triangle, v, v + 1, v + kColumns);
        else
            RpGeometryTriangleSetVertexIndices(geometry, triangle, v + 1, v + kColumns + 1, v + kColumns);
        RpGeometryTriangleSetMaterial(geometry, triangle, material);
    }
    RpMaterialDestroy(material);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&geometry->morphTarget[0], &sphere);
    RpGeometryUnlock(geometry);
    return geometry;
}

RwUInt32 WordAt(const std::vector<RwUInt8> &bytes, size_t offset)
{
    RwUInt32 word;
    std::memcpy(&word, &bytes[offset], sizeof(word));
    return word;
}

// The geometry chunk as written, or with its extension chunk emptied (no bin mesh).
std::vector<RwUInt8> GridChunk(bool withBinMesh)
{
    std::vector<RwUInt8> bytes;
    RpGeometry *geometry = GridGeometry();
    if (!geometry)
        return bytes;
    RwMemory memory{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    const bool written = RpGeometryStreamWrite(geometry, stream) != nullptr;
    RwStreamClose(stream, &memory);
    RpGeometryDestroy(geometry);
    if (written)
        bytes.assign(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    if (!withBinMesh && !bytes.empty())
    {
        const size_t matList = 12 + 12 + WordAt(bytes, 16);
        const size_t extension = matList + 12 + WordAt(bytes, matList + 4);
        const RwUInt32 removed = WordAt(bytes, extension + 4);
        bytes.resize(extension + 12);
        std::memset(&bytes[extension + 4], 0, 4);
        const RwUInt32 length = WordAt(bytes, 4) - removed;
        std::memcpy(&bytes[4], &length, sizeof(length));
    }
    return bytes;
}

RpGeometry *ReadGeometry(const std::vector<RwUInt8> &bytes)
{
    RwMemory memory{const_cast<RwUInt8 *>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpGeometry *geometry = nullptr;
    if (stream && RwStreamFindChunk(stream, rwID_GEOMETRY, nullptr, nullptr))
        geometry = RpGeometryStreamRead(stream);
    if (stream)
        RwStreamClose(stream, nullptr);
    return geometry;
}

// The read, with its bin mesh or without (the mesh then built on reading), against memcpy of the same
// bytes, alternated (fair_load.h). The geometry read must come back whole.
void BM_GeometryReadAgainstMemcpy(benchmark::State &state)
{
    if (!EngineStarted())
        return state.SkipWithError("engine did not start");
    const std::vector<RwUInt8> bytes = GridChunk(state.range(0) != 0);
    if (bytes.empty())
        return state.SkipWithError("the geometry could not be written");
    RpGeometry *check = ReadGeometry(bytes);
    const bool whole = check && check->numVertices == kColumns * kRows && check->numTriangles == kTriangles &&
                       check->mesh && check->mesh->totalIndices > 0;
    /* Written again, the geometry gives the struct it was read from (counts, every vertex array and
     * triangle); with its bin mesh read, the whole chunk. */
    std::vector<RwUInt8> again;
    if (whole)
    {
        RwMemory memory{};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
        const bool written = stream && RpGeometryStreamWrite(check, stream) != nullptr;
        if (stream)
            RwStreamClose(stream, &memory);
        if (written)
            again.assign(memory.start, memory.start + memory.length);
        RwFree(memory.start);
    }
    const size_t compared = state.range(0) != 0 ? bytes.size() : 12 + 12 + WordAt(bytes, 16);
    /* From the struct's header on: the geometry chunk's own length counts the bin mesh. */
    const bool same = again.size() >= compared &&
                      std::equal(bytes.begin() + 12, bytes.begin() + static_cast<long>(compared), again.begin() + 12);
    if (check)
        RpGeometryDestroy(check);
    if (!whole)
        return state.SkipWithError("the geometry did not read back whole");
    if (!same)
        return state.SkipWithError("the geometry read back differs from the bytes it was read from");
    ostelin_bench::ReadAgainstMemcpy(state, bytes, ReadGeometry, RpGeometryDestroy);
}
BENCHMARK(BM_GeometryReadAgainstMemcpy)->ArgName("binMesh")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
