// Meshes, tree helpers and hand-made payloads for the collision tests.
#include "collis_fixtures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "rwbytes.h"

namespace ostelin::test
{

// Builds triangle meshes for collision tests, walks collision trees, and turns tree data into
// stream bytes and back. The mesh builders draw from the caller's Random and advance its state, so
// the order of the calls decides the shapes. The tree helpers follow (type, index) pairs down to
// leaves, which give runs of map positions. Payload::Bytes packs its fields by hand, while
// WritePayload and ReadPayload go through the collision stream functions over memory.
Mesh Grid(int nx, int nz, Random &random)
{
    Mesh mesh;
    for (int z = 0; z <= nz; z++)
        for (int x = 0; x <= nx; x++)
            mesh.vertices.push_back(RwV3d{static_cast<RwReal>(x), random.Uniform(-0.2f, 0.2f), static_cast<RwReal>(z)});
    // Vertices lie row by row along x, so one step in z is nx + 1 indices. With nx = 2, the cell x
    // = 1, z = 1 has a = 4, b = 5, c = 7, d = 8. Indices are 16 bits wide, so (nx + 1) * (nz + 1)
    // must not exceed 65536.
    const int row = nx + 1;
    for (int z = 0; z < nz; z++)
        for (int x = 0; x < nx; x++)
        {
            const auto a = static_cast<RwUInt16>(z * row + x);
            const auto b = static_cast<RwUInt16>(a + 1);
            const auto c = static_cast<RwUInt16>(a + row);
            const auto d = static_cast<RwUInt16>(c + 1);
            mesh.Add(a, c, b);
            mesh.Add(b, c, d);
        }
    return mesh;
}

Mesh Strip(int n, Random &random)
{
    Mesh mesh;
    for (int i = 0; i < n + 2; i++)
    {
        const float s = static_cast<float>(i) * 0.3f;
        const float side = (i % 2) ? 0.5f : -0.5f;
        mesh.vertices.push_back(
            RwV3d{std::cos(s * 0.2f) * s + side, random.Uniform(0.0f, 0.1f) + 0.05f * s, std::sin(s * 0.2f) * s});
    }
    // Neighbours share two vertices, hence n + 2 vertices for n triangles. The order is not
    // swapped on odd triangles, so the winding alternates along the strip.
    for (int i = 0; i < n; i++)
        mesh.Add(static_cast<RwUInt16>(i), static_cast<RwUInt16>(i + 1), static_cast<RwUInt16>(i + 2));
    return mesh;
}

Mesh Soup(int n, Random &random)
{
    Mesh mesh;
    for (int i = 0; i < n; i++)
    {
        const RwV3d centre = random.Point(-20, 20);
        const float size = random.Uniform(0.1f, 3.0f);
        for (int k = 0; k < 3; k++)
        {
            const RwV3d offset = random.Point(-size, size);
            mesh.vertices.push_back(RwV3d{centre.x + offset.x, centre.y + offset.y, centre.z + offset.z});
        }
        // Triangles share no vertices, so 16-bit indices limit n to 21845.
        mesh.Add(static_cast<RwUInt16>(3 * i), static_cast<RwUInt16>(3 * i + 1), static_cast<RwUInt16>(3 * i + 2));
    }
    return mesh;
}

std::vector<std::pair<std::string, Mesh>> DegenerateMeshes(Random &random)
{
    std::vector<std::pair<std::string, Mesh>> meshes;
    {
        Mesh point;
        point.vertices.assign(12, RwV3d{1, 2, 3});
        for (int i = 0; i < 10; i++)
            point.Add(static_cast<RwUInt16>(i), static_cast<RwUInt16>(i + 1), static_cast<RwUInt16>(i + 2));
        meshes.emplace_back("one point", point);
    }
    {
        Mesh line;
        for (int i = 0; i < 40; i++)
            line.vertices.push_back(RwV3d{static_cast<RwReal>(i), 2.0f * i, -static_cast<RwReal>(i)});
        for (int i = 0; i < 38; i++)
            line.Add(static_cast<RwUInt16>(i), static_cast<RwUInt16>(i + 1), static_cast<RwUInt16>(i + 2));
        meshes.emplace_back("collinear", line);
    }
    {
        Mesh repeated;
        repeated.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int i = 0; i < 30; i++)
            repeated.Add(0, 1, 2);
        meshes.emplace_back("one triangle repeated", repeated);
    }
    {
        Mesh mixed = Soup(60, random);
        const auto base = static_cast<RwUInt16>(mixed.vertices.size());
        mixed.vertices.push_back(RwV3d{5, 5, 5});
        mixed.vertices.push_back(RwV3d{6, 5, 5});
        // Even i gives base, base, base + 1, a sliver without area; odd i gives base three times,
        // a single point. With the soup's 60 the mesh has 100 triangles.
        for (int i = 0; i < 40; i++)
            mixed.Add(base, base, static_cast<RwUInt16>(i % 2 ? base : base + 1));
        meshes.emplace_back("soup with a heap of slivers", mixed);
    }
    return meshes;
}

RwReal Coord(const RwV3d &v, RwUInt32 type) { return type == 0 ? v.x : (type == 4 ? v.y : v.z); }

// Walks depth first, left before right, so positions come in leaf order, not sorted. Starting at a
// leaf gives just its own run.
std::vector<RwInt32> SubtreePositions(const RpCollBSPTree *tree, RwUInt32 type, RwUInt32 index)
{
    std::vector<RwInt32> positions;
    std::function<void(RwUInt32, RwUInt32)> visit = [&](RwUInt32 t, RwUInt32 i) {
        if (t == rpCOLLBSP_LEAF_NODE)
        {
            const RpCollBSPLeafNode &leaf = tree->leafNodes[i];
            for (int k = 0; k < leaf.numPolygons; k++)
                positions.push_back(leaf.firstPolygon + k);
            return;
        }
        const RpCollBSPBranchNode &branch = tree->branchNodes[i];
        visit(branch.leftType, branch.leftNode);
        visit(branch.rightType, branch.rightNode);
    };
    visit(type, index);
    return positions;
}

// Positions are not range checked: numTriangles must exceed every firstPolygon + k in the tree. If
// two leaves claim a position, the later one wins.
std::vector<RwInt32> LeafOfPosition(const RpCollBSPTree *tree, RwInt32 numTriangles)
{
    std::vector<RwInt32> leafOf(static_cast<size_t>(numTriangles), -1);
    for (RwInt32 i = 0; i < tree->numLeafNodes; i++)
        for (int k = 0; k < tree->leafNodes[i].numPolygons; k++)
            leafOf[tree->leafNodes[i].firstPolygon + k] = i;
    return leafOf;
}

int TreeDepth(const RpCollBSPTree *tree)
{
    std::function<int(RwUInt32, RwUInt32)> depth = [&](RwUInt32 t, RwUInt32 i) -> int {
        if (t == rpCOLLBSP_LEAF_NODE)
            return 0;
        const RpCollBSPBranchNode &branch = tree->branchNodes[i];
        return 1 + std::max(depth(branch.leftType, branch.leftNode), depth(branch.rightType, branch.rightNode));
    };
    return tree->branchNodes ? depth(rpCOLLBSP_BRANCH_NODE, 0) : 0;
}

std::vector<RwUInt8> Payload::Bytes() const
{
    // The header counts below come from the fields, not from the vector sizes, so a payload can
    // claim more or less than it carries. One branch, two leaves and two map entries take 8 + 16 +
    // 8 + 8 = 40 bytes.
    std::vector<RwUInt8> bytes(8 + 16 * branches.size() + 4 * leaves.size() + 4 * map.size());
    RwUInt8 *p = bytes.data();
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(numLeaves));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(numTriangles));
    for (const RpCollBSPBranchNode &b : branches)
    {
        // Three fields share one word: type 4, leftType 1 and rightType 2 give 0x00040102.
        _rwBytesPutUInt32(p, (static_cast<RwUInt32>(b.type) << 16) | (static_cast<RwUInt32>(b.leftType) << 8) | b.rightType);
        _rwBytesPutUInt32(p, (static_cast<RwUInt32>(b.leftNode) << 16) | b.rightNode);
        _rwBytesPutReal(p, b.leftValue);
        _rwBytesPutReal(p, b.rightValue);
    }
    for (const RpCollBSPLeafNode &l : leaves)
        _rwBytesPutUInt32(p, (static_cast<RwUInt32>(l.numPolygons) << 16) | l.firstPolygon);
    for (RwUInt32 entry : map)
        _rwBytesPutUInt32(p, entry);
    return bytes;
}

std::vector<RwUInt8> WritePayload(const RpCollisionData *data)
{
    RwMemory none{};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
    if (!stream)
        return {};
    const bool written = _rpCollisionDataStreamWrite(data, stream) != nullptr;
    RwMemory result{};
    // Closing the stream hands over the written block, so the copy and the free have to come after
    // it.
    RwStreamClose(stream, &result);
    std::vector<RwUInt8> bytes;
    if (written && result.start)
        bytes.assign(result.start, result.start + result.length);
    RwFree(result.start);
    return bytes;
}

RpCollisionData *ReadPayload(const std::vector<RwUInt8> &bytes, RwInt32 numOwnerTriangles, RwInt64 length)
{
    std::vector<RwUInt8> copy = bytes;
    RwMemory memory{copy.data(), static_cast<RwUInt32>(copy.size())};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream)
        return nullptr;
    // A length of 0 or more is passed on as given, so a test can claim a size other than the real
    // one.
    RpCollisionData *data = _rpCollisionDataStreamRead(
        stream, static_cast<RwUInt32>(length < 0 ? static_cast<RwInt64>(bytes.size()) : length), numOwnerTriangles);
    RwStreamClose(stream, nullptr);
    return data;
}

} // namespace ostelin::test
