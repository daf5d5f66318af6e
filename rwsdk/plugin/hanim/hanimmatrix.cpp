/* Building bone matrices from a hierarchy's pose, in one depth-first pass.
 *
 * Each node's local matrix L comes from its interpolated frame (inline for
 * the standard key frames) and its matrix is L followed by its parent's. The
 * parents of branches still open wait on a 32-entry stack: the top starts at
 * the second entry and the first holds the hierarchy's own parent, which only
 * the last node's pop reads. The flags are checked as the walk goes (a
 * caller may have changed them), so the stack is never left: the walk stops
 * with "Invalid hierarchy node flags." instead. Flags that merely end
 * unbalanced are reported and the matrices kept.
 *
 * The world matrix W of parentFrame's parent is the synchronised one when its
 * tree is not queued; otherwise it is the product of the modelling matrices
 * up to the root, so building never forces a synchronisation. With world
 * matrices written directly, the root is queued for its objects only.
 *
 * An update of the changed nodes alone walks the same flags, building only
 * the nodes whose key changed or whose parent was built, and marks the other
 * bones as the whole walk's frame write would (their modelling matrices hold
 * those very bits already).
 *
 * Everything here runs inside the update's own engine call, so the matrix,
 * quaternion and frame work per node goes through the engine's in-scope
 * entries: the same checks and results without a trace scope per node. */
#include "hanimpriv.h"

namespace
{

/* The world matrix of frame's parent (identity without frame or parent). */
void ParentWorld(RwFrame *frame, RwMatrix *world)
{
    RWFUNCTION();
    RwFrame *parent = frame ? RwFrameGetParent(frame) : nullptr;
    if (!parent)
    {
        RwMatrixSetIdentity(world);
        return;
    }
    if (!RwFrameDirty(parent))
    {
        RwMatrixCopy(world, RwFrameGetLTM(parent));
        return;
    }
    RwMatrixCopy(world, RwFrameGetMatrix(parent));
    for (RwFrame *ancestor = RwFrameGetParent(parent); ancestor; ancestor = RwFrameGetParent(ancestor))
    {
        RwMatrix product;
        RwMatrixMultiply(&product, world, RwFrameGetMatrix(ancestor));
        RwMatrixCopy(world, &product);
    }
}

/* Queues parentFrame's root for its objects' synchronisation, once. */
void QueueRootObjects(RwFrame *frame)
{
    if (!frame)
        return;
    RwFrame *root = frame->root;
    const RwUInt8 flags = rwObjectGetPrivateFlags(root);
    if (!(flags & rwFRAMEPRIVATEROOTDIRTY))
        rwLinkListAddLLLink(&RWSRCGLOBAL(dirtyFrameList), &root->dirtyLink);
    rwObjectSetPrivateFlags(root, rwObjectGetPrivateFlags(root) | rwFRAMEPRIVATEROOTDIRTYOBJ);
}

/* Node i's local matrix from the pose; tolerances holds the engine's matrix tolerances for the
 * whole walk (nothing in it changes them). */
void LocalMatrix(RtAnimInterpolator *anim, RwInt32 i, RwMatrix *local, RtQuatToleranceCache *tolerances)
{
    void *frame = rtANIMGETINTERPFRAME(anim, i);
    if (anim->keyFrameApplyCB == RpHAnimKeyFrameApply)
    {
        const RpHAnimStdInterpFrame *std = static_cast<const RpHAnimStdInterpFrame *>(frame);
        _rtQuatUnitConvertToMatrixInScope(&std->q, local, tolerances);
        /* Float by float: a 12-byte assignment is a memcpy call, which under AddressSanitizer
         * goes through its interceptor (this runs for every bone built). */
        local->pos.x = std->t.x;
        local->pos.y = std->t.y;
        local->pos.z = std->t.z;
    }
    else
        anim->keyFrameApplyCB(local, frame);
}

/* Writes node frame: L as its modelling matrix, its world matrix, and its flags. */
void WriteFrame(RwFrame *frame, RwInt32 hierarchyFlags, const RwMatrix &local, const RwMatrix &global,
                const RwMatrix *parentWorld)
{
    if (hierarchyFlags & rpHANIMHIERARCHYUPDATEMODELLINGMATRICES)
        _rwMatrixCopyInScope(&frame->matrix, &local);
    if (hierarchyFlags & rpHANIMHIERARCHYUPDATELTMS)
    {
        if (parentWorld)
            _rwMatrixMultiplyInScope(&frame->ltm, &global, parentWorld);
        else
            _rwMatrixCopyInScope(&frame->ltm, &global);
        const RwUInt8 flags = rwObjectGetPrivateFlags(frame);
        rwObjectSetPrivateFlags(frame, (flags & ~rwFRAMEPRIVATESUBTREESYNCLTM) | rwFRAMEPRIVATESUBTREEDIRTYOBJ);
    }
    else if (hierarchyFlags & rpHANIMHIERARCHYUPDATEMODELLINGMATRICES)
        _rwFrameUpdateObjectsInScope(frame);
}

RwBool RootPushes(const RpHAnimHierarchy *hierarchy)
{
    return (hierarchy->pNodeInfo[0].flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX)) ==
           rpHANIMPUSHPARENTMATRIX;
}

/* Reports flags that end the walk with branches open; the matrices stand. */
void CheckBalanced(const RpHAnimHierarchy *hierarchy, RwInt32 top, const RwChar *funcName)
{
    if (!(top == 0 || (top == 1 && RootPushes(hierarchy))))
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, funcName,
                      "stackTop == &parentStack[0] || (stackTop == &parentStack[1] && "
                      "HierarchyRootNodePushes(hierarchy))");
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, funcName, rpHANIMINVALIDFLAGSTEXT);
    }
}

/* The frames-only form: global matrices by value on the stack, written only into frames. */
RwBool UpdateFramesOnly(RpHAnimHierarchy *hierarchy)
{
    RWFUNCTION();
    const RwInt32 flags = hierarchy->flags;
    RWASSERTRETM(!(flags & rpHANIMHIERARCHYLOCALSPACEMATRICES),
                 "!(flags & rpHANIMHIERARCHYLOCALSPACEMATRICES)", FALSE);
    RWASSERTRET(hierarchy->parentFrame, FALSE);
    RtAnimInterpolator *anim = hierarchy->currentAnim;

    RwMatrix stack[rpHANIMMATRIXSTACKHEIGHT];
    RtQuatToleranceCache tolerances;
    tolerances.known = FALSE;
    RwMatrix parent;
    ParentWorld(hierarchy->parentFrame, &parent);
    if (flags & rpHANIMHIERARCHYUPDATELTMS)
        QueueRootObjects(hierarchy->parentFrame);
    _rwMatrixCopyInScope(&stack[0], &parent);
    RwInt32 top = 1;
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
    {
        RWASSERTRETM(top > 0, rpHANIMINVALIDFLAGSTEXT, FALSE);
        RwMatrix local, global;
        LocalMatrix(anim, i, &local, &tolerances);
        _rwMatrixMultiplyInScope(&global, &local, &parent);
        const RpHAnimNodeInfo &node = hierarchy->pNodeInfo[i];
        if (node.pFrame)
            WriteFrame(node.pFrame, flags, local, global, nullptr);
        switch (node.flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX))
        {
        case 0:
            _rwMatrixCopyInScope(&parent, &global);
            break;
        case rpHANIMPOPPARENTMATRIX:
            _rwMatrixCopyInScope(&parent, &stack[--top]);
            break;
        case rpHANIMPUSHPARENTMATRIX:
            RWASSERTRETM(top < rpHANIMMATRIXSTACKHEIGHT, rpHANIMINVALIDFLAGSTEXT, FALSE);
            _rwMatrixCopyInScope(&stack[top++], &parent);
            _rwMatrixCopyInScope(&parent, &global);
            break;
        default:
            break;
        }
    }
    CheckBalanced(hierarchy, top, __func__);
    return TRUE;
}

} // namespace

RwBool RpHAnimHierarchyUpdateMatrices(RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    RWASSERTRET(hierarchy->currentAnim->keyFrameApplyCB, FALSE);
    RWASSERTRET(hierarchy->numNodes <= hierarchy->currentAnim->numNodes, FALSE);
    if (hierarchy->flags & rpHANIMHIERARCHYNOMATRICES)
        return UpdateFramesOnly(hierarchy);
    RWASSERTRET(hierarchy->pMatrixArray, FALSE);

    const RwInt32 flags = hierarchy->flags;
    const RwBool local = (flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) != 0;
    const RpHAnimHierarchy *parentHierarchy = hierarchy->parentHierarchy;
    const RwInt32 rootParent =
        _rpHAnimIsSubHierarchy(hierarchy) && parentHierarchy->pMatrixArray ? hierarchy->rootParentOffset : -1;

    /* W: needed as the parent matrix, or to carry local-space matrices into frames' world matrices. */
    RwMatrix world;
    const RwBool worldForFrames = local && (flags & rpHANIMHIERARCHYUPDATELTMS);
    if ((rootParent == -1 && !local) || worldForFrames)
        ParentWorld(rootParent == -1 ? hierarchy->parentFrame : parentHierarchy->parentFrame, &world);
    RwMatrix identity;
    const RwMatrix *parent;
    if (rootParent != -1)
        parent = &parentHierarchy->pMatrixArray[rootParent];
    else if (local)
    {
        RwMatrixSetIdentity(&identity);
        parent = &identity;
    }
    else
        parent = &world;
    if (flags & rpHANIMHIERARCHYUPDATELTMS)
        QueueRootObjects(hierarchy->parentFrame);

    const RwMatrix *stack[rpHANIMMATRIXSTACKHEIGHT];
    stack[0] = parent;
    RtQuatToleranceCache tolerances;
    tolerances.known = FALSE;
    RwInt32 top = 1;
    RtAnimInterpolator *anim = hierarchy->currentAnim;
    RwMatrix *matrices = hierarchy->pMatrixArray;
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
    {
        RWASSERTRETM(top > 0, rpHANIMINVALIDFLAGSTEXT, FALSE);
        RwMatrix localMatrix;
        LocalMatrix(anim, i, &localMatrix, &tolerances);
        _rwMatrixMultiplyInScope(&matrices[i], &localMatrix, parent);
        const RpHAnimNodeInfo &node = hierarchy->pNodeInfo[i];
        if (node.pFrame)
            WriteFrame(node.pFrame, flags, localMatrix, matrices[i], worldForFrames ? &world : nullptr);
        switch (node.flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX))
        {
        case 0:
            parent = &matrices[i];
            break;
        case rpHANIMPOPPARENTMATRIX:
            parent = stack[--top];
            break;
        case rpHANIMPUSHPARENTMATRIX:
            RWASSERTRETM(top < rpHANIMMATRIXSTACKHEIGHT, rpHANIMINVALIDFLAGSTEXT, FALSE);
            stack[top++] = parent;
            parent = &matrices[i];
            break;
        default:
            break;
        }
    }
    CheckBalanced(hierarchy, top, __func__);
    return TRUE;
}

RwBool RpHAnimHierarchyUpdateChangedMatrices(RpHAnimHierarchy *hierarchy, const RwUInt8 *changed)
{
    RWAPIFUNCTION();
    RWASSERTRET(hierarchy, FALSE);
    RWASSERTRET(hierarchy->currentAnim, FALSE);
    RWASSERTRET(hierarchy->currentAnim->keyFrameApplyCB, FALSE);
    RWASSERTRET(hierarchy->numNodes <= hierarchy->currentAnim->numNodes, FALSE);
    const RwInt32 flags = hierarchy->flags;
    const RwInt32 whole = rpHANIMHIERARCHYNOMATRICES | rpHANIMHIERARCHYUPDATELTMS | rpHANIMHIERARCHYSUBHIERARCHY;
    if (!changed || !(flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) || (flags & whole) ||
        _rpHAnimIsSubHierarchy(hierarchy) || !hierarchy->pMatrixArray)
        return RpHAnimHierarchyUpdateMatrices(hierarchy);

    /* Each open parent with whether it was built in this walk. */
    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    const RwMatrix *stack[rpHANIMMATRIXSTACKHEIGHT];
    bool stackBuilt[rpHANIMMATRIXSTACKHEIGHT];
    const RwMatrix *parent = &identity;
    bool parentBuilt = false;
    stack[0] = parent;
    stackBuilt[0] = false;
    RtQuatToleranceCache tolerances;
    tolerances.known = FALSE;
    RwInt32 top = 1;
    RtAnimInterpolator *anim = hierarchy->currentAnim;
    RwMatrix *matrices = hierarchy->pMatrixArray;
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
    {
        RWASSERTRETM(top > 0, rpHANIMINVALIDFLAGSTEXT, FALSE);
        const RpHAnimNodeInfo &node = hierarchy->pNodeInfo[i];
        const bool build = parentBuilt || changed[i] != 0;
        if (build)
        {
            RwMatrix localMatrix;
            LocalMatrix(anim, i, &localMatrix, &tolerances);
            _rwMatrixMultiplyInScope(&matrices[i], &localMatrix, parent);
            if (node.pFrame)
                WriteFrame(node.pFrame, flags, localMatrix, matrices[i], nullptr);
        }
        else if (node.pFrame && (flags & rpHANIMHIERARCHYUPDATEMODELLINGMATRICES))
            _rwFrameUpdateObjectsInScope(node.pFrame);
        switch (node.flags & (rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX))
        {
        case 0:
            parent = &matrices[i];
            parentBuilt = build;
            break;
        case rpHANIMPOPPARENTMATRIX:
            --top;
            parent = stack[top];
            parentBuilt = stackBuilt[top];
            break;
        case rpHANIMPUSHPARENTMATRIX:
            RWASSERTRETM(top < rpHANIMMATRIXSTACKHEIGHT, rpHANIMINVALIDFLAGSTEXT, FALSE);
            stack[top] = parent;
            stackBuilt[top] = parentBuilt;
            top++;
            parent = &matrices[i];
            parentBuilt = build;
            break;
        default:
            break;
        }
    }
    CheckBalanced(hierarchy, top, __func__);
    return TRUE;
}
