/* Render states of the Direct3D 8 driver (private part): the engine's
 * render-state set and get of the device record, the stage rasters, and the
 * opening and resetting of the state caches with the device. */
#pragma once

#include "rwcore.h"

/* The device record's render-state set and get (engine states 1-28); FALSE for a state not
 * served. */
RwBool _rwD3D8RWSetRenderState(RwRenderState state, void *value);
RwBool _rwD3D8RWGetRenderState(RwRenderState state, void *value);
/* Binds a raster to a texture stage (null: none) / the raster bound there. */
RwBool _rwD3D8RWSetRasterStage(RwRaster *raster, RwUInt32 stage);
RwRaster *_rwD3D8RWGetRasterStage(RwUInt32 stage);
/* Device start: the caches and the device defaults. */
void _rwD3D8RenderStateOpen(void);
/* After a device reset: every shadowed state sent again. */
void _rwD3D8RenderStateReset(void);
