/* The collision tree builder: a collision tree and sort map from a list of
 * triangles over an array of vertices.
 *
 * Triangles are 8-byte records of 16-bit fields (RpTriangle's layout): three
 * vertex indices, then one field the builder ignores. Each dividing plane is
 * the cheapest of at most 50 candidates per axis through vertices near the
 * median, by the expected depth of each side weighted by the share of the
 * node it covers; nodes of three triangles or fewer, nodes 32 branches deep
 * and nodes no candidate divides become leaves. */
#pragma once

#include "ctbsp.h"
#include "rpcollis.h"
#include "rwcore.h"

/* 16-bit fields per triangle record. */
#define rpCOLLTRIANGLESTRIDE 4

/* A new tree (from _rpCollBSPTreeCreate) over the triangles, with triangleSortMap (numTriangles
 * entries) filled with the owner's index of each triangle in tree order; null when out of
 * memory, and (reported) for no vertices, no triangles, more than 65,535 triangles or a vertex
 * index not below numVertices. */
RpCollBSPTree *_rpCollBSPTreeBuild(RwInt32 numVertices, const RwV3d *vertices, RwInt32 numTriangles,
                                   const RwUInt16 *triangles, RwUInt16 *triangleSortMap);

/* New collision data (flags 0, the map after the header, the tree separate) over the
 * triangles; null as for _rpCollBSPTreeBuild, with E_RW_NOMEM when the header cannot be
 * allocated. */
RpCollisionData *_rpCollisionDataBuild(RwInt32 numVertices, const RwV3d *vertices, RwInt32 numTriangles,
                                       const RwUInt16 *triangles);

/* ---- Pieces of the cost estimate ---- */

/* What a plane does to a node's triangles. */
struct RpCollClipStatistics
{
    RwInt32 numLeft;
    RwInt32 numRight;
    RwReal leftValue;  /* the plane's value, or the highest coordinate of a straddler sent left */
    RwReal rightValue; /* the plane's value, or the lowest coordinate of a straddler sent right */
};

/* Classifies triangles polygons[0 .. numPolygons - 1] against the plane where the coordinate
 * at byte offset `type` (0, 4, 8) equals value: wholly on or below (some vertex below) go left,
 * wholly on or above go right, straddlers go to the side they overhang less (left on a tie).
 * When sides is not null, sides[i] is set to 1 (left) or 2 (right). */
void _rpCollBuildClipStatistics(const RwV3d *vertices, const RwUInt16 *triangles, const RwInt32 *polygons,
                                RwInt32 numPolygons, RwUInt32 type, RwReal value, RpCollClipStatistics *stats,
                                RwUInt8 *sides);

/* The mean leaf depth of a balanced tree of numLeaves >= 1 leaves: k + 2 - 2^(k+1) / n with k
 * the index of n's highest set bit (1 -> 0, 2 -> 1, 3 -> 5/3, 4 -> 2). */
RwReal _rpCollBuildAverageTreeDepth(RwInt32 numLeaves);
