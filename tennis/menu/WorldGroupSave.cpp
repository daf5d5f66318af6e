// The cup record in its saved form: written and read field by field, one
// signed byte each. A saved record comes from the player's disk and may have
// been edited, so every number that indexes a table is checked before any
// of the record is taken, and so are the draw and the rubbers: only a cup the
// game itself could have come to is taken, one that plays on to its end
// without a country meeting itself or the person's country left behind, and
// whose every rubber holds a score its match could end at, counted for the
// side that won it.
#include "WorldGroupTournament.h"

#include "MenuDefine.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

class CWriter {
public:
    explicit CWriter(unsigned char *data) : m_Data(data) {}
    void Put(int8_t value) { m_Data[m_At++] = (unsigned char)value; }
    size_t m_At = 0;

private:
    unsigned char *m_Data;
};

class CReader {
public:
    explicit CReader(const unsigned char *data) : m_Data(data) {}
    int8_t Get() { return (int8_t)m_Data[m_At++]; }
    size_t m_At = 0;

private:
    const unsigned char *m_Data;
};

const char *RoundPrefix(int tie)
{
    return tie < 8 ? "R1." : tie < 12 ? "QF." : tie < 14 ? "SF." : "F.";
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Whether a set ends at 'won' games to 'lost' for the side with 'won': six
// to four or fewer, seven to five, seven-six by a tie-break where the set has
// one, else two clear from six all. A left rubber's set in play is completed
// to one of these for the other side, so a left rubber needs no rule of its
// own (nor a set that ran past the 127 games a count holds: it is kept two
// clear below it).
bool SetEndsAt(int won, int lost, bool tieBreak)
{
    if (won == 6)
        return lost >= 0 && lost <= 4;
    if (won == 7 && (lost == 5 || lost == 6))
        return lost == 5 || tieBreak;
    return !tieBreak && won > 7 && won - lost == 2;
}

bool IsEmptyRubber(const SWorldGroupRubber &rubber)
{
    if (rubber.m_Sets[0] != 0 || rubber.m_Sets[1] != 0)
        return false;
    for (const int8_t *games : rubber.m_Games) {
        if (games[0] != 0 || games[1] != 0)
            return false;
    }
    return true;
}

// The side (0 or 1) that won played rubber r, or -1 when its sets and games
// are no score its match can end at: sets won one after the other, each at a
// score a set ends at, until a side has the sets that win (two of three, in
// the doubles three of five), the sets after 0-0 and the set counts those
// won. The Options' tie-break holds for a whole match: every set but the
// last has one, or none has.
int RubberWinner(const SWorldGroupRubber &rubber, int r)
{
    const int n = r == WORLD_GROUP_DOUBLES ? 5 : 3;
    const int w = r == WORLD_GROUP_DOUBLES ? 3 : 2;
    for (bool tieBreaks : {true, false}) {
        int sets[2] = {0, 0};
        int k = 0;
        for (; k < n && sets[0] < w && sets[1] < w; k++) {
            const int8_t *games = rubber.m_Games[k];
            const bool tieBreak = tieBreaks && k < n - 1;
            const int side = SetEndsAt(games[0], games[1], tieBreak)   ? 0
                             : SetEndsAt(games[1], games[0], tieBreak) ? 1
                                                                        : -1;
            if (side < 0)
                break;
            sets[side]++;
        }
        bool restEmpty = true;
        for (int j = k; j < WORLD_GROUP_SETS; j++)
            restEmpty = restEmpty && rubber.m_Games[j][0] == 0 && rubber.m_Games[j][1] == 0;
        if ((sets[0] == w || sets[1] == w) && restEmpty && rubber.m_Sets[0] == sets[0] && rubber.m_Sets[1] == sets[1])
            return sets[0] == w ? 0 : 1;
    }
    return -1;
}

// Why a tie's rubbers are not ones the cup could have come to, null when they
// are: the first 'played' hold scores their matches could end at, the rest
// are empty, and in the person's tie ('counted') the rubbers won are those
// its rubbers give, each counted for the side that won it. (A computer's tie
// is decided without rubbers: its rubbers won stand alone.)
const char *CheckRubbers(const SWorldGroupTie &tie, int played, bool counted)
{
    int won[2] = {0, 0};
    for (int r = 0; r < WORLD_GROUP_RUBBERS; r++) {
        const SWorldGroupRubber &rubber = tie.m_Rubber[r];
        if (r >= played) {
            if (!IsEmptyRubber(rubber))
                return "score of a rubber not played";
            continue;
        }
        const int winner = RubberWinner(rubber, r);
        if (winner < 0)
            return "rubber's sets and games no match ends at";
        won[winner]++;
    }
    if (counted && (won[0] != tie.m_Rubbers[0] || won[1] != tie.m_Rubbers[1]))
        return "rubbers won not those its rubbers' sets give";
    return nullptr;
}

// Why the draw is not one the cup could have come to, null when it is. The
// first round holds every country once; a tie before the current one has
// been decided (three rubbers or more to its winner), and its winner, and
// only it, stands in the tie it feeds; the current tie and those after it are
// still to be decided, only the person's current tie has rubbers played, and
// no tie after the current one has any. A decided tie is five rubbers long:
// the person's played all five, a simulated one none, its rubbers won
// adding up to five. So no side meets itself, the person's country is in the
// current tie, in a tie still to come, or out, and a finished cup has all
// fifteen ties decided.
const char *CheckDraw(const SWorldGroupTournament &r, int *where)
{
    bool seen[WORLD_GROUP_COUNTRIES] = {};
    for (int t = 0; t < 8; t++) {
        *where = t;
        for (int s = 0; s < 2; s++) {
            const int country = r.m_Ties[t].m_Country[s];
            if (country < 0 || seen[country])
                return "first-round country";
            seen[country] = true;
        }
    }
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        const SWorldGroupTie &tie = r.m_Ties[t];
        *where = t;
        const bool person = tie.m_Country[0] == r.m_Country || tie.m_Country[1] == r.m_Country;
        if (t < r.m_CurrentTie) {
            const int won = tie.m_Rubbers[WorldGroupTieWinner(tie)];
            if (won < 3 || tie.m_Rubbers[0] + tie.m_Rubbers[1] != WORLD_GROUP_RUBBERS)
                return "decided tie's rubbers";
            if (tie.m_NextRubber != (person ? WORLD_GROUP_RUBBERS : 0))
                return person ? "person's decided tie with rubbers unplayed" : "rubbers played in a computer's tie";
        } else if (t == r.m_CurrentTie) {
            // A tie whose five rubbers are played is decided and behind the current one.
            if (tie.m_NextRubber >= WORLD_GROUP_RUBBERS)
                return "current tie's rubbers all played";
            if (tie.m_NextRubber != 0 && !person)
                return "rubbers of a tie without the person";
        } else if (tie.m_NextRubber != 0) {
            return "rubbers of a tie to come";
        }
        if (const char *fault = CheckRubbers(tie, person ? tie.m_NextRubber : 0, person))
            return fault;
        // The ties that feed this one, in the order of the sides they fill.
        for (int f = 0; f < t; f++) {
            if (WorldGroupNextTie(f) != t)
                continue;
            const SWorldGroupTie &from = r.m_Ties[f];
            const int expected = f < r.m_CurrentTie ? from.m_Country[WorldGroupTieWinner(from)] : -1;
            if (tie.m_Country[f % 2] != expected)
                return "country not the winner of its tie";
        }
    }
    return nullptr;
}

// Why the record cannot be taken; null when it can.
const char *Check(const SWorldGroupTournament &r, int *where)
{
    *where = -1;
    if (!InRange(r.m_Country, 0, WORLD_GROUP_COUNTRIES - 1))
        return "country out of range";
    if (!InRange(r.m_CurrentTie, 0, WORLD_GROUP_TIES))
        return "current tie out of range";
    if (r.m_Round != WorldGroupRound(r.m_CurrentTie))
        return "round not the current tie's";
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        const SWorldGroupTie &tie = r.m_Ties[t];
        *where = t;
        for (int s = 0; s < 2; s++) {
            if (!InRange(tie.m_Country[s], -1, WORLD_GROUP_COUNTRIES - 1))
                return "tie country out of range";
            if (!InRange(tie.m_Rubbers[s], 0, WORLD_GROUP_RUBBERS))
                return "rubbers won out of range";
        }
        if (!InRange(tie.m_HomeSide, 0, 1))
            return "home side out of range";
        if (!InRange(tie.m_Court, 0, WORLD_GROUP_COUNTRIES - 1))
            return "court out of range";
        if (!InRange(tie.m_NextRubber, 0, WORLD_GROUP_RUBBERS))
            return "next rubber out of range";
        // Ties still to come have won exactly the rubbers played so far, so
        // playing them on keeps every count within five.
        if (t >= r.m_CurrentTie && tie.m_Rubbers[0] + tie.m_Rubbers[1] != tie.m_NextRubber)
            return "rubbers won";
        for (const SWorldGroupRubber &rubber : tie.m_Rubber) {
            for (int s = 0; s < 2; s++) {
                if (rubber.m_Sets[s] < 0)
                    return "set count out of range";
                for (int k = 0; k < WORLD_GROUP_SETS; k++) {
                    if (rubber.m_Games[k][s] < 0)
                        return "game count out of range";
                }
            }
        }
    }
    return CheckDraw(r, where);
}

} // namespace

void WriteWorldGroupRecord(const SWorldGroupTournament &r, unsigned char *data)
{
    CWriter out(data);
    out.Put(r.m_Country);
    out.Put(r.m_CurrentTie);
    out.Put(r.m_Round);
    out.Put(r.m_Reserved);
    for (const SWorldGroupTie &tie : r.m_Ties) {
        out.Put(tie.m_Country[0]);
        out.Put(tie.m_Country[1]);
        out.Put(tie.m_HomeSide);
        out.Put(tie.m_Court);
        out.Put(tie.m_NextRubber);
        for (int8_t b : tie.m_Reserved)
            out.Put(b);
        out.Put(tie.m_Rubbers[0]);
        out.Put(tie.m_Rubbers[1]);
        for (const SWorldGroupRubber &rubber : tie.m_Rubber) {
            out.Put(rubber.m_Sets[0]);
            out.Put(rubber.m_Sets[1]);
            for (int s = 0; s < WORLD_GROUP_SETS; s++) {
                out.Put(rubber.m_Games[s][0]);
                out.Put(rubber.m_Games[s][1]);
            }
            out.Put(rubber.m_Reserved);
        }
    }
}

bool ReadWorldGroupRecord(const unsigned char *data, SWorldGroupTournament *result)
{
    SWorldGroupTournament r;
    CReader in(data);
    r.m_Country = in.Get();
    r.m_CurrentTie = in.Get();
    r.m_Round = in.Get();
    r.m_Reserved = in.Get();
    for (SWorldGroupTie &tie : r.m_Ties) {
        tie.m_Country[0] = in.Get();
        tie.m_Country[1] = in.Get();
        tie.m_HomeSide = in.Get();
        tie.m_Court = in.Get();
        tie.m_NextRubber = in.Get();
        for (int8_t &b : tie.m_Reserved)
            b = in.Get();
        tie.m_Rubbers[0] = in.Get();
        tie.m_Rubbers[1] = in.Get();
        for (SWorldGroupRubber &rubber : tie.m_Rubber) {
            rubber.m_Sets[0] = in.Get();
            rubber.m_Sets[1] = in.Get();
            for (int s = 0; s < WORLD_GROUP_SETS; s++) {
                rubber.m_Games[s][0] = in.Get();
                rubber.m_Games[s][1] = in.Get();
            }
            rubber.m_Reserved = in.Get();
        }
    }
    int where;
    if (const char *fault = Check(r, &where)) {
        // A reason about the whole record names no tie.
        if (where >= 0)
            Trace(-1, TRACE_MENUS, "WorldGroupTournament: save refused, %s (tie %d)\n", fault, where);
        else
            Trace(-1, TRACE_MENUS, "WorldGroupTournament: save refused, %s\n", fault);
        return false;
    }
    *result = r;
    return true;
}

void SaveWorldGroupTournament(char *name, size_t nameSize, unsigned char *data)
{
    const SWorldGroupTournament &r = *GetWorldGroupTournament();
    if (name && nameSize > 0)
        snprintf(name, nameSize, "%s, %s%d", GetWorldGroupShortName(r.m_Country), RoundPrefix(r.m_CurrentTie),
                 r.m_CurrentTie);
    WriteWorldGroupRecord(r, data);
}

void GetWorldGroupSaveDisplayName(char *name, size_t nameSize, const unsigned char *data)
{
    if (!name || nameSize == 0)
        return;
    int country = (int8_t)data[0];
    int tie = (int8_t)data[1];
    const char *shortName = "";
    // The saved bytes are the player's: a country outside the table has no name.
    if (country >= 0 && country < WORLD_GROUP_COUNTRIES) {
        char define[32];
        snprintf(define, sizeof define, "SCOUNTRY%d", country + 1);
        const CMenuDefine *d = GetDefine(define);
        shortName = d && d->GetText() ? d->GetText() : "";
    }
    snprintf(name, nameSize, "%s, %s%d", shortName, RoundPrefix(tie), tie);
}

bool LoadWorldGroupTournament(const unsigned char *data)
{
    if (!ReadWorldGroupRecord(data, GetWorldGroupTournament()))
        return false;
    SetWorldGroupStarted(true);
    // The pages name the person's country by DCCOUNTRY (the home tie's surface
    // starts at its court's): the loaded cup's country, not the chooser's last.
    gc_MenuScriptHandler.SetVariableInt("DCCOUNTRY", GetWorldGroupTournament()->m_Country);
    return true;
}
