// Recording the match the person played for the current rubber. A set counts
// only once it is won by the match's rules (six games two clear, or seven-six
// after a tie-break where the set has one), so a set still in play when the
// person left from the pause page counts for nobody. A match left unfinished
// is lost: the set in play and the sets after it are completed for the
// opponent until it has the sets that win, so a recorded rubber always has
// a winner on the sets and a left rubber is never won.
#include "WorldGroupTournament.h"

#include "MenuScriptHandler.h"
#include "WorldGroupHost.h"

namespace {

// Every rubber's sets are of six games (ApplyWorldGroupRubberRules).
constexpr int kSetGames = 6;

// A game count is kept in a byte, up to 127.
constexpr int kMostGames = 127;

int8_t Games(int games)
{
    return (int8_t)(games < 0 ? 0 : games > kMostGames ? kMostGames : games);
}

// A set's games into the record: a set without a tie-break that ran past
// what a count holds keeps its margin, both counts brought down together, so
// it keeps its winner (or stays in play).
void KeepSet(int mine, int theirs, int8_t *kept, int8_t *keptTheirs)
{
    const int over = (mine > theirs ? mine : theirs) - kMostGames;
    if (over > 0) {
        mine -= over;
        theirs -= over;
    }
    *kept = Games(mine);
    *keptTheirs = Games(theirs);
}

// The side (0 or 1) that has won the set, -1 while it is in play.
int SetWinner(const int8_t *games, bool tieBreak)
{
    for (int s = 0; s < 2; s++) {
        int mine = games[s], theirs = games[1 - s];
        if (mine >= kSetGames && mine - theirs >= 2)
            return s;
        if (tieBreak && mine == kSetGames + 1 && theirs == kSetGames)
            return s;
    }
    return -1;
}

// The opponent's games that win a set in play from the person's 'mine': six
// against four or fewer, seven against five, seven-six by the tie-break where
// the set has one, else two clear.
int8_t CompletingGames(int mine, bool tieBreak)
{
    if (mine <= kSetGames - 2)
        return kSetGames;
    if (mine == kSetGames - 1 || tieBreak)
        return kSetGames + 1;
    return Games(mine + 2);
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
        KeepSet(mine, theirs, &rubber.m_Games[i][h], &rubber.m_Games[i][o]);
    }
    // The match's last set has no tie-break; the others one when the rules have it.
    const bool tieBreaks = host.GetTieBreak();
    int played = 0; // the sets won, in order; the first not won is the one in play
    while (played < n && rubber.m_Sets[0] < w && rubber.m_Sets[1] < w) {
        int winner = SetWinner(rubber.m_Games[played], tieBreaks && played < n - 1);
        if (winner < 0)
            break;
        rubber.m_Sets[winner]++;
        played++;
    }
    if (rubber.m_Sets[h] == w) {
        // Sets after the one that won the match were never played: they hold
        // nothing, whatever the score kept for them.
        for (int i = played; i < n; i++)
            rubber.m_Games[i][0] = rubber.m_Games[i][1] = 0;
        tie.m_Rubbers[h]++;
    } else {
        tie.m_Rubbers[o]++;
        for (int i = played; i < n; i++) {
            int8_t *games = rubber.m_Games[i];
            if (rubber.m_Sets[o] < w) {
                // Two clear of a count near the most kept: the person's brought down to fit.
                if (games[h] > kMostGames - 2)
                    games[h] = kMostGames - 2;
                int8_t needed = CompletingGames(games[h], tieBreaks && i < n - 1);
                games[o] = games[o] > needed ? games[o] : needed;
                rubber.m_Sets[o]++;
            } else {
                games[h] = games[o] = 0;
            }
        }
    }
    tie.m_NextRubber++;
    if (tie.m_NextRubber < WORLD_GROUP_RUBBERS)
        return false;
    DecideWorldGroupTie();
    return true;
}
