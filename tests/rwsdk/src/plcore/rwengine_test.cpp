// Engine life cycle on the fake device: the status table, module opens and
// closes in order with unwinding, the device requests each step sends and the
// core's defaults for a silent device, the instance block surviving open and
// close, and every out-of-memory path of init, open and start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Modules a test registers: they log their opens and closes and can be told to fail.
struct ModuleLog
{
    std::vector<std::string> calls;
    // -1 equals no template index, so by default every logged module opens.
    int failOpenOf = -1;  // index of the module whose open fails
};
// Engine callbacks carry no pointer to the running test, so the log has to be a global. It
// outlives a single test, which is why SetUp replaces it.
ModuleLog g_Modules;

// The index is a template argument because the callback signature has no room for one; each
// instantiation is a distinct function the engine can store. The call is logged before the result
// is chosen, so a module told to fail still leaves its "openN" in the log. A null result is what
// the engine takes as a failed open.
template <int Index>
void *LoggedOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    g_Modules.calls.push_back("open" + std::to_string(Index));
    return Index == g_Modules.failOpenOf ? nullptr : instance;
}

// Returns the block unchanged, so a logged close does not report a failure.
template <int Index>
void *LoggedClose(void *instance, RwInt32 offset, RwInt32 size)
{
    g_Modules.calls.push_back("close" + std::to_string(Index));
    return instance;
}

// Registration order fixes the indices the tests expect: 0xF001 is module 0 and 0xF004 is module
// 3. A successful registration gives a non-negative offset, and a refused one gives -1. Module 1
// asks for no data at all, yet its open and close must still be called in turn.
void RegisterLoggedModules()
{
    EXPECT_GE(RwEngineRegisterPlugin(8, 0xF001, LoggedOpen<0>, LoggedClose<0>), 0);
    EXPECT_GE(RwEngineRegisterPlugin(0, 0xF002, LoggedOpen<1>, LoggedClose<1>), 0);
    EXPECT_GE(RwEngineRegisterPlugin(24, 0xF003, LoggedOpen<2>, LoggedClose<2>), 0);
    EXPECT_GE(RwEngineRegisterPlugin(4, 0xF004, LoggedOpen<3>, LoggedClose<3>), 0);
}

// Builds the text the engine must report for a refused request. The code appears in lower-case hex
// without padding, so 10 becomes "0xa" and 19 becomes "0x13".
std::string SystemRequestError(int code)
{
    char text[128];
    std::snprintf(text, sizeof(text), "E_RW_SYSTEMREQUEST : A system request call has failed, request code : 0x%x",
                  code);
    return text;
}

// Runs each case once for every start-up mode; the parameter goes to RwEngineInit as its second
// argument. Init is left to the test body rather than done in SetUp, because some cases call
// RwEngineInit themselves with a prepared device or allocator.
class EngineLifeCycle : public ::testing::TestWithParam<RwUInt32>
{
  protected:
    void SetUp() override { g_Modules = ModuleLog{}; }
    // A case may end with the engine in whatever status it reached; the shutdown takes it down
    // from there. The leak check has to come after it, since a running engine still holds blocks.
    void TearDown() override
    {
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "engine left blocks allocated";
    }
    bool Init() { return EngineInitForTest(GetParam()); }
    // Read anew on each call, because opening and closing move RwEngineInstance between two blocks
    // and a kept reference would go stale.
    RwEngineStatus Status() const { return RWSRCGLOBAL(engineStatus); }
    // Tests use just the address, to see that the caller's pointer reaches the device unchanged.
    int m_OpenParams = 0;
};

TEST_P(EngineLifeCycle, StatusTableAndRequests)
{
    ASSERT_TRUE(Init());
    EXPECT_EQ(Status(), rwENGINESTATUSINITED);
    FakeDevice &device = FakeDevice::Get();

    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    EXPECT_EQ(Status(), rwENGINESTATUSOPENED);
    EXPECT_EQ(device.RequestCodes(), (std::vector<RwInt32>{4, 0, 11}));
    // The caller's open parameters travel with the second of the three requests, so this index
    // depends on the order checked above.
    EXPECT_EQ(device.requests[1].inOut, &m_OpenParams);
    EXPECT_EQ(device.requests[2].in, 29);
    EXPECT_EQ(_rwGetNumEngineInstances(), 1);
    // Compares the whole table slot by slot, so one entry left out of the copy from the device is
    // named by its number.
    for (int slot = 0; slot < rwSTANDARDNUMOFSTANDARD; ++slot)
        EXPECT_EQ(RWSRCGLOBAL(stdFunc)[slot], FakeDeviceStandardFunctions()[slot]) << "slot " << slot;
    EXPECT_EQ(RWSRCGLOBAL(dOpenDevice).fpSystem, device.record.fpSystem);

    // Without this the next comparison would still begin with 4, 0, 11 from the open.
    device.requests.clear();
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(Status(), rwENGINESTATUSSTARTED);
    // Request 2 comes before the modules open and 17 after them: when a module fails to open, the
    // list is 2, 3 with no 17 in it.
    EXPECT_EQ(device.RequestCodes(), (std::vector<RwInt32>{2, 17}));

    device.requests.clear();
    ASSERT_TRUE(RwEngineStop());
    EXPECT_EQ(Status(), rwENGINESTATUSOPENED);
    // Stop mirrors start: 18 answers 17, and 3 answers 2, in reverse order.
    EXPECT_EQ(device.RequestCodes(), (std::vector<RwInt32>{18, 3}));

    device.requests.clear();
    ASSERT_TRUE(RwEngineClose());
    EXPECT_EQ(Status(), rwENGINESTATUSINITED);
    EXPECT_EQ(device.RequestCodes(), (std::vector<RwInt32>{1}));
    EXPECT_EQ(_rwGetNumEngineInstances(), 0);

    ASSERT_TRUE(RwEngineTerminate());
    // The status can still be read after terminate because RwEngineInstance does not become null.
    EXPECT_EQ(Status(), rwENGINESTATUSIDLE);
    EXPECT_EQ(RwEngineGetVersion(), 0x35000);
}

TEST_P(EngineLifeCycle, CallsOutOfTurnChangeNothing)
{
    ASSERT_TRUE(Init());
    // The second init is refused before it changes the status, so the running engine keeps its
    // state.
    EXPECT_FALSE(RwEngineInit(nullptr, GetParam(), 0)) << "init while initialised";
    EXPECT_EQ(Status(), rwENGINESTATUSINITED);

    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    EXPECT_FALSE(RwEngineTerminate()) << "terminate while an instance is open";
    EXPECT_EQ(Status(), rwENGINESTATUSOPENED);
    EXPECT_FALSE(RwEngineOpen(&m_OpenParams));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_BADENGINESTATE : Engine in incorrect state for this operation"));

    ASSERT_TRUE(RwEngineStart());
    EXPECT_FALSE(RwEngineStart());
    EXPECT_FALSE(RwEngineClose()) << "close while started would free the modules' data";
    EXPECT_EQ(Status(), rwENGINESTATUSSTARTED);
}

TEST_P(EngineLifeCycle, OpenAfterTerminateFails)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(RwEngineTerminate());
    // Taken after terminate, so the comparison below shows that a refused open does not leave
    // RwEngineInstance on another block.
    void *staticBlock = RwEngineInstance;
    EXPECT_FALSE(RwEngineOpen(&m_OpenParams));
    EXPECT_EQ(RwEngineInstance, staticBlock);
    EXPECT_EQ(Status(), rwENGINESTATUSIDLE);
}

TEST_P(EngineLifeCycle, OpenFailures)
{
    ASSERT_TRUE(Init());
    DebugRecorder &recorder = DebugRecorder::Get();
    void *staticBlock = RwEngineInstance;

    EXPECT_FALSE(RwEngineOpen(nullptr));
    EXPECT_TRUE(recorder.Has(rwDEBUGERROR, "E_RW_NULLP : NULL pointer passed to library routine"));

    // The null pointer report must go first, or the check for an empty recorder below would find
    // it.
    recorder.Clear();
    FakeDevice::Get().present = false;
    EXPECT_FALSE(RwEngineOpen(&m_OpenParams));
    EXPECT_TRUE(recorder.messages.empty()) << "no device is not reported";
    FakeDevice::Get().present = true;

    // Here the device exists but turns down the open request, so the engine has already taken its
    // live block and must undo that.
    FakeDevice::Get().Script(rwDEVICESYSTEMOPEN, FALSE);
    // Counted after init, whose own allocations stay live through the failed open and must not
    // look like a leak.
    const size_t liveBefore = TestMemory::Get().live.size();
    EXPECT_FALSE(RwEngineOpen(&m_OpenParams));
    // After a refusal the engine must be back on the static block; the live block is freed, so a
    // pointer left on it would dangle.
    EXPECT_EQ(RwEngineInstance, staticBlock);
    EXPECT_EQ(Status(), rwENGINESTATUSINITED);
    EXPECT_EQ(_rwGetNumEngineInstances(), 0);
    EXPECT_EQ(TestMemory::Get().live.size(), liveBefore) << "refused open frees the live block";
}

TEST_P(EngineLifeCycle, ModulesOpenInOrderAndCloseInReverse)
{
    ASSERT_TRUE(Init());
    RegisterLoggedModules();
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    ASSERT_TRUE(RwEngineStart());
    ASSERT_TRUE(RwEngineStop());
    // The callbacks belong to start and stop, not to open and close of the engine. Closing in
    // reverse lets a module rely on those registered before it until its own close is done.
    EXPECT_EQ(g_Modules.calls, (std::vector<std::string>{"open0", "open1", "open2", "open3", "close3", "close2",
                                                         "close1", "close0"}));
}

// The module whose open fails is not closed itself; just those before it are, in reverse. With
// failing = 2 the log must read open0, open1, open2, close1, close0, and with failing = 0 it holds
// open0 alone.
TEST_P(EngineLifeCycle, FailingOpenUnwindsTheOpenedAndStopsTheDevice)
{
    for (int failing = 0; failing < 4; ++failing)
    {
        SCOPED_TRACE("failing module " + std::to_string(failing));
        g_Modules = ModuleLog{};
        g_Modules.failOpenOf = failing;
        ASSERT_TRUE(Init());
        RegisterLoggedModules();
        ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
        // Drops the requests of the open, so the list below shows what the failed start sent: 2 to
        // begin and 3 to take it back.
        FakeDevice::Get().requests.clear();
        EXPECT_FALSE(RwEngineStart());
        EXPECT_EQ(Status(), rwENGINESTATUSOPENED);
        EXPECT_EQ(FakeDevice::Get().RequestCodes(), (std::vector<RwInt32>{2, 3}));
        std::vector<std::string> expected;
        for (int i = 0; i <= failing; ++i)
            expected.push_back("open" + std::to_string(i));
        for (int i = failing - 1; i >= 0; --i)
            expected.push_back("close" + std::to_string(i));
        EXPECT_EQ(g_Modules.calls, expected);
        // Needed inside the loop, because an init on an engine that is still initialised is
        // refused and the next round would stop at its ASSERT.
        EngineShutdownForTest();
        EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    }
}

TEST_P(EngineLifeCycle, RefusedStartLeavesTheEngineOpened)
{
    ASSERT_TRUE(Init());
    RegisterLoggedModules();
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    FakeDevice::Get().Script(rwDEVICESYSTEMSTART, FALSE);
    EXPECT_FALSE(RwEngineStart());
    EXPECT_EQ(Status(), rwENGINESTATUSOPENED);
    // The device is asked before any module opens, so a refusal here leaves nothing to unwind.
    EXPECT_TRUE(g_Modules.calls.empty());
}

// A device that refuses to stop used to leave the engine "started" with its
// modules closed, so the next stop closed them again.
TEST_P(EngineLifeCycle, RefusedStopClosesModulesOnce)
{
    ASSERT_TRUE(Init());
    RegisterLoggedModules();
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    ASSERT_TRUE(RwEngineStart());
    // The refusal stays in force for both stops below, until the device is scripted again.
    FakeDevice::Get().Script(rwDEVICESYSTEMSTOP, FALSE);
    EXPECT_FALSE(RwEngineStop());
    // The modules are already closed at this point although the status still says started; a
    // second stop must therefore ask the device again without closing them again.
    EXPECT_EQ(Status(), rwENGINESTATUSSTARTED);
    EXPECT_FALSE(RwEngineStop());
    EXPECT_EQ(std::count(g_Modules.calls.begin(), g_Modules.calls.end(), "close0"), 1);

    FakeDevice::Get().Script(rwDEVICESYSTEMSTOP, TRUE);
    EXPECT_TRUE(RwEngineStop());
    EXPECT_EQ(Status(), rwENGINESTATUSOPENED);
    EXPECT_EQ(std::count(g_Modules.calls.begin(), g_Modules.calls.end(), "close0"), 1);
    ASSERT_TRUE(RwEngineStart()) << "modules open again after the stop completed";
    // One open for each of the two successful starts. A mark that the modules are closed must not
    // outlive the completed stop, or this start would go wrong.
    EXPECT_EQ(std::count(g_Modules.calls.begin(), g_Modules.calls.end(), "open0"), 2);
}

TEST_P(EngineLifeCycle, SilentDeviceGetsTheCoreDefaults)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    // Set after the open, which needs the device's consent to succeed.
    FakeDevice::Get().RefuseAll();
    DebugRecorder &recorder = DebugRecorder::Get();

    EXPECT_EQ(RwEngineGetNumSubSystems(), 1);
    RwSubSystemInfo info{};
    ASSERT_EQ(RwEngineGetSubSystemInfo(&info, 0), &info);
    EXPECT_STREQ(info.name, "Only rendering sub system");
    EXPECT_EQ(RwEngineGetCurrentSubSystem(), 0);
    EXPECT_TRUE(RwEngineSetSubSystem(0));
    EXPECT_TRUE(recorder.messages.empty());

    // The default covers index 0 alone. Any other index has no default to fall back on, so the
    // device's refusal is reported as an error.
    EXPECT_EQ(RwEngineGetSubSystemInfo(&info, 1), nullptr);
    // Compares the full list of errors, so a second report for the same call would fail too.
    EXPECT_EQ(recorder.Texts(rwDEBUGERROR), (std::vector<std::string>{SystemRequestError(0xe)}));
    recorder.Clear();
    EXPECT_FALSE(RwEngineSetSubSystem(1));
    EXPECT_EQ(recorder.Texts(rwDEBUGERROR), (std::vector<std::string>{SystemRequestError(0x10)}));

    // The errors module is not open before a start: reported, not recorded.
    RwError error{};
    // The record starts zeroed while E_RW_NOERROR is 0x80000000, so the check below passes only if
    // RwErrorGet really writes the code.
    RwErrorGet(&error);
    EXPECT_EQ(error.errorCode, E_RW_NOERROR);
}

// One row per query. The code serves twice: to script the device's refusal and to build the error
// text expected from it.
struct RefusedQuery
{
    const char *name;
    RwInt32 code;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    bool (*call)();  // true when the call gave its failure value
};

// The failure value depends on the return type: -1 for numbers, null for the mode record and FALSE
// for the focus call.
const RefusedQuery kRefusedQueries[] = {
    {"GetNumVideoModes", 5, [] { return RwEngineGetNumVideoModes() == -1; }},
    {"GetVideoModeInfo", 6, [] { RwVideoModeRecord mode; return RwEngineGetVideoModeInfo(&mode, 3) == nullptr; }},
    {"SetFocus", 8, [] { return RwEngineSetFocus(TRUE) == FALSE; }},
    {"GetCurrentVideoMode", 10, [] { return RwEngineGetCurrentVideoMode() == -1; }},
    {"GetTextureMemorySize", 12, [] { return RwEngineGetTextureMemorySize() == -1; }},
    {"GetMaxTextureSize", 19, [] { return RwEngineGetMaxTextureSize() == -1; }},
};

TEST_P(EngineLifeCycle, RefusedRequestsRecordTheirCode)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    // The start is needed for RwErrorGet to see anything: before it the errors module is closed
    // and a refusal is reported but not recorded.
    ASSERT_TRUE(RwEngineStart());
    for (const RefusedQuery &query : kRefusedQueries)
    {
        SCOPED_TRACE(query.name);
        FakeDevice::Get().Script(query.code, FALSE);
        // Cleared in each round so that a report left by the previous query cannot satisfy the
        // check.
        DebugRecorder::Get().Clear();
        EXPECT_TRUE(query.call());
        RwError error{};
        RwErrorGet(&error);
        EXPECT_EQ(error.pluginID, rwID_COREPLUGIN);
        EXPECT_EQ(error.errorCode, E_RW_SYSTEMREQUEST);
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, SystemRequestError(query.code)));
    }
}

TEST_P(EngineLifeCycle, QueriesPassTheDeviceAnswers)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    FakeDevice &device = FakeDevice::Get();
    // The third argument is the value the fake device hands back, which the query must return
    // unaltered.
    device.Script(rwDEVICESYSTEMGETNUMMODES, TRUE, 7);
    device.Script(rwDEVICESYSTEMGETMODE, TRUE, 4);
    EXPECT_EQ(RwEngineGetNumVideoModes(), 7);
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 4);
    RwVideoModeRecord mode{};
    ASSERT_EQ(RwEngineGetVideoModeInfo(&mode, 0), &mode);
    EXPECT_EQ(mode.width, 640);
    device.requests.clear();
    EXPECT_TRUE(RwEngineSetVideoMode(2));
    ASSERT_EQ(device.requests.size(), 1u);
    EXPECT_EQ(device.requests[0].code, rwDEVICESYSTEMUSEMODE);
    EXPECT_EQ(device.requests[0].in, 2);
    // Holds because all calls so far were made in the opened status, the one they assert; the
    // start below ends that.
    EXPECT_TRUE(DebugRecorder::Get().messages.empty());

    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RwEngineGetMaxTextureSize(), 2048);
    EXPECT_EQ(RwEngineGetMetrics(), nullptr);
    // Changing the mode asserts the opened status, but the engine is started now. The assertion is
    // reported and the request is still carried out.
    EXPECT_TRUE(RwEngineSetVideoMode(0)) << "asserts the status but carries on";
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED"));
}

TEST_P(EngineLifeCycle, StatusAssertionsReportAndCarryOn)
{
    ASSERT_TRUE(Init());
    DebugRecorder &recorder = DebugRecorder::Get();
    // The engine is initialised but not open here, so neither half of the asserted condition
    // holds, yet the answer still comes back.
    EXPECT_EQ(RwEngineGetNumSubSystems(), 1);
    EXPECT_TRUE(recorder.Has(rwDEBUGASSERT, "(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED) || "
                                            "(RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)"));
    recorder.Clear();
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    // Opened is not enough for this query, which asserts the started status; the device's answer
    // is returned all the same.
    EXPECT_EQ(RwEngineGetMaxTextureSize(), 2048);
    EXPECT_TRUE(recorder.Has(rwDEBUGASSERT, "RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED"));
}

TEST_P(EngineLifeCycle, RegistrationAfterOpenFails)
{
    ASSERT_TRUE(Init());
    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    DebugRecorder &recorder = DebugRecorder::Get();
    // The layout of the instance block is settled once an instance is open, so a late module
    // cannot be given space. The call yields -1 and leaves two reports, an assertion and an error.
    EXPECT_EQ(RwEngineRegisterPlugin(16, 0xF010, LoggedOpen<0>, LoggedClose<0>), -1);
    EXPECT_TRUE(recorder.Has(rwDEBUGASSERT, "engineInstancesOpened == 0"));
    EXPECT_TRUE(recorder.Has(rwDEBUGERROR, "E_RW_PLUGININIT : Plugin has already been initialized"));
    // The refused module leaves no trace: its id is as unknown as one that was never registered.
    EXPECT_EQ(RwEngineGetPluginOffset(0xF010), -1);
    // Module data lies behind the fixed globals, so no valid offset is smaller than their size.
    EXPECT_GE(RwEngineGetPluginOffset(rwID_ERRORMODULE), static_cast<RwInt32>(sizeof(RwGlobals)));
}

// Serves as a recognisable address; the tests compare it and do not call it.
void *WrongFopen(const RwChar *, const RwChar *) { return nullptr; }

TEST_P(EngineLifeCycle, FixedPartSurvivesOpenAndClose)
{
    ASSERT_TRUE(Init());
    // These values are written to the static block before the open, which must copy them to the
    // live block.
    RwDebugSetTraceState(TRUE);
    RWSRCGLOBAL(fileFuncs).rwfopen = WrongFopen;
    void *staticBlock = RwEngineInstance;

    ASSERT_TRUE(RwEngineOpen(&m_OpenParams));
    EXPECT_NE(RwEngineInstance, staticBlock);
    EXPECT_EQ(RWSRCGLOBAL(debugFunction), &DebugRecorder::Handler);
    EXPECT_TRUE(RWSRCGLOBAL(debugTrace));
    EXPECT_EQ(RwOsGetFileInterface()->rwfopen, WrongFopen);

    // From here on the changes go to the live block, and close must carry them back to the static
    // one before freeing it.
    RwDebugSetTraceState(FALSE);
    RwOsGetFileInterface()->rwftell = nullptr;
    ASSERT_TRUE(RwEngineClose());
    EXPECT_EQ(RwEngineInstance, staticBlock);
    EXPECT_FALSE(RWSRCGLOBAL(debugTrace));
    EXPECT_EQ(RWSRCGLOBAL(fileFuncs).rwfopen, WrongFopen);
    EXPECT_EQ(RWSRCGLOBAL(fileFuncs).rwftell, nullptr);
    EXPECT_EQ(RWSRCGLOBAL(debugFunction), &DebugRecorder::Handler);
    EXPECT_EQ(RWSRCGLOBAL(debugStackDepth), 0);
}

TEST_P(EngineLifeCycle, DeviceExtensionFailureFailsInit)
{
    // Init() is not used because the device has to be told to fail between its reset and the call
    // to RwEngineInit.
    FakeDevice::Get().Reset();
    FakeDevice::Get().registerPluginResult = FALSE;
    TestMemory::Get().Reset();
    EXPECT_FALSE(RwEngineInit(TestMemory::Get().Functions(), GetParam(), 0));
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSIDLE);
    EXPECT_EQ(FakeDevice::Get().registerPluginCalls, 1);
    // The fake device is shared by all cases in the process, so the forced failure is taken back.
    FakeDevice::Get().registerPluginResult = TRUE;
}

// Every allocation of init, open and start fails in turn: each failure gives
// false, leaves the status where it was and frees all that was taken.
TEST_P(EngineLifeCycle, EveryOutOfMemoryPathUnwinds)
{
    TestMemory &memory = TestMemory::Get();
    bool started = false;
    // Allocations count from 1, and each round fails the next one along until a round gets through
    // to a start.
    int n = 1;
    // The limit of 200 keeps the loop finite should the engine never manage to start.
    for (; n < 200 && !started; ++n)
    {
        SCOPED_TRACE("failing allocation " + std::to_string(n));
        FakeDevice::Get().Reset();
        memory.Reset();
        memory.FailAllocation(n);
        // Follows the furthest step that succeeded, which is exactly the status the engine must
        // show after the failure.
        RwEngineStatus reached = rwENGINESTATUSIDLE;
        if (RwEngineInit(memory.Functions(), GetParam(), 0))
        {
            // The handler lives in the engine's globals and this case bypasses the helper that
            // installs it, so it is set here as soon as init has succeeded.
            RwDebugSetHandler(DebugRecorder::Handler);
            reached = rwENGINESTATUSINITED;
            if (RwEngineOpen(&m_OpenParams))
            {
                reached = rwENGINESTATUSOPENED;
                if (RwEngineStart())
                    reached = rwENGINESTATUSSTARTED;
            }
        }
        EXPECT_EQ(RWSRCGLOBAL(engineStatus), reached);
        started = reached == rwENGINESTATUSSTARTED;
        if (!started)
        {
            // An attempt that falls short must do so because of the one planned failure; zero
            // would mean it stopped for another reason.
            EXPECT_EQ(memory.failedAllocations, 1);
        }
        // This is the case where the open ran out of memory. A failure within init comes before
        // the handler is set, so no text can be expected then. The size in the message is that of
        // the last allocation asked for, the one that failed.
        if (reached == rwENGINESTATUSINITED && memory.failedAllocations == 1)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "E_RW_NOMEM : Unable to allocate %d bytes of memory",
                          static_cast<int>(memory.sizes.back()));
            EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, text));
        }
        EngineShutdownForTest();
        EXPECT_TRUE(memory.live.empty());
    }
    EXPECT_TRUE(started);
    // With k allocations in all, round k + 1 is the first to succeed and the loop's increment
    // leaves n at k + 2. A value above 4 thus means at least three allocations.
    EXPECT_GT(n, 4) << "init, open and start each allocate";
}

// CTest runs every case in its own process, where nothing has initialised the engine.
TEST(EngineFreshProcess, OpenBeforeInitFailsSilently)
{
    // Once any case has run in this process the pointer is set for good, so the fresh state can no
    // longer be observed.
    if (RwEngineInstance)
        GTEST_SKIP() << "needs a process in which the engine was never initialised";
    int params = 0;
    EXPECT_FALSE(RwEngineOpen(&params));
    // It was null before the call, so the failed open itself must have pointed it at the static
    // block.
    ASSERT_NE(RwEngineInstance, nullptr) << "the global designates the static block";
    EXPECT_EQ(RWSRCGLOBAL(engineStatus), rwENGINESTATUSIDLE);
    EXPECT_EQ(RWSRCGLOBAL(debugFunction), nullptr) << "no handler, so nothing was printed";
    EXPECT_EQ(RwOsGetFileInterface()->rwfopen, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineLifeCycle, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
