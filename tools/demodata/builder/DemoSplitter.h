// The builder's own axis-aligned splitter: cuts a triangle soup into a tree
// of planes on x or z with leaves small enough to be world sectors. Each
// triangle goes to the side of its centroid; a side's extent along the cut
// axis is widened to hold its triangles whole, which the world's plane
// records carry as left and right values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DemoMesh.h"

struct CDemoSplitNode {
    int m_Axis;          // -1 leaf, 0 x, 2 z
    float m_Value;       // the plane
    float m_LeftValue;   // highest coordinate of the left side's triangles (at least m_Value)
    float m_RightValue;  // lowest coordinate of the right side's triangles (at most m_Value)
    int m_Left;          // node indices, for planes
    int m_Right;
    std::vector<uint32_t> m_Triangles;  // for leaves: indices into the mesh's triangles
};

// Node 0 is the root. A node is cut while it holds more than maxTriangles or
// lies less than minDepth planes deep, and while its triangles' centroids
// differ along some axis.
std::vector<CDemoSplitNode> DemoSplitTriangles(const CDemoMesh &mesh, size_t maxTriangles, int minDepth);
