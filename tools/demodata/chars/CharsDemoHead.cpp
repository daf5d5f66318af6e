// The players' demo head models: a textured face card modelled in the
// head's own units (the head frame scales it by about a hundredth) and
// skinned to a three-bone hierarchy (neck, jaw, brow), each bone with a frame
// of its own, and the head's 8-second animation in which the jaw drops and
// closes again. The face picture is read from the TEXTURES folder.
#include "CharsDemo.h"

#include "rphanim.h"
#include "rpskin.h"
#include "rpworld.h"
#include "rtanim.h"
#include "stdkey.h"

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kHeadLoopSeconds = 8.0f;
// The face card, in head units.
constexpr float kFaceWidth = 18.0f;
constexpr float kFaceHeight = 24.0f;

Bytes Drain(RwStream *stream)
{
    RwMemory memory = {};
    if (!RwStreamClose(stream, &memory))
        return {};
    Bytes bytes(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

RwStream *OpenWriter()
{
    static RwMemory none;
    none = RwMemory{nullptr, 0};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
}

// The face: one quad (the low model) or a quad per third of the height,
// the picture stretched over the whole card.
RpGeometry *FaceGeometry(bool low)
{
    const int bands = low ? 1 : 3;
    RpGeometry *g =
        RpGeometryCreate(4 * bands, 2 * bands, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED);
    RpMaterial *material = RpMaterialCreate();
    RwTexture *texture = RwTextureCreate(nullptr);
    if (g == nullptr || material == nullptr || texture == nullptr) {
        if (g != nullptr)
            RpGeometryDestroy(g);
        if (material != nullptr)
            RpMaterialDestroy(material);
        if (texture != nullptr)
            RwTextureDestroy(texture);
        return nullptr;
    }
    RwTextureSetName(texture, kDemoHeadTexture);
    RpMaterialSetTexture(material, texture);
    RwTextureDestroy(texture);
    const RwRGBA white = {255, 255, 255, 255};
    RpMaterialSetColor(material, &white);
    RwV3d *v = g->morphTarget[0].verts;
    for (int b = 0; b < bands; b++) {
        float y0 = kFaceHeight * (float)b / (float)bands, y1 = kFaceHeight * (float)(b + 1) / (float)bands;
        float x = kFaceWidth / 2;
        v[4 * b + 0] = RwV3d{-x, y0, 0};
        v[4 * b + 1] = RwV3d{x, y0, 0};
        v[4 * b + 2] = RwV3d{x, y1, 0};
        v[4 * b + 3] = RwV3d{-x, y1, 0};
        float v0 = 1.0f - (float)b / (float)bands, v1 = 1.0f - (float)(b + 1) / (float)bands;
        const RwTexCoords uv[4] = {{0, v0}, {1, v0}, {1, v1}, {0, v1}};
        for (int i = 0; i < 4; i++) {
            g->preLitLum[4 * b + i] = white;
            g->texCoords[0][4 * b + i] = uv[i];
        }
        RpTriangle *t = &g->triangles[2 * b];
        RpGeometryTriangleSetVertexIndices(g, &t[0], (RwUInt16)(4 * b), (RwUInt16)(4 * b + 1), (RwUInt16)(4 * b + 2));
        RpGeometryTriangleSetVertexIndices(g, &t[1], (RwUInt16)(4 * b), (RwUInt16)(4 * b + 2), (RwUInt16)(4 * b + 3));
        RpGeometryTriangleSetMaterial(g, &t[0], material);
        RpGeometryTriangleSetMaterial(g, &t[1], material);
    }
    RpMaterialDestroy(material);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    if (RpGeometryUnlock(g) == nullptr) {
        RpGeometryDestroy(g);
        return nullptr;
    }
    return g;
}

// The face's skin: each vertex follows the bone at or below its height (bone
// i stands i thirds of the face up from the neck); each bone's skin-to-bone
// matrix undoes its rest place.
RpSkin *FaceSkin(const RpGeometry *g)
{
    const int count = RpGeometryGetNumVertices(g);
    const RwV3d *v = g->morphTarget[0].verts;
    std::vector<RwMatrixWeights> weights((size_t)count, RwMatrixWeights{1.0f, 0.0f, 0.0f, 0.0f});
    std::vector<RwUInt32> indices((size_t)count);
    for (int i = 0; i < count; i++) {
        int bone = (int)(v[i].y / kFaceHeight * (float)kDemoHeadBones);
        indices[(size_t)i] = (RwUInt32)(bone < kDemoHeadBones ? bone : kDemoHeadBones - 1);
    }
    std::vector<RwMatrix> inverse((size_t)kDemoHeadBones);
    for (int b = 0; b < kDemoHeadBones; b++) {
        const RwV3d back = {0.0f, -kFaceHeight * (float)b / (float)kDemoHeadBones, 0.0f};
        RwMatrixSetIdentity(&inverse[(size_t)b]);
        RwMatrixTranslate(&inverse[(size_t)b], &back, rwCOMBINEREPLACE);
    }
    return RpSkinCreate(count, kDemoHeadBones, weights.data(), indices.data(), inverse.data());
}

} // namespace

Bytes DemoHeadModelBytes(bool low)
{
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RwFrame *neck = RwFrameCreate();
    if (clump == nullptr || root == nullptr || neck == nullptr)
        return {};
    RpClumpSetFrame(clump, root);
    RwFrameAddChild(root, neck);
    const RwInt32 ids[kDemoHeadBones] = {1, 2, 3};
    const RwUInt32 flags[kDemoHeadBones] = {0, rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX,
                                            rpHANIMPOPPARENTMATRIX};
    RpHAnimFrameSetID(neck, ids[0]);
    for (int i = 1; i < kDemoHeadBones; i++) {
        RwFrame *bone = RwFrameCreate();
        RwV3d at = {0.0f, kFaceHeight * (float)i / (float)kDemoHeadBones, 0.0f};
        RwFrameTranslate(bone, &at, rwCOMBINEREPLACE);
        RpHAnimFrameSetID(bone, ids[i]);
        RwFrameAddChild(neck, bone);
    }
    RpHAnimHierarchy *h =
        RpHAnimHierarchyCreate(kDemoHeadBones, flags, ids, 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimFrameSetHierarchy(neck, h);
    RpHAnimHierarchyAttach(h);
    RpGeometry *g = FaceGeometry(low);
    if (g != nullptr) {
        RpSkin *skin = FaceSkin(g);
        if (skin == nullptr || RpSkinGeometrySetSkin(g, skin) == nullptr) {
            if (skin != nullptr)
                RpSkinDestroy(skin);
            RpGeometryDestroy(g);
            g = nullptr;
        }
    }
    RpAtomic *atomic = RpAtomicCreate();
    RwFrame *frame = RwFrameCreate();
    Bytes bytes;
    if (g != nullptr && atomic != nullptr && frame != nullptr) {
        RpAtomicSetGeometry(atomic, g, 0);
        RwFrameAddChild(root, frame);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(clump, atomic);
        RwStream *stream = OpenWriter();
        if (stream != nullptr && RpClumpStreamWrite(clump, stream) != nullptr)
            bytes = Drain(stream);
        else if (stream != nullptr)
            Drain(stream);
    } else {
        if (atomic != nullptr)
            RpAtomicDestroy(atomic);
        if (frame != nullptr)
            RwFrameDestroy(frame);
    }
    if (g != nullptr)
        RpGeometryDestroy(g);
    RpClumpDestroy(clump);
    return bytes;
}

// Three key frames per bone (0, 4 and 8 s); the jaw drops 2 units at 4 s.
Bytes DemoHeadAnimationBytes()
{
    const int n = kDemoHeadBones;
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 3 * n, 0, kHeadLoopSeconds);
    if (anim == nullptr)
        return {};
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int i = 0; i < 3 * n; i++) {
        RpHAnimStdKeyFrame &k = frames[i];
        int node = i % n, key = i / n;
        k.prevFrame = key == 0 ? nullptr : &frames[i - n];
        k.time = kHeadLoopSeconds * (float)key / 2.0f;
        k.q = RtQuat{{0.0f, 0.0f, 0.0f}, 1.0f};
        float rest = node == 0 ? 0.0f : kFaceHeight * (float)node / (float)n;
        k.t = RwV3d{0.0f, rest - (node == 1 && key == 1 ? 2.0f : 0.0f), 0.0f};
    }
    RwStream *stream = OpenWriter();
    Bytes bytes;
    if (stream != nullptr) {
        if (RtAnimAnimationStreamWrite(anim, stream))
            bytes = Drain(stream);
        else
            Drain(stream);
    }
    RtAnimAnimationDestroy(anim);
    return bytes;
}
