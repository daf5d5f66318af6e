// The clubhouse and the court view (SCRIPTS\club.scr), and the lines the
// main menu, the loading page and the cup's chooser take from here.
#pragma once

#include <string>
#include <vector>

// SCRIPTS\club.scr: the court view and the clubhouse with its dialog.
std::vector<std::string> DemoClubScript();
// Their variables and words.
std::vector<std::string> DemoClubGlobals();
std::vector<std::string> DemoClubStrings();
// The main menu's second entry block: the menu music, the menu scene's
// lights and camera, the backdrop, the pads and the screen settings.
std::vector<std::string> DemoClubMainMenuLines();
// The loading page's entry block: the menu music stops for the court.
std::vector<std::string> DemoClubLoadingLines();
// The cup chooser's news.
std::vector<std::string> DemoCupNewsLines();
