// Working records of the dependency chase, shared with the unlock that sizes
// the block the chase allocates from.
#pragma once

#include "rxpipe.h"

// A packet has at most 32 slots: slot sets are 32-bit.
#define RXDEPMAXSLOTS 32

struct rxScopeTrace;
struct rxReq;

// One cluster wanted, made or passed at a node.
struct rxReqEntry
{
    RxClusterDefinition *clusterDef;
    RwUInt32 requirement;          // RxClusterValidityReq
    RwInt32 numPaths;              // input paths along which the requirement is alive
    rxScopeTrace *scope;           // the cluster instance this entry belongs to
    rxReqEntry *nextInScope;
    rxReq *req;                    // owning list
    RwUInt32 continuity;           // bit i: the cluster continues along output i
    RwInt32 slotIndex;             // packet slot, -1 until assigned
    RxPipelineNode *originNode;    // node whose declaration made the requirement
};

// A node's requirement list.
struct rxReq
{
    RwUInt32 numused;
    RwUInt32 numalloced;           // distinct cluster definitions of the pipeline
    RwUInt32 usedSlots;            // packet slots given to clusters present at this node
    rxReqEntry *entries;
    RxPipelineNode *node;
};

// The region of the graph over which one instance of a cluster lives.
struct rxScopeTrace
{
    rxReqEntry *first;             // first entry
    rxScopeTrace *nextInChain;     // next scope merged into the same root
    rxScopeTrace *nextInList;      // next root in the list of scopes
    rxScopeTrace *mergedInto;      // null for a root
};

// Scratch bytes of one requirement list with room for numClusters entries.
size_t _rxDepReqSize(RwUInt32 numClusters);
