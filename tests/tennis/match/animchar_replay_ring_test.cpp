// Character snapshots in a real replay ring: how many fit, which survive the
// ring dropping its oldest packets, and seeking across the wrap.
#include "AnimCharDumpPacket.h"
#include "AnimCharReplayCursor.h"
#include "AnimCharReplayRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

unsigned char *TakeFromPool(int size)
{
    static std::vector<unsigned char> pool;
    pool.assign(static_cast<size_t>(size), 0xCD);
    return pool.data();
}

class AnimCharReplayRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CReplay::SetMemorySource(TakeFromPool);
        CReplay::EnableRecording();
    }
    void TearDown() override
    {
        CReplay::DisableRecording();
        CReplay::SetMemorySource(nullptr);
    }
    static void WriteDump(CAnimCharReplayRing *ring, int frame)
    {
        CAnimCharDumpPacket p;
        p.m_Time = static_cast<float>(frame) / 60.0f;
        p.m_Position[0] = static_cast<float>(frame);
        unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
        p.Write(bytes);
        ASSERT_TRUE(ring->WritePacket(bytes));
    }
    // Frames of the DUMP packets in the ring, oldest first.
    static std::vector<int> Frames(CAnimCharReplayRing *ring)
    {
        std::vector<int> frames;
        unsigned char bytes[REPLAY_PACKET_MAX];
        ring->SetReadPosition(-1);
        while (ring->ReadPacket(bytes, sizeof bytes) != -1) {
            CAnimCharDumpPacket p;
            if (p.Read(bytes, sizeof bytes))
                frames.push_back(static_cast<int>(p.m_Position[0]));
        }
        return frames;
    }
};

TEST_F(AnimCharReplayRingTest, ABufferOf65536BytesKeepsTheNewest234Snapshots)
{
    CAnimCharReplayRing ring(65536);
    for (int frame = 0; frame < 500; frame++)
        WriteDump(&ring, frame);
    std::vector<int> frames = Frames(&ring);
    ASSERT_EQ(frames.size(), 234u);
    for (size_t i = 0; i < frames.size(); i++)
        EXPECT_EQ(frames[i], 500 - 234 + static_cast<int>(i));
}

// Emptied after it wrapped, the ring reads nothing, then only what was
// written since, with all its room again.
TEST_F(AnimCharReplayRingTest, ClearedRingHoldsOnlyWhatFollows)
{
    CAnimCharReplayRing ring(65536);
    for (int frame = 0; frame < 300; frame++)
        WriteDump(&ring, frame);
    ring.Clear();
    EXPECT_TRUE(Frames(&ring).empty());
    EXPECT_EQ(ring.GetBufferSize(), 65536);
    for (int frame = 1000; frame < 1234; frame++)
        WriteDump(&ring, frame);
    std::vector<int> frames = Frames(&ring);
    ASSERT_EQ(frames.size(), 234u);
    EXPECT_EQ(frames.front(), 1000);
    EXPECT_EQ(frames.back(), 1233);
}

TEST_F(AnimCharReplayRingTest, SeekAcrossTheWrapFindsTheEnclosingPair)
{
    CAnimCharReplayRing ring(65536);
    for (int frame = 0; frame < 300; frame++)
        WriteDump(&ring, frame);
    CAnimCharReplayCursor cursor;
    struct Case { float t; CAnimCharReplayPick::Kind kind; int a; };
    const Case cases[] = {
        {250.5f / 60.0f, CAnimCharReplayPick::Blend, 250}, // after the wrap
        {100.5f / 60.0f, CAnimCharReplayPick::Blend, 100}, // before it
        {299.5f / 60.0f, CAnimCharReplayPick::One, 299},   // past the newest
        {10.0f / 60.0f, CAnimCharReplayPick::None, 0},     // dropped long ago
    };
    for (const Case &c : cases) {
        CAnimCharReplayPick pick = cursor.Seek(&ring, c.t);
        ASSERT_EQ(pick.m_Kind, c.kind) << c.t * 60.0f;
        if (c.kind == CAnimCharReplayPick::None)
            continue;
        EXPECT_EQ(pick.m_pA->m_Position[0], static_cast<float>(c.a));
        if (c.kind == CAnimCharReplayPick::Blend) {
            EXPECT_EQ(pick.m_pB->m_Position[0], static_cast<float>(c.a + 1));
            EXPECT_NEAR(pick.m_Fraction, 0.5f, 1e-3f);
        }
    }
    // Playing on from a seek walks frame by frame through the wrap point.
    CAnimCharReplayPick pick = cursor.Seek(&ring, 70.5f / 60.0f);
    for (int frame = 70; frame < 299; frame++) {
        ASSERT_EQ(pick.m_Kind, CAnimCharReplayPick::Blend) << frame;
        ASSERT_EQ(pick.m_pA->m_Position[0], static_cast<float>(frame)) << frame;
        ASSERT_NEAR(pick.m_Fraction, 0.5f, 1e-2f) << frame;
        pick = cursor.Update(&ring, 1.0f / 60.0f);
    }
}

} // namespace
