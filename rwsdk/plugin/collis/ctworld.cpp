/* World collision data: building, dropping and asking for the collision data
 * of every world sector, and moving the trees when the world's origin moves.
 *
 * A sector's polygon record holds its material index first and the three
 * vertex indices after it, while the builder takes the triangle record of
 * geometries (indices first), so a build copies the indices into a temporary
 * array of triangle records. */
#include "rpcollis.h"

#include "ctbuild.h"

namespace
{

// Returning the sector keeps the world's sector loop going.
RpWorldSector *DestroySectorData(RpWorldSector *sector, void *)
{
    RpCollisionWorldSectorDestroyData(sector);
    return sector;
}

// data points to the caller's bool, which is only ever cleared, so it must start out true. Sectors
// without polygons are passed over.
RpWorldSector *BuildSectorData(RpWorldSector *sector, void *data)
{
    if (sector->numPolygons == 0)
        return sector;
    if (!RpCollisionWorldSectorBuildData(sector, nullptr))
    {
        *static_cast<bool *>(data) = false;
        // Ends the loop at the first failure; the sectors built before it keep their data.
        return nullptr;
    }
    return sector;
}

// Sets the caller's bool and ends the loop at the first sector that has both polygons and data,
// since one is enough for the answer.
RpWorldSector *FindSectorData(RpWorldSector *sector, void *data)
{
    if (sector->numPolygons > 0 && *_rpCollisionSectorDataSlot(sector))
    {
        *static_cast<bool *>(data) = true;
        return nullptr;
    }
    return sector;
}

// Only the tree is moved. The triangle map holds polygon indices, which do not depend on position.
RpWorldSector *TranslateSectorData(RpWorldSector *sector, void *data)
{
    if (RpCollisionData *collisionData = *_rpCollisionSectorDataSlot(sector))
        _rpCollBSPTreeTranslate(collisionData->tree, static_cast<const RwV3d *>(data));
    return sector;
}

} // namespace

// Replaces whatever data the sector had. Returns null when the temporary array cannot be allocated
// or the build fails, and the sector is then left without data.
RpWorldSector *RpCollisionWorldSectorBuildData(RpWorldSector *sector, void * /*param*/)
{
    RWAPIFUNCTION();
    RWASSERTRET(sector, static_cast<RpWorldSector *>(nullptr));
    RWASSERT(_rpCollisionNumInstances);
    RpCollisionData **slot = _rpCollisionSectorDataSlot(sector);
    // Dropped and cleared before anything can return early, so the slot never keeps a pointer to
    // destroyed data.
    _rpCollisionDataDestroy(*slot);
    *slot = nullptr;
    // Nothing to build counts as success, with the slot left null.
    if (sector->numPolygons == 0 || !sector->polygons)
        return sector;

    const RwInt32 numPolygons = sector->numPolygons;
    // Four values are written per polygon, so the stride must be at least 4; at exactly 4, 100
    // polygons take 800 bytes.
    const size_t bytes = sizeof(RwUInt16) * rpCOLLTRIANGLESTRIDE * static_cast<size_t>(numPolygons);
    auto *triangles = static_cast<RwUInt16 *>(RwMalloc(bytes));
    if (!triangles)
    {
        RWPLUGINERROR(rwID_COLLISPLUGIN, _rpCollisErrorString, E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    // Triangle p is polygon p. The polygon query relies on this order, as it uses the entries of
    // the built triangle map directly as indices into sector->polygons.
    for (RwInt32 p = 0; p < numPolygons; p++)
    {
        RwUInt16 *triangle = triangles + static_cast<size_t>(p) * rpCOLLTRIANGLESTRIDE;
        triangle[0] = sector->polygons[p].vertIndex[0];
        triangle[1] = sector->polygons[p].vertIndex[1];
        triangle[2] = sector->polygons[p].vertIndex[2];
        triangle[3] = sector->polygons[p].matIndex;
    }
    *slot = _rpCollisionDataBuild(sector->numVertices, sector->vertices, numPolygons, triangles);
    // Freed whether or not the build succeeded, so the built data must not refer to this array.
    RwFree(triangles);
    return *slot ? sector : nullptr;
}

RpWorldSector *RpCollisionWorldSectorDestroyData(RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RWASSERTRET(sector, static_cast<RpWorldSector *>(nullptr));
    RpCollisionData **slot = _rpCollisionSectorDataSlot(sector);
    _rpCollisionDataDestroy(*slot);
    *slot = nullptr;
    return sector;
}

RwBool RpCollisionWorldSectorQueryData(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RWASSERTRET(sector, FALSE);
    return *_rpCollisionSectorDataSlot(sector) != nullptr;
}

// Returns null if any sector failed, in which case the world may be left partly built.
RpWorld *RpCollisionWorldBuildData(RpWorld *world, void * /*param*/)
{
    RWAPIFUNCTION();
    RWASSERTRET(world, static_cast<RpWorld *>(nullptr));
    bool ok = true;
    RpWorldForAllWorldSectors(world, BuildSectorData, &ok);
    return ok ? world : nullptr;
}

RpWorld *RpCollisionWorldDestroyData(RpWorld *world)
{
    RWAPIFUNCTION();
    RWASSERTRET(world, static_cast<RpWorld *>(nullptr));
    RpWorldForAllWorldSectors(world, DestroySectorData, nullptr);
    return world;
}

// TRUE as soon as one sector has data; it does not mean that all of them do.
RwBool RpCollisionWorldQueryData(RpWorld *world)
{
    RWAPIFUNCTION();
    RWASSERTRET(world, FALSE);
    bool found = false;
    RpWorldForAllWorldSectors(world, FindSectorData, &found);
    return found;
}

// Shifts every tree by the negated origin: an origin of (10,0,0) moves the trees by -10 in x. The
// origin itself is not reset here, so calling this twice with the same origin shifts the trees
// twice.
RwBool _rpCollisionWorldRemoveOffset(RpWorld *world)
{
    RWFUNCTION();
    RWASSERTRET(world, FALSE);
    const RwV3d *origin = _rpWorldGetOrigin(world);
    if (origin->x != 0.0f || origin->y != 0.0f || origin->z != 0.0f)
    {
        RwV3d offset{-origin->x, -origin->y, -origin->z};
        RpWorldForAllWorldSectors(world, TranslateSectorData, &offset);
    }
    return TRUE;
}
