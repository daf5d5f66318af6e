// A court start and quit as the match drives them: CCourt::Load of BRITAIN
// (singles) from the built DATAPC.PAK, through the game's model cache, on the
// Direct3D 8 driver over the stand-in's null device, every texture decoded
// into a device raster, with the officials' character files read once for the
// run (CCourt::LoadOfficials, as the game reads them), so the arena makes its
// umpire, line judges and ball boys; then RestoreReplacedTextures and Destroy. A load counts when the arena came whole: its
// world, both lights, a model for every model line of its COURT.INF, and its
// officials.
//
// Beside it, reading the same files' bytes from the archive and nothing more
// (the files the load opened, recorded on its first run). Both run in every
// iteration of BM_CourtLoadAgainstRawRead, which reports the ratio; the goal
// is a load under 150 ms on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "Clumps.h"
#include "arena_whole.h"
#include "Court.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "d3d8_testctl.h"
#include "pak_raw_read.h"
#include "rpcollis.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rpspline.h"
#include "rpworld.h"
#include "rtanim.h"
#include "rtbmp.h"
#include "rtpng.h"
#include "rwcore.h"
#include "trace.h"
#include "win32.h"

namespace
{

void DropMessage(RwDebugType, const RwChar *) {}
void DropTrace(const char *) {}

CCourt &Court();

bool StartEngine()
{
    static HWND window = nullptr;
    SetTraceDebugOutput(DropTrace);
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RtAnimInitialize() || !RpHAnimPluginAttach() ||
        !RpSkinPluginAttach() || !RpSplinePluginAttach() || !RpCollisionPluginAttach())
        return false;
    RwDebugSetHandler(DropMessage);
    if (!RwEngineOpen(&window) || !RwEngineStart())
        return false;
    if (!RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr) ||
        !RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr))
        return false;
    if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
        return false;
    PakOpenRecorder::Install();
    Court().LoadOfficials();
    return Court().GetUmpireFile() && Court().GetLineJudgeFile() && Court().GetBallBoyFile();
}

CCourt &Court()
{
    static CCourt court;
    return court;
}

// The arena's officials: its umpire, line judges and ball boys all made.
bool OfficialsMade()
{
    const CCourt &court = Court();
    return court.GetUmpire() != nullptr && court.GetLineJudge(0) != nullptr && court.GetBallBoy(0) != nullptr;
}

void Quit()
{
    Court().RestoreReplacedTextures();
    Court().Destroy();
}

// One court start and quit; false when the arena did not come whole.
bool LoadAndDestroy(double *loadSeconds = nullptr)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::now();
    const bool loaded = Court().Load("BRITAIN", true);
    const Clock::time_point t1 = Clock::now();
    const bool whole = loaded && ArenaCameWhole(Court(), "BRITAIN", true, 2) && OfficialsMade();
    if (loadSeconds)
        *loadSeconds += std::chrono::duration<double>(t1 - t0).count();
    Quit();
    return whole;
}

const std::set<std::string> *Files()
{
    static const std::set<std::string> *files = []() -> const std::set<std::string> * {
        if (!StartEngine())
            return nullptr;
        PakOpenRecorder::recording = true;
        const bool whole = LoadAndDestroy();
        PakOpenRecorder::recording = false;
        return whole ? &PakOpenRecorder::opened : nullptr;
    }();
    return files;
}

void BM_CourtLoad(benchmark::State &state)
{
    if (!Files())
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
    {
        if (!Court().Load("BRITAIN", true))
            state.SkipWithError("BRITAIN did not load");
        state.PauseTiming();
        if (!OfficialsMade())
            state.SkipWithError("BRITAIN came without its officials");
        Quit();
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(Files()->size());
}
BENCHMARK(BM_CourtLoad)->Unit(benchmark::kMillisecond);

void BM_CourtLoadAndDestroy(benchmark::State &state)
{
    if (!Files())
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    for (auto _ : state)
        if (!LoadAndDestroy())
            state.SkipWithError("BRITAIN did not load whole");
}
BENCHMARK(BM_CourtLoadAndDestroy)->Unit(benchmark::kMillisecond);

// Both in every iteration, timed by hand; the ratio is load time over raw-read time.
void BM_CourtLoadAgainstRawRead(benchmark::State &state)
{
    const std::set<std::string> *files = Files();
    if (!files)
    {
        state.SkipWithError("BRITAIN did not load from " OSTELIN_BENCH_DATAPAK);
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<unsigned char> buffer;
    double loadSeconds = 0, rawSeconds = 0;
    for (auto _ : state)
    {
        if (!LoadAndDestroy(&loadSeconds))
            state.SkipWithError("BRITAIN did not load whole");
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(ReadRawBytes(*files, buffer));
        rawSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000 * loadSeconds / n;
    state.counters["raw_ms"] = 1000 * rawSeconds / n;
    state.counters["ratio"] = rawSeconds > 0 ? loadSeconds / rawSeconds : 0;
}
BENCHMARK(BM_CourtLoadAgainstRawRead)->Unit(benchmark::kMillisecond);

} // namespace
