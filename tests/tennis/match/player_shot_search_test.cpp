// The shot search: flights that never come within reach, the per-call limit
// and sequences without records, the rating worked out by hand for a table of
// candidates, category ties and the seeded pick, and a human's selection
// (waiting for the button, the lost press) and aim point.
#include "ShotPlayerFixture.h"

#include "GameRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ShotSearchTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        m_Player = std::make_unique<ControlPlayer>(&m_File, 0, &m_Ball, &m_Info);
        CPlayer::ResetShotSequenceCount();
        P().SetComputerControlled(true);
        P().SetCourtEndNow(ceBOTTOM);
        P().SetPosition(0.0f, 0.0f, 10.0f);
        P().m_Direction = P().GetForwardAngle();
        P().m_Scale = RwV3d{1.0f, 1.0f, 1.0f};
        P().m_Flags |= bActive;
        P().m_Mode = pmINRALLY;
        m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
        for (auto &row : gc_BestShotAvailable)
            for (bool &b : row)
                b = false;
    }
    void TearDown() override
    {
        gc_FlightPath.m_Count = 0;
        CPlayer::ResetShotSequenceCount();
        PlayerFixture::TearDown();
    }
    ControlPlayer &P() { return static_cast<ControlPlayer &>(*m_Player); }
    // A straight flight of n samples from a to b.
    void Flight(RwV3d a, RwV3d b, int n = 120)
    {
        gc_FlightPath.m_Count = n;
        for (int i = 0; i < n; i++) {
            float t = (float)i / (float)(n - 1);
            gc_FlightPath.m_Samples[i].position =
                RwV3d{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        }
    }
    // Runs the search to its end; the number of calls it took.
    int SearchToEnd()
    {
        int calls = 1;
        while (!P().SearchShotSequences(false) && calls < 100)
            calls++;
        return calls;
    }
    bool AnyCategory()
    {
        for (bool b : gc_BestShotAvailable[0])
            if (b)
                return true;
        return false;
    }
};

TEST_F(ShotSearchTest, AFlightThatNeverComesWithinReachGivesNoCandidate)
{
    struct Case {
        const char *name;
        RwV3d a, b;
    } cases[] = {
        {"far half", {0.0f, 1.0f, -15.0f}, {0.0f, 1.0f, -1.0f}},
        {"wide", {7.2f, 0.4f, 2.0f}, {7.2f, 0.4f, 15.0f}},
        {"high", {0.0f, 4.6f, 2.0f}, {0.0f, 4.6f, 15.0f}},
        {"low", {0.0f, 0.25f, 2.0f}, {0.0f, 0.25f, 15.0f}},
        {"deep", {0.0f, 0.4f, 16.6f}, {0.0f, 0.4f, 25.0f}},
        {"at the net", {0.0f, 0.4f, 0.05f}, {0.0f, 0.4f, 0.39f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Flight(c.a, c.b);
        P().m_CompletedSearches = 0;
        SearchToEnd();
        EXPECT_EQ(P().GetCompletedSearches(), 1);
        EXPECT_FALSE(AnyCategory());
    }
    // The same search along a reachable line does find shots.
    Flight({0.0f, 0.4f, 2.0f}, {0.0f, 0.4f, 12.0f});
    SearchToEnd();
    EXPECT_TRUE(AnyCategory());
}

TEST_F(ShotSearchTest, EachCallExaminesAQuarterAndSequencesWithoutRecordsDoNotCount)
{
    Flight({0.0f, 1.0f, -15.0f}, {0.0f, 1.0f, -1.0f});
    int all = P().CountShotSequences();
    ASSERT_GT(all, 8);
    // Unmap eight shot ids: they are skipped without counting.
    int unmapped = 0;
    for (const CPlayerSeqRow &row : gc_PlayerSeqTable)
        if (row.m_ShotFlags != 0 && unmapped < 8 && P().s_pAnimList[row.m_Seq] >= 0 &&
            P().GetSequenceData(row.m_Seq)->m_type == AT_SHOT) {
            P().s_pAnimList[row.m_Seq] = -1;
            unmapped++;
        }
    CPlayer::ResetShotSequenceCount();
    int count = P().CountShotSequences();
    EXPECT_EQ(count, all - 8);
    int limit = (count + 3) / 4;
    int calls = 0;
    bool finished = false;
    while (!finished) {
        int before = P().m_SearchExamined;
        finished = P().SearchShotSequences(false);
        calls++;
        int examined = P().m_SearchExamined - before;
        EXPECT_EQ(examined, finished ? count - (calls - 1) * limit : limit);
        ASSERT_LE(calls, 4);
    }
    EXPECT_EQ(calls, 4);
}

TEST_F(ShotSearchTest, RatingsWorkedOutByHand)
{
    struct Case {
        const char *name;
        bool human;
        int end;
        uint32_t flags;
        RwV3d contact;
        float distance, heightDiff, racket;
        int kind;
        float forehand, backhand;
        int rating;
    } cases[] = {
        // Net band +2000, reach capped, forehand column -1 -12, nearer than the
        // run: -400 with equal strokes, height +800, normal kind on a volley -100.
        {"volley", false, ceBOTTOM, 0x5, {1.0f, 1.0f, 2.0f}, 100.0f, 0.2f, 0.0f, 1, 0.5f, 0.5f, 2288},
        {"volley, weak forehand", false, ceBOTTOM, 0x5, {1.0f, 1.0f, 2.0f}, 100.0f, 0.2f, 0.0f, 1, 0.3f, 0.6f, 1888},
        {"volley, strong forehand", false, ceBOTTOM, 0x5, {1.0f, 1.0f, 2.0f}, 100.0f, 0.2f, 0.0f, 1, 0.6f, 0.3f,
         2288},
        // Smash +8000, back band +100, backhand column -1 +165, height +1000.
        {"smash", false, ceBOTTOM, 0x82, {-6.0f, 2.0f, 13.0f}, 0.0f, 0.0f, 0.0f, 1, 0.5f, 0.5f, 9265},
        // Baseline slice +100, reach 2000 - 750, column -1 -12, height +500, slice asked +200.
        {"slice", false, ceBOTTOM, 0x9, {0.5f, 1.0f, 10.5f}, 0.0f, 0.5f, 0.0f, 4, 0.5f, 0.5f, 2038},
        // The far end mirrors the column: x -7 is column +1 there, +150.
        {"top end", false, ceTOP, 0x1, {-7.0f, 1.0f, -10.0f}, 0.0f, 0.0f, 0.0f, 1, 0.5f, 0.5f, 1200},
        // A human's running shot while not running -2000; racket 0.5 away +750.
        {"human running", true, ceBOTTOM, 0x101, {0.0f, 1.0f, 10.0f}, 0.0f, 0.0f, 0.5f, 1, 0.5f, 0.5f, 1788},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        P().SetComputerControlled(!c.human);
        P().SetCourtEndNow(c.end);
        P().SetPosition(0.0f, 0.0f, c.end == ceBOTTOM ? 10.0f : -10.0f);
        P().m_Flags &= ~(uint32_t)bDoneCalculation;
        P().m_ShotKind = c.kind;
        m_Info.m_Attributes[ATTR_FOREHAND] = c.forehand;
        m_Info.m_Attributes[ATTR_BACKHAND] = c.backhand;
        CSequenceData record;
        record.m_Flags = (int32_t)c.flags;
        ShotCandidate cand;
        cand.m_pRecord = &record;
        cand.m_ContactPos = c.contact;
        cand.m_Distance = c.distance;
        cand.m_HeightDiff = c.heightDiff;
        EXPECT_EQ(P().RateShotCandidate(cand, c.racket, false), c.rating);
    }
}

TEST_F(ShotSearchTest, SixTiesAreKeptPerCategoryAndOnePickedByTheSeededGenerator)
{
    for (int c = 0; c < SHOT_CATEGORIES; c++) {
        P().m_TieCount[c] = 0;
        P().m_BestRating[c] = -32000.0f;
    }
    ShotCandidate cand;
    cand.m_Rating = 500;
    for (int i = 0; i < 7; i++) {
        cand.m_Seq = 10 + i;
        P().InsertShotCandidate(cand, 1);
    }
    EXPECT_EQ(P().m_TieCount[1], SHOT_TIES);
    EXPECT_EQ(gc_ShotCandidateLists[0][1][5].m_Seq, 15); // the seventh was dropped
    cand.m_Rating = 400;
    cand.m_Seq = 30;
    P().InsertShotCandidate(cand, 1);
    EXPECT_EQ(P().m_TieCount[1], SHOT_TIES);
    // A new best starts the list again.
    cand.m_Rating = 600;
    cand.m_Seq = 40;
    P().InsertShotCandidate(cand, 2);
    cand.m_Seq = 41;
    P().InsertShotCandidate(cand, 2);
    cand.m_Rating = 700;
    cand.m_Seq = 42;
    P().InsertShotCandidate(cand, 2);
    EXPECT_EQ(P().m_TieCount[2], 1);
    EXPECT_EQ(gc_ShotCandidateLists[0][2][0].m_Seq, 42);
    // A category outside 0-3 is refused with a trace.
    Lines().clear();
    P().InsertShotCandidate(cand, 4);
    P().InsertShotCandidate(cand, -1);
    EXPECT_EQ(Lines().size(), 2u);

    for (unsigned seed : {1u, 7u, 1234u}) {
        GameSrand(seed);
        int want = GameRand() % SHOT_TIES;
        GameSrand(seed);
        P().FinishShotSearch();
        EXPECT_TRUE(gc_BestShotAvailable[0][1]);
        EXPECT_EQ(gc_BestShots[0][1].m_Seq, 10 + want) << seed;
        EXPECT_TRUE(gc_BestShotAvailable[0][2]);
        EXPECT_FALSE(gc_BestShotAvailable[0][0]);
        EXPECT_FALSE(gc_BestShotAvailable[0][3]);
    }
}

class HumanSelectionTest : public ShotSearchTest {
protected:
    void SetUp() override
    {
        ShotSearchTest::SetUp();
        P().SetComputerControlled(false);
        P().m_State = psWAITING;
        for (int c = 0; c < SHOT_CATEGORIES; c++)
            P().m_TieCount[c] = 0;
    }
    // One candidate in category 2 starting (with half its backswing) at t.
    void Candidate(float t)
    {
        ShotCandidate &cand = gc_ShotCandidateLists[0][2][0];
        cand = ShotCandidate{};
        cand.m_Seq = seqFOREHANDVERYLOW02;
        cand.m_pRecord = P().GetSequenceData(cand.m_Seq);
        cand.m_Time = t - CPlayer::GetEventTime0(cand.m_pRecord) * 0.5f;
        cand.m_StandPos = RwV3d{0.0f, 0.0f, 10.0f};
        cand.m_ContactPos = RwV3d{0.5f, 0.5f, 9.5f};
        P().m_TieCount[2] = 1;
        gc_BestShotAvailable[0][2] = true;
    }
};

TEST_F(HumanSelectionTest, ALateEnoughShotWaitsForTheButton)
{
    struct Case {
        float t;
        bool pressed, selected;
    } cases[] = {
        {0.25f, false, false},
        {0.2f, false, true},
        {0.25f, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << (c.pressed ? " pressed" : ""));
        P().m_Flags &= ~(uint32_t)(bShotSelected | bShotAvailable | bHitTheBallPressed);
        if (c.pressed)
            P().m_Flags |= bHitTheBallPressed;
        P().m_ShotSeq = NUM_SEQUENCES;
        Candidate(c.t);
        P().SelectHumanShot();
        EXPECT_EQ(P().IsShotSelected(), c.selected);
        EXPECT_EQ(P().TestFlag(bShotAvailable), !c.selected);
        EXPECT_EQ(P().GetShotSeq(), c.selected ? seqFOREHANDVERYLOW02 : NUM_SEQUENCES);
    }
}

// A press that finds no shot in reach lets the player run again and waits
// for one; the shot key, still held, is not a new press (which, finding no
// shot either, would make the player miss the ball or give it up).
TEST_F(HumanSelectionTest, APressWithNoShotWaitsAndTheHeldKeyIsNoNewPress)
{
    Flight({0.0f, 1.0f, -15.0f}, {0.0f, 1.0f, -1.0f});
    ScriptedPad pad;
    pad.Set({{CPad::PRESSURE_ACTION1, 200}});
    P().m_ControlMap.Update(&pad.pad);
    P().m_Flags |= bHitTheBallPressed;
    P().m_ShotKind = 3;
    Lines().clear();
    int calls = 0;
    while (!P().SelectPerfectShot(false) && ++calls < 10) {
    }
    EXPECT_FALSE(P().TestFlag(bHitTheBallPressed));
    EXPECT_FALSE(P().IsShotSelected());
    EXPECT_EQ(P().GetPendingShotKind(), 3);
    P().m_ControlMap.Update(&pad.pad);
    EXPECT_EQ(P().m_ControlMap.GetAction4State(false), 200);
    EXPECT_EQ(P().m_ControlMap.GetAction4State(true), 0) << "a held key is no new press";
    bool traced = false;
    for (const std::string &line : Lines())
        traced = traced || line.find("HitTheBallPressed = false 5") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(HumanSelectionTest, TheAimPointIsSixToElevenMetresDeepAndWithinFourOfTheCentre)
{
    GameSrand(99);
    for (int i = 0; i < 2000; i++) {
        int end = (GameRand() & 1) ? ceTOP : ceBOTTOM;
        float sign = end == ceBOTTOM ? 1.0f : -1.0f;
        float px = (float)(GameRand() % 1600) / 100.0f - 8.0f;
        float pz = sign * ((float)(GameRand() % 1800) / 100.0f + 0.1f);
        P().SetCourtEndNow(end);
        P().SetPosition(px, 0.0f, pz);
        gc_LastContactPoint = RwV3d{px + (float)(GameRand() % 300) / 100.0f - 1.5f, 1.0f,
                                    pz + (float)(GameRand() % 300) / 100.0f - 1.5f};
        P().ChooseHumanAimPoint();
        const RwV3d &aim = P().m_ShotTarget;
        SCOPED_TRACE(testing::Message() << "player " << px << "," << pz << " aim " << aim.x << "," << aim.z);
        ASSERT_LE(std::fabs(aim.x), 4.0f);
        ASSERT_GE(std::fabs(aim.z), 6.0f);
        ASSERT_LE(std::fabs(aim.z), 11.0f);
        ASSERT_LT(aim.z * pz, 0.0f); // the far side
    }
}

} // namespace

namespace {

// The running-shot test's checks before the spline is asked: the side of the
// ball, the reach of the contact offset and a record without a spline.
TEST_F(ShotSearchTest, ARunningShotNeedsTheBallOnItsSideWithinReachAndASpline)
{
    CSequenceData record;
    record.m_type = AT_SHOT;
    record.m_Flags = (int32_t)(SHOT_FOREHAND | SHOT_RUNNING);
    record.m_Shot.m_ContactOffset = RwV3d{3.0f, 1.0f, 0.0f};
    record.m_Duration = 1.0f;
    P().m_SearchStartPos = RwV3d{0.0f, 0.0f, 10.0f};
    struct Case {
        const char *name;
        RwV3d ball;
        RwV3d offset;
    } cases[] = {
        {"backhand side of a forehand", {-2.0f, 1.0f, 10.0f}, {3.0f, 1.0f, 0.0f}},
        {"beyond the offset's reach", {3.5f, 1.0f, 10.0f}, {3.0f, 1.0f, 0.0f}},
        {"at exactly the offset's reach", {3.0f, 1.0f, 10.0f}, {3.0f, 1.0f, 0.0f}},
        {"within reach but no spline", {2.0f, 1.0f, 10.0f}, {3.0f, 1.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record.m_Shot.m_ContactOffset = c.offset;
        ShotCandidate cand;
        cand.m_pRecord = &record;
        cand.m_Distance = 100.0f;
        EXPECT_FALSE(P().FindRunningShotPosition(&cand, c.ball, 10));
        EXPECT_EQ(cand.m_Distance, 100.0f); // untouched on failure
    }
}

} // namespace
