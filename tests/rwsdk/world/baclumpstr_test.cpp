// The clump and atomic chunks: reading members with their frames and shared
// geometries, the old clump struct, geometries carried by atomics, the
// right-to-render sub-chunk and its rights callback, every malformed input
// (each failing with nothing left behind), out-of-memory at every allocation,
// sizes against the bytes written over random clumps, and the reversal a
// write -> read -> write round trip gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "debug_recorder.h"
#include "rpworldpriv.h"
#include "test_memory.h"
#include "world_chunk_builder.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// A test plug-in on atomics whose rights callback records what it is given.
constexpr RwUInt32 kRightsPluginID = 0xFF73;
// Filled by the callback registered below. Tests clear it before a read whose calls they check.
// The atomic pointers are kept only to be compared, as the atomics may be destroyed while the
// entries remain.
std::vector<std::pair<RpAtomic *, RwUInt32>> s_Rights;

// Runs as the fixture's BeforeOpen hook, because RenderWare takes plug-in registrations only
// before the engine is opened. The world plug-in goes first, since atomics must exist as a type
// before they can be extended; a failing step stops the rest and returns false.
bool AttachWorldAndRights()
{
    if (!RpWorldPluginAttach())
        return false;
    // Zero bytes and no constructor, destructor or copy callback: the registration only makes the
    // id known on atomics. A negative result is the failure value, while 0 or more is accepted.
    if (RpAtomicRegisterPlugin(0, kRightsPluginID, nullptr, nullptr, nullptr) < 0)
        return false;
    // The lambda captures nothing, so that it converts to the plain function pointer the toolkit
    // takes. This is why its record goes to a namespace variable.
    return RpAtomicSetStreamRightsCallBack(kRightsPluginID,
                                           [](void *object, RwInt32, RwInt32, RwUInt32 data) -> RwBool {
                                               s_Rights.emplace_back(static_cast<RpAtomic *>(object), data);
                                               return TRUE;
                                           }) >= 0;
}

// RwErrorGet also clears the record. As the first error recorded is the one kept, tests call this
// between reads so that one case's error does not hide the next one's.
RwError TakeError()
{
    RwError error{};
    RwErrorGet(&error);
    return error;
}

// A one-triangle geometry told apart by its sphere's radius.
GeometryDesc SmallGeometry(RwReal radius)
{
    GeometryDesc g;
    g.format = rpGEOMETRYPOSITIONS;
    g.numVertices = 3;
    // The element is written without a resize, so a GeometryDesc has to start with at least one
    // morph target.
    g.morphTargets[0].sphere.radius = radius;
    g.morphTargets[0].positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g.triangles = {{0, 1, 2, 0}};
    g.materials = {MaterialDesc{}};
    return g;
}

// Two frames, two geometries (radius 1 and 2), atomics on (frame 1, geometry 0) with flags 0x01 and
// (frame 0, geometry 0) with flags 0x04, a light on frame 1.
ClumpDesc SmallClump()
{
    // Frame and geometry indices not set here keep their default of 0. No atomic refers to the
    // second geometry, which lets the tests see that an unused list entry is released. The table
    // tests change one aspect of this clump at a time, so a change here shifts their expected
    // flags, counts and limits.
    ClumpDesc c;
    c.frames = {FrameDesc{}, FrameDesc{}};
    c.frames[1].parent = 0;
    c.frames[1].pos = {0, 5, 0};
    c.geometries = {SmallGeometry(1.0f), SmallGeometry(2.0f)};
    c.atomics.resize(2);
    c.atomics[0].frameIndex = 1;
    c.atomics[0].flags = 0x01;
    c.atomics[1].flags = 0x04;
    c.lights.resize(1);
    c.lights[0].frameIndex = 1;
    return c;
}

// The chunk header is dropped because RpClumpStreamRead expects the caller to have read it already
// and starts at the clump's struct.
std::vector<RwUInt8> ClumpBytes(const ClumpDesc &desc)
{
    ChunkWriter out;
    WriteClump(out, desc);
    return ChunkContents(out.bytes);
}

// The clump read from contents (after the chunk header).
RpClump *ReadClump(std::vector<RwUInt8> contents)
{
    // The parameter is a copy owned by this call, so the bytes outlive the reader and its stream.
    MemoryReader reader(contents);
    return RpClumpStreamRead(reader.stream);
}

// Gives the atomics in list order, which is the reverse of the order they were added in; several
// tests rely on this to check ordering.
std::vector<RpAtomic *> Atomics(RpClump *clump)
{
    std::vector<RpAtomic *> seen;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic *atomic, void *data) {
            // The vector comes in through the data pointer. Returning the atomic matters: a null
            // return would end the walk early.
            static_cast<std::vector<RpAtomic *> *>(data)->push_back(atomic);
            return atomic;
        },
        &seen);
    return seen;
}

// Flags serve as the atomics' identity: pointers change over a write and a read, flags do not, so
// lists can be compared by them.
std::vector<RwUInt32> FlagsOf(RpClump *clump)
{
    std::vector<RwUInt32> flags;
    for (RpAtomic *atomic : Atomics(clump))
        flags.push_back(RpAtomicGetFlags(atomic));
    return flags;
}

// The whole chunk written by the clump writer; empty when the write fails.
std::vector<RwUInt8> WriteClumpChunk(RpClump *clump)
{
    MemoryWriter writer;
    if (!RpClumpStreamWrite(clump, writer.stream))
        return {};
    return writer.Finish();
}

// Each test runs with the engine started by WorldTest and both plug-ins attached. The suite is
// parameterised by engine mode, see the instantiation at the end.
class ClumpStreamTest : public WorldTest
{
  protected:
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndRights; }
    void SetUp() override
    {
        s_Rights.clear();
        WorldTest::SetUp();
        // Drops any error recorded during start-up, so that the first error a test takes comes
        // from its own calls.
        TakeError();
    }
};

TEST_P(ClumpStreamTest, AClumpReadsItsMembersLatestFirstSharingTheirGeometry)
{
    RpClump *clump = ReadClump(ClumpBytes(SmallClump()));
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOERROR);
    RwFrame *root = RpClumpGetFrame(clump);
    ASSERT_NE(root, nullptr);
    // The count includes the root itself: root plus one child.
    EXPECT_EQ(RwFrameCount(root), 2);

    const std::vector<RpAtomic *> atomics = Atomics(clump);
    ASSERT_EQ(atomics.size(), 2u);
    // Stored as 0x01 then 0x04. Each atomic read is put at the head of the clump's list, so the
    // walk meets 0x04 first.
    EXPECT_EQ(RpAtomicGetFlags(atomics[0]), 0x04u) << "the last in the stream comes first";
    EXPECT_EQ(RpAtomicGetFlags(atomics[1]), 0x01u);
    EXPECT_EQ(RpAtomicGetFrame(atomics[0]), root);
    EXPECT_EQ(RwFrameGetParent(RpAtomicGetFrame(atomics[1])), root);
    RpGeometry *geometry = RpAtomicGetGeometry(atomics[0]);
    EXPECT_EQ(RpAtomicGetGeometry(atomics[1]), geometry);
    // One reference per atomic. A count of 3 would mean that the reader had kept the reference its
    // geometry list held while reading.
    EXPECT_EQ(geometry->refCount, 2) << "the unused geometry of the list is gone (tear-down checks)";
    // Radius 1 belongs to geometry 0 of the list, so this shows that the index picked the right
    // entry.
    EXPECT_EQ(RpAtomicGetBoundingSphere(atomics[0])->radius, 1.0f);

    // Checked before the walk, because the expectation inside the callback would pass unnoticed if
    // there were no light to visit.
    EXPECT_EQ(RpClumpGetNumLights(clump), 1);
    RpClumpForAllLights(
        clump,
        [](RpLight *light, void *data) {
            EXPECT_EQ(RwFrameGetParent(RpLightGetFrame(light)), static_cast<RwFrame *>(data));
            return light;
        },
        root);
    RpClumpDestroy(clump);
}

// Variations that must still give a clump. Each case changes a fresh SmallClump, then compares the
// recorded error, the flags in list order and the number of lights.
TEST_P(ClumpStreamTest, OldStructsAtomicStructsAndCountsReadAsStored)
{
    struct Case
    {
        const char *what;
        std::function<void(ClumpDesc &)> change;
        std::vector<RwUInt32> flags;   // of the atomics read, in list order
        RwInt32 lights;
        RwInt32 errorCode;             // left recorded by a successful read
    };
    // The old struct holds only the atomic count, so the stored light is left unread and a version
    // error stays recorded although the read succeeds. Surplus struct bytes are skipped. Flags
    // keep their low byte: 0x1234 & 0xFF = 0x34.
    const Case cases[] = {
        {"old struct: lights not read", [](ClumpDesc &c) { c.structVersion = 0x33000; }, {0x04, 0x01}, 0,
         E_RW_BADVERSION},
        {"struct longer than its form", [](ClumpDesc &c) { c.structSize = 20; }, {0x04, 0x01}, 1, E_RW_NOERROR},
        {"12-byte atomic struct", [](ClumpDesc &c) { c.atomics[1].structSize = 12; }, {0x04, 0x01}, 1, E_RW_NOERROR},
        {"24-byte atomic struct", [](ClumpDesc &c) { c.atomics[1].structSize = 24; }, {0x04, 0x01}, 1, E_RW_NOERROR},
        {"flags above 0xFF", [](ClumpDesc &c) { c.atomics[1].flags = 0x1234; }, {0x34, 0x01}, 1, E_RW_NOERROR},
        {"negative counts",
         [](ClumpDesc &c) {
             // With setCounts the numbers below are stored in place of the real member counts.
             // Negative counts act as zero, so the result is a valid clump without members.
             c.setCounts = true;
             c.numAtomics = -1;
             c.numLights = -5;
             c.numCameras = -1;
             c.atomics.clear();
             c.lights.clear();
         },
         {}, 0, E_RW_NOERROR},
        {"empty geometry list: atomics carry theirs",
         [](ClumpDesc &c) {
             // An empty list switches the reader to geometries stored inside the atomics. Index 7
             // would be out of range for a list, so success shows that it is not looked at in this
             // form.
             c.geometries.clear();
             for (AtomicDesc &a : c.atomics)
             {
                 a.withGeometry = true;
                 a.geometry = SmallGeometry(3.0f);
                 a.geometryIndex = 7;   // no meaning without a list
             }
         },
         {0x04, 0x01}, 1, E_RW_NOERROR},
    };
    for (const Case &c : cases)
    {
        ClumpDesc desc = SmallClump();
        c.change(desc);
        RpClump *clump = ReadClump(ClumpBytes(desc));
        ASSERT_NE(clump, nullptr) << c.what;
        // The error is taken before the other checks and even after a successful read, since the
        // old struct's case leaves one that would otherwise reach the next case.
        EXPECT_EQ(TakeError().errorCode, c.errorCode) << c.what;
        EXPECT_EQ(FlagsOf(clump), c.flags) << c.what;
        EXPECT_EQ(RpClumpGetNumLights(clump), c.lights) << c.what;
        RpClumpDestroy(clump);
    }
}

// Each case breaks one thing in an otherwise valid clump, and the read must return null with the
// expected first error. The breaks come at different depths, so the reader has to undo frames,
// geometries and members it has already built.
TEST_P(ClumpStreamTest, MalformedClumpsFailWithNothingLeft)
{
    struct Case
    {
        const char *what;
        std::function<void(ClumpDesc &)> breakIt;
        RwInt32 errorCode;   // the first recorded: a deeper one (the end of the stream met by a chunk
                             // search, an old version's warning) comes before the reader's own
    };
    // With two frames and two geometries the valid indices are 0 and 1, so 2 is the first bad
    // value, and 0xFFFFFFFF covers an index that is -1 when taken as signed. The current struct is
    // three words, 12 bytes, so 8 is too short.
    const Case cases[] = {
        {"struct shorter than its form", [](ClumpDesc &c) { c.structSize = 8; }, E_RW_READ},
        {"old struct shorter than 4", [](ClumpDesc &c) {
             // The old form needs one 4-byte word and 3 bytes fall short of it. The version error
             // is recorded first, so it is the one reported, not the short read.
             c.structVersion = 0x33000;
             c.structSize = 3;
         }, E_RW_BADVERSION},
        {"no frames", [](ClumpDesc &c) { c.frames.clear(); }, E_RW_READ},
        {"atomic frame index at the count", [](ClumpDesc &c) { c.atomics[0].frameIndex = 2; }, E_RW_READ},
        {"atomic frame index far out", [](ClumpDesc &c) { c.atomics[1].frameIndex = 0xFFFFFFFF; }, E_RW_READ},
        {"geometry index at the count", [](ClumpDesc &c) { c.atomics[1].geometryIndex = 2; }, E_RW_READ},
        {"light frame index at the count", [](ClumpDesc &c) { c.lights[0].frameIndex = 2; }, E_RW_READ},
        {"light frame index negative", [](ClumpDesc &c) { c.lights[0].frameIndex = 0xFFFFFFFF; }, E_RW_READ},
        {"no geometry list", [](ClumpDesc &c) { c.withGeometryList = false; }, E_RW_ENDOFSTREAM},
        {"geometry count beyond the list", [](ClumpDesc &c) {
             // The list stores two geometries but its header claims 1000.
             c.setGeometryCount = true;
             c.geometryCount = 1000;
         }, E_RW_READ},
        {"empty geometry list, atomic without one", [](ClumpDesc &c) {
             // Only the first atomic gets a geometry of its own, so the second has none, neither
             // in a list nor in itself.
             c.geometries.clear();
             c.atomics[0].withGeometry = true;
         }, E_RW_ENDOFSTREAM},
        {"more atomics counted than stored", [](ClumpDesc &c) {
             // Two atomics are stored. The light is removed too, so the search for a third atomic
             // meets nothing but the end of the stream.
             c.setCounts = true;
             c.numAtomics = 3;
             c.numLights = 0;
             c.lights.clear();
         }, E_RW_ENDOFSTREAM},
        {"more lights counted than stored", [](ClumpDesc &c) {
             c.setCounts = true;
             c.numAtomics = 2;
             c.numLights = 2;
         }, E_RW_ENDOFSTREAM},
        {"camera counted, none stored", [](ClumpDesc &c) {
             c.setCounts = true;
             c.numAtomics = 2;
             c.numLights = 1;
             c.numCameras = 1;
         }, E_RW_ENDOFSTREAM},
    };
    for (const Case &c : cases)
    {
        ClumpDesc desc = SmallClump();
        c.breakIt(desc);
        EXPECT_EQ(ReadClump(ClumpBytes(desc)), nullptr) << c.what;
        const RwError error = TakeError();
        EXPECT_EQ(error.errorCode, c.errorCode) << c.what;
    }

    // Cut anywhere, a clump fails.
    const std::vector<RwUInt8> whole = ClumpBytes(SmallClump());
    // Runs from the empty stream up to one byte short of the whole. All of these must fail, so the
    // reader may not accept a clump whose last chunk is incomplete.
    for (size_t length = 0; length < whole.size(); length++)
    {
        EXPECT_EQ(ReadClump(std::vector<RwUInt8>(whole.begin(), whole.begin() + static_cast<long>(length))),
                  nullptr)
            << length;
        TakeError();
    }
}

// The struct's counts alone: the form the version asks for, the bytes taken including the header.
TEST_P(ClumpStreamTest, ChunkInfoReadsTheStructInItsVersionsForm)
{
    struct Case
    {
        const char *what;
        RwUInt32 version;
        // -1 leaves the struct at the natural size of its version.
        RwInt64 structSize;
        bool read;
        RpClumpChunkInfo info;
        RwInt32 bytesRead;
    };
    // bytesRead is the 12-byte chunk header plus the struct: 12 + 12 = 24 for three counts, 12 + 4
    // = 16 for the old single count, and 12 + 20 = 32 when the struct is longer, because the
    // surplus is skipped and counted.
    const Case cases[] = {
        {"current", 0x35000, -1, true, {2, 1, 0}, 24},
        {"old: atomics only", 0x33000, -1, true, {2, 0, 0}, 16},
        {"longer than its form", 0x35000, 20, true, {2, 1, 0}, 32},
        {"shorter than its form", 0x35000, 8, false, {}, 0},
    };
    for (const Case &c : cases)
    {
        ClumpDesc desc = SmallClump();
        desc.structVersion = c.version;
        desc.structSize = c.structSize;
        std::vector<RwUInt8> contents = ClumpBytes(desc);
        MemoryReader reader(contents);
        // Values that no case expects, so a count left unwritten shows up. The old form must set
        // lights and cameras to 0, not merely leave them alone.
        RpClumpChunkInfo info = {-7, -7, -7};
        RwInt32 bytesRead = -1;
        const bool read = _rpClumpChunkInfoRead(reader.stream, &info, &bytesRead) != nullptr;
        TakeError();
        EXPECT_EQ(read, c.read) << c.what;
        // After a failure the counts and bytesRead are not checked; callers should not rely on
        // them.
        if (!read)
            continue;
        EXPECT_EQ(info.numAtomics, c.info.numAtomics) << c.what;
        EXPECT_EQ(info.numLights, c.info.numLights) << c.what;
        EXPECT_EQ(info.numCameras, c.info.numCameras) << c.what;
        EXPECT_EQ(bytesRead, c.bytesRead) << c.what;
        // The stream must stand just behind the struct, where the next chunk begins, and agree
        // with the number reported.
        EXPECT_EQ(reader.Offset(), static_cast<RwUInt32>(c.bytesRead)) << c.what;
    }
}

// A geometry count the list's bytes cannot hold is refused before room for its pointers is
// asked for (a fuzzed 828-byte file counting 0x0BFFFFFF geometries took 1.5 GB for a moment).
TEST_P(ClumpStreamTest, AGeometryCountItsListCannotHoldTakesNoRoomForIt)
{
    if (GetParam() != kPlainMode)
        GTEST_SKIP() << "allocations are counted in the plain mode";
    // With 8-byte pointers the first count would ask for 0x0BFFFFFF * 8 bytes, about 1.5 GB. The
    // second is the largest signed count, whose pointer array size no longer fits in 32 bits.
    for (const RwInt32 count : {0x0BFFFFFF, 0x7FFFFFFF})
    {
        ClumpDesc desc = SmallClump();
        desc.setGeometryCount = true;
        desc.geometryCount = count;
        const std::vector<RwUInt8> bytes = ClumpBytes(desc);
        // Cleared after the bytes are built, so the sizes looked at below are those of the read.
        TestMemory::Get().sizes.clear();
        EXPECT_EQ(ReadClump(bytes), nullptr) << count;
        EXPECT_EQ(TakeError().errorCode, E_RW_READ) << count;
        // Not one request may reach 1 MiB. The null result alone would not show this, since a huge
        // request could be made, then released on failure.
        for (const size_t size : TestMemory::Get().sizes)
            EXPECT_LT(size, size_t{1} << 20) << count;
    }
}

TEST_P(ClumpStreamTest, RunningOutOfMemoryAnywhereInAReadLeavesNothing)
{
    if (GetParam() != kPlainMode)
        GTEST_SKIP() << "allocations are counted in the plain mode";
    const std::vector<RwUInt8> bytes = ClumpBytes(SmallClump());
    // Fails the first allocation, then the second, and so on, with a new read each time. If a read
    // makes 40 allocations, n = 41 is never reached by it, the read succeeds and the loop ends.
    for (int n = 1;; n++)
    {
        TestMemory::Get().FailAllocation(n);
        RpClump *clump = ReadClump(bytes);
        // Disarmed at once, so that a failure still pending cannot hit the clean-up or the next
        // test.
        TestMemory::Get().FailAllocation(0);
        TakeError();
        if (clump)
        {
            RpClumpDestroy(clump);
            break;
        }
        // Stops the loop if the read never succeeds for some other reason.
        ASSERT_LT(n, 1000);
    }
}

// --- Writing ---

class ClumpBuilder
{
  public:
    // Starts a clump with a root frame and no members. There is no destructor: the test owns the
    // clump and destroys it itself, which takes the frame hierarchy with it.
    ClumpBuilder()
    {
        clump = RpClumpCreate();
        root = RwFrameCreate();
        RpClumpSetFrame(clump, root);
    }
    // The new frame hangs below the root, as it must: the writer refuses a member whose frame is
    // not in the clump's hierarchy.
    RwFrame *Child()
    {
        RwFrame *frame = RwFrameCreate();
        RwFrameAddChild(root, frame);
        return frame;
    }
    // Without a frame given, the atomic gets a new child of the root. The atomic takes its own
    // reference to the geometry and the caller keeps its own, so the caller still has to destroy
    // the geometry. The latest atomic added is the first in the list.
    RpAtomic *Atomic(RpGeometry *geometry, RwUInt32 flags, RwFrame *frame = nullptr)
    {
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetFrame(atomic, frame ? frame : Child());
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpAtomicSetFlags(atomic, flags);
        RpClumpAddAtomic(clump, atomic);
        return atomic;
    }
    RpClump *clump;
    RwFrame *root;
};

// The caller owns the one reference returned. There are no triangles and the vertex positions are
// not filled in, as only the radius is used to tell geometries apart.
RpGeometry *NewGeometry(RwReal radius)
{
    RpGeometry *geometry = RpGeometryCreate(3, 0, rpGEOMETRYPOSITIONS);
    // RpGeometryCreate returns the geometry locked for editing; it has to be unlocked before it is
    // used.
    RpGeometryUnlock(geometry);
    geometry->morphTarget[0].boundingSphere.radius = radius;
    return geometry;
}

TEST_P(ClumpStreamTest, SharedGeometriesAreWrittenOnceAndReadBackShared)
{
    RpGeometry *shared = NewGeometry(1.0f);
    ClumpBuilder b;
    b.Atomic(shared, 0x01);
    b.Atomic(shared, 0x05);
    const std::vector<RwUInt8> bytes = WriteClumpChunk(b.clump);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(WordAt(bytes, 0), static_cast<RwUInt32>(rwID_CLUMP));
    // The three header words are the chunk id at 0, the size at 4 and the version stamp at 8. The
    // size leaves out the 12 header bytes, hence the + 12 in the next check.
    EXPECT_EQ(WordAt(bytes, 4), RpClumpStreamGetSize(b.clump));
    EXPECT_EQ(WordAt(bytes, 4) + 12u, bytes.size());
    size_t geometryChunks = 0;
    // Chunks are found by scanning word by word instead of parsing the nesting. Asking for the
    // stamp two words after the id keeps ordinary data equal to the id from being counted.
    for (size_t i = 0; i + 12 <= bytes.size(); i += 4)
        if (WordAt(bytes, i) == rwID_GEOMETRY && WordAt(bytes, i + 8) == kCurrentStamp)
            geometryChunks++;
    EXPECT_EQ(geometryChunks, 1u);

    RpClump *read = ReadClump(ChunkContents(bytes));
    ASSERT_NE(read, nullptr);
    const std::vector<RpAtomic *> atomics = Atomics(read);
    ASSERT_EQ(atomics.size(), 2u);
    EXPECT_EQ(RpAtomicGetGeometry(atomics[0]), RpAtomicGetGeometry(atomics[1]));
    EXPECT_EQ(RpAtomicGetGeometry(atomics[0])->refCount, 2);
    RpClumpDestroy(read);
    RpClumpDestroy(b.clump);
    RpGeometryDestroy(shared);
}

// The sub-chunk is written only if the atomic has a pipeline whose plug-in id is not 0. Each case
// checks the written layout, then reads it back to see whether the rights callback is called.
TEST_P(ClumpStreamTest, TheRightToRenderSubChunkFollowsThePipelinesPlugIn)
{
    RpGeometry *geometry = NewGeometry(1.0f);
    RxPipeline *pipeline = RxPipelineCreate();
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);

    struct Case
    {
        const char *what;
        RxPipeline *pipeline;
        RwUInt32 pluginId;
        bool subChunk;
    };
    const Case cases[] = {
        {"no pipeline", nullptr, 0, false},
        {"pipeline of plug-in 0", pipeline, 0, false},
        {"pipeline of a plug-in", pipeline, kRightsPluginID, true},
    };
    for (const Case &c : cases)
    {
        pipeline->pluginId = c.pluginId;
        pipeline->pluginValue = 0x77;
        RpAtomicSetPipeline(atomic, c.pipeline);
        MemoryWriter writer;
        ASSERT_NE(RpAtomicStreamWrite(atomic, writer.stream), nullptr) << c.what;
        const std::vector<RwUInt8> bytes = writer.Finish();
        EXPECT_EQ(WordAt(bytes, 4), RpAtomicStreamGetSize(atomic)) << c.what;
        EXPECT_EQ(WordAt(bytes, 4) + 12u, bytes.size()) << c.what;
        // The extension chunk ends the atomic: its size says whether the sub-chunk is there.
        const size_t extensionSize = c.subChunk ? 20 : 0;
        ASSERT_GE(bytes.size(), 12 + extensionSize);
        const size_t extension = bytes.size() - 12 - extensionSize;
        EXPECT_EQ(WordAt(bytes, extension), static_cast<RwUInt32>(rwID_EXTENSION)) << c.what;
        EXPECT_EQ(WordAt(bytes, extension + 4), extensionSize) << c.what;

        s_Rights.clear();
        std::vector<RwUInt8> contents = ChunkContents(bytes);
        MemoryReader reader(contents);
        RpAtomic *read = RpAtomicStreamRead(reader.stream);
        ASSERT_NE(read, nullptr) << c.what;
        // An atomic read on its own has no frame; in a clump, the clump reader assigns it from the
        // stored index.
        EXPECT_EQ(RpAtomicGetFrame(read), nullptr);
        EXPECT_EQ(RpAtomicGetGeometry(read)->refCount, 1) << c.what;
        // Comparing the whole vector demands exactly one call, given the very atomic the read
        // returns and the pipeline's value 0x77.
        if (c.subChunk)
            EXPECT_EQ(s_Rights, (std::vector<std::pair<RpAtomic *, RwUInt32>>{{read, 0x77u}})) << c.what;
        else
            EXPECT_TRUE(s_Rights.empty()) << c.what;
        RpAtomicDestroy(read);
    }

    // A 4-byte sub-chunk carries the id only: the callback gets data 0.
    AtomicDesc desc;
    desc.withGeometry = true;
    desc.geometry = SmallGeometry(1.0f);
    ChunkWriter sub;
    sub.Begin(rwID_RIGHTTORENDER).U32(kRightsPluginID).End();
    desc.extension = sub.bytes;
    ChunkWriter out;
    WriteAtomic(out, desc);
    std::vector<RwUInt8> contents = ChunkContents(out.bytes);
    MemoryReader reader(contents);
    s_Rights.clear();
    RpAtomic *read = RpAtomicStreamRead(reader.stream);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(s_Rights, (std::vector<std::pair<RpAtomic *, RwUInt32>>{{read, 0u}}));
    RpAtomicDestroy(read);

    // The atomic goes first, since after the last case it still refers to the pipeline, and to the
    // geometry.
    RpAtomicDestroy(atomic);
    RxPipelineDestroy(pipeline);
    RpGeometryDestroy(geometry);
}

TEST_P(ClumpStreamTest, AMemberFrameOutsideTheHierarchyFailsTheWrite)
{
    RpGeometry *geometry = NewGeometry(1.0f);
    // A frame with no parent, so it is in no clump's hierarchy. It outlives both clumps built
    // below and is destroyed by the test, as destroying a clump only takes frames under its root.
    RwFrame *stranger = RwFrameCreate();
    struct Case
    {
        const char *what;
        bool light;
    };
    for (const Case &c : {Case{"light", true}, Case{"atomic", false}})
    {
        ClumpBuilder b;
        // A valid atomic comes along in both cases, so the failure has to come from the stranger's
        // member.
        b.Atomic(geometry, 0x05);
        if (c.light)
        {
            RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
            RpLightSetFrame(light, stranger);
            RpClumpAddLight(b.clump, light);
        }
        else
            b.Atomic(geometry, 0x05, stranger);
        EXPECT_TRUE(WriteClumpChunk(b.clump).empty()) << c.what;
        RpClumpDestroy(b.clump);
    }
    RwFrameDestroy(stranger);
    RpGeometryDestroy(geometry);
}

// Random clumps with lights, cameras and shared geometries: the size is what the writer
// writes, and a read gives the members back.
TEST_P(ClumpStreamTest, SizesEqualTheBytesWrittenForRandomClumps)
{
    // A fixed seed lets a failing round be repeated. The draws inside one call's arguments have no
    // fixed order, so another compiler may build other clumps from it.
    std::mt19937 random(24);
    for (int round = 0; round < 25; round++)
    {
        std::vector<RpGeometry *> geometries;
        // From 1 to 4, never 0, because the atomics pick one by a modulo of the list's size.
        const int numGeometries = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < numGeometries; i++)
            geometries.push_back(NewGeometry(1.0f + static_cast<RwReal>(i)));
        ClumpBuilder b;
        // Starting with the root keeps the list from being empty, and picking parents from it
        // gives trees of varying depth.
        std::vector<RwFrame *> frames = {b.root};
        for (int i = static_cast<int>(random() % 6); i > 0; i--)
        {
            RwFrame *frame = RwFrameCreate();
            RwFrameAddChild(frames[random() % frames.size()], frame);
            frames.push_back(frame);
        }
        // 0 is possible here, as it is for lights and cameras, so clumps lacking some kind of
        // member are covered too.
        const int numAtomics = static_cast<int>(random() % 6);
        for (int i = 0; i < numAtomics; i++)
            b.Atomic(geometries[random() % geometries.size()], random() & 0xFF, frames[random() % frames.size()]);
        const int numLights = static_cast<int>(random() % 3);
        for (int i = 0; i < numLights; i++)
        {
            RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
            RpLightSetFrame(light, frames[random() % frames.size()]);
            RpClumpAddLight(b.clump, light);
        }
        const int numCameras = static_cast<int>(random() % 3);
        for (int i = 0; i < numCameras; i++)
        {
            RwCamera *camera = RwCameraCreate();
            RwCameraSetFrame(camera, frames[random() % frames.size()]);
            RpClumpAddCamera(b.clump, camera);
        }
        // Gives up the test's references. A geometry that no atomic picked is freed here, the
        // others live on through their atomics, so the vector must not be used afterwards.
        for (RpGeometry *geometry : geometries)
            RpGeometryDestroy(geometry);

        const std::vector<RwUInt8> bytes = WriteClumpChunk(b.clump);
        ASSERT_FALSE(bytes.empty()) << round;
        EXPECT_EQ(RpClumpStreamGetSize(b.clump) + 12u, bytes.size()) << round;
        EXPECT_EQ(WordAt(bytes, 4) + 12u, bytes.size()) << round;
        // Written alone, an atomic carries its geometry, unlike in a clump where it refers to the
        // list, so its size is checked separately.
        for (RpAtomic *atomic : Atomics(b.clump))
        {
            MemoryWriter writer;
            ASSERT_NE(RpAtomicStreamWrite(atomic, writer.stream), nullptr);
            EXPECT_EQ(RpAtomicStreamGetSize(atomic) + 12u, writer.Finish().size()) << round;
        }

        RpClump *read = ReadClump(ChunkContents(bytes));
        ASSERT_NE(read, nullptr) << round;
        EXPECT_EQ(RpClumpGetNumAtomics(read), numAtomics) << round;
        EXPECT_EQ(RpClumpGetNumLights(read), numLights) << round;
        EXPECT_EQ(RpClumpGetNumCameras(read), numCameras) << round;
        // The whole hierarchy must come back, including frames that no member uses.
        EXPECT_EQ(RwFrameCount(RpClumpGetFrame(read)), static_cast<RwInt32>(frames.size())) << round;
        RpClumpDestroy(read);
        RpClumpDestroy(b.clump);
    }
}

// Write -> read -> write: the second write lists the members reversed, with the geometry list in
// the order of first use by the reversed atomics.
TEST_P(ClumpStreamTest, ARoundTripReversesTheMembers)
{
    RpGeometry *first = NewGeometry(1.0f);
    RpGeometry *second = NewGeometry(2.0f);
    ClumpBuilder b;
    b.Atomic(first, 0x01);
    b.Atomic(second, 0x04);
    b.Atomic(second, 0x05);   // listed 0x05, 0x04, 0x01: the geometry list is second, first
    for (RwReal radius : {10.0f, 20.0f})
    {
        RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
        RpLightSetRadius(light, radius);
        RpLightSetFrame(light, b.root);
        RpClumpAddLight(b.clump, light);
    }

    // The list 0x05, 0x04, 0x01 is written in that order, and reading puts each atomic at the
    // head, giving 0x01, 0x04, 0x05. A second round trip restores the first order.
    RpClump *once = ReadClump(ChunkContents(WriteClumpChunk(b.clump)));
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(FlagsOf(once), (std::vector<RwUInt32>{0x01, 0x04, 0x05}));
    RpClump *twice = ReadClump(ChunkContents(WriteClumpChunk(once)));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(FlagsOf(twice), (std::vector<RwUInt32>{0x05, 0x04, 0x01}));

    // The second write's geometry list follows the reversed atomics: first, then second.
    const std::vector<RwUInt8> again = WriteClumpChunk(once);
    std::vector<RwReal> radii;
    for (size_t i = 0; i + 12 <= again.size(); i += 4)
        if (WordAt(again, i) == rwID_GEOMETRY && WordAt(again, i + 8) == kCurrentStamp)
        {
            // Chunk and struct headers, format and three counts, the sphere's centre.
            const RwUInt32 bits = WordAt(again, i + 12 + 12 + 16 + 12);
            RwReal radius;
            // Copies the bits into the float, as a pointer cast would break the aliasing rules.
            std::memcpy(&radius, &bits, sizeof(radius));
            radii.push_back(radius);
        }
    // Three atomics but two entries: the geometry shared by 0x04 and 0x05 is listed once, at its
    // first use.
    EXPECT_EQ(radii, (std::vector<RwReal>{1.0f, 2.0f}));

    std::vector<RwReal> lightRadii;
    RpClumpForAllLights(
        once,
        [](RpLight *light, void *data) {
            static_cast<std::vector<RwReal> *>(data)->push_back(RpLightGetRadius(light));
            return light;
        },
        &lightRadii);
    // Lights reverse as well: added as 10 then 20, listed 20, 10, and after one round trip 10, 20.
    EXPECT_EQ(lightRadii, (std::vector<RwReal>{10.0f, 20.0f}));

    RpClumpDestroy(twice);
    RpClumpDestroy(once);
    RpClumpDestroy(b.clump);
    RpGeometryDestroy(first);
    RpGeometryDestroy(second);
}

// Runs each test once per engine mode. The two tests that depend on allocations skip themselves
// outside the plain mode.
INSTANTIATE_TEST_SUITE_P(Modes, ClumpStreamTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
