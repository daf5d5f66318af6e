// Court loading: a world of 256 sectors under 255 planes, 100,352 polygons
// with positions, normals, colours, one coordinate set and their bin meshes
// (about 5 MB), read from a memory stream as every court start loads its
// arena, against memcpy of the same bytes alternated in the same iterations,
// the world's destruction timed apart (fair_load.h). The bytes are
// described once, read and written back by the engine's own writer so the
// meshes are in them.
#include "fair_load.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "quiet_engine.h"
#include "rpworld.h"
#include "world_stream_builder.h"

using namespace ostelin::test;

namespace
{

constexpr int kSectors = 256;
constexpr int kVerticesPerSector = 480;
constexpr int kPolygonsPerSector = 392;

bool EngineStarted()
{
    static const bool started = StartQuietEngine([] { return RpWorldPluginAttach() == TRUE; });
    return started;
}

// Node index of a subtree over sectors [first, first + count) along x.
int AddSubtree(WorldDesc &w, int first, int count)
{
    const int index = static_cast<int>(w.nodes.size());
    w.nodes.emplace_back();
    if (count == 1)
    {
        SectorNodeDesc &leaf = w.nodes[static_cast<size_t>(index)];
        for (int v = 0; v < kVerticesPerSector; v++)
        {
            leaf.vertices.push_back({static_cast<RwReal>(first) + static_cast<RwReal>(v) / kVerticesPerSector,
                                     static_cast<RwReal>(v % 7), static_cast<RwReal>(v % 11)});
            leaf.normals.push_back({0, 127, 0, 0});
            leaf.prelit.push_back({200, 200, 200, 255});
        }
        leaf.texCoords = {std::vector<UVDesc>(kVerticesPerSector, {0.5f, 0.5f})};
        for (int p = 0; p < kPolygonsPerSector; p++)
            leaf.polygons.push_back({0, static_cast<RwUInt16>(p), static_cast<RwUInt16>(p + 1),
                                     static_cast<RwUInt16>(p + 2)});
        leaf.tight = {{static_cast<RwReal>(first + 1), 7.0f, 11.0f}, {static_cast<RwReal>(first), 0.0f, 0.0f}};
        return index;
    }
    const int half = count / 2;
    const int left = AddSubtree(w, first, half);
    const int right = AddSubtree(w, first + half, count - half);
    SectorNodeDesc &plane = w.nodes[static_cast<size_t>(index)];
    plane.plane = true;
    plane.type = 0;
    plane.value = plane.leftValue = plane.rightValue = static_cast<RwReal>(first + half);
    plane.left = left;
    plane.right = right;
    return index;
}

const std::vector<RwUInt8> &CourtBytes()
{
    static const std::vector<RwUInt8> bytes = [] {
        WorldDesc w;
        w.format = 0x40000000 | rpWORLDTEXTURED | rpWORLDHASNORMALS | rpWORLDHASPRELIT;
        w.materials = {MaterialDesc{}};
        w.box = {{256.0f, 7.0f, 11.0f}, {0.0f, 0.0f, 0.0f}};
        w.nodes.clear();
        AddSubtree(w, 0, kSectors);
        std::vector<RwUInt8> described = ChunkContents(WorldChunk(w));
        RwMemory in{described.data(), static_cast<RwUInt32>(described.size())};
        RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &in);
        RpWorld *world = stream ? RpWorldStreamRead(stream) : nullptr;
        if (stream)
            RwStreamClose(stream, nullptr);
        std::vector<RwUInt8> out;
        if (!world)
            return out;
        RwMemory written{};
        RwStream *writer = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written);
        if (writer && RpWorldStreamWrite(world, writer))
        {
            RwStreamClose(writer, &written);
            out.assign(written.start + rwCHUNKHEADERSIZE, written.start + written.length);
        }
        else if (writer)
            RwStreamClose(writer, &written);
        if (written.start)
            RwFree(written.start);
        RpWorldDestroy(world);
        return out;
    }();
    return bytes;
}

RpWorld *ReadWorld(const std::vector<RwUInt8> &bytes)
{
    RwMemory memory{const_cast<RwUInt8 *>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RpWorld *world = stream ? RpWorldStreamRead(stream) : nullptr;
    if (stream)
        RwStreamClose(stream, nullptr);
    return world;
}

// The read against memcpy of the same bytes, alternated (fair_load.h); the world read must write
// back to the same bytes.
void BM_WorldReadAgainstMemcpy(benchmark::State &state)
{
    if (!EngineStarted() || CourtBytes().empty())
    {
        state.SkipWithError("no court world");
        return;
    }
    RpWorld *check = ReadWorld(CourtBytes());
    RwInt32 counts[2] = {0, 0};  // sectors, polygons
    if (check)
        RpWorldForAllWorldSectors(
            check,
            [](RpWorldSector *sector, void *data) {
                static_cast<RwInt32 *>(data)[0]++;
                static_cast<RwInt32 *>(data)[1] += sector->numPolygons;
                return sector;
            },
            counts);
    const RwInt32 sectors = counts[0], polygons = counts[1];
    /* Written again, the world gives the bytes it was read from: every sector's vertices, polygons
     * and mesh indices came back. */
    bool same = false;
    if (check)
    {
        RwMemory written{};
        RwStream *writer = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written);
        const bool ok = writer && RpWorldStreamWrite(check, writer) != nullptr;
        if (writer)
            RwStreamClose(writer, &written);
        same = ok && written.length == CourtBytes().size() + rwCHUNKHEADERSIZE &&
               std::memcmp(written.start + rwCHUNKHEADERSIZE, CourtBytes().data(), CourtBytes().size()) == 0;
        if (written.start)
            RwFree(written.start);
        RpWorldDestroy(check);
    }
    if (sectors <= 0 || polygons <= 0)
        return state.SkipWithError("the world read back empty");
    if (!same)
        return state.SkipWithError("the world read back differs from the bytes it was read from");
    ostelin_bench::ReadAgainstMemcpy(state, CourtBytes(), ReadWorld, RpWorldDestroy);
    state.counters["sectors"] = sectors;
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_WorldReadAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
