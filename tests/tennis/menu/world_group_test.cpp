// The national-team cup: the draw, the simulated ties, skipped and played
// rubbers with their completion, the court choice, the end of the cup, the
// save names and the saved record with its checks.
#include "CupRecordEdits.h"
#include "FakeWorldGroupHost.h"
#include "GameRand.h"
#include "MenuTestFixture.h"
#include "WorldGroupTournament.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <iterator>
#include <vector>

namespace {

const char *kCupScript =
    "INT DCGAMEOVER\nINT DCHUMANWINNER\nINT DCSAVETOURNAMENT\nINT CHOSENCOURT\n"
    "SDEFINE SCOUNTRY1 \"Aro\"\nSDEFINE SCOUNTRY2 \"Bel\"\nSDEFINE SCOUNTRY3 \"Cor\"\nSDEFINE SCOUNTRY4 \"Dun\"\n"
    "SDEFINE SCOUNTRY5 \"Eta\"\nSDEFINE SCOUNTRY6 \"Fal\"\nSDEFINE SCOUNTRY7 \"Gor\"\nSDEFINE SCOUNTRY8 \"Hes\"\n"
    "SDEFINE SCOUNTRY9 \"Ilm\"\nSDEFINE SCOUNTRY10 \"Jor\"\nSDEFINE SCOUNTRY11 \"Kem\"\nSDEFINE SCOUNTRY12 \"Lir\"\n"
    "SDEFINE SCOUNTRY13 \"Mol\"\nSDEFINE SCOUNTRY14 \"Nar\"\nSDEFINE SCOUNTRY15 \"Osk\"\nSDEFINE SCOUNTRY16 \"Pel\"\n";

class WorldGroupTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ClearWorldGroupTournament();
        SetWorldGroupHost(&m_Host);
        ASSERT_TRUE(Load(kCupScript));
    }
    void TearDown() override
    {
        SetWorldGroupHost(nullptr);
        ClearWorldGroupTournament();
        MenuTest::TearDown();
    }
    SWorldGroupTournament &Cup() { return *GetWorldGroupTournament(); }
    // A cup whose current tie t is side0 against side1, the person playing country.
    SWorldGroupTie &Place(int country, int t, int side0, int side1, int home = 0)
    {
        Cup().m_Country = (int8_t)country;
        Cup().m_CurrentTie = (int8_t)t;
        Cup().m_Round = (int8_t)WorldGroupRound(t);
        for (int i = t + 1; i < WORLD_GROUP_TIES; i++)
            Cup().m_Ties[i].m_Country[0] = Cup().m_Ties[i].m_Country[1] = -1;
        SWorldGroupTie &tie = Cup().m_Ties[t];
        tie.m_Country[0] = (int8_t)side0;
        tie.m_Country[1] = (int8_t)side1;
        tie.m_HomeSide = (int8_t)home;
        return tie;
    }
    // The person's rubber played with these games (person first) and recorded.
    bool Play(std::vector<std::pair<int, int>> sets)
    {
        m_Host.m_Sets = sets;
        SetWorldGroupMatchInProgress(true);
        return RecordWorldGroupRubber();
    }
    std::vector<unsigned char> Bytes()
    {
        std::vector<unsigned char> bytes(WORLD_GROUP_RECORD_SIZE);
        WriteWorldGroupRecord(Cup(), bytes.data());
        return bytes;
    }

    FakeWorldGroupHost m_Host;
};

TEST_F(WorldGroupTest, DrawPlacesEveryCountryOnceInTheFirstRound)
{
    for (unsigned seed : {1u, 7u, 2024u}) {
        ClearWorldGroupTournament();
        GameSrand(seed);
        StartWorldGroupTournament(5);
        EXPECT_EQ(Cup().m_Country, 5);
        EXPECT_EQ(Cup().m_CurrentTie, 0);
        EXPECT_EQ(Cup().m_Round, 1);
        int seen[WORLD_GROUP_COUNTRIES] = {};
        for (int t = 0; t < 8; t++) {
            for (int s = 0; s < 2; s++)
                seen[Cup().m_Ties[t].m_Country[s]]++;
            EXPECT_TRUE(Cup().m_Ties[t].m_HomeSide == 0 || Cup().m_Ties[t].m_HomeSide == 1);
        }
        for (int c = 0; c < WORLD_GROUP_COUNTRIES; c++)
            EXPECT_EQ(seen[c], 1) << "seed " << seed << " country " << c;
        for (int t = 8; t < WORLD_GROUP_TIES; t++) {
            EXPECT_EQ(Cup().m_Ties[t].m_Country[0], -1);
            EXPECT_EQ(Cup().m_Ties[t].m_Country[1], -1);
        }
    }
    // The first tie from the same draws: pool index mod 16, then mod 15, then the low bit.
    GameSrand(7);
    int first = GameRand() % 16;
    int second = GameRand() % 15;
    int home = GameRand() & 1;
    ClearWorldGroupTournament();
    GameSrand(7);
    StartWorldGroupTournament(0);
    EXPECT_EQ(Cup().m_Ties[0].m_Country[0], first);
    EXPECT_EQ(Cup().m_Ties[0].m_Country[1], second < first ? second : second + 1);
    EXPECT_EQ(Cup().m_Ties[0].m_HomeSide, home);
    EXPECT_STREQ(GetWorldGroupShortName(15), "Pel");
    EXPECT_TRUE(IsWorldGroupStarted());
}

// The cup's rubbers play by their own rules; the person's own are kept aside
// once, before the first rubber's, and only they are put back: by the reset
// while a rubber's rules stand, never over rules the person set since.
TEST_F(WorldGroupTest, StartedCupIsKeptAndTheResetPutsOnlyThePersonsRulesBack)
{
    GameSrand(3);
    m_Host.m_SetsPerMatch = 5;
    m_Host.m_GamesPerSet = 2;
    StartWorldGroupTournament(4);
    std::vector<unsigned char> drawn = Bytes();
    ApplyWorldGroupRubberRules(3, 6);
    ApplyWorldGroupRubberRules(5, 6); // a second rubber keeps the person's rules aside, not the first rubber's
    StartWorldGroupTournament(9);     // a visit of the draw while a rubber's rules stand
    EXPECT_EQ(Bytes(), drawn);
    EXPECT_TRUE(AreWorldGroupRubberRulesApplied());
    SetWorldGroupMatchInProgress(true);
    m_Host.m_Calls.clear();
    ResetWorldGroupTournament();
    EXPECT_FALSE(IsWorldGroupStarted());
    EXPECT_FALSE(IsWorldGroupMatchInProgress());
    EXPECT_TRUE(IsWorldGroupPersonChoosingCourt());
    EXPECT_FALSE(AreWorldGroupRubberRulesApplied());
    EXPECT_EQ(m_Host.m_Calls, (std::vector<std::string>{"sets 5", "games 2"}));
    EXPECT_EQ(Bytes(), drawn);

    // Rules the person changes between cups stand: a reset with no rubber's rules changes nothing.
    StartWorldGroupTournament(9);
    EXPECT_EQ(Cup().m_Country, 9);
    m_Host.m_SetsPerMatch = 1;
    m_Host.m_GamesPerSet = 4;
    m_Host.m_Calls.clear();
    ResetWorldGroupTournament();
    RestoreWorldGroupPersonRules();
    EXPECT_TRUE(m_Host.m_Calls.empty());
    // Before any cup at all, too (nothing was ever kept aside).
    ClearWorldGroupTournament();
    ResetWorldGroupTournament();
    EXPECT_TRUE(m_Host.m_Calls.empty());
}

TEST_F(WorldGroupTest, SimulatedTieGoesToTheHomeSideForFourOfSixDraws)
{
    // Seeds whose first draw mod 6 is each value 0..5.
    unsigned seeds[6] = {};
    for (unsigned seed = 1, found = 0; found < 6; seed++) {
        GameSrand(seed);
        int c = GameRand() % 6;
        if (!seeds[c]) {
            seeds[c] = seed;
            found++;
        }
    }
    for (int home = 0; home < 2; home++) {
        for (int c = 0; c < 6; c++) {
            ClearWorldGroupTournament();
            Place(15, 3, 4, 9, home);
            GameSrand(seeds[c]);
            GameRand();
            int won = GameRand() % 3 + 3;
            int nextHome = GameRand() & 1;
            GameSrand(seeds[c]);
            EXPECT_TRUE(SimulateNextWorldGroupTie());
            int winner = c < 4 ? home : 1 - home;
            SCOPED_TRACE(testing::Message() << "home " << home << " draw " << c);
            EXPECT_EQ(Cup().m_Ties[3].m_Rubbers[winner], won);
            EXPECT_EQ(Cup().m_Ties[3].m_Rubbers[1 - winner], 5 - won);
            EXPECT_EQ(Cup().m_Ties[3].m_NextRubber, 0);
            EXPECT_EQ(Cup().m_Ties[9].m_Country[1], winner == 0 ? 4 : 9);
            EXPECT_EQ(Cup().m_Ties[9].m_HomeSide, nextHome);
            EXPECT_EQ(Cup().m_CurrentTie, 4);
        }
    }
}

TEST_F(WorldGroupTest, WholeCupSimulatesWithThePersonSkippingEveryRubber)
{
    GameSrand(11);
    StartWorldGroupTournament(6);
    while (Cup().m_CurrentTie < WORLD_GROUP_TIES) {
        if (SimulateNextWorldGroupTie())
            continue;
        int t = Cup().m_CurrentTie;
        for (int r = 0; r < 4; r++)
            EXPECT_FALSE(SkipWorldGroupRubber());
        EXPECT_TRUE(SkipWorldGroupRubber());
        EXPECT_EQ(Cup().m_CurrentTie, t + 1);
    }
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        const SWorldGroupTie &tie = Cup().m_Ties[t];
        EXPECT_EQ(tie.m_Rubbers[0] + tie.m_Rubbers[1], 5) << "tie " << t;
        EXPECT_GE(std::max(tie.m_Rubbers[0], tie.m_Rubbers[1]), 3);
        EXPECT_NE(tie.m_Country[0], -1);
    }
    EXPECT_EQ(Cup().m_Round, 4);
    EXPECT_EQ(Int("DCGAMEOVER"), 1);
    EXPECT_EQ(Int("DCHUMANWINNER"), 0);
    // Over: nothing moves and the end is announced again.
    m_Handler.SetVariableInt("DCGAMEOVER", 0);
    std::vector<unsigned char> over = Bytes();
    EXPECT_FALSE(SimulateNextWorldGroupTie());
    EXPECT_FALSE(SkipWorldGroupRubber());
    SetWorldGroupMatchInProgress(true);
    EXPECT_FALSE(RecordWorldGroupRubber());
    SetWorldGroupPersonChoosingCourt(false);
    ChooseWorldGroupCourt();
    EXPECT_EQ(Bytes(), over);
    EXPECT_EQ(Int("DCGAMEOVER"), 1);
}

TEST_F(WorldGroupTest, PersonWinningTheSemiFinalAndTheFinal)
{
    for (bool winFinal : {true, false}) {
        ClearWorldGroupTournament();
        Place(2, 13, 7, 2);
        Cup().m_Ties[14].m_Country[0] = 3;
        for (int r = 0; r < 3; r++)
            Play(r == WORLD_GROUP_DOUBLES ? std::vector<std::pair<int, int>>{{6, 0}, {6, 0}, {6, 0}}
                                          : std::vector<std::pair<int, int>>{{6, 0}, {6, 0}});
        SkipWorldGroupRubber();
        EXPECT_TRUE(SkipWorldGroupRubber());
        EXPECT_EQ(Cup().m_Ties[13].m_Rubbers[1], 3);
        EXPECT_EQ(Cup().m_CurrentTie, 14);
        EXPECT_EQ(Cup().m_Round, 4);
        EXPECT_EQ(Cup().m_Ties[14].m_Country[1], 2);
        EXPECT_FALSE(SimulateNextWorldGroupTie()); // the person's final
        for (int r = 0; r < 5; r++) {
            if (winFinal && r < 3)
                Play(r == WORLD_GROUP_DOUBLES ? std::vector<std::pair<int, int>>{{6, 1}, {6, 1}, {6, 1}}
                                              : std::vector<std::pair<int, int>>{{6, 1}, {6, 1}});
            else
                SkipWorldGroupRubber();
        }
        EXPECT_EQ(Cup().m_CurrentTie, 15);
        EXPECT_FALSE(SimulateNextWorldGroupTie());
        EXPECT_EQ(Int("DCGAMEOVER"), 1);
        EXPECT_EQ(Int("DCHUMANWINNER"), winFinal ? 1 : 0);
    }
}

TEST_F(WorldGroupTest, SkippedRubberIsLostInStraightSets)
{
    struct Case {
        int personSide, rubber, sets;
    } cases[] = {{0, 0, 2}, {1, 1, 2}, {0, 2, 3}, {1, 2, 3}};
    for (const Case &c : cases) {
        ClearWorldGroupTournament();
        SWorldGroupTie &tie = c.personSide == 0 ? Place(8, 0, 8, 1) : Place(8, 0, 1, 8);
        tie.m_NextRubber = (int8_t)c.rubber;
        tie.m_Rubber[c.rubber].m_Games[4][0] = 9; // sets past the skipped ones stay
        EXPECT_FALSE(SkipWorldGroupRubber());
        int h = c.personSide, o = 1 - h;
        const SWorldGroupRubber &rubber = tie.m_Rubber[c.rubber];
        EXPECT_EQ(rubber.m_Sets[h], 0);
        EXPECT_EQ(rubber.m_Sets[o], c.sets);
        for (int s = 0; s < 3; s++) {
            EXPECT_EQ(rubber.m_Games[s][h], 0);
            EXPECT_EQ(rubber.m_Games[s][o], s < c.sets ? 6 : 0) << "rubber " << c.rubber << " set " << s;
        }
        EXPECT_EQ(rubber.m_Games[4][0], 9);
        EXPECT_EQ(tie.m_Rubbers[o], 1);
        EXPECT_EQ(tie.m_NextRubber, c.rubber + 1);
    }
}

TEST_F(WorldGroupTest, PlayedRubberIsRecordedAndAnUnfinishedOneCompleted)
{
    using Sets = std::vector<std::pair<int, int>>;
    struct Case {
        const char *what;
        int rubber;
        Sets played;   // person first
        Sets recorded; // person first, sets 0..4
        int personSets, opponentSets;
        bool personWins;
        bool tieBreaks = true; // the person's rules: a set at 6-6 goes to a tie-break
    } cases[] = {
        // Left from the pause page before a game was won: recorded as a skipped rubber is.
        {"left before the first game", 0, {}, {{0, 6}, {0, 6}}, 0, 2, false},
        {"doubles left before the first game", 2, {}, {{0, 6}, {0, 6}, {0, 6}}, 0, 3, false},
        {"one set all, third unplayed", 0, {{6, 4}, {4, 6}}, {{6, 4}, {4, 6}, {0, 6}}, 1, 2, false},
        {"left at 5-3", 1, {{5, 3}}, {{5, 7}, {0, 6}}, 0, 2, false},
        {"left at 4-4", 3, {{6, 2}, {4, 4}}, {{6, 2}, {4, 6}, {0, 6}}, 1, 2, false},
        {"won on the set count", 3, {{6, 2}, {3, 6}, {7, 5}}, {{6, 2}, {3, 6}, {7, 5}}, 2, 1, true},
        {"lost on the set count", 0, {{2, 6}, {3, 6}}, {{2, 6}, {3, 6}}, 0, 2, false},
        {"doubles quit after two sets", 2, {{0, 6}, {1, 6}}, {{0, 6}, {1, 6}, {0, 6}}, 0, 3, false},
        {"doubles won in four", 2, {{6, 3}, {2, 6}, {7, 6}, {6, 4}}, {{6, 3}, {2, 6}, {7, 6}, {6, 4}}, 3, 1, true},
        // Left from the pause page while ahead: the set in play is nobody's, and the rubber is lost.
        {"left ahead 6-2 1-0", 0, {{6, 2}, {1, 0}}, {{6, 2}, {1, 6}, {0, 6}}, 1, 2, false},
        {"doubles left ahead two sets to one", 2, {{6, 1}, {2, 6}, {6, 0}, {3, 2}},
         {{6, 1}, {2, 6}, {6, 0}, {3, 6}, {0, 6}}, 2, 3, false},
        // A set left with six games on the board goes to the opponent by the games it still needed.
        {"left at 6-5", 1, {{6, 5}}, {{6, 7}, {0, 6}}, 0, 2, false},
        {"left at 5-6", 1, {{5, 6}}, {{5, 7}, {0, 6}}, 0, 2, false},
        {"left at 6-6", 3, {{6, 6}}, {{6, 7}, {0, 6}}, 0, 2, false},
        {"left at 6-6, no tie-breaks", 1, {{6, 6}}, {{6, 8}, {0, 6}}, 0, 2, false, false},
        {"left at 7-6, no tie-breaks", 0, {{7, 6}}, {{7, 9}, {0, 6}}, 0, 2, false, false},
        // The last set has no tie-break.
        {"last set left at 6-6", 3, {{6, 3}, {3, 6}, {6, 6}}, {{6, 3}, {3, 6}, {6, 8}}, 1, 2, false},
        {"last set won 8-6", 3, {{6, 3}, {3, 6}, {8, 6}}, {{6, 3}, {3, 6}, {8, 6}}, 2, 1, true},
        // A set that ran past the 127 games a count holds keeps its margin, two clear below it.
        {"a set won 130-128", 0, {{130, 128}, {6, 0}}, {{127, 125}, {6, 0}}, 2, 0, true, false},
        {"lost 262-264", 0, {{6, 2}, {262, 264}, {1, 6}}, {{6, 2}, {125, 127}, {1, 6}}, 1, 2, false, false},
        {"last set left at 300-300", 3, {{6, 3}, {3, 6}, {300, 300}}, {{6, 3}, {3, 6}, {125, 127}}, 1, 2, false, false},
        {"last set left at 126-127", 3, {{6, 3}, {3, 6}, {126, 127}}, {{6, 3}, {3, 6}, {125, 127}}, 1, 2, false, false},
    };
    for (int personSide = 0; personSide < 2; personSide++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", person on side " << personSide);
            ClearWorldGroupTournament();
            SWorldGroupTie &tie = personSide == 0 ? Place(10, 8, 10, 12) : Place(10, 8, 12, 10);
            tie.m_NextRubber = (int8_t)c.rubber;
            m_Host.m_TieBreak = c.tieBreaks;
            EXPECT_FALSE(Play(c.played));
            EXPECT_FALSE(IsWorldGroupMatchInProgress());
            EXPECT_EQ(Int("DCSAVETOURNAMENT"), 1);
            int h = personSide, o = 1 - h;
            const SWorldGroupRubber &rubber = tie.m_Rubber[c.rubber];
            for (int s = 0; s < WORLD_GROUP_SETS; s++) {
                std::pair<int, int> want = s < (int)c.recorded.size() ? c.recorded[s] : std::pair<int, int>{0, 0};
                EXPECT_EQ(rubber.m_Games[s][h], want.first) << "set " << s;
                EXPECT_EQ(rubber.m_Games[s][o], want.second) << "set " << s;
            }
            EXPECT_EQ(rubber.m_Sets[h], c.personSets);
            EXPECT_EQ(rubber.m_Sets[o], c.opponentSets);
            EXPECT_EQ(tie.m_Rubbers[h], c.personWins ? 1 : 0);
            EXPECT_EQ(tie.m_Rubbers[o], c.personWins ? 0 : 1);
        }
    }
}

TEST_F(WorldGroupTest, CourtChoice)
{
    struct Case {
        int person, chosen, court; // court -1: drawn from the group
    } cases[] = {{11, 0, 11}, {4, 0, -1}, {13, 1, 13}, {7, 2, 7}, {6, 3, 6}, {3, 3, -1}, {3, 4, 9}, {3, -1, 9}};
    for (const Case &c : cases) {
        ClearWorldGroupTournament();
        SWorldGroupTie &tie = Place(c.person, 2, c.person, 0);
        tie.m_Court = 9;
        SetWorldGroupPersonChoosingCourt(true);
        m_Handler.SetVariableInt("CHOSENCOURT", c.chosen);
        GameSrand(5);
        int drawn = gc_WorldGroupSurfaces[c.chosen & 3][GameRand() % 4];
        GameSrand(5);
        ChooseWorldGroupCourt();
        EXPECT_EQ(tie.m_Court, c.court < 0 ? drawn : c.court) << "person " << c.person << " chose " << c.chosen;
    }
    // Without the person's choice the opponent's country is the court, whichever side it is on.
    for (int personSide = 0; personSide < 2; personSide++) {
        ClearWorldGroupTournament();
        SWorldGroupTie &tie = personSide == 0 ? Place(1, 0, 1, 14) : Place(1, 0, 14, 1);
        ChooseWorldGroupCourt();
        EXPECT_EQ(tie.m_Court, 14);
    }
}

TEST_F(WorldGroupTest, SaveNamesCarryTheRoundPrefixAndTheTieNumber)
{
    struct Case {
        int tie;
        const char *name;
    } cases[] = {{0, "Kem, R1.0"}, {7, "Kem, R1.7"}, {9, "Kem, QF.9"}, {12, "Kem, SF.12"}, {14, "Kem, F.14"},
                 {15, "Kem, F.15"}};
    StartWorldGroupTournament(10);
    for (const Case &c : cases) {
        Cup().m_CurrentTie = (int8_t)c.tie;
        Cup().m_Round = (int8_t)WorldGroupRound(c.tie);
        char live[64], saved[64];
        std::vector<unsigned char> data(WORLD_GROUP_RECORD_SIZE);
        SaveWorldGroupTournament(live, sizeof live, data.data());
        GetWorldGroupSaveDisplayName(saved, sizeof saved, data.data());
        EXPECT_STREQ(live, c.name);
        EXPECT_STREQ(saved, c.name);
    }
    // A saved country outside the table names nobody; a small buffer is cut, not overrun.
    std::vector<unsigned char> data = Bytes();
    data[0] = 0x90;
    char name[8];
    GetWorldGroupSaveDisplayName(name, sizeof name, data.data());
    EXPECT_STREQ(name, ", F.15");
    data[0] = 10;
    GetWorldGroupSaveDisplayName(name, sizeof name, data.data());
    EXPECT_STREQ(name, "Kem, F.");
}

TEST_F(WorldGroupTest, RecordRoundTripsByteForByte)
{
    static_assert(WORLD_GROUP_RECORD_SIZE == 1129);
    GameSrand(21);
    StartWorldGroupTournament(2);
    while (SimulateNextWorldGroupTie()) {
    }
    Play({{6, 4}, {3, 6}, {7, 6}});
    SkipWorldGroupRubber();
    Cup().m_Ties[14].m_Reserved[1] = 0x5a;
    std::vector<unsigned char> bytes = Bytes();
    EXPECT_EQ(bytes[1], Cup().m_CurrentTie);
    EXPECT_EQ(bytes[4 + 75 * 14 + 6], 0x5a);
    ClearWorldGroupTournament();
    ASSERT_TRUE(LoadWorldGroupTournament(bytes.data()));
    EXPECT_TRUE(IsWorldGroupStarted());
    EXPECT_EQ(Bytes(), bytes);
}

TEST_F(WorldGroupTest, DamagedRecordIsRefusedAndTheCupInPlayKept)
{
    GameSrand(4);
    StartWorldGroupTournament(12);
    std::vector<unsigned char> good = Bytes();
    const size_t tie14 = 4 + 75 * 14;
    const size_t rubber4 = tie14 + 10 + 13 * 4;
    struct Case {
        const char *what;
        size_t offset;
        int value;
    } cases[] = {
        {"person's country 16", 0, 16},
        {"person's country -1", 0, -1},
        {"current tie 16", 1, 16},
        {"current tie -1", 1, -1},
        {"round not the current tie's", 2, 2},
        {"side 0 country 16", tie14 + 0, 16},
        {"side 1 country -2", tie14 + 1, -2},
        {"home side 2", tie14 + 2, 2},
        {"home side -1", tie14 + 2, -1},
        {"court 16", tie14 + 3, 16},
        {"court -1", tie14 + 3, -1},
        {"next rubber 6", tie14 + 4, 6},
        {"next rubber -1", tie14 + 4, -1},
        {"side 0 rubbers 6", tie14 + 8, 6},
        {"side 1 rubbers -1", tie14 + 9, -1},
        {"rubbers won of a tie to come", tie14 + 8, 5},
        {"set count -1", rubber4 + 1, -1},
        {"game count -128", rubber4 + 11, -128},
    };
    GameSrand(9);
    ResetWorldGroupTournament();
    StartWorldGroupTournament(1);
    std::vector<unsigned char> inPlay = Bytes();
    for (const Case &c : cases) {
        std::vector<unsigned char> bad = good;
        bad[c.offset] = (unsigned char)(int8_t)c.value;
        SetWorldGroupStarted(false);
        EXPECT_FALSE(LoadWorldGroupTournament(bad.data())) << c.what;
        EXPECT_FALSE(IsWorldGroupStarted()) << c.what;
        EXPECT_EQ(Bytes(), inPlay) << c.what;
    }
    EXPECT_TRUE(Contains("save refused"));
    // A reason about the whole record (the person's country, the current tie) names no tie.
    EXPECT_TRUE(Contains("save refused, country out of range\n")) << Output();
    EXPECT_FALSE(Contains("(tie -1)")) << Output();
    EXPECT_TRUE(LoadWorldGroupTournament(good.data()));
    EXPECT_EQ(Bytes(), good);
}

// The person wins every rubber up to the semi-final and skips from there:
// every record the cup holds on the way (after each simulated tie and each
// rubber: a tie half played, a round won, the person out, the cup over) is
// one its loader takes.
TEST_F(WorldGroupTest, EveryRecordTheCupComesToLoads)
{
    for (unsigned seed : {3u, 17u, 40u}) {
        ClearWorldGroupTournament();
        GameSrand(seed);
        StartWorldGroupTournament((int)seed % WORLD_GROUP_COUNTRIES);
        bool out = false, over = false, wonARound = false;
        for (int step = 0; step < 200 && !over; step++) {
            std::vector<unsigned char> bytes = Bytes();
            SWorldGroupTournament read;
            ASSERT_TRUE(ReadWorldGroupRecord(bytes.data(), &read)) << "seed " << seed << " step " << step << "\n"
                                                                   << Output();
            over = Cup().m_CurrentTie == WORLD_GROUP_TIES;
            if (over || SimulateNextWorldGroupTie())
                continue;
            const int t = Cup().m_CurrentTie;
            if (t < 12) {
                Play({{6, 2}, {6, 2}, {6, 2}});
                wonARound |= Cup().m_CurrentTie != t;
            } else if (SkipWorldGroupRubber()) {
                out = true;
            }
        }
        EXPECT_TRUE(over) << "seed " << seed;
        EXPECT_TRUE(out && wonARound) << "seed " << seed;
        std::vector<unsigned char> finished = Bytes();
        ClearWorldGroupTournament();
        EXPECT_TRUE(LoadWorldGroupTournament(finished.data()));
    }
}

// A record the cup could never have come to is refused with a log line that
// names what is wrong and where; the cup in play is kept. The record is a
// quarter-final the person reached and has just skipped a rubber of.
TEST_F(WorldGroupTest, ADrawTheCupCouldNeverHaveComeToIsRefused)
{
    GameSrand(8);
    StartWorldGroupTournament(9);
    while (Cup().m_CurrentTie < 8) {
        if (SimulateNextWorldGroupTie())
            continue;
        for (int r = 0; r < WORLD_GROUP_RUBBERS; r++)
            Play({{6, 1}, {6, 1}, {6, 1}});
    }
    while (SimulateNextWorldGroupTie()) {
    }
    ASSERT_LT(Cup().m_CurrentTie, 11) << "the person's quarter-final is not the last";
    SkipWorldGroupRubber();
    const std::vector<unsigned char> good = Bytes();
    const int t = Cup().m_CurrentTie;
    const size_t at = 4 + 75 * (size_t)t; // the person's tie
    auto tie = [](int n) { return 4 + 75 * (size_t)n; };
    // The first-round tie whose winner was not the person's opponent's feeder, and its loser's side.
    const SWorldGroupTie &first = Cup().m_Ties[0];
    const int loser0 = first.m_Rubbers[0] > first.m_Rubbers[1] ? 1 : 0;
    // The person's side of the current tie, the person's first-round tie and a computer's first-round tie.
    const int h = Cup().m_Ties[t].m_Country[0] == 9 ? 0 : 1, o = 1 - h;
    int personsFirst = 0, computers = 0;
    while (Cup().m_Ties[personsFirst].m_Country[0] != 9 && Cup().m_Ties[personsFirst].m_Country[1] != 9)
        personsFirst++;
    while (computers == personsFirst)
        computers++;
    const SWorldGroupTie &computer = Cup().m_Ties[computers];
    const int computerWinner = WorldGroupTieWinner(computer);
    auto named = [](const char *why, int n) { return std::string(why) + " (tie " + std::to_string(n) + ")"; };
    struct Case {
        const char *m_What;
        std::function<void(std::vector<unsigned char> &)> m_Edit;
        std::string m_Why;
    } cases[] = {
        {"the current tie moved past the person's undecided tie",
         [&](std::vector<unsigned char> &b) { b[1] = (unsigned char)(t + 1); },
         "decided tie's rubbers (tie " + std::to_string(t) + ")"},
        {"the person's country on both sides of its tie",
         [&](std::vector<unsigned char> &b) { b[at + 1] = b[at]; }, "not the winner of its tie"},
        {"a country on both sides of a first-round tie",
         [&](std::vector<unsigned char> &b) { b[tie(3) + 1] = b[tie(3)]; }, "first-round country (tie 3)"},
        {"a first-round tie's loser moved on",
         [&](std::vector<unsigned char> &b) { b[tie(8)] = (unsigned char)first.m_Country[loser0]; },
         "not the winner of its tie (tie 8)"},
        {"the final filled before its semi-finals",
         [&](std::vector<unsigned char> &b) { b[tie(14)] = b[at]; }, "not the winner of its tie (tie 14)"},
        {"a decided tie with no winner",
         [&](std::vector<unsigned char> &b) {
             b[tie(0) + 8] = 2;
             b[tie(0) + 9] = 2;
         },
         "decided tie's rubbers (tie 0)"},
        {"rubbers played in a tie still to come",
         [&](std::vector<unsigned char> &b) {
             b[tie(14) + 4] = 1;
             b[tie(14) + 8] = 1;
         },
         "rubbers of a tie to come (tie 14)"},
        {"every rubber of the current tie played",
         [&](std::vector<unsigned char> &b) {
             b[at + 4] = 5;
             b[at + 8] = 1;
             b[at + 9] = 4;
         },
         "rubbers all played"},
        {"a cup said to be over with ties still to play",
         [&](std::vector<unsigned char> &b) {
             b[1] = 15;
             b[2] = 4;
         },
         "decided tie's rubbers (tie " + std::to_string(t) + ")"},
        // Rubbers that do not add up.
        {"rubbers won 3-0 to the person, every rubber's sets against",
         [&](std::vector<unsigned char> &b) { EditRubbersWonAgainstTheirSets(b, at, h); },
         named("rubbers won not those its rubbers' sets give", t)},
        {"a rubber still to play holding sets 99 and games 120",
         [&](std::vector<unsigned char> &b) {
             b[at + 10 + 13] = 99;
             b[at + 10 + 13 + 2] = 120;
         },
         named("score of a rubber not played", t)},
        {"a rubber still to play holding a set of 6-0",
         [&](std::vector<unsigned char> &b) { b[at + 10 + 13 * 4 + 2 + 2 * 4 + h] = 6; }, named("score of a rubber not played", t)},
        {"a decided first-round tie of three rubbers",
         [&](std::vector<unsigned char> &b) {
             b[tie(computers) + 8 + computerWinner] = 3;
             b[tie(computers) + 8 + 1 - computerWinner] = 0;
         },
         named("decided tie's rubbers", computers)},
        {"a computer's tie with a rubber's score",
         [&](std::vector<unsigned char> &b) { b[tie(computers) + 10 + 13 * 3 + 2] = 6; },
         named("score of a rubber not played", computers)},
        {"the person's decided tie with its fifth rubber unplayed",
         [&](std::vector<unsigned char> &b) { b[tie(personsFirst) + 4] = 4; },
         named("person's decided tie with rubbers unplayed", personsFirst)},
        {"a game count no set can reach: 0-100",
         [&](std::vector<unsigned char> &b) { b[at + 10 + 2 + o] = 100; },
         named("rubber's sets and games no match ends at", t)},
    };
    // The cup in play: a new draw whose first tie the person's country 1 is not in.
    ResetWorldGroupTournament();
    for (unsigned seed = 9;; seed++) {
        ClearWorldGroupTournament();
        GameSrand(seed);
        StartWorldGroupTournament(1);
        if (Cup().m_Ties[0].m_Country[0] != 1 && Cup().m_Ties[0].m_Country[1] != 1)
            break;
    }
    const std::vector<unsigned char> inPlay = Bytes();
    for (const Case &c : cases) {
        std::vector<unsigned char> bad = good;
        c.m_Edit(bad);
        Lines().clear();
        SetWorldGroupStarted(false);
        EXPECT_FALSE(LoadWorldGroupTournament(bad.data())) << c.m_What;
        EXPECT_FALSE(IsWorldGroupStarted()) << c.m_What;
        EXPECT_EQ(Bytes(), inPlay) << c.m_What;
        EXPECT_TRUE(Contains("save refused, ") && Contains(c.m_Why)) << c.m_What << ": " << Output();
    }
    // Only the person's tie has rubbers played: the first tie's, the computer's in this draw, are refused.
    std::vector<unsigned char> early = inPlay;
    early[tie(0) + 4] = 1;
    early[tie(0) + 8] = 1;
    Lines().clear();
    EXPECT_FALSE(LoadWorldGroupTournament(early.data()));
    EXPECT_TRUE(Contains("rubbers of a tie without the person")) << Output();
    EXPECT_TRUE(LoadWorldGroupTournament(good.data()));
}

// A played rubber holds a score its match can end at, or be left at and
// completed for the other side: each set won at six to four or fewer, seven
// to five, seven-six by a tie-break (never in the last set), or two clear from
// six all where the set has no tie-break (tie-breaks on or off for the whole
// match), the sets won in order up to the sets that win and no set after. The
// score goes into the first rubber of the person's tie, which the other side
// won (its rubber is counted for it).
TEST_F(WorldGroupTest, APlayedRubberHoldsOnlyAScoreItsMatchCanEndAt)
{
    GameSrand(8);
    StartWorldGroupTournament(9);
    while (SimulateNextWorldGroupTie()) {
    }
    SkipWorldGroupRubber();
    const std::vector<unsigned char> good = Bytes();
    const size_t rubber = 4 + 75 * (size_t)Cup().m_CurrentTie + 10;
    const int h = Cup().m_Ties[Cup().m_CurrentTie].m_Country[0] == 9 ? 0 : 1, o = 1 - h;
    using Sets = std::vector<std::pair<int, int>>;
    struct Case {
        const char *m_What;
        Sets m_Games;            // the person's games first, set by set
        int m_PersonSets, m_OtherSets;
        bool m_Taken;
    } cases[] = {
        {"skipped", {{0, 6}, {0, 6}}, 0, 2, true},
        {"left at 6-6 with tie-breaks", {{6, 7}, {0, 6}}, 0, 2, true},
        {"left at 6-6 without", {{6, 8}, {0, 6}}, 0, 2, true},
        {"left at 7-6 without", {{7, 9}, {0, 6}}, 0, 2, true},
        {"left ahead 6-2 1-0", {{6, 2}, {1, 6}, {0, 6}}, 1, 2, true},
        {"last set left at 6-6", {{6, 3}, {3, 6}, {6, 8}}, 1, 2, true},
        {"lost with a tie-break won", {{5, 7}, {7, 6}, {4, 6}}, 1, 2, true},
        {"lost 12-14 without tie-breaks", {{3, 6}, {12, 14}}, 0, 2, true},
        // A game count is kept up to 127: a last set that went past it is kept two clear below it.
        {"a last set kept two clear below 127 games", {{4, 6}, {7, 6}, {125, 127}}, 1, 2, true},
        {"a set of 127-127", {{4, 6}, {7, 6}, {127, 127}}, 1, 2, false},
        {"a last set won by a tie-break", {{6, 3}, {3, 6}, {6, 7}}, 1, 2, false},
        {"a set after the match was won", {{0, 6}, {0, 6}, {0, 6}}, 0, 2, false},
        {"a tie-break and a set two clear from six all", {{6, 7}, {6, 8}}, 0, 2, false},
        {"a set of 0-9", {{0, 9}, {0, 6}}, 0, 2, false},
        {"a set of 4-7", {{4, 7}, {0, 6}}, 0, 2, false},
        {"a set still in play at 5-6", {{5, 6}, {0, 6}, {0, 6}}, 0, 2, false},
        {"a set not played before the sets that win", {{0, 0}, {0, 6}, {0, 6}}, 0, 2, false},
        {"set counts not the sets won", {{0, 6}, {0, 6}}, 1, 2, false},
        {"two sets won and none counted", {{0, 6}, {0, 6}}, 0, 0, false},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> edited = good;
        for (size_t at = rubber; at < rubber + 12; at++)
            edited[at] = 0;
        edited[rubber + h] = (unsigned char)c.m_PersonSets;
        edited[rubber + o] = (unsigned char)c.m_OtherSets;
        for (size_t k = 0; k < c.m_Games.size(); k++) {
            edited[rubber + 2 + 2 * k + h] = (unsigned char)c.m_Games[k].first;
            edited[rubber + 2 + 2 * k + o] = (unsigned char)c.m_Games[k].second;
        }
        Lines().clear();
        SWorldGroupTournament read;
        EXPECT_EQ(ReadWorldGroupRecord(edited.data(), &read), c.m_Taken) << c.m_What << ": " << Output();
        if (!c.m_Taken)
            EXPECT_TRUE(Contains("rubber's sets and games no match ends at")) << c.m_What << ": " << Output();
    }
    // The person's own win, counted for the other side.
    std::vector<unsigned char> won = good;
    won[rubber + h] = 2;
    won[rubber + o] = 0;
    won[rubber + 2 + h] = won[rubber + 4 + h] = 6;
    won[rubber + 2 + o] = won[rubber + 4 + o] = 0;
    Lines().clear();
    SWorldGroupTournament read;
    EXPECT_FALSE(ReadWorldGroupRecord(won.data(), &read));
    EXPECT_TRUE(Contains("rubbers won not those its rubbers' sets give")) << Output();
}

std::vector<unsigned char> ReadFixture(const char *name)
{
    std::ifstream in(std::string(OSTELIN_CUP_SAVES) + "/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WorldGroupTest, CommittedSaves)
{
    std::vector<unsigned char> valid = ReadFixture("valid_quarter_final");
    ASSERT_EQ(valid.size(), WORLD_GROUP_RECORD_SIZE);
    EXPECT_TRUE(LoadWorldGroupTournament(valid.data()));
    char name[64];
    GetWorldGroupSaveDisplayName(name, sizeof name, valid.data());
    EXPECT_STREQ(name, "Fal, QF.9");
    for (const char *damaged : {"damaged_country", "damaged_round"}) {
        std::vector<unsigned char> bad = ReadFixture(damaged);
        ASSERT_EQ(bad.size(), WORLD_GROUP_RECORD_SIZE) << damaged;
        EXPECT_FALSE(LoadWorldGroupTournament(bad.data())) << damaged;
        EXPECT_EQ(Bytes(), valid);
    }
}

// Writes the committed saves (the seeds of the fuzz target cup_save). Run by hand:
//   OSTELIN_CORPUS=tests/fuzz/corpus build/ci/tests/test_tennis_menu
//       --gtest_also_run_disabled_tests --gtest_filter='*WriteCupSaves'
TEST_F(WorldGroupTest, DISABLED_WriteCupSaves)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    // A draw that puts country 5 into tie 2 or 3, whose winner plays quarter-final 9.
    for (unsigned seed = 1;; seed++) {
        ClearWorldGroupTournament();
        GameSrand(seed);
        StartWorldGroupTournament(5);
        int t = 0;
        while (Cup().m_Ties[t].m_Country[0] != 5 && Cup().m_Ties[t].m_Country[1] != 5)
            t++;
        if (t == 2 || t == 3)
            break;
    }
    while (SimulateNextWorldGroupTie()) {
    }
    for (int r = 0; r < 5; r++) {
        if (r < 3)
            Play(r == WORLD_GROUP_DOUBLES ? std::vector<std::pair<int, int>>{{6, 3}, {4, 6}, {6, 3}, {6, 2}}
                                          : std::vector<std::pair<int, int>>{{7, 5}, {6, 4}});
        else
            SkipWorldGroupRubber();
    }
    while (SimulateNextWorldGroupTie()) {
    }
    ASSERT_EQ(Cup().m_CurrentTie, 9);
    std::vector<unsigned char> bytes = Bytes();
    auto write = [&](const char *name, const std::vector<unsigned char> &data) {
        std::filesystem::path path = std::filesystem::path(root) / "cup_save" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    };
    write("valid_quarter_final", bytes);
    std::vector<unsigned char> bad = bytes;
    bad[0] = 0x20;
    write("damaged_country", bad);
    bad = bytes;
    bad[2] = 3;
    write("damaged_round", bad);
}

} // namespace
