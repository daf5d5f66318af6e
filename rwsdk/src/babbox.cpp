/* Bounding boxes. Each axis is grown separately with strict comparisons, so
 * a point equal to a corner leaves the box as it is. */
#include "babbox.h"

#include "rwcore.h"

static void BBoxGrow(RwBBox *box, const RwV3d &p)
{
    if (p.x < box->inf.x)
        box->inf.x = p.x;
    if (p.x > box->sup.x)
        box->sup.x = p.x;
    if (p.y < box->inf.y)
        box->inf.y = p.y;
    if (p.y > box->sup.y)
        box->sup.y = p.y;
    if (p.z < box->inf.z)
        box->inf.z = p.z;
    if (p.z > box->sup.z)
        box->sup.z = p.z;
}

RwBBox *RwBBoxCalculate(RwBBox *boundBox, const RwV3d *verts, RwInt32 numVerts)
{
    RWAPIFUNCTION();
    RWASSERTRET(boundBox, boundBox);
    RWASSERTRET(verts, boundBox);
    /* No point to start from: the box cannot be set at all. */
    RWASSERTRET(numVerts > 0, boundBox);
    boundBox->sup = verts[0];
    boundBox->inf = verts[0];
    for (RwInt32 i = 1; i < numVerts; i++)
        BBoxGrow(boundBox, verts[i]);
    return boundBox;
}

RwBBox *RwBBoxInitialize(RwBBox *boundBox, const RwV3d *vertex)
{
    RWAPIFUNCTION();
    RWASSERTRET(boundBox, boundBox);
    RWASSERTRET(vertex, boundBox);
    boundBox->sup = *vertex;
    boundBox->inf = *vertex;
    return boundBox;
}

RwBBox *RwBBoxAddPoint(RwBBox *boundBox, const RwV3d *vertex)
{
    RWAPIFUNCTION();
    RWASSERTRET(boundBox, boundBox);
    RWASSERTRET(vertex, boundBox);
    BBoxGrow(boundBox, *vertex);
    return boundBox;
}

RwBool RwBBoxContainsPoint(const RwBBox *boundBox, const RwV3d *vertex)
{
    RWAPIFUNCTION();
    RWASSERTRET(boundBox, FALSE);
    RWASSERTRET(vertex, FALSE);
    const RwV3d &p = *vertex;
    if (p.x < boundBox->inf.x || p.y < boundBox->inf.y || p.z < boundBox->inf.z)
        return FALSE;
    if (p.x > boundBox->sup.x || p.y > boundBox->sup.y || p.z > boundBox->sup.z)
        return FALSE;
    return TRUE;
}
