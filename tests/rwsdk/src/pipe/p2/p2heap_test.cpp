// Pipeline heap: the sizes of creation, carving, growth, merging, resizing
// and reset; out-of-memory and misuse paths; and a random sequence of
// allocations, frees and resizes checked step by step against a naive model
// that keeps every payload's expected contents.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// The helpers read the heap's own structures. A super-block area holds a 32-byte sentinel header
// at each end and, between them, blocks made of a 32-byte header and a payload. An empty area
// therefore offers its size minus 96 bytes: two sentinels and one block header.
class PipelineHeap : public EngineTest
{
  protected:
    static RwUInt32 SuperBlockCount(const RxHeap *heap)
    {
        RwUInt32 count = 0;
        for (const rxHeapSuperBlockDescriptor *sb = heap->head; sb != nullptr; sb = sb->next)
            ++count;
        return count;
    }
    static rxHeapBlockHeader *Header(void *payload)
    {
        // The header lies directly before the payload, so the argument must be a pointer that the
        // heap handed out.
        return reinterpret_cast<rxHeapBlockHeader *>(static_cast<RwUInt8 *>(payload) - 32);
    }
    // Free block sizes, in chain order.
    static std::vector<RwUInt32> FreeSizes(const RxHeap *heap)
    {
        std::vector<RwUInt32> sizes;
        // Allocated blocks and sentinels have no free entry and are left out.
        for (const rxHeapBlockHeader *h = heap->headBlock; h != nullptr; h = h->next)
            if (h->freeEntry != nullptr)
                sizes.push_back(h->size);
        return sizes;
    }
    // Checks the chain, the sentinels and the free entries; empty when consistent.
    static std::string Inconsistency(const RxHeap *heap)
    {
        RwUInt32 freeHeaders = 0;
        const rxHeapBlockHeader *prev = nullptr;
        for (const rxHeapBlockHeader *h = heap->headBlock; h != nullptr; h = h->next)
        {
            if (h->prev != prev)
                return "broken back link";
            if (h->size % 32 != 0)
                return "size not a multiple of 32";
            if (h->freeEntry != nullptr)
            {
                ++freeHeaders;
                const rxHeapFreeBlock *e = h->freeEntry;
                // The used entries are packed at the front of the array. A pointer left over from
                // before the array moved, or to a released entry, should fail here.
                if (e < heap->freeBlocks || e >= heap->freeBlocks + heap->entriesUsed)
                    return "free entry outside the used entries";
                // Header and entry must refer to each other and agree on the size.
                if (e->ptr != h || e->size != h->size)
                    return "free entry does not describe its block";
            }
            prev = h;
        }
        // Together with the two-way check above, equal numbers mean that no used entry is left
        // without a block.
        if (freeHeaders != heap->entriesUsed)
            return "free entries and free blocks differ in number";
        for (const rxHeapSuperBlockDescriptor *sb = heap->head; sb != nullptr; sb = sb->next)
        {
            if (reinterpret_cast<RwUIntPtr>(sb->start) % 128 != 0)
                return "area not 128-byte aligned";
            const auto *first = static_cast<const rxHeapBlockHeader *>(sb->start);
            const auto *last = reinterpret_cast<const rxHeapBlockHeader *>(static_cast<const RwUInt8 *>(sb->start) +
                                                                           sb->size - 32);
            if (first->size != 0 || last->size != 0 || first->freeEntry || last->freeEntry)
                return "sentinel not empty";
            // Starts after the first sentinel; each block then adds its header and payload. For a
            // fresh area of 1024 bytes: 32 + 32 + 928 = 992, and the last sentinel brings it to
            // 1024.
            RwUInt64 bytes = 32;
            const rxHeapBlockHeader *h = first->next;
            // The null test ends the walk if the chain never reaches the last sentinel; the check
            // after the loop then reports it.
            for (; h != last && h != nullptr; h = h->next)
            {
                if (reinterpret_cast<const RwUInt8 *>(h) != reinterpret_cast<const RwUInt8 *>(first) + bytes)
                    return "blocks do not tile the area";
                bytes += 32 + h->size;
            }
            if (h != last || bytes + 32 != sb->size)
                return "area not covered exactly";
        }
        return "";
    }
};

TEST_F(PipelineHeap, CreationSizes)
{
    // Requests are rounded up to a multiple of 32, so 1025 becomes 33 * 32 = 1056, and a request
    // of 0 still gives 1024.
    const struct
    {
        RwUInt32 request;
        RwUInt32 superBlock;
    } cases[] = {{0, 1024}, {1000, 1024}, {1024, 1024}, {1025, 1056}, {4096, 4096}};
    for (const auto &c : cases)
    {
        RxHeap *heap = RxHeapCreate(c.request);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(heap->superBlockSize, c.superBlock) << c.request;
        EXPECT_EQ(heap->head->size, c.superBlock);
        EXPECT_EQ(heap->entriesUsed, 1u);
        EXPECT_EQ(FreeSizes(heap), std::vector<RwUInt32>{c.superBlock - 96}) << c.request;
        EXPECT_FALSE(heap->dirty);
        EXPECT_EQ(Inconsistency(heap), "");
        RxHeapDestroy(heap);
    }
    // Destroying a null heap must be harmless; the creation failures tested further down depend on
    // it.
    RxHeapDestroy(nullptr);
}

TEST_F(PipelineHeap, CarvingSplitsOnlyRemaindersOf256OrMore)
{
    RxHeap *heap = RxHeapCreate(1000);
    void *one = RxHeapAlloc(heap, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(reinterpret_cast<RwUIntPtr>(one) % 32, 0u);
    EXPECT_EQ(Header(one)->size, 32u);
    // One byte is rounded up to 32. The free block of 928 loses that payload and the header of the
    // new rest: 928 - 32 - 32 = 864.
    EXPECT_EQ(FreeSizes(heap), std::vector<RwUInt32>{864});
    EXPECT_TRUE(heap->dirty);
    RxHeapDestroy(heap);

    heap = RxHeapCreate(1000);
    DebugRecorder::Get().Clear();
    // 700 is rounded up to 704, which leaves 928 - 704 = 224, below the limit of 256, so the
    // caller gets the whole block.
    void *big = RxHeapAlloc(heap, 700);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(Header(big)->size, 928u) << "the 224-byte rest is not split off";
    EXPECT_EQ(heap->entriesUsed, 0u);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 0u);

    // No free block is left, so even one byte makes the heap grow.
    void *next = RxHeapAlloc(heap, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(SuperBlockCount(heap), 2u);
    EXPECT_EQ(heap->head->size, 1024u);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Heap resized from 1024 to 2048 bytes"));
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, RequestAboveTheGranularityGetsItsOwnSuperBlock)
{
    RxHeap *heap = RxHeapCreate(1024);
    void *p = RxHeapAlloc(heap, 2000);
    ASSERT_NE(p, nullptr);
    // 2000 is rounded up to 2016, and 96 bytes are added for the sentinels and the header. The new
    // super-block becomes the head of the list.
    EXPECT_EQ(heap->head->size, 2016u + 96u);
    EXPECT_EQ(Header(p)->size, 2016u);
    EXPECT_EQ(FreeSizes(heap), std::vector<RwUInt32>{928}) << "the new super-block is filled without a split";
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, FreeingMergesWithFreeNeighbours)
{
    RxHeap *heap = RxHeapCreate(4096);
    void *a = RxHeapAlloc(heap, 64);
    void *b = RxHeapAlloc(heap, 64);
    void *c = RxHeapAlloc(heap, 64);
    void *d = RxHeapAlloc(heap, 64);
    ASSERT_TRUE(a && b && c && d);
    RxHeapFree(heap, a);
    RxHeapFree(heap, c);
    EXPECT_EQ(heap->entriesUsed, 3u);  // a, c and the rest
    RxHeapFree(heap, b);                // between two free blocks
    EXPECT_EQ(heap->entriesUsed, 2u);
    // The merged block gains the headers it swallows: three payloads of 64 and the two headers of
    // b and c make 256.
    EXPECT_EQ(Header(a)->size, 64u * 3 + 64u);
    RxHeapFree(heap, d);                // merges a..d with the rest
    EXPECT_EQ(FreeSizes(heap), std::vector<RwUInt32>{4096 - 96});
    EXPECT_EQ(Inconsistency(heap), "");

    // Only the next block free: the freed block takes over its entry.
    void *x = RxHeapAlloc(heap, 64);
    void *y = RxHeapAlloc(heap, 64);
    RxHeapFree(heap, y);
    EXPECT_EQ(heap->entriesUsed, 1u);
    EXPECT_EQ(Header(y)->freeEntry->ptr, Header(y));
    RxHeapFree(heap, x);
    EXPECT_EQ(FreeSizes(heap), std::vector<RwUInt32>{4096 - 96});
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, ResizingInPlaceAndByMoving)
{
    RxHeap *heap = RxHeapCreate(4096);
    auto *p = static_cast<RwUInt8 *>(RxHeapAlloc(heap, 1024));
    // Sits directly behind p, so p can later grow only as far as its original 1024 bytes.
    void *guard = RxHeapAlloc(heap, 32);
    std::memset(p, 0x5A, 1024);

    // The 224 bytes given up are too few to split off, so the block does not change.
    EXPECT_EQ(RxHeapRealloc(heap, p, 1024 - 224), p);
    EXPECT_EQ(Header(p)->size, 1024u) << "a shrink below 256 bytes keeps the size";
    const RwUInt32 before = heap->entriesUsed;
    // The 512 bytes given up become a header of 32 and a free payload of 480.
    EXPECT_EQ(RxHeapRealloc(heap, p, 512), p);
    EXPECT_EQ(Header(p)->size, 512u);
    EXPECT_EQ(heap->entriesUsed, before + 1) << "a shrink of 256 or more splits off a free tail";

    // The tail is free and large enough: growing stays in place.
    EXPECT_EQ(RxHeapRealloc(heap, p, 900), p);
    EXPECT_GE(Header(p)->size, 900u);
    EXPECT_EQ(p[0], 0x5A);
    // Offset 511 is the last byte that survived the shrink to 512; the contents beyond it are not
    // promised.
    EXPECT_EQ(p[511], 0x5A);

    // Blocked by the guard: the block moves with its contents.
    auto *moved = static_cast<RwUInt8 *>(RxHeapRealloc(heap, p, 2000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_EQ(moved[0], 0x5A);
    EXPECT_EQ(moved[511], 0x5A);
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapFree(heap, guard);
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, ShrinkSplitsEvenWhenAFreeBlockFollows)
{
    RxHeap *heap = RxHeapCreate(4096);
    void *p = RxHeapAlloc(heap, 1024);
    const RwUInt32 before = heap->entriesUsed;  // the rest of the area follows, free
    EXPECT_EQ(RxHeapRealloc(heap, p, 256), p);
    // The 1024-byte block gives up 768 bytes, which become a free block of 736 in front of the
    // free rest. A shrink does not merge the two.
    EXPECT_EQ(heap->entriesUsed, before + 1);
    EXPECT_EQ(FreeSizes(heap).size(), 2u) << "two free blocks side by side";
    // Inconsistency accepts neighbouring free blocks, because a shrink may leave them.
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, ResetLeavesOneFreeBlockPerSuperBlock)
{
    RxHeap *heap = RxHeapCreate(1024);
    // Sizes from 300 to 1200, 7500 bytes in all, against 928 usable bytes in a super-block of
    // 1024, so several super-blocks are needed.
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(RxHeapAlloc(heap, 300 + 100 * i), nullptr);
    const RwUInt32 superBlocks = SuperBlockCount(heap);
    ASSERT_GT(superBlocks, 2u);
    ASSERT_TRUE(_rxHeapReset(heap));
    EXPECT_EQ(heap->entriesUsed, superBlocks);
    EXPECT_FALSE(heap->dirty);
    for (const rxHeapSuperBlockDescriptor *sb = heap->head; sb != nullptr; sb = sb->next)
    {
        const auto *first = static_cast<const rxHeapBlockHeader *>(sb->start);
        // The block after the first sentinel has to span the whole area, less the two sentinels
        // and its own header.
        EXPECT_EQ(first->next->size, sb->size - 96);
        EXPECT_NE(first->next->freeEntry, nullptr);
    }
    // The block chain does not start in the area of heap->head, so code must not assume that the
    // two lists share an order.
    EXPECT_EQ(heap->headBlock, static_cast<rxHeapBlockHeader *>(heap->head->next->start))
        << "the chain starts with the oldest super-block after the head's successor";
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, OutOfMemoryLeavesTheHeapUsable)
{
    RxHeap *heap = RxHeapCreate(1024);
    void *a = RxHeapAlloc(heap, 64);
    RwError err;
    RwErrorGet(&err);

    // Growth refused.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RxHeapAlloc(heap, 5000), nullptr);
    RwErrorGet(&err);
    EXPECT_EQ(err.errorCode, E_RW_NOMEM);
    // The message gives the rounded payload size, 157 * 32 = 5024, without the 96 bytes of
    // overhead.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 5024 bytes of memory"));
    EXPECT_EQ(SuperBlockCount(heap), 1u);

    // Growing reallocation refused: the old block stays valid.
    std::memset(a, 0x77, 64);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RxHeapRealloc(heap, a, 5000), nullptr);
    EXPECT_EQ(static_cast<RwUInt8 *>(a)[63], 0x77);
    EXPECT_EQ(Header(a)->freeEntry, nullptr);
    EXPECT_EQ(Inconsistency(heap), "");

    // Sizes that cannot be rounded in 32 bits are refused, not wrapped.
    EXPECT_EQ(RxHeapAlloc(heap, 0xFFFFFFF0u), nullptr);
    // This one is already a multiple of 32, but adding the 96 bytes of super-block overhead gives
    // exactly 2^32, which would wrap to 0.
    EXPECT_EQ(RxHeapAlloc(heap, 0xFFFFFFA0u), nullptr);
    EXPECT_EQ(RxHeapRealloc(heap, a, 0xFFFFFFF0u), nullptr);
    EXPECT_EQ(RxHeapCreate(0xFFFFFFF0u), nullptr);
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapDestroy(heap);

    // Creation: the record, then the super-block.
    for (int n = 1; n <= 3; ++n)
    {
        TestMemory::Get().FailAllocation(n);
        RxHeap *h = RxHeapCreate(1024);
        // Switched off at once so that a failure that was not used up cannot hit a later
        // allocation.
        TestMemory::Get().FailAllocation(0);
        EXPECT_EQ(h, nullptr) << "allocation " << n;
        RxHeapDestroy(h);
    }
}

TEST_F(PipelineHeap, FreeEntryArrayThatCannotGrowKeepsTheBlockAllocated)
{
    // Large enough for the 80 blocks of 64 bytes, headers included, so the heap does not grow and
    // the entry count stays predictable.
    RxHeap *heap = RxHeapCreate(32 * 1024);
    std::vector<void *> blocks;
    for (int i = 0; i < 80; ++i)
        blocks.push_back(RxHeapAlloc(heap, 32));
    // Every other block freed: no merging, one entry each (plus the rest).
    for (int i = 0; i < 62; i += 2)
        RxHeapFree(heap, blocks[i]);
    ASSERT_EQ(heap->entriesUsed, 32u);
    ASSERT_EQ(heap->entriesAlloced, 32u);
    RwError err;
    RwErrorGet(&err);

    // Blocks 61 and 63 are still allocated, so freeing block 62 cannot merge and needs a 33rd
    // entry. The array must then double to 64, and that allocation is the one made to fail.
    TestMemory::Get().FailAllocation(1);
    RxHeapFree(heap, blocks[62]);
    RwErrorGet(&err);
    EXPECT_EQ(err.errorCode, E_RW_NOMEM);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate " + std::to_string(64 * sizeof(rxHeapFreeBlock)) +
                          " bytes of memory"));
    EXPECT_EQ(heap->entriesAlloced, 32u);
    EXPECT_EQ(Header(blocks[62])->freeEntry, nullptr) << "stays allocated until the next reset";
    EXPECT_EQ(Inconsistency(heap), "");

    // With memory available again the same growth succeeds, and the free entries of blocks freed
    // earlier must point into the new array.
    RxHeapFree(heap, blocks[64]);
    EXPECT_EQ(heap->entriesAlloced, 64u);
    EXPECT_EQ(Inconsistency(heap), "") << "back pointers follow the moved array";
    RxHeapDestroy(heap);
}

TEST_F(PipelineHeap, FreeingTwiceIsRefused)
{
    RxHeap *heap = RxHeapCreate(1024);
    void *a = RxHeapAlloc(heap, 32);
    // Keeps a from merging with the rest, so a stays a separate free block whose header marks it
    // as free.
    void *b = RxHeapAlloc(heap, 32);
    RxHeapFree(heap, a);
    const std::vector<RwUInt32> before = FreeSizes(heap);
    DebugRecorder::Get().Clear();
    RxHeapFree(heap, a);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 1u);
    EXPECT_EQ(FreeSizes(heap), before);
    // A freed block cannot be resized either; the call returns null and changes nothing.
    EXPECT_EQ(RxHeapRealloc(heap, a, 64), nullptr);
    EXPECT_EQ(Inconsistency(heap), "");
    RxHeapFree(heap, b);
    RxHeapDestroy(heap);
}

// The engine's random generator, so that a failing sequence can be replayed.
struct Lcg
{
    RwUInt32 x;
    RwUInt32 Next(RwUInt32 range)
    {
        // Unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same on each
        // platform.
        x = x * 214013u + 2531011u;
        // Takes bits 16 to 30, because the low bits of such a generator repeat quickly. The range
        // must not be 0 and should not exceed 32768, the number of different values.
        return ((x >> 16) & 0x7FFF) % range;
    }
};

TEST_F(PipelineHeap, RandomSequenceMatchesAModel)
{
    RxHeap *heap = RxHeapCreate(2048);
    struct Payload
    {
        RwUInt32 size;
        RwUInt8 fill;
    };
    // Keyed by payload address and holding the requested size, not the rounded one, since only the
    // requested bytes are written.
    std::map<RwUInt8 *, Payload> model;
    Lcg rng{12345};
    RwUInt8 nextFill = 1;

    auto fill = [&](RwUInt8 *p, RwUInt32 size) {
        // The value wraps after 255, so two live payloads may share a fill, but those filled close
        // together differ.
        const RwUInt8 f = nextFill++;
        std::memset(p, f, size);
        model[p] = {size, f};
    };
    // Reads all live payloads after each step, so a write by the heap into some unrelated block is
    // noticed at the step that made it.
    auto intact = [&]() {
        for (const auto &[p, pl] : model)
            for (RwUInt32 i = 0; i < pl.size; ++i)
                if (p[i] != pl.fill)
                    return false;
        return true;
    };
    auto pick = [&]() {
        auto it = model.begin();
        // Needs a model that is not empty, because Next(0) would divide by zero. The first branch
        // of the loop takes over whenever the model is empty.
        std::advance(it, rng.Next(static_cast<RwUInt32>(model.size())));
        return it;
    };
    // About one request in eight may reach 3000 bytes, more than the 2048-byte super-block, so
    // oversized growth is mixed with small blocks.
    auto randomSize = [&]() { return rng.Next(8) == 0 ? 1 + rng.Next(3000) : 1 + rng.Next(400); };

    for (int step = 0; step < 3000; ++step)
    {
        const RwUInt32 op = rng.Next(100);
        // Out of 100 draws, 45 allocate, 30 free, 24 resize and one resets the heap.
        if (op < 45 || model.empty())
        {
            const RwUInt32 size = randomSize();
            auto *p = static_cast<RwUInt8 *>(RxHeapAlloc(heap, size));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<RwUIntPtr>(p) % 32, 0u);
            ASSERT_GE(Header(p)->size, size);
            ASSERT_EQ(model.count(p), 0u) << "handed out twice";
            fill(p, size);
        }
        else if (op < 75)
        {
            auto it = pick();
            RxHeapFree(heap, it->first);
            model.erase(it);
        }
        else if (op < 99)
        {
            auto it = pick();
            const RwUInt32 size = randomSize();
            // Copied because the map entry is erased before the new one is written.
            const Payload old = it->second;
            RwUInt8 *oldPtr = it->first;
            auto *p = static_cast<RwUInt8 *>(RxHeapRealloc(heap, oldPtr, size));
            ASSERT_NE(p, nullptr);
            // Only the smaller of the two sizes is sure to be preserved: growing from 100 to 300
            // checks 100 bytes, shrinking back to 50 checks 50.
            const RwUInt32 kept = old.size < size ? old.size : size;
            for (RwUInt32 i = 0; i < kept; ++i)
                ASSERT_EQ(p[i], old.fill) << "step " << step;
            // Must come before fill: when the block was resized in place, p equals oldPtr, and
            // erasing afterwards would drop the new record.
            model.erase(oldPtr);
            fill(p, size);
        }
        else
        {
            if (heap->dirty)
            {
                ASSERT_TRUE(_rxHeapReset(heap));
            }
            // A reset takes back all payloads at once, so none of the recorded pointers may be
            // used again.
            model.clear();
        }
        // The structure is checked before the contents, so damage to the chain is reported as such
        // at the step that caused it.
        ASSERT_EQ(Inconsistency(heap), "") << "step " << step;
        ASSERT_TRUE(intact()) << "step " << step;
    }
    RxHeapDestroy(heap);
}

} // namespace
