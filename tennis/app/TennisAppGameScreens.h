// The game screens' host (GameScreenHost.h) over the application: its
// roster, player slots, pads, pulse and overlay pictures, the current camera
// and the menus' match settings. The menu player's 3D character and the pause
// panel's match players are not made yet (the screens skip them).
#pragma once

void InstallGameScreenHost();
void RemoveGameScreenHost();
