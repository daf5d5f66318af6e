// The font atlas generator's failures: a folder without the DejaVu faces and
// an output folder that cannot be written are reported, not half written.
// The name editor's six action keys are drawn as six different symbols.
#include "FontAtlas.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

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

// The cell of a code in a glyph table, as rows of coverage.
std::vector<unsigned char> Cell(const CFontAtlasPicture &picture, const SFontGlyphLayout &layout, int code)
{
    std::vector<unsigned char> cell;
    for (const SFontGlyphRect &g : layout.glyphs)
        if (g.code == code)
            for (int y = g.y; y < g.y + g.h; y++)
                for (int x = g.x; x < g.x + g.w; x++)
                    cell.push_back(picture.coverage[(size_t)y * (size_t)picture.info->width + (size_t)x]);
    return cell;
}

TEST(FontAtlasGenerator, TheNameEditorsActionKeysAreSixDifferentSymbols)
{
    const SFontGlyphLayout &layout = *FindFontGlyphLayout("veranda13b");
    CFontAtlasPicture picture;
    std::string error;
    ASSERT_TRUE(DrawFontAtlas(OSTELIN_DEJAVU_DIR, *FindFontAtlas(layout.atlasName), &picture, &error)) << error;
    // Blank, delete, clear, done, cursor left, cursor right.
    const int keys[6] = {0xBB, 0xAB, 0x95, 0xB6, 0x93, 0x94};
    std::vector<std::vector<unsigned char>> cells;
    for (int code : keys) {
        cells.push_back(Cell(picture, layout, code));
        int ink = 0;
        for (unsigned char c : cells.back())
            ink += c > 128;
        EXPECT_GT(ink, 8) << "code " << code;
    }
    for (size_t a = 0; a < cells.size(); a++)
        for (size_t b = a + 1; b < cells.size(); b++)
            EXPECT_NE(cells[a], cells[b]) << "codes " << keys[a] << " and " << keys[b];
    // The cursor keys point opposite ways: each is the other mirrored, give or take a column.
    const SFontGlyphRect *left = nullptr;
    for (const SFontGlyphRect &g : layout.glyphs)
        left = g.code == 0x93 ? &g : left;
    ASSERT_NE(left, nullptr);
    int leftInk = 0, rightInk = 0;
    for (int y = 0; y < left->h; y++)
        for (int x = 0; x < left->w; x++) {
            const int weight = x < left->w / 2 ? 1 : -1;
            leftInk += weight * (cells[4][(size_t)(y * left->w + x)] > 128);
            rightInk += weight * (cells[5][(size_t)(y * left->w + x)] > 128);
        }
    EXPECT_LT(leftInk, 0) << "cursor left's base is on the right";
    EXPECT_GT(rightInk, 0) << "cursor right's base is on the left";
}

} // namespace
