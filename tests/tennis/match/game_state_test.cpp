// The match state: settings and their menu variables, the end-of-match scene
// and the arcade result, team names, and what happens around each point.
#include "FakeGameStateHost.h"
#include "FakeTeamPlayer.h"
#include "GameState.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives a real match state against a fake host that stands in for the menus, the crowd, the
// scoreboard and the commentary. Tests change settings or win points on the state, then read the
// result from its getters or from what the host recorded: variables, texts, writes and calls. Menu
// values reach the state only through Process, while setters can write them back. Tests that play
// a match choose its rules first, then call NewMatch and Start before any point.
class GameStateTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        m_State.SetHost(&m_Host);
    }
    void Play(const std::string &games)
    {
        // Four points in a row win an ordinary game to love, so "AA" is eight points for team 0.
        for (char c : games)
            for (int i = 0; i < 4; i++)
                m_State.TeamWonPoint(c == 'A' ? 0 : 1);
    }
    // Matches the whole recorded text; CountPrefix on the host is for calls whose ending varies.
    int Count(const std::string &call) const { return static_cast<int>(std::count(m_Host.m_Calls.begin(), m_Host.m_Calls.end(), call)); }

    // Declared before the state, which is given its address, so it is destroyed after it.
    // Assigning a fresh host in a test clears the records but keeps that address valid.
    FakeGameStateHost m_Host;
    CGameState m_State;
};

TEST_F(GameStateTest, GameSpeedStoresThreeSpeedsAndSlowsDoubles)
{
    const struct {
        int set, stored;
        // The factor in singles; doubles multiply it by 0.95, so 0.75 becomes 0.7125. Settings
        // outside 0 to 2, such as 7 and -1, are stored as 1.
        float factor;
    } rows[] = {{0, 0, 0.75f}, {1, 1, 0.86f}, {2, 2, 0.92f}, {7, 1, 0.86f}, {-1, 1, 0.86f}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.set);
        // The previous row ended in doubles, which would slow this row's first factor.
        m_State.SetSingles(true);
        m_State.SetGameSpeed(row.set, true);
        EXPECT_EQ(m_State.GetGameSpeedMode(), row.stored);
        EXPECT_EQ(m_Host.m_Variables["GAMESPEED"], row.stored);
        EXPECT_FLOAT_EQ(m_State.GetGameSpeedFactor(), row.factor);
        // The speed is not set again, so the doubles factor has to follow the change of mode by
        // itself.
        m_State.SetSingles(false);
        EXPECT_FLOAT_EQ(m_State.GetGameSpeedFactor(), row.factor * 0.95f);
    }
}

TEST_F(GameStateTest, SettingsFollowTheMenusOnlyWhileNoMatchIsOnScreen)
{
    m_Host.m_Variables = {{"DIFFICULTYLEVEL", 4}, {"SETSPERMATCH", 9}, {"GAMESPERSET", 4}, {"TIEBREAK", 0}, {"INDICATORS", 1}};
    // With a match on screen the frame must leave the difficulty at its initial 0, although the
    // menu already says 4.
    m_State.SetGameOnscreen(true);
    m_State.Process(0.02f);
    EXPECT_EQ(m_State.GetDifficulty(), 0);
    m_State.SetGameOnscreen(false);
    m_State.Process(0.02f);
    EXPECT_EQ(m_State.GetDifficulty(), 4);
    EXPECT_EQ(m_State.GetSetsPerMatch(), 5); // a menu value beyond five sets is clamped
    EXPECT_EQ(m_State.GetGamesPerSet(), 4);
    EXPECT_FALSE(m_State.GetTieBreak());
    EXPECT_TRUE(m_State.GetIndicators());
    EXPECT_TRUE(m_Host.m_Writes.empty()); // reading never writes back
    // A demo match overrides only the difficulty in effect; the chosen level stays 4 underneath.
    m_Host.m_DemoMatch = true;
    EXPECT_EQ(m_State.GetDifficulty(), 3);
    EXPECT_EQ(m_State.GetDifficultyLevel(), 4);
}

// The person's own match rules (the settings file's) follow the menus, not the
// rules the game puts in Options itself; a rule the person changes there
// becomes the person's own, and only that one: the other stays as it was.
TEST_F(GameStateTest, OwnMatchRulesAreThePersonsChoiceNotTheGames)
{
    // Each call also runs a frame, and that is when a changed menu variable is noticed. The text
    // reads sets/games in force, then the person's own.
    auto rules = [this] {
        m_State.Process(0.02f);
        return std::to_string(m_State.GetSetsPerMatch()) + "/" + std::to_string(m_State.GetGamesPerSet()) + " own " +
               std::to_string(m_State.GetOwnSetsPerMatch()) + "/" + std::to_string(m_State.GetOwnGamesPerSet());
    };
    // Frames of Options over a loaded tournament's three sets of four games,
    // the person's own being one set of one game; each change is a frame.
    const struct {
        const char *name;
        std::vector<std::pair<const char *, int>> changes;
        // Moving the sets to 5 and back to 3 ends on the same menu value as no change at all, yet
        // the own sets become 3 instead of 1, because each move was seen in its own frame.
        const char *after;
    } rows[] = {
        {"nothing changed, frames on", {}, "3/4 own 1/1"},
        {"games changed alone", {{"GAMESPERSET", 5}}, "3/5 own 1/5"},
        {"sets changed alone", {{"SETSPERMATCH", 5}}, "5/4 own 5/1"},
        {"sets moved and moved back", {{"SETSPERMATCH", 5}, {"SETSPERMATCH", 3}}, "3/4 own 3/1"},
        {"both changed", {{"SETSPERMATCH", 5}, {"GAMESPERSET", 2}}, "5/2 own 5/2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_Host = FakeGameStateHost{};
        // The state carries over from the row before, so these values also bring its rules and the
        // person's own back to 1/1.
        m_Host.m_Variables = {{"SETSPERMATCH", 1}, {"GAMESPERSET", 1}};
        EXPECT_EQ(rules(), "1/1 own 1/1") << "chosen in Options";
        // Passing true writes the menu variable too, so the next frame finds it equal to the rule
        // in force and does not take it for the person's change.
        m_State.SetSetsPerMatch(3, true); // a loaded tournament's rules
        m_State.SetGamesPerSet(4, true);
        EXPECT_EQ(rules(), "3/4 own 1/1") << "the game's rules in Options";
        for (const auto &[variable, value] : row.changes) {
            m_Host.m_Variables[variable] = value;
            // Called for its frame alone; without it, two changes to one variable would merge into
            // the last.
            rules();
        }
        EXPECT_EQ(rules(), row.after);
    }
    // The last row left 5/2 own 5/2. Setting the sets alone would leave the own sets at 5; taking
    // the rules as own makes them 1.
    m_State.SetSetsPerMatch(1, true);
    m_State.TakeMatchRulesAsOwn(); // a settings record applied
    EXPECT_EQ(rules(), "1/2 own 1/2");
}

TEST_F(GameStateTest, WriteBackUsesTheVariableOfTheSameName)
{
    m_State.SetSetsPerMatch(3, true);
    // False sets the rule without writing it, so GAMESPERSET is absent from the list below while
    // the getter still gives 4.
    m_State.SetGamesPerSet(4, false);
    m_State.SetTieBreak(false, true);
    m_State.SetAutoReplay(false, true);
    m_State.SetIndicators(true, true);
    m_State.SetDifficultyLevel(2, true);
    m_State.SetAIDifficultyLevel(1, true);
    EXPECT_EQ(m_Host.m_Writes, (std::vector<std::string>{"SETSPERMATCH=3", "TIEBREAK=0", "AUTOREPLAY=0", "INDICATORS=1",
                                                         "DIFFICULTYLEVEL=2", "AIDIFFICULTYLEVEL=1"}));
    EXPECT_EQ(m_State.GetGamesPerSet(), 4);
}

TEST_F(GameStateTest, TeamNamesAreCutToTheirBuffers)
{
    const std::string longName(100, 'n');
    const std::string longCaption(50, 'c');
    m_State.SetTeamDisplayName(1, longName.c_str(), longCaption.c_str());
    // One character of each buffer is kept for the terminating zero.
    EXPECT_EQ(std::string(m_State.GetTeamDisplayName(1)), longName.substr(0, TEAM_DISPLAY_NAME_SIZE - 1));
    EXPECT_EQ(std::string(m_State.GetTeamCaption(1)), longCaption.substr(0, TEAM_CAPTION_SIZE - 1));
    // Teams other than 0 and 1 are ignored, and team 0's name must stay empty.
    m_State.SetTeamDisplayName(2, "x", "y");
    m_State.SetTeamDisplayName(-1, "x", "y");
    EXPECT_STREQ(m_State.GetTeamDisplayName(0), "");
}

TEST_F(GameStateTest, TeamAtEndFollowsTheChangeOfEnds)
{
    m_State.SetFirstServer(1);
    // The first server's team starts at end 0, here team 1.
    EXPECT_EQ(m_State.GetTeamAtEnd(0), 1);
    EXPECT_EQ(m_State.GetTeamAtEnd(1), 0);
    m_State.ChangeEnds();
    EXPECT_EQ(m_State.GetTeamAtEnd(0), 0);
    EXPECT_EQ(m_State.GetTeamAtEnd(1), 1);
    // The teams hold their own court end, which has to agree with the lookup by end.
    EXPECT_EQ(m_State.GetTeam(0)->GetCourtEnd(), 0);
    EXPECT_EQ(m_State.GetTeam(1)->GetCourtEnd(), 1);
}

// Every point redraws the scoreboard; the crowd reacts to each but the last,
// which decides the end-of-match scene by mode and brings the match-end
// commentary once.
TEST_F(GameStateTest, EndOfMatchSceneByMode)
{
    const struct {
        int mode, arcadeRound;
        bool team1Wins;
        // The scene expected after the match, -1 included. In mode 3 a win by team 1 gives 2 in
        // round 5 but -1 in round 2.
        int scene;
    } rows[] = {{2, 0, false, 1}, {2, 0, true, 1}, {3, 5, true, 2}, {3, 2, false, 1}, {3, 2, true, -1},
                {4, 0, false, 7}, {5, 0, false, 1}, {5, 0, true, -1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " round " + std::to_string(row.arcadeRound) + (row.team1Wins ? " team 1" : " team 0"));
        m_Host = FakeGameStateHost{};
        m_Host.m_Variables["ARCADEROUND"] = row.arcadeRound;
        m_State.SetGameMode(row.mode);
        m_State.SetSetsPerMatch(1, false);
        m_State.SetGamesPerSet(2, false);
        // Seven is a value that the other modes must replace; only the mode 4 row expects it to
        // survive the match.
        m_State.SetEndOfMatchScene(7);
        m_State.SetFirstServer(0);
        m_State.NewMatch();
        m_State.Start();
        EXPECT_TRUE(m_State.IsMatchRunning());
        Play(row.team1Wins ? "BB" : "AA");
        EXPECT_EQ(m_State.GetEndOfMatchScene(), row.scene);
        EXPECT_EQ(m_State.GetWinningTeam(), row.team1Wins ? 1 : 0);
        EXPECT_EQ(Count("match end"), 1);
        // Two games of four points make eight: eight scoreboard calls, but seven reactions.
        EXPECT_EQ(m_Host.CountPrefix("reaction "), 7); // the crowd cheers every point but the last
        EXPECT_EQ(Count("scoreboard"), 8);
        EXPECT_EQ(Count("over 1"), 1);
        EXPECT_FALSE(m_State.IsPointInPlay());
    }
}

TEST_F(GameStateTest, ArcadeResultNamesTheWinners)
{
    m_State.SetGameMode(3);
    m_State.SetSingles(false);
    m_State.SetSetsPerMatch(1, false);
    m_State.SetGamesPerSet(1, false);
    m_State.SetTieBreak(false, false);
    m_State.NewMatch();
    m_State.Start();
    // One game of one set decides the match, so team 1's names are the ones stored.
    Play("B");
    m_State.StoreArcadeResult();
    EXPECT_EQ(m_Host.m_Texts["ARCADEWINNINGTEAM"], "Team B");
    EXPECT_EQ(m_Host.m_Texts["ARCADEWINNERPLAYER1"], "Bea");
    EXPECT_EQ(m_Host.m_Texts["ARCADEWINNERPLAYER2"], "Bo");
    EXPECT_EQ(m_Host.m_Variables["ARCADEWINNERPLAYER1CAPTION"], 1);
    EXPECT_EQ(m_Host.m_Variables["ARCADEWINNERPLAYER2CAPTION"], 1);
    // Other modes write nothing.
    m_Host.m_Writes.clear();
    // The finished match stays as it is, so the mode alone stops the writes.
    m_State.SetGameMode(2);
    m_State.StoreArcadeResult();
    EXPECT_TRUE(m_Host.m_Writes.empty());
}

TEST_F(GameStateTest, PracticeModeKeepsNoScore)
{
    m_State.SetGameMode(1);
    m_State.NewMatch();
    m_State.Start();
    EXPECT_FALSE(m_State.IsMatchRunning());
    m_State.TeamWonPoint(0);
    // Covers NewMatch and Start as well as the point: none of them may call the host.
    EXPECT_TRUE(m_Host.m_Calls.empty());
    EXPECT_STREQ(m_State.GetScore().GetGames(0, -1), "-");
}

TEST_F(GameStateTest, PlayersByIndexInSinglesAndDoubles)
{
    FakeTeamPlayer a(0, "Ann"), b(1, "Ada"), c(2, "Bea"), d(3, "Bo"), outsider(3, "Out");
    m_State.SetTeamPlayer(0, &a);
    m_State.SetTeamPlayer(1, &c);
    m_State.SetTeamPlayer(2, &d); // no such team
    m_State.SetSingles(true);
    // In singles index 0 is team 0's player and 1 to 3 all give team 1's; 4 is out of range.
    const CTeamPlayer *singles[] = {&a, &c, &c, &c, nullptr};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(m_State.GetPlayerByIndex(i), singles[i]) << i;
    EXPECT_EQ(m_State.GetPlayerByIndex(-1), nullptr);
    // A second player joins the first instead of replacing it, so doubles indexes 0 and 1 are team
    // 0, and 2 and 3 are team 1.
    m_State.SetTeamPlayer(0, &b);
    m_State.SetTeamPlayer(1, &d);
    m_State.SetSingles(false);
    const CTeamPlayer *doubles[] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(m_State.GetPlayerByIndex(i), doubles[i]) << i;
        EXPECT_EQ(m_State.GetPlayerIndex(doubles[i]), i);
        EXPECT_EQ(m_State.GetTeamOfPlayer(doubles[i]), i / 2);
        EXPECT_EQ(m_State.GetTeamOfPlayerNumber(i), i / 2);
    }
    // The outsider has the same number as Bo but is a different object, so players are told apart
    // by address; index 4 means not found.
    EXPECT_EQ(m_State.GetPlayerIndex(&outsider), 4);
    EXPECT_EQ(m_State.GetTeamOfPlayer(&outsider), -1);
    EXPECT_EQ(m_State.GetTeamOfPlayer(nullptr), -1);
    EXPECT_EQ(m_State.GetTeamOfPlayerNumber(-1), -1); // no hitter
    EXPECT_EQ(m_State.GetPartner(&c), &d);
    EXPECT_EQ(m_State.GetPartner(&outsider), nullptr);
    m_State.ResetTeams();
    EXPECT_EQ(m_State.GetPlayerByIndex(0), nullptr);
}

// The score hands the serve and the ends to the real teams: in doubles with
// team 0 first, game 2 goes to team 1's second player.
TEST_F(GameStateTest, DoublesServeAndEndsReachTheTeams)
{
    FakeTeamPlayer a(0, "Ann"), b(1, "Ada"), c(2, "Bea"), d(3, "Bo");
    for (FakeTeamPlayer *p : {&a, &b})
        m_State.SetTeamPlayer(0, p);
    for (FakeTeamPlayer *p : {&c, &d})
        m_State.SetTeamPlayer(1, p);
    m_State.SetSingles(false);
    m_State.SetFirstServer(0);
    m_State.NewMatch();
    m_State.Start();
    EXPECT_EQ(m_State.GetTeam(0)->GetCourtEnd(), 0);
    EXPECT_EQ(m_State.GetTeam(1)->GetCourtEnd(), 1);
    EXPECT_EQ(m_State.GetServer(), &a);
    // The servers after Ann's opening game, one per game; the teams alternate and each player
    // returns after four games.
    const CTeamPlayer *order[] = {&d, &b, &c, &a, &d};
    for (const CTeamPlayer *server : order) {
        // The serving team wins each game, so the games go 1-0, 1-1, 2-1, 2-2, 3-2. The team is
        // read before the game, as the serve passes on when it ends.
        Play(m_State.GetScore().GetServingTeam() == 0 ? "A" : "B");
        EXPECT_EQ(m_State.GetServer(), server) << server->GetName();
    }
    EXPECT_EQ(m_State.GetTeam(0)->GetCourtEnd(), m_State.GetScore().GetTeam0End());
    // The team passes its end on to its players, and this must be the last call Ann received.
    EXPECT_EQ(a.m_Calls.back(), "end " + std::to_string(m_State.GetScore().GetTeam0End()));
    EXPECT_EQ(m_State.GetTeam(0)->GetOpponentTeam(), m_State.GetTeam(1));
}

} // namespace
