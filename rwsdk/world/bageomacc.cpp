/* Geometries: properties, triangles and their materials, the material and
 * mesh walks, the plug-in registry, and the geometry's bin-mesh sub-chunk.
 *
 * The bin-mesh reader checks the payload against this geometry: its material
 * list and its vertex count. */
#include "bageomet.h"

#include "rpworldpriv.h"

/* --- Properties --- */

RwUInt32 RpGeometryGetFlags(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    // The second argument is what the function returns when the check fails: 0 for counts and
    // flags, null for pointers.
    RPGEOMETRYCHECK(geometry, 0);
    return geometry->flags;
}

RpGeometry *RpGeometrySetFlags(RpGeometry *geometry, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    // Replaces the whole flag word; to change one bit, read the flags first and combine. The
    // vertex arrays are not touched.
    geometry->flags = flags;
    return geometry;
}

RwInt32 RpGeometryGetNumVertices(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    return geometry->numVertices;
}

RwInt32 RpGeometryGetNumTriangles(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    return geometry->numTriangles;
}

RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    return geometry->numMorphTargets;
}

RwInt32 RpGeometryGetNumTexCoordSets(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    return geometry->numTexCoordSets;
}

RwInt32 RpGeometryGetNumMaterials(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, 0);
    return geometry->matList.numMaterials;
}

RpTriangle *RpGeometryGetTriangles(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    // The geometry's own array, not a copy: writing through the pointer changes the geometry.
    // RpGeometryGetNumTriangles gives its length.
    return geometry->triangles;
}

RwRGBA *RpGeometryGetPreLightColors(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    return geometry->preLitLum;
}

RwTexCoords *RpGeometryGetVertexTexCoords(const RpGeometry *geometry, RwInt32 uvIndex)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    // uvIndex counts from 1: 1 selects texCoords[0], and 0 is refused. The upper bound is the
    // capacity of the array, so compare with RpGeometryGetNumTexCoordSets to learn which sets are
    // in use.
    RWASSERTRETM(0 < uvIndex, "0 < uvIndex", nullptr);
    RWASSERTRETM(rwMAXTEXTURECOORDS > (uvIndex - 1), "rwMAXTEXTURECOORDS > (uvIndex - 1)", nullptr);
    return geometry->texCoords[uvIndex - 1];
}

RpMorphTarget *RpGeometryGetMorphTarget(const RpGeometry *geometry, RwInt32 morphTargetIndex)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    // Counts from 0, unlike the texture coordinate sets above.
    RWASSERTRETM(morphTargetIndex >= 0, "morphTargetIndex >= 0", nullptr);
    RWASSERTRETM(morphTargetIndex < geometry->numMorphTargets, "morphTargetIndex < geometry->numMorphTargets",
                 nullptr);
    return &geometry->morphTarget[morphTargetIndex];
}

RpMaterial *RpGeometryGetMaterial(const RpGeometry *geometry, RwInt32 matNum)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRETM((matNum >= 0) && (matNum < geometry->matList.numMaterials),
                 "(matNum >= 0) && (matNum < geometry->matList.numMaterials)", nullptr);
    return geometry->matList.materials[matNum];
}

RpGeometry *RpGeometryForAllMaterials(RpGeometry *geometry, RpMaterialCallBack fpCallBack, void *data)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRETM(fpCallBack, "fpCallBack", nullptr);
    // The count is fixed before the walk, so materials that a callback appends are not visited.
    // The array pointer is fetched anew at each step.
    const RwInt32 numMaterials = geometry->matList.numMaterials;
    for (RwInt32 i = 0; i < numMaterials; i++)
    {
        // A null from the callback ends the walk early, yet the geometry is still returned; a
        // caller that needs to know about the stop must record it through data.
        if (!fpCallBack(geometry->matList.materials[i], data))
            break;
    }
    return geometry;
}

RpGeometry *RpGeometryForAllMeshes(RpGeometry *geometry, RpMeshCallBack fpCallBack, void *data)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRETM(fpCallBack, "fpCallBack", nullptr);
    // A geometry without a mesh header gives null, so null does not by itself mean that a callback
    // stopped the walk.
    if (!geometry->mesh)
        return nullptr;
    return _rpMeshHeaderForAllMeshes(geometry->mesh, fpCallBack, data) ? geometry : nullptr;
}

/* --- Morph targets --- */

RwV3d *RpMorphTargetGetVertices(const RpMorphTarget *morphTarget)
{
    RWAPIFUNCTION();
    RWASSERTRET(morphTarget, nullptr);
    return morphTarget->verts;
}

RwV3d *RpMorphTargetGetVertexNormals(const RpMorphTarget *morphTarget)
{
    RWAPIFUNCTION();
    RWASSERTRET(morphTarget, nullptr);
    return morphTarget->normals;
}

RwSphere *RpMorphTargetGetBoundingSphere(RpMorphTarget *morphTarget)
{
    RWAPIFUNCTION();
    RWASSERTRET(morphTarget, nullptr);
    // Points into the morph target, so a change made through it takes effect at once, without
    // RpMorphTargetSetBoundingSphere.
    return &morphTarget->boundingSphere;
}

RpMorphTarget *RpMorphTargetSetBoundingSphere(RpMorphTarget *morphTarget, const RwSphere *boundingSphere)
{
    RWAPIFUNCTION();
    RWASSERTRET(morphTarget, nullptr);
    RWASSERTRET(boundingSphere, nullptr);
    RWASSERTM(boundingSphere->radius >= 0.0f, "boundingSphere->radius >= (RwReal)(0.0)");
    // Copied by value; the caller's sphere may go out of scope afterwards.
    morphTarget->boundingSphere = *boundingSphere;
    return morphTarget;
}

/* --- Triangles --- */

RpGeometry *RpGeometryTriangleSetVertexIndices(const RpGeometry *geometry, RpTriangle *triangle, RwUInt16 vert1,
                                               RwUInt16 vert2, RwUInt16 vert3)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRET(triangle, nullptr);
    // Indices count from 0: with 8 vertices, 7 is the last one allowed.
    RWASSERTM(vert1 < geometry->numVertices, "(vert1 < geometry->numVertices)");
    RWASSERTM(vert2 < geometry->numVertices, "(vert2 < geometry->numVertices)");
    RWASSERTM(vert3 < geometry->numVertices, "(vert3 < geometry->numVertices)");
    triangle->vertIndex[0] = vert1;
    triangle->vertIndex[1] = vert2;
    triangle->vertIndex[2] = vert3;
    // The geometry serves for the range checks and as the return value; what gets written is the
    // triangle. The cast just bridges the const parameter and the non-const return type.
    return const_cast<RpGeometry *>(geometry);
}

const RpGeometry *RpGeometryTriangleGetVertexIndices(const RpGeometry *geometry, const RpTriangle *triangle,
                                                     RwUInt16 *vert1, RwUInt16 *vert2, RwUInt16 *vert3)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRET(triangle, nullptr);
    // Each output is optional: a null pointer skips that corner.
    if (vert1)
        *vert1 = triangle->vertIndex[0];
    if (vert2)
        *vert2 = triangle->vertIndex[1];
    if (vert3)
        *vert3 = triangle->vertIndex[2];
    return geometry;
}

RpGeometry *RpGeometryTriangleSetMaterial(RpGeometry *geometry, RpTriangle *triangle, RpMaterial *material)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRET(triangle, nullptr);
    if (!material)
    {
        // -1 marks a triangle without a material; RpGeometryTriangleGetMaterial turns a negative
        // index back into null.
        triangle->matIndex = -1;
        return geometry;
    }
    // Looking the material up first keeps one list entry for many triangles. Just a material not
    // yet in the list is appended.
    RwInt32 index = _rpMaterialListFindMaterialIndex(&geometry->matList, material);
    if (index < 0)
    {
        /* A triangle's index is 16 bits. */
        RWASSERTRETM(geometry->matList.numMaterials < 0x7FFF, "geometry->matList.numMaterials < 0x7FFF", nullptr);
        // Entries are appended at the end, so with 32766 materials the new index is 32766 and
        // still fits the signed 16 bits; with 32767 the limit above refuses. If appending fails,
        // the triangle keeps its former material.
        index = _rpMaterialListAppendMaterial(&geometry->matList, material);
        if (index < 0)
            return nullptr;
    }
    triangle->matIndex = static_cast<RwInt16>(index);
    return geometry;
}

RpMaterial *RpGeometryTriangleGetMaterial(const RpGeometry *geometry, const RpTriangle *triangle)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRET(triangle, nullptr);
    if (triangle->matIndex < 0)
        return nullptr;
    // Yields the list's material for the index that RpGeometryTriangleSetMaterial stored, so the
    // triangle must belong to this geometry; another geometry's list may hold something else at
    // that position.
    return _rpMaterialListGetMaterial(&geometry->matList, triangle->matIndex);
}

/* --- Plug-ins --- */

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    RWASSERTRET(size >= 0, -1);
    // Plug-in data is part of the object's memory, so registration has to be finished before the
    // geometry module has an instance: geometries created earlier would lack the added bytes.
    RWASSERTM(!_rpGeometryModule.numInstances, "!geometryModule.numInstances");
    return _rwPluginRegistryAddPlugin(&geometryTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpGeometryRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERTM(readCB, "readCB");
    RWASSERTM(writeCB, "writeCB");
    RWASSERTM(getSizeCB, "getSizeCB");
    // Goes into the same registry as RpGeometryRegisterPlugin. The three callbacks belong
    // together: the size that getSizeCB reports must agree with what writeCB writes, and readCB
    // must take the same layout.
    return _rwPluginRegistryAddPluginStream(&geometryTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpGeometrySetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERTM(alwaysCB, "alwaysCB");
    return _rwPluginRegistryAddPlgnStrmlwysCB(&geometryTKList, pluginID, alwaysCB);
}

RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    // The offset is counted from the start of the geometry and is found by plug-in ID in the
    // registry.
    return _rwPluginRegistryGetPluginOffset(&geometryTKList, pluginID);
}

RwBool RpGeometryValidatePlugins(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, FALSE);
    return _rwPluginRegistryValidateObject(&geometryTKList, geometry);
}

// Gives access to the head of the registry's entry list without exposing geometryTKList itself.
// The entries are read-only to the caller.
const RwPluginRegEntry *_rpGeometryGetTKListFirstRegEntry(void) { return geometryTKList.firstRegEntry; }

/* --- The bin-mesh sub-chunk --- */

RwStream *_rpReadGeometryMesh(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    auto *geometry = static_cast<RpGeometry *>(object);
    // Needs the geometry's material list and vertex count, so both must be in place before the
    // extension that holds this sub-chunk is read.
    RpMeshHeader *header = _rpMeshRead(stream, geometry, &geometry->matList, geometry->numVertices);
    if (!header)
        return nullptr;
    /* A second sub-chunk replaces the first. */
    if (geometry->mesh)
        _rpMeshDestroy(geometry->mesh);
    // The old header is destroyed after the new one has been read in full, so a failed read leaves
    // the geometry with the mesh it had. The geometry owns the header from here on.
    geometry->mesh = header;
    return stream;
}

RwStream *_rpWriteGeometryMesh(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                               RwInt32 size)
{
    RWFUNCTION();
    const auto *geometry = static_cast<const RpGeometry *>(object);
    // Not reached for a geometry without a mesh as long as _rpSizeGeometryMesh is asked first,
    // since that reports -1 for it.
    RWASSERTRET(geometry->mesh, nullptr);
    // The material list is passed along because the reader resolves a mesh's material against the
    // same list; its order must stay as it was written with the geometry.
    return _rpMeshWrite(geometry->mesh, geometry, stream, &geometry->matList);
}

RwInt32 _rpSizeGeometryMesh(const void *object, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    const auto *geometry = static_cast<const RpGeometry *>(object);
    /* No mesh header: nothing to write, so no sub-chunk. */
    if (!geometry->mesh)
        return -1;
    // Measures the same header that _rpWriteGeometryMesh writes, so the mesh must not change
    // between the two calls.
    return _rpMeshSize(geometry->mesh, geometry);
}
