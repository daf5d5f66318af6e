// Standard particles per frame on the stand-in's null device: a dust emitter
// (standard class 0x33, particles with velocity, colour and size) holding
// 2,000 live particles, advanced one frame and written into its tank by
// RpPrtStdAtomicUpdate each iteration (no emission, no particle dies). The
// goal is at most 0.5 ms a frame.
//
// Beside it, with the same 2,000 particles in the same records, a plain loop
// does the same arithmetic (velocity, position, interpolated size and colour)
// into arrays laid out like the tank's: the update without the plug-in's
// passes, offsets and tank lock.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "d3d8_testctl.h"
#include "prtstdprv.h"
#include "rwd3d8.h"
#include "win32.h"

namespace
{

constexpr int kParticles = 2000;
constexpr RwReal kDt = 1.0f / 60.0f;

void DropMessage(RwDebugType, const RwChar *) {}

bool StartEngine()
{
    static const bool started = [] {
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        static HWND window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        if (!RwEngineInit(nullptr, 0, 0) || !RpWorldPluginAttach() || !RpPTankPluginAttach() ||
            !RpPrtStdPluginAttach())
            return false;
        RwDebugSetHandler(DropMessage);
        return RwEngineOpen(&window) && RwEngineStart();
    }();
    return started;
}

template <typename T> T *Prop(RpPrtStdEmitter *emt, RwInt32 id)
{
    return _rpPrtStdAt<T>(emt, RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, id));
}

// A framed dust atomic whose first update emits all 2,000 particles, none dying for hours.
RpAtomic *FullDust()
{
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    RpAtomic *atomic = RpPrtStdAtomicCreate(e, nullptr);
    if (!atomic)
        return nullptr;
    RwFrame *frame = RwFrameCreate();
    RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    RpAtomicSetFrame(atomic, frame);
    RpPrtStdEmitter *emt = RpPrtStdAtomicGetEmitter(atomic);
    RpPrtStdEmitterSetPClass(emt, p, kParticles);
    auto *s = Prop<RpPrtStdEmitterStd>(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
    s->maxPrt = kParticles;
    s->emtCount = kParticles;
    s->emtGap = 1.0e6f;
    s->emtSize = {1.0f, 0.0f, 1.0f};
    s->prtLife = 3600.0f;
    s->prtSpeed = 1.0f;
    s->prtDir = {0.0f, 1.0f, 0.0f};
    s->prtDirBias = {0.5f, 0.2f, 0.5f};
    s->force = {0.0f, -0.01f, 0.0f};
    auto *col = Prop<RpPrtStdEmitterPrtColor>(emt, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR);
    col->prtStartCol = {200.0f, 150.0f, 100.0f, 255.0f};
    col->prtEndCol = {180.0f, 140.0f, 90.0f, 0.0f};
    auto *size = Prop<RpPrtStdEmitterPrtSize>(emt, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE);
    size->prtStartSize = {0.1f, 0.1f};
    size->prtEndSize = {0.4f, 0.4f};
    RwReal dt = kDt;
    RpPrtStdAtomicUpdate(atomic, &dt);
    return atomic;
}

void BM_PrtStdAtomicUpdate(benchmark::State &state)
{
    if (!StartEngine())
    {
        state.SkipWithError("engine did not start");
        return;
    }
    RpAtomic *atomic = FullDust();
    RpPrtStdEmitter *emt = atomic ? RpPrtStdAtomicGetEmitter(atomic) : nullptr;
    if (!emt || emt->prtCount != kParticles)
    {
        state.SkipWithError("emitter not full");
        return;
    }
    for (auto _ : state)
    {
        RwReal dt = kDt;
        benchmark::DoNotOptimize(RpPrtStdAtomicUpdate(atomic, &dt));
    }
    if (emt->prtCount != kParticles)
        state.SkipWithError("particles lost");
    state.SetItemsProcessed(state.iterations() * kParticles);
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(frame);
    RpAtomicDestroy(atomic);
}
BENCHMARK(BM_PrtStdAtomicUpdate)->Unit(benchmark::kMicrosecond);

// The same records and arithmetic in a plain loop, written to tank-like arrays.
struct Particle
{
    RpPrtStdParticleStd std;
    RwV3d vel;
    RpPrtStdParticleColor col;
    RpPrtStdParticleSize size;
};

void BM_PlainLoop(benchmark::State &state)
{
    std::vector<Particle> particles(kParticles);
    std::vector<RwV3d> pos(kParticles);
    std::vector<RwRGBA> colours(kParticles);
    std::vector<RwV2d> sizes(kParticles);
    for (int i = 0; i < kParticles; i++)
    {
        Particle &p = particles[i];
        p.std = {0, 0.0f, 3600.0f, 1.0f / 3600.0f};
        p.vel = {0.001f * static_cast<RwReal>(i % 7), 1.0f, 0.0f};
        p.col = {{200.0f, 150.0f, 100.0f, 255.0f}, {-20.0f, -10.0f, -10.0f, -255.0f}};
        p.size = {{0.1f, 0.1f}, {0.3f, 0.3f}, {0.1f, 0.1f}, {0.0f, 0.0f}};
        pos[i] = {static_cast<RwReal>(i % 50) * 0.02f, 0.0f, static_cast<RwReal>(i / 50) * 0.02f};
    }
    const RwV3d force = {0.0f, -0.01f, 0.0f};
    for (auto _ : state)
    {
        const RwReal dt = kDt;
        for (int i = 0; i < kParticles; i++)
        {
            Particle &p = particles[i];
            if (p.std.currTime >= p.std.endTime)
                continue;
            p.std.currTime += dt;
            RwReal t = p.std.currTime * p.std.invEndTime;
            t = t > 1.0f ? 1.0f : t;
            p.vel = {p.vel.x + dt * force.x, p.vel.y + dt * force.y, p.vel.z + dt * force.z};
            p.size.currSize = {p.size.startSize.x + t * p.size.deltaSize.x, p.size.startSize.y + t * p.size.deltaSize.y};
            pos[i] = {pos[i].x + dt * p.vel.x, pos[i].y + dt * p.vel.y, pos[i].z + dt * p.vel.z};
            sizes[i] = p.size.currSize;
            colours[i] = {static_cast<RwUInt8>(static_cast<RwInt32>(p.col.startCol.red + t * p.col.deltaCol.red)),
                          static_cast<RwUInt8>(static_cast<RwInt32>(p.col.startCol.green + t * p.col.deltaCol.green)),
                          static_cast<RwUInt8>(static_cast<RwInt32>(p.col.startCol.blue + t * p.col.deltaCol.blue)),
                          static_cast<RwUInt8>(static_cast<RwInt32>(p.col.startCol.alpha + t * p.col.deltaCol.alpha))};
        }
        benchmark::DoNotOptimize(pos.data());
        benchmark::DoNotOptimize(colours.data());
        benchmark::DoNotOptimize(sizes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
