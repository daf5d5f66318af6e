/* The primitive of a collision query and its test against one triangle,
 * shared by the geometry and world queries.
 *
 * A line is kept as its start and delta (the line test's own form), a sphere
 * with the reciprocal of its radius (its reported distance is the plane
 * distance over the radius) and the box around it (the tree walks take
 * boxes). */
#pragma once

#include "rpcollis.h"

struct RpCollPrimitive
{
    RwInt32 type;        /* rpINTERSECTLINE, rpINTERSECTSPHERE or rpINTERSECTBOX */
    RwLine line;         /* line: the whole line */
    RwV3d delta;         /* line: end - start */
    RwSphere sphere;     /* sphere */
    RwReal recipRadius;  /* sphere: 1 / radius */
    RwBBox box;          /* box, or the sphere's bounds */
};

void _rpCollPrimitiveSetLine(RpCollPrimitive *primitive, const RwLine *line);
void _rpCollPrimitiveSetSphere(RpCollPrimitive *primitive, const RwSphere *sphere);
void _rpCollPrimitiveSetBox(RpCollPrimitive *primitive, const RwBBox *box);

/* TRUE when the primitive touches the triangle v0 v1 v2; the triangle record (normal, point,
 * vertices) and the distance the callbacks get are then filled in, the index left alone. */
RwBool _rpCollPrimitiveTestTriangle(const RpCollPrimitive *primitive, RwV3d *v0, RwV3d *v1, RwV3d *v2,
                                    RpCollisionTriangle *triangle, RwReal *distance);

/* Records (0x11D, code) and reports it: E_RP_COLLIS_INV_INTERSECTION or E_RW_NULLP. */
void _rpCollReportError(RwInt32 code);
