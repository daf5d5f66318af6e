// Worlds: the static scene as a binary space-partitioning tree. Inner nodes
// are plane sectors splitting on x, y or z; leaves are world sectors holding
// the static triangles. A world also owns its material list and keeps the
// clumps and lights added to it.
//
// Created worlds are separate allocations (the world record, one sector, its
// arrays); worlds read from a stream live in one block (private flag 0x01).
// Every world is registered with the world module so that a sector's world
// can be found from the sector alone.
//
// The walks over the tree use a fixed stack of 64 entries (entry 0 unused),
// so a path from the root may cross at most 63 plane sectors; a walk that
// meets a deeper tree reports it and stops there rather than overrun.
#pragma once

#include "rwcore.h"
#include "bamatlst.h"
#include "bamesh.h"

struct RpClump;
struct RpLight;
struct RpMaterial;

// World format flags.
enum RpWorldFlag : RwUInt32
{
    rpWORLDSTRIPMESHES = 0x00000001,
    rpWORLDTEXTURED = 0x00000004,
    rpWORLDHASPRELIT = 0x00000008,
    rpWORLDHASNORMALS = 0x00000010,
    rpWORLDLIGHT = 0x00000020,
    rpWORLDMODULATEMATERIALCOLOR = 0x00000040,
    rpWORLDTEXTURED2 = 0x00000080,
    rpWORLDNATIVE = 0x01000000,
    rpWORLDINSTANCING = 0x02000000,
    rpWORLDPLANEVALUES = 0x40000000,
};

// Private flag: the world, its sectors and their arrays are one memory block.
#define rpWORLDSINGLEMALLOC 0x01

// Sector kinds (the `type` of a sector record); planes use 0, 4 or 8.
#define rpWORLDSECTOR (-1)
#define rpWORLDSECTORFREEONLY (-2)

// Texture-coordinate sets a sector may carry.
#define rpMAXTEXCOORDSETS 8

// Plane sectors crossed at most on one path from the root (the walks' stack).
#define rpWORLDMAXBSPDEPTH 63

struct RpSector
{
    RwInt32 type;   // negative: a world sector; 0, 4 or 8: a plane on x, y or z
};

struct RpPlaneSector
{
    RwInt32 type;          // byte offset of the split coordinate within an RwV3d
    RwReal value;          // the plane's coordinate
    RpSector *leftSubTree;   // below the plane
    RpSector *rightSubTree;  // above the plane
    RwReal leftValue;      // where the left side's contents end (at or above value)
    RwReal rightValue;     // where the right side's contents begin (at or below value)
};

// A triangle of a world sector: material relative to the sector's materialBase.
struct RpPolygon
{
    RwUInt16 matIndex;
    RwUInt16 vertIndex[3];
};

// A per-vertex normal: x, y, z in units of 1/128.
struct RpVertexNormal
{
    RwInt8 x;
    RwInt8 y;
    RwInt8 z;
    RwUInt8 pad;
};

struct RpWorldSector
{
    RwInt32 type;                   // rpWORLDSECTOR
    RpPolygon *polygons;
    RwV3d *vertices;
    RpVertexNormal *normals;        // null without rpWORLDHASNORMALS
    RwTexCoords *texCoords[rpMAXTEXCOORDSETS];
    RwRGBA *preLitLum;              // null without rpWORLDHASPRELIT
    RwResEntry *repEntry;           // platform instance, owned
    RwLinkList collAtomicsInWorldSector;     // ties to colliding atomics
    RwLinkList noCollAtomicsInWorldSector;   // ties to the other atomics
    RwLinkList lightsInWorldSector;          // ties to the local lights reaching it
    RwBBox boundingBox;             // the region the plane tree gives it
    RwBBox tightBoundingBox;        // around its own geometry
    RpMeshHeader *mesh;             // null while the world is locked
    RxPipeline *pipeline;           // own pipeline, or null
    RwUInt16 matListWindowBase;     // world material index of its material 0
    RwUInt16 numVertices;
    RwUInt16 numPolygons;
    // plug-in data of the sector registry follows
};

typedef RpWorldSector *(*RpWorldSectorCallBack)(RpWorldSector *sector, void *data);
typedef RpWorldSector *(*RpWorldSectorCallBackRender)(RpWorldSector *sector);

struct RpWorld
{
    RwObject object;                // type rwWORLDTYPE; private flag rpWORLDSINGLEMALLOC
    RwUInt32 flags;                 // RpWorldFlag bits, set count in bits 16-23
    RwInt32 renderOrder;            // 1 front to back, 2 back to front
    RpMaterialList matList;
    RpSector *rootSector;
    RwInt32 numTexCoordSets;
    RwInt32 numClumpsInWorld;
    RwLLLink *currentClumpLink;     // a position in clumpList
    RwLinkList clumpList;
    RwLinkList lightList;           // local lights
    RwLinkList directionalLightList;  // ambient and directional lights
    RwV3d worldOrigin;
    RwBBox boundingBox;
    RpWorldSectorCallBackRender renderCallBack;   // never null
    RxPipeline *pipeline;           // sector pipeline of the world, or null
    // plug-in data of the world registry follows
};

typedef RpWorld *(*RpWorldCallBack)(RpWorld *world, void *data);

// --- Life cycle ---
// A new unlocked world with one empty world sector whose boxes are the box; null on failure
// (E_RW_NOMEM, a failing plug-in constructor or a failing unlock), nothing left behind.
RpWorld *RpWorldCreate(RwBBox *boundingBox);
// Removes lights and clumps still in it (reporting each kind), unregisters it, releases its
// materials, destroys its sectors with their ties and frees it; TRUE. Cameras must be removed
// first.
RwBool RpWorldDestroy(RpWorld *world);
// Destroys every sector's meshes; the world.
RpWorld *RpWorldLock(RpWorld *world);
// Builds the meshes of every sector without; the world, or null when one cannot be built.
RpWorld *RpWorldUnlock(RpWorld *world);

// --- Walks (a null result from the callback stops the walk; the first argument returned) ---
RpWorld *RpWorldForAllWorldSectors(RpWorld *world, RpWorldSectorCallBack callback, void *data);
RpWorld *RpWorldForAllClumps(RpWorld *world, RpClumpCallBack callback, void *data);
RpWorld *RpWorldForAllLights(RpWorld *world, RpLightCallBack callback, void *data);
RpWorld *RpWorldForAllMaterials(RpWorld *world, RpMaterialCallBack callback, void *data);
// The sector's meshes; null when it has no mesh header.
RpWorldSector *RpWorldSectorForAllMeshes(RpWorldSector *sector, RpMeshCallBack callback, void *data);

// --- Properties ---
const RwBBox *RpWorldGetBBox(const RpWorld *world);
const RwV3d *_rpWorldGetOrigin(const RpWorld *world);
RwInt32 RpWorldGetNumMaterials(const RpWorld *world);
RpMaterial *RpWorldGetMaterial(const RpWorld *world, RwInt32 matNum);
RwInt32 RpWorldGetNumClumps(const RpWorld *world);
RpWorld *RpWorldSetFlags(RpWorld *world, RwUInt32 flags);
RwUInt32 RpWorldGetFlags(const RpWorld *world);
RpWorld *RpWorldSetSectorRenderCallBack(RpWorld *world, RpWorldSectorCallBackRender callback);
RpWorldSectorCallBackRender RpWorldGetSectorRenderCallBack(const RpWorld *world);
RwInt32 RpWorldSectorGetNumVertices(const RpWorldSector *sector);
RwInt32 RpWorldSectorGetNumPolygons(const RpWorldSector *sector);
const RwBBox *RpWorldSectorGetBBox(const RpWorldSector *sector);
const RwBBox *RpWorldSectorGetTightBBox(const RpWorldSector *sector);
// The world holding the sector, or null when no registered world holds it.
RpWorld *RpWorldSectorGetWorld(const RpWorldSector *sector);

// --- Pipelines (null: fall back to the world's, then the current default) ---
RpWorld *RpWorldSetSectorPipeline(RpWorld *world, RxPipeline *pipeline);
RpWorld *RpWorldGetSectorPipeline(RpWorld *world, RxPipeline **pipeline);
RpWorldSector *RpWorldSectorSetPipeline(RpWorldSector *sector, RxPipeline *pipeline);
RpWorldSector *RpWorldSectorGetPipeline(RpWorldSector *sector, RxPipeline **pipeline);

// --- Rendering ---
// Draws the sectors in the current camera's view and the atomics tied to them; the world. Refused
// (nothing drawn) outside an update of a camera in this world.
RpWorld *RpWorldRender(RpWorld *world);
// The current world's sector render callback on the sector; null without a current world.
RpWorldSector *RpWorldSectorRender(RpWorldSector *sector);
// 1 front to back, 2 back to front (any other value draws like 1).
RpWorld *RpWorldSetRenderOrder(RpWorld *world, RwInt32 renderOrder);
RwInt32 RpWorldGetRenderOrder(const RpWorld *world);
// Builds every sector's platform instance without drawing (the world is current meanwhile) and
// marks the world rpWORLDNATIVE; a native world is left alone. TRUE.
RwBool RpWorldInstance(RpWorld *world);

// --- Plug-ins of worlds and of world sectors ---
RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpWorldRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpWorldSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
RwInt32 RpWorldSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB);
RwInt32 RpWorldGetPluginOffset(RwUInt32 pluginID);
RwBool RpWorldValidatePlugins(const RpWorld *world);
RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                    RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpWorldSectorRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                          RwPluginDataChunkWriteCallBack writeCB,
                                          RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpWorldSectorSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
RwInt32 RpWorldSectorSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB);
RwInt32 RpWorldSectorGetPluginOffset(RwUInt32 pluginID);
RwBool RpWorldSectorValidatePlugins(const RpWorldSector *sector);

// --- Inside the world plug-in ---
void _rpWorldRegisterWorld(RpWorld *world, RwUInt32 memorySize);
void _rpWorldUnregisterWorld(RpWorld *world);
// TRUE while the world is registered (from its creation or reading until its destruction).
RwBool _rpWorldIsRegistered(const RpWorld *world);
RwBool _rpWorldFindBBox(RpWorld *world, RwBBox *boundingBox);
RpWorld *_rpWorldSetupSectorBoundingBoxes(RpWorld *world);
// The default sector render callback: a sector with polygons executes its own pipeline, else the
// current world's, else the default sector pipeline; null when that fails or there is none.
RpWorldSector *_rpSectorDefaultRenderCallBack(RpWorldSector *sector);
// The registries (the stream reader sizes and fills records with them).
extern RwPluginRegistry worldTKList;
extern RwPluginRegistry sectorTKList;

// --- The binary world stream ---
// The world record as read (the 64-byte form; an old 52-byte one has no box).
struct RpWorldChunkInfo
{
    RwUInt32 rootIsWorldSector;
    RwV3d invWorldOrigin;
    RwInt32 numPolygons;
    RwInt32 numVertices;
    RwInt32 numPlaneSectors;
    RwInt32 numWorldSectors;
    RwInt32 colSectorSize;
    RwUInt32 format;
    RwBBox boundingBox;
};

// The 44-byte header of an atomic sector's struct chunk.
struct RpWorldSectorChunkInfo
{
    RwInt32 matListWindowBase;
    RwInt32 numPolygons;
    RwInt32 numVertices;
    RwV3d inf;
    RwV3d sup;
    RwUInt32 unused1;
    RwUInt32 unused2;
};

// The 24-byte plane sector record.
struct RpPlaneSectorChunkInfo
{
    RwInt32 type;
    RwReal value;
    RwUInt32 leftIsWorldSector;
    RwUInt32 rightIsWorldSector;
    RwReal leftValue;
    RwReal rightValue;
};

// Reads a world from a stream positioned after a world chunk's header: one block holding the
// world, its sectors and their arrays. Null (everything released) for a missing chunk, a short
// read or a malformed world: a plane not on x, y or z, a tree deeper than the walks' stack,
// counts that do not match the sectors, a sector count above 0xFFFF, more than eight coordinate
// sets, a polygon naming a vertex or material that does not exist.
RpWorld *RpWorldStreamRead(RwStream *stream);
// Writes the whole world chunk; the world, or null at the first failed write.
const RpWorld *RpWorldStreamWrite(const RpWorld *world, RwStream *stream);
// Bytes of the world chunk's payload.
RwUInt32 RpWorldStreamGetSize(const RpWorld *world);

// The right-to-render sub-chunks of worlds and sectors.
RwStream *_rpReadWorldRights(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpWriteWorldRights(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size);
RwInt32 _rpSizeWorldRights(const void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpReadSectRights(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpWriteSectRights(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size);
RwInt32 _rpSizeSectRights(const void *object, RwInt32 offset, RwInt32 size);
// The sector's bin-mesh sub-chunk: indices below the sector's vertex count, materials of its world.
RwStream *_rpReadSectorMesh(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpWriteSectorMesh(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size);
RwInt32 _rpSizeSectorMesh(const void *object, RwInt32 offset, RwInt32 size);

// The records alone (no world built); bytesRead is the struct chunk with its header. Longer
// records are skipped past; null when the chunk is missing or short.
RpWorldChunkInfo *_rpWorldChunkInfoRead(RwStream *stream, RpWorldChunkInfo *info, RwInt32 *bytesRead);
RpWorldSectorChunkInfo *_rpWorldSectorChunkInfoRead(RwStream *stream, RpWorldSectorChunkInfo *info,
                                                    RwInt32 *bytesRead);
RpPlaneSectorChunkInfo *_rpPlaneSectorChunkInfoRead(RwStream *stream, RpPlaneSectorChunkInfo *info,
                                                    RwInt32 *bytesRead);
