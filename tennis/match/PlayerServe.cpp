// Getting ready for a point and serving: where server, receiver and net
// player stand, the computer's serve speed, and the human serve's start by
// button or by its timer.
#include "Player.h"

#include "GameRand.h"
#include "GameState.h"
#include "PlayerHost.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cmath>

namespace {

// Also what ComputerServeSpeed falls back on when there is no roster entry or the ratings give no
// finite speed.
constexpr float kHumanServeSpeed = 80.0f; // mph
// Distances from the net at z = 0, without a sign; EndSign moves them to the player's own half, so
// a server at the top end stands at z = -12.45.
constexpr float kServeZ = 12.45f;
constexpr float kReceiveZ = 13.0f;
constexpr float kNetZ = 5.5f;

} // namespace

// The same side lies at opposite x for the two ends, because the players face each other: side 0
// gives +1 at the bottom end and -1 at the top.
int CPlayer::PlacementSign(int side) const
{
    if (m_CourtEnd == ceTOP)
        return side == 0 ? -1 : 1;
    return side == 1 ? -1 : 1;
}

// End sign: +1 at the bottom end, -1 at the top.
static float EndSign(int end) { return end == ceTOP ? -1.0f : 1.0f; }

// Draws a whole number k below a divisor and serves at 80 + base + step * k, capped at the
// roster's top speed. With power 1, serve 1, difficulty factor 0 and a top of 140, step is 1.25,
// base 20 and the divisor 41, so the draw runs from 100 to 150 and whatever exceeds 140 is cut to
// 140.
float CPlayer::ComputerServeSpeed(const CPlayerInfo *info, float difficultyFactor, bool secondServe)
{
    if (info == nullptr)
        return kHumanServeSpeed;
    float power = info->m_Attributes[ATTR_POWER];
    float serve = info->m_Attributes[ATTR_SERVE];
    float top = static_cast<float>(info->m_ServeSpeed);
    float step = 0.5f * power + 0.75f;
    float base = 30.0f * serve - 10.0f + 15.0f * difficultyFactor;
    float range = top - 80.0f;
    // A top speed under 133 still draws as if it were 133; the cap at the end uses the real one.
    if (range < 53.0f)
        range = 53.0f;
    // Takes four values off the draw, not 4 mph: the slowest serve stays the same, and at a step
    // of 1.25 the fastest draw drops by 5 mph.
    if (secondServe)
        range -= 4.0f;
    float spread = range + 1.0f - base;
    float speed;
    // Written as a negation so that a NaN spread lands here too. A spread below 1 would make the
    // divisor 0 and the remainder a division by zero.
    if (!(spread >= 1.0f)) {
        // Ratings that leave no range to draw from serve at the base speed.
        Trace(1, TRACE_PLAYER, "Serve speed: no range for %s (range %f, base %f), serving at the base speed\n",
              info->m_Name, (double)range, (double)base);
        speed = 80.0f + base;
    } else {
        // Beyond the generator's largest value every divisor draws alike.
        int divisor = spread > 65536.0f ? 65536 : static_cast<int>(spread);
        speed = 80.0f + base + step * static_cast<float>(GameRand() % divisor);
    }
    // An infinite or NaN power reaches the speed through step alone, so the spread test above does
    // not catch it.
    if (!std::isfinite(speed)) {
        Trace(1, TRACE_PLAYER, "Serve speed: ratings of %s give no speed, serving at %f\n", info->m_Name,
              (double)kHumanServeSpeed);
        speed = kHumanServeSpeed;
    }
    return speed < top ? speed : top;
}

// Moves the player at once instead of letting him run, so the caller must have filled in
// m_AI_Destination.
void CPlayer::PlaceAtDestination()
{
    SetFlag(bNotAttemptingBall, false);
    SetPosition(m_AI_Destination.x, m_AI_Destination.y, m_AI_Destination.z);
    if (m_State == psWAITING || m_State == psBOUNCINGBALL)
        m_ReadyPosition = m_Position;
    SetCurrentRotation(m_TargetRotation);
    Trace(5, TRACE_PLAYER, "HitTheBallPressed = false 8\n");
    // Drops input left from before the placement, so an old press does not count in the new point.
    SetFlag(bHitTheBallPressed | bHardLeft | bHardRight, false);
}

// Sets pmPREPARINGTOSERVE, which GetReadyToReceiveAtNet looks for in the partner; the server must
// therefore be made ready before the net player.
void CPlayer::GetReadyToServe(int side)
{
    Trace(5, TRACE_PLAYER, "CPlayer::GetReadyToServe() Entered\n");
    Trace(5, TRACE_PLAYER, "Player: Get Ready To Serve (%d)\n", side);
    Trace(5, TRACE_PLAYER, "\nGet Ready To Serve\n");
    SetFlag(bNetPlayer, false);
    m_ServeSide = side;
    float x = 2.0f;
    if (IsHumanControlled()) {
        m_AutoServeTimer = GetPlayerHost().GetAutoServeTime();
        SetFlag(bAutoServe, false);
    } else {
        // 1.0 up to just under 3.0 from the centre line, in steps of 1/512.
        x = 1.0f + static_cast<float>(GameRand() % 1024) / 512.0f;
    }
    m_AI_Destination = RwV3d{static_cast<float>(PlacementSign(side)) * x, 0.0f, kServeZ * EndSign(m_CourtEnd)};
    PlaceAtDestination();
    m_Mode = pmPREPARINGTOSERVE;
    // The computer already stands on its mark, so its arrival is reported here; a human's is
    // reported by StartHumanServe if he has left the mark.
    if (IsComputerControlled())
        ReachedTarget(false);
}

void CPlayer::GetReadyToReceive(int side)
{
    m_bServePressKept = false;
    Trace(5, TRACE_PLAYER, "CPlayer::GetReadyToReceive() Entered\n");
    Trace(5, TRACE_PLAYER, "Player: Get Ready To Receive (%d)\n", side);
    Trace(5, TRACE_PLAYER, "\nGet Ready To Receive\n");
    m_AutoServeTimer = 0.0f;
    SetFlag(bAutoServe | bNetPlayer, false);
    m_Mode = pmRECEIVING;
    // A computer receiver stands 3.0 to just under 4.5 from the centre line, a human at 2.0.
    float x = IsHumanControlled() ? 2.0f : 3.0f + static_cast<float>(GameRand() % 768) / 512.0f;
    m_AI_Destination = RwV3d{static_cast<float>(PlacementSign(side)) * x, 0.0f, kReceiveZ * EndSign(m_CourtEnd)};
    PlaceAtDestination();
}

void CPlayer::GetReadyToReceiveAtNet(int side)
{
    m_bServePressKept = false;
    Trace(5, TRACE_PLAYER, "CPlayer::GetReadyToReceiveAtNet() Entered\n");
    m_Mode = pmRECEIVING;
    SetFlag(bNetPlayer, true);
    m_AutoServeTimer = 0.0f;
    SetFlag(bAutoServe, false);
    float x = 3.0f;
    CPlayer *partner = GetPartner();
    // Beside a serving partner the computer varies its place from 0.0 to 3.9 in tenths; otherwise
    // it stands at 3.0.
    if (IsComputerControlled() && partner != nullptr && partner->GetMode() == pmPREPARINGTOSERVE)
        x = static_cast<float>(GameRand() % 40) / 10.0f;
    m_AI_Destination = RwV3d{static_cast<float>(PlacementSign(side)) * x, 0.0f, kNetZ * EndSign(m_CourtEnd)};
    PlaceAtDestination();
}

// For a human, PrepareServe enters psSERVING at once and clears bReadyToServe again; for the
// computer the flag stays set.
void CPlayer::Serve()
{
    Trace(5, TRACE_PLAYER, "CPlayer::Serve() Entered\n");
    SetFlag(bReadyToServe, true);
    m_OverlayFade = 0.0f;
    m_OverlayFadeIn = 1;
    m_Mode = pmSERVING;
    m_ShotKind = 0;
    // A computer server's bounce ends into the serve.
    if (IsHumanControlled())
        PrepareServe();
    Trace(5, TRACE_PLAYER, "CPlayer::Serve() Exiting\n");
}

void CPlayer::PrepareServe()
{
    SetState(psSERVING);
    SetFlag(bReadyToServe, false);
    m_ServeSpeed = IsHumanControlled() ? kHumanServeSpeed
                                       : ComputerServeSpeed(m_pPlayerInfo, GetPlayerHost().GetDifficultyFactor(),
                                                            Match().IsSecondServe());
    m_ServePowerDelay = 0.35f;
}

void CPlayer::StartHumanServe(bool automatic)
{
    // A server who is off his mark is put back on it in x and z, keeping his height, before the
    // serve starts.
    float dx = m_AI_Destination.x - m_Position.x, dz = m_AI_Destination.z - m_Position.z;
    if (dx != 0.0f || dz != 0.0f) {
        SetPosition(m_AI_Destination.x, m_Position.y, m_AI_Destination.z);
        ReachedTarget(false);
    }
    Trace(5, TRACE_PLAYER, "Player (%d) HUMAN STARTING SERVE (Auto = %d)\n", m_PlayerNumber, automatic ? 1 : 0);
    m_bServePressKept = false;
    Match().StartServeForPlayer(this);
    m_AimOffset = RwV3d{0.0f, 0.0f, 0.0f};
    SetFlag(bAutoServe, automatic);
    float s = EndSign(m_CourtEnd);
    // The first target lies diagonally across the net, at the x sign opposite to PlacementSign:
    // from the bottom end, side 0 stands at positive x and aims at (-2.05, -4).
    bool negative = (m_CourtEnd == ceTOP && m_ServeSide == 1) || (m_CourtEnd == ceBOTTOM && m_ServeSide == 0);
    m_ShotTarget = RwV3d{negative ? -2.05f : 2.05f, 0.0f, -4.0f * s};
}
