// The binary world stream: reading worlds of every layout (root sector or
// plane, old and current records, coordinate-set counts, native worlds,
// rights sub-chunks, the order check's warning), sizes and byte-identical
// write-read-write, refusal of every malformed world with nothing left
// behind, and allocation failures at every step of a read.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "rpworldpriv.h"
#include "test_memory.h"
#include "world_fixture.h"
#include "world_stream_builder.h"

using namespace ostelin::test;

namespace
{

int s_SectorLive = 0;
int s_WorldLive = 0;
// Data words handed to the world rights callback of plug-in 0x77.
std::vector<RwUInt32> s_RightsData;

bool AttachCounting()
{
    if (!AttachWorld())
        return false;
    if (RpWorldRegisterPlugin(0, 0x77, nullptr, nullptr, nullptr) < 0 ||
        RpWorldSetStreamRightsCallBack(0x77, [](void *, RwInt32, RwInt32, RwUInt32 data) -> RwBool {
            s_RightsData.push_back(data);
            return TRUE;
        }) < 0)
        return false;
    return RpWorldRegisterPlugin(
               4, 0xFF93, [](void *o, RwInt32, RwInt32) -> void * { s_WorldLive++; return o; },
               [](void *o, RwInt32, RwInt32) -> void * { s_WorldLive--; return o; }, nullptr) >= 0 &&
           RpWorldSectorRegisterPlugin(
               4, 0xFF93, [](void *o, RwInt32, RwInt32) -> void * { s_SectorLive++; return o; },
               [](void *o, RwInt32, RwInt32) -> void * { s_SectorLive--; return o; }, nullptr) >= 0;
}

// A sector of n vertices along x with one polygon per consecutive triple, on material 0.
SectorNodeDesc Leaf(int n, RwReal x0 = 0.0f, RwUInt16 matIndex = 0)
{
    SectorNodeDesc leaf;
    for (int v = 0; v < n; v++)
    {
        leaf.vertices.push_back({x0 + static_cast<RwReal>(v), 0.0f, 0.0f});
        leaf.normals.push_back({static_cast<RwUInt8>(v), 1, 2, 0});
        leaf.prelit.push_back({static_cast<RwUInt8>(v), 20, 30, 255});
    }
    leaf.texCoords = {std::vector<UVDesc>(static_cast<size_t>(n), {0.25f, 0.5f}),
                      std::vector<UVDesc>(static_cast<size_t>(n), {0.75f, 1.0f})};
    for (int v = 0; v + 2 < n; v += 3)
        leaf.polygons.push_back({matIndex, static_cast<RwUInt16>(v), static_cast<RwUInt16>(v + 1),
                                 static_cast<RwUInt16>(v + 2)});
    leaf.tight = {{x0 + static_cast<RwReal>(n), 0.0f, 0.0f}, {x0, 0.0f, 0.0f}};
    return leaf;
}

SectorNodeDesc PlaneNode(RwInt32 type, RwReal value, int left, int right, RwReal lv, RwReal rv)
{
    SectorNodeDesc plane;
    plane.plane = true;
    plane.type = type;
    plane.value = value;
    plane.left = left;
    plane.right = right;
    plane.leftValue = lv;
    plane.rightValue = rv;
    return plane;
}

// Three sectors under two planes, one material.
WorldDesc ThreeSectorWorld(RwUInt32 format = 0x40000000 | rpWORLDTEXTURED | rpWORLDHASNORMALS | rpWORLDHASPRELIT)
{
    WorldDesc w;
    w.format = format;
    w.materials = {MaterialDesc{}};
    w.box = {{20.0f, 5.0f, 5.0f}, {-20.0f, -5.0f, -5.0f}};
    w.nodes = {PlaneNode(0, 0.0f, 1, 2, 1.0f, -1.0f), Leaf(6, -6.0f), PlaneNode(8, 0.0f, 3, 4, 0.5f, -0.5f),
               Leaf(3, 0.0f), Leaf(9, 3.0f)};
    return w;
}

class WorldStreamTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        s_SectorLive = s_WorldLive = 0;
        s_RightsData.clear();
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        EXPECT_EQ(s_SectorLive, 0);
        EXPECT_EQ(s_WorldLive, 0);
    }
    EnginePluginHook BeforeOpen() const override { return AttachCounting; }

    static RpWorld *Read(std::vector<RwUInt8> chunk)
    {
        std::vector<RwUInt8> contents = ChunkContents(chunk);
        MemoryReader reader(contents);
        return RpWorldStreamRead(reader.stream);
    }

    static std::vector<RwUInt8> Write(const RpWorld *world)
    {
        MemoryWriter writer;
        EXPECT_EQ(RpWorldStreamWrite(world, writer.stream), world);
        return writer.Finish();
    }
};

TEST_P(WorldStreamTest, ReadsTheTreeIntoOneBlockWithBoxesFromThePlanes)
{
    RpWorld *world = Read(WorldChunk(ThreeSectorWorld()));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(rwObjectGetPrivateFlags(world) & rpWORLDSINGLEMALLOC, rpWORLDSINGLEMALLOC);
    EXPECT_EQ(world->numTexCoordSets, 1);
    EXPECT_EQ(RpWorldGetNumMaterials(world), 1);
    const std::vector<RpWorldSector *> leaves = LeavesOf(world);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(RpWorldSectorGetNumVertices(leaves[0]), 6);
    EXPECT_EQ(RpWorldSectorGetNumVertices(leaves[2]), 9);
    EXPECT_EQ(leaves[2]->vertices[8].x, 11.0f);
    EXPECT_EQ(leaves[2]->normals[4].x, 4);
    EXPECT_EQ(leaves[2]->preLitLum[4].red, 4);
    EXPECT_EQ(leaves[2]->texCoords[0][1].v, 0.5f);
    EXPECT_EQ(leaves[2]->texCoords[1], nullptr);
    EXPECT_EQ(leaves[2]->polygons[2].vertIndex[2], 8);
    for (RpWorldSector *s : leaves)
    {
        EXPECT_EQ(RpWorldSectorGetWorld(s), world);
        EXPECT_NE(s->mesh, nullptr);
        EXPECT_TRUE(RpWorldSectorValidatePlugins(s));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % alignof(RpWorldSector), 0u);
    }
    EXPECT_EQ(RpWorldSectorGetBBox(leaves[0])->sup.x, 1.0f);
    EXPECT_EQ(RpWorldSectorGetBBox(leaves[1])->inf.x, -1.0f);
    EXPECT_EQ(RpWorldSectorGetBBox(leaves[1])->sup.z, 0.5f);
    EXPECT_EQ(RpWorldSectorGetBBox(leaves[2])->inf.z, -0.5f);
    EXPECT_EQ(s_SectorLive, 3);
    RpWorldDestroy(world);
}

TEST_P(WorldStreamTest, RecordVersionsSetsAndPlaneValues)
{
    struct Case
    {
        const char *name;
        RwUInt32 version;
        RwUInt32 format;
        RwInt32 sets;
        bool boxFromRecord;
        bool extents;
    };
    const Case cases[] = {
        {"old 52-byte record", 0x33000, 0x40000000, 0, false, true},
        {"64 bytes before the box counts", 0x34002, 0x40000000 | rpWORLDTEXTURED, 1, false, true},
        {"box from the record", 0x34003, 0x40000000 | rpWORLDTEXTURED2, 2, true, true},
        {"set count in bits 16-23", 0x35000, 0x40030000 | rpWORLDTEXTURED2, 3, true, true},
        {"no plane values", 0x35000, 0, 0, true, false},
    };
    for (const Case &c : cases)
    {
        WorldDesc desc = ThreeSectorWorld(c.format);
        desc.structVersion = c.version;
        RpWorld *world = Read(WorldChunk(desc));
        ASSERT_NE(world, nullptr) << c.name;
        EXPECT_EQ(world->numTexCoordSets, c.sets) << c.name;
        const RwBBox expected = c.boxFromRecord ? desc.box : RwBBox{{12.0f, 0.0f, 0.0f}, {-6.0f, 0.0f, 0.0f}};
        const RwBBox *got = RpWorldGetBBox(world);
        EXPECT_EQ(std::memcmp(got, &expected, sizeof(RwBBox)), 0)
            << c.name << " " << got->inf.x << " " << got->inf.y << " " << got->inf.z << " " << got->sup.x << " "
            << got->sup.y << " " << got->sup.z;
        EXPECT_EQ(RpWorldSectorGetBBox(LeavesOf(world)[0])->sup.x, c.extents ? 1.0f : 0.0f) << c.name;
        RpWorldDestroy(world);
    }
}

TEST_P(WorldStreamTest, WriteReadWriteIsIdenticalAndSizesMatch)
{
    const RwUInt32 formats[] = {0x40000000,
                                0x40000000 | rpWORLDTEXTURED | rpWORLDHASNORMALS,
                                0x40000000 | rpWORLDHASPRELIT | rpWORLDSTRIPMESHES,
                                0x40000000 | rpWORLDTEXTURED2 | rpWORLDHASNORMALS | rpWORLDHASPRELIT | 0x60,
                                0x40000000 | rpWORLDNATIVE};
    for (RwUInt32 format : formats)
    {
        for (bool singleSector : {false, true})
        {
            WorldDesc desc = ThreeSectorWorld(format);
            if (singleSector)
                desc.nodes = {Leaf(6)};
            RpWorld *world = Read(WorldChunk(desc));
            ASSERT_NE(world, nullptr) << std::hex << format;
            const std::vector<RwUInt8> first = Write(world);
            ASSERT_GE(first.size(), 12u);
            EXPECT_EQ(RpWorldStreamGetSize(world) + 12, first.size()) << std::hex << format;
            EXPECT_EQ(WordAt(first, 24), singleSector ? 1u : 0u) << "root flag";
            RpWorld *again = Read(first);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(Write(again), first) << std::hex << format;
            if (format & rpWORLDNATIVE)
            {
                EXPECT_EQ(LeavesOf(again)[0]->vertices, nullptr);
            }
            RpWorldDestroy(again);
            RpWorldDestroy(world);
        }
    }
}

TEST_P(WorldStreamTest, RightsSubChunksAndTheOrderWarning)
{
    // Right to render: an 8-byte payload hands its data word to the named plug-in; a 4-byte
    // payload is the id alone and hands 0, whatever an earlier read left; a pipeline with id 0
    // writes none.
    WorldDesc desc;
    desc.nodes = {Leaf(3)};
    desc.materials = {MaterialDesc{}};
    desc.extension = {0x1F, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14, 0x77, 0, 0, 0, 9, 0, 0, 0};
    RpWorld *world = Read(WorldChunk(desc));
    ASSERT_NE(world, nullptr);
    RpWorldDestroy(world);
    desc.extension = {0x1F, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14, 0x77, 0, 0, 0};
    world = Read(WorldChunk(desc));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(s_RightsData, (std::vector<RwUInt32>{9, 0}));
    RxPipeline pipeline{};
    RpWorldSetSectorPipeline(world, &pipeline);
    EXPECT_EQ(_rpSizeWorldRights(world, 0, 0), 0);
    pipeline.pluginId = 0x120;
    pipeline.pluginValue = 9;
    EXPECT_EQ(_rpSizeWorldRights(world, 0, 0), 8);
    const std::vector<RwUInt8> written = Write(world);
    RpWorldSetSectorPipeline(world, nullptr);
    RpWorldDestroy(world);
    EXPECT_EQ(WordAt(written, written.size() - 8), 0x120u);
    EXPECT_EQ(WordAt(written, written.size() - 4), 9u);

    // Two materials, 15 vertices: material 0 on 0-9, material 1 on 5-14: 10 + 10 > 15.
    WorldDesc order;
    order.materials = {MaterialDesc{}, MaterialDesc{}};
    SectorNodeDesc leaf = Leaf(15);
    leaf.polygons = {{0, 0, 4, 9}, {1, 5, 10, 14}};
    order.nodes = {leaf};
    DebugRecorder::Get().Clear();
    world = Read(WorldChunk(order));
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE, "Warning: World sector is in an invalid format for RxPipeline rendering. There may be "
                        "visible artifacts and/or decreased performance."));
    RpWorldDestroy(world);
}

// Sectors long enough to be read many polygons at a time: each polygon's vertices and material
// are checked and the materials' ranges added up wherever the material changes (inside a run of
// polygons or at its ends), alike from a memory stream and from one that copies.
TEST_P(WorldStreamTest, LongSectorsAreCheckedAndOrderedAlikeFromEveryKindOfStream)
{
    constexpr int kVertices = 120;
    constexpr int kPolygons = 101;
    const std::string warning = "Warning: World sector is in an invalid format for RxPipeline rendering. There may "
                                "be visible artifacts and/or decreased performance.";
    // Polygon p on vertices near p, of material 0 unless the case says otherwise.
    struct Case
    {
        const char *name;
        int materials;
        void (*shape)(SectorNodeDesc &);
        bool refused;
        bool warned;
    };
    const Case cases[] = {
        {"one material", 1, [](SectorNodeDesc &) {}, false, false},
        {"two materials in two runs, changing inside a block of polygons", 2,
         [](SectorNodeDesc &s) {
             for (int p = 45; p < kPolygons; p++)
                 s.polygons[static_cast<size_t>(p)].matIndex = 1;
         },
         false, false},
        {"two materials taking turns over the same vertices", 2,
         [](SectorNodeDesc &s) {
             for (int p = 1; p < kPolygons; p += 2)
                 s.polygons[static_cast<size_t>(p)].matIndex = 1;
         },
         false, true},
        {"one polygon of the second material spanning the vertices", 2,
         [](SectorNodeDesc &s) { s.polygons[70] = {1, 0, 60, kVertices - 1}; }, false, true},
        {"a material past the list inside a run", 2, [](SectorNodeDesc &s) { s.polygons[40].matIndex = 2; }, true,
         false},
        {"a material past the list, one material", 1, [](SectorNodeDesc &s) { s.polygons[3].matIndex = 1; }, true,
         false},
        {"a material past the list in the last polygons", 2,
         [](SectorNodeDesc &s) { s.polygons[kPolygons - 1].matIndex = 7; }, true, false},
        {"the window base moves the last material out", 2,
         [](SectorNodeDesc &s) {
             s.materialBase = 1;
             s.polygons[90].matIndex = 1;
         },
         true, false},
        {"a vertex at the count inside a run", 1,
         [](SectorNodeDesc &s) { s.polygons[50].v1 = kVertices; }, true, false},
        {"a vertex far out in the last polygons", 2,
         [](SectorNodeDesc &s) { s.polygons[kPolygons - 1].v2 = 0xFFFF; }, true, false},
        {"the last vertex is named", 1, [](SectorNodeDesc &s) { s.polygons[kPolygons - 1].v2 = kVertices - 1; },
         false, false},
    };
    for (const Case &c : cases)
    {
        WorldDesc desc;
        desc.format = 0x40000000 | rpWORLDHASNORMALS;
        desc.materials.assign(static_cast<size_t>(c.materials), MaterialDesc{});
        SectorNodeDesc leaf = Leaf(kVertices);
        leaf.polygons.clear();
        for (int p = 0; p < kPolygons; p++)
            leaf.polygons.push_back({0, static_cast<RwUInt16>(p), static_cast<RwUInt16>(p + 1),
                                     static_cast<RwUInt16>(p + 2)});
        c.shape(leaf);
        desc.nodes = {leaf};
        std::vector<RwUInt8> contents = ChunkContents(WorldChunk(desc));
        for (bool inMemory : {true, false})
        {
            const std::string what = std::string(c.name) + (inMemory ? " (memory)" : " (custom)");
            DebugRecorder::Get().Clear();
            RpWorld *world = nullptr;
            if (inMemory)
            {
                MemoryReader reader(contents);
                world = RpWorldStreamRead(reader.stream);
            }
            else
            {
                CustomLog log;
                log.source = contents;
                RwStreamCustom callbacks = log.Callbacks();
                RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &callbacks);
                world = RpWorldStreamRead(stream);
                RwStreamClose(stream, nullptr);
            }
            EXPECT_EQ(world == nullptr, c.refused) << what;
            EXPECT_EQ(DebugRecorder::Get().Has(rwDEBUGMESSAGE, warning.c_str()), c.warned) << what;
            if (!world)
                continue;
            const std::vector<RpWorldSector *> leaves = LeavesOf(world);
            ASSERT_EQ(leaves.size(), 1u) << what;
            ASSERT_EQ(leaves[0]->numPolygons, kPolygons) << what;
            for (int p = 0; p < kPolygons; p++)
            {
                const RpPolygon &read = leaves[0]->polygons[p];
                const PolygonDesc &given = leaf.polygons[static_cast<size_t>(p)];
                EXPECT_TRUE(read.matIndex == given.matIndex && read.vertIndex[0] == given.v0 &&
                            read.vertIndex[1] == given.v1 && read.vertIndex[2] == given.v2)
                    << what << ": polygon " << p;
            }
            RpWorldDestroy(world);
        }
    }
}

// The order check's table comes from the engine's memory for every sector of a world of several
// materials: a read whose allocation fails anywhere leaves nothing, and one that comes back
// carries the same warning as a read with memory to spare.
TEST_P(WorldStreamTest, TheOrderWarningHoldsWhicheverAllocationFails)
{
    if (GetParam() != kPlainMode)
        GTEST_SKIP() << "allocation failures are injected in the plain mode";
    const std::string warning = "Warning: World sector is in an invalid format for RxPipeline rendering. There may "
                                "be visible artifacts and/or decreased performance.";
    for (bool overlapping : {false, true})
    {
        WorldDesc desc;
        desc.materials.assign(3, MaterialDesc{});
        SectorNodeDesc leaf = Leaf(200);
        leaf.polygons.clear();
        // Material 2 on vertices 0-51, material 0 on 50-101, material 1 on three more or on all.
        for (int p = 0; p < 100; p++)
            leaf.polygons.push_back({static_cast<RwUInt16>(p < 50 ? 2 : 0), static_cast<RwUInt16>(p),
                                     static_cast<RwUInt16>(p + 1), static_cast<RwUInt16>(p + 2)});
        leaf.polygons.push_back(overlapping ? PolygonDesc{1, 0, 100, 199} : PolygonDesc{1, 150, 151, 152});
        desc.nodes = {leaf};
        const std::vector<RwUInt8> chunk = WorldChunk(desc);
        const int before = TestMemory::Get().allocations;
        DebugRecorder::Get().Clear();
        RpWorld *clean = Read(chunk);
        const int allocations = TestMemory::Get().allocations - before;
        ASSERT_NE(clean, nullptr);
        EXPECT_EQ(DebugRecorder::Get().Has(rwDEBUGMESSAGE, warning.c_str()), overlapping);
        RpWorldDestroy(clean);
        for (int n = 1; n <= allocations; n++)
        {
            DebugRecorder::Get().Clear();
            TestMemory::Get().FailAllocation(n);
            RpWorld *world = Read(chunk);
            TestMemory::Get().FailAllocation(0);
            EXPECT_EQ(s_SectorLive, world ? 1 : 0) << n;
            if (!world)
                continue;
            EXPECT_EQ(DebugRecorder::Get().Has(rwDEBUGMESSAGE, warning.c_str()), overlapping) << n;
            RpWorldDestroy(world);
        }
    }
}

TEST_P(WorldStreamTest, OneBlockWorldsAreFoundByAddressWithoutTheTree)
{
    RpWorld *world = Read(WorldChunk(ThreeSectorWorld()));
    ASSERT_NE(world, nullptr);
    RpWorldSector *leaf = LeavesOf(world)[2];
    // With the tree hidden only the address can find the sector; without the one-block flag the
    // lookup has to walk the (hidden) tree and finds nothing.
    RpSector *root = world->rootSector;
    world->rootSector = nullptr;
    EXPECT_EQ(RpWorldSectorGetWorld(leaf), world);
    rwObjectSetPrivateFlags(world, rwObjectGetPrivateFlags(world) & ~rpWORLDSINGLEMALLOC);
    EXPECT_EQ(RpWorldSectorGetWorld(leaf), nullptr);
    rwObjectSetPrivateFlags(world, rwObjectGetPrivateFlags(world) | rpWORLDSINGLEMALLOC);
    world->rootSector = root;
    RpWorldDestroy(world);
}

// The struct chunk of the given payload words, then a marker word the reader must leave unread.
std::vector<RwUInt8> StructThenMarker(RwUInt32 version, const std::vector<RwUInt32> &words, RwUInt32 padding = 0)
{
    Bytes bytes;
    bytes.Header(rwID_STRUCT, static_cast<RwUInt32>(4 * words.size()) + padding, ChunkStamp(version));
    for (RwUInt32 w : words)
        bytes.U32(w);
    bytes.Fill(padding, 0xEE).U32(0xC0FFEE00u);
    return bytes.data;
}

RwUInt32 Bits(RwReal r) { return std::bit_cast<RwUInt32>(r); }

RwUInt32 NextWord(RwStream *stream)
{
    RwUInt32 word = 0;
    return RwStreamReadInt32(stream, reinterpret_cast<RwInt32 *>(&word), 4) ? word : 0;
}

TEST_P(WorldStreamTest, ChunkInformationReadersTakeTheirRecordsAndLeaveTheRest)
{
    // World records: current 64 bytes, old 52 (words 4-6 not used), longer ones skipped past.
    const std::vector<RwUInt32> current = {1, Bits(1.0f), Bits(2.0f), Bits(3.0f), 10, 20, 3, 4, 0, 0x40000004,
                                           Bits(9.0f), Bits(8.0f), Bits(7.0f), Bits(-1.0f), Bits(-2.0f), Bits(-3.0f)};
    const std::vector<RwUInt32> old = {0, Bits(1.0f), Bits(2.0f), Bits(3.0f), 0xDD, 0xDD, 0xDD, 10, 20, 3, 4, 0, 7};
    struct WorldCase
    {
        const char *name;
        std::vector<RwUInt8> bytes;
        RwInt32 bytesRead;
        RwInt32 numPolygons;
        RwUInt32 format;
        RwReal supX;
    };
    const WorldCase worldCases[] = {
        {"current", StructThenMarker(0x35000, current), 76, 10, 0x40000004, 9.0f},
        {"old", StructThenMarker(0x33000, old), 64, 10, 7, 0.0f},
        {"longer", StructThenMarker(0x35000, current, 20), 96, 10, 0x40000004, 9.0f},
    };
    for (WorldCase c : worldCases)
    {
        MemoryReader reader(c.bytes);
        RpWorldChunkInfo info;
        RwInt32 bytesRead = 0;
        ASSERT_EQ(_rpWorldChunkInfoRead(reader.stream, &info, &bytesRead), &info) << c.name;
        EXPECT_EQ(bytesRead, c.bytesRead) << c.name;
        EXPECT_EQ(info.invWorldOrigin.z, 3.0f) << c.name;
        EXPECT_EQ(info.numPolygons, c.numPolygons) << c.name;
        EXPECT_EQ(info.numWorldSectors, 4) << c.name;
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.boundingBox.sup.x, c.supX) << c.name;
        EXPECT_EQ(NextWord(reader.stream), 0xC0FFEE00u) << c.name;
    }

    // The sector header is 44 bytes of a struct that goes on with the arrays; the rest is skipped.
    {
        std::vector<RwUInt8> bytes = StructThenMarker(
            0x35000, {2, 5, 6, Bits(-1.0f), 0, 0, Bits(1.0f), 0, 0, 0, 0, 0x11, 0x22, 0x33});
        MemoryReader reader(bytes);
        RpWorldSectorChunkInfo info;
        RwInt32 bytesRead = 0;
        ASSERT_EQ(_rpWorldSectorChunkInfoRead(reader.stream, &info, &bytesRead), &info);
        EXPECT_EQ(bytesRead, 12 + 56);
        EXPECT_EQ(info.matListWindowBase, 2);
        EXPECT_EQ(info.numVertices, 6);
        EXPECT_EQ(info.inf.x, -1.0f);
        EXPECT_EQ(info.sup.x, 1.0f);
        EXPECT_EQ(NextWord(reader.stream), 0xC0FFEE00u);
    }

    // Plane records: 24 bytes, longer ones skipped past.
    for (RwUInt32 padding : {0u, 16u})
    {
        std::vector<RwUInt8> bytes =
            StructThenMarker(0x35000, {8, Bits(0.5f), 1, 0, Bits(0.75f), Bits(0.25f)}, padding);
        MemoryReader reader(bytes);
        RpPlaneSectorChunkInfo info;
        RwInt32 bytesRead = 0;
        ASSERT_EQ(_rpPlaneSectorChunkInfoRead(reader.stream, &info, &bytesRead), &info) << padding;
        EXPECT_EQ(bytesRead, static_cast<RwInt32>(36 + padding));
        EXPECT_EQ(info.type, 8);
        EXPECT_EQ(info.leftIsWorldSector, 1u);
        EXPECT_EQ(info.rightValue, 0.25f);
        EXPECT_EQ(NextWord(reader.stream), 0xC0FFEE00u) << padding;
    }

    // No struct chunk, or one cut short: nothing.
    Bytes other;
    other.Header(rwID_EXTENSION, 0);
    std::vector<RwUInt8> cut = StructThenMarker(0x35000, current);
    cut.resize(30);
    for (std::vector<RwUInt8> bytes : {other.data, cut})
    {
        RwInt32 bytesRead = -1;
        {
            MemoryReader reader(bytes);
            RpWorldChunkInfo info;
            EXPECT_EQ(_rpWorldChunkInfoRead(reader.stream, &info, &bytesRead), nullptr);
        }
        {
            MemoryReader reader(bytes);
            RpWorldSectorChunkInfo info;
            EXPECT_EQ(_rpWorldSectorChunkInfoRead(reader.stream, &info, &bytesRead), nullptr);
        }
        {
            MemoryReader reader(bytes);
            RpPlaneSectorChunkInfo info;
            EXPECT_EQ(_rpPlaneSectorChunkInfoRead(reader.stream, &info, &bytesRead), nullptr);
        }
        EXPECT_EQ(bytesRead, -1);
    }
}

TEST_P(WorldStreamTest, MalformedWorldsAreRefusedWithNothingLeft)
{
    struct Case
    {
        const char *name;
        void (*breakIt)(WorldDesc &);
        bool refused;
    };
    const Case cases[] = {
        {"long record is skipped", [](WorldDesc &w) { w.recordPadding = 16; }, false},
        {"long plane record is skipped", [](WorldDesc &w) { w.nodes[0].planeStructSize = 40; }, false},
        {"negative collision size is accepted", [](WorldDesc &w) { w.colSectorSize = -1; }, false},
        {"collision size 1", [](WorldDesc &w) { w.colSectorSize = 1; }, true},
        {"plane type 12", [](WorldDesc &w) { w.nodes[2].type = 12; }, true},
        {"plane type -4", [](WorldDesc &w) { w.nodes[0].type = -4; }, true},
        {"too few vertices claimed", [](WorldDesc &w) { w.numVertices = 10; }, true},
        {"too many vertices claimed", [](WorldDesc &w) { w.numVertices = 30; }, true},
        {"negative polygons", [](WorldDesc &w) { w.numPolygons = -1; }, true},
        {"too few world sectors", [](WorldDesc &w) { w.numWorldSectors = 2; }, true},
        {"too few planes", [](WorldDesc &w) { w.numPlaneSectors = 1; }, true},
        {"sector count above 0xFFFF", [](WorldDesc &w) { w.nodes[1].numVertices = 0x10000; }, true},
        {"sector claims more than it holds", [](WorldDesc &w) { w.nodes[1].numVertices = 7; }, true},
        {"material base above 0xFFFF", [](WorldDesc &w) { w.nodes[3].materialBase = 0x10000; }, true},
        {"nine coordinate sets", [](WorldDesc &w) { w.format = 0x40090000; }, true},
        {"polygon material out of range", [](WorldDesc &w) { w.nodes[4].polygons[1].matIndex = 1; }, true},
        {"material base out of range", [](WorldDesc &w) { w.nodes[4].materialBase = 1; }, true},
        {"polygon vertex out of range", [](WorldDesc &w) { w.nodes[3].polygons[0].v1 = 3; }, true},
        {"bad sector extension", [](WorldDesc &w) { w.nodes[4].extension = {0x1F, 0, 0, 0, 8, 0, 0, 0}; }, true},
        {"bad world extension", [](WorldDesc &w) { w.extension = {0x1F, 0, 0, 0, 8, 0, 0, 0}; }, true},
    };
    for (const Case &c : cases)
    {
        WorldDesc desc = ThreeSectorWorld();
        c.breakIt(desc);
        RpWorld *world = Read(WorldChunk(desc));
        EXPECT_EQ(world == nullptr, c.refused) << c.name;
        if (world)
            RpWorldDestroy(world);
        EXPECT_EQ(s_SectorLive, 0) << c.name;
        EXPECT_EQ(s_WorldLive, 0) << c.name;
        EXPECT_TRUE(rwLinkListEmpty(&RPWORLDGLOBAL(worldRegList))) << c.name;
    }

    // A path of 64 planes is refused; 63 are read.
    for (int planes : {63, 64})
    {
        WorldDesc deep;
        deep.nodes.clear();
        for (int i = 0; i < planes; i++)
            deep.nodes.push_back(PlaneNode(4, 0.0f, i + 1 < planes ? i + 1 : planes, planes + 1 + i, 0.0f, 0.0f));
        deep.nodes.push_back(SectorNodeDesc{});
        for (int i = 0; i < planes; i++)
            deep.nodes.push_back(SectorNodeDesc{});
        RpWorld *world = Read(WorldChunk(deep));
        EXPECT_EQ(world != nullptr, planes == 63) << planes;
        if (world)
        {
            EXPECT_EQ(LeavesOf(world).size(), 64u);
            RpWorldDestroy(world);
        }
    }
}

TEST_P(WorldStreamTest, EveryFailedAllocationOfAReadLeavesNothing)
{
    if (GetParam() != kPlainMode)
        GTEST_SKIP() << "allocation failures are injected in the plain mode";
    WorldDesc desc = ThreeSectorWorld();
    desc.materials = {MaterialDesc{}, MaterialDesc{}};
    const std::vector<RwUInt8> chunk = WorldChunk(desc);
    for (int n = 1;; n++)
    {
        TestMemory::Get().FailAllocation(n);
        RpWorld *world = Read(chunk);
        TestMemory::Get().FailAllocation(0);
        if (world)
        {
            RpWorldDestroy(world);
            break;
        }
        EXPECT_EQ(s_SectorLive, 0) << n;
        EXPECT_EQ(s_WorldLive, 0) << n;
        EXPECT_TRUE(rwLinkListEmpty(&RPWORLDGLOBAL(worldRegList))) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WorldStreamTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
