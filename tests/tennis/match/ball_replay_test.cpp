// The ball's replay: Dumps interpolated around the replay clock, net and
// floor packets re-enacted as they pass, seeks, the end of the stream,
// packets whose size does not fit their id, and a point recorded through the
// frame and played back.
#include "BallFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

SBallDump Dump(float time, RwV3d at, float spin = 0.0f)
{
    SBallDump d{};
    d.m_Time = time;
    d.m_Position = at;
    d.m_SpinRotation = spin;
    d.m_SpinAxis = {1.0f, 0.0f, 0.0f};
    d.m_Velocity = {at.x * 2.0f, 1.0f, -20.0f};
    d.m_Direction = {0.0f, 0.0f, -1.0f};
    return d;
}

class BallReplay : public BallTest {
protected:
    void SetUp() override
    {
        BallTest::SetUp();
        m_ReplayClump.frame = RwFrameCreate();
        m_Replay = std::make_unique<CBall>(false, true);
        m_Replay->SetClump(AsClump(&m_ReplayClump));
        m_Replay->SetNet(&m_Net);
        m_Ring = std::make_unique<CReplay>(0x4000);
    }
    void TearDown() override
    {
        m_Replay.reset();
        m_Ring.reset();
        RwFrameDestroy(m_ReplayClump.frame);
        BallTest::TearDown();
    }
    void Write(const SBallDump &dump)
    {
        CReplayPacket packet;
        WriteBallDump(packet, dump);
        m_Ring->WritePacket(&packet);
    }
    void WriteFloor(float time, bool in, float x, float z, int id = rpBALL_FLOORCOLLISION)
    {
        CReplayPacket packet;
        packet.Begin(id, time);
        packet.PutInt16(in ? 1 : 0);
        packet.PutInt16(0);
        packet.PutFloat(x);
        packet.PutFloat(z);
        m_Ring->WritePacket(&packet);
    }
    void WriteNet(float time)
    {
        CReplayPacket packet;
        packet.Begin(rpBALL_NETCONTACT, time);
        for (float f : {0.5f, 0.9f, 0.0f, 0.0f, -1.0f, -20.0f})
            packet.PutFloat(f);
        packet.PutInt32(0);
        packet.PutInt32(0);
        m_Ring->WritePacket(&packet);
    }
    void Play()
    {
        m_Replay->SetReplay(m_Ring.get());
        m_Replay->BeginReplayPlayback();
    }
    RwV3d Position() const
    {
        RwV3d p;
        m_Replay->GetPositionXYZ(&p.x, &p.y, &p.z);
        return p;
    }
    int Marks() const
    {
        int n = 0;
        for (const std::string &call : m_Arena.m_Calls)
            n += call.rfind("mark", 0) == 0;
        return n;
    }

    TestClump m_ReplayClump{};
    std::unique_ptr<CBall> m_Replay;
    std::unique_ptr<CReplay> m_Ring;
};

TEST(BallDumps, InterpolationAndTheForwardSpin)
{
    const SBallDump a = Dump(1.0f, {0.0f, 1.0f, 10.0f}, 170.0f);
    const SBallDump b = Dump(2.0f, {1.0f, 3.0f, 6.0f}, -170.0f);
    const struct {
        float f;
        RwV3d at;
        float spin;
    } rows[] = {{0.0f, {0.0f, 1.0f, 10.0f}, 170.0f}, {0.5f, {0.5f, 2.0f, 8.0f}, 180.0f}, {1.0f, {1.0f, 3.0f, 6.0f}, -170.0f}, {0.25f, {0.25f, 1.5f, 9.0f}, 175.0f}};
    for (const auto &row : rows) {
        const SBallDump m = InterpolateBallDumps(a, b, row.f);
        EXPECT_FLOAT_EQ(m.m_Position.x, row.at.x) << row.f;
        EXPECT_FLOAT_EQ(m.m_Position.y, row.at.y) << row.f;
        EXPECT_FLOAT_EQ(m.m_Position.z, row.at.z) << row.f;
        EXPECT_FLOAT_EQ(m.m_SpinRotation, row.spin) << row.f;
        EXPECT_FLOAT_EQ(m.m_Velocity.x, row.at.x * 2.0f) << row.f;
    }
    // Backwards in angle still turns forward: 350 to 10 passes through 0.
    EXPECT_FLOAT_EQ(InterpolateBallDumps(Dump(0, {}, 170.0f), Dump(1, {}, 150.0f), 0.5f).m_SpinRotation, -20.0f);

    // A Dump packet round-trips field by field.
    CReplayPacket packet;
    WriteBallDump(packet, b);
    EXPECT_EQ(packet.GetSize(), 64);
    SBallDump read{};
    ASSERT_TRUE(ReadBallDump(packet, &read));
    EXPECT_EQ(std::memcmp(&read, &b, sizeof read), 0);
}

TEST_F(BallReplay, PlaybackBetweenDumpsWithTheNetAndTheMarks)
{
    Write(Dump(1.0f, {0.0f, 1.0f, 10.0f}));
    WriteNet(1.05f);
    Write(Dump(1.1f, {1.0f, 2.0f, 4.0f}));
    WriteFloor(1.12f, true, 0.5f, -11.9f, rpBALL_BOUNCEDUST); // dust alone makes no mark
    WriteFloor(1.15f, false, 0.5f, -12.1f);
    Write(Dump(1.2f, {2.0f, 0.5f, -12.0f}));
    Play();

    ASSERT_TRUE(m_Replay->SeekReplay(1.05f));
    EXPECT_NEAR(Position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(Position().y, 1.5f, 1e-5f);
    EXPECT_NEAR(Position().z, 7.0f, 1e-5f);
    ASSERT_EQ(m_Net.m_Contacts.size(), 1u); // the net shakes as it did
    EXPECT_EQ(Marks(), 0);

    ASSERT_TRUE(m_Replay->ProcessReplay(0.05f));
    EXPECT_NEAR(Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(Position().z, 4.0f, 1e-5f);

    ASSERT_TRUE(m_Replay->ProcessReplay(0.1f));
    EXPECT_NEAR(Position().z, -12.0f, 1e-4f);
    EXPECT_EQ(m_Arena.m_Calls, (std::vector<std::string>{"mark 50 -1210 out", "line 50 -1210", "bounce dust"}));
    EXPECT_EQ(m_Net.m_Contacts.size(), 1u); // passed once only

    // The end of the stream: false, and the ball stays.
    EXPECT_FALSE(m_Replay->ProcessReplay(0.1f));
    EXPECT_NEAR(Position().z, -12.0f, 1e-4f);
    EXPECT_FALSE(m_Replay->IsLaunched());

    // Exactly at a Dump: that Dump, to the bit.
    ASSERT_TRUE(m_Replay->SeekReplay(1.1f));
    EXPECT_EQ(Position().x, 1.0f);
    EXPECT_EQ(Position().z, 4.0f);
    EXPECT_EQ(m_Replay->GetVelocity()->x, 2.0f);
}

TEST_F(BallReplay, SeekingBeforeTheFirstDumpPlaysFromTheOldest)
{
    WriteNet(0.9f);
    Write(Dump(1.0f, {0.0f, 1.0f, 10.0f}));
    Write(Dump(1.1f, {1.0f, 2.0f, 4.0f}));
    Play();
    CapturedTrace().clear();
    ASSERT_TRUE(m_Replay->SeekReplay(0.5f));
    EXPECT_TRUE(TraceHas("lastLaunch != -1"));
    EXPECT_EQ(Position().z, 10.0f);
    EXPECT_EQ(m_Net.m_Contacts.size(), 1u);
    // Then on through the Dumps as the clock reaches them.
    ASSERT_TRUE(m_Replay->ProcessReplay(0.55f));
    EXPECT_NEAR(Position().z, 7.0f, 1e-4f);
}

TEST_F(BallReplay, PacketsThatDoNotFitTheirIdAreSkipped)
{
    Write(Dump(1.0f, {0.0f, 1.0f, 10.0f}));
    CReplayPacket shortDump; // a Dump one float short
    shortDump.Begin(rpBALL_DUMP, 1.05f);
    for (int i = 0; i < 12; i++)
        shortDump.PutFloat(99.0f);
    m_Ring->WritePacket(&shortDump);
    CReplayPacket longNet; // a net contact with a stray word
    longNet.Begin(rpBALL_NETCONTACT, 1.06f);
    for (int i = 0; i < 9; i++)
        longNet.PutInt32(0);
    m_Ring->WritePacket(&longNet);
    Write(Dump(1.1f, {1.0f, 2.0f, 4.0f}));
    Play();
    CapturedTrace().clear();
    gc_TraceSettings.m_Verbosity = 10;
    ASSERT_TRUE(m_Replay->SeekReplay(1.075f));
    EXPECT_TRUE(TraceHas("packet 2 of 60 bytes skipped, 64 expected"));
    EXPECT_TRUE(TraceHas("packet 8 of 48 bytes skipped, 44 expected"));
    EXPECT_TRUE(m_Net.m_Contacts.empty());
    EXPECT_NEAR(Position().z, 5.5f, 1e-4f); // between the two whole Dumps
}

TEST_F(BallReplay, FloorCollisionLookAheadAndTheEndOfReplayPacket)
{
    Write(Dump(1.0f, {0.0f, 1.0f, 10.0f}));
    Write(Dump(1.1f, {1.0f, 2.0f, 4.0f}));
    Write(Dump(1.3f, {1.5f, 1.0f, -4.0f}));
    WriteFloor(1.5f, false, 0.5f, -12.1f);
    Write(Dump(1.6f, {2.0f, 0.5f, -12.0f}));
    Play();
    ASSERT_TRUE(m_Replay->SeekReplay(1.0f));
    // The look-ahead reads on from the Dump after the clock (1.3) and stops
    // after the first packet not before the game time.
    const struct {
        bool replaying;
        double now;
        bool seen;
    } rows[] = {{true, 2.0, true}, {true, 1.2, false}, {false, 2.0, false}};
    for (const auto &row : rows) {
        m_Host.m_Replaying = row.replaying;
        m_Host.m_GameTime = row.now;
        EXPECT_EQ(m_Replay->ReplayHasFloorCollision(), row.seen) << row.now << " " << row.replaying;
    }
    m_Host.m_Replaying = false;
    // The match ball is no replay ball: it never looks.
    EXPECT_FALSE(m_Ball->ReplayHasFloorCollision());

    // Recording closes a replay with an End Of Replay packet, which the ring
    // drops again when recording goes on.
    CReplay *ring = m_Ball->GetReplay();
    const int end = ring->GetEnd();
    m_Ball->RecordEndOfReplay();
    EXPECT_EQ((ring->GetEnd() - end + ring->GetBufferSize()) % ring->GetBufferSize(), REPLAY_HEADER_SIZE);
    ring->RemoveEndOfReplay();
    EXPECT_EQ(ring->GetEnd(), end);
    m_Replay->RecordEndOfReplay(); // the replay ball records nothing
    EXPECT_EQ(ring->GetEnd(), end);
}

TEST_F(BallReplay, ARecordedPointPlaysBackAtItsDumps)
{
    // Record a rally shot frame by frame as the match ball.
    m_Ball->Reset();
    m_Ball->SetPosition(0.5f, 1.0f, 11.0f);
    m_Ball->SetBallDirection(-90.0f);
    m_Ball->Launch(0, 12.0f, 25.0f, 3.0f, 180.0f, ceBOTTOM, -1, 0.9f, bst_NORMAL);
    struct Frame {
        double time;
        RwV3d at;
    };
    std::vector<Frame> frames;
    for (int i = 0; i < 90; i++) {
        m_Host.m_GameTime += 1.0 / 60.0;
        m_Ball->Process(1.0f / 60.0f);
        RwV3d p;
        m_Ball->GetPositionXYZ(&p.x, &p.y, &p.z);
        frames.push_back({m_Host.m_GameTime, p});
    }
    m_Replay->SetReplay(m_Ball->GetReplay());
    m_Replay->BeginReplayPlayback();
    const float start = m_Replay->GetReplayStartTime();
    EXPECT_FLOAT_EQ(start, static_cast<float>(frames[0].time));
    // (The last Dump has none after it: playback ends there.)
    for (size_t i = 1; i + 1 < frames.size(); i++) {
        const RwV3d &a = frames[i - 1].at, &b = frames[i].at;
        // A quarter and three quarters of the way between two frames' Dumps.
        for (float part : {0.25f, 0.75f}) {
            ASSERT_TRUE(m_Replay->SeekReplay(static_cast<float>(frames[i - 1].time + (frames[i].time - frames[i - 1].time) * part)));
            const RwV3d got = Position();
            EXPECT_NEAR(got.x, a.x + (b.x - a.x) * part, 1e-3f) << i;
            EXPECT_NEAR(got.y, a.y + (b.y - a.y) * part, 1e-3f) << i;
            EXPECT_NEAR(got.z, a.z + (b.z - a.z) * part, 1e-3f) << i;
        }
        // At the frame's own Dump, the recorded position to the bit.
        ASSERT_TRUE(m_Replay->SeekReplay(static_cast<float>(frames[i].time)));
        const RwV3d got = Position();
        EXPECT_EQ(got.x, b.x) << i;
        EXPECT_EQ(got.y, b.y) << i;
        EXPECT_EQ(got.z, b.z) << i;
    }
    // Played forward by the clock alone, it keeps within a millimetre too.
    ASSERT_TRUE(m_Replay->SeekReplay(start));
    float clock = start;
    for (size_t i = 1; i + 1 < frames.size(); i++) {
        const float target = static_cast<float>(frames[i].time);
        ASSERT_TRUE(m_Replay->ProcessReplay(target - clock));
        clock = target;
        EXPECT_NEAR(Position().z, frames[i].at.z, 1e-3f) << i;
    }
}

} // namespace
