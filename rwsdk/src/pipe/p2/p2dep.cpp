// Cluster dependency chasing: turns the nodes' local declarations (clusters
// of interest, input requirements, what each output does to each cluster)
// into the pipeline's packet layout when a locked pipeline is unlocked.
//
// Requirements travel up the sorted graph from the sinks; optional ones that
// a path invalidates are removed along that path. Each node then learns along
// which outputs every cluster continues, clusters are grouped into scopes
// (the connected region over which one instance lives), and scopes get packet
// slots by greedy colouring so that scopes meeting at a node never share a
// slot. Slot sets are 32-bit: a pipeline needing a 33rd slot is refused.
// Everything kept is allocated from the bottom of the unlock's block, the
// working records from its top. The input requirements are ordered by the
// 64-bit address of their cluster definitions; their only user searches them.
#include "rwcore.h"

#include <cstring>

#include "p2dep.h"
#include "p2private.h"

namespace
{

// Gives an empty string in place of a null definition or a null name, so the error messages can
// always format it with a string argument.
const RwChar *ClusterName(const RxClusterDefinition *def)
{
    return def != nullptr && def->name != nullptr ? def->name : "";
}

const RwChar *NodeName(const RxPipelineNode *node)
{
    return node != nullptr && node->nodeDef != nullptr && node->nodeDef->name != nullptr ? node->nodeDef->name : "";
}

// The list is null from the start of _rxChaseDependencies until ReqCreate runs for the node;
// PropagateFromOutput uses that null as its test for a node visited out of order.
rxReq *NodeReq(RxPipelineNode *node) { return node->topSortData->req; }

RwUInt32 NodeNumIns(RxPipelineNode *node) { return node->topSortData->numIns; }

// Index of a cluster among a definition's clusters of interest, or -1.
RwInt32 IoSpecSearch4Cluster(const RxIoSpec *io, const RxClusterDefinition *clusterDef)
{
    // Definitions are matched by address, not by name, so two definitions with equal names count
    // as different clusters.
    for (RwUInt32 i = 0; i < io->numClustersOfInterest; i++)
    {
        if (io->clusterRefs[i].clusterDef == clusterDef)
        {
            return static_cast<RwInt32>(i);
        }
    }
    return -1;
}

// What output of node does to a cluster.
RwUInt32 OutputValidity(const RxPipelineNode *node, RwUInt32 output, const RxClusterDefinition *clusterDef)
{
    const RxIoSpec *io = &node->nodeDef->io;
    const RxOutputSpec *outputSpec = &io->outputSpecs[output];
    const RwInt32 index = IoSpecSearch4Cluster(io, clusterDef);
    // The per-cluster array runs parallel to clusterRefs, hence the shared index. A cluster the
    // node doesn't list, or an output without such an array, falls back to the output's single
    // value for all other clusters.
    if (index >= 0 && outputSpec->clusterValidity != nullptr)
    {
        return outputSpec->clusterValidity[index];
    }
    return outputSpec->otherClusterValidity;
}

// The destination of a connected output, or null.
RxPipelineNode *OutputNode(RxPipeline *pipeline, RxPipelineNode *node, RwUInt32 output)
{
    // The output number is checked against both the node and its definition, because callers go on
    // to index outputSpecs with it. A target index outside the pipeline counts as unconnected.
    if (node->outputs == nullptr || output >= node->numOutputs || output >= node->nodeDef->io.numOutputs)
    {
        return nullptr;
    }
    const RwUInt32 target = node->outputs[output];
    return target < pipeline->numNodes ? &pipeline->nodes[target] : nullptr;
}

// The pointer returned points into the list itself. ReqDeleteEntry moves entries about, so it must
// not be kept across a deletion.
rxReqEntry *ReqSearch4Cluster(rxReq *req, const RxClusterDefinition *clusterDef)
{
    for (RwUInt32 i = 0; i < req->numused; i++)
    {
        if (req->entries[i].clusterDef == clusterDef)
        {
            return &req->entries[i];
        }
    }
    return nullptr;
}

// The entry of a cluster, made required when asked; null when the list is full.
rxReqEntry *ReqAddEntry(rxReq *req, RxClusterDefinition *clusterDef, RwUInt32 requirement, RwInt32 numPaths,
                        RxPipelineNode *originNode)
{
    rxReqEntry *entry = ReqSearch4Cluster(req, clusterDef);
    // Each list holds at most one entry per cluster. Adding again can only raise an entry to
    // required, never lower it, and it leaves numPaths alone; adding with rxCLREQ_DONTWANT is
    // therefore harmless to a requirement already there. The origin moves to the latest node that
    // asked for it as required, which is the name a mismatch error reports.
    if (entry != nullptr)
    {
        if (requirement == rxCLREQ_REQUIRED)
        {
            entry->requirement = rxCLREQ_REQUIRED;
            entry->originNode = originNode;
        }
        return entry;
    }
    RWASSERTM(req->numused < req->numalloced, "req->numused < req->numalloced");
    if (req->numused >= req->numalloced)
    {
        return nullptr;
    }
    // A new entry has no scope, no continuity bits and slot -1. Later steps rely on these:
    // TraceClusterScopes starts a scope only where none is set, and WriteNodeAllocations checks
    // that the slot is no longer negative.
    entry = &req->entries[req->numused++];
    *entry = {clusterDef, requirement, numPaths, nullptr, nullptr, req, 0, -1, originNode};
    return entry;
}

// Fills the hole with the last entry, so deletion takes constant time but changes the order. A
// loop that deletes at index j has to look at j again. Only valid before scopes are built, since
// those link entries by address.
void ReqDeleteEntry(rxReq *req, rxReqEntry *entry)
{
    *entry = req->entries[req->numused - 1];
    req->numused--;
}

// The list has a fixed capacity of numClusters and can't grow. That is enough as long as
// numClusters covers every distinct cluster, because ReqAddEntry never stores one twice. With zero
// clusters the entries pointer stays null.
RwInt32 ReqCreate(RxPipelineNode *node, RwUInt32 numClusters)
{
    auto *req = static_cast<rxReq *>(StalacTiteAlloc(sizeof(rxReq)));
    rxReqEntry *entries = nullptr;
    if (req != nullptr && numClusters > 0)
    {
        entries = static_cast<rxReqEntry *>(StalacTiteAlloc(sizeof(rxReqEntry) * numClusters));
    }
    if (req == nullptr || (numClusters > 0 && entries == nullptr))
    {
        RWERROR(E_RX_DEP_OUTOFMEMORY);
        return E_RX_DEP_OUTOFMEMORY;
    }
    *req = {0, numClusters, 0, entries, node};
    node->topSortData->req = req;
    return 0;
}

// Removes a cluster's requirement from node downwards when no live path into node remains.
bool PropDownElimPath(RxPipeline *pipeline, RxPipelineNode *node, RxClusterDefinition *clusterDef)
{
    rxReq *req = NodeReq(node);
    rxReqEntry *entry = ReqSearch4Cluster(req, clusterDef);
    if (entry == nullptr)
    {
        return false;
    }
    // The count is taken before the decrement, so 1 means the last live path has just gone. An
    // entry at a node with two inputs starts at 2: the first invalidating path lowers it to 1 and
    // keeps it, the second finds 1 and deletes it.
    const RwInt32 paths = entry->numPaths--;
    if (paths != 1)
    {
        return false;
    }
    // From here entry may hold another cluster's data, so the recursion below works from
    // clusterDef alone.
    ReqDeleteEntry(req, entry);
    for (RwUInt32 o = 0; o < node->numOutputs; o++)
    {
        RxPipelineNode *dest = OutputNode(pipeline, node, o);
        // Only outputs that pass the cluster through unchanged lose a path below. Where the node
        // makes the cluster itself or invalidates it, the nodes downstream never depended on this
        // instance.
        if (dest != nullptr && OutputValidity(node, o, clusterDef) == rxCLVALID_NOCHANGE)
        {
            PropDownElimPath(pipeline, dest, clusterDef);
        }
    }
    return true;
}

// Checks a node's clusters of interest: none null, none listed twice.
RwInt32 CheckClustersOfInterest(RxPipelineNode *node)
{
    const RxIoSpec *io = &node->nodeDef->io;
    for (RwUInt32 k = 0; k < io->numClustersOfInterest; k++)
    {
        const RxClusterDefinition *def = io->clusterRefs[k].clusterDef;
        if (def == nullptr)
        {
            RWERROR(E_RX_DEP_NULLCLUSTERDEF, NodeName(node), static_cast<RwInt32>(k));
            return E_RX_DEP_NULLCLUSTERDEF;
        }
        // Starting at k + 1 compares each pair once. A null further along can't match def, and is
        // reported when the outer loop reaches it.
        for (RwUInt32 j = k + 1; j < io->numClustersOfInterest; j++)
        {
            if (io->clusterRefs[j].clusterDef == def)
            {
                RWERROR(E_RX_DEP_DUPLICATECLUSTERDEFS, NodeName(node), ClusterName(def));
                return E_RX_DEP_DUPLICATECLUSTERDEFS;
            }
        }
    }
    return 0;
}

// Carries the requirements of one destination node up through one output.
RwInt32 PropagateFromOutput(RxPipeline *pipeline, RxPipelineNode *node, RwUInt32 output, RxPipelineNode *dest)
{
    rxReq *destReq = NodeReq(dest);
    // Nodes are handled from the last to the first, so a destination without a list stands earlier
    // in the order than its source, which a correct sort rules out.
    if (destReq == nullptr)
    {
        RWASSERTM(FALSE, "outnode->topSortData->req != NULL");
        RWMESSAGE("Topological sorting produced incorrect results - the pipeline probably contains a cycle, "
                  "but that should have been detected (RW bug!)");
        RWERROR(E_RX_CYCLICPIPELINE);
        return E_RX_CYCLICPIPELINE;
    }
    rxReq *req = NodeReq(node);
    RwUInt32 j = 0;
    while (j < destReq->numused)
    {
        rxReqEntry *entry = &destReq->entries[j];
        const RwUInt32 validity = OutputValidity(node, output, entry->clusterDef);
        // Unchanged clusters become the node's own requirement, with one path for each of its
        // inputs. Those are the paths PropDownElimPath counts off later, when nodes further up
        // turn out to invalidate the cluster.
        if (validity == rxCLVALID_NOCHANGE)
        {
            if (ReqAddEntry(req, entry->clusterDef, entry->requirement, static_cast<RwInt32>(NodeNumIns(node)),
                            entry->originNode) == nullptr)
            {
                RWERROR(E_RX_DEP_OUTOFMEMORY);
                return E_RX_DEP_OUTOFMEMORY;
            }
        }
        else if (entry->requirement == rxCLREQ_REQUIRED)
        {
            // A required cluster that isn't passed through must be made valid by this output;
            // anything else refuses the pipeline. A valid one ends the chase here, since nothing
            // above has to supply it.
            if (validity != rxCLVALID_VALID)
            {
                RWERROR(E_RX_DEP_DEPENDENCIESMISMATCH, ClusterName(entry->clusterDef), NodeName(entry->originNode),
                        NodeName(node), static_cast<long>(output), node->nodeDef->io.outputSpecs[output].name != nullptr
                                                                      ? node->nodeDef->io.outputSpecs[output].name
                                                                      : "");
                return E_RX_DEP_DEPENDENCIESMISMATCH;
            }
        }
        else if (validity == rxCLVALID_INVALID)
        {
            // A deleted entry is replaced by the list's last one, which is visited next.
            if (PropDownElimPath(pipeline, dest, entry->clusterDef))
            {
                continue;
            }
        }
        // An optional entry stays in the destination's list when this output makes the cluster
        // valid, or when other paths into the destination are still alive.
        j++;
    }
    return 0;
}

// Step 1: requirements propagate from the sinks up; dead optional paths are removed.
RwInt32 PropagateDependenciesAndKillDeadPaths(RxPipeline *pipeline, RwUInt32 numClusters)
{
    // The decrement sits in the condition because the index is unsigned: three nodes are visited
    // as 2, 1, 0 and the loop then stops without wrapping. Going backwards means every
    // destination's list is complete before a node reads it.
    for (RwUInt32 i = pipeline->numNodes; i-- > 0;)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        RwInt32 result = CheckClustersOfInterest(node);
        if (result == 0)
        {
            result = ReqCreate(node, numClusters);
        }
        if (result != 0)
        {
            return result;
        }
        for (RwUInt32 o = 0; o < node->numOutputs; o++)
        {
            RxPipelineNode *dest = OutputNode(pipeline, node, o);
            if (dest != nullptr && (result = PropagateFromOutput(pipeline, node, o, dest)) != 0)
            {
                return result;
            }
        }
        const RxIoSpec *io = &node->nodeDef->io;
        for (RwUInt32 k = 0; k < io->numClustersOfInterest; k++)
        {
            const RwUInt32 requirement = io->clusterRequirements != nullptr ? static_cast<RwUInt32>(io->clusterRequirements[k]) : 0u;
            // A cluster the node doesn't want gets no entry here, though one may already have
            // arrived from below. The node's own entries come after its outputs, so a required one
            // here overrides an optional one from downstream and names this node as origin.
            if (requirement != rxCLREQ_DONTWANT &&
                ReqAddEntry(NodeReq(node), io->clusterRefs[k].clusterDef, requirement,
                            static_cast<RwInt32>(NodeNumIns(node)), node) == nullptr)
            {
                RWERROR(E_RX_DEP_OUTOFMEMORY);
                return E_RX_DEP_OUTOFMEMORY;
            }
        }
    }
    return 0;
}

// Step 2: clusters made on outputs are added, and continuity bits are set.
RwInt32 AddOutputClustersAndBuildContinuity(RxPipeline *pipeline)
{
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        rxReq *req = NodeReq(node);
        const RxIoSpec *io = &node->nodeDef->io;
        for (RwUInt32 k = 0; k < io->numClustersOfInterest; k++)
        {
            // Clusters that must be present get an entry even if nobody requires them, so that
            // they are given a slot. An entry already in the list keeps its requirement.
            if (io->clusterRefs[k].forcePresent != rxCLALLOWABSENT &&
                ReqAddEntry(req, io->clusterRefs[k].clusterDef, rxCLREQ_DONTWANT, 1, node) == nullptr)
            {
                RWERROR(E_RX_DEP_OUTOFMEMORY);
                return E_RX_DEP_OUTOFMEMORY;
            }
        }
        for (RwUInt32 o = 0; o < node->numOutputs; o++)
        {
            RxPipelineNode *dest = OutputNode(pipeline, node, o);
            if (dest == nullptr)
            {
                continue;
            }
            rxReq *destReq = NodeReq(dest);
            // Destinations lie later in the sorted order, so their lists still hold only what step
            // 1 left; the entries this step adds to them come afterwards and create no demand
            // here.
            for (RwUInt32 j = 0; j < destReq->numused; j++)
            {
                RxClusterDefinition *def = destReq->entries[j].clusterDef;
                const RwUInt32 validity = OutputValidity(node, o, def);
                if (validity == rxCLVALID_VALID)
                {
                    rxReqEntry *entry = ReqAddEntry(req, def, rxCLREQ_DONTWANT, 1, node);
                    if (entry == nullptr)
                    {
                        RWERROR(E_RX_DEP_OUTOFMEMORY);
                        return E_RX_DEP_OUTOFMEMORY;
                    }
                    // Bit o stands for output o: a cluster that continues along outputs 0 and 2
                    // ends up with 0x5.
                    entry->continuity |= 1u << o;
                }
                else if (validity == rxCLVALID_NOCHANGE)
                {
                    rxReqEntry *entry = ReqSearch4Cluster(req, def);
                    // The entry can be gone although the destination still has one:
                    // PropDownElimPath may have removed it here while another input keeps it alive
                    // below. This output then gets no continuity bit.
                    if (entry != nullptr)
                    {
                        entry->continuity |= 1u << o;
                    }
                }
            }
        }
    }
    return 0;
}

// Entries keep the scope they were first put in, even after that scope is merged into another.
// Compare roots, not the scope pointers themselves, to tell whether two entries belong together.
rxScopeTrace *ScopeRoot(rxScopeTrace *scope)
{
    while (scope->mergedInto != nullptr)
    {
        scope = scope->mergedInto;
    }
    return scope;
}

// Expects an entry without a scope; adding one twice would break the linked list. The scope may
// already be merged into another, as its entries are still reached through the root's chain.
void ScopeTraceAddEntry(rxScopeTrace *scope, rxReqEntry *entry)
{
    entry->scope = scope;
    entry->nextInScope = scope->first;
    scope->first = entry;
}

// The root of a survives and takes over the whole chain of b's root. Roots stay on the list
// through nextInList, while merged scopes hang off their root through nextInChain.
void ScopeTraceMerge(rxScopeTrace **list, rxScopeTrace *a, rxScopeTrace *b)
{
    rxScopeTrace *ra = ScopeRoot(a);
    rxScopeTrace *rb = ScopeRoot(b);
    // Two paths from one scope often meet again. Appending a root to its own chain would make a
    // loop that AssignClusterSlots never leaves.
    if (ra == rb)
    {
        return;
    }
    rxScopeTrace *tail = ra;
    while (tail->nextInChain != nullptr)
    {
        tail = tail->nextInChain;
    }
    tail->nextInChain = rb;
    rb->mergedInto = ra;
    // Taking the absorbed root off the list keeps it from being coloured a second time with a slot
    // of its own.
    for (rxScopeTrace **link = list; *link != nullptr; link = &(*link)->nextInList)
    {
        if (*link == rb)
        {
            *link = rb->nextInList;
            break;
        }
    }
    rb->nextInList = nullptr;
}

// Step 3: groups the entries into scopes; the list runs from the newest root to the oldest.
RwInt32 TraceClusterScopes(RxPipeline *pipeline, rxScopeTrace **scopes)
{
    *scopes = nullptr;
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        RxPipelineNode *node = &pipeline->nodes[i];
        rxReq *req = NodeReq(node);
        for (RwUInt32 j = 0; j < req->numused; j++)
        {
            rxReqEntry *entry = &req->entries[j];
            // Nodes are visited in sorted order, so an entry that continues from an earlier node
            // already has its scope by now. What is left begins here and opens a new one.
            if (entry->scope != nullptr)
            {
                continue;
            }
            auto *scope = static_cast<rxScopeTrace *>(StalacTiteAlloc(sizeof(rxScopeTrace)));
            if (scope == nullptr)
            {
                RWERROR(E_RX_DEP_OUTOFMEMORY);
                return E_RX_DEP_OUTOFMEMORY;
            }
            *scope = {nullptr, nullptr, *scopes, nullptr};
            *scopes = scope;
            ScopeTraceAddEntry(scope, entry);
        }
        for (RwUInt32 o = 0; o < node->numOutputs; o++)
        {
            RxPipelineNode *dest = OutputNode(pipeline, node, o);
            if (dest == nullptr)
            {
                continue;
            }
            rxReq *destReq = NodeReq(dest);
            for (RwUInt32 j = 0; j < destReq->numused; j++)
            {
                rxReqEntry *d = &destReq->entries[j];
                // An entry nobody asked for is there only because the destination makes the
                // cluster on an output. The incoming instance is not continued into it, and it
                // starts a scope of its own.
                if (d->requirement == rxCLREQ_DONTWANT)
                {
                    continue;
                }
                rxReqEntry *s = ReqSearch4Cluster(req, d->clusterDef);
                if (s == nullptr || (s->continuity & (1u << o)) == 0)
                {
                    continue;
                }
                // If nodes 1 and 2 each make a cluster and both feed node 3, the output of node 1
                // adds node 3's entry to its scope. The output of node 2 then finds the entry
                // taken and merges the two scopes, since node 3 can read only one slot for it.
                if (d->scope == nullptr)
                {
                    ScopeTraceAddEntry(s->scope, d);
                }
                else
                {
                    ScopeTraceMerge(scopes, d->scope, s->scope);
                }
            }
        }
    }
    return 0;
}

// Step 4: greedy slot colouring of the root scopes in list order.
RwInt32 AssignClusterSlots(RxPipeline *pipeline, rxScopeTrace *scopes)
{
    RwUInt32 slotCount = 0;
    for (rxScopeTrace *root = scopes; root != nullptr; root = root->nextInList)
    {
        // Collects the slots already taken at every node the scope touches, including through
        // merged scopes. Scopes with no node in common don't see each other and may share a slot.
        RwUInt32 mask = 0;
        for (rxScopeTrace *scope = root; scope != nullptr; scope = scope->nextInChain)
        {
            for (rxReqEntry *entry = scope->first; entry != nullptr; entry = entry->nextInScope)
            {
                mask |= entry->req->usedSlots;
            }
        }
        if (mask == 0xFFFFFFFFu)
        {
            // A 33rd slot does not fit the 32-bit slot sets.
            RWERROR(E_RW_RANGE);
            return E_RW_RANGE;
        }
        RwUInt32 slot = 0;
        // Takes the lowest free slot: a mask of 0x5 has slots 0 and 2 in use and gives slot 1. The
        // full mask must have been refused above, or the shift would run past bit 31.
        while ((mask & (1u << slot)) != 0)
        {
            slot++;
        }
        for (rxScopeTrace *scope = root; scope != nullptr; scope = scope->nextInChain)
        {
            for (rxReqEntry *entry = scope->first; entry != nullptr; entry = entry->nextInScope)
            {
                entry->slotIndex = static_cast<RwInt32>(slot);
                entry->req->usedSlots |= 1u << slot;
            }
        }
        // The count is the highest slot used plus one, so it can be smaller than the number of
        // scopes.
        if (slot + 1 > slotCount)
        {
            slotCount = slot + 1;
        }
    }
    pipeline->clusterSlotCount = slotCount;
    return 0;
}

// Calls back once per distinct cluster definition, at the first root scope that has it.
typedef void (*EnumClusterCallBack)(RxClusterDefinition *def, RwUInt32 index, void *data);

RwUInt32 EnumPipelineClusters(rxScopeTrace *scopes, EnumClusterCallBack callback, void *data)
{
    RwUInt32 count = 0;
    for (rxScopeTrace *root = scopes; root != nullptr; root = root->nextInList)
    {
        // One entry is enough to identify the cluster, because scopes are only ever extended or
        // merged between entries of the same definition.
        RxClusterDefinition *def = root->first != nullptr ? root->first->clusterDef : nullptr;
        // Starting as seen skips a root without entries. For roots with clusters A, B, A the
        // callback gets A with index 0 and B with index 1, and the result is 2. A null callback
        // only counts.
        bool seen = def == nullptr;
        for (rxScopeTrace *earlier = scopes; earlier != root && !seen; earlier = earlier->nextInList)
        {
            seen = earlier->first != nullptr && earlier->first->clusterDef == def;
        }
        if (!seen)
        {
            if (callback != nullptr)
            {
                callback(def, count, data);
            }
            count++;
        }
    }
    return count;
}

// Describes the pipeline clusters as one array, although they are allocated one at a time. This
// holds only while nothing else is taken from the bottom of the block between the callbacks.
struct rxClusterTable
{
    RxPipelineCluster *first;
    RwUInt32 count;
    bool failed;
};

void MyEnumPipelineClustersCallBack(RxClusterDefinition *def, RwUInt32 index, void *data)
{
    auto *table = static_cast<rxClusterTable *>(data);
    auto *cluster = static_cast<RxPipelineCluster *>(StalacMiteAlloc(sizeof(RxPipelineCluster)));
    RWASSERTM(cluster != nullptr, "NULL != pipelineCluster");
    if (cluster == nullptr)
    {
        table->failed = true;
        return;
    }
    // Only these two fields are written; the rest keep the zeros from the clearing in
    // WriteClusterAllocations.
    cluster->clusterDef = def;
    cluster->creationAttributes = def->defaultAttributes;
    if (index == 0)
    {
        table->first = cluster;
    }
    table->count++;
}

RxPipelineCluster *FindPipelineCluster(const rxClusterTable *table, const RxClusterDefinition *def)
{
    for (RwUInt32 i = 0; i < table->count; i++)
    {
        if (table->first[i].clusterDef == def)
        {
            return &table->first[i];
        }
    }
    return nullptr;
}

// Allocates and fills one node's slot tables and private data.
RwInt32 WriteNodeAllocations(RxPipeline *pipeline, RxPipelineNode *node, const rxClusterTable *table)
{
    const RwUInt32 slots = pipeline->clusterSlotCount;
    const RxNodeDefinition *def = node->nodeDef;
    const RwUInt32 coi = def->io.numClustersOfInterest;

    if (slots > 0)
    {
        node->slotClusterRefs = static_cast<RxPipelineCluster **>(StalacMiteAlloc(sizeof(RxPipelineCluster *) * slots));
        RWASSERTM(node->slotClusterRefs != nullptr, "NULL != node->slotClusterRefs");
    }
    // One element more than there are slots: element 0 sums up the whole node and slot s is kept
    // at s + 1. It is thus allocated even when the pipeline has no slots.
    node->slotContinueMasks = static_cast<RwUInt32 *>(StalacMiteAlloc(sizeof(RwUInt32) * (slots + 1)));
    if (coi > 0)
    {
        node->inputToClusterSlot = static_cast<RwUInt32 *>(StalacMiteAlloc(sizeof(RwUInt32) * coi));
        RWASSERTM(node->inputToClusterSlot != nullptr, "NULL != node->inputToClusterSlot");
    }
    if (def->privateDataSize > 0)
    {
        // Rounds up to a multiple of four so the guard word behind the data is aligned: 10 bytes
        // become 12, the guard goes at offset 12 and 16 bytes are allocated. The guard does not
        // count towards the size the node declared.
        const size_t size = (static_cast<size_t>(def->privateDataSize) + 3) & ~static_cast<size_t>(3);
        node->privateData = StalacMiteAlloc(size + sizeof(RwUInt32));
        RWASSERTM(node->privateData != nullptr, "NULL != node->privateData");
        if (node->privateData != nullptr)
        {
            const RwUInt32 magic = RXPIPELINENODEGUARD;
            std::memcpy(static_cast<RwUInt8 *>(node->privateData) + size, &magic, sizeof(magic));
        }
    }
    if ((slots > 0 && node->slotClusterRefs == nullptr) || node->slotContinueMasks == nullptr ||
        (coi > 0 && node->inputToClusterSlot == nullptr) || (def->privateDataSize > 0 && node->privateData == nullptr))
    {
        return E_RX_DEP_OUTOFMEMORY;
    }

    rxReq *req = NodeReq(node);
    // Starts with all bits set and is narrowed by each entry, leaving the outputs along which
    // every cluster of the node continues: 0x3 and 0x1 give 0x1. A node without entries keeps all
    // bits set.
    RwUInt32 all = 0xFFFFFFFFu;
    for (RwUInt32 j = 0; j < req->numused; j++)
    {
        const rxReqEntry *entry = &req->entries[j];
        RxPipelineCluster *cluster = FindPipelineCluster(table, entry->clusterDef);
        RWASSERTM(cluster != nullptr, "pipelineCluster != NULL");
        RWASSERTRET(entry->slotIndex >= 0 && static_cast<RwUInt32>(entry->slotIndex) < slots,
                    E_RX_DEP_OUTOFMEMORY);
        // Slots that no entry of this node uses keep a null reference and a zero mask, which they
        // have from the clearing of the block.
        node->slotClusterRefs[entry->slotIndex] = cluster;
        node->slotContinueMasks[entry->slotIndex + 1] = entry->continuity;
        all &= entry->continuity;
    }
    node->slotContinueMasks[0] = all;

    for (RwUInt32 k = 0; k < coi; k++)
    {
        // The mark for no slot remains when the node has no entry for the cluster, for example an
        // optional one whose paths were all eliminated.
        node->inputToClusterSlot[k] = RXCLUSTERSLOTNONE;
        for (RwUInt32 s = 0; s < slots; s++)
        {
            if (node->slotClusterRefs[s] != nullptr &&
                node->slotClusterRefs[s]->clusterDef == def->io.clusterRefs[k].clusterDef)
            {
                node->inputToClusterSlot[k] = s;
                break;
            }
        }
    }
    return 0;
}

// Step 5: the packet template, the pipeline clusters, every node's tables and the input requirements.
RwInt32 WriteClusterAllocations(RxPipeline *pipeline, rxScopeTrace *scopes)
{
    rxReq *headReq = NodeReq(&pipeline->nodes[0]);
    RwUInt32 numRequirements = 0;
    // The first node in sorted order is where packets enter, so its list is what the pipeline
    // demands of its caller. Entries merely made by that node are left out.
    for (RwUInt32 j = 0; j < headReq->numused; j++)
    {
        const RwUInt32 r = headReq->entries[j].requirement;
        numRequirements += (r == rxCLREQ_REQUIRED || r == rxCLREQ_OPTIONAL) ? 1 : 0;
    }
    EnumPipelineClusters(scopes, nullptr, nullptr);

    RwUInt8 *miteBase = _rxUnlockMemoryLimits.StalacMiteBase;
    RwUInt8 *titeBase = _rxUnlockMemoryLimits.StalacTiteBase;
    RWASSERTM(titeBase != nullptr, "NULL != titeBase");
    RWASSERTM(miteBase != nullptr, "NULL != miteBase");
    RWASSERTM(titeBase >= miteBase, "(RwInt32)i >= 0");
    if (miteBase == nullptr || titeBase < miteBase)
    {
        return E_RX_DEP_OUTOFMEMORY;
    }
    // Clears just the gap between the two ends of the block, so the requirement lists and scopes
    // at the top survive. It has to come before the allocations below, which count on zeroed
    // memory.
    std::memset(miteBase, 0, static_cast<size_t>(titeBase - miteBase));

    const RwUInt32 slots = pipeline->clusterSlotCount;
    // The packet ends in an array with one cluster per slot, so its size is the header up to that
    // array plus the slots in use.
    auto *packet = static_cast<RxPacket *>(StalacMiteAlloc(offsetof(RxPacket, clusters) + sizeof(RxCluster) * slots));
    if (packet == nullptr)
    {
        return E_RX_DEP_OUTOFMEMORY;
    }
    packet->clusterCount = static_cast<RwUInt16>(slots);
    packet->pipeline = pipeline;
    pipeline->embeddedPacket = packet;
    pipeline->embeddedPacketState = rxPKST_NOPACKET;

    rxClusterTable table = {nullptr, 0, false};
    EnumPipelineClusters(scopes, MyEnumPipelineClustersCallBack, &table);
    if (table.failed)
    {
        return E_RX_DEP_OUTOFMEMORY;
    }

    // The pipeline clusters must all exist by now, because every node's tables point at them.
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        const RwInt32 result = WriteNodeAllocations(pipeline, &pipeline->nodes[i], &table);
        if (result != 0)
        {
            return result;
        }
    }

    pipeline->inputRequirementCount = 0;
    pipeline->inputRequirements = nullptr;
    if (numRequirements > 0)
    {
        auto *records = static_cast<RxPipelineRequiresCluster *>(
            StalacMiteAlloc(sizeof(RxPipelineRequiresCluster) * numRequirements));
        RWASSERTM(records != nullptr, "NULL != pipeline->inputRequirements");
        if (records == nullptr)
        {
            return E_RX_DEP_OUTOFMEMORY;
        }
        RwUInt32 n = 0;
        for (RwUInt32 j = 0; j < headReq->numused; j++)
        {
            const rxReqEntry *entry = &headReq->entries[j];
            if (entry->requirement == rxCLREQ_REQUIRED || entry->requirement == rxCLREQ_OPTIONAL)
            {
                records[n++] = {entry->clusterDef, static_cast<RxClusterValidityReq>(entry->requirement),
                                static_cast<RwUInt32>(entry->slotIndex)};
            }
        }
        // Ordered by definition address; at most 32 records, so an insertion sort does.
        for (RwUInt32 a = 1; a < n; a++)
        {
            // The record is copied out first, as the shifting below overwrites its place.
            const RxPipelineRequiresCluster key = records[a];
            RwUInt32 b = a;
            // The addresses are compared as integers because the language gives no reliable order
            // for pointers to unrelated objects.
            while (b > 0 && reinterpret_cast<RwUIntPtr>(records[b - 1].clusterDef) >
                                reinterpret_cast<RwUIntPtr>(key.clusterDef))
            {
                records[b] = records[b - 1];
                b--;
            }
            records[b] = key;
        }
        pipeline->inputRequirements = records;
        pipeline->inputRequirementCount = n;
    }
    return 0;
}

} // namespace

// Mirrors the two allocations ReqCreate makes for one node, each rounded up to a multiple of
// eight, so 20 bytes would count as 24. A change to what ReqCreate allocates has to be made here
// as well.
size_t _rxDepReqSize(RwUInt32 numClusters)
{
    const size_t align = 8;
    const size_t head = (sizeof(rxReq) + align - 1) & ~(align - 1);
    const size_t entries = (sizeof(rxReqEntry) * numClusters + align - 1) & ~(align - 1);
    return head + entries;
}

// Expects sorted nodes with topSortData in place, and at least one node, since the last step reads
// node 0. Each step builds on the one before, so the first error skips the rest and is returned;
// nothing already allocated or written is undone here.
RwInt32 _rxChaseDependencies(RxPipeline *pipeline)
{
    RWFUNCTION();
    RWASSERTRET(pipeline != nullptr && pipeline->numNodes > 0, E_RX_DEP_OUTOFMEMORY);

    const RwUInt32 numClusters = PipelineCalcNumUniqueClusters(pipeline);
    // Clears any pointers left from before, without which the check for a destination not yet
    // visited could not work.
    for (RwUInt32 i = 0; i < pipeline->numNodes; i++)
    {
        pipeline->nodes[i].topSortData->req = nullptr;
    }

    RwInt32 result = PropagateDependenciesAndKillDeadPaths(pipeline, numClusters);
    if (result == 0)
    {
        result = AddOutputClustersAndBuildContinuity(pipeline);
    }
    rxScopeTrace *scopes = nullptr;
    if (result == 0)
    {
        result = TraceClusterScopes(pipeline, &scopes);
    }
    if (result == 0)
    {
        result = AssignClusterSlots(pipeline, scopes);
    }
    if (result == 0)
    {
        result = WriteClusterAllocations(pipeline, scopes);
    }
    return result;
}
