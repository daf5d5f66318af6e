// One frame of movement and turning for four running players on the demo
// data (Newmoves.chr and the roster from DATAPC.PAK, null device): each
// player steers toward a target that circles it, so the heading sweeps
// through the straight and diagonal dashes, and the character then takes its
// frame (speed ramp, turning, channels, pose and root motion). The steering
// alone is measured separately on the same players and headings.
#include <benchmark/benchmark.h>

#include "demo_players.h"
#include "GameState.h"
#include "Player.h"
#include "rpskin.h"

#include <memory>
#include <vector>

namespace
{

bool AttachPlugins()
{
    // The players' head models are skinned: the skin plug-in is the game's.
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpSplinePluginAttach();
}

struct Demo {
    std::vector<CPlayerInfo> roster; // outlives the file, whose characters hold its dictionaries
    CCharFile file;
    float walk = 0.0f, run = 0.0f, max = 0.0f;
    bool ok = false;
};

Demo &Data()
{
    static Demo *demo = [] {
        auto *d = new Demo;
        d->ok = demo_players::Load(AttachPlugins, d->file, d->roster, &d->walk, &d->run, &d->max) >= 4;
        return d;
    }();
    return *demo;
}

// Four players running in the rally, two at each end. Made once: the last
// player of a character to go releases the character's model, which only the
// application's loader brings back.
std::vector<std::unique_ptr<CPlayer>> &RunningPlayers(Demo &d)
{
    static std::vector<std::unique_ptr<CPlayer>> players;
    if (!players.empty())
        return players;
    for (int i = 0; i < 4; i++) {
        auto p = std::make_unique<CPlayer>(&d.file, i, nullptr, &d.roster[(size_t)i]);
        p->Init(2, seqSWAY);
        p->SetMoveSpeeds(d.walk, d.run, d.max);
        p->SetComputerControlled(true);
        p->SetCourtEndNow(i < 2 ? ceBOTTOM : ceTOP);
        p->SetPosition(i % 2 == 0 ? -2.0f : 2.0f, 0.0f, i < 2 ? 10.0f : -10.0f);
        p->SetMode(pmINRALLY);
        p->SetSeq(seqDASH, 0.0f, 1.0f, -1.0f, 0.0f, 0.0f);
        players.push_back(std::move(p));
    }
    return players;
}

// The heading of frame n for player i: a sweep of 120 degrees either side of
// forward and back every 4 s.
float Heading(const CPlayer &p, int i, int n)
{
    float phase = (float)((n + 60 * i) % 240) / 240.0f;
    float sweep = phase < 0.5f ? -120.0f + 480.0f * phase : 360.0f - 480.0f * phase;
    return p.GetForwardAngle() + sweep;
}

void Steer(CPlayer &p, int i, int n)
{
    p.SetState(psRUNNING);
    float heading = Heading(p, i, n);
    p.SetDirection(heading);
    p.SetTargetRotation(heading);
    p.SetTargetSpeed(p.GetRunSpeed());
}

void BM_PlayerMoveFrame(benchmark::State &state)
{
    Demo &d = Data();
    if (!d.ok) {
        state.SkipWithError("engine, archive, Newmoves.chr or the roster did not start");
        return;
    }
    auto &players = RunningPlayers(d);
    int n = 0;
    int64_t posed = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; i++) {
            CPlayer &p = *players[(size_t)i];
            Steer(p, i, n);
            posed += p.CAnimChar::Process(1.0f / 60.0f) ? 1 : 0;
            // Keep them on court: back to the start line every 4 s.
            if (n % 240 == 239)
                p.SetPosition(i % 2 == 0 ? -2.0f : 2.0f, 0.0f, i < 2 ? 10.0f : -10.0f);
        }
        n++;
        benchmark::ClobberMemory();
    }
    if (posed != 4 * (int64_t)state.iterations())
        state.SkipWithError("a player did not take its frame (no model)");
    state.counters["players"] = 4;
}
BENCHMARK(BM_PlayerMoveFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayerSteerFrame(benchmark::State &state)
{
    Demo &d = Data();
    if (!d.ok) {
        state.SkipWithError("engine, archive, Newmoves.chr or the roster did not start");
        return;
    }
    auto &players = RunningPlayers(d);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; i++) {
            Steer(*players[(size_t)i], i, n);
            benchmark::DoNotOptimize(players[(size_t)i]->GetSeq());
        }
        n++;
    }
    state.counters["players"] = 4;
}
BENCHMARK(BM_PlayerSteerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
