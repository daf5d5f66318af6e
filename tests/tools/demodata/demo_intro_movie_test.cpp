// The intro movies as the builder makes them: each an MPEG-1 system stream of
// a few hundred kilobytes at most, whose title animation fades its title in
// (the first frame holds none of the gold the last one shows), written the
// same twice. The second movie's last frame is saved in the build's test folder
// (docs/intro-frame.png). Playing them through the movie reader is the
// intro's own test (test_tennis_pc_movies).
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MovieDemo.h"
#include "TempFolder.h"

namespace {

std::vector<unsigned char> Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels of the title's gold (250, 210, 70) in the picture, give or take the blend.
int GoldPixels(const std::vector<unsigned char> &rgb)
{
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        count += rgb[i] > 200 && rgb[i + 1] > 160 && rgb[i + 1] < 230 && rgb[i + 2] < 120;
    return count;
}

bool SavePng(const std::string &path, int width, int height, const std::vector<unsigned char> &rgb)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; y++)
            png_write_row(png, const_cast<png_bytep>(&rgb[(size_t)y * (size_t)width * 3]));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// The intro movies and the menus' films, all made the same way.
std::vector<CDemoMovie> AllMovies()
{
    std::vector<CDemoMovie> movies = DemoIntroMovies();
    movies.insert(movies.end(), DemoMenuMovies().begin(), DemoMenuMovies().end());
    return movies;
}

TEST(DemoIntroMovies, EachIsASmallMpegSystemStreamWritingTheSameBytesTwice)
{
    TempFolder folder;
    ASSERT_EQ(DemoIntroMovies().size(), 2u);
    for (const CDemoMovie &movie : AllMovies()) {
        SCOPED_TRACE(movie.m_Name);
        std::string error;
        ASSERT_TRUE(DemoWriteIntroMovie(movie, OSTELIN_DEJAVU_DIR, folder / "a.mpg", &error)) << error;
        ASSERT_TRUE(DemoWriteIntroMovie(movie, OSTELIN_DEJAVU_DIR, folder / "b.mpg", &error)) << error;
        const std::vector<unsigned char> a = Bytes(folder / "a.mpg");
        ASSERT_GT(a.size(), 4u);
        EXPECT_LT(a.size(), 256u * 1024u);
        EXPECT_EQ(std::vector<unsigned char>(a.begin(), a.begin() + 4), (std::vector<unsigned char>{0, 0, 1, 0xBA}))
            << "a pack header first";
        EXPECT_TRUE(a == Bytes(folder / "b.mpg"));
    }
    std::string error;
    EXPECT_FALSE(DemoWriteIntroMovie(DemoIntroMovies()[0], folder / "no faces", folder / "c.mpg", &error));
    EXPECT_NE(error.find("DejaVuSans-Bold.ttf"), std::string::npos) << error;
}

TEST(DemoIntroMovies, TheTitleFadesIn)
{
    for (const CDemoMovie &movie : AllMovies()) {
        SCOPED_TRACE(movie.m_Name);
        std::vector<unsigned char> first, last;
        std::string error;
        ASSERT_TRUE(DemoIntroMovieFrame(movie, OSTELIN_DEJAVU_DIR, 0, &first, &error)) << error;
        ASSERT_TRUE(DemoIntroMovieFrame(movie, OSTELIN_DEJAVU_DIR, movie.m_Frames - 1, &last, &error)) << error;
        ASSERT_EQ(last.size(), (size_t)kDemoMovieWidth * kDemoMovieHeight * 3);
        EXPECT_EQ(GoldPixels(first), 0);
        EXPECT_GT(GoldPixels(last), 500) << "the title in gold";
        if (movie.m_Name == DemoIntroMovies().back().m_Name) {
            EXPECT_TRUE(SavePng(TestOutputPath("intro-frame.png"), kDemoMovieWidth, kDemoMovieHeight, last));
        }
    }
}

} // namespace
