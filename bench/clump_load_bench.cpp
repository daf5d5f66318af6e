// Model loading: a clump of 40 frames, 40 atomics and 10 grid geometries
// (positions, normals, texture coordinates and their bin meshes; about 4 MB
// in all) read from a memory stream, as every court start loads its models,
// against memcpy of the same bytes alternated in the same iterations, the
// clump's destruction timed apart (fair_load.h). The clump's bytes are made
// once by the engine's own writer.
#include "fair_load.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quiet_engine.h"
#include "rpworld.h"

using namespace ostelin::test;

namespace
{

constexpr RwInt32 kFrames = 40;
constexpr RwInt32 kAtomics = 40;
constexpr RwInt32 kGeometries = 10;
constexpr RwInt32 kSide = 75;                                     // vertices along a grid's edge
constexpr RwInt32 kTriangles = 2 * (kSide - 1) * (kSide - 1);

bool EngineStarted()
{
    static const bool started = StartQuietEngine([] { return RpWorldPluginAttach() == TRUE; });
    return started;
}

// A unlocked grid geometry of one material, its meshes built.
RpGeometry *GridGeometry(RwReal height)
{
    RpGeometry *geometry =
        RpGeometryCreate(kSide * kSide, kTriangles, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYTEXTURED);
    if (!geometry)
        return nullptr;
    RpMaterial *material = RpMaterialCreate();
    for (RwInt32 v = 0; v < kSide * kSide; v++)
    {
        geometry->morphTarget[0].verts[v] = {static_cast<RwReal>(v % kSide), height, static_cast<RwReal>(v / kSide)};
        geometry->morphTarget[0].normals[v] = {0.0f, 1.0f, 0.0f};
        geometry->texCoords[0][v] = {static_cast<RwReal>(v % kSide) / kSide, static_cast<RwReal>(v / kSide) / kSide};
    }
    for (RwInt32 t = 0; t < kTriangles; t++)
    {
        const RwInt32 cell = t / 2;
        const auto v = static_cast<RwUInt16>((cell / (kSide - 1)) * kSide + cell % (kSide - 1));
        RpTriangle *triangle = &geometry->triangles[t];
        if (t % 2 == 0)
            RpGeometryTriangleSetVertexIndices(geometry, triangle, v, v + 1, v + kSide);
        else
            RpGeometryTriangleSetVertexIndices(geometry, triangle, v + 1, v + kSide + 1, v + kSide);
        RpGeometryTriangleSetMaterial(geometry, triangle, material);
    }
    RpMaterialDestroy(material);
    return RpGeometryUnlock(geometry);
}

// The clump written again, as the bytes it was read from should be; empty when it cannot be.
std::vector<RwUInt8> Rewritten(RpClump *clump)
{
    std::vector<RwUInt8> bytes;
    RwMemory memory{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &memory);
    if (!out)
        return bytes;
    const bool written = RpClumpStreamWrite(clump, out) != nullptr;
    RwStreamClose(out, &memory);
    if (written)
        bytes.assign(memory.start, memory.start + memory.length);
    if (memory.start)
        RwFree(memory.start);
    return bytes;
}

// The whole clump chunk of the model; empty when it cannot be made.
std::vector<RwUInt8> ModelBytes()
{
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    std::vector<RwFrame *> frames = {root};
    for (RwInt32 i = 1; i < kFrames; i++)
    {
        frames.push_back(RwFrameCreate());
        RwFrameAddChild(frames[static_cast<size_t>(i - 1) / 2], frames.back());
    }
    std::vector<RpGeometry *> geometries;
    for (RwInt32 g = 0; g < kGeometries; g++)
        geometries.push_back(GridGeometry(static_cast<RwReal>(g)));
    for (RwInt32 a = 0; a < kAtomics; a++)
    {
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetFrame(atomic, frames[static_cast<size_t>(a % kFrames)]);
        RpAtomicSetGeometry(atomic, geometries[static_cast<size_t>(a % kGeometries)], 0);
        RpClumpAddAtomic(clump, atomic);
    }
    for (RpGeometry *geometry : geometries)
        RpGeometryDestroy(geometry);
    std::vector<RwUInt8> bytes = Rewritten(clump);
    RpClumpDestroy(clump);
    return bytes;
}

const std::vector<RwUInt8> &Model()
{
    static const std::vector<RwUInt8> bytes = EngineStarted() ? ModelBytes() : std::vector<RwUInt8>{};
    return bytes;
}

RpClump *ReadClump(const std::vector<RwUInt8> &bytes)
{
    RwMemory memory = {const_cast<RwUInt8 *>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpClump *clump = nullptr;
    if (stream && RwStreamFindChunk(stream, rwID_CLUMP, nullptr, nullptr))
        clump = RpClumpStreamRead(stream);
    if (stream)
        RwStreamClose(stream, nullptr);
    return clump;
}


// The geometry chunks of a clump chunk's geometry list (after the clump's struct and its frame
// list); empty when the chunk is not laid out so.
std::vector<std::vector<RwUInt8>> GeometryChunks(const std::vector<RwUInt8> &clump)
{
    const auto word = [&](size_t at) {
        RwUInt32 value = 0;
        if (at + 4 <= clump.size())
            std::memcpy(&value, &clump[at], 4);
        return static_cast<size_t>(value);
    };
    std::vector<std::vector<RwUInt8>> chunks;
    const size_t frameList = 12 + 12 + word(12 + 4);
    const size_t geometryList = frameList + 12 + word(frameList + 4);
    if (word(geometryList) != rwID_GEOMETRYLIST)
        return chunks;
    const size_t count = word(geometryList + 12 + 12);
    size_t at = geometryList + 12 + 12 + 4;
    for (size_t g = 0; g < count && word(at) == rwID_GEOMETRY && at + 12 + word(at + 4) <= clump.size(); g++)
    {
        const size_t end = at + 12 + word(at + 4);
        chunks.emplace_back(clump.begin() + static_cast<long>(at), clump.begin() + static_cast<long>(end));
        at = end;
    }
    return chunks;
}

// The read against memcpy of the same bytes, alternated (fair_load.h). Written again, the clump read
// must hold the same geometry chunks (every vertex, triangle and mesh index); their order in the
// list follows the atomics' and may differ.
void BM_ClumpReadAgainstMemcpy(benchmark::State &state)
{
    const std::vector<RwUInt8> &bytes = Model();
    if (bytes.empty())
        return state.SkipWithError("no model");
    RpClump *check = ReadClump(bytes);
    const RwInt32 atomics = check ? RpClumpGetNumAtomics(check) : 0;
    const std::vector<std::vector<RwUInt8>> geometries = GeometryChunks(bytes);
    const std::vector<std::vector<RwUInt8>> again = check ? GeometryChunks(Rewritten(check)) : geometries;
    const bool same = check && geometries.size() == kGeometries &&
                      std::is_permutation(again.begin(), again.end(), geometries.begin(), geometries.end());
    if (check)
        RpClumpDestroy(check);
    if (atomics != kAtomics)
        return state.SkipWithError(("the clump read back with " + std::to_string(atomics) + " atomics").c_str());
    if (!same)
        return state.SkipWithError("the clump's geometries read back differ from the bytes they were read from");
    ostelin_bench::ReadAgainstMemcpy(state, bytes, ReadClump, RpClumpDestroy);
    state.counters["atomics"] = atomics;
}
BENCHMARK(BM_ClumpReadAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
