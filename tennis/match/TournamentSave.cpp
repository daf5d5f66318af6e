// The tournament's saved block: written and read field by field, checked
// whole before it is taken, the description shown for a save, restoring the
// menus' state after a load, and the default host over gc_GameState.
//
// A saved block indexes the draws by its tournament, the match tables by its
// round and match, the winnings and roster by each entry's bits 0-5, and its
// names are printed: so the tournament must be below 10, the round at most 4,
// the match at most 30, every entry of every draw empty or a roster index
// below 32 with only the winner and computer bits besides, the saved result
// a side (0 or 1), the person's player (kept in the first reserved byte)
// none or 1 to 32, and every name ended within its 40 bytes. The saved sets
// per match and games per set become the match's rules, so they must be ones
// the Options page offers (the settings' table of values): a match of -2
// games a set would never end. The current draw must
// be one the tournament could have come to (CheckDraw): an edited block that
// puts a player in the draw twice, or a round the draw does not agree with,
// would otherwise be played on as if the game had written it. So must the
// counts: the matches played are the person's matches decided in the draw
// (the draw counts each on the way back from it, and the next save adds one
// to what was loaded), and the winnings are the prizes of the rounds won.
#include "Tournament.h"

#include "GameSaves.h"
#include "GameState.h"
#include "HostPath.h"
#include "SettingRanges.h"
#include "trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

int ITournamentHost::GetWinningTeam() { return gc_GameState.GetWinningTeam(); }
int ITournamentHost::GetSetsPerMatch() { return gc_GameState.GetSetsPerMatch(); }
int ITournamentHost::GetGamesPerSet() { return gc_GameState.GetGamesPerSet(); }
void ITournamentHost::SetSetsPerMatch(int sets, bool writeBack) { gc_GameState.SetSetsPerMatch(sets, writeBack); }
void ITournamentHost::SetGamesPerSet(int games, bool writeBack) { gc_GameState.SetGamesPerSet(games, writeBack); }

namespace {

class CWriter {
public:
    explicit CWriter(uint8_t *out) : m_Out(out) {}
    void Bytes(const void *data, size_t n)
    {
        memcpy(m_Out + m_At, data, n);
        m_At += n;
    }
    void U8(uint8_t v) { m_Out[m_At++] = v; }
    void I32(int32_t v)
    {
        for (int i = 0; i < 4; i++)
            m_Out[m_At++] = (uint8_t)((uint32_t)v >> (8 * i));
    }
    size_t m_At = 0;

private:
    uint8_t *m_Out;
};

class CReader {
public:
    explicit CReader(const uint8_t *in) : m_In(in) {}
    void Bytes(void *data, size_t n)
    {
        memcpy(data, m_In + m_At, n);
        m_At += n;
    }
    uint8_t U8() { return m_In[m_At++]; }
    int32_t I32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= (uint32_t)m_In[m_At++] << (8 * i);
        return (int32_t)v;
    }
    size_t m_At = 0;

private:
    const uint8_t *m_In;
};

// The side whose first place carries the winner mark, -1 for none; -2 when both do.
int MarkedSide(const uint8_t *record)
{
    const bool a = record[0] != DRAW_EMPTY && (record[0] & DRAW_WINNER);
    const bool b = record[2] != DRAW_EMPTY && (record[2] & DRAW_WINNER);
    return a && b ? -2 : a ? 0 : b ? 1 : -1;
}

// Why the current draw is not one the tournament could have come to, null
// when it is. The first round holds each of the 32 players once, on the
// first place of a side (the second places stay empty: the tournament plays
// singles), the person (entry 31) alone without the computer mark; the
// winner mark is on at most one side of a match; every match before the
// current one is decided and every match after it is not; a later round's
// place holds the winner of the match that feeds it once that match is
// behind the current one, and is empty until then. So no player meets
// themself, the round is the current match's, and the person is in the
// current match, in one still to come, or out.
const char *CheckDraw(const STournamentState &s)
{
    const uint8_t (*draw)[4] = s.m_Draws[s.m_Tournament];
    if (s.m_Round != TournamentRoundOf(s.m_Match))
        return "round not the current match's";
    bool seen[TOURNAMENT_PLAYERS] = {};
    for (int m = 0; m < 16; m++) {
        for (int side = 0; side < 2; side++) {
            const uint8_t entry = draw[m][2 * side];
            if (entry == DRAW_EMPTY || seen[entry & DRAW_INDEX] || draw[m][2 * side + 1] != DRAW_EMPTY)
                return "first-round player";
            seen[entry & DRAW_INDEX] = true;
        }
    }
    for (int m = 0; m < TOURNAMENT_MATCHES; m++) {
        const uint8_t *record = draw[m];
        for (int place = 0; place < 4; place++) {
            const uint8_t entry = record[place];
            if (entry == DRAW_EMPTY)
                continue;
            if (((entry & DRAW_INDEX) == TOURNAMENT_HUMAN) == ((entry & DRAW_COMPUTER) != 0))
                return "computer mark";
            if ((place & 1) != 0)
                return "second place of a side";
        }
        const int decided = MarkedSide(record);
        if (decided == -2)
            return "both sides marked winner";
        if (m < s.m_Match && decided < 0)
            return "match before the current one undecided";
        if (m > s.m_Match && decided >= 0)
            return "match after the current one decided";
        const int round = TournamentRoundOf(m);
        if (round == 0)
            continue;
        // The two matches of the round before whose winners meet here.
        const int target = gc_TournamentRoundStart[round], from = gc_TournamentRoundStart[round - 1];
        for (int side = 0; side < 2; side++) {
            const int feeder = from + 2 * (m - target) + side;
            const uint8_t *fed = draw[feeder];
            uint8_t expected = DRAW_EMPTY;
            if (feeder < s.m_Match && MarkedSide(fed) >= 0)
                expected = fed[2 * MarkedSide(fed)] & (uint8_t)~DRAW_WINNER;
            const uint8_t place = record[2 * side];
            if ((place == DRAW_EMPTY ? DRAW_EMPTY : (uint8_t)(place & ~DRAW_WINNER)) != expected)
                return "player not the winner of the match before";
        }
    }
    return nullptr;
}

// The person's matches decided in the current draw: the matches the draw
// counted as played on the way back from each (one a round reached).
int PersonMatchesDecided(const STournamentState &s)
{
    const uint8_t (*draw)[4] = s.m_Draws[s.m_Tournament];
    int decided = 0;
    for (int m = 0; m <= s.m_Match && m < TOURNAMENT_MATCHES; m++) {
        bool person = false;
        for (int side = 0; side < 2; side++)
            person = person || (draw[m][2 * side] != DRAW_EMPTY && (draw[m][2 * side] & DRAW_INDEX) == TOURNAMENT_HUMAN);
        if (person && MarkedSide(draw[m]) >= 0)
            decided++;
    }
    return decided;
}

// Which amounts are sums of prize shares, each taken any number of times
// (0 for none), or the most a total holds: what a player's finished
// tournaments can have banked. Amounts are reckoned in units of the shares'
// greatest common divisor; from the product of the smallest and the largest
// share on, every multiple of the unit is such a sum, and below it a table
// of the sums decides, made once up to the largest amount asked about and
// at most 65,536 units long (beyond that any multiple of the unit is taken).
class CPrizeSums {
public:
    CPrizeSums(const std::vector<int32_t> &shares, const int32_t *amounts, int count)
    {
        for (int32_t share : shares)
            m_Unit = std::gcd(m_Unit, (int64_t)share);
        if (m_Unit == 0)
            return;
        const int64_t smallest = *std::min_element(shares.begin(), shares.end()) / m_Unit;
        const int64_t largest = *std::max_element(shares.begin(), shares.end()) / m_Unit;
        m_AllFrom = std::min<int64_t>(smallest * largest, kTable);
        int64_t needed = 0;
        for (int i = 0; i < count; i++)
            if (amounts[i] > 0 && amounts[i] % m_Unit == 0)
                needed = std::max<int64_t>(needed, std::min<int64_t>(amounts[i] / m_Unit, m_AllFrom - 1));
        m_Sums.assign((size_t)needed + 1, false);
        m_Sums[0] = true;
        for (int64_t v = 1; v <= needed; v++)
            for (int32_t share : shares)
                if (share / m_Unit <= v && m_Sums[(size_t)(v - share / m_Unit)]) {
                    m_Sums[(size_t)v] = true;
                    break;
                }
    }

    bool Holds(int32_t amount) const
    {
        if (amount == 0 || amount == INT32_MAX) // nothing yet, or the most a total holds
            return true;
        if (amount < 0 || m_Unit == 0 || amount % m_Unit != 0)
            return false;
        const int64_t units = amount / m_Unit;
        return units >= m_AllFrom || m_Sums[(size_t)units];
    }

private:
    static constexpr int64_t kTable = 65536;
    int64_t m_Unit = 0;
    int64_t m_AllFrom = 0;
    std::vector<bool> m_Sums;
};

// Why the winnings are not ones the game could have paid, null when they
// are. A player who has won a match of the current draw holds this
// tournament's share of the last round won, one who has not nothing or,
// left from a tournament given up before its final, a share of any of them;
// once the final is decided all are banked (0). The totals are sums of
// shares.
const char *CheckWinnings(const STournamentState &s, const uint32_t funds[TOURNAMENT_COUNT])
{
    std::vector<int32_t> shares;
    for (int t = 0; t < TOURNAMENT_COUNT; t++) {
        for (int round = 0; round <= 4; round++) {
            const int32_t share = TournamentPrizeShare(funds[t], round);
            if (share > 0)
                shares.push_back(share);
        }
    }
    const uint8_t (*draw)[4] = s.m_Draws[s.m_Tournament];
    int lastRoundWon[TOURNAMENT_PLAYERS];
    for (int &round : lastRoundWon)
        round = -1;
    for (int m = 0; m <= s.m_Match && m < TOURNAMENT_MATCHES; m++) {
        const int side = MarkedSide(draw[m]);
        if (side >= 0)
            lastRoundWon[draw[m][2 * side] & DRAW_INDEX] = TournamentRoundOf(m);
    }
    const bool banked = s.m_Match == TOURNAMENT_FINAL && MarkedSide(draw[TOURNAMENT_FINAL]) >= 0;
    const CPrizeSums sums(shares, s.m_TotalWinnings, TOURNAMENT_PLAYERS);
    for (int i = 0; i < TOURNAMENT_PLAYERS; i++) {
        const int32_t won = s.m_Winnings[i];
        bool fits;
        if (banked)
            fits = won == 0;
        else if (lastRoundWon[i] >= 0)
            fits = won == TournamentPrizeShare(funds[s.m_Tournament], lastRoundWon[i]);
        else
            fits = won == 0 || std::find(shares.begin(), shares.end(), won) != shares.end();
        if (!fits)
            return "winnings not the prize of the rounds won";
        if (!sums.Holds(s.m_TotalWinnings[i]))
            return "total winnings not a sum of prizes";
    }
    return nullptr;
}

// Why a block read into state does not fit, or null when it does.
const char *CheckState(const STournamentState &s, const uint32_t funds[TOURNAMENT_COUNT])
{
    if (s.m_Tournament >= TOURNAMENT_COUNT)
        return "tournament out of range";
    if (s.m_Round > 4)
        return "round out of range";
    if (s.m_Match > TOURNAMENT_FINAL)
        return "match out of range";
    if (s.m_Reserved[0] > TOURNAMENT_PLAYERS)
        return "person's player out of range";
    for (const auto &draw : s.m_Draws)
        for (const auto &record : draw)
            for (uint8_t entry : record)
                if (entry != DRAW_EMPTY && (entry & DRAW_INDEX) >= TOURNAMENT_PLAYERS)
                    return "draw entry out of range";
    if (s.m_MatchesPlayed < 0 || s.m_MatchesPlayed > TOURNAMENT_MATCHES)
        return "matches played out of range";
    if (!IsSettingAllowed("SETSPERMATCH", s.m_SavedSetsPerMatch))
        return "sets per match out of range";
    if (!IsSettingAllowed("GAMESPERSET", s.m_SavedGamesPerSet))
        return "games per set out of range";
    if (s.m_SavedResult != 0 && s.m_SavedResult != 1)
        return "result out of range";
    for (const auto &line : s.m_LineNames)
        for (const char *name : {line[0], line[1]})
            if (memchr(name, '\0', TOURNAMENT_LINE_NAME_SIZE) == nullptr)
                return "draw line name not terminated";
    if (const char *why = CheckDraw(s))
        return why;
    if (s.m_MatchesPlayed != PersonMatchesDecided(s))
        return "matches played not the person's matches decided";
    return CheckWinnings(s, funds);
}

} // namespace

void WriteTournamentState(const STournamentState &s, uint8_t out[TOURNAMENT_STATE_SIZE])
{
    CWriter w(out);
    w.U8(s.m_QuarterFlag);
    w.U8(s.m_Tournament);
    w.U8(s.m_Round);
    w.U8(s.m_Match);
    for (int32_t v : s.m_TotalWinnings)
        w.I32(v);
    for (int32_t v : s.m_Winnings)
        w.I32(v);
    w.Bytes(s.m_LineNames, sizeof(s.m_LineNames));
    w.Bytes(s.m_LineWinner, sizeof(s.m_LineWinner));
    w.Bytes(s.m_Reserved, sizeof(s.m_Reserved));
    w.Bytes(s.m_Draws, sizeof(s.m_Draws));
    w.Bytes(s.m_Reserved2, sizeof(s.m_Reserved2));
    w.I32(s.m_MatchesPlayed);
    w.I32(s.m_SavedSetsPerMatch);
    w.I32(s.m_SavedGamesPerSet);
    w.I32(s.m_SavedResult);
}

bool ReadTournamentState(const uint8_t *data, size_t size, const uint32_t funds[TOURNAMENT_COUNT],
                         STournamentState *state)
{
    if (data == nullptr || size != TOURNAMENT_STATE_SIZE) {
        Trace(-1, TRACE_TOURNAMENT, "LoadTournament: the saved tournament is %zu bytes, not %zu\n",
              data != nullptr ? size : (size_t)0, TOURNAMENT_STATE_SIZE);
        return false;
    }
    STournamentState s;
    CReader r(data);
    s.m_QuarterFlag = r.U8();
    s.m_Tournament = r.U8();
    s.m_Round = r.U8();
    s.m_Match = r.U8();
    for (int32_t &v : s.m_TotalWinnings)
        v = r.I32();
    for (int32_t &v : s.m_Winnings)
        v = r.I32();
    r.Bytes(s.m_LineNames, sizeof(s.m_LineNames));
    r.Bytes(s.m_LineWinner, sizeof(s.m_LineWinner));
    r.Bytes(s.m_Reserved, sizeof(s.m_Reserved));
    r.Bytes(s.m_Draws, sizeof(s.m_Draws));
    r.Bytes(s.m_Reserved2, sizeof(s.m_Reserved2));
    s.m_MatchesPlayed = r.I32();
    s.m_SavedSetsPerMatch = r.I32();
    s.m_SavedGamesPerSet = r.I32();
    s.m_SavedResult = r.I32();
    if (const char *why = CheckState(s, funds)) {
        Trace(-1, TRACE_TOURNAMENT, "LoadTournament: saved tournament refused: %s\n", why);
        return false;
    }
    *state = s;
    return true;
}

bool CTournament::GetTournamentSaveData(char *description, size_t descriptionSize, uint8_t *buffer, size_t bufferSize)
{
    Trace(0, TRACE_TOURNAMENT, "TOURNAMENT GET SAVE DATA (firsttime %d)\n", buffer == nullptr);
    static const char *const kRoundDefines[5] = {"CROUND0", "CROUND1", "CQUARTER", "CSEMI", "CFINAL"};
    const char *round = m_State.m_Round <= 4 ? Host().GetDefineText(kRoundDefines[m_State.m_Round]) : "";
    m_State.m_SavedResult = m_MatchResult = TournamentGetMatchResult();
    RecordTournamentMatchWinner();
    BuildTournamentDrawNames();
    m_State.m_SavedSetsPerMatch = Host().GetSetsPerMatch();
    m_State.m_SavedGamesPerSet = Host().GetGamesPerSet();
    if (buffer == nullptr)
        return true;
    if (bufferSize < TOURNAMENT_STATE_SIZE) {
        Trace(-1, TRACE_TOURNAMENT, "GetTournamentSaveData: a buffer of %zu bytes cannot hold the tournament\n", bufferSize);
        return false;
    }
    WriteTournamentState(m_State, buffer);
    if (description == nullptr || descriptionSize == 0)
        return true;
    const char *name = Host().GetTournamentName(m_State.m_Tournament);
    int32_t money = (int32_t)((uint32_t)m_State.m_TotalWinnings[TOURNAMENT_HUMAN] +
                              (uint32_t)m_State.m_Winnings[TOURNAMENT_HUMAN]);
    if (m_State.m_Match < TOURNAMENT_FINAL)
        snprintf(description, descriptionSize, "%s, %sMATCH %d, $%d", name, round, (int)m_State.m_MatchesPlayed, (int)money);
    else
        snprintf(description, descriptionSize, "%s, %s, $%d", name, round, (int)money);
    return true;
}

bool CTournament::RecordPersonMatch(char *description, size_t descriptionSize, uint8_t *buffer, size_t bufferSize)
{
    if (!IsPersonToPlay()) {
        Trace(0, TRACE_TOURNAMENT, "RecordPersonMatch: match %d is not the person's to play\n", m_State.m_Match);
        return false;
    }
    m_State.m_MatchesPlayed++;
    return GetTournamentSaveData(description, descriptionSize, buffer, bufferSize);
}

void CTournament::WriteSavePoint(uint8_t out[TOURNAMENT_STATE_SIZE])
{
    m_State.m_SavedSetsPerMatch = Host().GetSetsPerMatch();
    m_State.m_SavedGamesPerSet = Host().GetGamesPerSet();
    m_State.m_SavedResult = m_MatchResult;
    WriteTournamentState(m_State, out);
}

bool CTournament::LoadTournament(const uint8_t *data, size_t size)
{
    Trace(0, TRACE_TOURNAMENT, "TOURNAMENT LOADED\n");
    uint32_t funds[TOURNAMENT_COUNT];
    for (int t = 0; t < TOURNAMENT_COUNT; t++)
        funds[t] = Host().GetPrizeFund(t);
    if (!ReadTournamentState(data, size, funds, &m_State))
        return false;
    if (GetComputerRandState() == 0) {
        // Saved before the state was kept: the block's own bytes (FNV-1a) give
        // every load of this file the same results.
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < size; i++)
            hash = (hash ^ data[i]) * 16777619u;
        SetComputerRandState(hash != 0 ? hash : 1);
    }
    ITournamentHost &host = Host();
    host.SetSetsPerMatch(m_State.m_SavedSetsPerMatch, true);
    host.SetGamesPerSet(m_State.m_SavedGamesPerSet, true);
    for (const char *variable : {"CONTINUE", "MENUON", "INITTOURN", "SETUPTOURNAMENT"})
        host.SetMenuVariable(variable, 0);
    host.SetMenuVariable("COURTID", m_State.m_Tournament);
    host.ResetTournamentMenuFlags();
    host.SetCareerMenuState(-1);
    m_MatchResult = m_State.m_SavedResult;
    m_Finished = false;
    if (m_State.m_Match == TOURNAMENT_FINAL) {
        m_Finished = true;
        host.SetTournamentFinishedFlags();
        if (m_State.m_Tournament == TOURNAMENT_COUNT - 1)
            host.SetSeriesFlag(true);
    } else if ((CurrentMatch()[0] != DRAW_EMPTY && (CurrentMatch()[0] & DRAW_WINNER)) ||
               (CurrentMatch()[2] != DRAW_EMPTY && (CurrentMatch()[2] & DRAW_WINNER))) {
        TournamentNextMatch();
    }
    BuildTournamentDrawNames();
    Trace(0, TRACE_TOURNAMENT, "tournamentLoaded called\n");
    return true;
}

int CTournament::SaveTournamentFile(const char *path, char *description, size_t descriptionSize)
{
    uint8_t block[TOURNAMENT_STATE_SIZE];
    GetTournamentSaveData(description, descriptionSize, block, sizeof(block));
    return WriteFileSafely(path, block, sizeof(block));
}

bool CTournament::LoadTournamentFile(const char *path)
{
    FILE *file = HostFileOpen(path, "rb");
    if (file == nullptr) {
        Trace(-1, TRACE_TOURNAMENT, "LoadTournament: cannot open %s\n", path);
        return false;
    }
    // One byte more than a block, so a longer file is seen and refused.
    std::vector<uint8_t> bytes(TOURNAMENT_STATE_SIZE + 1);
    size_t got = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return LoadTournament(bytes.data(), got);
}
