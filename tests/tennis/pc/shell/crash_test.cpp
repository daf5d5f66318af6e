// The crash handlers and the global objects' order, each in a forked child so
// that the process under test can end as the program would: exit code 255
// after the crash lines (and one line on standard error), the engine
// terminated when it was up, a second fault ending without exit handlers, a
// third at once; and the global objects built in their order and destroyed
// in the reverse order at exit.
#include "FakeDisplayModes.h"
#include "FakeShellApp.h"
#include "GlobalOrder.h"
#include "PcPlatform.h"
#include "AppGlobals.h"
#include "Shell.h"
#include "ShellGlobals.h"
#include "TempFolder.h"
#include "trace.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CRASH_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRASH_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif
#ifdef CRASH_TEST_SANITIZED_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// The write end of the pipe on which a child started with a limit says it
// crashes now; -1 in a child without one.
int s_CrashSaid = -1;

// The child's fault: said to the parent first, so that a limit counts the
// crash's handling only, not the child's start.
void Crash(int signal)
{
    if (s_CrashSaid >= 0)
        (void)!write(s_CrashSaid, "c", 1);
    raise(signal);
}

// Runs body in a child process; its exit code, or -1 when it did not exit.
// With a limit, a child still running limitSeconds after its Crash is killed
// and gives -2.
int InChild(const std::function<void()> &body, int limitSeconds = 0)
{
    int said[2] = {-1, -1};
    if (limitSeconds > 0 && pipe(said) != 0)
        return -1;
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (said[0] >= 0)
            close(said[0]);
        s_CrashSaid = said[1];
        body();
        _exit(99);
    }
    int status = 0;
    if (limitSeconds > 0) {
        close(said[1]);
        char byte;
        const bool crashed = child > 0 && read(said[0], &byte, 1) == 1;
        close(said[0]);
        const timespec pause = {0, 10 * 1000 * 1000};
        for (int waited = 0; crashed && waited < limitSeconds * 100; waited++) {
            const pid_t ended = waitpid(child, &status, WNOHANG);
            if (ended == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (ended < 0)
                return -1;
            nanosleep(&pause, nullptr);
        }
        if (crashed) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -2;
        }
    }
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string ReadFile(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

const char *s_ExitMarker = nullptr;
void WriteExitMarker()
{
    if (FILE *f = fopen(s_ExitMarker, "w"))
        fclose(f);
}

void Quiet(const char *) {}

// The debugger output of a child whose second crash handler faults too: the
// line comes here before it reaches the log.
void FaultOnTheSecondHandlersSecondLine(const char *text)
{
    if (strstr(text, "We must have crashed") != nullptr)
        raise(SIGSEGV);
}

// The child's start: the log open, the marker for exit handlers, the handler installed.
void PrepareCrash(const TempFolder &folder)
{
    SetTraceDebugOutput(Quiet);
    FILE *terminal = freopen((folder / "stderr.txt").c_str(), "w", stderr);
    (void)terminal;
    LogFile = fopen((folder / "crash.log").c_str(), "w");
    snprintf(GlogName, sizeof(GlogName), "crash.log");
    static std::string marker;
    marker = folder / "exit-handlers-ran";
    s_ExitMarker = marker.c_str();
    atexit(WriteExitMarker);
    InstallCrashHandler(CrashHandler);
}

// The child's engine: the recording application started on the fake device.
void StartEngine(FakeShellHost &host)
{
    ostelin::test::FakeDevice::Get().Reset();
    ScriptDisplays({{Mode(1024, 768, 32, 0)}});
    Win32TestCreateVirtualWindows(TRUE);
    HWND window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW, 0);
    gc_Platform.SetMainWindow(window);
    App = host.CreateTennisApp();
    App->SetPlatform(&gc_Platform);
    if (!App->RwInitialise(window))
        _exit(98);
    GengineUp = 1;
}

} // namespace

TEST(CrashHandler, EndsWithTheCrashLinesAndCode255)
{
    struct Case {
        const char *name;
        bool engineUp;
        bool faultWhileTerminating;
        bool faultInSecondHandler; // as it writes its second line
        std::vector<std::string> lines; // in order, each once
        std::vector<std::string> absent;
        bool exitHandlersRun;
    };
    const std::string died = "DIED!! GOING TO CRASH!! ARRRGGHH!! IN CRASHHANDLER!!  (v2)    sig = 11\n";
    // The last line names the log written.
    const std::string closing = "crash.log - many issues, many dilemmas\n";
    const Case cases[] = {
        {"engine not running", false, false, false, {died, "Bailing out now...\n", closing},
         {"Terminated Vellum okay.\n"}, true},
        {"engine running", true, false, false, {died, "Terminated Vellum okay.\n", "Bailing out now...\n", closing},
         {}, true},
        {"fault while terminating the engine", true, true, false,
         {died, "IN CRASHHANDLER2!!\t\tsig = 11\n", "We must have crashed trying to terminate Vellum.\n",
          "Bailing out now...\n", closing},
         {"Terminated Vellum okay.\n"}, false},
        // The third fault ends the process where it comes: the second
        // handler's line written, nothing after it.
        {"fault inside the second handler", true, true, true, {died, "IN CRASHHANDLER2!!\t\tsig = 11\n"},
         {"Terminated Vellum okay.\n", "We must have crashed", "Bailing out now...\n", closing}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const int code = InChild([&] {
            PrepareCrash(folder);
            FakeShellHost host;
            if (c.faultWhileTerminating)
                host.m_OnTerminate = [] { raise(SIGSEGV); };
            if (c.faultInSecondHandler)
                SetTraceDebugOutput(FaultOnTheSecondHandlersSecondLine);
            if (c.engineUp)
                StartEngine(host);
            raise(SIGSEGV);
        });
        EXPECT_EQ(255, code);
        const std::string log = ReadFile(folder / "crash.log");
        size_t at = 0;
        for (const std::string &line : c.lines) {
            const size_t found = log.find(line, at);
            ASSERT_NE(std::string::npos, found) << "\"" << line << "\" missing or out of order in:\n" << log;
            EXPECT_EQ(std::string::npos, log.find(line, found + 1)) << "\"" << line << "\" twice in:\n" << log;
            at = found + line.size();
        }
        for (const std::string &line : c.absent)
            EXPECT_EQ(std::string::npos, log.find(line)) << line;
        EXPECT_EQ(c.exitHandlersRun, access((folder / "exit-handlers-ran").c_str(), F_OK) == 0);
        // The terminal learns of it in one line, whatever the debugger output does.
        EXPECT_NE(std::string::npos,
                  ReadFile(folder / "stderr.txt").find("Ostelin: the game crashed (signal 11); the log crash.log says more.\n"));
    }
}

// Every fatal signal of a fault ends as a segmentation fault does: the line on
// the terminal, the crash lines closing the log, exit code 255; and a second
// fault of any kind while the engine is being terminated reaches the second handler.
TEST(CrashHandler, EveryFatalSignalEndsTheSameWay)
{
    struct Case {
        int signal;
        int whileTerminating; // 0: none
        bool log = true;      // false: the log could not be written
    };
    const Case cases[] = {
        {SIGABRT, 0}, {SIGBUS, 0}, {SIGFPE, 0},       {SIGILL, 0},      {SIGSEGV, 0},
        {SIGTRAP, 0}, {SIGSYS, 0}, {SIGBUS, SIGABRT}, {SIGFPE, SIGILL}, {SIGABRT, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.whileTerminating != 0 ? " then a second fault" : "") +
                     (c.log ? "" : " without a log"));
        TempFolder folder;
        const int code = InChild([&] {
            PrepareCrash(folder);
            if (!c.log) {
                fclose(LogFile);
                LogFile = nullptr;
            }
            FakeShellHost host;
            if (c.whileTerminating != 0) {
                const int second = c.whileTerminating;
                host.m_OnTerminate = [second] { raise(second); };
                StartEngine(host);
            }
            raise(c.signal);
        });
        EXPECT_EQ(255, code);
        const std::string number = std::to_string(c.signal);
        std::string terminal = ReadFile(folder / "stderr.txt");
        terminal = terminal.substr(0, terminal.find("\n====="));
        if (!c.log) {
            EXPECT_EQ("Ostelin: the game crashed (signal " + number + "); no log could be written.\n", terminal);
            continue;
        }
        const std::string log = ReadFile(folder / "crash.log");
        EXPECT_NE(std::string::npos,
                  log.find("DIED!! GOING TO CRASH!! ARRRGGHH!! IN CRASHHANDLER!!  (v2)    sig = " + number + "\n"))
            << log;
        if (c.whileTerminating != 0)
            EXPECT_NE(std::string::npos,
                      log.find("IN CRASHHANDLER2!!\t\tsig = " + std::to_string(c.whileTerminating) + "\n"))
                << log;
        EXPECT_TRUE(log.ends_with("Bailing out now...\ncrash.log - many issues, many dilemmas\n")) << log;
        EXPECT_EQ("Ostelin: the game crashed (signal " + number + "); the log crash.log says more.\n", terminal);
    }
}

namespace {

// A thread of the child that takes what the case says and keeps it: the
// crash then comes while it is held.
volatile bool s_Holding = false;

void *HoldTheLogLock(void *)
{
    flockfile(LogFile);
    s_Holding = true;
    for (;;)
        pause();
}

#ifdef CRASH_TEST_SANITIZED_ALLOCATOR
// Once set, every free waits inside the allocator for ever, as it does on an
// allocator lock the crash left held.
volatile bool s_AllocatorStuck = false;

void FreeThatNeverReturns(const volatile void *)
{
    while (s_AllocatorStuck)
        pause();
}

void AnyMalloc(const volatile void *, size_t) {}

void *StickInTheAllocator(void *)
{
    void *volatile block = malloc(16);
    s_AllocatorStuck = true;
    s_Holding = true;
    free(block);
    return nullptr;
}
#endif

void StartHolder(void *(*hold)(void *))
{
    pthread_t holder;
    if (pthread_create(&holder, nullptr, hold, nullptr) != 0)
        _exit(97);
    const timespec pause = {0, 1000 * 1000};
    while (!s_Holding)
        nanosleep(&pause, nullptr);
}

} // namespace

// An abort while a lock the handling needs is held by another thread: the
// log's stream (the handler's lines wait on it) or the allocator (an abort of
// the heap checks comes while the allocator's lock is taken; the teardown's
// frees wait on it). The handling is cut short within a few seconds of the
// crash: the terminal's line and exit code 255, whether the engine runs or
// not. The guard is 2 s; the limit leaves the stopped child time to be run.
TEST(CrashHandler, EndsWhenTheHandlingWaitsOnAHeldLock)
{
    constexpr int kHandlingSeconds = 6;
    struct Case {
        const char *name;
        void *(*hold)(void *);
        bool engineUp;
    };
    std::vector<Case> cases = {{"the log's lock", HoldTheLogLock, false}, {"the log's lock", HoldTheLogLock, true}};
#ifdef CRASH_TEST_SANITIZED_ALLOCATOR
    cases.push_back({"the allocator", StickInTheAllocator, false});
    cases.push_back({"the allocator", StickInTheAllocator, true});
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.engineUp ? ", engine running" : ""));
        TempFolder folder;
        const int code = InChild(
            [&] {
                PrepareCrash(folder);
#ifdef CRASH_TEST_SANITIZED_ALLOCATOR
                if (__sanitizer_install_malloc_and_free_hooks(AnyMalloc, FreeThatNeverReturns) == 0)
                    _exit(96);
#endif
                FakeShellHost host;
                if (c.engineUp)
                    StartEngine(host);
                StartHolder(c.hold);
                Crash(SIGABRT);
            },
            kHandlingSeconds);
        EXPECT_EQ(255, code) << (code == -2 ? "still running: the guard does not end the handling" : "");
        EXPECT_NE(std::string::npos, ReadFile(folder / "stderr.txt")
                                         .find("Ostelin: the game crashed (signal 6); the log crash.log says more.\n"));
    }
}

namespace {

// Built before every global object and so destroyed after all of them: hands
// the witnesses' whole record to the parent through a pipe.
int s_OrderPipe = -1;
struct COrderDump {
    ~COrderDump()
    {
        if (s_OrderPipe < 0)
            return;
        const int count = GlobalWitnessEventCount();
        ssize_t written = write(s_OrderPipe, GlobalWitnessEvents(), sizeof(int) * count);
        (void)written;
        close(s_OrderPipe);
    }
};
[[gnu::init_priority(101)]] COrderDump s_OrderDump;

} // namespace

TEST(GlobalObjects, AreBuiltInTheirOrderAndDestroyedInReverse)
{
    int count = 0;
    const void *const *objects = TennisGlobalObjects(&count);
    ASSERT_EQ(GLOBAL_SLOT_COUNT, count);
    for (int i = 0; i < count; i++)
        EXPECT_NE(nullptr, objects[i]) << "slot " << i + 1;

    // Built: every slot once, in order, before the test began.
    ASSERT_GE(GlobalWitnessEventCount(), GLOBAL_SLOT_COUNT);
    std::vector<int> built(GlobalWitnessEvents(), GlobalWitnessEvents() + GLOBAL_SLOT_COUNT);
    std::vector<int> expected;
    for (int slot = 1; slot <= GLOBAL_SLOT_COUNT; slot++)
        expected.push_back(slot);
    EXPECT_EQ(expected, built);

    // Destroyed at exit, in the reverse order.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const int code = InChild([&] {
        close(fds[0]);
        s_OrderPipe = fds[1];
        exit(0);
    });
    close(fds[1]);
    EXPECT_EQ(0, code);
    std::vector<int> events;
    int event;
    while (read(fds[0], &event, sizeof(event)) == (ssize_t)sizeof(event))
        events.push_back(event);
    close(fds[0]);
    for (int slot = GLOBAL_SLOT_COUNT; slot >= 1; slot--)
        expected.push_back(-slot);
    EXPECT_EQ(expected, events);
}
