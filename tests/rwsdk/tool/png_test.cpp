// PNG files: every colour type, bit depths below and above 8, interlacing,
// palettes with and without transparency, writing and reading back 4-, 8-
// and 32-bit images, damaged and oversized files, failing writes, and every
// allocation failing in turn (libpng's long jumps must release everything).
#include <gtest/gtest.h>

#include "rtpng.h"
#include "tool_test.h"

using namespace ostelin::test;

namespace
{

// Exercises RtPNGImageRead and RtPNGImageWrite on files kept in memory. Reading tests build a PNG
// with PngFile, store it with Put, and compare the image's depth, pixels and palette with
// hand-worked values; writing tests start from MakeImage and either read the result back or
// inspect its chunks. The failure tests feed damaged files, null arguments, refused or cut-off
// writes and failing allocations, and compare the number of live blocks where leaks matter. Those
// switches and counters sit in shared objects, so tests set, clear or restore them around the call
// they measure.
constexpr RwRGBA kRed{200, 10, 20, 255};
constexpr RwRGBA kGreen{30, 220, 40, 255};
constexpr RwRGBA kBlue{50, 60, 230, 255};
constexpr RwRGBA kGrey{128, 128, 128, 255};

// Takes ints so that loop counters and sums can be passed without a cast at the call. Alpha
// defaults to opaque, which is what a grey ramp entry has.
RwRGBA Grey(int level, int alpha = 255)
{
    return RwRGBA{static_cast<RwUInt8>(level), static_cast<RwUInt8>(level), static_cast<RwUInt8>(level),
                  static_cast<RwUInt8>(alpha)};
}

struct ReadCase
{
    const char *name;
    PngFile file;
    // Depth of the image that is read, not the bit depth in the file: 1-bit grey becomes 8, and a
    // 1- or 2-bit palette becomes 4.
    RwInt32 depth;
    std::vector<std::vector<RwRGBA>> expected;  // top row first
};

// The numbers in a PngFile are width, height, bit depth, colour type and interlacing; then come
// palette, transparency and the packed bytes of the rows. Grey and palette files are expected as
// paletted images, while RGB files and those with an alpha channel are expected as 32-bit ones.
std::vector<ReadCase> ReadCases()
{
    std::vector<ReadCase> cases;
    cases.push_back({"grey8", PngFile{3, 1, 8, 0, 0, {}, {}, {{0, 100, 255}}}, 8, {{Grey(0), Grey(100), Grey(255)}}});
    // 1-bit grey is expanded to 0 and 255.
    cases.push_back({"grey1", PngFile{10, 1, 1, 0, 0, {}, {}, {{0xA5, 0x80}}}, 8,
                     {{Grey(255), Grey(0), Grey(255), Grey(0), Grey(0), Grey(255), Grey(0), Grey(255), Grey(255),
                       Grey(0)}}});
    // 16-bit samples keep their high byte.
    cases.push_back({"grey16", PngFile{2, 1, 16, 0, 0, {}, {}, {{0x12, 0x34, 0xAB, 0xCD}}}, 8,
                     {{Grey(0x12), Grey(0xAB)}}});
    cases.push_back({"rgb8", PngFile{2, 2, 8, 2, 0, {}, {}, {{200, 10, 20, 30, 220, 40}, {50, 60, 230, 128, 128, 128}}},
                     32, {{kRed, kGreen}, {kBlue, kGrey}}});
    // The high bytes of 0xFF01, 0x8002 and 0x0103 give 255, 128 and 1; alpha is filled in as 255.
    cases.push_back({"rgb16", PngFile{1, 1, 16, 2, 0, {}, {}, {{0xFF, 0x01, 0x80, 0x02, 0x01, 0x03}}}, 32,
                     {{RwRGBA{255, 128, 1, 255}}}});
    // Two transparency values give alpha to entries 0 and 1 only.
    cases.push_back({"palette8_trns", PngFile{3, 1, 8, 3, 0, {kRed, kGreen, kBlue}, {0, 128}, {{0, 1, 2}}}, 8,
                     {{RwRGBA{200, 10, 20, 0}, RwRGBA{30, 220, 40, 128}, kBlue}}});
    // 2 bits a pixel: a 4-bit image, one index per byte.
    cases.push_back({"palette2", PngFile{5, 1, 2, 3, 0, {kRed, kGreen, kBlue, kGrey}, {}, {{0x1B, 0x40}}}, 4,
                     {{kRed, kGreen, kBlue, kGrey, kGreen}}});
    // 0xA0 is 10100000 in binary; the top three bits 1, 0, 1 pick blue, red, blue, and the
    // remaining five are padding.
    cases.push_back({"palette1", PngFile{3, 1, 1, 3, 0, {kRed, kBlue}, {}, {{0xA0}}}, 4, {{kBlue, kRed, kBlue}}});
    // Alpha varies from pixel to pixel here, so grey is spread over red, green and blue of a
    // 32-bit image instead of becoming a palette index.
    cases.push_back({"grey_alpha8", PngFile{2, 1, 8, 4, 0, {}, {}, {{10, 200, 90, 30}}}, 32,
                     {{Grey(10, 200), Grey(90, 30)}}});
    cases.push_back({"grey_alpha16", PngFile{1, 1, 16, 4, 0, {}, {}, {{0x55, 0x01, 0xEE, 0x02}}}, 32, {{Grey(0x55, 0xEE)}}});
    cases.push_back({"rgba8", PngFile{2, 1, 8, 6, 0, {}, {}, {{1, 2, 3, 4, 250, 251, 252, 253}}}, 32,
                     {{RwRGBA{1, 2, 3, 4}, RwRGBA{250, 251, 252, 253}}}});
    cases.push_back({"rgba16", PngFile{1, 1, 16, 6, 0, {}, {}, {{0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0xFF}}}, 32,
                     {{RwRGBA{0x10, 0x20, 0x30, 0x40}}}});
    // Adam7: the passes are put back together.
    {
        // The colours differ at each position, so a pixel put back in the wrong place shows: (2,
        // 1) is 160, 90, 3. At 3 by 3 the second and third Adam7 passes hold no pixels, so empty
        // passes are covered too.
        std::vector<Bytes> rows(3);
        std::vector<std::vector<RwRGBA>> expected(3);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 3; x++)
            {
                const RwRGBA c{static_cast<RwUInt8>(x * 80), static_cast<RwUInt8>(y * 90), static_cast<RwUInt8>(x + y), 255};
                rows[y].insert(rows[y].end(), {c.red, c.green, c.blue});
                expected[y].push_back(c);
            }
        cases.push_back({"rgb8_adam7", PngFile{3, 3, 8, 2, 1, {}, {}, rows}, 32, expected});
    }
    // A grey file's transparent colour is not palette alpha: the ramp stays opaque.
    cases.push_back({"grey8_trns", PngFile{2, 1, 8, 0, 0, {}, {0, 100}, {{100, 0}}}, 8, {{Grey(100), Grey(0)}}});
    return cases;
}

class PngTest : public ToolTest
{
};

TEST_F(PngTest, EveryColourTypeReadsToItsPixels)
{
    for (const ReadCase &c : ReadCases())
    {
        SCOPED_TRACE(c.name);
        Put("case.png", c.file.Build());
        RwImage *image = RtPNGImageRead("case.png");
        ExpectImage(image, c.depth, c.expected);
        RwImageDestroy(image);
        EXPECT_EQ(TakeError(), 0);
    }
}

// Checks the palette entries that no pixel uses. A 2-bit file with four colours gives a 4-bit
// image of 16 entries: 0 to 3 come from the file, and 4 to 15 must still be Grey(4) to Grey(15). A
// grey file supplies no entries, so its whole palette is the ramp.
TEST_F(PngTest, PalettesStartAsAGreyRampUnderTheFilesEntries)
{
    struct Case
    {
        const char *name;
        PngFile file;
        int fileEntries;
    } cases[] = {
        {"grey", PngFile{1, 1, 8, 0, 0, {}, {}, {{7}}}, 0},
        {"palette2_trns", PngFile{4, 1, 2, 3, 0, {kRed, kGreen, kBlue, kGrey}, {10, 20}, {{0x1B}}}, 4},
        {"palette8_trns", PngFile{1, 1, 8, 3, 0, {kRed, kGreen, kBlue}, {10, 20, 30}, {{2}}}, 3},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("p.png", c.file.Build());
        RwImage *image = RtPNGImageRead("p.png");
        ASSERT_NE(image, nullptr);
        const int entries = 1 << image->depth;
        for (int i = c.fileEntries; i < entries; i++)
            EXPECT_TRUE(Same(image->palette[i], Grey(i))) << "entry " << i << " is " << Text(image->palette[i]);
        for (int i = 0; i < c.fileEntries; i++)
        {
            // The transparency list may be shorter than the palette; entries past its end are
            // opaque. With {10, 20} and four colours the alphas are 10, 20, 255, 255.
            const int alpha = i < static_cast<int>(c.file.transparency.size()) ? c.file.transparency[i] : 255;
            EXPECT_EQ(image->palette[i].alpha, alpha) << "entry " << i;
            EXPECT_EQ(image->palette[i].red, c.file.palette[i].red);
        }
        RwImageDestroy(image);
    }
}

// Images of each depth with every palette entry and pixel different.
RwImage *MakeImage(RwInt32 depth)
{
    RwImage *image = RwImageCreate(3, 2, depth);
    RwImageAllocatePixels(image);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
            // Rows are found by stride, which need not equal the width in bytes. Paletted images,
            // 4-bit ones included, hold one index per byte; the largest index is 5 * 2 = 10 at
            // depth 4 and 5 * 37 = 185 at depth 8, both inside the palette.
            RwUInt8 *row = image->cpPixels + y * image->stride;
            if (depth == 32)
                reinterpret_cast<RwRGBA *>(row)[x] = RwRGBA{static_cast<RwUInt8>(x * 70), static_cast<RwUInt8>(y * 90),
                                                            static_cast<RwUInt8>(x + y), static_cast<RwUInt8>(40 * x + y)};
            else
                row[x] = static_cast<RwUInt8>((y * 3 + x) * (depth == 4 ? 2 : 37));
        }
    // Blue and alpha wrap at 256 in an 8-bit palette (entry 52 has alpha 260 - 256 = 4), but red
    // equals the index, so no two entries are alike. The caller destroys the returned image.
    for (int i = 0; depth != 32 && i < (1 << depth); i++)
        image->palette[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(255 - i), static_cast<RwUInt8>(i * 3),
                                   static_cast<RwUInt8>(i * 5)};
    return image;
}

TEST_F(PngTest, WrittenImagesReadBackTheSame)
{
    for (RwInt32 depth : {4, 8, 32})
    {
        SCOPED_TRACE(depth);
        RwImage *image = MakeImage(depth);
        ASSERT_EQ(RtPNGImageWrite(image, "out.png"), image);
        RwImage *again = RtPNGImageRead("out.png");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->depth, depth);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++)
            {
                // Indices are compared as well as colours, since a writer that reordered the
                // palette could still give the right colours.
                if (depth != 32)
                {
                    EXPECT_EQ(PixelIndex(again, x, y), PixelIndex(image, x, y));
                }
                EXPECT_TRUE(Same(PixelColour(again, x, y), PixelColour(image, x, y))) << x << ", " << y;
            }
        for (int i = 0; depth != 32 && i < (1 << depth); i++)
            EXPECT_TRUE(Same(again->palette[i], image->palette[i])) << "entry " << i;
        RwImageDestroy(again);
        RwImageDestroy(image);
    }
}

// Reads the chunks of the written file directly, because a round trip would not show how the data
// was stored. Sixteen entries take 16 * 3 = 48 palette bytes and 16 alpha bytes; 256 entries take
// 768 and 256. A 32-bit image is stored as colour type 6 and has neither chunk.
TEST_F(PngTest, PalettedImagesWriteEveryEntryWithItsAlpha)
{
    struct Case
    {
        RwInt32 depth;
        int bitDepth;
        int colourType;
        size_t paletteBytes;
        size_t transparencyBytes;
    } cases[] = {{4, 4, 3, 48, 16}, {8, 8, 3, 768, 256}, {32, 8, 6, 0, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.depth);
        RwImage *image = MakeImage(c.depth);
        // Even a fully opaque palette is written with its transparency chunk.
        for (int i = 0; c.depth != 32 && i < (1 << c.depth); i++)
            image->palette[i].alpha = 255;
        ASSERT_EQ(RtPNGImageWrite(image, "out.png"), image);
        // Starting at 0 lets a chunk that is absent compare equal to the expected size of 0.
        size_t palette = 0, transparency = 0;
        for (const auto &[type, payload] : PngChunks(File("out.png")))
        {
            if (type == "IHDR")
            {
                // In the IHDR payload width and height take bytes 0 to 7, so bit depth is byte 8,
                // colour type byte 9 and interlacing byte 12.
                EXPECT_EQ(payload[8], c.bitDepth);
                EXPECT_EQ(payload[9], c.colourType);
                EXPECT_EQ(payload[12], 0);  // not interlaced
            }
            if (type == "PLTE")
                palette = payload.size();
            if (type == "tRNS")
                transparency = payload.size();
        }
        EXPECT_EQ(palette, c.paletteBytes);
        EXPECT_EQ(transparency, c.transparencyBytes);
        RwImageDestroy(image);
    }
}

TEST_F(PngTest, BadFilesGiveNullWithNothingLeft)
{
    const Bytes good = PngFile{4, 4, 8, 2, 0, {}, {}, std::vector<Bytes>(4, Bytes(12, 9))}.Build();
    // The bytes are passed by value, so the good file stays intact for the other cases. Offset 29
    // is the first checksum byte of IHDR: 8 signature bytes, 4 of length, 4 of type and 13 of data
    // come before it.
    auto flip = [](Bytes bytes, size_t at) {
        bytes[at] ^= 0x55;
        return bytes;
    };
    // An IDAT holding only the first of four rows.
    PngFile short_{4, 4, 8, 0, 0, {}, {}, {Bytes(4, 1)}};
    Bytes shortData = short_.Build();
    // IHDR says 4 rows; rebuild the header of the one-row file to say so.
    PngFile fourRows{4, 4, 8, 0, 0, {}, {}, std::vector<Bytes>(4, Bytes(4, 1))};
    const Bytes header = fourRows.Build();
    // Signature (8) and the complete IHDR chunk (25) make 33 bytes. Taking the header together
    // with its own checksum keeps it valid, so the read has to fail on the missing rows and not on
    // the header.
    Bytes lying(header.begin(), header.begin() + 33);
    lying.insert(lying.end(), shortData.begin() + 33, shortData.end());
    struct Case
    {
        const char *name;
        Bytes file;
    } cases[] = {
        {"not_png", Bytes{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"empty", Bytes{}},
        {"truncated", Cut(good, good.size() / 2)},
        {"bad_header_crc", flip(good, 29)},
        {"bad_data_crc", flip(good, 45)},
        {"huge", PngFile{20000, 20000, 8, 0, 0, {}, {}, {Bytes(1, 0)}}.Build()},
        {"zero_width", PngFile{0, 1, 8, 0, 0, {}, {}, {Bytes{}}}.Build()},
        {"colour_type_5", PngFile{1, 1, 8, 5, 0, {}, {}, {Bytes(3, 0)}}.Build()},
        {"palette_without_plte", PngFile{1, 1, 8, 3, 0, {}, {}, {Bytes(1, 0)}}.Build()},
        {"too_little_data", lying},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("bad.png", c.file);
        // Counted just before the read, so the comparison shows only blocks the read itself left
        // behind.
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(RtPNGImageRead("bad.png"), nullptr);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
        // The error is taken without comparing it: this test fixes the null result, the block
        // count and the closed handles, not the code for each kind of damage.
        TakeError();
    }
}

// A chunk whose declared length has nothing behind it: the signature and header, then a suggested
// palette declaring 1 GiB followed by one byte. The read fails at once without asking for a block
// anywhere near that size, and libpng's complaints go to the debug messages, not standard error.
TEST_F(PngTest, HugeDeclaredChunkIsRefusedWithoutItsAllocation)
{
    Bytes file = Cut(PngFile{4, 4, 8, 2, 0, {}, {}, std::vector<Bytes>(4, Bytes(12, 9))}.Build(), 33);
    PutBig32(file, 0x40000000u);
    file.insert(file.end(), {'s', 'P', 'L', 'T', 'p'});
    // 33 bytes of signature and header, 4 of length, 4 of chunk type and a single payload byte;
    // neither the rest of the payload nor a checksum follows.
    ASSERT_EQ(file.size(), 42u);
    Put("huge_chunk.png", file);
    // Cleared after Put, so the sizes checked below are those requested from here on.
    TestMemory::Get().sizes.clear();
    DebugRecorder::Get().Clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RtPNGImageRead("huge_chunk.png"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The bound is 8 MiB, 128 times smaller than the declared 1 GiB.
    for (size_t size : TestMemory::Get().sizes)
        EXPECT_LE(size, size_t{8} << 20);
    bool reported = false;
    // One message that begins with the prefix is enough; rfind with position 0 matches only at the
    // start of the text.
    for (const DebugMessage &message : DebugRecorder::Get().messages)
        reported |= message.type == rwDEBUGMESSAGE && message.function == "RtPNGImageRead" &&
                    message.text.rfind("libpng error: ", 0) == 0;
    EXPECT_TRUE(reported);
    TakeError();
}

TEST_F(PngTest, NullArgumentsSetNullPointerErrors)
{
    EXPECT_EQ(RtPNGImageRead(nullptr), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
    RwImage *image = MakeImage(32);
    EXPECT_EQ(RtPNGImageWrite(image, nullptr), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
    EXPECT_EQ(RtPNGImageWrite(nullptr, "out.png"), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
    // The last write had a valid name but no image, so the null check has to come before the file
    // is created.
    EXPECT_FALSE(MemoryFiles::Get().Has("out.png"));
    // A missing file also gives null, but the error it leaves is not compared.
    EXPECT_EQ(RtPNGImageRead("absent.png"), nullptr);
    RwImageDestroy(image);
}

TEST_F(PngTest, FailedWritesGiveNull)
{
    RwImage *image = MakeImage(8);
    MemoryFiles::Get().refuseWrites = true;
    EXPECT_EQ(RtPNGImageWrite(image, "out.png"), nullptr);
    MemoryFiles::Get().refuseWrites = false;
    // The limits stop the write at different stages: at the start, after the 8 signature bytes,
    // beyond the 33 bytes of signature and header, and before the 768 palette bytes can be
    // complete. The live count is compared each time, since a long jump out of libpng must not
    // strand blocks.
    for (long limit : {0L, 8L, 40L, 300L})
    {
        SCOPED_TRACE(limit);
        MemoryFiles::Get().writeLimit = limit;
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(RtPNGImageWrite(image, "out.png"), nullptr);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
    }
    MemoryFiles::Get().writeLimit = -1;
    TakeError();
    RwImageDestroy(image);
}

TEST_F(PngTest, EveryAllocationFailureReleasesEverything)
{
    // A palette file with transparency at 2 bits takes the read through palette, alpha and
    // unpacking in one go.
    Put("in.png", PngFile{5, 1, 2, 3, 0, {kRed, kGreen, kBlue, kGrey}, {0, 128}, {{0x1B, 0x40}}}.Build());
    // The minimum of 4 guards against a run that passes because hardly any allocation was made to
    // fail.
    EXPECT_GE(ReadUnderFailingMemory([] { return RtPNGImageRead("in.png"); }), 4);
    // Made once, outside the failing runs, so only the allocations of the write are put under
    // failure and the same image serves each attempt.
    RwImage *image = MakeImage(4);
    EXPECT_GE(RunUnderFailingMemory([image] { return RtPNGImageWrite(image, "out.png") != nullptr; }), 4);
    RwImageDestroy(image);
}

} // namespace
