// TIFF files: grey, palette, RGB and RGBA images in strips and tiles read to
// the expected pixels and palettes, short last strips and partial tiles,
// files outside the accepted forms and damaged files refused with nothing
// left, and the port layer's seek and size procedures over the engine's
// file functions.
#include <gtest/gtest.h>

#include "rttiff.h"
#include "rttiffos.h"
#include "tool_test.h"

using namespace ostelin::test;

namespace
{

// Pixel bytes that differ from pixel to pixel and sample to sample.
Bytes Pattern(std::uint32_t width, std::uint32_t height, std::uint16_t samples)
{
    Bytes bytes(static_cast<size_t>(width) * height * samples);
    // In an RGB image the second pixel starts at i = 3 and gets 21, 28 and 36, so swapped samples
    // or shifted pixels change the values. The mask wraps them to a byte.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 5) & 0xFF);
    return bytes;
}

// Photometric follows the TIFF numbering: 0 white is zero, 1 black is zero, 2 RGB, 3 palette.
// Fields not set here keep the defaults of TiffImage.
TiffImage Image(std::uint32_t width, std::uint32_t height, std::uint16_t samples, std::uint16_t photometric)
{
    TiffImage tiff;
    tiff.width = width;
    tiff.height = height;
    tiff.samples = samples;
    tiff.photometric = photometric;
    tiff.pixels = Pattern(width, height, samples);
    return tiff;
}

TiffImage Strips(TiffImage tiff, std::uint32_t rowsPerStrip)
{
    tiff.rowsPerStrip = rowsPerStrip;
    return tiff;
}

TiffImage Tiles(TiffImage tiff, std::uint32_t tileWidth, std::uint32_t tileLength)
{
    tiff.tileWidth = tileWidth;
    tiff.tileLength = tileLength;
    return tiff;
}

// Like Strips and Tiles, this takes the image by value and returns the changed copy, so the calls
// nest and a table row can describe a whole file.
TiffImage With(TiffImage tiff, TiffEntry entry)
{
    tiff.extra.push_back(std::move(entry));
    return tiff;
}

// The colour pixel (x, y) must read as, given the file's samples and palette rule.
using Palette = RwRGBA (*)(std::uint8_t);
RwRGBA Expected(const TiffImage &tiff, std::uint32_t x, std::uint32_t y, Palette palette)
{
    // The pixels are kept row by row, also for tiled files, so the same index serves both layouts:
    // pixel (1, 2) of a 3-wide RGB image starts at byte (2 * 3 + 1) * 3 = 21.
    const std::uint8_t *p = &tiff.pixels[(static_cast<size_t>(y) * tiff.width + x) * tiff.samples];
    // The palette is used for single-sample images only, so the colour cases may pass null for it.
    if (tiff.samples == 1)
        return palette(p[0]);
    return RwRGBA{p[0], p[1], p[2], tiff.samples == 4 ? p[3] : static_cast<std::uint8_t>(255)};
}

RwRGBA BlackIsZero(std::uint8_t v) { return RwRGBA{v, v, v, 255}; }
RwRGBA WhiteIsZero(std::uint8_t v)
{
    const auto l = static_cast<std::uint8_t>(255 - v);
    return RwRGBA{l, l, l, 255};
}
// The colour map of PaletteImage below: high bytes i, 255 - i and 0xFF.
RwRGBA Mapped(std::uint8_t v) { return RwRGBA{v, static_cast<std::uint8_t>(255 - v), 0xFF, 255}; }

TiffImage PaletteImage(std::uint32_t width, std::uint32_t height)
{
    TiffImage tiff = Image(width, height, 1, 3);
    // The map holds 256 reds, then 256 greens, then 256 blues, each 16 bits wide.
    tiff.colourMap.resize(768);
    for (int i = 0; i < 256; i++)
    {
        tiff.colourMap[i] = static_cast<std::uint16_t>(i * 257);
        // Only the high byte carries the value: entry 1 is 0xFE00. A reader that took the low byte
        // would get 0 for green, while red, with the same byte in both halves, would not show the
        // mistake.
        tiff.colourMap[256 + i] = static_cast<std::uint16_t>((255 - i) << 8);
        tiff.colourMap[512 + i] = 0xFF00;
    }
    return tiff;
}

struct ReadCase
{
    const char *name;
    TiffImage tiff;
    RwInt32 depth;
    Palette palette;
};

std::vector<ReadCase> ReadCases()
{
    // Unassociated alpha is kept as stored, in tiles as in strips (not premultiplied).
    const TiffEntry unassociatedAlpha{338, 3, {2}};
    // The sizes are chosen by how they divide: 5 rows in strips of 2 leave a last strip of 1, and
    // 20x18 in 16x16 tiles leaves 4 columns and 2 rows in the edge tiles. A 16x33 image has a
    // third tile with a single row in use.
    return {
        {"grey_strips_short_last", Strips(Image(4, 5, 1, 1), 2), 8, BlackIsZero},
        {"white_is_zero", Image(3, 2, 1, 0), 8, WhiteIsZero},
        {"palette_high_bytes", Strips(PaletteImage(5, 3), 1), 8, Mapped},
        {"rgb_strips", Strips(Image(3, 3, 3, 2), 2), 32, nullptr},
        {"rgba_strips", Image(2, 2, 4, 2), 32, nullptr},
        {"grey_tiles_exact_width", Tiles(Image(32, 20, 1, 1), 16, 16), 8, BlackIsZero},
        {"grey_tiles_partial", Tiles(Image(20, 18, 1, 1), 16, 16), 8, BlackIsZero},
        {"palette_tiles", Tiles(PaletteImage(17, 17), 16, 16), 8, Mapped},
        {"rgba_tiles_partial", Tiles(Image(20, 20, 4, 2), 16, 16), 32, nullptr},
        {"rgba_tiles_unassociated_alpha", With(Tiles(Image(16, 16, 4, 2), 16, 16), unassociatedAlpha), 32, nullptr},
        {"rgba_strips_unassociated_alpha", With(Image(3, 2, 4, 2), unassociatedAlpha), 32, nullptr},
        {"rgb_tiles", Tiles(Image(16, 33, 3, 2), 16, 16), 32, nullptr},
    };
}

class TiffTest : public ToolTest
{
};

TEST_F(TiffTest, StripsAndTilesReadToTheirPixels)
{
    for (const ReadCase &c : ReadCases())
    {
        SCOPED_TRACE(c.name);
        Put("case.tif", c.tiff.Build());
        RwImage *image = RtTIFFImageRead("case.tif");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, c.depth);
        // Width and height stop the test when wrong, because the loops below use the file's size
        // to index the image.
        ASSERT_EQ(image->width, static_cast<RwInt32>(c.tiff.width));
        ASSERT_EQ(image->height, static_cast<RwInt32>(c.tiff.height));
        int wrong = 0;
        for (std::uint32_t y = 0; y < c.tiff.height; y++)
            for (std::uint32_t x = 0; x < c.tiff.width; x++)
            {
                const RwRGBA expected = Expected(c.tiff, x, y, c.palette);
                // The counter rises only for a wrong pixel, and the message is limited to the
                // first five, so a broken layout does not flood the log while the total is still
                // checked below.
                if (!Same(PixelColour(image, static_cast<int>(x), static_cast<int>(y)), expected) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is "
                                  << Text(PixelColour(image, static_cast<int>(x), static_cast<int>(y)))
                                  << ", expected " << Text(expected);
            }
        EXPECT_EQ(wrong, 0);
        RwImageDestroy(image);
        EXPECT_EQ(TakeError(), 0);
    }
}

TEST_F(TiffTest, PalettesFollowThePhotometricInterpretation)
{
    struct Case
    {
        const char *name;
        TiffImage tiff;
        Palette palette;
    } cases[] = {
        {"white_is_zero", Image(1, 1, 1, 0), WhiteIsZero},
        {"black_is_zero", Image(1, 1, 1, 1), BlackIsZero},
        {"colour_map", PaletteImage(1, 1), Mapped},
        // A palette file without its colour map still gets a full, defined palette.
        {"missing_colour_map", Image(1, 1, 1, 3), BlackIsZero},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("p.tif", c.tiff.Build());
        RwImage *image = RtTIFFImageRead("p.tif");
        ASSERT_NE(image, nullptr);
        // The images have a single pixel, but the whole palette is compared, so entries that no
        // pixel uses must be right too.
        for (int i = 0; i < 256; i++)
            EXPECT_TRUE(Same(image->palette[i], c.palette(static_cast<std::uint8_t>(i))))
                << "entry " << i << " is " << Text(image->palette[i]);
        RwImageDestroy(image);
    }
}

TEST_F(TiffTest, FilesOutsideTheAcceptedFormsAndDamagedFilesGiveNull)
{
    TiffImage sixteen = Image(2, 2, 1, 1);
    sixteen.bits = 16;
    // Two 16-bit samples take 4 bytes a row, so the data has the right size and only the bit depth
    // is outside the accepted forms.
    sixteen.pixels = Pattern(4, 2, 1);
    TiffImage planar = Image(2, 2, 3, 2);
    planar.planar = 2;
    // The extra entries override single TIFF tags: 273 and 324 are strip and tile offsets, 279
    // strip byte counts, 256 and 257 the image size, 322 and 323 the tile size. A strip of 2 rows
    // by 4 pixels needs 8 bytes, but the short case states 1 for the second. The huge image has
    // 10^10 pixels, and a huge tile needs 65536 * 65536 * 4 = 2^34 bytes; both exceed 32 bits.
    struct Case
    {
        const char *name;
        Bytes file;
    } cases[] = {
        {"not_tiff", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty", Bytes{}},
        {"directory_cut_off", Cut(Image(4, 4, 1, 1).Build(), 30)},
        {"sixteen_bits", sixteen.Build()},
        {"planar", planar.Build()},
        {"two_samples", Image(2, 2, 2, 1).Build()},
        {"rgb_with_one_sample", Image(2, 2, 1, 2).Build()},
        {"separated", Image(2, 2, 4, 5).Build()},
        {"strip_past_end", With(Image(4, 4, 1, 1), TiffEntry{273, 4, {100000}}).Build()},
        {"strip_shorter_than_its_rows", With(Strips(Image(4, 4, 1, 1), 2), TiffEntry{279, 4, {8, 1}}).Build()},
        {"huge", With(With(Image(4, 4, 1, 1), TiffEntry{256, 4, {100000}}), TiffEntry{257, 4, {100000}}).Build()},
        {"huge_tiles", With(With(Tiles(Image(16, 16, 4, 2), 16, 16), TiffEntry{322, 4, {65536}}),
                            TiffEntry{323, 4, {65536}}).Build()},
        {"tile_past_end", With(Tiles(Image(16, 16, 1, 1), 16, 16), TiffEntry{324, 4, {100000}}).Build()},
        {"rgba_tile_past_end", With(Tiles(Image(16, 16, 3, 2), 16, 16), TiffEntry{324, 4, {100000}}).Build()},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("bad.tif", c.file);
        // Counted after the file is stored and just before the read, so the comparison covers only
        // what the refused read itself leaves allocated.
        const size_t live = TestMemory::Get().live.size();
        EXPECT_EQ(RtTIFFImageRead("bad.tif"), nullptr);
        EXPECT_EQ(TestMemory::Get().live.size(), live);
        EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
        TakeError();
    }
}

TEST_F(TiffTest, NullNameAndMissingFile)
{
    EXPECT_EQ(RtTIFFImageRead(nullptr), nullptr);
    EXPECT_EQ(TakeError(), E_RW_NULLP);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "imageName"));
    EXPECT_EQ(RtTIFFImageRead("absent.tif"), nullptr);
    // Neither the null name nor the missing file counts as an open.
    EXPECT_EQ(MemoryFiles::Get().opens, 0);
}

TEST_F(TiffTest, EveryAllocationFailureReleasesEverything)
{
    // The two files cover both layouts under failing memory: strips with a palette, then RGB tiles
    // that are only partly used at the edges.
    Put("strips.tif", Strips(PaletteImage(5, 3), 2).Build());
    EXPECT_GE(ReadUnderFailingMemory([] { return RtTIFFImageRead("strips.tif"); }), 2);
    Put("tiles.tif", Tiles(Image(20, 18, 3, 2), 16, 16).Build());
    EXPECT_GE(ReadUnderFailingMemory([] { return RtTIFFImageRead("tiles.tif"); }), 2);
}

TEST_F(TiffTest, PortLayerMeasuresAndSeeksThroughTheEngineFiles)
{
    const Bytes file = Image(4, 4, 1, 1).Build();
    Put("port.tif", file);
    TIFF *tif = _rtTIFFOpen("port.tif", "rb");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(MemoryFiles::Get().openHandles, 1);
    thandle_t handle = TIFFClientdata(tif);
    // The size is the file's, and measuring it leaves the position where it was.
    TIFFSeekProc seek = TIFFGetSeekProc(tif);
    EXPECT_EQ(seek(handle, 5, SEEK_SET), 5u);
    EXPECT_EQ(TIFFGetSizeProc(tif)(handle), file.size());
    // A seek by 0 from the current position reports where the file stands; 5 shows that measuring
    // the size put the position back.
    EXPECT_EQ(seek(handle, 0, SEEK_CUR), 5u);
    // toff_t is unsigned, so the offset -1 arrives as its largest value, and that same value is
    // the seek's failure result.
    EXPECT_EQ(seek(handle, static_cast<toff_t>(-1), SEEK_SET), static_cast<toff_t>(-1));
    // A result of 0 tells libtiff that the file cannot be memory mapped, so it reads through the
    // read procedure instead.
    EXPECT_EQ(TIFFGetMapFileProc(tif)(handle, nullptr, nullptr), 0);
    TIFFClose(tif);
    EXPECT_EQ(MemoryFiles::Get().openHandles, 0);

    // A file libtiff refuses is closed again; an unknown mode opens nothing.
    Put("text.tif", Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(_rtTIFFOpen("text.tif", "rb"), nullptr);
    EXPECT_EQ(_rtTIFFOpen("port.tif", "xb"), nullptr);
    EXPECT_EQ(MemoryFiles::Get().openHandles, 0);
    // The two opens are port.tif at the start and text.tif; the unknown mode was refused before
    // any file was opened.
    EXPECT_EQ(MemoryFiles::Get().opens, 2);
}

} // namespace
