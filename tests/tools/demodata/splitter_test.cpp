// The builder's sector splitter: every triangle lands in exactly one leaf,
// each side of a plane holds its triangles whole within the side's value, and
// cuts stop where no axis separates the triangles.
#include <gtest/gtest.h>

#include <algorithm>

#include "DemoArena.h"
#include "DemoSplitter.h"

namespace {

// Axis 0 reads x and every other value reads z, so height plays no part in these checks.
float Coord(const RwV3d &v, int axis) { return axis == 0 ? v.x : v.z; }

// Every leaf's triangles under the node.
void Leaves(const std::vector<CDemoSplitNode> &nodes, int node, std::vector<uint32_t> &out, int *leafCount)
{
    const CDemoSplitNode &n = nodes[(size_t)node];
    // A negative axis marks a leaf; only nodes with an axis have children to follow.
    if (n.m_Axis < 0) {
        // Triangles are appended in tree order and the count is added to, so the caller starts
        // with an empty list and a zero.
        out.insert(out.end(), n.m_Triangles.begin(), n.m_Triangles.end());
        ++*leafCount;
        return;
    }
    Leaves(nodes, n.m_Left, out, leafCount);
    Leaves(nodes, n.m_Right, out, leafCount);
}

// A mesh of count triangles all with one centroid (the splitter cannot separate them).
CDemoMesh Stacked(int count)
{
    CDemoMesh mesh;
    const uint16_t m = mesh.Material("x");
    for (int i = 0; i < count; i++) {
        // The same three corners each time put every centroid at x = -1/3, z = 1/3.
        const uint16_t a = mesh.Vertex({{-1, 0, -1}, {0, 1, 0}, {0, 0}, {255, 255, 255, 255}});
        const uint16_t b = mesh.Vertex({{-1, 0, 1}, {0, 1, 0}, {0, 0}, {255, 255, 255, 255}});
        const uint16_t c = mesh.Vertex({{1, 0, 1}, {0, 1, 0}, {0, 0}, {255, 255, 255, 255}});
        mesh.Triangle(a, b, c, m);
    }
    return mesh;
}

struct SplitCase {
    const char *name;
    CDemoMesh mesh;
    size_t maxTriangles;
    // Levels to cut even when the triangles already fit: 3 levels on every branch give the arena's
    // minimum of 8 leaves.
    int minDepth;
    int minLeaves;
    int maxLeaves;
};

TEST(DemoSplitter, EveryTriangleInOneLeafAndEverySideHoldsItsTrianglesWhole)
{
    const CDemoMesh arena = DemoArenaMesh();
    const SplitCase cases[] = {
        {"arena", arena, 128, 3, 8, 1 << 20},
        {"arena in small sectors", arena, 16, 0, 64, 1 << 20},
        {"one sector", arena, arena.m_Triangles.size(), 0, 1, 1},
        {"inseparable", Stacked(6), 2, 3, 1, 1},
        {"empty", CDemoMesh(), 4, 3, 1, 1},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CDemoSplitNode> nodes = DemoSplitTriangles(c.mesh, c.maxTriangles, c.minDepth);
        std::vector<uint32_t> all;
        int leaves = 0;
        Leaves(nodes, 0, all, &leaves);
        EXPECT_GE(leaves, c.minLeaves);
        EXPECT_LE(leaves, c.maxLeaves);
        // Once sorted, the list must read 0, 1, 2 and so on. A triangle in two leaves breaks the
        // run, as in 0, 1, 1; a missing last one shows only in the size.
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), c.mesh.m_Triangles.size());
        for (size_t i = 0; i < all.size(); i++)
            ASSERT_EQ(all[i], i);
        for (size_t i = 0; i < nodes.size(); i++) {
            const CDemoSplitNode &n = nodes[i];
            if (n.m_Axis < 0) {
                // A case allowed a single leaf may exceed the limit: the six stacked triangles
                // stay together although the limit is 2.
                if (c.minLeaves > 1) {
                    EXPECT_LE(n.m_Triangles.size(), c.maxTriangles);
                }
                continue;
            }
            // The sides may overlap around the cut. A triangle spanning -1 to 1 that goes left of
            // a cut at 0 needs a left value of at least 1.
            EXPECT_GE(n.m_LeftValue, n.m_Value);
            EXPECT_LE(n.m_RightValue, n.m_Value);
            std::vector<uint32_t> left, right;
            int unused = 0;
            Leaves(nodes, n.m_Left, left, &unused);
            Leaves(nodes, n.m_Right, right, &unused);
            // An empty side would mean a cut that separated nothing.
            EXPECT_FALSE(left.empty());
            EXPECT_FALSE(right.empty());
            for (uint32_t t : left)
                for (uint16_t v : c.mesh.m_Triangles[t].m_V)
                    EXPECT_LE(Coord(c.mesh.m_Vertices[v].m_Pos, n.m_Axis), n.m_LeftValue);
            for (uint32_t t : right)
                for (uint16_t v : c.mesh.m_Triangles[t].m_V)
                    EXPECT_GE(Coord(c.mesh.m_Vertices[v].m_Pos, n.m_Axis), n.m_RightValue);
        }
    }
}

} // namespace
