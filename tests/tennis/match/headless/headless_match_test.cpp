// Whole computer-versus-computer matches on the demo data: seeds 1 to 3 in
// singles and seed 4 in doubles play best of three sets to the match-over
// report with a legal score after every point, every point ended through
// PointFinished, nobody outside the court limits or out of a dive early; at
// least half the points see a return and both teams win points by returns.
// The arena takes part: its eleven officials stand on court, the net posts
// are collision cylinders, line judges call balls out (their call is heard
// and in singles they point) and ball boys are sent for the ball after points.
// A second run in the same process gives the same transcript and checksum,
// and both equal the committed golden files (tests/tennis/match/golden/
// regenerate.sh writes them again when play changes on purpose).
#include "HeadlessMatch.h"

#include "BallBoy.h"
#include "Court.h"
#include "LineJudge.h"
#include "Umpire.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every official's idle timer on the loaded arena, with the ball boys' states.
std::vector<float> OfficialsIdleTimers()
{
    std::vector<float> timers;
    if (const CUmpire *umpire = gc_Court.GetUmpire())
        timers.push_back(umpire->GetIdleTimer());
    for (int i = 0; i < gc_Court.GetNumLineJudges() && i < COURT_NUM_LINE_JUDGES; i++)
        if (const CLineJudge *judge = gc_Court.GetLineJudge(i))
            timers.push_back(judge->GetIdleTimer());
    for (int i = 0; i < gc_Court.GetNumBallBoys() && i < COURT_MAX_BALL_BOYS; i++)
        if (const CBallBoy *boy = gc_Court.GetBallBoy(i))
            timers.insert(timers.end(), {boy->GetIdleTimer(), (float)boy->GetState()});
    return timers;
}

struct Seed {
    unsigned int seed;
    bool doubles;
};

void PrintTo(const Seed &s, std::ostream *out) { *out << "seed " << s.seed << (s.doubles ? " doubles" : " singles"); }

std::string GoldenPath(const Seed &s)
{
    return std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/headless_seed" + std::to_string(s.seed) +
           (s.doubles ? "_doubles" : "") + ".txt";
}

// The golden form: the checksum, then the score after every game.
std::string GoldenText(const HeadlessMatchResult &r)
{
    char line[64];
    std::snprintf(line, sizeof line, "checksum %016" PRIx64 "\n", r.m_Checksum);
    return line + r.m_Games;
}

class HeadlessMatchTest : public ::testing::TestWithParam<Seed> {};

TEST_P(HeadlessMatchTest, PlaysAWholeLegalMatchTheSameEveryTime)
{
    std::string error;
    ASSERT_TRUE(LoadHeadlessMatchData(nullptr, &error)) << error;
    HeadlessMatchOptions options;
    options.m_Seed = GetParam().seed;
    options.m_Doubles = GetParam().doubles;
    const HeadlessMatchResult first = PlayHeadlessMatch(options);

    for (const std::string &failure : first.m_Failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(first.m_MatchOver) << first.m_Frames << " frames, " << first.m_Points << " points";
    EXPECT_EQ(first.m_MatchOverReports, 1);
    EXPECT_EQ(first.m_Sets[0] == 2, first.m_Sets[1] < 2);
    EXPECT_GE(2 * first.m_RallyPoints, first.m_Points) << first.m_RallyPoints << " of " << first.m_Points;
    EXPECT_GT(first.m_ReturnWins[0], 0);
    EXPECT_GT(first.m_ReturnWins[1], 0);

    EXPECT_EQ(first.m_Officials, 11);
    EXPECT_TRUE(first.m_PostsCollide);
    const auto heard = [&first](int sample) {
        const auto it = first.m_Samples.find(sample);
        return it != first.m_Samples.end() ? it->second : 0;
    };
    EXPECT_GT(heard(11) + heard(13), 0) << "no line judge's out or fault call was played";
    // A judge points at balls wide of the side lines, and only then: the
    // players of the demo roster seldom hit wide, and in some whole matches
    // never.
    EXPECT_EQ(first.m_LineJudgePointingFrames > 0, first.m_WideOuts > 0)
        << first.m_LineJudgePointingFrames << " frames pointing, " << first.m_WideOuts << " balls wide";
    EXPECT_GT(first.m_BallBoysSent, first.m_Points / 2) << "ball boys sent after " << first.m_Points << " points";

    const HeadlessMatchResult second = PlayHeadlessMatch(options);
    EXPECT_EQ(second.m_Checksum, first.m_Checksum);
    EXPECT_EQ(second.m_Transcript, first.m_Transcript);
    EXPECT_EQ(second.m_Samples, first.m_Samples);

    std::ifstream in(GoldenPath(GetParam()));
    ASSERT_TRUE(in.good()) << GoldenPath(GetParam());
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(GoldenText(first), golden.str()) << "transcript:\n" << first.m_Transcript;
}

// The fuzz target's form: the arena kept loaded (its first match loads it),
// the players' models kept read between matches and the players built on the
// skeletons the last match's players left. A short match plays exactly the
// same, to every bone of the players, after matches of other seeds that left
// the officials, the net, the marks, the model cache and the skeletons in
// their own state as with players built afresh. The officials end it as
// they did the first time too: their idle timers, which each reset counts
// down, start every match alike (one run out would draw from the game's
// generator in some later match), and ball boys not sent stay at rest.
TEST(HeadlessMatchKeptTest, AMatchOnAKeptArenaPlaysTheSameAfterOthers)
{
    std::string error;
    ASSERT_TRUE(LoadHeadlessMatchData(nullptr, &error)) << error;
    KeepHeadlessMatchModels();
    HeadlessMatchOptions load;
    load.m_KeepCourt = true;
    load.m_MaxFrames = 1;
    HeadlessMatchOptions a = load;
    a.m_Seed = 5;
    a.m_MaxPoints = 3;
    a.m_MaxFrames = 60 * 60;
    HeadlessMatchOptions b = a;
    b.m_Seed = 6;
    b.m_MaxPoints = 2;
    b.m_KeepPlayers = true;
    HeadlessMatchOptions kept = a;
    kept.m_KeepPlayers = true;
    PlayHeadlessMatch(load);
    const HeadlessMatchResult first = PlayHeadlessMatch(a);
    ASSERT_TRUE(first.m_Failures.empty()) << first.m_Failures.front();
    ASSERT_EQ(first.m_Points, 3);
    const std::vector<float> officials = OfficialsIdleTimers();
    ASSERT_EQ(officials.size(), 1u + 4u + 2u * 6u);
    const HeadlessMatchResult other = PlayHeadlessMatch(b);
    EXPECT_NE(other.m_Checksum, first.m_Checksum);
    EXPECT_NE(other.m_PlayerChecksum, first.m_PlayerChecksum);
    // On the skeletons b left, on those a itself left, then on new players.
    for (const HeadlessMatchOptions &options : {kept, kept, a}) {
        const HeadlessMatchResult again = PlayHeadlessMatch(options);
        SCOPED_TRACE(options.m_KeepPlayers ? "kept players" : "new players");
        EXPECT_TRUE(again.m_Failures.empty());
        EXPECT_EQ(again.m_Frames, first.m_Frames);
        EXPECT_EQ(again.m_Checksum, first.m_Checksum);
        EXPECT_EQ(again.m_PlayerChecksum, first.m_PlayerChecksum);
        EXPECT_EQ(again.m_Transcript, first.m_Transcript);
        EXPECT_EQ(again.m_Samples, first.m_Samples);
        EXPECT_EQ(again.m_BallBoysSent, first.m_BallBoysSent);
        EXPECT_EQ(again.m_BallBoysAwayFrames, first.m_BallBoysAwayFrames);
        EXPECT_EQ(again.m_LineJudgePointingFrames, first.m_LineJudgePointingFrames);
        EXPECT_EQ(OfficialsIdleTimers(), officials);
    }
}

// Persons serve, into the net too, and receive, and every point ends. A
// person may serve again as soon as a let is called: that serve, like any,
// meets the net (a net still shaking from the last ball once let it pass,
// and the serve flew on into the service box to be called a let again, and
// again). A point sees its two serves and a let at most here; a point that
// went on for three minutes of game time, or a score not one point on from
// the last, is a failure of the match.
TEST(HeadlessPersonMatchTest, PointsWithPersonsServingAllEnd)
{
    std::string error;
    ASSERT_TRUE(LoadHeadlessMatchData(nullptr, &error)) << error;
    for (unsigned int seed = 1; seed <= 6; seed++)
        for (unsigned int persons : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " persons " << persons);
            HeadlessMatchOptions options;
            options.m_Seed = seed;
            options.m_Persons = persons;
            options.m_Difficulty = persons == 1 ? 1 : 1 + (int)seed % 3;
            options.m_MaxPoints = 30;
            options.m_MaxFrames = 30 * 3 * 60 * 60;
            const HeadlessMatchResult r = PlayHeadlessMatch(options);
            for (const std::string &failure : r.m_Failures)
                ADD_FAILURE() << failure;
            EXPECT_EQ(r.m_Points, 30);
            EXPECT_LE(r.m_LongestServeRepeat, 3) << r.m_Lets << " lets";
        }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeadlessMatchTest,
                         ::testing::Values(Seed{1, false}, Seed{2, false}, Seed{5, false}, Seed{4, true}),
                         [](const ::testing::TestParamInfo<Seed> &info) {
                             return "Seed" + std::to_string(info.param.seed) + (info.param.doubles ? "Doubles" : "Singles");
                         });

} // namespace
