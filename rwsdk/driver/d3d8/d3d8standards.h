/* The device services of the Direct3D 8 driver (private part): the
 * standard-function table the core fetches, the camera entries of that
 * table, the scene bracket and presentation. */
#pragma once

#include "rwcore.h"

/* TRUE between a successful BeginScene and the EndScene of show raster. */
extern RwBool InsideScene;
/* The camera texture being drawn is not a render target: the picture goes to the back
 * buffer and is copied into the texture at end update. */
extern RwBool CopyBackRequired;

/* Fills the core's table of count slots (request 11); TRUE. */
RwBool D3D8DeviceSystemStandards(void *table, void *unused, RwInt32 count);
/* Slots 0 and 22: FALSE, nothing done. */
RwBool D3D8NullStandard(void *first, void *second, RwInt32 value);

/* Slot 1: transforms, render target, viewport and scene start; FALSE when the window is
 * unusable or no scene can begin. */
RwBool _rwD3D8CameraBeginUpdate(void *unused, void *camera, RwInt32 unused2);
/* Slot 10: back to the main render target; TRUE (the scene stays open). */
RwBool _rwD3D8CameraEndUpdate(void *unused, void *camera, RwInt32 unused2);
/* Slot 21: clears image, depth and/or stencil of the camera's raster; FALSE when the window
 * is unusable or a needed reset fails. */
RwBool _rwD3D8CameraClear(void *camera, void *colour, RwInt32 clearFlags);
/* Slot 20: ends the scene and presents (flags bit 0: wait for the vertical blank); FALSE when
 * the present failed (a lost device skips the frame). */
RwBool _rwD3D8RasterShowRaster(void *raster, void *device, RwInt32 flags);
/* Begins the scene unless one is open (resetting a device that can be reset); InsideScene. */
RwBool _rwD3D8BeginScene(void);
