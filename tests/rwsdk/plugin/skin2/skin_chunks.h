// Bytes of skin data as model streams hold it, built from a short
// description, for the stream tests and the fuzz seeds: the geometry
// extension in its current and older forms, the older atomic form, and native
// skin data. Counts written are the description's, so broken variants are one
// field away.
#pragma once

#include <array>
#include <vector>

#include "world_chunk_builder.h"

namespace ostelin::test
{

enum class SkinForm
{
    Current,         // header, used bones, vertices, matrices, split data
    OlderGeometry,   // weight count 0: a skipped word before each matrix, no split data
    OlderAtomic,     // bone-count word, a skipped word, vertices, three skipped words per matrix
};

struct SkinDesc
{
    SkinForm form = SkinForm::Current;
    RwUInt8 numBones = 2;
    RwUInt8 maxWeights = 2;                    // header byte 2 (current form)
    std::vector<RwUInt8> used = {0, 1};        // written as given; header byte 1 is its size
    std::vector<std::array<RwUInt8, 4>> bones; // per vertex
    std::vector<std::array<RwReal, 4>> weights;
    std::vector<std::array<RwUInt32, 16>> matrices;  // raw words; identity when fewer than numBones
    bool setOlderAtomicBones = false;          // the older atomic form's count word: numBones unless set
    RwInt32 olderAtomicBones = 0;
    // Split data (current form).
    RwInt32 splitBoneLimit = 0, splitMeshes = 0, splitRuns = 0;
    std::vector<RwUInt8> splitBlock;           // written as given after the three words
    // Bytes cut from the end of the payload (the sub-chunk's length shrinks with it).
    size_t cut = 0;
};

// The raw words of the identity, with the flags word given.
std::array<RwUInt32, 16> IdentityWords(RwUInt32 flags = 0);
// The payload of a skin sub-chunk.
std::vector<RwUInt8> SkinPayload(const SkinDesc &skin);
// The sub-chunk 0x116 with its header.
std::vector<RwUInt8> SkinSubChunk(const SkinDesc &skin);
// The sub-chunk 0x116 of native skin data: a struct of (platform, bones) with this version stamp.
std::vector<RwUInt8> NativeSkinSubChunk(RwUInt32 platform, RwUInt32 numBones, RwUInt32 stamp = kCurrentStamp);
// A geometry of the description's vertex count (positions along x, normals) carrying these sub-chunks.
GeometryDesc SkinnedGeometryDesc(size_t numVertices, const std::vector<RwUInt8> &extension);
// A stand-alone atomic chunk whose own two-vertex geometry carries a one-bone skin (when asked),
// with these sub-chunks in the atomic's extension.
std::vector<RwUInt8> SkinnedAtomicChunk(bool skinned, const std::vector<RwUInt8> &atomicExtension);
// A right-to-render sub-chunk (0x1F).
std::vector<RwUInt8> RightsSubChunk(RwUInt32 pluginID, RwUInt32 extraData);

} // namespace ostelin::test
