// A thousand seeded launches played through the ball's frame to the end of
// each point: positions and calls to the bit, against the committed golden
// value that the optimised benchmark checks as well. Regenerate on purpose
// only, with tests/tennis/match/golden/regenerate.sh. With
// OSTELIN_WRITE_REPLAY_CORPUS set to a folder, the replay rings of a few
// recorded points are written there as seeds of the replay_packets fuzz target.
#include "BallFixture.h"
#include "BallRally.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kGoldenPath = std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/ball_play.fnv";

class BallPlayGolden : public BallTest {
};

TEST_F(BallPlayGolden, SeededPointsMatchTheGoldenBits)
{
    const uint64_t sum = BallPlayChecksum(*m_Ball, m_Arena, m_Host);
    if (std::getenv("OSTELIN_WRITE_GOLDEN") != nullptr) {
        FILE *file = std::fopen(kGoldenPath.c_str(), "w");
        ASSERT_NE(file, nullptr) << kGoldenPath;
        std::fprintf(file, "%016" PRIx64 "\n", sum);
        std::fclose(file);
        GTEST_SKIP() << "golden written: " << std::hex << sum;
    }
    const uint64_t golden = ReadGoldenChecksum(kGoldenPath);
    ASSERT_NE(golden, 0u) << "cannot read " << kGoldenPath;
    EXPECT_EQ(sum, golden) << std::hex << sum << " against " << golden;
}

TEST_F(BallPlayGolden, EveryPointEndsAndIsRecorded)
{
    GameSrand(kRallySeed);
    const char *corpus = std::getenv("OSTELIN_WRITE_REPLAY_CORPUS");
    int ended = 0;
    for (int n = 0; n < 50; n++) {
        m_Ball->GetReplay()->Clear();
        LaunchRally(*m_Ball, DrawRallyLaunch());
        const int frames = PlayRally(*m_Ball, m_Host, nullptr);
        ended += frames < kRallyMaxFrames;
        // Two Dumps a frame at least.
        CReplay *ring = m_Ball->GetReplay();
        int dumps = 0;
        CReplayPacket packet;
        for (int at = ring->GetStart(); at != -1;) {
            at = ring->GetPacket(&packet, at);
            dumps += at != -1 && packet.GetId() == rpBALL_DUMP;
        }
        EXPECT_EQ(dumps, 2 * frames) << n;
        if (corpus != nullptr && n < 6) {
            const std::string path = std::string(corpus) + "/point" + std::to_string(n);
            FILE *file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            for (int at = ring->GetStart(); at != ring->GetEnd(); at = (at + 1) % ring->GetBufferSize())
                std::fputc(ring->GetBuffer()[at], file);
            std::fclose(file);
        }
    }
    EXPECT_EQ(ended, 50);
}

} // namespace
