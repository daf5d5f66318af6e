// The court's dust emitter for the drawing tests and the viewer: standard
// class 0x33 with particles 0x65 (seed 1, 200 particles, bursts of 3 +- 2
// every 0.05 +- 0.02 s, life 0.3 +- 0.1 s, launched upwards at 2 +- 0.5 per
// second with 9.8 gravity, from a 1 x 1 box), its frame at (0, -2, 10), run
// for 30 steps of 1/60 s and drawn by a 256 x 128 camera at the origin
// looking along +z with a view window of 1 x 0.5 (a point (x, y) at distance
// 10 lands at pixel (128 - 12.8 x, 64 - 12.8 y)), cleared to (40, 48, 64).
// Needs no GoogleTest.
#pragma once

#include "rpprtstd.h"

namespace ostelin::test
{

constexpr RwInt32 kDustSceneWidth = 256;
constexpr RwInt32 kDustSceneHeight = 128;
constexpr RwRGBA kDustSceneClear{40, 48, 64, 255};

// Where a particle can be seen, in distance-10 units: launched at most 2.5 per second for at
// most 0.4 s from within 0.5 of the frame, drawn at most 0.4 wide, and seen from as near as 8.5.
constexpr RwReal kDustReachX = 2.4f;
constexpr RwReal kDustReachBottom = -4.6f;
constexpr RwReal kDustReachTop = 0.2f;

struct DustScene
{
    RwCamera *camera = nullptr;
    RwFrame *cameraFrame = nullptr;
    RpAtomic *emitter = nullptr;
};

// Everything made and run for 30 steps; false (with what was made kept for the destroy) otherwise.
bool DustSceneCreate(DustScene *scene);
// Clears and draws the emitter in one camera update; false when the render fails.
bool DustSceneRender(DustScene *scene);
void DustSceneDestroy(DustScene *scene);

} // namespace ostelin::test
