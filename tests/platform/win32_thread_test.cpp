/*
 * Runs real threads through the Win32 thread calls and checks the exit codes and return values
 * they report. Small routines each end in a different way, and ExitCodeAfter waits for a thread
 * before reading its code. The routines share one counter, which tells a test that a thread is
 * really running.
 */
#include "win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_Started{0};

// Counts itself in before blocking. Its 5 is the code that must not show up once the thread has
// been terminated.
DWORD WaitForEvent(void *event)
{
    g_Started++;
    WaitForSingleObject(event, INFINITE);
    return 5;
}

DWORD ExitEarly(void *)
{
    // ExitThread does not come back, so no return follows.
    ExitThread(42);
}

DWORD OwnPriority(void *)
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
    // The priority is negative, so it travels as a wrapped DWORD and the test casts its expected
    // value alike.
    return static_cast<DWORD>(GetThreadPriority(GetCurrentThread()));
}

DWORD ExitCodeAfter(HANDLE thread)
{
    // Bounded at five seconds, so a thread that never ends fails the test instead of hanging it.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 5000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    return code;
}

} // namespace

TEST(Win32Thread, SuspendedThreadStartsOnResume)
{
    HANDLE thread = CreateThread(nullptr, 0, OwnPriority, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(nullptr, thread);
    // The timeout shows that the routine has not run to its end while suspended.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 30));
    // ResumeThread returns the suspend count from before the call: 1 here, and 0 once the thread
    // has ended.
    EXPECT_EQ(1u, ResumeThread(thread));
    EXPECT_EQ(static_cast<DWORD>(THREAD_PRIORITY_LOWEST), ExitCodeAfter(thread));
    EXPECT_EQ(0u, ResumeThread(thread));
    EXPECT_FALSE(SetThreadPriority(thread, 16));
    EXPECT_TRUE(CloseHandle(thread));
    // From here on the handle is closed, and each call must report its own failure value.
    EXPECT_EQ(0xFFFFFFFFu, ResumeThread(thread));
    EXPECT_EQ(THREAD_PRIORITY_ERROR_RETURN, GetThreadPriority(thread));
    EXPECT_FALSE(TerminateThread(thread, 1));
    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, OwnPriority, nullptr, 0x10000, nullptr));
}

TEST(Win32Thread, ExitAndTerminateEndWithTheirCodes)
{
    HANDLE exits = CreateThread(nullptr, 0, ExitEarly, nullptr, 0, nullptr);
    EXPECT_EQ(42u, ExitCodeAfter(exits));
    CloseHandle(exits);

    g_Started = 0;
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE running = CreateThread(nullptr, 0, WaitForEvent, event, 0, nullptr);
    // Without this wait the termination could strike before the routine had begun.
    while (g_Started.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(TerminateThread(running, 9));
    EXPECT_EQ(9u, ExitCodeAfter(running));
    // Releases the routine's wait so that its own return of 5 could compete with the 9; the pause
    // gives it time to do so.
    SetEvent(event);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(9u, ExitCodeAfter(running)); // the routine's own end is not reported
    CloseHandle(running);
}
