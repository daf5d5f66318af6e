/* Triangle intersection tests: a line segment, a sphere and an axis-aligned
 * box, each against one triangle v0 v1 v2.
 *
 * The triangle's front face is the one its normal (v1 - v0) x (v2 - v0) points
 * out of. The tests keep no state, allocate nothing and record no errors;
 * every argument is required (a null one is reported and the test answers
 * FALSE). Out values mean something only when the result is TRUE. */
#pragma once

#include "rwcore.h"

/* TRUE when the segment lineStart + t lineDelta (0 <= t <= 1) crosses the triangle's front
 * face, edges included, with a tolerance of 1e-5 of the barycentric range (so t may lie
 * slightly outside 0..1); *distance is then t. Products of det <= 1e-8 (parallel, back face
 * or tiny) miss. */
RwBool RtIntersectionLineTriangle(const RwV3d *lineStart, const RwV3d *lineDelta, const RwV3d *v0, const RwV3d *v1,
                                  const RwV3d *v2, RwReal *distance);

/* TRUE when the sphere touches the triangle; *normal is then the unit face normal and
 * *distance the signed distance of the centre from the triangle's plane (positive in front).
 * A degenerate triangle never touches. */
RwBool RtIntersectionSphereTriangle(const RwSphere *sphere, const RwV3d *v0, const RwV3d *v1, const RwV3d *v2,
                                    RwV3d *normal, RwReal *distance);

/* TRUE when the box (faces included) and the triangle overlap. */
RwBool RtIntersectionBBoxTriangle(const RwBBox *box, const RwV3d *v0, const RwV3d *v1, const RwV3d *v2);
