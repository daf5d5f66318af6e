// Fuzz target for a saved tournament: any bytes through LoadTournament. A
// refused block must leave the state as it was; an accepted one gives the
// match rules the Options page offers (the settings' table of values),
// holds every index within its table and a draw with each player once in
// the first round and at most once in any later one (so nobody meets
// themself), and is played on to its end as the draw screen plays it: the
// computer's matches played out, each of the person's matches (its result
// drawn from the input) counted, recorded and saved, that save loaded again
// and play going on from the load. Every save the game writes on the way (the
// one Save writes after the load, and the one after each match) must load
// again: the game never writes a save it then refuses.
#include "FakeTournamentHost.h"
#include "GameRand.h"
#include "SettingRanges.h"
#include "Tournament.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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
    for (int r = 0; r < 5; r++) {
        int seen[TOURNAMENT_PLAYERS] = {};
        for (int m = gc_TournamentRoundStart[r]; m < gc_TournamentRoundStart[r + 1]; m++) {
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

// A save the game wrote, loaded into a tournament of its own: it must be
// taken, with rules the game can play and the draw whole. Play goes on from it.
std::unique_ptr<CTournament> LoadAgain(FakeTournamentHost &host, const uint8_t *saved)
{
    auto loaded = std::make_unique<CTournament>();
    loaded->SetHost(&host);
    if (!loaded->LoadTournament(saved, TOURNAMENT_STATE_SIZE))
        abort();
    CheckPlayable(host, loaded->GetState());
    CheckDraw(*loaded);
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    FakeTournamentHost host;
    host.m_Fund = 4000000000u;
    auto tournament = std::make_unique<CTournament>();
    tournament->SetHost(&host);
    uint8_t before[TOURNAMENT_STATE_SIZE], after[TOURNAMENT_STATE_SIZE];
    WriteTournamentState(tournament->GetState(), before);
    std::vector<uint8_t> copy(data, data + size);
    if (!tournament->LoadTournament(copy.data(), copy.size())) {
        WriteTournamentState(tournament->GetState(), after);
        if (memcmp(before, after, sizeof(before)) != 0)
            abort();
        return 0;
    }
    CheckPlayable(host, tournament->GetState());
    CheckDraw(*tournament);
    // Save right after the load writes the tournament as it stands.
    uint8_t saved[TOURNAMENT_STATE_SIZE];
    tournament->WriteSavePoint(saved);
    tournament = LoadAgain(host, saved);
    GameSrand((unsigned)size ^ (size > 0 ? data[size - 1] : 0));
    char description[24];
    // Each pass plays a match of the person's: at most five, a round each.
    for (int step = 0;; step++) {
        if (step > 5)
            abort(); // more matches of the person's than rounds
        tournament->PlayComputerMatches();
        CheckDraw(*tournament);
        if (!tournament->IsPersonToPlay())
            break;
        host.m_WinningTeam = GameRand() % 2;
        if (!tournament->RecordPersonMatch(description, sizeof(description), saved, sizeof(saved)))
            abort();
        if (strlen(description) >= sizeof(description))
            abort();
        tournament = LoadAgain(host, saved);
        tournament->WriteSavePoint(saved);
        tournament = LoadAgain(host, saved);
    }
    if (tournament->GetTournamentMatchNumber() != TOURNAMENT_FINAL || !tournament->IsFinished())
        abort();
    tournament->TournamentNextMatch(); // nothing past the final
    if (tournament->GetTournamentMatchNumber() != TOURNAMENT_FINAL)
        abort();
    return 0;
}
