// Mesh headers: the rendering form of an owner's triangles (a geometry's or a
// world sector's), one mesh per material, and the build mesh they are made from.
//
// A mesh header is one engine allocation: the header, then numMeshes RpMesh
// records, then the 16-bit indices of mesh 0, mesh 1, ... back to back, so
// freeing the header frees everything. RpMesh holds pointers, so the block is
// laid out with sizeof and firstMeshOffset stays 0. The block owns nothing: its
// materials belong to the owner's material list. An owner without triangles
// holds the one shared empty header, which is never freed or changed.
//
// The bin-mesh chunk payload (id 0x50E) is 32-bit words: flags, mesh count,
// total indices, then per mesh its index count, its material's index in the
// owner's list and (unless the owner is native) its indices widened to 32 bits.
#pragma once

#include "rwcore.h"

struct RpMaterial;
struct RpMaterialList;

// Primitive-type byte of RpMeshHeader::flags.
enum RpMeshHeaderFlags : RwUInt32
{
    rpMESHHEADERTRILIST = 0x00,
    rpMESHHEADERTRISTRIP = 0x01,
    rpMESHHEADERTRIFAN = 0x02,
    rpMESHHEADERLINELIST = 0x04,
    rpMESHHEADERPOLYLINE = 0x08,
    rpMESHHEADERPOINTLIST = 0x10,
    rpMESHHEADERPRIMMASK = 0xFF,
    rpMESHHEADERUNINDEXED = 0x100,   // meshes draw their numIndices vertices in turn, no index lists
};

struct RpMeshHeader
{
    RwUInt32 flags;            // primitive-type byte and rpMESHHEADERUNINDEXED
    RwUInt16 numMeshes;
    RwUInt16 serialNumber;     // from the module's counter; instanced data is rebuilt when it changes
    RwUInt32 totalIndices;     // sum of the meshes' numIndices
    RwUInt32 firstMeshOffset;  // bytes from the header's end to mesh 0; always 0 here
};

struct RpMesh
{
    RwUInt16 *indices;         // inside the header's block
    RwUInt32 numIndices;
    RpMaterial *material;      // the owner's; no reference held
};

// One triangle fed to a build mesh; the three numbers are the caller's, counted
// in order of first appearance among its triangles, and only serve as sort keys.
struct RpBuildMeshTriangle
{
    RwUInt16 vertIndex[3];
    RpMaterial *material;
    RwUInt16 matIndex;         // in the owner's material list
    RwUInt16 textureIndex;
    RwUInt16 rasterIndex;      // untextured counts as raster null
    RwUInt16 pipelineIndex;
};

struct RpBuildMesh
{
    RwUInt32 maxTriangles;
    RwUInt32 numTriangles;
    RpBuildMeshTriangle *meshTriangles;   // owned; null while maxTriangles is 0
};

typedef RpMesh *(*RpMeshCallBack)(RpMesh *mesh, RpMeshHeader *meshHeader, void *data);

// --- Headers ---
// The primitive type of the header's meshes (rwPRIMTYPENAPRIMTYPE for an unknown type byte).
RwPrimitiveType RpMeshHeaderGetPrimType(const RpMeshHeader *header);
// Sets the primitive type (0..6), keeping bits 8-31; the header. The shared empty header is refused.
RpMeshHeader *RpMeshHeaderSetPrimType(RpMeshHeader *header, RwPrimitiveType primType);

// --- Inside the world plug-in ---
// An uninitialised block of size bytes, or null.
RpMeshHeader *_rpMeshHeaderCreate(size_t size);
// Frees the block.
void _rpMeshHeaderDestroy(RpMeshHeader *meshHeader);
// Frees the header unless it is the shared empty one; TRUE.
RwBool _rpMeshDestroy(RpMeshHeader *meshHeader);
// The shared empty header (triangle list, no meshes, serial 0).
RpMeshHeader *_rpMeshGetEmptyHeader(void);
// Bytes of a header block with numMeshes meshes and totalIndices indices.
size_t _rpMeshHeaderBlockSize(RwUInt32 numMeshes, RwUInt64 totalIndices);
// Calls fpCallBack for each mesh in order until it gives null; the header.
const RpMeshHeader *_rpMeshHeaderForAllMeshes(const RpMeshHeader *meshHeader, RpMeshCallBack fpCallBack,
                                              void *data);
// The next serial number (wrapping at 16 bits).
RwUInt16 _rpMeshGetNextSerialNumber(void);

// A build mesh with room for size triangles; null (E_RW_NOMEM) on failure.
RpBuildMesh *_rpBuildMeshCreate(RwUInt32 bufferSize);
// Frees the triangles and the record; TRUE.
RwBool _rpBuildMeshDestroy(RpBuildMesh *mesh);
// Appends one triangle, growing the array by one when full; the mesh, or null (mesh unchanged).
RpBuildMesh *_rpBuildMeshAddTriangle(RpBuildMesh *mesh, RpMaterial *material, RwInt32 vert1, RwInt32 vert2,
                                     RwInt32 vert3, RwUInt16 matIndex, RwUInt16 textureIndex,
                                     RwUInt16 rasterIndex, RwUInt16 pipelineIndex);

// Numbers the textures, rasters and pipelines of triangles fed to a build mesh in order of
// first appearance; geometries and world sectors fill their build meshes through it.
struct RpBuildMeshNumbering
{
    const void **lists;   // textures, then rasters, then pipelines: capacity entries each
    RwInt32 capacity;     // distinct values each list can hold (the material count)
    RwUInt16 counts[3];   // entries used in each list
};
// Lists for capacity materials; false (E_RW_NOMEM) when they cannot be had.
bool _rpBuildMeshNumberingOpen(RpBuildMeshNumbering *numbering, RwInt32 capacity);
// Frees the lists.
void _rpBuildMeshNumberingClose(RpBuildMeshNumbering *numbering);
// Appends a triangle of material with its texture, raster and pipeline numbered; the mesh, or null.
RpBuildMesh *_rpBuildMeshAddMaterialTriangle(RpBuildMesh *mesh, RpBuildMeshNumbering *numbering,
                                             RpMaterial *material, RwInt32 vert1, RwInt32 vert2, RwInt32 vert3,
                                             RwUInt16 matIndex);

// A triangle-list header for the build mesh (left to the caller), or null (E_RW_NOMEM).
RpMeshHeader *_rpTriListMeshGenerate(RpBuildMesh *buildMesh, void *data);
// The owner's header from the build mesh: the empty header without triangles, else a triangle
// list, or strips when bit 0x01 of the owner's flags is set. On success the build mesh is
// destroyed; on failure null and the caller keeps it.
RpMeshHeader *_rpMeshOptimise(RpBuildMesh *buildMesh, RwUInt32 flags);
// Reorders a triangle-list mesh in passes of triangles sharing no vertex; the mesh.
RpMesh *_rpMeshSortPolygonsInTriList(RpMesh *mesh, RpMeshHeader *meshHeader, void *data);

// The bin-mesh payload. The owner is a geometry or a world (its type byte tells); matList is
// its list and numVertices the vertex count indices must stay below.
RwStream *_rpMeshWrite(const RpMeshHeader *meshHeader, const void *owner, RwStream *stream,
                       const RpMaterialList *matList);
// A new header, or null (block freed) when a read fails or the payload is malformed.
RpMeshHeader *_rpMeshRead(RwStream *stream, const void *owner, const RpMaterialList *matList,
                          RwInt32 numVertices);
RwInt32 _rpMeshSize(const RpMeshHeader *meshHeader, const void *owner);
