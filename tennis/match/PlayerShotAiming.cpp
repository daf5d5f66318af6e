// Direct aiming at contact: while the match is held the stick moves the ball
// mark (shown in or out for the far half), and a shot button sends the ball
// at it, as a serve through the serve's solver or as a return through the
// shot solver, with the button's spin.
#include "Player.h"

#include "Court.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "trace.h"

#include <cmath>

namespace {

// The aim moves at most this far a second.
constexpr float kAimSpeed = 8.0f;
// The return's first try leaves at this elevation (degrees) when the
// current sequence has no shot-table row.
constexpr float kDefaultStartAngle = 10.0f;

} // namespace

void CPlayer::ProcessShotAiming(float dt, CPad *pad)
{
    m_ControlMap.Update(pad);
    float x = (float)(m_ControlMap.GetRightState(false) - m_ControlMap.GetLeftState(false)) / 255.0f;
    float y = (float)(m_ControlMap.GetDownState(false) - m_ControlMap.GetUpState(false)) / 255.0f;
    if (TestFlag(bMirrorStick)) {
        x = -x;
        y = -y;
    }
    float length = std::sqrt(x * x + y * y);
    if (length > 1.0f) {
        x /= length;
        y /= length;
    }
    const RwV3d mark = *gc_Court.GetBallMarkPosition();
    const RwV3d aim = {mark.x + x * kAimSpeed * dt, 0.0f, mark.z + y * kAimSpeed * dt};
    int far = m_CourtEnd == ceBOTTOM ? ceTOP : ceBOTTOM;
    bool in = Match().WasBallIn(&aim, far, m_Mode == pmSERVING ? m_ServeSide : -1, 0.0f);
    gc_Court.SetBallMark(aim.x, aim.z, in);

    uint32_t flags = m_SeqShotFlags & 0x803u;
    bool pressed = m_ControlMap.GetAction4State(true) != 0;
    if (m_ControlMap.GetAction5State(true) != 0) {
        flags |= SHOT_LOB;
        pressed = true;
    }
    if (m_ControlMap.GetAction6State(true) != 0) {
        flags |= SHOT_TOPSPIN;
        pressed = true;
    }
    if (m_ControlMap.GetAction7State(true) != 0) {
        flags |= SHOT_SLICE;
        pressed = true;
    }
    if (!pressed)
        return;

    GetPlayerHost().SetAimingShot(false);
    CBall *ball = Match().GetBall();
    if (ball != nullptr) {
        const RwV3d *from = ball->GetPosition();
        float dx = aim.x - from->x, dz = aim.z - from->z;
        float d = std::sqrt(dx * dx + dz * dz);
        ball->SetTargetPosition(aim.x, aim.z);
        if (d > 0.0f)
            ball->SetBallDirectionXZ(dx / d, dz / d);
        if (m_Mode == pmSERVING) {
            float u = m_ServeSpeed / 133.0f;
            float axis = 180.0f, spin = 5.0f;
            if (flags & SHOT_TOPSPIN) {
                axis = 180.0f - 30.0f * u;
                spin = 30.0f;
            } else if (flags & SHOT_SLICE) {
                axis = -40.0f * u;
                spin = 4.0f;
            } else if (flags & SHOT_LOB) {
                axis = 180.0f - 20.0f * u;
                spin = 17.5f;
            }
            float speed = m_ServeSpeed, angle = 0.0f;
            ball->EstimateServeSpeed(&speed, &angle, &spin, &axis, dx, dz, m_CourtEnd);
            ball->Launch(m_PlayerNumber, angle, speed, spin, axis, m_CourtEnd, m_ServeSide, 0.0f, bst_SERVE);
        } else {
            const CShotRecord *row = FindShotTableRow(m_CurrentSeq);
            float start = row != nullptr && row->m_Seq != -1 ? row->m_Values[SHOT_MAXIMUM_VERTICAL_ANGLE]
                                                             : kDefaultStartAngle;
            float speed = 0.0f, angle = 0.0f;
            ball->CalculateShotToTarget((int)flags, &speed, &angle, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, start,
                                        false);
            ball->ReturnBall(m_PlayerNumber, angle, speed, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, bst_NORMAL);
        }
    }
    SetFlag(bAimingShot, false);
    EnterRally();
    SetState(psSWINGINGRACKET);
    Trace(5, TRACE_PLAYER, "Calling SetState:psSWINGINGRACKET 7\n");
}
