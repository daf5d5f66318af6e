// Builds the game screens' components for the OBJECT factory.
#include "GameScreenFactory.h"

#include "CustomNameEditor.h"
#include "CustomPauseHandler.h"
#include "CustomSettingsSetup.h"
#include "MenuPlayer.h"
#include "MenuSatellitePic.h"
#include "MenuTennisCourt.h"

// Decides which object types are game screens and builds the component for one. Both switches list
// the same seven types, so a new type has to go into both: in only one of them it would be claimed
// and then come back null, or be buildable but not recognised.
bool IsGameScreenType(int objectType)
{
    switch (objectType) {
    case MENU_OBJECT_TENNIS_COURT:
    case MENU_OBJECT_SATELLITE_PIC:
    case MENU_OBJECT_SETTINGS_SETUP:
    case MENU_OBJECT_PAUSE_HANDLER:
    case MENU_OBJECT_NAME_EDITOR:
    case MENU_OBJECT_PLAYER:
    case MENU_OBJECT_PLAYER_LOW:
        return true;
    default:
        return false;
    }
}

CMenuComponent *CreateGameScreen(int objectType)
{
    switch (objectType) {
    case MENU_OBJECT_PAUSE_HANDLER:
        return new CCustomPauseHandler();
    case MENU_OBJECT_NAME_EDITOR:
        return new CCustomNameEditor();
    case MENU_OBJECT_TENNIS_COURT:
        return new CMenuTennisCourt();
    case MENU_OBJECT_SATELLITE_PIC:
        return new CMenuSatellitePic();
    case MENU_OBJECT_SETTINGS_SETUP:
        return new CCustomSettingsSetup();
    // Both player types build the same class; only the constructor argument tells them apart.
    case MENU_OBJECT_PLAYER:
        return new CMenuPlayer(2);
    case MENU_OBJECT_PLAYER_LOW:
        return new CMenuPlayer(0);
    default:
        return nullptr;
    }
}
