// Animations and models made in the engine and streamed to bytes for the
// character-file tests, fuzz seeds and benchmarks.
#include "CharFileBytes.h"

#include "rtanim.h"

namespace chartest {

namespace {

// Closing a memory stream with an RwMemory hands its buffer and length to the caller, so the bytes
// are copied out before RwFree releases the block. The stream is gone afterwards and must not be
// used again.
std::vector<uint8_t> Drain(RwStream *stream)
{
    RwMemory memory = {};
    RwStreamClose(stream, &memory);
    std::vector<uint8_t> bytes(memory.start, memory.start + memory.length);
    RwFree(memory.start);
    return bytes;
}

// Starting from a null, zero-length block makes the engine allocate the buffer as data is written.
// The descriptor is static so its address outlives this call, and it is emptied on each call.
// Callers turn a null result into an empty vector.
RwStream *OpenWriter()
{
    static RwMemory none = {};
    none = RwMemory{nullptr, 0};
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &none);
}

} // namespace

// With 3 bones and a duration of 2, frames 0 to 2 get time 0 and no previous frame; frames 3 to 5
// get time 2, and frame 4 links back to frame 1. A failed creation gives an empty vector.
std::vector<uint8_t> AnimationBytes(int bones, float duration, float baseY)
{
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, bones * 2, 0, duration);
    if (anim == nullptr)
        return {};
    auto *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    for (int i = 0; i < bones * 2; i++) {
        RpHAnimStdKeyFrame &f = frames[i];
        f.prevFrame = i < bones ? nullptr : &frames[i - bones];
        f.time = i < bones ? 0.0f : duration;
        f.q = RtQuat{{0.0f, 0.0f, 0.0f}, 1.0f};
        // The remainder gives both key frames of a node the same x, its node number, so no node
        // moves over the animation.
        f.t = RwV3d{(float)(i % bones), baseY, 0.0f};
    }
    RwStream *stream = OpenWriter();
    std::vector<uint8_t> bytes;
    if (stream != nullptr) {
        RtAnimAnimationStreamWrite(anim, stream);
        bytes = Drain(stream);
    }
    RtAnimAnimationDestroy(anim);
    return bytes;
}

// The skeleton and the atomics hang on separate children of the root frame. Only the hierarchy's
// root node gets a frame; the other nodes exist just as ids and flags.
std::vector<uint8_t> ModelBytes(int hierarchyNodes, const char *textureName, int atomics)
{
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    RwFrame *bones = nullptr;
    if (hierarchyNodes > 0) {
        bones = RwFrameCreate();
        RwFrameAddChild(root, bones);
        std::vector<RwInt32> ids((size_t)hierarchyNodes);
        std::vector<RwUInt32> flags((size_t)hierarchyNodes, 0);
        for (int i = 0; i < hierarchyNodes; i++)
            ids[(size_t)i] = 1000 + i;
        // A flat skeleton: the root, then leaves below it; every leaf but the last keeps
        // the root's matrix for its next sibling.
        for (int i = 1; i + 1 < hierarchyNodes; i++)
            flags[(size_t)i] = rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX;
        // The last leaf has no sibling to keep the matrix for, so it only pops. Four nodes get 0,
        // push and pop, push and pop, pop; two get 0 and pop; a single node keeps 0.
        if (hierarchyNodes > 1)
            flags[(size_t)hierarchyNodes - 1] = rpHANIMPOPPARENTMATRIX;
        RpHAnimHierarchy *h = RpHAnimHierarchyCreate(hierarchyNodes, flags.data(), ids.data(), 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
        RpHAnimFrameSetHierarchy(bones, h);
        RpHAnimFrameSetID(bones, 1000);
    }
    for (int a = 0; a < atomics; a++) {
        RpGeometry *g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED);
        RpMaterial *m = RpMaterialCreate();
        RpTriangle *t = RpGeometryGetTriangles(g);
        RpGeometryTriangleSetVertexIndices(g, t, 0, 1, 2);
        if (textureName != nullptr) {
            RwTexture *texture = RwTextureCreate(nullptr);
            RwTextureSetName(texture, textureName);
            RpMaterialSetTexture(m, texture);
            // The material holds its own reference by now, so this drops only the one from
            // creation. The material and geometry are released the same way once handed on.
            RwTextureDestroy(texture);
        }
        RpGeometryTriangleSetMaterial(g, t, m);
        RpMaterialDestroy(m);
        RwV3d *v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
        v[0] = RwV3d{0, 0, 0};
        v[1] = RwV3d{1, 0, 0};
        // The atomic's index is the third vertex's z, so the geometries of one clump differ.
        v[2] = RwV3d{0, 1, (float)a};
        RwRGBA *c = RpGeometryGetPreLightColors(g);
        for (int i = 0; i < 3; i++)
            c[i] = RwRGBA{10, 20, 30, 40};
        RwTexCoords *uv = RpGeometryGetVertexTexCoords(g, 1);
        uv[0] = RwTexCoords{0.3f, 0.4f};
        uv[1] = RwTexCoords{0.4f, 0.3f};
        uv[2] = RwTexCoords{0.0f, 1.0f};
        RwSphere sphere;
        RpMorphTargetCalcBoundingSphere(RpGeometryGetMorphTarget(g, 0), &sphere);
        RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(g, 0), &sphere);
        // Unlocking builds the meshes from the triangles and their materials, so both must be set
        // before it.
        RpGeometryUnlock(g);
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, g, 0);
        RpGeometryDestroy(g);
        RwFrame *frame = RwFrameCreate();
        RwFrameAddChild(root, frame);
        RpAtomicSetFrame(atomic, frame);
        RpClumpAddAtomic(clump, atomic);
    }
    RwStream *stream = OpenWriter();
    std::vector<uint8_t> bytes;
    if (stream != nullptr) {
        RpClumpStreamWrite(clump, stream);
        bytes = Drain(stream);
    }
    RpClumpDestroy(clump);
    return bytes;
}

// Needs at least one bone, since bones[0] is read unconditionally. The flags follow the flat
// scheme of ModelBytes: three bones get 0, push and pop, pop.
std::vector<uint8_t> FigureBytes(const std::vector<FigureBone> &bones)
{
    int n = (int)bones.size();
    RpClump *clump = RpClumpCreate();
    RwFrame *root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    RwFrame *rootBone = RwFrameCreate();
    RwFrameAddChild(root, rootBone);
    RwFrameTranslate(rootBone, &bones[0].at, rwCOMBINEREPLACE);
    RpHAnimFrameSetID(rootBone, bones[0].id);
    std::vector<RwInt32> ids;
    std::vector<RwUInt32> flags((size_t)n, rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX);
    flags[0] = 0;
    if (n > 1)
        flags[(size_t)n - 1] = rpHANIMPOPPARENTMATRIX;
    ids.push_back(bones[0].id);
    for (int i = 1; i < n; i++) {
        RwFrame *bone = RwFrameCreate();
        const RwV3d xAxis = {1.0f, 0.0f, 0.0f};
        RwFrameRotate(bone, &xAxis, bones[(size_t)i].turnX, rwCOMBINEREPLACE);
        // Applied after the rotation, so the turn leaves the offset alone: a bone at (0, 1, 0)
        // turned by 90 degrees still sits at (0, 1, 0) from the root bone, only its own axes turn.
        RwFrameTranslate(bone, &bones[(size_t)i].at, rwCOMBINEPOSTCONCAT);
        RpHAnimFrameSetID(bone, bones[(size_t)i].id);
        RwFrameAddChild(rootBone, bone);
        ids.push_back(bones[(size_t)i].id);
    }
    RpHAnimHierarchy *h =
        RpHAnimHierarchyCreate(n, flags.data(), ids.data(), 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimFrameSetHierarchy(rootBone, h);
    // Attaching finds each node's frame by its id below the frame that owns the hierarchy, so the
    // ids, the child frames and RpHAnimFrameSetHierarchy must all come first.
    RpHAnimHierarchyAttach(h);

    RpGeometry *g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
    RpMaterial *m = RpMaterialCreate();
    RpTriangle *t = RpGeometryGetTriangles(g);
    RpGeometryTriangleSetVertexIndices(g, t, 0, 1, 2);
    RpGeometryTriangleSetMaterial(g, t, m);
    RpMaterialDestroy(m);
    RwV3d *v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    v[0] = RwV3d{0, 0, 0};
    v[1] = RwV3d{1, 0, 0};
    v[2] = RwV3d{0, 1, 0};
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(RpGeometryGetMorphTarget(g, 0), &sphere);
    RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(g, 0), &sphere);
    RpGeometryUnlock(g);
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, g, 0);
    RpGeometryDestroy(g);
    // The triangle's frame is a sibling of the root bone, so the bones' transforms do not move it.
    RwFrame *frame = RwFrameCreate();
    RwFrameAddChild(root, frame);
    RpAtomicSetFrame(atomic, frame);
    RpClumpAddAtomic(clump, atomic);

    RwStream *stream = OpenWriter();
    std::vector<uint8_t> bytes;
    if (stream != nullptr) {
        RpClumpStreamWrite(clump, stream);
        bytes = Drain(stream);
    }
    RpClumpDestroy(clump);
    return bytes;
}

} // namespace chartest
