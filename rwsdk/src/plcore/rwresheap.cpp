// The resource heap: best-fit allocation of 32-byte-granular payloads inside
// one block of memory, with splitting and immediate merging of free blocks.
//
// Sizes are rounded up to 32 in 64-bit arithmetic and refused when they
// cannot be a block's 32-bit payload, so no request wraps into a small one.
// A block is split only when the rest is worth a block of its own (its
// payload exceeds the request by more than 64 bytes).
#include <cstring>

#include "rwcore.h"
#include "rwresheap.h"

namespace
{

constexpr RwUIntPtr rwRESHEAPALIGN = 32;
constexpr size_t rwRESHEAPHEADER = sizeof(rwResHeapBlockHeader);
// The largest payload a block header can describe.
constexpr size_t rwRESHEAPMAXPAYLOAD = 0xFFFFFFE0u;

rwResHeapBlockHeader *BlockOf(void *payload)
{
    return static_cast<rwResHeapBlockHeader *>(payload) - 1;
}

void *PayloadOf(rwResHeapBlockHeader *block) { return block + 1; }

bool BlockIsFree(const rwResHeapBlockHeader *block) { return block && !(block->flags & rwRESHEAP_BLOCKUSED); }

// The first free block from block on, or null.
rwResHeapBlockHeader *NextFree(rwResHeapBlockHeader *block)
{
    while (block && (block->flags & rwRESHEAP_BLOCKUSED))
        block = block->next;
    return block;
}

// Merges the block that follows into block (both free); the hint moves with it.
void MergeNext(rwResHeapBlockHeader *block)
{
    rwResHeapBlockHeader *next = block->next;
    block->size += next->size + static_cast<RwUInt32>(rwRESHEAPHEADER);
    block->next = next->next;
    if (next->next)
        next->next->prev = block;
    if (block->heap->freeBlocks == next)
        block->heap->freeBlocks = block;
}

// Cuts block down to size and makes a free block of the rest (merged with a free follower).
rwResHeapBlockHeader *SplitBlock(rwResHeapBlockHeader *block, RwUInt32 size)
{
    auto *rest = reinterpret_cast<rwResHeapBlockHeader *>(static_cast<RwUInt8 *>(PayloadOf(block)) + size);
    rest->heap = block->heap;
    rest->size = block->size - size - static_cast<RwUInt32>(rwRESHEAPHEADER);
    rest->flags = 0;
    rest->prev = block;
    rest->next = block->next;
    if (block->next)
        block->next->prev = rest;
    block->next = rest;
    block->size = size;
    if (BlockIsFree(rest->next))
        MergeNext(rest);
    return rest;
}

// Checks that a payload belongs to a heap and is in use; false (reported) otherwise.
bool PayloadIsValid(void *memory)
{
    RWASSERTRET(memory, false);
    rwResHeapBlockHeader *block = BlockOf(memory);
    RWASSERTRET(block->heap, false);
    if (!((block == block->heap->firstBlock) || (block->prev && block == block->prev->next)))
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__,
                      "(block == block->heap->firstBlock) || (block == block->prev->next)");
        return false;
    }
    RWASSERTRET(block->flags & rwRESHEAP_BLOCKUSED, false);
    return true;
}

// size rounded up to the heap's unit; false when no block could hold it.
bool RoundSize(size_t size, RwUInt32 *rounded)
{
    if (size > rwRESHEAPMAXPAYLOAD)
        return false;
    *rounded = static_cast<RwUInt32>((size + rwRESHEAPALIGN - 1) & ~(rwRESHEAPALIGN - 1));
    return true;
}

}  // namespace

RwBool _rwResHeapInit(void *memory, size_t size)
{
    RWFUNCTION();
    RWASSERTRET(memory, FALSE);
    RWASSERT(size);
    RwUIntPtr base = reinterpret_cast<RwUIntPtr>(memory);
    RwUIntPtr first = (base + sizeof(RwResHeap) + rwRESHEAPALIGN - 1) & ~(rwRESHEAPALIGN - 1);
    RwUIntPtr end = (base + size) & ~(rwRESHEAPALIGN - 1);
    if (size < sizeof(RwResHeap) || end < first + 2 * rwRESHEAPHEADER)
        return FALSE;
    RwUIntPtr payload = end - first - rwRESHEAPHEADER;
    if (payload > rwRESHEAPMAXPAYLOAD)
        payload = rwRESHEAPMAXPAYLOAD;

    auto *heap = static_cast<RwResHeap *>(memory);
    auto *block = reinterpret_cast<rwResHeapBlockHeader *>(first);
    block->heap = heap;
    block->next = nullptr;
    block->prev = nullptr;
    block->size = static_cast<RwUInt32>(payload);
    block->flags = 0;
    heap->firstBlock = block;
    heap->freeBlocks = block;
    return TRUE;
}

RwBool _rwResHeapClose(RwResHeap *resHeap)
{
    RWFUNCTION();
    RWASSERT(resHeap);
    return TRUE;
}

void *_rwResHeapAlloc(RwResHeap *resHeap, size_t size)
{
    RWFUNCTION();
    RWASSERTRET(resHeap, nullptr);
    RWASSERT(size);
    RwResHeap *heapInfo = resHeap;
    RWASSERTRET(heapInfo->firstBlock, nullptr);
    RWASSERT(heapInfo->firstBlock->heap == heapInfo);
    RwUInt32 rounded;
    if (!RoundSize(size, &rounded))
        return nullptr;

    rwResHeapBlockHeader *best = nullptr;
    for (rwResHeapBlockHeader *block = resHeap->freeBlocks; block; block = block->next)
    {
        if (BlockIsFree(block) && block->size >= rounded && (!best || block->size < best->size))
            best = block;
    }
    if (!best)
        return nullptr;
    if (best->size > static_cast<RwUInt64>(rounded) + 2 * rwRESHEAPHEADER)
        SplitBlock(best, rounded);
    best->flags |= rwRESHEAP_BLOCKUSED;
    if (best == resHeap->freeBlocks)
        resHeap->freeBlocks = NextFree(best->next);
    return PayloadOf(best);
}

void *_rwResHeapCalloc(RwResHeap *resHeap, size_t count, size_t size)
{
    RWFUNCTION();
    RWASSERTRET(resHeap, nullptr);
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    size_t total = count * size;
    void *memory = _rwResHeapAlloc(resHeap, total);
    if (memory)
        std::memset(memory, 0, total);
    return memory;
}

void _rwResHeapFree(void *memory)
{
    RWFUNCTION();
    if (!PayloadIsValid(memory))
        return;
    rwResHeapBlockHeader *block = BlockOf(memory);
    RwResHeap *heap = block->heap;
    block->flags &= ~rwRESHEAP_BLOCKUSED;
    if (!heap->freeBlocks || block < heap->freeBlocks)
        heap->freeBlocks = block;
    if (BlockIsFree(block->prev))
    {
        block = block->prev;
        MergeNext(block);
    }
    if (BlockIsFree(block->next))
        MergeNext(block);
}

void *_rwResHeapRealloc(void *memory, size_t size)
{
    RWFUNCTION();
    if (!PayloadIsValid(memory))
        return nullptr;
    RWASSERT(size);
    rwResHeapBlockHeader *block = BlockOf(memory);
    RwResHeap *heap = block->heap;
    RwUInt32 rounded;
    if (!RoundSize(size, &rounded))
        return nullptr;

    if (rounded <= block->size)
    {
        if (block->size > static_cast<RwUInt64>(rounded) + 2 * rwRESHEAPHEADER)
        {
            rwResHeapBlockHeader *rest = SplitBlock(block, rounded);
            if (!heap->freeBlocks || rest < heap->freeBlocks)
                heap->freeBlocks = rest;
        }
        return memory;
    }

    RwUInt32 growth = rounded - block->size;
    rwResHeapBlockHeader *next = block->next;
    if (BlockIsFree(next) && static_cast<RwUInt64>(next->size) + rwRESHEAPHEADER >= growth)
    {
        if (static_cast<RwUInt64>(next->size) + rwRESHEAPHEADER > static_cast<RwUInt64>(growth) + 2 * rwRESHEAPHEADER)
        {
            // The rest of the next block moves up to start right after the grown payload.
            rwResHeapBlockHeader saved = *next;
            auto *rest = reinterpret_cast<rwResHeapBlockHeader *>(static_cast<RwUInt8 *>(memory) + rounded);
            rest->heap = heap;
            rest->flags = 0;
            rest->size = saved.size - growth;
            rest->prev = block;
            rest->next = saved.next;
            if (saved.next)
                saved.next->prev = rest;
            block->next = rest;
            block->size = rounded;
            if (heap->freeBlocks == next)
                heap->freeBlocks = rest;
        }
        else
        {
            block->size += next->size + static_cast<RwUInt32>(rwRESHEAPHEADER);
            block->next = next->next;
            if (next->next)
                next->next->prev = block;
            if (heap->freeBlocks == next)
                heap->freeBlocks = NextFree(block->next);
        }
        return memory;
    }

    void *moved = _rwResHeapAlloc(heap, rounded);
    if (!moved)
        return nullptr;
    std::memcpy(moved, memory, block->size);
    _rwResHeapFree(memory);
    return moved;
}

RwBool _rwResHeapGetStats(RwResHeap *resHeap, RwUInt32 *totalAllocated, RwUInt32 *totalFree,
                          RwUInt32 *largestAllocated, RwUInt32 *largestFree, RwUInt32 *smallestAllocated,
                          RwUInt32 *smallestFree)
{
    RWFUNCTION();
    RWASSERTRET(resHeap, FALSE);
    RWASSERTRET(totalAllocated, FALSE);
    RWASSERTRET(totalFree, FALSE);
    RWASSERTRET(largestAllocated, FALSE);
    RWASSERTRET(largestFree, FALSE);
    RWASSERTRET(smallestAllocated, FALSE);
    RWASSERTRET(smallestFree, FALSE);
    *totalAllocated = *totalFree = 0;
    *largestAllocated = *largestFree = 0;
    *smallestAllocated = *smallestFree = 0xFFFFFFFFu;
    for (rwResHeapBlockHeader *block = resHeap->firstBlock; block; block = block->next)
    {
        bool used = block->flags & rwRESHEAP_BLOCKUSED;
        RwUInt32 *total = used ? totalAllocated : totalFree;
        RwUInt32 *largest = used ? largestAllocated : largestFree;
        RwUInt32 *smallest = used ? smallestAllocated : smallestFree;
        *total += block->size;
        if (block->size > *largest)
            *largest = block->size;
        if (block->size < *smallest)
            *smallest = block->size;
    }
    return TRUE;
}
