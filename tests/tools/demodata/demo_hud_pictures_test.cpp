// The in-game overlay's demo pictures carry ink exactly in the cells the
// overlay reads (panel and box pieces, doors, serve marker; the banner's word
// and plate; the controller icons and list markers) and nothing at a place
// it never reads, which would bleed in at a cell's edge.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DemoArena.h"

namespace {

std::map<std::string, CDemoImage> Pictures()
{
    std::map<std::string, CDemoImage> byName;
    for (const CDemoPicture &picture : DemoHudPictures())
        byName.emplace(picture.m_File, picture.m_Image);
    return byName;
}

// Whether any pixel of the rectangle is opaque, and whether all are.
bool AnyInk(CDemoImage &image, int x0, int y0, int w, int h)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (image.At(x, y).alpha != 0)
                return true;
    return false;
}
bool AllInk(CDemoImage &image, int x0, int y0, int w, int h)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (image.At(x, y).alpha == 0)
                return false;
    return true;
}

TEST(DemoHudPictures, CellsWhereTheOverlayReadsThem)
{
    std::map<std::string, CDemoImage> pictures = Pictures();
    ASSERT_EQ(3u, pictures.size());

    CDemoImage &score = pictures.at("igscore.png");
    struct Cell {
        int x, y, w, h;
    } const pieces[] = {{0, 0, 16, 59}, {16, 0, 19, 59}, {35, 0, 16, 59}, {0, 59, 16, 9}, {16, 59, 32, 9},
                        {54, 0, 62, 40}};
    for (const Cell &c : pieces)
        EXPECT_TRUE(AllInk(score, c.x, c.y, c.w, c.h)) << c.x << "," << c.y;
    EXPECT_TRUE(AnyInk(score, 0, 111, 19, 17));
    EXPECT_FALSE(AnyInk(score, 0, 69, 128, 40));   // between the pieces and the marker
    EXPECT_FALSE(AnyInk(score, 117, 0, 11, 128));  // right of the doors
    // The word in the top half, the plate in the bottom.
    CDemoImage &replay = pictures.at("replay.png");
    EXPECT_EQ(256, replay.m_Width);
    EXPECT_TRUE(AnyInk(replay, 0, 0, 256, 64));
    EXPECT_TRUE(AnyInk(replay, 0, 64, 256, 64));

    CDemoImage &icons = pictures.at("dccapt.png");
    for (int c = 0; c < 4; c++) {
        EXPECT_TRUE(AnyInk(icons, c * 60, 0, 60, 74)) << "pad " << c + 1;
        EXPECT_TRUE(AnyInk(icons, c * 60, 74, 60, 56)) << "computer " << c + 1;
        // The player list's markers of every place, not only the first.
        EXPECT_TRUE(AnyInk(icons, c * 16, 140, 15, 19)) << "list marker of person " << c + 1;
        EXPECT_TRUE(AnyInk(icons, c * 16, 160, 15, 15)) << "list marker of computer " << c + 1;
    }
}

} // namespace
