// Time: the high-resolution counter, the millisecond clocks and Sleep, all on
// the monotonic clock so that a change of the wall clock never makes the
// game's frame time jump. Tests may put a fake clock behind them, which only
// moves when a test advances it or the program sleeps.
//
// Sleep wakes on the system timer's tick, as a Windows thread does: the
// timer here ticks every millisecond on the monotonic clock, and a sleep of
// n milliseconds ends on the n-th tick after the call, so it lasts between
// n - 1 and n milliseconds (the millisecond clocks step on the same ticks).
// A loop that sleeps a millisecond at a time until 1/60 s has passed
// therefore wakes on whole milliseconds and runs a frame every 17 ms, where
// waking a millisecond after each call would leave it a fraction of a
// millisecond later on every frame.
// The wait is to an absolute deadline (an interrupted sleep never starts its
// whole wait again), with the thread's timer slack at its least, where the
// default 50 microseconds would make every wake later.
#include "win32.h"
#include "win32_internal.h"
#include "win32_testctl.h"

#include <errno.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

#include <atomic>

namespace {

std::atomic<bool> g_FakeOn{false};
std::atomic<uint64_t> g_FakeMicroseconds{0};

uint64_t MonotonicNanoseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

constexpr uint64_t kTickNanoseconds = 1000000u;

uint64_t Milliseconds() {
    return g_FakeOn ? g_FakeMicroseconds.load() / 1000u : MonotonicNanoseconds() / 1000000u;
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency) {
    if (!frequency) {
        return FALSE;
    }
    frequency->QuadPart = g_FakeOn ? 1000000 : 1000000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER *counter) {
    if (!counter) {
        return FALSE;
    }
    counter->QuadPart = (int64_t)(g_FakeOn ? g_FakeMicroseconds.load() : MonotonicNanoseconds());
    return TRUE;
}

DWORD timeGetTime(void) { return (DWORD)Milliseconds(); }

DWORD GetTickCount(void) { return (DWORD)Milliseconds(); }

void Sleep(DWORD milliseconds) {
    Win32RecordCall("Sleep", nullptr, milliseconds);
    if (g_FakeOn) {
        g_FakeMicroseconds += (uint64_t)milliseconds * 1000u;
        return;
    }
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    thread_local bool slackSet = false;
    if (!slackSet) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        slackSet = true;
    }
    const uint64_t deadline = Win32TestSleepEnd(MonotonicNanoseconds(), milliseconds);
    const struct timespec until = {(time_t)(deadline / 1000000000u), (long)(deadline % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

uint64_t Win32TestSleepEnd(uint64_t nowNanoseconds, DWORD milliseconds) {
    return (nowNanoseconds / kTickNanoseconds + milliseconds) * kTickNanoseconds;
}

void Win32TestUseFakeClock(BOOL on, uint64_t startMicroseconds) {
    g_FakeMicroseconds = startMicroseconds;
    g_FakeOn = on != FALSE;
}

void Win32TestAdvanceClock(uint64_t microseconds) { g_FakeMicroseconds += microseconds; }

void Win32ResetTime() {
    g_FakeOn = false;
    g_FakeMicroseconds = 0;
}
