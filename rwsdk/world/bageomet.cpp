/* Geometries: creation and destruction, morph targets and their spheres,
 * locking and unlocking, and the geometry module's open and close.
 *
 * Sizes come from counts a file may give (up to 65535 vertices, any number of
 * triangles), so they are computed in 64 bits and a block that cannot be had
 * fails with E_RW_NOMEM. A creation asking for more than eight coordinate sets
 * is refused: the geometry has eight slots. Unlock skips, after reporting it,
 * any triangle whose material index is outside the list (-1 means none): such
 * a triangle is not drawn, and the unlock still builds the rest. */
#include "bageomet.h"

#include <cstring>
#include <limits>

#include "rpworldpriv.h"

// Creates, edits and frees geometries, keeping each one's record block and its separate morph
// target block consistent. GeometryCreate lays out the first block and RpGeometryAddMorphTargets
// the second; whenever the second is replaced, PointTargets aims its pointers again. A new
// geometry has no mesh header: one appears when RpGeometryUnlock runs the triangles through
// FillBuildMesh and _rpMeshOptimise, and a polygon lock throws it away so that the next unlock
// builds another. Creation works only between the module's open and close, and relies on the size
// held in geometryTKList staying put while geometries exist.
RwPluginRegistry geometryTKList = rwPLUGINREGISTRYINIT(sizeof(RpGeometry));
// Shared by the whole module: open raises numInstances, close lowers it, and GeometryCreate
// refuses while it is zero.
RwModuleInfo _rpGeometryModule;

namespace
{

/* Bytes of one target's vertex data: positions, then normals when present; none when native. */
RwUInt64 TargetVertexBytes(const RpGeometry *geometry)
{
    if (geometry->flags & rpGEOMETRYNATIVE)
        return 0;
    // With 100 vertices and normals this gives 2 * 12 * 100 = 2400 bytes, without normals 1200.
    // The result depends on the current flags and vertex count, so a block must be sized, moved
    // and pointed into under the same values of both.
    const RwUInt64 arrays = (geometry->flags & rpGEOMETRYNORMALS) ? 2 : 1;
    return arrays * sizeof(RwV3d) * static_cast<RwUInt64>(geometry->numVertices);
}

/* Points every target at its vertex data, which follows the records in target order. */
void PointTargets(RpGeometry *geometry)
{
    const RwUInt64 vertexBytes = TargetVertexBytes(geometry);
    // The data begins after numMorphTargets records, so that count and morphTarget must already
    // describe the new block when this runs.
    auto *data = reinterpret_cast<RwUInt8 *>(geometry->morphTarget + geometry->numMorphTargets);
    for (RwInt32 i = 0; i < geometry->numMorphTargets; i++)
    {
        RpMorphTarget *target = &geometry->morphTarget[i];
        // Records added by a reallocation start with unset memory, so the parent is written for
        // every target, not just the pointers.
        target->parentGeometry = geometry;
        // Null pointers, not addresses of empty arrays, mark a target without data;
        // RpGeometryTransform and RpMorphTargetCalcBoundingSphere test for them.
        if (vertexBytes == 0 || geometry->numVertices == 0)
        {
            target->verts = nullptr;
            target->normals = nullptr;
            continue;
        }
        // With 100 vertices and normals, target 2 starts 2 * 2400 = 4800 bytes past the records
        // and its normals lie 1200 bytes further on.
        target->verts = reinterpret_cast<RwV3d *>(data + vertexBytes * static_cast<RwUInt64>(i));
        target->normals = (geometry->flags & rpGEOMETRYNORMALS) ? target->verts + geometry->numVertices : nullptr;
    }
}

/* Feeds every triangle with a material to the build mesh, numbering textures, rasters and
 * pipelines in order of first appearance; false (E_RW_NOMEM) when the numbering lists cannot
 * be had or a triangle cannot be added. */
bool FillBuildMesh(const RpGeometry *geometry, RpBuildMesh *buildMesh)
{
    const RwInt32 numMaterials = geometry->matList.numMaterials;
    RpBuildMeshNumbering numbering;
    // When the numbering cannot be opened there is nothing to close, hence the direct return;
    // after this point each path reaches the close below.
    if (!_rpBuildMeshNumberingOpen(&numbering, numMaterials))
        return false;
    bool ok = true;
    for (RwInt32 t = 0; t < geometry->numTriangles && ok; t++)
    {
        const RpTriangle *triangle = &geometry->triangles[t];
        // The index is signed and is used to subscript the material array, so both ends are
        // tested. The branches below differ only in what they report; either way the triangle is
        // left out and ok stays true.
        if (triangle->matIndex < 0 || triangle->matIndex >= numMaterials)
        {
            if (triangle->matIndex == -1)
            {
                RWASSERTM(FALSE, "triangle->matIndex != -1");
                RWMESSAGE("All triangles in a geometry must have materials assigned to unlock the geometry");
            }
            else
                RWASSERTM(FALSE, "triangle->matIndex < geometry->matList.numMaterials");
            continue;
        }
        RpMaterial *material = geometry->matList.materials[triangle->matIndex];
        // The first triangle that cannot be added ends the loop through ok. The build mesh is then
        // only partly filled, and the caller destroys it.
        ok = _rpBuildMeshAddMaterialTriangle(buildMesh, &numbering, material, triangle->vertIndex[0],
                                             triangle->vertIndex[1], triangle->vertIndex[2],
                                             static_cast<RwUInt16>(triangle->matIndex)) != nullptr;
    }
    _rpBuildMeshNumberingClose(&numbering);
    return ok;
}

} // namespace

const RwInt32 _rpGeometryModuleDataSize = sizeof(RwInt32);

/* --- Module --- */

void *_rpGeometryOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpGeometryModule.globalsOffset = offset;
    // A count rather than a flag, so creation stays possible until as many closes as opens have
    // run.
    _rpGeometryModule.numInstances++;
    return instance;
}

void *_rpGeometryClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpGeometryModule.numInstances--;
    return instance;
}

/* --- Objects --- */

namespace
{

/* The creation both entries share; its reports name RpGeometryCreate whichever is called. */
constexpr const RwChar *kCreateName = "RpGeometryCreate";

// Checks the arguments, takes one block for the record, plug-in data, colours, coordinate sets and
// triangles, then adds the first morph target and runs the plug-in constructors. Each failure
// undoes the steps before it, so a null result leaves nothing allocated here. With clearMaterials
// false the triangles' material indices are unset memory until the caller writes them.
RpGeometry *GeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format, bool clearMaterials)
{
    if (!_rpGeometryModule.numInstances)
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, kCreateName, "geometryModule.numInstances");
        return nullptr;
    }

    // Both counts are checked before returning, so a call with two bad counts gets both reports.
    bool refused = false;
    if (numVerts < 0)
    {
        RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, kCreateName,
                      "You cannot construct an RpGeometry with a negative number of vertices.");
        refused = true;
    }
    else if (numVerts >= 65536)
    {
        _rwErrorReport(RWFILENAME, __LINE__, kCreateName, rwID_WORLDPLUGIN, _rpWorldErrorStringV,
                       E_RP_WORLD_TOOMANYVERTICES);
        refused = true;
    }
    if (numTriangles < 0)
    {
        RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, kCreateName,
                      "You cannot construct an RpGeometry with a negative number of triangles.");
        refused = true;
    }
    if (refused)
        return nullptr;

    // An explicit count in bits 16-23 wins; the textured flags decide only when it is zero. Format
    // 0x00030004 therefore means three sets, while 0x00000004 means one.
    RwInt32 numSets = static_cast<RwInt32>((format & rpGEOMETRYTEXCOORDSETSMASK) >> 16);
    if (numSets == 0)
        numSets = (format & rpGEOMETRYTEXTURED2) ? 2 : ((format & rpGEOMETRYTEXTURED) ? 1 : 0);
    /* The geometry has eight coordinate slots. */
    if (numSets > rwMAXTEXTURECOORDS)
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, kCreateName, "numTexCoordSets <= rwMAXTEXTURECOORDS");
        return nullptr;
    }

    // The mask drops the set count and both textured flags, which are then set again from numSets
    // so that flags and count agree. Format 0x00030014 keeps 0x10, gains rpGEOMETRYTEXTURED2 for
    // its three sets and ends as 0x90.
    RwUInt32 flags = format & (0x0F000000u | 0x7Bu);
    if (numSets == 1)
        flags |= rpGEOMETRYTEXTURED;
    else if (numSets > 1)
        flags |= rpGEOMETRYTEXTURED2;
    const bool native = (flags & rpGEOMETRYNATIVE) != 0;

    // The registry's size covers the record and the plug-in data after it, so the arrays must
    // start past sizeOfStruct; starting at sizeof(RpGeometry) would overlay the plug-ins' data.
    RwUInt64 bytes = static_cast<RwUInt64>(geometryTKList.sizeOfStruct);
    if (!native)
    {
        // These sums and the carving further down must change together. Four prelit vertices with
        // two sets and two triangles take 4 * 4 + 2 * 4 * 8 + 2 * 8 = 96 bytes after the record.
        if (flags & rpGEOMETRYPRELIT)
            bytes += sizeof(RwRGBA) * static_cast<RwUInt64>(numVerts);
        bytes += sizeof(RwTexCoords) * static_cast<RwUInt64>(numVerts) * static_cast<RwUInt64>(numSets);
        bytes += sizeof(RpTriangle) * static_cast<RwUInt64>(numTriangles);
    }
    auto *geometry = static_cast<RpGeometry *>(RwMalloc(static_cast<size_t>(bytes)));
    if (!geometry)
    {
        _rwErrorReport(RWFILENAME, __LINE__, kCreateName, rwID_WORLDPLUGIN, _rpWorldErrorStringV, E_RW_NOMEM,
                       _rpWorldClampedSize(bytes));
        return nullptr;
    }

    // The block arrives unset, so every field is given a value before anything that can fail; the
    // morph target step below reads the flags, the vertex count and the null morphTarget.
    _rpMaterialListInitialize(&geometry->matList);
    geometry->numMorphTargets = 0;
    geometry->morphTarget = nullptr;
    rwObjectInitialize(geometry, rwGEOMETRYTYPE, 0);
    geometry->repEntry = nullptr;
    geometry->mesh = nullptr;
    geometry->lockedSinceInstance = 0;
    geometry->refCount = 1;
    geometry->numTexCoordSets = numSets;
    for (RwTexCoords *&set : geometry->texCoords)
        set = nullptr;
    geometry->preLitLum = nullptr;
    geometry->triangles = nullptr;
    geometry->numVertices = numVerts;
    geometry->numTriangles = numTriangles;
    geometry->flags = flags;

    if (!native)
    {
        // Arrays are cut off in the order colours, sets, triangles. In the example of four prelit
        // vertices, two sets and two triangles they start at offsets 0, 16, 48 and 80. With no
        // vertices the colour and set pointers stay null, and a native geometry skips all of it
        // while keeping its counts.
        RwUInt8 *next = reinterpret_cast<RwUInt8 *>(geometry) + geometryTKList.sizeOfStruct;
        if ((flags & rpGEOMETRYPRELIT) && numVerts > 0)
        {
            geometry->preLitLum = reinterpret_cast<RwRGBA *>(next);
            next += sizeof(RwRGBA) * static_cast<size_t>(numVerts);
        }
        for (RwInt32 i = 0; i < numSets && numVerts > 0; i++)
        {
            geometry->texCoords[i] = reinterpret_cast<RwTexCoords *>(next);
            next += sizeof(RwTexCoords) * static_cast<size_t>(numVerts);
        }
        if (numTriangles > 0)
        {
            geometry->triangles = reinterpret_cast<RpTriangle *>(next);
            // -1 makes FillBuildMesh leave the triangle out until a material is assigned.
            for (RwInt32 t = 0; clearMaterials && t < numTriangles; t++)
                geometry->triangles[t].matIndex = -1;
        }
    }

    // Success returns the new target's index, which is 0 here, so only a negative result is a
    // failure.
    if (RpGeometryAddMorphTarget(geometry) < 0)
    {
        _rpMaterialListDeinitialize(&geometry->matList);
        RwFree(geometry);
        return nullptr;
    }
    // Runs last, so plug-in constructors find the arrays and the first morph target in place. On
    // failure both blocks have to be freed, the targets' block first because its address is held
    // in the record.
    if (!_rwPluginRegistryInitObject(&geometryTKList, geometry))
    {
        RwFree(geometry->morphTarget);
        _rpMaterialListDeinitialize(&geometry->matList);
        RwFree(geometry);
        return nullptr;
    }
    return geometry;
}

} // namespace

RpGeometry *RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format)
{
    RWAPIFUNCTION();
    return GeometryCreate(numVerts, numTriangles, format, true);
}

RpGeometry *_rpGeometryCreateToRead(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format)
{
    RWFUNCTION();
    return GeometryCreate(numVerts, numTriangles, format, false);
}

RwBool RpGeometryDestroy(RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, FALSE);
    // Other holders remain, so only the count changes and the geometry stays usable for them.
    if (geometry->refCount > 1)
    {
        geometry->refCount--;
        return TRUE;
    }
    if (geometry->repEntry)
        RwResourcesFreeResEntry(geometry->repEntry);
    /* Alive again while it is taken apart, so the lock and the plug-ins' destructors see a
     * valid geometry. */
    geometry->refCount = 1;
    // rpGEOMETRYLOCKALL includes the polygon bit, and that is what destroys the mesh header; no
    // other step here frees it.
    RpGeometryLock(geometry, rpGEOMETRYLOCKALL);
    // The plug-ins' destructors run while the morph targets and the material list still exist;
    // freeing those first would leave the destructors with dangling pointers.
    _rwPluginRegistryDeInitObject(&geometryTKList, geometry);
    if (geometry->morphTarget)
        RwFree(geometry->morphTarget);
    _rpMaterialListDeinitialize(&geometry->matList);
    geometry->refCount = 0;
    RwFree(geometry);
    return TRUE;
}

// Each reference added here is given back by one RpGeometryDestroy call.
RpGeometry *_rpGeometryAddRef(RpGeometry *geometry)
{
    RWFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    geometry->refCount++;
    return geometry;
}

RpGeometry *RpGeometryCreateSpace(RwReal radius)
{
    RWAPIFUNCTION();
    RWASSERTM(radius >= 0.0f, "radius >= (RwReal) (0.0)");
    // No vertices means that target 0 has null arrays and its sphere cannot be computed from
    // positions, so it is set by hand below.
    RpGeometry *geometry = RpGeometryCreate(0, 0, 0);
    if (!geometry)
        return nullptr;
    RwSphere sphere;
    sphere.center = {0.0f, 0.0f, 0.0f};
    sphere.radius = radius;
    RpMorphTargetSetBoundingSphere(&geometry->morphTarget[0], &sphere);
    // Even with no triangles the unlock builds a header, so the returned geometry has a mesh like
    // any other.
    if (!RpGeometryUnlock(geometry))
    {
        RpGeometryDestroy(geometry);
        return nullptr;
    }
    return geometry;
}

RpGeometry *RpGeometryTransform(RpGeometry *geometry, const RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRETM(matrix, "matrix", nullptr);
    // Without the polygon bit an existing mesh header survives, since moving vertices does not
    // change which triangles join them. The unlock at the end then returns at once, and builds
    // only if there was no header. The data changes in place, so everyone who holds a reference
    // sees the result.
    RpGeometryLock(geometry, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS);
    for (RwInt32 i = 0; i < geometry->numMorphTargets; i++)
    {
        RpMorphTarget *target = &geometry->morphTarget[i];
        if (target->verts)
            RwV3dTransformPoints(target->verts, target->verts, geometry->numVertices, matrix);
        if (target->normals)
        {
            RwV3dTransformVectors(target->normals, target->normals, geometry->numVertices, matrix);
            // Scale in the matrix changes the normals' length, so each is brought back to unit
            // length.
            for (RwInt32 v = 0; v < geometry->numVertices; v++)
                _rwV3dNormalize(&target->normals[v], &target->normals[v]);
        }
        // Must follow the point transform, because the sphere is measured from the positions as
        // they now stand.
        RpMorphTargetCalcBoundingSphere(target, &target->boundingSphere);
    }
    /* A failed unlock leaves the caller's reference alone: the caller still owns the geometry. */
    return RpGeometryUnlock(geometry);
}

/* --- Morph targets --- */

RwInt32 RpGeometryAddMorphTargets(RpGeometry *geometry, RwInt32 mtcount)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, -1);
    RWASSERTRETM(mtcount > 0, "mtcount > 0", -1);

    // Doubles as the result: adding two targets to a geometry with three returns 3, the index of
    // the first new one.
    const RwInt32 oldCount = geometry->numMorphTargets;
    // Added in 64 bits so that the sum cannot overflow before it is compared with the 32-bit
    // limit.
    const RwInt64 newCount = static_cast<RwInt64>(oldCount) + mtcount;
    RWASSERTRETM(newCount <= std::numeric_limits<RwInt32>::max(), "numMorphTargets + mtcount fits", -1);
    const RwUInt64 vertexBytes = TargetVertexBytes(geometry);
    const RwUInt64 bytes = (sizeof(RpMorphTarget) + vertexBytes) * static_cast<RwUInt64>(newCount);
    // Creation calls this with no block yet, hence the choice between the two allocators. The
    // geometry's own fields are written only once the block is in hand.
    auto *block = static_cast<RpMorphTarget *>(geometry->morphTarget
                                                   ? RwRealloc(geometry->morphTarget, static_cast<size_t>(bytes))
                                                   : RwMalloc(static_cast<size_t>(bytes)));
    if (!block)
    {
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
        return -1;
    }
    /* The records grow in front of the vertex data, which moves up to make room. */
    if (geometry->morphTarget && vertexBytes > 0)
    {
        auto *base = reinterpret_cast<RwUInt8 *>(block);
        // memmove, because the two ranges can overlap: going from one target to two shifts, say,
        // 2400 bytes of data up by the size of a single record. It has to run before PointTargets,
        // which assumes the data already sits behind the new number of records.
        std::memmove(base + sizeof(RpMorphTarget) * static_cast<size_t>(newCount),
                     base + sizeof(RpMorphTarget) * static_cast<size_t>(oldCount),
                     static_cast<size_t>(vertexBytes) * static_cast<size_t>(oldCount));
    }
    geometry->morphTarget = block;
    geometry->numMorphTargets = static_cast<RwInt32>(newCount);
    // The block may have moved and the data has shifted, so the old targets need new pointers as
    // much as the added ones. Pointers to targets or vertices that a caller kept from before are
    // stale.
    PointTargets(geometry);
    // Only the spheres of the new targets are cleared; their positions and normals hold unset
    // memory until the caller fills them.
    for (RwInt32 i = oldCount; i < geometry->numMorphTargets; i++)
        geometry->morphTarget[i].boundingSphere = RwSphere{{0.0f, 0.0f, 0.0f}, 0.0f};
    return oldCount;
}

RwInt32 RpGeometryAddMorphTarget(RpGeometry *geometry)
{
    RWAPIFUNCTION();
    return RpGeometryAddMorphTargets(geometry, 1);
}

RpGeometry *RpGeometryRemoveMorphTarget(RpGeometry *geometry, RwInt32 morphTarget)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTRETM(morphTarget >= 0 && morphTarget < geometry->numMorphTargets,
                 "morphTarget < geometry->numMorphTargets", nullptr);
    /* Every geometry keeps at least one target: drawing and bounds read target 0. */
    RWASSERTRETM(geometry->numMorphTargets > 1, "geometry->numMorphTargets > 1", nullptr);

    const RwInt32 newCount = geometry->numMorphTargets - 1;
    const RwUInt64 vertexBytes = TargetVertexBytes(geometry);
    const RwUInt64 bytes = (sizeof(RpMorphTarget) + vertexBytes) * static_cast<RwUInt64>(newCount);
    // The survivors are copied to a new block and the old one is left alone until that is done, so
    // running out of memory changes nothing.
    auto *block = static_cast<RpMorphTarget *>(RwMalloc(static_cast<size_t>(bytes)));
    if (!block)
    {
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
        return nullptr;
    }
    // In each block the data follows that block's own number of records, so the two starting
    // points use different counts.
    const auto *oldData = reinterpret_cast<const RwUInt8 *>(geometry->morphTarget + geometry->numMorphTargets);
    auto *newData = reinterpret_cast<RwUInt8 *>(block + newCount);
    RwInt32 out = 0;
    for (RwInt32 i = 0; i < geometry->numMorphTargets; i++)
    {
        if (i == morphTarget)
            continue;
        // out trails i by one after the removed target: taking target 1 from three copies 0 to 0
        // and 2 to 1, so later targets change index. The copied record still points into the old
        // block until PointTargets corrects it.
        block[out] = geometry->morphTarget[i];
        if (vertexBytes > 0)
            std::memcpy(newData + vertexBytes * static_cast<RwUInt64>(out),
                        oldData + vertexBytes * static_cast<RwUInt64>(i), static_cast<size_t>(vertexBytes));
        out++;
    }
    RwFree(geometry->morphTarget);
    geometry->morphTarget = block;
    geometry->numMorphTargets = newCount;
    PointTargets(geometry);
    return geometry;
}

const RpMorphTarget *RpMorphTargetCalcBoundingSphere(const RpMorphTarget *morphTarget, RwSphere *boundingSphere)
{
    RWAPIFUNCTION();
    RWASSERTRET(morphTarget, nullptr);
    RWASSERTRET(boundingSphere, nullptr);
    // The vertex count lives in the parent, so the target must belong to a geometry; a
    // free-standing record cannot be measured.
    const RpGeometry *geometry = morphTarget->parentGeometry;
    /* Nothing to bound: the box service needs at least one point. */
    if (!morphTarget->verts || geometry->numVertices <= 0)
    {
        boundingSphere->center = {0.0f, 0.0f, 0.0f};
        boundingSphere->radius = 0.0f;
        return morphTarget;
    }
    RwBBox box;
    // Two passes: the box gives the centre, then the farthest vertex from it gives the radius,
    // which is never larger than half the box's diagonal. Positions (0,0,0) and (2,0,0) give
    // centre (1,0,0) and radius 1, stored as 1.001.
    RwBBoxCalculate(&box, morphTarget->verts, geometry->numVertices);
    RwV3d center;
    center.x = (box.sup.x + box.inf.x) * 0.5f;
    center.y = (box.sup.y + box.inf.y) * 0.5f;
    center.z = (box.sup.z + box.inf.z) * 0.5f;
    RwReal radiusSquared = 0.0f;
    for (RwInt32 v = 0; v < geometry->numVertices; v++)
    {
        const RwReal dx = morphTarget->verts[v].x - center.x;
        const RwReal dy = morphTarget->verts[v].y - center.y;
        const RwReal dz = morphTarget->verts[v].z - center.z;
        RwReal d = dx * dx;
        d += dy * dy;
        d += dz * dz;
        // Squared distances are enough to find the farthest vertex, which leaves a single square
        // root for the end.
        if (d > radiusSquared)
            radiusSquared = d;
    }
    // Stays zero when all vertices coincide, without calling the root on zero.
    const RwReal radius = radiusSquared > 0.0f ? _rwSqrt(radiusSquared) : 0.0f;
    // The output is written only after all reading is done, so it may be the target's own sphere,
    // as in RpGeometryTransform.
    boundingSphere->center = center;
    boundingSphere->radius = radius * 1.001f;
    return morphTarget;
}

/* --- Editing --- */

RpGeometry *RpGeometryLock(RpGeometry *geometry, RwInt32 lockMode)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    RWASSERTM(!(lockMode & ~(rpGEOMETRYLOCKALL)), "!(lockMode & ~(rpGEOMETRYLOCKALL))");
    // Bits add up over successive locks: 0x002 and then 0x004 leaves 0x006. Unlocking does not
    // clear them.
    geometry->lockedSinceInstance = static_cast<RwUInt16>(geometry->lockedSinceInstance | lockMode);
    // The header was built from the triangles as they were, so it is dropped before they change.
    // The null pointer is also what tells RpGeometryUnlock to build again.
    if ((lockMode & rpGEOMETRYLOCKPOLYGONS) && geometry->mesh)
    {
        _rpMeshDestroy(geometry->mesh);
        geometry->mesh = nullptr;
    }
    return geometry;
}

RpGeometry *RpGeometryUnlock(RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RPGEOMETRYCHECK(geometry, nullptr);
    // An edit to triangles or their materials made without the polygon bit ends here and never
    // reaches the mesh header.
    if (geometry->mesh)
        return geometry;

    // The triangle array can be null while numTriangles is not zero, as in a native geometry, so
    // the pointer decides the size asked for.
    RpBuildMesh *buildMesh =
        _rpBuildMeshCreate(geometry->triangles ? static_cast<RwUInt32>(geometry->numTriangles) : 0);
    // On this and the later failures mesh stays null, so another unlock starts over from the
    // triangles.
    if (!buildMesh)
        return nullptr;
    // Without materials no triangle could be added, so filling is skipped; the build mesh stays
    // empty and still yields a header.
    if (geometry->matList.numMaterials > 0 && geometry->triangles)
    {
        if (!FillBuildMesh(geometry, buildMesh))
        {
            _rpBuildMeshDestroy(buildMesh);
            return nullptr;
        }
    }
    else if (geometry->numTriangles > 0 && geometry->triangles)
    {
        RWASSERTM(FALSE, "0 == geometry->numTriangles");
        RWMESSAGE("All triangles in a geometry must have materials assigned to unlock the geometry");
    }
    RpMeshHeader *header = _rpMeshOptimise(buildMesh, (geometry->flags & rpGEOMETRYTRISTRIP) ? 1 : 0);
    if (!header)
    {
        // The build mesh is destroyed here only when no header came back.
        _rpBuildMeshDestroy(buildMesh);
        return nullptr;
    }
    // From here the geometry owns the header, until a polygon lock or the last destroy frees it.
    geometry->mesh = header;
    return geometry;
}
