// CPlayer::SetState: the player's state machine and the entry action of
// every state (the sequence it starts, its movement and its flags).
//
// The hitting state times the selected shot: the sequence is played at the
// speed that brings its contact time onto the ball, up to a limit that
// depends on the difficulty. The difficulty comes from the menus and the
// settings file, so it is clamped to 1-3 before it indexes the limits.
#include "Player.h"

#include "Angles.h"
#include "Ball.h"
#include "CharFile.h"
#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "Team.h"
#include "trace.h"

#include <cmath>

namespace {

bool IsOneOf(int seq, std::initializer_list<int> list)
{
    for (int s : list)
        if (s == seq)
            return true;
    return false;
}

bool IsStopRun(int seq) { return seq == seqSTOPRUNLEFT || seq == seqSTOPRUNRIGHT; }

bool IsDive(int seq) { return IsOneOf(seq, {seqFOREHANDDIVE, seqFOREHANDDIVE2, seqBACKHANDDIVE, seqBACKHANDDIVE2}); }

// The animation speed limits of a shot by difficulty.
const float kHitSpeedLimits[3] = {2.2f, 2.6f, 3.0f};

} // namespace

// m_State changes before the entry action runs. An entry action may call SetState again, and that
// inner call then sees the new state, not the one before it, as previous; RestoreRunning exists
// for this reason.
void CPlayer::SetState(int state)
{
    // During a human's dive swing every state change is refused until the timeout has run out, not
    // just waiting.
    if (IsHumanControlled() && m_State == psSWINGINGRACKET && m_SwingTimeout > 0.0f && IsDive(m_CurrentSeq)) {
        Trace(0, TRACE_PLAYER, "Trying to wait during a dive motion, not doing!!!!\n");
        return;
    }
    // The alias is replaced before the comparison below, so it does not restart a run already in
    // progress.
    if (state == psRUNNING_ALIAS)
        state = psRUNNING;
    // Asking for the current state does nothing, so repeated calls do not restart its sequence.
    if (state == m_State)
        return;
    int previous = m_State;
    m_State = state;
    if (state != psRUNNING)
        m_RunAcceleration = 0.0f;

    switch (state) {
    case psWAITING:
        EnterWaiting(previous);
        break;
    case psWALKING:
        m_MovingToStrategyPosition = 0;
        ClearHitPower();
        SetSeq(seqWALK, 0.0f, 1.0f, 0.3f, 0.0f, 0.0f);
        SetTargetSpeed(GetWalkSpeed());
        break;
    case psSTEPPINGLEFT:
    case psSTEPPINGRIGHT:
        SetSeq(state == psSTEPPINGLEFT ? seqSTEPLEFT : seqSTEPRIGHT, 0.0f, 1.0f, 0.3f, 0.0f, 0.0f);
        SetTargetSpeed(1.5f * GetWalkSpeed());
        break;
    case psRUNNING:
        EnterRunning();
        break;
    case psSTOPPING:
        EnterStopping(previous);
        break;
    case psBOUNCINGBALL:
        m_MovingToStrategyPosition = 0;
        // The bounce type is added to the first id, so the bounce sequences must be numbered
        // consecutively in the same order as the types. The serves below rely on the same layout.
        SetSeq(seqBOUNCE + m_ServeBounceType, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        TurnToForward();
        m_ReadyPosition = m_Position;
        SetTargetSpeed(0.0f);
        break;
    case psSERVING: {
        m_MovingToStrategyPosition = 0;
        int seq = seqSERVE + m_ServeBounceType;
        SetSeq(seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        SetTargetRotation(m_ServeBounceType == 1 ? m_ForwardAngle - 45.0f : m_ForwardAngle);
        SetTargetSpeed(0.0f);
        // The racket angle is given the contact time of the serve as its duration, so it is timed
        // to the moment of the hit.
        if (CSequenceData *record = GetSequenceData(seq))
            SetRacketAngle(record->m_Shot.m_RacketAngleNormal, GetContactTime(record));
        break;
    }
    case psHITTING:
        EnterHitting(previous);
        break;
    case psMISSED:
        EnterMissed();
        break;
    case psSWINGINGRACKET:
        EnterSwinging(previous);
        break;
    case psCELEBRATING:
        SetSeq(seqTRIUMPH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        SetTargetSpeed(0.0f);
        break;
    default:
        break;
    }
}

void CPlayer::StartRandomIdle(float blend, float speed)
{
    static const int idles[4] = {seqSWAY, seqSWAY1, seqSWAY2, seqSWAYINRALLY};
    // The mask gives 0 to 3, matching the four entries; a table of another size needs another way
    // to draw the index.
    SetSeq(idles[GameRand() & 3], 0.0f, speed, blend, 0.0f, 0.0f);
}

// A random 0..65535 from two draws.
static float RandomPlaySpeed()
{
    int r = ((GameRand() << 1) | (GameRand() & 1)) & 0xFFFF;
    // 65535 / 327675 is 0.2, so the speed lies between 0.9 and 1.1.
    return 0.9f + static_cast<float>(r) / 327675.0f;
}

// Coming from a run, this can return early with a stopping sequence still playing. The stance, the
// ready position and the zero target speed at the end are then skipped.
void CPlayer::EnterWaiting(int previous)
{
    m_MovingToStrategyPosition = 0;
    if (IsBallInPlay()) {
        Trace(5, TRACE_PLAYER, "SLT BALL 1\n");
        SetLookMode(1);
    } else {
        SetLookMode(0);
    }
    if (previous == psRUNNING) {
        CPlayer *partner = GetPartner();
        // A human who stops running lets a computer partner take up its position again, since the
        // pair's layout has changed.
        if (IsHumanControlled() && IsDoubles() && partner != nullptr && partner->IsComputerControlled())
            partner->MoveToStrategyPosition();
        if (IsInsideArea(15)) {
            // A stop that is already playing is left to finish rather than being replaced by a
            // stance.
            if (IsStopRun(m_CurrentSeq))
                return;
            if (m_CurrentSeq == seqRUNABOUTTURNLEFT || m_CurrentSeq == seqRUNABOUTTURNRIGHT)
                TurnToForward();
            else if (StopAfterRun())
                return;
        }
        FreezePose(0.0f);
    }
    CPlayer *partner = GetPartner();
    // NetStance uses the partner without a null test, so this condition has to establish that
    // there is one.
    if (TestFlag(bNetPlayer) && partner != nullptr &&
        (partner->GetMode() == pmSERVING || partner->GetMode() == pmPREPARINGTOSERVE)) {
        NetStance();
    } else {
        // The receiving stance is for a receiver who is not at the net, and for rally mode while
        // the ball is not in play. Other cases get a random idle.
        if ((m_Mode == pmRECEIVING && !TestFlag(bNetPlayer)) || (m_Mode == pmINRALLY && !IsBallInPlay())) {
            SetSeq(seqRECEIVING, -1.9f, 1.0f, -1.0f, 1.96f, 2.43f);
            SetPingPong(true);
        } else {
            StartRandomIdle(IsStopRun(m_CurrentSeq) ? 0.12f : -1.0f, 1.0f);
        }
        m_ReadyPosition = m_Position;
    }
    SetTargetSpeed(0.0f);
    TurnToForward();
}

// The stop at the end of a run that went far enough; true when one started.
bool CPlayer::StopAfterRun()
{
    // Short runs have no stop of their own, nor do backward runs, side steps and a run still in
    // its starting sequence.
    if (m_TimeRun <= 0.4f ||
        IsOneOf(m_CurrentSeq, {seqRUNBACKWARDS, seqSPINBACKWARDSTOFORWARDS, seqSTEPLEFT, seqSTEPRIGHT,
                               seqSTARTRUNFORWARD}))
        return false;
    float dx = m_Position.x - GetRunStart().x, dz = m_Position.z - GetRunStart().z;
    // This compares squared distance, so the limit is 0.5: a move of 0.3 by 0.4 gives exactly 0.25
    // and is still too short.
    if (dx * dx + dz * dz <= 0.25f)
        return false;
    // The run direction is taken relative to the way the player faces the court: direction 80 with
    // forward at 180 gives -100, which selects the right-hand stop.
    float dir = m_Direction - m_ForwardAngle;
    NormaliseAngle(&dir);
    const char *seqName = GetSeqName(m_CurrentSeq);
    // Between 45 and 175 degrees the stop is sideways, from 175 on either side it is the spin, and
    // the rest, including exactly 45, comes out of the run forwards.
    if (dir > 45.0f && dir < 175.0f) {
        Trace(5, TRACE_PLAYER, "MOVE: Staring seq STOPRUNLEFT, dir=%f, Seq=%s, TimeRun=%f\n", (double)dir, seqName,
              (double)m_TimeRun);
        // The current rotation is made the target, so the body does not keep turning during the
        // sideways stop.
        CAnimChar::SetTargetRotation(m_Rotation, 0.0f);
        SetSeq(seqSTOPRUNLEFT, 0.0f, 1.0f, 0.05f, 0.0f, 0.0f);
    } else if (dir > -175.0f && dir < -45.0f) {
        Trace(5, TRACE_PLAYER, "MOVE: Staring seq STOPRUNRIGHT, dir=%f, Seq=%s, TimeRun=%f\n", (double)dir, seqName,
              (double)m_TimeRun);
        CAnimChar::SetTargetRotation(m_Rotation, 0.0f);
        SetSeq(seqSTOPRUNRIGHT, 0.0f, 1.0f, 0.05f, 0.0f, 0.0f);
    } else if (dir >= 175.0f || dir <= -175.0f) {
        Trace(5, TRACE_PLAYER, "MOVE: Staring seq SPINFORWARDSTOBACKWARDS, dir=%f, Seq=%s, TimeRun=%f\n", (double)dir,
              seqName, (double)m_TimeRun);
        SetSeq(seqSPINFORWARDSTOBACKWARDS, 0.0f, 0.5f, -1.0f, 0.0f, 0.0f);
    } else {
        // After a roughly forward run the body instead turns back to the forward angle, over 0.35.
        CAnimChar::SetTargetRotation(m_ForwardAngle, 0.35f);
        SetSeq(seqCOMEOUTOFRUN, 0.0f, 1.0f, 0.05f, 0.0f, 0.0f);
    }
    return true;
}

// Picks a stance while the partner serves. The partner must exist, which EnterWaiting checks
// before the call.
void CPlayer::NetStance()
{
    CPlayer *partner = GetPartner();
    float px = partner->GetPosition()->x, x = m_Position.x;
    int look = -1;
    // The look needs the partner on the other half and the player more than 1.0 from the centre:
    // partner at 2 and player at -1.5 looks, player at 0.5 ducks, player at 1.5 crouches. Left and
    // right swap with the court end, as the two ends face opposite ways.
    if (px > 0.0f && x < -1.0f)
        look = m_CourtEnd == ceTOP ? seqSWAYLOOKLEFT : seqSWAYLOOKRIGHT;
    else if (px < 0.0f && x > 1.0f)
        look = m_CourtEnd == ceTOP ? seqSWAYLOOKRIGHT : seqSWAYLOOKLEFT;
    if (look != -1) {
        // If the look is already playing, an idle at a slightly random speed follows instead of
        // the same look again.
        if (m_CurrentSeq == look)
            StartRandomIdle(-1.0f, RandomPlaySpeed());
        else
            SetSeq(look, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    } else if (std::fabs(x) < 1.0f) {
        Trace(5, TRACE_PLAYER, "%s ducking\n", m_Name);
        SetSeq(seqDUCK, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    } else {
        Trace(5, TRACE_PLAYER, "%s starting to crouch\n", m_Name);
        SetSeq(seqCROUCH, -1.2f, 1.0f, -1.0f, 1.25f, 0.0f);
        SetPingPong(true);
    }
    TurnToForward();
    m_ReadyPosition = m_Position;
}

void CPlayer::EnterRunning()
{
    // A stop still playing when the run resumes keeps its sequence and its old run start; only the
    // target speed goes back up.
    if (IsStopRun(m_CurrentSeq)) {
        SetTargetSpeed(GetMaxRunSpeed());
        return;
    }
    // StopAfterRun measures the distance covered from this point.
    SetRunStart(m_Position);
    float heading = ATan2Deg(m_AI_Destination.x - m_Position.x, m_AI_Destination.z - m_Position.z) - m_ForwardAngle;
    NormaliseAngle(&heading);
    bool sideStep = !IsBallComingToUs();
    // Heading is relative to forward: 180 is a target straight behind and runs backwards, 90 is a
    // side step if the ball is not coming, and 120 starts a forward run.
    if (heading <= -150.0f || heading >= 150.0f) {
        SetSeq(seqRUNBACKWARDS, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f);
        SetTargetSpeed(GetMaxRunSpeed());
    } else if (sideStep && std::fabs(heading) > 85.0f && std::fabs(heading) < 95.0f) {
        SetSeq(heading > 0.0f ? seqSTEPLEFT : seqSTEPRIGHT, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f);
        SetTargetSpeed(1.5f * GetWalkSpeed());
    } else {
        SetSeq(seqSTARTRUNFORWARD, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f);
        if (CSequenceData *record = GetSequenceData(seqSTARTRUNFORWARD))
            SetEventTime(record->GetEventTime(2));
        SetTargetSpeed(GetMaxRunSpeed());
    }
}

void CPlayer::EnterStopping(int previous)
{
    m_MovingToStrategyPosition = 0;
    SetFlag(bDoneCalculation, false);
    // Only a run with a forward sequence earns the stop; a backward run, a side step or any other
    // previous state goes on to waiting.
    bool stop = previous == psRUNNING &&
                !IsOneOf(m_CurrentSeq, {seqRUNBACKWARDS, seqSPINBACKWARDSTOFORWARDS, seqSTEPLEFT, seqSTEPRIGHT});
    CPlayer *partner = GetPartner();
    CBall *ball = Match().GetBall();
    if (stop && IsDoubles() && partner != nullptr && ball != nullptr) {
        // The one of the pair further back decides which side is ours.
        const RwV3d *back = std::fabs(partner->GetPosition()->z) > std::fabs(m_Position.z) ? partner->GetPosition()
                                                                                           : &m_Position;
        float bz = ball->GetPositionZ();
        // In doubles the stop is kept only when the ball is on the pair's side and at least as
        // deep as the rear player: with that player at -10, a ball at -11 keeps it and one at -8
        // does not.
        if ((bz < 0.0f) != (back->z < 0.0f) || std::fabs(bz) < std::fabs(back->z))
            stop = false;
    }
    if (!stop) {
        // The state is already psSTOPPING here, so EnterWaiting does not take its branch for the
        // end of a run.
        SetState(psWAITING);
        SetFlag(bDoneCalculation, false);
        return;
    }
    SetSeq(seqSTOPRUN2, 0.0f, 1.0f, 0.3f, 0.0f, 0.0f);
}

// Puts back the running state that SetState has overwritten, so that the next SetState sees a run
// as its previous state and can play a stop. The added 0.5 lifts a run time of zero or more over
// the 0.4 that StopAfterRun asks for.
void CPlayer::RestoreRunning(int previous)
{
    if (previous == psRUNNING) {
        m_State = psRUNNING;
        m_TimeRun += 0.5f;
    }
}

// Works out the time left until contact, derives the playing speed from it, and then either slides
// to the stand position while starting the shot or speeds up a backswing already playing. Shots
// that cannot be played end in waiting, stopping or a miss.
void CPlayer::EnterHitting(int previous)
{
    m_MovingToStrategyPosition = 0;
    if (m_ShotSeq == NUM_SEQUENCES) {
        Trace(5, TRACE_PLAYER, "SS HITTING. No shot sequence selected. Waiting instead\n");
        SetState(psWAITING);
        m_AI_Time = 0.0f;
        return;
    }
    Trace(5, TRACE_PLAYER, "SS HITTING. Shot is %s\n", GetSeqName(m_ShotSeq));
    CPlayer *partner = GetPartner();
    if (IsDoubles() && partner != nullptr && IsComputerControlled() && partner->IsComputerControlled())
        partner->MoveToStrategyPosition();
    CSequenceData *pData = GetSequenceData(m_ShotSeq);
    TRACE_ASSERT(pData);
    if (pData == nullptr) {
        // Unplayable: wait instead, as for a shot without a sequence.
        SetState(psWAITING);
        m_ShotSeq = NUM_SEQUENCES;
        m_AI_Time = 0.0f;
        return;
    }
    // A sequence of the wrong type is only traced; the shot goes on with its data.
    if (pData->m_type != AT_SHOT)
        Trace(0, TRACE_PLAYER, "ERROR.Non-shot sequence %s set in m_ShotSeq\n", GetSeqName(m_ShotSeq));
    float contact = GetContactTime(pData);
    bool backswinging = TestFlag(bBackSwinging);
    // Time left is the contact time plus the time to the stand position, less what has already
    // been played: 0.5 + 0.3 gives 0.8, and a backswing of 0.2 leaves 0.6. A running shot that
    // starts part-way in loses ShotTime in the same way.
    float T = contact + m_AI_Time;
    if (backswinging)
        T -= m_BackswingTime;
    if ((pData->m_Flags & SHOT_RUNNING) != 0 && ShotTime != 0.0f)
        T -= ShotTime;
    Trace(5, TRACE_PLAYER, "SS HITTING. Time to shot is %f\n", (double)T);
    // With no time left there is no speed to compute, and the branch also keeps T from being a
    // zero divisor below.
    if (T <= 0.0f) {
        Trace(5, TRACE_PLAYER, "SS HITTING. Time to shot is (%f). Waiting instead unless was running, then stopping\n",
              (double)T);
        if (previous == psRUNNING) {
            RestoreRunning(previous);
            SetState(psSTOPPING);
        } else {
            SetState(psWAITING);
        }
    } else {
        // The blend takes half of the time left, up to 0.2: T of 0.3 gives 0.15, T of 1.0 gives
        // 0.2.
        float blend = T / 2.0f < 0.2f ? T / 2.0f : 0.2f;
        float clipStart = pData->m_StartTime;
        float speed;
        if (ShotSpeed != 1.0f && ShotSpeed != 0.0f) {
            float D = contact - ShotTime;
            // D is the part still to play and D / ShotSpeed its length at the candidate's speed;
            // adding m_AI_Time spreads it over the real time. With D 0.5, speed 1.25 and m_AI_Time
            // 0.1 the result is 0.5 / 0.5 = 1.0.
            speed = D / (D / ShotSpeed + m_AI_Time);
        } else {
            // A contact at 0.5 with 0.25 left needs speed 2.0, while 1.0 left needs only 0.5.
            speed = contact / T;
        }
        Trace(5, TRACE_PLAYER, "SS HITTING. speed is %f, backswinging is %d\n", (double)speed, backswinging ? 1 : 0);
        if (backswinging) {
            // Only the part after the backswing remains: contact 0.5, backswing 0.2 and T 0.6 give
            // speed 0.5. m_BackswingTime must be cleared after this use, not before.
            speed = (contact - m_BackswingTime) / T;
            m_BackswingTime = 0.0f;
            blend = 0.0f;
        }
        // A refused shot leaves here, so the resets at the end of this function do not run for it.
        if (HitSpeedTooFast(speed, previous))
            return;
        // Kinds 1, 3 and 4 each have their own racket angle, timed to reach it at contact; other
        // kinds leave the angle as it is.
        int kind = m_ShotKind;
        if (kind == 1)
            SetRacketAngle(pData->m_Shot.m_RacketAngleNormal, T);
        else if (kind == 3)
            SetRacketAngle(pData->m_Shot.m_RacketAngleDrop, T);
        else if (kind == 4)
            SetRacketAngle(pData->m_Shot.m_RacketAngleSlice, T);
        bool running = (pData->m_Flags & SHOT_RUNNING) != 0;
        // A running shot enters its sequence at ShotTime and faces ShotAngle, while a standing
        // shot starts at the beginning and faces forward.
        float start = running ? ShotTime : 0.0f;
        SetTargetRotation(running ? ShotAngle : m_ForwardAngle);
        if (!backswinging) {
            Trace(5, TRACE_PLAYER, "SS HITTING. not backswinging\n");
            RwV3d offset = {m_AI_Destination.x - m_Position.x, 0.0f, m_AI_Destination.z - m_Position.z};
            // The slide must cover the remaining ground distance within T. If it refuses, the
            // sequence is not started, since contact would happen away from the stand position.
            if (Slide(T, &offset)) {
                Trace(5, TRACE_PLAYER, "SS HITTING. Slide worked, started sequence\n");
                FreezePose(0.0f);
                SetSeq(m_ShotSeq, start, speed, blend, clipStart, pData->m_EndTime);
                CancelRunAcceleration();
            } else {
                Trace(5, TRACE_PLAYER, "SS HITTING. Slide Aborted\n");
                bool inFront = false, partnerShot = false;
                if (IsComputerControlled() && IsDoubles()) {
                    inFront = partner != nullptr && m_pTeam != nullptr && m_pTeam->IsPartnerBehind(partner);
                    partnerShot = partner != nullptr && partner->IsShotSelected();
                    Trace(5, TRACE_PLAYER, "SS HITTING. AI, Doubles, Player In front %d, Partner going for shot %d\n",
                          inFront ? 1 : 0, partnerShot ? 1 : 0);
                    if (inFront || partnerShot) {
                        Trace(5, TRACE_PLAYER, "SS HITTING. Set State Waiting cause slide aborted\n");
                        RestoreRunning(previous);
                        // RestoreRunning has just set m_State back if the player was running, so
                        // this test chooses a stop for a runner and waiting for the others.
                        SetState(m_State == psRUNNING ? psSTOPPING : psWAITING);
                    } else {
                        Trace(5, TRACE_PLAYER, "SS HITTING. MissTheBallCauseSlideAborted 1\n");
                        RestoreRunning(previous);
                        MissAfterSlideAbort();
                    }
                } else {
                    Trace(5, TRACE_PLAYER, "SS HITTING. MissTheBallCauseSlideAborted 2\n");
                    RestoreRunning(previous);
                    MissAfterSlideAbort();
                }
            }
        } else {
            Trace(5, TRACE_PLAYER, "SS HITTING. chanding speed cause we were backswinging\n");
            // The sequence is already playing from the backswing, so its speed is changed instead
            // of starting it again.
            SetAnimSpeed(speed);
            SetFlag(bBackSwinging, false);
        }
        SetFlag(bStartingShot, true);
    }
    SetTargetSpeed(0.0f);
    // The shot is used up whether it was played or not; a value left here would look like a
    // selected sequence to CalculateReturnPosition.
    m_ShotSeq = NUM_SEQUENCES;
    m_AI_Time = 0.0f;
}

// Step 7 of the hitting entry: true when the shot is not played.
bool CPlayer::HitSpeedTooFast(float speed, int previous)
{
    int difficulty = Match().GetDifficulty();
    difficulty = difficulty < 1 ? 1 : (difficulty > 3 ? 3 : difficulty);
    // The table is read in opposite directions: at difficulty 1 the computer gets 2.2 and a human
    // 3.0, at difficulty 3 the computer gets 3.0 and a human 2.2.
    float limit = kHitSpeedLimits[IsComputerControlled() ? difficulty - 1 : 3 - difficulty];
    if (speed <= limit)
        return false;
    Trace(5, TRACE_PLAYER, "SS HITTING. Speed is too fast %f, %f\n", (double)speed, (double)limit);
    if (!IsDoubles()) {
        Trace(5, TRACE_PLAYER, "SS HITTING. Animation speed too fast (%f). MissTheBall instead\n", (double)speed);
        RestoreRunning(previous);
        MissTheBall();
        return true;
    }
    CPlayer *partner = GetPartner();
    if (partner != nullptr && m_pTeam != nullptr && m_pTeam->IsPartnerBehind(partner))
        return true;
    RestoreRunning(previous);
    // In doubles a partner with a shot selected takes the ball, so this player waits rather than
    // playing a miss.
    if (partner != nullptr && partner->IsShotSelected()) {
        Trace(5, TRACE_PLAYER,
              "SS HITTING. Animation speed too fast (%f). In doubles, not at back or partner hitting. Just waiting\n",
              (double)speed);
        SetState(psWAITING);
    } else {
        Trace(5, TRACE_PLAYER, "SS HITTING. Animation speed too fast (%f). In doubles at back, missing\n",
              (double)speed);
        MissAfterSlideAbort();
    }
    // The caller returns without its own resets, so the travel time is cleared here.
    m_AI_Time = 0.0f;
    SetFlag(bDoneCalculation, false);
    return true;
}

void CPlayer::EnterMissed()
{
    m_MovingToStrategyPosition = 0;
    int seq;
    if (CSequenceData *record = GetSequenceData(m_CurrentSeq)) {
        // The sequence now playing decides the side, so it has to be read before SetSeq replaces
        // it.
        seq = (record->m_Flags & SHOT_FOREHAND) != 0 ? seqMISSEDRIGHT : seqMISSEDLEFT1;
    } else {
        CBall *ball = Match().GetBall();
        float bx = ball != nullptr ? ball->GetPositionX() : m_Position.x;
        // Without a record the ball's side decides, mirrored for the top end. With no ball, bx
        // equals the player's own x, neither test holds and the left miss is used.
        bool right = (m_CourtEnd == ceBOTTOM && bx > m_Position.x) || (m_CourtEnd == ceTOP && bx < m_Position.x);
        seq = right ? seqMISSEDRIGHT : seqMISSEDLEFT1;
    }
    FreezePose(0.0f);
    SetSeq(seq, 0.0f, 1.5f, 0.5f, 0.0f, 0.0f);
    TurnToForward();
    CancelRunAcceleration();
}

void CPlayer::EnterSwinging(int previous)
{
    m_MovingToStrategyPosition = 0;
    // A swing that does not follow a hit or a serve starts its own sequence; after those two, the
    // sequence already playing simply runs on.
    if (previous != psHITTING && previous != psSERVING) {
        FreezePose(0.0f);
        SetSeq(m_ShotSeq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        // The record is fetched before m_ShotSeq is cleared, because the timeout needs the length
        // of that sequence.
        CSequenceData *record = GetSequenceData(m_ShotSeq);
        m_ShotSeq = NUM_SEQUENCES;
        float timeout = record != nullptr ? record->m_EndTime - record->m_StartTime : 0.0f;
        m_SwingTimeout = timeout < 1.0f ? timeout : 1.0f;
        CancelRunAcceleration();
        return;
    }
    float rating = m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_Attributes[ATTR_SPEED] : 1.0f;
    // A higher rating shortens the recovery: 0.8 gives 0.7, and 0.3 gives 1.2, which the cap below
    // cuts to 1.0. Without player info the rating of 1.0 gives 0.5.
    float timeout = 1.5f - rating;
    if (IsComputerControlled())
        timeout *= 0.6f * GetPlayerHost().GetDifficultyFactor() + 0.8f;
    if (timeout > 1.0f)
        timeout = 1.0f;
    if (m_ShotSeq == seqFOREHANDDIVE)
        timeout = 2.1f;
    else if (m_ShotSeq == seqFOREHANDDIVE2 || m_ShotSeq == seqBACKHANDDIVE || m_ShotSeq == seqBACKHANDDIVE2)
        timeout = 2.5f;
    m_SwingTimeout = timeout;
    m_ShotSeq = NUM_SEQUENCES;
    // EnterHitting may have sped up or slowed down the sequence to meet the ball; the
    // follow-through returns to normal speed.
    SetAnimSpeed(1.0f);
}
