// The event pump: SDL's events become window messages, and every event is
// first shown to the pump listeners (the input layer).
//
// SDL delivers events only on the thread that started its video, so the pump
// runs there alone; other threads' message calls skip it. Keyboard and mouse
// events without a window of their own go to the window with the keyboard
// focus, else to the oldest window made by CreateWindowExA.
#include "win32.h"
#include "win32_internal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Id of the thread whose SDL events are pumped, or 0 until Win32NoteSdlThread has run. The first
// thread noted stays for the life of the process: nothing here sets it again, and Win32ResetPump
// leaves it alone. It is atomic because message calls on other threads compare themselves with it.
std::atomic<DWORD> g_SdlThread{0};

// The lock guards the list only while it is read or changed. Win32PumpEvents calls listeners from
// a copy, with the lock free. Listeners are called in the order they were added.
struct Listeners {
    std::mutex lock;
    std::vector<std::pair<Win32PumpListener, void *>> list;
};

// Built on first use, so a listener can be added before this file's own globals would be ready.
// The caller must take the lock before touching the list.
Listeners &AllListeners() {
    static Listeners listeners;
    return listeners;
}

// The PC keyboard: SDL scan code -> virtual key, set-1 scan code, extended.
struct KeyRow {
    SDL_Scancode sdl;
    BYTE virtualKey;
    BYTE scanCode;
    // 1 or 0, and it becomes bit 24 of a key message. It tells apart keys that share both codes:
    // Return and keypad Enter are both 0x0D with scan code 0x1C, and only this differs.
    BYTE extended;
};

// Searched from the top by SDL scan code; a key without a row gives no message. Left and right
// modifiers share a virtual key: the Shift keys differ by scan code (0x2A and 0x36), the Ctrl and
// Alt keys by the extended flag. Keypad digits keep their keypad virtual keys whatever the state
// of Num Lock, because each row is fixed.
const KeyRow kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, 0},   {SDL_SCANCODE_1, '1', 0x02, 0},
    {SDL_SCANCODE_2, '2', 0x03, 0},         {SDL_SCANCODE_3, '3', 0x04, 0},
    {SDL_SCANCODE_4, '4', 0x05, 0},         {SDL_SCANCODE_5, '5', 0x06, 0},
    {SDL_SCANCODE_6, '6', 0x07, 0},         {SDL_SCANCODE_7, '7', 0x08, 0},
    {SDL_SCANCODE_8, '8', 0x09, 0},         {SDL_SCANCODE_9, '9', 0x0A, 0},
    {SDL_SCANCODE_0, '0', 0x0B, 0},         {SDL_SCANCODE_MINUS, 0xBD, 0x0C, 0},
    {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, 0},   {SDL_SCANCODE_BACKSPACE, 0x08, 0x0E, 0},
    {SDL_SCANCODE_TAB, 0x09, 0x0F, 0},      {SDL_SCANCODE_Q, 'Q', 0x10, 0},
    {SDL_SCANCODE_W, 'W', 0x11, 0},         {SDL_SCANCODE_E, 'E', 0x12, 0},
    {SDL_SCANCODE_R, 'R', 0x13, 0},         {SDL_SCANCODE_T, 'T', 0x14, 0},
    {SDL_SCANCODE_Y, 'Y', 0x15, 0},         {SDL_SCANCODE_U, 'U', 0x16, 0},
    {SDL_SCANCODE_I, 'I', 0x17, 0},         {SDL_SCANCODE_O, 'O', 0x18, 0},
    {SDL_SCANCODE_P, 'P', 0x19, 0},         {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, 0}, {SDL_SCANCODE_RETURN, 0x0D, 0x1C, 0},
    {SDL_SCANCODE_LCTRL, 0x11, 0x1D, 0},    {SDL_SCANCODE_A, 'A', 0x1E, 0},
    {SDL_SCANCODE_S, 'S', 0x1F, 0},         {SDL_SCANCODE_D, 'D', 0x20, 0},
    {SDL_SCANCODE_F, 'F', 0x21, 0},         {SDL_SCANCODE_G, 'G', 0x22, 0},
    {SDL_SCANCODE_H, 'H', 0x23, 0},         {SDL_SCANCODE_J, 'J', 0x24, 0},
    {SDL_SCANCODE_K, 'K', 0x25, 0},         {SDL_SCANCODE_L, 'L', 0x26, 0},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, 0}, {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, 0},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29, 0},    {SDL_SCANCODE_LSHIFT, 0x10, 0x2A, 0},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, 0}, {SDL_SCANCODE_NONUSHASH, 0xDC, 0x2B, 0},
    {SDL_SCANCODE_Z, 'Z', 0x2C, 0},         {SDL_SCANCODE_X, 'X', 0x2D, 0},
    {SDL_SCANCODE_C, 'C', 0x2E, 0},         {SDL_SCANCODE_V, 'V', 0x2F, 0},
    {SDL_SCANCODE_B, 'B', 0x30, 0},         {SDL_SCANCODE_N, 'N', 0x31, 0},
    {SDL_SCANCODE_M, 'M', 0x32, 0},         {SDL_SCANCODE_COMMA, 0xBC, 0x33, 0},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34, 0},   {SDL_SCANCODE_SLASH, 0xBF, 0x35, 0},
    {SDL_SCANCODE_RSHIFT, 0x10, 0x36, 0},   {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, 0},
    {SDL_SCANCODE_LALT, 0x12, 0x38, 0},     {SDL_SCANCODE_SPACE, 0x20, 0x39, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, 0}, {SDL_SCANCODE_F1, 0x70, 0x3B, 0},
    {SDL_SCANCODE_F2, 0x71, 0x3C, 0},       {SDL_SCANCODE_F3, 0x72, 0x3D, 0},
    {SDL_SCANCODE_F4, 0x73, 0x3E, 0},       {SDL_SCANCODE_F5, 0x74, 0x3F, 0},
    {SDL_SCANCODE_F6, 0x75, 0x40, 0},       {SDL_SCANCODE_F7, 0x76, 0x41, 0},
    {SDL_SCANCODE_F8, 0x77, 0x42, 0},       {SDL_SCANCODE_F9, 0x78, 0x43, 0},
    {SDL_SCANCODE_F10, 0x79, 0x44, 0},      {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, 0}, {SDL_SCANCODE_KP_7, 0x67, 0x47, 0},
    {SDL_SCANCODE_KP_8, 0x68, 0x48, 0},     {SDL_SCANCODE_KP_9, 0x69, 0x49, 0},
    {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, 0}, {SDL_SCANCODE_KP_4, 0x64, 0x4B, 0},
    {SDL_SCANCODE_KP_5, 0x65, 0x4C, 0},     {SDL_SCANCODE_KP_6, 0x66, 0x4D, 0},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, 0},  {SDL_SCANCODE_KP_1, 0x61, 0x4F, 0},
    {SDL_SCANCODE_KP_2, 0x62, 0x50, 0},     {SDL_SCANCODE_KP_3, 0x63, 0x51, 0},
    {SDL_SCANCODE_KP_0, 0x60, 0x52, 0},     {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x53, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, 0}, {SDL_SCANCODE_F11, 0x7A, 0x57, 0},
    {SDL_SCANCODE_F12, 0x7B, 0x58, 0},      {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, 1},
    {SDL_SCANCODE_RCTRL, 0x11, 0x1D, 1},    {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, 1},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, 1}, {SDL_SCANCODE_RALT, 0x12, 0x38, 1},
    {SDL_SCANCODE_PAUSE, 0x13, 0x45, 1},    {SDL_SCANCODE_HOME, 0x24, 0x47, 1},
    {SDL_SCANCODE_UP, 0x26, 0x48, 1},       {SDL_SCANCODE_PAGEUP, 0x21, 0x49, 1},
    {SDL_SCANCODE_LEFT, 0x25, 0x4B, 1},     {SDL_SCANCODE_RIGHT, 0x27, 0x4D, 1},
    {SDL_SCANCODE_END, 0x23, 0x4F, 1},      {SDL_SCANCODE_DOWN, 0x28, 0x50, 1},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0x51, 1}, {SDL_SCANCODE_INSERT, 0x2D, 0x52, 1},
    {SDL_SCANCODE_DELETE, 0x2E, 0x53, 1},   {SDL_SCANCODE_LGUI, 0x5B, 0x5B, 1},
    {SDL_SCANCODE_RGUI, 0x5C, 0x5C, 1},     {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, 1},
};

// An id of 0 skips the first lookup, and an SDL window that has no HWND falls through in the same
// way. The result is null when the last choice finds no window either.
HWND WindowOf(Uint32 windowId) {
    HWND window = windowId ? Win32WindowFromSDL(SDL_GetWindowFromID(windowId)) : nullptr;
    if (!window) {
        window = Win32WindowFromSDL(SDL_GetKeyboardFocus());
    }
    return window ? window : Win32OldestAppWindow();
}

// A window without an SDL window behind it counts as not maximised.
bool IsZoomedSDL(HWND window) {
    SDL_Window *sdl = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(window));
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}

// A client rectangle starts at 0,0, so its right and bottom edges are the width and height that
// WM_SIZE carries.
LPARAM ClientSizeParam(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return MAKELPARAM(client.right, client.bottom);
}

void TranslateWindowEvent(const SDL_WindowEvent &e) {
    // There is no fallback to another window here, unlike in WindowOf: a close or resize belongs
    // to one window, and sending it to the oldest would close or resize the wrong one.
    HWND window = Win32WindowFromSDL(SDL_GetWindowFromID(e.windowID));
    if (!window) {
        return;
    }
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: // the new client size rides with the event
        // The maximised state is read from the window's flags at this moment, so maximising needs
        // no case of its own. The width goes in the low word and the height in the high word: 1024
        // by 768 gives 0x03000400.
        PostMessageA(window, WM_SIZE, IsZoomedSDL(window) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(e.data1, e.data2));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        // This event carries no size in its data, so the window is asked for its present one.
        PostMessageA(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(window));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        PostMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The window is only asked to close; nothing is destroyed here.
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void TranslateKey(const SDL_KeyboardEvent &e) {
    Win32KeyCode code;
    // Keys missing from kKeys are dropped here, though the listeners have already seen the raw
    // event.
    if (!Win32KeyFromSDLScancode(e.keysym.scancode, &code)) {
        return;
    }
    HWND window = WindowOf(e.windowID);
    if (!window) {
        return;
    }
    bool down = e.type == SDL_KEYDOWN;
    bool altKey = e.keysym.scancode == SDL_SCANCODE_LALT || e.keysym.scancode == SDL_SCANCODE_RALT;
    // The press of an Alt key counts as held by itself, so it becomes a system key even if the
    // event's modifier state does not yet show it.
    bool altHeld = (e.keysym.mod & KMOD_ALT) != 0 || (altKey && down);
    // Alt combinations and F10 are system keys, as on Windows.
    bool system = altHeld || e.keysym.scancode == SDL_SCANCODE_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // The layout of a Windows key message: repeat count 1 in the low word, scan code from bit 16,
    // extended flag in bit 24. Right arrow pressed (scan code 0x4D, extended) gives 0x014D0001.
    DWORD bits = 1u | (DWORD)code.scanCode << 16 | (DWORD)code.extended << 24;
    if (altHeld) {
        // Bit 29 says that Alt is down. F10 alone is a system key without this bit.
        bits |= 1u << 29;
    }
    if (!down) {
        // Bit 30 means the key was down before and bit 31 that it is being released, so a release
        // sets both: right arrow gives 0xC14D0001. An auto-repeated press sets only bit 30, giving
        // 0x414D0001, which lets a window procedure tell it from a first press.
        bits |= 3u << 30;
    } else if (e.repeat) {
        bits |= 1u << 30;
    }
    PostMessageA(window, message, code.virtualKey, (LPARAM)bits);
}

// The bits are mapped one by one because the two layouts differ: left and right held is 5 in SDL
// and 3 in Windows. The extra side buttons have no bit here and are left out.
WPARAM ButtonBits(Uint32 sdlButtons) {
    WPARAM bits = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) {
        bits |= MK_LBUTTON;
    }
    if (sdlButtons & SDL_BUTTON_RMASK) {
        bits |= MK_RBUTTON;
    }
    if (sdlButtons & SDL_BUTTON_MMASK) {
        bits |= MK_MBUTTON;
    }
    return bits;
}

// Runs after the listeners have seen the event. Types without a case post nothing, so listeners
// are their only receivers.
void Translate(const SDL_Event &e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_QUIT: {
        // A quit event names no window, so the oldest one is asked to close. With no window the
        // request is dropped.
        HWND main = Win32OldestAppWindow();
        if (main) {
            PostMessageA(main, WM_CLOSE, 0, 0);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Only the left button becomes a message of its own. The right and middle buttons show up
        // as held bits in WM_MOUSEMOVE, and their clicks reach listeners alone.
        if (e.button.button == SDL_BUTTON_LEFT) {
            HWND window = WindowOf(e.button.windowID);
            UINT message = e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            WPARAM held = e.type == SDL_MOUSEBUTTONDOWN ? MK_LBUTTON : 0;
            PostMessageA(window, message, held, MAKELPARAM(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEMOTION:
        PostMessageA(WindowOf(e.motion.windowID), WM_MOUSEMOVE, ButtonBits(e.motion.state),
                     MAKELPARAM(e.motion.x, e.motion.y));
        break;
    default:
        break;
    }
}

} // namespace

void Win32NoteSdlThread() {
    DWORD none = 0;
    // Stores the id only while it is still 0, so later calls, from this or another thread, change
    // nothing.
    g_SdlThread.compare_exchange_strong(none, GetCurrentThreadId());
}

// False on every thread until one has been noted, so pumping does nothing before then.
bool Win32IsPumpThread() {
    DWORD thread = g_SdlThread.load();
    return thread != 0 && thread == GetCurrentThreadId();
}

void Win32PumpEvents(void) {
    // The video check also covers the time after SDL's video has been shut down, when the thread
    // is still noted but there are no events to take.
    if (!Win32IsPumpThread() || !SDL_WasInit(SDL_INIT_VIDEO)) {
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Copied afresh for each event and called without the lock, so a listener may add or
        // remove listeners without deadlocking. Such a change counts from the next event: one
        // removed by an earlier listener is still called for this event.
        std::vector<std::pair<Win32PumpListener, void *>> listeners;
        {
            Listeners &l = AllListeners();
            std::lock_guard<std::mutex> lock(l.lock);
            listeners = l.list;
        }
        for (auto &entry : listeners) {
            entry.first(&e, entry.second);
        }
        Translate(e);
    }
}

// Function and context together identify a listener. Adding the same pair again keeps one entry
// and still gives TRUE, while the same function with another context is a second listener.
BOOL Win32AddPumpListener(Win32PumpListener listener, void *context) {
    if (!listener) {
        return FALSE;
    }
    Listeners &l = AllListeners();
    std::lock_guard<std::mutex> lock(l.lock);
    auto entry = std::make_pair(listener, context);
    if (std::find(l.list.begin(), l.list.end(), entry) == l.list.end()) {
        l.list.push_back(entry);
    }
    return TRUE;
}

// Both function and context must match those given when adding; FALSE means no such pair was
// listed.
BOOL Win32RemovePumpListener(Win32PumpListener listener, void *context) {
    Listeners &l = AllListeners();
    std::lock_guard<std::mutex> lock(l.lock);
    auto found = std::find(l.list.begin(), l.list.end(), std::make_pair(listener, context));
    if (found == l.list.end()) {
        return FALSE;
    }
    l.list.erase(found);
    return TRUE;
}

BOOL Win32KeyFromSDLScancode(int sdlScancode, Win32KeyCode *code) {
    for (const KeyRow &row : kKeys) {
        if (row.sdl == sdlScancode) {
            // A null code only asks whether the key is known. When FALSE is returned, the caller's
            // record is left untouched.
            if (code) {
                *code = Win32KeyCode{row.virtualKey, row.scanCode, row.extended};
            }
            return TRUE;
        }
    }
    return FALSE;
}

namespace {

struct MessageHook {
    Win32MessageHook hook;
    void *context;
    // The thread that added the hook, and the only one on which Win32RunMessageHooks calls it.
    DWORD thread;
};

struct MessageHooks {
    std::mutex lock;
    std::vector<MessageHook> list;
};

MessageHooks &AllMessageHooks() {
    static MessageHooks hooks;
    return hooks;
}

// Set while this thread is running its hooks. Being per thread, it does not hold back hooks on
// other threads.
thread_local bool t_InMessageHooks = false;

} // namespace

// The calling thread is part of the identity: the same pair added on two threads makes two
// entries, while a repeat on one thread is ignored and still gives TRUE.
BOOL Win32AddMessageHook(Win32MessageHook hook, void *context) {
    if (!hook) {
        return FALSE;
    }
    MessageHooks &h = AllMessageHooks();
    std::lock_guard<std::mutex> lock(h.lock);
    DWORD thread = GetCurrentThreadId();
    for (const MessageHook &entry : h.list) {
        if (entry.hook == hook && entry.context == context && entry.thread == thread) {
            return TRUE;
        }
    }
    h.list.push_back(MessageHook{hook, context, thread});
    return TRUE;
}

// The thread is not compared, so a hook can be taken off from another thread. Each call removes at
// most one entry, the earliest that matches.
BOOL Win32RemoveMessageHook(Win32MessageHook hook, void *context) {
    MessageHooks &h = AllMessageHooks();
    std::lock_guard<std::mutex> lock(h.lock);
    auto found = std::find_if(h.list.begin(), h.list.end(), [hook, context](const MessageHook &entry) {
        return entry.hook == hook && entry.context == context;
    });
    if (found == h.list.end()) {
        return FALSE;
    }
    h.list.erase(found);
    return TRUE;
}

void Win32RunMessageHooks() {
    // A hook may itself make message calls that lead back here; without this check it would start
    // the hooks again inside itself without end.
    if (t_InMessageHooks) {
        return;
    }
    // This thread's hooks are copied first, so the list may change while they run. A hook added
    // during the round waits for the next one.
    std::vector<MessageHook> mine;
    {
        MessageHooks &h = AllMessageHooks();
        std::lock_guard<std::mutex> lock(h.lock);
        DWORD thread = GetCurrentThreadId();
        for (const MessageHook &entry : h.list) {
            if (entry.thread == thread) {
                mine.push_back(entry);
            }
        }
    }
    t_InMessageHooks = true;
    for (const MessageHook &entry : mine) {
        // A hook removed by an earlier one in this round is not called.
        bool present;
        {
            MessageHooks &h = AllMessageHooks();
            std::lock_guard<std::mutex> lock(h.lock);
            // Looked up by value, since additions and removals can move entries within the list.
            // The lock is released before the call, so the hook can add or remove hooks itself.
            present = std::any_of(h.list.begin(), h.list.end(), [&entry](const MessageHook &e) {
                return e.hook == entry.hook && e.context == entry.context && e.thread == entry.thread;
            });
        }
        if (present) {
            entry.hook(entry.context);
        }
    }
    t_InMessageHooks = false;
}

// Drops the hooks and listeners of all threads. The first lock is released before the second is
// taken, so the two are not held together. The noted SDL thread stays, so pumping still works
// afterwards.
void Win32ResetPump() {
    {
        MessageHooks &h = AllMessageHooks();
        std::lock_guard<std::mutex> lock(h.lock);
        h.list.clear();
    }
    Listeners &l = AllListeners();
    std::lock_guard<std::mutex> lock(l.lock);
    l.list.clear();
}
