// The player's states: what each request stores, which sequence it starts and
// the movement it sets; the dive guard, Init, the court end, identity and
// indicator colours, the swing timeout and the timing of a shot.
#include "PlayerFixture.h"

#include "GameRand.h"

#include <cmath>

namespace {

// How the target speed is checked after a request. kAnySpeed skips the check, for rows where the
// speed is no part of the rule being tested.
enum SpeedKind { kAnySpeed, kStill, kWalk, kSideStep, kMaxRun };
// Negative markers share the wantSeq field with real sequence ids, so they must stay outside the
// range of ids.
constexpr int kUnchanged = -10; // the sequence is the one playing before
constexpr int kAnIdle = -11;    // one of the four idles

// One row of the table below: the state, sequence and destination set up by hand, the state then
// requested, and what the player must hold afterwards.
struct StateCase {
    const char *name;
    int from;    // state before the request
    int fromSeq; // sequence playing before it
    RwV3d dest;  // where the player is going
    int request;
    int wantState;
    int wantSeq;
    SpeedKind speed;
};

// Measured from where Place() puts the player, at z 10 facing the net: kAhead is 5 m nearer the
// net, kBehind 5 m further from it, and kLeft 5 m to the player's left at the same depth.
const RwV3d kAhead = {0.0f, 0.0f, 5.0f}, kBehind = {0.0f, 0.0f, 15.0f}, kLeft = {-5.0f, 0.0f, 10.0f};

// The state stored is not always the one requested. psSTOPPING ends in psWAITING unless the player
// is in a real forward run such as the dash, and psHITTING with no shot chosen falls back to
// psWAITING. The sequence playing before matters too: it tells a dash from a side-step, and a
// forehand miss from a backhand one.
const StateCase kStateCases[] = {
    {"same state does nothing", psWAITING, seqSWAY1, kAhead, psWAITING, psWAITING, kUnchanged, kAnySpeed},
    {"18 stores 11 and runs", psWAITING, seqSWAY1, kAhead, 18, psRUNNING, seqSTARTRUNFORWARD, kMaxRun},
    {"running to a point behind", psWAITING, seqSWAY1, kBehind, psRUNNING, psRUNNING, seqRUNBACKWARDS, kMaxRun},
    {"running sideways side-steps", psWAITING, seqSWAY1, kLeft, psRUNNING, psRUNNING, seqSTEPLEFT, kSideStep},
    {"stopping while waiting waits", psWAITING, seqSWAY1, kAhead, psSTOPPING, psWAITING, kAnIdle, kStill},
    {"stopping a side-step waits", psRUNNING, seqSTEPLEFT, kAhead, psSTOPPING, psWAITING, kAnIdle, kStill},
    {"stopping a backward run waits", psRUNNING, seqRUNBACKWARDS, kAhead, psSTOPPING, psWAITING, kAnIdle, kStill},
    {"stopping a dash stops", psRUNNING, seqDASH, kAhead, psSTOPPING, psSTOPPING, seqSTOPRUN2, kAnySpeed},
    {"walking", psWAITING, seqSWAY1, kAhead, psWALKING, psWALKING, seqWALK, kWalk},
    {"stepping left", psWAITING, seqSWAY1, kAhead, psSTEPPINGLEFT, psSTEPPINGLEFT, seqSTEPLEFT, kSideStep},
    {"stepping right", psWAITING, seqSWAY1, kAhead, psSTEPPINGRIGHT, psSTEPPINGRIGHT, seqSTEPRIGHT, kSideStep},
    {"bouncing the ball", psWAITING, seqSWAY1, kAhead, psBOUNCINGBALL, psBOUNCINGBALL, seqBOUNCE, kStill},
    {"serving", psBOUNCINGBALL, seqBOUNCE, kAhead, psSERVING, psSERVING, seqSERVE, kStill},
    {"celebrating", psWAITING, seqSWAY1, kAhead, psCELEBRATING, psCELEBRATING, seqTRIUMPH, kStill},
    {"hitting without a shot waits", psRUNNING, seqDASH, kAhead, psHITTING, psWAITING, kAnIdle, kStill},
    {"missed after a forehand", psWAITING, seqFOREMID22, kAhead, psMISSED, psMISSED, seqMISSEDRIGHT, kAnySpeed},
    {"missed after a backhand", psWAITING, seqBACKMID, kAhead, psMISSED, psMISSED, seqMISSEDLEFT1, kAnySpeed},
    {"no state is stored only", psWAITING, seqSWAY1, kAhead, psNONE, psNONE, kUnchanged, kAnySpeed},
    {"an unknown state is stored only", psWAITING, seqSWAY1, kAhead, 99, 99, kUnchanged, kAnySpeed},
};

class PlayerStateTest : public PlayerFixture {
protected:
    // At the bottom end (facing -z), 10 m from the net.
    void Place()
    {
        m_Player->SetPosition(0.0f, 0.0f, 10.0f);
        m_Player->SetCourtEndNow(ceBOTTOM);
    }
};

// Each row sets the player up by hand, makes one request through SetState, then checks the state
// stored, the sequence playing and the target speed.
TEST_F(PlayerStateTest, EachRequestStoresItsStateStartsItsSequenceAndSetsItsSpeed)
{
    const int idles[4] = {seqSWAY, seqSWAY1, seqSWAY2, seqSWAYINRALLY};
    for (const StateCase &c : kStateCases) {
        SCOPED_TRACE(c.name);
        Place();
        // Written directly, because going through SetState would start a sequence and set a speed
        // of its own before the request under test.
        m_Player->m_State = c.from;
        ASSERT_TRUE(m_Player->SetSeq(c.fromSeq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
        // Must be in place before the request: psRUNNING compares the destination with the way the
        // player faces to choose between running forward, running backward and side-stepping.
        m_Player->m_AI_Destination = c.dest;
        // No row expects -1, so a speed left over from the row before cannot satisfy the check
        // below.
        m_Player->SetMoveSpeed(-1.0f);
        m_Player->SetState(c.request);
        EXPECT_EQ(m_Player->GetState(), c.wantState);
        int seq = m_Player->GetSeq();
        // The two markers are handled first. An idle is picked from several, so belonging to the
        // set is enough, while the other rows name one exact sequence.
        if (c.wantSeq == kUnchanged)
            EXPECT_EQ(seq, c.fromSeq);
        else if (c.wantSeq == kAnIdle)
            EXPECT_TRUE(seq == idles[0] || seq == idles[1] || seq == idles[2] || seq == idles[3]) << seq;
        else
            EXPECT_EQ(seq, c.wantSeq) << CPlayer::GetSeqName(seq);
        float speed = m_Player->GetTargetSpeed();
        switch (c.speed) {
        case kAnySpeed:
            break;
        case kStill:
            EXPECT_EQ(speed, 0.0f);
            break;
        case kWalk:
            EXPECT_FLOAT_EQ(speed, m_Player->GetWalkSpeed());
            break;
        // A side-step goes at one and a half times walking speed, whether it was asked for by name
        // or chosen by psRUNNING for a sideways destination.
        case kSideStep:
            EXPECT_FLOAT_EQ(speed, 1.5f * m_Player->GetWalkSpeed());
            break;
        case kMaxRun:
            EXPECT_FLOAT_EQ(speed, m_Player->GetMaxRunSpeed());
            break;
        }
    }
}

// The bounce type has to be set before the request, since psSERVING reads it to choose seqSERVE2
// over seqSERVE and to set the rotation. The bottom end faces 180 degrees, so 45 less gives 135.
TEST_F(PlayerStateTest, ServeTypeOneTurnsFortyFiveDegreesLess)
{
    Place();
    m_Player->SetServeBounceType(1);
    m_Player->SetState(psSERVING);
    EXPECT_EQ(m_Player->GetSeq(), seqSERVE2);
    EXPECT_FLOAT_EQ(m_Player->GetTargetRotation(), 135.0f);
}

// The dive is built by hand with 0.5 s of its timeout left, and no frame is processed, so that
// time is still running when the requests arrive.
TEST_F(PlayerStateTest, AHumanDiveRefusesEveryNewStateUntilItsTimeoutEnds)
{
    Place();
    m_Player->SetSeq(seqFOREHANDDIVE, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    m_Player->m_State = psSWINGINGRACKET;
    m_Player->m_SwingTimeout = 0.5f;
    m_Player->SetState(psWAITING);
    EXPECT_EQ(m_Player->GetState(), psSWINGINGRACKET);
    EXPECT_TRUE(Contains("Trying to wait during a dive motion, not doing!!!!"));

    // Same dive and same time left, with only the controller changed: a computer player is not
    // held by the guard and goes to psWAITING at once.
    m_Player->SetComputerControlled(true);
    m_Player->SetState(psWAITING);
    EXPECT_EQ(m_Player->GetState(), psWAITING);
}

// Checks a player in two steps: what the constructor alone leaves (waiting, with its ball and
// dictionaries, but invisible), then what Init adds (a sequence, the active flag and visibility).
TEST_F(PlayerStateTest, InitAfterConstructionStartsOnlyTheFirstSequence)
{
    TestPlayer fresh(&m_File, 1, &m_Ball, &m_Info);
    ASSERT_EQ(fresh.GetState(), psWAITING);
    EXPECT_EQ(fresh.m_pActiveBall, static_cast<IAnimCharBall *>(&m_Ball)); // the match ball is the one held
    // The record's kit dictionaries are the character's, low detail first.
    EXPECT_EQ(fresh.GetTexDictionary(0), m_Info.GetLowDictionary());
    EXPECT_EQ(fresh.GetTexDictionary(1), m_Info.GetDictionary());
    EXPECT_FALSE(fresh.IsVisible());
    fresh.Init(0, seqSWAY2);
    EXPECT_EQ(fresh.GetSeq(), seqSWAY2);
    // A single channel shows that the sequence given to Init is the only one in the ring, with
    // nothing left over to blend from.
    EXPECT_EQ(fresh.GetRing()->m_nChannels, 1);
    EXPECT_EQ(fresh.GetMode(), pmNONE);
    EXPECT_EQ(fresh.GetCourtEnd(), ceUNASSIGNED);
    EXPECT_TRUE(fresh.TestFlag(bActive));
    EXPECT_TRUE(fresh.IsVisible());
    EXPECT_TRUE(fresh.GetSpareFlag(0));
    EXPECT_TRUE(fresh.GetSpareFlag(1));

    // A player may be built without a character record. Both dictionaries are then null, so code
    // that uses them has to allow for that.
    TestPlayer bare(&m_File, 2, &m_Ball, nullptr);
    EXPECT_EQ(bare.GetTexDictionary(0), nullptr);
    EXPECT_EQ(bare.GetTexDictionary(1), nullptr);
}

TEST_F(PlayerStateTest, WaitingAfterALongRunStopsByItsDirection)
{
    // A run of more than 0.4 s that took the player more than half a metre
    // from where it started ends in a stop chosen by the direction of
    // movement against the forward angle; a shorter way ends in an idle.
    struct Case {
        const char *name;
        float moved;     // metres from the run start
        // Added to the forward angle, so +90 is the player's left and -90 its right.
        float direction; // degrees from the forward angle
        float timeRun;
        int wantSeq;
    };
    const Case cases[] = {
        {"to the left", 1.0f, 90.0f, 1.0f, seqSTOPRUNLEFT},
        {"to the right", 1.0f, -90.0f, 1.0f, seqSTOPRUNRIGHT},
        {"backwards", 1.0f, 180.0f, 1.0f, seqSPINFORWARDSTOBACKWARDS},
        {"forwards", 1.0f, 0.0f, 1.0f, seqCOMEOUTOFRUN},
        {"not far from the run start", 0.4f, 90.0f, 1.0f, kAnIdle},
        {"not long enough", 1.0f, 90.0f, 0.3f, kAnIdle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place();
        // A request for the state already held does nothing. Passing through psNONE makes the
        // psWAITING request below take effect even after a row that ended in psWAITING.
        m_Player->SetState(psNONE);
        m_Player->SetState(psWAITING); // ready here, inside the movement area
        m_Player->SetAITarget(0.0f, 0.0f, 2.0f, 0.0f);
        m_Player->SetState(psRUNNING); // the run starts here, 10 m from the net
        // Entering psRUNNING records the run's start, and the half-metre rule measures from there.
        // The position may therefore only be moved after this point.
        ASSERT_EQ(m_Player->GetRunStart().z, 10.0f);
        m_Player->SetSeq(seqDASH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        // The player is moved along z in every row, even for the sideways ones, so the stop is
        // chosen from m_Direction and not from the displacement. A move of 1.0 puts it at z 9,
        // beyond half a metre; 0.4 puts it at 9.6, which is too near.
        m_Player->SetPosition(0.0f, 0.0f, 10.0f - c.moved);
        m_Player->m_Direction = m_Player->m_ForwardAngle + c.direction;
        // Set by hand in place of running frames: 1.0 s is over the 0.4 s limit and 0.3 s is under
        // it.
        m_Player->m_TimeRun = c.timeRun;
        m_Player->SetState(psWAITING);
        if (c.wantSeq == kAnIdle)
            EXPECT_TRUE(CPlayer::IsWaitingSequence(m_Player->GetSeq())) << CPlayer::GetSeqName(m_Player->GetSeq());
        else
            EXPECT_EQ(m_Player->GetSeq(), c.wantSeq) << CPlayer::GetSeqName(m_Player->GetSeq());
    }
}

// A real change of end turns the forward angle (0 at the top, 180 at the bottom) and puts the
// player in pmRETURNINGTOSEATS. Asking for the end it already has must leave its mode alone.
TEST_F(PlayerStateTest, CourtEndChangesOnlyWhenItDiffers)
{
    m_Player->SetPosition(2.0f, 0.0f, -9.0f);
    m_Player->SetCourtEnd(ceTOP);
    EXPECT_EQ(m_Player->GetMode(), pmRETURNINGTOSEATS);
    EXPECT_EQ(m_Player->GetForwardAngle(), 0.0f);
    EXPECT_EQ(m_Player->GetAIDestination().x, 2.0f); // from pmNONE the destination is where it stands
    EXPECT_EQ(m_Player->GetAIDestination().z, -9.0f);

    // pmREADY serves as a marker: had the repeated ceTOP been treated as a change, the mode would
    // be back at pmRETURNINGTOSEATS.
    m_Player->SetMode(pmREADY);
    m_Player->SetCourtEnd(ceTOP);
    EXPECT_EQ(m_Player->GetMode(), pmREADY);

    // Deliberately not where the player stands (z -9), so a destination overwritten by the change
    // of end would show up as -9 instead of 0.
    m_Player->m_AI_Destination = RwV3d{0.0f, 0.0f, 0.0f};
    m_Player->SetCourtEnd(ceBOTTOM); // not in pmNONE: the destination stays
    EXPECT_EQ(m_Player->GetForwardAngle(), 180.0f);
    EXPECT_EQ(m_Player->GetAIDestination().z, 0.0f);
    EXPECT_EQ(m_Player->GetMode(), pmRETURNINGTOSEATS);
}

// A human's colour goes by controller number, and 0 and 5, just outside 1 to 4, give black. A
// computer player is white whatever its number, including the negative ones its label gives it.
TEST_F(PlayerStateTest, IndicatorColoursByController)
{
    struct {
        int controller;
        bool computer;
        int r, g, b;
    } cases[] = {{0, false, 0, 0, 0}, {5, false, 0, 0, 0}, {1, false, 244, 236, 73}, {4, false, 147, 168, 253},
                 {2, true, 255, 255, 255}, {-1, true, 255, 255, 255}};
    for (const auto &c : cases) {
        m_Player->SetComputerControlled(c.computer);
        m_Player->SetControllerNumber(c.controller);
        EXPECT_EQ(m_Player->GetIndicatorRed(), c.r) << c.controller;
        EXPECT_EQ(m_Player->GetIndicatorGreen(), c.g) << c.controller;
        EXPECT_EQ(m_Player->GetIndicatorBlue(), c.b) << c.controller;
    }
}

TEST_F(PlayerStateTest, NamesAndLabelsStayInsideTheirFields)
{
    m_Player->SetName("Annabel Wilhelmina Fotheringay-Smythe the Third");
    // The name given is longer than the field, so it is cut to leave the last byte for the
    // terminator.
    EXPECT_EQ(strlen(m_Player->GetName(-1, 0)), (size_t)PLAYER_TEXT_SIZE - 1);
    EXPECT_STREQ(m_Player->GetShortNameBuffer(), ""); // font -1 leaves the short name alone

    EXPECT_STREQ(m_Player->GetName(9, 180), "Anna.");
    // The font and width given to GetName are passed on to the player host, which records them
    // here.
    EXPECT_EQ(m_PlayerHost.m_Font, 9);
    EXPECT_EQ(m_PlayerHost.m_Width, 180);

    struct {
        bool computer;
        int n;
        const char *label;
        // Labels are cut to five characters, so COM123456 becomes COM12. A computer's controller
        // is the negated number kept in 16 bits: -123456 % 65536 is -57920, which is stored as
        // 7616. A 0 here means the row does not check the controller.
        int controller;
    } labels[] = {{false, 2, "2P", 2}, {true, 1, "COM1", -1}, {true, 123456, "COM12", -123456 % 65536},
                  {false, -77777, "-7777", 0}};
    for (const auto &l : labels) {
        m_Player->SetComputerControlled(l.computer);
        m_Player->SetControllerLabel(l.n);
        EXPECT_STREQ(m_Player->GetControllerLabel(), l.label);
        if (l.controller != 0) {
            EXPECT_EQ(m_Player->GetControllerNumber(), (int16_t)l.controller);
        }
        EXPECT_EQ(m_Player->GetIndicatorScale(), 1.0f);
    }
    EXPECT_STREQ(CPlayer::GetStateName(11), "<undefined: 11>");
}

// The timeout depends on the state the swing comes from and on the shot. After a serve it shrinks
// as the speed attribute grows, here 1.5 - 0.9 = 0.6 s, and only a computer's is scaled by
// difficulty, by 1.1 to 0.66 s. Dives ignore both.
TEST_F(PlayerStateTest, SwingTimeoutAfterAServeOrShot)
{
    struct {
        bool computer;
        int from;
        int shot;
        float want;
    } cases[] = {
        {true, psSERVING, seqSERVE, 0.66f},           // (1.5 - 0.9) x (0.6 x 0.5 + 0.8)
        {false, psSERVING, seqSERVE, 0.6f},           // a human gets no difficulty factor
        {true, psHITTING, seqFOREHANDDIVE, 2.1f},     // dives are fixed
        {false, psHITTING, seqBACKHANDDIVE2, 2.5f},
        {false, psWAITING, seqFOREMID22, 1.0f},       // a new swing: its length, at most 1 s
    };
    m_Info.m_Attributes[ATTR_SPEED] = 0.9f;
    for (const auto &c : cases) {
        SCOPED_TRACE(CPlayer::GetSeqName(c.shot));
        m_Player->SetComputerControlled(c.computer);
        m_Player->m_State = c.from;
        m_Player->m_ShotSeq = c.shot;
        m_Player->SetState(psSWINGINGRACKET);
        EXPECT_NEAR(m_Player->GetSwingTimeout(), c.want, 1e-6f);
        // NUM_SEQUENCES means no shot is chosen. Starting the swing uses the shot up, so it cannot
        // be played a second time.
        EXPECT_EQ(m_Player->GetShotSeq(), NUM_SEQUENCES);
    }
}

TEST_F(PlayerStateTest, HittingTimesTheShotOntoTheBall)
{
    m_Player->SetPosition(0.0f, 0.0f, 10.0f);
    m_Player->m_AI_Destination = RwV3d{0.0f, 0.0f, 10.0f};
    m_Player->m_ShotSeq = seqFOREMID22; // contact 0.45 s
    m_Player->m_AI_Time = -0.15f;       // T = 0.3 s
    m_Player->SetState(psHITTING);
    EXPECT_EQ(m_Player->GetState(), psHITTING);
    EXPECT_EQ(m_Player->GetSeq(), seqFOREMID22);
    ASSERT_NE(Channel(), nullptr);
    EXPECT_NEAR(Channel()->m_Speed, 1.5f, 1e-5f);
    EXPECT_NEAR(Channel()->m_BlendTime, 0.15f, 1e-6f);
    EXPECT_TRUE(m_Player->TestFlag(bStartingShot));
    EXPECT_EQ(m_Player->GetShotSeq(), NUM_SEQUENCES);
    // The time is cleared along with the shot, so neither carries over into the next one.
    EXPECT_EQ(m_Player->GetAITime(), 0.0f);
}

// At level 1 a computer may play at up to 2.2 times normal speed and a human at up to 3.0; at
// level 3 the two are swapped, and level 2 gives both 2.6. Out-of-range levels act as the nearest
// valid one, so a human at -4 has the limit of level 1 and at 9 that of level 3.
TEST_F(PlayerStateTest, HittingTooFastForTheDifficultyMisses)
{
    // Limits 2.2, 2.6, 3.0: a computer's rise with the difficulty, a human's fall.
    struct {
        bool computer;
        int difficulty;
        float speed;
        bool played;
    } cases[] = {
        {false, 3, 2.1f, true}, {false, 3, 2.3f, false}, {true, 3, 2.9f, true}, {true, 3, 3.1f, false},
        {false, 1, 2.9f, true}, {true, 1, 2.3f, false},  {false, 2, 2.5f, true}, {true, 2, 2.7f, false},
        // From the menus or the settings file: clamped to 1-3.
        {false, 0, 2.9f, true}, {true, 0, 2.3f, false},  {false, 9, 2.3f, false}, {true, 9, 2.9f, true},
        {false, -4, 2.9f, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.computer << " " << c.difficulty << " " << c.speed);
        m_Match.SetDifficultyLevel(c.difficulty, false);
        m_Player->SetComputerControlled(c.computer);
        // The row before left the player hitting or swinging, and a repeated psHITTING request
        // would do nothing, so the state is put back by hand.
        m_Player->m_State = psWAITING;
        m_Player->SetPosition(0.0f, 0.0f, 10.0f);
        m_Player->m_AI_Destination = RwV3d{0.0f, 0.0f, 10.0f};
        m_Player->m_ShotSeq = seqFOREMID22;
        // The speed formula turned round, to make SetState arrive at c.speed. For 2.3 this gives
        // about -0.254, which leaves 0.196 s to contact, and 0.45 / 0.196 is 2.3 again.
        m_Player->m_AI_Time = 0.45f / c.speed - 0.45f;
        m_Player->SetState(psHITTING);
        // A miss with no ball to reach stumbles.
        EXPECT_EQ(m_Player->GetState(), c.played ? psHITTING : psSWINGINGRACKET);
        if (!c.played) {
            EXPECT_TRUE(m_Player->GetSeq() == seqSTUMBLELEFT || m_Player->GetSeq() == seqSTUMBLERIGHT);
        }
    }
}

TEST_F(PlayerStateTest, AShotWithoutSequenceDataIsReportedAndWaits)
{
    m_Player->SetPosition(0.0f, 0.0f, 10.0f);
    m_Player->m_ShotSeq = seqFOREHIGHTOP; // a shot row, but no sequence row maps it
    m_Player->SetState(psHITTING);
    // The missing data is traced and the request carries on: the shot is dropped and the player
    // waits, ready for another.
    EXPECT_TRUE(Contains("ASSERT: pData"));
    EXPECT_EQ(m_Player->GetState(), psWAITING);
    EXPECT_EQ(m_Player->GetShotSeq(), NUM_SEQUENCES);
}

// With -0.5 the time left is -0.5 + 0.45 = -0.05 s, so contact is already past and no playing
// speed could meet the ball. The shot is given up, and what follows depends on whether the player
// was running.
TEST_F(PlayerStateTest, AShotWhoseTimeIsUpWaitsOrStops)
{
    m_Player->SetPosition(0.0f, 0.0f, 10.0f);
    m_Player->m_ShotSeq = seqFOREMID22;
    m_Player->m_AI_Time = -0.5f;
    m_Player->SetState(psHITTING);
    EXPECT_EQ(m_Player->GetState(), psWAITING);
    EXPECT_EQ(m_Player->GetShotSeq(), NUM_SEQUENCES);

    // From a dash the player cannot simply go idle, so giving up the shot ends in the same running
    // stop as a psSTOPPING request. This differs from psHITTING with no shot chosen, which waits
    // even from a dash.
    m_Player->SetSeq(seqDASH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    m_Player->m_State = psRUNNING;
    m_Player->m_ShotSeq = seqFOREMID22;
    m_Player->m_AI_Time = -0.5f;
    m_Player->SetState(psHITTING);
    EXPECT_EQ(m_Player->GetState(), psSTOPPING);
    EXPECT_EQ(m_Player->GetSeq(), seqSTOPRUN2);
}

} // namespace
