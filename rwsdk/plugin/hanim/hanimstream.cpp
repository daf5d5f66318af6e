/* The frame extension in frame lists: sub-chunk 0x11E, little-endian 32-bit
 * fields: version 0x100, node id, node count n (0: no hierarchy, or a
 * sub-hierarchy), then for n > 0 the hierarchy flags, the maximum key-frame
 * size as the 32-bit figure, and per node its id, index and flags.
 *
 * The count and the stored size come from the file, so before anything is
 * allocated the sub-chunk must hold 20 + 12n bytes and the size must lie in
 * 8 .. 4096 (or be the 4100 that writing back makes of 4089 .. 4096, so that
 * every list this writes reads again); the node flags must keep the parent stack in bounds. A read that
 * fails part way frees the hierarchy it was building, so the frame is left
 * without one rather than with half of one. */
#include "hanimpriv.h"

namespace
{

constexpr RwInt32 kHeaderBytes = 12;      /* version, id, count */
constexpr RwInt32 kHierarchyBytes = 8;    /* flags, maximum key-frame size */
constexpr RwInt32 kNodeBytes = 12;        /* id, index, flags */
/* Bytes a 64-bit interpolated frame has beyond its 32-bit figure (two pointers, 4 bytes each). */
constexpr RwInt32 kFrameSizeGrowth = 12;
constexpr RwInt32 kMinStoredFrameSize = 8;
/* 4096 and what writing back gives for it: 4096 + 12 rounds up to 4112, written as 4100. */
constexpr RwInt32 kMaxStoredFrameSize = ((4096 + kFrameSizeGrowth + 7) & ~7) - kFrameSizeGrowth;

RwInt32 InMemoryFrameSize(RwInt32 stored) { return (stored + kFrameSizeGrowth + 7) & ~7; }

/* The hierarchy a frame writes: its own, not a sub-hierarchy's borrowed nodes. */
const RpHAnimHierarchy *WrittenHierarchy(const RpHAnimFrameExtension *ext)
{
    const RpHAnimHierarchy *hierarchy = ext->hierarchy;
    return hierarchy && !_rpHAnimIsSubHierarchy(hierarchy) ? hierarchy : nullptr;
}

/* Fails a read with E_RW_READ, freeing what it had built. */
RwStream *ReadFailed(RpHAnimHierarchy *hierarchy)
{
    RWFUNCTION();
    RWERROR(E_RW_READ);
    if (hierarchy)
        RpHAnimHierarchyDestroy(hierarchy);
    return nullptr;
}

} // namespace

RwInt32 _rpHAnimFrameSize(const void *object, RwInt32 offset, RwInt32 size)
{
    const RpHAnimFrameExtension *ext = RWPLUGINOFFSET(const RpHAnimFrameExtension, const_cast<void *>(object), offset);
    if (ext->id == -1 && !ext->hierarchy)
        return 0;
    const RpHAnimHierarchy *hierarchy = WrittenHierarchy(ext);
    if (!hierarchy)
        return kHeaderBytes;
    return kHeaderBytes + kHierarchyBytes + kNodeBytes * hierarchy->numNodes;
}

RwStream *_rpHAnimFrameWrite(RwStream *stream, RwInt32 binaryLength, const void *object, RwInt32 offset,
                             RwInt32 size)
{
    RWFUNCTION();
    const RpHAnimFrameExtension *ext = RWPLUGINOFFSET(const RpHAnimFrameExtension, const_cast<void *>(object), offset);
    const RpHAnimHierarchy *hierarchy = WrittenHierarchy(ext);
    const RwInt32 header[3] = {rpHANIMSTREAMCURRENTVERSION, ext->id, hierarchy ? hierarchy->numNodes : 0};
    if (!RwStreamWriteInt32(stream, header, sizeof(header)))
        return nullptr;
    if (!hierarchy)
        return stream;
    const RwInt32 fields[2] = {hierarchy->flags, hierarchy->currentAnim->maxInterpKeyFrameSize - kFrameSizeGrowth};
    if (!RwStreamWriteInt32(stream, fields, sizeof(fields)))
        return nullptr;
    for (RwInt32 i = 0; i < hierarchy->numNodes; i++)
    {
        const RpHAnimNodeInfo &node = hierarchy->pNodeInfo[i];
        const RwInt32 values[3] = {node.nodeID, node.nodeIndex, node.flags};
        if (!RwStreamWriteInt32(stream, values, sizeof(values)))
            return nullptr;
    }
    return stream;
}

RwStream *_rpHAnimFrameRead(RwStream *stream, RwInt32 binaryLength, void *object, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RwFrame *frame = static_cast<RwFrame *>(object);
    RpHAnimFrameExtension *ext = RWPLUGINOFFSET(RpHAnimFrameExtension, object, offset);
    RwInt32 header[3];
    if (!RwStreamReadInt32(stream, header, sizeof(header)))
        return nullptr;
    if (header[0] != rpHANIMSTREAMCURRENTVERSION)
        return ReadFailed(nullptr);
    ext->id = header[1];
    const RwInt32 numNodes = header[2];
    if (numNodes <= 0)
        return stream;

    RwInt32 fields[2];
    if (!RwStreamReadInt32(stream, fields, sizeof(fields)))
        return nullptr;
    const RwInt32 flags = fields[0];
    const RwInt32 storedFrameSize = fields[1];
    const RwInt64 needed = kHeaderBytes + kHierarchyBytes + static_cast<RwInt64>(kNodeBytes) * numNodes;
    if (binaryLength < needed || storedFrameSize < kMinStoredFrameSize || storedFrameSize > kMaxStoredFrameSize)
        return ReadFailed(nullptr);

    RpHAnimHierarchy *hierarchy = _rpHAnimHierarchyMake(numNodes, flags, InMemoryFrameSize(storedFrameSize));
    if (!hierarchy)
        return nullptr;
    for (RwInt32 i = 0; i < numNodes; i++)
    {
        RwInt32 values[3];
        if (!RwStreamReadInt32(stream, values, sizeof(values)))
            return ReadFailed(hierarchy);
        RpHAnimNodeInfo &node = hierarchy->pNodeInfo[i];
        node.nodeID = values[0];
        node.nodeIndex = values[1];
        node.flags = values[2];
        node.pFrame = nullptr;
    }
    if (!_rpHAnimNodeFlagsFit(hierarchy->pNodeInfo, numNodes))
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, rpHANIMINVALIDFLAGSTEXT);
        return ReadFailed(hierarchy);
    }
    /* A frame read twice keeps only the last hierarchy. */
    if (ext->hierarchy && ext->hierarchy->parentFrame == frame)
        RpHAnimHierarchyDestroy(ext->hierarchy);
    hierarchy->parentFrame = frame;
    ext->hierarchy = hierarchy;
    return stream;
}
