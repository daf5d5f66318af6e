// The match_data fuzz target's inputs on the headless match: an input plays
// the same match whatever inputs ran before it in the process (rosters,
// sequence and shot tables replaced, a roster refused), and the quick bounce
// every sequence table begins with brings the serve forward unless the input
// sets the bounce's speed itself.
#include "MatchDataInput.h"

#include "PakFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The first byte for a file (0 roster, 1 sequence table, 2 shot table) and a
// number of frames from the target's table.
uint8_t FirstByte(int file, int frames)
{
    for (int b = file; b < 256; b += 3)
        if (MatchDataInputFrames((uint8_t)b) == frames)
            return (uint8_t)b;
    ADD_FAILURE() << "no first byte plays " << frames << " frames";
    return (uint8_t)file;
}

Bytes Input(int file, int frames, const std::string &text)
{
    Bytes input{FirstByte(file, frames)};
    input.insert(input.end(), text.begin(), text.end());
    return input;
}

// A file of the built archive, read apart from the game's archives (whose
// patch keeps the last input's tables).
std::string DataFile(const char *name)
{
    CPakFile archive;
    std::string text;
    if (!archive.OpenArchive(OSTELIN_TEST_DATAPAK))
        return text;
    const int handle = archive.OpenFile(name);
    if (handle >= 0) {
        text.resize((size_t)archive.GetFileLength(handle));
        if (archive.ReadFile(text.data(), text.size(), handle) != (int)text.size())
            text.clear();
        archive.CloseFile(handle);
    }
    return text;
}

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Everything a match reports.
void ExpectSame(const HeadlessMatchResult &a, const HeadlessMatchResult &b)
{
    EXPECT_EQ(a.m_MatchOver, b.m_MatchOver);
    EXPECT_EQ(a.m_MatchOverReports, b.m_MatchOverReports);
    EXPECT_EQ(a.m_Frames, b.m_Frames);
    EXPECT_EQ(a.m_Points, b.m_Points);
    EXPECT_EQ(a.m_RallyPoints, b.m_RallyPoints);
    for (int t = 0; t < 2; t++) {
        EXPECT_EQ(a.m_ReturnWins[t], b.m_ReturnWins[t]) << "team " << t;
        EXPECT_EQ(a.m_Sets[t], b.m_Sets[t]) << "team " << t;
    }
    EXPECT_EQ(a.m_Launches, b.m_Launches);
    EXPECT_EQ(a.m_Transcript, b.m_Transcript);
    EXPECT_EQ(a.m_Games, b.m_Games);
    EXPECT_EQ(a.m_Checksum, b.m_Checksum);
    EXPECT_EQ(a.m_PlayerChecksum, b.m_PlayerChecksum);
    EXPECT_EQ(a.m_Failures, b.m_Failures);
    EXPECT_EQ(a.m_Officials, b.m_Officials);
    EXPECT_EQ(a.m_PostsCollide, b.m_PostsCollide);
    EXPECT_EQ(a.m_BallBoysSent, b.m_BallBoysSent);
    EXPECT_EQ(a.m_BallBoysAwayFrames, b.m_BallBoysAwayFrames);
    EXPECT_EQ(a.m_LineJudgePointingFrames, b.m_LineJudgePointingFrames);
    EXPECT_EQ(a.m_BodyStrikes, b.m_BodyStrikes);
    EXPECT_EQ(a.m_Samples, b.m_Samples);
}

class MatchDataInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(StartMatchDataInputs(&error)) << error;
        roster = DataFile("SCRIPTS\\PLAYERSPC.INF");
        sequences = DataFile("CHARS\\PLSEQ.INF");
        shots = DataFile("CHARS\\SHOTS.INF");
        ASSERT_NE(roster.find("NEWPLAYER"), std::string::npos);
        ASSERT_NE(sequences.find("SEQUENCE"), std::string::npos);
        ASSERT_NE(shots.find("SHOT_SEQUENCE"), std::string::npos);
    }
    std::string roster, sequences, shots;
};

TEST_F(MatchDataInputTest, AnInputPlaysTheSameWhateverRanBefore)
{
    struct Case {
        const char *what;
        Bytes input;
    };
    const std::vector<Case> cases = {
        {"demo roster", Input(0, 180, roster)},
        {"faster runners", Input(0, 180, Replace(roster, "RUNNINGSPEED 3", "RUNNINGSPEED 5"))},
        {"roster refused", Input(0, 180, roster.substr(0, 120))},
        {"demo sequences", Input(1, 180, sequences)},
        {"slower bounce", Input(1, 180, sequences + "SEQUENCE \"301 - Bounce\"\nSPEED 2\n")},
        {"demo shots", Input(2, 180, shots)},
        {"slow topspin return", Input(2, 180, shots + "SHOT_SEQUENCE \"seqRUNBACKTOPMID\"\nMAXIMUM_SPEED 26\n")},
    };
    std::vector<HeadlessMatchResult> first;
    for (const Case &c : cases)
        first.push_back(PlayMatchDataInput(c.input.data(), c.input.size()));
    // Each input again, right after each of the others (every kind of file
    // before every kind), and in the reverse order.
    for (size_t i = 0; i < cases.size(); i++)
        for (size_t j = 0; j < cases.size(); j++) {
            if (i == j)
                continue;
            PlayMatchDataInput(cases[j].input.data(), cases[j].input.size());
            SCOPED_TRACE(std::string(cases[i].what) + " after " + cases[j].what);
            ExpectSame(PlayMatchDataInput(cases[i].input.data(), cases[i].input.size()), first[i]);
        }
    for (size_t i = cases.size(); i-- > 0;) {
        SCOPED_TRACE(std::string(cases[i].what) + " in reverse order");
        ExpectSame(PlayMatchDataInput(cases[i].input.data(), cases[i].input.size()), first[i]);
    }
    // The inputs play real, different matches of as many frames: the demo ones
    // to the return, which the demo receiver plays with the running topspin.
    EXPECT_EQ(first[2].m_Frames, 0);
    for (size_t i : {0u, 3u, 5u}) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(first[i].m_Failures.empty());
        EXPECT_GE(first[i].m_Launches, 2);
    }
    EXPECT_NE(first[0].m_PlayerChecksum, first[1].m_PlayerChecksum);
    EXPECT_NE(first[3].m_PlayerChecksum, first[4].m_PlayerChecksum);
    EXPECT_NE(first[5].m_Checksum, first[6].m_Checksum);
}

// The demo's own roster, sequence table or shot table given as an input
// leaves the match's data as it was: the three play the demo match, whichever
// input came before, whether the tables were read from the input or set as
// the demo files read before.
TEST_F(MatchDataInputTest, TheDemoFilesAsInputsPlayTheDemoMatch)
{
    const Bytes demo[] = {Input(0, 180, roster), Input(1, 180, sequences), Input(2, 180, shots)};
    const Bytes before[] = {
        Input(1, 180, sequences + "SEQUENCE \"301 - Bounce\"\nSPEED 2\n"),
        Input(2, 180, shots + "SHOT_SEQUENCE \"seqRUNBACKTOPMID\"\nMAXIMUM_SPEED 26\n"),
        Input(0, 180, Replace(roster, "RUNNINGSPEED 3", "RUNNINGSPEED 5")),
    };
    const HeadlessMatchResult reference = PlayMatchDataInput(demo[0].data(), demo[0].size());
    EXPECT_TRUE(reference.m_Failures.empty());
    EXPECT_GE(reference.m_Launches, 2);
    for (size_t b = 0; b < std::size(before); b++)
        for (size_t d = 0; d < std::size(demo); d++) {
            PlayMatchDataInput(before[b].data(), before[b].size());
            SCOPED_TRACE("demo file " + std::to_string(d) + " after changed file " + std::to_string(b));
            ExpectSame(PlayMatchDataInput(demo[d].data(), demo[d].size()), reference);
        }
}

// The serve leaves the racket within two seconds with the quick bounce (the
// toss's long swing takes most of them); a sequence table that sets the
// bounce to its own speed again waits over three and a half seconds for it.
TEST_F(MatchDataInputTest, TheQuickBounceBringsTheServeForwardUnlessTheInputSetsIt)
{
    struct Case {
        const char *what;
        Bytes input;
        bool served;
    };
    const Case cases[] = {
        {"demo roster", Input(0, 120, roster), true},
        {"demo sequences", Input(1, 120, sequences), true},
        {"demo shots", Input(2, 120, shots), true},
        {"bounce at its own speed", Input(1, 120, "SEQUENCE \"301 - Bounce\"\nSPEED 1\n" + sequences), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HeadlessMatchResult result = PlayMatchDataInput(c.input.data(), c.input.size());
        EXPECT_EQ(result.m_Frames, 120) << (result.m_Failures.empty() ? "" : result.m_Failures.front());
        EXPECT_EQ(result.m_Launches, c.served ? 1 : 0);
    }
}

} // namespace
