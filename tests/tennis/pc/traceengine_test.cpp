// Engine debug reports into the trace: every report while the engine starts,
// only asserts and errors (at level 0, channel 0x200) once it runs.
#include "traceengine.h"

#include "TraceCapture.h"
#include "engine_fixture.h"

namespace {

// The engine runs inside the trace capture for the whole of each test: the capture starts before
// the engine and ends after it, so both start-up and shutdown happen while the trace is being
// collected.
class TraceEngineTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_TRUE(ostelin::test::EngineStartForTest(ostelin::test::kPlainMode));
    }
    void TearDown() override
    {
        ostelin::test::EngineShutdownForTest();
        TraceCapture::TearDown();
    }
    // Sends one report of each type, in a fixed order. The tests compare the whole output, so a
    // changed file name, number or text here must change in their expected strings too.
    static void ReportOneOfEach()
    {
        RwDebugReport(rwDEBUGASSERT, "frame.cpp", 10, "RwFrameCreate", "frame");
        RwDebugReport(rwDEBUGERROR, "stream.cpp", 20, "RwStreamRead", "E_RW_BADPARAM : Invalid Parameter passed. x");
        RwDebugReport(rwDEBUGMESSAGE, "skelpc.cpp", 75, "Vellum Application", "Debugging Initialized");
        RwDebugReport(rwDEBUGTRACE, "world.cpp", 30, "RpWorldCreate", "Enter");
    }
};

TEST_F(TraceEngineTest, DuringStartUpEveryReportIsPrinted)
{
    RwDebugSetHandler(TraceGetStartupRwDebugHandler());
    EXPECT_TRUE(Contains("Debugging Session"));  // the engine's banner comes first
    // Drops the banner so that the exact comparison below sees just the four reports.
    Lines().clear();
    ReportOneOfEach();
    EXPECT_EQ(Output(), "frame.cpp(10): ASSERT: RwFrameCreate: frame\n"
                        "stream.cpp(20): ERROR: RwStreamRead: E_RW_BADPARAM : Invalid Parameter passed. x\n"
                        "skelpc.cpp(75): MESSAGE: Vellum Application: Debugging Initialized\n"
                        "world.cpp(30): TRACE: RpWorldCreate: Enter\n");
}

TEST_F(TraceEngineTest, OnceRunningOnlyAssertsAndErrorsAtLevelZero)
{
    InstallRwDebugHandler();
    ReportOneOfEach();
    EXPECT_EQ(Output(), "");  // default verbosity -1 hides level 0

    gc_TraceSettings.m_Verbosity = 0;  // "traceverbositylevel=1"
    ReportOneOfEach();
    EXPECT_EQ(Output(), "frame.cpp(10): ASSERT: RwFrameCreate: frame\n"
                        "stream.cpp(20): ERROR: RwStreamRead: E_RW_BADPARAM : Invalid Parameter passed. x\n");

    Lines().clear();
    // Verbosity stays at 0, so this time the channel mask alone silences the assert and the error.
    gc_TraceSettings.m_ChannelMask = TRACE_PLATFORM;
    ReportOneOfEach();
    EXPECT_EQ(Output(), "");
}

} // namespace
