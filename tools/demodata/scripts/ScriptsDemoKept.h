// The page lines that tell the person what was chosen and whose turn it is:
// whose player the court screen's list picks next, the home side's choice of
// surface for a cup tie, and the note the main menu shows after a save.
#pragma once

#include <string>
#include <vector>

// Their words and the variables only they use.
std::vector<std::string> DemoKeptStrings();
std::vector<std::string> DemoKeptGlobals();

// The court screen: the label that names whose pick is next, and the lines
// that set it from the set-up (MATCHLAYOUT) and the choices made (COURTCHOICES).
std::vector<std::string> PickWhoObjects();
std::vector<std::string> PickWhoText();

// The cup's surface dialog: its objects (a surface stepped with left and
// right, the home court's surface first) and its entry lines. The dialog
// borrows CHOSENCOURT, which the court choices of the other pages keep;
// RestoreChosenCourt gives it back once the tie's court is chosen.
void SurfaceDialog(std::vector<std::string> &lines);
std::vector<std::string> RestoreChosenCourt();

// The pause page's titles, which its handler's CALL 0 fills: the court's
// country (in the arcade its round) and the difficulty.
std::vector<std::string> PauseTitleObjects();

// The main menu's note of the last save or ladder: SAVEDWHAT 1 the cup, 2
// the tournament, 3 the options (SAVERESULT 1 for a save written), 4 the
// arcade ladder just left (won, lost or left in the round ARCADEROUND), 5 the
// cup's and 6 the tournament's load that did not load (SAVERESULT 0 nothing
// saved, else a save that cannot be read).
std::vector<std::string> SaveNoteObjects();
std::vector<std::string> SaveNoteText();
