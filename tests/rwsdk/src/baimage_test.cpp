// Images: pixel layout and its size checks, resizing, copying between depths,
// masks, gamma tables and correction, and the module's open under memory failure.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"

using namespace ostelin::test;

namespace
{

// Drives the image calls of an engine once per engine mode, and checks results byte by byte
// against values worked out beforehand. The fixture builds images whose pixels and palettes follow
// a fixed pattern, so that a test can tell which source byte or entry a result came from. Failures
// are provoked by arming the shared test allocator, then read back through the engine's error and
// the recorded debug messages. An armed failure that was not used up must be disarmed before later
// calls run. The last test stands outside the fixture because it has to start and shut down the
// engine itself.
class ImageTest : public EngineModeTest
{
  protected:
    // An image with owned pixels; every pixel byte and palette byte set from a counter.
    RwImage *MakeImage(RwInt32 width, RwInt32 height, RwInt32 depth)
    {
        RwImage *image = RwImageCreate(width, height, depth);
        EXPECT_NE(image, nullptr);
        EXPECT_NE(RwImageAllocatePixels(image), nullptr);
        // The inner loop runs to the stride, not the width, so the padding bytes at the end of a
        // row are set too. In a 3 wide 8-bit image the stride is 4: row 0 holds 0 to 3 and row 1
        // holds 16 to 19.
        for (RwInt32 y = 0; y < height; y++)
            for (RwInt32 x = 0; x < image->stride; x++)
                image->cpPixels[y * image->stride + x] = static_cast<RwUInt8>(y * 16 + x);
        // A 4-bit image gets 16 entries and an 8-bit one 256. Red, green and alpha each vary with
        // the index in their own way, so mixed-up channels or entries show: entry 5 is {5, 250, 7,
        // 80}.
        if (image->palette)
            for (RwInt32 i = 0; i < (1 << depth); i++)
                image->palette[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(255 - i), 7,
                                           static_cast<RwUInt8>(i ^ 0x55)};
        return image;
    }

    static RwRGBA Pixel32(const RwImage *image, RwInt32 x, RwInt32 y)
    {
        // The stride counts bytes, so the row is found on the byte pointer before the cast; x then
        // steps in whole 4-byte pixels. Valid for 32-bit images only.
        return reinterpret_cast<const RwRGBA *>(image->cpPixels + y * image->stride)[x];
    }

    static RwError TakeError()
    {
        RwError error{};
        RwErrorGet(&error);
        return error;
    }
};

bool SameColour(const RwRGBA &a, const RwRGBA &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_P(ImageTest, PixelsAndPaletteShareOneBlockLaidOutByDepth)
{
    struct Case
    {
        RwInt32 depth, stride;
        size_t paletteBytes;
    };
    // At 32 bits a row of 3 pixels takes 12 bytes. At 8 and at 4 bits each pixel takes one byte,
    // and the row of 3 is rounded up to 4. Palettes hold 256 or 16 entries of 4 bytes, which gives
    // blocks of 24, 1032 and 72 bytes for the two rows.
    for (const Case &c : {Case{32, 12, 0}, Case{8, 4, 1024}, Case{4, 4, 64}})
    {
        RwImage *image = RwImageCreate(3, 2, c.depth);
        ASSERT_NE(image, nullptr);
        // Cleared after the image is created, so that an allocation for the image record is not
        // counted with the pixel block.
        TestMemory::Get().sizes.clear();
        ASSERT_EQ(RwImageAllocatePixels(image), image);
        EXPECT_EQ(image->stride, c.stride) << c.depth;
        EXPECT_EQ(image->flags & rwIMAGEALLOCATED, rwIMAGEALLOCATED);
        ASSERT_EQ(TestMemory::Get().sizes.size(), 1u);
        EXPECT_EQ(TestMemory::Get().sizes[0], static_cast<size_t>(c.stride * 2) + c.paletteBytes);
        // The palette starts right behind the last row, in the same block, and so has no
        // allocation of its own to free.
        if (c.paletteBytes)
            EXPECT_EQ(reinterpret_cast<RwUInt8 *>(image->palette), image->cpPixels + c.stride * 2);
        else
            EXPECT_EQ(image->palette, nullptr);
        RwImageDestroy(image);
    }
}

TEST_P(ImageTest, SizesThatCannotBeGivenPixelsAreRefusedBeforeAllocating)
{
    struct Case
    {
        RwInt32 width, height;
    };
    // The last pair guards against overflow: 0x40000000 pixels of 4 bytes make 2 to the power 32,
    // which wraps to 0 in 32 bits, so a check made on the product alone could take it for a tiny
    // image.
    for (const Case &c : {Case{0, 4}, Case{4, 0}, Case{-3, 4}, Case{rwIMAGEMAXSIZE + 1, 1},
                          Case{1, rwIMAGEMAXSIZE + 1}, Case{0x40000000, 0x40000000}})
    {
        RwImage *image = RwImageCreate(c.width, c.height, 32);
        // Creation accepts even a zero or negative size; the refusal comes when pixels are asked
        // for.
        ASSERT_NE(image, nullptr);
        const int allocations = TestMemory::Get().allocations;
        EXPECT_EQ(RwImageAllocatePixels(image), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(TestMemory::Get().allocations, allocations);
        EXPECT_EQ(image->cpPixels, nullptr);
        EXPECT_EQ(image->flags, 0);
        EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEFORMAT);
        RwImageDestroy(image);
    }
    // The largest allowed side still gets pixels.
    RwImage *image = RwImageCreate(rwIMAGEMAXSIZE, 1, 8);
    EXPECT_EQ(RwImageAllocatePixels(image), image);
    RwImageDestroy(image);
}

TEST_P(ImageTest, OutOfMemoryLeavesNoPixelsAndReportsTheByteCount)
{
    RwImage *image = RwImageCreate(3, 2, 8);
    ASSERT_NE(image, nullptr);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwImageAllocatePixels(image), nullptr);
    EXPECT_EQ(image->cpPixels, nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NOMEM);
    // The 1032 bytes are two rows of 4 plus a palette of 256 entries of 4 bytes.
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_NOMEM : Unable to allocate 1032 bytes of memory"));
    RwImageDestroy(image);

    // Without free lists every record is an allocation of its own, and that can fail too.
    TestMemory::Get().FailAllocation(1);
    RwImage *made = RwImageCreate(2, 2, 32);
    // Disarmed at once, because a record served from a free list would leave the failure waiting
    // for some later allocation.
    TestMemory::Get().FailAllocation(0);
    // Only plain mode promises that the record needs a fresh allocation, so the other modes carry
    // no expectation here.
    if (GetParam() == kPlainMode)
    {
        EXPECT_EQ(made, nullptr);
    }
    RwImageDestroy(made);
}

TEST_P(ImageTest, ResizeKeepsTheOverlapAndTheOldImageOnFailure)
{
    RwImage *image = MakeImage(3, 2, 8);
    // Kept by value, since the palette lies in the pixel block and a pointer into it need not
    // outlive the resize.
    const RwRGBA entry5 = image->palette[5];
    // Going from 3x2 to 6x1 leaves an overlap of 3 pixels in one row, the bytes 0, 1 and 2. The
    // new row of 6 is rounded up to a stride of 8.
    ASSERT_EQ(RwImageResize(image, 6, 1), image);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->stride, 8);
    EXPECT_EQ(std::memcmp(image->cpPixels, "\x00\x01\x02", 3), 0);
    EXPECT_TRUE(SameColour(image->palette[5], entry5));

    RwUInt8 *pixels = image->cpPixels;
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RwImageResize(image, 9, 9), nullptr);
    // The same pointer and width show that the image is changed only once the new block has been
    // obtained.
    EXPECT_EQ(image->cpPixels, pixels);
    EXPECT_EQ(image->width, 6);
    EXPECT_EQ(RwImageResize(image, 0, 9), nullptr);
    EXPECT_EQ(image->width, 6);
    RwImageDestroy(image);

    // An image without owned pixels only changes its numbers.
    RwImage *bare = RwImageCreate(2, 2, 32);
    EXPECT_EQ(RwImageResize(bare, 5, 7), bare);
    EXPECT_EQ(bare->width, 5);
    EXPECT_EQ(bare->cpPixels, nullptr);
    RwImageDestroy(bare);
}

TEST_P(ImageTest, CopyBetweenDepths)
{
    RwImage *indexed = MakeImage(3, 2, 8);
    indexed->flags |= rwIMAGEGAMMACORRECTED;
    RwImage *wide = MakeImage(3, 2, 32);
    ASSERT_EQ(RwImageCopy(wide, indexed), wide);
    // The source is indexed with its own stride of 4, while Pixel32 uses the stride of the 32-bit
    // image.
    for (RwInt32 y = 0; y < 2; y++)
        for (RwInt32 x = 0; x < 3; x++)
            EXPECT_TRUE(SameColour(Pixel32(wide, x, y), indexed->palette[indexed->cpPixels[y * 4 + x]]));
    EXPECT_TRUE(wide->flags & rwIMAGEGAMMACORRECTED);

    // 32 to 8 bits is not a copy this module makes; the destination stays as it was.
    std::vector<RwUInt8> before(indexed->cpPixels, indexed->cpPixels + 8);
    EXPECT_EQ(RwImageCopy(indexed, wide), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEFORMAT);
    EXPECT_EQ(std::vector<RwUInt8>(indexed->cpPixels, indexed->cpPixels + 8), before);

    // 4 to 8 bits copies the indices and leaves the destination palette alone.
    RwImage *nibbles = MakeImage(3, 2, 4);
    const RwRGBA entry200 = indexed->palette[200];
    ASSERT_EQ(RwImageCopy(indexed, nibbles), indexed);
    EXPECT_EQ(indexed->cpPixels[4 + 2], nibbles->cpPixels[4 + 2]);
    EXPECT_TRUE(SameColour(indexed->palette[200], entry200));
    // The flag follows the source: the 4-bit image was never corrected, so the mark set on the
    // destination earlier has to go.
    EXPECT_FALSE(indexed->flags & rwIMAGEGAMMACORRECTED);

    // A 4-bit index byte above 15 still selects one of the 16 entries.
    nibbles->cpPixels[0] = 0xF3;
    // Only the low four bits count, so 0xF3 selects entry 3.
    ASSERT_EQ(RwImageCopy(wide, nibbles), wide);
    EXPECT_TRUE(SameColour(Pixel32(wide, 0, 0), nibbles->palette[3]));
    RwImageDestroy(nibbles);
    RwImageDestroy(wide);
    RwImageDestroy(indexed);
}

TEST_P(ImageTest, MasksTakeTheBrightestChannelAndApplyAlpha)
{
    RwImage *mask = MakeImage(2, 2, 32);
    auto *maskPixels = reinterpret_cast<RwRGBA *>(mask->cpPixels);
    maskPixels[0] = {10, 200, 30, 0};
    maskPixels[1] = {90, 20, 30, 0};
    // Both alphas start at 0, so the results can come only from the colours: 200 is the green of
    // the first pixel and 90 the red of the second.
    ASSERT_EQ(RwImageMakeMask(mask), mask);
    EXPECT_EQ(maskPixels[0].alpha, 200);
    EXPECT_EQ(maskPixels[1].alpha, 90);

    RwImage *image = MakeImage(2, 2, 8);
    std::vector<RwRGBA> expanded;
    for (RwInt32 y = 0; y < 2; y++)
        for (RwInt32 x = 0; x < 2; x++)
            expanded.push_back(image->palette[image->cpPixels[y * image->stride + x]]);
    // The image is widened to 32 bits in place and loses its palette, which is why the expected
    // colours were collected beforehand.
    ASSERT_EQ(RwImageApplyMask(image, mask), image);
    EXPECT_EQ(image->depth, 32);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_TRUE(image->flags & rwIMAGEALLOCATED);
    for (RwInt32 i = 0; i < 4; i++)
    {
        RwRGBA expected = expanded[static_cast<size_t>(i)];
        expected.alpha = Pixel32(mask, i % 2, i / 2).alpha;
        EXPECT_TRUE(SameColour(Pixel32(image, i % 2, i / 2), expected)) << i;
    }
    RwImageDestroy(image);

    // Different sizes are refused; a failed expansion leaves the 8-bit image as it was.
    RwImage *small = MakeImage(1, 2, 8);
    EXPECT_EQ(RwImageApplyMask(small, mask), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEMASK);
    RwImageDestroy(small);
    RwImage *indexed = MakeImage(2, 2, 8);
    RwUInt8 *pixels = indexed->cpPixels;
    TestMemory::Get().FailFrom(1);
    EXPECT_EQ(RwImageApplyMask(indexed, mask), nullptr);
    // Lifted before the checks and the destroy calls, so that only the expansion runs without
    // memory.
    TestMemory::Get().FailFrom(0);
    EXPECT_EQ(indexed->depth, 8);
    EXPECT_EQ(indexed->cpPixels, pixels);
    EXPECT_NE(indexed->palette, nullptr);
    RwImageDestroy(indexed);
    RwImageDestroy(mask);
}

TEST_P(ImageTest, GammaTablesAndCorrection)
{
    std::vector<RwRGBA> ramp(256), out(256);
    for (int i = 0; i < 256; i++)
        ramp[i] = RwRGBA{static_cast<RwUInt8>(i), static_cast<RwUInt8>(i), static_cast<RwUInt8>(i),
                         static_cast<RwUInt8>(255 - i)};
    ASSERT_TRUE(RwImageSetGamma(1.0f));
    _rwImageGammaCorrectArrayOfRGBA(out.data(), ramp.data(), 256);
    for (int i = 0; i < 256; i++)
        ASSERT_TRUE(SameColour(out[i], ramp[i])) << i;

    ASSERT_TRUE(RwImageSetGamma(2.0f));
    EXPECT_EQ(RwImageGetGamma(), 2.0f);
    _rwImageGammaCorrectArrayOfRGBA(out.data(), ramp.data(), 256);
    // Correction raises the value, as a fraction of 255, to 1/gamma: the square root of 64/255 is
    // about 0.501, which times 255 rounds to 128. Alpha is passed through unchanged.
    EXPECT_EQ(out[64].red, 128);
    EXPECT_EQ(out[64].alpha, 255 - 64);
    EXPECT_EQ(out[0].green, 0);
    EXPECT_EQ(out[255].blue, 255);
    _rwImageGammaUnCorrectArrayOfRGBA(out.data(), ramp.data(), 256);
    // The inverse squares the fraction: 128/255 squared, times 255, is about 64.3 and rounds to
    // 64.
    EXPECT_EQ(out[128].red, 64);

    // Depths 4 and 8 correct the palette, depth 32 the pixels; twice corrects twice.
    RwImage *indexed = MakeImage(2, 2, 8);
    indexed->palette[64] = {64, 64, 64, 9};
    ASSERT_EQ(RwImageGammaCorrect(indexed), indexed);
    EXPECT_TRUE(SameColour(indexed->palette[64], RwRGBA{128, 128, 128, 9}));
    EXPECT_TRUE(indexed->flags & rwIMAGEGAMMACORRECTED);
    RwImageGammaCorrect(indexed);
    // The second pass starts from the 128 left by the first: the square root of 128/255, times
    // 255, is about 180.7. The flag does not stop a repeat.
    EXPECT_EQ(indexed->palette[64].red, 181);
    RwImage *wide = MakeImage(2, 2, 32);
    reinterpret_cast<RwRGBA *>(wide->cpPixels)[0] = {64, 0, 255, 1};
    ASSERT_EQ(RwImageGammaCorrect(wide), wide);
    EXPECT_TRUE(SameColour(Pixel32(wide, 0, 0), RwRGBA{128, 0, 255, 1}));
    RwImageDestroy(wide);

    // Missing palette, missing pixels and other depths fail without touching the flag.
    indexed->palette = nullptr;
    // Clears the corrected mark so that the check below can see it being set wrongly, yet keeps
    // the ownership bit so that destroying the image still frees the block, the palette included.
    indexed->flags = rwIMAGEALLOCATED;
    EXPECT_EQ(RwImageGammaCorrect(indexed), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    EXPECT_FALSE(indexed->flags & rwIMAGEGAMMACORRECTED);
    RwImageDestroy(indexed);
    RwImage *bare = RwImageCreate(2, 2, 32);
    EXPECT_EQ(RwImageGammaCorrect(bare), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    bare->depth = 16;
    EXPECT_EQ(RwImageGammaCorrect(bare), nullptr);
    // This image has no pixels either, so the depth error shows that the depth is judged before
    // the pixel pointer.
    EXPECT_EQ(TakeError().errorCode, E_RW_INVIMAGEDEPTH);

    // Back at gamma 1 an image keeps its bytes, is marked, and is still checked.
    ASSERT_TRUE(RwImageSetGamma(1.0f));
    // The 16 by 16 pixels match the 256 ramp entries, and rows of 64 bytes need no padding, so the
    // pixels can be treated as one flat array.
    RwImage *ramped = MakeImage(16, 16, 32);
    for (int i = 0; i < 256; i++)
        reinterpret_cast<RwRGBA *>(ramped->cpPixels)[i] = ramp[i];
    ASSERT_EQ(RwImageGammaCorrect(ramped), ramped);
    EXPECT_EQ(memcmp(ramped->cpPixels, ramp.data(), 256 * sizeof(RwRGBA)), 0);
    EXPECT_TRUE(ramped->flags & rwIMAGEGAMMACORRECTED);
    RwImageDestroy(ramped);
    bare->depth = 32;
    EXPECT_EQ(RwImageGammaCorrect(bare), nullptr);
    EXPECT_EQ(TakeError().errorCode, E_RW_NULLP);
    RwImageDestroy(bare);
}

TEST_P(ImageTest, FreeingPixelsTheImageDoesNotOwnIsRefused)
{
    RwUInt8 mine[16] = {};
    RwImage *image = RwImageCreate(2, 2, 32);
    // Set by hand because no pixels are allocated by the image: two rows of 8 bytes fill the
    // 16-byte buffer exactly.
    RwImageSetStride(image, 8);
    RwImageSetPixels(image, mine);
    EXPECT_EQ(image->flags, 0);
    RwImageFreePixels(image);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "(image->flags & rwIMAGEALLOCATED) && (image->cpPixels)"));
    EXPECT_EQ(image->cpPixels, mine);
    // The buffer is on the stack, so destroying the image must leave it alone; the clear ownership
    // flag is what tells the two cases apart.
    RwImageDestroy(image);
    EXPECT_EQ(RwImageDestroy(nullptr), TRUE);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageTest, OSTELIN_ENGINE_MODES, EngineModeName);

// Every allocation the engine start makes can fail; the start then fails and nothing leaks.
TEST(ImageModule, StartUnderMemoryFailureLeavesNothingBehind)
{
    // Each round fails a later allocation than the one before. The first start that succeeds had
    // fewer than n allocations to make, so the loop ends there.
    for (int n = 1; n < 60; n++)
    {
        ASSERT_TRUE(EngineInitForTest(kFreeListMode));
        static int openParams = 0;
        ASSERT_TRUE(RwEngineOpen(&openParams));
        // Armed only after the open, so n counts allocations from the start call onwards.
        TestMemory::Get().FailAllocation(n);
        const RwBool started = RwEngineStart();
        TestMemory::Get().FailAllocation(0);
        if (started)
        {
            EXPECT_STREQ(RwImageGetPath(), "");
        }
        EngineShutdownForTest();
        // Checked after shutdown on both outcomes, so blocks held by a start that stopped halfway
        // must have been given back as well.
        EXPECT_EQ(TestMemory::Get().live.size(), 0u) << "failing allocation " << n;
        if (started)
            break;
    }
}

} // namespace
