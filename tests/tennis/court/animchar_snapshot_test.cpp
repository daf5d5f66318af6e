// Character replay snapshots: the DUMP packet's bytes, the angle blends, the
// field mix of two snapshots and the choice of snapshots during playback.
#include "AnimCharDumpPacket.h"
#include "AnimCharReplayCursor.h"
#include "FakeReplayBuffer.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds the value from single bytes, lowest first, so the check depends on neither the host's
// byte order nor alignment. The top byte is made unsigned before its shift because it can reach
// the sign bit.
int32_t I32At(const unsigned char *p, int at)
{
    return static_cast<int32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<uint32_t>(p[at + 3]) << 24);
}

float FloatAt(const unsigned char *p, int at)
{
    int32_t bits = I32At(p, at);
    float v;
    // Copying the bits keeps clear of the aliasing and alignment rules that a pointer cast would
    // break.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Every field a different value, so a field at a wrong offset shows.
CAnimCharDumpPacket DistinctPacket()
{
    CAnimCharDumpPacket p;
    p.m_Time = 1.5f;
    for (int i = 0; i < ANIMCHAR_SNAPSHOT_CHANNELS; i++) {
        CAnimCharChannelRecord &c = p.m_Channels[i];
        // Each slot gets its own hundred, so a record written to the wrong slot shows too: slot 2
        // has sequences 31 and 32 and floats from 300.25 to 308. These values are exact in a
        // float, which lets the tests compare with EXPECT_EQ.
        float b = 100.0f * static_cast<float>(i + 1);
        c.m_Seq = 10 * (i + 1) + 1;
        c.m_Seq2 = 10 * (i + 1) + 2;
        c.m_SkelBlendRatio = b + 0.25f;
        c.m_Start = b + 1.0f;
        c.m_End = b + 2.0f;
        c.m_Time = b + 3.0f;
        c.m_PrevTime = b + 4.0f;
        c.m_bHeld = static_cast<uint8_t>(i + 1);
        c.m_BlendRatio = b + 5.0f;
        c.m_BlendTime = b + 6.0f;
        c.m_Speed = b + 7.0f;
        c.m_RootYaw = b + 8.0f;
    }
    p.m_FirstChannel = 3;
    p.m_nChannels = 2;
    p.m_Position[0] = 11.0f;
    p.m_Position[1] = 12.0f;
    p.m_Position[2] = 13.0f;
    p.m_ForwardAngle = 180.0f;
    p.m_TargetRotation = -45.0f;
    p.m_Rotation = 30.0f;
    p.m_Direction = 60.0f;
    p.m_TargetSpeed = 4.5f;
    p.m_RacketAngle = 22.0f;
    p.m_bLookAt = 1;
    p.m_LookTarget[0] = 21.0f;
    p.m_LookTarget[1] = 22.5f;
    p.m_LookTarget[2] = 23.0f;
    p.m_PlayMode = 2;
    p.m_HeadSeq = 5;
    p.m_HeadSeqSpeed = 0.75f;
    p.m_HeadSeqTime = 6.25f;
    return p;
}

TEST(AnimCharDumpPacket, EveryFieldLiesAtItsOffset)
{
    unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
    // The buffer starts as non-zero filler, so padding that Write leaves untouched would be caught
    // by the zero checks below.
    std::memset(bytes, 0xCD, sizeof bytes);
    DistinctPacket().Write(bytes);

    // The header is a 16-bit size, two zero bytes, the time at offset 4 and the packet id at
    // offset 8, where 12 means a snapshot.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 280);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(FloatAt(bytes, 4), 1.5f);
    EXPECT_EQ(I32At(bytes, 8), 12);

    struct FloatField { int at; float value; };
    const FloatField floats[] = {
        {212, 11.0f}, {216, 12.0f}, {220, 13.0f}, {224, 180.0f}, {228, -45.0f}, {232, 30.0f},
        {236, 60.0f}, {240, 4.5f},  {244, 22.0f}, {252, 21.0f},  {256, 22.5f},  {260, 23.0f},
        {272, 0.75f}, {276, 6.25f},
    };
    for (const FloatField &f : floats)
        EXPECT_EQ(FloatAt(bytes, f.at), f.value) << "offset " << f.at;
    EXPECT_EQ(I32At(bytes, 204), 3);
    EXPECT_EQ(I32At(bytes, 208), 2);
    EXPECT_EQ(I32At(bytes, 264), 2);
    EXPECT_EQ(I32At(bytes, 268), 5);
    // Reading the flag as a whole int gives 1 only if the three bytes after it are zero.
    EXPECT_EQ(I32At(bytes, 248), 1) << "look-at flag then three zero padding bytes";

    for (int i = 0; i < ANIMCHAR_SNAPSHOT_CHANNELS; i++) {
        // Channel records follow the 12-byte header at 48 bytes each. Four of them end at 12 + 4 *
        // 48 = 204, where the first-channel field begins.
        const unsigned char *c = bytes + 12 + 48 * i;
        float b = 100.0f * static_cast<float>(i + 1);
        EXPECT_EQ(I32At(c, 0), 10 * (i + 1) + 1) << "slot " << i;
        EXPECT_EQ(I32At(c, 4), 10 * (i + 1) + 2) << "slot " << i;
        const FloatField channelFloats[] = {
            {8, b + 0.25f}, {12, b + 1.0f}, {16, b + 2.0f}, {20, b + 3.0f}, {24, b + 4.0f},
            {32, b + 5.0f}, {36, b + 6.0f}, {40, b + 7.0f}, {44, b + 8.0f},
        };
        for (const FloatField &f : channelFloats)
            EXPECT_EQ(FloatAt(c, f.at), f.value) << "slot " << i << " offset " << f.at;
        EXPECT_EQ(I32At(c, 28), i + 1) << "held flag then three zero padding bytes, slot " << i;
    }
}

TEST(AnimCharDumpPacket, ReadGivesBackWhatWasWritten)
{
    unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
    DistinctPacket().Write(bytes);
    CAnimCharDumpPacket back;
    ASSERT_TRUE(back.Read(bytes, sizeof bytes));
    unsigned char again[ANIMCHAR_DUMP_PACKET_SIZE];
    back.Write(again);
    // Comparing the second writing with the first covers the fields without listing them. A
    // distinct value that Read failed to take over would come out as different bytes.
    EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
}

TEST(AnimCharDumpPacket, ReadRefusesAnythingButAWholeDump)
{
    unsigned char good[ANIMCHAR_DUMP_PACKET_SIZE];
    DistinctPacket().Write(good);
    struct Case { const char *name; int patchAt; unsigned char value; int size; };
    // A patch changes one byte of a good packet. The size 280 is 0x118, so a low byte of 23
    // instead of 24 makes it 279; a patch at 8 replaces the id 12. A patchAt of -1 leaves the
    // bytes alone and only the given size is short.
    const Case cases[] = {
        {"short buffer", -1, 0, ANIMCHAR_DUMP_PACKET_SIZE - 1},
        {"size field 279", 0, 23, ANIMCHAR_DUMP_PACKET_SIZE},
        {"ball dump id", 8, 2, ANIMCHAR_DUMP_PACKET_SIZE},
        {"end of replay id", 8, 1, ANIMCHAR_DUMP_PACKET_SIZE},
    };
    for (const Case &c : cases) {
        unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
        std::memcpy(bytes, good, sizeof bytes);
        if (c.patchAt >= 0)
            bytes[c.patchAt] = c.value;
        CAnimCharDumpPacket p;
        // A marker value shows whether Read touched the time before refusing, so the checks have
        // to come before the fields are filled.
        p.m_Time = -7.0f;
        EXPECT_FALSE(p.Read(bytes, c.size)) << c.name;
        EXPECT_EQ(p.m_Time, -7.0f) << c.name << ": refused read left the packet as it was";
    }
    CAnimCharDumpPacket p;
    // A null buffer is refused even when the size given is large enough.
    EXPECT_FALSE(p.Read(nullptr, 1000));
}

TEST(AnimCharDumpPacket, EndOfReplayIsTheHeaderAlone)
{
    // One spare byte behind the packet serves as a guard against writing too far.
    unsigned char bytes[ANIMCHAR_END_PACKET_SIZE + 1];
    bytes[ANIMCHAR_END_PACKET_SIZE] = 0xEE;
    WriteEndOfReplayPacket(3.25f, bytes);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 12);
    EXPECT_EQ(FloatAt(bytes, 4), 3.25f);
    EXPECT_EQ(I32At(bytes, 8), 1);
    EXPECT_EQ(ReplayPacketId(bytes), 1);
    EXPECT_EQ(ReplayPacketTime(bytes), 3.25f);
    EXPECT_EQ(bytes[ANIMCHAR_END_PACKET_SIZE], 0xEE) << "nothing written past the header";
}

TEST(AnimCharAngles, BlendsTakeTheShortWayRound)
{
    struct Case { float a, b, f, lerp; };
    // The difference is first brought to the short way round, then scaled. From 0 to 350 it
    // becomes -10, and half of that gives -5. Results are wrapped too: 170 plus the full 20 is
    // 190, returned as -170. Both 180 and -180 can come out, depending on the side the blend
    // started from.
    const Case lerps[] = {
        {170.0f, -170.0f, 0.5f, 180.0f}, {-170.0f, 170.0f, 0.5f, -180.0f}, {10.0f, 50.0f, 0.25f, 20.0f},
        {-90.0f, 90.0f, 0.5f, 0.0f},     {170.0f, -170.0f, 1.0f, -170.0f}, {30.0f, 30.0f, 0.7f, 30.0f},
        {0.0f, 350.0f, 0.5f, -5.0f},
    };
    for (const Case &c : lerps)
        EXPECT_FLOAT_EQ(LerpAngle(c.a, c.b, c.f), c.lerp) << c.a << " to " << c.b << " at " << c.f;

    struct MidCase { float a, b, mid; };
    // At the half turn the sign goes with the second angle: 170 and -170 give -180, where
    // LerpAngle, starting from the first, gives 180. The two functions are not interchangeable
    // where the sign matters.
    const MidCase mids[] = {
        {170.0f, -170.0f, -180.0f}, {-170.0f, 170.0f, 180.0f}, {10.0f, 50.0f, 30.0f},
        {350.0f, 10.0f, 0.0f},     {-100.0f, 100.0f, 180.0f},  {0.0f, 0.0f, 0.0f},
    };
    for (const MidCase &c : mids)
        EXPECT_FLOAT_EQ(MidAngle(c.a, c.b), c.mid) << c.a << " and " << c.b;
}

TEST(AnimCharSnapshotMix, FieldsMixLinearlyAsAnglesOrTakeTheNewer)
{
    // Both packets start out equal, so fields not changed below must pass through the mix
    // unaltered, as the 12 in the second position value does.
    CAnimCharDumpPacket a = DistinctPacket();
    CAnimCharDumpPacket b = DistinctPacket();
    a.m_Time = 1.0f;
    b.m_Time = 2.0f;
    a.m_Position[0] = 0.0f;
    b.m_Position[0] = 4.0f;
    a.m_LookTarget[2] = -2.0f;
    b.m_LookTarget[2] = 2.0f;
    a.m_TargetSpeed = 1.0f;
    b.m_TargetSpeed = 5.0f;
    a.m_Rotation = 170.0f;
    b.m_Rotation = -170.0f;
    a.m_Direction = -170.0f;
    b.m_Direction = 170.0f;
    a.m_RacketAngle = 10.0f;
    b.m_RacketAngle = 50.0f;
    a.m_bLookAt = 0;
    a.m_ForwardAngle = 0.0f;
    a.m_TargetRotation = 90.0f;
    a.m_PlayMode = 0;
    a.m_nChannels = 1;
    a.m_Channels[0].m_Time = 0.0f;
    a.m_HeadSeqSpeed = 0.0f;
    a.m_HeadSeqTime = 2.0f;

    CAnimCharDumpPacket out;
    // A fraction of 0.25 lies a quarter of the way from a to b, so the x position is 0 + 0.25 * 4
    // = 1 and the target speed 1 + 0.25 * 4 = 2.
    InterpolateSnapshotFields(a, b, 0.25f, &out);
    EXPECT_FLOAT_EQ(out.m_Time, 1.25f);
    EXPECT_FLOAT_EQ(out.m_Position[0], 1.0f);
    EXPECT_FLOAT_EQ(out.m_Position[1], 12.0f);
    EXPECT_FLOAT_EQ(out.m_LookTarget[2], -1.0f);
    EXPECT_FLOAT_EQ(out.m_TargetSpeed, 2.0f);
    // The short way from 170 to -170 is +20, and a quarter of it is 5, giving 175. The direction
    // runs the other way round and gives -175.
    EXPECT_FLOAT_EQ(out.m_Rotation, 175.0f);
    EXPECT_FLOAT_EQ(out.m_Direction, -175.0f);
    EXPECT_FLOAT_EQ(out.m_RacketAngle, 20.0f);
    EXPECT_EQ(out.m_bLookAt, 0) << "looking only when both snapshots look";
    // Same head sequence: its speed and time mix.
    EXPECT_FLOAT_EQ(out.m_HeadSeqSpeed, 0.1875f);
    // The newer packet still has the head time 6.25, so the mix is 2 + 0.25 * 4.25 = 3.0625.
    EXPECT_FLOAT_EQ(out.m_HeadSeqTime, 3.0625f);
    // The newer snapshot's animation state, so playback resumes from it.
    EXPECT_EQ(out.m_ForwardAngle, b.m_ForwardAngle);
    // This is an angle as well, yet it is not blended: the result is the newer -45 and not
    // something between 90 and -45.
    EXPECT_EQ(out.m_TargetRotation, b.m_TargetRotation);
    EXPECT_EQ(out.m_PlayMode, b.m_PlayMode);
    EXPECT_EQ(out.m_nChannels, b.m_nChannels);
    // Channels are taken whole together with their count. Mixing the times 0 and 103 would give a
    // moment that belongs to neither snapshot.
    EXPECT_EQ(out.m_Channels[0].m_Time, b.m_Channels[0].m_Time);

    // Times in two different sequences have no meaningful middle, so the head's speed and time
    // then come from the newer packet along with its sequence. The output packet is reused, so
    // stale values from the first mix would show.
    b.m_HeadSeq = 6;
    InterpolateSnapshotFields(a, b, 0.25f, &out);
    EXPECT_EQ(out.m_HeadSeq, 6);
    EXPECT_EQ(out.m_HeadSeqSpeed, b.m_HeadSeqSpeed) << "different head sequences: the newer's clock";
    EXPECT_EQ(out.m_HeadSeqTime, b.m_HeadSeqTime);
}

// A ring holding DUMP packets at the given times, with other packets between.
class ReplayCursorTest : public TraceCapture {
protected:
    // The x position serves as a label by which the tests recognise the snapshot that was picked.
    void AddDump(float time, float x)
    {
        CAnimCharDumpPacket p;
        p.m_Time = time;
        p.m_Position[0] = x;
        unsigned char bytes[ANIMCHAR_DUMP_PACKET_SIZE];
        p.Write(bytes);
        m_Ring.WritePacket(bytes);
    }
    void AddOther(float time)
    {
        // The header is laid out by hand as in a snapshot: the size 16 in the first two bytes, the
        // time at 4 and the id at 8. The cursor has to pass over such packets and must not count
        // them as snapshots.
        unsigned char bytes[16] = {16, 0, 0, 0};
        std::memcpy(bytes + 4, &time, 4);
        bytes[8] = 3; // a ball packet
        m_Ring.WritePacket(bytes);
    }
    FakeReplayBuffer m_Ring;
    CAnimCharReplayCursor m_Cursor;
};

TEST_F(ReplayCursorTest, NoSnapshotPicksNothing)
{
    // A ring with only foreign packets gives the same answer as having no ring at all.
    AddOther(0.5f);
    EXPECT_EQ(m_Cursor.Update(&m_Ring, 1.0f).m_Kind, CAnimCharReplayPick::None);
    EXPECT_EQ(m_Cursor.Update(nullptr, 1.0f).m_Kind, CAnimCharReplayPick::None);
}

TEST_F(ReplayCursorTest, SeekFindsTheEnclosingPairAndItsFraction)
{
    AddDump(1.0f, 10.0f);
    AddOther(1.01f);
    AddDump(1.1f, 20.0f);
    AddDump(1.2f, 30.0f);
    AddOther(1.25f);
    AddDump(1.3f, 40.0f);

    struct Case { float t; CAnimCharReplayPick::Kind kind; float ax, bx, f; };
    // A time equal to a snapshot's belongs to the pair that begins there: 1.1 gives the pair 20
    // and 30 at fraction 0, not 10 and 20 at fraction 1. For 1.27 the fraction is (1.27 - 1.2) /
    // 0.1 = 0.7, and the foreign packet at 1.25 does not take part.
    const Case cases[] = {
        {1.15f, CAnimCharReplayPick::Blend, 20.0f, 30.0f, 0.5f},
        {1.1f, CAnimCharReplayPick::Blend, 20.0f, 30.0f, 0.0f},
        {1.0f, CAnimCharReplayPick::Blend, 10.0f, 20.0f, 0.0f},
        {1.27f, CAnimCharReplayPick::Blend, 30.0f, 40.0f, 0.7f},
        {9.0f, CAnimCharReplayPick::One, 40.0f, 0.0f, 0.0f}, // past the end: the newest
    };
    for (const Case &c : cases) {
        CAnimCharReplayPick pick = m_Cursor.Seek(&m_Ring, c.t);
        ASSERT_EQ(pick.m_Kind, c.kind) << c.t;
        EXPECT_EQ(pick.m_pA->m_Position[0], c.ax) << c.t;
        // With a single pick only the older pointer is examined, since there is no second snapshot
        // to blend with.
        if (c.kind == CAnimCharReplayPick::Blend) {
            EXPECT_EQ(pick.m_pB->m_Position[0], c.bx) << c.t;
            // Tenths are not exact in a float, so the fraction is compared with a small tolerance.
            EXPECT_NEAR(pick.m_Fraction, c.f, 1e-5f) << c.t;
        }
        EXPECT_FLOAT_EQ(m_Cursor.GetTime(), c.t);
    }
}

TEST_F(ReplayCursorTest, PlaybackStepsThroughThePairs)
{
    // Snapshot i has time 0.1 * i and x = i, so the last one is at 0.5.
    for (int i = 0; i < 6; i++)
        AddDump(0.1f * static_cast<float>(i), static_cast<float>(i));
    CAnimCharReplayPick pick = m_Cursor.Seek(&m_Ring, 0.0f);
    ASSERT_EQ(pick.m_Kind, CAnimCharReplayPick::Blend);
    EXPECT_EQ(pick.m_pA->m_Position[0], 0.0f);
    // Clock 0.07, 0.14, ... 0.56: the older snapshot is the last at or before it.
    float expectA[] = {0.0f, 1.0f, 2.0f, 2.0f, 3.0f, 4.0f, 4.0f, 4.0f};
    // Some steps stay within the same pair, as 0.21 and 0.28 do, and others move on by one. The
    // last step reaches 0.56, past the newest snapshot, yet the pair 4 and 5 is kept, whereas a
    // seek past the end picks a single snapshot.
    for (int step = 0; step < 8; step++) {
        pick = m_Cursor.Update(&m_Ring, 0.07f);
        ASSERT_EQ(pick.m_Kind, CAnimCharReplayPick::Blend) << step;
        EXPECT_EQ(pick.m_pA->m_Position[0], expectA[step]) << step;
    }
    // The pair survives others reading the ring between frames.
    m_Ring.SetReadPosition(0);
    // A step of zero repeats the pick at 0.56 after the read position was moved, so the pair
    // cannot depend on that position. The raw fraction would be (0.56 - 0.4) / 0.1 = 1.6 and is
    // held at 1.
    pick = m_Cursor.Update(&m_Ring, 0.0f);
    ASSERT_EQ(pick.m_Kind, CAnimCharReplayPick::Blend);
    EXPECT_EQ(pick.m_pA->m_Position[0], 4.0f);
    EXPECT_EQ(pick.m_pB->m_Position[0], 5.0f);
    EXPECT_FLOAT_EQ(pick.m_Fraction, 1.0f);
}

TEST_F(ReplayCursorTest, EqualTimesOrASingleSnapshotApplyTheOlder)
{
    AddDump(1.0f, 10.0f);
    CAnimCharReplayPick pick = m_Cursor.Seek(&m_Ring, 1.5f);
    ASSERT_EQ(pick.m_Kind, CAnimCharReplayPick::One);
    EXPECT_EQ(pick.m_pA->m_Position[0], 10.0f);

    AddDump(1.0f, 20.0f);
    // The cursor still holds the single snapshot from the seek, so it is reset to collect both
    // from the ring again.
    m_Cursor.Reset();
    pick = m_Cursor.Update(&m_Ring, 1.5f);
    EXPECT_EQ(m_Cursor.GetSnapCount(), 2);
    // Both snapshots are held, but their times are equal and the span between them is zero. No
    // fraction can be formed, so the older is picked alone.
    ASSERT_EQ(pick.m_Kind, CAnimCharReplayPick::One);
    EXPECT_EQ(pick.m_pA->m_Position[0], 10.0f);
}

TEST_F(ReplayCursorTest, SeekWithoutAnEarlierDumpAssertsAndPicksNothing)
{
    AddOther(0.5f);
    AddDump(2.0f, 10.0f);
    // The only snapshot lies at 2.0, after the time sought, and the packet at 0.5 is not a
    // snapshot, so there is nothing to start from.
    CAnimCharReplayPick pick = m_Cursor.Seek(&m_Ring, 1.0f);
    EXPECT_EQ(pick.m_Kind, CAnimCharReplayPick::None);
    EXPECT_TRUE(Contains("ASSERT: lastDump != -1"));
    EXPECT_EQ(m_Ring.GetReadPosition(), 0) << "reading starts again from the oldest packet";
    // The failed seek also leaves the cursor without snapshots, so the later one at 2.0 is not
    // kept as if it applied.
    EXPECT_EQ(m_Cursor.GetSnapCount(), 0);
}

} // namespace
