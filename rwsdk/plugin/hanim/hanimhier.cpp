/* Hierarchies: making them (from arrays, from another hierarchy, as a
 * sub-hierarchy), destroying them, attaching frames and forwarding the
 * animation calls to their interpolators.
 *
 * The matrix array is 16-byte aligned inside a block 15 bytes larger and
 * starts as identities.
 * Node flags are checked before a hierarchy is made from them: the walk that
 * builds matrices may not start a node with the stack at its first entry nor
 * push past its 32nd. A sub-hierarchy's node count comes from walking the
 * parent's flags from its start node until its subtree closes, and stops at
 * the parent's last node: a subtree that never closes is refused. */
#include "hanimpriv.h"

#include <cstdint>
#include <cstring>

namespace
{

/* The text of a failed creation's node-flag check, for the asserting callers. */
void ReportInvalidFlags(const RwChar *funcName)
{
    RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, funcName, rpHANIMINVALIDFLAGSTEXT);
}

// Expects a hierarchy that owns its arrays. A sub-hierarchy points into its parent's arrays and
// must not come here. The matrix block is released through pMatrixArrayUnaligned, since
// pMatrixArray may lie up to 15 bytes past the address RwMalloc returned. Null pointers are
// skipped, so a half-made hierarchy can be passed too.
void FreeArrays(RpHAnimHierarchy *hierarchy)
{
    if (hierarchy->pMatrixArrayUnaligned)
        RwFree(hierarchy->pMatrixArrayUnaligned);
    if (hierarchy->pNodeInfo)
        RwFree(hierarchy->pNodeInfo);
}

// Takes a record from the module's free list and returns it zeroed, or null when the list yields
// none. The caller owns it and must hand it back with RwFreeListFree if a later step of the
// creation fails.
RpHAnimHierarchy *TakeRecord(void)
{
    RWFUNCTION();
    RWASSERTRET(_rpHAnimModule.hierarchyFreeList, nullptr);
    auto *hierarchy = static_cast<RpHAnimHierarchy *>(RwFreeListAlloc(_rpHAnimModule.hierarchyFreeList));
    if (!hierarchy)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RpHAnimHierarchy)));
        return nullptr;
    }
    // The zeros matter to the failure paths: FreeArrays tells an array that was never allocated by
    // its null pointer, and RpHAnimHierarchyDestroy tests parentFrame in the same way.
    std::memset(hierarchy, 0, sizeof(*hierarchy));
    // A new record is its own parent and has no parent matrix, which is the state of a whole
    // hierarchy. RpHAnimHierarchyCreateSubHierarchy overwrites both fields.
    hierarchy->parentHierarchy = hierarchy;
    hierarchy->rootParentOffset = -1;
    return hierarchy;
}

/* Nodes in the subtree at startNode: its root, then every node until the subtree closes. 0 when
 * it never closes before the last node. */
RwInt32 SubtreeNodeCount(const RpHAnimHierarchy *parent, RwInt32 startNode)
{
    // A start node that pops is a leaf, so the subtree is that node alone, whether or not it also
    // pushes.
    if (parent->pNodeInfo[startNode].flags & rpHANIMPOPPARENTMATRIX)
        return 1;
    // The start node's own push is left out of the count, because it announces a sibling outside
    // the subtree. With flags push, push, pop, pop from the start node on, depth goes 1, 2, 1, 0
    // and the result is 4 nodes.
    RwInt32 depth = 1;
    for (RwInt32 i = startNode + 1; i < parent->numNodes; i++)
    {
        const RwInt32 flags = parent->pNodeInfo[i].flags;
        // The push is counted before the pop, so a childless node with a later sibling, which
        // carries both flags, leaves depth unchanged and cannot close the subtree by itself.
        if (flags & rpHANIMPUSHPARENTMATRIX)
            depth++;
        if (flags & rpHANIMPOPPARENTMATRIX)
            depth--;
        if (depth == 0)
            return i - startNode + 1;
    }
    return 0;
}

/* The index of the parent of node startNode, replaying the nodes before it; -2 when the flags
 * leave the stack on the way. */
RwInt32 RootParentIndex(const RpHAnimHierarchy *parent, RwInt32 startNode)
{
    RwInt32 stack[rpHANIMMATRIXSTACKHEIGHT];
    RwInt32 depth = 0;
    RwInt32 current = -1;
    for (RwInt32 i = 0; i < startNode; i++)
    {
        const RwInt32 flags = parent->pNodeInfo[i].flags;
        if (flags & rpHANIMPUSHPARENTMATRIX)
        {
            // depth counts from 0 where the matrix walk's top counts from 1, because that walk
            // keeps the hierarchy's own parent in its first entry. The limit here is therefore 31
            // saved parents, one below the stack height.
            if (depth >= rpHANIMMATRIXSTACKHEIGHT - 1)
                return -2;
            stack[depth++] = current;
        }
        if (flags & rpHANIMPOPPARENTMATRIX)
        {
            // A pop with nothing saved would end the whole walk, yet startNode is still to come,
            // so the flags are refused.
            if (depth == 0)
                return -2;
            current = stack[--depth];
        }
        else
            current = i;
    }
    return current;
}

/* Calls back for parentFrame and every frame below it, without recursion. */
template <typename Visit> void ForFrameTree(RwFrame *root, Visit visit)
{
    RwFrame *frame = root;
    while (frame)
    {
        visit(frame);
        if (frame->child)
        {
            frame = frame->child;
            continue;
        }
        // The test against root stops the climb at the starting frame, so neither root's own
        // siblings nor its parents are visited.
        while (frame != root && !frame->next)
            frame = static_cast<RwFrame *>(rwObjectGetParent(frame));
        if (frame == root)
            break;
        frame = frame->next;
    }
}

} // namespace

// Replays only the height of the stack, with the same limits as the matrix walk, and touches no
// matrices. An empty range passes, so a caller for whom zero nodes is an error must test for that
// itself.
RwBool _rpHAnimNodeFlagsFit(const RpHAnimNodeInfo *nodes, RwInt32 numNodes)
{
    /* The top starts at the second entry, as in the matrix walk. */
    RwInt32 top = 1;
    for (RwInt32 i = 0; i < numNodes; i++)
    {
        // Tested on entry to a node, not at the pop, so the last node may bring top down to 0. A
        // single popping node passes, while the same node followed by another is refused.
        if (top <= 0)
            return FALSE;
        // A node with both flags takes the default case and leaves top alone: its push and pop
        // cancel out.
        switch (nodes[i].flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX))
        {
        case rpHANIMPOPPARENTMATRIX:
            top--;
            break;
        case rpHANIMPUSHPARENTMATRIX:
            // Starting from 1, 31 open pushes bring top to 32. One more would write past the
            // stack's last entry.
            if (top >= rpHANIMMATRIXSTACKHEIGHT)
                return FALSE;
            top++;
            break;
        default:
            break;
        }
    }
    return TRUE;
}

// Allocates the record, the interpolator, the matrices if wanted and the node records, in that
// order, and each failure releases what came before it. The node records are returned unfilled, so
// the caller must write them before anything reads the hierarchy.
RpHAnimHierarchy *_rpHAnimHierarchyMake(RwInt32 numNodes, RwInt32 flags, RwInt32 maxKeyFrameSize)
{
    RWFUNCTION();
    RWASSERTRET(numNodes >= 1, nullptr);
    RpHAnimHierarchy *hierarchy = TakeRecord();
    if (!hierarchy)
        return nullptr;
    hierarchy->flags = flags;
    hierarchy->numNodes = numNodes;
    hierarchy->currentAnim = RtAnimInterpolatorCreate(numNodes, maxKeyFrameSize);
    if (!hierarchy->currentAnim)
    {
        RwFreeListFree(_rpHAnimModule.hierarchyFreeList, hierarchy);
        return nullptr;
    }
    // Without matrices both array pointers stay null, and RpHAnimHierarchyUpdateMatrices then
    // writes its results into the frames only.
    if (!(flags & rpHANIMHIERARCHYNOMATRICES))
    {
        const size_t bytes = sizeof(RwMatrix) * static_cast<size_t>(numNodes) + 15;
        hierarchy->pMatrixArrayUnaligned = RwMalloc(bytes);
        if (!hierarchy->pMatrixArrayUnaligned)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
            RtAnimInterpolatorDestroy(hierarchy->currentAnim);
            RwFreeListFree(_rpHAnimModule.hierarchyFreeList, hierarchy);
            return nullptr;
        }
        const auto address = reinterpret_cast<std::uintptr_t>(hierarchy->pMatrixArrayUnaligned);
        // Rounds up to the next multiple of 16. A block at 0x1008 gives 0x1017, which masks down
        // to 0x1010, using 8 of the 15 spare bytes. An address already aligned is kept.
        hierarchy->pMatrixArray = reinterpret_cast<RwMatrix *>((address + 15) & ~static_cast<std::uintptr_t>(15));
        /* The skin may read the array before the first build (a figure drawn
         * before its first update): it holds identities, each flagged so,
         * never the block's old bytes, whose flag words could claim an
         * identity the product would then take on trust. */
        for (RwInt32 i = 0; i < numNodes; i++)
        {
            hierarchy->pMatrixArray[i].flags = 0;
            hierarchy->pMatrixArray[i].pad1 = 0;
            hierarchy->pMatrixArray[i].pad2 = 0;
            hierarchy->pMatrixArray[i].pad3 = 0;
            RwMatrixSetIdentity(&hierarchy->pMatrixArray[i]);
        }
    }
    const size_t nodeBytes = sizeof(RpHAnimNodeInfo) * static_cast<size_t>(numNodes);
    hierarchy->pNodeInfo = static_cast<RpHAnimNodeInfo *>(RwMalloc(nodeBytes));
    if (!hierarchy->pNodeInfo)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(nodeBytes));
        // FreeArrays covers both cases here: the matrix block may exist, or be null under
        // rpHANIMHIERARCHYNOMATRICES.
        FreeArrays(hierarchy);
        RtAnimInterpolatorDestroy(hierarchy->currentAnim);
        RwFreeListFree(_rpHAnimModule.hierarchyFreeList, hierarchy);
        return nullptr;
    }
    return hierarchy;
}

// Either array may be null. Missing ids become 0 for the nodes, and missing flags become 0, which
// makes a single chain where each node is the child of the one before it. The values are copied
// one by one, so the caller keeps its arrays.
RpHAnimHierarchy *RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32 *nodeFlags, const RwInt32 *nodeIDs,
                                         RwInt32 flags, RwInt32 maxKeyFrameSize)
{
    RWAPIFUNCTION();
    RWASSERT(_rpHAnimModule.numInstances);
    RWASSERTRET(numNodes >= 1, nullptr);
    RpHAnimHierarchy *hierarchy = _rpHAnimHierarchyMake(numNodes, flags, maxKeyFrameSize);
    if (!hierarchy)
        return nullptr;
    for (RwInt32 i = 0; i < numNodes; i++)
    {
        RpHAnimNodeInfo &node = hierarchy->pNodeInfo[i];
        node.nodeID = nodeIDs ? nodeIDs[i] : 0;
        node.nodeIndex = i;
        node.flags = nodeFlags ? static_cast<RwInt32>(nodeFlags[i]) : 0;
        node.pFrame = nullptr;
    }
    // Checked once the records are filled in. parentFrame is still null at this point, so the
    // destroy on failure only releases memory and touches no frame extension.
    if (!_rpHAnimNodeFlagsFit(hierarchy->pNodeInfo, numNodes))
    {
        ReportInvalidFlags(__func__);
        RpHAnimHierarchyDestroy(hierarchy);
        return nullptr;
    }
    return hierarchy;
}

// The new hierarchy gets its own arrays and a new interpolator, so only the node records come
// across, not the animation or the matrices. Copying a sub-hierarchy yields an independent
// hierarchy of its nodes, whose nodeIndex values are still those stored in the source records.
RpHAnimHierarchy *RpHAnimHierarchyCreateFromHierarchy(RpHAnimHierarchy *hierarchy, RwInt32 flags,
                                                      RwInt32 maxKeyFrameSize)
{
    RWAPIFUNCTION();
    RWASSERT(_rpHAnimModule.numInstances);
    RWASSERTRET(hierarchy, nullptr);
    RpHAnimHierarchy *copy = _rpHAnimHierarchyMake(hierarchy->numNodes, flags, maxKeyFrameSize);
    if (!copy)
        return nullptr;
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
    {
        copy->pNodeInfo[i] = hierarchy->pNodeInfo[i];
        // Frame pointers belong to the source's attachment. The copy starts detached, and needs a
        // parentFrame and an attach of its own before its nodes have frames.
        copy->pNodeInfo[i].pFrame = nullptr;
    }
    if (!_rpHAnimNodeFlagsFit(copy->pNodeInfo, copy->numNodes))
    {
        ReportInvalidFlags(__func__);
        RpHAnimHierarchyDestroy(copy);
        return nullptr;
    }
    return copy;
}

// The result borrows the parent's node records and matrices, so the parent must outlive it, and a
// change to either array through one hierarchy shows in the other. Only the record and the
// sub-interpolator are new.
RpHAnimHierarchy *RpHAnimHierarchyCreateSubHierarchy(RpHAnimHierarchy *parentHierarchy, RwInt32 startNode,
                                                     RwInt32 flags, RwInt32 maxKeyFrameSize)
{
    RWAPIFUNCTION();
    RWASSERT(_rpHAnimModule.numInstances);
    RWASSERTRET(parentHierarchy, nullptr);
    RWASSERTRET(parentHierarchy->numNodes > startNode, nullptr);
    RWASSERTRET(startNode >= 0, nullptr);
    const RwInt32 numNodes = SubtreeNodeCount(parentHierarchy, startNode);
    const RwInt32 rootParent = RootParentIndex(parentHierarchy, startNode);
    // The zero count needs its own test, as _rpHAnimNodeFlagsFit accepts an empty range. The last
    // check replays the subtree alone, since its matrix walk begins with a fresh stack.
    if (numNodes == 0 || rootParent == -2 || !_rpHAnimNodeFlagsFit(parentHierarchy->pNodeInfo + startNode, numNodes))
    {
        ReportInvalidFlags(__func__);
        return nullptr;
    }

    RpHAnimHierarchy *sub = TakeRecord();
    if (!sub)
        return nullptr;
    sub->currentAnim =
        RtAnimInterpolatorCreateSubInterpolator(parentHierarchy->currentAnim, startNode, numNodes, maxKeyFrameSize);
    if (!sub->currentAnim)
    {
        RwFreeListFree(_rpHAnimModule.hierarchyFreeList, sub);
        return nullptr;
    }
    sub->flags = flags | rpHANIMHIERARCHYSUBHIERARCHY;
    sub->numNodes = numNodes;
    // Node 0 of the sub-hierarchy is the parent's node startNode, and its matrix is the parent's
    // matrix at that index. A parent made without matrices passes on a null array.
    sub->pMatrixArray = parentHierarchy->pMatrixArray ? parentHierarchy->pMatrixArray + startNode : nullptr;
    sub->pMatrixArrayUnaligned = nullptr;
    sub->pNodeInfo = parentHierarchy->pNodeInfo + startNode;
    // Taken once, at creation. If the parent's node has no frame yet, this is null, and attaching
    // the parent later does not fill it in.
    sub->parentFrame = parentHierarchy->pNodeInfo[startNode].pFrame;
    sub->parentHierarchy = parentHierarchy;
    // An index into the parent's matrix array, not into this one's. The update uses it to find the
    // matrix that the first node hangs from.
    sub->rootParentOffset = rootParent;
    return sub;
}

// The return value is null on every path, so a caller can assign it to its own pointer. The record
// goes back to the free list last, because the steps before it still read its fields.
RpHAnimHierarchy *RpHAnimHierarchyDestroy(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERT(_rpHAnimModule.numInstances);
    RWASSERTRET(hierarchy, nullptr);
    // A sub-hierarchy's arrays belong to its parent, and freeing them here would leave the parent
    // with dangling pointers.
    if (!_rpHAnimIsSubHierarchy(hierarchy))
        FreeArrays(hierarchy);
    RtAnimInterpolatorDestroy(hierarchy->currentAnim);
    /* A copy hung on the loaded hierarchy's frame must not unhook the original. */
    if (hierarchy->parentFrame && _rpHAnimModule.frameOffset >= 0)
    {
        RpHAnimFrameExtension *ext = _rpHAnimFrameExt(hierarchy->parentFrame);
        if (ext->hierarchy == hierarchy)
            ext->hierarchy = nullptr;
    }
    RwFreeListFree(_rpHAnimModule.hierarchyFreeList, hierarchy);
    return nullptr;
}

// Walks the frame tree under parentFrame and gives each node the frame that carries its id. A node
// whose id is found on no frame keeps the pFrame it had, so detach first if old pointers must not
// survive. On a sub-hierarchy the writes land in the parent's node records.
RpHAnimHierarchy *RpHAnimHierarchyAttach(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    RWASSERTRET(hierarchy->parentFrame, hierarchy);
    RpHAnimNodeInfo *nodes = hierarchy->pNodeInfo;
    const RwInt32 numNodes = hierarchy->numNodes;
    /* Each frame finds its nodes in a small hash table of the node ids,
     * where the nodes of one id are chained (a character is attached many
     * times a match, and every frame looked at every node); a node whose id
     * several frames carry takes the last of them in the walk, as with a
     * pass over every node. */
    constexpr RwInt32 kHashedNodes = 256, kSlots = 512;
    // The tables live on the stack and have a fixed size. A larger hierarchy compares each frame
    // with each node instead and ends with the same pointers.
    if (numNodes > kHashedNodes)
    {
        ForFrameTree(hierarchy->parentFrame, [nodes, numNodes](RwFrame *frame) {
            const RwInt32 id = _rpHAnimFrameExt(frame)->id;
            for (RwInt32 i = 0; i < numNodes; i++)
                if (nodes[i].nodeID == id)
                    nodes[i].pFrame = frame;
            RwFrameUpdateObjects(frame);
        });
        return hierarchy;
    }
    RwInt16 first[kSlots]; /* the slot's first node, -1: empty */
    RwInt16 next[kHashedNodes]; /* the next node of the same id, -1: none */
    // Setting each byte to 0xff makes each 16-bit entry -1, the empty mark.
    std::memset(first, 0xff, sizeof first);
    // Returns the slot that holds the id, or the empty slot where it would go, so building and
    // lookup share it. The search ends because at most 256 different ids are spread over 512
    // slots, which leaves empty ones.
    const auto slotOf = [nodes, &first](RwInt32 id) {
        // The multiplication wraps at 32 bits and the shift keeps the top 9, giving 0 to 511. Id 1
        // lands in slot 316 and id 2 in slot 120. The shift has to change along with kSlots.
        RwUInt32 slot = (static_cast<RwUInt32>(id) * 2654435761u) >> 23;
        while (first[slot] >= 0 && nodes[first[slot]].nodeID != id)
            slot = (slot + 1) & (kSlots - 1);
        // The mask wraps the probe from slot 511 to slot 0 and works only while kSlots is a power
        // of two.
        return slot;
    };
    // Each node is put in front of its chain, so going backwards leaves the chains in ascending
    // order. If nodes 2 and 5 share an id, 5 goes in first with next -1, then 2 with next 5, and
    // the slot reads 2, 5.
    for (RwInt32 i = numNodes - 1; i >= 0; i--)
    {
        const RwUInt32 slot = slotOf(nodes[i].nodeID);
        next[i] = first[slot];
        first[slot] = static_cast<RwInt16>(i);
    }
    ForFrameTree(hierarchy->parentFrame, [nodes, &first, &next, &slotOf](RwFrame *frame) {
        // A frame whose id belongs to no node reaches an empty slot, whose -1 ends the loop before
        // its first pass.
        for (RwInt32 i = first[slotOf(_rpHAnimFrameExt(frame)->id)]; i >= 0; i = next[i])
            nodes[i].pFrame = frame;
        // Called for each frame in the tree, matched or not.
        RwFrameUpdateObjects(frame);
    });
    return hierarchy;
}

// Attaches one node and leaves the others' frames alone. The walk does not stop at a match, so
// with a repeated id the last frame visited wins, as in RpHAnimHierarchyAttach.
RpHAnimHierarchy *RpHAnimHierarchyAttachFrameIndex(RpHAnimHierarchy *hierarchy, RwInt32 nodeIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    RWASSERTRET(nodeIndex >= 0 && nodeIndex < hierarchy->numNodes, hierarchy);
    RWASSERTRET(hierarchy->parentFrame, hierarchy);
    RpHAnimNodeInfo &node = hierarchy->pNodeInfo[nodeIndex];
    ForFrameTree(hierarchy->parentFrame, [&node](RwFrame *frame) {
        if (_rpHAnimFrameExt(frame)->id == node.nodeID)
            node.pFrame = frame;
        RwFrameUpdateObjects(frame);
    });
    return hierarchy;
}

// Only the node pointers are cleared: parentFrame stays, so the hierarchy can be attached again.
// On a sub-hierarchy this also detaches those nodes of the parent, since the records are shared.
RpHAnimHierarchy *RpHAnimHierarchyDetach(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
        hierarchy->pNodeInfo[i].pFrame = nullptr;
    return hierarchy;
}

RpHAnimHierarchy *RpHAnimHierarchyDetachFrameIndex(RpHAnimHierarchy *hierarchy, RwInt32 nodeIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    RWASSERTRET(nodeIndex >= 0 && nodeIndex < hierarchy->numNodes, hierarchy);
    hierarchy->pNodeInfo[nodeIndex].pFrame = nullptr;
    return hierarchy;
}

// A linear search that returns the lowest index when several nodes share the id. The index counts
// from this hierarchy's first node, so for a sub-hierarchy started at node 5 the parent's node 5
// is 0.
RwInt32 RpHAnimIDGetIndex(RpHAnimHierarchy *hierarchy, RwInt32 id)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, -1);
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
        if (hierarchy->pNodeInfo[i].nodeID == id)
            return i;
    return -1;
}

// The hierarchy keeps ownership, and the pointer is the aligned one, so it must not be passed to
// RwFree. It is null for a hierarchy made without matrices. A sub-hierarchy returns a place inside
// its parent's array.
RwMatrix *RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    return hierarchy->pMatrixArray;
}

// Replaces the whole word, so bits the caller leaves out are cleared; read the flags first to
// change just one. Nothing is allocated or freed: clearing rpHANIMHIERARCHYNOMATRICES does not
// create the array that the matrix update then asks for.
RpHAnimHierarchy *RpHAnimHierarchySetFlags(RpHAnimHierarchy *hierarchy, RwInt32 flags)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    hierarchy->flags = flags;
    return hierarchy;
}

RwInt32 RpHAnimHierarchyGetFlags(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, 0);
    return hierarchy->flags;
}

/* ---- Animation calls ---- */

RwBool RpHAnimHierarchySetCurrentAnim(RpHAnimHierarchy *hierarchy, RtAnimAnimation *anim)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    return RtAnimInterpolatorSetCurrentAnim(hierarchy->currentAnim, anim);
}

RtAnimAnimation *RpHAnimHierarchyGetCurrentAnim(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    RWASSERTRET(hierarchy->currentAnim, nullptr);
    return RtAnimInterpolatorGetCurrentAnim(hierarchy->currentAnim);
}

// Moves the interpolator only. The matrices and frames keep the previous pose until
// RpHAnimHierarchyUpdateMatrices is called, and the same holds for the calls below that add or
// subtract time.
RwBool RpHAnimHierarchySetCurrentAnimTime(RpHAnimHierarchy *hierarchy, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    return RtAnimInterpolatorSetCurrentTime(hierarchy->currentAnim, time);
}

RwBool RpHAnimHierarchyAddAnimTime(RpHAnimHierarchy *hierarchy, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    return RtAnimInterpolatorAddAnimTime(hierarchy->currentAnim, time);
}

RwBool RpHAnimHierarchySubAnimTime(RpHAnimHierarchy *hierarchy, RwReal time)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    return RtAnimInterpolatorSubAnimTime(hierarchy->currentAnim, time);
}

RwBool RpHAnimHierarchySetKeyFrameCallBacks(RpHAnimHierarchy *hierarchy, RwInt32 keyFrameTypeID)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    return RtAnimInterpolatorSetKeyFrameCallBacks(hierarchy->currentAnim, keyFrameTypeID);
}

// Returns the hierarchy itself, not a result from the interpolator.
RpHAnimHierarchy *RpHAnimHierarchySetAnimCallBack(RpHAnimHierarchy *hierarchy, RtAnimCallBack callBack,
                                                  RwReal time, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    RWASSERTRET(hierarchy->currentAnim, nullptr);
    RtAnimInterpolatorSetAnimCallBack(hierarchy->currentAnim, callBack, time, data);
    return hierarchy;
}

RpHAnimHierarchy *RpHAnimHierarchySetAnimLoopCallBack(RpHAnimHierarchy *hierarchy, RtAnimCallBack callBack,
                                                      void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, nullptr);
    RWASSERTRET(hierarchy->currentAnim, nullptr);
    RtAnimInterpolatorSetAnimLoopCallBack(hierarchy->currentAnim, callBack, data);
    return hierarchy;
}

// Works on the interpolators alone, so the output's matrices need an update afterwards. Only the
// three hierarchy pointers are checked here, and their interpolators are passed on as they are.
RwBool RpHAnimHierarchyBlend(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy1,
                             RpHAnimHierarchy *inHierarchy2, RwReal alpha)
{
    RWAPIFUNCTION();
    RWASSERTRET(outHierarchy, FALSE);
    RWASSERTRET(inHierarchy1, FALSE);
    RWASSERTRET(inHierarchy2, FALSE);
    return RtAnimInterpolatorBlend(outHierarchy->currentAnim, inHierarchy1->currentAnim, inHierarchy2->currentAnim,
                                   alpha);
}

RwBool RpHAnimHierarchyAddTogether(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy1,
                                   RpHAnimHierarchy *inHierarchy2)
{
    RWAPIFUNCTION();
    RWASSERTRET(outHierarchy, FALSE);
    RWASSERTRET(inHierarchy1, FALSE);
    RWASSERTRET(inHierarchy2, FALSE);
    return RtAnimInterpolatorAddTogether(outHierarchy->currentAnim, inHierarchy1->currentAnim,
                                         inHierarchy2->currentAnim);
}

RwBool RpHAnimHierarchyBlendSubHierarchy(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy1,
                                         RpHAnimHierarchy *inHierarchy2, RwReal alpha)
{
    RWAPIFUNCTION();
    RWASSERTRET(outHierarchy, FALSE);
    RWASSERTRET(inHierarchy1, FALSE);
    RWASSERTRET(inHierarchy2, FALSE);
    return RtAnimInterpolatorBlendSubInterpolator(outHierarchy->currentAnim, inHierarchy1->currentAnim,
                                                  inHierarchy2->currentAnim, alpha);
}

// The main hierarchy comes before the sub-hierarchy, and that order is passed on unchanged.
RwBool RpHAnimHierarchyAddSubHierarchy(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *mainHierarchy,
                                       RpHAnimHierarchy *subHierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(outHierarchy, FALSE);
    RWASSERTRET(mainHierarchy, FALSE);
    RWASSERTRET(subHierarchy, FALSE);
    return RtAnimInterpolatorAddSubInterpolator(outHierarchy->currentAnim, mainHierarchy->currentAnim,
                                                subHierarchy->currentAnim);
}

// Both hierarchies must have the same number of nodes. Only the interpolators take part: node
// records, flags, frames and matrices of the output stay as they were.
RwBool RpHAnimHierarchyCopy(RpHAnimHierarchy *outHierarchy, RpHAnimHierarchy *inHierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(outHierarchy, FALSE);
    RWASSERTRET(inHierarchy, FALSE);
    RWASSERT(outHierarchy->numNodes == inHierarchy->numNodes);
    return RtAnimInterpolatorCopy(outHierarchy->currentAnim, inHierarchy->currentAnim);
}
