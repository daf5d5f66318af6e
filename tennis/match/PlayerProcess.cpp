// The player's frame: the animation, the serve and swing timers, a computer
// player's reactions, the racket meeting the ball, foot effects, indicators
// and where a player may stand; then the position constraints against the
// partner and the officials, and the shot button's pressure.
#include "Player.h"

#include "CharFile.h"
#include "BallBoy.h"
#include "Court.h"
#include "LineJudge.h"
#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cmath>

namespace {

constexpr float kFootLift = 0.04f;     // a foot below this is on the ground (dust)
constexpr float kFootStep = 0.1f;      // and below this for a footstep
constexpr float kDustMove = 0.14f;     // a foot dragged this far raises dust
// A foot must wait longer than this many frames before its next footstep counts.
constexpr unsigned int kStepFrames = 20;
constexpr float kCourtMinZ = 0.5f, kCourtMaxZ = 18.0f, kCourtMaxX = 7.9f;
constexpr float kHardLimitX = 6.9f;
constexpr float kPartnerGap = 0.9f;
constexpr float kOfficialGap = 1.0f;
constexpr float kInsideZ = 13.98f, kInsideX = 7.0325f;
// The marker's level moves in whole multiples of this.
constexpr float kMarkerStep = 0.05f;

bool InWindow(float t, float lo, float hi) { return t >= lo && t <= hi; }

// Pushes p out of a circle of radius r round c (horizontally); true when it was inside.
bool PushOut(RwV3d *p, float cx, float cz, float r)
{
    const float dx = p->x - cx, dz = p->z - cz;
    const float d2 = dx * dx + dz * dz;
    if (d2 > r * r)
        return false;
    const float d = std::sqrt(d2);
    // A point 0.5 from the centre of a circle of radius 1, at (0.3, 0.4), moves out along the same
    // line to (0.6, 0.8). At the exact centre there is no direction to follow and the division
    // would be by zero, so the push goes along x.
    if (d > 0.0f) {
        p->x = cx + dx * r / d;
        p->z = cz + dz * r / d;
    } else {
        p->x = cx + r;
    }
    return true;
}

} // namespace

// Asks the flight where it meets the player's own z, and reacts only if that moment is later than
// 0 and less than 0.3 m to either side of him.
void CPlayer::ProcessBallAtBody(CBall *ball)
{
    float x = 0.0f, y = 0.0f, t = 0.0f;
    if (ball->GetFlightPointAtZ(m_Position.z, &x, &y, &t) && t > 0.0f && std::fabs(x - m_Position.x) < 0.3f)
        ReactToBallAtBody(x, y, ball->GetHitter());
}

// In doubles, a ball struck by his own team or already chosen by the partner is dodged; otherwise
// the player tries a last-ditch shot. In singles the partner is null, so the shot is the only
// outcome.
void CPlayer::ReactToBallAtBody(float x, float y, int hitter)
{
    CPlayer *partner = IsDoubles() ? GetPartner() : nullptr;
    const bool ownTeam = m_pTeam != nullptr && m_pTeam->HasPlayerNumber(hitter);
    if (partner != nullptr && (ownTeam || partner->IsShotSelected())) {
        // Out of the way of the partner's ball.
        int seq;
        // The 1.4 test must come before the 0.95 one or crouching would never be chosen. A ball at
        // 1.6 m gives a crouch, 1.2 m a duck, 0.3 m a jump and 0.7 m a side step, whose direction
        // is mirrored between the two ends.
        if (y < 0.5f)
            seq = seqJUMPUP;
        else if (y > 1.4f)
            seq = seqCROUCH;
        else if (y > 0.95f)
            seq = seqDUCK;
        else if ((m_CourtEnd == ceTOP && m_Position.x < x) || (m_CourtEnd == ceBOTTOM && m_Position.x >= x))
            seq = seqSTEPRIGHT;
        else
            seq = seqSTEPLEFT;
        SetSeq(seq, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        SetTargetRotation(m_ForwardAngle);
        return;
    }
    LastDitchShot(1, true);
    m_ShotKind = 1;
}

bool CPlayer::IsContactValid(const RwV3d &ball, const RwV3d &racket, const RwV3d &prevRacket)
{
    auto close = [&ball](const RwV3d &r) {
        const float dx = std::fabs(ball.x - r.x), dz = std::fabs(ball.z - r.z);
        return dx + dz <= 1.0f && dx <= 0.6f && dz <= 0.6f;
    };
    return close(racket) || close(prevRacket);
}

// Runs the serve power through a delay, a rise and, for a human player, a fall back to zero. Power
// is counted from a serve speed of 80, so it spans 0 to the player's own speed less 80.
void CPlayer::ProcessServeMeter(float dt)
{
    // An animation that was slowed down returns to full speed once it reaches the sequence's first
    // event.
    CAnimChannel *channel = GetCurrentAnimChannel();
    const CSequenceData *record = GetSequenceData(m_CurrentSeq);
    if (channel != nullptr && record != nullptr && channel->m_Speed < 1.0f &&
        record->m_EventTimes[0] + record->m_StartTime <= channel->GetAnimTime())
        SetAnimSpeed(1.0f);
    const float top = (m_pPlayerInfo != nullptr ? (float)m_pPlayerInfo->m_ServeSpeed : 80.0f) - 80.0f;
    // Nothing else moves until the delay has run out; that call sets the starting rate. A serve
    // speed of 186 gives a top of 106 and a rate of 2 per call.
    if (m_ServePowerDelay >= 0.0f) {
        m_ServePowerDelay -= dt;
        if (m_ServePowerDelay <= 0.0f)
            m_ServePowerRate = top / 53.0f;
        return;
    }
    // Only a rising meter accelerates; the negative rate of the fall stays constant.
    if (m_ServePowerRate > 0.0f)
        m_ServePowerRate += dt * m_ServePowerRate * 3.5f;
    m_ServePower += m_ServePowerRate;
    // A computer player's meter stops at the serve speed already chosen for him and never turns
    // back.
    if (IsComputerControlled()) {
        if (m_ServeSpeed - 80.0f <= m_ServePower)
            m_ServePowerRate = 0.0f;
    } else if (m_ServePower >= top && m_ServePowerRate > 0.0f) {
        m_ServePower = top;
        // Turns the meter round at the top and empties it at three times the speed it had reached.
        // Requiring a positive rate keeps the turn from being applied twice.
        m_ServePowerRate *= -3.0f;
    } else if (m_ServePower <= 0.0f) {
        m_ServePower = 0.0f;
        m_ServePowerRate = 0.0f;
    }
}

// Must run before ProcessFootsteps in the same frame: m_FootDustPosition still holds the feet of
// the frame before, and that is what landing and dragging are measured against.
void CPlayer::ProcessClayDust()
{
    if (m_State == psWALKING || m_State == psBOUNCINGBALL)
        return;
    RwV3d feet[2] = {m_Position, m_Position};
    GetBone1024Position(&feet[0]);
    GetBone1078Position(&feet[1]);
    CCourt &court = gc_Court;
    const bool serving = m_CurrentSeq >= seqSERVE && m_CurrentSeq <= seqSERVE4;
    if (serving) {
        const float t = GetCurrentTime();
        // Times within the serve sequence: both feet raise dust in these two windows, the first
        // foot alone in the one below.
        if (InWindow(t, 1.35f, 1.38f) || InWindow(t, 2.13f, 2.22f)) {
            court.EmitClayDust(feet[0].x, 0.0f, feet[0].z, 0.0f);
            court.EmitClayDust(feet[1].x, 0.0f, feet[1].z, 0.0f);
        } else if (InWindow(t, 1.73f, 1.76f)) {
            court.EmitClayDust(feet[0].x, 0.0f, feet[0].z, 0.0f);
        }
    }
    if (m_State == psRUNNING) {
        for (const RwV3d &foot : feet)
            if (foot.y >= 0.0f && foot.y < kFootLift)
                court.EmitClayDust(foot.x, 0.0f, foot.z, 0.0f);
    } else if (m_State == psHITTING) {
        if (feet[0].y < kFootLift) {
            const RwV3d &was = m_FootDustPosition[0];
            // The foot was in the air a frame ago and is down now, so it has just landed. A foot
            // already down raises dust only if dragged more than 0.14 m along x or z.
            if (was.y >= kFootLift) {
                court.EmitClayDust(feet[0].x, 0.0f, feet[0].z, 0.0f);
            } else if (std::fabs(feet[0].x - was.x) > kDustMove || std::fabs(feet[0].z - was.z) > kDustMove) {
                court.EmitClayDust(feet[0].x, 0.0f, feet[0].z, 0.0f);
                const RwV3d &was2 = m_FootDustPosition[1];
                if (std::fabs(feet[1].x - was2.x) > kDustMove || std::fabs(feet[1].z - was2.z) > kDustMove) {
                    court.EmitClayDust(feet[1].x, 0.0f, feet[1].z, 0.0f);
                    m_FootDustPosition[1] = feet[1];
                }
            }
        }
        if (feet[1].y < kFootLift)
            court.EmitClayDust(feet[1].x, 0.0f, feet[1].z, 0.0f);
    }
}

void CPlayer::ProcessRacketContact(CBall *ball)
{
    // The old position has to be saved before GetRacketCentre overwrites it, as IsContactValid
    // tests both.
    m_PrevRacketPosition = m_RacketPosition;
    GetRacketCentre(&m_RacketPosition);
    if (!AtPerfectShot(true))
        return;
    // The ball is this player's to return only when these two values agree; Process uses the same
    // test before leaving a passed ball to the partner.
    if (ball->GetHitFromBottom() != m_CourtEnd) {
        Trace(5, TRACE_PLAYER, "Calling SetState:psSWINGINGRACKET 4\n");
        SetState(psSWINGINGRACKET);
        return;
    }
    const RwV3d &b = *ball->GetPosition();
    // Opposite signs of z mean that the net lies between ball and player.
    if ((b.z < 0.0f) != (m_Position.z < 0.0f)) {
        Trace(5, TRACE_PLAYER, "HELP! %s wants to hit the ball but its on the other side of the court!\n", m_Name);
        return;
    }
    const bool valid = IsContactValid(b, m_RacketPosition, m_PrevRacketPosition);
    Trace(6, TRACE_PLAYER, "HITTING: ball (%.2f, %.2f, %.2f), racket (%.2f, %.2f, %.2f), before (%.2f, %.2f, %.2f)\n",
          (double)b.x, (double)b.y, (double)b.z, (double)m_RacketPosition.x, (double)m_RacketPosition.y,
          (double)m_RacketPosition.z, (double)m_PrevRacketPosition.x, (double)m_PrevRacketPosition.y,
          (double)m_PrevRacketPosition.z);
    Trace(5, TRACE_PLAYER, "HITTING: StillHitting=%d HTBP=%d!\n", valid ? 1 : 0, TestFlag(bHitTheBallPressed) ? 1 : 0);
    // A human player must still have bHitTheBallPressed set at the moment of contact; a computer
    // player needs only a valid contact.
    if (valid && (IsComputerControlled() || TestFlag(bHitTheBallPressed)))
        ReturnBall();
}

void CPlayer::ProcessFootsteps()
{
    RwV3d feet[2] = {m_Position, m_Position};
    GetBone1024Position(&feet[0]);
    GetBone1078Position(&feet[1]);
    IPlayerHost &host = GetPlayerHost();
    const unsigned int frame = host.GetFrameCount();
    for (int i = 0; i < 2; i++) {
        // A step is a foot coming down through 0.1 m since the last frame. The unsigned
        // subtraction stays right when the frame counter wraps. After a step at frame 100, frame
        // 120 is too soon and 121 counts.
        if (feet[i].y <= kFootStep && m_FootDustPosition[i].y >= kFootStep &&
            frame - (unsigned int)m_FootScuffFrame[i] > kStepFrames) {
            gc_Court.AddScuffMark(&feet[i], 0);
            if (m_Mode == pmINRALLY) {
                // Stays -1, and silent, on other surfaces and on clay in arenas of size 1 or less.
                // The scuff mark is left regardless.
                int sample = -1;
                if (gc_Court.GetSurface() == csHARD)
                    sample = 2;
                else if (gc_Court.GetSurface() == csCLAY && gc_Court.GetArenaSize() > 1)
                    sample = 52;
                if (sample >= 0)
                    host.Play3DSample(sample, feet[i], -1, 0.2f, (GameRand() & 1) ? 24000 : 21000);
            }
            m_FootScuffFrame[i] = (int)frame;
        }
        // Stored every frame, step or not, because the landing tests here and in ProcessClayDust
        // need the height from exactly one frame back.
        m_FootDustPosition[i] = feet[i];
    }
}

void CPlayer::ProcessPositionLimits()
{
    // Outside the end-of-match scene the player is held on his own half, from 0.5 to 18 m from the
    // net: -18 to -0.5 for the top end, 0.5 to 18 for the bottom.
    if (Match().GetEndOfMatchScene() == 0) {
        const float lo = m_CourtEnd == ceTOP ? -kCourtMaxZ : kCourtMinZ;
        const float hi = m_CourtEnd == ceTOP ? -kCourtMinZ : kCourtMaxZ;
        if (m_Position.z < lo)
            m_Position.z = lo;
        else if (m_Position.z > hi)
            m_Position.z = hi;
    }
    if (m_State != psNONE) {
        if (m_Position.x < -kCourtMaxX)
            m_Position.x = -kCourtMaxX;
        else if (m_Position.x > kCourtMaxX)
            m_Position.x = kCourtMaxX;
    }
    // While the player is stopping from a sideways run, both flags keep the values they had.
    if (!(m_State == psWAITING && (m_CurrentSeq == seqSTOPRUNLEFT || m_CurrentSeq == seqSTOPRUNRIGHT))) {
        SetFlag(bHardRight, m_Position.x >= kHardLimitX);
        SetFlag(bHardLeft, m_Position.x <= -kHardLimitX);
    }
}

void CPlayer::ProcessGroundMarker(CBall *ball)
{
    IPlayerHost &host = GetPlayerHost();
    // Controller numbers count from 1 here and the marker slots from 0, with -1 for no controller,
    // hence the subtraction.
    if (m_ControllerNumber == -1 || IsComputerControlled() || host.IsSplitScreen() || host.IsReplayPlaying() ||
        ball == nullptr || !host.HasIndicatorClump(m_ControllerNumber - 1))
        return;
    float target;
    if (TestFlag(bHitTheBallPressed))
        target = 1.25f;
    else if (ball->IsInPlay())
        target = Match().GetIndicators() ? 1.25f : 0.0f;
    else
        target = 1.75f;
    // Works in whole steps, rising by up to two per call and falling by one. With a target of 25,
    // step 10 goes to 12 and step 24 to 25 without overshooting; with a target of 0, step 10 goes
    // to 9.
    const int p = (int)(target / kMarkerStep);
    int q = (int)(m_StepLevel / kMarkerStep);
    if (p < q)
        q -= 1;
    else if (q < p)
        q = q + 2 < p ? q + 2 : p;
    m_StepLevel = (float)q * kMarkerStep;
    host.PlaceMarkerClump(m_ControllerNumber - 1, RwV3d{m_Position.x, 0.0f, m_Position.z}, m_StepLevel);
    m_MarkerPlaced = true;
}

// Order matters: the previous position is taken before the animation can move the player, contact
// is tested on the new pose, and the movement limits come last so that they see the final
// position.
void CPlayer::Process(float dt)
{
    // 1-2: the previous position, the run time and the smash run-up.
    m_PrevPosition = m_Position;
    const bool dashing = m_CurrentSeq == seqDASH || m_CurrentSeq == seqDASHLEFT || m_CurrentSeq == seqDASHRIGHT ||
                         m_CurrentSeq == seqRUNBACKWARDS;
    m_TimeRun = dashing ? m_TimeRun + dt : 0.0f;
    CBall *ball = Match().GetBall();
    if (m_HasSmashPosition) {
        // Climbs from 0 to 1 in 0.4 s and stays there; the smash is dropped once the flight
        // reaches m_SmashTime.
        m_SmashApproach += 2.5f * dt;
        if (m_SmashApproach > 1.0f)
            m_SmashApproach = 1.0f;
        if (ball == nullptr || ball->GetFlightTime() >= m_SmashTime)
            m_HasSmashPosition = 0;
    }
    // 3: the animation; nothing more without a playing channel.
    CAnimChar::Process(dt);
    const CAnimChannel *channel = GetCurrentAnimChannel();
    // Without a playing channel the timers below stand still too, among them the reaction delay
    // and the automatic serve.
    if (channel == nullptr || !channel->m_bActive)
        return;

    // 4-6: a computer player's reactions.
    if (m_MovingToStrategyPosition && IsComputerControlled() && ball != nullptr) {
        const RwV3d &b = *ball->GetPosition();
        const float dx = b.x - m_Position.x, dy = b.y - m_Position.y, dz = b.z - m_Position.z;
        // Squared distance, so this is within 1 m of the ball, height included.
        if (dx * dx + dy * dy + dz * dz < 1.0f) {
            Trace(5, TRACE_PLAYER, "Aborting repositing cause to close to the ball\n");
            SetState(psWAITING);
        }
    }
    m_ReactionDelay -= dt;
    if (m_ReactionDelay < 0.0f)
        m_ReactionDelay = 0.0f;
    if (IsComputerControlled() && m_State == psWAITING && !TestFlag(bShotSelected) && ball != nullptr)
        ProcessBallAtBody(ball);

    // 7-9: the automatic serve, the swing's timeout and the serve meter.
    IPlayerHost &host = GetPlayerHost();
    // A free camera holds the countdown. The timer is zeroed before StartHumanServe so that it
    // fires once. During the second half of the wait, the last 5 s of 10, the official is prompted
    // each frame.
    if (m_AutoServeTimer > 0.0f && !host.IsFreeCamera()) {
        m_AutoServeTimer -= dt;
        if (m_AutoServeTimer <= 0.0f) {
            m_AutoServeTimer = 0.0f;
            StartHumanServe(true);
        } else if (m_AutoServeTimer <= 0.5f * host.GetAutoServeTime()) {
            gc_Court.TriggerOfficialIdle();
        }
    }
    if (m_State == psSWINGINGRACKET) {
        m_SwingTimeout -= dt;
        if (m_SwingTimeout < 0.0f) {
            m_SwingTimeout = 0.0f;
            // A human player stays in the swing state with the timeout at 0; only a computer
            // player goes back to waiting here.
            if (IsComputerControlled())
                SetState(psWAITING);
        }
    }
    if (m_State == psSERVING)
        ProcessServeMeter(dt);

    // 10-12: dust, the run and the shot's timing, the serve's contact.
    if (!IsDoubles())
        ProcessClayDust();
    DoAIStuff(dt);
    if (m_Mode == pmSERVING && !TestFlag(bReadyToServe)) {
        // While a shot sequence plays, the hit waits for its perfect moment; with any other
        // sequence, or no record, the ball is struck at once.
        const CSequenceData *record = GetSequenceData(m_CurrentSeq);
        const bool pending = record != nullptr && record->m_type == AT_SHOT;
        if (!pending || AtPerfectShot(false))
            HitBall();
    }

    // 13: the swing's delay and the racket meeting the ball.
    if (ball != nullptr) {
        if (m_SwingDelay > 0.0f) {
            m_SwingDelay -= dt;
            if (m_SwingDelay <= 0.0f)
                SetFlag(bDoneCalculation, true);
        }
        if (m_State == psHITTING)
            ProcessRacketContact(ball);
    }

    // 14-17: indicator, hit effect, racket trail, grunt flag.
    if (Match().IsGameOnscreen() && (ball == nullptr || ball->IsInPlay() || m_Mode == pmSERVING)) {
        // The indicator shrinks away in a quarter of a second and grows back in half a second.
        m_IndicatorScale -= 4.0f * dt;
        if (m_IndicatorScale < 0.0f)
            m_IndicatorScale = 0.0f;
    } else {
        m_IndicatorScale += 2.0f * dt;
        if (m_IndicatorScale > 1.0f)
            m_IndicatorScale = 1.0f;
    }
    if (m_HitEffectFrames > 0)
        m_HitEffectFrames--;
    if (HasAtomics()) {
        // The trail is a ring: the index moves on and the oldest set of four racket points is
        // overwritten.
        m_RacketTrailIndex = (m_RacketTrailIndex + 1) % PLAYER_RACKET_TRAIL;
        RwV3d *trail = m_RacketTrail[m_RacketTrailIndex];
        GetRacketPoints(&trail[0], &trail[1], &trail[2], &trail[3]);
    }
    const CSequenceData *record = GetSequenceData(m_CurrentSeq);
    if (record == nullptr || record->m_type != AT_SHOT)
        SetFlag(bServeGrunt, false);

    // 18-19: footsteps, a ball already behind the player.
    if (!IsDoubles())
        ProcessFootsteps();
    // Comparing absolute z serves both ends alike: for a player 12 m from the net, the ball has
    // passed him once it is beyond 12.65 m.
    if (ball != nullptr && ball->IsInPlay() && ball->GetHitFromBottom() == m_CourtEnd &&
        std::fabs(m_Position.z) + 0.65f < std::fabs(ball->GetPositionZ()) && m_pTeam != nullptr)
        m_pTeam->AllowPartnerToHit(this);

    // 20-21: where the player may stand, the ground marker.
    ProcessPositionLimits();
    ProcessGroundMarker(ball);

    // 22-23: the run's acceleration and the rally's movement area.
    if (m_RunAcceleration > 0.0f && m_RunAcceleration < 1.0f) {
        if (m_State == psHITTING) {
            CancelRunAcceleration();
        } else {
            SetAnimSpeed(m_RunAcceleration);
            m_RunAcceleration += 1.75f * dt;
            if (m_RunAcceleration > 1.0f) {
                m_RunAcceleration = 1.0f;
                Trace(5, TRACE_PLAYER, "Finished run acceleration\n");
            }
        }
    }
    if (m_Mode == pmINRALLY) {
        // Each direction of movement has its own area test, so a player beyond an edge can still
        // walk back in. The axes are undone separately, which lets him slide along a limit instead
        // of sticking to it.
        const float dx = m_Position.x - m_PrevPosition.x, dz = m_Position.z - m_PrevPosition.z;
        if ((dx > 0.0f && !IsInsideArea(1)) || (dx < 0.0f && !IsInsideArea(2))) {
            m_Position.x = m_PrevPosition.x;
            Trace(5, TRACE_PLAYER, "Restoring position (x)\n");
        }
        if ((dz < 0.0f && !IsInsideArea(4)) || (dz > 0.0f && !IsInsideArea(8))) {
            m_Position.z = m_PrevPosition.z;
            Trace(5, TRACE_PLAYER, "Restoring position (z)\n");
        }
    }
}

// Moves the player out of his partner, then the officials, then the court's cylinders. Later
// pushes act on the position left by earlier ones.
void CPlayer::ResolveCollisions()
{
    CGameState &match = Match();
    CPlayer *partner = IsDoubles() ? GetPartner() : nullptr;
    if (partner != nullptr) {
        const float dx = m_Position.x - partner->m_Position.x, dz = m_Position.z - partner->m_Position.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // A player preparing to serve, or serving in a rally, is not pushed off his spot.
        const bool fixed = m_Mode == pmPREPARINGTOSERVE || (m_Mode == pmINRALLY && m_State == psSERVING);
        if (d < kPartnerGap && !fixed) {
            // Unit direction from partner to player, with x as the stand-by when both share one
            // point. Players 0.5 m apart end up 0.9 m apart, and the partner may then give way by
            // a further 0.05 m.
            const float ux = d > 0.0f ? dx / d : 1.0f, uz = d > 0.0f ? dz / d : 0.0f;
            m_Position.x = partner->m_Position.x + ux * kPartnerGap;
            m_Position.z = partner->m_Position.z + uz * kPartnerGap;
            IPlayerHost &host = GetPlayerHost();
            if (partner->m_Mode == pmINRALLY || host.IsSplitScreen()) {
                partner->m_Position.x -= ux * 0.05f;
                partner->m_Position.z -= uz * 0.05f;
            }
            if (!host.IsSplitScreen())
                host.CommentatorEvent(1, 0x8000000);
        }
    }
    CCourt &court = gc_Court;
    const bool ourSide = m_Position.z < 0.0f;
    // Line judges are checked only beyond 14 m from the net and ball boys only within 2.5 m of it,
    // in both cases just those on the player's half.
    if (std::fabs(m_Position.z) > 14.0f) {
        for (int i = 0; i < court.GetNumLineJudges(); i++) {
            CLineJudge *judge = court.GetLineJudge(i);
            if (judge == nullptr)
                continue;
            const RwV3d &j = *judge->GetPosition();
            if ((j.z < 0.0f) == ourSide)
                PushOut(&m_Position, j.x, j.z, kOfficialGap);
        }
    }
    if (std::fabs(m_Position.z) < 2.5f) {
        for (int i = 0; i < court.GetNumBallBoys(); i++) {
            CBallBoy *boy = court.GetBallBoy(i);
            if (boy == nullptr)
                continue;
            const RwV3d &j = *boy->GetPosition();
            if ((j.z < 0.0f) == ourSide)
                PushOut(&m_Position, j.x, j.z, kOfficialGap);
        }
    }
    const bool outside = std::fabs(m_Position.z) > kInsideZ || std::fabs(m_Position.x) > kInsideX;
    // Chooses which cylinders apply: those with inside equal to 0 when this is true, the others
    // when it is false.
    const bool outer = (!match.HaveEndsChanged() || match.GetScore().IsTieBreak()) && outside;
    for (int i = court.GetColCylinderCount() - 1; i >= 0; i--) {
        const ColCylinder *c = court.GetColCylinder(i);
        if (c == nullptr || (c->inside != 0.0f) == outer)
            continue;
        // The radius is widened by 0.5 or 0.7 m as clearance: a radius of 0.4 keeps an outer
        // player 0.9 m from the centre. The first cylinder that pushes ends the search.
        if (PushOut(&m_Position, c->x, c->z, c->radius + (outer ? 0.5f : 0.7f)))
            break;
    }
}

// Follows the button of the current shot kind: a rise is taken at once, a release is smoothed to 8
// per call. Letting go, or being computer-controlled, resets it to 0.
void CPlayer::UpdateShotPressure()
{
    if (IsComputerControlled() || !TestFlag(bHitTheBallPressed)) {
        m_ShotPressure = 0.0f;
        return;
    }
    int level;
    switch (m_ShotKind) {
    case 2: level = m_ControlMap.GetAction5State(false); break;
    case 3: level = m_ControlMap.GetAction6State(false); break;
    case 4: level = m_ControlMap.GetAction7State(false); break;
    default: level = m_ControlMap.GetAction4State(false); break;
    }
    if ((float)level >= m_ShotPressure - 8.0f) {
        m_ShotPressure = (float)level;
    } else {
        m_ShotPressure -= 8.0f;
        // From 12 with the button reading 0, the subtraction gives 4 and is raised to 8; on the
        // next call 0 is within 8 of that, so the pressure follows the button down to 0.
        if (m_ShotPressure < 8.0f)
            m_ShotPressure = 8.0f;
    }
}
