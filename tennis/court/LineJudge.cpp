// The line judges; see LineJudge.h.
#include "LineJudge.h"

#include "CharFile.h"
#include "CourtMatch.h"
#include "GameRand.h"
#include "Umpire.h"
#include "trace.h"

namespace {

// Runs a judge as a state machine in which passing states play an animation and its end leads to a
// resting state. Requests enter through SetState with a delay; Process counts the delay down,
// takes the pending state and starts its animation. OnEndOfSequence then picks the resting state
// and revives a request that was still waiting. A leaning judge also scans the ball's flight ahead
// and may request a sidestep. Animations are addressed by list position, so InitAnimList has to
// fill the table before they can play.
constexpr float kSampleTime = 0.016666668f;  // one flight sample
constexpr float kDodgeRadiusSquared = 0.25f;
constexpr float kHeldDelay = 0.5f;            // a change waiting for the pointing
constexpr float kFollowDelay = 0.001f;        // a change following an animation's end

} // namespace

const char *const CLineJudge::s_AnimNames[LINEJUDGE_ANIMS] = {
    "LJ - bend down, get up", "LJ - step left",   "LJ - step right",   "LJ - bend down",
    "linesit",                "lineleft",         "linerite",          "lj - scratchlegs",
    "lj - scratchlegs2",      "lj - stretch",     "lj - rubthighs",
};
// Shared by all judges. While an entry is -1, StartStateAnim plays nothing for it and Duration
// gives 0.
int CLineJudge::s_AnimList[LINEJUDGE_ANIMS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void CLineJudge::InitAnimList(CCharFile *file)
{
    InitOfficialAnimList(file, "CLineJudge", s_AnimNames, s_AnimList, LINEJUDGE_ANIMS);
}

CLineJudge::CLineJudge() { SetState(ljDOINGNOTHING, 0.0f); }

const char *CLineJudge::GetStateName(int state)
{
    static const char *const names[] = {"ljSTOOD",   "ljSAT",     "ljLEANT",     "ljPOINTING", "ljSITTING",
                                        "ljLEANING", "ljSTANDING", "ljUNLEANING", "ljMOVING"};
    if (state == ljDOINGNOTHING)
        return "ljDOINGNOTHING";
    if (state >= 0 && state <= ljMOVING)
        return names[state];
    return COfficial::GetStateName(state);
}

bool CLineJudge::SetAnim(int anim, float start, float speed, float blendTime)
{
    // Turns a list position into the file's sequence number; a position outside the list becomes
    // -1.
    int seq = anim >= 0 && anim < LINEJUDGE_ANIMS ? s_AnimList[anim] : -1;
    return COfficial::SetAnim(seq, start, speed, blendTime);
}

float CLineJudge::Duration(int position)
{
    int seq = s_AnimList[position];
    CSequenceData *data = seq >= 0 && m_pCharFile ? m_pCharFile->GetSequence(seq) : nullptr;
    return data ? data->m_EndTime - data->m_StartTime : 0.0f;
}

// The animation of the state just taken; a sequence the file lacks is not played.
void CLineJudge::StartStateAnim()
{
    int position = -1, mode = 1;
    bool backward = false;
    switch (m_State) {
    case ljSITTING: position = ljaSIT; break;
    case ljLEANING: position = ljaBENDDOWN; break;
    // Standing up reuses the sitting sequence from its far end: one lasting 1.5 s starts at 1.499.
    case ljSTANDING: position = ljaSIT; mode = 2; backward = true; break;
    case ljUNLEANING: position = ljaBENDDOWN; mode = 2; backward = true; break;
    case ljMOVING: position = ljaSTEPLEFT; break;
    default: return;
    }
    if (s_AnimList[position] < 0)
        return;
    Play(mode);
    SetAnim(position, backward ? Duration(position) - 0.001f : 0.0f, 1.0f, 0.2f);
}

bool CLineJudge::Process(float dt)
{
    if (m_StateDelay > 0.0f) {
        m_StateDelay -= dt;
        if (m_StateDelay <= 0.0f) {
            // A request that falls due during pointing is kept and tried again 0.5 s later, so the
            // gesture is not cut short.
            if (m_State == ljPOINTING) {
                m_StateDelay = kHeldDelay;
            } else {
                m_StateDelay = 0.0f;
                SetState(m_PendingState, 0.0f);
                StartStateAnim();
            }
        }
    }
    // Once a sidestep is pending the search stops; otherwise each frame would request it anew with
    // a new delay.
    if (m_State == ljLEANT && m_PendingState != ljMOVING)
        LookForBall();
    return ProcessStopped(dt);
}

// Every second flight sample from the current one, height ignored.
void CLineJudge::LookForBall()
{
    ICourtBall *ball = GetCourtMatch()->GetBall();
    if (!ball)
        return;
    int n = ball->GetFlightPathSize();
    // A flight time of 0.51 s gives sample 30. If sample 42 is the first one close enough, the
    // ball is (42 - 30) / 60 = 0.2 s away.
    int i0 = static_cast<int>(ball->GetFlightTime() / kSampleTime);
    for (int i = i0 < 0 ? 0 : i0; i < n; i += 2) {
        float xs, zs;
        if (!ball->GetFlightPathSample(i, &xs, &zs))
            break;
        float dx = m_Position.x - xs, dz = m_Position.z - zs;
        if (dx * dx + dz * dz < kDodgeRadiusSquared) {
            DodgeBall(static_cast<float>(i - i0) * kSampleTime);
            return;
        }
    }
}

void CLineJudge::Sit(float delay)
{
    if (m_State == ljSITTING || m_State == ljSAT)
        return;
    // The return to the home place and heading happens at once; only the change of state waits for
    // the delay.
    SetPosition(m_HomePos.x, m_HomePos.y, m_HomePos.z);
    SetCurrentRotation(m_HomeRotation);
    SetTargetRotation(m_HomeRotation, 0.0f);
    SetState(ljSITTING, delay);
}

void CLineJudge::Stand(float delay)
{
    TraceStream(3, "LineJudge Stand called at %.2f", GetCourtMatch()->GetGameTime());
    if (m_State == ljSAT || m_State == ljSITTING)
        SetState(ljSTANDING, delay);
    else if (m_State == ljLEANT || m_State == ljLEANING)
        SetState(ljUNLEANING, delay);
}

void CLineJudge::Lean(float delay)
{
    if (m_State == ljLEANING || m_State == ljLEANT)
        return;
    SetState(ljLEANING, delay);
}

void CLineJudge::DodgeBall(float timeToBall)
{
    // Puts the middle of the step at the ball's arrival. With a 1 s step, a ball 0.8 s away gives
    // a delay of 0.3 s. One 0.4 s away gives -0.1, raised to 0.001 because Process acts only on
    // delays above zero.
    float d = timeToBall - Duration(ljaSTEPLEFT) / 2.0f;
    if (d <= 0.0f)
        d = kFollowDelay;
    SetState(ljMOVING, d);
}

void CLineJudge::Point()
{
    TraceStream(3, "LineJudge Point called at %.2f", GetCourtMatch()->GetGameTime());
    // Pointing takes effect without a delay and starts its own animation here, as StartStateAnim
    // has no case for it.
    SetState(ljPOINTING, 0.0f);
    Play(1);
    // Opposite quadrants share a side: x = 4, z = 10 points right and x = 4, z = -10 points left.
    bool right = (m_Position.z > 0.0f && m_Position.x > 0.0f) || (m_Position.z < 0.0f && m_Position.x < 0.0f);
    SetAnim(right ? ljaRIGHT : ljaLEFT, 0.0f, 1.0f, 0.2f);
}

bool CLineJudge::OnEndOfSequence(int seq)
{
    // -2 means no resting state applies; -1 could not serve, being ljDOINGNOTHING.
    int rest = -2;
    switch (m_State) {
    case ljPOINTING:
    case ljLEANING:
    case ljMOVING: rest = ljLEANT; break;
    case ljSITTING: rest = ljSAT; break;
    case ljSTANDING:
    case ljUNLEANING: rest = ljSTOOD; break;
    default: break;
    }
    if (rest != -2) {
        Stop();
        // Read before SetState, then put back, so that taking the resting state cannot lose the
        // waiting request.
        int pending = m_PendingState;
        bool waiting = pending != m_State;
        SetState(rest, 0.0f);
        if (waiting) {
            m_PendingState = pending;
            m_StateDelay = kFollowDelay;
        }
    }
    COfficial::OnEndOfSequence(seq);
    return true;
}

void CLineJudge::Idle(bool finished)
{
    if (finished) {
        if (IsPlaying())
            Stop();
        return;
    }
    if (m_State != ljLEANT)
        return;
    // One choice of one entry: the draw is kept so the generator moves as it did.
    (void)GameRand();
    if (!IsPlaying())
        Play(1);
    SetAnim(ljaRUBTHIGHS, 0.0f, 1.0f, 0.2f);
}

void CLineJudge::Reset()
{
    // The first event mark of what was playing; 0 when nothing was (the ring
    // is empty before the first reset).
    CSequenceData *before = GetSequenceData();
    float t = before ? before->GetEventTime(0) : 0.0f;
    Stop();
    SetLookMode(1);
    SetPosition(m_HomePos.x, m_HomePos.y, m_HomePos.z);
    SetCurrentRotation(m_HomeRotation);
    SetTargetRotation(m_HomeRotation, 0.0f);
    // With no blend time the pose is not mixed with whatever was playing before the reset.
    SetAnim(ljaBENDDOWN, t, 1.0f, 0.0f);
    Play(1);
    Process(0.0001f);
    Stop();
    UpdatePosition();
    SetState(ljLEANING, 0.0f);
    ClearReplayRecording();
}
