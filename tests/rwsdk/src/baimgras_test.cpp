// Images and rasters: the gamma mark in both directions, the loss report of
// the raster format chosen for an image, one raster pixel, and reading files
// into rasters (resampled to the device's size, nothing left behind when the
// pixels cannot be written).
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_rasters.h"
#include "image_test_files.h"

using namespace ostelin::test;

namespace
{

// Runs the image and raster calls over fake rasters, fake conversions and a table of fake image
// files. Tests steer the conversions through FakeConversions fields and check the results in the
// fake raster's own pixel storage.
class ImageRasterTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FakeRasters::Get().Install();
        FakeConversions::Get().Install();
        InstallTestImageFiles();
        // Messages from the setup are dropped, so Messages() gives only what the test itself
        // caused.
        DebugRecorder::Get().Clear();
    }

    static RwImage *SolidImage(RwInt32 width, RwInt32 height, RwRGBA colour)
    {
        RwImage *image = RwImageCreate(width, height, 32);
        RwImageAllocatePixels(image);
        // Rows are stepped by stride in bytes, since an image row may be longer than its pixels.
        for (RwInt32 y = 0; y < height; y++)
            for (RwInt32 x = 0; x < width; x++)
                reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride)[x] = colour;
        return image;
    }

    // Looks straight into the fake's level 0, without the raster lock calls. The coordinates must
    // lie inside the raster, as the index is not checked.
    static RwRGBA RasterPixel(const RwRaster *raster, RwInt32 x, RwInt32 y)
    {
        const std::vector<RwUInt8> &level = *FakeRasters::Get().Level(raster, 0);
        RwRGBA colour;
        // Fake rows are packed at four bytes a pixel: pixel (3, 3) of a raster 4 wide starts at (3
        // * 4 + 3) * 4 = 60.
        std::memcpy(&colour, &level[static_cast<size_t>((y * raster->width + x) * 4)], 4);
        return colour;
    }

    static std::vector<std::string> Messages()
    {
        return DebugRecorder::Get().Texts(rwDEBUGMESSAGE);
    }
};

// RwRGBA is a plain C struct without operator==, so the channels are compared one by one.
bool SameColour(const RwRGBA &a, const RwRGBA &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(ImageRasterTest, TheGammaMarkTravelsBothWays)
{
    RwImage *image = SolidImage(4, 2, {1, 2, 3, 4});
    // The flag is set by hand and the pixels are not corrected, so the same colour must come back
    // at the end of the trip.
    image->flags |= rwIMAGEGAMMACORRECTED;
    RwRaster *raster = RwRasterCreate(4, 2, 32, rwRASTERTYPENORMAL | rwRASTERFORMAT8888);
    ASSERT_EQ(RwRasterSetFromImage(raster, image), raster);
    EXPECT_TRUE(raster->privateFlags & rwRASTERGAMMACORRECTED);
    RwImage *back = RwImageCreate(4, 2, 32);
    RwImageAllocatePixels(back);
    ASSERT_EQ(RwImageSetFromRaster(back, raster), back);
    EXPECT_TRUE(back->flags & rwIMAGEGAMMACORRECTED);
    // Index 7 is the last pixel, (3, 1). Counting straight through both rows works because four
    // 32-bit pixels fill a row without padding.
    EXPECT_TRUE(SameColour(reinterpret_cast<RwRGBA *>(back->cpPixels)[7], RwRGBA{1, 2, 3, 4}));

    // A refused conversion marks nothing.
    RwRaster *other = RwRasterCreate(4, 2, 32, rwRASTERTYPENORMAL | rwRASTERFORMAT8888);
    // A fresh raster is used because the first one already carries the mark.
    FakeConversions::Get().failSet = true;
    EXPECT_EQ(RwRasterSetFromImage(other, image), nullptr);
    EXPECT_FALSE(other->privateFlags & rwRASTERGAMMACORRECTED);
    RwRasterDestroy(other);
    RwImageDestroy(back);
    RwImageDestroy(image);
    RwRasterDestroy(raster);
}

TEST_F(ImageRasterTest, FormatChoiceReportsOnlyConversionsThatLoseSomething)
{
    RwImage *image = SolidImage(64, 64, {0, 0, 0, 255});
    RwInt32 width = 0, height = 0, depth = 0, format = 0;
    ASSERT_EQ(RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP, &width, &height, &depth,
                                      &format),
              image);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(format, rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP | rwRASTERTYPETEXTURE);
    EXPECT_TRUE(Messages().empty());

    // 888 has no room for alpha. The image is opaque throughout and is still reported, so the
    // formats decide and not the pixel values.
    FakeConversions::Get().forcedFormat = rwRASTERFORMAT888;
    RwImageFindRasterFormat(image, rwRASTERTYPENORMAL, &width, &height, &depth, &format);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "Image Conversion:\nImage: width=64 height=64 pixel depth=32 palette depth=0 "
                              "palettised=No\nRaster: width=64 height=64 pixel depth=24 palette depth=0 "
                              "palettised=No format=0x600"});
    RwImageDestroy(image);

    // A palettised image kept in a palette of its depth: silent only while the size agrees.
    DebugRecorder::Get().Clear();
    // Zero stops the forcing and lets the fake choose a format from the image again.
    FakeConversions::Get().forcedFormat = 0;
    RwImage *indexed = RwImageCreate(6, 5, 8);
    RwImageAllocatePixels(indexed);
    RwImageFindRasterFormat(indexed, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    EXPECT_EQ(format, rwRASTERFORMATPAL8 | rwRASTERFORMAT8888 | rwRASTERTYPETEXTURE);
    EXPECT_TRUE(Messages().empty());
    // The format stays the same; only the size changes, from 6 x 5 to one with a width of 4, and
    // that alone must bring the report.
    FakeConversions::Get().powerOfTwo = true;
    RwImageFindRasterFormat(indexed, rwRASTERTYPETEXTURE, &width, &height, &depth, &format);
    EXPECT_EQ(width, 4);
    ASSERT_EQ(Messages().size(), 1u);
    // 0x2504 is the 8-bit palette flag 0x2000, format 8888 as 0x0500 and the texture type 0x04.
    EXPECT_NE(Messages()[0].find("palette depth=8 palettised=Yes format=0x2504"), std::string::npos);

    FakeConversions::Get().failFind = true;
    EXPECT_EQ(RwImageFindRasterFormat(indexed, 0, &width, &height, &depth, &format), nullptr);
    RwImageDestroy(indexed);
}

TEST_F(ImageRasterTest, OnePixelOfARaster)
{
    RwImage *image = SolidImage(3, 2, {5, 5, 5, 5});
    // Only pixel (2, 1) differs, so a mix-up of row and column would return the fives.
    reinterpret_cast<RwRGBA *>(image->cpPixels + image->stride)[2] = {9, 8, 7, 6};
    RwRaster *raster = RwRasterCreate(3, 2, 32, rwRASTERTYPENORMAL | rwRASTERFORMAT8888);
    ASSERT_EQ(RwRasterSetFromImage(raster, image), raster);
    // Taken before the call so that any raster made while fetching the pixel must be gone again
    // afterwards.
    const size_t live = FakeRasters::Get().LiveCount();
    RwRGBA colour{};
    ASSERT_EQ(RwRGBAGetRasterPixel(&colour, raster, 2, 1), &colour);
    EXPECT_TRUE(SameColour(colour, RwRGBA{9, 8, 7, 6}));
    EXPECT_EQ(FakeRasters::Get().LiveCount(), live);
    // The source raster must also come back as it was: same width, and not left locked.
    EXPECT_EQ(raster->width, 3);
    EXPECT_FALSE(raster->privateFlags & rwRASTERPIXELLOCKED);
    // Column 3 is one past the last of a raster 3 wide, and gives null.
    EXPECT_EQ(RwRGBAGetRasterPixel(&colour, raster, 3, 0), nullptr);
    RwRasterDestroy(raster);
    RwImageDestroy(image);
}

TEST_F(ImageRasterTest, ReadingARasterFitsTheImageToTheDevice)
{
    // One solid colour survives resampling unchanged, so the colour check holds whatever the
    // filter does.
    TestImageFiles()["court.bmp"] = {6, 5, 32, {100, 150, 200, 255}};
    FakeConversions::Get().powerOfTwo = true;
    RwRaster *raster = RwRasterRead("court.bmp");
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 4);
    EXPECT_EQ(raster->height, 4);
    // The far corner is checked, which shows that the new size was filled to its end.
    EXPECT_TRUE(SameColour(RasterPixel(raster, 3, 3), RwRGBA{100, 150, 200, 255}));
    RwRasterDestroy(raster);

    TestImageFiles()["mask.bmp"] = {6, 5, 32, {10, 60, 20, 255}};
    raster = RwRasterReadMaskedRaster("court.bmp", "mask.bmp");
    ASSERT_NE(raster, nullptr);
    // powerOfTwo is still on, yet the width stays 6: the masked read keeps the image's size where
    // RwRasterRead resamples.
    EXPECT_EQ(raster->width, 6);
    // The alpha of 60 is the mask's green, its brightest colour channel.
    EXPECT_TRUE(SameColour(RasterPixel(raster, 5, 4), RwRGBA{100, 150, 200, 60}));
    RwRasterDestroy(raster);
    EXPECT_EQ(RwRasterRead("missing.bmp"), nullptr);
}

TEST_F(ImageRasterTest, RastersWhosePixelsCannotBeWrittenAreNotReturned)
{
    TestImageFiles()["court.bmp"] = {4, 4, 32, {1, 1, 1, 1}};
    FakeConversions::Get().failSet = true;
    EXPECT_EQ(RwRasterRead("court.bmp"), nullptr);
    EXPECT_EQ(RwRasterReadMaskedRaster("court.bmp", nullptr), nullptr);
    // No raster is held by this test, so the count must be zero and not merely unchanged.
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
    // Switched off so that the next read can only fail at the choice of format, an earlier step
    // than writing the pixels.
    FakeConversions::Get().failSet = false;
    FakeConversions::Get().failFind = true;
    EXPECT_EQ(RwRasterRead("court.bmp"), nullptr);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
}

} // namespace
