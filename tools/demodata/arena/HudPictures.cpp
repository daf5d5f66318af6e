// The in-game overlay's pictures in "textures": the score panel and call-out
// box pieces ("igscore"), the replay banner ("replay") and the controller
// icons with the list markers ("dccapt"). The cells sit where the overlay
// reads them; everything else is clear.
#include "DemoArena.h"

namespace {

constexpr RwRGBA kClear = {0, 0, 0, 0};

// Letters of five columns by seven rows, one bit a pixel, top row first.
struct CGlyph {
    char m_Letter;
    unsigned char m_Rows[7];
};
constexpr CGlyph kGlyphs[] = {
    {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}}, {'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}},
    {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
    {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}},
};

void Letter(CDemoImage &image, char letter, int x, int y, int scale, RwRGBA colour)
{
    for (const CGlyph &glyph : kGlyphs) {
        if (glyph.m_Letter != letter)
            continue;
        for (int row = 0; row < 7; row++)
            for (int column = 0; column < 5; column++)
                if (glyph.m_Rows[row] & (0x10 >> column))
                    image.Rect(x + column * scale, y + row * scale, scale, scale, colour);
        return;
    }
}

void Word(CDemoImage &image, const char *word, int x, int y, int scale, RwRGBA colour)
{
    for (; *word != '\0'; word++, x += 6 * scale)
        Letter(image, *word, x, y, scale, colour);
}

// Bar pieces (left cap, middle, right cap, lower strip) in a blue with a light
// top edge, the doors in a darker blue with a rim, the serve marker a yellow ball.
CDemoImage ScorePanel()
{
    CDemoImage image(128, 128, kClear);
    image.Rect(0, 0, 52, 59, {24, 52, 120, 255});
    image.Rect(0, 0, 52, 3, {170, 190, 230, 255});
    image.Rect(0, 56, 52, 3, {12, 28, 70, 255});
    image.Rect(0, 59, 52, 9, {40, 40, 48, 255});
    image.Rect(54, 0, 62, 40, {10, 22, 60, 255});
    image.Rect(54, 0, 62, 2, {120, 140, 200, 255});
    image.Rect(54, 38, 62, 2, {120, 140, 200, 255});
    image.Disc(9.5f, 119.5f, 7.5f, {250, 220, 40, 255});
    return image;
}

// The top half is the word, drawn white so the banner's colour tints it; the
// bottom half the plate behind it. The overlay draws the word's half 10
// pixels above the plate's, so the word sits 10 rows lower in its half than
// the plate's middle: the plate (screen rows 42 to 100) frames the letters
// (48 to 90) instead of the letters standing out over its top edge.
CDemoImage ReplayBanner()
{
    CDemoImage image(256, 128, kClear);
    Word(image, "REPLAY", 23, 18, 6, {255, 255, 255, 255});
    image.Rect(8, 66, 240, 58, {20, 20, 28, 220});
    image.Rect(8, 66, 240, 3, {200, 200, 210, 255});
    image.Rect(8, 121, 240, 3, {200, 200, 210, 255});
    return image;
}

// A human's pad icon per controller (60 x 74 from x 0), a computer's screen
// icon per number (60 x 56 from y 74), the list markers at v 140 and 160.
CDemoImage ControllerIcons()
{
    CDemoImage image(256, 256, kClear);
    const RwRGBA pads[4] = {{230, 60, 60, 255}, {60, 120, 230, 255}, {60, 190, 80, 255}, {230, 190, 40, 255}};
    for (int c = 0; c < 4; c++) {
        const int x = c * 60;
        image.Rect(x + 8, 20, 44, 30, pads[c]);
        image.Disc((float)x + 10, 44.0f, 9.0f, pads[c]);
        image.Disc((float)x + 50, 44.0f, 9.0f, pads[c]);
        image.Digit(c + 1, x + 24, 24, 12, 20, {255, 255, 255, 255});
        image.Rect(x + 10, 80, 40, 28, {90, 90, 100, 255});
        image.Rect(x + 14, 84, 32, 20, {30, 160, 200, 255});
        image.Rect(x + 24, 108, 12, 14, {90, 90, 100, 255});
        image.Digit(c + 1, x + 25, 86, 10, 16, {255, 255, 255, 255});
    }
    // The player list's small markers: a person's in the pad's colour with its
    // number (15 x 19 at u 16 (m - 1), v 140), a computer's grey with the
    // number (15 x 15 at v 160).
    for (int c = 0; c < 4; c++) {
        image.Rect(c * 16, 140, 15, 19, pads[c]);
        image.Digit(c + 1, c * 16 + 4, 142, 7, 15, {255, 255, 255, 255});
        image.Rect(c * 16, 160, 15, 15, {160, 160, 170, 255});
        image.Digit(c + 1, c * 16 + 4, 162, 7, 11, {30, 30, 40, 255});
    }
    return image;
}

} // namespace

std::vector<CDemoPicture> DemoHudPictures()
{
    return {{"igscore.png", ScorePanel()}, {"replay.png", ReplayBanner()}, {"dccapt.png", ControllerIcons()}};
}
