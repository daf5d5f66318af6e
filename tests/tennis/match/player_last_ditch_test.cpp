// Emergency shots and misses over straight synthetic flights: the side and
// time limits, the passes by shot kind, the contact-time window and the speed
// a sequence plays at (faster near a smash position), dives only after the
// bounce, and the miss's dives, stumbles and the computer giving up.
#include "ShotPlayerFixture.h"

#include "GameRand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LastDitchTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        m_Player = std::make_unique<ControlPlayer>(&m_File, 0, &m_Ball, &m_Info);
        P().SetComputerControlled(true);
        P().SetCourtEndNow(ceBOTTOM);
        P().SetPosition(0.0f, 0.0f, 10.0f);
        P().m_Scale = RwV3d{1.0f, 1.0f, 1.0f};
        P().m_Mode = pmINRALLY;
        P().m_State = psWAITING;
        m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
    }
    void TearDown() override
    {
        gc_FlightPath.m_Count = 0;
        PlayerFixture::TearDown();
    }
    ControlPlayer &P() { return static_cast<ControlPlayer &>(*m_Player); }
    // A ball along x at height y whose sample at z = 9.9 (the contact line of
    // a player at z 10) comes `frames` + 1 samples in: it arrives frames/60 s from now.
    void Flight(float x, float y, int frames)
    {
        int n = FLIGHT_PATH_MAX;
        gc_FlightPath.m_Count = n;
        for (int i = 0; i < n; i++)
            gc_FlightPath.m_Samples[i].position = RwV3d{x, y, 9.9f + 0.05f * (float)(i - frames - 1)};
    }
    // Every shot record: contact time j at speed 1, contact offset height h.
    void AllShots(float j, float h = 0.0f)
    {
        for (int seq = 0; seq < NUM_SEQUENCES; seq++) {
            CSequenceData *r = P().GetSequenceData(seq);
            if (r != nullptr && r->m_type == AT_SHOT) {
                r->m_Speed = 1.0f;
                r->m_Shot.m_ContactTime = j;
                r->m_Shot.m_ContactOffset = RwV3d{0.0f, h, 0.0f};
            }
        }
    }
    bool Traced(const char *text)
    {
        for (const std::string &line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    uint32_t ShotFlags() { return (uint32_t)P().GetSequenceData(P().GetShotSeq())->m_Flags; }
};

TEST_F(LastDitchTest, TooFarToTheSideOrTooLateFails)
{
    AllShots(0.45f);
    Flight(3.2f, 1.0f, 27);
    Lines().clear();
    EXPECT_FALSE(P().LastDitchShot(1, false));
    EXPECT_FALSE(Traced("PLD:"));
    EXPECT_EQ(P().GetShotSeq(), NUM_SEQUENCES);

    Flight(1.0f, 0.4f, 90); // exactly 1.5 s
    Lines().clear();
    EXPECT_FALSE(P().LastDitchShot(1, true));
    EXPECT_TRUE(Traced("PLD: Time to hit too much"));
    EXPECT_EQ(P().GetShotSeq(), NUM_SEQUENCES);
    EXPECT_FALSE(P().IsShotSelected());
}

TEST_F(LastDitchTest, TheShotKindDecidesWhichFamilyIsTriedFirst)
{
    // Slices are backhands only: on the forehand side kinds 4 and 5 fall
    // through to the shots without slice.
    struct Case {
        int kind;
        float x;
        uint32_t family;
        bool running;
    } cases[] = {
        {2, 0.3f, SHOT_LOB, false},   {4, -0.3f, SHOT_SLICE, false},  {5, -0.3f, SHOT_SLICE, false},
        {1, 0.3f, SHOT_TOPSPIN, false}, {3, -0.3f, SHOT_TOPSPIN, false}, {4, 0.3f, SHOT_FOREHAND, true},
    };
    AllShots(0.45f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        P().m_State = psWAITING;
        P().m_ShotSeq = NUM_SEQUENCES;
        P().m_Flags &= ~(uint32_t)bShotSelected;
        Flight(c.x, 0.4f, 27); // 0.45 s: contact at speed 1
        ASSERT_TRUE(P().LastDitchShot(c.kind, true));
        EXPECT_NE(ShotFlags() & c.family, 0u);
        EXPECT_NE(ShotFlags() & SHOT_SLICE, c.family == SHOT_SLICE ? 0u : SHOT_SLICE);
        EXPECT_EQ((ShotFlags() & SHOT_RUNNING) != 0, c.running);
        EXPECT_EQ(P().GetState(), psHITTING);
        EXPECT_TRUE(P().IsShotSelected());
        // The slide carries the racket onto the ball's path by the contact.
        EXPECT_NEAR(P().m_slide.x, c.x, 1e-5f);
        EXPECT_NEAR(P().m_slide.z, -0.1f, 1e-5f);
        EXPECT_NEAR(P().m_slideTime, 0.45f, 1e-5f);
    }
}

TEST_F(LastDitchTest, TheContactTimeDecidesTheSpeedWithinItsWindow)
{
    struct Case {
        float contact;
        int frames;
        bool smash;
        bool taken;
        float speed;
    } cases[] = {
        {0.1f, 30, false, false, 0.0f},  // 0.5 s is more than twice the contact time
        {0.55f, 30, false, true, 1.1f},  // plays at 1.1
        {0.6f, 30, false, false, 0.0f},  // 1.2 is too fast
        {0.6f, 30, true, true, 1.2f},    // but not near a smash position
        {1.2f, 30, true, true, 2.4f},
        {1.3f, 30, true, false, 0.0f},   // 2.6 is too fast even there
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "contact " << c.contact << (c.smash ? " smash" : ""));
        AllShots(c.contact);
        P().m_State = psWAITING;
        P().m_ShotSeq = NUM_SEQUENCES;
        P().m_Flags &= ~(uint32_t)bShotSelected;
        P().m_HasSmashPosition = c.smash ? 1 : 0;
        P().m_SmashPosition = RwV3d{0.0f, 0.0f, 9.9f};
        Flight(0.3f, 0.4f, c.frames);
        EXPECT_EQ(P().LastDitchShot(1, true), c.taken);
        if (c.taken) {
            EXPECT_NEAR(Channel()->m_Speed, c.speed, 1e-4f);
        }
    }
}

TEST_F(LastDitchTest, NoDiveBeforeTheBallHasBounced)
{
    // Only the dives reach a ball at this height, and the ball has not bounced.
    AllShots(0.45f);
    const int dives[] = {seqFOREHANDDIVE, seqFOREHANDDIVE2, seqBACKHANDDIVE, seqBACKHANDDIVE2};
    for (int seq : dives)
        P().GetSequenceData(seq)->m_Shot.m_ContactOffset = RwV3d{0.0f, 1.5f, 0.0f};
    Flight(0.3f, 1.5f, 27);
    ASSERT_EQ(m_Ball.GetBounceCount(), 0);
    EXPECT_FALSE(P().LastDitchShot(1, true));
    // The same records without the dive flag are taken.
    for (int seq : dives)
        P().GetSequenceData(seq)->m_Flags &= ~(int32_t)SHOT_DIVE;
    EXPECT_TRUE(P().LastDitchShot(1, true));
}

TEST_F(LastDitchTest, TheMissDivesWideAndStumblesNear)
{
    struct Case {
        int end;
        float d;
        int seq;
        int state;
        bool pressedAfter;
    } cases[] = {
        {ceBOTTOM, 2.6f, seqFOREHANDDIVE, psSWINGINGRACKET, false},
        {ceBOTTOM, -2.6f, seqBACKHANDDIVE2, psSWINGINGRACKET, false},
        {ceBOTTOM, 2.5f, seqSTUMBLERIGHT, psSWINGINGRACKET, true},
        {ceBOTTOM, 0.0f, seqSTUMBLELEFT, psSWINGINGRACKET, true},
        {ceTOP, -2.6f, seqFOREHANDDIVE, psSWINGINGRACKET, false}, // the far end mirrors the side
    };
    AllShots(0.45f);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " D " << c.d);
        P().SetComputerControlled(false);
        P().SetCourtEndNow(c.end);
        float z = c.end == ceBOTTOM ? 10.0f : -10.0f;
        P().SetPosition(0.0f, 0.0f, z);
        P().m_State = psWAITING;
        P().m_SwingTimeout = 0.0f;
        P().m_Flags = bHitTheBallPressed;
        // A ball too high for any shot, crossing the player's depth at x = D.
        gc_FlightPath.m_Count = FLIGHT_PATH_MAX;
        for (int i = 0; i < FLIGHT_PATH_MAX; i++)
            gc_FlightPath.m_Samples[i].position =
                RwV3d{c.d, 1.0f, z + (c.end == ceBOTTOM ? 1.0f : -1.0f) * 0.05f * (float)(i - 40)};
        P().MissTheBall();
        // The swinging state plays the sequence and hands the shot back.
        EXPECT_EQ(P().GetSeq(), c.seq);
        EXPECT_EQ(P().GetShotSeq(), NUM_SEQUENCES);
        EXPECT_EQ(P().GetState(), c.state);
        EXPECT_TRUE(P().IsNotAttemptingBall());
        EXPECT_EQ(P().TestFlag(bHitTheBallPressed), c.pressedAfter);
    }
}

TEST_F(LastDitchTest, ARunningComputerPlayerGivesUpFourTimesInSeven)
{
    Flight(0.0f, 1.0f, 30);
    int stops = 0;
    for (unsigned seed = 1; seed <= 70; seed++) {
        GameSrand(seed);
        bool gives = GameRand() % 7 < 4;
        GameSrand(seed);
        P().m_Flags = bComputerControlled;
        P().m_State = psRUNNING;
        P().MissTheBall();
        // Giving up stops (or waits); otherwise the miss stumbles.
        bool stumbled = P().GetSeq() == seqSTUMBLELEFT || P().GetSeq() == seqSTUMBLERIGHT;
        EXPECT_EQ(stumbled, !gives) << seed;
        EXPECT_EQ(P().GetState() == psSWINGINGRACKET, !gives) << seed;
        EXPECT_TRUE(P().IsNotAttemptingBall());
        stops += gives ? 1 : 0;
    }
    EXPECT_GT(stops, 30);
    EXPECT_LT(stops, 50);
}

} // namespace
