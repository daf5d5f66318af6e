// The roster's home towns: two invented towns for each of the roster's
// sixteen countries, each named the way a town of that country would be
// (no real person's name among them). The court screen and the cup's country
// chooser show a player's home town beside the country.
#pragma once

#include <string>

// The home town of roster player p (0 up; players 2c and 2c + 1 play for country c).
std::string DemoRosterHomeTown(int player);
