// The player's speeds, slides, movement areas, run-acceleration timer and the
// overrides of the character's direction, position and held ball.
#include "Player.h"

#include "GameState.h"
#include "PlayerInfo.h"
#include "trace.h"

#include <cmath>

namespace {

// Running-speed factors by difficulty 1-3.
const float kComputerRunFactor[3] = {0.85f, 1.025f, 1.18f};
// The human spread, 0.92 to 1.02, is narrower than the computer's, 0.85 to 1.18, so difficulty
// mostly changes the opponent.
const float kHumanRunFactor[3] = {0.92f, 0.97f, 1.02f};

} // namespace

float CPlayer::GetWalkSpeed() { return m_WalkingSpeed * Match().GetGameSpeedFactor(); }

float CPlayer::GetRunSpeed()
{
    // Without a player record the rating counts as 1, which leaves the base running speed as it
    // is.
    float rating = m_pPlayerInfo != nullptr ? m_pPlayerInfo->m_Attributes[ATTR_SPEED] : 1.0f;
    float speed = rating * m_RunningSpeed * Match().GetGameSpeedFactor();
    int difficulty = Match().GetDifficulty();
    // The test also guards the table index: a difficulty outside 1-3 leaves the speed unscaled.
    if (difficulty >= 1 && difficulty <= 3)
        speed *= IsComputerControlled() ? kComputerRunFactor[difficulty - 1] : kHumanRunFactor[difficulty - 1];
    return speed;
}

float CPlayer::GetMaxRunSpeed() { return 1.25f * GetRunSpeed(); }

void CPlayer::SetTargetSpeed(float speed)
{
    // Caps the top end alone; a request below the maximum passes through unchanged.
    float maximum = GetMaxRunSpeed();
    SetMoveSpeed(speed < maximum ? speed : maximum);
}

bool CPlayer::IsInsideArea(int sides)
{
    // A waiting player is judged by the ready position, not by where the player stands now.
    const RwV3d &p = m_State == psWAITING ? m_ReadyPosition : m_Position;
    // The bounds are written for the end with positive z and mirrored below for ceTOP.
    float x0 = -7.9f, x1 = 7.9f, z0 = 1.0f, z1 = 18.0f;
    if (m_Mode == pmPREPARINGTOSERVE) {
        bool left = (m_CourtEnd == ceTOP && m_ServeSide == 0) || (m_CourtEnd == ceBOTTOM && m_ServeSide == 1);
        x0 = left ? -3.792f : 0.4f;
        x1 = left ? -0.4f : 3.792f;
        z0 = 12.0f;
        z1 = 14.885f;
    }
    // Negating swaps the nearer and farther bound, so 1 to 18 becomes -18 to -1. The old z0 is
    // kept in top because z0 is overwritten first.
    if (m_CourtEnd == ceTOP) {
        float top = -z0;
        z0 = -z1;
        z1 = top;
    }
    // Each bit of sides asks for one bound: 1 upper x, 2 lower x, 4 lower z, 8 upper z. A point
    // exactly on a tested bound is outside, and sides 0 gives true.
    if ((sides & 1) && p.x >= x1)
        return false;
    if ((sides & 2) && p.x <= x0)
        return false;
    if ((sides & 4) && p.z <= z0)
        return false;
    if ((sides & 8) && p.z >= z1)
        return false;
    return true;
}

void CPlayer::StartRunAcceleration()
{
    if (m_CurrentSeq == seqDASH || m_CurrentSeq == seqDASHLEFT || m_CurrentSeq == seqDASHRIGHT ||
        m_CurrentSeq == seqRUNBACKWARDS)
        return;
    Trace(5, TRACE_PLAYER, "Starting run acceleration\n");
    m_RunAcceleration = 0.3f;
}

bool CPlayer::Slide(float time, RwV3d *displacement)
{
    if (displacement == nullptr)
        return false;
    // The slide is flat. This changes the caller's vector, even when the slide is refused below.
    displacement->y = 0.0f;
    float d = std::sqrt(displacement->x * displacement->x + displacement->z * displacement->z);
    Trace(5, TRACE_PLAYER, "Slide called. Time=%f, dist=%f\n", (double)time, (double)d);
    // Keeps the divisions by time below away from zero.
    if (time <= 0.0f)
        time = 0.01f;
    if (d / time > 3.5f) {
        Trace(5, TRACE_PLAYER, "SLIDING VERY QUICKLY (%f) WHY?\n", (double)(d / time));
        return false;
    }
    if (IsHumanControlled() && d >= 1.81f) {
        Trace(5, TRACE_PLAYER, "Slide(): distance of %f is too much! Aborting slide\n", (double)d);
        return false;
    }
    Trace(5, TRACE_PLAYER, "Slide(): %f,%f,%f\n", (double)displacement->x, (double)displacement->y,
          (double)displacement->z);
    return CAnimChar::Slide(time, displacement);
}

void CPlayer::SetDirection(float heading)
{
    Trace(10, TRACE_PLAYER, "CPlayer::SetDirection(%.2f) called. m_State == %s\n", (double)heading,
          GetStateName(m_State));
    // While hitting, 90 is passed on as 450: the same direction, one full turn further. Exactly 0
    // and 180 stay as they are.
    if (m_State == psHITTING && heading != 0.0f && heading != 180.0f)
        heading += 360.0f;
    CAnimChar::SetDirection(heading);
}

void CPlayer::UpdatePosition() { CAnimChar::UpdatePosition(); }

bool CPlayer::GetBallPos(RwV3d *pos, RwV3d *velocity, bool held)
{
    // Before the serve the ball counts as held whatever the caller asked, except while it is being
    // bounced.
    if (m_Mode == pmPREPARINGTOSERVE && m_State != psBOUNCINGBALL)
        held = true;
    return CAnimChar::GetBallPos(pos, velocity, held);
}
