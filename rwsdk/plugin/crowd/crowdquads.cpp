/* Conditioning a crowd base: its triangles paired into quads by the diagonal
 * they share in texture space, each quad rebuilt as (bottom-left,
 * bottom-right, top-left), (top-right, top-left, bottom-right), the quads
 * ordered by material to match the mesh header.
 *
 * Nothing of the base changes until every check passed: every triangle has a
 * partner of its own material, every mesh holds whole quads of its material,
 * the billboards the quads will carry fit one geometry, and every temporary
 * was had. A triangle already taken is never taken again, so duplicated
 * triangles cannot make one triangle serve two quads. */
#include "crowdpriv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr RwReal kMaxRow = 1073741824.0f; /* 2^30 */

struct Corner
{
    RwInt32 vertex;
    RwTexCoords uv;
};

/* The one vertex of a triangle that is neither a nor b, or -1 when there is not exactly one. */
RwInt32 Unshared(const RpTriangle &tri, RwInt32 a, RwInt32 b)
{
    RwInt32 found = -1;
    for (RwUInt16 v : tri.vertIndex)
    {
        if (v == a || v == b)
            continue;
        if (found >= 0)
            return -1;
        found = v;
    }
    return found;
}

/* Sorts four corners into bottom-left, bottom-right, top-left, top-right; FALSE when the v
 * values do not give two top corners. */
bool PlaceCorners(const Corner in[4], RwInt32 out[4])
{
    const Corner *top[2] = {};
    const Corner *bottom[2] = {};
    RwInt32 numTop = 0;
    RwInt32 numBottom = 0;
    for (RwInt32 i = 0; i < 4; i++)
    {
        RwInt32 larger = 0;
        for (RwInt32 j = 0; j < 4; j++)
            if (j != i && in[i].uv.v < in[j].uv.v)
                larger++;
        if (larger >= 2)
        {
            if (numTop == 2)
                return false;
            top[numTop++] = &in[i];
        }
        else
        {
            if (numBottom == 2)
                return false;
            bottom[numBottom++] = &in[i];
        }
    }
    if (numTop != 2)
        return false;
    /* Strictly smaller u is left; on equal u the second-listed one. */
    const bool bottomSwap = !(bottom[0]->uv.u < bottom[1]->uv.u);
    const bool topSwap = !(top[0]->uv.u < top[1]->uv.u);
    out[0] = bottom[bottomSwap ? 1 : 0]->vertex;
    out[1] = bottom[bottomSwap ? 0 : 1]->vertex;
    out[2] = top[topSwap ? 1 : 0]->vertex;
    out[3] = top[topSwap ? 0 : 1]->vertex;
    return true;
}

/* Tries j as the partner of tri1; TRUE with the pair's vertex orders filled. */
bool TryPair(const RpGeometry *geometry, RwInt32 tri1, RwInt32 j, CrowdQuadPair *pair)
{
    const RpTriangle &t1 = geometry->triangles[tri1];
    const RpTriangle &t2 = geometry->triangles[j];
    RwInt32 shared[3];
    RwInt32 numShared = 0;
    for (RwUInt16 v : t1.vertIndex)
        if (v == t2.vertIndex[0] || v == t2.vertIndex[1] || v == t2.vertIndex[2])
            shared[numShared++] = v;
    if (numShared != 2 || shared[0] == shared[1])
        return false;
    const RwTexCoords *uv = geometry->texCoords[0];
    const RwTexCoords &ua = uv[shared[0]];
    const RwTexCoords &ub = uv[shared[1]];
    /* Only a diagonal in texture space: a horizontal or vertical edge joins neighbouring quads. */
    if (!(ua.u != ub.u) || !(ua.v != ub.v))
        return false;
    const RwInt32 c = Unshared(t1, shared[0], shared[1]);
    const RwInt32 d = Unshared(t2, shared[0], shared[1]);
    if (c < 0 || d < 0 || c == d)
        return false;
    const Corner corners[4] = {{shared[0], ua}, {shared[1], ub}, {c, uv[c]}, {d, uv[d]}};
    RwInt32 placed[4];
    if (!PlaceCorners(corners, placed))
        return false;
    const RwInt32 order[6] = {placed[0], placed[1], placed[2], placed[3], placed[2], placed[1]};
    std::memcpy(pair->vertIndex, order, sizeof(order));
    return true;
}

/* Every triangle's vertices inside the geometry. */
bool IndicesInside(const RpGeometry *geometry)
{
    for (RwInt32 i = 0; i < geometry->numTriangles; i++)
        for (RwUInt16 v : geometry->triangles[i].vertIndex)
            if (v >= geometry->numVertices)
                return false;
    return true;
}

/* Checks each mesh holds whole quads of its own material, in quad order. */
bool MeshesMatchQuads(const RpGeometry *geometry, const CrowdQuadPair *pairs, RwInt32 numQuads)
{
    const RpMeshHeader *header = geometry->mesh;
    RWASSERTRETM(!(header->flags & rpMESHHEADERUNINDEXED), "crowd base meshes must be indexed", false);
    const auto *meshes = reinterpret_cast<const RpMesh *>(header + 1);
    RwInt32 quad = 0;
    for (RwInt32 m = 0; m < header->numMeshes; m++)
    {
        const RpMesh &mesh = meshes[m];
        RWASSERTRETM(0 == (mesh.numIndices % 3), "0 == (mesh->numIndices % 3)", false);
        const RwUInt32 numTris = mesh.numIndices / 3;
        RWASSERTRETM(0 == (numTris % 2), "0 == (numTris % 2)", false);
        RWASSERTRETM(m < geometry->matList.numMaterials, "meshNum < numMaterials", false);
        RWASSERTRETM(mesh.indices || mesh.numIndices == 0, "mesh->indices", false);
        for (RwUInt32 q = 0; q < numTris / 2; q++, quad++)
        {
            RWASSERTRETM(quad < numQuads, "quad == numQuads", false);
            RWASSERTRETM(geometry->triangles[pairs[quad].tri1].matIndex == m &&
                             geometry->triangles[pairs[quad].tri2].matIndex == m,
                         "newTris[quad*2].matIndex == meshNum", false);
        }
    }
    RWASSERTRETM(quad == numQuads, "quad == numQuads", false);
    return true;
}

/* Strips the quads will carry fit one billboard geometry. */
bool BillboardsFit(const RpGeometry *geometry, const CrowdQuadPair *pairs, RwInt32 numQuads, RwUInt32 densityV)
{
    const RwTexCoords *uv = geometry->texCoords[0];
    RwInt64 triangles = 0;
    for (RwInt32 q = 0; q < numQuads; q++)
    {
        RwInt32 firstRow = 0;
        RwInt64 rows = 0;
        if (!_rpCrowdQuadRows(uv[pairs[q].vertIndex[2]].v, uv[pairs[q].vertIndex[0]].v, densityV, &firstRow,
                              &rows))
        {
            RWMESSAGE("Crowd quad %d has texture coordinates that give no rows", static_cast<int>(q));
            return false;
        }
        triangles += 2 * rows;
        if (triangles > rpCROWDMAXBILLBOARDTRIANGLES)
        {
            RWMESSAGE("Crowd needs more than %d billboard triangles", rpCROWDMAXBILLBOARDTRIANGLES);
            return false;
        }
    }
    return true;
}

} // namespace

RwBool _rpCrowdQuadRows(RwReal vTop, RwReal vBottom, RwUInt32 gridVdens, RwInt32 *firstRow, RwInt64 *rows)
{
    const RwReal top = std::ceil(static_cast<RwReal>(gridVdens) * vTop);
    const RwReal bottom = std::floor(static_cast<RwReal>(gridVdens) * vBottom);
    if (!(top >= -kMaxRow && top <= kMaxRow) || !(bottom >= -kMaxRow && bottom <= kMaxRow))
        return FALSE;
    *firstRow = static_cast<RwInt32>(top);
    const RwInt64 lastRow = static_cast<RwInt64>(bottom) - 1;
    const RwInt64 count = lastRow - *firstRow + 1;
    *rows = count > 0 ? count : 0;
    return TRUE;
}

RwInt32 _rpCrowdGenerateQuadPairs(const RpGeometry *geometry, CrowdQuadPair *pairs, RwUInt8 *usedTris)
{
    const RwInt32 numTris = geometry->numTriangles;
    std::memset(usedTris, 0, static_cast<size_t>(numTris));
    const RwInt32 numQuads = numTris / 2;
    RwInt32 next = 0;
    for (RwInt32 q = 0; q < numQuads; q++)
    {
        while (usedTris[next])
            next++;
        CrowdQuadPair &pair = pairs[q];
        pair.tri1 = next;
        pair.tri2 = -1;
        usedTris[next] = 1;
        for (RwInt32 j = next + 1; j < numTris && pair.tri2 < 0; j++)
        {
            if (!usedTris[j] && TryPair(geometry, next, j, &pair))
            {
                pair.tri2 = j;
                usedTris[j] = 1;
            }
        }
        if (pair.tri2 < 0)
        {
            RWASSERTM(pair.tri2 != -1, "quadPairArray[numQuads].tri2 != -1");
            RWMESSAGE("No matching triangle found for crowd quad.");
            return -1;
        }
        if (geometry->triangles[pair.tri1].matIndex != geometry->triangles[pair.tri2].matIndex)
        {
            RWMESSAGE("Crowd quad %d joins triangles of two materials", static_cast<int>(q));
            return -1;
        }
    }
    std::stable_sort(pairs, pairs + numQuads, [geometry](const CrowdQuadPair &a, const CrowdQuadPair &b) {
        return geometry->triangles[a.tri1].matIndex < geometry->triangles[b.tri1].matIndex;
    });
    return numQuads;
}

RwBool _rpCrowdConditionTriList(RpGeometry *geometry, RwUInt32 densityV)
{
    RWFUNCTION();
    RWASSERTRET(geometry, FALSE);
    if (!geometry->texCoords[0] || !(geometry->flags & (rpGEOMETRYTEXTURED | rpGEOMETRYTEXTURED2)))
    {
        RWASSERTM(false, "Crowd geometries must have texture coordinates");
        return FALSE;
    }
    RWASSERTRETM(geometry->morphTarget && geometry->morphTarget[0].verts, "crowd base has no vertices", FALSE);
    RWASSERTRETM(geometry->mesh, "baseGeom->mesh", FALSE);
    RWASSERTRETM(geometry->numTriangles > 0 && (geometry->numTriangles % 2) == 0, "0 == (numTris % 2)", FALSE);
    RWASSERTRETM(IndicesInside(geometry), "crowd base triangle vertex outside the geometry", FALSE);

    const auto numTris = static_cast<size_t>(geometry->numTriangles);
    auto *usedTris = static_cast<RwUInt8 *>(RwMalloc(numTris));
    auto *pairs = static_cast<CrowdQuadPair *>(RwMalloc(sizeof(CrowdQuadPair) * (numTris / 2)));
    auto *newTris = static_cast<RpTriangle *>(RwMalloc(sizeof(RpTriangle) * numTris));
    auto *newIndices = static_cast<RwUInt16 *>(RwMalloc(sizeof(RwUInt16) * numTris * 3));
    auto release = [&]() {
        RwFree(usedTris);
        RwFree(pairs);
        RwFree(newTris);
        RwFree(newIndices);
    };
    RWASSERTM(NULL != usedTris, "NULL != usedTris");
    RWASSERTM(NULL != pairs, "NULL != quadPairArray");
    RWASSERTM(NULL != newTris, "NULL != newTris");
    RWASSERTM(NULL != newIndices, "NULL != newMesh");
    if (!usedTris || !pairs || !newTris || !newIndices)
    {
        release();
        return FALSE;
    }
    const RwInt32 numQuads = _rpCrowdGenerateQuadPairs(geometry, pairs, usedTris);
    if (numQuads < 0 || !MeshesMatchQuads(geometry, pairs, numQuads) ||
        !BillboardsFit(geometry, pairs, numQuads, densityV))
    {
        release();
        return FALSE;
    }

    /* Checked: rebuild triangles and mesh indices quad by quad. */
    RpMeshHeader *header = geometry->mesh;
    auto *meshes = reinterpret_cast<RpMesh *>(header + 1);
    RwInt32 quad = 0;
    for (RwInt32 m = 0; m < header->numMeshes; m++)
    {
        RpMesh &mesh = meshes[m];
        mesh.material = geometry->matList.materials[m];
        RwUInt16 *out = newIndices;
        for (RwUInt32 q = 0; q < mesh.numIndices / 6; q++, quad++)
        {
            const CrowdQuadPair &pair = pairs[quad];
            RpTriangle &a = newTris[quad * 2];
            RpTriangle &b = newTris[quad * 2 + 1];
            a = geometry->triangles[pair.tri1];
            b = geometry->triangles[pair.tri2];
            for (RwInt32 k = 0; k < 3; k++)
            {
                a.vertIndex[k] = static_cast<RwUInt16>(pair.vertIndex[k]);
                b.vertIndex[k] = static_cast<RwUInt16>(pair.vertIndex[3 + k]);
            }
            for (RwInt32 k = 0; k < 6; k++)
                *out++ = static_cast<RwUInt16>(pair.vertIndex[k]);
        }
        if (mesh.numIndices)
            std::memcpy(mesh.indices, newIndices, sizeof(RwUInt16) * mesh.numIndices);
    }
    std::memcpy(geometry->triangles, newTris, sizeof(RpTriangle) * numTris);
    geometry->lockedSinceInstance = rpGEOMETRYLOCKALL;
    release();
    return TRUE;
}
