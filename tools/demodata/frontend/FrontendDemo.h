// The frontend's demo data: the two menu texture dictionaries, the menu
// pictures, the trophy model the menus show and the menu splines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DemoArena.h"
#include "DemoMesh.h"

// Textures of "frontend\frontend.txd" (lettering, buttons, panel frames, the
// flags atlas) or, with title set, "frontend\title.txd" (the title card).
std::vector<CDemoPicture> DemoFrontendTextures(bool title);

// A texture dictionary file of 32-bit textures (one level each), in the form
// the game's Direct3D 8 driver reads: written field by field.
std::vector<uint8_t> DemoTexDictionaryFile(const std::vector<CDemoPicture> &textures);

// The pictures menu scripts and the menus load from "frontend\" (masks named
// "<name>m"), "miscpc" among them.
std::vector<CDemoPicture> DemoFrontendPictures();

// The set-up screens' pictures in "frontend\": the roster's portraits
// "player1" to "player32", "static" and the satellite pictures.
std::vector<CDemoPicture> DemoGameScreenPictures();
// Roster player p's portrait, 64 x 64: head and shoulders in the player's
// skin and kit, over the back shirt's darker shade, and the number p + 1.
CDemoImage DemoPortrait(int p);

// The menus' trophy on its stand: two atomics, the stand and the cup.
std::vector<CDemoMesh> DemoMenuTrophy();

// The other models of "FRONTEND\MODELS" the scripts' 3D objects name, by file
// name: the court screen's lines ("MLINES.DFF") and net ("MNET.DFF"), and
// the cup's globe ("WORLDMAP.DFF"), a flat map the country page turns to.
// Untextured, in the menu world's units.
std::vector<std::pair<std::string, std::vector<CDemoMesh>>> DemoMenuModels();

// The menu worlds the court view page reads, by file name: a small court of
// each surface ("MCOURTG.BSP" grass, "MCOURTC.BSP" clay, "MCOURTH.BSP" hard,
// "MCOURTP.BSP" carpet) beside the page's picture, and the empty stage the
// page puts back as it is left ("MSTAGE.BSP"), so that no other page shows a
// court drawn over it.
std::vector<std::pair<std::string, CDemoMesh>> DemoMenuWorlds();

// "FRONTEND\SPLINES\MMENUP.SPL" and "MMENUA.SPL": the paths of the tennis
// court screen's two menu models, by file name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DemoMenuSplines();
