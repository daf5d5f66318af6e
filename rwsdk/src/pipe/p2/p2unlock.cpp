// Pipeline unlock: checks the node graph (entry point, one connected graph,
// no cycles), sorts the nodes so that each comes after every node leading to
// it, packs nodes and outputs at the start of the pipeline's block, lets the
// dependency chase build the packet and every node's tables in the same
// block, trims the block and initialises the nodes. On any failure the
// pipeline stays locked and editable.
//
// The chase allocates from the block between two ends: persistent records
// grow up from after the packed outputs (StalacMiteAlloc) and scratch tables
// grow down from below the relocated sort records (StalacTiteAlloc). Both ends
// move in steps of 8 bytes so that every record in the block is aligned for
// the pointers it holds. The block is sized beforehand from the pipeline's
// node, output and cluster counts in 64-bit arithmetic; a size that does not
// fit in 32 bits is refused.
#include "rwcore.h"

#include <cstring>

#include "p2dep.h"
#include "p2private.h"

rxUnlockMemoryLimits _rxUnlockMemoryLimits;

namespace
{

constexpr size_t StalacAlign = 8;

size_t StalacRound(size_t size) { return (size + (StalacAlign - 1)) & ~(StalacAlign - 1); }

// Bytes the compacted pipeline and the dependency chase may need; 0 when it does not fit in 32 bits.
RwUInt64 UnlockWorkingSize(RxPipeline *pipeline, RwUInt32 maxNodes)
{
    const RwUInt64 n = pipeline->numNodes;
    const RwUInt64 o = PipelineCalcNumUniqueClusters(pipeline);
    const RwUInt64 slots = RXDEPMAXSLOTS;

    RwUInt64 size = sizeof(RxPipelineNodeTopSortData) * static_cast<RwUInt64>(maxNodes) + StalacAlign;
    size += sizeof(RxPipelineNode) * n + StalacAlign;
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        const RxPipelineNode *node = &pipeline->nodes[i];
        size += sizeof(RwUInt32) * static_cast<RwUInt64>(node->numOutputs);
        const RwUInt64 priv = node->nodeDef != nullptr ? node->nodeDef->privateDataSize : 0;
        if (priv != 0)
        {
            size += ((priv + 3) & ~static_cast<RwUInt64>(3)) + sizeof(RwUInt32) + StalacAlign;
        }
        const RwUInt64 coi = node->nodeDef != nullptr ? node->nodeDef->io.numClustersOfInterest : 0;
        size += sizeof(RwUInt32) * coi + StalacAlign;
    }
    // The packet, the pipeline clusters and the input requirements.
    size += offsetof(RxPacket, clusters) + sizeof(RxCluster) * slots + StalacAlign;
    size += sizeof(RxPipelineCluster) * o + StalacAlign;
    size += sizeof(RxPipelineRequiresCluster) * o + StalacAlign;
    // Per node: slot references and continue masks.
    size += (sizeof(RxPipelineCluster *) * slots + sizeof(RwUInt32) * (slots + 1) + 2 * StalacAlign) * n;
    // Scratch: requirement lists, their entries, and one scope per entry.
    size += (_rxDepReqSize(static_cast<RwUInt32>(o)) + StalacAlign) * n;
    size += (sizeof(rxScopeTrace) + StalacAlign) * n * (o > 0 ? o : 1);
    return size;
}

struct rxTopSortState
{
    RxPipeline *pipeline;
    RwUInt32 nodesArraySlot;   // next free position
};

// Exchanges nodes r and p with their outputs and sort records, renumbering every output.
void PipelineSwapNodes(RxPipeline *pipeline, RwUInt32 r, RwUInt32 p)
{
    RxPipelineNode *nr = &pipeline->nodes[r];
    RxPipelineNode *np = &pipeline->nodes[p];

    // Every slot owns a fixed output array, also when its node has no outputs.
    RwUInt32 *slotR = _rxLockedSlotOutputs(pipeline, r);
    RwUInt32 *slotP = _rxLockedSlotOutputs(pipeline, p);
    RwUInt32 tmpOutputs[RXNODEMAXOUTPUTS];
    std::memcpy(tmpOutputs, slotR, sizeof(tmpOutputs));
    std::memcpy(slotR, slotP, sizeof(tmpOutputs));
    std::memcpy(slotP, tmpOutputs, sizeof(tmpOutputs));
    nr->outputs = nr->numOutputs > 0 ? slotP : nullptr;
    np->outputs = np->numOutputs > 0 ? slotR : nullptr;

    RxPipelineNodeTopSortData *sortR = nr->topSortData;
    RxPipelineNodeTopSortData *sortP = np->topSortData;
    const RxPipelineNodeTopSortData tmpSort = *sortR;
    *sortR = *sortP;
    *sortP = tmpSort;
    nr->topSortData = sortP;
    np->topSortData = sortR;

    const RxPipelineNode tmpNode = *nr;
    *nr = *np;
    *np = tmpNode;

    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        for (RwUInt32 o = 0; o < node->numOutputs; o++)
        {
            if (node->outputs[o] == r)
            {
                node->outputs[o] = p;
            }
            else if (node->outputs[o] == p)
            {
                node->outputs[o] = r;
            }
        }
    }
}

// Places node r at the next free position, then every node whose inputs have all been visited.
void PipelineTopSort(rxTopSortState *state, RwUInt32 r)
{
    RxPipeline *pipeline = state->pipeline;
    const RwUInt32 p = state->nodesArraySlot;
    if (r != p)
    {
        PipelineSwapNodes(pipeline, r, p);
    }
    state->nodesArraySlot++;

    RxPipelineNode *node = &pipeline->nodes[p];
    for (RwUInt32 o = 0; o < node->numOutputs; o++)
    {
        const RwUInt32 target = pipeline->nodes[p].outputs[o];
        if (target == RXPIPELINENODEOUTPUTNONE || target >= pipeline->numNodes)
        {
            continue;
        }
        RxPipelineNodeTopSortData *sort = pipeline->nodes[target].topSortData;
        sort->numInsVisited++;
        if (sort->numInsVisited == sort->numIns)
        {
            PipelineTopSort(state, target);
        }
    }
}

void PipelineTallyInputs(RxPipeline *pipeline)
{
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        if (pipeline->nodes[i].nodeDef != nullptr)
        {
            pipeline->nodes[i].topSortData->numIns = 0;
            pipeline->nodes[i].topSortData->numInsVisited = 0;
        }
    }
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        const RxPipelineNode *node = &pipeline->nodes[i];
        if (node->nodeDef == nullptr)
        {
            continue;
        }
        for (RwUInt32 o = 0; o < node->numOutputs; o++)
        {
            const RwUInt32 target = node->outputs[o];
            if (target != RXPIPELINENODEOUTPUTNONE && target < pipeline->numNodes)
            {
                pipeline->nodes[target].topSortData->numIns++;
            }
        }
    }
}

// Sorts the nodes with the entry point first; FALSE after recording the graph's fault.
RwBool PipelineUnlockTopSort(RxPipeline *pipeline)
{
    PipelineTallyInputs(pipeline);

    const RwUInt32 entry = pipeline->entryPoint;
    if (pipeline->nodes[entry].topSortData->numIns != 0)
    {
        RWERROR(E_RX_INVALIDENTRYPOINT);
        return FALSE;
    }
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        if (i != entry && pipeline->nodes[i].topSortData->numIns == 0)
        {
            RWERROR(E_RX_FRAGMENTEDPIPELINE);
            return FALSE;
        }
    }

    rxTopSortState state = {pipeline, 0};
    PipelineTopSort(&state, entry);

    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        const RxPipelineNodeTopSortData *sort = pipeline->nodes[i].topSortData;
        if (sort->numInsVisited != sort->numIns)
        {
            RWERROR(E_RX_CYCLICPIPELINE);
            return FALSE;
        }
    }
    RWASSERTM(pipeline->numNodes == state.nodesArraySlot, "pipeline->numNodes == data.nodesArraySlot");
    pipeline->entryPoint = 0;
    return TRUE;
}

// Moves the sort records to the block's end and packs the outputs after the node records.
void PipelineCompact(RxPipeline *pipeline)
{
    auto *block = static_cast<RwUInt8 *>(pipeline->superBlock);
    RwUInt8 *blockEnd = block + pipeline->superBlockSize;
    const RwUInt32 n = pipeline->numNodes;

    for (RwUInt32 i = n; i-- > 0;)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        auto *newSort = reinterpret_cast<RxPipelineNodeTopSortData *>(
            blockEnd - sizeof(RxPipelineNodeTopSortData) * static_cast<size_t>(n - i));
        RWASSERTM(newSort >= node->topSortData, "newTopSortData > topSortData");
        std::memmove(newSort, node->topSortData, sizeof(*newSort));
        node->topSortData = newSort;
    }

    auto *packed = reinterpret_cast<RwUInt32 *>(pipeline->nodes + n);
    for (RwUInt32 i = 0; i < n; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        if (node->numOutputs == 0 || node->outputs == nullptr)
        {
            node->outputs = nullptr;
            continue;
        }
        std::memmove(packed, node->outputs, sizeof(RwUInt32) * node->numOutputs);
        node->outputs = packed;
        packed += node->numOutputs;
    }

    const RwUIntPtr mite = reinterpret_cast<RwUIntPtr>(packed);
    _rxUnlockMemoryLimits.StalacMiteBase = block + StalacRound(mite - reinterpret_cast<RwUIntPtr>(block));
    auto *tite = reinterpret_cast<RwUInt8 *>(n > 0 ? static_cast<void *>(pipeline->nodes[0].topSortData) : blockEnd);
    const RwUIntPtr titeOffset = static_cast<RwUIntPtr>(tite - block) & ~static_cast<RwUIntPtr>(StalacAlign - 1);
    _rxUnlockMemoryLimits.StalacTiteBase = block + titeOffset;
}

// Puts back what RxPipelineLock gives an unlocked pipeline; the pipeline stays locked.
void PipelineRestoreEditable(RxPipeline *pipeline)
{
    const size_t lockedSize = _rxLockedPipeSize(_rxPipelineGetMaxNodes());
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        pipeline->nodes[i].topSortData = nullptr;
    }
    if (pipeline->superBlockSize < lockedSize && !_rxReallocAndFixupSuperBlock(pipeline, lockedSize))
    {
        return;
    }
    _rxLockPipelineExpandData(pipeline, pipeline);
}

// Terminates nodes first..last-1 (in index order) that the initialisation had started.
void PipelineTerminateInitialised(RxPipeline *pipeline, RwUInt32 first)
{
    for (RwUInt32 i = first; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        RxNodeDefinition *def = node->nodeDef;
        if (def->nodeTermFn != nullptr)
        {
            def->nodeTermFn(node);
        }
        def->InputPipesCnt--;
        if (def->InputPipesCnt == 0 && def->defTermFn != nullptr)
        {
            def->defTermFn(def);
        }
    }
}

// Initialises and configures every node from the last to the first; FALSE after undoing it.
RwBool PipelineInitialiseNodes(RxPipeline *pipeline)
{
    RwUInt32 i = pipeline->numNodes;
    while (i-- > 0)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        RxNodeDefinition *def = node->nodeDef;
        def->InputPipesCnt++;
        if (def->InputPipesCnt == 1 && def->defInitFn != nullptr && !def->defInitFn(def))
        {
            def->InputPipesCnt--;
            PipelineTerminateInitialised(pipeline, i + 1);
            return FALSE;
        }
        if (def->nodeInitFn != nullptr && !def->nodeInitFn(node))
        {
            def->InputPipesCnt--;
            if (def->InputPipesCnt == 0 && def->defTermFn != nullptr)
            {
                def->defTermFn(def);
            }
            PipelineTerminateInitialised(pipeline, i + 1);
            return FALSE;
        }
    }
    for (i = pipeline->numNodes; i-- > 0;)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        if (node->nodeDef->nodeConfigFn != nullptr && !node->nodeDef->nodeConfigFn(node, pipeline))
        {
            PipelineTerminateInitialised(pipeline, 0);
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace

void *StalacMiteAlloc(size_t size)
{
    RWASSERT((size & 3) == 0);
    RwUInt8 *base = _rxUnlockMemoryLimits.StalacMiteBase;
    const size_t rounded = StalacRound(size);
    if (rounded > static_cast<size_t>(_rxUnlockMemoryLimits.StalacTiteBase - base))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }
    _rxUnlockMemoryLimits.StalacMiteBase = base + rounded;
    return base;
}

void *StalacTiteAlloc(size_t size)
{
    RWASSERT((size & 3) == 0);
    RwUInt8 *top = _rxUnlockMemoryLimits.StalacTiteBase;
    const size_t rounded = StalacRound(size);
    if (rounded > static_cast<size_t>(top - _rxUnlockMemoryLimits.StalacMiteBase))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }
    _rxUnlockMemoryLimits.StalacTiteBase = top - rounded;
    return _rxUnlockMemoryLimits.StalacTiteBase;
}

RxPipeline *RxLockedPipeUnlock(RxLockedPipe *pipeline)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    if (!pipeline->locked)
    {
        RWERROR(E_RX_UNLOCKEDPIPE);
        return nullptr;
    }
    if (pipeline->numNodes == 0)
    {
        pipeline->locked = FALSE;
        return pipeline;
    }
    if (pipeline->entryPoint >= pipeline->numNodes || pipeline->nodes[pipeline->entryPoint].nodeDef == nullptr)
    {
        RWERROR(E_RX_INVALIDENTRYPOINT);
        return nullptr;
    }

    const RwUInt32 maxNodes = _rxPipelineGetMaxNodes();
    RwUInt64 workingSize = UnlockWorkingSize(pipeline, maxNodes);
    const size_t lockedSize = _rxLockedPipeSize(maxNodes);
    if (workingSize < lockedSize)
    {
        workingSize = lockedSize;
    }
    workingSize = (workingSize + 15) & ~static_cast<RwUInt64>(15);
    if (workingSize > 0xFFFFFFFFu)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(0x7FFFFFFF));
        return nullptr;
    }
    if (pipeline->superBlockSize < workingSize &&
        !_rxReallocAndFixupSuperBlock(pipeline, static_cast<size_t>(workingSize)))
    {
        return nullptr;
    }

    if (!PipelineUnlockTopSort(pipeline))
    {
        return nullptr;
    }
    PipelineCompact(pipeline);

    if (_rxChaseDependencies(pipeline) != 0)
    {
        PipelineRestoreEditable(pipeline);
        return nullptr;
    }

    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        pipeline->nodes[i].topSortData = nullptr;
    }
    const size_t used = static_cast<size_t>(_rxUnlockMemoryLimits.StalacMiteBase -
                                            static_cast<RwUInt8 *>(pipeline->superBlock));
    if (!_rxReallocAndFixupSuperBlock(pipeline, used))
    {
        PipelineRestoreEditable(pipeline);
        return nullptr;
    }
    _rxUnlockMemoryLimits.StalacMiteBase = nullptr;
    _rxUnlockMemoryLimits.StalacTiteBase = nullptr;
    _rwPipelineCheckForTramplingOfNodePrivateSpace(pipeline);

    if (!PipelineInitialiseNodes(pipeline))
    {
        PipelineRestoreEditable(pipeline);
        return nullptr;
    }
    _rwPipelineCheckForTramplingOfNodePrivateSpace(pipeline);
    pipeline->locked = FALSE;
    return pipeline;
}
