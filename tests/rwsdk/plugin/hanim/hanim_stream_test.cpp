// The frame sub-chunk: its sizes, a frame list that survives a round trip
// byte for byte, and every malformed sub-chunk refused with nothing left.
#include <algorithm>
#include <cstring>

#include "hanim_test.h"

using namespace ostelin::test;

namespace
{

// Checks the hierarchy sub-chunk in both directions. Trees made by MakeFourBones go through
// WriteFrameList and ReadFrameList, while Put32, SubChunk and OneFrameList assemble chunks by hand
// so that a single word can be made wrong. The tests on the plain fixture also compare the number
// of live memory blocks before and after a read. Whoever gets roots back from a read has to
// destroy them, or the fixture's TearDown reports the blocks.
class HAnimStreamTest : public HAnimTest
{
};

// Appends the value low byte first whatever the host's byte order. It shifts an unsigned copy, so
// a negative value goes out as its bit pattern: 0x100 gives 00 01 00 00 and -1 gives FF FF FF FF.
void Put32(Bytes &bytes, std::int32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

TEST_F(HAnimStreamTest, ExtensionSizes)
{
    FourBones bones = MakeFourBones(0);
    RwFrame *plain = RwFrameCreate();
    RpHAnimHierarchy *sub = RpHAnimHierarchyCreateSubHierarchy(bones.hierarchy, 1, 0, -1);
    ASSERT_NE(sub, nullptr);
    RwFrame *holdsSub = RwFrameCreate();
    RpHAnimFrameSetHierarchy(holdsSub, sub);
    const RwInt32 offset = RwFrameGetPluginOffset(rwID_HANIMPLUGIN);
    EXPECT_EQ(_rpHAnimFrameSize(plain, offset, 16), 0);
    // A frame with an id but no hierarchy of its own takes three 32-bit words, 12 bytes.
    EXPECT_EQ(_rpHAnimFrameSize(bones.a, offset, 16), 12);
    // A sub-hierarchy does not count as the frame's own for the size: the frame gets the 12 bytes
    // of one without nodes.
    EXPECT_EQ(_rpHAnimFrameSize(holdsSub, offset, 16), 12);
    // Five words come first, then three for each of the four nodes: 20 + 48 = 68 bytes.
    EXPECT_EQ(_rpHAnimFrameSize(bones.root, offset, 16), 20 + 12 * 4);
    EXPECT_EQ(sizeof(RpHAnimFrameExtension), 16u);
    // The sub-hierarchy was made from bones.hierarchy, so it goes while that one still exists.
    RpHAnimHierarchyDestroy(sub);
    RwFrameDestroy(holdsSub);
    RwFrameDestroy(plain);
    RwFrameDestroyHierarchy(bones.root);
}

TEST_F(HAnimStreamTest, FrameListRoundTripsByteForByte)
{
    FourBones bones = MakeFourBones(rpHANIMHIERARCHYUPDATEMODELLINGMATRICES | rpHANIMHIERARCHYUPDATELTMS);
    const Bytes first = WriteFrameList(bones.root);
    ASSERT_FALSE(first.empty());
    // The root's sub-chunk: version, id, count, flags, the 32-bit frame size 36, the nodes.
    Bytes rootChunk;
    // The five header words are followed by id, index and flags for each node: push is 2 and pop
    // is 1, so the flags 0, push, pop, pop appear as 0, 2, 1, 1.
    for (std::int32_t v : {0x100, 100, 4, 0x3000, 36, 100, 0, 0, 101, 1, 2, 102, 2, 1, 103, 3, 1})
        Put32(rootChunk, v);
    EXPECT_NE(std::search(first.begin(), first.end(), rootChunk.begin(), rootChunk.end()), first.end());

    const std::vector<RwFrame *> roots = ReadFrameList(first);
    ASSERT_EQ(roots.size(), 1u);
    RpHAnimHierarchy *read = RpHAnimFrameGetHierarchy(roots[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parentFrame, roots[0]);
    // The file holds 36 for this size, but the key frames in memory take 48 bytes, so the reader
    // has to convert the stored number instead of copying it.
    EXPECT_EQ(read->currentAnim->maxInterpKeyFrameSize, 48);
    EXPECT_EQ(read->flags, 0x3000);
    for (RwInt32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(read->pNodeInfo[i].nodeID, bones.hierarchy->pNodeInfo[i].nodeID);
        EXPECT_EQ(read->pNodeInfo[i].flags, bones.hierarchy->pNodeInfo[i].flags);
        // The file stores only id, index and flags for a node, so after a read the nodes are not
        // linked to frames yet.
        EXPECT_EQ(read->pNodeInfo[i].pFrame, nullptr);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read->pMatrixArray) % 16, 0u);
    // Reading a frame list reverses the order of siblings, so the frames come back in another
    // list order: the root's sub-chunk is the same at once, the whole list after a second trip.
    const Bytes second = WriteFrameList(roots[0]);
    EXPECT_NE(std::search(second.begin(), second.end(), rootChunk.begin(), rootChunk.end()), second.end());
    const std::vector<RwFrame *> again = ReadFrameList(second);
    ASSERT_EQ(again.size(), 1u);
    // The root's children A, B come back as B, A after the first trip and as A, B after the
    // second, so only now can the whole list match.
    EXPECT_EQ(WriteFrameList(again[0]), first);
    RwFrameDestroyHierarchy(again[0]);
    RwFrameDestroyHierarchy(roots[0]);
    RwFrameDestroyHierarchy(bones.root);
}

// A frame-list chunk of one frame whose 0x11E sub-chunk holds these bytes under this length.
Bytes OneFrameList(const Bytes &subChunk, std::uint32_t declaredLength)
{
    Bytes frameStruct;
    // The struct data is one count word and 56 bytes for the frame: twelve matrix floats, the
    // parent index and the flags, 60 bytes in all.
    Put32(frameStruct, 1);  // one frame
    for (float v : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f})
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(frameStruct, static_cast<std::int32_t>(bits));
    }
    Put32(frameStruct, -1);  // no parent
    Put32(frameStruct, 3);   // matrix flags
    const std::int32_t stamp = static_cast<std::int32_t>(0x1400FFFFu);  // version 0x35000, build 0xFFFF
    Bytes ext;
    Put32(ext, rwID_HANIMPLUGIN);
    // Only this length comes from the caller. The lengths of the extension and the list are
    // computed from the real bytes, so a test can misstate the sub-chunk's length alone.
    Put32(ext, static_cast<std::int32_t>(declaredLength));
    Put32(ext, stamp);
    ext.insert(ext.end(), subChunk.begin(), subChunk.end());
    Bytes out;
    Put32(out, rwID_FRAMELIST);
    // The length leaves out the list's own header but counts the two 12-byte headers inside. For a
    // 44-byte sub-chunk, ext is 56 bytes and this gives 12 + 60 + 12 + 56 = 140.
    Put32(out, static_cast<std::int32_t>(12 + frameStruct.size() + 12 + ext.size()));
    Put32(out, stamp);
    Put32(out, rwID_STRUCT);
    Put32(out, static_cast<std::int32_t>(frameStruct.size()));
    Put32(out, stamp);
    out.insert(out.end(), frameStruct.begin(), frameStruct.end());
    Put32(out, rwID_EXTENSION);
    Put32(out, static_cast<std::int32_t>(ext.size()));
    Put32(out, stamp);
    out.insert(out.end(), ext.begin(), ext.end());
    return out;
}

// Makes the sub-chunk's data without its header, with id 7 and hierarchy flags 0; node i gets i as
// both id and index. The count is passed apart from the flags so that it can disagree with the
// nodes that follow. Two nodes give 20 + 2 * 12 = 44 bytes.
Bytes SubChunk(std::int32_t version, std::int32_t count, std::int32_t storedSize, const std::vector<std::int32_t> &flags)
{
    Bytes bytes;
    for (std::int32_t v : {version, 7, count, 0, storedSize})
        Put32(bytes, v);
    for (size_t i = 0; i < flags.size(); i++)
        for (std::int32_t v : {static_cast<std::int32_t>(i), static_cast<std::int32_t>(i), flags[i]})
            Put32(bytes, v);
    return bytes;
}

TEST_F(HAnimStreamTest, MalformedSubChunksAreRefused)
{
    const Bytes good = SubChunk(0x100, 2, 36, {0, 1});
    // None of the 33 nodes pops. Version, count, size and length all agree in this sub-chunk, so
    // the nesting of the pushes is what is left to refuse.
    std::vector<std::int32_t> pushes(33, rpHANIMPUSHPARENTMATRIX);
    const Bytes deep = SubChunk(0x100, 33, 36, pushes);
    const struct
    {
        const char *name;
        Bytes subChunk;
        std::uint32_t length;
        RwInt32 error;
    } cases[] = {
        {"version 0x101", SubChunk(0x101, 2, 36, {0, 1}), static_cast<std::uint32_t>(good.size()), E_RW_READ},
        {"count beyond the length", good, static_cast<std::uint32_t>(good.size() - 12), E_RW_READ},
        {"huge count", SubChunk(0x100, 0x7FFFFFFF, 36, {0, 1}), static_cast<std::uint32_t>(good.size()), E_RW_READ},
        {"frame size 4", SubChunk(0x100, 2, 4, {0, 1}), static_cast<std::uint32_t>(good.size()), E_RW_READ},
        {"frame size 5000", SubChunk(0x100, 2, 5000, {0, 1}), static_cast<std::uint32_t>(good.size()), E_RW_READ},
        {"32 pushes", deep, static_cast<std::uint32_t>(deep.size()), E_RW_READ},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reading the error also clears it, so the code checked below comes from this case and not
        // from an earlier one.
        TakeError();
        EXPECT_TRUE(ReadFrameList(OneFrameList(c.subChunk, c.length)).empty());
        EXPECT_EQ(TakeError(), c.error);
    }
    // The good one reads.
    const std::vector<RwFrame *> roots = ReadFrameList(OneFrameList(good, static_cast<std::uint32_t>(good.size())));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NE(RpHAnimFrameGetHierarchy(roots[0]), nullptr);
    // The 7 is the id word written by SubChunk; the two nodes have the ids 0 and 1.
    EXPECT_EQ(RpHAnimFrameGetID(roots[0]), 7);
    RwFrameDestroyHierarchy(roots[0]);
}

TEST_F(HAnimStreamTest, StoredFrameSizesBecomeInMemorySizesAndReadAgain)
{
    const struct
    {
        // In each row the size in memory is a multiple of 8 and the written size is 12 less. The
        // stored size is rounded up to 4, increased by 12 and rounded up to 8: 37 gives 40, 52, 56
        // and is written as 44. A written size maps to itself on the next trip, as 44 + 12 = 56
        // shows.
        std::int32_t stored, inMemory, written;
    } cases[] = {{36, 48, 36}, {8, 24, 12}, {37, 56, 44}, {4095, 4112, 4100}, {4096, 4112, 4100}, {4100, 4112, 4100}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.stored);
        const Bytes sub = SubChunk(0x100, 2, c.stored, {0, 1});
        const std::vector<RwFrame *> roots = ReadFrameList(OneFrameList(sub, static_cast<std::uint32_t>(sub.size())));
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(RpHAnimFrameGetHierarchy(roots[0])->currentAnim->maxInterpKeyFrameSize, c.inMemory);
        const Bytes written = WriteFrameList(roots[0]);
        Bytes expected;
        for (std::int32_t v : {0x100, 7, 2, 0, c.written})
            Put32(expected, v);
        EXPECT_NE(std::search(written.begin(), written.end(), expected.begin(), expected.end()), written.end());
        const std::vector<RwFrame *> again = ReadFrameList(written);
        ASSERT_EQ(again.size(), 1u);
        RwFrameDestroyHierarchy(again[0]);
        RwFrameDestroyHierarchy(roots[0]);
    }
    // One byte above 4100, the largest stored size in the table, is refused.
    const Bytes tooLarge = SubChunk(0x100, 2, 4101, {0, 1});
    EXPECT_TRUE(ReadFrameList(OneFrameList(tooLarge, static_cast<std::uint32_t>(tooLarge.size()))).empty());
}

// Without free lists a hierarchy record is a block of its own, so counting live blocks and failing
// a chosen allocation both reach it. A free list could hide a lost record inside a larger block.
class HAnimPlainStreamTest : public HAnimTest
{
  protected:
    RwUInt32 InitFlags() const override { return kPlainMode; }
};

TEST_F(HAnimPlainStreamTest, ReadUnderFailingMemoryLeavesNothing)
{
    FourBones bones = MakeFourBones(0);
    const Bytes chunk = WriteFrameList(bones.root);
    RwFrameDestroyHierarchy(bones.root);
    ASSERT_FALSE(chunk.empty());
    TestMemory &memory = TestMemory::Get();
    bool sawNoMemory = false;
    // Each round lets one more allocation through before memory fails. The loop ends at the first
    // n beyond what a read needs, so each earlier failure point has been tried once.
    for (int n = 1;; n++)
    {
        ASSERT_LT(n, 100) << "the read never succeeded";
        const size_t live = memory.live.size();
        memory.FailFrom(n);
        TakeError();
        const std::vector<RwFrame *> roots = ReadFrameList(chunk);
        // Memory works again before the result is looked at, so that the failure covers the read
        // and nothing else.
        memory.FailFrom(0);
        if (!roots.empty())
        {
            EXPECT_NE(RpHAnimFrameGetHierarchy(roots[0]), nullptr);
            RwFrameDestroyHierarchy(roots[0]);
            break;
        }
        sawNoMemory |= TakeError() == E_RW_NOMEM;
        EXPECT_EQ(memory.live.size(), live) << "blocks left behind when allocation " << n << " failed";
    }
    // If the very first round had succeeded, no failure would have been tested, so at least one
    // round has to report the lack of memory.
    EXPECT_TRUE(sawNoMemory);
}

TEST_F(HAnimPlainStreamTest, OddButReadableSubChunksLeaveNothingBehind)
{
    // Flagged as a sub-hierarchy on file, the hierarchy still owns what it read; and a frame
    // with two sub-chunks keeps only the last hierarchy.
    Bytes subFlagged;
    // Written out by hand because SubChunk fixes the hierarchy flags at 0.
    for (std::int32_t v : {0x100, 7, 2, static_cast<int>(rpHANIMHIERARCHYSUBHIERARCHY), 36, 0, 0, 0, 1, 1, 1})
        Put32(subFlagged, v);
    const Bytes twice = [] {
        Bytes one = SubChunk(0x100, 2, 36, {0, 1});
        Bytes list = OneFrameList(one, static_cast<std::uint32_t>(one.size()));
        // A second 0x11E sub-chunk after the first, inside the same extension chunk.
        Bytes second;
        Put32(second, rwID_HANIMPLUGIN);
        Put32(second, static_cast<std::int32_t>(one.size()));
        Put32(second, static_cast<std::int32_t>(0x1400FFFFu));
        second.insert(second.end(), one.begin(), one.end());
        // The extension is the last chunk of the list, so bytes added at the end extend both; only
        // the two lengths have to follow.
        list.insert(list.end(), second.begin(), second.end());
        auto grow = [&list](size_t at, std::uint32_t by) {
            std::uint32_t v = list[at] | list[at + 1] << 8 | list[at + 2] << 16 | static_cast<std::uint32_t>(list[at + 3]) << 24;
            v += by;
            for (int i = 0; i < 4; i++)
                list[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        // The added sub-chunk is 12 + 44 = 56 bytes, so the list's length goes from 140 to 196 and
        // the extension's from 56 to 112.
        grow(4, static_cast<std::uint32_t>(second.size()));                // the frame list's length
        // The offset is 88: the list's header, the struct's header, the 60 bytes of struct data
        // and the extension's id word.
        grow(12 + 12 + 4 + 56 + 4, static_cast<std::uint32_t>(second.size()));  // the extension's length
        return list;
    }();
    for (const Bytes &chunk : {OneFrameList(subFlagged, static_cast<std::uint32_t>(subFlagged.size())), twice})
    {
        const size_t live = TestMemory::Get().live.size();
        const std::vector<RwFrame *> roots = ReadFrameList(chunk);
        ASSERT_EQ(roots.size(), 1u);
        RpHAnimHierarchy *hierarchy = RpHAnimFrameGetHierarchy(roots[0]);
        ASSERT_NE(hierarchy, nullptr);
        // A hierarchy that is nobody's sub-hierarchy names itself as parent, and this must hold
        // even when the file sets the sub-hierarchy flag.
        EXPECT_EQ(hierarchy->parentHierarchy, hierarchy);
        RwFrameDestroyHierarchy(roots[0]);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }
}

TEST_F(HAnimPlainStreamTest, CutNodeDataFreesThePartlyReadHierarchy)
{
    Bytes cut = SubChunk(0x100, 2, 36, {0, 1});
    // Drops the flags word of the last node. The declared length is still 44, which fits two
    // nodes, so the failure comes only once the hierarchy is partly filled.
    cut.erase(cut.end() - 4, cut.end());
    const size_t live = TestMemory::Get().live.size();
    TakeError();
    // The sub-chunk claims its full length; the stream ends inside the last node.
    EXPECT_TRUE(ReadFrameList(OneFrameList(cut, static_cast<std::uint32_t>(cut.size() + 4))).empty());
    EXPECT_EQ(TestMemory::Get().live.size(), live);
}

} // namespace
