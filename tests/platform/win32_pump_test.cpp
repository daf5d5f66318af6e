// SDL's events as window messages: an SDL window under the offscreen video
// driver, events pushed as the system would raise them, and the messages the
// window procedure then receives.
#include "win32.h"
#include "win32_testctl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message as the window procedure received it, without the window handle, since each test here
// has at most one window.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Global because a window procedure is a plain function with no context argument. SetUp empties
// it, so each fixture test counts from zero.
std::vector<Seen> g_Seen;

// Records everything except the size question; closing is left to the test.
LRESULT KeepingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This message is answered and not recorded, so it never appears in the expected list. The
    // answer is an outer size: AdjustWindowRect pushes left and top below zero, hence the
    // subtractions, and SDL should end up with the bare 640 by 448.
    if (message == WM_GETMINMAXINFO) {
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        RECT outer = {0, 0, 640, 448};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        info->ptMaxTrackSize = POINT{outer.right - outer.left, outer.bottom - outer.top};
        return 0;
    }
    // DefWindowProcA is not called, so WM_CLOSE does not destroy the window and a second WM_CLOSE
    // can still reach it.
    g_Seen.push_back(Seen{message, wParam, lParam});
    return 0;
}

// The context must point to an int that outlives the registration. Events other than key presses
// pass uncounted.
void CountKeys(const SDL_Event *event, void *context) {
    if (event->type == SDL_KEYDOWN) {
        ++*static_cast<int *>(context);
    }
}

class Win32PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Win32TestResetMessages();
        WNDCLASSEXA k{};
        k.cbSize = sizeof(k);
        k.lpfnWndProc = KeepingProc;
        k.lpszClassName = "RwAppClass";
        ASSERT_NE(0, RegisterClassExA(&k));
        // Grows the client size by the frame, so that the window made below has a client area of
        // 640 by 448.
        RECT outer = {0, 0, 640, 448};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        m_Window = CreateWindowExA(0, "RwAppClass", "Valdrix (PC)", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_Window) << SDL_GetError();
        m_Sdl = static_cast<SDL_Window *>(Win32WindowGetSDLWindow(m_Window));
        ASSERT_NE(nullptr, m_Sdl);
        // Draining must come before the clear. A creation message still queued would otherwise be
        // recorded during the test and shift every expected index.
        Dispatch(); // whatever the window raised while it was made
        g_Seen.clear();
    }
    void TearDown() override {
        // The window goes before the video subsystem it lives on. Video must be down afterwards,
        // because NoVideoGivesNoWindow asserts that it is not initialised.
        DestroyWindow(m_Window);
        Win32TestResetMessages();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Empties the queue without blocking. PM_REMOVE is what lets the loop end, as a message left
    // in place would be found again on each turn.
    static void Dispatch() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // For SDL_WINDOWEVENT_SIZE_CHANGED, data1 is the width and data2 the height. SDL_PushEvent
    // copies the event, so a local is enough.
    void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(m_Sdl);
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }
    // The keysym's sym stays zero, so the 'A' expected later can only come from the scancode.
    void PushKey(SDL_Scancode key, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(m_Sdl);
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    HWND m_Window = nullptr;
    // Belongs to m_Window and goes with it; the tests use it for the window id and the size
    // limits.
    SDL_Window *m_Sdl = nullptr;
};

} // namespace

TEST_F(Win32PumpTest, SystemEventsBecomeTheGamesMessages) {
    int keys = 0;
    // Registered before any event is pumped, so that it sees all three keys.
    ASSERT_TRUE(Win32AddPumpListener(CountKeys, &keys));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    PushKey(SDL_SCANCODE_A, KMOD_NONE);
    PushKey(SDL_SCANCODE_F4, KMOD_LALT);
    PushKey(SDL_SCANCODE_UP, KMOD_NONE);
    // Only the button and position are filled in. The expected MK_LBUTTON therefore comes from the
    // button itself, while the motion event, with no button state, gives 0.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(m_Sdl);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 20;
    SDL_PushEvent(&click);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(m_Sdl);
    motion.motion.x = 30;
    motion.motion.y = 40;
    SDL_PushEvent(&motion);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // A quit event names no window, yet it must arrive as the second WM_CLOSE; the first comes
    // from the window's own close event.
    SDL_Event quit{};
    quit.type = SDL_QUIT; // what SDL raises for SIGINT and SIGTERM too
    SDL_PushEvent(&quit);
    Dispatch();

    // In a key's lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the
    // extended flag and bit 29 the Alt state. So 0x203E0001 is F4 (0x3E) with Alt held, and
    // 0x01480001 is the extended key 0x48.
    const Seen expected[] = {
        {WM_ACTIVATE, WA_ACTIVE, 0},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)},
        {WM_KEYDOWN, 'A', 0x001E0001},
        {WM_SYSKEYDOWN, VK_F4, 0x203E0001},
        {WM_KEYDOWN, VK_UP, 0x01480001},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(30, 40)},
        {WM_ACTIVATE, WA_INACTIVE, 0},
        {WM_CLOSE, 0, 0},
        {WM_CLOSE, 0, 0},
    };
    // Fatal on a mismatch, because the loop indexes g_Seen by the expected count and would read
    // past the end of a shorter list.
    ASSERT_EQ(std::size(expected), g_Seen.size());
    for (size_t i = 0; i < std::size(expected); i++) {
        EXPECT_EQ(expected[i].message, g_Seen[i].message) << i;
        EXPECT_EQ(expected[i].wParam, g_Seen[i].wParam) << i;
        EXPECT_EQ(expected[i].lParam, g_Seen[i].lParam) << i;
    }
    EXPECT_EQ(3, keys) << "the listener saw the key events before they became messages";
    // The listener holds the address of a local, so it has to go before the test returns. The
    // second removal finds no such pair and reports failure.
    EXPECT_TRUE(Win32RemovePumpListener(CountKeys, &keys));
    EXPECT_FALSE(Win32RemovePumpListener(CountKeys, &keys));
}

// Pushes nothing: the limits come from KeepingProc's answer to WM_GETMINMAXINFO and are already in
// place when SetUp ends.
TEST_F(Win32PumpTest, SizeLimitsBecomeTheSdlWindowsLimits) {
    int maxWidth = 0, maxHeight = 0;
    SDL_GetWindowMaximumSize(m_Sdl, &maxWidth, &maxHeight);
    EXPECT_EQ(640, maxWidth);
    EXPECT_EQ(448, maxHeight);
}

TEST(Win32Keys, PcCodesOfSdlScancodes) {
    struct Case {
        SDL_Scancode sdl;
        Win32KeyCode code;
    };
    // The main and keypad Enter keys share virtual key and scan code, so only the extended flag
    // tells them apart.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, {VK_ESCAPE, 0x01, 0}}, {SDL_SCANCODE_RETURN, {VK_RETURN, 0x1C, 0}},
        {SDL_SCANCODE_KP_ENTER, {VK_RETURN, 0x1C, 1}}, {SDL_SCANCODE_RCTRL, {VK_CONTROL, 0x1D, 1}},
        {SDL_SCANCODE_LALT, {VK_MENU, 0x38, 0}},      {SDL_SCANCODE_DELETE, {0x2E, 0x53, 1}},
        {SDL_SCANCODE_F12, {0x7B, 0x58, 0}},          {SDL_SCANCODE_SPACE, {VK_SPACE, 0x39, 0}},
    };
    for (const Case &c : cases) {
        Win32KeyCode code{};
        ASSERT_TRUE(Win32KeyFromSDLScancode(c.sdl, &code)) << c.sdl;
        EXPECT_EQ(c.code.virtualKey, code.virtualKey) << c.sdl;
        EXPECT_EQ(c.code.scanCode, code.scanCode) << c.sdl;
        EXPECT_EQ(c.code.extended, code.extended) << c.sdl;
    }
    // A key without a PC code must be refused before the output is written, since the pointer here
    // is null.
    EXPECT_FALSE(Win32KeyFromSDLScancode(SDL_SCANCODE_AC_BACK, nullptr));
}

TEST(Win32PumpVideo, NoVideoGivesNoWindow) {
    // SDL reads the driver name when video starts, so the bad name set below only matters if video
    // is not yet running.
    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    Win32TestResetMessages();
    // Static so that the lambda needs no capture and can convert to a plain function pointer. The
    // clear covers repeated runs in one process.
    static std::vector<std::string> lines;
    lines.clear();
    Win32SetDiagnosticOutput([](const char *line) { lines.push_back(line); });
    WNDCLASSEXA k{};
    k.cbSize = sizeof(k);
    k.lpfnWndProc = KeepingProc;
    k.lpszClassName = "RwAppClass";
    ASSERT_NE(0, RegisterClassExA(&k));
    const char *before = getenv("SDL_VIDEODRIVER");
    // Copied at once, because the pointer from getenv may not survive the setenv that follows.
    std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_EQ(nullptr, CreateWindowExA(0, "RwAppClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                       nullptr, nullptr));
    // Put back before the next fatal assertion, so a failure there cannot leave the bad driver
    // name to later tests.
    setenv("SDL_VIDEODRIVER", saved.empty() ? "offscreen" : saved.c_str(), 1);
    ASSERT_EQ(1u, lines.size());
    // Position 0 means the line starts with this text; what follows is SDL's own wording and is
    // not compared.
    EXPECT_EQ(0u, lines[0].find("CreateWindowExA: no video: ")) << lines[0];
    Win32TestResetMessages();
}
