// Default texture reading: mip-level names, the normal and the mip-mapped
// read (level files, masks, fitting and palettising), mip generation, and the
// refusals (long names, too many levels) that keep the fixed buffers whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "fake_conversions.h"
#include "fake_rasters.h"
#include "image_test_files.h"

using namespace ostelin::test;

namespace
{

// Runs the texture reader against image files, conversions and rasters that are all fakes in
// memory. A test describes files by name, reads a texture and then looks into the device's
// storage.
class TextureReadTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FakeRasters::Get().Install();
        FakeConversions::Get().Install();
        InstallTestImageFiles();
        // Comes last, so messages from start-up do not count as the test's own.
        DebugRecorder::Get().Clear();
    }

    // Pixel (x, y) of a level of a 32-bit raster.
    static RwRGBA LevelPixel(const RwRaster *raster, RwInt32 level, RwInt32 x, RwInt32 y)
    {
        // Throws for a raster the device does not know, which fails the test instead of adding an
        // empty entry.
        const FakeRasters::Storage &storage = FakeRasters::Get().storage.at(raster);
        const std::vector<RwUInt8> &pixels = storage.levels[static_cast<size_t>(level)];
        RwRGBA colour;
        // A level is stored without padding, so its own width gives the row length: in a level 2
        // wide, pixel (1, 1) starts at byte (1 * 2 + 1) * 4 = 12.
        std::memcpy(&colour, &pixels[static_cast<size_t>((y * storage.widths[static_cast<size_t>(level)] + x) * 4)],
                    4);
        return colour;
    }

    // Takes the error, so the next call reports only a failure that came after this one.
    static RwInt32 TakeErrorCode()
    {
        RwError error{};
        RwErrorGet(&error);
        return error.errorCode;
    }

    // A 32-bit raster with mip levels (automatic ones when asked) whose level 0 is one colour.
    static RwRaster *MipRaster(RwInt32 side, bool automatic, RwRGBA colour)
    {
        RwInt32 flags = rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP;
        if (automatic)
            flags |= rwRASTERFORMATAUTOMIPMAP;
        RwRaster *raster = RwRasterCreate(side, side, 32, flags);
        // Fills the storage directly, without a lock, so no lock state or device call is left over
        // from the preparation.
        std::vector<RwUInt8> &level0 = *FakeRasters::Get().Level(raster, 0);
        for (size_t i = 0; i < level0.size(); i += 4)
            std::memcpy(&level0[i], &colour, 4);
        return raster;
    }
};

// Compares channel by channel, as the C structure has no operator of its own.
bool SameColour(const RwRGBA &a, const RwRGBA &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(TextureReadTest, MipLevelNamesAppendTheLevelDigit)
{
    struct Case
    {
        RwUInt8 level;
        const char *name, *mask;
    };
    // The digit is hexadecimal: level 10 gives a and level 15 gives f. Level 0 is the plain name,
    // and level 16, which no single digit can express, leaves both names alone.
    for (const Case &c : {Case{0, "ball", "ballmask"}, Case{1, "ballm1", "ballmaskm1"}, Case{9, "ballm9", "ballmaskm9"},
                          Case{10, "ballma", "ballmaskma"}, Case{15, "ballmf", "ballmaskmf"},
                          Case{16, "ball", "ballmask"}})
    {
        // Made anew for each case, because the names are extended in place.
        char name[256] = "ball", mask[256] = "ballmask", empty[256] = "";
        EXPECT_TRUE(RwTextureGenerateMipmapName(name, mask, c.level, rwRASTERTYPETEXTURE));
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(mask, c.mask);
        // An empty mask name means no mask and must stay empty. Turning it into a name such as m1
        // would ask for a file nobody meant.
        RwTextureGenerateMipmapName(name, empty, c.level, rwRASTERTYPETEXTURE);
        EXPECT_STREQ(empty, "");
    }
    // A full buffer keeps its 255 characters and its terminator.
    char longName[257];
    // The buffer proper is 256 bytes, 255 characters and the terminator. The X just behind it
    // shows whether the two extra characters for level 3 were written past the end.
    std::memset(longName, 'n', 255);
    longName[255] = '\0';
    longName[256] = 'X';
    char noMask[256] = "";
    RwTextureGenerateMipmapName(longName, noMask, 3, rwRASTERTYPETEXTURE);
    EXPECT_EQ(std::strlen(longName), 255u);
    EXPECT_EQ(longName[256], 'X');
}

TEST_F(TextureReadTest, NormalReadMakesOneLevelNamedAfterTheCaller)
{
    // Each entry gives width, height, depth and the colour of the file.
    TestImageFiles()["ball.bmp"] = {4, 4, 32, {200, 100, 50, 255}};
    TestImageFiles()["ballmask.bmp"] = {4, 4, 32, {30, 90, 10, 255}};
    RwTexture *texture = RwTextureRead("ball", "ballmask");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(RwTextureGetName(texture), "ball");
    EXPECT_STREQ(RwTextureGetMaskName(texture), "ballmask");
    RwRaster *raster = RwTextureGetRaster(texture);
    EXPECT_EQ(RwRasterGetNumLevels(raster), 1);
    EXPECT_EQ(RwRasterGetType(raster), rwRASTERTYPETEXTURE);
    // The colour comes from the image and the alpha from the mask: 90 is the mask's green, its
    // largest channel, and the mask's own alpha of 255 is not used.
    EXPECT_TRUE(SameColour(LevelPixel(raster, 0, 3, 3), RwRGBA{200, 100, 50, 90}));
    EXPECT_EQ(TestImageReads(), (std::vector<std::string>{"ball.bmp", "ballmask.bmp"}));
    // The new texture has been put in the current dictionary, where it is found regardless of
    // case.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(RwTexDictionaryGetCurrent(), "BALL"), texture);
    RwTextureDestroy(texture);
}

TEST_F(TextureReadTest, MipmappedReadTakesEachLevelFromItsOwnFile)
{
    RwTextureSetMipmapping(TRUE);
    // A 4 by 4 base gives three levels, 4, 2 and 1 pixels wide, and each file has its own red
    // value to show where a level came from.
    TestImageFiles()["ball.bmp"] = {4, 4, 32, {10, 0, 0, 255}};
    TestImageFiles()["ballm1.bmp"] = {2, 2, 32, {20, 0, 0, 255}};
    TestImageFiles()["ballm2.bmp"] = {3, 3, 32, {30, 0, 0, 255}};  // resized to its level
    RwTexture *texture = RwTextureRead("ball", nullptr);
    ASSERT_NE(texture, nullptr);
    RwRaster *raster = RwTextureGetRaster(texture);
    ASSERT_EQ(RwRasterGetNumLevels(raster), 3);
    EXPECT_TRUE(SameColour(LevelPixel(raster, 0, 3, 3), RwRGBA{10, 0, 0, 255}));
    EXPECT_TRUE(SameColour(LevelPixel(raster, 1, 1, 1), RwRGBA{20, 0, 0, 255}));
    EXPECT_TRUE(SameColour(LevelPixel(raster, 2, 0, 0), RwRGBA{30, 0, 0, 255}));
    EXPECT_EQ(TestImageReads(), (std::vector<std::string>{"ball.bmp", "ballm1.bmp", "ballm2.bmp"}));
    // Each level is locked to be written, and none may stay locked after the read.
    EXPECT_FALSE(raster->privateFlags & rwRASTERPIXELLOCKED);
    RwTextureDestroy(texture);

    // A missing level file fails the read and leaves nothing behind.
    TestImageFiles().erase("ballm2.bmp");
    // The base and the first level file are still there, so the read fails part way and must
    // release the raster it had made.
    EXPECT_EQ(RwTextureRead("ball", nullptr), nullptr);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u);
}

TEST_F(TextureReadTest, AutomaticMipLevelsWriteOnlyLevelZero)
{
    _rwTextureSetAutoMipMapState(TRUE);
    TestImageFiles()["ball.bmp"] = {4, 4, 32, {10, 0, 0, 255}};
    RwTexture *texture = RwTextureRead("ball", nullptr);
    ASSERT_NE(texture, nullptr);
    RwRaster *raster = RwTextureGetRaster(texture);
    EXPECT_TRUE(RwRasterGetFormat(raster) & rwRASTERFORMATAUTOMIPMAP);
    // No level files exist here, so a read that asked for one would fail. The device derives the
    // other levels from level 0.
    EXPECT_EQ(TestImageReads(), std::vector<std::string>{"ball.bmp"});
    RwTextureDestroy(texture);
}

TEST_F(TextureReadTest, PalettisedFilesAreFittedInThirtyTwoBitsAndPalettisedBack)
{
    // Six pixels across is no power of two, so with powerOfTwo set the image has to shrink to 4.
    // Indices cannot be averaged, hence the detour through 32 bits before the result returns to 8.
    TestImageFiles()["flag.bmp"] = {6, 4, 8, {0, 50, 60, 255}};
    FakeConversions::Get().powerOfTwo = true;
    RwTexture *texture = RwTextureRead("flag", nullptr);
    ASSERT_NE(texture, nullptr);
    RwRaster *raster = RwTextureGetRaster(texture);
    EXPECT_EQ(raster->width, 4);
    EXPECT_EQ(raster->depth, 8);
    const FakeRasters::Storage &storage = FakeRasters::Get().storage.at(raster);
    const auto *palette = reinterpret_cast<const RwRGBA *>(storage.palette.data());
    // Goes through the palette, because the quantiser may put the colour at any index.
    EXPECT_TRUE(SameColour(palette[storage.levels[0][0]], RwRGBA{0, 50, 60, 255}));
    RwTextureDestroy(texture);
}

TEST_F(TextureReadTest, LevelsWithOnePaletteKeepItOthersAreQuantisedTogether)
{
    RwTextureSetMipmapping(TRUE);
    // All three files have the same colour and so the same palette, which lets their indices go
    // into the raster untouched.
    TestImageFiles()["net.bmp"] = {4, 4, 8, {0, 9, 9, 255}, true};
    TestImageFiles()["netm1.bmp"] = {2, 2, 8, {0, 9, 9, 255}, true};
    TestImageFiles()["netm2.bmp"] = {1, 1, 8, {0, 9, 9, 255}};
    RwTexture *texture = RwTextureRead("net", nullptr);
    ASSERT_NE(texture, nullptr);
    const FakeRasters::Storage &storage = FakeRasters::Get().storage.at(RwTextureGetRaster(texture));
    // The files' indices are kept as they were: x % 4.
    EXPECT_EQ(storage.levels[0][3], 3);
    EXPECT_EQ(storage.levels[1][1], 1);
    // Destroyed before the next read, which would otherwise find the texture by name in the
    // dictionary and not look at the changed file.
    RwTextureDestroy(texture);

    // One differing palette is enough. A raster has a single palette for all its levels, so the
    // colours are quantised together, and both 99 and 9 must be found in the same table.
    TestImageFiles()["netm1.bmp"].colour.green = 99;
    texture = RwTextureRead("net", nullptr);
    ASSERT_NE(texture, nullptr);
    const FakeRasters::Storage &quantised = FakeRasters::Get().storage.at(RwTextureGetRaster(texture));
    const auto *palette = reinterpret_cast<const RwRGBA *>(quantised.palette.data());
    EXPECT_EQ(palette[quantised.levels[1][0]].green, 99);
    EXPECT_EQ(palette[quantised.levels[0][0]].green, 9);
    RwTextureDestroy(texture);
}

TEST_F(TextureReadTest, GenerationResamplesEachLevelAndRestoresTheAutomaticFlag)
{
    // An automatic raster refuses writes above level 0, so the generator has to lift the flag
    // while it fills those levels and set it again afterwards.
    RwRaster *raster = MipRaster(4, true, {80, 160, 240, 255});
    // With a null image the source is level 0 of the raster itself. It is one colour, so every
    // average must return that colour.
    ASSERT_TRUE(RwTextureRasterGenerateMipmaps(raster, nullptr));
    EXPECT_TRUE(RwRasterGetFormat(raster) & rwRASTERFORMATAUTOMIPMAP);
    EXPECT_TRUE(SameColour(LevelPixel(raster, 1, 1, 0), RwRGBA{80, 160, 240, 255}));
    EXPECT_TRUE(SameColour(LevelPixel(raster, 2, 0, 0), RwRGBA{80, 160, 240, 255}));

    // A level that does not lock fails the generation; the flag is restored all the same.
    FakeRasters::Get().Fail(rwSTANDARDRASTERLOCK);
    EXPECT_FALSE(RwTextureRasterGenerateMipmaps(raster, nullptr));
    EXPECT_TRUE(RwRasterGetFormat(raster) & rwRASTERFORMATAUTOMIPMAP);
    FakeRasters::Get().Fail(rwSTANDARDRASTERLOCK, false);
    RwRasterDestroy(raster);
}

TEST_F(TextureReadTest, GenerationFromTheCallersImageCorrectsItInPlaceAndKeepsIt)
{
    // With gamma 2 a level of 64 becomes 255 * sqrt(64 / 255), about 127.7, and is stored as 128.
    // Alpha stays at 255.
    RwImageSetGamma(2.0f);
    RwRaster *raster = MipRaster(2, false, {0, 0, 0, 0});
    RwImage *image = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(image);
    // Two 32-bit pixels make a row of 8 bytes, so the four pixels are written here as one run.
    for (int i = 0; i < 4; i++)
        reinterpret_cast<RwRGBA *>(image->cpPixels)[i] = RwRGBA{64, 64, 64, 255};
    ASSERT_TRUE(RwTextureRasterGenerateMipmaps(raster, image));
    // The caller's own image is corrected, not a copy, and the flag records it so that it is not
    // corrected again.
    EXPECT_EQ(reinterpret_cast<RwRGBA *>(image->cpPixels)[0].red, 128);
    EXPECT_TRUE(image->flags & rwIMAGEGAMMACORRECTED);
    EXPECT_TRUE(SameColour(LevelPixel(raster, 1, 0, 0), RwRGBA{128, 128, 128, 255}));
    // The generator does not take the image over, so destroying it is still up to the caller.
    RwImageDestroy(image);
    RwRasterDestroy(raster);
}

// Replaces the device's level query. It writes its answer through the first argument, and 17 is
// one more than the sixteen levels, 0 to 15, that have a name.
RwBool SeventeenLevels(void *first, void *, RwInt32)
{
    *static_cast<RwInt32 *>(first) = 17;
    return TRUE;
}

TEST_F(TextureReadTest, MoreLevelsThanTheArraysHoldAreRefused)
{
    // Made before the slot is replaced, so the raster itself is ordinary and only the reported
    // count is too high.
    RwRaster *raster = MipRaster(4, true, {1, 2, 3, 4});
    RWSRCGLOBAL(stdFunc)[rwSTANDARDRASTERGETMIPLEVELS] = SeventeenLevels;
    EXPECT_FALSE(RwTextureRasterGenerateMipmaps(raster, nullptr));
    EXPECT_EQ(TakeErrorCode(), E_RW_INVRASTERMIPLEVEL);
    // The refusal must leave the automatic flag as it was, like the lock failure in the test
    // above.
    EXPECT_TRUE(RwRasterGetFormat(raster) & rwRASTERFORMATAUTOMIPMAP);

    RwTextureSetMipmapping(TRUE);
    TestImageFiles()["ball.bmp"] = {4, 4, 32, {10, 0, 0, 255}};
    // The normal reading path meets the same limit and gives up its new raster.
    EXPECT_EQ(RwTextureRead("ball", nullptr), nullptr);
    EXPECT_EQ(TakeErrorCode(), E_RW_INVRASTERMIPLEVEL);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 1u);  // only the raster made above
    RwRasterDestroy(raster);
}

TEST_F(TextureReadTest, LongNamesAreTruncatedNotOverrun)
{
    const std::string longName(300, 'x');
    // This file bears the shortened name and would be found if 255 characters plus an extension
    // fitted the buffer. They do not, so the read must fail without opening anything.
    TestImageFiles()[std::string(255, 'x') + ".bmp"] = {1, 1, 32, {1, 1, 1, 1}};
    RwTextureSetMipmapping(TRUE);
    EXPECT_EQ(RwTextureRead(longName.c_str(), longName.c_str()), nullptr);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RW_STRING_TRUNCATION : strlen(" + longName +
                                                           ") >= 256; truncating at character #255  == x"));
    EXPECT_TRUE(TestImageReads().empty()) << "no room is left for an extension";

    // 253 characters leave room for two of the extension's four: the file of the cut name is
    // the one read.
    RwImageRegisterImageFormat("b", TestImageRead, nullptr);
    // 253 + 2 = 255 characters, just what the buffer holds besides its terminator. The two files
    // differ only in what follows the dot, and the list of reads shows which was opened.
    const std::string nearFull(253, 'y');
    TestImageFiles()[nearFull + ".bmp"] = {1, 1, 32, {1, 1, 1, 1}};
    TestImageFiles()[nearFull + ".b"] = {1, 1, 32, {2, 2, 2, 2}};
    RwTexture *texture = RwTextureRead(nearFull.c_str(), nullptr);
    EXPECT_NE(texture, nullptr);
    RwTextureDestroy(texture);
    // Checked first, because front() on an empty list is undefined.
    ASSERT_FALSE(TestImageReads().empty());
    EXPECT_EQ(TestImageReads().front(), nearFull + ".b");
}

} // namespace
