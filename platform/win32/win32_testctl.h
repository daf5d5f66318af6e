// Test controls of the Windows stand-in: records that tests put in place of
// the machine's own answers, so that the start-up report's processor and
// Windows-version texts can be checked for every machine the game names; and
// for the message side, windows without a display that take messages, user
// actions injected into them, a fake clock and a record of window calls.
// Only tests call these; the game never does.
#pragma once

#include "win32.h"

#include <string>
#include <vector>

// One CPUID answer: the four registers a leaf gives.
struct Win32TestCpuidLeaf {
    DWORD leaf;
    DWORD eax, ebx, ecx, edx;
};

// From now on Win32Cpuid answers from this table (a leaf not listed gives zeros) and
// Win32HasCpuid gives hasCpuid. count 0 with hasCpuid FALSE: a processor without CPUID.
void Win32TestSetCpuid(BOOL hasCpuid, const Win32TestCpuidLeaf *leaves, int count);

// From now on GetVersionExA answers with this record. When extendedAvailable is FALSE,
// a request for the extended record (156 bytes) fails as on systems that lack it.
void Win32TestSetVersion(const OSVERSIONINFOEXA *record, BOOL extendedAvailable);

// From now on GetVersionExA fails for every record size.
void Win32TestSetVersionUnavailable(void);

// From now on GetComputerNameA answers with this name (cut as the machine's
// would be); null goes back to the host name.
void Win32TestSetComputerName(const char *name);

// Back to the machine's own processor, system and computer-name answers.
void Win32TestRestore(void);

// ---- Windows and messages ----

// From now on CreateWindowExA makes virtual windows (no display, no SDL) that take
// messages like any other; FALSE goes back to SDL windows.
void Win32TestCreateVirtualWindows(BOOL on);

// What a user's action would post to the window: queued for its thread like
// PostMessageA. On a virtual window WM_SIZE also sets the client size
// (LOWORD/HIWORD of lParam), or minimises it for SIZE_MINIMIZED.
BOOL Win32TestInjectMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The limits the window's procedure last gave for WM_GETMINMAXINFO, as client sizes
// (0 until it was asked). FALSE for a destroyed window.
BOOL Win32TestGetSizeLimits(HWND window, int *minWidth, int *minHeight, int *maxWidth, int *maxHeight);

// The cursor's display counter and current shape.
int Win32TestCursorCounter(HCURSOR *current);

// ---- Fake clock ----

// From now on QueryPerformanceCounter (1,000,000 counts a second), timeGetTime and
// GetTickCount read a fake clock that starts at startMicroseconds, and Sleep advances
// it instead of sleeping. FALSE goes back to the machine's clock.
void Win32TestUseFakeClock(BOOL on, uint64_t startMicroseconds = 0);
void Win32TestAdvanceClock(uint64_t microseconds);

// When a Sleep of the given milliseconds called at a time on the machine's monotonic clock
// (nanoseconds) ends: on the timer's tick, every millisecond.
uint64_t Win32TestSleepEnd(uint64_t nowNanoseconds, DWORD milliseconds);

// ---- Record of window calls ----

// One call: ShowWindow (a0 command), UpdateWindow, SetWindowPos (a0 x, a1 y, a2 cx, a3 cy,
// a4 flags), SetWindowLong (a0 index, a1 value), DestroyWindow, CreateWindowEx (a0 style,
// a1 extended style, a2 client width, a3 client height; text the title), RegisterClassEx
// (a0 atom, a1 class style; text the name), ShowCursor (a0 show), SetCursor (a0 cursor),
// GetDC, ReleaseDC, MessageBox (a0 type; text the text), Sleep (a0 milliseconds).
struct Win32TestWindowCall {
    std::string call;
    HWND window;
    long long a[5];
    std::string text;
};

// Recording is off until turned on; turning it on keeps what was recorded.
void Win32TestRecordCalls(BOOL on);
std::vector<Win32TestWindowCall> Win32TestCalls(void);
void Win32TestClearCalls(void);

// Empties the calling thread's queue and its quit flag, forgets every window class,
// pump listener, recorded call and the diagnostic output, and puts back SDL windows,
// the machine's clock and the cursor's start state.
void Win32TestResetMessages(void);

// ---- System components ----

// Marks a library, entry point, interface or class of the component table
// missing (or present again); names ignore case.
void Win32TestSetComponentMissing(const char *name, BOOL missing);
// How many library handles are open (LoadLibraryA without FreeLibrary).
int Win32TestOpenLibraries(void);
