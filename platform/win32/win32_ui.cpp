// The cursor, device contexts, message boxes, window size limits, the
// stand-in's diagnostic lines and the record of window calls for tests.
//
// A message box would block a program that has no one to answer it, so
// without a real display (no video, or SDL's offscreen and dummy drivers) it
// becomes a diagnostic line.
#include "win32.h"
#include "win32_internal.h"
#include "win32_testctl.h"

#include <SDL.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// A value for "the standard arrow": the cursor a window shows until told otherwise.
HCURSOR const kArrow = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x10003));

// One lock guards both fields because the cursor's visibility depends on the pair. ShowCursor and
// SetCursor hold it through ApplyCursor, so SDL is told of changes in the order they were made.
struct CursorState {
    std::mutex lock;
    int counter = 0;
    HCURSOR current = kArrow;
};

CursorState &Cursor() {
    static CursorState state;
    return state;
}

// SDL shows the cursor while the counter is not negative and a shape is set.
void ApplyCursor(int counter, HCURSOR current) {
    // Without SDL video the change stays in CursorState only, and the first ShowCursor or
    // SetCursor after video starts passes it on.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_ShowCursor(counter >= 0 && current ? SDL_ENABLE : SDL_DISABLE);
    }
}

// The lock covers the switch as well as the list, so no call slips in once recording has been
// turned off.
struct CallRecord {
    std::mutex lock;
    bool on = false;
    std::vector<Win32TestWindowCall> calls;
};

CallRecord &Record() {
    static CallRecord record;
    return record;
}

// Atomic because the output can be swapped while another thread writes a line; null means stderr.
std::atomic<Win32DiagnosticOutput> g_Output{nullptr};

bool RealDisplay() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

// The display's size for the default limits (virtual windows: 1024 x 768).
void DisplaySize(HWND window, int *width, int *height) {
    *width = 1024;
    *height = 768;
    SDL_Window *sdl = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(window));
    SDL_Rect bounds;
    // SDL gives a negative index on failure, which max turns into display 0. If the bounds cannot
    // be read either, 1024 x 768 stays.
    if (sdl && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl)), &bounds) == 0) {
        *width = bounds.w;
        *height = bounds.h;
    }
}

} // namespace

// A longer text is cut to 1023 characters, and no newline is added, so the format must bring its
// own.
void Win32Diagnostic(const char *format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // Loaded once, so the pointer tested is the pointer called even if the output is reset in
    // between.
    Win32DiagnosticOutput output = g_Output.load();
    if (output) {
        output(line);
    } else {
        fputs(line, stderr);
    }
}

void Win32SetDiagnosticOutput(Win32DiagnosticOutput output) { g_Output = output; }

// ShowCursor and SetCursor call this with the cursor lock held, so code holding the record lock
// must not go on to take the cursor lock.
void Win32RecordCall(const char *call, HWND window, long long a0, long long a1, long long a2, long long a3,
                     long long a4, const char *text) {
    CallRecord &r = Record();
    std::lock_guard<std::mutex> lock(r.lock);
    if (r.on) {
        r.calls.push_back(Win32TestWindowCall{call, window, {a0, a1, a2, a3, a4}, text ? text : ""});
    }
}

int ShowCursor(BOOL show) {
    CursorState &c = Cursor();
    std::lock_guard<std::mutex> lock(c.lock);
    // Calls nest: from 0, two hides give -2, and the cursor returns only after two shows bring the
    // counter back to 0.
    c.counter += show ? 1 : -1;
    ApplyCursor(c.counter, c.current);
    Win32RecordCall("ShowCursor", nullptr, show);
    return c.counter;
}

// A null cursor hides the pointer whatever the counter says. The shape it replaces is returned so
// the caller can put it back.
HCURSOR SetCursor(HCURSOR cursor) {
    CursorState &c = Cursor();
    std::lock_guard<std::mutex> lock(c.lock);
    HCURSOR previous = c.current;
    c.current = cursor;
    ApplyCursor(c.counter, c.current);
    Win32RecordCall("SetCursor", nullptr, (long long)(uintptr_t)cursor);
    return previous;
}

HDC GetDC(HWND window) {
    if (!Win32IsLive(window)) {
        return nullptr;
    }
    window->dcCount++;
    Win32RecordCall("GetDC", window);
    // The handle is the address of the window's own counter. It differs between windows, is the
    // same for repeated calls on one window, and lets ReleaseDC check it without a table.
    return reinterpret_cast<HDC>(&window->dcCount);
}

int ReleaseDC(HWND window, HDC dc) {
    // The live check must come first, since the other two read the window. After two GetDC calls a
    // third release finds the count at 0 and returns 0.
    if (!Win32IsLive(window) || dc != reinterpret_cast<HDC>(&window->dcCount) || window->dcCount <= 0) {
        return 0;
    }
    window->dcCount--;
    Win32RecordCall("ReleaseDC", window);
    return 1;
}

int MessageBoxA(HWND window, const char *text, const char *caption, UINT type) {
    // Recorded before the box opens, because a real box blocks until it is answered.
    Win32RecordCall("MessageBox", window, type, 0, 0, 0, 0, text ? text : "");
    if (RealDisplay()) {
        // The mask keeps the icon bits and drops the button bits: 0x14 gives 0x10, an error box.
        // Icons other than error and warning show as information.
        Uint32 flags = (type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                       : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                         : SDL_MESSAGEBOX_INFORMATION;
        SDL_Window *parent = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(window));
        // A box SDL fails to show falls through to the diagnostic line, so its text is not lost.
        if (SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", parent) == 0) {
            return IDOK;
        }
    }
    Win32Diagnostic("MessageBox \"%s\": %s\n", caption ? caption : "", text ? text : "");
    return IDOK;
}

void Win32ApplySizeLimits(HWND window) {
    if (!Win32IsLive(window) || !window->procedure) {
        return;
    }
    Win32Frame f = Win32FrameOf(window->style, false);
    int frameWidth = f.left + f.right, frameHeight = f.top + f.bottom;
    int displayWidth, displayHeight;
    DisplaySize(window, &displayWidth, &displayHeight);
    MINMAXINFO info{};
    // The frame is added so that the client area alone can fill the display: with a 4 pixel sizing
    // border, 1024 becomes 1032 here and 1024 again below.
    info.ptMaxSize = POINT{displayWidth + frameWidth, displayHeight + frameHeight};
    info.ptMaxPosition = POINT{-f.left, -f.top};
    info.ptMinTrackSize = POINT{112, 27};
    info.ptMaxTrackSize = info.ptMaxSize;
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The window procedure may have destroyed the window while handling the message, so the record
    // must be checked again before it is written.
    if (!Win32IsLive(window)) {
        return;
    }
    // Limits are kept as client sizes, at least 1. With a sizing border and caption the default
    // 112 x 27 becomes 104 x 1, as the frame takes 8 and 27.
    window->minClientWidth = std::max(1, (int)info.ptMinTrackSize.x - frameWidth);
    window->minClientHeight = std::max(1, (int)info.ptMinTrackSize.y - frameHeight);
    // The maximum is raised to the minimum if the procedure answers with a smaller one, so the
    // range is never inverted.
    window->maxClientWidth = std::max(window->minClientWidth, (int)info.ptMaxTrackSize.x - frameWidth);
    window->maxClientHeight = std::max(window->minClientHeight, (int)info.ptMaxTrackSize.y - frameHeight);
    if (window->sdl) {
        SDL_SetWindowMinimumSize(window->sdl, window->minClientWidth, window->minClientHeight);
        SDL_SetWindowMaximumSize(window->sdl, window->maxClientWidth, window->maxClientHeight);
    }
}

void Win32ResetCallsAndCursor() {
    {
        CursorState &c = Cursor();
        std::lock_guard<std::mutex> lock(c.lock);
        c.counter = 0;
        c.current = kArrow;
    }
    CallRecord &r = Record();
    std::lock_guard<std::mutex> lock(r.lock);
    r.on = false;
    r.calls.clear();
}

// ---- Test controls ----

void Win32TestRecordCalls(BOOL on) {
    CallRecord &r = Record();
    std::lock_guard<std::mutex> lock(r.lock);
    // Switching does not touch calls already stored; Win32TestClearCalls drops them.
    r.on = on != FALSE;
}

std::vector<Win32TestWindowCall> Win32TestCalls(void) {
    CallRecord &r = Record();
    std::lock_guard<std::mutex> lock(r.lock);
    // Returns a copy made under the lock, so a test can walk it while calls are still being
    // recorded.
    return r.calls;
}

void Win32TestClearCalls(void) {
    CallRecord &r = Record();
    std::lock_guard<std::mutex> lock(r.lock);
    r.calls.clear();
}

// For a dead window the outputs are left unwritten; otherwise all four pointers must be valid.
BOOL Win32TestGetSizeLimits(HWND window, int *minWidth, int *minHeight, int *maxWidth, int *maxHeight) {
    if (!Win32IsLive(window)) {
        return FALSE;
    }
    *minWidth = window->minClientWidth;
    *minHeight = window->minClientHeight;
    *maxWidth = window->maxClientWidth;
    *maxHeight = window->maxClientHeight;
    return TRUE;
}

int Win32TestCursorCounter(HCURSOR *current) {
    CursorState &c = Cursor();
    std::lock_guard<std::mutex> lock(c.lock);
    if (current) {
        *current = c.current;
    }
    return c.counter;
}

// The diagnostic output is reset last, so a line written during the earlier resets still reaches
// the test's own output. Recording ends up off and must be turned on again.
void Win32TestResetMessages(void) {
    Win32ResetQueueAndClasses();
    Win32ResetPump();
    Win32ResetTime();
    Win32ResetCallsAndCursor();
    Win32SetDiagnosticOutput(nullptr);
}
