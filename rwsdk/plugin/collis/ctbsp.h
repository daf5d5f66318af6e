/* Collision trees: a small binary space partition over an object's triangles,
 * with the walks that visit the leaves a box or a line reaches.
 *
 * A tree of n leaves is one block: the header, n - 1 branch nodes (node 0 is
 * the root when n > 1), then n leaf nodes. Each leaf names a run of the
 * owner's triangle sort map. A branch divides on one axis: its left subtree
 * lies at coordinates <= leftValue, its right subtree at >= rightValue, and
 * triangles straddling the divide make the ranges overlap. Trees are at most
 * 32 branches deep, which bounds the walks' fixed stacks. */
#pragma once

#include "rwcore.h"

/* Child types of a branch. */
enum RpCollBSPNodeType : RwUInt8
{
    rpCOLLBSP_LEAF_NODE = 1,
    rpCOLLBSP_BRANCH_NODE = 2,
};

/* Deepest path of branches a tree may hold, and the walks' stack size. */
#define rpCOLLBSPTREEMAXDEPTH 32
/* Counts a tree's 16-bit fields can hold: triangles, leaves. */
#define rpCOLLBSPMAXCOUNT 65535

struct RpCollBSPBranchNode
{
    RwUInt16 type;      /* dividing axis as the coordinate's byte offset in an RwV3d: 0, 4 or 8 */
    RwUInt8 leftType;   /* RpCollBSPNodeType of the left child */
    RwUInt8 rightType;
    RwUInt16 leftNode;  /* index in the leaf or branch array, by leftType */
    RwUInt16 rightNode;
    RwReal leftValue;   /* largest coordinate on the axis of the left subtree */
    RwReal rightValue;  /* smallest coordinate on the axis of the right subtree */
};

struct RpCollBSPLeafNode
{
    RwUInt16 numPolygons;  /* sort-map entries firstPolygon .. firstPolygon + numPolygons - 1 */
    RwUInt16 firstPolygon;
};

struct RpCollBSPTree
{
    RwInt32 numLeafNodes;              /* n >= 1 */
    RpCollBSPBranchNode *branchNodes;  /* n - 1 nodes after the header; null when n == 1 */
    RpCollBSPLeafNode *leafNodes;      /* n nodes after the branches */
};

/* Called for each leaf a walk reaches; non-zero to go on, zero to stop the walk. */
typedef RwInt32 (*RpCollBSPLeafCallBack)(RwInt32 numPolygons, RwInt32 firstPolygon, void *data);

/* ---- Blocks ---- */
/* Bytes of a tree block of numLeafNodes leaves. */
size_t _rpCollBSPTreeMemGetSize(RwInt32 numLeafNodes);
/* Sets the count and the two array pointers of a block of _rpCollBSPTreeMemGetSize bytes. */
RpCollBSPTree *_rpCollBSPTreeInit(RpCollBSPTree *tree, RwInt32 numLeafNodes);
/* A new tree block (nodes uninitialised), or null when out of memory (nothing recorded: the
 * builder fails quietly). */
RpCollBSPTree *_rpCollBSPTreeCreate(RwInt32 numLeafNodes);
/* Frees a block made by _rpCollBSPTreeCreate; null does nothing. */
void _rpCollBSPTreeDestroy(RpCollBSPTree *tree);
/* Adds the offset's coordinate on each branch's axis to both its values. The tree. */
RpCollBSPTree *_rpCollBSPTreeTranslate(RpCollBSPTree *tree, const RwV3d *offset);

/* ---- Stream form (the node count is carried by the caller) ---- */
/* Payload bytes of the nodes: 16 per branch and 4 per leaf. */
RwUInt32 _rpCollBSPTreeStreamGetSize(const RpCollBSPTree *tree);
/* Writes the branches, then the leaves; the tree, or null on a failed write. */
const RpCollBSPTree *_rpCollBSPTreeStreamWrite(const RpCollBSPTree *tree, RwStream *stream);
/* Reads the nodes of an initialised block; the tree, or null on a short read. The nodes are
 * not checked: see _rpCollBSPTreeValidate. */
RpCollBSPTree *_rpCollBSPTreeStreamRead(RpCollBSPTree *tree, RwStream *stream);
/* TRUE when the tree is sound for a map of numTriangles entries: axes 0, 4 or 8, child types
 * 1 or 2, children inside their arrays, every branch child after its parent, every node
 * reached exactly once, no path deeper than 32 branches, and leaf runs that together cover
 * 0 .. numTriangles - 1 once. Otherwise FALSE with a message saying what is wrong. */
RwBool _rpCollBSPTreeValidate(const RpCollBSPTree *tree, RwInt32 numTriangles);

/* ---- Walks ---- */
/* What a line walk does at a branch: which child it takes first with which part of the
 * segment, and whether the other child is kept for later with its part. */
enum RpCollLineChild : RwInt32
{
    rpCOLLLINELEFT = 0,
    rpCOLLLINERIGHT = 1,
};
struct RpCollLineSplit
{
    RwInt32 firstChild; /* RpCollLineChild */
    RwV3d firstStart, firstEnd;
    RwBool push;        /* the other child is pending */
    RwV3d pushStart, pushEnd;
};
/* The step of the line walk at a divide on axis (0, 4, 8) whose left side ends at l and right
 * side begins at r, for the sub-segment s..e with grad from _rpCollBSPTreeLineGradients.
 * Shared with the world's sector walk. */
void _rpCollLineSplit(const RwV3d &s, const RwV3d &e, const RwReal grad[6], RwUInt32 axis, RwReal l, RwReal r,
                      RpCollLineSplit *split);
/* The six slopes of a line's direction d that the line walk takes: d.y/d.x, d.z/d.x,
 * d.x/d.y, d.z/d.y, d.x/d.z, d.y/d.z, a zero component's reciprocal counting as 0. */
void _rpCollBSPTreeLineGradients(const RwLine *line, RwReal grad[6]);
/* Calls back for every leaf whose range the box reaches, depth first, left before right.
 * The tree, or null when the callback stopped the walk or the stack would overflow. */
RpCollBSPTree *_rpCollBSPTreeForAllBoxLeafNodeIntersections(RpCollBSPTree *tree, const RwBBox *box,
                                                             RpCollBSPLeafCallBack callBack, void *data);
/* Calls back for every leaf the line passes through, in the order the line meets them from
 * its start; grad from _rpCollBSPTreeLineGradients. The tree, or null as for the box walk. */
RpCollBSPTree *_rpCollBSPTreeForAllLineLeafNodeIntersections(RpCollBSPTree *tree, const RwLine *line,
                                                              const RwReal grad[6], RpCollBSPLeafCallBack callBack,
                                                              void *data);
