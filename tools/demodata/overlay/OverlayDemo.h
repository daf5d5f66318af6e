// The player overlay's demo data: the hit flash's glow picture "pows" (image
// slot 0 of the overlay; its upper half the outer glow, its lower half the
// inner one) and the ground marker, a flat white ring the game colours per
// controller when it draws it ("pind_1.dff" to "pind_4.dff").
#pragma once

#include "DemoArena.h"
#include "DemoMesh.h"

#include <vector>

// A flat ring lying 1 cm above the court, facing up, white.
CDemoMesh DemoMarkerRingMesh();
// "pows.png": 64 x 64, two round glows one above the other.
std::vector<CDemoPicture> DemoOverlayPictures();
