// Shot selection: the per-frame driver of the search, taking a candidate as
// the player's shot, sending the player to its stand position with a human's
// aim point, and bending the ball's flight onto the racket.
#include "Player.h"

#include "Angles.h"
#include "CharFile.h"
#include "GameRand.h"
#include "GameState.h"
#include "ShotCandidate.h"
#include "trace.h"

#include <cmath>

// Callers pass 3, so category 3, which only the computer's order in SelectShotSequence includes,
// does not count as a shot for a human.
bool CPlayer::AnyShotCategory(int count) const
{
    for (int c = 0; c < count; c++)
        if (gc_BestShotAvailable[m_PlayerNumber][c])
            return true;
    return false;
}

// The result says whether the search has finished, not whether a shot was taken; false also covers
// the cases where no search step ran.
bool CPlayer::SelectPerfectShot(bool verbose)
{
    if (m_PlayerNumber < 0 || m_PlayerNumber >= SHOT_SEARCH_PLAYERS)
        return false;
    // Being busy stops only a human's search. A computer player goes on searching after a shot is
    // selected.
    bool busy = TestFlag(bShotSelected) || m_State == psHITTING || m_State == psMISSED;
    if (TestFlag(bNotAttemptingBall) || (IsHumanControlled() && busy))
        return false;
    if (IsComputerControlled()) {
        if (m_ReactionDelay > 0.0f)
            return false;
        bool finished = SearchShotSequences(false);
        // No candidate is passed on here: CalculateReturnPosition picks one itself through
        // SelectShotSequence(nullptr) when none is selected yet.
        if (finished)
            CalculateReturnPosition();
        return finished;
    }
    bool finished = SearchShotSequences(verbose);
    if (!finished || m_State == psMISSED)
        return finished;
    SelectHumanShot();
    return finished;
}

void CPlayer::SelectHumanShot()
{
    // A press with nothing in the three categories goes straight to the last-ditch shot. If that
    // fails too, the press is withdrawn and its kind is kept as pending.
    if (TestFlag(bHitTheBallPressed) && !AnyShotCategory(3)) {
        ShotTrace("PSS: No shots available\n");
        SetFlag(bShotAvailable, false);
        if (!LastDitchShot(m_ShotKind, true)) {
            SetFlag(bHitTheBallPressed, false);
            Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 5\n");
            // The press waits for a shot within reach, as a person who
            // pressed early expects; a key still held is not a new press, which
            // would find no shot either and miss the ball or give it up.
            m_PendingShotKind = m_ShotKind > 0 ? m_ShotKind : 1;
            m_HitPressTime = 0.0f;
        }
        return;
    }
    if (!AnyShotCategory(3)) {
        ShotTrace("PSS: No perfect shots available\n");
        SetFlag(bShotAvailable, false);
    }
    // Categories are tried from 2 down to 0, and the first one with a usable candidate ends the
    // search, even if that candidate is only reported as available.
    for (int c = 2; c >= 0 && !TestFlag(bShotSelected); c--) {
        int ties = m_TieCount[c];
        if (ties <= 0)
            continue;
        const ShotCandidate *best = nullptr;
        // The tied candidate with the latest time wins. The comparison is strict and slots run
        // downwards, so equal times keep the higher slot.
        float bestTime = -10.0f;
        for (int slot = ties - 1; slot >= 0; slot--) {
            const ShotCandidate &cand = gc_ShotCandidateLists[m_PlayerNumber][c][slot];
            if (m_State == psRUNNING && !IsRunningShot(cand.m_Seq))
                continue;
            // Half of the first event time is added to the candidate's time: 0.1 with an event at
            // 0.4 gives 0.3, which is above the 0.2 limit below, so without a press the shot is
            // only reported.
            float t = cand.m_Time + GetEventTime0(cand.m_pRecord) * 0.5f;
            if (t > bestTime) {
                bestTime = t;
                best = &cand;
            }
        }
        if (best != nullptr) {
            if (bestTime <= 0.2f || TestFlag(bHitTheBallPressed)) {
                // SelectShotSequence takes a non-const pointer while best points at a const entry
                // of the shared list, so a local copy is handed over.
                ShotCandidate chosen = *best;
                SelectShotSequence(&chosen);
                // The order matters: CalculateReturnPosition sets m_SwingDelay to zero, and
                // MatchBallToShot then stores its own delay.
                if (CalculateReturnPosition())
                    MatchBallToShot(0.0001f);
            } else {
                ShotTrace("PSS: Shots available, time is %f\n", (double)bestTime);
                SetFlag(bShotAvailable, true);
            }
            return;
        }
        // Reached when the category had ties but none was usable, for example standing shots while
        // the player runs. The next lower category follows unless a shot has been selected
        // meanwhile.
        ShotTrace("PSS: No Shots available2\n");
        if (TestFlag(bHitTheBallPressed))
            LastDitchShot(m_ShotKind, true);
        SetFlag(bShotAvailable, false);
    }
}

// Copies a candidate into the player's shot fields. With null it first picks one from the best
// shots of the search; NUM_SEQUENCES means that no shot was taken.
int CPlayer::SelectShotSequence(ShotCandidate *chosen)
{
    ShotTrace("SelectShotSequence\n");
    if (TestFlag(bNotAttemptingBall)) {
        ShotTrace("SSS: Not attempting ball, returning\n");
        return NUM_SEQUENCES;
    }
    if (m_PlayerNumber < 0 || m_PlayerNumber >= SHOT_SEARCH_PLAYERS)
        return NUM_SEQUENCES;
    CPlayer *partner = Match().IsSingles() ? nullptr : GetPartner();
    bool partnerGoes = partner != nullptr && partner->TestFlag(bShotSelected);
    ShotCandidate found;
    if (chosen == nullptr) {
        // The first available category in the order wins, so these tables are the preference of
        // each kind of player.
        static const int kComputerOrder[4] = {1, 3, 0, 2};
        static const int kHumanOrder[3] = {2, 1, 0};
        bool computer = IsComputerControlled();
        if (computer && partnerGoes)
            return NUM_SEQUENCES;
        const int *order = computer ? kComputerOrder : kHumanOrder;
        int count = computer ? 4 : 3;
        for (int i = 0; i < count && chosen == nullptr; i++) {
            if (gc_BestShotAvailable[m_PlayerNumber][order[i]]) {
                // The copy lives in found, declared outside the loop, so chosen stays valid after
                // the loop ends.
                found = gc_BestShots[m_PlayerNumber][order[i]];
                chosen = &found;
            }
        }
        if (chosen == nullptr) {
            if (!computer) {
                ShotTrace("SSS: NO SEQUENCES AVAILABLE IN THE PERFECTSHOT THINGY!\n");
                return NUM_SEQUENCES;
            }
            // The flag is false only when the partner stands more than 0.5 farther from z = 0:
            // partner at 9 and player at 8 gives false, partner at 8.4 gives true.
            bool ars = !(partner != nullptr && std::fabs(partner->m_Position.z) > std::fabs(m_Position.z) + 0.5f);
            ShotTrace("SSS: NO SHOT FOUND, PERFORMING LAST DITCH. ARS=%d!!!\n", ars ? 1 : 0);
            LastDitchShot(1, ars);
            if (m_ShotSeq != NUM_SEQUENCES)
                ShotTrace("SSS: (PLD found shot)\n");
            return m_ShotSeq;
        }
    }
    CBall *ball = Match().GetBall();
    m_ShotSeq = chosen->m_Seq;
    m_ShotHeightDiff = chosen->m_HeightDiff;
    m_AI_Destination = chosen->m_StandPos;
    m_AI_Time = chosen->m_Time;
    ShotAngle = chosen->m_Direction;
    ShotTime = chosen->m_StartOffset;
    ShotSpeed = chosen->m_Speed;
    SetFlag(bBackSwinging, false);
    m_BackswingTime = GetEventTime0(GetSequenceData(m_ShotSeq));
    // Samples count 60 to the second, measured from the start of the flight: sample 90 with 0.5
    // seconds already flown leaves 1.0 second.
    m_TimeToContact = (float)chosen->m_Sample / 60.0f - (ball != nullptr ? ball->GetFlightTime() : 0.0f);
    gc_LastContactPoint = chosen->m_ContactPos;
    // The results are used up here, so a later call with null cannot pick a shot from this search
    // again.
    for (int c = 0; c < SHOT_CATEGORIES; c++)
        gc_BestShotAvailable[m_PlayerNumber][c] = false;
    // The null path has already left for this case, so this catches a candidate supplied by the
    // caller.
    if (IsComputerControlled() && partnerGoes) {
        ShotTrace("SSS: AI Doubles partner is going for the ball, so not going for it\n");
        return NUM_SEQUENCES;
    }
    SetFlag(bShotSelected, true);
    ShotTrace("SSS: FOUND SHOT (%s) bsTIME=%f, aiTIME=%f (P5 hand=%d)\n", GetSeqName(m_ShotSeq),
              (double)m_BackswingTime, (double)m_AI_Time, 0);
    return m_ShotSeq;
}

// True means a shot is selected and the player has been dealt with for its stand position;
// SelectHumanShot bends the ball's flight only then.
bool CPlayer::CalculateReturnPosition()
{
    Trace(10, TRACE_PLAYER, "Pl%d (%s): Player CalculateReturnPosition...\n", m_PlayerNumber, m_Name);
    m_SwingDelay = 0.0f;
    if ((IsComputerControlled() && TestFlag(bNetPlayer) && Match().GetRallyCount() == 0) ||
        TestFlag(bNotAttemptingBall))
        return false;
    if (!TestFlag(bShotSelected))
        SelectShotSequence(nullptr);
    if (m_ShotSeq == NUM_SEQUENCES) {
        if (IsComputerControlled()) {
            if (!TestFlag(bNotAttemptingBall))
                LastDitchShot(1, true);
            CPlayer *partner = Match().IsSingles() ? nullptr : GetPartner();
            // Without a shot the player runs only if it has no partner, or if the partner is
            // nearer z = 0 and has given up the ball.
            bool runAtBall = partner == nullptr || (std::fabs(partner->m_Position.z) < std::fabs(m_Position.z) &&
                                                    partner->TestFlag(bNotAttemptingBall));
            CBall *ball = Match().GetBall();
            if (m_ShotSeq == NUM_SEQUENCES && runAtBall && ball != nullptr) {
                ShotTrace("CRP: AI Cannot find a shot sequence. Running in direction of the ball instead!\n");
                float bx = ball->GetXAtZ(m_Position.z);
                // The target lies 1.5 short of the ball's x on the player's own side: from x = 0
                // with the ball at 3 it is 1.5.
                float x = m_Position.x < bx ? bx - 1.5f : bx + 1.5f;
                AIReturnToPosition(x, m_Position.z);
                SetFlag(bNotAttemptingBall, true);
            }
        } else {
            ShotTrace("CRP: Cannot find a shot sequence!\n");
        }
        return false;
    }
    m_Mode = pmINRALLY;
    float dx = m_AI_Destination.x - m_Position.x, dz = m_AI_Destination.z - m_Position.z;
    // A human already close enough is not given a target; it waits, or while running only has its
    // calculation flag cleared.
    if (IsHumanControlled() && NearEnough(std::sqrt(dx * dx + dz * dz))) {
        if (m_State == psRUNNING)
            SetFlag(bDoneCalculation, false);
        else
            SetState(psWAITING);
    } else {
        SetAITarget(m_AI_Destination.x, m_AI_Destination.y, m_AI_Destination.z, m_AI_Time);
    }
    if (IsComputerControlled())
        return true;
    ChooseHumanAimPoint();
    return true;
}

void CPlayer::ChooseHumanAimPoint()
{
    // sin and cos of 14 degrees: the widest angle the aim leaves the contact at.
    constexpr float kSin14 = 0.2419219f, kCos14 = 0.9702957f;
    // The first aim depth is between 9.0 and 9.499 from z = 0, with the sign set by the court end.
    RwV3d aim = {0.0f, 0.0f, -9.0f - (float)(GameRand() % 500) / 1000.0f};
    const RwV3d &contact = gc_LastContactPoint;
    if (m_CourtEnd == ceTOP)
        aim.z = -aim.z;
    RwV3d v = {aim.x - contact.x, aim.y - contact.y, aim.z - contact.z};
    float angle = ATan2Deg(v.x, std::fabs(v.z));
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (angle > 14.0f || angle < -14.0f) {
        if (m_CourtEnd == ceTOP) {
            aim.x = contact.x - kSin14 * len;
            aim.z = contact.z + kCos14 * len;
        } else {
            aim.x = contact.x + kSin14 * len;
            aim.z = contact.z - kCos14 * len;
        }
    }
    aim.x = aim.x < -4.0f ? -4.0f : aim.x > 4.0f ? 4.0f : aim.x;
    // The aim must lie across z = 0 from the player: at z = 8 an aim of 9.2 becomes -9.2.
    if ((aim.z > 0.0f && m_Position.z > 0.0f) || (aim.z < 0.0f && m_Position.z < 0.0f))
        aim.z = -aim.z;
    // Together with the next step this keeps the depth between 6 and 11 on the chosen side: 12.3
    // becomes 11 and -4 becomes -6.
    aim.z = aim.z < -11.0f ? -11.0f : aim.z > 11.0f ? 11.0f : aim.z;
    if (std::fabs(aim.z) < 6.0f)
        aim.z = aim.z > 0.0f ? 6.0f : -6.0f;
    m_ShotTarget = aim;
}

void CPlayer::MatchBallToShot(float delay)
{
    if (TestFlag(bNotAttemptingBall) || !TestFlag(bShotSelected))
        return;
    m_SwingDelay = delay;
    CBall *ball = Match().GetBall();
    // The ball gets the time to reach the stand position plus the time into the sequence at
    // contact: 0.4 and 0.3 make 0.7.
    if (ball != nullptr)
        ball->AdjustFlightPath(GetContactTime(GetSequenceData(m_ShotSeq)) + m_AI_Time, m_ShotHeightDiff);
}
