/* Bounding boxes: the axis-aligned box RwBBox (camera frustum boxes, world
 * and sector bounds), built from points and tested for containment. The
 * maximum corner comes first; points on a face count as inside. */
#pragma once

#include "bavector.h"

struct RwBBox
{
    RwV3d sup; /* largest x, y and z */
    RwV3d inf; /* smallest x, y and z */
};

/* The smallest box holding numVerts (> 0) points; returns the box. */
RwBBox *RwBBoxCalculate(RwBBox *boundBox, const RwV3d *verts, RwInt32 numVerts);
/* Both corners at the point; returns the box. */
RwBBox *RwBBoxInitialize(RwBBox *boundBox, const RwV3d *vertex);
/* Grows the box to hold the point; returns the box. */
RwBBox *RwBBoxAddPoint(RwBBox *boundBox, const RwV3d *vertex);
/* TRUE when the point lies inside or on the box. */
RwBool RwBBoxContainsPoint(const RwBBox *boundBox, const RwV3d *vertex);
