// The run to a destination and the shot's timing: the arrival radius, a
// waiting player standing, running or walking, the automatic backswing of a
// human player with its range and speed (and no start once the wait has run
// past the backswing), early and late arrival of a computer player, and the
// standing position by sequence.
#include "ShotPlayerFixture.h"

#include "FlightPath.h"
#include "ShotStrategy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AIPlayer : public ControlPlayer {
public:
    using ControlPlayer::ControlPlayer;
    using CPlayer::m_TimeToContact;
    using CPlayer::ShotAngle;
};

class AITest : public RallyPlayerFixture<AIPlayer> {
protected:
    void SetUp() override
    {
        RallyPlayerFixture::SetUp();
        P().m_State = psWAITING;
    }
    // A human player whose shot is chosen, arrived, waiting for its start.
    void ChosenShot(float aiTime)
    {
        P().SetComputerControlled(false);
        P().SetShot(seqFOREMID22, aiTime, 0.5f, 1.0f, 0.0f);
        P().m_BackswingTime = 0.3f;
        P().SetFlag(bShotSelected, true);
        P().SetFlag(bDoneCalculation | bBackSwinging, false);
        P().m_AI_Destination = P().m_Position;
    }
    // A ball from the far end; the player placed `across` metres to the side
    // of the point where it crosses the player's depth.
    void BallPassing(float across)
    {
        // A straight flight along x = 0 from the far end: what the launch
        // solver would have written to the flight table.
        gc_FlightPath.m_Count = 100;
        for (int i = 0; i < 100; i++)
            gc_FlightPath.m_Samples[i].position = RwV3d{0.0f, 1.0f, -11.0f + 0.25f * (float)i};
        float x = 0.0f, y = 0.0f, t = 0.0f;
        ASSERT_TRUE(m_Ball.GetFlightPointAtZ(10.0f, &x, &y, &t));
        ASSERT_EQ(x, 0.0f);
        P().SetPosition(x + across, 0.0f, 10.0f);
    }
};

TEST_F(AITest, TheArrivalRadiusIsSmallerInTheRally)
{
    struct Case {
        int mode;
        float d;
        bool near;
    } cases[] = {{pmINRALLY, 0.29f, true},  {pmINRALLY, 0.3f, false},   {pmRECEIVING, 0.59f, true},
                 {pmRECEIVING, 0.6f, false}, {pmCHANGINGENDS, 0.3f, true}, {pmSERVING, 0.6f, false}};
    for (const Case &c : cases) {
        P().m_Mode = c.mode;
        EXPECT_EQ(P().NearEnough(c.d), c.near) << c.mode << " " << c.d;
    }
}

TEST_F(AITest, AWaitingPlayerStandsRunsOrWalksByModeAndDistance)
{
    struct Case {
        bool computer;
        int mode;
        float d;
        int state;
        bool arrived;
    } cases[] = {
        {true, pmINRALLY, 0.4f, psWAITING, true},   // stays: under 0.5 m
        {true, pmINRALLY, 0.6f, psRUNNING, false},
        {false, pmINRALLY, 3.0f, psWAITING, true},  // a human is not walked in the rally
        {true, pmRECEIVING, 3.0f, psWALKING, false},
        {false, pmRECEIVING, 3.0f, psWALKING, false},
        {false, pmRECEIVING, 0.5f, psWAITING, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.computer) + " mode " + std::to_string(c.mode) + " d " + std::to_string(c.d));
        P().SetComputerControlled(c.computer);
        P().m_Mode = c.mode;
        P().SetPosition(0.0f, 0.0f, 10.0f);
        P().SetState(psWAITING);
        P().SetAITarget(c.d, 0.0f, 10.0f, 0.0f);
        P().DoAIStuff(1.0f / 60.0f);
        EXPECT_EQ(P().GetState(), c.state);
        EXPECT_EQ(!P().TestFlag(bDoneCalculation), c.arrived);
        EXPECT_FLOAT_EQ(P().m_Position.x, 0.0f); // nobody moved yet
    }
}

TEST_F(AITest, OutsideTheRallyTheShotTimeIsHeldAtZero)
{
    P().SetComputerControlled(true);
    P().m_Mode = pmRECEIVING;
    P().SetAITarget(0.0f, 0.0f, 10.0f, 0.4f);
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_EQ(P().m_AI_Time, 0.0f);
    EXPECT_NE(P().GetState(), psHITTING);
}

TEST_F(AITest, TheAutomaticBackswingStartsInTheLastQuarterWithinRange)
{
    struct Case {
        int difficulty;
        float across, aiTime;
        bool pressed, starts;
    } cases[] = {
        {3, 1.0f, 0.08f, false, true},   // 0.08 - dt = 0.063 < 0.075
        {3, 1.0f, 0.1f, false, false},   // 0.083 is still too early
        {3, 1.5f, 0.08f, false, false},  // beyond 1.2 m at difficulty 3
        {1, 1.5f, 0.08f, false, true},   // within 2.4 m at difficulty 1
        {1, 2.6f, 0.08f, false, false},
        {3, 2.6f, 0.08f, true, true},    // a pressed button ignores the range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + " across " + std::to_string(c.across) +
                     " time " + std::to_string(c.aiTime));
        m_Match.SetDifficultyLevel(c.difficulty, false);
        P().SetSeq(seqWAIT, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        P().m_State = psWAITING;
        BallPassing(c.across);
        ChosenShot(c.aiTime);
        P().SetFlag(bHitTheBallPressed, c.pressed);
        P().DoAIStuff(1.0f / 60.0f);
        EXPECT_EQ(P().TestFlag(bBackSwinging), c.starts);
        EXPECT_EQ(P().GetSeq() == seqFOREMID22, c.starts);
        if (c.starts) {
            const float left = c.aiTime - 1.0f / 60.0f;
            const float r = 0.3f / (0.3f + left);
            EXPECT_GT(r, 0.8f);
            EXPECT_LE(r, 1.0f);
            const CSequenceData *s = P().GetSequenceData(seqFOREMID22);
            EXPECT_FLOAT_EQ(P().GetCurrentAnimChannel()->m_Speed, r * s->m_Speed);
            EXPECT_NEAR(P().m_AI_Time, left + 0.3f, 1e-6f);
        }
    }
}

TEST_F(AITest, NoBackswingOnceTheWaitHasRunPastTheBackswing)
{
    // B + m_AI_Time exactly 0 would divide by zero; below it the ratio turns
    // negative. Neither starts anything nor leaves a non-finite speed.
    for (float aiTime : {-0.25f, -0.5f}) {
        SCOPED_TRACE(aiTime);
        BallPassing(0.0f);
        ChosenShot(aiTime);
        P().m_BackswingTime = 0.5f;
        P().SetFlag(bHitTheBallPressed, true);
        P().DoAIStuff(0.25f);
        EXPECT_FALSE(P().TestFlag(bBackSwinging));
        EXPECT_NE(P().GetSeq(), seqFOREMID22);
        EXPECT_TRUE(std::isfinite(P().GetCurrentAnimChannel()->m_Speed));
    }
}

TEST_F(AITest, AComputerPlayerStartsItsShotWhenTheTimeRunsOut)
{
    P().SetComputerControlled(true);
    P().SetShot(seqFOREMID22, 0.05f, 0.5f, 1.0f, 0.0f);
    P().SetFlag(bShotSelected, true);
    // Arrived early: stands until the time has run out, then swings.
    P().SetAITarget(0.1f, 0.0f, 10.0f, 0.05f);
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_FALSE(P().TestFlag(bDoneCalculation));
    EXPECT_EQ(P().GetState(), psWAITING);
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_EQ(P().GetState(), psWAITING);
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_EQ(P().GetState(), psHITTING);
    EXPECT_EQ(P().m_AI_Time, 0.0f);

    // Arrives late: the arrival starts the shot at once.
    P().SetState(psWAITING);
    P().SetShot(seqFOREMID22, 0.0f, 0.5f, 1.0f, 0.0f);
    P().SetAITarget(0.1f, 0.0f, 10.0f, -0.05f);
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_EQ(P().GetState(), psHITTING);
}

TEST_F(AITest, AShotTimeOfZeroStartsNothing)
{
    P().SetComputerControlled(true);
    P().SetFlag(bShotSelected, true);
    P().SetFlag(bDoneCalculation, false);
    P().m_AI_Time = 0.0f;
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_EQ(P().GetState(), psWAITING);
}

TEST_F(AITest, AHumanWhoHasNotPressedByContactMisses)
{
    P().SetComputerControlled(false);
    P().m_TimeToContact = 0.01f;
    P().DoAIStuff(1.0f / 60.0f);
    EXPECT_EQ(P().GetState(), psMISSED);
    EXPECT_EQ(P().GetShotSeq(), NUM_SEQUENCES);
    EXPECT_EQ(P().m_TimeToContact, 0.0f);
}

TEST_F(AITest, TheStandingPositionIsTheReadySpotOnlyWhileWaitingOrInTheFirstBounce)
{
    P().m_ReadyPosition = RwV3d{1.0f, 0.0f, 12.0f};
    P().SetPosition(2.0f, 0.0f, 11.0f);
    struct Case {
        int seq;
        float x;
    } cases[] = {{seqBOUNCE, 1.0f}, {seqBOUNCE2, 2.0f}, {seqSWAY2, 1.0f}, {seqWAIT, 2.0f}, {seqFOREMID22, 2.0f}};
    for (const Case &c : cases) {
        P().m_CurrentSeq = c.seq;
        EXPECT_FLOAT_EQ(P().GetStandingPosition().x, c.x) << c.seq;
    }
    EXPECT_TRUE(CPlayer::IsBounceSequence(seqBOUNCE));
    EXPECT_FALSE(CPlayer::IsBounceSequence(seqBOUNCE2));
}

// A computer player sent 3 m in the rally traces the distance and its new
// heading to its stream, from verbosity 5 up only.
TEST_F(AITest, RallyMoveTracesStartAtVerbosityFive)
{
    for (int verbosity : {4, 5}) {
        SCOPED_TRACE(verbosity);
        Lines().clear();
        gc_TraceSettings.m_Verbosity = verbosity;
        P().SetComputerControlled(true);
        P().SetPosition(0.0f, 0.0f, 10.0f);
        P().SetState(psWAITING);
        P().SetAITarget(3.0f, 0.0f, 10.0f, 0.0f);
        P().DoAIStuff(1.0f / 60.0f);
        EXPECT_EQ(Contains("   AI : DAIS distance to move is 3.0"), verbosity >= 5);
        EXPECT_EQ(Contains("   AI : Target Rotation is "), verbosity >= 5);
    }
}

} // namespace
