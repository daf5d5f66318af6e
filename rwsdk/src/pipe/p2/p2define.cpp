// Pipeline definition and editing: creating, cloning, destroying and locking
// pipelines, and every edit of a locked pipeline (fragments, paths, node
// replacement and deletion, entry point, finding nodes, definition copies,
// initialisation data).
//
// A locked pipeline's block holds, for each of maxNodesPerPipe slots and in
// three consecutive arrays, the node records, 32 output words per slot and
// one sort record per slot. Nodes always occupy slots 0 to numNodes - 1;
// removing a node moves every later node down one slot with its outputs and
// sort record. Pointers into the block are moved whenever the block is
// reallocated. Locking terminates the nodes before the compiled data they may
// read is overwritten by the editable layout.
#include "rwcore.h"

#include <cstdarg>
#include <cstring>

#include "p2private.h"

namespace
{

// Builds and edits pipelines as graphs whose nodes are records in one memory block and whose edges
// are node indexes stored in output words. Locking opens that block for editing, the RxLockedPipe
// calls append, join, replace or remove nodes, and unlocking compiles the result; cloning runs the
// same lock and unlock on a new pipeline. Nodes may share a definition until its clusters have to
// change, when the node gets a private copy. Node and output pointers are addresses in the block,
// so they must be looked up again after locking or after removing a node.
constexpr size_t OutputsPerSlot = RXNODEMAXOUTPUTS;

// The three arrays of the editable layout.
RwUInt32 *SlotOutputs(RxPipeline *pipeline, RwUInt32 slot)
{
    // The node records of all maxNodes slots come first, then the output words. Each slot has a
    // fixed share whatever its node uses, so slot 2 begins 64 words into the array. The limit must
    // be the one that _rxLockedPipeSize was given, or the offsets would not fit the block.
    const RwUInt32 maxNodes = _rxPipelineGetMaxNodes();
    auto *base = static_cast<RwUInt8 *>(pipeline->superBlock) + sizeof(RxPipelineNode) * maxNodes;
    return reinterpret_cast<RwUInt32 *>(base) + OutputsPerSlot * slot;
}

RxPipelineNodeTopSortData *SlotSortData(RxPipeline *pipeline, RwUInt32 slot)
{
    const RwUInt32 maxNodes = _rxPipelineGetMaxNodes();
    auto *base = static_cast<RwUInt8 *>(pipeline->superBlock) +
                 (sizeof(RxPipelineNode) + sizeof(RwUInt32) * OutputsPerSlot) * maxNodes;
    return reinterpret_cast<RxPipelineNodeTopSortData *>(base) + slot;
}

// Index of a node pointer, or -1 when it is not exactly one of the pipeline's first numNodes slots.
RwInt32 PipelineNode2Index(const RxPipeline *pipeline, const RxPipelineNode *node)
{
    if (pipeline == nullptr || node == nullptr || pipeline->nodes == nullptr)
    {
        return -1;
    }
    const RwUIntPtr base = reinterpret_cast<RwUIntPtr>(pipeline->nodes);
    const RwUIntPtr addr = reinterpret_cast<RwUIntPtr>(node);
    // The remainder test refuses addresses inside a record: if a record took 80 bytes, offset 160
    // would be slot 2 and offset 170 no node. Comparing integers also keeps the test defined for
    // pointers from elsewhere.
    if (addr < base || (addr - base) % sizeof(RxPipelineNode) != 0)
    {
        return -1;
    }
    const RwUIntPtr index = (addr - base) / sizeof(RxPipelineNode);
    // Slots from numNodes on give -1, so a pointer to a removed last node is refused. A pointer
    // kept while nodes moved down still passes and then names whichever node now fills the slot.
    return index < pipeline->numNodes ? static_cast<RwInt32>(index) : -1;
}

// Index of a cluster among a definition's clusters of interest, or -1.
RwInt32 IoSpecSearchForCluster(const RxIoSpec *io, const RxClusterDefinition *clusterDef)
{
    for (RwUInt32 i = 0; i < io->numClustersOfInterest; i++)
    {
        if (io->clusterRefs[i].clusterDef == clusterDef)
        {
            return static_cast<RwInt32>(i);
        }
    }
    return -1;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t Pad4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Rounds to the pointer alignment that every record of a definition copy needs.
size_t PadPtr(size_t n) { return (n + (alignof(void *) - 1)) & ~(alignof(void *) - 1); }

// Bytes of a definition copy with numClusters clusters of interest; 0 when it would not fit in 32 bits.
size_t NodeCloneSize(const RxNodeDefinition *def, RwUInt32 numClusters)
{
    // A missing name is counted as one byte, enough for the empty string that NodeClone leaves
    // there. A name of four letters needs 5 bytes with its terminator and 8 after padding.
    const size_t nameLen = def->name != nullptr ? std::strlen(def->name) + 1 : 1;
    RwUInt64 size = PadPtr(sizeof(RxNodeDefinition)) + PadPtr(Pad4(nameLen));
    size += PadPtr(sizeof(RxClusterRef) * numClusters);
    size += PadPtr(sizeof(RxClusterValidityReq) * numClusters);
    size += PadPtr(sizeof(RxOutputSpec) * def->io.numOutputs);
    // Each output needs its own name and one validity value per cluster. These terms must match
    // the steps of the cursor in NodeClone, or the copy would run past its block.
    for (RwUInt32 i = 0; i < def->io.numOutputs; i++)
    {
        const RwChar *outName = def->io.outputSpecs[i].name;
        const size_t outLen = outName != nullptr ? std::strlen(outName) + 1 : 1;
        size += PadPtr(Pad4(outLen)) + PadPtr(sizeof(RxClusterValid) * numClusters);
    }
    return size > 0x7FFFFFFF ? 0 : static_cast<size_t>(size);
}

// Frees a node's definition when it is an owned copy that no unlocked pipeline uses.
void FreeOwnedDefinitionIfUnused(RxNodeDefinition *def)
{
    // A definition without ownedCopy is left to its owner. A count above zero means that an
    // unlocked pipeline still refers to the copy.
    if (def != nullptr && def->ownedCopy && def->InputPipesCnt == 0)
    {
        RwFree(def);
    }
}

// Gives the node its own copy of its definition, with clusterToAdd appended when given.
RxNodeDefinition *NodeClone(RxPipelineNode *node, RxClusterDefinition *clusterToAdd)
{
    const RxNodeDefinition *old = node->nodeDef;
    const RwUInt32 numClusters = old->io.numClustersOfInterest + (clusterToAdd != nullptr ? 1 : 0);
    if (numClusters > RXNODEMAXCLUSTERSOFINTEREST || old->io.numOutputs > RXNODEMAXOUTPUTS)
    {
        RWERROR(numClusters > RXNODEMAXCLUSTERSOFINTEREST ? E_RX_NODETOOMANYCLUSTERSOFINTEREST
                                                          : E_RX_NODETOOMANYOUTPUTS);
        return nullptr;
    }
    // All parts of the copy share one block, so a single RwFree releases the whole definition.
    const size_t size = NodeCloneSize(old, numClusters);
    void *mem = size != 0 ? RwMalloc(size) : nullptr;
    if (mem == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }
    // Zeroing supplies the terminator of missing names, so a null name in the original becomes an
    // empty string in the copy.
    std::memset(mem, 0, size);

    auto *cursor = static_cast<RwUInt8 *>(mem);
    auto *def = reinterpret_cast<RxNodeDefinition *>(cursor);
    // The assignment below brings over the callbacks, but also pointers into the old definition;
    // the name and the io arrays are therefore replaced one by one further down.
    cursor += PadPtr(sizeof(RxNodeDefinition));
    *def = *old;

    const size_t nameLen = old->name != nullptr ? std::strlen(old->name) + 1 : 1;
    auto *name = reinterpret_cast<RwChar *>(cursor);
    if (old->name != nullptr)
    {
        std::memcpy(name, old->name, nameLen);
    }
    def->name = name;
    cursor += PadPtr(Pad4(nameLen));

    def->io.clusterRefs = reinterpret_cast<RxClusterRef *>(cursor);
    cursor += PadPtr(sizeof(RxClusterRef) * numClusters);
    def->io.clusterRequirements = reinterpret_cast<RxClusterValidityReq *>(cursor);
    cursor += PadPtr(sizeof(RxClusterValidityReq) * numClusters);
    for (RwUInt32 c = 0; c < old->io.numClustersOfInterest; c++)
    {
        def->io.clusterRefs[c] = old->io.clusterRefs[c];
        def->io.clusterRequirements[c] = old->io.clusterRequirements[c];
    }

    def->io.outputSpecs = reinterpret_cast<RxOutputSpec *>(cursor);
    cursor += PadPtr(sizeof(RxOutputSpec) * old->io.numOutputs);
    for (RwUInt32 o = 0; o < old->io.numOutputs; o++)
    {
        const RxOutputSpec *src = &old->io.outputSpecs[o];
        RxOutputSpec *dst = &def->io.outputSpecs[o];
        const size_t outLen = src->name != nullptr ? std::strlen(src->name) + 1 : 1;
        auto *outName = reinterpret_cast<RwChar *>(cursor);
        if (src->name != nullptr)
        {
            std::memcpy(outName, src->name, outLen);
        }
        cursor += PadPtr(Pad4(outLen));
        dst->name = outName;
        dst->otherClusterValidity = src->otherClusterValidity;
        dst->clusterValidity = reinterpret_cast<RxClusterValid *>(cursor);
        cursor += PadPtr(sizeof(RxClusterValid) * numClusters);
        for (RwUInt32 c = 0; c < old->io.numClustersOfInterest; c++)
        {
            dst->clusterValidity[c] = src->clusterValidity[c];
        }
        if (clusterToAdd != nullptr)
        {
            // The old definition does not list the new cluster, so each output gives it the
            // validity that it states for clusters not listed.
            dst->clusterValidity[numClusters - 1] = src->otherClusterValidity;
        }
    }

    if (clusterToAdd != nullptr)
    {
        // The added cluster goes last, so the indexes by which the node's body addresses the
        // existing ones do not change.
        def->io.clusterRefs[numClusters - 1] = {clusterToAdd, rxCLALLOWABSENT, 0};
        def->io.clusterRequirements[numClusters - 1] = rxCLREQ_DONTWANT;
    }
    def->io.numClustersOfInterest = numClusters;
    def->ownedCopy = TRUE;
    // The structure copy brought over the old definition's count, but no unlocked pipeline uses
    // the new one yet.
    def->InputPipesCnt = 0;

    // This has to come after the copying, because old points at the same definition; an earlier
    // owned copy may be gone after this line.
    FreeOwnedDefinitionIfUnused(node->nodeDef);
    node->nodeDef = def;
    return def;
}

// Appends a node for the definition in slot numNodes; FALSE when a limit is hit.
RwBool NodeCreate(RxPipeline *pipeline, RxNodeDefinition *nodeDef)
{
    const RwUInt32 maxNodes = _rxPipelineGetMaxNodes();
    // With a full pipeline slot 0 stands in, which avoids forming a pointer beyond the block; the
    // limit test below returns before anything is written through it.
    RxPipelineNode *node = &pipeline->nodes[pipeline->numNodes < maxNodes ? pipeline->numNodes : 0];

    // Both limits are checked before returning, so a definition that breaks both reports both
    // errors.
    RwBool ok = TRUE;
    if (nodeDef->io.numOutputs > RXNODEMAXOUTPUTS)
    {
        RWERROR(E_RX_NODETOOMANYOUTPUTS);
        ok = FALSE;
    }
    if (nodeDef->io.numClustersOfInterest > RXNODEMAXCLUSTERSOFINTEREST)
    {
        RWERROR(E_RX_NODETOOMANYCLUSTERSOFINTEREST);
        ok = FALSE;
    }
    if (!ok)
    {
        return FALSE;
    }
    if (maxNodes != _rxPipelineMaxNodes)
    {
        RWMESSAGE("_rxPipelineMaxNodes should only be changed BEFORE initializing Vellum!");
    }
    if (pipeline->numNodes >= maxNodes)
    {
        RWERROR(E_RX_PIPELINETOOMANYNODES);
        return FALSE;
    }

    std::memset(node, 0, sizeof(*node));
    node->numOutputs = nodeDef->io.numOutputs;
    node->outputs = node->numOutputs > 0 ? SlotOutputs(pipeline, pipeline->numNodes) : nullptr;
    for (RwUInt32 i = 0; i < node->numOutputs; i++)
    {
        // A zeroed word would mean a path to node 0, so unconnected outputs need an explicit mark.
        node->outputs[i] = RXPIPELINENODEOUTPUTNONE;
    }
    node->topSortData = SlotSortData(pipeline, pipeline->numNodes);
    std::memset(node->topSortData, 0, sizeof(*node->topSortData));
    node->nodeDef = nodeDef;
    pipeline->numNodes++;
    return TRUE;
}

// Removes one node of a locked pipeline, moving later nodes down and renumbering outputs.
void LockedNodeRemove(RxPipeline *pipeline, RwUInt32 index)
{
    // With five nodes and index 2, node 3 moves to slot 2 and node 4 to slot 3; output words
    // holding 3 and 4 become 2 and 3, and those holding 2 become unconnected.
    RxPipelineNode *node = &pipeline->nodes[index];
    RwFree(node->initData);
    FreeOwnedDefinitionIfUnused(node->nodeDef);

    // Going upwards, each slot is read before the next step overwrites it.
    for (RwUInt32 i = index + 1; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *from = &pipeline->nodes[i];
        RxPipelineNode *to = &pipeline->nodes[i - 1];
        *to = *from;
        RwUInt32 *toOutputs = SlotOutputs(pipeline, i - 1);
        std::memcpy(toOutputs, SlotOutputs(pipeline, i), sizeof(RwUInt32) * OutputsPerSlot);
        // The copied record still points at its former slot, so outputs and sort record are
        // redirected to the new one.
        to->outputs = to->numOutputs > 0 ? toOutputs : nullptr;
        RxPipelineNodeTopSortData *toSort = SlotSortData(pipeline, i - 1);
        *toSort = *SlotSortData(pipeline, i);
        to->topSortData = toSort;
    }
    pipeline->numNodes--;
    // Clearing the vacated record leaves a null definition, which RxPipelineNodeFindInput and
    // RxLockedPipeAddPath take as a deleted node.
    std::memset(&pipeline->nodes[pipeline->numNodes], 0, sizeof(RxPipelineNode));

    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *other = &pipeline->nodes[i];
        for (RwUInt32 o = 0; o < other->numOutputs; o++)
        {
            RwUInt32 &out = other->outputs[o];
            if (out == RXPIPELINENODEOUTPUTNONE)
            {
                continue;
            }
            if (out == index)
            {
                out = RXPIPELINENODEOUTPUTNONE;
            }
            else if (out > index)
            {
                out--;
            }
        }
    }
    // numNodes has already been lowered, so adding one gives the range before the removal. An
    // entry point of 4 becomes 3 when node 2 goes.
    if (pipeline->entryPoint != RXPIPELINENODEOUTPUTNONE && pipeline->entryPoint > index &&
        pipeline->entryPoint < pipeline->numNodes + 1)
    {
        pipeline->entryPoint--;
    }
}

// Destroys one node of an unlocked pipeline (term callbacks, definition count, init data).
void UnlockedNodeDestroy(RxPipeline *pipeline, RxPipelineNode *node)
{
    // The order matters: the node's callback runs while its definition and init data still exist,
    // the definition's callback runs once the last user is gone, and only then is an owned copy
    // freed.
    RxNodeDefinition *def = node->nodeDef;
    if (def != nullptr)
    {
        if (def->nodeTermFn != nullptr)
        {
            def->nodeTermFn(node);
        }
        def->InputPipesCnt--;
        if (def->InputPipesCnt == 0)
        {
            if (def->defTermFn != nullptr)
            {
                def->defTermFn(def);
            }
            if (def->ownedCopy)
            {
                RwFree(def);
            }
        }
    }
    RwFree(node->initData);
    std::memset(node, 0, sizeof(*node));
    // Lowering the count without moving anything is right only for the last node, which is the one
    // that _rxPipelineDestroy passes.
    pipeline->numNodes--;
}

// Terminates every node of an unlocked pipeline as locking does.
void PipelineTerminateNodes(RxPipeline *pipeline)
{
    // Unlike UnlockedNodeDestroy, this frees neither owned copies nor init data, because the nodes
    // stay in the pipeline and go on using both while it is edited.
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        RxNodeDefinition *def = node->nodeDef;
        if (def == nullptr)
        {
            continue;
        }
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

// Moves one pointer into the block from the old block's address to the new one.
template <typename T> void FixPointer(T *&ptr, RwUIntPtr oldBase, RwUIntPtr oldEnd, RwUIntPtr newBase)
{
    // An address outside the old block is left alone. With a block of 0x200 bytes moved from
    // 0x1000 to 0x5000, 0x1080 becomes 0x5080, while 0x1200 is one past the end and stays.
    const RwUIntPtr addr = reinterpret_cast<RwUIntPtr>(ptr);
    if (ptr != nullptr && addr >= oldBase && addr < oldEnd)
    {
        ptr = reinterpret_cast<T *>(addr - oldBase + newBase);
    }
}

} // namespace

RwUInt32 *_rxLockedSlotOutputs(RxPipeline *pipeline, RwUInt32 slot) { return SlotOutputs(pipeline, slot); }

size_t _rxLockedPipeSize(RwUInt32 maxNodes)
{
    // Room is reserved for the full node limit, not for the present number, so NodeCreate can
    // append without moving the block.
    return (sizeof(RxPipelineNode) + sizeof(RwUInt32) * OutputsPerSlot + sizeof(RxPipelineNodeTopSortData)) *
           static_cast<size_t>(maxNodes);
}

RwBool _rxReallocAndFixupSuperBlock(RxPipeline *pipeline, size_t newSize)
{
    if (newSize > 0xFFFFFFFFu)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(0x7FFFFFFF));
        return FALSE;
    }
    void *oldBlock = pipeline->superBlock;
    // The old range is kept as integers because oldBlock may not be used once RwRealloc has moved
    // the data.
    const RwUIntPtr oldBase = reinterpret_cast<RwUIntPtr>(oldBlock);
    const RwUIntPtr oldEnd = oldBase + pipeline->superBlockSize;
    void *newBlock = RwRealloc(oldBlock, newSize);
    if (newBlock == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(newSize));
        return FALSE;
    }
    const RwUIntPtr newBase = reinterpret_cast<RwUIntPtr>(newBlock);

    if (newBase != oldBase)
    {
        pipeline->nodes = static_cast<RxPipelineNode *>(newBlock);
        // The packet pointer is moved first, because the packet's own table pointers are then read
        // through the new address.
        FixPointer(pipeline->embeddedPacket, oldBase, oldEnd, newBase);
        FixPointer(pipeline->inputRequirements, oldBase, oldEnd, newBase);
        if (pipeline->embeddedPacket != nullptr)
        {
            RxPacket *packet = pipeline->embeddedPacket;
            FixPointer(packet->inputToClusterSlot, oldBase, oldEnd, newBase);
            FixPointer(packet->slotContinueMasks, oldBase, oldEnd, newBase);
            FixPointer(packet->slotClusterRefs, oldBase, oldEnd, newBase);
        }
        for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
        {
            RxPipelineNode *node = &pipeline->nodes[i];
            FixPointer(node->outputs, oldBase, oldEnd, newBase);
            FixPointer(node->slotClusterRefs, oldBase, oldEnd, newBase);
            FixPointer(node->slotContinueMasks, oldBase, oldEnd, newBase);
            FixPointer(node->privateData, oldBase, oldEnd, newBase);
            FixPointer(node->inputToClusterSlot, oldBase, oldEnd, newBase);
            FixPointer(node->topSortData, oldBase, oldEnd, newBase);
            // The entries of this table can themselves point into the block. The table pointer was
            // moved above, so they are reached and corrected at their new place.
            if (node->slotClusterRefs != nullptr)
            {
                for (RwUInt32 s = 0; s < pipeline->clusterSlotCount; s++)
                {
                    FixPointer(node->slotClusterRefs[s], oldBase, oldEnd, newBase);
                }
            }
        }
    }
    pipeline->superBlock = newBlock;
    pipeline->superBlockSize = static_cast<RwUInt32>(newSize);
    return TRUE;
}

RwBool _rxLockPipelineExpandData(RxPipeline *dst, RxPipeline *src)
{
    // There are two uses: RxPipelineClone fills an empty locked pipeline from an unlocked source,
    // and RxPipelineLock converts a pipeline in place.
    if (dst != src)
    {
        RWASSERTRET(dst->locked && dst->nodes == dst->superBlock && dst->numNodes == 0, FALSE);
        RWASSERTRET(!src->locked, FALSE);
        for (RwUInt32 i = src->numNodes; i-- > 0;)
        {
            RxPipelineNode *to = &dst->nodes[i];
            *to = src->nodes[i];
            // The copied record holds addresses in the source's block. The compiled tables are
            // dropped here, while the outputs and sort records are set up again further down.
            to->slotClusterRefs = nullptr;
            to->slotContinueMasks = nullptr;
            to->privateData = nullptr;
            to->inputToClusterSlot = nullptr;
            to->topSortData = nullptr;
            // Init data must not be shared, as each pipeline frees its own; a separate copy is
            // made in the next loop.
            to->initData = nullptr;
        }
        dst->numNodes = src->numNodes;
        for (RwUInt32 i = 0; i < src->numNodes; i++)
        {
            const RxPipelineNode *from = &src->nodes[i];
            RxPipelineNode *to = &dst->nodes[i];
            if (from->initData != nullptr && from->initDataSize > 0)
            {
                to->initData = RwMalloc(from->initDataSize);
                if (to->initData == nullptr)
                {
                    RWERROR(E_RW_NOMEM, static_cast<RwInt32>(from->initDataSize));
                    to->initDataSize = 0;
                    return FALSE;
                }
                std::memcpy(to->initData, from->initData, from->initDataSize);
            }
            else
            {
                to->initDataSize = 0;
            }
        }
    }
    else
    {
        // The compiled tables live where the editable layout goes; forget them.
        for (RwUInt32 i = 0; i < dst->numNodes; i++)
        {
            RxPipelineNode *node = &dst->nodes[i];
            node->slotClusterRefs = nullptr;
            node->slotContinueMasks = nullptr;
            node->privateData = nullptr;
            node->inputToClusterSlot = nullptr;
        }
        dst->embeddedPacket = nullptr;
        dst->inputRequirements = nullptr;
        dst->inputRequirementCount = 0;
        dst->clusterSlotCount = 0;
    }

    // Runs from the last node down, so writing slot i cannot spoil the outputs of later nodes,
    // which have been read already. In place, source and slot may overlap, hence memmove.
    for (RwUInt32 i = dst->numNodes; i-- > 0;)
    {
        RxPipelineNode *to = &dst->nodes[i];
        const RwUInt32 *from = src->nodes[i].outputs;
        RwUInt32 *slot = SlotOutputs(dst, i);
        RWASSERT(from != nullptr || to->numOutputs == 0);
        if (to->numOutputs > 0 && from != nullptr)
        {
            std::memmove(slot, from, sizeof(RwUInt32) * to->numOutputs);
        }
        to->outputs = to->numOutputs > 0 ? slot : nullptr;
    }
    // This needs a loop of its own: in place, the sort records may cover compiled output words, so
    // they are cleared only when every node's outputs have been moved.
    for (RwUInt32 i = 0; i < dst->numNodes; i++)
    {
        RxPipelineNode *node = &dst->nodes[i];
        node->topSortData = SlotSortData(dst, i);
        std::memset(node->topSortData, 0, sizeof(*node->topSortData));
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Creation, destruction, locking, cloning
// ---------------------------------------------------------------------------

RxPipeline *RxPipelineCreate(void)
{
    RWAPIFUNCTION();
    if (!_rxPipelineInstanced)
    {
        RWMESSAGE("You cannot create pipelines until after Vellum Graphics has been started with RwEngineStart");
        return nullptr;
    }
    auto *pipeline = static_cast<RxPipeline *>(RwFreeListAlloc(RXPIPELINEGLOBAL(pipesFreeList)));
    if (pipeline == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RxPipeline)));
        return nullptr;
    }
    // A zeroed pipeline is unlocked and has neither nodes nor a block; RxPipelineLock allocates
    // the block on first use.
    std::memset(pipeline, 0, sizeof(*pipeline));
    return pipeline;
}

void _rxPipelineDestroy(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    if (pipeline == nullptr)
    {
        return;
    }
    RWASSERT(_rxPipelineInstanced);
    // Removing from the end means that no node has to move, and each call lowers numNodes, which
    // ends the loop. The locked branch runs no term callbacks, because locking has run them
    // already for nodes that were compiled.
    while (pipeline->numNodes > 0)
    {
        const RwUInt32 last = pipeline->numNodes - 1;
        if (pipeline->locked)
        {
            LockedNodeRemove(pipeline, last);
        }
        else
        {
            UnlockedNodeDestroy(pipeline, &pipeline->nodes[last]);
        }
    }
    pipeline->nodes = nullptr;
    RwFree(pipeline->superBlock);
    pipeline->superBlock = nullptr;
    pipeline->superBlockSize = 0;
    RwFreeListFree(RXPIPELINEGLOBAL(pipesFreeList), pipeline);
}

RxLockedPipe *RxPipelineLock(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    if (pipeline->locked)
    {
        return pipeline;
    }

    const size_t lockedSize = _rxLockedPipeSize(_rxPipelineGetMaxNodes());
    if (pipeline->nodes != nullptr)
    {
        // A compiled block can be smaller than the editable layout. It may move while growing, so
        // node pointers taken before the lock are no longer good; RxPipelineInsertDebugNode works
        // with indexes across its lock.
        if (pipeline->superBlockSize < lockedSize)
        {
            // The reallocation replaces superBlockSize, and the old value is needed to clear just
            // the added bytes.
            const RwUInt32 oldSize = pipeline->superBlockSize;
            if (!_rxReallocAndFixupSuperBlock(pipeline, lockedSize))
            {
                return nullptr;
            }
            std::memset(static_cast<RwUInt8 *>(pipeline->superBlock) + oldSize, 0, lockedSize - oldSize);
        }
        // Terminate first: the node callbacks may read the compiled private data.
        PipelineTerminateNodes(pipeline);
        _rxLockPipelineExpandData(pipeline, pipeline);
    }
    else
    {
        void *block = RwMalloc(lockedSize);
        if (block == nullptr)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(lockedSize));
            return nullptr;
        }
        std::memset(block, 0, lockedSize);
        pipeline->superBlock = block;
        pipeline->nodes = static_cast<RxPipelineNode *>(block);
        pipeline->superBlockSize = static_cast<RwUInt32>(lockedSize);
    }
    pipeline->locked = TRUE;
    return pipeline;
}

RxPipeline *RxPipelineClone(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    RWASSERTRET(!pipeline->locked, nullptr);

    RxPipeline *clone = RxPipelineCreate();
    if (clone == nullptr)
    {
        return nullptr;
    }
    clone->pluginId = pipeline->pluginId;
    clone->pluginValue = pipeline->pluginValue;
    // Without nodes there is nothing to compile, so the clone is returned unlocked and without a
    // block.
    if (pipeline->numNodes == 0)
    {
        return clone;
    }
    // The steps depend on each other: locking supplies an empty editable block, the expansion
    // fills it, and unlocking compiles it. Definitions are shared with the source, while init data
    // is copied.
    if (RxPipelineLock(clone) == nullptr || !_rxLockPipelineExpandData(clone, pipeline) ||
        RxLockedPipeUnlock(clone) == nullptr)
    {
        _rxPipelineDestroy(clone);
        return nullptr;
    }
    return clone;
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

RxLockedPipe *RxLockedPipeAddFragment(RxLockedPipe *pipeline, RwUInt32 *firstIndex, RxNodeDefinition *nodeDef0, ...)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    if (!pipeline->locked)
    {
        RWERROR(E_RX_UNLOCKEDPIPE);
        return nullptr;
    }
    if (nodeDef0 == nullptr)
    {
        RWMESSAGE("No nodes specified to add!");
        return nullptr;
    }

    const RwUInt32 maxNodes = _rxPipelineGetMaxNodes();
    va_list args;
    va_start(args, nodeDef0);
    // The arguments are walked twice, first to count them up to the null terminator, so that a
    // fragment too large for the pipeline is refused before any node is made. The terminator must
    // be passed as a null pointer, not a plain 0, since va_arg reads a pointer.
    RwUInt32 count = 0;
    for (RxNodeDefinition *def = nodeDef0; def != nullptr; def = va_arg(args, RxNodeDefinition *))
    {
        count++;
    }
    va_end(args);
    if (static_cast<RwUInt64>(pipeline->numNodes) + count > maxNodes)
    {
        RWERROR(E_RX_PIPELINETOOMANYNODES);
        return nullptr;
    }

    const RwUInt32 first = pipeline->numNodes;
    RwUInt32 created = 0;
    bool ok = true;
    va_start(args, nodeDef0);
    RxNodeDefinition *def = nodeDef0;
    // With three nodes present, a fragment of three takes slots 3, 4 and 5; output 0 of node 3
    // leads to 4, and output 0 of node 4 to 5. Existing nodes are not linked to it.
    for (RwUInt32 i = 0; i < count; i++, def = va_arg(args, RxNodeDefinition *))
    {
        if (!NodeCreate(pipeline, def))
        {
            ok = false;
            break;
        }
        created++;
        if (i > 0)
        {
            // Linking uses the first output, so each definition but the last needs at least one;
            // otherwise the whole fragment is undone.
            RxNodeOutput *out = RxPipelineNodeFindOutputByIndex(&pipeline->nodes[first + i - 1], 0);
            if (out == nullptr || RxLockedPipeAddPath(pipeline, out, &pipeline->nodes[first + i]) == nullptr)
            {
                LockedNodeRemove(pipeline, first + i);
                created--;
                ok = false;
                break;
            }
        }
    }
    va_end(args);
    if (!ok)
    {
        RWMESSAGE("Failed to create and link all nodes in new fragment");
        // Undone from the highest slot downwards, so the new nodes still to be removed keep their
        // indexes.
        while (created > 0)
        {
            created--;
            LockedNodeRemove(pipeline, first + created);
        }
        return nullptr;
    }
    if (firstIndex != nullptr)
    {
        *firstIndex = first;
    }
    return pipeline;
}

RxLockedPipe *RxLockedPipeReplaceNode(RxLockedPipe *pipeline, RxPipelineNode *node, RxNodeDefinition *nodeDef)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr && nodeDef != nullptr, nullptr);
    RWASSERTRET(pipeline->locked, nullptr);
    const RwInt32 index = PipelineNode2Index(pipeline, node);
    RWASSERTRET(index >= 0 && node->nodeDef != nullptr, nullptr);

    // The replacement is built in a new last slot, so a pipeline already at the node limit refuses
    // the call and keeps the old node.
    if (!NodeCreate(pipeline, nodeDef))
    {
        return nullptr;
    }
    RxPipelineNode *oldNode = &pipeline->nodes[index];
    RxPipelineNode *newNode = &pipeline->nodes[pipeline->numNodes - 1];
    const RwUInt32 copy = oldNode->numOutputs < newNode->numOutputs ? oldNode->numOutputs : newNode->numOutputs;
    // Paths carry over by output number, not by name: replacing a node of three outputs by one of
    // two keeps the first two. Copying before the redirection also lets a path from the node to
    // itself follow the replacement.
    for (RwUInt32 o = 0; o < copy; o++)
    {
        newNode->outputs[o] = oldNode->outputs[o];
    }
    const RwUInt32 newIndex = pipeline->numNodes - 1;
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *other = &pipeline->nodes[i];
        for (RwUInt32 o = 0; o < other->numOutputs; o++)
        {
            if (other->outputs[o] == static_cast<RwUInt32>(index))
            {
                other->outputs[o] = newIndex;
            }
        }
    }
    if (pipeline->entryPoint == static_cast<RwUInt32>(index))
    {
        pipeline->entryPoint = newIndex;
    }
    // In a pipeline of four, replacing node 1 puts the new one in slot 4 and points paths at 4;
    // the removal then moves it to slot 3 and lowers those paths to 3. Nodes after the old one
    // shift as well, so pointers to them must be looked up again. The old node's init data is
    // freed, not carried over.
    LockedNodeRemove(pipeline, static_cast<RwUInt32>(index));
    return pipeline;
}

RxLockedPipe *RxLockedPipeDeleteNode(RxLockedPipe *pipeline, RxPipelineNode *node)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    RWASSERTRET(pipeline->locked, nullptr);
    const RwInt32 index = PipelineNode2Index(pipeline, node);
    RWASSERTRET(index >= 0 && node->nodeDef != nullptr, nullptr);
    LockedNodeRemove(pipeline, static_cast<RwUInt32>(index));
    return pipeline;
}

RxLockedPipe *RxLockedPipeAddPath(RxLockedPipe *pipeline, RxNodeOutput *out, RxNodeInput *in)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr && out != nullptr && in != nullptr, nullptr);
    RWASSERTRET(pipeline->locked, nullptr);

    const RwInt32 index = PipelineNode2Index(pipeline, in);
    if (index < 0 || in->nodeDef == nullptr)
    {
        RWMESSAGE("Node has been deleted from pipeline");
        return nullptr;
    }
    // An output holds a single path, so an existing one is not overwritten. Several outputs may
    // lead to the same node.
    if (*out != RXPIPELINENODEOUTPUTNONE)
    {
        RWMESSAGE("Path already in use, use RxLockedPipeDeletePath()");
        return nullptr;
    }
    *out = static_cast<RwUInt32>(index);
    return pipeline;
}

RxLockedPipe *RxLockedPipeDeletePath(RxLockedPipe *pipeline, RxNodeOutput *out, RxNodeInput *in)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr && out != nullptr && in != nullptr, nullptr);
    RWASSERTRET(pipeline->locked, nullptr);
    const RwInt32 index = PipelineNode2Index(pipeline, in);
    // The output must lead to the named node at present; otherwise null is returned and the path
    // stays.
    if (index < 0 || *out != static_cast<RwUInt32>(index))
    {
        return nullptr;
    }
    *out = RXPIPELINENODEOUTPUTNONE;
    return pipeline;
}

RxLockedPipe *RxLockedPipeSetEntryPoint(RxLockedPipe *pipeline, RxNodeInput *in)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr && in != nullptr, nullptr);
    RWASSERTRET(pipeline->locked, nullptr);
    const RwInt32 index = PipelineNode2Index(pipeline, in);
    if (index < 0 || in->nodeDef == nullptr)
    {
        return nullptr;
    }
    // Stored as an index, so it survives a move of the block, and LockedNodeRemove lowers it when
    // an earlier node goes.
    pipeline->entryPoint = static_cast<RwUInt32>(index);
    return pipeline;
}

RxPipelineNode *RxLockedPipeGetEntryPoint(RxLockedPipe *pipeline)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    RWASSERT(pipeline->locked);
    if (pipeline->entryPoint == RXPIPELINENODEOUTPUTNONE || pipeline->entryPoint >= pipeline->numNodes)
    {
        return nullptr;
    }
    return &pipeline->nodes[pipeline->entryPoint];
}

// ---------------------------------------------------------------------------
// Finding
// ---------------------------------------------------------------------------

RxPipelineNode *RxPipelineFindNodeByName(RxPipeline *pipeline, const RwChar *name, RxPipelineNode *start,
                                         RwInt32 *nodeIndex)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    // Set before the arguments are checked, so the caller reads -1 whenever no node is found.
    if (nodeIndex != nullptr)
    {
        *nodeIndex = -1;
    }
    RWASSERTRET(pipeline != nullptr && name != nullptr, nullptr);

    RwUInt32 from = 0;
    if (start != nullptr)
    {
        const RwInt32 startIndex = PipelineNode2Index(pipeline, start);
        if (startIndex < 0)
        {
            return nullptr;
        }
        // The search goes on after start, so passing the previous result finds the next match: for
        // nodes named A, B, A a search for A gives 0, then 2, then null.
        from = static_cast<RwUInt32>(startIndex) + 1;
    }
    for (RwUInt32 i = from; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        if (node->nodeDef != nullptr && node->nodeDef->name != nullptr && rwstrcmp(node->nodeDef->name, name) == 0)
        {
            if (nodeIndex != nullptr)
            {
                *nodeIndex = static_cast<RwInt32>(i);
            }
            return node;
        }
    }
    return nullptr;
}

RxPipelineNode *RxPipelineFindNodeByIndex(RxPipeline *pipeline, RwUInt32 nodeIndex)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr, nullptr);
    return nodeIndex < pipeline->numNodes ? &pipeline->nodes[nodeIndex] : nullptr;
}

RxNodeInput *RxPipelineNodeFindInput(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    RWASSERTRET(node != nullptr, nullptr);
    return node->nodeDef != nullptr ? node : nullptr;
}

RxNodeOutput *RxPipelineNodeFindOutputByIndex(RxPipelineNode *node, RwUInt32 outputIndex)
{
    RWAPIFUNCTION();
    RWASSERTRET(node != nullptr && node->nodeDef != nullptr, nullptr);
    if (outputIndex >= node->numOutputs || node->outputs == nullptr)
    {
        return nullptr;
    }
    // The result points into the block and is what RxLockedPipeAddPath takes as its output; it
    // stays good only while the node keeps its slot.
    return &node->outputs[outputIndex];
}

RxNodeOutput *RxPipelineNodeFindOutputByName(RxPipelineNode *node, const RwChar *outputName)
{
    RWAPIFUNCTION();
    RWASSERTRET(node != nullptr && node->nodeDef != nullptr && outputName != nullptr, nullptr);
    const RxIoSpec *io = &node->nodeDef->io;
    for (RwUInt32 o = 0; o < io->numOutputs && o < node->numOutputs; o++)
    {
        if (io->outputSpecs[o].name != nullptr && rwstrcmp(io->outputSpecs[o].name, outputName) == 0)
        {
            return &node->outputs[o];
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Definition copies and initialisation data
// ---------------------------------------------------------------------------

RxNodeDefinition *RxPipelineNodeCloneDefinition(RxPipelineNode *node, RxClusterDefinition *cluster2add)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(node != nullptr && node->nodeDef != nullptr, nullptr);
    if (cluster2add != nullptr && IoSpecSearchForCluster(&node->nodeDef->io, cluster2add) >= 0)
    {
        RWASSERTM(FALSE, "!clusteralreadypresent");
        return nullptr;
    }
    return NodeClone(node, cluster2add);
}

RxPipeline *RxPipelineNodeRequestCluster(RxPipeline *pipeline, RxPipelineNode *node, RxClusterDefinition *clusterDef)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr && node != nullptr && node->nodeDef != nullptr && clusterDef != nullptr,
                nullptr);
    RWASSERTRET(pipeline->locked, nullptr);
    // Null also means that the cluster was already of interest, in which case the definition is
    // not copied.
    if (IoSpecSearchForCluster(&node->nodeDef->io, clusterDef) >= 0)
    {
        return nullptr;
    }
    RxNodeDefinition *def = NodeClone(node, clusterDef);
    if (def == nullptr)
    {
        return nullptr;
    }
    // NodeClone enters the new cluster last and as not wanted; requesting it raises that to
    // optional.
    def->io.clusterRequirements[def->io.numClustersOfInterest - 1] = rxCLREQ_OPTIONAL;
    return pipeline;
}

RxPipeline *RxPipelineNodeReplaceCluster(RxPipeline *pipeline, RxPipelineNode *node,
                                         RxClusterDefinition *oldClusterDef, RxClusterDefinition *newClusterDef)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(pipeline != nullptr && node != nullptr && node->nodeDef != nullptr, nullptr);
    RWASSERTRET(oldClusterDef != nullptr && newClusterDef != nullptr, nullptr);
    RWASSERTRET(pipeline->locked, nullptr);
    const RwInt32 index = IoSpecSearchForCluster(&node->nodeDef->io, oldClusterDef);
    if (index < 0)
    {
        return nullptr;
    }
    // Other nodes may share the definition, so the change is made in a private copy. Copying keeps
    // the cluster order, so the index found above still fits.
    RxNodeDefinition *def = NodeClone(node, nullptr);
    if (def == nullptr)
    {
        return nullptr;
    }
    def->io.clusterRefs[index].clusterDef = newClusterDef;
    return pipeline;
}

void *RxPipelineNodeCreateInitData(RxPipelineNode *node, RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERT(_rxPipelineInstanced);
    RWASSERTRET(node != nullptr, nullptr);
    RWASSERTRET(size > 0, nullptr);
    // A node has one block of init data: a second call drops the old one, and pointers to it
    // become invalid even when the new allocation fails.
    RwFree(node->initData);
    node->initData = RwMalloc(size);
    if (node->initData == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        node->initDataSize = 0;
        return nullptr;
    }
    // The size is kept so that a clone can copy the block. The node owns it, and it is freed when
    // the node is removed.
    node->initDataSize = size;
    return node->initData;
}

void *RxPipelineNodeGetInitData(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    RWASSERTRET(node != nullptr, nullptr);
    return node->initData;
}

RwUInt32 PipelineCalcNumUniqueClusters(RxPipeline *pipeline)
{
    RWFUNCTION();
    RWASSERTRET(pipeline != nullptr, 0);
    // Counts without extra memory by visiting addresses in rising order: each pass finds the
    // smallest address above the previous one, so repeats drop out. For 0x300, 0x100, 0x300 and
    // 0x200 the passes find 0x100, 0x200 and 0x300, and a fourth finds nothing, giving 3.
    RwUIntPtr previous = 0;
    RwUInt32 count = 0;
    for (;;)
    {
        RwUIntPtr smallest = 0;
        for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
        {
            const RxNodeDefinition *def = pipeline->nodes[i].nodeDef;
            if (def == nullptr)
            {
                continue;
            }
            for (RwUInt32 c = 0; c < def->io.numClustersOfInterest; c++)
            {
                const RwUIntPtr addr = reinterpret_cast<RwUIntPtr>(def->io.clusterRefs[c].clusterDef);
                // The first comparison also drops null definitions, since previous starts at 0. A
                // smallest of 0 means that this pass has no candidate yet.
                if (addr > previous && (smallest == 0 || addr < smallest))
                {
                    smallest = addr;
                }
            }
        }
        if (smallest == 0)
        {
            return count;
        }
        count++;
        previous = smallest;
    }
}
