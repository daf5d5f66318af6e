/* Render states of the Direct3D 8 driver.
 *
 * Not built yet: the engine's render states are refused, no raster is bound
 * to any stage, and opening and resetting the caches do nothing. The device
 * start, stop and reset call these entry points already. */
#include "d3d8renderstate.h"

RwBool _rwD3D8RWSetRenderState(RwRenderState state, void *value) { return FALSE; }

RwBool _rwD3D8RWGetRenderState(RwRenderState state, void *value) { return FALSE; }

RwBool _rwD3D8RWSetRasterStage(RwRaster *raster, RwUInt32 stage) { return raster == nullptr; }

RwRaster *_rwD3D8RWGetRasterStage(RwUInt32 stage) { return nullptr; }

void _rwD3D8RenderStateOpen(void) {}

void _rwD3D8RenderStateReset(void) {}
