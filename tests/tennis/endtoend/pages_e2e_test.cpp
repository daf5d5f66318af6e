// The pages a player reads, walked by key presses on the built archives: what
// each page names (the court, the roster's players, the cup's countries) is
// checked by the texts its objects hold, and the pages are saved as the
// docs' pictures in the build's test folder (menu-exhibition-court.png,
// menu-players.png, menu-cup-chooser.png, menu-cup-tie.png).
#include "DrivenGame.h"
#include "PageFit.h"
#include "TestOutput.h"

#include "MenuDefine.h"
#include "MenuList.h"
#include "MenuPage.h"
#include "MenuScriptHandler.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

// The text an object of the page shown now holds ("(none)" without the object).
std::string Text(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr;
    return found != nullptr && found->GetText() != nullptr ? found->GetText() : "(none)";
}

// The items of the page's player list, one a line.
std::string ListItems(const char *object)
{
    CMenuPage *page = gc_MenuScriptHandler.GetCurrentPage();
    auto *list = page != nullptr ? dynamic_cast<CMenuList *>(page->FindObject(object)) : nullptr;
    std::string items;
    for (int i = 0; list != nullptr && i < list->GetCount(); i++)
        items += std::string(list->GetItem(i).m_Text != nullptr ? list->GetItem(i).m_Text : "(none)") + "\n";
    return items;
}

TEST(PagesEndToEnd, ThePagesNameTheCourtThePlayersAndTheCountries)
{
    CDrivenGame game;
    CPageFit fit;
    game.SetEachFrame([&fit] { fit.NextFrame(); });
    const SDrivenFrame &frame = game.LastFrame();
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"),
         [&] { EXPECT_EQ(Text("PROMPT"), "Press Enter to start"); },
         120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE"),
         [&] {
             EXPECT_EQ(Text("COURTCHOICE"), "Court: Australia");
             EXPECT_EQ(Text("COURTINFOTEXT"), "Australia\nHard court");
         }},
        {"next court", DIK_RIGHT, [] { return DrivenInt("CHOSENCOURT") == 1; },
         [&] {
             EXPECT_EQ(Text("COURTCHOICE"), "Court: Brazil");
             EXPECT_EQ(Text("COURTINFOTEXT"), "Brazil\nHard court");
         }},
        {"exhibition at rest", 0, PageAtRest(game), [&] { frame.Save(Here("menu-exhibition-court.png")); }},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"), [] {}, 300},
        {"players shown", 0, [] { return true; },
         [&] {
             const std::string items = ListItems("PLAYERSUBMENU");
             EXPECT_EQ(items.substr(0, items.find('\n', items.find('\n') + 1) + 1), "1 - Ana Ferro\n2 - Ben Lund\n");
             EXPECT_EQ(std::count(items.begin(), items.end(), '\n'), 32);
             EXPECT_EQ(items.find("Player "), std::string::npos) << items;
             EXPECT_EQ(Text("STATNAME"), "Ana Ferro");
         },
         300},
        {"second player", DIK_DOWN, [] { return Text("STATNAME") == "Ben Lund"; },
         [&] {
             // The roster's home town, then its country.
             EXPECT_EQ(Text("STATCOUNTRY"), "Emu Crossing\n  Australia");
             frame.Save(Here("menu-players.png"));
         }},
        {"back", DIK_ESCAPE, OnPage("EXHIBITIONMENU")},
        {"main again", DIK_ESCAPE, OnPage("MAINMENU", "EXHIBITION")},
        {"cup focused", DIK_DOWN, OnPage("MAINMENU", "CUP")},
        {"cup country", DIK_RETURN, OnPage("DCCOUNTRYMENU", "CHOOSER"),
         [&] { EXPECT_EQ(Text("COUNTRYNAME"), "Australia"); }},
        {"next country", DIK_RIGHT, [] { return DrivenInt("DCCOUNTRY") == 1; },
         [&] {
             EXPECT_EQ(Text("COUNTRYNAME"), "Brazil");
             EXPECT_NE(Text("PLAYERINFOTEXT1").find("Name:"), std::string::npos) << Text("PLAYERINFOTEXT1");
             EXPECT_NE(Text("PLAYERINFOTEXT1").find(", Porto Serrano\n"), std::string::npos) << Text("PLAYERINFOTEXT1");
             EXPECT_NE(Text("PLAYERINFOTEXT2").find(", Vila Aurora\n"), std::string::npos) << Text("PLAYERINFOTEXT2");
         },
         120},
        // The docs' picture with the cup's news typed out.
        {"cup chooser at rest", 0, PageAtRest(game, 300), [&] { frame.Save(Here("menu-cup-chooser.png")); }, 400},
        {"cup draw", DIK_RETURN, OnPage("DCDRAWMENU", "PLAYTIE"),
         [&] { EXPECT_EQ(Text("HOMENOTE"), "(c) the home side,\nwho chooses the court"); }},
        {"tie", DIK_RETURN,
         [] { return OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH")() || !DrivenDialog().empty(); }},
        {"current tie", 0, OnPage("DAVISCUPCURRENTROUNDRESULTSTABLE", "PLAYMATCH"),
         [&] {
             EXPECT_EQ(Text("HEADING"), "Current tie");
             frame.Save(Here("menu-cup-tie.png"));
         },
         300, [] { return DrivenDialog().empty() ? 0 : DIK_RETURN; }},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << failed;
    EXPECT_GT(fit.JudgedFrames(), 0);
    EXPECT_EQ(fit.Faults(), "");
    // Every object the walk's keys went to has a text to name it by in the
    // menus' trace; "null!" there stands for an object whose text is missing.
    const std::string log = game.Log();
    const size_t missing = log.find("text: null!");
    EXPECT_EQ(missing, std::string::npos) << log.substr(log.rfind('\n', missing) + 1,
                                                        log.find('\n', missing) - log.rfind('\n', missing));
}

} // namespace
