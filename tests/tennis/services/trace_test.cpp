// Trace: the level and channel filter, the verbosity option, the sinks, the
// "-log" file, bounded lines and their asserts, the engine debug handlers and
// the profiler.
#include "TempFolder.h"
#include "TraceCapture.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Checks what Trace and its relatives print and where the text goes. The fixture captures debugger
// output as separate lines, and ReadAll fetches a log file's bytes from disk to compare them. The
// tests set the global gc_TraceSettings, and in places LogFile or s_EngineRunning, before they
// trace, since those decide whether and where a line appears. The profiler test at the end stands
// apart and manages its own output and state.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using TraceTest = TraceCapture;

// The first two values go into the global settings, the next two into the Trace call.
struct FilterCase {
    int verbosity;
    unsigned int mask;
    int level;
    unsigned int channels;
    bool printed;
};

TEST_F(TraceTest, LevelAndChannelFilter)
{
    // A line passes when its level is not above the verbosity and it shares at least one channel
    // bit with the mask. At verbosity 4, level 4 prints and level 5 does not.
    const FilterCase cases[] = {
        {-1, TRACE_ALL, 0, TRACE_PAK, false},            // default verbosity hides level 0
        {-1, TRACE_ALL, -1, TRACE_PAK, true},            // level -1 always prints
        {-1, TRACE_ALL, -1, 0, false},                   // no channel bit never passes
        {4, TRACE_ALL, 4, TRACE_BALL, true},             // "traceverbositylevel=2"
        {4, TRACE_ALL, 5, TRACE_BALL, false},
        {4, TRACE_ALL, 10, TRACE_BALL, false},
        {16, TRACE_ALL, 10, TRACE_BALL, true},           // "traceverbositylevel=4" prints everything
        {0, TRACE_PAK, 0, TRACE_PAK | TRACE_BALL, true},  // one shared bit is enough
        {0, TRACE_PAK, 0, TRACE_BALL, false},
        {0, TRACE_PAK, -1, TRACE_ALL, true},
    };
    for (const FilterCase &c : cases) {
        Lines().clear();
        gc_TraceSettings.m_Verbosity = c.verbosity;
        gc_TraceSettings.m_ChannelMask = c.mask;
        int length = Trace(c.level, c.channels, "line %d\n", 7);
        EXPECT_EQ(Output(), c.printed ? "line 7\n" : "")
            << "verbosity " << c.verbosity << " level " << c.level << " channels " << c.channels;
        EXPECT_EQ(length, c.printed ? 7 : 0);
    }
}

struct VerbosityCase {
    const char *commandLine;
    int verbosity;
    const char *line;
};

TEST_F(TraceTest, VerbosityOptionSetsLevelAndLowerCasesTheCommandLine)
{
    // Parameters 1 to 4 give verbosity 0, 4, 8 and 16. Parameter 0, a bad one or a missing option
    // gives the default of -1.
    const VerbosityCase cases[] = {
        {"-LOG x.log TraceVerbosityLevel=1", 0, "traceverbositylevel=1 - Setting trace level to 0 (a bit verbose).\n"},
        {"traceverbositylevel=2", 4, "traceverbositylevel=2 - Setting trace level to 4 (quite verbose).\n"},
        {"TRACEVERBOSITYLEVEL=3 -nosplash", 8, "traceverbositylevel=3 - Setting trace level to 8 (very verbose).\n"},
        {"traceverbositylevel=4", 16, "traceverbositylevel=4 - Setting trace level to 16 (horrendously verbose!).\n"},
        {"traceverbositylevel=0", -1, "traceverbositylevel=0 - Leaving trace level at default.\n"},
        {"traceverbositylevel=7", -1, "traceverbositylevel= - invalid parameter\n"},
        {"traceverbositylevel=", -1, "traceverbositylevel= - invalid parameter\n"},
        {"-nosplash", -1, ""},
    };
    for (const VerbosityCase &c : cases) {
        Lines().clear();
        // 5 is a value no option produces, so a result of -1 shows that the call really set it.
        gc_TraceSettings.m_Verbosity = 5;
        std::string line = c.commandLine;
        // The command line is lower-cased in place, so the call needs a writable copy and not the
        // literal.
        ApplyTraceVerbosityOption(line.data());
        EXPECT_EQ(gc_TraceSettings.m_Verbosity, c.verbosity) << c.commandLine;
        EXPECT_EQ(Output(), c.line) << c.commandLine;
        for (char ch : line)
            EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << line;
    }
}

TEST_F(TraceTest, PrintedLineReachesDebuggerAndComputerLogUnchanged)
{
    TempFolder folder;
    std::string logPath = folder / "valdrix_pc_TEST.log";
    // The test opens this global stream itself. It must also close it and clear the pointer, or
    // later traces would write to a closed file.
    LogFile = fopen(logPath.c_str(), "w");
    ASSERT_NE(LogFile, nullptr);
    Trace(-1, TRACE_PLATFORM, "Computer name: %s\n", "TEST");
    Trace(0, TRACE_PLATFORM, "hidden\n");
    Trace(-1, TRACE_PLATFORM, "100%% %s", "done");
    // Flushed line by line: the file is complete without closing it.
    EXPECT_EQ(ReadAll(logPath), "Computer name: TEST\n100% done");
    EXPECT_EQ(Output(), "Computer name: TEST\n100% done");
    fclose(LogFile);
    LogFile = nullptr;
}

TEST_F(TraceTest, LogFileOptionWritesOnlyOnceTheEngineRuns)
{
    TempFolder folder;
    std::string logPath = folder / "run.log";
    // The game spells paths with "\"; the host file uses "/".
    std::string gamePath = folder.Path() + "\\run.log";
    SetTraceLogFile(gamePath.c_str());
    EXPECT_EQ(gc_TraceSettings.m_LogToFile, 1);

    // A log file name alone is not enough: until the engine runs, the line goes to the debugger
    // and no file is created.
    Trace(-1, TRACE_MAIN, "before engine\n");
    EXPECT_FALSE(std::filesystem::exists(logPath));
    EXPECT_TRUE(Contains("before engine\n"));

    s_EngineRunning = 1;
    Trace(-1, TRACE_MAIN, "after engine\n");
    Trace(-1, TRACE_MAIN, "second\n");
    EXPECT_EQ(ReadAll(logPath), "after engine\nsecond\n");

    CloseTraceLog();
    // With the stream cleared, the next line opens the file again by its stored name.
    EXPECT_EQ(gc_TraceSettings.m_LogStream, nullptr);
    // Appended, not replaced, when it opens again.
    Trace(-1, TRACE_MAIN, "third\n");
    EXPECT_EQ(ReadAll(logPath), "after engine\nsecond\nthird\n");
}

TEST_F(TraceTest, LogFileThatCannotOpenIsRetriedOnTheNextLine)
{
    TempFolder folder;
    std::string dir = folder / "later";
    SetTraceLogFile((dir + "/x.log").c_str());
    s_EngineRunning = 1;
    // The folder does not exist yet, so the file cannot be opened. The line still reaches the
    // debugger but is not kept for later: after the folder appears, the file holds only the second
    // line.
    Trace(-1, TRACE_MAIN, "lost\n");
    EXPECT_TRUE(Contains("lost\n"));
    std::filesystem::create_directory(dir);
    Trace(-1, TRACE_MAIN, "kept\n");
    EXPECT_EQ(ReadAll(dir + "/x.log"), "kept\n");
}

TEST_F(TraceTest, OverLongLogFileNameIsRefused)
{
    // 103 characters are the longest name accepted. One more is refused outright: the option stays
    // off and the stored name stays empty, so no file with a shortened name is written.
    std::string name(103, 'a');
    SetTraceLogFile(name.c_str());
    EXPECT_EQ(gc_TraceSettings.m_LogToFile, 1);
    EXPECT_EQ(std::string(gc_TraceSettings.m_LogFileName), name);

    ResetSettings();
    std::string tooLong(104, 'b');
    SetTraceLogFile(tooLong.c_str());
    EXPECT_EQ(gc_TraceSettings.m_LogToFile, 0);
    EXPECT_EQ(gc_TraceSettings.m_LogFileName[0], '\0');
    EXPECT_TRUE(Contains("SetTraceLogFile: log file name longer than 103 characters"));
}

TEST_F(TraceTest, OverLongLineIsCutAfterItsAssert)
{
    std::string text(1500, 'x');
    int length = Trace(-1, TRACE_MAIN, "%s", text.c_str());
    EXPECT_EQ(length, 1023);
    ASSERT_EQ(Lines().size(), 2u);
    // The assert comes out before the line it complains about. The expected text contains a source
    // line number, which has to agree with the one trace.cpp reports.
    EXPECT_EQ(Lines()[0], "trace.cpp(161): ASSERT: strlen(string) < sizeof(string)\n");
    EXPECT_EQ(Lines()[1], std::string(1023, 'x'));

    // 1,023 characters still fit.
    Lines().clear();
    EXPECT_EQ(Trace(-1, TRACE_MAIN, "%s", std::string(1023, 'y').c_str()), 1023);
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(TraceTest, PrintFunctionsAreUnfilteredAndBounded)
{
    struct Case {
        // The two functions take variable arguments, so each is wrapped in a lambda without
        // captures to give the table one common signature.
        void (*print)(const std::string &);
        const char *assertLine;
    };
    const Case cases[] = {
        {[](const std::string &s) { DebugPrint("%s", s.c_str()); },
         "trace.cpp(77): ASSERT: strlen(string) < sizeof(string)\n"},
        {[](const std::string &s) { DebugPrintf("%s", s.c_str()); },
         "trace.cpp(112): ASSERT: strlen(string) < sizeof(string)\n"},
    };
    gc_TraceSettings.m_ChannelMask = 0;  // the mask does not apply to them...
    for (const Case &c : cases) {
        Lines().clear();
        c.print("short\n");
        EXPECT_EQ(Output(), "short\n");
        Lines().clear();
        // With the mask at 0 the assert would be filtered out and only the cut text would appear.
        gc_TraceSettings.m_ChannelMask = TRACE_ALL;  // ...but their assert goes through Trace
        c.print(std::string(3000, 'z'));
        ASSERT_EQ(Lines().size(), 2u);
        EXPECT_EQ(Lines()[0], c.assertLine);
        EXPECT_EQ(Lines()[1], std::string(1023, 'z'));
        // Closed again so that the next function's short line is also tried with the mask at 0.
        gc_TraceSettings.m_ChannelMask = 0;
    }
}

TEST_F(TraceTest, TraceStreamOutsideZeroToNineAssertsAndStillPrints)
{
    TraceStream(7, "   Size = %d\n", 60);
    EXPECT_EQ(Output(), "   Size = 60\n");
    Lines().clear();
    // 10 is the first number out of range. The assert reports it but does not stop the text from
    // being printed.
    TraceStream(10, "text\n");
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], "trace.cpp(35): ASSERT: stream >= 0 && stream < 10\n");
    EXPECT_EQ(Lines()[1], "text\n");
}

TEST_F(TraceTest, AssertLineNamesFileLineAndExpression)
{
    int answer = 41;
    // This counts on the failing TRACE_ASSERT being on the very next line, so nothing may be put
    // between them.
    int line = __LINE__ + 1;
    TRACE_ASSERT(answer == 42);
    // A true condition prints nothing, which is why the output below is a single line.
    TRACE_ASSERT(answer == 41);
    EXPECT_EQ(Output(), "trace_test.cpp(" + std::to_string(line) + "): ASSERT: answer == 42\n");
}

TEST_F(TraceTest, EngineMessagesDuringStartUpAreAllPrinted)
{
    // Each of the four types gives two lines, the message and a separate line feed, so 8 in all.
    // The text contains "% s", which would be taken as a conversion if the message were used as a
    // format string.
    for (int type = 1; type <= 4; type++)
        TraceStartupDebugHandler(type, "skelpc.cpp(75): MESSAGE: x: 100% sure");
    ASSERT_EQ(Lines().size(), 8u);
    EXPECT_EQ(Lines()[6], "skelpc.cpp(75): MESSAGE: x: 100% sure");
    EXPECT_EQ(Lines()[7], "\n");
}

TEST_F(TraceTest, EngineMessagesAfterStartUpKeepOnlyAssertsAndErrors)
{
    TraceEngineDebugHandler(2, "error at default verbosity");
    EXPECT_EQ(Output(), "");  // level 0: hidden until "traceverbositylevel=1"

    // At verbosity 0 types 1 and 2 are printed, while 3 and 4 are dropped whatever the verbosity
    // would allow.
    gc_TraceSettings.m_Verbosity = 0;
    TraceEngineDebugHandler(1, "an assert");
    TraceEngineDebugHandler(2, "an error");
    TraceEngineDebugHandler(3, "a message");
    TraceEngineDebugHandler(4, "a trace");
    EXPECT_EQ(Output(), "an assert\nan error\n");

    Lines().clear();
    // Every channel but the engine's is on, so the error that printed a moment ago is now
    // filtered.
    gc_TraceSettings.m_ChannelMask = ~(unsigned int)TRACE_ENGINE;
    TraceEngineDebugHandler(2, "masked");
    EXPECT_EQ(Output(), "");
}

TEST(Profiler, MeasuresNestedMarksAndRefusesUnmatchedOnes)
{
    // The profiler's state is global, so it is cleared before the counts are checked and again at
    // the end, when 99 marks are still open.
    ProfileReset();
    EXPECT_EQ(ProfileMark("Net Update", 1), 0);
    EXPECT_EQ(ProfileMark("inner", 1), 0);
    EXPECT_EQ(ProfileMark("inner", 0), 0);
    EXPECT_EQ(ProfileMark("Net Update", 0), 0);
    CProfileFigures f = ProfileGetFigures();
    EXPECT_EQ(f.depth, 0);
    // A measurement is counted when a mark is closed, so the nested pair gives 2.
    EXPECT_EQ(f.count, 2);
    EXPECT_GE(f.last, 0.0);
    EXPECT_GE(f.total, f.last);
    EXPECT_LE(f.minimum, f.maximum);

    // An end without a start is refused and records nothing.
    SetTraceDebugOutput([](const char *) {});
    EXPECT_EQ(ProfileMark("x", 0), -1);
    EXPECT_EQ(ProfileGetFigures().count, 2);
    EXPECT_EQ(ProfileGetFigures().depth, 0);

    // The hundredth nested start is the last; an end still closes one.
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(ProfileMark("deep", 1), 0);
    // The refused start leaves the depth at 100, so it must not be matched with an end of its own.
    EXPECT_EQ(ProfileMark("deep", 1), -1);
    EXPECT_EQ(ProfileGetFigures().depth, 100);
    EXPECT_EQ(ProfileMark("deep", 0), 0);
    EXPECT_EQ(ProfileGetFigures().depth, 99);
    SetTraceDebugOutput(nullptr);
    ProfileReset();
}

} // namespace
