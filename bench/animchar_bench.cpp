// The characters of a match frame: 2 players (56 bones) and 11 officials (34
// bones) of the demo files in DATAPC.PAK, each with two channels fading, on
// the fake device with the world, skin, bone, animation and spline plug-ins.
// BM_ProcessFrame runs one 1/60 s Process of every character and reports the
// time per character and the engine allocations per frame (the goal is none);
// BM_PlayersFrame and BM_OfficialsFrame split it by skeleton. BM_ReplayFrame
// plays the same characters back from two recorded seconds with UpdateReplay,
// to compare against BM_ProcessFrame (the goal: under twice its time).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AnimChar.h"
#include "AnimCharReplayBuffer.h"
#include "CharFile.h"
#include "FakeReplayBuffer.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "fake_world_platform.h"
#include "quiet_engine.h"
#include "rpskin.h"
#include "rpspline.h"
#include "trace.h"

namespace
{

constexpr float kFrame = 1.0f / 60.0f;
// Frames between restarts of the channels, well inside every sequence.
constexpr int kRestartEvery = 30;

void DropTrace(const char *) {}

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

float s_Clock = 0.0f;
float Clock() { return s_Clock; }
IAnimCharReplayBuffer *MakeBuffer(int) { return new FakeReplayBuffer; }

// Engine allocations counted around the timed frames.
long s_Allocations = 0;
void *(*s_Malloc)(size_t) = nullptr;
void *(*s_Calloc)(size_t, size_t) = nullptr;
void *(*s_Realloc)(void *, size_t) = nullptr;
void *CountingMalloc(size_t size)
{
    s_Allocations++;
    return s_Malloc(size);
}
void *CountingCalloc(size_t n, size_t size)
{
    s_Allocations++;
    return s_Calloc(n, size);
}
void *CountingRealloc(void *p, size_t size)
{
    s_Allocations++;
    return s_Realloc(p, size);
}

struct Cast {
    CCharFile players, umpire, lines, boys;
    std::vector<std::unique_ptr<CAnimChar>> characters;
    int nPlayers = 0;
};

Cast *s_Cast = nullptr;

// Two channels: a first sequence, and a second fading in over far longer
// than the run, from the start.
void Restart(CAnimChar &c, int first, int second)
{
    c.Stop();
    c.SetAnim(first, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    c.Play(1);
    c.SetAnim(second, 0.0f, 1.0f, 1000.0f, 0.0f, 0.0f);
}

void RestartAll()
{
    for (auto &c : s_Cast->characters)
        Restart(*c, 0, 1);
}

CAnimChar *Add(CCharFile &file, int character)
{
    auto c = std::make_unique<CAnimChar>();
    c->SetCharFile(&file);
    c->SetCharacter(character);
    if (!c->HasAtomics())
        return nullptr;
    c->SetPosition((float)s_Cast->characters.size(), 0.0f, 0.0f);
    s_Cast->characters.push_back(std::move(c));
    return s_Cast->characters.back().get();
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
        SetAnimCharGameClock(Clock);
        SetAnimCharReplayBufferMaker(MakeBuffer);
        s_Cast = new Cast;
        Cast &cast = *s_Cast;
        if (!cast.players.Read("Newmoves.chr", true, true, false, nullptr) ||
            !cast.umpire.Read("Umpire.chr", true, true, false, nullptr) ||
            !cast.lines.Read("LinesMen.chr", true, true, false, nullptr) ||
            !cast.boys.Read("BallBoy.chr", true, true, false, nullptr))
            return false;
        if (!Add(cast.players, 0) || !Add(cast.players, 1))
            return false;
        cast.nPlayers = 2;
        if (!Add(cast.umpire, 0))
            return false;
        for (int i = 0; i < 6; i++)
            if (!Add(cast.lines, 0))
                return false;
        for (int i = 0; i < 4; i++)
            if (!Add(cast.boys, 0))
                return false;
        RestartAll();
        return true;
    }();
    return started;
}

void CountAllocations(bool on)
{
    RwMemoryFunctions *memory = RwOsGetMemoryInterface();
    if (on) {
        s_Malloc = memory->rwmalloc;
        s_Calloc = memory->rwcalloc;
        s_Realloc = memory->rwrealloc;
        memory->rwmalloc = CountingMalloc;
        memory->rwcalloc = CountingCalloc;
        memory->rwrealloc = CountingRealloc;
    } else {
        memory->rwmalloc = s_Malloc;
        memory->rwcalloc = s_Calloc;
        memory->rwrealloc = s_Realloc;
    }
}

// Process frames of characters [from, to); channels restarted (untimed) every
// kRestartEvery frames.
void RunFrames(benchmark::State &state, size_t from, size_t to)
{
    if (!Start()) {
        state.SkipWithError("engine, archive or characters did not start");
        return;
    }
    RestartAll();
    int frame = 0;
    s_Allocations = 0;
    CountAllocations(true);
    for (auto _ : state) {
        if (++frame == kRestartEvery) {
            state.PauseTiming();
            CountAllocations(false);
            RestartAll();
            CountAllocations(true);
            frame = 0;
            state.ResumeTiming();
        }
        s_Clock += kFrame;
        for (size_t i = from; i < to; i++)
            benchmark::DoNotOptimize(s_Cast->characters[i]->Process(kFrame));
    }
    CountAllocations(false);
    double characters = (double)(to - from);
    state.counters["per_character"] = benchmark::Counter(
        characters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = (double)s_Allocations / (double)state.iterations();
}

void BM_ProcessFrame(benchmark::State &state) { RunFrames(state, 0, 13); }
void BM_PlayersFrame(benchmark::State &state) { RunFrames(state, 0, 2); }
void BM_OfficialsFrame(benchmark::State &state) { RunFrames(state, 2, 13); }

// Two seconds recorded by every character, then played back frame by frame
// (seeking back to the start, untimed, at the end).
void BM_ReplayFrame(benchmark::State &state)
{
    if (!Start()) {
        state.SkipWithError("engine, archive or characters did not start");
        return;
    }
    RestartAll();
    float start = s_Clock;
    for (auto &c : s_Cast->characters)
        c->StartReplayRecording(0);
    for (int f = 0; f < 120; f++) {
        if (f % kRestartEvery == 0 && f > 0)
            RestartAll();
        s_Clock += kFrame;
        for (auto &c : s_Cast->characters)
            c->Process(kFrame);
    }
    for (auto &c : s_Cast->characters) {
        c->StopReplayRecording();
        c->BeginReplay();
        c->SeekReplay(start);
    }
    int frame = 0;
    s_Allocations = 0;
    CountAllocations(true);
    for (auto _ : state) {
        if (++frame == 118) {
            state.PauseTiming();
            for (auto &c : s_Cast->characters)
                c->SeekReplay(start);
            frame = 0;
            state.ResumeTiming();
        }
        for (auto &c : s_Cast->characters)
            benchmark::DoNotOptimize(c->UpdateReplay(kFrame));
    }
    CountAllocations(false);
    for (auto &c : s_Cast->characters) {
        c->StopReplayRecording();
        c->EndReplay();
        c->StopReplayRecording();
        c->Play(1);
    }
    state.counters["per_character"] = benchmark::Counter(
        13.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = (double)s_Allocations / (double)state.iterations();
}

} // namespace

BENCHMARK(BM_ProcessFrame);
BENCHMARK(BM_PlayersFrame);
BENCHMARK(BM_OfficialsFrame);
BENCHMARK(BM_ReplayFrame);
