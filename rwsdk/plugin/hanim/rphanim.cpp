/* The bone-hierarchy plug-in as an engine module and as a frame extension.
 *
 * At every engine start the plug-in makes the free list of hierarchy records
 * and registers the standard key frames with the animation toolkit (whose
 * registry empties at every stop). Each frame carries a node id and the
 * hierarchy it is the root of. Destroying such a frame destroys its
 * hierarchy and clears every node's frame; cloning it gives the clone a fresh
 * hierarchy with the same nodes (without animation state; a failed copy goes
 * unreported, as the registry ignores copy results). */
#include "hanimpriv.h"

rpHAnimModule _rpHAnimModule = {0, -1, nullptr};

namespace
{

RwInt32 g_FreeListBlockSize = 128;
RwInt32 g_FreeListPreallocBlocks = 1;

void *HAnimOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpHAnimModule.hierarchyFreeList = RwFreeListCreateAndPreallocateSpace(
        static_cast<RwInt32>(sizeof(RpHAnimHierarchy)), g_FreeListBlockSize, 4, g_FreeListPreallocBlocks, nullptr);
    if (!_rpHAnimModule.hierarchyFreeList)
        return nullptr;
    _rpHAnimStdKeyFrameRegister();
    _rpHAnimModule.numInstances++;
    return instance;
}

void *HAnimClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (_rpHAnimModule.hierarchyFreeList)
        RwFreeListDestroy(_rpHAnimModule.hierarchyFreeList);
    _rpHAnimModule.hierarchyFreeList = nullptr;
    _rpHAnimModule.numInstances--;
    return instance;
}

void *HAnimConstructor(void *object, RwInt32 offset, RwInt32 size)
{
    RpHAnimFrameExtension *ext = RWPLUGINOFFSET(RpHAnimFrameExtension, object, offset);
    ext->id = -1;
    ext->hierarchy = nullptr;
    return object;
}

void *HAnimDestructor(void *object, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RpHAnimFrameExtension *ext = RWPLUGINOFFSET(RpHAnimFrameExtension, object, offset);
    RpHAnimHierarchy *hierarchy = ext->hierarchy;
    if (hierarchy)
    {
        for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
            hierarchy->pNodeInfo[i].pFrame = nullptr;
        if (hierarchy->parentFrame == static_cast<RwFrame *>(object))
            RpHAnimHierarchyDestroy(hierarchy);
    }
    ext->hierarchy = nullptr;
    ext->id = -1;
    return object;
}

void *HAnimCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RpHAnimFrameExtension *dst = RWPLUGINOFFSET(RpHAnimFrameExtension, dstObject, offset);
    const RpHAnimFrameExtension *src =
        RWPLUGINOFFSET(const RpHAnimFrameExtension, const_cast<void *>(srcObject), offset);
    dst->id = src->id;
    const RpHAnimHierarchy *source = src->hierarchy;
    if (!source || _rpHAnimIsSubHierarchy(source))
        return dstObject;
    RpHAnimHierarchy *copy =
        _rpHAnimHierarchyMake(source->numNodes, source->flags, source->currentAnim->maxInterpKeyFrameSize);
    if (!copy)
        return nullptr;
    for (RwInt32 i = 0; i < source->numNodes; i++)
    {
        copy->pNodeInfo[i] = source->pNodeInfo[i];
        copy->pNodeInfo[i].pFrame = nullptr;
    }
    copy->parentFrame = static_cast<RwFrame *>(dstObject);
    dst->hierarchy = copy;
    return dstObject;
}

} // namespace

RwBool RpHAnimPluginAttach(void)
{
    RWAPIFUNCTION();
    if (RwEngineRegisterPlugin(0, rwID_HANIMPLUGIN, HAnimOpen, HAnimClose) < 0)
        return FALSE;
    _rpHAnimModule.frameOffset = RwFrameRegisterPlugin(static_cast<RwInt32>(sizeof(RpHAnimFrameExtension)),
                                                       rwID_HANIMPLUGIN, HAnimConstructor, HAnimDestructor, HAnimCopy);
    const RwInt32 streamOffset =
        RwFrameRegisterPluginStream(rwID_HANIMPLUGIN, _rpHAnimFrameRead, _rpHAnimFrameWrite, _rpHAnimFrameSize);
    return _rpHAnimModule.frameOffset >= 0 && streamOffset >= 0;
}

void RpHAnimHierarchySetFreeListCreateParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    RWAPIFUNCTION();
    g_FreeListBlockSize = blockSize;
    g_FreeListPreallocBlocks = numBlocksToPrealloc;
}

RwBool RpHAnimFrameSetHierarchy(RwFrame *frame, RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERTRET(frame, FALSE);
    RWASSERTRET(_rpHAnimModule.frameOffset >= 0, FALSE);
    RpHAnimFrameExtension *ext = _rpHAnimFrameExt(frame);
    if (ext->hierarchy)
        ext->hierarchy->parentFrame = nullptr;
    ext->hierarchy = hierarchy;
    if (hierarchy)
        hierarchy->parentFrame = frame;
    return TRUE;
}

RpHAnimHierarchy *RpHAnimFrameGetHierarchy(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWASSERTRET(frame, nullptr);
    RWASSERTRET(_rpHAnimModule.frameOffset >= 0, nullptr);
    return _rpHAnimFrameExt(frame)->hierarchy;
}

RwBool RpHAnimFrameSetID(RwFrame *frame, RwInt32 id)
{
    RWAPIFUNCTION();
    RWASSERTRET(frame, FALSE);
    RWASSERTRET(_rpHAnimModule.frameOffset >= 0, FALSE);
    _rpHAnimFrameExt(frame)->id = id;
    return TRUE;
}

RwInt32 RpHAnimFrameGetID(RwFrame *frame)
{
    RWAPIFUNCTION();
    RWASSERTRET(frame, -1);
    RWASSERTRET(_rpHAnimModule.frameOffset >= 0, -1);
    return _rpHAnimFrameExt(frame)->id;
}
