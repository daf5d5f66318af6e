// The crash handlers and the engine free function that frees nothing.
//
// Every fatal signal of a fault (see kCrashSignals) is handled alike, not only
// a segmentation fault: whatever the crash, the person who started the game
// learns of it and the log is closed with its last lines.
//
// Both handlers are installed with SA_NODEFER: a second fault inside the first
// handler (while it terminates the engine) must reach CrashHandler2 rather than
// be held back until a handler that never returns has returned.
//
// A crash also says so on standard error, where the person who started the
// program looks first (the debugger output reaches it only when asked); it is
// put together by hand and written straight to the file descriptor, the
// stream's buffers untouched, so that it is said whatever lock is held.
//
// The rest of the handling (the log's lines, the engine's teardown, the exit
// handlers) may wait on a lock the crash left held: an abort of the C
// library's heap checks comes while the allocator's lock is taken, and the
// first free of the teardown would then wait for ever. So the handler first
// sets a guard: should the handling not end within kTeardownSeconds, an alarm
// ends the process at once with the crash's status. A fault inside the second
// handler ends it at once too.
//
// NullFree leaks by design: once the engine is being torn down in a hurry (or
// at the end of the run), nothing it releases is given back. Under the leak
// checker each block it is handed is marked as deliberately kept, so the
// checker stays quiet about exactly those blocks.
#include "Shell.h"

#include "ShellApp.h"
#include "ShellGlobals.h"
#include "trace.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define OSTELIN_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OSTELIN_LEAK_CHECKER 1
#endif
#endif
#ifdef OSTELIN_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

int s_NullFreeCount = 0;

// Every signal that ends the program for a fault of its own: an abort (a
// failed check of the C library's, std::terminate), a bad address or
// alignment, arithmetic, an illegal instruction (a trap the compiler placed),
// a breakpoint left in, a system call refused.
const int kCrashSignals[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP, SIGSYS};

// Seconds the handling of a crash may take before the guard ends it.
constexpr unsigned kTeardownSeconds = 2;

// The crash's exit status (-1 as the process's status).
constexpr int kCrashStatus = 255;

// The guard and the last resort: the process ends here, nothing else is done.
void EndAtOnce(int)
{
    _exit(kCrashStatus);
}

// The alarm that ends a crash's handling stuck on a lock. SIGALRM is let
// through in this thread too (a thread may run with it blocked); the alarm
// goes to the process, so any thread that takes it ends the whole.
void ArmTeardownGuard()
{
    struct sigaction action = {};
    action.sa_handler = EndAtOnce;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(kTeardownSeconds);
}

// Appends text to the line being built in out (size bytes, kept ended by a zero).
void Append(char *out, size_t size, size_t &used, const char *text)
{
    for (; text != nullptr && *text != '\0' && used + 1 < size; ++text)
        out[used++] = *text;
    out[used] = '\0';
}

void AppendNumber(char *out, size_t size, size_t &used, int number)
{
    char digits[12];
    int count = 0;
    unsigned value = number < 0 ? 0u - (unsigned)number : (unsigned)number;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 11);
    if (number < 0)
        Append(out, size, used, "-");
    while (count > 0) {
        const char digit[2] = {digits[--count], '\0'};
        Append(out, size, used, digit);
    }
}

// The terminal's one line, built without the formatting functions.
void SayOnTerminal(int signal)
{
    // Without a log open (it could not be written) the crash's lines go nowhere: the line says so.
    char said[160];
    size_t used = 0;
    said[0] = '\0';
    Append(said, sizeof said, used, "Ostelin: the game crashed (signal ");
    AppendNumber(said, sizeof said, used, signal);
    if (LogFile != nullptr) {
        Append(said, sizeof said, used, "); the log ");
        Append(said, sizeof said, used, GlogName);
        Append(said, sizeof said, used, " says more.\n");
    } else {
        Append(said, sizeof said, used, "); no log could be written.\n");
    }
    (void)!write(STDERR_FILENO, said, used);
}

// The last lines of a crash, and the log closed so they reach the disk.
void CloseLogAfterCrash()
{
    if (LogFile == nullptr)
        return;
    Trace(-1, TRACE_PLATFORM, "%s - many issues, many dilemmas\n", GlogName);
    fflush(LogFile);
    fclose(LogFile);
    LogFile = nullptr;
}

} // namespace

void NullFree(void *pointer)
{
    Trace(-1, TRACE_PLATFORM, "f-freeing #%d: %lx!\n", s_NullFreeCount, (unsigned long)(uintptr_t)pointer);
    s_NullFreeCount++;
#ifdef OSTELIN_LEAK_CHECKER
    if (pointer != nullptr)
        __lsan_ignore_object(pointer);
#endif
}

bool InstallNullFree()
{
    RwMemoryFunctions *functions = RwOsGetMemoryInterface();
    if (functions == nullptr)
        return false;
    functions->rwfree = NullFree;
    return true;
}

void InstallCrashHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
}

void CrashHandler(int signal)
{
    InstallCrashHandler(CrashHandler2);
    ArmTeardownGuard();
    SayOnTerminal(signal);
    Trace(-1, TRACE_PLATFORM, "DIED!! GOING TO CRASH!! ARRRGGHH!! IN CRASHHANDLER!!  (v2)    sig = %d\n", signal);
    if (GengineUp) {
        InstallNullFree();
        if (App != nullptr)
            App->RwTerminate();
        Trace(-1, TRACE_PLATFORM, "Terminated Vellum okay.\n");
    }
    Trace(-1, TRACE_PLATFORM, "Bailing out now...\n");
    CloseLogAfterCrash();
    exit(-1);
}

void CrashHandler2(int signal)
{
    InstallCrashHandler(EndAtOnce);
    Trace(-1, TRACE_PLATFORM, "IN CRASHHANDLER2!!\t\tsig = %d\n", signal);
    Trace(-1, TRACE_PLATFORM, "We must have crashed trying to terminate Vellum.\n");
    Trace(-1, TRACE_PLATFORM, "Bailing out now...\n");
    CloseLogAfterCrash();
    _exit(-1);
}
