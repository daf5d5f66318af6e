/* Raster access, clear and render on Direct3D 8: the standard functions that
 * lock raster pixels and palettes, clear the raster context and draw one
 * raster onto another.
 *
 * Not built yet: every one refuses, so the core reports its failure. */
#include "d3d8raster.h"

RwBool _rwD3D8SetRasterContext(void *unused, void *raster, RwInt32 flags) { return FALSE; }
RwBool _rwD3D8RasterClearRect(void *unused, void *rect, RwInt32 pixelValue) { return FALSE; }
RwBool _rwD3D8RasterClear(void *unused, void *unused2, RwInt32 pixelValue) { return FALSE; }
RwBool _rwD3D8RasterLock(void *pixels, void *raster, RwInt32 accessMode) { return FALSE; }
RwBool _rwD3D8RasterUnlock(void *unused, void *raster, RwInt32 unused2) { return FALSE; }
RwBool _rwD3D8RasterRender(void *raster, void *position, RwInt32 flags) { return FALSE; }
RwBool _rwD3D8RasterRenderScaled(void *raster, void *rect, RwInt32 flags) { return FALSE; }
RwBool _rwD3D8RasterRenderFast(void *raster, void *position, RwInt32 flags) { return FALSE; }
RwBool _rwD3D8RasterLockPalette(void *palette, void *raster, RwInt32 accessMode) { return FALSE; }
RwBool _rwD3D8RasterUnlockPalette(void *unused, void *raster, RwInt32 unused2) { return FALSE; }
