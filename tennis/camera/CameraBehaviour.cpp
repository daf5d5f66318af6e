// Camera behaviours and switching: each update a view's current definition
// places the view (fixed points, splines, followed objects, the default
// broadcast cameras), runs its ramps, glides, timed switches and events; the
// current definition changes by name, to the default game camera, back to a
// remembered one, through the stack of saved cameras, or by the camera button.
//
// Ramps and glides step once per update; a step never heads away from its
// end, so a rate of 0 leaves the value alone. Timers and splines advance with
// the elapsed time; a spline without a positive duration ends at the first
// update with time in it (never at the update of dt 0 that entering runs, so
// definitions switching to each other do not recurse).
#include "Camera.h"

#include "rpspline.h"
#include "trace.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Degrees per radian: Place multiplies the atan2 bearing by it and divides by it again before sin
// and cos.
constexpr float kDegrees = 57.29578f;

RwV3d Add(const RwV3d &a, const RwV3d &b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(const RwV3d &a, const RwV3d &b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Average(const RwV3d &a, const RwV3d &b)
{
    return RwV3d{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}
float Length(const RwV3d &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The head's x and z at height y.
RwV3d HeadAt(const ICameraPlayer *player, float y)
{
    RwV3d head = player->GetHeadPos();
    return RwV3d{head.x, y, head.z};
}

// A spline's progress after dt seconds: run through in duration / 50 s.
float Advance(float progress, float dt, float duration)
{
    // With a duration of 250 an update of 0.02 s adds 0.004, so the spline is run through in 250
    // updates, or 5 s. The result can pass 1; the callers clamp it.
    if (duration > 0.0f)
        return progress + 50.0f * dt / duration;
    return dt > 0.0f ? 1.0f : progress;
}

// One glide step on one axis towards target; none when the rate heads away.
void GlideAxis(float *value, float target, float rate)
{
    // The last step is cut to land exactly on target: from 0.40 towards 0.45 at 0.02 the value
    // goes 0.42, 0.44, 0.45 and then rests, since neither branch applies once the two are equal.
    if (rate > 0.0f && *value < target) {
        *value += rate;
        if (*value >= target)
            *value = target;
    } else if (rate < 0.0f && *value > target) {
        *value += rate;
        if (*value <= target)
            *value = target;
    }
}

// Missing text and text without leading digits both give 0. The clamp matters where long is wider
// than int, as a plain cast could turn a huge number into an unrelated one.
int TextValue(const char *text)
{
    if (text == nullptr)
        return 0;
    long value = std::strtol(text, nullptr, 10);
    return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : (int)value);
}

bool Is(const char *text, const char *word) { return text != nullptr && std::strcmp(text, word) == 0; }

} // namespace

// --- One definition's update ---

void CCameraDef::Process(CCamera *camera, float dt)
{
    // Each step may end the update early. After a switch this definition must not go on, because
    // SetCamera has already run the new definition's first update and placing the view here would
    // overwrite it.
    camera->RunEvents(m_Events[CAMEVENTS_PROCESS]);
    // A positive count is a time in sixtieths of a second and fires one tick late: a count of 60
    // switches when the timer reaches 61. The values -1 and -2 are no times; they tie the switch
    // to the end of the position or destination spline.
    if (m_SwitchCount > 0) {
        m_SwitchTimer += dt * 60.0f;
        if (m_SwitchTimer >= (float)m_SwitchCount + 1.0f) {
            camera->SwitchFromUpdate(m_SwitchCamera);
            return;
        }
    }
    if (m_EndGameCount > 0) {
        m_EndGameTimer += dt * 60.0f;
        if (GetEndGameTimeLeft() <= 0.0f) {
            camera->App()->StartFadeOut();
            return;
        }
    }
    // Position kinds that find nothing leave p at zero, which Place turns into m_Origin. A false
    // return from either search means the view has been dealt with elsewhere, so placing and ramps
    // are skipped.
    RwV3d p{0.0f, 0.0f, 0.0f};
    if (!FindPosition(camera, dt, &p) || !FindDestination(camera, dt, p))
        return;
    Place(camera, p);
    AdvanceRamps();
}

// Team positions: the first player's head at 1.5 m, averaged with the second's
// at 1.5 m (evenly) or a quarter metre under its head (unevenly).
static bool TeamPosition(ICameraGame *game, int team, bool evenly, RwV3d *out)
{
    // On false, out is untouched, so a position stays at zero and a destination keeps its last
    // look-at point. The callers rely on this when there is no winning team.
    if (team < 0 || team > 1)
        return false;
    ICameraPlayer *first = game->GetPlayer(team, 0);
    if (first == nullptr)
        return false;
    *out = HeadAt(first, 1.5f);
    ICameraPlayer *second = game->GetPlayer(team, 1);
    if (second != nullptr) {
        // Uneven example: a second head at 1.8 m counts as 1.55 m, and averaged with the first
        // player's 1.5 m gives 1.525 m.
        RwV3d other = evenly ? HeadAt(second, 1.5f) : HeadAt(second, second->GetHeadPos().y - 0.25f);
        *out = Average(*out, other);
    }
    return true;
}

// Finds p for this update, before Place adds m_Origin to it. Returns false when a switch or a
// default camera has taken over the view, in which case p must not be used.
bool CCameraDef::FindPosition(CCamera *camera, float dt, RwV3d *p)
{
    ICameraGame *game = camera->Game();
    const int kind = m_PositionKind;
    RwV3d umpire;
    switch (kind) {
    case CAMKIND_FIXED:
        *p = m_Position;
        break;
    case CAMKIND_SPLINE:
        if (m_PositionSpline != nullptr) {
            RwMatrix matrix;
            // The spline is sampled before its progress advances, so the first update after a
            // start at 0 shows the first point. A negative result from the search leaves p as it
            // was.
            if (RpSplineFindMatrix(m_PositionSpline, rpSPLINEPATHSMOOTH, m_PositionProgress, nullptr, &matrix) >= 0.0f)
                *p = matrix.pos;
            m_PositionProgress = Advance(m_PositionProgress, dt, m_PositionDuration);
            if (m_PositionProgress >= 1.0f) {
                m_PositionProgress = 1.0f;
                // The switch happens in the update that reaches the end, so the end point itself
                // is not shown by this definition. With other counts the progress stays at 1 and
                // later updates hold the view on the end point.
                if (m_SwitchCount == -1) {
                    camera->SwitchFromUpdate(m_SwitchCamera);
                    return false;
                }
            }
        }
        break;
    case CAMKIND_BALL:
        game->GetBallPosition(p);
        break;
    case CAMKIND_PLAYER1: case CAMKIND_PLAYER1 + 1: case CAMKIND_PLAYER1 + 2: case CAMKIND_PLAYER1 + 3:
        if (ICameraPlayer *player = game->GetPlayerByIndex(kind - CAMKIND_PLAYER1))
            *p = HeadAt(player, 1.9f);
        break;
    case CAMKIND_UMPIRE:
        // The umpire's position comes without regard to m_Origin, so the origin is taken off here
        // to cancel the one Place adds.
        if (camera->Court()->GetUmpirePosition(&umpire))
            *p = Sub(umpire, m_Origin);
        break;
    case CAMKIND_UMPIRECHAIR:
        if (camera->Court()->GetUmpirePosition(&umpire))
            *p = RwV3d{umpire.x - m_Origin.x, 1.0f, umpire.z - m_Origin.z};
        break;
    case CAMKIND_TEAM1:
        TeamPosition(game, 0, true, p);
        break;
    case CAMKIND_TEAM2:
    case CAMKIND_WINNINGTEAM:
    case CAMKIND_LOSINGTEAM: {
        int team = kind == CAMKIND_TEAM2 ? 1 : game->GetWinningTeam();
        // Swaps 0 and 1 to get the other team. Other values pass through unchanged, and
        // TeamPosition refuses them.
        if (kind == CAMKIND_LOSINGTEAM && (team == 0 || team == 1))
            team = 1 - team;
        TeamPosition(game, team, false, p);
        break;
    }
    // The default cameras place the view and set its field of view themselves, so false skips the
    // destination, Place and the ramps. m_Position serves as an offset to the computed place and
    // m_FOVStart as an offset to the field of view.
    case CAMKIND_DEFAULT1: case CAMKIND_DEFAULT1 + 1: case CAMKIND_DEFAULT1 + 2: case CAMKIND_DEFAULT1 + 3:
        camera->ProcessDefaultCamera(kind - CAMKIND_DEFAULT1, m_Position.x, m_Position.y, m_Position.z,
                                     m_Destination.x, m_Destination.y, m_Destination.z, m_FOVStart);
        return false;
    case CAMKIND_DEFAULTPRAC:
        camera->ProcessDefaultCamera(13, m_Position.x, m_Position.y, m_Position.z, m_Destination.x,
                                     m_Destination.y, m_Destination.z, m_CurrentFOV);
        return false;
    // Unlike the other default cameras, these supply just the position. It is read back from the
    // view with m_Origin taken off, so that Place restores the same spot while the look-at point
    // and field of view come from this definition.
    case CAMKIND_DEFAULTSPLIT1: case CAMKIND_DEFAULTSPLIT1 + 1: case CAMKIND_DEFAULTSPLIT1 + 2:
    case CAMKIND_DEFAULTSPLIT1 + 3: {
        camera->ProcessDefaultCamera(14 + kind - CAMKIND_DEFAULTSPLIT1, m_Position.x, m_Position.y, m_Position.z,
                                     m_Destination.x, m_Destination.y, m_Destination.z, m_FOVStart);
        RwV3d position;
        camera->GetPosition(&position);
        *p = Sub(position, m_Origin);
        break;
    }
    case CAMKIND_CINEMATICWINNER: {
        // Destination kinds 16 and 17 select the first player of team 0 and 1. The camera stands 5
        // m along that player's at vector and 3 m up; without such a player p stays at zero.
        ICameraPlayer *player = m_DestKind >= 16 && m_DestKind <= 17 ? game->GetPlayer(m_DestKind - 16, 0) : nullptr;
        if (player != nullptr) {
            RwMatrix frame = player->GetFrameMatrix();
            *p = RwV3d{frame.pos.x + frame.at.x * 5.0f, frame.pos.y + frame.at.y * 5.0f + 3.0f,
                       frame.pos.z + frame.at.z * 5.0f};
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Leaves the look-at point in m_LookAt for Place. The search starts from the previous update's
// point, so a kind that finds nothing, such as a missing player or a failed spline search, keeps
// the view aimed where it was.
bool CCameraDef::FindDestination(CCamera *camera, float dt, const RwV3d &p)
{
    ICameraGame *game = camera->Game();
    ICameraApp *app = camera->App();
    const int view = camera->GetCurrentView();
    const int kind = m_DestKind;
    RwV3d d = m_LookAt;
    RwV3d umpire;
    // Player and team kinds leave the view's player in place, because FollowPlayer asks the
    // application for it. The other kinds clear it at the end of the search.
    bool clearPlayer = true;
    switch (kind) {
    case CAMKIND_FIXED:
        d = m_Destination;
        break;
    case CAMKIND_SPLINE:
        if (m_DestSpline != nullptr) {
            RwMatrix matrix;
            if (RpSplineFindMatrix(m_DestSpline, rpSPLINEPATHSMOOTH, m_DestProgress, nullptr, &matrix) >= 0.0f)
                d = matrix.pos;
            m_DestProgress = Advance(m_DestProgress, dt, m_DestDuration);
            if (m_DestProgress >= 1.0f) {
                m_DestProgress = 1.0f;
                if (m_SwitchCount == -2) {
                    // Stored here because the early return skips the store at the end of the
                    // method.
                    m_LookAt = d;
                    camera->SwitchFromUpdate(m_SwitchCamera);
                    return false;
                }
            }
        }
        break;
    case CAMKIND_BALL:
        if (app->IsReplaying())
            app->GetReplayBallPosition(&d);
        else
            game->GetBallPosition(&d);
        break;
    case CAMKIND_TEAMTOP:
    case CAMKIND_TEAMBOTTOM: {
        int team = game->GetServeOrderTeam(kind == CAMKIND_TEAMTOP ? 1 : 0);
        if (team == 0 || team == 1) {
            ICameraPlayer *first = game->GetPlayer(team, 0);
            ICameraPlayer *second = game->IsSingles() ? nullptr : game->GetPlayer(team, 1);
            if (first != nullptr)
                d = second != nullptr ? Average(HeadAt(first, 1.5f), HeadAt(second, 1.5f)) : HeadAt(first, 1.5f);
        }
        break;
    }
    case CAMKIND_PLAYER1: case CAMKIND_PLAYER1 + 1: case CAMKIND_PLAYER1 + 2: case CAMKIND_PLAYER1 + 3: {
        ICameraPlayer *player = game->GetPlayerByIndex(kind - CAMKIND_PLAYER1);
        clearPlayer = false;
        if (player != nullptr) {
            d = HeadAt(player, 1.4f);
            Trace(0, TRACE_CAMERA, "Camera: destination player is %s\n", player->GetName());
            app->SetViewPlayer(view, player);
        }
        break;
    }
    case CAMKIND_UMPIRE:
        if (camera->Court()->GetUmpirePosition(&umpire))
            d = umpire;
        break;
    case CAMKIND_UMPIRECHAIR:
        if (camera->Court()->GetUmpirePosition(&umpire))
            d = RwV3d{umpire.x - m_Origin.x, 1.0f, umpire.z - m_Origin.z};
        break;
    case CAMKIND_TEAM1:
    case CAMKIND_TEAM2:
        clearPlayer = false;
        // FollowPlayer works on m_LookAt directly and leaves it alone when the view has no player,
        // so reading it back is right in both cases.
        m_LookAt = d;
        FollowPlayer(camera, p);
        d = m_LookAt;
        break;
    case CAMKIND_WINNINGTEAM:
    case CAMKIND_LOSINGTEAM: {
        int team = game->GetWinningTeam();
        if (kind == CAMKIND_LOSINGTEAM && (team == 0 || team == 1))
            team = 1 - team;
        TeamPosition(game, team, true, &d);
        break;
    }
    default:
        break;
    }
    if (clearPlayer)
        app->SetViewPlayer(view, nullptr);
    m_LookAt = d;
    return true;
}

// Eases m_SmoothedTarget towards the head of the view's player, aims at it, and fits the clip
// planes around the distance from p to the head.
void CCameraDef::FollowPlayer(CCamera *camera, const RwV3d &p)
{
    const int view = camera->GetCurrentView();
    ICameraPlayer *player = camera->App()->GetViewPlayer(view);
    if (player == nullptr)
        return;
    // Scales the divisors below. At 0.5 each update closes a third of the gap in x, a seventh in y
    // and a quarter in z. At 0.125 the divisors are four times smaller, so the z gap closes in one
    // update.
    const float k = (view == 3 || view == 4) ? 0.125f : 0.5f;
    const RwV3d head = player->GetHeadPos();
    // A cut drops the old smoothed point so that the view does not sweep across the court. The
    // flag is read but not cleared here.
    if (camera->IsCut())
        m_SmoothedTarget = RwV3d{head.x, head.y - 0.2f, head.z};
    // With the head 50 m or more off to either side in x, the target holds its last place instead
    // of following.
    if (head.x > -50.0f && head.x < 50.0f) {
        m_SmoothedTarget.x += (head.x - m_SmoothedTarget.x) / (6.0f * k);
        m_SmoothedTarget.y += (head.y - 0.3f - m_SmoothedTarget.y) / (14.0f * k);
        m_SmoothedTarget.z += (head.z - m_SmoothedTarget.z) / (8.0f * k);
    }
    m_LookAt = m_SmoothedTarget;
    const float distance = Length(Sub(head, p));
    float farClip = distance + 50.0f;
    if (m_PositionKind == CAMKIND_CINEMATICWINNER)
        farClip += 50.0f;
    float nearClip = distance - 25.0f;
    // At a distance of 30 the planes are 5 and 80. At 12 the near plane would be -13 and becomes
    // 0.5, with the far plane at 62. The negated test also catches a distance that is not a
    // number.
    if (!(nearClip >= 0.5f))
        nearClip = 0.5f;
    camera->SetFarClipPlane(farClip);
    camera->SetNearClipPlane(nearClip);
}

void CCameraDef::Place(CCamera *camera, RwV3d p)
{
    p = Add(p, m_Origin);
    RwV3d d = Add(m_LookAt, m_Origin);
    if (m_DestIsVector) {
        camera->SetPositionAndDirection(p, d);
    } else {
        // Keeps the bearing from the target to the camera within the limits by moving the target,
        // not the camera. With p - d = (10, 0, 10) the bearing is 45 degrees; a high limit of 30
        // puts the target 7.07 in x and 12.25 in z short of the camera, still 14.14 away.
        if (m_YAngleLimit) {
            RwV3d v = Sub(p, d);
            float length = Length(v);
            float bearing = std::atan2(v.x, v.z) * kDegrees;
            float limit = bearing < m_YAngleLow ? m_YAngleLow : (bearing > m_YAngleHigh ? m_YAngleHigh : bearing);
            if (limit != bearing) {
                d.x = p.x - length * std::sin(limit / kDegrees);
                d.z = p.z - length * std::cos(limit / kDegrees);
            }
        }
        camera->LookAt(p, d);
    }
    // Set before AdvanceRamps steps the value, so the first update shows the starting field of
    // view.
    camera->SetFOV(m_CurrentFOV);
}

void CCameraDef::AdvanceRamps()
{
    GlideAxis(&m_CurrentFOV, m_FOVEnd, m_FOVRate);
    if (m_PositionGlide) {
        GlideAxis(&m_Position.x, m_PositionTarget.x, m_PositionRate.x);
        GlideAxis(&m_Position.y, m_PositionTarget.y, m_PositionRate.y);
        GlideAxis(&m_Position.z, m_PositionTarget.z, m_PositionRate.z);
    }
    if (m_DestGlide) {
        // The one-step form takes the target whole. Since Place has already run, the change is
        // first seen in the next update.
        if (m_DestGlideOnce)
            m_Destination = m_DestTarget;
        else
            m_Destination = Add(m_Destination, m_DestRate);
    }
}

// --- The default broadcast cameras ---

void CCamera::FOVStep(float *F, float f, float up, float down)
{
    // m_VF gains 0.001 per update up to the limit, and is cut to a third when two more steps would
    // pass f. From 0.400 towards 0.410 with a limit of 0.004, F goes 0.401, 0.403, 0.406, then
    // brakes to 0.4073. Reaching f clears the speed.
    if (*F < f) {
        m_VF += 0.001f;
        if (m_VF > up)
            m_VF = up;
        if (*F + 2.0f * m_VF > f)
            m_VF /= 3.0f;
        *F += m_VF;
        if (*F > f)
            *F = f, m_VF = 0.0f;
    } else if (*F > f) {
        // The mirror case, with down as a negative limit. Speed left from a rise is worn off by
        // 0.001 per update, so when f drops below F in mid-move the change of direction is
        // gradual.
        m_VF -= 0.001f;
        if (m_VF < down)
            m_VF = down;
        if (*F + 2.0f * m_VF < f)
            m_VF /= 3.0f;
        *F += m_VF;
        if (*F < f)
            *F = f, m_VF = 0.0f;
    }
}

// vx follows the target speed with a limited acceleration.
void CCamera::FollowSpeed(float s, float threshold, float accelLimit)
{
    if (s > m_VX) {
        // Outside the threshold the acceleration itself grows, from 0 through 0.01, 0.023 and
        // 0.041 up to accelLimit. Inside it the speed takes s at once, which stops it hunting
        // around the target.
        if (s - m_VX > threshold) {
            m_A = m_A + m_A / 3.0f + 0.01f;
            if (m_A > accelLimit)
                m_A = accelLimit;
            m_VX += m_A;
        } else {
            m_VX = s;
        }
    } else if (s < m_VX) {
        if (s - m_VX < -threshold) {
            m_A = m_A - (m_A / 3.0f - 0.01f);
            if (m_A < -accelLimit)
                m_A = -accelLimit;
            m_VX -= m_A;
        } else {
            m_VX = s;
        }
    }
}

// Asks the game for the ideal placement, moves the view's present position and field of view part
// of the way there, and writes the result to the view. The destination arguments are unused, since
// each behaviour works out its own target.
void CCamera::ProcessDefaultCamera(int behaviour, float px, float py, float pz, float, float, float, float fovOffset)
{
    static const int modes[] = {5, 6, 7, 8};
    // Behaviours 0 to 3 become modes 5 to 8, 13 becomes 12, and 14 to 17 become 13 to 16.
    int mode = behaviour <= 3 ? modes[behaviour] : behaviour - 1;
    const int view = m_CurrentView;
    const RwV3d centre = m_Court->GetCentre();
    RwV3d c;
    GetPosition(&c);
    if (behaviour != 3)
        c = Sub(c, centre);
    // Behaviours 0 to 3 take the offset off the view's field of view here and add it back after
    // the step, so it does not build up. The others carry on from the m_F of the last default
    // update, whichever view that was.
    float F = behaviour <= 3 ? m_FOV[view] - fovOffset : m_F;
    // The game state leaves the placement unwritten when it has none for the
    // mode (the practice camera's, the split cameras', the rally camera's
    // with one team on court): the camera then stays as it is, field of view
    // and all, until there is one.
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    // Behaviour 3 alone needs e, so for the others it starts at 0 and an unwritten e does not hold
    // them back.
    float ix = kNone, iy = kNone, iz = kNone, f = kNone, e = behaviour == 3 ? kNone : 0.0f;
    m_Game->GetPerfectCameraPosition(mode, &ix, &iy, &iz, &f, &e);
    // Returning before the cut is handled leaves m_Cut set, so the jump can still happen once
    // there is a placement.
    if (std::isnan(ix) || std::isnan(iy) || std::isnan(iz) || std::isnan(f) || std::isnan(e))
        return;
    // Starting from the ideal place makes the gaps below zero, so the easing adds no movement of
    // its own in this update. The flag is used up here and later updates glide.
    if (m_Cut) {
        m_Cut = false;
        c = RwV3d{ix, iy, iz};
        F = f;
        m_VF = 0.0f;
        if (behaviour <= 3)
            m_VX = 0.0f;
        if (behaviour <= 2)
            m_VZ = 0.0f;
        if (behaviour == 3)
            m_D = e, m_VD = 0.0f;
    }
    if (behaviour <= 2) {
        FOVStep(&F, f, 0.004f, -0.003f);
        // Each update closes a fixed share of the gap: with 2 m to go in x, behaviour 0 moves 0.1
        // m and behaviours 1 and 2 move 0.25 m. Height is not eased; iy is used as it comes.
        m_VX = (ix - c.x) / (behaviour == 0 ? 20.0f : 8.0f);
        c.x += m_VX;
        m_VZ = (iz - c.z) / 10.0f;
        c.z += m_VZ;
        RwV3d camera{c.x + px, iy + py, c.z + pz};
        // The view looks across to the other side of z = 0, at a point that sinks as the camera
        // moves back: about -3.21 in y for a camera at z = 20, and -2.95 at z = -20.
        RwV3d target = camera.z > 0.0f ? RwV3d{0.0f, (camera.z + 6.3f) * -0.122f, -6.3f}
                                       : RwV3d{0.0f, (camera.z - 6.3f) * 0.112f, 6.3f};
        RwV3d ball;
        // A high ball lifts the aim by half its height above 2.25, so a ball at 4.25 raises the
        // target by 1.
        if (behaviour == 0 && m_Game->GetBallPosition(&ball) && ball.y > 2.25f)
            target.y += (ball.y - 2.25f) * 0.5f;
        LookAt(camera, target);
        m_FOV[view] = F + fovOffset;
        ApplyFOV(view);
    } else if (behaviour == 3) {
        FOVStep(&F, f, 0.01f, -0.01f);
        // A resting camera ignores small changes: it sets off when the gap exceeds 0.5 and, once
        // moving, goes on until its speed falls to 0.01, which is a gap of 0.12. This keeps it
        // from creeping after each small shift.
        if (std::fabs(m_VX) > 0.01f || std::fabs(ix - c.x) > 0.5f) {
            m_VX = (ix - c.x) / 12.0f;
            c.x += m_VX;
        }
        if (std::fabs(m_VD) > 0.01f || std::fabs(e - m_D) > 0.1f) {
            m_VD = (e - m_D) / 10.0f;
            m_D += m_VD;
        }
        // A direction of nearly unit length, tilted about 22 degrees down towards negative z. An
        // m_D of 1 slides the camera 10 along it, which is 3.79 down and 9.25 in z, and the aim is
        // the point 40 along it from the world origin.
        const RwV3d u{0.0f, -0.379435f, -0.924764f};
        const float dolly = m_D * 10.0f;
        RwV3d camera{c.x + px + u.x * dolly, iy + py + u.y * dolly, iz + pz + u.z * dolly};
        LookAt(camera, RwV3d{u.x * 40.0f, u.y * 40.0f, u.z * 40.0f});
        m_FOV[view] = F + fovOffset;
        ApplyFOV(view);
    } else if (behaviour == 13) {
        // The wanted speed is a sixth of the gap, at most 0.3 per update: a gap of 0.6 asks for
        // 0.1, while a gap of 3 asks for 0.5 and gets 0.3. FollowSpeed then limits how fast that
        // speed is reached.
        float s = (ix - c.x) / 6.0f;
        s = s < -0.3f ? -0.3f : (s > 0.3f ? 0.3f : s);
        FollowSpeed(s, 1.0f / 60.0f, 0.1f);
        c.x += m_VX;
        FOVStep(&F, f, 0.004f, -0.003f);
        RwV3d camera{c.x + px + centre.x, iy + py + centre.y, iz + pz + centre.z};
        LookAt(camera, RwV3d{c.x, -14.5524f, -48.2005f});
        m_FOV[view] = F;
        ApplyFOV(view);
    } else if (behaviour >= 14 && behaviour <= 17) {
        float s = (ix - c.x) / 6.0f;
        // On the exact spot the speed is dropped at once, so none left over from earlier updates
        // carries the camera past it.
        if (s == 0.0f) {
            m_VX = 0.0f;
        } else {
            s = s < -0.03f ? -0.03f : (s > 0.03f ? 0.03f : s);
            FollowSpeed(s, 1.0f / 120.0f, 0.01f);
        }
        c.x += m_VX;
        FOVStep(&F, f, 0.004f, -0.003f);
        LookAt(RwV3d{c.x, iy, iz}, RwV3d{0.0f, 0.0f, 0.0f});
        // ApplyFOV is not called, because the definition's Place sets the field of view
        // afterwards. F goes on from m_F in the next update.
        m_FOV[view] = F;
    }
    m_F = F;
}

// --- Switching ---

void CCamera::Process(float dt)
{
    Trace(10, TRACE_CAMERA, "CCamera::Process entered\n");
    if (CCameraDef *def = m_CurrentDefs[m_CurrentView])
        def->Process(this, dt);
    Trace(10, TRACE_CAMERA, "CCamera::Process exited\n");
}

// No time passes, so timers and splines stand still while the view is placed afresh. The flag is
// cleared afterwards because followed targets read it without clearing it.
void CCamera::ProcessAsCut()
{
    m_Cut = true;
    Process(0.0f);
    m_Cut = false;
}

void CCamera::SwitchFromUpdate(const char *name)
{
    SetCamera(name, false, 1, true);
}

void CCamera::UpdateDetailLevels()
{
    RwV3d position;
    GetPosition(&position);
    m_App->SetupPlayerDetailLevels(position, GetFOV());
}

// Makes the first definition of that name, in list order, current for the current view and places
// the view at once. An unknown name changes nothing, and flag is unused.
void CCamera::SetCamera(const char *name, bool remember, int, bool updateDetail)
{
    if (name == nullptr)
        return;
    CCameraDef *found = m_FirstDef;
    while (found != nullptr && !(found->m_Name != nullptr && std::strcmp(found->m_Name, name) == 0))
        found = found->m_Next;
    CCameraDef *current = m_CurrentDefs[m_CurrentView];
    if (found == nullptr) {
        DebugPrint("Camera not found %s (Current = %s)\n", name,
                   current != nullptr && current->m_Name != nullptr ? current->m_Name : "NULL");
        return;
    }
    // Must come before the current definition is replaced. The first one remembered is kept
    // through further switches until RestoreSavedCamera clears it, and view 0 alone is remembered.
    if (remember && m_SavedDef == nullptr && m_CurrentView == 0)
        m_SavedDef = m_CurrentDefs[0];
    if (current != nullptr) {
        RunEvents(current->m_Events[CAMEVENTS_EXIT]);
        if (current->m_Mode == CAMERA_MODE_POINTOVER)
            m_Game->SkipToGame();
    }
    // The exit events have run by now. The enter events run with the new definition current but
    // before the view has moved; Reset then precedes the update of no time that places the view.
    m_Cut = true;
    m_CurrentDefs[m_CurrentView] = found;
    RunEvents(found->m_Events[CAMEVENTS_ENTER]);
    found->Reset();
    Process(0.0f);
    if (updateDetail)
        UpdateDetailLevels();
}

void CCamera::SelectDefaultCamera()
{
    CCameraDef *current = m_CurrentDefs[m_CurrentView];
    if (current != nullptr && current->m_Mode == CAMERA_MODE_PLAYER)
        return;
    const bool singles = m_Game->IsSingles();
    for (CCameraDef *def = m_FirstDef; def != nullptr; def = def->m_Next) {
        if (def->m_Mode != CAMERA_MODE_PLAYER || def->m_Name == nullptr)
            continue;
        // Singles takes the first named player camera in the list, while doubles accepts MAIN4
        // alone. If none fits, the current camera stays.
        if (!singles && std::strcmp(def->m_Name, "MAIN4") != 0)
            continue;
        SetCamera(def->m_Name, false, 1, true);
        // Set again because the update inside SetCamera may have used the flag up; the next timed
        // update then jumps too.
        m_Cut = true;
        return;
    }
}

void CCamera::RestoreSavedCamera()
{
    if (m_SavedDef == nullptr)
        return;
    // Neither Reset nor any enter or exit events run here, unlike in SetCamera, so the definition
    // resumes with the timers and spline progress it had.
    m_CurrentDefs[m_CurrentView] = m_SavedDef;
    m_Cut = true;
    Process(0.0f);
    UpdateDetailLevels();
    m_SavedDef = nullptr;
}

void CCamera::PushCamera()
{
    CCameraDef *current = m_CurrentDefs[m_CurrentView];
    // The slot must be empty, which PopCamera ensures by clearing the one it takes from. The
    // pushed definition stays current although its exit events run.
    if (m_StackDepth < CAMERA_STACK_LIMIT && current != nullptr && m_Stack[m_StackDepth] == nullptr) {
        RunEvents(current->m_Events[CAMEVENTS_EXIT]);
        m_Stack[m_StackDepth++] = current;
        return;
    }
    Trace(0, TRACE_CAMERA, "PUSH: UNABLE TO SAVE CURRENT CAMERA\n");
}

// Returns the depth left, so 0 means either a failure or that the last saved camera was restored.
// Without restart the cut flag is left alone, and a default camera may then glide from the present
// place.
int CCamera::PopCamera(bool restart)
{
    if (m_StackDepth <= 0 || m_Stack[m_StackDepth - 1] == nullptr) {
        Trace(10, TRACE_CAMERA, "POP: UNABLE TO RESTORE CAMERA STACK No. %d\n", m_StackDepth);
        return 0;
    }
    m_StackDepth--;
    CCameraDef *def = m_Stack[m_StackDepth];
    m_Stack[m_StackDepth] = nullptr;
    m_CurrentDefs[m_CurrentView] = def;
    Trace(10, TRACE_CAMERA, "POP: SUCCESSFUL RESTORE CAMERA STACK No. %d\n", m_StackDepth);
    if (restart)
        m_Cut = true;
    RunEvents(def->m_Events[CAMEVENTS_ENTER]);
    def->Reset();
    Process(0.0f);
    UpdateDetailLevels();
    // Comes after the update because FollowPlayer may have set planes of its own there; the
    // definition's planes win until the next update.
    SetClipPlanes(def->m_NearClip, def->m_FarClip);
    return m_StackDepth;
}

bool CCamera::IsDefaultGameCamera(int which) const
{
    const CCameraDef *def = m_CurrentDefs[m_CurrentView];
    if (!m_Game->IsGameOnscreen() || def == nullptr)
        return false;
    switch (which) {
    case 0: return def->m_PositionKind == CAMKIND_DEFAULT1 || def->m_PositionKind == CAMKIND_DEFAULT1 + 1;
    case 1: return def->m_PositionKind == CAMKIND_DEFAULT1;
    case 2: return def->m_PositionKind == CAMKIND_DEFAULT1 + 1;
    default: return false;
    }
}

bool CCamera::ProcessPadInput(int pad)
{
    if (!m_Game->IsSingles() || m_CurrentDefs[m_CurrentView] == nullptr)
        return false;
    const bool pressed = m_App->CameraControlPressed(pad);
    if (pressed)
        SetCamera(m_CurrentDefs[m_CurrentView]->m_NextCamera, false, 1, true);
    // Read again because SetCamera may have changed it. Unless exactly one controller is assigned,
    // the second default camera is passed over by one more switch, so a single press can step two
    // cameras on.
    CCameraDef *now = m_CurrentDefs[m_CurrentView];
    if (pressed && m_App->CountAssignedControllers() != 1 && now != nullptr &&
        now->m_PositionKind == CAMKIND_DEFAULT1 + 1)
        SetCamera(now->m_NextCamera, false, 1, true);
    return false;
}

// --- Events ---

void CCamera::RunEvents(const CCameraEventList *list)
{
    if (list == nullptr)
        return;
    for (const CCameraEvent *event = list->GetFirst(); event != nullptr; event = event->m_Next) {
        const char *text = event->m_Text;
        switch (event->m_Code) {
        // The axis is passed as 0, 1 or 2, which relies on the X, Y and Z codes being consecutive;
        // the move events do the same.
        case INF_ROTATEDFFX: case INF_ROTATEDFFY: case INF_ROTATEDFFZ:
            if (text != nullptr)
                m_Court->RotateModel(text, event->m_Code - INF_ROTATEDFFX, event->m_Number);
            break;
        case INF_MOVEDFFX: case INF_MOVEDFFY: case INF_MOVEDFFZ:
            if (text != nullptr)
                m_Court->MoveModel(text, event->m_Code - INF_MOVEDFFX, event->m_Number);
            break;
        case INF_SHOWPLAYERCAPTIONS: case INF_HIDEPLAYERCAPTIONS:
            m_App->ShowPlayerCaptions(event->m_Code == INF_SHOWPLAYERCAPTIONS);
            break;
        case INF_SHOWPLAYERS: case INF_HIDEPLAYERS:
            m_Court->SetPlayersVisible(event->m_Code == INF_SHOWPLAYERS);
            break;
        case INF_SHOWOVERLAYS: case INF_HIDEOVERLAYS:
            m_App->ShowOverlays(event->m_Code == INF_SHOWOVERLAYS);
            break;
        case INF_STARTMENUPAGE:
            m_App->GotoMenu(text != nullptr ? text : "");
            m_Game->SetMenuPageShown(true);
            break;
        case INF_ENDMENUPAGE:
            m_App->EndMenu();
            m_Game->SetMenuPageShown(false);
            break;
        case INF_SHOWREPLAYICON: case INF_HIDEREPLAYICON:
            m_App->ShowReplayIcon(event->m_Code == INF_SHOWREPLAYICON);
            break;
        case INF_SKIPTOGAME:
            m_Game->SkipToGame();
            break;
        case INF_ENABLELINEJUDGES:
            if (Is(text, "BOTTOM")) {
                m_Court->EnableLineJudges(0);
            } else if (Is(text, "TOP")) {
                m_Court->EnableLineJudges(1);
            } else {
                // With neither word given, the camera's side decides: group 1 for a positive z,
                // group 0 otherwise. Both are disabled first so that one remains. In an enter
                // event this is still the place the view had before the switch.
                RwV3d position;
                GetPosition(&position);
                m_Court->DisableLineJudges(0);
                m_Court->DisableLineJudges(1);
                m_Court->EnableLineJudges(position.z > 0.0f ? 1 : 0);
            }
            break;
        case INF_DISABLELINEJUDGES:
            // Without either word nothing is disabled, unlike the enabling event, which then
            // chooses by itself.
            if (Is(text, "BOTTOM"))
                m_Court->DisableLineJudges(0);
            else if (Is(text, "TOP"))
                m_Court->DisableLineJudges(1);
            break;
        case INF_ENABLEBALLBOY:
            m_Court->EnableBallBoy(TextValue(text));
            break;
        case INF_DISABLEBALLBOY:
            m_Court->DisableBallBoy(TextValue(text));
            break;
        case INF_ENABLEDFF:
            if (text != nullptr)
                m_Court->EnableDff(text);
            break;
        case INF_DISABLEDFF:
            if (text != nullptr)
                m_Court->DisableDff(text);
            break;
        default:  // SHOWDFF, HIDEDFF: nothing
            break;
        }
    }
}
