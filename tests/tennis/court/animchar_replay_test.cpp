// The character's replay recording: buffers made on demand, the closing
// snapshot and End Of Replay packet, and the ring carried by a snapshot.
#include "AnimChar.h"
#include "AnimCharReplayBuffer.h"
#include "FakeReplayBuffer.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

namespace {

int g_MadeBytes = 0;
IAnimCharReplayBuffer *MakeFake(int bytes)
{
    g_MadeBytes = bytes;
    return new FakeReplayBuffer();
}
float g_Clock = 0.0f;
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
        SetAnimCharReplayBufferMaker(nullptr);
        SetAnimCharGameClock(nullptr);
        TraceCapture::TearDown();
    }
};

TEST_F(AnimCharReplay, RecordingMakesOneBufferAndClosesWithSnapshotAndEnd)
{
    CAnimChar c;
    c.StartReplayRecording(0);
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
    const int active[] = {1, 0, 0, 1};
    for (int slot = 0; slot < ANIMCHAR_CHANNELS; slot++)
        EXPECT_EQ(ring->m_Channels[slot].m_bActive, active[slot]) << slot;

    // A ring outside its four slots is refused whole.
    CAnimCharDumpPacket bad = p;
    bad.m_FirstChannel = 4;
    to.ApplySnapshotChannels(&bad);
    bad = p;
    bad.m_nChannels = 5;
    to.ApplySnapshotChannels(&bad);
    EXPECT_EQ(ring->m_FirstChannel, 3);
    EXPECT_EQ(ring->m_nChannels, 2);
    EXPECT_TRUE(Contains("ApplySnapshotChannels: bad ring"));
}

} // namespace
