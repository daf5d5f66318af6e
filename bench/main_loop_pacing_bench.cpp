// The idle main loop's frame rate on the stand-in's clock.
//
// The loop is the program's: each pass reads the high-resolution counter and
// adds the time since the last read to an accumulator; below 1/60 s it sleeps
// one millisecond, otherwise a frame runs (here: nothing) and the
// accumulator is cleared. Frames therefore come at 1/60 s plus however late
// the pass that crosses it wakes.
//
// - BM_IdleLoopPacing: the loop with the stand-in's Sleep, which wakes on the
//   timer's millisecond tick, against the same loop sleeping one millisecond
//   from each call (a deadline on the monotonic clock with the least timer
//   slack, as Sleep did before), alternated in blocks of 30 frames. Reports
//   the frames per second of both (goal: 59 or more) and the late wakes
//   behind them. A block whose frames come faster than 60 a second, or
//   whose sleeps return at once, fails the case.
#include <benchmark/benchmark.h>

#include <errno.h>
#include <sys/prctl.h>
#include <time.h>

#include <cstdint>

#include "bench_main.h"
#include "win32.h"

namespace
{

constexpr int kBlockFrames = 30;
constexpr float kFramePeriod = 0.016666668f;

uint64_t Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

// One millisecond from the call, with the least timer slack.
void SleepFromCall()
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const uint64_t deadline = Now() + 1000000u;
    const timespec until = {(time_t)(deadline / 1000000000u), (long)(deadline % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}

struct Block
{
    double seconds = 0.0; // from the first frame to the last
    int sleeps = 0;
};

// kBlockFrames frames of the idle loop; sleepFromCall picks the yardstick's sleep.
Block RunBlock(bool sleepFromCall)
{
    LARGE_INTEGER frequency, last, now;
    QueryPerformanceFrequency(&frequency);
    float accumulated = 0.0f;
    Block block;
    uint64_t first = 0;
    QueryPerformanceCounter(&last);
    for (int frames = 0; frames <= kBlockFrames;)
    {
        QueryPerformanceCounter(&now);
        accumulated += (float)((double)(now.QuadPart - last.QuadPart) / (double)frequency.QuadPart);
        last = now;
        if (accumulated < kFramePeriod)
        {
            if (sleepFromCall)
                SleepFromCall();
            else
                Sleep(1);
            block.sleeps++;
            continue;
        }
        if (frames == 0)
            first = Now();
        frames++;
        accumulated = 0.0f;
    }
    block.seconds = (double)(Now() - first) * 1e-9;
    return block;
}

void BM_IdleLoopPacing(benchmark::State &state)
{
    double tickSeconds = 0.0, callSeconds = 0.0;
    int64_t tickSleeps = 0, callSleeps = 0, blocks = 0;
    for (auto _ : state)
    {
        const Block tick = RunBlock(false), call = RunBlock(true);
        // 30 frame periods take at least 0.5 s, and sleeps of a millisecond at most 18 a frame.
        for (const Block &b : {tick, call})
        {
            if (b.seconds < kBlockFrames * kFramePeriod - 1e-4 || b.sleeps > 18 * (kBlockFrames + 1))
            {
                state.SkipWithError("the loop's frames came faster than 60 a second");
                return;
            }
        }
        tickSeconds += tick.seconds;
        callSeconds += call.seconds;
        tickSleeps += tick.sleeps;
        callSleeps += call.sleeps;
        blocks++;
    }
    const double frames = (double)(blocks * kBlockFrames);
    state.counters["tick_fps"] = frames / tickSeconds;
    state.counters["from_call_fps"] = frames / callSeconds;
    state.counters["tick_sleeps_per_frame"] = (double)tickSleeps / frames;
    state.counters["from_call_sleeps_per_frame"] = (double)callSleeps / frames;
}
BENCHMARK(BM_IdleLoopPacing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ostelin_bench::Count(20))
    ->Repetitions(ostelin_bench::Count(3))
    ->DisplayAggregatesOnly(true);

} // namespace
