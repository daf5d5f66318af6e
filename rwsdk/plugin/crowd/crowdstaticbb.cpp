/* The device-independent billboard builder: the crowd's materials, the strip
 * geometry laid over the conditioned base, the random material of each strip,
 * and the destruction of what a crowd's billboard record owns.
 *
 * Strips are built in the base's local space (the height vector is taken
 * into it) so the billboard atomic takes the base's world matrix. A strip lies
 * on each grid row v = k / densityV strictly above a quad's bottom edge and at
 * or below its top edge; it is as wide as the quad at that row and shows
 * round(width in people) people starting at a random atlas column. */
#include "crowdpriv.h"

#include <cmath>

#include "rprandom.h"

namespace
{

// Layout values worked out once by _rpCrowdStaticBBCreateCrowdGeometry and shared by its quads.
// The height is already in the base's local space, so it can be added straight to base positions.
struct CrowdGridParam
{
    RwUInt32 gridUdens;
    RwUInt32 gridVdens;
    RwUInt32 texUdens;
    RwV3d height;
    RwReal invGridUdens;
    RwReal invGridVdens;
    RwReal invTexUdens;
};

// One base quad copied out corner by corner, so that the strip builder can index it by BL to TR
// whatever vertex numbers the base uses.
struct CrowdQuadCorners
{
    RwTexCoords uv[4];  /* bottom-left, bottom-right, top-left, top-right */
    RwV3d pos[4];
    RwRGBA color[4];
};

enum
{
    BL = 0,
    BR = 1,
    TL = 2,
    TR = 3
};

RwV3d Sub(const RwV3d &a, const RwV3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Add(const RwV3d &a, const RwV3d &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Scale(const RwV3d &a, RwReal s) { return {a.x * s, a.y * s, a.z * s}; }
RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
RwReal Dot(const RwV3d &a, const RwV3d &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/* trunc(top) + trunc((bottom - top) x f), kept within a colour channel. */
RwUInt8 Channel(RwUInt8 top, RwUInt8 bottom, RwReal f)
{
    // Truncation is towards zero in both directions: top 10, bottom 5 and f 0.5 give 10 +
    // trunc(-2.5) = 8, not 7.
    const RwReal value = static_cast<RwReal>(top) +
                         std::trunc((static_cast<RwReal>(bottom) - static_cast<RwReal>(top)) * f);
    // The negated test also sends a NaN to 0; converting one to an integer would be undefined.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<RwUInt8>(value);
}

RwRGBA Blend(const RwRGBA &top, const RwRGBA &bottom, RwReal f)
{
    return {Channel(top.red, bottom.red, f), Channel(top.green, bottom.green, f), Channel(top.blue, bottom.blue, f),
            Channel(top.alpha, bottom.alpha, f)};
}

// Writes the strips of one quad into the vertices and triangles that start at *triIndex, then
// moves *triIndex past them. The geometry must have been sized with the same row counts.
void CreateQuadBillboards(RpGeometry *geometry, RwInt32 *triIndex, const CrowdQuadCorners &c,
                          const CrowdGridParam &grid)
{
    const RwV3d edge = Sub(c.pos[TL], c.pos[BL]);
    // Picks the winding that makes strips face away from the side the quad rises towards. With an
    // edge of (0,1,-1), height (0,1,0) and right (1,0,0) the product is 1, so there is no flip and
    // triangle 0,1,2 faces +z. With right (-1,0,0) it is -1, and the swapped order still faces +z.
    const bool flip = Dot(Cross(edge, grid.height), Sub(c.pos[BR], c.pos[BL])) < 0.0f;
    RwInt32 firstRow = 0;
    RwInt64 rows = 0;
    // Leaving on zero rows also keeps a quad without strips away from the division by its v span
    // below.
    if (!_rpCrowdQuadRows(c.uv[TL].v, c.uv[BL].v, grid.gridVdens, &firstRow, &rows) || rows == 0)
        return;
    const RwReal invSpan = 1.0f / (c.uv[BL].v - c.uv[TL].v);
    // f runs from 0 at the quad's top edge to 1 at its bottom edge. With v from 0.1 to 0.6 and 10
    // rows per unit, a first row of 1 gives f = 0, and each further row adds 0.1 / 0.5 = 0.2.
    RwReal f = (static_cast<RwReal>(firstRow) * grid.invGridVdens - c.uv[TL].v) * invSpan;
    const RwReal df = grid.invGridVdens * invSpan;

    RwV3d *verts = geometry->morphTarget[0].verts;
    RwTexCoords *uvs = geometry->texCoords[0];
    RwRGBA *colors = geometry->preLitLum;
    for (RwInt64 k = 0; k < rows; k++)
    {
        // A strip takes 4 vertices and 2 triangles, so its first vertex is twice its first
        // triangle. With *triIndex 6 and k 1, the strip starts at vertex 16 and triangle 8.
        const RwInt32 b = 2 * *triIndex + 4 * static_cast<RwInt32>(k);
        const RwInt32 t = *triIndex + 2 * static_cast<RwInt32>(k);
        const RwV3d left = Add(c.pos[TL], Scale(Sub(c.pos[BL], c.pos[TL]), f));
        const RwV3d right = Add(c.pos[TR], Scale(Sub(c.pos[BR], c.pos[TR]), f));
        const RwReal uLeft = c.uv[TL].u + (c.uv[BL].u - c.uv[TL].u) * f;
        const RwReal uRight = c.uv[TR].u + (c.uv[BR].u - c.uv[TR].u) * f;
        // Rounds to whole people so that a strip does not end in a cut figure: density 10 over a u
        // width of 0.76 gives floor(7.6 + 0.5) = 8.
        const RwReal count = std::floor(static_cast<RwReal>(grid.gridUdens) * (uRight - uLeft) + 0.5f);

        verts[b] = left;
        verts[b + 1] = right;
        verts[b + 2] = Add(left, grid.height);
        verts[b + 3] = Add(right, grid.height);

        // One draw per strip, in strip order. An extra draw here, or a change in quad order,
        // shifts the later draws and so changes the layout of the crowd.
        const RwUInt32 column = RpRandom() % grid.texUdens;
        const RwReal u0 = static_cast<RwReal>(column) * grid.invTexUdens;
        // u1 may pass 1, which is why the atlas must wrap in u: column 12 of 16 with 8 people runs
        // from 0.75 to 1.25.
        const RwReal u1 = u0 + count * grid.invTexUdens;
        uvs[b] = {u0, 1.0f};
        uvs[b + 1] = {u1, 1.0f};
        uvs[b + 2] = {u0, 0.0f};
        uvs[b + 3] = {u1, 0.0f};

        colors[b] = Blend(c.color[TL], c.color[BL], f);
        colors[b + 1] = Blend(c.color[TR], c.color[BR], f);
        // The top vertices repeat the bottom colours, so lighting varies along a strip but not up
        // it.
        colors[b + 2] = colors[b];
        colors[b + 3] = colors[b + 1];

        RpTriangle *tris = geometry->triangles;
        const auto v = [b](RwInt32 i) { return static_cast<RwUInt16>(b + i); };
        if (flip)
        {
            RpGeometryTriangleSetVertexIndices(geometry, &tris[t], v(0), v(2), v(1));
            RpGeometryTriangleSetVertexIndices(geometry, &tris[t + 1], v(3), v(1), v(2));
        }
        else
        {
            RpGeometryTriangleSetVertexIndices(geometry, &tris[t], v(0), v(1), v(2));
            RpGeometryTriangleSetVertexIndices(geometry, &tris[t + 1], v(3), v(2), v(1));
        }
        f += df;
    }
    *triIndex += 2 * static_cast<RwInt32>(rows);
}

/* The height vector in the base's local space. */
RwV3d LocalHeight(const RpCrowdParam &param)
{
    RwV3d height = Scale(param.up, param.height);
    RwFrame *frame = RpAtomicGetFrame(param.base);
    if (frame)
    {
        RwMatrix inverse;
        // The inverse undoes the base's rotation and scale, which the billboard atomic's frame
        // applies again when drawing. Under a base scaled by 2, a world height of 3 becomes 1.5
        // here. Vectors ignore the translation, as a height must.
        RwMatrixInvert(&inverse, RwFrameGetLTM(frame));
        RwV3dTransformVectors(&height, &height, 1, &inverse);
    }
    return height;
}

// Gives back the record's own reference to each material and frees the array; materials still used
// by a geometry live on until that geometry goes.
void DestroyMaterials(RpMaterial **materials, RwUInt32 numMaterials)
{
    RWASSERTM(numMaterials > 0, "numMaterials > 0");
    for (RwUInt32 i = 0; i < numMaterials; i++)
    {
        RWASSERTM(materials[i], "materials[i]");
        if (materials[i])
            RpMaterialDestroy(materials[i]);
    }
    RwFree(materials);
}

} // namespace

// Returns a full array or null. When one material cannot be made, those before it are destroyed,
// so the caller has nothing to clean up.
RpMaterial **_rpCrowdStaticBBCreateCrowdMaterials(RwUInt32 numMaterials)
{
    RWFUNCTION();
    RWASSERTRET(numMaterials > 0, nullptr);
    const size_t bytes = sizeof(RpMaterial *) * numMaterials;
    auto **materials = static_cast<RpMaterial **>(RwMalloc(bytes));
    if (!materials)
    {
        RWPLUGINERROR(rwID_CROWDPLUGIN, _rwCoreErrorStringV, E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    for (RwUInt32 i = 0; i < numMaterials; i++)
    {
        materials[i] = RpMaterialCreate();
        if (!materials[i])
        {
            for (RwUInt32 j = 0; j < i; j++)
                RpMaterialDestroy(materials[j]);
            RwFree(materials);
            return nullptr;
        }
    }
    return materials;
}

// Relies on CreateQuadBillboards having put the two triangles of a strip next to each other. On
// FALSE some triangles may already have a material; the caller then destroys the geometry.
RwBool _rpCrowdStaticBBAssignCrowdMaterials(RpMaterial **materials, RwUInt32 numMaterials, RpGeometry *geometry)
{
    RWFUNCTION();
    RWASSERTRET(materials && geometry && numMaterials > 0, FALSE);
    RpTriangle *tris = geometry->triangles;
    for (RwInt32 i = 0; i + 1 < geometry->numTriangles; i += 2)
    {
        // Both halves of a strip share one draw, or they could show different frames. Of 64
        // materials, a draw of 70 picks number 6, which is member 2 of set 1.
        RpMaterial *material = materials[RpRandom() % numMaterials];
        if (!RpGeometryTriangleSetMaterial(geometry, &tris[i], material) ||
            !RpGeometryTriangleSetMaterial(geometry, &tris[i + 1], material))
            return FALSE;
    }
    return TRUE;
}

// Works in two passes, first counting the strips and then filling them in. The base must already
// be ordered into quads by _rpCrowdConditionTriList. The geometry comes back still locked, so that
// the caller can assign materials before unlocking builds the meshes.
RpGeometry *_rpCrowdStaticBBCreateCrowdGeometry(RpCrowd *crowd)
{
    RWFUNCTION();
    RWASSERTRET(crowd && crowd->param.base, nullptr);
    const RpCrowdParam &param = crowd->param;
    RpGeometry *base = RpAtomicGetGeometry(param.base);
    RWASSERTRETM(base && base->texCoords[0], "baseGeom", nullptr);
    RWASSERTM(RpGeometryGetFlags(base) & rpGEOMETRYTEXTURED, "RpGeometryGetFlags(baseGeom) & rpGEOMETRYTEXTURED");
    RWASSERTRETM(param.densityU > 0, "param.gridUdens > 0", nullptr);
    RWASSERTRETM(param.densityV > 0, "param.gridVdens > 0", nullptr);
    RWASSERTRETM(param.numTexCols > 0, "param.texUdens > 0", nullptr);

    CrowdGridParam grid;
    grid.gridUdens = param.densityU;
    grid.gridVdens = param.densityV;
    grid.texUdens = param.numTexCols;
    grid.height = LocalHeight(param);
    grid.invGridUdens = 1.0f / static_cast<RwReal>(grid.gridUdens);
    grid.invGridVdens = 1.0f / static_cast<RwReal>(grid.gridVdens);
    grid.invTexUdens = 1.0f / static_cast<RwReal>(grid.texUdens);

    const RwTexCoords *baseUV = base->texCoords[0];
    const RpTriangle *baseTris = base->triangles;
    // Summed in 64 bits and tested after each quad, so a very dense grid is refused before the
    // total is narrowed for RpGeometryCreate.
    RwInt64 numTris = 0;
    for (RwInt32 i = 0; i + 1 < base->numTriangles; i += 2)
    {
        RwInt32 firstRow = 0;
        RwInt64 rows = 0;
        // Vertex 2 of a quad's first triangle is its top left and vertex 0 its bottom left. The
        // arguments must match those in CreateQuadBillboards, or the second pass would write a
        // different number of strips than was allocated.
        if (!_rpCrowdQuadRows(baseUV[baseTris[i].vertIndex[2]].v, baseUV[baseTris[i].vertIndex[0]].v,
                              grid.gridVdens, &firstRow, &rows))
            return nullptr;
        numTris += 2 * rows;
        if (numTris > rpCROWDMAXBILLBOARDTRIANGLES)
            return nullptr;
    }

    const auto count = static_cast<RwInt32>(numTris);
    RpGeometry *geometry =
        RpGeometryCreate(2 * count, count, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT);
    if (!geometry)
        return nullptr;

    const RwV3d *basePos = base->morphTarget[0].verts;
    const RwRGBA *baseColors = base->preLitLum;
    RwInt32 triIndex = 0;
    for (RwInt32 i = 0; i + 1 < base->numTriangles; i += 2)
    {
        // The second triangle of a conditioned quad starts at the corner the first one lacks, the
        // top right.
        const RwUInt16 ids[4] = {baseTris[i].vertIndex[0], baseTris[i].vertIndex[1], baseTris[i].vertIndex[2],
                                 baseTris[i + 1].vertIndex[0]};
        CrowdQuadCorners corners;
        for (RwInt32 k = 0; k < 4; k++)
        {
            corners.uv[k] = baseUV[ids[k]];
            corners.pos[k] = basePos[ids[k]];
            // A base without prelight colours gets white, which leaves the pictures untinted.
            corners.color[k] = baseColors ? baseColors[ids[k]] : RwRGBA{255, 255, 255, 255};
        }
        CreateQuadBillboards(geometry, &triIndex, corners, grid);
    }

    RpMorphTarget *target = &geometry->morphTarget[0];
    RwSphere sphere;
    // The calculation only fills the local sphere; it has to be stored in the morph target as
    // well.
    RpMorphTargetCalcBoundingSphere(target, &sphere);
    RpMorphTargetSetBoundingSphere(target, &sphere);
    return geometry;
}

// Also cleans up after a creation that stopped halfway: the record starts zeroed, each part is
// tested before release, and its pointer is cleared so that a second call finds nothing to free.
RwBool _rpCrowdStaticBBDestroy(RpCrowd *crowd, RpCrowdStaticBB *staticBB)
{
    RWFUNCTION();
    RWASSERTRET(staticBB, FALSE);
    if (staticBB->atomic)
    {
        RwFrame *frame = RpAtomicGetFrame(staticBB->atomic);
        if (frame)
        {
            // The atomic lets go of its frame first, so it is not left attached to a destroyed
            // one.
            RpAtomicSetFrame(staticBB->atomic, nullptr);
            RwFrameDestroy(frame);
        }
        RpAtomicDestroy(staticBB->atomic);
        staticBB->atomic = nullptr;
    }
    if (staticBB->materials)
    {
        // The record holds no material count, so numMaterialSets must still have the value the
        // array was made with.
        DestroyMaterials(staticBB->materials, 4 * staticBB->numMaterialSets);
        staticBB->materials = nullptr;
    }
    if (staticBB->splitTextures)
    {
        // The crowd is needed just for the split form, whose array sizes come from its parameters;
        // they must not change while the textures exist.
        RWASSERTRET(crowd, FALSE);
        _rpCrowdSplitTexturesDestroy(staticBB->splitTextures, crowd->param.numTextures, crowd->param.numTexRows);
        staticBB->splitTextures = nullptr;
    }
    return TRUE;
}
