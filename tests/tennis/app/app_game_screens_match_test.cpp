// The game screens' host in a match on the demo court: the pause panel's
// players (pads, labels, names, colours), the serving team and server, the
// games and points as the match scores them; a pad's new control
// configuration reaches the players it drives; the metric flag comes from the
// match state.
#include "AppCourtFixture.h"
#include "GameSaves.h"
#include "GameScreenHost.h"
#include "TempFolder.h"
#include "Player.h"
#include "TennisAppMatchHosts.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Records the pad slots whose control configuration the players read.
class RecordingPlayerHost : public CTennisAppPlayerHost {
public:
    int GetControlConfig(int slot) override
    {
        m_Slots.push_back(slot);
        return CTennisAppPlayerHost::GetControlConfig(slot);
    }
    std::vector<int> m_Slots;
};

class AppGameScreensMatchTest : public AppCourtFixture {};

TEST_F(AppGameScreensMatchTest, ThePausePanelSeesTheMatchPlayers)
{
    IGameScreenHost &host = GetGameScreenHost();
    IMenuMatchPlayer *person = host.GetPlayer(0, 0);
    IMenuMatchPlayer *computer = host.GetPlayer(1, 0);
    ASSERT_NE(person, nullptr);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(person->GetPadIndex(), 0);
    EXPECT_EQ(person->GetControllerNumber(), 1);
    EXPECT_EQ(computer->GetPadIndex(), -1);
    EXPECT_LT(computer->GetControllerNumber(), 0);
    EXPECT_STREQ(person->GetControllerLabel(), Match().GetPlayer(0)->GetControllerLabel());
    EXPECT_EQ(person->GetLabelNumber(), Match().GetPlayer(0)->GetLabelNumber());
    EXPECT_EQ(person->GetIndicatorRed(), 244) << "pad 1's yellow";
    EXPECT_EQ(person->GetIndicatorBlue(), 73);
    EXPECT_EQ(computer->GetIndicatorGreen(), 255);
    EXPECT_EQ(std::string(person->GetName(2, 1000)), m_App->GetPlayerInfo(0)->m_Name);
    // No partners in singles, nothing outside the two teams.
    for (const auto &[team, index] : {std::pair{0, 1}, {1, 1}, {2, 0}, {-1, 0}, {0, 2}})
        EXPECT_EQ(host.GetPlayer(team, index), nullptr) << team << " " << index;

    // The pad the panel hands a player is the player's.
    person->SetPad(2);
    EXPECT_EQ(Match().GetPlayer(0)->GetPadSlot(), 2);
}

TEST_F(AppGameScreensMatchTest, TheScoreBoxFollowsTheMatch)
{
    IGameScreenHost &host = GetGameScreenHost();
    const int serving = gc_GameState.GetScore().GetServingTeam();
    EXPECT_EQ(host.GetServingTeam(), serving);
    EXPECT_EQ(host.GetServerIndex(), 0) << "singles: the team's one player serves";
    EXPECT_STREQ(host.GetPoints(0), gc_GameState.GetScore().GetPoints(0));
    gc_GameState.TeamWonPoint(0);
    EXPECT_STREQ(host.GetPoints(0), "15");
    EXPECT_EQ(host.GetGames(0), 0);
    for (int i = 0; i < 3; i++)
        gc_GameState.TeamWonPoint(0);
    EXPECT_EQ(host.GetCurrentSet(), 0);
    EXPECT_EQ(host.GetGames(0), 1);
    EXPECT_EQ(host.GetGames(1), 0);
    EXPECT_EQ(host.GetGamesInSet(0, 0), 1);
    EXPECT_EQ(host.GetGamesInSet(0, 1), 0);
    EXPECT_EQ(host.GetServingTeam(), 1 - serving) << "the serve passes after a game";
}

TEST_F(AppGameScreensMatchTest, APadsConfigurationReachesItsPlayers)
{
    m_App->InitPads();
    ASSERT_NE(m_App->GetPad(0), nullptr);
    IGameScreenHost &host = GetGameScreenHost();
    RecordingPlayerHost players;
    SetPlayerHost(&players);
    host.SetPadControlConfig(0, 2);
    EXPECT_EQ(players.m_Slots, std::vector<int>{0}) << "the person on pad 0 takes its layout again";
    players.m_Slots.clear();
    host.SetPadControlConfig(1, 2);
    host.SetPadControlConfig(-1, 2);
    host.SetPadControlConfig(4, 2);
    EXPECT_TRUE(players.m_Slots.empty()) << "no player on pad 1; pads outside 0-3 are not touched";
    SetPlayerHost(nullptr);
    InstallMatchHosts();
}

// The pad settings screen's choices are kept by the settings save: the
// application's pads are the ones saved and loaded back.
TEST_F(AppGameScreensMatchTest, PadSettingsAreKeptByTheSettingsSave)
{
    m_App->InitPads();
    IGameScreenHost &host = GetGameScreenHost();
    ASSERT_NE(host.GetPad(1), nullptr);
    TempFolder folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    host.GetPad(1)->SetVibrationEnabled(true);
    host.GetPad(0)->SetVibrationEnabled(false);
    host.SetPadControlConfig(1, 2);
    EXPECT_EQ(gc_GameSaves.SaveGameSettings(0), 1);
    host.GetPad(1)->SetVibrationEnabled(false);
    host.GetPad(0)->SetVibrationEnabled(true);
    EXPECT_EQ(gc_GameSaves.LoadGameSettings(0), 1);
    EXPECT_TRUE(host.GetPad(1)->IsVibrationEnabled());
    EXPECT_FALSE(host.GetPad(0)->IsVibrationEnabled());
    std::filesystem::current_path(before);
}

TEST_F(AppGameScreensMatchTest, MetricUnitsComeFromTheMatchState)
{
    IGameScreenHost &host = GetGameScreenHost();
    EXPECT_TRUE(host.IsMetric()) << "metric from the start";
    gc_GameState.SetMetric(false);
    EXPECT_FALSE(host.IsMetric());
    gc_GameState.SetMetric(true);
}

} // namespace
