// Human control: the pad bound to a player, one frame of input by player mode
// (side-steps and the serve start before the serve, the serve's kind and aim,
// the receiver's steps, and in the rally the shot press, the run and the aim)
// and the contact test the shot search uses for human players.
//
// Levels come from the control map; the stick is the difference of the held
// direction levels over 255. A shot press is a press edge of slots 4-7.
#include "Player.h"

#include "Angles.h"
#include "CharFile.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "Pad.h"
#include "PlayerHost.h"
#include "ShotCandidate.h"
#include "PlayerInfo.h"
#include "Team.h"
#include "trace.h"

#include <cmath>

namespace {

// Beyond these |x| the stick no longer pushes outward.
constexpr float kSideLimit = 7.9f;
// Slot 7 asks for kind 5 (a net shot) within this |z| of the net.
constexpr float kNetShotZone = 1.5f;
// Side-line aim limits for singles and doubles, and the depth limits.
constexpr float kAimSideSingles = 3.8f;
constexpr float kAimSideDoubles = 5.1f;
constexpr float kAimNear = 3.0f;
constexpr float kAimFar = 11.4f;
constexpr float kAimHold = 0.5f;
// A run answers the stick with a point this far along it.
constexpr float kRunReach = 5.0f;

// The spin preset of a rally press: s <= 0 is spin -s about axis 0, s > 0
// spin s about axis 180. Indexed by kind 1-5.
constexpr int kSpinPreset[6] = {0, 5, 35, 3, -4, -4};

bool IsSwaySeq(int seq) { return seq == seqSWAY || seq == seqSWAY2 || seq == seqSWAYINRALLY; }

bool IsDiveSeq(int seq)
{
    return seq == seqFOREHANDDIVE || seq == seqFOREHANDDIVE2 || seq == seqBACKHANDDIVE || seq == seqBACKHANDDIVE2;
}

} // namespace

int IPlayerHost::GetControlConfig(int slot)
{
    CPad *pad = GetPad(slot);
    return pad != nullptr ? pad->GetControlConfig() : 0;
}

void CPlayer::SetPad(int slot)
{
    m_PadSlot = slot;
    if (slot >= 0)
        m_ControlMap.SetLayout(GetPlayerHost().GetControlConfig(slot));
}

void CPlayer::UpdateControls()
{
    if (m_PadSlot != -1)
        m_ControlMap.Update(GetPlayerHost().GetPad(m_PadSlot));
}

int CPlayer::PressedShotSlot() const
{
    static const int kOrder[4] = {caNORMAL, caTOPSPIN, caSLICE, caLOB};
    for (int slot : kOrder)
        if (m_ControlMap.GetActionState(slot, true) != 0)
            return slot;
    return -1;
}

int CPlayer::RallyShotKind(int slot) const
{
    switch (slot) {
    case caNORMAL: return 1;
    case caLOB: return 2;
    case caTOPSPIN: return 3;
    case caSLICE: return std::fabs(m_Position.z) > kNetShotZone ? 4 : 5;
    default: return 0;
    }
}

void CPlayer::ProcessInput(float, CPad *pad)
{
    Trace(10, TRACE_PLAYER, "CPlayer::ProcessInput() Entered\n");
    if (TestFlag(bComputerControlled) || m_State == psSTOPPING || GetPlayerHost().IsFreeCamera())
        return;
    m_ControlMap.Update(pad);
    m_pPad = pad;

    float y = (float)(m_ControlMap.GetDownState(false) - m_ControlMap.GetUpState(false)) / 255.0f;
    float x = (float)(m_ControlMap.GetRightState(false) - m_ControlMap.GetLeftState(false)) / 255.0f;
    if (TestFlag(bMirrorStick)) {
        x = -x;
        y = -y;
    }
    int shotSlot = PressedShotSlot();
    // The scored practice's next ball comes by itself a moment after the
    // last: a press made in that wait is kept and serves the ball as soon as
    // the player has it.
    if (shotSlot >= 0 && gc_GameState.GetGameMode() == 6 && !gc_GameState.IsPointInPlay()) {
        m_bServePressKept = true;
        shotSlot = -1;
    }

    // The net and the side lines stop the stick.
    if (m_CourtEnd == ceBOTTOM && y < 0.0f && m_Position.z <= 1.0f)
        y = 0.0f;
    if (m_CourtEnd == ceTOP && y > 0.0f && m_Position.z >= -1.0f)
        y = 0.0f;
    if (x < 0.0f && m_Position.x <= -kSideLimit)
        x = 0.0f;
    if (x > 0.0f && m_Position.x >= kSideLimit)
        x = 0.0f;

    bool canMove = !(TestFlag(bDoneCalculation) && !IsInsideArea(15));
    if (!TestFlag(bHitTheBallPressed)) {
        if (x > 0.0f && !IsInsideArea(1))
            x = 0.0f;
        if (x < 0.0f && !IsInsideArea(2))
            x = 0.0f;
        if (y < 0.0f && !IsInsideArea(4))
            y = 0.0f;
        if (y > 0.0f && !IsInsideArea(8))
            y = 0.0f;
    }

    switch (m_Mode) {
    case pmPREPARINGTOSERVE: InputPreparingToServe(x, y, canMove, shotSlot); break;
    case pmSERVING: InputServing(x, y, shotSlot); break;
    case pmRECEIVING: InputReceiving(x, y, canMove); break;
    case pmINRALLY: InputRally(x, y, shotSlot); break;
    default: break;
    }
    Trace(10, TRACE_PLAYER, "CPlayer::ProcessInput() Exiting\n");
}

void CPlayer::InputPreparingToServe(float x, float y, bool canMove, int shotSlot)
{
    // A press the serve cannot follow yet (the ball boys still out, the
    // player not at his mark) is kept until it can, never lost to the
    // automatic serve.
    if (shotSlot >= 0)
        m_bServePressKept = true;
    if (canMove && m_bServePressKept && gc_Court.AreBallBoysHome()) {
        m_AutoServeTimer = 0.0f;
        StartHumanServe(false);
        return;
    }
    bool stopped = !canMove || std::fabs(y) >= std::fabs(x) || (x > 0.0f && TestFlag(bHardRight)) ||
                   (x < 0.0f && TestFlag(bHardLeft));
    if (!stopped) {
        bool right = (x > 0.0f) == (m_CourtEnd == ceBOTTOM);
        SetState(right ? psSTEPPINGRIGHT : psSTEPPINGLEFT);
        SetTargetRotation(m_ForwardAngle);
        if (TestFlag(bDoneCalculation) && IsInsideArea(15))
            ReachedTarget(false);
    } else if (!TestFlag(bDoneCalculation)) {
        SetState(psBOUNCINGBALL);
    }
}

void CPlayer::InputServing(float x, float y, int shotSlot)
{
    if (m_State != psSERVING) {
        m_Mode = pmPREPARINGTOSERVE;
        return;
    }
    if (shotSlot >= 0) {
        m_ServePowerRate = 0.0f;
        m_ServeSpeed = 80.0f + m_ServePower;
        SetFlag(bAutoServe, false);
        // Slot 7 is the slice wherever the server stands.
        m_ShotKind = shotSlot == caSLICE ? 4 : RallyShotKind(shotSlot);
    }
    float serve = m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_Attributes[ATTR_SERVE] : 0.0f;
    m_AimOffset.x = x * 1.25f * serve;
    m_AimOffset.z = y * 2.0f * serve;
}

void CPlayer::InputReceiving(float x, float y, bool canMove)
{
    float h = ATan2Deg(x, y);
    bool stopped = false;
    if (canMove && std::fabs(y) < std::fabs(x)) {
        bool bottom = m_CourtEnd == ceBOTTOM;
        if (x > 0.0f && !TestFlag(bHardRight)) {
            SetState(bottom ? psSTEPPINGRIGHT : psSTEPPINGLEFT);
            SetTargetRotation(m_ForwardAngle);
            SetDirection(h + m_ForwardAngle - 90.0f);
        } else if (x < 0.0f && !TestFlag(bHardLeft)) {
            SetState(bottom ? psSTEPPINGLEFT : psSTEPPINGRIGHT);
            SetTargetRotation(m_ForwardAngle);
            SetDirection(h + m_ForwardAngle + 90.0f);
        } else {
            stopped = true;
        }
    } else if (canMove && y != 0.0f) {
        SetState(psRUNNING);
        SetTargetRotation(h);
    } else {
        stopped = true;
    }
    if (!stopped && TestFlag(bDoneCalculation))
        ReachedTarget(false);
    else if (stopped && !TestFlag(bDoneCalculation))
        SetState(psWAITING);
}

void CPlayer::InputRally(float x, float y, int shotSlot)
{
    if (shotSlot >= 0) {
        m_PendingShotKind = 0;
        RallyShotPress(RallyShotKind(shotSlot));
    } else if (m_PendingShotKind != 0 && !TestFlag(bHitTheBallPressed) &&
               (TestFlag(bShotAvailable) || TestFlag(bShotSelected))) {
        // The early press is taken up as soon as a shot is within reach.
        const int kind = m_PendingShotKind;
        m_PendingShotKind = 0;
        Trace(5, TRACE_PLAYER, "EARLY SHOT PRESS TAKEN UP (kind %d)\n", kind);
        RallyShotPress(kind);
    }
    RallyMovement(&x, &y);
    RallyAim(x, y);
}

void CPlayer::RallyShotPress(int kind)
{
    CBall *ball = Match().GetBall();
    CTeam *opponents = m_pTeam != nullptr ? m_pTeam->GetOpponentTeam() : nullptr;
    if (ball == nullptr || TestFlag(bHitTheBallPressed) || !ball->IsInPlay())
        return;
    if (opponents != nullptr && !opponents->HasPlayerNumber(ball->GetHitter()))
        return;

    Trace(5, TRACE_PLAYER, "HIT THE BALL PRESSED 1 (Ball inplay=%d)\n", ball->IsInPlay() ? 1 : 0);
    SetFlag(bHitTheBallPressed, true);
    if (m_HitPressTime == 0.0f)
        m_HitPressTime = ball->GetFlightTime();
    if (m_CompletedSearches != 0)
        Trace(5, TRACE_PLAYER, "SHOTS AVAILABLE %d\n", TestFlag(bShotAvailable) ? 1 : 0);
    else
        Trace(5, TRACE_PLAYER, "NO SHOTS AVAILABLE CAUSE NOT FINISHED SSS.\n");

    bool answered = m_State == psHITTING || TestFlag(bShotSelected) || TestFlag(bShotAvailable) ||
                    m_CompletedSearches == 0 || LastDitchShot(kind, true);
    if (answered)
        AnswerShotPress(kind, ball);
    else
        UnansweredShotPress(ball, kind);
}

void CPlayer::AnswerShotPress(int kind, CBall *ball)
{
    Trace(5, TRACE_PLAYER, "Setting return type\n");
    m_ShotKind = kind;
    int s = kSpinPreset[kind];
    m_ShotSpin = (float)(s <= 0 ? -s : s);
    m_ShotSpinAxis = s <= 0 ? 0.0f : 180.0f;
    // A point on the centre line 6.0 to 7.499 m deep in the opponent's half.
    float depth = 6.0f + (float)(GameRand() % 1500) / 1000.0f;
    m_ShotTarget = RwV3d{0.0f, 0.0f, m_CourtEnd == ceBOTTOM ? -depth : depth};
    m_AimOffset = RwV3d{0.0f, 0.0f, 0.0f};

    if (IsSwaySeq(m_CurrentSeq)) {
        float b = ball->GetXAtZ(m_Position.z);
        bool bottom = m_CourtEnd == ceBOTTOM;
        bool left = (b < m_Position.x) == bottom;
        SetSeq(left ? seqSWAYHITLEFT : seqSWAYHITRIGHT, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        Trace(5, TRACE_PLAYER, bottom ? "Setting sway 1\n" : "Setting sway 2\n");
    }
    if (m_CompletedSearches != 0) {
        if (!TestFlag(bSearchingForShot))
            CalculateReturnPosition();
        if (m_pTeam != nullptr)
            m_pTeam->OnPlayerPlanned(this);
    }
}

bool CPlayer::UnansweredShotPress(CBall *ball, int kind)
{
    if (TestFlag(bActive) && m_State == psRUNNING)
        return true;
    float bx = 0.0f, by = 0.0f, t = 0.0f;
    bool reaches = ball->GetFlightPointAtZ(m_Position.z, &bx, &by, &t);
    if (reaches && t >= 0.5f) {
        // Pressed early, with the ball not yet in reach: a miss half a second
        // or more before the ball arrives would take the ball from a person
        // who pressed in good time. The press waits for a shot in reach
        // while the stick still runs the player to the ball's line.
        m_PendingShotKind = kind;
        m_HitPressTime = 0.0f;
        SetFlag(bHitTheBallPressed, false);
        Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 13 (the press waits for a shot)\n");
        return false;
    }
    if (m_State == psRUNNING) {
        SetState(psSTOPPING);
    } else if (m_State == psWAITING) {
        if (m_CurrentSeq != seqDISGUST)
            SetSeq(seqDISGUST, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    } else {
        MissTheBall();
    }
    return true;
}

void CPlayer::RallyMovement(float *px, float *py)
{
    if (m_State == psSWINGINGRACKET && m_SwingTimeout != 0.0f)
        return;
    float x = *px, y = *py, m;
    if ((x < 0.0f && TestFlag(bHardLeft)) || (x > 0.0f && TestFlag(bHardRight))) {
        x = 0.0f;
        m = std::fabs(y);
    } else {
        m = std::sqrt(x * x + y * y);
        if (m > 1.0f) {
            x /= m;
            y /= m;
            m = 1.0f;
        }
    }
    *px = x;
    *py = y;

    if (m == 0.0f) {
        if (m_State == psSWINGINGRACKET)
            return;
        SetFlag(bDoneCalculation, false);
        if (!TestFlag(bShotSelected) && m_State != psSERVING && m_State != psHITTING &&
            (!TestFlag(bHitTheBallPressed) || m_State == psRUNNING))
            SetState(psWAITING);
        return;
    }
    if (TestFlag(bShotSelected)) {
        if (m > 0.1f && !TestFlag(bHitTheBallPressed))
            MaybeCancelShot(x, y);
        return;
    }
    if (m_State == psHITTING || (TestFlag(bHitTheBallPressed) && m_State != psRUNNING))
        return;
    CBall *ball = Match().GetBall();
    int held = m_ControlMap.GetAction4State(false) + m_ControlMap.GetAction5State(false) +
               m_ControlMap.GetAction6State(false) + m_ControlMap.GetAction7State(false);
    bool fromOtherEnd = ball != nullptr && ball->GetHitFromBottom() == m_CourtEnd;
    if (!TestFlag(bDoneCalculation) && !fromOtherEnd && held > 16)
        return;
    if (m_State == psSWINGINGRACKET && m_SwingTimeout > 0.0f)
        return;
    if (IsDiveSeq(m_CurrentSeq))
        return;
    SetAITarget(m_Position.x + kRunReach * x / m, m_Position.y, m_Position.z + kRunReach * y / m, 0.0f);
    SetState(psRUNNING);
    DoAIStuff(0.0f);
}

void CPlayer::MaybeCancelShot(float x, float y)
{
    bool mirror = TestFlag(bMirrorStick);
    float sx = ((m_CourtEnd == ceTOP && !mirror) || (m_CourtEnd == ceBOTTOM && mirror)) ? -x : x;
    CSequenceData *record = GetSequenceData(m_State == psHITTING ? m_CurrentSeq : m_ShotSeq);
    if (record == nullptr)
        return;
    uint32_t flags = (uint32_t)record->m_Flags;
    bool cancel = ((flags & SHOT_FOREHAND) && sx < -0.5f) || ((flags & SHOT_BACKHAND) && sx > 0.5f) ||
                  std::fabs(y) > 0.5f;
    if (!cancel)
        return;
    m_HitPressTime = 0.0f;
    SetFlag(bShotSelected, false);
    SetFlag(bSearchingForShot, false);
    m_TimeToContact = 0.0f;
}

void CPlayer::RallyAim(float x, float y)
{
    if (!TestFlag(bHitTheBallPressed))
        return;
    if (m_State != psHITTING && (m_ShotSeq == NUM_SEQUENCES || m_State == psRUNNING))
        return;
    bool bottom = m_CourtEnd == ceBOTTOM;
    float side = Match().IsSingles() ? kAimSideSingles : kAimSideDoubles;
    if (x == 0.0f)
        m_AimOffset.x = 0.0f;
    else if (x < 0.0f)
        m_AimOffset.x = std::fabs(x) * (-side - m_ShotTarget.x);
    else
        m_AimOffset.x = x * (side - m_ShotTarget.x);

    float nearLine = bottom ? -kAimFar : kAimNear;
    float farLine = bottom ? -kAimNear : kAimFar;
    if (y == 0.0f)
        m_AimOffset.z = bottom ? kAimHold : -kAimHold;
    else if (y < 0.0f)
        m_AimOffset.z = std::fabs(y) * (nearLine - m_ShotTarget.z);
    else
        m_AimOffset.z = y * (farLine - m_ShotTarget.z);
}

bool CPlayer::FindIntersectionWithBallForSequenceWhenHumanControlled(ShotCandidate *candidate, int firstSample,
                                                                    int endSample, bool)
{
    if (candidate == nullptr)
        return false;
    CSequenceData *record = GetSequenceData(candidate->m_Seq);
    candidate->m_pRecord = record;
    candidate->m_Sample = -1;
    candidate->m_Distance = 100.0f;
    candidate->m_Direction = m_ForwardAngle;
    candidate->m_StartOffset = 0.0f;
    candidate->m_Speed = 1.0f;
    if (record == nullptr)
        return false;
    uint32_t flags = (uint32_t)record->m_Flags;

    RwV3d c;
    record->GetShotOffset(&c);
    c.x *= m_Scale.x;
    c.y *= m_Scale.y;
    c.z *= m_Scale.z;
    if (m_CourtEnd == ceBOTTOM) {
        c.x = -c.x;
        c.z = -c.z;
    }
    if (flags & SHOT_RUNNING) {
        if (flags & SHOT_BACKHAND) {
            c = RwV3d{c.z, c.y, -c.x};
            candidate->m_Direction = m_ForwardAngle + 90.0f;
        } else if (flags & SHOT_FOREHAND) {
            c = RwV3d{-c.z, c.y, c.x};
            candidate->m_Direction = m_ForwardAngle - 90.0f;
        }
    }
    c.x += m_SearchStartPos.x;
    c.y += m_SearchStartPos.y;
    c.z += m_SearchStartPos.z;

    // The flight table holds no more than its fixed count of samples.
    if (firstSample < 0)
        firstSample = 0;
    if (endSample > FLIGHT_PATH_MAX)
        endSample = FLIGHT_PATH_MAX;
    for (int i = firstSample; i < endSample; i++) {
        const RwV3d &p = gc_FlightPath.m_Samples[i].position;
        if (m_CourtEnd == ceBOTTOM ? p.z < 0.05f : p.z > -0.05f)
            continue;
        if (std::fabs(p.z) < 0.4f || std::fabs(p.z) > 16.5f || std::fabs(p.x) > 7.0f || p.y > 4.5f)
            continue;
        RwV3d d = {c.x - p.x, c.y - p.y, c.z - p.z};
        if (std::fabs(d.y) > 0.5f || std::fabs(d.z) > 0.8f || std::fabs(d.x) > 1.2f)
            continue;
        float e = std::sqrt(d.x * d.x + d.z * d.z);
        if (e > 1.81f)
            continue;
        if (e > candidate->m_Distance)
            break;
        candidate->m_DiffX = d.x;
        candidate->m_DiffZ = d.z;
        candidate->m_HeightDiff = d.y;
        candidate->m_Distance = e;
        candidate->m_Sample = i;
        candidate->m_ContactPos = c;
        candidate->m_StandPos = RwV3d{m_SearchStartPos.x - d.x, m_SearchStartPos.y, m_SearchStartPos.z - d.z};
    }
    return candidate->m_Sample != -1;
}
