// Starting player sequences and the four animation callbacks that decide what
// follows: sequence event marks, the one-shot animation event, the end of a
// sequence (by state) and the end of a head animation.
#include "Player.h"

#include "AnimChannel.h"

#include "Angles.h"
#include "CharFile.h"
#include "GameRand.h"
#include "GameState.h"
#include "Pad.h"
#include "PlayerHost.h"
#include "trace.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsIdle(int seq) { return seq == seqSWAY || seq == seqSWAY1 || seq == seqSWAY2 || seq == seqSWAYINRALLY; }

bool IsDiveSeq(int seq)
{
    return seq == seqFOREHANDDIVE || seq == seqFOREHANDDIVE2 || seq == seqBACKHANDDIVE || seq == seqBACKHANDDIVE2;
}

} // namespace

// Turns the record's contact mark into playing time: a mark of 0.6 at speed 1.5 is reached after
// 0.4. A missing record or zero speed gives 0, which callers cannot tell from contact at the
// start.
float CPlayer::GetContactTime(const CSequenceData *record)
{
    return record != nullptr && record->m_Speed != 0.0f ? record->m_Shot.m_ContactTime / record->m_Speed : 0.0f;
}

float CPlayer::GetEventTime0(const CSequenceData *record)
{
    return record != nullptr && record->m_Speed != 0.0f ? record->m_EventTimes[0] / record->m_Speed : 0.0f;
}

// Goes from the player's sequence number through s_pAnimList to the character file's animation
// number. A negative entry means there is no animation, so callers must be ready for null.
CSequenceData *CPlayer::GetSequenceData(int seq) const
{
    if (s_pAnimList == nullptr || seq < 0 || seq >= NUM_SEQUENCES || m_pCharFile == nullptr)
        return nullptr;
    return s_pAnimList[seq] >= 0 ? m_pCharFile->GetSequence(s_pAnimList[seq]) : nullptr;
}

// Starts a sequence and makes it current. m_CurrentSeq and the clip bounds are stored before the
// animation is looked up, so they change even when false is returned. A blend of -1 asks for the
// default and a speed of 0 is played as 1.
bool CPlayer::SetSeq(int seq, float start, float speed, float blend, float clipStart, float clipEnd)
{
    Trace(10, TRACE_PLAYER, "CPlayer::SetSeq(%s, %.2f, %.2f, %.2f, %.2f, %.2f) Entered\n", GetSeqName(seq),
          (double)start, (double)speed, (double)blend, (double)clipStart, (double)clipEnd);
    if (s_pAnimList == nullptr)
        return false;
    if (blend == -1.0f)
        blend = PLAYER_DEFAULT_BLEND;
    if (!IsPlaying() && GetRing()->m_nChannels > 0)
        m_bPlaying = 1;
    int previous = m_CurrentSeq;
    Trace(1, TRACE_PLAYER, "CPlayer::SetSeq(%s, %f) setting sequence for %s (previous sequence %s)\n",
          GetSeqName(seq), (double)start, m_Name, GetSeqName(previous));
    m_CurrentSeq = seq;
    m_SeqClipStart = clipStart;
    m_SeqClipEnd = clipEnd;
    int anim = seq >= 0 && seq < NUM_SEQUENCES ? s_pAnimList[seq] : -1;
    CSequenceData *record = anim >= 0 && m_pCharFile != nullptr ? m_pCharFile->GetSequence(anim) : nullptr;
    if (record == nullptr)
        return false;
    if (seq == seqRUNBACKWARDS && IsHumanControlled())
        Trace(5, TRACE_PLAYER, "Backwards\n");
    Trace(5, TRACE_PLAYER, "Starting sequence %s, last was %s, swingtout=%f\n", GetSeqName(seq), GetSeqName(previous),
          (double)m_SwingTimeout);
    bool ok = SetAnim(anim, start, speed == 0.0f ? 1.0f : speed, blend, clipStart, clipEnd);
    // Replaces the whole flag word, so bits added during the previous sequence, such as
    // SHOT_MARKED or SHOT_LOB, are gone once a new one starts.
    if (ok)
        m_SeqShotFlags = static_cast<uint32_t>(record->m_Flags);
    return ok;
}

// Swaps the animation under the current sequence. Unlike SetSeq it leaves m_SeqShotFlags and the
// clip bounds as they were.
void CPlayer::ReplaceSeq(int seq)
{
    if (s_pAnimList == nullptr || seq == m_CurrentSeq || seq < 0 || seq >= NUM_SEQUENCES)
        return;
    m_CurrentSeq = seq;
    Trace(5, TRACE_PLAYER, "Replacing sequence with %s\n", GetSeqName(seq));
    ReplaceAnim(s_pAnimList[seq]);
}

bool CPlayer::IsWaitingSequence(int seq)
{
    return seq == seqRECEIVING || seq == seqSWAY || seq == seqSWAY1 || seq == seqSWAY2 || seq == seqSWAYINRALLY ||
           seq == seqSWAYLOOKRIGHT || seq == seqSWAYLOOKLEFT;
}

void CPlayer::SetFacialSequence(int, float) {}

uint32_t CPlayer::MarkShotFlag1000()
{
    // The mark goes on the player's own copy of the flags, not on the shared record, and lasts
    // until SetSeq starts another sequence or ReturnBall clears the word.
    m_SeqShotFlags |= SHOT_MARKED;
    return m_SeqShotFlags;
}

// For a human's dive, mark 3 shakes the pad. For a turning move, mark 0 applies the turn and mark
// 1 ends it early through OnEndOfSequence.
bool CPlayer::OnSequenceEvent(int mark, CSequenceData *record)
{
    if (record == nullptr)
        return false;
    if (record->m_type == AT_SHOT) {
        if (mark == 3 && IsHumanControlled() && (record->m_Flags & SHOT_DIVE) != 0 && m_pPad != nullptr)
            m_pPad->StartVibration(1, 1, 20);
    } else if (record->m_type == AT_HEADING_MOVE) {
        if (mark == 0) {
            SetTurnApplied(true);
            SetRunStart(m_Position);
            float amount = 0.0f;
            if (m_CurrentSeq == seqRUNROTATELEFT)
                amount = 80.0f;
            else if (m_CurrentSeq == seqRUNROTATERIGHT)
                amount = -80.0f;
            else if (m_CurrentSeq == seqRUNABOUTTURNLEFT)
                amount = 170.0f;
            else if (m_CurrentSeq == seqRUNABOUTTURNRIGHT)
                amount = -170.0f;
            Trace(5, TRACE_PLAYER, "setting channel rotation to %.2f\n", (double)-amount);
            // The heading jumps by the full turn while the channel's root yaw takes the opposite
            // amount, so the two cancel: a left rotate gives +80 and -80. Changing one without the
            // other would make the figure snap round.
            SetCurrentRotation(m_Rotation + amount);
            if (CAnimChannel *channel = GetCurrentAnimChannel())
                channel->m_RootYaw = -amount;
        } else if (mark == 1 && s_pAnimList != nullptr && m_CurrentSeq >= 0 && m_CurrentSeq < NUM_SEQUENCES) {
            // OnEndOfSequence expects an animation number and maps it back, so the sequence number
            // is translated first.
            OnEndOfSequence(s_pAnimList[m_CurrentSeq]);
        }
    }
    return false;
}

bool CPlayer::OnAnimEvent(float)
{
    if (m_CurrentSeq == seqSTARTRUNFORWARD) {
        CSequenceData *dash = GetSequenceData(seqDASH);
        float mark2 = dash != nullptr ? dash->GetEventTime(2) : 0.0f;
        float mark3 = dash != nullptr ? dash->GetEventTime(3) : 0.0f;
        // The dash is entered at its mark 2 and blended over the time between marks 2 and 3: marks
        // at 0.2 and 0.5 give a blend of 0.3.
        SetSeq(seqDASH, mark2, 1.0f, mark3 - mark2, 0.0f, 0.0f);
        SetTargetSpeed(GetRunSpeed() + GetComputerSpeedBonus());
    } else if (m_CurrentSeq == seqSWAYJUMPFORWARD) {
        // Restarts the same sequence near its tail, so the event can come round again from there.
        SetSeq(seqSWAYJUMPFORWARD, 2.936f, 1.5f, -1.0f, 0.0f, 0.0f);
    }
    return false;
}

bool CPlayer::OnEndOfHeadAnim(int headSeq)
{
    // No player starts a head sequence; the two blinks end without looping.
    if (headSeq == 5 || headSeq == 6) {
        m_HeadSeq = -1;
        return false;
    }
    return true;
}

bool CPlayer::SequenceEndEndsScene() const
{
    // The flag word is compared whole, so either value combined with another bit does not count as
    // a match.
    return m_CinematicFlags != 0x20000000u && m_CinematicFlags != 0x40000000u && m_CurrentSeq != seqWONMATCH;
}

// Gives the playing time left at the channel's speed: a range of 3 with the channel at 2 and speed
// 0.5 leaves 2. The answer is -1 when the end of this sequence would not end the scene or the
// channel is not moving forward, and an overrun counts as 0.
float CPlayer::GetSceneEndTimeLeft()
{
    const CAnimChannel *channel = GetCurrentAnimChannel();
    if (!SequenceEndEndsScene() || channel == nullptr || channel->m_Speed <= 0.0f)
        return -1.0f;
    return std::max(0.0f, (channel->GetRangeLength() - channel->m_Time) / channel->m_Speed);
}

// Chooses what follows from m_State, and in some states from the sequence that ended. False comes
// back when a split-screen scene or a replay has charge of the player; otherwise the answer is
// true.
bool CPlayer::OnEndOfSequence(int anim)
{
    Trace(10, TRACE_PLAYER, "CPlayer(%s)::OnEndOfSequence() Entered\n", m_Name);
    Trace(10, TRACE_PLAYER, "OnEndOfSequence state=%s\n", GetStateName(m_State));
    IPlayerHost &host = GetPlayerHost();
    if (host.IsSplitScreen()) {
        if (m_CinematicFlags == 0x20000000u || m_CinematicFlags == 0x40000000u)
            return false;
        if (SequenceEndEndsScene()) {
            host.EndSplitScreen();
            return false;
        }
    }
    if (IsReplaying())
        return false;
    // The finished animation may no longer be the current one, so it is mapped back to its
    // sequence; m_CurrentSeq serves when the number is outside the table.
    int seq = s_pInvAnimList != nullptr && anim >= 0 && anim < s_nInvAnim ? s_pInvAnimList[anim] : m_CurrentSeq;
    switch (m_State) {
    case psWAITING:
        EndOfWaitingSequence(seq);
        break;
    case psWALKING:
        SetSeq(seqWALK, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        break;
    case psRUNNING:
        EndOfRunningSequence(seq);
        break;
    case psSTOPPING:
        Trace(5, TRACE_PLAYER, "EOS. Finished stopping, waiting\n");
        SetState(psWAITING);
        break;
    case psBOUNCINGBALL:
        // The ready flag is looked at when a sequence ends, so the serve waits for the bounce
        // under way to finish.
        if (TestFlag(bReadyToServe)) {
            PrepareServe();
        } else if (seq == seqBOUNCE) {
            // Draws the player back to the ready position, ignoring height, so that small shifts
            // do not add up over repeated bounces.
            RwV3d back = {m_ReadyPosition.x - m_Position.x, 0.0f, m_ReadyPosition.z - m_Position.z};
            Slide(0.2f, &back);
        } else {
            SetSeq(seqBOUNCE, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        }
        break;
    case psSERVING:
        FreezePose(0.0f);
        if (IsDoubles() && IsComputerControlled())
            MoveToStrategyPosition();
        else
            SetState(psWAITING);
        break;
    case psHITTING:
    case psMISSED:
    case psSWINGINGRACKET: {
        // A swing started by ReturnBall already had these cleared there; a hit that never met the
        // ball, or a miss, still carries them.
        if (m_State != psSWINGINGRACKET) {
            SetFlag(bShotSelected | bSearchingForShot, false);
            m_HitPressTime = 0.0f;
        }
        // Read before the state changes below. The disgust sequence is started after SetState so
        // that it has the last word over whatever waiting starts.
        bool marked = IsHumanControlled() && TestFlag(bNotAttemptingBall) && IsDiveSeq(seq);
        m_SwingTimeout = 0.0f;
        FreezePose(0.0f);
        SetState(psWAITING);
        SetFlag(bMoving, false);
        if (marked) {
            SetSeq(seqDISGUST, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
            SetLookMode(0);
        }
        break;
    }
    default:
        return true;
    }
    Trace(10, TRACE_PLAYER, "CPlayer::OnEndOfSequence() Exiting\n");
    return true;
}

// Leads side steps, stops and turns back into a run. A sequence that is none of these, such as the
// dash, returns without a change.
void CPlayer::EndOfRunningSequence(int seq)
{
    if (seq == seqSTEPLEFT || seq == seqSTEPRIGHT) {
        SetSeq(seqSTARTRUNFORWARD, 0.0f, 1.0f, 0.1f, 0.0f, 0.0f);
        if (CSequenceData *record = GetSequenceData(seqSTARTRUNFORWARD))
            SetEventTime(record->GetEventTime(2));
        SetTargetRotation(m_TargetRotation);
        return;
    }
    if (seq == seqSTOPRUNLEFT || seq == seqSTOPRUNRIGHT || seq == seqCOMEOUTOFRUN) {
        SetSeq(seqDASH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        SetTargetSpeed(GetRunSpeed() + GetComputerSpeedBonus());
        SetRunStart(m_Position);
        return;
    }
    CSequenceData *record = GetSequenceData(seq);
    bool turning = seq == seqSPINFORWARDSTOBACKWARDS || seq == seqSPINBACKWARDSTOFORWARDS ||
                   (record != nullptr && record->m_type == AT_HEADING_MOVE);
    if (!turning)
        return;
    // Each turn joins the next sequence at its own offset. Both spins also reverse the heading,
    // and the one to backwards leads into running backwards instead of the dash.
    int next = seqDASH;
    float start = 0.0f;
    bool turnRound = false;
    if (seq == seqRUNROTATELEFT)
        start = 0.288f;
    else if (seq == seqRUNROTATERIGHT)
        start = 0.58f;
    else if (seq == seqRUNABOUTTURNLEFT)
        start = 0.565f;
    else if (seq == seqRUNABOUTTURNRIGHT)
        start = 0.198f;
    else if (seq == seqSPINBACKWARDSTOFORWARDS) {
        start = 0.227f;
        turnRound = true;
    } else if (seq == seqSPINFORWARDSTOBACKWARDS) {
        StartRunAcceleration();
        next = seqRUNBACKWARDS;
        start = 0.22f;
        turnRound = true;
    }
    if (turnRound) {
        // Current and target headings are turned together: if just one changed, the player would
        // start turning through half a circle. The base class's method is called directly,
        // bypassing the player's own SetTargetRotation.
        SetCurrentRotation(m_Rotation + 180.0f);
        CAnimChar::SetTargetRotation(m_TargetRotation + 180.0f, 0.0f);
    }
    // Mark 1 of a turn already comes through here from OnSequenceEvent, so a later end of the same
    // animation can find the next sequence running. This test keeps it from starting over.
    if (m_CurrentSeq != next) {
        FreezePose(turnRound ? 180.0f : 0.0f);
        SetSeq(next, start, 1.0f, 0.1f, 0.0f, 0.0f);
    }
    SetTargetSpeed(GetRunSpeed() + GetComputerSpeedBonus());
}

// Picks the next waiting sequence by the first case that fits: unfinished running moves, then the
// net player in doubles, then receiving, then the state of the ball. Where no case starts
// anything, the current sequence is left alone. The position is settled last.
void CPlayer::EndOfWaitingSequence(int q)
{
    static const int idles[4] = {seqSWAY, seqSWAY1, seqSWAY2, seqSWAYINRALLY};
    if (q == seqSPINFORWARDSTOBACKWARDS) {
        SetCurrentRotation(m_ForwardAngle);
        CAnimChar::SetTargetRotation(m_ForwardAngle, 0.0f);
        FreezePose(180.0f);
        SetSeq(idles[GameRand() & 3], 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        return;
    }
    if (q == seqSTOPRUNLEFT || q == seqSTOPRUNRIGHT || q == seqCOMEOUTOFRUN) {
        // Clearing the state first means SetState sees a change into waiting, not waiting to
        // waiting.
        m_State = psNONE;
        FreezePose(0.0f);
        SetState(psWAITING);
        return;
    }
    CPlayer *partner = GetPartner();
    if (TestFlag(bNetPlayer) && partner != nullptr) {
        float px = partner->GetPosition()->x, x = m_Position.x;
        // A look is considered when this player is nearer the net than the partner, is more than 1
        // off the centre line, and has the partner on the other side of it. Left and right swap
        // with the court end.
        bool nearer = std::fabs(m_Position.z) < std::fabs(partner->GetPosition()->z);
        int look = -1;
        if (nearer && px > 0.0f && x < -1.0f)
            look = m_CourtEnd == ceTOP ? seqSWAYLOOKLEFT : seqSWAYLOOKRIGHT;
        else if (nearer && px < 0.0f && x > 1.0f)
            look = m_CourtEnd == ceTOP ? seqSWAYLOOKRIGHT : seqSWAYLOOKLEFT;
        bool keep = look != -1 && q == look;
        bool extra = look != -1 && !keep;
        if (look == -1 && (partner->GetMode() == pmSERVING || partner->GetMode() == pmPREPARINGTOSERVE)) {
            // With the partner about to serve, a player within 1 of the centre line ducks; one
            // further out crouches and is held there by playing the clip back and forth.
            if (std::fabs(x) < 1.0f) {
                Trace(5, TRACE_PLAYER, "%s ducking\n", m_Name);
                SetSeq(seqDUCK, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
            } else {
                Trace(5, TRACE_PLAYER, "%s starting to crouch\n", m_Name);
                SetSeq(seqCROUCH, -1.2f, 1.0f, -1.0f, 1.25f, 0.0f);
                SetPingPong(true);
            }
        }
        if (extra || keep) {
            int list[8] = {idles[0], idles[1], idles[2], idles[3], look, look, look, look};
            // After another sequence the count is 6 or 7, so the look fills 2 of 6 or 3 of 7
            // places. After the look itself just the four idles can be drawn, so it does not
            // follow itself.
            int count = extra ? 4 + 2 + GameRand() % 2 : 4;
            int pick = list[GameRand() % count];
            // Two draws are joined and cut to 16 bits. The largest value, 65535, adds 0.2, so the
            // speed lies between 0.9 and 1.1.
            int r = ((GameRand() << 1) | (GameRand() & 1)) & 0xFFFF;
            SetSeq(pick, 0.0f, 0.9f + static_cast<float>(r) / 327675.0f, -1.0f, 0.0f, 0.0f);
        }
        TurnToForward();
    } else if (m_Mode == pmRECEIVING || (m_Mode == pmINRALLY && !IsBallInPlay())) {
        // Alternates between the receiving stance and a random idle: whichever has ended, the
        // other kind follows.
        if (q == seqRECEIVING) {
            int idle = idles[GameRand() & 3];
            Trace(5, TRACE_PLAYER, "SWAY : RANDOM %d\n", idle);
            SetSeq(idle, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        } else {
            Trace(5, TRACE_PLAYER, "SWAY : RECIEVING\n");
            SetSeq(seqRECEIVING, -1.9f, 1.0f, -1.0f, 1.96f, 2.43f);
            SetPingPong(true);
        }
    } else if (!IsBallInPlay() && q != seqSWAY2) {
        Trace(5, TRACE_PLAYER, "SWAY : SWAY 2, BALL OUT OF PLAY\n");
        SetSeq(seqSWAY2, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    } else if (IsBallComingToUs() && !TestFlag(bHitTheBallPressed)) {
        Trace(5, TRACE_PLAYER, "SWAY : SWAY 2, BALL COMING TOWARDS US\n");
        SetSeq(seqSWAY2, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    } else if (!IsIdle(q) && q != seqSWAYHITRIGHT && q != seqSWAYHITLEFT) {
        int idle = idles[GameRand() & 3];
        Trace(5, TRACE_PLAYER, "SWAY : RANDOM %d\n", idle);
        SetSeq(idle, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    } else if (IsIdle(q) && TestFlag(bHitTheBallPressed)) {
        Trace(5, TRACE_PLAYER, "SWAY : SWAY HIT RIGHT\n");
        SetSeq(seqSWAYHITRIGHT, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    }
    // After an idle or a look the player is eased back to the ready position. After anything else
    // the place he has reached becomes the ready position, or the next idle would pull him back to
    // the old one.
    if (IsIdle(q) || q == seqSWAYLOOKRIGHT || q == seqSWAYLOOKLEFT) {
        RwV3d back = {m_ReadyPosition.x - m_Position.x, 0.0f, m_ReadyPosition.z - m_Position.z};
        Slide(0.2f, &back);
    } else {
        m_ReadyPosition = m_Position;
    }
}
