// The cup's draw, the simulation of the computer's ties, skipping a rubber,
// deciding a tie, the court choice, the end of the cup and the reset.
#include "WorldGroupTournament.h"

#include "GameRand.h"
#include "MenuDefine.h"
#include "MenuScriptHandler.h"
#include "WorldGroupHost.h"

#include <cstdio>
#include <cstring>

// Entry 2 is the doubles, the index WORLD_GROUP_DOUBLES names. The singles before it pair first
// with first and second with second; the two after it cross them.
const int gc_WorldGroupRubberOrder[WORLD_GROUP_RUBBERS][2] = {{1, 1}, {16, 16}, {17, 17}, {1, 16}, {16, 1}};
// The four rows together hold each country number 0 to 15 exactly once, so a country's court has
// one surface and the search in ChooseWorldGroupCourt can match in one row only.
const int gc_WorldGroupSurfaces[4][4] = {{3, 11, 14, 15}, {5, 8, 10, 13}, {0, 1, 7, 9}, {2, 4, 6, 12}};

namespace {

SWorldGroupTournament s_Record;
bool s_Started;
bool s_MatchInProgress;
bool s_PersonChoosesCourt;
char s_ShortNames[WORLD_GROUP_COUNTRIES][WORLD_GROUP_NAME_SIZE];
int s_SetsPerMatch;
int s_GamesPerSet;
// A rubber's rules stand in for the person's own (from its match start until
// its result is recorded, or the cup is left): s_SetsPerMatch and
// s_GamesPerSet then hold the person's, to be put back.
bool s_RubberRules;

// Before the application installs its host: no rules, score or roster.
class CNoWorldGroupHost : public IWorldGroupHost {
public:
    int GetSetsPerMatch() override { return 0; }
    int GetGamesPerSet() override { return 0; }
    void SetSetsPerMatch(int) override {}
    void SetGamesPerSet(int) override {}
    bool GetTieBreak() override { return false; }
    bool GetSetRecord(int, int *games0, int *games1) override
    {
        *games0 = *games1 = 0;
        return false;
    }
    void SetTeamDisplayName(int, const char *, const char *) override {}
    bool IsMetric() override { return true; }
    void SetGamePlayers(const int (*)[2]) override {}
    void SetPlayerModel(int, int) override {}
    bool GetPlayerInfo(int, SPlayerInfoView *) override { return false; }
};

CNoWorldGroupHost s_DefaultHost;
// Never null: SetWorldGroupHost puts the default host in place of a null one, so the calls through
// it need no check.
IWorldGroupHost *s_Host = &s_DefaultHost;

// The current tie while the cup runs, null once it is over.
SWorldGroupTie *CurrentTie()
{
    int t = s_Record.m_CurrentTie;
    return t >= 0 && t < WORLD_GROUP_TIES ? &s_Record.m_Ties[t] : nullptr;
}

int PersonSide(const SWorldGroupTie &tie)
{
    // Meaningful only for a tie that holds the person's country; for any other tie the answer is
    // 1.
    return tie.m_Country[0] == s_Record.m_Country ? 0 : 1;
}

void AdvanceCurrentTie()
{
    // Tie and round must move together, since the save reader refuses a record whose round is not
    // the current tie's. Going from tie 7 to 8 turns round 1 into 2; past the final the tie is 15
    // and the round stays 4.
    s_Record.m_CurrentTie++;
    s_Record.m_Round = (int8_t)WorldGroupRound(s_Record.m_CurrentTie);
}

void EndCup()
{
    gc_MenuScriptHandler.SetVariableInt("DCGAMEOVER", 1);
    // Cleared first, then set only if the person's side has strictly more rubbers in the final, so
    // repeated calls give the same answer.
    gc_MenuScriptHandler.SetVariableInt("DCHUMANWINNER", 0);
    const SWorldGroupTie &final = s_Record.m_Ties[WORLD_GROUP_TIES - 1];
    for (int s = 0; s < 2; s++) {
        if (final.m_Country[s] == s_Record.m_Country && final.m_Rubbers[s] > final.m_Rubbers[1 - s])
            gc_MenuScriptHandler.SetVariableInt("DCHUMANWINNER", 1);
    }
}

void FetchShortNames()
{
    for (int c = 0; c < WORLD_GROUP_COUNTRIES; c++) {
        char name[32];
        // Defines count from 1 and countries from 0: country 0 takes its name from SCOUNTRY1.
        snprintf(name, sizeof name, "SCOUNTRY%d", c + 1);
        const CMenuDefine *define = GetDefine(name);
        const char *text = define && define->GetText() ? define->GetText() : "";
        snprintf(s_ShortNames[c], sizeof s_ShortNames[c], "%s", text);
    }
}

void Draw(int country)
{
    // Zeroing also empties every rubber and its scores, which the save reader demands of rubbers
    // not yet played.
    memset(&s_Record, 0, sizeof s_Record);
    s_Record.m_Country = (int8_t)country;
    s_Record.m_CurrentTie = 0;
    s_Record.m_Round = 1;
    int pool[WORLD_GROUP_COUNTRIES];
    int n = WORLD_GROUP_COUNTRIES;
    for (int i = 0; i < n; i++)
        pool[i] = i;
    for (int t = 0; t < 8; t++) {
        SWorldGroupTie &tie = s_Record.m_Ties[t];
        for (int side = 0; side < 2; side++) {
            // Draws without replacement: the picked country is closed over by shifting the rest
            // down, so none comes twice. With n at 16 and k at 3, country 3 is taken, 4 to 15 move
            // down one place and the next pick is among 15. The last pick has n at 1, so the
            // remainder is never by zero.
            int k = GameRand() % n;
            tie.m_Country[side] = (int8_t)pool[k];
            for (int i = k; i < n - 1; i++)
                pool[i] = pool[i + 1];
            n--;
        }
        tie.m_HomeSide = (int8_t)(GameRand() & 1);
    }
    // Zero is a valid country, so the cleared later ties need -1 to read as not yet known.
    for (int t = 8; t < WORLD_GROUP_TIES; t++)
        s_Record.m_Ties[t].m_Country[0] = s_Record.m_Ties[t].m_Country[1] = -1;
}

} // namespace

void SetWorldGroupHost(IWorldGroupHost *host)
{
    // Only the pointer is kept, so the host must outlive its use here; null brings back the
    // default.
    s_Host = host ? host : &s_DefaultHost;
}

IWorldGroupHost &GetWorldGroupHost()
{
    return *s_Host;
}

int WorldGroupRound(int tie)
{
    return tie < 8 ? 1 : tie < 12 ? 2 : tie < 14 ? 3 : 4;
}

int WorldGroupNextTie(int tie)
{
    // Without this test -1 would halve to 0 and give tie 8. Neighbouring ties share a target: 6
    // and 7 both give 11, 10 and 11 give 13, and 12 and 13 give the final, 14.
    if (tie < 0)
        return -1;
    if (tie < 8)
        return 8 + tie / 2;
    if (tie < 12)
        return 12 + (tie - 8) / 2;
    return tie < 14 ? 14 : -1;
}

int WorldGroupTieWinner(const SWorldGroupTie &tie)
{
    // Equal counts give side 0, but five played rubbers cannot split evenly.
    return tie.m_Rubbers[1] > tie.m_Rubbers[0] ? 1 : 0;
}

SWorldGroupTournament *GetWorldGroupTournament()
{
    return &s_Record;
}

void StartWorldGroupTournament(int country)
{
    // With a cup already started its record stays and the country passed in is ignored.
    if (!s_Started) {
        // The person's country indexes the country tables: out of range is the first one.
        if (country < 0 || country >= WORLD_GROUP_COUNTRIES)
            country = 0;
        Draw(country);
    }
    FetchShortNames();
    // While a rubber's rules stand, the values to put back are the person's, taken before them.
    if (!s_RubberRules) {
        s_SetsPerMatch = s_Host->GetSetsPerMatch();
        s_GamesPerSet = s_Host->GetGamesPerSet();
    }
    s_Started = true;
}

bool SimulateNextWorldGroupTie()
{
    SWorldGroupTie *tie = CurrentTie();
    if (!tie) {
        EndCup();
        return false;
    }
    if (tie->m_Country[0] == s_Record.m_Country || tie->m_Country[1] == s_Record.m_Country)
        return false;
    int t = s_Record.m_CurrentTie;
    // Four of the six values favour the home side, so it wins about two times in three.
    int c = GameRand() % 6;
    int winner = c < 4 ? tie->m_HomeSide : 1 - tie->m_HomeSide;
    // The winner gets 3, 4 or 5 rubbers and the loser the rest: 3-2, 4-1 or 5-0. m_NextRubber
    // stays 0, as the save reader expects of a computer's tie.
    int won = GameRand() % 3 + 3;
    tie->m_Rubbers[winner] = (int8_t)won;
    tie->m_Rubbers[1 - winner] = (int8_t)(5 - won);
    int next = WorldGroupNextTie(t);
    if (next >= 0) {
        // DecideWorldGroupTie does not toss for the home side. It need not: the person plays in
        // only one of the two ties feeding the next, so the other is simulated and tosses here.
        s_Record.m_Ties[next].m_HomeSide = (int8_t)(GameRand() & 1);
        s_Record.m_Ties[next].m_Country[t % 2] = tie->m_Country[winner];
    }
    AdvanceCurrentTie();
    // A simulated final ends the cup at once. After the person's own final, DecideWorldGroupTie
    // only advances, and the next call of this method finds no current tie and calls EndCup.
    if (s_Record.m_CurrentTie >= WORLD_GROUP_TIES)
        EndCup();
    return true;
}

void DecideWorldGroupTie()
{
    SWorldGroupTie *tie = CurrentTie();
    if (!tie)
        return;
    int t = s_Record.m_CurrentTie;
    // The rubbers must all be counted by now, as nothing here checks that five were played.
    int winner = WorldGroupTieWinner(*tie);
    int next = WorldGroupNextTie(t);
    if (next >= 0)
        s_Record.m_Ties[next].m_Country[t % 2] = tie->m_Country[winner];
    AdvanceCurrentTie();
}

bool SkipWorldGroupRubber()
{
    SWorldGroupTie *tie = CurrentTie();
    if (!tie || tie->m_NextRubber < 0 || tie->m_NextRubber >= WORLD_GROUP_RUBBERS)
        return false;
    int r = tie->m_NextRubber;
    int h = PersonSide(*tie);
    int o = 1 - h;
    SWorldGroupRubber &rubber = tie->m_Rubber[r];
    // The loss is written as straight sets of 0-6, a score the save reader accepts. For the
    // doubles with the person on side 0 that is 0-3 in sets and three sets of 0-6; the sets after
    // stay 0-0.
    rubber.m_Sets[h] = 0;
    rubber.m_Sets[o] = 2;
    int sets = r == WORLD_GROUP_DOUBLES ? 3 : 2;
    for (int s = 0; s < sets; s++) {
        rubber.m_Games[s][h] = 0;
        rubber.m_Games[s][o] = 6;
    }
    if (r == WORLD_GROUP_DOUBLES)
        rubber.m_Sets[o] = 3;
    // Both counts rise together, because the save reader wants the rubbers won in an undecided tie
    // to add up to those played.
    tie->m_Rubbers[o]++;
    tie->m_NextRubber++;
    // A tie runs to its fifth rubber even when one side already has three.
    if (tie->m_NextRubber < WORLD_GROUP_RUBBERS)
        return false;
    DecideWorldGroupTie();
    return true;
}

void ChooseWorldGroupCourt()
{
    SWorldGroupTie *tie = CurrentTie();
    if (!tie)
        return;
    if (s_PersonChoosesCourt) {
        int surface = gc_MenuScriptHandler.GetVariableIntValue("CHOSENCOURT");
        if (surface < 0 || surface > 3)
            return;
        const int *group = gc_WorldGroupSurfaces[surface];
        // The person's own court is preferred if it has the chosen surface, otherwise one of the
        // four is picked at random. For surface 2, country 7 plays at home, while country 3 gets
        // court 0, 1, 7 or 9.
        for (int i = 0; i < 4; i++) {
            if (group[i] == s_Record.m_Country) {
                tie->m_Court = s_Record.m_Country;
                return;
            }
        }
        tie->m_Court = (int8_t)group[GameRand() % 4];
        return;
    }
    int other = tie->m_Country[0] != s_Record.m_Country ? tie->m_Country[0] : tie->m_Country[1];
    // An unknown side (-1) has no home court: the court stays as it is.
    if (other >= 0 && other < WORLD_GROUP_COUNTRIES)
        tie->m_Court = (int8_t)other;
}

void ResetWorldGroupTournament()
{
    s_Started = false;
    s_MatchInProgress = false;
    s_PersonChoosesCourt = true;
    RestoreWorldGroupPersonRules();
}

void ApplyWorldGroupRubberRules(int setsPerMatch, int gamesPerSet)
{
    // Only the first call keeps the host's values aside. A second rubber would otherwise store the
    // first one's rules as the person's.
    if (!s_RubberRules) {
        s_SetsPerMatch = s_Host->GetSetsPerMatch();
        s_GamesPerSet = s_Host->GetGamesPerSet();
        s_RubberRules = true;
    }
    s_Host->SetSetsPerMatch(setsPerMatch);
    s_Host->SetGamesPerSet(gamesPerSet);
}

// Only while a rubber's rules stand: otherwise the Options hold the person's
// own rules, perhaps changed since the cup began, and nothing is put over them.
void RestoreWorldGroupPersonRules()
{
    if (!s_RubberRules)
        return;
    s_RubberRules = false;
    s_Host->SetSetsPerMatch(s_SetsPerMatch);
    s_Host->SetGamesPerSet(s_GamesPerSet);
}

bool AreWorldGroupRubberRulesApplied() { return s_RubberRules; }

bool IsWorldGroupStarted() { return s_Started; }
// Loading a save sets this, so that a later StartWorldGroupTournament keeps the loaded record and
// does not draw over it.
void SetWorldGroupStarted(bool on) { s_Started = on; }
bool IsWorldGroupMatchInProgress() { return s_MatchInProgress; }
void SetWorldGroupMatchInProgress(bool on) { s_MatchInProgress = on; }
bool IsWorldGroupPersonChoosingCourt() { return s_PersonChoosesCourt; }
void SetWorldGroupPersonChoosingCourt(bool on) { s_PersonChoosesCourt = on; }

const char *GetWorldGroupShortName(int country)
{
    return country >= 0 && country < WORLD_GROUP_COUNTRIES ? s_ShortNames[country] : "";
}

void ClearWorldGroupTournament()
{
    // The installed host stays, and its current rules are left as they are: the kept values are
    // dropped, not put back.
    memset(&s_Record, 0, sizeof s_Record);
    memset(s_ShortNames, 0, sizeof s_ShortNames);
    s_Started = s_MatchInProgress = s_PersonChoosesCourt = s_RubberRules = false;
    s_SetsPerMatch = s_GamesPerSet = 0;
}
