// One live step of the ball's integrator: the do-nothing step, a dropped
// ball's bounces down to rest, the surfaces, the net band and the walls, and
// one step checked to the digit.
#include "Angles.h"
#include "BallFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Copies of the ball's state after one step, so a result stays valid when a later Step moves the
// ball again.
struct StepResult {
    RwV3d position;
    RwV3d velocity;
    int event;
    int bounces;
    bool stop;
    int flightMode;
};

class BallStep : public BallTest {
protected:
    // Puts the ball at p with velocity v, advances it once and returns what came out. The default
    // dt is one frame at 60 Hz. Sounds and arena calls are not cleared here, so a test that
    // compares them after several steps clears them itself.
    StepResult Step(RwV3d p, RwV3d v, bool inPlay = true, float dt = 1.0f / 60.0f)
    {
        Place(p.x, p.y, p.z, 90.0f);
        SetFlying(v.x, v.y, v.z, inPlay);
        m_Net.m_Contacts.clear(); // the launch's own projection may touch the net
        m_Ball->ProcessElapsedTime(dt, false);
        return {*m_Ball->GetPosition(), *m_Ball->GetVelocity(), m_Ball->GetSimEvent(), m_Ball->GetBounceCount(),
                m_Ball->GetSimStop(), m_Ball->GetFlightMode()};
    }
};

// A step of half a millisecond must be ignored outright. If it were integrated, gravity alone
// would take 9.8 * 0.0005 = 0.0049 m/s off the upward speed, and the exact comparisons would fail.
TEST_F(BallStep, ATooShortStepLeavesEveryLiveMemberUnchanged)
{
    Place(1.0f, 2.0f, 3.0f, 90.0f);
    SetFlying(4.0f, 5.0f, 6.0f, true);
    const RwV3d before = *m_Ball->GetPosition();
    m_Ball->ProcessElapsedTime(0.0005f, false);
    EXPECT_EQ(m_Ball->GetPosition()->x, before.x);
    EXPECT_EQ(m_Ball->GetPosition()->y, before.y);
    EXPECT_EQ(m_Ball->GetVelocity()->y, 5.0f);
    EXPECT_EQ(m_Ball->GetFlightMode(), 2);
    EXPECT_EQ(m_Ball->GetBounceCount(), 0);
    EXPECT_EQ(m_Ball->GetRestitution(), 0.9f);
}

// Fixes the order of the arithmetic. Gravity adds -9.8 / 60 = -0.163333 m/s, then drag scales both
// components by about 0.965, giving -0.157617 and 28.949984. The position moves with the new
// velocity, not the old one: 28.949984 / 60 = 0.482500 and 1 - 0.157617 / 60 = 0.997373.
TEST_F(BallStep, OneStepFromTheSpinlessServeHeight)
{
    const StepResult r = Step({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 30.0f});
    EXPECT_NEAR(r.velocity.x, 0.0f, 2e-6f);
    EXPECT_NEAR(r.velocity.y, -0.157617f, 2e-6f);
    EXPECT_NEAR(r.velocity.z, 28.949984f, 2e-6f);
    EXPECT_NEAR(r.position.y, 0.997373f, 2e-6f);
    EXPECT_NEAR(r.position.z, 0.482500f, 2e-6f);
}

TEST_F(BallStep, ADroppedBallKeepsAboutNinetyNinePercentAndComesToRest)
{
    Place(0.0f, 1.0f, 5.0f, 90.0f);
    SetFlying(0.0f, 0.0f, 0.0f, false);
    const float dt = 1.0f / 60.0f;
    int impacts = 0;
    for (int i = 0; i < 2000 && m_Ball->GetFlightMode() != 0; ++i) {
        // Read before the step, because the step replaces the falling speed with the rebound. One
        // step of gravity is then added: a ball falling at 4 m/s meets the floor at about 4.163
        // m/s.
        const float before = m_Ball->GetVelocity()->y;
        const int bounces = m_Ball->GetBounceCount();
        m_Ball->ProcessElapsedTime(dt, false);
        if (m_Ball->GetBounceCount() > bounces) {
            const float impact = -(before - 9.8f * dt); // drag aside
            const float ratio = m_Ball->GetVelocity()->y / impact;
            EXPECT_GT(ratio, 0.97f) << impacts;
            EXPECT_LT(ratio, 0.99f) << impacts;
            EXPECT_GT(impact, 0.5f);
            ++impacts;
        }
    }
    EXPECT_GT(impacts, 3);
    ASSERT_EQ(m_Ball->GetFlightMode(), 0);
    // At rest the ball sits at its radius and does not move; each step counts a contact.
    m_Ball->ProcessElapsedTime(dt, false);
    EXPECT_FLOAT_EQ(m_Ball->GetPosition()->y, 0.05f);
    const RwV3d rest = *m_Ball->GetPosition();
    const int count = m_Ball->GetBounceCount();
    m_Ball->ProcessElapsedTime(dt, false);
    EXPECT_EQ(m_Ball->GetPosition()->x, rest.x);
    EXPECT_EQ(m_Ball->GetPosition()->z, rest.z);
    EXPECT_EQ(m_Ball->GetBounceCount(), count + 1);
}

// Dividing by the hard court bounce cancels restitution, lift and drag, which leaves the surface
// factors alone. Hard court in play keeps 0.95 of the horizontal speed, so clay's 0.85 shows as
// 0.85 / 0.95. Out of play the factor is 1 on the three surfaces, hence 1 / 0.95 even for hard
// court.
TEST_F(BallStep, SurfacesScaleABounceOnlyWhileTheBallIsInPlay)
{
    struct Case {
        int surface;
        bool inPlay;
        float x, y, z; // factors against the same bounce on a hard court in play
    };
    const Case cases[] = {
        {csfCLAY, true, 0.85f / 0.95f, 1.15f, 0.85f / 0.95f},
        {csfCARPET, true, 1.15f / 0.95f, 0.85f, 1.15f / 0.95f},
        {csfCLAY, false, 1.0f / 0.95f, 1.0f, 1.0f / 0.95f},
        {csfCARPET, false, 1.0f / 0.95f, 1.0f, 1.0f / 0.95f},
        {csfHARD, false, 1.0f / 0.95f, 1.0f, 1.0f / 0.95f},
    };
    // At 5 m/s downwards the ball covers about 0.083 m in a step, more than its 0.06 m of height,
    // so the bounce falls inside the single step.
    const RwV3d p = {1.0f, 0.06f, 3.0f}, v = {3.0f, -5.0f, 6.0f};
    m_Arena.m_Surface = csfHARD;
    const StepResult hard = Step(p, v);
    ASSERT_EQ(hard.bounces, 1);
    ASSERT_GT(hard.velocity.y, 0.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.surface * 10 + c.inPlay);
        m_Arena.m_Surface = c.surface;
        const StepResult r = Step(p, v, c.inPlay);
        EXPECT_NEAR(r.velocity.x / hard.velocity.x, c.x, 1e-5f);
        EXPECT_NEAR(r.velocity.y / hard.velocity.y, c.y, 1e-5f);
        EXPECT_NEAR(r.velocity.z / hard.velocity.z, c.z, 1e-5f);
    }
    // Restitution and the lift of 1.1 apply whatever the call.
    m_Arena.m_Surface = csfCLAY;
    const StepResult out = Step(p, v, false);
    EXPECT_GT(out.velocity.y, 0.0f);
    const float impact = 5.0f + 9.8f / 60.0f;
    EXPECT_NEAR(out.velocity.y / impact, 0.9f * 1.1f, 0.01f);
}

// The ball comes in with no sideways speed, so the angle of its outgoing velocity from the z axis
// is the turn itself. Seeding before each step makes every draw repeatable.
TEST_F(BallStep, GrassTurnsTheBounceByUpToFiveDegrees)
{
    m_Arena.m_Surface = csfGRASS;
    for (int seed = 1; seed < 40; ++seed) {
        GameSrand(static_cast<unsigned>(seed));
        const StepResult r = Step({0.0f, 0.06f, 3.0f}, {0.0f, -5.0f, 6.0f});
        const float turn = ATan2Deg(r.velocity.x, r.velocity.z);
        EXPECT_GE(turn, -5.0f - 1e-4f);
        EXPECT_LT(turn, 5.0f + 1e-4f);
    }
}

TEST_F(BallStep, NetBandEvents)
{
    struct Case {
        const char *name;
        float x, y;
        int event;
    };
    // The ball crosses z = 0 moving at 30 m/s; the tape at the centre spans 0.889 to 0.911 m.
    const Case cases[] = {
        {"above the band", 0.0f, 1.10f, -1},
        {"outside the outer posts", 6.5f, 0.5f, -1},
        {"tape at the centre", 0.0f, 0.90f, 0},
        {"centre strap", 0.015f, 0.5f, 1},
        {"mesh beside the strap", -0.03f, 0.5f, 2},
        {"mesh away from the centre", 2.0f, 0.5f, 2},
        {"post between the singles stick and the outer post", 5.5f, 0.5f, 3},
        {"over the tape", 0.0f, 0.95f, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StepResult r = Step({c.x, c.y, -0.3f}, {0.0f, 0.0f, 30.0f});
        EXPECT_EQ(r.event, c.event);
        if (c.event < 0) {
            EXPECT_TRUE(m_Net.m_Contacts.empty());
            continue;
        }
        ASSERT_EQ(m_Net.m_Contacts.size(), 1u);
        EXPECT_EQ(m_Net.m_Contacts[0].event, c.event);
        EXPECT_TRUE(m_Net.m_Contacts[0].real);
        EXPECT_TRUE(m_Net.m_Contacts[0].fromNegativeZ);
        EXPECT_TRUE(m_Ball->GetNetTouched());
        EXPECT_NEAR(m_Ball->GetNetCrossHeight(), c.y, 0.01f);
    }
}

// Each case flies twice, first with the walls moved far away, so that the free run supplies the
// speed after gravity and drag. The walls stand at half the arena's size, 21.17 m and 10.99 m from
// the centre, and each start lies just inside one of them.
TEST_F(BallStep, WallsKeepAShareOfTheSpeedAcrossThemAndStopTheFlight)
{
    struct Case {
        const char *name;
        RwV3d p, v;
        bool alongZ;
    };
    const Case cases[] = {
        {"end wall low", {0.0f, 1.0f, 21.1f}, {0.0f, 0.0f, 10.0f}, true},
        {"end wall high", {0.0f, 9.5f, -21.1f}, {0.0f, 0.0f, -10.0f}, true},
        {"side wall", {10.9f, 2.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Arena.m_Length = 1000.0f;
        m_Arena.m_Width = 1000.0f;
        const StepResult free = Step(c.p, c.v);
        m_Arena.m_Length = 42.34f;
        m_Arena.m_Width = 21.973f;
        const StepResult wall = Step(c.p, c.v);
        EXPECT_FALSE(free.stop);
        EXPECT_TRUE(wall.stop);
        EXPECT_EQ(wall.bounces, 1);
        // The share kept falls with the height of the contact: about 0.9 at 1 m and 0.8 at 2 m. At
        // 9.5 m the formula would give only 0.05, so the floor of 0.1 applies.
        const float keep = std::fmax(0.1f, 1.0f - 0.1f * wall.position.y);
        if (c.alongZ)
            EXPECT_FLOAT_EQ(wall.velocity.z, -free.velocity.z * keep);
        else
            EXPECT_FLOAT_EQ(wall.velocity.x, -free.velocity.x * keep);
        EXPECT_EQ(m_Ball->GetFirstBounce().x, wall.position.x);
        EXPECT_EQ(m_Ball->GetFirstBounce().z, wall.position.z);
    }
}

// The two live bounces differ only in their speed along z: at 12 m/s a second scuff and splat
// follow the first three marks, at 6 m/s they do not.
TEST_F(BallStep, ALiveBounceOfALaunchedBallMarksTheCourtAndSounds)
{
    Step({0.0f, 0.06f, 3.0f}, {0.0f, -5.0f, 12.0f});
    EXPECT_EQ(m_Host.m_Sounds, std::vector<int>{10});
    const std::vector<std::string> fast = {"dust", "splat", "scuff", "scuff", "splat"};
    EXPECT_EQ(m_Arena.m_Calls, fast);
    m_Arena.m_Calls.clear();
    Step({0.0f, 0.06f, 3.0f}, {0.0f, -5.0f, 6.0f});
    const std::vector<std::string> slow = {"dust", "splat", "scuff"};
    EXPECT_EQ(m_Arena.m_Calls, slow);
    // A dropped ball is not launched: no marks, no sound.
    m_Arena.m_Calls.clear();
    Step({0.0f, 0.06f, 3.0f}, {0.0f, -5.0f, 6.0f}, false);
    EXPECT_TRUE(m_Arena.m_Calls.empty());
}

} // namespace
