// WinMain from start to end: the start-up in its order with its lines, the
// main loop's timing and message handling under a fake clock and injected
// messages, the settings reaching the pads, the front-end scale, the failures
// of start-up, and the shutdown.
#include "FakeGameSavesHost.h"
#include "ShellFixture.h"

#include "com.h"
#include "GameRand.h"
#include "GameSaves.h"
#include "Onscreen.h"
#include "Pad.h"
#include "PcPlatform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

class WinMainTest : public ShellFixture {
protected:
    // A fresh host whose game closes the window at its first update, on fresh windows.
    void FreshHostClosingAtFirstUpdate()
    {
        // Replacing the host drops the events and callbacks of the previous run, so m_OnUpdate has
        // to be set after this line.
        m_Host = FakeShellHost();
        // The close is posted and not sent, so the update that asks for it finishes first and the
        // main loop then meets the message in its queue.
        m_Host.m_OnUpdate = [](FakeShellApp &, int count, float) {
            if (count == 1)
                PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
        };
        // Messages left over from an earlier run, a quit above all, must not reach the next run's
        // loop.
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
    }
};

// What the program writes to standard error while it lives (the file
// descriptor itself, so the sanitizers' and the stand-in's lines are in too).
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        // Text already buffered belongs to the real standard error, so it is flushed before the
        // descriptor changes its target.
        fflush(stderr);
        // Keeps a second descriptor for the original target, which Restore needs. If this or the
        // temporary file fails, nothing is redirected and Text returns what little it can: an
        // empty string when there is no file.
        m_Saved = dup(2);
        m_File = tmpfile();
        if (m_Saved >= 0 && m_File != nullptr)
            dup2(fileno(m_File), 2);
    }
    ~StandardErrorCapture()
    {
        // Standard error must point back at its old target before the file is closed. After a call
        // to Text this does nothing.
        Restore();
        if (m_File != nullptr)
            fclose(m_File);
    }
    // A copy would hold the same descriptor and FILE, and both destructors would close them.
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;
    // Everything written so far; the capture ends.
    std::string Text()
    {
        // Restoring first also flushes stderr into the file, so the text read below is complete.
        Restore();
        std::string text;
        if (m_File == nullptr)
            return text;
        // The duplicated descriptor shares its file position with m_File, which therefore stands
        // at the end of what was written.
        rewind(m_File);
        char buffer[512];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, m_File)) > 0;)
            text.append(buffer, n);
        return text;
    }

private:
    // Can be called more than once: m_Saved becomes -1 after the first restore, and later calls
    // return at once. The flush comes before dup2, or buffered text would land on the terminal and
    // not in the file.
    void Restore()
    {
        if (m_Saved < 0)
            return;
        fflush(stderr);
        dup2(m_Saved, 2);
        close(m_Saved);
        m_Saved = -1;
    }
    int m_Saved = -1;
    FILE *m_File = nullptr;
};

// Reads the counter that Win32TestAdvanceClock moves, taking one count as a microsecond: an
// advance of 250000 is 0.25 s.
uint64_t FakeMicroseconds()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (uint64_t)now.QuadPart;
}

} // namespace

TEST_F(WinMainTest, StartsEveryServiceInOrderAndShutsDown)
{
    int firstDraw = -1;
    m_Host.m_OnUpdate = [&](FakeShellApp &, int count, float) {
        if (count == 1) {
            // This draw can match the first one after GameSrand(kWallClock) below only if start-up
            // takes no random number between seeding and the first update.
            firstDraw = GameRand();
            PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
        }
    };
    // Switched on before Run, because the class and the window are made inside it.
    Win32TestRecordCalls(TRUE);
    EXPECT_EQ(0, Run(""));

    ExpectInOrder({"Valdrix (PC) - opened log file.\n", "Computer name: court\n",
                   "Enumerating installed video adapters:\n", "Checking for saves directory...\n",
                   "Going for RwInitialise...\n", "RwEngineInit...\n", "RwEngineStart...\n",
                   "Vellum is now initialised.\n", "gc_Sound.Initialize...\n", "psDisplaySplashScreen...\n",
                   "PCPrecacheSoundFX...\n", "InitializeKeyboard...\n", "InitializeJoystick...\n", "InitPads...\n",
                   "PC load configuration file...\n", "Getting Rw memory functions...\n", "Setting rwfree...\n",
                   "Deleting App...\n", "f-freeing #0: ", "SOUND_Shutdown...\n", "DestroyWindow...\n",
                   "Shutting down COM...\n", "Closing log file...\n", "valdrix_pc_court.log - 0 issue(s), 0 dilemma(s)\n"});
    EXPECT_FALSE(Contains("full screen was selected\n"));

    // The application is driven in this order, and the court's lights go before it.
    std::vector<std::string> expected = {"CreateTennisApp", "ParseCommandLine", "RwInitialise", "CommandLine ",
                                         "CameraSize null", "InitPads", "GetPad 0", "GetPad 1", "GetPad 2",
                                         "GetPad 3", "Update", "DestroyBallLights", "~App", "RwTerminate"};
    // The list is compared whole, so an extra update or a service called twice would fail as well
    // as a wrong order.
    EXPECT_EQ(expected, m_Host.m_Events);
    EXPECT_EQ(nullptr, App);

    // The random numbers were seeded with the wall clock.
    GameSrand((unsigned int)kWallClock);
    EXPECT_EQ(GameRand(), firstDraw);

    // The engine's frees after NullFree went in: one numbered line each, nothing given back.
    const std::string all = Output();
    // Counts the lines found so far, which is also the number the next one must carry, so a gap, a
    // repeat or a swap fails.
    int freed = 0;
    for (size_t at = all.find("f-freeing #"); at != std::string::npos; at = all.find("f-freeing #", at + 1)) {
        // The compared length is 11 for "f-freeing #", plus the digits, plus 2 for the colon and
        // blank. For number 12 that makes 15 characters, so "#1" cannot pass for "#12".
        EXPECT_EQ(0u, all.compare(at, 11 + std::to_string(freed).size() + 2,
                                  "f-freeing #" + std::to_string(freed) + ": "));
        freed++;
    }
    // Without this the loop would pass on a trace that holds no such line at all.
    EXPECT_GT(freed, 0);
    EXPECT_LT(all.find("Setting rwfree...\n"), all.find("f-freeing #0: "));

    // The window: made overlapped at 640 x 448, shown, framed anew.
    std::vector<std::string> calls;
    // The meaning of a[] depends on the call: a[0] is the style for CreateWindowEx but the show
    // command for ShowWindow. Calls of other kinds are skipped, so the list built here holds just
    // these four kinds in the order they came.
    for (const Win32TestWindowCall &call : Win32TestCalls()) {
        if (call.call == "RegisterClassEx") {
            EXPECT_EQ("RwAppClass", call.text);
            EXPECT_EQ(CS_BYTEALIGNWINDOW, call.a[1]);
        } else if (call.call == "CreateWindowEx") {
            EXPECT_EQ((long long)WS_OVERLAPPEDWINDOW, call.a[0]);
            EXPECT_EQ(640, call.a[2]);
            EXPECT_EQ(448, call.a[3]);
        } else if (call.call == "ShowWindow") {
            EXPECT_EQ(SW_SHOWNORMAL, call.a[0]);
        } else if (call.call == "SetWindowPos") {
            // Full screen the frame goes to the corner; a window stays where it opened.
            EXPECT_EQ(0, call.a[0]);
            EXPECT_EQ(0, call.a[1]);
            // SWP_FRAMECHANGED makes the system work out the frame again. In a window SWP_NOMOVE
            // is added, so the position of 0, 0 is ignored there.
            EXPECT_EQ(SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | (gc_Platform.IsFullScreen() ? 0 : SWP_NOMOVE),
                      call.a[4]);
        } else {
            continue;
        }
        calls.push_back(call.call);
    }
    EXPECT_EQ((std::vector<std::string>{"RegisterClassEx", "CreateWindowEx", "ShowWindow", "SetWindowPos"}), calls);

    // Every traced line also went to the computer's log, which is closed (the engine's
    // start-up banner is debugger output only).
    EXPECT_EQ(nullptr, LogFile);
    std::string traced = all;
    // The banner is 21 characters with its line break. Were it missing, find would return npos and
    // erase would throw, so the test also depends on its being traced.
    traced.erase(traced.find("Initializing Vellum:\n"), 21);
    EXPECT_EQ(traced, ReadFile("valdrix_pc_court.log"));
}

TEST_F(WinMainTest, MainLoopUpdatesAtMostSixtyTimesASecondMessagesFirst)
{
    struct Case {
        const char *name;
        WORD resume; // how the window is activated again
    };
    const Case cases[] = {{"activated", WA_ACTIVE}, {"activated by a click", WA_CLICKACTIVE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Update times and events pile up in the host, so each case needs a new one for its
        // indexes to start at 0.
        m_Host = FakeShellHost();
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        // With a fake clock the frame times depend on the test and not on the speed of the
        // machine, so they can be compared closely.
        Win32TestUseFakeClock(TRUE, 5000000);
        Gforeground = 1;
        GframeCount = 0;
        std::vector<uint64_t> at; // fake time of each update
        m_Host.m_OnUpdate = [&](FakeShellApp &, int count, float) {
            at.push_back(FakeMicroseconds());
            if (count == 1) {
                // Messages waiting go before the next update; then a long frame.
                PostMessageA(GmainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 448));
                PostMessageA(GmainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 448));
                // This quarter of a second passes inside the first update, so the second one must
                // be handed at least 0.25 s.
                Win32TestAdvanceClock(250000);
            } else if (count == 2) {
                // The first message puts the game in the background. The two moves and the
                // reactivation are then read there, and each brings one update of no time, which
                // gives the three "Update 0" events expected below.
                Win32TestInjectMessage(GmainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
                Win32TestInjectMessage(GmainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
                Win32TestInjectMessage(GmainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
                Win32TestInjectMessage(GmainWindow, WM_ACTIVATE, c.resume, 0);
            } else if (count == 4) {
                PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
            }
        };
        // In the background time passes without updates.
        m_Host.m_OnIdleUpdate = [] { Win32TestAdvanceClock(100000); };
        ASSERT_EQ(0, Run(""));

        // Asserted, not just expected, because the elements are read by index below.
        ASSERT_EQ(4u, m_Host.m_UpdateSeconds.size());
        // An update sees the count of frames finished before it, so GframeCount goes up after the
        // update: 0 to 3 inside the four updates, and 4 once the loop has ended.
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), m_Host.m_FrameCountAtUpdate);
        EXPECT_EQ(4, GframeCount);
        for (size_t i = 0; i < m_Host.m_UpdateSeconds.size(); i++) {
            EXPECT_GE(m_Host.m_UpdateSeconds[i], 0.016666668f) << "update " << i;
            if (i > 0) {
                EXPECT_NEAR((at[i] - at[i - 1]) / 1e6, m_Host.m_UpdateSeconds[i], 1e-5)
                    << "update " << i << " gets the time since the one before";
            }
        }
        // The limit is 1/60 s, about 16.667 ms, and 17 ms is the first whole millisecond beyond
        // it.
        EXPECT_NEAR(0.017, m_Host.m_UpdateSeconds[0], 1e-5) << "the first update as soon as 1/60 s has passed";
        EXPECT_GE(m_Host.m_UpdateSeconds[1], 0.25f) << "a long frame: nothing caps the time";
        EXPECT_GE(m_Host.m_UpdateSeconds[2], 0.3f) << "the time in the background is not lost";

        // Between the updates: the waiting messages first; in the background one
        // update of no time per message and nothing else.
        std::vector<std::string> between;
        int updates = 0;
        for (const std::string &e : m_Host.m_Events) {
            if (e == "Update")
                updates++;
            else if (updates == 1 || updates == 2)
                between.push_back(std::to_string(updates) + " " + e);
        }
        EXPECT_EQ((std::vector<std::string>{"1 CameraSize 640x448", "1 CameraSize 640x448", "2 Update 0",
                                            "2 Update 0", "2 Update 0"}),
                  between);
        EXPECT_EQ(1, Gforeground);
    }
}

TEST_F(WinMainTest, VerbosityOptionIsAppliedBeforeTheCommandLineIsSplit)
{
    struct Case {
        const char *commandLine;
        std::vector<std::string> words;
        bool loopLines; // the main loop's level-0 lines
    };
    // The words arrive in lower case and split at the equals sign. The option's 1 becomes level 0,
    // which lets the loop's lines through, while without the option they stay silent.
    const Case cases[] = {
        {"TraceVerbosityLevel=1 -Windowed", {"OSTELIN.EXE", "traceverbositylevel", "1", "-windowed"}, true},
        {"-windowed", {"OSTELIN.EXE", "-windowed"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commandLine);
        FreshHostClosingAtFirstUpdate();
        Lines().clear();
        ASSERT_EQ(0, Run(c.commandLine));
        EXPECT_EQ(c.words, m_Host.m_Words);
        EXPECT_EQ(c.loopLines, Contains("We have reached NonActive "));
        EXPECT_EQ(c.loopLines, Contains("We have finished Update!\n"));
        EXPECT_EQ(c.loopLines, Contains("traceverbositylevel=1 - Setting trace level to 0 (a bit verbose).\n"));
        EXPECT_TRUE(Contains("Display: the command line decided")) << "the display options reach the platform";
        // The level is global and survives the run. Left at 0 by the first case, it would make the
        // second one trace the loop lines it must not have.
        gc_TraceSettings.m_Verbosity = -1;
    }
}

TEST_F(WinMainTest, SavesFolderIsFoundOrMade)
{
    struct Case {
        const char *name;
        void (*prepare)();
        std::vector<std::string> lines;
        bool folderAfter;
    };
    // In the last case a plain file holds the name, so the folder is neither found nor can be
    // made. The run must still return 0, since the loss is limited to tournament mode.
    const Case cases[] = {
        {"present", [] { std::filesystem::create_directory("Saves"); }, {"Found it!\n"}, true},
        {"absent", [] {}, {"Didn't find it! Creating one...\n", "Ok.\n"}, true},
        {"blocked by a file",
         [] { std::ofstream("Saves") << "not a folder"; },
         {"Didn't find it! Creating one...\n", "Couldn't create saves directory! Tournament mode won't work.\n"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind: the folder made for "present" would otherwise
        // be found by "absent".
        std::filesystem::remove_all("Saves");
        c.prepare();
        FreshHostClosingAtFirstUpdate();
        Lines().clear();
        ASSERT_EQ(0, Run(""));
        // The case's own lines are placed between the check and the engine's start, so the folder
        // must be settled before RwInitialise is tried.
        std::vector<std::string> lines = {"Checking for saves directory...\n"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("Going for RwInitialise...\n");
        ExpectInOrder(lines);
        EXPECT_EQ(c.folderAfter, std::filesystem::is_directory("Saves"));
        // The path is made canonical because the current directory is reported with symbolic links
        // resolved, and the temporary folder's own path may contain some.
        EXPECT_EQ(std::filesystem::canonical(m_Folder.Path()), std::filesystem::current_path())
            << "the working directory is where it was";
        EXPECT_EQ(1, Count("Update")) << "start-up goes on";
    }
}

TEST_F(WinMainTest, StartUpFailuresEndWithOneLineAndAFailingStatus)
{
    const char *video = getenv("SDL_VIDEODRIVER");
    // Copied, because a later setenv may invalidate the pointer from getenv. After that, video
    // serves only to tell whether the variable was set.
    const std::string savedVideo = video != nullptr ? video : "";
    struct Case {
        const char *name;
        void (*prepare)(FakeShellHost &host);
        const char *commandLine;
        const char *line; // null: none
        // Whether the run came as far as the engine's start, which also means that its window had
        // been made.
        bool triedEngine;
        const char *why;     // the shell's line says this
        const char *refusal; // or the application refused with this line of its own
    };
    // What each failed run must have given back, whatever stage it reached.
    const auto expectGivenBack = [this](const Case &c) {
        EXPECT_EQ(nullptr, App);
        // When creation itself failed there was no application, so no destructor may be recorded.
        EXPECT_EQ(m_Host.m_FailCreate ? 0 : 1, Count("~App")) << "the application is deleted";
        EXPECT_EQ(nullptr, LogFile) << "the log is closed";
        EXPECT_EQ(0, GengineUp);
        // CoInitialize returns S_OK for the first initialisation on a thread and S_FALSE for a
        // repeated one, so a forgotten CoUninitialize in the shell would show here. The call below
        // balances this one.
        EXPECT_EQ(S_OK, CoInitialize(nullptr)) << "COM was given back";
        CoUninitialize();
        // Here the class belongs to the test, not to the shell, so the failed run must have left
        // it registered. It is removed now so that the next case can register its own.
        if (strcmp(c.name, "window class taken") == 0) {
            EXPECT_EQ(0, RegisterMainWindowClass(nullptr)) << "the other class stays";
            UnregisterClassA("RwAppClass", nullptr);
        } else {
            // Registering succeeds only when the name is free. The class is taken away again at
            // once, or the next run would find it in use.
            EXPECT_NE(0, RegisterMainWindowClass(nullptr)) << "the class was given back";
            EXPECT_TRUE(UnregisterMainWindowClass(nullptr));
        }
        if (c.triedEngine) {
            EXPECT_FALSE(IsWindow(GmainWindow)) << "the window is destroyed";
        }
        // An application that refuses has a running engine to end but no services yet. The branch
        // after it is reached by the keyboard case, which fails later, with the sound and the
        // lights already up.
        if (m_Host.m_StartFailure != nullptr) {
            EXPECT_EQ(1, Count("RwTerminate")) << "the engine is ended";
            EXPECT_EQ(0, Count("DestroyBallLights")) << "no service was started";
        } else if (Count("RwInitialise") == 1 && !m_Host.m_FailRwInitialise) {
            EXPECT_EQ(1, Count("RwTerminate")) << "the engine is ended";
            EXPECT_EQ(1, Count("DestroyBallLights"));
            EXPECT_TRUE(PcSoundDevice() == nullptr || PcSoundDevice()->DirectSound() == nullptr)
                << "the sound is shut down";
            EXPECT_EQ(nullptr, GetKeyboardDevice());
            EXPECT_FALSE(Contains("SAVEBINDINGSFILE()")) << "bindings never loaded are not saved over the player's";
        }
    };
    // The failures are spread over the stages of start-up, so each leaves a different amount to
    // give back. In each case either why or refusal is set, and the other is null.
    const Case cases[] = {
        {"no application", [](FakeShellHost &h) { h.m_FailCreate = true; }, "", nullptr, false,
         "the application could not be made", nullptr},
        {"window class taken",
         [](FakeShellHost &) {
             WNDCLASSEXA other{};
             other.cbSize = sizeof(other);
             other.lpfnWndProc = DefWindowProcA;
             other.lpszClassName = "RwAppClass";
             RegisterClassExA(&other);
         },
         "", nullptr, false, "the window's class could not be registered", nullptr},
        {"engine start-up", [](FakeShellHost &h) { h.m_FailRwInitialise = true; }, "",
         "RwInitialise crashed and burned. D'oh.\n", true, "the engine did not start", nullptr},
        {"application refuses", [](FakeShellHost &h) { h.m_StartFailure = "its data cannot be read."; }, "",
         "RwInitialise crashed and burned. D'oh.\n", true, nullptr, "Ostelin: its data cannot be read.\n"},
        {"no keyboard",
         [](FakeShellHost &) { DInputTestFail(DINPUT_TEST_CREATE_DEVICE, DINPUT_TEST_KEYBOARD, E_FAIL); },
         "traceverbositylevel=1", "Failed to initialize keyboard.\n", true, "the keyboard cannot be read", nullptr},
        // Last: SDL's video cannot start, so no window can be made.
        {"no window",
         [](FakeShellHost &) {
             setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
             // With virtual windows the creation would not need SDL's video and so would not fail.
             Win32TestCreateVirtualWindows(FALSE);
         },
         "", nullptr, false, "the window could not be opened", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_Host = FakeShellHost();
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        // Comes after the host is replaced and the windows are reset, both of which would undo
        // what the case prepares.
        c.prepare(m_Host);
        Lines().clear();
        // Opened just before the run, so nothing from the preparation is mixed into the text.
        StandardErrorCapture terminal;
        EXPECT_EQ(1, Run(c.commandLine)) << "a failing exit status";
        // The person at the terminal learns why, and where to read more, in one line.
        const std::string said = terminal.Text();
        // Tested before the line is put together, because why is null when the application gave
        // its own refusal.
        const std::string line = c.refusal != nullptr ? std::string(c.refusal)
                                                      : std::string("Ostelin: the game cannot start: ") + c.why +
                                                            " (the log valdrix_pc_court.log says more).\n";
        EXPECT_NE(std::string::npos, said.find(line)) << said;
        // The first and last places of the prefix agree when it occurs once. They would agree on
        // npos too, so the check above, that the line was found, is needed as well.
        EXPECT_EQ(said.find("Ostelin: "), said.rfind("Ostelin: ")) << "one line of the program's own:\n" << said;
        if (c.line != nullptr) {
            EXPECT_TRUE(Contains(c.line)) << Output();
        }
        EXPECT_EQ(c.triedEngine, Contains("Going for RwInitialise...\n"));
        EXPECT_EQ(0, Count("Update"));
        // This line belongs to the ordinary shutdown. A failed start deletes the application
        // without it, as the count of "~App" shows.
        EXPECT_FALSE(Contains("Deleting App...\n"));
        expectGivenBack(c);
        // The keyboard case raises the level through its command line, and its device failure is
        // injected globally; both are put back before the next case.
        gc_TraceSettings.m_Verbosity = -1;
        DInputTestReset();
    }
    // A variable that was not set before must be removed and not left empty, since SDL may treat
    // the two differently.
    if (video != nullptr)
        setenv("SDL_VIDEODRIVER", savedVideo.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

// A log that cannot be written (a folder holds its name) is said in one line:
// once the start has gone through, or inside the one line of a start that fails.
TEST_F(WinMainTest, AnUnwritableLogIsSaidInOneLine)
{
    struct Case {
        const char *name;
        void (*prepare)(FakeShellHost &host);
        int status;
        const char *line;
    };
    const Case cases[] = {
        {"the start goes through", [](FakeShellHost &) {}, 0,
         "Ostelin: cannot write the log valdrix_pc_court.log in this folder; the game goes on without it.\n"},
        {"the engine does not start", [](FakeShellHost &h) { h.m_FailRwInitialise = true; }, 1,
         "Ostelin: the game cannot start: the engine did not start (and the log valdrix_pc_court.log cannot be "
         "written in this folder).\n"},
        {"the application refuses", [](FakeShellHost &h) { h.m_StartFailure = "its data cannot be read."; }, 1,
         "Ostelin: its data cannot be read.\n"},
    };
    // A folder under the log's name makes opening it for writing fail whatever rights the user
    // running the tests has.
    std::filesystem::create_directory("valdrix_pc_court.log");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before prepare, because it replaces the host on which prepare sets its failure.
        FreshHostClosingAtFirstUpdate();
        c.prepare(m_Host);
        StandardErrorCapture terminal;
        EXPECT_EQ(c.status, Run(""));
        const std::string said = terminal.Text();
        EXPECT_NE(std::string::npos, said.find(c.line)) << said;
        EXPECT_EQ(said.find("Ostelin: "), said.rfind("Ostelin: ")) << "one line of the program's own:\n" << said;
    }
    // The folder is still empty, as nothing could be written under that name, so a plain remove is
    // enough.
    std::filesystem::remove("valdrix_pc_court.log");
}

TEST_F(WinMainTest, WithoutASoundDeviceTheMainLoopIsReached)
{
    // Sound is optional, unlike the keyboard, whose failure ends the start with status 1. Here the
    // run returns 0, and the sound's shutdown is still called.
    DSoundTestFailDeviceCreation(TRUE);
    EXPECT_EQ(0, Run(""));
    EXPECT_EQ(1, Count("Update"));
    EXPECT_TRUE(Contains("SOUND_Shutdown...\n"));
}

namespace {

// The saves' view of the application: its pads.
class PadsHost : public FakeGameSavesHost {
public:
    // Outside a run App is null and the pads stored here are used, with null for one switched off
    // in m_Pads. During a run the application's own pads are returned, so loaded settings land
    // where the game reads them.
    CPad *GetPad(int n) override { return App != nullptr ? App->GetPad(n) : m_Pads[n] ? &m_Stored[n] : nullptr; }
    bool m_Pads[4] = {true, true, true, true};
    CPad m_Stored[4];
};

} // namespace

TEST_F(WinMainTest, StoredSettingsReachAllFourPads)
{
    // The two patterns are complements, so each pad is seen both on and off and a default value
    // cannot pass. Neighbouring pads differ, which would show a mix-up between them.
    const std::vector<std::vector<bool>> patterns = {{true, false, true, false}, {false, true, false, true}};
    for (const std::vector<bool> &vibration : patterns) {
        PadsHost host;
        for (int n = 0; n < 4; n++)
            host.m_Stored[n].SetVibrationEnabled(vibration[n]);
        SetGameSavesHost(&host);
        // Saved while there is no application, so the values come from m_Stored. The run below
        // then has to load them into pads that have not seen them before.
        ASSERT_EQ(1, CGameSaves().SaveGameSettings(0));

        m_Host = FakeShellHost();
        std::vector<bool> seen;
        m_Host.m_OnUpdate = [&](FakeShellApp &app, int count, float) {
            // Each update adds four values, so comparing with a pattern of four also shows that
            // there was a single update.
            for (int n = 0; n < 4; n++)
                seen.push_back(app.m_Pads[n].IsVibrationEnabled());
            PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
        };
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        ASSERT_EQ(0, Run(""));
        EXPECT_EQ(vibration, seen);
        // The host is a local of this loop and must be withdrawn before it is destroyed.
        SetGameSavesHost(nullptr);
    }
}

TEST_F(WinMainTest, FullScreenFollowsTheDisplayChoice)
{
    struct Case {
        const char *name;
        ModeList modes;
        bool fullScreen;
        int height;
    };
    // The choice turns on an exclusive mode of 640 x 480: the first list offers only 800 x 600 as
    // exclusive, so the game stays in a window.
    const Case cases[] = {
        {"windowed", {Mode(1024, 768, 32, 0), Mode(800, 600, 32, kExclusive)}, false, 448},
        {"full screen 640 x 480", {Mode(1024, 768, 32, 0), Mode(640, 480, 32, kExclusive)}, true, 480},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ostelin::test::FakeDevice::Get().Reset();
        m_Displays = ScriptDisplays({c.modes});
        m_Host = FakeShellHost();
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        Lines().clear();
        // The window's state is copied during the update, because the window no longer exists once
        // Run has returned.
        LONG style = 0;
        int limits[4] = {};
        int cursor = 0;
        HCURSOR shape = nullptr;
        CFrontendScale scale{};
        m_Host.m_OnUpdate = [&](FakeShellApp &, int, float) {
            style = GetWindowLongA(GmainWindow, GWL_STYLE);
            Win32TestGetSizeLimits(GmainWindow, &limits[0], &limits[1], &limits[2], &limits[3]);
            cursor = Win32TestCursorCounter(&shape);
            scale = FrontendScale;
            PostMessageA(GmainWindow, WM_CLOSE, 0, 0);
        };
        ASSERT_EQ(0, Run(""));
        EXPECT_EQ(c.fullScreen, Contains("full screen was selected\n"));
        EXPECT_EQ(c.fullScreen, (style & WS_POPUP) != 0);
        EXPECT_EQ(c.fullScreen ? 0 : WS_OVERLAPPEDWINDOW, style & WS_OVERLAPPEDWINDOW);
        // The cursor shows while its counter is 0 or more, so a negative value means hidden.
        EXPECT_EQ(c.fullScreen, cursor < 0) << "the cursor is hidden in full screen";
        if (c.fullScreen) {
            EXPECT_EQ(nullptr, shape);
        }
        EXPECT_EQ(1.0f, scale.x);
        // The front end is laid out for 448 lines: 448 / 448 gives 1 in a window and 480 / 448
        // gives about 1.071 in full screen. The width is 640 both times, so x stays 1.
        EXPECT_EQ((float)c.height / 448.0f, scale.y);
        // The window can never grow past the game's size (the outer size of an overlapped
        // window round it, which a pop-up's client takes whole), nor shrink below it in full screen.
        RECT outer = {0, 0, 640, c.height};
        if (c.fullScreen)
            AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        EXPECT_EQ(outer.right - outer.left, limits[2]);
        EXPECT_EQ(outer.bottom - outer.top, limits[3]);
        if (c.fullScreen) {
            EXPECT_EQ(limits[2], limits[0]);
            EXPECT_EQ(limits[3], limits[1]);
        }
    }
}

TEST_F(WinMainTest, LogIsNamedAfterAtMostFifteenCharactersOfTheComputerName)
{
    // The name is cut after 15 characters, the most a NetBIOS computer name can have, which leaves
    // "a-very-long-hos".
    Win32TestSetComputerName("a-very-long-host-name.example");
    ASSERT_EQ(0, Run(""));
    EXPECT_TRUE(Contains("Computer name: a-very-long-hos\n"));
    EXPECT_TRUE(std::filesystem::exists("valdrix_pc_a-very-long-hos.log"));
    // The log's last line names the file written.
    const std::string log = ReadFile("valdrix_pc_a-very-long-hos.log");
    // The leading line break makes sure that this is a whole line of its own and not the tail of a
    // longer one.
    EXPECT_TRUE(log.ends_with("\nvaldrix_pc_a-very-long-hos.log - 0 issue(s), 0 dilemma(s)\n")) << log;
    // Counts every file with the log's prefix, so a second log under the uncut name would be
    // noticed.
    int logs = 0;
    for (const auto &entry : std::filesystem::directory_iterator("."))
        logs += entry.path().filename().string().rfind("valdrix_pc_", 0) == 0;
    EXPECT_EQ(1, logs);
}

TEST_F(WinMainTest, ClosingInTheBackgroundEndsTheProgram)
{
    m_Host.m_OnUpdate = [](FakeShellApp &, int count, float) {
        if (count == 1) {
            // The deactivation is read first, so the close is handled in the background. It
            // destroys the window and posts the quit message, which is read there too, and no
            // further real update may follow.
            Win32TestInjectMessage(GmainWindow, WM_ACTIVATE, WA_INACTIVE, 0);
            Win32TestInjectMessage(GmainWindow, WM_CLOSE, 0, 0);
        }
    };
    ASSERT_EQ(0, Run(""));
    EXPECT_EQ(1, Count("Update"));
    EXPECT_EQ(2, Count("Update 0")) << "one for the close message, one for the quit message";
    EXPECT_TRUE(Contains("valdrix_pc_court.log - 0 issue(s), 0 dilemma(s)\n"));
}

TEST_F(WinMainTest, RunsTwiceInOneProcess)
{
    // Each run closes its window at its first update.
    m_Host.m_OnUpdate = [](FakeShellApp &, int, float) { PostMessageA(GmainWindow, WM_CLOSE, 0, 0); };
    // The host is kept, so its events add up and the counts must equal the run's number. The trace
    // is cleared each time, so the log's closing line has to come from the current run.
    for (int run = 1; run <= 2; run++) {
        SCOPED_TRACE(run);
        Lines().clear();
        ASSERT_EQ(0, Run(""));
        EXPECT_EQ(run, Count("Update")) << "the run reached its main loop";
        EXPECT_EQ(run, Count("~App"));
        EXPECT_TRUE(Contains("valdrix_pc_court.log - 0 issue(s), 0 dilemma(s)\n"));
        EXPECT_EQ(nullptr, App);
        EXPECT_EQ(nullptr, LogFile);
    }
    EXPECT_NE(0, RegisterMainWindowClass(nullptr)) << "the class was given back";
    EXPECT_TRUE(UnregisterMainWindowClass(nullptr));
    // S_OK, and not S_FALSE, shows that neither run left COM initialised on this thread.
    EXPECT_EQ(S_OK, CoInitialize(nullptr)) << "COM was given back";
    CoUninitialize();
}
