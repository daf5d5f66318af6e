// headless_match: plays a computer-versus-computer match on the demo data with
// no window and no sound device and prints its transcript.
//   headless_match --seed N [--doubles] [--points K] [--frames F] [--golden] [--pak DATAPC.PAK]
//                  [--persons MASK] [--difficulty D] [--press-lead SECONDS]
// --persons gives players (bit n: player n) to a scripted person at the keys,
// --difficulty the computer's level (1-5, default 3).
// --golden prints the committed golden form instead of the transcript.
#include "HeadlessMatch.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: headless_match --seed N [--doubles] [--points K] [--frames F] [--golden] [--pak DATAPC.PAK] "
                 "[--persons MASK] [--difficulty D] [--press-lead SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    HeadlessMatchOptions options;
    const char *pak = nullptr;
    bool golden = false;
    for (int i = 1; i < argc; i++) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--seed") == 0 && more)
            options.m_Seed = (unsigned int)std::strtoul(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--doubles") == 0)
            options.m_Doubles = true;
        else if (std::strcmp(argv[i], "--points") == 0 && more)
            options.m_MaxPoints = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--frames") == 0 && more)
            options.m_MaxFrames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--persons") == 0 && more)
            options.m_Persons = (unsigned int)std::strtoul(argv[++i], nullptr, 0);
        else if (std::strcmp(argv[i], "--press-lead") == 0 && more)
            options.m_PressLead = (float)std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--difficulty") == 0 && more)
            options.m_Difficulty = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--golden") == 0)
            golden = true;
        else if (std::strcmp(argv[i], "--pak") == 0 && more)
            pak = argv[++i];
        else
            return Usage();
    }
    std::string error;
    if (!LoadHeadlessMatchData(pak, &error)) {
        std::fprintf(stderr, "headless_match: %s\n", error.c_str());
        return 1;
    }
    const HeadlessMatchResult r = PlayHeadlessMatch(options);
    if (golden) {
        // The committed golden form: the checksum, then the score after every game.
        std::printf("checksum %016" PRIx64 "\n%s", r.m_Checksum, r.m_Games.c_str());
        return r.m_Failures.empty() && r.m_MatchOver ? 0 : 1;
    }
    std::printf("seed %u %s\n", options.m_Seed, options.m_Doubles ? "doubles" : "singles");
    std::fputs(r.m_Transcript.c_str(), stdout);
    std::printf("frames %d points %d rallies %d return wins %d-%d launches %d sets %d-%d%s\n", r.m_Frames,
                r.m_Points, r.m_RallyPoints, r.m_ReturnWins[0], r.m_ReturnWins[1], r.m_Launches, r.m_Sets[0],
                r.m_Sets[1], r.m_MatchOver ? " match over" : "");
    int calls = 0;
    for (int sample : {11, 13})
        calls += r.m_Samples.count(sample) != 0 ? r.m_Samples.at(sample) : 0;
    std::printf("officials %d net posts %s line calls %d ball boys sent %d bodies struck %d judges pointing %d wide outs %d\n", r.m_Officials,
                r.m_PostsCollide ? "collide" : "missing", calls, r.m_BallBoysSent, r.m_BodyStrikes,
                r.m_LineJudgePointingFrames, r.m_WideOuts);
    if (options.m_Persons != 0)
        std::printf("persons: serves returned %d of %d, rally balls returned %d of %d, points won %d-%d, "
                    "most serves in a point %d, lets %d\n",
                    r.m_PersonServesReturned, r.m_PersonServesFaced, r.m_PersonRallyReturned, r.m_PersonRallyFaced,
                    r.m_PointsWon[0], r.m_PointsWon[1], r.m_LongestServeRepeat, r.m_Lets);
    std::printf("checksum %016" PRIx64 "\n", r.m_Checksum);
    for (const std::string &f : r.m_Failures)
        std::printf("FAILED: %s\n", f.c_str());
    return r.m_Failures.empty() ? 0 : 1;
}
