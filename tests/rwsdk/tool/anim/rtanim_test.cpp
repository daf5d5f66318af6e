// The scheme registry, animations and the animation chunk: registration
// limits, creation, reading and writing files, and every malformed chunk
// refused without a leak.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "anim_fixture.h"

namespace ostelin::test
{
namespace
{

using AnimationTest = AnimTest;

// The test depends on the value scheme that SetUp registered: it is the duplicate in the first
// step and one of the sixteen entries in the last.
TEST_F(AnimationTest, RegistryRefusesAFullTableDuplicatesAndNegativeSizes)
{
    RtAnimInterpolatorInfo info = ValueSchemeInfo();
    EXPECT_FALSE(RtAnimRegisterInterpolationScheme(&info));
    EXPECT_EQ(TakeError(), E_RT_ANIM_INTERP_IDINUSE);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR,
                                         "E_RT_ANIM_INTERP_IDINUSE : Interpolation scheme ID already in use."));

    // With an unused ID, the negative size is the one reason left to refuse the record.
    info.typeID = 100;
    info.animKeyFrameSize = -1;
    EXPECT_FALSE(RtAnimRegisterInterpolationScheme(&info));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "interpInfo->animKeyFrameSize >= 0"));
    // The first size is made valid again, so that the second refusal can come from the
    // interpolated frame size alone.
    info.animKeyFrameSize = sizeof(ValueKeyFrame);
    info.interpKeyFrameSize = -8;
    EXPECT_FALSE(RtAnimRegisterInterpolationScheme(&info));
    // Neither refused record may leave an entry behind. The lookup of an unknown ID also records
    // an error of its own, which the next line takes.
    EXPECT_EQ(RtAnimGetInterpolatorInfo(100), nullptr);
    EXPECT_EQ(TakeError(), E_RT_ANIM_INTERP_IDUNKNOWN);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RT_ANIM_INTERP_IDUNKNOWN : Unregistered interpolation scheme ID."));

    // The value scheme holds one entry; fifteen more fill the table.
    info = ValueSchemeInfo();
    // IDs 100 to 114 are fifteen entries. All of them fitting also shows that the refused attempts
    // above used up no slot.
    for (RwInt32 id = 100; id < 115; id++)
    {
        info.typeID = id;
        EXPECT_TRUE(RtAnimRegisterInterpolationScheme(&info)) << id;
    }
    info.typeID = 115;
    EXPECT_FALSE(RtAnimRegisterInterpolationScheme(&info));
    EXPECT_EQ(TakeError(), E_RT_ANIM_INTERP_BLOCKFULL);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR,
                                         "E_RT_ANIM_INTERP_BLOCKFULL : Maximum number of interpolation schemes in use."));
    // The refusal of a seventeenth scheme must not disturb the last one stored.
    ASSERT_NE(RtAnimGetInterpolatorInfo(114), nullptr);
    EXPECT_EQ(RtAnimGetInterpolatorInfo(114)->typeID, 114);
}

TEST_F(AnimationTest, RegistryIsEmptiedWhenTheEngineCloses)
{
    ASSERT_TRUE(Restart());
    // Restart passes through the engine's close, which drops the schemes. The same ID can then be
    // registered again without counting as a duplicate.
    EXPECT_EQ(RtAnimGetInterpolatorInfo(kValueScheme), nullptr);
    const RtAnimInterpolatorInfo info = ValueSchemeInfo();
    EXPECT_TRUE(RtAnimRegisterInterpolationScheme(&info));
    // Drops the error recorded by the failed lookup above.
    TakeError();
}

TEST_F(AnimationTest, CreateLaysOutOneBlock)
{
    RtAnimAnimation *plain = RtAnimAnimationCreate(kValueScheme, 4, 0x55, 2.0f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->customData, nullptr);
    // The key frames start directly behind the animation's header in the same block.
    EXPECT_EQ(plain->pFrames, static_cast<void *>(plain + 1));
    EXPECT_EQ(plain->numFrames, 4);
    EXPECT_EQ(plain->flags, 0x55);
    EXPECT_EQ(RtAnimAnimationGetTypeID(plain), kValueScheme);
    EXPECT_EQ(RtAnimAnimationDestroy(plain), plain);

    // Twelve bytes of custom data, under another ID because the value scheme already holds its
    // own.
    RtAnimInterpolatorInfo custom = ValueSchemeInfo(12);
    custom.typeID = 8;
    ASSERT_TRUE(RtAnimRegisterInterpolationScheme(&custom));
    RtAnimAnimation *withData = RtAnimAnimationCreate(8, 3, 0, 1.0f);
    ASSERT_NE(withData, nullptr);
    const RwUInt8 *framesEnd = static_cast<RwUInt8 *>(withData->pFrames) + 3 * sizeof(ValueKeyFrame);
    // The custom data must lie behind the three frames and on an 8-byte boundary.
    EXPECT_GE(static_cast<RwUInt8 *>(withData->customData), framesEnd);
    EXPECT_EQ(reinterpret_cast<RwUIntPtr>(withData->customData) % 8, 0u);
    // The block has exactly the header, the frames and the custom data, with no padding. With
    // 8-byte pointers a key frame takes 16 bytes, so 48 + 12 = 60 bytes follow the header.
    EXPECT_EQ(TestMemory::Get().live.at(withData), sizeof(RtAnimAnimation) + 3 * sizeof(ValueKeyFrame) + 12);
    RtAnimAnimationDestroy(withData);
    EXPECT_EQ(RtAnimAnimationDestroy(nullptr), nullptr);
}

TEST_F(AnimationTest, CreateRefusesBadCountsDurationsSchemesAndMemory)
{
    // NaN compares false with everything, so a plain check for a duration of 0 or less would let
    // it through. Infinity passes such a check too.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each case has one bad value and is otherwise valid, so a refusal can be traced to that
    // value.
    struct Case
    {
        RwInt32 typeID, numFrames;
        float duration;
    } cases[] = {{kValueScheme, 0, 1.0f}, {kValueScheme, -3, 1.0f}, {kValueScheme, 4, 0.0f},
                 {kValueScheme, 4, -1.0f}, {kValueScheme, 4, nan},  {kValueScheme, 4, inf},
                 {99, 4, 1.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(RtAnimAnimationCreate(c.typeID, c.numFrames, 0, c.duration), nullptr)
            << c.typeID << " " << c.numFrames << " " << c.duration;
    // Scheme 99, the last case, was never registered, and its error is the one on record after the
    // loop.
    EXPECT_EQ(TakeError(), E_RT_ANIM_INTERP_IDUNKNOWN);

    // The arguments below are valid, so the failing allocation is the one cause of the null
    // result.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RtAnimAnimationCreate(kValueScheme, 4, 0, 1.0f), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NOMEM);
}

// A two-node animation with one extra key written to a file.
RtAnimAnimation *SampleAnimation()
{
    // Five frames result: 0 and 1 are the first keys, 2 and 3 the second keys, and 4 is the third
    // key of node 0, linked to frame 2.
    return MakeValueAnimation({{{0, 1}, {0.5f, 2}, {1, 3}}, {{0, -1}, {1, -2}}}, 1.0f);
}

TEST_F(AnimationTest, WriteReadWriteIsByteIdentical)
{
    RtAnimAnimation *animation = SampleAnimation();
    ASSERT_NE(animation, nullptr);
    // A value other than the builder's 0, so that flags lost on the way would show.
    animation->flags = 0x1234;
    EXPECT_EQ(RtAnimAnimationStreamGetSize(animation), 20 + 5 * kValueStreamFrame);
    ASSERT_TRUE(RtAnimAnimationWrite(animation, "a.anm"));
    // The file adds a 12-byte chunk header to the 20-byte animation header and 5 * 12 = 60 bytes
    // of frames, 92 in all.
    EXPECT_EQ(File("a.anm").size(), 12u + 20 + 5 * kValueStreamFrame);

    RtAnimAnimation *read = RtAnimAnimationRead("a.anm");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->numFrames, 5);
    EXPECT_EQ(read->flags, 0x1234);
    EXPECT_EQ(read->duration, 1.0f);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(read), 2);
    const ValueKeyFrame *frames = static_cast<ValueKeyFrame *>(read->pFrames);
    // The link was written as offset 24 and must come back as a pointer into the new animation's
    // own frames.
    EXPECT_EQ(frames[4].prevFrame, &frames[2]);
    EXPECT_EQ(frames[4].value, 3.0f);
    ASSERT_TRUE(RtAnimAnimationWrite(read, "b.anm"));
    // The two animations hold different pointers in memory, so equal files show that links are
    // stored as offsets.
    EXPECT_EQ(File("a.anm"), File("b.anm"));
    RtAnimAnimationDestroy(animation);
    RtAnimAnimationDestroy(read);
}

TEST_F(AnimationTest, ReadFindsTheChunkAmongOthersAndClosesTheFile)
{
    RtAnimAnimation *animation = SampleAnimation();
    ASSERT_TRUE(RtAnimAnimationWrite(animation, "a.anm"));
    RtAnimAnimationDestroy(animation);

    // A complete foreign chunk of 16 bytes: type 0x22, length 4, version word and 4 bytes of
    // payload. The reader has to use the length to step over it.
    Bytes other;
    PutWord(other, 0x22);
    PutWord(other, 4);
    PutWord(other, 0x1400FFFF);
    PutWord(other, 0xDEADBEEF);
    Bytes withPrefix = other;
    withPrefix.insert(withPrefix.end(), File("a.anm").begin(), File("a.anm").end());
    Put("prefixed.anm", withPrefix);
    RtAnimAnimation *read = RtAnimAnimationRead("prefixed.anm");
    EXPECT_NE(read, nullptr);
    RtAnimAnimationDestroy(read);

    // This file holds the foreign chunk alone, and the next name was never stored. Both reads must
    // end in null, and the handle count then covers all three reads.
    Put("none.anm", other);
    EXPECT_EQ(RtAnimAnimationRead("none.anm"), nullptr);
    EXPECT_EQ(RtAnimAnimationRead("missing.anm"), nullptr);
    EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
}

TEST_F(AnimationTest, ReadUnderFailingMemoryLeavesNothingBehind)
{
    RtAnimAnimation *animation = SampleAnimation();
    ASSERT_TRUE(RtAnimAnimationWrite(animation, "a.anm"));
    RtAnimAnimationDestroy(animation);
    TestMemory &memory = TestMemory::Get();
    // How many allocations a read makes isn't assumed: each pass lets one more succeed, until the
    // read gets through.
    for (int n = 1;; n++)
    {
        // Bounds the loop in case the read keeps failing for some other reason.
        ASSERT_LT(n, 50) << "the read never succeeded";
        const size_t live = memory.live.size();
        memory.FailFrom(n);
        RtAnimAnimation *read = RtAnimAnimationRead("a.anm");
        // Failing is switched off before the checks, so that later allocations work again.
        memory.FailFrom(0);
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
        if (read)
        {
            // The successful read ends the test; what it may have left behind is checked by
            // TearDown.
            RtAnimAnimationDestroy(read);
            break;
        }
        EXPECT_EQ(memory.live.size(), live) << "allocation " << n;
    }
    TakeError();
}

TEST_F(AnimationTest, AnotherVersionReadsAsNullWithoutError)
{
    Bytes payload = AnimHeader(0x101, kValueScheme, 4, 0, 1.0f);
    // The four frames are filled with zero bytes so that count and chunk length agree. The
    // version, 0x101 where the other tests use 0x100, is then the one thing out of place.
    payload.resize(payload.size() + 4 * kValueStreamFrame);
    Put("v.anm", AnimChunk(payload));
    EXPECT_EQ(RtAnimAnimationRead("v.anm"), nullptr);
    // An unfamiliar version is treated as nothing to read rather than as damage, so neither an
    // error nor a debug error may appear.
    EXPECT_EQ(TakeError(), 0);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGERROR), 0u);
}

// Frames of the value scheme: count key frames, each with the given previous-frame word.
Bytes ValueFrames(int count, std::uint32_t prevWord = 0xFFFFFFFF)
{
    Bytes b;
    for (int i = 0; i < count; i++)
    {
        PutReal(b, 0.0f);
        PutReal(b, 1.0f);
        // The default word is -1 as a signed number, which ValueStreamRead turns into a frame
        // without a previous one.
        PutWord(b, prevWord);
    }
    return b;
}

// The first argument is taken by value, so the caller's header stays as it was.
Bytes Concat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(AnimationTest, MalformedChunksAreRefusedWithoutLeaks)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A valid 20-byte header. One case keeps 14 bytes of it, which ends in the middle of the flags
    // word.
    const Bytes header = AnimHeader(0x100, kValueScheme, 2, 0, 1.0f);
    struct Case
    {
        const char *name;
        Bytes chunk;
    } cases[] = {
        {"no frames", AnimChunk(AnimHeader(0x100, kValueScheme, 0, 0, 1.0f))},
        {"negative count", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, -1, 0, 1.0f), ValueFrames(2)))},
        {"zero duration", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 2, 0, 0.0f), ValueFrames(2)))},
        {"negative duration", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 2, 0, -2.0f), ValueFrames(2)))},
        {"NaN duration", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 2, 0, nan), ValueFrames(2)))},
        {"infinite duration", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 2, 0, inf), ValueFrames(2)))},
        {"unknown scheme", AnimChunk(Concat(AnimHeader(0x100, 55, 2, 0, 1.0f), ValueFrames(2)))},
        {"count past the chunk", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 3, 0, 1.0f), ValueFrames(3)), 20 + 2 * 12)},
        {"huge count", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 0x7FFFFFFF, 0, 1.0f), ValueFrames(2)), 0xFFFFFFFF)},
        {"count past the file", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 100000, 0, 1.0f), ValueFrames(2)), 20 + 100000 * 12)},
        {"short header", AnimChunk(Bytes(header.begin(), header.begin() + 14))},
        // The scheme's reader fails on the last frame: the half-read animation is dropped.
        {"frames cut short", AnimChunk(Concat(AnimHeader(0x100, kValueScheme, 3, 0, 1.0f), ValueFrames(2)), 20 + 3 * 12)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("bad.anm", c.chunk);
        // The list of sizes keeps growing while live holds just the current blocks, so a block
        // allocated and freed again during the read is seen as well.
        const size_t allocations = TestMemory::Get().sizes.size(), live = TestMemory::Get().live.size();
        EXPECT_EQ(RtAnimAnimationRead("bad.anm"), nullptr);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
        // Only the truncated frames get as far as allocating the animation.
        if (std::string(c.name) != "frames cut short")
        {
            for (size_t i = allocations; i < TestMemory::Get().sizes.size(); i++)
                EXPECT_LT(TestMemory::Get().sizes[i], 4096u) << "a block sized from the file was allocated";
        }
        TakeError();
    }
    EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
}

TEST_F(AnimationTest, BareStreamRefusesCountsPastTheStreamLimit)
{
    // A stream that cannot tell its length: only the 31-bit limit bounds the count.
    struct Source
    {
        Bytes bytes;
        // The count is 178956970. Its frames take 2147483640 bytes, just inside the 31-bit limit,
        // and the 20-byte header takes the sum over 2147483647.
        size_t at = 0;
    } source{AnimHeader(0x100, kValueScheme, 0x7FFFFFFF / 12, 0, 1.0f)};
    RwStreamCustom custom{};
    custom.data = &source;
    // A lambda without captures converts to the plain function pointer that the stream wants, so
    // its state travels through data.
    custom.sfnread = [](void *data, void *buffer, RwUInt32 length) -> RwUInt32 {
        Source *s = static_cast<Source *>(data);
        // A request past the end is cut to the bytes left, and the smaller count returned tells
        // the stream that the data ran out.
        const RwUInt32 n = static_cast<RwUInt32>(std::min<size_t>(length, s->bytes.size() - s->at));
        std::memcpy(buffer, s->bytes.data() + s->at, n);
        s->at += n;
        return n;
    };
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMREAD, &custom);
    ASSERT_NE(stream, nullptr);
    // The running count of allocations is compared instead of the live blocks, so even a block
    // freed again would be noticed.
    const int allocations = TestMemory::Get().allocations;
    EXPECT_EQ(RtAnimAnimationStreamRead(stream), nullptr);
    EXPECT_EQ(TestMemory::Get().allocations, allocations);
    RwStreamClose(stream, nullptr);
}

TEST_F(AnimationTest, FailedWritesAndClosesAreReported)
{
    RtAnimAnimation *animation = SampleAnimation();
    MemoryFiles &files = MemoryFiles::Get();
    // The whole file is 92 bytes. These limits stop it at the start, inside the chunk header,
    // inside the animation header, inside the first key frame, and before the fifth.
    for (long limit : {0L, 8L, 20L, 40L, 80L})
    {
        files.writeLimit = limit;
        EXPECT_FALSE(RtAnimAnimationWrite(animation, "w.anm")) << limit;
    }
    files.writeLimit = -1;
    files.refuseWrites = true;
    EXPECT_FALSE(RtAnimAnimationWrite(animation, "w.anm"));
    files.refuseWrites = false;
    // With both faults switched off the same animation is written in full, so the failed attempts
    // did it no harm.
    EXPECT_TRUE(RtAnimAnimationWrite(animation, "w.anm"));
    RtAnimAnimationDestroy(animation);
    TakeError();
}

TEST_F(AnimationTest, NodeCountFollowsTheFrameOrder)
{
    // Seven frames: first keys at 0 to 2, second keys at 3 to 5, and the extra key of node 1 at 6.
    // Frame 3 is the first to link back to frame 0, which gives three nodes.
    RtAnimAnimation *three = MakeValueAnimation({{{0, 0}, {1, 0}}, {{0, 0}, {0.5f, 0}, {1, 0}}, {{0, 0}, {1, 0}}}, 1.0f);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(three), 3);
    RtAnimAnimationDestroy(three);

    // Links that never come back to the first frame.
    RtAnimAnimation *broken = RtAnimAnimationCreate(kValueScheme, 3, 0, 1.0f);
    ValueKeyFrame *frames = static_cast<ValueKeyFrame *>(broken->pFrames);
    for (int i = 0; i < 3; i++)
        frames[i].prevFrame = nullptr;
    // With no link to find, the count must be 0 and the search must stop at the last frame.
    EXPECT_EQ(RtAnimAnimationGetNumNodes(broken), 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Invalid prevFrame pointers in animation."));
    RtAnimAnimationDestroy(broken);
}

} // namespace
} // namespace ostelin::test
