// Window calls over our own window records.
//
// A record is either backed by an SDL2 window or virtual (no display). The
// frame around the client area is our own fixed set of metrics, used the same
// way by AdjustWindowRectEx, GetWindowRect and SetWindowPos, so that sizing a
// window to an adjusted rectangle always gives back the client size asked for
// (the driver relies on that round trip when it sizes the window to a mode).
#include "win32.h"
#include "win32_internal.h"

#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <unordered_set>

namespace {

// Frame metrics of our stand-in: a sizing border, a thin border and a caption bar.
constexpr int kSizingBorder = 4;
constexpr int kThinBorder = 1;
constexpr int kCaption = 19;
constexpr int kMenuBar = 19;

} // namespace

Win32Frame Win32FrameOf(DWORD style, bool hasMenu) {
    int border = 0;
    if (style & WS_THICKFRAME) {
        border = kSizingBorder;
    } else if (style & (WS_BORDER | WS_CAPTION)) {
        border = kThinBorder;
    }
    int top = border;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        top += kCaption;
    }
    if (hasMenu) {
        top += kMenuBar;
    }
    return Win32Frame{border, top, border, border};
}

namespace {

void ClientSize(const Win32Window *w, int *width, int *height) {
    if (w->fullScreenWidth > 0 && w->fullScreenHeight > 0) {
        *width = w->fullScreenWidth;
        *height = w->fullScreenHeight;
    } else if (w->sdl) {
        SDL_GetWindowSize(w->sdl, width, height);
    } else {
        *width = w->width;
        *height = w->height;
    }
}

bool IsMinimised(const Win32Window *w) {
    return w->sdl ? (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MINIMIZED) != 0 : w->iconic;
}

bool IsMaximised(const Win32Window *w) {
    return w->sdl ? (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) != 0 : w->maximised;
}

bool IsVisible(const Win32Window *w) {
    return w->sdl ? (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0 : w->visible;
}

void SetMaximised(Win32Window *w, bool on) {
    if (w->sdl) {
        if (on) {
            SDL_MaximizeWindow(w->sdl);
        } else {
            SDL_RestoreWindow(w->sdl);
        }
    } else {
        w->maximised = on;
        if (on) {
            w->iconic = false;
        }
    }
}

void SetVisible(Win32Window *w, bool on) {
    if (w->sdl) {
        if (on) {
            SDL_ShowWindow(w->sdl);
        } else {
            SDL_HideWindow(w->sdl);
        }
    } else {
        w->visible = on;
    }
}

constexpr DWORD kStateBits = WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE;

// The key under which an SDL window keeps its record.
constexpr const char *kRecordKey = "ostelin.hwnd";

std::mutex &RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_set<Win32Window *> &Registry() {
    static std::unordered_set<Win32Window *> live;
    return live;
}

} // namespace

namespace {

// SDL's X11 video asks the session bus for input methods and the screen saver. Where no bus can
// be found (no address in the environment, no per-user bus socket), the D-Bus library forks
// dbus-launch to start one, a process on every start for nothing on a display without a session
// (a test display, a bare X server). An address of no known kind makes it give up at once
// instead; a desktop with a session bus keeps its own address and behaves as before.
void SkipBusAutolaunch() {
    if (getenv("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    if (const char *runtime = getenv("XDG_RUNTIME_DIR")) {
        std::string bus = std::string(runtime) + "/bus";
        if (access(bus.c_str(), F_OK) == 0) {
            return;
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// SDL's X11 video opens an input method at its start, and the X library's own one reads and
// parses the locale's whole table of compose sequences there (some 6,000 lines for UTF-8
// locales, a twentieth of the program's time to its first frame). Nothing here takes text
// input: keys are read as keys, so no sequence is ever composed. An empty table is named
// instead; a table the user names stays.
void SkipComposeTable() {
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

} // namespace

BOOL Win32OpenDisplay(char *why, size_t size) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SkipBusAutolaunch();
        SkipComposeTable();
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        snprintf(why, size, "%s", SDL_GetError());
        return FALSE;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    if (headless && !(asked && strstr(asked, driver))) {
        snprintf(why, size, "no display answered, and SDL fell back to its %s driver", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return FALSE;
    }
    return TRUE;
}

HWND Win32WindowCreate(const char *title, int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if ((style & WS_CAPTION) != WS_CAPTION) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (!(style & WS_VISIBLE)) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    // A depth and stencil buffer like a device's usual one (24 and 8 bits), so that a device can
    // draw its frames straight into the window (d3d8's OpenGL back end).
    // A display without such a visual still gets a window (its device then keeps every frame in
    // the back buffer's texture).
    SDL_Window *sdl = nullptr;
    for (int attempt = 0; attempt < 2 && !sdl; ++attempt) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attempt == 0 ? 24 : 16);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attempt == 0 ? 8 : 0);
        sdl = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               clientWidth > 0 ? clientWidth : 1, clientHeight > 0 ? clientHeight : 1, flags);
    }
    if (!sdl) {
        Win32Diagnostic("Win32WindowCreate: %s\n", SDL_GetError());
        return nullptr;
    }
    Win32Window *w = new Win32Window;
    w->sdl = sdl;
    w->style = style & ~kStateBits;
    w->exStyle = exStyle;
    SDL_SetWindowData(sdl, kRecordKey, w);
    Win32NoteSdlThread();
    Win32RegisterWindow(w);
    return w;
}

HWND Win32WindowCreateVirtual(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
    Win32Window *w = new Win32Window;
    w->width = clientWidth > 0 ? clientWidth : 0;
    w->height = clientHeight > 0 ? clientHeight : 0;
    w->style = style & ~kStateBits;
    w->exStyle = exStyle;
    w->maximised = (style & WS_MAXIMIZE) != 0;
    w->iconic = (style & WS_MINIMIZE) != 0;
    w->visible = (style & WS_VISIBLE) != 0;
    Win32RegisterWindow(w);
    return w;
}

void Win32WindowDestroy(HWND window) {
    if (!Win32UnregisterWindow(window)) {
        return;
    }
    Win32PurgeWindowMessages(window);
    Win32FreeWindow(window);
}

void Win32FreeWindow(Win32Window *window) {
    if (window->sdl) {
        SDL_SetWindowData(window->sdl, kRecordKey, nullptr);
        SDL_DestroyWindow(window->sdl);
    }
    delete window;
}

HWND Win32WindowFromSDL(void *sdlWindow) {
    if (!sdlWindow) {
        return nullptr;
    }
    auto *w = static_cast<Win32Window *>(SDL_GetWindowData(static_cast<SDL_Window *>(sdlWindow), kRecordKey));
    return Win32IsLive(w) ? w : nullptr;
}

void Win32RegisterWindow(Win32Window *window) {
    std::lock_guard<std::mutex> lock(RegistryLock());
    Registry().insert(window);
}

bool Win32UnregisterWindow(Win32Window *window) {
    std::lock_guard<std::mutex> lock(RegistryLock());
    return window && Registry().erase(window) == 1;
}

bool Win32IsLive(const Win32Window *window) {
    if (!window) {
        return false;
    }
    std::lock_guard<std::mutex> lock(RegistryLock());
    return Registry().count(const_cast<Win32Window *>(window)) != 0;
}

BOOL IsWindow(HWND window) { return Win32IsLive(window) ? TRUE : FALSE; }

void *Win32WindowGetSDLWindow(HWND window) { return Win32IsLive(window) ? window->sdl : nullptr; }

void Win32WindowSetFullScreenSize(HWND window, int width, int height) {
    if (Win32IsLive(window)) {
        window->fullScreenWidth = width;
        window->fullScreenHeight = height;
    }
}

void Win32WindowSetClientSize(HWND window, int width, int height) {
    if (!Win32IsLive(window)) {
        return;
    }
    if (window->sdl) {
        SDL_SetWindowSize(window->sdl, width, height);
    } else {
        window->width = width > 0 ? width : 0;
        window->height = height > 0 ? height : 0;
    }
}

void Win32WindowSetIconic(HWND window, BOOL iconic) {
    if (!Win32IsLive(window)) {
        return;
    }
    if (window->sdl) {
        if (iconic) {
            SDL_MinimizeWindow(window->sdl);
        } else {
            SDL_RestoreWindow(window->sdl);
        }
    } else {
        window->iconic = iconic != FALSE;
    }
}

void Win32WindowSetPosition(HWND window, int x, int y) {
    if (!Win32IsLive(window)) {
        return;
    }
    if (window->sdl) {
        SDL_SetWindowPosition(window->sdl, x, y);
    } else {
        window->x = x;
        window->y = y;
    }
}

BOOL GetClientRect(HWND window, RECT *rect) {
    if (!Win32IsLive(window) || !rect) {
        return FALSE;
    }
    int width = 0, height = 0;
    ClientSize(window, &width, &height);
    rect->left = 0;
    rect->top = 0;
    rect->right = width;
    rect->bottom = height;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT *rect) {
    if (!Win32IsLive(window) || !rect) {
        return FALSE;
    }
    int x = window->x, y = window->y;
    if (window->sdl) {
        SDL_GetWindowPosition(window->sdl, &x, &y);
    }
    int width = 0, height = 0;
    ClientSize(window, &width, &height);
    Win32Frame f = Win32FrameOf(window->style, false);
    rect->left = x - f.left;
    rect->top = y - f.top;
    rect->right = x + width + f.right;
    rect->bottom = y + height + f.bottom;
    return TRUE;
}

BOOL IsIconic(HWND window) { return Win32IsLive(window) && IsMinimised(window) ? TRUE : FALSE; }

BOOL ShowWindow(HWND window, int command) {
    if (!Win32IsLive(window)) {
        return FALSE;
    }
    Win32RecordCall("ShowWindow", window, command);
    BOOL wasVisible = IsVisible(window) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SetVisible(window, false);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (window->sdl) {
            SDL_RestoreWindow(window->sdl);
        } else {
            window->iconic = false;
            window->maximised = false;
        }
        SetVisible(window, true);
        break;
    default:
        SetVisible(window, true);
        break;
    }
    return wasVisible;
}

LONG GetWindowLongA(HWND window, int index) {
    if (!Win32IsLive(window)) {
        return 0;
    }
    if (index == GWL_STYLE) {
        DWORD style = window->style;
        if (IsMaximised(window)) {
            style |= WS_MAXIMIZE;
        }
        if (IsMinimised(window)) {
            style |= WS_MINIMIZE;
        }
        if (IsVisible(window)) {
            style |= WS_VISIBLE;
        }
        return (LONG)style;
    }
    if (index == GWL_EXSTYLE) {
        return (LONG)window->exStyle;
    }
    return 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    if (!Win32IsLive(window)) {
        return 0;
    }
    Win32RecordCall("SetWindowLong", window, index, (DWORD)value);
    LONG previous = GetWindowLongA(window, index);
    if (index == GWL_STYLE) {
        DWORD style = (DWORD)value;
        window->style = style & ~kStateBits;
        if (window->sdl) {
            SDL_SetWindowBordered(window->sdl, (style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
        }
        bool wantMax = (style & WS_MAXIMIZE) != 0;
        if (wantMax != IsMaximised(window)) {
            SetMaximised(window, wantMax);
        }
        bool wantVisible = (style & WS_VISIBLE) != 0;
        if (wantVisible != IsVisible(window)) {
            SetVisible(window, wantVisible);
        }
        if ((DWORD)previous != style) {
            Win32ApplySizeLimits(window);
        }
    } else if (index == GWL_EXSTYLE) {
        window->exStyle = (DWORD)value;
    }
    return previous;
}

BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL hasMenu, DWORD exStyle) {
    if (!rect) {
        return FALSE;
    }
    Win32Frame f = Win32FrameOf(style, hasMenu != FALSE);
    rect->left -= f.left;
    rect->top -= f.top;
    rect->right += f.right;
    rect->bottom += f.bottom;
    return TRUE;
}

HMENU GetMenu(HWND window) { return nullptr; }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!Win32IsLive(window)) {
        return FALSE;
    }
    Win32RecordCall("SetWindowPos", window, x, y, cx, cy, flags);
    Win32Frame f = Win32FrameOf(window->style, false);
    if (!(flags & SWP_NOSIZE)) {
        int width = cx - f.left - f.right;
        int height = cy - f.top - f.bottom;
        if (width < 0) {
            width = 0;
        }
        if (height < 0) {
            height = 0;
        }
        Win32WindowSetClientSize(window, width, height);
    }
    if (!(flags & SWP_NOMOVE)) {
        Win32WindowSetPosition(window, x + f.left, y + f.top);
    }
    if (flags & SWP_FRAMECHANGED) {
        Win32ApplySizeLimits(window);
    }
    return TRUE;
}
