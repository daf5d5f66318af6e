// The plug-in as an engine module: the record free list made at the first
// open, the device half called at open and close, a failed open, and the
// atomic and world-sector switches with their copies.
#include "matfx_test.h"

using namespace ostelin::test;

namespace
{

// Drives the plug-in's open and close through the shared fixture, which has already started the
// engine by the time a test body runs. Cases read the counters and lists in MatFXInfo and the
// calls recorded by FakeMatFXPlatform, a singleton whose fail switches make one step refuse. Two
// cases shut the engine down inside the body; they drop the dictionary first and start the engine
// again before they end, because the fixture's tear-down expects it running.
class MatFXPluginTest : public MatFXTest
{
};

TEST_P(MatFXPluginTest, FirstOpenMakesTheRecordListAndThePipelines)
{
    ASSERT_NE(MatFXInfo.materialFreeList, nullptr);
    EXPECT_EQ(MatFXInfo.materialFreeList->entriesPerBlock, 128u);
    if (GetParam() == kFreeListMode)
    {
        // Walks the block list up to its terminator. One block is expected although this test has
        // made no material, so the list has to be filled at the open and not at first use.
        RwInt32 blocks = 0;
        for (RwLLLink *link = rwLinkListGetFirstLLLink(&MatFXInfo.materialFreeList->blockList);
             link != rwLinkListGetTerminator(&MatFXInfo.materialFreeList->blockList); link = rwLLLinkGetNext(link))
            blocks++;
        EXPECT_EQ(blocks, 1);
    }
    EXPECT_EQ(MatFXInfo.numInstances, 1);
    EXPECT_EQ(FakeMatFXPlatform::Get().calls, std::vector<std::string>{"_rpMatFXPipelinesCreate"});
    ASSERT_NE(RpMatFXGetD3D8Pipeline(rpMATFXD3D8ATOMICPIPELINE), nullptr);
    EXPECT_EQ(RpMatFXGetD3D8Pipeline(rpMATFXD3D8ATOMICPIPELINE)->pluginId, static_cast<RwUInt32>(rwID_MATFXPLUGIN));
}

TEST_P(MatFXPluginTest, AFailedPipelineCreationFailsTheStartAndLeavesNothing)
{
    // The dictionary cannot outlive the engine, so it goes first; the null pointer then makes
    // TearDown skip its own destroy.
    RwTexDictionaryDestroy(dict);
    dict = nullptr;
    EngineShutdownForTest();
    EXPECT_EQ(MatFXInfo.numInstances, 0);
    EXPECT_EQ(MatFXInfo.materialFreeList, nullptr);
    FakeMatFXPlatform::Get().Reset();
    FakeMatFXPlatform::Get().failCreate = true;
    EXPECT_FALSE(EngineStartForTest(GetParam(), 0, BeforeOpen()));
    EXPECT_EQ(MatFXInfo.numInstances, 0);
    EXPECT_EQ(MatFXInfo.materialFreeList, nullptr);
    EngineShutdownForTest();
    FakeMatFXPlatform::Get().failCreate = false;
    // Follows SetUp's order for the part it repeats: the engine first, then the raster fake.
    ASSERT_TRUE(EngineStartForTest(GetParam(), 0, BeforeOpen()));
    FakeRasters::Get().Install();
}

TEST_P(MatFXPluginTest, EnablingSwitchesThePipelineOnceAndCopiesKeepTheFlag)
{
    RpAtomic *atomic = RpAtomicCreate();
    ASSERT_NE(atomic, nullptr);
    EXPECT_FALSE(RpMatFXAtomicQueryEffects(atomic));

    // The refusal comes first, while the atomic is still disabled: a failed setup must leave the
    // flag clear, or the next enable would return early without a pipeline.
    FakeMatFXPlatform::Get().failAtomicSetup = true;
    EXPECT_EQ(RpMatFXAtomicEnableEffects(atomic), nullptr);
    EXPECT_FALSE(RpMatFXAtomicQueryEffects(atomic));
    FakeMatFXPlatform::Get().failAtomicSetup = false;

    EXPECT_EQ(RpMatFXAtomicEnableEffects(atomic), atomic);
    EXPECT_EQ(RpMatFXAtomicEnableEffects(atomic), atomic);
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(atomic));
    EXPECT_EQ(atomic->pipeline, FakeMatFXPlatform::Get().atomicPipe);
    // Counted before the clone is made, so nothing that copying does can change the total.
    const auto setups = std::count(FakeMatFXPlatform::Get().calls.begin(), FakeMatFXPlatform::Get().calls.end(),
                                   "_rpMatFXPipelineAtomicSetup");
    EXPECT_EQ(setups, 2) << "one refused, one made; an enabled atomic is not set up again";

    RpAtomic *clone = RpAtomicClone(atomic);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(clone));
    RpAtomicDestroy(clone);
    RpAtomicDestroy(atomic);
}

TEST_P(MatFXPluginTest, CallsBeforeTheEngineOpensAreRefused)
{
    RwTexDictionaryDestroy(dict);
    dict = nullptr;
    EngineShutdownForTest();
    // A zeroed material is enough, as the call has to stop at its instance check before it uses
    // the record.
    RpMaterial fake{};
    EXPECT_EQ(RpMatFXMaterialSetEffects(&fake, rpMATFXEFFECTENVMAP), nullptr);
    EXPECT_TRUE(Asserted("MatFXInfo.Module.numInstances"));
    ASSERT_TRUE(EngineStartForTest(GetParam(), 0, BeforeOpen()));
    FakeRasters::Get().Install();
}

INSTANTIATE_TEST_SUITE_P(Modes, MatFXPluginTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
