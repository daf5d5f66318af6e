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

/* --- Device functions for plug-ins: cached state (Direct3D is called only on a change) --- */
/* Sets the vertex shader (a handle or a vertex-format code); FALSE when Direct3D refuses. */
RwBool RwD3D8SetVertexShader(RwUInt32 handle);
/* Sets the pixel shader (0: the fixed-function stages); FALSE when Direct3D refuses. */
RwBool RwD3D8SetPixelShader(RwUInt32 handle);
/* Sets the vertex stream (an IDirect3DVertexBuffer8, or null) and its stride; FALSE when
 * Direct3D refuses. The stream number is not part of the cache. */
RwBool RwD3D8SetStreamSource(RwUInt32 streamNumber, void *streamData, RwUInt32 stride);
/* Sets the index buffer (an IDirect3DIndexBuffer8, or null) and the base vertex index. */
RwBool RwD3D8SetIndices(void *indexData, RwUInt32 baseVertexIndex);
/* Sets a transform state (0-259) to a 4x4 matrix (null: the identity) unless the cache
 * already holds it; FALSE when Direct3D refuses (or for a state outside the cache). */
RwBool RwD3D8SetTransform(RwUInt32 state, const void *matrix);
/* Copies the cached matrix of a state (the identity when none is cached). */
void RwD3D8GetTransform(RwUInt32 state, void *matrix);
/* Sets the world transform from an engine matrix (null or identity-flagged: the identity). */
RwBool RwD3D8SetTransformWorld(const RwMatrix *matrix);
/* Sets the material unless all its words equal the last one. */
RwBool RwD3D8SetMaterial(const D3DMATERIAL8 *material);
/* Sets the material of a surface: its colour (used when modulate is set) scaled by the
 * surface's diffuse and ambient coefficients and the world's ambient light. */
RwBool RwD3D8SetSurfaceProperties(const RwRGBA *color, const RwSurfaceProperties *surfaceProps, RwBool modulate);
/* Sets light index (0 or more) unless an equal light is cached there; FALSE when Direct3D
 * refuses, for a negative index or when the cache cannot grow. */
RwBool RwD3D8SetLight(RwInt32 index, const D3DLIGHT8 *light);
/* Copies the cached light of an index; zeros for an index never set. */
void RwD3D8GetLight(RwInt32 index, D3DLIGHT8 *light);
/* Switches a set light on or off; TRUE without a call for a light never set. */
RwBool RwD3D8EnableLight(RwInt32 index, RwBool enable);

/* --- Draws (pending render states are sent first; FALSE for a count too small for the type) --- */
RwBool RwD3D8DrawPrimitive(RwUInt32 primitiveType, RwUInt32 startVertex, RwUInt32 numVertices);
RwBool RwD3D8DrawIndexedPrimitive(RwUInt32 primitiveType, RwUInt32 minIndex, RwUInt32 numVertices,
                                  RwUInt32 startIndex, RwUInt32 numIndices);
RwBool RwD3D8DrawPrimitiveUP(RwUInt32 primitiveType, RwUInt32 numVertices, const void *data, RwUInt32 stride);
RwBool RwD3D8DrawIndexedPrimitiveUP(RwUInt32 primitiveType, RwUInt32 minIndex, RwUInt32 numVertices,
                                    RwUInt32 numIndices, const void *indexData, const void *vertexStreamZeroData,
                                    RwUInt32 vertexStreamZeroStride);

/* --- Shared buffers --- */
/* A dynamic, write-only vertex buffer of that format and size, reused when one is free; it is
 * stored in *vertexBuffer, which a device reset updates. FALSE when Direct3D refuses. */
RwBool RwD3D8DynamicVertexBufferCreate(RwUInt32 fvf, RwUInt32 size, void **vertexBuffer);
/* Gives a dynamic vertex buffer back for reuse. */
void RwD3D8DynamicVertexBufferDestroy(void *vertexBuffer);
/* Room for numVertex vertices in the shared streaming buffers: the buffer, the write pointer
 * and the index of the first vertex; FALSE when no room can be locked. */
RwBool RwD3D8DynamicVertexBufferLock(RwUInt32 vertexSize, RwUInt32 numVertex, void **vertexBufferOut,
                                     void **vertexDataOut, RwUInt32 *baseIndexOut);
RwBool RwD3D8DynamicVertexBufferUnlock(void *vertexBuffer);
/* A managed, write-only buffer of 16-bit indices; FALSE when Direct3D refuses. */
RwBool RwD3D8IndexBufferCreate(RwUInt32 numIndices, void **indexBuffer);

/* --- Shaders (re-created by the driver after a device reset, from the same token streams,
 * which the caller keeps alive while the shader exists) --- */
RwBool RwD3D8CreateVertexShader(const RwUInt32 *declaration, const RwUInt32 *function, RwUInt32 *handle,
                                RwUInt32 usage);
void RwD3D8DeleteVertexShader(RwUInt32 handle);
RwBool RwD3D8SetVertexShaderConstant(RwUInt32 registerAddress, const void *constantData, RwUInt32 constantCount);
RwBool RwD3D8CreatePixelShader(const RwUInt32 *function, RwUInt32 *handle);
void RwD3D8DeletePixelShader(RwUInt32 handle);
RwBool RwD3D8SetPixelShaderConstant(RwUInt32 registerAddress, const void *constantData, RwUInt32 constantCount);

/* --- Queries --- */
/* The capabilities of the device in use. */
const D3DCAPS8 *RwD3D8GetCaps(void);
/* The device, for callers that talk to it directly: the caches are forgotten first. */
IDirect3DDevice8 *RwD3D8GetCurrentD3DDevice(void);
/* The current render target with a reference the caller releases; null when it fails. */
IDirect3DSurface8 *RwD3D8GetCurrentD3DRenderTarget(void);
/* The stencil value that clears use. */
void RwD3D8SetStencilClear(RwUInt32 stencilClear);
RwUInt32 RwD3D8GetStencilClear(void);
/* TRUE when the adapter takes one of the compressed texture formats DXT1-DXT5. */
RwBool RwD3D8DeviceSupportsDXTTexture(void);
/* TRUE when the sphere (RwSphere) / box (RwBBox) lies inside all six planes of the camera's
 * frustum. */
RwBool RwD3D8CameraIsSphereFullyInsideFrustum(const void *camera, const void *sphere);
RwBool RwD3D8CameraIsBBoxFullyInsideFrustum(const void *camera, const void *boundingBox);

/* --- Video modes of a running device --- */
/* Changes to display mode index (device reset); FALSE only when even the old mode cannot be
 * restored. */
RwBool RwD3D8ChangeVideoMode(RwInt32 modeIndex);
/* Ceiling of full-screen refresh rates from the next start or mode change (0: the card's
 * default); an unsupported rate falls back to the highest lower one. */
void RwD3D8EngineSetRefreshRate(RwUInt32 refreshRate);
/* Multisampling of the next start: the largest count up to the one asked that the current
 * mode supports. */
RwUInt32 RwD3D8EngineGetMaxMultiSamplingLevels(void);
void RwD3D8EngineSetMultiSamplingLevels(RwUInt32 numLevels);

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
