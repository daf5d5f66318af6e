// Bytes of the world's model chunks built from a short description, for
// tests, fuzz seeds and benchmarks (it needs no GoogleTest).
//
// ChunkWriter writes little-endian words and nested chunks whose sizes are
// patched when they end. The Write... helpers write whole chunks from
// descriptions: frame lists (0x0E), lights (0x12), material lists (0x08),
// geometries (0x0F), atomics (0x14) and clumps (0x10) with their geometry
// lists (0x1A). Every
// description can say how to break its chunk (struct length, stamps, raw
// extension bytes) so malformed and legacy variants are one field away.
#pragma once

#include <cstddef>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

// The stamp a chunk header carries for a library version and build.
RwUInt32 ChunkStamp(RwUInt32 version, RwUInt32 build = 0xFFFF);

// The stamp every writer of the engine uses (version 0x35000, build 0xFFFF).
inline constexpr RwUInt32 kCurrentStamp = 0x1400FFFFu;

class ChunkWriter
{
  public:
    ChunkWriter &U8(RwUInt8 value);
    ChunkWriter &U16(RwUInt16 value);
    ChunkWriter &U32(RwUInt32 value);
    ChunkWriter &Real(RwReal value);
    ChunkWriter &V3d(const RwV3d &value);
    ChunkWriter &Fill(size_t count, RwUInt8 value);
    ChunkWriter &Raw(const std::vector<RwUInt8> &bytes);

    // A header with the size given, for chunks whose size is not what they hold.
    ChunkWriter &Header(RwUInt32 type, RwUInt32 size, RwUInt32 stamp = kCurrentStamp);
    // Opens a chunk; its size is patched by the matching End.
    ChunkWriter &Begin(RwUInt32 type, RwUInt32 stamp = kCurrentStamp);
    ChunkWriter &End();
    // An extension chunk holding the bytes given (its sub-chunks, headers included).
    ChunkWriter &Extension(const std::vector<RwUInt8> &subChunks = {});

    size_t Size() const { return bytes.size(); }

    std::vector<RwUInt8> bytes;

  private:
    std::vector<size_t> m_Open;  // offsets of the headers of open chunks
};

// One frame of a frame list, as stored.
struct FrameDesc
{
    RwV3d right = {1.0f, 0.0f, 0.0f};
    RwV3d up = {0.0f, 1.0f, 0.0f};
    RwV3d at = {0.0f, 0.0f, 1.0f};
    RwV3d pos = {0.0f, 0.0f, 0.0f};
    RwInt32 parent = -1;              // index of an earlier frame, -1 for the root
    RwUInt32 matrixFlags = 0x3;
};

// One light chunk, as stored; the defaults are what a new light writes.
struct LightDesc
{
    RwReal radius = 0.0f;
    RwReal red = 1.0f;
    RwReal green = 1.0f;
    RwReal blue = 1.0f;
    RwReal minusCosAngle = 1.0f;
    RwUInt16 flags = 3;
    RwUInt16 type = 0x80;
    // How the chunk is broken or aged.
    RwUInt32 structSize = 24;         // bytes of the struct payload: cut short, or padded with 0xEE
    RwUInt32 structStamp = kCurrentStamp;
    std::vector<RwUInt8> extension;   // sub-chunks of the extension chunk
    bool withExtension = true;
};

// One material of a material list, as stored: a 28-byte struct, or an old 16-byte one without
// coefficients (which takes the defaults in force when read).
struct MaterialDesc
{
    RwRGBA color = {255, 255, 255, 255};
    RwReal ambient = 1.0f;
    RwReal specular = 1.0f;
    RwReal diffuse = 1.0f;
    RwUInt32 structSize = 28;
    RwUInt32 stamp = kCurrentStamp;
};

// One morph target of a geometry chunk, as stored.
struct MorphTargetDesc
{
    RwSphere sphere = {{0.0f, 0.0f, 0.0f}, 1.0f};
    RwUInt32 positionsPresent = 1;
    RwUInt32 normalsPresent = 0;
    std::vector<RwV3d> positions;     // written when present (as many as given)
    std::vector<RwV3d> normals;
};

// One triangle as stored: vertex indices and material index.
struct TriangleDesc
{
    RwUInt16 v0, v1, v2;
    RwInt16 matIndex;
};

// One geometry chunk, as stored. Counts written are the given ones when set (>= -1 for a
// broken header), else derived from the arrays.
struct GeometryDesc
{
    RwUInt32 format = 0x00000002;     // flags with the set count in bits 16-23
    RwInt32 numVertices = 0;
    std::vector<RwRGBA> prelit;                        // written as given
    std::vector<std::vector<RwReal>> texCoordSets;     // u, v pairs per set, written as given
    std::vector<TriangleDesc> triangles;
    std::vector<MorphTargetDesc> morphTargets = {MorphTargetDesc{}};
    std::vector<MaterialDesc> materials;
    // How the chunk is broken or aged.
    bool setNumTriangles = false;
    RwInt32 numTriangles = 0;
    bool setNumMorphTargets = false;
    RwInt32 numMorphTargets = 0;
    RwUInt32 structVersion = 0x35000;       // 0x34000 or older: the coefficients follow the header
    RwSurfaceProperties coefficients = {1.0f, 1.0f, 1.0f};
    RwInt64 structSizeDelta = 0;            // added to the struct's length: cut short, or padded with 0xEE
    RwUInt32 matListVersion = 0x35000;
    std::vector<RwUInt8> extension;         // sub-chunks of the extension chunk
};

// Writes a whole material list chunk (0x08): every material new (index -1).
void WriteMaterialList(ChunkWriter &out, const std::vector<MaterialDesc> &materials,
                       RwUInt32 stamp = kCurrentStamp);
// Writes a whole geometry chunk (0x0F).
void WriteGeometry(ChunkWriter &out, const GeometryDesc &geometry);

// Writes a whole frame list chunk (0x0E) with an empty extension per frame.
void WriteFrameList(ChunkWriter &out, const std::vector<FrameDesc> &frames);
// Writes a whole light chunk (0x12).
void WriteLight(ChunkWriter &out, const LightDesc &light);
// Writes what follows a light chunk's header (what RpLightStreamRead reads).
void WriteLightContents(ChunkWriter &out, const LightDesc &light);

// One atomic chunk, as stored.
struct AtomicDesc
{
    RwUInt32 frameIndex = 0;
    RwUInt32 geometryIndex = 0;
    RwUInt32 flags = 0x05;
    RwUInt32 unused = 0;
    RwUInt32 structSize = 16;         // cut short, or padded with 0xEE
    bool withGeometry = false;        // a geometry chunk of its own (for an empty geometry list)
    GeometryDesc geometry;
    std::vector<RwUInt8> extension;   // sub-chunks of the extension chunk
};

// A light of a clump: its frame index and chunk.
struct ClumpLightDesc
{
    RwUInt32 frameIndex = 0;
    LightDesc light;
};

// One clump chunk, as stored. The struct's counts are the arrays' sizes unless set.
struct ClumpDesc
{
    std::vector<FrameDesc> frames = {FrameDesc{}};
    std::vector<GeometryDesc> geometries;
    std::vector<AtomicDesc> atomics;
    std::vector<ClumpLightDesc> lights;
    // How the chunk is broken or aged.
    RwUInt32 structVersion = 0x35000;     // 0x33000 or older: only the atomic count
    RwInt64 structSize = -1;              // -1: 12 bytes, or 4 for the old form; else cut or padded
    bool setCounts = false;
    RwInt32 numAtomics = 0, numLights = 0, numCameras = 0;
    bool setGeometryCount = false;
    RwInt32 geometryCount = 0;
    bool withGeometryList = true;
    std::vector<RwUInt8> extension;
};

// Writes a whole atomic chunk (0x14).
void WriteAtomic(ChunkWriter &out, const AtomicDesc &atomic);
// Writes a whole clump chunk (0x10).
void WriteClump(ChunkWriter &out, const ClumpDesc &clump);

// The bytes after the first chunk header of a chunk (what a reader called after the caller
// found the chunk sees).
std::vector<RwUInt8> ChunkContents(const std::vector<RwUInt8> &chunk);

} // namespace ostelin::test
