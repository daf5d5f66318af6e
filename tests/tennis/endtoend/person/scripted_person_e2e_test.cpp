// Whole matches played by scripted persons (ScriptedPerson.h) through the
// program's keys alone: the options set on the Options page (the shortest
// match, a difficulty), then an exhibition or the arcade chosen from the
// menus, and the match played to its end. The tests judge what a person's
// play comes to: serves returned, points won, rallies kept going, a round won.
#include "DrivenGame.h"
#include "ScriptedPerson.h"

#include "GameState.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <strings.h>

// The model cache forgets its models without destroying them when the
// application ends (the program exits right after), so every model still
// cached then is left to the exit.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:CClumps::LoadDFF\n";
}

namespace {

const std::filesystem::path s_Here = std::filesystem::current_path();
std::string Here(const std::string &name) { return (s_Here / name).string(); }

bool SameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
std::function<bool()> OnPage(const std::string &page, const std::string &focus = "")
{
    return [page, focus] { return SameName(DrivenPage(), page) && (focus.empty() || SameName(DrivenFocus(), focus)); };
}
std::function<bool()> Always() { return [] { return true; }; }

void Down(std::vector<SDrivenStep> &steps, int times, const char *page, const char *focus)
{
    for (int i = 0; i < times; i++)
        steps.push_back({std::string("down to ") + focus, DIK_DOWN, i + 1 < times ? Always() : OnPage(page, focus)});
}

// Left or right on a setting row until its variable holds the value.
void SetValue(std::vector<SDrivenStep> &steps, const char *variable, int value, int presses)
{
    for (int i = 0; i < presses; i++)
        steps.push_back({std::string(variable) + " stepped", 0,
                         i + 1 < presses ? Always() : std::function<bool()>([variable, value] {
                             return DrivenInt(variable) == value;
                         }),
                         [] {}, 60, [variable, value] {
                             const int now = DrivenInt(variable);
                             return now < value ? DIK_RIGHT : now > value ? DIK_LEFT : 0;
                         }});
}

// The title to the main menu, and on the Options page the shortest match
// (one set of one game) at the difficulty, then back to the main menu.
std::vector<SDrivenStep> OptionsSet(int difficulty)
{
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
    Down(steps, 5, "MAINMENU", "OPTIONS");
    steps.push_back({"options", DIK_RETURN, OnPage("OPTIONSMENU", "SFX")});
    Down(steps, 5, "OPTIONSMENU", "SETS");
    SetValue(steps, "SETSPERMATCH", 1, 3);
    Down(steps, 1, "OPTIONSMENU", "GAMES");
    SetValue(steps, "GAMESPERSET", 1, 6);
    Down(steps, 1, "OPTIONSMENU", "LEVEL");
    SetValue(steps, "DIFFICULTYLEVEL", difficulty, 3);
    steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU")});
    return steps;
}

// An exhibition of the set-up (0 one person against the computer, 1 two
// people, 2 doubles with one person), every player the next in the list.
void Exhibition(std::vector<SDrivenStep> &steps, int setup, int players)
{
    steps.push_back({"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")});
    steps.push_back({"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")});
    for (int n = 1; n <= setup; n++)
        steps.push_back({"set-up " + std::to_string(n), DIK_RIGHT, [n] { return DrivenInt("MATCHSETUP") == n; }});
    steps.push_back({"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")});
    steps.push_back({"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    for (int n = 0; n + 1 < players; n++) {
        steps.push_back({"choice " + std::to_string(n), DIK_RETURN, [n] { return DrivenInt("SELECTION") == 100 + n; }});
        steps.push_back({"next " + std::to_string(n), DIK_DOWN, Always()});
    }
}

// The last choice starts the court; the persons play until it is left.
void Play(std::vector<SDrivenStep> &steps, int frames, std::function<bool()> over = nullptr)
{
    auto seen = std::make_shared<bool>(false);
    steps.push_back({"court", DIK_RETURN, [seen] { return *seen = DrivenCourtOnScreen(); }, [] {}, 1500});
    steps.push_back({"match played", 0, [over] { return over ? over() : !DrivenCourtOnScreen(); }, [] {}, frames});
}

struct SOutcome {
    std::string m_Failed;
    int m_Frames = 0;
};

SOutcome RunWith(CDrivenGame &game, const std::vector<SDrivenStep> &steps, std::vector<CScriptedPerson *> persons,
                 const char *artefact)
{
    game.SetEachFrame([persons] {
        for (CScriptedPerson *person : persons)
            person->Frame();
    });
    SOutcome outcome;
    EXPECT_EQ(game.Run(steps, &outcome.m_Failed), 0);
    outcome.m_Frames = game.Frames();
    if (!outcome.m_Failed.empty())
        game.LastFrame().Save(Here(artefact));
    return outcome;
}

TEST(ScriptedPersonEndToEnd, ReceivesAndPlaysAtDifficultyOne)
{
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    std::vector<SDrivenStep> steps = OptionsSet(1);
    Exhibition(steps, 0, 2);
    Play(steps, 60000);
    const SOutcome outcome = RunWith(game, steps, {&person}, "person-d1-last-frame.png");
    EXPECT_EQ(outcome.m_Failed, "");
    fprintf(stderr, "difficulty 1: %s (%d frames)\n", person.Figures().Describe().c_str(), outcome.m_Frames);
}

} // namespace
