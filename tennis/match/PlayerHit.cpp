// The hit: at the racket's contact the serve (HitBall) or a rally shot
// (ReturnBall) decides the ball's new flight from the shot table's row, the
// roster's ratings and the court's surface, the human's aim and pressure or
// the computer's strategy, and hands it to the ball's solvers; then the hit
// sound, the rumble, the overlay's hit effect and the swing.
#include "Player.h"

#include "Angles.h"
#include "Court.h"
#include "GameRand.h"
#include "GameState.h"
#include "Pad.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "ShotStrategy.h"
#include "SoundManager.h"
#include "Team.h"
#include "trace.h"

#include <cmath>

namespace {

// Stays null until SetShotStrategy installs one; ServeTarget then uses its built-in point.
IShotStrategy *s_pStrategy = nullptr;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Without a roster record the rating is 1.0, which leaves a product unchanged.
float Attr(const CPlayerInfo *info, int a) { return info != nullptr ? info->m_Attributes[a] : 1.0f; }

} // namespace

// Only the pointer is kept and nothing here deletes it, so the strategy must outlive its use or be
// replaced by null first.
void SetShotStrategy(IShotStrategy *strategy) { s_pStrategy = strategy; }
IShotStrategy *GetShotStrategy() { return s_pStrategy; }

void IPlayerHost::Play3DSample(int id, const RwV3d &at, int channel, float volume, int frequency)
{
    gc_Sound.Play3DSample(id, at.x, at.y, at.z, channel, volume, frequency);
}

void IPlayerHost::PlaySampleDelayed(int id, float delay, int channel, int level, float pan, int frequency)
{
    gc_Sound.PlaySampleDelayed(id, delay, channel, level, pan, frequency);
}

void IPlayerHost::StartVibration(CPad *pad, int motor, int strength, int duration)
{
    if (pad != nullptr)
        pad->StartVibration(motor, strength, duration);
}

CShotRecord *CPlayer::FindShotTableRow(int seq)
{
    // The table is walked without a count and ends at the row whose m_Seq is -1, so that row must
    // exist. The match is tested before the end, so asking for -1 yields the end row, not null.
    for (CShotRecord *row = gc_ShotTable;; row++) {
        if (row->m_Seq == seq)
            return row;
        if (row->m_Seq == -1)
            return nullptr;
    }
}

// Multiplies the ratings that apply to the flags. A topspin forehand volley on grass in singles
// gives forehand x topspin x volley x grass. Forehand is tested before backhand and topspin before
// slice; with neither spin the flat rating counts.
float CPlayer::GetShotPower()
{
    // The flags of the shot before this one: the return sets them only later.
    uint32_t f = Match().GetLastShotFlags();
    const CPlayerInfo *r = m_pPlayerInfo;
    if (r == nullptr)
        return 1.0f;
    float p = (f & SHOT_FOREHAND) ? r->m_Attributes[ATTR_FOREHAND]
              : (f & SHOT_BACKHAND) ? r->m_Attributes[ATTR_BACKHAND]
                                    : 1.0f;
    if (f & SHOT_SMASH)
        p *= r->m_Attributes[ATTR_SMASH];
    if (f & SHOT_LOB)
        p *= r->m_Attributes[ATTR_LOB];
    p *= (f & SHOT_TOPSPIN) ? r->m_Attributes[ATTR_TOPSPIN]
         : (f & SHOT_SLICE) ? r->m_Attributes[ATTR_SLICE]
                            : r->m_Attributes[ATTR_FLAT];
    if (f & SHOT_VOLLEY)
        p *= r->m_Attributes[ATTR_VOLLEY];
    if (f & SHOT_DROP)
        p *= r->m_Attributes[ATTR_DROPSHOT];
    switch (gc_Court.GetSurface()) {
    case 1: p *= r->m_Attributes[ATTR_CLAY]; break;
    case 2: p *= r->m_Attributes[ATTR_GRASS]; break;
    case 4: p *= r->m_Attributes[ATTR_HARD]; break;
    case 8: p *= r->m_Attributes[ATTR_CARPET]; break;
    default: break;
    }
    if (!Match().IsSingles())
        p *= r->m_Attributes[ATTR_DOUBLES];
    return p;
}

void CPlayer::ServeGruntAndPartner()
{
    if (!TestFlag(bServeGrunt)) {
        // The level is cut to a whole number, then held to 10-25: a serve speed of 100 gives 18
        // and a volume of 0.288, while 133 gives 27, held to 25, and a volume of 0.4.
        float level = Clamp((float)(int)((m_ServeSpeed - 40.0f) * 0.3f), 10.0f, 25.0f);
        GetPlayerHost().Play3DSample(38 + (int)(GameRand() % 10), m_Position, 1, level / 25.0f * 0.4f, 22050);
        SetFlag(bServeGrunt, true);
    }
    CPlayer *partner = Match().IsSingles() ? nullptr : GetPartner();
    // A partner in another state or sequence is left alone, so this cannot break into a movement
    // already under way.
    if (partner != nullptr && partner->m_State == psWAITING) {
        if (partner->m_CurrentSeq == seqDUCK)
            partner->SetSeq(seqUPFROMDUCK, 0.0f, 1.5f, -1.0f, 0.0f, 0.0f);
        else if (partner->m_CurrentSeq == seqCROUCH)
            partner->SetSeq(seqSWAY, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
    }
}

RwV3d CPlayer::ServeTarget(const RwV3d &racket)
{
    (void)racket;
    // An x of exactly 0 counts as no target chosen and falls through to the default.
    if (IsHumanControlled() && m_ShotTarget.x != 0.0f)
        return RwV3d{m_ShotTarget.x + m_AimOffset.x, 0.0f, m_ShotTarget.z + m_AimOffset.z};
    // The default: the far service box's outer half, in the server's frame.
    float x = 2.05f, z = 4.0f;
    if (IsComputerControlled() && s_pStrategy != nullptr)
        s_pStrategy->GetServeTarget(this, m_pTeam != nullptr ? m_pTeam->GetOpponentTeam() : nullptr, &x, &z);
    // The default or the strategy's answer is mirrored into court coordinates, first for the end,
    // then for the side. At the bottom end with side 1, (2.05, 4) becomes (-2.05, -4) and then
    // (2.05, -4).
    if (m_CourtEnd == ceBOTTOM) {
        x = -x;
        z = -z;
    }
    if (m_ServeSide == 1)
        x = -x;
    return RwV3d{x, 0.0f, z};
}

void CPlayer::HitBall()
{
    CBall *ball = Match().GetBall();
    if (ball == nullptr)
        return;
    RwV3d racket = m_Position;
    GetRacketCentre(&racket);
    // The ball goes to the contact point before the launch, since the target direction is measured
    // from there and HitEffects later reads the ball's position.
    ball->SetPosition(racket.x, racket.y, racket.z);
    CPlayer *receiver = dynamic_cast<CPlayer *>(Match().GetReceiver());
    // The comparison is exact: only a serve at precisely the roster's m_ServeSpeed sets the
    // stumble, and anything else clears it.
    if (receiver != nullptr)
        receiver->SetWillStumble(m_pPlayerInfo != nullptr && m_ServeSpeed == (float)m_pPlayerInfo->m_ServeSpeed);
    ServeGruntAndPartner();

    RwV3d target = ServeTarget(racket);
    float dx = target.x - racket.x, dz = target.z - racket.z;
    float len = std::sqrt(dx * dx + dz * dz);
    // A target straight at the racket has no direction, and dividing by its zero length must be
    // avoided.
    if (len > 0.0f)
        ball->SetBallDirectionXZ(dx / len, dz / len);
    if (IsComputerControlled()) {
        CPlayer *partner = Match().IsSingles() ? nullptr : GetPartner();
        // In doubles the computer's server recovers 1.2 to the side away from the partner; in
        // singles it heads for the middle.
        float x = partner == nullptr ? 0.0f : partner->m_Position.x > m_Position.x ? -1.2f : 1.2f;
        AIReturnToPosition(x, m_CourtEnd == ceBOTTOM ? 13.0f : -13.0f);
    }
    float s = m_ServeSpeed / 133.0f;
    float spin = 0.0f, axis = 180.0f;
    // For kinds 2 to 4 the axis tilts with speed: kind 3 gives 150 degrees at 133 and 165 at 66.5.
    switch (m_ShotKind) {
    case 1: spin = 5.0f; axis = 180.0f; break;
    case 2: spin = 17.5f; axis = 180.0f - 20.0f * s; break;
    case 3: spin = 30.0f; axis = 180.0f - 30.0f * s; break;
    case 4: spin = 4.0f; axis = -40.0f * s; break;
    default: break;
    }
    // The solver gets the addresses of these locals and may change them for the launch, while the
    // team's record and HitEffects use the speed held before.
    float before = m_ServeSpeed, speed = m_ServeSpeed, angle = 0.0f;
    ball->EstimateServeSpeed(&speed, &angle, &spin, &axis, dx, dz, m_CourtEnd > 0 ? 1 : 0);
    Trace(5, TRACE_PLAYER, "Speed = %3.3f; Angle = %3.3f\n", (double)speed, (double)angle);
    ball->SetScale(true);
    ball->Launch(m_PlayerNumber, angle - 0.025f, speed, spin, axis, m_CourtEnd, m_ServeSide, 0.0f, bst_SERVE);
    m_ServeSpeed = before;
    if (m_pTeam != nullptr)
        m_pTeam->SetLastShotSpeed(before);

    SetFlag(bHitTheBallPressed, false);
    Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 3\n");
    SetFlag(bShotSelected, false);
    SetFlag(bSearchingForShot, false);
    SetFlag(bMoving, false);
    m_HitPressTime = 0.0f;
    Match().ClearRallyCount();
    // GetShotPower reads these flags when the next shot is rated.
    Match().SetLastShotFlags(SHOT_SERVE);
    HitEffects(m_ServeSpeed, true);
    EnterRally();
    Trace(5, TRACE_PLAYER, "Calling SetState:psSWINGINGRACKET 2\n");
    SetState(psSWINGINGRACKET);
    m_SwingTimeout = 0.25f;
    m_ServePower = 0.0f;
}

void CPlayer::HitEffects(float speed, bool serve)
{
    CBall *ball = Match().GetBall();
    RwV3d p = ball != nullptr ? *ball->GetPosition() : m_Position;
    // The sound is placed at the ball's court position shifted by the court's centre.
    m_HitPosition = RwV3d{p.x + gc_Court.GetCentreX(), p.y + gc_Court.GetCentreY(), p.z + gc_Court.GetCentreZ()};
    if (speed > (serve ? 100.0f : 40.0f))
        m_HitEffectFrames = 13;
    IPlayerHost &host = GetPlayerHost();
    if (serve) {
        // Pitch rises with speed: 100 gives 26000. A value outside the range is only reported; the
        // sample still plays with it.
        int frequency = (int)(m_ServeSpeed * 80.0f + 18000.0f);
        if (frequency < 18000 || frequency > 44100)
            DebugPrint("AUDIO FREQUENCY ERROR!!!\n");
        host.Play3DSample(3 + (int)(GameRand() % 8), m_HitPosition, -1, 1.0f, frequency);
        if (m_pPad != nullptr && !TestFlag(bAutoServe)) {
            int u = (int)Clamp((float)(int)((m_ServeSpeed - 40.0f) * 0.3f), 10.0f, 25.0f);
            host.StartVibration(m_pPad, 1, u * 10 + 95, u / 2);
            if (m_ServeSpeed > 20.0f)
                host.StartVibration(m_pPad, 0, 255, u / 2);
        }
        // Cleared after the rumble test, so an automatic serve silences the rumble for that serve
        // alone.
        SetFlag(bAutoServe, false);
        return;
    }
    int id = 3 + (int)(GameRand() % 7);
    int frequency = 17000 + (int)(GameRand() % 10) * 1000;
    host.Play3DSample(id, m_HitPosition, -1, 1.0f, frequency);
    if (m_pPad != nullptr) {
        // Half pressure (127.5) with a rating of 1.0 gives 159; a rating above 1.0 cannot push the
        // strength past 255.
        float pressure = m_ShotPressure / 255.0f * Attr(m_pPlayerInfo, ATTR_POWER);
        int strength = (int)Clamp((float)(int)(pressure * 191.0f + 64.0f), 64.0f, 255.0f);
        host.StartVibration(m_pPad, 1, strength, 5);
    }
}

bool CPlayer::IsWeakReturn(CBall *ball, float swingTime, bool dive) const
{
    if (IsComputerControlled())
        return false;
    // Stays 0 unless the ball is a serve, so the speed test cannot fire in a rally: the limit
    // below is above 6 even at the net.
    float v = 0.0f;
    if (ball->GetShotType() == bst_SERVE) {
        const RwV3d *vel = ball->GetVelocity();
        v = std::sqrt(vel->x * vel->x + vel->y * vel->y + vel->z * vel->z);
        if (m_ShotKind == 2)
            v *= 0.85f;
    }
    // The serve speed a player can handle grows with distance from the net: 14 at z 6.495 and 20
    // at z 11.98.
    float limit = (std::fabs(m_Position.z) - 6.495f) / 5.485f * 6.0f + 14.0f;
    return dive || swingTime < 0.15f || ball->GetShotType() == bst_SMASH || v >= limit;
}
