// Fuzz target for a national-team cup save: the first 1,129 bytes of the
// input are the saved record (shorter inputs are refused as the saves
// container refuses them); the bytes after it are the games of the matches
// the person plays. A refused record must leave the cup in play as it was;
// an accepted one is played to the end (computer ties simulated, the
// person's rubbers played, skipped, or started and recorded through the
// current-tie screen) within a bounded number of steps, saved after every
// step as the game saves it and loaded again, which must take it back byte
// for byte: the game never writes a save it then refuses. Throughout,
// wherever the simulation stops the current tie is the person's country
// against another, no tie ever puts a country against itself, nothing moves
// past the 15th tie, and the person's country is never left behind: it is
// in the current tie or one to come, out by a tie it lost, or the cup's
// winner. A rubber's match is played by the rubber's rules (five sets for the
// doubles, three for a single), game by game as a match's score counts them,
// to its end or left on the way, and the person's own rules come back with
// its result.
#include "FakeWorldGroupHost.h"
#include "GameRand.h"
#include "MenuScriptHandler.h"
#include "WorldGroupScreens.h"
#include "WorldGroupTournament.h"
#include "trace.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Quiet(const char *) {}

struct Results {
    const uint8_t *m_Data;
    size_t m_Size;
    size_t m_At = 0;
    int Next() { return m_At < m_Size ? m_Data[m_At++] : 0; }
};

std::vector<unsigned char> Bytes()
{
    std::vector<unsigned char> bytes(WORLD_GROUP_RECORD_SIZE);
    WriteWorldGroupRecord(*GetWorldGroupTournament(), bytes.data());
    return bytes;
}

bool Within(int value, int low, int high) { return value >= low && value <= high; }

// The person's own rules, which the cup must put back after every rubber.
constexpr int kPersonSets = 1;
constexpr int kPersonGames = 4;

// The person's country is still in the cup (in the current tie or one to
// come), out by a decided tie it lost, or the winner of the final.
void CheckPersonNotLeftBehind()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        const SWorldGroupTie &tie = cup.m_Ties[t];
        const bool holds = tie.m_Country[0] == cup.m_Country || tie.m_Country[1] == cup.m_Country;
        if (!holds)
            continue;
        if (t >= cup.m_CurrentTie)
            return; // still to play
        if (tie.m_Country[WorldGroupTieWinner(tie)] != cup.m_Country)
            return; // out
        if (t == WORLD_GROUP_TIES - 1)
            return; // the cup's winner
    }
    abort(); // neither in a tie to play, nor out, nor the winner
}

// Play must never leave a record the game's own save and load would not take
// back as it was, an index outside its table, a tie of a country against
// itself, a current tie past the 15th or the person's country left behind;
// outside a rubber's match the rules are the person's own. The cup goes on
// from the record loaded.
void SaveAndLoadAgain(const FakeWorldGroupHost &host)
{
    const std::vector<unsigned char> before = Bytes();
    std::vector<unsigned char> bytes(WORLD_GROUP_RECORD_SIZE);
    char name[64];
    SaveWorldGroupTournament(name, sizeof name, bytes.data());
    if (bytes != before || !LoadWorldGroupTournament(bytes.data()) || Bytes() != before)
        abort();
    const SWorldGroupTournament &copy = *GetWorldGroupTournament();
    if (!Within(copy.m_Country, 0, WORLD_GROUP_COUNTRIES - 1) || !Within(copy.m_CurrentTie, 0, WORLD_GROUP_TIES))
        abort();
    for (const SWorldGroupTie &tie : copy.m_Ties) {
        if (!Within(tie.m_Court, 0, WORLD_GROUP_COUNTRIES - 1) || !Within(tie.m_HomeSide, 0, 1) ||
            !Within(tie.m_NextRubber, 0, WORLD_GROUP_RUBBERS))
            abort();
        for (int s = 0; s < 2; s++)
            if (!Within(tie.m_Country[s], -1, WORLD_GROUP_COUNTRIES - 1))
                abort();
        if (tie.m_Country[0] != -1 && tie.m_Country[0] == tie.m_Country[1])
            abort();
    }
    if (!AreWorldGroupRubberRulesApplied() && (host.m_SetsPerMatch != kPersonSets || host.m_GamesPerSet != kPersonGames))
        abort();
    CheckPersonNotLeftBehind();
}

// Where the simulation stops short of the cup's end the person plays (the
// simulation stops at no other tie): the other side is another country.
void CheckPersonsTie()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    const SWorldGroupTie &tie = cup.m_Ties[cup.m_CurrentTie];
    const int other = tie.m_Country[0] == cup.m_Country ? tie.m_Country[1] : tie.m_Country[0];
    if (!Within(other, 0, WORLD_GROUP_COUNTRIES - 1) || other == cup.m_Country)
        abort();
}

// Whether a set of six games ends at mine to theirs for the side with mine,
// as a match's score counts: six to four or fewer, seven to five, seven-six
// after a tie-break where the set has one, else two clear.
bool SetWon(int mine, int theirs, bool tieBreak)
{
    if (tieBreak)
        return (mine == 6 && theirs <= 4) || mine == 7;
    return mine >= 6 && mine - theirs >= 2;
}

// The set records of a match of 'sets' sets (every set but the last with a
// tie-break when tieBreaks: the tie-break is one game here), played game by
// game as the input's bits say (a bit set: the person's team wins it), and
// left after the number of games the input names, or played to its end.
std::vector<std::pair<int, int>> PlayedSets(Results &results, int sets, bool tieBreaks)
{
    const int toWin = sets / 2 + 1;
    const int leaveAfter = results.Next(); // 200 and over: to the end
    std::vector<std::pair<int, int>> record((size_t)sets, {0, 0});
    int won[2] = {0, 0}, bits = 0, left = 0, k = 0;
    for (int game = 0; k < sets && won[0] < toWin && won[1] < toWin && (leaveAfter >= 200 || game < leaveAfter); game++) {
        if (left == 0) {
            bits = results.Next();
            left = 8;
        }
        std::pair<int, int> &set = record[(size_t)k];
        ((bits & 1) != 0 ? set.first : set.second)++;
        bits >>= 1;
        left--;
        const bool tieBreak = tieBreaks && k < sets - 1;
        if (SetWon(set.first, set.second, tieBreak))
            won[0]++, k++;
        else if (SetWon(set.second, set.first, tieBreak))
            won[1]++, k++;
    }
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    if (size < WORLD_GROUP_RECORD_SIZE)
        return 0;
    FakeWorldGroupHost host;
    host.m_SetsPerMatch = kPersonSets;
    host.m_GamesPerSet = kPersonGames;
    SetWorldGroupHost(&host);
    ClearWorldGroupTournament();
    GameSrand(1);
    StartWorldGroupTournament(3);
    std::vector<unsigned char> before = Bytes();
    std::vector<unsigned char> save(data, data + WORLD_GROUP_RECORD_SIZE);
    SetWorldGroupStarted(false);
    if (!LoadWorldGroupTournament(save.data())) {
        if (Bytes() != before || IsWorldGroupStarted())
            abort();
        SetWorldGroupHost(nullptr);
        return 0;
    }
    if (Bytes() != save)
        abort();
    char name[64];
    GetWorldGroupSaveDisplayName(name, sizeof name, save.data());
    SaveAndLoadAgain(host);
    Results results{data + WORLD_GROUP_RECORD_SIZE, size - WORLD_GROUP_RECORD_SIZE};
    CCustomCurrentRoundControl screen;
    // Every step moves a tie or a rubber on: 15 ties and at most 5 rubbers
    // in each of the person's 4 ties end any cup well within this many.
    for (int step = 0; GetWorldGroupTournament()->m_CurrentTie < WORLD_GROUP_TIES; step++) {
        if (step == 200)
            abort(); // a cup that cannot be played to its end
        if (SimulateNextWorldGroupTie()) {
            SaveAndLoadAgain(host);
            continue;
        }
        CheckPersonsTie();
        const int rubber = GetWorldGroupTournament()->m_Ties[GetWorldGroupTournament()->m_CurrentTie].m_NextRubber;
        int how = results.Next() % 4;
        if (how == 0) {
            screen.OnCall(1); // skip
        } else if (how == 3) {
            screen.OnCall(0); // back on the page without a match
            SimulateNextWorldGroupTie();
            SkipWorldGroupRubber();
        } else {
            screen.OnCall(2); // start the match, then come back with its sets
            if (!IsWorldGroupMatchInProgress() || host.m_SetsPerMatch != (rubber == WORLD_GROUP_DOUBLES ? 5 : 3) ||
                host.m_GamesPerSet != 6)
                abort();
            host.m_TieBreak = (results.Next() & 1) != 0;
            host.m_Sets = PlayedSets(results, host.m_SetsPerMatch, host.m_TieBreak);
            screen.OnCall(0);
        }
        SaveAndLoadAgain(host);
    }
    SimulateNextWorldGroupTie();
    for (int call : {0, 1, 2})
        screen.OnCall(call);
    SaveAndLoadAgain(host);
    SetWorldGroupHost(nullptr);
    ClearWorldGroupTournament();
    return 0;
}
