// The shot search on the demo data (Newmoves.chr and the roster from
// DATAPC.PAK, null device): one whole search of every shot sequence against
// a 500-sample flight for a computer player, one search step (a quarter of
// the sequences) as a frame of play does it, and the scripted rally of two
// computer players, whose launches must hash to the test build's golden
// value, with the average cost of its search steps (one a frame).
#include <benchmark/benchmark.h>

#include "demo_players.h"
#include "FlightPath.h"
#include "GameState.h"
#include "Player.h"
#include "ShotRally.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{

bool AttachPlugins()
{
    return RpWorldPluginAttach() && RtAnimInitialize() && RpHAnimPluginAttach() && RpSplinePluginAttach();
}

// Opens the search's state so the bench can restart it.
class SearchPlayer : public CPlayer {
public:
    using CPlayer::CPlayer;
    void Restart()
    {
        SetFlag(bActive, true);
        SetFlag(bShotSelected | bSearchingForShot | bNotAttemptingBall, false);
    }
};

struct Demo {
    std::vector<CPlayerInfo> roster;
    CCharFile file;
    CGameState match;
    CBall ball{false, false};
    std::unique_ptr<SearchPlayer> player;
    // Keeps the second roster player's character loaded while the rally's
    // players come and go (a model loaded again goes through the
    // application's queue, which the bench does not run).
    std::unique_ptr<CPlayer> keeper;
    float walk = 0.0f, run = 0.0f, max = 0.0f;
    bool ok = false;
};

// A rally ball from the far baseline to behind the near one, 500 samples.
void FillFlight()
{
    gc_FlightPath.m_Count = FLIGHT_PATH_MAX;
    for (int i = 0; i < FLIGHT_PATH_MAX; i++) {
        float t = (float)i / 60.0f;
        float y = 1.0f + 6.0f * t - 4.9f * t * t;
        gc_FlightPath.m_Samples[i].position = RwV3d{-3.0f + 0.9f * t, y < 0.3f ? 0.6f : y, -11.0f + 5.0f * t};
    }
}

Demo &Data()
{
    static Demo *demo = [] {
        auto *d = new Demo;
        if (demo_players::Load(AttachPlugins, d->file, d->roster, &d->walk, &d->run, &d->max) < 2)
            return d;
        d->match.AddBall(&d->ball);
        CPlayer::SetGameState(&d->match);
        d->ball.Launch(1, 10.0f, 25.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
        FillFlight();
        d->player = std::make_unique<SearchPlayer>(&d->file, 0, &d->ball, &d->roster[0]);
        d->player->Init(2, seqSWAY);
        d->player->SetMoveSpeeds(d->walk, d->run, d->max);
        d->player->SetComputerControlled(true);
        d->player->SetCourtEndNow(ceBOTTOM);
        d->player->SetPosition(1.0f, 0.0f, 11.0f);
        d->player->SetMode(pmINRALLY);
        d->keeper = std::make_unique<CPlayer>(&d->file, 1, nullptr, &d->roster[1]);
        d->keeper->Init(2, seqSWAY);
        d->ok = true;
        return d;
    }();
    return *demo;
}

void BM_ShotSearchWhole(benchmark::State &state)
{
    Demo &d = Data();
    if (!d.ok) {
        state.SkipWithError("engine, archive, Newmoves.chr or the roster did not start");
        return;
    }
    int64_t searches = 0;
    for (auto _ : state) {
        d.player->Restart();
        int calls = 0;
        while (!d.player->SearchShotSequences(false) && calls < 16)
            calls++;
        searches += d.player->GetCompletedSearches();
        benchmark::DoNotOptimize(searches);
    }
    state.counters["sequences"] = (double)d.player->CountShotSequences();
}
BENCHMARK(BM_ShotSearchWhole);

void BM_ShotSearchStep(benchmark::State &state)
{
    Demo &d = Data();
    if (!d.ok) {
        state.SkipWithError("engine, archive, Newmoves.chr or the roster did not start");
        return;
    }
    d.player->Restart();
    int64_t finished = 0;
    for (auto _ : state) {
        if (d.player->SearchShotSequences(false)) {
            finished++;
            d.player->Restart();
        }
        benchmark::DoNotOptimize(finished);
    }
}
BENCHMARK(BM_ShotSearchStep);

void BM_ShotRally(benchmark::State &state)
{
    Demo &d = Data();
    if (!d.ok) {
        state.SkipWithError("engine, archive, Newmoves.chr or the roster did not start");
        return;
    }
    const uint64_t golden = ReadShotRallyGolden(std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/shot_rally.fnv");
    double searchSeconds = 0.0;
    int64_t steps = 0;
    auto timed = [&searchSeconds](CPlayer &p) {
        auto start = std::chrono::steady_clock::now();
        bool done = p.SelectPerfectShot(false);
        searchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return done;
    };
    for (auto _ : state) {
        ShotRallyResult rally = PlayShotRally(d.file, d.roster, d.walk, d.run, d.max, timed);
        if (!rally.failure.empty() || rally.checksum != golden) {
            state.SkipWithError(("the rally differs from the golden: " + rally.failure).c_str());
            break;
        }
        steps += rally.searchSteps;
        benchmark::DoNotOptimize(rally.checksum);
    }
    // The other benchmarks' match and flight come back.
    CPlayer::SetGameState(&d.match);
    FillFlight();
    state.counters["search_steps"] = benchmark::Counter((double)steps, benchmark::Counter::kAvgIterations);
    state.counters["us_per_search_step"] = steps > 0 ? searchSeconds * 1e6 / (double)steps : 0.0;
}
BENCHMARK(BM_ShotRally)->Unit(benchmark::kMillisecond);

} // namespace
