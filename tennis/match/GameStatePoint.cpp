// The end of a point: the short pending time between the ball's last act and
// the score, and who wins the point. A hitter in neither team (-1, no hitter)
// scores nothing. A fault on the first serve scores nothing either: the
// second serve follows from the same side to the same receiver.
#include "GameState.h"

#include "GameRand.h"
#include "trace.h"

void CGameState::PointFinished(int lastHitter, int ballIn, float delay)
{
    if (m_BallOutOfPlay != 0.0f)
        return;
    Trace(5, TRACE_GAMESTATE, "Point Finished, lph %d, bbi %d, delay %f\n", lastHitter, ballIn, delay);
    m_LastPlayerHit = lastHitter;
    m_BallBouncedIn = ballIn > 0;
    const float pending = delay > 0.0f ? delay : 0.85f + static_cast<float>(GameRand() % 250) / 1000.0f;
    Trace(5, TRACE_GAMESTATE, "Point Finished2, lph %d, bbi %d, delay %f\n", lastHitter, ballIn, pending);
    // The point is scored after a quarter of the pending time.
    m_BallOutOfPlay = pending / 4.0f;
}

void CGameState::PointFinishedNow()
{
    Trace(5, TRACE_GAMESTATE, "GameState Point Finished Now\n");
    m_BallOutOfPlay = 0.0f;
    if (m_BallBouncedIn)
        PointWon(m_LastPlayerHit);
    else
        PointLost(m_LastPlayerHit);
    if (!m_PointInPlay)
        for (CTeam &team : m_Teams)
            team.BallIsOutOfPlay();
}

void CGameState::PointWon(int player)
{
    Trace(5, TRACE_GAMESTATE, "GameState Point won\n");
    const int team = GetTeamOfPlayerNumber(player);
    if (m_GameMode < 2 || m_GameMode > 6 || team < 0)
        return;
    TeamWonPoint(team);
}

void CGameState::PointLost(int player)
{
    Trace(5, TRACE_GAMESTATE, "GameState Point lost\n");
    if (m_GameMode < 2 || m_GameMode > 6)
        return;
    if (m_GameMode != 6 && m_RallyCount == 0 && !m_Score.GetSecondServe()) {
        // A fault on the first serve.
        for (CTeam &team : m_Teams)
            team.ResetPlayersForPoint();
        if (m_BallOutOfPlay != 0.0f)
            Trace(5, TRACE_GAMESTATE, "Reseting (2) m_BallOutOfPlay (was %.02f)\n", m_BallOutOfPlay);
        m_BallOutOfPlay = 0.0f;
        m_PointInPlay = false;
        m_Score.SetSecondServe(true);
        return;
    }
    const int team = GetTeamOfPlayerNumber(player);
    if (team < 0)
        return;
    TeamWonPoint(1 - team);
}
