// The frame and the start of every point: the per-frame update with its
// point-over timer, readying server and receiver, the serve, lets and the
// skip to the next point. A computer server serves as soon as the point is
// set up; a human one starts the serve with its action button.
#include "GameState.h"

#include "Ball.h"

#include "GameRand.h"
#include "trace.h"

// While the game is off screen this only rereads the menu settings, and outside match play and
// mode 6, or with no match running, it does nothing. Otherwise it counts down the point-over timer
// that PointFinished starts and has the point scored when the timer runs out. The frame that
// scores returns early, so the camera facing is next refreshed a frame later.
void CGameState::Process(float dt)
{
    Trace(10, TRACE_GAMESTATE, "CGameState::Process() Entered\n");
    if (!m_GameOnscreen) {
        ReadSettingsFromMenus();
        return;
    }
    if ((!IsMatchMode() && m_GameMode != 6) || !m_MatchRunning)
        return;
    CBall *ball = GetBall();
    // The zero timer keeps this from running while a finished point waits to be scored.
    if (IsMatchMode() && m_BallOutOfPlay == 0.0f && ball != nullptr && ball->IsLaunched() &&
        ball->GetBounceCount() == 0 && !ball->IsInPlay() && ball->GetBallIn() != 0) {
        // The server has dropped the ball to serve: it starts bouncing it.
        CTeamPlayer *server = GetServer();
        if (server != nullptr && server->IsWaitingToServe())
            server->StartBouncingBall();
    }
    if (m_BallOutOfPlay > 0.0f) {
        // PointFinished stores a quarter of its delay here, so a delay of 2.0 leaves 0.5 to count
        // down. PointFinishedNow leads to PointWon or PointLost, and a first-serve fault starts
        // the next point from inside that call.
        m_BallOutOfPlay -= dt;
        if (m_BallOutOfPlay <= 0.0f) {
            if (IsMatchMode())
                Trace(5, TRACE_GAMESTATE, "Point finished now, balloutofplay time is zero\n");
            PointFinishedNow();
            m_BallOutOfPlay = 0.0f;
            return;
        }
    }
    SetCameraFacing(!Host().IsViewFacingNegativeZ());
    Trace(10, TRACE_GAMESTATE, "CGameState::Process() Exiting\n");
}

void CGameState::ProcessTeams(float dt)
{
    m_Teams[0].Update(dt);
    m_Teams[1].Update(dt);
}

void CGameState::SetCameraFacing(bool facing)
{
    m_CameraFacing = facing;
    for (CTeam &team : m_Teams)
        team.SetCameraFacing(facing);
}

// Pairs players by index in both directions, so player 0 of each team faces player 0 of the other.
// Mode 1 sets no opponents.
void CGameState::SetOpponents()
{
    if (m_GameMode == 1)
        return;
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < m_Teams[t].GetPlayerCount(); i++)
            m_Teams[t].GetPlayer(i)->SetOpponent(m_Teams[1 - t].GetPlayer(i));
}

// The score flips first because the teams take their ends from it: if team 0 now has end 0, team 1
// gets end 1, and the reverse.
void CGameState::SwapEndsQuietly()
{
    m_Score.FlipEndsQuietly();
    const int end = m_Score.GetTeam0End();
    m_Teams[0].SetCourtEndQuietly(end);
    m_Teams[1].SetCourtEndQuietly(end == 0 ? 1 : 0);
}

// A ball beyond the array's size is refused and the list stays as it was.
void CGameState::AddBall(CBall *ball)
{
    if (m_BallCount >= static_cast<int>(sizeof m_Balls / sizeof m_Balls[0])) {
        Trace(0, TRACE_GAMESTATE, "CGameState::AddBall: the list holds one ball\n");
        return;
    }
    m_Balls[m_BallCount++] = ball;
}

// Forgets the pointers without deleting the balls. m_CurrentBall keeps its value, but GetBall
// returns null while the count is 0.
void CGameState::ClearBalls()
{
    for (CBall *&ball : m_Balls)
        ball = nullptr;
    m_BallCount = 0;
}

// Null when the index lies outside the filled part of the list, as with an empty list, so code
// that uses the ball must test for it.
CBall *CGameState::GetBall()
{
    return m_CurrentBall >= 0 && m_CurrentBall < m_BallCount ? m_Balls[m_CurrentBall] : nullptr;
}

// Wraps from the first ball to the last. With one ball in the list, this is the current ball
// itself.
CBall *CGameState::GetPreviousBall()
{
    if (m_BallCount == 0 || m_CurrentBall < 0)
        return nullptr;
    return m_Balls[m_CurrentBall == 0 ? m_BallCount - 1 : m_CurrentBall - 1];
}

void CGameState::AttachTeamsToBalls()
{
    for (int i = 0; i < m_BallCount; i++)
        for (CTeam &team : m_Teams)
            m_Balls[i]->AttachTeam(&team);
}

// Readies both teams and marks the point as in play. In match play and mode 6, a call made during
// a point stops at the m_PointInPlay test, so Let and the first-serve fault clear that flag before
// calling here. The result is 1 on every path.
int CGameState::PlayPoint()
{
    Trace(5, TRACE_GAMESTATE, "CGameState::PlayPoint() Entered\n");
    IGameStateHost &host = Host();
    const unsigned int startFrame = host.GetFrameCount();
    host.SetPointStartTime();
    m_Score.ClearEndsChanged();
    if (IsMatchMode() || m_GameMode == 6) {
        if (m_PointInPlay)
            return 1;
        for (CTeam &team : m_Teams)
            team.SetActiveBall(GetBall());
        if (m_GameMode != 6)
            Trace(5, TRACE_GAMESTATE, "\nGameState : Playing New Point %s:%s\n", m_Score.GetPoints(0), m_Score.GetPoints(1));
        host.NewPointNotice();
        if (host.IsCameraInReplayMode())
            host.RestoreSavedCamera();
        CTeam &serving = m_Teams[m_Score.GetServingTeam() != 0];
        CTeam &receiving = m_Teams[m_Score.GetReceivingTeam() != 0];
        const int side = m_Score.GetServeSide();
        serving.GetReadyToServe(side);
        // The receiver follows the serve side: each doubles player keeps a receiving side, so
        // there is no rotation of receivers to step here (GetReadyToReceive picks the one).
        m_AfterLet = false;
        receiving.GetReadyToReceive(side, false);
        host.CrowdAmbienceLevel(128);
        if (m_GameMode == 6)
            host.LineJudgesStand();
        else
            host.LineJudgesLean();
        // From here on SkipToGame and PlacePlayersForPoint refuse to act until the flag is
        // cleared.
        m_PointInPlay = true;
        CTeamPlayer *server = serving.GetServer();
        // Mode 6 does not serve from here, even with a computer server.
        if (m_GameMode != 6 && server != nullptr && server->IsComputer())
            StartServe();
    } else if (m_GameMode == 7) {
        m_Teams[0].SetActiveBall(GetBall());
    }
    Trace(5, TRACE_GAMESTATE, "Start new point, vblankc = %d\n", static_cast<int>(host.GetFrameCount() - startFrame));
    Trace(5, TRACE_GAMESTATE, "CGameState::PlayPoint() Exiting\n");
    return 1;
}

void CGameState::StartServe()
{
    Trace(5, TRACE_GAMESTATE, "Game State __serve\n");
    m_Teams[m_Score.GetServingTeam() != 0].Serve();
    m_Teams[m_Score.GetReceivingTeam() != 0].EnterRally();
    QuietenCrowd();
    Host().LineJudgesStand();
}

// Ignores null and anyone but the serving team's current server, so a receiver or the server's
// partner starts nothing.
void CGameState::StartServeForPlayer(const CTeamPlayer *player)
{
    if (player != nullptr && player == m_Teams[m_Score.GetServingTeam() != 0].GetServer())
        StartServe();
}

// Replays the point without touching the score, so the serve side and the second-serve flag carry
// over to the PlayPoint call at the end.
void CGameState::Let()
{
    Trace(5, TRACE_GAMESTATE, "GameState LET\n");
    IGameStateHost &host = Host();
    if (!host.SendBallBoyForBall())
        if (CBall *ball = GetBall())
            ball->ClearFlightPath();
    for (CTeam &team : m_Teams)
        team.BallIsOutOfPlay();
    NextBall();
    if (CBall *ball = GetBall())
        ball->ClearLaunched();
    // Gives 1.5 to 1.68: a remainder of 0 makes 30 * 0.02 + 0.9, and 9 makes 39 * 0.02 + 0.9.
    const float delay = static_cast<float>(GameRand() % 10 + 30) * 0.02f + 0.9f;
    host.PlaySampleDelayed(m_Score.GetSecondServe() ? 31 : 30, delay, -1, -1, -2.0f, -1);
    for (CTeam &team : m_Teams)
        team.ResetPlayersForPoint();
    host.ResetOfficials();
    // Drops any result still waiting on the timer, which Process would otherwise score after the
    // let.
    ClearPending("Reseting m_BallOutOfPlay (was %.02f)\n");
    // In match play and mode 6, PlayPoint clears this again between readying the server and
    // readying the receiver.
    m_AfterLet = true;
    m_PointInPlay = false;
    RequestTransition();
    PlayPoint();
}

void CGameState::SkipToGame()
{
    if (m_PointInPlay) {
        Trace(5, TRACE_GAMESTATE, "Game State Skip to game already called, ignoring\n");
        return;
    }
    Trace(5, TRACE_GAMESTATE, "GameState: Skip to game called\n");
    IGameStateHost &host = Host();
    host.RequestExitReplay();
    // A result still waiting on the timer is scored now, so the skip does not lose it.
    if (m_BallOutOfPlay > 0.0f) {
        Trace(5, TRACE_GAMESTATE, "Point finished now called from skiptogame\n");
        PointFinishedNow();
        m_BallOutOfPlay = 0.0f;
    }
    if (CBall *ball = GetBall())
        ball->ClearHitter();
    for (CTeam &team : m_Teams)
        team.SkipToGame();
    host.ResetOfficials();
    PlayPoint();
}

// Makes the same two placement calls as PlayPoint but does not start the point. It leaves the
// players alone once a point is in play.
void CGameState::PlacePlayersForPoint()
{
    if ((!IsMatchMode() && m_GameMode != 6) || m_PointInPlay)
        return;
    const int side = m_Score.GetServeSide();
    m_Teams[m_Score.GetServingTeam() != 0].GetReadyToServe(side);
    m_Teams[m_Score.GetReceivingTeam() != 0].GetReadyToReceive(side, false);
}

// Looks at the press without consuming it, then takes it only in a branch that can act on it, so a
// press during a point is left in place. Every path returns true.
bool CGameState::ProcessSkipInput(int pad)
{
    IGameStateHost &host = Host();
    if (host.IsSplitScreen() || !host.Action1Pressed(pad, false))
        return true;
    const bool over = IsMatchOver();
    if (m_GameMode != 7 && !m_PointInPlay && !over) {
        if (host.Action1Pressed(pad, true)) {
            Trace(5, TRACE_GAMESTATE, "PAD: SKIP TO GAME!!!!!!!!!\n");
            host.SelectDefaultCamera();
            SkipToGame();
        }
    } else if (over && host.GetScreenFadeLevel() > 0.5f) {
        if (host.Action1Pressed(pad, true) && !host.IsLeavingCourt())
            host.StartFadeOut();
    }
    return true;
}
