/* Frames: nodes of transform hierarchies, the object header RwObject that
 * begins every typed engine object, and the prefix RwObjectHasFrame of
 * objects placed on a frame (cameras, atomics, lights).
 *
 * A frame holds a modelling matrix relative to its parent and a world matrix
 * (LTM) recomputed lazily. Changing a frame only marks it and the root of its
 * hierarchy and links the root, once, into the engine's dirty-frame list;
 * synchronisation (_rwFrameSyncDirty) later recomputes the stale LTMs and
 * tells every object of each dirty hierarchy. Frames come from a free list
 * and carry plug-in data from the frame registry. Objects are never owned by
 * their frame: detach or destroy them before the frame. */
#pragma once

#include "bamatrix.h"
#include "rwplugin.h"
#include "rwtypes.h"

struct RwStream;

/* Object type codes (RwObject::type). */
enum RwObjectType : RwUInt8
{
    rwFRAMETYPE = 0,
    rwATOMICTYPE = 1,
    rwCLUMPTYPE = 2,
    rwLIGHTTYPE = 3,
    rwCAMERATYPE = 4,
    rwTEXDICTIONARYTYPE = 6,
    rwWORLDTYPE = 7,
    rwGEOMETRYTYPE = 8,
    rwSPLINETYPE = 12,
    rwSECTORATOMIC = 255,
};

/* Header of every typed engine object. */
struct RwObject
{
    RwUInt8 type;         /* RwObjectType */
    RwUInt8 subType;      /* type-specific kind (light type); 0 for frames and cameras */
    RwUInt8 flags;        /* public flags of the type */
    RwUInt8 privateFlags; /* engine-internal state; for frames the rwFRAMEPRIVATE bits */
    void *parent;         /* frame: parent frame; object on a frame: that frame; clump: root frame */
};

#define rwObjectGetType(o) (((const RwObject *)(o))->type)
#define rwObjectGetSubType(o) (((const RwObject *)(o))->subType)
#define rwObjectGetFlags(o) (((const RwObject *)(o))->flags)
#define rwObjectGetPrivateFlags(o) (((const RwObject *)(o))->privateFlags)
#define rwObjectSetPrivateFlags(o, f) (((RwObject *)(o))->privateFlags = (RwUInt8)(f))
#define rwObjectGetParent(o) (((const RwObject *)(o))->parent)
#define rwObjectSetParent(o, p) (((RwObject *)(o))->parent = (void *)(p))
/* Sets type and sub-type, clears both flag bytes and the parent. */
#define rwObjectInitialize(o, t, s)                \
    do {                                           \
        ((RwObject *)(o))->type = (RwUInt8)(t);    \
        ((RwObject *)(o))->subType = (RwUInt8)(s); \
        ((RwObject *)(o))->flags = 0;              \
        ((RwObject *)(o))->privateFlags = 0;       \
        ((RwObject *)(o))->parent = nullptr;       \
    } while (0)

struct RwObjectHasFrame;
/* Called by synchronisation for every object of a dirty hierarchy; result ignored. */
typedef RwObjectHasFrame *(*RwObjectHasFrameSyncFunction)(RwObjectHasFrame *object);

/* Prefix of objects placed on a frame. */
struct RwObjectHasFrame
{
    RwObject object;                           /* parent is the frame */
    RwLLLink frameLink;                        /* in the frame's objects list while attached */
    RwObjectHasFrameSyncFunction syncCallback; /* refreshes what the object derives from its frame */
};

/* Frame private flags. */
enum RwFramePrivateFlag : RwUInt8
{
    rwFRAMEPRIVATEROOTDIRTYLTM = 0x01,   /* root: some LTM of the hierarchy is stale */
    rwFRAMEPRIVATEROOTDIRTYOBJ = 0x02,   /* root: objects await their sync callbacks */
    rwFRAMEPRIVATEROOTDIRTY = 0x03,      /* both: the root is in the dirty list */
    rwFRAMEPRIVATESUBTREESYNCLTM = 0x04, /* this frame's and its subtree's LTMs are stale */
    rwFRAMEPRIVATESUBTREEDIRTYOBJ = 0x08, /* this frame changed */
    rwFRAMEPRIVATESUBTREEDIRTY = 0x0C,   /* both */
    rwFRAMEPRIVATESTATIC = 0x10,         /* lives in caller memory (RwFrameInit) */
};

struct RwFrame
{
    RwObject object;      /* type rwFRAMETYPE; parent is the parent frame */
    RwLLLink dirtyLink;   /* in the dirty-frame list; meaningful only on a dirty root */
    RwMatrix matrix;      /* modelling matrix, relative to the parent */
    RwMatrix ltm;         /* local-to-world matrix; valid after synchronisation */
    RwLinkList objects;   /* attached objects' frameLinks, the last attached first */
    RwFrame *child;       /* first child, or null */
    RwFrame *next;        /* next sibling, or null */
    RwFrame *root;        /* root of the hierarchy; a root points to itself */
    /* plug-in data of frameTKList follows */
};

/* The frame list of a hierarchy: its frames in stream order. Owns the array,
 * not the frames. */
struct rwFrameList
{
    RwFrame **frames;
    RwInt32 numFrames;
};

typedef RwFrame *(*RwFrameCallBack)(RwFrame *frame, void *data);
typedef RwObject *(*RwObjectCallBack)(RwObject *object, void *data);

/* The frame plug-in registry. */
extern RwPluginRegistry frameTKList;

/* Creation and destruction. */
RwFrame *RwFrameCreate(void);             /* a clean root; NULL when no entry or a plug-in fails */
RwBool RwFrameInit(RwFrame *frame);       /* frame in caller memory; FALSE when a plug-in fails */
RwBool RwFrameDeInit(RwFrame *frame);     /* undoes RwFrameInit; TRUE */
RwBool RwFrameDestroy(RwFrame *frame);    /* TRUE; children become roots; NULL does nothing */
RwBool RwFrameDestroyHierarchy(RwFrame *frame); /* the frame and its subtree; TRUE */
RwFrame *RwFrameCloneHierarchy(RwFrame *root);  /* the copy's root, or NULL */
RwFrame *_rwFrameCloneAndLinkClones(RwFrame *root); /* clone; old frames' root points to their copy */
RwFrame *_rwFramePurgeClone(RwFrame *root);         /* puts the old hierarchy's root fields back */

/* Structure. */
RwFrame *RwFrameGetParent(const RwFrame *frame);
RwFrame *RwFrameGetRoot(const RwFrame *frame);
RwFrame *RwFrameAddChild(RwFrame *parent, RwFrame *child); /* parent; NULL when it would make a cycle */
RwFrame *RwFrameRemoveChild(RwFrame *child);               /* child; NULL when it has no parent */
RwFrame *RwFrameForAllChildren(RwFrame *frame, RwFrameCallBack callBack, void *data);
RwFrame *RwFrameForAllObjects(RwFrame *frame, RwObjectCallBack callBack, void *data);
RwInt32 RwFrameCount(RwFrame *frame); /* frames in the subtree, frame included */

/* Matrices; each transform marks the frame and returns it. */
RwMatrix *RwFrameGetMatrix(RwFrame *frame);
RwMatrix *RwFrameGetLTM(RwFrame *frame); /* brings the hierarchy's LTMs up to date first */
/* The LTM RwFrameGetLTM would give now, without synchronising: the stale LTMs on the way
 * from the root are computed into scratch, no frame or flag changes. */
const RwMatrix *RwFrameGetLTMUnsynced(RwFrame *frame, RwMatrix *scratch);
RwFrame *RwFrameTranslate(RwFrame *frame, const RwV3d *translation, RwOpCombineType combine);
RwFrame *RwFrameScale(RwFrame *frame, const RwV3d *scale, RwOpCombineType combine);
RwFrame *RwFrameTransform(RwFrame *frame, const RwMatrix *transform, RwOpCombineType combine);
RwFrame *RwFrameRotate(RwFrame *frame, const RwV3d *axis, RwReal angle, RwOpCombineType combine);
RwFrame *RwFrameSetIdentity(RwFrame *frame);
RwFrame *RwFrameOrthoNormalize(RwFrame *frame);
RwFrame *RwFrameUpdateObjects(RwFrame *frame); /* marks the frame changed */
RwUInt32 RwFrameDirty(const RwFrame *frame);   /* root's rwFRAMEPRIVATEROOTDIRTY bits */

/* Plug-ins (register before the engine starts). */
RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB); /* offset or -1 */
RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginID); /* -1 when not registered */
RwBool RwFrameValidatePlugins(const RwFrame *frame);
RwBool RwFrameSetStaticPluginsSize(RwInt32 size); /* FALSE when plug-ins are registered */
RwInt32 RwFrameRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RwFrameSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);

/* Objects on frames. */
void _rwObjectHasFrameSetFrame(void *object, RwFrame *frame); /* moves the object; marks the new frame */
void _rwObjectHasFrameReleaseFrame(void *object);             /* unlinks; for destroyers */

/* Synchronisation. */
/* RwFrameUpdateObjects for engine code already inside an engine call: the same checks and
 * marks, without a trace scope of its own. */
RwFrame *_rwFrameUpdateObjectsInScope(RwFrame *frame);
RwBool _rwFrameSyncDirty(void); /* every dirty hierarchy; TRUE */
void _rwFrameSyncHierarchyLTM(RwFrame *root); /* the LTMs of one hierarchy only */

/* Frame lists and their chunk (type 0x0E). */
rwFrameList *_rwFrameListInitialize(rwFrameList *frameList, RwFrame *frame); /* NULL on no memory */
RwBool _rwFrameListFindFrame(const rwFrameList *frameList, const RwFrame *frame, RwInt32 *npIndex);
rwFrameList *_rwFrameListDeinitialize(rwFrameList *frameList);
RwUInt32 _rwFrameListStreamGetSize(const rwFrameList *frameList);
const rwFrameList *_rwFrameListStreamWrite(const rwFrameList *frameList, RwStream *stream); /* NULL on failure */
/* Builds the frames of the chunk whose header the caller has read; NULL (nothing left
 * behind, the list empty) on failure. */
rwFrameList *_rwFrameListStreamRead(RwStream *stream, rwFrameList *frameList);

/* Module (0x403). */
void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size);  /* NULL: no free list */
void *_rwFrameClose(void *instance, RwInt32 offset, RwInt32 size);
void FrameFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
