// The players' demo head models: a low-poly head (an egg of rings, the face
// picture wrapped round it: hair, eyes and mouth on the skin) modelled in the
// head's own units (the head frame scales it by about a hundredth, turns its
// y axis up the head bone and its z axis forward, and sets it back a few
// centimetres), skinned to a three-bone hierarchy (neck, jaw, brow), each
// bone with a frame of its own, and the head's 8-second animation in which
// the jaw drops and closes again. The face picture is read from the TEXTURES
// folder.
#include "CharsDemo.h"

#include "rphanim.h"
#include "rpskin.h"
#include "rpworld.h"
#include "rtanim.h"
#include "stdkey.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kHeadLoopSeconds = 8.0f;
// The head's height in its own units, split in three bands, one per bone.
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

// Where the head sits in its own units: the centre of the egg and its half
// sizes across, up and front to back; the head frame puts it over the neck.
constexpr float kHeadCentreY = 14.4f, kHeadCentreZ = 6.4f;
constexpr float kHeadAcross = 8.7f, kHeadUp = 12.2f, kHeadDepth = 10.7f;

// The head: rings from chin to crown, the picture's columns round it (its
// middle column at the front) and its rows from the crown down.
RpGeometry *FaceGeometry(bool low, const char *texture)
{
    const int sides = low ? 6 : 10, rings = low ? 4 : 6;
    const int count = sides * rings + 2, triangles = 2 * sides * (rings - 1) + 2 * sides;
    RpGeometry *g = RpGeometryCreate(count, triangles,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED |
                                         rpGEOMETRYLIGHT | rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMaterial *material = RpMaterialCreate();
    RwTexture *picture = RwTextureCreate(nullptr);
    if (g == nullptr || material == nullptr || picture == nullptr) {
        if (g != nullptr)
            RpGeometryDestroy(g);
        if (material != nullptr)
            RpMaterialDestroy(material);
        if (picture != nullptr)
            RwTextureDestroy(picture);
        return nullptr;
    }
    RwTextureSetName(picture, texture);
    RpMaterialSetTexture(material, picture);
    RwTextureDestroy(picture);
    const RwRGBA white = {255, 255, 255, 255};
    RpMaterialSetColor(material, &white);
    RwV3d *v = g->morphTarget[0].verts;
    RwV3d *n = g->morphTarget[0].normals;
    const float pi = 3.14159265f;
    auto put = [&](int i, float along, float around, float u, float vv) {
        // along: -1 chin .. 1 crown; around: 0 at the front.
        const float ring = std::sqrt(std::max(0.0f, 1.0f - along * along));
        const float x = std::sin(around) * ring, z = std::cos(around) * ring;
        v[i] = RwV3d{x * kHeadAcross, kHeadCentreY + along * kHeadUp, kHeadCentreZ + z * kHeadDepth};
        RwV3d normal = {x / kHeadAcross, along / kHeadUp, z / kHeadDepth};
        const float l = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        n[i] = RwV3d{normal.x / l, normal.y / l, normal.z / l};
        g->texCoords[0][i] = RwTexCoords{u, vv};
        g->preLitLum[i] = RwRGBA{70, 70, 70, 255};
    };
    for (int r = 0; r < rings; r++) {
        const float along = -0.92f + 1.84f * (float)r / (float)(rings - 1);
        for (int k = 0; k < sides; k++) {
            const float around = 2.0f * pi * ((float)k + 0.5f) / (float)sides - pi;
            put(r * sides + k, along, around, ((float)k + 0.5f) / (float)sides, 0.5f - 0.5f * along);
        }
    }
    const int chin = sides * rings, crown = chin + 1;
    put(chin, -1.0f, 0.0f, 0.5f, 1.0f);
    put(crown, 1.0f, 0.0f, 0.5f, 0.0f);
    int t = 0;
    auto tri = [&](int a, int b, int c) {
        RpTriangle *out = &g->triangles[t++];
        RpGeometryTriangleSetVertexIndices(g, out, (RwUInt16)a, (RwUInt16)b, (RwUInt16)c);
        RpGeometryTriangleSetMaterial(g, out, material);
    };
    // Wound counter-clockwise seen from outside.
    for (int r = 0; r + 1 < rings; r++)
        for (int k = 0; k < sides; k++) {
            const int a = r * sides + k, b = r * sides + (k + 1) % sides;
            const int c = (r + 1) * sides + (k + 1) % sides, d = (r + 1) * sides + k;
            tri(a, b, c);
            tri(a, c, d);
        }
    for (int k = 0; k < sides; k++) {
        tri(chin, (k + 1) % sides, k);
        tri(crown, (rings - 1) * sides + k, (rings - 1) * sides + (k + 1) % sides);
    }
    RpMaterialDestroy(material);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &sphere);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &sphere);
    if (t != triangles || RpGeometryUnlock(g) == nullptr) {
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
        int bone = (int)std::max(0.0f, (v[i].y - (kHeadCentreY - kHeadUp)) / kFaceHeight * (float)kDemoHeadBones);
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

Bytes DemoHeadModelBytes(bool low, const char *texture)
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
    RpGeometry *g = FaceGeometry(low, texture);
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

// Three key frames per bone (0, 4 and 8 s); the jaw drops 0.8 units at 4 s.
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
        k.t = RwV3d{0.0f, rest - (node == 1 && key == 1 ? 0.8f : 0.0f), 0.0f};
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

// The face picture: 32 x 32, its columns round the head with the face in the
// middle, its rows from the crown to the chin; hair over the crown and down
// the back, two eyes, brows and a mouth on the skin.
Bytes DemoHeadFacePicture(RwRGBA skin, RwRGBA hair)
{
    const int w = 32, h = 32, row = w * 3, size = 54 + row * h;
    Bytes b(54, 0);
    auto put32 = [&b](size_t at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            b[at + (size_t)i] = (uint8_t)(value >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, (uint32_t)size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, (uint32_t)(row * h));
    const RwRGBA dark = {30, 24, 22, 255}, lips = {(RwUInt8)(skin.red * 3 / 4), (RwUInt8)(skin.green / 2),
                                                  (RwUInt8)(skin.blue / 2), 255};
    // Rows are stored bottom first.
    for (int y = h - 1; y >= 0; y--)
        for (int x = 0; x < w; x++) {
            const float u = ((float)x + 0.5f) / (float)w, v = ((float)y + 0.5f) / (float)h;
            const float side = std::fabs(u - 0.5f);  // 0 at the front, 0.5 at the back
            RwRGBA c = skin;
            if (v < 0.3f || (side > 0.3f && v < 0.72f) || (side > 0.22f && v < 0.42f))
                c = hair;
            else if (v > 0.4f && v < 0.47f && side > 0.03f && side < 0.09f)
                c = dark;  // eyes
            else if (v > 0.35f && v < 0.38f && side > 0.025f && side < 0.1f)
                c = hair;  // brows
            else if (v > 0.66f && v < 0.7f && side < 0.05f)
                c = lips;
            b.push_back(c.blue);
            b.push_back(c.green);
            b.push_back(c.red);
        }
    return b;
}
