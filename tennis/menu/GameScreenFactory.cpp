// Builds the game screens' components for the OBJECT factory.
#include "GameScreenFactory.h"

#include "CustomNameEditor.h"
#include "CustomPauseHandler.h"
#include "MenuTennisCourt.h"

bool IsGameScreenType(int objectType)
{
    switch (objectType) {
    case MENU_OBJECT_TENNIS_COURT:
    case MENU_OBJECT_PAUSE_HANDLER:
    case MENU_OBJECT_NAME_EDITOR:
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
    default:
        return nullptr;
    }
}
