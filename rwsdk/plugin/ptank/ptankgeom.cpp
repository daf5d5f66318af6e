/* The geometry back end: a tank drawn as an ordinary geometry of four
 * vertices and two triangles a particle, refreshed in place through the
 * geometry's locks. The Direct3D 8 tanks do not use it; custom tanks may.
 *
 * Particles beyond the active count are moved far out of sight when the
 * count changes, and only the arrays the change bits name are locked. Its
 * colour steps write RwRGBA bytes, the form of pre-light colours. */
#include "ptankprv.h"

#include <cstdint>

namespace
{

// With none of these bits in instFlags, rpPTankGENInsSetup leaves the pre-light colours out of the
// lock and out of the destination records, so the colours of the last instancing stay in the
// geometry.
constexpr RwUInt32 kChangesColor =
    rpPTANKDFLAGCOLOR | rpPTANKIFLAGCNSCOLOR | rpPTANKDFLAGVTXCOLOR | rpPTANKDFLAGCNSVTXCOLOR;
constexpr RwUInt32 kChangesUV = rpPTANKDFLAGANYUV;

/* Where a hidden particle's vertices go. */
constexpr RwReal kHidden = -666.0f;

/* Vertices, texture coordinates, pre-light colours and normals of every particle's quad, and its
 * two triangles with the material. */
void FillQuads(RpGeometry *geometry, RwInt32 maxPCount, RpMaterial *material)
{
    // Corners run round the quad, so 0 and 2 are opposite and form the diagonal both triangles
    // share.
    static const RwTexCoords corners[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
    RwV3d *verts = RpMorphTargetGetVertices(target);
    RwV3d *normals = RpMorphTargetGetVertexNormals(target);
    // Texture coordinate sets are numbered from 1. This array, the colours and the normals exist
    // only if the creation flags asked for them, hence the null tests in the loop.
    RwTexCoords *uvs = RpGeometryGetVertexTexCoords(geometry, 1);
    RwRGBA *colors = RpGeometryGetPreLightColors(geometry);
    RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    for (RwInt32 i = 0; i < maxPCount; i++)
    {
        for (RwInt32 k = 0; k < 4; k++)
        {
            const RwInt32 v = 4 * i + k;
            verts[v] = {0.0f, 0.0f, 0.0f};
            if (uvs)
                uvs[v] = corners[k];
            if (colors)
                colors[v] = {0, 0, 0, 255};
            if (normals)
                normals[v] = {1.0f, 0.0f, 0.0f};
        }
        // The cast loses nothing as long as the caller has bounded the vertex count: with 16383
        // particles the last base is 65528 and its last vertex 65531.
        const auto base = static_cast<RwUInt16>(4 * i);
        // Both triangles wind the same way. Particle 0 gets (2, 1, 0) and (3, 2, 0), particle 1
        // gets (6, 5, 4) and (7, 6, 4).
        RpGeometryTriangleSetVertexIndices(geometry, &triangles[2 * i], static_cast<RwUInt16>(base + 2),
                                           static_cast<RwUInt16>(base + 1), base);
        RpGeometryTriangleSetVertexIndices(geometry, &triangles[2 * i + 1], static_cast<RwUInt16>(base + 3),
                                           static_cast<RwUInt16>(base + 2), base);
        RpGeometryTriangleSetMaterial(geometry, &triangles[2 * i], material);
        RpGeometryTriangleSetMaterial(geometry, &triangles[2 * i + 1], material);
    }
}

} // namespace

// Builds the geometry, fills it while it is still locked from creation, then unlocks it and hands
// it to the atomic. The atomic is not touched until every step that can fail has passed, so a
// FALSE return leaves it as it was.
RwBool _rpPTankGenCreate(RpAtomic *atomic, RwInt32 maxPCount, RwUInt32 dataFlags)
{
    RWFUNCTION();
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)", FALSE);
    RWASSERTRETM(maxPCount > 0, "maxParticleNum>0", FALSE);
    /* Four vertices a particle must stay within a geometry's 16-bit vertex indices. */
    const RwInt64 numVerts = static_cast<RwInt64>(maxPCount) * 4;
    // 16383 particles give 65532 vertices and pass; 16384 give 65536 and are refused. The product
    // is taken in 64 bits so that a huge count cannot wrap round to a small one.
    if (numVerts > 0xFFFF)
        return FALSE;
    RwUInt32 flags = (dataFlags & rpPTANKDFLAGNORMAL) ? 0x76u : 0x0Eu;
    if (dataFlags & rpPTANKDFLAGANYCOLOR)
        flags |= rpGEOMETRYPRELIT;
    RpGeometry *geometry = RpGeometryCreate(static_cast<RwInt32>(numVerts), 2 * maxPCount, flags);
    if (!geometry)
        return FALSE;
    RpMaterial *material = RpMaterialCreate();
    if (!material)
    {
        RpGeometryDestroy(geometry);
        return FALSE;
    }
    const RwSurfaceProperties surface{0.3f, 1.0f, 1.0f};
    RpMaterialSetSurfaceProperties(material, &surface);
    /* The first assignment appends the material: the one step here that can fail. */
    if (!RpGeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material))
    {
        RpMaterialDestroy(material);
        RpGeometryDestroy(geometry);
        return FALSE;
    }
    FillQuads(geometry, maxPCount, material);

    RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
    RwSphere sphere;
    RpMorphTargetCalcBoundingSphere(target, &sphere);
    // Every vertex is still at the origin, so the computed sphere has no extent; a radius of 1
    // replaces it.
    sphere.radius = 1.0f;
    RpMorphTargetSetBoundingSphere(target, &sphere);
    if (!RpGeometryUnlock(geometry))
    {
        RpMaterialDestroy(material);
        RpGeometryDestroy(geometry);
        return FALSE;
    }
    // The atomic takes its own reference to the geometry, and the geometry holds one to the
    // material. The two destroy calls drop only the creator's references, leaving the atomic as
    // owner.
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpGeometryDestroy(geometry);
    RpMaterialDestroy(material);

    // Must come before the colour substitution below, which reads the step chosen here and would
    // otherwise be overwritten.
    _rpPTankGENInstanceSelectCB(atomic);
    /* Pre-light colours are RwRGBA bytes, not the device's packed words. */
    RpPTankRecord *record = RPATOMICPTANKPLUGINDATA(atomic);
    if (record->insColorCallBack == rpPTankGENInsColorPP)
        record->insColorCallBack = rpPTankGENInsColorPPRGBA;
    else if (record->insColorCallBack == rpPTankGENInsColorPV)
        record->insColorCallBack = rpPTankGENInsColorPVRGBA;
    else if (record->insColorCallBack == rpPTankGENInsColorPVC)
        record->insColorCallBack = rpPTankGENInsColorPVCRGBA;
    else
        record->insColorCallBack = rpPTankGENInsColorPPCRGBA;
    return TRUE;
}

// Clamps the range to the particles the geometry holds; an empty range moves nothing but still
// takes the lock. The geometry is left locked, so the caller must see that it is unlocked, as
// rpPTankGENInsEnding does after a set-up.
void _rpPTankGENKill(RpAtomic *atomic, RwInt32 first, RwInt32 end)
{
    RWFUNCTION();
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RWASSERTRET(geometry);
    const RwInt32 particles = geometry->numVertices / 4;
    if (first < 0)
        first = 0;
    if (end > particles)
        end = particles;
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES);
    RwV3d *verts = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    for (RwInt32 i = first; i < end; i++)
        for (RwInt32 k = 0; k < 4; k++)
            verts[4 * i + k] = {kHidden, kHidden, kHidden};
}

// The records in data must be null on entry: one whose array is unchanged or absent is not written
// here, and a null record is what makes its step be skipped.
void rpPTankGENInsSetup(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                        RwUInt32 instFlags)
{
    RWFUNCTION();
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RWASSERTRET(geometry && RpAtomicIsPTank(atomic));
    const RpPTankRecord *record = RPATOMICPTANKPLUGINDATA(atomic);
    // Hides the whole tail, not just the newly retired particles: with 40 active of 100, particles
    // 40 to 99, vertices 160 to 399. Particles that become active again need no undoing, since the
    // position step rewrites them.
    if (instFlags & rpPTANKIFLAGACTNUMCHG)
        _rpPTankGENKill(atomic, actPCount, record->maxPCount);
    _rpPTankQuadAxes(ptankGlobal, &data->right, &data->up);

    // Positions are refreshed on every instancing because the quad axes can follow the camera,
    // which moves corners even when no particle data changed.
    data->usePositions = TRUE;
    data->useColors = (instFlags & kChangesColor) ? TRUE : FALSE;
    data->useUVs = (instFlags & kChangesUV) ? TRUE : FALSE;
    data->useNormals = (instFlags & rpPTANKDFLAGNORMAL) ? TRUE : FALSE;

    RwInt32 lock = rpGEOMETRYLOCKVERTICES;
    RpMorphTarget *target = RpGeometryGetMorphTarget(geometry, 0);
    // Each array stands alone, so the stride is just the element size; corner k of particle i lies
    // 4 * i + k strides on.
    data->positions = {reinterpret_cast<RwUInt8 *>(RpMorphTargetGetVertices(target)), sizeof(RwV3d)};
    if (data->useColors && RpGeometryGetPreLightColors(geometry))
    {
        lock |= rpGEOMETRYLOCKPRELIGHT;
        data->colors = {reinterpret_cast<RwUInt8 *>(RpGeometryGetPreLightColors(geometry)), sizeof(RwRGBA)};
    }
    if (data->useUVs && RpGeometryGetVertexTexCoords(geometry, 1))
    {
        lock |= rpGEOMETRYLOCKTEXCOORDS;
        data->UVs = {reinterpret_cast<RwUInt8 *>(RpGeometryGetVertexTexCoords(geometry, 1)), sizeof(RwTexCoords)};
    }
    if (data->useNormals && RpMorphTargetGetVertexNormals(target))
    {
        lock |= rpGEOMETRYLOCKNORMALS;
        data->normals = {reinterpret_cast<RwUInt8 *>(RpMorphTargetGetVertexNormals(target)), sizeof(RwV3d)};
    }
    RpGeometryLock(geometry, lock);
}

// Closes the lock opened by the set-up, along with the one _rpPTankGENKill may have added, so it
// must run after the last step has written.
void rpPTankGENInsEnding(rpPTankInstanceData *, RpAtomic *atomic, RpPTankData *, RwInt32, RwUInt32)
{
    RWFUNCTION();
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    RWASSERTRET(geometry);
    RpGeometryUnlock(geometry);
}

// TRUE leaves the drawing to the atomic's own render callback, with the blend states untouched.
// With vertex alpha the tank is drawn here under its own blend modes, and FALSE keeps it from
// being drawn twice.
RwBool _rpPTankGENRenderCallBack(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32)
{
    RWFUNCTION();
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)", FALSE);
    if (!ptankGlobal->vertexAlpha)
        return TRUE;
    // The current blend modes are saved so they can be put back after the draw; otherwise the
    // tank's modes would carry over to whatever is rendered next.
    RwInt32 dst = 0;
    RwInt32 src = 0;
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(static_cast<std::intptr_t>(ptankGlobal->dstBlendMode)));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(static_cast<std::intptr_t>(ptankGlobal->srcBlendMode)));
    RPATOMICPTANKPLUGINDATA(atomic)->defaultRenderCallBack(atomic);
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void *>(static_cast<std::intptr_t>(dst)));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void *>(static_cast<std::intptr_t>(src)));
    return FALSE;
}
