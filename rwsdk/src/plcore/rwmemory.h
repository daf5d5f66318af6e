// Memory functions and free lists of the Vellum engine.
//
// All engine memory comes from one table of four functions that the program
// gives RwEngineInit (the C library's by default). Fixed-size records come
// from free lists: blocks of entries with an in-use bitmap per block, handed
// out and taken back through two hooks in the instance block. With flag bit 0
// of RwEngineInit the hooks are plain wrappers instead and every entry is its
// own allocation. Entries are aligned to at least 8 bytes (this is a 64-bit
// engine: records hold pointers), whatever smaller alignment the caller asks.
#pragma once

#include <cstddef>

#include "rwtypes.h"

// The program's memory functions, in this order.
struct RwMemoryFunctions
{
    void *(*rwmalloc)(size_t size);                 // memory or null
    void (*rwfree)(void *mem);
    void *(*rwrealloc)(void *mem, size_t newSize);  // memory or null (old block kept)
    void *(*rwcalloc)(size_t numObj, size_t sizeObj);  // zeroed memory or null
};

// Free-list flags.
enum RwFreeListFlag : RwUInt32
{
    rwFREELISTFLAG_STATIC = 0x1,      // the record is the caller's memory; never cleared
    rwFREELISTFLAG_FREEBLOCKS = 0x2,  // free a block when its last entry is released
};

// The smallest entry alignment a free list uses.
#define rwFREELISTMINALIGNMENT 8

// A free list of fixed-size entries.
struct RwFreeList
{
    RwUInt32 entrySize;           // requested size rounded up to the alignment
    RwUInt32 nonAlignedEntrySize; // requested size
    RwUInt32 entriesPerBlock;
    RwUInt32 heapSize;            // bytes of bitmap per block: (entriesPerBlock + 7) / 8
    RwUInt32 alignment;           // power of two, at least rwFREELISTMINALIGNMENT
    RwLinkList blockList;         // the blocks, newest first
    RwUInt32 flags;               // RwFreeListFlag bits
    RwLLLink link;                // in the list of all free lists
    const RwChar *fileCreate;     // creator, for diagnostics
    RwUInt32 lineCreate;
};

// Called for every used entry by RwFreeListForAllUsed.
typedef void (*RwFreeListCallBack)(void *pMem, void *pData);

// --- Free lists ---
// A list with one preallocated block (none when preallocation is off); null on failure.
RwFreeList *_rwFreeListCreate(RwInt32 entrySize, RwInt32 entriesPerBlock, RwInt32 alignment,
                              const RwChar *fileCreate, RwUInt32 lineCreate);
#define RwFreeListCreate(entrySize, entriesPerBlock, alignment) \
    _rwFreeListCreate((entrySize), (entriesPerBlock), (alignment), RWFILENAME, __LINE__)
// A list with the given number of preallocated blocks, its record in caller memory when given; null on failure.
RwFreeList *RwFreeListCreateAndPreallocateSpace(RwInt32 entrySize, RwInt32 entriesPerBlock,
                                                RwInt32 alignment, RwInt32 numBlocksToPreallocate,
                                                RwFreeList *inPlaceSpaceForFreeListStruct);
// Frees every block and the record (unless static); true. Null does nothing.
RwBool RwFreeListDestroy(RwFreeList *freeList);
// Frees the blocks and the record without unlinking the list.
void _RwFreeListFree(RwFreeList *freeList);
// Adds flags (bit 0 is never added or cleared).
void RwFreeListSetFlags(RwFreeList *freeList, RwUInt32 flags);
RwUInt32 RwFreeListGetFlags(RwFreeList *freeList);
// An entry filled with 0xDD, or null when no block can be had.
void *_rwFreeListAllocReal(RwFreeList *freeList);
// Releases an entry (filled with 0xEE); the list, or null when it is not the list's.
RwFreeList *_rwFreeListFreeReal(RwFreeList *freeList, void *pData);
// Frees empty blocks, keeping at least one; gives blocks freed x entry size.
RwInt32 RwFreeListPurge(RwFreeList *freeList);
// Calls back for every used entry (the callback may release it); the list, or null.
RwFreeList *RwFreeListForAllUsed(RwFreeList *freeList, RwFreeListCallBack fpCallBack, void *pData);
// Purges every list; the sum of the positive results.
RwInt32 RwFreeListPurgeAllFreeLists(void);
// The plain-mode hooks: one malloc / free per entry.
void *MallocWrapper(RwFreeList *freeList);
RwFreeList *FreeWrapper(RwFreeList *freeList, void *pData);
// Turns block preallocation on or off (set by RwEngineInit).
void FreeListPreallocEnableSet(RwBool enable);

// --- Memory module ---
// Opens the free-list module and installs the functions (defaults for null); false on failure.
RwBool _rwMemoryOpen(const RwMemoryFunctions *memoryFunctions);
// Destroys every remaining free list.
void _rwMemoryClose(void);
// The live memory table in the instance block (writable), or null before RwEngineInit.
RwMemoryFunctions *RwOsGetMemoryInterface(void);
// count x size zeroed bytes from the C library; null on failure or overflow.
void *FakeCalloc(size_t numObj, size_t sizeObj);

// --- Allocation in engine code (through the instance block; include rwcore.h) ---
#define RwMalloc(size) (RWSRCGLOBAL(memoryFuncs).rwmalloc(size))
#define RwFree(mem) (RWSRCGLOBAL(memoryFuncs).rwfree(mem))
#define RwRealloc(mem, size) (RWSRCGLOBAL(memoryFuncs).rwrealloc((mem), (size)))
#define RwCalloc(numObj, sizeObj) (RWSRCGLOBAL(memoryFuncs).rwcalloc((numObj), (sizeObj)))
// An entry of a free list through the allocation hook, or null.
#define RwFreeListAlloc(freeList) (RWSRCGLOBAL(memoryAlloc)(freeList))
// Releases an entry through the release hook; the list, or null.
#define RwFreeListFree(freeList, entry) (RWSRCGLOBAL(memoryFree)((freeList), (entry)))
// True when an entry sits on the list's alignment.
#define RWFREELISTALIGNED(entry, freeList) \
    ((reinterpret_cast<RwUIntPtr>(entry) & ((freeList)->alignment - 1)) == 0)
