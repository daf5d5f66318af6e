// Arrival at the destination: what a player does when it gets where it was
// going, by the phase of the point it is in; and the moves to a position.
#include "Player.h"

#include "GameState.h"
#include "trace.h"

#include <cmath>

// The slide argument matters only in the rally, where a player coming from a walk or run may glide
// over the last small gap.
void CPlayer::ReachedTarget(bool slide)
{
    Trace(5, TRACE_PLAYER, "CPlayer::ReachedTarget() Entered\n");
    SetMoveSpeed(0.0f);
    // Cleared before the switch because the return to the seats sets a new target there, which
    // raises the flag again; clearing it afterwards would lose that second leg.
    SetFlag(bDoneCalculation, false);
    m_MovingToStrategyPosition = 0;
    const RwV3d &d = m_AI_Destination, &p = m_Position;
    Trace(5, TRACE_PLAYER, "@ RT. AI Dest = %f,%f,%f : Pos=%f,%f,%f, Diff=%f,%f,%f\n", (double)d.x, (double)d.y,
          (double)d.z, (double)p.x, (double)p.y, (double)p.z, (double)(p.x - d.x), (double)(p.y - d.y),
          (double)(p.z - d.z));
    switch (m_Mode) {
    case pmPREPARINGTOSERVE:
        if (IsComputerControlled()) {
            // Bouncing the ball faces the player forward; the server stands
            // side-on to the baseline while it bounces.
            SetState(psBOUNCINGBALL);
            SetTargetRotation(m_ForwardAngle - 45.0f);
            // Only the computer moves on to pmREADY. A human stays in pmPREPARINGTOSERVE, the mode
            // in which ProcessInput accepts side-steps and the press that starts the serve.
            m_Mode = pmREADY;
        } else {
            SetTargetRotation(m_ForwardAngle);
            SetState(psWAITING);
        }
        m_ShotSeq = NUM_SEQUENCES;
        break;
    case pmRECEIVING:
        SetTargetRotation(m_ForwardAngle);
        SetState(psWAITING);
        // A human keeps pmRECEIVING so that the stick still moves the player before the serve.
        if (IsComputerControlled())
            m_Mode = pmREADY;
        m_ShotSeq = NUM_SEQUENCES;
        break;
    case pmINRALLY:
        // A shot already being played must not be replaced by a waiting or stopping state, so only
        // the facing is updated.
        if (m_State == psHITTING) {
            SetTargetRotation(m_ForwardAngle);
            break;
        }
        if (IsComputerControlled() && TestFlag(bNotAttemptingBall) && m_State == psRUNNING) {
            if (!IsDoubles()) {
                Trace(5, TRACE_PLAYER, "RT. Not attempting ball, stopping\n");
                SetState(psSTOPPING);
                break;
            }
            CPlayer *partner = GetPartner();
            // The net lies at z = 0, so the larger |z| is the player further back. In doubles that
            // player stops only if the partner has a shot and means to play it; otherwise the
            // ordinary arrival below applies.
            if (partner != nullptr && std::fabs(m_Position.z) > std::fabs(partner->m_Position.z) &&
                partner->IsShotSelected() && !partner->IsNotAttemptingBall()) {
                Trace(5, TRACE_PLAYER, "RT. Doubles, furthest back, Not attempting ball so stopping\n");
                SetState(psSTOPPING);
                break;
            }
        }
        // A time below zero means that the run outlasted the wait, so the shot starts at once.
        // With time in hand the player waits and DoAIStuff starts it later.
        if (IsShotSelected() && m_AI_Time < 0.0f) {
            StartHitting();
        } else if (m_State != psWAITING) {
            Trace(5, TRACE_PLAYER, "RT. Setting state waiting\n");
            SetState(psWAITING);
            RwV3d to = {d.x - m_Position.x, 0.0f, d.z - m_Position.z};
            // The limit is a squared distance, so gaps up to 0.5 are closed: an offset of 0.3 and
            // 0.4 gives exactly 0.25 and still slides.
            if (slide && to.x * to.x + to.z * to.z <= 0.25f) {
                Trace(5, TRACE_PLAYER, "RT. NEW! Sliding to desired AI Destination\n");
                Slide(0.3f, &to);
            }
        }
        break;
    case pmCHANGINGENDS:
        // The forward angle first, so that the waiting stance faces the new end.
        m_ForwardAngle = m_CourtEnd == ceBOTTOM ? 180.0f : 0.0f;
        SetState(psWAITING);
        TurnToForward();
        m_Mode = pmREADY;
        break;
    // The first of two legs. The mode changes before the new target is set, so the next arrival
    // takes the pmCHANGINGENDS case and finishes in pmREADY.
    case pmRETURNINGTOSEATS: {
        m_Mode = pmCHANGINGENDS;
        bool bottom = m_CourtEnd == ceBOTTOM;
        m_ForwardAngle = bottom ? 180.0f : 0.0f;
        SetState(psWAITING);
        TurnToForward();
        SetAITarget(0.0f, 0.0f, bottom ? 14.0f : -14.0f, 0.0f);
        break;
    }
    default:
        break;
    }
    Trace(5, TRACE_PLAYER, "CPlayer::ReachedTarget() Exiting\n");
}

// Unlike MoveToStrategyPosition it tests neither state nor mode, so a pending target is replaced
// whatever the player is doing.
void CPlayer::MoveToPosition(float x, float y, float z)
{
    m_MovingToStrategyPosition = 1;
    SetAITarget(x, y, z, 0.0f);
    Trace(5, TRACE_PLAYER, "Moving to position 2 %f, %f, %f\n", (double)x, (double)y, (double)z);
}
