/* Building mesh headers from build meshes: the sort that orders triangles
 * for drawing, triangle-list generation with its per-mesh reordering, and the
 * choice between a triangle list and strips.
 *
 * Triangles sort by a key: translucent after opaque, then raster, pipeline,
 * texture and material numbers. The key is a strict order (a comparator that
 * called one material's triangles equal before comparing keys would not be,
 * when a list holds the same material twice), so the library sort may be used.
 *
 * The per-mesh reordering writes a mesh's triangles in passes, each pass a set
 * of triangles sharing no vertex. Each pass only visits the triangles still
 * left (the work copy is compacted as it goes); a mesh whose triangles all
 * share one vertex still needs one pass per triangle, so the worst case stays
 * quadratic in the mesh's triangle count. */
#include <algorithm>
#include <cstring>
#include <limits>

#include "bamateri.h"
#include "bamesh.h"
#include "batristrip.h"
#include "rpworldpriv.h"

namespace
{

/* 16 for a material drawn translucent: a texture whose raster has an alpha pixel format, or a
 * colour with alpha below 255. A missing material weighs 0. */
RwUInt32 AlphaWeight(const RpMaterial *material)
{
    if (!material)
        return 0;
    if (material->color.alpha != 255)
        return 16;
    if (material->texture)
    {
        const RwRaster *raster = RwTextureGetRaster(material->texture);
        if (raster)
        {
            const RwInt32 pixelFormat = RwRasterGetFormat(raster) & rwRASTERFORMATPIXELFORMATMASK;
            if (pixelFormat == rwRASTERFORMAT1555 || pixelFormat == rwRASTERFORMAT4444 ||
                pixelFormat == rwRASTERFORMAT8888)
                return 16;
        }
    }
    return 0;
}

struct SortEntry
{
    RwUInt64 high;   // alpha weight, raster number
    RwUInt64 low;    // pipeline, texture and material numbers
    const RpBuildMeshTriangle *triangle;
};

bool SortPolygons(const SortEntry &a, const SortEntry &b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

void FillSortEntries(SortEntry *sorted, const RpBuildMesh *buildMesh)
{
    for (RwUInt32 t = 0; t < buildMesh->numTriangles; t++)
    {
        const RpBuildMeshTriangle *triangle = &buildMesh->meshTriangles[t];
        sorted[t].high = (static_cast<RwUInt64>(AlphaWeight(triangle->material)) << 16) | triangle->rasterIndex;
        sorted[t].low = (static_cast<RwUInt64>(triangle->pipelineIndex) << 32) |
                        (static_cast<RwUInt64>(triangle->textureIndex) << 16) | triangle->matIndex;
        sorted[t].triangle = triangle;
    }
}

} // namespace

RpMesh *_rpMeshSortPolygonsInTriList(RpMesh *mesh, RpMeshHeader *meshHeader, void *data)
{
    RWFUNCTION();
    RWASSERTRET(mesh, nullptr);
    const RwUInt32 numTriangles = mesh->numIndices / 3;
    if (numTriangles < 2)
        return mesh;

    RwUInt32 highest = 0;
    for (RwUInt32 i = 0; i < numTriangles * 3; i++)
        highest |= mesh->indices[i];
    const size_t bitBytes = (static_cast<size_t>(highest) >> 3) + 1;
    const size_t copyBytes = sizeof(RwUInt16) * 3 * static_cast<size_t>(numTriangles);
    auto *used = static_cast<RwUInt8 *>(RwMalloc(bitBytes));
    auto *left = static_cast<RwUInt16 *>(RwMalloc(copyBytes));
    if (!used || !left)
    {
        if (used)
            RwFree(used);
        if (left)
            RwFree(left);
        return mesh;
    }
    std::memcpy(left, mesh->indices, copyBytes);

    RwUInt16 *out = mesh->indices;
    RwUInt32 numLeft = numTriangles;
    while (numLeft > 0)
    {
        std::memset(used, 0, bitBytes);
        RwUInt32 kept = 0;
        for (RwUInt32 t = 0; t < numLeft; t++)
        {
            const RwUInt16 *tri = left + 3 * t;
            const bool free = !(used[tri[0] >> 3] & (1u << (tri[0] & 7))) &&
                              !(used[tri[1] >> 3] & (1u << (tri[1] & 7))) &&
                              !(used[tri[2] >> 3] & (1u << (tri[2] & 7)));
            if (free)
            {
                for (int k = 0; k < 3; k++)
                {
                    used[tri[k] >> 3] = static_cast<RwUInt8>(used[tri[k] >> 3] | (1u << (tri[k] & 7)));
                    *out++ = tri[k];
                }
            }
            else
            {
                /* Still to do: keep it, in order, for the next pass. */
                std::memmove(left + 3 * kept, tri, 3 * sizeof(RwUInt16));
                kept++;
            }
        }
        numLeft = kept;
    }
    RwFree(used);
    RwFree(left);
    return mesh;
}

const RpBuildMeshTriangle **_rpMeshSortBuildTriangles(const RpBuildMesh *buildMesh)
{
    RWFUNCTION();
    RWASSERTRET(buildMesh, nullptr);
    const RwUInt32 numTriangles = buildMesh->numTriangles;
    auto *sorted = static_cast<SortEntry *>(RwMalloc(sizeof(SortEntry) * static_cast<size_t>(numTriangles) + 1));
    auto *order = static_cast<const RpBuildMeshTriangle **>(
        RwMalloc(sizeof(RpBuildMeshTriangle *) * static_cast<size_t>(numTriangles) + 1));
    if (!sorted || !order)
    {
        if (sorted)
            RwFree(sorted);
        if (order)
            RwFree(order);
        return nullptr;
    }
    FillSortEntries(sorted, buildMesh);
    /* Strips depend on the order within a material: keep build order there. */
    std::stable_sort(sorted, sorted + numTriangles, SortPolygons);
    for (RwUInt32 t = 0; t < numTriangles; t++)
        order[t] = sorted[t].triangle;
    RwFree(sorted);
    return order;
}

RpMeshHeader *_rpTriListMeshGenerate(RpBuildMesh *buildMesh, void *data)
{
    RWFUNCTION();
    RWASSERTRET(buildMesh, nullptr);
    const RwUInt32 numTriangles = buildMesh->numTriangles;
    RWASSERTRET(numTriangles > 0, nullptr);

    const size_t sortBytes = sizeof(SortEntry) * static_cast<size_t>(numTriangles);
    auto *sorted = static_cast<SortEntry *>(RwMalloc(sortBytes));
    if (!sorted)
    {
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(sortBytes));
        return nullptr;
    }
    FillSortEntries(sorted, buildMesh);
    std::sort(sorted, sorted + numTriangles, SortPolygons);

    RwUInt32 numMeshes = 1;
    for (RwUInt32 t = 1; t < numTriangles; t++)
    {
        if (sorted[t].triangle->material != sorted[t - 1].triangle->material)
            numMeshes++;
    }
    /* The header counts meshes in 16 bits; the list's index is 16 bits too, so this holds. */
    RWASSERTRET(numMeshes <= 0xFFFF, (RwFree(sorted), nullptr));

    const RwUInt64 totalIndices = 3 * static_cast<RwUInt64>(numTriangles);
    RWASSERTRET(totalIndices <= 0xFFFFFFFFu, (RwFree(sorted), nullptr));
    const size_t bytes = _rpMeshHeaderBlockSize(numMeshes, totalIndices);
    RpMeshHeader *header = _rpMeshHeaderCreate(bytes);
    if (!header)
    {
        RwFree(sorted);
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
        return nullptr;
    }
    header->flags = rpMESHHEADERTRILIST;
    header->numMeshes = static_cast<RwUInt16>(numMeshes);
    header->serialNumber = _rpMeshGetNextSerialNumber();
    header->totalIndices = static_cast<RwUInt32>(totalIndices);
    header->firstMeshOffset = 0;

    auto *meshes = reinterpret_cast<RpMesh *>(header + 1);
    RwUInt16 *next = reinterpret_cast<RwUInt16 *>(meshes + numMeshes);
    RpMesh *mesh = meshes;
    mesh->material = sorted[0].triangle->material;
    mesh->numIndices = 0;
    mesh->indices = next;
    for (RwUInt32 t = 0; t < numTriangles; t++)
    {
        const RpBuildMeshTriangle *triangle = sorted[t].triangle;
        if (triangle->material != mesh->material)
        {
            mesh++;
            mesh->material = triangle->material;
            mesh->numIndices = 0;
            mesh->indices = next;
        }
        *next++ = triangle->vertIndex[0];
        *next++ = triangle->vertIndex[1];
        *next++ = triangle->vertIndex[2];
        mesh->numIndices += 3;
    }
    RwFree(sorted);
    _rpMeshHeaderForAllMeshes(header, _rpMeshSortPolygonsInTriList, nullptr);
    return header;
}

RpMeshHeader *_rpMeshOptimise(RpBuildMesh *buildMesh, RwUInt32 flags)
{
    RWFUNCTION();
    RWASSERTRET(buildMesh, nullptr);
    if (buildMesh->numTriangles == 0)
    {
        _rpBuildMeshDestroy(buildMesh);
        return _rpMeshGetEmptyHeader();
    }
    RpMeshHeader *header = nullptr;
    if (flags & 0x01)
    {
        RpTriStripMeshCallBack func = nullptr;
        void *data = nullptr;
        RpMeshGetTriStripMethod(&func, &data);
        RWASSERTRETM(func, "((RpTriStripMeshCallBack) NULL) != func", nullptr);
        header = func(buildMesh, data);
    }
    else
        header = _rpTriListMeshGenerate(buildMesh, nullptr);
    if (header)
        _rpBuildMeshDestroy(buildMesh);
    return header;
}
