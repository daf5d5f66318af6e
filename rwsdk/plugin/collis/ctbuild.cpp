/* The collision tree builder.
 *
 * Each node lists the vertices its triangles use, sorts them on each axis and
 * tries candidate planes through the vertices of the middle half, nearest the
 * median first, at most 50 per axis and at most one per bucket (50 buckets
 * over the middle half's range) so they do not crowd into one spot. A plane's
 * cost is the expected depth of each side weighted by the share of the node's
 * extent that side covers, scaled up for axes much thinner than the widest.
 * The chosen plane partitions the node's run of polygon records in place, so
 * every leaf ends up with a contiguous run; the final record order is the sort
 * map.
 *
 * All scratch space is one allocation sized from the counts (vertex lists,
 * polygon records and a pool of build nodes: a split never leaves a side
 * empty, so a tree over m triangles has at most 2m - 1 nodes). The tree and
 * map use 16-bit fields, so more than 65,535 triangles are refused rather than
 * truncated, and so is a vertex index outside the vertex array. */
#include "ctbuild.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr RwInt32 kMinPolygonsToSplit = 4;
constexpr RwInt32 kCandidateBudget = 50;
constexpr RwReal kBuckets = 50.0f;
constexpr RwReal kFlatRange = 0.0001f;

RwReal Coord(const RwV3d &v, RwUInt32 type) { return type == 0 ? v.x : (type == 4 ? v.y : v.z); }
RwReal &Coord(RwV3d &v, RwUInt32 type) { return type == 0 ? v.x : (type == 4 ? v.y : v.z); }

/* A node of the build tree; axis -1 for a leaf. */
struct BuildNode
{
    RwInt32 axis;
    RwInt32 left;  /* build-node indices */
    RwInt32 right;
    RwReal leftValue;
    RwReal rightValue;
    RwInt32 numPolygons;
    RwInt32 firstPolygon;
};

/* What a node of the recursion covers. */
struct NodeData
{
    RwInt32 depth;
    RwBBox box;
    RwInt32 numPolygons;
    RwInt32 firstPolygon;
};

struct Builder
{
    const RwV3d *vertices;
    const RwUInt16 *triangles;
    RwInt32 *polygons;    /* triangle index of each polygon record, partitioned in place */
    RwUInt8 *sides;       /* classification of the last statistics pass over a node */
    RwInt32 *vertexStamp; /* per vertex: the node that listed it last */
    RwReal *sortValue;    /* per vertex */
    RwInt32 *sortList;    /* vertex indices of the current node */
    RwInt32 sortLength;
    RwInt32 stamp;
    BuildNode *nodes;
    RwInt32 numNodes;
};

const RwUInt16 *Triangle(const Builder &b, RwInt32 polygon)
{
    return b.triangles + static_cast<size_t>(b.polygons[polygon]) * rpCOLLTRIANGLESTRIDE;
}

/* Lists the vertices the node's triangles use, in vertex order. */
void SetSortVertices(Builder &b, const NodeData &data)
{
    RWFUNCTION();
    b.stamp++;
    b.sortLength = 0;
    for (RwInt32 i = 0; i < data.numPolygons; i++)
    {
        const RwUInt16 *tri = Triangle(b, data.firstPolygon + i);
        for (RwInt32 k = 0; k < 3; k++)
            if (b.vertexStamp[tri[k]] != b.stamp)
            {
                b.vertexStamp[tri[k]] = b.stamp;
                b.sortList[b.sortLength++] = tri[k];
            }
    }
    std::sort(b.sortList, b.sortList + b.sortLength);
}

RwReal FuzzyExtentScore(RwReal extent, RwReal largest)
{
    RWFUNCTION();
    const RwReal ratio = extent / largest;
    return ratio > 0.5f ? 1.0f : 1.0f / (ratio + 0.5f);
}

RwReal DivisionScore(const RwBBox &box, RwUInt32 type, const RpCollClipStatistics &stats)
{
    RWFUNCTION();
    const RwReal inf = Coord(box.inf, type);
    const RwReal sup = Coord(box.sup, type);
    return (_rpCollBuildAverageTreeDepth(stats.numLeft) * (stats.leftValue - inf) +
            _rpCollBuildAverageTreeDepth(stats.numRight) * (sup - stats.rightValue)) /
           (sup - inf);
}

/* The best plane of the node as (type, value); FALSE when no candidate divides it. */
RwBool FindDividingPlane(Builder &b, const NodeData &data, RwUInt32 *typeOut, RwReal *valueOut)
{
    RWFUNCTION();
    const RwV3d extent{data.box.sup.x - data.box.inf.x, data.box.sup.y - data.box.inf.y,
                       data.box.sup.z - data.box.inf.z};
    RwReal largest = extent.x;
    if (extent.y > largest)
        largest = extent.y;
    if (extent.z > largest)
        largest = extent.z;

    RwReal best = FLT_MAX;
    const RwInt32 k = b.sortLength;
    const RwInt32 mid = k / 2;
    const RwInt32 quarter = k / 4;
    const RwInt32 lo = quarter;
    const RwInt32 hi = mid + quarter;
    for (RwUInt32 type = 0; type <= 8; type += 4)
    {
        const RwReal fuzzy = FuzzyExtentScore(Coord(extent, type), largest);
        for (RwInt32 i = 0; i < k; i++)
            b.sortValue[b.sortList[i]] = Coord(b.vertices[b.sortList[i]], type);
        auto byValue = [&b](RwInt32 x, RwInt32 y) { return b.sortValue[x] < b.sortValue[y]; };
        std::sort(b.sortList, b.sortList + k, byValue);

        const RwReal median = Coord(b.vertices[b.sortList[mid]], type);
        const RwReal range = Coord(b.vertices[b.sortList[hi]], type) - Coord(b.vertices[b.sortList[lo]], type);
        RwInt32 first = lo;
        RwInt32 last = hi;
        RwReal scale = 0.0f;
        if (range < largest * kFlatRange || range <= 0.0f)
            first = last = mid; /* the middle half is flat: the median is the only candidate */
        else
        {
            scale = kBuckets / range;
            for (RwInt32 i = lo; i <= hi; i++)
                b.sortValue[b.sortList[i]] = std::fabs(median - Coord(b.vertices[b.sortList[i]], type));
            std::sort(b.sortList + lo, b.sortList + hi + 1, byValue);
        }

        RwInt32 budget = kCandidateBudget;
        RwReal lastBucket = -1.0f;
        for (RwInt32 i = first; i <= last && budget > 0; i++)
        {
            const RwReal value = Coord(b.vertices[b.sortList[i]], type);
            const RwReal bucket = std::trunc(value * scale);
            if (bucket == lastBucket)
                continue;
            RpCollClipStatistics stats;
            _rpCollBuildClipStatistics(b.vertices, b.triangles, b.polygons + data.firstPolygon, data.numPolygons,
                                       type, value, &stats, nullptr);
            if (stats.numLeft && stats.numRight)
            {
                const RwReal score = DivisionScore(data.box, type, stats) * fuzzy;
                if (score < best)
                {
                    best = score;
                    *typeOut = type;
                    *valueOut = value;
                }
            }
            budget--;
            lastBucket = bucket;
        }
    }
    return best < FLT_MAX;
}

/* Moves the node's records classified left to the front of its run, in their order. */
void SortPolygons(Builder &b, const NodeData &data)
{
    RWFUNCTION();
    RwInt32 fill = data.firstPolygon;
    for (RwInt32 i = data.firstPolygon; i < data.firstPolygon + data.numPolygons; i++)
        if (b.sides[i] == 1)
        {
            std::swap(b.polygons[i], b.polygons[fill]);
            std::swap(b.sides[i], b.sides[fill]);
            fill++;
        }
}

RwInt32 NewNode(Builder &b) { return b.numNodes++; }

/* The build tree of the node; the index of its root node. */
RwInt32 BuildTreeGenerate(Builder &b, const NodeData &data)
{
    RWFUNCTION();
    SetSortVertices(b, data);
    RwUInt32 type = 0;
    RwReal value = 0.0f;
    if (data.depth >= rpCOLLBSPTREEMAXDEPTH || data.numPolygons < kMinPolygonsToSplit ||
        !FindDividingPlane(b, data, &type, &value))
    {
        const RwInt32 leaf = NewNode(b);
        b.nodes[leaf] = BuildNode{-1, -1, -1, 0.0f, 0.0f, data.numPolygons, data.firstPolygon};
        return leaf;
    }
    RpCollClipStatistics stats;
    _rpCollBuildClipStatistics(b.vertices, b.triangles, b.polygons + data.firstPolygon, data.numPolygons, type,
                               value, &stats, b.sides + data.firstPolygon);
    SortPolygons(b, data);

    const RwInt32 branch = NewNode(b);
    NodeData left = data;
    left.depth++;
    left.numPolygons = stats.numLeft;
    Coord(left.box.sup, type) = stats.leftValue;
    NodeData right = data;
    right.depth++;
    right.numPolygons = stats.numRight;
    right.firstPolygon = data.firstPolygon + stats.numLeft;
    Coord(right.box.inf, type) = stats.rightValue;
    const RwInt32 leftNode = BuildTreeGenerate(b, left);
    const RwInt32 rightNode = BuildTreeGenerate(b, right);
    b.nodes[branch] = BuildNode{static_cast<RwInt32>(type), leftNode, rightNode, stats.leftValue, stats.rightValue, 0, 0};
    return branch;
}

struct Flattener
{
    const BuildNode *nodes;
    RpCollBSPTree *tree;
    RwInt32 iBranch;
    RwInt32 iLeaf;
    RwInt32 numTotalPolygons;
};

/* Gives the node and its subtree their array places, depth first, left before right; the
 * node's (type, index). */
void BuildTreeConvertNodes(Flattener &f, RwInt32 node, RwUInt8 *typeOut, RwUInt16 *indexOut)
{
    const BuildNode &build = f.nodes[node];
    if (build.axis < 0)
    {
        RpCollBSPLeafNode &leaf = f.tree->leafNodes[f.iLeaf];
        leaf.numPolygons = static_cast<RwUInt16>(build.numPolygons);
        leaf.firstPolygon = static_cast<RwUInt16>(build.firstPolygon);
        f.numTotalPolygons += build.numPolygons;
        *typeOut = rpCOLLBSP_LEAF_NODE;
        *indexOut = static_cast<RwUInt16>(f.iLeaf++);
        return;
    }
    const RwInt32 index = f.iBranch++;
    RpCollBSPBranchNode &branch = f.tree->branchNodes[index];
    branch.type = static_cast<RwUInt16>(build.axis);
    branch.leftValue = build.leftValue;
    branch.rightValue = build.rightValue;
    BuildTreeConvertNodes(f, build.left, &branch.leftType, &branch.leftNode);
    BuildTreeConvertNodes(f, build.right, &branch.rightType, &branch.rightNode);
    *typeOut = rpCOLLBSP_BRANCH_NODE;
    *indexOut = static_cast<RwUInt16>(index);
}

RwInt32 BuildTreeCountLeafNodes(const BuildNode *nodes, RwInt32 numNodes)
{
    RwInt32 count = 0;
    for (RwInt32 i = 0; i < numNodes; i++)
        count += nodes[i].axis < 0;
    return count;
}

template <typename T> T *Carve(RwUInt8 *&cursor, size_t count)
{
    T *p = reinterpret_cast<T *>(cursor);
    cursor += (count * sizeof(T) + 7) & ~static_cast<size_t>(7);
    return p;
}

template <typename T> size_t CarveSize(size_t count) { return (count * sizeof(T) + 7) & ~static_cast<size_t>(7); }

/* The checks every build makes before it allocates; FALSE after the report. */
RwBool BuildArgumentsSound(RwInt32 numVertices, const RwV3d *vertices, RwInt32 numTriangles, const RwUInt16 *triangles)
{
    RWASSERTRETM(vertices, "vertices", FALSE);
    RWASSERTRETM(triangles, "triangles", FALSE);
    RWASSERTRETM(numTriangles > 0, "numTriangles", FALSE);
    RWASSERTRETM(numVertices > 0, "numVertices", FALSE);
    RWASSERTRET(numTriangles <= rpCOLLBSPMAXCOUNT, FALSE);
    for (RwInt32 i = 0; i < numTriangles * rpCOLLTRIANGLESTRIDE; i += rpCOLLTRIANGLESTRIDE)
        for (RwInt32 k = 0; k < 3; k++)
            RWASSERTRETM(triangles[i + k] < numVertices, "vertex index < numVertices", FALSE);
    return TRUE;
}

} // namespace

void _rpCollBuildClipStatistics(const RwV3d *vertices, const RwUInt16 *triangles, const RwInt32 *polygons,
                                RwInt32 numPolygons, RwUInt32 type, RwReal value, RpCollClipStatistics *stats,
                                RwUInt8 *sides)
{
    RWFUNCTION();
    RwInt32 numLeft = 0;
    RwInt32 numRight = 0;
    RwReal leftValue = value;
    RwReal rightValue = value;
    for (RwInt32 i = 0; i < numPolygons; i++)
    {
        const RwUInt16 *tri = triangles + static_cast<size_t>(polygons[i]) * rpCOLLTRIANGLESTRIDE;
        RwUInt32 both = 3;
        RwReal below = 0.0f;
        RwReal above = 0.0f;
        RwReal lowest = Coord(vertices[tri[0]], type);
        RwReal highest = lowest;
        for (RwInt32 k = 0; k < 3; k++)
        {
            const RwReal coord = Coord(vertices[tri[k]], type);
            const RwReal d = coord - value;
            both &= (d <= 0.0f ? 1u : 0u) | (d >= 0.0f ? 2u : 0u);
            if (-d > below)
                below = -d;
            else if (d > above)
                above = d;
            lowest = std::min(lowest, coord);
            highest = std::max(highest, coord);
        }
        bool left;
        if (both == 1)
            left = true;
        else if (both != 0)
            left = false;
        else if (above <= below)
        {
            /* The extent itself, not value + overhang: that sum may round to just inside the
             * triangle and let a walk skip it. */
            left = true;
            leftValue = std::max(leftValue, highest);
        }
        else
        {
            left = false;
            rightValue = std::min(rightValue, lowest);
        }
        if (left)
            numLeft++;
        else
            numRight++;
        if (sides)
            sides[i] = left ? 1 : 2;
    }
    stats->numLeft = numLeft;
    stats->numRight = numRight;
    stats->leftValue = leftValue;
    stats->rightValue = rightValue;
}

RwReal _rpCollBuildAverageTreeDepth(RwInt32 numLeaves)
{
    RWFUNCTION();
    RWASSERTRETM(numLeaves > 0, "numLeaves", 0.0f);
    RwInt32 k = 0;
    while ((numLeaves >> (k + 1)) != 0)
        k++;
    return static_cast<RwReal>(k + 2) - static_cast<RwReal>(RwInt64{1} << (k + 1)) / static_cast<RwReal>(numLeaves);
}

RpCollBSPTree *_rpCollBSPTreeBuild(RwInt32 numVertices, const RwV3d *vertices, RwInt32 numTriangles,
                                   const RwUInt16 *triangles, RwUInt16 *triangleSortMap)
{
    RWFUNCTION();
    RWASSERTRETM(triangleSortMap, "triangleSortMap", static_cast<RpCollBSPTree *>(nullptr));
    if (!BuildArgumentsSound(numVertices, vertices, numTriangles, triangles))
        return nullptr;

    /* BuildDataCreate: every scratch array in one block. */
    const size_t m = static_cast<size_t>(numTriangles);
    const size_t v = static_cast<size_t>(numVertices);
    const size_t maxNodes = 2 * m - 1;
    const size_t size = CarveSize<RwInt32>(m) + CarveSize<RwUInt8>(m) + CarveSize<RwInt32>(v) +
                        CarveSize<RwReal>(v) + CarveSize<RwInt32>(v) + CarveSize<BuildNode>(maxNodes);
    auto *block = static_cast<RwUInt8 *>(RwMalloc(size));
    if (!block)
        return nullptr;
    RwUInt8 *cursor = block;
    Builder b{};
    b.vertices = vertices;
    b.triangles = triangles;
    b.polygons = Carve<RwInt32>(cursor, m);
    b.sides = Carve<RwUInt8>(cursor, m);
    b.vertexStamp = Carve<RwInt32>(cursor, v);
    b.sortValue = Carve<RwReal>(cursor, v);
    b.sortList = Carve<RwInt32>(cursor, v);
    b.nodes = Carve<BuildNode>(cursor, maxNodes);
    for (RwInt32 i = 0; i < numTriangles; i++)
        b.polygons[i] = i;
    std::fill(b.vertexStamp, b.vertexStamp + v, 0);

    NodeData root{};
    RwBBoxInitialize(&root.box, &vertices[0]);
    for (RwInt32 i = 1; i < numVertices; i++)
        RwBBoxAddPoint(&root.box, &vertices[i]);
    root.numPolygons = numTriangles;

    const RwInt32 top = BuildTreeGenerate(b, root);
    RpCollBSPTree *tree = _rpCollBSPTreeCreate(BuildTreeCountLeafNodes(b.nodes, b.numNodes));
    if (tree)
    {
        Flattener f{b.nodes, tree, 0, 0, 0};
        RwUInt8 rootType;
        RwUInt16 rootIndex;
        BuildTreeConvertNodes(f, top, &rootType, &rootIndex);
        RWASSERT(f.iLeaf == tree->numLeafNodes);
        RWASSERT(f.iBranch == tree->numLeafNodes - 1);
        RWASSERT(f.numTotalPolygons == numTriangles);
        for (RwInt32 i = 0; i < numTriangles; i++)
            triangleSortMap[i] = static_cast<RwUInt16>(b.polygons[i]);
    }
    RwFree(block);
    return tree;
}

RpCollisionData *_rpCollisionDataBuild(RwInt32 numVertices, const RwV3d *vertices, RwInt32 numTriangles,
                                       const RwUInt16 *triangles)
{
    RWFUNCTION();
    if (!BuildArgumentsSound(numVertices, vertices, numTriangles, triangles))
        return nullptr;
    const size_t size = sizeof(RpCollisionData) + sizeof(RwUInt16) * static_cast<size_t>(numTriangles);
    auto *data = static_cast<RpCollisionData *>(RwMalloc(size));
    if (!data)
    {
        RWPLUGINERROR(rwID_COLLISPLUGIN, _rpCollisErrorString, E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }
    data->flags = 0;
    data->numTriangles = numTriangles;
    data->triangleMap = reinterpret_cast<RwUInt16 *>(data + 1);
    data->tree = _rpCollBSPTreeBuild(numVertices, vertices, numTriangles, triangles, data->triangleMap);
    if (!data->tree)
    {
        RwFree(data);
        return nullptr;
    }
    return data;
}
