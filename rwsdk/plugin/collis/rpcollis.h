/* Collision data: a collision tree over an object's triangles with the map
 * from tree order to the owner's triangle order, and its stream form.
 *
 * Data read from a stream is one block (header, tree, map) and is released
 * with one free; data built in memory holds a separately allocated tree. The
 * stream payload is, little-endian: the leaf count n, the triangle count m,
 * n - 1 branches of 16 bytes, n leaves of 4, and m map entries of 4 (only the
 * low 16 bits count): 20n - 8 + 4m bytes. A payload is checked whole before a
 * block is allocated and every node after it is read, so a tree from a file
 * can neither overrun a walk nor point outside the owner's triangles. */
#pragma once

#include "ctbsp.h"
#include "rpworld.h"
#include "rwcore.h"

/* The plug-in's id: its stream extension and its errors. */
#define rwID_COLLISPLUGIN 0x11D

/* The plug-in's own error codes. */
enum RpCollisErrorCode : RwInt32
{
    E_RP_COLLIS_INV_INTERSECTION = 0, /* "Invalid intersection type." */
};

/* Flags of RpCollisionData. */
#define rpCOLLISIONDATATREEINBLOCK 0x1 /* the tree lives in the data's own block (read data) */

struct RpCollisionData
{
    RwUInt32 flags;             /* rpCOLLISIONDATATREEINBLOCK or 0 */
    RpCollBSPTree *tree;
    RwInt32 numTriangles;       /* triangles (or polygons) of the owner the map covers */
    RwUInt16 *triangleMap;      /* entry i: the owner's index of the i-th triangle in tree order */
};

/* Formats a code of the plug-in's table ("NAME : message"); for RWPLUGINERROR. */
const RwChar *_rpCollisErrorString(RwInt32 code, va_list args);

/* Frees the data and, when it is separate, its tree; null does nothing. */
void _rpCollisionDataDestroy(RpCollisionData *data);

/* Bytes of the data's stream payload; 0 for null data (no sub-chunk is written). */
RwInt32 _rpCollisionDataStreamGetSize(const RpCollisionData *data);
/* Writes the payload; the data, or null on a failed write. */
const RpCollisionData *_rpCollisionDataStreamWrite(const RpCollisionData *data, RwStream *stream);
/* Reads a payload of `length` bytes for an owner of numOwnerTriangles triangles: new data in
 * one block, or null when the payload is short, its length disagrees with its counts, its
 * triangle count is not the owner's, or its tree or map is unsound (a message says which), or
 * (E_RW_NOMEM) when the block cannot be allocated. */
RpCollisionData *_rpCollisionDataStreamRead(RwStream *stream, RwUInt32 length, RwInt32 numOwnerTriangles);

/* ---- The plug-in ---- */

/* Registers the engine extension (the collision-query counter), the world-sector extension
 * and its stream, the atomic extension (the query stamp), the geometry extension and its
 * stream, in that order, stopping at the first failure; TRUE when all six succeeded. Call
 * after RwEngineInit and RpWorldPluginAttach, before RwEngineOpen. */
RwBool RpCollisionPluginAttach(void);

/* Where the plug-in's extensions live; -1 before the attach. */
struct RpCollisionGlobals
{
    RwInt32 engineOffset;   /* RwUInt32 collision-query counter in the engine instance */
    RwInt32 sectorOffset;   /* RpCollisionData * in every world sector */
    RwInt32 atomicOffset;   /* RwUInt32 query stamp in every atomic */
    RwInt32 geometryOffset; /* RpCollisionData * in every geometry */
};
extern RpCollisionGlobals _rpCollisionGlobals;
/* Engines opened with the plug-in attached and not yet closed; the queries need one. */
extern RwInt32 _rpCollisionNumInstances;

/* The extension slots themselves (the plug-in must be attached). */
RpCollisionData **_rpCollisionGeometryDataSlot(const RpGeometry *geometry);
RpCollisionData **_rpCollisionSectorDataSlot(const RpWorldSector *sector);
RwUInt32 *_rpCollisionAtomicStamp(const RpAtomic *atomic);
/* The current engine's collision-query counter (the engine must be open). */
RwUInt32 *_rpCollisionQueryCounter(void);

/* ---- Queries: what they take and what they report ---- */

enum RpIntersectType : RwInt32
{
    rpINTERSECTNONE = 0,
    rpINTERSECTLINE = 1,
    rpINTERSECTPOINT = 2,
    rpINTERSECTSPHERE = 3,
    rpINTERSECTBOX = 4,
    rpINTERSECTATOMIC = 5, /* its world bounding sphere is used */
};

union RpIntersectData
{
    RwLine line;
    RwV3d point;
    RwSphere sphere;
    RwBBox box;
    void *object; /* the RpAtomic of rpINTERSECTATOMIC */
};

struct RpIntersection
{
    RpIntersectData t;
    RwInt32 type; /* RpIntersectType */
};

/* A triangle a query found; valid only during the callback. */
struct RpCollisionTriangle
{
    RwV3d normal;       /* unit face normal (v1 - v0) x (v2 - v0) */
    RwV3d point;        /* the first vertex (not the contact point) */
    RwInt32 index;      /* in the geometry's triangle array or the sector's polygon array */
    RwV3d *vertices[3]; /* the owner's positions, or a query's interpolated copies */
};

/* Callbacks return null to stop the whole query at once. The distance is the line parameter
 * for lines, the centre's signed distance from the plane over the radius for spheres and
 * atomics (-1 to 1), 0 for boxes. */
typedef RpCollisionTriangle *(*RpIntersectionCallBackGeometryTriangle)(RpIntersection *intersection,
                                                                      RpCollisionTriangle *triangle,
                                                                      RwReal distance, void *data);
typedef RpCollisionTriangle *(*RpIntersectionCallBackWorldTriangle)(RpIntersection *intersection,
                                                                   RpWorldSector *sector,
                                                                   RpCollisionTriangle *triangle, RwReal distance,
                                                                   void *data);
typedef RpAtomic *(*RpIntersectionCallBackAtomic)(RpIntersection *intersection, RpWorldSector *sector,
                                                  RpAtomic *atomic, RwReal distance, void *data);
typedef RpWorldSector *(*RpIntersectionCallBackWorldSector)(RpIntersection *intersection, RpWorldSector *sector,
                                                           void *data);

/* ---- Geometries ---- */
/* Replaces the geometry's collision data with data built from morph target 0; the geometry,
 * or null when building failed (it then has none). The parameters are not read. */
RpGeometry *RpCollisionGeometryBuildData(RpGeometry *geometry, void *param);
/* Frees the geometry's collision data, if any; the geometry. */
RpGeometry *RpCollisionGeometryDestroyData(RpGeometry *geometry);
/* TRUE when the geometry has collision data. */
RwBool RpCollisionGeometryQueryData(const RpGeometry *geometry);
/* Calls back for each triangle the primitive (line, sphere, box or atomic; model space)
 * touches: in walk order with collision data, in index order without. The geometry (also
 * when the callback stopped), or null for an unsupported type or a missing atomic. */
RpGeometry *RpCollisionGeometryForAllIntersections(RpGeometry *geometry, RpIntersection *intersection,
                                                   RpIntersectionCallBackGeometryTriangle callBack, void *data);
/* The same for the atomic's geometry with a world-space line, sphere or atomic, the triangles
 * in model space; morph targets are blended by the atomic's interpolator. The atomic, or null
 * for an unsupported type, a missing atomic, frame or geometry, or no memory for the blend. */
RpAtomic *RpAtomicForAllIntersections(RpAtomic *atomic, RpIntersection *intersection,
                                      RpIntersectionCallBackGeometryTriangle callBack, void *data);

/* ---- World sectors and worlds ---- */
/* Replaces the sector's collision data with data built from its polygons (none for a sector
 * without polygons, which succeeds); the sector, or null when building failed (it then has
 * none). The parameters are not read. */
RpWorldSector *RpCollisionWorldSectorBuildData(RpWorldSector *sector, void *param);
/* Frees the sector's collision data, if any; the sector. */
RpWorldSector *RpCollisionWorldSectorDestroyData(RpWorldSector *sector);
/* TRUE when the sector has collision data. */
RwBool RpCollisionWorldSectorQueryData(const RpWorldSector *sector);
/* Builds the data of every sector with polygons; the world, or null at the first failure. */
RpWorld *RpCollisionWorldBuildData(RpWorld *world, void *param);
/* Frees the data of every sector; the world. */
RpWorld *RpCollisionWorldDestroyData(RpWorld *world);
/* TRUE when a sector with polygons has collision data. */
RwBool RpCollisionWorldQueryData(RpWorld *world);
/* Moves every sector's tree by the negated world origin when the origin is not zero; TRUE. */
RwBool _rpCollisionWorldRemoveOffset(RpWorld *world);
/* Calls back for each world sector the primitive reaches (a line's sectors from its start
 * towards its end). The world, or null for an unsupported type or a sector tree deeper than
 * the walks' 64-entry stacks. */
RpWorld *RpWorldForAllWorldSectorIntersections(RpWorld *world, RpIntersection *intersection,
                                               RpIntersectionCallBackWorldSector callBack, void *data);
/* Calls back for each polygon the primitive (line, sphere, box or atomic) touches, searching
 * only sectors with collision data; a line's distance is its parameter along the whole line.
 * The world, or null as above (a point is unsupported). */
RpWorld *RpCollisionWorldForAllIntersections(RpWorld *world, RpIntersection *intersection,
                                             RpIntersectionCallBackWorldTriangle callBack, void *data);
/* Calls back once for each atomic with rpATOMICCOLLISIONTEST whose world bounding sphere the
 * primitive touches, with the sector it was first met in. The world, or null as above, and
 * for a query started from inside another one's callback. */
RpWorld *RpWorldForAllAtomicIntersections(RpWorld *world, RpIntersection *intersection,
                                          RpIntersectionCallBackAtomic callBack, void *data);
