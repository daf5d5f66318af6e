// The random plug-in on the fake device: the stream drawn after every engine start,
// seeding, the ring's positions, the attach, and use outside a started engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine_fixture.h"
#include "randompriv.h"
#include "rprandom.h"

using namespace ostelin::test;

namespace
{

// The stream worked out as a plain sequence, apart from the plug-in's ring: the fill gives
// w[0..30]; in sequence terms the oldest value is w[3] and the newest w[2], so
// x[k] = w[(k + 3) mod 31] for k < 31, then x[n] = x[n - 31] + x[n - 3] (mod 2^32), each
// result x[n] >> 1, the first 310 results thrown away.
std::vector<std::uint32_t> ReferenceDraws(std::uint32_t seed, size_t count)
{
    std::uint32_t w[31];
    w[0] = seed;
    for (int i = 1; i < 31; i++)
        w[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(w[i - 1]) * 1103515245u + 12345u);
    std::vector<std::uint32_t> x;
    for (int k = 0; k < 31; k++)
        x.push_back(w[(k + 3) % 31]);
    std::vector<std::uint32_t> out;
    for (size_t n = 31; out.size() < count; n++)
    {
        x.push_back(x[n - 31] + x[n - 3]);
        if (n - 31 >= 310)
            out.push_back(x[n] >> 1);
    }
    return out;
}

std::vector<std::uint32_t> Draws(size_t count)
{
    std::vector<std::uint32_t> out;
    for (size_t i = 0; i < count; i++)
        out.push_back(RpRandom());
    return out;
}

bool AttachRandom() { return RpRandomPluginAttach(); }

const std::vector<std::uint32_t> kAfterStart = {1373023817, 253234266, 2145093567,
                                                898975974,  266244007, 1683270901};

class RandomTest : public EngineTest
{
  protected:
    EnginePluginHook BeforeOpen() const override { return AttachRandom; }

    static bool Asserted() { return DebugRecorder::Get().Count(rwDEBUGASSERT) > 0; }
};

TEST_F(RandomTest, EveryStartDrawsTheSameKnownStream)
{
    EXPECT_EQ(ReferenceDraws(0x9A319039u, 6), kAfterStart) << "the reference itself";
    EXPECT_EQ(Draws(2000), ReferenceDraws(0x9A319039u, 2000));
    ASSERT_TRUE(RwEngineStop());
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(Draws(6), kAfterStart);
    EXPECT_FALSE(Asserted());
}

struct SeedCase
{
    std::uint32_t seed;
    std::vector<std::uint32_t> known; // the first draws, where pinned by hand
};

TEST_F(RandomTest, SeedingRestartsTheStream)
{
    const SeedCase cases[] = {
        {0u, {1990395451, 1950343301, 404384196}},
        {0x9A319039u, kAfterStart},
        {1u, {}},
        {0xFFFFFFFFu, {}},
    };
    for (const SeedCase &c : cases)
    {
        SCOPED_TRACE(c.seed);
        Draws(37); // whatever came before, the seed decides
        RpRandomSeed(c.seed);
        const std::vector<std::uint32_t> first = Draws(500);
        EXPECT_EQ(first, ReferenceDraws(c.seed, 500));
        for (size_t i = 0; i < c.known.size(); i++)
            EXPECT_EQ(first[i], c.known[i]) << "draw " << i;
        RpRandomSeed(c.seed);
        EXPECT_EQ(Draws(500), first);
    }
}

TEST_F(RandomTest, ResultsKeepBit31ClearAndZeroSeedIsNotStuck)
{
    RpRandomSeed(0);
    std::uint32_t seenBits = 0;
    for (int i = 0; i < 10000; i++)
    {
        const std::uint32_t r = RpRandom();
        ASSERT_LT(r, 0x80000000u) << "draw " << i;
        seenBits |= r;
    }
    // Every one of the 31 bits turns up somewhere.
    EXPECT_EQ(seenBits, 0x7FFFFFFFu);
}

TEST_F(RandomTest, FrontStaysThreeAheadOfRearRoundTheRing)
{
    rpRandomGlobals *globals = _rpRandomGetGlobals();
    ASSERT_NE(globals, nullptr);
    // 310 discarded draws are ten full turns: the ring starts where the fill left it.
    EXPECT_EQ(globals->front, 3);
    EXPECT_EQ(globals->rear, 0);
    bool sawFrontWrap = false;
    bool sawRearWrap = false;
    for (int i = 0; i < 3 * 31; i++)
    {
        const RwInt32 front = globals->front;
        const RwInt32 rear = globals->rear;
        RpRandom();
        EXPECT_EQ(globals->front, (globals->rear + 3) % 31) << "after draw " << i;
        ASSERT_GE(globals->rear, 0);
        ASSERT_LT(globals->rear, 31);
        if (front == 30)
        {
            sawFrontWrap = true;
            EXPECT_EQ(rear, 27);
            EXPECT_EQ(globals->front, 0);
            EXPECT_EQ(globals->rear, 28);
        }
        if (rear == 30)
        {
            sawRearWrap = true;
            EXPECT_EQ(globals->rear, 0);
            EXPECT_EQ(globals->front, 3);
        }
    }
    EXPECT_TRUE(sawFrontWrap);
    EXPECT_TRUE(sawRearWrap);
}

TEST_F(RandomTest, TableGoesAtStopAndUseThenIsRefused)
{
    EXPECT_EQ(TestMemory::Get().live.count(_rpRandomGetGlobals()->table), 1u);
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(_rpRandomGetGlobals(), nullptr);
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpRandom(), 0u);
    EXPECT_TRUE(Asserted());
    DebugRecorder::Get().Clear();
    RpRandomSeed(5);
    EXPECT_TRUE(Asserted());
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(Draws(6), kAfterStart) << "the refused seed left the next start alone";
}

// Before the start the instance block has no room for the plug-in's data: nothing may read it.
TEST(RandomLifeTest, UseBeforeStartReportsAndDoesNothing)
{
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    ASSERT_TRUE(RpRandomPluginAttach());
    EXPECT_GE(RwEngineGetPluginOffset(rwID_RANDOMPLUGIN), 0);
    EXPECT_EQ(RpRandom(), 0u);
    RpRandomSeed(1);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 2u);
    static int openParams = 0;
    ASSERT_TRUE(RwEngineOpen(&openParams));
    EXPECT_FALSE(RpRandomPluginAttach()) << "no registration once the engine is open";
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpRandom(), 0u);
    RpRandomSeed(1);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 2u);
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RpRandom(), kAfterStart[0]);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

// An engine started again without the plug-in must not be read at the old offset.
TEST(RandomLifeTest, EngineWithoutThePluginIsRefused)
{
    ASSERT_TRUE(EngineStartForTest(kFreeListMode, 0, AttachRandom));
    EngineShutdownForTest();
    ASSERT_TRUE(EngineStartForTest(kFreeListMode));
    EXPECT_EQ(RpRandom(), 0u);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 1u);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

TEST(RandomLifeTest, FailedTableFailsTheStartWithNothingLeft)
{
    // A first start shows which allocation takes the ring: the last one of its size.
    ASSERT_TRUE(EngineStartForTest(kFreeListMode, 0, AttachRandom));
    const std::vector<size_t> sizes = TestMemory::Get().sizes;
    EngineShutdownForTest();
    int failAt = 0;
    for (size_t i = sizes.size(); i > 0 && !failAt; i--)
        if (sizes[i - 1] == 31 * sizeof(RwUInt32))
            failAt = static_cast<int>(i);
    ASSERT_NE(failAt, 0);

    static int openParams = 0;
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    ASSERT_TRUE(RpRandomPluginAttach());
    ASSERT_TRUE(RwEngineOpen(&openParams));
    TestMemory::Get().FailAllocation(failAt - TestMemory::Get().allocations);
    EXPECT_FALSE(RwEngineStart());
    EXPECT_EQ(TestMemory::Get().failedAllocations, 1);
    EXPECT_EQ(_rpRandomGetGlobals(), nullptr);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

} // namespace
