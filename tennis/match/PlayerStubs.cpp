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
void CPlayer::SelectPerfectShot() { SelectPerfectShot(false); }
bool CPlayer::IsRunningShot(int seq)
{
    const CPlayerSeqRow *row = GetSeqRow(seq);
    return row != nullptr && (row->m_ShotFlags & SHOT_RUNNING) != 0;
}
