// The frame conversion of the menu movie's texture renderer: one 24-bit RGB
// video frame (bytes blue, green, red; rows of MenuMoviePitch bytes) into the
// pixels of a locked raster of format 8888 or 1555. The raster is sized when
// the movie opens and the frames come from the decoder, so neither is trusted
// to match the other: the copy covers the rows and columns both have, and a
// sample shorter than its rows is refused.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MENU_MOVIE_FORMAT_1555 = 0x100;
constexpr int MENU_MOVIE_FORMAT_8888 = 0x500;

// Bytes of one source row: three per pixel, rounded up to 4; -1 for a width
// below 0 or too large to address.
int64_t MenuMoviePitch(int width);

// Copies the frame into the raster's pixels (stride bytes per row). False,
// with nothing written, when a size is negative or the sample holds fewer
// than pitch x video height bytes; a format other than the two writes
// nothing and is not a failure.
bool MenuMovieCopyFrame(const uint8_t *sample, size_t sampleLength, int videoWidth, int videoHeight,
                        uint8_t *pixels, int stride, int rasterWidth, int rasterHeight, int format);
