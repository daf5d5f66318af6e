/* Frames: creation, destruction, cloning, the hierarchy's structure, matrix
 * changes and marking, plug-ins and objects on frames.
 *
 * Invariants kept by every function here: all frames of a hierarchy share
 * the same root; a root has no parent; only roots are linked in the dirty
 * list, and a root is linked exactly while it carries rwFRAMEPRIVATEROOTDIRTY
 * bits. Operations that would break them (a cycle, a child left pointing at
 * a freed root, a partial clone destroyed through links it never had) are
 * refused or repaired rather than carried out. */
#include "baframepriv.h"

#include "rwmodules.h"

RwModuleInfo frameModule;
RwPluginRegistry frameTKList = rwPLUGINREGISTRYINIT(sizeof(RwFrame));

extern const RwInt32 _rwFrameModuleDataSize = sizeof(rwFrameGlobals);

static RwFreeList frameFreeListRecord;
static RwInt32 frameFreeListBlockSize = 50;
static RwInt32 frameFreeListPreallocBlocks = 1;

/* Checks every public frame function makes of a frame argument. Without the
 * module open there is no free list and no dirty list to touch. */
#define RWFRAMECHECK(f, failure)                         \
    do {                                                 \
        RWASSERTRET(frameModule.numInstances, failure);  \
        RWASSERTRET(f, failure);                         \
        RWASSERT(RWFRAMEALIGNMENT(f));                   \
        RWASSERT((((const RwObject *)(f))->type)==(0));  \
    } while (0)

static void FrameMarkRootDirty(RwFrame *root)
{
    if (!(rwObjectGetPrivateFlags(root) & rwFRAMEPRIVATEROOTDIRTY))
        rwLinkListAddLLLink(&RWSRCGLOBAL(dirtyFrameList), &root->dirtyLink);
    rwObjectSetPrivateFlags(root, rwObjectGetPrivateFlags(root) | rwFRAMEPRIVATEROOTDIRTY);
}

/* Sets root in frame and its whole subtree. Siblings are walked in a loop and
 * only children recurse, so the depth is the hierarchy's. */
static void rwSetHierarchyRoot(RwFrame *frame, RwFrame *root)
{
    RWASSERT(frame);
    RWASSERT(root);
    RWASSERT(RWFRAMEALIGNMENT(root));
    frame->root = root;
    for (RwFrame *child = frame->child; child; child = child->next)
        rwSetHierarchyRoot(child, root);
}

/* TRUE when candidate is frame or one of its ancestors. */
static RwBool rwFrameIsAParentOf(const RwFrame *candidate, const RwFrame *frame)
{
    for (const RwFrame *f = frame; f; f = static_cast<const RwFrame *>(rwObjectGetParent(f)))
        if (f == candidate)
            return TRUE;
    return FALSE;
}

/* ---- Creation and destruction ---- */

/* Fields of a new frame, then its plug-ins; NULL when a constructor failed
 * (the registry has undone the ones before it). */
static RwFrame *_rwFrameInit(RwFrame *frame)
{
    RWFUNCTION();
    RWASSERTRET(frame, static_cast<RwFrame *>(nullptr));
    rwObjectInitialize(frame, rwFRAMETYPE, 0);
    rwLLLinkInitialize(&frame->dirtyLink);
    rwLinkListInitialize(&frame->objects);
    frame->matrix.flags = rwMATRIXTYPEORTHONORMAL;
    RwMatrixSetIdentity(&frame->matrix);
    frame->ltm.flags = rwMATRIXTYPEORTHONORMAL;
    RwMatrixSetIdentity(&frame->ltm);
    frame->child = nullptr;
    frame->next = nullptr;
    frame->root = frame;
    if (!_rwPluginRegistryInitObject(&frameTKList, frame))
        return nullptr;
    return frame;
}

/* Makes a former child the root of its own subtree, clean of its old
 * hierarchy, and marks it so its LTMs are recomputed as a root's. */
static void FrameMakeRoot(RwFrame *child)
{
    rwObjectSetParent(child, nullptr);
    child->next = nullptr;
    rwSetHierarchyRoot(child, child);
    RwFrameUpdateObjects(child);
}

static void _rwFrameDeInit(RwFrame *frame)
{
    RWFUNCTION();
    RWASSERTRET(frame);
    _rwPluginRegistryDeInitObject(&frameTKList, frame);
    if (rwObjectGetParent(frame))
        RwFrameRemoveChild(frame);
    if (rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATEROOTDIRTY)
        rwLinkListRemoveLLLink(&frame->dirtyLink);
    /* Left as they were, the children would keep the freed frame as their
     * root and a sibling chain into the other orphans. */
    RwFrame *child = frame->child;
    frame->child = nullptr;
    while (child) {
        RwFrame *next = child->next;
        RWASSERT((((const RwObject *)(child))->type)==(0));
        FrameMakeRoot(child);
        child = next;
    }
}

RwFrame *RwFrameCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(frameModule.numInstances, static_cast<RwFrame *>(nullptr));
    auto *frame = static_cast<RwFrame *>(RwFreeListAlloc(RWFRAMEGLOBAL(frames)));
    if (!frame)
        return nullptr;
    RWASSERT(RWFREELISTALIGNED(frame, RWFRAMEGLOBAL(frames)));
    if (!_rwFrameInit(frame)) {
        RwFreeListFree(RWFRAMEGLOBAL(frames), frame);
        return nullptr;
    }
    return frame;
}

RwBool RwFrameInit(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWASSERTRET(frameModule.numInstances, FALSE);
    RWASSERTRET(frame, FALSE);
    RWASSERT(RWFRAMEALIGNMENT(frame));
    RWASSERT(frameTKList.staticAlloc);
    if (!_rwFrameInit(frame))
        return FALSE;
    rwObjectSetPrivateFlags(frame, rwObjectGetPrivateFlags(frame) | rwFRAMEPRIVATESTATIC);
    return TRUE;
}

RwBool RwFrameDeInit(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, FALSE);
    RWASSERT(frameTKList.staticAlloc);
    _rwFrameDeInit(frame);
    return TRUE;
}

RwBool RwFrameDestroy(RwFrame *frame)
{
    RWAPIFUNCTION();
    if (!frame)
        return TRUE;
    RWFRAMECHECK(frame, FALSE);
    /* Caller memory cannot go to the free list. */
    RWASSERTRET(!(rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATESTATIC), FALSE);
    _rwFrameDeInit(frame);
    RwFreeListFree(RWFRAMEGLOBAL(frames), frame);
    return TRUE;
}

/* Destroys a frame whose plug-ins were constructed, after its children. */
static void rwFrameDestroyRecurseDestroyLeaf(RwFrame *frame)
{
    _rwPluginRegistryDeInitObject(&frameTKList, frame);
    if (rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATEROOTDIRTY)
        rwLinkListRemoveLLLink(&frame->dirtyLink);
    RWASSERT(!(rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATESTATIC));
    if (!(rwObjectGetPrivateFlags(frame) & rwFRAMEPRIVATESTATIC))
        RwFreeListFree(RWFRAMEGLOBAL(frames), frame);
}

/* Children before their parents; the next sibling is read before a subtree goes. */
static void rwFrameDestroyRecurse(RwFrame *frame)
{
    RwFrame *child = frame->child;
    while (child) {
        RwFrame *next = child->next;
        rwFrameDestroyRecurse(child);
        child = next;
    }
    rwFrameDestroyRecurseDestroyLeaf(frame);
}

RwBool RwFrameDestroyHierarchy(RwFrame *frame)
{
    RWAPIFUNCTION();
    if (!frame)
        return TRUE;
    RWFRAMECHECK(frame, FALSE);
    /* A parent must not keep a freed child. */
    if (rwObjectGetParent(frame))
        RwFrameRemoveChild(frame);
    rwFrameDestroyRecurse(frame);
    return TRUE;
}

/* ---- Cloning ---- */

/* Releases a frame whose plug-ins were never constructed, with the copied
 * children already hanging on it (those were constructed). */
static void FrameCloneDiscard(RwFrame *newFrame)
{
    RwFrame *child = newFrame->child;
    while (child) {
        RwFrame *next = child->next;
        rwFrameDestroyRecurse(child);
        child = next;
    }
    RwFreeListFree(RWFRAMEGLOBAL(frames), newFrame);
}

static RwFrame *rwFrameCloneRecurse(RwFrame *oldFrame, RwFrame *newRoot)
{
    auto *newFrame = static_cast<RwFrame *>(RwFreeListAlloc(RWFRAMEGLOBAL(frames)));
    if (!newFrame)
        return nullptr;
    RWASSERT(RWFREELISTALIGNED(newFrame, RWFRAMEGLOBAL(frames)));
    if (!newRoot) {
        newRoot = newFrame;
        RWASSERT(RWFRAMEALIGNMENT(newRoot));
    }
    newFrame->object.type = oldFrame->object.type;
    newFrame->object.subType = oldFrame->object.subType;
    newFrame->object.flags = oldFrame->object.flags;
    /* Only the changed-frame bits travel: the copy is in no dirty list and
     * lives in free-list memory. */
    newFrame->object.privateFlags =
        static_cast<RwUInt8>(oldFrame->object.privateFlags & rwFRAMEPRIVATESUBTREEDIRTY);
    newFrame->object.parent = nullptr;
    rwLLLinkInitialize(&newFrame->dirtyLink);
    rwLinkListInitialize(&newFrame->objects);
    RwMatrixCopy(&newFrame->matrix, &oldFrame->matrix);
    newFrame->ltm.flags = rwMATRIXTYPEORTHONORMAL;
    RwMatrixSetIdentity(&newFrame->ltm); /* recomputed at the next synchronisation */
    newFrame->child = nullptr;
    newFrame->next = nullptr;
    newFrame->root = newRoot;

    oldFrame->root = newFrame;

    for (RwFrame *oldChild = oldFrame->child; oldChild; oldChild = oldChild->next) {
        RwFrame *newChild = rwFrameCloneRecurse(oldChild, newRoot);
        if (!newChild) {
            FrameCloneDiscard(newFrame);
            return nullptr;
        }
        newChild->next = newFrame->child;
        newFrame->child = newChild;
        rwObjectSetParent(newChild, newFrame);
    }

    if (!_rwPluginRegistryInitObject(&frameTKList, newFrame)) {
        FrameCloneDiscard(newFrame);
        return nullptr;
    }
    _rwPluginRegistryCopyObject(&frameTKList, newFrame, oldFrame);
    return newFrame;
}

RwFrame *_rwFrameCloneAndLinkClones(RwFrame *root)
{
    RWFUNCTION();
    RWFRAMECHECK(root, static_cast<RwFrame *>(nullptr));
    RwFrame *clone = rwFrameCloneRecurse(root, nullptr);
    if (clone) {
        rwObjectSetPrivateFlags(clone, rwObjectGetPrivateFlags(clone) & ~rwFRAMEPRIVATEROOTDIRTY);
        RwFrameUpdateObjects(clone);
    }
    return clone;
}

RwFrame *_rwFramePurgeClone(RwFrame *root)
{
    RWFUNCTION();
    RWFRAMECHECK(root, root);
    auto *parent = static_cast<RwFrame *>(rwObjectGetParent(root));
    rwSetHierarchyRoot(root, parent ? parent->root : root);
    return root;
}

RwFrame *RwFrameCloneHierarchy(RwFrame *root)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(root, static_cast<RwFrame *>(nullptr));
    RwFrame *clone = _rwFrameCloneAndLinkClones(root);
    _rwFramePurgeClone(root);
    return clone;
}

/* ---- Structure ---- */

RwFrame *RwFrameGetParent(const RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    return static_cast<RwFrame *>(rwObjectGetParent(frame));
}

RwFrame *RwFrameGetRoot(const RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    return frame->root;
}

RwFrame *RwFrameAddChild(RwFrame *parent, RwFrame *child)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(parent, static_cast<RwFrame *>(nullptr));
    RWFRAMECHECK(child, static_cast<RwFrame *>(nullptr));
    /* A child that is the parent or one of its ancestors would close a cycle
     * that every later walk follows forever. */
    RWASSERTRET(!rwFrameIsAParentOf(child, parent), static_cast<RwFrame *>(nullptr));
    if (rwObjectGetParent(child))
        RwFrameRemoveChild(child);
    RWASSERT(child->root == child);

    child->next = parent->child;
    parent->child = child;
    rwObjectSetParent(child, parent);
    rwSetHierarchyRoot(child, parent->root);

    /* Its hierarchy is now represented by the new root's entry. */
    if (rwObjectGetPrivateFlags(child) & rwFRAMEPRIVATEROOTDIRTY) {
        rwLinkListRemoveLLLink(&child->dirtyLink);
        rwObjectSetPrivateFlags(child, rwObjectGetPrivateFlags(child) & ~rwFRAMEPRIVATEROOTDIRTY);
    }
    RwFrameUpdateObjects(child);
    return parent;
}

RwFrame *RwFrameRemoveChild(RwFrame *child)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(child, static_cast<RwFrame *>(nullptr));
    auto *parent = static_cast<RwFrame *>(rwObjectGetParent(child));
    RWASSERTRET(RwFrameGetParent(child), static_cast<RwFrame *>(nullptr));

    if (parent->child == child) {
        parent->child = child->next;
    } else {
        RwFrame *sibling = parent->child;
        while (sibling && sibling->next != child)
            sibling = sibling->next;
        RWASSERT(sibling);
        if (sibling)
            sibling->next = child->next;
    }
    FrameMakeRoot(child);
    return child;
}

RwFrame *RwFrameForAllChildren(RwFrame *frame, RwFrameCallBack callBack, void *data)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, frame);
    RWASSERTRET(callBack, frame);
    RwFrame *child = frame->child;
    while (child) {
        RwFrame *next = child->next;
        if (!callBack(child, data))
            break;
        child = next;
    }
    return frame;
}

RwFrame *RwFrameForAllObjects(RwFrame *frame, RwObjectCallBack callBack, void *data)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, frame);
    RWASSERTRET(callBack, frame);
    RwLLLink *link = rwLinkListGetFirstLLLink(&frame->objects);
    RwLLLink *const end = rwLinkListGetTerminator(&frame->objects);
    while (link != end) {
        RwLLLink *next = rwLLLinkGetNext(link);
        RwObjectHasFrame *object = rwLLLinkGetData(link, RwObjectHasFrame, frameLink);
        if (!callBack(&object->object, data))
            break;
        link = next;
    }
    return frame;
}

static RwInt32 FrameCountRecurse(const RwFrame *frame)
{
    RwInt32 count = 1;
    for (const RwFrame *child = frame->child; child; child = child->next)
        count += FrameCountRecurse(child);
    return count;
}

RwInt32 RwFrameCount(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, 0);
    return FrameCountRecurse(frame);
}

/* ---- Matrices ---- */

RwMatrix *RwFrameGetMatrix(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwMatrix *>(nullptr));
    return &frame->matrix;
}

RwMatrix *RwFrameGetLTM(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwMatrix *>(nullptr));
    if (rwObjectGetPrivateFlags(frame->root) & rwFRAMEPRIVATEROOTDIRTYLTM)
        _rwFrameSyncHierarchyLTM(frame->root);
    return &frame->ltm;
}

RwFrame *RwFrameTranslate(RwFrame *frame, const RwV3d *translation, RwOpCombineType combine)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    RWASSERTRET(translation, frame);
    RwMatrixTranslate(&frame->matrix, translation, combine);
    _rwFrameUpdateObjectsInScope(frame);
    return frame;
}

RwFrame *RwFrameScale(RwFrame *frame, const RwV3d *scale, RwOpCombineType combine)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    RWASSERTRET(scale, frame);
    RwMatrixScale(&frame->matrix, scale, combine);
    _rwFrameUpdateObjectsInScope(frame);
    return frame;
}

RwFrame *RwFrameTransform(RwFrame *frame, const RwMatrix *transform, RwOpCombineType combine)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    RWASSERTRET(transform, frame);
    RwMatrixTransform(&frame->matrix, transform, combine);
    _rwFrameUpdateObjectsInScope(frame);
    return frame;
}

RwFrame *RwFrameRotate(RwFrame *frame, const RwV3d *axis, RwReal angle, RwOpCombineType combine)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    RWASSERTRET(axis, frame);
    RwMatrixRotate(&frame->matrix, axis, angle, combine);
    _rwFrameUpdateObjectsInScope(frame);
    return frame;
}

RwFrame *RwFrameSetIdentity(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    RwMatrixSetIdentity(&frame->matrix);
    _rwFrameUpdateObjectsInScope(frame);
    return frame;
}

RwFrame *RwFrameOrthoNormalize(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, static_cast<RwFrame *>(nullptr));
    RwMatrixOrthoNormalize(&frame->matrix, &frame->matrix);
    _rwFrameUpdateObjectsInScope(frame);
    return frame;
}

/* RwFrameUpdateObjects's body: its checks, reported under its name, without a trace scope. */
RwFrame *_rwFrameUpdateObjectsInScope(RwFrame *frame)
{
    static const RwChar funcName[] = "RwFrameUpdateObjects";
    RWASSERTRETIN(funcName, frameModule.numInstances, static_cast<RwFrame *>(nullptr));
    RWASSERTRETIN(funcName, frame, static_cast<RwFrame *>(nullptr));
    RWASSERTIN(funcName, RWFRAMEALIGNMENT(frame));
    RWASSERTIN(funcName, (((const RwObject *)(frame))->type)==(0));
    FrameMarkRootDirty(frame->root);
    rwObjectSetPrivateFlags(frame, rwObjectGetPrivateFlags(frame) | rwFRAMEPRIVATESUBTREEDIRTY);
    return frame;
}

RwFrame *RwFrameUpdateObjects(RwFrame *frame)
{
    RWAPIFUNCTION();
    return _rwFrameUpdateObjectsInScope(frame);
}

RwUInt32 RwFrameDirty(const RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, 0u);
    return rwObjectGetPrivateFlags(frame->root) & rwFRAMEPRIVATEROOTDIRTY;
}

/* ---- Plug-ins ---- */

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    RWASSERT(!frameModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistryAddPlugin(&frameTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&frameTKList, pluginID);
}

RwBool RwFrameValidatePlugins(const RwFrame *frame)
{
    RWAPIFUNCTION();
    RWFRAMECHECK(frame, FALSE);
    return _rwPluginRegistryValidateObject(&frameTKList, frame);
}

RwBool RwFrameSetStaticPluginsSize(RwInt32 size)
{
    RWAPIFUNCTION();
    RWASSERT(!frameModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistrySetStaticPluginsSize(&frameTKList, (size + 3) & ~3);
}

/* ---- Objects on frames ---- */

void _rwObjectHasFrameSetFrame(void *object, RwFrame *frame)
{
    RWFUNCTION();
    RWASSERTRET(object);
    auto *hasFrame = static_cast<RwObjectHasFrame *>(object);
    if (rwObjectGetParent(hasFrame))
        rwLinkListRemoveLLLink(&hasFrame->frameLink);
    rwObjectSetParent(hasFrame, frame);
    if (frame) {
        rwLinkListAddLLLink(&frame->objects, &hasFrame->frameLink);
        RwFrameUpdateObjects(frame);
    }
}

void _rwObjectHasFrameReleaseFrame(void *object)
{
    RWFUNCTION();
    RWASSERTRET(object);
    auto *hasFrame = static_cast<RwObjectHasFrame *>(object);
    if (rwObjectGetParent(hasFrame))
        rwLinkListRemoveLLLink(&hasFrame->frameLink);
}

/* ---- Module ---- */

void FrameFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    frameFreeListBlockSize = blockSize;
    frameFreeListPreallocBlocks = numBlocksToPrealloc;
}

void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    frameModule.globalsOffset = offset;
    RWFRAMEGLOBAL(frames) =
        RwFreeListCreateAndPreallocateSpace(frameTKList.sizeOfStruct, frameFreeListBlockSize, alignof(RwFrame),
                                            frameFreeListPreallocBlocks, &frameFreeListRecord);
    if (!RWFRAMEGLOBAL(frames))
        return nullptr;
    rwLinkListInitialize(&RWSRCGLOBAL(dirtyFrameList));
    frameModule.numInstances++;
    return instance;
}

void *_rwFrameClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RWFRAMEGLOBAL(frames)) {
        RwFreeListDestroy(RWFRAMEGLOBAL(frames));
        RWFRAMEGLOBAL(frames) = nullptr;
    }
    frameModule.numInstances--;
    return instance;
}
