// The Direct3D 8 back end of Im3D: the "ImmInstance.csl" node that records
// the transformed vertex pool, the "nodeD3D8SubmitNoLight.csl" node that draws
// the current primitive with lighting off, the index buffer they share, and
// the platform's default Im3D pipelines built from them.
//
// These sources are part of the engine core and must not depend on the
// driver library, so every device call goes through RwD3D8Im3DDevice, a table
// of the driver's own functions that the driver installs when its device
// starts (tests install recording fakes). Without a table nothing is drawn
// and the nodes still succeed. Results of device calls follow Direct3D:
// negative is a failure.
#pragma once

#include "rwim3d.h"
#include "rxpipe.h"

struct RwMatrix;

// Direct3D 8 values the back end uses.
enum RwD3D8Im3DValue : RwUInt32
{
    rwD3D8IM3D_FVFUNTEXTURED = 0x42,      // position, diffuse
    rwD3D8IM3D_FVFTEXTURED = 0x142,       // position, diffuse, one texture coordinate set
    rwD3D8IM3D_FVFCALLER = 0x152,         // the RwIm3DVertex unchanged
    rwD3D8IM3D_FMTINDEX16 = 101,
    rwD3D8IM3D_USAGEDYNAMICWRITEONLY = 0x208,
    rwD3D8IM3D_POOLDEFAULT = 0,
    rwD3D8IM3D_POOLSYSTEMMEM = 2,
    rwD3D8IM3D_LOCKAPPEND = 0x1800,       // no-overwrite, no system lock
    rwD3D8IM3D_LOCKDISCARD = 0x2800,      // discard, no system lock
    rwD3D8IM3D_RSCLIPPING = 136,
    rwD3D8IM3D_RSLIGHTING = 137,
    rwD3D8IM3D_RSNORMALIZENORMALS = 143,
    rwD3D8IM3D_DEVCAPSHWTRANSFORMANDLIGHT = 0x10000,
};

// Indices in the shared index buffer (131,070 bytes).
#define rwD3D8IM3DINDEXBUFFERSIZE 65535u
// Longest index list expanded into the vertex buffer instead of indexed.
#define rwD3D8IM3DSHORTLIST 8u

// The driver functions and Direct3D 8 device calls the Im3D back end makes.
struct RwD3D8Im3DDevice
{
    // The device capability bits.
    RwUInt32 (*getDevCaps)(void);
    // IDirect3DDevice8 CreateIndexBuffer, and the index buffer's Lock, Unlock and Release.
    RwInt32 (*createIndexBuffer)(RwUInt32 length, RwUInt32 usage, RwUInt32 format, RwUInt32 pool, void **indexBuffer);
    RwInt32 (*lockIndexBuffer)(void *indexBuffer, RwUInt32 offset, RwUInt32 size, RwUInt8 **data, RwUInt32 flags);
    RwInt32 (*unlockIndexBuffer)(void *indexBuffer);
    void (*releaseIndexBuffer)(void *indexBuffer);
    // _rwD3D8RenderStateVertexAlphaEnable and the cached setters of the driver.
    void (*vertexAlphaEnable)(RwBool enable);
    RwBool (*setTransformWorld)(const RwMatrix *matrix);
    RwBool (*setRenderState)(RwUInt32 state, RwUInt32 value);
    RwBool (*setPixelShader)(RwUInt32 handle);
    RwBool (*setVertexShader)(RwUInt32 handle);
    RwBool (*dynamicVertexBufferLock)(RwUInt32 vertexSize, RwUInt32 numVertices, void **vertexBuffer,
                                      void **vertexData, RwUInt32 *baseIndex);
    RwBool (*dynamicVertexBufferUnlock)(void *vertexBuffer);
    RwBool (*setStreamSource)(RwUInt32 streamNumber, void *vertexBuffer, RwUInt32 stride);
    RwBool (*setIndices)(void *indexBuffer, RwUInt32 baseVertexIndex);
    void (*renderStateFlushCache)(void);
    // IDirect3DDevice8 draws.
    RwInt32 (*drawPrimitive)(RwUInt32 primitiveType, RwUInt32 startVertex, RwUInt32 primitiveCount);
    RwInt32 (*drawIndexedPrimitive)(RwUInt32 primitiveType, RwUInt32 minIndex, RwUInt32 numVertices,
                                    RwUInt32 startIndex, RwUInt32 primitiveCount);
    RwInt32 (*drawIndexedPrimitiveUP)(RwUInt32 primitiveType, RwUInt32 minIndex, RwUInt32 numVertices,
                                      RwUInt32 primitiveCount, const void *indexData, RwUInt32 indexFormat,
                                      const void *vertexData, RwUInt32 stride);
    RwInt32 (*drawPrimitiveUP)(RwUInt32 primitiveType, RwUInt32 primitiveCount, const void *vertexData,
                               RwUInt32 stride);
    // _rwD3D8CheckError: reports a failed result with the call's text; gives the result.
    RwInt32 (*checkError)(RwInt32 result, const RwChar *callText, const RwChar *file, RwUInt32 line);
};

// Installs the device table (null: no device); the table must outlive its use.
void _rwD3D8Im3DSetDevice(const RwD3D8Im3DDevice *device);
const RwD3D8Im3DDevice *_rwD3D8Im3DGetDevice(void);

// The two node definitions.
RxNodeDefinition *RxNodeDefinitionGetD3D8ImmInstance(void);
RxNodeDefinition *RxNodeDefinitionGetD3D8SubmitNoLight(void);

// Creates the shared index buffer; FALSE (nothing kept) when the device refuses.
RwBool _rwD3D8Im3DRenderOpen(void);
// Releases the shared index buffer.
void _rwD3D8Im3DRenderClose(void);

// State of the back end, for the driver's reset and for tests.
struct rwD3D8Im3DState
{
    rwIm3DPool *currentPool;      // recorded by the transform node
    void *indexBuffer;            // the shared index buffer, or null
    RwUInt32 indexOffset;         // next free index in it
    void *currentVertexBuffer;    // dynamic vertex buffer of the last lock
    RwUInt32 currentBaseIndex;    // first vertex of the last lock
};
rwD3D8Im3DState *_rwD3D8Im3DGetState(void);
