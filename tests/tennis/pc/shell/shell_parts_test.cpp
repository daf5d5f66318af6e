// The shell's parts on their own: the main window's procedure and size
// limits, the command-line split, and the start-up report with injected
// machine records.
#include "Shell.h"

#include "FakeShellApp.h"
#include "PcPlatform.h"
#include "ShellGlobals.h"
#include "TraceCapture.h"
#include "d3d8_testctl.h"
#include "win32_testctl.h"

#include <regex>
#include <string>
#include <vector>

namespace {

// Gives each test a main window made by the shell's own functions, with the fake application
// behind it. The window procedure reaches that application through the global App, and what it
// asks for is recorded in m_Host.m_Events.
class ShellWindowTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        // The fixture owns the application and App merely borrows it, so TearDown has to clear App
        // as well as delete m_App. The cast holds because FakeShellHost makes a FakeShellApp.
        m_App = static_cast<FakeShellApp *>(m_Host.CreateTennisApp());
        App = m_App;
        Gforeground = 1;
        GaltPressed = 0;
        GengineUp = 0;
        // The class has to exist before a window can be made from it. Googletest runs TearDown
        // even after a failed assertion here, which is why m_App and m_Window start as null.
        ASSERT_NE(0, RegisterMainWindowClass(nullptr));
        m_Window = CreateMainWindow(nullptr);
        ASSERT_NE(nullptr, m_Window);
    }
    void TearDown() override
    {
        // The window goes first, while App still points at a live application, because destroying
        // a window can send it messages. App is then cleared before the object behind it is
        // deleted.
        DestroyWindow(m_Window);
        App = nullptr;
        delete m_App;
        Gforeground = 1;
        GaltPressed = 0;
        Win32TestResetMessages();
        TraceCapture::TearDown();
    }

    // The host outlives the application: TearDown deletes m_App before the fixture's members are
    // destroyed.
    FakeShellHost m_Host;
    FakeShellApp *m_App = nullptr;
    HWND m_Window = nullptr;
};

} // namespace

TEST_F(ShellWindowTest, WindowIsMadeAtTheApplicationsSize)
{
    // Recording starts after SetUp has made its own window, so the creation checked below is that
    // of the second window.
    Win32TestRecordCalls(TRUE);
    HWND second = CreateMainWindow(nullptr);
    ASSERT_NE(nullptr, second);
    RECT client;
    GetClientRect(second, &client);
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(448, client.bottom);
    // Guards against an empty pass: without a recorded CreateWindowEx the expectations inside the
    // loop would never run.
    bool made = false;
    for (const Win32TestWindowCall &call : Win32TestCalls())
        if (call.call == "CreateWindowEx") {
            made = true;
            EXPECT_EQ("Valdrix (PC)", call.text);
            EXPECT_EQ((long long)WS_OVERLAPPEDWINDOW, call.a[0]);
            EXPECT_EQ(0, call.a[1]);
        }
    EXPECT_TRUE(made);
    DestroyWindow(second);
    EXPECT_EQ(0, RegisterMainWindowClass(nullptr)) << "the class name is taken";
}

// A result of 1 means that the window procedure refused the command itself, and 0 that it let the
// command through. The window must survive the whole table, the close command included.
TEST_F(ShellWindowTest, SystemCommandsThatWouldMoveOrHideTheGameAreRefused)
{
    struct Case {
        WPARAM command;
        LRESULT result;
    };
    const Case cases[] = {
        {SC_SIZE, 1}, {SC_MOVE, 1}, {SC_MAXIMIZE, 1}, {SC_KEYMENU, 1},
        {SC_SCREENSAVE, 1}, {SC_MONITORPOWER, 1}, {SC_CLOSE, 0}, {0xF020 /* minimise */, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, SendMessageA(m_Window, WM_SYSCOMMAND, c.command, 0)) << std::hex << c.command;
    EXPECT_TRUE(IsWindow(m_Window));
}

TEST_F(ShellWindowTest, ActivationKeepsTheForegroundFlag)
{
    struct Case {
        const char *name;
        WORD kind;
        int altBefore;
        int foreground, altAfter;
        // Whether the trace line is expected: it appears when an activation finds GaltPressed set,
        // and a plain activation stays silent.
        bool line;
    };
    const Case cases[] = {
        {"deactivated", WA_INACTIVE, 1, 0, 1, false},
        {"activated", WA_ACTIVE, 0, 1, 0, false},
        {"activated after Alt", WA_ACTIVE, 1, 1, 0, true},
        {"activated by a click", WA_CLICKACTIVE, 1, 1, 0, true},
    };
    // At level 0 the activation line gets through to the capture; otherwise its absence in the
    // quiet cases would prove nothing.
    SetTraceVerbosity(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Lines().clear();
        // The flag starts at the opposite of the expected value, so a handler that did nothing
        // would fail. "activated after Alt" goes from foreground 0 and Alt 1 to foreground 1 and
        // Alt 0, while a deactivation leaves Alt at 1.
        Gforeground = c.kind == WA_INACTIVE ? 1 : 0;
        GaltPressed = c.altBefore;
        EXPECT_EQ(0, SendMessageA(m_Window, WM_ACTIVATE, c.kind, 0));
        EXPECT_EQ(c.foreground, Gforeground);
        EXPECT_EQ(c.altAfter, GaltPressed);
        EXPECT_EQ(c.line, Contains("WM_ACTIVATE Set Foreground to true!\n"));
    }
}

TEST_F(ShellWindowTest, SystemKeysAreSwallowedAndCloseQuits)
{
    SetTraceVerbosity(0);
    // The default handling of Alt+F4 would close the window. A result of 0 with the window still
    // there shows that the key stopped in the shell's procedure, which only notes it in
    // GaltPressed.
    EXPECT_EQ(0, SendMessageA(m_Window, WM_SYSKEYDOWN, VK_F4, 0)) << "Alt+F4";
    EXPECT_EQ(1, GaltPressed);
    EXPECT_TRUE(Contains("PEEK: Foreground = 1\n"));
    EXPECT_TRUE(IsWindow(m_Window));

    EXPECT_EQ(0, SendMessageA(m_Window, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(m_Window));
    MSG msg;
    // WM_QUIT belongs to the thread and not to a window, so the filter is null. It must be the
    // first message waiting, and its wParam of 0 becomes the program's exit status.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ((UINT)WM_QUIT, msg.message);
    EXPECT_EQ(0u, msg.wParam);
}

TEST_F(ShellWindowTest, SizeReachesTheApplicationOnlyOnceTheEngineIsUp)
{
    // With GengineUp at 0 this size must be dropped. Comparing the whole event list below shows
    // that 320x200 left no trace and that 800x600 arrived once.
    SendMessageA(m_Window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200));
    GengineUp = 1;
    SendMessageA(m_Window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    // Cleared before TearDown destroys the window, so that a late size message is not passed on as
    // if the engine were running.
    GengineUp = 0;
    EXPECT_EQ((std::vector<std::string>{"CreateTennisApp", "CameraSize 800x600"}), m_Host.m_Events);
}

TEST_F(ShellWindowTest, WindowSizeIsLimitedToTheApplicationsSize)
{
    // Windowed: at most the application's size, no lower limit.
    MINMAXINFO info{};
    // The structure starts zeroed, so the minimum of 0 checked below means that the function set
    // no lower limit.
    LimitWindowSize(&info);
    RECT outer = {0, 0, 640, 448};
    // MINMAXINFO speaks of the outer window, frame and caption included, so the 640 x 448 client
    // area is widened in the same way before comparing. FALSE says that there is no menu.
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(outer.right - outer.left, info.ptMaxSize.x);
    EXPECT_EQ(outer.bottom - outer.top, info.ptMaxSize.y);
    EXPECT_EQ(info.ptMaxSize.x, info.ptMaxTrackSize.x);
    EXPECT_EQ(info.ptMaxSize.y, info.ptMaxTrackSize.y);
    EXPECT_EQ(0, info.ptMinTrackSize.x);
    int minW, minH, maxW, maxH;
    // These limits are given for the client area, hence a plain 640 x 448 here against the larger
    // outer size above.
    ASSERT_TRUE(Win32TestGetSizeLimits(m_Window, &minW, &minH, &maxW, &maxH));
    EXPECT_EQ(640, maxW) << "asked while the window was made";
    EXPECT_EQ(448, maxH);
    // Null must be tolerated; there is no result to check, so returning without a crash is the
    // whole test.
    LimitWindowSize(nullptr);
}

// The program's name comes first even for an empty line, and a run of separators yields no empty
// words: ",,=a==b, " gives just "a" and "b".
TEST(SplitCommandLine, SplitsAtBlanksEqualsAndCommas)
{
    struct Case {
        const char *text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {"OSTELIN.EXE"}},
        {"   ", {"OSTELIN.EXE"}},
        {"-log out.txt", {"OSTELIN.EXE", "-log", "out.txt"}},
        {"traceverbositylevel=2,-frontend  -splash", {"OSTELIN.EXE", "traceverbositylevel", "2", "-frontend", "-splash"}},
        {",,=a==b, ", {"OSTELIN.EXE", "a", "b"}},
    };
    for (const Case &c : cases) {
        // The words are recorded in the host by way of App, so each case needs its own host and an
        // application in place before the split.
        FakeShellHost host;
        App = host.CreateTennisApp();
        // SplitCommandLine takes a writable buffer, which a string literal is not, so the text is
        // copied first.
        std::string text = c.text;
        SplitCommandLine(text.data());
        EXPECT_EQ(c.words, host.m_Words) << c.text;
        delete App;
        App = nullptr;
    }
}

TEST_F(ShellWindowTest, WordsPastTheTableAreDroppedAndTraced)
{
    std::string text;
    std::vector<std::string> expected = {"OSTELIN.EXE"};
    // Of 34 words the first 31 fit behind the program's name, which makes 32 entries in all. w32,
    // w33 and w34 are left out, each with a trace line of its own.
    for (int i = 1; i <= 34; i++) {
        text += "w" + std::to_string(i) + " ";
        if (i <= 31)
            expected.push_back("w" + std::to_string(i));
    }
    SplitCommandLine(text.data());
    EXPECT_EQ(expected, m_Host.m_Words);
    for (const char *dropped : {"w32", "w33", "w34"})
        EXPECT_TRUE(Contains(std::string("SplitCommandLine: more than 31 words; dropping \"") + dropped + "\"\n"))
            << Output();
}

namespace {

// The version, CPU and adapter records injected by these tests are global, so they are put back
// after each test; otherwise a later report would describe the wrong machine.
class ShellReportTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        D3D8TestReset();
    }
    void TearDown() override
    {
        Win32TestRestore();
        Win32TestSetComponentMissing("GetDiskFreeSpaceExA", FALSE);
        D3D8TestReset();
        TraceCapture::TearDown();
    }
};

// Case::line is an index into this table, so the order matters. No entry may be contained in
// another, because the test looks for each as a substring and expects the rest to be absent.
const char *const kVersionLines[] = {
    "Windows 95 detected - the game may not run on this OS!\n",
    "Windows 98 detected\n",
    "Windows Me detected\n",
    "Unknown version of Windows detected - the game may not run on this OS!\n",
    "Windows NT 3.x detected - this is not going to work!\n",
    "Windows NT 4.0 detected - this is not going to work!\n",
    "Windows 2000 detected\n",
    "Windows XP or newer detected\n",
    "Some fancy future version of Windows detected. Nice!",
    ("Some super fancy far-in-the-distant-future version of Windows detected.\n\t\t\t\tNice! When this text was "
     "written, Windows XP was still all new and shiny.\n"),
    "Some utterly unknown version of Windows detected. This must be, like, years in the future.\n",
};

} // namespace

TEST_F(ShellReportTest, EveryWindowsVersionHasItsLine)
{
    struct Case {
        DWORD platform, major, minor;
        int line; // index in kVersionLines, -1 for none
    };
    // The rows sit on the edges of the choice: 4.50 lies between known versions and gets no line,
    // 5.2 and 6.0 fall in different "future" lines, and a platform that is neither Windows 9x nor
    // NT gets the last line whatever its version.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0},  {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 2}, {VER_PLATFORM_WIN32_WINDOWS, 4, 50, -1},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 3},  {VER_PLATFORM_WIN32_NT, 3, 51, 4},
        {VER_PLATFORM_WIN32_NT, 4, 0, 5},       {VER_PLATFORM_WIN32_NT, 5, 0, 6},
        {VER_PLATFORM_WIN32_NT, 5, 1, 7},       {VER_PLATFORM_WIN32_NT, 5, 2, 8},
        {VER_PLATFORM_WIN32_NT, 6, 0, 9},       {VER_PLATFORM_WIN32s, 3, 1, 10},
        {VER_PLATFORM_OSTELIN_LINUX, 6, 1, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.major << "." << c.minor);
        OSVERSIONINFOEXA record{};
        record.dwPlatformId = c.platform;
        record.dwMajorVersion = c.major;
        record.dwMinorVersion = c.minor;
        record.dwBuildNumber = 2600;
        snprintf(record.szCSDVersion, sizeof(record.szCSDVersion), "Service Pack 1");
        Win32TestSetVersion(&record, TRUE);
        // The report of the previous row would otherwise still be there, and its version line
        // would be found as well.
        Lines().clear();
        WriteStartupReport("court");
        // Checking the whole table, not just the expected entry, shows that exactly one line was
        // written, or none for -1.
        for (int i = 0; i < (int)std::size(kVersionLines); i++)
            EXPECT_EQ(i == c.line, Contains(kVersionLines[i])) << kVersionLines[i];
        EXPECT_TRUE(Contains("Service pack or OSR: Service Pack 1\nBuild number: 2600 or 0xa28\n"));
    }
}

TEST_F(ShellReportTest, ReportLinesComeInOrder)
{
    // The signature packs its fields in groups of four bits: in 0x6A5 the lowest digit 5 is the
    // stepping, A (10) the model and 6 the family.
    Win32TestCpuidLeaf leaf{1, 0x000006A5, 0, 0, 0}; // family 6, model 10, stepping 5
    Win32TestSetCpuid(TRUE, &leaf, 1);
    D3D8TestConfig &config = D3D8TestGetConfig();
    config.adapters.push_back(D3D8TestMakeAdapter(D3D8TEST_PROFILE_MINIMAL));
    config.adapters[1].driver = "second.drv";
    // Each half holds two 16-bit numbers, the upper one first. The report must split them into
    // Product 6 and Version 14 here, then SubVersion 10 and Build 4523 from the low part.
    config.adapters[1].driverVersion.u.HighPart = (6 << 16) | 14;
    config.adapters[1].driverVersion.u.LowPart = (10 << 16) | 4523;
    WriteStartupReport("court");
    const std::string stars(61, '*');
    const std::vector<std::string> lines = Lines();
    std::vector<std::string> expected = {
        "Valdrix (PC) - opened log file.\n", "TENNIS_PC_VERSION: KWM2002PC-1.0.200-EU-FULL    TENNIS_BUILD_DATE: ",
        "Computer name: court\n", "The current local date and time are: ", "Windows XP or newer detected\n",
        "Service pack or OSR: Linux ", "Build number: 2600 or 0xa28\n", "Processor: Level 6, Model 10, Stepping 5\n",
        "Querying global memory status...\n", "Memory load: ", "Total physical memory: ",
        "Available physical memory: ", "Total page file: ", "Available page file: ", "Total virtual: ",
        "Available virtual: ", "Memory status dump complete.\n",
        "Disk space on drive where current directory (game data) is: ", "Enumerating installed video adapters:\n",
        "Adapter #0:\n", "Driver: ", "Description: ", "Product: ", "Version: ", "SubVersion: ", "Build: ",
        "VendorId: ", "DeviceId: ", "SubSysId: ", "Revision: ", "Driver is WHQL digitally signed.\n",
        stars + "\n", "Adapter #1:\n", "Driver: second.drv\n", "Description: ", "Product: 6\n", "Version: 14\n",
        "SubVersion: 10\n", "Build: 4523\n", "VendorId: ", "DeviceId: ", "SubSysId: ", "Revision: ",
        "Driver is WHQL digitally signed.\n", stars + "\n",
    };
    // Stops the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(expected.size(), lines.size()) << Output();
    // Only the start of each line is compared, so values that depend on the machine, such as
    // memory sizes and dates, can be left out of the list.
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(0u, lines[i].find(expected[i])) << "line " << i << ": " << lines[i];
    // The report's translation unit may have been compiled on another day than this one (a build
    // across midnight, a cached object), so the stamp is checked for its form, not against __DATE__.
    EXPECT_TRUE(std::regex_search(lines[1], std::regex("TENNIS_BUILD_DATE: [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} "
                                                       "[0-9]{2}:[0-9]{2}:[0-9]{2}\n$")))
        << lines[1];
    EXPECT_EQ('\n', lines[3].back()) << "the time's own line break ends the line";
}

TEST_F(ShellReportTest, MissingDiskFunctionAndDirect3DHaveTheirLines)
{
    // The two failures are independent. The adapter list comes after the disk line in the report,
    // so finding the Direct3D message also shows that the report went on past the missing
    // function.
    Win32TestSetComponentMissing("GetDiskFreeSpaceExA", TRUE);
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_OBJECT, E_FAIL);
    WriteStartupReport("court");
    EXPECT_TRUE(Contains("GetDiskFreeSpaceExA isn't present in Kernel32 - we must be running on an original Win95 "
                         "system or something!\n"));
    EXPECT_FALSE(Contains("Disk space on drive"));
    EXPECT_TRUE(Contains("D3D object creation failed for device enumeration - we probably don't have DX8.1 "
                         "installed.\nAs long as we have at least 8.0 (check above), everything else should be "
                         "okay.\n"));
    EXPECT_FALSE(Contains("Enumerating installed video adapters:\n"));
}
