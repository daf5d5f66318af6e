// The launch and the flight table: restitution, elevation, the dropped ball,
// the 500-sample limit, the first samples, the simulated launch, the replay
// packets of the setters and small accessors.
#include "BallFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class BallLaunch : public BallTest {
protected:
    // Ids of the recorded packets, oldest first. The read position is rewound before reading and
    // left where reading stopped, so a test that then reads packets itself must rewind again. A
    // negative result from ReadPacket also ends the loop.
    std::vector<int> PacketIds()
    {
        std::vector<int> ids;
        CReplay *ring = m_Ball->GetReplay();
        ring->SetReadPosition(-1);
        CReplayPacket p;
        while (ring->GetReadPosition() != ring->GetEnd() && ring->ReadPacket(&p) >= 0)
            ids.push_back(p.GetId());
        return ids;
    }
};

// Counts launch notifications, to tell real launches from trials.
class CountingTeam : public CBallLaunchListener {
public:
    void BallHasBeenLaunched() override { ++m_Launches; }
    int m_Launches = 0;
};

// Only zero is replaced, by 0.9. Other values are taken as given, even 1.2, which is above one and
// is not clamped.
TEST_F(BallLaunch, RestitutionZeroMeansTheDefault)
{
    const struct {
        float given, used;
    } cases[] = {{0.0f, 0.9f}, {0.5f, 0.5f}, {1.2f, 1.2f}};
    Place(0.0f, 1.0f, 10.0f, -90.0f);
    for (const auto &c : cases) {
        m_Ball->Launch(0, 10.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, -1, c.given, bst_NORMAL);
        EXPECT_EQ(m_Ball->GetRestitution(), c.used) << c.given;
    }
}

// The ball faces -z. At 90 degrees the whole 20 m/s goes upwards, at 0 degrees it all goes along
// -z. The components that should vanish get a tolerance because the sine and cosine of a float
// angle leave a small remainder.
TEST_F(BallLaunch, TheAngleIsTheElevationAlongTheDirection)
{
    Place(0.0f, 1.0f, 10.0f, -90.0f);
    m_Ball->Launch(0, 90.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    EXPECT_NEAR(m_Ball->GetVelocity()->x, 0.0f, 1e-5f);
    EXPECT_NEAR(m_Ball->GetVelocity()->z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m_Ball->GetVelocity()->y, 20.0f);
    m_Ball->Launch(0, 0.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    EXPECT_NEAR(m_Ball->GetVelocity()->x, 0.0f, 1e-5f);
    EXPECT_NEAR(m_Ball->GetVelocity()->y, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m_Ball->GetVelocity()->z, -20.0f);
}

// The ordinary launch comes first to fill the table, so the size of 0 afterwards shows that the
// drop emptied it rather than that it was never filled. The negative spin is only a signal: the
// stored spin is 0.
TEST_F(BallLaunch, ANegativeSpinDropsTheBallWithoutATable)
{
    Place(0.0f, 1.0f, 10.0f, -90.0f);
    m_Ball->Launch(0, 10.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    ASSERT_GT(m_Ball->GetFlightPathSize(), 0);
    m_Ball->Launch(0, 10.0f, 20.0f, -1.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    EXPECT_EQ(m_Ball->GetFlightPathSize(), 0);
    EXPECT_EQ(m_Ball->GetFlightMode(), 4);
    EXPECT_EQ(m_Ball->GetSpin(), 0.0f);
    EXPECT_TRUE(m_Ball->IsLaunched()); // drawn and moving ...
    EXPECT_TRUE(m_Ball->IsMoving());
    EXPECT_FALSE(m_Ball->IsInPlay()); // ... but not live for the rules
    // With no table the flight's end is where the ball is.
    EXPECT_EQ(m_Ball->GetFlightEndZ(), 10.0f);
}

TEST_F(BallLaunch, SpinOnAVerticalFlightAddsNoForce)
{
    // Straight up or down there is no sideways axis to spin about: the flight
    // stays finite and vertical instead of turning to NaN.
    Place(0.0f, 1.0f, 5.0f, -90.0f);
    m_Ball->Launch(0, 90.0f, 15.0f, 4.0f, 180.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    // Guards the loop below, which would check next to nothing on an empty or very short table.
    ASSERT_GT(m_Ball->GetFlightPathSize(), 10);
    bool falling = false, bounced = false;
    for (int i = 0; i < m_Ball->GetFlightPathSize(); ++i) {
        const FlightPathSample &s = *m_Ball->GetFlightPathSample(i);
        ASSERT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.position.z)) << i;
        ASSERT_TRUE(std::isfinite(s.velocity.x) && std::isfinite(s.velocity.y) && std::isfinite(s.velocity.z)) << i;
        // A bounce is the first rising sample after a falling one. This must come before falling
        // is updated, or the comparison would look at the same sample twice.
        bounced = bounced || (falling && s.velocity.y > 0.0f);
        falling = s.velocity.y < 0.0f;
        if (!bounced) { // the bounce's spin kick then drives it along its direction
            EXPECT_EQ(s.position.z, 5.0f) << i;
        }
    }
    EXPECT_TRUE(bounced);
}

// The ball is built without a replay buffer, so GetReplay is null and the return must skip its
// packets while still setting the hitter and filling the table.
TEST_F(BallLaunch, AReturnFromABallWithoutABufferRecordsNothing)
{
    CBall replayBall(false, true);
    EXPECT_EQ(replayBall.GetReplay(), nullptr);
    replayBall.ReturnBall(1, 8.0f, 20.0f, 0.0f, 0.0f, ceTOP, bst_NORMAL);
    EXPECT_EQ(replayBall.GetHitter(), 1);
    EXPECT_GT(replayBall.GetFlightPathSize(), 0);
}

// Without drag the ball would fall 200 m in about 6.4 s, some 383 samples at 60 a second. Drag
// keeps it in the air long enough for the table to reach its limit first.
TEST_F(BallLaunch, AFlightThatMeetsNothingStopsAtFiveHundredSamples)
{
    Place(0.0f, 200.0f, 0.0f, 0.0f);
    m_Ball->Launch(0, 0.0f, 5.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    EXPECT_EQ(m_Ball->GetFlightPathSize(), FLIGHT_PATH_MAX);
}

TEST_F(BallLaunch, SampleZeroIsTheLaunchAndSampleOneHalfAStepLater)
{
    Place(0.5f, 1.0f, 10.0f, -100.0f);
    m_Ball->Launch(0, 12.0f, 25.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    const FlightPathSample s0 = *m_Ball->GetFlightPathSample(0);
    const FlightPathSample s1 = *m_Ball->GetFlightPathSample(1);
    const FlightPathSample s2 = *m_Ball->GetFlightPathSample(2);
    EXPECT_EQ(s0.position.x, 0.5f);
    EXPECT_EQ(s0.position.z, 10.0f);
    EXPECT_EQ(s0.velocity.y, m_Ball->GetVelocity()->y);
    EXPECT_EQ(s0.event, -1);
    // A live half step from the launch state lands on sample 1 to the bit.
    m_Ball->ProcessElapsedTime(0.016666668f / 2.0f, false);
    EXPECT_EQ(std::memcmp(&m_Ball->GetPosition()->x, &s1.position.x, sizeof(RwV3d)), 0);
    EXPECT_EQ(std::memcmp(&m_Ball->GetVelocity()->x, &s1.velocity.x, sizeof(RwV3d)), 0);
    m_Ball->ProcessElapsedTime(0.016666668f, false);
    EXPECT_EQ(std::memcmp(&m_Ball->GetPosition()->x, &s2.position.x, sizeof(RwV3d)), 0);
}

TEST_F(BallLaunch, TheGameSpeedStretchesARealFlightButNotATrial)
{
    Place(0.0f, 1.0f, 10.0f, -90.0f);
    m_Host.m_GameSpeed = 2.0f;
    m_Ball->Launch(0, 10.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    // Read before the trial, which overwrites the same table. By sample 2 the trial has gone about
    // 0.5 m and the real flight about twice that; the tolerance covers the extra drag.
    const float fast = m_Ball->GetFlightPathSample(2)->position.z;
    m_Ball->SimulatedLaunch(10.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM);
    const float trial = m_Ball->GetFlightPathSample(2)->position.z;
    EXPECT_NEAR(10.0f - fast, 2.0f * (10.0f - trial), 0.05f);
}

// The trial differs from the last real launch in angle, speed and end, so a value it failed to
// restore would show. Two real launches come first so that the shot count and first-shot flag also
// hold something other than their starting values.
TEST_F(BallLaunch, ASimulatedLaunchRestoresTheShotButKeepsItsTable)
{
    CountingTeam team;
    m_Ball->AttachTeam(&team);
    Place(0.0f, 1.0f, 10.0f, -90.0f);
    m_Ball->Launch(2, 8.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, csLEFT, 0.0f, bst_SERVE);
    m_Ball->Launch(3, 10.0f, 22.0f, 0.0f, 0.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    const RwV3d velocity = *m_Ball->GetVelocity();
    const int ids = static_cast<int>(PacketIds().size());
    ASSERT_EQ(team.m_Launches, 2);

    m_Ball->SimulatedLaunch(30.0f, 15.0f, 0.0f, 0.0f, ceTOP);
    EXPECT_EQ(m_Ball->GetHitter(), 3);
    EXPECT_EQ(m_Ball->GetLaunchSpeed(), 22.0f);
    EXPECT_EQ(m_Ball->GetLaunchAngle(), 10.0f);
    EXPECT_EQ(m_Ball->GetVelocity()->z, velocity.z);
    EXPECT_EQ(m_Ball->GetVelocity()->y, velocity.y);
    EXPECT_EQ(m_Ball->GetShotCount(), 1);
    EXPECT_FALSE(m_Ball->GetFirstShot());
    EXPECT_EQ(m_Ball->GetHitFromBottom(), 1);
    EXPECT_EQ(m_Ball->GetServiceSide(), -1);
    EXPECT_TRUE(m_Ball->IsInPlay());
    EXPECT_EQ(team.m_Launches, 2);                               // a trial tells nobody
    EXPECT_EQ(static_cast<int>(PacketIds().size()), ids);        // and records nothing
    // The table is the trial's: 30 degrees at 15 m/s, ended before its first contact.
    const FlightPathSample &s0 = *m_Ball->GetFlightPathSample(0);
    // The vertical part of the trial's launch is 15 * sin 30 = 7.5 m/s; the restored shot would
    // give 22 * sin 10, about 3.8.
    EXPECT_NEAR(s0.velocity.y, 15.0f * std::sin(30.0f * 3.1415927f / 180.0f), 1e-4f);
    const FlightPathSample &last = *m_Ball->GetFlightPathSample(m_Ball->GetFlightPathSize() - 1);
    EXPECT_LT(last.position.y, 0.5f);
    // The last sample is still in the air, while the first bounce is the contact on the floor just
    // beyond it, so the two agree only roughly in z.
    EXPECT_NEAR(m_Ball->GetFirstBounce().z, last.position.z, 0.3f);
    EXPECT_LT(std::fabs(m_Ball->GetFirstBounce().y), 0.06f);
}

// The count starts at 0 for the serve and the return makes it 1. ClearLaunched ends the rally, so
// the launch after it is a first shot again.
TEST_F(BallLaunch, ShotsOfARallyAreCountedFromTheFirst)
{
    Place(0.0f, 1.0f, 10.0f, -90.0f);
    m_Ball->Launch(0, 8.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, csRIGHT, 0.0f, bst_SERVE);
    EXPECT_TRUE(m_Ball->GetFirstShot());
    EXPECT_EQ(m_Ball->GetShotCount(), 0);
    m_Ball->ReturnBall(1, 8.0f, 20.0f, 0.0f, 0.0f, ceTOP, bst_NORMAL);
    EXPECT_FALSE(m_Ball->GetFirstShot());
    EXPECT_EQ(m_Ball->GetShotCount(), 1);
    EXPECT_EQ(m_Ball->GetHitter(), 1);
    EXPECT_EQ(m_Ball->GetHitFromBottom(), 0);
    m_Ball->ClearLaunched();
    m_Ball->Launch(0, 8.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, csLEFT, 0.0f, bst_SERVE);
    EXPECT_TRUE(m_Ball->GetFirstShot());
    EXPECT_EQ(m_Ball->GetShotCount(), 0);
}

// Place records a position and a direction, and each setter adds one packet. Launch adds only its
// own, while ReturnBall records the position again before its launch.
TEST_F(BallLaunch, SettersAndLaunchesRecordTheirPackets)
{
    m_Host.m_GameTime = 3.5;
    Place(1.0f, 2.0f, 3.0f, -90.0f);
    m_Ball->SetRestitution(0.7f);
    m_Ball->SetVelocity(4.0f, 5.0f);
    m_Ball->Launch(0, 8.0f, 20.0f, 1.0f, 45.0f, ceTOP, -1, 0.0f, bst_NORMAL);
    m_Ball->ReturnBall(1, 8.0f, 20.0f, 0.0f, 0.0f, ceBOTTOM, bst_NORMAL);
    const std::vector<int> expected = {rpBALL_SETPOSITION, rpBALL_SETDIRECTION, rpBALL_SETRESTITUTION,
                                       rpBALL_SETVELOCITY, rpBALL_LAUNCH, rpBALL_SETPOSITION, rpBALL_LAUNCH};
    EXPECT_EQ(PacketIds(), expected);
    // The launch packet: position, direction x and z, angle, speed, spin, spin angle, end, restitution.
    CReplay *ring = m_Ball->GetReplay();
    CReplayPacket p;
    ring->SetReadPosition(-1);
    // The launch is the fifth packet, after the two from Place and the two setters, so the fifth
    // read leaves it in p.
    for (int i = 0; i < 5; ++i)
        ring->ReadPacket(&p);
    ASSERT_EQ(p.GetId(), rpBALL_LAUNCH);
    // The fields start at byte 12 and take 4 bytes each: three for position, two for direction,
    // then angle, speed, spin, spin angle, end and restitution, 11 * 4 + 12 = 56.
    EXPECT_EQ(p.GetSize(), 56);
    EXPECT_EQ(p.GetTime(), 3.5f);
    const float fields[] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p.FloatAt(12 + 4 * i), fields[i]);
    EXPECT_EQ(p.FloatAt(32), 8.0f);
    EXPECT_EQ(p.FloatAt(36), 20.0f);
    EXPECT_EQ(p.FloatAt(40), 1.0f);
    EXPECT_EQ(p.FloatAt(44), 45.0f);
    EXPECT_EQ(p.Int32At(48), ceTOP);
    // The earlier SetRestitution(0.7) does not carry over: a launch given 0 records the default it
    // uses.
    EXPECT_EQ(p.FloatAt(52), 0.9f);
}

TEST_F(BallLaunch, SmallAccessors)
{
    EXPECT_EQ(m_Ball->GetClump(4), nullptr);
    EXPECT_EQ(m_Ball->GetClump(-1), nullptr);
    m_Ball->SetBallDirectionRads(-3.1415927f / 2.0f);
    EXPECT_NEAR(m_Ball->GetDirection().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m_Ball->GetDirection().z, -1.0f);
    // A huge or infinite angle is brought down, or refused, instead of looped on.
    m_Ball->SetBallDirectionRads(1e30f);
    // Taking a full turn off 1e30 leaves the float unchanged, and infinity stays infinite, so
    // repeated subtraction would never finish for either.
    m_Ball->SetBallDirectionRads(INFINITY);
    EXPECT_TRUE(TraceHas("ASSERT"));
    m_Ball->SetBallDirection(90.0f);
    EXPECT_NEAR(m_Ball->GetDirection().x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m_Ball->GetDirection().z, 1.0f);
    // Setting the position of a ball that was not launched shrinks it to 0.8.
    m_Ball->SetPosition(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_Ball->GetScale(), 0.8f);
    EXPECT_FALSE(m_Ball->IsMoving());
}

} // namespace
