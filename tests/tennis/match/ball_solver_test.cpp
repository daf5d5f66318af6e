// The shot solvers and the flight queries. The fake application judges every
// trial's bounce and notes the trial's launch (read from its table), so the
// tests follow each search step by step.
#include "BallFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class BallSolver : public BallTest {
protected:
    // Struck from 1 m above the +z half, 11 m from the net, toward -z.
    void SetUp() override
    {
        BallTest::SetUp();
        Place(0.0f, 1.0f, 11.0f, -90.0f);
        m_Ball->Launch(0, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, -1, 0.0f, bst_NORMAL); // the rally is live
        Clear();
    }
    void Clear()
    {
        m_Host.m_Judged.clear();
        m_Host.m_TrialAngles.clear();
        m_Host.m_TrialSpeeds.clear();
        m_Host.m_TrialSamples.clear();
        m_Host.m_Leeways.clear();
        m_Host.m_Ends.clear();
    }
    float Distance(int trial) const
    {
        const RwV3d &b = m_Host.m_Judged[trial];
        const float dx = b.x - 0.0f, dz = b.z - 11.0f;
        return std::sqrt(dx * dx + dz * dz);
    }
    int Trials() const { return static_cast<int>(m_Host.m_Judged.size()); }
};

TEST_F(BallSolver, AGivenShotIsOnlyFlown)
{
    m_Ball->SetTargetPosition(0.0f, -9.0f);
    float speed = 20.0f, angle = 12.0f; // into the net: still left alone
    m_Ball->CalculateShotToTarget(0, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, 8.0f, false);
    EXPECT_EQ(speed, 20.0f);
    EXPECT_EQ(angle, 12.0f);
    ASSERT_EQ(Trials(), 1);
    std::vector<FlightPathSample> table(gc_FlightPath.m_Samples, gc_FlightPath.m_Samples + gc_FlightPath.m_Count);
    m_Ball->SimulatedLaunch(12.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM);
    ASSERT_EQ(gc_FlightPath.m_Count, static_cast<int>(table.size()));
    EXPECT_EQ(std::memcmp(table.data(), gc_FlightPath.m_Samples, table.size() * sizeof(FlightPathSample)), 0);
}

TEST_F(BallSolver, AFirstTrialShortOfTheTargetEndsAtTheStartAngle)
{
    m_Ball->SetTargetPosition(0.0f, -9.0f);
    float speed = 0.0f, angle = 0.0f;
    m_Ball->CalculateShotToTarget(0, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, 8.0f, false);
    EXPECT_EQ(speed, 35.0f);
    EXPECT_EQ(angle, 8.0f);
    ASSERT_EQ(Trials(), 1);
    EXPECT_LT(Distance(0), 20.0f);
    EXPECT_LT(m_Host.m_Judged[0].z, 0.0f); // in, over the net
}

// Replays the bisection on the recorded distances: each trial must be the
// midpoint of the current bracket, the search must stop at its first trial
// within 0.05 m, and it must make at most its budget of trials.
TEST_F(BallSolver, TheBisectionHalvesTheBracketAndStopsOnTime)
{
    struct Case {
        float targetZ;
        bool precise;
        bool reachable; // false: the net's edge lies between short and long
    };
    const Case cases[] = {{-6.0f, false, true}, {-6.0f, true, true}, {-2.0f, false, false}, {-2.0f, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.targetZ * 10 + c.precise);
        Clear();
        m_Ball->SetTargetPosition(0.0f, c.targetZ);
        const float d = 11.0f - c.targetZ;
        float speed = 35.0f, angle = 0.0f;
        m_Ball->CalculateShotToTarget(0, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, 12.0f, c.precise);
        ASSERT_GE(Trials(), 3);
        EXPECT_NEAR(m_Host.m_TrialAngles[0], 12.0f, 1e-3f);
        ASSERT_GT(Distance(0), d);
        EXPECT_NEAR(m_Host.m_TrialAngles[1], 4.0f, 1e-3f);
        ASSERT_LT(Distance(1), d);
        float lo = -8.0f, hi = 12.0f;
        int trial = 2;
        const int budget = c.precise ? 36 : 12;
        bool hit = false;
        for (; trial < Trials() && trial - 2 < budget; ++trial) {
            const float expected = (lo + hi) / 2.0f;
            ASSERT_NEAR(m_Host.m_TrialAngles[trial], expected, 1e-3f) << trial;
            if (std::fabs(Distance(trial) - d) <= 0.05f) {
                hit = true;
                ++trial;
                break;
            }
            (Distance(trial) > d ? hi : lo) = expected;
        }
        EXPECT_EQ(hit, c.reachable);
        if (!c.reachable) {
            EXPECT_EQ(trial - 2, budget);
        }
        // Anything after the bisection is the correction of a net or an out:
        // each pass lifts the angle by one degree or changes the speed by 1.5.
        for (int k = trial; k < Trials(); ++k) {
            const bool lifted = std::fabs(m_Host.m_TrialAngles[k] - m_Host.m_TrialAngles[k - 1] - 1.0f) < 0.01f;
            const bool sped = std::fabs(std::fabs(m_Host.m_TrialSpeeds[k] - m_Host.m_TrialSpeeds[k - 1]) - 1.5f) < 0.01f;
            EXPECT_TRUE(lifted || sped) << k;
        }
        EXPECT_LE(Trials() - trial, 10);
    }
}

TEST_F(BallSolver, ALongLobIsSlowedInSteps)
{
    struct Case {
        float speed;
        bool precise;
        int slowings;      // trials after the low probe
        float finalSpeed;
    };
    // A target 2 m away: every slower lob misses by less, so only the budget
    // or the 10 m/s floor ends the slowing.
    const Case cases[] = {{40.0f, false, 8, 20.0f}, {40.0f, true, 12, 10.0f}, {20.0f, false, 4, 10.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed + c.precise);
        Clear();
        m_Ball->SetTargetPosition(0.0f, 9.0f);
        float speed = c.speed, angle = 0.0f;
        m_Ball->CalculateShotToTarget(SHOTFLAG_LOB, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, 30.0f, c.precise);
        ASSERT_GE(Trials(), 2 + c.slowings);
        EXPECT_NEAR(m_Host.m_TrialAngles[1], 24.0f, 0.01f);
        for (int k = 0; k < c.slowings; ++k) {
            EXPECT_NEAR(m_Host.m_TrialAngles[2 + k], 21.5f, 0.01f) << k;
            EXPECT_NEAR(m_Host.m_TrialSpeeds[2 + k], c.speed - 2.5f * static_cast<float>(k + 1), 1e-3f) << k;
        }
        if (Trials() > 2 + c.slowings) {
            // What follows is the correction of an out: 1.5 m/s steps, never another 2.5.
            const float step = m_Host.m_TrialSpeeds[2 + c.slowings] - m_Host.m_TrialSpeeds[1 + c.slowings];
            EXPECT_NEAR(std::fabs(step), 1.5f, 0.01f);
        } else {
            EXPECT_EQ(speed, c.finalSpeed);
        }
    }
}

TEST_F(BallSolver, ACorrectionIsKeptOnlyWhenItSucceeds)
{
    // Struck down at 8 degrees the ball lands on the hitter's own half: each
    // pass is 1.5 m/s faster. From 20 m/s ten passes are not enough and the
    // shot found is kept; from 35 m/s the tenth pass reaches 50 m/s, where the
    // loop gives up on its own and the last trial stands.
    struct Case {
        float speed, finalSpeed;
    };
    for (const Case &c : {Case{20.0f, 20.0f}, Case{35.0f, 50.0f}}) {
        SCOPED_TRACE(c.speed);
        Clear();
        m_Ball->SetTargetPosition(0.0f, -9.0f);
        float speed = c.speed, angle = 0.0f;
        m_Ball->CalculateShotToTarget(0, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, -8.0f, false);
        EXPECT_EQ(speed, c.finalSpeed);
        EXPECT_EQ(angle, -8.0f);
        ASSERT_EQ(Trials(), 11);
        for (int k = 1; k < 11; ++k) {
            EXPECT_NEAR(m_Host.m_TrialSpeeds[k], c.speed + 1.5f * static_cast<float>(k), 1e-3f) << k;
            EXPECT_GT(m_Host.m_Judged[k].z, 0.0f) << k;
        }
    }
}

TEST_F(BallSolver, ACorrectionLiftsANetShotUntilItClears)
{
    m_Ball->SetTargetPosition(0.0f, -9.0f);
    float speed = 35.0f, angle = 0.0f;
    m_Ball->CalculateShotToTarget(0, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, 2.0f, false);
    ASSERT_GE(Trials(), 2);
    EXPECT_GT(m_Host.m_Judged[0].z, 0.0f); // the first trial met the net
    EXPECT_EQ(speed, 35.0f);
    EXPECT_EQ(angle, 2.0f + static_cast<float>(Trials() - 1));
    EXPECT_LT(m_Host.m_Judged.back().z, 0.0f);
    EXPECT_FALSE(m_Ball->GetSimNetTouched());
}

TEST_F(BallSolver, TheSpoilFlagBendsTheResult)
{
    m_Ball->SetTargetPosition(0.0f, -9.0f);
    float speed0 = 0.0f, angle0 = 0.0f;
    m_Ball->CalculateShotToTarget(0, &speed0, &angle0, 0.0f, 0.0f, ceBOTTOM, 8.0f, false);
    GameSrand(99);
    const int draw = GameRand() % 100;
    GameSrand(99);
    float speed = 0.0f, angle = 3.0f; // the flag throws the given angle away
    m_Ball->CalculateShotToTarget(SHOTFLAG_SPOIL, &speed, &angle, 0.0f, 0.0f, ceBOTTOM, 8.0f, false);
    EXPECT_FLOAT_EQ(angle, angle0 + 10.0f - static_cast<float>(draw) * 0.2f);
    EXPECT_FLOAT_EQ(speed, speed0 * 0.75f);
}

TEST_F(BallSolver, AReturnPositionIsJudgedForTheOtherEndWithTheLeeway)
{
    struct Case {
        int fromEnd, end, difficulty;
        float factor, leeway;
    };
    const Case cases[] = {{ceBOTTOM, 1, 1, 0.5f, 0.0f}, {ceTOP, 0, 1, 0.5f, 0.0f}, {ceBOTTOM, 1, 2, 0.5f, 0.25f},
                          {ceBOTTOM, 1, 3, 0.0f, 0.45f}};
    for (const Case &c : cases) {
        Clear();
        m_Host.m_Difficulty = c.difficulty;
        m_Host.m_DifficultyFactor = c.factor;
        float x, z;
        bool net, out;
        m_Ball->CalculateReturnBallPosition(8.0f, 35.0f, 0.0f, 0.0f, c.fromEnd, &x, &z, &net, &out);
        ASSERT_EQ(Trials(), 1);
        EXPECT_EQ(m_Host.m_Ends[0], c.end);
        EXPECT_FLOAT_EQ(m_Host.m_Leeways[0], c.leeway);
        EXPECT_EQ(x, m_Ball->GetFirstBounce().x);
        EXPECT_EQ(z, m_Ball->GetFirstBounce().z);
        EXPECT_FALSE(net);
        EXPECT_EQ(out, c.fromEnd == ceTOP); // the bounce lies in the -z half
    }
}

TEST_F(BallSolver, EstimatingAServeRaisesTheBallAndKeepsItsTrialsStruck)
{
    // A slow serve lands short again and again: the climb lowers the spin by
    // 2 each time. Below 0 the next trial would be a dropped ball with no
    // flight at all, so the spin stops at 0 and every trial is flown.
    Place(1.0f, 2.2f, 11.9f, -97.0f);
    float speed = 25.0f, angle = 10.0f, spin = 0.0f, spinAngle = 0.0f;
    m_Ball->EstimateServeSpeed(&speed, &angle, &spin, &spinAngle, -2.5f, -18.0f, ceBOTTOM);
    EXPECT_FLOAT_EQ(m_Ball->GetPosition()->y, 2.7f);
    EXPECT_EQ(speed, 25.0f);
    EXPECT_EQ(spin, 0.0f);
    EXPECT_GE(angle, -360.0f);
    EXPECT_LE(angle, 360.0f);
    ASSERT_GT(Trials(), 4);
    for (int k = 0; k < Trials(); ++k)
        EXPECT_GT(m_Host.m_TrialSamples[k], 1) << k;
    // A negative spin is made positive and turns the spin angle round.
    Clear();
    Place(1.0f, 2.2f, 11.9f, -112.0f);
    speed = 40.0f, angle = 0.0f, spin = -3.0f, spinAngle = 10.0f;
    m_Ball->EstimateServeSpeed(&speed, &angle, &spin, &spinAngle, -2.5f, -18.0f, ceBOTTOM);
    EXPECT_EQ(spinAngle, -170.0f);
    EXPECT_GE(spin, 0.0f);
}

TEST_F(BallSolver, FlightQueries)
{
    m_Ball->Launch(0, 8.0f, 35.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    // The net plane: the sample nearest to z = 0, with the time to it.
    float x, y, time;
    ASSERT_TRUE(m_Ball->GetFlightPointAtZ(0.0f, &x, &y, &time));
    int nearest = 0;
    for (int i = 0; i < m_Ball->GetFlightPathSize(); ++i)
        if (std::fabs(m_Ball->GetFlightPathSample(i)->position.z) < std::fabs(m_Ball->GetFlightPathSample(nearest)->position.z))
            nearest = i;
    EXPECT_EQ(y, m_Ball->GetFlightPathSample(nearest)->position.y);
    EXPECT_FLOAT_EQ(time, static_cast<float>(nearest - 1) / 60.0f);
    EXPECT_FLOAT_EQ(m_Ball->GetTimeToZ(0.0f), time);
    // Behind the ball: already passed. Far beyond every sample: no turning point.
    EXPECT_EQ(m_Ball->GetTimeToZ(15.0f), 0.0f);
    EXPECT_EQ(m_Ball->GetTimeToZ(500.0f), 0.0f);
    EXPECT_EQ(m_Ball->GetFlightEndZ(), m_Ball->GetFlightPathSample(m_Ball->GetFlightPathSize() - 1)->position.z);
    // Straight-line prediction along the live velocity.
    m_Ball->SetBallDirection(-45.0f);
    m_Ball->SetVelocity(10.0f, 1.0f);
    EXPECT_NEAR(m_Ball->GetXAtZ(1.0f), 10.0f, 1e-4f);
    float px, py;
    m_Ball->GetXYAtZ(1.0f, &px, &py);
    EXPECT_NEAR(py, 1.0f + 10.0f / 7.0710678f, 1e-4f);
    // Without a z component there is no answer: reported, the live x given.
    m_Ball->SetBallDirection(0.0f);
    m_Ball->SetVelocity(10.0f, 1.0f);
    m_Ball->GetVelocity()->z = 0.0f;
    EXPECT_EQ(m_Ball->GetXAtZ(1.0f), 0.0f);
    EXPECT_TRUE(TraceHas("ASSERT"));
}

TEST_F(BallSolver, AdjustingTheFlightRampsUpAndBackToTheBounces)
{
    m_Ball->Launch(0, 8.0f, 35.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    const std::vector<FlightPathSample> before(gc_FlightPath.m_Samples, gc_FlightPath.m_Samples + gc_FlightPath.m_Count);
    CReplay *ring = m_Ball->GetReplay();
    const int end = ring->GetEnd();
    m_Ball->AdjustFlightPath(0.25f, 0.0f);
    EXPECT_EQ(std::memcmp(before.data(), gc_FlightPath.m_Samples, before.size() * sizeof(FlightPathSample)), 0);
    EXPECT_EQ(ring->GetEnd(), (end + 20) % ring->GetBufferSize());

    // Height 1 over 0.25 s: 15 + 3 samples of ramp from the launch (no bounce
    // before), then back down to the first bounce.
    m_Ball->AdjustFlightPath(0.25f, 1.0f);
    const int e = static_cast<int>(0.25f / 0.016666668f) + 3;
    for (int i = 0; i < e; ++i)
        EXPECT_NEAR(gc_FlightPath.m_Samples[i].position.y - before[i].position.y,
                    static_cast<float>(i) / static_cast<float>(e), 1e-5f)
            << i;
    int bounce = static_cast<int>(before.size());
    for (int i = e; i + 1 < static_cast<int>(before.size()); ++i)
        if (before[i].velocity.y < 0.0f && before[i + 1].velocity.y >= 0.0f) {
            bounce = i;
            break;
        }
    ASSERT_LT(bounce, static_cast<int>(before.size()));
    for (int i = e; i < static_cast<int>(before.size()); ++i) {
        const float lift = i < bounce ? static_cast<float>(bounce - i) / static_cast<float>(bounce - e) : 0.0f;
        EXPECT_NEAR(gc_FlightPath.m_Samples[i].position.y - before[i].position.y, lift, 1e-5f) << i;
    }
}

} // namespace
