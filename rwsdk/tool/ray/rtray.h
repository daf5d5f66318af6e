/* Line tests: clipping a segment to a plane's front half-space or to a box,
 * and hitting a sphere or a triangle with the ray through a segment.
 *
 * The toolkit keeps no state (except the report counter of the obsolete
 * triangle test) and allocates nothing: every function works on the caller's
 * values. "Behind" and "negative" mean a set sign bit, so -0 is behind a plane
 * and +0 lies in front of it. Null arguments are reported; the clips and the
 * triangle test also record E_RW_NULLP under the toolkit's plug-in id. */
#pragma once

#include "rwcore.h"

/* The toolkit's plug-in id, which its errors carry. */
#define rwID_RAYPLUGIN 0x188

/* Clips the line in place to where normal . p - distance is not negative. The line, or null
 * (line unchanged) when it lies wholly behind the plane, or (E_RW_NULLP) for a null argument. */
RwLine *RtLineClipPlane(RwLine *line, const RwPlane *plane);

/* Clips the line in place to the box, slab by slab (lower z, y, x, then upper x, y, z). The
 * line, or null when nothing of it lies in the box (it may have been shortened by then), or
 * (E_RW_NULLP) for a null argument. */
RwLine *RtLineClipBBox(RwLine *line, const RwBBox *box);

/* TRUE when the ray from the line's start through its end meets the sphere, or the start
 * lies strictly inside it; *centerDist is then the ray parameter of the point nearest the
 * centre (in units of the line's length, not bounded by 1), and untouched otherwise. FALSE
 * for a null argument. */
RwBool RtLineSphereIntersectionTest(const RwLine *line, const RwSphere *sphere, RwReal *centerDist);

/* Obsolete (reports so for its first ten calls): the ray parameter, above 0 and not bounded
 * by 1, at which the line's ray crosses the plane through v0 with this normal inside the
 * triangle v0 v1 v2; -1 on a miss, a line parallel to the plane, or (E_RW_NULLP) a null
 * argument. RtIntersectionLineTriangle replaces it. */
RwReal RtLineTriangleIntersectionTest(const RwLine *line, const RwV3d *normal, const RwV3d *v0, const RwV3d *v1,
                                      const RwV3d *v2);
