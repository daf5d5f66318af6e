// The stand-in application's first frame through the OpenGL back end, from an
// archive of the generated font atlases: the court-green background with the
// title in white. The frame is saved as placeholder-first-frame.png in the
// test's folder (docs/placeholder-first-frame.png is a copy).
#include "PlaceholderApp.h"

#include "FontLayouts.h"
#include "PakFixture.h"
#include "PcPlatform.h"
#include "TempFolder.h"
#include "d3d8_gl_driver_fixture.h"
#include "d3d8_testctl.h"
#include "win32_testctl.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

using ostelin::test::Picture;
using ostelin::test::ReadSurface;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAtlas(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WritePicture(const Picture &picture, const char *path)
{
    // The deleter closes the file on each way out of the function, the error path included.
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path, "wb"), std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> rows(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); i++) {
        // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x104828
        // becomes the bytes 0x10, 0x48, 0x28.
        rows[3 * i] = (png_byte)(picture.pixels[i] >> 16);
        rows[3 * i + 1] = (png_byte)(picture.pixels[i] >> 8);
        rows[3 * i + 2] = (png_byte)picture.pixels[i];
    }
    const UINT height = (UINT)(picture.pixels.size() / picture.width);
    // libpng reports an error by jumping back here. The file and the rows are built before this
    // point, so the jump passes over no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, picture.width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (UINT y = 0; y < height; y++)
        png_write_row(png, &rows[(size_t)y * picture.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

TEST(PlaceholderGL, FirstFrameShowsTheTitleOnTheCourt)
{
    D3D8TestReset();
    ASSERT_TRUE(D3D8UseOpenGL(TRUE));
    TempFolder folder;
    PakContents contents;
    for (const SFontAtlasInfo &atlas : FontAtlases())
        contents.emplace_back(std::string(atlas.name) + ".png",
                              ReadAtlas(std::string(OSTELIN_FONT_ATLAS_DIR) + "/" + atlas.name + ".png"));
    BuildPak(folder, "DATAPC.PAK", contents);
    // The working folder moves to the one that holds the archive. The old path is kept to save the
    // picture there and to go back at the end.
    char start[4096];
    ASSERT_NE(nullptr, getcwd(start, sizeof(start)));
    ASSERT_EQ(0, chdir(folder.Path().c_str()));

    HWND window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    gc_Platform.SetMainWindow(window);
    const char *words[] = {"OSTELIN.EXE", "-windowed"};
    gc_Platform.SetCommandLineWords(2, words);
    auto *app = static_cast<CPlaceholderApp *>(GetPlaceholderHost().CreateTennisApp());
    ASSERT_NE(nullptr, app);
    app->SetPlatform(&gc_Platform);
    ASSERT_EQ(1, app->RwInitialise(window));
    ASSERT_EQ(1, app->Update(1.0f / 60.0f));

    // One Update has run by now, so the surface holds the first frame.
    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(640u, picture.width);
    EXPECT_EQ(0x104828u, picture.At(5, 5)) << "the court-green background";
    // Counts exact white in a box of 240 by 60 pixels where the title should be. Edge pixels
    // blended with the green do not count, so the limit of 200 is far below the box's 14400.
    int white = 0;
    for (LONG y = 170; y < 230; y++)
        for (LONG x = 200; x < 440; x++)
            white += picture.At(x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 200) << "the title's ink";
    // Needs the full path, because the working folder is still the temporary one.
    EXPECT_TRUE(WritePicture(picture, (std::string(start) + "/placeholder-first-frame.png").c_str()));

    delete app;
    Win32WindowDestroy(window);
    // The working folder and the choice of back end belong to the whole process, so both are put
    // back for the tests that follow.
    EXPECT_EQ(0, chdir(start));
    D3D8UseOpenGL(FALSE);
}
