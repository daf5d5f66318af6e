// Reading the demo character files from the built DATAPC.PAK as the game
// does, on the fake device with the world, bone, animation and spline
// plug-ins: Newmoves.chr with every sequence read on demand (the players'
// file), and the three officials' files with their models and sequences.
// Beside them, reading the same files' bytes from the archive and nothing
// more (the files each load opened, recorded on its first run).
// BM_CharFilesAgainstRawRead runs both in every iteration and reports the
// ratio; the others report the time per file and per sequence.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "CharFile.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "pak_raw_read.h"
#include "fake_world_platform.h"
#include "quiet_engine.h"
#include "trace.h"

namespace
{

void DropTrace(const char *) {}

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach();
}

bool Start()
{
    static const bool started = [] {
        SetTraceDebugOutput(DropTrace);
        gc_TraceSettings.m_Verbosity = -2;
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        if (!ostelin::test::StartQuietEngine(AttachPlugins))
            return false;
        if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
            return false;
        PakOpenRecorder::Install();
        return true;
    }();
    return started;
}

const char *const kOfficials[] = {"Umpire.chr", "LinesMen.chr", "BallBoy.chr"};

// The players' file and every sequence; the number of sequences read.
int LoadPlayers()
{
    CCharFile file;
    if (!file.Read("Newmoves.chr", true, false, false, nullptr))
        return 0;
    int read = 0;
    for (int i = 0; i < file.GetSequenceCount(); i++)
        read += file.GetSequenceAnimation(i) != nullptr;
    return read;
}

// The officials' files with their models and sequences; the number of sequences read.
int LoadOfficials()
{
    int read = 0;
    for (const char *name : kOfficials) {
        CCharFile file;
        if (file.Read(name, true, false, true, nullptr)) {
            for (int i = 0; i < file.GetCharacterCount(); i++)
                file.GetCharacter(i)->Load("");
            read += file.GetSequenceCount();
        }
    }
    return read;
}

void BM_PlayersFileWithSequences(benchmark::State &state)
{
    if (!Start()) {
        state.SkipWithError("engine or archive did not start");
        return;
    }
    int sequences = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sequences = LoadPlayers());
    state.counters["sequences"] = sequences;
    state.counters["per_sequence"] =
        benchmark::Counter((double)sequences, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayersFileWithSequences)->Unit(benchmark::kMillisecond);

void BM_OfficialsWithModels(benchmark::State &state)
{
    if (!Start()) {
        state.SkipWithError("engine or archive did not start");
        return;
    }
    int sequences = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sequences = LoadOfficials());
    state.counters["sequences"] = sequences;
    state.counters["per_file"] = benchmark::Counter(3.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OfficialsWithModels)->Unit(benchmark::kMillisecond);

void BM_CharFilesAgainstRawRead(benchmark::State &state)
{
    if (!Start()) {
        state.SkipWithError("engine or archive did not start");
        return;
    }
    PakOpenRecorder::opened.clear();
    PakOpenRecorder::recording = true;
    LoadPlayers();
    LoadOfficials();
    PakOpenRecorder::recording = false;
    double load = 0, raw = 0;
    std::vector<unsigned char> buffer;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(LoadPlayers() + LoadOfficials());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadRawBytes(PakOpenRecorder::opened, buffer));
        auto t2 = std::chrono::steady_clock::now();
        load += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["files"] = (double)PakOpenRecorder::opened.size();
    state.counters["load_over_raw"] = raw > 0 ? load / raw : 0;
}
BENCHMARK(BM_CharFilesAgainstRawRead)->Unit(benchmark::kMillisecond);

} // namespace
