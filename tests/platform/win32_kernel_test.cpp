// Events, threads and the waits on them, with the wait for an event or a
// message that a sound stream's thread runs.
#include "win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Win32KernelTest, EventsResetAsMade) {
    HANDLE autoReset = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(autoReset, nullptr);
    ASSERT_NE(manual, nullptr);
    // An auto-reset event is taken by the first wait.
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoReset, 0), (DWORD)WAIT_TIMEOUT);
    // A manual one stays signalled until reset.
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 20), (DWORD)WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(autoReset));
    EXPECT_TRUE(CloseHandle(manual));
}

TEST(Win32KernelTest, DeadHandlesAreRefused) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), (DWORD)WAIT_FAILED);
    int notAHandle = 0;
    EXPECT_EQ(WaitForSingleObject(&notAHandle, 0), (DWORD)WAIT_FAILED);
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "named"), nullptr);
    HANDLE live = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &live, TRUE, 0, 0), (DWORD)WAIT_FAILED);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(live, &code)); // an event is not a thread
    CloseHandle(live);
}

DWORD ReturnParameter(void *parameter) { return (DWORD)(uintptr_t)parameter; }

TEST(Win32KernelTest, ThreadsSignalWhenTheyEnd) {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReturnParameter, (void *)(uintptr_t)42, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    ASSERT_EQ(WaitForSingleObject(thread, 5000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // A thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

// A stream thread's loop: refill on the event, end on a message.
struct StreamLoop {
    HANDLE event;
    std::atomic<int> refills{0};
    std::atomic<UINT> lastMessage{0};
};

DWORD RunStreamLoop(void *parameter) {
    auto *loop = static_cast<StreamLoop *>(parameter);
    for (;;) {
        DWORD woke = MsgWaitForMultipleObjects(1, &loop->event, FALSE, INFINITE, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            loop->refills++;
            continue;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            loop->lastMessage = msg.message;
            if (msg.message == WM_QUIT) {
                return 7;
            }
        }
    }
}

TEST(Win32KernelTest, AThreadWaitsForItsEventOrAMessage) {
    StreamLoop loop;
    loop.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunStreamLoop, &loop, 0, &id);
    ASSERT_NE(thread, nullptr);
    // Each refill is seen before the next signal: the event resets itself, so a
    // signal given while the last one is still pending would be one refill, not two.
    for (int i = 0; i < 3; i++) {
        SetEvent(loop.event);
        while (loop.refills < i + 1) {
            Sleep(1);
        }
    }
    EXPECT_EQ(loop.refills, 3);
    // A message posted at once reaches the thread: its queue exists from its start.
    ASSERT_TRUE(PostThreadMessageA(id, WM_USER, 0, 0));
    ASSERT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
    ASSERT_EQ(WaitForSingleObject(thread, 5000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(loop.lastMessage, (UINT)WM_QUIT);
    CloseHandle(thread);
    CloseHandle(loop.event);
}

DWORD QuitAtOnce(void *parameter) {
    MSG msg;
    return GetMessageA(&msg, nullptr, 0, 0) == 0 ? 1 : 0;
}

TEST(Win32KernelTest, AQuitPostedRightAfterCreationIsNotLost) {
    for (int i = 0; i < 20; i++) {
        DWORD id = 0;
        HANDLE thread = CreateThread(nullptr, 0, QuitAtOnce, nullptr, 0, &id);
        ASSERT_TRUE(PostThreadMessageA(id, WM_QUIT, 0, 0));
        ASSERT_EQ(WaitForSingleObject(thread, 5000), (DWORD)WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 1u);
        CloseHandle(thread);
    }
}

TEST(Win32KernelTest, WaitsReportTheLowestSignalledOrTheMessage) {
    HANDLE events[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
    SetEvent(events[1]);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, 0), WAIT_OBJECT_0 + 1);
    SetEvent(events[0]);
    SetEvent(events[1]);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, 0), WAIT_OBJECT_0 + 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, 0), WAIT_OBJECT_0 + 1);
    // Another thread's event wakes a waiting thread.
    std::thread setter([&] {
        Sleep(20);
        SetEvent(events[0]);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, 0), WAIT_OBJECT_0 + 0);
    setter.join();
    // A message in the caller's queue counts only with a wake mask.
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // gives this thread its queue
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0));
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, 0), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, events, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CloseHandle(events[0]);
    CloseHandle(events[1]);
}

} // namespace
