// Strip meshes and the cost-driven method: the polygon graph, quick stripping
// and tunnelling on small meshes, the default cost, exact outputs with and
// without winding, random meshes decoded back to their triangles with the
// strip invariants checked after every callback, failed allocations, and a
// callback that closes a strip into a ring.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "geometry_fixture.h"
#include "rpworldpriv.h"
#include "strip_test_util.h"

using namespace ostelin::test;

namespace
{

// Builds the polygon graph that strips are cut from and checks it from inside: polygons, the edges
// they share, and the strip flag that marks an edge as crossed by a strip. Polygons and Edges copy
// the graph's linked lists into vectors of pointers, which hold good until the mesh is destroyed.
// ExpectStripInvariants states what a strip callback has to leave behind, and later tests run it
// between the callback and the writing of the indices. Tests that set strip flags by hand must
// keep the list of strip ends in step.
std::vector<RpTriStripPolygon *> Polygons(RpTriStripMesh *mesh, bool ends)
{
    std::vector<RpTriStripPolygon *> out;
    RwLinkList *list = ends ? &mesh->polygonEndList : &mesh->polygonList;
    for (RwLLLink *link = rwLinkListGetFirstLLLink(list); link != rwLinkListGetTerminator(list);
         link = rwLLLinkGetNext(link))
        out.push_back(ends ? rwLLLinkGetData(link, RpTriStripPolygon, inEndLink)
                           : rwLLLinkGetData(link, RpTriStripPolygon, inPolygonLink));
    return out;
}

std::vector<RpTriStripEdge *> Edges(RpTriStripMesh *mesh)
{
    std::vector<RpTriStripEdge *> out;
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&mesh->edgeList);
         link != rwLinkListGetTerminator(&mesh->edgeList); link = rwLLLinkGetNext(link))
        out.push_back(rwLLLinkGetData(link, RpTriStripEdge, inEdgeLink));
    return out;
}

// The flags come in the order of the edge list, so tests compare them as a whole when all are
// expected to be 0.
std::vector<RwUInt32> StripFlags(RpTriStripMesh *mesh)
{
    std::vector<RwUInt32> flags;
    for (RpTriStripEdge *edge : Edges(mesh))
        flags.push_back(edge->strip);
    return flags;
}

// The strip invariants: at most two strip edges per polygon, the end list holding exactly the
// polygons with fewer than two, and no strip closed into a ring.
void ExpectStripInvariants(RpTriStripMesh *mesh)
{
    const std::vector<RpTriStripPolygon *> ends = Polygons(mesh, true);
    const std::set<RpTriStripPolygon *> endSet(ends.begin(), ends.end());
    size_t visited = 0;
    for (RpTriStripPolygon *polygon : Polygons(mesh, false))
    {
        int strips = 0;
        for (RpTriStripEdge *edge : polygon->edges)
            strips += edge->strip ? 1 : 0;
        // ASSERT_LE needs a function that returns void, and a failure leaves this function but not
        // the test that called it.
        ASSERT_LE(strips, 2);
        EXPECT_EQ(endSet.count(polygon) == 1, strips < 2);
    }
    // Walking every strip from its ends visits every polygon: no rings.
    std::set<RpTriStripPolygon *> seen;
    // A walk from one end marks its whole strip as seen, so the walk from the other end stops at
    // once. A ring has no end to start from; its polygons stay unseen and the count below falls
    // short.
    for (RpTriStripPolygon *end : ends)
    {
        RpTriStripPolygon *prev = nullptr, *cur = end;
        while (cur && seen.insert(cur).second)
        {
            RpTriStripPolygon *next = RpTriStripPolygonFollowStrip(cur, prev);
            prev = cur;
            cur = next;
        }
    }
    visited = seen.size();
    EXPECT_EQ(visited, Polygons(mesh, false).size());
}

// Keeps the build mesh and the array of triangle pointers alive while a strip mesh made from them
// is in use. A further MeshOf call frees the earlier build mesh, so tests destroy the strip mesh
// before they make another, and TearDown frees the last one.
class TriStripMeshTest : public GeometryTest
{
  protected:
    // A strip mesh of the triangles (one material).
    RpTriStripMesh *MeshOf(const std::vector<StripTri> &tris)
    {
        // The triangles name material 0, so one must exist; later calls in the same test use it
        // again.
        if (materials.empty())
            NewMaterial();
        if (build)
            _rpBuildMeshDestroy(build);
        build = MakeBuildMesh(tris, materials);
        pointers.clear();
        for (RwUInt32 t = 0; t < build->numTriangles; t++)
            pointers.push_back(&build->meshTriangles[t]);
        return _rpTriStripMeshCreate(pointers.data(), static_cast<RwUInt32>(pointers.size()));
    }
    void TearDown() override
    {
        if (build)
            _rpBuildMeshDestroy(build);
        GeometryTest::TearDown();
    }

    RpBuildMesh *build = nullptr;
    std::vector<const RpBuildMeshTriangle *> pointers;
};

// The two polygons of an edge may be stored in either order, so both are tried. The result is null
// when the polygons are not neighbours, and callers that use it directly rely on having chosen
// neighbours.
RpTriStripEdge *SharedEdge(RpTriStripPolygon *a, RpTriStripPolygon *b)
{
    for (RpTriStripEdge *edge : a->edges)
        if ((edge->poly1 == a && edge->poly2 == b) || (edge->poly1 == b && edge->poly2 == a))
            return edge;
    return nullptr;
}

TEST_P(TriStripMeshTest, CreationDropsDegenerateTrianglesAndSharesEdges)
{
    RpTriStripMesh *mesh = MeshOf({{0, 1, 2, 0}, {0, 0, 3, 0}, {2, 1, 4, 0}});
    ASSERT_NE(mesh, nullptr);
    // numPolygons still counts the dropped 0 0 3, while the list holds the two real triangles.
    // Their edges are 3 + 3 less the shared 1-2, which leaves 5. No strip exists yet, so both
    // polygons are listed as ends.
    EXPECT_EQ(mesh->numPolygons, 3u);
    const std::vector<RpTriStripPolygon *> polygons = Polygons(mesh, false);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(Edges(mesh).size(), 5u);
    RpTriStripEdge *shared = SharedEdge(polygons[0], polygons[1]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->vert1, 1);
    EXPECT_EQ(shared->vert2, 2);
    EXPECT_EQ(Polygons(mesh, true).size(), 2u);
    _rpTriStripMeshDestroy(mesh);

    // A repeated triangle shares all three vertices: it gets edges of its own.
    mesh = MeshOf({{0, 1, 2, 0}, {2, 1, 0, 0}});
    EXPECT_EQ(Edges(mesh).size(), 6u);
    _rpTriStripMeshDestroy(mesh);
}

TEST_P(TriStripMeshTest, QuickStrippingJoinsNeighboursAndKeepsEndsListed)
{
    RpTriStripMesh *mesh = MeshOf({{0, 1, 2, 0}});
    EXPECT_EQ(RpTriStripMeshQuick(mesh, nullptr), mesh);
    EXPECT_EQ(Polygons(mesh, true).size(), 1u);
    EXPECT_EQ(StripFlags(mesh), (std::vector<RwUInt32>{0, 0, 0}));
    _rpTriStripMeshDestroy(mesh);

    mesh = MeshOf({{0, 1, 2, 0}, {2, 1, 3, 0}});
    RpTriStripMeshQuick(mesh, nullptr);
    const std::vector<RpTriStripPolygon *> polygons = Polygons(mesh, false);
    // Each of the two polygons now has one strip edge. That is fewer than two, so both remain in
    // the end list.
    EXPECT_EQ(SharedEdge(polygons[0], polygons[1])->strip, 1u);
    EXPECT_EQ(Polygons(mesh, true).size(), 2u);
    ExpectStripInvariants(mesh);
    _rpTriStripMeshDestroy(mesh);
}

TEST_P(TriStripMeshTest, TunnellingJoinsStripEndsAndStopsAtLengthZero)
{
    RpTriStripTunnelData off{1.0f, 0, RpTriStripDefaultCost, nullptr};
    RpTriStripTunnelData on{1.0f, 1, RpTriStripDefaultCost, nullptr};
    RpTriStripMesh *mesh = MeshOf({{0, 1, 2, 0}, {2, 1, 3, 0}});
    // A limit of 0 leaves the 5 edges unmarked. The same mesh is then used again with a limit of
    // 1, which is enough to join two loose neighbours.
    EXPECT_EQ(RpTriStripMeshTunnel(mesh, &off), mesh);
    EXPECT_EQ(StripFlags(mesh), std::vector<RwUInt32>(5, 0));
    EXPECT_EQ(RpTriStripMeshTunnel(mesh, &on), mesh);
    const std::vector<RpTriStripPolygon *> polygons = Polygons(mesh, false);
    EXPECT_EQ(SharedEdge(polygons[0], polygons[1])->strip, 1u);
    EXPECT_EQ(Polygons(mesh, true).size(), 2u);
    _rpTriStripMeshDestroy(mesh);
}

// Filled by CountingCost and shared by the tests that use it. costIDs is kept after the loop over
// the limits, because its last entry gives the id expected next.
int costCalls = 0;
std::vector<RwUInt32> costIDs;

RwUInt32 CountingCost(RpTriStripPolygon *polygon, RwUInt32 testID, void *data)
{
    costCalls++;
    costIDs.push_back(testID);
    return RpTriStripDefaultCost(polygon, testID, data);
}

// lengthLimit is the longest tunnel tried: from the loose polygon beside the middle of a strip of
// three, the length-1 tunnel is refused (the middle is no strip end), so only a limit of 2 or
// more reaches the length-2 tunnels, which are priced. A loose pair elsewhere is joined in the
// first pass, so the improvement rate lets a second pass run.
TEST_P(TriStripMeshTest, TunnelsAreTriedUpToTheLimitAndPricedWhateverTagsWereLeft)
{
    for (RwUInt32 limit : {1u, 2u})
    {
        RpTriStripMesh *mesh =
            MeshOf({{2, 1, 4, 0}, {1, 2, 3, 0}, {3, 2, 5, 0}, {1, 3, 6, 0}, {10, 11, 12, 0}, {12, 11, 13, 0}});
        std::vector<RpTriStripPolygon *> polygons = Polygons(mesh, false);
        std::reverse(polygons.begin(), polygons.end());
        // Triangles 0, 1 and 2 become one strip with 1 in the middle. Triangle 3 touches 1 along
        // the edge 1-3 and stays loose.
        SharedEdge(polygons[0], polygons[1])->strip = 1;
        SharedEdge(polygons[1], polygons[2])->strip = 1;
        // The middle polygon now has two strip edges and may no longer be listed as an end.
        // Tunnelling would otherwise start from a state that breaks the invariants.
        rwLinkListRemoveLLLink(&polygons[1]->inEndLink);
        rwLLLinkInitialize(&polygons[1]->inEndLink);
        costCalls = 0;
        RpTriStripTunnelData data{1.0f, limit, CountingCost, nullptr};
        EXPECT_EQ(RpTriStripMeshTunnel(mesh, &data), mesh);
        EXPECT_EQ(costCalls > 0, limit == 2) << "limit " << limit;
        ExpectStripInvariants(mesh);
        _rpTriStripMeshDestroy(mesh);
    }

    // Tags left on the polygons by earlier walks never pass for the id of a pricing: the same
    // mesh with every tag set to the next pricing's id is priced all the same.
    const RwUInt32 nextID = costIDs.back() + 1;
    RpTriStripMesh *mesh =
        MeshOf({{2, 1, 4, 0}, {1, 2, 3, 0}, {3, 2, 5, 0}, {1, 3, 6, 0}, {10, 11, 12, 0}, {12, 11, 13, 0}});
    std::vector<RpTriStripPolygon *> polygons = Polygons(mesh, false);
    std::reverse(polygons.begin(), polygons.end());
    SharedEdge(polygons[0], polygons[1])->strip = 1;
    SharedEdge(polygons[1], polygons[2])->strip = 1;
    rwLinkListRemoveLLLink(&polygons[1]->inEndLink);
    rwLLLinkInitialize(&polygons[1]->inEndLink);
    // The tags are set to the value the next pricing will use. A walk that took a matching tag as
    // already visited would go wrong here.
    for (RpTriStripPolygon *polygon : polygons)
        polygon->testID = nextID;
    // Cleared so that front() is the first pricing of this run; it must equal nextID, or the tags
    // set above would have tested nothing.
    costIDs.clear();
    RpTriStripTunnelData data{1.0f, 2, CountingCost, nullptr};
    RpTriStripMeshTunnel(mesh, &data);
    ASSERT_FALSE(costIDs.empty());
    EXPECT_EQ(costIDs.front(), nextID);
    _rpTriStripMeshDestroy(mesh);
}

TEST_P(TriStripMeshTest, TheDefaultCostPricesTurnsRoundOneVertex)
{
    struct Case
    {
        const char *what;
        std::vector<StripTri> tris;
        RwUInt32 cost;
    };
    // Zigzags of three and five cost the same 40000, so length alone adds nothing. A fan of four
    // costs 10001 more and a fan of five another 10000. Putting a zigzag in front of a fan of four
    // leaves its price at 50001.
    const Case cases[] = {
        {"a zigzag of three", {{0, 1, 2, 0}, {2, 1, 3, 0}, {2, 3, 4, 0}}, 40000},
        {"a fan of four round vertex 0", {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 3, 4, 0}, {0, 4, 5, 0}}, 50001},
        {"a zigzag of five: no turn", {{0, 1, 2, 0}, {2, 1, 3, 0}, {2, 3, 4, 0}, {4, 3, 5, 0}, {4, 5, 6, 0}}, 40000},
        {"a fan of five", {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 3, 4, 0}, {0, 4, 5, 0}, {0, 5, 6, 0}}, 60001},
        {"a zigzag of four, then a fan of four round vertex 5",
         {{0, 1, 2, 0}, {2, 1, 3, 0}, {2, 3, 4, 0}, {4, 3, 5, 0}, {4, 5, 6, 0}, {6, 5, 7, 0}, {7, 5, 8, 0}}, 50001},
    };
    for (const Case &c : cases)
    {
        RpTriStripMesh *mesh = MeshOf(c.tris);
        std::vector<RpTriStripPolygon *> polygons = Polygons(mesh, false);
        std::reverse(polygons.begin(), polygons.end());   // creation order
        // Neighbouring triangles in the table are chained into a single strip, and the pricing
        // below starts from its first polygon. Afterwards the whole strip must carry the id 77.
        for (size_t i = 0; i + 1 < polygons.size(); i++)
            SharedEdge(polygons[i], polygons[i + 1])->strip = 1;
        EXPECT_EQ(RpTriStripDefaultCost(polygons[0], 77, nullptr), c.cost) << c.what;
        for (RpTriStripPolygon *polygon : polygons)
            EXPECT_EQ(polygon->testID, 77u) << c.what;
        _rpTriStripMeshDestroy(mesh);
    }
}

// Leaves the graph as it was created, so that each polygon is a strip of its own and the output
// consists of joins.
RpTriStripMesh *NoStripEdges(RpTriStripMesh *mesh, void *) { return mesh; }

RpTriStripMesh *QuickThenTunnel(RpTriStripMesh *mesh, void *data)
{
    RpTriStripMeshQuick(mesh, nullptr);
    return RpTriStripMeshTunnel(mesh, data);
}

TEST_P(TriStripMeshTest, TheCostDrivenMethodWritesExactStrips)
{
    NewMaterial();
    struct Case
    {
        const char *what;
        RpTriStripMeshStripCallBack stripCB;
        RwBool ignoreWinding;
        std::vector<StripTri> tris;
        std::vector<RwUInt16> strip;
    };
    // With winding kept, 3 3 1 2 0 starts with a repeated 3. That moves 3 1 2 to an odd position,
    // where it is turned into 1 3 2, a rotation of the input's 2 1 3; 1 2 0 follows as 0 1 2.
    // Ignoring winding leaves out the extra 3 and the pair comes out turned. In the last case the
    // second triangle is written first, and 5 5 0 0 joins it to 0 1 2.
    const Case cases[] = {
        {"one triangle", RpTriStripMeshQuick, FALSE, {{0, 1, 2, 0}}, {0, 1, 2}},
        {"one triangle ignoring winding", RpTriStripMeshQuick, TRUE, {{0, 1, 2, 0}}, {0, 1, 2}},
        {"two neighbours", RpTriStripMeshQuick, FALSE, {{0, 1, 2, 0}, {2, 1, 3, 0}}, {3, 3, 1, 2, 0}},
        {"two neighbours ignoring winding", RpTriStripMeshQuick, TRUE, {{0, 1, 2, 0}, {2, 1, 3, 0}}, {3, 1, 2, 0}},
        {"no strip edges: two strips joined", NoStripEdges, TRUE, {{0, 1, 2, 0}, {3, 4, 5, 0}},
         {3, 4, 5, 5, 0, 0, 1, 2}},
    };
    for (const Case &c : cases)
    {
        RpTriStripData data{c.ignoreWinding, c.stripCB, nullptr};
        RpBuildMesh *mesh = MakeBuildMesh(c.tris, materials);
        RpMeshHeader *header = RpBuildMeshGenerateTriStrip(mesh, &data);
        _rpBuildMeshDestroy(mesh);
        ASSERT_NE(header, nullptr) << c.what;
        EXPECT_EQ(Meshes(header), (std::vector<MeshValues>{{materials[0], c.strip}})) << c.what;
        EXPECT_EQ(header->totalIndices, c.strip.size()) << c.what;
        _rpMeshDestroy(header);
    }

    // Two materials: two meshes in sort order, serial number 0.
    NewMaterial(100);
    RpTriStripData data{FALSE, RpTriStripMeshQuick, nullptr};
    RpBuildMesh *mesh = MakeBuildMesh({{0, 1, 2, 1}, {3, 4, 5, 0}}, materials);
    RpMeshHeader *header = RpBuildMeshGenerateTriStrip(mesh, &data);
    _rpBuildMeshDestroy(mesh);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Meshes(header), (std::vector<MeshValues>{{materials[0], {3, 4, 5}}, {materials[1], {0, 1, 2}}}));
    EXPECT_EQ(header->serialNumber, 0);
    EXPECT_EQ(header->flags, static_cast<RwUInt32>(rpMESHHEADERTRISTRIP));
    _rpMeshDestroy(header);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

// Carries a real callback with its own data through the single data pointer of RpTriStripData.
struct Checked
{
    RpTriStripMeshStripCallBack stripCB;
    void *data;
};

RpTriStripMesh *CheckedCallBack(RpTriStripMesh *mesh, void *data)
{
    const auto *checked = static_cast<const Checked *>(data);
    RpTriStripMesh *result = checked->stripCB(mesh, checked->data);
    // The check runs before the method writes its indices, so a broken graph is reported here and
    // not just as wrong triangles later.
    ExpectStripInvariants(mesh);
    return result;
}

// Every callback over random meshes: the output draws exactly the input's non-degenerate
// triangles per material, oriented as given unless winding is ignored.
TEST_P(TriStripMeshTest, RandomMeshesDecodeToTheirTriangles)
{
    NewMaterial();
    NewMaterial();
    NewMaterial();
    RpTriStripTunnelData tunnelData{1.0f, 10, RpTriStripDefaultCost, nullptr};
    const Checked callbacks[] = {
        {NoStripEdges, nullptr}, {RpTriStripMeshQuick, nullptr}, {RpTriStripMeshTunnel, &tunnelData},
        {QuickThenTunnel, &tunnelData}};
    std::mt19937 rng(2022);
    for (int round = 0; round < 120; round++)
    {
        const std::vector<StripTri> tris = RandomMesh(rng, 1 + round % 3);
        // A material whose triangles are all degenerate is used but draws nothing. The two sets
        // then differ, and the demand for no assertions further down is left out for that round.
        std::set<int> usedMaterials, drawnMaterials;
        for (const StripTri &t : tris)
        {
            usedMaterials.insert(t.material);
            if (!Degenerate({t.v0, t.v1, t.v2}))
                drawnMaterials.insert(t.material);
        }
        for (const Checked &checked : callbacks)
        {
            for (RwBool ignore : {FALSE, TRUE})
            {
                // Earlier messages are dropped so that the count below belongs to this callback
                // and this winding setting.
                DebugRecorder::Get().Clear();
                RpTriStripData data{ignore, CheckedCallBack, const_cast<Checked *>(&checked)};
                RpBuildMesh *mesh = MakeBuildMesh(tris, materials);
                RpMeshHeader *header = RpBuildMeshGenerateTriStrip(mesh, &data);
                _rpBuildMeshDestroy(mesh);
                ASSERT_NE(header, nullptr);
                RwUInt32 total = 0;
                const auto *meshes = reinterpret_cast<const RpMesh *>(header + 1);
                for (RwUInt32 k = 0; k < header->numMeshes; k++)
                    total += meshes[k].numIndices;
                EXPECT_EQ(header->totalIndices, total);
                EXPECT_EQ(CountHeader(header, !ignore), CountInput(tris, materials, !ignore))
                    << "round " << round << " ignoreWinding " << ignore;
                if (usedMaterials == drawnMaterials)
                {
                    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u) << "round " << round;
                }
                _rpMeshDestroy(header);
            }
        }
    }
}

// A callback that closes three polygons into a ring (and leaves them listed as strip ends):
// the output stays within its room and its walks end.
RpTriStripMesh *Ring(RpTriStripMesh *mesh, void *)
{
    // An edge with a second polygon is shared, so marking those edges gives each polygon of the
    // closed fan two strip edges. The end list is not updated, which breaks the invariants on
    // purpose.
    for (RpTriStripEdge *edge : Edges(mesh))
        edge->strip = edge->poly2 ? 1 : 0;
    return mesh;
}

TEST_P(TriStripMeshTest, ABrokenCallbackCannotOverrunTheOutput)
{
    NewMaterial();
    // A closed fan of three round vertex 0 plus one loose triangle.
    RpBuildMesh *mesh = MakeBuildMesh({{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 3, 1, 0}, {5, 6, 7, 0}}, materials);
    RpTriStripData data{FALSE, Ring, nullptr};
    RpMeshHeader *header = RpBuildMeshGenerateTriStrip(mesh, &data);
    _rpBuildMeshDestroy(mesh);
    ASSERT_NE(header, nullptr);
    // 24 is six indices for each of the four triangles. The ring must not push the output past
    // that, and the loose triangle 5 6 7 must still be drawn.
    EXPECT_LE(header->totalIndices, 24u);
    const std::vector<Tri> drawn = DecodeStrip(Meshes(header)[0].indices.data(), header->totalIndices);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), Tri{5, 6, 7}), drawn.end());
    _rpMeshDestroy(header);
}

INSTANTIATE_TEST_SUITE_P(Modes, TriStripMeshTest, OSTELIN_ENGINE_MODES, EngineModeName);

// A separate suite, so that the failing allocations are run in the plain mode alone while the
// fixture's helpers are inherited.
class TriStripMeshMemoryTest : public TriStripMeshTest
{
};

// Each allocation of the method, quick stripping and tunnelling fails in turn: null, nothing kept.
TEST_P(TriStripMeshMemoryTest, EveryFailedAllocationEndsTheCallCleanly)
{
    NewMaterial();
    NewMaterial();
    RpTriStripTunnelData tunnelData{1.0f, 4, RpTriStripDefaultCost, nullptr};
    RpTriStripData data{FALSE, QuickThenTunnel, &tunnelData};
    RpBuildMesh *mesh = MakeBuildMesh({{0, 1, 2, 0}, {2, 1, 3, 0}, {2, 3, 4, 0}, {5, 6, 7, 1}, {9, 8, 7, 1}},
                                      materials);
    // The same build mesh serves all the passes, so a failed call must leave it usable. The
    // failure moves on by one allocation at a time until a pass meets none; that pass must
    // succeed, and it ends the loop.
    for (int n = 1;; n++)
    {
        const size_t liveBefore = TestMemory::Get().live.size();
        TestMemory::Get().FailAllocation(n);
        RpMeshHeader *header = RpBuildMeshGenerateTriStrip(mesh, &data);
        const bool failed = TestMemory::Get().failedAllocations > 0;
        TestMemory::Get().FailAllocation(0);
        TestMemory::Get().failedAllocations = 0;
        if (!failed)
        {
            ASSERT_NE(header, nullptr);
            _rpMeshDestroy(header);
            break;
        }
        EXPECT_EQ(header, nullptr) << "allocation " << n;
        EXPECT_EQ(TestMemory::Get().live.size(), liveBefore) << "allocation " << n;
        ASSERT_LT(n, 100);
    }
    _rpBuildMeshDestroy(mesh);
}

INSTANTIATE_TEST_SUITE_P(Plain, TriStripMeshMemoryTest, ::testing::Values(kPlainMode), EngineModeName);

} // namespace
