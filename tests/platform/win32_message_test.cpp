// Window classes, message queues, the default procedure, threads, the fake
// clock and the call record, on virtual windows (no display).
#include "win32.h"
#include "win32_testctl.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the message calls on virtual windows whose procedure records what it receives, then
// compares that record with the expected order. The procedure is a plain function, so it shares
// globals with the tests: they read the recorded messages and set its answers to creation and to
// the size limits. SetUp clears these and registers the class before a test makes its window, and
// tests clear the record again when creation messages would get in the way. Messages go from a
// post or an injection into the queue and reach the procedure when they are drained. Further tests
// cover sleeping, on a fake and on the real clock, and the record of window calls.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> g_Seen;
// Returned for WM_CREATE: 0 lets the window be made, -1 refuses it. It must be set before
// Create().
LRESULT g_CreateAnswer = 0;
// While x is 0 no limit is imposed and WM_GETMINMAXINFO goes on to DefWindowProcA.
POINT g_MaxTrack = {0, 0};

// Records every message; the limits and the creation answer are set by each test.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_Seen.push_back(Seen{window, message, wParam, lParam});
    if (message == WM_CREATE) {
        return g_CreateAnswer;
    }
    if (message == WM_GETMINMAXINFO && g_MaxTrack.x > 0) {
        // Only the largest tracking size is overwritten; the other fields stay as the sender
        // filled them.
        reinterpret_cast<MINMAXINFO *>(lParam)->ptMaxTrackSize = g_MaxTrack;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class Win32MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32TestResetMessages();
        Win32TestCreateVirtualWindows(TRUE);
        g_Seen.clear();
        g_CreateAnswer = 0;
        g_MaxTrack = POINT{0, 0};
        WNDCLASSEXA k{};
        k.cbSize = sizeof(k);
        k.style = CS_BYTEALIGNWINDOW;
        k.lpfnWndProc = RecordingProc;
        k.lpszClassName = "RwAppClass";
        // A second registration of the same name is refused, so tests that share a process need
        // the class forgotten between them.
        ASSERT_NE(0, RegisterClassExA(&k));
    }
    void TearDown() override {
        // The test may have destroyed the window already, so the answer is ignored.
        DestroyWindow(m_Window);
        Win32TestResetMessages();
    }

    HWND Create(DWORD style = WS_OVERLAPPEDWINDOW) {
        // This is the client size wanted. AdjustWindowRect widens it by the frame of the style and
        // may move left and top below zero, which is why the outer size is taken from differences.
        RECT outer = {0, 0, 640, 448};
        AdjustWindowRect(&outer, style, FALSE);
        // The class was registered as RwAppClass; the lower case here relies on class names being
        // matched whatever their case.
        m_Window = CreateWindowExA(0, "rwappclass", "Valdrix (PC)", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr,
                                   nullptr);
        return m_Window;
    }

    // Dispatches everything queued; the message numbers taken, WM_QUIT last when it came.
    static std::vector<UINT> Drain() {
        std::vector<UINT> taken;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg.message);
            // The quit is recorded but not dispatched, as it belongs to no window. Its exit code
            // is kept for the test, and the loop stops there.
            if (msg.message == WM_QUIT) {
                s_QuitCode = (int)msg.wParam;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return taken;
    }

    std::vector<UINT> SeenMessages() const {
        std::vector<UINT> numbers;
        for (const Seen &s : g_Seen) {
            numbers.push_back(s.message);
        }
        return numbers;
    }

    HWND m_Window = nullptr;
    // SetUp does not reset this, so it tells something only after a Drain() that ended with
    // WM_QUIT.
    static inline int s_QuitCode = -1;
};

} // namespace

TEST_F(Win32MessageTest, CreationAsksForLimitsThenCreatesWithTheClientSizeAsked) {
    // Set before Create(), since the limits are asked for ahead of WM_CREATE.
    g_MaxTrack = POINT{700, 500};
    ASSERT_NE(nullptr, Create());
    EXPECT_EQ((std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE}), SeenMessages());
    RECT client;
    ASSERT_TRUE(GetClientRect(m_Window, &client));
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(448, client.bottom);
    // Outer limits become client limits: the frame of the style is taken off.
    RECT frame = {0, 0, 0, 0};
    // Adjusting an empty rectangle leaves just the frame. If that ran from -8 to 8 across, it
    // would be 16 wide and the limit of 700 would become 684.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    int minW, minH, maxW, maxH;
    ASSERT_TRUE(Win32TestGetSizeLimits(m_Window, &minW, &minH, &maxW, &maxH));
    EXPECT_EQ(700 - (frame.right - frame.left), maxW);
    EXPECT_EQ(500 - (frame.bottom - frame.top), maxH);

    // A style change asks again; the pop-up style has no frame.
    g_Seen.clear();
    SetWindowLong(m_Window, GWL_STYLE, (LONG)WS_POPUP);
    SetWindowPos(m_Window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // The two calls together bring two questions, and with no frame to take off 700 x 500 comes
    // through unchanged.
    EXPECT_EQ((std::vector<UINT>{WM_GETMINMAXINFO, WM_GETMINMAXINFO}), SeenMessages());
    ASSERT_TRUE(Win32TestGetSizeLimits(m_Window, &minW, &minH, &maxW, &maxH));
    EXPECT_EQ(700, maxW);
    EXPECT_EQ(500, maxH);
}

TEST_F(Win32MessageTest, CreationFailures) {
    EXPECT_EQ(nullptr, CreateWindowExA(0, "NoSuchClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr, nullptr));
    WNDCLASSEXA again{};
    again.cbSize = sizeof(again);
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = "RWAPPCLASS";
    EXPECT_EQ(0, RegisterClassExA(&again)) << "a name is registered once, whatever its case";
    // A name not yet taken, so that only the wrong size can be the cause of the refusal.
    again.lpszClassName = "Other";
    again.cbSize = 0;
    EXPECT_EQ(0, RegisterClassExA(&again)) << "a record of the wrong size is refused";

    // WM_CREATE answering -1 refuses the window, which is destroyed again.
    g_CreateAnswer = -1;
    EXPECT_EQ(nullptr, Create());
    EXPECT_EQ((std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE, WM_DESTROY}), SeenMessages());
}

TEST_F(Win32MessageTest, InjectedMessagesReachTheProcedureInOrderAndQuitEndsTheLoop) {
    ASSERT_NE(nullptr, Create());
    g_Seen.clear();
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // WM_CLOSE has to stay last: the default procedure destroys the window on it, and messages
    // still queued for a destroyed window are dropped. In the WM_SYSKEYDOWN case bit 29 of lParam
    // says that Alt is held.
    const Case cases[] = {
        {WM_ACTIVATE, WA_ACTIVE, 0},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)},
        {WM_KEYDOWN, 'A', 0x001E0001},
        {WM_SYSKEYDOWN, VK_F4, 0x203E0001},
        {WM_ACTIVATE, WA_INACTIVE, 0},
        {WM_CLOSE, 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Win32TestInjectMessage(m_Window, c.message, c.wParam, c.lParam));
    }
    // The WM_SIZE of a virtual window carries the new client size with it.
    RECT client;
    // Nothing has been dispatched yet, so the new size must come from the injection itself and not
    // from the handling of WM_SIZE.
    GetClientRect(m_Window, &client);
    EXPECT_EQ(800, client.right);
    EXPECT_EQ(600, client.bottom);

    // Peeking without removal leaves the message first in line.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ((UINT)WM_ACTIVATE, msg.message);
    PostQuitMessage(3);

    std::vector<UINT> taken = Drain();
    // Six cases and the quit make seven. TranslateMessage must therefore add no WM_CHAR for the A
    // key, and the default procedure must post nothing for Alt+F4.
    ASSERT_EQ(std::size(cases) + 1, taken.size());
    EXPECT_EQ((UINT)WM_QUIT, taken.back()) << "the quit comes after everything posted before it";
    EXPECT_EQ(3, s_QuitCode);
    ASSERT_EQ(std::size(cases) + 1, g_Seen.size()) << "WM_CLOSE destroys the window: WM_DESTROY follows";
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(cases[i].message, g_Seen[i].message) << i;
        EXPECT_EQ(cases[i].wParam, g_Seen[i].wParam) << i;
        EXPECT_EQ(cases[i].lParam, g_Seen[i].lParam) << i;
        EXPECT_EQ(m_Window, g_Seen[i].window) << i;
    }
    EXPECT_EQ((UINT)WM_DESTROY, g_Seen.back().message);
    EXPECT_FALSE(IsWindow(m_Window));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the quit is taken once";
}

TEST_F(Win32MessageTest, ADestroyedWindowIsRefusedEverywhereAndItsMessagesAreDropped) {
    ASSERT_NE(nullptr, Create());
    // These two are still queued when the window is destroyed, and the peek below must not find
    // them.
    PostMessageA(m_Window, WM_USER, 1, 2);
    PostMessageA(m_Window, WM_USER, 3, 4);
    HWND stale = m_Window;
    ASSERT_TRUE(DestroyWindow(stale));
    EXPECT_FALSE(DestroyWindow(stale)) << "the second call fails harmlessly";
    Win32WindowDestroy(stale);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    RECT rect;
    EXPECT_FALSE(GetClientRect(stale, &rect));
    EXPECT_FALSE(PostMessageA(stale, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
    EXPECT_EQ(nullptr, GetDC(stale));
    // A message taken before the window went is dispatched to no one.
    msg = MSG{};
    msg.hwnd = stale;
    msg.message = WM_USER;
    EXPECT_EQ(0, DispatchMessageA(&msg));
    // The window is gone, so TearDown should not be handed its stale handle.
    m_Window = nullptr;
}

TEST_F(Win32MessageTest, MessagesCrossThreads) {
    ASSERT_NE(nullptr, Create());
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0u, WM_USER, 0, 0)) << "a thread without a queue";

    // A worker takes its queue, tells its id, then waits for two thread messages.
    std::atomic<DWORD> workerId{0};
    // Written only by the worker and read only after join(), so it needs no lock.
    std::vector<MSG> workerGot;
    std::thread worker([&] {
        MSG msg;
        // This peek gives the thread its queue. It must come before the id is published, because
        // the main thread posts as soon as it sees the id and a thread without a queue refuses the
        // post.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        workerId = GetCurrentThreadId();
        // GetMessageA returns 0 for WM_QUIT, so the quit ends the loop and is not stored.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            workerGot.push_back(msg);
        }
        // Its own posts reach the main thread's window.
        PostMessageA(m_Window, WM_APP, 7, 8);
    });
    while (workerId == 0) {
        std::this_thread::yield();
    }
    EXPECT_NE(GetCurrentThreadId(), workerId.load());
    ASSERT_TRUE(PostThreadMessageA(workerId, WM_APP + 1, 10, 20));
    ASSERT_TRUE(PostThreadMessageA(workerId, WM_QUIT, 0, 0));
    worker.join();
    ASSERT_EQ(1u, workerGot.size());
    EXPECT_EQ(nullptr, workerGot[0].hwnd);
    EXPECT_EQ((UINT)WM_APP + 1, workerGot[0].message);
    EXPECT_EQ(10u, workerGot[0].wParam);
    EXPECT_EQ(20, workerGot[0].lParam);

    g_Seen.clear();
    // After the join the worker's post is already queued, so this returns at once; a lost post
    // would leave the test waiting here.
    ASSERT_TRUE(WaitMessage());
    Drain();
    ASSERT_EQ(1u, g_Seen.size());
    EXPECT_EQ((UINT)WM_APP, g_Seen[0].message);
}

TEST_F(Win32MessageTest, PeekFiltersByWindowAndNumber) {
    ASSERT_NE(nullptr, Create());
    HWND other = CreateWindowExA(0, "RwAppClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    // The wParam values 1, 2 and 3 tell the three messages apart when they are taken out of their
    // posted order.
    PostMessageA(m_Window, WM_KEYDOWN, 1, 0);
    PostMessageA(other, WM_MOUSEMOVE, 2, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 3, 0);
    MSG msg;
    // The window filter passes over the older key message, which stays queued for the last peek.
    ASSERT_TRUE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(2u, msg.wParam);
    // The two numbers are an inclusive range, so giving WM_APP twice asks for that message alone.
    // A null window also lets messages posted to the thread through.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
    // The only mouse move went with the first peek.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, m_Window, 0, 0, PM_REMOVE));
    EXPECT_EQ(1u, msg.wParam);
    DestroyWindow(other);
}

TEST_F(Win32MessageTest, FakeClockDrivesTheFourTimeCallsAndSleep) {
    // The fake clock counts microseconds: 5000000 is 5000 ms. Sleep(16) moves it by 16000 and the
    // advance by 700, making 16700 on the counter, while the tick count drops the fraction and
    // gives 5016.
    Win32TestUseFakeClock(TRUE, 5000000);
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(1000000, frequency.QuadPart);
    QueryPerformanceCounter(&before);
    EXPECT_EQ(5000u, timeGetTime());
    Sleep(16);
    Win32TestAdvanceClock(700);
    QueryPerformanceCounter(&after);
    EXPECT_EQ(16700, after.QuadPart - before.QuadPart);
    EXPECT_EQ(5016u, GetTickCount());

    // The machine's clock: monotonic, and Sleep really waits, to the fifth millisecond tick.
    Win32TestUseFakeClock(FALSE);
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    DWORD start = timeGetTime();
    Sleep(5);
    QueryPerformanceCounter(&after);
    EXPECT_GE(timeGetTime() - start, 5u);
    // A sleep ends on a tick, so one begun just after a tick lasts only a little over 4 ms; the
    // division also rounds down.
    EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 4);
}

// A signal handled in the middle of a sleep does not end it early.
TEST_F(Win32MessageTest, SleepLastsItsTimeThroughASignal) {
    // Static, because a lambda that captures nothing is needed to serve as a signal handler.
    static std::atomic<int> signals{0};
    struct sigaction action = {}, previous = {};
    action.sa_handler = [](int) { signals++; };
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(0, sigaction(SIGALRM, &action, &previous)); // no SA_RESTART: the sleep is interrupted
    struct itimerval timer = {}, off = {};
    // The alarm comes 3 ms into a sleep of 30. With the interval left at zero it fires once, hence
    // the count of 1.
    timer.it_value.tv_usec = 3000;
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    const DWORD start = timeGetTime();
    ASSERT_EQ(0, setitimer(ITIMER_REAL, &timer, nullptr));
    Sleep(30);
    QueryPerformanceCounter(&after);
    // The timer is stopped before the old handler returns, because a late SIGALRM under the
    // default action would end the process.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(1, signals.load());
    // To the thirtieth millisecond tick after the call, not 3 ms when the signal came.
    EXPECT_GE(timeGetTime() - start, 30u);
    EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 29);
}

// The main loop sleeps a millisecond at a time until 1/60 s has passed: waking on the timer's
// millisecond ticks keeps its frames 17 ms apart instead of drifting later by each wake's delay.
TEST(Win32SleepTest, EndsOnTheNthMillisecondTickAfterTheCall) {
    struct Case {
        uint64_t now;
        DWORD milliseconds;
        uint64_t end;
    } const cases[] = {
        {5000000, 1, 6000000},   // called on a tick: one whole tick
        {5000001, 1, 6000000},   // just after a tick: the next one, a little under a millisecond
        {5999999, 1, 6000000},   // just before a tick: that tick
        {5300000, 2, 7000000},   // two ticks
        {5300000, 17, 22000000}, // a frame's worth
    };
    // Times are in nanoseconds, with a tick every 1000000. The expected end is the last tick at or
    // before the call plus the given number of ticks: 5300000 falls back to 5000000, and 2 ms more
    // make 7000000.
    for (const Case &c : cases) {
        EXPECT_EQ(c.end, Win32TestSleepEnd(c.now, c.milliseconds)) << c.now << " + " << c.milliseconds << " ms";
    }
}

TEST_F(Win32MessageTest, SleepWakesNoEarlierThanItsTick) {
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // Counter units in one millisecond, which turn a counter reading into a tick number by
    // division.
    const int64_t tick = frequency.QuadPart / 1000;
    for (DWORD milliseconds : {1u, 1u, 2u, 5u}) {
        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        Sleep(milliseconds);
        QueryPerformanceCounter(&after);
        // Dividing first drops the part of a tick already gone. With 1000 units to a tick, a start
        // at 5300 and Sleep(2) may not end before (5 + 2) * 1000 = 7000.
        EXPECT_GE(after.QuadPart, (before.QuadPart / tick + milliseconds) * tick) << "Sleep(" << milliseconds << ")";
        // The same rule in whole ticks; unsigned subtraction keeps the difference right even if
        // the 32-bit number wraps in between.
        EXPECT_GE((DWORD)(after.QuadPart / tick) - (DWORD)(before.QuadPart / tick), milliseconds);
    }
}

TEST_F(Win32MessageTest, RecordsTheShellsWindowCallsAndNeverBlocksOnAMessageBox) {
    // Static so that the lambda can reach it without a capture, and cleared because it would keep
    // its lines if the test were repeated in one process.
    static std::vector<std::string> lines;
    lines.clear();
    Win32SetDiagnosticOutput([](const char *line) { lines.push_back(line); });
    // Recording starts before Create(), which makes CreateWindowEx the first entry.
    Win32TestRecordCalls(TRUE);
    ASSERT_NE(nullptr, Create());
    SetWindowLong(m_Window, GWL_STYLE, (LONG)WS_POPUP);
    // The display counter starts at 0, so one hide brings it to -1.
    EXPECT_EQ(-1, ShowCursor(FALSE));
    SetCursor(nullptr);
    ShowWindow(m_Window, SW_SHOWNORMAL);
    UpdateWindow(m_Window);
    SetWindowPos(m_Window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    HDC dc = GetDC(m_Window);
    ASSERT_NE(nullptr, dc);
    EXPECT_EQ(1, ReleaseDC(m_Window, dc));
    EXPECT_EQ(0, ReleaseDC(m_Window, dc)) << "released once";
    EXPECT_EQ(IDOK, MessageBoxA(m_Window, "No modes.", "Sorry...", MB_ICONINFORMATION));

    std::vector<std::string> names;
    for (const Win32TestWindowCall &c : Win32TestCalls()) {
        names.push_back(c.call);
    }
    // The refused second ReleaseDC leaves no entry. The checks below pick entries 1, 6 and 9 by
    // position, so a call added above shifts them.
    EXPECT_EQ((std::vector<std::string>{"CreateWindowEx", "SetWindowLong", "ShowCursor", "SetCursor", "ShowWindow",
                                        "UpdateWindow", "SetWindowPos", "GetDC", "ReleaseDC", "MessageBox"}),
              names);
    std::vector<Win32TestWindowCall> calls = Win32TestCalls();
    // WS_POPUP uses the top bit and is negative as a LONG; going through DWORD keeps the expected
    // value positive when it is widened.
    EXPECT_EQ((long long)(DWORD)WS_POPUP, calls[1].a[1]);
    EXPECT_EQ(SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED, calls[6].a[4]);
    EXPECT_EQ("No modes.", calls[9].text);
    // Starts as a non-null value, so that finding null afterwards proves it was written.
    HCURSOR cursor = (HCURSOR)1;
    EXPECT_EQ(-1, Win32TestCursorCounter(&cursor));
    EXPECT_EQ(nullptr, cursor);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("MessageBox \"Sorry...\": No modes.\n", lines[0]);
    // The pop-up style drops the frame: the client area is the whole window.
    RECT window, client;
    GetWindowRect(m_Window, &window);
    GetClientRect(m_Window, &client);
    EXPECT_EQ(client.right, window.right - window.left);
}
