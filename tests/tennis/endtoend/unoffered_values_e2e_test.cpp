// Files edited by hand, walked by key presses on the built archives: a
// settings.cfg of difficulty 200, 200 games a set and two sets, and a saved
// tournament of -2 games a set. The start's Options page shows only values it
// offers, the tournament is refused as one that cannot be read (its file left
// as it was), and Options' Save writes no value the page cannot show.
#include "DrivenGame.h"
#include "FileBytes.h"
#include "ShownText.h"

#include "GameState.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "SettingRanges.h"
#include "TournamentScreens.h"
#include "WorldGroupTournament.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void PutI32(Bytes &bytes, size_t at, int32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + (size_t)i] = (unsigned char)((uint32_t)value >> (8 * i));
}

// The Options page's rows that show a number, and the settings record's fields, by the variable behind each.
const struct {
    const char *m_Label;
    const char *m_Variable;
    size_t m_At; // in settings.cfg
} kRows[] = {
    {"SFXVALUE", "SFXVOLUME", 5},           {"SPEECHVALUE", "SPEECHVOLUME", 6},
    {"MUSICVALUE", "MUSICVOLUME", 7},       {"CROWDVALUE", "CROWDVOLUME", 8},
    {"COMMENTARYVALUE", "COMMENTARYVOLUME", 9}, {"SPEEDVALUE", "GAMESPEED", 10},
    {"SETSVALUE", "SETSPERMATCH", 11},      {"LEVELVALUE", "DIFFICULTYLEVEL", 13},
    {"GAMESVALUE", "GAMESPERSET", 15},
};

// "row: shown" for every row of the Options page showing a value it does not offer.
std::string UnofferedOnOptions()
{
    std::string wrong;
    for (const auto &row : kRows) {
        const std::string shown = Shown(row.m_Label);
        char *end = nullptr;
        const long value = strtol(shown.c_str(), &end, 10);
        if (shown.empty() || *end != '\0' || !IsSettingAllowed(row.m_Variable, (int)value))
            wrong += std::string(row.m_Label) + ": " + shown + "; ";
    }
    const std::string tieBreak = Shown("TIEBREAKSVALUE");
    if (tieBreak != "On" && tieBreak != "Off")
        wrong += "TIEBREAKSVALUE: " + tieBreak + "; ";
    return wrong;
}

// "field = value" for every field of settings.cfg its setting cannot hold.
std::string UnofferedInFile(const std::filesystem::path &path)
{
    const Bytes file = FileBytes(path);
    if (file.size() != 1574)
        return "no whole settings.cfg";
    std::string wrong;
    for (const auto &row : kRows)
        if (!IsSettingAllowed(row.m_Variable, file[row.m_At]))
            wrong += std::string(row.m_Variable) + " = " + std::to_string(file[row.m_At]) + "; ";
    for (const auto &[at, variable] : {std::pair<size_t, const char *>{4, "AUDIOMODE"}, {12, "TIEBREAK"},
                                       {14, "AIDIFFICULTYLEVEL"}})
        if (!IsSettingAllowed(variable, file[at]))
            wrong += std::string(variable) + " = " + std::to_string(file[at]) + "; ";
    return wrong;
}

TEST(UnofferedValuesEndToEnd, HandEditedSettingsAndTournamentNeverReachTheGame)
{
    ResetTournamentScreens();
    ClearWorldGroupTournament();
    CDrivenGame game;
    const std::filesystem::path settings = game.Folder() / "settings.cfg";
    const std::filesystem::path tournament = std::filesystem::path(game.Folder() / "Saves") / "tournament1.sav";
    // The settings the game came with, edited: difficulty 200 (and the computer's), 200 games, two sets.
    Bytes edited = FileBytes(game.Folder() / "default.cfg");
    ASSERT_EQ(edited.size(), 1574u);
    edited[13] = edited[14] = 200;
    edited[15] = 200;
    edited[11] = 2;
    WriteBytes(settings, edited);

    // The start: Options shows only values it offers, and the match rules are
    // ones it offers; then a tournament is drawn and saved.
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "OPTIONS");
    steps.push_back({"options at the start", DIK_RETURN, OnPage("OPTIONSMENU", "SFX"), [] {
                         EXPECT_EQ(UnofferedOnOptions(), "");
                         EXPECT_TRUE(IsSettingAllowed("DIFFICULTYLEVEL", gc_GameState.GetDifficultyLevel()));
                         EXPECT_TRUE(IsSettingAllowed("SETSPERMATCH", gc_GameState.GetSetsPerMatch()));
                         EXPECT_TRUE(IsSettingAllowed("GAMESPERSET", gc_GameState.GetGamesPerSet()));
                     }});
    steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU", "OPTIONS")});
    MainMenuMove(steps, "OPTIONS", "TOURNAMENT");
    steps.push_back({"chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    Down(steps, 2, "TOURNMENU", "STARTTOURN");
    steps.push_back({"draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN")});
    steps.push_back({"save focused", DIK_RIGHT, OnPage("TOURNDRAWMENU", "SAVETOURN")});
    steps.push_back({"tournament saved", DIK_RETURN, OnPage("MAINMENU", "TOURNAMENT")});
    ASSERT_EQ(DrivenWalk(game, steps), "");
    ASSERT_EQ(FileBytes(settings), edited) << "nothing saved the settings yet";

    // One set of -2 games in the saved tournament; a new start.
    Bytes saved = FileBytes(tournament);
    ASSERT_EQ(saved.size(), 4184u);
    PutI32(saved, 4172, 1);
    PutI32(saved, 4176, -2);
    WriteBytes(tournament, saved);
    std::vector<SDrivenStep> again = TitleToMainMenu();
    MainMenuMove(again, "EXHIBITION", "LOADTOURN");
    again.push_back({"tournament not loaded", DIK_RETURN,
                     [] { return OnPage("MAINMENU", "LOADTOURN")() && Shown("SAVENOTE") != "(hidden)"; },
                     [] {
                         EXPECT_EQ(Shown("SAVENOTE"), "The saved tournament\ncannot be read.");
                         EXPECT_NE(gc_GameState.GetGamesPerSet(), -2);
                     },
                     600});
    MainMenuMove(again, "LOADTOURN", "OPTIONS");
    again.push_back({"options", DIK_RETURN, OnPage("OPTIONSMENU", "SFX"),
                     [] { EXPECT_EQ(UnofferedOnOptions(), ""); }});
    Down(again, 10, "OPTIONSMENU", "SAVE");
    again.push_back({"options saved", DIK_RETURN, OnPage("MAINMENU", "OPTIONS"),
                     [settings] { EXPECT_EQ(UnofferedInFile(settings), ""); }});
    EXPECT_EQ(DrivenWalk(game, again), "");
    EXPECT_EQ(FileBytes(tournament), saved) << "the refused save is left as it was";
}

} // namespace
