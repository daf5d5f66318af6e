/* What the bone-hierarchy files share: the module's state, the frame
 * extension's offset, the node-flag checks and the hierarchy record's
 * allocation. Included only inside this folder (and by its tests). */
#pragma once

#include "rphanim.h"

/* The module's state, kept from open to close. */
struct rpHAnimModule
{
    RwInt32 numInstances;
    RwInt32 frameOffset;          /* of the extension inside every frame; -1 before attach */
    RwFreeList *hierarchyFreeList;
};

extern rpHAnimModule _rpHAnimModule;

/* The text reported when node flags would leave the parent stack. */
#define rpHANIMINVALIDFLAGSTEXT "Invalid hierarchy node flags."

/* The frame's extension. */
inline RpHAnimFrameExtension *_rpHAnimFrameExt(RwFrame *frame)
{
    return RWPLUGINOFFSET(RpHAnimFrameExtension, frame, _rpHAnimModule.frameOffset);
}
inline const RpHAnimFrameExtension *_rpHAnimFrameExt(const RwFrame *frame)
{
    return RWPLUGINOFFSET(const RpHAnimFrameExtension, const_cast<RwFrame *>(frame), _rpHAnimModule.frameOffset);
}

/* True when the node flags keep the parent stack in bounds: every node starts with the top
 * above the first entry and no push goes past the last. */
RwBool _rpHAnimNodeFlagsFit(const RpHAnimNodeInfo *nodes, RwInt32 numNodes);
/* True for a hierarchy cut from another: it owns neither its nodes nor its matrices. */
inline RwBool _rpHAnimIsSubHierarchy(const RpHAnimHierarchy *hierarchy)
{
    return hierarchy->parentHierarchy != hierarchy;
}

/* A new owning hierarchy with uninitialised node entries (indices, ids and flags to fill), no
 * frames and no parentFrame; null with E_RW_NOMEM. */
RpHAnimHierarchy *_rpHAnimHierarchyMake(RwInt32 numNodes, RwInt32 flags, RwInt32 maxKeyFrameSize);

/* The frame stream callbacks. */
RwStream *_rpHAnimFrameRead(RwStream *stream, RwInt32 binaryLength, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpHAnimFrameWrite(RwStream *stream, RwInt32 binaryLength, const void *object, RwInt32 offset,
                             RwInt32 size);
RwInt32 _rpHAnimFrameSize(const void *object, RwInt32 offset, RwInt32 size);
