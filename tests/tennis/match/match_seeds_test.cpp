// Writes the seeds of the fuzz targets commentary_tables and tournament_save:
// the demo phrase files as one input (split after the records), and saved
// tournaments in the middle, at the start of an empty draw and before the
// final. Run by hand:
//   OSTELIN_CORPUS=tests/fuzz/corpus build/ci/tests/test_tennis_match
//       --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
#include "CommentaryDemo.h"
#include "FakeTournamentHost.h"
#include "GameRand.h"
#include "Tournament.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void Write(const std::filesystem::path &path, const std::vector<uint8_t> &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// Plays matches, the human's side winning when humanWins; the human's are
// counted and recorded as the draw records them.
void Step(CTournament &t, FakeTournamentHost &host, int matches, bool humanWins)
{
    for (int m = 0; m < matches; m++) {
        host.m_WinningTeam = humanWins ? 0 : 1;
        if (t.IsPersonToPlay()) {
            t.RecordPersonMatch(nullptr, 0, nullptr, 0);
        } else {
            t.SetMatchResult(t.TournamentGetMatchResult());
            t.RecordTournamentMatchWinner();
        }
        t.TournamentNextMatch();
    }
}

std::vector<uint8_t> Block(const CTournament &t)
{
    std::vector<uint8_t> block(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(t.GetState(), block.data());
    return block;
}

TEST(MatchSeeds, DISABLED_WriteFuzzSeeds)
{
    const char *root = std::getenv("OSTELIN_CORPUS");
    ASSERT_NE(root, nullptr) << "set OSTELIN_CORPUS to the corpus folder";
    const std::filesystem::path corpus(root);

    DemoFiles files = DemoCommentaryDataFiles();
    std::vector<uint8_t> input;
    uint32_t split = (uint32_t)files[0].second.size();
    for (int i = 0; i < 4; i++)
        input.push_back((uint8_t)(split >> (8 * i)));
    input.insert(input.end(), files[0].second.begin(), files[0].second.end());
    input.insert(input.end(), files[1].second.begin(), files[1].second.end());
    Write(corpus / "commentary_tables" / "demo", input);

    FakeTournamentHost host;
    host.m_Fund = 4000000000u; // the fund the fuzz target's host gives
    CTournament t;
    t.SetHost(&host);
    GameSrand(3);
    t.InitTournament(3, 0);
    Step(t, host, 12, true);
    t.GetTournamentSaveData(nullptr, 0, nullptr, 0);
    t.EditState().m_SavedSetsPerMatch = 3;
    t.EditState().m_SavedGamesPerSet = 6;
    Write(corpus / "tournament_save" / "valid_mid", Block(t));
    t.InitTournament(0, 1);
    t.EditState().m_SavedSetsPerMatch = 1;
    t.EditState().m_SavedGamesPerSet = 6;
    Write(corpus / "tournament_save" / "empty_draw", Block(t));
    GameSrand(8);
    t.InitTournament(9, 0);
    Step(t, host, 29, false);
    t.EditState().m_SavedSetsPerMatch = 5;
    t.EditState().m_SavedGamesPerSet = 6;
    Write(corpus / "tournament_save" / "semi_final", Block(t));
    GameSrand(4);
    t.InitTournament(1, 0);
    t.SetPersonPlayer(6);
    t.PlayComputerMatches();
    t.EditState().m_SavedSetsPerMatch = 1;
    t.EditState().m_SavedGamesPerSet = 6;
    Write(corpus / "tournament_save" / "person_chosen", Block(t));
}

} // namespace
