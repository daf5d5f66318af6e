// Whole headless matches on the demo data (DATAPC.PAK, the demo hard court
// with its officials, the stand-in's null device, sounds only recorded): each
// CI seed is played once and checked against the golden file the ci build's
// test compares with, so the optimised build must play the same matches to
// the bit. Each seed reports game time against wall time (goal: at least 500
// times faster than real time), its frames and points, and the shares of the
// shot search, of the players' update (CAnimChar::Process included) and of
// the court's update (the officials' animation included).
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include "HeadlessMatch.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

struct Seed {
    unsigned int seed;
    bool doubles;
};
const Seed kSeeds[] = {{1, false}, {2, false}, {5, false}, {4, true}};

std::string Golden(const Seed &s)
{
    std::ifstream in(std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/headless_seed" + std::to_string(s.seed) +
                     (s.doubles ? "_doubles" : "") + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string GoldenText(const HeadlessMatchResult &r)
{
    char line[64];
    std::snprintf(line, sizeof line, "checksum %016" PRIx64 "\n", r.m_Checksum);
    return line + r.m_Games;
}

void BM_HeadlessMatch(benchmark::State &state)
{
    std::string error;
    if (!LoadHeadlessMatchData(nullptr, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Seed &seed = kSeeds[state.range(0)];
    HeadlessMatchOptions options;
    options.m_Seed = seed.seed;
    options.m_Doubles = seed.doubles;
    HeadlessMatchResult result;
    for (auto _ : state) {
        EnableHeadlessMatchProfile(true);
        result = PlayHeadlessMatch(options);
        benchmark::DoNotOptimize(result.m_Checksum);
    }
    if (GoldenText(result) != Golden(seed)) {
        state.SkipWithError("the match differs from its golden file");
        return;
    }
    const HeadlessMatchProfile &profile = GetHeadlessMatchProfile();
    const double gameSeconds = result.m_Frames / 60.0;
    state.counters["frames"] = result.m_Frames;
    state.counters["points"] = result.m_Points;
    state.counters["x_real_time"] = profile.m_Total > 0.0 ? gameSeconds / profile.m_Total : 0.0;
    state.counters["us_per_frame"] = result.m_Frames > 0 ? profile.m_Total * 1e6 / result.m_Frames : 0.0;
    state.counters["shot_search_share"] = profile.m_Total > 0.0 ? profile.m_ShotSearch / profile.m_Total : 0.0;
    state.counters["player_update_share"] = profile.m_Total > 0.0 ? profile.m_Animation / profile.m_Total : 0.0;
    state.counters["court_update_share"] = profile.m_Total > 0.0 ? profile.m_Court / profile.m_Total : 0.0;
}
// The short form plays the first seed only: the matches themselves are the tests' work.
BENCHMARK(BM_HeadlessMatch)->DenseRange(0, ostelin_bench::ShortForm() ? 0 : 3)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
