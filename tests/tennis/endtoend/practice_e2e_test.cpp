// A practice played to its end as a person plays it: with the options set to
// the shortest match (one set of one game), the person serves ball after
// ball with the shot key alone (each next ball comes by itself), and once the
// practice's counted match is decided the court fades out to the main menu
// instead of stopping on a frozen frame.
#include "DrivenGame.h"

#include "GameState.h"
#include "MenuScriptHandler.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <strings.h>

namespace {

bool SameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
std::function<bool()> OnPage(const std::string &page, const std::string &focus = "")
{
    return [page, focus] { return SameName(DrivenPage(), page) && (focus.empty() || SameName(DrivenFocus(), focus)); };
}

TEST(PracticeEndToEnd, ADecidedPracticeFadesOutToTheMainMenu)
{
    CDrivenGame game;
    int balls = 0;
    bool wasInPlay = false;
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION"),
         [] {
             gc_MenuScriptHandler.SetVariableInt("SETSPERMATCH", 1);
             gc_MenuScriptHandler.SetVariableInt("GAMESPERSET", 1);
         }},
    };
    for (int i = 0; i < 3; i++)
        steps.push_back({"down to practice", DIK_DOWN, i < 2 ? std::function<bool()>([] { return true; })
                                                             : OnPage("MAINMENU", "PRACTICE")});
    steps.push_back({"practice", DIK_RETURN, OnPage("PracticeMenu", "COURTCHOICE")});
    steps.push_back({"practice play focused", DIK_DOWN, OnPage("PracticeMenu", "PLAY")});
    steps.push_back({"practice player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    steps.push_back({"practice court", DIK_RETURN, [] { return DrivenCourtOnScreen() && gc_GameState.IsPointInPlay(); },
                     [] { EXPECT_EQ(gc_GameState.GetGameMode(), 6); }, 1200});
    // The shot key serves now and then; every ball after the first comes by itself.
    steps.push_back({"practice decided and left", 0,
                     [&] {
                         const bool inPlay = gc_GameState.IsPointInPlay();
                         balls += inPlay && !wasInPlay ? 1 : 0;
                         wasInPlay = inPlay;
                         return !DrivenCourtOnScreen() && OnPage("MAINMENU")();
                     },
                     [] {}, 12000, nullptr, DIK_RETURN, 30});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    EXPECT_GE(balls, 3) << "the next balls came by themselves";
}

} // namespace
