// Practice, the arcade ladder and the exhibition's set-ups. Every match
// page ends at the shared player page (PLAYERSELECTMENU, in the exhibition
// script): the page that leads there sets GAMEMODE, the court screen's
// set-up call (MATCHLAYOUT) and the page cancel goes back to (PLAYERSBACK).
#include "ScriptsDemoModes.h"
#include "ScriptsDemoPages.h"

using namespace DemoPages;

namespace {

// The set-ups' names, by MATCHSETUP; the court screen's set-up is 10 + it.
const char *const kSetupNames[kDemoMatchSetups] = {
    "One person v computer", "Two people, singles", "Doubles, one person",  "Doubles, two partners",
    "Doubles, two rivals",   "Doubles, three people", "Doubles, four people",
};

// Practice: the court, then one player, then the court starts. The game's
// scored practice (mode 6): the person alone serves ball after ball, with
// the keys of a match; the pause menu leaves it.
void PracticePage(std::vector<std::string> &lines)
{
    lines.push_back("MENU PracticeMenu");
    Heading(lines, "PRACTICE");
    CourtChoice(lines, 160, "", "PLAY");
    Button(lines, "PLAY", "PLAY", 200, "COURTCHOICE", "BACK",
           {LeftFrom(1), "SET GAMEMODE 6", Format("SET MATCHLAYOUT %d", kDemoFirstLayoutCall), "SET PLAYERSBACK PRACTICEMENU",
            "GOTOMENU PLAYERSELECTMENU"});
    Button(lines, "BACK", "BACK", 240, "PLAY", "", {"GOTOMENU MAINMENU"});
    lines.insert(lines.end(), {" ONMENUENTER", "  SET GAMEMODE 6", "  SET COURTNAME COURTNAMES[CHOSENCOURT]"});
    for (const std::string &line : CourtChoiceText())
        lines.push_back("  " + line);
    for (const std::string &line : FocusAgain("COURTCHOICE", {"PLAY"}))
        lines.push_back("  " + line);
    lines.insert(lines.end(), {" END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END", "END"});
}

// The arcade ladder: singles against the computer, or two people on one
// side in doubles. The game picks the opponents and the five rounds' courts;
// the court screen ends the choice after the people's own players.
void ArcadePage(std::vector<std::string> &lines)
{
    lines.push_back("MENU ARCADEMENU");
    Heading(lines, "ARCADE");
    // The main menu says afterwards how the ladder ended (SAVEDWHAT 4): the
    // game sets the caption's variable at the end of each decided match.
    const std::vector<std::string> start = {"SET GAMEMODE 3", "SET ARCADEROUND 1", "SET PLAYERSBACK ARCADEMENU",
                                            "SET SAVEDWHAT 4"};
    std::vector<std::string> singles = start, doubles = start;
    singles.insert(singles.begin(), LeftFrom(0));
    doubles.insert(doubles.begin(), LeftFrom(1));
    singles.insert(singles.end(), {"SET ARCADEMODE 0", Format("SET MATCHLAYOUT %d", kDemoFirstLayoutCall),
                                   "GOTOMENU PLAYERSELECTMENU"});
    doubles.insert(doubles.end(), {"SET ARCADEMODE 1", Format("SET MATCHLAYOUT %d", kDemoFirstLayoutCall + 3),
                                   "GOTOMENU PLAYERSELECTMENU"});
    Button(lines, "ARCADESINGLES", "ARCADESINGLES", 160, "", "ARCADEDOUBLES", singles);
    Button(lines, "ARCADEDOUBLES", "ARCADEDOUBLES", 200, "ARCADESINGLES", "BACK", doubles);
    Button(lines, "BACK", "BACK", 240, "ARCADEDOUBLES", "", {"GOTOMENU MAINMENU"});
    lines.insert(lines.end(), {" ONMENUENTER", "  SET SAVEDWHAT 0"});
    for (const std::string &line : FocusAgain("ARCADESINGLES", {"ARCADEDOUBLES"}))
        lines.push_back("  " + line);
    lines.insert(lines.end(), {" END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END", "END"});
}

// What the game shows while a round's court loads: the round and its court.
void ArcadeLoadingPage(std::vector<std::string> &lines, const char *page)
{
    lines.push_back(std::string("MENU ") + page);
    Heading(lines, "ARCADE");
    Label(lines, "ROUNDWORD", 200, 160, "ROUND");
    Label(lines, "ROUNDNUMBER", 320, 160);
    Label(lines, "ROUNDCOURT", 200, 200);
    // Each round starts undecided for the main menu's note of the ladder.
    lines.insert(lines.end(), {" ONMENUENTER", "  SETTEXT ROUNDNUMBER ARCADEROUND", "  SETTEXT ROUNDCOURT COURTNAME",
                               "  SET ARCADEWINNERPLAYER1CAPTION -1", " END", "END"});
}

} // namespace

std::vector<std::string> MatchSetupText()
{
    std::vector<std::string> lines;
    for (int n = 0; n < kDemoMatchSetups; n++)
        lines.insert(lines.end(), {Format("IF MATCHSETUP == %d", n), Format(" SETTEXT SETUP SETUP%d", n), "ENDIF"});
    // The third and fourth people play on the first and second pad: a set-up
    // with more people than pads (the keyboard counts as two) says so. The
    // match still starts; a person without a pad cannot move.
    lines.insert(lines.end(), {"GETTOTALPADS PADCOUNT", "SETNOTVISIBLE PADNOTE", "IF MATCHSETUP == 5",
                               " IF PADCOUNT < 3", "  SETTEXT PADNOTE PADSNONE3", "  SETVISIBLE PADNOTE", " ENDIF",
                               "ENDIF", "IF MATCHSETUP == 6", " IF PADCOUNT == 2", "  SETTEXT PADNOTE PADSNONE4",
                               "  SETVISIBLE PADNOTE", " ENDIF", " IF PADCOUNT == 3", "  SETTEXT PADNOTE PADSONE4",
                               "  SETVISIBLE PADNOTE", " ENDIF", "ENDIF"});
    return lines;
}

void MatchSetupChoice(std::vector<std::string> &lines, int y, const std::string &up, const std::string &down)
{
    // As wide as the court's bar above it, clear of the court's picture at x 470.
    ButtonAt(lines, "SETUP", "SETUP0", 160, y, 280, 28, up, down, {"ACTIVATE " + down}, true);
    Stepper(lines, "MATCHSETUP", 1, 0, kDemoMatchSetups - 1, true, MatchSetupText());
    lines.push_back(" END");
    // Under the page's buttons: the people a set-up has that no pad is there for.
    lines.insert(lines.end(), {" OBJECT NOTE PADNOTE", Format("  POSWH 160 %d 280 44", y + 160),
                               "  COLOR 255 120 80 255", "  FONT 2 0", "  NOTVISIBLE", " END"});
}

std::vector<std::string> DemoModesScript()
{
    std::vector<std::string> lines;
    PracticePage(lines);
    ArcadePage(lines);
    ArcadeLoadingPage(lines, "ARCADMENUSINGLES");
    ArcadeLoadingPage(lines, "ARCADEMENUDOUBLES");
    return lines;
}

std::vector<std::string> DemoModesStrings()
{
    std::vector<std::string> words = {
        "SDEFINE PRACTICE \"Practice\"",
        "SDEFINE ARCADE \"Arcade\"",
        "SDEFINE ARCADESINGLES \"Singles ladder\"",
        "SDEFINE ARCADEDOUBLES \"Doubles ladder, two people\"",
        "SDEFINE ROUND \"Round\"",
        "SDEFINE OPTIONS \"Options\"",
        "SDEFINE CONTROLS \"Controls\"",
        "SDEFINE OPTSFX \"Effects volume\"",
        "SDEFINE OPTMUSIC \"Music volume\"",
        "SDEFINE OPTSPEECH \"Speech volume\"",
        "SDEFINE OPTCROWD \"Crowd volume\"",
        "SDEFINE OPTCOMMENTARY \"Commentary volume\"",
        "SDEFINE OPTSETS \"Sets\"",
        "SDEFINE OPTGAMES \"Games per set\"",
        "SDEFINE OPTTIEBREAK \"Tie-break\"",
        "SDEFINE OPTSPEED \"Game speed\"",
        "SDEFINE OPTON \"On\"",
        "SDEFINE OPTOFF \"Off\"",
        "SDEFINE SAVESETTINGS \"Save\"",
        "SDEFINE KEYLEFT \"Left\"",
        "SDEFINE KEYRIGHT \"Right\"",
        "SDEFINE KEYUP \"Up\"",
        "SDEFINE KEYDOWN \"Down\"",
        "SDEFINE KEYSHOT \"Shot\"",
        "SDEFINE KEYLOB \"Lob\"",
        "SDEFINE KEYTOPSPIN \"Top spin\"",
        "SDEFINE KEYSLICE \"Slice\"",
        "SDEFINE PRESSKEY \"Press a key\"",
        "SDEFINE KEYCAMERA \"Change camera\"",
        "SDEFINE KEYPAUSE \"Pause\"",
        "SDEFINE PADSNONE3 \"Person 3 plays on a pad,\\nand no pad is connected\"",
        "SDEFINE PADSNONE4 \"Persons 3 and 4 play on pads,\\nand no pad is connected\"",
        "SDEFINE PADSONE4 \"Persons 3 and 4 play on pads,\\nand only one is connected\"",
        "SDEFINE SKIPNOTE \"Space: next point. Space, arrows, Tab, F1: skip a replay or close-up\"",
        "SDEFINE PADSETTINGS \"Pad settings\"",
        "SDEFINE VIBRATION \"Vibration\"",
        "SDEFINE KEEP \"Keep\"",
    };
    for (int n = 0; n < kDemoMatchSetups; n++)
        words.push_back(Format("SDEFINE SETUP%d \"%s\"", n, kSetupNames[n]));
    return words;
}

std::vector<std::string> DemoModesGlobals()
{
    return {
        "// The match pages' choices: the set-up, the court screen's call for it",
        "// and the page the player page goes back to",
        "INT MATCHSETUP", "INT MATCHLAYOUT", Format("SET MATCHLAYOUT %d", kDemoFirstLayoutCall),
        "STRING PLAYERSBACK", "SET PLAYERSBACK EXHIBITIONMENU",
        "// The controls page: the binding set (GETKEY 256 to 259) and the control being bound",
        "INT BINDSET", "SET BINDSET 256", "INT BINDCONTROL",
    };
}
