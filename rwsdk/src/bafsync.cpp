/* Frame synchronisation: brings the marked hierarchies up to date.
 *
 * _rwFrameSyncDirty walks the engine's dirty-frame list: for each dirty root
 * it recomputes the stale LTMs (a changed frame's and its whole subtree's)
 * and calls the sync callback of every object on every frame of the
 * hierarchy. _rwFrameSyncHierarchyLTM refreshes only the LTMs of one
 * hierarchy, on demand, leaving its objects to be told at the next full
 * synchronisation, so no LTM is computed twice.
 *
 * The list is taken off the engine into a local head before the walk, and
 * each frame's bits are cleared before its callbacks run: a mark made from a
 * callback therefore lands in the fresh list and is honoured at the next
 * synchronisation instead of being lost with the emptied list. Every product
 * and copy here runs inside an engine call, through the matrix module's
 * in-scope entries (its checks, no trace scope per frame). */
#include "baframepriv.h"

/* Calls the sync callback of each object on the frame, the last attached
 * first; the next link is read first so a callback may detach its own object. */
static void FrameSyncObjects(RwFrame *frame)
{
    RwLLLink *link = rwLinkListGetFirstLLLink(&frame->objects);
    RwLLLink *const end = rwLinkListGetTerminator(&frame->objects);
    while (link != end) {
        RwLLLink *next = rwLLLinkGetNext(link);
        RwObjectHasFrame *object = rwLLLinkGetData(link, RwObjectHasFrame, frameLink);
        if (object->syncCallback)
            object->syncCallback(object);
        link = next;
    }
}

/* ltm = matrix × parent's ltm. */
static void FrameComputeLTM(RwFrame *frame)
{
    const auto *parent = static_cast<const RwFrame *>(rwObjectGetParent(frame));
    _rwMatrixMultiplyInScope(&frame->ltm, &frame->matrix, &parent->ltm);
}

/* Siblings in a loop, children by recursion: depth first, a frame before its
 * children, children before the next sibling. inherited carries
 * rwFRAMEPRIVATESUBTREESYNCLTM down from a changed ancestor. */
static void FrameSyncHierarchyRecurse(RwFrame *frame, RwUInt32 inherited)
{
    for (RwFrame *f = frame; f; f = f->next) {
        RWASSERT((((const RwObject *)(f))->type)==(0));
        const RwUInt32 access = rwObjectGetPrivateFlags(f) | inherited;
        rwObjectSetPrivateFlags(f, rwObjectGetPrivateFlags(f) & ~rwFRAMEPRIVATESUBTREEDIRTY);
        if (access & rwFRAMEPRIVATESUBTREESYNCLTM)
            FrameComputeLTM(f);
        FrameSyncObjects(f);
        FrameSyncHierarchyRecurse(f->child, access & rwFRAMEPRIVATESUBTREESYNCLTM);
    }
}

/* The LTMs are already valid (the root only awaits its objects). */
static void FrameSyncHierarchyRecurseNoLTM(RwFrame *frame)
{
    for (RwFrame *f = frame; f; f = f->next) {
        RWASSERT((((const RwObject *)(f))->type)==(0));
        RWASSERT(!(rwObjectGetPrivateFlags(f) & rwFRAMEPRIVATESUBTREESYNCLTM));
        rwObjectSetPrivateFlags(f, rwObjectGetPrivateFlags(f) & ~rwFRAMEPRIVATESUBTREEDIRTYOBJ);
        FrameSyncObjects(f);
        FrameSyncHierarchyRecurseNoLTM(f->child);
    }
}

static void FrameSyncHierarchy(RwFrame *frame)
{
    RWASSERTRET(frame);
    RWASSERT((((const RwObject *)(frame))->type)==(0));
    RWASSERT(frame->root == frame);
    const RwUInt32 flags = rwObjectGetPrivateFlags(frame);
    /* Clean before any callback runs; rwFRAMEPRIVATESTATIC stays. */
    rwObjectSetPrivateFlags(frame, flags & 0xF0);
    if (flags & rwFRAMEPRIVATEROOTDIRTYLTM) {
        if (flags & rwFRAMEPRIVATESUBTREESYNCLTM)
            _rwMatrixCopyInScope(&frame->ltm, &frame->matrix);
        FrameSyncObjects(frame);
        FrameSyncHierarchyRecurse(frame->child, flags & rwFRAMEPRIVATESUBTREESYNCLTM);
    } else {
        FrameSyncObjects(frame);
        FrameSyncHierarchyRecurseNoLTM(frame->child);
    }
}

RwBool _rwFrameSyncDirty(void)
{
    RWFUNCTION();
    RwLinkList *dirty = &RWSRCGLOBAL(dirtyFrameList);
    if (rwLinkListEmpty(dirty))
        return TRUE;

    /* Move every waiting root into a local list and leave the engine's empty. */
    RwLinkList pending;
    pending.link.next = dirty->link.next;
    pending.link.prev = dirty->link.prev;
    pending.link.next->prev = &pending.link;
    pending.link.prev->next = &pending.link;
    rwLinkListInitialize(dirty);

    /* Newest first. Each root leaves the local list before it is processed, so
     * callbacks that relink it, or unlink a root still waiting, keep both lists whole. */
    while (!rwLinkListEmpty(&pending)) {
        RwLLLink *link = rwLinkListGetFirstLLLink(&pending);
        rwLinkListRemoveLLLink(link);
        rwLLLinkInitialize(link);
        FrameSyncHierarchy(rwLLLinkGetData(link, RwFrame, dirtyLink));
    }
    return TRUE;
}

static void FrameSyncHierarchyLTMRecurse(RwFrame *frame, RwUInt32 inherited)
{
    for (RwFrame *f = frame; f; f = f->next) {
        RWASSERT((((const RwObject *)(f))->type)==(0));
        const RwUInt32 access = rwObjectGetPrivateFlags(f) | inherited;
        if (access & rwFRAMEPRIVATESUBTREESYNCLTM) {
            FrameComputeLTM(f);
            rwObjectSetPrivateFlags(f, rwObjectGetPrivateFlags(f) & ~rwFRAMEPRIVATESUBTREESYNCLTM);
        }
        FrameSyncHierarchyLTMRecurse(f->child, access & rwFRAMEPRIVATESUBTREESYNCLTM);
    }
}

/* Frames deeper than this are synchronised instead. */
#define rwFRAMELTMCHAINDEPTH 64

/* The same products as FrameSyncHierarchyLTMRecurse on the frames from the root down to
 * frame, in the same order and with the same rule for which are stale, but into locals: a
 * caller that reads a few LTMs of a hierarchy it is about to change again spends no products
 * on the others, and the later synchronisation still finds every mark. */
const RwMatrix *RwFrameGetLTMUnsynced(RwFrame *frame, RwMatrix *scratch)
{
    RWAPIFUNCTION();
    RWASSERTRET(frame, static_cast<const RwMatrix *>(nullptr));
    RWASSERTRET(scratch, static_cast<const RwMatrix *>(nullptr));
    RWASSERT((((const RwObject *)(frame))->type)==(0));
    if (!(rwObjectGetPrivateFlags(frame->root) & rwFRAMEPRIVATEROOTDIRTYLTM))
        return &frame->ltm;

    RwFrame *chain[rwFRAMELTMCHAINDEPTH];
    RwInt32 count = 0;
    for (RwFrame *f = frame; f; f = static_cast<RwFrame *>(rwObjectGetParent(f))) {
        if (count == rwFRAMELTMCHAINDEPTH)
            return RwFrameGetLTM(frame);
        chain[count++] = f;
    }
    RwFrame *root = chain[count - 1];
    RWASSERT(frame->root == root);

    /* Stale LTMs alternate between two locals (a product never writes its source). */
    RwMatrix work[2];
    RwInt32 next = 0;
    RwUInt32 inherited = rwObjectGetPrivateFlags(root) & rwFRAMEPRIVATESUBTREESYNCLTM;
    const RwMatrix *ltm = &root->ltm;
    if (inherited) {
        _rwMatrixCopyInScope(&work[next], &root->matrix);
        ltm = &work[next];
        next ^= 1;
    }
    for (RwInt32 i = count - 2; i >= 0; i--) {
        RwFrame *f = chain[i];
        inherited = (rwObjectGetPrivateFlags(f) | inherited) & rwFRAMEPRIVATESUBTREESYNCLTM;
        if (inherited) {
            _rwMatrixMultiplyInScope(&work[next], &f->matrix, ltm);
            ltm = &work[next];
            next ^= 1;
        } else {
            ltm = &f->ltm;
        }
    }
    /* inherited now tells whether frame's own LTM is stale. */
    if (!inherited)
        return &frame->ltm;
    *scratch = *ltm;
    return scratch;
}

void _rwFrameSyncHierarchyLTM(RwFrame *frame)
{
    RWFUNCTION();
    RWASSERTRET(frame);
    RWASSERT((((const RwObject *)(frame))->type)==(0));
    RWASSERT(frame->root == frame);
    const RwUInt32 flags = rwObjectGetPrivateFlags(frame);
    if (flags & rwFRAMEPRIVATESUBTREESYNCLTM)
        _rwMatrixCopyInScope(&frame->ltm, &frame->matrix);
    FrameSyncHierarchyLTMRecurse(frame->child, flags);
    /* The objects are still owed their callbacks: the root stays listed with ROOTDIRTYOBJ. */
    rwObjectSetPrivateFlags(frame, flags & 0xFA);
}
