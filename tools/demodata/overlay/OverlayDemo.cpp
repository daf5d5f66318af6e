// The player overlay's demo data (see OverlayDemo.h).
#include "OverlayDemo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRingSegments = 24;
constexpr float kRingInner = 0.32f, kRingOuter = 0.45f, kRingHeight = 0.01f;

// A round glow filling the square at (x0, y0) of side size: bright at the
// centre, fading to nothing at the edge; alpha follows the brightness, as the
// flash is drawn adding its colour.
void Glow(CDemoImage &image, int x0, int y0, int size, float power, RwRGBA tint)
{
    const float c = (float)size / 2.0f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float dx = ((float)x + 0.5f - c) / c, dy = ((float)y + 0.5f - c) / c;
            const float k = std::pow(std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)), power);
            image.At(x0 + x, y0 + y) = {(RwUInt8)(tint.red * k), (RwUInt8)(tint.green * k), (RwUInt8)(tint.blue * k),
                                        (RwUInt8)(255.0f * k)};
        }
}

} // namespace

CDemoMesh DemoMarkerRingMesh()
{
    CDemoMesh mesh;
    const uint16_t white = mesh.Material("", {255, 255, 255, 255});
    const float step = 2.0f * 3.14159265f / (float)kRingSegments;
    for (int i = 0; i < kRingSegments; i++) {
        const float a0 = step * (float)i, a1 = step * (float)(i + 1);
        auto at = [](float r, float a) { return RwV3d{r * std::cos(a), kRingHeight, r * std::sin(a)}; };
        // Wound so the quad's normal points up (x across, z along: a turns from +x toward +z).
        mesh.Quad(at(kRingInner, a0), at(kRingInner, a1), at(kRingOuter, a1), at(kRingOuter, a0), white,
                  {255, 255, 255, 255});
    }
    return mesh;
}

std::vector<CDemoPicture> DemoOverlayPictures()
{
    CDemoImage glow(64, 64, {0, 0, 0, 0});
    Glow(glow, 16, 0, 32, 1.2f, {255, 255, 220, 255});  // outer: a soft, wide halo in the upper half
    Glow(glow, 16, 32, 32, 2.5f, {255, 255, 255, 255}); // inner: a sharper core in the lower half
    return {{"pows.png", glow}};
}
