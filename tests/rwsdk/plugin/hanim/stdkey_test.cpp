// The standard key frames: slerp with its negation and linear branch, the
// arc cosine, blend, add, multiply-reciprocal and apply, and the 36-byte
// stream form with its previous-frame links.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "memory_files.h"
#include "stdkey.h"

namespace ostelin::test
{
namespace
{

// Checks the key-frame arithmetic on frames built by hand, then the stored form through files kept
// in memory. Quat and Key make the inputs, and FourFrames makes a chunk with one link word left
// open. The plug-in is not attached here, so SetUp registers the key-frame scheme itself once the
// engine runs. TearDown looks at the open file handles before the engine shuts down and at the
// memory blocks after it.
class StdKeyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        static int openParams = 0;
        ASSERT_TRUE(EngineInitForTest(kFreeListMode));
        ASSERT_TRUE(RtAnimInitialize());
        ASSERT_TRUE(RwEngineOpen(&openParams));
        ASSERT_TRUE(RwEngineStart());
        MemoryFiles::Get().Install();
        ASSERT_TRUE(_rpHAnimStdKeyFrameRegister());
        DebugRecorder::Get().Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
};

// Takes the vector part first and the real part last, so no rotation is (0, 0, 0, 1).
RtQuat Quat(float x, float y, float z, float w)
{
    RtQuat q;
    RtQuatInit(&q, x, y, z, w);
    return q;
}

// The frame starts zeroed, so prevFrame is null until a test links it.
RpHAnimStdKeyFrame Key(float time, RtQuat q, RwV3d t = {0, 0, 0})
{
    RpHAnimStdKeyFrame k{};
    k.time = time;
    k.q = q;
    k.t = t;
    return k;
}

// Compares part by part, so a quaternion and its negation count as different although they are the
// same rotation. The tests need this to see which sign was chosen.
void ExpectQuat(const RtQuat &a, const RtQuat &b, float tol)
{
    EXPECT_NEAR(a.imag.x, b.imag.x, tol);
    EXPECT_NEAR(a.imag.y, b.imag.y, tol);
    EXPECT_NEAR(a.imag.z, b.imag.z, tol);
    EXPECT_NEAR(a.real, b.real, tol);
}

TEST_F(StdKeyTest, ArcCosineIsExactAtTheEndsAndCloseElsewhere)
{
    EXPECT_EQ(_rpHAnimStdKeyFrameACos(0.0f), 1.5707964f);
    // An argument of 2^-60 is far below the spacing of floats near pi/2, so the nearest result is
    // the same float as for 0.
    EXPECT_EQ(_rpHAnimStdKeyFrameACos(std::ldexp(1.0f, -60)), 1.5707964f);
    EXPECT_EQ(_rpHAnimStdKeyFrameACos(1.0f), 0.0f);
    float worst = 0.0f;
    for (int i = -10000; i <= 10000; i++)
    {
        // Dividing the counter, rather than adding up steps, makes the first and last arguments
        // exactly -1 and 1.
        const float x = static_cast<float>(i) / 10000.0f;
        worst = std::max(worst, std::fabs(_rpHAnimStdKeyFrameACos(x) - static_cast<float>(std::acos(double(x)))));
    }
    EXPECT_LT(worst, 3e-4f);
}

TEST_F(StdKeyTest, InterpolationCases)
{
    // The sine and cosine of 45 degrees. A quaternion holds half the angle, so z90 turns by 90
    // degrees.
    const float s45 = 0.70710678f;
    const RtQuat id = Quat(0, 0, 0, 1), z90 = Quat(0, 0, s45, s45);
    struct Case
    {
        const char *name;
        RtQuat q1, q2;
        float time;  // key frames at 0 and 1
        RtQuat expected;
        float tol;
    } cases[] = {
        {"halfway to the negation is the first rotation", z90, Quat(0, 0, -s45, -s45), 0.5f, z90, 1e-6f},
        {"90 degrees apart, halfway", id, z90, 0.5f, Quat(0, 0, 0.3826834f, 0.9238795f), 5e-4f},
        {"at the first key", id, z90, 0.0f, id, 1e-6f},
        {"at the second key", id, z90, 1.0f, z90, 1e-5f},
        {"at the second key after its negation", z90, Quat(0, 0, -1, 0), 1.0f, Quat(0, 0, 1, 0), 1e-5f},
    };
    // The third case of a sign change has the dot product -0.707, so (0, 0, -1, 0) becomes (0, 0,
    // 1, 0) before mixing, and that is what the second key gives.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpHAnimStdKeyFrame k1 = Key(0, c.q1, {0, 0, 0}), k2 = Key(1, c.q2, {2, 4, -6});
        RpHAnimStdInterpFrame out{};
        RpHAnimKeyFrameInterpolate(&out, &k1, &k2, c.time, nullptr);
        ExpectQuat(out.q, c.expected, c.tol);
        EXPECT_FLOAT_EQ(out.t.y, 4.0f * c.time);
        // The second rotation is left on the first one's side of the sphere.
        EXPECT_GE(k1.q.imag.z * k2.q.imag.z + k1.q.real * k2.q.real + k1.q.imag.x * k2.q.imag.x, 0.0f);
    }
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);

    // 90 degrees apart: a unit result.
    RpHAnimStdKeyFrame k1 = Key(0, id), k2 = Key(1, z90);
    RpHAnimStdInterpFrame out{};
    RpHAnimKeyFrameInterpolate(&out, &k1, &k2, 0.5f, nullptr);
    // The quaternions are 45 degrees apart, so both weights are sin 22.5 / sin 45 = 0.541 and the
    // result is (0, 0, 0.383, 0.924). A straight mix would have a squared length of about 0.854
    // and fail here.
    EXPECT_NEAR(RtQuatModulusSquared(&out.q), 1.0f, 1e-3f);

    // The key frames of the negation test were changed in place.
    RpHAnimStdKeyFrame a = Key(0, z90), b = Key(1, Quat(0, 0, -s45, -s45));
    RpHAnimKeyFrameInterpolate(&out, &a, &b, 0.25f, nullptr);
    // The flip changes signs only, so the match is exact. Code that keeps a key frame after
    // interpolating must expect its quaternion to have changed sign.
    ExpectQuat(b.q, z90, 0.0f);
}

TEST_F(StdKeyTest, NearRotationsMixLinearly)
{
    // c = 0.9995: cos of about 1.8 degrees about x.
    const float half = std::acos(0.9995f) / 2.0f;
    const RtQuat q1 = Quat(std::sin(-half), 0, 0, std::cos(-half)), q2 = Quat(std::sin(half), 0, 0, std::cos(half));
    // With keys at 0 and 2, the time 0.5 lies a quarter of the way, which is the f used below.
    RpHAnimStdKeyFrame k1 = Key(0, q1), k2 = Key(2, q2);
    RpHAnimStdInterpFrame out{};
    RpHAnimKeyFrameInterpolate(&out, &k1, &k2, 0.5f, nullptr);
    const float f = 0.25f;
    EXPECT_EQ(out.q.imag.x, (1 - f) * q1.imag.x + f * q2.imag.x);
    EXPECT_EQ(out.q.real, (1 - f) * q1.real + f * q2.real);
    // The linear mix cuts across the sphere and is not scaled back to unit length: the squared
    // length is about 1 - 2 * 0.25 * 0.75 * 0.0005 = 0.9998.
    EXPECT_LT(RtQuatModulusSquared(&out.q), 1.0f);
}

TEST_F(StdKeyTest, KeysAtOneTimeGiveTheSecond)
{
    // The time between the keys is zero, so there is no fraction to compute. The second key has to
    // come out unchanged, without a division by zero.
    RpHAnimStdKeyFrame k1 = Key(0.5f, Quat(0, 0, 0, 1), {1, 1, 1}), k2 = Key(0.5f, Quat(1, 0, 0, 0), {3, 3, 3});
    RpHAnimStdInterpFrame out{};
    RpHAnimKeyFrameInterpolate(&out, &k1, &k2, 0.5f, nullptr);
    ExpectQuat(out.q, k2.q, 0.0f);
    EXPECT_EQ(out.t.x, 3.0f);
}

TEST_F(StdKeyTest, BlendAddMulRecipAndApply)
{
    const float s45 = 0.70710678f;
    RpHAnimStdInterpFrame a{}, b{};
    a.q = Quat(0, 0, 0, 1);
    a.t = {0, 0, 0};
    b.q = Quat(0, 0, -s45, -s45);  // the negation of 90 degrees about z
    b.t = {4, 0, 0};
    RpHAnimStdInterpFrame out{};
    RpHAnimKeyFrameBlend(&out, &a, &b, 0.5f);
    ExpectQuat(out.q, Quat(0, 0, 0.3826834f, 0.9238795f), 5e-4f);
    EXPECT_EQ(out.t.x, 2.0f);
    // The blend has flipped b in place. The rest of this test relies on it: b is now 90 degrees
    // about z with the positive sign.
    ExpectQuat(b.q, Quat(0, 0, s45, s45), 0.0f);

    // Add: rotations compose, translations sum; an aliased output is reported and still right.
    RpHAnimStdInterpFrame sum{};
    RpHAnimKeyFrameAdd(&sum, &b, &b);
    // Two turns of 90 degrees about z make 180 degrees, which is (0, 0, 1, 0).
    ExpectQuat(sum.q, Quat(0, 0, 1, 0), 1e-6f);
    EXPECT_EQ(sum.t.x, 8.0f);
    RpHAnimStdInterpFrame inPlace = b;
    RpHAnimKeyFrameAdd(&inPlace, &inPlace, &b);
    ExpectQuat(inPlace.q, sum.q, 0.0f);
    EXPECT_EQ(inPlace.t.x, 8.0f);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "pVoidOut != pVoidIn1"));

    // Relative to b, a key frame holding 180 degrees about z becomes 90 degrees about z.
    RpHAnimStdKeyFrame key = Key(0, Quat(0, 0, 1, 0), {5, 1, 0});
    RpHAnimKeyFrameMulRecip(&key, &b);
    ExpectQuat(key.q, Quat(0, 0, s45, s45), 1e-6f);
    EXPECT_EQ(key.t.x, 1.0f);
    // The translation is only subtracted: (5, 1) - (4, 0) = (1, 1). Turning the difference back by
    // 90 degrees as well would give a y of -1.
    EXPECT_EQ(key.t.y, 1.0f);

    RwMatrix m{};
    RpHAnimKeyFrameApply(&m, &b);
    EXPECT_NEAR(m.right.y, 1.0f, 1e-6f);  // x turns to y
    EXPECT_NEAR(m.up.x, -1.0f, 1e-6f);
    EXPECT_EQ(m.pos.x, 4.0f);
    EXPECT_EQ(m.flags, static_cast<RwUInt32>(rwMATRIXTYPEORTHONORMAL));
}

using Bytes = std::vector<std::uint8_t>;

void PutWord(Bytes &b, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutReal(Bytes &b, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutWord(b, bits);
}

// An animation chunk of scheme 1 with four frames, the last linking with the given word.
Bytes FourFrames(std::uint32_t lastPrevWord)
{
    Bytes p;
    // Five header words, 20 bytes, come before the frames. A frame is 36 bytes: the time, seven
    // reals and the link word. The data is 20 + 4 * 36 = 164 bytes long.
    PutWord(p, 0x100);
    PutWord(p, 1);
    PutWord(p, 4);
    PutWord(p, 0);
    PutReal(p, 1.0f);
    for (int i = 0; i < 4; i++)
    {
        PutReal(p, static_cast<float>(i));
        for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f})
            PutReal(p, v);
        // The first three frames have no previous frame, so the link under test is the only one
        // that can resolve.
        PutWord(p, i == 3 ? lastPrevWord : 0xFFFFFFFF);
    }
    Bytes chunk;
    PutWord(chunk, rwID_ANIMANIMATION);
    PutWord(chunk, static_cast<std::uint32_t>(p.size()));
    PutWord(chunk, 0x1400FFFF);
    chunk.insert(chunk.end(), p.begin(), p.end());
    return chunk;
}

TEST_F(StdKeyTest, StoredOffsetsLinkOnlyBackwards)
{
    struct Case
    {
        // The word is a byte offset into the stored frames of 36 bytes, rounded down to a whole
        // frame: 100 and 107 both give 2. From 108 on it would name frame 3 itself or one past it,
        // and the link stays empty.
        std::uint32_t word;
        int index;  // -1: no previous frame
    } cases[] = {{0xFFFFFFFF, -1}, {0, 0}, {36, 1}, {100, 2}, {107, 2}, {108, -1}, {144, -1}, {0x80000000, -1}};
    for (const Case &c : cases)
    {
        MemoryFiles::Get().Put("k.anm", FourFrames(c.word));
        RtAnimAnimation *anim = RtAnimAnimationRead("k.anm");
        ASSERT_NE(anim, nullptr) << c.word;
        const RpHAnimStdKeyFrame *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
        // Frames take 40 bytes in memory and 36 on file, so the offset has to become an index
        // first; added to pFrames as it is, it would miss the frame.
        EXPECT_EQ(frames[3].prevFrame, c.index < 0 ? nullptr : &frames[c.index]) << c.word;
        EXPECT_EQ(frames[3].t.z, 3.0f);
        EXPECT_EQ(frames[3].q.real, 1.0f);
        RtAnimAnimationDestroy(anim);
    }
}

TEST_F(StdKeyTest, SizesAndRoundTrip)
{
    const RtAnimInterpolatorInfo *info = RtAnimGetInterpolatorInfo(rpHANIMSTDKEYFRAMETYPEID);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->animKeyFrameSize, 40);
    EXPECT_EQ(info->interpKeyFrameSize, 48);

    // Ten frames of two nodes: 0-1 first, 2-3 second, then node 0's later keys.
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 10, 3, 2.0f);
    RpHAnimStdKeyFrame *f = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    // Node 0 owns frames 0, 2 and 4 to 9, and node 1 owns 1 and 3. The entries are indexes of
    // earlier frames, and -1 starts a node.
    const int prev[10] = {-1, -1, 0, 1, 2, 4, 5, 6, 7, 8};
    for (int i = 0; i < 10; i++)
    {
        f[i] = Key(i < 2 ? 0.0f : (i == 3 ? 2.0f : 0.25f * static_cast<float>(i - 1)),
                   Quat(0.1f * i, 0, 0, 1), {static_cast<float>(i), -1, 0.5f});
        f[i].prevFrame = prev[i] < 0 ? nullptr : &f[prev[i]];
    }
    f[9].time = 2.0f;
    // Ten frames of 36 bytes make 360; the 20 header bytes bring the data to 380, and the chunk
    // header brings the file to 392.
    EXPECT_EQ(RpHAnimKeyFrameStreamGetSize(anim), 360);
    EXPECT_EQ(RtAnimAnimationStreamGetSize(anim), 380);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(anim), 2);
    ASSERT_TRUE(RtAnimAnimationWrite(anim, "a.anm"));
    const Bytes written = MemoryFiles::Get().files["a.anm"];
    EXPECT_EQ(written.size(), 12u + 380);
    // Frame 0 has no previous frame; frame 2 links to frame 0 at offset 0.
    EXPECT_EQ(written[12 + 20 + 32], 0xFF);
    // The index passes the chunk header, the animation header and two frames to reach the link
    // word at byte 32 of the third: 12 + 20 + 72 + 32 = 136.
    EXPECT_EQ(written[12 + 20 + 2 * 36 + 32], 0x00);

    RtAnimAnimation *read = RtAnimAnimationRead("a.anm");
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(RtAnimAnimationWrite(read, "b.anm"));
    // The frames were read to other addresses, so equal bytes show that the links were turned back
    // into the same offsets.
    EXPECT_EQ(MemoryFiles::Get().files["b.anm"], written);

    // It plays: both nodes move, node 0 through its later keys.
    RtAnimInterpolator *interp = RtAnimInterpolatorCreate(2, sizeof(RpHAnimStdInterpFrame));
    ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(interp, read));
    ASSERT_TRUE(RtAnimInterpolatorAddAnimTime(interp, 1.1f));
    const RpHAnimStdInterpFrame *node0 = static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(interp, 0));
    // At 1.1 node 0 is between frame 5 at time 1.0 and frame 6 at 1.25, so its x is 5 + 0.1 / 0.25
    // = 5.4.
    EXPECT_EQ(node0->keyFrame1, &static_cast<RpHAnimStdKeyFrame *>(read->pFrames)[5]);
    EXPECT_NEAR(node0->t.x, 5.4f, 1e-4f);
    RtAnimInterpolatorDestroy(interp);

    // A stream that ends inside the frames.
    Bytes cut(written.begin(), written.end() - 10);
    // The missing ten bytes are the last frame's link word and part of its translation, while the
    // header still announces ten frames.
    MemoryFiles::Get().Put("cut.anm", cut);
    EXPECT_EQ(RtAnimAnimationRead("cut.anm"), nullptr);
    RtAnimAnimationDestroy(anim);
    RtAnimAnimationDestroy(read);
}

} // namespace
} // namespace ostelin::test
