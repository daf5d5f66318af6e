/* Geometry sorting: whether each material's triangles use a vertex range of
 * their own (the instancing copies, per mesh, the range from its lowest to its
 * highest index), and a sorted copy of a geometry whose vertices are gathered
 * by material, a vertex shared by k materials becoming k vertices.
 *
 * Triangles whose material index is outside the list are left out of the
 * ranges: they are not drawn. The copy's plug-in data is made by each
 * plug-in's own copy callback (a plug-in without one keeps the data its
 * constructor gave), never byte for byte: a block holding a pointer would
 * otherwise be owned, and freed, by both geometries. Vertex indices are
 * checked against the vertex count before any vertex data is copied. */
#include <algorithm>
#include <cstring>
#include <limits>

#include "bageomet.h"
#include "bapipew.h"
#include "rpworldpriv.h"

namespace
{

/* One corner of one triangle. */
struct VertexUse
{
    RwUInt32 triangleCorner;   // triangle index in bits 0-29, corner in bits 30-31
    RwInt16 matIndex;
    RwUInt16 vertex;
};
static_assert(sizeof(VertexUse) == 8, "three vertex-use records per triangle, 8 bytes each");

bool MaterialThenVertex(const VertexUse &a, const VertexUse &b)
{
    if (a.matIndex != b.matIndex)
        return a.matIndex < b.matIndex;
    return a.vertex < b.vertex;
}

bool SameVertex(const VertexUse &a, const VertexUse &b) { return a.matIndex == b.matIndex && a.vertex == b.vertex; }

struct VertexRange
{
    RwUInt16 lowest;
    RwUInt16 highest;
};

/* Copies one array of per-vertex records of the source into the new vertex order. */
template <typename T> void Gather(T *dest, const T *source, const RwUInt16 *map, RwInt32 count)
{
    if (!dest || !source)
        return;
    for (RwInt32 v = 0; v < count; v++)
        dest[v] = source[map[v]];
}

/* The corner records of every triangle, sorted; null (nothing allocated) when memory fails or a
 * triangle names a vertex outside the geometry. */
VertexUse *SortedVertexUses(const RpGeometry *source)
{
    const size_t count = 3 * static_cast<size_t>(source->numTriangles);
    auto *uses = static_cast<VertexUse *>(RwMalloc(sizeof(VertexUse) * (count ? count : 1)));
    if (!uses)
        return nullptr;
    for (RwInt32 t = 0; t < source->numTriangles; t++)
    {
        const RpTriangle &triangle = source->triangles[t];
        for (RwUInt32 corner = 0; corner < 3; corner++)
        {
            if (triangle.vertIndex[corner] >= source->numVertices)
            {
                RWASSERTM(FALSE, "triangle->vertIndex < source->numVertices");
                RwFree(uses);
                return nullptr;
            }
            VertexUse &use = uses[3 * static_cast<size_t>(t) + corner];
            use.triangleCorner = static_cast<RwUInt32>(t) | (corner << 30);
            use.matIndex = triangle.matIndex;
            use.vertex = triangle.vertIndex[corner];
        }
    }
    std::sort(uses, uses + count, MaterialThenVertex);
    return uses;
}

/* Copies positions, normals, colours and coordinates of every vertex, and the spheres. */
void CopyVertexData(const RpGeometry *source, RpGeometry *dest, const RwUInt16 *map)
{
    const RwInt32 count = dest->numVertices;
    for (RwInt32 t = 0; t < source->numMorphTargets; t++)
    {
        RpMorphTarget *target = &dest->morphTarget[t];
        Gather(target->verts, source->morphTarget[t].verts, map, count);
        Gather(target->normals, source->morphTarget[t].normals, map, count);
        RwSphere sphere;
        RpMorphTargetCalcBoundingSphere(target, &sphere);
        RpMorphTargetSetBoundingSphere(target, &sphere);
    }
    Gather(dest->preLitLum, source->preLitLum, map, count);
    for (RwInt32 set = 0; set < source->numTexCoordSets; set++)
    {
        RWASSERTM(source->texCoords[set] || count == 0, "uvSrc");
        RWASSERTM(dest->texCoords[set] || count == 0, "uvDest");
        Gather(dest->texCoords[set], source->texCoords[set], map, count);
    }
}

} // namespace

const RpGeometry *RpGeometryIsCorrectlySorted(const RpGeometry *geometry, RwBool *result)
{
    RWAPIFUNCTION();
    RWASSERTRETM(geometry, "geometry != NULL", nullptr);
    RWASSERTRET(result, nullptr);

    RwUInt64 total = 0;
    if (!(geometry->flags & rpGEOMETRYNATIVE))
    {
        const RwInt32 numMaterials = geometry->matList.numMaterials;
        auto *ranges = static_cast<VertexRange *>(
            RwMalloc(sizeof(VertexRange) * static_cast<size_t>(numMaterials > 0 ? numMaterials : 1)));
        if (!ranges)
            return nullptr;
        for (RwInt32 m = 0; m < numMaterials; m++)
            ranges[m] = {0xFFFF, 0};
        /* The range of a run of triangles of one material is kept in registers and
         * merged into its material's when the material changes. */
        const RpTriangle *triangles = geometry->triangles;
        const RwInt32 numTriangles = triangles ? geometry->numTriangles : 0;
        RwInt32 current = -0x10000; /* no material yet: equal to no triangle's index */
        RwUInt16 lowest = 0xFFFF, highest = 0;
        constexpr RwInt32 kBlock = 64;
        for (RwInt32 t = 0; t < numTriangles; t++)
        {
            /* A block of triangles all of the current material: min and max without a branch. */
            while (current >= 0 && numTriangles - t >= kBlock)
            {
                /* Indices offset by 0x8000 compare as signed 16-bit numbers in the same
                 * order, which every x86-64 processor's vector unit takes directly. The
                 * block's range is kept only when all its triangles are of the material. */
                RwInt32 other = 0;
                RwInt16 low = static_cast<RwInt16>(lowest ^ 0x8000), high = static_cast<RwInt16>(highest ^ 0x8000);
                for (RwInt32 k = t; k < t + kBlock; k++)
                {
                    other |= triangles[k].matIndex ^ current;
                    const auto a = static_cast<RwInt16>(triangles[k].vertIndex[0] ^ 0x8000);
                    const auto b = static_cast<RwInt16>(triangles[k].vertIndex[1] ^ 0x8000);
                    const auto c = static_cast<RwInt16>(triangles[k].vertIndex[2] ^ 0x8000);
                    low = std::min(low, std::min(a, std::min(b, c)));
                    high = std::max(high, std::max(a, std::max(b, c)));
                }
                if (other != 0)
                    break;
                lowest = static_cast<RwUInt16>(static_cast<RwUInt16>(low) ^ 0x8000);
                highest = static_cast<RwUInt16>(static_cast<RwUInt16>(high) ^ 0x8000);
                t += kBlock;
            }
            if (t >= numTriangles)
                break;
            const RpTriangle &triangle = triangles[t];
            if (triangle.matIndex != current)
            {
                RWASSERTM(triangle.matIndex < numMaterials, "matIndex < geometry->matList.numMaterials");
                RWASSERTM(triangle.matIndex >= 0, "matIndex >= 0");
                /* Not drawn, so not instanced either. */
                if (triangle.matIndex < 0 || triangle.matIndex >= numMaterials)
                    continue;
                if (current >= 0)
                    ranges[current] = {lowest, highest};
                current = triangle.matIndex;
                lowest = ranges[current].lowest;
                highest = ranges[current].highest;
            }
            const RwUInt16 a = triangle.vertIndex[0], b = triangle.vertIndex[1], c = triangle.vertIndex[2];
            lowest = std::min(lowest, std::min(a, std::min(b, c)));
            highest = std::max(highest, std::max(a, std::max(b, c)));
        }
        if (current >= 0)
            ranges[current] = {lowest, highest};
        for (RwInt32 m = 0; m < numMaterials; m++)
        {
            if (ranges[m].highest >= ranges[m].lowest)
                total += static_cast<RwUInt64>(ranges[m].highest - ranges[m].lowest) + 1;
        }
        RwFree(ranges);
    }
    *result = static_cast<RwUInt64>(geometry->numVertices) < total ? FALSE : TRUE;
    return geometry;
}

RpGeometry *RpGeometrySortByMaterial(const RpGeometry *source, RpGeometrySortByMaterialCallBack callback)
{
    RWAPIFUNCTION();
    RWASSERTRETM(source, "source != NULL", nullptr);
    /* A native geometry keeps no triangles or vertices to sort. */
    RWASSERTRETM(!(source->flags & rpGEOMETRYNATIVE), "!(source->flags & rpGEOMETRYNATIVE)", nullptr);
    RWASSERTRETM(source->numTriangles < (1 << 30), "source->numTriangles < (1 << 30)", nullptr);

    VertexUse *uses = SortedVertexUses(source);
    if (!uses)
        return nullptr;
    const size_t numUses = 3 * static_cast<size_t>(source->numTriangles);
    RwInt32 numNew = 0;
    for (size_t u = 0; u < numUses; u++)
    {
        if (u == 0 || !SameVertex(uses[u], uses[u - 1]))
            numNew++;
    }
    auto *map = static_cast<RwUInt16 *>(RwMalloc(sizeof(RwUInt16) * static_cast<size_t>(numNew ? numNew : 1)));
    const RwUInt32 format = source->flags | (static_cast<RwUInt32>(source->numTexCoordSets) << 16);
    RpGeometry *dest = map ? RpGeometryCreate(numNew, source->numTriangles, format) : nullptr;
    if (!dest)
    {
        if (map)
            RwFree(map);
        RwFree(uses);
        return nullptr;
    }
    RpGeometryLock(dest, rpGEOMETRYLOCKALL);

    RwInt32 v = -1;
    for (size_t u = 0; u < numUses; u++)
    {
        if (u == 0 || !SameVertex(uses[u], uses[u - 1]))
            map[++v] = uses[u].vertex;
        const RwUInt32 t = uses[u].triangleCorner & 0x3FFFFFFFu;
        RpTriangle &triangle = dest->triangles[t];
        triangle.vertIndex[uses[u].triangleCorner >> 30] = static_cast<RwUInt16>(v);
        triangle.matIndex = source->triangles[t].matIndex;
    }
    RwFree(uses);

    bool ok = true;
    while (ok && dest->numMorphTargets < source->numMorphTargets)
        ok = RpGeometryAddMorphTarget(dest) >= 0;
    if (ok)
    {
        CopyVertexData(source, dest, map);
        ok = _rpMaterialListCopy(&dest->matList, &source->matList) != nullptr;
    }
    if (ok)
    {
        _rwPluginRegistryCopyObject(&geometryTKList, dest, source);
        if (callback)
            callback(const_cast<RpGeometry *>(source), dest, map, static_cast<RwUInt16>(numNew));
    }
    RwFree(map);
    if (!ok || !RpGeometryUnlock(dest))
    {
        RpGeometryDestroy(dest);
        return nullptr;
    }
    return dest;
}
