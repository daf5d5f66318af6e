// Fuzz target for a national-team cup save: the first 1,129 bytes of the
// input are the saved record (shorter inputs are refused as the saves
// container refuses them); the bytes after it are the games of the matches
// the person plays. A refused record must leave the cup in play as it was;
// an accepted one is played to the end (computer ties simulated, the
// person's rubbers played, skipped, or started and recorded through the
// current-tie screen) within a bounded number of steps: wherever the
// simulation stops the current tie is the person's country against another,
// no tie ever puts a country against itself, nothing moves past the 15th
// tie, and the record stays one the loader takes all the way. A rubber's
// match is played by the rubber's rules (five sets for the doubles, three
// for a single) and the person's own come back with its result.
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

// Play must never leave a record its own loader would refuse, an index
// outside its table, a tie of a country against itself or a current tie past
// the 15th; outside a rubber's match the rules are the person's own.
void CheckStillValid(const FakeWorldGroupHost &host)
{
    std::vector<unsigned char> bytes = Bytes();
    SWorldGroupTournament copy;
    if (!ReadWorldGroupRecord(bytes.data(), &copy))
        abort();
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
}

// Where the simulation stops short of the cup's end the person plays: the
// current tie holds the person's country on one side and another on the other.
void CheckPersonsTie()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    const SWorldGroupTie &tie = cup.m_Ties[cup.m_CurrentTie];
    const int person = tie.m_Country[0] == cup.m_Country ? 0 : tie.m_Country[1] == cup.m_Country ? 1 : -1;
    if (person < 0 || !Within(tie.m_Country[1 - person], 0, WORLD_GROUP_COUNTRIES - 1) ||
        tie.m_Country[1 - person] == cup.m_Country)
        abort();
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
    CheckStillValid(host);
    Results results{data + WORLD_GROUP_RECORD_SIZE, size - WORLD_GROUP_RECORD_SIZE};
    CCustomCurrentRoundControl screen;
    // Every step moves a tie or a rubber on: 15 ties and at most 5 rubbers
    // in each of the person's 4 ties end any cup well within this many.
    for (int step = 0; GetWorldGroupTournament()->m_CurrentTie < WORLD_GROUP_TIES; step++) {
        if (step == 200)
            abort(); // a cup that cannot be played to its end
        if (SimulateNextWorldGroupTie()) {
            CheckStillValid(host);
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
            host.m_Sets.clear();
            for (int s = 0; s < 5; s++)
                host.m_Sets.push_back({results.Next() % 9, results.Next() % 9});
            screen.OnCall(0);
        }
        CheckStillValid(host);
    }
    SimulateNextWorldGroupTie();
    for (int call : {0, 1, 2})
        screen.OnCall(call);
    SaveWorldGroupTournament(name, sizeof name, save.data());
    CheckStillValid(host);
    SetWorldGroupHost(nullptr);
    ClearWorldGroupTournament();
    return 0;
}
