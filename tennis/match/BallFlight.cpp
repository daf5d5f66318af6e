// The ball's flight integrator and the flight projection.
//
// One step: rest, gravity, drag, spin, move, floor, net, walls, in that order,
// each in single precision as written (the build forbids contraction and
// fast-math), so a projected flight has the same bits in every build. A
// vector of zero length normalises to zero: a ball flying straight up or down
// has no sideways axis, and its spin then adds no force instead of a NaN.
#include "Ball.h"

#include "Angles.h"
#include "GameRand.h"
#include "trace.h"

#include <cmath>

namespace {

// Advances the ball one time step on a simulated copy of its state, the m_Sim fields. A live frame
// goes through ProcessElapsedTime, which copies the live fields in, runs Step and copies them
// back. ProjectFlightPath seeds the copy itself and repeats the same Step to fill gc_FlightPath,
// so the live position and velocity stay put, though m_FirstBounce is rewritten. Step moves the
// ball, then passes the old position to FloorContact and NetTest, which work on the segment
// travelled, and finishes with WallTest. SetSpinAngle has to run before stepping, since Step reads
// the stored sine and cosine.
constexpr float kGravity = 9.8f;
constexpr float kTapeHeight = 1.045f;    // height of the net band at the posts
constexpr float kTapeTop = 1.067f;       // top of the tape at the posts
constexpr float kStrapHalfWidth = 0.022f;
constexpr float kRestSpeed = 0.5f;       // an impact this slow brings the ball to rest
constexpr float kBallRadius = 0.05f;     // times the model scale
constexpr int kBounceSound = 10;

RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

RwV3d Unit(const RwV3d &v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    float inverse = 1.0f / length;
    return {v.x * inverse, v.y * inverse, v.z * inverse};
}

RwV3d Lerp(const RwV3d &a, const RwV3d &b, float t)
{
    float s = 1.0f - t;
    return {a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t};
}

} // namespace

void CBall::SetSpinAngle(float degrees)
{
    if (degrees == m_CachedSpinAngle)
        return;
    m_SpinCos = CosDeg(degrees);
    m_SpinSin = SinDeg(degrees);
    m_CachedSpinAngle = degrees;
}

// m_SimStop is left out on purpose of both copies: a wall hit stays flagged until CBall::Process
// or a new projection clears it. A field added here also belongs in CopySimToLive and in the
// seeding of ProjectFlightPath.
void CBall::CopyLiveToSim()
{
    m_SimPosition = m_Position;
    m_SimDirection = m_At;
    m_SimVelocity = m_Velocity;
    m_SimSpin = m_Spin;
    m_SimSpinAngle = m_SpinAngle;
    m_SimFlightMode = m_FlightMode;
    m_SimBounces = m_Bounces;
    m_SimRestitution = m_Restitution;
    m_SimNetTouched = m_NetTouched;
    m_SimSpinRotation = m_SpinRotation;
    m_SimSpinAxis = m_SpinAxis;
    m_SimMoving = m_Moving;
}

void CBall::CopySimToLive()
{
    m_Position = m_SimPosition;
    m_At = m_SimDirection;
    m_Velocity = m_SimVelocity;
    m_Spin = m_SimSpin;
    m_SpinAngle = m_SimSpinAngle;
    m_FlightMode = m_SimFlightMode;
    m_Bounces = m_SimBounces;
    m_Restitution = m_SimRestitution;
    m_NetTouched = m_SimNetTouched;
    m_SpinRotation = m_SimSpinRotation;
    m_SpinAxis = m_SimSpinAxis;
    m_Moving = m_SimMoving;
}

void CBall::ProcessElapsedTime(float dt, bool simulate)
{
    if (!simulate) {
        CopyLiveToSim();
        // NetTest leaves the event alone when a crossing clears the tape, so a live step must
        // start from none.
        m_SimEvent = -1;
    }
    // A shorter step moves nothing; in a projection it would repeat the same sample.
    if (dt >= 0.001f)
        Step(dt, simulate);
    if (!simulate)
        CopySimToLive();
}

void CBall::Step(float dt, bool simulate)
{
    const float r = kBallRadius * m_Scale;
    // The contact tests need the start of the step, which the move below overwrites.
    const RwV3d old = m_SimPosition;
    const bool fromNegativeZ = old.z < 0.0f;
    RwV3d &v = m_SimVelocity;

    if (m_SimFlightMode == 0) {
        // At rest: no rolling; each step counts as a contact, which ends a table.
        m_SimBounces += 1;
        m_SimPosition.y = r;
        return;
    }

    v.y -= kGravity * dt;

    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (speed > 0.0f) {
        // The unit direction from the speed just taken: Unit(v) to the bit.
        const float inverse = 1.0f / speed;
        const RwV3d u = {v.x * inverse, v.y * inverse, v.z * inverse};
        // Drag grows with the square of the speed and acts against the motion. At speed 50 with
        // drag 0.0035 and a step of 1/60 s this is -0.0035 * 2500 / 60 / 0.05, about -2.92.
        const float drag = -BallHost().GetAirDrag() * speed * speed * dt / 0.05f;
        v.x += u.x * drag;
        v.y += u.y * drag;
        v.z += u.z * drag;
    }

    if (m_SimSpin > 0.0f) {
        const RwV3d f = Unit(v);
        const RwV3d down = {0.0f, -1.0f, 0.0f};
        const RwV3d right = Unit(Cross(down, f));
        const RwV3d up = Unit(Cross(f, right));
        // The push is at right angles to the flight, turned by the spin angle. For a ball flying
        // along +z, angle 0 gives axis +x and a push straight up, 180 pushes down and 90 pushes
        // toward +x.
        m_SimSpinAxis = {-m_SpinCos * right.x + m_SpinSin * up.x, -m_SpinCos * right.y + m_SpinSin * up.y,
                         -m_SpinCos * right.z + m_SpinSin * up.z};
        // Spin counts turns per second: 10 at 1/60 s turns 60 degrees, plus the fixed 35. The
        // force does not depend on this rotation.
        m_SimSpinRotation += m_SimSpin * 360.0f * dt + 35.0f;
        NormaliseAngle(&m_SimSpinRotation);
        const RwV3d m = Unit(Cross(f, m_SimSpinAxis));
        const float strength = m_SimSpin * 0.6f * dt;
        // The strength above uses the spin before this decay. At 60 steps a second about 36% is
        // left after one second; the clamp matters only for a step longer than a second.
        m_SimSpin -= m_SimSpin * dt;
        if (m_SimSpin < 0.0f)
            m_SimSpin = 0.0f;
        v.x += m.x * strength;
        v.y += m.y * strength;
        v.z += m.z * strength;
    }

    m_SimPosition.x += v.x * dt;
    m_SimPosition.y += v.y * dt;
    m_SimPosition.z += v.z * dt;

    if (m_SimPosition.y <= r) {
        // A projection runs through here too and must stay silent and leave no marks.
        if (!simulate && m_Launched) {
            CBallArena &arena = BallArena();
            const RwV3d at = m_SimPosition;
            BallHost().Play3DSample(kBounceSound, at.x, at.y, at.z, 2, 0.4f, -1);
            arena.EmitClayDust(&at, 0.75f);
            arena.AddBallSplat(at.x, at.z);
            // m_Position still holds the place before this step, because the copy back to the live
            // fields comes later.
            arena.AddScuffMark(&m_Position);
            if (std::sqrt(v.x * v.x + v.z * v.z) > 10.0f) {
                arena.AddScuffMark(&m_Position);
                arena.AddBallSplat(m_Position.x, m_Position.z);
            }
        }
        // Coming to rest skips FloorContact, so this impact adds no bounce; counting starts with
        // the next step, which also sets the height to the radius.
        if (v.y >= -kRestSpeed && v.y <= kRestSpeed) {
            m_SimFlightMode = 0;
            return;
        }
        FloorContact(old, simulate);
    }

    NetTest(old, simulate, fromNegativeZ);
    WallTest();
}

void CBall::FloorContact(const RwV3d &old, bool simulate)
{
    const float r = kBallRadius * m_Scale;
    RwV3d &v = m_SimVelocity;

    if (m_SimBounces == 0) {
        // Finds where the path meets height 0. From 0.15 to -0.05, t is 0.75; from 0.15 to 0.03,
        // already within the radius, t is 1.25 and the line is extended down to the court.
        const float t = std::fabs(old.y / (old.y - m_SimPosition.y));
        m_FirstBounce = Lerp(old, m_SimPosition, t);
        m_SimPosition = m_FirstBounce;
        // A net crossing this low counts as a bounce on the hitter's own half.
        if (!m_Simulating && m_NetCrossHeight < 0.5f)
            m_FirstBounce = {0.0f, 0.0f, m_HitFromBottom == 1 ? 2.5f : -2.5f};
    }

    m_SimPosition.y = r;
    // With restitution 0.9 and no spin, a fall at 6 leaves at 5.4, and the closing factor of 1.1
    // makes it 5.94.
    v.x *= m_SimRestitution;
    v.y *= m_SimRestitution;
    v.z *= m_SimRestitution;
    v.y = -v.y;
    m_SimBounces += 1;

    if (m_SimSpin != 0.0f) {
        const float lx = m_SpinSin * m_SimSpin / 4.0f;
        const float lz = m_SpinCos * m_SimSpin / 4.0f;
        const RwV3d &d = m_SimDirection;
        // Spin with a positive cosine slows the ball along its direction and lifts it: a spin of
        // 7.5 at angle 0 doubles v.y. A negative cosine speeds it up and adds no lift.
        const float e = lz > 0.0f ? (m_SimSpin / 7.5f) * v.y : 0.0f;
        v.x += -(lz * d.x + lx * d.z);
        v.y += e;
        v.z += -(lz * d.z - lx * d.x);
    }
    m_SimSpin /= 15.0f;
    m_SimSpinAngle = 0.0f;

    if (IsInPlay())
        SurfaceBounce();
    v.y *= 1.1f;
    (void)simulate;
}

// Scales a velocity that restitution and spin have already changed. Hard courts and unknown codes
// share the default, which leaves the height of the bounce alone.
void CBall::SurfaceBounce()
{
    RwV3d &v = m_SimVelocity;
    switch (BallArena().GetSurface()) {
    case csfCLAY:
        v.x *= 0.85f;
        v.y *= 1.15f;
        v.z *= 0.85f;
        break;
    case csfGRASS: {
        // The horizontal direction turns by a random angle in [-5, 5) degrees.
        const float turn = static_cast<float>(GameRand()) * (10.0f / (GAME_RAND_MAX + 1.0f)) - 5.0f;
        // The heading is measured from +z toward +x, hence sine for x and cosine for z. The turn
        // keeps the horizontal speed; the factors below then change it.
        const float heading = ATan2Deg(v.x, v.z) + turn;
        const float s = std::sqrt(v.x * v.x + v.z * v.z);
        v.x = SinDeg(heading) * s;
        v.z = CosDeg(heading) * s;
        v.x *= 1.1f;
        v.y *= 0.9f;
        v.z *= 1.1f;
        break;
    }
    case csfCARPET:
        v.x *= 1.15f;
        v.y *= 0.85f;
        v.z *= 1.15f;
        break;
    default:
        v.x *= 0.95f;
        v.z *= 0.95f;
        break;
    }
}

void CBall::NetTest(const RwV3d &old, bool simulate, bool fromNegativeZ)
{
    const float r = kBallRadius * m_Scale;
    const RwV3d &now = m_SimPosition;
    if (m_pNet == nullptr) {
        m_SimEvent = -1;
        return;
    }
    const float outerPost = m_pNet->GetPostX(true);
    // The crossing starts when the ball's edge reaches the net plane, and a ball that began the
    // step within a radius of it is ignored. With r 0.05, moving from z -0.3 to -0.04 counts, and
    // t of about 1.15 extends the path to z 0.
    const bool inBand = now.y < kTapeHeight && now.x >= -outerPost && now.x <= outerPost &&
                        ((old.z < -r && now.z >= -r) || (old.z > r && now.z <= r));
    if (!inBand) {
        m_SimEvent = -1;
        return;
    }
    const float t = std::fabs(old.z / (old.z - now.z));
    const RwV3d p = Lerp(old, now, t);
    // FloorContact reads this height later to recognise a ball that crossed too low.
    if (!m_Simulating)
        m_NetCrossHeight = p.y;
    // Events are 3 beyond the inner posts, 0 the tape, 1 the centre strap and 2 the net below the
    // tape. A sag of 0.1 puts the tape between 0.945 and 0.967; a ball above that touches nothing.
    const float sag = m_pNet->GetSag(p.x);
    if (std::fabs(p.x) >= m_pNet->GetPostX(false)) {
        m_SimEvent = 3;
    } else if (kTapeHeight - sag < p.y && p.y < kTapeTop - sag) {
        m_SimEvent = 0;
    } else if (-kStrapHalfWidth < p.x && p.x < kStrapHalfWidth && p.y < kTapeHeight - sag) {
        m_SimEvent = 1;
    } else if (p.y < kTapeHeight - sag) {
        m_SimEvent = 2;
    }
    // The net takes all the spin, a hit beyond the inner posts none.
    if (m_SimEvent >= 0 && m_SimEvent <= 2)
        m_SimSpin = 0.0f;
    if (m_SimEvent != -1)
        NetContact(&m_SimPosition, &m_SimVelocity, m_SimEvent, !simulate, fromNegativeZ);
}

void CBall::WallTest()
{
    RwV3d &p = m_SimPosition;
    RwV3d &v = m_SimVelocity;
    const float halfLength = BallArena().GetCourtLength() / 2.0f;
    const float halfWidth = BallArena().GetCourtWidth() / 2.0f;
    if (p.z > halfLength || p.z < -halfLength) {
        if (m_SimBounces == 0)
            m_FirstBounce = p;
        m_SimStop = true;
        m_SimBounces += 1;
        // The higher the impact, the weaker the rebound: 0.8 of the speed at height 2, and a tenth
        // from height 9 up.
        v.z = -v.z * std::fmax(0.1f, 1.0f - 0.1f * p.y);
    }
    if (p.x > halfWidth || p.x < -halfWidth) {
        if (m_SimBounces == 0)
            m_FirstBounce = p;
        m_SimStop = true;
        m_SimBounces += 1;
        v.x = -v.x * std::fmax(0.1f, 1.0f - 0.1f * p.y);
    }
}

void CBall::NetContact(RwV3d *position, RwV3d *velocity, int event, bool real, bool fromNegativeZ)
{
    // Written before BallContact changes position and velocity, so the packet holds the incoming
    // values.
    if (m_Recording && real && m_pReplay != nullptr) {
        CReplayPacket packet;
        BeginPacket(packet, rpBALL_NETCONTACT);
        packet.PutFloat(position->x);
        packet.PutFloat(position->y);
        packet.PutFloat(position->z);
        packet.PutFloat(velocity->x);
        packet.PutFloat(velocity->y);
        packet.PutFloat(velocity->z);
        packet.PutInt32(fromNegativeZ ? 1 : 0);
        packet.PutInt32(event);
        m_pReplay->WritePacket(&packet);
    }
    if (m_pNet != nullptr)
        m_pNet->BallContact(position, velocity, event, real, fromNegativeZ);
    m_SimNetTouched = true;
}

void CBall::ProjectFlightPath(int maxContacts, float spin, float spinAngle, int tableIndex)
{
    Trace(5, TRACE_BALL, "Projecting Flight Path, Spin %f, S.Angle = %f\n", static_cast<double>(spin),
          static_cast<double>(spinAngle));
    (void)tableIndex; // there is one table

    m_SimSpin = spin;
    m_SimSpinAngle = spinAngle;
    m_SimFlightMode = m_FlightMode;
    m_SimVelocity = m_Velocity;
    m_SimPosition = m_Position;
    m_SimDirection = m_At;
    m_SimMoving = m_Moving;
    m_SimRestitution = m_Restitution;
    m_SimSpinRotation = m_SpinRotation;
    m_SimSpinAxis = m_SpinAxis;
    m_SimBounces = 0;
    m_SimStop = false;
    m_SimNetTouched = false;
    m_SimEvent = -1;

    CFlightPath &table = gc_FlightPath;
    table.m_Count = 0;
    const float frame = 0.016666668f;
    const float dt = m_Simulating ? frame : frame * BallHost().GetGameSpeedFactor();
    SetSpinAngle(m_SimSpinAngle);

    while (!m_SimStop && m_SimBounces < maxContacts && table.m_Count < FLIGHT_PATH_MAX) {
        // The sample is stored before the step, so sample 0 is the launch itself and the state
        // after the final contact is not kept.
        FlightPathSample &sample = table.m_Samples[table.m_Count];
        sample.position = m_SimPosition;
        sample.velocity = m_SimVelocity;
        sample.spin = m_SimSpin;
        sample.spinAngle = m_SimSpinAngle;
        sample.event = m_SimEvent;
        table.m_Count += 1;
        // The count is already 1 on the first pass, so sample 1 lies half a frame after the launch
        // and later ones a full frame apart.
        ProcessElapsedTime(table.m_Count == 1 ? dt / 2.0f : dt, true);
    }
}
