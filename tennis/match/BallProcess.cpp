// CBall::Process: the frame of the ball in play. The flight table is played
// back at 60 samples a second; ten samples before its end, or after a
// collision has emptied it, the ball flies on under live integration. The
// order of a bounce's consequences is fixed here: the bounce sound and
// count, the replay marks of a close first bounce, the spin, net contacts,
// collisions, then the judgement of the new contact and the end of the
// point. A replay ball runs the same playback but never judges or ends a
// point; the application's replay flag silences the match ball likewise.
#include "Ball.h"

#include "Angles.h"
#include "CourtLines.h"

#include "GameRand.h"
#include "trace.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kFrame = 0.016666668f;
constexpr int kTableTail = 10; // samples left to live integration
constexpr int kBounceSound = 10;
constexpr int kNetServeSound = 12;
constexpr int kNetServeEvent = -9;
constexpr float kSinglesSideX = 4.192f;
constexpr float kDoublesSideX = 5.5325f;

RwV3d Unit(const RwV3d &v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

void CBall::Process(float dt)
{
    Trace(10, TRACE_BALL, "CBall::Process() Entered\n");
    if (!m_Visible)
        return;
    const bool launchedOnEntry = m_Launched;
    const int bouncesOnEntry = m_Bounces;
    bool collided = false;
    SetSpinAngle(m_SpinAngle);

    if (m_Moving) {
        CBallHost &host = BallHost();
        m_FlightTime += dt;
        const float r = m_FlightTime / kFrame;
        if (r < static_cast<float>(gc_FlightPath.m_Count - kTableTail))
            PlayTable(r, dt, &collided);
        else
            ProcessElapsedTime(dt, false);

        if (!m_ReplayBall && m_Bounces != bouncesOnEntry && launchedOnEntry)
            JudgeNewContact(collided);
        if (m_SimStop && !host.IsReplaying()) {
            // A ball out of play (its point scored, or a first serve faulted)
            // keeps flying when a ball boy was sent for it: its wall ends no
            // point, or the same point would be scored twice.
            if (launchedOnEntry) {
                DebugPrint("Ball Calling Point Finished4 - Ball hit the wall\n");
                host.PointFinished(-1, -1, 0.0f);
            }
            m_SimStop = false;
        }
        if (!m_ReplayBall && m_Launched && m_Bounces == 1 && m_BallIn > 0 && m_LetFlag)
            host.Let();
    }

    if (m_pModels[2] != nullptr && m_pModelFrames[2] != nullptr) {
        m_pFrame = m_pModelFrames[2];
        UpdateModelFrame();
    }
    if (Recording())
        RecordDump(dt);
    Trace(10, TRACE_BALL, "CBall::Process() Exiting\n");
}

// One frame of table playback at sample position r.
void CBall::PlayTable(float r, float dt, bool *collided)
{
    CBallHost &host = BallHost();
    const FlightPathSample *samples = gc_FlightPath.m_Samples;
    const int i = static_cast<int>(r);
    const float f = r - static_cast<float>(i);
    const RwV3d &a = samples[i].position;
    const RwV3d &b = samples[i + 1].position;
    m_Position = {a.x * (1.0f - f) + b.x * f, a.y * (1.0f - f) + b.y * f, a.z * (1.0f - f) + b.z * f};
    const float oldVelocityY = m_Velocity.y;
    m_Velocity = samples[i].velocity;
    const bool fromNegativeZ = m_Position.z < 0.0f;

    // A bounce shows as the vertical speed turning upward near the floor; its
    // point is the sample's, which lies just after it.
    if (oldVelocityY <= 0.0f && m_Velocity.y > 0.0f && m_Position.y < 0.5f) {
        const RwV3d &at = samples[i].position;
        host.Play3DSample(kBounceSound, at.x, at.y, at.z, 2, 0.5f, 20050 + static_cast<int>(GameRand() % 4000));
        m_Bounces += 1;
        m_FirstBounce = at;
        if (Recording() && m_Bounces == 1 && !m_NetTouched)
            MarkFirstBounce();
    }

    m_Spin = samples[i].spin;
    m_SpinAngle = samples[i].spinAngle;
    if (m_Spin > 0.0f) {
        const RwV3d e = Unit(m_Velocity);
        const RwV3d right = Unit(Cross(e, RwV3d{0.0f, 1.0f, 0.0f}));
        const RwV3d u = Cross(right, e);
        m_SpinAxis = {-m_SpinCos * right.x + m_SpinSin * u.x, -m_SpinCos * right.y + m_SpinSin * u.y,
                      -m_SpinCos * right.z + m_SpinSin * u.z};
        m_SpinRotation += dt * m_Spin * 360.0f + 35.0f;
        NormaliseAngle(&m_SpinRotation);
    }

    // A long frame skips samples; a net event in any of them still counts.
    // A frame that stays on last frame's sample has taken its event already.
    const int previous = static_cast<int>((m_FlightTime - dt) / kFrame);
    int event = i == previous ? -1 : samples[i].event;
    for (int k = previous + 1; k < i; k++)
        if (k >= 0 && samples[k].event != -1)
            event = samples[k].event;
    if (event != -1) {
        NetContact(&m_Position, &m_Velocity, event, true, fromNegativeZ);
        m_NetTouched = true;
        if (m_ShotCount == 0 && m_Bounces == 0) {
            host.PlaySampleDelayed(kNetServeSound, 0.1f, 6, 64, -2.0f, -1);
            host.RecordMatchEvent(0, kNetServeEvent, 0, 0.0f, 0, 400, 1.5f);
            m_LetFlag = true;
        }
    }

    const int hit = TestCollisions(&m_Position, &m_Velocity, 1);
    if (hit == BALL_HIT_NOTHING)
        return;
    *collided = true;
    gc_FlightPath.m_Count = 0; // live integration goes on from the changed velocity
    DebugPrint("Ball Collision %d!!!\n", hit);
    if (hit == BALL_HIT_TEAM0 || hit == BALL_HIT_TEAM1) {
        // No hitter (-1) is in no team: the ball stays in.
        if (host.GetTeamOfPlayer(m_Hitter) == hit - 1 && m_Bounces == 0)
            m_BallIn = 0;
        host.CommentatorEvent(1, COMM_PLAYERBALLCOLLISION);
    } else if (m_Bounces == 0) {
        m_BallIn = 0;
        m_FirstBounce = m_Position;
    }
    // As the wall: a ball out of play strikes, but ends no point.
    if (!host.IsReplaying() && m_Launched) {
        DebugPrint("Ball Calling Point Finished!!!\n");
        host.PointFinished(-1, -1, 0.0f);
    }
}

// The replay's marks of a first bounce: a close call keeps the call and the
// mark of an out ball; every first bounce keeps its dust.
void CBall::MarkFirstBounce()
{
    CBallArena &arena = BallArena();
    const RwV3d &at = m_FirstBounce;
    const float sideX = BallHost().IsSingles() ? kSinglesSideX : kDoublesSideX;
    const bool close = m_ShotType == bst_SERVE || std::fabs(std::fabs(at.z) - COURT_BASELINE_Z) <= 1.5f ||
                       std::fabs(std::fabs(at.x) - sideX) <= 0.5f;
    if (close) {
        const bool in = BallHost().WasBallIn(&at, m_HitFromBottom, m_ServiceSide, 0.0f);
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_FLOORCOLLISION);
        packet.PutInt16(in ? 1 : 0);
        packet.PutInt16(0);
        packet.PutFloat(at.x);
        packet.PutFloat(at.z);
        m_pReplay->WritePacket(&packet);
        if (!in)
            arena.SetBallMark(at.x, at.z, false);
    }
    const bool line = arena.TestLineCollision(&at);
    CReplayPacket dust;
    BeginPacket(dust, rpBALL_BOUNCEDUST);
    dust.PutInt16(line ? 1 : 0);
    dust.PutInt16(0);
    dust.PutFloat(at.x);
    dust.PutFloat(at.z);
    arena.EmitBounceDust(&at, line);
    arena.EmitClayDust(&at, 0.0f);
    m_pReplay->WritePacket(&dust);
}

// A contact that was not there when the frame began.
void CBall::JudgeNewContact(bool collided)
{
    CBallHost &host = BallHost();
    if (m_ServiceSide != -1) {
        // The serve's speed is shown at every contact of the serve.
        BallArena().ShowServeSpeed(static_cast<int>(m_LaunchSpeed));
        host.ShowServeSpeed(m_LaunchSpeed, host.GetServingTeam());
    }
    if (host.IsReplaying())
        return;
    if (m_Bounces != 1) {
        DebugPrint("Ball Calling Point Finished3 - Ball bounced %d times\n", m_Bounces);
        host.PointFinished(-1, -1, 0.0f);
        return;
    }
    m_BallIn = host.WasBallIn(&m_FirstBounce, m_HitFromBottom, m_ServiceSide, 0.0f) ? 1 : 0;
    if (m_BallIn == 0) {
        // Only a bounce on the receiving half is the line judges' to call.
        const bool receivingHalf = m_HitFromBottom == 1 ? m_FirstBounce.z < 0.0f : m_FirstBounce.z > 0.0f;
        if (receivingHalf) {
            if (host.IsServeShot())
                BallArena().CallFault(&m_FirstBounce, host.IsSecondServe());
            else
                BallArena().CallOut(&m_FirstBounce);
        }
        DebugPrint("Ball Calling Point Finished2 - Ball bounced out %f,%f,%f!!!\n", static_cast<double>(m_FirstBounce.x),
                   static_cast<double>(m_FirstBounce.y), static_cast<double>(m_FirstBounce.z));
        host.PointFinished(-1, -1, 0.0f);
    }
    if (!collided)
        host.CommentatorEvent(1, 0);
}

int CBall::TestCollisions(RwV3d *position, RwV3d *velocity, int flag)
{
    (void)flag;
    const int body = TestBodies(position, velocity);
    if (body >= 0)
        return body;
    CBallArena &arena = BallArena();
    const RwV3d &p = *position;
    auto scale = [velocity](float x, float y, float z) {
        velocity->x *= x, velocity->y *= y, velocity->z *= z;
    };
    auto near = [&p](const RwV3d &at, float radius) {
        const float dx = at.x - p.x, dz = at.z - p.z;
        return std::sqrt(dx * dx + dz * dz) <= radius;
    };
    if (std::fabs(p.z) >= 17.0f && p.y <= 1.95f) {
        RwV3d at;
        for (int i = 0; i < arena.GetLineJudgeCount(); i++)
            if (arena.GetLineJudgePosition(i, &at) && near(at, 0.35f)) {
                scale(-0.25f, 0.33f, -0.25f);
                return BALL_HIT_OFFICIAL;
            }
        for (int i = 0; i < arena.GetBallBoyCount(); i++)
            if (arena.GetBallBoyPosition(i, &at) && near(at, 0.35f)) {
                scale(-0.25f, 0.33f, -0.25f);
                return BALL_HIT_BALL_BOY;
            }
    }
    // Off the court only the outer obstacles count, on it only the inner ones.
    const bool far = std::fabs(p.z) > 13.98f || std::fabs(p.x) > 7.0325f;
    for (int i = arena.GetCylinderCount() - 1; i >= 0; i--) {
        SBallCylinder c;
        if (!arena.GetCylinder(i, &c) || c.m_Inside == far)
            continue;
        if (p.y > c.m_Base && p.y < c.m_Top && near(RwV3d{c.m_X, 0.0f, c.m_Z}, c.m_Radius)) {
            scale(-0.25f, 0.33f, -0.25f);
            return BALL_HIT_OFFICIAL;
        }
    }
    return BALL_HIT_NOTHING;
}

// The players at the ball's end: legs below the body bone, the body above.
// A player close enough but missed decides the test: nothing is struck.
// -1 when no player was close enough.
int CBall::TestBodies(RwV3d *position, RwV3d *velocity)
{
    CBallHost &host = BallHost();
    const RwV3d p = *position;
    // End 1 is the half at negative z.
    const int team = host.GetTeamAtEnd(p.z < 0.0f ? 1 : 0) != 0;
    auto distance = [&p](const RwV3d &at) {
        const float dx = at.x - p.x, dy = at.y - p.y, dz = at.z - p.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    for (int j = 0; j < 2; j++) {
        CBallBody *body = host.GetBody(team, j);
        if (body == nullptr || body->IsHitting())
            continue;
        if (p.y >= body->GetBonePosition(BALL_BONE_HEAD).y + 0.25f)
            continue;
        const RwV3d at = body->GetPosition();
        const float dx = at.x - p.x, dz = at.z - p.z;
        if (std::sqrt(dx * dx + dz * dz) > 0.75f)
            continue;
        const RwV3d chest = body->GetBonePosition(BALL_BONE_BODY);
        bool hit = false;
        if (p.y <= chest.y) {
            for (int leg : {BALL_BONE_LEG_A, BALL_BONE_LEG_B}) {
                const RwV3d foot = body->GetBonePosition(leg);
                const RwV3d d = {chest.x - foot.x, chest.y - foot.y, chest.z - foot.z};
                const RwV3d u = Unit(d);
                const float ratio = p.y > 0.0f && d.y != 0.0f ? p.y / d.y : 100.0f;
                if (distance(RwV3d{foot.x + u.x * ratio, foot.y + u.y * ratio, foot.z + u.z * ratio}) <= 0.15f) {
                    hit = true;
                    break;
                }
            }
            if (!hit)
                return BALL_HIT_NOTHING;
            velocity->x *= -0.25f, velocity->y *= 0.33f, velocity->z *= -0.25f;
        } else {
            if (distance(chest) > 0.3f)
                return BALL_HIT_NOTHING;
            velocity->x *= -0.35f, velocity->y *= 0.25f, velocity->z *= -0.1f;
        }
        if (!host.IsReplaying())
            body->Vibrate();
        return team + 1;
    }
    return -1;
}

void CBall::ProcessDebugInput(const SBallDebugPad &pad)
{
    m_Position.x += static_cast<float>(pad.m_Right - pad.m_Left) / 255.0f / 13.0f;
    m_Position.y += static_cast<float>(pad.m_Up - pad.m_Down) / 255.0f / 3.0f;
    m_Position.z += static_cast<float>(pad.m_Action1 - pad.m_Action3) / 255.0f / 13.0f;
    UpdateModelFrame();
    if (TestCollisions(&m_Position, &m_Velocity, 0) != BALL_HIT_NOTHING) {
        Trace(0, TRACE_BALL, "BALL COLLISION!!!!!!!!!\n");
        return;
    }
    CBallArena &arena = BallArena();
    const RwV3d point = {m_Position.x, 0.0f, m_Position.z};
    const bool in = BallHost().WasBallIn(&point, m_HitFromBottom, m_ServiceSide, 0.0f);
    arena.SetBallMark(point.x, point.z, in);
    const bool line = arena.TestLineCollision(&point);
    DebugPrint("BallPosition = %f, %f, %f IN=%d, LineColl=%d\n", static_cast<double>(m_Position.x),
               static_cast<double>(m_Position.y), static_cast<double>(m_Position.z), in, line);
    arena.EmitBounceDust(&m_FirstBounce, line);
}
