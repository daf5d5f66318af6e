// BMP files: every depth and both header forms read to the expected pixels
// and palettes, RLE8 runs and early ends, top-down rows, files that must be
// refused (with their errors, nothing leaked and the file closed), and the
// 24-bit writer's exact bytes, its fallback without a row buffer and its
// failures.
#include <gtest/gtest.h>

#include <optional>

#include "rtbmp.h"
#include "tool_test.h"

using namespace ostelin::test;

namespace
{

constexpr RwRGBA kRed{200, 10, 20, 255};
constexpr RwRGBA kGreen{30, 220, 40, 255};
constexpr RwRGBA kBlue{50, 60, 230, 255};
constexpr RwRGBA kGrey{128, 128, 128, 255};

// One readable file and what it must read as: rows of colours, top row first.
struct ReadCase
{
    const char *name;
    BmpFile file;
    RwInt32 depth;
    std::vector<std::vector<RwRGBA>> expected;
};

std::vector<ReadCase> ReadCases()
{
    std::vector<ReadCase> cases;
    // 1 bit, 10 wide: two bytes of data per row, padded to 4; the most significant bit first.
    cases.push_back({"bits1", BmpFile{40, 10, 2, 1, 0, 0, {kRed, kGreen}, BmpRows({{0xC0, 0x40}, {0x81, 0x80}})}, 4,
                     {{kGreen, kRed, kRed, kRed, kRed, kRed, kRed, kGreen, kGreen, kRed},
                      {kGreen, kGreen, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kGreen}}});
    // 4 bits, 3 wide: the high nibble first.
    cases.push_back({"bits4", BmpFile{40, 3, 1, 4, 0, 3, {kRed, kGreen, kBlue}, BmpRows({{0x21, 0x00}})}, 4,
                     {{kBlue, kGreen, kRed}}});
    // 8 bits with the OS/2 header: 256 3-byte palette entries, 16-bit sizes.
    {
        std::vector<RwRGBA> palette(256, kGrey);
        palette[0] = kRed;
        palette[1] = kGreen;
        palette[2] = kBlue;
        cases.push_back({"os2_bits8", BmpFile{12, 3, 2, 8, 0, 0, palette, BmpRows({{0, 1, 2}, {2, 2, 1}})}, 8,
                         {{kBlue, kBlue, kGreen}, {kRed, kGreen, kBlue}}});
    }
    // 15 bits: 5-5-5, each shifted up by 3; 17 wide, so the row is 34 bytes stored in 36.
    {
        Bytes row;
        for (int x = 0; x < 17; x++)
            Put16(row, x == 16 ? 0x001F : 0x7C00);
        std::vector<RwRGBA> colours(17, RwRGBA{248, 0, 0, 255});
        colours[16] = RwRGBA{0, 0, 248, 255};
        cases.push_back({"bits15_wide", BmpFile{40, 17, 2, 15, 0, 0, {}, BmpRows({row, row})}, 32, {colours, colours}});
    }
    // 16 bits: 5-6-5.
    cases.push_back({"bits16", BmpFile{40, 3, 1, 16, 0, 0, {}, BmpRows({{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}})}, 32,
                     {{RwRGBA{248, 0, 0, 255}, RwRGBA{0, 252, 0, 255}, RwRGBA{0, 0, 248, 255}}}});
    // 24 bits, 3 wide: rows of 9 bytes and 3 of padding, bottom-up.
    cases.push_back({"bits24", BmpFile{40, 3, 2, 24, 0, 0, {}, BmpRows({{20, 10, 200, 40, 220, 30, 230, 60, 50},
                                                                      {128, 128, 128, 20, 10, 200, 20, 10, 200}})},
                     32, {{kGrey, kRed, kRed}, {kRed, kGreen, kBlue}}});
    // 32 bits with compression 3 reads as uncompressed; the fourth byte is not alpha.
    cases.push_back({"bits32_bitfields", BmpFile{40, 2, 1, 32, 3, 0, {}, BmpRows({{20, 10, 200, 0, 230, 60, 50, 7}})},
                     32, {{kRed, kBlue}}});
    // A negative height stores the rows top-down.
    cases.push_back({"bits24_topdown", BmpFile{40, 1, -2, 24, 0, 0, {}, BmpRows({{20, 10, 200}, {230, 60, 50}})}, 32,
                     {{kRed}, {kBlue}}});
    // A longer info header and a gap before the pixels are passed over.
    {
        BmpFile file{108, 1, 1, 24, 0, 0, {}, {}};
        file.pixels = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 20, 10, 200, 0};
        file.pixelOffset = 14 + 108 + 6;
        cases.push_back({"long_header_gap", file, 32, {{kRed}}});
    }
    // A 16-byte header: the fields it leaves out read as zero (no compression).
    cases.push_back({"short_header", BmpFile{16, 1, 1, 24, 0, 0, {}, BmpRows({{230, 60, 50}})}, 32, {{kBlue}}});
    // Large 24-bit files, both row orders: rows of 1200 unpadded bytes (the last pixel ends
    // the row exactly) and of 903 bytes padded to 904, more rows than are read at one time;
    // every pixel differs from its neighbours.
    for (const RwInt32 width : {400, 301})
        for (const RwInt32 sign : {1, -1})
        {
            const RwInt32 height = 80;
            std::vector<std::vector<RwRGBA>> colours(height, std::vector<RwRGBA>(width));
            std::vector<Bytes> fileRows;  // bottom-up unless the height is negative
            for (RwInt32 y = 0; y < height; y++)
                for (RwInt32 x = 0; x < width; x++)
                    colours[y][x] = RwRGBA{static_cast<RwUInt8>(x), static_cast<RwUInt8>(y),
                                           static_cast<RwUInt8>(x * 7 + y * 13 + (x >> 8)), 255};
            for (RwInt32 i = 0; i < height; i++)
            {
                const std::vector<RwRGBA> &row = colours[sign > 0 ? height - 1 - i : i];
                Bytes bytes;
                for (const RwRGBA &c : row)
                    bytes.insert(bytes.end(), {c.blue, c.green, c.red});
                fileRows.push_back(bytes);
            }
            cases.push_back({sign > 0 ? "bits24_large" : "bits24_large_topdown",
                             BmpFile{40, width, sign * height, 24, 0, 0, {}, BmpRows(fileRows)}, 32, colours});
        }
    return cases;
}

class BmpTest : public ToolTest
{
};

TEST_F(BmpTest, EveryDepthAndHeaderFormReadsToItsPixels)
{
    for (const ReadCase &c : ReadCases())
    {
        SCOPED_TRACE(c.name);
        Put("case.bmp", c.file.Build());
        RwImage *image = RtBMPImageRead("case.bmp");
        ExpectImage(image, c.depth, c.expected);
        RwImageDestroy(image);
        EXPECT_EQ(TakeError(), 0);
    }
}

TEST_F(BmpTest, PaletteTakesTheFilesColoursAndLeavesTheRestOpaqueBlack)
{
    // A 1-bit file gives a 4-bit image: entries 0 and 1 from the file with alpha 255.
    Put("one.bmp", BmpFile{40, 2, 1, 1, 0, 0, {kRed, kGreen}, BmpRows({{0x40}})}.Build());
    RwImage *image = RtBMPImageRead("one.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(PixelIndex(image, 0, 0), 0);
    EXPECT_EQ(PixelIndex(image, 1, 0), 1);
    EXPECT_TRUE(Same(image->palette[0], kRed));
    EXPECT_TRUE(Same(image->palette[1], kGreen));
    for (int i = 2; i < 16; i++)
        EXPECT_TRUE(Same(image->palette[i], RwRGBA{0, 0, 0, 255})) << "entry " << i;
    RwImageDestroy(image);
}

TEST_F(BmpTest, ColoursUsedDecidesHowManyEntriesAreRead)
{
    std::vector<RwRGBA> full(256);
    for (int i = 0; i < 256; i++)
        full[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(255 - i), 7, 255};
    struct Case
    {
        RwUInt32 coloursUsed;
        size_t entriesInFile;
        int entriesRead;
    } cases[] = {{0, 256, 256}, {300, 256, 256}, {3, 3, 3}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.coloursUsed);
        std::vector<RwRGBA> palette(full.begin(), full.begin() + static_cast<long>(c.entriesInFile));
        // A pixel after the palette that only reads right when the palette's length was right.
        Put("p.bmp", BmpFile{40, 1, 1, 8, 0, c.coloursUsed, palette, BmpRows({{2}})}.Build());
        RwImage *image = RtBMPImageRead("p.bmp");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(PixelIndex(image, 0, 0), 2);
        EXPECT_TRUE(Same(image->palette[c.entriesRead - 1], full[c.entriesRead - 1]));
        if (c.entriesRead < 256)
        {
            EXPECT_TRUE(Same(image->palette[c.entriesRead], RwRGBA{0, 0, 0, 255}));
        }
        RwImageDestroy(image);
    }
}

TEST_F(BmpTest, Rle8RunsAbsoluteRunsAndEarlyEnds)
{
    const std::vector<RwRGBA> palette = {kGrey, kRed, kGreen, kBlue};
    struct Case
    {
        const char *name;
        RwInt32 width, height;
        Bytes data;
        std::vector<std::vector<RwRGBA>> expected;  // top row first
    } cases[] = {
        // 03 41 00 00: three pixels of one index, then the end of the row.
        {"encoded_run", 3, 1, {0x03, 0x01, 0x00, 0x00, 0x00, 0x01}, {{kRed, kRed, kRed}}},
        // An absolute run of 3 is followed by one padding byte.
        {"absolute_run_padded", 4, 1, {0x00, 0x03, 0x02, 0x03, 0x01, 0x00, 0x01, 0x02, 0x00, 0x01},
         {{kGreen, kBlue, kRed, kGreen}}},
        // The bitmap ends after the first (bottom) row: the rows above hold index 0, not memory.
        {"end_of_bitmap", 2, 3, {0x02, 0x03, 0x00, 0x01}, {{kGrey, kGrey}, {kGrey, kGrey}, {kBlue, kBlue}}},
        // A short row keeps what the row buffer held from the row below.
        {"short_row_keeps_buffer", 2, 2, {0x02, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00},
         {{kGreen, kRed}, {kRed, kRed}}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("rle.bmp", BmpFile{40, c.width, c.height, 8, 1, 4, palette, c.data}.Build());
        RwImage *image = RtBMPImageRead("rle.bmp");
        ExpectImage(image, 8, c.expected);
        RwImageDestroy(image);
    }
}

TEST_F(BmpTest, BadFilesAreRefusedWithNothingLeft)
{
    const Bytes row24 = BmpRows({{1, 2, 3}});
    const std::vector<RwRGBA> palette = {kRed, kGreen};  // with colours-used 2 where it is read
    struct Case
    {
        const char *name;
        Bytes file;
        std::optional<RwInt32> error;  // the error recorded; none: whatever the stream records
    } cases[] = {
        {"not_bm", Bytes{'M', 'B', 0, 0, 0, 0, 0, 0}, std::nullopt},
        {"truncated_header", Cut(BmpFile{40, 1, 1, 24, 0, 0, {}, row24}.Build(), 10), std::nullopt},
        {"info_size_11", BmpFile{11, 1, 1, 24, 0, 0, {}, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"info_size_2000", BmpFile{2000, 1, 1, 24, 0, 0, {}, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"bit_count_2", BmpFile{40, 1, 1, 2, 0, 0, palette, row24}.Build(), E_RW_INVIMAGEDEPTH},
        {"rle4", BmpFile{40, 1, 1, 4, 2, 0, palette, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"bits16_bitfields", BmpFile{40, 1, 1, 16, 3, 0, {}, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"negative_width", BmpFile{40, -1, 1, 24, 0, 0, {}, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"huge", BmpFile{40, 100000, 100000, 24, 0, 0, {}, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"zero_width", BmpFile{40, 0, 1, 24, 0, 0, {}, row24}.Build(), E_RW_INVIMAGEFORMAT},
        {"rle8_top_down", BmpFile{40, 1, -1, 8, 1, 2, palette, {0x01, 0x00, 0x00, 0x01}}.Build(), E_RW_INVIMAGEFORMAT},
        {"offset_inside_headers", [&] {
             BmpFile file{40, 1, 1, 24, 0, 0, {}, row24};
             file.pixelOffset = 10;
             return file.Build();
         }(), E_RW_INVIMAGEFORMAT},
        {"offset_past_end", [&] {
             BmpFile file{40, 1, 1, 24, 0, 0, {}, row24};
             file.pixelOffset = 4000;
             return file.Build();
         }(), std::nullopt},
        {"palette_with_v4_header", BmpFile{108, 1, 1, 8, 0, 0, palette, {0, 0, 0, 0}}.Build(), E_RW_INVIMAGEFORMAT},
        {"truncated_palette", Cut(BmpFile{40, 1, 1, 8, 0, 0, std::vector<RwRGBA>(256, kRed), {0}}.Build(), 300), std::nullopt},
        {"truncated_rows", Cut(BmpFile{40, 4, 4, 24, 0, 0, {}, BmpRows({Bytes(12), Bytes(12), Bytes(12)})}.Build(), 70),
         std::nullopt},
        {"truncated_large_rows",
         Cut(BmpFile{40, 400, 80, 24, 0, 0, {}, BmpRows(std::vector<Bytes>(80, Bytes(1200)))}.Build(), 80000),
         std::nullopt},
        {"rle_run_past_row", BmpFile{40, 4, 1, 8, 1, 2, palette, {0xC8, 0x01, 0x00, 0x01}}.Build(), E_RW_INVIMAGEFORMAT},
        {"rle_absolute_past_row", BmpFile{40, 2, 1, 8, 1, 2, palette, {0x00, 0x04, 1, 1, 1, 1, 0x00, 0x01}}.Build(),
         E_RW_INVIMAGEFORMAT},
        {"rle_runs_add_past_row", BmpFile{40, 4, 1, 8, 1, 2, palette, {0x03, 0x01, 0x02, 0x01, 0x00, 0x01}}.Build(),
         E_RW_INVIMAGEFORMAT},
        {"rle_delta", BmpFile{40, 4, 2, 8, 1, 2, palette, {0x00, 0x02, 0x01, 0x01, 0x00, 0x01}}.Build(), 0},
        {"rle_truncated", BmpFile{40, 4, 2, 8, 1, 2, palette, {0x02, 0x01, 0x00}}.Build(), std::nullopt},
        {"rle_absolute_truncated", BmpFile{40, 4, 1, 8, 1, 2, palette, {0x00, 0x03, 0x01, 0x01}}.Build(), std::nullopt},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("bad.bmp", c.file);
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(RtBMPImageRead("bad.bmp"), nullptr);
        const RwInt32 error = TakeError();
        if (c.error)
        {
            EXPECT_EQ(error, *c.error);
        }
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }
}

TEST_F(BmpTest, MissingFileAndNullNameGiveNull)
{
    EXPECT_EQ(RtBMPImageRead("absent.bmp"), nullptr);
    TakeError();
    EXPECT_EQ(RtBMPImageRead(nullptr), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "imageName"));
}

TEST_F(BmpTest, EveryAllocationFailureReleasesEverything)
{
    Put("rle.bmp", FixtureSeeds("bmp")[7].second);
    const int allocations = ReadUnderFailingMemory([] { return RtBMPImageRead("rle.bmp"); });
    EXPECT_GE(allocations, 3);  // image, pixels, row buffer
}

// --- Writing ---

// A 4 x 2 32-bit image: row 0 red, green, blue, grey; row 1 the reverse.
RwImage *MakeImage32()
{
    RwImage *image = RwImageCreate(4, 2, 32);
    RwImageAllocatePixels(image);
    const RwRGBA colours[4] = {kRed, kGreen, kBlue, kGrey};
    for (int x = 0; x < 4; x++)
    {
        reinterpret_cast<RwRGBA *>(image->cpPixels)[x] = RwRGBA{colours[x].red, colours[x].green, colours[x].blue, 9};
        reinterpret_cast<RwRGBA *>(image->cpPixels + image->stride)[x] = colours[3 - x];
    }
    return image;
}

TEST_F(BmpTest, WritesTheExactTwentyFourBitLayout)
{
    RwImage *image = MakeImage32();
    EXPECT_EQ(RtBMPImageWrite(image, "shot.bmp"), image);
    const Bytes &file = File("shot.bmp");
    ASSERT_EQ(file.size(), 78u);
    Bytes expected = {'B', 'M'};
    Put32(expected, 78);
    Put32(expected, 0);
    Put32(expected, 54);
    Put32(expected, 40);
    Put32(expected, 4);
    Put32(expected, 2);
    Put16(expected, 1);
    Put16(expected, 24);
    for (int i = 0; i < 6; i++)
        Put32(expected, 0);
    // Bottom row first, blue-green-red; 12 bytes a row need no padding.
    for (const RwRGBA &c : {kGrey, kBlue, kGreen, kRed, kRed, kGreen, kBlue, kGrey})
        expected.insert(expected.end(), {c.blue, c.green, c.red});
    EXPECT_EQ(file, expected);
    RwImageDestroy(image);

    // Read back: a 32-bit image with alpha 255.
    RwImage *again = RtBMPImageRead("shot.bmp");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->depth, 32);
    EXPECT_TRUE(Same(PixelColour(again, 0, 0), kRed));
    EXPECT_TRUE(Same(PixelColour(again, 3, 1), kRed));
    RwImageDestroy(again);
}

TEST_F(BmpTest, PalettedImagesRoundTripThroughTheirPalettes)
{
    for (RwInt32 depth : {4, 8})
    {
        SCOPED_TRACE(depth);
        RwImage *image = RwImageCreate(3, 3, depth);
        RwImageAllocatePixels(image);
        for (int i = 0; i < (1 << depth); i++)
            image->palette[i] = RwRGBA{static_cast<RwUInt8>(i * 15), static_cast<RwUInt8>(i), static_cast<RwUInt8>(255 - i), 0};
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 3; x++)
                image->cpPixels[y * image->stride + x] = static_cast<RwUInt8>(y * 3 + x + 5);
        ASSERT_EQ(RtBMPImageWrite(image, "pal.bmp"), image);
        EXPECT_EQ(File("pal.bmp").size(), 54u + 3 * 12);  // 9 bytes a row padded to 12
        RwImage *again = RtBMPImageRead("pal.bmp");
        ASSERT_NE(again, nullptr);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 3; x++)
            {
                RwRGBA expected = PixelColour(image, x, y);
                expected.alpha = 255;
                EXPECT_TRUE(Same(PixelColour(again, x, y), expected)) << x << ", " << y;
            }
        RwImageDestroy(again);
        RwImageDestroy(image);
    }
}

TEST_F(BmpTest, WritesTheSameBytesWithoutARowBuffer)
{
    RwImage *image = MakeImage32();
    TestMemory &memory = TestMemory::Get();
    const size_t before = memory.sizes.size();
    ASSERT_EQ(RtBMPImageWrite(image, "buffered.bmp"), image);
    int bufferAllocation = 0;
    for (size_t i = before; i < memory.sizes.size(); i++)
        if (memory.sizes[i] == 12)
            bufferAllocation = static_cast<int>(i - before) + 1;
    ASSERT_GT(bufferAllocation, 0) << "no 3 x width row buffer was allocated";
    memory.FailAllocation(bufferAllocation);
    ASSERT_EQ(RtBMPImageWrite(image, "unbuffered.bmp"), image);
    EXPECT_EQ(memory.failedAllocations, 1);
    EXPECT_EQ(File("unbuffered.bmp"), File("buffered.bmp"));
    RwImageDestroy(image);
}

TEST_F(BmpTest, WriteFailuresGiveNull)
{
    RwImage *image = MakeImage32();
    // The file cannot be opened.
    MemoryFiles::Get().refuseWrites = true;
    EXPECT_EQ(RtBMPImageWrite(image, "shot.bmp"), nullptr);
    MemoryFiles::Get().refuseWrites = false;
    // The disk fills up in the rows: reported, and not taken for success.
    MemoryFiles::Get().writeLimit = 60;
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RtBMPImageWrite(image, "shot.bmp"), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "error - BMPEncode"));
    MemoryFiles::Get().writeLimit = -1;
    TakeError();
    // Misuse.
    EXPECT_EQ(RtBMPImageWrite(nullptr, "shot.bmp"), nullptr);
    EXPECT_EQ(RtBMPImageWrite(image, nullptr), nullptr);
    RwImage *empty = RwImageCreate(4, 2, 32);
    EXPECT_EQ(RtBMPImageWrite(empty, "shot.bmp"), nullptr);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 3u);
    RwImageDestroy(empty);
    RwImageDestroy(image);
}

} // namespace
