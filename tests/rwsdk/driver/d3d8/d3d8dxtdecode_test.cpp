// DXT block decoders against values worked out by hand: the four- and
// three-colour modes of DXT1 (and whether the transparent colour was used),
// the cyan fourth colour of DXT3/DXT5 colour blocks, explicit 4-bit alpha,
// both interpolated alpha tables, block placement, and levels that hold no
// whole block.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "d3d8dxttex.h"

namespace
{

using Texel = std::array<RwUInt8, 4>;

// A colour block: endpoints and one index byte per row.
std::vector<RwUInt8> ColourBlock(RwUInt16 c0, RwUInt16 c1, std::array<RwUInt8, 4> rows)
{
    return {static_cast<RwUInt8>(c0), static_cast<RwUInt8>(c0 >> 8), static_cast<RwUInt8>(c1),
            static_cast<RwUInt8>(c1 >> 8), rows[0], rows[1], rows[2], rows[3]};
}

// Indices 0, 1, 2, 3 from left to right.
constexpr RwUInt8 kRamp = 0xE4;

Texel At(const std::vector<RwUInt8> &texels, RwInt32 width, RwInt32 x, RwInt32 y)
{
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
}

TEST(DXTDecode, DXT1ColourModes)
{
    struct Case
    {
        const char *what;
        RwUInt16 c0, c1;
        RwUInt8 rows;
        Texel colours[4];  // of indices 0 to 3 (a texel row of kRamp)
        RwBool transparent;
    };
    const Case cases[] = {
        // Red 0xF800 over blue 0x001F: 248 widened, thirds truncated (496 / 3 = 165, 248 / 3 = 82).
        {"four colours", 0xF800, 0x001F, kRamp,
         {{248, 0, 0, 255}, {0, 0, 248, 255}, {165, 0, 82, 255}, {82, 0, 165, 255}}, FALSE},
        // Equal endpoints are the three-colour mode: index 3 is transparent black.
        {"equal endpoints", 0x07E0, 0x07E0, kRamp,
         {{0, 252, 0, 255}, {0, 252, 0, 255}, {0, 252, 0, 255}, {0, 0, 0, 0}}, TRUE},
        // Three colours without index 3 in use: the half colour, nothing transparent.
        {"three colours, index 3 unused", 0x001F, 0xF800, 0x24,
         {{0, 0, 248, 255}, {248, 0, 0, 255}, {124, 0, 124, 255}, {0, 0, 248, 255}}, FALSE},
        // Odd channels truncate: (0xFFFF + 0x0821) / 2 per channel = (248 + 8) / 2 = 128.
        {"white and near black", 0x0821, 0xFFFF, kRamp,
         {{8, 4, 8, 255}, {248, 252, 248, 255}, {128, 128, 128, 255}, {0, 0, 0, 0}}, TRUE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RwUInt8> block = ColourBlock(c.c0, c.c1, {c.rows, c.rows, c.rows, c.rows});
        std::vector<RwUInt8> texels(4 * 4 * 4, 0x77);
        EXPECT_EQ(_rwD3D8DecompressDXT1(4, 4, texels.data(), block.data()), c.transparent);
        for (RwInt32 y = 0; y < 4; y++)
            for (RwInt32 x = 0; x < 4; x++)
                EXPECT_EQ(At(texels, 4, x, y), c.colours[x]) << x << "," << y;
    }
}

TEST(DXTDecode, DXT3ExplicitAlphaOverTheColourBlock)
{
    // Alpha rows: nibbles 0, 8, 8, 15 (widened by 17: 0, 136, 136, 255), then 1, 2, 3, 4.
    std::vector<RwUInt8> block = {0x80, 0xF8, 0x21, 0x43, 0x80, 0xF8, 0x21, 0x43};
    // Three-colour block: index 3 is cyan here, its alpha from the alpha block.
    std::vector<RwUInt8> colour = ColourBlock(0x001F, 0xF800, {kRamp, kRamp, kRamp, kRamp});
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<RwUInt8> texels(64, 0x77);
    _rwD3D8DecompressDXT3(4, 4, texels.data(), block.data());
    EXPECT_EQ(At(texels, 4, 0, 0), (Texel{0, 0, 248, 0}));
    EXPECT_EQ(At(texels, 4, 1, 0), (Texel{248, 0, 0, 136}));
    EXPECT_EQ(At(texels, 4, 2, 0), (Texel{124, 0, 124, 136}));
    EXPECT_EQ(At(texels, 4, 3, 0), (Texel{0, 255, 255, 255}));
    EXPECT_EQ(At(texels, 4, 0, 1), (Texel{0, 0, 248, 17}));
    EXPECT_EQ(At(texels, 4, 3, 1), (Texel{0, 255, 255, 68}));
    EXPECT_EQ(At(texels, 4, 1, 2), (Texel{248, 0, 0, 136}));
}

TEST(DXTDecode, DXT5InterpolatedAlphaTables)
{
    struct Case
    {
        const char *what;
        RwUInt8 a0, a1;
        RwUInt8 table[8];
    };
    const Case cases[] = {
        // Sevenths, truncated: 1300/7, 1200/7, 1100/7, 1000/7, 900/7, 800/7.
        {"a0 above a1", 200, 100, {200, 100, 185, 171, 157, 142, 128, 114}},
        // Fifths and the two fixed ends: index 6 is 0, index 7 is 255.
        {"a0 0, a1 255", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        {"equal", 90, 90, {90, 90, 90, 90, 90, 90, 0, 255}},
    };
    // Texel k takes index k mod 8: each 24-bit group holds 0..7 at 3 bits apiece.
    RwUInt32 group = 0;
    for (RwUInt32 i = 0; i < 8; i++)
        group |= i << (3 * i);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RwUInt8> block = {c.a0,
                                      c.a1,
                                      static_cast<RwUInt8>(group),
                                      static_cast<RwUInt8>(group >> 8),
                                      static_cast<RwUInt8>(group >> 16),
                                      static_cast<RwUInt8>(group),
                                      static_cast<RwUInt8>(group >> 8),
                                      static_cast<RwUInt8>(group >> 16)};
        std::vector<RwUInt8> colour = ColourBlock(0xF800, 0x001F, {0, 0, 0, 0});
        block.insert(block.end(), colour.begin(), colour.end());
        std::vector<RwUInt8> texels(64, 0x77);
        _rwD3D8DecompressDXT5(4, 4, texels.data(), block.data());
        for (RwInt32 k = 0; k < 16; k++)
            EXPECT_EQ(At(texels, 4, k % 4, k / 4), (Texel{248, 0, 0, c.table[k % 8]})) << "texel " << k;
    }
}

TEST(DXTDecode, BlocksArePlacedRowByRowAndOnlyWholeBlocksAreWritten)
{
    // An 8 x 8 DXT1 level: four blocks, each of one colour.
    const RwUInt16 colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<RwUInt8> blocks;
    for (RwUInt16 c : colours)
    {
        std::vector<RwUInt8> b = ColourBlock(c, 0, {0, 0, 0, 0});
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    std::vector<RwUInt8> texels(8 * 8 * 4, 0x77);
    EXPECT_FALSE(_rwD3D8DecompressDXT1(8, 8, texels.data(), blocks.data()));
    EXPECT_EQ(At(texels, 8, 3, 3), (Texel{248, 0, 0, 255}));
    EXPECT_EQ(At(texels, 8, 4, 0), (Texel{0, 252, 0, 255}));
    EXPECT_EQ(At(texels, 8, 0, 4), (Texel{0, 0, 248, 255}));
    EXPECT_EQ(At(texels, 8, 7, 7), (Texel{248, 252, 248, 255}));

    // A 6 x 6 level decodes its one whole block; a 2 x 2 level none.
    std::vector<RwUInt8> six(6 * 6 * 4, 0x77);
    _rwD3D8DecompressDXT1(6, 6, six.data(), blocks.data());
    EXPECT_EQ(At(six, 6, 3, 3), (Texel{248, 0, 0, 255}));
    EXPECT_EQ(At(six, 6, 4, 0), (Texel{0x77, 0x77, 0x77, 0x77}));
    EXPECT_EQ(At(six, 6, 0, 4), (Texel{0x77, 0x77, 0x77, 0x77}));
    std::vector<RwUInt8> two(2 * 2 * 4, 0x77);
    EXPECT_FALSE(_rwD3D8DecompressDXT1(2, 2, two.data(), blocks.data()));
    _rwD3D8DecompressDXT5(2, 2, two.data(), blocks.data());
    EXPECT_EQ(two, std::vector<RwUInt8>(16, 0x77));
}

TEST(DXTDecode, LevelSizesCountAtLeastOneBlock)
{
    EXPECT_EQ(_rwD3D8DXTLevelSize(D3DFMT_DXT1, 2, 2), 8u);
    EXPECT_EQ(_rwD3D8DXTLevelSize(D3DFMT_DXT1, 64, 32), 16u * 8u * 8u);
    EXPECT_EQ(_rwD3D8DXTLevelSize(D3DFMT_DXT5, 1, 16), 4u * 16u);
    EXPECT_EQ(_rwD3D8DXTLevelSize(D3DFMT_DXT3, 8, 4), 32u);
}

} // namespace
