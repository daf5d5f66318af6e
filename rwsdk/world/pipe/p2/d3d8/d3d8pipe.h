// Instanced data: an atomic's or world sector's meshes in Direct3D 8 form, as
// the all-in-one nodes keep them between frames, and the callbacks those nodes
// delegate to.
//
// The data lives in a resource entry owned by the geometry, atomic or sector
// (its repEntry): a header, then one D3D8MeshInstance per mesh of the mesh
// header it was built from, in mesh order. Each mesh has a 16-bit index buffer
// holding indices relative to its first vertex (or none for an unindexed
// header) and a block of a vertex buffer that the node's instance callback
// makes and fills: a pooled block of the vertex-buffer manager, or a dynamic
// buffer of the driver. In memory the records are sizeof sized; the 44-byte
// record image is only the native stream form.
#pragma once

#include "rwcore.h"
#include "rpworld.h"

struct D3D8InstanceHeader
{
    RwUInt16 serialNumber; // of the mesh header the data was built from; a change means rebuild
    RwUInt16 numMeshes;    // D3D8MeshInstance records after the header
};

struct D3D8MeshInstance
{
    RwUInt32 firstVertex;   // first object vertex of the mesh's range; indices are relative to it
    RwInt32 stride;         // bytes per vertex in vertexBuffer
    RwInt32 numVertices;    // vertices in the range
    RwInt32 numIndices;     // indices of the mesh (vertices drawn, unindexed)
    RpMaterial *material;   // the mesh's; not referenced
    RwUInt32 vertexShader;  // format code (even) or vertex shader handle (odd)
    RwUInt32 primitiveType; // Direct3D primitive type
    void *indexBuffer;      // IDirect3DIndexBuffer8 of numIndices indices, or null
    void *vertexBuffer;     // IDirect3DVertexBuffer8 holding the range
    RwUInt32 baseIndex;     // vertex index of the range's first vertex in vertexBuffer
    RwUInt8 hasVertexAlpha; // some vertex colour of the range is not opaque
    RwUInt8 pooled;         // vertexBuffer is a block of the vertex-buffer manager, else dynamic
    RwUInt8 compacted;      // the range holds only the vertices the indices use
    RwUInt16 *vertexMap;    // compacted: object vertex (from firstVertex) of each block vertex; owned
};

// Bytes from the header to the first record: the header padded to the records' alignment.
constexpr size_t rwD3D8INSTANCEHEADERSIZE =
    (sizeof(D3D8InstanceHeader) + alignof(D3D8MeshInstance) - 1) / alignof(D3D8MeshInstance) * alignof(D3D8MeshInstance);

// The records of an instance header.
inline D3D8MeshInstance *D3D8InstanceHeaderGetMeshes(D3D8InstanceHeader *header)
{
    return reinterpret_cast<D3D8MeshInstance *>(reinterpret_cast<RwUInt8 *>(header) + rwD3D8INSTANCEHEADERSIZE);
}

// Object types of the render callback.
enum RxD3D8ObjectType : RwUInt8
{
    rxD3D8ATOMIC = 1,
    rxD3D8WORLDSECTOR = 0xFF,
};

// --- The nodes' callbacks ---
// Fills (or, with reinstance, refreshes) one mesh's vertices; FALSE abandons the instanced data.
typedef RwBool (*RxD3D8AllInOneInstanceCallBack)(void *object, D3D8MeshInstance *instancedData, RwBool reinstance);
// Refreshes an entry's vertices; FALSE abandons the instanced data.
typedef RwBool (*RxD3D8AllInOneReinstanceCallBack)(void *object, RwResEntry *resEntry, const RpMeshHeader *meshHeader,
                                                   RxD3D8AllInOneInstanceCallBack instanceCallback);
// Sets the device lights for the object.
typedef void (*RxD3D8AllInOneLightingCallBack)(void *object);
// Draws the entry's meshes; type is an RxD3D8ObjectType, flags the geometry's or the world's.
typedef void (*RxD3D8AllInOneRenderCallBack)(RwResEntry *repEntry, void *object, RwUInt8 type, RwUInt32 flags);

// The private data of an all-in-one pipeline node; a null callback is skipped.
struct D3D8AllInOneNodeData
{
    RxD3D8AllInOneInstanceCallBack instanceCallback;
    RxD3D8AllInOneReinstanceCallBack reinstanceCallback;
    RxD3D8AllInOneLightingCallBack lightingCallback;
    RxD3D8AllInOneRenderCallBack renderCallback;
};

// --- Instanced data ---
// A new entry for the mesh header, stored through ownerRef: index buffers made and filled, the
// instance callback (when given) run for every mesh. With allocateNative the entry is a plain
// allocation outside the resource arena (native data, never evicted). Null, with nothing left
// made and *ownerRef cleared, when the entry, an index buffer or a callback fails.
RwResEntry *_rxD3D8Instance(void *object, void *owner, RwResEntry **ownerRef, RpMeshHeader *meshHeader,
                            RxD3D8AllInOneInstanceCallBack instanceCallback, RwBool allocateNative);
// Runs the instance callback with reinstance TRUE over the header's records; TRUE without a
// callback, FALSE as soon as one call fails.
RwBool _rxD3D8Reinstance(void *object, const RpMeshHeader *meshHeader, D3D8MeshInstance *instancedData,
                         RxD3D8AllInOneInstanceCallBack instanceCallback);
// The entries' destroy callback: releases index buffers, gives vertex buffers back and frees
// the compaction maps.
void _rwD3D8ResourceEntryInstanceDataDestroy(RwResEntry *repEntry);
// The number of vertices from the lowest index to the highest, and the lowest; 0 and 0 for none.
void _rwD3D8MeshGetNumVerticesMinIndex(const RwUInt16 *indices, RwUInt32 numIndices, RwInt32 *numVertices,
                                       RwUInt32 *minIndex);
// A new 16-bit index buffer in the record holding the mesh's indices relative to its first vertex,
// triangle lists sorted when sortTriangleLists is set; FALSE, nothing held, when it cannot be
// made or locked.
RwBool _rwD3D8MeshIndexBufferCreate(const RpMesh *mesh, D3D8MeshInstance *instance, RwBool sortTriangleLists);
// Sorts whole triangles by their sorted indices, unless the first triangle uses index 0.
void _rwD3D8SortTriListIndices(RwUInt16 *indices, RwUInt32 numIndices);
// The Direct3D primitive type of an engine primitive type (0 for none or unknown).
RwUInt32 _rwD3D8PrimitiveTypeOf(RwPrimitiveType type);

// --- Drawing ---
// Sets the device state for the object and draws every mesh of the entry.
void _rxD3D8DefaultRenderCallback(RwResEntry *repEntry, void *object, RwUInt8 type, RwUInt32 flags);

// --- The callbacks of an all-in-one node (found in its pipeline) ---
void RxD3D8AllInOneSetInstanceCallBack(RxPipelineNode *node, RxD3D8AllInOneInstanceCallBack callback);
RxD3D8AllInOneInstanceCallBack RxD3D8AllInOneGetInstanceCallBack(RxPipelineNode *node);
void RxD3D8AllInOneSetReinstanceCallBack(RxPipelineNode *node, RxD3D8AllInOneReinstanceCallBack callback);
RxD3D8AllInOneReinstanceCallBack RxD3D8AllInOneGetReinstanceCallBack(RxPipelineNode *node);
void RxD3D8AllInOneSetLightingCallBack(RxPipelineNode *node, RxD3D8AllInOneLightingCallBack callback);
RxD3D8AllInOneLightingCallBack RxD3D8AllInOneGetLightingCallBack(RxPipelineNode *node);
void RxD3D8AllInOneSetRenderCallBack(RxPipelineNode *node, RxD3D8AllInOneRenderCallBack callback);
RxD3D8AllInOneRenderCallBack RxD3D8AllInOneGetRenderCallBack(RxPipelineNode *node);
