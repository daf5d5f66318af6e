// The collision tree builder: small inputs become one leaf with the identity
// map; the clip statistics' classes and extents; the balanced-depth estimate;
// planes no candidate can use; the invariants of trees built over grids,
// strips, soups and degenerate sets; refusals; and every allocation failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "collis_fixtures.h"
#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

using CollisionBuildTest = EngineTest;

// Every property a built tree must have: sound (runs partition the map, at most 32 branches
// deep), a map that permutes the triangles, and subtrees within their branch's values.
void ExpectSoundTree(const Mesh &mesh, const RpCollisionData *data)
{
    // ASSERT macros return from the function they stand in, which is why this helper is void.
    ASSERT_NE(data, nullptr);
    const RpCollBSPTree *tree = data->tree;
    const RwInt32 m = mesh.NumTriangles();
    EXPECT_EQ(data->flags, 0u);
    EXPECT_EQ(data->numTriangles, m);
    EXPECT_TRUE(_rpCollBSPTreeValidate(tree, m));
    EXPECT_LE(TreeDepth(tree), rpCOLLBSPTREEMAXDEPTH);

    // Sorting works on a copy, since the map's own order is needed below to get from positions to
    // triangles.
    std::vector<RwInt32> map(data->triangleMap, data->triangleMap + m);
    std::sort(map.begin(), map.end());
    std::vector<RwInt32> identity(static_cast<size_t>(m));
    std::iota(identity.begin(), identity.end(), 0);
    // A sorted permutation of m triangles reads 0 to m - 1, so a lost or repeated triangle breaks
    // the match: 2, 0, 1 passes, while 2, 0, 2 sorts to 0, 2, 2 and fails.
    EXPECT_EQ(map, identity) << "the sort map is not a permutation";

    // A tree of n leaves has n - 1 branches. With one leaf the loop body does not run, so the null
    // branch array is not read.
    for (RwInt32 b = 0; b < tree->numLeafNodes - 1; b++)
    {
        const RpCollBSPBranchNode &branch = tree->branchNodes[b];
        // All three vertices must stay within leftValue, not just the triangle's centre: a walk
        // skips this subtree on that value alone, and a vertex beyond it could be missed. The
        // right side mirrors this with rightValue as its lower limit.
        for (RwInt32 position : SubtreePositions(tree, branch.leftType, branch.leftNode))
            for (int k = 0; k < 3; k++)
                ASSERT_LE(Coord(mesh.Vertex(data->triangleMap[position], k), branch.type), branch.leftValue)
                    << "branch " << b << ", left triangle " << data->triangleMap[position];
        for (RwInt32 position : SubtreePositions(tree, branch.rightType, branch.rightNode))
            for (int k = 0; k < 3; k++)
                ASSERT_GE(Coord(mesh.Vertex(data->triangleMap[position], k), branch.type), branch.rightValue)
                    << "branch " << b << ", right triangle " << data->triangleMap[position];
    }
}

// The caller owns the result and releases it with _rpCollisionDataDestroy.
RpCollisionData *Build(const Mesh &mesh)
{
    return _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
}

TEST_F(CollisionBuildTest, UpToThreeTrianglesMakeOneLeafWithTheIdentityMap)
{
    Random random(1);
    const Mesh soup = Soup(3, random);
    for (RwInt32 count = 1; count <= 3; count++)
    {
        SCOPED_TRACE(count);
        Mesh mesh = soup;
        // Cuts the index list to the first count triangles; the stride is the number of indices
        // stored for each one. The vertices stay, so some may be unused.
        mesh.triangles.resize(static_cast<size_t>(count) * rpCOLLTRIANGLESTRIDE);
        RpCollisionData *data = Build(mesh);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->tree->numLeafNodes, 1);
        EXPECT_EQ(data->tree->branchNodes, nullptr);
        EXPECT_EQ(data->tree->leafNodes[0].numPolygons, count);
        EXPECT_EQ(data->tree->leafNodes[0].firstPolygon, 0);
        for (RwInt32 i = 0; i < count; i++)
            EXPECT_EQ(data->triangleMap[i], i);
        _rpCollisionDataDestroy(data);
    }
}

TEST_F(CollisionBuildTest, AverageTreeDepthIsTheMeanLeafDepthOfABalancedTree)
{
    // Three leaves lie at depths 1, 2 and 2, a mean of 5/3. Five have three at depth 2 and two at
    // 3, so 12 / 5 = 2.4. With 65535, one leaf sits at 15 and the rest at 16, a mean of 16 -
    // 1/65535, which is the last entry written another way.
    const struct
    {
        RwInt32 leaves;
        RwReal depth;
    } cases[] = {{1, 0.0f}, {2, 1.0f}, {3, 5.0f / 3.0f}, {4, 2.0f}, {5, 2.4f}, {8, 3.0f}, {65535, 17.0f - 65536.0f / 65535.0f}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.leaves);
        // The largest case is about 1.5e-5 short of 16, so this tolerance still tells it from a
        // plain 16.
        EXPECT_NEAR(_rpCollBuildAverageTreeDepth(c.leaves), c.depth, 1e-5f);
    }
}

TEST_F(CollisionBuildTest, ClipStatisticsSendStraddlersToTheSideTheyOverhangLess)
{
    // Triangles across the plane y = 1; each case is one triangle.
    const struct
    {
        const char *name;
        RwReal y0, y1, y2;
        RwInt32 numLeft;
        // Both values start at the plane, and a straddler widens just the side it joins. With y
        // from 0.9 to 1.3 it overhangs 0.3 above and 0.1 below, goes right and pulls rightValue
        // down to 0.9, while leftValue stays at 1.
        RwReal leftValue, rightValue;
    } cases[] = {
        {"below, one vertex on the plane", 0.5f, 1.0f, 0.2f, 1, 1.0f, 1.0f},
        {"above, one vertex on the plane", 1.5f, 1.0f, 1.2f, 0, 1.0f, 1.0f},
        {"in the plane", 1.0f, 1.0f, 1.0f, 0, 1.0f, 1.0f},
        {"0.3 above, 0.1 below: right", 1.3f, 0.9f, 1.1f, 0, 1.0f, 0.9f},
        {"0.1 above, 0.3 below: left", 1.1f, 0.7f, 0.9f, 1, 1.1f, 1.0f},
        {"equal overhangs: left", 1.25f, 0.75f, 1.0f, 1, 1.25f, 1.0f},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        const RwV3d vertices[3] = {{0, c.y0, 0}, {1, c.y1, 0}, {0, c.y2, 1}};
        const RwUInt16 triangle[4] = {0, 1, 2, 0};
        const RwInt32 polygons[1] = {0};
        RpCollClipStatistics stats{};
        // Neither expected answer is 0, so the check below also shows that the side was written: 1
        // for left, 2 for right.
        RwUInt8 side = 0;
        // The 4 selects y and 1.0f places the plane; the x and z spread of the vertices plays no
        // part.
        _rpCollBuildClipStatistics(vertices, triangle, polygons, 1, 4, 1.0f, &stats, &side);
        EXPECT_EQ(stats.numLeft, c.numLeft);
        EXPECT_EQ(stats.numRight, 1 - c.numLeft);
        EXPECT_EQ(side, c.numLeft ? 1 : 2);
        EXPECT_NEAR(stats.leftValue, c.leftValue, 1e-6f);
        EXPECT_NEAR(stats.rightValue, c.rightValue, 1e-6f);
    }
}

TEST_F(CollisionBuildTest, AxesNoCandidateCanDivideAreNotUsed)
{
    // A grid in the plane y = 0.5: every plane across y puts all its triangles right.
    Random random(3);
    Mesh flat = Grid(12, 12, random);
    for (RwV3d &v : flat.vertices)
        v.y = 0.5f;
    RpCollisionData *data = Build(flat);
    ASSERT_NE(data, nullptr);
    // More than one leaf means at least one branch, so the loop below has something to check.
    ASSERT_GT(data->tree->numLeafNodes, 1);
    for (RwInt32 b = 0; b < data->tree->numLeafNodes - 1; b++)
        EXPECT_NE(data->tree->branchNodes[b].type, 4) << "branch " << b << " divides across the flat axis";
    ExpectSoundTree(flat, data);
    _rpCollisionDataDestroy(data);

    // Ten copies of one triangle: every candidate leaves one side empty, so one leaf holds all.
    Mesh repeated;
    // Identical triangles fall on the same side of any plane, so no division can make progress and
    // the builder must settle for a leaf larger than usual.
    repeated.vertices = {{0, 0, 0}, {4, 1, 0}, {0, 2, 3}};
    for (int i = 0; i < 10; i++)
        repeated.Add(0, 1, 2);
    data = Build(repeated);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->tree->numLeafNodes, 1);
    EXPECT_EQ(data->tree->leafNodes[0].numPolygons, 10);
    _rpCollisionDataDestroy(data);
}

TEST_F(CollisionBuildTest, TreesOverManyShapesKeepTheirInvariants)
{
    Random random(11);
    // Four triangles is the smallest count past those that must stay in one leaf.
    std::vector<std::pair<std::string, Mesh>> meshes = {
        {"grid 20 x 30", Grid(20, 30, random)},
        {"grid 3 x 100", Grid(3, 100, random)},
        {"strip of 500", Strip(500, random)},
        {"soup of 4", Soup(4, random)},
        {"soup of 1000", Soup(1000, random)},
    };
    for (auto &degenerate : DegenerateMeshes(random))
        meshes.push_back(std::move(degenerate));
    for (const auto &[name, mesh] : meshes)
    {
        SCOPED_TRACE(name);
        RpCollisionData *data = Build(mesh);
        ExpectSoundTree(mesh, data);
        _rpCollisionDataDestroy(data);
    }
    EXPECT_EQ(DebugRecorder::Get().messages.size(), 0u);
}

TEST_F(CollisionBuildTest, BadInputIsRefusedAfterTheReport)
{
    const RwV3d vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const RwUInt16 good[4] = {0, 1, 2, 0};
    // The second triangle uses index 3 with three vertices, the first value out of range.
    const RwUInt16 outside[8] = {0, 1, 2, 0, 0, 3, 1, 0};
    // Every index is 0 and so in range, which leaves the triangle count as the one thing wrong.
    std::vector<RwUInt16> tooMany(static_cast<size_t>(rpCOLLBSPMAXCOUNT + 1) * rpCOLLTRIANGLESTRIDE, 0);
    // Room for two entries is enough because each case must be refused before the map is filled.
    RwUInt16 map[2];
    const int allocationsBefore = TestMemory::Get().allocations;
    const struct
    {
        const char *name;
        RwInt32 numVertices;
        const RwV3d *vertices;
        RwInt32 numTriangles;
        const RwUInt16 *triangles;
        RwUInt16 *sortMap;
        const char *assertText;
    } cases[] = {
        {"no vertex array", 3, nullptr, 1, good, map, "vertices"},
        {"no triangle array", 3, vertices, 1, nullptr, map, "triangles"},
        {"no sort map", 3, vertices, 1, good, nullptr, "triangleSortMap"},
        {"no triangles", 3, vertices, 0, good, map, "numTriangles"},
        {"no vertices", 0, vertices, 1, good, map, "numVertices"},
        {"vertex index past the array", 3, vertices, 2, outside, map, "vertex index < numVertices"},
        {"more than 65535 triangles", 3, vertices, rpCOLLBSPMAXCOUNT + 1, tooMany.data(), map,
         "numTriangles <= rpCOLLBSPMAXCOUNT"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugRecorder::Get().Clear();
        EXPECT_EQ(_rpCollBSPTreeBuild(c.numVertices, c.vertices, c.numTriangles, c.triangles, c.sortMap), nullptr);
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), std::vector<std::string>{c.assertText});
        // _rpCollisionDataBuild takes no sort map from its caller, so the case without one applies
        // just to the tree builder.
        if (c.sortMap)
        {
            DebugRecorder::Get().Clear();
            EXPECT_EQ(_rpCollisionDataBuild(c.numVertices, c.vertices, c.numTriangles, c.triangles), nullptr);
            EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), std::vector<std::string>{c.assertText});
        }
    }
    EXPECT_EQ(TestMemory::Get().allocations, allocationsBefore) << "refused before allocating";
}

TEST_F(CollisionBuildTest, AFailedAllocationReleasesEverything)
{
    Random random(5);
    const Mesh mesh = Grid(4, 4, random);
    TestMemory &memory = TestMemory::Get();
    const size_t live = memory.live.size();
    int n = 1;
    // Fails the first allocation, then the second, and so on, until a build succeeds because it
    // makes fewer than n allocations. The limit of 20 keeps a build that fails for another reason
    // from looping for good.
    for (;; n++)
    {
        ASSERT_LT(n, 20);
        memory.FailAllocation(n);
        RwError error{};
        // Reads off any error still pending, so that the check below sees just what this build
        // raised.
        RwErrorGet(&error);
        RpCollisionData *data = Build(mesh);
        // Disarmed straight after the build, so that nothing later in the pass runs into the
        // forced failure.
        memory.FailAllocation(0);
        if (data)
        {
            _rpCollisionDataDestroy(data);
            break;
        }
        EXPECT_EQ(memory.live.size(), live) << "allocation " << n;
        RwErrorGet(&error);
        // Only the record itself reports running out; the builder's scratch fails quietly.
        EXPECT_EQ(error.errorCode, n == 1 ? E_RW_NOMEM : E_RW_NOERROR) << "allocation " << n;
    }
    // Allocations 1, 2 and 3 each failed once; the fourth was not reached, so that build went
    // through.
    EXPECT_EQ(n, 4) << "record, scratch, tree";
    EXPECT_EQ(memory.live.size(), live);
}

} // namespace
