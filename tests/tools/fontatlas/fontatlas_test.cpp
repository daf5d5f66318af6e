// The font atlas generator's failures: a folder without the DejaVu faces and
// an output folder that cannot be written are reported, not half written.
#include "FontAtlas.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FontAtlasGenerator, MissingFacesAndUnwritableFoldersAreReported)
{
    TempFolder folder;
    const SFontAtlasInfo &courier = *FindFontAtlas("courier");
    CFontAtlasPicture picture;
    std::string error;
    EXPECT_FALSE(DrawFontAtlas(folder.Path(), courier, &picture, &error));
    EXPECT_EQ(error, "cannot open " + folder.Path() + "/DejaVuSansMono.ttf");

    picture.info = &courier;
    picture.coverage.assign((size_t)courier.width * (size_t)courier.height, 0);
    EXPECT_FALSE(WriteFontAtlas(folder / "none", picture, &error));
    EXPECT_EQ(error, "cannot write " + (folder / "none") + "/courier.png");
    EXPECT_TRUE(WriteFontAtlas(folder.Path(), picture, &error));
    EXPECT_GT(std::filesystem::file_size(folder / "courier.png"), 0u);
}

} // namespace
