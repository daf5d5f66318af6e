// A rally shot's racket contact (ReturnBall): the shot table's row adjusted
// for the computer's difficulty and the player's power, the target from the
// human's aim (kept inside the row's horizontal window and the court) or the
// computer's strategy, the speed and elevation through the ball's solvers
// with a human's correction trials, and the launch.
#include "Player.h"

#include "Angles.h"
#include "CharFile.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "ShotStrategy.h"
#include "Team.h"
#include "trace.h"

#include <cmath>

namespace {

// Both speed methods look for this type on the incoming ball and add 15 to their speed when they
// find it. It is given to a weak human return and to the computer's answer to a smash.
constexpr int bst_MISS = 3;
constexpr float kDegToRad = 3.1415927f / 180.0f;

// The low bound is tested first, so the bounds must come in order. HumanReturnTarget sorts its own
// with fmin and fmax.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Without player info the attribute counts as 1, which leaves the products it goes into unchanged.
float Attr(const CPlayerInfo *info, int a) { return info != nullptr ? info->m_Attributes[a] : 1.0f; }
float Length(const RwV3d &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// |v| no more than limit, keeping the sign.
float LimitTo(float v, float limit) { return std::fabs(v) > limit ? (v > 0.0f ? limit : -limit) : v; }

} // namespace

// Moves m_ShotTarget by the aim, turns it into the row's angle window, then holds it inside the
// court. The result is the flat vector from the contact point to that target, not yet of unit
// length; ReturnBall divides it by its length.
RwV3d CPlayer::HumanReturnTarget(const CShotRecord &row, float swingTime, const RwV3d &contact, bool weak)
{
    // The offset is added to the member itself, so a second call for the same shot would add it
    // twice.
    m_ShotTarget.x += m_AimOffset.x;
    m_ShotTarget.y += m_AimOffset.y;
    m_ShotTarget.z += m_AimOffset.z;
    RwV3d v = {m_Position.x - m_ShotTarget.x, m_Position.y - m_ShotTarget.y, m_Position.z - m_ShotTarget.z};
    // v runs from the target back to the player, so a positive angle means a target at smaller x.
    // Taking |z| makes straight down the court 0 degrees from either end.
    float g = ATan2Deg(v.x, std::fabs(v.z));
    float h = Length(v);
    // The row holds fractions of a right angle, and the minus follows the direction of v: 0.5
    // becomes -45 degrees. Because of the flip, lo can be the larger number, hence the sorting
    // before the clamp below.
    float lo = row.m_Values[SHOT_MINIMUM_HORIZONTAL_ANGLE] * -90.0f;
    float hi = row.m_Values[SHOT_MAXIMUM_HORIZONTAL_ANGLE] * -90.0f;
    // k divides the widening below, so a smaller k widens more. Difficulty 3 cuts the window to 75
    // percent but has the smallest k; difficulty 1 keeps the whole window.
    float k = 1.75f;
    switch (Match().GetDifficulty()) {
    case 1: k = 2.0f; break;
    case 3:
        lo *= 0.75f;
        hi *= 0.75f;
        k = 1.4f;
        break;
    default:
        lo *= 0.88f;
        hi *= 0.88f;
        break;
    }
    // Reaches its full value of 1 at a swingTime of 1.5; 0.75 gives 0.5.
    float lateness = swingTime / 1.5f > 1.0f ? 1.0f : swingTime / 1.5f;
    // A late swing widens the narrower side of the window.
    if (std::fabs(hi) < std::fabs(lo)) {
        // With lo -45, hi 18, k 2 and lateness 1, t is 13.5: hi grows to 31.5 and lo moves by half
        // of t to -51.75. Had hi been -18, it would go to -31.5 and lo would come in to -38.25.
        float t = (std::fabs(lo) - std::fabs(hi)) / k * lateness;
        hi += hi > 0.0f ? t : -t;
        lo += hi > 0.0f ? -t / 2.0f : t / 2.0f;
    } else if (std::fabs(lo) < std::fabs(hi)) {
        float t = (std::fabs(hi) - std::fabs(lo)) / k * lateness;
        lo += lo > 0.0f ? t : -t;
        hi += lo > 0.0f ? -t / 2.0f : t / 2.0f;
    }
    // The window is mirrored for the other end of the court: -45 to 18 becomes -18 to 45.
    float clamped = m_CourtEnd == ceBOTTOM ? Clamp(g, std::fmin(hi, lo), std::fmax(hi, lo))
                                           : Clamp(g, std::fmin(-lo, -hi), std::fmax(-lo, -hi));
    if (clamped != g) {
        g = clamped;
        // The target is swung round the player at the same distance h. A player at ceBOTTOM hits
        // towards smaller z, the other one towards larger z.
        m_ShotTarget.x = m_Position.x - std::sin(g * kDegToRad) * h;
        m_ShotTarget.z = m_CourtEnd == ceBOTTOM ? m_Position.z - std::cos(g * kDegToRad) * h
                                                : m_Position.z + std::cos(g * kDegToRad) * h;
    }
    float width = Match().IsSingles() ? 8.384f : 11.065f;
    // Singles allow 4.092 either side of the centre line, doubles 5.4325. This comes after the
    // angle clamp, so the court has the last word even if the angle then leaves the window.
    m_ShotTarget.x = LimitTo(m_ShotTarget.x, (width - 0.2f) / 2.0f);
    m_ShotTarget.z = LimitTo(m_ShotTarget.z, 11.88f);
    RwV3d d = {m_ShotTarget.x - contact.x, 0.0f, m_ShotTarget.z - contact.z};
    if (weak)
        d.x *= 2.5f;
    // For a weak return x has been stretched 2.5 times, so the ball's direction no longer points
    // at m_ShotTarget.
    return d;
}

// Works out a speed from the row, then lets the first matching case below change it along with the
// elevation limit and shot type, which go back through the pointers. The order of the cases
// decides: a smash by this player comes before anything about the incoming ball.
float CPlayer::ComputerReturnSpeed(CBall *ball, CShotRecord &row, float ballSpeed, bool lob, float *limit, int *type)
{
    // 0 at the net, rising to 1 at 14 or more from it. HumanReturnSpeed measures depth the same
    // way.
    float depth = std::fabs(m_Position.z) / 14.0f > 1.0f ? 1.0f : std::fabs(m_Position.z) / 14.0f;
    float pib = row.m_Values[SHOT_POWER_INCREASE_BACK], pif = row.m_Values[SHOT_POWER_INCREASE_FRONT];
    // Depth blends the front factor into the back one: with 2.0 and 2.9, depth 0.5 gives 2.45. The
    // random factor lies between about 0.85 and 1.1, and each counted rally shot adds 1.5 percent.
    float speed = (pif + (pib - pif) * depth) * 1.2f * (1.0f + 0.015f * (float)Match().GetRallyCount()) *
                  (1.1f - (float)(GameRand() % 1024) / 4096.0f) * Attr(m_pPlayerInfo, ATTR_POWER) * ballSpeed;
    speed = std::fmax(speed, row.m_Values[SHOT_MINIMUM_SPEED] * (Match().IsSingles() ? 0.92f : 0.95f));
    speed = std::fmin(speed, row.m_Values[SHOT_MAXIMUM_SPEED]);
    Match().SetLastShotFlags(m_SeqShotFlags);
    float &a = *limit;
    float z = std::fabs(m_Position.z);
    if (m_SeqShotFlags & SHOT_SMASH) {
        // The row's maximum was applied before this, so a smash can exceed it: 40 becomes 92 in
        // singles and 73.6 in doubles. 130 is the ceiling here.
        speed = std::fmin(speed * (Match().IsSingles() ? 2.0f : 1.6f) * 1.15f, 130.0f);
        *type = bst_SMASH;
        Trace(5, TRACE_PLAYER, "SMASH. ORIGINAL ANGLE = %f\n", (double)a);
        // The limit drops by 20 degrees up to 3.5 from the net and by 10 from 13.5 on; at 8.5 it
        // drops by 15.
        a -= 20.0f - Clamp(z - 3.5f, 0.0f, 10.0f);
        Trace(5, TRACE_PLAYER, "SMASH. NEW ANGLE = %f\n", (double)a);
    } else if (ball->GetFlightTime() <= 0.35f) {
        // A ball met this soon after launch gets a fixed soft speed in place of the computed one.
        // ReturnBall asks the strategy for a target from 0.35 on, so earlier balls also go to the
        // default target.
        speed = 20.0f;
        a += 20.0f;
        Trace(5, TRACE_PLAYER, "Time since launch < 0.35. Speed=%f, mva=%f\n", (double)speed, (double)a);
    } else if (ball->GetShotType() == bst_SMASH) {
        speed = 20.0f;
        *type = bst_MISS;
        a += 20.0f;
        Trace(5, TRACE_PLAYER, "Returning a smash. Speed=%f, mva=%f\n", (double)speed, (double)a);
    } else if (m_ShotKind == 2 || lob) {
        a = 32.0f;
        speed = Clamp(speed, 24.0f, 32.0f);
        // Set before ReturnBall calls the solver, which is given these flags.
        m_SeqShotFlags |= SHOT_LOB;
        Trace(5, TRACE_PLAYER, "Lobbing: Speed=%f, mva=%f\n", (double)speed, (double)a);
    } else if (ball->GetShotType() == bst_MISS) {
        speed += 15.0f;
        Trace(5, TRACE_PLAYER, "Returing a miss. Punish Speed=%f\n", (double)speed);
    } else {
        if (depth < 0.55f) {
            // Depth 0.55 is 7.7 from the net. At 2.8 the depth is 0.2, which raises the limit by
            // 12.25 degrees and takes 5.25 off the speed.
            speed = std::fmin(speed, 48.0f);
            a += (0.55f - depth) * 35.0f;
            speed -= (0.55f - depth) * 15.0f;
            Trace(5, TRACE_PLAYER, "Net shot: Speed=%f, mva=%f\n", (double)speed, (double)a);
        }
        if (m_SeqShotFlags & (SHOT_VOLLEY | SHOT_BODY)) {
            // Volleys and body shots lose up to 8 degrees with distance from the net, and more if
            // still steep and fast, but keep at least 5.
            a -= std::fmin(z * 0.65f, 8.0f);
            if (a > 30.0f && speed > 40.0f)
                a -= (speed - 40.0f) * 2.0f;
            a = std::fmax(a, 5.0f);
        } else if (!(m_SeqShotFlags & (SHOT_DROP | SHOT_BODY | SHOT_RUNNING))) {
            a -= std::fmin(z * 0.35f, 4.0f);
            a = std::fmax(a, 5.0f);
        }
        int difficulty = Match().GetDifficulty();
        if (difficulty == 1)
            a *= 1.15f;
        else if (difficulty == 2)
            a *= 1.07f;
        // This cap comes after the easier levels' increase: at difficulty 1 a limit of 8 becomes
        // 9.2, while 9 becomes 10.35 and is cut to 10.
        a = std::fmin(a, 10.0f);
        Trace(5, TRACE_PLAYER, "Diff lev adjust Speed=%f, mva=%f\n", (double)speed, (double)a);
    }
    // Added after the caps, so a long exchange can pass them: ten shots add 2.
    return speed + 0.2f * (float)ball->GetShotCount();
}

// Takes speed from depth and button pressure, lets the ball's solver find an elevation, then tries
// the flight and corrects it a limited number of times. It also changes the spin members, which
// ReturnBall passes to the launch afterwards.
float CPlayer::HumanReturnSpeed(CBall *ball, const CShotRecord &row, bool weak, float *elevation, int *type)
{
    float depth = std::fabs(m_Position.z) / 14.0f > 1.0f ? 1.0f : std::fabs(m_Position.z) / 14.0f;
    float pressure = m_ShotPressure / 255.0f * Attr(m_pPlayerInfo, ATTR_POWER);
    // With a power attribute of 1 this runs from 11.25 at the net without pressure to 81.25 at
    // full depth and a pressure of 255.
    float speed = (depth + 0.75f) * 15.0f + pressure * 55.0f;
    float a = row.m_Values[SHOT_MAXIMUM_VERTICAL_ANGLE];
    Match().SetLastShotFlags(m_SeqShotFlags);
    if (m_ShotKind == 2) {
        speed = pressure * 10.0f + 45.0f;
        // Inside a quarter of the court length from the net the speed falls by up to 15; halfway
        // into that zone it loses 7.5.
        float q = gc_Court.GetCourtLength() / 4.0f;
        if (std::fabs(m_Position.z) < q && q > 0.0f)
            speed -= (q - std::fabs(m_Position.z)) / q * 10.0f * 1.5f;
    }
    if (!weak && ball->GetShotType() == bst_MISS) {
        speed += 15.0f;
        if (m_ShotKind == 2) {
            m_ShotSpin = (pressure * 0.75f + 0.75f) * 35.0f;
            Trace(5, TRACE_PLAYER, "Spin B = %f\n", (double)m_ShotSpin);
        }
    }
    if (!weak && m_ShotKind != 2 && m_ShotSpinAxis > 45.0f) {
        // Pressure can raise the spin up to fourfold at a pressure value of 1, but not past 25.
        m_ShotSpin = std::fmin(m_ShotSpin * (pressure * 3.0f + 1.0f), 25.0f);
        Trace(5, TRACE_PLAYER, "Spin C = %f, %f\n", (double)m_ShotSpin, (double)pressure);
    }
    float e = 0.0f;
    if (m_SeqShotFlags & SHOT_SMASH) {
        speed = std::fmin(speed * (Match().IsSingles() ? 2.0f : 1.8f) * 1.15f, 130.0f);
        a = 2.5f;
        *type = bst_SMASH;
        Trace(5, TRACE_PLAYER, "SMASH. ORIGINAL ANGLE = %f\n", (double)e);
        Trace(5, TRACE_PLAYER, "SMASH. NEW ANGLE = %f\n", (double)Clamp(e, -18.0f, a));
    }
    if (weak) {
        // A weak return floats back whatever was asked.
        *type = bst_MISS;
        *elevation = 35.0f;
        // The spin goes into the members because ReturnBall launches with them. Returning here
        // skips the solver and the trials, and the type set above replaces a smash.
        m_ShotKind = 1;
        m_ShotSpin = 5.0f;
        m_ShotSpinAxis = 180.0f;
        return 20.0f;
    }
    speed += 0.2f * (float)ball->GetShotCount();
    ball->CalculateShotToTarget((int)m_SeqShotFlags, &speed, &e, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, a, false);
    e = std::fmin(e, a);
    // The solver's answer is made slightly slower and flatter before the first trial, so the
    // corrections start from this reduced shot.
    speed -= 1.5f;
    e -= 0.35f;

    float x = 0.0f, z = 0.0f;
    bool net = false, out = false;
    ball->CalculateReturnBallPosition(e, speed, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, &x, &z, &net, &out);
    float p = GetShotPower(), d = GetPlayerHost().GetDifficultyFactor();
    // The product d * p takes trials away: 0 leaves 7, 0.5 leaves 4 after truncation, 1 leaves 2.
    // Difficulty 1 adds 3. A result of zero or less means no correction.
    int tries = (int)(7.0f - 5.0f * d * p) + (Match().GetDifficulty() == 1 ? 3 : 0);
    bool smash = (m_SeqShotFlags & SHOT_SMASH) != 0;
    float angleStep = 1.5f * p * (smash ? 2.0f : 1.0f), speedStep = (3.5f - d) * p * (smash ? 5.0f : 1.0f);
    while (tries > 0 && (net || out)) {
        // A net hit is cured first by raising the elevation. Otherwise the side where the ball
        // landed decides: on the hitter's own half it needs more speed, beyond the net less.
        if (net)
            e += angleStep;
        else
            speed += ((m_CourtEnd == ceBOTTOM) == (z > 0.0f)) ? speedStep : -speedStep;
        ball->CalculateReturnBallPosition(e, speed, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, &x, &z, &net, &out);
        tries--;
    }
    *elevation = e;
    // When the trials run out the last values are used as they are, so a human's shot can still go
    // into the net or out.
    return speed;
}

// Plays the contact in a fixed order: read the incoming ball, adjust a copy of the row, move the
// ball to the racket, choose target and speed, launch, then settle state and score. It returns
// without launching if there is no ball, the player is on the other side of the net from it, or
// the sequence has no row.
void CPlayer::ReturnBall()
{
    ShotTrace("RB. RETURNING BALL!!!\n");
    CBall *ball = Match().GetBall();
    if (ball == nullptr)
        return;
    float bz = ball->GetPositionZ();
    if ((bz > 0.0f && m_Position.z < 0.0f) || (bz <= 0.0f && m_Position.z > 0.0f)) {
        ShotTrace("OH BUGGER, WE ARE TRYING TO RETURN THE BALL WHEN WE ARE ON THE WRONG SIDE!!\n");
        return;
    }
    // Must be read before m_HitPressTime is cleared further down.
    float swingTime = ball->GetFlightTime() - m_HitPressTime;
    SetFlag(bHitTheBallPressed, false);
    m_TimeToContact = 0.0f;
    float ballSpeed = Length(*ball->GetVelocity());
    CSequenceData *current = GetSequenceData(m_CurrentSeq);
    bool dive = current != nullptr && ((uint32_t)current->m_Flags & SHOT_DIVE) != 0;
    bool weak = IsWeakReturn(ball, swingTime, dive);
    const CShotRecord *found = FindShotTableRow(m_CurrentSeq);
    if (found == nullptr) {
        ShotTrace("******* THIS SHOT (%s) DOES NOT EXIST, WHAT DO I DO!!!!!!!!! ********\n", GetSeqName(m_CurrentSeq));
        return;
    }
    // A copy, so the adjustments below do not pile up in the shared table from shot to shot.
    CShotRecord row = *found;
    float *v = row.m_Values;
    bool computer = IsComputerControlled();
    if (computer) {
        float d = GetPlayerHost().GetDifficultyFactor() * 0.4f;
        // An unbounced ball taken near the net gets fixed volley numbers in place of the row's.
        // The difficulty and power bonuses below are still added to them.
        if (ball->GetBounceCount() == 0 && std::fabs(m_Position.z) < 6.5f) {
            v[SHOT_POWER_INCREASE_BACK] = 2.9f;
            v[SHOT_POWER_INCREASE_FRONT] = 2.0f;
            v[SHOT_MINIMUM_SPEED] = 25.0f;
            v[SHOT_MAXIMUM_SPEED] = 35.5f;
            v[SHOT_MAXIMUM_VERTICAL_ANGLE] = 25.0f;
            Trace(5, TRACE_PLAYER, "Turning this shot into a volley\n");
        }
        v[SHOT_MINIMUM_SPEED] += 5.0f * d;
        v[SHOT_MAXIMUM_SPEED] += 10.0f * d;
        v[SHOT_POWER_INCREASE_BACK] += d;
        v[SHOT_POWER_INCREASE_FRONT] += 0.5f * d;
    }
    float p = GetShotPower();
    // These four speed values matter to the computer's path; the human methods read just the
    // angles from the row.
    v[SHOT_MINIMUM_SPEED] += 2.0f * p;
    v[SHOT_MAXIMUM_SPEED] += 5.0f * p;
    v[SHOT_POWER_INCREASE_BACK] += 0.75f * p;
    v[SHOT_POWER_INCREASE_FRONT] += 0.25f * p;

    RwV3d racket = m_Position;
    GetRacketCentre(&racket);
    const RwV3d bp = *ball->GetPosition();
    // The ball keeps its x, takes the racket's z and moves halfway to its height. The contact
    // point is read after this, so the shot is aimed from the moved ball.
    ball->SetPosition(bp.x, (bp.y + racket.y) * 0.5f, racket.z);
    RwV3d contact = *ball->GetPosition();
    // A serve may not be taken before its bounce; a doubles net player may not take it at all.
    bool illegal = (ball->GetShotCount() == 0 && ball->GetBounceCount() == 0) ||
                   (Match().GetRallyCount() == 0 && TestFlag(bNetPlayer));
    if (Match().GetRallyCount() == 0 && TestFlag(bNetPlayer))
        GetPlayerHost().CommentatorEvent(1, 2);

    bool lob = false;
    int type = bst_NORMAL;
    float speed = 0.0f, e = 0.0f;
    if (computer) {
        float tx = 0.0f, tz = m_CourtEnd == ceTOP ? 7.5f : -7.5f;
        CTeam *opponents = m_pTeam != nullptr ? m_pTeam->GetOpponentTeam() : nullptr;
        if (GetShotStrategy() != nullptr)
            GetShotStrategy()->UpdateSkill(this);
        if (ball->GetShotType() != bst_SMASH && ball->GetFlightTime() >= 0.35f) {
            if (GetShotStrategy() == nullptr ||
                !GetShotStrategy()->GetReturnTarget(this, &m_SeqShotFlags, row, opponents, &tx, &tz, &lob)) {
                // Restores the default, so nothing a declining strategy wrote to the target is
                // used.
                tx = 0.0f;
                tz = m_CourtEnd == ceTOP ? 7.5f : -7.5f;
            }
            Trace(5, TRACE_PLAYER, "AI Calculated hit pos X=%f, Z=%f, Lob=%d\n", (double)tx, (double)tz, lob ? 1 : 0);
        }
        RwV3d next = m_Position;
        if (GetShotStrategy() == nullptr || !GetShotStrategy()->GetMovePosition(this, &next))
            next = m_Position;
        m_AI_Destination = next;
        gc_Court.SetBallTargetMarker(tx, tz);
        ball->SetTargetPosition(tx, tz);
        ball->SetBallDirectionRads(std::atan2(tz - contact.z, tx - contact.x));
        if (contact.y > 0.4f && contact.y < 0.8f) {
            // The spin has to be settled before the solver below, which works with it.
            m_ShotSpinAxis = 180.0f;
            m_ShotSpin = 20.0f;
            Trace(5, TRACE_PLAYER, "Spin A = 20.0f\n");
        }
        float a = v[SHOT_MAXIMUM_VERTICAL_ANGLE];
        speed = ComputerReturnSpeed(ball, row, ballSpeed, lob, &a, &type);
        ball->CalculateShotToTarget((int)m_SeqShotFlags, &speed, &e, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, a,
                                    Match().GetDifficultyLevel() == 3);
    } else {
        RwV3d d = HumanReturnTarget(row, swingTime, contact, weak);
        float len = std::sqrt(d.x * d.x + d.z * d.z);
        ball->SetTargetPosition(m_ShotTarget.x, m_ShotTarget.z);
        // A target straight above the contact point has no horizontal direction; the test avoids
        // dividing by zero.
        if (len > 0.0f)
            ball->SetBallDirectionXZ(d.x / len, d.z / len);
        speed = HumanReturnSpeed(ball, row, weak, &e, &type);
    }

    // Cleared once the speed methods and the solver have used the flags; moving this up would hide
    // smashes, volleys and lobs from them.
    m_SeqShotFlags = 0;
    m_HitPressTime = 0.0f;
    SetFlag(bSearchingForShot, false);
    SetFlag(bShotSelected, false);
    SetFlag(bMoving, false);
    Trace(5, TRACE_PLAYER, "Returning ball vangle=%f, speed=%f, pressure=%d, spin=%f\n", (double)e, (double)speed,
          (int)m_ShotPressure, (double)m_ShotSpin);
    ball->ReturnBall(m_PlayerNumber, e, speed, m_ShotSpin, m_ShotSpinAxis, m_CourtEnd, type);
    if (m_pTeam != nullptr)
        m_pTeam->SetLastShotSpeed(speed);
    Match().CountRallyShot();
    HitEffects(speed, false);
    // The fault was decided from the counts before the launch and CountRallyShot. The stroke is
    // still played, and the point is closed only outside a replay.
    if (illegal) {
        IPlayerHost &host = GetPlayerHost();
        host.PlaySampleDelayed(13, 0.1f, 6, 64, -2.0f, -1);
        host.RecordMatchEvent(0, -16, 0, 0, 0, 400, 1.5f);
        if (!host.IsReplayPlaying())
            Match().PointFinished(m_PlayerNumber, 0, 0.3f);
    }
    EnterRally();
    Trace(5, TRACE_PLAYER, "Calling SetState:psSWINGINGRACKET 3\n");
    SetState(psSWINGINGRACKET);
    CPlayer *partner = Match().IsSingles() ? nullptr : GetPartner();
    if (partner != nullptr && partner->m_State == psHITTING)
        partner->SetState(psWAITING);
    if (computer)
        AIReturnToPosition(m_AI_Destination.x, m_AI_Destination.z);
}
