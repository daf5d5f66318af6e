// The demo data's pictures, drawn here: surfaces with a little grain,
// seven-segment digits, crowd cells, flare shapes and net meshes. Sizes are
// powers of two no larger than 256, as the game's era would have them.
// Opaque pictures, and those whose alpha comes from a mask file, are 24-bit
// BMP files (read without inflating anything); those that carry their own
// alpha are PNG.
#include "DemoArena.h"

#include <algorithm>
#include <cmath>

namespace {

RwUInt8 Clamp255(int v) { return (RwUInt8)std::clamp(v, 0, 255); }

// A plain surface with grain of the given strength.
CDemoImage Grain(int size, RwRGBA base, int strength, uint32_t seed)
{
    CDemoImage image(size, size, base);
    CDemoNoise noise(seed);
    for (RwRGBA &p : image.m_Pixels) {
        const int d = noise.Below(2 * strength + 1) - strength;
        p = {Clamp255(p.red + d), Clamp255(p.green + d), Clamp255(p.blue + d), 255};
    }
    return image;
}

// Advertising boards: bands of colour with pale lettering blocks.
CDemoImage Boards()
{
    CDemoImage image(128, 32, {20, 60, 120, 255});
    const RwRGBA bands[4] = {{20, 60, 120, 255}, {150, 30, 30, 255}, {30, 110, 60, 255}, {200, 160, 30, 255}};
    for (int b = 0; b < 4; b++) {
        image.Rect(b * 32, 0, 32, 32, bands[b]);
        for (int k = 0; k < 3; k++)
            image.Rect(b * 32 + 4 + k * 9, 12, 6, 8, {235, 235, 235, 255});
    }
    return image;
}

// Seat rows: grey concrete with coloured seats.
CDemoImage Stands()
{
    CDemoImage image = Grain(64, {120, 120, 125, 255}, 6, 7);
    for (int row = 0; row < 4; row++)
        for (int seat = 0; seat < 8; seat++)
            image.Rect(seat * 8 + 1, row * 16 + 6, 6, 8, {40, 70, 150, 255});
    return image;
}

// The boards and the stands in one picture, so the arena's sides draw with
// one material: the boards (128 x 32) above, the stands (64 x 64, twice
// across) below, each with eight rows of its edge rows copied above and
// below it so that filtering never reaches the other. Where each lies is
// DemoSidesBoardsV and DemoSidesStandsV.
CDemoImage Sides()
{
    const CDemoImage boards = Boards(), stands = Stands();
    CDemoImage image(128, 128);
    auto place = [&image](const CDemoImage &part, int top) {
        for (int y = -8; y < part.m_Height + 8; y++)
            for (int x = 0; x < image.m_Width; x++)
                image.At(x, top + y) = part.m_Pixels[(size_t)std::clamp(y, 0, part.m_Height - 1) * (size_t)part.m_Width +
                                                     (size_t)(x % part.m_Width)];
    };
    place(boards, 8);
    place(stands, 56);
    return image;
}

// A board of digits: dark face with the digits given.
CDemoImage DigitBoard(int width, int height, const std::vector<int> &digits, RwRGBA colour)
{
    CDemoImage image(width, height, {12, 12, 16, 255});
    const int cell = width / (int)digits.size();
    for (size_t i = 0; i < digits.size(); i++)
        image.Digit(digits[i], (int)i * cell + cell / 6, height / 8, cell * 2 / 3, height * 3 / 4, colour);
    return image;
}

// Crowd cells: a 4 x 4 grid of spectators in one pose (0 fidget, 1 clap, 2 cheer).
CDemoImage Crowd(int pose)
{
    // 4 people across and 8 frames down (the crowd's animations step
    // through frames 0 to 4); a frame is 32 x 16 texels, a person half as
    // tall as wide, so that the billboards keep people upright.
    CDemoImage image(128, 128, {0, 0, 0, 0});
    const RwRGBA shirts[4] = {{200, 40, 40, 255}, {40, 90, 200, 255}, {230, 230, 230, 255}, {60, 160, 70, 255}};
    const RwRGBA skin = {225, 185, 150, 255};
    for (int cy = 0; cy < 8; cy++)
        for (int cx = 0; cx < 4; cx++) {
            const int x = cx * 32, y = cy * 16;
            const RwRGBA shirt = shirts[(cx + cy) % 4];
            const int lift = cy % 2;  // every other frame a little higher
            image.Rect(x + 9, y + 7 - lift, 14, 9, shirt);
            image.Disc((float)x + 16, (float)y + 4.5f - (float)lift, 3.0f, skin);
            if (pose == 0) {
                image.Rect(x + 6, y + 8 - lift, 3, 6, shirt);
                image.Rect(x + 23, y + 8 - lift, 3, 6, shirt);
            } else if (pose == 1) {
                image.Rect(x + 12 - lift, y + 8, 8 + 2 * lift, 2, shirt);
                image.Disc((float)x + 16, (float)y + 8, 1.5f, skin);
            } else {
                image.Rect(x + 5, y + 1, 3, 7, shirt);
                image.Rect(x + 24, y + 1, 3, 7, shirt);
            }
        }
    return image;
}

// A soft glow: alpha and brightness fall from the centre to the radius.
void Glow(CDemoImage &image, int x0, int y0, int w, int h, float power, RwRGBA tint)
{
    const float cx = (float)x0 + (float)w / 2, cy = (float)y0 + (float)h / 2, r = (float)std::min(w, h) / 2;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const float d = std::sqrt(((float)x + 0.5f - cx) * ((float)x + 0.5f - cx) +
                                      ((float)y + 0.5f - cy) * ((float)y + 0.5f - cy)) /
                            r;
            const float f = std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), power);
            image.At(x, y) = {Clamp255((int)(tint.red * f)), Clamp255((int)(tint.green * f)),
                              Clamp255((int)(tint.blue * f)), Clamp255((int)(255 * f))};
        }
}

// Floor wear: a pale, dusty, grainy oval that fades to nothing at the
// picture's edges, so a worn patch has no outline. About half opaque at its
// middle: the game draws it only as strongly as the match has worn the
// court, nothing at the start and all of it after a few minutes' play.
CDemoImage Wear()
{
    constexpr int kSize = 64;
    CDemoImage image(kSize, kSize);
    CDemoNoise noise(4);
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            const float u = ((float)x + 0.5f) / kSize * 2 - 1, v = ((float)y + 0.5f) / kSize * 2 - 1;
            const float f = std::clamp(1.0f - std::sqrt(u * u + v * v), 0.0f, 1.0f);
            const int grain = noise.Below(41) - 20;
            image.At(x, y) = {Clamp255(206 + grain), Clamp255(198 + grain), Clamp255(180 + grain),
                              Clamp255((int)(150.0f * std::pow(f, 0.8f) * (0.85f + 0.01f * (float)grain)))};
        }
    return image;
}

// Cloud shadows: a few soft patches, black and at most a quarter opaque,
// transparent between them. The court blends the layer by its alpha, so the
// patches drift over the court as a faint shade.
CDemoImage Clouds()
{
    constexpr int kSize = 64;
    CDemoImage image(kSize, kSize);
    const float patches[4][3] = {{0.3f, 0.25f, 0.22f}, {0.7f, 0.45f, 0.18f}, {0.35f, 0.75f, 0.25f}, {0.75f, 0.85f, 0.15f}};
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            const float u = ((float)x + 0.5f) / kSize, v = ((float)y + 0.5f) / kSize;
            float shade = 0.0f;
            for (const auto &p : patches) {
                const float d = std::sqrt((u - p[0]) * (u - p[0]) + (v - p[1]) * (v - p[1])) / p[2];
                shade = std::max(shade, std::clamp(1.0f - d, 0.0f, 1.0f));
            }
            image.At(x, y) = {0, 0, 0, Clamp255((int)(64.0f * shade))};
        }
    return image;
}

// A ring: bright between the radii.
void Ring(CDemoImage &image, int x0, int y0, int w, int h, RwRGBA tint)
{
    const float cx = (float)x0 + (float)w / 2, cy = (float)y0 + (float)h / 2, r = (float)std::min(w, h) / 2;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const float d = std::hypot((float)x + 0.5f - cx, (float)y + 0.5f - cy) / r;
            const float f = std::clamp(1.0f - std::fabs(d - 0.8f) * 8.0f, 0.0f, 1.0f);
            image.At(x, y) = {Clamp255((int)(tint.red * f)), Clamp255((int)(tint.green * f)),
                              Clamp255((int)(tint.blue * f)), Clamp255((int)(255 * f))};
        }
}

// The lens flare sheet "lf": the cells the court's flare table names.
CDemoImage LensFlare()
{
    CDemoImage image(128, 128, {0, 0, 0, 0});
    Glow(image, 64, 0, 63, 63, 1.5f, {255, 250, 220, 255});   // glow, the top-right quarter
    Ring(image, 0, 64, 63, 63, {180, 200, 255, 255});
    Glow(image, 64, 82, 32, 32, 0.7f, {255, 200, 140, 255});
    Glow(image, 64, 64, 15, 15, 0.5f, {200, 255, 200, 255});
    Glow(image, 0, 0, 63, 63, 3.0f, {255, 255, 255, 255});
    return image;
}

// A net sheet of the level (1 nearest): white cords on a diagonal grid, the
// cords thinner and fainter further off; its mask keeps only the cords.
CDemoImage NetMesh(int level)
{
    CDemoImage image(64, 64, {0, 0, 0, 0});
    const int cell = 16;
    const int width = level <= 2 ? 2 : 1;
    const RwUInt8 alpha = (RwUInt8)(255 - 30 * (level - 1));
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const int a = (x + y) % cell, b = (x - y + 64) % cell;
            if (a < width || b < width)
                image.At(x, y) = {245, 245, 245, alpha};
        }
    return image;
}

CDemoImage Band(RwUInt8 grey)
{
    CDemoImage image(64, 16, {grey, grey, grey, 255});
    image.Rect(0, 14, 64, 2, {(RwUInt8)(grey - 40), (RwUInt8)(grey - 40), (RwUInt8)(grey - 40), 255});
    return image;
}

} // namespace

float DemoSidesBoardsV(float v) { return (8.0f + 32.0f * v) / 128.0f; }
float DemoSidesStandsV(float v) { return (56.0f + 64.0f * v) / 128.0f; }

std::vector<CDemoPicture> DemoArenaPictures()
{
    std::vector<CDemoPicture> pictures;
    pictures.push_back({"court.bmp", Grain(128, {46, 88, 150, 255}, 10, 1)});
    pictures.push_back({"runoff.bmp", Grain(128, {52, 120, 80, 255}, 10, 2)});
    pictures.push_back({"paint.bmp", Grain(32, {246, 246, 246, 255}, 4, 3)});
    pictures.push_back({"sides.bmp", Sides()});
    pictures.push_back({"wear.png", Wear()});
    pictures.push_back({"clouds.png", Clouds()});
    pictures.push_back({"SC_DIGI.bmp", DigitBoard(256, 128, {0, 0, 0, 0}, {255, 180, 40, 255})});
    const char *speedBoards[3] = {"SPEEDBA.bmp", "SPEEDBB.bmp", "SPEEDBC.bmp"};
    for (int i = 0; i < 3; i++)
        pictures.push_back({speedBoards[i], DigitBoard(32, 64, {0}, {255, 220, 60, 255})});
    for (int i = 1; i <= 4; i++)
        pictures.push_back({"OT_" + std::to_string(i) + ".bmp", DigitBoard(32, 64, {0}, {120, 255, 120, 255})});
    pictures.push_back({"crowd_fidget.png", Crowd(0)});
    pictures.push_back({"crowd_clap.png", Crowd(1)});
    pictures.push_back({"crowd_cheer.png", Crowd(2)});
    CDemoImage pole(16, 64);
    for (int x = 0; x < 16; x++) {
        const RwUInt8 g = Clamp255(150 + (int)(80 * std::sin(3.14159265f * (float)x / 15)));
        pole.Rect(x, 0, 1, 64, {g, g, (RwUInt8)std::min(255, g + 10), 255});
    }
    pictures.push_back({"flagpole.bmp", pole});
    return pictures;
}

std::vector<CDemoPicture> DemoSharedPictures()
{
    std::vector<CDemoPicture> pictures;
    // A scuff is its own mask: its brightness becomes its alpha.
    CDemoImage scuff(32, 32);
    Glow(scuff, 0, 0, 32, 32, 1.2f, {150, 150, 150, 255});
    for (RwRGBA &p : scuff.m_Pixels)
        p.alpha = 255;
    pictures.push_back({"scuff2.bmp", scuff});
    pictures.push_back({"lf.png", LensFlare()});
    CDemoImage flash(32, 32, {0, 0, 0, 0});
    Glow(flash, 0, 0, 32, 32, 2.0f, {255, 255, 255, 255});
    pictures.push_back({"camflash.png", flash});
    CDemoImage splat(32, 32, {0, 0, 0, 255});
    splat.Disc(16, 16, 9, {200, 190, 170, 255});
    splat.Disc(24, 11, 4, {170, 160, 140, 255});
    splat.Disc(9, 22, 3, {170, 160, 140, 255});
    pictures.push_back({"bsplat.bmp", splat});
    for (int d = 0; d <= 9; d++)
        pictures.push_back({"speed" + std::to_string(d) + ".bmp", DigitBoard(32, 64, {d}, {255, 220, 60, 255})});
    for (int level = 1; level <= 5; level++) {
        const CDemoImage net = NetMesh(level);
        pictures.push_back({"netnew" + std::to_string(level) + ".bmp", net});
        pictures.push_back({"netnew" + std::to_string(level) + "o.bmp", net.MaskFromAlpha()});
    }
    CDemoImage strap(16, 64, {236, 236, 236, 255});
    strap.Rect(0, 0, 2, 64, {200, 200, 200, 255});
    strap.Rect(14, 0, 2, 64, {200, 200, 200, 255});
    pictures.push_back({"Net_midNEW1a.bmp", strap});
    pictures.push_back({"NetTop.bmp", Band(250)});
    pictures.push_back({"NetTop_o.bmp", CDemoImage(64, 16, {255, 255, 255, 255})});
    pictures.push_back({"NetTop2.bmp", Band(220)});
    pictures.push_back({"NetTop2_o.bmp", CDemoImage(64, 16, {255, 255, 255, 255})});
    return pictures;
}
