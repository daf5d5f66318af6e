// Meshes and tree helpers for the collision tests: grids, strips, soups and
// degenerate sets from a fixed-seed generator; the subtrees and leaves of a
// tree; and payloads written by hand in the stream form, for hostile reads.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ctbuild.h"
#include "rpcollis.h"

namespace ostelin::test
{

struct Mesh
{
    std::vector<RwV3d> vertices;
    std::vector<RwUInt16> triangles; // rpCOLLTRIANGLESTRIDE fields per triangle
    RwInt32 NumTriangles() const { return static_cast<RwInt32>(triangles.size() / rpCOLLTRIANGLESTRIDE); }
    RwInt32 NumVertices() const { return static_cast<RwInt32>(vertices.size()); }
    void Add(RwUInt16 a, RwUInt16 b, RwUInt16 c) { triangles.insert(triangles.end(), {a, b, c, 0xFFFF}); }
    const RwV3d &Vertex(RwInt32 triangle, RwInt32 k) const
    {
        return vertices[triangles[static_cast<size_t>(triangle) * rpCOLLTRIANGLESTRIDE + k]];
    }
};

// Floats from a fixed seed, without the library's distributions.
class Random
{
  public:
    explicit Random(uint32_t seed) : m_Engine(seed) {}
    float Uniform(float lo, float hi)
    {
        return lo + (hi - lo) * static_cast<float>(m_Engine() >> 8) * (1.0f / 16777216.0f);
    }
    RwV3d Point(float lo, float hi) { return RwV3d{Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)}; }
    uint32_t Next() { return m_Engine(); }

  private:
    std::mt19937 m_Engine;
};

// A height field of nx x nz cells, two triangles each, with bumps from the generator.
Mesh Grid(int nx, int nz, Random &random);
// A winding strip of n triangles.
Mesh Strip(int n, Random &random);
// n separate triangles of random size and place.
Mesh Soup(int n, Random &random);
// Degenerate sets: every vertex at one point; triangles along one line; one triangle
// repeated; a mix of those with ordinary triangles.
std::vector<std::pair<std::string, Mesh>> DegenerateMeshes(Random &random);

// The coordinate at byte offset 0, 4 or 8.
RwReal Coord(const RwV3d &v, RwUInt32 type);

// The map positions covered by the leaves of the subtree (type, index).
std::vector<RwInt32> SubtreePositions(const RpCollBSPTree *tree, RwUInt32 type, RwUInt32 index);
// For each map position, the leaf holding it (-1 when none).
std::vector<RwInt32> LeafOfPosition(const RpCollBSPTree *tree, RwInt32 numTriangles);
// Branches on the deepest root-to-leaf path.
int TreeDepth(const RpCollBSPTree *tree);

// Builds the stream payload of hand-made nodes and map, little-endian.
struct Payload
{
    RwInt32 numLeaves = 1;
    RwInt32 numTriangles = 1;
    std::vector<RpCollBSPBranchNode> branches;
    std::vector<RpCollBSPLeafNode> leaves;
    std::vector<RwUInt32> map;
    std::vector<RwUInt8> Bytes() const;
};

// The payload the writer gives for the data.
std::vector<RwUInt8> WritePayload(const RpCollisionData *data);
// Reads a payload through a memory stream (length = its size unless given).
RpCollisionData *ReadPayload(const std::vector<RwUInt8> &bytes, RwInt32 numOwnerTriangles, RwInt64 length = -1);

} // namespace ostelin::test
