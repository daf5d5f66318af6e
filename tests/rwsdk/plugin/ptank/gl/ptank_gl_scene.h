// A row of particle tanks for the drawing tests and the viewer, seen by a
// 256 x 128 camera at the origin looking along +z with a view window of
// 1 x 0.5, so a point (x, y) at distance 10 lands at pixel (128 - 12.8 x,
// 64 - 12.8 y). Unlit (no world), cleared to (40, 48, 64). Panels, left to
// right on screen:
//   A (x 8): rotated, sized, coloured quads textured from a 2 x 2 atlas with two
//      texture-coordinate pairs each: red at y 3 turned 45 degrees, green at y 0
//      unturned and 2.5 x 1.5, white tinted (0, 128, 255) at y -3;
//   B (x 4): one 3 x 3 quad with four vertex colours (bottom left red, bottom right
//      green, top right blue, top left white);
//   C (x 0): one 3 x 3 quad in the constant colour (255, 128, 0), unlit and flat;
//   D (x -4): point sprites of the whole atlas with per-particle sizes 1 (y 2.5) and
//      2 (y -2), 18.1 and 36.2 pixels wide;
//   E (x -8): blending: a half-transparent blue square (y 2, z 9.98) over a red one
//      (y 1), and an additive green square (y -3, z 9.98) over a red one (y -2), all
//      2.5 wide.
// Needs no GoogleTest.
#pragma once

#include <vector>

#include "rpptank.h"

namespace ostelin::test
{

constexpr RwInt32 kParticleSceneWidth = 256;
constexpr RwInt32 kParticleSceneHeight = 128;
constexpr RwRGBA kParticleSceneClear{40, 48, 64, 255};

struct ParticleScene
{
    RwCamera *camera = nullptr;
    RwFrame *frame = nullptr;
    RwTexture *atlas = nullptr;
    std::vector<RpAtomic *> tanks; // in drawing order
};

// Everything made; false (with what was made kept for the destroy) when a piece cannot be.
bool ParticleSceneCreate(ParticleScene *scene);
// Clears and draws every tank in one camera update; false when a render fails.
bool ParticleSceneRender(ParticleScene *scene);
void ParticleSceneDestroy(ParticleScene *scene);

// The pixel a point at distance 10 lands on.
inline void ParticleScenePixel(RwReal x, RwReal y, int *px, int *py)
{
    *px = static_cast<int>(128.0f - 12.8f * x);
    *py = static_cast<int>(64.0f - 12.8f * y);
}

} // namespace ostelin::test
