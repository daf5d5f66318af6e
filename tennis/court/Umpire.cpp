// The chair umpire; see Umpire.h.
#include "Umpire.h"

#include "CharFile.h"
#include "GameRand.h"
#include "trace.h"

// Gives the umpire his animations by position in a fixed list. InitAnimList looks the names up
// once and fills the parallel s_AnimList, shared by all umpires; until then each position maps to
// -1. Idle picks a position and SetAnim turns it into a sequence for COfficial. The order of the
// names matters, as Idle draws from the last five.
const char *const CUmpire::s_AnimNames[UMPIRE_ANIMS] = {
    "quietplease",    "readscrore",  "right2left", "whingeleft", "whingeright",
    "ump-thoughtful", "ump-rubhead", "ump-sketch", "ump-stretch", "ump-foldarms",
};
int CUmpire::s_AnimList[UMPIRE_ANIMS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void InitOfficialAnimList(CCharFile *file, const char *className, const char *const *names, int *list, int count)
{
    Trace(10, TRACE_OFFICIALS, "%s::InitAnimList() Entered\n", className);
    for (int i = 0; i < count; i++) {
        // Without a file each entry becomes -1 and is traced as missing.
        list[i] = file ? file->FindSequence(names[i]) : -1;
        if (list[i] < 0) {
            list[i] = -1;
            Trace(-1, TRACE_OFFICIALS, "Cannot find sequence '%s'\n", names[i]);
        }
    }
    Trace(10, TRACE_OFFICIALS, "%s::InitAnimList() Exiting\n", className);
}

void CUmpire::InitAnimList(CCharFile *file) { InitOfficialAnimList(file, "CUmpire", s_AnimNames, s_AnimList, UMPIRE_ANIMS); }

CUmpire::CUmpire() { m_State = -1; }

bool CUmpire::SetAnim(int anim, float start, float speed, float blendTime)
{
    int seq = anim >= 0 && anim < UMPIRE_ANIMS ? s_AnimList[anim] : -1;
    return COfficial::SetAnim(seq, start, speed, blendTime);
}

bool CUmpire::Process(float dt)
{
    SetTargetRotation(m_ForwardAngle, 0.0f);
    return ProcessStopped(dt);
}

void CUmpire::Idle(bool finished)
{
    if (finished) {
        if (IsPlaying())
            Stop();
        return;
    }
    if (!IsPlaying())
        Play(1);
    // Picks positions 5 to 9: a random 13 gives 5 + 3 = 8, "ump-stretch".
    SetAnim(5 + GameRand() % 5, 0.0f, 1.0f, 0.2f);
}

void CUmpire::Reset()
{
    SetLookMode(1);
    ClearReplayRecording();
}
