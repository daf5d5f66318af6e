// The OBJECT factory's part for the game's set-up and pause screens.
#pragma once

class CMenuComponent;

// Object types of the game screens.
enum : int {
    MENU_OBJECT_TENNIS_COURT = 24,
    MENU_OBJECT_SATELLITE_PIC = 25,
    MENU_OBJECT_SETTINGS_SETUP = 26,
    MENU_OBJECT_PAUSE_HANDLER = 27,
    MENU_OBJECT_NAME_EDITOR = 29,
    MENU_OBJECT_PLAYER = 1006,
    MENU_OBJECT_PLAYER_LOW = 1007,
};

bool IsGameScreenType(int objectType);
// A new component of that type, null when out of memory or not a game screen.
CMenuComponent *CreateGameScreen(int objectType);
