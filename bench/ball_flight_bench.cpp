// The ball's flight arithmetic in the optimised build: one projection of a
// full 500-sample flight (without spin, and with it, so every part of a step
// runs), and the shot
// solver over 100 targets spread over the far half, timed per call. The goals:
// a full table well under 40 microseconds and a solver call under a
// millisecond, so the headless match can run far faster than real time.
//
// Before timing, the program flies the tests' table of launches and compares
// its checksum with the committed golden value that the test build checks:
// the optimised build must compute every flight to the same bit. A mismatch
// fails every benchmark.
#include <benchmark/benchmark.h>

#include "Ball.h"
#include "BallLaunchTable.h"
#include "FakeBallLinks.h"
#include "TestClump.h"
#include "quiet_engine.h"

#include <cstdio>
#include <string>

namespace {

unsigned char *ReplayMemory(int size)
{
    static unsigned char memory[1 << 20];
    static int used = 0;
    if (used + size > static_cast<int>(sizeof memory))
        return nullptr;
    used += size;
    return memory + used - size;
}

struct Court {
    FakeBallArena arena;
    FakeBallNet net;
    FakeBallHost host;
    TestClump clump{};
    CBall *ball = nullptr;
    bool goldenMatches = false;
};

Court *MakeCourt()
{
    static Court *court = []() -> Court * {
        if (!ostelin::test::StartQuietEngine())
            return nullptr;
        auto *made = new Court;
        CReplay::SetMemorySource(ReplayMemory);
        CReplay::EnableRecording();
        CCourtObject::SetClumpFrameQuery(TestClumpFrame);
        SetBallArena(&made->arena);
        SetBallHost(&made->host);
        made->clump.frame = RwFrameCreate();
        made->ball = new CBall(true, false);
        made->ball->GetReplay()->Init(0x10000);
        made->ball->SetNet(&made->net);
        made->ball->SetClump(AsClump(&made->clump));
        made->ball->Init(0.0f, 0.0f, 0.0f);

        const uint64_t sum = FlightGoldenChecksum(*made->ball, made->arena, made->host);
        const uint64_t golden = ReadGoldenChecksum(std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/ball_flight.fnv");
        made->goldenMatches = sum == golden;
        std::fprintf(stderr, "flight golden: %016llx, computed %016llx: %s\n", static_cast<unsigned long long>(golden),
                     static_cast<unsigned long long>(sum), made->goldenMatches ? "same bits" : "DIFFERENT BITS");
        // Timing records nothing.
        CReplay::DisableRecording();
        made->host.m_Judged.reserve(1 << 20);
        return made;
    }();
    return court;
}

bool Ready(benchmark::State &state, Court *court)
{
    if (court == nullptr) {
        state.SkipWithError("engine did not start");
        return false;
    }
    if (!court->goldenMatches) {
        state.SkipWithError("flight tables differ from the golden bits");
        return false;
    }
    return true;
}

// state.range(0): spin (0 skips the spin force, as a bare step would).
void BM_ProjectFlightPath500(benchmark::State &state)
{
    const float spin = static_cast<float>(state.range(0));
    Court *court = MakeCourt();
    if (!Ready(state, court))
        return;
    CBall &ball = *court->ball;
    // High up in an arena without walls: the ball meets nothing for 500 samples.
    court->arena.m_Surface = csfHARD;
    court->arena.m_Length = 10000.0f;
    court->arena.m_Width = 10000.0f;
    ball.Reset();
    ball.SetPosition(0.0f, 200.0f, 0.0f);
    ball.SetBallDirection(-90.0f);
    ball.Launch(0, 20.0f, 30.0f, spin, 180.0f, ceBOTTOM, -1, 0.0f, bst_NORMAL);
    for (auto _ : state) {
        ball.ProjectFlightPath(2, spin, 180.0f, 0);
        benchmark::DoNotOptimize(gc_FlightPath.m_Count);
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = gc_FlightPath.m_Count;
    court->arena.m_Length = 42.34f;
    court->arena.m_Width = 21.973f;
}
BENCHMARK(BM_ProjectFlightPath500)->Arg(0)->Arg(3);

void BM_CalculateShotToTarget100(benchmark::State &state)
{
    Court *court = MakeCourt();
    if (!Ready(state, court))
        return;
    CBall &ball = *court->ball;
    court->arena.m_Surface = csfHARD;
    ball.Reset();
    ball.SetPosition(0.5f, 1.0f, 11.0f);
    ball.SetBallDirection(-90.0f);
    ball.Launch(0, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, -1, 0.0f, bst_NORMAL);
    float targets[100][2];
    for (int i = 0; i < 100; ++i) {
        targets[i][0] = -3.5f + 7.0f * static_cast<float>(i % 10) / 9.0f;
        targets[i][1] = -2.0f - 9.5f * static_cast<float>(i / 10) / 9.0f;
    }
    int i = 0;
    for (auto _ : state) {
        court->host.m_Judged.clear();
        court->host.m_Leeways.clear();
        court->host.m_Ends.clear();
        court->host.m_TrialAngles.clear();
        court->host.m_TrialSpeeds.clear();
        court->host.m_TrialSamples.clear();
        ball.SetTargetPosition(targets[i][0], targets[i][1]);
        float speed = 0.0f, angle = 0.0f;
        ball.CalculateShotToTarget(0, &speed, &angle, 2.0f, 180.0f, ceBOTTOM, 12.0f, false);
        benchmark::DoNotOptimize(speed);
        benchmark::DoNotOptimize(angle);
        i = (i + 1) % 100;
    }
}
BENCHMARK(BM_CalculateShotToTarget100);

} // namespace
