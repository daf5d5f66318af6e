// The fuzz corpus of the animation reader is written by the animation writer
// from the animations below. Every seed must read and play, and a disabled
// case writes them out:
//   OSTELIN_CORPUS=tests/fuzz/corpus test_rphanim --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "memory_files.h"
#include "stdkey.h"

namespace ostelin::test
{
namespace
{

// One key of a bone: time, a turn in degrees about an axis, a translation.
struct BoneKey
{
    // A bone's keys are listed in time order; two of them may share a time.
    float time;
    RwV3d axis;
    // The whole turn at this key, not one added to the key before.
    float degrees;
    RwV3d t;
};

// A scheme-1 animation of these bones' keys, laid out in the order interpolators need.
RtAnimAnimation *MakeStdAnimation(const std::vector<std::vector<BoneKey>> &bones, float duration)
{
    // Every bone needs at least two keys, because keys 0 and 1 are placed below without a check.
    const size_t n = bones.size();
    // A key after a bone's second. Its from is the time of the bone's previous key, the moment
    // playback starts to need this one.
    struct Later
    {
        size_t bone, index;
        float from;
    };
    std::vector<Later> later;
    size_t total = 2 * n;
    // The loop also counts the total: bones with 4 and 2 keys give 2 * 2 + 2 = 6 frames.
    for (size_t b = 0; b < n; b++)
        for (size_t k = 2; k < bones[b].size(); k++, total++)
            later.push_back({b, k, bones[b][k - 1].time});
    // The sort must be stable. In four_bones_half_turns the third bone has two keys at 0.5, so its
    // keys 2 and 3 both have from 0.5; swapped, key 3 would be linked before key 2.
    std::stable_sort(later.begin(), later.end(), [](const Later &x, const Later &y) { return x.from < y.from; });
    RtAnimAnimation *anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, static_cast<RwInt32>(total), 0, duration);
    RpHAnimStdKeyFrame *frames = static_cast<RpHAnimStdKeyFrame *>(anim->pFrames);
    // The frame placed last for each bone, null at first, so a bone's first key has no previous
    // frame.
    std::vector<RpHAnimStdKeyFrame *> last(n, nullptr);
    // Fills one slot and links it to the bone's previous frame, so each bone's keys have to be
    // placed in rising order.
    auto place = [&](size_t slot, size_t b, size_t k) {
        const BoneKey &key = bones[b][k];
        RpHAnimStdKeyFrame &f = frames[slot];
        f.time = key.time;
        RtQuatInit(&f.q, 0, 0, 0, 1);
        RtQuatRotate(&f.q, &key.axis, key.degrees, rwCOMBINEREPLACE);
        f.t = key.t;
        f.prevFrame = last[b];
        last[b] = &f;
    };
    // The first keys of all bones come first, then all second keys, giving the interpolator a
    // starting pair for every bone.
    for (size_t b = 0; b < n; b++)
        place(b, b, 0);
    for (size_t b = 0; b < n; b++)
        place(n + b, b, 1);
    // In two_bones_later_keys the first bone's keys 2 and 3 have from 0.2 and 0.7 and land in
    // slots 4 and 5.
    for (size_t j = 0; j < later.size(); j++)
        place(2 * n + j, later[j].bone, later[j].index);
    return anim;
}

using Bytes = std::vector<std::uint8_t>;

// The seeds by name, each the file the writer makes of an animation.
std::map<std::string, Bytes> Seeds()
{
    const RwV3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // Between them these cover the smallest animation, bones with unequal key counts, turns beyond
    // 180 degrees, two keys at one time, a repeated rotation and an axis that is not of unit
    // length.
    const std::map<std::string, std::pair<std::vector<std::vector<BoneKey>>, float>> animations = {
        {"one_bone", {{{{0, x, 0, {0, 0, 0}}, {1, x, 90, {1, 0, 0}}}}, 1.0f}},
        {"two_bones_later_keys",
         {{{{0, z, 0, {0, 0, 0}}, {0.2f, z, 45, {0, 1, 0}}, {0.7f, z, 200, {0, 2, 0}}, {1.5f, z, 350, {0, 3, 0}}},
           {{0, y, 10, {1, 1, 1}}, {1.5f, y, -30, {2, 2, 2}}}},
          1.5f}},
        {"four_bones_half_turns",
         {{{{0, x, 0, {0, 0, 0}}, {0.5f, x, 179, {0, 0, 0}}, {1, x, 359, {0, 0, 0}}},
           {{0, y, 0, {0, 0, 0}}, {0.25f, y, 270, {0, 0, 1}}, {1, y, 0, {0, 0, 2}}},
           {{0, z, 30, {0, 0, 0}}, {0.5f, z, 30, {5, 0, 0}}, {0.5f, z, 60, {5, 0, 0}}, {1, z, 90, {5, 5, 0}}},
           {{0, {1, 1, 1}, 0, {0, 0, 0}}, {1, {1, 1, 1}, 120, {0, 0, 0}}}},
          1.0f}},
    };
    std::map<std::string, Bytes> seeds;
    for (const auto &[name, description] : animations)
    {
        RtAnimAnimation *anim = MakeStdAnimation(description.first, description.second);
        // Goes to the in-memory files that SetUp installs. Each pass reuses the name, so the bytes
        // are copied out straight away.
        RtAnimAnimationWrite(anim, "seed.anm");
        seeds[name] = MemoryFiles::Get().files["seed.anm"];
        RtAnimAnimationDestroy(anim);
    }
    // The animation after another chunk, as a reader meets it inside a larger file.
    Bytes prefixed = {0x22, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x14, 1, 2, 3, 4};
    // The prefix is a 12-byte chunk header, whose second word gives the length 4, and four bytes
    // of content: a reader has to skip 16 bytes to reach the animation.
    prefixed.insert(prefixed.end(), seeds["one_bone"].begin(), seeds["one_bone"].end());
    seeds["after_another_chunk"] = prefixed;
    return seeds;
}

// Both tests build the seeds through the real writer, so both need the running engine, the memory
// files and the key frame scheme set up here.
class AnimSeedsTest : public ::testing::Test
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
        // Creating and reading an animation look its scheme up by type id, so it is registered
        // before any test body runs.
        ASSERT_TRUE(_rpHAnimStdKeyFrameRegister());
    }
    void TearDown() override
    {
        EngineShutdownForTest();
        // Nothing may stay allocated after shutdown, so a test has to destroy each animation and
        // interpolator it makes.
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
};

TEST_F(AnimSeedsTest, EverySeedReadsAndPlays)
{
    for (const auto &[name, bytes] : Seeds())
    {
        SCOPED_TRACE(name);
        MemoryFiles::Get().Put("in.anm", bytes);
        RtAnimAnimation *anim = RtAnimAnimationRead("in.anm");
        ASSERT_NE(anim, nullptr);
        const RwInt32 nodes = RtAnimAnimationGetNumNodes(anim);
        EXPECT_GE(nodes, 1);
        RtAnimInterpolator *interp = RtAnimInterpolatorCreate(nodes, sizeof(RpHAnimStdInterpFrame));
        ASSERT_TRUE(RtAnimInterpolatorSetCurrentAnim(interp, anim));
        DebugRecorder::Get().Clear();
        // Forward to 0.6 and back to about 0.2, inside every duration, so nothing loops. In the
        // seeds with more than two keys per bone this crosses keys at 0.2, 0.25 or 0.5 and takes
        // up later keys on the way.
        EXPECT_TRUE(RtAnimInterpolatorAddAnimTime(interp, 0.6f));
        EXPECT_TRUE(RtAnimInterpolatorSubAnimTime(interp, 0.4f));
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 0u);
        // The interpolator refers to the animation, so it goes first.
        RtAnimInterpolatorDestroy(interp);
        RtAnimAnimationDestroy(anim);
    }
}

TEST_F(AnimSeedsTest, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "anim_chunk";
    std::filesystem::create_directories(folder);
    for (const auto &[name, bytes] : Seeds())
    {
        // Binary mode keeps the bytes unchanged; a seed already there under that name is replaced.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace
} // namespace ostelin::test
