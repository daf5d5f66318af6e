// The overlay's remaining pictures the frontend's start-up hands it by name
// (read from "textures", several with a mask picture: heads-up plates,
// footprints, the star, the net's shadow, the particle) and the power and
// shot-power gauges the model cache keeps. Drawn here from rectangles and
// discs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "DemoArena.h"
#include "DemoMesh.h"

// "ighud1"/"ighud1m", "ighud2"/"ighud2m", "footprin" (its own mask),
// "star"/"starm", "netshad"/"netshadm", "partical24" and the ball's shadow
// "shad.bmp"/"shadmask.bmp", files of "textures".
std::vector<CDemoPicture> DemoCourtMarkPictures();

// The power gauges ("MODELS\powercyl.DFF", "powercy2", "power1p" to
// "power4p", "powercom") and the shot-power gauges ("shotpwr1" to
// "shotpwr4"): archive name and mesh.
std::vector<std::pair<std::string, CDemoMesh>> DemoPowerModels();
