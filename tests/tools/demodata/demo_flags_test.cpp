// The cup chooser's flags ("flag1" to "flag16", by country) are pictures of
// the countries' real flags: each is sampled where its design has a colour of
// its own (a band, a cross, a disc, a star, a shield), so a flag that falls
// back to a stand-in, or a country given another's flag, fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "CountryFlags.h"
#include "FrontendDemo.h"

namespace {

struct SFlagSample {
    int x, y;
    RwRGBA colour;
};

struct SFlagCase {
    const char *country;
    std::vector<SFlagSample> samples;
};

constexpr RwRGBA kWhite = {245, 245, 245, 255}, kRed = {200, 25, 40, 255}, kBlue = {0, 40, 130, 255},
                 kGreen = {0, 130, 60, 255}, kYellow = {250, 200, 0, 255}, kBlack = {25, 25, 25, 255};

// In country order; points on the 96 x 64 picture, its hoist on the left.
const SFlagCase kFlags[16] = {
    {"Australia", {{70, 4, kBlue}, {24, 16, kRed}, {19, 3, kWhite}, {24, 48, kWhite}, {72, 53, kWhite}, {60, 45, kBlue}}},
    {"Brazil", {{4, 4, kGreen}, {48, 12, kYellow}, {52, 22, kBlue}, {90, 60, kGreen}}},
    {"Japan", {{48, 32, kRed}, {8, 8, kWhite}, {88, 56, kWhite}}},
    {"Croatia", {{80, 8, kRed}, {80, 32, kWhite}, {80, 56, kBlue}, {39, 15, kRed}, {43, 15, kWhite}}},
    {"Czech Republic", {{80, 10, kWhite}, {80, 54, kRed}, {8, 32, kBlue}}},
    {"France", {{16, 32, kBlue}, {48, 32, kWhite}, {80, 32, kRed}}},
    {"Germany", {{48, 10, kBlack}, {48, 32, kRed}, {48, 54, kYellow}}},
    {"Great Britain", {{48, 32, kRed}, {48, 5, kRed}, {39, 5, kWhite}, {30, 8, kBlue}, {88, 32, kRed}}},
    {"Italy", {{16, 32, kGreen}, {48, 32, kWhite}, {80, 32, kRed}}},
    {"Kenya", {{8, 8, kBlack}, {8, 20, kWhite}, {8, 32, kRed}, {8, 56, kGreen}, {48, 32, kWhite}, {40, 32, kBlack}}},
    {"Mexico", {{16, 32, kGreen}, {48, 10, kWhite}, {80, 32, kRed}, {48, 28, {120, 75, 30, 255}}}},
    {"Morocco", {{8, 8, kRed}, {48, 34, kRed}, {48, 19, kGreen}, {88, 56, kRed}}},
    {"Slovakia", {{80, 10, kWhite}, {80, 32, kBlue}, {80, 54, kRed}, {22, 14, kRed}, {32, 18, kWhite}, {32, 45, kBlue}}},
    {"Spain", {{80, 8, kRed}, {80, 32, kYellow}, {80, 56, kRed}, {26, 26, kRed}}},
    {"Sweden", {{10, 10, {0, 106, 167, 255}}, {36, 10, kYellow}, {70, 32, kYellow}, {70, 10, {0, 106, 167, 255}}}},
    {"United States", {{80, 2, kRed}, {80, 7, kWhite}, {37, 33, {60, 59, 110, 255}}, {3, 3, kWhite}, {80, 60, kRed}}},
};

bool Near(RwRGBA a, RwRGBA b)
{
    return std::abs(a.red - b.red) <= 45 && std::abs(a.green - b.green) <= 45 && std::abs(a.blue - b.blue) <= 45;
}

std::string Describe(RwRGBA c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

TEST(DemoFlags, EachCountryShowsItsOwnFlag)
{
    std::map<std::string, CDemoImage> pictures;
    for (const CDemoPicture &picture : DemoFrontendPictures())
        pictures.emplace(picture.m_File, picture.m_Image);
    for (int c = 0; c < 16; c++) {
        const auto found = pictures.find("flag" + std::to_string(c + 1) + ".png");
        ASSERT_NE(found, pictures.end()) << kFlags[c].country;
        CDemoImage &flag = found->second;
        ASSERT_EQ(flag.m_Width, kDemoFlagWidth);
        ASSERT_EQ(flag.m_Height, kDemoFlagHeight);
        for (const SFlagSample &s : kFlags[c].samples)
            EXPECT_TRUE(Near(flag.At(s.x, s.y), s.colour))
                << kFlags[c].country << " at " << s.x << "," << s.y << ": " << Describe(flag.At(s.x, s.y))
                << ", not " << Describe(s.colour);
    }
}

} // namespace
