// The skinned characters the skin benchmarks share, so that the blend and the
// drawing are timed on the same data: 3,000 vertices and 40 bones each (half
// the vertices on one bone with weight 1.0, 30% on two, 20% on four), bone
// indices and vertex places drawn from one fixed sequence, and a two-second
// animation in which every bone turns about its own axis.
#pragma once

#include <vector>

#include "skinpriv.h"

namespace ostelin::bench
{

inline constexpr RwInt32 kVertices = 3000;
inline constexpr RwInt32 kBones = 40;
inline constexpr RwInt32 kKeysPerBone = 30;
inline constexpr RwReal kDuration = 2.0f;

// The fixed sequence (a linear congruential step, top 24 bits).
inline RwUInt32 Next(RwUInt32 &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Every bone turns about its own axis, keys at the same times for every bone.
inline RtAnimAnimation *MakeAnimation()
{
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, kBones * kKeysPerBone, 0, kDuration);
    if (!anim)
        return nullptr;
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (RwInt32 k = 0; k < kKeysPerBone; k++)
        for (RwInt32 b = 0; b < kBones; b++)
        {
            RpHAnimStdKeyFrame &f = frames[k * kBones + b];
            f.prevFrame = k ? &frames[(k - 1) * kBones + b] : nullptr;
            f.time = kDuration * static_cast<RwReal>(k) / (kKeysPerBone - 1);
            const RwV3d axis{1.0f, static_cast<RwReal>(b % 7), static_cast<RwReal>(b % 3)};
            RtQuatInit(&f.q, 0, 0, 0, 1);
            RtQuatRotate(&f.q, &axis, 9.0f * static_cast<RwReal>(k + b), rwCOMBINEREPLACE);
            f.t = {0.0f, 0.1f, 0.0f};
        }
    return anim;
}

// The places and normals of one character's vertices, drawn from the sequence at seed.
inline void FillVertices(RpMorphTarget *target, RwUInt32 &seed)
{
    for (RwInt32 v = 0; v < kVertices; v++)
    {
        target->verts[v] = {static_cast<RwReal>(Next(seed) % 1000) / 1000.0f,
                            static_cast<RwReal>(Next(seed) % 4000) / 1000.0f, 0.1f * static_cast<RwReal>(v % 5)};
        target->normals[v] = {0.0f, 0.6f, 0.8f};
    }
}

// The skin of one character: bone indices drawn from the sequence, inverse bind matrices that
// undo each bone's rest place along y.
inline RpSkin *MakeSkin(RwUInt32 seed)
{
    std::vector<RwMatrixWeights> weights(kVertices);
    std::vector<RwUInt32> indices(kVertices);
    for (RwInt32 v = 0; v < kVertices; v++)
    {
        if (v < kVertices / 2)
            weights[static_cast<size_t>(v)] = {1.0f, 0, 0, 0};
        else if (v < kVertices * 8 / 10)
            weights[static_cast<size_t>(v)] = {0.6f, 0.4f, 0, 0};
        else
            weights[static_cast<size_t>(v)] = {0.4f, 0.3f, 0.2f, 0.1f};
        RwUInt32 word = 0;
        for (int k = 0; k < 4; k++)
            word |= (Next(seed) % kBones) << (8 * k);
        indices[static_cast<size_t>(v)] = word;
    }
    std::vector<RwMatrix> inverse(kBones);
    for (RwInt32 b = 0; b < kBones; b++)
    {
        RwMatrixSetIdentity(&inverse[static_cast<size_t>(b)]);
        inverse[static_cast<size_t>(b)].pos = {0.0f, -0.1f * static_cast<RwReal>(b + 1), 0.0f};
        RwMatrixUpdate(&inverse[static_cast<size_t>(b)]);
    }
    return RpSkinCreate(kVertices, kBones, weights.data(), indices.data(), inverse.data());
}

} // namespace ostelin::bench
