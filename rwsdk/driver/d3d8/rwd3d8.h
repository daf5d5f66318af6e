/* The Direct3D 8 driver's public calls: what the game and the engine's
 * rendering plug-ins call beside the core API. The driver itself is linked
 * as the engine's device (it defines _rwDeviceGetHandle). */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* --- Extra windows --- */
/* Gives a camera its own window through an additional swap chain (new frame and depth
 * rasters of the window's client size); FALSE in full screen, for the main window, or when
 * the swap chain cannot be made (the camera is then left without rasters). */
RwBool RwD3D8CameraAttachWindow(RwCamera *camera, HWND window);

/* --- Device functions for plug-ins --- */
/* Sets a transform state (0-259) to a 4x4 matrix (null: the identity) unless the cache
 * already holds it; FALSE when Direct3D refuses (or for a state outside the cache). */
RwBool RwD3D8SetTransform(RwUInt32 state, const void *matrix);
/* Copies the cached matrix of a state (the identity when none is cached). */
void RwD3D8GetTransform(RwUInt32 state, void *matrix);
/* The capabilities of the device in use. */
const D3DCAPS8 *RwD3D8GetCaps(void);
/* The stencil value that clears use. */
void RwD3D8SetStencilClear(RwUInt32 stencilClear);
RwUInt32 RwD3D8GetStencilClear(void);

/* --- Processor extensions found when the device opened --- */
RwBool _rwIntelMMXsupported(void);
RwBool _rwIntelSSEsupported(void);
RwBool _rwIntelSSE2supported(void);
RwBool _rwAMD3DNowSupported(void);

/* --- DXT and DDS textures --- */
/* TRUE when the raster holds DXT blocks. */
RwBool RwD3D8RasterIsCompressed(const RwRaster *raster);
/* Reads a DDS stream standing at its magic into a new raster (2D or cube, every level, or the
 * top level converted when the device cannot hold the stored form); null when refused. */
RwRaster *RwD3D8RasterStreamReadDDS(RwStream *stream);
/* A texture from name + ".dds" along the image search path (or the name itself when absolute or
 * without a path); null when no file gives one. */
RwTexture *RwD3D8DDSTextureRead(const RwChar *name);
/* --- Cached render states and texture binding (plug-ins and pipelines) --- */
/* Requests a Direct3D render state (below 180), sent at the next flush when it differs from what
 * the device holds; TRUE, or FALSE (after the report) for a state beyond the cache. */
RwBool RwD3D8SetRenderState(RwUInt32 state, RwUInt32 value);
/* The value last requested (not necessarily sent yet); nothing is written beyond the cache. */
void RwD3D8GetRenderState(RwUInt32 state, void *value);
/* Requests a texture-stage state (stages 0-7, types below 32); FALSE (after the report) beyond. */
RwBool RwD3D8SetTextureStageState(RwUInt32 stage, RwUInt32 type, RwUInt32 value);
void RwD3D8GetTextureStageState(RwUInt32 stage, RwUInt32 type, void *value);
/* Binds a texture (its raster, addressing, filtering and anisotropy), or nothing, to a stage;
 * FALSE (after the report) beyond 8 stages or the stages the device has. */
RwBool RwD3D8SetTexture(RwTexture *texture, RwUInt32 stage);
