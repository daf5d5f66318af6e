// The three readers registered as the game's start-up registers them ("bmp",
// "png", "tif", readers only, in that order): reading by extension, finding
// a file's type, a TIFF file as the mask of a BMP image, and the readers and
// writers on real files through the engine's default file functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "rtbmp.h"
#include "rtpng.h"
#include "rttiff.h"
#include "TempFolder.h"
#include "tool_test.h"

using namespace ostelin::test;

namespace
{

// Registers the three readers in a fixed order. Lookup by file type tries the newest registration
// first, so "tif" beats "png" and "png" beats "bmp"; reordering these calls breaks the file type
// test. The null third argument leaves each format without a writer.
void RegisterAsAtStartUp()
{
    ASSERT_TRUE(RwImageRegisterImageFormat("bmp", RtBMPImageRead, nullptr));
    ASSERT_TRUE(RwImageRegisterImageFormat("png", RtPNGImageRead, nullptr));
    ASSERT_TRUE(RwImageRegisterImageFormat("tif", RtTIFFImageRead, nullptr));
}

// A 2 x 2 grey TIFF whose levels make a mask: 0, 85, 170, 255.
Bytes MaskTiff()
{
    // The fields not set here keep their defaults: one 8-bit sample per pixel in a single strip,
    // so the four bytes are stored as they stand.
    TiffImage tiff;
    tiff.width = 2;
    tiff.height = 2;
    tiff.pixels = {0, 85, 170, 255};
    return tiff.Build();
}

// A 2 x 2 24-bit BMP of one colour.
Bytes SolidBmp()
{
    // Pixels are stored blue, green, red, so every pixel reads back with red 30. Each 6-byte row
    // is padded to 8.
    return BmpFile{40, 2, 2, 24, 0, 0, {}, BmpRows({{10, 20, 30, 10, 20, 30}, {10, 20, 30, 10, 20, 30}})}.Build();
}

Bytes SmallPng() { return PngFile{1, 1, 8, 2, 0, {}, {}, {{1, 2, 3}}}.Build(); }

class FormatsTest : public ToolTest
{
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // A failed assertion in the helper only leaves the helper, but googletest then skips the
        // test body because SetUp recorded a fatal failure.
        RegisterAsAtStartUp();
    }
};

TEST_F(FormatsTest, EachExtensionReachesItsReader)
{
    Put("ball.bmp", SolidBmp());
    Put("flag.png", SmallPng());
    Put("pole.tif", MaskTiff());
    Put("pole.TIF", MaskTiff());
    struct Case
    {
        const char *name;
        // The 24-bit BMP and the RGB PNG are both expected as 32-bit images, while the grey TIFF
        // stays at 8 bits. "pole.TIF" checks that an extension matches whatever its case.
        RwInt32 width, depth;
    } cases[] = {{"ball.bmp", 2, 32}, {"flag.png", 1, 32}, {"pole.tif", 2, 8}, {"pole.TIF", 2, 8}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RwImage *image = RwImageRead(c.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->depth, c.depth);
        RwImageDestroy(image);
    }
    // Nothing is registered to write.
    RwImage *image = RwImageRead("ball.bmp");
    // With no writer registered the call must return null and must not leave an empty "copy.bmp"
    // behind.
    EXPECT_EQ(RwImageWrite(image, "copy.bmp"), nullptr);
    EXPECT_FALSE(MemoryFiles::Get().Has("copy.bmp"));
    RwImageDestroy(image);
}

TEST_F(FormatsTest, FileTypesAreTriedNewestRegistrationFirst)
{
    Put("ball.bmp", SolidBmp());
    Put("ball.png", SmallPng());
    // Both "ball" files exist here, so the answer depends on registration order alone. Adding
    // "ball.tif" afterwards changes the answer, which shows that each call searches again.
    const RwChar *found = RwImageFindFileType("ball");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, ".png");
    Put("ball.tif", MaskTiff());
    EXPECT_STREQ(RwImageFindFileType("ball"), ".tif");
    // Only "bmp" is registered, yet the result is expected to carry the upper-case spelling of the
    // file that was found.
    Put("net.BMP", SolidBmp());
    EXPECT_STREQ(RwImageFindFileType("net"), ".BMP");
}

TEST_F(FormatsTest, TiffMaskGivesABmpImageItsAlpha)
{
    Put("ball.bmp", SolidBmp());
    Put("mask.tif", MaskTiff());
    RwImage *image = RwImageReadMaskedImage("ball.bmp", "mask.tif");
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->depth, 32);
    // The mask's grey levels in row order: pixel (1, 0) takes index 1, alpha 85, and pixel (0, 1)
    // takes index 2, alpha 170.
    const RwUInt8 alphas[4] = {0, 85, 170, 255};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
        {
            const RwRGBA c = PixelColour(image, x, y);
            EXPECT_EQ(c.red, 30);
            EXPECT_EQ(c.alpha, alphas[y * 2 + x]) << x << ", " << y;
        }
    RwImageDestroy(image);
}

// The engine's own file functions on a scratch folder.
class DiskFilesTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Stops before the body runs, so no test builds file paths on an empty folder name.
        ASSERT_FALSE(m_Folder.Path().empty());
    }
    std::string Path(const char *name) const { return m_Folder / name; }

    TempFolder m_Folder;
};

TEST_F(DiskFilesTest, ReadersAndWritersWorkOnRealFiles)
{
    RwImage *image = RwImageCreate(3, 2, 32);
    ASSERT_NE(RwImageAllocatePixels(image), nullptr);
    // Fills 12 bytes per row and steps between rows by the stride, which may be wider. Byte i = 13
    // lands in row 1 at offset 1 with value 135. The largest value is 235, so nothing wraps and
    // all 24 bytes differ.
    for (int i = 0; i < 3 * 2 * 4; i++)
        image->cpPixels[(i / 12) * image->stride + i % 12] = static_cast<RwUInt8>(i * 10 + 5);

    ASSERT_EQ(RtBMPImageWrite(image, Path("shot.bmp").c_str()), image);
    // 54 bytes of headers and two stored rows of 12 bytes make 78.
    EXPECT_EQ(std::filesystem::file_size(Path("shot.bmp")), 54u + 2 * 12);
    ASSERT_EQ(RtPNGImageWrite(image, Path("shot.png").c_str()), image);
    {
        // The inner scope closes the stream, and so flushes it, before the reader opens the file.
        std::ofstream out(Path("mask.tif"), std::ios::binary);
        const Bytes tiff = MaskTiff();
        out.write(reinterpret_cast<const char *>(tiff.data()), static_cast<std::streamsize>(tiff.size()));
    }

    RwImage *bmp = RtBMPImageRead(Path("shot.bmp").c_str());
    RwImage *png = RtPNGImageRead(Path("shot.png").c_str());
    RwImage *tif = RtTIFFImageRead(Path("mask.tif").c_str());
    ASSERT_NE(bmp, nullptr);
    ASSERT_NE(png, nullptr);
    ASSERT_NE(tif, nullptr);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
        {
            const RwRGBA original = PixelColour(image, x, y);
            const RwRGBA fromBmp = PixelColour(bmp, x, y);
            const RwRGBA fromPng = PixelColour(png, x, y);
            EXPECT_EQ(fromBmp.red, original.red);
            EXPECT_EQ(fromBmp.blue, original.blue);
            // The BMP file does not carry alpha: pixel (0, 0) has alpha 35 in the source and must
            // come back as 255. The PNG file must keep the 35.
            EXPECT_EQ(fromBmp.alpha, 255);
            EXPECT_EQ(fromPng.green, original.green);
            EXPECT_EQ(fromPng.alpha, original.alpha);
        }
    // The last grey level of the mask must arrive unchanged as the index byte.
    EXPECT_EQ(PixelIndex(tif, 1, 1), 255);
    RwImageDestroy(tif);
    RwImageDestroy(png);
    RwImageDestroy(bmp);
    RwImageDestroy(image);
}

} // namespace
