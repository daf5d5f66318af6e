// The pipeline heap: the scratch allocator that node bodies and Im3D take
// cluster data and small index arrays from.
//
// Memory comes in super-blocks from the engine's memory functions. Each
// super-block's area is 128-byte aligned and starts and ends with a 32-byte
// sentinel header; between them lie blocks, each a 32-byte header followed by
// a payload that is a multiple of 32 bytes. The sentinels link every
// super-block into one chain and are never free, so merging never crosses a
// super-block. Free blocks are listed, unordered, in a growable array of free
// entries, each pointing at its header and pointed back at by it. Splits that
// would leave less than 256 bytes are not made. Sizes are 32-bit; every size
// sum is checked so that a request near 4 GB is refused instead of wrapping.
#include "rwcore.h"

#include <cstring>

#include "p2private.h"

namespace
{

constexpr RwUInt32 HeapAlign = 32;                // payload granularity and header size
constexpr RwUInt32 HeapSuperAlign = 128;          // alignment of a super-block's area
constexpr RwUInt32 HeapSuperOverhead = 96;        // two sentinels and the first header
constexpr RwUInt32 HeapMinSplit = 256;            // smallest remainder worth splitting off
constexpr RwUInt32 HeapMinGranularity = 1024;
constexpr RwUInt32 HeapFreeEntryGrowth = 32;

// Rounds up to a multiple of 32; false when that does not fit in 32 bits.
bool HeapRoundSize(RwUInt32 size, RwUInt32 *rounded)
{
    if (size > 0xFFFFFFFFu - (HeapAlign - 1))
    {
        return false;
    }
    *rounded = (size + (HeapAlign - 1)) & ~(HeapAlign - 1);
    return true;
}

rxHeapBlockHeader *HeapBlockAt(void *base, size_t offset)
{
    return reinterpret_cast<rxHeapBlockHeader *>(static_cast<RwUInt8 *>(base) + offset);
}

rxHeapBlockHeader *HeapHeaderOfPayload(void *payload)
{
    return reinterpret_cast<rxHeapBlockHeader *>(static_cast<RwUInt8 *>(payload) - HeapAlign);
}

void *HeapPayloadOf(rxHeapBlockHeader *hdr) { return reinterpret_cast<RwUInt8 *>(hdr) + HeapAlign; }

rxHeapBlockHeader *HeapSuperBlockLastSentinel(rxHeapSuperBlockDescriptor *sb)
{
    return HeapBlockAt(sb->start, sb->size - HeapAlign);
}

// Links newHdr into the chain right after hdr.
void HeapLinkAfter(rxHeapBlockHeader *hdr, rxHeapBlockHeader *newHdr)
{
    newHdr->prev = hdr;
    newHdr->next = hdr->next;
    if (hdr->next != nullptr)
    {
        hdr->next->prev = newHdr;
    }
    hdr->next = newHdr;
}

// Takes hdr out of the chain.
void HeapUnlink(rxHeapBlockHeader *hdr)
{
    if (hdr->prev != nullptr)
    {
        hdr->prev->next = hdr->next;
    }
    if (hdr->next != nullptr)
    {
        hdr->next->prev = hdr->prev;
    }
}

// The next unused free entry, growing the array by 32 when full; null (E_RW_NOMEM) on failure.
rxHeapFreeBlock *HeapFreeBlocksNewEntry(RxHeap *heap)
{
    RWASSERTRET(heap != nullptr, nullptr);

    if (heap->entriesUsed >= heap->entriesAlloced)
    {
        const RwUInt32 newCount = heap->entriesAlloced + HeapFreeEntryGrowth;
        const size_t newBytes = sizeof(rxHeapFreeBlock) * static_cast<size_t>(newCount);
        rxHeapFreeBlock *oldArray = heap->freeBlocks;
        auto *newArray = static_cast<rxHeapFreeBlock *>(RwRealloc(oldArray, newBytes));
        if (newArray == nullptr)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(newBytes));
            return nullptr;
        }
        if (newArray != oldArray)
        {
            for (RwUInt32 i = 0; i < heap->entriesUsed; i++)
            {
                newArray[i].ptr->freeEntry = &newArray[i];
            }
        }
        heap->freeBlocks = newArray;
        heap->entriesAlloced = newCount;
    }

    rxHeapFreeBlock *entry = &heap->freeBlocks[heap->entriesUsed];
    heap->entriesUsed++;
    entry->size = 0;
    entry->ptr = nullptr;
    return entry;
}

// Removes a free entry by moving the last used entry into its slot.
void HeapFreeBlocksDeleteEntry(RxHeap *heap, rxHeapFreeBlock *entry)
{
    RWASSERTRET(heap != nullptr);
    RWASSERTRET(heap->entriesUsed > 0);

    rxHeapFreeBlock *last = &heap->freeBlocks[heap->entriesUsed - 1];
    if (entry != last)
    {
        *entry = *last;
        entry->ptr->freeEntry = entry;
    }
    heap->entriesUsed--;
}

// A super-block with an area of size bytes; null on failure.
rxHeapSuperBlockDescriptor *HeapSuperBlockCreate(RwUInt32 size)
{
    RWASSERTRET(size >= HeapSuperAlign, nullptr);

    const size_t bytes = sizeof(rxHeapSuperBlockDescriptor) + static_cast<size_t>(size) + (HeapSuperAlign - 1);
    auto *sb = static_cast<rxHeapSuperBlockDescriptor *>(RwMalloc(bytes));
    if (sb == nullptr)
    {
        return nullptr;
    }
    const RwUIntPtr afterDesc = reinterpret_cast<RwUIntPtr>(sb + 1);
    const RwUIntPtr area = (afterDesc + (HeapSuperAlign - 1)) & ~static_cast<RwUIntPtr>(HeapSuperAlign - 1);
    sb->start = reinterpret_cast<void *>(area);
    sb->size = size;
    sb->next = nullptr;
    return sb;
}

void HeapSuperBlockDestroy(rxHeapSuperBlockDescriptor *sb) { RwFree(sb); }

// Makes the super-block one free block between its two sentinels, linked after prev's last sentinel.
RwBool HeapSuperBlockReset(rxHeapSuperBlockDescriptor *sb, rxHeapSuperBlockDescriptor *prev, RxHeap *heap)
{
    rxHeapFreeBlock *entry = HeapFreeBlocksNewEntry(heap);
    if (entry == nullptr)
    {
        return FALSE;
    }

    rxHeapBlockHeader *first = HeapBlockAt(sb->start, 0);
    rxHeapBlockHeader *block = HeapBlockAt(sb->start, HeapAlign);
    rxHeapBlockHeader *last = HeapSuperBlockLastSentinel(sb);
    std::memset(first, 0, sizeof(*first));
    std::memset(last, 0, sizeof(*last));
    std::memset(block, 0, sizeof(*block));

    block->size = sb->size - HeapSuperOverhead;
    block->prev = first;
    block->next = last;
    block->freeEntry = entry;
    first->next = block;
    last->prev = block;
    entry->size = block->size;
    entry->ptr = block;

    if (prev != nullptr)
    {
        rxHeapBlockHeader *prevLast = HeapSuperBlockLastSentinel(prev);
        prevLast->next = first;
        first->prev = prevLast;
    }
    return TRUE;
}

// Total bytes of every super-block's area.
RwUInt32 HeapTotalSize(const RxHeap *heap)
{
    RwUInt64 total = 0;
    for (const rxHeapSuperBlockDescriptor *sb = heap->head; sb != nullptr; sb = sb->next)
    {
        total += sb->size;
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<RwUInt32>(total);
}

// Adds a super-block that holds at least rounded bytes; its free entry, or null (E_RW_NOMEM).
rxHeapFreeBlock *HeapGrow(RxHeap *heap, RwUInt32 rounded)
{
    RwUInt32 size = heap->superBlockSize;
    if (rounded > 0xFFFFFFFFu - HeapSuperOverhead)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rounded));
        return nullptr;
    }
    if (rounded + HeapSuperOverhead > size)
    {
        size = rounded + HeapSuperOverhead;
    }

    const RwUInt32 before = HeapTotalSize(heap);
    rxHeapSuperBlockDescriptor *sb = HeapSuperBlockCreate(size);
    if (sb == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rounded));
        return nullptr;
    }
    if (!HeapSuperBlockReset(sb, heap->head, heap))
    {
        HeapSuperBlockDestroy(sb);
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rounded));
        return nullptr;
    }
    sb->next = heap->head;
    heap->head = sb;
    RWMESSAGE("Heap resized from %d to %d bytes", static_cast<RwInt32>(before),
              static_cast<RwInt32>(HeapTotalSize(heap)));
    return &heap->freeBlocks[heap->entriesUsed - 1];
}

// Hands out rounded bytes from a free block, splitting off a remainder of 256 bytes or more.
void *HeapAllocFrom(RxHeap *heap, rxHeapFreeBlock *entry, RwUInt32 rounded)
{
    rxHeapBlockHeader *hdr = entry->ptr;
    heap->dirty = TRUE;

    if (entry->size - rounded >= HeapMinSplit)
    {
        rxHeapBlockHeader *rest = HeapBlockAt(hdr, HeapAlign + static_cast<size_t>(rounded));
        std::memset(rest, 0, sizeof(*rest));
        rest->size = entry->size - rounded - HeapAlign;
        HeapLinkAfter(hdr, rest);
        rest->freeEntry = entry;
        entry->ptr = rest;
        entry->size = rest->size;
        hdr->size = rounded;
    }
    else
    {
        HeapFreeBlocksDeleteEntry(heap, entry);
    }
    hdr->freeEntry = nullptr;
    return HeapPayloadOf(hdr);
}

// Shrinks a block in place, splitting off a free tail of 256 bytes or more.
void *HeapReallocSmaller(RxHeap *heap, rxHeapBlockHeader *hdr, RwUInt32 rounded)
{
    const RwUInt32 shrink = hdr->size - rounded;
    if (shrink >= HeapMinSplit)
    {
        rxHeapFreeBlock *entry = HeapFreeBlocksNewEntry(heap);
        if (entry != nullptr)
        {
            rxHeapBlockHeader *tail = HeapBlockAt(hdr, HeapAlign + static_cast<size_t>(rounded));
            std::memset(tail, 0, sizeof(*tail));
            tail->size = shrink - HeapAlign;
            HeapLinkAfter(hdr, tail);
            tail->freeEntry = entry;
            entry->ptr = tail;
            entry->size = tail->size;
            hdr->size = rounded;
        }
    }
    return HeapPayloadOf(hdr);
}

// Grows a block, in place into a free successor when it is large enough, else by moving it.
void *HeapReallocLarger(RxHeap *heap, rxHeapBlockHeader *hdr, RwUInt32 rounded)
{
    const RwUInt32 delta = rounded - hdr->size;
    rxHeapBlockHeader *next = hdr->next;

    if (next != nullptr && next->freeEntry != nullptr && static_cast<RwUInt64>(next->size) + HeapAlign >= delta)
    {
        const RwUInt32 combined = hdr->size + HeapAlign + next->size;
        rxHeapFreeBlock *entry = next->freeEntry;
        if (combined - rounded >= HeapMinSplit)
        {
            rxHeapBlockHeader *after = next->next;
            const RwUInt32 restSize = next->size - delta;
            rxHeapBlockHeader *rest = HeapBlockAt(hdr, HeapAlign + static_cast<size_t>(rounded));
            std::memset(rest, 0, sizeof(*rest));
            rest->size = restSize;
            rest->prev = hdr;
            rest->next = after;
            if (after != nullptr)
            {
                after->prev = rest;
            }
            hdr->next = rest;
            rest->freeEntry = entry;
            entry->ptr = rest;
            entry->size = restSize;
            hdr->size = rounded;
        }
        else
        {
            HeapFreeBlocksDeleteEntry(heap, entry);
            HeapUnlink(next);
            hdr->size = combined;
        }
        return HeapPayloadOf(hdr);
    }

    void *payload = HeapPayloadOf(hdr);
    void *moved = RxHeapAlloc(heap, rounded);
    if (moved == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rounded));
        return nullptr;
    }
    std::memcpy(moved, payload, hdr->size);
    RxHeapFree(heap, payload);
    return moved;
}

} // namespace

RwBool _rxHeapReset(RxHeap *heap)
{
    RWFUNCTION();
    RWASSERTRET(heap != nullptr, FALSE);
    RWASSERT(heap->dirty);
    RWASSERTRET(heap->head != nullptr, FALSE);

    heap->entriesUsed = 0;
    rxHeapSuperBlockDescriptor *prev = nullptr;
    for (rxHeapSuperBlockDescriptor *sb = heap->head->next; sb != nullptr; sb = sb->next)
    {
        if (!HeapSuperBlockReset(sb, prev, heap))
        {
            return FALSE;
        }
        if (prev == nullptr)
        {
            heap->headBlock = static_cast<rxHeapBlockHeader *>(sb->start);
        }
        prev = sb;
    }
    if (!HeapSuperBlockReset(heap->head, prev, heap))
    {
        return FALSE;
    }
    if (prev == nullptr)
    {
        heap->headBlock = static_cast<rxHeapBlockHeader *>(heap->head->start);
    }
    heap->dirty = FALSE;
    return TRUE;
}

RxHeap *RxHeapCreate(RwUInt32 size)
{
    RWAPIFUNCTION();

    RwUInt32 granularity = size < HeapMinGranularity ? HeapMinGranularity : size;
    if (!HeapRoundSize(granularity, &granularity))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }

    auto *heap = static_cast<RxHeap *>(RwMalloc(sizeof(RxHeap)));
    if (heap == nullptr)
    {
        return nullptr;
    }
    rxHeapSuperBlockDescriptor *sb = HeapSuperBlockCreate(granularity);
    if (sb == nullptr)
    {
        RwFree(heap);
        return nullptr;
    }

    heap->superBlockSize = granularity;
    heap->head = sb;
    heap->headBlock = nullptr;
    heap->freeBlocks = nullptr;
    heap->entriesAlloced = 0;
    heap->entriesUsed = 0;
    heap->dirty = TRUE;
    if (!_rxHeapReset(heap))
    {
        RwFree(heap->freeBlocks);
        HeapSuperBlockDestroy(sb);
        RwFree(heap);
        return nullptr;
    }
    return heap;
}

void RxHeapDestroy(RxHeap *heap)
{
    RWAPIFUNCTION();
    if (heap == nullptr)
    {
        return;
    }
    RwFree(heap->freeBlocks);
    rxHeapSuperBlockDescriptor *sb = heap->head;
    while (sb != nullptr)
    {
        rxHeapSuperBlockDescriptor *next = sb->next;
        HeapSuperBlockDestroy(sb);
        sb = next;
    }
    RwFree(heap);
}

void *RxHeapAlloc(RxHeap *heap, RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERTRET(heap != nullptr, nullptr);

    RwUInt32 rounded;
    if (!HeapRoundSize(size, &rounded))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }

    rxHeapFreeBlock *entry = nullptr;
    for (RwUInt32 i = heap->entriesUsed; i-- > 0;)
    {
        if (heap->freeBlocks[i].size >= rounded)
        {
            entry = &heap->freeBlocks[i];
            break;
        }
    }
    if (entry == nullptr)
    {
        entry = HeapGrow(heap, rounded);
        if (entry == nullptr)
        {
            return nullptr;
        }
    }
    return HeapAllocFrom(heap, entry, rounded);
}

void RxHeapFree(RxHeap *heap, void *block)
{
    RWAPIFUNCTION();
    RWASSERTRET(heap != nullptr);
    RWASSERTRET(block != nullptr);

    rxHeapBlockHeader *hdr = HeapHeaderOfPayload(block);
    // Freeing a free block again would list it twice and merge it into itself.
    RWASSERTRET(hdr->freeEntry == nullptr);

    rxHeapBlockHeader *prev = hdr->prev;
    rxHeapBlockHeader *next = hdr->next;
    const bool prevFree = prev != nullptr && prev->freeEntry != nullptr;
    const bool nextFree = next != nullptr && next->freeEntry != nullptr;

    if (prevFree && nextFree)
    {
        HeapFreeBlocksDeleteEntry(heap, next->freeEntry);
        prev->size += hdr->size + next->size + 2 * HeapAlign;
        prev->freeEntry->size = prev->size;
        HeapUnlink(next);
        HeapUnlink(hdr);
    }
    else if (prevFree)
    {
        prev->size += hdr->size + HeapAlign;
        prev->freeEntry->size = prev->size;
        HeapUnlink(hdr);
    }
    else if (nextFree)
    {
        rxHeapFreeBlock *entry = next->freeEntry;
        hdr->size += next->size + HeapAlign;
        HeapUnlink(next);
        hdr->freeEntry = entry;
        entry->ptr = hdr;
        entry->size = hdr->size;
    }
    else
    {
        // Without an entry the block stays allocated until the next reset.
        rxHeapFreeBlock *entry = HeapFreeBlocksNewEntry(heap);
        if (entry != nullptr)
        {
            entry->size = hdr->size;
            entry->ptr = hdr;
            hdr->freeEntry = entry;
        }
    }
}

void *RxHeapRealloc(RxHeap *heap, void *block, RwUInt32 newSize)
{
    RWAPIFUNCTION();
    RWASSERTRET(heap != nullptr, nullptr);
    RWASSERTRET(block != nullptr, nullptr);
    RWASSERT(newSize > 0);

    rxHeapBlockHeader *hdr = HeapHeaderOfPayload(block);
    RWASSERTRET(hdr->freeEntry == nullptr, nullptr);

    RwUInt32 rounded;
    if (!HeapRoundSize(newSize, &rounded))
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(newSize));
        return nullptr;
    }
    if (rounded <= hdr->size)
    {
        return HeapReallocSmaller(heap, hdr, rounded);
    }
    return HeapReallocLarger(heap, hdr, rounded);
}
