// Load a cup and Load a tournament walked by key presses on the built
// archives, with no save, a save of random bytes, a real save cut to 500
// bytes, real saves edited into draws or counts the game could never have
// written and saves that cannot be opened: each load says on the main menu why
// it did not load, changes nothing (the cup and the tournament in play, the
// match rules, the save file byte for byte), and the clubhouse counts only the
// cups that would load and names the one saved (and none once the save is gone
// while the game runs).
#include "CupRecordEdits.h"
#include "DrivenGame.h"
#include "FileBytes.h"
#include "ShownText.h"
#include "PageFit.h"

#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "Tournament.h"
#include "TournamentScreens.h"
#include "WorldGroupTournament.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

namespace {

// Everything a load may change: the cup and the tournament in play and the match rules.
struct SInPlay {
    Bytes m_Cup;
    bool m_CupStarted = false;
    Bytes m_Tournament;
    int m_Sets = 0, m_Games = 0;
    bool operator==(const SInPlay &o) const
    {
        return m_Cup == o.m_Cup && m_CupStarted == o.m_CupStarted && m_Tournament == o.m_Tournament &&
               m_Sets == o.m_Sets && m_Games == o.m_Games;
    }
};

SInPlay InPlay()
{
    SInPlay now;
    now.m_Cup.resize(WORLD_GROUP_RECORD_SIZE);
    WriteWorldGroupRecord(*GetWorldGroupTournament(), now.m_Cup.data());
    now.m_CupStarted = IsWorldGroupStarted();
    now.m_Tournament.resize(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(gc_Tournament.GetState(), now.m_Tournament.data());
    now.m_Sets = DrivenInt("SETSPERMATCH");
    now.m_Games = DrivenInt("GAMESPERSET");
    return now;
}

std::vector<SDrivenStep> ToMainMenu()
{
    return {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
}

// Both loads from the main menu, each refused with its note and nothing
// changed, then the clubhouse's count of cups.
void RefusedLoads(std::vector<SDrivenStep> &steps, const std::string &cupNote, const std::string &tournamentNote)
{
    auto before = std::make_shared<SInPlay>();
    MainMenuMove(steps, "EXHIBITION", "LOADCUP");
    steps.back().m_Check = [before] { *before = InPlay(); };
    steps.push_back({"cup not loaded", DIK_RETURN,
                     [cupNote] { return OnPage("MAINMENU", "LOADCUP")() && Shown("SAVENOTE") == cupNote; },
                     [before] { EXPECT_TRUE(InPlay() == *before) << "a cup that did not load changed the game"; }});
    MainMenuMove(steps, "LOADCUP", "LOADTOURN");
    steps.push_back({"tournament not loaded", DIK_RETURN,
                     [tournamentNote] {
                         return OnPage("MAINMENU", "LOADTOURN")() && Shown("SAVENOTE") == tournamentNote;
                     },
                     [before] { EXPECT_TRUE(InPlay() == *before) << "a tournament that did not load changed the game"; },
                     600});
}

// The clubhouse's count of saved cups (its storage line) and, under it, the
// name of the cup saved: its country and tie ("(none)": no line at all).
void Clubhouse(std::vector<SDrivenStep> &steps, const std::string &from, const std::string &count,
               const std::string &name)
{
    MainMenuMove(steps, from, "CLUB");
    steps.push_back({"clubhouse", DIK_RETURN, OnPage("CLUBMENU", "FLAGBUTTON"), [count, name] {
                         EXPECT_EQ(Shown("STORAGE"), count) << "the clubhouse's count of cups";
                         EXPECT_EQ(Shown("SAVEDNAME"), name) << "the clubhouse's saved cup";
                     }});
    // Keys go to the main menu once the clubhouse has left the screen.
    steps.push_back({"clubhouse left", DIK_ESCAPE,
                     [] { return OnPage("MAINMENU", "CLUB")() && gc_MenuScriptHandler.GetLeavingPage() == nullptr; }});
}

TEST(SaveLoadsEndToEnd, ALoadThatCannotLoadSaysWhyAndChangesNothing)
{
    ResetTournamentScreens();
    ClearWorldGroupTournament();
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    const std::filesystem::path cup = std::filesystem::path(game.Folder() / "Saves") / "valdrix1.sav";
    const std::filesystem::path tournament = std::filesystem::path(game.Folder() / "Saves") / "tournament1.sav";

    // Nothing saved yet; then a cup and a tournament saved as they stand after their draws.
    std::vector<SDrivenStep> steps = ToMainMenu();
    RefusedLoads(steps, "No cup is saved.", "No tournament\nis saved.");
    Clubhouse(steps, "LOADTOURN", "none", "(none)");
    MainMenuMove(steps, "CLUB", "CUP");
    steps.push_back({"cup country", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER")});
    steps.push_back({"cup draw", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE")});
    steps.push_back({"tie or surface", DIK_RETURN, [] {
                         return OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() || !DrivenDialog().empty();
                     }});
    steps.push_back({"current tie", 0, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH"), [] {}, 300,
                     [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }});
    Down(steps, 2, "DAVISCUPCURRENTROUNDRESULTSTABLE", "SAVECUP");
    steps.push_back({"cup saved", DIK_RETURN, OnPage("MAINMENU", "CUP"),
                     [] { EXPECT_EQ(Shown("SAVENOTE"), "The cup is saved."); }});
    MainMenuMove(steps, "CUP", "TOURNAMENT");
    steps.push_back({"tournament chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    Down(steps, 2, "TOURNMENU", "STARTTOURN");
    steps.push_back({"tournament draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN")});
    steps.push_back({"save focused", DIK_RIGHT, OnPage("TOURNDRAWMENU", "SAVETOURN")});
    steps.push_back({"tournament saved", DIK_RETURN, OnPage("MAINMENU", "TOURNAMENT"),
                     [] { EXPECT_EQ(Shown("SAVENOTE"), "The tournament\nis saved."); }});
    Clubhouse(steps, "TOURNAMENT", "1", "AUS, R1.1");
    // The cup's save taken away while the game runs: the clubhouse counts
    // none and names none, not the cup of the visit before.
    auto removed = std::make_shared<Bytes>();
    steps.push_back({"cup save removed", 0, Always(), [cup, removed] {
                         *removed = FileBytes(cup);
                         std::filesystem::remove(cup);
                     }});
    Clubhouse(steps, "CLUB", "none", "(none)");
    ASSERT_EQ(DrivenWalk(game, steps), "");
    const Bytes savedCup = *removed, savedTournament = FileBytes(tournament);
    ASSERT_EQ(savedCup.size(), WORLD_GROUP_RECORD_SIZE);
    ASSERT_EQ(savedTournament.size(), TOURNAMENT_STATE_SIZE);

    // Each a new start over saves it cannot read, left as they were.
    std::mt19937 random(117);
    auto noise = [&random](size_t size) {
        Bytes bytes(size);
        for (unsigned char &b : bytes)
            b = (unsigned char)(random() & 0xFF);
        return bytes;
    };
    // Saves edited into a draw the game could never have written: the cup's
    // current tie moved on past the person's undecided tie, a country on both
    // sides of the person's tie; the person twice in the tournament's first
    // round, the final's round over the first round. And saves whose counts
    // the game could never reach: rubbers that do not add up, a rubber to
    // play with a score, a decided tie of three rubbers, a set no match ends
    // at; matches played past the round, winnings no round pays.
    auto edited = [](Bytes bytes, const std::function<void(Bytes &)> &edit) {
        edit(bytes);
        return bytes;
    };
    const int personsTie = savedCup[1];
    const size_t personsTieAt = 4 + 75 * (size_t)personsTie;
    // The person's side of its tie, and a computer's tie decided before it.
    const int h = savedCup[personsTieAt] == savedCup[0] ? 0 : 1, o = 1 - h;
    ASSERT_GT(personsTie, 0) << "the saved cup has a computer's tie decided before the person's";
    const size_t decidedAt = 4;
    const int decidedWinner = savedCup[decidedAt + 9] > savedCup[decidedAt + 8] ? 1 : 0;
    auto put32 = [](Bytes &b, size_t at, int32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + (size_t)i] = (unsigned char)((uint32_t)v >> (8 * i));
    };
    const size_t draw = 2920 + 124 * (size_t)savedTournament[1];
    const size_t otherMatch = savedTournament[draw + 4 * 6] & DRAW_COMPUTER ? 6 : 7;
    const struct {
        const char *m_What;
        Bytes m_Cup, m_Tournament;
        const char *m_CupLog, *m_TournamentLog; // the log's reason, null: not looked at
    } damaged[] = {
        {"random bytes", noise(savedCup.size()), noise(savedTournament.size()), nullptr, nullptr},
        {"cut to 500 bytes", Bytes(savedCup.begin(), savedCup.begin() + 500),
         Bytes(savedTournament.begin(), savedTournament.begin() + 500), nullptr, "is 500 bytes, not 4184"},
        {"the current tie past the person's, the person twice in the first round",
         edited(savedCup,
                [&](Bytes &b) {
                    b[1] = (unsigned char)(personsTie + 1);
                    b[2] = (unsigned char)WorldGroupRound(personsTie + 1);
                }),
         edited(savedTournament, [&](Bytes &b) { b[draw + 4 * otherMatch] = TOURNAMENT_HUMAN; }),
         "save refused, decided tie's rubbers", "saved tournament refused: first-round player"},
        {"a country against itself, the final's round over the first",
         edited(savedCup, [&](Bytes &b) { b[personsTieAt + 1] = b[personsTieAt]; }),
         edited(savedTournament, [](Bytes &b) { b[2] = 4; }), "save refused, first-round country",
         "saved tournament refused: round not the current match's"},
        // Counts the game never writes: the cup's rubbers won 3-0 to the
        // person with every rubber's sets against; 31 matches played.
        {"rubbers that do not add up, 31 matches played",
         edited(savedCup, [&](Bytes &b) { EditRubbersWonAgainstTheirSets(b, personsTieAt, h); }),
         edited(savedTournament, [&](Bytes &b) { put32(b, 4168, 31); }),
         "save refused, rubbers won not those its rubbers' sets give",
         "saved tournament refused: matches played not the person's matches decided"},
        {"a rubber to play with sets 99 and games 120, the person's winnings -1",
         edited(savedCup,
                [&](Bytes &b) {
                    b[personsTieAt + 10] = 99;
                    b[personsTieAt + 12] = 120;
                }),
         edited(savedTournament, [&](Bytes &b) { put32(b, 256, -1); }), "save refused, score of a rubber not played",
         "saved tournament refused: winnings not the prize of the rounds won"},
        {"a decided tie of three rubbers, a total no prizes add up to",
         edited(savedCup,
                [&](Bytes &b) {
                    b[decidedAt + 8 + decidedWinner] = 3;
                    b[decidedAt + 8 + 1 - decidedWinner] = 0;
                }),
         edited(savedTournament, [&](Bytes &b) { put32(b, 4 + 4 * 3, 12345); }), "save refused, decided tie's rubbers",
         "saved tournament refused: total winnings not a sum of prizes"},
        // The person's first rubber won 6-100 6-0; a match played before the person's first.
        {"a set of 6-100, a match played past the round",
         edited(savedCup,
                [&](Bytes &b) {
                    b[personsTieAt + 4] = 1;
                    b[personsTieAt + 8 + h] = 1;
                    b[personsTieAt + 10 + h] = 2;
                    b[personsTieAt + 12 + h] = b[personsTieAt + 14 + h] = 6;
                    b[personsTieAt + 12 + o] = 100;
                }),
         edited(savedTournament, [&](Bytes &b) { put32(b, 4168, 1); }),
         "save refused, rubber's sets and games no match ends at",
         "saved tournament refused: matches played not the person's matches decided"},
    };
    for (const auto &saves : damaged) {
        SCOPED_TRACE(saves.m_What);
        WriteBytes(cup, saves.m_Cup);
        WriteBytes(tournament, saves.m_Tournament);
        std::vector<SDrivenStep> again = ToMainMenu();
        RefusedLoads(again, "The saved cup\ncannot be read.", "The saved tournament\ncannot be read.");
        Clubhouse(again, "LOADTOURN", "none", "(none)");
        EXPECT_EQ(DrivenWalk(game, again), "");
        EXPECT_EQ(FileBytes(cup), saves.m_Cup);
        EXPECT_EQ(FileBytes(tournament), saves.m_Tournament);
        const std::string log = game.Log();
        for (const char *reason : {saves.m_CupLog, saves.m_TournamentLog})
            if (reason != nullptr)
                EXPECT_NE(log.find(reason), std::string::npos) << reason;
    }
    // A save that is there but cannot be opened as a file is a save that
    // cannot be read, not "no save"; it stays.
    const struct {
        const char *m_What;
        void (*m_Make)(const std::filesystem::path &path);
    } unopenable[] = {
        {"a folder", [](const std::filesystem::path &path) { std::filesystem::create_directory(path); }},
        {"a link to nothing",
         [](const std::filesystem::path &path) { std::filesystem::create_symlink("nowhere.sav", path); }},
    };
    for (const auto &there : unopenable) {
        SCOPED_TRACE(there.m_What);
        for (const std::filesystem::path &save : {cup, tournament}) {
            std::filesystem::remove(save);
            there.m_Make(save);
        }
        std::vector<SDrivenStep> again = ToMainMenu();
        RefusedLoads(again, "The saved cup\ncannot be read.", "The saved tournament\ncannot be read.");
        EXPECT_EQ(DrivenWalk(game, again), "");
        std::error_code ec;
        for (const std::filesystem::path &save : {cup, tournament})
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(save, ec))) << save << " stays";
    }
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
}

} // namespace
