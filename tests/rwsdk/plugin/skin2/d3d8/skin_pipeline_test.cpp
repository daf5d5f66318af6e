// The generic skin pipeline on the driver: what the engine start makes, what a
// failed creation does, what a stop leaves, and atomics read from streams.
#include <gtest/gtest.h>

#include "d3d8nodes.h"
#include "skin_d3d8_fixture.h"

namespace ostelin::test
{
namespace
{

using SkinPipelineTest = SkinD3D8Test;

// Reads the pipeline that RwEngineStart put in slot 0 of the skin globals, then stops the engine
// and reads the slots again. The globals outlive the stop, so a slot that was not emptied would
// still point at a destroyed pipeline.
TEST_F(SkinPipelineTest, StartMakesTheGenericPipelineWithItsOneNodeAndStopEmptiesTheSlots)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    RxPipeline *pipeline = _rpSkinGlobals.pipelines[0];
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->pluginId, 0x116u);
    EXPECT_EQ(pipeline->pluginValue, 1u);
    ASSERT_EQ(pipeline->numNodes, 1u);
    RxPipelineNode *node = RxPipelineFindNodeByName(pipeline, "nodeD3D8SkinAtomicAllInOne.csl", nullptr, nullptr);
    // The lookup by name has to return the pipeline's single node, which ties the name to the
    // definition compared next.
    ASSERT_EQ(node, &pipeline->nodes[0]);
    EXPECT_EQ(node->nodeDef, _rxNodeDefinitionGetD3D8SkinAtomicAllInOne());
    const auto *data = static_cast<const rxSkinD3D8AtomicAllInOneNodeData *>(node->privateData);
    // A fresh node carries the driver's default callbacks; other tests replace them through this
    // same private data.
    EXPECT_EQ(data->renderCallback, &_rxD3D8DefaultRenderCallback);
    EXPECT_EQ(data->lightingCallback, &_rwD3D8AtomicDefaultLightingCallback);
    for (size_t i = 1; i < rpSKINPIPELINESLOTS; i++)
        EXPECT_EQ(_rpSkinGlobals.pipelines[i], nullptr);
    EXPECT_TRUE(_rpSkinGlobals.hwTransformAndLight);

    BeforeStop();
    ASSERT_TRUE(RwEngineStop());
    for (RxPipeline *slot : _rpSkinGlobals.pipelines)
        EXPECT_EQ(slot, nullptr);
}

TEST_F(SkinPipelineTest, MinimalAdapterHasNoHardwareTransformAndLighting)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_MINIMAL));
    EXPECT_FALSE(_rpSkinGlobals.hwTransformAndLight);
}

TEST_F(SkinPipelineTest, AFailedPipelineFailsTheStart)
{
    // Fail each allocation of the start in turn, until one start meets no failure: the one
    // that fails the skin pipeline fails the whole start (the skin module reports it) and
    // leaves every slot empty and nothing allocated.
    bool skinPipelineFailed = false;
    // n is the allocation that fails. The limit of 2000 only keeps the loop finite; the normal way
    // out is the break below.
    for (int n = 1; n <= 2000; n++)
    {
        SCOPED_TRACE(n);
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        // Without free lists each object is its own call to the test allocator, so the countdown
        // can reach allocations that a free list would otherwise have served from a block.
        ASSERT_TRUE(RwEngineInit(TestMemory::Get().Functions(), rwENGINEINITNOFREELISTS, 0));
        DebugRecorder::Get().Install();
        DebugRecorder::Get().Clear();
        ASSERT_TRUE(AttachWorld());
        ASSERT_TRUE(RwEngineOpen(&m_Window));
        const int failedBefore = TestMemory::Get().failedAllocations;
        // Armed right before the start and disarmed right after it, so the count covers the start
        // alone, not the opening or the shutdown.
        TestMemory::Get().FailAllocation(n);
        const bool started = RwEngineStart();
        TestMemory::Get().FailAllocation(0);
        const bool fired = TestMemory::Get().failedAllocations != failedBefore;
        if (!started)
        {
            for (RxPipeline *slot : _rpSkinGlobals.pipelines)
                EXPECT_EQ(slot, nullptr);
            // Many allocations can fail the start; this assertion tells a failure of the skin
            // pipeline from the others.
            if (DebugRecorder::Get().Has(rwDEBUGASSERT, "FALSE != success"))
                skinPipelineFailed = true;
        }
        Shutdown();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
        // No failure fired, so n lies past the last allocation of the start and each one has had
        // its turn.
        if (!fired)
        {
            EXPECT_TRUE(started);
            break;
        }
    }
    // Without this the sweep could pass without ever having hit the skin pipeline.
    EXPECT_TRUE(skinPipelineFailed);
}

TEST_F(SkinPipelineTest, ASkinnedAtomicReadFromAStreamIsOnThePipeline)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    RpAtomic *written = MakeAtomic(MakeGeometry({}), nullptr);
    ASSERT_NE(written, nullptr);
    // The pipeline is taken off before writing, so the one found on the atomic after reading must
    // have been attached by the reading.
    RpAtomicSetPipeline(written, nullptr);

    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(RpAtomicStreamWrite(written, out), written);
    RwMemory memory{};
    // Closing a memory stream opened for writing hands its buffer to the caller, who frees it with
    // RwFree once the reading stream is closed.
    RwStreamClose(out, &memory);
    RwStream *in = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    // RpAtomicStreamRead expects the stream to stand just past the atomic's chunk header, which
    // this search consumes.
    ASSERT_TRUE(RwStreamFindChunk(in, rwID_ATOMIC, nullptr, nullptr));
    RpAtomic *read = RpAtomicStreamRead(in);
    RwStreamClose(in, nullptr);
    RwFree(memory.start);
    ASSERT_NE(read, nullptr);
    m_Atomics.push_back(read);
    RxPipeline *pipeline = nullptr;
    RpAtomicGetPipeline(read, &pipeline);
    EXPECT_EQ(pipeline, _rpSkinGlobals.pipelines[0]);
    EXPECT_EQ(RpSkinAtomicGetType(read), rpSKINTYPEGENERIC);
}

} // namespace
} // namespace ostelin::test
