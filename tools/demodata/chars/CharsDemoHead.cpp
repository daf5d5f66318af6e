// The players' demo head models: a face card modelled in the head's own
// units (the head frame scales it by about a hundredth) on a three-bone
// hierarchy (neck, jaw, brow), each bone with a frame of its own, and the
// head's 8-second animation in which the jaw drops and closes again.
#include "CharsDemo.h"

#include "rphanim.h"
#include "rpworld.h"
#include "rtanim.h"
#include "stdkey.h"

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

// The face: one quad (the low model) or a quad per third of the height.
RpGeometry *FaceGeometry(bool low)
{
    const int bands = low ? 1 : 3;
    RpGeometry *g = RpGeometryCreate(4 * bands, 2 * bands, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT);
    RpMaterial *material = RpMaterialCreate();
    if (g == nullptr || material == nullptr) {
        if (g != nullptr)
            RpGeometryDestroy(g);
        if (material != nullptr)
            RpMaterialDestroy(material);
        return nullptr;
    }
    const RwRGBA skin = {224, 172, 140, 255};
    RpMaterialSetColor(material, &skin);
    RwV3d *v = g->morphTarget[0].verts;
    for (int b = 0; b < bands; b++) {
        float y0 = kFaceHeight * (float)b / (float)bands, y1 = kFaceHeight * (float)(b + 1) / (float)bands;
        float x = kFaceWidth / 2;
        v[4 * b + 0] = RwV3d{-x, y0, 0};
        v[4 * b + 1] = RwV3d{x, y0, 0};
        v[4 * b + 2] = RwV3d{x, y1, 0};
        v[4 * b + 3] = RwV3d{-x, y1, 0};
        for (int i = 0; i < 4; i++)
            g->preLitLum[4 * b + i] = skin;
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
