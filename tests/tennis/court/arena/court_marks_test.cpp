// The court's marks: scuffs merging, fading in and out, clay only; the floor
// wear reaching the floor model; ball splats and the 64-slot limit; the ball
// mark's fade; and the bounce dust's puff with the court colours (a court
// number outside the table uses row 0).
#include "CourtFixture.h"
#include "FakeCourtMatch.h"
#include "GameRand.h"

#include <set>
#include <tuple>

namespace {

class MarksMatch : public FakeCourtMatch {
public:
    int m_Court = 0;
    int GetCourtIndex() override { return m_Court; }
};

class MarksTest : public CourtTest {
protected:
    void SetUp() override
    {
        CourtTest::SetUp();
        SetCourtMatch(&m_Match);
    }
    void TearDown() override
    {
        SetCourtMatch(nullptr);
        CourtTest::TearDown();
    }
    int ActiveScuffs() const
    {
        int n = 0;
        for (const CourtScuff &scuff : m_Court->GetMarks().scuffs)
            n += scuff.active ? 1 : 0;
        return n;
    }
    MarksMatch m_Match;
};

TEST_F(MarksTest, ScuffsMergeWithinAManhattanFifth)
{
    ASSERT_TRUE(LoadArena("COURTSURFACE CLAY\nSCUFFMARKS YES\n"));
    RwV3d a = {1.0f, 0.0f, 2.0f};
    RwV3d near = {1.1f, 0.0f, 2.05f};  // 0.15 away
    RwV3d far = {1.15f, 0.0f, 2.1f};   // 0.25 away
    m_Court->AddScuffMark(&a, 0);
    m_Court->AddScuffMark(&near, 0);
    EXPECT_EQ(ActiveScuffs(), 1);
    m_Court->AddScuffMark(&far, 0);
    EXPECT_EQ(ActiveScuffs(), 2);
    const CourtScuff &first = m_Court->GetMarks().scuffs[0];
    EXPECT_FLOAT_EQ(first.corners[0].x, 0.9f);
    EXPECT_FLOAT_EQ(first.corners[0].z, 2.1f);
    EXPECT_FLOAT_EQ(first.corners[2].x, 1.1f);
    EXPECT_FLOAT_EQ(first.corners[2].z, 1.9f);
}

TEST_F(MarksTest, ScuffFadesInHoldsAndFadesOut)
{
    ASSERT_TRUE(LoadArena("COURTSURFACE CLAY\n"));
    RwV3d p = {0.0f, 0.0f, 0.0f};
    m_Court->AddScuffMark(&p, 0);
    const CourtScuff &scuff = m_Court->GetMarks().scuffs[0];
    for (int i = 0; i < 7; i++)
        m_Court->UpdateScuffMarks();
    EXPECT_FLOAT_EQ(scuff.alpha, 0.35f);
    int updates = 7;
    while (scuff.alpha == 0.35f && updates < 100) {
        m_Court->UpdateScuffMarks();
        updates++;
    }
    // Held until the age passes 0.4.
    EXPECT_NEAR(updates, 40, 1);
    int fading = 0;
    while (scuff.active && fading < 1000) {
        m_Court->UpdateScuffMarks();
        fading++;
    }
    EXPECT_NEAR(fading, 389, 2);
}

TEST_F(MarksTest, GrassTakesNoScuffsAndNoClayDust)
{
    ASSERT_TRUE(LoadArena("COURTSURFACE GRASS\nSCUFFMARKS YES\n"));
    RwV3d p = {0.0f, 0.0f, 0.0f};
    m_Court->AddScuffMark(&p, 0);
    EXPECT_EQ(ActiveScuffs(), 0);
    m_Court->EmitClayDust(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(m_Court->GetClayDust()->GetParticleCount(), 0);
}

// The wear reaches the floor model each time it has grown by more than 4.
TEST_F(MarksTest, FloorWearReachesTheFloorModel)
{
    ASSERT_TRUE(LoadArena("DFF FLOOR2 0 0 0 0\n"));
    EXPECT_TRUE(m_Models.Called("FLOOR2.DFF prelight alpha 0"));
    for (int i = 0; i < 200; i++)
        m_Court->UpdateScuffMarks();
    EXPECT_TRUE(m_Models.Called("FLOOR2.DFF prelight alpha 4"));
    // Applied at 4.02 (update 135), taken down to 4, then 65 more steps.
    EXPECT_NEAR(m_Court->GetFloorWearAlpha(), 5.98f, 0.01f);
}

TEST_F(MarksTest, SplatsLiveAboutFifteenFramesAndFillSixtyFour)
{
    ASSERT_TRUE(LoadArena("ARENASIZE 1\n"));
    for (int i = 0; i < 65; i++)
        m_Court->AddBallSplat(static_cast<float>(i), 0.0f);
    int active = 0;
    for (const CourtSplat &splat : m_Court->GetMarks().splats)
        active += splat.active ? 1 : 0;
    EXPECT_EQ(active, 64);
    EXPECT_EQ(m_Court->GetMarks().splats[63].x, 63.0f);  // the 65th is ignored
    int frames = 0;
    while (m_Court->GetMarks().splats[0].active && frames < 100) {
        m_Court->UpdateBallSplats();
        frames++;
    }
    EXPECT_NEAR(frames, 15, 2);
}

TEST_F(MarksTest, OutMarkFadesInFortyFrames)
{
    ASSERT_TRUE(LoadArena("ARENASIZE 1\n"));
    m_Court->SetBallMark(1.0f, -2.0f, false);
    EXPECT_FALSE(m_Court->GetMarks().ballMark.in);
    EXPECT_EQ(m_Court->GetBallMarkPosition()->z, -2.0f);
    int frames = 0;
    // Drawn with alpha int(fade x 255): gone after 40 frames.
    while (static_cast<int>(m_Court->GetMarks().ballMark.fade * 255.0f) > 0 && frames < 100) {
        m_Court->FadeBallMark();
        frames++;
    }
    EXPECT_EQ(frames, 40);
}

TEST_F(MarksTest, BounceDustColoursAndRestart)
{
    ASSERT_TRUE(LoadArena("ARENASIZE 1\n"));
    m_Match.m_Court = 11;
    RwV3d p = {2.0f, 0.5f, 3.0f};
    GameSrand(5);
    m_Court->EmitBounceDust(&p, 0, 0, 0);
    std::set<std::tuple<int, int, int>> colours;
    for (const DustParticle &particle : m_Court->GetMarks().dust) {
        colours.insert({particle.colour.red, particle.colour.green, particle.colour.blue});
        EXPECT_EQ(particle.position.y, 0.0f);
        EXPECT_GE(particle.life, 15);
        EXPECT_LT(particle.life, 30);
    }
    EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{151, 110, 70}, {189, 159, 110}, {173, 131, 96}}));

    // A second bounce within 15 frames restarts all 200 at the new point.
    for (int i = 0; i < 10; i++)
        m_Court->UpdateBounceDust();
    RwV3d q = {-4.0f, 0.0f, -1.0f};
    m_Court->EmitBounceDust(&q, 10, 20, 30);
    for (const DustParticle &particle : m_Court->GetMarks().dust) {
        EXPECT_EQ(particle.position.x, -4.0f);
        EXPECT_EQ(particle.colour.alpha, 255);
        EXPECT_EQ(particle.colour.blue, 30);
    }
    m_Court->UpdateBounceDust();
    EXPECT_GT(m_Court->GetMarks().dust[0].position.y, 0.0f);
}

// A court number outside the 16 rows uses row 0 (it read past the table).
TEST_F(MarksTest, CourtOutsideTheTableUsesRowZero)
{
    ASSERT_TRUE(LoadArena("ARENASIZE 1\n"));
    for (int court : {-1, 16, 1000}) {
        m_Match.m_Court = court;
        RwV3d p = {0.0f, 0.0f, 0.0f};
        m_Court->EmitBounceDust(&p, 0, 0, 0);
        EXPECT_TRUE(Contains("court " + std::to_string(court) + " has no colours"));
        for (const DustParticle &particle : m_Court->GetMarks().dust) {
            int r = particle.colour.red;
            EXPECT_TRUE(r == 79 || r == 39 || r == 155) << r;  // row 0 divided by 1.2
        }
    }
}

} // namespace
