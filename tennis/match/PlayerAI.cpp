// Computer play and the run to a destination: a player is given a point and
// a time (SetAITarget); every frame DoAIStuff walks or runs it there, notices
// the arrival and, once the time is up, starts the chosen shot. Humans use the
// same timing, with the backswing started for them when the ball is close.
#include "Player.h"

#include "Angles.h"
#include "CharFile.h"
#include "GameState.h"
#include "ShotStrategy.h"
#include "trace.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The application's automatic-backswing distance, less this much per level
// of difficulty.
constexpr float kAutoBackswingRange = 3.0f;
// At level 2 the range is 3.0 - 2 * 0.6 = 1.8, so a harder match starts the human's backswing only
// when the ball's line passes closer to the player.
constexpr float kAutoBackswingPerLevel = 0.6f;
// A waiting computer player in the rally does not run for less than this.
constexpr float kRallyStandStill = 0.5f;
// The backswing starts once the remaining wait is under a quarter of it.
constexpr float kBackswingShare = 0.8f;

} // namespace

// Only records the request; the player starts moving at the next DoAIStuff. bDoneCalculation means
// that a run is pending, and it stays set until ReachedTarget, or the rally stick handling, clears
// it. A time of zero means a plain move with no shot at the end of it.
void CPlayer::SetAITarget(float x, float y, float z, float time)
{
    Trace(10, TRACE_PLAYER, "CPlayer::SetAITarget(%.3f, %.3f, %.3f, %.3f) Entered\n", (double)x, (double)y, (double)z,
          (double)time);
    m_AI_Destination = RwV3d{x, y, z};
    m_AI_Time = time;
    SetFlag(bDoneCalculation, true);
    Trace(10, TRACE_PLAYER, "CPlayer::SetAITarget() Exiting\n");
}

void CPlayer::UpdateAIStuff()
{
    Trace(10, TRACE_PLAYER, "CPlayer::UpdateAIStuff() Entered\n");
    m_ToDestination = RwV3d{m_AI_Destination.x - m_Position.x, m_AI_Destination.y - m_Position.y,
                            m_AI_Destination.z - m_Position.z};
    const float dx = m_ToDestination.x, dz = m_ToDestination.z;
    // Kept squared, and without the height; MoveTowardDestination takes the root before comparing
    // it with distances on the court.
    m_DistToDestination = dx * dx + dz * dz;
    float heading = ATan2Deg(dx, dz);
    m_HeadingToDestination = NormaliseAngle(&heading);
    // With no offset left there is no heading worth following, so a player standing exactly on the
    // point keeps its direction.
    if (TestFlag(bDoneCalculation) && (dx != 0.0f || dz != 0.0f)) {
        // The state can still be psRUNNING while one of these sequences plays, so the sequence is
        // tested as well, or the player would be steered in the middle of it.
        const bool stopping = m_CurrentSeq == seqSTOPRUNLEFT || m_CurrentSeq == seqSTOPRUNRIGHT || m_CurrentSeq == 18;
        if ((m_State == psRUNNING && !stopping) || m_State == psWALKING)
            SetDirection(m_HeadingToDestination);
    }
    Trace(10, TRACE_PLAYER, "CPlayer::UpdateAIStuff() Exiting\n");
}

void CPlayer::AITrace(bool computerOnly, const char *format, ...) const
{
    // The arguments are not read at all for a human player, so computerOnly lines cost no
    // formatting.
    if (computerOnly && !IsComputerControlled())
        return;
    va_list args;
    va_start(args, format);
    PlayerTraceV(5, format, args);
    va_end(args);
}

void CPlayer::PlayerTraceV(int level, const char *format, va_list args) const
{
    if (level > gc_TraceSettings.m_Verbosity)
        return;
    char text[256];
    // Text beyond 255 characters is cut off, not written past the buffer.
    vsnprintf(text, sizeof(text), format, args);
    // Player 0 writes to stream 1, player 1 to stream 2 and so on; a number that falls outside 0
    // to 9 goes to stream 0. The finished text is passed through "%s" so that a percent sign in it
    // is not taken as a format again.
    const int stream = m_PlayerNumber + 1;
    TraceStream(stream >= 0 && stream <= 9 ? stream : 0, "%s", text);
}

// Needs a pending target. A standing player either sets off or is declared arrived, and a moving
// one is checked for arrival and kept turned to the point. Other states, such as hitting, leave
// the target pending.
void CPlayer::MoveTowardDestination()
{
    UpdateAIStuff();
    const float d = std::sqrt(m_DistToDestination);
    switch (m_State) {
    case psWAITING:
    case psSERVING:
        if (NearEnough(d)) {
            // No slide is asked for, because a player that never set off has no run to finish
            // smoothly.
            ReachedTarget(false);
        } else if (m_Mode == pmINRALLY && IsHumanControlled()) {
            // A standing human in the rally is never walked anywhere.
            ReachedTarget(false);
        } else if (m_Mode == pmINRALLY) {
            AITrace(false, "   AI : DAIS distance to move is %f\n", (double)d);
            // A gap of 0.4 is too large for NearEnough, whose rally limit is 0.3, yet too short
            // for a run, so it counts as arrived where the player stands.
            if (d > kRallyStandStill) {
                SetState(psRUNNING);
                SetTargetRotation(m_HeadingToDestination);
                AITrace(true, "   AI : Target Rotation is %f, current is %f\n", (double)m_HeadingToDestination,
                        (double)m_Rotation);
            } else {
                ReachedTarget(false);
            }
        } else {
            SetState(psWALKING);
            SetTargetRotation(m_HeadingToDestination);
        }
        break;
    case psWALKING:
    case psRUNNING:
    case psRUNNING_ALIAS:
        if (NearEnough(d)) {
            ReachedTarget(true);
        } else {
            // A sequence of type AT_HEADING_MOVE is not turned here unless the animation has just
            // changed; a missing record counts as one that must not be turned.
            const CSequenceData *record = GetSequenceData(m_CurrentSeq);
            const bool turns = (record != nullptr && record->m_type != AT_HEADING_MOVE) || m_bAnimChanged != 0;
            if (turns && m_TargetRotation != m_HeadingToDestination) {
                AITrace(true, "   AI : DAIS Setting Target Rotation %f\n", (double)m_HeadingToDestination);
                SetTargetRotation(m_HeadingToDestination);
            }
        }
        break;
    default:
        break;
    }
}

float CPlayer::AutoBackswingRange() const
{
    return kAutoBackswingRange - kAutoBackswingPerLevel * static_cast<float>(Match().GetDifficulty());
}

// Called each frame for a human whose run is over and who is not yet swinging. An early return
// changes nothing, so the next frame simply tries again.
void CPlayer::AutoBackswing()
{
    if (m_ShotSeq == NUM_SEQUENCES)
        AITrace(false, "DAIS. Trying to backswing with no shotseq selected!!!!!!\n");
    // Once the wait has run past minus the backswing the ratio would divide
    // by zero or turn negative: too late for a backswing at all.
    const float whole = m_BackswingTime + m_AI_Time;
    if (!(whole > 0.0f))
        return;
    // With a backswing of 0.5 and 0.2 still to wait the ratio is 0.71 and nothing happens; at 0.1
    // it is 0.83 and the swing may start. It also becomes the playing speed, which spreads the
    // backswing over the wait and the backswing time together. A wait already below zero gives a
    // ratio above 1 and a hurried swing.
    const float r = m_BackswingTime / whole;
    if (!(r > kBackswingShare))
        return;
    CBall *ball = Match().GetBall();
    float bx = 0.0f, by = 0.0f, bt = 0.0f;
    // The distance only matters for a player who has not pressed. After a press, or when the
    // flight does not cross the player's depth, the swing goes ahead without this test.
    if (!TestFlag(bHitTheBallPressed) && ball != nullptr && ball->GetFlightPointAtZ(m_Position.z, &bx, &by, &bt)) {
        const float e = std::fabs(bx - m_Position.x);
        AITrace(false, "*$*$*$*$*$* AUTO STARTING SEQUENCE. Distance from ball is %f\n", (double)e);
        if (e > AutoBackswingRange())
            return;
    }
    // From here the wait includes the backswing, so DoAIStuff does not start the hit before the
    // swing has had its time; the slide is given the same duration.
    m_AI_Time += m_BackswingTime;
    RwV3d slide = {m_AI_Destination.x - m_Position.x, 0.0f, m_AI_Destination.z - m_Position.z};
    if (Slide(m_AI_Time, &slide)) {
        if (m_CurrentSeq == seqSPINFORWARDSTOBACKWARDS || m_CurrentSeq == seqSTOPRUNLEFT ||
            m_CurrentSeq == seqSTOPRUNRIGHT) {
            AITrace(false, "DOAIS: STARTING AN ANIMATION FROM A STOPPING MOTION\n");
            FreezePose(m_Rotation);
            const float facing = m_CourtEnd == ceTOP ? ShotAngle : 180.0f - ShotAngle;
            SetCurrentRotation(facing);
            SetTargetRotation(facing);
        }
        // Stops DoAIStuff from calling this again on the following frames, which would restart the
        // sequence and lengthen the wait each time.
        SetFlag(bBackSwinging, true);
        SetSeq(m_ShotSeq, 0.0f, r, m_BackswingTime, 0.0f, 0.0f);
        SetTargetRotation(ShotAngle);
        AITrace(false, "DOAIS. Started sequence; speed=%.2f\n", (double)r);
    } else {
        AITrace(false, "DOAIS. Slide Aborted\n");
        AITrace(false, "DOAIS. MissTheBallCauseSlideAborted 2\n");
        if (TestFlag(bHitTheBallPressed))
            MissAfterSlideAbort();
        else
            SetState(psWAITING);
    }
}

// The movement comes first because an arrival clears bDoneCalculation, which lets the timing below
// act in the same frame. A dt of zero advances no clock, so RallyMovement can call this just to
// set a run going.
void CPlayer::DoAIStuff(float dt)
{
    Trace(10, TRACE_PLAYER, "CPlayer::DoAIStuff() Entered\n");
    if (TestFlag(bDoneCalculation))
        MoveTowardDestination();

    // The wait counts only in the rally; elsewhere it is wiped and the shot timing below is
    // skipped.
    if (m_Mode != pmINRALLY)
        m_AI_Time = 0.0f;
    if (m_TimeToContact > 0.0f) {
        m_TimeToContact -= dt;
        if (m_TimeToContact <= 0.0f) {
            // The moment of contact has come without a press. A swing already under way is left
            // alone; otherwise the human misses and the chosen shot is dropped, NUM_SEQUENCES
            // standing for no shot.
            if (IsHumanControlled() && !TestFlag(bHitTheBallPressed) && m_State != psSWINGINGRACKET) {
                AITrace(false, "DAIS. User not pressed shot button. Missing Instead\n");
                SetState(psMISSED);
                m_ShotSeq = NUM_SEQUENCES;
            }
            m_TimeToContact = 0.0f;
        }
    }
    // Zero means that no wait is running. While the run is unfinished the time carries on below
    // zero, and ReachedTarget reads that as being late for the shot.
    if (m_AI_Time != 0.0f) {
        m_AI_Time -= dt;
        if (!TestFlag(bDoneCalculation) && !TestFlag(bComputerControlled) && !TestFlag(bBackSwinging) &&
            m_BackswingTime > 0.0f)
            AutoBackswing();
        // A human's shot needs the press as well as the elapsed time; a computer player's needs
        // only the time.
        if (m_AI_Time <= 0.0f && !TestFlag(bDoneCalculation) &&
            (IsComputerControlled() || TestFlag(bHitTheBallPressed))) {
            StartHitting();
            m_AI_Time = 0.0f;
        }
    }
    Trace(10, TRACE_PLAYER, "CPlayer::DoAIStuff() Exiting\n");
}

// Takes the true distance, not the squared one. A gap of 0.4 counts as arrived between points but
// not in the rally, where contact with the ball needs a closer stand.
bool CPlayer::NearEnough(float distance) { return distance < (m_Mode == pmINRALLY ? 0.3f : 0.6f); }

RwV3d CPlayer::GetIntendedPosition()
{
    return IsComputerControlled() && TestFlag(bDoneCalculation) ? m_AI_Destination : m_Position;
}

bool CPlayer::IsBounceSequence(int seq) { return seq == seqBOUNCE; }

// A distance of 6 at a speed of 4 gives 1.5. A player without speed gets 0, so a caller cannot
// read a zero as proof that the point is near.
float CPlayer::GetTimeToRun(float distance)
{
    const float speed = GetMaxRunSpeed();
    return speed > 0.0f ? distance / speed : 0.0f;
}

// Moves only an idle player during play. One with a shot selected is left out, since SetAITarget
// would overwrite the destination and the time of that shot.
void CPlayer::MoveToStrategyPosition()
{
    if (m_State != psWAITING || m_Mode != pmINRALLY || !IsBallInPlay() || TestFlag(bShotSelected))
        return;
    IShotStrategy *strategy = GetShotStrategy();
    RwV3d to;
    if (strategy == nullptr || !strategy->GetMovePosition(this, &to))
        return;
    m_MovingToStrategyPosition = 1;
    SetAITarget(to.x, to.y, to.z, 0.0f);
    Trace(5, TRACE_PLAYER, "Moving to position %f, %f, %f\n", (double)to.x, (double)to.y, (double)to.z);
}
