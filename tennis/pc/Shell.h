// The program shell: WinMain with the start-up report, the main window and
// its procedure, the start-up of every service in its place, the main loop
// (at most 60 updates a second, window messages first), the orderly shutdown
// and the two crash handlers.
//
// Every line the shell writes goes through Trace on the platform channel, at
// level -1 (always written) unless it is a diagnostic of the main loop.
#pragma once

#include "rwcore.h"
#include "win32.h"

#include <ctime>

// The program's entry: start-up, main loop, shutdown. The command line is
// lower-cased and split in place. 0 after a normal run, 1 after every
// start-up failure.
int WinMain(HINSTANCE instance, HINSTANCE previous, char *commandLine, int showCommand);

// The main window's class "RwAppClass"; its atom, 0 on failure.
ATOM RegisterMainWindowClass(HINSTANCE instance);
// Gives the class back at the program's end (its window destroyed); false when it was not registered.
bool UnregisterMainWindowClass(HINSTANCE instance);
// The main window "Valdrix (PC)", its client the application's size; null on failure.
HWND CreateMainWindow(HINSTANCE instance);
// The main window's procedure.
LRESULT AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_GETMINMAXINFO: the window may not grow past the application's size, nor
// shrink below it in full screen.
void LimitWindowSize(MINMAXINFO *info);

// Splits the text in place at blanks, "=" and ",", puts "OSTELIN.EXE" first
// and hands the words to the application's ParseCommandLine (and to gc_Platform
// for the display selection). At most
// SHELL_MAX_WORDS - 1 words follow the program name; the rest are traced and dropped.
constexpr int SHELL_MAX_WORDS = 32;
void SplitCommandLine(char *commandLine);

// The start-up report: the program, the computer, the date, the system, the
// processor, memory, free disk space and the video adapters.
void WriteStartupReport(const char *computerName);

// Start-up step: one opaque black frame of that size shown in the window,
// before anything else is drawn.
void ShowBlackFrame(int width, int height, HWND window);

// Crash handlers, for every fatal signal of a fault (abort, bus error,
// arithmetic, illegal instruction, segmentation fault, trap, bad system call).
// CrashHandler terminates the engine when it runs and exits with -1 through
// the normal exit path; CrashHandler2 (a fault during that) writes its lines,
// closes the log and exits with -1 without the exit handlers; a fault inside
// CrashHandler2 ends the process where it comes, with the same status.
// Neither returns, and neither outlasts a guard of a few seconds: handling
// stuck on a lock the crash left held (the allocator's, say) is cut short
// with the same status.
[[noreturn]] void CrashHandler(int signal);
[[noreturn]] void CrashHandler2(int signal);
// Installs handler for each of those signals (a fault inside a handler reaches the next one).
void InstallCrashHandler(void (*handler)(int));

// A free function for the engine that frees nothing and traces each block.
void NullFree(void *pointer);
// Installs NullFree in the engine's memory functions; false when the engine has none.
bool InstallNullFree();

// The wall clock the shell seeds the random numbers with and dates its report
// by, and the arena's clock boards show; tests put a fake one in (null
// restores time()).
typedef time_t (*ShellClockFunc)();
void SetShellClock(ShellClockFunc clock);
time_t ShellClockNow();
