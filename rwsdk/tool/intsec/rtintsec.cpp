/* Triangle intersection tests: segment, sphere and box against one triangle.
 *
 * They sit in the inner loops of the collision queries, one call per candidate
 * triangle, so each rejects cheaply first and divides only once a hit is
 * certain: the line test scales its barycentric bounds by the determinant
 * instead of dividing, the sphere test rejects by the vertices' boxes before
 * any root, and the box test rejects with outcodes and tests edge crossings
 * by cross-multiplying. The line test's threshold (1e-8) and tolerance (1e-5
 * of the scaled range) are fixed numbers, not scaled by the sizes involved:
 * callers that test a 2 m drop against court lines rely on both. Signs are
 * read from the sign bit, so -0 counts as negative. */
#include "rtintsec.h"

#include <cstring>

namespace
{

constexpr RwReal kLineThreshold = 1e-8f;
constexpr RwReal kLineTolerance = -1e-5f;

bool IsNegative(RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0;
}

RwReal Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RwV3d Sub(const RwV3d &a, const RwV3d &b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }

RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

RwReal Coord(const RwV3d &v, RwInt32 axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

/* ---- Sphere ---- */

/* FALSE when all three vertices lie at least R beyond the centre on one side of one axis. */
bool SphereAxisRejects(RwReal a0, RwReal a1, RwReal a2, RwReal radius)
{
    const bool n0 = IsNegative(a0);
    const bool n1 = IsNegative(a1);
    const bool n2 = IsNegative(a2);
    if (!n0 && !n1 && !n2)
        return !IsNegative(a0 - radius) && !IsNegative(a1 - radius) && !IsNegative(a2 - radius);
    if (n0 && n1 && n2)
        return IsNegative(radius + a0) && IsNegative(radius + a1) && IsNegative(radius + a2);
    return false;
}

/* The edge a-b (positions relative to the centre) is out of reach and the opposite vertex o
 * lies beyond its line, so the whole triangle does. */
bool SphereEdgeRejects(const RwV3d &a, const RwV3d &b, const RwV3d &o, RwReal radius2)
{
    const RwV3d k = Sub(b, a);
    const RwReal along = Dot(k, a) / Dot(k, k);
    const RwV3d foot{a.x - k.x * along, a.y - k.y * along, a.z - k.z * along};
    const RwReal footDist2 = Dot(foot, foot);
    return footDist2 > radius2 && Dot(foot, o) > footDist2;
}

/* ---- Box ---- */

RwUInt32 OutCode(const RwV3d &p, const RwBBox &box)
{
    RwUInt32 code = 0;
    if (p.x > box.sup.x)
        code |= 1;
    if (p.x < box.inf.x)
        code |= 2;
    if (p.y > box.sup.y)
        code |= 4;
    if (p.y < box.inf.y)
        code |= 8;
    if (p.z > box.sup.z)
        code |= 16;
    if (p.z < box.inf.z)
        code |= 32;
    return code;
}

/* Where a + s d crosses the face plane on axis `axis` at `plane`, the other coordinate on
 * `other` lies strictly inside the box; cross-multiplied by d's component on the face axis. */
bool CrossingInside(const RwV3d &a, const RwV3d &d, RwInt32 axis, RwReal plane, RwInt32 other, const RwBBox &box)
{
    const RwReal f = Coord(a, axis) - plane;
    const RwReal dAxis = Coord(d, axis);
    const RwReal atInf = (Coord(a, other) - Coord(box.inf, other)) * dAxis;
    const RwReal atSup = (Coord(a, other) - Coord(box.sup, other)) * dAxis;
    const RwReal crossing = Coord(d, other) * f;
    if (dAxis < 0.0f)
        return atInf < crossing && crossing < atSup;
    return atSup < crossing && crossing < atInf;
}

/* The edge a-b crosses one of the faces it has exactly one end beyond, inside that face. */
bool EdgeCrossesBox(const RwV3d &a, const RwV3d &b, RwUInt32 codeA, RwUInt32 codeB, const RwBBox &box)
{
    const RwUInt32 faces = codeA ^ codeB;
    const RwV3d d = Sub(b, a);
    for (RwInt32 bit = 0; bit < 6; bit++)
    {
        if (!(faces & (1u << bit)))
            continue;
        const RwInt32 axis = bit / 2;
        const RwReal plane = (bit & 1) ? Coord(box.inf, axis) : Coord(box.sup, axis);
        const RwInt32 other1 = (axis + 1) % 3;
        const RwInt32 other2 = (axis + 2) % 3;
        if (CrossingInside(a, d, axis, plane, other1, box) && CrossingInside(a, d, axis, plane, other2, box))
            return true;
    }
    return false;
}

/* The box diagonal best aligned with the triangle's normal passes through its interior. */
bool DiagonalCrossesTriangle(const RwBBox &box, const RwV3d &v0, const RwV3d &v1, const RwV3d &v2)
{
    const RwV3d e1 = Sub(v1, v0);
    const RwV3d e2 = Sub(v2, v0);
    const RwV3d n = Cross(e1, e2);
    RwV3d start{box.inf.x, box.inf.y, box.inf.z};
    RwV3d dir{box.sup.x - box.inf.x, box.sup.y - box.inf.y, box.sup.z - box.inf.z};
    const bool xNegative = IsNegative(n.x);
    if (IsNegative(n.y) != xNegative)
    {
        start.y = box.sup.y;
        dir.y = box.inf.y - box.sup.y;
    }
    if (IsNegative(n.z) != xNegative)
    {
        start.z = box.sup.z;
        dir.z = box.inf.z - box.sup.z;
    }
    const RwV3d f = Sub(start, v0);
    const RwReal den = Dot(dir, n);
    const RwReal p = Dot(f, n);
    const RwV3d b = Cross(f, dir);
    const RwReal q2 = Dot(e2, b);
    const RwReal q1 = Dot(e1, b);
    if (den > 0.0f)
        return -den < p && p < 0.0f && -den < q2 && q2 < 0.0f && q1 > 0.0f && q2 - q1 > -den;
    return 0.0f < p && p < -den && 0.0f < q2 && q2 < -den && q1 < 0.0f && q2 - q1 < -den;
}

} // namespace

RwBool RtIntersectionLineTriangle(const RwV3d *lineStart, const RwV3d *lineDelta, const RwV3d *v0, const RwV3d *v1,
                                  const RwV3d *v2, RwReal *distance)
{
    RWAPIFUNCTION();
    RWASSERTRET(lineStart, FALSE);
    RWASSERTRET(lineDelta, FALSE);
    RWASSERTRET(v0, FALSE);
    RWASSERTRET(v1, FALSE);
    RWASSERTRET(v2, FALSE);
    RWASSERTRET(distance, FALSE);
    const RwV3d e1 = Sub(*v1, *v0);
    const RwV3d e2 = Sub(*v2, *v0);
    const RwV3d p = Cross(*lineDelta, e2);
    const RwReal det = Dot(e1, p);
    if (det <= kLineThreshold)
        return FALSE;
    const RwReal lo = det * kLineTolerance;
    const RwReal hi = det - lo;
    const RwV3d s = Sub(*lineStart, *v0);
    const RwReal u = Dot(s, p);
    if (u < lo || u > hi)
        return FALSE;
    const RwV3d q = Cross(s, e1);
    const RwReal v = Dot(*lineDelta, q);
    if (v < lo || u + v > hi)
        return FALSE;
    const RwReal t = Dot(e2, q);
    if (t < lo || t > hi)
        return FALSE;
    *distance = t / det;
    return TRUE;
}

RwBool RtIntersectionSphereTriangle(const RwSphere *sphere, const RwV3d *v0, const RwV3d *v1, const RwV3d *v2,
                                    RwV3d *normal, RwReal *distance)
{
    RWAPIFUNCTION();
    RWASSERTRET(sphere, FALSE);
    RWASSERTRET(v0, FALSE);
    RWASSERTRET(v1, FALSE);
    RWASSERTRET(v2, FALSE);
    RWASSERTRET(normal, FALSE);
    RWASSERTRET(distance, FALSE);
    const RwReal radius = sphere->radius;
    const RwV3d r[3] = {Sub(*v0, sphere->center), Sub(*v1, sphere->center), Sub(*v2, sphere->center)};
    if (SphereAxisRejects(r[0].x, r[1].x, r[2].x, radius) || SphereAxisRejects(r[0].y, r[1].y, r[2].y, radius) ||
        SphereAxisRejects(r[0].z, r[1].z, r[2].z, radius))
        return FALSE;

    const RwV3d n = Cross(Sub(*v1, *v0), Sub(*v2, *v0));
    const RwReal length2 = Dot(n, n);
    if (length2 <= 0.0f)
        return FALSE;
    const RwReal recip = _rwInvSqrt(length2);
    *normal = RwV3d{n.x * recip, n.y * recip, n.z * recip};
    const RwReal d = Dot(r[0], *normal);
    if (d < -radius || d > radius)
        return FALSE;
    *distance = -d;

    const RwReal radius2 = radius * radius;
    const RwReal dist2[3] = {Dot(r[0], r[0]), Dot(r[1], r[1]), Dot(r[2], r[2])};
    for (RwInt32 i = 0; i < 3; i++)
        if (dist2[i] <= radius2)
            return TRUE;

    RwInt32 k;
    if (dist2[0] < dist2[1])
        k = dist2[2] < dist2[0] ? 2 : 0;
    else
        k = dist2[2] < dist2[1] ? 2 : 1;
    const RwV3d &nearest = r[k];
    if (Dot(nearest, r[(k + 1) % 3]) > dist2[k] && Dot(nearest, r[(k + 2) % 3]) > dist2[k])
        return FALSE;

    if (SphereEdgeRejects(r[0], r[1], r[2], radius2) || SphereEdgeRejects(r[1], r[2], r[0], radius2) ||
        SphereEdgeRejects(r[2], r[0], r[1], radius2))
        return FALSE;
    return TRUE;
}

RwBool RtIntersectionBBoxTriangle(const RwBBox *box, const RwV3d *v0, const RwV3d *v1, const RwV3d *v2)
{
    RWAPIFUNCTION();
    RWASSERTRET(box, FALSE);
    RWASSERTRET(v0, FALSE);
    RWASSERTRET(v1, FALSE);
    RWASSERTRET(v2, FALSE);
    const RwUInt32 c0 = OutCode(*v0, *box);
    if (c0 == 0)
        return TRUE;
    const RwUInt32 c1 = OutCode(*v1, *box);
    if (c1 == 0)
        return TRUE;
    const RwUInt32 c2 = OutCode(*v2, *box);
    if (c2 == 0)
        return TRUE;
    if (c0 & c1 & c2)
        return FALSE;
    if ((!(c0 & c1) && EdgeCrossesBox(*v0, *v1, c0, c1, *box)) ||
        (!(c0 & c2) && EdgeCrossesBox(*v0, *v2, c0, c2, *box)) ||
        (!(c1 & c2) && EdgeCrossesBox(*v1, *v2, c1, c2, *box)))
        return TRUE;
    return DiagonalCrossesTriangle(*box, *v0, *v1, *v2);
}
