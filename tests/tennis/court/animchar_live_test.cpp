// The character's update on a real model: the first update builds the model,
// the pose reaches the skinned figure's bone frames in the world, the ball
// sits at the placed hand, and frames after the first allocate nothing.
#include "AnimCharFigure.h"
#include "FakeAnimCharBall.h"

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

} // namespace
