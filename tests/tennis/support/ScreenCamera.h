// The camera the drawing tests on the fake device draw through (640 x 448
// unless a test asks for another size): a camera on a frame of its own with a camera raster, inside its update while
// the test runs. The camera does not own its frame or raster, so ending it
// detaches both before destroying all three.
#pragma once

#include "rwcore.h"

#include <gtest/gtest.h>

// Makes the three parts and begins the camera's update; a fatal failure when
// a part could not be made or the update did not begin.
inline void BeginScreenCamera(RwFrame *&frame, RwCamera *&camera, RwRaster *&raster, RwInt32 width = 640,
                              RwInt32 height = 448)
{
    frame = RwFrameCreate();
    camera = RwCameraCreate();
    raster = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA);
    ASSERT_TRUE(frame && camera && raster);
    RwCameraSetFrame(camera, frame);
    RwCameraSetRaster(camera, raster);
    ASSERT_EQ(RwCameraBeginUpdate(camera), camera);
}

// Ends the update and destroys what BeginScreenCamera made.
inline void EndScreenCamera(RwFrame *frame, RwCamera *camera, RwRaster *raster)
{
    RwCameraEndUpdate(camera);
    RwCameraSetRaster(camera, nullptr);
    RwCameraSetFrame(camera, nullptr);
    RwCameraDestroy(camera);
    RwRasterDestroy(raster);
    RwFrameDestroy(frame);
}
