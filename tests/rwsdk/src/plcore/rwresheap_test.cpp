// The resource heap: the sizes that decide a heap's first block, splitting and
// merging, reallocation in place and by moving, and a randomized run checked
// step by step against a naive model of best fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "rwresheap.h"

using namespace ostelin::test;

namespace
{

// Heap memory that starts on a 32-byte boundary.
struct HeapMemory
{
    explicit HeapMemory(size_t size) : bytes(size + 32)
    {
        auto address = reinterpret_cast<std::uintptr_t>(bytes.data());
        // An address 5 past a boundary moves up by 27; the outer remainder turns 32 into 0 for an
        // address already on one.
        base = bytes.data() + ((32 - address % 32) % 32);
    }
    HeapMemory(HeapMemory &&) = default;  // the vector's buffer, and so base, stays put
    HeapMemory(const HeapMemory &) = delete;
    RwResHeap *Heap() { return reinterpret_cast<RwResHeap *>(base); }

    std::vector<RwUInt8> bytes;
    RwUInt8 *base;
};

struct Stats
{
    RwUInt32 totalAllocated, totalFree, largestAllocated, largestFree, smallestAllocated, smallestFree;
};

Stats StatsOf(RwResHeap *heap)
{
    Stats s{};
    EXPECT_TRUE(_rwResHeapGetStats(heap, &s.totalAllocated, &s.totalFree, &s.largestAllocated, &s.largestFree,
                                   &s.smallestAllocated, &s.smallestFree));
    return s;
}

// The block header lies directly in front of the payload, so one step back reaches it.
rwResHeapBlockHeader *BlockOf(void *payload) { return static_cast<rwResHeapBlockHeader *>(payload) - 1; }

// Heap memory whose single free block has the given payload.
HeapMemory HeapWithFreeBlock(RwUInt32 payload)
{
    // 32 bytes for the heap's own record and 32 for the first block header come before the
    // payload.
    HeapMemory memory(32 + 32 + payload);
    EXPECT_TRUE(_rwResHeapInit(memory.base, 32 + 32 + payload));
    return memory;
}

using ResHeap = EngineTest;

TEST_F(ResHeap, TheMemoryDecidesTheFirstBlock)
{
    HeapMemory exact(96);
    ASSERT_TRUE(_rwResHeapInit(exact.base, 96));
    Stats s = StatsOf(exact.Heap());
    EXPECT_EQ(s.totalFree, 32u);
    EXPECT_EQ(s.largestFree, 32u);
    EXPECT_EQ(s.smallestFree, 32u);
    EXPECT_EQ(s.totalAllocated, 0u);
    EXPECT_EQ(s.largestAllocated, 0u);
    // With no used block there is no minimum, and the result is the largest 32-bit value, not 0.
    EXPECT_EQ(s.smallestAllocated, 0xFFFFFFFFu);

    // After the 64 bytes of bookkeeping 31 are left, one short of the smallest payload. A size of
    // 8 is below the bookkeeping itself, where a plain unsigned subtraction would wrap to a huge
    // value.
    HeapMemory tooSmall(95);
    EXPECT_FALSE(_rwResHeapInit(tooSmall.base, 95));
    EXPECT_FALSE(_rwResHeapInit(tooSmall.base, 8));
}

TEST_F(ResHeap, ABlockIsSplitOnlyWhenTheRestIsWorthABlock)
{
    // 33 rounds up to 64, which leaves 96 of the 160: a header of 32 and a payload of 64, worth a
    // block.
    HeapMemory splits = HeapWithFreeBlock(160);
    void *payload = _rwResHeapAlloc(splits.Heap(), 33);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(BlockOf(payload)->size, 64u);
    Stats s = StatsOf(splits.Heap());
    EXPECT_EQ(s.totalAllocated, 64u);
    EXPECT_EQ(s.totalFree, 64u);

    // Here 64 would be left, a header and just 32 bytes of payload, so the request gets the whole
    // block of 128 and the free list becomes empty.
    HeapMemory whole = HeapWithFreeBlock(128);
    payload = _rwResHeapAlloc(whole.Heap(), 33);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(BlockOf(payload)->size, 128u);
    EXPECT_EQ(StatsOf(whole.Heap()).totalFree, 0u);
    EXPECT_EQ(whole.Heap()->freeBlocks, nullptr);
    EXPECT_EQ(_rwResHeapAlloc(whole.Heap(), 1), nullptr);
}

TEST_F(ResHeap, NeighboursFreedMergeIntoOneBlock)
{
    HeapMemory memory = HeapWithFreeBlock(1024);
    void *a = _rwResHeapAlloc(memory.Heap(), 64);
    void *b = _rwResHeapAlloc(memory.Heap(), 96);
    void *c = _rwResHeapAlloc(memory.Heap(), 64);
    ASSERT_TRUE(a && b && c);
    _rwResHeapFree(a);
    _rwResHeapFree(b);
    EXPECT_EQ(memory.Heap()->freeBlocks, BlockOf(a));
    EXPECT_EQ(BlockOf(a)->size, 64u + 96u + 32u);
    EXPECT_EQ(BlockOf(a)->next, BlockOf(c));

    // Freeing the middle block of three joins all of them.
    _rwResHeapFree(c);
    Stats s = StatsOf(memory.Heap());
    EXPECT_EQ(s.totalAllocated, 0u);
    EXPECT_EQ(s.largestFree, 1024u);
}

TEST_F(ResHeap, CallocZeroesAndRefusesAnOverflowingProduct)
{
    HeapMemory memory = HeapWithFreeBlock(512);
    void *dirty = _rwResHeapAlloc(memory.Heap(), 100);
    // Leaves non-zero bytes in the heap; otherwise the test vector's own zeros would pass for the
    // work of calloc.
    std::memset(dirty, 0xFF, 100);
    _rwResHeapFree(dirty);
    auto *zeroed = static_cast<RwUInt8 *>(_rwResHeapCalloc(memory.Heap(), 25, 4));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::count(zeroed, zeroed + 100, 0), 100);
    // 2^63 x 2 is 0 in 64 bits.
    EXPECT_EQ(_rwResHeapCalloc(memory.Heap(), size_t{1} << 63, 2), nullptr);
    // This product wraps too, but not to 0, so a check for a zero result would miss it. In the
    // next call, rounding SIZE_MAX - 10 up to a multiple of 32 would wrap to 0.
    EXPECT_EQ(_rwResHeapCalloc(memory.Heap(), SIZE_MAX / 3, 4), nullptr);
    EXPECT_EQ(_rwResHeapAlloc(memory.Heap(), SIZE_MAX - 10), nullptr);
}

TEST_F(ResHeap, ReallocShrinksGrowsInPlaceOrMoves)
{
    HeapMemory memory = HeapWithFreeBlock(1024);
    auto *a = static_cast<RwUInt8 *>(_rwResHeapAlloc(memory.Heap(), 256));
    for (int i = 0; i < 256; i++)
        a[i] = static_cast<RwUInt8>(i);

    // Shrinking splits the rest off, merged with the free block behind it.
    EXPECT_EQ(_rwResHeapRealloc(a, 64), a);
    EXPECT_EQ(BlockOf(a)->size, 64u);
    EXPECT_EQ(StatsOf(memory.Heap()).largestFree, 1024u - 64u - 32u);
    // Growing takes room from the free block that follows.
    EXPECT_EQ(_rwResHeapRealloc(a, 200), a);
    EXPECT_EQ(BlockOf(a)->size, 224u);
    // Byte 63 is the last one kept by the shrink to 64, since the split put a block header right
    // behind it.
    EXPECT_EQ(a[63], 63);

    // With a used block behind it, growing moves and keeps the bytes.
    void *blocker = _rwResHeapAlloc(memory.Heap(), 32);
    // The heap's one free block lies behind a, so the blocker must land there.
    ASSERT_EQ(BlockOf(blocker), BlockOf(a)->next);
    auto *moved = static_cast<RwUInt8 *>(_rwResHeapRealloc(a, 400));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, a);
    // Just the first 64 bytes are checked, as the earlier shrink gave up the others.
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(moved[i], i);
    // The old block was freed after the move, and as the one with the lowest address it heads the
    // free list.
    EXPECT_EQ(memory.Heap()->freeBlocks, BlockOf(a));
    // No room at all: null, and the payload stays.
    EXPECT_EQ(_rwResHeapRealloc(moved, 4096), nullptr);
    EXPECT_TRUE(BlockOf(moved)->flags & rwRESHEAP_BLOCKUSED);
}

TEST_F(ResHeap, FreeingTwiceIsReportedAndHarmless)
{
    HeapMemory memory = HeapWithFreeBlock(256);
    void *a = _rwResHeapAlloc(memory.Heap(), 32);
    void *b = _rwResHeapAlloc(memory.Heap(), 32);
    _rwResHeapFree(a);
    // The used flag is already clear, so this call records an assertion and changes nothing; the
    // 32 bytes still counted belong to b.
    _rwResHeapFree(a);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "block->flags & rwRESHEAP_BLOCKUSED"));
    EXPECT_EQ(StatsOf(memory.Heap()).totalAllocated, 32u);
    EXPECT_EQ(_rwResHeapRealloc(a, 64), nullptr);
    _rwResHeapFree(b);
}

// Checks the heap's structure and returns its blocks in address order.
std::vector<rwResHeapBlockHeader *> CheckedBlocks(RwResHeap *heap, RwUInt8 *end)
{
    std::vector<rwResHeapBlockHeader *> blocks;
    rwResHeapBlockHeader *firstFree = nullptr;
    for (rwResHeapBlockHeader *block = heap->firstBlock; block; block = block->next)
    {
        EXPECT_EQ(block->heap, heap);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
        EXPECT_EQ(block->size % 32, 0u);
        EXPECT_EQ(block->prev, blocks.empty() ? nullptr : blocks.back());
        auto *after = reinterpret_cast<RwUInt8 *>(block + 1) + block->size;
        EXPECT_LE(after, end);
        if (block->next)
        {
            // The next header must start where this payload ends, with no gap or overlap.
            EXPECT_EQ(reinterpret_cast<RwUInt8 *>(block->next), after);
        }
        bool isFree = !(block->flags & rwRESHEAP_BLOCKUSED);
        if (isFree && block->next)
        {
            EXPECT_TRUE(block->next->flags & rwRESHEAP_BLOCKUSED) << "two free blocks side by side";
        }
        if (isFree && !firstFree)
            firstFree = block;
        blocks.push_back(block);
    }
    // The list head must be the free block with the lowest address, which frees and splits have to
    // maintain.
    EXPECT_EQ(heap->freeBlocks, firstFree);
    return blocks;
}

// The block best fit must choose: the smallest free payload that holds the size, the first of equals.
rwResHeapBlockHeader *ModelBestFit(const std::vector<rwResHeapBlockHeader *> &blocks, size_t size)
{
    size_t rounded = (size + 31) & ~size_t{31};
    rwResHeapBlockHeader *best = nullptr;
    for (rwResHeapBlockHeader *block : blocks)
    {
        if (!(block->flags & rwRESHEAP_BLOCKUSED) && block->size >= rounded && (!best || block->size < best->size))
            best = block;
    }
    return best;
}

TEST_F(ResHeap, RandomizedRunMatchesTheModel)
{
    constexpr size_t kArena = 16384;
    HeapMemory memory(kArena);
    ASSERT_TRUE(_rwResHeapInit(memory.base, kArena));
    RwUInt8 *end = memory.base + kArena;

    struct Live
    {
        RwUInt8 *payload;
        size_t size;
        RwUInt8 fill;
    };
    std::vector<Live> live;
    // The seed is fixed and mt19937 gives the same sequence everywhere, so a failing step can be
    // repeated.
    std::mt19937 random(12345);
    for (int step = 0; step < 3000; step++)
    {
        SCOPED_TRACE(step);
        // Taken before the operation, because the model must see the free blocks as the allocation
        // will find them.
        std::vector<rwResHeapBlockHeader *> blocks = CheckedBlocks(memory.Heap(), end);
        int op = static_cast<int>(random() % 10);
        size_t size = 1 + random() % 700;
        RwUInt8 fill = static_cast<RwUInt8>(step);
        // About half the steps allocate, three in ten free and two in ten reallocate. With nothing
        // live the step must allocate, since the other branches take a remainder by live.size().
        if (op < 5 || live.empty())
        {
            rwResHeapBlockHeader *expected = ModelBestFit(blocks, size);
            auto *payload = static_cast<RwUInt8 *>(_rwResHeapAlloc(memory.Heap(), size));
            // An allocation starts at the front of the free block it is cut from, so comparing
            // headers is enough; null must match null.
            ASSERT_EQ(payload ? BlockOf(payload) : nullptr, expected);
            if (payload)
            {
                std::memset(payload, fill, size);
                live.push_back({payload, size, fill});
            }
        }
        else if (op < 8)
        {
            size_t index = random() % live.size();
            _rwResHeapFree(live[index].payload);
            live.erase(live.begin() + static_cast<long>(index));
        }
        else
        {
            // The reference stays valid because this branch does not add to or erase from live.
            Live &entry = live[random() % live.size()];
            auto *payload = static_cast<RwUInt8 *>(_rwResHeapRealloc(entry.payload, size));
            // A failed reallocation leaves the old payload and entry as they were, and the loop
            // below checks its bytes.
            if (payload)
            {
                size_t kept = std::min(size, entry.size);
                ASSERT_EQ(std::count(payload, payload + kept, entry.fill), static_cast<long>(kept));
                std::memset(payload, fill, size);
                entry = {payload, size, fill};
            }
        }
        // Every live payload still holds its bytes, so none overlaps another.
        for (const Live &entry : live)
            ASSERT_EQ(std::count(entry.payload, entry.payload + entry.size, entry.fill),
                      static_cast<long>(entry.size));
    }
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
}

} // namespace
