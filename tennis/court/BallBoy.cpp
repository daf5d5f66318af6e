// The ball boys; see BallBoy.h.
#include "BallBoy.h"

#include "Angles.h"
#include "CharFile.h"
#include "CourtMatch.h"
#include "CourtModels.h"
#include "GameRand.h"
#include "Umpire.h"

namespace {

// Takes a ball boy through rest, the run to a ball and the run home. FetchBall stores the ball and
// turns him to it; Process then calls RunTo until it returns true, which ends the leg. RunTo
// measures overrun against m_TargetRotation, so Face has to come before the first RunTo of each
// leg. Reset ends any run and puts him at his current home.
constexpr float kArrived = 0.7f;
constexpr float kPassed = 175.0f;
constexpr float kRunSpeed = 7.0f;

} // namespace

// The order is fixed by the bba constants, which index this table and s_AnimList alike.
const char *const CBallBoy::s_AnimNames[BALLBOY_ANIMS] = {"bb-fidget", "bb-scratchass", "bb-rubhead",
                                                          "bb-scratch", "bb-stand",      "bb - run"};
int CBallBoy::s_AnimList[BALLBOY_ANIMS] = {-1, -1, -1, -1, -1, -1};
ICourtModels *CBallBoy::s_pModels = nullptr;

void CBallBoy::InitAnimList(CCharFile *file)
{
    InitOfficialAnimList(file, "CBallBoy", s_AnimNames, s_AnimList, BALLBOY_ANIMS);
}

// -1 matches none of the states, so Process starts no run before FetchBall or Reset sets one.
CBallBoy::CBallBoy() { m_State = -1; }

// Takes a position in s_AnimList, not a sequence number; a position out of range is passed on as
// -1.
bool CBallBoy::SetAnim(int anim, float start, float speed, float blendTime)
{
    int seq = anim >= 0 && anim < BALLBOY_ANIMS ? s_AnimList[anim] : -1;
    return COfficial::SetAnim(seq, start, speed, blendTime);
}

void CBallBoy::ReplaceAnim(int position)
{
    CAnimChar::ReplaceAnim(position >= 0 && position < BALLBOY_ANIMS ? s_AnimList[position] : -1);
}

void CBallBoy::FetchBall(ICourtBall *ball)
{
    if (!ball)
        return;
    m_pBall = ball;
    SetState(bbRUNNING, 0.0f);
    Face(ball->GetPosition());
}

void CBallBoy::Face(const RwV3d &target)
{
    SetTargetRotation(ATan2Deg(target.x - m_Position.x, target.z - m_Position.z), 0.0f);
}

bool CBallBoy::RunTo(const RwV3d &target)
{
    float dx = target.x - m_Position.x, dz = target.z - m_Position.z;
    float distance = FloatSqrt(dx * dx + dz * dz + (target.y - m_Position.y) * (target.y - m_Position.y));
    float heading = ATan2Deg(dx, dz);
    // Stepping over the goal swings its heading round behind him. Facing 0 with the goal now at
    // 178, the turn exceeds 175 and counts as arrival, even beyond 0.7 from it.
    float turn = heading - m_TargetRotation;
    NormaliseAngle(&turn);
    if (distance < kArrived || FloatAbs(turn) > kPassed)
        return true;
    SetTargetRotation(heading, 0.0f);
    m_CurrentSpeed = kRunSpeed;
    // Started once per leg; setting it every frame would hold the run at its first moment.
    if (m_PlayMode != 1) {
        SetAnim(bbaRUN, 0.0f, 1.0f, 0.2f);
        Play(1);
    }
    return false;
}

bool CBallBoy::Process(float dt)
{
    if (m_State == bbRUNNING && m_pBall) {
        if (RunTo(m_pBall->GetPosition())) {
            m_pBall->ClearFlightPath();
            m_pBall = nullptr;
            m_State = bbRETURNING;
            // A net ball boy's home is mirrored for good: x = 6 with rotation 90 becomes x = -6
            // with -90, and his next fetch mirrors it back.
            if (!m_bAtBaseline) {
                m_HomePos.x = -m_HomePos.x;
                m_HomeRotation = -m_HomeRotation;
            }
            // Turned for home, or the way back would read as run past.
            Face(m_HomePos);
            Stop();
        }
    } else if (m_State == bbRETURNING) {
        if (RunTo(m_HomePos)) {
            SetTargetRotation(m_HomeRotation, 0.0f);
            SetState(bbREST, 0.0f);
            SetAnim(bbaSTAND, 0.0f, 1.0f, 0.0f);
            UpdatePosition();
            // A tiny step brings in the standing pose before Stop halts the animation.
            COfficial::Process(0.0001f);
            Stop();
        }
    }
    return ProcessStopped(dt);
}

bool CBallBoy::OnEndOfSequence(int seq)
{
    // The run is started again for as long as the leg lasts.
    if (m_State == bbRUNNING || m_State == bbRETURNING) {
        SetAnim(bbaRUN, 0.0f, 1.0f, 0.2f);
        return true;
    }
    COfficial::OnEndOfSequence(seq);
    return false;
}

void CBallBoy::Idle(bool finished)
{
    // A fidget would replace the run while he fetches a ball.
    if (m_State == bbRUNNING || m_State == bbRETURNING)
        return;
    if (!IsPlaying())
        Play(1);
    // Otherwise one of entries 1 to 3 is drawn, never the stand or the run: a draw of 7 gives 1 +
    // 7 % 3 = 2, bb-rubhead.
    if (finished)
        SetAnim(bbaFIDGET, 0.0f, 1.0f, 0.2f);
    else
        SetAnim(1 + GameRand() % 3, 0.0f, 1.0f, 0.2f);
}

void CBallBoy::Reset()
{
    Stop();
    SetLookMode(1);
    SetPosition(m_HomePos.x, m_HomePos.y, m_HomePos.z);
    SetCurrentRotation(m_HomeRotation);
    SetTargetRotation(m_HomeRotation, 0.0f);
    ReplaceAnim(bbaSTAND);
    SetCurrentTime(0.0f);
    Play(1);
    COfficial::Process(0.0001f);
    Stop();
    UpdatePosition();
    SetState(bbREST, 0.0f);
    if (m_pBall) {
        m_pBall->ClearFlightPath();
        m_pBall = nullptr;
    }
    // Done last, so that the emptied recording opens with him at home and at rest.
    if (IsRecording()) {
        ClearReplayRecording();
        WriteReplaySnapshot();
    }
}

void CBallBoy::RenderShadow()
{
    if (m_bHidden)
        return;
    RpClump *blob = s_pModels ? s_pModels->Find("BBSHAD.DFF") : nullptr;
    if (!blob) {
        RenderCharShadow();
        return;
    }
    RwFrame *frame = RpClumpGetFrame(blob);
    if (frame) {
        RwV3d up = {0.0f, 1.0f, 0.0f};
        // Replacing the matrix drops the placement of the previous draw, which would otherwise add
        // up; the move follows the turn so that the blob turns about its own centre.
        RwFrameRotate(frame, &up, m_Direction, rwCOMBINEREPLACE);
        RwFrameTranslate(frame, &m_Position, rwCOMBINEPOSTCONCAT);
    }
    RpClumpRender(blob);
}
