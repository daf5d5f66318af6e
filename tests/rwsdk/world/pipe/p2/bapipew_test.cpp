// The world's default pipeline slots: replacing a default and restoring the
// platform's with a null request, the material default that this platform
// cannot restore, slots while no platform pipeline exists, and the refusal
// of the slots while the pipeline module is closed.
#include <gtest/gtest.h>

#include "../../world_fixture.h"

using namespace ostelin::test;

namespace
{

class PipelineSlotTest : public WorldTest
{
};

struct DefaultSlot
{
    const char *name;
    RxPipeline *(*set)(RxPipeline *);
    RxPipeline *(*get)(void);
    // A pointer to member, because the pipeline globals are reachable only while their module is
    // open; PlatformSlot applies it to the live ones.
    RxPipeline *rwPipeGlobals::*platform;
    const char *assertion;
};

// The material default is not listed: it has no platform pipeline to fall back on and is tested
// apart.
const DefaultSlot kSlots[] = {
    {"atomic", RpAtomicSetDefaultPipeline, RpAtomicGetDefaultPipeline, &rwPipeGlobals::platformAtomicPipeline,
     "NULL != RXPIPELINEGLOBAL(currentAtomicPipeline)"},
    {"sector", RpWorldSetDefaultSectorPipeline, RpWorldGetDefaultSectorPipeline,
     &rwPipeGlobals::platformWorldSectorPipeline, "NULL != RXPIPELINEGLOBAL(currentWorldSectorPipeline)"},
};

RxPipeline *PlatformSlot(const DefaultSlot &slot)
{
    return RWMODULEGLOBAL(rwPipeGlobals, _rxPipelineGlobalsModule)->*slot.platform;
}

TEST_P(PipelineSlotTest, ANullRequestRestoresThePlatformPipeline)
{
    RxPipeline *own = RxPipelineCreate();
    for (const DefaultSlot &slot : kSlots)
    {
        RxPipeline *platform = PlatformSlot(slot);
        ASSERT_NE(platform, nullptr) << slot.name;
        EXPECT_EQ(platform->pluginId, static_cast<RwUInt32>(rwID_WORLDPLUGIN));
        EXPECT_EQ(slot.get(), platform) << slot.name;
        // The setters return the pipeline that is current afterwards: own here, the platform's
        // after the null request.
        EXPECT_EQ(slot.set(own), own) << slot.name;
        EXPECT_EQ(slot.get(), own) << slot.name;
        EXPECT_EQ(slot.set(nullptr), platform) << slot.name;
        EXPECT_EQ(slot.get(), platform) << slot.name;
    }
    // No step left a slot empty, so nothing was reported.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RxPipelineDestroy(own);
}

TEST_P(PipelineSlotTest, TheMaterialDefaultHasNoPlatformPipelineToRestore)
{
    RxPipeline *own = RxPipelineCreate();
    EXPECT_EQ(RpMaterialGetDefaultPipeline(), nullptr);
    EXPECT_EQ(RpMaterialSetDefaultPipeline(own), own);
    EXPECT_EQ(RpMaterialGetDefaultPipeline(), own);
    // The slot is emptied all the same, and the setter returns the null it now holds.
    EXPECT_EQ(RpMaterialSetDefaultPipeline(nullptr), nullptr);
    EXPECT_EQ(RpMaterialGetDefaultPipeline(), nullptr);
    // Exactly one report, from the null request; reading the empty slot reports nothing.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
              std::vector<std::string>{"NULL != RXPIPELINEGLOBAL(currentMaterialPipeline)"});
    RxPipelineDestroy(own);
}

// A material's own pipeline is stored as given: nothing checks, counts or runs it.
TEST_P(PipelineSlotTest, AMaterialKeepsThePipelineItIsGiven)
{
    // Never unlocked, so that a setter which checked the pipeline's state would show itself by
    // refusing it.
    RxPipeline *locked = RxPipelineLock(RxPipelineCreate());
    ASSERT_NE(locked, nullptr);
    RpMaterial *material = RpMaterialCreate();
    EXPECT_EQ(RpMaterialSetPipeline(material, locked), material);
    RxPipeline *read = nullptr;
    EXPECT_EQ(RpMaterialGetPipeline(material, &read), material);
    EXPECT_EQ(read, locked);
    EXPECT_EQ(RpMaterialSetPipeline(material, nullptr), material);
    RpMaterialGetPipeline(material, &read);
    EXPECT_EQ(read, nullptr);
    RpMaterialDestroy(material);
    RxPipelineDestroy(locked);
}

INSTANTIATE_TEST_SUITE_P(Modes, PipelineSlotTest, OSTELIN_ENGINE_MODES, EngineModeName);

// Without platform pipelines (the device half built none) a null request leaves no default.
class PipelineSlotWithoutPlatformTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        FakeWorldPlatform::Get().Reset();
        // Goes past WorldTest::SetUp straight to the engine set-up, so the platform stays as Reset
        // leaves it, with no pipelines for the slots.
        EngineModeTest::SetUp();
    }
};

TEST_P(PipelineSlotWithoutPlatformTest, ANullRequestReportsThatNoDefaultIsLeft)
{
    for (const DefaultSlot &slot : kSlots)
    {
        // Cleared for each slot, so the one text compared below is that slot's own.
        DebugRecorder::Get().Clear();
        EXPECT_EQ(slot.get(), nullptr) << slot.name;
        EXPECT_EQ(slot.set(nullptr), nullptr) << slot.name;
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT), std::vector<std::string>{slot.assertion});
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PipelineSlotWithoutPlatformTest, OSTELIN_ENGINE_MODES, EngineModeName);

// The engine is initialised and the world plug-in attached, but nothing here opens the engine, so
// the pipeline globals are not there to be read.
TEST(PipelineSlotClosedTest, SlotsAreRefusedWhileThePipelineModuleIsClosed)
{
    FakeWorldPlatform::Get().Reset();
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    ASSERT_TRUE(RpWorldPluginAttach());
    for (const DefaultSlot &slot : kSlots)
    {
        EXPECT_EQ(slot.get(), nullptr) << slot.name;
        EXPECT_EQ(slot.set(nullptr), nullptr) << slot.name;
    }
    // Two slots, each with one refused get and one refused set; unlike with an open module, the
    // get reports too.
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 4u);
    EngineShutdownForTest();
}

} // namespace
