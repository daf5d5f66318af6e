// The character's per-frame update: the order of the events it fires, marks,
// turning under root-motion sequences, root motion, shot timing, the ball in
// the hand and its release, recording, the speed limit, SetCurrentTime, and
// no engine allocation once a character is running.
#include "AnimCharPoseFixture.h"
#include "AnimCharMotion.h"
#include "Angles.h"
#include "FakeReplayBuffer.h"

#include <gtest/gtest.h>

using namespace posetest;

namespace {

// Sequences after A (0) and B (1).
enum { kServe = 2, kEvents = 3, kRootTurn = 4, kRun = 5, kShot = 6 };

chartest::SeqDesc Desc(const char *name)
{
    chartest::SeqDesc d;
    d.name = name;
    d.endBehaviour = 1;
    return d;
}

RpSpline *Line(float x0, float x1, float z)
{
    RwV3d points[4];
    for (int i = 0; i < 4; i++)
        points[i] = RwV3d{x0 + (x1 - x0) * static_cast<float>(i) / 3.0f, 0.0f, z};
    return RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points);
}

IAnimCharReplayBuffer *MakeFake(int) { return new FakeReplayBuffer(); }

class AnimCharProcess : public PoseFixture {
protected:
    void SetUp() override
    {
        PoseFixture::SetUp();
        chartest::SeqDesc serve = Desc("Serve"); // thrown up at 0.125 s, let fall at 0.375 s
        serve.holdsBall = 1;
        serve.windows[0] = {1, 0.0f, 0.125f, {3.0f, 4.0f, 0.0f}};
        serve.windows[1] = {1, 0.25f, 0.375f, {0.0f, -2.0f, 1.0f}};
        chartest::SeqDesc events = Desc("Events");
        events.marks[0] = 0.5f;
        events.holdsBall = 1;
        events.windows[0] = {1, 0.0f, 0.25f, {0.0f, 1.0f, 0.0f}};
        chartest::SeqDesc turn = Desc("RootTurn");
        turn.type = 3;
        chartest::SeqDesc run = Desc("Run");
        run.moves = 1;
        run.direction[2] = 2.0f;
        run.stride = 1.5f; // metres a one-second cycle covers
        chartest::SeqDesc shot = Desc("Shot");
        shot.type = 2;
        shot.start = 0.25f;
        shot.shot.contact = 0.5f;
        SetUpFile({serve, events, turn, run, shot});
        SetAnimCharHost(&m_Host);
    }
    void TearDown() override
    {
        SetAnimCharReplayBufferMaker(nullptr);
        PoseFixture::TearDown();
    }
    void Start(int seq, float start = 0.0f, int mode = 1)
    {
        m_Char.SetAnim(seq, start, 1.0f, 0.0f, 0.0f, 0.0f);
        m_Char.Play(mode);
    }
    std::vector<std::string> &Log() { return m_Char.m_Log; }

    FakeAnimCharHost m_Host;
    FakeAnimCharBall m_Ball{&m_Char.m_Log};
};

TEST_F(AnimCharProcess, EventsOfOneFrameFireInTheirOrder)
{
    // Played backward over the sequence's start: it ends and wraps to 0.99,
    // passing the one-shot time and the mark, and leaves the ball window; a
    // path too short for one frame ends in the same frame.
    RpSpline *path = Line(0.0f, 1.0f, 0.0f);
    m_Char.SetActiveBall(&m_Ball);
    Start(kEvents, 0.01f, 2);
    m_Char.SetEventTime(0.5f);
    ASSERT_TRUE(m_Char.FollowSpline(path, 100.0f, 1));
    EXPECT_TRUE(m_Char.Process(0.02f));
    const std::vector<std::string> expected = {"end 3",     "path end",      "event",
                                               "mark 0",    "ball position", "ball launch"};
    EXPECT_EQ(Log(), expected);
    RpSplineDestroy(path);
}

TEST_F(AnimCharProcess, MarksFireOnceWhenPassed)
{
    m_File.GetSequence(kEvents)->m_EventTimes[1] = 0.25f;
    m_File.GetSequence(kEvents)->m_Speed = 2.0f; // marks fall at half their times
    Start(kEvents);
    for (int i = 0; i < 12; i++)
        m_Char.Process(0.0625f); // to 1.5 s of sequence time, wrapping once
    const std::vector<std::string> expected = {"mark 1", "mark 0", "end 3", "mark 1", "mark 0"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(AnimCharProcess, RootMotionSequencesLeaveTheTurnToTheOwner)
{
    Start(kRootTurn);
    m_Char.SetTargetRotation(90.0f, 0.0f);
    m_Char.ClearAnimChanged();
    m_Char.Process(kFrame);
    EXPECT_EQ(m_Char.GetRotation(), 0.0f) << "type 3, no new sequence: no turn";
    m_Char.SetAnimChanged();
    m_Char.Process(kFrame);
    EXPECT_NEAR(m_Char.GetRotation(), 12.0f, 1e-4f);
    // Moves in the body's own frame follow the root yaw on these sequences.
    m_Char.SetCurrentRotation(0.0f);
    m_Char.Channel(m_Char.GetCurrentChannel()).m_RootYaw = 90.0f;
    RwV3d before = *m_Char.GetPosition();
    m_Char.MoveAt(0.0f, 1.0f);
    EXPECT_NEAR(m_Char.GetPosition()->x - before.x, 1.0f, 1e-5f);
    EXPECT_NEAR(m_Char.GetPosition()->z - before.z, 0.0f, 1e-5f);
}

TEST_F(AnimCharProcess, MovingSequencesCarryTheCharacterAtItsSpeed)
{
    Start(kRun);
    m_Char.SetMoveSpeed(3.0f);
    m_Char.SetTargetRotation(90.0f, 0.0f); // the movement heading turns at once
    m_Char.Process(0.0625f);
    EXPECT_NEAR(m_Char.GetPosition()->x, 3.0f * 0.0625f, 1e-5f);
    EXPECT_NEAR(m_Char.GetPosition()->z, 0.0f, 1e-5f);
}

TEST_F(AnimCharProcess, StridesMatchTheGroundCovered)
{
    // Running at 3 m/s the one-second, 1.5 m cycle plays twice as fast.
    Start(kRun);
    m_Char.SetMoveSpeed(3.0f);
    m_Char.Process(0.0625f);
    EXPECT_NEAR(m_Char.GetCurrentTime(), 0.125f, 1e-6f);
    EXPECT_NEAR(m_Char.GetPosition()->z, 0.1875f, 1e-6f) << "3 m/s along the heading";

    // On a path the cycle follows the distance to the path's point instead.
    RpSpline *path = Line(0.0f, 4.0f, 0.0f);
    m_Char.SetMoveSpeed(0.0f);
    m_Char.SetPosition(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(m_Char.FollowSpline(path, 2.0f, 1));
    float before = m_Char.GetCurrentTime();
    RwV3d target = m_Char.GetSplinePoint(m_Char.GetSplineTime() / m_Char.GetSplineDuration());
    float distance = std::sqrt(target.x * target.x + target.z * target.z);
    ASSERT_GT(distance, 0.01f);
    m_Char.Process(0.0625f);
    EXPECT_NEAR(m_Char.GetCurrentTime() - before, distance * 1.0f / 1.5f, 1e-5f);
    RpSplineDestroy(path);
}

TEST_F(AnimCharProcess, PathJumpsAreHeldToTenMetresASecond)
{
    // A path starting 5 m away is joined without an offset: the character
    // heads for it and moves 10 m/s at most.
    RpSpline *path = Line(5.0f, 9.0f, 0.0f);
    Start(0);
    ASSERT_TRUE(m_Char.FollowSpline(path, 1.0f, 1));
    m_Char.Process(0.1f);
    EXPECT_NEAR(m_Char.GetPosition()->x, 1.0f, 1e-4f);
    EXPECT_NEAR(m_Char.GetPosition()->z, 0.0f, 1e-4f);
    RpSplineDestroy(path);
}

TEST_F(AnimCharProcess, PerfectShotLiesWithinNineHundredthsOfSpeed)
{
    // Contact at 0.5 s after the sequence start of 0.25 s: animation time 0.75.
    struct Case { float time, speed; bool exact, expect; };
    const Case cases[] = {
        {0.5f, 1.0f, true, true},      {0.5f - 0.089f, 1.0f, true, true}, {0.5f + 0.089f, 1.0f, true, true},
        {0.5f - 0.091f, 1.0f, true, false}, {0.5f + 0.091f, 1.0f, true, false},
        {0.5f + 0.17f, 2.0f, true, true},   {0.5f + 0.19f, 2.0f, true, false},
        {0.49f, 1.0f, false, false},    {0.5f, 1.0f, false, true},     {0.9f, 1.0f, false, true},
    };
    for (const Case &c : cases) {
        m_Char.SetAnim(kShot, c.time, c.speed, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(m_Char.AtPerfectShot(c.exact), c.expect) << c.time << " speed " << c.speed << " " << c.exact;
    }
    m_Char.SetAnim(0, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(m_Char.AtPerfectShot(false)) << "not a shot sequence";
}

TEST_F(AnimCharProcess, BallSitsInTheHandAndLeavesItWhenAWindowEnds)
{
    m_Char.SetActiveBall(&m_Ball);
    m_Char.SetPlayerNumber(1);
    Start(kServe);
    m_Char.Process(0.0625f); // inside the first window: held
    EXPECT_NEAR(m_Ball.m_Position[0], 1.1f, 1e-4f) << "hand + 0.1 m right";
    EXPECT_NEAR(m_Ball.m_Position[1], 0.05f, 1e-4f) << "hand + 0.05 m up";
    EXPECT_NEAR(m_Ball.m_Position[2], 0.0625f, 1e-4f);
    EXPECT_TRUE(m_Ball.m_Visible);
    EXPECT_EQ(m_Ball.m_Launches, 0);

    m_Char.Process(0.0625f); // the window ends: thrown up
    ASSERT_EQ(m_Ball.m_Launches, 1);
    EXPECT_EQ(m_Ball.m_Player, 1);
    EXPECT_NEAR(m_Ball.m_Angle, ATan2Deg(4.0f, 3.0f), 1e-4f);
    EXPECT_NEAR(m_Ball.m_Speed, 5.0f, 1e-5f);
    EXPECT_EQ(m_Ball.m_Spin, -1.0f);
    EXPECT_EQ(m_Ball.m_SpinAngle, 0.0f);
    EXPECT_EQ(m_Ball.m_FromEnd, -1);
    EXPECT_EQ(m_Ball.m_ServiceSide, -1);
    EXPECT_EQ(m_Ball.m_Restitution, 0.75f);
    EXPECT_EQ(m_Ball.m_ShotType, 0);
    EXPECT_EQ(m_Ball.m_Direction[0], -1.0f) << "end angle 0 turns the throw round";
    EXPECT_EQ(m_Ball.m_Direction[1], 0.0f);
    EXPECT_EQ(m_Host.m_CrowdRestored, 1) << "a ball thrown up calms the crowd";

    m_Char.Process(0.0625f); // between windows: not in the hand
    m_Char.Process(0.0625f);
    EXPECT_EQ(m_Ball.m_Launches, 1);
    // The fall from the second window is scaled with the figure.
    m_Char.SetScale(RwV3d{2.0f, 0.5f, 2.0f});
    m_Char.SetCourtEndAngle(180.0f);
    m_Char.Process(0.0625f);
    m_Char.Process(0.0625f);
    ASSERT_EQ(m_Ball.m_Launches, 2);
    EXPECT_NEAR(m_Ball.m_Speed, std::sqrt(5.0f), 1e-5f) << "(0, -1, 2)";
    EXPECT_NEAR(m_Ball.m_Angle, ATan2Deg(-1.0f, 2.0f), 1e-4f);
    EXPECT_EQ(m_Ball.m_Direction[1], 1.0f);
    EXPECT_EQ(m_Host.m_CrowdRestored, 1);
}

TEST_F(AnimCharProcess, WithoutABallHandBoneTheBallIsLeftAlone)
{
    // A figure whose skeleton lacks bone 1005 holds no ball.
    PoseChar c;
    c.SetCharFile(&m_File);
    const RwUInt32 flags[3] = {0, 0, rpHANIMPOPPARENTMATRIX};
    const RwInt32 ids[3] = {1000, 1006, 1058};
    RpHAnimHierarchy *skeleton = RpHAnimHierarchyCreate(3, flags, ids, 0, (RwInt32)sizeof(RpHAnimStdInterpFrame));
    RpHAnimHierarchySetKeyFrameCallBacks(skeleton, rpHANIMSTDKEYFRAMETYPEID);
    c.Give(skeleton);
    c.SetActiveBall(&m_Ball);
    c.SetAnim(kServe, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    c.Play(1);
    RwV3d pos = {7.0f, 7.0f, 7.0f}, velocity;
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(c.Process(0.0625f));
    EXPECT_FALSE(c.GetBallPos(&pos, &velocity, true));
    EXPECT_EQ(pos.x, 7.0f);
    EXPECT_TRUE(Log().empty()) << "neither placed nor thrown";
    EXPECT_FALSE(m_Ball.m_Visible);
    c.Drop();
}

TEST_F(AnimCharProcess, RecordsWhilePlayingAndOnceAfterStopping)
{
    SetAnimCharReplayBufferMaker(MakeFake);
    m_Char.StartReplayRecording(0);
    auto *buffer = static_cast<FakeReplayBuffer *>(m_Char.GetReplayBuffer());
    ASSERT_NE(buffer, nullptr);
    Start(0);
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    m_Char.Stop();
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    m_Char.Process(kFrame);
    EXPECT_EQ(buffer->m_Bytes.size(), 3u * ANIMCHAR_DUMP_PACKET_SIZE);
}

TEST_F(AnimCharProcess, SetCurrentTimeStepsThereWhileStopped)
{
    m_Char.SetAnim(0, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f);
    m_Char.SetCurrentTime(0.5f);
    EXPECT_FLOAT_EQ(m_Char.GetCurrentTime(), 0.5f);
    EXPECT_FALSE(m_Char.IsPlaying());
    ExpectBones(0.5f, 0.0f, 0.0f, "set forward");
    m_Char.SetCurrentTime(0.125f);
    EXPECT_FLOAT_EQ(m_Char.GetCurrentTime(), 0.125f);
    ExpectBones(0.125f, 0.0f, 0.0f, "set backward");
    m_Char.Play(1);
    m_Char.SetCurrentTime(0.75f);
    EXPECT_FLOAT_EQ(m_Char.GetCurrentTime(), 0.125f) << "nothing while playing";
}

TEST_F(AnimCharProcess, RunningAllocatesNothing)
{
    // Two channels fading, root motion, the ball, recording: after the first
    // frames every engine block the character needs exists.
    SetAnimCharReplayBufferMaker(MakeFake);
    m_Char.SetActiveBall(&m_Ball);
    Start(kRun);
    m_Char.SetMoveSpeed(2.0f);
    m_Char.Process(kFrame);
    m_Char.SetAnim(kServe, 0.0f, 1.0f, 0.5f, 0.0f, 0.0f);
    m_Char.AddAnim(0, 0.5f);
    m_Char.Process(kFrame);
    int before = ostelin::test::TestMemory::Get().allocations;
    for (int i = 0; i < 20; i++)
        m_Char.Process(kFrame);
    EXPECT_TRUE(m_Char.IsFading());
    EXPECT_EQ(ostelin::test::TestMemory::Get().allocations, before);
}

} // namespace
