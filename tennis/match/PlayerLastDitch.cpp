// Emergency shots and misses: the last-ditch shot (a short slide with the
// sequence played faster or slower so that contact falls on the ball's
// arrival, or a running shot for a wide ball), the miss (give up, dive or
// stumble) and the step that commits a selected shot.
#include "Player.h"

#include "CharFile.h"
#include "FlightPath.h"
#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "ShotCandidate.h"
#include "Team.h"
#include "trace.h"

#include <cmath>

namespace {

enum LastDitchPass { ldTOPSPIN, ldSLICE, ldLOB, ldNONTOPSPIN, ldNONSLICE };

// The first three passes demand their flag and refuse running shots; the last two merely exclude
// one spin and so let running shots in.
bool PassAllows(int pass, uint32_t f)
{
    switch (pass) {
    case ldTOPSPIN: return (f & SHOT_TOPSPIN) && !(f & SHOT_RUNNING);
    case ldSLICE: return (f & SHOT_SLICE) && !(f & SHOT_RUNNING);
    case ldLOB: return (f & SHOT_LOB) && !(f & SHOT_RUNNING);
    case ldNONTOPSPIN: return !(f & SHOT_TOPSPIN);
    default: return !(f & SHOT_SLICE);
    }
}

// The passes of a shot kind, ended by -1.
const int *PassesOf(int kind)
{
    // Each list runs from the strict pass to the loose one. LastDitchPasses stops at the first
    // pass that yields a shot, so the order decides how closely the wanted kind is kept.
    static const int kLob[] = {ldLOB, ldTOPSPIN, ldNONTOPSPIN, -1};
    static const int kSlice[] = {ldSLICE, ldNONSLICE, -1};
    static const int kOther[] = {ldTOPSPIN, ldNONTOPSPIN, -1};
    return kind == 2 ? kLob : kind == 4 || kind == 5 ? kSlice : kOther;
}

// These two narrow the record's own speed range to 0.9-1.16: a record of 0.7-1.3 is held to
// 0.9-1.16, one of 1.0-1.1 keeps its range.
float MinShotSpeed(const CSequenceData *r) { return r->m_MinSpeed > 0.9f ? r->m_MinSpeed : 0.9f; }
float MaxShotSpeed(const CSequenceData *r) { return r->m_MaxSpeed < 1.16f ? r->m_MaxSpeed : 1.16f; }

} // namespace

// Finds where the ball crosses a plane near the player, then picks a running shot or a slide by
// the sideways distance. True means a shot has been set up; on false the caller must deal with the
// miss, as MissTheBall does by stumbling.
bool CPlayer::LastDitchShot(int shotKind, bool allowRunningShot)
{
    CBall *ball = Match().GetBall();
    if (ball == nullptr || !ball->IsInPlay())
        return false;
    if (m_State == psRUNNING)
        ShotTrace("PLD being used while running. allowrunshot=%d\n", allowRunningShot ? 1 : 0);
    // Toward the net is -z at the bottom end.
    float net = m_CourtEnd == ceBOTTOM ? -1.0f : 1.0f;
    float z0 = m_Position.z + 0.1f * net;
    float topSpeed = 1.16f;
    // A smash position within 1.75 m replaces the plane, and the sequence may then be played up to
    // 2.5 times as fast to get there.
    if (m_HasSmashPosition) {
        float dx = m_SmashPosition.x - m_Position.x, dy = m_SmashPosition.y - m_Position.y,
              dz = m_SmashPosition.z - m_Position.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < 1.75f) {
            z0 = m_SmashPosition.z;
            topSpeed = 2.5f;
        }
    }
    float bx = 0.0f, by = 0.0f, t = 0.0f;
    bool first = ball->GetFlightPointAtZ(z0, &bx, &by, &t);
    // If the ball does not cross the first plane, one 0.4 m nearer the net is tried, then one 0.9
    // m back from that. Starting 0.1 m ahead of the player, the planes lie at +0.1, +0.5 and -0.4
    // m. A crossing found on a retry skips the height search below.
    if (!first) {
        z0 += 0.4f * net;
        if (!ball->GetFlightPointAtZ(z0, &bx, &by, &t)) {
            z0 -= 0.9f * net;
            if (!ball->GetFlightPointAtZ(z0, &bx, &by, &t)) {
                ShotTrace("PLD! Ball doesn't reach us or gone past us!\n");
                return false;
            }
        }
    }
    if (first && std::fabs(bx - m_Position.x) > 1.75f && !FindLastDitchHeight(&z0, &bx, &by, &t))
        return false;

    bool bottom = m_CourtEnd == ceBOTTOM;
    // The ends face each other, so the same side of the court is forehand at one and backhand at
    // the other: with the player at x 1 and the ball at 1.8, it is a forehand at the bottom and a
    // backhand at the top. A ball exactly in line counts as backhand.
    uint32_t side = ((bottom && bx <= m_Position.x) || (!bottom && bx >= m_Position.x)) ? SHOT_BACKHAND : SHOT_FOREHAND;
    // Beyond 3 m a slide is not considered; only a running shot can reach the ball, and only if
    // the caller allows one.
    if (std::fabs(bx - m_Position.x) > 3.0f) {
        if (!allowRunningShot)
            return false;
        ShotTrace("  PLD! Ball is greater than 3m away!\n");
        ShotTrace("  PLD! and we are running\n");
        if (LastDitchRunningShot(side))
            return true;
        ShotTrace("PLD: Ball too far away. Dist = %f (time=%f)\n", (double)std::fabs(bx - m_Position.x), (double)t);
        return false;
    }
    if (t >= 1.5f) {
        ShotTrace("PLD: Time to hit too much %f\n", (double)t);
        return false;
    }
    return LastDitchPasses(shotKind, side, bx, by, z0, t, topSpeed, ball->GetBounceCount() != 0);
}

// Moves the plane along the court until the ball crosses it between 0.5 and 3 m up. On success all
// four values describe the new crossing, so the caller's side and distance tests use it.
bool CPlayer::FindLastDitchHeight(float *z0, float *bx, float *by, float *t)
{
    CBall *ball = Match().GetBall();
    float net = m_CourtEnd == ceBOTTOM ? -1.0f : 1.0f;
    // A player not already running is given ground toward the net according to the time left, 2 m
    // for each second up to 1.5 m: 0.5 s gives 1 m.
    if (m_State != psRUNNING)
        *z0 += (*t < 0.75f ? 2.0f * *t : 1.5f) * net;
    // The first attempt uses the plane as it stands, attempts 2 to 6 step to 1 m nearer the net, 7
    // goes back to the start and 8 to 11 step to 0.8 m behind it.
    for (int attempt = 1; attempt <= 11; attempt++) {
        if (attempt >= 2 && attempt <= 6)
            *z0 += 0.2f * net;
        else if (attempt == 7)
            *z0 -= 1.0f * net;
        else if (attempt >= 8)
            *z0 -= 0.2f * net;
        if (ball->GetFlightPointAtZ(*z0, bx, by, t) && *by > 0.5f && *by < 3.0f)
            return true;
    }
    ShotTrace("PLD! Couldn't get to the ball with our new position\n");
    return false;
}

// Takes the first sequence that passes every test, in sequence order, not the closest one.
bool CPlayer::LastDitchRunningShot(uint32_t side)
{
    CBall *ball = Match().GetBall();
    // The flight path is sampled 60 times a second; the search starts at the ball's present
    // sample, so points already passed are not considered.
    int firstSample = (int)(ball->GetFlightTime() * 60.0f);
    int endSample = ball->GetFlightPathSize();
    bool human = IsHumanControlled();
    // The computer runs up to 0.3 faster as the difficulty factor rises; a human gets no help.
    float boost = human ? 0.0f : 0.3f * GetPlayerHost().GetDifficultyFactor();
    for (int seq = 0; seq < NUM_SEQUENCES; seq++) {
        CSequenceData *record = GetSequenceData(seq);
        if (record == nullptr || record->m_type != AT_SHOT)
            continue;
        uint32_t f = (uint32_t)record->m_Flags;
        if ((f & (side | SHOT_BODY | SHOT_SMASH)) == 0)
            continue;
        ShotCandidate cand;
        cand.m_Seq = seq;
        cand.m_pRecord = record;
        cand.m_Direction = m_ForwardAngle;
        if (!FindIntersectionWithBallForSequence(&cand, firstSample, endSample))
            continue;
        float contact = GetContactTime(record), backswing = GetEventTime0(record);
        float ballTime = (float)cand.m_Sample / 60.0f - ball->GetFlightTime();
        float runTime = cand.m_Distance / (GetRunSpeed() + boost) + contact;
        if (backswing != 0.0f)
            runTime -= backswing * 0.5f;
        // Only half the needed time has to fit before the ball arrives: a run time of 1.8 with a
        // start offset of 0.2 needs more than 0.8 s.
        if (!((runTime - cand.m_StartOffset) / 2.0f < ballTime))
            continue;
        if (!(cand.m_Speed >= MinShotSpeed(record) && cand.m_Speed <= MaxShotSpeed(record)))
            continue;
        if (human) {
            // Above difficulty 1 the human must already be steering to the side where the shot is
            // played.
            float sx = cand.m_StandPos.x - m_Position.x;
            if (Match().GetDifficulty() > 1 && (sx > 0.0f) != (m_DirectionVector.x > 0.0f))
                continue;
            float dz = cand.m_StandPos.z - m_Position.z;
            // The reach granted to a human shrinks with the factor: 3 m at 0, 1.75 m at 0.5 and
            // 0.5 m at 1.
            if (std::sqrt(sx * sx + dz * dz) > 3.0f - 2.5f * GetPlayerHost().GetDifficultyFactor())
                continue;
        }
        // The start is the ball's arrival less the time from the start offset to contact at the
        // chosen speed. With arrival in 1.2 s, contact at 0.6, offset 0.1 and speed 1, the swing
        // starts in 0.7 s.
        cand.m_Time = ballTime - (contact - cand.m_StartOffset) / cand.m_Speed;
        m_ShotSeq = seq;
        m_ShotHeightDiff = cand.m_HeightDiff;
        m_AI_Destination = cand.m_StandPos;
        m_AI_Time = cand.m_Time;
        m_HitPressTime = 0.0f;
        // This stores a plan and marks it selected; unlike StartLastDitchShot, it neither changes
        // the state nor starts the sequence.
        SetFlag(bShotSelected, true);
        SetFlag(bBackSwinging, false);
        SetFlag(bMoving, true);
        ShotAngle = cand.m_Direction;
        ShotSpeed = cand.m_Speed;
        ShotTime = cand.m_StartOffset;
        ShotTrace("PLD: Selecting a running shot %s, speed = %f, time = %f\n", GetSeqName(seq), (double)ShotSpeed,
                  (double)ShotTime);
        return true;
    }
    return false;
}

// In each pass every shot sequence is scored by how far the player must slide to bring its contact
// point to the ball, and the lowest score wins. The next pass is tried only if that score is not
// below 2.5.
bool CPlayer::LastDitchPasses(int shotKind, uint32_t side, float bx, float by, float z0, float t, float topSpeed,
                              bool bounced)
{
    ShotTrace("Performing Last Ditch\n");
    for (const int *pass = PassesOf(shotKind); *pass >= 0; pass++) {
        int passNumber = (int)(pass - PassesOf(shotKind));
        float w = 20.0f;
        int best = -1;
        float bestSpeed = 0.0f, bestHeading = 0.0f;
        RwV3d bestSlide = {0.0f, 0.0f, 0.0f};
        for (int seq = 0; seq < NUM_SEQUENCES; seq++) {
            CSequenceData *record = GetSequenceData(seq);
            if (record == nullptr || record->m_type != AT_SHOT)
                continue;
            uint32_t f = (uint32_t)record->m_Flags;
            // Body shots and smashes are accepted on either side.
            if ((f & (side | SHOT_BODY | SHOT_SMASH)) == 0 || !PassAllows(*pass, f))
                continue;
            // Dives are allowed only once the ball has bounced.
            if ((f & SHOT_DIVE) && !bounced)
                continue;
            RwV3d c;
            record->GetShotOffset(&c);
            c.x *= m_Scale.x;
            c.y *= m_Scale.y;
            c.z *= m_Scale.z;
            if (std::fabs(c.y - by) > 0.5f)
                continue;
            float j = GetContactTime(record);
            // A coarse gate on time, narrowed by the speed test below. With contact at 0.6 s it
            // admits arrivals from 0.15 to 1.2 s... the later limits of 0.9 and 1.16 leave about
            // 0.52 to 0.67 s.
            if (!(0.25f * j <= t && t <= 2.0f * j))
                continue;
            // The offset is given in the top end's frame; the bottom player faces the other way,
            // so both axes flip.
            if (m_CourtEnd == ceBOTTOM) {
                c.x = -c.x;
                c.z = -c.z;
            }
            float h = m_ForwardAngle;
            // A running shot is played turned a quarter circle to its side, so the contact offset
            // must turn with the heading or the slide would aim at the wrong point.
            if (f & SHOT_RUNNING) {
                if (f & SHOT_BACKHAND) {
                    c = RwV3d{c.z, c.y, -c.x};
                    h = m_ForwardAngle + 90.0f;
                } else {
                    c = RwV3d{-c.z, c.y, c.x};
                    h = m_ForwardAngle - 90.0f;
                }
            }
            c.x += m_Position.x;
            c.y += m_Position.y;
            c.z += m_Position.z;
            RwV3d d = {bx - c.x, 0.0f, z0 - c.z};
            float len = std::sqrt(d.x * d.x + d.z * d.z);
            if ((f & SHOT_BODY) && len > 0.5f)
                continue;
            // From here n is a score, no longer a distance; the slide itself keeps the true length
            // in len.
            float n = len;
            if (f & (SHOT_VOLLEY | SHOT_BODY)) {
                float z = std::fabs(c.z);
                // Volleys and body shots cost more away from the net: a 1 m slide scores 1.0 at z
                // 5 and 1.4 at z 8. The cap of 2.2 stays under the 2.5 limit, so this weighting
                // alone cannot rule a shot out.
                n *= z < 10.0f ? 1.0f + (z - 5.0f) / 7.5f : 2.5f;
                if (n > 2.2f)
                    n = 2.2f;
            }
            // Strongly favours running shots where the pass admits them: a 2 m slide scores 0.26
            // and beats a standing shot at 0.3.
            if ((f & SHOT_RUNNING) && n < 2.5f)
                n *= 0.13f;
            // A slide longer than 0.1 m may not be faster than 7.5 m/s.
            bool slideOk = len <= 0.1f || t == 0.0f || len / t <= 7.5f;
            // Playing the sequence at contact time over arrival time makes the two coincide: 0.6
            // over 0.55 gives 1.09. An arrival time of 0 gives speed 0, which fails the test
            // below.
            float speed = t != 0.0f ? j / t : 0.0f;
            if (n < w && slideOk && speed >= 0.9f && speed <= topSpeed) {
                ShotTrace("  PLD! pass=%d, seq=%s len=%f, timetohit=%f, rackettime=%f speed=%f\n", passNumber,
                          GetSeqName(seq), (double)len, (double)t, (double)j, (double)speed);
                w = n;
                best = seq;
                bestSpeed = speed;
                bestHeading = h;
                bestSlide = d;
            }
        }
        if (best >= 0 && w < 2.5f) {
            StartLastDitchShot(best, bestSpeed, bestHeading, bestSlide, t);
            return true;
        }
        ShotTrace("  PLD! NO SEQUENCES FOUND, pass=%d, shortestdist=%f\n", passNumber, (double)w);
    }
    return false;
}

void CPlayer::StartLastDitchShot(int seq, float speed, float heading, const RwV3d &slide, float t)
{
    ShotTrace("PLD: Selecting shot %s (time=%.2f, angle=%.2f, speed=%.2f)\n", GetSeqName(seq), 0.0, (double)heading,
              (double)speed);
    m_ShotSeq = seq;
    m_AI_Time = 0.0f;
    m_HitPressTime = 0.0f;
    SetFlag(bShotSelected, true);
    SetFlag(bBackSwinging, false);
    SetFlag(bMoving, true);
    // The slide carries the contact point onto the ball's path as the ball arrives.
    m_slide = slide;
    // The floor keeps the slide's duration above zero.
    m_slideTime = t <= 0.0f ? 0.01f : t;
    // Written directly, so SetState is not called on this path, unlike in StartHitting.
    m_State = psHITTING;
    SetSeq(seq, 0.0f, speed, -1.0f, 0.0f, 0.0f);
    SetTargetRotation(heading);
    SetFlag(bNotAttemptingBall, false);
    if (m_pTeam != nullptr)
        m_pTeam->OnPlayerPlanned(this);
    CancelRunAcceleration();
}

void CPlayer::MissTheBall()
{
    CBall *ball = Match().GetBall();
    float bx = m_Position.x, by = 0.0f, t = 0.0f;
    if (ball != nullptr)
        ball->GetFlightPointAtZ(m_Position.z, &bx, &by, &t);
    float d = bx - m_Position.x;
    // After the flip a positive distance means the forehand side at both ends. Without a ball it
    // stays 0, and the player ends up stumbling left.
    if (m_CourtEnd == ceTOP)
        d = -d;
    ShotTrace("MTB. Missing the ball. Dist=%f, bally=%f, balltime=%f\n", (double)d, (double)by, (double)t);
    if (m_CourtEnd == ceBOTTOM && ball != nullptr && ball->GetPositionZ() > m_Position.z)
        ShotTrace("MTB. Missing the ball. Ball is behind us now\n");

    // A running computer player gives up in four of the seven outcomes; otherwise it goes on to
    // dive or try another shot.
    if (IsComputerControlled() && m_State == psRUNNING && GameRand() % 7 < 4) {
        SetState(psSTOPPING);
        SetFlag(bNotAttemptingBall, true);
        return;
    }
    if (d > 2.5f || d < -2.5f) {
        bool forehand = d > 2.5f;
        int seq = forehand ? seqFOREHANDDIVE : seqBACKHANDDIVE2;
        m_ShotSeq = seq;
        SetSeq(seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        m_AI_Time = 0.0f;
        SetTargetRotation(m_ForwardAngle + (forehand ? -90.0f : 90.0f));
        SetState(psSWINGINGRACKET);
        ShotTrace(forehand ? "MTB. running forehand dive\n" : "MTB. Dive backhand\n");
        SetAnimSpeed(1.25f);
        SetFlag(bNotAttemptingBall, true);
        StopLooking();
        m_SwingTimeout = forehand ? 2.2f : 2.5f;
        m_HitPressTime = 0.0f;
        SetFlag(bShotSelected, false);
        SetFlag(bSearchingForShot, false);
        SetFlag(bHitTheBallPressed, false);
        ShotTrace("HitTheBallPressed = false 12\n");
        return;
    }
    // These are cleared before the last-ditch attempt, because a success there sets bShotSelected
    // again.
    SetFlag(bShotSelected, false);
    SetFlag(bSearchingForShot, false);
    ShotTrace(d > 0.0f ? "MTB. Not diving, try and find another shot using PLD\n"
                       : "MTB. Not diving, try and find another shot\n");
    // Kind 1 uses the topspin passes. On success the shot is already set up, so the stumble must
    // be skipped.
    if (LastDitchShot(1, true))
        return;
    m_ShotSeq = NUM_SEQUENCES;
    ShotTrace("MTB. PLD didn't find anything, stumble instead\n");
    bool right = d > 0.0f;
    m_ShotSeq = right ? seqSTUMBLERIGHT : seqSTUMBLELEFT;
    SetSeq(m_ShotSeq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    SetState(psSWINGINGRACKET);
    SetTargetRotation(m_ForwardAngle + (right ? -90.0f : 90.0f));
    SetAnimSpeed(1.1f);
    m_AI_Time = 0.0f;
    SetFlag(bNotAttemptingBall, true);
    StopLooking();
}

void CPlayer::MissAfterSlideAbort()
{
    ShotTrace("SS HITTING. Slide aborting, Cancelling hit motion and making player miss\n");
    // Leaving the running state first keeps MissTheBall from taking its give-up branch.
    m_State = psMISSED;
    MissTheBall();
    SetFlag(bShotSelected, false);
    m_BackswingTime = 0.0f;
    if (m_pTeam != nullptr)
        m_pTeam->AllowPartnerToHit(this);
}

// The moving flag is set even when the answer is false. MissTheBall sets the flag that refuses the
// hit and StartLastDitchShot clears it.
bool CPlayer::StartHitting()
{
    SetFlag(bMoving, true);
    if (TestFlag(bNotAttemptingBall))
        return false;
    ShotTrace("SWHTB! Setting state hitting\n");
    SetState(psHITTING);
    return true;
}
