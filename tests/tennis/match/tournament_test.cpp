// The tournament draw: the seeded shuffle, winners moving on, computer
// matches settled by ratings or a coin toss, prize money, and the saved block
// with every out-of-range field refused and the state left as it was.
#include "FakeTournamentHost.h"
#include "GameRand.h"
#include "PakFixture.h"
#include "TraceCapture.h"
#include "Tournament.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using Block = std::vector<uint8_t>;

// Writes v into the record at byte `at`, little-endian, as the save holds its 32-bit fields.
void Put32(Block &b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + (size_t)i] = (uint8_t)((uint32_t)v >> (8 * i));
}

class TournamentTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        m_Tournament = std::make_unique<CTournament>();
        m_Tournament->SetHost(&m_Host);
        GameSrand(5);
    }

    Block Bytes() const
    {
        Block block(TOURNAMENT_STATE_SIZE);
        WriteTournamentState(m_Tournament->GetState(), block.data());
        return block;
    }

    bool HumanIn(const uint8_t *record) const
    {
        for (int place = 0; place < 4; place++)
            if (!(record[place] & DRAW_COMPUTER))
                return true;
        return false;
    }

    // Plays from the current match up to match `last`, the human winning
    // while humanWins says so; computer matches keep the draw's result.
    void PlayUntil(int last, const std::function<bool(int)> &humanWins)
    {
        for (;;) {
            int match = m_Tournament->GetTournamentMatchNumber();
            if (HumanIn(m_Tournament->GetMatchRecord(match))) {
                m_Host.m_WinningTeam = humanWins(match) ? 0 : 1;
                m_Tournament->EditState().m_MatchesPlayed++; // as the draw counts the person's matches
                m_Tournament->SetMatchResult(m_Tournament->TournamentGetMatchResult());
            } else if (match == TOURNAMENT_FINAL) {
                m_Tournament->SetMatchResult(0); // the final is the caller's to settle
            }
            m_Tournament->RecordTournamentMatchWinner();
            if (match >= last)
                return;
            m_Tournament->TournamentNextMatch();
        }
    }

    // A block in the middle of a tournament whose current match is not decided.
    Block MidTournament()
    {
        m_Tournament->InitTournament(3, 0);
        PlayUntil(9, [](int) { return true; });
        m_Tournament->TournamentNextMatch();
        m_Tournament->EditState().m_SavedSetsPerMatch = 3;
        m_Tournament->EditState().m_SavedGamesPerSet = 6;
        m_Tournament->EditState().m_Reserved[17] = 0xA5; // kept as read
        m_Tournament->BuildTournamentDrawNames();
        return Bytes();
    }

    FakeTournamentHost m_Host;
    std::unique_ptr<CTournament> m_Tournament;
};

TEST_F(TournamentTest, ANewDrawHoldsEveryPlayerOnceAndTheHumanNeverInMatchZero)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        GameSrand(seed);
        int t = (int)seed % TOURNAMENT_COUNT;
        m_Tournament->InitTournament(t, 0);
        int seen[TOURNAMENT_PLAYERS] = {};
        for (int match = 0; match < TOURNAMENT_MATCHES; match++) {
            const uint8_t *record = m_Tournament->GetMatchRecord(match);
            EXPECT_EQ(record[1], DRAW_EMPTY);
            EXPECT_EQ(record[3], DRAW_EMPTY);
            if (match >= 16) {
                EXPECT_EQ(record[0], DRAW_EMPTY);
                EXPECT_EQ(record[2], DRAW_EMPTY);
                continue;
            }
            for (uint8_t entry : {record[0], record[2]}) {
                ASSERT_NE(entry, DRAW_EMPTY) << "match " << match;
                int player = entry & DRAW_INDEX;
                seen[player]++;
                EXPECT_EQ((entry & DRAW_COMPUTER) != 0, player != TOURNAMENT_HUMAN);
                EXPECT_FALSE(entry & DRAW_WINNER);
                if (match == 0) {
                    EXPECT_NE(player, TOURNAMENT_HUMAN) << "seed " << seed;
                }
            }
        }
        for (int player = 0; player < TOURNAMENT_PLAYERS; player++)
            EXPECT_EQ(seen[player], 1) << "player " << player << " seed " << seed;
        EXPECT_EQ(m_Tournament->GetState().m_Tournament, t);
    }
    EXPECT_EQ(m_Host.m_Variables["MATCHNUM"], 0);
}

TEST_F(TournamentTest, AnEmptyDrawIsNamedUndecidedAndLeavesOtherDrawsAlone)
{
    m_Tournament->InitTournament(2, 0);
    Block before = Bytes();
    m_Host.m_Series = true;
    m_Tournament->InitTournament(5, 1);
    const STournamentState &s = m_Tournament->GetState();
    for (int match = 0; match < TOURNAMENT_MATCHES; match++) {
        for (int place = 0; place < 4; place++)
            EXPECT_EQ(s.m_Draws[5][match][place], DRAW_EMPTY);
        EXPECT_STREQ(s.m_LineNames[match][0], "TO BE DECIDED");
        EXPECT_STREQ(s.m_LineNames[match][1], "TO BE DECIDED");
    }
    EXPECT_EQ(memcmp(s.m_Draws[2], before.data() + 2920 + 2 * 124, 124), 0);
    EXPECT_FALSE(m_Host.m_Series);
    // Nothing moves on from an empty draw: an empty place is never a winner.
    for (int i = 0; i < 20; i++)
        m_Tournament->TournamentNextMatch();
    for (int match = 0; match < TOURNAMENT_MATCHES; match++)
        EXPECT_EQ(m_Tournament->GetMatchRecord(match)[0], DRAW_EMPTY) << match;
}

TEST_F(TournamentTest, WinnersMoveOnAndPrizeMoneyFollowsTheRoundsWon)
{
    m_Tournament->InitTournament(3, 0);
    PlayUntil(TOURNAMENT_FINAL, [](int) { return true; });
    const STournamentState &s = m_Tournament->GetState();
    EXPECT_TRUE(m_Tournament->IsFinished());
    EXPECT_EQ(s.m_Round, 4);
    EXPECT_EQ(m_Tournament->GetResultPlayer(), TOURNAMENT_HUMAN);
    EXPECT_EQ(s.m_TotalWinnings[TOURNAMENT_HUMAN], 500000); // half the fund for the final
    for (int32_t current : s.m_Winnings)
        EXPECT_EQ(current, 0); // banked
    // Each match's winner, without its mark, is a side of the next round's match.
    for (int match = 0; match < TOURNAMENT_FINAL; match++) {
        const uint8_t *record = m_Tournament->GetMatchRecord(match);
        int side = (record[0] & DRAW_WINNER) ? 0 : 1;
        ASSERT_TRUE(record[2 * side] & DRAW_WINNER) << match;
        int first = match < 16 ? 0 : match < 24 ? 16 : match < 28 ? 24 : 28;
        int target = (match < 16 ? 16 : match < 24 ? 24 : match < 28 ? 28 : 30) + (match - first) / 2;
        const uint8_t *next = m_Tournament->GetMatchRecord(target);
        EXPECT_EQ(next[((match - first) % 2) * 2] & ~DRAW_WINNER, record[2 * side] & ~DRAW_WINNER) << match;
    }
    // A first-round loser gets nothing; the runner-up keeps the semi-final share.
    const uint8_t *first = m_Tournament->GetMatchRecord(0);
    int loser = (first[0] & DRAW_WINNER) ? first[2] & DRAW_INDEX : first[0] & DRAW_INDEX;
    EXPECT_EQ(s.m_TotalWinnings[loser], 0);
    const uint8_t *final = m_Tournament->GetMatchRecord(TOURNAMENT_FINAL);
    int runnerUp = (final[0] & DRAW_INDEX) == TOURNAMENT_HUMAN ? final[2] & DRAW_INDEX : final[0] & DRAW_INDEX;
    EXPECT_EQ(s.m_TotalWinnings[runnerUp], 200000);
    // Totals carry into the next tournament; nothing moves past the final.
    m_Tournament->TournamentNextMatch();
    EXPECT_EQ(m_Tournament->GetTournamentMatchNumber(), TOURNAMENT_FINAL);
    m_Tournament->InitTournament(4, 0);
    EXPECT_EQ(m_Tournament->GetState().m_TotalWinnings[TOURNAMENT_HUMAN], 500000);
}

TEST_F(TournamentTest, TheHumansLossIsRecordedForTheOtherSide)
{
    m_Tournament->InitTournament(0, 0);
    PlayUntil(15, [](int) { return false; });
    EXPECT_EQ(m_Tournament->GetState().m_Winnings[TOURNAMENT_HUMAN], 0);
    EXPECT_NE(m_Tournament->GetResultPlayer(), TOURNAMENT_HUMAN);
    EXPECT_GE(m_Tournament->GetResultPlayer(), 0);
    PlayUntil(TOURNAMENT_FINAL, [](int) { return false; });
    EXPECT_EQ(m_Tournament->GetState().m_TotalWinnings[TOURNAMENT_HUMAN], 0);
}

// A computer match of players 3 (side A) and 4 (side B): the first roll
// picks the surface or the ratings, equal values take a second roll.
TEST_F(TournamentTest, ComputerMatchesAreSettledByRatingsOrACoinToss)
{
    struct Case {
        const char *m_What;
        int m_Court;
        float m_Grass[2], m_Clay[2], m_Smash[2]; // sides A and B
        // Expected result from the two rolls.
        std::function<int(int, int)> m_Expected;
    } cases[] = {
        {"all equal: coin toss", 0, {1, 1}, {1, 1}, {1, 1}, [](int, int toss) { return toss % 2; }},
        {"stronger B, level surface", 1, {1, 1}, {1, 1}, {1, 2}, [](int roll, int toss) { return roll % 2 ? toss % 2 : 1; }},
        {"grass favours A, B stronger", 0, {3, 1}, {1, 1}, {1, 2}, [](int roll, int) { return roll % 2 ? 0 : 1; }},
        {"clay court reads CLAY", 1, {3, 1}, {1, 3}, {1, 1}, [](int roll, int toss) { return roll % 2 ? 1 : toss % 2; }},
        {"unknown surface: ratings only", 10, {0, 9}, {0, 9}, {2, 1}, [](int, int) { return 0; }},
    };
    for (const Case &c : cases) {
        m_Host.m_Variables["COURTID"] = c.m_Court;
        for (int side = 0; side < 2; side++) {
            float *ratings = m_Host.m_Roster[(size_t)(3 + side)].m_Attributes;
            ratings[ATTR_GRASS] = c.m_Grass[side];
            ratings[ATTR_CLAY] = c.m_Clay[side];
            ratings[ATTR_SMASH] = c.m_Smash[side];
        }
        for (unsigned seed = 1; seed <= 30; seed++) {
            m_Tournament->InitTournament(1, 1);
            uint8_t *record = m_Tournament->EditState().m_Draws[1][1];
            record[0] = 3 | DRAW_COMPUTER;
            record[2] = 4 | DRAW_COMPUTER;
            // The rolls come from the tournament's own state, by the game's generator rule.
            GameSrand(seed);
            int roll = GameRand(), toss = GameRand();
            GameSrand(seed + 1000); // the running generator plays no part
            m_Tournament->SetComputerRandState(seed);
            m_Tournament->TournamentNextMatch();
            EXPECT_EQ(m_Tournament->GetMatchResult(), c.m_Expected(roll, toss)) << c.m_What << " seed " << seed;
        }
    }
}

TEST_F(TournamentTest, TheFinalIsNeverSettledByTheDraw)
{
    m_Tournament->InitTournament(6, 1);
    STournamentState &s = m_Tournament->EditState();
    s.m_Match = 29;
    s.m_Round = 3;
    s.m_Draws[6][28][0] = 1 | DRAW_COMPUTER | DRAW_WINNER;
    s.m_Draws[6][28][2] = 2 | DRAW_COMPUTER;
    s.m_Draws[6][29][0] = 5 | DRAW_COMPUTER;
    s.m_Draws[6][29][2] = 6 | DRAW_COMPUTER | DRAW_WINNER;
    m_Tournament->SetMatchResult(7);
    GameSrand(11);
    int expectedNext = GameRand();
    GameSrand(11);
    m_Tournament->TournamentNextMatch();
    EXPECT_EQ(m_Tournament->GetTournamentMatchNumber(), TOURNAMENT_FINAL);
    EXPECT_EQ(s.m_Round, 4);
    EXPECT_EQ(m_Tournament->GetMatchResult(), 7);
    EXPECT_EQ(GameRand(), expectedNext); // no roll taken
    const uint8_t *final = m_Tournament->GetMatchRecord(TOURNAMENT_FINAL);
    EXPECT_EQ(final[0], 1 | DRAW_COMPUTER);
    EXPECT_EQ(final[2], 6 | DRAW_COMPUTER);
}

TEST_F(TournamentTest, PrizeSharesByRound)
{
    struct Case {
        uint32_t m_Fund;
        int32_t m_Shares[6];
    } cases[] = {
        {1000000, {10000, 17500, 75000, 200000, 500000, 0}},
        {3, {0, 0, 0, 0, 1, 0}},
        {4000000000u, {40000000, 70000000, 300000000, 800000000, 2000000000, 0}}, // no wrap at x 20
    };
    for (const Case &c : cases) {
        m_Host.m_Fund = c.m_Fund;
        for (int round = 0; round < 6; round++)
            EXPECT_EQ(m_Tournament->GetPrizeShare(round), c.m_Shares[round]) << c.m_Fund << " round " << round;
    }
}

TEST_F(TournamentTest, DrawNamesAndQuarterFlag)
{
    m_Tournament->InitTournament(3, 0);
    PlayUntil(0, [](int) { return true; });
    m_Tournament->BuildTournamentDrawNames();
    const STournamentState &s = m_Tournament->GetState();
    const uint8_t *record = m_Tournament->GetMatchRecord(0);
    EXPECT_EQ(s.m_LineNames[0][0], "P" + std::to_string(record[0] & DRAW_INDEX));
    EXPECT_EQ(s.m_LineWinner[0][0] + s.m_LineWinner[0][1], 1);
    EXPECT_STREQ(s.m_LineNames[20][0], "TO BE DECIDED");
    m_Tournament->EditState().m_Match = 8;
    EXPECT_FALSE(m_Tournament->IsPastEighthMatch());
    m_Tournament->EditState().m_QuarterFlag = 1;
    EXPECT_TRUE(m_Tournament->IsPastEighthMatch());
}

TEST_F(TournamentTest, SaveDataDescribesTheTournamentWithinItsBuffer)
{
    Block block = MidTournament();
    Block saved(TOURNAMENT_STATE_SIZE);
    char description[64];
    ASSERT_TRUE(m_Tournament->GetTournamentSaveData(description, sizeof(description), saved.data(), saved.size()));
    int32_t money = m_Tournament->GetState().m_TotalWinnings[31] + m_Tournament->GetState().m_Winnings[31];
    EXPECT_EQ(std::string(description), "HARBOUR OPEN, FIRST ROUND, MATCH 1, $" + std::to_string(money));
    char small[12];
    memset(small, 'z', sizeof(small));
    m_Tournament->GetTournamentSaveData(small, 10, saved.data(), saved.size());
    EXPECT_STREQ(small, "HARBOUR O");
    EXPECT_EQ(small[10], 'z');
    EXPECT_FALSE(m_Tournament->GetTournamentSaveData(description, sizeof(description), saved.data(), 100));
}

TEST_F(TournamentTest, ASavedBlockRoundTripsByteForByte)
{
    Block block = MidTournament();
    STournamentState read;
    const uint32_t funds[TOURNAMENT_COUNT] = {m_Host.m_Fund, m_Host.m_Fund, m_Host.m_Fund, m_Host.m_Fund, m_Host.m_Fund,
                                              m_Host.m_Fund, m_Host.m_Fund, m_Host.m_Fund, m_Host.m_Fund, m_Host.m_Fund};
    ASSERT_TRUE(ReadTournamentState(block.data(), block.size(), funds, &read));
    Block again(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(read, again.data());
    EXPECT_EQ(again, block);

    CTournament loaded;
    FakeTournamentHost host;
    loaded.SetHost(&host);
    ASSERT_TRUE(loaded.LoadTournament(block.data(), block.size()));
    WriteTournamentState(loaded.GetState(), again.data());
    EXPECT_EQ(again, block);
    EXPECT_EQ(host.m_Variables["COURTID"], 3);
    EXPECT_EQ(host.m_Variables["CONTINUE"], 0);
    EXPECT_EQ(host.m_CareerState, -1);
    EXPECT_EQ(host.m_MenuFlagsReset, 1);
    EXPECT_EQ(host.m_Sets, 3);
    EXPECT_TRUE(host.m_WroteBack);
    EXPECT_EQ(loaded.GetTournamentMatchNumber(), read.m_Match);
}

TEST_F(TournamentTest, LoadingMovesOnFromADecidedMatchAndFinishesAtTheFinal)
{
    MidTournament();
    const int match = m_Tournament->GetTournamentMatchNumber();
    PlayUntil(match, [](int) { return true; }); // the current match decided, as a save after it holds it
    Block block = Bytes();
    ASSERT_TRUE(m_Tournament->LoadTournament(block.data(), block.size()));
    EXPECT_EQ(m_Tournament->GetTournamentMatchNumber(), match + 1);

    // The last tournament of the ten played to its final.
    m_Tournament->InitTournament(9, 0);
    PlayUntil(TOURNAMENT_FINAL, [](int) { return true; });
    m_Tournament->EditState().m_SavedSetsPerMatch = 3;
    m_Tournament->EditState().m_SavedGamesPerSet = 6;
    Block final = Bytes();
    CTournament loaded;
    loaded.SetHost(&m_Host);
    ASSERT_TRUE(loaded.LoadTournament(final.data(), final.size()));
    EXPECT_TRUE(loaded.IsFinished());
    EXPECT_EQ(m_Host.m_FinishedFlags, 1);
    EXPECT_TRUE(m_Host.m_Series);
}

// Every block the draw screens save loads again: the save point after the
// start, after each of the person's matches (won up to a round, then lost,
// or won to the final), and after a load has moved on from one, up to the
// tournament's end, where the round is the final's.
TEST_F(TournamentTest, EveryBlockTheTournamentSavesLoads)
{
    for (unsigned seed : {2u, 9u, 31u}) {
        for (int lastWon : {0, 2, 5}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", matches won " + std::to_string(lastWon));
            GameSrand(seed);
            CTournament t;
            t.SetHost(&m_Host);
            t.InitTournament((int)seed % TOURNAMENT_COUNT, 0);
            t.SetPersonPlayer((int)seed % TOURNAMENT_PLAYERS);
            auto loads = [this, &t](const char *when) {
                Block block(TOURNAMENT_STATE_SIZE);
                STournamentState state = t.GetState();
                state.m_SavedSetsPerMatch = 3;
                state.m_SavedGamesPerSet = 6;
                WriteTournamentState(state, block.data());
                CTournament other;
                other.SetHost(&m_Host);
                EXPECT_TRUE(other.LoadTournament(block.data(), block.size())) << when << ": " << Output();
            };
            t.PlayComputerMatches();
            loads("started");
            for (int won = 0; t.IsPersonToPlay(); won++) {
                m_Host.m_WinningTeam = won < lastWon ? 0 : 1;
                Block saved(TOURNAMENT_STATE_SIZE);
                ASSERT_TRUE(t.RecordPersonMatch(nullptr, 0, saved.data(), saved.size()));
                CTournament other;
                other.SetHost(&m_Host);
                EXPECT_TRUE(other.LoadTournament(saved.data(), saved.size())) << "after a match: " << Output();
                if (t.GetTournamentMatchNumber() < TOURNAMENT_FINAL)
                    t.TournamentNextMatch();
                loads("moved on");
                t.PlayComputerMatches();
                loads("computer's matches played");
            }
            EXPECT_TRUE(t.IsFinished());
            EXPECT_EQ(t.GetState().m_Round, 4);
        }
    }
}

// A total of prizes near the most a total holds, loaded and added to by a
// won final, stays at that most, and the save after the final loads again.
TEST_F(TournamentTest, ATotalNearTheMostStaysThereAndTheNextSaveLoads)
{
    m_Tournament->InitTournament(2, 0);
    m_Tournament->EditState().m_TotalWinnings[TOURNAMENT_HUMAN] = INT32_MAX - 1147; // a sum of prizes (2500 x 858,993)
    m_Tournament->EditState().m_SavedSetsPerMatch = 3;
    m_Tournament->EditState().m_SavedGamesPerSet = 6;
    const Block start = Bytes();
    ASSERT_TRUE(m_Tournament->LoadTournament(start.data(), start.size())) << Output();
    PlayUntil(TOURNAMENT_FINAL, [](int) { return true; });
    ASSERT_TRUE(m_Tournament->IsFinished());
    EXPECT_EQ(m_Tournament->GetState().m_TotalWinnings[TOURNAMENT_HUMAN], INT32_MAX);
    const Block saved = Bytes();
    CTournament loaded;
    loaded.SetHost(&m_Host);
    EXPECT_TRUE(loaded.LoadTournament(saved.data(), saved.size())) << Output();
}

// Each field that indexes or prints is checked; a refused block changes nothing.
TEST_F(TournamentTest, InvalidSavedFieldsAreRefused)
{
    Block valid = MidTournament();
    const size_t draw = 2920 + 3 * 124;
    ASSERT_EQ(valid[3], 10);
    // A first-round computer player after the current match, and the loser of match 0.
    int other = 11;
    while (!(valid[draw + 4 * (size_t)other] & DRAW_COMPUTER))
        other++;
    const uint8_t loser0 = valid[draw + ((valid[draw] & DRAW_WINNER) ? 2 : 0)];
    const uint8_t winner0 = valid[draw + ((valid[draw] & DRAW_WINNER) ? 0 : 2)];
    struct Case {
        const char *m_What;
        std::function<void(Block &)> m_Damage;
        const char *m_Why;
    } cases[] = {
        {"tournament 10", [](Block &b) { b[1] = 10; }, "tournament"},
        {"round 5", [](Block &b) { b[2] = 5; }, "round"},
        {"match 31", [](Block &b) { b[3] = 31; }, "match"},
        {"entry index 32", [](Block &b) { b[2920 + 3 * 124 + 5] = 0x20; }, "draw entry"},
        {"entry 63 as computer", [](Block &b) { b[2920 + 3 * 124 + 40] = 0xBF; }, "draw entry"},
        {"bad entry in another draw", [](Block &b) { b[2920 + 9 * 124 + 123] = 0x7F; }, "draw entry"},
        {"matches played -1", [&](Block &b) { Put32(b, 4168, -1); }, "matches played"},
        {"matches played 32", [&](Block &b) { Put32(b, 4168, 32); }, "matches played"},
        {"sets 0", [&](Block &b) { Put32(b, 4172, 0); }, "sets per match"},
        {"sets 6", [&](Block &b) { Put32(b, 4172, 6); }, "sets per match"},
        // Best of two or of four: the Options page offers one, three or five.
        {"sets 2", [&](Block &b) { Put32(b, 4172, 2); }, "sets per match"},
        {"sets 4", [&](Block &b) { Put32(b, 4172, 4); }, "sets per match"},
        // A set of -2 games never ends; -1 ends after a game; the extremes overflow.
        {"games -2", [&](Block &b) { Put32(b, 4176, -2); }, "games per set"},
        {"games -1", [&](Block &b) { Put32(b, 4176, -1); }, "games per set"},
        {"games 0", [&](Block &b) { Put32(b, 4176, 0); }, "games per set"},
        {"games 7", [&](Block &b) { Put32(b, 4176, 7); }, "games per set"},
        {"games INT_MAX", [&](Block &b) { Put32(b, 4176, INT32_MAX); }, "games per set"},
        {"games INT_MIN", [&](Block &b) { Put32(b, 4176, INT32_MIN); }, "games per set"},
        {"result 2", [&](Block &b) { Put32(b, 4180, 2); }, "result"},
        {"result -1", [&](Block &b) { Put32(b, 4180, -1); }, "result"},
        {"person's player 33", [](Block &b) { b[2802] = 33; }, "person's player"},
        {"unterminated name", [](Block &b) { memset(b.data() + 260 + 40 * 7, 'A', 40); }, "name"},
        {"short block", [](Block &b) { b.pop_back(); }, "is 4183 bytes, not 4184"},
        {"long block", [](Block &b) { b.push_back(0); }, "is 4185 bytes, not 4184"},
        // A draw the tournament could never have come to (the draw of tournament 3; match 10 is current).
        {"the person twice in the first round", [&](Block &b) { b[draw + 4 * (size_t)other] = TOURNAMENT_HUMAN; },
         "first-round player"},
        {"a player on a side's second place", [&](Block &b) { b[draw + 4 * 12 + 1] = b[draw + 4 * 13]; },
         "first-round player"},
        {"the final's round over the first round", [](Block &b) { b[2] = 4; }, "round not the current match's"},
        {"a computer player without its mark", [&](Block &b) { b[draw + 4 * (size_t)other] &= 0x7F; },
         "computer mark"},
        {"both sides of a match won", [&](Block &b) { b[draw + 2] |= DRAW_WINNER, b[draw] |= DRAW_WINNER; },
         "both sides marked winner"},
        {"a match before the current one undecided", [&](Block &b) { b[draw + 4 * 5] &= 0xBF, b[draw + 4 * 5 + 2] &= 0xBF; },
         "match before the current one undecided"},
        {"a match after the current one decided", [&](Block &b) { b[draw + 4 * 12] |= DRAW_WINNER; },
         "match after the current one decided"},
        {"a loser moved on", [&](Block &b) { b[draw + 4 * 16] = loser0; }, "not the winner of the match before"},
        {"a quarter-final filled before its second round", [&](Block &b) { b[draw + 4 * 24] = b[draw + 4 * 16]; },
         "not the winner of the match before"},
        // Counts the game never writes: the draw counts one match a round the
        // person reached, and pays each winner the prize of the last round won.
        {"matches played 31", [&](Block &b) { Put32(b, 4168, 31); }, "matches played not the person's matches decided"},
        {"matches played past the round", [&](Block &b) { Put32(b, 4168, 2); }, "matches played not the person's"},
        {"no match played after the person's", [&](Block &b) { Put32(b, 4168, 0); }, "matches played not the person's"},
        {"the person's winnings -1", [&](Block &b) { Put32(b, 256, -1); }, "winnings not the prize of the rounds won"},
        {"a first-round winner paid the second round's prize",
         [&](Block &b) { Put32(b, 132 + 4 * (size_t)(winner0 & DRAW_INDEX), 17500); }, "winnings not the prize"},
        {"a first-round loser paid what no round pays", [&](Block &b) { Put32(b, 132 + 4 * (size_t)(loser0 & DRAW_INDEX), 1); },
         "winnings not the prize"},
        {"a total of -1", [&](Block &b) { Put32(b, 4 + 4 * 7, -1); }, "total winnings not a sum of prizes"},
        {"a total no prizes add up to", [&](Block &b) { Put32(b, 4 + 4 * 7, 12345); }, "total winnings not a sum"},
        {"a total below the smallest prize", [&](Block &b) { Put32(b, 4 + 4 * 7, 5000); }, "total winnings not a sum"},
    };
    Block state = Bytes();
    for (const Case &c : cases) {
        Block damaged = valid;
        c.m_Damage(damaged);
        Lines().clear();
        EXPECT_FALSE(m_Tournament->LoadTournament(damaged.data(), damaged.size())) << c.m_What;
        EXPECT_EQ(Bytes(), state) << c.m_What;
        EXPECT_NE(Output().find(c.m_Why), std::string::npos) << c.m_What << ": " << Output();
    }
    EXPECT_EQ(m_Host.m_CareerState, 0); // nothing of the menus was touched either
    // What the game does write: a prize left from a tournament given up to a
    // player without a win in this draw, and totals of prizes.
    Block kept = valid;
    Put32(kept, 132 + 4 * (size_t)(loser0 & DRAW_INDEX), 500000);
    Put32(kept, 4 + 4 * 7, 10000 + 17500 + 500000);
    Put32(kept, 4 + 4 * 31, 3 * 200000);
    EXPECT_TRUE(m_Tournament->LoadTournament(kept.data(), kept.size())) << Output();
}

// Each tournament pays from its own fund. A winner in this draw holds this
// tournament's share of his last round won; a player without a win here may
// hold a share of any tournament's fund (left from one given up), and a total
// adds up shares of every fund.
TEST_F(TournamentTest, WinningsAreCheckedAgainstEachTournamentsOwnFund)
{
    const Block valid = MidTournament(); // tournament 3, saved with a fund of 1,000,000
    m_Host.m_FundOf = {{3, 1000000}};
    m_Host.m_Fund = 300; // the others' shares, 3 5 22 60 150, are not sums of this one's (of 2,500s)
    const size_t draw = 2920 + 3 * 124;
    const size_t loser0 = valid[draw + ((valid[draw] & DRAW_WINNER) ? 2 : 0)] & DRAW_INDEX;
    const size_t winner0 = valid[draw + ((valid[draw] & DRAW_WINNER) ? 0 : 2)] & DRAW_INDEX;
    struct Case {
        const char *m_What;
        std::function<void(Block &)> m_Edit;
        bool m_Loads;
    } cases[] = {
        {"as saved: a first-round winner holding this tournament's first-round share", [](Block &) {}, true},
        {"a first-round winner holding another tournament's first-round share",
         [&](Block &b) { Put32(b, 132 + 4 * winner0, 3); }, false},
        {"a player without a win here holding another tournament's winner's share",
         [&](Block &b) { Put32(b, 132 + 4 * loser0, 150); }, true},
        {"a total of this tournament's first-round share and another's winner's share",
         [&](Block &b) { Put32(b, 4 + 4 * 7, 10000 + 150); }, true},
    };
    for (const Case &c : cases) {
        Block block = valid;
        c.m_Edit(block);
        Lines().clear();
        EXPECT_EQ(c.m_Loads, m_Tournament->LoadTournament(block.data(), block.size())) << c.m_What << ": " << Output();
    }
}

// Every rule the Options page offers loads, and becomes the match's.
TEST_F(TournamentTest, EveryRuleTheOptionsOfferLoads)
{
    Block valid = MidTournament();
    for (int sets : {1, 3, 5}) {
        for (int games = 1; games <= 6; games++) {
            Block block = valid;
            for (int i = 0; i < 4; i++) {
                block[4172 + (size_t)i] = (uint8_t)((uint32_t)sets >> (8 * i));
                block[4176 + (size_t)i] = (uint8_t)((uint32_t)games >> (8 * i));
            }
            ASSERT_TRUE(m_Tournament->LoadTournament(block.data(), block.size())) << sets << "/" << games;
            EXPECT_EQ(m_Host.m_Sets, sets);
            EXPECT_EQ(m_Host.m_Games, games);
        }
    }
}

TEST_F(TournamentTest, SaveFilesAreWrittenWholeAndDamagedOnesRefused)
{
    TempFolder folder;
    std::string path = folder / "tournament.sav";
    MidTournament();
    char description[64];
    ASSERT_EQ(m_Tournament->SaveTournamentFile(path.c_str(), description, sizeof(description)), 1);
    Block saved = ReadBytes(path);
    ASSERT_EQ(saved.size(), TOURNAMENT_STATE_SIZE);

    CTournament other;
    other.SetHost(&m_Host);
    ASSERT_TRUE(other.LoadTournamentFile(path.c_str()));
    EXPECT_EQ(other.GetState().m_Tournament, 3);

    std::string damagedPath = folder / "damaged.sav";
    Block damaged = saved;
    damaged[2920 + 3 * 124] = 0x3F;
    WriteBytes(damagedPath, damaged);
    Block before(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(other.GetState(), before.data());
    EXPECT_FALSE(other.LoadTournamentFile(damagedPath.c_str()));
    Block after(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(other.GetState(), after.data());
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadBytes(damagedPath), damaged); // the user's file is left as it was
    EXPECT_FALSE(other.LoadTournamentFile((folder / "missing.sav").c_str()));
}

} // namespace

namespace {

// The person plays as the chosen roster player: that player and player 31
// trade places in the draw's names and ratings, and a save keeps the choice.
TEST_F(TournamentTest, ThePersonsChosenPlayerTradesPlacesWithPlayerThirtyOne)
{
    m_Tournament->InitTournament(2, 0);
    EXPECT_EQ(m_Tournament->GetPersonPlayer(), TOURNAMENT_HUMAN);
    m_Tournament->SetPersonPlayer(5);
    EXPECT_EQ(m_Tournament->RosterOf(TOURNAMENT_HUMAN), 5);
    EXPECT_EQ(m_Tournament->RosterOf(5), TOURNAMENT_HUMAN);
    EXPECT_EQ(m_Tournament->RosterOf(7), 7);
    m_Tournament->BuildTournamentDrawNames();
    for (int m = 0; m < 16; m++) {
        const uint8_t *record = m_Tournament->GetMatchRecord(m);
        for (int side = 0; side < 2; side++) {
            const int entry = record[2 * side] & DRAW_INDEX;
            const std::string expected = entry == TOURNAMENT_HUMAN ? "P5" : entry == 5 ? "P31" : "P" + std::to_string(entry);
            EXPECT_EQ(m_Tournament->GetState().m_LineNames[m][side], expected) << "match " << m << " side " << side;
        }
    }
    m_Tournament->EditState().m_SavedSetsPerMatch = 3;
    m_Tournament->EditState().m_SavedGamesPerSet = 6;
    Block saved = Bytes();
    CTournament other;
    other.SetHost(&m_Host);
    ASSERT_TRUE(other.LoadTournament(saved.data(), saved.size()));
    EXPECT_EQ(other.GetPersonPlayer(), 5);
    m_Tournament->SetPersonPlayer(32); // not a roster player: refused
    EXPECT_EQ(m_Tournament->GetPersonPlayer(), 5);
}

// Playing out the computer's matches stops at the person's match with every
// match before it decided; after the person's loss it plays on to the final,
// whose winner banks half of the fund.
TEST_F(TournamentTest, ComputerMatchesArePlayedOutUpToThePersonsMatchOrTheEnd)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        GameSrand(seed);
        CTournament t;
        t.SetHost(&m_Host);
        t.InitTournament(0, 0);
        t.PlayComputerMatches();
        const int match = t.GetTournamentMatchNumber();
        ASSERT_TRUE(t.IsPersonToPlay()) << "seed " << seed;
        EXPECT_TRUE(HumanIn(t.GetMatchRecord(match)));
        for (int m = 0; m < match; m++) {
            const uint8_t *record = t.GetMatchRecord(m);
            EXPECT_NE((record[0] | record[2]) & DRAW_WINNER, 0) << "match " << m << " seed " << seed;
        }
        t.PlayComputerMatches(); // nothing to do before the person's match is played
        EXPECT_EQ(t.GetTournamentMatchNumber(), match);

        m_Host.m_WinningTeam = 1; // the person loses
        t.SetMatchResult(t.TournamentGetMatchResult());
        t.RecordTournamentMatchWinner();
        t.TournamentNextMatch();
        t.PlayComputerMatches();
        EXPECT_TRUE(t.IsFinished()) << "seed " << seed;
        EXPECT_FALSE(t.IsPersonToPlay());
        EXPECT_EQ(t.GetTournamentMatchNumber(), TOURNAMENT_FINAL);
        const uint8_t *final = t.GetMatchRecord(TOURNAMENT_FINAL);
        const uint8_t winner = (final[0] & DRAW_WINNER) ? final[0] : final[2];
        ASSERT_NE(winner & DRAW_WINNER, 0);
        EXPECT_EQ(t.GetState().m_TotalWinnings[winner & DRAW_INDEX], (int32_t)(m_Host.m_Fund / 2));
        EXPECT_EQ(t.GetState().m_TotalWinnings[TOURNAMENT_HUMAN], 0);
    }
}

// The person loses the first match and the block is saved there: whatever the
// running generator holds, each load plays the rest out as the game did after
// the save, and a block saved before the random state was kept (zero there)
// plays out the same on every load too.
TEST_F(TournamentTest, EveryLoadOfASavePlaysTheRestOutTheSameWay)
{
    m_Tournament->InitTournament(4, 0);
    m_Tournament->PlayComputerMatches();
    m_Host.m_WinningTeam = 1;
    ASSERT_TRUE(m_Tournament->RecordPersonMatch(nullptr, 0, nullptr, 0));
    m_Tournament->EditState().m_SavedSetsPerMatch = 3;
    m_Tournament->EditState().m_SavedGamesPerSet = 6;
    const Block saved = Bytes();
    m_Tournament->TournamentNextMatch();
    m_Tournament->PlayComputerMatches();
    m_Tournament->BuildTournamentDrawNames();
    ASSERT_TRUE(m_Tournament->IsFinished());
    const Block shown = Bytes();

    Block old = saved;
    std::fill(old.begin() + 4160, old.begin() + 4164, 0);
    struct Case {
        const char *m_What;
        const Block *m_Save;
        const Block *m_Expected; // null: any result, the same on every load
    } cases[] = {{"saved with its random state", &saved, &shown}, {"saved without one", &old, nullptr}};
    for (const Case &c : cases) {
        Block first;
        for (unsigned seed : {1u, 77u, 4242u}) {
            GameSrand(seed);
            CTournament loaded;
            loaded.SetHost(&m_Host);
            ASSERT_TRUE(loaded.LoadTournament(c.m_Save->data(), c.m_Save->size())) << c.m_What;
            loaded.PlayComputerMatches();
            loaded.BuildTournamentDrawNames();
            EXPECT_TRUE(loaded.IsFinished()) << c.m_What;
            Block now(TOURNAMENT_STATE_SIZE);
            WriteTournamentState(loaded.GetState(), now.data());
            if (first.empty())
                first = now;
            EXPECT_TRUE(now == first) << c.m_What << ": seed " << seed << " played it out differently";
            if (c.m_Expected != nullptr) {
                size_t at = 0;
                while (at < now.size() && now[at] == (*c.m_Expected)[at])
                    at++;
                EXPECT_EQ(at, now.size()) << c.m_What << ": not the draw shown after the save";
            }
        }
    }
}

} // namespace
