// The flight tables against an integrator of the tests' own: the same physics
// written afresh in double precision (gravity, drag, spin, move, floor with
// restitution, spin kick and surface, the net band with the fake net's
// contact, walls), flown for the table of launches. Before the first bounce
// every sample lies within 1 mm of the reference, after it within 1 cm, and
// both agree on the bounce count, the net events and the wall stop.
#include "BallFixture.h"
#include "BallLaunchTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct V {
    double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Len(V a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector comes back as zero instead of dividing by zero. In Step this also means that a
// ball flying straight up or down has no sideways axis, so its spin push comes out as zero.
V Norm(V a)
{
    const double l = Len(a);
    return l == 0.0 ? V{0, 0, 0} : a * (1.0 / l);
}
V CrossP(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// event is -1 for no net contact, 0 for the tape, 1 for the narrow strip at the centre, 2 for the
// rest of the mesh and 3 for the outer part beyond the inner width.
struct RefSample {
    V p, v;
    int event;
};

struct RefFlight {
    std::vector<RefSample> samples;
    int bounces = 0;
    bool stop = false;
    int firstBounceSample = -1; // first sample after the first contact
};

struct RefBall {
    V p, v, dir;
    double spin, cosA, sinA;
    int mode = 2, bounces = 0, event = -1;
    bool stop = false;
    double restitution;
    int surface;
    bool inPlay;
    const double r = 0.05;

    void Step(double dt)
    {
        const V old = p;
        // A settled ball only adds a bounce per step, which is what brings the loop in Reference
        // to its end.
        if (mode == 0) {
            bounces++;
            p.y = r;
            return;
        }
        // The order matters for the match with the tables: gravity, drag, spin, and only then the
        // move, which uses the new velocity.
        v.y -= 9.8 * dt;
        const double s = Len(v);
        // Drag grows with the square of the speed: at 20 m/s a full step of 1/60 s takes off
        // 0.0035 * 400 / 60 / 0.05, about 0.47 m/s.
        v = v + Norm(v) * (-0.0035 * s * s * dt / 0.05);
        if (spin > 0) {
            const V f = Norm(v);
            const V right = Norm(CrossP({0, -1, 0}, f));
            const V up = Norm(CrossP(f, right));
            // The spin angle turns the push around the line of flight. For a level ball heading
            // toward -z, 0 degrees pushes up, 180 down and 90 toward -x.
            const V axis = right * -cosA + up * sinA;
            const V m = Norm(CrossP(f, axis)) * (spin * 0.6 * dt);
            spin -= spin * dt;
            if (spin < 0)
                spin = 0;
            v = v + m;
        }
        p = p + v * dt;
        if (p.y <= r) {
            // Too slow to rebound: this contact is not counted itself, and the net and walls are
            // skipped for the step.
            if (v.y >= -0.5 && v.y <= 0.5) {
                mode = 0;
                return;
            }
            // Only the first bounce is moved back along the step, to where the height would be 0.
            // From 0.30 to -0.10, t is 0.75.
            if (bounces == 0) {
                const double t = std::fabs(old.y / (old.y - p.y));
                p = old * (1 - t) + p * t;
            }
            p.y = r;
            v = v * restitution;
            v.y = -v.y;
            bounces++;
            if (spin != 0) {
                const double lx = sinA * spin / 4, lz = cosA * spin / 4;
                // v.y already points up here. With spin 3 at 0 degrees, lz is 0.75, so the ball
                // loses 0.75 along its launch heading and gains 0.4 of v.y in lift. At 180 degrees
                // it gains forward speed and gets no lift.
                const double e = lz > 0 ? (spin / 7.5) * v.y : 0;
                v = v + V{-(lz * dir.x + lx * dir.z), e, -(lz * dir.z - lx * dir.x)};
            }
            spin /= 15;
            if (inPlay)
                Surface();
            v.y *= 1.1;
        }
        Net(old);
        Walls();
    }
    void Surface()
    {
        switch (surface) {
        case csfCLAY: v = {v.x * 0.85, v.y * 1.15, v.z * 0.85}; break;
        case csfCARPET: v = {v.x * 1.15, v.y * 0.85, v.z * 1.15}; break;
        // Each bounce on grass takes one random draw, so the result depends on the seed and on the
        // number of draws before it. A draw of 16384 turns the ball by 0 degrees.
        case csfGRASS: {
            const double turn = GameRand() * (10.0 / 32768.0) - 5.0;
            const double h = std::atan2(v.x, v.z) * 180 / kPi + turn;
            const double s = std::sqrt(v.x * v.x + v.z * v.z);
            v = {std::sin(h * kPi / 180) * s * 1.1, v.y * 0.9, std::cos(h * kPi / 180) * s * 1.1};
            break;
        }
        default: v = {v.x * 0.95, v.y, v.z * 0.95}; break;
        }
    }
    void Net(V old)
    {
        const double outer = 6.4, inner = 5.029;
        // The test fires as the ball comes within its radius of the net plane, from either side.
        // Any other step resets the event, so a contact does not linger in later samples.
        if (!(p.y < 1.045 && std::fabs(p.x) <= outer && ((old.z < -r && p.z >= -r) || (old.z > r && p.z <= r)))) {
            event = -1;
            return;
        }
        const double t = std::fabs(old.z / (old.z - p.z));
        const V c = old * (1 - t) + p * t;
        const double u = c.x / outer;
        // The net hangs 0.156 lower at the centre and not at all at the outer edge. At x = 0 the
        // tape spans 0.889 to 0.911.
        const double sag = std::fmax(0.0, 0.156 * (1 - u * u));
        // The order decides: the outer part counts at any height, and the centre strip must come
        // before the mesh test, which would also match it.
        if (std::fabs(c.x) >= inner)
            event = 3;
        else if (1.045 - sag < c.y && c.y < 1.067 - sag)
            event = 0;
        else if (std::fabs(c.x) < 0.022 && c.y < 1.045 - sag)
            event = 1;
        else if (c.y < 1.045 - sag)
            event = 2;
        if (event >= 0 && event <= 2)
            spin = 0;
        if (event == 0) {
            v.z *= 0.5;
            v.y = std::fabs(v.y);
        } else if (event > 0) {
            // The ball is put back on the side it came from, outside its radius, and returns at a
            // fifth of its speed.
            p.z = old.z < 0 ? -0.1 : 0.1;
            v.z = -v.z * 0.2;
        }
    }
    void Walls()
    {
        // A wall counts as a bounce and ends the flight. The higher the hit, the slower the
        // rebound: 0.8 of the speed at height 2, never below 0.1.
        if (std::fabs(p.z) > 42.34 / 2) {
            stop = true;
            bounces++;
            v.z = -v.z * std::fmax(0.1, 1 - 0.1 * p.y);
        }
        if (std::fabs(p.x) > 21.973 / 2) {
            stop = true;
            bounces++;
            v.x = -v.x * std::fmax(0.1, 1 - 0.1 * p.y);
        }
    }
};

RefFlight Reference(const LaunchCase &c)
{
    RefBall b;
    const double heading = c.direction * kPi / 180;
    b.dir = {std::cos(heading), 0, std::sin(heading)};
    // Measured from the vertical, so an angle of 30 at speed 20 gives about 17.3 forward and 10
    // up.
    const double a = (90 - c.angle) * kPi / 180;
    b.p = {c.x, c.y, c.z};
    b.v = b.dir * (c.speed * std::sin(a));
    b.v.y = c.speed * std::cos(a);
    b.spin = c.spin;
    // Exact at right angles: at 90 degrees the lift of a bounce is off, not
    // on by a rounding error.
    auto exact = [](double value) { return std::fabs(value) < 1e-12 ? 0.0 : value; };
    b.cosA = exact(std::cos(c.spinAngle * kPi / 180));
    b.sinA = exact(std::sin(c.spinAngle * kPi / 180));
    b.restitution = c.restitution == 0 ? 0.9 : c.restitution;
    b.surface = c.surface;
    b.inPlay = c.inPlay;
    // The same seed as the launch under test, so that grass bounces turn alike.
    GameSrand(kLaunchSeed);
    RefFlight flight;
    const double dt = 1.0 / 60;
    while (!b.stop && b.bounces < 2 && flight.samples.size() < 500) {
        if (b.bounces > 0 && flight.firstBounceSample < 0)
            flight.firstBounceSample = static_cast<int>(flight.samples.size());
        // Stored before the step, so the state after the last bounce or a wall hit is never a
        // sample.
        flight.samples.push_back({b.p, b.v, b.event});
        // The first step is half as long, so sample i, from 1 on, lies at (i - 0.5) / 60 s.
        b.Step(flight.samples.size() == 1 ? dt / 2 : dt);
    }
    flight.bounces = b.bounces;
    flight.stop = b.stop;
    return flight;
}

class BallReference : public BallTest {
};

TEST_F(BallReference, FlightTablesAgreeWithADoublePrecisionIntegrator)
{
    bool sawEvent[4] = {};
    bool sawStop = false;
    for (const LaunchCase &c : kLaunchCases) {
        SCOPED_TRACE(c.name);
        FlyLaunchCase(*m_Ball, m_Arena, c);
        const RefFlight ref = Reference(c);
        // Must stop the test on a mismatch, as the loop below indexes both tables with one count.
        ASSERT_EQ(gc_FlightPath.m_Count, static_cast<int>(ref.samples.size()));
        EXPECT_EQ(m_Ball->GetSimBounces(), ref.bounces);
        // The launch clears the stop flag once the table is built: project
        // the same flight again to read it.
        std::vector<FlightPathSample> launched(gc_FlightPath.m_Samples, gc_FlightPath.m_Samples + gc_FlightPath.m_Count);
        if (!c.inPlay)
            m_Ball->ClearLaunched();
        // Reference has used up draws since the launch; without a fresh seed a grass bounce could
        // differ and the byte comparison fail.
        GameSrand(kLaunchSeed);
        m_Ball->ProjectFlightPath(2, c.spin, c.spinAngle, 0);
        ASSERT_EQ(gc_FlightPath.m_Count, static_cast<int>(launched.size()));
        EXPECT_EQ(std::memcmp(launched.data(), gc_FlightPath.m_Samples, launched.size() * sizeof(FlightPathSample)), 0);
        EXPECT_EQ(m_Ball->GetSimStop(), ref.stop);
        for (int i = 0; i < gc_FlightPath.m_Count; ++i) {
            const FlightPathSample &s = gc_FlightPath.m_Samples[i];
            const RefSample &r = ref.samples[i];
            const bool afterBounce = ref.firstBounceSample >= 0 && i >= ref.firstBounceSample;
            const double tolerance = afterBounce ? 0.01 : 0.001;
            ASSERT_NEAR(s.position.x, r.p.x, tolerance) << i;
            ASSERT_NEAR(s.position.y, r.p.y, tolerance) << i;
            ASSERT_NEAR(s.position.z, r.p.z, tolerance) << i;
            ASSERT_EQ(s.event, r.event) << i;
            if (s.event >= 0)
                sawEvent[s.event] = true;
        }
        sawStop = sawStop || ref.stop;
    }
    // The table reaches the tape, the mesh and a wall.
    EXPECT_TRUE(sawEvent[0]);
    // Events 1 and 3 are compared sample by sample where they occur, but no launch is required to
    // produce them.
    EXPECT_TRUE(sawEvent[2]);
    EXPECT_TRUE(sawStop);
}

} // namespace
