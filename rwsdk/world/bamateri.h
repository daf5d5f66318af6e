// Materials: how a set of triangles looks. A colour, an optional texture,
// three lighting coefficients, an optional pipeline and plug-in data.
//
// Materials are reference counted and shared (material lists hold one
// reference per entry). A material holds one reference on its texture. They
// come from the material module's free list, sized for the plug-in data
// registered before the engine opened. The chunk (type 0x07) is a 28-byte
// struct, the texture chunk when textured, and the extension chunk.
#pragma once

#include "rwcore.h"

struct RpMaterial
{
    RwTexture *texture;                 // one reference held, or null
    RwRGBA color;
    RxPipeline *pipeline;               // not owned; null: none of its own
    RwSurfaceProperties surfaceProps;
    RwInt16 refCount;                   // at least 1 while alive
    // plug-in data of the material registry follows
};

// The material struct chunk as read, field by field (28 bytes in the stream).
struct RpMaterialChunkInfo
{
    RwInt32 flags;                      // written 0, ignored on reading
    RwRGBA color;                       // four bytes as stored
    RwInt32 unused;                     // written 0, ignored on reading
    RwBool textured;                    // a texture chunk follows
    RwSurfaceProperties surfaceProps;
};
static_assert(sizeof(RpMaterialChunkInfo) == 28, "the material struct chunk is 28 bytes");

// References a material can hold (its count is 16 bits); RpMaterialAddRef refuses more.
#define rpMATERIALMAXREFS 0x7FFF

// Bytes of the material struct chunk's payload.
#define rpMATERIALSTRUCTSIZE 28

typedef RpMaterial *(*RpMaterialCallBack)(RpMaterial *material, void *data);

// --- Objects ---
// A white, untextured material with the default coefficients and refCount 1; null on failure.
RpMaterial *RpMaterialCreate(void);
// Drops one reference, freeing the material (and its texture reference) with the last; TRUE.
RwBool RpMaterialDestroy(RpMaterial *material);
// One more reference; the material, or null when it holds rpMATERIALMAXREFS already.
RpMaterial *RpMaterialAddRef(RpMaterial *material);
// A new material sharing texture and pipeline, with copied colour, coefficients and plug-in data; or null.
RpMaterial *RpMaterialClone(RpMaterial *material);

// --- Properties (setters give the material, or null when refused) ---
RpMaterial *RpMaterialSetColor(RpMaterial *material, const RwRGBA *color);
const RwRGBA *RpMaterialGetColor(const RpMaterial *material);
RpMaterial *RpMaterialSetSurfaceProperties(RpMaterial *material, const RwSurfaceProperties *surfaceProperties);
const RwSurfaceProperties *RpMaterialGetSurfaceProperties(const RpMaterial *material);
// Takes a reference on the new texture before releasing the old one (setting the same one is safe).
RpMaterial *RpMaterialSetTexture(RpMaterial *material, RwTexture *texture);
RwTexture *RpMaterialGetTexture(const RpMaterial *material);

// --- Plug-ins (registration before the engine opens) ---
// The data's offset in every material, negative on failure.
RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpMaterialSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
RwInt32 RpMaterialSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB);
// The offset, -1 when the id is not registered.
RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID);
// TRUE when the guard words around the material's plug-in data are intact.
RwBool RpMaterialValidatePlugins(const RpMaterial *material);

// --- Streams ---
// Payload bytes of the material chunk (its own header excluded).
RwUInt32 RpMaterialStreamGetSize(const RpMaterial *material);
// Writes the whole chunk; the material, or null on a failed write.
const RpMaterial *RpMaterialStreamWrite(const RpMaterial *material, RwStream *stream);
// Reads a material chunk whose header the caller has consumed; the new material, or null.
RpMaterial *RpMaterialStreamRead(RwStream *stream);
// Reads only the struct chunk; *bytesRead gets its size with its header. Null on failure.
RpMaterialChunkInfo *_rpMaterialChunkInfoRead(RwStream *stream, RpMaterialChunkInfo *materialChunkInfo,
                                              RwInt32 *bytesRead);

// --- Inside the world plug-in ---
// The coefficients new materials get (null: 1, 1, 1); the geometry reader installs its own.
void _rpMaterialSetDefaultSurfaceProperties(const RwSurfaceProperties *surfaceProperties);
// Entries per block and blocks made in advance for the free list at the next module open.
void _rpMaterialSetFreeListCreateParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
// The right-to-render sub-chunk (id 0x1F): the material pipeline's plug-in id and data.
RwStream *_rpReadMaterialRights(RwStream *stream, RwInt32 length, void *material, RwInt32 offset, RwInt32 size);
RwStream *_rpWriteMaterialRights(RwStream *stream, RwInt32 length, const void *material, RwInt32 offset,
                                 RwInt32 size);
RwInt32 _rpSizeMaterialRights(const void *material, RwInt32 offset, RwInt32 size);
// The material registry (its objects' full size is sizeOfStruct).
extern RwPluginRegistry materialTKList;
