// Skinned tubes (see skin_gl_scene.h).
#include "skin_gl_scene.h"

#include <cmath>

namespace ostelin::test
{

namespace
{

// Builds a tube along +x in a bind pose with its skin, makes a matching bone hierarchy, and writes
// joint angles into that hierarchy as matrices. The geometry's inverse bone matrices and the
// pose's matrices rest on the same layout, bone b starting at x = b * boneLength, so both must be
// given the same shape. The pose call needs a hierarchy made beforehand and can be repeated, since
// it recomputes every slot from the angles alone.
constexpr RwReal kPi = 3.14159265f;

// The translation is written straight into pos, so RwMatrixUpdate has to follow: the matrix would
// otherwise still be flagged as identity and the offset could be skipped.
RwMatrix Moved(RwV3d pos)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = pos;
    RwMatrixUpdate(&m);
    return m;
}

} // namespace

// Needs at least one bone, a non-zero bone length and two rings, because the ring spacing divides
// by rings - 1. Vertex numbers must also fit the 16-bit triangle indices.
RpGeometry *SkinTubeCreate(const SkinTubeShape &shape, RwRGBA colour)
{
    const RwInt32 numVertices = shape.rings * shape.segments;
    const RwInt32 numTriangles = 2 * shape.segments * (shape.rings - 1);
    RpGeometry *geometry = RpGeometryCreate(numVertices, numTriangles,
                                            rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                                rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMaterial *material = RpMaterialCreate();
    if (!geometry || !material)
    {
        RpGeometryDestroy(geometry);
        RpMaterialDestroy(material);
        return nullptr;
    }
    RpMaterialSetColor(material, &colour);

    const RwReal length = shape.boneLength * static_cast<RwReal>(shape.numBones);
    std::vector<RwMatrixWeights> weights(static_cast<size_t>(numVertices));
    std::vector<RwUInt32> bones(static_cast<size_t>(numVertices));
    RpMorphTarget *target = &geometry->morphTarget[0];
    for (RwInt32 ring = 0; ring < shape.rings; ring++)
    {
        const RwReal x = length * static_cast<RwReal>(ring) / static_cast<RwReal>(shape.rings - 1);
        const RwReal along = x / shape.boneLength;
        RwInt32 bone = static_cast<RwInt32>(std::floor(along));
        // Only an exact hit on an inner joint is blended. With the default shape, rings 4 and 5
        // lie at 0.89 and 1.11 bone lengths, so they follow bones 0 and 1 outright and no ring is
        // shared.
        const bool onJoint = bone > 0 && bone < shape.numBones && along == static_cast<RwReal>(bone);
        // The last ring lies at numBones bone lengths, one past the last bone's index, so it is
        // pulled back to that bone.
        if (bone >= shape.numBones)
            bone = shape.numBones - 1;
        for (RwInt32 s = 0; s < shape.segments; s++)
        {
            const RwReal angle = 2.0f * kPi * static_cast<RwReal>(s) / static_cast<RwReal>(shape.segments);
            const auto i = static_cast<size_t>(ring * shape.segments + s);
            target->normals[i] = {0, std::cos(angle), std::sin(angle)};
            target->verts[i] = {x, shape.radius * std::cos(angle), shape.radius * std::sin(angle)};
            weights[i] = onJoint ? RwMatrixWeights{0.5f, 0.5f, 0, 0} : RwMatrixWeights{1, 0, 0, 0};
            // Bone indices are packed a byte each, lowest byte first, in the order of the weights:
            // the joint between bones 0 and 1 gives 0x0100.
            bones[i] = onJoint ? static_cast<RwUInt32>(bone - 1) | static_cast<RwUInt32>(bone) << 8
                               : static_cast<RwUInt32>(bone);
        }
    }
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    RwInt32 t = 0;
    for (RwInt32 ring = 0; ring + 1 < shape.rings; ring++)
        for (RwInt32 s = 0; s < shape.segments; s++)
        {
            const auto a = static_cast<RwUInt16>(ring * shape.segments + s);
            // The modulo closes the ring: with 10 segments, s = 9 joins back to the ring's vertex
            // 0.
            const auto b = static_cast<RwUInt16>(ring * shape.segments + (s + 1) % shape.segments);
            const auto c = static_cast<RwUInt16>(a + shape.segments);
            const auto d = static_cast<RwUInt16>(b + shape.segments);
            // Both triangles of the quad wind so that their normals point out of the tube.
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], a, b, c);
            RpGeometryTriangleSetMaterial(geometry, &triangles[t++], material);
            RpGeometryTriangleSetVertexIndices(geometry, &triangles[t], b, d, c);
            RpGeometryTriangleSetMaterial(geometry, &triangles[t++], material);
        }
    RpMaterialDestroy(material); // the geometry's material list holds it now
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(target, &sphere);
    RpMorphTargetSetBoundingSphere(target, &sphere);
    // Unlocking builds the meshes from the triangles, so it comes after their indices and
    // materials are set.
    RpGeometryUnlock(geometry);

    std::vector<RwMatrix> inverse;
    // Each inverse matrix carries its bone's start to the origin, bone 1 of the default shape by
    // -2 in x, so the pose matrix turns vertices about the joint.
    for (RwInt32 b = 0; b < shape.numBones; b++)
        inverse.push_back(Moved({-shape.boneLength * static_cast<RwReal>(b), 0, 0}));
    RpSkin *skin = RpSkinCreate(numVertices, shape.numBones, weights.data(), bones.data(), inverse.data());
    if (!skin || !RpSkinGeometrySetSkin(geometry, skin))
    {
        RpSkinDestroy(skin);
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

RpHAnimHierarchy *SkinTubeHierarchyCreate(RwInt32 numBones)
{
    std::vector<RwUInt32> flags(static_cast<size_t>(numBones), 0);
    std::vector<RwInt32> ids(static_cast<size_t>(numBones));
    for (RwInt32 i = 0; i < numBones; i++)
        ids[static_cast<size_t>(i)] = i + 1;
    RpHAnimHierarchy *hierarchy = RpHAnimHierarchyCreate(numBones, flags.data(), ids.data(),
                                                         rpHANIMHIERARCHYLOCALSPACEMATRICES,
                                                         sizeof(RpHAnimStdInterpFrame));
    // Identity is only a starting value that puts every bone's start at the origin; SkinTubePose
    // spaces the bones along the chain.
    if (hierarchy)
        for (RwInt32 i = 0; i < numBones; i++)
            RwMatrixSetIdentity(&hierarchy->pMatrixArray[i]);
    return hierarchy;
}

void SkinTubePose(RpHAnimHierarchy *hierarchy, const SkinTubeShape &shape, const std::vector<RwReal> &degrees)
{
    const RwV3d z = {0, 0, 1};
    RwMatrix previous;
    RwMatrixSetIdentity(&previous);
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
    {
        // Bone i turns about its own start, which lies at the previous bone's end.
        RwMatrix local;
        // Joints beyond the end of degrees stay straight.
        const RwReal angle = static_cast<size_t>(i) < degrees.size() ? degrees[static_cast<size_t>(i)] : 0.0f;
        RwMatrixRotate(&local, &z, angle, rwCOMBINEREPLACE);
        const RwV3d start = {i == 0 ? 0.0f : shape.boneLength, 0, 0};
        // Applied after the rotation, so the offset to the joint is not itself turned.
        RwMatrixTranslate(&local, &start, rwCOMBINEPOSTCONCAT);
        RwMatrix *slot = &hierarchy->pMatrixArray[i];
        if (i == 0)
            *slot = local;
        else
            RwMatrixMultiply(slot, &local, &previous);
        RwMatrixUpdate(slot);
        previous = *slot;
    }
}

} // namespace ostelin::test
