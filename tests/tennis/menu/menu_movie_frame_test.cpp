// The menu movie's frame conversion over plain byte buffers, each exactly as
// large as stated so that AddressSanitizer sees any step past one.
#include "MenuMovieFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A frame whose pixel (x, y) is blue x * 10, green y * 10, red 200.
std::vector<uint8_t> Frame(int width, int height)
{
    const int64_t pitch = MenuMoviePitch(width);
    std::vector<uint8_t> bytes((size_t)(pitch * height), 0xcc);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &bytes[(size_t)(y * pitch + x * 3)];
            p[0] = (uint8_t)(x * 10);
            p[1] = (uint8_t)(y * 10);
            p[2] = 200;
        }
    return bytes;
}

TEST(MenuMovieFrame, PitchRoundsRowsToFourBytes)
{
    const struct {
        int width;
        int64_t pitch;
    } cases[] = {{5, 16}, {4, 12}, {1, 4}, {0, 0}, {-1, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(MenuMoviePitch(c.width), c.pitch) << c.width;
}

TEST(MenuMovieFrame, FormatsTakeTheirPixelLayouts)
{
    const std::vector<uint8_t> frame = Frame(5, 3);
    std::vector<uint8_t> argb(5 * 4 * 3);
    ASSERT_TRUE(MenuMovieCopyFrame(frame.data(), frame.size(), 5, 3, argb.data(), 20, 5, 3, MENU_MOVIE_FORMAT_8888));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t *p = &argb[(size_t)(y * 20 + x * 4)];
            EXPECT_EQ(p[0], x * 10);
            EXPECT_EQ(p[1], y * 10);
            EXPECT_EQ(p[2], 200);
            EXPECT_EQ(p[3], 255);
        }
    std::vector<uint8_t> packed(5 * 2 * 3);
    ASSERT_TRUE(MenuMovieCopyFrame(frame.data(), frame.size(), 5, 3, packed.data(), 10, 5, 3, MENU_MOVIE_FORMAT_1555));
    const uint16_t last = (uint16_t)(packed[2 * 10 + 8] | packed[2 * 10 + 9] << 8);  // pixel (4, 2)
    EXPECT_EQ(last, 0x8000 | (200 >> 3) << 10 | (20 >> 3) << 5 | (40 >> 3));
    for (size_t i = 1; i < packed.size(); i += 2)
        EXPECT_NE(packed[i] & 0x80, 0) << i;
    std::vector<uint8_t> other(8, 7);
    EXPECT_TRUE(MenuMovieCopyFrame(frame.data(), frame.size(), 5, 3, other.data(), 8, 2, 1, 0x600));
    EXPECT_EQ(other, std::vector<uint8_t>(8, 7));
}

TEST(MenuMovieFrame, MismatchedSizesAreClippedOrRefused)
{
    // A video larger than the raster fills only the raster.
    const std::vector<uint8_t> big = Frame(9, 7);
    std::vector<uint8_t> small(4 * 4 * 2);
    ASSERT_TRUE(MenuMovieCopyFrame(big.data(), big.size(), 9, 7, small.data(), 16, 4, 2, MENU_MOVIE_FORMAT_8888));
    EXPECT_EQ(small[1 * 16 + 3 * 4 + 0], 30);
    EXPECT_EQ(small[1 * 16 + 3 * 4 + 1], 10);
    // A smaller video leaves the rest of the raster as it was.
    const std::vector<uint8_t> tiny = Frame(2, 1);
    std::vector<uint8_t> wide(8 * 4 * 2, 1);
    ASSERT_TRUE(MenuMovieCopyFrame(tiny.data(), tiny.size(), 2, 1, wide.data(), 32, 8, 2, MENU_MOVIE_FORMAT_8888));
    EXPECT_EQ(wide[2 * 4], 1);
    EXPECT_EQ(wide[32], 1);
    // A sample one byte short of its rows, a stride too small for the row and
    // negative sizes write nothing.
    std::vector<uint8_t> untouched(4 * 4 * 2, 9);
    EXPECT_FALSE(MenuMovieCopyFrame(big.data(), big.size() - 1, 9, 7, untouched.data(), 16, 4, 2,
                                    MENU_MOVIE_FORMAT_8888));
    EXPECT_FALSE(MenuMovieCopyFrame(big.data(), big.size(), 9, 7, untouched.data(), 12, 4, 2, MENU_MOVIE_FORMAT_8888));
    EXPECT_FALSE(MenuMovieCopyFrame(big.data(), big.size(), 9, -7, untouched.data(), 16, 4, 2,
                                    MENU_MOVIE_FORMAT_8888));
    EXPECT_EQ(untouched, std::vector<uint8_t>(4 * 4 * 2, 9));
}

}  // namespace
