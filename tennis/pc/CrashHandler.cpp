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
// written straight to the file descriptor, the stream's buffers untouched.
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
    // Without a log open (it could not be written) the crash's lines go nowhere: the line says so.
    char said[128];
    const int length =
        LogFile != nullptr
            ? snprintf(said, sizeof said, "Ostelin: the game crashed (signal %d); the log %s says more.\n", signal,
                       GlogName)
            : snprintf(said, sizeof said, "Ostelin: the game crashed (signal %d); no log could be written.\n", signal);
    if (length > 0)
        (void)!write(STDERR_FILENO, said, (size_t)length < sizeof said ? (size_t)length : sizeof said - 1);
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
    Trace(-1, TRACE_PLATFORM, "IN CRASHHANDLER2!!\t\tsig = %d\n", signal);
    Trace(-1, TRACE_PLATFORM, "We must have crashed trying to terminate Vellum.\n");
    Trace(-1, TRACE_PLATFORM, "Bailing out now...\n");
    CloseLogAfterCrash();
    _exit(-1);
}
