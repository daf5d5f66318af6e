// Where the broadcast cameras want to be, read from the players and the
// ball, how close the players come to the edges of the 640 x 448 overlay
// screen, and the court's lines drawn for debugging.
#include "GameState.h"

#include "Ball.h"
#include "CourtLines.h"

#include "trace.h"

#include <cmath>

namespace {

void Negate(RwV3d &v)
{
    v.x = -v.x, v.y = -v.y, v.z = -v.z;
}

void Include(RwV3d &min, RwV3d &max, const RwV3d &p)
{
    min.x = std::fmin(min.x, p.x), min.y = std::fmin(min.y, p.y), min.z = std::fmin(min.z, p.z);
    max.x = std::fmax(max.x, p.x), max.y = std::fmax(max.y, p.y), max.z = std::fmax(max.z, p.z);
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Keeps a negative value before a positive one and the smaller of two of
// the same sign; 0 means no value yet.
void KeepMargin(float &kept, float value)
{
    if (kept == 0.0f || (value < 0.0f && kept > 0.0f))
        kept = value;
    else if ((value < 0.0f) == (kept < 0.0f))
        kept = std::fmin(kept, value);
}

// The court's lines: the doubles rectangle, the singles side lines, the
// service lines and the centre service line.
constexpr float kLineHeight = 0.001f;
const float kLinePoints[14][2] = {
    // doubles
    {-5.5325f, -COURT_BASELINE_Z}, {5.5325f, -COURT_BASELINE_Z}, {5.5325f, COURT_BASELINE_Z}, {-5.5325f, COURT_BASELINE_Z},
    // singles sides
    {-4.192f, -COURT_BASELINE_Z}, {-4.192f, COURT_BASELINE_Z}, {4.192f, -COURT_BASELINE_Z}, {4.192f, COURT_BASELINE_Z},
    {-4.192f, -6.495f},  {4.192f, -6.495f},  {-4.192f, 6.495f}, {4.192f, 6.495f},   // service lines
    {0.0f, -6.495f},     {0.0f, 6.495f},                                            // centre
};
RwImVertexIndex kLineIndices[18] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

} // namespace

void CGameState::GetPerfectCameraPosition(int kind, float *x, float *y, float *z, float *view, float *extra)
{
    Trace(10, TRACE_GAMESTATE, "CGameState::GetPerfectCameraPosition() Entered\n");
    RwV3d c0{}, c1{}, ball{};
    const bool have0 = m_Teams[0].GetCentre(&c0);
    const bool have1 = m_Teams[1].GetCentre(&c1);
    if (CBall *b = GetBall())
        b->GetPositionXYZ(&ball.x, &ball.y, &ball.z);
    if (kind == 5 && have0 && have1) {
        *view = 0.415f;
        const bool flip = Host().CountAssignedControllers() == 1 && m_Score.GetTeam0End() == 1;
        if (flip)
            Negate(c0), Negate(c1), Negate(ball);
        // The ball stands in for a team it has passed.
        if (c0.z > 0.0f) {
            if (ball.z > c0.z)
                c0 = ball;
            else if (c1.z > ball.z)
                c1 = ball;
        } else {
            if (ball.z < c0.z)
                c0 = ball;
            else if (c1.z < ball.z)
                c1 = ball;
        }
        const float distance = m_Singles ? 8.0f : 12.0f;
        RwV3d first = c0, second = c1;
        if (c0.z <= 0.0f)
            first = c1, second = c0;
        second.x = (c0.x + c1.x) * 0.5f;
        RwV3d d{first.x - second.x, first.y - second.y, first.z - second.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f)
            d.x /= length, d.y /= length, d.z /= length;
        d.x *= 1.4f;
        const float px = first.x + d.x * distance;
        const float pz = first.z + d.z * distance;
        *x = flip ? -px : px;
        *z = flip ? -pz : pz;
        *y = 5.37f;
        *extra = 0.5f;
    } else if ((kind == 6 || kind == 8) && have0) {
        RwV3d min = c0, max = c0;
        for (CTeam &team : m_Teams)
            for (int i = 0; i < team.GetPlayerCount(); i++)
                Include(min, max, team.GetPlayer(i)->GetPosition());
        Include(min, max, ball);
        if (kind == 6) {
            *x = (min.x + max.x + 10.0f * c0.x) / 10.0f;
            *z = m_Score.GetTeam0End() != 0 ? c0.z - 7.0f : c0.z + 7.0f;
            *y = 2.75f;
            *view = 0.3048f;
        } else {
            *x = (min.x + max.x) * 0.5f;
            *y = 10.61966f;
            *z = 30.781637f;
            *view = 0.28377f;
            // Tilt toward play that runs deep or wide at the far end.
            float t = max.z - 13.0f;
            if (t >= -1.0f && t <= 3.0f) {
                const float k = (5.0f - (t + 1.0f)) / 1.5f;
                if (min.x < -6.5f)
                    t += (-min.x - 6.5f) * k;
                if (max.x > 6.5f)
                    t += (max.x - 6.5f) * k;
            }
            t = Clamp(t > 0.0f ? t / 3.0f : t / 6.0f, -1.0f, 1.0f);
            float u = -min.z - 12.0f;
            u = u > 0.0f ? 0.0f : std::fmax(u / 3.0f, -1.0f);
            *extra = -std::fmax(t, u);
        }
    } else if (kind == 7) {
        *x = 0.094891f, *y = 9.310779f, *z = 27.726744f;
        *view = 0.415f;
        *extra = 0.5f;
    }
    Trace(10, TRACE_GAMESTATE, "CGameState::GetPerfectCameraPosition() Exiting\n");
}

float CGameState::GetScreenEdgeMargin(int side)
{
    // The team whose end the side names is judged at its feet.
    const int end0 = m_Score.GetTeam0End();
    const int nearTeam = (end0 == 0 && side == -1) || (end0 == 1 && side == 1) ? 0 : 1;
    float across = 0.0f, down = 0.0f;
    for (int t = 0; t < 2; t++) {
        const int count = m_Singles ? (m_Teams[t].GetPlayerCount() > 0 ? 1 : 0) : m_Teams[t].GetPlayerCount();
        for (int i = 0; i < count; i++) {
            const CTeamPlayer *player = m_Teams[t].GetPlayer(i);
            const float px = player->GetPosition().x;
            float sx = 0.0f, sy = 0.0f;
            const bool leftEdge = side < 0 ? px <= 0.0f : px < 0.0f;
            const bool fromLeft = side < 0 ? leftEdge : !leftEdge; // measured from the left edge
            // The side of the player nearer the edge it is tested against.
            const float offset = leftEdge ? -0.5f : 0.5f;
            player->GetScreenPos(RwV3d{offset, 0.0f, 0.0f}, &sx, &sy);
            KeepMargin(across, fromLeft ? sx - 15.0f : 625.0f - sx);
            if (t == nearTeam) {
                player->GetScreenPos(RwV3d{0.0f, 0.0f, 0.0f}, &sx, &sy);
                KeepMargin(down, 433.0f - sy);
            } else {
                player->GetScreenPos(RwV3d{0.0f, 1.9f, 0.0f}, &sx, &sy);
                KeepMargin(down, sy - 15.0f);
            }
        }
    }
    return std::fmin(across, down);
}

void CGameState::RenderCourtLines()
{
    RwIm3DVertex vertices[14];
    for (int i = 0; i < 14; i++) {
        RwIm3DVertexSetPos(&vertices[i], kLinePoints[i][0], kLineHeight, kLinePoints[i][1]);
        RwIm3DVertexSetRGBA(&vertices[i], 0, 0, 0, 255);
    }
    if (RwIm3DTransform(vertices, 14, nullptr, 0) == nullptr)
        return;
    RwIm3DRenderIndexedPrimitive(rwPRIMTYPELINELIST, kLineIndices, 18);
    RwIm3DEnd();
}
