// The skinned characters the skin benchmarks share, so that the blend and the
// drawing are timed on the same data: 3,000 vertices and 40 bones each (half
// the vertices on one bone with weight 1.0, 30% on two, 20% on four), bone
// indices and vertex places drawn from one fixed sequence, and a two-second
// animation in which every bone turns about its own axis.
#pragma once

#include <cmath>
#include <cstring>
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

// The largest distance between what a blend wrote and the atomic's bind-pose vertices moved by its
// skin under its hierarchy's current matrices, computed here in double precision: positions at the
// start of each vertex, stride bytes apart, and normals normalOffset bytes in (negative: none).
// Each bone's matrix is its inverse bind matrix, then the bone's matrix, then the inverse of the
// atomic's world matrix.
inline double BlendError(RpAtomic *atomic, const RwUInt8 *vertices, RwUInt32 stride, RwInt32 normalOffset)
{
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RpSkin *skin = RpSkinGeometryGetSkin(geometry);
    RpHAnimHierarchy *hierarchy = RpSkinAtomicGetHAnimHierarchy(atomic);
    if (!skin || !hierarchy || !hierarchy->pMatrixArray || !vertices)
        return HUGE_VAL;
    const RwMatrix *skinToBone = RpSkinGetSkinToBoneMatrices(skin);
    RwMatrix inverse;
    RwMatrixInvert(&inverse, RwFrameGetLTM(RpAtomicGetFrame(atomic)));
    std::vector<RwMatrix> bones(kBones);
    for (RwInt32 b = 0; b < kBones; b++)
    {
        RwMatrix product;
        RwMatrixMultiply(&product, &skinToBone[b], &hierarchy->pMatrixArray[b]);
        RwMatrixMultiply(&bones[static_cast<size_t>(b)], &product, &inverse);
    }
    const RwMatrixWeights *weights = RpSkinGetVertexBoneWeights(skin);
    const RwUInt32 *indices = RpSkinGetVertexBoneIndices(skin);
    const RpMorphTarget *target = &geometry->morphTarget[0];
    double worst = 0.0;
    for (RwInt32 v = 0; v < kVertices; v++)
    {
        const RwReal w[4] = {weights[v].w0, weights[v].w1, weights[v].w2, weights[v].w3};
        double p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
        for (int k = 0; k < 4; k++)
        {
            if (!(w[k] > 0.0f))
                continue;
            const RwMatrix &m = bones[(indices[v] >> (8 * k)) & 0xFF];
            const RwV3d &q = target->verts[v], &r = target->normals[v];
            p[0] += w[k] * (double(q.x) * m.right.x + double(q.y) * m.up.x + double(q.z) * m.at.x + m.pos.x);
            p[1] += w[k] * (double(q.x) * m.right.y + double(q.y) * m.up.y + double(q.z) * m.at.y + m.pos.y);
            p[2] += w[k] * (double(q.x) * m.right.z + double(q.y) * m.up.z + double(q.z) * m.at.z + m.pos.z);
            n[0] += w[k] * (double(r.x) * m.right.x + double(r.y) * m.up.x + double(r.z) * m.at.x);
            n[1] += w[k] * (double(r.x) * m.right.y + double(r.y) * m.up.y + double(r.z) * m.at.y);
            n[2] += w[k] * (double(r.x) * m.right.z + double(r.y) * m.up.z + double(r.z) * m.at.z);
        }
        RwReal got[3];
        std::memcpy(got, vertices + static_cast<size_t>(v) * stride, sizeof(got));
        for (int i = 0; i < 3; i++)
            worst = std::fmax(worst, std::fabs(got[i] - p[i]));
        if (normalOffset >= 0)
        {
            std::memcpy(got, vertices + static_cast<size_t>(v) * stride + static_cast<size_t>(normalOffset), sizeof(got));
            for (int i = 0; i < 3; i++)
                worst = std::fmax(worst, std::fabs(got[i] - n[i]));
        }
    }
    return worst;
}

// What a blend may differ by from the double-precision places (single-precision sums of a few
// products of magnitude under 10).
inline constexpr double kBlendTolerance = 1e-3;

} // namespace ostelin::bench
