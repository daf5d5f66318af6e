// The application's match hosts: a short match on them makes the game's
// commentator hear the start, every point (aces and points won and lost), the
// end of a game and the real-time events of the players and the ball, and
// speak; the hosts answer menu settings with their fallback when the menus
// lack them, and place a pad's ground marker.
#include "CommentaryDemo.h"
#include "Commentator.h"
#include "FakeCommentatorHost.h"
#include "FakeTeamPlayer.h"
#include "GameRand.h"
#include "GameState.h"
#include "Player.h"
#include "TennisAppMatchHosts.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

class AppMatchHosts : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        m_State.SetHost(&m_Host);
        m_State.SetTeamPlayer(0, &m_Ann);
        m_State.SetTeamPlayer(1, &m_Bea);
        m_State.SetGameMode(3);
        m_State.SetSetsPerMatch(1, false);
        m_State.SetGamesPerSet(6, false);
        m_State.SetFirstServer(0);
        m_State.SetGameOnscreen(true);
        m_Fake.m_Setup.m_GameMode = 3;
        m_Fake.m_Setup.m_ArcadeRound = 2;
        gc_Commentator.SetHost(&m_Fake);
        // A phrase that fits every end of a game, one that fits every
        // real-time event; stream 0 speaks the first, stream 1 the second.
        const std::vector<uint8_t> records =
            DemoPhraseRecords({{"game", 0, 3, 0, 0, 0}, {"realtime", 0, 1, 0, 0, 0}});
        const std::vector<uint8_t> lists = DemoPhraseLists({{0, 1}});
        ASSERT_TRUE(gc_Commentator.SetData(records.data(), records.size(), lists.data(), lists.size()));
    }
    void TearDown() override
    {
        gc_Commentator.FreeData();
        gc_Commentator.SetHost(nullptr);
        TraceCapture::TearDown();
    }
    // The ball ends the point with the serve in; the state scores it once its
    // pending time has passed.
    void Ace(int server)
    {
        m_State.SetPointInPlay(true); // the serve is struck: only a point in play ends
        m_Ball.PointFinished(server, 1, 0.4f);
        for (int frame = 0; frame < 20; frame++)
            m_State.Process(0.05f);
    }
    SPlayerMood Mood(int player)
    {
        SPlayerMood mood{};
        mood.m_Player = player;
        gc_Commentator.GetPlayerMood(&mood);
        return mood;
    }

public:
    CGameState m_State;
    CTennisAppGameStateHost m_Host{m_State};
    CTennisAppBallHost m_Ball{m_State};
    CTennisAppPlayerHost m_Players;
    FakeTeamPlayer m_Ann{0, "Ann"}, m_Bea{1, "Bea"};
    FakeCommentatorHost m_Fake;
};

TEST_F(AppMatchHosts, AMatchOnTheHostsReachesTheCommentator)
{
    // Team 1's choice follows team 0's, so it may be skipped: a seed where it is not.
    GameSrand(1);
    m_State.NewMatch();
    m_State.Start();
    EXPECT_EQ(gc_Commentator.GetMatchFlags(), 0x8 | 0x400) << "the start of an arcade match in round 2";

    const int aces = gc_Commentator.GetAces(0);
    const int silent = gc_Commentator.GetSilentCount();
    Ace(0);
    EXPECT_EQ(gc_Commentator.GetAces(0), aces + 1);
    EXPECT_EQ(gc_Commentator.GetSilentCount(), silent + 2) << "the end of the point found no phrase for either team";
    const SPlayerMood won = Mood(0), lost = Mood(1);
    EXPECT_TRUE(won.m_WonPoint);
    EXPECT_TRUE(won.m_Good);
    EXPECT_TRUE(lost.m_LostPoint);
    EXPECT_TRUE(lost.m_Bad);

    // Two more points, then the game: both teams get the game's phrase (two
    // silent points before it, so it is never skipped) and the side the
    // split-screen scene shows speaks it.
    Ace(0);
    Ace(0);
    EXPECT_EQ(gc_Commentator.GetPhrase(0), -1);
    Ace(0);
    EXPECT_EQ(m_State.GetScore().GetGamesInSet(0, 0), 1);
    EXPECT_TRUE(gc_Commentator.GetBothTeams());
    EXPECT_EQ(gc_Commentator.GetPhrase(0), 0);
    EXPECT_EQ(gc_Commentator.GetPhrase(1), 0);
    gc_Commentator.ChooseSplitScreenScene();
    gc_Commentator.ProcessReaction(1.0f);
    EXPECT_EQ(m_Fake.Streams(), std::vector<int>{0});
}

// The players' and the ball's real-time events choose team 0's phrase (one in
// three is skipped while fewer than two silent events came before: seeds
// until one is chosen); it is spoken once a split-screen scene names a side.
TEST_F(AppMatchHosts, RealtimeEventsOfPlayersAndBallAreHeard)
{
    m_State.NewMatch();
    m_State.Start();
    const struct {
        const char *who;
        void (*send)(AppMatchHosts &);
    } rows[] = {
        {"player", [](AppMatchHosts &t) { t.m_Players.CommentatorEvent(1, 0x8000000); }},
        {"ball", [](AppMatchHosts &t) { t.m_Ball.CommentatorEvent(1, 0x10000000); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.who);
        bool chosen = false;
        for (unsigned seed = 1; seed < 40 && !chosen; seed++) {
            GameSrand(seed);
            row.send(*this);
            chosen = gc_Commentator.GetPhrase(0) == 1;
        }
        EXPECT_TRUE(chosen) << "team 0's real-time phrase";
    }
}

TEST_F(AppMatchHosts, SettingsTheMenusLackKeepTheirFallback)
{
    EXPECT_EQ(m_Host.GetMenuVariable("NOSUCHSETTING", 7), 7);
    EXPECT_EQ(m_Players.GetMenuVariable("NOSUCHSETTING", -3), -3);
    EXPECT_EQ(m_Host.GetMenuVariable(nullptr, 2), 2);
    EXPECT_FALSE(m_Host.IsMatchOver()) << "no application";
    EXPECT_EQ(m_Players.GetPad(0), nullptr);
    EXPECT_EQ(m_Players.GetPad(7), nullptr);
    EXPECT_FALSE(m_Players.HasIndicatorClump(-1));
    EXPECT_FALSE(m_Players.HasIndicatorClump(4));
    EXPECT_STREQ(m_Host.GetPlayerName(1, 0), "Bea");
    EXPECT_STREQ(m_Host.GetPlayerName(1, 1), "") << "singles: no partner";
    const RwV3d at = {1, 0, 2};
    m_Players.PlaceMarkerClump(9, at, 1.0f); // no such marker: nothing happens
}

// The ball strikes the match's players: the host gives it the body of the
// player at a team's place, and nothing for a place without a player.
TEST_F(AppMatchHosts, TheBallStrikesTheMatchsPlayers)
{
    CGameState match;
    CTennisAppBallHost host{match};
    CPlayer player(nullptr, 2, nullptr, nullptr);
    match.SetTeamPlayer(0, &m_Ann);
    match.SetTeamPlayer(1, &player);
    EXPECT_EQ(host.GetBody(0, 0), nullptr) << "a stand-in that is not a player";
    EXPECT_EQ(host.GetBody(1, 1), nullptr) << "singles: no partner";
    auto *body = static_cast<CPlayerBallBody *>(host.GetBody(1, 0));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetPlayer(), &player);
    EXPECT_LT(body->GetBonePosition(BALL_BONE_HEAD).y, -1000.0f) << "no skeleton: nothing to strike";
    match.ResetTeams();
}

} // namespace
