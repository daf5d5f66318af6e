/* Render states of the Direct3D 8 driver.
 *
 * Two layers. The engine's states (RwRenderState) are shadowed as engine
 * values and each change is turned into Direct3D render states and
 * texture-stage states. Those go through write-back caches: a change is
 * recorded and queued, and the queue is sent (only values that differ from
 * what the device holds) when the driver flushes before drawing. Plug-ins and
 * the world pipelines use the same caches through RwD3D8SetRenderState,
 * RwD3D8SetTextureStageState and RwD3D8SetTexture. Texture bindings go to the
 * device at once, but only when a stage's raster changes. */
#pragma once

#include "rwcore.h"

#include "d3d8.h"
#include "rwd3d8.h"

#define MAX_RENDERSTATE_CACHE 180
#define MAX_TEXTURE_STAGES 8
#define MAX_TEXTURESTAGESTATE_CACHE 32

/* The public cached setters (RwD3D8SetRenderState and the rest) are declared in rwd3d8.h. */

/* --- Driver internals --- */
/* The device record's render-state functions. */
RwBool _rwD3D8RWSetRenderState(RwRenderState state, void *param);
RwBool _rwD3D8RWGetRenderState(RwRenderState state, void *param);
/* Sends every queued change to the device. */
void _rwD3D8RenderStateFlushCache(void);
/* Binds a top-level raster (or nothing) to a stage; FALSE when the device lacks the stage. */
RwBool _rwD3D8RWSetRasterStage(RwRaster *raster, RwUInt32 stage);
/* The raster bound to a stage (null beyond 8 stages). */
RwRaster *_rwD3D8RWGetRasterStage(RwUInt32 stage);
RwBool _rwD3D8RenderStateVertexAlphaEnable(RwBool enable);
RwBool _rwD3D8RenderStateIsVertexAlphaEnable(void);
RwBool _rwD3D8RenderStateSrcBlend(RwBlendFunction srcBlend);
RwBool _rwD3D8RenderStateDestBlend(RwBlendFunction dstBlend);
/* Where a texture plug-in keeps a per-texture maximum anisotropy (8 bits) in RwTexture. */
void _rwD3D8SetTextureAnisotropyOffset(RwInt32 anisotTextureOffset);
/* Forgets that offset: a new engine's texture registry holds no plug-in yet. */
void _rwD3D8ClearTextureAnisotropyOffset(void);
/* Device start: defaults sent and flushed. After a reset: every shadowed state sent again. */
void _rwD3D8RenderStateOpen(void);
void _rwD3D8RenderStateReset(void);
/* Forget what the device holds, so that the next request of any other value reaches it. */
void rxD3D8RenderStateCacheClear(void);
void rxD3D8TextureStageStateCacheClear(void);
