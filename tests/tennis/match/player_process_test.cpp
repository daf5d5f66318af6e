// The player's frame: the racket meeting the ball at contact (this frame's
// or the previous frame's racket), a human who has not pressed, a doubles
// partner getting out of the way of a ball at its body, where a player may
// stand, and the human serve meter.
#include "ShotPlayerFixture.h"

#include "ShotStrategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class ProcessPlayer : public ControlPlayer {
public:
    using ControlPlayer::ControlPlayer;
    using CPlayer::m_PrevRacketPosition;
    using CPlayer::m_RacketPosition;
    using CPlayer::m_ServePowerDelay;
    using CPlayer::m_ServePowerRate;
    using CPlayer::ReactToBallAtBody;
};

class ProcessTest : public RallyPlayerFixture<ProcessPlayer> {
protected:
    // A ball from the far end in front of the player, the player swinging at
    // the contact moment with the racket at the ball.
    void AtContact()
    {
        m_Ball.Launch(1, 8.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, bst_NORMAL);
        for (int i = 0; i < 40; i++)
            m_Ball.Process(1.0f / 60.0f);
        m_Ball.m_Position = RwV3d{0.3f, 1.0f, 9.5f};
        ASSERT_TRUE(P().SetSeq(seqFOREMID22, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
        P().m_State = psHITTING;
        CAnimChannel *c = P().GetCurrentAnimChannel();
        const CSequenceData *s = P().GetSequenceData(seqFOREMID22);
        c->m_Time = s->m_Shot.m_ContactTime + s->m_StartTime - c->m_Start;
        P().m_RacketPosition = m_Ball.m_Position;
    }
};

TEST(PlayerContact, RacketAndBallWithinTheBoxOfThisOrThePreviousFrame)
{
    const RwV3d ball = {0.0f, 1.0f, 0.0f};
    const RwV3d far = {5.0f, 1.0f, 5.0f};
    struct Case {
        RwV3d racket, prev;
        bool valid;
    } cases[] = {
        {{0.5f, 0.0f, 0.5f}, far, true},    // 1 m in total, 0.5 m each
        {{0.7f, 0.0f, 0.1f}, far, false},   // 0.8 m in total but 0.7 m across
        {{0.1f, 0.0f, 0.7f}, far, false},   // 0.7 m in depth
        {{0.6f, 0.0f, 0.45f}, far, false},  // 1.05 m in total
        {{0.6f, 5.0f, 0.4f}, far, true},    // height is not looked at
        {{0.7f, 0.0f, 0.1f}, {0.2f, 0.0f, -0.3f}, true}, // the previous frame's racket met it
        {far, {0.61f, 0.0f, 0.0f}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CPlayer::IsContactValid(ball, c.racket, c.prev), c.valid)
            << c.racket.x << "," << c.racket.z << " prev " << c.prev.x << "," << c.prev.z;
}

TEST_F(ProcessTest, AtContactOnlyAComputerOrAHumanWhoPressedReturnsTheBall)
{
    struct Case {
        bool computer, pressed, returned;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.computer) + std::to_string(c.pressed));
        P().SetComputerControlled(c.computer);
        AtContact();
        P().SetFlag(bHitTheBallPressed, c.pressed);
        ASSERT_EQ(m_Ball.GetHitter(), 1);
        P().Process(1.0f / 60.0f);
        EXPECT_TRUE(Contains("HITTING: StillHitting=1"));
        EXPECT_EQ(m_Ball.GetHitter() == 0, c.returned);
        Lines().clear();
    }
}

TEST_F(ProcessTest, ARacketTooFarAtContactMisses)
{
    P().SetComputerControlled(true);
    AtContact();
    P().m_RacketPosition.x += 0.7f;
    P().Process(1.0f / 60.0f);
    EXPECT_TRUE(Contains("HITTING: StillHitting=0"));
    EXPECT_EQ(m_Ball.GetHitter(), 1);
}

TEST_F(ProcessTest, ADoublesPartnerGetsOutOfTheWayOfItsTeamsBall)
{
    TestPlayer partner(&m_File, 1, &m_Ball, &m_Info);
    m_Match.SetSingles(false);
    m_Match.SetTeamPlayer(0, &P());
    m_Match.SetTeamPlayer(0, &partner);
    P().SetComputerControlled(true);
    struct Case {
        int end;
        float px, bx, height;
        int seq;
    } cases[] = {
        {ceBOTTOM, 0.0f, 0.1f, 1.0f, seqDUCK},   {ceBOTTOM, 0.0f, 0.1f, 1.5f, seqCROUCH},
        {ceBOTTOM, 0.0f, 0.1f, 0.3f, seqJUMPUP}, {ceBOTTOM, 0.0f, -0.1f, 0.8f, seqSTEPRIGHT},
        {ceBOTTOM, 0.0f, 0.1f, 0.8f, seqSTEPLEFT}, {ceTOP, 0.0f, 0.1f, 0.8f, seqSTEPRIGHT},
        {ceTOP, 0.0f, -0.1f, 0.8f, seqSTEPLEFT},
    };
    for (const Case &c : cases) {
        P().SetCourtEndNow(c.end);
        P().SetPosition(c.px, 0.0f, c.end == ceTOP ? -8.0f : 8.0f);
        P().SetSeq(seqWAIT, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        P().ReactToBallAtBody(c.bx, c.height, 1); // hit by the partner
        EXPECT_EQ(P().GetSeq(), c.seq) << c.height << " end " << c.end << " ball x " << c.bx;
    }
    // The opponents' ball with the partner not going for it: a last-ditch shot.
    P().SetCourtEndNow(ceBOTTOM);
    P().SetSeq(seqWAIT, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    P().m_ShotKind = 3;
    P().ReactToBallAtBody(0.1f, 1.0f, 2);
    EXPECT_NE(P().GetSeq(), seqDUCK);
    EXPECT_EQ(P().m_ShotKind, 1);
    m_Match.ResetTeams();
}

TEST_F(ProcessTest, APlayerStaysInsideItsHalfAndTheSideLimits)
{
    struct Case {
        int end, state, scene;
        RwV3d at, kept;
    } cases[] = {
        {ceBOTTOM, psWAITING, 0, {0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.5f}},
        {ceBOTTOM, psWAITING, 0, {9.0f, 0.0f, 19.0f}, {7.9f, 0.0f, 18.0f}},
        {ceTOP, psWAITING, 0, {-9.0f, 0.0f, -0.1f}, {-7.9f, 0.0f, -0.5f}},
        {ceTOP, psWAITING, 0, {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, -18.0f}},
        {ceBOTTOM, psNONE, 0, {9.0f, 0.0f, 5.0f}, {9.0f, 0.0f, 5.0f}},  // x is free without a state
        {ceBOTTOM, psWAITING, 1, {0.0f, 0.0f, 25.0f}, {0.0f, 0.0f, 25.0f}}, // the end-of-match scene
    };
    P().SetComputerControlled(true);
    P().m_Mode = pmREADY;
    for (const Case &c : cases) {
        m_Match.SetEndOfMatchScene(c.scene);
        P().SetCourtEndNow(c.end);
        P().SetPosition(c.at.x, 0.0f, c.at.z);
        P().m_State = c.state;
        P().Process(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(P().m_Position.x, c.kept.x) << c.at.x << "," << c.at.z;
        EXPECT_FLOAT_EQ(P().m_Position.z, c.kept.z) << c.at.x << "," << c.at.z;
    }
    m_Match.SetEndOfMatchScene(0);
    P().SetCourtEndNow(ceBOTTOM);
    P().m_State = psWAITING;
    P().SetPosition(7.0f, 0.0f, 10.0f);
    P().Process(1.0f / 60.0f);
    EXPECT_TRUE(P().TestFlag(bHardRight));
    P().SetPosition(0.0f, 0.0f, 10.0f);
    P().Process(1.0f / 60.0f);
    EXPECT_FALSE(P().TestFlag(bHardRight) || P().TestFlag(bHardLeft));
}

TEST_F(ProcessTest, TheHumanServeMeterRisesToTheTopAndFallsThreeTimesFasterToZero)
{
    m_Info.m_ServeSpeed = 190; // top 110
    P().SetComputerControlled(false);
    P().m_Mode = pmSERVING;
    P().SetFlag(bReadyToServe, true); // no contact in this test
    ASSERT_TRUE(P().SetSeq(seqSERVE, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    P().m_State = psSERVING;
    P().m_ServePowerDelay = 0.35f;
    float top = 0.0f;
    int rising = 0, falling = 0;
    for (int frame = 0; frame < 600; frame++) {
        float before = P().m_ServePower;
        P().Process(1.0f / 60.0f);
        top = std::max(top, P().m_ServePower);
        if (P().m_ServePower > before)
            rising++;
        else if (P().m_ServePower < before)
            falling++;
    }
    EXPECT_FLOAT_EQ(top, 110.0f);
    EXPECT_EQ(P().m_ServePower, 0.0f);
    EXPECT_EQ(P().m_ServePowerRate, 0.0f);
    EXPECT_GT(rising, 0);
    EXPECT_GT(falling, 0);
    // The fall runs at three times the rate reached at the top.
    EXPECT_LT(falling, rising);
}

TEST_F(ProcessTest, AComputerServerStopsItsMeterAtItsServeSpeed)
{
    m_Info.m_ServeSpeed = 190;
    P().SetComputerControlled(true);
    P().m_Mode = pmSERVING;
    P().SetFlag(bReadyToServe, true);
    ASSERT_TRUE(P().SetSeq(seqSERVE, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    P().m_State = psSERVING;
    P().m_ServeSpeed = 150.0f;
    P().m_ServePowerDelay = 0.0f;
    for (int frame = 0; frame < 300; frame++)
        P().Process(1.0f / 60.0f);
    EXPECT_GE(P().m_ServePower, 70.0f);
    EXPECT_LT(P().m_ServePower, 110.0f);
    EXPECT_EQ(P().m_ServePowerRate, 0.0f);
}

TEST_F(ProcessTest, APlayerPlaysForwardAfterInitAndAfterASkipToTheGame)
{
    // Play mode 0 is "stopped": a player left there never animates, so no
    // sequence ever ends and no serve is ever struck.
    P().Init(0, seqSWAY);
    EXPECT_TRUE(P().IsPlaying());
    EXPECT_EQ(P().GetPlayMode(), 1);
    P().SkipToGame();
    EXPECT_TRUE(P().IsPlaying());
    EXPECT_EQ(P().GetPlayMode(), 1);
}

} // namespace
