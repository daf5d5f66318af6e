// The character's replay recording: buffers made on demand, the closing
// snapshot and End Of Replay packet, and the ring carried by a snapshot.
#include "AnimChar.h"
#include "AnimCharReplayBuffer.h"
#include "FakeReplayBuffer.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

int g_MadeBytes = 0;
IAnimCharReplayBuffer *MakeFake(int bytes)
{
    // The size asked for is only noted here, since the fake takes no size. Tests read it back to
    // see what StartReplayRecording requested.
    g_MadeBytes = bytes;
    return new FakeReplayBuffer();
}
float g_Clock = 0.0f;
// Game time is a global the tests set by hand, so the time stamped into a snapshot is known
// exactly.
float Clock() { return g_Clock; }

class AnimCharReplay : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
        g_MadeBytes = 0;
        g_Clock = 2.5f;
        SetAnimCharReplayBufferMaker(MakeFake);
        SetAnimCharGameClock(Clock);
    }
    void TearDown() override
    {
        // Both hooks are set outside the fixture object and would outlive it, so they are cleared
        // before the next test runs.
        SetAnimCharReplayBufferMaker(nullptr);
        SetAnimCharGameClock(nullptr);
        TraceCapture::TearDown();
    }
};

TEST_F(AnimCharReplay, RecordingMakesOneBufferAndClosesWithSnapshotAndEnd)
{
    CAnimChar c;
    c.StartReplayRecording(0);
    // A size of 0 selects the default, while the 65536 given further down is passed to the maker
    // unchanged.
    EXPECT_EQ(g_MadeBytes, ANIMCHAR_DEFAULT_REPLAY_BYTES);
    IAnimCharReplayBuffer *buffer = c.GetReplayBuffer();
    ASSERT_NE(buffer, nullptr);
    c.BeginReplay();
    EXPECT_FALSE(c.IsRecording());
    EXPECT_TRUE(c.IsReplaying());
    EXPECT_FALSE(c.IsPlaying());
    c.EndReplay();
    EXPECT_TRUE(c.IsRecording());
    EXPECT_EQ(c.GetReplayBuffer(), buffer) << "the buffer is kept whatever its size";

    c.SetPosition(1.0f, 0.0f, -2.0f);
    c.StopReplayRecording();
    EXPECT_FALSE(c.IsRecording());
    auto *fake = static_cast<FakeReplayBuffer *>(buffer);
    // Stopping appends a 280-byte snapshot and then a 12-byte End Of Replay packet, 292 bytes in
    // all. The end packet's header is therefore looked for at offset 280.
    ASSERT_EQ(fake->m_Bytes.size(), static_cast<size_t>(ANIMCHAR_DUMP_PACKET_SIZE + ANIMCHAR_END_PACKET_SIZE));
    CAnimCharDumpPacket p;
    ASSERT_TRUE(p.Read(fake->m_Bytes.data(), ANIMCHAR_DUMP_PACKET_SIZE));
    EXPECT_EQ(p.m_Time, 2.5f);
    EXPECT_EQ(p.m_Position[2], -2.0f);
    EXPECT_EQ(ReplayPacketId(fake->m_Bytes.data() + ANIMCHAR_DUMP_PACKET_SIZE), ANIMCHAR_END_PACKET_ID);

    c.FinishReplayRecording(); // not recording: nothing more
    EXPECT_EQ(fake->m_Bytes.size(), static_cast<size_t>(ANIMCHAR_DUMP_PACKET_SIZE + ANIMCHAR_END_PACKET_SIZE));

    CAnimChar sized;
    sized.StartReplayRecording(65536);
    EXPECT_EQ(g_MadeBytes, 65536);
}

TEST_F(AnimCharReplay, ASnapshotCarriesTheRingAcross)
{
    CAnimChar from;
    from.Play(1);
    from.SetAnim(7, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f); // no file: frozen, nothing in the ring
    CAnimCharDumpPacket p;
    from.FillSnapshot(&p);
    // Two channels starting at slot 3 wrap round the four slots and occupy 3 and 0. The current
    // channel is the last of them, (3 + 2 - 1) % 4 = 0, which is why slot 0 gets the time checked
    // below.
    p.m_FirstChannel = 3;
    p.m_nChannels = 2;
    p.m_Channels[3].m_Seq = 4;
    p.m_Channels[0].m_Seq = 5;
    p.m_Channels[0].m_Time = 0.75f;
    p.m_Channels[1].m_Seq = 6;
    p.m_bLookAt = 1;
    p.m_LookTarget[1] = 1.8f;

    CAnimChar to;
    to.ApplySnapshotChannels(&p);
    const CAnimChannelRing *ring = to.GetRing();
    EXPECT_EQ(ring->m_FirstChannel, 3);
    EXPECT_EQ(ring->m_nChannels, 2);
    EXPECT_EQ(to.GetCurrentChannel(), 0);
    EXPECT_EQ(to.GetCurrentAnimChannel()->m_Seq, 5);
    EXPECT_EQ(to.GetCurrentTime(), 0.75f);
    // Slot 1 holds sequence 6 but lies outside the ring's two channels, so it must come out
    // inactive.
    const int active[] = {1, 0, 0, 1};
    for (int slot = 0; slot < ANIMCHAR_CHANNELS; slot++)
        EXPECT_EQ(ring->m_Channels[slot].m_bActive, active[slot]) << slot;

    // A ring outside its four slots is refused whole.
    CAnimCharDumpPacket bad = p;
    // First slots run from 0 to 3 and the ring holds at most four channels, so 4 and 5 are each
    // one too many. The earlier 3 and 2 must survive both calls.
    bad.m_FirstChannel = 4;
    to.ApplySnapshotChannels(&bad);
    bad = p;
    bad.m_nChannels = 5;
    to.ApplySnapshotChannels(&bad);
    EXPECT_EQ(ring->m_FirstChannel, 3);
    EXPECT_EQ(ring->m_nChannels, 2);
    EXPECT_TRUE(Contains("ApplySnapshotChannels: bad ring"));
}

// Records a character walking along +x, one snapshot a frame at the clock.
void RecordWalk(CAnimChar *c, const float *times, int n)
{
    // Snapshot i stands at x = i, so x tells which snapshots were used. Headings alternate between
    // 170 and -170, 20 degrees apart across the half turn, where a plain average would wrongly
    // give 0. Callers start recording first.
    for (int i = 0; i < n; i++) {
        g_Clock = times[i];
        c->SetPosition(static_cast<float>(i), 0.0f, 0.0f);
        c->SetCurrentRotation(i % 2 == 0 ? 170.0f : -170.0f);
        c->WriteReplaySnapshot();
    }
}

TEST_F(AnimCharReplay, SeekAndPlaybackPlaceTheCharacterBetweenSnapshots)
{
    CAnimChar c;
    c.StartReplayRecording(0);
    const float times[] = {1.0f, 1.25f, 1.5f, 1.75f};
    RecordWalk(&c, times, 4);
    c.BeginReplay();

    struct Case { float t; bool ok; float x; float rotation; };
    // Time 1.125 is half way from 1.0 to 1.25, so x goes half way from 0 to 1.
    const Case cases[] = {
        {1.125f, true, 0.5f, 180.0f}, // half way, heading the short way
        {1.5f, true, 2.0f, 170.0f},
        {9.0f, true, 3.0f, -170.0f},  // past the end: the newest
    };
    for (const Case &k : cases) {
        EXPECT_EQ(c.SeekReplay(k.t), k.ok) << k.t;
        EXPECT_FLOAT_EQ(c.GetPosition()->x, k.x) << k.t;
        // 180 and -180 are the same heading, so the sign is compared only in the other cases.
        EXPECT_FLOAT_EQ(std::fabs(c.GetRotation()), std::fabs(k.rotation)) << k.t;
        if (k.rotation != 180.0f) {
            EXPECT_FLOAT_EQ(c.GetRotation(), k.rotation) << k.t;
        }
    }
    ASSERT_TRUE(c.SeekReplay(1.0f));
    // The seek leaves the replay clock at 1.0 and the update moves it to 1.375, half way between
    // the snapshots at 1.25 and 1.5, hence x = 1.5.
    ASSERT_TRUE(c.UpdateReplay(0.375f));
    EXPECT_FLOAT_EQ(c.GetPosition()->x, 1.5f);
    EXPECT_FLOAT_EQ(c.GetReplayStartTime(), 1.0f);

    // Before the first snapshot: nothing applied, the pose kept.
    c.SetPosition(7.0f, 0.0f, 7.0f);
    EXPECT_FALSE(c.SeekReplay(0.5f));
    EXPECT_EQ(c.GetPosition()->x, 7.0f);
    EXPECT_TRUE(Contains("ASSERT: lastDump != -1"));
}

TEST_F(AnimCharReplay, EqualTimesApplyTheOlderAndNoBufferMeansNoReplay)
{
    CAnimChar c;
    c.StartReplayRecording(0);
    const float times[] = {1.0f, 1.0f};
    RecordWalk(&c, times, 2);
    c.BeginReplay();
    // Playback starts here without a seek. Both snapshots carry time 1.0, so there is no span to
    // take a fraction of, and the older one, at x = 0, is applied as it is.
    ASSERT_TRUE(c.UpdateReplay(1.5f));
    EXPECT_EQ(c.GetPosition()->x, 0.0f);

    CAnimChar none;
    none.SetPosition(3.0f, 0.0f, 0.0f);
    EXPECT_FALSE(none.SeekReplay(1.0f));
    EXPECT_FALSE(none.UpdateReplay(0.1f));
    EXPECT_EQ(none.GetPosition()->x, 3.0f);
    // RecordWalk left the clock at 1.0, so it is set again to show that the answer comes from the
    // clock.
    g_Clock = 2.5f;
    EXPECT_EQ(none.GetReplayStartTime(), 2.5f) << "the game time without snapshots";
}

} // namespace
