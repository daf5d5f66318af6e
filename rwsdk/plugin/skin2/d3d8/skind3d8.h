/* The skin plug-in's Direct3D 8 half: the generic skin pipeline and its one
 * node, which instances a skinned geometry once and blends its vertices on
 * the processor straight into a locked vertex buffer at every draw.
 *
 * The device never blends: it receives finished vertices in the atomic's
 * space in a fixed-function format (position, then normal, colour and
 * texture coordinates as the geometry has them) and the atomic's world
 * matrix. The instanced data are the world's (d3d8pipe.h): a header, one
 * record per mesh, then what the skin keeps of the managed range it took,
 * so that the range goes back exactly as it was taken whatever the owner
 * holds by then. Without hardware transform and lighting the vertices live
 * in a managed range (colours and coordinates written at instancing, or
 * after a lock of them); with it every draw writes whole vertices into the
 * device's dynamic buffer. Included only by this folder, its tests and
 * benchmark. */
#pragma once

#include "d3d8pipe.h"
#include "skinpriv.h"

/* The managed range an entry holds; bytes 0 when it holds none. */
struct rpSkinD3D8ManagedRange
{
    void *vertexBuffer;    /* the manager's device buffer */
    RwUInt32 fvf;          /* the key it was taken under */
    RwUInt32 bytes;        /* as taken: stride x the geometry's vertex count then */
    RwUInt32 startVertex;  /* the range's first vertex in vertexBuffer */
};

/* The node's private data; a null callback is skipped. */
struct rxSkinD3D8AtomicAllInOneNodeData
{
    RxD3D8AllInOneRenderCallBack renderCallback;
    RxD3D8AllInOneLightingCallBack lightingCallback;
};

/* --- Entries --- */
/* Bytes of an entry's data for that many meshes: header, records, range. */
size_t _rpSkinD3D8EntrySize(RwUInt32 numMeshes);
/* The range record after an entry's mesh records. */
rpSkinD3D8ManagedRange *_rpSkinD3D8EntryRange(RwResEntry *entry);

/* --- The pipeline --- */
/* "nodeD3D8SkinAtomicAllInOne.csl"; static, never null. */
RxNodeDefinition *_rxNodeDefinitionGetD3D8SkinAtomicAllInOne(void);
/* The generic skin pipeline (id 0x116, data 1, the one node), hwTransformAndLight set from
 * the device; null when it cannot be made. */
RxPipeline *_rpSkinD3D8CreatePlainPipe(void);
/* The node body: instances when needed, blends, lights and draws the atomic. FALSE when the
 * instanced data or this draw's vertex memory cannot be had (nothing drawn). */
RwBool _rwSkinD3D8AtomicAllInOneNode(RxPipelineNode *self, const RxPipelineNodeParam *params);
/* Sets the node's callbacks to the world's default render and lighting callbacks; TRUE. */
RwBool _rxSkinD3D8AtomicAllInOnePipelineInit(RxPipelineNode *node);
/* The normalise-normals state for a draw under that world matrix (null: none) with lighting on
 * or off: off unlit; on with hardware transform and lighting; else on when the matrix is not
 * flagged normal or identity and an axis's squared length lies outside 0.9 to 1.1. */
RwBool _rpSkinD3D8NeedsNormalisation(const RwMatrix *matrix, RwBool lighting);

/* --- Instancing and drawing (skind3d8plain.cpp) --- */
/* TRUE when the vertices must live in a managed range: no hardware transform and lighting. */
RwBool _rwD3D8SkinNeedsAManagedVertexBuffer(const RpAtomic *atomic, const D3D8MeshInstance *instancedData);
/* Gives the records their stride and format and, without a hierarchy or when a managed range
 * is needed, a managed range (kept in range). FALSE, records unchanged, when no range can be
 * had. */
RwBool _rxD3D8SkinAtomicCreateVertexBuffer(RpAtomic *atomic, D3D8InstanceHeader *header,
                                           rpSkinD3D8ManagedRange *range, RwBool hasHierarchy);
/* Writes texture coordinates and (pre-lit) colours into locked vertex memory laid out as the
 * records say; sets hasVertexAlpha. */
void _rxD3D8SkinGeometryInstanceStaticInfo(const RpGeometry *geometry, D3D8InstanceHeader *header,
                                           RwUInt8 *vertexData);
/* Builds the owner's entry for the atomic's geometry (index buffers, vertex memory, the bind
 * pose into a managed range); null, nothing left made, when any part cannot be had. */
RwResEntry *_rxD3D8SkinInstance(RpAtomic *atomic, void *owner, RwResEntry **ownerRef);
/* Blends the atomic's vertices into this draw's vertex memory (with the static data when it
 * must be written). FALSE when the records hold no vertices fit to draw this time. */
RwBool SkinMatBlendAtomicRender(RpAtomic *atomic, RwResEntry *entry);
/* The entries' destroy callback: index buffers released, the managed range given back. */
void D3D8SkinDestroyVertexBuffer(RwResEntry *entry);
