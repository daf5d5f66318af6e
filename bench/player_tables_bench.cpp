// The player tables' start-up cost on the built DATAPC.PAK: reading the demo
// CHARS\PLSEQ.INF and CHARS\SHOTS.INF into the compiled tables and building
// the index lists against Newmoves.chr, as the application does once at
// start; and one SetSeq of a mapped sequence on a player. Figures are
// reported; there is no goal beyond that.
#include <benchmark/benchmark.h>

#include "CharFile.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "Player.h"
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

CCharFile *PlayerFile()
{
    static CCharFile *file = [] {
        SetTraceDebugOutput(DropTrace);
        gc_TraceSettings.m_Verbosity = -2;
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        if (!ostelin::test::StartQuietEngine(AttachPlugins))
            return static_cast<CCharFile *>(nullptr);
        if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
            return static_cast<CCharFile *>(nullptr);
        auto *f = new CCharFile;
        if (!f->Read("Newmoves.chr", true, false, false, nullptr)) {
            delete f;
            return static_cast<CCharFile *>(nullptr);
        }
        return f;
    }();
    return file;
}

void BM_LoadSequenceInfoAndBuildAnimLists(benchmark::State &state)
{
    CCharFile *file = PlayerFile();
    if (file == nullptr) {
        state.SkipWithError("engine, archive or Newmoves.chr did not start");
        return;
    }
    for (auto _ : state) {
        ResetPlayerTables();
        CPlayer::FreeAnimLists();
        CPlayer::LoadSequenceInfo();
        CPlayer::BuildAnimLists(file);
        benchmark::DoNotOptimize(CPlayer::GetAnimList()[seqWALK]);
    }
    state.counters["rows"] = PLAYER_SEQ_ROWS;
}
BENCHMARK(BM_LoadSequenceInfoAndBuildAnimLists)->Unit(benchmark::kMicrosecond);

void BM_SetSeq(benchmark::State &state)
{
    CCharFile *file = PlayerFile();
    if (file == nullptr) {
        state.SkipWithError("engine, archive or Newmoves.chr did not start");
        return;
    }
    CPlayer::FreeAnimLists();
    CPlayer::BuildAnimLists(file);
    CPlayer player(file, 0, nullptr, nullptr);
    const int seqs[2] = {seqSWAY, seqFOREMID22};
    int i = 0;
    for (auto _ : state) {
        bool started = player.SetSeq(seqs[i], 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        benchmark::DoNotOptimize(started);
        i ^= 1;
    }
}
BENCHMARK(BM_SetSeq)->Unit(benchmark::kNanosecond);

} // namespace
