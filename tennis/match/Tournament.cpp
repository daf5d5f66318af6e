// The tournament draw: the shuffle of a new draw, winners moving on from
// round to round, computer-only matches settled by the players' ratings, the
// prize shares and the names shown on the draw's lines.
#include "Tournament.h"

#include "GameRand.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

CTournament gc_Tournament;

namespace {

// The draw with nothing installed: no menus, roster, fund or courts.
class CNoTournamentHost final : public ITournamentHost {
public:
    int GetMenuVariable(const char *) override { return 0; }
    void SetMenuVariable(const char *, int) override {}
    const char *GetDefineText(const char *) override { return "MISSING"; }
    const char *GetTournamentName(int) override { return ""; }
    uint32_t GetPrizeFund(int) override { return 0; }
    const CPlayerInfo *GetPlayerInfo(int) override { return nullptr; }
    int GetCourtSurface(int) override { return 0; }
    void SetSeriesFlag(bool) override {}
    void ResetTournamentMenuFlags() override {}
    void SetTournamentFinishedFlags() override {}
    void SetCareerMenuState(int) override {}
};

CNoTournamentHost gc_DefaultHost;

// The side (0 A, 1 B) whose first place carries the winner mark, or -1. An
// empty place (255) carries every bit but is nobody: it never wins.
int DecidedSide(const uint8_t *record)
{
    for (int side = 0; side < 2; side++) {
        uint8_t first = record[2 * side];
        if (first != DRAW_EMPTY && (first & DRAW_WINNER))
            return side;
    }
    return -1;
}

void CopyName(char *out, const char *text, size_t limit)
{
    size_t n = text != nullptr ? strnlen(text, limit) : 0;
    memcpy(out, text, n);
    out[n] = '\0';
}

// The sum of the ratings that settles a computer match (SMASH counts twice).
float AbilitySum(const CPlayerInfo *info)
{
    if (info == nullptr)
        return 0.0f;
    const float *a = info->m_Attributes;
    return a[ATTR_STAMINA] + a[ATTR_POWER] + a[ATTR_SPEED] + a[ATTR_SERVE] + 2.0f * a[ATTR_SMASH] + a[ATTR_LOB] +
           a[ATTR_TOPSPIN] + a[ATTR_SLICE] + a[ATTR_VOLLEY] + a[ATTR_DROPSHOT] + a[ATTR_FLAT] + a[ATTR_FOREHAND] +
           a[ATTR_BACKHAND] + a[ATTR_DOUBLEBACK];
}

// The rating of a court table surface code, -1 for a code that is none of them.
int SurfaceAttribute(int code)
{
    switch (code) {
    case 1: return ATTR_GRASS;
    case 2: return ATTR_CLAY;
    case 4: return ATTR_HARD;
    case 8: return ATTR_CARPET;
    default: return -1;
    }
}

} // namespace

const int gc_TournamentRoundStart[6] = {0, 16, 24, 28, TOURNAMENT_FINAL, TOURNAMENT_MATCHES};

int TournamentRoundOf(int match)
{
    int round = 0;
    while (round < 4 && match >= gc_TournamentRoundStart[round + 1])
        round++;
    return round;
}

int TournamentWinnerMatch(int match)
{
    const int round = TournamentRoundOf(match);
    if (round >= 4)
        return -1;
    return gc_TournamentRoundStart[round + 1] + (match - gc_TournamentRoundStart[round]) / 2;
}

int32_t TournamentPrizeShare(uint32_t fund, int round)
{
    // In 64 bits: a fund of over 214 million would wrap when multiplied by 20.
    const uint64_t wide = fund;
    switch (round) {
    case 0: return (int32_t)(wide / 100);
    case 1: return (int32_t)((uint64_t)((double)wide * 1.75) / 100);
    case 2: return (int32_t)((uint64_t)((double)wide * 7.5) / 100);
    case 3: return (int32_t)(wide * 20 / 100);
    case 4: return (int32_t)(wide / 2);
    default: return 0;
    }
}

CTournament::CTournament() { memset(&m_State, 0, sizeof(m_State)); }

void CTournament::SetHost(ITournamentHost *host) { m_Host = host; }

ITournamentHost &CTournament::Host() const { return m_Host != nullptr ? *m_Host : gc_DefaultHost; }

const uint8_t *CTournament::GetMatchRecord(int match) const
{
    if (match < 0 || match >= TOURNAMENT_MATCHES)
        return nullptr;
    return m_State.m_Draws[m_State.m_Tournament][match];
}

void CTournament::InitTournament(int t, int keepEmpty)
{
    if (t < 0 || t >= TOURNAMENT_COUNT) {
        Trace(-1, TRACE_TOURNAMENT, "InitTournament: no tournament %d\n", t);
        return;
    }
    Host().SetSeriesFlag(false);
    Trace(0, TRACE_TOURNAMENT, "InitTournament called \n");
    Trace(0, TRACE_TOURNAMENT, "INIT TOURNAMENT CALLED\n");
    memset(m_State.m_Draws[t], DRAW_EMPTY, sizeof(m_State.m_Draws[t]));
    const char *undecided = Host().GetDefineText("CDECIDE");
    for (auto &line : m_State.m_LineNames)
        for (char *name : {line[0], line[1]})
            CopyName(name, undecided, TOURNAMENT_LINE_NAME_SIZE - 1);
    m_State.m_Tournament = (uint8_t)t;
    m_State.m_QuarterFlag = m_State.m_Round = m_State.m_Match = 0;
    m_State.m_MatchesPlayed = 0;
    m_Finished = false;
    Host().SetMenuVariable("MATCHNUM", 0);
    if (keepEmpty)
        return;

    int list[TOURNAMENT_PLAYERS];
    for (int i = 0; i < TOURNAMENT_PLAYERS; i++)
        list[i] = i;
    for (int pass = 0; pass < 100; pass++)
        for (int i = 0; i < TOURNAMENT_PLAYERS; i++)
            std::swap(list[i], list[GameRand() & 31]);
    // The human's draw position is never 0 or 1, so the human never plays match 0.
    int r = 2 + GameRand() % 30;
    for (int &entry : list)
        if (entry == TOURNAMENT_HUMAN)
            entry = list[r];
    m_State.m_Draws[t][r / 2][(r % 2) * 2] = TOURNAMENT_HUMAN;
    int next = 0;
    for (int match = 0; match < 16; match++) {
        for (int side = 0; side < 2; side++) {
            uint8_t &place = m_State.m_Draws[t][match][side * 2];
            if (place != DRAW_EMPTY)
                continue;
            if (next == r)
                next++;
            place = (uint8_t)(list[next++] | DRAW_COMPUTER);
        }
    }
    // Never 0, which marks a block saved without a state.
    uint32_t seed = ((uint32_t)GameRand() << 15) ^ (uint32_t)GameRand();
    SetComputerRandState(seed != 0 ? seed : 1);
}

uint32_t CTournament::GetComputerRandState() const
{
    const uint8_t *b = m_State.m_Reserved2;
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

void CTournament::SetComputerRandState(uint32_t state)
{
    for (int i = 0; i < 4; i++)
        m_State.m_Reserved2[i] = (uint8_t)(state >> (8 * i));
}

int CTournament::ComputerRand()
{
    uint32_t state = GetComputerRandState() * 214013u + 2531011u;
    SetComputerRandState(state);
    return (int)((state >> 16) & 0x7FFF);
}

void CTournament::AdvanceWinners()
{
    uint8_t (*draw)[4] = m_State.m_Draws[m_State.m_Tournament];
    for (int round = 0; round < 4; round++) {
        const int from = gc_TournamentRoundStart[round], target = gc_TournamentRoundStart[round + 1];
        if (target < m_State.m_Match)
            continue;
        for (int m = from; m < target && m < m_State.m_Match; m++) {
            int side = DecidedSide(draw[m]);
            if (side < 0)
                continue;
            uint8_t *place = draw[TournamentWinnerMatch(m)] + ((m - from) % 2) * 2;
            place[0] = draw[m][2 * side] ^ DRAW_WINNER;
            uint8_t second = draw[m][2 * side + 1];
            if (second != DRAW_EMPTY)
                place[1] = second ^ DRAW_WINNER;
        }
    }
}

void CTournament::SettleComputerMatch()
{
    const uint8_t *record = CurrentMatch();
    const CPlayerInfo *a = Host().GetPlayerInfo(RosterOf(record[0] & DRAW_INDEX));
    const CPlayerInfo *b = Host().GetPlayerInfo(RosterOf(record[2] & DRAW_INDEX));
    m_MatchResult = 0;
    float valueA, valueB;
    int surface = SurfaceAttribute(Host().GetCourtSurface(Host().GetMenuVariable("COURTID")));
    // A court with no known surface leaves only the ratings to compare.
    if (ComputerRand() % 2 != 0 && surface >= 0) {
        valueA = a != nullptr ? a->m_Attributes[surface] : 0.0f;
        valueB = b != nullptr ? b->m_Attributes[surface] : 0.0f;
    } else {
        valueA = AbilitySum(a);
        valueB = AbilitySum(b);
    }
    if (valueA == valueB)
        m_MatchResult = ComputerRand() % 2;
    else
        m_MatchResult = valueB > valueA ? 1 : 0;
}

void CTournament::TournamentNextMatch()
{
    if (m_State.m_Match >= TOURNAMENT_FINAL) {
        Trace(0, TRACE_TOURNAMENT, "TournamentNextMatch: the final is the last match\n");
        return;
    }
    m_State.m_Match++;
    Host().SetMenuVariable("MATCHNUM", m_State.m_Match);
    Trace(0, TRACE_TOURNAMENT, "TOURNAMENT NEXT MATCH %d\n", m_State.m_Match);
    AdvanceWinners();
    int match = m_State.m_Match;
    // A loaded block may hold any round up to the final's; it never rises past it.
    bool newRound = match == gc_TournamentRoundStart[TournamentRoundOf(match)];
    if (newRound && m_State.m_Round < 4)
        m_State.m_Round++;
    if (match == TOURNAMENT_FINAL)
        return;
    const uint8_t *record = CurrentMatch();
    for (int place = 0; place < 4; place++)
        if (!(record[place] & DRAW_COMPUTER))
            return; // a human plays it on court
    SettleComputerMatch();
}

int CTournament::TournamentGetMatchResult()
{
    const uint8_t *record = CurrentMatch();
    int humanSide = record[2] != DRAW_EMPTY && !(record[2] & DRAW_COMPUTER) ? 1 : 0;
    int result = Host().GetWinningTeam() == 0 ? humanSide : 1 - humanSide;
    uint8_t winner = record[2 * result];
    m_ResultPlayer = winner != DRAW_EMPTY ? winner & DRAW_INDEX : -1;
    return result;
}

int32_t CTournament::GetPrizeShare(int round) const
{
    return TournamentPrizeShare(Host().GetPrizeFund(m_State.m_Tournament), round);
}

void CTournament::RecordTournamentMatchWinner()
{
    int32_t share = GetPrizeShare(m_State.m_Round);
    uint8_t *record = CurrentMatch();
    uint8_t &winner = record[m_MatchResult == 1 ? 2 : 0];
    if (winner == DRAW_EMPTY) {
        Trace(0, TRACE_TOURNAMENT, "RecordTournamentMatchWinner: match %d has no player on that side\n", m_State.m_Match);
        return;
    }
    winner |= DRAW_WINNER;
    m_State.m_Winnings[winner & DRAW_INDEX] = share;
    if (m_State.m_Match != TOURNAMENT_FINAL)
        return;
    m_Finished = true;
    for (int i = 0; i < TOURNAMENT_PLAYERS; i++) {
        // Totals carry over from tournament to tournament; one that would
        // pass the most a total holds stays there (a saved total is checked
        // as a sum of prizes or that most, never a wrapped one).
        const int64_t total = (int64_t)m_State.m_TotalWinnings[i] + (int64_t)m_State.m_Winnings[i];
        m_State.m_TotalWinnings[i] = (int32_t)std::min<int64_t>(std::max<int64_t>(total, INT32_MIN), INT32_MAX);
        m_State.m_Winnings[i] = 0;
    }
}

void CTournament::BuildTournamentDrawNames()
{
    for (int match = 0; match < TOURNAMENT_MATCHES; match++) {
        const uint8_t *record = m_State.m_Draws[m_State.m_Tournament][match];
        for (int side = 0; side < 2; side++) {
            uint8_t first = record[2 * side];
            if (first == DRAW_EMPTY)
                continue;
            m_State.m_LineWinner[match][side] = (first & DRAW_WINNER) ? 1 : 0;
            const CPlayerInfo *info = Host().GetPlayerInfo(RosterOf(first & DRAW_INDEX));
            CopyName(m_State.m_LineNames[match][side], info != nullptr ? info->m_ShortName : "", 13);
        }
    }
}

bool CTournament::IsPastEighthMatch() const
{
    return m_State.m_Match > 8 || (m_State.m_Match == 8 && m_State.m_QuarterFlag == 1);
}

void CTournament::SetPersonPlayer(int player)
{
    if (player < 0 || player >= TOURNAMENT_PLAYERS) {
        Trace(-1, TRACE_TOURNAMENT, "SetPersonPlayer: no roster player %d\n", player);
        return;
    }
    m_State.m_Reserved[0] = (uint8_t)(player + 1);
}

int CTournament::GetPersonPlayer() const
{
    const int stored = m_State.m_Reserved[0];
    return stored >= 1 && stored <= TOURNAMENT_PLAYERS ? stored - 1 : TOURNAMENT_HUMAN;
}

int CTournament::RosterOf(int entry) const
{
    const int person = GetPersonPlayer();
    return entry == TOURNAMENT_HUMAN ? person : entry == person ? TOURNAMENT_HUMAN : entry;
}

namespace {

// Whether a match record holds the person (a place without the computer bit;
// an empty place carries every bit).
bool HoldsPerson(const uint8_t *record)
{
    for (int place = 0; place < 4; place++)
        if (!(record[place] & DRAW_COMPUTER))
            return true;
    return false;
}

} // namespace

bool CTournament::IsPersonToPlay() const
{
    const uint8_t *record = m_State.m_Draws[m_State.m_Tournament][m_State.m_Match];
    return !m_Finished && HoldsPerson(record) && DecidedSide(record) < 0;
}

void CTournament::PlayComputerMatches()
{
    // At most every match once: each pass records a match or moves on.
    for (int pass = 0; pass <= 2 * TOURNAMENT_MATCHES && !m_Finished; pass++) {
        const uint8_t *record = CurrentMatch();
        if (DecidedSide(record) < 0) {
            if (HoldsPerson(record))
                return;
            // Settled here whatever the step before left: the first match and
            // the final are settled by no step, a loaded block by none of ours.
            if (record[0] == DRAW_EMPTY || record[2] == DRAW_EMPTY) {
                Trace(0, TRACE_TOURNAMENT, "PlayComputerMatches: match %d lacks a side\n", m_State.m_Match);
                return;
            }
            SettleComputerMatch();
            RecordTournamentMatchWinner();
        }
        if (m_State.m_Match >= TOURNAMENT_FINAL)
            return;
        TournamentNextMatch();
    }
}
