// The camera of a drawing test's scene: on a frame of its own, with a raster
// and a z-raster of the picture's size, clip planes at 0.5 and 100 and the
// view window the scene asks for. Destroying it detaches and destroys the
// rasters first, as the camera does not own them.
#pragma once

#include "rwcore.h"

namespace ostelin::test
{

// Makes *camera and *frame; false when any part cannot be made, with what was made left in
// *camera and *frame for SceneCameraDestroy.
inline bool SceneCameraCreate(RwCamera **camera, RwFrame **frame, RwInt32 width, RwInt32 height, RwV2d viewWindow)
{
    *camera = RwCameraCreate();
    *frame = RwFrameCreate();
    if (!*camera || !*frame)
        return false;
    RwCameraSetFrame(*camera, *frame);
    RwCameraSetRaster(*camera, RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA));
    RwCameraSetZRaster(*camera, RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER));
    RwCameraSetViewWindow(*camera, &viewWindow);
    RwCameraSetNearClipPlane(*camera, 0.5f);
    RwCameraSetFarClipPlane(*camera, 100.0f);
    return RwCameraGetRaster(*camera) && RwCameraGetZRaster(*camera);
}

// Destroys what SceneCameraCreate made (either may be null) and clears both.
inline void SceneCameraDestroy(RwCamera **camera, RwFrame **frame)
{
    if (*camera)
    {
        RwRaster *raster = RwCameraGetRaster(*camera);
        RwRaster *zRaster = RwCameraGetZRaster(*camera);
        RwCameraSetRaster(*camera, nullptr);
        RwCameraSetZRaster(*camera, nullptr);
        if (raster)
            RwRasterDestroy(raster);
        if (zRaster)
            RwRasterDestroy(zRaster);
        RwCameraSetFrame(*camera, nullptr);
        RwCameraDestroy(*camera);
        *camera = nullptr;
    }
    if (*frame)
        RwFrameDestroy(*frame);
    *frame = nullptr;
}

} // namespace ostelin::test
