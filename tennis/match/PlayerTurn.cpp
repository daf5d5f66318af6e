// Turning while running: the heading toward the target angle picks a dash,
// a diagonal dash blended with the straight one, a backward run, a spin or an
// about-turn, before the body is asked to turn.
#include "Player.h"

#include "Angles.h"
#include "CharFile.h"
#include "trace.h"

#include <cmath>

namespace {

// Chooses how a running player changes heading before the body's own turn is requested.
// SetTargetRotation measures the wanted angle against the running direction (q) and against the
// body (r), then starts an about-turn, hands a dash or backward run to SteerDash, or goes on to
// CAnimChar::SetTargetRotation. AboutTurnEntry supplies the start time and blend that carry a dash
// into the turn. The choices go by m_CurrentSeq, which these steps also change, so their order
// matters.
bool IsDashSeq(int seq) { return seq == seqDASH || seq == seqDASHLEFT || seq == seqDASHRIGHT; }

// NormaliseAngle works in place; taking the angle by value lets a difference be passed straight
// in.
float Normalised(float angle)
{
    NormaliseAngle(&angle);
    return angle;
}

// A missing record counts as a mark at 0, so callers need no null check for it.
float EventMark(const CSequenceData *record, int mark) { return record != nullptr ? record->GetEventTime(mark) : 0.0f; }

} // namespace

// Maps the first half of the dash cycle, counted from an event mark, linearly onto the turn's
// start time; the second half enters the turn at 0. With length 0.8, the turn's marks 2 and 3 at
// 0.4 and 0.2, and t = 0.3, u is 0.5, start 0.3 and blend 0.4 - 0.3 + 0.2 = 0.3.
void CPlayer::AboutTurnEntry(int turn, float *start, float *blend)
{
    // Enter the turn at the point of its cycle that matches the dash's feet.
    const CSequenceData *dash = GetSequenceData(m_CurrentSeq);
    const CSequenceData *record = GetSequenceData(turn);
    const CAnimChannel *channel = GetCurrentAnimChannel();
    // Returning here leaves the caller's own start and blend in force.
    if (dash == nullptr || channel == nullptr)
        return;
    float length = dash->m_Duration;
    float t = channel->m_Time - EventMark(dash, turn == seqRUNABOUTTURNLEFT ? 3 : 2);
    if (length > 0.0f && std::isfinite(length) && std::isfinite(t)) {
        // A whole number of cycles at once: a long negative time never loops long.
        if (t < 0.0f)
            t += length * std::ceil(-t / length);
        // Rounding in the step above can leave t just below zero; this adds the last cycle.
        while (t < 0.0f)
            t += length;
    }
    if (t < length * 0.5f) {
        float u = 2.0f * (t / (length * 0.5f) - 0.5f);
        float mark2 = EventMark(record, 2), mark3 = EventMark(record, 3);
        *start = mark3 + (mark2 - mark3) * u;
        // u begins at -1, where start is 2 * mark3 - mark2: negative when mark 2 is more than
        // twice mark 3.
        if (*start < 0.0f)
            *start = 0.0f;
        *blend = mark2 - *start + 0.2f;
    } else {
        *start = 0.0f;
        *blend = 0.3f;
    }
}

// Returns false when a spin or backward run has been chosen here, true when the caller should
// still pass the angle on.
bool CPlayer::SteerDash(float q, float r, bool spin, float angle)
{
    int s = m_CurrentSeq;
    if (spin && std::fabs(q) >= 120.0f) {
        if (s == seqRUNBACKWARDS || std::fabs(r) > 30.0f) {
            if (s != seqRUNBACKWARDS)
                SetSeq(seqRUNBACKWARDS, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
            // A backward runner faces away from its travel: for angle 170 the body is set to -10,
            // target and current rotation alike, so no gradual turn is left to play.
            float back = angle - 180.0f;
            CAnimChar::SetTargetRotation(back, 0.0f);
            SetCurrentRotation(back);
            SetDirection(back);
        } else {
            FreezePose(0.0f);
            SetSeq(seqSPINFORWARDSTOBACKWARDS, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f);
        }
        return false;
    }
    bool fromBackwards = s == seqRUNBACKWARDS;
    if (fromBackwards) {
        if (std::fabs(r) < 30.0f) {
            FreezePose(0.0f);
            SetSeq(seqSPINBACKWARDSTOFORWARDS, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f);
            return false;
        }
        SetSeq(seqDASH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    }
    const int dashAnim = s_pAnimList != nullptr ? s_pAnimList[seqDASH] : -1;
    if (q > -150.0f && q < -30.0f) {
        if (m_CurrentSeq != seqDASHRIGHT) {
            StartRunAcceleration();
            ReplaceSeq(seqDASHRIGHT);
            if (dashAnim >= 0)
                AddAnim(dashAnim, 0.0f);
        }
        // The ratio falls from 1 near q = -30 to 0 near -90, and q = -60 gives 0.5. From -90 to
        // -150 it is not touched.
        if (q > -90.0f)
            SetSkelBlendRatio((90.0f + q) / 60.0f);
    } else if (q > 30.0f && q < 150.0f) {
        if (m_CurrentSeq != seqDASHLEFT) {
            StartRunAcceleration();
            ReplaceSeq(seqDASHLEFT);
            if (dashAnim >= 0)
                AddAnim(dashAnim, 0.0f);
        }
        if (q < 90.0f)
            SetSkelBlendRatio((90.0f - q) / 60.0f);
    } else if (m_CurrentSeq != seqDASH) {
        StartRunAcceleration();
        ReplaceSeq(seqDASH);
    }
    // The body was facing away from its travel, so leaving the backward run snaps it round to the
    // target.
    if (fromBackwards)
        SetCurrentRotation(angle);
    return true;
}

void CPlayer::SetTargetRotation(float angle)
{
    Trace(5, TRACE_PLAYER, "SetTargetRotation(%.2f) called for %s\n", (double)angle, m_Name);
    int s = m_CurrentSeq;
    const CSequenceData *record = GetSequenceData(s);
    bool turning = record != nullptr && record->m_type == AT_HEADING_MOVE;
    if (!turning && m_State == psRUNNING) {
        float q = Normalised(angle - m_ForwardAngle);
        // Taking off 180 makes r comparable for a backward runner: rotation 0 and angle 170 give r
        // = -10, nearly lined up.
        float r = Normalised(angle - m_Rotation - (s == seqRUNBACKWARDS ? 180.0f : 0.0f));
        bool facingForward = std::fabs(Normalised(m_Rotation - m_ForwardAngle)) < 10.0f;
        bool spin = m_Mode == pmRECEIVING ||
                    (m_Mode == pmINRALLY &&
                     (s == seqRUNBACKWARDS || facingForward || (IsComputerControlled() && !IsBallComingToUs())));
        if (s == seqSTEPLEFT || s == seqSTEPRIGHT) {
            CAnimChar::SetTargetRotation(s == seqSTEPLEFT ? angle - 90.0f : angle + 90.0f, 0.0f);
            return;
        }
        // Tested before SteerDash, so an about-turn wins over a spin. With m_ForwardAngle 0,
        // m_Rotation -20 and angle 130, q is 130 and r is 150, which starts the left turn.
        if (s != seqRUNBACKWARDS && !IsShotSelected() && m_Rotation != m_ForwardAngle && std::fabs(q) < 150.0f &&
            angle != m_ForwardAngle && std::fabs(r) > 140.0f) {
            Trace(5, TRACE_PLAYER, "starting about turn; deltaRot = %.2f, m_Rotation = %.2f, m_TargetRotation = %.2f\n",
                  (double)r, (double)m_Rotation, (double)m_TargetRotation);
            int turn = Normalised(m_Rotation - m_ForwardAngle) < 0.0f ? seqRUNABOUTTURNLEFT : seqRUNABOUTTURNRIGHT;
            float start = 0.0f, blend = -1.0f;
            if (s == seqSTARTRUNFORWARD) {
                FreezePose(0.0f);
                start = EventMark(GetSequenceData(turn), 2);
                blend = 0.0f;
            } else if (s == seqSTOPRUNLEFT || s == seqSTOPRUNRIGHT) {
                const CAnimChannel *channel = GetCurrentAnimChannel();
                start = channel != nullptr ? channel->m_Time : 0.0f;
                blend = 0.0f;
            } else if (IsDashSeq(s)) {
                AboutTurnEntry(turn, &start, &blend);
            }
            SetSeq(turn, start, 1.6f, blend, 0.0f, 0.0f);
            SetTurnApplied(false);
            SetRunStart(m_Position);
        } else if (IsDashSeq(s) || s == seqRUNBACKWARDS) {
            if (!SteerDash(q, r, spin, angle))
                return;
        } else if (s == seqSTOPRUNLEFT || s == seqSTOPRUNRIGHT) {
            return;
        }
    }
    if (m_State != psHITTING && m_State != psSWINGINGRACKET && m_State != psWAITING) {
        // Looked up again because the branches above may have switched sequence; a heading move
        // gets no second turn on top.
        const CSequenceData *now = GetSequenceData(m_CurrentSeq);
        if (now != nullptr && now->m_type == AT_HEADING_MOVE)
            return;
    }
    CAnimChar::SetTargetRotation(angle, 0.0f);
}
