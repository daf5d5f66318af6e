// The last shot's start, end and contact found in a player's own recording
// of DUMP snapshots: runs of snapshots playing the shot, the contact crossed
// between snapshots, flags compared for equality, other packets skipped and
// the contact placed by proportion when no snapshot crossed it.
#include "PlayerFixture.h"

#include "AnimCharDumpPacket.h"
#include "AnimCharReplayBuffer.h"
#include "AnimCharReplayRing.h"
#include "FakeBallLinks.h"
#include "Replay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

unsigned char *TakeReplayMemory(int size)
{
    static std::vector<unsigned char> pool;
    pool.assign(static_cast<size_t>(size), 0);
    return pool.data();
}

// File records used by the cases.
constexpr int kTopspin = 0;   // a forehand topspin shot, flags 0x11, contact 0.45 s
constexpr int kForehand = 1;  // a plain forehand shot, flags 0x1
constexpr int kIdle = 2;      // not a shot
constexpr int kBallPacket = -2; // a ball packet in the stream instead of a snapshot

struct Snap {
    float time;
    int seq;
    float tau = 0.0f;   // the channel's time in its sequence
    float speed = 1.0f;
    int first = 0;      // 3: two channels, an idle one in slot 3 and the shot in slot 0
};

struct Case {
    const char *name;
    uint32_t flags;
    std::vector<Snap> snaps;
    float start, end, contact;
};

class PlayerReplayTimes : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        CReplay::SetMemorySource(TakeReplayMemory);
        CReplay::EnableRecording();
        SetAnimCharReplayBufferMaker(MakeAnimCharReplayRing);
        m_BallHost.m_GameTime = 50.0;
        SetBallHost(&m_BallHost);
        SetRecord(kTopspin, AT_SHOT, 0x11);
        SetRecord(kForehand, AT_SHOT, 0x1);
        SetRecord(kIdle, 0, 0x11);
        m_Player->StartReplayRecording(8192);
        ASSERT_NE(m_Player->GetReplayBuffer(), nullptr);
    }
    void TearDown() override
    {
        m_Player.reset();
        SetBallHost(nullptr);
        SetAnimCharReplayBufferMaker(nullptr);
        CReplay::DisableRecording();
        CReplay::SetMemorySource(nullptr);
        PlayerFixture::TearDown();
    }
    void SetRecord(int i, int type, uint32_t flags)
    {
        CSequenceData *r = m_File.GetSequence(i);
        ASSERT_NE(r, nullptr);
        r->m_type = type;
        r->m_Flags = static_cast<int32_t>(flags);
        r->m_Shot.m_ContactTime = 0.45f;
        r->m_Speed = 1.0f;
        r->m_StartTime = 0.0f;
        r->m_EndTime = 1.0f;
    }
    void Record(const std::vector<Snap> &snaps)
    {
        IAnimCharReplayBuffer *buffer = m_Player->GetReplayBuffer();
        for (const Snap &s : snaps) {
            unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
            if (s.seq == kBallPacket) {
                CReplayPacket ball;
                ball.Begin(rpBALL_DUMP, s.time);
                ASSERT_TRUE(buffer->WritePacket(ball.m_Data));
                continue;
            }
            CAnimCharDumpPacket d;
            d.m_Time = s.time;
            d.m_FirstChannel = s.first;
            d.m_nChannels = s.first == 0 ? 1 : 2;
            for (CAnimCharChannelRecord &c : d.m_Channels) {
                c.m_Seq = kIdle;
                c.m_Speed = s.speed;
            }
            d.m_Channels[0].m_Seq = s.seq;
            d.m_Channels[0].m_Time = s.tau;
            d.Write(bytes);
            ASSERT_TRUE(buffer->WritePacket(bytes));
        }
    }
    FakeBallHost m_BallHost;
};

TEST_F(PlayerReplayTimes, FindsTheLastRunOfTheShotAndItsContact)
{
    const Case cases[] = {
        {"no matching snapshot: start now, end 0", 0x11, {{1.0f, kForehand, 0.5f}, {1.1f, kIdle}}, 50.0f, 0.0f, -1.0f},
        {"flags compared for equality", 0x1, {{1.0f, kTopspin, 0.2f}, {1.1f, kTopspin, 0.5f}}, 50.0f, 0.0f, -1.0f},
        {"contact crossed between snapshots: the later one",
         0x11,
         {{1.0f, kIdle}, {1.1f, kTopspin, 0.2f}, {1.2f, kTopspin, 0.4f}, {1.3f, kTopspin, 0.5f},
          {1.4f, kTopspin, 0.9f}, {1.5f, kIdle}},
         1.1f, 1.4f, 1.3f},
        {"the shot found in the ring's second channel",
         0x11,
         {{1.1f, kTopspin, 0.3f, 1.0f, 3}, {1.2f, kTopspin, 0.6f, 1.0f, 3}, {1.3f, kIdle}},
         1.1f, 1.2f, 1.2f},
        {"other packets are skipped", 0x11,
         {{1.1f, kTopspin, 0.2f}, {1.15f, kBallPacket}, {1.2f, kTopspin, 0.5f}, {1.25f, kBallPacket}, {1.3f, kIdle}},
         1.1f, 1.2f, 1.2f},
        {"the last run counts",
         0x11,
         {{1.1f, kTopspin, 0.2f}, {1.2f, kTopspin, 0.3f}, {1.3f, kIdle}, {2.0f, kTopspin, 0.1f},
          {2.1f, kTopspin, 0.5f}, {2.2f, kIdle}},
         2.0f, 2.1f, 2.1f},
        {"a run to the end of the recording leaves the end", 0x11,
         {{1.0f, kIdle}, {1.1f, kTopspin, 0.2f}, {1.2f, kTopspin, 0.5f}}, 1.1f, 0.0f, 1.2f},
        // Already past contact in the first snapshot: placed by the share of
        // the sequence before contact (0.45 of 1 s at speed 1 then 0.55 s at 0.5).
        {"contact placed by proportion", 0x11,
         {{2.0f, kTopspin, 0.5f, 1.0f}, {2.4f, kTopspin, 0.9f, 0.5f}, {2.5f, kIdle}}, 2.0f, 2.4f,
         2.0f + 0.45f / 1.55f * 0.4f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Record(c.snaps);
        float start = -5.0f, end = -5.0f, contact = -1.0f;
        m_Player->FindReplayShotTimes(c.flags, &start, &end, &contact);
        EXPECT_FLOAT_EQ(start, c.start);
        EXPECT_FLOAT_EQ(end, c.end);
        EXPECT_FLOAT_EQ(contact, c.contact);
    }
}

TEST_F(PlayerReplayTimes, ASequenceOfNoLengthLeavesTheContact)
{
    // Start, end and contact times all equal: no proportion to divide by.
    CSequenceData *r = m_File.GetSequence(kTopspin);
    r->m_StartTime = r->m_EndTime = 0.45f;
    Record({{2.0f, kTopspin, 0.5f}, {2.4f, kTopspin, 0.9f}, {2.5f, kIdle}});
    float start = 0.0f, end = 0.0f, contact = -1.0f;
    m_Player->FindReplayShotTimes(0x11, &start, &end, &contact);
    EXPECT_FLOAT_EQ(start, 2.0f);
    EXPECT_FLOAT_EQ(end, 2.4f);
    EXPECT_EQ(contact, -1.0f);
}

} // namespace
