// A team's frame: the check of a ball coming to land out, with the leeway
// the difficulty gives the computer players, and the players' updates and
// shot selection in their order.
#include "BallFixture.h"
#include "FakeTeamPlayer.h"
#include "GameState.h"
#include "Team.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The line calls are the match state's own, on the singles court.
class JudgingHost : public FakeBallHost {
public:
    bool WasBallIn(const RwV3d *p, int end, int box, float leeway) override
    {
        m_Leeways.push_back(leeway);
        m_Ends.push_back(end);
        return m_State.WasBallIn(p, end, box, leeway);
    }
    CGameState m_State;
};

class TeamUpdate : public BallTest {
protected:
    void SetUp() override
    {
        BallTest::SetUp();
        SetBallHost(&m_Judge);
        m_Team.SetTeamIndex(1);
        m_Team.AddPlayer(&m_Player);
        m_Team.SetCourtEnd(ceTOP);
        m_Team.SetActiveBall(m_Ball.get());
        m_Ball->AttachTeam(&m_Team);
    }
    // A flat drive from the +z half straight down the court at x.
    void DriveAt(float x)
    {
        Place(x, 1.0f, 11.0f, -90.0f);
        m_Ball->Launch(0, 12.0f, 25.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.9f, bst_NORMAL);
    }

    JudgingHost m_Judge;
    FakeTeamPlayer m_Player{2, "C", true};
    CTeam m_Team;
};

TEST_F(TeamUpdate, ComputerPlayersLetGoOnlyBallsBeyondTheirLeeway)
{
    const struct {
        float outside; // metres beyond the singles side line
        float factor;  // the application's difficulty factor
        bool letGo;
    } rows[] = {{0.3f, 0.0f, false}, {0.5f, 0.0f, true}, {0.3f, 1.0f, true}, {0.02f, 1.0f, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.outside) + " m at factor " + std::to_string(row.factor));
        m_Judge.m_DifficultyFactor = row.factor;
        m_Judge.m_Leeways.clear();
        DriveAt(4.192f + row.outside);
        ASSERT_TRUE(m_Ball->IsInPlay());
        ASSERT_LT(m_Ball->GetFirstBounce().z, 0.0f);
        EXPECT_NEAR(m_Ball->GetFirstBounce().x, 4.192f + row.outside, 1e-3f);
        m_Player.m_Calls.clear();
        m_Team.Update(1.0f / 60.0f);
        ASSERT_EQ(m_Judge.m_Leeways.size(), 1u);
        EXPECT_FLOAT_EQ(m_Judge.m_Leeways[0], 0.45f - 0.4f * row.factor);
        EXPECT_EQ(m_Judge.m_Ends[0], ceTOP);
        const Calls played = {"process", "select shot", "position"};
        const Calls letGo = {"let go", "process", "select shot", "position"};
        EXPECT_EQ(m_Player.m_Calls, row.letGo ? letGo : played);
        // Checked once per launch.
        m_Team.Update(1.0f / 60.0f);
        EXPECT_EQ(m_Judge.m_Leeways.size(), 1u);
    }
}

TEST_F(TeamUpdate, NoCheckForHumansOrBallsGoingAwayAndNoShotsWithoutLeave)
{
    FakeTeamPlayer human{2, "H", false};
    CTeam alone;
    alone.AddPlayer(&human);
    alone.SetCourtEnd(ceTOP);
    alone.SetActiveBall(m_Ball.get());
    m_Ball->AttachTeam(&alone);
    human.m_Calls.clear();
    DriveAt(6.0f);
    alone.Update(1.0f / 60.0f);
    EXPECT_TRUE(m_Judge.m_Leeways.empty());
    EXPECT_EQ(human.m_Calls, (Calls{"launched", "process", "select shot", "position"}));

    // A ball going away from the team is not checked and not played.
    alone.SetCourtEnd(ceBOTTOM);
    m_Player.m_Calls.clear();
    m_Team.SetCourtEnd(ceBOTTOM);
    m_Player.m_Calls.clear();
    DriveAt(6.0f);
    m_Team.Update(1.0f / 60.0f);
    EXPECT_TRUE(m_Judge.m_Leeways.empty());
    EXPECT_EQ(m_Player.m_Calls, (Calls{"launched", "process", "position"}));

    // Without a ball the team does nothing at all.
    CTeam idle;
    FakeTeamPlayer idler{0};
    idle.AddPlayer(&idler);
    idle.Update(1.0f / 60.0f);
    EXPECT_TRUE(idler.m_Calls.empty());
}

} // namespace
