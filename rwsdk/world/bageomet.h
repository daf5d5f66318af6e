// Geometries: the shareable model data atomics draw. Positions and normals in
// one or more morph targets, optional prelight colours, up to eight texture
// coordinate sets, triangles naming their material by index into the
// geometry's material list, and the mesh header the renderer walks.
//
// Two allocations per geometry: the record with its plug-in data, colours,
// coordinate sets and triangles; and the morph targets' records followed by
// each target's positions then normals (a native geometry's targets hold no
// vertex data). Edits go between RpGeometryLock and RpGeometryUnlock: the lock
// records what changed for the instancing, a polygon lock drops the mesh
// header and unlock rebuilds it. Geometries are reference counted.
#pragma once

#include "rwcore.h"
#include "bamateri.h"
#include "bamatlst.h"
#include "bamesh.h"

#define rwMAXTEXTURECOORDS 8

struct RwTexCoords
{
    RwReal u;
    RwReal v;
};

// Format flags (the world's flags use the same values).
enum RpGeometryFlag : RwUInt32
{
    rpGEOMETRYTRISTRIP = 0x00000001,
    rpGEOMETRYPOSITIONS = 0x00000002,
    rpGEOMETRYTEXTURED = 0x00000004,
    rpGEOMETRYPRELIT = 0x00000008,
    rpGEOMETRYNORMALS = 0x00000010,
    rpGEOMETRYLIGHT = 0x00000020,
    rpGEOMETRYMODULATEMATERIALCOLOR = 0x00000040,
    rpGEOMETRYTEXTURED2 = 0x00000080,
    rpGEOMETRYTEXCOORDSETSMASK = 0x00FF0000,   // creation and streams only: the set count
    rpGEOMETRYNATIVE = 0x01000000,
    rpGEOMETRYNATIVEINSTANCE = 0x02000000,
};

// Lock flags: what an edit between lock and unlock changes.
enum RpGeometryLockMode : RwUInt32
{
    rpGEOMETRYLOCKPOLYGONS = 0x001,
    rpGEOMETRYLOCKVERTICES = 0x002,
    rpGEOMETRYLOCKNORMALS = 0x004,
    rpGEOMETRYLOCKPRELIGHT = 0x008,
    rpGEOMETRYLOCKTEXCOORDS = 0x010,   // set 1; set n is this shifted left by n - 1
    rpGEOMETRYLOCKTEXCOORDS1 = 0x010,
    rpGEOMETRYLOCKTEXCOORDS2 = 0x020,
    rpGEOMETRYLOCKALL = 0xFFF,
};

struct RpTriangle
{
    RwUInt16 vertIndex[3];   // winding order
    RwInt16 matIndex;        // into matList; -1: none
};

struct RpGeometry;

struct RpMorphTarget
{
    RpGeometry *parentGeometry;
    RwSphere boundingSphere;
    RwV3d *verts;            // null when native or without vertices
    RwV3d *normals;          // directly after verts; null without rpGEOMETRYNORMALS
};

struct RpGeometry
{
    RwObject object;                 // type rwGEOMETRYTYPE
    RwUInt32 flags;                  // RpGeometryFlag bits (no set count)
    RwUInt16 lockedSinceInstance;    // lock bits the instancing has not consumed yet
    RwInt16 refCount;
    RwInt32 numTriangles;
    RwInt32 numVertices;             // below 65536
    RwInt32 numMorphTargets;         // at least 1 after creation
    RwInt32 numTexCoordSets;         // 0..rwMAXTEXTURECOORDS
    RpMaterialList matList;
    RpTriangle *triangles;           // in the record's block, or null
    RwRGBA *preLitLum;               // in the record's block, or null
    RwTexCoords *texCoords[rwMAXTEXTURECOORDS];  // set i + 1; null beyond numTexCoordSets
    RpMeshHeader *mesh;              // built by unlock; owned
    RwResEntry *repEntry;            // instanced data; owned
    RpMorphTarget *morphTarget;      // the second block
    // plug-in data of the geometry registry follows
};


// --- Objects ---
// A geometry of numVerts (< 65536) vertices and numTriangles triangles, all with material -1, one
// morph target and refCount 1; bits 16-23 of format give the set count. Null on failure.
RpGeometry *RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
// As RpGeometryCreate, for a reader that fills every triangle: their material indices are left
// unset instead of -1.
RpGeometry *_rpGeometryCreateToRead(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format);
// Drops one reference, freeing the geometry with the last; TRUE.
RwBool RpGeometryDestroy(RpGeometry *geometry);
// One more reference; the geometry.
RpGeometry *_rpGeometryAddRef(RpGeometry *geometry);
// An empty geometry whose target 0 is a sphere of the radius round the origin; null on failure.
RpGeometry *RpGeometryCreateSpace(RwReal radius);
// Transforms every target's positions and normals and recomputes its sphere; null when the
// closing unlock fails (the caller's reference is kept).
RpGeometry *RpGeometryTransform(RpGeometry *geometry, const RwMatrix *matrix);

// --- Editing ---
// Records what will change (a polygon lock drops the mesh header); the geometry.
RpGeometry *RpGeometryLock(RpGeometry *geometry, RwInt32 lockMode);
// Rebuilds the mesh header when there is none; the geometry, or null (try again later).
RpGeometry *RpGeometryUnlock(RpGeometry *geometry);

// --- Properties ---
RwUInt32 RpGeometryGetFlags(const RpGeometry *geometry);
// Stores the word as given; nothing is reallocated.
RpGeometry *RpGeometrySetFlags(RpGeometry *geometry, RwUInt32 flags);
RwInt32 RpGeometryGetNumVertices(const RpGeometry *geometry);
RwInt32 RpGeometryGetNumTriangles(const RpGeometry *geometry);
RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry *geometry);
RwInt32 RpGeometryGetNumTexCoordSets(const RpGeometry *geometry);
RwInt32 RpGeometryGetNumMaterials(const RpGeometry *geometry);
RpTriangle *RpGeometryGetTriangles(const RpGeometry *geometry);
RwRGBA *RpGeometryGetPreLightColors(const RpGeometry *geometry);
// Set uvIndex (1..8), or null.
RwTexCoords *RpGeometryGetVertexTexCoords(const RpGeometry *geometry, RwInt32 uvIndex);
RpMorphTarget *RpGeometryGetMorphTarget(const RpGeometry *geometry, RwInt32 morphTargetIndex);
// The list's material (no reference added).
RpMaterial *RpGeometryGetMaterial(const RpGeometry *geometry, RwInt32 matNum);
// Calls fpCallBack for index 0 upward until it gives null; the geometry.
RpGeometry *RpGeometryForAllMaterials(RpGeometry *geometry, RpMaterialCallBack fpCallBack, void *data);
// The mesh walk; null when there is no mesh header.
RpGeometry *RpGeometryForAllMeshes(RpGeometry *geometry, RpMeshCallBack fpCallBack, void *data);

// --- Morph targets ---
// Index of the first of count (> 0) new targets, or -1 (E_RW_NOMEM) with the geometry unchanged.
RwInt32 RpGeometryAddMorphTargets(RpGeometry *geometry, RwInt32 mtcount);
RwInt32 RpGeometryAddMorphTarget(RpGeometry *geometry);
// Removes one target; the geometry, or null (E_RW_NOMEM) with it unchanged.
RpGeometry *RpGeometryRemoveMorphTarget(RpGeometry *geometry, RwInt32 morphTarget);
RwV3d *RpMorphTargetGetVertices(const RpMorphTarget *morphTarget);
RwV3d *RpMorphTargetGetVertexNormals(const RpMorphTarget *morphTarget);
RwSphere *RpMorphTargetGetBoundingSphere(RpMorphTarget *morphTarget);
RpMorphTarget *RpMorphTargetSetBoundingSphere(RpMorphTarget *morphTarget, const RwSphere *boundingSphere);
// The sphere round the target's positions (centre of their box, radius x 1.001) into *boundingSphere.
const RpMorphTarget *RpMorphTargetCalcBoundingSphere(const RpMorphTarget *morphTarget, RwSphere *boundingSphere);

// --- Triangles ---
RpGeometry *RpGeometryTriangleSetVertexIndices(const RpGeometry *geometry, RpTriangle *triangle, RwUInt16 vert1,
                                               RwUInt16 vert2, RwUInt16 vert3);
// Outputs may be null.
const RpGeometry *RpGeometryTriangleGetVertexIndices(const RpGeometry *geometry, const RpTriangle *triangle,
                                                     RwUInt16 *vert1, RwUInt16 *vert2, RwUInt16 *vert3);
// Null material: index -1. A material not in the list is appended (the list only grows);
// the geometry, or null when the append fails (triangle unchanged).
RpGeometry *RpGeometryTriangleSetMaterial(RpGeometry *geometry, RpTriangle *triangle, RpMaterial *material);
RpMaterial *RpGeometryTriangleGetMaterial(const RpGeometry *geometry, const RpTriangle *triangle);

// --- Streams (chunk 0x0F) ---
// The struct header as read (16 bytes in the stream).
struct RpGeometryChunkInfo
{
    RwUInt32 format;             // flags with the set count in bits 16-23
    RwInt32 numTriangles;
    RwInt32 numVertices;
    RwInt32 numMorphTargets;
};
static_assert(sizeof(RpGeometryChunkInfo) == 16, "the geometry struct header is 16 bytes");

// Payload bytes of the geometry chunk (its own header excluded).
RwUInt32 RpGeometryStreamGetSize(const RpGeometry *geometry);
// Payload bytes of the struct chunk.
RwUInt32 GeometryStreamGetSizeActual(const RpGeometry *geometry);
// Writes the whole chunk; the geometry, or null at the first failed write, when the sort query
// fails, or when a geometry of several materials has overlapping vertex ranges (nothing written).
const RpGeometry *RpGeometryStreamWrite(const RpGeometry *geometry, RwStream *stream);
// Reads a geometry chunk whose header the caller has consumed; the new geometry (reference
// count 1, with a mesh header), or null with nothing left allocated.
RpGeometry *RpGeometryStreamRead(RwStream *stream);
// Reads only the struct header, leaving the stream after the struct; *bytesRead gets the
// struct's size with its header. Null on failure.
RpGeometryChunkInfo *_rpGeometryChunkInfoRead(RwStream *stream, RpGeometryChunkInfo *geometryChunkInfo,
                                              RwInt32 *bytesRead);

// --- Plug-ins (registration before the engine opens) ---
RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpGeometryRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpGeometrySetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
// The offset, -1 when the id is not registered.
RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginID);
RwBool RpGeometryValidatePlugins(const RpGeometry *geometry);

// --- Inside the world plug-in ---
// The geometry registry (objects sizeOfStruct bytes) and its first entry.
extern RwPluginRegistry geometryTKList;
const RwPluginRegEntry *_rpGeometryGetTKListFirstRegEntry(void);
// The bin-mesh sub-chunk of geometries (id 0x50E).
RwStream *_rpReadGeometryMesh(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpWriteGeometryMesh(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                               RwInt32 size);
RwInt32 _rpSizeGeometryMesh(const void *object, RwInt32 offset, RwInt32 size);
