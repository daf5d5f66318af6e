// The demo's menu pages beyond the exhibition and the cup: practice, the
// arcade ladder and the match set-ups ("modes"), and the options, the key
// bindings and the pad settings ("options"). Their words go into the
// language scripts and their own variables into the globals.
#pragma once

#include <string>
#include <vector>

// SCRIPTS\modes.scr: the practice page, the arcade pages and the arcade's
// loading pages the game shows between rounds.
std::vector<std::string> DemoModesScript();
// SCRIPTS\options.scr: the options, controls and pad settings pages.
std::vector<std::string> DemoOptionsScript();
// SCRIPTS\tourn.scr: the tournament's chooser and draw pages.
std::vector<std::string> DemoTournamentScript();
// The tournament pages' words (with the ten tournaments' names and the round
// names the draw's save description uses) and variables (the prize funds).
std::vector<std::string> DemoTournamentStrings();
std::vector<std::string> DemoTournamentGlobals();
// The words of these pages, in one language.
std::vector<std::string> DemoModesStrings();
// The variables only these pages use, declared with their first values.
std::vector<std::string> DemoModesGlobals();

// The exhibition's set-up button: left and right walk MATCHSETUP through the
// seven set-ups of the court screen (0 one person against the computer up to
// 6 four people in doubles) and show its name; select moves to down.
void MatchSetupChoice(std::vector<std::string> &lines, int y, const std::string &up, const std::string &down);
// Lines that show the current set-up's name on the set-up button, and the
// note under the buttons when the set-up has more people than pads.
std::vector<std::string> MatchSetupText();

// The number of set-ups, and the court screen's call that picks set-up n.
constexpr int kDemoMatchSetups = 7;
constexpr int kDemoFirstLayoutCall = 10;
