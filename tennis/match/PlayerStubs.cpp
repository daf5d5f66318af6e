// Operations of the player whose rules come with the movement, point-event,
// human-control, emergency-shot, shot-search, hit, computer-play and overlay
// code. Until then each traces once that it ran and does the least its
// callers here rely on.
#include "Player.h"

#include "trace.h"

#define PLAYER_STUB(name)                                                            \
    do {                                                                             \
        static bool s_Traced = false;                                                \
        if (!s_Traced) {                                                             \
            s_Traced = true;                                                         \
            Trace(0, TRACE_PLAYER, "CPlayer::%s: not built yet\n", name);            \
        }                                                                            \
    } while (0)

void CPlayer::TraceOnce(const char *what) { PLAYER_STUB(what); }

void CPlayer::RunTo(float x, float z) { SetAITarget(x, 0.0f, z, 0.0f); }
void CPlayer::Process(float) { PLAYER_STUB("Process"); }
void CPlayer::SelectPerfectShot() { SelectPerfectShot(false); }
void CPlayer::MoveToStrategyPosition() { PLAYER_STUB("MoveToStrategyPosition"); }
void CPlayer::ProcessShotAiming(float, CPad *) { PLAYER_STUB("ProcessShotAiming"); }
void CPlayer::ResolveCollisions() { PLAYER_STUB("ResolveCollisions"); }
void CPlayer::UpdateShotPressure() { PLAYER_STUB("UpdateShotPressure"); }
bool CPlayer::IsRunningShot(int seq)
{
    const CPlayerSeqRow *row = GetSeqRow(seq);
    return row != nullptr && (row->m_ShotFlags & SHOT_RUNNING) != 0;
}
void CPlayer::SetAITarget(float x, float y, float z, float time)
{
    m_AI_Destination = RwV3d{x, y, z};
    m_AI_Time = time;
    SetFlag(bDoneCalculation, true);
}
void CPlayer::DoAIStuff(float) { PLAYER_STUB("DoAIStuff"); }
void CPlayer::UpdateAIStuff() { PLAYER_STUB("UpdateAIStuff"); }
bool CPlayer::NearEnough(float distance) { return distance < (m_Mode == pmINRALLY ? 0.3f : 0.6f); }
RwV3d CPlayer::GetIntendedPosition() { return TestFlag(bDoneCalculation) ? m_AI_Destination : m_Position; }
RwV3d CPlayer::GetStandingPosition()
{
    PLAYER_STUB("GetStandingPosition");
    return m_Position;
}
bool CPlayer::IsBounceSequence(int seq) { return seq >= seqBOUNCE && seq <= seqBOUNCE4; }
float CPlayer::GetTimeToRun(float distance)
{
    PLAYER_STUB("GetTimeToRun");
    float speed = GetRunSpeed();
    return speed > 0.0f ? distance / speed : 0.0f;
}
