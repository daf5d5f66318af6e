// A crowd on three stand quads for the drawing tests and the viewer, seen by a
// 256 x 128 camera at the origin looking along +z with a view window of
// 1 x 0.5, so a point (x, y, z) lands at pixel (128 - 128 x / z,
// 64 - 128 y / z). Unlit, cleared to (40, 48, 64).
//
// The stands slope up and away: each quad's top edge (v 0) at y 1.5, z 8, its
// bottom edge (v 1) at y -1.5, z 6; the three quads side by side over x -3.6
// to 3.6, each u 0 to 4, prelit white and coloured grey (the people take
// the white). Two rows per quad (densityV 2: v 0 at
// z 8 and v 0.5 at z 7), four people per strip, strips 1.2 high.
// The atlas is 4 x 4 cells of 8 x 8 texels, cell (column c, row r) in its own
// colour; the top two texel lines of every cell are transparent. The one
// animation has 16 steps of duration 16, step e showing row e mod 4 on every
// member, so material set i starts i rows on.
// Needs no GoogleTest.
#pragma once

#include "rpcrowd.h"

namespace ostelin::test
{

constexpr RwInt32 kCrowdSceneWidth = 256;
constexpr RwInt32 kCrowdSceneHeight = 128;
constexpr RwRGBA kCrowdSceneClear{40, 48, 64, 255};

struct CrowdScene
{
    RwCamera *camera = nullptr;
    RwFrame *frame = nullptr;
    RwTexture *atlas = nullptr;
    RpAtomic *base = nullptr;
    RpCrowd *crowd = nullptr;
    RpCrowdAnimation anim{};
};

// The colour of atlas cell (column, row) as 0xRRGGBB.
RwUInt32 CrowdSceneCellColour(RwInt32 column, RwInt32 row);

// Everything made; false (with what was made kept for the destroy) when a piece cannot be.
bool CrowdSceneCreate(CrowdScene *scene);
// Clears and draws the stands and the crowd in one camera update; false when a render fails.
bool CrowdSceneRender(CrowdScene *scene);
void CrowdSceneDestroy(CrowdScene *scene);

// The pixel a world point lands on.
inline void CrowdScenePixel(RwReal x, RwReal y, RwReal z, int *px, int *py)
{
    *px = static_cast<int>(128.0f - 128.0f * x / z);
    *py = static_cast<int>(64.0f - 128.0f * y / z);
}

} // namespace ostelin::test
