/* Picking: pixel rays from the camera's frustum corners. */
#include "rtpick.h"

namespace
{

// The factor is not clamped: 0 gives a, 1 gives b, and values outside that range run on past the
// ends.
RwV3d Lerp(const RwV3d &a, const RwV3d &b, RwReal f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

/* The point at (u, v) of the rectangle of corners c[0] (top-left) to c[3] (bottom-left). */
RwV3d OnRectangle(const RwV3d *c, RwReal u, RwReal v)
{
    // The corners go round the rectangle, so the bottom edge is taken from c[3] to c[2] to keep u
    // running left to right on both edges.
    const RwV3d top = Lerp(c[0], c[1], u);
    const RwV3d bottom = Lerp(c[3], c[2], u);
    return Lerp(top, bottom, v);
}

} // namespace

RwCamera *RwCameraCalcPixelRay(RwCamera *camera, RwLine *line, const RwV2d *pixel)
{
    RWAPIFUNCTION();
    RWASSERTRET(line, static_cast<RwCamera *>(nullptr));
    RWASSERTRET(camera, static_cast<RwCamera *>(nullptr));
    RWASSERT(camera->object.object.type == rwCAMERATYPE);
    RWASSERTRET(pixel, static_cast<RwCamera *>(nullptr));
    const RwRaster *raster = RwCameraGetRaster(camera);
    RWASSERTRETM(raster, "RwCameraCalcPixelRay: the camera has no raster", static_cast<RwCamera *>(nullptr));
    const RwInt32 width = RwRasterGetWidth(raster);
    const RwInt32 height = RwRasterGetHeight(raster);
    // Both sizes are divisors below.
    RWASSERTRETM(width > 0 && height > 0, "RwCameraCalcPixelRay: the camera's raster has no pixels",
                 static_cast<RwCamera *>(nullptr));
    // On a 640 by 480 raster, pixel (320, 120) gives u = 0.5 and v = 0.25.
    const RwReal u = pixel->x / static_cast<RwReal>(width);
    const RwReal v = pixel->y / static_cast<RwReal>(height);
    // The corners are used as they stand in the camera; nothing here recomputes them.
    line->start = OnRectangle(&camera->frustumCorners[0], u, v);
    line->end = OnRectangle(&camera->frustumCorners[4], u, v);
    return camera;
}

namespace
{

/* The pick so far. */
struct PickRecord
{
    // Null until the first candidate arrives; the other two fields mean nothing before that.
    RpAtomic *atomic;
    RwReal distance;
    RpWorldSector *sector;
};

/* Keeps the nearest candidate of the first sector with one; stops once the walk has left it. */
RpAtomic *TestAtomicForCloseness(RpIntersection *, RpWorldSector *sector, RpAtomic *atomic, RwReal distance,
                                 void *data)
{
    auto *record = static_cast<PickRecord *>(data);
    // The first candidate is taken whatever its distance, so the record's initial 0.0 is never
    // compared.
    if (!record->atomic)
    {
        *record = PickRecord{atomic, distance, sector};
        return atomic;
    }
    // Null ends the walk, so a smaller distance in a later sector is not considered.
    if (sector != record->sector)
        return nullptr;
    // Distances 0.6, 0.3, 0.3 within one sector leave the second atomic recorded.
    if (distance < record->distance)
    {
        record->atomic = atomic;
        record->distance = distance;
    }
    // Non-null even when this candidate lost, so that the walk goes on.
    return atomic;
}

} // namespace

RpAtomic *RpWorldPickAtomicOnLine(RpWorld *world, const RwLine *line)
{
    RWAPIFUNCTION();
    RWASSERTRET(world, static_cast<RpAtomic *>(nullptr));
    RWASSERTRET(line, static_cast<RpAtomic *>(nullptr));
    RpIntersection intersection{};
    intersection.type = rpINTERSECTLINE;
    intersection.t.line = *line;
    PickRecord record{nullptr, 0.0f, nullptr};
    // The result comes back through record, which the callback fills.
    RpWorldForAllAtomicIntersections(world, &intersection, TestAtomicForCloseness, &record);
    return record.atomic;
}

RpAtomic *RwCameraPickAtomicOnPixel(RwCamera *camera, const RwV2d *pixel)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, static_cast<RpAtomic *>(nullptr));
    RWASSERT(camera->object.object.type == rwCAMERATYPE);
    RWASSERTRET(pixel, static_cast<RpAtomic *>(nullptr));
    RpWorld *world = RwCameraGetWorld(camera);
    if (!world)
        return nullptr;
    RwLine line;
    // On failure line has not been filled in and must not be used.
    if (!RwCameraCalcPixelRay(camera, &line, pixel))
        return nullptr;
    return RpWorldPickAtomicOnLine(world, &line);
}
