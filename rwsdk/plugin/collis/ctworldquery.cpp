/* World queries by sector and by polygon.
 *
 * A line's sectors come in the order the line meets them, and within a
 * sector the collision tree is walked over the part of the line inside the
 * sector's range, while every polygon is tested against the whole line so
 * the distance is the parameter along the caller's line. Spheres and boxes
 * walk sectors and trees with the box around them. Sectors without
 * collision data hold no polygons the polygon query can find. */
#include "ctbsp.h"
#include "ctquery.h"
#include "ctworldwalk.h"

namespace
{

/* ---- Sector query ---- */

struct SectorQuery
{
    RpIntersection *intersection;
    RpIntersectionCallBackWorldSector callBack;
    void *data;
};

// Adapts the caller's callback to the walks. The clipped line is ignored, and a null from the
// callback becomes false, which stops the walk.
bool VisitSector(RpWorldSector *sector, const RwLine *, void *data)
{
    auto *q = static_cast<SectorQuery *>(data);
    return q->callBack(q->intersection, sector, q->data) != nullptr;
}

/* ---- Polygon query ---- */

struct PolygonQuery
{
    RpIntersection *intersection;
    RpIntersectionCallBackWorldTriangle callBack;
    void *data;
    RpCollPrimitive primitive;
    // Points to an array local to the query function, so it is valid only while the walk runs;
    // null for the other primitives.
    const RwReal *grad;            /* line */
    RpWorldSector *sector;         /* the sector being searched */
    // Set together with sector for each sector visited, and read by LeafPolygons.
    const RpCollisionData *collisionData;
};

// Tests the polygons of one tree leaf, given as a range of the triangle map: firstPolygon 6 and
// numPolygons 3 cover map entries 6, 7 and 8. Returns 0 to end the tree walk once the callback
// asks to stop, otherwise 1.
RwInt32 LeafPolygons(RwInt32 numPolygons, RwInt32 firstPolygon, void *data)
{
    auto *q = static_cast<PolygonQuery *>(data);
    RpWorldSector *sector = q->sector;
    for (RwInt32 i = firstPolygon; i < firstPolygon + numPolygons; i++)
    {
        // The map turns a position in the tree's order into the polygon's index in the sector, and
        // that index is what the callback receives.
        const RwInt32 index = q->collisionData->triangleMap[i];
        const RpPolygon &polygon = sector->polygons[index];
        RpCollisionTriangle found;
        RwReal distance;
        if (!_rpCollPrimitiveTestTriangle(&q->primitive, &sector->vertices[polygon.vertIndex[0]],
                                          &sector->vertices[polygon.vertIndex[1]],
                                          &sector->vertices[polygon.vertIndex[2]], &found, &distance))
            continue;
        // The triangle test leaves the index unset, so it has to be filled in before the callback
        // sees the record.
        found.index = index;
        if (!q->callBack(q->intersection, sector, &found, distance, q->data))
            return 0;
    }
    return 1;
}

// Runs the sector's collision tree and passes a stop from LeafPolygons on to the world walk: a
// null from the tree walk becomes false here.
bool VisitSectorPolygons(RpWorldSector *sector, const RwLine *subLine, void *data)
{
    auto *q = static_cast<PolygonQuery *>(data);
    const RpCollisionData *collisionData = *_rpCollisionSectorDataSlot(sector);
    // A sector without data must not end the query, so the walk goes on to the next one.
    if (!collisionData)
        return true;
    // Both must be set before the tree walk starts, because LeafPolygons gets nothing but q.
    q->sector = sector;
    q->collisionData = collisionData;
    // Only the line walk passes a sub-line. The box, sphere and atomic queries pass null and use
    // the primitive's box, which their setters have filled in.
    if (subLine)
        return _rpCollBSPTreeForAllLineLeafNodeIntersections(collisionData->tree, subLine, q->grad, LeafPolygons, q) !=
               nullptr;
    return _rpCollBSPTreeForAllBoxLeafNodeIntersections(collisionData->tree, &q->primitive.box, LeafPolygons, q) !=
           nullptr;
}

/* The sectors tied to an atomic, for its queries. */
struct TiedSectors
{
    RpCollSectorVisit visit;
    void *data;
    bool stopped;
};

// Turns the visitor's bool into the sector-or-null result the atomic's sector loop expects, and
// notes the stop because that loop's own result is not looked at.
RpWorldSector *VisitTiedSector(RpWorldSector *sector, void *data)
{
    auto *tied = static_cast<TiedSectors *>(data);
    if (tied->visit(sector, nullptr, tied->data))
        return sector;
    tied->stopped = true;
    return nullptr;
}

} // namespace

/* Visits the sectors the atomic is tied to, in the order the world keeps them. */
RpCollWalkResult _rpCollAtomicSectorWalk(RpAtomic *atomic, RpCollSectorVisit visit, void *data)
{
    // No stack is involved, so unlike the tree walks this one never returns rpCOLLWALKERROR.
    TiedSectors tied{visit, data, false};
    RpAtomicForAllWorldSectors(atomic, VisitTiedSector, &tied);
    return tied.stopped ? rpCOLLWALKSTOPPED : rpCOLLWALKDONE;
}

// Picks the walk that fits the primitive and reports each sector it reaches. Null means a bad
// intersection or a failed walk; a callback that stops early still yields the world.
RpWorld *RpWorldForAllWorldSectorIntersections(RpWorld *world, RpIntersection *intersection,
                                               RpIntersectionCallBackWorldSector callBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(world, static_cast<RpWorld *>(nullptr));
    RWASSERTRET(intersection, static_cast<RpWorld *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpWorld *>(nullptr));
    SectorQuery q{intersection, callBack, data};
    RpCollWalkResult result;
    switch (intersection->type)
    {
    case rpINTERSECTLINE:
    {
        RwReal grad[6];
        // Computed once per query, then shared by every plane cut of the walk.
        _rpCollBSPTreeLineGradients(&intersection->t.line, grad);
        result = _rpCollWorldLineWalk(world, &intersection->t.line, grad, VisitSector, &q);
        break;
    }
    case rpINTERSECTPOINT:
    {
        // A point is walked as a box of no size. At a plane whose left and right values are both
        // 5, a point at exactly 5 goes right only; with left 6 and right 4 it goes to both sides.
        const RwBBox box{intersection->t.point, intersection->t.point};
        result = _rpCollWorldBoxWalk(world, &box, VisitSector, &q);
        break;
    }
    case rpINTERSECTSPHERE:
        result = _rpCollWorldSphereWalk(world, &intersection->t.sphere, VisitSector, &q);
        break;
    case rpINTERSECTBOX:
        result = _rpCollWorldBoxWalk(world, &intersection->t.box, VisitSector, &q);
        break;
    case rpINTERSECTATOMIC:
        // Checked before the walk, which would use the atomic straight away.
        if (!intersection->t.object)
        {
            _rpCollReportError(E_RW_NULLP);
            return nullptr;
        }
        result = _rpCollAtomicSectorWalk(static_cast<RpAtomic *>(intersection->t.object), VisitSector, &q);
        break;
    default:
        _rpCollReportError(E_RP_COLLIS_INV_INTERSECTION);
        return nullptr;
    }
    return result == rpCOLLWALKERROR ? nullptr : world;
}

// Sets up one primitive for the whole query, then lets VisitSectorPolygons and LeafPolygons test
// polygons against it. The return value follows the same rule as the sector query.
RpWorld *RpCollisionWorldForAllIntersections(RpWorld *world, RpIntersection *intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERT(_rpCollisionNumInstances);
    RWASSERTRET(world, static_cast<RpWorld *>(nullptr));
    RWASSERTRET(intersection, static_cast<RpWorld *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpWorld *>(nullptr));
    PolygonQuery q{};
    q.intersection = intersection;
    q.callBack = callBack;
    q.data = data;
    RpCollWalkResult result;
    switch (intersection->type)
    {
    case rpINTERSECTLINE:
    {
        RwReal grad[6];
        _rpCollBSPTreeLineGradients(&intersection->t.line, grad);
        // The array is used twice: by the world walk directly, and through q by each sector's tree
        // walk. It must outlive both, so the walk is run inside this block.
        q.grad = grad;
        _rpCollPrimitiveSetLine(&q.primitive, &intersection->t.line);
        result = _rpCollWorldLineWalk(world, &intersection->t.line, grad, VisitSectorPolygons, &q);
        break;
    }
    case rpINTERSECTSPHERE:
        _rpCollPrimitiveSetSphere(&q.primitive, &intersection->t.sphere);
        // Walks with the sphere's box, which can reach sectors the sphere itself misses; the
        // triangle test then rejects their polygons.
        result = _rpCollWorldBoxWalk(world, &q.primitive.box, VisitSectorPolygons, &q);
        break;
    case rpINTERSECTBOX:
        _rpCollPrimitiveSetBox(&q.primitive, &intersection->t.box);
        result = _rpCollWorldBoxWalk(world, &q.primitive.box, VisitSectorPolygons, &q);
        break;
    case rpINTERSECTATOMIC:
    {
        auto *atomic = static_cast<RpAtomic *>(intersection->t.object);
        if (!atomic)
        {
            _rpCollReportError(E_RW_NULLP);
            return nullptr;
        }
        // The atomic is represented by its world bounding sphere, not its own triangles, so hits
        // and distances are those of a sphere query.
        _rpCollPrimitiveSetSphere(&q.primitive, RpAtomicGetWorldBoundingSphere(atomic));
        // The sectors come from the atomic's ties and not from the world tree, so a tied sector is
        // searched even if the sphere misses it.
        result = _rpCollAtomicSectorWalk(atomic, VisitSectorPolygons, &q);
        break;
    }
    // Points land here too: unlike the sector query, this one has no case for them and reports
    // them as invalid.
    default:
        _rpCollReportError(E_RP_COLLIS_INV_INTERSECTION);
        return nullptr;
    }
    return result == rpCOLLWALKERROR ? nullptr : world;
}
