// The end of a point: the short pending time between the ball's last act and
// the score, and who wins the point. A hitter in neither team (-1, no hitter)
// scores nothing. A fault on the first serve scores nothing either: the
// second serve follows from the same side to the same receiver.
#include "GameState.h"

#include "Ball.h"

#include "GameRand.h"
#include "trace.h"

void CGameState::PointFinished(int lastHitter, int ballIn, float delay)
{
    if (m_BallOutOfPlay != 0.0f)
        return;
    Trace(5, TRACE_GAMESTATE, "Point Finished, lph %d, bbi %d, delay %f\n", lastHitter, ballIn, delay);
    CBall *ball = GetBall();
    if (ball != nullptr)
        ball->PointOver();
    m_LastPlayerHit = lastHitter != -1 || ball == nullptr ? lastHitter : ball->GetHitter();
    m_BallBouncedIn = ballIn != -1 || ball == nullptr ? ballIn > 0 : ball->GetBallIn() > 0;
    const float pending = delay > 0.0f ? delay : 0.85f + static_cast<float>(GameRand() % 250) / 1000.0f;
    Trace(5, TRACE_GAMESTATE, "Point Finished2, lph %d, bbi %d, delay %f\n", m_LastPlayerHit, m_BallBouncedIn, pending);

    // Whoever is running and did not win the point stops.
    const int hitterTeam = GetTeamOfPlayerNumber(m_LastPlayerHit);
    const int winners = hitterTeam < 0 ? -1 : m_BallBouncedIn ? hitterTeam : 1 - hitterTeam;
    for (int t = 0; t < 2; t++) {
        if (t == winners)
            continue;
        for (int i = 0; i < m_Teams[t].GetPlayerCount(); i++) {
            CTeamPlayer *player = m_Teams[t].GetPlayer(i);
            if (player->IsRunning()) {
                Trace(5, TRACE_GAMESTATE, "Calling STOPPING\n");
                player->StopRunning();
            }
        }
    }
    // The point is scored after a quarter of the pending time.
    m_BallOutOfPlay = pending / 4.0f;
}

void CGameState::PointFinishedNow()
{
    Trace(5, TRACE_GAMESTATE, "GameState Point Finished Now\n");
    m_BallOutOfPlay = 0.0f;
    if (!Host().SendBallBoyForBall())
        if (CBall *ball = GetBall())
            ball->ClearFlightPath();
    if (m_BallBouncedIn)
        PointWon(m_LastPlayerHit);
    else
        PointLost(m_LastPlayerHit);
    if (!m_PointInPlay) {
        for (CTeam &team : m_Teams)
            team.BallIsOutOfPlay();
        if (CBall *ball = GetBall())
            ball->ClearLaunched();
    }
}

void CGameState::NextBall()
{
    if (m_BallCount > 0)
        m_CurrentBall = (m_CurrentBall + 1) % m_BallCount;
}

void CGameState::ClearPending(const char *format)
{
    if (m_BallOutOfPlay != 0.0f)
        Trace(5, TRACE_GAMESTATE, format, static_cast<double>(m_BallOutOfPlay));
    m_BallOutOfPlay = 0.0f;
}

void CGameState::RequestTransition()
{
    Host().StartSceneTransition(1, 1 + static_cast<int>(GameRand() % 7), 1.0f);
}

void CGameState::PointWon(int player)
{
    Trace(5, TRACE_GAMESTATE, "CGameState::PointWon() Entered\n");
    Trace(5, TRACE_GAMESTATE, "GameState Point won\n");
    Host().PointWonNotice(player);
    if (m_GameMode < 2 || m_GameMode > 6)
        return;
    if (m_GameMode != 6) {
        if (m_RallyCount == 0)
            Host().AceNotice(player);
        NextBall();
        Host().LineJudgesStand();
    }
    const int team = GetTeamOfPlayerNumber(player);
    if (team >= 0)
        TeamWonPoint(team);
    OnPointOver();
}

void CGameState::PointLost(int player)
{
    Trace(5, TRACE_GAMESTATE, "CGameState::PointLost() Entered\n");
    Trace(5, TRACE_GAMESTATE, "GameState Point lost\n");
    Host().PointLostNotice(player);
    if (m_GameMode < 2 || m_GameMode > 6)
        return;
    if (m_GameMode == 6) {
        OnPointOver();
        m_Score.SetSecondServe(false);
        // A practice ball lost scores nothing, yet it is over: without this
        // the practice would wait on it for good (no later point clears it).
        m_PointInPlay = false;
        return;
    }
    NextBall();
    Host().CrowdAmbienceLevel(255);
    Host().LineJudgesStand();
    if (m_RallyCount == 0 && !m_Score.GetSecondServe()) {
        // A fault on the first serve: the second serve follows at once.
        if (CBall *ball = GetBall())
            ball->ClearLaunched();
        for (CTeam &team : m_Teams)
            team.ResetPlayersForPoint();
        Host().ResetOfficials();
        ClearPending("Reseting (2) m_BallOutOfPlay (was %.02f)\n");
        m_PointInPlay = false;
        m_Score.SetSecondServe(true);
        RequestTransition();
        PlayPoint();
        return;
    }
    const int team = GetTeamOfPlayerNumber(player);
    if (team >= 0)
        TeamWonPoint(1 - team);
    OnPointOver();
    m_Score.SetSecondServe(false);
}

int CGameState::CountRallyShot()
{
    if (m_BallOutOfPlay == 0.0f) {
        m_RallyCount++;
        // A long rally gets the crowd going.
        if (m_RallyCount == 15)
            OnCrowdEvent(0);
    }
    Host().RallyLengthNotice(m_RallyCount);
    return m_RallyCount;
}
