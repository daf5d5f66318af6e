// The character's pose: channels set to their sequences' times, the ring's
// cross-fade, two sequences in one channel, the root yaw, the frozen pose of
// the static blend, and copies between skeletons of different nodes. Bone
// positions are checked against positions worked out by hand from the key
// frames of the fixture's animations.
#include "AnimCharPoseFixture.h"
#include "FakeReplayBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace posetest;

namespace {

class AnimCharPose : public PoseFixture {
protected:
    void SetUp() override
    {
        PoseFixture::SetUp();
        SetUpFile();
    }
    float TimeOf(int slot) { return m_Char.Channel(slot).m_Time; }
};

TEST_F(AnimCharPose, OneChannelShowsItsSequenceAtItsTime)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(m_Char.Process(kFrame));
    EXPECT_NEAR(TimeOf(0), 3 * kFrame, 1e-6f);
    ExpectBones(TimeOf(0), 0.0f, 0.0f, "A after three frames");
}

TEST_F(AnimCharPose, HalfWayThroughACrossFadeShowsTheMidPose)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    // A blend time of four frames is a quarter done after one, half after two.
    m_Char.SetAnim(1, 0.0f, 1.0f, 4 * kFrame, 0.0f, 0.0f);
    m_Char.Process(kFrame);
    ASSERT_EQ(m_Char.GetRing()->m_nChannels, 2);
    EXPECT_FLOAT_EQ(m_Char.Channel(1).m_BlendRatio, 0.25f);
    ExpectBones(TimeOf(0), 0.25f, 0.0f, "A to B at 25 %");
    m_Char.Process(kFrame);
    EXPECT_FLOAT_EQ(m_Char.Channel(1).m_BlendRatio, 0.5f);
    ExpectBones(TimeOf(0), 0.5f, 0.0f, "A to B at 50 %");
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    EXPECT_EQ(m_Char.GetRing()->m_nChannels, 1) << "B at full weight dropped A";
    ExpectBones(0.0f, 1.0f, 0.0f, "B alone");
}

TEST_F(AnimCharPose, TwoSequencesInOneChannelBlendBySkeletonRatio)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.AddAnim(1, 0.25f);
    m_Char.Process(kFrame);
    ExpectBones(TimeOf(0), 0.25f, 0.0f, "ratio 0.25");
    m_Char.SetSkelBlendRatio(0.75f);
    m_Char.Process(kFrame);
    ExpectBones(TimeOf(0), 0.75f, 0.0f, "ratio 0.75");
    // Replacing the sequence keeps the channel's time and ends the blend.
    float before = TimeOf(0);
    m_Char.ReplaceAnim(1);
    EXPECT_EQ(m_Char.Channel(0).m_Seq2, -1);
    EXPECT_EQ(TimeOf(0), before);
    m_Char.Process(kFrame);
    ExpectBones(0.0f, 1.0f, 0.0f, "replaced by B");
}

TEST_F(AnimCharPose, RootYawTurnsEverythingBelowTheRootBone)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Channel(0).m_RootYaw = 30.0f;
    m_Char.Process(kFrame);
    ExpectBones(TimeOf(0), 0.0f, 30.0f, "root yaw 30");
    // Frames without time (a pause) turn the root no further.
    m_Char.Process(0.0f);
    m_Char.Process(0.0f);
    ExpectBones(TimeOf(0), 0.0f, 30.0f, "after two frames of 0 s");
    m_Char.Process(kFrame);
    ExpectBones(TimeOf(0), 0.0f, 30.0f, "and the next frame");
}

TEST_F(AnimCharPose, StaticBlendFreezesTheShownPoseAndTurnsItsRoot)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    m_Char.SetAnim(1, 0.0f, 1.0f, 2 * kFrame, 0.0f, 0.0f);
    m_Char.Process(kFrame);
    float shownTime = TimeOf(0);
    // A sequence the file does not have freezes the mid-fade pose.
    m_Char.SetAnim(99, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    for (int i = 0; i < 5; i++)
        m_Char.Process(kFrame);
    ExpectBones(shownTime, 0.5f, 0.0f, "frozen mid-fade");
    m_Char.SetStaticBlend(45.0f);
    m_Char.Process(kFrame);
    ExpectBones(shownTime, 0.5f, 45.0f, "frozen and turned");
}

TEST_F(AnimCharPose, PosesOfDifferentSkeletonsCopyByBoneId)
{
    // The source has bones 1000, 1005, 1058; the target 1058, 1000 and a bone
    // the source lacks, which keeps its own frame.
    const RwUInt32 flags[3] = {0, 0, rpHANIMPOPPARENTMATRIX};
    const RwInt32 ids[3] = {1058, 1000, 1234};
    RpHAnimHierarchy *out = RpHAnimHierarchyCreate(3, flags, ids, 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimHierarchySetKeyFrameCallBacks(out, rpHANIMSTDKEYFRAMETYPEID);
    const RwUInt32 flags4[4] = {0, 0, 0, rpHANIMPOPPARENTMATRIX};
    const RwInt32 ids4[4] = {1000, 1005, 1058, 1300};
    RpHAnimHierarchy *in = RpHAnimHierarchyCreate(4, flags4, ids4, 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimHierarchySetKeyFrameCallBacks(in, rpHANIMSTDKEYFRAMETYPEID);
    auto frame = [](RpHAnimHierarchy *h, int i) {
        return static_cast<RpHAnimStdInterpFrame *>(rtANIMGETINTERPFRAME(h->currentAnim, i));
    };
    for (int i = 0; i < 4; i++)
        frame(in, i)->t = RwV3d{(float)i + 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; i++)
        frame(out, i)->t = RwV3d{-1.0f, -1.0f, -1.0f};
    PoseChar::CopyPose(out, in);
    EXPECT_EQ(frame(out, 0)->t.x, 3.0f) << "1058 from the source's third node";
    EXPECT_EQ(frame(out, 1)->t.x, 1.0f) << "1000 from the source's first";
    EXPECT_EQ(frame(out, 2)->t.x, -1.0f) << "1234 is not in the source";
    RpHAnimHierarchyDestroy(out);
    RpHAnimHierarchyDestroy(in);
}

TEST_F(AnimCharPose, WithoutSkeletonTheChannelsKeepNoPose)
{
    PoseChar bare;
    bare.SetCharFile(&m_File);
    bare.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    bare.Play(1);
    EXPECT_EQ(bare.Channel(0).m_pPose, nullptr);
    EXPECT_FALSE(bare.Process(kFrame)) << "no atomics: nothing to animate";
    bare.AddAnim(1, 0.5f);
    EXPECT_EQ(bare.Channel(0).m_pPose1, nullptr);
}

TEST_F(AnimCharPose, AChannelWithoutPoseGetsItsOwn)
{
    // Never the skin hierarchy itself: the channel's poses are destroyed with
    // the channel, the skin hierarchy with the atomics.
    CAnimChannel &c = m_Char.Channel(0);
    RpHAnimHierarchy **poses[] = {&c.m_pPose, &c.m_pPose1, &c.m_pPose2};
    for (RpHAnimHierarchy **h : poses) {
        RpHAnimHierarchyDestroy(*h);
        *h = nullptr;
    }
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.AddAnim(1, 0.5f);
    RpHAnimHierarchy *made[] = {c.m_pPose, c.m_pPose1, c.m_pPose2};
    for (RpHAnimHierarchy *h : made) {
        ASSERT_NE(h, nullptr);
        EXPECT_NE(h, m_Char.GetSkinHierarchy());
        EXPECT_EQ(h->numNodes, 3);
    }
    EXPECT_NE(c.m_pPose1, c.m_pPose2);
    m_Char.Play(1);
    m_Char.Process(kFrame);
    ExpectBones(c.m_Time, 0.5f, 0.0f, "poses made on demand");
}

class TrackingChar : public PoseChar {
public:
    bool UpdateHeadTracking(RpHAnimHierarchy *) override
    {
        m_Tracked++;
        return true;
    }
    int m_Tracked = 0;
};

TEST_F(AnimCharPose, OwnHeadTrackingWaitsWhileAReplayPlays)
{
    TrackingChar c;
    c.SetCharFile(&m_File);
    c.Give(MakeSkeleton());
    FakeAnimCharHost host;
    SetAnimCharHost(&host);
    c.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    c.Play(1);
    c.Process(kFrame);
    EXPECT_EQ(c.m_Tracked, 1);
    host.m_bReplay = true;
    c.Process(kFrame);
    EXPECT_EQ(c.m_Tracked, 1) << "the base tracking runs during a replay";
    c.Drop();
}

// A replay frame between two snapshots is whole: every byte of each skin
// node (the key frames it was read from too, not only its rotation and
// translation) comes from the snapshots, whatever the previous pose held.
TEST_F(AnimCharPose, InterpolatedSnapshotOwesNothingToThePreviousPose)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Process(kFrame);
    CAnimCharDumpPacket a, b;
    m_Char.FillSnapshot(&a);
    m_Char.SetAnim(1, 0.0f, 1.0f, 4 * kFrame, 0.0f, 0.0f);
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    m_Char.FillSnapshot(&b);

    RtAnimInterpolator *skin = m_Char.Skin()->currentAnim;
    const size_t bytes = static_cast<size_t>(skin->numNodes) * static_cast<size_t>(skin->currentInterpKeyFrameSize);
    auto nodes = [&] {
        const auto *p = static_cast<const unsigned char *>(rtANIMGETINTERPFRAME(skin, 0));
        return std::vector<unsigned char>(p, p + bytes);
    };
    m_Char.InterpolateSnapshots(&a, &b, 0.5f);
    const std::vector<unsigned char> first = nodes();
    RtAnimInterpolator *prev = m_Char.PrevPose()->currentAnim;
    std::memset(rtANIMGETINTERPFRAME(prev, 0), 0x5a,
                static_cast<size_t>(prev->numNodes) * static_cast<size_t>(prev->currentInterpKeyFrameSize));
    m_Char.InterpolateSnapshots(&a, &b, 0.5f);
    EXPECT_TRUE(nodes() == first);
}

} // namespace

// Replays show the poses recorded: two seconds of play with cross-fades,
// then seeks and playback steps compared bone by bone with the live frames.
namespace replaytest {

float g_Clock = 0.0f;
float Clock() { return g_Clock; }
IAnimCharReplayBuffer *MakeFake(int) { return new FakeReplayBuffer(); }

class AnimCharPoseReplay : public AnimCharPose {
protected:
    void SetUp() override
    {
        AnimCharPose::SetUp();
        g_Clock = 0.0f;
        SetAnimCharGameClock(Clock);
        SetAnimCharReplayBufferMaker(MakeFake);
    }
    void TearDown() override
    {
        SetAnimCharGameClock(nullptr);
        SetAnimCharReplayBufferMaker(nullptr);
        AnimCharPose::TearDown();
    }
    struct Frame {
        float time;
        RwV3d bones[3];
    };
    RwV3d Bone(int i)
    {
        static const int ids[3] = {1000, 1005, 1058};
        return m_Char.Bone(ids[i]);
    }
    void ExpectFrame(const Frame &f, const char *what)
    {
        for (int i = 0; i < 3; i++) {
            RwV3d p = Bone(i);
            EXPECT_NEAR(p.x, f.bones[i].x, 1e-4f) << what << " bone " << i;
            EXPECT_NEAR(p.y, f.bones[i].y, 1e-4f) << what << " bone " << i;
            EXPECT_NEAR(p.z, f.bones[i].z, 1e-4f) << what << " bone " << i;
        }
    }
    std::vector<Frame> m_Live;
};

TEST_F(AnimCharPoseReplay, SeekAndPlaybackShowTheLivePoses)
{
    m_Char.StartReplayRecording(0);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    for (int i = 0; i < 120; i++) {
        if (i == 30)
            m_Char.SetAnim(1, 0.0f, 1.0f, 0.4f, 0.0f, 0.0f);
        if (i == 70)
            m_Char.SetAnim(0, 0.2f, 1.5f, 0.5f, 0.0f, 0.0f);
        if (i == 80)
            m_Char.AddAnim(1, 0.3f);
        g_Clock += kFrame;
        m_Char.Process(kFrame);
        m_Live.push_back(Frame{g_Clock, {Bone(0), Bone(1), Bone(2)}});
    }
    m_Char.BeginReplay();
    // (The newest snapshot alone is applied and then played on by 1 ms, so
    // it is not among these.)
    const int picks[] = {10, 45, 60, 75, 90, 118};
    for (int i : picks) {
        EXPECT_TRUE(m_Char.SeekReplay(m_Live[i].time));
        ExpectFrame(m_Live[i], ("seek to frame " + std::to_string(i)).c_str());
    }
    EXPECT_TRUE(m_Char.SeekReplay(m_Live[40].time));
    for (int i = 41; i < 50; i++) {
        EXPECT_TRUE(m_Char.UpdateReplay(kFrame));
        ExpectFrame(m_Live[i], ("playback frame " + std::to_string(i)).c_str());
    }
    // Half-way between two frames the pose lies between theirs.
    EXPECT_TRUE(m_Char.SeekReplay((m_Live[35].time + m_Live[36].time) / 2));
    RwV3d hand = Bone(1);
    EXPECT_NEAR(hand.x, (m_Live[35].bones[1].x + m_Live[36].bones[1].x) / 2, 2e-3f);
    EXPECT_NEAR(hand.z, (m_Live[35].bones[1].z + m_Live[36].bones[1].z) / 2, 2e-3f);
}

} // namespace replaytest
