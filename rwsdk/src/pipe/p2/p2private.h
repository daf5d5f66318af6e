// Internal declarations of the pipeline module, shared only by the sources
// of this folder: the execution context, the packet hand-over steps, the
// dependency chase and the unlock's working-memory allocators.
#pragma once

#include "rxpipe.h"

// The one execution in progress.
struct rxExecCtx
{
    RxPipeline *pipeline;        // being executed, null when none
    RwBool ok;                   // cleared when a node body fails
    RxPipelineNodeParam params;  // handed to every node body
};
extern rxExecCtx _rxExecCtxGlobal;

// Whether the pipeline module is open.
extern RwBool _rxPipelineInstanced;

// Persistent (growing up) and temporary (growing down) ends of an unlock's working block.
struct rxUnlockMemoryLimits
{
    RwUInt8 *StalacMiteBase;
    RwUInt8 *StalacTiteBase;
};
extern rxUnlockMemoryLimits _rxUnlockMemoryLimits;

// Size of the sort records, node records and output words of a locked pipeline.
size_t _rxLockedPipeSize(RwUInt32 maxNodes);
// The fixed output array of a slot of a locked pipeline.
RwUInt32 *_rxLockedSlotOutputs(RxPipeline *pipeline, RwUInt32 slot);
// The module's maximum nodes per pipeline.
RwUInt32 _rxPipelineGetMaxNodes(void);
// Moves every pointer into the pipeline's block to a block of newSize bytes; FALSE (E_RW_NOMEM) on failure.
RwBool _rxReallocAndFixupSuperBlock(RxPipeline *pipeline, size_t newSize);
// Rebuilds the editable layout of a pipeline from its (possibly compiled) nodes; FALSE on failure.
RwBool _rxLockPipelineExpandData(RxPipeline *dst, RxPipeline *src);

// Working-memory allocators of the unlock (sizes a multiple of 4; 0 gives the current end).
void *StalacMiteAlloc(size_t size);
void *StalacTiteAlloc(size_t size);

// The dependency chase; 0 on success, else the core error number it recorded.
RwInt32 _rxChaseDependencies(RxPipeline *pipeline);

// Packet hand-over between nodes and pipelines.
RxPacket *_rxPacketCreate(RxPipeline *pipeline);
void _rxPacketDestroy(RxPacket *packet);
RxPipelineNode *_rxEmbeddedPacketBetweenNodes(RxPipeline *pipeline, RxPipelineNode *nodeFrom, RwUInt32 whichOutput);
void _rxEmbeddedPacketBetweenPipelines(RxPipeline *fromPipeline, RxPipeline *toPipeline);

// Frees a cluster's owned data and empties it (current and attributes kept).
void _rxPacketClusterRelease(RxCluster *cluster);
