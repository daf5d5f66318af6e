// Bytes of world chunks (0x0B) built from a short description: a tree of
// plane sectors and atomic sectors with their vertices, normals, colours,
// coordinate sets and polygons, and a material list. Counts in the world
// record follow the tree unless a test sets them, so lying, legacy and
// malformed worlds are one field away. For tests, fuzz seeds and benchmarks.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "world_chunk_builder.h"

namespace ostelin::test
{

// One (u, v) pair.
struct UVDesc
{
    RwReal u, v;
};

struct PolygonDesc
{
    RwUInt16 matIndex;
    RwUInt16 v0, v1, v2;
};

// One node of the sector tree: a plane (type 0, 4 or 8 — anything else for malformed ones)
// with two children by index, or an atomic sector.
struct SectorNodeDesc
{
    bool plane = false;
    // Plane sector.
    RwInt32 type = 0;
    RwReal value = 0.0f;
    RwReal leftValue = 0.0f;
    RwReal rightValue = 0.0f;
    int left = -1;
    int right = -1;
    RwUInt32 planeStructSize = 24;    // longer ones are padded with 0xEE
    // Atomic sector.
    RwInt32 materialBase = 0;
    std::vector<RwV3d> vertices;
    std::vector<std::array<RwUInt8, 4>> normals;   // written when the format says
    std::vector<RwRGBA> prelit;                    // written when the format says
    std::vector<std::vector<UVDesc>> texCoords;   // one per set the format says
    std::vector<PolygonDesc> polygons;
    RwBBox tight = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    std::optional<RwInt32> numVertices;   // written instead of the array's size
    std::optional<RwInt32> numPolygons;
    std::vector<RwUInt8> extension;       // sub-chunks of the sector's extension
};

struct WorldDesc
{
    RwUInt32 format = 0x40000000;       // written as given
    std::vector<SectorNodeDesc> nodes = {SectorNodeDesc{}};   // node 0 is the root
    std::vector<MaterialDesc> materials;
    RwV3d invOrigin = {0.0f, 0.0f, 0.0f};
    RwBBox box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    RwUInt32 structVersion = 0x35000;   // 0x34000 or older: the 52-byte record
    RwUInt32 recordPadding = 0;         // bytes of 0xEE after the record
    RwInt32 colSectorSize = 0;
    // Counts written instead of the tree's.
    std::optional<RwInt32> numPolygons, numVertices, numPlaneSectors, numWorldSectors;
    std::vector<RwUInt8> extension;     // sub-chunks of the world's extension
};

// Writes a whole world chunk.
void WriteWorld(ChunkWriter &out, const WorldDesc &world);
// The world chunk's bytes.
std::vector<RwUInt8> WorldChunk(const WorldDesc &world);

} // namespace ostelin::test
