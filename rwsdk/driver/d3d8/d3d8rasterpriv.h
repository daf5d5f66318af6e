/* What the raster sources of the driver share among themselves: the raster
 * counters, the video-memory list and the depth format of depth rasters. */
#pragma once

#include "d3d8convrt.h"
#include "d3d8raster.h"

/* Adds delta to the counter of a raster type (normal, texture, camera texture, camera, depth). */
void _rwD3D8RasterCountAdd(RwInt32 type, RwInt32 delta);
/* Zeroes the counters (device start). */
void _rwD3D8RasterCountersReset(void);
/* Asserts that every counter is back to zero (device stop). */
void _rwD3D8RasterCountersCheck(void);

/* The list of rasters whose Direct3D objects a device reset must release and rebuild. */
void _rxD3D8VideoMemoryRasterListCreate(void);
void _rxD3D8VideoMemoryRasterListDestroy(void);
void _rwD3D8VideoMemoryRasterListAdd(RwRaster *raster);
/* Unlinks the raster's first node; a raster that is not listed is ignored. */
void _rwD3D8VideoMemoryRasterListRemove(RwRaster *raster);

/* The depth-stencil format of depth rasters for the device's depth-buffer depth. */
D3DFORMAT _rwD3D8ZBufferFormat(void);
