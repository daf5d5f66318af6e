// Embedded packets: every unlocked pipeline owns one packet, laid out by the
// dependency chase inside the pipeline's block, and an execution hands that
// one packet from node to node and from pipeline to pipeline instead of
// allocating packets. Passing it along an output swaps the packet's three
// table pointers to the receiving node's and frees the clusters that stop on
// that edge; moving it to another pipeline copies cluster records, not data.
// Cluster data belongs to the global heap unless it is external.
#include "rwcore.h"

#include "p2private.h"

void _rxPacketClusterRelease(RxCluster *cluster)
{
    // The flags must be read before they are reset below: external data is only forgotten, while
    // heap data is freed.
    if (cluster->data != nullptr && (cluster->flags & rxCLFLAGS_EXTERNAL) == 0)
    {
        RxHeapFree(RxHeapGetGlobalHeap(), cluster->data);
    }
    cluster->flags = rxCLFLAGS_NULL;
    cluster->stride = 0;
    cluster->data = nullptr;
    cluster->allocatedCount = 0;
    cluster->usedCount = 0;
    // A null pipelineCluster marks the slot as empty; the loops over a packet's clusters skip such
    // slots.
    cluster->pipelineCluster = nullptr;
}

// Allocates nothing: it marks the pipeline's own packet as in use and returns it. Since there is
// only one, the previous user must have destroyed it first, which the assertion checks.
RxPacket *_rxPacketCreate(RxPipeline *pipeline)
{
    RWFUNCTION();
    RWASSERTRET(pipeline != nullptr, nullptr);
    RWASSERTM(pipeline->embeddedPacketState <= rxPKST_UNUSED, "forPipeline->embeddedPacketState <= rxPKST_UNUSED");
    pipeline->embeddedPacketState = rxPKST_INUSE;
    return pipeline->embeddedPacket;
}

// Ends the packet's use by freeing its clusters and returning the state to unused. The packet's
// memory stays with the pipeline, ready for the next create.
void _rxPacketDestroy(RxPacket *packet)
{
    RWFUNCTION();
    RWASSERTM(packet != nullptr, "NULL != packet");
    if (packet == nullptr)
    {
        return;
    }
    RxPipeline *pipeline = packet->pipeline;
    RWASSERTM(pipeline != nullptr, "NULL != pipeline");
    if (pipeline == nullptr)
    {
        return;
    }
    RWASSERTM(packet == pipeline->embeddedPacket, "packet == pipeline->embeddedPacket");
    RWASSERTM(pipeline->embeddedPacketState == rxPKST_INUSE, "pipeline->embeddedPacketState == rxPKST_INUSE");

    pipeline->embeddedPacketState = rxPKST_UNUSED;
    for (RwUInt32 i = 0; i < packet->clusterCount; i++)
    {
        RxCluster *cluster = RxPacketGetCluster(packet, i);
        if (cluster->pipelineCluster != nullptr)
        {
            _rxPacketClusterRelease(cluster);
        }
    }
    packet->flags = 0;
}

// Gives the node behind an output, or null for an unconnected output, in which case the packet is
// left untouched. Without a live packet the destination is still returned and only the packet work
// is skipped.
RxPipelineNode *_rxEmbeddedPacketBetweenNodes(RxPipeline *pipeline, RxPipelineNode *nodeFrom, RwUInt32 whichOutput)
{
    RWFUNCTION();
    RWASSERTRET(pipeline != nullptr && nodeFrom != nullptr, nullptr);
    RWASSERTRET(whichOutput < nodeFrom->numOutputs, nullptr);

    const RwUInt32 target = nodeFrom->outputs[whichOutput];
    if (target == RXPIPELINENODEOUTPUTNONE)
    {
        return nullptr;
    }
    RWASSERTRET(target < pipeline->numNodes, nullptr);
    RxPipelineNode *dest = &pipeline->nodes[target];

    if (pipeline->embeddedPacketState == rxPKST_INUSE || pipeline->embeddedPacketState == rxPKST_DISPATCHED)
    {
        RxPacket *packet = pipeline->embeddedPacket;
        const RwUInt32 bit = 1u << whichOutput;
        const RwUInt32 *masks = packet->slotContinueMasks;
        // Word 0 covers the whole packet: a set bit means no cluster stops on this output, so the
        // scan is skipped. Word slot + 1 belongs to one slot. With output 1 the bit is 2; masks
        // {1, 3, 1} start the scan, keep slot 0 (3 has the bit) and release slot 1 (1 lacks it).
        if (masks != nullptr && (masks[0] & bit) == 0)
        {
            // The test decrements after comparing, so an unsigned count of 3 visits 2, 1, 0 and a
            // count of 0 visits nothing.
            for (RwUInt32 slot = packet->clusterCount; slot-- > 0;)
            {
                RxCluster *cluster = RxPacketGetCluster(packet, slot);
                if ((masks[slot + 1] & bit) == 0 && cluster->pipelineCluster != nullptr)
                {
                    _rxPacketClusterRelease(cluster);
                }
            }
        }
        // Switch tables only after the releases, because until here the masks describe the sending
        // node's outputs.
        packet->inputToClusterSlot = dest->inputToClusterSlot;
        packet->slotContinueMasks = dest->slotContinueMasks;
        packet->slotClusterRefs = dest->slotClusterRefs;
        pipeline->embeddedPacketState = rxPKST_DISPATCHED;
    }
    return dest;
}

void _rxEmbeddedPacketBetweenPipelines(RxPipeline *fromPipeline, RxPipeline *toPipeline)
{
    RWFUNCTION();
    RWASSERTRET(fromPipeline != nullptr && toPipeline != nullptr);
    // No live packet means nothing to hand over, and the target pipeline is not changed.
    if (fromPipeline->embeddedPacketState <= rxPKST_UNUSED)
    {
        return;
    }

    RxPacket *from = fromPipeline->embeddedPacket;
    RxPacket *to = toPipeline->embeddedPacket;
    RxPipelineNode *first = &toPipeline->nodes[0];

    for (RwUInt32 r = 0; r < toPipeline->inputRequirementCount; r++)
    {
        const RxPipelineRequiresCluster *req = &toPipeline->inputRequirements[r];
        RxCluster *found = nullptr;
        for (RwUInt32 i = 0; i < from->clusterCount; i++)
        {
            RxCluster *candidate = RxPacketGetCluster(from, i);
            // Matching goes by cluster definition, since the same cluster may sit in different
            // slots of the two pipelines. The first match wins.
            if (candidate->pipelineCluster != nullptr && candidate->pipelineCluster->clusterDef == req->clusterDef)
            {
                found = candidate;
                break;
            }
        }
        if (found != nullptr && found->data != nullptr)
        {
            RWASSERTRET(req->slotIndex < to->clusterCount);
            // The flags travel with the record, so external data stays marked external. The
            // pipelineCluster must then be replaced, as the copied one belongs to the source
            // pipeline.
            RxCluster *slot = RxPacketGetCluster(to, req->slotIndex);
            *slot = *found;
            slot->pipelineCluster = first->slotClusterRefs != nullptr ? first->slotClusterRefs[req->slotIndex] : nullptr;
            // Ownership has moved to the target. Without this, destroying the source packet below
            // would free heap data that the target now uses.
            found->data = nullptr;
        }
        else if (req->rqdOrOpt == rxCLREQ_REQUIRED)
        {
            RWASSERTM(FALSE, "PacketBetweenPipelines_required_cluster_present");
        }
    }

    // The state may be dispatched at this point, while the destroy function asserts that it is in
    // use.
    fromPipeline->embeddedPacketState = rxPKST_INUSE;
    _rxPacketDestroy(from);

    to->slotClusterRefs = first->slotClusterRefs;
    to->inputToClusterSlot = first->inputToClusterSlot;
    to->slotContinueMasks = first->slotContinueMasks;
    toPipeline->embeddedPacketState = rxPKST_DISPATCHED;
}
