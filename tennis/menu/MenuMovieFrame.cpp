// Frame conversion for the menu movie: a per-pixel loop with no allocation.
#include "MenuMovieFrame.h"

#include <algorithm>

// Converts a 24-bit video frame to the raster's format, row by row, over the area both share.
// MenuMoviePitch gives the padded length of a source row, which MenuMovieCopyFrame uses both to
// check the sample's size and to step through it: a width of 5 needs 15 bytes and takes 16. Row
// order is kept as it comes.
int64_t MenuMoviePitch(int width)
{
    if (width < 0 || width > (1 << 28))
        return -1;
    return ((int64_t)width * 3 + 3) & ~(int64_t)3;
}

bool MenuMovieCopyFrame(const uint8_t *sample, size_t sampleLength, int videoWidth, int videoHeight,
                        uint8_t *pixels, int stride, int rasterWidth, int rasterHeight, int format)
{
    const int64_t pitch = MenuMoviePitch(videoWidth);
    if (sample == nullptr || pixels == nullptr || pitch < 0 || videoHeight < 0 || rasterWidth < 0 ||
        rasterHeight < 0 || stride < 0)
        return false;
    if ((uint64_t)pitch * (uint64_t)videoHeight > sampleLength)
        return false;
    const int rows = std::min(videoHeight, rasterHeight);
    const int columns = std::min(videoWidth, rasterWidth);
    if (format == MENU_MOVIE_FORMAT_8888) {
        // Only the copied columns must fit the stride, not the whole raster width.
        if ((int64_t)columns * 4 > stride)
            return false;
        for (int row = 0; row < rows; ++row) {
            const uint8_t *from = sample + row * pitch;
            uint8_t *to = pixels + (int64_t)row * stride;
            for (int x = 0; x < columns; ++x, from += 3, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 255;
            }
        }
    } else if (format == MENU_MOVIE_FORMAT_1555) {
        if ((int64_t)columns * 2 > stride)
            return false;
        for (int row = 0; row < rows; ++row) {
            const uint8_t *from = sample + row * pitch;
            uint8_t *to = pixels + (int64_t)row * stride;
            for (int x = 0; x < columns; ++x, from += 3, to += 2) {
                // Keeps the top five bits of each colour and sets the alpha bit: red 128, green 0,
                // blue 255 gives 0xC01F, stored low byte first as 1F C0.
                const uint16_t value =
                    (uint16_t)(0x8000 | (from[2] >> 3) << 10 | (from[1] >> 3) << 5 | (from[0] >> 3));
                to[0] = (uint8_t)(value & 0xff);
                to[1] = (uint8_t)(value >> 8);
            }
        }
    }
    return true;
}
