// The resource heap: a best-fit allocator over one block of memory, used by
// the resource arena. Private to the engine core.
//
// The heap record sits at the start of the memory; blocks follow, each a
// 32-byte header on a 32-byte boundary and a payload whose size is a multiple
// of 32, tiling the memory in address order. Adjacent free blocks are always
// merged. The first-free hint has no free block before it.
#pragma once

#include <cstddef>

#include "rwtypes.h"

struct RwResHeap;

// Header in front of every block's payload.
struct rwResHeapBlockHeader
{
    RwResHeap *heap;              // the heap it belongs to
    rwResHeapBlockHeader *next;   // following block in address order, or null
    rwResHeapBlockHeader *prev;   // preceding block, or null
    RwUInt32 size;                // payload bytes, a multiple of 32
    RwUInt32 flags;               // rwRESHEAP_BLOCKUSED
};
static_assert(sizeof(rwResHeapBlockHeader) == 32, "a block header is exactly one 32-byte unit");

#define rwRESHEAP_BLOCKUSED 0x1u

// The heap record at the start of the managed memory.
struct RwResHeap
{
    rwResHeapBlockHeader *firstBlock;
    rwResHeapBlockHeader *freeBlocks;  // first free block, or null when none
};

// Builds one free block over the memory; FALSE when it leaves less than 32 payload bytes.
RwBool _rwResHeapInit(void *memory, size_t size);
// TRUE; releases nothing (the memory belongs to the caller).
RwBool _rwResHeapClose(RwResHeap *resHeap);
// A payload of at least size bytes, or null.
void *_rwResHeapAlloc(RwResHeap *resHeap, size_t size);
// A zeroed payload of count x size bytes, or null (also when the product overflows).
void *_rwResHeapCalloc(RwResHeap *resHeap, size_t count, size_t size);
// The payload grown or shrunk in place, or moved; null when it cannot grow (it stays valid).
void *_rwResHeapRealloc(void *memory, size_t size);
// Frees a payload and merges it with free neighbours.
void _rwResHeapFree(void *memory);
// Sums and extremes of used and free payloads; TRUE.
RwBool _rwResHeapGetStats(RwResHeap *resHeap, RwUInt32 *totalAllocated, RwUInt32 *totalFree,
                          RwUInt32 *largestAllocated, RwUInt32 *largestFree, RwUInt32 *smallestAllocated,
                          RwUInt32 *smallestFree);
