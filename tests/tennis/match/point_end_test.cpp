// The end of a point: the pending time before the score, faults on the first
// and second serve, and hitters in neither team.
#include "FakeGameStateHost.h"
#include "FakeTeamPlayer.h"
#include "GameState.h"

#include "GameRand.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks how a finished point turns into a score. PointFinished notes the last hitter, whether the
// ball was in and a pending time; the score changes once Process has used that time up, or at once
// through PointFinishedNow. The fixture puts player 0 in team 0 and player 2 in team 1, with team
// 0 serving. Tests call SetUp again to restart the match on the same state object.
class PointEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_State.SetHost(&m_Host);
        m_State.ResetTeams();
        m_State.SetTeamPlayer(0, &m_Server);
        m_State.SetTeamPlayer(1, &m_Receiver);
        m_State.SetFirstServer(0);
        m_State.NewMatch();
        m_State.Start();
        m_State.SetGameOnscreen(true);
        m_State.SetPointInPlay(true);
    }
    // Wrapping the first value in std::string is needed, as two C strings cannot be joined with +.
    std::string Score() { return std::string(m_State.GetScore().GetPoints(0)) + "-" + m_State.GetScore().GetPoints(1); }

    FakeGameStateHost m_Host;
    FakeTeamPlayer m_Server{0, "S"};
    FakeTeamPlayer m_Receiver{2, "R"};
    CGameState m_State;
};

TEST_F(PointEndTest, DefaultDelayScoresAQuarterOfASecondLater)
{
    for (unsigned int seed = 1; seed <= 40; seed++) {
        SetUp();
        // Seeding comes after SetUp, so the random part of the delay depends on this seed alone.
        GameSrand(seed);
        // A delay of 0 asks for the default, which varies at random within the bounds below.
        m_State.PointFinished(0, 1, 0.0f);
        const float pending = m_State.GetPointPending();
        EXPECT_GE(pending, 0.2125f) << seed;
        EXPECT_LE(pending, 0.27475f + 1e-6f) << seed;
        // A second report in the same frame changes nothing.
        m_State.PointFinished(2, 1, 0.5f);
        EXPECT_EQ(m_State.GetPointPending(), pending);
        EXPECT_EQ(m_State.GetLastHitter(), 0);
        // 0.2 seconds is below the shortest delay, 0.2125, so nothing scores yet; the next step
        // brings the total to 0.3, past the longest, 0.27475.
        m_State.Process(0.2f);
        EXPECT_EQ(Score(), "0-0");
        m_State.Process(0.1f);
        EXPECT_EQ(Score(), "15-0");
        EXPECT_EQ(m_State.GetPointPending(), 0.0f);
        m_State.Process(0.1f); // nothing pending: nothing more scored
        EXPECT_EQ(Score(), "15-0");
    }
    EXPECT_NE(std::find(m_Server.m_Calls.begin(), m_Server.m_Calls.end(), "out of play"), m_Server.m_Calls.end());
}

TEST_F(PointEndTest, FirstServeFaultThenDoubleFault)
{
    const int receiverBefore = m_State.GetScore().GetReceivingTeam();
    // No rally shot has been counted, so a ball out from the server is a serve fault and not a
    // lost rally.
    m_State.PointFinished(0, 0, 0.1f);
    m_State.PointFinishedNow();
    EXPECT_EQ(Score(), "0-0");
    EXPECT_TRUE(m_State.GetScore().GetSecondServe());
    EXPECT_EQ(m_State.GetScore().GetReceivingTeam(), receiverBefore);
    EXPECT_EQ(m_State.GetScore().GetServeSide(), 0);
    EXPECT_TRUE(m_State.IsPointInPlay()); // the second serve is set up at once
    EXPECT_NE(std::find(m_Server.m_Calls.begin(), m_Server.m_Calls.end(), "reset"), m_Server.m_Calls.end());
    m_State.PointFinished(0, 0, 0.1f);
    m_State.PointFinishedNow();
    EXPECT_EQ(Score(), "0-15");
    EXPECT_FALSE(m_State.GetScore().GetSecondServe());
}

TEST_F(PointEndTest, RallyPointsGoByTheLastHitterAndNoHitterScoresNothing)
{
    // With the ball in, the hitter's team scores; with it out, the other team does. Player 3 was
    // never added to a team, so like -1 it scores for nobody.
    const struct {
        int hitter, in;
        const char *score;
    } rows[] = {{0, 1, "15-0"}, {0, 0, "0-15"}, {2, 1, "0-15"}, {2, 0, "15-0"}, {-1, 1, "0-0"}, {-1, 0, "0-0"}, {3, 1, "0-0"}};
    for (const auto &row : rows) {
        SetUp();
        // Without this count, the {0, 0} row would be a first-serve fault and leave the score at
        // 0-0.
        m_State.CountRallyShot();
        m_State.PointFinished(row.hitter, row.in, 0.1f);
        m_State.PointFinishedNow();
        EXPECT_EQ(Score(), row.score) << row.hitter << " " << row.in;
    }
}

} // namespace
