// The world-sector all-in-one node, drawn through RpWorldRender with the
// camera in a one-sector world: empty sectors, the vertex layout with its
// 8-bit normals and the set count the world holds, the sector lighting and a
// failed block lock.
#include <gtest/gtest.h>

#include <algorithm>

#include "bamatlst.h"
#include "d3d8lights.h"
#include "d3d8vertexbuffermanager.h"
#include "d3d8worldlights.h"
#include "nodes_fixture.h"

namespace ostelin::test
{
namespace
{

// Draws a one-sector world and checks three results: the recorded device calls, the mesh record
// behind the sector's repEntry, and the bytes written to its vertex block. FillSector replaces the
// sector's arrays between a world lock and unlock, and RenderAndRead then draws the world and
// returns the first mesh's block. An entry from an earlier draw must be freed before the sector is
// filled with another layout. The lighting test skips drawing and calls the sector lighting
// callback directly.
class SectorNodeTest : public NodesTest
{
  protected:
    // Gives the world's one sector numVerts vertices (i, 2 i, 10) and the polygons, with normals
    // (127, -128, 0), prelight (10 i, 0, 0, 255 - i) and coordinates (i + set, -i) as the flags
    // and the set count ask.
    RpWorldSector *FillSector(RwUInt32 flags, RwInt32 sets, RwUInt16 numVerts = 3,
                              std::vector<RpPolygon> polygons = {{0, {0, 1, 2}}})
    {
        // The arrays may change only between lock and unlock: RpWorldUnlock builds the meshes from
        // the new polygons and the material list.
        RpWorldLock(m_World);
        m_World->flags = flags;
        m_World->numTexCoordSets = sets;
        // The polygons name material 0, so the list needs one entry. It is added on the first call
        // only, as later calls reuse the same world.
        if (m_World->matList.numMaterials == 0)
            _rpMaterialListAppendMaterial(&m_World->matList, Material());
        auto *sector = reinterpret_cast<RpWorldSector *>(m_World->rootSector);
        // Frees what an earlier call left behind. Only coordinate sets 0 and 1 are covered, so
        // sets must not exceed 2.
        for (void *array : {static_cast<void *>(sector->vertices), static_cast<void *>(sector->polygons),
                            static_cast<void *>(sector->normals), static_cast<void *>(sector->preLitLum),
                            static_cast<void *>(sector->texCoords[0]), static_cast<void *>(sector->texCoords[1])})
            RwFree(array);
        // These arrays are optional, and their pointers decide below what is filled. A stale
        // pointer from the previous case would be written through after its memory was freed.
        sector->normals = nullptr;
        sector->preLitLum = nullptr;
        sector->texCoords[0] = sector->texCoords[1] = nullptr;
        sector->numVertices = numVerts;
        sector->numPolygons = static_cast<RwUInt16>(polygons.size());
        sector->vertices = static_cast<RwV3d *>(RwMalloc(numVerts * sizeof(RwV3d)));
        // The extra element keeps the request above 0 bytes when there are no polygons.
        sector->polygons = static_cast<RpPolygon *>(RwMalloc((polygons.size() + 1) * sizeof(RpPolygon)));
        std::copy(polygons.begin(), polygons.end(), sector->polygons);
        if (flags & rpWORLDHASNORMALS)
            sector->normals = static_cast<RpVertexNormal *>(RwMalloc(numVerts * sizeof(RpVertexNormal)));
        if (flags & rpWORLDHASPRELIT)
            sector->preLitLum = static_cast<RwRGBA *>(RwMalloc(numVerts * sizeof(RwRGBA)));
        // The count decides how many sets exist, not the flags, so a test can make the two
        // disagree.
        for (RwInt32 s = 0; s < sets; s++)
            sector->texCoords[s] = static_cast<RwTexCoords *>(RwMalloc(numVerts * sizeof(RwTexCoords)));
        for (RwUInt16 i = 0; i < numVerts; i++)
        {
            // Vertex 2 becomes (2, 4, 10), with prelight (20, 0, 0, 253) and, in set 1,
            // coordinates (3, -2). The layout test looks for these values.
            sector->vertices[i] = {static_cast<RwReal>(i), static_cast<RwReal>(2 * i), 10.0f};
            if (sector->normals)
                sector->normals[i] = {127, -128, 0, 0};
            if (sector->preLitLum)
                sector->preLitLum[i] = {static_cast<RwUInt8>(10 * i), 0, 0, static_cast<RwUInt8>(255 - i)};
            for (RwInt32 s = 0; s < sets; s++)
                sector->texCoords[s][i] = {static_cast<RwReal>(i + s), static_cast<RwReal>(-i)};
        }
        return RpWorldUnlock(m_World) ? sector : nullptr;
    }

    std::vector<RwUInt8> RenderAndRead(RpWorldSector *sector)
    {
        // EXPECT rather than ASSERT, because googletest's fatal checks can only be used in
        // functions returning void.
        EXPECT_EQ(m_World, RpWorldRender(m_World));
        if (!sector->repEntry)
            return {};
        return Block(Records(sector->repEntry)[0]);
    }
};

TEST_F(SectorNodeTest, EmptySectorsDrawNothing)
{
    ASSERT_TRUE(Start(true));
    RpWorldSector *sector = reinterpret_cast<RpWorldSector *>(m_World->rootSector);
    D3D8TestRecord(true);
    // The first case uses the sector as Start left it, so it must run before the second, which
    // puts three vertices without polygons into the same sector.
    const struct
    {
        const char *name;
        RwUInt16 numVerts;
        std::vector<RpPolygon> polygons;
    } cases[] = {{"no vertices", 0, {}}, {"no meshes", 3, {}}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.numVerts)
        {
            ASSERT_NE(nullptr, FillSector(0, 0, c.numVerts, c.polygons));
        }
        D3D8TestClearCalls();
        EXPECT_EQ(m_World, RpWorldRender(m_World));
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE) + D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE));
        EXPECT_EQ(nullptr, sector->repEntry);
    }
}

TEST_F(SectorNodeTest, VertexLayoutFollowsTheWorld)
{
    ASSERT_TRUE(Start(true));
    // The stride is the sum of the parts: 12 for the position, 12 for the normal, 4 for the colour
    // and 8 for a coordinate set, so the second case gives 12 + 12 + 4 + 16 = 44. The last two
    // cases expect one set, where the flags and the count disagree.
    const struct
    {
        const char *name;
        RwUInt32 flags;
        RwInt32 sets;
        RwInt32 stride;
        RwUInt32 fvf;
    } cases[] = {
        {"positions", 0, 0, 12, 0x002},
        {"normals, prelight, two sets", rpWORLDHASNORMALS | rpWORLDHASPRELIT | rpWORLDTEXTURED2, 2, 44, 0x252},
        {"both texture flags: one set", rpWORLDTEXTURED | rpWORLDTEXTURED2, 2, 20, 0x102},
        {"two sets asked, one held", rpWORLDTEXTURED2, 1, 20, 0x102},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpWorldSector *sector = FillSector(c.flags, c.sets);
        ASSERT_NE(nullptr, sector);
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        const std::vector<RwUInt8> block = RenderAndRead(sector);
        ASSERT_NE(nullptr, sector->repEntry);
        const D3D8MeshInstance &record = Records(sector->repEntry)[0];
        EXPECT_EQ(c.stride, record.stride);
        EXPECT_EQ(c.fvf, record.vertexShader);
        EXPECT_EQ(1u, record.pooled);
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
        // y is the second float of a vertex, 4 bytes in, and vertex 2 starts after two strides.
        // FillSector gave it 2 * 2 = 4.
        EXPECT_EQ(4.0f, At<RwReal>(block, 2u * c.stride + 4)) << "vertex 2's y";
        EXPECT_EQ(10.0f, At<RwReal>(block, 2u * c.stride + 8));
        if (c.flags & rpWORLDHASNORMALS)
        {
            // The signed bytes are divided by 128, so 127 becomes 0.9921875 and -128 becomes
            // exactly -1.
            EXPECT_EQ(0.9921875f, At<RwReal>(block, 12));
            EXPECT_EQ(-1.0f, At<RwReal>(block, 16));
            EXPECT_EQ(0.0f, At<RwReal>(block, 20));
            // A device colour is packed as alpha, red, green, blue: alpha 255 - 2 = 253 is FD and
            // red 10 * 2 = 20 is 14 in hexadecimal.
            EXPECT_EQ(0xFD140000u, At<RwUInt32>(block, 2u * c.stride + 24)) << "vertex 2's colour";
            EXPECT_EQ(1u, record.hasVertexAlpha);
            // Set 0 takes bytes 28 to 35 of the vertex, so set 1 starts at 36.
            EXPECT_EQ(3.0f, At<RwReal>(block, 2u * c.stride + 36)) << "vertex 2's u of set 1";
        }
        else if (c.sets)
        {
            EXPECT_EQ(2.0f, At<RwReal>(block, 2u * c.stride + 12)) << "vertex 2's u of set 0";
        }
        // Without this the next case could meet an entry built for the previous layout.
        RwResourcesFreeResEntry(sector->repEntry);
    }
}

// A lit world's sector without ties: only the global lights that light the world.
TEST_F(SectorNodeTest, LitSectorTakesTheWorldsGlobalLights)
{
    ASSERT_TRUE(Start(true));
    RpWorldAddLight(m_World, Light(rpLIGHTTYPEAMBIENT, {0.5f, 0.0f, 0.0f, 1.0f}, rpLIGHTFLAGWORLD));
    // Lights atomics only. If it were counted, the red sum below would be 0.75 instead of 0.5.
    RpWorldAddLight(m_World, Light(rpLIGHTTYPEAMBIENT, {0.25f, 0.0f, 0.0f, 1.0f}, rpLIGHTFLAGATOMICS));
    // A directional light would need a SetLight call, so a count of 0 shows that it was passed
    // over.
    RpWorldAddLight(m_World, Light(rpLIGHTTYPEDIRECTIONAL, {1.0f, 1.0f, 1.0f, 1.0f}, rpLIGHTFLAGATOMICS));
    RpWorldSector *sector = FillSector(rpWORLDLIGHT | rpWORLDHASNORMALS, 0);
    ASSERT_NE(nullptr, sector);
    D3D8TestRecord(true);
    D3D8TestClearCalls();
    D3D8WorldSectorDefaultLightingCallback(sector);
    EXPECT_EQ(0.5f, AmbientColorSum.red);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_SETLIGHT));
    RwUInt32 lighting = 0;
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(TRUE, lighting);

    // The lights stay in the world; clearing the flag alone must switch lighting off.
    m_World->flags &= ~static_cast<RwUInt32>(rpWORLDLIGHT);
    D3D8WorldSectorDefaultLightingCallback(sector);
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(FALSE, lighting);
}

// The block's lock failing: nothing drawn or kept this frame, the next frame draws.
TEST_F(SectorNodeTest, FailedBlockLockRetriesNextFrame)
{
    ASSERT_TRUE(Start(true));
    RpWorldSector *sector = FillSector(0, 0);
    ASSERT_NE(nullptr, sector);
    D3D8TestRecord(true);
    D3D8TestClearCalls();
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, 1);
    RpWorldRender(m_World);
    // The armed failure has been used up, which proves that a lock was tried. Otherwise the checks
    // below could pass for another reason.
    EXPECT_EQ(0, D3D8TestPendingFailures(D3D8TEST_FAIL_LOCK));
    EXPECT_EQ(nullptr, sector->repEntry);
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    // The block was taken before the lock failed, so it must have been given back.
    EXPECT_EQ(0u, stats.blocksCreated);
    RpWorldRender(m_World);
    EXPECT_NE(nullptr, sector->repEntry);
    // The calls are not cleared between the two frames, so this single draw belongs to the second.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE));
}

} // namespace
} // namespace ostelin::test
