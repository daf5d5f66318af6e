// The match state's settings, modes and the score's aftermath. Settings are
// mirrored in the menu variables: the frontend edits the variables, the state
// re-reads them every frame while no match is on screen, and a setter with
// write-back pushes a value the other way (the settings loader relies on it).
#include "GameState.h"

#include "trace.h"

#include <cstdio>

CGameState gc_GameState;

namespace {
IGameStateHost gs_NoHost;
}

CGameState::CGameState()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::CGameState() Entered\n");
    SetSetsPerMatch(5, true);
    SetGamesPerSet(6, true);
    SetAutoReplay(true, false);
    SetTieBreak(true, false);
    SetGameSpeed(1, false);
    Trace(5, TRACE_GAMESTATE, "CGameState::CGameState() Exiting\n");
}

CGameState::~CGameState()
{
    m_Host = nullptr;
}

IGameStateHost &CGameState::Host() const
{
    return m_Host != nullptr ? *m_Host : gs_NoHost;
}

void CGameState::SetHost(IGameStateHost *host)
{
    m_Host = host;
    m_Score.SetEvents(host);
}

void CGameState::SetGameSpeed(int speed, bool writeBack)
{
    if (speed == 0)
        m_GameSpeedFactor = 0.75f;
    else if (speed == 2)
        m_GameSpeedFactor = 0.92f;
    else {
        speed = 1;
        m_GameSpeedFactor = 0.86f;
    }
    m_GameSpeed = speed;
    if (writeBack)
        Host().SetMenuVariable("GAMESPEED", speed);
}

float CGameState::GetGameSpeedFactor() const
{
    return m_Singles ? m_GameSpeedFactor : m_GameSpeedFactor * 0.95f;
}

void CGameState::SetIndicators(bool on, bool writeBack)
{
    m_Indicators = on;
    if (writeBack)
        Host().SetMenuVariable("INDICATORS", on);
}

void CGameState::SetAutoReplay(bool on, bool writeBack)
{
    m_AutoReplay = on;
    if (writeBack)
        Host().SetMenuVariable("AUTOREPLAY", on);
}

void CGameState::SetTieBreak(bool on, bool writeBack)
{
    m_Score.SetTieBreakEnabled(on);
    if (writeBack)
        Host().SetMenuVariable("TIEBREAK", on);
}

void CGameState::SetSetsPerMatch(int sets, bool writeBack)
{
    m_Score.SetSetsPerMatch(sets);
    if (writeBack)
        Host().SetMenuVariable("SETSPERMATCH", m_Score.GetSetsPerMatch());
}

void CGameState::SetGamesPerSet(int games, bool writeBack)
{
    m_Score.SetGamesPerSet(games);
    if (writeBack)
        Host().SetMenuVariable("GAMESPERSET", games);
}

void CGameState::SetDifficultyLevel(int level, bool writeBack)
{
    m_DifficultyLevel = level;
    if (writeBack)
        Host().SetMenuVariable("DIFFICULTYLEVEL", level);
}

void CGameState::SetAIDifficultyLevel(int level, bool writeBack)
{
    m_AIDifficultyLevel = level;
    if (writeBack)
        Host().SetMenuVariable("AIDIFFICULTYLEVEL", level);
}

void CGameState::ReadSettingsFromMenus()
{
    IGameStateHost &host = Host();
    SetIndicators(host.GetMenuVariable("INDICATORS", m_Indicators) != 0, false);
    SetGameSpeed(host.GetMenuVariable("GAMESPEED", m_GameSpeed), false);
    SetTieBreak(host.GetMenuVariable("TIEBREAK", GetTieBreak()) != 0, false);
    SetSetsPerMatch(host.GetMenuVariable("SETSPERMATCH", GetSetsPerMatch()), false);
    SetGamesPerSet(host.GetMenuVariable("GAMESPERSET", GetGamesPerSet()), false);
    SetDifficultyLevel(host.GetMenuVariable("DIFFICULTYLEVEL", m_DifficultyLevel), false);
}

void CGameState::Process(float)
{
    if (!m_GameOnscreen) {
        ReadSettingsFromMenus();
        return;
    }
}

int CGameState::GetDifficulty()
{
    return Host().IsDemoMatch() ? 3 : m_DifficultyLevel;
}

void CGameState::SetGameMode(int mode)
{
    m_GameMode = mode;
    m_Score.SetGameMode(mode);
}

void CGameState::SetTeamDisplayName(int team, const char *name, const char *caption)
{
    if (team != 0 && team != 1)
        return;
    std::snprintf(m_TeamDisplayName[team], sizeof m_TeamDisplayName[team], "%s", name != nullptr ? name : "");
    std::snprintf(m_TeamCaption[team], sizeof m_TeamCaption[team], "%s", caption != nullptr ? caption : "");
}

const char *CGameState::GetTeamDisplayName(int team) const
{
    return team == 0 || team == 1 ? m_TeamDisplayName[team] : "";
}

const char *CGameState::GetTeamCaption(int team) const
{
    return team == 0 || team == 1 ? m_TeamCaption[team] : "";
}

void CGameState::NewMatch()
{
    if (!IsMatchMode())
        return;
    m_MatchRunning = false;
    m_PointInPlay = false;
    m_Score.NewMatch();
}

void CGameState::Start()
{
    if (!IsMatchMode())
        return;
    m_MatchRunning = true;
    m_PointInPlay = false;
    m_Score.Start();
}

int CGameState::GetWinningTeam() const
{
    if (m_Score.IsMatchOver() || Host().IsMatchOver())
        return m_Score.CountSetsWon(0) < m_Score.CountSetsWon(1) ? 1 : 0;
    if (m_GameMode == 3 || m_GameMode == 4)
        return 1;
    return m_GameMode == 5 ? -1 : 0;
}

void CGameState::TeamWonPoint(int team)
{
    Trace(5, TRACE_GAMESTATE, "CGameState::TeamWonPoint() Entered\n");
    m_Score.TeamWonPoint(team);
    if (m_GameMode < 2 || m_GameMode > 6)
        return;
    m_PointInPlay = false;
    if (m_GameMode != 6) {
        if (m_Score.IsMatchOver() || Host().IsMatchOver()) {
            const int winner = GetWinningTeam();
            if (m_GameMode == 3)
                m_EndOfMatchScene = Host().GetMenuVariable("ARCADEROUND", 0) == 5 ? 2 : winner == 0 ? 1 : -1;
            else if (m_GameMode == 5)
                m_EndOfMatchScene = winner == 0 ? 1 : -1;
            else if (m_GameMode == 2)
                m_EndOfMatchScene = 1;
            Host().MatchEndCommentary();
        } else {
            Host().CrowdPointReaction();
        }
    }
    Host().UpdateScoreboard();
    Trace(5, TRACE_GAMESTATE, "CGameState::TeamWonPoint() Exiting\n");
}

void CGameState::StoreArcadeResult()
{
    if (m_GameMode != 3)
        return;
    const int winner = GetWinningTeam() == 1 ? 1 : 0;
    IGameStateHost &host = Host();
    host.SetMenuVariableString("ARCADEWINNINGTEAM", host.GetTeamName(winner));
    host.SetMenuVariableString("ARCADEWINNERPLAYER1", host.GetPlayerName(winner, 0));
    if (!m_Singles)
        host.SetMenuVariableString("ARCADEWINNERPLAYER2", host.GetPlayerName(winner, 1));
    host.SetMenuVariable("ARCADEWINNERPLAYER1CAPTION", winner == 1);
    if (!m_Singles)
        host.SetMenuVariable("ARCADEWINNERPLAYER2CAPTION", winner == 1);
}
