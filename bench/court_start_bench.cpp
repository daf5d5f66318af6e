// Court start and teardown as the program runs them: the application started
// on the Direct3D 8 driver over the stand-in's null device in the game folder
// (its DATAPC.PAK built from the demo data), the frontend built, then
// StartCourt of BRITAIN (singles, two computer players of the roster) and
// DestroyGame, each a repetition of its own. The statistics give the median
// and the worst of 20 court starts (goal: a court start under 0.5 s); the
// teardown is timed apart. BM_StartCourtCold, run first, times the process's
// first court start alone: nothing of the arena or the players in the game's
// caches yet, as a player's first match meets it (the archive's bytes may
// still be in the system's file cache from an earlier run).
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <vector>

#include "Court.h"
#include "GameState.h"
#include "MenuScriptHandler.h"
#include "PcPlatform.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "d3d8_testctl.h"
#include "trace.h"
#include "win32.h"

namespace
{

void DropTrace(const char *) {}

// The application once for the program's run; null when it did not start.
CTennisApp *App()
{
    static CTennisApp *app = []() -> CTennisApp * {
        SetTraceDebugOutput(DropTrace);
        if (chdir(OSTELIN_BENCH_GAME_DIR) != 0)
            return nullptr;
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        HWND window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        CTennisApp *made = CreateTennisApp();
        if (made == nullptr)
            return nullptr;
        made->SetPlatform(&gc_Platform);
        if (!made->RwInitialise(window))
            return nullptr;
        made->InitializeAllFrontendAndCommonStuff();
        made->InitializeGame(1);
        gc_MenuScriptHandler.SetVariableString("COURTNAME", "BRITAIN");
        gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 2);
        made->SetGamePlayers(-1, 0, -1, 3, -1, -1, -1, -1);
        made->SetPlayerModel(0, 0);
        made->SetPlayerModel(1, 1);
        return made;
    }();
    return app;
}

bool CourtIsUp()
{
    auto &match = static_cast<CTennisAppMatch &>(App()->Match());
    return gc_Court.GetWorld() != nullptr && match.GetPlayerCount() == 2;
}

int s_CourtStarts = 0;

// The process's first court start.
void BM_StartCourtCold(benchmark::State &state)
{
    if (App() == nullptr)
    {
        state.SkipWithError("the application did not start in " OSTELIN_BENCH_GAME_DIR);
        return;
    }
    if (s_CourtStarts != 0)
    {
        state.SkipWithError("a court was started before: not a cold start");
        return;
    }
    for (auto _ : state)
    {
        App()->Match().StartCourt(*App());
        s_CourtStarts++;
        state.PauseTiming();
        const bool up = CourtIsUp();
        App()->Match().DestroyGame(*App());
        state.ResumeTiming();
        if (!up)
            state.SkipWithError("BRITAIN did not start whole");
    }
}
BENCHMARK(BM_StartCourtCold)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartCourt(benchmark::State &state)
{
    if (App() == nullptr)
    {
        state.SkipWithError("the application did not start in " OSTELIN_BENCH_GAME_DIR);
        return;
    }
    for (auto _ : state)
    {
        App()->Match().StartCourt(*App());
        s_CourtStarts++;
        state.PauseTiming();
        const bool up = CourtIsUp();
        App()->Match().DestroyGame(*App());
        state.ResumeTiming();
        if (!up)
            state.SkipWithError("BRITAIN did not start whole");
    }
}
BENCHMARK(BM_StartCourt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(ostelin_bench::Count(20))
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_DestroyGame(benchmark::State &state)
{
    if (App() == nullptr)
    {
        state.SkipWithError("the application did not start in " OSTELIN_BENCH_GAME_DIR);
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        App()->Match().StartCourt(*App());
        state.ResumeTiming();
        App()->Match().DestroyGame(*App());
    }
}
BENCHMARK(BM_DestroyGame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(ostelin_bench::Count(20))
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

} // namespace
