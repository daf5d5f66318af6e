// The world plug-in's attach, its modules' life cycle and its error texts:
// which registrations a failing attach still makes, a second attach, the
// order in which the modules open and close, and what a failing world
// module open leaves behind (nothing, for every allocation it can lose).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpworldpriv.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// Order matters here: ModulesRegisterInTableOrder expects rising offsets along this list, and the
// failed-registration test counts on rwID_GEOMETRYMODULE being the third entry, the one whose
// allocation it refuses.
const RwUInt32 kModuleIDs[] = {rwID_MATERIALMODULE, rwID_MESHMODULE,   rwID_GEOMETRYMODULE, rwID_CLUMPMODULE,
                               rwID_LIGHTMODULE,    rwID_SECTORMODULE, rwID_WORLDMODULE,    rwID_BINWORLDMODULE};

// The tests use only its address, as the argument of RwEngineOpen; nothing here reads or sets the
// value.
int s_OpenParams = 0;

// RwEngineInit with the world's fake platform reset (pipelines built).
void InitEngine(RwUInt32 mode)
{
    // The reset comes before anything else, since several tests compare the fake's whole call list
    // from the attach onwards, so calls left by an earlier test would break them.
    FakeWorldPlatform::Get().Reset();
    FakeWorldPlatform::Get().buildPipelines = true;
    // ASSERT_TRUE returns from the function it stands in, which is why this helper has to return
    // void.
    ASSERT_TRUE(EngineInitForTest(mode));
}

// Takes the engine down from whatever state the test left it in, then checks that no allocation
// and no platform pipeline is still alive. Tests that loop call it at the end of each round and
// TearDown calls it once more, so it has to work on an engine that is already down.
void Shutdown()
{
    EngineShutdownForTest();
    EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 0);
}

// The parameter is the engine's allocation mode. There is no SetUp: each test calls
// InitEngine(GetParam()) itself, so it can start several engines in a row. TearDown runs even when
// an ASSERT leaves the test early, so the engine doesn't stay up for the next test.
class WorldAttachTest : public ::testing::TestWithParam<RwUInt32>
{
  protected:
    void TearDown() override { Shutdown(); }
};

TEST_P(WorldAttachTest, AStartedWorldOpensEveryModuleAndBuildsThePlatformPipelines)
{
    InitEngine(GetParam());
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(_rpMaterialModule.numInstances, 1);
    EXPECT_EQ(_rpSectorModule.numInstances, 1);
    EXPECT_EQ(_rpWorldModule.numInstances, 1);
    EXPECT_EQ(_rpBinWorldModule.numInstances, 1);
    EXPECT_EQ(_rpWorldObjModule.numInstances, 1);
    EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 2);
    EXPECT_NE(RpAtomicGetDefaultPipeline(), nullptr);
    // The counts and pipelines are checked straight after the stop and before Shutdown, which
    // shows that stopping alone closes the modules, without the engine being closed or terminated.
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(_rpWorldModule.numInstances, 0);
    EXPECT_EQ(_rpMaterialModule.numInstances, 0);
    EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 0);
}

// Each module's data lies after the previous one's: registration order is open order.
TEST_P(WorldAttachTest, ModulesRegisterInTableOrder)
{
    InitEngine(GetParam());
    ASSERT_TRUE(RpWorldPluginAttach());
    // Starting at -1 makes the first comparison a check of its own: an unregistered module has
    // offset -1, which is not greater than -1 and fails.
    RwInt32 previous = -1;
    for (RwUInt32 id : kModuleIDs)
    {
        const RwInt32 offset = RwEngineGetPluginOffset(id);
        EXPECT_GT(offset, previous) << std::hex << id;
        previous = offset;
    }
    EXPECT_GT(RwEngineGetPluginOffset(rwID_WORLDOBJMODULE), previous) << "the world objects' step follows";
    // Attaching runs just these two hooks, in this order; the pipelines are created later, when
    // the engine starts.
    EXPECT_EQ(FakeWorldPlatform::Get().calls,
              (std::vector<std::string>{"_rpWorldPipeAttach", "_rxWorldDevicePluginAttach"}));
}

TEST_P(WorldAttachTest, WorldModuleOpensAfterSectorsAndClosesBeforeThem)
{
    InitEngine(GetParam());
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
    std::vector<std::vector<RwInt32>> seen;  // material, sector, world, binary world open counts
    FakeWorldPlatform::Get().onCall = [&](const std::string &name) {
        // These two hooks are the first create call of the open and the first destroy call of the
        // close, so each sample shows the modules just as the world module begins its platform
        // work.
        if (name == "_rpCreatePlatformMaterialPipelines" || name == "_rpDestroyPlatformWorldSectorPipelines")
            seen.push_back({_rpMaterialModule.numInstances, _rpSectorModule.numInstances,
                            _rpWorldModule.numInstances, _rpBinWorldModule.numInstances});
    };
    ASSERT_TRUE(RwEngineStart());
    ASSERT_TRUE(RwEngineStop());
    // The callback holds a reference to the local seen, and TearDown shuts the engine down after
    // that vector is gone, so it must be removed here.
    FakeWorldPlatform::Get().onCall = nullptr;
    // Opening: materials and sectors are open, binary worlds not yet; closing: binary worlds
    // are closed already, sectors and materials still open.
    ASSERT_EQ(seen.size(), 2u);
    // The third number is the world module's own count: still 0 while its pipelines are being
    // built and still 1 while they are being destroyed, so it changes only after that work in both
    // directions.
    EXPECT_EQ(seen[0], (std::vector<RwInt32>{1, 1, 0, 0}));
    EXPECT_EQ(seen[1], (std::vector<RwInt32>{1, 1, 1, 0}));
}

// Registration entries are plain allocations in this mode: the attach's third is refused.
TEST(WorldAttachFailureTest, AFailedModuleRegistrationStillMakesTheOtherSeven)
{
    InitEngine(kPlainMode);
    TestMemory::Get().FailAllocation(3);
    EXPECT_FALSE(RpWorldPluginAttach());
    for (RwUInt32 id : kModuleIDs)
    {
        // Both sides are booleans: for rwID_GEOMETRYMODULE the offset is -1, so false must equal
        // false; for the other seven an offset of 0 or more gives true on both sides.
        EXPECT_EQ(RwEngineGetPluginOffset(id) >= 0, id != rwID_GEOMETRYMODULE) << std::hex << id;
    }
    // The attach stops after the modules: nothing of the later steps ran.
    EXPECT_TRUE(FakeWorldPlatform::Get().calls.empty());
    EXPECT_EQ(RwEngineGetPluginOffset(rwID_WORLDOBJMODULE), -1);
    EXPECT_EQ(RpMaterialGetPluginOffset(rwID_RIGHTTORENDER), -1);
    Shutdown();
}

// The hooks run one after the other and the first failure ends the attach: with the pipe hook
// failing, the device hook is not called, while a failing device hook leaves both names in the
// list.
TEST(WorldAttachFailureTest, FailingPlatformHooksFailTheAttach)
{
    struct Case
    {
        bool failPipeAttach;
        bool failDeviceAttach;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, false, {"_rpWorldPipeAttach"}},
        {false, true, {"_rpWorldPipeAttach", "_rxWorldDevicePluginAttach"}},
    };
    for (const Case &c : cases)
    {
        InitEngine(kFreeListMode);
        // The switches are set after InitEngine because that call resets the fake platform.
        FakeWorldPlatform::Get().failPipeAttach = c.failPipeAttach;
        FakeWorldPlatform::Get().failDeviceAttach = c.failDeviceAttach;
        EXPECT_FALSE(RpWorldPluginAttach());
        EXPECT_EQ(FakeWorldPlatform::Get().calls, c.calls);
        Shutdown();
    }
}

TEST(WorldAttachFailureTest, AnAttachAfterTheEngineOpenedIsRefused)
{
    InitEngine(kFreeListMode);
    ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
    EXPECT_FALSE(RpWorldPluginAttach());
    // The offset of -1 shows that the refused attach did not register even the first module of the
    // table.
    EXPECT_EQ(RwEngineGetPluginOffset(rwID_MATERIALMODULE), -1);
    Shutdown();
}

TEST_P(WorldAttachTest, ASecondAttachRegistersNothingAndAnAttachAfterTerminateStartsAfresh)
{
    // The second round shows that terminating the engine also ends the attached state: the same
    // attach has to work again on a new engine, well enough to create a valid material.
    for (int cycle = 0; cycle < 2; cycle++)
    {
        InitEngine(GetParam());
        ASSERT_TRUE(RpWorldPluginAttach());
        // Registering plug-in data on materials would enlarge this size, so an equal value after
        // the second attach shows that nothing was added.
        const RwInt32 materialSize = materialTKList.sizeOfStruct;
        DebugRecorder::Get().Clear();
        EXPECT_TRUE(RpWorldPluginAttach());
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 0u) << "nothing registered twice";
        EXPECT_EQ(materialTKList.sizeOfStruct, materialSize);

        ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
        ASSERT_TRUE(RwEngineStart());
        RpMaterial *material = RpMaterialCreate();
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(RpMaterialValidatePlugins(material));
        RpMaterialDestroy(material);
        Shutdown();
    }
}

// Every way the platform pipelines can fail to build fails the start and leaves nothing.
TEST_P(WorldAttachTest, AFailingPlatformPipelineFailsTheStartAndTakesDownWhatWasBuilt)
{
    struct Case
    {
        // A pointer to member selects which switch of the fake to turn on, so one loop body serves
        // every case through fake.*c.failure.
        bool FakeWorldPlatform::*failure;
        std::vector<std::string> calls;
    };
    // Whichever create call fails, all three destroy calls follow, in the reverse order of
    // creation. With failMaterial only the first create runs, yet the sector and atomic destroys
    // are still called, so they must cope with pipelines that were not built.
    const Case cases[] = {
        {&FakeWorldPlatform::failMaterial,
         {"_rpCreatePlatformMaterialPipelines", "_rpDestroyPlatformWorldSectorPipelines",
          "_rpDestroyPlatformAtomicPipelines", "_rpDestroyPlatformMaterialPipelines"}},
        {&FakeWorldPlatform::failSector,
         {"_rpCreatePlatformMaterialPipelines", "_rpCreatePlatformAtomicPipelines",
          "_rpCreatePlatformWorldSectorPipelines", "_rpDestroyPlatformWorldSectorPipelines",
          "_rpDestroyPlatformAtomicPipelines", "_rpDestroyPlatformMaterialPipelines"}},
    };
    for (const Case &c : cases)
    {
        InitEngine(GetParam());
        ASSERT_TRUE(RpWorldPluginAttach());
        ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
        FakeWorldPlatform &fake = FakeWorldPlatform::Get();
        // Drops the two attach hooks from the list, so that the comparison below covers the start
        // alone.
        fake.calls.clear();
        fake.*c.failure = true;
        DebugRecorder::Get().Clear();
        EXPECT_FALSE(RwEngineStart());
        EXPECT_EQ(fake.calls, c.calls);
        EXPECT_TRUE(DebugRecorder::Get().Has(
            rwDEBUGMESSAGE, "Failed to create platform-specific default atomic/world-sector/material pipelines"));
        EXPECT_EQ(fake.livePipelines, 0);
        EXPECT_EQ(_rpWorldModule.numInstances, 0);
        EXPECT_EQ(_rpMaterialModule.numInstances, 0);

        // The engine is still open after the failed start, so the retry needs no new init or
        // attach.
        fake.*c.failure = false;
        EXPECT_TRUE(RwEngineStart()) << "a later start succeeds";
        EXPECT_EQ(_rpWorldModule.numInstances, 1);
        Shutdown();
    }
}

// Fails each allocation of the start in turn: every failed start leaves no module open and no
// pipeline alive, and one of them is the world module's own free list, after its pipelines.
TEST_P(WorldAttachTest, EveryAllocationOfTheStartCanFailWithoutLeaking)
{
    bool sawWorldFreeListFailure = false;
    // The loop has no bound of its own: it ends once n is greater than the number of allocations a
    // start makes. If a start made 12, rounds 1 to 12 would fail and round 13 would succeed and
    // break.
    for (int n = 1;; n++)
    {
        InitEngine(GetParam());
        ASSERT_TRUE(RpWorldPluginAttach());
        ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
        FakeWorldPlatform &fake = FakeWorldPlatform::Get();
        fake.calls.clear();
        TestMemory::Get().FailAllocation(n);
        const bool started = RwEngineStart();
        // Disarms the failure, so that an allocation made after the start is not the one refused.
        TestMemory::Get().FailAllocation(0);
        if (started)
        {
            Shutdown();
            break;
        }
        EXPECT_EQ(fake.livePipelines, 0) << "allocation " << n;
        EXPECT_EQ(_rpWorldModule.numInstances, 0) << "allocation " << n;
        EXPECT_EQ(_rpMaterialModule.numInstances, 0) << "allocation " << n;
        EXPECT_EQ(_rpWorldObjModule.numInstances, 0) << "allocation " << n;
        // This list has all three creates followed by all three destroys, so the pipelines were
        // built and something after them failed. That tells the free list's failure apart from an
        // allocation lost earlier, which leaves a shorter list or none.
        const std::vector<std::string> builtThenTakenDown = {
            "_rpCreatePlatformMaterialPipelines",     "_rpCreatePlatformAtomicPipelines",
            "_rpCreatePlatformWorldSectorPipelines",  "_rpDestroyPlatformWorldSectorPipelines",
            "_rpDestroyPlatformAtomicPipelines",      "_rpDestroyPlatformMaterialPipelines"};
        if (fake.calls == builtThenTakenDown)
            sawWorldFreeListFailure = true;
        Shutdown();
        // Stops a start that fails for some other reason from looping for ever.
        ASSERT_LT(n, 500) << "the start never succeeded";
    }
    if (GetParam() == kFreeListMode)
    {
        EXPECT_TRUE(sawWorldFreeListFailure);
    }
}

// Runs every TEST_P above once per allocation mode; the plain TESTs choose their mode themselves.
INSTANTIATE_TEST_SUITE_P(Modes, WorldAttachTest, OSTELIN_ENGINE_MODES, EngineModeName);

// No engine is started here, so the lookup has to work without one. The codes 4 and 7 are written
// as numbers, which pins the values themselves as well as the texts.
TEST(WorldErrorTest, TextsAreNameColonMessage)
{
    const std::pair<RwInt32, std::string> cases[] = {
        {E_RP_WORLD_INVSPHERE, "E_RP_WORLD_INVSPHERE : The sphere is invalid"},
        {E_RP_WORLD_INVINTERSECTION, "E_RP_WORLD_INVINTERSECTION : Invalid Intersection type"},
        {E_RP_WORLD_MATRANGE, "E_RP_WORLD_MATRANGE : Material requested was not within a valid range"},
        {E_RP_WORLD_CLUMPINWORLD, "E_RP_WORLD_CLUMPINWORLD : Clump already in a World"},
        {4, "E_RP_WORLD_CLUMPNOTINWORLD : Clump is not currently in a World"},
        {E_RP_WORLD_ATOMICNOFRAME, "E_RP_WORLD_ATOMICNOFRAME : The atomic does not have a frame attached"},
        {E_RP_WORLD_TOOMANYVERTICES, "E_RP_WORLD_TOOMANYVERTICES : There are too many vertices for this operation"},
        {7, "E_RW_LAST : Last Error"},
    };
    for (const auto &[code, text] : cases)
    {
        EXPECT_EQ(std::string(WorldDebugErrorText(code)), text) << code;
    }
}

TEST(WorldErrorTest, WorldErrorsCarryTheWorldIdAndCommonOnesTheCommonText)
{
    InitEngine(kFreeListMode);
    ASSERT_TRUE(RpWorldPluginAttach());
    ASSERT_TRUE(RwEngineOpen(&s_OpenParams));
    ASSERT_TRUE(RwEngineStart());
    struct Case
    {
        RwInt32 code;
        RwInt32 storedID;
        std::string text;
    };
    // A world code is stored with the world plug-in's ID, a common code such as E_RW_NOMEM with 0.
    // The 16 passed below fills the size in the out-of-memory text; the clump text has no place
    // for it and stays the same.
    const Case cases[] = {
        {E_RP_WORLD_CLUMPNOTINWORLD, rwID_WORLDPLUGIN, "E_RP_WORLD_CLUMPNOTINWORLD : Clump is not currently in a World"},
        {E_RW_NOMEM, 0, "E_RW_NOMEM : Unable to allocate 16 bytes of memory"},
    };
    for (const Case &c : cases)
    {
        // Clearing in each round lets the last check demand exactly one error text.
        DebugRecorder::Get().Clear();
        RWWORLDERROR(c.code, static_cast<RwInt32>(16));
        const RwError error = TakeError();
        EXPECT_EQ(error.pluginID, c.storedID);
        EXPECT_EQ(error.errorCode, c.code);
        EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGERROR), std::vector<std::string>{c.text});
    }
    Shutdown();
}

} // namespace
