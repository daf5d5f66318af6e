// Engine start-up and shut-down for tests.
#include "engine_fixture.h"

namespace ostelin::test
{

bool EngineInitForTest(RwUInt32 initFlags, RwUInt32 arenaSize)
{
    FakeDevice::Get().Reset();
    TestMemory::Get().Reset();
    DebugRecorder::Get().Clear();
    if (!RwEngineInit(TestMemory::Get().Functions(), initFlags, arenaSize))
        return false;
    DebugRecorder::Get().Install();
    return true;
}

// A false return leaves the engine in whatever state it had reached; EngineShutdownForTest unwinds
// it from there.
bool EngineStartForTest(RwUInt32 initFlags, RwUInt32 arenaSize, EnginePluginHook beforeOpen)
{
    static int openParams = 0;  // the fake device reads nothing from them
    if (!EngineInitForTest(initFlags, arenaSize))
        return false;
    if (beforeOpen && !beforeOpen())
        return false;
    if (!RwEngineOpen(&openParams))
        return false;
    if (!RwEngineStart())
        return false;
    // Tests look at what they cause, not at the modules' start-up reports (the arena's size).
    DebugRecorder::Get().Clear();
    return true;
}

void EngineShutdownForTest()
{
    if (!RwEngineInstance)
        return;
    FakeDevice &device = FakeDevice::Get();
    // Puts the default answers back, so a request that a test scripted to fail, or RefuseAll,
    // cannot block the shutdown. It also empties the recorded calls, so a test must read them
    // before this point.
    device.Reset();
    // Separate tests rather than an else chain: each reads the status again, so a started engine
    // passes through stop, close and terminate in turn.
    if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
        RwEngineStop();
    if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
        RwEngineClose();
    if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSINITED)
        RwEngineTerminate();
}

void EngineTest::SetUp() { ASSERT_TRUE(EngineStartForTest(InitFlags(), 0, BeforeOpen())); }

void EngineTest::TearDown()
{
    EngineShutdownForTest();
    // Counted after the shutdown, since the engine may hold blocks of its own until it terminates.
    EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "blocks still allocated after the engine terminated";
}

std::string EngineModeName(const ::testing::TestParamInfo<RwUInt32> &info)
{
    // Any value other than kPlainMode is named "FreeLists".
    return info.param == kPlainMode ? "Plain" : "FreeLists";
}

} // namespace ostelin::test
