// Render-state vectors: the defaults, the rules of setting defaults before
// and after the engine starts, loading from the driver (combined and separate
// addressing, flags from non-zero states), null vectors and out of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// What the driver answers, by render state; a missing state is unknown to it.
std::map<RwInt32, RwUInt32> gDriverStates;

// Stands in for the device's state query. For a state missing from the map it returns FALSE and
// leaves the caller's value unwritten, so a vector field can keep what it held before.
RwBool DriverGet(RwRenderState state, void *value)
{
    auto it = gDriverStates.find(static_cast<RwInt32>(state));
    if (it == gDriverStates.end())
        return FALSE;
    // State 1 is read into a raster pointer, so a whole pointer is stored. Copying four bytes, as
    // for the other states, would leave the upper half stale where pointers are 64 bits wide.
    if (state == 1)
        *static_cast<RwRaster **>(value) = reinterpret_cast<RwRaster *>(static_cast<RwUIntPtr>(it->second));
    else
        std::memcpy(value, &it->second, sizeof(RwUInt32));
    return TRUE;
}

class RenderStateVectors : public EngineTest
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first and the hook goes in after it. The map is global, so it is
        // emptied here or one test's states would reach the next.
        EngineTest::SetUp();
        gDriverStates.clear();
        RWSRCGLOBAL(dOpenDevice).fpRenderStateGet = DriverGet;
    }
    static RwInt32 LastError()
    {
        RwError err;
        RwErrorGet(&err);
        return err.errorCode;
    }
    static void ExpectDefaults(const RxRenderStateVector &v)
    {
        EXPECT_EQ(v.flags, 7u);
        EXPECT_EQ(v.shadeMode, 2);
        EXPECT_EQ(v.srcBlend, 5);
        EXPECT_EQ(v.destBlend, 6);
        EXPECT_EQ(v.textureRaster, nullptr);
        EXPECT_EQ(v.addressModeU, 1);
        EXPECT_EQ(v.addressModeV, 1);
        EXPECT_EQ(v.filterMode, 2);
        EXPECT_EQ(v.borderColor, 0xFFFFFFFFu);
        EXPECT_EQ(v.fogType, 0);
        EXPECT_EQ(v.fogColor, 0xFFFFFFFFu);
    }
};

TEST_F(RenderStateVectors, DefaultsAndCopies)
{
    const RxRenderStateVector *def = RxRenderStateVectorGetDefaultRenderStateVector();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def, &RXPIPELINEGLOBAL(defaultRenderState));
    ExpectDefaults(*def);

    RxRenderStateVector mine;
    // The 0x5A fill makes a field that the call fails to write show up in ExpectDefaults.
    std::memset(&mine, 0x5A, sizeof(mine));
    EXPECT_EQ(RxRenderStateVectorSetDefaultRenderStateVector(&mine), &mine);
    ExpectDefaults(mine);
    // Source and destination are the same vector here, and the defaults must survive that.
    EXPECT_EQ(RxRenderStateVectorSetDefaultRenderStateVector(&RXPIPELINEGLOBAL(defaultRenderState)),
              &RXPIPELINEGLOBAL(defaultRenderState));
    ExpectDefaults(*def);

    RxRenderStateVector *created = RxRenderStateVectorCreate(FALSE);
    ASSERT_NE(created, nullptr);
    ExpectDefaults(*created);
    RxRenderStateVectorDestroy(created);
}

TEST_F(RenderStateVectors, LoadingFromTheDriver)
{
    // States 3 and 4 disagree with state 2 on purpose, to show which read wins. State 6 holds 0xFF
    // rather than 1, so a flag has to follow from any non-zero value.
    gDriverStates = {{1, 0x1000}, {2, 3}, {3, 1}, {4, 4}, {5, 0}, {6, 0xFF}, {7, 1}, {8, 0},
                     {9, 5}, {10, 2}, {11, 9}, {12, 1}, {13, 0x11223344}, {15, 0x55667788}, {16, 2}};
    RxRenderStateVector *v = RxRenderStateVectorCreate(TRUE);
    ASSERT_NE(v, nullptr);
    // The match is exact: a flag whose state reads zero must be gone, although the default flags
    // are 7.
    EXPECT_EQ(v->flags, rxRENDERSTATEFLAG_ZTESTENABLE | rxRENDERSTATEFLAG_VERTEXALPHAENABLE);
    EXPECT_EQ(v->shadeMode, 1);
    EXPECT_EQ(v->srcBlend, 2);
    EXPECT_EQ(v->destBlend, 9);
    EXPECT_EQ(v->textureRaster, reinterpret_cast<RwRaster *>(0x1000));
    EXPECT_EQ(v->addressModeU, 3);
    EXPECT_EQ(v->addressModeV, 3) << "the combined read wins over different u and v";
    EXPECT_EQ(v->filterMode, 5);
    EXPECT_EQ(v->borderColor, 0x11223344u);
    EXPECT_EQ(v->fogType, 2);
    EXPECT_EQ(v->fogColor, 0x55667788u);

    // Without state 2 the combined read fails, and u and v come from states 3 and 4, giving 1 and
    // 4.
    gDriverStates.erase(2);
    EXPECT_EQ(RxRenderStateVectorLoadDriverState(v), v);
    EXPECT_EQ(v->addressModeU, 1);
    EXPECT_EQ(v->addressModeV, 4);

    // A driver that knows no state leaves a created vector at the defaults.
    gDriverStates.clear();
    RxRenderStateVector *quiet = RxRenderStateVectorCreate(TRUE);
    ASSERT_NE(quiet, nullptr);
    // Flags are built from the answers alone, so with none they end at 0 and not at the default 7,
    // while shade mode keeps its default 2.
    EXPECT_EQ(quiet->flags, 0u);
    EXPECT_EQ(quiet->shadeMode, 2);
    RxRenderStateVectorDestroy(quiet);
    RxRenderStateVectorDestroy(v);
}

TEST_F(RenderStateVectors, Refusals)
{
    // Reading the error also clears it, so this drops anything left over before the first check.
    LastError();
    EXPECT_EQ(RxRenderStateVectorSetDefaultRenderStateVector(nullptr), nullptr);
    EXPECT_EQ(LastError(), E_RW_NULLP);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "rsvp != NULL"));
    EXPECT_EQ(RxRenderStateVectorLoadDriverState(nullptr), nullptr);
    EXPECT_EQ(LastError(), E_RW_NULLP);
    // Destroy is checked only through the recorded error, as the call's result is not used.
    RxRenderStateVectorDestroy(nullptr);
    EXPECT_EQ(LastError(), E_RW_NULLP);

    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RxRenderStateVectorCreate(FALSE), nullptr);
    EXPECT_EQ(LastError(), E_RW_NOMEM);

    // Before the engine starts only the module's own open may set defaults.
    EngineShutdownForTest();
    // Initialised but not started is the state under test: setting, getting and creating must all
    // give null.
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    RxRenderStateVector mine;
    std::memset(&mine, 0x5A, sizeof(mine));
    EXPECT_EQ(RxRenderStateVectorSetDefaultRenderStateVector(&mine), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_PLUGINNOTINIT : Plugin not initialized"));
    // The fill pattern is still there, so the refused call wrote nothing to the flags.
    EXPECT_EQ(mine.flags, 0x5A5A5A5Au);
    EXPECT_EQ(RxRenderStateVectorGetDefaultRenderStateVector(), nullptr);
    EXPECT_EQ(RxRenderStateVectorCreate(FALSE), nullptr);
    EngineShutdownForTest();
    // Leaves the engine started again, as it was when the test began.
    ASSERT_TRUE(EngineStartForTest(kFreeListMode));
}

} // namespace
