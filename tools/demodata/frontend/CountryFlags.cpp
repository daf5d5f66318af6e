// The cup countries' flags (see CountryFlags.h). Each is drawn on a 96 x 64
// picture in its own colours, its emblem reduced to the few shapes that
// still read at the size the menus show it.
#include "CountryFlags.h"

#include <cmath>

namespace {

constexpr int W = kDemoFlagWidth, H = kDemoFlagHeight;
constexpr float kPi = 3.14159265f;
constexpr RwRGBA kWhite = {245, 245, 245, 255};

// Bands across the flag, top first, each its share of the height.
void Across(CDemoImage &flag, std::initializer_list<std::pair<RwRGBA, float>> bands)
{
    float total = 0.0f, y = 0.0f;
    for (const auto &band : bands)
        total += band.second;
    for (const auto &band : bands) {
        const int top = (int)std::lround(y * H / total);
        y += band.second;
        const int bottom = (int)std::lround(y * H / total);
        flag.Rect(0, top, W, bottom - top, band.first);
    }
}

// Three equal bands side by side, hoist first.
void Down(CDemoImage &flag, RwRGBA hoist, RwRGBA middle, RwRGBA fly)
{
    flag.Rect(0, 0, 32, H, hoist);
    flag.Rect(32, 0, 32, H, middle);
    flag.Rect(64, 0, 32, H, fly);
}

// A bar of the given width from one point to another.
void Line(CDemoImage &image, float x0, float y0, float x1, float y1, float width, RwRGBA colour)
{
    const float dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
    const float nx = -dy / length * width / 2.0f, ny = dx / length * width / 2.0f;
    image.Polygon({x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, colour);
}

// A star of the given number of points, one pointing up.
void Star(CDemoImage &image, float cx, float cy, float outer, float inner, int points, RwRGBA colour)
{
    std::vector<float> corners;
    for (int k = 0; k < 2 * points; k++) {
        const float angle = -kPi / 2.0f + kPi * (float)k / (float)points;
        const float r = k % 2 == 0 ? outer : inner;
        corners.push_back(cx + r * std::cos(angle));
        corners.push_back(cy + r * std::sin(angle));
    }
    image.Polygon(corners, colour);
}

// The picture copied onto the flag at (x, y).
void Put(CDemoImage &flag, const CDemoImage &part, int x, int y)
{
    for (int j = 0; j < part.m_Height; j++)
        for (int i = 0; i < part.m_Width; i++)
            flag.At(x + i, y + j) = part.m_Pixels[(size_t)j * part.m_Width + i];
}

// The union flag on a w x h field: white and red diagonals under the white
// cross with the red one on it.
CDemoImage UnionFlag(int w, int h)
{
    const RwRGBA blue = {1, 33, 105, 255}, red = {200, 16, 46, 255};
    CDemoImage union_(w, h, blue);
    const float fw = (float)w, fh = (float)h;
    Line(union_, -2, -2 * fh / fw, fw + 2, fh + 2 * fh / fw, fh / 5.0f, kWhite);
    Line(union_, -2, fh + 2 * fh / fw, fw + 2, -2 * fh / fw, fh / 5.0f, kWhite);
    Line(union_, -2, -2 * fh / fw, fw + 2, fh + 2 * fh / fw, std::max(1.5f, fh / 15.0f), red);
    Line(union_, -2, fh + 2 * fh / fw, fw + 2, -2 * fh / fw, std::max(1.5f, fh / 15.0f), red);
    const int white = (int)std::lround(fh / 3.0f), cross = (int)std::lround(fh / 5.0f);
    union_.Rect(0, (h - white) / 2, w, white, kWhite);
    union_.Rect((w - white) / 2, 0, white, h, kWhite);
    union_.Rect(0, (h - cross) / 2, w, cross, red);
    union_.Rect((w - cross) / 2, 0, cross, h, red);
    return union_;
}

CDemoImage Australia()
{
    CDemoImage flag(W, H, {0, 40, 120, 255});
    Put(flag, UnionFlag(W / 2, H / 2), 0, 0);
    // The seven-pointed star under the union flag, the Southern Cross on the fly.
    Star(flag, 24.0f, 48.0f, 8.5f, 4.0f, 7, kWhite);
    Star(flag, 72.0f, 53.0f, 4.5f, 2.0f, 7, kWhite);
    Star(flag, 60.0f, 29.0f, 4.5f, 2.0f, 7, kWhite);
    Star(flag, 72.0f, 11.0f, 4.5f, 2.0f, 7, kWhite);
    Star(flag, 84.0f, 25.0f, 4.5f, 2.0f, 7, kWhite);
    Star(flag, 78.5f, 36.0f, 2.8f, 1.3f, 5, kWhite);
    return flag;
}

CDemoImage Brazil()
{
    const RwRGBA yellow = {254, 221, 0, 255}, blue = {0, 39, 118, 255};
    CDemoImage flag(W, H, {0, 151, 57, 255});
    flag.Polygon({8.0f, 32.0f, 48.0f, 6.0f, 88.0f, 32.0f, 48.0f, 58.0f}, yellow);
    flag.Disc(48.0f, 32.0f, 15.0f, blue);
    // The white band across the globe: part of a ring about a point below it.
    for (int j = 16; j < 48; j++)
        for (int i = 32; i < 64; i++) {
            const float dx = (float)i + 0.5f - 48.0f, dy = (float)j + 0.5f - 32.0f;
            const float ex = (float)i + 0.5f - 40.0f, ey = (float)j + 0.5f - 70.0f;
            const float ring = std::sqrt(ex * ex + ey * ey);
            if (dx * dx + dy * dy < 14.0f * 14.0f && ring > 38.5f && ring < 42.0f)
                flag.At(i, j) = kWhite;
        }
    const float stars[5][2] = {{44.0f, 38.0f}, {52.0f, 41.0f}, {48.0f, 44.0f}, {41.0f, 43.0f}, {55.0f, 36.0f}};
    for (const auto &star : stars)
        flag.Disc(star[0], star[1], 0.9f, kWhite);
    return flag;
}

CDemoImage Japan()
{
    CDemoImage flag(W, H, kWhite);
    flag.Disc(48.0f, 32.0f, 19.0f, {188, 0, 45, 255});
    return flag;
}

CDemoImage Croatia()
{
    const RwRGBA red = {220, 20, 30, 255}, blue = {23, 23, 150, 255};
    CDemoImage flag(W, H, red);
    Across(flag, {{red, 1}, {kWhite, 1}, {blue, 1}});
    // The shield of red and white squares, five across, its foot rounded,
    // under a crown of small blue shields.
    for (int k = 0; k < 5; k++)
        flag.Rect(38 + 4 * k, 9, 4, 4, k % 2 == 0 ? RwRGBA{90, 150, 220, 255} : blue);
    for (int j = 14; j < 46; j++)
        for (int i = 38; i < 58; i++) {
            const float dx = (float)i + 0.5f - 48.0f, dy = (float)j + 0.5f - 34.0f;
            if (j >= 34 && dx * dx + dy * dy > 11.0f * 11.0f)
                continue;
            const bool redSquare = ((i - 38) / 4 + (j - 14) / 4) % 2 == 0;
            flag.At(i, j) = redSquare ? red : kWhite;
        }
    return flag;
}

CDemoImage Czechia()
{
    CDemoImage flag(W, H, kWhite);
    flag.Rect(0, 32, W, 32, {215, 20, 26, 255});
    flag.Polygon({0.0f, 0.0f, 48.0f, 32.0f, 0.0f, 64.0f}, {17, 69, 126, 255});
    return flag;
}

CDemoImage France()
{
    CDemoImage flag(W, H);
    Down(flag, {0, 35, 149, 255}, kWhite, {237, 41, 57, 255});
    return flag;
}

CDemoImage Germany()
{
    CDemoImage flag(W, H);
    Across(flag, {{{25, 25, 25, 255}, 1}, {{221, 0, 0, 255}, 1}, {{255, 206, 0, 255}, 1}});
    return flag;
}

CDemoImage Britain() { return UnionFlag(W, H); }

CDemoImage Italy()
{
    CDemoImage flag(W, H);
    Down(flag, {0, 146, 70, 255}, kWhite, {206, 43, 55, 255});
    return flag;
}

CDemoImage Kenya()
{
    const RwRGBA black = {25, 25, 25, 255}, red = {187, 0, 0, 255};
    CDemoImage flag(W, H);
    Across(flag, {{black, 6}, {kWhite, 1}, {red, 6}, {kWhite, 1}, {{0, 110, 50, 255}, 6}});
    // The shield over two crossed spears: black at its sides, red between,
    // a white mark in its middle.
    Line(flag, 34.0f, 6.0f, 62.0f, 58.0f, 2.0f, kWhite);
    Line(flag, 62.0f, 6.0f, 34.0f, 58.0f, 2.0f, kWhite);
    for (int j = 8; j < 56; j++)
        for (int i = 36; i < 60; i++) {
            const float dx = ((float)i + 0.5f - 48.0f) / 10.0f, dy = ((float)j + 0.5f - 32.0f) / 23.0f;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f)
                continue;
            const float ix = ((float)i + 0.5f - 48.0f) / 6.0f;
            flag.At(i, j) = ix * ix + dy * dy < 1.0f ? red : black;
        }
    flag.Polygon({48.0f, 24.0f, 50.0f, 32.0f, 48.0f, 40.0f, 46.0f, 32.0f}, kWhite);
    return flag;
}

CDemoImage Mexico()
{
    CDemoImage flag(W, H);
    Down(flag, {0, 104, 71, 255}, kWhite, {206, 17, 38, 255});
    // The eagle on its cactus, over a green and red wreath.
    const RwRGBA brown = {120, 75, 30, 255}, green = {30, 120, 50, 255};
    for (int j = 36; j < 46; j++)
        for (int i = 36; i < 60; i++) {
            const float dx = (float)i + 0.5f - 48.0f, dy = (float)j + 0.5f - 30.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 11.0f && d < 14.0f)
                flag.At(i, j) = green;
        }
    flag.Rect(44, 38, 8, 3, green);
    flag.Polygon({40.0f, 24.0f, 47.0f, 20.0f, 54.0f, 22.0f, 56.0f, 30.0f, 52.0f, 37.0f, 44.0f, 37.0f, 42.0f, 31.0f}, brown);
    flag.Disc(51.5f, 20.5f, 2.8f, brown);
    Line(flag, 44.0f, 32.0f, 53.0f, 27.0f, 1.5f, {200, 150, 60, 255});
    return flag;
}

CDemoImage Morocco()
{
    CDemoImage flag(W, H, {193, 39, 45, 255});
    // The green five-pointed star drawn as its outline, the lines joining
    // every second point.
    const RwRGBA green = {0, 98, 51, 255};
    float x[5], y[5];
    for (int k = 0; k < 5; k++) {
        const float angle = -kPi / 2.0f + 2.0f * kPi * (float)k / 5.0f;
        x[k] = 48.0f + 16.0f * std::cos(angle);
        y[k] = 34.0f + 16.0f * std::sin(angle);
    }
    for (int k = 0; k < 5; k++)
        Line(flag, x[k], y[k], x[(k + 2) % 5], y[(k + 2) % 5], 2.6f, green);
    return flag;
}

CDemoImage Slovakia()
{
    const RwRGBA blue = {11, 78, 162, 255}, red = {238, 28, 37, 255};
    CDemoImage flag(W, H);
    Across(flag, {{kWhite, 1}, {blue, 1}, {red, 1}});
    // The shield near the hoist: white-edged red, a white double cross on
    // three blue hills.
    auto inShield = [](float x, float y, float grow) {
        const float dx = x - 32.0f, dy = y - 32.0f;
        return x > 18.0f - grow && x < 46.0f + grow && y > 12.0f - grow &&
               (y < 32.0f || dx * dx + dy * dy < (14.0f + grow) * (14.0f + grow)) && y < 48.0f + grow;
    };
    for (int j = 0; j < H; j++)
        for (int i = 0; i < W; i++) {
            const float x = (float)i + 0.5f, y = (float)j + 0.5f;
            if (inShield(x, y, 0.0f))
                flag.At(i, j) = red;
            else if (inShield(x, y, 1.5f))
                flag.At(i, j) = kWhite;
        }
    flag.Rect(31, 16, 3, 24, kWhite);
    flag.Rect(26, 20, 13, 3, kWhite);
    flag.Rect(24, 27, 17, 3, kWhite);
    const float hills[3][3] = {{32.0f, 44.0f, 6.5f}, {24.0f, 47.0f, 6.0f}, {40.0f, 47.0f, 6.0f}};
    for (const auto &hill : hills)
        for (int j = 36; j < 48; j++)
            for (int i = 18; i < 46; i++) {
                const float dx = (float)i + 0.5f - hill[0], dy = (float)j + 0.5f - hill[1];
                if (dx * dx + dy * dy < hill[2] * hill[2] && inShield((float)i + 0.5f, (float)j + 0.5f, 0.0f))
                    flag.At(i, j) = blue;
            }
    return flag;
}

CDemoImage Spain()
{
    const RwRGBA red = {170, 21, 27, 255}, yellow = {241, 191, 0, 255};
    CDemoImage flag(W, H);
    Across(flag, {{red, 1}, {yellow, 2}, {red, 1}});
    // The arms toward the hoist: a quartered shield with a rounded foot
    // between two pillars, a crown above.
    const RwRGBA silver = {235, 225, 210, 255};
    for (int j = 24; j < 46; j++)
        for (int i = 24; i < 38; i++) {
            const float dx = (float)i + 0.5f - 31.0f, dy = (float)j + 0.5f - 38.0f;
            if (j >= 38 && dx * dx + dy * dy > 7.0f * 7.0f)
                continue;
            flag.At(i, j) = (i < 31) == (j < 34) ? red : silver;
        }
    flag.Rect(24, 19, 14, 4, {200, 150, 30, 255});
    flag.Rect(18, 24, 3, 20, {200, 200, 200, 255});
    flag.Rect(41, 24, 3, 20, {200, 200, 200, 255});
    return flag;
}

CDemoImage Sweden()
{
    const RwRGBA yellow = {254, 204, 0, 255};
    CDemoImage flag(W, H, {0, 106, 167, 255});
    flag.Rect(30, 0, 12, H, yellow);
    flag.Rect(0, 26, W, 12, yellow);
    return flag;
}

CDemoImage UnitedStates()
{
    const RwRGBA red = {178, 34, 52, 255};
    CDemoImage flag(W, H, kWhite);
    for (int stripe = 0; stripe < 13; stripe += 2) {
        const int top = (int)std::lround(stripe * H / 13.0f), bottom = (int)std::lround((stripe + 1) * H / 13.0f);
        flag.Rect(0, top, W, bottom - top, red);
    }
    // The blue canton over the top seven stripes, its stars in rows of six and five.
    const int cantonW = 38, cantonH = (int)std::lround(7 * H / 13.0f);
    flag.Rect(0, 0, cantonW, cantonH, {60, 59, 110, 255});
    for (int row = 0; row < 9; row++)
        for (int k = 0; k < (row % 2 == 0 ? 6 : 5); k++) {
            const float x = cantonW * (1.0f + 2.0f * (float)k + (float)(row % 2)) / 12.0f;
            const float y = (float)cantonH * (1.0f + (float)row) / 10.0f;
            flag.Disc(x, y, 1.0f, kWhite);
        }
    return flag;
}

} // namespace

CDemoImage DemoCountryFlag(int country)
{
    CDemoImage (*const makers[16])() = {Australia, Brazil,  Japan,   Croatia, Czechia,  France, Germany, Britain,
                                        Italy,     Kenya,   Mexico,  Morocco, Slovakia, Spain,  Sweden,  UnitedStates};
    CDemoImage flag = makers[country & 15]();
    const RwRGBA edge = {20, 20, 20, 255};
    flag.Rect(0, 0, W, 1, edge);
    flag.Rect(0, H - 1, W, 1, edge);
    flag.Rect(0, 0, 1, H, edge);
    flag.Rect(W - 1, 0, 1, H, edge);
    return flag;
}
