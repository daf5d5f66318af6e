// What the team and the match state ask of a player between its own
// updates: the run to a ball's crossing point, the shot search without
// traces, giving up a ball that lands out, the serve's bounce, the stop of a
// losing runner, where it stands for the cameras and where it shows on the
// overlay screen.
#include "Player.h"

#include "trace.h"

void CPlayer::RunTo(float x, float z) { SetAITarget(x, 0.0f, z, 0.0f); }
void CPlayer::SelectPerfectShot() { SelectPerfectShot(false); }
bool CPlayer::IsRunningShot(int seq)
{
    const CPlayerSeqRow *row = GetSeqRow(seq);
    return row != nullptr && (row->m_ShotFlags & SHOT_RUNNING) != 0;
}

// The opponent is kept for the cut scenes and traces; the rally reads the
// other team through CTeam::GetOpponentTeam.
void CPlayer::SetOpponent(CTeamPlayer *opponent) { m_pOpponent = opponent; }

// Once the ball is given up the shot search, the hit and the run's arrival
// all leave it alone (a running player stops at its next arrival).
void CPlayer::LetBallGo()
{
    Trace(5, TRACE_PLAYER, "Player %d lets the ball go (it lands out)\n", m_PlayerNumber);
    SetFlag(bNotAttemptingBall, true);
}

bool CPlayer::IsWaitingToServe() const { return m_State == psWAITING && m_Mode == pmINRALLY; }

void CPlayer::StartBouncingBall() { SetState(psBOUNCINGBALL); }

bool CPlayer::IsRunning() const { return m_State == psRUNNING; }

void CPlayer::StopRunning() { SetState(psSTOPPING); }

RwV3d CPlayer::GetStandingPosition() const
{
    return IsWaitingSequence(m_CurrentSeq) || m_CurrentSeq == seqBOUNCE ? m_ReadyPosition : m_Position;
}

bool CPlayer::GetScreenPos(const RwV3d &offset, float *x, float *y) const
{
    RwV3d screen;
    CAnimChar::GetScreenPos(&screen, offset.x, offset.y, offset.z);
    *x = screen.x;
    *y = screen.y;
    return true;
}
