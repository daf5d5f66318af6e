// Recording the match the person played for the current rubber. A match left
// unfinished (quit, or the set count short of a win) is completed in the
// opponent's favour, so a recorded rubber always has a winner on the sets.
#include "WorldGroupTournament.h"

#include "MenuScriptHandler.h"
#include "WorldGroupHost.h"

namespace {

int8_t Games(int games)
{
    return (int8_t)(games < 0 ? 0 : games > 127 ? 127 : games);
}

void CountSet(SWorldGroupRubber &rubber, int set)
{
    int a = rubber.m_Games[set][0];
    int b = rubber.m_Games[set][1];
    if (a > b)
        rubber.m_Sets[0]++;
    else if (b > a)
        rubber.m_Sets[1]++;
}

// The opponent takes every set still open; sets past the ones it needs are
// wiped again.
void CompleteForOpponent(SWorldGroupRubber &rubber, int n, int w, int h, int o)
{
    rubber.m_Sets[0] = rubber.m_Sets[1] = 0;
    for (int i = 0; i < n; i++) {
        int8_t *games = rubber.m_Games[i];
        if (games[h] == 0 && games[o] == 0)
            games[o] = 6;
        else if (games[h] < 6 && games[o] < 6)
            games[o] = games[h] >= 5 ? 7 : 6;
    }
    rubber.m_Sets[0] = rubber.m_Sets[1] = 0;
    for (int i = 0; i < n; i++) {
        CountSet(rubber, i);
        if (rubber.m_Sets[o] > w) {
            rubber.m_Sets[o]--;
            rubber.m_Games[i][0] = rubber.m_Games[i][1] = 0;
        }
    }
}

} // namespace

bool RecordWorldGroupRubber()
{
    SWorldGroupTournament &cup = *GetWorldGroupTournament();
    int t = cup.m_CurrentTie;
    if (t < 0 || t >= WORLD_GROUP_TIES)
        return false;
    SWorldGroupTie &tie = cup.m_Ties[t];
    int r = tie.m_NextRubber;
    if (r < 0 || r >= WORLD_GROUP_RUBBERS)
        return false;
    gc_MenuScriptHandler.SetVariableInt("DCSAVETOURNAMENT", 1);
    SetWorldGroupMatchInProgress(false);

    int n = r == WORLD_GROUP_DOUBLES ? 5 : 3;
    int w = r == WORLD_GROUP_DOUBLES ? 3 : 2;
    SWorldGroupRubber &rubber = tie.m_Rubber[r];
    rubber.m_Sets[0] = rubber.m_Sets[1] = 0;
    int o = tie.m_Country[0] == cup.m_Country ? 1 : 0;
    int h = 1 - o;
    IWorldGroupHost &host = GetWorldGroupHost();
    for (int i = 0; i < n; i++) {
        int mine = 0, theirs = 0;
        host.GetSetRecord(i, &mine, &theirs);
        rubber.m_Games[i][h] = Games(mine);
        rubber.m_Games[i][o] = Games(theirs);
    }
    for (int i = 0; i < n; i++)
        CountSet(rubber, i);
    int winner = rubber.m_Sets[0] == w ? 0 : rubber.m_Sets[1] == w ? 1 : -1;
    if (winner == h) {
        tie.m_Rubbers[h]++;
    } else {
        tie.m_Rubbers[o]++;
        if (rubber.m_Sets[o] != w)
            CompleteForOpponent(rubber, n, w, h, o);
    }
    tie.m_NextRubber++;
    if (tie.m_NextRubber < WORLD_GROUP_RUBBERS)
        return false;
    DecideWorldGroupTie();
    return true;
}
