// The 32-player tournament's pages: the chooser (which of the ten
// tournaments, with its prize fund and surface, and which roster player the
// person plays as) and the draw (the 31 matches in two halves meeting in the
// final at the middle, the person's match lit; Play, Save, Back). Loading
// goes from the main menu straight to the draw. The tournament's own
// components (CUSTOMTOURNAMENTCHOOSER, CUSTOMTOURNAMENTDRAW) do the work;
// the pages only hand them the choices and call them.
#include "ScriptsDemoModes.h"
#include "ScriptsDemoPages.h"
#include "ScriptsDemo.h"

using namespace DemoPages;

namespace {

constexpr int kTournaments = 10;

// The tournaments' names and prize funds, by tournament (= court) number.
const char *const kTournamentNames[kTournaments] = {
    "Harbour Open",    "Sunset Cup",   "Blossom Open", "Adriatic Classic", "Bohemia Trophy",
    "Riviera Open",    "Rhine Masters", "Thames Trophy", "Tiber Open",      "Savanna Masters",
};
const int kPrizeFunds[kTournaments] = {250000, 300000, 350000, 400000, 450000,
                                       500000, 600000, 750000, 900000, 1000000};

// The bracket: match m's column (0 to 8, the final in column 4) and its place
// in the column, and the round whose spacing it takes (the final the semi
// finals').
void BracketPlace(int m, int *column, int *index, int *round)
{
    struct SRange {
        int m_First, m_Column, m_Round;
    };
    static const SRange kRanges[] = {{0, 0, 0},  {8, 8, 0},  {16, 1, 1}, {20, 7, 1}, {24, 2, 2},
                                     {26, 6, 2}, {28, 3, 3}, {29, 5, 3}, {30, 4, 3}};
    const SRange *range = &kRanges[0];
    for (const SRange &r : kRanges)
        if (m >= r.m_First)
            range = &r;
    *column = range->m_Column;
    *index = m - range->m_First;
    *round = range->m_Round;
}

std::vector<std::string> TournamentText()
{
    std::vector<std::string> lines;
    for (int t = 0; t < kTournaments; t++)
        lines.insert(lines.end(),
                     {Format("IF TOURNID == %d", t), Format(" SETTEXT TOURNCHOICE TOURNNAME%d", t + 1), "ENDIF"});
    lines.push_back("CALL CHOOSER 0");
    return lines;
}

// The chosen player's name and portrait (by the screens' picture table, as
// the court screen shows it).
std::vector<std::string> PlayerText()
{
    std::vector<std::string> lines;
    for (int p = 0; p < 32; p++)
        lines.insert(lines.end(), {Format("IF TOURNPLAYER == %d", p), Format(" SETTEXT PLAYERCHOICE PLAYERNAME%d", p + 1),
                                   Format(" SETIMAGE PLAYERPIC player%d", DemoPictureNumber(p)), "ENDIF"});
    return lines;
}

// A label of the given width in the buttons' font.
void WideLabel(std::vector<std::string> &lines, const std::string &name, int x, int y, int w)
{
    lines.insert(lines.end(), {" OBJECT LABEL " + name, Format("  POSWH %d ", x) + Format("%d ", y) + Format("%d 24", w),
                               "  COLOR 255 255 255 255", "  FONT 2 0", " END"});
}

void ChooserPage(std::vector<std::string> &lines)
{
    lines.push_back("MENU TOURNMENU");
    Heading(lines, "TOURNAMENT");
    lines.insert(lines.end(), {" OBJECT CUSTOMTOURNAMENTCHOOSER CHOOSER", " END"});
    ButtonAt(lines, "TOURNCHOICE", "TOURNNAME1", 160, 120, 280, 28, "", "PLAYERCHOICE", {"ACTIVATE PLAYERCHOICE"}, true);
    Stepper(lines, "TOURNID", 1, 0, kTournaments - 1, true, TournamentText());
    lines.push_back(" END");
    ButtonAt(lines, "PLAYERCHOICE", "PLAYERNAME1", 160, 160, 280, 28, "TOURNCHOICE", "STARTTOURN",
             {"ACTIVATE STARTTOURN"}, true);
    Stepper(lines, "TOURNPLAYER", 1, 0, 31, true, PlayerText());
    lines.push_back(" END");
    ButtonAt(lines, "STARTTOURN", "TOURNSTART", 160, 200, 280, 28, "PLAYERCHOICE", "BACK",
             {"CALL CHOOSER 1", "GOTOMENU TOURNDRAWMENU"});
    ButtonAt(lines, "BACK", "BACK", 160, 240, 280, 28, "STARTTOURN", "", {"GOTOMENU MAINMENU"});
    WideLabel(lines, "TOURNFUND", 160, 290, 300);
    WideLabel(lines, "TOURNSURFACE", 160, 314, 300);
    Label(lines, "TOURNHELP", 160, 350, "TOURNHELP");
    lines.insert(lines.end(), {" OBJECT PICTURE PLAYERPIC", "  IMAGE player1", "  TEXCOORDS 0 0 65 65",
                               "  POSWH 470 120 128 128", "  COLOR 255 255 255 255", " END", " ONMENUENTER"});
    for (const std::string &line : TournamentText())
        lines.push_back("  " + line);
    for (const std::string &line : PlayerText())
        lines.push_back("  " + line);
    lines.insert(lines.end(), {"  ACTIVATE TOURNCHOICE", " END", " ONMENUCNTRLCANCEL", "  GOTOMENU MAINMENU", " END",
                               "END"});
}

// A button of the draw's bottom row: left and right walk the row (nothing
// to focus lies above it or below).
void RowButton(std::vector<std::string> &lines, const std::string &name, const std::string &text, int x,
               const std::string &before, const std::string &after, const std::vector<std::string> &select)
{
    ButtonAt(lines, name, text, x, 416, 180, 28, "", "", select, true);
    if (!before.empty())
        lines.insert(lines.end(), {"  ONLEFT", "   ACTIVATE " + before, "  END"});
    if (!after.empty())
        lines.insert(lines.end(), {"  ONRIGHT", "   ACTIVATE " + after, "  END"});
    lines.push_back(" END");
}

void DrawPage(std::vector<std::string> &lines)
{
    lines.push_back("MENU TOURNDRAWMENU");
    WideLabel(lines, "TOURNTITLE", 10, 8, 620);
    // Boxes 68 wide, 71 apart; in each half the first round's eight are 44
    // apart from y 40 and each later round's between the two it follows.
    for (int m = 0; m < 31; m++) {
        int column, index, round;
        BracketPlace(m, &column, &index, &round);
        const int step = 44 << round;
        const int y = 40 + index * step + (step - 44) / 2;
        lines.insert(lines.end(), {Format(" OBJECT BUTTON MATCH%d", m + 1),
                                   Format("  POSWH %d ", 2 + 71 * column) + Format("%d 68 38", y), " END"});
    }
    // The names go over the boxes, so the draw comes after them.
    lines.insert(lines.end(), {" OBJECT CUSTOMTOURNAMENTDRAW DRAW", " END"});
    WideLabel(lines, "TOURNSTATUS", 10, 390, 620);
    RowButton(lines, "PLAYTOURN", "PLAY", 20, "", "SAVETOURN", {"CALL DRAW 1"});
    RowButton(lines, "SAVETOURN", "SAVETOURN", 230, "PLAYTOURN", "BACK", {"CALL DRAW 2", "SET SAVEDWHAT 2", "GOTOMENU MAINMENU"});
    RowButton(lines, "BACK", "BACK", 440, "SAVETOURN", "", {"GOTOMENU MAINMENU"});
    // A load from the main menu is taken before the draw is shown; one that
    // fails goes back to the main menu, whose note says why (SAVEDWHAT 6).
    lines.insert(lines.end(), {" ONMENUENTER", "  IF TOURNLOAD == 1", "   SET TOURNLOAD 0", "   SET SAVEDWHAT 6",
                               "   CALL DRAW 3", "   SET SAVEDWHAT 0", "  ENDIF",
                               "  CALL DRAW 0", "  ACTIVATE PLAYTOURN", " END", " ONMENUCNTRLCANCEL",
                               "  GOTOMENU MAINMENU", " END", "END"});
}

} // namespace

std::vector<std::string> DemoTournamentScript()
{
    std::vector<std::string> lines;
    ChooserPage(lines);
    DrawPage(lines);
    return lines;
}

std::vector<std::string> DemoTournamentStrings()
{
    std::vector<std::string> words = {
        "SDEFINE TOURNAMENT \"Tournament\"",
        "SDEFINE LOADTOURN \"Load a tournament\"",
        "SDEFINE TOURNSTART \"Start\"",
        "SDEFINE SAVETOURN \"Save\"",
        "SDEFINE TOURNFUND \"Prize fund:\"",
        "SDEFINE TOURNSURFACE \"Surface:\"",
        "SDEFINE TOURNHELP \"Left and right choose\"",
        "SDEFINE TOURNNEXT \"Your match is lit: Play starts it.\"",
        "SDEFINE TOURNOUT \"You are out of the tournament.\"",
        "SDEFINE TOURNWON \"You won the tournament!\"",
        "SDEFINE TOURNMONEY \"Prize money:\"",
        "SDEFINE CDECIDE \"To be decided\"",
        "SDEFINE CROUND0 \"First round \"",
        "SDEFINE CROUND1 \"Second round \"",
        "SDEFINE CQUARTER \"Quarter finals \"",
        "SDEFINE CSEMI \"Semi finals \"",
        "SDEFINE CFINAL \"Final\"",
    };
    for (int t = 0; t < kTournaments; t++)
        words.push_back(Format("SDEFINE TOURNNAME%d \"%s\"", t + 1, kTournamentNames[t]));
    return words;
}

std::vector<std::string> DemoTournamentGlobals()
{
    std::vector<std::string> lines = {
        "// The tournament: the chooser's choices, a load asked for from the main menu,",
        "// the draw's flags and the prize fund of each tournament",
        "INT TOURNID", "INT TOURNPLAYER", "INT TOURNLOAD", "INT MATCHNUM", "INT CONTINUE", "INT MENUON",
        "INT INITTOURN", "INT SETUPTOURNAMENT", "INT TOURNSERIES", "INT TOURNFINISHED", "INT CAREERMENU",
        Format("INT TOURNFUNDS %d", kTournaments),
    };
    for (int t = 0; t < kTournaments; t++)
        lines.push_back(Format("SET TOURNFUNDS[%d] ", t) + Format("%d", kPrizeFunds[t]));
    return lines;
}
