// The ball's frame in the optimised build: CBall::Process over a rally of
// seeded launches, each played to the end of its point and followed by the
// next, with the replay's Dump pair recorded every frame. The goal: under two
// microseconds a frame, so the headless match runs far faster than real time.
//
// Before timing, the program plays the tests' thousand seeded points and
// compares their checksum with the committed golden value that the test
// build checks: the optimised build must play every point to the same bit.
// A mismatch fails the benchmark.
#include <benchmark/benchmark.h>

#include "Ball.h"
#include "BallRally.h"
#include "FakeBallLinks.h"
#include "TestClump.h"
#include "quiet_engine.h"
#include "trace.h"

#include <cstdio>
#include <string>
#include <vector>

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
        SetTraceDebugOutput([](const char *) {}); // the ball's calls are not the timing's business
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
        GameSrand(1);
        const uint64_t sum = BallPlayChecksum(*made->ball, made->arena, made->host);
        const uint64_t golden = ReadGoldenChecksum(std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/ball_play.fnv");
        made->goldenMatches = sum == golden;
        std::fprintf(stderr, "play golden: %016llx, computed %016llx: %s\n", static_cast<unsigned long long>(golden),
                     static_cast<unsigned long long>(sum), made->goldenMatches ? "same bits" : "DIFFERENT BITS");
        return made;
    }();
    return court;
}

void BM_BallProcessRally(benchmark::State &state)
{
    Court *court = MakeCourt();
    if (court == nullptr) {
        state.SkipWithError("engine did not start");
        return;
    }
    if (!court->goldenMatches) {
        state.SkipWithError("points differ from the golden bits");
        return;
    }
    CBall &ball = *court->ball;
    FakeBallHost &host = court->host;
    GameSrand(kRallySeed);
    std::vector<RallyLaunch> launches;
    for (int i = 0; i < 256; i++)
        launches.push_back(DrawRallyLaunch());
    size_t next = 0;
    int frames = 0;
    LaunchRally(ball, launches[next++ % launches.size()]);
    host.m_Calls.clear();
    for (auto _ : state) {
        host.m_GameTime += 1.0 / 60.0;
        ball.Process(1.0f / 60.0f);
        ++frames;
        if (!host.m_Calls.empty() || frames >= kRallyMaxFrames) {
            // Relaunching is not a frame's work.
            state.PauseTiming();
            if (RallyPointOver(host) || frames >= kRallyMaxFrames) {
                LaunchRally(ball, launches[next++ % launches.size()]);
                frames = 0;
            }
            host.m_Calls.clear();
            host.m_Judged.clear();
            host.m_Leeways.clear();
            host.m_Ends.clear();
            host.m_TrialAngles.clear();
            host.m_TrialSpeeds.clear();
            host.m_TrialSamples.clear();
            host.m_Sounds.clear();
            host.m_Frequencies.clear();
            court->arena.m_Calls.clear();
            court->net.m_Contacts.clear();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(ball.GetPositionZ());
    }
    state.counters["points"] = static_cast<double>(next);
}
BENCHMARK(BM_BallProcessRally);

} // namespace
