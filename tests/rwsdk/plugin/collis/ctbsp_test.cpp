// Collision tree walks and translation: the box walk's order in and out of
// the overlap, the line walk's sub-segments and order, stopping callbacks,
// stacks that would overflow, and both walks against a brute-force model on
// trees built over random triangles.
#include <gtest/gtest.h>

#include <set>

#include "collis_fixtures.h"
#include "engine_fixture.h"
#include "rtintsec.h"

using namespace ostelin::test;

namespace
{

using CollisionTreeTest = EngineTest;

// A tree block filled by hand; released by the owner.
struct HandTree
{
    // The block is sized by the leaf count alone, and a tree of n leaves has n - 1 branches, so
    // callers must pass exactly one branch fewer than leaves. Child indices are copied as given
    // and must already point into these two arrays.
    HandTree(std::vector<RpCollBSPBranchNode> branches, std::vector<RpCollBSPLeafNode> leaves)
    {
        tree = _rpCollBSPTreeCreate(static_cast<RwInt32>(leaves.size()));
        // Branch initialisers run type, left and right child type, left and right child index,
        // leftValue, rightValue. Type 0, 4 or 8 picks x, y or z; the left subtree reaches up to
        // leftValue and the right one starts from rightValue.
        for (size_t i = 0; i < branches.size(); i++)
            tree->branchNodes[i] = branches[i];
        for (size_t i = 0; i < leaves.size(); i++)
            tree->leafNodes[i] = leaves[i];
    }
    ~HandTree() { _rpCollBSPTreeDestroy(tree); }
    // The destructor destroys the tree, so a copy would destroy the same block twice. OverlapTree
    // can still return by value because the result is built directly in the caller's variable.
    HandTree(const HandTree &) = delete;
    HandTree &operator=(const HandTree &) = delete;
    RpCollBSPTree *tree;
};

constexpr RwUInt8 kLeaf = rpCOLLBSP_LEAF_NODE;
constexpr RwUInt8 kBranch = rpCOLLBSP_BRANCH_NODE;

// Records the leaves a walk reaches (by their first polygon, which the hand trees make
// equal to the leaf's index); stops at the leaf `stopAt` when it is set.
struct Visits
{
    std::vector<RwInt32> leaves;
    // Compared with how many leaves have been recorded so far, so 1 ends the walk at the first
    // leaf reached. The count is at least 1 when it is compared, so -1 matches nothing and the
    // walk runs on.
    int stopAt = -1;
    // A zero return asks the walk to stop. The leaf is recorded before the test, so the leaf that
    // stopped the walk is in the list.
    static RwInt32 Record(RwInt32 numPolygons, RwInt32 firstPolygon, void *data)
    {
        auto *visits = static_cast<Visits *>(data);
        visits->leaves.push_back(firstPolygon);
        return static_cast<int>(visits->leaves.size()) != visits->stopAt;
    }
};

std::vector<RwInt32> BoxWalk(RpCollBSPTree *tree, const RwBBox &box, RpCollBSPTree **result = nullptr)
{
    Visits visits;
    RpCollBSPTree *returned = _rpCollBSPTreeForAllBoxLeafNodeIntersections(tree, &box, Visits::Record, &visits);
    if (result)
        *result = returned;
    return visits.leaves;
}

std::vector<RwInt32> LineWalk(RpCollBSPTree *tree, const RwLine &line, RpCollBSPTree **result = nullptr)
{
    RwReal grad[6];
    // The walk takes the gradients from its caller, so they must be worked out first and from the
    // same line.
    _rpCollBSPTreeLineGradients(&line, grad);
    Visits visits;
    RpCollBSPTree *returned =
        _rpCollBSPTreeForAllLineLeafNodeIntersections(tree, &line, grad, Visits::Record, &visits);
    if (result)
        *result = returned;
    return visits.leaves;
}

// One branch on x whose subtrees overlap between 0 (rightValue) and 1 (leftValue).
HandTree OverlapTree() { return HandTree({{0, kLeaf, kLeaf, 0, 1, 1.0f, 0.0f}}, {{1, 0}, {1, 1}}); }

TEST_F(CollisionTreeTest, BoxWalkVisitsLeftBeforeRight)
{
    HandTree hand = OverlapTree();
    // Leaf 0 is reached when the box starts below x = 1, leaf 1 when it ends above x = 0. From 0.2
    // to 0.8 both hold, from -2 to -1 just the first, from 1.5 to 2 just the second. A box from 8
    // to 9 still gets leaf 1, because a branch stores no outer bound.
    const struct
    {
        const char *name;
        // RwBBox lists its high corner, sup, before its low corner, inf.
        RwBBox box;
        std::vector<RwInt32> leaves;
    } cases[] = {
        {"in the overlap", {{0.8f, 1, 1}, {0.2f, -1, -1}}, {0, 1}},
        {"across both", {{5, 1, 1}, {-5, -1, -1}}, {0, 1}},
        {"left of the right range", {{-1, 1, 1}, {-2, -1, -1}}, {0}},
        {"right of the left range", {{2, 1, 1}, {1.5f, -1, -1}}, {1}},
        {"far beyond the tree still reaches a leaf", {{9, 1, 1}, {8, -1, -1}}, {1}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpCollBSPTree *result = nullptr;
        EXPECT_EQ(BoxWalk(hand.tree, c.box, &result), c.leaves);
        EXPECT_EQ(result, hand.tree);
    }
}

TEST_F(CollisionTreeTest, LineWalkFollowsTheLineThroughSubSegments)
{
    // x divides at 1 | 2 (left up to 1, right from 2); each side divides on y at 1.5.
    HandTree gap({{0, kBranch, kBranch, 1, 2, 1.0f, 2.0f},
                  {4, kLeaf, kLeaf, 0, 1, 1.5f, 1.5f},
                  {4, kLeaf, kLeaf, 2, 3, 1.5f, 1.5f}},
                 {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    HandTree overlap = OverlapTree();
    // On the overlap tree a line from x = 0.5 to 3 starts inside both ranges, leaves the left one
    // at 1 and goes on in the right, giving 0 then 1; swapping its ends gives 1 then 0. A point at
    // x = 5 has no length on any axis, yet must still reach leaf 1 because it lies above the left
    // limit.
    const struct
    {
        const char *name;
        RpCollBSPTree *tree;
        RwLine line;
        std::vector<RwInt32> leaves;
    } cases[] = {
        // y = x: the left part ends at x = 1 (y = 1), the right part starts at x = 2 (y = 2), so
        // neither reaches the other side of its y division.
        {"left of L to right of R", gap.tree, {{0, 0, 0}, {3, 3, 0}}, {0, 3}},
        {"right of R to left of L", gap.tree, {{3, 3, 0}, {0, 0, 0}}, {3, 0}},
        {"left side only, across y", gap.tree, {{0, 0, 0}, {0.5f, 3, 0}}, {0, 1}},
        {"left side only, down across y", gap.tree, {{0, 3, 0}, {0.5f, 0, 0}}, {1, 0}},
        // Below R and above L at once: the first case, left, wins.
        {"between the ranges goes left", gap.tree, {{1.5f, 0, 0}, {1.5f, 1, 0}}, {0}},
        {"in the overlap, nearer child first", overlap.tree, {{0.2f, 0, 0}, {0.8f, 0, 0}}, {0, 1}},
        {"in the overlap, reversed", overlap.tree, {{0.8f, 0, 0}, {0.2f, 0, 0}}, {1, 0}},
        {"crossing L inside the right range", overlap.tree, {{0.5f, 0, 0}, {3, 0, 0}}, {0, 1}},
        {"crossing L from the right", overlap.tree, {{3, 0, 0}, {0.5f, 0, 0}}, {1, 0}},
        {"crossing R inside the left range", overlap.tree, {{-3, 0, 0}, {0.5f, 0, 0}}, {0, 1}},
        {"crossing R from the left range", overlap.tree, {{0.5f, 0, 0}, {-3, 0, 0}}, {1, 0}},
        {"a point", overlap.tree, {{5, 0, 0}, {5, 0, 0}}, {1}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpCollBSPTree *result = nullptr;
        EXPECT_EQ(LineWalk(c.tree, c.line, &result), c.leaves);
        EXPECT_EQ(result, c.tree);
    }
}

TEST_F(CollisionTreeTest, ACallbackReturningZeroStopsTheWalk)
{
    HandTree hand = OverlapTree();
    const RwBBox box{{5, 1, 1}, {-5, -1, -1}};
    const RwLine line{{-5, 0, 0}, {5, 0, 0}};
    RwReal grad[6];
    _rpCollBSPTreeLineGradients(&line, grad);
    Visits boxVisits;
    boxVisits.stopAt = 1;
    // Both leaves are within the box's reach, so a walk that ignored the zero return would record
    // leaf 1 too and hand back the tree instead of null.
    EXPECT_EQ(_rpCollBSPTreeForAllBoxLeafNodeIntersections(hand.tree, &box, Visits::Record, &boxVisits), nullptr);
    EXPECT_EQ(boxVisits.leaves, std::vector<RwInt32>{0});
    Visits lineVisits;
    lineVisits.stopAt = 1;
    EXPECT_EQ(_rpCollBSPTreeForAllLineLeafNodeIntersections(hand.tree, &line, grad, Visits::Record, &lineVisits),
              nullptr);
    EXPECT_EQ(lineVisits.leaves, std::vector<RwInt32>{0});
}

TEST_F(CollisionTreeTest, WalksRefuseToOverflowTheirStacks)
{
    // 40 branches in a chain, each covering everything on both sides: every level pushes.
    const int depth = 40;
    std::vector<RpCollBSPBranchNode> branches;
    std::vector<RpCollBSPLeafNode> leaves;
    for (int i = 0; i < depth; i++)
    {
        // Branch i has branch i + 1 on its left and leaf i on its right; the last one takes leaf
        // 40 instead, which makes 41 leaves for 40 branches.
        const bool last = i == depth - 1;
        branches.push_back({0, last ? kLeaf : kBranch, kLeaf, static_cast<RwUInt16>(last ? depth : i + 1),
                            static_cast<RwUInt16>(i), 10.0f, -10.0f});
    }
    for (int i = 0; i <= depth; i++)
        leaves.push_back({1, static_cast<RwUInt16>(i)});
    HandTree chain(branches, leaves);

    const std::string message = "Collision tree deeper than 32 branches: walk stopped";
    // Starts as the tree, so the null expected below must have come from the walk.
    RpCollBSPTree *result = chain.tree;
    EXPECT_TRUE(BoxWalk(chain.tree, RwBBox{{1, 1, 1}, {-1, -1, -1}}, &result).empty());
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE), std::vector<std::string>{message});
    // Texts is compared as a whole list, so the box walk's message must go before the line walk
    // adds an identical one.
    DebugRecorder::Get().Clear();
    result = chain.tree;
    EXPECT_TRUE(LineWalk(chain.tree, RwLine{{-1, 0, 0}, {1, 0, 0}}, &result).empty());
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE), std::vector<std::string>{message});
}

TEST_F(CollisionTreeTest, TranslationMovesEachBranchAlongItsAxis)
{
    HandTree hand({{0, kBranch, kLeaf, 1, 0, 1.0f, 0.5f}, {4, kBranch, kLeaf, 2, 1, 2.0f, 1.5f},
                   {8, kLeaf, kLeaf, 2, 3, -3.0f, -4.0f}},
                  {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    // Each axis moves by a different amount, so a branch shifted by the wrong component shows up.
    // Both values of a branch move together: on y, 2 and 1.5 become 4 and 3.5.
    const RwV3d offset{1, 2, 3};
    EXPECT_EQ(_rpCollBSPTreeTranslate(hand.tree, &offset), hand.tree);
    const RwReal expected[3][2] = {{2.0f, 1.5f}, {4.0f, 3.5f}, {0.0f, -1.0f}};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_FLOAT_EQ(hand.tree->branchNodes[i].leftValue, expected[i][0]) << "branch " << i;
        EXPECT_FLOAT_EQ(hand.tree->branchNodes[i].rightValue, expected[i][1]) << "branch " << i;
    }
    // Leaves hold a triangle count and a first position, not coordinates, so a move must not touch
    // them.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(hand.tree->leafNodes[i].firstPolygon, i);
}

// ---- Against brute force ----

struct LeafSet
{
    std::set<RwInt32> firsts;
    static RwInt32 Record(RwInt32, RwInt32 firstPolygon, void *data)
    {
        static_cast<LeafSet *>(data)->firsts.insert(firstPolygon);
        return 1;
    }
};

TEST_F(CollisionTreeTest, WalksReachEveryLeafABruteForceSearchFinds)
{
    Random random(99);
    // Braced lists are evaluated left to right, so the soup draws from the random sequence before
    // the grid does. Swapping the entries changes both meshes.
    const std::pair<std::string, Mesh> meshes[] = {{"soup", Soup(1500, random)}, {"grid", Grid(30, 30, random)}};
    for (const auto &[name, mesh] : meshes)
    {
        SCOPED_TRACE(name);
        RpCollisionData *data =
            _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
        ASSERT_NE(data, nullptr);
        ASSERT_GT(data->tree->numLeafNodes, 100);
        // Gives the index of the leaf whose run contains each position of the sort map.
        const std::vector<RwInt32> leafOf = LeafOfPosition(data->tree, data->numTriangles);
        int boxHits = 0, lineHits = 0;
        for (int q = 0; q < 300; q++)
        {
            // Boxes of every size around random points.
            const RwV3d centre = random.Point(-22, 32);
            const RwV3d half{random.Uniform(0, 6), random.Uniform(0, 6), random.Uniform(0, 6)};
            const RwBBox box{{centre.x + half.x, centre.y + half.y, centre.z + half.z},
                             {centre.x - half.x, centre.y - half.y, centre.z - half.z}};
            LeafSet visited;
            ASSERT_EQ(_rpCollBSPTreeForAllBoxLeafNodeIntersections(data->tree, &box, LeafSet::Record, &visited),
                      data->tree);
            for (RwInt32 position = 0; position < data->numTriangles; position++)
            {
                // Leaves count in sort map positions, while the mesh is indexed by original
                // triangle number; triangleMap turns the first into the second.
                const RwInt32 t = data->triangleMap[position];
                RwBBox bounds;
                RwBBoxInitialize(&bounds, &mesh.Vertex(t, 0));
                RwBBoxAddPoint(&bounds, &mesh.Vertex(t, 1));
                RwBBoxAddPoint(&bounds, &mesh.Vertex(t, 2));
                // Touching counts as meeting, so the walk must also keep a leaf whose triangles
                // share just a boundary with the box.
                const bool meets = bounds.inf.x <= box.sup.x && bounds.sup.x >= box.inf.x &&
                                   bounds.inf.y <= box.sup.y && bounds.sup.y >= box.inf.y &&
                                   bounds.inf.z <= box.sup.z && bounds.sup.z >= box.inf.z;
                if (!meets)
                    continue;
                boxHits++;
                // The check runs one way: a leaf with a triangle that meets the box must have been
                // visited, but extra leaves are allowed, since a walk compares branch values and
                // not triangles.
                ASSERT_TRUE(visited.firsts.count(data->tree->leafNodes[leafOf[position]].firstPolygon))
                    << "box " << q << " misses the leaf of triangle " << t;
            }

            // Lines between random points, tested against both faces of every triangle.
            const RwLine line{random.Point(-25, 35), random.Point(-25, 35)};
            const RwV3d delta{line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
            LeafSet crossed;
            RwReal grad[6];
            _rpCollBSPTreeLineGradients(&line, grad);
            ASSERT_EQ(_rpCollBSPTreeForAllLineLeafNodeIntersections(data->tree, &line, grad, LeafSet::Record, &crossed),
                      data->tree);
            for (RwInt32 position = 0; position < data->numTriangles; position++)
            {
                const RwInt32 t = data->triangleMap[position];
                RwReal distance;
                // Swapping the last two vertices in the second call reverses the winding, which
                // covers the other face. The delta spans the whole line, so a distance from 0 to 1
                // lies between its ends; it is read only after the test has reported a hit.
                const bool front = RtIntersectionLineTriangle(&line.start, &delta, &mesh.Vertex(t, 0),
                                                              &mesh.Vertex(t, 1), &mesh.Vertex(t, 2), &distance) &&
                                   distance >= 0 && distance <= 1;
                const bool back = RtIntersectionLineTriangle(&line.start, &delta, &mesh.Vertex(t, 0),
                                                             &mesh.Vertex(t, 2), &mesh.Vertex(t, 1), &distance) &&
                                  distance >= 0 && distance <= 1;
                if (!front && !back)
                    continue;
                lineHits++;
                ASSERT_TRUE(crossed.firsts.count(data->tree->leafNodes[leafOf[position]].firstPolygon))
                    << "line " << q << " misses the leaf of triangle " << t;
            }
        }
        // Without enough hits the loops above would pass while checking next to nothing.
        EXPECT_GT(boxHits, 300);
        EXPECT_GT(lineHits, 40);
        _rpCollisionDataDestroy(data);
    }
}

} // namespace
