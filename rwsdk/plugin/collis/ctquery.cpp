/* The primitive of a collision query tested against one triangle: the line,
 * sphere and box tests of the intersection toolkit, with the face normal the
 * queries report (from the reciprocal square root, so a degenerate triangle
 * the box test lets through gets the zero normal). */
#include "ctquery.h"

#include "rtintsec.h"

namespace
{

// Cross product of the edges v0v1 and v0v2, scaled to unit length, so the winding picks the side
// it faces: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping v1 and v2 gives (0,0,-1).
RwV3d FaceNormal(const RwV3d &v0, const RwV3d &v1, const RwV3d &v2)
{
    const RwV3d a{v1.x - v0.x, v1.y - v0.y, v1.z - v0.z};
    const RwV3d b{v2.x - v0.x, v2.y - v0.y, v2.z - v0.z};
    const RwV3d n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const RwReal scale = _rwInvSqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x * scale, n.y * scale, n.z * scale};
}

} // namespace

// Leaves the box unset, so a line primitive must be walked by its line and not by primitive->box.
void _rpCollPrimitiveSetLine(RpCollPrimitive *primitive, const RwLine *line)
{
    primitive->type = rpINTERSECTLINE;
    primitive->line = *line;
    primitive->delta = {line->end.x - line->start.x, line->end.y - line->start.y, line->end.z - line->start.z};
}

void _rpCollPrimitiveSetSphere(RpCollPrimitive *primitive, const RwSphere *sphere)
{
    primitive->type = rpINTERSECTSPHERE;
    primitive->sphere = *sphere;
    // Worked out once here because every triangle hit scales its distance by it: with radius 2, a
    // plane distance of 1 is reported as 0.5.
    primitive->recipRadius = 1.0f / sphere->radius;
    const RwReal r = sphere->radius;
    const RwV3d &c = sphere->center;
    // Centre (1,2,3) and radius 2 give sup (3,4,5) and inf (-1,0,1).
    primitive->box.sup = {c.x + r, c.y + r, c.z + r};
    primitive->box.inf = {c.x - r, c.y - r, c.z - r};
}

void _rpCollPrimitiveSetBox(RpCollPrimitive *primitive, const RwBBox *box)
{
    primitive->type = rpINTERSECTBOX;
    primitive->box = *box;
}

RwBool _rpCollPrimitiveTestTriangle(const RpCollPrimitive *primitive, RwV3d *v0, RwV3d *v1, RwV3d *v2,
                                    RpCollisionTriangle *triangle, RwReal *distance)
{
    if (primitive->type == rpINTERSECTLINE)
    {
        if (!RtIntersectionLineTriangle(&primitive->line.start, &primitive->delta, v0, v1, v2, distance))
            return FALSE;
        triangle->normal = FaceNormal(*v0, *v1, *v2);
    }
    else if (primitive->type == rpINTERSECTSPHERE)
    {
        if (!RtIntersectionSphereTriangle(&primitive->sphere, v0, v1, v2, &triangle->normal, distance))
            return FALSE;
        *distance *= primitive->recipRadius;
    }
    else
    {
        // Any type other than line or sphere ends up here, so one of the setters must have run
        // first. The box test yields no normal or distance, hence the computed normal and the
        // fixed 0.
        if (!RtIntersectionBBoxTriangle(&primitive->box, v0, v1, v2))
            return FALSE;
        triangle->normal = FaceNormal(*v0, *v1, *v2);
        *distance = 0.0f;
    }
    triangle->point = *v0;
    // The record points at the caller's vertices instead of copying them, so it is good only while
    // that vertex array stays in place.
    triangle->vertices[0] = v0;
    triangle->vertices[1] = v1;
    triangle->vertices[2] = v2;
    return TRUE;
}

void _rpCollReportError(RwInt32 code)
{
    RWPLUGINERROR(rwID_COLLISPLUGIN, _rpCollisErrorString, code);
}
