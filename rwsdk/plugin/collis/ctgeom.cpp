/* Geometry collision queries: the triangles of a geometry, or of an atomic,
 * that a line, sphere, box or atomic touches, and building and dropping a
 * geometry's collision data.
 *
 * With collision data the tree's walks choose the leaves and the sort map
 * names each leaf's triangles, so every triangle is tested at most once; the
 * line test always takes the whole line, not the walk's sub-segment, so the
 * distance is the parameter along the caller's line. Atomic queries move the
 * primitive into model space with the inverse of the frame's world matrix
 * (radii scaled by the length of its at vector). An atomic whose geometry has
 * several morph targets is tested against the blend its interpolator names,
 * triangle by triangle: the tree describes morph target 0 only. */
#include "rpcollis.h"

#include "ctbuild.h"
#include "ctquery.h"

namespace
{

/* One query over a set of triangles, shared by the leaf callbacks. */
struct TriangleQuery
{
    RpIntersection *intersection; /* the caller's record, handed to the callback */
    RpIntersectionCallBackGeometryTriangle callBack;
    void *data;
    RwV3d *vertices;              /* morph target 0, or an atomic query's blend */
    const RpTriangle *triangles;
    const RwUInt16 *map;          /* the tree's sort map, when a tree is walked */
    RpCollPrimitive primitive;
};

/* Tests one triangle and reports a hit; false when the callback stopped the query. */
bool TestTriangle(TriangleQuery &q, RwInt32 index)
{
    const RpTriangle &triangle = q.triangles[index];
    RpCollisionTriangle found;
    RwReal distance;
    if (!_rpCollPrimitiveTestTriangle(&q.primitive, &q.vertices[triangle.vertIndex[0]],
                                      &q.vertices[triangle.vertIndex[1]], &q.vertices[triangle.vertIndex[2]], &found,
                                      &distance))
        return true;
    found.index = index;
    return q.callBack(q.intersection, &found, distance, q.data) != nullptr;
}

RwInt32 LeafTriangles(RwInt32 numPolygons, RwInt32 firstPolygon, void *data)
{
    auto *q = static_cast<TriangleQuery *>(data);
    for (RwInt32 i = firstPolygon; i < firstPolygon + numPolygons; i++)
    {
        if (!TestTriangle(*q, q->map[i]))
            return 0;
    }
    return 1;
}

/* Runs the query over the triangles: through the tree when there is one, else all of them. */
void RunQuery(TriangleQuery &q, RwInt32 numTriangles, const RpCollisionData *collisionData)
{
    if (!collisionData)
    {
        for (RwInt32 i = 0; i < numTriangles; i++)
        {
            if (!TestTriangle(q, i))
                return;
        }
        return;
    }
    q.map = collisionData->triangleMap;
    if (q.primitive.type == rpINTERSECTLINE)
    {
        RwReal grad[6];
        _rpCollBSPTreeLineGradients(&q.primitive.line, grad);
        _rpCollBSPTreeForAllLineLeafNodeIntersections(collisionData->tree, &q.primitive.line, grad, LeafTriangles,
                                                      &q);
    }
    else
    {
        _rpCollBSPTreeForAllBoxLeafNodeIntersections(collisionData->tree, &q.primitive.box, LeafTriangles, &q);
    }
}

/* Morph target positions an atomic query tests: a target's own array, or a blend written to
 * *scratch (freed by the caller). Null with E_RW_NOMEM when the blend cannot be allocated. */
RwV3d *AtomicVertices(RpAtomic *atomic, const RpGeometry *geometry, RwV3d **scratch)
{
    *scratch = nullptr;
    const RpInterpolator &interpolator = atomic->interpolator;
    const RwInt32 start = interpolator.startMorphTarget;
    const RwInt32 end = interpolator.endMorphTarget;
    const RwInt32 count = geometry->numMorphTargets;
    const bool startValid = start >= 0 && start < count;
    const bool endValid = end >= 0 && end < count;
    if (!startValid || !endValid)
        return geometry->morphTarget[0].verts;
    if (start == end)
        return geometry->morphTarget[start].verts;
    const size_t bytes = sizeof(RwV3d) * static_cast<size_t>(geometry->numVertices ? geometry->numVertices : 1);
    auto *blend = static_cast<RwV3d *>(RwMalloc(bytes));
    if (!blend)
    {
        RWPLUGINERROR(rwID_COLLISPLUGIN, _rpCollisErrorString, E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    const RwV3d *a = geometry->morphTarget[start].verts;
    const RwV3d *b = geometry->morphTarget[end].verts;
    const RwReal f = interpolator.position * interpolator.recipTime;
    for (RwInt32 i = 0; i < geometry->numVertices; i++)
    {
        blend[i].x = a[i].x + (b[i].x - a[i].x) * f;
        blend[i].y = a[i].y + (b[i].y - a[i].y) * f;
        blend[i].z = a[i].z + (b[i].z - a[i].z) * f;
    }
    *scratch = blend;
    return blend;
}

bool GeometryHasPositions(const RpGeometry *geometry)
{
    if (!geometry->morphTarget || geometry->numMorphTargets < 1)
        return false;
    for (RwInt32 m = 0; m < geometry->numMorphTargets; m++)
    {
        if (!geometry->morphTarget[m].verts && geometry->numTriangles > 0)
            return false;
    }
    return true;
}

} // namespace

RpGeometry *RpCollisionGeometryBuildData(RpGeometry *geometry, void * /*param*/)
{
    RWAPIFUNCTION();
    RWASSERT(_rpCollisionNumInstances);
    RWASSERTRET(geometry, static_cast<RpGeometry *>(nullptr));
    RpCollisionData **slot = _rpCollisionGeometryDataSlot(geometry);
    _rpCollisionDataDestroy(*slot);
    *slot = nullptr;
    RWASSERT(geometry->numMorphTargets == 1);
    RWASSERTRET(geometry->numTriangles, static_cast<RpGeometry *>(nullptr));
    RWASSERTRET(geometry->triangles, static_cast<RpGeometry *>(nullptr));
    RWASSERTRET(geometry->numVertices, static_cast<RpGeometry *>(nullptr));
    RWASSERTRET(geometry->morphTarget, static_cast<RpGeometry *>(nullptr));
    RWASSERTRET(geometry->morphTarget->verts, static_cast<RpGeometry *>(nullptr));
    static_assert(sizeof(RpTriangle) == sizeof(RwUInt16) * rpCOLLTRIANGLESTRIDE, "the builder's record");
    *slot = _rpCollisionDataBuild(geometry->numVertices, geometry->morphTarget->verts, geometry->numTriangles,
                                  reinterpret_cast<const RwUInt16 *>(geometry->triangles));
    return *slot ? geometry : nullptr;
}

RpGeometry *RpCollisionGeometryDestroyData(RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RWASSERTRET(geometry, static_cast<RpGeometry *>(nullptr));
    RpCollisionData **slot = _rpCollisionGeometryDataSlot(geometry);
    _rpCollisionDataDestroy(*slot);
    *slot = nullptr;
    return geometry;
}

RwBool RpCollisionGeometryQueryData(const RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RWASSERTRET(geometry, FALSE);
    return *_rpCollisionGeometryDataSlot(geometry) != nullptr;
}

RpGeometry *RpCollisionGeometryForAllIntersections(RpGeometry *geometry, RpIntersection *intersection,
                                                   RpIntersectionCallBackGeometryTriangle callBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERT(_rpCollisionNumInstances);
    RWASSERTRET(geometry, static_cast<RpGeometry *>(nullptr));
    RWASSERTRET(intersection, static_cast<RpGeometry *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpGeometry *>(nullptr));
    TriangleQuery q{};
    q.intersection = intersection;
    q.callBack = callBack;
    q.data = data;
    switch (intersection->type)
    {
    case rpINTERSECTLINE:
        _rpCollPrimitiveSetLine(&q.primitive, &intersection->t.line);
        break;
    case rpINTERSECTSPHERE:
        _rpCollPrimitiveSetSphere(&q.primitive, &intersection->t.sphere);
        break;
    case rpINTERSECTBOX:
        _rpCollPrimitiveSetBox(&q.primitive, &intersection->t.box);
        break;
    case rpINTERSECTATOMIC:
        if (!intersection->t.object)
        {
            _rpCollReportError(E_RW_NULLP);
            return nullptr;
        }
        _rpCollPrimitiveSetSphere(&q.primitive,
                                  RpAtomicGetWorldBoundingSphere(static_cast<RpAtomic *>(intersection->t.object)));
        break;
    default:
        _rpCollReportError(E_RP_COLLIS_INV_INTERSECTION);
        return nullptr;
    }
    RWASSERT(geometry->numMorphTargets == 1);
    RWASSERTRET(GeometryHasPositions(geometry), static_cast<RpGeometry *>(nullptr));
    q.vertices = geometry->morphTarget[0].verts;
    q.triangles = geometry->triangles;
    RunQuery(q, geometry->numTriangles, *_rpCollisionGeometryDataSlot(geometry));
    return geometry;
}

RpAtomic *RpAtomicForAllIntersections(RpAtomic *atomic, RpIntersection *intersection,
                                      RpIntersectionCallBackGeometryTriangle callBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERT(_rpCollisionNumInstances);
    RWASSERTRET(atomic, static_cast<RpAtomic *>(nullptr));
    RWASSERTRET(intersection, static_cast<RpAtomic *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpAtomic *>(nullptr));
    const RwInt32 type = intersection->type;
    if (type != rpINTERSECTLINE && type != rpINTERSECTSPHERE && type != rpINTERSECTATOMIC)
    {
        _rpCollReportError(E_RP_COLLIS_INV_INTERSECTION);
        return nullptr;
    }
    if (type == rpINTERSECTATOMIC && !intersection->t.object)
    {
        _rpCollReportError(E_RW_NULLP);
        return nullptr;
    }
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    if (!frame || !geometry)
    {
        RWMESSAGE("RpAtomicForAllIntersections: the atomic needs a frame and a geometry");
        _rpCollReportError(E_RW_NULLP);
        return nullptr;
    }
    RWASSERTRET(GeometryHasPositions(geometry), static_cast<RpAtomic *>(nullptr));

    RwMatrix inverse;
    RwMatrixInvert(&inverse, RwFrameGetLTM(frame));
    TriangleQuery q{};
    q.intersection = intersection;
    q.callBack = callBack;
    q.data = data;
    if (type == rpINTERSECTLINE)
    {
        RwLine line;
        RwV3dTransformPoints(&line.start, &intersection->t.line.start, 1, &inverse);
        RwV3dTransformPoints(&line.end, &intersection->t.line.end, 1, &inverse);
        _rpCollPrimitiveSetLine(&q.primitive, &line);
    }
    else
    {
        const RwSphere *world = type == rpINTERSECTSPHERE
                                    ? &intersection->t.sphere
                                    : RpAtomicGetWorldBoundingSphere(static_cast<RpAtomic *>(intersection->t.object));
        RWASSERTRET(world, static_cast<RpAtomic *>(nullptr));
        RwSphere sphere;
        RwV3dTransformPoints(&sphere.center, &world->center, 1, &inverse);
        sphere.radius = world->radius * RwV3dLength(RwMatrixGetAt(&inverse));
        _rpCollPrimitiveSetSphere(&q.primitive, &sphere);
    }

    if (geometry->numMorphTargets == 1)
    {
        q.vertices = geometry->morphTarget[0].verts;
        q.triangles = geometry->triangles;
        RunQuery(q, geometry->numTriangles, *_rpCollisionGeometryDataSlot(geometry));
        return atomic;
    }
    RwV3d *scratch;
    q.vertices = AtomicVertices(atomic, geometry, &scratch);
    if (!q.vertices)
        return nullptr;
    q.triangles = geometry->triangles;
    RunQuery(q, geometry->numTriangles, nullptr);
    if (scratch)
        RwFree(scratch);
    return atomic;
}
