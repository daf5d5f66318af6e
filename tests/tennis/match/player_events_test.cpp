// The player's side of a point: serve and receive placements, the human
// serve's timer and aim, the computer's serve speed (seeded draws), launch
// reaction and stumble, the smash position, the ball out of play and the skip
// to the next game from every walking phase.
#include "PlayerFixture.h"

#include "Angles.h"
#include "FakeReplayBuffer.h"
#include "FlightPath.h"
#include "GameRand.h"

#include <cmath>

namespace {

// The first GameRand draw after seeding with seed.
int FirstDraw(unsigned seed)
{
    // Reseeds the shared generator and uses up its first value, so a test that wants the code
    // under test to see the same draw must call GameSrand again after this.
    GameSrand(seed);
    return GameRand();
}

// Works on its own copy of the angle, so differences that cross a full turn can be compared. The
// -45 expected of the computer server below relies on a signed result.
float Norm(float a)
{
    NormaliseAngle(&a);
    return a;
}

class PlayerEventsTest : public PlayerFixture {
protected:
    // Gives every test the same start, 10 m down the positive half, whichever end is asked for.
    // The call under test then has to move the player, because this z matches none of the expected
    // placements.
    void Place(int end)
    {
        m_Player->SetPosition(0.0f, 0.0f, 10.0f);
        m_Player->SetCourtEndNow(end);
    }
    // Guards against a NaN or infinity reaching the position or either angle, which a comparison
    // with a single expected value might not cover.
    void Finite()
    {
        const RwV3d *p = m_Player->GetPosition();
        EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z));
        EXPECT_TRUE(std::isfinite(m_Player->GetRotation()) && std::isfinite(m_Player->GetTargetRotation()));
    }
};

TEST_F(PlayerEventsTest, ComputerServerIsPlacedAndBouncesSideOn)
{
    const unsigned seed = 77;
    // The draw is taken first and the generator reseeded just before GetReadyToServe, so the
    // expected x can be worked out from the same number the placement uses.
    int draw = FirstDraw(seed);
    Place(ceTOP);
    m_Player->SetComputerControlled(true);
    GameSrand(seed);
    m_Player->GetReadyToServe(1);
    const RwV3d *p = m_Player->GetPosition();
    // The remainder runs from 0 to 1023, so x runs from 1.0 to just under 3.0; a remainder of 256,
    // for example, gives 1.5. This holds only while the placement is the first thing to draw after
    // the seeding.
    EXPECT_FLOAT_EQ(p->x, 1.0f + (float)(draw % 1024) / 512.0f);
    EXPECT_GE(p->x, 1.0f);
    EXPECT_LT(p->x, 3.0f);
    EXPECT_FLOAT_EQ(p->z, -12.45f);
    EXPECT_EQ(m_Player->GetState(), psBOUNCINGBALL);
    EXPECT_EQ(m_Player->GetMode(), pmREADY);
    // The bouncing server stands 45 degrees off its forward angle. The difference is normalised
    // because the two angles may lie on either side of the wrap.
    EXPECT_NEAR(Norm(m_Player->GetTargetRotation() - m_Player->m_ForwardAngle), -45.0f, 1e-3f);
    EXPECT_EQ(m_Player->GetAutoServeTimer(), 0.0f);
}

TEST_F(PlayerEventsTest, PlacementsBySideEndAndController)
{
    enum Role { kServer, kReceiver, kNet };
    struct Case {
        const char *name;
        Role role;
        int end, side;
        bool computer;
        float x, z; // x NAN: drawn, checked against the seeded draw
        int wantMode;
    };
    // The sign of x depends on both end and side: positive for bottom side 0 and top side 1,
    // negative for the other two pairs. Servers, receivers and net players all follow this rule,
    // and only the distances from the centre and the net differ.
    const Case cases[] = {
        {"human server bottom side 0", kServer, ceBOTTOM, 0, false, 2.0f, 12.45f, pmPREPARINGTOSERVE},
        {"human server bottom side 1", kServer, ceBOTTOM, 1, false, -2.0f, 12.45f, pmPREPARINGTOSERVE},
        {"human server top side 0", kServer, ceTOP, 0, false, -2.0f, -12.45f, pmPREPARINGTOSERVE},
        {"human receiver top side 0", kReceiver, ceTOP, 0, false, -2.0f, -13.0f, pmRECEIVING},
        {"human receiver bottom side 1", kReceiver, ceBOTTOM, 1, false, -2.0f, 13.0f, pmRECEIVING},
        {"computer receiver bottom side 0", kReceiver, ceBOTTOM, 0, true, NAN, 13.0f, pmRECEIVING},
        {"net player top side 1", kNet, ceTOP, 1, false, 3.0f, -5.5f, pmRECEIVING},
        {"computer net player without a serving partner", kNet, ceBOTTOM, 1, true, -3.0f, 5.5f, pmRECEIVING},
    };
    const unsigned seed = 5;
    int draw = FirstDraw(seed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.end);
        m_Player->SetComputerControlled(c.computer);
        // Both flags are raised on purpose, so that finding them down afterwards shows the
        // placement cleared them and not that they were never set.
        m_Player->SetFlag(bNotAttemptingBall | bHitTheBallPressed, true);
        GameSrand(seed);
        switch (c.role) {
        case kServer: m_Player->GetReadyToServe(c.side); break;
        case kReceiver: m_Player->GetReadyToReceive(c.side); break;
        case kNet: m_Player->GetReadyToReceiveAtNet(c.side); break;
        }
        // A computer receiver draws its x: the remainder of 0 to 767 spreads it from 3.0 to just
        // under 4.5. The other rows have a fixed x and ignore the seed.
        float x = std::isnan(c.x) ? 3.0f + (float)(draw % 768) / 512.0f : c.x;
        EXPECT_FLOAT_EQ(m_Player->GetPosition()->x, x);
        EXPECT_FLOAT_EQ(m_Player->GetPosition()->z, c.z);
        EXPECT_EQ(m_Player->GetMode(), c.wantMode);
        // The one player is reused for all rows, so the flag is compared both ways: set for the
        // net role and clear for the server and receiver.
        EXPECT_EQ(m_Player->TestFlag(bNetPlayer), c.role == kNet);
        EXPECT_FALSE(m_Player->TestFlag(bNotAttemptingBall) || m_Player->TestFlag(bHitTheBallPressed));
        // Placement must leave no turn to finish, so the current and target rotations are compared
        // exactly.
        EXPECT_EQ(m_Player->GetRotation(), m_Player->GetTargetRotation());
    }
}

TEST_F(PlayerEventsTest, HumanServeStartsByTimerOrButtonAndAimsAcross)
{
    struct Case {
        int end, side;
        bool automatic;
        RwV3d target;
    };
    // Each target lies across the court from where the server stands. A bottom server on side 0
    // stands at x 2 and aims at x -2.05, 4 m beyond the net; changing the side flips x, and
    // changing the end flips both signs.
    const Case cases[] = {
        {ceBOTTOM, 0, false, {-2.05f, 0.0f, -4.0f}},
        {ceBOTTOM, 1, true, {2.05f, 0.0f, -4.0f}},
        {ceTOP, 1, false, {-2.05f, 0.0f, 4.0f}},
        {ceTOP, 0, true, {2.05f, 0.0f, 4.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " side " << c.side);
        Place(c.end);
        m_Player->GetReadyToServe(c.side);
        // The timer's length comes from the player host's GetAutoServeTime, as the host returning
        // 0 further down shows.
        EXPECT_EQ(m_Player->GetAutoServeTimer(), 12.0f);
        EXPECT_EQ(m_Player->GetMode(), pmPREPARINGTOSERVE);
        m_Player->StartHumanServe(c.automatic);
        EXPECT_EQ(m_Player->TestFlag(bAutoServe), c.automatic);
        EXPECT_FLOAT_EQ(m_Player->GetShotTarget().x, c.target.x);
        EXPECT_FLOAT_EQ(m_Player->GetShotTarget().z, c.target.z);
    }
    // The application's switch off: no timer.
    class NoAutoServe : public FakePlayerHost {
        float GetAutoServeTime() override { return 0.0f; }
    } host;
    SetPlayerHost(&host);
    m_Player->GetReadyToServe(0);
    EXPECT_EQ(m_Player->GetAutoServeTimer(), 0.0f);
    // The replacement host is a local of this test, so the fixture's own host must be back in
    // place before it goes out of scope.
    SetPlayerHost(&m_PlayerHost);
}

TEST_F(PlayerEventsTest, ComputerServeSpeedFromRatingsWithSeededDraws)
{
    // T 120, POWER 0.5, SERVE 0.5, factor 0: step 1, base 5, range 53.
    CPlayerInfo info;
    info.m_ServeSpeed = 120;
    info.m_Attributes[ATTR_POWER] = 0.5f;
    info.m_Attributes[ATTR_SERVE] = 0.5f;
    // The first serve draws from 53 + 1 - 5 = 49 values above 80 + 5 = 85, and the second from 45.
    // A remainder of 20 serves at 105, while one of 40 would give 125 and is held to the top speed
    // of 120.
    for (unsigned seed : {1u, 2u, 3u, 42u, 1000u, 31337u}) {
        SCOPED_TRACE(seed);
        int r = FirstDraw(seed);
        GameSrand(seed);
        EXPECT_FLOAT_EQ(CPlayer::ComputerServeSpeed(&info, 0.0f, false), std::fmin(85.0f + (float)(r % 49), 120.0f));
        GameSrand(seed);
        EXPECT_FLOAT_EQ(CPlayer::ComputerServeSpeed(&info, 0.0f, true), std::fmin(85.0f + (float)(r % 45), 120.0f));
    }
}

TEST_F(PlayerEventsTest, ServeSpeedRatingsWithoutARangeServeAtTheBaseSpeed)
{
    struct Case {
        const char *name;
        int top;
        float power, serve, factor;
        bool second;
        float want;
    };
    // With no usable range the speed is 80 plus the base, still capped. The first row would give
    // 80 + 65 = 145 and is held to 144; the second gives 137.5, under its top of 140, and stays
    // uncapped.
    const Case cases[] = {
        // range 64 + 1 - base 65 = 0: the draw would divide by zero.
        {"an empty range", 144, 0.5f, 2.0f, 1.0f, false, 144.0f},
        // range 56 + 1 - base 57.5 < 0: 80 + 57.5 under the top speed.
        {"a negative range", 140, 0.5f, 2.25f, 0.0f, true, 137.5f},
        {"a rating that is not a number", 120, NAN, 0.5f, 0.0f, false, 80.0f},
        {"an enormous range", 30000, 0.5f, -1e30f, 0.0f, false, 30000.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CPlayerInfo info;
        info.m_ServeSpeed = c.top;
        info.m_Attributes[ATTR_POWER] = c.power;
        info.m_Attributes[ATTR_SERVE] = c.serve;
        GameSrand(9);
        float speed = CPlayer::ComputerServeSpeed(&info, c.factor, c.second);
        EXPECT_TRUE(std::isfinite(speed));
        EXPECT_LE(speed, (float)c.top);
        // Only the last row meets both conditions. The first row also expects its top speed, but
        // its serve rating is positive, so it still gets the exact comparison.
        if (c.want == (float)c.top && c.serve < 0.0f)
            continue; // a huge negative base: only finite and capped matter
        EXPECT_FLOAT_EQ(speed, c.want);
    }
    // The log is searched once after all the rows, so this shows that the missing range was
    // reported but not by which row.
    EXPECT_TRUE(Contains("Serve speed: no range"));
}

TEST_F(PlayerEventsTest, ComputerServerServesAfterItsBounceAtItsSpeed)
{
    Place(ceBOTTOM);
    m_Info.m_ServeSpeed = 120;
    m_Info.m_Attributes[ATTR_POWER] = 0.5f;
    m_Info.m_Attributes[ATTR_SERVE] = 0.5f;
    // With the factor at 0 and the ratings above, the speed follows the same sums as the seeded
    // test: at least 85 and at most 120.
    m_PlayerHost.m_Factor = 0.0f;
    m_Player->SetComputerControlled(true);
    m_Player->GetReadyToServe(0);
    m_Player->Serve();
    // Serve changes the mode at once but only marks a computer server as ready. The state stays
    // with the bounce until that sequence ends, so the swing never cuts the bounce short.
    EXPECT_EQ(m_Player->GetMode(), pmSERVING);
    EXPECT_TRUE(m_Player->TestFlag(bReadyToServe));
    EXPECT_EQ(m_Player->GetState(), psBOUNCINGBALL);
    // The bounce's end starts the serve.
    m_Player->OnEndOfSequence(CPlayer::GetAnimList()[seqBOUNCE]);
    EXPECT_EQ(m_Player->GetState(), psSERVING);
    EXPECT_FALSE(m_Player->TestFlag(bReadyToServe));
    // No seed is set in this test, so the speed is checked against its limits and not against one
    // draw.
    EXPECT_GE(m_Player->GetServeSpeed(), 85.0f);
    EXPECT_LE(m_Player->GetServeSpeed(), 120.0f);

    // A human server serves at 80 at once.
    Place(ceBOTTOM);
    m_Player->SetComputerControlled(false);
    m_Player->GetReadyToServe(0);
    m_Player->Serve();
    EXPECT_EQ(m_Player->GetState(), psSERVING);
    EXPECT_EQ(m_Player->GetServeSpeed(), 80.0f);
}

TEST_F(PlayerEventsTest, LaunchReactionByDifficultyAndSeededStumbles)
{
    struct Case {
        int difficulty;
        bool stumble;
        unsigned seed;
    };
    // Seeds whose first draw is and is not a multiple of 11.
    unsigned stumbleSeed = 1, noStumbleSeed = 1;
    // The seeds are searched for and not written down, so the cases stay right if the generator's
    // sequence changes.
    while (FirstDraw(stumbleSeed) % 11 != 0)
        stumbleSeed++;
    while (FirstDraw(noStumbleSeed) % 11 == 0)
        noStumbleSeed++;
    const Case cases[] = {
        {1, false, 1}, {2, false, 1}, {3, false, 1}, {1, true, noStumbleSeed}, {3, true, noStumbleSeed},
        {2, true, stumbleSeed},
    };
    // Indexed by difficulty minus one: level 1 reacts after 0.2, level 2 after 0.1 and level 3 at
    // once.
    const float delays[3] = {0.2f, 0.1f, 0.0f};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " stumble " << c.stumble);
        Place(ceBOTTOM);
        m_Player->SetComputerControlled(true);
        m_Player->m_State = psWAITING;
        m_Match.SetDifficultyLevel(c.difficulty, false);
        // A shot of type 2 from the far end.
        m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 2);
        m_Player->m_WillStumble = c.stumble ? 1 : 0;
        GameSrand(c.seed);
        bool falls = c.stumble && FirstDraw(c.seed) % 11 == 0;
        // Working out the expected fall used up the first draw, so the generator is seeded again
        // for BallHasBeenLaunched to meet the same value.
        GameSrand(c.seed);
        m_Player->BallHasBeenLaunched();
        float want = delays[c.difficulty - 1];
        // A stumble without a fall slows the reaction: level 1 goes from 0.2 to (0.2 + 0.05) * 1.5
        // = 0.375, and level 3 from 0 to 0.075. A player who falls keeps the plain delay but gives
        // up the ball.
        if (c.stumble && !falls)
            want = (want + 0.05f) * 1.5f;
        EXPECT_FLOAT_EQ(m_Player->GetReactionDelay(), want);
        // The launch uses up the pending stumble whether or not the player falls, so it can't
        // carry over to the next shot.
        EXPECT_EQ(m_Player->m_WillStumble, 0);
        EXPECT_EQ(m_Player->IsNotAttemptingBall(), falls);
        if (falls) {
            EXPECT_EQ(m_Player->GetState(), psSWINGINGRACKET);
            EXPECT_TRUE(m_Player->GetSeq() == seqSTUMBLELEFT || m_Player->GetSeq() == seqSTUMBLERIGHT)
                << CPlayer::GetSeqName(m_Player->GetSeq());
        }
    }
    // Only a shot of type 2 keeps a stumble pending.
    m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
    m_Player->m_WillStumble = 1;
    m_Player->BallHasBeenLaunched();
    EXPECT_EQ(m_Player->m_WillStumble, 0);
}

// Flight samples from z0 toward +z, 0.2 m apart, on a parabola peaking at
// height peak in the middle.
void FillFlight(int count, float z0, float peak)
{
    // The count must be at least 2, because u divides by count - 1. Height is 0.5 at both ends,
    // and at u = 0.5 the product 4u(1 - u) is 1, which gives the peak.
    gc_FlightPath.m_Count = count;
    for (int i = 0; i < count; i++) {
        float u = (float)i / (float)(count - 1);
        // Clears what an earlier fill left in the sample's other fields before the position is
        // set.
        gc_FlightPath.m_Samples[i] = FlightPathSample{};
        gc_FlightPath.m_Samples[i].position = RwV3d{0.0f, 0.5f + 4.0f * (peak - 0.5f) * u * (1.0f - u), z0 + 0.2f * i};
    }
}

TEST_F(PlayerEventsTest, SmashPositionOnlyWhereTheBallComesDownThroughTheHeight)
{
    struct Case {
        const char *name;
        float z0, peak;
        bool found;
    };
    const Case cases[] = {
        // 120 samples from -10 to 13.8: the descent crosses 2.9 m near z 9.
        {"a lob on our side", -10.0f, 4.0f, true},
        {"never above 2.9 m", -10.0f, 2.8f, false},
        // Crossing near the net: dropped (|z| under 2).
        {"crossing at the net", -20.0f, 4.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Place(ceBOTTOM);
        m_Player->SetPosition(0.0f, 0.0f, 10.0f);
        // The ball has to be moving toward the player's end, here positive z, or the search for a
        // smash position is not made.
        m_Ball.GetVelocity()->z = 10.0f;
        // With a peak of 4 the height is 0.5 + 14u(1 - u), which comes down through 2.9 at u of
        // about 0.78. From z -10 that is near z 8.6, and from z -20 near -1.4, inside the 2 m
        // dropped at the net.
        FillFlight(120, c.z0, c.peak);
        m_Player->BallHasBeenLaunched();
        EXPECT_EQ(m_Player->HasSmashPosition(), c.found);
        if (c.found) {
            EXPECT_EQ(m_Player->GetSmashPosition().y, 0.0f);
            EXPECT_GT(m_Player->GetSmashPosition().z, 2.0f);
            // The smash time is 0.4 s ahead of a flight sample's time, at 60 samples a second.
            // Sample 90, for instance, would give 1.5 - 0.4 = 1.1, so adding 0.4 and multiplying
            // by 60 must land on a whole number.
            float i = (m_Player->GetSmashTime() + 0.4f) * 60.0f;
            EXPECT_NEAR(i, std::round(i), 1e-3f);
        }
    }
    // A ball going away from the player is not searched.
    FillFlight(120, -10.0f, 4.0f);
    m_Ball.GetVelocity()->z = -10.0f;
    m_Player->BallHasBeenLaunched();
    EXPECT_FALSE(m_Player->HasSmashPosition());
    // The flight path is global, so it is emptied here to keep these samples out of later tests.
    gc_FlightPath.m_Count = 0;
}

TEST_F(PlayerEventsTest, BallOutOfPlayWalksBackAndSkipToGameArrivesFromEveryPhase)
{
    struct Case {
        const char *name;
        int end, mode;
        RwV3d dest;
        int maxPasses;
        float wantForward;
    };
    // A mode of -1 stands for no mode to set: the row calls BallIsOutOfPlay and checks the walk it
    // chooses. The other rows put the player straight into the phase named.
    const Case cases[] = {
        {"out of play at the bottom", ceBOTTOM, -1, {0.0f, 0.0f, 13.0f}, 1, 180.0f},
        {"out of play at the top", ceTOP, -1, {0.0f, 0.0f, -13.0f}, 1, 0.0f},
        {"changing ends", ceTOP, pmCHANGINGENDS, {2.0f, 0.0f, -9.0f}, 1, 0.0f},
        {"returning to the seats", ceBOTTOM, pmRETURNINGTOSEATS, {0.0f, 0.0f, 14.0f}, 2, 180.0f},
        {"no phase yet", ceTOP, pmNONE, {1.0f, 0.0f, -6.0f}, 1, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Walking phases come from the other end's angle; a player with no
        // phase stands at its own.
        Place(c.mode == pmNONE ? c.end : c.end == ceTOP ? ceBOTTOM : ceTOP);
        // Only the field is written, which leaves the forward angle that Place set. In the walking
        // rows the skip itself must therefore turn the player to the new end.
        m_Player->m_CourtEnd = c.end;
        // An angle that fits neither end's 0 nor 180, so the rotation checks can't pass on a
        // leftover value.
        m_Player->SetCurrentRotation(33.0f);
        m_Player->m_Mode = pmINRALLY;
        if (c.mode < 0) {
            m_Player->BallIsOutOfPlay();
            EXPECT_EQ(m_Player->GetMode(), pmCHANGINGENDS);
            EXPECT_EQ(m_Player->m_AI_Destination.x, c.dest.x);
            EXPECT_EQ(m_Player->m_AI_Destination.z, c.dest.z);
        } else {
            m_Player->m_Mode = c.mode;
            // The walk to the seats heads for (5, 20), yet the row expects the player at (0, 14).
            // The skip must carry on past the seat to a further destination, and this row allows
            // two passes for it.
            m_Player->m_AI_Destination = c.mode == pmRETURNINGTOSEATS ? RwV3d{5.0f, 0.0f, 20.0f} : c.dest;
        }
        m_Player->SkipToGame();
        EXPECT_LE(m_Player->GetSkipPasses(), c.maxPasses);
        EXPECT_EQ(m_Player->GetMode(), pmREADY);
        EXPECT_EQ(m_Player->GetState(), psWAITING);
        EXPECT_FLOAT_EQ(m_Player->GetPosition()->x, c.dest.x);
        EXPECT_FLOAT_EQ(m_Player->GetPosition()->z, c.dest.z);
        EXPECT_EQ(m_Player->m_ForwardAngle, c.wantForward);
        EXPECT_EQ(m_Player->GetRotation(), m_Player->GetTargetRotation());
        // Normalised, so a target rotation a whole turn away from the forward angle still counts
        // as equal.
        EXPECT_NEAR(Norm(m_Player->GetTargetRotation() - c.wantForward), 0.0f, 1e-3f);
        EXPECT_NE(m_Player->GetSeq(), seqNOTAPLAYERSEQUENCE);
        Finite();
    }
}

// A skip starts the player's recording afresh: what was recorded of the
// abandoned phase is gone.
TEST_F(PlayerEventsTest, SkipToGameEmptiesTheRecording)
{
    // The maker is a global setting. Clearing it in a destructor also covers the early return of a
    // failed ASSERT.
    struct MakerGuard {
        MakerGuard() { SetAnimCharReplayBufferMaker([](int) -> IAnimCharReplayBuffer * { return new FakeReplayBuffer(); }); }
        ~MakerGuard() { SetAnimCharReplayBufferMaker(nullptr); }
    } guard;
    Place(ceBOTTOM);
    m_Player->StartReplayRecording(0);
    // The cast holds because the maker installed above creates nothing but FakeReplayBuffer
    // objects.
    auto *buffer = static_cast<FakeReplayBuffer *>(m_Player->GetReplayBuffer());
    ASSERT_NE(buffer, nullptr);
    m_Player->WriteReplaySnapshot();
    // The recording must hold something before the skip, or clearing it would prove nothing.
    ASSERT_FALSE(buffer->m_Bytes.empty());
    m_Player->SkipToGame();
    EXPECT_EQ(buffer->m_nClears, 1);
    EXPECT_EQ(m_Player->GetMode(), pmREADY);
}

// A player names the team the match put it in: the end-of-match poses sit
// every player whose team is not the winner's on the chairs, so a player of
// the second team read as the first's sat the winner down and filmed him there.
TEST_F(PlayerEventsTest, APlayerNamesTheTeamItWasPutIn)
{
    // Built with the number 1 but put in team 0 below, so a team read from the player's number and
    // not from the match would come out wrong.
    TestPlayer other(&m_File, 1, &m_Ball, &m_Info);
    EXPECT_EQ(m_Player->GetTeam(), -1) << "a player in no team yet";
    m_Match.SetTeamPlayer(1, m_Player.get());
    m_Match.SetTeamPlayer(0, &other);
    EXPECT_EQ(m_Player->GetTeam(), 1);
    EXPECT_EQ(other.GetTeam(), 0);
}

} // namespace
