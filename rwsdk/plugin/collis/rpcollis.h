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
