// Frame lists and their chunk: list order, the bytes written, reading back
// (sibling order, flags from the rows, roots marked), and refusal of corrupt
// or too-new chunks with nothing left behind.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "engine_fixture.h"
#include "frame_helpers.h"
#include "plcore/stream_test_util.h"

using namespace ostelin::test;

namespace
{

// Plain allocation, so every frame and array is a block the memory table sees.
class FrameList : public EngineTest
{
  protected:
    RwUInt32 InitFlags() const override { return kPlainMode; }

    // A frame identified by its translation's x.
    static RwFrame *Named(RwReal id)
    {
        RwFrame *f = RwFrameCreate();
        const RwV3d at = {id, 0.0f, 0.0f};
        RwFrameTranslate(f, &at, rwCOMBINEREPLACE);
        return f;
    }
    // Reads the frame's own matrix and not the world one, so the id is valid without synchronising
    // first.
    static RwReal Id(const RwFrame *f) { return f->matrix.pos.x; }

    static std::vector<RwReal> Ids(const rwFrameList &list)
    {
        std::vector<RwReal> ids;
        for (RwInt32 i = 0; i < list.numFrames; i++)
            ids.push_back(Id(list.frames[i]));
        return ids;
    }

    // The list owns its array and not the frames in it. It can be released as soon as the chunk is
    // written, and the caller still has to destroy the hierarchy.
    static std::vector<RwUInt8> Write(RwFrame *root)
    {
        rwFrameList list;
        EXPECT_EQ(_rwFrameListInitialize(&list, root), &list);
        MemoryWriter writer;
        EXPECT_EQ(_rwFrameListStreamWrite(&list, writer.stream), &list);
        _rwFrameListDeinitialize(&list);
        return writer.Finish();
    }
};

// R has children A then B, A has A1 then A2, B has B1 (ids 1..6).
struct Example
{
    RwFrame *r, *a, *b, *a1, *a2, *b1;
};

Example BuildExample()
{
    Example e;
    e.r = RwFrameCreate();
    e.a = RwFrameCreate();
    e.b = RwFrameCreate();
    e.a1 = RwFrameCreate();
    e.a2 = RwFrameCreate();
    e.b1 = RwFrameCreate();
    RwFrame *all[] = {e.r, e.a, e.b, e.a1, e.a2, e.b1};
    for (int i = 0; i < 6; i++) {
        const RwV3d at = {static_cast<RwReal>(i + 1), 0.0f, 0.0f};
        RwFrameTranslate(all[i], &at, rwCOMBINEREPLACE);
    }
    // A new child goes to the front of its parent's list, so children are added in reverse to end
    // up in the order wanted.
    RwFrameAddChild(e.r, e.b);
    RwFrameAddChild(e.r, e.a);  // R: A, B
    RwFrameAddChild(e.a, e.a2);
    RwFrameAddChild(e.a, e.a1);  // A: A1, A2
    RwFrameAddChild(e.b, e.b1);
    return e;
}

RwUInt32 U32At(const std::vector<RwUInt8> &bytes, size_t at)
{
    // Bytes are stored lowest first. The top byte is widened to unsigned before the shift, since a
    // value of 0x80 or more would otherwise be shifted into the sign bit of an int.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<RwUInt32>(bytes[at + 3]) << 24);
}

// The reader starts inside the chunk, after the frame list header; beforeRead
// runs once the stream stands there.
rwFrameList *ReadChunk(std::vector<RwUInt8> &bytes, rwFrameList *list, void (*beforeRead)() = nullptr)
{
    MemoryReader reader(bytes);
    // On this path the list has not been touched, so callers must not use or release it unless
    // they filled it in themselves.
    if (!RwStreamFindChunk(reader.stream, rwID_FRAMELIST, nullptr, nullptr))
        return nullptr;
    if (beforeRead)
        beforeRead();
    return _rwFrameListStreamRead(reader.stream, list);
}

TEST_F(FrameList, ExampleIsWrittenSiblingsBeforeChildren)
{
    const Example e = BuildExample();
    rwFrameList list;
    ASSERT_EQ(_rwFrameListInitialize(&list, e.r), &list);
    // A run of siblings is listed first, then their children, starting from the last sibling: B's
    // child comes before A's. A parent still precedes its children, which lets the reader resolve
    // parent indices in a single pass.
    EXPECT_EQ(Ids(list), (std::vector<RwReal>{1, 2, 3, 6, 4, 5}));  // R, A, B, B1, A1, A2
    // 77 is a marker: a successful search replaces it, and a failed one must leave it as it was.
    RwInt32 index = 77;
    EXPECT_TRUE(_rwFrameListFindFrame(&list, e.b1, &index));
    EXPECT_EQ(index, 3);
    RwFrame *stranger = RwFrameCreate();
    index = 77;
    EXPECT_FALSE(_rwFrameListFindFrame(&list, stranger, &index));
    EXPECT_EQ(index, 77);

    MemoryWriter writer;
    ASSERT_EQ(_rwFrameListStreamWrite(&list, writer.stream), &list);
    std::vector<RwUInt8> bytes = writer.Finish();
    // The struct holds a 4-byte count and 56 bytes per frame: 48 for twelve floats, 4 for the
    // parent index and 4 for the flags. Six frames give 340. With the struct's header and six
    // empty extension chunks the payload is 12 + 340 + 72 = 424, and the whole file is 436 bytes.
    const RwUInt32 structSize = 4 + 56 * 6;
    EXPECT_EQ(_rwFrameListStreamGetSize(&list), 12 + structSize + 6 * 12);
    ASSERT_EQ(bytes.size(), 12 + _rwFrameListStreamGetSize(&list));
    EXPECT_EQ(U32At(bytes, 0), 0x0Eu);
    EXPECT_EQ(U32At(bytes, 8), 0x1400FFFFu);
    EXPECT_EQ(U32At(bytes, 12), 0x01u);
    EXPECT_EQ(U32At(bytes, 16), structSize);
    EXPECT_EQ(U32At(bytes, 24), 6u);
    // Indices refer to positions in the list order R, A, B, B1, A1, A2. B1 therefore names 2,
    // while A1 and A2 name 1; -1 stands for no parent.
    const RwInt32 parents[] = {-1, 0, 0, 2, 1, 1};
    for (int i = 0; i < 6; i++) {
        // Records start after two 12-byte headers and the 4-byte count, at offset 28.
        const size_t record = 28 + 56 * static_cast<size_t>(i);
        EXPECT_EQ(static_cast<RwInt32>(U32At(bytes, record + 48)), parents[i]) << i;
        EXPECT_EQ(U32At(bytes, record + 52), list.frames[i]->matrix.flags) << i;
    }
    EXPECT_EQ(U32At(bytes, 28 + 56 * 6), 0x03u) << "an extension chunk per frame";
    _rwFrameListDeinitialize(&list);
    EXPECT_EQ(list.frames, nullptr);

    // Read back: siblings in the reverse of list order, and written again as R, B, A, A2, A1, B1.
    rwFrameList read;
    ASSERT_EQ(ReadChunk(bytes, &read), &read);
    ASSERT_EQ(read.numFrames, 6);
    // Kept aside because the list's array is released before the hierarchy is destroyed, and the
    // root could not be reached through it any more.
    RwFrame *root = read.frames[0];
    // Records are linked in file order and each goes to the front of its parent's children, so B,
    // read after A, becomes the first child.
    EXPECT_EQ(Id(root->child), 3.0f);
    EXPECT_EQ(Id(root->child->next), 2.0f);
    rwFrameList again;
    _rwFrameListInitialize(&again, root);
    EXPECT_EQ(Ids(again), (std::vector<RwReal>{1, 3, 2, 5, 4, 6}));
    _rwFrameListDeinitialize(&again);
    _rwFrameListDeinitialize(&read);
    RwFrameDestroyHierarchy(root);
    RwFrameDestroyHierarchy(e.r);
    RwFrameDestroy(stranger);
}

TEST_F(FrameList, OneFrameAndAFrameWhoseParentIsNotListed)
{
    RwFrame *parent = Named(1.0f);
    RwFrame *child = Named(2.0f);
    RwFrameAddChild(parent, child);
    std::vector<RwUInt8> bytes = Write(child);
    // Outer header, struct header, a struct of 4 + 56 bytes and one empty extension chunk: 96
    // bytes. The size field at offset 4 leaves out the outer header and so holds 84.
    ASSERT_EQ(bytes.size(), 12u + 12u + 60u + 12u);
    EXPECT_EQ(U32At(bytes, 4), 12u + 60u + 12u);
    EXPECT_EQ(U32At(bytes, 16), 60u);
    // The child does have a parent, but that frame is outside the list and has no index, so the
    // record is written as a root.
    EXPECT_EQ(static_cast<RwInt32>(U32At(bytes, 28 + 48)), -1);
    RwFrameDestroyHierarchy(parent);
}

TEST_F(FrameList, ReadRootsAreMarkedSoTheirMatricesReachTheWorld)
{
    RwFrame *root = Named(5.0f);
    RwFrame *child = Named(1.0f);
    RwFrameAddChild(root, child);
    std::vector<RwUInt8> bytes = Write(root);
    RwFrameDestroyHierarchy(root);
    // Empties the dirty list, so that marks seen after the read were set by the read.
    _rwFrameSyncDirty();

    rwFrameList read;
    ASSERT_EQ(ReadChunk(bytes, &read), &read);
    EXPECT_EQ(RwFrameDirty(read.frames[0]), 0x03u);
    _rwFrameSyncDirty();
    // The child's world position is its own 1 plus the root's 5. That sum can appear only if the
    // root was queued for synchronisation when it was read.
    EXPECT_EQ(read.frames[1]->ltm.pos.x, 6.0f);
    EXPECT_EQ(read.frames[0]->ltm.pos.x, 5.0f);
    RwFrameDestroyHierarchy(read.frames[0]);
    _rwFrameListDeinitialize(&read);
}

TEST_F(FrameList, ReadMatricesKeepOrthonormalFlagsOnlyWhenTheRowsEarnThem)
{
    RwFrame *root = RwFrameCreate();
    const RwV3d axis = {1.0f, 1.0f, 0.0f};
    // A pure rotation keeps the rows at unit length and at right angles, so the first frame gets
    // its flags back. The second has a row of length 2 and must read as 0.
    RwFrameRotate(root, &axis, 40.0f, rwCOMBINEREPLACE);
    RwFrame *scaled = RwFrameCreate();
    const RwV3d scale = {1.0f, 2.0f, 1.0f};
    RwFrameScale(scaled, &scale, rwCOMBINEREPLACE);
    RwFrameAddChild(root, scaled);
    std::vector<RwUInt8> bytes = Write(root);
    RwFrameDestroyHierarchy(root);

    rwFrameList read;
    ASSERT_EQ(ReadChunk(bytes, &read), &read);
    EXPECT_EQ(read.frames[0]->matrix.flags, 3u);
    EXPECT_EQ(read.frames[1]->matrix.flags, 0u);
    RwFrameDestroyHierarchy(read.frames[0]);
    _rwFrameListDeinitialize(&read);
}

// A frame list chunk built by hand: header, struct of the given count and
// records, then the extension chunks.
struct Record
{
    RwInt32 parent;
    RwReal id;
};

Bytes Chunk(RwUInt32 count, const std::vector<Record> &records, int extensions, RwUInt32 structSize = 0,
            RwUInt32 stamp = 0x1400FFFFu)
{
    Bytes body;
    body.U32(count);
    for (const Record &r : records) {
        // Identity rows with the id as the x of the position, the same place where Id looks for
        // it.
        const RwReal rows[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, r.id, 0, 0};
        for (RwReal v : rows)
            body.U32(std::bit_cast<RwUInt32>(v));
        // Flags are written as 3 for all records, whatever their rows are.
        body.U32(static_cast<RwUInt32>(r.parent)).U32(3);
    }
    Bytes ext;
    for (int i = 0; i < extensions; i++)
        ext.Header(rwID_EXTENSION, 0);
    // Zero means the true size. Any other value goes into the struct header alone, while the outer
    // size is still computed from the real bytes, so a case can make the two disagree.
    const RwUInt32 size = structSize ? structSize : body.Size();
    Bytes out;
    out.Header(rwID_FRAMELIST, 12 + body.Size() + ext.Size(), stamp).Header(rwID_STRUCT, size, stamp);
    out.Append(body).Append(ext);
    return out;
}

TEST_F(FrameList, CorruptChunksAreRefusedAndLeaveNothingBehind)
{
    const std::vector<Record> three = {{-1, 1}, {0, 2}, {1, 3}};
    struct Case
    {
        const char *name;
        Bytes bytes;
    };
    // A parent index must be lower than the record's own, or -1 for a root. In the wrapping case
    // 0x04924925 * 56 is 4294967320, which is 24 in 32 bits, and the count's 4 bytes make 28. The
    // last case holds two separate trees when it runs out of data, so cleanup must reach further
    // than the tree under the first record.
    Case cases[] = {
        {"no frames", Chunk(0, {}, 0)},
        {"size larger than the count", Chunk(1, {{-1, 1}}, 1, 4 + 56 * 2)},
        {"size smaller than the count", Chunk(2, {{-1, 1}, {0, 2}}, 2, 4 + 56)},
        // 4 + 56n wraps to 28 in 32 bits: the size "matches" only there.
        {"count whose size wraps", Chunk(0x04924925u, {{-1, 1}}, 0, 28)},
        {"negative count", Chunk(0xFFFFFFFFu, {}, 0, 4)},
        {"parent is the record itself", Chunk(3, {{-1, 1}, {1, 2}, {1, 3}}, 3)},
        {"parent is a later record", Chunk(3, {{-1, 1}, {2, 2}, {1, 3}}, 3)},
        {"parent beyond the list", Chunk(3, {{-1, 1}, {0, 2}, {900, 3}}, 3)},
        {"records cut short", Chunk(3, {{-1, 1}, {0, 2}}, 0, 4 + 56 * 3)},
        {"an extension chunk missing", Chunk(3, three, 2)},
        {"a second root and no extensions", Chunk(3, {{-1, 1}, {-1, 2}, {0, 3}}, 0)},
    };
    TestMemory &memory = TestMemory::Get();
    for (Case &c : cases) {
        const size_t liveBefore = memory.live.size();
        // Starts with a non-null pointer and a count of 99, so the empty list seen afterwards must
        // have been written by the reader. Leaving these values would make the release below free
        // a block the list does not own.
        rwFrameList list = {reinterpret_cast<RwFrame **>(&memory), 99};
        EXPECT_EQ(ReadChunk(c.bytes.data, &list), nullptr) << c.name;
        EXPECT_EQ(list.frames, nullptr) << c.name;
        EXPECT_EQ(list.numFrames, 0) << c.name;
        EXPECT_EQ(memory.live.size(), liveBefore) << c.name;
        EXPECT_TRUE(DirtyRoots().empty()) << c.name;
        _rwFrameListDeinitialize(&list);  // harmless on the emptied list
    }
    // The same records, whole, read fine.
    Bytes good = Chunk(3, three, 3);
    rwFrameList list;
    ASSERT_EQ(ReadChunk(good.data, &list), &list);
    EXPECT_EQ(RwFrameCount(list.frames[0]), 3);
    RwFrameDestroyHierarchy(list.frames[0]);
    _rwFrameListDeinitialize(&list);
}

TEST_F(FrameList, ANewerStampIsRefusedBeforeAnyAllocation)
{
    Bytes chunk = Chunk(1, {{-1, 1}}, 1, 0, 0x1800FFFFu);  // version 0x36000
    // Only the struct is stamped newer: the outer header is found as usual.
    chunk.data[8] = 0xFF;
    chunk.data[9] = 0xFF;
    chunk.data[10] = 0x00;
    chunk.data[11] = 0x14;
    TestMemory &memory = TestMemory::Get();
    MemoryReader reader(chunk.data);
    ASSERT_TRUE(RwStreamFindChunk(reader.stream, rwID_FRAMELIST, nullptr, nullptr));
    // Counted after the stream is open and the chunk found, so allocations made for those steps do
    // not blur the result. The version has to be checked before the frame array is requested.
    const int allocations = memory.allocations;
    rwFrameList list;
    TakeError();
    EXPECT_EQ(_rwFrameListStreamRead(reader.stream, &list), nullptr);
    EXPECT_EQ(memory.allocations, allocations);
    EXPECT_EQ(TakeError().errorCode, E_RW_BADVERSION);
}

TEST_F(FrameList, RunningOutOfMemoryPartWayLeavesNothingBehind)
{
    Bytes chunk = Chunk(3, {{-1, 1}, {0, 2}, {0, 3}}, 3);
    TestMemory &memory = TestMemory::Get();
    // Static because the lambda below is passed as a plain function pointer and so cannot capture
    // a local.
    static int failAt;
    for (failAt = 1; failAt <= 4; failAt++) {  // the array, then each frame
        const int n = failAt;
        const size_t liveBefore = memory.live.size();
        rwFrameList list;
        TakeError();
        // The failure is armed once the stream stands inside the chunk. That makes allocation 1
        // the frame array and 2 to 4 the three frames; arming it sooner would count the stream's
        // own allocations.
        EXPECT_EQ(ReadChunk(chunk.data, &list, [] { TestMemory::Get().FailAllocation(failAt); }), nullptr) << n;
        memory.FailAllocation(0);
        EXPECT_EQ(memory.live.size(), liveBefore) << n;
        EXPECT_TRUE(DirtyRoots().empty()) << n;
        if (n == 1) {
            EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
        }
    }
    // And building a list to write fails the same way.
    RwFrame *f = RwFrameCreate();
    rwFrameList list;
    memory.FailAllocation(1);
    TakeError();
    EXPECT_EQ(_rwFrameListInitialize(&list, f), nullptr);
    // Eight bytes is an array of one frame pointer on a 64-bit build.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 8 bytes of memory"));
    memory.FailAllocation(0);
    RwFrameDestroy(f);
}

TEST_F(FrameList, AFailedWriteGivesNull)
{
    RwFrame *root = Named(1.0f);
    RwFrameAddChild(root, Named(2.0f));
    rwFrameList list;
    _rwFrameListInitialize(&list, root);
    // These are static for the same reason as above: the write callback takes no captures, yet has
    // to see both.
    static int writes;
    static int limit;
    // The callback accepts the given number of writes and then refuses. Limits 0 to 5 all fail, so
    // the failure falls on a different one of the first six writes in each pass, and all of them
    // must be reported.
    for (limit = 0; limit < 6; limit++) {
        writes = 0;
        RwStreamCustom callbacks{nullptr, nullptr,
                                 [](void *, const void *, RwUInt32) -> RwBool { return writes++ < limit; },
                                 nullptr, nullptr};
        RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &callbacks);
        EXPECT_EQ(_rwFrameListStreamWrite(&list, stream), nullptr) << limit;
        RwStreamClose(stream, nullptr);
    }
    _rwFrameListDeinitialize(&list);
    RwFrameDestroyHierarchy(root);
}

} // namespace
