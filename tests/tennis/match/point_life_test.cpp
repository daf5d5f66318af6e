// The life of a point around the score: readying server and receiver, the
// serve, lets and faults, the replay decision, the umpire's calls and the
// call-outs, the crowd's cheers, the skip to the next point and the frame.
#include "Ball.h"
#include "FakeGameStateHost.h"
#include "FakeTeamPlayer.h"
#include "GameState.h"
#include "TraceCapture.h"

#include "GameRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

bool Has(const Calls &calls, const std::string &call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class PointLifeTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 10;
        GameSrand(7);
        Build(2, true);
    }
    // A fresh state of the mode with its players, a ball and a started match.
    void Build(int mode, bool singles, int setsPerMatch = 3, int gamesPerSet = 6, bool tieBreak = true)
    {
        m_Host = FakeGameStateHost{};
        m_State = std::make_unique<CGameState>();
        m_State->SetHost(&m_Host);
        m_State->SetGameMode(mode);
        m_State->SetSingles(singles);
        m_State->SetSetsPerMatch(setsPerMatch, false);
        m_State->SetGamesPerSet(gamesPerSet, false);
        m_State->SetTieBreak(tieBreak, false);
        m_State->SetAutoReplay(false, false);
        for (int i = 0; i < 4; i++)
            m_Players[i] = std::make_unique<FakeTeamPlayer>(i, "P");
        m_State->SetTeamPlayer(0, m_Players[0].get());
        m_State->SetTeamPlayer(1, m_Players[2].get());
        if (!singles) {
            m_State->SetTeamPlayer(0, m_Players[1].get());
            m_State->SetTeamPlayer(1, m_Players[3].get());
        }
        m_State->AddBall(&m_Ball);
        m_State->SetFirstServer(0);
        m_State->NewMatch();
        m_State->Start();
        m_State->SetGameOnscreen(true);
        for (auto &player : m_Players)
            player->m_Calls.clear();
    }
    // Each letter a point for team A or B through the point's own path (a
    // rally shot first, so no point is an ace).
    void Points(const std::string &winners)
    {
        for (char c : winners) {
            m_State->CountRallyShot();
            m_State->PointWon(c == 'A' ? 0 : 2);
        }
    }
    void Games(const std::string &winners)
    {
        for (char c : winners)
            Points(std::string(4, c));
    }
    FakeTeamPlayer &Player(int i) { return *m_Players[i]; }

    FakeGameStateHost m_Host;
    std::unique_ptr<CGameState> m_State;
    std::unique_ptr<FakeTeamPlayer> m_Players[4];
    CBall m_Ball{false, false};
};

TEST_F(PointLifeTest, PlayPointReadiesServerAndReceiverOnce)
{
    m_Host.m_Calls.clear();
    m_Host.m_ReplayCamera = true;
    EXPECT_EQ(m_State->PlayPoint(), 1);
    EXPECT_EQ(m_Host.m_Calls, (Calls{"point start", "new point", "restore camera", "lean"}));
    EXPECT_EQ(m_Host.m_Ambience, 128);
    EXPECT_EQ(Player(0).m_Calls, Calls{"ready serve 0"});
    EXPECT_EQ(Player(2).m_Calls, Calls{"receive 0"});
    EXPECT_EQ(Player(0).m_Ball, &m_Ball);
    EXPECT_TRUE(m_State->IsPointInPlay());
    EXPECT_NE(Output().find("GameState : Playing New Point 0:0"), std::string::npos);

    // A second call while the point is in play does nothing more.
    m_State->PlayPoint();
    EXPECT_EQ(Player(0).m_Calls.size(), 1u);
    EXPECT_FALSE(Has(Player(0).m_Calls, "serve"));

    // The human server starts the serve; anyone else's request is ignored.
    m_Host.m_Calls.clear();
    m_State->StartServeForPlayer(&Player(2));
    EXPECT_TRUE(m_Host.m_Calls.empty());
    m_Host.m_CrowdPlaying = true;
    m_State->StartServeForPlayer(&Player(0));
    EXPECT_EQ(Player(0).m_Calls.back(), "serve");
    EXPECT_EQ(Player(2).m_Calls.back(), "rally");
    EXPECT_EQ(m_Host.m_Calls, (Calls{"shorten", "ramp 9 10 0", "stand"}));
    m_State->StartServe(); // the crowd is quietened once per cheer
    EXPECT_EQ(m_Host.CountPrefix("ramp"), 1);
}

TEST_F(PointLifeTest, AComputerServerServesAtOnceAndDoublesPartnersTakeTheNet)
{
    Build(2, false);
    Player(0).m_Computer = true;
    m_State->PlayPoint();
    EXPECT_EQ(Player(0).m_Calls, (Calls{"ready serve 0", "serve"}));
    EXPECT_EQ(Player(1).m_Calls, (Calls{"net 1", "rally"}));
    // One receiver on side 0, the partner at the net, both in the rally.
    const int receiver = Player(2).m_ReceivingSide == 0 ? 2 : 3;
    EXPECT_EQ(Player(receiver).m_Calls, (Calls{"receive 0", "rally"}));
    EXPECT_EQ(Player(5 - receiver).m_Calls, (Calls{"net 1", "rally"}));
}

TEST_F(PointLifeTest, FaultsAndLetsReplayTheServe)
{
    const struct {
        const char *name;
        bool secondServe; // the let comes on the second serve
        int sample;
    } rows[] = {{"let on the first serve", false, 30}, {"let on the second serve", true, 31}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Build(2, true);
        m_State->PlayPoint();
        if (row.secondServe) {
            // A first-serve fault: no point, the second serve is set up at once.
            m_State->PointFinished(0, 0, 0.1f);
            m_State->PointFinishedNow();
            EXPECT_EQ(m_Host.Count("transition 1"), 1);
            EXPECT_TRUE(m_State->IsPointInPlay());
            EXPECT_TRUE(m_State->GetScore().GetSecondServe());
            EXPECT_EQ(std::string(m_State->GetScore().GetPoints(1)), "0");
        }
        Player(0).m_Calls.clear(), Player(2).m_Calls.clear();
        m_Host.m_Calls.clear();
        m_State->Let();
        const Calls expected = {"ball boy", "sample " + std::to_string(row.sample), "reset officials", "transition 1",
                                "point start", "new point", "lean"};
        EXPECT_EQ(m_Host.Only({"ball boy", "sample", "reset", "transition", "point start", "new point", "lean"}), expected);
        ASSERT_FALSE(m_Host.m_SampleDelays.empty());
        const float delay = m_Host.m_SampleDelays.back();
        EXPECT_GE(delay, 1.5f - 1e-5f);
        EXPECT_LE(delay, 1.68f + 1e-5f);
        EXPECT_TRUE(m_Host.m_SampleArgs.back());
        EXPECT_GE(m_Host.m_TransitionStyles.back(), 1);
        EXPECT_LE(m_Host.m_TransitionStyles.back(), 7);
        // The same serve again, to the same receiver from the same side.
        EXPECT_EQ(m_State->GetScore().GetSecondServe(), row.secondServe);
        EXPECT_TRUE(m_State->IsAfterLet() == false && m_State->IsPointInPlay());
        EXPECT_EQ(Player(0).m_Calls, (Calls{"out of play", "reset", "ready serve 0"}));
        EXPECT_EQ(Player(2).m_Calls, (Calls{"out of play", "reset", "receive 0"}));
        EXPECT_FALSE(m_Ball.IsVisible());
    }
    // A fault on the second serve scores for the receivers.
    m_State->PointFinished(0, 0, 0.1f);
    m_State->PointFinishedNow();
    EXPECT_EQ(std::string(m_State->GetScore().GetPoints(1)), "15");
    EXPECT_FALSE(m_State->GetScore().GetSecondServe());
}

// Before a court's first point the players stand where that point readies
// them, with no point started and nothing served; the point itself readies
// them the same way. Without scoring (practice, tutorial) nobody is placed.
TEST_F(PointLifeTest, PlayersPlacedForTheFirstPointBeforeItStarts)
{
    const struct {
        const char *name;
        int mode;
        bool singles;
        Calls server, receiver;
    } rows[] = {
        {"singles", 2, true, {"ready serve 0"}, {"receive 0"}},
        {"doubles", 3, false, {"ready serve 0"}, {"receive 0"}},
        {"scored practice", 6, true, {"ready serve 0"}, {"receive 0"}},
        {"practice", 1, true, {}, {}},
        {"tutorial", 7, true, {}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Build(row.mode, row.singles);
        m_Host.m_Calls.clear();
        m_State->PlacePlayersForPoint();
        EXPECT_EQ(Player(0).m_Calls, row.server);
        // In doubles the receiver is whoever holds the side served to.
        const bool second = !row.singles && Player(2).m_Calls != row.receiver;
        EXPECT_EQ(Player(second ? 3 : 2).m_Calls, row.receiver);
        EXPECT_FALSE(m_State->IsPointInPlay());
        EXPECT_EQ(Player(0).m_Ball, nullptr) << "no ball before the point";
        EXPECT_TRUE(m_Host.m_Calls.empty());
        if (row.mode == 6 || row.mode == 2) {
            m_State->PlayPoint();
            EXPECT_EQ(Player(0).m_Calls.back(), "ready serve 0");
            // Once the point is in play nobody is placed again.
            const size_t calls = Player(0).m_Calls.size();
            m_State->PlacePlayersForPoint();
            EXPECT_EQ(Player(0).m_Calls.size(), calls);
        }
    }
}

// A practice ball is over whether it was won or lost: the players are told,
// and the next ball can be played (a lost one scores nothing).
TEST_F(PointLifeTest, PracticeBallWonOrLostIsOverAndTheNextCanBePlayed)
{
    for (const int in : {1, 0}) {
        SCOPED_TRACE(in ? "won" : "lost");
        Build(6, true);
        m_State->SkipToGame();
        ASSERT_TRUE(m_State->IsPointInPlay());
        m_State->PointFinished(0, in, 0.1f);
        m_State->PointFinishedNow();
        EXPECT_FALSE(m_State->IsPointInPlay());
        EXPECT_TRUE(Has(Player(0).m_Calls, "out of play"));
        EXPECT_EQ(std::string(m_State->GetScore().GetPoints(0)), in ? "15" : "0");
        Player(0).m_Calls.clear();
        m_State->SkipToGame();
        EXPECT_TRUE(m_State->IsPointInPlay());
        EXPECT_TRUE(Has(Player(0).m_Calls, "ready serve 0") || Has(Player(0).m_Calls, "ready serve 1"));
    }
}

TEST_F(PointLifeTest, ReplayDecisionAndItsReasons)
{
    const RwV3d nearBaseline{2.0f, 0.0f, 11.88f};
    const RwV3d midCourt{0.0f, 0.0f, 3.0f};
    const struct {
        const char *name;
        int mode;
        bool autoReplay;
        int rally;
        unsigned int flags;
        const RwV3d *bounce;
        const char *pointsFirst; // played before the judged point
        const char *request;     // "replay", "split screen" or "" (none)
        const char *reasons;     // the log's reasons, null: no log
    } rows[] = {
        {"ace", 2, true, 0, 0, &midCourt, "", "replay", "ace, "},
        {"short rally", 2, true, 3, 0, &midCourt, "", "split screen", nullptr},
        {"long rally", 2, true, 6, 0, &midCourt, "", "replay", "long rally, "},
        {"smash", 2, true, 2, 0x80, &midCourt, "", "replay", "smash, "},
        {"close call", 2, true, 2, 0, &nearBaseline, "", "replay", "close line call, "},
        {"last point of the game", 2, true, 2, 0, &midCourt, "AAA", "replay", "last point of game."},
        {"flagged shot", 2, true, 2, 0x40000, &midCourt, "", "replay", nullptr},
        {"replays off", 2, false, 0, 0x80, &nearBaseline, "", "split screen", nullptr},
        {"scored practice decides but asks for nothing", 6, true, 0, 0, &midCourt, "", "", "ace, "},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Build(row.mode, true);
        m_State->SetAutoReplay(row.autoReplay, false);
        Points(row.pointsFirst);
        m_State->WasBallIn(row.bounce, 0, -1, 0.0f);
        m_State->SetLastShotFlags(row.flags);
        m_State->ClearRallyCount();
        for (int i = 0; i < row.rally; i++)
            m_State->CountRallyShot();
        m_Host.m_Calls.clear();
        Lines().clear();
        m_State->PointWon(0);
        const Calls requests = m_Host.Only({"replay", "split screen"});
        EXPECT_EQ(requests, *row.request ? Calls{row.request} : Calls{});
        const std::string log = Output();
        const size_t at = log.find("Starting replay due to: ");
        if (row.reasons == nullptr) {
            EXPECT_EQ(at, std::string::npos);
        } else {
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(log.substr(at + 24, log.find('\n', at) - at - 24), row.reasons);
        }
        EXPECT_EQ(m_Host.Count("scoreboard") > 0, true);
    }
}

// The umpire's call and the call-out after a point, by the match's rules and
// the score. A set or match point is called exactly where winning the next
// point wins the set or match by the set rule, for the server and for the
// receiver (a break point that would win the set is called as a set point),
// in games and in the tie break.
TEST_F(PointLifeTest, UmpireCallsAndCallOutsAfterEachPoint)
{
    // Team A serves the odd games (1st, 3rd, ...), team B the even ones. In a
    // tie break the team that served the point just played is the server: A
    // serves its first point, then B two, A two, and so on.
    const std::string sixAll = "ABABABABABAB";
    const struct {
        const char *name;
        int setsPerMatch, gamesPerSet;
        bool tieBreak;
        std::string games;
        std::string points; // the last one is judged
        Calls expected;
    } rows[] = {
        {"set point for the server at 40-30, 5-4", 3, 6, true, "BABABABAB", "BBAAB", {"sample 27", "callout 1 -14 0 -14 0 0.0 1.5"}},
        {"match point in a one-set match", 1, 6, true, "BABABABAB", "BBAAB", {"sample 27", "callout 1 -7 0 -7 0 0.0 1.5"}},
        {"30-40 that cannot give the set", 3, 6, true, "BABABABAB", "BAAA", {"sample 20"}},
        {"deuce", 3, 6, true, "", "AAABBB", {"sample 28", "callout 0 -3 0 0 0 0.0 1.5"}},
        {"server's advantage", 3, 6, true, "", "AAABBBA", {"sample 29", "callout 0 -1 0 0 0 0.0 1.5"}},
        {"break point on the receiver's advantage", 3, 6, true, "", "AAABBBB", {"sample 29", "callout 1 -1 1 -2 0 0.0 1.5"}},
        {"receiver's set point at 0-40", 3, 6, true, "ABABABABA", "AAA", {"sample 16", "callout 0 -14 1 -14 0 0.0 1.5"}},
        {"receiver's advantage for the set", 3, 6, true, "ABABABABA", "AAABBBA", {"sample 29", "callout 0 -1 1 -14 0 0.0 1.5"}},
        {"game", 3, 6, true, "", "AAAA", {"sample 33", "callout 0 -4 0 0 440 0.0 1.5"}},
        {"game and set", 3, 6, true, "AAAAA", "AAAA", {"sample 34", "callout 0 -5 0 0 440 0.0 1.5"}},
        {"game, set and match", 1, 6, true, "AAAAA", "AAAA", {"sample 35", "callout 0 -6 0 0 440 0.0 20.0"}},
        // Near games all: 40-0 at 5-5 gives 6-5, no set; the receiver 6-5 up
        // has a set point; the server 5-6 down at 40-0 has none (6-6 brings
        // the tie break); in the final set (no tie break) 7-6 up is a match
        // point and 6-7 down at 40-0 is nothing.
        {"40-0 at 5-5 is no set point", 3, 6, true, "ABABABABAB", "AAA", {"sample 25"}},
        {"receiver's set point at 6-5", 3, 6, true, "ABABABABABA", "AAA", {"sample 16", "callout 0 -14 1 -14 0 0.0 1.5"}},
        {"server at 5-6 has no set point", 3, 6, true, "ABABABABABA", "BBB", {"sample 25"}},
        {"final set 6-7 down, serving", 3, 6, true, "AAAAAABBBBBB" + sixAll + "A", "BBB", {"sample 25"}},
        {"final set 7-6 up, receiving", 3, 6, true, "AAAAAABBBBBB" + sixAll + "A", "AAA", {"sample 16", "callout 0 -7 1 -7 0 0.0 1.5"}},
        // One game a set: its first game wins it, tie breaks on or off.
        {"one set of one game, tie breaks on: 40-0", 1, 1, true, "", "AAA", {"sample 25", "callout 0 -7 0 -7 0 0.0 1.5"}},
        {"one set of one game, tie breaks off: 40-0", 1, 1, false, "", "AAA", {"sample 25", "callout 0 -7 0 -7 0 0.0 1.5"}},
        {"one set of one game: the receiver's 0-40", 1, 1, true, "", "BBB", {"sample 16", "callout 1 -7 1 -7 0 0.0 1.5"}},
        {"one set of one game: advantage server", 1, 1, true, "", "AAABBBA", {"sample 29", "callout 0 -1 1 -7 0 0.0 1.5"}},
        {"one set of one game: advantage receiver", 1, 1, true, "", "AAABBBB", {"sample 29", "callout 1 -1 1 -7 0 0.0 1.5"}},
        {"one set of one game: the first game ends the match", 1, 1, true, "", "AAAA", {"sample 35", "callout 0 -6 0 0 440 0.0 20.0"}},
        {"best of three one-game sets: set point", 3, 1, true, "", "AAA", {"sample 25", "callout 0 -14 0 -14 0 0.0 1.5"}},
        {"best of three one-game sets: a set up, receiving", 3, 1, true, "A", "AAA", {"sample 16", "callout 0 -7 1 -7 0 0.0 1.5"}},
        {"best of three one-game sets: game and set", 3, 1, true, "", "AAAA", {"sample 34", "callout 0 -5 0 0 440 0.0 1.5"}},
        {"best of five one-game sets: a set up", 5, 1, false, "A", "AAA", {"sample 16", "callout 0 -14 1 -14 0 0.0 1.5"}},
        {"best of five one-game sets: two sets up", 5, 1, false, "AA", "AAA", {"sample 25", "callout 0 -7 0 -7 0 0.0 1.5"}},
        // Two games a set: 1-0 up plays for the set; 1-1 is not enough.
        {"two games a set, 1-0 up, receiving", 3, 2, true, "A", "AAA", {"sample 16", "callout 0 -14 1 -14 0 0.0 1.5"}},
        {"two games a set, 1-1", 3, 2, true, "AB", "AAA", {"sample 25"}},
        {"two games a set without tie breaks, 2-1 up", 3, 2, false, "ABA", "AAA", {"sample 16", "callout 0 -14 1 -14 0 0.0 1.5"}},
        // The tie break: no score call; a point that would win it is a set
        // or match point for whichever side leads at six or more.
        {"tie-break points are not announced", 3, 6, true, sixAll, "A", {}},
        {"tie break 6-0: set point", 3, 6, true, sixAll, "AAAAAA", {"callout 0 -14 1 -14 0 0.0 1.5"}},
        {"tie break 6-0 in a one-set match: match point", 1, 6, true, sixAll, "AAAAAA", {"callout 0 -7 1 -7 0 0.0 1.5"}},
        {"tie break 5-6: the server's set point", 3, 6, true, sixAll, "ABABABABAB" "B", {"callout 1 -14 0 -14 0 0.0 1.5"}},
        {"tie break 6-6: none", 3, 6, true, sixAll, "ABABABABABAB", {}},
        {"tie break 7-6: set point", 5, 6, true, sixAll, "ABABABABABAB" "A", {"callout 0 -14 0 -14 0 0.0 1.5"}},
        {"tie break 5-0 with two-game sets: none", 3, 2, true, "ABAB", "AAAAA", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Build(2, true, row.setsPerMatch, row.gamesPerSet, row.tieBreak);
        Games(row.games);
        Points(row.points.substr(0, row.points.size() - 1));
        m_Host.m_Calls.clear();
        m_Host.m_SampleDelays.clear();
        Points(row.points.substr(row.points.size() - 1));
        EXPECT_EQ(m_Host.Only({"sample", "callout"}), row.expected);
        for (float delay : m_Host.m_SampleDelays) {
            EXPECT_GE(delay, m_Host.m_MatchOver || m_State->GetScore().IsMatchOver() ? 0.0f : 0.4f - 1e-5f);
            EXPECT_LE(delay, 0.58f + 1e-5f);
        }
    }
}

// The scored practice of one set of one game with tie breaks on: the match
// point comes at 40-0, and a fault there scores nothing, so the next ball is
// the same score's match point again (called once more, which the overlay
// counts as the second); the fourth ball in wins game, set and match.
TEST_F(PointLifeTest, PracticeMatchPointAtFortyLoveAndAgainAfterAFault)
{
    Build(6, true, 1, 1, true);
    const struct {
        bool in;
        Calls expected;
    } balls[] = {
        {true, {"sample 17"}},
        {true, {"sample 21"}},
        {true, {"sample 25", "callout 0 -7 0 -7 0 0.0 1.5"}},
        {false, {"sample 25", "callout 0 -7 0 -7 0 0.0 1.5"}},
        {true, {"sample 35", "callout 0 -6 0 0 440 0.0 20.0"}},
    };
    int ball = 0;
    for (const auto &row : balls) {
        SCOPED_TRACE("ball " + std::to_string(++ball));
        m_State->SkipToGame();
        m_Host.m_Calls.clear();
        m_State->PointFinished(0, row.in, 0.1f);
        m_State->PointFinishedNow();
        EXPECT_EQ(m_Host.Only({"sample", "callout"}), row.expected);
    }
    EXPECT_TRUE(m_State->GetScore().IsMatchOver());
}

TEST_F(PointLifeTest, MatchOverCallsTheWinnerOnceAndAsksForTheSplitScreen)
{
    const struct {
        int mode;
        const char *games;
        Calls expected;
    } rows[] = {
        {2, "AAAAAA", {"scoreboard", "sample 35", "callout 0 -6 0 0 440 0.0 20.0", "scoreboard", "split screen"}},
        {3, "BBBBBB", {"scoreboard", "sample 35", "callout 1 -13 0 0 440 0.0 20.0", "callout 0 -17 0 0 340 1.5 20.0", "scoreboard", "split screen"}},
        {3, "AAAAAA", {"scoreboard", "sample 35", "callout 0 -13 0 0 440 0.0 20.0", "scoreboard", "split screen"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.mode);
        Build(row.mode, true, 1);
        const std::string games = row.games;
        Games(games.substr(0, games.size() - 1));
        Points(std::string(3, games.back()));
        m_Host.m_Calls.clear();
        Points(games.substr(games.size() - 1));
        EXPECT_EQ(m_Host.Only({"sample", "callout", "scoreboard", "split", "replay"}), row.expected);
        EXPECT_EQ(m_Host.Count("over 1"), 1);
    }
}

// Every match the Options page can set up ends when one side wins every
// point, after exactly the points it needs: four a game, the set's games
// (the other side never has one, so the tie-break rule never comes into it)
// and the sets that win the match. Singles and doubles for either side, and
// the scored practice, whose person alone scores; each point through its own
// path, the ball in for the winner's player.
TEST_F(PointLifeTest, EveryMatchTheOptionsOfferEndsWhenOneSideWinsEveryPoint)
{
    // The Options' values: sets 1, 3 and 5; games per set 1 to 6.
    const struct {
        int sets, games, points;
    } rows[] = {
        {1, 1, 4},  {1, 2, 8},  {1, 3, 12}, {1, 4, 16}, {1, 5, 20}, {1, 6, 24},
        {3, 1, 8},  {3, 2, 16}, {3, 3, 24}, {3, 4, 32}, {3, 5, 40}, {3, 6, 48},
        {5, 1, 12}, {5, 2, 24}, {5, 3, 36}, {5, 4, 48}, {5, 5, 60}, {5, 6, 72},
    };
    const struct {
        const char *name;
        int mode;
        bool singles;
        int team; // the side that wins every point
    } kinds[] = {
        {"singles, A", 2, true, 0}, {"singles, B", 2, true, 1}, {"doubles, A", 2, false, 0},
        {"doubles, B", 2, false, 1}, {"practice", 6, true, 0},
    };
    gc_TraceSettings.m_Verbosity = 0;
    for (const auto &row : rows)
        for (const auto &kind : kinds)
            for (const bool tieBreak : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(row.sets) + " sets of " +
                             std::to_string(row.games) + (tieBreak ? ", tie-breaks" : ", no tie-breaks"));
                Build(kind.mode, kind.singles, row.sets, row.games, tieBreak);
                int points = 0;
                while (!m_State->GetScore().IsMatchOver() && points < 1000) {
                    // In doubles the winning side's two players take turns.
                    const int player = kind.team * 2 + (kind.singles ? 0 : points % 2);
                    m_State->SkipToGame();
                    m_State->CountRallyShot();
                    m_State->PointFinished(player, 1, 0.1f);
                    m_State->PointFinishedNow();
                    points++;
                }
                EXPECT_EQ(points, row.points);
                EXPECT_EQ(m_State->GetWinningTeam(), kind.team);
                EXPECT_EQ(m_State->GetScore().CountSetsWon(kind.team), (row.sets + 1) / 2);
                EXPECT_EQ(m_Host.Count("over 1"), 1);
            }
}

TEST_F(PointLifeTest, CrowdCheersComeFromTheirLevelClass)
{
    // Streams with their lengths: class 1 (levels 4 to 7) and class 2 (7 to 10).
    const std::vector<std::string> pointCheers = {"stream 13 reaction 480", "stream 10 reaction 360", "stream 15 reaction 180",
                                                  "stream 2 reaction 540"};
    const std::vector<std::string> gameCheers = {"stream 2 reaction2 540", "stream 6 reaction2 420", "stream 7 reaction2 480"};
    const struct {
        int status;
        const std::vector<std::string> *allowed;
    } rows[] = {{0, &pointCheers}, {1, &gameCheers}, {2, &gameCheers}, {5, &gameCheers}};
    for (const auto &row : rows) {
        std::vector<std::string> seen;
        for (int i = 0; i < 60; i++) {
            m_Host.m_Calls.clear();
            m_Host.m_Ambience = -1;
            m_State->CrowdCheer(row.status);
            ASSERT_EQ(m_Host.m_Calls.size(), 2u) << row.status;
            const std::string cheer = m_Host.m_Calls[0] + " " + m_Host.m_Calls[1];
            EXPECT_NE(std::find(row.allowed->begin(), row.allowed->end(), cheer), row.allowed->end()) << cheer;
            if (std::find(seen.begin(), seen.end(), cheer) == seen.end())
                seen.push_back(cheer);
            EXPECT_EQ(m_Host.m_Ambience, 164);
        }
        EXPECT_EQ(seen.size(), row.allowed->size()) << row.status; // every candidate comes up
    }
    int stream = 0;
    float seconds = 0.0f;
    EXPECT_TRUE(CGameState::ChooseCheer(0, 1, &stream, &seconds)); // a kind ignores the level
    EXPECT_TRUE(stream == 3 || stream == 4 || stream == 5);
    EXPECT_FALSE(CGameState::ChooseCheer(0, 3, &stream, &seconds));
    EXPECT_EQ(stream, -1);
}

TEST_F(PointLifeTest, WinnersSceneMusicAndTheMatchOverGate)
{
    const struct {
        int mode, scene, track;
    } rows[] = {{2, 1, 32}, {2, -1, 29}, {3, 1, 31}, {3, -1, 28}, {4, 1, 33}, {5, -1, 30}};
    for (const auto &row : rows) {
        Build(row.mode, true);
        m_State->SetEndOfMatchScene(row.scene);
        m_Host.m_MatchOver = true;
        m_Host.m_Calls.clear();
        m_State->CrowdCheer(0); // over: only the winner's scene cheers
        m_State->CrowdCheer(4);
        m_State->CrowdCheer(3);
        EXPECT_EQ(m_Host.m_Calls, (Calls{"reaction2 1800", "music " + std::to_string(row.track)})) << row.mode;
    }
    m_Host.m_MatchOver = false;
    m_Host.m_Calls.clear();
    m_State->CrowdCheer(4);
    m_State->CrowdCheer(9);
    EXPECT_EQ(m_Host.m_Calls, Calls{"reaction 1200"});
    EXPECT_EQ(m_Host.m_Ambience, 164);

    const struct {
        int mode, level;
    } levels[] = {{2, 128}, {5, 128}, {6, 32}, {7, -1}, {1, -1}};
    for (const auto &row : levels) {
        Build(row.mode, true);
        m_Host.m_Ambience = -1;
        m_State->RestoreCrowdLevel();
        EXPECT_EQ(m_Host.m_Ambience, row.level) << row.mode;
    }
}

TEST_F(PointLifeTest, SkipToGameScoresAPendingPointAndPlaysTheNext)
{
    m_State->PlayPoint();
    m_Host.m_Calls.clear();
    m_State->SkipToGame();
    EXPECT_TRUE(m_Host.m_Calls.empty());
    EXPECT_NE(Output().find("Skip to game already called, ignoring"), std::string::npos);

    // A rally point ends; skipping scores it at once and sets up the next.
    m_State->CountRallyShot();
    m_State->PointFinished(0, 1, 0.0f);
    m_State->PointFinishedNow();
    m_State->PointFinished(2, 1, 0.0f);
    EXPECT_GT(m_State->GetPointPending(), 0.0f);
    m_Host.m_Calls.clear();
    Player(0).m_Calls.clear();
    m_State->SkipToGame(); // the score's own point cleared the flag
    EXPECT_EQ(m_State->GetPointPending(), 0.0f);
    EXPECT_EQ(std::string(m_State->GetScore().GetPoints(0)), "15");
    EXPECT_EQ(std::string(m_State->GetScore().GetPoints(1)), "15");
    EXPECT_EQ(m_Host.m_Calls.front(), "exit replay");
    EXPECT_TRUE(Has(m_Host.m_Calls, "reset officials"));
    EXPECT_TRUE(m_State->IsPointInPlay());
    EXPECT_EQ(m_Ball.GetHitter(), -1);
    EXPECT_EQ(Player(0).m_Calls, (Calls{"out of play", "skip", "ready serve 0"}));
}

TEST_F(PointLifeTest, SkipInputByStateOfTheMatch)
{
    const struct {
        const char *name;
        bool splitScreen, pressed, pointInPlay, over, leaving;
        float fade;
        Calls expected;
    } rows[] = {
        {"between points", false, true, false, false, false, 0.0f, {"default camera", "exit replay"}},
        {"no press", false, false, false, false, false, 0.0f, {}},
        {"split screen", true, true, false, false, false, 0.0f, {}},
        {"point in play", false, true, true, false, false, 0.0f, {}},
        {"match over, screen faded in", false, true, false, true, false, 0.6f, {"fade out"}},
        {"match over, still fading", false, true, false, true, false, 0.5f, {}},
        {"match over, already leaving", false, true, false, true, true, 0.6f, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Build(2, true);
        if (row.pointInPlay)
            m_State->PlayPoint();
        m_Host.m_SplitScreen = row.splitScreen;
        m_Host.m_Action1Down = row.pressed;
        m_Host.m_MatchOver = row.over;
        m_Host.m_LeavingCourt = row.leaving;
        m_Host.m_FadeLevel = row.fade;
        m_Host.m_Calls.clear();
        EXPECT_TRUE(m_State->ProcessSkipInput(0));
        EXPECT_EQ(m_Host.Only({"default camera", "exit replay", "fade out"}), row.expected);
    }
}

TEST_F(PointLifeTest, TheFrameStartsTheServersBounceAndPassesTheCameraFacing)
{
    m_State->PlayPoint();
    Player(0).m_WaitingToServe = true;
    // The server drops the ball to serve: seen, not yet in play.
    m_Ball.Launch(0, 0.0f, 1.0f, -1.0f, 0.0f, ceBOTTOM, -1, 0.9f, bst_NORMAL);
    Player(0).m_Calls.clear();
    m_Host.m_FacingNegativeZ = true;
    m_State->Process(1.0f / 60.0f);
    EXPECT_EQ(Player(0).m_Calls, (Calls{"bounce ball", "facing 0"}));
    EXPECT_FALSE(m_State->GetCameraFacing());

    // Once the serve is struck the ball is in play: no bounce is started.
    m_Ball.Launch(0, 5.0f, 30.0f, 0.0f, 0.0f, ceBOTTOM, 0, 0.9f, bst_SERVE);
    Player(0).m_Calls.clear();
    m_Host.m_FacingNegativeZ = false;
    m_State->Process(1.0f / 60.0f);
    EXPECT_EQ(Player(0).m_Calls, Calls{"facing 1"});

    // The scored practice passes the facing too; the tutorial does nothing.
    Build(7, true);
    Player(0).m_Calls.clear();
    m_State->Process(1.0f / 60.0f);
    EXPECT_TRUE(Player(0).m_Calls.empty());
}

TEST_F(PointLifeTest, PointFinishedTakesTheBallsHitterAndStopsTheLosersRuns)
{
    m_State->PlayPoint();
    m_Ball.Launch(2, 5.0f, 20.0f, 0.0f, 0.0f, ceTOP, -1, 0.9f, bst_NORMAL);
    Player(0).m_Running = true;
    Player(2).m_Running = true;
    Player(0).m_Calls.clear(), Player(2).m_Calls.clear();
    m_State->PointFinished(-1, -1, 0.0f);
    EXPECT_EQ(m_State->GetLastHitter(), 2);
    EXPECT_EQ(Player(0).m_Calls, Calls{"stopping"}); // team B's ball was in: A stops
    EXPECT_TRUE(Player(2).m_Calls.empty());

    // No hitter: nobody wins, so everyone running stops.
    Build(2, true);
    m_Ball.Reset();
    Player(0).m_Running = true;
    Player(2).m_Running = true;
    m_State->PointFinished(-1, 1, 0.0f);
    EXPECT_EQ(Player(0).m_Calls, Calls{"stopping"});
    EXPECT_EQ(Player(2).m_Calls, Calls{"stopping"});
}

TEST_F(PointLifeTest, RallyShotsCountOnlyWhileNoPointIsPending)
{
    m_State->PlayPoint();
    for (int i = 1; i <= 15; i++)
        EXPECT_EQ(m_State->CountRallyShot(), i);
    EXPECT_EQ(m_Host.CountPrefix("reaction "), 1); // the crowd takes to a long rally
    m_State->PointFinished(0, 1, 0.0f);
    EXPECT_EQ(m_State->CountRallyShot(), 15);
    EXPECT_FALSE(m_State->IsServeShot());
}

TEST_F(PointLifeTest, TournamentServeOrderTutorialStartAndQuietEnds)
{
    Build(2, true);
    m_Host.m_Variables = {{"WHICHTEAMSERVING", 1}, {"NEXTTEAMTOSERVE", 0}};
    m_State->SetGameMode(4);
    m_State->NewMatch();
    m_State->Start();
    EXPECT_EQ(m_State->GetScore().GetServingTeam(), 1);
    EXPECT_EQ(m_State->GetScore().GetReceivingTeam(), 0);
    EXPECT_EQ(m_State->GetTeamAtEnd(0), 0);
    EXPECT_EQ(m_State->GetServer(), &Player(2));
    EXPECT_TRUE(Has(m_Host.m_Calls, "ambience on"));
    EXPECT_EQ(m_Host.m_Ambience, 164);

    // Ends flip without the announcement: the players hear it quietly.
    Player(0).m_Calls.clear(), Player(2).m_Calls.clear();
    m_Host.m_Calls.clear();
    m_State->SwapEndsQuietly();
    EXPECT_EQ(m_State->GetTeamAtEnd(0), 1);
    EXPECT_EQ(Player(0).m_Calls, Calls{"quiet end 1"});
    EXPECT_EQ(Player(2).m_Calls, Calls{"quiet end 0"});
    EXPECT_EQ(m_State->GetTeam(0)->GetCourtEnd(), 1);
    EXPECT_TRUE(m_Host.m_Calls.empty());
    EXPECT_FALSE(m_State->HaveEndsChanged());

    Build(7, true);
    EXPECT_TRUE(m_State->IsMatchRunning());
    EXPECT_EQ(m_State->GetTeam(0)->GetCourtEnd(), 0);
    EXPECT_EQ(m_State->GetTeam(1)->GetCourtEnd(), -1);
    EXPECT_TRUE(Has(m_Host.m_Calls, "ambience off"));
    EXPECT_EQ(m_Host.m_Ambience, 0);
    m_State->PlayPoint(); // team 0 takes the ball, nothing else
    EXPECT_EQ(Player(0).m_Ball, &m_Ball);
    EXPECT_EQ(Player(2).m_Ball, nullptr);
    EXPECT_FALSE(m_State->IsPointInPlay());
}

TEST_F(PointLifeTest, OpponentsFaceTheSameIndexExceptInPractice)
{
    Build(2, false);
    m_State->SetOpponents();
    EXPECT_EQ(Player(0).m_Opponent, &Player(2));
    EXPECT_EQ(Player(3).m_Opponent, &Player(1));
    Build(1, true);
    m_State->SetOpponents();
    EXPECT_EQ(Player(0).m_Opponent, nullptr);
}

} // namespace
