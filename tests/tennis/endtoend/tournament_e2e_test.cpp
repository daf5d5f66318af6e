// The 32-player tournament walked by key presses on the built archives: the
// chooser names the tournament's prize fund and surface and takes the
// person's player, the draw lights the person's first-round match, the match
// is played to its end on the tournament's court, the draw records it on the
// way back, the tournament is saved, a new one replaces it, and loading brings
// the saved one back. The draw is saved as tournament-draw.png in the build's test folder.
// A player renamed in the name editor is named so on the draw.
#include "DrivenGame.h"
#include "FileBytes.h"
#include "TestOutput.h"

#include "CustomNameEditor.h"
#include "GameState.h"

#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "Tournament.h"
#include "TournamentScreens.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

std::string Text(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

// The match of the current tournament's draw the person plays in this round, -1 for none.
int PersonMatch(int first, int last)
{
    for (int m = first; m <= last; m++) {
        const uint8_t *record = gc_Tournament.GetMatchRecord(m);
        for (int side = 0; side < 2; side++)
            if (record[2 * side] != DRAW_EMPTY && !(record[2 * side] & DRAW_COMPUTER))
                return m;
    }
    return -1;
}

// The names of the player on court in a slot (0 the person's) and of a roster player.
std::string CourtPlayer(int slot)
{
    auto *match = dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match());
    CPlayer *player = match != nullptr ? match->GetPlayer(slot) : nullptr;
    return player != nullptr && player->GetInfo() != nullptr ? player->GetInfo()->m_Name : "(none)";
}
std::string RosterName(int index)
{
    const CPlayerInfo *info = GetTennisApp()->GetPlayerInfo(index);
    return info != nullptr ? info->m_Name : "(none)";
}

std::vector<unsigned char> Block()
{
    std::vector<unsigned char> block(TOURNAMENT_STATE_SIZE);
    WriteTournamentState(gc_Tournament.GetState(), block.data());
    return block;
}

TEST(TournamentEndToEnd, ChosenPlayedRecordedSavedAndLoaded)
{
    ResetTournamentScreens();
    CDrivenGame game;
    game.SetPixelsEvery(30);  // whole matches: the court is rasterised every half second and at each look
    const SDrivenFrame &frame = game.LastFrame();
    auto courtFrom = std::make_shared<size_t>(0);
    int firstMatch = -1, opponent = -1;
    bool matchOver = false, personWon = false;
    std::vector<unsigned char> saved;
    // What each player had banked before this tournament: the totals carry
    // over from the tournaments played earlier in the same program.
    std::vector<int32_t> totalsBefore;
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
    Down(steps, 8, "MAINMENU", "TOURNAMENT");
    const std::vector<SDrivenStep> chooser = {
        {"chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE"),
         [] {
             EXPECT_EQ(DrivenInt("GAMEMODE"), 4);
             EXPECT_EQ(Text("TOURNCHOICE"), "Harbour Open");
             EXPECT_EQ(Text("TOURNFUND"), "Prize fund: $250000");
             EXPECT_EQ(Text("TOURNSURFACE"), "Surface: Hard");
         }},
        // The second tournament, on the second court (BRAZIL, hard) ...
        {"next tournament", DIK_RIGHT, [] { return DrivenInt("TOURNID") == 1; },
         [] {
             EXPECT_EQ(Text("TOURNCHOICE"), "Sunset Cup");
             EXPECT_EQ(Text("TOURNFUND"), "Prize fund: $300000");
         }},
        {"player focused", DIK_DOWN, OnPage("TOURNMENU", "PLAYERCHOICE")},
        // ... played as the roster's third player.
        {"player chosen", DIK_RIGHT, [] { return DrivenInt("TOURNPLAYER") == 1; }},
        {"another player", DIK_RIGHT, [] { return DrivenInt("TOURNPLAYER") == 2; },
         [] { EXPECT_EQ(Text("PLAYERCHOICE"), "3 - Cleo Moreau"); }},
        {"chooser at rest", 0, PageAtRest(game),
         [&] {
             game.CaptureFrame();
             frame.Save(Here("menu-tournament-chooser.png"));
         }},
        {"start focused", DIK_DOWN, OnPage("TOURNMENU", "STARTTOURN")},
        {"draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"),
         [&] {
             EXPECT_EQ(gc_Tournament.GetState().m_Tournament, 1);
             EXPECT_EQ(gc_Tournament.GetPersonPlayer(), 2);
             const auto &totals = gc_Tournament.GetState().m_TotalWinnings;
             totalsBefore.assign(std::begin(totals), std::end(totals));
             firstMatch = PersonMatch(0, 15);
             ASSERT_GT(firstMatch, 0) << "the person never plays the first match";
             EXPECT_EQ(gc_Tournament.GetTournamentMatchNumber(), firstMatch);
             EXPECT_TRUE(gc_Tournament.IsPersonToPlay());
             const uint8_t *record = gc_Tournament.GetMatchRecord(firstMatch);
             const int person = record[0] & DRAW_COMPUTER ? 1 : 0;
             opponent = gc_Tournament.RosterOf(record[2 * (1 - person)] & DRAW_INDEX);
             // The computer's matches before the person's are decided, the later ones not yet.
             for (int m = 0; m < firstMatch; m++) {
                 const uint8_t *before = gc_Tournament.GetMatchRecord(m);
                 EXPECT_TRUE((before[0] & DRAW_WINNER) || (before[2] & DRAW_WINNER)) << "match " << m;
             }
             EXPECT_EQ(Text("TOURNTITLE"), "Sunset Cup: First round ");
             EXPECT_EQ(Text("TOURNSTATUS"), "Your match is lit: Play starts it.  Prize money: $0");
             // The person's line carries the chosen player's short name.
             EXPECT_STREQ(gc_Tournament.GetState().m_LineNames[firstMatch][person], "Moreau");
             game.CaptureFrame();
             frame.Save(Here("tournament-draw.png"));
         }},
        {"play chosen", 0, [] { return true; }, [&game, courtFrom] { *courtFrom = game.FrameTimes().size(); }},
        {"on court", DIK_RETURN,
         [&game, courtFrom] {
             int court = 0;
             for (size_t i = *courtFrom; i < game.FrameTimes().size(); i++)
                 court += game.FrameTimes()[i].m_Court ? 1 : 0;
             return court >= 120 && DrivenCourtOnScreen();
         },
         [&] {
             EXPECT_EQ(DrivenInt("GAMEMODE"), 4);
             EXPECT_EQ(DrivenString("COURTNAME"), "BRAZIL");
             EXPECT_EQ(CourtPlayer(0), "Cleo Moreau") << "the person plays as the chosen player";
             EXPECT_EQ(CourtPlayer(1), RosterName(opponent));
             EXPECT_NE(opponent, 2);
         },
         3000},
        // The match is played to its end (the action button starts each point
        // and skips what comes between); the court is left by itself and the
        // draw records the result: a winner goes on, a loser is out and the
        // computer plays the tournament to its end.
        {"match played and left", 0,
         [&] {
             if (DrivenCourtOnScreen() && gc_GameState.GetScore().IsMatchOver())
                 matchOver = true;
             return !DrivenCourtOnScreen() && OnPage("TOURNDRAWMENU", "PLAYTOURN")();
         },
         [&] {
             EXPECT_TRUE(matchOver) << "the court was left before the match was decided";
             const uint8_t *record = gc_Tournament.GetMatchRecord(firstMatch);
             const int person = record[0] & DRAW_COMPUTER ? 1 : 0;
             personWon = (record[2 * person] & DRAW_WINNER) != 0;
             EXPECT_NE(personWon, (record[2 * (1 - person)] & DRAW_WINNER) != 0) << "one side won";
             EXPECT_EQ(personWon, gc_GameState.GetWinningTeam() == 0);
             EXPECT_EQ(gc_Tournament.GetState().m_MatchesPlayed, 1);
             EXPECT_EQ(DrivenInt("CAREERMENU"), 0);
             if (personWon) {
                 EXPECT_TRUE(gc_Tournament.IsPersonToPlay());
                 EXPECT_EQ(PersonMatch(16, 23), gc_Tournament.GetTournamentMatchNumber());
                 EXPECT_EQ(Text("TOURNSTATUS"), "Your match is lit: Play starts it.  Prize money: $3000");
                 return;
             }
             EXPECT_TRUE(gc_Tournament.IsFinished());
             EXPECT_EQ(Text("TOURNSTATUS"), "You are out of the tournament.  Prize money: $0");
             // The winner of the final adds half of the fund to what he had banked.
             const uint8_t *final = gc_Tournament.GetMatchRecord(TOURNAMENT_FINAL);
             const int winner = (final[0] & DRAW_WINNER ? final[0] : final[2]) & DRAW_INDEX;
             ASSERT_EQ(totalsBefore.size(), (size_t)TOURNAMENT_PLAYERS);
             const auto &totals = gc_Tournament.GetState().m_TotalWinnings;
             EXPECT_EQ(totals[winner] - totalsBefore[winner], 150000);
         },
         12000, nullptr, DIK_SPACE, 30},
        {"save focused", DIK_RIGHT, OnPage("TOURNDRAWMENU", "SAVETOURN")},
        {"saved", DIK_RETURN, OnPage("MAINMENU", "TOURNAMENT"),
         [&] {
             EXPECT_EQ(DrivenInt("SAVERESULT"), 1);
             saved = FileBytes(game.Folder() / "Saves/tournament1.sav");
             ASSERT_EQ(saved.size(), TOURNAMENT_STATE_SIZE);
             EXPECT_EQ(saved[3], firstMatch) << "saved just after the person's match";
         }},
    };
    steps.insert(steps.end(), chooser.begin(), chooser.end());
    // A new tournament replaces the one in memory ...
    steps.push_back({"chooser again", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    steps.push_back({"third tournament", DIK_RIGHT, [] { return DrivenInt("TOURNID") == 2; }});
    steps.push_back({"start again", DIK_DOWN, OnPage("TOURNMENU", "PLAYERCHOICE")});
    steps.push_back({"start focused again", DIK_DOWN, OnPage("TOURNMENU", "STARTTOURN")});
    steps.push_back({"new draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"),
                     [] { EXPECT_EQ(gc_Tournament.GetState().m_Tournament, 2); }});
    steps.push_back({"main menu from the draw", DIK_ESCAPE, OnPage("MAINMENU", "TOURNAMENT")});
    // ... and loading brings back the saved one, moved on past the person's match.
    MainMenuMove(steps, "TOURNAMENT", "LOADTOURN");
    steps.push_back({"loaded", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"), [&] {
                         EXPECT_EQ(DrivenInt("SAVERESULT"), 1);
                         ASSERT_EQ(saved.size(), TOURNAMENT_STATE_SIZE);
                         const std::vector<unsigned char> now = Block();
                         EXPECT_EQ(now[1], 1) << "the saved tournament";
                         EXPECT_EQ(gc_Tournament.GetPersonPlayer(), 2);
                         EXPECT_EQ(gc_Tournament.GetState().m_MatchesPlayed, 1);
                         EXPECT_EQ(gc_Tournament.IsFinished(), !personWon);
                         // The first round as saved: the draw of tournament 1 up to the person's match.
                         const size_t draw = 2920 + 124 * 1;
                         EXPECT_TRUE(std::equal(saved.begin() + (long)draw, saved.begin() + (long)draw + 4 * (firstMatch + 1),
                                                now.begin() + (long)draw));
                         EXPECT_EQ(DrivenInt("COURTID"), 1);
                     }});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    std::ostringstream pages;
    for (const std::string &page : game.Pages())
        pages << " " << page;
    if (!failed.empty() && game.LastFrame().Save(Here("tournament-e2e-last-frame.png")))
        pages << "\nlast frame saved as tournament-e2e-last-frame.png";
    EXPECT_EQ(failed, "") << "pages:" << pages.str();
}

} // namespace

namespace {

CMenuComponent *PageObject(const char *name)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    return page != nullptr ? page->FindObject(name) : nullptr;
}
CCustomNameEditor *Editor() { return dynamic_cast<CCustomNameEditor *>(PageObject("EDITOR")); }
std::string EditorText() { return Editor() != nullptr && Editor()->GetText() != nullptr ? Editor()->GetText() : ""; }

// The ninth player renamed "A" in the name editor, then a tournament played
// as that player: the draw's line of the person's match shows "A", as the
// chooser does, not the roster's old short name.
TEST(TournamentEndToEnd, AnEditedNameIsTheNameTheDrawShows)
{
    ResetTournamentScreens();
    CDrivenGame game;
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    MainMenuMove(steps, "EXHIBITION", "EDITNAME");
    steps.push_back({"name editor", DIK_RETURN, OnPage("NAMEEDITMENU", "PLAYERSUBMENU")});
    for (int row = 1; row <= 8; row++)
        steps.push_back({"player list down", DIK_DOWN, [row] {
                             auto *list = dynamic_cast<CMenuList *>(PageObject("PLAYERSUBMENU"));
                             return list != nullptr && list->GetSelection() == row;
                         }});
    steps.push_back({"ninth player chosen", DIK_RETURN,
                     [] { return OnPage("NAMEEDITMENU", "EDITOR")() && Editor()->GetEditedPlayer() == 8; }});
    steps.push_back({"cleared", DIK_RETURN, [] { return EditorText().empty(); }});
    for (int key : {69, 70, 71, 0})
        steps.push_back({"to A", DIK_RIGHT, [key] { return Editor()->GetKeyCursor() == key; }});
    steps.push_back({"A typed", DIK_RETURN, [] { return EditorText() == "A"; }});
    for (int key : {71, 70, 69})
        steps.push_back({"to done", DIK_LEFT, [key] { return Editor()->GetKeyCursor() == key; }});
    steps.push_back({"done", DIK_RETURN, OnPage("NAMEEDITMENU", "PLAYERSUBMENU"),
                     [] { EXPECT_EQ(RosterName(8), "A"); }});
    steps.push_back({"name editor left", DIK_ESCAPE, OnPage("MAINMENU", "EDITNAME")});
    MainMenuMove(steps, "EDITNAME", "TOURNAMENT");
    steps.push_back({"chooser", DIK_RETURN, OnPage("TOURNMENU", "TOURNCHOICE")});
    steps.push_back({"player focused", DIK_DOWN, OnPage("TOURNMENU", "PLAYERCHOICE")});
    SetValue(steps, "TOURNPLAYER", 8, 8);
    steps.back().m_Check = [] { EXPECT_EQ(Text("PLAYERCHOICE"), "9 - A"); };
    steps.push_back({"start focused", DIK_DOWN, OnPage("TOURNMENU", "STARTTOURN")});
    steps.push_back({"draw", DIK_RETURN, OnPage("TOURNDRAWMENU", "PLAYTOURN"), [] {
                         const int match = PersonMatch(0, 15);
                         ASSERT_GE(match, 0);
                         const int person = gc_Tournament.GetMatchRecord(match)[0] & DRAW_COMPUTER ? 1 : 0;
                         EXPECT_STREQ(gc_Tournament.GetState().m_LineNames[match][person], "A");
                     }});
    EXPECT_EQ(DrivenWalk(game, steps), "");
}

} // namespace
