// The collision data payload: its exact bytes for one leaf, write and read
// back into one block, no payload without data, every hostile payload refused
// with nothing left behind, the depth limit, and running out of memory.
#include <gtest/gtest.h>

#include "collis_fixtures.h"
#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

using CollisionStreamTest = EngineTest;

// The caller owns the result and releases it with _rpCollisionDataDestroy. A null result means
// that the build failed and has to be ruled out before the data is used.
RpCollisionData *Build(const Mesh &mesh)
{
    return _rpCollisionDataBuild(mesh.NumVertices(), mesh.vertices.data(), mesh.NumTriangles(), mesh.triangles.data());
}

// The 24 bytes are 8 for the two counts, 4 for the single leaf and 3 x 4 for the triangle map. One
// leaf needs no branch, so no branch record is written.
TEST_F(CollisionStreamTest, ThreeTrianglesWriteA24BytePayload)
{
    Random random(4);
    RpCollisionData *data = Build(Soup(3, random));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(_rpCollisionDataStreamGetSize(data), 24);
    // Numbers are stored with the low byte first, and each map entry takes 4 bytes. The map is 0,
    // 1, 2 because with one leaf the triangles keep their order.
    const std::vector<RwUInt8> expected = {1, 0, 0, 0, 3, 0, 0, 0,  // one leaf, three triangles
                                           0, 0, 3, 0,              // the leaf: 3 << 16 | 0
                                           0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(WritePayload(data), expected);
    _rpCollisionDataDestroy(data);
    EXPECT_EQ(_rpCollisionDataStreamGetSize(nullptr), 0) << "no data, no sub-chunk";
}

TEST_F(CollisionStreamTest, ReadingBackGivesTheSameTreeInOneBlock)
{
    Random random(8);
    const Mesh mesh = Soup(700, random);
    RpCollisionData *built = Build(mesh);
    ASSERT_NE(built, nullptr);
    const std::vector<RwUInt8> bytes = WritePayload(built);
    ASSERT_EQ(static_cast<RwInt32>(bytes.size()), _rpCollisionDataStreamGetSize(built));
    // A tree of L leaves has L - 1 branches. With 8 bytes of counts, 16 per branch, 4 per leaf and
    // 4 per map entry the size is 8 + 16(L - 1) + 4L + 4T, which is 20L - 8 + 4T. For 3 leaves and
    // 6 triangles that gives 76.
    ASSERT_EQ(bytes.size(), 20u * built->tree->numLeafNodes - 8 + 4u * built->numTriangles);

    TestMemory &memory = TestMemory::Get();
    // Only the difference in the counter matters, as the build before it has already allocated.
    const int allocations = memory.allocations;
    RpCollisionData *read = ReadPayload(bytes, mesh.NumTriangles());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(memory.allocations - allocations, 1) << "one block";
    EXPECT_EQ(read->flags, static_cast<RwUInt32>(rpCOLLISIONDATATREEINBLOCK));
    EXPECT_EQ(read->numTriangles, built->numTriangles);
    ASSERT_EQ(read->tree->numLeafNodes, built->tree->numLeafNodes);
    // The loop stops one short of the leaf count because there is one branch fewer than there are
    // leaves. The fields are compared one by one, so a difference is reported with the number of
    // its branch.
    for (RwInt32 i = 0; i < built->tree->numLeafNodes - 1; i++)
    {
        const RpCollBSPBranchNode &a = built->tree->branchNodes[i];
        const RpCollBSPBranchNode &b = read->tree->branchNodes[i];
        EXPECT_TRUE(a.type == b.type && a.leftType == b.leftType && a.rightType == b.rightType &&
                    a.leftNode == b.leftNode && a.rightNode == b.rightNode && a.leftValue == b.leftValue &&
                    a.rightValue == b.rightValue)
            << "branch " << i;
    }
    for (RwInt32 i = 0; i < built->tree->numLeafNodes; i++)
        EXPECT_TRUE(built->tree->leafNodes[i].numPolygons == read->tree->leafNodes[i].numPolygons &&
                    built->tree->leafNodes[i].firstPolygon == read->tree->leafNodes[i].firstPolygon)
            << "leaf " << i;
    EXPECT_TRUE(std::equal(built->triangleMap, built->triangleMap + built->numTriangles, read->triangleMap));
    // Writing the data that was read must give the input again, which ties reader and writer to
    // the same layout.
    EXPECT_EQ(WritePayload(read), bytes);

    // One allocation has to be matched by one free. Freeing the tree separately would hand the
    // allocator a pointer into the middle of the block.
    const int frees = memory.frees;
    _rpCollisionDataDestroy(read);
    EXPECT_EQ(memory.frees - frees, 1) << "one free";
    _rpCollisionDataDestroy(built);
}

// Two branches (x, then y on the right) over three leaves of two entries each.
Payload SmallTree()
{
    // Branch 0 has leaf 0 on its left and branch 1 on its right, and branch 1 holds leaves 1 and
    // 2. A leaf is its entry count followed by its first entry, so the three runs cover entries
    // 0-1, 2-3 and 4-5 once each. The map runs backwards so that a reader filling in 0, 1, 2 by
    // itself would be noticed.
    Payload p;
    p.numLeaves = 3;
    p.numTriangles = 6;
    p.branches = {{0, rpCOLLBSP_LEAF_NODE, rpCOLLBSP_BRANCH_NODE, 0, 1, 0.5f, 0.5f},
                  {4, rpCOLLBSP_LEAF_NODE, rpCOLLBSP_LEAF_NODE, 1, 2, 0.5f, 0.5f}};
    p.leaves = {{2, 0}, {2, 2}, {2, 4}};
    p.map = {5, 4, 3, 2, 1, 0};
    return p;
}

// A chain of `depth` branches, each with a leaf on its right.
Payload Chain(int depth)
{
    // Branch i has leaf i on its right and branch i + 1 on its left, except that the last branch
    // has leaf number depth there. Chain(2) gives branch 0 with branch 1 and leaf 0, then branch 1
    // with leaves 2 and 1. Each leaf holds one triangle, so there are depth + 1 of both.
    Payload p;
    p.numLeaves = depth + 1;
    p.numTriangles = depth + 1;
    for (int i = 0; i < depth; i++)
    {
        const bool last = i == depth - 1;
        p.branches.push_back({0, static_cast<RwUInt8>(last ? rpCOLLBSP_LEAF_NODE : rpCOLLBSP_BRANCH_NODE),
                              rpCOLLBSP_LEAF_NODE, static_cast<RwUInt16>(last ? depth : i + 1),
                              static_cast<RwUInt16>(i), 1.0f, 0.0f});
        p.leaves.push_back({1, static_cast<RwUInt16>(i)});
        p.map.push_back(static_cast<RwUInt32>(i));
    }
    p.leaves.push_back({1, static_cast<RwUInt16>(depth)});
    p.map.push_back(static_cast<RwUInt32>(depth));
    return p;
}

// The chain of 32 branches is the deepest one shown to be accepted, and the next test refuses 33,
// so the two together fix the limit.
TEST_F(CollisionStreamTest, SoundHandMadePayloadsRead)
{
    const struct
    {
        const char *name;
        Payload payload;
    } cases[] = {{"two branches", SmallTree()}, {"32 branches deep", Chain(32)}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpCollisionData *data = ReadPayload(c.payload.Bytes(), c.payload.numTriangles);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->triangleMap[0], c.payload.map[0]);
        _rpCollisionDataDestroy(data);
    }
    // Only the low 16 bits of a map entry count.
    Payload high = SmallTree();
    // 0xABCD0005 is far beyond the owner's 6 triangles as a 32-bit number, but its low half is 5,
    // so the entry has to be cut to 16 bits before its range is checked.
    high.map[0] = 0xABCD0005u;
    RpCollisionData *data = ReadPayload(high.Bytes(), 6);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->triangleMap[0], 5);
    _rpCollisionDataDestroy(data);
    // Accepted payloads must not produce a message of any kind, the one with the high bits set
    // included.
    EXPECT_EQ(DebugRecorder::Get().messages.size(), 0u);
}

TEST_F(CollisionStreamTest, HostilePayloadsAreRefused)
{
    struct Case
    {
        const char *name;
        Payload payload;
        // Six is the triangle count of SmallTree, so a case that leaves this alone cannot be
        // refused for a wrong owner.
        RwInt32 owner = 6;
        RwInt64 lengthChange = 0; // the claimed length against the bytes given
        size_t cut = 0;           // bytes dropped from the end of the stream
    };
    std::vector<Case> cases;
    // Each case starts from a fresh SmallTree, so changes do not pile up and a refusal comes from
    // the one fault named.
    auto mutate = [&cases](const char *name, auto change) {
        Case c{name, SmallTree()};
        change(c);
        cases.push_back(c);
    };
    mutate("length one short", [](Case &c) { c.lengthChange = -1; });
    mutate("length one long", [](Case &c) { c.lengthChange = 1; });
    // The claimed length stays at the full 76 bytes while only 72 can be read, so the reader runs
    // dry in the middle of the payload.
    mutate("stream shorter than its length", [](Case &c) { c.cut = 4; });
    mutate("no leaves", [](Case &c) {
        c.payload.numLeaves = 0;
        c.lengthChange = -20;
    });
    // The claimed length loses the six 4-byte map entries and the owner also has no triangles.
    // Length and owner agree with the zero count, which leaves the count itself as the reason to
    // refuse.
    mutate("no triangles", [](Case &c) {
        c.payload.numTriangles = 0;
        c.owner = 0;
        c.lengthChange = -24;
    });
    // 20 x 214748365 wraps a 32-bit length to a small number.
    mutate("leaf count past 65535", [](Case &c) { c.payload.numLeaves = 214748365; });
    mutate("triangle count not the owner's", [](Case &c) { c.owner = 7; });
    mutate("axis 12", [](Case &c) { c.payload.branches[1].type = 12; });
    mutate("axis 2", [](Case &c) { c.payload.branches[0].type = 2; });
    mutate("child type 3", [](Case &c) { c.payload.branches[0].rightType = 3; });
    mutate("child type 0", [](Case &c) { c.payload.branches[1].leftType = 0; });
    // The tree has two branches, numbered 0 and 1, so 2 is the first index out of range. For the
    // three leaves in the next case it is 3.
    mutate("branch child past the array", [](Case &c) { c.payload.branches[0].rightNode = 2; });
    mutate("leaf child past the array", [](Case &c) { c.payload.branches[1].rightNode = 3; });
    // Following this child would lead back to branch 0 and never end, although the index is within
    // the array.
    mutate("branch child pointing back", [](Case &c) {
        c.payload.branches[1].rightType = rpCOLLBSP_BRANCH_NODE;
        c.payload.branches[1].rightNode = 0;
    });
    mutate("branch child pointing to itself", [](Case &c) {
        c.payload.branches[1].leftType = rpCOLLBSP_BRANCH_NODE;
        c.payload.branches[1].leftNode = 1;
    });
    // Leaf 0 is now reached from both branches and leaf 1 from neither, while each index taken
    // alone is in range.
    mutate("shared leaf", [](Case &c) { c.payload.branches[1].leftNode = 0; });
    // Three entries from 4 on would be 4, 5 and 6, but the map ends at 5.
    mutate("leaf run past the map", [](Case &c) { c.payload.leaves[2] = {3, 4}; });
    // Leaf 1 now covers entries 1 and 2. Entry 1 already belongs to leaf 0, and entry 3 belongs to
    // no leaf.
    mutate("overlapping runs", [](Case &c) { c.payload.leaves[1] = {2, 1}; });
    // Leaf 2 covers entry 4 only, so entry 5 belongs to no leaf.
    mutate("entries left uncovered", [](Case &c) { c.payload.leaves[2] = {1, 4}; });
    // The owner has triangles 0 to 5, which makes 6 the smallest value out of range.
    mutate("map entry past the owner's triangles", [](Case &c) { c.payload.map[3] = 6; });
    // The owner count is 34 because a chain of 33 branches has 34 leaves of one triangle each.
    // Only the depth is left to refuse.
    cases.push_back(Case{"33 branches deep", Chain(33), 34});

    TestMemory &memory = TestMemory::Get();
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugRecorder::Get().Clear();
        std::vector<RwUInt8> bytes = c.payload.Bytes();
        // The claimed length is taken before the bytes are cut. Taken afterwards, it would shrink
        // with the stream and the cut would no longer show.
        const RwInt64 length = static_cast<RwInt64>(bytes.size()) + c.lengthChange;
        bytes.resize(bytes.size() - c.cut);
        const size_t live = memory.live.size();
        EXPECT_EQ(ReadPayload(bytes, c.owner, length), nullptr);
        EXPECT_EQ(memory.live.size(), live) << "a refused payload left a block";
        // The case with a cut stream is left out of the message check. The others must give
        // exactly one message, counted since the recorder was cleared for this case.
        if (c.cut == 0)
        {
            EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 1u) << "a refusal says why";
        }
    }
}

// The first allocation of the read fails, and it is the only one a successful read makes. The
// requested size is one sum: the data record, the tree for 3 leaves, and 12 bytes for six map
// entries, which take 2 bytes each in memory against 4 in the stream.
TEST_F(CollisionStreamTest, RunningOutOfMemoryWhileReadingIsAnError)
{
    const std::vector<RwUInt8> bytes = SmallTree().Bytes();
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(ReadPayload(bytes, 6), nullptr);
    RwError error{};
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NOMEM);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGERROR),
              std::vector<std::string>{"E_RW_NOMEM : Unable to allocate " +
                                       std::to_string(sizeof(RpCollisionData) + _rpCollBSPTreeMemGetSize(3) + 12) +
                                       " bytes of memory"});
}

} // namespace
