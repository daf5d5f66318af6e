// The game's menu scripts as the demo data builds them: each script file is a
// table of lines here, joined into "SCRIPTS\<name>.scr". The program loads
// Objects, ObjExPC and ObjUS (render recipes), globals (the variables and
// defines the game reads by name), title and languagepc at start-up, and
// estrings when the frontend is off; languagepc loads the remaining pages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One script: its name without folder or extension, and its lines.
struct CDemoScript {
    const char *m_Name;
    std::vector<std::string> m_Lines;
};

// Every script of the demo, in the order the program first reads them.
const std::vector<CDemoScript> &DemoScripts();

// The archive name of a script: "SCRIPTS\<name>.scr".
std::string DemoScriptFileName(const char *name);

// The text of a script: its lines, each ended by a line feed.
std::string DemoScriptText(const CDemoScript &script);

// The settings the game starts with: the globals script sets the menu
// variables the sound, the match rules and the screen take them from, and
// the builder writes the same values as "default.cfg", which "Settings as
// they came" reads. The pads start with layout 0 and no vibration, as the
// program makes them. The audio mode is stereo, the mode the sound manager
// starts in and sets again whenever it plays a sound.
struct CDemoFirstSettings {
    int m_AudioMode = 1;
    int m_SfxVolume = 200, m_MusicVolume = 160, m_SpeechVolume = 200, m_CrowdVolume = 160,
        m_CommentaryVolume = 200;
    int m_GameSpeed = 2, m_TieBreak = 1, m_SetsPerMatch = 1, m_GamesPerSet = 1, m_Difficulty = 1;
    int m_Widescreen = 0, m_ScreenX = 96, m_ScreenY = 124, m_Gamma = 50;
};
const CDemoFirstSettings &DemoFirstSettings();

// The names of the court-name table, in table order, with each court's country.
struct CDemoCountry {
    const char *m_Court;  // arena name, as COURTNAME holds it
    const char *m_Full;   // COUNTRY<n>
    const char *m_Short;  // SCOUNTRY<n>
};
const std::vector<CDemoCountry> &DemoCountries();
// The surface of court 0 to 15: "Grass", "Clay", "Hard" or "Carpet".
const char *DemoCourtSurface(int court);

// The roster's players by roster index 0 to 31: the full name and the short
// name the roster file gives them (the player lists show the full name).
std::string DemoRosterName(int player);
std::string DemoRosterShortName(int player);
// The number n of the picture "player<n>" the game's screens show for roster
// player 0 to 31: the screens' own picture table, which keeps players 5 and 6
// on pictures 17 and 18 (0 for a number outside the roster).
int DemoPictureNumber(int player);
