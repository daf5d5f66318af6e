// What the person chose stays chosen, walked by key presses on the built
// archives: the match rules saved in Options come back after a cup rubber and
// after the cup is left (in the menus, in the match and in settings.cfg, and
// after a new start); "Settings as they came" puts back every setting or,
// without defaults it can take, says it did not and changes nothing; a saved
// tournament shows the same draw on every load, and settings saved while its
// rules stand in Options keep the person's own; and either person's pause key
// closes the pause page it opened.
#include "DrivenGame.h"
#include "FileBytes.h"
#include "ShownText.h"
#include "PageFit.h"
#include "TestOutput.h"

#include "Camera.h"
#include "GameState.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Pad.h"
#include "SoundManager.h"
#include "TennisApp.h"
#include "Tournament.h"
#include "TournamentScreens.h"
#include "WorldGroupTournament.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include <strings.h>

namespace {

// Bytes of settings.cfg: the sets per match and the games per set.
constexpr size_t kSetsByte = 11;
constexpr size_t kGamesByte = 15;
// The keyboard's K (scan code 0x25): player 1's slice key.
constexpr int kKeyK = 0x25;


std::string Text(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

std::vector<SDrivenStep> ToMainMenu()
{
    return {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
}

void Press(std::vector<SDrivenStep> &steps, int key, int times, const std::string &page, const std::string &focus)
{
    for (int i = 0; i < times; i++)
        steps.push_back({"key to " + focus, key,
                         i + 1 < times ? std::function<bool()>([] { return true; }) : OnPage(page, focus)});
}

// Frames on court since the step that set *from.
std::function<bool()> OnCourtFor(CDrivenGame &game, std::shared_ptr<size_t> from, int frames)
{
    return [&game, from, frames] {
        int court = 0;
        for (size_t i = *from; i < game.FrameTimes().size(); i++)
            court += game.FrameTimes()[i].m_Court ? 1 : 0;
        return court >= frames && DrivenCourtOnScreen();
    };
}

// A match started by the key, played a little, then left from the pause page
// for page (focus).
void PlayAndQuit(std::vector<SDrivenStep> &steps, CDrivenGame &game, const std::string &name, int key,
                 std::function<void()> onCourt, const std::string &page, const std::string &focus)
{
    auto from = std::make_shared<size_t>(0);
    steps.push_back({name + " chosen", 0, [] { return true; }, [from, &game] { *from = game.FrameTimes().size(); }});
    steps.push_back({name + " on court", key, OnCourtFor(game, from, 120), onCourt, 3000});
    steps.push_back({name + " paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({name + " quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({name + " left", DIK_RETURN, [page, focus] { return !DrivenCourtOnScreen() && OnPage(page, focus)(); },
                     [] {}, 900});
}

// A cup rubber is played by the cup's rules (three sets of six), and the
// person's own rules (games per set 2, saved in Options) are back after it,
// after saving the cup, after loading it and after a new start.
TEST(KeptChoicesEndToEnd, CupRulesApplyToItsRubbersOnly)
{
    ResetTournamentScreens();
    ClearWorldGroupTournament();
    CDrivenGame game;
    auto sets = std::make_shared<int>(0);
    const std::filesystem::path settings = game.Folder() / "settings.cfg";
    // The person's rules everywhere: the menus, the match state, the Options page and the file.
    auto persons = [sets, settings](const char *where) {
        EXPECT_EQ(DrivenInt("GAMESPERSET"), 2) << where;
        EXPECT_EQ(DrivenInt("SETSPERMATCH"), *sets) << where;
        EXPECT_EQ(gc_GameState.GetGamesPerSet(), 2) << where;
        EXPECT_EQ(gc_GameState.GetSetsPerMatch(), *sets) << where;
        const std::vector<unsigned char> file = FileBytes(settings);
        ASSERT_GT(file.size(), kGamesByte) << where;
        EXPECT_EQ(file[kGamesByte], 2) << where;
        EXPECT_EQ(file[kSetsByte], *sets) << where;
    };
    std::vector<SDrivenStep> steps = ToMainMenu();
    Press(steps, DIK_DOWN, 5, "MAINMENU", "OPTIONS");
    steps.push_back({"options", DIK_RETURN, OnPage("OPTIONSMENU", "SFX")});
    Press(steps, DIK_DOWN, 6, "OPTIONSMENU", "GAMES");
    // Games per set 2, from whatever the game starts with (1 to 6).
    for (int i = 0; i < 5; i++) {
        SDrivenStep step{"games toward 2", 0, [] { return true; }};
        step.m_ChooseKey = [] {
            const int games = DrivenInt("GAMESPERSET");
            return games < 2 ? DIK_RIGHT : games > 2 ? DIK_LEFT : 0;
        };
        steps.push_back(step);
    }
    steps.push_back({"games per set 2", 0, [] { return DrivenInt("GAMESPERSET") == 2; }});
    Press(steps, DIK_DOWN, 4, "OPTIONSMENU", "SAVE");
    steps.push_back({"options saved", DIK_RETURN, OnPage("MAINMENU", "OPTIONS"), [=] {
                         *sets = DrivenInt("SETSPERMATCH");
                         persons("saved in Options");
                         EXPECT_EQ(Shown("SAVENOTE"), "The options\nare saved.");
                     }});
    MainMenuMove(steps, "OPTIONS", "CUP");
    steps.push_back({"cup country", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER")});
    // Choosing the country ends any cup before and draws a new one: nothing of that touches the rules.
    auto court = std::make_shared<int>(-1);
    steps.push_back({"cup draw", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"), [=] {
                         persons("the cup's draw");
                         *court = DrivenInt("CHOSENCOURT");
                     }});
    steps.push_back({"tie or surface", DIK_RETURN, [] {
                         return OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() || !DrivenDialog().empty();
                     }});
    // The home side's court: the person's own when the person's country is at home and keeps the
    // surface the dialog offers first (its court's); the exhibition's court choice is left as it was.
    steps.push_back({"current tie", 0, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH"),
                     [court] {
                         const SWorldGroupTournament &cup = *GetWorldGroupTournament();
                         const SWorldGroupTie &tie = cup.m_Ties[cup.m_CurrentTie];
                         EXPECT_EQ(tie.m_Court, tie.m_Country[tie.m_HomeSide]) << "the home side's court";
                         EXPECT_EQ(DrivenInt("CHOSENCOURT"), *court) << "the exhibition's court choice";
                     },
                     300, [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }});
    PlayAndQuit(
        steps, game, "rubber", DIK_RETURN,
        [] {
            EXPECT_EQ(gc_GameState.GetSetsPerMatch(), 3) << "a singles rubber is best of three sets";
            EXPECT_EQ(gc_GameState.GetGamesPerSet(), 6);
        },
        "DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH");
    steps.back().m_Check = [=] {
        const SWorldGroupTournament &cup = *GetWorldGroupTournament();
        const SWorldGroupTie &tie = cup.m_Ties[cup.m_CurrentTie];
        EXPECT_EQ(tie.m_NextRubber, 1) << "the quit rubber is recorded";
        // Left before a game was won: the other side is given the two sets it needed, as a skip gives them.
        const int h = tie.m_Country[0] == cup.m_Country ? 0 : 1;
        const int wanted[WORLD_GROUP_SETS] = {6, 6, 0, 0, 0};
        for (int set = 0; set < WORLD_GROUP_SETS; set++) {
            EXPECT_EQ(tie.m_Rubber[0].m_Games[set][h], 0) << "set " << set;
            EXPECT_EQ(tie.m_Rubber[0].m_Games[set][1 - h], wanted[set]) << "set " << set;
        }
        persons("after the rubber");
    };
    Press(steps, DIK_DOWN, 2, "DAVISCUPCURRENTROUNDRESULTSTABLE", "SAVECUP");
    steps.push_back({"cup saved", DIK_RETURN, OnPage("MAINMENU", "CUP"), [=] {
                         EXPECT_EQ(DrivenInt("SAVERESULT"), 1);
                         EXPECT_EQ(Shown("SAVENOTE"), "The cup is saved.");
                         persons("after saving the cup");
                     }});
    MainMenuMove(steps, "CUP", "LOADCUP");
    steps.push_back({"cup loaded", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"), [=] { persons("the loaded cup"); }});
    steps.push_back({"cup left", DIK_ESCAPE, OnPage("MAINMENU", "LOADCUP"), [=] {
                         persons("the cup left");
                         EXPECT_EQ(Shown("SAVENOTE"), "(hidden)") << "the note is for the visit after a save";
                     }});
    MainMenuMove(steps, "LOADCUP", "OPTIONS");
    steps.push_back({"options again", DIK_RETURN, OnPage("OPTIONSMENU", "SFX"),
                     [] { EXPECT_EQ(Text("GAMESVALUE"), "2") << "the Options page shows the person's games per set"; }});
    EXPECT_EQ(DrivenWalk(game, steps), "");

    // A new start reads the same rules back.
    std::vector<SDrivenStep> again = ToMainMenu();
    again.back().m_Check = [=] { persons("a new start"); };
    EXPECT_EQ(DrivenWalk(game, again), "");
}

// Every setting the settings record holds, as the game has it now: by the
// record's name for the value its owner (sound, match rules, screen, pads)
// holds, and by variable name for what the menu pages show.
using SettingValues = std::map<std::string, int>;

// The record's bytes by the names Settings() gives their owners' values.
const std::pair<size_t, const char *> kRecordFields[] = {
    {4, "audio mode"},   {5, "effects"},     {6, "speech"},       {7, "music"},        {8, "crowd"},
    {9, "commentary"},   {10, "speed"},      {11, "sets"},        {12, "tie break"},   {13, "difficulty"},
    {15, "games"},       {17, "wide screen"}, {18, "screen x"},   {19, "screen y"},    {20, "gamma"},
    {21, "pad 1 layout"}, {22, "pad 2 layout"}, {23, "pad 3 layout"}, {24, "pad 4 layout"},
    {29, "pad 1 vibration"}, {30, "pad 2 vibration"}, {31, "pad 3 vibration"}, {32, "pad 4 vibration"},
};

SettingValues Settings()
{
    SettingValues values = {
        {"audio mode", gc_Sound.GetAudioMode()},   {"effects", gc_Sound.GetSfxVolume()},
        {"speech", gc_Sound.GetSpeechVolume()},    {"music", gc_Sound.GetMusicVolume()},
        {"crowd", gc_Sound.GetCrowdVolume()},      {"commentary", gc_Sound.GetCommentaryVolume()},
        {"speed", gc_GameState.GetGameSpeedMode()}, {"sets", gc_GameState.GetSetsPerMatch()},
        {"tie break", gc_GameState.GetTieBreak() ? 1 : 0}, {"difficulty", gc_GameState.GetDifficultyLevel()},
        {"games", gc_GameState.GetGamesPerSet()},   {"wide screen", gc_Camera.GetWidescreen() ? 1 : 0},
        {"screen x", gc_Camera.GetScreenX() & 0xFF}, {"screen y", gc_Camera.GetScreenY() & 0xFF},
        {"gamma", gc_Camera.GetGamma()},
    };
    for (int p = 0; p < 4; p++) {
        CPad *pad = GetTennisApp()->GetPad(p);
        values["pad " + std::to_string(p + 1) + " layout"] = pad != nullptr ? pad->GetControlConfig() : -1;
        values["pad " + std::to_string(p + 1) + " vibration"] = pad != nullptr && pad->IsVibrationEnabled() ? 1 : 0;
    }
    for (const char *variable : {"AUDIOMODE", "SFXVOLUME", "SPEECHVOLUME", "MUSICVOLUME", "CROWDVOLUME",
                                 "COMMENTARYVOLUME", "GAMESPEED", "SETSPERMATCH", "TIEBREAK", "DIFFICULTYLEVEL",
                                 "AIDIFFICULTYLEVEL", "GAMESPERSET", "WIDESCREEN", "SCREENX", "SCREENY", "GAMMA"})
        values[variable] = DrivenInt(variable);
    return values;
}

// The record's fields as settings.cfg holds them (empty when it is not there or short).
SettingValues FileSettings(const std::filesystem::path &path)
{
    const std::vector<unsigned char> file = FileBytes(path);
    SettingValues values;
    if (file.size() < 1574)
        return values;
    for (const auto &[at, name] : kRecordFields)
        values[name] = file[at];
    return values;
}

// The record's fields of a full set of values.
SettingValues RecordFields(const SettingValues &all)
{
    SettingValues values;
    for (const auto &[at, name] : kRecordFields)
        values[name] = all.at(name);
    return values;
}

// "name: got, wanted" for each value that differs.
std::string Differences(const SettingValues &got, const SettingValues &wanted)
{
    std::ostringstream out;
    for (const auto &[name, value] : wanted) {
        auto found = got.find(name);
        if (found == got.end())
            out << name << ": missing; ";
        else if (found->second != value)
            out << name << ": " << found->second << ", not " << value << "; ";
    }
    return out.str();
}

// Every option changed on the Options page and the pad settings page, and
// saved (the pad settings' Keep first with settings.cfg not writable: the page
// stays and says so); then "Settings as they came" with its defaults gone, of another
// version, random bytes of a record's size or values the Options page does
// not offer: the page says the settings were
// not put back, and neither the game nor settings.cfg changes. With the
// defaults there but settings.cfg not writable, the page says they were put
// back but not saved. With both, every option is back as the game started, in
// the game, on the Options page and in settings.cfg, and again after a new
// start.
TEST(KeptChoicesEndToEnd, SettingsAsTheyCameGoBackOrSayTheyDidNot)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    const std::filesystem::path settings = game.Folder() / "settings.cfg";
    const std::filesystem::path defaults = game.Folder() / "default.cfg";
    // A folder in the way of the settings' temporary file: settings.cfg cannot be written.
    const std::filesystem::path blocker = game.Folder() / "settings.cfg.tmp";
    EXPECT_TRUE(std::filesystem::exists(defaults)) << "the game folder's default settings";
    auto first = std::make_shared<SettingValues>();
    auto changed = std::make_shared<SettingValues>();
    auto saved = std::make_shared<std::vector<unsigned char>>();
    auto settled = [](const std::string &page, const std::string &focus) {
        return [page, focus] { return OnPage(page, focus)() && gc_MenuScriptHandler.GetLeavingPage() == nullptr; };
    };
    std::vector<SDrivenStep> steps = ToMainMenu();
    steps.back().m_Check = [=] {
        *first = Settings();
        EXPECT_FALSE(std::filesystem::exists(settings));
    };
    MainMenuMove(steps, "EXHIBITION", "OPTIONS");
    steps.push_back({"options", DIK_RETURN, settled("OPTIONSMENU", "SFX")});
    // Each row one step away from where the game started it.
    const struct {
        const char *m_Row, *m_Variable;
        int m_Key;
    } rows[] = {{"SFX", "SFXVOLUME", DIK_RIGHT},          {"MUSIC", "MUSICVOLUME", DIK_RIGHT},
                {"SPEECH", "SPEECHVOLUME", DIK_RIGHT},    {"CROWD", "CROWDVOLUME", DIK_RIGHT},
                {"COMMENTARY", "COMMENTARYVOLUME", DIK_RIGHT}, {"SETS", "SETSPERMATCH", DIK_RIGHT},
                {"GAMES", "GAMESPERSET", DIK_RIGHT},      {"LEVEL", "DIFFICULTYLEVEL", DIK_RIGHT},
                {"TIEBREAKS", "TIEBREAK", DIK_RIGHT},     {"SPEED", "GAMESPEED", DIK_LEFT}};
    for (size_t i = 0; i < std::size(rows); i++) {
        const std::string variable = rows[i].m_Variable;
        steps.push_back({variable + " changed", rows[i].m_Key,
                         [=] { return DrivenInt(variable.c_str()) != first->at(variable); }});
        steps.push_back({"down from " + variable, DIK_DOWN,
                         settled("OPTIONSMENU", i + 1 < std::size(rows) ? rows[i + 1].m_Row : "SAVE")});
    }
    steps.push_back({"options saved", DIK_RETURN, settled("MAINMENU", "OPTIONS")});
    // A pad's vibration, kept (and saved) on the pad settings page.
    MainMenuMove(steps, "OPTIONS", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, settled("CONTROLSMENU", "PlayerSelect")});
    steps.push_back({"pad button", 0, settled("CONTROLSMENU", "PADSETUP"), [] {}, 300, nullptr, DIK_DOWN, 8});
    steps.push_back({"pad settings", DIK_RETURN, settled("PADSETTINGSMENU", "VIBRATE")});
    steps.push_back({"vibration changed", DIK_RIGHT, [] { return DrivenInt("CONTROLVIBRATE") == 1; }});
    // Keep with settings.cfg not writable: the page stays as it was and says
    // the save could not be written; the file is as Options saved it.
    auto optionsSaved = std::make_shared<std::vector<unsigned char>>();
    steps.push_back({"keep focused", DIK_DOWN, settled("PADSETTINGSMENU", "KEEP"), [=] {
                         *optionsSaved = FileBytes(settings);
                         std::error_code ec;
                         std::filesystem::create_directory(blocker, ec);
                         EXPECT_FALSE(ec) << ec.message();
                     }});
    steps.push_back({"pad not kept", DIK_RETURN,
                     [=] { return settled("PADSETTINGSMENU", "KEEP")() && Shown("KEEPNOTE") != "(hidden)"; },
                     [=] {
                         EXPECT_EQ(Shown("KEEPNOTE"), "The save could\nnot be written.");
                         EXPECT_EQ(DrivenInt("CONTROLVIBRATE"), 1);
                         EXPECT_EQ(Shown("VIBRATEVALUE"), "On");
                         EXPECT_TRUE(FileBytes(settings) == *optionsSaved) << "settings.cfg";
                         std::filesystem::remove(blocker);
                     }});
    steps.push_back({"pad kept", DIK_RETURN, settled("CONTROLSMENU", "PADSETUP")});
    steps.push_back({"main menu", DIK_ESCAPE, settled("MAINMENU", "CONTROLS"), [=] {
                         *changed = Settings();
                         for (const char *name : {"effects", "music", "speech", "crowd", "commentary", "sets", "games",
                                                  "difficulty", "tie break", "speed", "SFXVOLUME", "SETSPERMATCH"})
                             EXPECT_NE(changed->at(name), first->at(name)) << name;
                         EXPECT_NE(Differences(*changed, *first).find("vibration"), std::string::npos);
                         EXPECT_EQ(Differences(FileSettings(settings), RecordFields(*changed)), "") << "saved";
                     }});
    MainMenuMove(steps, "CONTROLS", "CLUB");
    steps.push_back({"clubhouse", DIK_RETURN, settled("CLUBMENU", "FLAGBUTTON")});
    steps.push_back({"news button", DIK_DOWN, settled("CLUBMENU", "NEWSBUTTON")});
    steps.push_back({"defaults button", DIK_DOWN, settled("CLUBMENU", "DEFAULTS"),
                     [=] { *saved = FileBytes(settings); }});
    // default.cfg made as the case has it, Yes in the dialog, then the page's
    // answer once the page has taken the dialog's (SAVERESULT, cleared before).
    auto reset = [&steps](const std::string &name, std::function<void()> prepare, std::function<void()> check) {
        steps.push_back({name + ": asked", DIK_RETURN, [] { return SameName(DrivenDialog(), "CLUBCONFIRM"); },
                         [prepare] {
                             prepare();
                             gc_MenuScriptHandler.SetVariableInt("SAVERESULT", -1);
                         }});
        steps.push_back({name + ": yes", DIK_LEFT, [] { return SameName(DrivenFocus(), "YES"); }});
        steps.push_back({name, DIK_RETURN, [] { return DrivenDialog().empty() && DrivenInt("SAVERESULT") != -1; },
                         check});
    };
    // Defaults that cannot be read or are not a settings record of this
    // version: nothing changes, and the page says so.
    const std::vector<unsigned char> shipped = FileBytes(std::filesystem::path(OSTELIN_GAME_FOLDER) / "default.cfg");
    ASSERT_EQ(shipped.size(), 1574u);
    std::vector<unsigned char> otherVersion = shipped;
    otherVersion[0] = 11;
    std::vector<unsigned char> noise(1574);
    std::mt19937 random(117);
    for (unsigned char &byte : noise)
        byte = (unsigned char)(random() & 0xFF);
    ASSERT_FALSE(noise[0] == 12 && noise[1] == 0) << "the random bytes must not begin as a record of this version";
    // Values the Options page does not offer: difficulty 200 (the computer's too), 200 games, two sets.
    std::vector<unsigned char> unoffered = shipped;
    unoffered[13] = unoffered[14] = unoffered[15] = 200;
    unoffered[11] = 2;
    const struct {
        const char *m_Name;
        std::vector<unsigned char> m_Bytes;  // empty: no default.cfg
    } unread[] = {{"no defaults", {}},
                  {"defaults of version 11", otherVersion},
                  {"random defaults", noise},
                  {"defaults the Options page cannot show", unoffered}};
    for (const auto &c : unread) {
        const std::string name = c.m_Name;
        const std::vector<unsigned char> bytes = c.m_Bytes;
        reset(
            name,
            [=] {
                std::filesystem::remove(defaults);
                if (!bytes.empty())
                    std::ofstream(defaults, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
            },
            [=] {
                EXPECT_EQ(Text("ANSWER"), "Settings not put back") << name;
                EXPECT_EQ(Differences(Settings(), *changed), "") << name << ": the game's settings";
                EXPECT_TRUE(FileBytes(settings) == *saved) << name << ": settings.cfg";
            });
    }
    auto shippedDefaults = [=] {
        std::filesystem::remove(defaults);
        std::error_code ec;
        std::filesystem::create_symlink(std::filesystem::path(OSTELIN_GAME_FOLDER) / "default.cfg", defaults, ec);
        EXPECT_FALSE(ec) << ec.message();
        // The next save cannot write its file.
        std::filesystem::create_directory(blocker, ec);
        EXPECT_FALSE(ec) << ec.message();
    };
    // Read but not saved: the game has its defaults, settings.cfg is as it was, and the page says which.
    reset("not saved", shippedDefaults, [=] {
        EXPECT_EQ(Text("ANSWER"), "Put back, not saved");
        EXPECT_EQ(Differences(Settings(), *first), "") << "the game's settings";
        EXPECT_TRUE(FileBytes(settings) == *saved) << "settings.cfg";
        std::filesystem::remove(blocker);
    });
    // Read and saved: every setting as the game started, in the game and in the file.
    reset("put back", [] {}, [=] {
        EXPECT_EQ(Text("ANSWER"), "Settings put back");
        EXPECT_EQ(Differences(Settings(), *first), "") << "the game's settings";
        EXPECT_EQ(Differences(FileSettings(settings), RecordFields(*first)), "") << "settings.cfg";
    });
    steps.push_back({"main again", DIK_ESCAPE, settled("MAINMENU", "CLUB")});
    MainMenuMove(steps, "CLUB", "OPTIONS");
    steps.push_back({"options again", DIK_RETURN, settled("OPTIONSMENU", "SFX"), [=] {
                         for (const auto &row : rows)
                             if (std::string(row.m_Row) != "TIEBREAKS")
                                 EXPECT_EQ(Text((std::string(row.m_Row) + "VALUE").c_str()),
                                           std::to_string(first->at(row.m_Variable)))
                                     << row.m_Row;
                         EXPECT_EQ(Text("TIEBREAKSVALUE"), first->at("TIEBREAK") != 0 ? "On" : "Off");
                     }});
    EXPECT_EQ(DrivenWalk(game, steps), "");
    // The answers, as every page walked, fit the screen and read.
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");

    // A new start reads the same back.
    std::vector<SDrivenStep> again = ToMainMenu();
    again.back().m_Check = [=] { EXPECT_EQ(Differences(Settings(), *first), "") << "a new start"; };
    EXPECT_EQ(DrivenWalk(game, again), "");
}

// The whole draw as the menus show it: every draw, name, winner, prize and
// the matches played (the block up to the rules and result kept for a save).
std::vector<unsigned char> Draw()
{
    std::vector<unsigned char> block(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(gc_Tournament.GetState(), block.data());
    block.resize(4172);
    return block;
}

// The person loses the first match (left from the pause page), the computer
// plays the tournament out, and the tournament is saved: each load of the
// save shows the draw the game showed after that match, the same every time.
TEST(KeptChoicesEndToEnd, ALoadedTournamentShowsTheSameDrawEveryTime)
{
    ResetTournamentScreens();
    CDrivenGame game;
    auto shown = std::make_shared<std::vector<unsigned char>>();
    std::vector<SDrivenStep> steps = ToMainMenu();
    Press(steps, DIK_DOWN, 8, "MAINMENU", "TOURNAMENT");
    steps.push_back({"chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    Press(steps, DIK_DOWN, 2, "TOURNMENU", "STARTTOURN");
    steps.push_back({"draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN")});
    PlayAndQuit(steps, game, "first match", DIK_RETURN, [] {}, "TOURNDRAWMENU", "PLAYTOURN");
    steps.back().m_Check = [shown] {
        ASSERT_TRUE(gc_Tournament.IsFinished()) << "a match left counts as lost, and the computer plays on";
        *shown = Draw();
    };
    steps.push_back({"save focused", DIK_RIGHT, OnPage("TOURNDRAWMENU", "SAVETOURN")});
    steps.push_back({"saved", DIK_RETURN, OnPage("MAINMENU", "TOURNAMENT"),
                     [] { EXPECT_EQ(DrivenInt("SAVERESULT"), 1); }});
    for (int load = 1; load <= 3; load++) {
        MainMenuMove(steps, load == 1 ? "TOURNAMENT" : "LOADTOURN", "LOADTOURN");
        steps.push_back({"loaded " + std::to_string(load), DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"),
                         [shown, load] {
                             EXPECT_EQ(DrivenInt("SAVERESULT"), 1);
                             EXPECT_TRUE(gc_Tournament.IsFinished());
                             const std::vector<unsigned char> now = Draw();
                             size_t at = 0;
                             while (at < now.size() && now[at] == (*shown)[at])
                                 at++;
                             EXPECT_EQ(at, now.size()) << "load " << load << " shows another draw from this byte on";
                         }});
        steps.push_back({"draw left " + std::to_string(load), DIK_ESCAPE, OnPage("MAINMENU", "LOADTOURN")});
    }
    EXPECT_EQ(DrivenWalk(game, steps), "");
}

// The person's own rules (one set of one game) saved in Options, then a
// tournament saved with three sets of four games loaded: Options shows the
// tournament's rules, and every page that saves the settings meanwhile
// (Options' Save with a volume changed, Pad settings' Keep) writes the
// person's own to settings.cfg, so a new start shows them. A rule changed
// on the Options page becomes the person's, saved and shown after the next
// start; the other rule saved stays the person's own, not the tournament's.
TEST(KeptChoicesEndToEnd, SettingsSavedOverALoadedTournamentKeepThePersonsRules)
{
    ResetTournamentScreens();
    CDrivenGame game;
    const std::filesystem::path settings = game.Folder() / "settings.cfg";
    // "sets/games" as settings.cfg holds them, and as Options and the match state have them.
    auto inFile = [settings] {
        const std::vector<unsigned char> file = FileBytes(settings);
        if (file.size() != 1574)
            return std::string("no whole settings.cfg");
        return std::to_string(file[kSetsByte]) + "/" + std::to_string(file[kGamesByte]);
    };
    auto inGame = [] {
        return std::to_string(gc_GameState.GetSetsPerMatch()) + "/" + std::to_string(gc_GameState.GetGamesPerSet());
    };
    auto onOptions = [] { return Text("SETSVALUE") + "/" + Text("GAMESVALUE"); };
    auto toOptions = [](std::vector<SDrivenStep> &steps, const std::string &from, std::function<void()> check) {
        MainMenuMove(steps, from, "OPTIONS");
        steps.push_back({"options from " + from, DIK_RETURN, OnPage("OPTIONSMENU", "SFX"), check});
    };
    // The tournament is drawn and saved at three sets of four games, not saved as the person's.
    std::vector<SDrivenStep> steps = TitleToMatchRules(3, 4);
    steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU", "OPTIONS")});
    MainMenuMove(steps, "OPTIONS", "TOURNAMENT");
    steps.push_back({"chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    Press(steps, DIK_DOWN, 2, "TOURNMENU", "STARTTOURN");
    steps.push_back({"draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN")});
    steps.push_back({"save focused", DIK_RIGHT, OnPage("TOURNDRAWMENU", "SAVETOURN")});
    steps.push_back({"tournament saved", DIK_RETURN, OnPage("MAINMENU", "TOURNAMENT"),
                     [=] { EXPECT_EQ(DrivenInt("SAVERESULT"), 1); }});
    // The person's own rules, saved.
    toOptions(steps, "TOURNAMENT", [] {});
    Down(steps, 5, "OPTIONSMENU", "SETS");
    SetValue(steps, "SETSPERMATCH", 1, 3);
    Down(steps, 1, "OPTIONSMENU", "GAMES");
    SetValue(steps, "GAMESPERSET", 1, 6);
    Down(steps, 4, "OPTIONSMENU", "SAVE");
    steps.push_back({"own rules saved", DIK_RETURN, OnPage("MAINMENU", "OPTIONS"),
                     [=] { EXPECT_EQ(inFile(), "1/1"); }});
    MainMenuMove(steps, "OPTIONS", "LOADTOURN");
    steps.push_back({"tournament loaded", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"), [=] {
                         EXPECT_EQ(DrivenInt("SAVERESULT"), 1);
                         EXPECT_EQ(inGame(), "3/4") << "the tournament's rules";
                         EXPECT_EQ(inFile(), "1/1") << "loading writes no settings";
                     }});
    steps.push_back({"draw left", DIK_ESCAPE, OnPage("MAINMENU", "LOADTOURN")});
    // Options' Save with the effects volume changed: the volume is saved, the rules are the person's.
    auto effects = std::make_shared<int>(-1);
    toOptions(steps, "LOADTOURN", [=] {
        EXPECT_EQ(onOptions(), "3/4") << "Options shows the tournament's rules";
        *effects = DrivenInt("SFXVOLUME");
    });
    steps.push_back({"effects changed", DIK_RIGHT, [=] { return DrivenInt("SFXVOLUME") != *effects; }});
    Down(steps, 10, "OPTIONSMENU", "SAVE");
    steps.push_back({"saved over the tournament", DIK_RETURN, OnPage("MAINMENU", "OPTIONS"), [=] {
                         EXPECT_EQ(inFile(), "1/1") << "Options' Save";
                         EXPECT_EQ(FileBytes(settings).at(5), DrivenInt("SFXVOLUME")) << "the volume is saved";
                         EXPECT_EQ(inGame(), "3/4") << "the tournament's rules still stand";
                     }});
    // Pad settings' Keep.
    MainMenuMove(steps, "OPTIONS", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, OnPage("CONTROLSMENU", "PlayerSelect")});
    steps.push_back({"pad button", 0, OnPage("CONTROLSMENU", "PADSETUP"), [] {}, 300, nullptr, DIK_DOWN, 8});
    steps.push_back({"pad settings", DIK_RETURN, OnPage("PADSETTINGSMENU", "VIBRATE")});
    steps.push_back({"vibration on", DIK_RIGHT, [] { return DrivenInt("CONTROLVIBRATE") == 1; }});
    steps.push_back({"keep focused", DIK_DOWN, OnPage("PADSETTINGSMENU", "KEEP")});
    steps.push_back({"pad kept", DIK_RETURN, OnPage("CONTROLSMENU", "PADSETUP"), [=] {
                         EXPECT_EQ(inFile(), "1/1") << "Pad settings' Keep";
                         EXPECT_EQ(inGame(), "3/4");
                     }});
    EXPECT_EQ(DrivenWalk(game, steps), "");

    // Each row from a new start, which shows the person's rules: the
    // tournament loaded again, rules changed on the Options page, and saved.
    const struct {
        const char *name;
        int sets[2], games; // the sets stepped to in turn (0: not), then the games per set (0: not)
        const char *saved;
    } rows[] = {
        {"games changed alone", {0, 0}, 5, "1/5"},
        {"sets changed alone", {5, 0}, 0, "5/5"},
        {"sets moved and moved back", {5, 3}, 0, "3/5"},
    };
    std::string before = "1/1";
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SDrivenStep> again = ToMainMenu();
        toOptions(again, "EXHIBITION", [=] {
            EXPECT_EQ(onOptions(), before) << "a new start";
            EXPECT_EQ(inGame(), before);
        });
        again.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU", "OPTIONS")});
        MainMenuMove(again, "OPTIONS", "LOADTOURN");
        again.push_back({"tournament loaded", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"),
                         [=] { EXPECT_EQ(inGame(), "3/4"); }});
        again.push_back({"draw left", DIK_ESCAPE, OnPage("MAINMENU", "LOADTOURN")});
        toOptions(again, "LOADTOURN", [] {});
        Down(again, 5, "OPTIONSMENU", "SETS");
        for (int sets : row.sets)
            if (sets != 0)
                SetValue(again, "SETSPERMATCH", sets, 1);
        Down(again, 1, "OPTIONSMENU", "GAMES");
        if (row.games != 0)
            SetValue(again, "GAMESPERSET", row.games, 1);
        Down(again, 4, "OPTIONSMENU", "SAVE");
        again.push_back({"changed rules saved", DIK_RETURN, OnPage("MAINMENU", "OPTIONS"),
                         [=] { EXPECT_EQ(inFile(), row.saved) << "the rule changed, and the person's other"; }});
        EXPECT_EQ(DrivenWalk(game, again), "");
        before = row.saved;
    }

    std::vector<SDrivenStep> last = ToMainMenu();
    toOptions(last, "EXHIBITION", [=] { EXPECT_EQ(onOptions(), before) << "the next start"; });
    EXPECT_EQ(DrivenWalk(game, last), "");
}

// Player 1's topspin bound to K, slice's key: the controls page takes it and
// says which control has it too. Then a match: the court screen says whose
// player is chosen; player 2's pause key (2) pauses and goes back to the
// match, as player 1's Escape does; neither key closes the page twice or reopens it.
TEST(KeptChoicesEndToEnd, EitherPersonsPauseKeyClosesThePausePage)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    auto from = std::make_shared<size_t>(0);
    auto playing = [] { return DrivenCourtOnScreen() && !GetTennisApp()->IsPaused() && !OnPage("PauseMenu")(); };
    std::vector<SDrivenStep> steps = ToMainMenu();
    Press(steps, DIK_DOWN, 6, "MAINMENU", "CONTROLS");
    steps.push_back({"controls", DIK_RETURN, OnPage("CONTROLSMENU", "PlayerSelect"),
                     [] { EXPECT_EQ(Shown("ClashNote"), "(hidden)"); }});
    Press(steps, DIK_DOWN, 8, "CONTROLSMENU", "TOPSPIN");
    steps.push_back({"awaiting a key", DIK_RETURN, [] { return DrivenInt("GETKEY") == 1; }});
    steps.push_back({"K taken", kKeyK, [] { return DrivenInt("GETKEY") == 0; },
                     [] { EXPECT_EQ(Shown("ClashNote"), "The same key as Slice"); }});
    // The note stays up a while: the page is judged with it shown.
    steps.push_back({"note read", 0,
                     [&game, at = std::make_shared<int>(-1)] {
                         if (*at < 0)
                             *at = game.Frames();
                         return game.Frames() >= *at + 3;
                     },
                     [&game] {
                         const std::filesystem::path here = TestOutputFolder();
                         game.LastFrame().Save((here / "frontend-controls-clash.png").string());
                     }});
    steps.push_back({"controls left", DIK_ESCAPE, OnPage("MAINMENU", "CONTROLS")});
    MainMenuMove(steps, "CONTROLS", "EXHIBITION");
    steps.push_back({"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU")});
    Press(steps, DIK_DOWN, 2, "EXHIBITIONMENU", "PLAY");
    steps.push_back({"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"),
                     [] { EXPECT_EQ(Shown("PICKWHO"), "Now choosing: person 1's player"); }});
    steps.push_back({"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; },
                     [] { EXPECT_EQ(Shown("PICKWHO"), "Now choosing: computer player 1"); }});
    steps.push_back({"next in the list", DIK_DOWN, [] { return true; }, [from, &game] { *from = game.FrameTimes().size(); }});
    steps.push_back({"on court", DIK_RETURN, OnCourtFor(game, from, 120), [] {}, 3000});
    for (int round = 0; round < 2; round++) {
        for (int key : {DIK_2, DIK_ESCAPE}) {
            const std::string name = (key == DIK_2 ? "2" : "Escape") + std::string(" ") + std::to_string(round);
            steps.push_back({name + " pauses", key, OnPage("PauseMenu", "RESUMEMATCH")});
            steps.push_back({name + " resumes", key, playing});
            // Still playing some frames on: the key closed the page once and opened nothing.
            auto at = std::make_shared<size_t>(0);
            steps.push_back({name + " stays resumed", 0, [] { return true; }, [at, &game] { *at = game.FrameTimes().size(); }});
            steps.push_back({name + " still playing", 0,
                             [at, &game, playing] { return game.FrameTimes().size() >= *at + 30 && playing(); }, [] {},
                             60});
        }
    }
    steps.push_back({"paused by 2", DIK_2, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({"quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({"court left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); }, [] {}, 600});
    EXPECT_EQ(DrivenWalk(game, steps), "");
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
}

} // namespace
