// The overlay's court marks and the power gauges. Colours follow the
// players' sides (1 and 3 warm, 2 and 4 cool) so a frame shows whose gauge
// is whose.
#include "GaugeDemo.h"

namespace {

constexpr RwRGBA kClear = {0, 0, 0, 0};
constexpr RwRGBA kFrame = {60, 70, 90, 255};

const RwRGBA kPlayerColours[4] = {{230, 80, 40, 255}, {40, 120, 230, 255}, {240, 180, 40, 255}, {40, 200, 200, 255}};

// A picture and its mask, the mask's brightness taken from the picture's alpha.
void WithMask(std::vector<CDemoPicture> &pictures, const std::string &name, const std::string &mask,
              const CDemoImage &image)
{
    pictures.push_back({name + ".png", image});
    pictures.push_back({mask + ".bmp", image.MaskFromAlpha()});
}

// A box of the given size, its base centred on the origin, in one colour.
CDemoMesh Box(float w, float h, float d, RwRGBA colour)
{
    CDemoMesh mesh;
    const uint16_t m = mesh.Material("", colour);
    const float x = w / 2, z = d / 2;
    const RwV3d c[8] = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {-x, h, -z}, {x, h, -z}, {x, h, z}, {-x, h, z}};
    mesh.Quad(c[3], c[2], c[6], c[7], m, colour);
    mesh.Quad(c[1], c[0], c[4], c[5], m, colour);
    mesh.Quad(c[2], c[1], c[5], c[6], m, colour);
    mesh.Quad(c[0], c[3], c[7], c[4], m, colour);
    mesh.Quad(c[7], c[6], c[5], c[4], m, colour);
    mesh.Quad(c[0], c[1], c[2], c[3], m, colour);
    return mesh;
}

}  // namespace

std::vector<CDemoPicture> DemoCourtMarkPictures()
{
    std::vector<CDemoPicture> pictures;
    // The two in-game heads-up panels: rounded plates with a frame.
    for (int panel = 1; panel <= 2; panel++) {
        CDemoImage hud(64, 64, kClear);
        hud.Disc(32, 32, 30, kFrame);
        hud.Disc(32, 32, 26, panel == 1 ? RwRGBA{200, 210, 230, 220} : RwRGBA{230, 210, 160, 220});
        WithMask(pictures, "ighud" + std::to_string(panel), "ighud" + std::to_string(panel) + "m", hud);
    }
    // A footprint: bright where the sole pressed, its own mask.
    CDemoImage foot(32, 32, {0, 0, 0, 255});
    foot.Disc(16, 11, 7, {150, 140, 120, 255});
    foot.Disc(16, 23, 5, {150, 140, 120, 255});
    pictures.push_back({"footprin.png", foot});
    // A star: a disc with four points.
    CDemoImage star(32, 32, kClear);
    star.Disc(16, 16, 8, {250, 220, 60, 255});
    star.Rect(14, 2, 4, 28, {250, 220, 60, 255});
    star.Rect(2, 14, 28, 4, {250, 220, 60, 255});
    WithMask(pictures, "star", "starm", star);
    // The net's shadow: a soft dark band.
    CDemoImage shadow(64, 16, kClear);
    shadow.Rect(0, 4, 64, 8, {0, 0, 0, 140});
    shadow.Rect(0, 6, 64, 4, {0, 0, 0, 200});
    WithMask(pictures, "netshad", "netshadm", shadow);
    // A soft particle.
    CDemoImage particle(32, 32, kClear);
    particle.Disc(16, 16, 12, {255, 255, 255, 120});
    particle.Disc(16, 16, 7, {255, 255, 255, 230});
    pictures.push_back({"partical24.png", particle});
    // The ball's shadow on the court, read by its file names: a dark disc
    // fading to its rim, the mask from its darkness.
    CDemoImage ball(32, 32, kClear);
    ball.Disc(16, 16, 14, {0, 0, 0, 90});
    ball.Disc(16, 16, 10, {0, 0, 0, 170});
    pictures.push_back({"shad.bmp", ball});
    pictures.push_back({"shadmask.bmp", ball.MaskFromAlpha()});
    return pictures;
}

std::vector<std::pair<std::string, CDemoMesh>> DemoPowerModels()
{
    std::vector<std::pair<std::string, CDemoMesh>> models;
    models.push_back({"MODELS\\powercyl.DFF", Box(0.1f, 1.0f, 0.1f, {220, 220, 220, 255})});
    models.push_back({"MODELS\\powercy2.DFF", Box(0.1f, 1.0f, 0.1f, {160, 160, 160, 255})});
    for (int p = 1; p <= 4; p++)
        models.push_back({"MODELS\\power" + std::to_string(p) + "p.DFF", Box(0.12f, 0.2f, 0.12f, kPlayerColours[p - 1])});
    models.push_back({"MODELS\\powercom.DFF", Box(0.12f, 0.2f, 0.12f, {150, 150, 150, 255})});
    for (int p = 1; p <= 4; p++)
        models.push_back({"MODELS\\shotpwr" + std::to_string(p) + ".DFF", Box(0.05f, 0.5f, 0.05f, kPlayerColours[p - 1])});
    return models;
}
