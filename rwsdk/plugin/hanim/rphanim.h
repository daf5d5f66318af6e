/* Bone hierarchies: a model's bones as a tree of frames, posed by key-frame
 * animations and turned into one matrix per bone.
 *
 * A hierarchy lists its bones in depth-first order; each node's flags say
 * where the next node hangs (push: a later sibling follows, pop: the next node
 * belongs to an earlier branch). While matrices are built a 32-entry stack
 * holds the parents of branches still open; its first entry holds the
 * hierarchy's own parent and is read only by the last node's pop, so at most
 * 31 pushes may be outstanding. Flags that would leave the stack are refused
 * when a hierarchy is made or read and checked again as matrices are built.
 *
 * Every frame carries an extension (node id, and the hierarchy whose root it
 * is), saved in frame lists as sub-chunk 0x11E. There the interpolator's
 * maximum key-frame size is stored as the 32-bit figure (a 64-bit record is
 * 12 bytes larger: 36 on file is 48 in memory); sizes given in code are
 * in-memory sizes. The plug-in registers the standard key frames (scheme 1)
 * at every engine start. */
#pragma once

#include "rtanim.h"
#include "rtquat.h"
#include "rwcore.h"
#include "stdkey.h"

/* The plug-in's id: its frame extension, its stream sub-chunk and its errors. */
#define rwID_HANIMPLUGIN 0x11E
/* Version word of the frame sub-chunk. */
#define rpHANIMSTREAMCURRENTVERSION 0x100
/* Entries of the parent stack while matrices are built. */
#define rpHANIMMATRIXSTACKHEIGHT 32

/* Hierarchy flags. */
enum RpHAnimHierarchyFlag : RwInt32
{
    rpHANIMHIERARCHYSUBHIERARCHY = 0x0001,             /* shares its parent's nodes and matrices */
    rpHANIMHIERARCHYNOMATRICES = 0x0002,               /* no matrix array: only frames are written */
    rpHANIMHIERARCHYUPDATEMODELLINGMATRICES = 0x1000,  /* write the bones' modelling matrices */
    rpHANIMHIERARCHYUPDATELTMS = 0x2000,               /* write the bones' world matrices */
    rpHANIMHIERARCHYLOCALSPACEMATRICES = 0x4000,       /* the array is relative to parentFrame's parent */
};

/* Node flags. */
#define rpHANIMPOPPARENTMATRIX 0x01
#define rpHANIMPUSHPARENTMATRIX 0x02

/* One bone. */
struct RpHAnimNodeInfo
{
    RwInt32 nodeID;    /* matches the frames' node ids */
    RwInt32 nodeIndex; /* as made or read; kept and written back, never used as an index */
    RwInt32 flags;     /* rpHANIMPOPPARENTMATRIX, rpHANIMPUSHPARENTMATRIX */
    RwFrame *pFrame;   /* the attached frame, or null */
};

struct RpHAnimHierarchy
{
    RwInt32 flags;                     /* RpHAnimHierarchyFlag */
    RwInt32 numNodes;                  /* at least 1 */
    RwMatrix *pMatrixArray;            /* numNodes matrices, 16-byte aligned; null without an array */
    void *pMatrixArrayUnaligned;       /* the block behind the array; null for sub-hierarchies */
    RpHAnimNodeInfo *pNodeInfo;        /* numNodes entries, depth first */
    RwFrame *parentFrame;              /* the root bone's frame, or null */
    RpHAnimHierarchy *parentHierarchy; /* itself, or the hierarchy a sub-hierarchy was cut from */
    RwInt32 rootParentOffset;          /* sub-hierarchy: the parent's index of its root's parent, or -1 */
    RtAnimInterpolator *currentAnim;   /* owned, over numNodes nodes */
};

/* The extension inside every frame. */
struct RpHAnimFrameExtension
{
    RwInt32 id;                  /* node id; -1 when the frame is no bone */
    RpHAnimHierarchy *hierarchy; /* the hierarchy whose root this frame is, or null */
};

/* --- Plug-in and frames --- */
/* Registers the plug-in, the frame extension and its stream (before RwEngineOpen); FALSE on failure. */
RwBool RpHAnimPluginAttach(void);
/* Hierarchy records per free-list block and blocks made at open (before the engine starts). */
void RpHAnimHierarchySetFreeListCreateParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
/* Hangs the hierarchy (or nothing) on the frame; the one it held loses its parentFrame. TRUE. */
RwBool RpHAnimFrameSetHierarchy(RwFrame *frame, RpHAnimHierarchy *hierarchy);
RpHAnimHierarchy *RpHAnimFrameGetHierarchy(RwFrame *frame);
RwBool RpHAnimFrameSetID(RwFrame *frame, RwInt32 id);
RwInt32 RpHAnimFrameGetID(RwFrame *frame);

/* --- Hierarchies --- */
/* A new hierarchy of numNodes nodes (node i: index i, flags and id from the arrays or 0), no
 * frames; null after a report for a count below 1 or node flags that leave the stack, or
 * with E_RW_NOMEM. maxKeyFrameSize is the in-memory size of the largest interpolated frame. */
RpHAnimHierarchy *RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32 *nodeFlags, const RwInt32 *nodeIDs,
                                         RwInt32 flags, RwInt32 maxKeyFrameSize);
/* A hierarchy with the source's nodes (ids, indices and flags), these flags, no frames; or null. */
RpHAnimHierarchy *RpHAnimHierarchyCreateFromHierarchy(RpHAnimHierarchy *hierarchy, RwInt32 flags,
                                                      RwInt32 maxKeyFrameSize);
/* The subtree at startNode as a hierarchy sharing the parent's nodes and matrices (size -1: the
 * parent's); null after a report when the subtree never closes or the flags leave the stack.
 * Destroy it before its parent. */
RpHAnimHierarchy *RpHAnimHierarchyCreateSubHierarchy(RpHAnimHierarchy *parentHierarchy, RwInt32 startNode,
                                                     RwInt32 flags, RwInt32 maxKeyFrameSize);
/* Frees the hierarchy; its parentFrame forgets it when it holds this one. Null. */
RpHAnimHierarchy *RpHAnimHierarchyDestroy(RpHAnimHierarchy *hierarchy);
/* Gives every node the frame below parentFrame with its id; the hierarchy. */
RpHAnimHierarchy *RpHAnimHierarchyAttach(RpHAnimHierarchy *hierarchy);
RpHAnimHierarchy *RpHAnimHierarchyAttachFrameIndex(RpHAnimHierarchy *hierarchy, RwInt32 nodeIndex);
RpHAnimHierarchy *RpHAnimHierarchyDetach(RpHAnimHierarchy *hierarchy);
RpHAnimHierarchy *RpHAnimHierarchyDetachFrameIndex(RpHAnimHierarchy *hierarchy, RwInt32 nodeIndex);
/* The position in the node array of the first node with this id, or -1. */
RwInt32 RpHAnimIDGetIndex(RpHAnimHierarchy *hierarchy, RwInt32 id);
RwMatrix *RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy *hierarchy);
RpHAnimHierarchy *RpHAnimHierarchySetFlags(RpHAnimHierarchy *hierarchy, RwInt32 flags);
RwInt32 RpHAnimHierarchyGetFlags(RpHAnimHierarchy *hierarchy);
/* Builds the bone matrices (and frames, by the flags) from the current pose; FALSE after a
 * report when the flags leave the stack, no pose callback is set, or the frames-only form has
 * no parentFrame or is asked for local-space matrices. */
RwBool RpHAnimHierarchyUpdateMatrices(RpHAnimHierarchy *hierarchy);
/* The same update for a caller that knows which nodes' pose changed since the last update
 * (changed: one byte a node, nonzero for a changed key or frame): only those nodes and the
 * nodes below them are built, the others' matrices and modelling matrices are left as they
 * are, and every bone frame is marked as the whole update marks it, so the result is the
 * whole update's to the bit. The caller vouches the rest is unchanged: the node flags, the
 * hierarchy flags and pose callback, and nothing else wrote the matrices or modelling
 * matrices since. Only a local-space hierarchy with matrices that is no sub-hierarchy and
 * writes no world matrices is updated in part; any other, or a null changed, in whole. */
RwBool RpHAnimHierarchyUpdateChangedMatrices(RpHAnimHierarchy *hierarchy, const RwUInt8 *changed);

/* --- Animation, through the hierarchies' interpolators --- */
RwBool RpHAnimHierarchySetCurrentAnim(RpHAnimHierarchy *hierarchy, RtAnimAnimation *anim);
RtAnimAnimation *RpHAnimHierarchyGetCurrentAnim(RpHAnimHierarchy *hierarchy);
RwBool RpHAnimHierarchySetCurrentAnimTime(RpHAnimHierarchy *hierarchy, RwReal time);
RwBool RpHAnimHierarchyAddAnimTime(RpHAnimHierarchy *hierarchy, RwReal time);
RwBool RpHAnimHierarchySubAnimTime(RpHAnimHierarchy *hierarchy, RwReal time);
RwBool RpHAnimHierarchySetKeyFrameCallBacks(RpHAnimHierarchy *hierarchy, RwInt32 keyFrameTypeID);
RpHAnimHierarchy *RpHAnimHierarchySetAnimCallBack(RpHAnimHierarchy *hierarchy, RtAnimCallBack callBack,
                                                  RwReal time, void *data);
RpHAnimHierarchy *RpHAnimHierarchySetAnimLoopCallBack(RpHAnimHierarchy *hierarchy, RtAnimCallBack callBack,
                                                      void *data);
RwBool RpHAnimHierarchyBlend(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy1,
                             RpHAnimHierarchy *inHierarchy2, RwReal alpha);
RwBool RpHAnimHierarchyAddTogether(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy1,
                                   RpHAnimHierarchy *inHierarchy2);
RwBool RpHAnimHierarchyBlendSubHierarchy(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy1,
                                         RpHAnimHierarchy *inHierarchy2, RwReal alpha);
RwBool RpHAnimHierarchyAddSubHierarchy(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *mainHierarchy,
                                       RpHAnimHierarchy *subHierarchy);
RwBool RpHAnimHierarchyCopy(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy);
