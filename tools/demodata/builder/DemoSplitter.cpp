// The builder's axis-aligned splitter.
#include "DemoSplitter.h"

#include <algorithm>

namespace {

// Grows the split tree top down in one flat node vector. DemoSplitTriangles puts all triangles in
// node 0, and Split either leaves a node as a leaf or turns it into a plane with two new nodes at
// the end of the vector, then does the same for each. Nodes are passed by index because the vector
// may move them as it grows.
float Coord(const RwV3d &v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

float Centroid(const CDemoMesh &mesh, uint32_t t, int axis)
{
    const CDemoTriangle &tri = mesh.m_Triangles[t];
    float sum = 0.0f;
    for (uint16_t v : tri.m_V)
        sum += Coord(mesh.m_Vertices[v].m_Pos, axis);
    return sum / 3.0f;
}

void Split(const CDemoMesh &mesh, std::vector<CDemoSplitNode> &nodes, int index, size_t maxTriangles, int minDepth,
           int depth)
{
    // A copy, as it is sorted here and the pushes below may move the node it came from.
    std::vector<uint32_t> tris = nodes[index].m_Triangles;
    if (tris.size() <= maxTriangles && depth >= minDepth)
        return;
    // Cut across the wider spread of centroids, at the median.
    int axis = -1;
    float widest = 0.0f;
    for (int a : {0, 2}) {
        float lo = Centroid(mesh, tris[0], a), hi = lo;
        for (uint32_t t : tris) {
            lo = std::min(lo, Centroid(mesh, t, a));
            hi = std::max(hi, Centroid(mesh, t, a));
        }
        // Equal centroids on both axes leave axis at -1, and the node stays a leaf however many
        // triangles it holds.
        if (hi - lo > widest) {
            widest = hi - lo;
            axis = a;
        }
    }
    if (axis < 0 || depth >= 60)
        return;
    std::stable_sort(tris.begin(), tris.end(),
                     [&](uint32_t l, uint32_t r) { return Centroid(mesh, l, axis) < Centroid(mesh, r, axis); });
    size_t cut = tris.size() / 2;
    const float value = Centroid(mesh, tris[cut], axis);
    // Every triangle of one centroid goes to one side; a cut that leaves a side empty moves up.
    while (cut > 0 && Centroid(mesh, tris[cut - 1], axis) >= value)
        cut--;
    // Centroids 1, 2, 2, 3 start at cut 2 and move down to 1. With 2, 2, 2, 5 the cut falls to 0,
    // so it restarts at 2 and moves up to 3.
    if (cut == 0) {
        cut = tris.size() / 2;
        while (cut < tris.size() && Centroid(mesh, tris[cut], axis) <= value)
            cut++;
        if (cut == tris.size())
            return;
    }
    const float plane = cut < tris.size() ? 0.5f * (Centroid(mesh, tris[cut - 1], axis) + Centroid(mesh, tris[cut], axis))
                                          : value;
    CDemoSplitNode left{-1, 0, 0, 0, -1, -1, std::vector<uint32_t>(tris.begin(), tris.begin() + (long)cut)};
    CDemoSplitNode right{-1, 0, 0, 0, -1, -1, std::vector<uint32_t>(tris.begin() + (long)cut, tris.end())};
    float leftValue = plane, rightValue = plane;
    for (uint32_t t : left.m_Triangles)
        for (uint16_t v : mesh.m_Triangles[t].m_V)
            leftValue = std::max(leftValue, Coord(mesh.m_Vertices[v].m_Pos, axis));
    for (uint32_t t : right.m_Triangles)
        for (uint16_t v : mesh.m_Triangles[t].m_V)
            rightValue = std::min(rightValue, Coord(mesh.m_Vertices[v].m_Pos, axis));
    const int leftIndex = (int)nodes.size();
    nodes.push_back(std::move(left));
    nodes.push_back(std::move(right));
    // Taken only after both pushes, which could have left an earlier reference dangling.
    CDemoSplitNode &node = nodes[index];
    node.m_Axis = axis;
    node.m_Value = plane;
    node.m_LeftValue = leftValue;
    node.m_RightValue = rightValue;
    node.m_Left = leftIndex;
    node.m_Right = leftIndex + 1;
    node.m_Triangles.clear();
    Split(mesh, nodes, leftIndex, maxTriangles, minDepth, depth + 1);
    Split(mesh, nodes, leftIndex + 1, maxTriangles, minDepth, depth + 1);
}

} // namespace

std::vector<CDemoSplitNode> DemoSplitTriangles(const CDemoMesh &mesh, size_t maxTriangles, int minDepth)
{
    std::vector<CDemoSplitNode> nodes;
    CDemoSplitNode root{-1, 0, 0, 0, -1, -1, {}};
    for (uint32_t t = 0; t < mesh.m_Triangles.size(); t++)
        root.m_Triangles.push_back(t);
    nodes.push_back(std::move(root));
    // Split reads the first triangle when minDepth asks for a cut, so an empty mesh skips it and
    // returns one empty leaf.
    if (!mesh.m_Triangles.empty())
        Split(mesh, nodes, 0, std::max<size_t>(maxTriangles, 1), minDepth, 0);
    return nodes;
}
