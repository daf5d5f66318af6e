// Where each vertex of a character's skinned figure stands in the world, as
// his bones' frames pose it now (the skin's four weights per vertex): what
// the screen shows of his body, for tests that ask where a body reaches.
#pragma once

#include <vector>

#include "AnimChar.h"
#include "rpskin.h"

inline std::vector<RwV3d> SkinnedVertices(CAnimChar *character)
{
    std::vector<RwV3d> out;
    RpAtomic *atomic = character->GetAtomic(0);
    RpHAnimHierarchy *h = character->GetSkinHierarchy();
    RpGeometry *g = atomic != nullptr ? RpAtomicGetGeometry(atomic) : nullptr;
    RpSkin *skin = g != nullptr ? RpSkinGeometryGetSkin(g) : nullptr;
    if (skin == nullptr || h == nullptr)
        return out;
    const RwMatrix *toBone = RpSkinGetSkinToBoneMatrices(skin);
    const RwMatrixWeights *weights = RpSkinGetVertexBoneWeights(skin);
    const RwUInt32 *indices = RpSkinGetVertexBoneIndices(skin);
    const RwV3d *verts = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    for (int i = 0; i < RpGeometryGetNumVertices(g); i++) {
        const float w[4] = {weights[i].w0, weights[i].w1, weights[i].w2, weights[i].w3};
        RwV3d sum = {0.0f, 0.0f, 0.0f};
        for (int j = 0; j < 4; j++) {
            if (w[j] == 0.0f)
                continue;
            const int node = static_cast<int>((indices[i] >> (8 * j)) & 0xff);
            RwMatrix m;
            RwMatrixMultiply(&m, &toBone[node], RwFrameGetLTM(h->pNodeInfo[node].pFrame));
            const RwV3d &v = verts[i];
            const RwV3d p = {v.x * m.right.x + v.y * m.up.x + v.z * m.at.x + m.pos.x,
                             v.x * m.right.y + v.y * m.up.y + v.z * m.at.y + m.pos.y,
                             v.x * m.right.z + v.y * m.up.z + v.z * m.at.z + m.pos.z};
            sum = {sum.x + w[j] * p.x, sum.y + w[j] * p.y, sum.z + w[j] * p.z};
        }
        out.push_back(sum);
    }
    return out;
}
