// The ball's frame over scripted flight tables: bounces and their calls,
// lets and faults, net events in skipped samples, bodies and officials
// struck, and the silence of a replay. Each table is written by hand (a
// plain ballistic arc, reflected at the floor), so every bounce, net event
// and contact lies where the row puts it; the line calls are the match
// state's own.
#include "BallFixture.h"
#include "GameState.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
constexpr float kFrame = 1.0f / 60.0f;

// The match state's line calls behind the recording application.
class RulesHost : public FakeBallHost {
public:
    bool WasBallIn(const RwV3d *p, int end, int box, float leeway) override { return m_Rules.WasBallIn(p, end, box, leeway); }
    CGameState m_Rules;
};

// A player standing upright at a point: legs from the feet to the body bone
// at 1.1 m, the head at 1.7 m.
class StandingBody : public CBallBody {
public:
    explicit StandingBody(RwV3d at) : m_At(at) {}
    RwV3d GetPosition() const override { return m_At; }
    bool IsHitting() const override { return false; }
    // A computer player: nothing to feel.
    void Vibrate() override {}
    RwV3d GetBonePosition(int bone) const override
    {
        switch (bone) {
        case BALL_BONE_HEAD: return {m_At.x, 1.7f, m_At.z};
        case BALL_BONE_BODY: return {m_At.x, 1.1f, m_At.z};
        case BALL_BONE_LEG_A: return {m_At.x - 0.15f, 0.0f, m_At.z};
        default: return {m_At.x + 0.15f, 0.0f, m_At.z};
        }
    }
    RwV3d m_At;
};

struct Flight {
    RwV3d from, velocity;
    int netSample; // -1: none
};

class BallPlay : public BallTest {
protected:
    void SetUp() override
    {
        BallTest::SetUp();
        SetBallHost(&m_Rules);
    }
    // A launch by the player from the end, then the scripted table in place
    // of the launch's own. A rally shot is the second of the point.
    void Fly(const Flight &flight, int hitter, int fromEnd, int serviceSide, int shotType)
    {
        m_Ball->Reset();
        m_Ball->SetPosition(flight.from.x, flight.from.y, flight.from.z);
        m_Ball->SetBallDirectionXZ(0.0f, fromEnd == ceBOTTOM ? -1.0f : 1.0f);
        if (shotType != bst_SERVE)
            m_Ball->Launch(hitter, 10.0f, 30.0f, 0.0f, 0.0f, fromEnd, -1, 0.9f, bst_NORMAL);
        m_Ball->SetPosition(flight.from.x, flight.from.y, flight.from.z);
        m_Ball->Launch(hitter, 10.0f, 30.0f, 0.0f, 0.0f, fromEnd, serviceSide, 0.9f, shotType);
        RwV3d p = flight.from, v = flight.velocity;
        CFlightPath &table = gc_FlightPath;
        table.m_Count = 200;
        for (int k = 0; k < table.m_Count; k++) {
            table.m_Samples[k] = {p, v, 0.0f, 0.0f, k == flight.netSample ? 0 : -1};
            v.y -= 9.81f * kFrame;
            p = {p.x + v.x * kFrame, p.y + v.y * kFrame, p.z + v.z * kFrame};
            if (p.y < 0.0f) {
                p.y = -p.y;
                v.y = -v.y * 0.7f;
            }
        }
        *m_Ball->GetVelocity() = flight.velocity;
        m_Arena.m_Calls.clear();
        m_Rules.m_Calls.clear();
        m_Rules.m_Frequencies.clear();
        m_Net.m_Contacts.clear();
    }
    // Frames until the point ends or a let is called; one frame may be long.
    void Play(int longFrame = -1)
    {
        for (int frame = 0; frame < 180; frame++) {
            m_Ball->Process(frame == longFrame ? 3.0f * kFrame : kFrame);
            for (const std::string &call : m_Rules.m_Calls)
                if (call.rfind("finished", 0) == 0 || call == "let")
                    return;
        }
    }
    // The table's sample just after its nth bounce.
    static RwV3d BounceSample(int n)
    {
        for (int k = 1; k < gc_FlightPath.m_Count; k++)
            if (gc_FlightPath.m_Samples[k - 1].velocity.y <= 0.0f && gc_FlightPath.m_Samples[k].velocity.y > 0.0f && --n == 0)
                return gc_FlightPath.m_Samples[k].position;
        return {0.0f, -1.0f, 0.0f};
    }
    Calls ArenaCalls() const
    {
        Calls kept;
        for (const std::string &call : m_Arena.m_Calls)
            if (call != "dust" && call != "splat" && call != "scuff")
                kept.push_back(call);
        return kept;
    }

    RulesHost m_Rules;
};

const std::string kFinished = "finished -1 -1 0.000000";
const Flight kRallyIn = {{0.5f, 1.0f, 10.0f}, {0.0f, 3.3f, -20.0f}, -1};      // lands near z -8
const Flight kRallyLong = {{0.5f, 1.0f, 10.0f}, {0.0f, 3.3f, -25.0f}, -1};    // beyond the baseline
const Flight kRallyShort = {{0.5f, 1.0f, 10.0f}, {0.0f, 2.0f, -5.0f}, -1};    // on the hitter's own half
const Flight kServeIn = {{1.0f, 2.5f, 11.9f}, {-3.93f, -0.811f, -25.0f}, -1}; // service box 0 at end 1
const Flight kServeLong = {{1.0f, 2.5f, 11.9f}, {-3.93f, -0.811f, -31.3f}, -1};

TEST_F(BallPlay, CallsAndTheEndOfThePointByScript)
{
    enum { NONE = -1 };
    const struct {
        const char *name;
        Flight flight;
        int shotType;
        bool serveShot, secondServe, replaying;
        int netSample;
        Calls host;  // what the match state and the application hear, in order
        Calls arena; // calls, marks and line tests ("#n": the nth bounce's point)
        int ballIn;
    } rows[] = {
        {"rally in: judged once, the second bounce ends the point", kRallyIn, bst_NORMAL, false, false, false, NONE,
         {"comment 1", kFinished}, {"line #1", "bounce dust"}, 1},
        {"rally long: a close call, marked, called out", kRallyLong, bst_NORMAL, false, false, false, NONE,
         {kFinished, "comment 1"}, {"mark #1 out", "line #1", "bounce dust", "out #1"}, 0},
        {"out on the hitter's own half: no call", kRallyShort, bst_NORMAL, false, false, false, NONE,
         {kFinished, "comment 1"}, {"line #1", "bounce dust"}, 0},
        {"serve long: a fault", kServeLong, bst_SERVE, true, false, false, NONE,
         {"serve speed 0", kFinished, "comment 1"}, {"mark #1 out", "line #1", "bounce dust", "speed board 30", "fault"}, 0},
        {"second serve long: a second fault", kServeLong, bst_SERVE, true, true, false, NONE,
         {"serve speed 0", kFinished, "comment 1"}, {"mark #1 out", "line #1", "bounce dust", "speed board 30", "fault second"}, 0},
        {"serve in: judged in, the speed shown at both bounces", kServeIn, bst_SERVE, true, false, false, NONE,
         {"serve speed 0", "comment 1", "serve speed 0", kFinished}, {"line #1", "bounce dust", "speed board 30", "speed board 30"}, 1},
        {"serve clips the net and lands in: a let", kServeIn, bst_SERVE, true, false, false, 28,
         {"sample 12", "event -9 400", "serve speed 0", "comment 1", "let"}, {"speed board 30"}, 1},
        {"serve clips the net and lands out: a fault", kServeLong, bst_SERVE, true, false, false, 23,
         {"sample 12", "event -9 400", "serve speed 0", kFinished, "comment 1"}, {"speed board 30", "fault"}, 0},
        {"rally clips the net: no let", kRallyIn, bst_NORMAL, false, false, false, 30,
         {"comment 1", kFinished}, {}, 1},
        {"during a replay nothing is called or ended", kRallyLong, bst_NORMAL, false, false, true, NONE,
         {}, {"mark #1 out", "line #1", "bounce dust"}, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Rules.m_ServeShot = row.serveShot;
        m_Rules.m_SecondServe = row.secondServe;
        m_Rules.m_Replaying = row.replaying;
        Flight flight = row.flight;
        flight.netSample = row.netSample;
        Fly(flight, 0, ceBOTTOM, row.shotType == bst_SERVE ? csRIGHT : csEITHER, row.shotType);
        const RwV3d bounce = BounceSample(1);
        Play();
        EXPECT_EQ(m_Rules.m_Calls, row.host);
        Calls arena;
        for (std::string call : row.arena) {
            const size_t at = call.find("#1");
            if (at != std::string::npos)
                call.replace(at, 2, FakeBallArena::Cm(bounce.x) + " " + FakeBallArena::Cm(bounce.z));
            arena.push_back(call);
        }
        EXPECT_EQ(ArenaCalls(), arena);
        EXPECT_EQ(m_Ball->GetBallIn(), row.ballIn);
        // The bounce point is the sample's, not an interpolated one (the
        // latest bounce's: only the first is judged).
        const RwV3d last = BounceSample(m_Ball->GetBounceCount());
        EXPECT_EQ(m_Ball->GetFirstBounce().x, last.x);
        EXPECT_EQ(m_Ball->GetFirstBounce().z, last.z);
        EXPECT_EQ(m_Net.m_Contacts.size(), row.netSample == NONE ? 0u : 1u);
        ASSERT_FALSE(m_Rules.m_Frequencies.empty());
        for (size_t i = 0; i < m_Rules.m_Sounds.size(); i++) {
            EXPECT_EQ(m_Rules.m_Sounds[i], 10);
            EXPECT_GE(m_Rules.m_Frequencies[i], 20050);
            EXPECT_LT(m_Rules.m_Frequencies[i], 24050);
        }
        m_Rules.m_Sounds.clear();
    }
}

TEST_F(BallPlay, ALongFrameStillSeesTheNetEventOfASkippedSample)
{
    Flight flight = kRallyIn;
    flight.netSample = 30;
    for (int longFrame : {26, 27, 28, -1}) {
        SCOPED_TRACE(longFrame);
        Fly(flight, 0, ceBOTTOM, csEITHER, bst_NORMAL);
        for (int frame = 0; frame < 40; frame++)
            m_Ball->Process(frame == longFrame ? 3.0f * kFrame : kFrame);
        ASSERT_EQ(m_Net.m_Contacts.size(), 1u);
        EXPECT_EQ(m_Net.m_Contacts[0].event, 0);
        EXPECT_TRUE(m_Net.m_Contacts[0].real);
        EXPECT_TRUE(m_Ball->GetNetTouched());
    }
}

TEST_F(BallPlay, BodiesAndOfficialsStruck)
{
    StandingBody partner({0.5f, 0.0f, 3.0f});
    StandingBody opponent({0.5f, 0.0f, -6.0f});
    const Flight nearNet = {{0.5f, 1.1f, 10.0f}, {0.0f, 1.717f, -20.0f}, -1};
    const struct {
        const char *name;
        Flight flight;
        int hitter;
        CBallBody *body;
        int team;
        bool judge;
        Calls host;
        int ballIn;
        float contactZ; // the bounce point after the contact; 0: the table's first bounce
    } rows[] = {
        {"the hitter's partner before the bounce: out", nearNet, 0, &partner, 0, false, {"comment 1 collision", kFinished}, 0, 0.0f},
        {"no hitter (a ball boy's ball): nobody's partner, still in", nearNet, -1, &partner, 0, false,
         {"comment 1 collision", kFinished}, 1, 0.0f},
        {"an opponent before the bounce: still in", {{0.5f, 1.1f, 10.0f}, {0.0f, 3.92f, -20.0f}, -1}, 0, &opponent, 1,
         false, {"comment 1 collision", kFinished}, 1, 0.0f},
        {"a line judge after a good bounce: still in", kRallyIn, 0, nullptr, 0, true, {"comment 1", kFinished}, 1, 0.0f},
        {"a line judge before any bounce: out where it struck", {{0.5f, 1.5f, 10.0f}, {0.0f, 6.5f, -20.0f}, -1}, 0,
         nullptr, 0, true, {kFinished}, 0, -18.0f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Rules.m_Bodies[0][0] = m_Rules.m_Bodies[1][0] = nullptr;
        if (row.body != nullptr)
            m_Rules.m_Bodies[row.team][0] = row.body;
        m_Arena.m_LineJudges.clear();
        if (row.judge)
            m_Arena.m_LineJudges.push_back({0.5f, 0.0f, -18.0f});
        Fly(row.flight, 0, ceBOTTOM, csEITHER, bst_NORMAL);
        if (row.hitter < 0)
            m_Ball->ClearHitter();
        const RwV3d bounce = BounceSample(1);
        Play();
        EXPECT_EQ(m_Rules.m_Calls, row.host);
        EXPECT_EQ(m_Ball->GetBallIn(), row.ballIn);
        if (row.contactZ != 0.0f) {
            EXPECT_NEAR(m_Ball->GetFirstBounce().z, row.contactZ, 0.35f);
        } else if (row.body == nullptr) {
            EXPECT_EQ(m_Ball->GetFirstBounce().z, bounce.z);
        }
        // The flight goes on under live integration from the struck velocity.
        EXPECT_EQ(m_Ball->GetFlightPathSize(), 0);
        EXPECT_GT(m_Ball->GetVelocity()->z, 0.0f);
    }
    m_Rules.m_Bodies[0][0] = m_Rules.m_Bodies[1][0] = nullptr;
}

// A ball boy sent for the ball leaves its flight running after the point is
// scored (or the first serve faulted) and the launch flag cleared: what it
// strikes then ends no other point.
TEST_F(BallPlay, ABallOutOfPlayEndsNoPoint)
{
    const struct {
        const char *name;
        Flight flight;
        bool judge;
    } rows[] = {
        // High and fast: live integration takes it into the side wall before it lands.
        {"into the side wall", {{0.5f, 1.0f, 10.0f}, {40.0f, 6.0f, 0.0f}, -1}, false},
        {"into a line judge", {{0.5f, 1.5f, 10.0f}, {0.0f, 6.5f, -20.0f}, -1}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Arena.m_LineJudges.clear();
        if (row.judge)
            m_Arena.m_LineJudges.push_back({0.5f, 0.0f, -18.0f});
        for (bool inPlay : {true, false}) {
            Fly(row.flight, 0, ceBOTTOM, csEITHER, bst_NORMAL);
            if (!row.judge)
                gc_FlightPath.m_Count = 12; // the table's tail at once: live integration
            if (!inPlay)
                m_Ball->ClearLaunched();
            for (int frame = 0; frame < 180; frame++)
                m_Ball->Process(kFrame);
            const bool ended = std::count(m_Rules.m_Calls.begin(), m_Rules.m_Calls.end(), kFinished) > 0;
            EXPECT_EQ(ended, inPlay) << (inPlay ? "in play" : "out of play");
        }
    }
    m_Arena.m_LineJudges.clear();
}

TEST_F(BallPlay, CollisionTestsByKind)
{
    StandingBody body({0.0f, 0.0f, 5.0f});
    m_Rules.m_Bodies[0][1] = &body;
    m_Arena.m_BallBoys.push_back({6.0f, 0.0f, 19.0f});
    m_Arena.m_Cylinders.push_back({0.0f, 15.0f, 0.5f, 0.0f, 2.0f, false});  // beyond the court
    m_Arena.m_Cylinders.push_back({6.5f, 0.0f, 0.3f, 0.0f, 1.2f, true});    // the umpire's chair
    m_Arena.m_Cylinders.push_back({0.5f, 5.0f, 0.1f, 0.0f, 1.2f, true});    // a post by the player
    const struct {
        const char *name;
        RwV3d at;
        int result;
        RwV3d scale;
    } rows[] = {
        {"a leg", {0.12f, 0.5f, 5.0f}, BALL_HIT_TEAM0, {-0.25f, 0.33f, -0.25f}},
        {"beside the legs: the player decides, the post there is not tested", {0.5f, 0.5f, 5.0f}, BALL_HIT_NOTHING, {1, 1, 1}},
        {"the body", {0.0f, 1.3f, 5.1f}, BALL_HIT_TEAM0, {-0.35f, 0.25f, -0.1f}},
        {"over the head", {0.0f, 1.96f, 5.0f}, BALL_HIT_NOTHING, {1, 1, 1}},
        {"a ball boy", {6.2f, 1.0f, 19.0f}, BALL_HIT_BALL_BOY, {-0.25f, 0.33f, -0.25f}},
        {"over the ball boy", {6.2f, 2.0f, 19.0f}, BALL_HIT_NOTHING, {1, 1, 1}},
        {"an outer cylinder", {0.3f, 1.0f, 15.0f}, BALL_HIT_OFFICIAL, {-0.25f, 0.33f, -0.25f}},
        {"the chair", {6.6f, 1.0f, 0.1f}, BALL_HIT_OFFICIAL, {-0.25f, 0.33f, -0.25f}},
        {"above the chair", {6.6f, 1.2f, 0.1f}, BALL_HIT_NOTHING, {1, 1, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RwV3d at = row.at;
        RwV3d v = {2.0f, 3.0f, 4.0f};
        EXPECT_EQ(m_Ball->TestCollisions(&at, &v, 1), row.result);
        EXPECT_FLOAT_EQ(v.x, 2.0f * row.scale.x);
        EXPECT_FLOAT_EQ(v.y, 3.0f * row.scale.y);
        EXPECT_FLOAT_EQ(v.z, 4.0f * row.scale.z);
    }
    m_Rules.m_Bodies[0][1] = nullptr;
}

TEST_F(BallPlay, DebugInputMovesTheBallAndShowsTheCall)
{
    m_Ball->SetPosition(4.0f, 0.5f, -11.0f);
    m_Ball->SetBallDirectionXZ(0.0f, -1.0f);
    m_Ball->Launch(0, 10.0f, 30.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.9f, bst_NORMAL);
    m_Ball->SetPosition(4.0f, 0.5f, -11.0f);
    m_Arena.m_Calls.clear();
    // Full right and full action 3: 1/13 m along +x and -z a frame.
    const SBallDebugPad pad = {0, 255, 0, 0, 0, 255};
    m_Ball->ProcessDebugInput(pad);
    RwV3d p;
    m_Ball->GetPositionXYZ(&p.x, &p.y, &p.z);
    EXPECT_NEAR(p.x, 4.0f + 1.0f / 13.0f, 1e-5f);
    EXPECT_NEAR(p.z, -11.0f - 1.0f / 13.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-6f);
    EXPECT_EQ(m_Arena.m_Calls, (Calls{"mark 408 -1108 in", "line 408 -1108", "bounce dust"}));
    for (int i = 0; i < 2; i++)
        m_Ball->ProcessDebugInput(pad); // past the side line
    EXPECT_EQ(m_Arena.m_Calls[m_Arena.m_Calls.size() - 3], "mark 423 -1123 out");
}

} // namespace
