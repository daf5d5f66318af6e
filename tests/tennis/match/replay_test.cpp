// The replay ring: newest packets kept whole, wrapping, reading in order, the
// End Of Replay removal, the recording switch, refusal of malformed sizes, the
// report, and a randomized run against a deque model.
#include "Replay.h"

#include "trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds the bytes handed to a ring as its memory. Being a function-local static it outlives a
// ring, and a test can reach into it to alter stored packets directly.
std::vector<unsigned char> &Pool()
{
    static std::vector<unsigned char> pool;
    return pool;
}
// Each call refills the same vector, so the memory given out earlier is overwritten and may even
// move. Use only the most recently created ring in a test. The 0xCD fill gives untouched bytes a
// nonzero value.
unsigned char *TakeFromPool(int size)
{
    Pool().assign(static_cast<size_t>(size), 0xCD);
    return Pool().data();
}

std::vector<std::string> &Lines()
{
    static std::vector<std::string> lines;
    return lines;
}
// The text is copied into a std::string, so a captured line stays valid after the caller reuses
// its buffer.
void Record(const char *text) { Lines().push_back(text); }

class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The memory source and the recording switch are static, so they are set before a test
        // body constructs its ring and undone in TearDown.
        CReplay::SetMemorySource(TakeFromPool);
        CReplay::EnableRecording();
        Lines().clear();
        SetTraceDebugOutput(Record);
        gc_TraceSettings.m_ChannelMask = TRACE_ALL;
        gc_TraceSettings.m_Verbosity = 0;
    }
    void TearDown() override
    {
        CReplay::DisableRecording();
        CReplay::SetMemorySource(nullptr);
        SetTraceDebugOutput(nullptr);
        gc_TraceSettings.m_Verbosity = -1;
    }
    // A packet of size bytes whose body bytes all hold tag.
    static CReplayPacket Make(int id, int size, float time, unsigned char tag)
    {
        // Begin leaves a 12-byte header and each Put grows GetSize, so the loops pad until the
        // next value would overshoot. An odd size ends one byte short: 511 becomes 12 + 124 * 4 +
        // 2 = 510. A size below 12 still gives 12.
        CReplayPacket p;
        p.Begin(id, time);
        while (p.GetSize() + 4 <= size)
            p.PutInt32(static_cast<int32_t>(tag * 0x01010101u));
        while (p.GetSize() + 2 <= size)
            p.PutInt16(static_cast<int16_t>(tag * 0x0101));
        return p;
    }
    static bool Write(CReplay &ring, int id, int size, float time, unsigned char tag)
    {
        const CReplayPacket p = Make(id, size, time, tag);
        return ring.WritePacket(&p);
    }
    // Every packet from the oldest, as (id, time) pairs.
    static std::vector<std::pair<int, float>> ReadAll(CReplay &ring)
    {
        std::vector<std::pair<int, float>> all;
        CReplayPacket p;
        // Position -1 selects the oldest packet, wherever in memory it starts.
        ring.SetReadPosition(-1);
        while (ring.GetReadPosition() != ring.GetEnd()) {
            // A failed read need not bring the cursor to the end, so stopping here keeps a bad
            // header from looping forever.
            if (ring.ReadPacket(&p) < 0)
                break;
            all.push_back({p.GetId(), p.GetTime()});
        }
        return all;
    }
    static bool Logged(const std::string &text)
    {
        for (const std::string &line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(Replay, PacketsAreLittleEndianFieldByField)
{
    CReplayPacket p;
    p.Begin(7, 1.5f);
    p.PutInt32(0x01020304);
    p.PutInt16(-2);
    p.PutFloat(-2.0f);
    // Bytes 0-1 hold the size, 4-7 the time (1.5f is 0x3FC00000) and 8-11 the id. The body follows
    // unpadded: the int32 at 12, the int16 at 16, the float at 18, for 22 bytes in total.
    const unsigned char expected[] = {22, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F, 7, 0, 0, 0,
                                      4, 3, 2, 1, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(std::memcmp(p.m_Data, expected, sizeof expected), 0);
    EXPECT_EQ(p.GetSize(), 22);
    EXPECT_EQ(p.GetId(), 7);
    EXPECT_EQ(p.GetTime(), 1.5f);
    EXPECT_EQ(p.Int16At(16), -2);
}

TEST_F(Replay, AFullRingKeepsTheNewestWholePackets)
{
    CReplay ring(100);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Write(ring, 3, 24, static_cast<float>(i), 0));
    // Four 24-byte packets use 96 bytes; a fifth would leave no byte free.
    const auto all = ReadAll(ring);
    ASSERT_EQ(all.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(all[k].second, static_cast<float>(6 + k));
    // ReadAll left the cursor at the end, so there is no packet to copy into the null destination.
    EXPECT_EQ(ring.ReadPacket(nullptr), -1);
}

TEST_F(Replay, APacketWrappingTheEndReadsBackUnchanged)
{
    CReplay ring(50);
    Write(ring, 3, 24, 0.0f, 0x11);
    Write(ring, 3, 24, 1.0f, 0x22);
    const CReplayPacket wrapped = Make(27, 24, 2.0f, 0x33); // 2 bytes at the end, 22 at the start
    ASSERT_TRUE(ring.WritePacket(&wrapped));
    EXPECT_EQ(ring.GetEnd(), 22);
    CReplayPacket back;
    // Zeroing first means the comparison below can only succeed on bytes that GetPacket copied.
    std::memset(back.m_Data, 0, sizeof back.m_Data);
    // The return value is the position of the next packet: (48 + 24) % 50 = 22.
    EXPECT_EQ(ring.GetPacket(&back, 48), 22);
    EXPECT_EQ(std::memcmp(back.m_Data, wrapped.m_Data, 24), 0);
}

TEST_F(Replay, ReadingFromTheStartVisitsEveryPacketThenFails)
{
    CReplay ring(1000);
    // These add up to 400 bytes, well under 1000, so nothing is dropped. The 12-byte packet is a
    // bare header.
    const int sizes[] = {12, 64, 24, 280, 20};
    for (int i = 0; i < 5; ++i)
        Write(ring, i + 1, sizes[i], static_cast<float>(i), 0);
    ring.SetReadPosition(-1);
    CReplayPacket p;
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(ring.ReadPacket(&p), 0);
        EXPECT_EQ(p.GetId(), i + 1);
        EXPECT_EQ(p.GetSize(), sizes[i]);
    }
    EXPECT_EQ(ring.ReadPacket(&p), -1);
    // The second failure shows that reading past the end does not wrap round to the oldest packet.
    EXPECT_EQ(ring.ReadPacket(&p), -1);
}

TEST_F(Replay, RemoveEndOfReplayDropsOnlyATrailingEndPacket)
{
    CReplay ring(200);
    Write(ring, 3, 24, 0.0f, 0);
    Write(ring, rpEND_OF_REPLAY, 12, 1.0f, 0);
    ring.RemoveEndOfReplay();
    // The end steps back from 36 to 24, so the next write takes the place of the removed packet.
    EXPECT_EQ(ring.GetEnd(), 24);
    Write(ring, 5, 20, 2.0f, 0);
    auto all = ReadAll(ring);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].first, 5);

    const int end = ring.GetEnd();
    ring.RemoveEndOfReplay(); // the last packet is not an End Of Replay
    EXPECT_EQ(ring.GetEnd(), end);

    // An emptied ring with an End Of Replay still in its memory keeps its end.
    ring.Clear();
    Write(ring, rpEND_OF_REPLAY, 12, 3.0f, 0);
    ring.SetReadPosition(-1);
    ring.Clear();
    CReplayPacket p;
    // The old bytes are still at offset 0, yet the read fails because start equals end, which
    // means an empty ring.
    EXPECT_EQ(ring.GetPacket(&p, 0), -1);
    ring.RemoveEndOfReplay();
    EXPECT_EQ(ring.GetStart(), 0);
    EXPECT_EQ(ring.GetEnd(), 0);
}

TEST_F(Replay, WritesDoNothingWhileRecordingIsOff)
{
    CReplay ring(200);
    Write(ring, 3, 24, 0.0f, 0);
    CReplay::DisableRecording();
    EXPECT_FALSE(Write(ring, 3, 24, 1.0f, 0));
    EXPECT_EQ(ring.GetStart(), 0);
    EXPECT_EQ(ring.GetEnd(), 24);
}

TEST_F(Replay, MalformedSizesAreRefusedAndLeaveTheRingAlone)
{
    CReplay ring(300);
    Write(ring, 3, 24, 0.0f, 0);
    struct Bad {
        int16_t size;
        const char *why;
    };
    const Bad bad[] = {{0, "zero"}, {11, "below the header"}, {-12, "negative"}, {513, "over the readers' buffer"},
                       {300, "the ring's capacity"}};
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.why);
        CReplayPacket p = Make(3, 24, 0.0f, 0);
        // The size field is patched by hand, low byte first, because Make cannot build a packet
        // with these sizes. For example, -12 is stored as F4 FF.
        p.m_Data[0] = static_cast<unsigned char>(b.size & 0xFF);
        p.m_Data[1] = static_cast<unsigned char>((b.size >> 8) & 0xFF);
        // Dropping earlier lines makes sure the message checked below comes from this write.
        Lines().clear();
        EXPECT_FALSE(ring.WritePacket(&p));
        EXPECT_TRUE(Logged("CReplay::WritePacket: packet size"));
        EXPECT_EQ(ring.GetStart(), 0);
        EXPECT_EQ(ring.GetEnd(), 24);
    }
    // A packet as large as a small ring can never fit: refused, not looped on.
    CReplay tiny(20);
    EXPECT_FALSE(Write(tiny, 3, 20, 0.0f, 0));
    EXPECT_FALSE(Write(tiny, 3, 24, 0.0f, 0));
    EXPECT_EQ(tiny.GetEnd(), 0);
}

TEST_F(Replay, StoredHeadersWithImpossibleSizesAreNotTrusted)
{
    const int16_t sizes[] = {0, 5, 600, -1};
    for (int16_t size : sizes) {
        SCOPED_TRACE(size);
        CReplay ring(100);
        Write(ring, 3, 24, 0.0f, 0);
        Write(ring, 3, 24, 1.0f, 0);
        // Corrupt the oldest header in the ring's memory.
        unsigned char *memory = Pool().data();
        // Two 24-byte packets in 100 bytes have not wrapped, so the oldest header is at offset 0.
        memory[0] = static_cast<unsigned char>(size & 0xFF);
        memory[1] = static_cast<unsigned char>((size >> 8) & 0xFF);
        CReplayPacket p;
        Lines().clear();
        EXPECT_EQ(ring.GetPacket(&p, 0), -1);
        EXPECT_TRUE(Logged("GetPacket: size = "));
        // Writing until the oldest must go meets the header: the ring is emptied, not walked.
        Write(ring, 3, 24, 2.0f, 0);
        // Four packets now fill 96 bytes, so the next write has to drop the oldest and read its
        // altered size.
        Write(ring, 3, 24, 3.0f, 0);
        Lines().clear();
        EXPECT_TRUE(Write(ring, 3, 24, 4.0f, 0));
        EXPECT_TRUE(Logged("buffer emptied"));
        const auto all = ReadAll(ring);
        // The three intact packets go too: without a valid size in the oldest header, the start of
        // the next one cannot be found.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all.back().second, 4.0f);
    }
    // A read cursor outside the memory reads nothing.
    CReplay ring(100);
    Write(ring, 3, 24, 0.0f, 0);
    CReplayPacket p;
    // 100 is the first offset past the memory, the nearest one out of range.
    EXPECT_EQ(ring.GetPacket(&p, 100), -1);
    EXPECT_EQ(ring.GetPacket(&p, 5000), -1);
}

TEST_F(Replay, ReportWritesALinePerPacket)
{
    CReplay ring(1000);
    CReplayPacket p;
    p.Begin(rpBALL_SETPOSITION, 1.25f);
    p.PutFloat(1.0f);
    p.PutFloat(2.5f);
    p.PutFloat(-3.0f);
    ring.WritePacket(&p);
    p.Begin(rpBALL_LAUNCH, 2.0f);
    // The report line for this packet begins with the sixth value, 12.5; the first five are not
    // printed.
    for (float f : {0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 12.5f, 35.0f, 4.0f, 180.0f})
        p.PutFloat(f);
    p.PutInt32(1);
    p.PutFloat(0.9f);
    ring.WritePacket(&p);
    p.Begin(rpBALL_NETCONTACT, 3.0f);
    // These are the bits of 1.0f; the report shows the word both in hex and as a float.
    p.PutInt32(0x3F800000);
    p.PutFloat(0.5f);
    ring.WritePacket(&p);
    Write(ring, rpEND_OF_REPLAY, 12, 4.0f, 0);
    Lines().clear();
    ring.Report();
    // The end of 112 is the sum of the packet sizes: 24 + 56 + 20 + 12.
    const std::vector<std::string> expected = {
        "Report on CReplay: buffer size = 1000, buffer start = 0, buffer end = 112\n",
        "Packet ID: CBall::SetPosition, time: 1.250, size: 24: 1.0000 2.5000 -3.0000\n",
        "Packet ID: CBall::Launch, time: 2.000, size: 56: angle=12.5000 speed=35.0000 spin=4.0000 "
        "spinAngle=180.0000 fromEnd=1 restitution=0.9000\n",
        "Packet ID: 8, time: 3.000000, size: 20: 3f800000 (1.0000) 0.5000\n",
        "Packet ID: End Of Replay, time: 4.000, size 12\n",
    };
    EXPECT_EQ(Lines(), expected);
}

// A model of the ring: whole packets in a deque, dropped from the front until
// the new one leaves at least one byte free.
TEST_F(Replay, RandomWritesAndReadsAgreeWithADequeModel)
{
    const int capacity = 4096;
    CReplay ring(capacity);
    std::deque<CReplayPacket> model;
    int used = 0;
    std::mt19937 rng(54);
    for (int step = 0; step < 3000; ++step) {
        const int size = std::uniform_int_distribution<int>(12, 512)(rng);
        const CReplayPacket p = Make(step % 30 + 1, size, static_cast<float>(step), static_cast<unsigned char>(step));
        ASSERT_TRUE(ring.WritePacket(&p));
        // Equality drops too, since a completely full ring would have end equal to start and look
        // empty. With 3600 bytes used, a 496-byte packet leaves 0 free, so the front goes. Packets
        // of at most 512 bytes mean the loop stops before the deque runs out.
        while (capacity - used <= p.GetSize()) {
            used -= model.front().GetSize();
            model.pop_front();
        }
        model.push_back(p);
        // Counts GetSize rather than the requested size, which Make may undershoot by one byte.
        used += p.GetSize();

        // Adding capacity keeps the difference positive once the end has wrapped: start 3900 and
        // end 200 give 396.
        ASSERT_EQ((ring.GetEnd() - ring.GetStart() + capacity) % capacity, used) << step;
        if (rng() % 4 == 0) {
            // Read from a random packet of the model to the end.
            size_t first = rng() % model.size();
            ring.SetReadPosition(-1);
            CReplayPacket got;
            // Packets have varying lengths, so the chosen one is reached by reading past those
            // before it.
            for (size_t k = 0; k < first; ++k)
                ring.ReadPacket(&got);
            for (size_t k = first; k < model.size(); ++k) {
                ASSERT_GE(ring.ReadPacket(&got), 0) << step;
                // Only the packet's own bytes are compared; the rest of the buffer may hold
                // leftovers from a longer packet read earlier.
                ASSERT_EQ(std::memcmp(got.m_Data, model[k].m_Data, static_cast<size_t>(model[k].GetSize())), 0)
                    << step;
            }
            ASSERT_EQ(ring.ReadPacket(&got), -1);
        }
    }
}

} // namespace
