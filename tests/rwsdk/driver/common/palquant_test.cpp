// The palette quantiser: shared cells and their means, tree order, box cutting
// down to the entries asked for, matching (in range, packed nibbles, colours
// never added), the clamp of oversized requests, its messages, and clean
// failure of its start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine_fixture.h"
#include "palquant.h"

using namespace ostelin::test;

namespace
{

class PalQuantTest : public EngineTest
{
  protected:
    void TearDown() override
    {
        RwPalQuantSetMaxDepth(5);
        EngineTest::TearDown();
    }

    // A 32-bit image of the colours, in one row.
    static RwImage *ColourRow(const std::vector<RwRGBA> &colours)
    {
        RwImage *image = RwImageCreate(static_cast<RwInt32>(colours.size()), 1, 32);
        RwImageAllocatePixels(image);
        for (size_t i = 0; i < colours.size(); i++)
            reinterpret_cast<RwRGBA *>(image->cpPixels)[i] = colours[i];
        return image;
    }

    // Quantises the image into maxcols entries; gives the result and fills palette.
    static RwInt32 Quantise(const RwImage *image, RwInt32 maxcols, std::vector<RwRGBA> &palette,
                            std::vector<RwUInt8> *indices = nullptr, RwInt32 depth = 8)
    {
        rwPalQuantState pq;
        EXPECT_TRUE(_rwPalQuantInit(&pq));
        _rwPalQuantAddImage(&pq, image, 1.0f);
        palette.assign(256, RwRGBA{1, 2, 3, 4});
        const RwInt32 result = _rwPalQuantResolvePalette(palette.data(), maxcols, &pq);
        if (indices)
        {
            indices->assign(static_cast<size_t>(image->width * image->height), 0xEE);
            _rwPalQuantMatchImage(indices->data(), image->width, depth, FALSE, &pq, image);
        }
        _rwPalQuantTerm(&pq);
        return result;
    }
};

bool SameColour(const RwRGBA &a, const RwRGBA &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(PalQuantTest, ColoursOfOneCellShareAnEntryAtTheirMean)
{
    RwImage *image = ColourRow({{8, 8, 8, 255}, {12, 12, 12, 255}});
    std::vector<RwRGBA> palette;
    std::vector<RwUInt8> indices;
    EXPECT_EQ(Quantise(image, 16, palette, &indices), 1);
    EXPECT_TRUE(SameColour(palette[0], RwRGBA{10, 10, 10, 255}));
    for (int e = 1; e < 16; e++)
        EXPECT_TRUE(SameColour(palette[e], RwRGBA{0, 0, 0, 0})) << e;
    EXPECT_TRUE(SameColour(palette[16], RwRGBA{1, 2, 3, 4}));  // past maxcols: untouched
    EXPECT_EQ(indices, (std::vector<RwUInt8>{0, 0}));

    // Seven bits per channel tell them apart.
    RwPalQuantSetMaxDepth(7);
    EXPECT_EQ(Quantise(image, 16, palette), 2);
    EXPECT_TRUE(SameColour(palette[0], RwRGBA{8, 8, 8, 255}));
    EXPECT_TRUE(SameColour(palette[1], RwRGBA{12, 12, 12, 255}));
    RwImageDestroy(image);
}

TEST_F(PalQuantTest, FewCellsBecomeEntriesInTreeOrder)
{
    // Ten cells differing only in red: tree order is red order.
    std::vector<RwRGBA> colours;
    for (int k : {7, 2, 9, 0, 5, 3, 8, 1, 6, 4})
        colours.push_back(RwRGBA{static_cast<RwUInt8>(k * 24 + 15), 100, 60, 255});
    RwImage *image = ColourRow(colours);
    std::vector<RwRGBA> palette;
    std::vector<RwUInt8> indices;
    ASSERT_EQ(Quantise(image, 256, palette, &indices), 10);
    for (int k = 0; k < 10; k++)
        EXPECT_TRUE(SameColour(palette[k], RwRGBA{static_cast<RwUInt8>(k * 24 + 15), 100, 60, 255})) << k;
    for (int e = 10; e < 256; e++)
        ASSERT_TRUE(SameColour(palette[e], RwRGBA{0, 0, 0, 0})) << e;
    for (size_t i = 0; i < colours.size(); i++)
        EXPECT_TRUE(SameColour(palette[indices[i]], colours[i])) << i;
    RwImageDestroy(image);

    // Alpha is the last bit of each nibble, red the first.
    RwImage *mixed = ColourRow({{0, 0, 0, 255}, {128, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_EQ(Quantise(mixed, 16, palette), 3);
    EXPECT_TRUE(SameColour(palette[0], RwRGBA{0, 0, 0, 0}));
    EXPECT_TRUE(SameColour(palette[1], RwRGBA{0, 0, 0, 255}));
    EXPECT_TRUE(SameColour(palette[2], RwRGBA{128, 0, 0, 0}));
    RwImageDestroy(mixed);
}

TEST_F(PalQuantTest, ManyColoursAreCutIntoExactlyTheEntriesAsked)
{
    std::vector<RwRGBA> colours;
    RwUInt32 x = 99;
    for (int i = 0; i < 1000; i++)
    {
        x = x * 214013u + 2531011u;
        const RwUInt32 r = x >> 16;
        colours.push_back(RwRGBA{static_cast<RwUInt8>(i % 10 * 25), static_cast<RwUInt8>(i / 10 % 10 * 25),
                                 static_cast<RwUInt8>(i / 100 * 25), static_cast<RwUInt8>(r | 0x80)});
    }
    RwImage *image = ColourRow(colours);
    for (RwInt32 depth : {4, 8})
    {
        const RwInt32 entries = 1 << depth;
        std::vector<RwRGBA> palette;
        std::vector<RwUInt8> indices;
        EXPECT_EQ(Quantise(image, entries, palette, &indices, depth), entries);
        for (RwUInt8 index : indices)
            ASSERT_LT(index, entries);
        // Every entry is some box's mean, and every pixel lands near its own.
        int used = 0;
        for (RwInt32 e = 0; e < entries; e++)
            used += SameColour(palette[e], RwRGBA{0, 0, 0, 0}) ? 0 : 1;
        EXPECT_EQ(used, entries);
        for (size_t i = 0; i < colours.size(); i++)
            ASSERT_LE(std::abs(palette[indices[i]].red - colours[i].red), depth == 8 ? 40 : 130) << i;
    }
    // Asking for more than 256 cuts no more boxes than the table holds.
    std::vector<RwRGBA> palette;
    EXPECT_EQ(Quantise(image, 300, palette), 256);
    RwImageDestroy(image);
}

TEST_F(PalQuantTest, PalettisedImagesAddTheirEntriesAndMatchPackedNibbles)
{
    RwImage *indexed = RwImageCreate(3, 2, 4);
    RwImageAllocatePixels(indexed);
    for (int i = 0; i < 16; i++)
        indexed->palette[i] = RwRGBA{static_cast<RwUInt8>(i * 16), 0, 0, 255};
    const RwUInt8 rows[2][3] = {{1, 2, 3}, {0x1F, 15, 0}};  // 0x1F selects entry 15
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            indexed->cpPixels[y * indexed->stride + x] = rows[y][x];
    rwPalQuantState pq;
    ASSERT_TRUE(_rwPalQuantInit(&pq));
    _rwPalQuantAddImage(&pq, indexed, 1.0f);
    RwRGBA palette[16];
    ASSERT_EQ(_rwPalQuantResolvePalette(palette, 16, &pq), 5);
    RwUInt8 packed[2][2] = {{0xA0, 0xBB}, {0xA0, 0xBB}};
    _rwPalQuantMatchImage(&packed[0][0], 2, 4, TRUE, &pq, indexed);
    // Even columns in the low nibble, odd in the high; the unused high nibble is kept.
    EXPECT_EQ(packed[0][0], (2 << 4) | 1);
    EXPECT_EQ(packed[0][1], 0xB0 | 3);
    EXPECT_EQ(packed[1][0], (4 << 4) | 4);
    EXPECT_EQ(packed[1][1], 0xB0 | 0);
    EXPECT_TRUE(SameColour(palette[4], indexed->palette[15]));
    _rwPalQuantTerm(&pq);
    RwImageDestroy(indexed);
}

TEST_F(PalQuantTest, LookupsStayInBounds)
{
    RwImage *image = ColourRow({{0, 0, 0, 255}, {255, 255, 255, 255}});
    RwImage *stranger = ColourRow({{255, 0, 0, 255}, {0, 0, 0, 255}});
    rwPalQuantState pq;
    ASSERT_TRUE(_rwPalQuantInit(&pq));
    _rwPalQuantAddImage(&pq, image, 1.0f);
    // Before the palette is resolved every index is 255, which 4 bits cannot hold.
    RwUInt8 out[2] = {0x77, 0x77};
    _rwPalQuantMatchImage(out, 2, 4, FALSE, &pq, image);
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "nodeIndex < maxcol"));

    // More than 256 entries asked for: reported and clamped to the 256 boxes there are.
    std::vector<RwRGBA> palette(300, RwRGBA{9, 9, 9, 9});
    EXPECT_EQ(_rwPalQuantResolvePalette(palette.data(), 300, &pq), 2);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "256 < 300 == maxcols"));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "maxcols <= 256"));
    EXPECT_TRUE(SameColour(palette[255], RwRGBA{0, 0, 0, 0}));
    EXPECT_TRUE(SameColour(palette[256], RwRGBA{9, 9, 9, 9}));

    // A colour never added matches entry 0.
    _rwPalQuantMatchImage(out, 2, 8, FALSE, &pq, stranger);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    _rwPalQuantTerm(&pq);
    RwImageDestroy(stranger);
    RwImageDestroy(image);
}

TEST_F(PalQuantTest, MaxDepthAndItsMessages)
{
    RwImage *image = ColourRow({{1, 2, 3, 4}});
    std::vector<RwRGBA> palette;
    Quantise(image, 16, palette);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE,
                                         "Palettising image with only 64 (of possible 256) colors. Use "
                                         "RwPalQuantSetMaxDepth to improve color quality."));
    RwPalQuantSetMaxDepth(7);
    EXPECT_EQ(RwPalQuantGetMaxDepth(), 7u);
    Quantise(image, 16, palette);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Palettising image for maximum color quality."));
    RwPalQuantSetMaxDepth(8);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "(depth > 1) && (depth < 8)"));
    EXPECT_EQ(RwPalQuantGetMaxDepth(), 7u);
    RwImageDestroy(image);
}

TEST_F(PalQuantTest, StartFailsCleanlyWhenMemoryRunsOut)
{
    for (int n = 1; n <= 4; n++)
    {
        const size_t live = TestMemory::Get().live.size();
        TestMemory::Get().FailAllocation(n);
        rwPalQuantState pq;
        const RwBool started = _rwPalQuantInit(&pq);
        TestMemory::Get().FailAllocation(0);
        if (started)
        {
            _rwPalQuantTerm(&pq);
            break;
        }
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "failing allocation " << n;
    }
}

} // namespace
