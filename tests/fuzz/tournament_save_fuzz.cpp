// Fuzz target for a saved tournament: any bytes through LoadTournament. A
// refused block must leave the state as it was; an accepted one gives the
// match rules the Options page offers (the settings' table of values),
// holds every index within its table and a draw with each player once in
// the first round and at most once in any later one (so nobody meets
// themself), and is played on to the final (each match's result drawn from
// the input), keeping that draw, its names rebuilt and saved again, which
// must read back.
#include "FakeTournamentHost.h"
#include "GameRand.h"
#include "SettingRanges.h"
#include "Tournament.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Quiet(const char *) {}

// The rules the host was given and every index of the state are ones the game can play.
void CheckPlayable(const FakeTournamentHost &host, const STournamentState &s)
{
    if (!IsSettingAllowed("SETSPERMATCH", host.m_Sets) || !IsSettingAllowed("GAMESPERSET", host.m_Games))
        abort();
    if (s.m_Tournament >= TOURNAMENT_COUNT || s.m_Round > 4 || s.m_Match > TOURNAMENT_FINAL)
        abort();
    if (s.m_SavedResult < 0 || s.m_SavedResult > 1 || s.m_Reserved[0] > TOURNAMENT_PLAYERS)
        abort();
    for (const auto &draw : s.m_Draws)
        for (const auto &record : draw)
            for (uint8_t entry : record)
                if (entry != DRAW_EMPTY && (entry & DRAW_INDEX) >= TOURNAMENT_PLAYERS)
                    abort();
}

// The current draw: each of the 32 players once in the first round, at
// most once in each later round, and every match with two sides decided.
void CheckDraw(const CTournament &t)
{
    const int rounds[6] = {0, 16, 24, 28, 30, 31};
    for (int r = 0; r < 5; r++) {
        int seen[TOURNAMENT_PLAYERS] = {};
        for (int m = rounds[r]; m < rounds[r + 1]; m++) {
            const uint8_t *record = t.GetMatchRecord(m);
            for (int place = 0; place < 4; place++)
                if (record[place] != DRAW_EMPTY && seen[record[place] & DRAW_INDEX]++ != 0)
                    abort();
            if (m < t.GetTournamentMatchNumber() && (record[0] == DRAW_EMPTY || record[2] == DRAW_EMPTY))
                abort();
        }
        if (r == 0)
            for (int n : seen)
                if (n != 1)
                    abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    FakeTournamentHost host;
    host.m_Fund = 4000000000u;
    CTournament tournament;
    tournament.SetHost(&host);
    uint8_t before[TOURNAMENT_STATE_SIZE], after[TOURNAMENT_STATE_SIZE];
    WriteTournamentState(tournament.GetState(), before);
    std::vector<uint8_t> copy(data, data + size);
    if (!tournament.LoadTournament(copy.data(), copy.size())) {
        WriteTournamentState(tournament.GetState(), after);
        if (memcmp(before, after, sizeof(before)) != 0)
            abort();
        return 0;
    }
    CheckPlayable(host, tournament.GetState());
    CheckDraw(tournament);
    GameSrand((unsigned)size ^ (size > 0 ? data[size - 1] : 0));
    for (int step = 0; step < 40 && tournament.GetTournamentMatchNumber() < TOURNAMENT_FINAL; step++) {
        host.m_WinningTeam = GameRand() % 2;
        tournament.SetMatchResult(tournament.TournamentGetMatchResult());
        tournament.RecordTournamentMatchWinner();
        tournament.TournamentNextMatch();
        CheckDraw(tournament);
    }
    if (tournament.GetTournamentMatchNumber() != TOURNAMENT_FINAL)
        abort();
    tournament.TournamentNextMatch(); // nothing past the final
    if (tournament.GetTournamentMatchNumber() != TOURNAMENT_FINAL)
        abort();
    char description[24];
    uint8_t saved[TOURNAMENT_STATE_SIZE];
    tournament.GetTournamentSaveData(description, sizeof(description), saved, sizeof(saved));
    if (strlen(description) >= sizeof(description))
        abort();
    STournamentState again;
    if (!ReadTournamentState(saved, sizeof(saved), &again))
        abort();
    CheckPlayable(host, again);
    return 0;
}
