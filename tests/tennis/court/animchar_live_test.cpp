// The character's update on a real model: the first update builds the model,
// the pose reaches the skinned figure's bone frames in the world, the ball
// sits at the placed hand, and frames after the first allocate nothing.
#include "AnimCharFigure.h"
#include "FakeAnimCharBall.h"
#include "FakeReplayBuffer.h"

#include <string>
#include <vector>

using namespace figtest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AnimCharLive : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        // The wave holds every bone 0.5 m higher, so cross-fades show.
        Put("chars\\ANIM0\\M002.ANM", chartest::AnimationBytes(11, 2.0f, 0.5f));
        chartest::FileDesc f = Desc();
        f.sequences[0].holdsBall = 1; // walk: the ball stays in the hand
        ASSERT_TRUE(ReadFile(m_File, f));
        m_Char.SetCharFile(&m_File);
        m_Char.SetActiveBall(&m_Ball);
    }
    void TearDown() override
    {
        m_Char.Destroy();
        m_File.Destroy();
        FigureFixture::TearDown();
    }
    CCharFile m_File;
    CAnimChar m_Char;
    std::vector<std::string> m_Log;
    FakeAnimCharBall m_Ball{&m_Log};
};

TEST_F(AnimCharLive, TheFirstUpdateBuildsTheModelAndTheBallFollowsTheHand)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.SetPosition(1.0f, 0.0f, 2.0f);
    m_Char.SetCurrentRotation(90.0f);
    m_Char.SetTargetRotation(90.0f, 0.0f);
    EXPECT_FALSE(m_Char.HasAtomics());
    EXPECT_TRUE(m_Char.Process(kFrame));
    ASSERT_TRUE(m_Char.HasAtomics());

    // Every key frame of the walk puts node i at (i, 0, 0) from the root
    // bone: the hand (node 3) stands 3 m along the character's right, which
    // heading 90 turns to -z.
    RwV3d hand;
    ASSERT_TRUE(m_Char.GetBoneFramePos(&hand, m_Char.GetBoneFrame(ANIMCHAR_BONE_BALLHAND)));
    EXPECT_NEAR(hand.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hand.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hand.z, -1.0f, 1e-4f);
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_NEAR(m_Ball.m_Position[0], 1.0f, 1e-4f);
    EXPECT_NEAR(m_Ball.m_Position[1], 0.05f, 1e-4f) << "0.05 m up";
    EXPECT_NEAR(m_Ball.m_Position[2], -1.1f, 1e-4f) << "0.1 m to the hand's right";
    EXPECT_TRUE(m_Ball.m_Visible);
}

TEST_F(AnimCharLive, FramesAfterTheFirstAllocateNothing)
{
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.Process(kFrame);
    m_Char.SetAnim(1, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    m_Char.AddAnim(0, 0.5f);
    m_Char.SetTargetRotation(120.0f, 0.0f);
    m_Char.SetMoveSpeed(2.0f);
    m_Char.Process(kFrame);
    int before = ostelin::test::TestMemory::Get().allocations;
    for (int i = 0; i < 20; i++)
        m_Char.Process(kFrame);
    EXPECT_TRUE(m_Char.IsFading());
    EXPECT_EQ(ostelin::test::TestMemory::Get().allocations, before);
}

float g_Clock = 0.0f;
float Clock() { return g_Clock; }
IAnimCharReplayBuffer *MakeFake(int) { return new FakeReplayBuffer(); }

// Two seconds of turning, cross-fading play recorded, then seeks and
// playback steps put the figure's bone frames where they were live.
TEST_F(AnimCharLive, ReplayedBonesStandWhereTheyStoodLive)
{
    g_Clock = 0.0f;
    SetAnimCharGameClock(Clock);
    SetAnimCharReplayBufferMaker(MakeFake);
    m_Char.StartReplayRecording(0);
    m_Char.SetAnim(0, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.Play(1);
    m_Char.SetTargetRotation(150.0f, 1.5f);
    std::vector<float> times;
    std::vector<RwV3d> hands, grips;
    for (int i = 0; i < 120; i++) {
        if (i == 30)
            m_Char.SetAnim(1, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
        if (i == 75)
            m_Char.SetAnim(0, 0.3f, 1.2f, 0.4f, 0.0f, 0.0f);
        g_Clock += kFrame;
        m_Char.Process(kFrame);
        RwV3d hand, grip;
        m_Char.GetBoneFramePos(&hand, m_Char.GetBoneFrame(ANIMCHAR_BONE_BALLHAND));
        m_Char.GetBoneFramePos(&grip, m_Char.GetBoneFrame(ANIMCHAR_BONE_GRIP));
        times.push_back(g_Clock);
        hands.push_back(hand);
        grips.push_back(grip);
    }
    auto expectFrame = [&](int i, const std::string &what) {
        RwV3d hand, grip;
        ASSERT_TRUE(m_Char.GetBoneFramePos(&hand, m_Char.GetBoneFrame(ANIMCHAR_BONE_BALLHAND)));
        ASSERT_TRUE(m_Char.GetBoneFramePos(&grip, m_Char.GetBoneFrame(ANIMCHAR_BONE_GRIP)));
        const RwV3d got[2] = {hand, grip}, live[2] = {hands[i], grips[i]};
        for (int b = 0; b < 2; b++) {
            EXPECT_NEAR(got[b].x, live[b].x, 1e-4f) << what << " bone " << b;
            EXPECT_NEAR(got[b].y, live[b].y, 1e-4f) << what << " bone " << b;
            EXPECT_NEAR(got[b].z, live[b].z, 1e-4f) << what << " bone " << b;
        }
    };
    // Sixteen frames into the half-second fade to the wave the hand stands
    // 16/30 of the wave's 1 m higher (0.5 m of the root, 0.5 m of its own).
    EXPECT_NEAR(hands[45].y, 16.0f / 30.0f, 1e-4f);
    m_Char.BeginReplay();
    for (int i : {20, 45, 60, 90}) {
        EXPECT_TRUE(m_Char.SeekReplay(times[i]));
        expectFrame(i, "seek to frame " + std::to_string(i));
    }
    EXPECT_TRUE(m_Char.SeekReplay(times[50]));
    int allocations = ostelin::test::TestMemory::Get().allocations;
    for (int i = 51; i < 56; i++) {
        EXPECT_TRUE(m_Char.UpdateReplay(kFrame));
        expectFrame(i, "playback frame " + std::to_string(i));
    }
    EXPECT_EQ(ostelin::test::TestMemory::Get().allocations, allocations) << "playback allocates nothing";
    SetAnimCharGameClock(nullptr);
    SetAnimCharReplayBufferMaker(nullptr);
}

} // namespace
