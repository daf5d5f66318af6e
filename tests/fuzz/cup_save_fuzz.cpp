// Fuzz target for a national-team cup save: the first 1,129 bytes of the
// input are the saved record (shorter inputs are refused as the saves
// container refuses them); the bytes after it are the games of the matches
// the person plays. A refused record must leave the cup in play as it was;
// an accepted one is played to the end (computer ties simulated, the
// person's rubbers played, skipped, or started and recorded through the
// current-tie screen), and must stay a record the loader takes all the way,
// holding every index within its table and giving the matches only rules the
// Options page offers (the settings' table of values).
#include "FakeWorldGroupHost.h"
#include "GameRand.h"
#include "MenuScriptHandler.h"
#include "SettingRanges.h"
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

// Play must never leave a record its own loader would refuse, an index
// outside its table, or rules the Options page cannot show.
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
    }
    if (!IsSettingAllowed("SETSPERMATCH", host.m_SetsPerMatch) || !IsSettingAllowed("GAMESPERSET", host.m_GamesPerSet))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetTraceDebugOutput(Quiet);
    if (size < WORLD_GROUP_RECORD_SIZE)
        return 0;
    FakeWorldGroupHost host;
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
    // Every step moves a tie or a rubber on, so this many steps end any cup.
    for (int step = 0; step < 200 && GetWorldGroupTournament()->m_CurrentTie < WORLD_GROUP_TIES; step++) {
        if (SimulateNextWorldGroupTie())
            continue;
        int how = results.Next() % 4;
        if (how == 0) {
            screen.OnCall(1); // skip
        } else if (how == 3) {
            screen.OnCall(0); // back on the page without a match
            SimulateNextWorldGroupTie();
            SkipWorldGroupRubber();
        } else {
            screen.OnCall(2); // start the match, then come back with its sets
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
