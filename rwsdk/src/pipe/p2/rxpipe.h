// Pipelines of the Vellum engine: the pipeline heap, node definitions,
// clusters and packets, execution, editing of locked pipelines, unlocking and
// render-state vectors.
//
// A pipeline is a small acyclic graph of nodes. It is edited while locked
// (nodes live in fixed slots of one block, 32 output words each) and compiled
// by RxLockedPipeUnlock into one packed block that also holds the pipeline's
// single packet, its pipeline clusters and every node's slot tables, so an
// execution allocates nothing but cluster data from the global heap. This is
// a 64-bit engine: every record is sized with sizeof and the packed block is
// laid out with pointer alignment; cluster definitions are compared by address.
#pragma once

#include "rwengine.h"
#include "rwtypes.h"

// ---------------------------------------------------------------------------
// Pipeline heap
// ---------------------------------------------------------------------------

struct rxHeapFreeBlock;

// A block header inside a super-block's area; the payload follows it.
struct rxHeapBlockHeader
{
    rxHeapBlockHeader *prev;     // previous header of the chain, null for the very first
    rxHeapBlockHeader *next;     // next header of the chain, null for the very last
    RwUInt32 size;               // payload bytes, a multiple of 32; 0 for sentinels
    rxHeapFreeBlock *freeEntry;  // the block's free entry while free, else null
};
static_assert(sizeof(rxHeapBlockHeader) == 32, "heap block headers are 32 bytes");

// One entry of the heap's unordered array of free blocks.
struct rxHeapFreeBlock
{
    RwUInt32 size;            // payload bytes of the free block
    rxHeapBlockHeader *ptr;   // its header
};

// A super-block: one allocation holding this descriptor and a 128-byte aligned area.
struct rxHeapSuperBlockDescriptor
{
    void *start;                        // first header of the area
    RwUInt32 size;                      // bytes of the area
    rxHeapSuperBlockDescriptor *next;   // next older super-block, null for the oldest
};

// The heap record.
struct RxHeap
{
    RwUInt32 superBlockSize;             // growth granularity in bytes
    rxHeapSuperBlockDescriptor *head;    // newest super-block
    rxHeapBlockHeader *headBlock;        // first header of the chain
    rxHeapFreeBlock *freeBlocks;         // free entries (the first entriesUsed are valid)
    RwUInt32 entriesAlloced;             // capacity of freeBlocks
    RwUInt32 entriesUsed;
    RwBool dirty;                        // something was allocated since the last reset
};

// A heap of at least 1,024 bytes; null on failure.
RxHeap *RxHeapCreate(RwUInt32 size);
// Frees the heap and all its memory; null does nothing.
void RxHeapDestroy(RxHeap *heap);
// A 32-byte aligned payload of at least size bytes; null (E_RW_NOMEM) when the heap cannot grow.
void *RxHeapAlloc(RxHeap *heap, RwUInt32 size);
// Gives a payload back, merging it with free neighbours.
void RxHeapFree(RxHeap *heap, void *block);
// Resizes a payload, in place when possible; null (E_RW_NOMEM) with the old block intact.
void *RxHeapRealloc(RxHeap *heap, void *block, RwUInt32 newSize);
// Empties the heap (every payload becomes invalid); false when a super-block cannot be reset.
RwBool _rxHeapReset(RxHeap *heap);

// ---------------------------------------------------------------------------
// Records shared by every pipeline operation
// ---------------------------------------------------------------------------

struct RxPipeline;
struct RxPipelineNode;
struct RxNodeDefinition;
struct RxPipelineNodeTopSortData;

// Limits of node definitions and pipelines.
#define RXNODEMAXOUTPUTS 32
#define RXNODEMAXCLUSTERSOFINTEREST 32
#define RXPIPELINEDEFAULTMAXNODES 64

// An unconnected output, and a cluster of interest without a packet slot.
#define RXPIPELINENODEOUTPUTNONE 0xFFFFFFFFu
#define RXCLUSTERSLOTNONE 0xFFFFFFFFu

// Guard word after every node's private data (the bytes "SMSM").
#define RXPIPELINENODEGUARD 0x4D534D53u

// What a node needs of a cluster on input.
enum RxClusterValidityReq : RwUInt32
{
    rxCLREQ_DONTWANT = 0,
    rxCLREQ_REQUIRED = 1,
    rxCLREQ_OPTIONAL = 2,
};

// What an output does to a cluster.
enum RxClusterValid : RwUInt32
{
    rxCLVALID_NOCHANGE = 0,   // passes unchanged when present
    rxCLVALID_VALID = 1,      // made valid on this output
    rxCLVALID_INVALID = 2,    // stops at this output
};

// Whether the dependency chase creates a cluster even when nothing needs it.
enum RxClusterForcePresent : RwUInt32
{
    rxCLALLOWABSENT = 0,
    rxCLFORCEPRESENT = 1,
};

// Cluster flags.
enum RxClusterFlag : RwUInt16
{
    rxCLFLAGS_NULL = 0x00,
    rxCLFLAGS_HASDATA = 0x01,           // the cluster holds data
    rxCLFLAGS_EXTERNAL = 0x02,          // the caller's data, never freed by the pipeline
    rxCLFLAGS_WRITABLEEXTERNAL = 0x04,  // external data that may be written in place
    rxCLFLAGS_WRITTEN = 0x08,           // locked for writing since the packet began
};

// States of a pipeline's packet during an execution.
enum RxPacketState : RwInt32
{
    rxPKST_NOPACKET = 0,    // execution started, no node created the packet yet
    rxPKST_UNUSED = 1,      // destroyed; may be created again
    rxPKST_INUSE = 2,       // a node holds it
    rxPKST_DISPATCHED = 3,  // sent to a node that has not fetched it yet
};

// A kind of cluster; pipelines compare these by address.
struct RxClusterDefinition
{
    const RwChar *name;
    RwUInt32 defaultStride;
    RwUInt32 defaultAttributes;
    const RwChar *attributeSet;
};

// A cluster of interest of a node definition.
struct RxClusterRef
{
    RxClusterDefinition *clusterDef;
    RxClusterForcePresent forcePresent;
    RwUInt32 reserved;
};

// One output of a node definition.
struct RxOutputSpec
{
    const RwChar *name;
    RxClusterValid *clusterValidity;    // one per cluster of interest
    RxClusterValid otherClusterValidity;
};

// The clusters a definition works on and what its outputs do to them.
struct RxIoSpec
{
    RwUInt32 numClustersOfInterest;        // at most RXNODEMAXCLUSTERSOFINTEREST
    RxClusterRef *clusterRefs;
    RxClusterValidityReq *clusterRequirements;
    RwUInt32 numOutputs;                   // at most RXNODEMAXOUTPUTS
    RxOutputSpec *outputSpecs;
};

// Parameters handed to every node body.
struct RxPipelineNodeParam
{
    void *data;   // the data pointer given to RxPipelineExecute
    RxHeap *heap; // the global heap
};

typedef RwBool (*RxNodeBodyFn)(RxPipelineNode *self, const RxPipelineNodeParam *params);
typedef RwBool (*RxNodeInitFn)(RxNodeDefinition *self);
typedef void (*RxNodeTermFn)(RxNodeDefinition *self);
typedef RwBool (*RxPipelineNodeInitFn)(RxPipelineNode *self);
typedef void (*RxPipelineNodeTermFn)(RxPipelineNode *self);
typedef RwBool (*RxPipelineNodeConfigFn)(RxPipelineNode *self, RxPipeline *pipeline);
typedef RwUInt32 (*RxConfigMsgHandlerFn)(RxPipelineNode *self, RwUInt32 msg, RwUInt32 intparam,
                                         void *ptrparam);

// A node type.
struct RxNodeDefinition
{
    const RwChar *name;
    RxNodeBodyFn bodyFn;
    RxNodeInitFn defInitFn;                // first unlocked user starts
    RxNodeTermFn defTermFn;                // last unlocked user stops
    RxPipelineNodeInitFn nodeInitFn;       // per node at unlock
    RxPipelineNodeTermFn nodeTermFn;       // per node at lock or destroy
    RxPipelineNodeConfigFn nodeConfigFn;   // per node after every node was initialised
    RxConfigMsgHandlerFn configMsgFn;
    RxIoSpec io;
    RwUInt32 privateDataSize;              // bytes of private data per node
    RwBool ownedCopy;                      // a copy made by editing, freed with its last user
    RwInt32 InputPipesCnt;                 // unlocked pipelines' nodes using the definition
};

// A cluster slot of an unlocked pipeline.
struct RxPipelineCluster
{
    RxClusterDefinition *clusterDef;
    RwUInt32 creationAttributes;
};

// One cluster of a packet.
struct RxCluster
{
    RwUInt16 flags;                       // RxClusterFlag bits
    RwUInt16 stride;                      // bytes per element
    void *data;                           // elements (global heap unless external)
    void *current;                        // cursor for node bodies
    RwUInt32 allocatedCount;
    RwUInt32 usedCount;
    RxPipelineCluster *pipelineCluster;   // set on the first write
    RwUInt32 attributes;
};

// A packet: a header and clusterCount clusters (reach them with RxPacketGetCluster).
struct RxPacket
{
    RwUInt16 flags;
    RwUInt16 clusterCount;
    RxPipeline *pipeline;                 // owner
    RwUInt32 *inputToClusterSlot;         // tables of the node holding the packet
    RwUInt32 *slotContinueMasks;
    RxPipelineCluster **slotClusterRefs;
    RxCluster clusters[1];
};

// The cluster in one slot of a packet.
inline RxCluster *RxPacketGetCluster(RxPacket *packet, RwUInt32 slot)
{
    return reinterpret_cast<RxCluster *>(reinterpret_cast<RwUInt8 *>(packet) + offsetof(RxPacket, clusters)) +
           slot;
}

// A pipeline node.
struct RxPipelineNode
{
    RxNodeDefinition *nodeDef;             // null marks a dead node
    RwUInt32 numOutputs;
    RwUInt32 *outputs;                     // destination node index per output, or RXPIPELINENODEOUTPUTNONE
    RxPipelineCluster **slotClusterRefs;   // per packet slot
    RwUInt32 *slotContinueMasks;           // slot count + 1 words
    void *privateData;                     // followed by the guard word
    RwUInt32 *inputToClusterSlot;          // per cluster of interest, or RXCLUSTERSLOTNONE
    RxPipelineNodeTopSortData *topSortData;  // sort record while locked, else null
    void *initData;                        // owned by the node
    RwUInt32 initDataSize;
};

struct rxReq;

// A node's sort record while its pipeline is locked or being unlocked.
struct RxPipelineNodeTopSortData
{
    RwUInt32 numIns;          // connected outputs leading to the node
    RwUInt32 numInsVisited;   // of those, visited by the sort
    rxReq *req;               // the dependency chase's requirement list
};

// What the first node needs of a packet arriving from another pipeline.
struct RxPipelineRequiresCluster
{
    RxClusterDefinition *clusterDef;
    RxClusterValidityReq rqdOrOpt;
    RwUInt32 slotIndex;
};

// A pipeline.
struct RxPipeline
{
    RwBool locked;
    RwUInt32 numNodes;
    RxPipelineNode *nodes;                 // at the start of superBlock
    RwUInt32 clusterSlotCount;             // packet slots of the unlocked pipeline
    RxPacketState embeddedPacketState;
    RxPacket *embeddedPacket;              // inside superBlock
    RwUInt32 inputRequirementCount;
    RxPipelineRequiresCluster *inputRequirements;
    void *superBlock;                      // nodes, outputs and every per-node table
    RwUInt32 superBlockSize;
    RwUInt32 entryPoint;                   // 0 after every successful unlock
    RwUInt32 pluginId;                     // the plug-in that built the pipeline
    RwUInt32 pluginValue;                  // private to that plug-in
};

// An output word of a node (a pointer into its outputs array).
typedef RwUInt32 RxNodeOutput;
// A node as an input of a path.
typedef RxPipelineNode RxNodeInput;
// A pipeline while it is being edited.
typedef RxPipeline RxLockedPipe;

// Flags of a render-state vector.
enum RxRenderStateFlag : RwUInt32
{
    rxRENDERSTATEFLAG_TEXTUREPERSPECTIVE = 0x01,
    rxRENDERSTATEFLAG_ZTESTENABLE = 0x02,
    rxRENDERSTATEFLAG_ZWRITEENABLE = 0x04,
    rxRENDERSTATEFLAG_VERTEXALPHAENABLE = 0x08,
};

struct RwRaster;

// One complete set of the engine's immediate render states.
struct RxRenderStateVector
{
    RwUInt32 flags;            // RxRenderStateFlag bits
    RwInt32 shadeMode;
    RwInt32 srcBlend;
    RwInt32 destBlend;
    RwRaster *textureRaster;   // not owned
    RwInt32 addressModeU;
    RwInt32 addressModeV;
    RwInt32 filterMode;
    RwUInt32 borderColor;      // RwRGBA packed in 32 bits
    RwInt32 fogType;
    RwUInt32 fogColor;         // RwRGBA packed in 32 bits
};

// ---------------------------------------------------------------------------
// Pipeline module
// ---------------------------------------------------------------------------

// The pipeline module's data in the engine instance block.
struct rwPipeGlobals
{
    RwFreeList *pipesFreeList;                  // pipeline records
    RxRenderStateVector defaultRenderState;     // filled when the module opens
    RwUInt32 reserved[2];                       // zero
    RwUInt32 maxNodesPerPipe;                   // copied from _rxPipelineMaxNodes at open
    RxPipeline *currentAtomicPipeline;          // the world plug-in's slots
    RxPipeline *currentWorldSectorPipeline;
    RxPipeline *currentMaterialPipeline;
    RxPipeline *platformAtomicPipeline;
    RxPipeline *platformWorldSectorPipeline;
    RxPipeline *platformMaterialPipeline;
};

// The module's offset in the instance block and its open count.
extern RwModuleInfo _rxPipelineGlobalsModule;
// A field of the pipeline module's data: RXPIPELINEGLOBAL(currentAtomicPipeline).
#define RXPIPELINEGLOBAL(var) (RWMODULEGLOBAL(rwPipeGlobals, _rxPipelineGlobalsModule)->var)

// The pipeline module's open and close (engine module 0x409).
void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 size);
// TRUE; called right after the module registers.
RwBool _rwPipeAttach(void);
// Called at each camera begin-update; nothing to do.
void _rwPipeInitForCamera(const void *camera);
// Free-list parameters used at the next open (defaults 64 entries per block, 1 block).
RwBool PipelineFreeListParamsSet(RwUInt32 entriesPerBlock, RwUInt32 blocksToPreallocate);
// Opens the module: global heap, pipeline free list, default render-state vector; FALSE if open or on failure.
RwBool _rxPipelineOpen(void);
// Closes the module; TRUE.
RwBool _rxPipelineClose(void);
// The global pipeline heap (the module must be open).
RxHeap *RxHeapGetGlobalHeap(void);
// Maximum nodes per pipeline, read when the module opens.
extern RwUInt32 _rxPipelineMaxNodes;

// ---------------------------------------------------------------------------
// Clusters and packets (for node bodies)
// ---------------------------------------------------------------------------

// Sets the stride (1 to 65,535); the cluster, or null.
RxCluster *RxClusterSetStride(RxCluster *cluster, RwUInt32 stride);
// Points the cluster at the caller's data (never freed by the pipeline); the cluster, or null.
RxCluster *RxClusterSetExternalData(RxCluster *cluster, void *data, RwUInt32 stride, RwUInt32 numElements);
// Gives the cluster data from the global heap to own; the cluster, or null.
RxCluster *RxClusterSetData(RxCluster *cluster, void *data, RwUInt32 stride, RwUInt32 numElements);
// Fresh data for numElements of stride bytes; the cluster, or null (the old data is released either way).
RxCluster *RxClusterInitializeData(RxCluster *cluster, RwUInt32 numElements, RwUInt16 stride);
// Resizes owned data to numElements; the cluster, or null with the old data kept.
RxCluster *RxClusterResizeData(RxCluster *cluster, RwUInt32 numElements);
// Frees owned data and empties the cluster (stride kept); null.
RxCluster *RxClusterDestroyData(RxCluster *cluster);
// The cluster of a cluster of interest for reading, or null when it has no slot.
RxCluster *RxClusterLockRead(RxPacket *packet, RwUInt32 clusterIndex);
// The same for writing (copies non-writable external data first); null on failure.
RxCluster *RxClusterLockWrite(RxPacket *packet, RwUInt32 clusterIndex);
// No effect; the cluster.
RxCluster *RxClusterUnlock(RxCluster *cluster);
// The attributes, or (RwUInt32)-1 for null / the cluster, or null.
RwUInt32 RxClusterGetAttributes(const RxCluster *cluster);
RxCluster *RxClusterSetAttributes(RxCluster *cluster, RwUInt32 attributes);
RwUInt32 RxPipelineClusterGetCreationAttributes(const RxPipelineCluster *cluster);
RxPipelineCluster *RxPipelineClusterSetCreationAttributes(RxPipelineCluster *cluster, RwUInt32 attributes);
// The pipeline cluster a node sees for one of its clusters of interest, or null.
RxPipelineCluster *RxPipelineNodeGetPipelineCluster(RxPipelineNode *node, RwUInt32 clusterOfInterest);
// The executing pipeline's packet with the node's slot tables, or null outside an execution.
RxPacket *RxPacketCreate(RxPipelineNode *node);
// The packet dispatched to this node, or null.
RxPacket *RxPacketFetch(RxPipelineNode *node);
// Sends the packet along an output and runs the receiving node.
void RxPacketDispatch(RxPacket *packet, RwUInt32 output, RxPipelineNode *self);
// Sends the packet to another pipeline's first node and runs it.
void RxPacketDispatchToPipeline(RxPacket *packet, RxPipeline *dest, RxPipelineNode *self);

// ---------------------------------------------------------------------------
// Execution
// ---------------------------------------------------------------------------

// Runs the pipeline; the pipeline when every node body succeeded, else null.
RxPipeline *RxPipelineExecute(RxPipeline *pipeline, void *data, RwBool heapReset);
// The definition's answer to a message; 0 without a handler, -1 for a null node.
RwInt32 RxPipelineNodeSendConfigMsg(RxPipelineNode *dest, RwUInt32 msg, RwUInt32 intparam, void *ptrparam);
// Calls back for each connected output (stops when it returns null); the node, or null.
typedef RxPipelineNode *(*RxPipelineNodeOutputCallBack)(RxPipelineNode *node, RxPipelineNode *outputnode,
                                                        void *callbackdata);
RxPipelineNode *RxPipelineNodeForAllConnectedOutputs(RxPipelineNode *node, RxPipeline *pipeline,
                                                     RxPipelineNodeOutputCallBack callbackfn, void *callbackdata);
// Asserts that every node's private-data guard word is intact.
void _rwPipelineCheckForTramplingOfNodePrivateSpace(RxPipeline *pipeline);

// ---------------------------------------------------------------------------
// Definition and editing
// ---------------------------------------------------------------------------

// An empty unlocked pipeline, or null.
RxPipeline *RxPipelineCreate(void);
// Destroys the pipeline and its nodes; null does nothing.
void _rxPipelineDestroy(RxPipeline *pipeline);
#define RxPipelineDestroy(pipeline) _rxPipelineDestroy(pipeline)
// An unlocked copy of an unlocked pipeline, or null.
RxPipeline *RxPipelineClone(RxPipeline *pipeline);
// Makes the pipeline editable; the pipeline, or null.
RxLockedPipe *RxPipelineLock(RxPipeline *pipeline);
// Compiles an edited pipeline; the pipeline, unlocked, or null (still locked).
RxPipeline *RxLockedPipeUnlock(RxLockedPipe *pipeline);
// Appends a chain of nodes, one per definition up to a null; the pipeline, or null.
RxLockedPipe *RxLockedPipeAddFragment(RxLockedPipe *pipeline, RwUInt32 *firstIndex,
                                      RxNodeDefinition *nodeDef0, ...);
// Replaces a node by a new one of another definition (which ends up last); the pipeline, or null.
RxLockedPipe *RxLockedPipeReplaceNode(RxLockedPipe *pipeline, RxPipelineNode *node, RxNodeDefinition *nodeDef);
// Removes a node; the pipeline, or null.
RxLockedPipe *RxLockedPipeDeleteNode(RxLockedPipe *pipeline, RxPipelineNode *node);
// Connects an unconnected output to a node; the pipeline, or null.
RxLockedPipe *RxLockedPipeAddPath(RxLockedPipe *pipeline, RxNodeOutput *out, RxNodeInput *in);
// Disconnects an output from the node it leads to; the pipeline, or null.
RxLockedPipe *RxLockedPipeDeletePath(RxLockedPipe *pipeline, RxNodeOutput *out, RxNodeInput *in);
// Makes a node the entry point; the pipeline, or null.
RxLockedPipe *RxLockedPipeSetEntryPoint(RxLockedPipe *pipeline, RxNodeInput *in);
// The entry node, or null.
RxPipelineNode *RxLockedPipeGetEntryPoint(RxLockedPipe *pipeline);
// The first live node after start (null: from the beginning) with that name, or null (index -1).
RxPipelineNode *RxPipelineFindNodeByName(RxPipeline *pipeline, const RwChar *name, RxPipelineNode *start,
                                         RwInt32 *nodeIndex);
// The node at index, or null.
RxPipelineNode *RxPipelineFindNodeByIndex(RxPipeline *pipeline, RwUInt32 nodeIndex);
// The node itself when live, else null.
RxNodeInput *RxPipelineNodeFindInput(RxPipelineNode *node);
// The output word of an output, or null.
RxNodeOutput *RxPipelineNodeFindOutputByIndex(RxPipelineNode *node, RwUInt32 outputIndex);
RxNodeOutput *RxPipelineNodeFindOutputByName(RxPipelineNode *node, const RwChar *outputName);
// Gives the node its own copy of its definition, optionally with a cluster added; the copy, or null.
RxNodeDefinition *RxPipelineNodeCloneDefinition(RxPipelineNode *node, RxClusterDefinition *cluster2add);
// Adds an optional cluster of interest to a node; the pipeline, or null (also when already listed).
RxPipeline *RxPipelineNodeRequestCluster(RxPipeline *pipeline, RxPipelineNode *node,
                                         RxClusterDefinition *clusterDef);
// Replaces one cluster of interest of a node; the pipeline, or null.
RxPipeline *RxPipelineNodeReplaceCluster(RxPipeline *pipeline, RxPipelineNode *node,
                                         RxClusterDefinition *oldClusterDef, RxClusterDefinition *newClusterDef);
// New initialisation data of size bytes for a node of a locked pipeline, or null.
void *RxPipelineNodeCreateInitData(RxPipelineNode *node, RwUInt32 size);
// The node's initialisation data.
void *RxPipelineNodeGetInitData(RxPipelineNode *node);
// Inserts a debug node between two connected nodes; the pipeline (unlocked again), or null.
RxPipeline *RxPipelineInsertDebugNode(RxPipeline *pipeline, RxPipelineNode *before, RxPipelineNode *after,
                                      RxNodeDefinition *debugNode);
// Distinct non-null cluster definitions among all nodes' clusters of interest.
RwUInt32 PipelineCalcNumUniqueClusters(RxPipeline *pipeline);

// ---------------------------------------------------------------------------
// Render-state vectors
// ---------------------------------------------------------------------------

// A vector of the driver's current states (TRUE) or of the defaults (FALSE); null on failure.
RxRenderStateVector *RxRenderStateVectorCreate(RwBool current);
// Frees a vector made by RxRenderStateVectorCreate.
void RxRenderStateVectorDestroy(RxRenderStateVector *rsvp);
// Fills the vector from the driver's render states; the vector, or null.
RxRenderStateVector *RxRenderStateVectorLoadDriverState(RxRenderStateVector *rsvp);
// Fills the vector with the defaults; the vector, or null.
RxRenderStateVector *RxRenderStateVectorSetDefaultRenderStateVector(RxRenderStateVector *rsvp);
// The module's default vector, or null while the engine is not started.
const RxRenderStateVector *RxRenderStateVectorGetDefaultRenderStateVector(void);

// ---------------------------------------------------------------------------
// Sorting routines
// ---------------------------------------------------------------------------

// Sort n records of recordSize bytes (a multiple of 4) ascending by the 32-bit key at keyOffset.
void _rx_rxRadixExchangeSort(void *base, RwUInt32 n, RwUInt32 recordSize, RwUInt32 keyOffset,
                             RwUInt32 minKey, RwUInt32 maxKey);
void _rxSelectionSort(void *base, RwUInt32 n, RwUInt32 recordSize, RwUInt32 keyOffset, RwUInt32 minKey,
                      RwUInt32 maxKey);
// Needs the smallest key in record 0 and n of at least 2.
void _insertionsort(void *base, RwUInt32 n, RwUInt32 recordSize, RwUInt32 keyOffset);
// Index of the highest set bit, or -1 for 0.
RwInt32 _msbitpos(RwUInt32 value);
