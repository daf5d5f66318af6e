// Image resampling: the exact area averages at small sizes, the identity at the
// same size, palette expansion, steps that must stay inside large sources, and
// clean failure when memory runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "baimagepriv.h"
#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Builds small images in memory and reads results back as grey levels, so that expected values can
// be written out by hand.
class ResampleTest : public EngineTest
{
  protected:
    // A 32-bit image whose pixels are grey levels taken from values, row by row.
    static RwImage *GreyImage(RwInt32 width, RwInt32 height, const std::vector<RwUInt8> &values)
    {
        // The caller owns the image and must destroy it. The values repeat when there are fewer
        // than pixels, so a single value gives a uniform image, but the list must not be empty
        // because its size is the divisor.
        RwImage *image = RwImageCreate(width, height, 32);
        RwImageAllocatePixels(image);
        for (RwInt32 y = 0; y < height; y++)
            for (RwInt32 x = 0; x < width; x++)
            {
                const RwUInt8 v = values[static_cast<size_t>((y * width + x) % values.size())];
                Row(image, y)[x] = RwRGBA{v, v, v, v};
            }
        return image;
    }

    static RwRGBA *Row(const RwImage *image, RwInt32 y)
    {
        // The stride is in bytes and may be larger than four times the width, so the row is found
        // in bytes before the cast.
        return reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride);
    }

    // Grey levels of row 0 of source resampled to width x height.
    static std::vector<int> Resampled(const RwImage *source, RwInt32 width, RwInt32 height)
    {
        RwImage *result = RwImageCreateResample(source, width, height);
        std::vector<int> levels;
        // A failed resample gives an empty list, which fails the caller's comparison instead of
        // crashing here.
        if (!result)
            return levels;
        for (RwInt32 x = 0; x < width; x++)
            levels.push_back(Row(result, 0)[x].red);
        RwImageDestroy(result);
        return levels;
    }
};

TEST_F(ResampleTest, AreasEndOneUnitBeforeTheNextPixel)
{
    // One black and one white pixel. Down to one pixel the mean is 127.5, which comes out as 127.
    // Up to four, each result lies within one source pixel. Up to three, the middle result spans
    // 2/3 to 4/3, half of it in each pixel, and gives 127 again.
    RwImage *pair = GreyImage(2, 1, {0, 255});
    EXPECT_EQ(Resampled(pair, 1, 1), std::vector<int>{127});
    EXPECT_EQ(Resampled(pair, 4, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Resampled(pair, 3, 1), (std::vector<int>{0, 127, 255}));
    RwImageDestroy(pair);
}

TEST_F(ResampleTest, SameSizeCopiesEveryPixel)
{
    std::vector<RwUInt8> values;
    // A small generator with a set start value gives the same pixels on every run.
    RwUInt32 x = 12345;
    // 7 * 5 = 35 pixels of four channels, 28 bytes to a row.
    for (int i = 0; i < 35 * 4; i++)
    {
        x = x * 214013u + 2531011u;
        values.push_back(static_cast<RwUInt8>(x >> 16));
    }
    RwImage *source = RwImageCreate(7, 5, 32);
    RwImageAllocatePixels(source);
    // Copied row by row because the image's stride need not equal the 28 bytes of pixels.
    for (RwInt32 y = 0; y < 5; y++)
        std::memcpy(Row(source, y), &values[static_cast<size_t>(y * 28)], 28);
    // The resampled image must carry this flag over, or its pixels could be gamma corrected a
    // second time.
    source->flags |= rwIMAGEGAMMACORRECTED;
    RwImage *copy = RwImageCreateResample(source, 7, 5);
    ASSERT_NE(copy, nullptr);
    for (RwInt32 y = 0; y < 5; y++)
        EXPECT_EQ(std::memcmp(Row(copy, y), Row(source, y), 28), 0) << "row " << y;
    EXPECT_TRUE(copy->flags & rwIMAGEGAMMACORRECTED);
    RwImageDestroy(copy);
    RwImageDestroy(source);
}

TEST_F(ResampleTest, PalettisedSourcesAreExpandedFirst)
{
    RwImage *indexed = RwImageCreate(2, 2, 8);
    RwImageAllocatePixels(indexed);
    // Averaging indices would be meaningless, so the colours must be looked up first. The two
    // entries differ in every channel, alpha included.
    indexed->palette[3] = {10, 20, 30, 40};
    indexed->palette[9] = {200, 100, 50, 0};
    const RwUInt8 indices[] = {3, 9, 9, 3};
    for (int i = 0; i < 4; i++)
        indexed->cpPixels[(i / 2) * indexed->stride + i % 2] = indices[i];
    RwImage *result = RwImageCreateResample(indexed, 4, 4);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->depth, 32);
    // Doubling turns each source pixel into a 2 by 2 block. Row 3, column 0 comes from source row
    // 1, column 0, index 9, so red is 200. Row 0, column 1 comes from index 3, so blue is 30.
    const RwRGBA corner = Row(result, 3)[0];
    EXPECT_EQ(corner.red, 200);
    EXPECT_EQ(corner.alpha, 0);
    EXPECT_EQ(Row(result, 0)[1].blue, 30);
    RwImageDestroy(result);
    RwImageDestroy(indexed);
}

// 1000 / 3 rounds up in single precision; an unchecked step would read column 1000.
TEST_F(ResampleTest, RoundedUpStepsStayInsideTheSource)
{
    // Every pixel is 200, so any average taken inside the source is 200 as well.
    RwImage *wide = GreyImage(1000, 1, {200});
    EXPECT_EQ(Resampled(wide, 3, 1), (std::vector<int>{200, 200, 200}));
    RwImageDestroy(wide);
    // The same check for rows, whose step is 1000 / 3 too.
    RwImage *tall = GreyImage(1, 1000, {90});
    RwImage *result = RwImageCreateResample(tall, 1, 3);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Row(result, 2)[0].green, 90);
    RwImageDestroy(result);
    RwImageDestroy(tall);
}

TEST_F(ResampleTest, FailuresReleaseEverythingMade)
{
    RwImage *indexed = RwImageCreate(3, 3, 8);
    RwImageAllocatePixels(indexed);
    std::memset(indexed->palette, 0, 1024);
    std::memset(indexed->cpPixels, 0, static_cast<size_t>(indexed->stride) * 3);
    // Fails the first, second and third allocation in turn. A run that succeeds needed fewer than
    // n allocations, so there is nothing further to fail and the loop ends.
    for (int n = 1; n <= 3; n++)
    {
        // Compared after the failure: the number of live blocks must be back where it was before
        // the call.
        const size_t live = TestMemory::Get().live.size();
        TestMemory::Get().FailAllocation(n);
        RwImage *result = RwImageCreateResample(indexed, 5, 5);
        // Zero switches the failure off, so that the clean-up and the next round allocate
        // normally.
        TestMemory::Get().FailAllocation(0);
        if (result)
        {
            RwImageDestroy(result);
            break;
        }
        EXPECT_EQ(TestMemory::Get().live.size(), live) << "failing allocation " << n;
    }
    // Sizes whose fixed-point areas would overflow are refused, not sampled.
    RwImage *dest = RwImageCreate(4, 4, 32);
    RwImageAllocatePixels(dest);
    RwImage *huge = RwImageCreate(40000, 4, 32);
    // The wide image borrows the small one's pixels just to have a valid pointer. It must be
    // refused by its size before any pixel is read.
    huge->cpPixels = dest->cpPixels;
    huge->stride = dest->stride;
    EXPECT_EQ(RwImageResample(dest, huge), nullptr);
    // The block belongs to dest, so the pointer is dropped before huge is destroyed.
    huge->cpPixels = nullptr;
    RwImageDestroy(huge);
    RwImageDestroy(dest);
    RwImageDestroy(indexed);
}

// Halving both sides (every mip level) takes its own path; it must give exactly the general
// path's bytes. Random pixels cover about a million channel cases; the shapes include the
// smallest and the thinnest, and all-black and all-white blocks the extremes.
TEST_F(ResampleTest, HalvingGivesTheGeneralPathsBytes)
{
    // Seeded, so a mismatch can be reproduced.
    std::mt19937 rng(37);
    struct Shape
    {
        RwInt32 width, height;
    };
    // Both sides of each shape are even, as halving needs. The 2 by 2 shape leaves a single result
    // pixel.
    for (const Shape shape : {Shape{512, 512}, Shape{2, 2}, Shape{2, 256}, Shape{256, 2}, Shape{130, 6}})
    {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        RwImage *source = RwImageCreate(shape.width, shape.height, 32);
        ASSERT_TRUE(RwImageAllocatePixels(source));
        // Here x counts bytes, four to a pixel. The first two pixels are 0 in row 0 and 255 in row
        // 1, and the rest are random, so the 2 by 2 shape has no random bytes at all.
        for (RwInt32 y = 0; y < shape.height; y++)
            for (RwInt32 x = 0; x < 4 * shape.width; x++)
                source->cpPixels[y * source->stride + x] =
                    y < 2 && x < 8 ? (y == 0 ? 0 : 255) : static_cast<RwUInt8>(rng());
        source->flags |= rwIMAGEGAMMACORRECTED;
        RwImage *fast = RwImageCreate(shape.width / 2, shape.height / 2, 32);
        RwImage *general = RwImageCreate(shape.width / 2, shape.height / 2, 32);
        ASSERT_TRUE(RwImageAllocatePixels(fast) && RwImageAllocatePixels(general));
        // The public call picks the halving path by the sizes, while the next line calls the
        // general path directly on the same source.
        ASSERT_EQ(RwImageResample(fast, source), fast);
        _rwImageResampleAreas(general, source);
        EXPECT_TRUE(fast->flags & rwIMAGEGAMMACORRECTED);
        // Compares only the pixel bytes of each row, so any padding up to the stride does not
        // count.
        for (RwInt32 y = 0; y < fast->height; y++)
            ASSERT_EQ(0, std::memcmp(fast->cpPixels + y * fast->stride, general->cpPixels + y * general->stride,
                                     4 * static_cast<size_t>(fast->width)))
                << "row " << y;
        for (RwImage *image : {source, fast, general})
            RwImageDestroy(image);
    }
}

} // namespace
