// The player's movement: target speeds, slides and their limits, turning
// while running (dash, diagonal dash blend, backward run, about-turn,
// side-steps), the movement areas and arrival by mode.
#include "PlayerFixture.h"

#include "Angles.h"

#include <cmath>

namespace {

// Takes its angle by value and wraps the copy, so an expectation can pass both of its sides
// through here and angles a full turn apart compare equal.
float Norm(float a)
{
    NormaliseAngle(&a);
    return a;
}

// The helpers put the player into a known pose without going through the movement code under test,
// and the tests give rotations as offsets from m_ForwardAngle, so the tables hold whichever end
// the player is at.
class PlayerMoveTest : public PlayerFixture {
protected:
    // At the bottom end (forward angle 180), 10 m from the net.
    void Place(int end = ceBOTTOM)
    {
        // The position is z = 10 whatever end is passed; a test that asks for the top end gets
        // that end's angle but not a place on that side of the net.
        m_Player->SetPosition(0.0f, 0.0f, 10.0f);
        m_Player->SetCourtEndNow(end);
    }
    // Running in the rally with the body facing forward + offset.
    void Running(int seq, float rotationOffset, int mode = pmINRALLY)
    {
        // Place comes first because it settles m_ForwardAngle, which the rotation below is built
        // on. The ASSERT in this helper leaves only the helper when it fails, and the calling test
        // still runs on.
        Place();
        m_Player->m_Mode = mode;
        ASSERT_TRUE(m_Player->SetSeq(seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
        m_Player->m_State = psRUNNING;
        float r = m_Player->m_ForwardAngle + rotationOffset;
        // Current and target rotation are made equal so that no turn is under way. The base class
        // call is spelled out because the player's own SetTargetRotation may change the sequence
        // that was just set.
        m_Player->SetCurrentRotation(r);
        m_Player->CAnimChar::SetTargetRotation(r, 0.0f);
    }
    // Channels hold animation numbers, not player sequence numbers, so a sequence has to go
    // through this list before it is compared with m_Seq or m_Seq2.
    int Anim(int seq) { return CPlayer::GetAnimList()[seq]; }
};

TEST_F(PlayerMoveTest, TargetSpeedIsCappedAtTheMaximumRunAndZeroStopsAtOnce)
{
    // Starting from 3 shows that the current speed follows the target at once in both directions:
    // up to the cap when 100 is asked for, and down to 0 without slowing gradually.
    m_Player->SetMoveSpeed(3.0f);
    m_Player->SetTargetSpeed(100.0f);
    float maximum = m_Player->GetMaxRunSpeed();
    EXPECT_FLOAT_EQ(maximum, 1.25f * m_Player->GetRunSpeed());
    EXPECT_FLOAT_EQ(m_Player->GetTargetSpeed(), maximum);
    EXPECT_FLOAT_EQ(m_Player->GetCurrentSpeed(), maximum);
    m_Player->SetTargetSpeed(0.0f);
    EXPECT_EQ(m_Player->GetTargetSpeed(), 0.0f);
    EXPECT_EQ(m_Player->GetCurrentSpeed(), 0.0f);
}

TEST_F(PlayerMoveTest, SlidesWithinTheSpeedAndHumanDistanceLimitsAreTaken)
{
    struct Case {
        const char *name;
        bool computer;
        float distance, time;
        bool taken;
        float wantTime;
    };
    // The speed limit lies between 3 and 4 m/s: 1.80 m in 0.6 s is 3 m/s and passes, 2.0 m in 0.5
    // s is 4 m/s and fails. Times of zero or less are raised to 0.01 s before that test, so 3 cm
    // becomes 3 m/s and is taken, while 4 cm becomes 4 m/s and is refused. The 1.80 m distance
    // limit binds humans only.
    const Case cases[] = {
        {"1.81 m is too far for a human", false, 1.81f, 1.0f, false, 0.0f},
        {"1.80 m over 0.6 s", false, 1.80f, 0.6f, true, 0.6f},
        {"a computer may slide 1.81 m", true, 1.81f, 1.0f, true, 1.0f},
        {"4 m/s is too fast for a human", false, 2.0f, 0.5f, false, 0.0f},
        {"4 m/s is too fast for a computer", true, 2.0f, 0.5f, false, 0.0f},
        {"time 0 over 3 cm takes 0.01 s", false, 0.03f, 0.0f, true, 0.01f},
        {"time 0 over 4 cm is too fast", false, 0.04f, 0.0f, false, 0.0f},
        {"a negative time is the floor too", true, 0.03f, -1.0f, true, 0.01f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Player->SetComputerControlled(c.computer);
        // Cleared for each case, so a refused slide must leave the time at 0 and cannot pass or
        // fail on what the case before it left behind.
        m_Player->m_slide = RwV3d{0.0f, 0.0f, 0.0f};
        m_Player->m_slideTime = 0.0f;
        // Diagonal with height: only the ground distance counts.
        float h = c.distance / std::sqrt(2.0f);
        // With x = h and z = -h the ground length is the square root of 2h², which is the case's
        // distance. The height of 5 would break both limits if it were counted.
        RwV3d v = {h, 5.0f, -h};
        EXPECT_EQ(m_Player->Slide(c.time, &v), c.taken);
        // Slide flattens the caller's vector in place, and does so even when it refuses the slide.
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_FLOAT_EQ(m_Player->m_slideTime, c.wantTime);
        if (c.taken) {
            EXPECT_FLOAT_EQ(m_Player->m_slide.x, h);
        }
    }
    // Looked for once after the loop, so these show that some case wrote the messages, not which
    // one.
    EXPECT_TRUE(Contains("SLIDING VERY QUICKLY"));
    EXPECT_TRUE(Contains("is too much! Aborting slide"));
}

TEST_F(PlayerMoveTest, RunningTurnsPickTheirSequences)
{
    constexpr float kNone = 1000.0f; // target rotation not checked
    struct Case {
        const char *name;
        int mode;
        int fromSeq;
        float rotation; // body relative to forward
        float q;        // target heading relative to forward
        int wantSeq;
        float wantTarget; // relative to forward
    };
    // Negative headings are to the right, positive to the left. Running backwards, the body faces
    // away from its travel: heading 170 gives 170 - 180 = -10. Side-steps keep the body 90 degrees
    // off the heading: 20 - 90 = -70 to the left, 20 + 90 = 110 to the right. The about-turns have
    // body and heading 160 degrees apart, as from 60 to -100. A spin or a stopping run holds the
    // rotation the body already has.
    const Case cases[] = {
        {"straight on stays in the dash", pmINRALLY, seqDASH, 0.0f, 10.0f, seqDASH, 10.0f},
        {"right diagonal", pmINRALLY, seqDASH, 0.0f, -60.0f, seqDASHRIGHT, -60.0f},
        {"left diagonal", pmINRALLY, seqDASH, 0.0f, 60.0f, seqDASHLEFT, 60.0f},
        {"back from the diagonal", pmINRALLY, seqDASHLEFT, 0.0f, 0.0f, seqDASH, 0.0f},
        {"a spin turns to a backward run", pmRECEIVING, seqDASH, 0.0f, 170.0f, seqRUNBACKWARDS, -10.0f},
        {"a small turn spins first", pmRECEIVING, seqDASH, 150.0f, 170.0f, seqSPINFORWARDSTOBACKWARDS, 150.0f},
        {"running backwards turned forward spins", pmRECEIVING, seqRUNBACKWARDS, 170.0f, 0.0f,
         seqSPINBACKWARDSTOFORWARDS, 170.0f},
        {"running backwards to the side dashes", pmRECEIVING, seqRUNBACKWARDS, 180.0f, -60.0f, seqDASHRIGHT,
         -60.0f},
        {"about-turn to the right", pmINRALLY, seqSTARTRUNFORWARD, 60.0f, -100.0f, seqRUNABOUTTURNRIGHT, -100.0f},
        {"about-turn to the left", pmINRALLY, seqDASH, -60.0f, 100.0f, seqRUNABOUTTURNLEFT, 100.0f},
        {"a left side-step keeps side-on", pmINRALLY, seqSTEPLEFT, 0.0f, 20.0f, seqSTEPLEFT, -70.0f},
        {"a right side-step keeps side-on", pmINRALLY, seqSTEPRIGHT, 0.0f, 20.0f, seqSTEPRIGHT, 110.0f},
        {"a stopping run keeps its rotation", pmINRALLY, seqSTOPRUNLEFT, 30.0f, -40.0f, seqSTOPRUNLEFT, 30.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the pose for each row, since the call under test changes both the sequence and
        // the target rotation.
        Running(c.fromSeq, c.rotation, c.mode);
        float forward = m_Player->m_ForwardAngle;
        m_Player->SetTargetRotation(forward + c.q);
        EXPECT_EQ(m_Player->GetSeq(), c.wantSeq) << CPlayer::GetSeqName(m_Player->GetSeq());
        if (c.wantTarget != kNone) {
            // Compared as wrapped differences: with forward at 180, a heading of 60 is 240 as a
            // plain sum and could equally be stored as -120.
            EXPECT_NEAR(Norm(m_Player->GetTargetRotation() - forward), Norm(c.wantTarget), 1e-3f);
        }
    }
}

TEST_F(PlayerMoveTest, AboutTurnFromADashEntersAtTheMatchingStep)
{
    // Fixture marks: 0.1 x (mark + 1) s; dash 1 s long. At 0.5 s into the
    // dash the left turn's cycle point is 0.5 - 0.4 = 0.1 s, in the first
    // half: u = 2 x (0.1 / 0.5 - 0.5) = -0.6, start = 0.4 + (0.3 - 0.4) x u
    // = 0.46 s. In the second half (0.2 s: 0.8 s after wrapping) start 0.
    struct Case {
        float dashTime;
        float wantStart;
    };
    for (const Case &c : {Case{0.5f, 0.46f}, Case{0.2f, 0.0f}}) {
        SCOPED_TRACE(c.dashTime);
        // Body at -60 and heading at 100 are the same 160 degree left turn as in the table of
        // sequences, so only the dash time differs between the two cases.
        Running(seqDASH, -60.0f);
        m_Player->GetCurrentAnimChannel()->m_Time = c.dashTime;
        // Both values are set to the opposite of what the turn should leave, so the checks below
        // fail if starting the turn does not reset them.
        m_Player->SetTurnApplied(true);
        m_Player->SetRunStart(RwV3d{0.0f, 0.0f, 0.0f});
        m_Player->SetTargetRotation(m_Player->m_ForwardAngle + 100.0f);
        ASSERT_EQ(m_Player->GetSeq(), seqRUNABOUTTURNLEFT);
        EXPECT_NEAR(Channel()->GetAnimTime(), c.wantStart, 1e-4f);
        // The turn is still to come, and the run goes on from here.
        EXPECT_FALSE(m_Player->IsTurnApplied());
        EXPECT_EQ(m_Player->GetRunStart().z, 10.0f);
    }
}

TEST_F(PlayerMoveTest, ATurnsFirstMarkTurnsTheBodyUnderAStillPose)
{
    // At mark 0 the heading jumps by the turn while the channel's root turns
    // back by as much, so the pose stays where it was on screen; the turn
    // counts as applied and the run is measured from here.
    struct Case {
        int seq;
        float amount;
    };
    // The sign gives the direction, left positive. The spin has an amount of 0: its mark still
    // counts the turn as applied and restarts the run measurement, but the heading does not move.
    for (const Case &c : {Case{seqRUNROTATELEFT, 80.0f}, Case{seqRUNROTATERIGHT, -80.0f},
                          Case{seqRUNABOUTTURNLEFT, 170.0f}, Case{seqRUNABOUTTURNRIGHT, -170.0f},
                          Case{seqSPINFORWARDSTOBACKWARDS, 0.0f}}) {
        SCOPED_TRACE(CPlayer::GetSeqName(c.seq));
        Record(c.seq)->m_type = AT_HEADING_MOVE;
        Running(c.seq, 0.0f);
        // Moved away from where Running placed the player, so that a run start of 1.5 and 8 can
        // only have been taken at the mark.
        m_Player->SetPosition(1.5f, 0.0f, 8.0f);
        m_Player->SetTurnApplied(false);
        float before = m_Player->GetRotation();
        // The mark is delivered by hand with no time passing, so any change in rotation comes from
        // the event alone.
        m_Player->OnSequenceEvent(0, Record(c.seq));
        float turned = m_Player->GetRotation() - before;
        // The body starts at 180, so a turn of 170 ends at 350, which may be held as -10. The
        // plain difference would then be -190 and not 170.
        NormaliseAngle(&turned);
        EXPECT_NEAR(turned, c.amount, 1e-3f);
        // Heading and root yaw must cancel exactly, or the pose would jump on screen at the mark.
        // For the spin, -0 compares equal to 0.
        EXPECT_EQ(Channel()->m_RootYaw, -c.amount);
        EXPECT_TRUE(m_Player->IsTurnApplied());
        EXPECT_EQ(m_Player->GetRunStart().x, 1.5f);
        EXPECT_EQ(m_Player->GetRunStart().z, 8.0f);
    }
}

TEST_F(PlayerMoveTest, DiagonalDashBlendsTheStraightDashByHeading)
{
    Running(seqDASH, 0.0f);
    float forward = m_Player->m_ForwardAngle;
    m_Player->SetTargetRotation(forward - 60.0f);
    ASSERT_EQ(m_Player->GetSeq(), seqDASHRIGHT);
    const CAnimChannel *c = Channel();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_Seq, Anim(seqDASHRIGHT));
    EXPECT_EQ(c->m_Seq2, Anim(seqDASH));
    // The ratio falls as the heading swings away from straight ahead. The values here fit (90 -
    // angle) / 60: 30 / 60 = 0.5 at 60 degrees and 15 / 60 = 0.25 at 75.
    EXPECT_FLOAT_EQ(c->m_SkelBlendRatio, 0.5f);
    // Further round than 90 degrees no ratio is set: the previous stays.
    m_Player->SetTargetRotation(forward - 100.0f);
    EXPECT_EQ(m_Player->GetSeq(), seqDASHRIGHT);
    EXPECT_FLOAT_EQ(Channel()->m_SkelBlendRatio, 0.5f);
    m_Player->SetTargetRotation(forward - 75.0f);
    EXPECT_FLOAT_EQ(Channel()->m_SkelBlendRatio, 0.25f);
}

TEST_F(PlayerMoveTest, MovementAreaLimitsAreInclusive)
{
    struct Case {
        const char *name;
        int end, mode, side, state;
        RwV3d at;
        // A mask of the limits to test: 1 is the largest x, 2 the smallest x, 4 the smallest z and
        // 8 the largest z. Thus 15 asks for all four and 7 leaves out the largest z.
        int sides;
        bool inside;
    };
    // A position exactly on a tested limit counts as outside. The net side is the largest z at the
    // top end but the smallest at the bottom. Serving areas mirror too: side 0 is at negative x at
    // the top and positive x at the bottom. In the last row the player stands on a limit yet
    // passes, because a waiting player is judged by its ready position.
    const Case cases[] = {
        {"top, in the court", ceTOP, pmREADY, 0, psRUNNING, {0.0f, 0.0f, -10.0f}, 15, true},
        {"top, at the largest z", ceTOP, pmREADY, 0, psRUNNING, {0.0f, 0.0f, -1.0f}, 15, false},
        {"top, largest z not asked", ceTOP, pmREADY, 0, psRUNNING, {0.0f, 0.0f, -1.0f}, 7, true},
        {"top, at the smallest z", ceTOP, pmREADY, 0, psRUNNING, {0.0f, 0.0f, -18.0f}, 4, false},
        {"bottom, at the net limit", ceBOTTOM, pmREADY, 0, psRUNNING, {0.0f, 0.0f, 1.0f}, 4, false},
        {"bottom, at the largest x", ceBOTTOM, pmREADY, 0, psRUNNING, {7.9f, 0.0f, 10.0f}, 1, false},
        {"bottom, at the smallest x", ceBOTTOM, pmREADY, 0, psRUNNING, {-7.9f, 0.0f, 10.0f}, 2, false},
        {"serving top side 0 on the left", ceTOP, pmPREPARINGTOSERVE, 0, psRUNNING, {-2.0f, 0.0f, -13.0f}, 15, true},
        {"serving top side 0 on the right", ceTOP, pmPREPARINGTOSERVE, 0, psRUNNING, {2.0f, 0.0f, -13.0f}, 15,
         false},
        {"serving bottom side 0 on the right", ceBOTTOM, pmPREPARINGTOSERVE, 0, psRUNNING, {2.0f, 0.0f, 13.0f}, 15,
         true},
        {"serving inside the baseline", ceBOTTOM, pmPREPARINGTOSERVE, 0, psRUNNING, {2.0f, 0.0f, 11.0f}, 15, false},
        {"waiting tests the ready position", ceTOP, pmREADY, 0, psWAITING, {0.0f, 0.0f, -1.0f}, 15, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Player->m_CourtEnd = c.end;
        m_Player->m_Mode = c.mode;
        m_Player->m_State = c.state;
        m_Player->GetReadyToServe(c.side); // sets the side; placement overwritten below
        // Mode and state are set again because the area chosen depends on both, and the call above
        // is made only for the serving side.
        m_Player->m_Mode = c.mode;
        m_Player->m_State = c.state;
        m_Player->SetPositionV(&c.at);
        EXPECT_EQ(m_Player->IsInsideArea(c.sides), c.inside);
    }
}

TEST_F(PlayerMoveTest, ArrivalByMode)
{
    struct Case {
        const char *name;
        int end, mode;
        bool computer;
        int wantMode, wantState;
        float wantForward, wantTarget; // target rotation relative to the forward angle
        float wantDestZ;               // NAN: unchanged
    };
    // The walk between ends takes two arrivals: the seats lead to pmCHANGINGENDS with a new
    // destination 14 m from the net on the player's own side, and arriving there leads to pmREADY.
    // When receiving or serving, only a computer player moves on to pmREADY by arriving.
    const Case cases[] = {
        {"changing ends at the top", ceTOP, pmCHANGINGENDS, false, pmREADY, psWAITING, 0.0f, 0.0f, NAN},
        {"changing ends at the bottom", ceBOTTOM, pmCHANGINGENDS, true, pmREADY, psWAITING, 180.0f, 0.0f, NAN},
        {"back at the seats, top", ceTOP, pmRETURNINGTOSEATS, false, pmCHANGINGENDS, psWAITING, 0.0f, 0.0f, -14.0f},
        {"back at the seats, bottom", ceBOTTOM, pmRETURNINGTOSEATS, true, pmCHANGINGENDS, psWAITING, 180.0f, 0.0f,
         14.0f},
        {"a computer receiver is ready", ceTOP, pmRECEIVING, true, pmREADY, psWAITING, 0.0f, 0.0f, NAN},
        {"a human receiver keeps receiving", ceTOP, pmRECEIVING, false, pmRECEIVING, psWAITING, 0.0f, 0.0f, NAN},
        {"a computer server bounces side-on", ceBOTTOM, pmPREPARINGTOSERVE, true, pmREADY, psBOUNCINGBALL, 180.0f,
         -45.0f, NAN},
        {"a human server waits", ceBOTTOM, pmPREPARINGTOSERVE, false, pmPREPARINGTOSERVE, psWAITING, 180.0f, 0.0f,
         NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.end == ceTOP ? ceBOTTOM : ceTOP); // arrive at the other end's angle
        // Written directly, so the forward angle still belongs to the other end and the arrival
        // itself has to correct it.
        m_Player->m_CourtEnd = c.end;
        m_Player->SetComputerControlled(c.computer);
        m_Player->m_State = psRUNNING;
        m_Player->m_Mode = c.mode;
        // The z of 7 is a marker: rows with NAN expect to find it untouched.
        m_Player->m_AI_Destination = RwV3d{1.0f, 0.0f, 7.0f};
        m_Player->SetMoveSpeed(4.0f);
        m_Player->ReachedTarget(false);
        EXPECT_EQ(m_Player->GetMode(), c.wantMode);
        EXPECT_EQ(m_Player->GetState(), c.wantState);
        EXPECT_EQ(m_Player->GetCurrentSpeed(), 0.0f);
        // Only these two modes are checked for a new forward angle. In the other rows wantForward
        // is not compared, and the target rotation is measured from whatever angle the player has.
        if (c.mode == pmCHANGINGENDS || c.mode == pmRETURNINGTOSEATS) {
            EXPECT_EQ(m_Player->m_ForwardAngle, c.wantForward);
        }
        EXPECT_NEAR(Norm(m_Player->GetTargetRotation() - m_Player->m_ForwardAngle), c.wantTarget, 1e-3f);
        // NAN is unequal even to itself, so a plain comparison could not pick out the rows without
        // a wanted destination.
        if (!std::isnan(c.wantDestZ))
            EXPECT_EQ(m_Player->m_AI_Destination.z, c.wantDestZ);
        else
            EXPECT_EQ(m_Player->m_AI_Destination.z, 7.0f);
    }
}

TEST_F(PlayerMoveTest, RallyArrivalStopsOrWaitsAndSlidesOntoTheDestination)
{
    // A computer player that gave the ball up stops where it is.
    Place();
    m_Player->SetComputerControlled(true);
    m_Player->m_Mode = pmINRALLY;
    ASSERT_TRUE(m_Player->SetSeq(seqDASH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
    m_Player->m_State = psRUNNING;
    // The flag decides the outcome here: the arrival asks for a slide, yet the player goes to
    // psSTOPPING and not to psWAITING.
    m_Player->SetFlag(bNotAttemptingBall, true);
    m_Player->ReachedTarget(true);
    EXPECT_EQ(m_Player->GetState(), psSTOPPING);

    // Otherwise it waits, sliding the last 0.4 m when asked.
    for (bool slide : {false, true}) {
        SCOPED_TRACE(slide);
        Place();
        // Cleared so that the pass without a slide can expect 0. The flag is cleared as well, or
        // the player, still computer controlled, would stop as above.
        m_Player->m_slideTime = 0.0f;
        m_Player->SetFlag(bNotAttemptingBall, false);
        m_Player->m_State = psRUNNING;
        m_Player->m_AI_Destination = RwV3d{0.4f, 0.0f, 10.0f};
        m_Player->ReachedTarget(slide);
        EXPECT_EQ(m_Player->GetState(), psWAITING);
        // Covering 0.4 m in 0.3 s is about 1.33 m/s, well within the slide limits, so the request
        // is not refused.
        EXPECT_FLOAT_EQ(m_Player->m_slideTime, slide ? 0.3f : 0.0f);
    }
}

} // namespace
