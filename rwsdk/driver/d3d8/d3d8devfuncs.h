/* Device functions the driver and its plug-ins draw with (private part):
 * the state caches that call Direct3D only on a change, the light cache that
 * a reset replays, the format checks against the adapter, the shader records
 * and the pools of dynamic vertex buffers that a reset releases and rebuilds.
 * The public calls are declared in rwd3d8.h. */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* Transform states the cache holds: view, projection, texture 16-23 and world 256-259. */
#define rwD3D8TRANSFORMSTATECOUNT 260

/* Bytes of one streaming slot, and the number of slots. */
#define rwD3D8DYNAMICVERTEXBUFFERSIZE 0x40000u
#define rwD3D8DYNAMICVERTEXBUFFERSLOTS 4

/* ---- Caches ---- */
/* Forgets every cache (shaders, stream, indices, transforms, lights, material). */
void D3D8ClearCache(void);
/* Forgets the shader, stream-source and index caches. */
void D3D8ClearCacheShaders(void);
/* Forgets the vertex shader last set. */
void D3D8ClearCacheVertexShader(void);
/* Forgets the transforms; the world entry becomes the identity without telling the device. */
void D3D8ClearCacheMatrix(void);
/* Forgets the material: an all-zero material counts as set. */
void D3D8ClearCacheMaterial(void);
/* Gives the transform cache's entries and free list back (device stop). */
void D3D8DestroyCacheMatrix(void);
/* Frees the light cache (device stop and cache clear). */
void D3D8DestroyCacheLights(void);
/* After a reset: every light that was set is sent again with its enable flag; FALSE when the
 * device refuses one. */
RwBool D3D8RestoreCacheLights(void);
/* Entries of the light cache (lights set or skipped over). */
RwInt32 D3D8LightCacheSize(void);

/* ---- Lights ---- */
/* RwD3D8SetLight without the equality test. */
RwBool _rwD3D8ForceLight(RwInt32 index, const D3DLIGHT8 *light);
/* TRUE when two lights draw alike: type, diffuse colour and the fields of their type
 * (attenuation and falloff are not compared). */
RwBool _rwD3D8LightsEqual(const D3DLIGHT8 *light, const D3DLIGHT8 *cached);
/* The first cached light equal to this one, or -1. */
RwInt32 _rwD3D8FindSimilarLight(const D3DLIGHT8 *light);

/* ---- Index buffers ---- */
/* A managed index buffer of 32-bit indices; FALSE when the device refuses. */
RwBool _rwD3D8IndexBuffer32bitsCreate(RwUInt32 numIndices, void **indexBuffer);

/* ---- Dynamic vertex buffers (device start to stop) and the four streaming slots ---- */
RwBool D3D8DynamicVertexBufferListCreate(void);
void D3D8DynamicVertexBufferListDestroy(void);
/* Releases the buffers of the records (hardware vertex processing only: they live in the
 * default pool then) and clears their owners' variables. */
void D3D8DynamicVertexBufferListRelease(void);
/* Re-creates them (hardware vertex processing only); FALSE at the first refusal. */
RwBool D3D8DynamicVertexBufferListRestore(void);
/* Records holding a buffer (records left empty by a failed creation are not counted). */
RwInt32 D3D8DynamicVertexBufferCount(void);
RwBool D3D8DynamicVertexBufferManagerCreate(void);
void D3D8DynamicVertexBufferManagerDestroy(void);

/* ---- Shader records (kept so a reset can re-create the shaders) ---- */
void D3D8VertexShaderListRelease(void);
RwBool D3D8VertexShaderListRestore(void);
void D3D8VertexShaderListDestroy(void);
void D3D8PixelShaderListRelease(void);
RwBool D3D8PixelShaderListRestore(void);
void D3D8PixelShaderListDestroy(void);

/* ---- The device's own current camera ---- */
/* Registers the size-0 camera extension whose destructor makes the driver forget a
 * destroyed camera; FALSE when the registry refuses. */
RwBool _rwD3D8CameraPluginAttach(void);

/* ---- Im3D ---- */
/* Installs the driver's functions as the Im3D back end's device table (null: none). */
void _rwD3D8Im3DDeviceInstall(RwBool install);
