// The pipeline module and pipeline execution: the module's open and close
// (global heap, pipeline free list, default render-state vector), the cluster
// and packet services that node bodies call, and RxPipelineExecute with the
// two dispatch operations.
//
// Executions do not nest: one global context names the pipeline being run,
// whether every body so far succeeded, and the parameters handed to bodies.
// The walk through the graph is driven by the bodies themselves; after each
// body returns, a packet that is still held is destroyed, so an execution
// never leaves its packet in use. Cluster sizes are element count times
// stride, checked against 32 bits before anything is allocated.
#include "rwcore.h"

#include <cstring>

#include "p2private.h"

// Opens the pipeline module, gives node bodies their cluster and packet calls, and runs compiled
// pipelines. A run starts in RxPipelineExecute with the body in slot 0; a body obtains the packet
// by create or fetch, locks clusters through its node's slot table, and dispatches, which calls
// the next body before returning. Cluster memory comes from one heap shared by the module, and a
// cluster's flags decide whether that heap has to free it. The module must be open first, because
// the heap, the free list and the node limit are set up there.
RwModuleInfo _rxPipelineGlobalsModule;
extern const RwInt32 _rwRenderPipelineModuleDataSize = sizeof(rwPipeGlobals);

// Copied into the module globals when the module opens, and that copy is what
// _rxPipelineGetMaxNodes returns. A later change here therefore does not alter the layout of
// locked pipelines.
RwUInt32 _rxPipelineMaxNodes = RXPIPELINEDEFAULTMAXNODES;
// TRUE between a successful _rxPipelineOpen and the matching close. It is set last, so a failed
// open leaves it FALSE and can be tried again.
RwBool _rxPipelineInstanced = FALSE;
rxExecCtx _rxExecCtxGlobal;

namespace
{

RxHeap *_rxHeapGlobal = nullptr;
// This size and the next are read while _rxPipelineOpen creates the free list, so
// PipelineFreeListParamsSet has to be called before that to have an effect.
RwUInt32 PipelineFreeListBlockSize = 64;
RwUInt32 PipelineFreeListPreallocBlocks = 1;

// True when the cluster's data belongs to the pipeline (and so to the global heap).
bool ClusterOwnsData(const RxCluster *cluster)
{
    // External data also carries rxCLFLAGS_HASDATA, so testing that flag alone would hand the
    // caller's memory to RxHeapFree.
    return cluster->data != nullptr && (cluster->flags & rxCLFLAGS_HASDATA) != 0 &&
           (cluster->flags & rxCLFLAGS_EXTERNAL) == 0;
}

// numElements x stride in bytes; false when it does not fit in 32 bits.
bool ClusterByteSize(RwUInt32 numElements, RwUInt32 stride, RwUInt32 *bytes)
{
    // The product is formed in 64 bits so that it cannot wrap before the test: 100 elements of 36
    // bytes give 3600, while 70000 of 65535 bytes give 4587450000, above the limit of 4294967295,
    // and are refused with bytes left unset.
    const RwUInt64 total = static_cast<RwUInt64>(numElements) * stride;
    if (total > 0xFFFFFFFFu)
    {
        return false;
    }
    *bytes = static_cast<RwUInt32>(total);
    return true;
}

// Makes data (numElements filled elements of stride bytes) the cluster's, freeing what the
// pipeline owned before; externalFlag says whether the data stays the caller's.
RxCluster *ClusterAdoptData(RxCluster *cluster, void *data, RwUInt32 stride, RwUInt32 numElements,
                            RwUInt16 externalFlag)
{
    // Setting the same pointer again must not free it, since the cluster goes on using that very
    // block.
    if (ClusterOwnsData(cluster) && cluster->data != data)
    {
        RxHeapFree(_rxHeapGlobal, cluster->data);
    }
    // Both external flags are dropped before externalFlag is added, so ownership follows from this
    // call alone; other flags, such as rxCLFLAGS_WRITTEN, survive.
    cluster->flags = static_cast<RwUInt16>(
        (cluster->flags & ~(rxCLFLAGS_EXTERNAL | rxCLFLAGS_WRITABLEEXTERNAL)) | rxCLFLAGS_HASDATA | externalFlag);
    cluster->data = data;
    cluster->current = data;
    cluster->stride = static_cast<RwUInt16>(stride);
    cluster->allocatedCount = numElements;
    cluster->usedCount = numElements;
    return cluster;
}

// The cluster of interest's cluster in the packet, or null when it has no slot.
RxCluster *ClusterLock(RxPacket *packet, RwUInt32 clusterIndex)
{
    RWASSERTRET(packet != nullptr, nullptr);
    RWASSERTRET(packet->inputToClusterSlot != nullptr, nullptr);
    const RwUInt32 slot = packet->inputToClusterSlot[clusterIndex];
    if (slot == RXCLUSTERSLOTNONE)
    {
        return nullptr;
    }
    RWASSERTRET(slot < packet->clusterCount, nullptr);
    RxCluster *cluster = RxPacketGetCluster(packet, slot);
    // Each lock rewinds the cursor to the first element, so a position left by an earlier body
    // does not carry over.
    cluster->current = cluster->data;
    return cluster;
}

// Destroys a packet that a body left held (in use or dispatched).
void PacketDestroyIfHeld(RxPipeline *pipeline)
{
    if (pipeline->embeddedPacketState == rxPKST_INUSE || pipeline->embeddedPacketState == rxPKST_DISPATCHED)
    {
        pipeline->embeddedPacketState = rxPKST_INUSE;
        _rxPacketDestroy(pipeline->embeddedPacket);
    }
}

// Runs a node's body with the context's parameters; a failure clears the context's ok.
void ExecuteNode(RxPipelineNode *node)
{
    RWASSERTRET(node != nullptr && node->nodeDef != nullptr && node->nodeDef->bodyFn != nullptr);
    // The result can only lower ok: a body that succeeds after a failed one does not set it back
    // to TRUE, and the dispatch calls then run no further bodies.
    if (!node->nodeDef->bodyFn(node, &_rxExecCtxGlobal.params))
    {
        _rxExecCtxGlobal.ok = FALSE;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

RwBool _rxPipelineOpen(void)
{
    RWFUNCTION();
    if (_rxPipelineInstanced)
    {
        return FALSE;
    }

    _rxHeapGlobal = RxHeapCreate(4096);
    if (_rxHeapGlobal == nullptr)
    {
        RWMESSAGE("Could not create global pipeline heap.");
        return FALSE;
    }

    RwFreeList *freeList = RwFreeListCreateAndPreallocateSpace(
        static_cast<RwInt32>(sizeof(RxPipeline)), static_cast<RwInt32>(PipelineFreeListBlockSize), 4,
        static_cast<RwInt32>(PipelineFreeListPreallocBlocks), nullptr);
    if (freeList == nullptr)
    {
        RWMESSAGE("Could not create RxPipeline freelist.");
        // The heap already exists here and has to be undone, otherwise the next attempt would
        // overwrite the pointer and leak it.
        RxHeapDestroy(_rxHeapGlobal);
        _rxHeapGlobal = nullptr;
        return FALSE;
    }

    RXPIPELINEGLOBAL(pipesFreeList) = freeList;
    RXPIPELINEGLOBAL(maxNodesPerPipe) = _rxPipelineMaxNodes;
    RxRenderStateVectorSetDefaultRenderStateVector(&RXPIPELINEGLOBAL(defaultRenderState));
    RXPIPELINEGLOBAL(reserved)[0] = 0;
    RXPIPELINEGLOBAL(reserved)[1] = 0;
    _rxPipelineInstanced = TRUE;
    return TRUE;
}

RwBool _rxPipelineClose(void)
{
    RWFUNCTION();
    // Closing a module that is not open does nothing and still reports TRUE, so the call can be
    // repeated.
    if (_rxPipelineInstanced)
    {
        RwFreeListDestroy(RXPIPELINEGLOBAL(pipesFreeList));
        RXPIPELINEGLOBAL(pipesFreeList) = nullptr;
        RxHeapDestroy(_rxHeapGlobal);
        _rxHeapGlobal = nullptr;
        _rxPipelineInstanced = FALSE;
    }
    return TRUE;
}

void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // The offset must be stored before RWMODULEGLOBAL is used, because that macro finds the
    // module's globals through it.
    _rxPipelineGlobalsModule.globalsOffset = offset;
    std::memset(RWMODULEGLOBAL(rwPipeGlobals, _rxPipelineGlobalsModule), 0, sizeof(rwPipeGlobals));
    if (!_rxPipelineOpen())
    {
        return nullptr;
    }
    _rxPipelineGlobalsModule.numInstances++;
    return instance;
}

void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rxPipelineClose();
    if (_rxPipelineGlobalsModule.numInstances > 0)
    {
        _rxPipelineGlobalsModule.numInstances--;
    }
    return instance;
}

RwBool _rwPipeAttach(void) { return TRUE; }

void _rwPipeInitForCamera(const void *camera) {}

RwBool PipelineFreeListParamsSet(RwUInt32 entriesPerBlock, RwUInt32 blocksToPreallocate)
{
    PipelineFreeListBlockSize = entriesPerBlock;
    PipelineFreeListPreallocBlocks = blocksToPreallocate;
    return TRUE;
}

RxHeap *RxHeapGetGlobalHeap(void)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    return _rxHeapGlobal;
}

RwUInt32 _rxPipelineGetMaxNodes(void) { return RXPIPELINEGLOBAL(maxNodesPerPipe); }

// ---------------------------------------------------------------------------
// Clusters
// ---------------------------------------------------------------------------

RxCluster *RxClusterSetStride(RxCluster *cluster, RwUInt32 stride)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, nullptr);
    RWASSERTRET(stride > 0 && stride <= 65535, nullptr);
    cluster->stride = static_cast<RwUInt16>(stride);
    return cluster;
}

RxCluster *RxClusterSetExternalData(RxCluster *cluster, void *data, RwUInt32 stride, RwUInt32 numElements)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, nullptr);
    RWASSERTRET(data != nullptr, nullptr);
    RWASSERTRET(stride > 0 && stride <= 65535, nullptr);
    RWASSERT(numElements > 0);

    // The data stays the caller's: the cluster calls do not free it, and RxClusterLockWrite first
    // copies it to the heap unless rxCLFLAGS_WRITABLEEXTERNAL is set.
    return ClusterAdoptData(cluster, data, stride, numElements, rxCLFLAGS_EXTERNAL);
}

RxCluster *RxClusterSetData(RxCluster *cluster, void *data, RwUInt32 stride, RwUInt32 numElements)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, nullptr);
    RWASSERTRET(data != nullptr, nullptr);
    RWASSERTRET(stride > 0 && stride <= 65535, nullptr);
    RWASSERT(numElements > 0);

    // With no external flag the cluster becomes the owner, so the block must come from the global
    // heap: a later destroy or initialize passes it to RxHeapFree there.
    return ClusterAdoptData(cluster, data, stride, numElements, 0);
}

RxCluster *RxClusterInitializeData(RxCluster *cluster, RwUInt32 numElements, RwUInt16 stride)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(cluster != nullptr, nullptr);
    RWASSERTRET(stride > 0, nullptr);
    RWASSERT(numElements > 0);

    // The old block goes before the new size is checked, so a failure further down leaves an empty
    // cluster and not the former contents.
    if (ClusterOwnsData(cluster))
    {
        RxHeapFree(_rxHeapGlobal, cluster->data);
    }
    cluster->flags = static_cast<RwUInt16>(
        cluster->flags & ~(rxCLFLAGS_HASDATA | rxCLFLAGS_EXTERNAL | rxCLFLAGS_WRITABLEEXTERNAL));
    cluster->data = nullptr;
    cluster->current = nullptr;
    cluster->allocatedCount = 0;
    cluster->usedCount = 0;

    RwUInt32 bytes;
    if (!ClusterByteSize(numElements, stride, &bytes))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(0x7FFFFFFF));
        return nullptr;
    }
    void *data = RxHeapAlloc(_rxHeapGlobal, bytes);
    if (data == nullptr)
    {
        return nullptr;
    }
    cluster->flags = static_cast<RwUInt16>(cluster->flags | rxCLFLAGS_HASDATA);
    cluster->data = data;
    cluster->current = data;
    cluster->stride = stride;
    // usedCount stays zero: the elements exist but hold nothing yet, and whoever fills them has to
    // raise it.
    cluster->allocatedCount = numElements;
    return cluster;
}

RxCluster *RxClusterResizeData(RxCluster *cluster, RwUInt32 numElements)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(cluster != nullptr, nullptr);
    // Only data of the global heap can be resized there.
    RWASSERTRET(ClusterOwnsData(cluster), nullptr);
    RWASSERTRET(cluster->stride > 0, nullptr);
    RWASSERTRET(numElements > 0, nullptr);

    RwUInt32 bytes;
    if (!ClusterByteSize(numElements, cluster->stride, &bytes))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(0x7FFFFFFF));
        return nullptr;
    }
    void *data = RxHeapRealloc(_rxHeapGlobal, cluster->data, bytes);
    // Fields are changed only below this test, so after a failure the cluster's pointer and counts
    // are what they were.
    if (data == nullptr)
    {
        return nullptr;
    }
    cluster->data = data;
    cluster->current = data;
    cluster->allocatedCount = numElements;
    // Shrinking cuts the filled count: with 50 used, a resize to 30 leaves 30, while a resize to
    // 80 keeps 50.
    if (cluster->usedCount > numElements)
    {
        cluster->usedCount = numElements;
    }
    return cluster;
}

RxCluster *RxClusterDestroyData(RxCluster *cluster)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, nullptr);
    if (ClusterOwnsData(cluster))
    {
        RxHeapFree(_rxHeapGlobal, cluster->data);
    }
    cluster->data = nullptr;
    cluster->current = nullptr;
    cluster->allocatedCount = 0;
    cluster->usedCount = 0;
    // All flags go, so the cluster no longer counts as written or external; external data is
    // forgotten, not freed. Null is the result on success as well.
    cluster->flags = rxCLFLAGS_NULL;
    return nullptr;
}

RxCluster *RxClusterLockRead(RxPacket *packet, RwUInt32 clusterIndex)
{
    RWAPIFUNCTION();
    return ClusterLock(packet, clusterIndex);
}

RxCluster *RxClusterLockWrite(RxPacket *packet, RwUInt32 clusterIndex)
{
    RWAPIFUNCTION();
    RxCluster *cluster = ClusterLock(packet, clusterIndex);
    if (cluster == nullptr)
    {
        return nullptr;
    }

    // The first write lock ties the cluster to the pipeline's record for this slot and takes over
    // its creation attributes. Later locks skip this, so attributes changed by
    // RxClusterSetAttributes are kept.
    if (cluster->pipelineCluster == nullptr && packet->slotClusterRefs != nullptr)
    {
        const RwUInt32 slot = packet->inputToClusterSlot[clusterIndex];
        cluster->pipelineCluster = packet->slotClusterRefs[slot];
        if (cluster->pipelineCluster != nullptr)
        {
            cluster->attributes = cluster->pipelineCluster->creationAttributes;
        }
    }
    cluster->flags = static_cast<RwUInt16>(cluster->flags | rxCLFLAGS_WRITTEN);

    if ((cluster->flags & rxCLFLAGS_EXTERNAL) != 0 && (cluster->flags & rxCLFLAGS_WRITABLEEXTERNAL) == 0)
    {
        // Copy on write: the caller's data may not be changed in place.
        const RwUInt16 oldFlags = cluster->flags;
        void *oldData = cluster->data;
        const RwUInt32 oldAllocated = cluster->allocatedCount;
        const RwUInt32 oldUsed = cluster->usedCount;

        cluster->flags = static_cast<RwUInt16>(cluster->flags & ~rxCLFLAGS_EXTERNAL);
        // With a null pointer RxClusterInitializeData finds nothing to free, so the caller's block
        // is left alone; the values saved above are put back if the allocation fails.
        cluster->data = nullptr;
        if (oldAllocated == 0 || RxClusterInitializeData(cluster, oldAllocated, cluster->stride) == nullptr)
        {
            cluster->flags = oldFlags;
            cluster->data = oldData;
            cluster->current = oldData;
            cluster->allocatedCount = oldAllocated;
            cluster->usedCount = oldUsed;
            return nullptr;
        }
        // RxClusterInitializeData zeroed the count. Room is made for every allocated element but
        // only the used ones are copied: 100 allocated, 40 used and a stride of 16 give a
        // 1600-byte block and a 640-byte copy.
        cluster->usedCount = oldUsed;
        std::memcpy(cluster->data, oldData, static_cast<size_t>(oldUsed) * cluster->stride);
    }
    cluster->current = cluster->data;
    return cluster;
}

RxCluster *RxClusterUnlock(RxCluster *cluster) { return cluster; }

RwUInt32 RxClusterGetAttributes(const RxCluster *cluster)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, 0xFFFFFFFFu);
    return cluster->attributes;
}

RxCluster *RxClusterSetAttributes(RxCluster *cluster, RwUInt32 attributes)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, nullptr);
    cluster->attributes = attributes;
    return cluster;
}

RwUInt32 RxPipelineClusterGetCreationAttributes(const RxPipelineCluster *cluster)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, 0xFFFFFFFFu);
    return cluster->creationAttributes;
}

RxPipelineCluster *RxPipelineClusterSetCreationAttributes(RxPipelineCluster *cluster, RwUInt32 attributes)
{
    RWAPIFUNCTION();
    RWASSERTRET(cluster != nullptr, nullptr);
    // Takes effect when a cluster is next tied to this record in RxClusterLockWrite; clusters
    // already tied keep their attributes.
    cluster->creationAttributes = attributes;
    return cluster;
}

RxPipelineCluster *RxPipelineNodeGetPipelineCluster(RxPipelineNode *node, RwUInt32 clusterOfInterest)
{
    RWAPIFUNCTION();
    RWASSERTRET(node != nullptr && node->nodeDef != nullptr, nullptr);
    RWASSERTRET(clusterOfInterest < node->nodeDef->io.numClustersOfInterest, nullptr);
    RWASSERTRET(node->inputToClusterSlot != nullptr, nullptr);
    const RwUInt32 slot = node->inputToClusterSlot[clusterOfInterest];
    if (slot == RXCLUSTERSLOTNONE || node->slotClusterRefs == nullptr)
    {
        return nullptr;
    }
    return node->slotClusterRefs[slot];
}

// ---------------------------------------------------------------------------
// Packets
// ---------------------------------------------------------------------------

RxPacket *RxPacketCreate(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(node != nullptr, nullptr);
    // The pipeline comes from the context, so a packet can be created only while an execution is
    // running.
    RxPipeline *pipeline = _rxExecCtxGlobal.pipeline;
    RWASSERTRET(pipeline != nullptr, nullptr);

    RxPacket *packet = _rxPacketCreate(pipeline);
    if (packet != nullptr)
    {
        packet->inputToClusterSlot = node->inputToClusterSlot;
        packet->slotContinueMasks = node->slotContinueMasks;
        packet->slotClusterRefs = node->slotClusterRefs;
    }
    return packet;
}

RxPacket *RxPacketFetch(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RxPipeline *pipeline = _rxExecCtxGlobal.pipeline;
    RWASSERTRET(pipeline != nullptr, nullptr);
    RWASSERT(pipeline->embeddedPacketState != rxPKST_INUSE);

    // Fetching moves the state from dispatched to in use, so one dispatch can be fetched once;
    // null means that no packet is waiting.
    if (pipeline->embeddedPacketState == rxPKST_DISPATCHED)
    {
        pipeline->embeddedPacketState = rxPKST_INUSE;
        return pipeline->embeddedPacket;
    }
    return nullptr;
}

void RxPacketDispatch(RxPacket *packet, RwUInt32 output, RxPipelineNode *self)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(self != nullptr);
    RxPipeline *pipeline = _rxExecCtxGlobal.pipeline;
    RWASSERTRET(pipeline != nullptr);

    if (_rxExecCtxGlobal.ok)
    {
        // The pipeline's embedded packet moves along the given output. Without a destination no
        // body runs, and the packet is destroyed below.
        RxPipelineNode *dest = _rxEmbeddedPacketBetweenNodes(pipeline, self, output);
        if (dest != nullptr)
        {
            ExecuteNode(dest);
        }
    }
    // The bodies downstream have finished by now, so the dispatching body must not touch the
    // packet or its clusters after this call.
    PacketDestroyIfHeld(pipeline);
}

void RxPacketDispatchToPipeline(RxPacket *packet, RxPipeline *dest, RxPipelineNode *self)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(dest != nullptr);
    RxPipeline *pipeline = _rxExecCtxGlobal.pipeline;
    RWASSERTRET(pipeline != nullptr);
    // The destination must be compiled: its packet and first node's tables are used.
    RWASSERTRET(!dest->locked && dest->numNodes > 0 && dest->embeddedPacket != nullptr);

    if (_rxExecCtxGlobal.ok)
    {
        _rxEmbeddedPacketBetweenPipelines(pipeline, dest);
        // Bodies of the destination find their pipeline through the context, so it is switched for
        // the length of the call and put back for the rest of the calling body.
        _rxExecCtxGlobal.pipeline = dest;
        ExecuteNode(&dest->nodes[0]);
        _rxExecCtxGlobal.pipeline = pipeline;
    }
    // After the move it is the destination that holds the packet, so its state is the one to
    // check.
    PacketDestroyIfHeld(dest);
}

// ---------------------------------------------------------------------------
// Execution
// ---------------------------------------------------------------------------

RxPipeline *RxPipelineExecute(RxPipeline *pipeline, void *data, RwBool heapReset)
{
    RWAPIFUNCTION();
    RWASSERTRET(_rxPipelineInstanced, nullptr);
    RWASSERTRET(pipeline != nullptr, nullptr);
    // Executions do not nest: the context and the global heap are shared.
    RWASSERTRET(_rxExecCtxGlobal.pipeline == nullptr, nullptr);
    if (pipeline->locked)
    {
        RWERROR(E_RX_LOCKEDPIPE);
        return nullptr;
    }
    if (pipeline->numNodes == 0 || pipeline->nodes == nullptr || pipeline->embeddedPacket == nullptr)
    {
        RWERROR(E_RX_EMPTYPIPELINE);
        return nullptr;
    }

    // Resetting here, before any body runs, reclaims what an earlier execution left in the heap;
    // with heapReset FALSE those blocks stay.
    if (heapReset && _rxHeapGlobal->dirty)
    {
        _rxHeapReset(_rxHeapGlobal);
    }

    _rxExecCtxGlobal.ok = TRUE;
    _rxExecCtxGlobal.pipeline = pipeline;
    _rxExecCtxGlobal.params.data = data;
    _rxExecCtxGlobal.params.heap = _rxHeapGlobal;

    RWASSERT(pipeline->embeddedPacketState <= rxPKST_UNUSED);
    // No packet exists at the start, so the first body gets null from RxPacketFetch and has to
    // create one.
    pipeline->embeddedPacketState = rxPKST_NOPACKET;

    ExecuteNode(&pipeline->nodes[0]);
    PacketDestroyIfHeld(pipeline);

    // The result is read before the context is cleared. Setting the pipeline to null is what lets
    // the next execution pass the nesting test.
    const RwBool ok = _rxExecCtxGlobal.ok;
    _rxExecCtxGlobal.pipeline = nullptr;
    _rxExecCtxGlobal.params.data = nullptr;
    _rxExecCtxGlobal.params.heap = nullptr;
    return ok ? pipeline : nullptr;
}

RwInt32 RxPipelineNodeSendConfigMsg(RxPipelineNode *dest, RwUInt32 msg, RwUInt32 intparam, void *ptrparam)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(dest != nullptr, -1);
    RWASSERTRET(dest->nodeDef != nullptr, -1);
    // A node without a handler answers 0, while a null node or definition gives -1.
    if (dest->nodeDef->configMsgFn == nullptr)
    {
        return 0;
    }
    return static_cast<RwInt32>(dest->nodeDef->configMsgFn(dest, msg, intparam, ptrparam));
}

RxPipelineNode *RxPipelineNodeForAllConnectedOutputs(RxPipelineNode *node, RxPipeline *pipeline,
                                                     RxPipelineNodeOutputCallBack callbackfn, void *callbackdata)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(node != nullptr && pipeline != nullptr && callbackfn != nullptr, nullptr);
    if (pipeline->nodes == nullptr || node < pipeline->nodes || node >= pipeline->nodes + pipeline->numNodes)
    {
        return nullptr;
    }
    for (RwUInt32 i = 0; i < node->numOutputs; i++)
    {
        const RwUInt32 target = node->outputs[i];
        // Output words that are not a node index are skipped. A callback returning null ends the
        // walk early, yet the node is still returned.
        if (target < pipeline->numNodes)
        {
            if (callbackfn(node, &pipeline->nodes[target], callbackdata) == nullptr)
            {
                break;
            }
        }
    }
    return node;
}

void _rwPipelineCheckForTramplingOfNodePrivateSpace(RxPipeline *pipeline)
{
    RWFUNCTION();
    RWASSERTRET(pipeline != nullptr);
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        const RxPipelineNode *node = &pipeline->nodes[i];
        if (node->nodeDef == nullptr || node->nodeDef->privateDataSize == 0 || node->privateData == nullptr)
        {
            continue;
        }
        // The guard word follows the private data at the next multiple of four: a size of 10 puts
        // it at offset 12, and so does a size of 12. A body that writes past its area changes it.
        const size_t guardOffset = (static_cast<size_t>(node->nodeDef->privateDataSize) + 3) & ~static_cast<size_t>(3);
        RwUInt32 guard;
        std::memcpy(&guard, static_cast<const RwUInt8 *>(node->privateData) + guardOffset, sizeof(guard));
        RWASSERTM(guard == RXPIPELINENODEGUARD, "!tramplingOfNodePrivateSpace");
    }
}
