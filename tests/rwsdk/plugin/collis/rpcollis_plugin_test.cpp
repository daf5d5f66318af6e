// The plug-in attached to a running engine: its extensions and counter, the
// collision sub-chunk of geometries and world sectors through their own
// readers and writers (a repeated sub-chunk, a refused one), world-sector
// polygons given to the builder, and a sorted copy of a geometry with data.
#include <gtest/gtest.h>

#include "collis_world_fixture.h"
#include "test_memory.h"
#include "world_chunk_builder.h"

using namespace ostelin::test;

namespace
{

using CollisionPluginTest = CollisionWorldTest;

// A collision sub-chunk (header and payload) for an extension chunk.
std::vector<RwUInt8> CollisionSubChunk(const std::vector<RwUInt8> &payload)
{
    // The payload sits behind a 12-byte header that carries its length, so the geometry test
    // expects exactly 12 + payload.size() more bytes in the stream size.
    ChunkWriter out;
    out.Header(rwID_COLLISPLUGIN, static_cast<RwUInt32>(payload.size())).Raw(payload);
    return out.bytes;
}

// Builds the data for the bare mesh, writes it out and frees it, giving the reference bytes that
// other tests compare with. A failed build gives an empty vector instead of stopping the test, so
// a caller must not take two equal results alone as proof that both builds worked.
std::vector<RwUInt8> BuiltPayload(const Mesh &mesh)
{
    RpCollisionData *data =
        _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
    std::vector<RwUInt8> bytes = data ? WritePayload(data) : std::vector<RwUInt8>{};
    _rpCollisionDataDestroy(data);
    return bytes;
}

// A geometry chunk of the mesh with the given extension sub-chunks.
std::vector<RwUInt8> GeometryChunk(const Mesh &mesh, const std::vector<RwUInt8> &extension)
{
    GeometryDesc desc;
    desc.numVertices = mesh.NumVertices();
    desc.morphTargets[0].positions = mesh.vertices;
    // The mesh stores four values per triangle and only the first three are vertex indices, so
    // triangle 2 is read from elements 8, 9 and 10. Stepping by 3 would mix the fourth value into
    // the indices.
    for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
        desc.triangles.push_back({mesh.triangles[4 * t], mesh.triangles[4 * t + 1], mesh.triangles[4 * t + 2], 0});
    desc.materials = {MaterialDesc{}};
    desc.extension = extension;
    ChunkWriter out;
    WriteGeometry(out, desc);
    return out.bytes;
}

// The geometry reader starts behind the outer chunk header, so that header is taken off first. The
// stripped bytes stay in a local that outlives the reader. The result is null when the chunk is
// refused; otherwise the caller has to destroy the geometry.
RpGeometry *ReadGeometry(const std::vector<RwUInt8> &chunk)
{
    std::vector<RwUInt8> contents = ChunkContents(chunk);
    MemoryReader reader(contents);
    return RpGeometryStreamRead(reader.stream);
}

// A world of one sector holding the mesh as polygons, with the sector's extension.
WorldDesc OneSectorWorld(const Mesh &mesh, const std::vector<RwUInt8> &extension = {})
{
    WorldDesc desc;
    desc.materials = {MaterialDesc{}};
    // The upper corner comes first, then the lower one. The sector's tight box below takes the
    // same values and is not fitted to the vertices.
    desc.box = {{100.0f, 100.0f, 100.0f}, {-100.0f, -100.0f, -100.0f}};
    SectorNodeDesc &sector = desc.nodes[0];
    sector.vertices = mesh.vertices;
    // A sector polygon holds its material before the three vertex indices, while the geometry
    // triangles above end with the extra 0. Swapping the two layouts would still compile.
    for (RwInt32 t = 0; t < mesh.NumTriangles(); t++)
        sector.polygons.push_back({0, mesh.triangles[4 * t], mesh.triangles[4 * t + 1], mesh.triangles[4 * t + 2]});
    sector.tight = desc.box;
    sector.extension = extension;
    return desc;
}

// Returning null ends the walk, so the pointer behind data keeps the first sector and is not
// overwritten by a later one.
RpWorldSector *FirstSector(RpWorldSector *sector, void *data)
{
    *static_cast<RpWorldSector **>(data) = sector;
    return nullptr;
}

// Returns null if the walk visits no sector. It stands for the whole world only because these
// worlds come from OneSectorWorld.
RpWorldSector *OnlySector(RpWorld *world)
{
    RpWorldSector *sector = nullptr;
    RpWorldForAllWorldSectors(world, FirstSector, &sector);
    return sector;
}

TEST_F(CollisionPluginTest, AttachRegistersEveryExtensionAndOpenResetsTheCounter)
{
    // A registered plug-in gets an offset of zero or more, and a negative one means that the
    // object type has no room for the collision data. The engine and each of the three object
    // types are registered separately, so each is asked on its own.
    EXPECT_GE(RwEngineGetPluginOffset(rwID_COLLISPLUGIN), 0);
    EXPECT_GE(RpWorldSectorGetPluginOffset(rwID_COLLISPLUGIN), 0);
    EXPECT_GE(RpAtomicGetPluginOffset(rwID_COLLISPLUGIN), 0);
    EXPECT_GE(RpGeometryGetPluginOffset(rwID_COLLISPLUGIN), 0);
    EXPECT_EQ(_rpCollisionNumInstances, 1);
    EXPECT_EQ(*_rpCollisionQueryCounter(), 0u);

    Random random(1);
    RpGeometry *geometry = MakeGeometry(Soup(4, random));
    // A new geometry has no collision data until a build or a stream read supplies it, and a new
    // atomic's stamp starts at zero like the engine's query counter.
    EXPECT_FALSE(RpCollisionGeometryQueryData(geometry));
    RpAtomic *atomic = MakeAtomic(geometry);
    EXPECT_EQ(*_rpCollisionAtomicStamp(atomic), 0u);
}

// Uses no fixture, because the engine has to open with the world plug-in alone. Attaching the
// collision plug-in afterwards must fail, and the instance count must still be 0 once the engine
// is down.
TEST(CollisionPluginAttach, RefusedOnceTheEngineIsOpen)
{
    ASSERT_TRUE(EngineStartForTest(kFreeListMode, 0, [] { return RpWorldPluginAttach() == TRUE; }));
    EXPECT_FALSE(RpCollisionPluginAttach());
    EngineShutdownForTest();
    EXPECT_EQ(_rpCollisionNumInstances, 0);
}

TEST_F(CollisionPluginTest, GeometryDataGoesThroughTheGeometryChunk)
{
    Random random(3);
    RpGeometry *geometry = MakeGeometry(Grid(8, 8, random));
    // Measured before the build, so that the growth and the later return to this size can both be
    // put down to the collision sub-chunk.
    const RwUInt32 sizeWithout = RpGeometryStreamGetSize(geometry);
    ASSERT_NE(RpCollisionGeometryBuildData(geometry, nullptr), nullptr);
    const std::vector<RwUInt8> payload = WritePayload(*_rpCollisionGeometryDataSlot(geometry));
    EXPECT_EQ(RpGeometryStreamGetSize(geometry), sizeWithout + 12 + payload.size());

    MemoryWriter writer;
    ASSERT_NE(RpGeometryStreamWrite(geometry, writer.stream), nullptr);
    const std::vector<RwUInt8> chunk = writer.Finish();
    RpGeometry *read = ReadGeometry(chunk);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(RpCollisionGeometryQueryData(read));
    const RpCollisionData *data = *_rpCollisionGeometryDataSlot(read);
    // The reader puts the tree in the same block as the data, and this flag records it. It is the
    // only flag expected after a read.
    EXPECT_EQ(data->flags, static_cast<RwUInt32>(rpCOLLISIONDATATREEINBLOCK));
    // Comparing the written bytes covers tree and triangle map at once and leaves out pointers,
    // which differ between the two copies.
    EXPECT_EQ(WritePayload(data), payload);
    RpGeometryDestroy(read);

    RpCollisionGeometryDestroyData(geometry);
    EXPECT_EQ(RpGeometryStreamGetSize(geometry), sizeWithout) << "no data, no sub-chunk";
}

TEST_F(CollisionPluginTest, ASecondSubChunkReplacesTheFirst)
{
    Random random(5);
    const Mesh mesh = Soup(30, random);
    Mesh other = mesh;
    std::reverse(other.vertices.begin(), other.vertices.end()); // the same triangles, another tree
    const std::vector<RwUInt8> first = BuiltPayload(mesh);
    const std::vector<RwUInt8> second = BuiltPayload(other);
    // If both trees gave the same bytes, the final check could not tell which of the two
    // sub-chunks was kept.
    ASSERT_NE(first, second);
    std::vector<RwUInt8> extension = CollisionSubChunk(first);
    const std::vector<RwUInt8> again = CollisionSubChunk(second);
    // The two sub-chunks lie back to back in one extension under the same plug-in ID, so the
    // reader meets the second when the geometry already holds data from the first.
    extension.insert(extension.end(), again.begin(), again.end());

    RpGeometry *geometry = ReadGeometry(GeometryChunk(mesh, extension));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(WritePayload(*_rpCollisionGeometryDataSlot(geometry)), second);
    RpGeometryDestroy(geometry); // the tear-down finds the first block freed too
}

// Tries each bad payload on a geometry and on a world sector, since either owner's read must
// return null and not carry on without collision data. Both owners have 12 triangles, so a payload
// built for 11 does not match them.
TEST_F(CollisionPluginTest, ARefusedSubChunkFailsTheOwnersReadWithNothingLeft)
{
    Random random(6);
    const Mesh mesh = Soup(12, random);
    Random otherRandom(7);
    const struct
    {
        const char *name;
        std::vector<RwUInt8> payload;
    } cases[] = {
        {"another triangle count", BuiltPayload(Soup(11, otherRandom))},
        {"cut short", [&] {
             // The payload is cut before CollisionSubChunk writes the header, so the header's
             // length matches the bytes that follow. The chunk is well formed and the refusal has
             // to come from the payload itself.
             const std::vector<RwUInt8> p = BuiltPayload(mesh);
             return std::vector<RwUInt8>(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(p.size() / 2));
         }()},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadGeometry(GeometryChunk(mesh, CollisionSubChunk(c.payload))), nullptr);
        EXPECT_EQ(ReadWorld(OneSectorWorld(mesh, CollisionSubChunk(c.payload))), nullptr);
    }
}

// Takes the payload through two reads with a write between them. The first read shows that the
// sector accepts bytes made from the bare mesh, and the second shows that the world writer puts
// out the same bytes again.
TEST_F(CollisionPluginTest, SectorDataGoesThroughTheWorldChunk)
{
    Random random(9);
    const Mesh mesh = Grid(6, 5, random);
    const std::vector<RwUInt8> payload = BuiltPayload(mesh);
    RpWorld *world = ReadWorld(OneSectorWorld(mesh, CollisionSubChunk(payload)));
    ASSERT_NE(world, nullptr);
    RpWorldSector *sector = OnlySector(world);
    ASSERT_TRUE(RpCollisionWorldSectorQueryData(sector));
    EXPECT_EQ(WritePayload(*_rpCollisionSectorDataSlot(sector)), payload);

    MemoryWriter writer;
    ASSERT_NE(RpWorldStreamWrite(world, writer.stream), nullptr);
    const std::vector<RwUInt8> written = writer.Finish();
    std::vector<RwUInt8> contents = ChunkContents(written);
    MemoryReader reader(contents);
    RpWorld *reread = RpWorldStreamRead(reader.stream);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(WritePayload(*_rpCollisionSectorDataSlot(OnlySector(reread))), payload);
    // This world came straight from RpWorldStreamRead, so the test destroys it itself.
    RpWorldDestroy(reread);
}

TEST_F(CollisionPluginTest, SectorPolygonsBuildTheSameTreeAsTheirTriangles)
{
    // The polygon record holds its material first: a build that took the record as a triangle
    // would index vertices by material (all 0 here) and build another tree.
    Random random(10);
    const Mesh mesh = Soup(40, random);
    RpWorld *world = ReadWorld(OneSectorWorld(mesh));
    ASSERT_NE(world, nullptr);
    RpWorldSector *sector = OnlySector(world);
    // The world was read without an extension, so the data compared below can only come from the
    // build call that follows.
    EXPECT_FALSE(RpCollisionWorldSectorQueryData(sector));
    ASSERT_EQ(RpCollisionWorldSectorBuildData(sector, nullptr), sector);
    // Equal bytes mean the same branches, leaves and triangle order, so a polygon's position in
    // the sector matches the triangle's position in the mesh.
    EXPECT_EQ(WritePayload(*_rpCollisionSectorDataSlot(sector)), BuiltPayload(mesh));
    RpCollisionWorldSectorDestroyData(sector);
    EXPECT_FALSE(RpCollisionWorldSectorQueryData(sector));
}

TEST_F(CollisionPluginTest, ASortedCopyStartsWithoutDataAndEachOwnerFreesItsOwn)
{
    RpMaterial *material = RpMaterialCreate();
    // Both orders of destruction are tried, because a copy that shared the source's block could
    // pass in one order and free it twice or too early in the other.
    for (bool sourceFirst : {true, false})
    {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copy destroyed first");
        Random random(11);
        RpGeometry *geometry = MakeGeometry(Grid(4, 4, random));
        for (RwInt32 t = 0; t < geometry->numTriangles; t++)
            RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
        ASSERT_NE(RpCollisionGeometryBuildData(geometry, nullptr), nullptr);
        // The address is kept so that the block can be looked up among the live allocations after
        // its owner is gone. It is compared but not read through after that.
        RpCollisionData *data = *_rpCollisionGeometryDataSlot(geometry);
        RpGeometry *copy = RpGeometrySortByMaterial(geometry, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(RpCollisionGeometryQueryData(copy));
        EXPECT_EQ(*_rpCollisionGeometryDataSlot(geometry), data);

        TestMemory &memory = TestMemory::Get();
        // The loop destroys both geometries itself, so the fixture has to let go of the one that
        // came from MakeGeometry first.
        ForgetGeometry(geometry);
        RpGeometryDestroy(sourceFirst ? geometry : copy);
        // The block belongs to the source alone. It is gone at once when the source is destroyed
        // first and still live when the copy is.
        EXPECT_EQ(memory.live.count(data), sourceFirst ? 0u : 1u);
        RpGeometryDestroy(sourceFirst ? copy : geometry);
        EXPECT_EQ(memory.live.count(data), 0u);
    }
    // Drops the reference that RpMaterialCreate gave the test, after both rounds have used the
    // material.
    RpMaterialDestroy(material);
}

} // namespace
