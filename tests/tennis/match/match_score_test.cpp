// The match score against the rules of tennis: scripts of point winners with
// the state they must leave (a row per rule), the tie break's serve and ends
// point by point, the hand-over after a tie break, doubles serve order, and
// thousands of seeded matches against a naive reference scorer.
#include "FakeScoreEvents.h"
#include "MatchScore.h"
#include "ScriptedMatch.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// '0' and '1' are single points; 'A' and 'B' whole games (four points) won by
// team 0 and team 1.
std::string Expand(const std::string &script)
{
    std::string points;
    // Any other character is dropped without an error, so the result holds only '0' and '1', which
    // Play relies on when it turns a character into a team number.
    for (char c : script) {
        if (c == 'A')
            points += "0000";
        else if (c == 'B')
            points += "1111";
        else if (c == '0' || c == '1')
            points += c;
    }
    return points;
}

// Reads one hexadecimal checksum. Zero stands for a file that cannot be opened or parsed, so the
// caller has to treat a zero result as a failure and not as a golden value.
uint64_t ReadGolden(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned long long value = 0;
    if (std::fscanf(file, "%llx", &value) != 1)
        value = 0;
    std::fclose(file);
    return value;
}

std::string Repeat(const std::string &text, int n)
{
    std::string all;
    for (int i = 0; i < n; i++)
        all += text;
    return all;
}

// Drives a real score against a fake that records the events as strings. Begin may be called again
// within one test, so a table can run row after row on the same score object.
class MatchScoreTest : public TraceCapture {
protected:
    // The settings go in before NewMatch and Start, and the closing Take throws away the events of
    // the start, so lists and counts read later hold only what the test's own points caused. The
    // game mode is not touched and carries over from one Begin to the next.
    void Begin(int setsPerMatch = 3, int gamesPerSet = 6, bool tieBreak = true, int firstServer = 0, int players = 1)
    {
        m_Events.m_Players = players;
        m_Score.SetEvents(&m_Events);
        m_Score.SetSetsPerMatch(setsPerMatch);
        m_Score.SetGamesPerSet(gamesPerSet);
        m_Score.SetTieBreakEnabled(tieBreak);
        m_Score.SetFirstServer(firstServer);
        m_Score.NewMatch();
        m_Score.Start();
        m_Events.Take();
    }
    void Play(const std::string &script)
    {
        for (char c : Expand(script))
            m_Score.TeamWonPoint(c - '0');
    }
    // Who serves, as "team.player".
    std::string Server() const
    {
        const int team = m_Score.GetServingTeam();
        return std::to_string(team) + "." + std::to_string(m_Events.m_ServerIndex[team]);
    }

    // Declared before the score, which is given a pointer to it, so that it is destroyed after the
    // score.
    FakeScoreEvents m_Events;
    CMatchScore m_Score;
};

// A script and the state after its last point. Once the match is over the points, games, tie break
// and server columns are not compared; sets, end and the over event still are.
struct ScoreRow {
    const char *name;
    int setsPerMatch;
    int gamesPerSet;
    bool tieBreak;
    std::string script;
    const char *points0, *points1;
    int games0, games1, sets0, sets1;
    bool inTieBreak;
    int server, team0End;
    bool over;
};

TEST_F(MatchScoreTest, ScriptsLeaveTheStateTheRulesGive)
{
    // Alternating games keep the lead at one or none, so the set is still open after twelve games
    // at 6-6.
    const std::string sixAll = Repeat("AB", 6);
    // Within a set the end column follows from a change after each odd game: 6-4 has changes after
    // games 1, 3, 5, 7 and 9, five in all, which leaves team 0 at end 1, while 7-5 adds one after
    // game 11 and brings it back to end 0.
    const ScoreRow rows[] = {
        {"advantage server", 3, 6, true, "0001110", "Av", "40", 0, 0, 0, 0, false, 0, 0, false},
        {"deuce again", 3, 6, true, "00011101", "40", "40", 0, 0, 0, 0, false, 0, 0, false},
        {"ten deuces then a game", 3, 6, true, "000111" + Repeat("01", 10) + "00", "0", "0", 1, 0, 0, 0, false, 1, 1, false},
        {"love-15 after a hold", 3, 6, true, "A1", "0", "15", 1, 0, 0, 0, false, 1, 1, false},
        {"6-6 in set 1 begins a tie break", 3, 6, true, sixAll, "0", "0", 6, 6, 0, 0, true, 0, 1, false},
        {"tie break at 7-6 goes on", 3, 6, true, sixAll + "000000111111" + "0", "7", "6", 6, 6, 0, 0, true, 1, 1, false},
        {"tie break 7-5 wins the set", 3, 6, true, sixAll + "0000011111" + "00", "0", "0", 0, 0, 1, 0, false, 1, 1, false},
        {"tie break 8-6 wins the set", 3, 6, true, sixAll + "000000111111" + "00", "0", "0", 0, 0, 1, 0, false, 1, 0, false},
        {"6-6 in set 3 plays on", 3, 6, true, Repeat("A", 6) + Repeat("B", 6) + sixAll, "0", "0", 6, 6, 1, 1, false, 0, 0, false},
        {"final set 8-6", 3, 6, true, Repeat("A", 6) + Repeat("B", 6) + sixAll + "AA", "0", "0", 0, 0, 2, 1, false, 0, 1, true},
        {"final set 12-10", 3, 6, true, Repeat("A", 6) + Repeat("B", 6) + sixAll + Repeat("AB", 4) + "BB", "0", "0", 0, 0, 1, 2, false, 0, 1, true},
        {"one set with a tie break", 1, 6, true, sixAll + "0000000", "0", "0", 0, 0, 1, 0, false, 1, 0, true},
        {"one game a set", 3, 1, false, "A", "0", "0", 0, 0, 1, 0, false, 1, 1, false},
        {"one game a set with tie breaks", 3, 1, true, "A", "0", "0", 0, 0, 1, 0, false, 1, 1, false},
        {"one set of one game with tie breaks", 1, 1, true, "B", "0", "0", 0, 0, 0, 1, false, 1, 0, true},
        {"one-game sets, one all", 5, 1, true, "AB", "0", "0", 0, 0, 1, 1, false, 0, 0, false},
        {"6-4 without a tie break rule", 3, 6, false, Repeat("AB", 4) + "AA", "0", "0", 0, 0, 1, 0, false, 0, 1, false},
        {"7-5 with the tie break rule", 3, 6, true, Repeat("AB", 5) + "AA", "0", "0", 0, 0, 1, 0, false, 0, 0, false},
    };
    for (const ScoreRow &row : rows) {
        SCOPED_TRACE(row.name);
        Begin(row.setsPerMatch, row.gamesPerSet, row.tieBreak);
        Play(row.script);
        if (!row.over) {
            EXPECT_STREQ(m_Score.GetPoints(0), row.points0);
            EXPECT_STREQ(m_Score.GetPoints(1), row.points1);
            // Set -1 asks for the set in progress, so a row that has just finished a set expects
            // 0-0 here.
            EXPECT_EQ(m_Score.GetGamesInSet(0, -1), row.games0);
            EXPECT_EQ(m_Score.GetGamesInSet(1, -1), row.games1);
            EXPECT_EQ(m_Score.IsTieBreak(), row.inTieBreak);
            EXPECT_EQ(m_Score.GetServingTeam(), row.server);
        }
        EXPECT_EQ(m_Score.GetSetsWon(0), row.sets0);
        EXPECT_EQ(m_Score.GetSetsWon(1), row.sets1);
        EXPECT_EQ(m_Score.CountSetsWon(0), row.sets0);
        EXPECT_EQ(m_Score.GetTeam0End(), row.team0End);
        EXPECT_EQ(m_Score.IsMatchOver(), row.over);
        EXPECT_EQ(m_Events.Count("over 1"), row.over ? 1 : 0);
    }
}

// What the score says the next point would win, against what winning it
// does, before every point of seeded matches in every setting the options
// offer (and the practice, where only the person scores, the last set has
// no tie break and the serve never leaves the person's team, the only one on
// court): the set and match points the umpire calls come from this.
TEST_F(MatchScoreTest, WhatTheNextPointWouldWinIsWhatItWins)
{
    uint32_t seed = 12345;
    // A fixed seed makes the draws the same on every run. The result is taken from bit 16 up
    // because the low bits of such a generator repeat after a few steps; the lowest bit would
    // simply alternate.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int tieBreakSets = 0;
    for (const int mode : {2, 6})
        for (const int sets : {1, 3, 5})
            for (int games = 1; games <= 6; games++)
                for (const bool tieBreak : {false, true}) {
                    SCOPED_TRACE("mode " + std::to_string(mode) + ", best of " + std::to_string(sets) + ", " +
                                 std::to_string(games) + " games, tie breaks " + (tieBreak ? "on" : "off"));
                    m_Score.SetGameMode(mode);
                    Begin(sets, games, tieBreak);
                    int played = 0;
                    // The cap turns a match that never ends into a failure of the check after the
                    // loop instead of a hang.
                    while (!m_Score.IsMatchOver() && played < 2000) {
                        // Close scores: each side wins about half the points.
                        const int w = mode == 6 ? 0 : static_cast<int>(next() % 2);
                        if (mode == 6)
                            ASSERT_EQ(m_Score.GetServingTeam(), 0) << "point " << played;
                        // The three predictions and the values they are judged by must be read
                        // before TeamWonPoint, which moves the score on.
                        const bool game = m_Score.PointWinsGame(w), set = m_Score.PointWinsSet(w),
                                   match = m_Score.PointWinsMatch(w);
                        const bool inTieBreak = m_Score.IsTieBreak();
                        const int gameBefore = m_Score.GetCurrentGame(), setsBefore = m_Score.GetSetsWon(w);
                        m_Score.TeamWonPoint(w);
                        played++;
                        // The game number runs on through the whole match and does not restart
                        // with a set, so a change in it means that this point closed a game, the
                        // last game of the match included.
                        ASSERT_EQ(game, m_Score.GetCurrentGame() != gameBefore) << "point " << played;
                        ASSERT_EQ(set, m_Score.GetSetsWon(w) != setsBefore) << "point " << played;
                        ASSERT_EQ(match, m_Score.IsMatchOver()) << "point " << played;
                        tieBreakSets += set && inTieBreak;
                    }
                    EXPECT_TRUE(m_Score.IsMatchOver());
                    EXPECT_FALSE(m_Score.PointWinsGame(0) || m_Score.PointWinsSet(1) || m_Score.PointWinsMatch(0));
                    if (games == 1)
                        EXPECT_EQ(m_Score.GetSetRecord(0)->m_GamesPlayed, 1) << "a one-game set is its first game";
                }
    EXPECT_GT(tieBreakSets, 0) << "the draws reach tie breaks";
    m_Score.SetGameMode(2);
}

TEST_F(MatchScoreTest, PointEventsGoToTheCommentatorAndGamesAnnounceTheNext)
{
    Begin();
    Play("000");
    EXPECT_EQ(m_Events.Take(), (std::vector<std::string>{"comment 2", "comment 2", "comment 2"}));
    Play("0");
    // The fourth point's events are taken apart from the first three, so the first and last
    // entries frame just the closing of the game.
    const std::vector<std::string> calls = m_Events.Take();
    // The game won notice comes before the game is closed; the new game after the ends change.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "game won");
    EXPECT_EQ(calls.back(), "new game");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "end 0 1"), calls.end());
    EXPECT_STREQ(m_Score.GetGames(0, -1), "1");
    EXPECT_EQ(m_Score.GetWinningTeam(), 0);
}

// The tie break point by point: serve after points 1, 3, 5, ... and ends
// after 6 and 12, each end change called out; the team that received the
// first point serves the next set.
TEST_F(MatchScoreTest, TieBreakServeAndEndsPointByPoint)
{
    Begin();
    Play(Repeat("AB", 6));
    const std::vector<std::string> begun = m_Events.Take();
    EXPECT_NE(std::find(begun.begin(), begun.end(), "callout -15 300"), begun.end());
    ASSERT_TRUE(m_Score.IsTieBreak());
    const int first = m_Score.GetServingTeam();
    // Alternating points stand at 6-6 after twelve, so nothing ends the tie break inside the loop;
    // the two points that win it 8-6 are played afterwards.
    const std::string script = "010101010101" "0";  // 6-6 then 7-6 ... then team 0 wins 8-6
    // The server after points 1 to 12 when team 0 serves first; the check below mirrors the values
    // when team 1 does.
    const int expectServer[] = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0};
    int team0End = m_Score.GetTeam0End();
    for (size_t i = 0; i < 12; i++) {
        SCOPED_TRACE("point " + std::to_string(i + 1));
        m_Score.TeamWonPoint(script[i] - '0');
        const int total = static_cast<int>(i) + 1;
        EXPECT_EQ(m_Score.GetServingTeam(), first == 0 ? expectServer[i] : 1 - expectServer[i]);
        // This names the team that served the point just played, while GetServingTeam already
        // names the next server. After point 3 the former is still the receiver of the first point
        // and the latter is the first server again.
        EXPECT_EQ(m_Score.GetTieBreakServer(), total == 1 || ((total - 2) / 2) % 2 == 1 ? first : 1 - first);
        const std::vector<std::string> calls = m_Events.Take();
        const bool changed = std::find(calls.begin(), calls.end(), "callout -12 200") != calls.end();
        EXPECT_EQ(changed, total % 6 == 0);
        if (changed)
            team0End = 1 - team0End;
        EXPECT_EQ(m_Score.GetTeam0End(), team0End);
    }
    EXPECT_STREQ(m_Score.GetPoints(0), "6");
    m_Score.TeamWonPoint(0);
    m_Score.TeamWonPoint(0);
    EXPECT_FALSE(m_Score.IsTieBreak());
    EXPECT_EQ(m_Score.GetSetsWon(0), 1);
    EXPECT_EQ(m_Score.GetServingTeam(), 1 - first);
    EXPECT_EQ(m_Events.Count("comment 3"), 1);
}

// After a tie break of any length begun by either team the next set opens with
// the team that received its first point, and the ends change exactly once on
// the last point (13 games in the set).
TEST_F(MatchScoreTest, AfterATieBreakTheReceiverServesAndEndsChangeOnce)
{
    // The lengths run from 7 to 12 points, and 14. At 7-5 the last point is also the twelfth,
    // where the change after every six points would fall together with the one at the end of the
    // set; a double change would put the teams back where they were.
    const struct {
        int winner, loser;
    } scores[] = {{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {8, 6}};
    for (int firstServer = 0; firstServer < 2; firstServer++)
        for (const auto &score : scores) {
            SCOPED_TRACE(std::to_string(score.winner) + "-" + std::to_string(score.loser) + " first server " + std::to_string(firstServer));
            Begin(3, 6, true, firstServer);
            Play(Repeat("AB", 6));
            ASSERT_TRUE(m_Score.IsTieBreak());
            const int tieBreakServer = m_Score.GetServingTeam();
            // Alternate the loser's points early so the score stays close.
            std::string points = Repeat("01", score.loser) + Repeat("0", score.winner - score.loser);
            Play(points.substr(0, points.size() - 1));
            const int endBefore = m_Score.GetTeam0End();
            m_Events.Take();
            Play(points.substr(points.size() - 1));
            EXPECT_EQ(m_Score.GetSetsWon(0), 1);
            EXPECT_EQ(m_Score.GetServingTeam(), 1 - tieBreakServer);
            EXPECT_EQ(m_Score.GetTeam0End(), 1 - endBefore);
            const std::vector<std::string> calls = m_Events.Take();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "sit"), 1);
        }
}

TEST_F(MatchScoreTest, TieBreakThatEndsTheMatchChangesNoEnds)
{
    Begin(1, 6, true);
    // Six straight points include the change of ends after the sixth, so the end read next already
    // contains it and only the winning point can alter it.
    Play(Repeat("AB", 6) + "000000");
    const int end = m_Score.GetTeam0End();
    m_Events.Take();
    Play("0");
    EXPECT_TRUE(m_Score.IsMatchOver());
    EXPECT_EQ(m_Score.GetTeam0End(), end);
    const std::vector<std::string> calls = m_Events.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sit"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "over 1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "new game"), 0);
}

TEST_F(MatchScoreTest, EndsAfterOddSetsAndTheNextSetsFirstGame)
{
    // 6-3 is nine games and 6-4 is ten: an odd total changes ends when the set closes, an even one
    // leaves the change to the first game of the next set.
    const struct {
        const char *set;
        bool changeAtSetEnd;
    } rows[] = {{"AAAAABBBA", true}, {"AAAABBBBAA", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.set);
        Begin();
        const std::string set = row.set;
        Play(set.substr(0, set.size() - 1));
        const int end = m_Score.GetTeam0End();
        Play(set.substr(set.size() - 1));
        EXPECT_EQ(m_Score.GetSetsWon(0), 1);
        EXPECT_EQ(m_Score.GetTeam0End() != end, row.changeAtSetEnd);
        const int setEnd = m_Score.GetTeam0End();
        Play("A");
        EXPECT_NE(m_Score.GetTeam0End(), setEnd);
    }
}

TEST_F(MatchScoreTest, DoublesServeOrderRunsA1B2A2B1AndThroughATieBreak)
{
    Begin(3, 6, true, 0, 2);
    EXPECT_EQ(Server(), "0.0");
    // The servers after each of eight games, two rounds of the four players. Team 1 opens with its
    // player 1, not 0.
    const char *const order[] = {"1.1", "0.1", "1.0", "0.0", "1.1", "0.1", "1.0", "0.0"};
    for (int game = 0; game < 8; game++) {
        const char *next = order[game];
        Play(game % 2 ? "B" : "A");
        EXPECT_EQ(Server(), next);
    }
    Play("BABA"); // 6-6: the tie break is the 13th game, served like the first
    ASSERT_TRUE(m_Score.IsTieBreak());
    EXPECT_EQ(Server(), "0.0");
    // In the tie break the serve changes hands every two points and the order
    // carries on: B2 after point 1, A2 after point 3, B1 after point 5.
    const char *const tieBreak[] = {"1.1", "1.1", "0.1", "0.1", "1.0"};
    // Five straight points reach only 5-0, short of the seven that would end the tie break.
    for (const char *next : tieBreak) {
        m_Score.TeamWonPoint(0);
        EXPECT_EQ(Server(), next);
    }
}

TEST_F(MatchScoreTest, WholeMatchOfTwoSetsToOne)
{
    Begin();
    // 6-0, 0-6 and 5-4, one game short of the match, so the end can be read before the deciding
    // game.
    Play(Repeat("A", 6) + Repeat("B", 6) + Repeat("AB", 4) + "A");
    const int end = m_Score.GetTeam0End();
    m_Events.Take();
    Play("A");
    EXPECT_TRUE(m_Score.IsMatchOver());
    EXPECT_EQ(m_Score.CountSetsWon(0), 2);
    EXPECT_EQ(m_Score.CountSetsWon(1), 1);
    EXPECT_EQ(m_Score.GetWinningTeam(), 0);
    EXPECT_STREQ(m_Score.GetSetsText(1), "1");
    EXPECT_EQ(m_Score.GetTeam0End(), end);
    EXPECT_EQ(m_Events.Count("over 1"), 1);
    EXPECT_EQ(m_Events.Count("sit"), 0);
    // Points after the match is over change no result.
    Play("BBBB");
    EXPECT_EQ(m_Events.Count("over 1"), 1);
    EXPECT_EQ(m_Score.CountSetsWon(0), 2);
}

TEST_F(MatchScoreTest, SetsPerMatchIsClampedAndLongSetsKeepScoring)
{
    Begin();
    gc_TraceSettings.m_Verbosity = 0;
    m_Score.SetSetsPerMatch(9);
    EXPECT_EQ(m_Score.GetSetsPerMatch(), 5);
    EXPECT_TRUE(Contains("9 sets out of range"));
    m_Score.SetSetsPerMatch(0);
    EXPECT_EQ(m_Score.GetSetsPerMatch(), 1);
    // An advantage final set of 200 games runs past any fixed table.
    Begin(3, 6, true);
    // Begin has set three sets again after the clamp left one. Sets of six and six games and 200
    // in the third make game number 212, and 100-100 stays open with tie breaks enabled because
    // the last set has none.
    Play(Repeat("A", 6) + Repeat("B", 6) + Repeat("AB", 100));
    EXPECT_EQ(m_Score.GetGamesInSet(0, -1), 100);
    EXPECT_EQ(m_Score.GetCurrentGame(), 212);
    Play("AA");
    EXPECT_TRUE(m_Score.IsMatchOver());
    EXPECT_EQ(m_Score.GetWinningTeam(), 0);
}

TEST_F(MatchScoreTest, TextsOutsideScoringModes)
{
    Begin();
    Play("0");
    m_Score.SetGameMode(1);
    EXPECT_STREQ(m_Score.GetPoints(0), "");
    EXPECT_STREQ(m_Score.GetGames(0, -1), "-");
    EXPECT_STREQ(m_Score.GetSetsText(0), "-");
    m_Score.TeamWonPoint(0); // no scoring in practice
    // The single entry is from the point played before the mode changed; the one in mode 1 adds
    // nothing.
    EXPECT_EQ(m_Events.Take(), std::vector<std::string>{"comment 2"});
    m_Score.SetGameMode(7);
    EXPECT_STREQ(m_Score.GetGames(0, -1), "-"); // the previous text
    EXPECT_EQ(m_Score.GetPointsValue(0), 0);
    // The score is the same for all four rows, so the mode alone decides the answer: 0 in mode 2,
    // 1 in modes 3 and 4, and -1 in mode 5.
    const struct {
        int mode, winner;
    } fixed[] = {{2, 0}, {3, 1}, {4, 1}, {5, -1}};
    for (const auto &row : fixed) {
        m_Score.SetGameMode(row.mode);
        EXPECT_EQ(m_Score.GetWinningTeam(), row.winner) << row.mode;
    }
}

TEST_F(MatchScoreTest, SkipSetScoresWholeGamesUntilTheSetChanges)
{
    Begin();
    // The skip starts in the middle of a game at 0-30, and the closed set must still show exactly
    // six games.
    Play("11");
    m_Score.SkipSetForTeam(1);
    EXPECT_EQ(m_Score.GetCurrentSet(), 1);
    EXPECT_EQ(m_Score.GetSetsWon(1), 1);
    EXPECT_EQ(m_Score.GetSetRecord(0)->m_Games[1], 6);
}

// A handful of hand-picked scripts through the reference driver, then
// thousands drawn from the game's generator, checked point by point.
TEST(ScriptedMatches, SeededMatchesAgreeWithTheReferenceScorer)
{
    const ScriptedMatchOptions variants[] = {
        {3, 6, true, 1, 0}, {3, 6, true, 2, 1}, {5, 6, false, 1, 0}, {1, 6, true, 2, 0}, {3, 1, false, 1, 1}, {3, 1, true, 1, 0},
    };
    // Each match's checksum is folded into one running value in seed order, so a single number in
    // the golden file stands for all ten thousand matches.
    uint64_t sum = 0xcbf29ce484222325ull;
    int setsOf21 = 0;
    for (unsigned int seed = 1; seed <= 10000; seed++) {
        // The first 9000 seeds share one setting and the last 1000 rotate through all six, for
        // example seed 9001 with variant 1. The divisor has to equal the number of variants.
        const ScriptedMatchOptions &options = seed <= 9000 ? variants[0] : variants[seed % 6];
        const ScriptedMatchResult result = PlaySeededMatch(seed, options);
        ASSERT_TRUE(result.m_Ok) << "seed " << seed << ": " << result.m_Failure;
        setsOf21 += result.m_SetsWon[0] + result.m_SetsWon[1] == 3;
        char text[24];
        std::snprintf(text, sizeof text, "%016" PRIx64, result.m_Checksum);
        sum = TranscriptChecksum(sum, text);
    }
    EXPECT_GT(setsOf21, 1000);
    const std::string path = std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/scripted_matches.fnv";
    // Reached only when every match has agreed with the reference, so a failing run cannot write a
    // golden file. The skip returns from the test, and the new value is not compared with itself.
    if (std::getenv("OSTELIN_WRITE_GOLDEN") != nullptr) {
        FILE *file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        std::fprintf(file, "%016" PRIx64 "\n", sum);
        std::fclose(file);
        GTEST_SKIP() << "golden written";
    }
    const uint64_t golden = ReadGolden(path);
    ASSERT_NE(golden, 0u) << "cannot read " << path;
    EXPECT_EQ(sum, golden) << std::hex << sum << " against " << golden;
}

TEST(ScriptedMatches, AScriptThatNeverEndsIsReported)
{
    ScriptedMatchOptions options;
    options.m_MaxPoints = 200;
    int n = 0;
    // Points alternate from the first, so the opening game never leaves deuce and the limit of 200
    // points has to stop it.
    const ScriptedMatchResult result = PlayScriptedMatch(options, [&n](int) { return n++ % 2; });
    EXPECT_FALSE(result.m_Ok);
    EXPECT_NE(result.m_Failure.find("no result"), std::string::npos);
}

} // namespace
