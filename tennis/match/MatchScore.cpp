// The tennis arithmetic of a match. At the end of a tie break the serve goes
// to the team that received its first point and the ends change once (after
// the set's odd game count), as the rules of tennis have it; the game records
// grow, so a long advantage set never writes past them; and a set of one game
// is won by its first game with tie breaks on as well as off, as the umpire's
// set and match points always have it. The practice's serve never passes,
// after a game or in a tie break: its other team has no player, and a point
// that team was to serve could never start.
#include "MatchScore.h"

#include "trace.h"

#include <cstdio>
#include <cstring>

namespace {

// Stands in while no owner has installed its events.
class CSilentScoreEvents final : public IScoreEvents {
public:
    void Commentary(int) override {}
    void GameWonNotice() override {}
    void NewGameNotice() override {}
    void CrowdEvent(int) override {}
    void CrowdAmbienceLevel(int) override {}
    void RecordMatchEvent(int, int, float) override {}
    void SetMatchOver(int) override {}
    void NextServer(int) override {}
    void SetCourtEnd(int, int) override {}
    void LineJudgesSit() override {}
    void ClearSetPointCounts() override {}
    void ClearGameCounts() override {}
};

CSilentScoreEvents gs_SilentEvents;

} // namespace

#define EVENTS (m_Events != nullptr ? *m_Events : static_cast<IScoreEvents &>(gs_SilentEvents))

CMatchScore::CMatchScore()
{
    m_Games.reserve(127);
    m_Games.push_back(SGameRecord{});
}

void CMatchScore::SetSetsPerMatch(int sets)
{
    if (sets < 1 || sets > MATCH_MAX_SETS) {
        const int clamped = sets < 1 ? 1 : MATCH_MAX_SETS;
        Trace(0, TRACE_GAMESTATE, "CGameState::SetSetsPerMatch: %d sets out of range, %d kept\n", sets, clamped);
        sets = clamped;
    }
    m_SetsPerMatch = sets;
}

SGameRecord &CMatchScore::CurrentGame()
{
    const size_t index = m_CurrentGame < 0 ? 0 : static_cast<size_t>(m_CurrentGame);
    if (index >= m_Games.size())
        m_Games.resize(index + 1, SGameRecord{});
    return m_Games[index];
}

void CMatchScore::SetFirstServer(int team)
{
    team = team != 0;
    m_Team0End = team;
    m_ServingTeam = team;
    m_FirstServingTeam = team;
    m_ReceivingTeam = 1 - team;
}

void CMatchScore::SetServeOrder(int serving, int receiving)
{
    m_Team0End = 0;
    m_ServingTeam = serving != 0;
    m_FirstServingTeam = m_ServingTeam;
    m_ReceivingTeam = receiving != 0;
}

void CMatchScore::StartTutorial()
{
    EVENTS.SetCourtEnd(0, m_Team0End < 0 ? 0 : m_Team0End);
    m_SecondServe = false;
    m_CurrentGame = 0;
    m_CurrentSet = 0;
}

void CMatchScore::NewMatch()
{
    m_CurrentGame = -1;
    m_CurrentSet = -1;
    m_SetFirstGame = 0;
    m_SetsWon[0] = m_SetsWon[1] = 0;
    m_SecondServe = false;
    m_TieBreak = false;
    m_MatchOver = false;
    m_Games.assign(1, SGameRecord{});
    NewSet();
}

void CMatchScore::Start()
{
    EVENTS.SetCourtEnd(0, m_Team0End < 0 ? 0 : m_Team0End);
    EVENTS.SetCourtEnd(1, m_Team0End == 1 ? 0 : 1);
    m_SecondServe = false;
    m_TieBreak = false;
    m_CurrentGame = 0;
    m_CurrentSet = 0;
    m_SetFirstGame = 0;
    for (SSetRecord &set : m_Sets)
        set = SSetRecord{};
    m_Games.assign(1, SGameRecord{});
    EVENTS.LineJudgesSit();
    EVENTS.CrowdAmbienceLevel(164);
}

void CMatchScore::TeamWonPoint(int team)
{
    if (!IsScoringMode())
        return;
    if (team != 0 && team != 1) {
        Trace(0, TRACE_GAMESTATE, "TEAM WON POINT %d: no such team\n", team);
        return;
    }
    Trace(5, TRACE_GAMESTATE, "TEAM WON POINT %d\n", team);
    EVENTS.CrowdAmbienceLevel(255);
    m_SecondServe = false;
    m_ServeSide = !m_ServeSide;
    if (m_TieBreak)
        TieBreakPoint(team);
    else
        NormalGamePoint(team);
}

void CMatchScore::TieBreakPoint(int team)
{
    SGameRecord &game = CurrentGame();
    game.m_Points[team]++;
    const int mine = game.m_Points[team];
    const int theirs = game.m_Points[1 - team];
    const int total = mine + theirs;
    if (!IsPractice())
        m_TieBreakServer = m_ServingTeam;
    if (mine >= 7 && mine - theirs >= 2) {
        // NewGame hands the serve on and changes ends by the set's game count.
        NewGame();
        EVENTS.Commentary(SCORE_COMMENT_GAME);
        return;
    }
    if (IsPractice())
        EVENTS.CrowdEvent(0);
    if ((total - 1) % 2 == 0 && !IsPractice()) {
        const int old = m_ServingTeam;
        m_ServingTeam = m_ReceivingTeam;
        m_ReceivingTeam = old;
        EVENTS.NextServer(m_ServingTeam);
    }
    if (!m_MatchOver && total % 6 == 0)
        ChangeEnds();
}

void CMatchScore::NormalGamePoint(int team)
{
    SGameRecord &game = CurrentGame();
    uint8_t &mine = game.m_Points[team];
    uint8_t &theirs = game.m_Points[1 - team];
    bool won = false;
    bool changed = true;
    switch (mine) {
    case 0: mine = 15; break;
    case 15: mine = 30; break;
    case 30: mine = 40; break;
    case 40:
        if (theirs == 40)
            mine = SCORE_ADVANTAGE;
        else if (theirs == SCORE_ADVANTAGE)
            theirs = 40;
        else
            won = true;
        break;
    case SCORE_ADVANTAGE: won = true; break;
    default:
        changed = false; // a value no game holds: left as it is
        break;
    }
    if (won) {
        EVENTS.GameWonNotice();
        NewGame();
    } else if (changed) {
        if (IsPractice())
            EVENTS.CrowdEvent(0);
        else
            EVENTS.Commentary(SCORE_COMMENT_POINT);
    }
}

// A set of one game is won by its first game whatever the tie-break rule: a
// tie break needs games all at the set's length, which one game cannot give,
// and going on to 2-0 or to a tie break at 1-1 would make the set longer than
// its length. Otherwise, with a tie break possible, a set is won at g games
// with the other side below g-1, or at g+1 games (after g-1 or the tie break
// at g all); without one, by two clear games from g on.
int CMatchScore::JudgeSet(int t0, int t1) const
{
    const int g = m_GamesPerSet;
    const bool lastSet = m_CurrentSet == m_SetsPerMatch - 1;
    const bool tieBreakPossible = IsPractice() ? m_TieBreakEnabled && !lastSet
                                               : m_TieBreakEnabled && !(lastSet && m_SetsPerMatch > 1);
    if (g == 1)
        return t0 >= 1 ? 0 : 1;
    if (tieBreakPossible) {
        if (t0 == g && t1 == g)
            return SET_TIE_BREAK;
        if ((t0 == g && t1 < g - 1) || t0 == g + 1)
            return 0;
        if ((t1 == g && t0 < g - 1) || t1 == g + 1)
            return 1;
        return SET_GOES_ON;
    }
    if (t0 >= g && t0 - t1 >= 2)
        return 0;
    if (t1 >= g && t1 - t0 >= 2)
        return 1;
    return SET_GOES_ON;
}

// Decides the set after a game; returns the set's winner or -1.
int CMatchScore::DecideSet(bool &tieBreakBegun)
{
    const SSetRecord &set = m_Sets[m_CurrentSet];
    const int judged = JudgeSet(set.m_Games[0], set.m_Games[1]);
    if (judged == SET_TIE_BREAK) {
        m_TieBreak = true;
        m_TieBreakFirstServer = m_ServingTeam;
        tieBreakBegun = true;
        EVENTS.RecordMatchEvent(SCORE_CALLOUT_TIE_BREAK, 300, 1.5f);
        EVENTS.CrowdEvent(1);
        return -1;
    }
    if (judged == SET_GOES_ON)
        EVENTS.CrowdEvent(1);
    return judged;
}

bool CMatchScore::PointWinsGame(int team) const
{
    if (!IsScoringMode() || m_MatchOver)
        return false;
    team = team != 0;
    const SGameRecord *game = GetCurrentGameRecord();
    if (game == nullptr)
        return false;
    const int mine = game->m_Points[team];
    const int theirs = game->m_Points[1 - team];
    if (m_TieBreak)
        return mine + 1 >= 7 && mine + 1 - theirs >= 2;
    return mine == SCORE_ADVANTAGE || (mine == 40 && theirs != 40 && theirs != SCORE_ADVANTAGE);
}

bool CMatchScore::PointWinsSet(int team) const
{
    if (!PointWinsGame(team) || m_CurrentSet < 0 || m_CurrentSet >= MATCH_MAX_SETS)
        return false;
    team = team != 0;
    const SSetRecord &set = m_Sets[m_CurrentSet];
    return JudgeSet(set.m_Games[0] + (team == 0), set.m_Games[1] + (team == 1)) == team;
}

bool CMatchScore::PointWinsMatch(int team) const
{
    return PointWinsSet(team) && m_SetsWon[team != 0] + 1 >= SetsToWin();
}

void CMatchScore::NewGame()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::NewGame() Entered\n");
    EVENTS.ClearGameCounts();
    m_DeuceCount = 0;
    const int setFirstGame = m_SetFirstGame;
    const bool wasTieBreak = m_TieBreak;

    // The team that received the tie break's first point serves next. The
    // practice's serve stays with the one team on court.
    if (!IsPractice()) {
        const int next = wasTieBreak ? 1 - m_TieBreakFirstServer : m_ReceivingTeam;
        m_ServingTeam = next;
        m_ReceivingTeam = 1 - next;
        EVENTS.NextServer(m_ServingTeam);
    }

    if (m_CurrentSet < 0 || m_CurrentSet >= MATCH_MAX_SETS) {
        Trace(0, TRACE_GAMESTATE, "CGameState::NewGame: no set open (%d)\n", m_CurrentSet);
        return;
    }
    const SGameRecord &game = CurrentGame();
    SSetRecord &set = m_Sets[m_CurrentSet];
    set.m_GamesPlayed++;
    set.m_Games[game.m_Points[0] > game.m_Points[1] ? 0 : 1]++;

    m_CurrentGame++;
    m_ServeSide = 0;
    CurrentGame() = SGameRecord{};
    m_TieBreak = false;

    bool tieBreakBegun = false;
    const int winner = DecideSet(tieBreakBegun);
    if (winner >= 0) {
        if (!IsPractice())
            EVENTS.Commentary(SCORE_COMMENT_SET);
        m_SetsWon[winner]++;
        NewSet();
    }
    const bool oddGames = IsPractice() ? (m_CurrentGame % 2) != 0 : ((m_CurrentGame - setFirstGame) % 2) != 0;
    if (!m_MatchOver && (oddGames || tieBreakBegun))
        ChangeEnds();
    if (!m_MatchOver)
        EVENTS.NewGameNotice();
    Trace(5, TRACE_GAMESTATE, "CGameState::NewGame() Exiting\n");
}

void CMatchScore::NewSet()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::NewSet() Entered\n");
    if (!IsPractice()) {
        EVENTS.ClearSetPointCounts();
        m_CurrentSet++;
        m_SetFirstGame = m_CurrentGame < 0 ? 0 : m_CurrentGame;
    } else {
        m_CurrentSet++;
    }
    if (m_SetsWon[0] >= SetsToWin() || m_SetsWon[1] >= SetsToWin() || m_CurrentSet >= MATCH_MAX_SETS) {
        m_MatchOver = true;
        EVENTS.SetMatchOver(1);
        Trace(5, TRACE_GAMESTATE, "CGameState::NewSet() Exiting, match over\n");
        return;
    }
    m_Sets[m_CurrentSet] = SSetRecord{m_CurrentGame < 0 ? 0 : m_CurrentGame, 0, {0, 0}};
    m_ServeSide = 0;
    if (IsPractice())
        EVENTS.CrowdEvent(m_CurrentGame != 0 ? 2 : 4);
    else if (m_CurrentGame > 0)
        EVENTS.CrowdEvent(2);
    Trace(5, TRACE_GAMESTATE, "CGameState::NewSet() Exiting\n");
}

void CMatchScore::ChangeEnds()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::ChangeEnds() Entered\n");
    m_Team0End = m_Team0End == 1 ? 0 : 1;
    EVENTS.SetCourtEnd(0, m_Team0End);
    EVENTS.SetCourtEnd(1, 1 - m_Team0End);
    EVENTS.LineJudgesSit();
    EVENTS.CrowdAmbienceLevel(164);
    m_EndsChanged = true;
    if (m_TieBreak)
        EVENTS.RecordMatchEvent(SCORE_CALLOUT_CHANGE_ENDS, 200, 1.5f);
    Trace(5, TRACE_GAMESTATE, "CGameState::ChangeEnds() Exiting\n");
}

void CMatchScore::SkipSetForTeam(int team)
{
    team = team != 0;
    const int set = m_CurrentSet;
    while (m_CurrentSet == set) {
        SGameRecord &game = CurrentGame();
        game.m_Points[team] = 40;
        game.m_Points[1 - team] = 0;
        NewGame();
    }
}

const char *CMatchScore::GetPoints(int team)
{
    team = team != 0;
    char *text = m_PointsText[team];
    text[0] = '\0';
    if (!IsScoringMode())
        return text;
    const int value = CurrentGame().m_Points[team];
    if (m_TieBreak)
        std::snprintf(text, sizeof m_PointsText[team], "%d", value);
    else if (value == SCORE_ADVANTAGE)
        std::strcpy(text, "Av");
    else if (value == 0 || value == 15 || value == 30 || value == 40)
        std::strcpy(text, value == 0 ? "0" : value == 15 ? "15" : value == 30 ? "30" : "40");
    Trace(10, TRACE_GAMESTATE, "GetPoints(%d) = %s\n", team, text);
    return text;
}

int CMatchScore::GetPointsValue(int team) const
{
    if (!IsScoringMode())
        return 0;
    const size_t index = m_CurrentGame < 0 ? 0 : static_cast<size_t>(m_CurrentGame);
    return index < m_Games.size() ? m_Games[index].m_Points[team != 0] : 0;
}

int CMatchScore::GetGamesInSet(int team, int set) const
{
    if (!IsScoringMode())
        return 0;
    if (set < 0)
        set = m_CurrentSet;
    if (set < 0 || set >= MATCH_MAX_SETS)
        return 0;
    return m_Sets[set].m_Games[team != 0];
}

const char *CMatchScore::GetGames(int team, int set)
{
    if (m_GameMode == 1)
        std::snprintf(m_GamesText, sizeof m_GamesText, "-");
    else if (IsScoringMode())
        std::snprintf(m_GamesText, sizeof m_GamesText, "%d", GetGamesInSet(team, set));
    return m_GamesText;
}

int CMatchScore::CountSetsWon(int team) const
{
    if (!IsScoringMode())
        return 0;
    team = team != 0;
    int won = 0;
    for (int set = 0; set < m_CurrentSet && set < MATCH_MAX_SETS; set++)
        if (m_Sets[set].m_Games[team] > m_Sets[set].m_Games[1 - team])
            won++;
    return won;
}

const char *CMatchScore::GetSetsText(int team)
{
    if (m_GameMode == 1)
        std::snprintf(m_SetsText, sizeof m_SetsText, "-");
    else
        std::snprintf(m_SetsText, sizeof m_SetsText, "%d", CountSetsWon(team));
    return m_SetsText;
}

int CMatchScore::GetWinningTeam() const
{
    if (m_MatchOver)
        return CountSetsWon(0) < CountSetsWon(1) ? 1 : 0;
    if (m_GameMode == 3 || m_GameMode == 4)
        return 1;
    return m_GameMode == 5 ? -1 : 0;
}

const SGameRecord *CMatchScore::GetCurrentGameRecord() const
{
    const size_t index = m_CurrentGame < 0 ? 0 : static_cast<size_t>(m_CurrentGame);
    return index < m_Games.size() ? &m_Games[index] : nullptr;
}

const SSetRecord *CMatchScore::GetSetRecord(int set) const
{
    return set >= 0 && set < MATCH_MAX_SETS ? &m_Sets[set] : nullptr;
}

int CMatchScore::GetTeamAtEnd(int end) const
{
    if (end == 0)
        return m_Team0End;
    return m_Team0End != 1 ? 1 : 0;
}

const SGameRecord *CMatchScore::GetPreviousGameRecord() const
{
    if (m_CurrentGame < 1 || static_cast<size_t>(m_CurrentGame) > m_Games.size())
        return nullptr;
    return &m_Games[static_cast<size_t>(m_CurrentGame) - 1];
}
