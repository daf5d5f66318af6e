// The per-frame work of the court's officials and effects, on the fake
// device with BRITAIN loaded from the built DATAPC.PAK (its eleven officials
// skinned from the demo character files):
// - BM_UpdateOfficials: one frame of CCourt::UpdateOfficials, the judges
//   leaning so each keeps two channels fading (goal: under 0.3 ms);
// - BM_ScuffMarks: 256 live scuffs aged one frame;
// - BM_BounceDust: 200 live dust particles moved one frame;
// - BM_LineTest: one TestLineCollision against the arena's LINES.DFF, half
//   the points over a line (goal: under 20 us);
// - BM_CollisionUpdate: CCollisionList::Update with 13 registered atomics.
#include <benchmark/benchmark.h>

#include <memory>

#include "CollisionList.h"
#include "Court.h"
#include "GameRand.h"
#include "Official.h"
#include "PakEngineFiles.h"
#include "PakFile.h"
#include "fake_world_platform.h"
#include "quiet_engine.h"
#include "rpcollis.h"
#include "rpskin.h"
#include "rpspline.h"
#include "trace.h"

namespace
{

void DropTrace(const char *) {}

RwTexture *AnyTexture(const RwChar *name, const RwChar *)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    if (texture)
        RwTextureSetName(texture, name);
    return texture;
}

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach() && RpCollisionPluginAttach();
}

class NoCameras : public ICourtHost
{
  public:
    void LoadCameraInf(const char *) override {}
    void DestroyCameraDefs() override {}
    void SetScreenCellSize(int, int) override {}
    void SetMenuTexDictionary(int, RwTexDictionary *) override {}
    void WriteTexDictionary(RwTexDictionary *, const char *) override {}
    void DumpTexDictionary(RwTexDictionary *) override {}
    bool IsDoubles() override { return false; }
    RwFrame *GetViewFrame() override { return nullptr; }
    bool GetBallPosition(RwV3d *) override { return false; }
};

// BRITAIN with its officials, loaded once for every benchmark.
CCourt *Court()
{
    static NoCameras host;
    static CCourt *court = [] {
        SetTraceDebugOutput(DropTrace);
        gc_TraceSettings.m_Verbosity = -2;
        ostelin::test::FakeWorldPlatform::Get().buildPipelines = true;
        if (!ostelin::test::StartQuietEngine(AttachPlugins))
            return static_cast<CCourt *>(nullptr);
        if (!gc_DataPak.OpenArchive(OSTELIN_BENCH_DATAPAK) || !PakInstallEngineFileFunctions())
            return static_cast<CCourt *>(nullptr);
        RwTextureSetReadCallBack(AnyTexture);
        GameSrand(1);
        CCourt *c = new CCourt;
        c->SetHost(&host);
        c->LoadOfficials();
        if (!c->Load("BRITAIN", true))
            return static_cast<CCourt *>(nullptr);
        c->ResetLineJudges();
        c->UpdateOfficials(1.0f / 60.0f);
        return c;
    }();
    return court;
}

void BM_UpdateOfficials(benchmark::State &state)
{
    CCourt *court = Court();
    if (!court) {
        state.SkipWithError("BRITAIN did not load");
        return;
    }
    for (auto _ : state) {
        // The judges lean again every 2 s of frames, so blends keep running.
        court->UpdateOfficials(1.0f / 60.0f);
        benchmark::DoNotOptimize(court->GetOfficial(0)->GetPosition()->x);
    }
}
BENCHMARK(BM_UpdateOfficials);

void BM_ScuffMarks(benchmark::State &state)
{
    CCourt *court = Court();
    if (!court) {
        state.SkipWithError("BRITAIN did not load");
        return;
    }
    // The scuffs themselves, as a clay court would hold them.
    CourtMarks &marks = const_cast<CourtMarks &>(court->GetMarks());
    for (auto _ : state) {
        state.PauseTiming();
        for (CourtScuff &scuff : marks.scuffs) {
            scuff.active = true;
            scuff.alpha = 0.2f;
            scuff.age = 0.1f;
        }
        state.ResumeTiming();
        court->UpdateScuffMarks();
        benchmark::DoNotOptimize(marks.scuffs[255].alpha);
    }
    court->ClearScuffMarks();
}
BENCHMARK(BM_ScuffMarks);

void BM_BounceDust(benchmark::State &state)
{
    CCourt *court = Court();
    if (!court) {
        state.SkipWithError("BRITAIN did not load");
        return;
    }
    RwV3d bounce = {1.0f, 0.0f, 5.0f};
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 14 == 0) {
            state.PauseTiming();
            court->EmitBounceDust(&bounce, 0, 0, 0);
            state.ResumeTiming();
        }
        court->UpdateBounceDust();
        benchmark::DoNotOptimize(court->GetMarks().dust[199].position.y);
    }
}
BENCHMARK(BM_BounceDust);

void BM_LineTest(benchmark::State &state)
{
    CCourt *court = Court();
    if (!court || !court->GetCourtLineClump()) {
        state.SkipWithError("no court lines");
        return;
    }
    // On the singles sideline and in the middle of a service box, by turns.
    const RwV3d points[2] = {{4.09f, 0.05f, 3.0f}, {2.0f, 0.05f, 3.0f}};
    int i = 0, hits = 0;
    for (auto _ : state) {
        court->TestLineCollision(&points[i++ & 1]);
        hits += LineColl;
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineTest);

void BM_CollisionUpdate(benchmark::State &state)
{
    if (!Court()) {
        state.SkipWithError("no engine");
        return;
    }
    // Thirteen one-triangle atomics standing 0.5 m apart (no contacts, so
    // nothing moves between iterations): every pair is tested.
    std::vector<RpAtomic *> atomics;
    CCollisionList list;
    for (int i = 0; i < 13; i++) {
        RpGeometry *geometry = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
        RwV3d *v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
        v[0] = {0, 0, 0};
        v[1] = {0, 0, 0.2f};
        v[2] = {0.2f, 0, 0};
        RpGeometryGetTriangles(geometry)[0].vertIndex[1] = 1;
        RpGeometryGetTriangles(geometry)[0].vertIndex[2] = 2;
        RpGeometryUnlock(geometry);
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpGeometryDestroy(geometry);
        RwFrame *frame = RwFrameCreate();
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        RwFrameGetMatrix(frame)->pos = {0.5f * static_cast<float>(i), 0.0f, 0.0f};
        RpAtomicSetFrame(atomic, frame);
        list.Register(atomic, 4);
        atomics.push_back(atomic);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Update());
    list.Clear();
    for (RpAtomic *atomic : atomics) {
        RwFrame *frame = RpAtomicGetFrame(atomic);
        RpAtomicSetFrame(atomic, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(atomic);
    }
}
BENCHMARK(BM_CollisionUpdate);

} // namespace
