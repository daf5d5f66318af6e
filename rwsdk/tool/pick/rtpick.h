/* Picking: the ray in world space through a pixel of a camera's raster, and
 * the atomic nearest along a ray.
 *
 * The ray runs from the camera's near clip plane to its far clip plane,
 * interpolated between the camera's eight frustum corners (0-3 near, 4-7 far,
 * as the raster's top-left, top-right, bottom-right and bottom-left), so it
 * serves perspective and parallel cameras alike. Pixels are not rounded nor
 * moved to their centres; pixels outside the raster extrapolate. */
#pragma once

#include "rpcollis.h"
#include "rwcore.h"

/* Writes the ray through the pixel ((0, 0) the raster's top-left corner, y downwards) into
 * line; the camera, or null (reported) when the camera has no raster or one of zero width
 * or height. */
RwCamera *RwCameraCalcPixelRay(RwCamera *camera, RwLine *line, const RwV2d *pixel);

/* The atomic whose world bounding sphere the line reaches nearest its start (by the line
 * parameter of the point nearest the sphere's centre), among the collision atomics of the
 * first sector along the line that holds one; equal parameters keep the first met. Null when
 * none. */
RpAtomic *RpWorldPickAtomicOnLine(RpWorld *world, const RwLine *line);
/* RpWorldPickAtomicOnLine on the camera's world with the pixel's ray; null when the camera
 * is in no world (nothing is walked) or has no usable raster. */
RpAtomic *RwCameraPickAtomicOnPixel(RwCamera *camera, const RwV2d *pixel);
