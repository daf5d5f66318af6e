// World queries by sector and by polygon on random worlds against loops over
// every polygon; building, dropping and asking for sector data; moving the
// trees with the origin; running out of memory; trees too deep for the walks.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "collis_world_fixture.h"
#include "debug_recorder.h"
#include "rtintsec.h"
#include "test_memory.h"

using namespace ostelin::test;

namespace
{

using WorldQueryTest = CollisionWorldTest;

using PolygonKey = std::pair<RpWorldSector *, RwInt32>;

// What a loop over every polygon of the sectors with data reports, with its distance.
std::map<PolygonKey, RwReal> BruteForce(RpWorld *world, const RpIntersection &is)
{
    std::map<PolygonKey, RwReal> hits;
    for (const WorldPolygon &p : AllPolygons(world))
    {
        // Sectors without data are left out of the expected hits because the polygon query is
        // expected to report nothing from them. A triangle that the primitive plainly touches is
        // therefore missing from the result when its sector has no data.
        if (!RpCollisionWorldSectorQueryData(p.sector))
            continue;
        const RpPolygon &polygon = p.sector->polygons[p.index];
        const RwV3d *a = &p.sector->vertices[polygon.vertIndex[0]];
        const RwV3d *b = &p.sector->vertices[polygon.vertIndex[1]];
        const RwV3d *c = &p.sector->vertices[polygon.vertIndex[2]];
        RwReal distance = 0.0f;
        RwV3d normal;
        bool hit;
        if (is.type == rpINTERSECTLINE)
        {
            // The delta keeps the full length of the line, so the distance that comes back is a
            // fraction of the line from start to end, not a length in world units.
            const RwV3d delta{is.t.line.end.x - is.t.line.start.x, is.t.line.end.y - is.t.line.start.y,
                              is.t.line.end.z - is.t.line.start.z};
            hit = RtIntersectionLineTriangle(&is.t.line.start, &delta, a, b, c, &distance);
        }
        else if (is.type == rpINTERSECTSPHERE)
        {
            hit = RtIntersectionSphereTriangle(&is.t.sphere, a, b, c, &normal, &distance);
            // Scaled by the reciprocal of the radius rather than divided by the radius. The two
            // can differ in the last bit, and the results are later compared with exact float
            // equality.
            distance *= 1.0f / is.t.sphere.radius;
        }
        else
            hit = RtIntersectionBBoxTriangle(&is.t.box, a, b, c);
        // A box test gives no distance, so a box hit is stored with the initial 0.0f. The query
        // must then pass exactly zero to its callback for boxes, or the maps differ.
        if (hit)
            hits[{p.sector, p.index}] = distance;
    }
    return hits;
}

// Collects polygon hits keyed by sector and index together, since an index only identifies a
// polygon within its own sector. When a key comes a second time, emplace keeps the first distance
// and reports no insertion, which adds one to duplicates. Returning the triangle lets the query go
// on.
struct PolygonRecorder
{
    std::map<PolygonKey, RwReal> hits;
    int duplicates = 0;
    static RpCollisionTriangle *Record(RpIntersection *, RpWorldSector *sector, RpCollisionTriangle *triangle,
                                       RwReal distance, void *data)
    {
        auto *self = static_cast<PolygonRecorder *>(data);
        self->duplicates += !self->hits.emplace(PolygonKey{sector, triangle->index}, distance).second;
        return triangle;
    }
};

// Keeps sectors in a vector rather than a set, so that both the order of arrival and any repeated
// visit stay visible to the tests.
struct SectorRecorder
{
    std::vector<RpWorldSector *> sectors;
    static RpWorldSector *Record(RpIntersection *, RpWorldSector *sector, void *data)
    {
        static_cast<SectorRecorder *>(data)->sectors.push_back(sector);
        return sector;
    }
};

// The three draws stand in a braced list, which C++ evaluates from left to right, so x, y and z
// take their values from the generator in a fixed order.
RwV3d PointIn(Random &random, const RwBBox &box)
{
    return {random.Uniform(box.inf.x, box.sup.x), random.Uniform(box.inf.y, box.sup.y),
            random.Uniform(box.inf.z, box.sup.z)};
}

RpIntersection RandomQuery(Random &random, RwInt32 type, const RwBBox &region)
{
    if (type == rpINTERSECTLINE)
        return LineIntersection(PointIn(random, region), PointIn(random, region));
    if (type == rpINTERSECTSPHERE)
        return SphereIntersection(PointIn(random, region), random.Uniform(0.3f, 5.0f));
    const RwV3d c = PointIn(random, region);
    // The vector h is used as half the size on each axis, so the box runs from c - h to c + h.
    // With c.x = 5 and h.x = 2 it covers x from 3 to 7.
    const RwV3d h = random.Point(0.2f, 4.0f);
    return BoxIntersection({c.x - h.x, c.y - h.y, c.z - h.z}, {c.x + h.x, c.y + h.y, c.z + h.z});
}

TEST_F(WorldQueryTest, PolygonAndSectorQueriesAgreeWithLoopsOverEveryPolygon)
{
    Random random(61);
    const std::pair<const char *, Mesh> meshes[] = {{"soup", Soup(600, random)}, {"grid", Grid(25, 25, random)}};
    for (const auto &[name, mesh] : meshes)
    {
        RpWorld *world = ReadWorld(RandomWorld(mesh, 4, random));
        ASSERT_NE(world, nullptr) << name;
        const std::vector<RpWorldSector *> sectors = AllSectors(world);
        // With at least eight sectors, the choice below leaves sectors 1, 4 and 7 without data and
        // builds the others, so each world has sectors of both kinds.
        ASSERT_GE(sectors.size(), 8u);
        for (size_t s = 0; s < sectors.size(); s++)
        {
            if (s % 3 != 1) // some sectors keep no data
            {
                ASSERT_EQ(RpCollisionWorldSectorBuildData(sectors[s], nullptr), sectors[s]);
            }
        }
        // The region is a copy of the world's box grown by 2 on each side, so queries can also
        // start, end or lie outside the world.
        RwBBox region = *RpWorldGetBBox(world);
        region.sup = {region.sup.x + 2, region.sup.y + 2, region.sup.z + 2};
        region.inf = {region.inf.x - 2, region.inf.y - 2, region.inf.z - 2};

        for (RwInt32 type : {rpINTERSECTLINE, rpINTERSECTSPHERE, rpINTERSECTBOX})
        {
            int nonEmpty = 0;
            for (int i = 0; i < 300; i++)
            {
                RpIntersection is = RandomQuery(random, type, region);
                if (type == rpINTERSECTLINE && i % 2)
                {
                    // Through a triangle's centre, so lines hit often enough.
                    const RwInt32 t = static_cast<RwInt32>(random.Next() % static_cast<uint32_t>(mesh.NumTriangles()));
                    const RwV3d &a = mesh.Vertex(t, 0), &b = mesh.Vertex(t, 1), &c = mesh.Vertex(t, 2);
                    // The end is twice the centroid minus the start, which makes the centroid the
                    // midpoint of the line. If the centroid has x = 3 and the start x = 1, the end
                    // has x = 2 * 9 / 3 - 1 = 5. The line thus crosses that triangle about halfway
                    // along, unless it lies in the triangle's plane.
                    is.t.line.end = {2 * (a.x + b.x + c.x) / 3 - is.t.line.start.x,
                                     2 * (a.y + b.y + c.y) / 3 - is.t.line.start.y,
                                     2 * (a.z + b.z + c.z) / 3 - is.t.line.start.z};
                }
                SCOPED_TRACE(std::string(name) + " type " + std::to_string(type) + " case " + std::to_string(i));
                const std::map<PolygonKey, RwReal> expected = BruteForce(world, is);
                PolygonRecorder polygons;
                ASSERT_EQ(RpCollisionWorldForAllIntersections(world, &is, PolygonRecorder::Record, &polygons), world);
                EXPECT_EQ(polygons.duplicates, 0);
                // Map equality checks the keys and the distances in one step, with no tolerance. A
                // missing hit, an extra hit or a distance that differs by one bit makes it fail.
                ASSERT_EQ(polygons.hits, expected);

                SectorRecorder reached;
                ASSERT_EQ(RpWorldForAllWorldSectorIntersections(world, &is, SectorRecorder::Record, &reached), world);
                const std::set<RpWorldSector *> unique(reached.sectors.begin(), reached.sectors.end());
                EXPECT_EQ(unique.size(), reached.sectors.size()) << "each sector at most once";
                // The check goes one way only: each sector holding a hit must be reached, but the
                // sector query may also reach sectors where no polygon is touched or where no data
                // was built.
                for (const auto &[key, distance] : expected)
                    EXPECT_TRUE(unique.count(key.first)) << "a sector with a hit is reached";
                nonEmpty += !expected.empty();
            }
            // Guards against a test that passes because nothing was hit: more than 20 of the 300
            // queries must have at least one expected polygon.
            EXPECT_GT(nonEmpty, 20) << name << " type " << type;
        }
    }
}

TEST_F(WorldQueryTest, ALineReachesSectorsFromItsStart)
{
    // Three sectors along x: a line from +x to -x meets them right to left.
    Random random(62);
    Mesh mesh;
    for (int i = 0; i < 30; i++)
    {
        // Small triangles in the plane y = 0, starting at x = -15 and ending with the one at x =
        // 14. Each turn adds three vertices, so triangle i uses 3i to 3i + 2; for i = 2 these are
        // 6, 7 and 8, at x = -13.
        const RwReal x = -15.0f + static_cast<RwReal>(i);
        mesh.vertices.insert(mesh.vertices.end(), {{x, 0, 0}, {x, 0, 1}, {x + 0.5f, 0, 0}});
        mesh.Add(static_cast<RwUInt16>(3 * i), static_cast<RwUInt16>(3 * i + 1), static_cast<RwUInt16>(3 * i + 2));
    }
    WorldDesc desc = RandomWorld(mesh, 0, random);
    RpWorld *world = ReadWorld(desc);
    ASSERT_NE(world, nullptr);
    SectorRecorder reached;
    // The line runs parallel to the triangles half a unit above their plane and so touches none of
    // them. What is reached depends on the sector tree alone, not on polygon hits.
    RpIntersection is = LineIntersection({40, 0.5f, 0.5f}, {-40, 0.5f, 0.5f});
    RpWorldForAllWorldSectorIntersections(world, &is, SectorRecorder::Record, &reached);
    EXPECT_EQ(reached.sectors.size(), 1u);

    desc.nodes.clear();
    desc.nodes.resize(5);
    SectorNodeDesc planeA, planeB, left, middle, right;
    planeA.plane = planeB.plane = true;
    planeA.type = planeB.type = 0;
    planeA.value = -5, planeA.leftValue = -5, planeA.rightValue = -5, planeA.left = 1, planeA.right = 2;
    planeB.value = 5, planeB.leftValue = 5, planeB.rightValue = 5, planeB.left = 3, planeB.right = 4;
    // Child numbers are positions in this list, so the order matters. The plane at x = -5 has
    // children 1 and 2, and entry 2 is the plane at x = 5 with children 3 and 4. That gives
    // sectors below -5, between -5 and 5, and above 5.
    desc.nodes = {planeA, left, planeB, middle, right};
    world = ReadWorld(desc);
    ASSERT_NE(world, nullptr);
    const std::vector<RpWorldSector *> sectors = AllSectors(world); // left, middle, right
    ASSERT_EQ(sectors.size(), 3u);
    reached.sectors.clear();
    RpWorldForAllWorldSectorIntersections(world, &is, SectorRecorder::Record, &reached);
    // The line starts at x = 40, so the right sector must come first and the left one last, the
    // reverse of the order in which AllSectors lists them.
    EXPECT_EQ(reached.sectors, (std::vector<RpWorldSector *>{sectors[2], sectors[1], sectors[0]}));
}

TEST_F(WorldQueryTest, APolygonHitGivesTheParameterAlongTheWholeLine)
{
    Random random(63);
    const Mesh mesh = Grid(20, 20, random);
    RpWorld *world = ReadWorld(RandomWorld(mesh, 3, random));
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(RpCollisionWorldBuildData(world, nullptr), world);
    // Falling from y = 10 to y = -10 at (5.3, 7.6): the grid lies within 0.2 of y = 0.
    RpIntersection is = LineIntersection({5.3f, 10, 7.6f}, {5.3f, -10, 7.6f});
    PolygonRecorder polygons;
    RpCollisionWorldForAllIntersections(world, &is, PolygonRecorder::Record, &polygons);
    ASSERT_EQ(polygons.hits.size(), 1u);
    // The line is 20 long and meets y = 0 after 10, which gives 0.5. A height of up to 0.2 either
    // way moves this by 0.2 / 20 = 0.01, and the tolerance of 0.011 leaves a little room for
    // rounding.
    EXPECT_NEAR(polygons.hits.begin()->second, 0.5f, 0.011f);
}

TEST_F(WorldQueryTest, QueryDataBuildAndDestroyOverAWorld)
{
    Random random(64);
    RpWorld *world = ReadWorld(RandomWorld(Soup(100, random), 2, random));
    ASSERT_NE(world, nullptr);
    EXPECT_FALSE(RpCollisionWorldQueryData(world));
    EXPECT_EQ(RpCollisionWorldBuildData(world, nullptr), world);
    EXPECT_TRUE(RpCollisionWorldQueryData(world));
    for (RpWorldSector *sector : AllSectors(world))
        EXPECT_TRUE(RpCollisionWorldSectorQueryData(sector));
    EXPECT_EQ(RpCollisionWorldDestroyData(world), world);
    EXPECT_FALSE(RpCollisionWorldQueryData(world));

    // A world without polygons builds (nothing) and still has no data.
    WorldDesc empty;
    empty.materials = {MaterialDesc{}};
    RpWorld *bare = ReadWorld(empty);
    ASSERT_NE(bare, nullptr);
    // The build returns the world even though there was nothing to build, so its return value
    // alone doesn't show that data exists; the data query on the next line still says no. A
    // polygon query on such a world also succeeds, with no hits, rather than returning null.
    EXPECT_EQ(RpCollisionWorldBuildData(bare, nullptr), bare);
    EXPECT_FALSE(RpCollisionWorldQueryData(bare));
    RpIntersection is = LineIntersection({-1, -1, -1}, {2, 2, 2});
    PolygonRecorder polygons;
    EXPECT_EQ(RpCollisionWorldForAllIntersections(bare, &is, PolygonRecorder::Record, &polygons), bare);
    EXPECT_TRUE(polygons.hits.empty());
}

TEST_F(WorldQueryTest, RemovingTheOffsetMovesEveryBranchAgainstTheOrigin)
{
    Random random(65);
    WorldDesc desc = RandomWorld(Soup(200, random), 1, random);
    desc.invOrigin = {-1, -2, -3}; // the origin is (1, 2, 3)
    RpWorld *world = ReadWorld(desc);
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(RpCollisionWorldBuildData(world, nullptr), world);
    std::vector<std::vector<RpCollBSPBranchNode>> before;
    for (RpWorldSector *sector : AllSectors(world))
    {
        const RpCollBSPTree *tree = (*_rpCollisionSectorDataSlot(sector))->tree;
        // A tree with n leaves has n - 1 branches, so one leaf would leave no branch to compare
        // and the test would check nothing for that sector.
        ASSERT_GT(tree->numLeafNodes, 1);
        // The branches are copied by value because removing the offset changes them in place; a
        // saved pointer would only show the new values.
        before.emplace_back(tree->branchNodes, tree->branchNodes + tree->numLeafNodes - 1);
    }
    EXPECT_TRUE(_rpCollisionWorldRemoveOffset(world));
    size_t s = 0;
    for (RpWorldSector *sector : AllSectors(world))
    {
        const RpCollBSPTree *tree = (*_rpCollisionSectorDataSlot(sector))->tree;
        for (RwInt32 b = 0; b < tree->numLeafNodes - 1; b++)
        {
            // The branch type divided by 4 gives the axis: 0 for x, 1 for y, 2 for z. The formula
            // then yields -1, -2 or -3, matching invOrigin. A y branch (type 4) with leftValue 5
            // must end up at 5 - 2 = 3.
            const RwReal shift = -1.0f - static_cast<RwReal>(tree->branchNodes[b].type / 4);
            EXPECT_FLOAT_EQ(tree->branchNodes[b].leftValue, before[s][b].leftValue + shift);
            EXPECT_FLOAT_EQ(tree->branchNodes[b].rightValue, before[s][b].rightValue + shift);
        }
        s++;
    }
}

TEST_F(WorldQueryTest, AFailedTemporaryArrayLeavesTheSectorWithoutData)
{
    Random random(66);
    const Mesh mesh = Soup(20, random);
    RpWorld *world = ReadWorld(RandomWorld(mesh, 0, random));
    ASSERT_NE(world, nullptr);
    RpWorldSector *sector = AllSectors(world)[0];
    // The first build has to succeed so that the sector already holds data. The second build,
    // which runs out of memory, must then leave the sector with no data at all rather than with
    // the old tree.
    ASSERT_EQ(RpCollisionWorldSectorBuildData(sector, nullptr), sector);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RpCollisionWorldSectorBuildData(sector, nullptr), nullptr);
    EXPECT_FALSE(RpCollisionWorldSectorQueryData(sector));
    RwError error{};
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NOMEM);
    // The message contains the exact size of the request. It comes to 8 bytes for each of the 20
    // asked of the soup above, so changing that number would mean changing this text.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 160 bytes of memory"));
}

TEST_F(WorldQueryTest, PolygonQueriesRefuseAPoint)
{
    Random random(67);
    RpWorld *world = ReadWorld(RandomWorld(Soup(20, random), 1, random));
    ASSERT_NE(world, nullptr);
    // The explicit RwInt32 gives the list a single element type. An enumerator beside plain ints
    // would stop the compiler from deducing the type of the list.
    for (RwInt32 type : {RwInt32{rpINTERSECTPOINT}, 0, 6})
    {
        RpIntersection is{};
        is.type = type;
        PolygonRecorder polygons;
        EXPECT_EQ(RpCollisionWorldForAllIntersections(world, &is, PolygonRecorder::Record, &polygons), nullptr);
        RwError error{};
        RwErrorGet(&error);
        EXPECT_EQ(error.pluginID, rwID_COLLISPLUGIN);
        EXPECT_EQ(error.errorCode, E_RP_COLLIS_INV_INTERSECTION);
        // Only the polygon query is expected to refuse a point, so the sector query is checked
        // just for 0 and 6, which both queries must refuse.
        if (type == rpINTERSECTPOINT)
            continue;
        SectorRecorder reached;
        EXPECT_EQ(RpWorldForAllWorldSectorIntersections(world, &is, SectorRecorder::Record, &reached), nullptr);
    }
}

TEST_F(WorldQueryTest, WalksRefuseTreesDeeperThanTheirStacks)
{
    // A chain of 70 planes made in memory (a file this deep is refused by the reader), each with
    // a sector on its right: a box over everything keeps every right side pending.
    Random random(68);
    RpWorld *world = ReadWorld(RandomWorld(Soup(10, random), 0, random));
    ASSERT_NE(world, nullptr);
    RpSector *sector = world->rootSector;
    std::vector<RpPlaneSector> chain(70);
    for (size_t i = 0; i < chain.size(); i++)
    {
        // The left side reaches up to 1e6 and the right side down from -1e6, so the two overlap
        // across the whole query area and neither can be skipped. Each right side is the world's
        // one real sector, and the last plane has it on its left as well.
        chain[i] = {0, 0.0f, nullptr, sector, 1e6f, -1e6f};
        chain[i].leftSubTree = i + 1 < chain.size() ? reinterpret_cast<RpSector *>(&chain[i + 1]) : sector;
    }
    world->rootSector = reinterpret_cast<RpSector *>(&chain[0]);
    const RpIntersection queries[] = {BoxIntersection({-1, -1, -1}, {1, 1, 1}),
                                      LineIntersection({0.4f, -1, 0.1f}, {0.5f, 1, 0.2f}),
                                      SphereIntersection({0, 0, 0}, 50)};
    for (RpIntersection is : queries)
    {
        SectorRecorder reached;
        EXPECT_EQ(RpWorldForAllWorldSectorIntersections(world, &is, SectorRecorder::Record, &reached), nullptr)
            << is.type;
        // The refusal may come after some sectors were already reported, so the recorder needn't
        // be empty; the count is only bounded by the 70 planes.
        EXPECT_LE(reached.sectors.size(), 70u);
    }
    // The chain lives in a local vector, so the real root must be back before the test ends, or
    // the world would keep a pointer into freed memory. The checks in the loop are EXPECTs, which
    // don't return early, so a failed one still gets here.
    world->rootSector = sector;
}

} // namespace
