// The flight tables of the launch table and the replay packets they recorded,
// to the bit: a 64-bit FNV-1a checksum compared with the committed golden
// value. The optimised benchmark build checks the same value, so the test and
// release builds must fly every shot identically. Regenerate on purpose only,
// with tests/tennis/match/golden/regenerate.sh.
#include "BallFixture.h"
#include "BallLaunchTable.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kGoldenPath = std::string(OSTELIN_MATCH_GOLDEN_DIR) + "/ball_flight.fnv";

class BallGolden : public BallTest {
};

TEST_F(BallGolden, FlightTablesAndPacketsMatchTheGoldenBits)
{
    const uint64_t sum = FlightGoldenChecksum(*m_Ball, m_Arena, m_Host);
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
    // The same launches again give the same bits (no state leaks between runs).
    m_Ball->GetReplay()->Clear();
    EXPECT_EQ(FlightGoldenChecksum(*m_Ball, m_Arena, m_Host), sum);
}

} // namespace
