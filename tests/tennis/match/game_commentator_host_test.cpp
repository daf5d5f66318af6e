// The commentator on a real match state: the score it measures phrases by is
// the match's, sets counted before the current one, games of the current set
// and points of the current game.
#include "Commentator.h"
#include "CommentaryDemo.h"
#include "GameCommentatorHost.h"
#include "GameRand.h"
#include "GameState.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameCommentatorHostTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        m_State.SetSetsPerMatch(3, false);
        m_State.SetGamesPerSet(6, false);
        m_State.NewMatch();
        m_State.Start();
    }
    // Whole games, then single points ("A" team 0, "B" team 1).
    void Play(const std::string &games, const std::string &points)
    {
        for (char c : games)
            for (int i = 0; i < 4; i++)
                m_State.TeamWonPoint(c == 'A' ? 0 : 1);
        for (char c : points)
            m_State.TeamWonPoint(c == 'A' ? 0 : 1);
    }

    CGameState m_State;
    CGameCommentatorHost m_Host{m_State};
};

TEST_F(GameCommentatorHostTest, TheSituationIsTheMatchScore)
{
    Play("AAAAAA" "BB", "AAABB");
    SCommentSituation s = m_Host.GetSituation();
    EXPECT_EQ(s.m_CurrentSet, 1);
    EXPECT_EQ(s.m_Team[0].m_SetsWon, 1);
    EXPECT_EQ(s.m_Team[1].m_SetsWon, 0);
    EXPECT_EQ(s.m_Team[0].m_Games, 0);
    EXPECT_EQ(s.m_Team[1].m_Games, 2);
    EXPECT_EQ(s.m_Team[0].m_Points, 40);
    EXPECT_EQ(s.m_Team[1].m_Points, 30);
    EXPECT_EQ(s.m_ServingTeam, m_State.GetScore().GetServingTeam());
    EXPECT_EQ(s.m_LastHitterTeam, -1);
    EXPECT_TRUE(m_Host.IsSingles());
    EXPECT_FALSE(m_Host.IsMatchOver());
}

TEST_F(GameCommentatorHostTest, PhrasesAreChosenByTheMatchScore)
{
    std::vector<uint8_t> records = DemoPhraseRecords({
        {"forty thirty", 0, 2, COMM_SCORE, 0, 2u << 16 | 40u << 8 | 30u},
        {"a set up", 0, 2, COMM_WINNING, 0, 0},
    });
    std::vector<uint8_t> lists = DemoPhraseLists({{0, 1}});
    CCommentator commentator;
    commentator.SetHost(&m_Host);
    ASSERT_TRUE(commentator.SetData(records.data(), records.size(), lists.data(), lists.size()));
    Play("AAAAAA" "BB", "AAABB");
    for (unsigned seed = 1; seed < 30; seed++) {
        GameSrand(seed);
        commentator.OnEvent(COMMENT_END_OF_POINT, 0);
        int team0 = commentator.GetPhrase(0);
        EXPECT_TRUE(team0 == -1 || team0 == 0 || team0 == 1) << seed;
        EXPECT_EQ(commentator.GetPhrase(1), -1) << seed; // team 1 neither leads nor has 40-30
    }
}

} // namespace
