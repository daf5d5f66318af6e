// Insertion of a debug node between two nodes of an unlocked pipeline: the
// pipeline is locked, the debug node added and given every cluster that the
// two nodes see, the path rerouted through it, and the pipeline unlocked
// again. A debug node placed before the first node becomes the entry point,
// so that the insertion works instead of leaving a pipeline that cannot
// unlock.
#include "rwcore.h"

#include "p2private.h"

namespace
{

#define DEBUGNODEINSERT "Debug node insert"

void DebugNodeMessage(const RwChar *text)
{
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, DEBUGNODEINSERT, text);
}

RwInt32 NodeIndex(const RxPipeline *pipeline, const RxPipelineNode *node)
{
    if (node == nullptr || pipeline->nodes == nullptr || node < pipeline->nodes ||
        node >= pipeline->nodes + pipeline->numNodes)
    {
        return -1;
    }
    return static_cast<RwInt32>(node - pipeline->nodes);
}

// The distinct cluster definitions that a node's slot references name, added to list.
void CollectClusters(const RxPipeline *pipeline, const RxPipelineNode *node, RxClusterDefinition **list,
                     RwUInt32 *count, RwUInt32 capacity)
{
    if (node->slotClusterRefs == nullptr)
    {
        return;
    }
    for (RwUInt32 s = 0; s < pipeline->clusterSlotCount; s++)
    {
        const RxPipelineCluster *cluster = node->slotClusterRefs[s];
        if (cluster == nullptr || cluster->clusterDef == nullptr)
        {
            continue;
        }
        bool seen = false;
        for (RwUInt32 i = 0; i < *count && !seen; i++)
        {
            seen = list[i] == cluster->clusterDef;
        }
        if (!seen && *count < capacity)
        {
            list[(*count)++] = cluster->clusterDef;
        }
    }
}

// Adds the debug node with the clusters, connects it; the debug node's index, or -1.
RwInt32 AddDebugNode(RxPipeline *pipeline, RxNodeDefinition *debugNode, RxClusterDefinition **clusters,
                     RwUInt32 numClusters)
{
    RwUInt32 index;
    if (RxLockedPipeAddFragment(pipeline, &index, debugNode, static_cast<RxNodeDefinition *>(nullptr)) == nullptr)
    {
        return -1;
    }
    for (RwUInt32 i = 0; i < numClusters; i++)
    {
        RxPipelineNodeRequestCluster(pipeline, &pipeline->nodes[index], clusters[i]);
    }
    return static_cast<RwInt32>(index);
}

// Checks where the debug node goes; the output of before that leads to after (-1 when before is null),
// or -2 after reporting why the insertion is refused.
RwInt32 DebugNodeOutput(RxPipeline *pipeline, RxPipelineNode *before, RxPipelineNode *after)
{
    const RwInt32 beforeIndex = NodeIndex(pipeline, before);
    if (before != nullptr && beforeIndex < 0)
    {
        DebugNodeMessage("before node not a member of specified pipeline!");
        return -2;
    }
    if (before == nullptr && (pipeline->numNodes == 0 || after != &pipeline->nodes[0]))
    {
        DebugNodeMessage("before node NULL, but after node not the start of the pipeline");
        return -2;
    }
    const RwInt32 afterIndex = NodeIndex(pipeline, after);
    if (after != nullptr && afterIndex < 0)
    {
        DebugNodeMessage("after node not a member of specified pipeline!");
        return -2;
    }
    if (after == nullptr)
    {
        // A terminal node has no output that could lead to the debug node.
        DebugNodeMessage(before->numOutputs > 0 ? "after node NULL, but before node not a terminal node"
                                                : "before node is terminal: it has no output to lead to the debug node");
        return -2;
    }
    RwInt32 outputIndex = -1;
    if (before != nullptr)
    {
        for (RwUInt32 o = 0; o < before->numOutputs && outputIndex < 0; o++)
        {
            if (before->outputs[o] == static_cast<RwUInt32>(afterIndex))
            {
                outputIndex = static_cast<RwInt32>(o);
            }
        }
        if (outputIndex < 0)
        {
            DebugNodeMessage("after node not an output of before node");
            return -2;
        }
    }

    return outputIndex;
}

} // namespace

RxPipeline *RxPipelineInsertDebugNode(RxPipeline *pipeline, RxPipelineNode *before, RxPipelineNode *after,
                                      RxNodeDefinition *debugNode)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    if (pipeline == nullptr)
    {
        DebugNodeMessage("pipeline pointer NULL");
        return nullptr;
    }
    if (debugNode == nullptr)
    {
        DebugNodeMessage("debug node definition pointer NULL");
        return nullptr;
    }
    if (before == nullptr && after == nullptr)
    {
        DebugNodeMessage("both before and after node pointers NULL");
        return nullptr;
    }
    const RwInt32 outputIndex = DebugNodeOutput(pipeline, before, after);
    if (outputIndex == -2)
    {
        return nullptr;
    }
    const RwInt32 beforeIndex = NodeIndex(pipeline, before);
    const RwInt32 afterIndex = NodeIndex(pipeline, after);

    const RwUInt32 capacity = 2 * pipeline->clusterSlotCount;
    RxClusterDefinition **clusters = nullptr;
    RwUInt32 numClusters = 0;
    if (capacity > 0)
    {
        clusters = static_cast<RxClusterDefinition **>(RwMalloc(sizeof(RxClusterDefinition *) * capacity));
        if (clusters == nullptr)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RxClusterDefinition *) * capacity));
            return nullptr;
        }
        if (before != nullptr)
        {
            CollectClusters(pipeline, before, clusters, &numClusters, capacity);
        }
        CollectClusters(pipeline, after, clusters, &numClusters, capacity);
    }

    RxLockedPipe *lpipe = RxPipelineLock(pipeline);
    RWASSERTM(lpipe != nullptr, "lpipe != NULL");
    if (lpipe == nullptr)
    {
        RwFree(clusters);
        return nullptr;
    }

    const RwInt32 debugIndex = AddDebugNode(lpipe, debugNode, clusters, numClusters);
    RwFree(clusters);
    RxPipelineNode *debug = debugIndex >= 0 ? &lpipe->nodes[debugIndex] : nullptr;
    RxNodeOutput *debugOut = debug != nullptr ? RxPipelineNodeFindOutputByIndex(debug, 0) : nullptr;
    if (debugOut == nullptr)
    {
        if (debug != nullptr)
        {
            RxLockedPipeDeleteNode(lpipe, debug);
        }
        RxLockedPipeUnlock(lpipe);
        return nullptr;
    }

    RxPipelineNode *afterNode = &lpipe->nodes[afterIndex];
    if (before != nullptr)
    {
        RxNodeOutput *beforeOut = &lpipe->nodes[beforeIndex].outputs[outputIndex];
        RxLockedPipeDeletePath(lpipe, beforeOut, afterNode);
        RxLockedPipeAddPath(lpipe, beforeOut, debug);
    }
    else
    {
        RxLockedPipeSetEntryPoint(lpipe, debug);
    }
    RxLockedPipeAddPath(lpipe, debugOut, afterNode);

    RxPipeline *result = RxLockedPipeUnlock(lpipe);
    if (result == nullptr)
    {
        _rxPipelineDestroy(lpipe);
    }
    return result;
}
