// The window record and the helpers the window, message and cursor sources
// share. Included only inside platform/win32.
//
// Every live record is listed in one registry, so a handle that was destroyed
// (by DestroyWindow or Win32WindowDestroy) is recognised and refused instead
// of being dereferenced: the game destroys its main window on WM_CLOSE and
// destroys it again at shutdown, and messages may still name it.
#pragma once

#include "win32.h"

#include <SDL.h>

#include <string>

struct Win32Window {
    SDL_Window *sdl = nullptr; // null for a virtual window
    int x = 0, y = 0;          // screen position of the client area (virtual windows)
    int width = 0, height = 0; // client size (virtual windows)
    DWORD style = 0;           // style word without the state bits below
    DWORD exStyle = 0;
    bool iconic = false;    // virtual windows
    bool maximised = false; // virtual windows
    bool visible = true;    // virtual windows
    // Message side (CreateWindowExA sets them; bare records have no procedure).
    WNDPROC procedure = nullptr; // null: DefWindowProcA answers
    DWORD thread = 0;            // the thread whose queue takes the window's messages
    std::string className;
    // Last size limits the procedure gave for WM_GETMINMAXINFO, as client sizes (0: none).
    int minClientWidth = 0, minClientHeight = 0;
    int maxClientWidth = 0, maxClientHeight = 0;
    int dcCount = 0;         // device contexts handed out by GetDC and not yet released
    bool destroying = false; // DestroyWindow is under way (WM_DESTROY sent)
    // The mode a full-screen device holds the window in (0: none): its client
    // area is that size from the device's start, whenever the window system
    // carries out the full-screen request (a hidden window only when shown).
    int fullScreenWidth = 0, fullScreenHeight = 0;
};

// Registry of live records (thread-safe).
void Win32RegisterWindow(Win32Window *window);
// Removes the record; false when it was not live (already destroyed).
bool Win32UnregisterWindow(Win32Window *window);
// True while the handle names a live record.
bool Win32IsLive(const Win32Window *window);

// Frees a live record and its SDL window; the caller has unregistered it.
void Win32FreeWindow(Win32Window *window);

// Drops every queued message addressed to the window (it is being destroyed).
void Win32PurgeWindowMessages(HWND window);

// Asks the window's procedure for its size limits (WM_GETMINMAXINFO) and applies them.
void Win32ApplySizeLimits(HWND window);

// The thread that creates SDL windows; the event pump runs only there.
void Win32NoteSdlThread();
bool Win32IsPumpThread();
// Calls the calling thread's message hooks (PeekMessageA does, after the pump).
void Win32RunMessageHooks();
// The oldest live window made by CreateWindowExA (SDL_QUIT closes it), or null.
HWND Win32OldestAppWindow();

// Kernel waits and message queues meet here: a post wakes every thread waiting
// for an event or a message, and the waiter asks whether its own queue holds one.
void Win32KernelWake();
bool Win32OwnQueueHasMessages();

// Test resets of each source's own state.
void Win32ResetQueueAndClasses();
void Win32ResetPump();
void Win32ResetTime();
void Win32ResetCallsAndCursor();

// Appends one call to the test record when recording is on.
void Win32RecordCall(const char *call, HWND window, long long a0 = 0, long long a1 = 0, long long a2 = 0,
                     long long a3 = 0, long long a4 = 0, const char *text = nullptr);

// Frame metrics of our stand-in, the same for every caller.
struct Win32Frame {
    int left, top, right, bottom;
};
Win32Frame Win32FrameOf(DWORD style, bool hasMenu);
