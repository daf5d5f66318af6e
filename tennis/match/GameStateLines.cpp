// Line calls of the match state: whether a bounce lies in the half or service
// box being judged, and how far it landed from the nearest line (the ball
// asks for a close call when that is small). Court centred on the net, x
// across and z along the court; end 1 is the half at negative z.
#include "GameState.h"

#include "CourtLines.h"
#include "trace.h"

#include <cmath>

namespace {

constexpr float kSinglesHalfWidth = 4.192f;
constexpr float kDoublesHalfWidth = 5.5325f;
constexpr float kServiceLineZ = 6.495f;
constexpr float kPracticeCentreSlack = 0.08f; // one-player practice serves are forgiven this much
constexpr float kNearLineBand = 0.2f;

struct SCourtBox {
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    void Grow(float x, float z)
    {
        minX = std::fmin(minX, x), maxX = std::fmax(maxX, x);
        minZ = std::fmin(minZ, z), maxZ = std::fmax(maxZ, z);
    }
};

} // namespace

bool CGameState::WasBallIn(const RwV3d *position, int end, int box, float leeway)
{
    if (m_GameMode == 1 || m_GameMode > 7)
        return true;
    if (position == nullptr)
        return false;
    Trace(10, TRACE_GAMESTATE, "CGameState::WasBallIn(%d, %d) Entered\n", end, box);
    const float side = end == 1 ? -1.0f : 1.0f; // z sign of the judged half
    SCourtBox court; // starts as the centre point
    if (box < 0) {
        const float half = m_Singles ? kSinglesHalfWidth : kDoublesHalfWidth;
        court.Grow(-half, side * COURT_BASELINE_Z);
        court.Grow(half, side * COURT_BASELINE_Z);
    } else {
        // Box 0 lies at positive x at end 0 and at negative x at end 1.
        const float across = (box == 0 ? 1.0f : -1.0f) * side;
        if (m_GameMode == 6 && m_Singles)
            court.Grow(-across * kPracticeCentreSlack, 0.0f);
        court.Grow(across * kSinglesHalfWidth, side * kServiceLineZ);
    }
    const float x = position->x;
    const float z = position->z;
    const bool in = !(z < court.minZ - leeway || z > court.maxZ + leeway || x < court.minX - leeway || x > court.maxX + leeway);
    if (leeway == 0.0f) {
        float distance = 100.0f;
        if (x > court.minX - kNearLineBand && x < court.maxX + kNearLineBand)
            distance = std::fmin(distance, std::fmin(std::fabs(z - court.minZ), std::fabs(z - court.maxZ)));
        if (z > court.minZ - kNearLineBand && z < court.maxZ + kNearLineBand)
            distance = std::fmin(distance, std::fmin(std::fabs(x - court.minX), std::fabs(x - court.maxX)));
        m_LineDistance = distance;
    }
    Trace(10, TRACE_GAMESTATE, "CGameState::WasBallIn() Exiting, in %d\n", in);
    return in;
}
