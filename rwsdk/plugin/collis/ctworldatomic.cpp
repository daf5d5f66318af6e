/* World queries by atomic: each atomic that takes part in collision tests
 * and whose world bounding sphere the primitive touches, reported once.
 *
 * The engine's collision-query counter goes up by one per query and an
 * atomic is tested only when its stamp differs from it (the stamp then takes
 * the counter's value), so an atomic tied to several sectors is tested, and
 * reported, only in the first sector the walk reaches. The counter and the
 * stamps make the query non-reentrant: one started from a callback of another
 * would stamp atomics the outer one has not tested yet, so it is refused. */
#include <cmath>

#include "ctbsp.h"
#include "ctquery.h"
#include "ctworldwalk.h"

namespace
{

struct AtomicQuery;
typedef bool (*AtomicTest)(const AtomicQuery &q, const RwSphere &bound, RwReal *distance);

struct AtomicQuery
{
    RpIntersection *intersection;
    RpIntersectionCallBackAtomic callBack;
    void *data;
    RpWorldSector *sector; /* the sector being searched */
    AtomicTest test;
    RpAtomic *excluded;    /* the query atomic of an atomic query */
    RwUInt32 counter;
    bool stopped;
    /* line */
    RwV3d start;
    RwV3d unit;
    RwReal length;
    RwReal recipLength;
    /* sphere, point and atomic */
    RwSphere sphere;
    /* box */
    RwBBox box;
};

/* Set while a query runs. */
bool g_QueryRunning = false;

RwReal Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool AtomicLineTest(const AtomicQuery &q, const RwSphere &bound, RwReal *distance)
{
    const RwV3d w{bound.center.x - q.start.x, bound.center.y - q.start.y, bound.center.z - q.start.z};
    const RwReal p = Dot(w, q.unit);
    const RwReal qq = Dot(w, w);
    const RwReal r2 = bound.radius * bound.radius;
    *distance = p * q.recipLength;
    if (qq < r2)
        return true; /* the line starts inside */
    if (!(p > 0.0f))
        return false;
    const RwReal h = r2 - (qq - p * p);
    if (h < 0.0f)
        return false;
    return p < q.length || (p - q.length) * (p - q.length) < h;
}

bool AtomicSphereTest(const AtomicQuery &q, const RwSphere &bound, RwReal *distance)
{
    const RwV3d d{bound.center.x - q.sphere.center.x, bound.center.y - q.sphere.center.y,
                  bound.center.z - q.sphere.center.z};
    const RwReal d2 = Dot(d, d);
    const RwReal reach = bound.radius + q.sphere.radius;
    const RwReal e = reach * reach;
    if (!(d2 < e))
        return false;
    *distance = std::sqrt(d2 / e);
    return true;
}

bool AtomicBoxTest(const AtomicQuery &q, const RwSphere &bound, RwReal *distance)
{
    *distance = 0.0f;
    return _rpCollBoxDistance2(&q.box, &bound.center) < bound.radius * bound.radius;
}

RpAtomic *TestAtomic(RpAtomic *atomic, void *data)
{
    auto *q = static_cast<AtomicQuery *>(data);
    RwUInt32 *stamp = _rpCollisionAtomicStamp(atomic);
    if (*stamp == q->counter || !(RpAtomicGetFlags(atomic) & rpATOMICCOLLISIONTEST) || atomic == q->excluded)
        return atomic;
    *stamp = q->counter;
    RwReal distance;
    if (!q->test(*q, *RpAtomicGetWorldBoundingSphere(atomic), &distance))
        return atomic;
    if (!q->callBack(q->intersection, q->sector, atomic, distance, q->data))
    {
        q->stopped = true;
        return nullptr;
    }
    return atomic;
}

bool VisitSectorAtomics(RpWorldSector *sector, const RwLine *, void *data)
{
    auto *q = static_cast<AtomicQuery *>(data);
    q->sector = sector;
    RpWorldSectorForAllCollisionAtomics(sector, TestAtomic, q);
    if (q->stopped)
        q->sector = nullptr;
    return !q->stopped;
}

RpCollWalkResult RunAtomicQuery(RpWorld *world, AtomicQuery &q)
{
    RpIntersection *is = q.intersection;
    switch (is->type)
    {
    case rpINTERSECTLINE:
    {
        const RwLine &line = is->t.line;
        const RwV3d delta{line.end.x - line.start.x, line.end.y - line.start.y, line.end.z - line.start.z};
        q.test = AtomicLineTest;
        q.start = line.start;
        q.length = std::sqrt(Dot(delta, delta));
        q.recipLength = q.length > 0.0f ? 1.0f / q.length : 0.0f;
        q.unit = {delta.x * q.recipLength, delta.y * q.recipLength, delta.z * q.recipLength};
        RwReal grad[6];
        _rpCollBSPTreeLineGradients(&line, grad);
        return _rpCollWorldLineWalk(world, &line, grad, VisitSectorAtomics, &q);
    }
    case rpINTERSECTPOINT:
    {
        q.test = AtomicSphereTest;
        q.sphere = {is->t.point, 0.0f};
        const RwBBox box{is->t.point, is->t.point};
        return _rpCollWorldBoxWalk(world, &box, VisitSectorAtomics, &q);
    }
    case rpINTERSECTSPHERE:
        q.test = AtomicSphereTest;
        q.sphere = is->t.sphere;
        return _rpCollWorldSphereWalk(world, &q.sphere, VisitSectorAtomics, &q);
    case rpINTERSECTBOX:
        q.test = AtomicBoxTest;
        q.box = is->t.box;
        return _rpCollWorldBoxWalk(world, &q.box, VisitSectorAtomics, &q);
    default: /* rpINTERSECTATOMIC, checked by the caller */
    {
        auto *atomic = static_cast<RpAtomic *>(is->t.object);
        q.test = AtomicSphereTest;
        q.sphere = *RpAtomicGetWorldBoundingSphere(atomic);
        q.excluded = atomic;
        return _rpCollAtomicSectorWalk(atomic, VisitSectorAtomics, &q);
    }
    }
}

} // namespace

RpWorld *RpWorldForAllAtomicIntersections(RpWorld *world, RpIntersection *intersection,
                                          RpIntersectionCallBackAtomic callBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERT(_rpCollisionNumInstances);
    RWASSERTRET(world, static_cast<RpWorld *>(nullptr));
    RWASSERTRET(intersection, static_cast<RpWorld *>(nullptr));
    RWASSERTRET(callBack, static_cast<RpWorld *>(nullptr));
    RWASSERTRETM(!g_QueryRunning, "RpWorldForAllAtomicIntersections: called from inside an atomic query",
                 static_cast<RpWorld *>(nullptr));
    const RwInt32 type = intersection->type;
    if (type < rpINTERSECTLINE || type > rpINTERSECTATOMIC)
    {
        _rpCollReportError(E_RP_COLLIS_INV_INTERSECTION);
        return nullptr;
    }
    if (type == rpINTERSECTATOMIC && !intersection->t.object)
    {
        _rpCollReportError(E_RW_NULLP);
        return nullptr;
    }
    _rwFrameSyncDirty();
    RwUInt32 *counter = _rpCollisionQueryCounter();
    ++*counter;
    AtomicQuery q{};
    q.intersection = intersection;
    q.callBack = callBack;
    q.data = data;
    q.counter = *counter;
    g_QueryRunning = true;
    const RpCollWalkResult result = RunAtomicQuery(world, q);
    g_QueryRunning = false;
    return result == rpCOLLWALKERROR ? nullptr : world;
}
