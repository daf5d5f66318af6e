// The vertex-buffer manager: first-fit blocks carved from shared managed
// buffers, merging on give-back, keys by format or stride, format sizes, and
// what a failed device call, a failed record or a wrong give-back leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "world_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

// Checks the vertex-buffer manager from outside by comparing three views of it: its free blocks,
// its totals and the device's description of its buffers. The fixture's Create and Destroy turn
// vertex counts into the byte sizes the manager takes, while block bases stay in vertices.
// Expected buffer sizes follow from the default size rounded up to a whole number of strides.
// Later tests make device calls and allocations fail and check that nothing is left half done, and
// the last one runs random requests against a model.
struct FreeBlock
{
    void *buffer;
    RwUInt32 offset;
    RwUInt32 size;
    // Lets whole lists be compared in one expectation. List order matters in such a comparison, so
    // a test that expects several blocks sorts them first or compares with an earlier list.
    bool operator==(const FreeBlock &o) const
    {
        return buffer == o.buffer && offset == o.offset && size == o.size;
    }
};

// Blocks come in the order the manager visits them, which the random test uses to predict the
// first fit. A key without a record gives an empty list, as the walk's result is ignored.
std::vector<FreeBlock> FreeBlocks(RwUInt32 key)
{
    std::vector<FreeBlock> blocks;
    // The callback is a plain function pointer, so the lambda can capture nothing and gets the
    // vector through data.
    _rxD3D8VertexBufferManagerForAllFreeBlocks(
        key, [](void *buffer, RwUInt32 offset, RwUInt32 size, void *data) {
            static_cast<std::vector<FreeBlock> *>(data)->push_back({buffer, offset, size});
        },
        &blocks);
    return blocks;
}

// Asks the device itself, so the size, format and pool seen are those the buffer was really made
// with.
D3DVERTEXBUFFER_DESC Desc(void *buffer)
{
    D3DVERTEXBUFFER_DESC desc{};
    static_cast<IDirect3DVertexBuffer8 *>(buffer)->GetDesc(&desc);
    return desc;
}

RxD3D8VertexBufferManagerStats Stats()
{
    RxD3D8VertexBufferManagerStats stats{};
    _rxD3D8VertexBufferManagerGetStats(&stats);
    return stats;
}

// Position and normal: 24 bytes a vertex.
constexpr RwUInt32 kFVF24 = 0x012;

// base counts vertices, not bytes: with 24-byte vertices, base 10 is byte 240 of the buffer.
struct Block
{
    void *buffer = nullptr;
    RwUInt32 base = 0;
};

class VertexBufferManagerTest : public WorldD3D8Test
{
  protected:
    // Sets 0x20000 = 131,072 bytes before a test starts the engine, because the sizes expected
    // below are worked out from it.
    void SetUp() override
    {
        WorldD3D8Test::SetUp();
        RwD3D8VertexBufferManagerChangeDefaultSize(0x20000);
    }

    // Some tests lower the default size, so it is put back once the base class has finished.
    void TearDown() override
    {
        WorldD3D8Test::TearDown();
        RwD3D8VertexBufferManagerChangeDefaultSize(0x20000);
    }

    // Records a failure without stopping the test; the returned block then keeps whatever the
    // manager left in it.
    Block Create(RwUInt32 fvf, RwUInt32 vertices)
    {
        Block block;
        EXPECT_TRUE(_rxD3D8VertexBufferManagerCreate(fvf, vertices * D3D8GetFVFVertexSize(fvf), &block.buffer,
                                                     &block.base));
        return block;
    }

    // The caller must repeat the format and vertex count used in Create, because Block does not
    // remember the size and the manager is told it.
    void Destroy(RwUInt32 fvf, RwUInt32 vertices, const Block &block)
    {
        _rxD3D8VertexBufferManagerDestroy(fvf, vertices * D3D8GetFVFVertexSize(fvf), block.buffer, block.base);
    }
};

TEST_F(VertexBufferManagerTest, FirstRequestsShareOneBufferRoundedToTheStride)
{
    ASSERT_TRUE(StartWith({}));
    const Block first = Create(kFVF24, 100);
    const Block second = Create(kFVF24, 100);
    EXPECT_EQ(0u, first.base);
    // The first block takes 100 * 24 = 2400 bytes, so the second starts at vertex 100.
    EXPECT_EQ(100u, second.base);
    EXPECT_EQ(first.buffer, second.buffer);
    const D3DVERTEXBUFFER_DESC desc = Desc(first.buffer);
    // 131,072 is no multiple of 24; rounding up gives 5462 vertices, or 131,088 bytes.
    EXPECT_EQ(131088u, desc.Size);
    EXPECT_EQ(kFVF24, desc.FVF);
    EXPECT_EQ(static_cast<DWORD>(D3DUSAGE_WRITEONLY), desc.Usage);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
    EXPECT_EQ((std::vector<FreeBlock>{{first.buffer, 4800, 131088 - 4800}}), FreeBlocks(kFVF24));
    const RxD3D8VertexBufferManagerStats stats = Stats();
    EXPECT_EQ(2u, stats.blocksCreated);
    EXPECT_EQ(4800u, stats.bytesReserved);
    EXPECT_EQ(1u, stats.vertexBuffersCreated);
    Destroy(kFVF24, 100, first);
    Destroy(kFVF24, 100, second);
    // Both blocks merge with the tail into one, and the buffer itself is kept for later requests.
    EXPECT_EQ((std::vector<FreeBlock>{{first.buffer, 0, 131088}}), FreeBlocks(kFVF24));
}

TEST_F(VertexBufferManagerTest, RequestAboveTheDefaultGetsABufferOfItsOwnSize)
{
    ASSERT_TRUE(StartWith({}));
    const Block small = Create(kFVF24, 10);
    const Block large = Create(kFVF24, 6000); // 144,000 bytes > 131,088
    EXPECT_NE(small.buffer, large.buffer);
    EXPECT_EQ(0u, large.base);
    EXPECT_EQ(144000u, Desc(large.buffer).Size);
    for (const FreeBlock &block : FreeBlocks(kFVF24))
        EXPECT_NE(large.buffer, block.buffer) << "the large buffer is fully used";
    // The default size changes only buffers made afterwards.
    RwD3D8VertexBufferManagerChangeDefaultSize(1000);
    // The new format has no buffer yet, so one must be made with the new default: 1000 bytes round
    // up to 84 vertices of 12, which is 1008.
    const Block later = Create(0x002, 1);
    EXPECT_EQ(1008u, Desc(later.buffer).Size);
    Destroy(0x002, 1, later);
    Destroy(kFVF24, 6000, large);
    Destroy(kFVF24, 10, small);
}

// Blocks A, B, C carved one after the other (then the buffer's tail stays free); giving back
// in each order leaves the free blocks listed.
TEST_F(VertexBufferManagerTest, GivenBackNeighboursMerge)
{
    ASSERT_TRUE(StartWith({}));
    const struct
    {
        const char *what;
        std::vector<int> order; // 0 A, 1 B, 2 C
    } cases[] = {
        {"A then B", {0, 1}},
        {"B then A", {1, 0}},
        {"A and C, then B between them", {0, 2, 1}},
        {"C then B then A", {2, 1, 0}},
    };
    for (const auto &c : cases)
    {
        Block blocks[3];
        // Each round starts from a whole free buffer, so first fit places A, B and C at vertices
        // 0, 10 and 20.
        for (Block &block : blocks)
            block = Create(kFVF24, 10);
        // The tail after C is free; a fourth block keeps it apart from C.
        const Block guard = Create(kFVF24, 1);
        for (int i : c.order)
            Destroy(kFVF24, 10, blocks[i]);
        std::vector<FreeBlock> freeBlocks = FreeBlocks(kFVF24);
        // The order of the list depends on the order of give-backs, so it is sorted by offset to
        // bring the merged block to the front.
        std::sort(freeBlocks.begin(), freeBlocks.end(),
                  [](const FreeBlock &a, const FreeBlock &b) { return a.offset < b.offset; });
        const RwUInt32 start = blocks[0].base * 24;
        // With all three given back the merged block ends after C, at byte 30 * 24 = 720; with A
        // and B alone it ends after B, at 480.
        const RwUInt32 end = (blocks[c.order.size() == 3 ? 2 : 1].base + 10) * 24;
        // One is the merged block and the other the tail behind the guard. A third would mean that
        // neighbours stayed apart.
        ASSERT_EQ(2u, freeBlocks.size()) << c.what;
        EXPECT_EQ((FreeBlock{blocks[0].buffer, start, end - start}), freeBlocks[0]) << c.what;
        // Back to a whole free buffer for the next case.
        for (int i = 0; i < 3; i++)
            if (std::find(c.order.begin(), c.order.end(), i) == c.order.end())
                Destroy(kFVF24, 10, blocks[i]);
        // Giving back the guard closes the last gap, joining the merged blocks to the tail.
        Destroy(kFVF24, 1, guard);
        EXPECT_EQ((std::vector<FreeBlock>{{blocks[0].buffer, 0, 131088}}), FreeBlocks(kFVF24)) << c.what;
    }
}

TEST_F(VertexBufferManagerTest, KeysNeverShareABuffer)
{
    ASSERT_TRUE(StartWith({}));
    // Position and diffuse colour, position and point size: 16 bytes each.
    ASSERT_EQ(D3D8GetFVFVertexSize(0x042), D3D8GetFVFVertexSize(0x022));
    const Block coloured = Create(0x042, 10);
    const Block sized = Create(0x022, 10);
    EXPECT_NE(coloured.buffer, sized.buffer);
    // Base 0 shows that the second format starts a buffer of its own rather than following the
    // first format's ten vertices.
    EXPECT_EQ(0u, sized.base);

    // Without a format code: key stride << 16, device format 0.
    void *buffer = nullptr;
    // Starts at 99 so that the expected 0 must have been written by the call.
    RwUInt32 base = 99;
    ASSERT_TRUE(_rxD3D8VertexBufferManagerCreateNoFVF(20, 200, &buffer, &base));
    EXPECT_EQ(0u, base);
    EXPECT_EQ(0u, Desc(buffer).FVF);
    // Rounded to this stride: 131,072 / 20 goes up to 6554 vertices, or 131,080 bytes.
    EXPECT_EQ(131080u, Desc(buffer).Size);
    // 20 << 16 is 0x140000, the key under which the free blocks are listed.
    ASSERT_EQ(1u, FreeBlocks(0x140000).size());
    EXPECT_EQ(buffer, FreeBlocks(0x140000)[0].buffer);
    EXPECT_NE(buffer, coloured.buffer);
    EXPECT_NE(buffer, sized.buffer);
    _rxD3D8VertexBufferManagerDestroyNoFVF(20, 200, buffer, base);
    EXPECT_EQ((std::vector<FreeBlock>{{buffer, 0, 131080}}), FreeBlocks(0x140000));
    Destroy(0x042, 10, coloured);
    Destroy(0x022, 10, sized);
}

TEST(D3D8FVFVertexSize, SumsEveryPart)
{
    // The sizes add up part by part. 0x0F2 is position 12, normal 12, point size 4, diffuse 4 and
    // specular 4, together 36. 0x152 is position, normal and diffuse, 28, plus one set of two
    // floats, 36. Bits 16 and 17 change the number of floats in set 0.
    const struct
    {
        RwUInt32 fvf;
        RwUInt32 size;
    } cases[] = {
        {0x000, 0},
        {0x002, 12},
        {0x004, 16},
        {0x00E, 32},
        {0x012, 24},
        {0x052, 28},
        {0x0F2, 36},
        {0x152, 36},
        {0x252, 44},
        {0x10152, 40},       // one set of three floats
        {0x30152, 32},       // one set of one float
        {0x852, 28 + 8 * 8}, // eight sets
        {0x952, 0},          // nine sets cannot be described
        {0xF52, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.size, D3D8GetFVFVertexSize(c.fvf)) << std::hex << c.fvf;
}

TEST_F(VertexBufferManagerTest, FailedDeviceBufferChangesNothing)
{
    ASSERT_TRUE(StartWith({}));
    const int live = D3D8TestLiveObjects();
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    // Recognisable values, neither null nor 0, show that a failed call leaves both outputs
    // untouched instead of clearing them.
    void *buffer = reinterpret_cast<void *>(0x1234);
    RwUInt32 base = 77;
    EXPECT_FALSE(_rxD3D8VertexBufferManagerCreate(kFVF24, 240, &buffer, &base));
    EXPECT_EQ(reinterpret_cast<void *>(0x1234), buffer);
    EXPECT_EQ(77u, base);
    // The walk returns FALSE for a key it has no record of, so this tells a removed key from one
    // that stayed with an empty list.
    EXPECT_FALSE(_rxD3D8VertexBufferManagerForAllFreeBlocks(kFVF24, [](void *, RwUInt32, RwUInt32, void *) {},
                                                            nullptr))
        << "the new key's record is given back";
    EXPECT_EQ(0u, Stats().blocksCreated);
    EXPECT_EQ(live, D3D8TestLiveObjects());
    // A retry succeeds.
    EXPECT_TRUE(_rxD3D8VertexBufferManagerCreate(kFVF24, 240, &buffer, &base));
    _rxD3D8VertexBufferManagerDestroy(kFVF24, 240, buffer, base);
}

TEST_F(VertexBufferManagerTest, FailedRecordsChangeNothing)
{
    // With free lists off, a record is an allocation of its own, so FailAllocation can hit each
    // one separately.
    ASSERT_TRUE(StartWith({.freeLists = false}));
    // Each record of a first request fails in turn; then the request succeeds.
    int failures = 0;
    for (int n = 1;; n++)
    {
        // Both baselines are taken anew in each round, so a leak is reported for the round that
        // caused it.
        const int live = D3D8TestLiveObjects();
        const size_t liveBlocks = TestMemory::Get().live.size();
        TestMemory::Get().FailAllocation(n);
        Block block;
        const RwBool created = _rxD3D8VertexBufferManagerCreate(kFVF24, 240, &block.buffer, &block.base);
        // Switched off before anything else runs, so that the give-back and the checks do not meet
        // the failure meant for the request.
        TestMemory::Get().FailAllocation(0);
        if (created)
        {
            Destroy(kFVF24, 10, block);
            break;
        }
        failures++;
        EXPECT_EQ(live, D3D8TestLiveObjects()) << n;
        EXPECT_EQ(liveBlocks, TestMemory::Get().live.size()) << n;
        EXPECT_EQ(0u, Stats().blocksCreated) << n;
        EXPECT_TRUE(FreeBlocks(kFVF24).empty()) << n;
        // Bounds the loop in case the request goes on failing.
        ASSERT_LT(n, 10);
    }
    EXPECT_EQ(3, failures) << "key, free block and buffer records";

    // Giving back a block with no free neighbour needs a record: without one the space is lost,
    // reported, and the lists stay whole.
    Block a = Create(kFVF24, 10), b = Create(kFVF24, 10), c = Create(kFVF24, 10);
    DebugRecorder::Get().Clear();
    TestMemory::Get().FailAllocation(1);
    Destroy(kFVF24, 10, a);
    TestMemory::Get().FailAllocation(0);
    // Block a has b, still in use, on its right and nothing on its left, so it cannot merge and
    // needs the record that was just refused.
    EXPECT_EQ(1u, DebugRecorder::Get().Count(rwDEBUGERROR));
    Destroy(kFVF24, 10, b);
    Destroy(kFVF24, 10, c);
    // Bytes 0 to 239 stay lost. b gets a record of its own, and c then joins it to the tail,
    // leaving one block from 240 to the end.
    EXPECT_EQ((std::vector<FreeBlock>{{a.buffer, 240, 131088 - 240}}), FreeBlocks(kFVF24));
    // The counts go down even for the block whose space was lost.
    EXPECT_EQ(0u, Stats().blocksCreated);
    EXPECT_EQ(0u, Stats().bytesReserved);
}

TEST_F(VertexBufferManagerTest, WrongGiveBacksAreRefused)
{
    ASSERT_TRUE(StartWith({}));
    const Block a = Create(kFVF24, 10);
    const Block b = Create(kFVF24, 10);
    Destroy(kFVF24, 10, a);
    const std::vector<FreeBlock> before = FreeBlocks(kFVF24);

    DebugRecorder::Get().Clear();
    Destroy(kFVF24, 10, a); // twice
    // b covers bytes 240 to 479, but a size of 480 claims up to 719, and the tail from 480 on is
    // already free.
    _rxD3D8VertexBufferManagerDestroy(kFVF24, 480, b.buffer, b.base); // reaching into the free tail
    EXPECT_EQ(2u, DebugRecorder::Get().Count(rwDEBUGASSERT));
    EXPECT_EQ(before, FreeBlocks(kFVF24));
    // Only b is still out: neither refused call may lower the count.
    EXPECT_EQ(1u, Stats().blocksCreated);

    // A key never used is ignored without a report.
    DebugRecorder::Get().Clear();
    _rxD3D8VertexBufferManagerDestroy(0x002, 12, b.buffer, 0);
    EXPECT_EQ(0u, DebugRecorder::Get().messages.size());
    EXPECT_EQ(1u, Stats().blocksCreated);

    // Stride 0 would divide by zero.
    void *buffer = nullptr;
    RwUInt32 base = 0;
    EXPECT_FALSE(_rxD3D8VertexBufferManagerCreateNoFVF(0, 100, &buffer, &base));
    // Format 0x000 has no parts and so a vertex size of 0, which meets the same refusal as stride
    // 0.
    EXPECT_FALSE(_rxD3D8VertexBufferManagerCreate(0x000, 100, &buffer, &base));
    EXPECT_EQ(nullptr, buffer);
    Destroy(kFVF24, 10, b);
}

TEST_F(VertexBufferManagerTest, CloseReleasesEverythingAndReportsBlocksStillOut)
{
    ASSERT_TRUE(StartWith({}));
    const int live = D3D8TestLiveObjects();
    Create(kFVF24, 10);
    // 20,000 * 12 = 240,000 bytes exceed the default size. Both blocks are left out on purpose, so
    // that closing finds counts above 0.
    Create(0x002, 20000); // a buffer of its own
    EXPECT_EQ(live + 2, D3D8TestLiveObjects());
    DebugRecorder::Get().Clear();
    _rxD3D8VertexBufferManagerClose();
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "BlocksCreated == 0"));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "BytesReserved == 0"));
    // The assertions only report; the buffers are released all the same, although blocks in them
    // were still handed out.
    EXPECT_EQ(live, D3D8TestLiveObjects());
    const RxD3D8VertexBufferManagerStats stats = Stats();
    EXPECT_EQ(0u, stats.blocksCreated + stats.bytesReserved + stats.vertexBuffersCreated);
    // Closed: requests are refused until the next open, which starts afresh.
    void *buffer = nullptr;
    RwUInt32 base = 0;
    EXPECT_FALSE(_rxD3D8VertexBufferManagerCreate(kFVF24, 24, &buffer, &base));
    ASSERT_TRUE(_rxD3D8VertexBufferManagerOpen());
    EXPECT_TRUE(FreeBlocks(kFVF24).empty());
}

// An open whose record lists cannot be made leaves the manager closed: requests are refused
// rather than taken from lists that do not exist.
TEST_F(VertexBufferManagerTest, OpenWithoutMemoryStaysClosed)
{
    ASSERT_TRUE(StartWith({}));
    const size_t liveBlocks = TestMemory::Get().live.size();
    int failures = 0;
    for (int n = 1; n <= 10; n++)
    {
        // Fails the n-th allocation of the open, so successive rounds stop it at a later point
        // until it gets through.
        TestMemory::Get().FailAllocation(n);
        const RwBool opened = _rxD3D8VertexBufferManagerOpen();
        TestMemory::Get().FailAllocation(0);
        if (opened)
            break;
        failures++;
        // A failed open may keep nothing it allocated. The count can lie below the baseline, since
        // the lists from the engine's start may be gone as well.
        EXPECT_LE(TestMemory::Get().live.size(), liveBlocks) << n;
        void *buffer = nullptr;
        RwUInt32 base = 0;
        EXPECT_FALSE(_rxD3D8VertexBufferManagerCreate(kFVF24, 24, &buffer, &base)) << n;
        EXPECT_EQ(nullptr, buffer) << n;
    }
    EXPECT_GE(failures, 3) << "one failure per list";
    // The loop has already left the manager open, so this also shows that opening it again leaves
    // it usable.
    ASSERT_TRUE(_rxD3D8VertexBufferManagerOpen());
    const Block block = Create(kFVF24, 1);
    EXPECT_NE(nullptr, block.buffer);
    Destroy(kFVF24, 1, block);
}

// Random creates and give-backs against a model: every request is served first fit from the
// key's free list (or a new buffer when nothing fits), free and handed-out blocks tile each
// buffer exactly, and no two free blocks of a buffer touch.
TEST_F(VertexBufferManagerTest, RandomRequestsMatchTheModel)
{
    ASSERT_TRUE(StartWith({}));
    // A small default makes buffers fill up quickly, so the run meets both outcomes: a fit in the
    // free list and a new buffer.
    RwD3D8VertexBufferManagerChangeDefaultSize(4096);
    struct Key
    {
        RwUInt32 key;
        RwUInt32 stride;
        bool fvf;
    };
    // The third key is the stride form, 16 << 16 = 0x100000, and goes through the calls without a
    // format.
    const Key keys[] = {{0x012, 24, true}, {0x152, 36, true}, {0x100000, 16, false}};
    // What the test believes is handed out: base in vertices and size in bytes, as the manager's
    // calls take them.
    struct Out
    {
        const Key *key;
        void *buffer;
        RwUInt32 base, size;
    };
    std::vector<Out> out;
    std::map<void *, RwUInt32> bufferKey, bufferSize;
    // The fixed seed gives the same sequence on each run, so a step number in a failure message
    // can be reached again.
    std::mt19937 random(27);

    for (int step = 0; step < 3000; step++)
    {
        // Requests slightly outnumber give-backs, so the number of blocks out tends to grow. With
        // nothing out, only a request is possible.
        if (out.empty() || random() % 100 < 55)
        {
            const Key &key = keys[random() % 3];
            // About one request in eight asks for 100 to 399 vertices, and the larger of these
            // exceed a default buffer: 399 * 24 = 9576 bytes.
            const RwUInt32 vertices = (random() % 8 == 0) ? 100 + random() % 300 : 1 + random() % 60;
            const RwUInt32 size = vertices * key.stride;
            // Read before the request, because the request changes the list that the prediction is
            // made from.
            const std::vector<FreeBlock> freeBlocks = FreeBlocks(key.key);
            const auto fit = std::find_if(freeBlocks.begin(), freeBlocks.end(),
                                          [&](const FreeBlock &b) { return b.size >= size; });
            void *buffer = nullptr;
            RwUInt32 base = 0;
            const RwBool created =
                key.fvf ? _rxD3D8VertexBufferManagerCreate(key.key, size, &buffer, &base)
                        : _rxD3D8VertexBufferManagerCreateNoFVF(static_cast<RwInt32>(key.stride), size, &buffer, &base);
            ASSERT_TRUE(created);
            if (fit != freeBlocks.end())
            {
                ASSERT_EQ(fit->buffer, buffer) << step;
                ASSERT_EQ(fit->offset / key.stride, base) << step;
            }
            else
            {
                ASSERT_EQ(0u, base) << step;
                ASSERT_EQ(0u, bufferKey.count(buffer)) << "a new buffer " << step;
                bufferKey[buffer] = key.key;
                bufferSize[buffer] = Desc(buffer).Size;
                // The default rounds up to 4104 bytes for strides 24 and 36 and stays 4096 for 16;
                // a larger request gets exactly its own size.
                ASSERT_EQ(std::max<RwUInt32>(size, (4096 + key.stride - 1) / key.stride * key.stride),
                          bufferSize[buffer]);
            }
            out.push_back({&key, buffer, base, size});
        }
        else
        {
            const size_t i = random() % out.size();
            // Copied, since the erase below would invalidate a reference into the vector.
            const Out block = out[i];
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
            if (block.key->fvf)
                _rxD3D8VertexBufferManagerDestroy(block.key->key, block.size, block.buffer, block.base);
            else
                _rxD3D8VertexBufferManagerDestroyNoFVF(static_cast<RwInt32>(block.key->stride), block.size,
                                                       block.buffer, block.base);
        }

        // Tile every buffer with its free and handed-out blocks.
        std::map<void *, std::vector<std::tuple<RwUInt32, RwUInt32, bool>>> tiles;
        RwUInt32 bytes = 0;
        for (const Out &block : out)
        {
            ASSERT_EQ(block.key->key, bufferKey[block.buffer]);
            tiles[block.buffer].emplace_back(block.base * block.key->stride, block.size, false);
            bytes += block.size;
        }
        for (const Key &key : keys)
            for (const FreeBlock &block : FreeBlocks(key.key))
            {
                ASSERT_EQ(key.key, bufferKey[block.buffer]) << step;
                tiles[block.buffer].emplace_back(block.offset, block.size, true);
            }
        for (auto &[buffer, list] : tiles)
        {
            // The tuples sort by offset first, which puts the tiles in the order they lie in the
            // buffer.
            std::sort(list.begin(), list.end());
            RwUInt32 at = 0;
            bool previousFree = false;
            for (const auto &[offset, size, isFree] : list)
            {
                // at is where the previous tile ended. A higher offset means lost space and a
                // lower one means two owners of the same bytes.
                ASSERT_EQ(at, offset) << "gap or overlap at step " << step;
                ASSERT_FALSE(previousFree && isFree) << "unmerged neighbours at step " << step;
                at = offset + size;
                previousFree = isFree;
            }
            // The last tile must end at the buffer's end, or space there would be missing from
            // both lists.
            ASSERT_EQ(bufferSize[buffer], at) << step;
        }
        const RxD3D8VertexBufferManagerStats stats = Stats();
        ASSERT_EQ(out.size(), stats.blocksCreated);
        ASSERT_EQ(bytes, stats.bytesReserved);
        // bufferKey keeps each buffer made so far, so equality also shows that an entirely free
        // buffer is not released during the run.
        ASSERT_EQ(bufferKey.size(), stats.vertexBuffersCreated);
    }
    // Returns what is still out, through the call that takes both key and stride and so serves
    // both kinds of key.
    for (const Out &block : out)
        _rxD3D8VertexBufferManagerDestroyFVFStride(block.key->key, static_cast<RwInt32>(block.key->stride),
                                                   block.size, block.buffer, block.base);
}

} // namespace
} // namespace ostelin::test
