/* Line tests: plane and box clips, the sphere test and the obsolete triangle
 * test.
 *
 * Signs are read from the sign bit, never with "< 0", so negative zero counts
 * as behind a plane: callers on the floor plane depend on which of two ends
 * lying exactly on it is kept. The clips move the end that lies behind onto
 * the plane, computing the crossing from the two signed distances, so the
 * camera and shadow code can read the moved end as the point on the plane.
 * A line with one end at -0 and the other at +0 lies in the plane: its two
 * distances are equal and give no crossing to divide by, so it is kept whole
 * rather than turned into NaNs. The obsolete triangle test likewise treats a
 * -0 denominator as parallel, which would otherwise report a hit at infinity. */
#include "rtray.h"

#include <cstring>

namespace
{

/* ---- Errors: the toolkit's own table has one entry; every code it sets is common ---- */

const RwChar *const g_RayErrorNames[] = {"E_RW_LAST"};
const RwChar *const g_RayErrorMessages[] = {"Last Error"};
const RwErrorTable g_RayErrorTable = {g_RayErrorNames, g_RayErrorMessages, 1};
RwChar g_RayErrorBuffer[rwDEBUGBUFFERSIZE];

const RwChar *RayErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_RayErrorTable, g_RayErrorBuffer, sizeof(g_RayErrorBuffer), code, args);
}

#define RTRAYERROR(...) RWPLUGINERROR(rwID_RAYPLUGIN, RayErrorString, __VA_ARGS__)

/* Reports of the obsolete triangle test so far in this run (it stops at ten). */
RwInt32 g_ObsoleteReports = 0;
constexpr RwInt32 kMaxObsoleteReports = 10;

/* ---- Arithmetic ---- */

bool IsNegative(RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0;
}

RwReal Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

RwV3d Sub(const RwV3d &a, const RwV3d &b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }

/* point - delta × factor */
RwV3d SubScaled(const RwV3d &point, const RwV3d &delta, RwReal factor)
{
    return RwV3d{point.x - delta.x * factor, point.y - delta.y * factor, point.z - delta.z * factor};
}

/* The two coordinates kept when the normal's largest component is dropped (ties go to the
 * later axis), in cyclic order after the dropped one. */
void KeptAxes(const RwV3d &normal, RwInt32 *first, RwInt32 *second)
{
    const RwReal ax = normal.x < 0.0f ? -normal.x : normal.x;
    const RwReal ay = normal.y < 0.0f ? -normal.y : normal.y;
    const RwReal az = normal.z < 0.0f ? -normal.z : normal.z;
    if (ax > ay && ax > az)
    {
        *first = 1;
        *second = 2;
    }
    else if (ay >= ax && ay > az)
    {
        *first = 2;
        *second = 0;
    }
    else
    {
        *first = 0;
        *second = 1;
    }
}

RwReal Axis(const RwV3d &v, RwInt32 axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

/* cross(p - a, b - a) in the kept coordinates. */
RwReal EdgeValue(const RwV3d &p, const RwV3d &a, const RwV3d &b, RwInt32 first, RwInt32 second)
{
    const RwReal p1 = Axis(p, first) - Axis(a, first);
    const RwReal p2 = Axis(p, second) - Axis(a, second);
    const RwReal e1 = Axis(b, first) - Axis(a, first);
    const RwReal e2 = Axis(b, second) - Axis(a, second);
    return p1 * e2 - p2 * e1;
}

} // namespace

RwLine *RtLineClipPlane(RwLine *line, const RwPlane *plane)
{
    RWAPIFUNCTION();
    RWASSERT(line);
    RWASSERT(plane);
    if (!line || !plane)
    {
        RTRAYERROR(E_RW_NULLP);
        return nullptr;
    }
    const RwReal s = Dot(plane->normal, line->start) - plane->distance;
    const RwReal e = Dot(plane->normal, line->end) - plane->distance;
    const bool startBehind = IsNegative(s);
    const bool endBehind = IsNegative(e);
    if (startBehind && endBehind)
        return nullptr;
    if (startBehind == endBehind)
        return line;
    const RwReal span = e - s;
    if (span == 0.0f)
        return line; /* -0 and +0: both ends lie on the plane */
    const RwV3d delta = Sub(line->end, line->start);
    if (startBehind)
        line->start = SubScaled(line->start, delta, s / span);
    else
        line->end = SubScaled(line->end, delta, e / span);
    return line;
}

RwLine *RtLineClipBBox(RwLine *line, const RwBBox *box)
{
    RWAPIFUNCTION();
    RWASSERT(line);
    RWASSERT(box);
    if (!line || !box)
    {
        RTRAYERROR(E_RW_NULLP);
        return nullptr;
    }
    const RwPlane slabs[6] = {
        {{0.0f, 0.0f, 1.0f}, box->inf.z},   {{0.0f, 1.0f, 0.0f}, box->inf.y},   {{1.0f, 0.0f, 0.0f}, box->inf.x},
        {{-1.0f, 0.0f, 0.0f}, -box->sup.x}, {{0.0f, -1.0f, 0.0f}, -box->sup.y}, {{0.0f, 0.0f, -1.0f}, -box->sup.z},
    };
    for (const RwPlane &slab : slabs)
        if (!RtLineClipPlane(line, &slab))
            return nullptr;
    return line;
}

RwBool RtLineSphereIntersectionTest(const RwLine *line, const RwSphere *sphere, RwReal *centerDist)
{
    RWAPIFUNCTION();
    RWASSERTRET(line, FALSE);
    RWASSERTRET(sphere, FALSE);
    RWASSERTRET(centerDist, FALSE);
    const RwV3d delta = Sub(line->end, line->start);
    const RwReal recipLength = _rwInvSqrt(Dot(delta, delta)); /* 0 for a zero-length line */
    const RwV3d unit{delta.x * recipLength, delta.y * recipLength, delta.z * recipLength};
    const RwV3d toCentre = Sub(sphere->center, line->start);
    const RwReal along = Dot(toCentre, unit);
    const RwReal centreDist2 = Dot(toCentre, toCentre);
    const RwReal radius2 = sphere->radius * sphere->radius;
    if (centreDist2 < radius2)
    {
        *centerDist = along * recipLength;
        return TRUE;
    }
    if (along > 0.0f && radius2 - (centreDist2 - along * along) >= 0.0f)
    {
        *centerDist = along * recipLength;
        return TRUE;
    }
    return FALSE;
}

RwReal RtLineTriangleIntersectionTest(const RwLine *line, const RwV3d *normal, const RwV3d *v0, const RwV3d *v1,
                                      const RwV3d *v2)
{
    RWAPIFUNCTION();
    if (g_ObsoleteReports < kMaxObsoleteReports)
    {
        g_ObsoleteReports++;
        RWMESSAGE("OBSOLETE function - superceded by RtIntersectionLineTriangle()");
    }
    RWASSERT(line);
    RWASSERT(normal);
    RWASSERT(v0);
    RWASSERT(v1);
    RWASSERT(v2);
    if (!line || !normal || !v0 || !v1 || !v2)
    {
        RTRAYERROR(E_RW_NULLP);
        return -1.0f;
    }
    const RwV3d delta = Sub(line->end, line->start);
    const RwReal den = Dot(delta, *normal);
    if (den == 0.0f)
        return -1.0f; /* parallel to the plane, whichever zero */
    const RwReal num = Dot(*normal, Sub(*v0, line->start));
    RwUInt32 numBits;
    std::memcpy(&numBits, &num, sizeof(numBits));
    if (numBits == 0 || IsNegative(num) != IsNegative(den))
        return -1.0f;
    const RwReal t = num / den;
    const RwV3d p{line->start.x + delta.x * t, line->start.y + delta.y * t, line->start.z + delta.z * t};
    RwInt32 first;
    RwInt32 second;
    KeptAxes(*normal, &first, &second);
    const bool s0 = IsNegative(EdgeValue(p, *v0, *v1, first, second));
    const bool s1 = IsNegative(EdgeValue(p, *v1, *v2, first, second));
    const bool s2 = IsNegative(EdgeValue(p, *v2, *v0, first, second));
    if (s0 == s1 && s1 == s2)
        return t;
    return -1.0f;
}
