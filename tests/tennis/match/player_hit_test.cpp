// The hit: the shot table's rows, the shot power from the roster and the
// last shot's flags, a human's weak returns, the computer's early-ball and
// volley rules and its elevation limit, the human aim's window and court
// limits, illegal returns, and the serve's stumble mark, sounds and rumble
// recorded through the player host.
#include "ShotPlayerFixture.h"

#include "Court.h"
#include "GameRand.h"
#include "ShotStrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Plays returns and serves against a ball launched by hand, and checks what each hit leaves in the
// ball, the player, the match and a recording host. Effects appends the arguments of the host's
// sound, vibration and event calls to vectors, which a test clears before a further hit. For a
// return, a test launches and places the ball, sets the press time and aim fields, calls Swing and
// then ReturnBall. Branches that show only in the trace are found by searching the captured lines.
// ServeTest adds a receiver and two linked teams and hits through HitBall.
struct Effects : FakePlayerHost {
    struct Sound {
        int id, channel, frequency;
        float volume;
    };
    // The position is dropped, and the rest is stored in Sound's order, which puts the frequency
    // before the volume, unlike this signature.
    void Play3DSample(int id, const RwV3d &, int channel, float volume, int frequency) override
    {
        sounds.push_back({id, channel, frequency, volume});
    }
    // Delayed sounds go to a list of their own, by id alone, so the size of `sounds` counts only
    // those played at once.
    void PlaySampleDelayed(int id, float, int, int, float, int) override { delayed.push_back(id); }
    // The pad is dropped; an entry reads motor, strength, duration, the order in which the
    // expected lists are written.
    void StartVibration(CPad *, int motor, int strength, int duration) override
    {
        rumble.push_back({motor, strength, duration});
    }
    void RecordMatchEvent(int, int code, int, int, int, int, float) override { events.push_back(code); }
    std::vector<Sound> sounds;
    std::vector<int> delayed, events;
    std::vector<std::vector<int>> rumble;
};

class HitTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        SetPlayerHost(&m_Effects);
        // Replaces the base fixture's player with a ControlPlayer, which is what makes the
        // static_cast in P() valid.
        m_Player = std::make_unique<ControlPlayer>(&m_File, 0, &m_Ball, &m_Info);
        // Ratings of 1 are neutral in the shot power product, so a test sees the effect of just
        // those it changes.
        for (float &a : m_Info.m_Attributes)
            a = 1.0f;
        P().SetComputerControlled(false);
        P().SetCourtEndNow(ceBOTTOM);
        // The player stands on the positive z side, 10 m from the net at z = 0, so an aim into the
        // far court has a negative z.
        P().SetPosition(0.0f, 0.0f, 10.0f);
        P().m_Mode = pmINRALLY;
    }
    void TearDown() override
    {
        SetShotStrategy(nullptr);
        PlayerFixture::TearDown();
    }
    ControlPlayer &P() { return static_cast<ControlPlayer &>(*m_Player); }
    // A ball from the far end, `frames` sixtieths of a second in flight,
    // put in front of the player (the test ball has no frame to move).
    void Incoming(int frames, int type = bst_NORMAL, float speed = 20.0f)
    {
        m_Ball.Launch(1, 8.0f, speed, 0.0f, 0.0f, ceTOP, 0, 0.7f, type);
        // The frames age the shot rather than move it: 30 frames make it 0.5 s old, 10 about 0.17
        // s and 3 just 0.05 s. The tests' time limits are read against these ages.
        for (int i = 0; i < frames; i++)
            m_Ball.Process(1.0f / 60.0f);
        // Set after the loop, 0.5 m nearer the net than the player and 0.3 m to the side. The
        // expected directions in the tests start from this point.
        m_Ball.m_Position = RwV3d{0.3f, 1.0f, 9.5f};
    }
    void Swing(int seq = seqFOREMID22)
    {
        ASSERT_TRUE(P().SetSeq(seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f));
        P().m_State = psHITTING;
    }
    // Gives the first captured line that contains the text, or an empty string. Lines of earlier
    // hits count too, so a test that loops over cases clears Lines() before each hit.
    std::string Find(const char *text)
    {
        for (const std::string &line : Lines())
            if (line.find(text) != std::string::npos)
                return line;
        return "";
    }
    Effects m_Effects;
};

TEST_F(HitTest, TheShotTableRowOfNoSequenceIsTheTerminator)
{
    // The end row sits just after the PLAYER_SHOT_ROWS real ones and has -1 as its key, so a
    // search for -1 finds it, while GetShotRecord gives null for the same key. A number that no
    // row has gives null from the search itself.
    CShotRecord *end = CPlayer::FindShotTableRow(-1);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->m_Seq, -1);
    EXPECT_EQ(end, &gc_ShotTable[PLAYER_SHOT_ROWS]);
    EXPECT_EQ(CPlayer::GetShotRecord(-1), nullptr);
    EXPECT_EQ(CPlayer::FindShotTableRow(NUM_SEQUENCES + 5), nullptr);
    EXPECT_EQ(CPlayer::FindShotTableRow(seqFOREMID22)->m_Values[SHOT_POWER_INCREASE_BACK], 3.1f);
}

TEST_F(HitTest, ShotPowerMultipliesTheRatingsOfTheLastShot)
{
    // The ratings are different primes, apart from 0.5 for doubles, so a product tells which of
    // them went in: flags 0x2, 0x8 and 0x4 give 3 x 13 x 19 = 741.
    m_Info.m_Attributes[ATTR_FOREHAND] = 2.0f;
    m_Info.m_Attributes[ATTR_BACKHAND] = 3.0f;
    m_Info.m_Attributes[ATTR_SMASH] = 5.0f;
    m_Info.m_Attributes[ATTR_LOB] = 7.0f;
    m_Info.m_Attributes[ATTR_TOPSPIN] = 11.0f;
    m_Info.m_Attributes[ATTR_SLICE] = 13.0f;
    m_Info.m_Attributes[ATTR_FLAT] = 17.0f;
    m_Info.m_Attributes[ATTR_VOLLEY] = 19.0f;
    m_Info.m_Attributes[ATTR_DROPSHOT] = 23.0f;
    m_Info.m_Attributes[ATTR_DOUBLES] = 0.5f;
    // Where two flags compete one wins: 0x3 takes the forehand's 2 and not the backhand's 3, and
    // 0x18 takes topspin's 11 and not slice's 13. With neither spin flag the flat rating, 17, is
    // used.
    struct Case {
        uint32_t flags;
        bool singles;
        float power;
    } cases[] = {
        {0x0, true, 17.0f},
        {0x1, true, 2.0f * 17.0f},
        {0x3, true, 2.0f * 17.0f},
        {0x2 | 0x10, true, 3.0f * 11.0f},
        {0x1 | 0x18, true, 2.0f * 11.0f},
        {0x2 | 0x8 | 0x4, true, 3.0f * 13.0f * 19.0f},
        {0x80 | 0x40 | 0x20, true, 5.0f * 7.0f * 17.0f * 23.0f},
        {0x1, false, 2.0f * 17.0f * 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        m_Match.SetSingles(c.singles);
        m_Match.SetLastShotFlags(c.flags);
        EXPECT_FLOAT_EQ(P().GetShotPower(), c.power);
    }
}

TEST_F(HitTest, AHumansWeakReturnFloatsBackAt20)
{
    struct Case {
        const char *name;
        int frames, type;
        float speed, pressTime;
        int seq;
        bool weak;
    } cases[] = {
        {"in time", 30, bst_NORMAL, 20.0f, 0.1f, seqFOREMID22, false},
        {"swung within 0.15 s", 30, bst_NORMAL, 20.0f, 0.4f, seqFOREMID22, true},
        {"a dive", 30, bst_NORMAL, 20.0f, 0.1f, seqFOREHANDDIVE, true},
        {"a smash", 30, bst_SMASH, 20.0f, 0.1f, seqFOREMID22, true},
        // The limit 10 m from the net is 17.8 m/s.
        {"a fast serve", 3, bst_SERVE, 40.0f, -1.0f, seqFOREMID22, true},
        {"a slow serve", 3, bst_SERVE, 15.0f, -1.0f, seqFOREMID22, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Incoming(c.frames, c.type, c.speed);
        // After 30 frames the shot is 0.5 s old, so a press at 0.4 is 0.1 s old and too late,
        // while one at 0.1 is 0.4 s old and in time. The serves use -1 to make the press over a
        // second old, which leaves the ball's speed to decide: 40 is above the limit of 17.8, 15
        // below it.
        P().m_HitPressTime = c.pressTime;
        P().m_ShotKind = 1;
        P().m_ShotPressure = 128;
        P().m_ShotTarget = RwV3d{0.0f, 0.0f, -7.0f};
        P().m_AimOffset = RwV3d{0.0f, 0.0f, 0.0f};
        Swing(c.seq);
        Lines().clear();
        P().ReturnBall();
        std::string line = Find("Returning ball vangle=");
        ASSERT_FALSE(line.empty());
        // Compared with the flag and not just expected true, so an ordinary return that came out
        // with the weak values would fail as well.
        EXPECT_EQ(line.find("vangle=35.000000, speed=20.000000") != std::string::npos, c.weak) << line;
        EXPECT_EQ(m_Ball.GetShotType() == 3, c.weak);
        EXPECT_EQ(P().GetState(), psSWINGINGRACKET);
        EXPECT_FALSE(P().TestFlag(bHitTheBallPressed));
    }
}

TEST_F(HitTest, TheComputersEarlyBallVolleyRowAndElevationLimit)
{
    P().SetComputerControlled(true);
    // The first and last cases differ only in the ball's age, about 0.17 s against 0.67 s, and the
    // last two only in the distance from the net, 5 m against 10 m. Each branch is thus tied to
    // one cause.
    struct Case {
        const char *name;
        int frames;
        float z;
        const char *trace;
    } cases[] = {
        {"early", 10, 10.0f, "Time since launch < 0.35. Speed=20.000000"},
        {"volley", 40, 5.0f, "Turning this shot into a volley"},
        {"rally", 40, 10.0f, "Diff lev adjust"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        P().SetPosition(0.0f, 0.0f, c.z);
        Incoming(c.frames);
        // Incoming leaves the ball at z = 9.5, which suits a player at 10 only. For the volley at
        // 5 it has to be moved to 4.5.
        m_Ball.m_Position = RwV3d{0.3f, 1.0f, c.z - 0.5f};
        Swing();
        Lines().clear();
        P().ReturnBall();
        std::string line = Find(c.trace);
        EXPECT_FALSE(line.empty()) << c.trace;
        // A normal rally return never aims above 10 degrees.
        std::string mva = Find("Diff lev adjust");
        // The early and volley cases need not print this line, so its limit is checked only when
        // it is there. The rally case has already required it through its trace text. The 4 skips
        // the length of "mva=".
        if (!mva.empty()) {
            float limit = std::stof(mva.substr(mva.find("mva=") + 4));
            EXPECT_LE(limit, 10.0f);
        }
    }
}

TEST_F(HitTest, AHumansAimIsPulledIntoTheWindowAndTheCourt)
{
    struct Case {
        const char *name;
        bool singles;
        RwV3d target;
        float maxX;
    } cases[] = {
        {"far wide", true, {20.0f, 0.0f, -9.0f}, 4.092f},
        {"doubles", false, {-20.0f, 0.0f, -9.0f}, 5.4325f},
        {"deep", true, {0.0f, 0.0f, -30.0f}, 4.092f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Match.SetSingles(c.singles);
        Incoming(30);
        P().m_HitPressTime = 0.1f;
        // Each aim starts far outside the court. ReturnBall writes the corrected point back into
        // the same field, where the checks below read it.
        P().m_ShotTarget = c.target;
        P().m_AimOffset = RwV3d{0.0f, 0.0f, 0.0f};
        Swing();
        P().ReturnBall();
        const RwV3d &t = P().m_ShotTarget;
        EXPECT_LE(std::fabs(t.x), c.maxX + 1e-4f);
        EXPECT_LE(std::fabs(t.z), 11.88f + 1e-4f);
        // The check on the absolute depth would also pass for a point on the player's own side;
        // the sign rules that out.
        EXPECT_LT(t.z, 0.0f);
        // Inside the row's window (-0.2 to 0.08 of a right angle, narrowed at difficulty 3).
        float g = std::atan2(P().GetPosition()->x - t.x, std::fabs(P().GetPosition()->z - t.z)) * 57.29578f;
        // The bound is 18 x 0.75 x 1.5 = 20.25 degrees to either side, plus a little for rounding.
        // The raw aim of the first case lies at atan(20 / 19), about 46 degrees, so it passes only
        // if it was pulled in.
        EXPECT_LE(std::fabs(g), 0.2f * 90.0f * 0.75f * 1.5f + 0.01f);
        EXPECT_FLOAT_EQ(m_Ball.GetTargetX(), t.x);
    }
}

TEST_F(HitTest, ReturningAServeBeforeItsBounceLosesThePoint)
{
    // With no frames run the serve has neither bounced nor been hit back, and the two asserts hold
    // the test to that starting point.
    Incoming(0, bst_SERVE);
    ASSERT_EQ(m_Ball.GetShotCount(), 0);
    ASSERT_EQ(m_Ball.GetBounceCount(), 0);
    P().m_HitPressTime = 0.0f;
    Swing();
    P().ReturnBall();
    EXPECT_EQ(m_Effects.delayed, std::vector<int>{13});
    EXPECT_EQ(m_Effects.events, std::vector<int>{-16});
    // A rally ball (hit once already) is a legal return.
    m_Effects.delayed.clear();
    m_Effects.events.clear();
    // Written out instead of calling Incoming, because the extra hit on the ball has to come
    // between the launch and the flight.
    m_Ball.Launch(1, 8.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, bst_NORMAL);
    m_Ball.ReturnBall(1, 8.0f, 20.0f, 0.0f, 0.0f, ceTOP, bst_NORMAL);
    for (int i = 0; i < 30; i++)
        m_Ball.Process(1.0f / 60.0f);
    m_Ball.m_Position = RwV3d{0.3f, 1.0f, 9.5f};
    Swing();
    P().ReturnBall();
    EXPECT_TRUE(m_Effects.events.empty());
}

TEST_F(HitTest, ARallyHitSoundsAndRumblesByPressure)
{
    CPad pad;
    Incoming(30);
    P().ProcessInput(0.0f, &pad); // binds the pad
    P().m_HitPressTime = 0.1f;
    P().m_ShotPressure = 255;
    Swing();
    P().ReturnBall();
    ASSERT_EQ(m_Effects.sounds.size(), 1u);
    // The draws are not seeded in this test, so only the ranges are checked: ids 3 to 9, and whole
    // thousands from 17000 to 26000 Hz.
    EXPECT_GE(m_Effects.sounds[0].id, 3);
    EXPECT_LE(m_Effects.sounds[0].id, 9);
    EXPECT_EQ(m_Effects.sounds[0].channel, -1);
    EXPECT_EQ(m_Effects.sounds[0].frequency % 1000, 0);
    EXPECT_GE(m_Effects.sounds[0].frequency, 17000);
    EXPECT_LE(m_Effects.sounds[0].frequency, 26000);
    ASSERT_EQ(m_Effects.rumble.size(), 1u);
    // Full pressure gives full strength: 255 / 255 x 191 + 64 = 255.
    EXPECT_EQ(m_Effects.rumble[0], (std::vector<int>{1, 255, 5}));
}

// The values a return hands the ball's launch where no solver decides them,
// worked out by hand (the test ball has no frame, so the contact is where
// the ball is), and the hit's sound and rumble from the seeded draws:
// a human's weak returns float back at 20 m/s, 35 degrees up, spin 5 about
// 180 degrees, toward the aim with its side doubled and a half; a computer
// meeting the ball 0.4 to 0.8 m up hits with spin 20 about 180, toward the
// default target 7.5 m deep on the centre line.
TEST_F(HitTest, ReturnsHandTheLaunchTheirWorkedOutValuesAndSound)
{
    struct Case {
        const char *name;
        bool computer;
        int frames, type, seq;
        float ballSpeed, pressTime, ballY;
        RwV3d target, aim;
        int surface;
        // Expected: 0 speed or angle when a solver decides them.
        float speed, angle, spin;
        int launchType;
        // Target plus aim offset minus the ball's place at x 0.3, z 9.5, with x times 2.5 for the
        // weak returns. For the dive, x is (1 + 0.5 - 0.3) x 2.5 = 3 and z is -9 + 0.5 - 9.5 =
        // -18.
        float dirX, dirZ; // the direction before normalising
    } cases[] = {
        {"swung at once", false, 30, bst_NORMAL, seqFOREMID22, 20.0f, 0.4f, 1.0f, {0.0f, 0.0f, -7.0f}, {},
         csHARD, 20.0f, 35.0f, 5.0f, 3, (0.0f - 0.3f) * 2.5f, -7.0f - 9.5f},
        {"a dive, aimed right", false, 30, bst_NORMAL, seqFOREHANDDIVE, 20.0f, 0.1f, 1.0f, {1.0f, 0.0f, -9.0f},
         {0.5f, 0.0f, 0.5f}, csCLAY, 20.0f, 35.0f, 5.0f, 3, (1.5f - 0.3f) * 2.5f, -8.5f - 9.5f},
        {"a fast serve", false, 3, bst_SERVE, seqFOREMID22, 40.0f, -1.0f, 1.0f, {-1.0f, 0.0f, -8.0f}, {},
         csGRASS, 20.0f, 35.0f, 5.0f, 3, (-1.0f - 0.3f) * 2.5f, -8.0f - 9.5f},
        {"computer, waist high", true, 40, bst_NORMAL, seqFOREMID22, 20.0f, 0.0f, 0.6f, {}, {}, csHARD, 0.0f,
         0.0f, 20.0f, bst_NORMAL, 0.0f - 0.3f, -7.5f - 9.5f},
        {"computer, shoulder high", true, 40, bst_NORMAL, seqFOREMID22, 20.0f, 0.0f, 2.0f, {}, {}, csCARPET,
         0.0f, 0.0f, 10.0f, bst_NORMAL, 0.0f - 0.3f, -7.5f - 9.5f},
    };
    // Bound once for all the cases; the rumble is expected in the computer's cases too.
    CPad pad;
    P().ProcessInput(0.0f, &pad); // binds the pad
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gc_Court.SetSurface(c.surface);
        P().SetComputerControlled(c.computer);
        Incoming(c.frames, c.type, c.ballSpeed);
        // Replaces the height of 1 m that Incoming gave. For the computer 0.6 lies in the band
        // that gets spin 20, while at 2.0 the expected spin is 10, the same as m_ShotSpin below.
        // The human's weak returns expect 5 in spite of that field.
        m_Ball.m_Position.y = c.ballY;
        P().m_HitPressTime = c.pressTime;
        P().m_ShotKind = 1;
        P().m_ShotSpin = 10.0f;
        P().m_ShotSpinAxis = 180.0f;
        // Gives a rumble strength of 159: 128 / 255 x 191 + 64 is about 159.87, and the fraction
        // is cut.
        P().m_ShotPressure = 128;
        P().m_ShotTarget = c.target;
        P().m_AimOffset = c.aim;
        Swing(c.seq);
        m_Effects.sounds.clear();
        m_Effects.rumble.clear();
        // Seeded right before the hit. Any other draw between this line and ReturnBall would shift
        // the sound away from the values worked out below.
        GameSrand(77);
        P().ReturnBall();
        if (c.speed != 0.0f) {
            EXPECT_EQ(m_Ball.GetLaunchSpeed(), c.speed);
            EXPECT_EQ(m_Ball.GetLaunchAngle(), c.angle);
        }
        EXPECT_EQ(m_Ball.GetSpin(), c.spin);
        EXPECT_EQ(m_Ball.GetShotType(), c.launchType);
        // The length is taken over x and z alone, as the ball's direction is a unit vector in the
        // ground plane.
        float len = std::sqrt(c.dirX * c.dirX + c.dirZ * c.dirZ);
        EXPECT_NEAR(m_Ball.GetDirection().x, c.dirX / len, 1e-5f);
        EXPECT_NEAR(m_Ball.GetDirection().z, c.dirZ / len, 1e-5f);
        // The sound: the first two draws after the seed unless the computer's
        // speed took one before them.
        GameSrand(77);
        if (c.computer)
            GameRand();
        // The id is drawn before the frequency, and the two lines have to keep the order in which
        // the hit draws them.
        int id = 3 + GameRand() % 7;
        int frequency = 17000 + (GameRand() % 10) * 1000;
        ASSERT_EQ(m_Effects.sounds.size(), 1u);
        EXPECT_EQ(m_Effects.sounds[0].id, id);
        EXPECT_EQ(m_Effects.sounds[0].frequency, frequency);
        EXPECT_EQ(m_Effects.sounds[0].channel, -1);
        EXPECT_EQ(m_Effects.sounds[0].volume, 1.0f);
        // Half pressure: 128 / 255 x 191 + 64, cut to a whole number.
        EXPECT_EQ(m_Effects.rumble, (std::vector<std::vector<int>>{{1, (int)(128.0f / 255.0f * 191.0f + 64.0f), 5}}));
    }
    // The court is a global, so its surface is put back for the tests that follow.
    gc_Court.SetSurface(csOTHER);
}

} // namespace

namespace {

class ServeTest : public HitTest {
protected:
    void SetUp() override
    {
        HitTest::SetUp();
        // The receiver shares the ball and the player info with the server, so ratings and the
        // roster's serve speed set here hold for both.
        m_Receiver = std::make_unique<ControlPlayer>(&m_File, 1, &m_Ball, &m_Info);
        m_Match.GetTeam(0)->AddPlayer(m_Player.get());
        m_Match.GetTeam(1)->AddPlayer(m_Receiver.get());
        // Linked in both directions, so that either side can be reached from the other's team.
        m_Match.GetTeam(0)->SetOpponentTeam(m_Match.GetTeam(1));
        m_Match.GetTeam(1)->SetOpponentTeam(m_Match.GetTeam(0));
        m_Receiver->SetCourtEndNow(ceTOP);
        m_Info.m_ServeSpeed = 50;
        P().m_Mode = pmSERVING;
        P().m_ShotKind = 1;
        P().m_ServeSide = 0;
        m_Ball.m_Position = RwV3d{0.5f, 2.6f, 12.0f};
    }
    void TearDown() override
    {
        // The teams were given plain pointers to both players, so they are emptied before the
        // players are destroyed.
        m_Match.GetTeam(0)->Reset();
        m_Match.GetTeam(1)->Reset();
        m_Receiver.reset();
        HitTest::TearDown();
    }
    ControlPlayer &R() { return static_cast<ControlPlayer &>(*m_Receiver); }
    std::unique_ptr<TestPlayer> m_Receiver;
};

TEST_F(ServeTest, TheServeGruntsSoundsRumblesAndMarksTheReceiverAtTopSpeed)
{
    // Only the serve at the roster's speed of 50 marks the receiver; 90 and 49 do not. A level of
    // 10 goes with strength 195 and duration 5 on motor 1, a level of 15 with 245 and 7, while
    // motor 0 gets 255 both times.
    struct Case {
        float speed;
        bool automatic;
        bool stumble;
        std::vector<std::vector<int>> rumble;
    } cases[] = {
        {50.0f, false, true, {{1, 195, 5}, {0, 255, 5}}}, // u = trunc(10 x 0.3) = 3, at least 10
        {90.0f, false, false, {{1, 245, 7}, {0, 255, 7}}}, // u = 15
        {49.0f, true, false, {}},                          // an automatic serve does not rumble
    };
    CPad pad;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        m_Effects.sounds.clear();
        m_Effects.rumble.clear();
        // Called before the mode, state and flags are set, so whatever it does to them cannot
        // reach the serve.
        P().ProcessInput(0.0f, &pad);
        P().m_Mode = pmSERVING;
        P().m_State = psSERVING;
        P().m_Flags = c.automatic ? (uint32_t)bAutoServe : 0u;
        P().m_ServeSpeed = c.speed;
        P().m_ShotTarget = RwV3d{0.0f, 0.0f, 0.0f};
        // Cleared in each pass, or the mark from the first serve could be taken for one made by
        // the second.
        R().m_WillStumble = 0;
        P().HitBall();
        EXPECT_EQ(R().m_WillStumble != 0, c.stumble);
        ASSERT_EQ(m_Effects.sounds.size(), 2u);
        EXPECT_GE(m_Effects.sounds[0].id, 38);
        EXPECT_LE(m_Effects.sounds[0].id, 47);
        EXPECT_EQ(m_Effects.sounds[0].channel, 1);
        EXPECT_EQ(m_Effects.sounds[0].frequency, 22050);
        EXPECT_GE(m_Effects.sounds[1].id, 3);
        EXPECT_LE(m_Effects.sounds[1].id, 10);
        // At speed 50 this is 22000 Hz and at 90 it is 25200 Hz. The grunt before it stays at
        // 22050 Hz whatever the speed.
        EXPECT_EQ(m_Effects.sounds[1].frequency, (int)(c.speed * 80.0f + 18000.0f));
        EXPECT_EQ(m_Effects.rumble, c.rumble);
        EXPECT_EQ(m_Ball.GetShotType(), bst_SERVE);
        EXPECT_EQ(m_Match.GetLastShotFlags(), (unsigned)SHOT_SERVE);
        EXPECT_EQ(P().GetServeSpeed(), c.speed); // given back after the estimate
        EXPECT_FLOAT_EQ(P().GetSwingTimeout(), 0.25f);
    }
}

// The serve's grunt and hit sounds from the seeded draws: grunt 38-47 at a
// volume by speed (the level (speed - 40) x 0.3, cut to 10-25, over 25, of
// 0.4), then hit 3-10 at 80 Hz per unit of speed over 18000 Hz.
TEST_F(ServeTest, TheServesSoundsFollowTheSeededDraws)
{
    // The three speeds cover the lower cut, the open range and the upper cut: 50 gives 3, raised
    // to 10 (volume 0.16); 90 gives 15 (0.24); 140 gives 30, cut to 25 (0.4).
    struct Case {
        float speed;
        float volume;
    } cases[] = {{50.0f, 10.0f / 25.0f * 0.4f}, {90.0f, 15.0f / 25.0f * 0.4f}, {140.0f, 25.0f / 25.0f * 0.4f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        m_Effects.sounds.clear();
        P().m_Mode = pmSERVING;
        P().m_State = psSERVING;
        P().m_Flags = 0;
        P().m_ServeSpeed = c.speed;
        P().m_ShotTarget = RwV3d{0.0f, 0.0f, 0.0f};
        GameSrand(5);
        P().HitBall();
        // The same seed replays the draws the serve has just made, the grunt's first and the hit's
        // second.
        GameSrand(5);
        int grunt = 38 + GameRand() % 10;
        // Eight ids, 3 to 10, one more than a rally hit chooses from.
        int hit = 3 + GameRand() % 8;
        ASSERT_EQ(m_Effects.sounds.size(), 2u);
        EXPECT_EQ(m_Effects.sounds[0].id, grunt);
        EXPECT_FLOAT_EQ(m_Effects.sounds[0].volume, c.volume);
        EXPECT_EQ(m_Effects.sounds[1].id, hit);
        EXPECT_EQ(m_Effects.sounds[1].frequency, (int)(c.speed * 80.0f + 18000.0f));
        EXPECT_EQ(m_Effects.sounds[1].channel, -1);
    }
}

} // namespace
