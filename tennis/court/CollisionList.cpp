// The atomic collision list, the moving body and the atomic queries; see
// CollisionList.h. The capsule contact moves the two frame positions toward
// each other by half their distance each, so that the two closest points meet.
#include "CollisionList.h"
#include "GlobalOrder.h"

#include "rtintsec.h"
#include "trace.h"

#include <cmath>

// Tracks registered atomics, finds which of them touch, and answers line, sphere and box queries
// against their triangles. Update runs over all registered pairs, and TestPair moves touching
// atomics and appends two contacts, which stay readable until the next Update or Clear.
// CCollisionBody is separate: ApplyImpact sets its speed, direction and spin, and Integrate plays
// them out on a frame. The Intersect functions start a CollisionHit with a distance beyond any
// valid hit and let the callbacks lower it to the nearest one.
GLOBAL_OBJECT(GLOBAL_SLOT_COLLISION_LIST) CCollisionList gc_CollisionList;
GLOBAL_WITNESS(GLOBAL_SLOT_COLLISION_LIST, gc_CollisionList);

namespace {

constexpr float kCapsuleBelow = 0.2f;
constexpr float kCapsuleAbove = 0.6f;
constexpr float kContactDistance = 0.35f;
// Start value for line queries. Distances are fractions of the line, so a real hit is at most 1
// and beats it.
constexpr float kLineReach = 10.0f;
// Start value for box queries; it lies above the 1.0 from which IntersectAtomicBoxes counts a
// miss.
constexpr float kBoxStart = 1.2f;
constexpr float kPi = 3.14159265358979323846f;

RwV3d Add(const RwV3d &a, const RwV3d &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(const RwV3d &a, const RwV3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(const RwV3d &a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const RwV3d &a) { return std::sqrt(Dot(a, a)); }
// A zero vector stays zero rather than becoming NaN.
RwV3d Normalised(const RwV3d &a)
{
    float length = Length(a);
    return length > 0.0f ? Scale(a, 1.0f / length) : RwV3d{0.0f, 0.0f, 0.0f};
}
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

} // namespace

RwV3d CCollisionContact::GetPush() const { return Scale(Normalised(m_Point), m_Value); }

// Closest points of two segments, exact (the parallel case takes the first
// segment's clamped projection of the second's start).
float ClosestSegmentPoints(const RwV3d &p0, const RwV3d &p1, const RwV3d &q0, const RwV3d &q1, RwV3d *onP,
                           RwV3d *onQ)
{
    // Points on the segments are p0 + s * d1 and q0 + t * d2 with s and t from 0 to 1; a and e are
    // the squared lengths.
    RwV3d d1 = Sub(p1, p0), d2 = Sub(q1, q0), r = Sub(p0, q0);
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Segments shorter than about a millionth of a unit are treated as points, which avoids
    // dividing by a length near zero.
    if (a <= 1e-12f && e <= 1e-12f) {
        s = t = 0.0f;
    } else if (a <= 1e-12f) {
        t = Clamp01(f / e);
    } else {
        float c = Dot(d1, r);
        if (e <= 1e-12f) {
            s = Clamp01(-c / a);
        } else {
            float b = Dot(d1, d2);
            // Zero for parallel segments, where any s would do; s = 0 is taken then and t is
            // worked out from it.
            float denom = a * e - b * b;
            s = denom > 1e-12f ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // When t falls outside the second segment it is pinned to that end, and s has to be
            // solved again for the end point. For (0,0,0)-(1,0,0) and (2,1,0)-(2,2,0), t comes out
            // as -1 and is set to 0, and s = 2 is clamped to 1; the closest points are (1,0,0) and
            // (2,1,0).
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    *onP = Add(p0, Scale(d1, s));
    *onQ = Add(q0, Scale(d2, t));
    return Length(Sub(*onQ, *onP));
}

// Returns true when the atomic was already listed, in which case its old kind is kept, and false
// when it was added now. New nodes go to the end, which fixes the order in which Update tests
// pairs.
bool CCollisionList::Register(RpAtomic *atomic, int kind)
{
    TRACE_ASSERT(atomic);
    if (!atomic)
        return false;
    CCollisionAtom **tail = &m_pAtoms;
    for (CCollisionAtom *node = m_pAtoms; node; node = node->m_pNext) {
        if (node->m_pAtomic == atomic)
            return true;
        tail = &node->m_pNext;
    }
    RpGeometry *geometry = RpAtomicGetGeometry(atomic);
    // A failure is only traced and the atomic is still listed: the pair test works from frame
    // positions and does not read this data.
    if (!geometry || !RpCollisionGeometryBuildData(geometry, nullptr))
        Trace(0, TRACE_COLLISION, "Unable to build collision data!\n");
    CCollisionAtom *node = new CCollisionAtom;
    node->m_pAtomic = atomic;
    node->m_Kind = kind;
    *tail = node;
    return false;
}

bool CCollisionList::Unregister(RpAtomic *atomic)
{
    // Walking the links rather than the nodes lets the head be removed like any other node.
    for (CCollisionAtom **link = &m_pAtoms; *link; link = &(*link)->m_pNext) {
        CCollisionAtom *node = *link;
        if (node->m_pAtomic != atomic)
            continue;
        *link = node->m_pNext;
        // The node is cut loose before the delete, so that nothing which follows m_pNext can reach
        // the rest of the list. The two cursors are cleared so that neither points to freed
        // memory.
        node->m_pNext = nullptr;
        if (m_pCurrent == node)
            m_pCurrent = nullptr;
        if (m_pPrevious == node)
            m_pPrevious = nullptr;
        delete node;
        return true;
    }
    return false;
}

// Gives the first contact only; an atomic that touches several others has one per pair. The
// pointer dies with the next Update, Clear or RemoveContact.
CCollisionContact *CCollisionList::FindContact(RpAtomic *atomic) const
{
    for (CCollisionContact *contact = m_pContacts; contact; contact = contact->m_pNext)
        if (contact->m_pAtomic == atomic)
            return contact;
    return nullptr;
}

bool CCollisionList::RemoveContact(CCollisionContact *contact)
{
    for (CCollisionContact **link = &m_pContacts; *link; link = &(*link)->m_pNext) {
        // Compares addresses without reading the argument, so null or a contact no longer in the
        // list simply gives false.
        if (*link != contact)
            continue;
        *link = contact->m_pNext;
        contact->m_pNext = nullptr;
        delete contact;
        return true;
    }
    return false;
}

void CCollisionList::Clear()
{
    delete m_pAtoms;
    delete m_pContacts;
    m_pAtoms = m_pCurrent = m_pPrevious = nullptr;
    m_pContacts = nullptr;
}

// Rebuilds the contact list from nothing and visits each pair once, as the inner loop starts
// behind the outer node. Pairs tested later see the positions that earlier contacts have already
// changed, so the registration order can affect the result.
bool CCollisionList::Update()
{
    delete m_pContacts;
    m_pContacts = nullptr;
    CCollisionContact **tail = &m_pContacts;
    for (m_pCurrent = m_pAtoms; m_pCurrent; m_pCurrent = m_pCurrent->m_pNext) {
        if (m_pCurrent->m_Kind == 0)
            continue;
        // A pair is tested only if at least one kind has neither of the two low bits. Kinds 1 and
        // 2 are skipped, 4 and 1 are tested, and kind 0 takes no part at all.
        bool firstPlain = (m_pCurrent->m_Kind & 0x3) == 0;
        for (CCollisionAtom *j = m_pCurrent->m_pNext; j; j = j->m_pNext) {
            if (j->m_Kind == 0 || j->m_pAtomic == m_pCurrent->m_pAtomic)
                continue;
            if (firstPlain || (j->m_Kind & 0x3) == 0)
                TestPair(m_pCurrent->m_pAtomic, j->m_pAtomic, &tail);
        }
        m_pPrevious = m_pCurrent;
    }
    m_pCurrent = m_pPrevious = nullptr;
    return m_pContacts != nullptr;
}

// Each atomic is a segment from 0.2 below to 0.6 above its frame position
// along its frame's up vector.
void CCollisionList::TestPair(RpAtomic *a, RpAtomic *b, CCollisionContact ***tail)
{
    RwFrame *frameA = RpAtomicGetFrame(a);
    RwFrame *frameB = RpAtomicGetFrame(b);
    if (!frameA || !frameB)
        return;
    RwMatrix *ma = RwFrameGetMatrix(frameA);
    RwMatrix *mb = RwFrameGetMatrix(frameB);
    RwV3d pa = ma->pos, pb = mb->pos;
    // The distance between the frame positions is the starting value, and the segments replace it
    // only when they come closer.
    float best = Length(Sub(pb, pa));
    RwV3d onA = pa, onB = pb;
    RwV3d ca, cb;
    float d = ClosestSegmentPoints(Sub(pa, Scale(ma->up, kCapsuleBelow)), Add(pa, Scale(ma->up, kCapsuleAbove)),
                                   Sub(pb, Scale(mb->up, kCapsuleBelow)), Add(pb, Scale(mb->up, kCapsuleAbove)), &ca,
                                   &cb);
    if (d < best) {
        best = d;
        onA = ca;
        onB = cb;
    }
    if (best >= kContactDistance)
        return;
    // If the two points coincide this is a zero vector: nothing is moved, but the contacts are
    // still recorded.
    RwV3d normalA = Normalised(Sub(onB, onA));
    RwV3d normalB = Scale(normalA, -1.0f);
    // Half the distance each, toward the other: the two points meet.
    ma->pos = Add(pa, Scale(normalA, best * 0.5f));
    // With A at the origin and B at (0.3, 0, 0), both upright, each moves 0.15 and both end at x =
    // 0.15. The contact points below are those from before the move.
    mb->pos = Add(pb, Scale(normalB, best * 0.5f));

    // The two contacts sit side by side, A's first, each with a normal toward the other atomic.
    // Moving the caller's tail to the second one's link lets the next pair append without a
    // search.
    CCollisionContact *first = new CCollisionContact;
    first->m_pAtomic = a;
    first->m_Point = onA;
    first->m_Normal = normalA;
    CCollisionContact *second = new CCollisionContact;
    second->m_pAtomic = b;
    second->m_Point = onB;
    second->m_Normal = normalB;
    first->m_pNext = second;
    **tail = first;
    *tail = &second->m_pNext;
}

void CCollisionBody::Integrate(RpAtomic *atomic, float dt)
{
    // A body that is still, or has neither speed nor spin, leaves the frame untouched.
    if (IsStill() || (m_Speed == 0.0f && m_Spin == 0.0f))
        return;
    RwFrame *frame = atomic ? RpAtomicGetFrame(atomic) : nullptr;
    if (!frame)
        return;
    RwV3d move = Scale(m_Direction, m_Speed * dt);
    // Pre-concatenation makes the direction count in the frame's own axes, so a turned body moves
    // along its turned axes.
    RwFrameTranslate(frame, &move, rwCOMBINEPRECONCAT);
    // Spin is in radians per unit of time and the engine wants degrees: a spin of pi over 0.5
    // gives 90. A zero axis is left out, since it defines no rotation.
    if (m_Spin != 0.0f && Dot(m_Axis, m_Axis) > 0.0f)
        RwFrameRotate(frame, &m_Axis, m_Spin * 180.0f * dt / kPi, rwCOMBINEPRECONCAT);

    // Loss grows with the square of the value: spin 2 over 0.1 loses 0.1 * 4 * 0.35 = 0.14, and
    // speed 4 loses 0.1 * 16 * 0.25 = 0.4. A long step can overshoot, hence the clamps at zero.
    m_Spin -= dt * m_Spin * m_Spin * 0.35f;
    if (m_Spin < 0.0f)
        m_Spin = 0.0f;
    m_Speed -= dt * m_Speed * m_Speed * 0.25f;

    const RwSphere *sphere = RpAtomicGetBoundingSphere(atomic);
    if (sphere) {
        float h = sphere->center.y, r = sphere->radius;
        if (h > r) {
            float g = 9.8f * dt;
            m_Direction.y -= g;
            m_Speed += g / (g + m_Speed);
        } else if (h < r && m_Direction.y < 0.0f) {
            // Turns a downward direction upward and keeps two fifths of the speed, 5 becoming 2.
            // The sign test above stops a rising body from being turned down again.
            m_Direction.y = -m_Direction.y;
            m_Speed *= 0.4f;
        }
    }
    if (m_Speed < 0.0f)
        m_Speed = 0.0f;
}

void CCollisionBody::ApplyImpact(RwV3d impulse, RwV3d normal, float strength)
{
    if (IsStill())
        return;
    RwV3d n = Normalised(normal);
    RwV3d u = Normalised(impulse);
    RwV3d t = Normalised(Cross(u, n));
    // k is the cosine between impulse and normal and weights the push; b weights the spin. b is
    // fixed before k may change sign below, so it runs from 0 for an impulse along the normal to 2
    // for one against it.
    float k = Dot(u, n);
    float b = 1.0f - k;

    if (m_Speed > 0.0f) {
        // A direction along the surface has no weight here: the movement stays.
        float along = Dot(m_Direction, n);
        if (along != 0.0f) {
            float c = 1.0f / along;
            float sk = strength * k;
            float total = sk + m_Speed;
            RwV3d kept = Scale(m_Direction, (1.0f - c) * m_Speed / total);
            RwV3d added = Scale(n, c * sk / total);
            m_Direction = Normalised(Add(kept, added));
            m_Speed = (1.0f - c) * m_Speed + c * sk;
        }
    } else {
        // From rest the body leaves along the normal, flipped if needed so that the speed is not
        // negative. With strength 2 and an impulse 60 degrees off the normal, k is 0.5 and the
        // speed 1.
        if (k < 0.0f) {
            n = Scale(n, -1.0f);
            k = -k;
        }
        m_Speed = strength * k;
        m_Direction = n;
    }
    // Without this flag the spin, its axis and m_Impact all stay as they were.
    if ((m_Flags & cbSPINS) == 0)
        return;

    RwV3d w = Normalised(Cross(u, t));
    if (b < 0.0f) {
        b = -b;
        w = Scale(w, -1.0f);
    }
    if (m_Spin > 0.0f) {
        float c = Dot(w, m_Axis);
        if (c != 0.0f) {
            c = 1.0f / c;
            float sb = strength * b;
            float total = sb + m_Spin;
            m_Axis = Normalised(Add(Scale(w, c * sb / total), Scale(m_Axis, c * m_Spin / total)));
            m_Spin = (1.0f - c) * m_Spin + c * sb;
        }
    } else {
        m_Spin = strength * b;
        m_Axis = w;
    }
    // Uses the new spin and speed. Each share is its square over the sum: strength 3 against a
    // total of 1 gives the new direction 9/4 and the old one 1/4.
    float total = m_Spin + m_Speed;
    if (total + strength != 0.0f)
        m_Impact = Add(Scale(u, strength * strength / (total + strength)),
                       Scale(Normalised(m_Impact), total * total / (total + strength)));
}

RpCollisionTriangle *CollisionNearestTriangleCB(RpIntersection *intersection, RpCollisionTriangle *triangle,
                                                RwReal distance, void *data)
{
    CollisionHit *hit = static_cast<CollisionHit *>(data);
    // A triangle at an equal distance does not replace the earlier one. Returning the triangle,
    // here and below, keeps the walk going; null would end it.
    if (distance >= hit->m_Distance)
        return triangle;
    // Only triangles facing the query count.
    if (intersection->type == rpINTERSECTLINE) {
        RwV3d direction = Sub(intersection->t.line.end, intersection->t.line.start);
        // A line going down counts against a floor whose normal points up, as the product is
        // negative. The test comes before the distance is stored, so a triangle facing away cannot
        // hide one behind it.
        if (Dot(direction, triangle->normal) > 0.0f)
            return triangle;
        hit->m_Point = Add(intersection->t.line.start, Scale(direction, distance));
    } else {
        hit->m_Point = triangle->point;
    }
    hit->m_Distance = distance;
    hit->m_Normal = triangle->normal;
    hit->m_Material = -1;
    return triangle;
}

RpCollisionTriangle *CollisionNearestWorldTriangleCB(RpIntersection *intersection, RpWorldSector *sector,
                                                     RpCollisionTriangle *triangle, RwReal distance, void *data)
{
    CollisionHit *hit = static_cast<CollisionHit *>(data);
    float before = hit->m_Distance;
    CollisionNearestTriangleCB(intersection, triangle, distance, data);
    // A lower distance is the sign that the shared callback accepted this triangle; only then is
    // its material looked up. Otherwise the material of the earlier hit has to stay.
    if (hit->m_Distance < before && sector && triangle->index >= 0 && triangle->index < sector->numPolygons)
        hit->m_Material = sector->polygons[triangle->index].matIndex;
    return triangle;
}

RpCollisionTriangle *CollisionNearestSphereCB(RpIntersection *intersection, RpCollisionTriangle *triangle,
                                              RwReal distance, void *data)
{
    CollisionHit *hit = static_cast<CollisionHit *>(data);
    if (distance < hit->m_Distance) {
        hit->m_Distance = distance;
        hit->m_Normal = triangle->normal;
        RwV3d centre = intersection->t.sphere.center;
        // The distance is a fraction of the radius. With radius 2, distance 0.25 and the normal
        // up, the point lies 0.5 below the centre.
        hit->m_Point = Sub(centre, Scale(triangle->normal, distance * intersection->t.sphere.radius));
        hit->m_Material = -1;
    }
    return triangle;
}

// Records the triangle's own point rather than a computed contact, and makes no facing test.
RpCollisionTriangle *CollisionNearestBoxCB(RpIntersection *, RpCollisionTriangle *triangle, RwReal distance,
                                           void *data)
{
    CollisionHit *hit = static_cast<CollisionHit *>(data);
    if (distance < hit->m_Distance) {
        hit->m_Distance = distance;
        hit->m_Normal = triangle->normal;
        hit->m_Point = triangle->point;
        hit->m_Material = -1;
    }
    return triangle;
}

// The line has to be in the geometry's model space; the matrix is applied only to the resulting
// normal. Geometry with more than one morph target is refused. The outputs are written only on a
// hit, and the distance is a fraction of the line's length.
bool IntersectAtomicLine(RpAtomic *atomic, const RwLine *line, const RwMatrix *matrix, RwV3d *outNormal,
                         float *outDistance)
{
    RpGeometry *geometry = atomic && line ? RpAtomicGetGeometry(atomic) : nullptr;
    if (!geometry || RpGeometryGetNumMorphTargets(geometry) != 1)
        return false;
    RpIntersection query = {};
    query.type = rpINTERSECTLINE;
    query.t.line = *line;
    CollisionHit hit = {kLineReach, {0, 0, 0}, {0, 0, 0}, -1};
    RpCollisionGeometryForAllIntersections(geometry, &query, CollisionNearestTriangleCB, &hit);
    if (hit.m_Distance >= kLineReach)
        return false;
    if (outNormal) {
        *outNormal = hit.m_Normal;
        if (matrix)
            RwV3dTransformVectors(outNormal, &hit.m_Normal, 1, matrix);
    }
    if (outDistance)
        *outDistance = hit.m_Distance;
    return true;
}

namespace {

// The vertices of the atomic's current morph target: the end target once the
// interpolation passed half its scale, else the start target.
const RwV3d *CurrentVertices(RpAtomic *atomic, RpGeometry *geometry, const RwV3d **normals)
{
    int target = 0;
    if (RpGeometryGetNumMorphTargets(geometry) > 1) {
        RpInterpolator *interpolator = RpAtomicGetInterpolator(atomic);
        target = RpInterpolatorGetValue(interpolator) > RpInterpolatorGetScale(interpolator) * 0.5f
                     ? RpInterpolatorGetEndMorphTarget(interpolator)
                     : RpInterpolatorGetStartMorphTarget(interpolator);
        // An index outside the geometry's targets falls back to the first shape instead of reading
        // past the array.
        if (target < 0 || target >= RpGeometryGetNumMorphTargets(geometry))
            target = 0;
    }
    RpMorphTarget *morph = RpGeometryGetMorphTarget(geometry, target);
    *normals = morph ? RpMorphTargetGetVertexNormals(morph) : nullptr;
    return morph ? RpMorphTargetGetVertices(morph) : nullptr;
}

} // namespace

// A hit means that a triangle's first vertex lies inside the sphere, which has to be in model
// space. The first match in triangle order is returned, not the nearest, and its distance is a
// true length, unlike the fractions of the line query.
bool IntersectAtomicSphere(RpAtomic *atomic, const RwSphere *sphere, CollisionHit *out)
{
    RpGeometry *geometry = atomic && sphere ? RpAtomicGetGeometry(atomic) : nullptr;
    if (!geometry)
        return false;
    const RwV3d *normals = nullptr;
    const RwV3d *vertices = CurrentVertices(atomic, geometry, &normals);
    const RpTriangle *triangles = RpGeometryGetTriangles(geometry);
    int nVertices = RpGeometryGetNumVertices(geometry);
    if (!vertices || !triangles)
        return false;
    float r2 = sphere->radius * sphere->radius;
    for (int i = 0; i < RpGeometryGetNumTriangles(geometry); i++) {
        const RwUInt16 *v = triangles[i].vertIndex;
        if (v[0] >= nVertices || v[1] >= nVertices || v[2] >= nVertices)
            continue;
        RwV3d offset = Sub(vertices[v[0]], sphere->center);
        if (Dot(offset, offset) > r2)
            continue;
        Trace(0, TRACE_COLLISION, "Psudeo hit occured\n");
        if (out) {
            out->m_Distance = Length(offset);
            out->m_Point = vertices[v[0]];
            // Without stored normals the cross product of two edges is used; it is not scaled to
            // unit length.
            out->m_Normal = normals ? normals[v[0]]
                                    : Cross(Sub(vertices[v[1]], vertices[v[0]]), Sub(vertices[v[2]], vertices[v[0]]));
            out->m_Material = -1;
        }
        return true;
    }
    return false;
}

bool IntersectAtomicSpheres(CollisionPair *pair)
{
    if (!pair || !pair->m_pA || !pair->m_pB)
        return false;
    const RwSphere *sa = RpAtomicGetWorldBoundingSphere(pair->m_pA);
    const RwSphere *sb = RpAtomicGetWorldBoundingSphere(pair->m_pB);
    RwV3d between = sa && sb ? Sub(sa->center, sb->center) : RwV3d{0, 0, 0};
    float distance = Length(between);
    // Coinciding centres count as a miss, because no direction from B to A can be formed. A
    // missing sphere ends here too, before either is read below.
    if (!sa || !sb || distance == 0.0f || distance > sa->radius + sb->radius) {
        pair->m_bHit = false;
        return false;
    }
    // B's bounding sphere, at its surface toward A, as deep as the overlap.
    float depth = sa->radius + sb->radius - distance;
    // For A at the origin with radius 2 and B at (2.5, 0, 0) with radius 1, the depth is 0.5 and
    // the query sphere sits at (1.5, 0, 0). Spheres that just touch get a tiny radius so that the
    // query is not empty.
    RwV3d toward = Scale(between, 1.0f / distance);
    RpIntersection query = {};
    query.type = rpINTERSECTSPHERE;
    query.t.sphere.center = Add(sb->center, Scale(toward, sb->radius));
    query.t.sphere.radius = depth > 0.0f ? depth : 1e-4f;
    CollisionHit hit = {2.0f, {0, 0, 0}, {0, 0, 0}, -1};
    RpAtomicForAllIntersections(pair->m_pA, &query, CollisionNearestSphereCB, &hit);
    pair->m_bHit = hit.m_Distance < 2.0f;
    if (pair->m_bHit) {
        pair->m_Point = query.t.sphere.center;
        pair->m_NormalA = hit.m_Normal;
        pair->m_NormalB = Scale(hit.m_Normal, -1.0f);
    }
    return pair->m_bHit;
}

namespace {

// The other atomic's position in this one's model space, as a box as wide as
// its bounding radius, against this one's triangles.
float BoxQuery(RpAtomic *self, RpAtomic *other, RwV3d *point)
{
    RwFrame *selfFrame = RpAtomicGetFrame(self);
    RwFrame *otherFrame = RpAtomicGetFrame(other);
    RpGeometry *geometry = RpAtomicGetGeometry(self);
    const RwSphere *bound = RpAtomicGetBoundingSphere(other);
    if (!selfFrame || !otherFrame || !geometry || !bound)
        return kBoxStart;
    RwMatrix inverse;
    // The inverse of this atomic's world matrix takes the other's world position into the space of
    // the triangles.
    RwMatrixInvert(&inverse, RwFrameGetLTM(selfFrame));
    RwV3d local;
    RwV3dTransformPoints(&local, &RwFrameGetLTM(otherFrame)->pos, 1, &inverse);
    RpIntersection query = {};
    query.type = rpINTERSECTBOX;
    RwV3d half = {bound->radius, bound->radius, bound->radius};
    query.t.box.inf = Sub(local, half);
    query.t.box.sup = Add(local, half);
    // The point starts as the other atomic's local position and keeps that value if no triangle is
    // found.
    CollisionHit hit = {kBoxStart, local, {0, 0, 0}, -1};
    RpCollisionGeometryForAllIntersections(geometry, &query, CollisionNearestBoxCB, &hit);
    *point = hit.m_Point;
    return hit.m_Distance;
}

} // namespace

bool IntersectAtomicBoxes(CollisionPair *pair)
{
    if (!pair || !pair->m_pA || !pair->m_pB)
        return false;
    RwV3d pointA, pointB;
    float first = BoxQuery(pair->m_pA, pair->m_pB, &pointA);
    // A miss on the first side skips the second query and leaves the pair unchanged, so callers
    // have to go by the return value.
    if (first >= 1.0f)
        return false;
    float second = BoxQuery(pair->m_pB, pair->m_pA, &pointB);
    // Each point is in the model space of its own atomic, so the two cannot be compared without
    // transforming them.
    pair->m_BoxPointA = pointA;
    pair->m_BoxPointB = pointB;
    pair->m_BoxDistanceA = first;
    pair->m_BoxDistanceB = second;
    pair->m_bHit = first < 1.0f && second < 1.0f;
    return pair->m_bHit;
}
