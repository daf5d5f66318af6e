// Material lists: growth, find, copy, deinitialising, and the list chunk:
// back-reference indices, round trips of random lists (the claimed size is
// what is written), and every corrupt chunk refused with the caller's list
// empty and every reference released: negative counts, struct sizes that do
// not match the count (also where 4 + 4n wraps in 32 bits), repeat indices
// naming entries not read yet, missing or refused material chunks, streams
// that end early, counts far beyond the data, and lost allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "rpworldpriv.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// Gives each test an empty list and a record of the materials it made. A material's count is then
// 1 for the test plus one per list entry, which is the sum behind the counts checked below.
class MaterialListTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        // The base set-up goes first, so the list is initialised with the engine already running.
        WorldTest::SetUp();
        _rpMaterialListInitialize(&list);
    }
    void TearDown() override
    {
        // The list and then the test's own references are released before the base tear-down,
        // while the engine is still there to free materials. Deinitialising an emptied list is
        // harmless, so tests may do it earlier themselves.
        _rpMaterialListDeinitialize(&list);
        for (RpMaterial *material : owned)
            RpMaterialDestroy(material);
        WorldTest::TearDown();
    }

    // A material the test holds one reference on until tear-down.
    RpMaterial *NewMaterial(RwUInt8 red = 255)
    {
        RpMaterial *material = RpMaterialCreate();
        // Materials read from a stream are new objects, so pointers cannot be compared with the
        // originals. The red value identifies them instead.
        const RwRGBA color = {red, 0, 0, 255};
        RpMaterialSetColor(material, &color);
        owned.push_back(material);
        return material;
    }

    // The list chunk of the list, header included.
    std::vector<RwUInt8> Write(const RpMaterialList &source)
    {
        MemoryWriter writer;
        // An EXPECT, because GoogleTest's ASSERT macros can be used only in functions that return
        // void.
        EXPECT_EQ(_rpMaterialListStreamWrite(&source, writer.stream), &source);
        return writer.Finish();
    }

    // Reads the bytes (a list chunk's contents) into list.
    RpMaterialList *Read(std::vector<RwUInt8> bytes)
    {
        MemoryReader reader(bytes);
        // A successful read leaves references in list, so a test that reads again deinitialises it
        // first.
        return _rpMaterialListStreamRead(reader.stream, &list);
    }

    std::vector<RwInt32> Indices(const std::vector<RwUInt8> &chunk)
    {
        std::vector<RwInt32> indices;
        // The count sits after the list header and the struct header, 12 bytes each, and the
        // indices start 4 bytes later at 28. The count is used unchecked, so this is meant for
        // chunks that Write produced.
        const RwUInt32 n = WordAt(chunk, 24);
        for (RwUInt32 i = 0; i < n; i++)
            indices.push_back(static_cast<RwInt32>(WordAt(chunk, 28 + 4 * i)));
        return indices;
    }

    RpMaterialList list;
    std::vector<RpMaterial *> owned;
};

std::vector<RwUInt8> Contents(const std::vector<RwUInt8> &chunk)
{
    // Drops the list chunk's own header, which the reader expects to be consumed already. The
    // chunk must hold at least those 12 bytes.
    return std::vector<RwUInt8>(chunk.begin() + rwCHUNKHEADERSIZE, chunk.end());
}

TEST_P(MaterialListTest, AppendGrowsByTwentyAndFindGivesTheHighestIndex)
{
    RpMaterial *a = NewMaterial();
    RpMaterial *b = NewMaterial();
    EXPECT_EQ(_rpMaterialListAppendMaterial(&list, a), 0);
    EXPECT_EQ(list.space, 20);
    for (int i = 1; i < 20; i++)
        _rpMaterialListAppendMaterial(&list, b);
    // Entry 0 is a and entries 1 to 19 are b, which fills the 20 slots. This append finds no room
    // and makes the space 40.
    EXPECT_EQ(_rpMaterialListAppendMaterial(&list, a), 20);
    EXPECT_EQ(list.space, 40);
    EXPECT_EQ(list.numMaterials, 21);
    // The test's own reference plus entries 0 and 20 make 3. For b it is one plus its 19 entries.
    EXPECT_EQ(a->refCount, 3);
    EXPECT_EQ(b->refCount, 20);
    // Entry 0 also holds a, so returning 20 shows that the last match wins. The list writer's back
    // references depend on the same rule.
    EXPECT_EQ(_rpMaterialListFindMaterialIndex(&list, a), 20);
    EXPECT_EQ(_rpMaterialListFindMaterialIndex(&list, b), 19);
    EXPECT_EQ(_rpMaterialListFindMaterialIndex(&list, NewMaterial()), -1);

    _rpMaterialListDeinitialize(&list);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 1);
    EXPECT_EQ(list.materials, nullptr);
    EXPECT_EQ(list.space, 0);
    _rpMaterialListDeinitialize(&list);  // a second time finds no array
    EXPECT_EQ(list.numMaterials, 0);
}

TEST_P(MaterialListTest, SetSizeMakesRoomWithoutChangingTheCount)
{
    RpMaterial *a = NewMaterial();
    _rpMaterialListAppendMaterial(&list, a);
    ASSERT_EQ(_rpMaterialListSetSize(&list, 50), &list);
    EXPECT_EQ(list.space, 50);
    EXPECT_EQ(list.numMaterials, 1);
    // Asking for less than the present space succeeds and changes nothing.
    EXPECT_EQ(_rpMaterialListSetSize(&list, 10), &list);
    EXPECT_EQ(list.space, 50) << "never shrinks";
    EXPECT_EQ(_rpMaterialListGetMaterial(&list, 0), a);
}

TEST_P(MaterialListTest, AnIndexOutsideTheListIsRefused)
{
    _rpMaterialListAppendMaterial(&list, NewMaterial());
    // Index 1 lies within the 20 allocated slots but past the single entry, so the check must use
    // the count and not the space. Index 40 is beyond both.
    for (RwInt32 index : {-1, 1, 40})
    {
        DebugRecorder::Get().Clear();
        EXPECT_EQ(_rpMaterialListGetMaterial(&list, index), nullptr) << index;
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
                  std::vector<std::string>{"(matIndex >= 0) && (matIndex < matList->numMaterials)"});
    }
}

TEST_P(MaterialListTest, ACopyHoldsItsOwnReferences)
{
    RpMaterial *a = NewMaterial();
    RpMaterial *b = NewMaterial();
    _rpMaterialListAppendMaterial(&list, a);
    _rpMaterialListAppendMaterial(&list, b);
    _rpMaterialListAppendMaterial(&list, a);
    // Deliberately left uninitialised: the copy has to set all the fields itself and must not look
    // at what was there.
    RpMaterialList copy;
    ASSERT_EQ(_rpMaterialListCopy(&copy, &list), &copy);
    EXPECT_EQ(copy.numMaterials, 3);
    EXPECT_EQ(copy.space, 20);
    EXPECT_EQ(std::vector<RpMaterial *>(copy.materials, copy.materials + 3), (std::vector<RpMaterial *>{a, b, a}));
    // The 17 slots after the three entries are null, so no stray pointers sit beyond the count.
    EXPECT_TRUE(std::all_of(copy.materials + 3, copy.materials + 20, [](RpMaterial *m) { return m == nullptr; }));
    // One reference held by the test, two by the list and two by the copy. Deinitialising the copy
    // gives back just its own two.
    EXPECT_EQ(a->refCount, 5);
    _rpMaterialListDeinitialize(&copy);
    EXPECT_EQ(a->refCount, 3);

    RpMaterialList empty;
    _rpMaterialListInitialize(&empty);
    // An empty source yields a copy with no array at all. It holds nothing, so it needs no
    // deinitialising afterwards.
    ASSERT_EQ(_rpMaterialListCopy(&copy, &empty), &copy);
    EXPECT_EQ(copy.materials, nullptr);
    EXPECT_EQ(copy.numMaterials, 0);
}

TEST_P(MaterialListTest, LostMemoryLeavesTheListAsItWas)
{
    RpMaterial *a = NewMaterial();
    // Fills the first 20 slots exactly, so the next append has to allocate.
    for (int i = 0; i < 20; i++)
        _rpMaterialListAppendMaterial(&list, a);

    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(_rpMaterialListAppendMaterial(&list, a), -1);
    EXPECT_EQ(list.numMaterials, 20);
    EXPECT_EQ(list.space, 20);
    // The test's reference plus 20 entries: the refused append did not take one.
    EXPECT_EQ(a->refCount, 21);
    const RwError error = TakeError();
    EXPECT_EQ(error.errorCode, E_RW_NOMEM);
    // Growing from 20 to 40 entries at 8 bytes a pointer asks for 320 bytes.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 320 bytes of memory"));

    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(_rpMaterialListSetSize(&list, 30), nullptr);
    EXPECT_EQ(list.space, 20);

    // A copy that cannot get its array is left empty, so deinitialising it is safe.
    RpMaterialList copy;
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(_rpMaterialListCopy(&copy, &list), nullptr);
    EXPECT_EQ(copy.materials, nullptr);
    EXPECT_EQ(copy.numMaterials, 0);
    _rpMaterialListDeinitialize(&copy);
    EXPECT_EQ(a->refCount, 21);
}

// --- The list chunk ---

TEST_P(MaterialListTest, RepeatsAreWrittenAsTheNearestEarlierEntry)
{
    RpMaterial *a = NewMaterial(1);
    RpMaterial *b = NewMaterial(2);
    struct Case
    {
        std::vector<RpMaterial *> entries;
        std::vector<RwInt32> indices;
    };
    // An index of -1 announces a new material, and any other names an earlier entry holding the
    // same one. In the second case the third entry gives 1, not 0, because the nearest match is
    // used. In the third case b is found only at 0.
    const Case cases[] = {
        {{a, b, a}, {-1, -1, 0}},
        {{a, a, a}, {-1, 0, 1}},
        {{b, a, a, b}, {-1, -1, 1, 0}},
    };
    for (const Case &c : cases)
    {
        _rpMaterialListDeinitialize(&list);
        for (RpMaterial *material : c.entries)
            _rpMaterialListAppendMaterial(&list, material);
        const std::vector<RwUInt8> chunk = Write(list);
        EXPECT_EQ(WordAt(chunk, 0), rwID_MATLIST);
        EXPECT_EQ(WordAt(chunk, 12), rwID_STRUCT);
        EXPECT_EQ(WordAt(chunk, 16), 4 + 4 * c.entries.size());
        EXPECT_EQ(Indices(chunk), c.indices);
        // One material chunk per -1, in entry order.
        size_t at = 28 + 4 * c.entries.size();
        for (size_t i = 0; i < c.entries.size(); i++)
        {
            if (c.indices[i] >= 0)
                continue;
            ASSERT_EQ(WordAt(chunk, at), rwID_MATERIAL);
            // Skips the material header, the struct header and the first word of the struct, 12 +
            // 12 + 4 bytes, to reach the red byte of the colour.
            EXPECT_EQ(chunk[at + 28], RpMaterialGetColor(c.entries[i])->red);
            // Moves on by the chunk's 12-byte header plus the size it claims. Ending exactly at
            // the chunk's end below shows that those sizes are right and that nothing follows the
            // last material.
            at += 12 + WordAt(chunk, at + 4);
        }
        EXPECT_EQ(at, chunk.size());
    }
}

TEST_P(MaterialListTest, AReadListHoldsOneReferencePerEntry)
{
    RpMaterial *a = NewMaterial(1);
    RpMaterial *b = NewMaterial(2);
    RpMaterialList source;
    _rpMaterialListInitialize(&source);
    for (RpMaterial *material : {a, b, a})
        _rpMaterialListAppendMaterial(&source, material);
    const std::vector<RwUInt8> chunk = Write(source);
    // The source gives up its entries before the read, so the references counted below belong to
    // the read list alone.
    _rpMaterialListDeinitialize(&source);

    ASSERT_EQ(Read(Contents(chunk)), &list);
    ASSERT_EQ(list.numMaterials, 3);
    EXPECT_EQ(list.materials[0], list.materials[2]);
    EXPECT_NE(list.materials[0], list.materials[1]);
    // The reference a material is created with becomes the first entry's, and the repeat adds one,
    // which makes 2 for two entries. The reader keeps none for itself.
    EXPECT_EQ(list.materials[0]->refCount, 2);
    EXPECT_EQ(list.materials[1]->refCount, 1);
    EXPECT_EQ(RpMaterialGetColor(list.materials[2])->red, 1);
    EXPECT_EQ(RpMaterialGetColor(list.materials[1])->red, 2);
}

TEST_P(MaterialListTest, AnEmptyListReadsWithNoArray)
{
    Bytes bytes;
    // The smallest valid list: a struct of 4 bytes that holds only a count of 0.
    bytes.Header(rwID_STRUCT, 4).U32(0);
    list.numMaterials = 7;  // whatever the caller's list held is replaced
    ASSERT_EQ(Read(bytes.data), &list);
    EXPECT_EQ(list.materials, nullptr);
    EXPECT_EQ(list.numMaterials, 0);
    EXPECT_EQ(list.space, 0);
}

// Random lists over a pool of materials (textured or not, with a rights pipeline or not):
// the size the writer claims is what it writes, and the list reads back with the same shape.
TEST_P(MaterialListTest, RandomListsWriteTheirClaimedSizeAndReadBack)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    RwTextureSetName(texture, "stone");
    // The texture must be in the dictionary under its name so that reading gives back the same
    // object. The dictionary owns it, so this test does not destroy it.
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), texture);
    RxPipeline *pipeline = RxPipelineCreate();
    // A non-zero id is needed for the pipeline to add its sub-chunk, which makes materials of
    // different sizes.
    pipeline->pluginId = 0x42;
    // A fixed seed, and the generator's output is set by the C++ standard, so a failing round can
    // be repeated.
    std::mt19937 random(20);
    for (int round = 0; round < 40; round++)
    {
        std::vector<RpMaterial *> pool;
        for (int i = 0; i < 5; i++)
        {
            RpMaterial *material = NewMaterial(static_cast<RwUInt8>(i));
            if (random() % 2)
                RpMaterialSetTexture(material, texture);
            if (random() % 3 == 0)
                RpMaterialSetPipeline(material, pipeline);
            pool.push_back(material);
        }
        RpMaterialList source;
        _rpMaterialListInitialize(&source);
        // Gives 0 to 29 entries, so both the empty list and lists that outgrow the first 20 slots
        // can occur. With only five materials to pick from, repeats are common.
        const int n = static_cast<int>(random() % 30);
        for (int i = 0; i < n; i++)
            _rpMaterialListAppendMaterial(&source, pool[random() % pool.size()]);

        const std::vector<RwUInt8> chunk = Write(source);
        ASSERT_EQ(chunk.size(), rwCHUNKHEADERSIZE + _rpMaterialListStreamGetSize(&source)) << round;
        ASSERT_EQ(WordAt(chunk, 4), _rpMaterialListStreamGetSize(&source));
        ASSERT_EQ(Read(Contents(chunk)), &list) << round;
        ASSERT_EQ(list.numMaterials, n);
        for (int i = 0; i < n; i++)
        {
            // Two entries must be the same object after reading exactly when they were before.
            // Comparing all pairs catches both repeats read as separate materials and different
            // materials merged into one.
            for (int j = 0; j < i; j++)
                EXPECT_EQ(list.materials[i] == list.materials[j], source.materials[i] == source.materials[j]);
            EXPECT_EQ(RpMaterialGetColor(list.materials[i])->red, RpMaterialGetColor(source.materials[i])->red);
            EXPECT_EQ(RpMaterialGetTexture(list.materials[i]), RpMaterialGetTexture(source.materials[i]));
        }
        _rpMaterialListDeinitialize(&source);
        _rpMaterialListDeinitialize(&list);
        // Releases the round's materials here and then clears the record, since tear-down would
        // otherwise destroy them a second time. It also means that no material still points to the
        // pipeline when it is destroyed after the loop.
        for (RpMaterial *material : owned)
            RpMaterialDestroy(material);
        owned.clear();
    }
    RxPipelineDestroy(pipeline);
}

// A list chunk's contents: the struct (n, then the indices, its size as given or 4 + 4n) and
// then the material chunks given.
Bytes ListContents(RwInt32 n, std::vector<RwInt32> indices, std::vector<Bytes> materials = {},
                   RwInt64 structSize = -1)
{
    Bytes bytes;
    // The default size follows the number of indices given, not n, so the two can disagree on
    // purpose. With n = 2 and one index the struct claims 8 bytes where the count needs 12.
    bytes.Header(rwID_STRUCT, static_cast<RwUInt32>(structSize >= 0 ? structSize : 4 + 4 * indices.size()));
    bytes.U32(static_cast<RwUInt32>(n));
    for (RwInt32 index : indices)
        bytes.U32(static_cast<RwUInt32>(index));
    for (const Bytes &material : materials)
        bytes.Append(material);
    return bytes;
}

TEST_P(MaterialListTest, CorruptChunksAreRefusedWithNothingHeld)
{
    const Bytes a = MaterialChunk({1, 0, 0, 255});
    Bytes badVersion;
    // The contents are valid and only the version in the header is out of range, so the refusal
    // must come from the header.
    badVersion.Header(rwID_MATERIAL, 52, 0x1C00FFFF).Append(MaterialContents({1, 0, 0, 255}, {1, 1, 1}));
    Bytes cutMaterial = a;
    cutMaterial.data.pop_back();
    struct Case
    {
        const char *what;
        Bytes bytes;
    };
    // Most inputs are right except in one respect. The negative count has a struct size of 0,
    // which equals 4 + 4 * -1, so only a check of the sign can refuse it. For the wrapping count,
    // 4 + 4 * 0x40000000 is 0x100000004, which is 4 in 32 bits. In the last case the first
    // material is already named by two entries when the second chunk fails.
    const Case cases[] = {
        {"no struct", Bytes{}},
        {"count cut short", [] { Bytes b; b.Header(rwID_STRUCT, 4).Fill(2, 0); return b; }()},
        {"negative count", ListContents(-1, {}, {}, 0)},
        {"struct shorter than the count", ListContents(2, {-1}, {a})},
        {"struct longer than the count", ListContents(1, {-1, 0}, {a, a})},
        {"4 + 4n wraps to 4", ListContents(0x40000000, {}, {}, 4)},
        {"repeat of itself", ListContents(2, {-1, 1}, {a})},
        {"repeat of a later entry", ListContents(3, {-1, 2, -1}, {a, a})},
        {"repeat before anything", ListContents(1, {0})},
        {"indices cut short", [] { Bytes b; b.Header(rwID_STRUCT, 12).U32(2).U32(0xFFFFFFFF); return b; }()},
        {"missing material chunk", ListContents(2, {-1, -1}, {a})},
        {"material chunk of a refused version", ListContents(2, {-1, -1}, {a, badVersion})},
        {"material chunk cut short", ListContents(3, {-1, 0, -1}, {a, cutMaterial})},
    };
    for (const Case &c : cases)
    {
        // A stale count with no array behind it. The zero expected after the failure shows that
        // the read resets the caller's list even when it refuses the data.
        list.numMaterials = 5;
        EXPECT_EQ(Read(c.bytes.data), nullptr) << c.what;
        EXPECT_EQ(list.materials, nullptr) << c.what;
        EXPECT_EQ(list.numMaterials, 0) << c.what;
        EXPECT_EQ(list.space, 0) << c.what;
        TakeError();
    }
}

// Repeats of one material beyond what its 16-bit count holds fail the read instead of
// wrapping the count (which would free the material while the list still held it).
TEST_P(MaterialListTest, RepeatsBeyondTheReferenceCountAreRefused)
{
    const Bytes a = MaterialChunk({1, 0, 0, 255});
    for (RwInt32 n : {rpMATERIALMAXREFS - 1, rpMATERIALMAXREFS + 1})
    {
        // All entries name entry 0, except entry 0 itself, which is set to -1 below because it
        // must bring the material. A single small chunk thus asks for n references.
        std::vector<RwInt32> indices(static_cast<size_t>(n), 0);
        indices[0] = -1;
        RpMaterialList *read = Read(ListContents(n, indices, {a}).data);
        // One below the limit must be read in full. One above it needs a reference that
        // RpMaterialAddRef would refuse, so the whole read must fail.
        EXPECT_EQ(read != nullptr, n < rpMATERIALMAXREFS) << n;
        if (read)
        {
            EXPECT_EQ(list.materials[0]->refCount, n);
        }
        // Runs after both outcomes: it empties the list that was read, and finds nothing to
        // release after the failed read.
        _rpMaterialListDeinitialize(&list);
    }
}

// A count that claims far more entries than the stream holds fails at the end of the data
// without asking for memory in proportion to the claim.
TEST_P(MaterialListTest, AHugeCountCostsNoMoreMemoryThanTheData)
{
    const RwInt32 n = 0x10000000;
    // The claimed struct size matches the count, so the size check passes and the read goes on
    // until the data ends after 3000 indices, or 12000 bytes.
    Bytes bytes = ListContents(n, std::vector<RwInt32>(3000, -1), {}, 4 + 4 * static_cast<RwInt64>(n));
    // Marks where the record of allocation sizes stands, so that only those made from here on are
    // examined.
    const size_t before = TestMemory::Get().sizes.size();
    EXPECT_EQ(Read(bytes.data), nullptr);
    const std::vector<size_t> &sizes = TestMemory::Get().sizes;
    // Limits the largest single allocation to 64 KiB. An array of pointers for the claimed
    // 0x10000000 entries would take 2 GiB.
    EXPECT_LT(*std::max_element(sizes.begin() + static_cast<long>(before), sizes.end()), 64u * 1024);
}

TEST_P(MaterialListTest, EveryAllocationOfAReadCanFail)
{
    const Bytes a = MaterialChunk({1, 0, 0, 255});
    // Two materials and a repeat of the second, so that failures can strike before, between and
    // after the materials are created.
    const Bytes bytes = ListContents(3, {-1, -1, 1}, {a, a});
    // Lets the first allocation fail, then the second, and so on. Once n exceeds the number of
    // allocations a read makes, nothing fails and the read succeeds, which ends the loop.
    for (int n = 1;; n++)
    {
        TestMemory::Get().FailAllocation(n);
        RpMaterialList *read = Read(bytes.data);
        // Disarms the failure, which is still pending if the read made fewer than n allocations
        // and would otherwise hit a later one.
        TestMemory::Get().FailAllocation(0);
        TakeError();
        if (read)
        {
            EXPECT_EQ(list.numMaterials, 3);
            break;
        }
        EXPECT_EQ(list.materials, nullptr) << "allocation " << n;
        EXPECT_EQ(list.numMaterials, 0) << "allocation " << n;
        // Ends the test if reads keep failing, as the loop has no other bound.
        ASSERT_LT(n, 100);
    }
}

// A stream that accepts a number of writes and refuses the rest.
struct LimitedWrites
{
    // Counts down with each write and goes on below zero, so once one write is refused all later
    // ones are too. With 2, two writes succeed and the third fails.
    int allowed;
    static RwBool Write(void *data, const void *, RwUInt32) { return static_cast<LimitedWrites *>(data)->allowed-- > 0; }
};

TEST_P(MaterialListTest, AFailedWriteAnywhereGivesNull)
{
    _rpMaterialListAppendMaterial(&list, NewMaterial());
    // The second entry repeats the first, so two indices are written but only one material chunk.
    _rpMaterialListAppendMaterial(&list, list.materials[0]);
    // Headers of list and struct, n, two indices, then the material's headers and struct.
    for (int allowed = 0; allowed < 7; allowed++)
    {
        LimitedWrites limit{allowed};
        // Only the write callback is supplied, and limit is passed as its data pointer. limit must
        // live until the stream is closed, which happens within the same pass of the loop.
        RwStreamCustom custom{nullptr, nullptr, LimitedWrites::Write, nullptr, &limit};
        RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
        EXPECT_EQ(_rpMaterialListStreamWrite(&list, stream), nullptr) << allowed;
        RwStreamClose(stream, nullptr);
        TakeError();
    }
}

// Runs the tests of this suite in each of the engine modes, the failing allocation tests included,
// so their expectations have to hold in all of them.
INSTANTIATE_TEST_SUITE_P(Modes, MaterialListTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
