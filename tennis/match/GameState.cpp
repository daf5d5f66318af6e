// The match state's settings, modes and the score's aftermath. Settings are
// mirrored in the menu variables: the frontend edits the variables, the state
// re-reads them every frame while no match is on screen, and a setter with
// write-back pushes a value the other way (the settings loader relies on it).
// The person's own match rules are kept beside the rules in force: the game
// puts a loaded tournament's or a cup rubber's rules in Options, and the
// settings file must still get the person's.
#include "GameState.h"
#include "GlobalOrder.h"

#include "trace.h"

#include <cstdio>

// Holds the match's settings and drives a match from setup to its result. A setter stores its
// value here or in the score, and on request copies it to the menu variable through the host.
// NewMatch prepares teams, serve order and score, Start sets the match running, and TeamWonPoint
// feeds the score and then works out the closing scene. The score answers through the relay, which
// passes its events to the teams or the host. Calls to the host go through Host(), which falls
// back to a host that does nothing.
GLOBAL_OBJECT(GLOBAL_SLOT_GAME_STATE) CGameState gc_GameState;
GLOBAL_WITNESS(GLOBAL_SLOT_GAME_STATE, gc_GameState);

namespace {

// The state with nothing installed: a frontend with no menus loaded (every
// variable its fallback, names empty), no application, sound, court, camera
// or commentator to tell.
class CNoGameStateHost final : public IGameStateHost {
public:
    void SetMenuVariable(const char *, int) override {}
    void SetMenuVariableString(const char *, const char *) override {}
    // Handing back the fallback makes a settings read without menus change nothing, since
    // ReadSettingsFromMenus passes the current values as fallbacks.
    int GetMenuVariable(const char *, int fallback) override { return fallback; }
    bool IsMatchOver() override { return false; }
    bool IsDemoMatch() override { return false; }
    // Names are empty strings rather than null, so a caller can pass them on as text without a
    // test.
    const char *GetTeamName(int) override { return ""; }
    const char *GetPlayerName(int, int) override { return ""; }
    void MatchEndCommentary() override {}
    void UpdateScoreboard() override {}
    void SetPointStartTime() override {}
    unsigned int GetFrameCount() override { return 0; }
    void RequestReplay() override {}
    void RequestSplitScreen() override {}
    void RequestExitReplay() override {}
    void StartSceneTransition(int, int, float) override {}
    bool IsSplitScreen() override { return false; }
    float GetScreenFadeLevel() override { return 0.0f; }
    bool IsLeavingCourt() override { return false; }
    void StartFadeOut() override {}
    int CountAssignedControllers() override { return 1; }
    bool Action1Pressed(int, bool) override { return false; }
    void RecordCallOut(int, int, int, float, int, int, float) override {}
    void RecordMatchEvent(int, int, float) override {}
    void SetMatchOver(int) override {}
    void PlaySampleDelayed(int, float, int, int, float, int) override {}
    void StartCrowdStream(int, int) override {}
    bool IsChannelPlaying(int) override { return false; }
    void RaiseLower(int, int, int, float, bool) override {}
    void PlayMusic(int) override {}
    void EnableCrowdAmbience(bool) override {}
    void CrowdAmbienceLevel(int) override {}
    bool SendBallBoyForBall() override { return false; }
    void LineJudgesSit() override {}
    void LineJudgesLean() override {}
    void LineJudgesStand() override {}
    void ResetOfficials() override {}
    void StartCrowdReaction(int) override {}
    void StartCrowdReaction2(int) override {}
    void ShortenCrowdReaction() override {}
    bool IsCameraInReplayMode() override { return false; }
    void RestoreSavedCamera() override {}
    void SelectDefaultCamera() override {}
    bool IsViewFacingNegativeZ() override { return false; }
    void Commentary(int) override {}
    void GameWonNotice() override {}
    void NewGameNotice() override {}
    void NewPointNotice() override {}
    void PointWonNotice(int) override {}
    void PointLostNotice(int) override {}
    void AceNotice(int) override {}
    void RallyLengthNotice(int) override {}
};

CNoGameStateHost gs_NoHost;

} // namespace

CGameState::CGameState()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::CGameState() Entered\n");
    m_Teams[0].SetTeamIndex(0);
    m_Teams[1].SetTeamIndex(1);
    // The relay is declared before the score in the class, so it is built earlier and destroyed
    // later than the score that keeps its address.
    m_Score.SetEvents(&m_Relay);
    SetSetsPerMatch(5, true);
    SetGamesPerSet(6, true);
    SetAutoReplay(true, false);
    SetTieBreak(true, false);
    SetGameSpeed(1, false);
    // This must follow the setters above: it copies the rules now in the score, and before them
    // the person's own rules would not be the 5 sets and 6 games just chosen.
    TakeMatchRulesAsOwn();
    Trace(5, TRACE_GAMESTATE, "CGameState::CGameState() Exiting\n");
}

CGameState::~CGameState()
{
    // Members are destroyed after this body, so whatever they might still report no longer reaches
    // the installed host.
    m_Host = nullptr;
}

// Never yields null, so the callers here use the result without a test. The host is looked up at
// each call, which lets SetHost replace or remove it at any time.
IGameStateHost &CGameState::Host() const
{
    return m_Host != nullptr ? *m_Host : gs_NoHost;
}

void CGameState::SetHost(IGameStateHost *host)
{
    m_Host = host;
}

void CGameState::CScoreRelay::NextServer(int team)
{
    // The comparison turns any nonzero team into 1, which keeps the index inside the array of two.
    m_State.m_Teams[team != 0].NextServer();
}

void CGameState::CScoreRelay::SetCourtEnd(int team, int end)
{
    m_State.m_Teams[team != 0].SetCourtEnd(end);
}

void CGameState::CScoreRelay::ClearSetPointCounts()
{
    for (CTeam &team : m_State.m_Teams)
        team.SetSetPointCount(0);
}

void CGameState::CScoreRelay::ClearGameCounts()
{
    for (CTeam &team : m_State.m_Teams) {
        team.SetBreakPointCount(0);
        team.SetAdvantageCount(0);
    }
}

CTeam *CGameState::GetTeam(int i)
{
    // Any number but 0 and 1 gives null, and SetTeamPlayer and GetPlayer rely on that to ignore a
    // bad team.
    return i == 0 || i == 1 ? &m_Teams[i] : nullptr;
}

void CGameState::SetTeamPlayer(int team, CTeamPlayer *player)
{
    Trace(5, TRACE_GAMESTATE, "CGameState::SetTeamPlayer() Entered\n");
    if (CTeam *t = GetTeam(team))
        t->AddPlayer(player);
    Trace(5, TRACE_GAMESTATE, "CGameState::SetTeamPlayer() Exiting\n");
}

void CGameState::ResetTeams()
{
    for (CTeam &team : m_Teams)
        team.Reset();
}

CTeamPlayer *CGameState::GetPlayer(int team, int index)
{
    CTeam *t = GetTeam(team);
    return t != nullptr ? t->GetPlayer(index) : nullptr;
}

CTeamPlayer *CGameState::GetPlayerByIndex(int i)
{
    if (i < 0 || i > 3)
        return nullptr;
    // In singles, 0 is team 0's first player and each of 1, 2 and 3 gives team 1's first. In
    // doubles the index splits into team and place: 3 gives team 3 / 2 = 1, place 3 % 2 = 1.
    if (m_Singles)
        return i == 0 ? m_Teams[0].GetPlayer(0) : m_Teams[1].GetPlayer(0);
    return m_Teams[i / 2].GetPlayer(i % 2);
}

int CGameState::GetPlayerIndex(const CTeamPlayer *player) const
{
    // The index runs on from team 0 into team 1, so with two players each, team 1's second player
    // is 3. A null or unknown player falls through both loops and gets the total count, 4 in that
    // case, which callers must not use as a valid index.
    int index = 0;
    for (const CTeam &team : m_Teams)
        for (int i = 0; i < team.GetPlayerCount(); i++, index++)
            if (player != nullptr && team.GetPlayer(i) == player)
                return index;
    return index;
}

int CGameState::GetTeamOfPlayer(const CTeamPlayer *player) const
{
    for (int t = 0; t < 2; t++)
        if (m_Teams[t].HasPlayer(player))
            return t;
    return -1;
}

int CGameState::GetTeamOfPlayerNumber(int number) const
{
    for (int t = 0; t < 2; t++)
        if (m_Teams[t].HasPlayerNumber(number))
            return t;
    return -1;
}

CTeamPlayer *CGameState::GetPartner(const CTeamPlayer *player)
{
    // Singles is settled by the flag alone, so a second player still listed in a team is not
    // reported as a partner.
    if (m_Singles)
        return nullptr;
    for (CTeam &team : m_Teams)
        if (CTeamPlayer *partner = team.GetPartner(player))
            return partner;
    return nullptr;
}

CTeamPlayer *CGameState::GetServer()
{
    return m_Teams[m_Score.GetServingTeam() != 0].GetServer();
}

CTeamPlayer *CGameState::GetReceiver()
{
    return m_Teams[m_Score.GetReceivingTeam() != 0].GetReceiver();
}

void CGameState::SetGameSpeed(int speed, bool writeBack)
{
    if (speed == 0)
        m_GameSpeedFactor = 0.75f;
    else if (speed == 2)
        m_GameSpeedFactor = 0.92f;
    else {
        // Any speed other than 0 or 2 becomes 1 before it is stored or written back, so a request
        // for 7 leaves both the state and the menu variable at 1.
        speed = 1;
        m_GameSpeedFactor = 0.86f;
    }
    m_GameSpeed = speed;
    if (writeBack)
        Host().SetMenuVariable("GAMESPEED", speed);
}

float CGameState::GetGameSpeedFactor() const
{
    // Doubles runs five percent slower than singles: the middle setting gives 0.86 * 0.95 = 0.817.
    // The factor is applied on reading, so changing the singles flag takes effect without setting
    // the speed again.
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
    // The value written back is the one the score holds, not the argument, so the menu shows the
    // number of sets after any clamping.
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
    // The rules are noted before the setters run, as the comparison below needs the old values.
    // Say the person's own choice is 3 sets and a tournament has put 5 in force: reading 5 changes
    // nothing and the own value stays 3, while reading 1 makes it 1.
    const int sets = GetSetsPerMatch(), games = GetGamesPerSet();
    SetSetsPerMatch(host.GetMenuVariable("SETSPERMATCH", sets), false);
    SetGamesPerSet(host.GetMenuVariable("GAMESPERSET", games), false);
    // The game's own setters write their variables too, so a rule that comes in
    // changed was changed in the menus: by the person, in Options. That rule
    // becomes the person's; the other stays as the person had it, even while a
    // loaded tournament's stands in Options.
    if (GetSetsPerMatch() != sets)
        m_OwnSetsPerMatch = GetSetsPerMatch();
    if (GetGamesPerSet() != games)
        m_OwnGamesPerSet = GetGamesPerSet();
    SetDifficultyLevel(host.GetMenuVariable("DIFFICULTYLEVEL", m_DifficultyLevel), false);
}

void CGameState::TakeMatchRulesAsOwn()
{
    m_OwnSetsPerMatch = GetSetsPerMatch();
    m_OwnGamesPerSet = GetGamesPerSet();
}

int CGameState::GetDifficulty()
{
    // A demonstration match always plays at 3; the stored level is untouched and returns once the
    // demonstration is over.
    return Host().IsDemoMatch() ? 3 : m_DifficultyLevel;
}

void CGameState::SetGameMode(int mode)
{
    m_GameMode = mode;
    // The score keeps its own copy of the mode, so a change must go through here or the two would
    // disagree.
    m_Score.SetGameMode(mode);
}

void CGameState::SetTeamDisplayName(int team, const char *name, const char *caption)
{
    if (team != 0 && team != 1)
        return;
    // Text too long for its array is cut to 63 characters for a name and 31 for a caption, always
    // with a terminator; null is stored as an empty string.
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

// The scored practice (mode 6) opens like an exhibition.
void CGameState::NewMatch()
{
    if (!IsMatchMode() && m_GameMode != 6)
        return;
    Trace(5, TRACE_GAMESTATE, "CGameState::NewMatch() Entered\n");
    m_Teams[0].SetOpponentTeam(&m_Teams[1]);
    m_Teams[1].SetOpponentTeam(&m_Teams[0]);
    m_Teams[0].SetMatchPointCount(0);
    m_Teams[1].SetMatchPointCount(0);
    const int end = m_Score.GetTeam0End();
    // The end held for team 0 is used as the number of the first serving team: 0 gives team 0, 1
    // gives team 1, and a negative end falls back to team 0.
    m_Score.SetFirstServer(end < 0 ? 0 : end);
    // A tournament match sets its serve order from the menu variables, after the general choice
    // above and before the score opens the match. Without those variables the order is team 0,
    // then team 1.
    if (m_GameMode == 4)
        m_Score.SetServeOrder(Host().GetMenuVariable("WHICHTEAMSERVING", 0), Host().GetMenuVariable("NEXTTEAMTOSERVE", 1));
    m_CurrentBall = 0;
    m_RallyCount = 0;
    m_MatchRunning = false;
    m_PointInPlay = false;
    // Zero means no point is pending; a delay left from an earlier match would otherwise have its
    // point scored in this one.
    m_BallOutOfPlay = 0.0f;
    m_LastPlayerHit = 0;
    m_BallBouncedIn = false;
    m_Score.NewMatch();
    Host().Commentary(SCORE_COMMENT_MATCH_START);
    Trace(5, TRACE_GAMESTATE, "CGameState::NewMatch() Exiting\n");
}

void CGameState::Start()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::Start() Entered\n");
    if (m_GameMode == 7) {
        m_MatchRunning = true;
        m_PointInPlay = false;
        m_Score.StartTutorial();
        Host().EnableCrowdAmbience(false);
        Host().CrowdAmbienceLevel(0);
    } else if (IsMatchMode() || m_GameMode == 6) {
        m_MatchRunning = true;
        m_PointInPlay = false;
        m_RallyCount = 0;
        // A let left over from before would make the first point keep its receiver.
        m_AfterLet = false;
        m_BallOutOfPlay = 0.0f;
        Host().EnableCrowdAmbience(true);
        m_Score.Start();
    }
    Trace(5, TRACE_GAMESTATE, "CGameState::Start() Exiting\n");
}

int CGameState::GetWinningTeam() const
{
    // The host can declare the match over before the score does, so the sets may be level; a tie
    // goes to team 0. Before the end, modes 3 and 4 name team 1, mode 5 names nobody with -1, and
    // the rest name team 0.
    if (m_Score.IsMatchOver() || Host().IsMatchOver())
        return m_Score.CountSetsWon(0) < m_Score.CountSetsWon(1) ? 1 : 0;
    if (m_GameMode == 3 || m_GameMode == 4)
        return 1;
    return m_GameMode == 5 ? -1 : 0;
}

void CGameState::TeamWonPoint(int team)
{
    Trace(5, TRACE_GAMESTATE, "CGameState::TeamWonPoint() Entered\n");
    // The score takes the point first, because the tests for the end of the match below must
    // already count it. In modes 1 and 7 nothing else happens.
    m_Score.TeamWonPoint(team);
    if (m_GameMode < 2 || m_GameMode > 6)
        return;
    m_PointInPlay = false;
    if (m_GameMode != 6) {
        if (m_Score.IsMatchOver() || Host().IsMatchOver()) {
            const int winner = GetWinningTeam();
            // In arcade mode the round is tested before the winner: round 5 gives scene 2 whoever
            // won, and any other round gives 1 for team 0 and -1 for team 1. Mode 4 has no branch,
            // so the scene keeps its former value.
            if (m_GameMode == 3)
                m_EndOfMatchScene = Host().GetMenuVariable("ARCADEROUND", 0) == 5 ? 2 : winner == 0 ? 1 : -1;
            else if (m_GameMode == 5)
                m_EndOfMatchScene = winner == 0 ? 1 : -1;
            else if (m_GameMode == 2)
                m_EndOfMatchScene = 1;
            Host().MatchEndCommentary();
        } else {
            // The cheer for a point is given only while the match goes on; the point that ends it
            // gets the closing commentary instead.
            OnCrowdEvent(0);
        }
    }
    Host().UpdateScoreboard();
    Trace(5, TRACE_GAMESTATE, "CGameState::TeamWonPoint() Exiting\n");
}

void CGameState::StoreArcadeResult()
{
    if (m_GameMode != 3)
        return;
    // An arcade match that is not over counts as won by team 1, following GetWinningTeam, so
    // leaving early stores that team's names.
    const int winner = GetWinningTeam() == 1 ? 1 : 0;
    IGameStateHost &host = Host();
    host.SetMenuVariableString("ARCADEWINNINGTEAM", host.GetTeamName(winner));
    host.SetMenuVariableString("ARCADEWINNERPLAYER1", host.GetPlayerName(winner, 0));
    // In singles the second player's variables are not written and keep what they held, so a
    // reader has to check for singles first.
    if (!m_Singles)
        host.SetMenuVariableString("ARCADEWINNERPLAYER2", host.GetPlayerName(winner, 1));
    // The caption variable becomes 1 when team 1 won and 0 when team 0 did.
    host.SetMenuVariable("ARCADEWINNERPLAYER1CAPTION", winner == 1);
    if (!m_Singles)
        host.SetMenuVariable("ARCADEWINNERPLAYER2CAPTION", winner == 1);
}
