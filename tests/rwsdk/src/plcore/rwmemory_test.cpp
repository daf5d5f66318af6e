// Free lists and memory functions: block layout and fill patterns, growth,
// block release and purge, visiting, misuse reports, plain mode's single
// allocation per entry, out-of-memory creation and allocation, and a random
// sequence checked against a reference model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Cases that look at blocks and their bitmaps, which exist only in the free-list mode; the plain
// mode has a separate test below.
class FreeLists : public EngineTest
{
  protected:
    // Blocks currently allocated for a list (its link list).
    static int Blocks(RwFreeList *list)
    {
        int count = 0;
        // The walk ends at the list's own terminator link, not at null, so a list without blocks
        // gives 0.
        for (RwLLLink *link = rwLinkListGetFirstLLLink(&list->blockList);
             link != rwLinkListGetTerminator(&list->blockList); link = link->next)
            ++count;
        return count;
    }
};

TEST_F(FreeLists, EntrySizeAndFillPatterns)
{
    // 7 bytes round up to 8, while the size asked for is kept alongside. The bitmap has one bit
    // per entry, so 16 entries take 2 bytes.
    RwFreeList *list = RwFreeListCreate(7, 16, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entrySize, 8u);
    EXPECT_EQ(list->nonAlignedEntrySize, 7u);
    EXPECT_EQ(list->heapSize, 2u);
    EXPECT_EQ(list->flags, static_cast<RwUInt32>(rwFREELISTFLAG_FREEBLOCKS));
    // Just the file name is kept, without its directories.
    EXPECT_STREQ(list->fileCreate, "rwmemory_test.cpp");

    auto *a = static_cast<RwUInt8 *>(RwFreeListAlloc(list));
    auto *b = static_cast<RwUInt8 *>(RwFreeListAlloc(list));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b - a, 8);
    EXPECT_TRUE(RWFREELISTALIGNED(a, list));
    EXPECT_EQ(std::count(a, a + 8, 0xDD), 8);
    // A successful release returns the list itself; null means the entry was refused.
    EXPECT_EQ(RwFreeListFree(list, a), list);
    EXPECT_EQ(std::count(a, a + 7, 0xEE), 7);
    EXPECT_EQ(a[7], 0xDD) << "only the requested size is filled on release";
    EXPECT_EQ(RwFreeListAlloc(list), a) << "the first free entry is reused";
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, SmallAlignmentsRiseToEightBytes)
{
    // Records hold pointers; entries after an odd-sized bitmap must still be aligned.
    RwFreeList *list = RwFreeListCreate(12, 20, 4);
    ASSERT_NE(list, nullptr);
    // The 4 asked for becomes 8, and 12 bytes then round up to 16 rather than staying at 12.
    EXPECT_EQ(list->alignment, 8u);
    EXPECT_EQ(list->entrySize, 16u);
    // 25 entries exceed the 20 of one block, so the alignment of a second block is checked too.
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(RWFREELISTALIGNED(RwFreeListAlloc(list), list));
    RwFreeListDestroy(list);

    DebugRecorder::Get().Clear();
    // An alignment of 0 is accepted with a message instead of being refused like a value that is
    // not a power of two.
    list = RwFreeListCreate(12, 20, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGMESSAGE),
              (std::vector<std::string>{"unspecified alignment, defaulting to 4, might be wasting space"}));
    RwFreeListDestroy(list);

    list = RwFreeListCreate(16, 4, 32);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(RWFREELISTALIGNED(RwFreeListAlloc(list), list));
    // Checked by plain arithmetic as well, so the result does not rest on the macro and the
    // alignment stored in the list.
    EXPECT_EQ(reinterpret_cast<RwUIntPtr>(RwFreeListAlloc(list)) % 32, 0u);
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, GrowthOpensNewBlocksAtTheFront)
{
    RwFreeList *list = RwFreeListCreate(8, 20, 8);
    ASSERT_NE(list, nullptr);
    // 20 bits do not fit in 2 bytes, so the bitmap rounds up to 3.
    EXPECT_EQ(list->heapSize, 3u);
    std::vector<RwUInt8 *> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back(static_cast<RwUInt8 *>(RwFreeListAlloc(list)));
    // Entries come out in address order without gaps: entry 19 lies 152 bytes after entry 0.
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(entries[static_cast<size_t>(i)] - entries[0], 8 * i);
    EXPECT_EQ(Blocks(list), 1);

    // The first block is full with 20 entries, so the 21st forces a new one.
    auto *first = static_cast<RwUInt8 *>(RwFreeListAlloc(list));
    EXPECT_EQ(Blocks(list), 2);
    auto *second = static_cast<RwUInt8 *>(RwFreeListAlloc(list));
    EXPECT_EQ(second - first, 8) << "entry 1 of the new front block";

    // Releasing a block's last entry frees that block (it is not the only one).
    const int freesBefore = TestMemory::Get().frees;
    // The block still holds the second entry after this call, so it is the next release that frees
    // it.
    RwFreeListFree(list, first);
    RwFreeListFree(list, second);
    EXPECT_EQ(Blocks(list), 1);
    EXPECT_EQ(TestMemory::Get().frees, freesBefore + 1);

    // The only block stays even when it empties.
    for (RwUInt8 *entry : entries)
        RwFreeListFree(list, entry);
    EXPECT_EQ(Blocks(list), 1);
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, PurgeKeepsOneBlock)
{
    RwFreeList *list = RwFreeListCreateAndPreallocateSpace(8, 4, 8, 3, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Blocks(list), 3);
    // The result is 16 and not the memory really given back: the 4 entries in each block do not
    // enter into it.
    EXPECT_EQ(RwFreeListPurge(list), 2 * 8) << "blocks freed times the entry size";
    EXPECT_EQ(Blocks(list), 1);
    EXPECT_EQ(RwFreeListPurge(list), 0);

    // Purging every list reaches each one and adds up what they freed.
    RwFreeListPurgeAllFreeLists();  // the engine's own lists give up their empty blocks first
    RwFreeList *wide = RwFreeListCreateAndPreallocateSpace(16, 4, 8, 3, nullptr);
    RwFreeList *narrow = RwFreeListCreateAndPreallocateSpace(8, 4, 8, 2, nullptr);
    ASSERT_TRUE(wide && narrow);
    // Two blocks of the wide list and one of the narrow give 32 + 8 = 40. The first list is
    // already down to one block and adds nothing.
    EXPECT_EQ(RwFreeListPurgeAllFreeLists(), 2 * 16 + 1 * 8);
    EXPECT_EQ(Blocks(wide), 1);
    EXPECT_EQ(Blocks(narrow), 1);
    RwFreeListDestroy(wide);
    RwFreeListDestroy(narrow);

    // A used block is kept; the empty ones go.
    void *used = RwFreeListAlloc(list);
    RwFreeListSetFlags(list, 0);  // adds nothing
    // With the entry above this makes 9, which at 4 per block fills two blocks and puts one entry
    // in a third.
    for (int i = 0; i < 8; ++i)
        RwFreeListAlloc(list);
    EXPECT_EQ(Blocks(list), 3);
    EXPECT_EQ(RwFreeListPurgeAllFreeLists(), 0) << "every block of the list holds an entry";
    EXPECT_EQ(Blocks(list), 3);
    EXPECT_NE(used, nullptr);
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, FlagsOnlyGrowAndNeverTouchBitZero)
{
    RwFreeList *list = RwFreeListCreate(8, 4, 8);
    ASSERT_NE(list, nullptr);
    // The static flag is bit zero, which callers cannot set; the request is dropped without
    // changing the other flags.
    RwFreeListSetFlags(list, rwFREELISTFLAG_STATIC);
    EXPECT_EQ(RwFreeListGetFlags(list), static_cast<RwUInt32>(rwFREELISTFLAG_FREEBLOCKS));
    RwFreeListSetFlags(list, 0x10);
    // New flags are added to the old ones: 0x10 joined with the 2 already there gives 0x12.
    EXPECT_EQ(RwFreeListGetFlags(list), 0x12u);

    RwFreeList record;
    RwFreeList *inPlace = RwFreeListCreateAndPreallocateSpace(8, 4, 8, 1, &record);
    EXPECT_EQ(inPlace, &record);
    // Bit zero appears when the caller supplies the record, so the value is 2 + 1.
    EXPECT_EQ(RwFreeListGetFlags(inPlace), 3u);
    RwFreeListDestroy(inPlace);
    RwFreeListDestroy(list);
    EXPECT_TRUE(RwFreeListDestroy(nullptr));
}

// Releases the entry while the list is still being walked, the hardest case for the visitor. The
// data pointer carries both the list to release to and the vector that gathers the entries.
void CollectAndRelease(void *entry, void *data)
{
    auto *state = static_cast<std::pair<RwFreeList *, std::vector<void *>> *>(data);
    state->second.push_back(entry);
    RwFreeListFree(state->first, entry);
}

TEST_F(FreeLists, VisitingMayReleaseEveryEntry)
{
    RwFreeList *list = RwFreeListCreate(16, 4, 8);
    ASSERT_NE(list, nullptr);
    std::set<void *> used;
    // Ten entries at 4 per block spread over three blocks.
    for (int i = 0; i < 10; ++i)
        used.insert(RwFreeListAlloc(list));
    std::pair<RwFreeList *, std::vector<void *>> state{list, {}};
    // Releasing the last entry of a block may free that block during the walk, so the visitor must
    // not read its link or bitmap afterwards.
    EXPECT_EQ(RwFreeListForAllUsed(list, CollectAndRelease, &state), list);
    EXPECT_EQ(std::set<void *>(state.second.begin(), state.second.end()), used);
    // The comparison of sets above would hide an entry visited twice; the length of the vector
    // shows it.
    EXPECT_EQ(state.second.size(), 10u);
    EXPECT_EQ(Blocks(list), 1);

    DebugRecorder::Get().Clear();
    EXPECT_EQ(RwFreeListForAllUsed(list, nullptr, nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "fpCallBack"));
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, MisuseIsReported)
{
    RwFreeList *list = RwFreeListCreate(16, 4, 8);
    ASSERT_NE(list, nullptr);
    auto *entry = static_cast<RwUInt8 *>(RwFreeListAlloc(list));
    RwUInt8 foreign[16];
    DebugRecorder &recorder = DebugRecorder::Get();

    recorder.Clear();
    EXPECT_EQ(RwFreeListFree(list, foreign), nullptr);
    ASSERT_EQ(recorder.messages.size(), 2u);
    // The address differs from run to run, so the text is checked by its beginning and by the
    // words after the address.
    EXPECT_EQ(recorder.messages[0].text.rfind("Entry 0x", 0), 0u);
    EXPECT_NE(recorder.messages[0].text.find(" was not allocated from this FreeList"), std::string::npos);
    EXPECT_EQ(recorder.messages[1].type, rwDEBUGASSERT);
    EXPECT_EQ(recorder.messages[1].text, "FALSE");

    // An address inside an entry would have the release fill run past it.
    recorder.Clear();
    // The address is inside the list's block but not at the start of an entry, so belonging to the
    // block is not enough.
    EXPECT_EQ(RwFreeListFree(list, entry + 4), nullptr);
    EXPECT_EQ(recorder.Count(rwDEBUGASSERT), 1u);

    recorder.Clear();
    RwFreeListFree(list, entry);
    EXPECT_TRUE(recorder.messages.empty());
    // Unlike a foreign address, a second release returns the list, so a caller must look at the
    // reports to notice it.
    EXPECT_EQ(RwFreeListFree(list, entry), list);
    EXPECT_EQ(recorder.Count(rwDEBUGMESSAGE), 1u);
    EXPECT_NE(recorder.Texts(rwDEBUGMESSAGE)[0].find("was not previously allocated"), std::string::npos);
    EXPECT_TRUE(recorder.Has(rwDEBUGASSERT, "heap[heapElement] & mask"));

    recorder.Clear();
    // These three must fail without creating a list. An alignment of 12 is refused because 12 & 11
    // is 8, and a power of two gives 0.
    EXPECT_EQ(RwFreeListCreate(0, 4, 8), nullptr);
    EXPECT_EQ(RwFreeListCreate(8, 0, 8), nullptr);
    EXPECT_EQ(RwFreeListCreate(8, 4, 12), nullptr);
    EXPECT_EQ(recorder.Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"entrySize", "entriesPerBlock", "!(alignment & (alignment - 1))"}));
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, OutOfMemory)
{
    TestMemory &memory = TestMemory::Get();
    const size_t live = memory.live.size();
    // Record, then first block, fail in turn.
    for (int n = 1; n <= 2; ++n)
    {
        // With n = 1 there is nothing to give back, but with n = 2 the record already exists and
        // must be freed again, which the count of live blocks shows.
        memory.FailAllocation(n);
        EXPECT_EQ(RwFreeListCreateAndPreallocateSpace(8, 4, 8, 2, nullptr), nullptr) << n;
        EXPECT_EQ(memory.live.size(), live);
    }
    memory.FailAllocation(0);
    RwFreeList *list = RwFreeListCreate(8, 2, 8);
    ASSERT_NE(list, nullptr);
    // Two allocations fill the block, so the third has to ask for memory and meets the planned
    // failure.
    EXPECT_NE(RwFreeListAlloc(list), nullptr);
    EXPECT_NE(RwFreeListAlloc(list), nullptr);
    memory.FailAllocation(1);
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RwFreeListAlloc(list), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().messages.empty());
    // The failure hits a single allocation; the list must be intact and able to grow at the next
    // try.
    EXPECT_NE(RwFreeListAlloc(list), nullptr);
    RwFreeListDestroy(list);
}

TEST_F(FreeLists, MatchesAReferenceModel)
{
    RwFreeList *list = RwFreeListCreate(24, 10, 8);
    ASSERT_NE(list, nullptr);
    // A fixed seed gives the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(12345);
    std::map<RwUInt8 *, RwUInt8> model;  // live entry -> the byte written into it
    for (int step = 0; step < 3000; ++step)
    {
        // Allocating 55 times in 100 lets the list grow by about 300 entries over the run, some 30
        // blocks, while releases keep opening gaps in them.
        const bool allocate = model.empty() || random() % 100 < 55;
        if (allocate)
        {
            auto *entry = static_cast<RwUInt8 *>(RwFreeListAlloc(list));
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(model.count(entry), 0u) << "entry handed out twice";
            ASSERT_TRUE(RWFREELISTALIGNED(entry, list));
            for (const auto &other : model)
                ASSERT_TRUE(entry + 24 <= other.first || other.first + 24 <= entry) << "entries overlap";
            // Cut to one byte, so step 256 writes 0 again. Neighbouring steps still differ, which
            // makes an overwritten entry likely to show.
            const auto value = static_cast<RwUInt8>(step);
            std::memset(entry, value, 24);
            model[entry] = value;
        }
        else
        {
            auto it = model.begin();
            std::advance(it, static_cast<long>(random() % model.size()));
            // Must come before the release, which fills the entry with its own pattern.
            ASSERT_EQ(std::count(it->first, it->first + 24, it->second), 24) << "entry data changed";
            ASSERT_EQ(RwFreeListFree(list, it->first), list);
            model.erase(it);
        }
        size_t used = 0;
        // Counts the entries through the list's own bitmaps after every step and sets them against
        // the model.
        RwFreeListForAllUsed(list, [](void *, void *count) { ++*static_cast<size_t *>(count); }, &used);
        ASSERT_EQ(used, model.size());
    }
    RwFreeListDestroy(list);
}

// In plain mode no block exists: every entry is one allocation of the entry size.
TEST(FreeListsPlain, OneAllocationPerEntry)
{
    ASSERT_TRUE(EngineInitForTest(kPlainMode));
    TestMemory &memory = TestMemory::Get();
    // Drops the sizes recorded during init, leaving those of the list alone.
    memory.sizes.clear();
    RwFreeList *list = RwFreeListCreate(20, 64, 8);
    ASSERT_NE(list, nullptr);
    void *entry = RwFreeListAlloc(list);
    ASSERT_NE(entry, nullptr);
    // The record is rounded up to a multiple of 8 and the entry from 20 to 24 bytes. The 64
    // entries per block have no effect on either size.
    EXPECT_EQ(memory.sizes, (std::vector<size_t>{(sizeof(RwFreeList) + 7) & ~size_t{7}, 24}));
    size_t visited = 0;
    // Used entries are found through blocks, so in this mode none is visited although one is live.
    RwFreeListForAllUsed(list, [](void *, void *count) { ++*static_cast<size_t *>(count); }, &visited);
    EXPECT_EQ(visited, 0u);
    EXPECT_EQ(RwFreeListPurge(list), 0);
    RwFreeListFree(list, entry);
    RwFreeListDestroy(list);
    EngineShutdownForTest();
    EXPECT_TRUE(memory.live.empty());
}

TEST(MemoryFunctions, FakeCallocRefusesOverflow)
{
    // The product is larger than SIZE_MAX, and a plain multiplication would wrap to a smaller
    // size.
    EXPECT_EQ(FakeCalloc(SIZE_MAX / 2, 3), nullptr);
    auto *zeroed = static_cast<RwUInt8 *>(FakeCalloc(5, 7));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::count(zeroed, zeroed + 35, 0), 35);
    std::free(zeroed);
}

TEST(MemoryFunctions, LiveTableIsTheOneInUse)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    RwMemoryFunctions *table = RwOsGetMemoryInterface();
    ASSERT_NE(table, nullptr);
    // The interface is the engine's own table and not a copy, so a change made through it takes
    // effect in the engine.
    EXPECT_EQ(table, &RWSRCGLOBAL(memoryFuncs));
    EXPECT_EQ(table->rwmalloc, TestMemory::Get().Functions()->rwmalloc);

    // Lists still existing at terminate are destroyed with their blocks.
    ASSERT_NE(RwFreeListCreateAndPreallocateSpace(8, 4, 8, 2, nullptr), nullptr);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

TEST(MemoryFunctions, DefaultsAreTheCLibrary)
{
    FakeDevice::Get().Reset();
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    // The recorder is installed by hand after init, since this case does not go through
    // EngineInitForTest.
    DebugRecorder::Get().Install();
    EXPECT_EQ(RwOsGetMemoryInterface()->rwcalloc, FakeCalloc);
    void *block = RwMalloc(10);
    EXPECT_NE(block, nullptr);
    RwFree(block);
    EngineShutdownForTest();
}

} // namespace
