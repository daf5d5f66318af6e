// Pixel-format conversion: every packing of a colour and back (all the
// values each 16-bit and 8-bit packing can hold), the format an image should
// get on each adapter, texture-size rules of power-of-two, square-only and
// conditional devices, images written into rasters and read back for 4-, 8-
// and 32-bit images on both adapters, palettes made from 32-bit images,
// luminance rasters, and conversions that cannot be made (which fail rather
// than hand back an unwritten image).
#include "d3d8_raster_fixture.h"

#include <cstdlib>
#include <cstring>

#include "d3d8convrt.h"

namespace ostelin::test
{
namespace
{

class D3D8PixelTest : public D3D8RasterFixture
{
  protected:
    // An image with its own pixels (and palette for depths 4 and 8), destroyed at the end of the test.
    RwImage *MakeImage(RwInt32 width, RwInt32 height, RwInt32 depth)
    {
        RwImage *image = RwImageCreate(width, height, depth);
        EXPECT_NE(nullptr, image);
        EXPECT_NE(nullptr, RwImageAllocatePixels(image));
        m_Images.push_back(image);
        return image;
    }

    static RwRGBA &At(RwImage *image, RwInt32 x, RwInt32 y)
    {
        return *reinterpret_cast<RwRGBA *>(image->cpPixels + y * image->stride + x * 4);
    }

    // A 32-bit image of width x height whose texel (x, y) is colour(x, y).
    template <typename Colour>
    RwImage *TrueColourImage(RwInt32 width, RwInt32 height, Colour colour)
    {
        RwImage *image = MakeImage(width, height, 32);
        for (RwInt32 y = 0; y < height; y++)
            for (RwInt32 x = 0; x < width; x++)
                At(image, x, y) = colour(x, y);
        return image;
    }

    // An 8 x size palettised image whose palette holds `colours` and whose texel (x, y) is
    // (x + y) mod count.
    RwImage *PalettisedImage(RwInt32 depth, const std::vector<RwRGBA> &colours, RwInt32 size = 4)
    {
        RwImage *image = MakeImage(8, size, depth);
        for (RwInt32 i = 0; i < (1 << depth); i++)
            image->palette[i] = i < static_cast<RwInt32>(colours.size()) ? colours[i] : RwRGBA{0, 0, 0, 255};
        for (RwInt32 y = 0; y < size; y++)
            for (RwInt32 x = 0; x < 8; x++)
                image->cpPixels[y * image->stride + x] = static_cast<RwUInt8>((x + y) % colours.size());
        return image;
    }

    // Reads the raster back into a new 32-bit image of its size.
    RwImage *ReadBack(RwRaster *raster)
    {
        RwImage *image = MakeImage(raster->width, raster->height, 32);
        EXPECT_NE(nullptr, RwImageSetFromRaster(image, raster));
        return image;
    }

    void TearDown() override
    {
        for (RwImage *image : m_Images)
            RwImageDestroy(image);
        m_Images.clear();
        D3D8RasterFixture::TearDown();
    }

    std::vector<RwImage *> m_Images;
};

bool Same(const RwRGBA &a, const RwRGBA &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::string Text(const RwRGBA &c)
{
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// Colours every packing holds exactly: channels on multiples of 16, opaque.
const std::vector<RwRGBA> kExact = {
    {0x80, 0x40, 0xF0, 0xFF}, {0x00, 0x00, 0x00, 0xFF}, {0xF0, 0xF0, 0xF0, 0xFF}, {0x10, 0xA0, 0x30, 0xFF},
    {0x60, 0x20, 0x90, 0xFF}, {0xC0, 0xE0, 0x50, 0xFF}, {0x30, 0x70, 0xB0, 0xFF},
};

RwUInt32 ToPixel(RwRGBA colour, RwInt32 format)
{
    RwUInt32 pixel = 0xDEADBEEFu;
    _rwD3D8RGBToPixel(&pixel, &colour, format);
    return pixel;
}

RwRGBA ToColour(RwUInt32 pixel, RwInt32 format)
{
    RwRGBA colour = {1, 2, 3, 4};
    _rwD3D8PixelToRGB(&colour, &pixel, format);
    return colour;
}

// Every value of the 16-bit and 8-bit packings comes back from its colour; samples of the 32-bit ones.
TEST_F(D3D8PixelTest, EveryPackingRoundTripsItsColours)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    const struct
    {
        RwInt32 format;
        RwUInt32 count; // values tried: 0 .. count - 1
    } packings[] = {{rwRASTERFORMAT1555, 0x10000}, {rwRASTERFORMAT565, 0x10000}, {rwRASTERFORMAT4444, 0x10000},
                    {rwRASTERFORMAT555, 0x8000},   {rwRASTERFORMATLUM8, 0x100}};
    for (const auto &p : packings)
    {
        RwUInt32 failures = 0;
        for (RwUInt32 value = 0; value < p.count; value++)
            failures += ToPixel(ToColour(value, p.format), p.format) != value;
        EXPECT_EQ(0u, failures) << std::hex << p.format;
    }
    RwUInt32 seed = 12345;
    for (int i = 0; i < 2000; i++)
    {
        seed = seed * 214013u + 2531011u;
        const RwUInt32 value = seed;
        EXPECT_EQ(value, ToPixel(ToColour(value, rwRASTERFORMAT8888), rwRASTERFORMAT8888));
        EXPECT_EQ(value, ToPixel(ToColour(value, rwRASTERFORMATDEFAULT), rwRASTERFORMATDEFAULT));
        EXPECT_EQ(value | 0xFF000000u, ToPixel(ToColour(value, rwRASTERFORMAT888), rwRASTERFORMAT888));
    }
}

TEST_F(D3D8PixelTest, SingleColourEdgeCases)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    EXPECT_EQ("248,252,248,255", Text(ToColour(0xFFFF, rwRASTERFORMAT565)));
    EXPECT_EQ(255, ToColour(0xF000, rwRASTERFORMAT4444).alpha);
    EXPECT_EQ(0xE0, ToColour(0xE000, rwRASTERFORMAT4444).alpha);
    EXPECT_EQ(0u, ToPixel({255, 255, 255, 127}, rwRASTERFORMAT1555) >> 15);
    EXPECT_EQ(1u, ToPixel({255, 255, 255, 128}, rwRASTERFORMAT1555) >> 15);
    EXPECT_EQ(0u, ToPixel({255, 255, 255, 0}, rwRASTERFORMATLUM8));
    EXPECT_EQ(128u, ToPixel({255, 255, 255, 128}, rwRASTERFORMATLUM8));
    EXPECT_EQ(30u, ToPixel({100, 0, 0, 255}, rwRASTERFORMATLUM8));
    EXPECT_EQ(0x7FFFu, ToPixel({255, 255, 255, 255}, rwRASTERFORMAT555));
    EXPECT_EQ(0xFF102030u, ToPixel({0x10, 0x20, 0x30, 0xFF}, rwRASTERFORMAT888 | rwRASTERFORMATMIPMAP));
    // With the 8-bit palette bit the four bytes are a palette entry, copied as they are.
    const RwUInt8 entry[4] = {9, 8, 7, 6};
    RwRGBA colour{};
    EXPECT_TRUE(_rwD3D8PixelToRGB(&colour, const_cast<RwUInt8 *>(entry), rwRASTERFORMATPAL8 | rwRASTERFORMAT565));
    EXPECT_EQ("9,8,7,6", Text(colour));
    // Through the engine's entry point.
    RwRGBA white{255, 255, 255, 255};
    EXPECT_EQ(0xFFFFu, RwRGBAToPixel(&white, rwRASTERFORMAT1555));

    // Depth and unknown formats: refused, output untouched.
    for (RwInt32 format : {rwRASTERFORMAT16, rwRASTERFORMAT24, rwRASTERFORMAT32, 0x0B00, 0x0F00})
    {
        DebugRecorder::Get().Clear();
        RwUInt32 pixel = 0x5A5A5A5Au;
        RwRGBA in{1, 2, 3, 4};
        EXPECT_FALSE(_rwD3D8RGBToPixel(&pixel, &in, format)) << std::hex << format;
        EXPECT_EQ(0x5A5A5A5Au, pixel);
        RwRGBA out{7, 7, 7, 7};
        EXPECT_FALSE(_rwD3D8PixelToRGB(&out, &pixel, format)) << std::hex << format;
        EXPECT_EQ("7,7,7,7", Text(out));
        EXPECT_EQ(2u, DebugRecorder::Get().Count(rwDEBUGERROR));
        EXPECT_TRUE(HasError("E_RW_INVRASTERFORMAT : Unrecognized raster format"));
    }
}

struct FindFormatCase
{
    const char *name;
    RwUInt8 alphas[3]; // alphas of three texels of a 32-bit image (the rest opaque)
    RwInt32 full, minimal, minimalWithout4444;
};

TEST_F(D3D8PixelTest, ImageFormatByAlphaAndDevice)
{
    const FindFormatCase cases[] = {
        {"opaque", {255, 255, 255}, rwRASTERFORMAT888, rwRASTERFORMAT565, rwRASTERFORMAT565},
        {"one bit", {0, 15, 255}, rwRASTERFORMAT8888, rwRASTERFORMAT1555, rwRASTERFORMAT1555},
        {"sixteen", {0, 16, 255}, rwRASTERFORMAT8888, rwRASTERFORMAT4444, rwRASTERFORMAT1555},
        {"translucent", {254, 255, 255}, rwRASTERFORMAT8888, rwRASTERFORMAT4444, rwRASTERFORMAT1555},
    };
    for (int device = 0; device < 3; device++)
    {
        StartOn(device == 0 ? D3D8TEST_PROFILE_FULL : D3D8TEST_PROFILE_MINIMAL, [&](D3D8TestAdapter &a) {
            if (device == 2)
                D3D8TestAllowFormat(a, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, 0, false);
        });
        for (const FindFormatCase &c : cases)
        {
            RwImage *image = TrueColourImage(4, 2, [&](RwInt32 x, RwInt32 y) {
                return RwRGBA{10, 20, 30, (y == 1 && x < 3) ? c.alphas[x] : RwUInt8{255}};
            });
            const RwInt32 expected = device == 0 ? c.full : device == 1 ? c.minimal : c.minimalWithout4444;
            EXPECT_EQ(expected, rwD3D8ImageFindFormat(image)) << c.name << " on device " << device;
            // Wider rows are passed over in runs of opaque pixels: the same alphas at a run's
            // start, across its end and in a row's last pixels give the same answer.
            for (RwInt32 at : {0, 15, 16, 30, 37})
            {
                RwImage *wide = TrueColourImage(40, 3, [&](RwInt32 x, RwInt32 y) {
                    return RwRGBA{10, 20, 30, (y == 2 && x >= at && x < at + 3) ? c.alphas[x - at] : RwUInt8{255}};
                });
                EXPECT_EQ(expected, rwD3D8ImageFindFormat(wide)) << c.name << " at " << at << " on device " << device;
            }
        }

        // Palettised images keep their palette; entries with alpha count only where texels use them.
        RwImage *eight = PalettisedImage(8, kExact);
        EXPECT_EQ(rwRASTERFORMATPAL8 | rwRASTERFORMAT888, rwD3D8ImageFindFormat(eight));
        eight->palette[200].alpha = 0; // unused
        EXPECT_EQ(rwRASTERFORMATPAL8 | rwRASTERFORMAT888, rwD3D8ImageFindFormat(eight));
        eight->palette[3].alpha = 128; // used
        EXPECT_EQ(rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, rwD3D8ImageFindFormat(eight));
        RwImage *four = PalettisedImage(4, kExact);
        EXPECT_EQ(rwRASTERFORMATPAL4 | rwRASTERFORMAT888, rwD3D8ImageFindFormat(four));
        four->cpPixels[0] = 0xF3; // an index beyond a 4-bit palette reads nothing past it
        four->palette[15].alpha = 0;
        EXPECT_EQ(rwRASTERFORMATPAL4 | rwRASTERFORMAT888, rwD3D8ImageFindFormat(four));
        for (RwImage *image : m_Images)
            RwImageDestroy(image);
        m_Images.clear();
        Shutdown();
    }
}

// Texture sizes: clamped, rounded down to powers of two, made square, as the device requires.
TEST_F(D3D8PixelTest, RasterSizeRules)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    constexpr DWORD POW2 = D3DPTEXTURECAPS_POW2;
    constexpr DWORD COND = D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
    constexpr DWORD SQUARE = D3DPTEXTURECAPS_SQUAREONLY;
    const struct
    {
        DWORD caps;
        RwUInt32 flags;
        RwInt32 width, height, fittedWidth, fittedHeight;
    } cases[] = {
        {POW2 | COND, rwRASTERTYPETEXTURE, 100, 60, 100, 60},
        {POW2 | COND, rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP, 100, 60, 64, 32},
        {POW2 | COND, rwRASTERTYPENORMAL | rwRASTERFORMATMIPMAP, 100, 60, 100, 60},
        {POW2 | COND | SQUARE, rwRASTERTYPETEXTURE, 100, 60, 60, 60},
        {POW2 | COND | SQUARE, rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP, 100, 60, 32, 32},
        {POW2, rwRASTERTYPETEXTURE, 100, 60, 64, 32},
        {POW2, rwRASTERTYPENORMAL, 257, 1, 256, 1},
        {SQUARE, rwRASTERTYPETEXTURE, 100, 60, 60, 60},
        {0, rwRASTERTYPETEXTURE, 5000, 3000, 2048, 2048},
        {POW2, rwRASTERTYPETEXTURE, 5000, 1500, 2048, 1024},
        {0, rwRASTERTYPETEXTURE, 0, 7, 0, 7},
    };
    for (const auto &c : cases)
    {
        _RwD3D8DeviceCaps.TextureCaps = c.caps;
        RwInt32 width = c.width, height = c.height;
        _rwD3D8CheckRasterSize(&width, &height, c.flags);
        EXPECT_EQ(c.fittedWidth, width) << std::hex << c.caps << " " << c.flags << std::dec << " " << c.width;
        EXPECT_EQ(c.fittedHeight, height) << std::hex << c.caps << " " << c.flags << std::dec << " " << c.width;
    }
}

// Slot 9: the raster the device would make for an image and a type.
TEST_F(D3D8PixelTest, RasterFormatForAnImage)
{
    const struct
    {
        D3D8TestProfile profile;
        RwInt32 imageDepth, flags;
        RwInt32 width, height, depth, format;
    } cases[] = {
        {D3D8TEST_PROFILE_FULL, 32, rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP, 64, 32, 32,
         rwRASTERTYPETEXTURE | rwRASTERFORMATMIPMAP | rwRASTERFORMAT888},
        {D3D8TEST_PROFILE_FULL, 32, rwRASTERTYPENORMAL, 100, 60, 32, rwRASTERFORMAT888},
        {D3D8TEST_PROFILE_FULL, 8, rwRASTERTYPETEXTURE, 100, 60, 8,
         rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT888},
        {D3D8TEST_PROFILE_FULL, 4, rwRASTERTYPETEXTURE, 100, 60, 8,
         rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT888},
        {D3D8TEST_PROFILE_FULL, 32, rwRASTERTYPEZBUFFER, 100, 60, 32, rwRASTERTYPEZBUFFER | rwRASTERFORMAT32},
        {D3D8TEST_PROFILE_MINIMAL, 32, rwRASTERTYPETEXTURE, 32, 32, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT565},
        {D3D8TEST_PROFILE_MINIMAL, 8, rwRASTERTYPETEXTURE, 32, 32, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT565},
    };
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        StartOn(profile);
        for (const auto &c : cases)
        {
            if (c.profile != profile)
                continue;
            RwImage *image = c.imageDepth == 32 ? TrueColourImage(100, 60, [](RwInt32, RwInt32) {
                return RwRGBA{1, 2, 3, 255};
            })
                                                : MakeImage(100, 60, c.imageDepth);
            if (c.imageDepth != 32)
                for (RwInt32 i = 0; i < (1 << c.imageDepth); i++)
                    image->palette[i] = RwRGBA{0, 0, 0, 255};
            RwInt32 width = 0, height = 0, depth = 0, format = 0;
            ASSERT_NE(nullptr, RwImageFindRasterFormat(image, c.flags, &width, &height, &depth, &format));
            EXPECT_EQ(c.width, width) << std::hex << c.flags;
            EXPECT_EQ(c.height, height) << std::hex << c.flags;
            EXPECT_EQ(c.depth, depth) << std::hex << c.flags;
            EXPECT_EQ(c.format, format) << std::hex << c.flags;
        }
        DebugRecorder::Get().Clear();
        RwImage *image = TrueColourImage(4, 4, [](RwInt32, RwInt32) { return RwRGBA{1, 2, 3, 255}; });
        RwInt32 width, height, depth, format;
        EXPECT_EQ(nullptr, RwImageFindRasterFormat(image, 3, &width, &height, &depth, &format));
        EXPECT_TRUE(HasError("E_RW_INVRASTERFORMAT : Unrecognized raster format"));
        for (RwImage *i : m_Images)
            RwImageDestroy(i);
        m_Images.clear();
        Shutdown();
    }
}

// Images of every depth go into the raster the device picks for them and come back unchanged
// (their colours are ones every packing holds), on both adapters.
TEST_F(D3D8PixelTest, ImagesRoundTripThroughRasters)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        StartOn(profile);
        for (RwInt32 depth : {4, 8, 32})
        {
            RwImage *image = depth == 32 ? TrueColourImage(8, 8, [](RwInt32 x, RwInt32 y) {
                return kExact[(x + y) % kExact.size()];
            })
                                         : PalettisedImage(depth, kExact, 8);
            RwInt32 width, height, rasterDepth, format;
            ASSERT_NE(nullptr,
                      RwImageFindRasterFormat(image, rwRASTERTYPETEXTURE, &width, &height, &rasterDepth, &format));
            ScopedRaster raster(RwRasterCreate(width, height, rasterDepth, format));
            ASSERT_NE(nullptr, raster.raster) << depth;
            ASSERT_EQ(8, raster->width);
            ASSERT_NE(nullptr, RwRasterSetFromImage(raster, image)) << depth;
            EXPECT_EQ(0, raster->privateFlags & (rwRASTERPIXELLOCKED | rwRASTERPALETTELOCKED));
            RwImage *back = ReadBack(raster);
            for (RwInt32 y = 0; y < 8; y++)
                for (RwInt32 x = 0; x < 8; x++)
                {
                    const RwRGBA &expected = kExact[(x + y) % kExact.size()];
                    EXPECT_TRUE(Same(expected, At(back, x, y)))
                        << "depth " << depth << " at " << x << "," << y << ": " << Text(At(back, x, y));
                }

            // An 8-bit image is filled only from an 8-bit raster; a 4-bit one never.
            RwImage *indices = MakeImage(8, 8, 8);
            DebugRecorder::Get().Clear();
            const bool palettised = raster->depth == 8;
            EXPECT_EQ(palettised, RwImageSetFromRaster(indices, raster) != nullptr) << depth;
            if (palettised)
            {
                EXPECT_EQ(image->cpPixels[image->stride + 3], indices->cpPixels[indices->stride + 3]);
                EXPECT_TRUE(Same(kExact[2], indices->palette[2]));
            }
            else
                EXPECT_TRUE(HasError("E_RW_DEVICEERROR : Device specific error: Conversion from non palettised "
                                     "rasters to 8bit images is not supported"));
            RwImage *nibbles = MakeImage(8, 8, 4);
            DebugRecorder::Get().Clear();
            EXPECT_EQ(nullptr, RwImageSetFromRaster(nibbles, raster));
            EXPECT_TRUE(HasError(
                "E_RW_DEVICEERROR : Device specific error: Conversion from rasters to 4bit images is not supported"));
        }
        for (RwImage *i : m_Images)
            RwImageDestroy(i);
        m_Images.clear();
        Shutdown();
    }
}

// 32-bit rasters read back texel by texel as their packing's colour: 8888 keeps each word's
// alpha byte, 888 reads as opaque whatever its unused byte holds.
TEST_F(D3D8PixelTest, ThirtyTwoBitRastersReadBackEveryWord)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    for (RwInt32 format : {rwRASTERFORMAT8888, rwRASTERFORMAT888})
    {
        ScopedRaster raster(RwRasterCreate(37, 5, 32, rwRASTERTYPETEXTURE | format));
        ASSERT_NE(nullptr, raster.raster) << format;
        ASSERT_NE(nullptr, RwRasterLock(raster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH));
        RwUInt32 seed = 777;
        std::vector<RwUInt32> words;
        for (RwInt32 y = 0; y < 5; y++)
            for (RwInt32 x = 0; x < 37; x++)
            {
                seed = seed * 214013u + 2531011u;
                words.push_back(seed);
                std::memcpy(raster->cpPixels + y * raster->stride + x * 4, &seed, 4);
            }
        RwRasterUnlock(raster);
        RwImage *back = MakeImage(37, 5, 32);
        ASSERT_NE(nullptr, RwImageSetFromRaster(back, raster));
        for (RwInt32 y = 0; y < 5; y++)
            for (RwInt32 x = 0; x < 37; x++)
            {
                const RwRGBA expected = ToColour(words[y * 37 + x], format);
                EXPECT_TRUE(Same(expected, At(back, x, y))) << format << " at " << x << "," << y << ": "
                                                             << Text(At(back, x, y));
            }
    }
}

// A raster is written in the format its texture was made in, whatever would suit the image.
TEST_F(D3D8PixelTest, RastersKeepTheirOwnFormat)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        StartOn(profile);
        {
            RwImage *image = TrueColourImage(8, 8, [](RwInt32 x, RwInt32 y) { return kExact[(x + 2 * y) % 7]; });
            ScopedRaster normal(8, 8, rwRASTERTYPENORMAL); // 8888 on the full adapter, 4444 on the minimal one
            const RwInt32 format = RwRasterGetFormat(normal);
            ASSERT_NE(nullptr, RwRasterSetFromImage(normal, image));
            EXPECT_EQ(format, RwRasterGetFormat(normal));
            EXPECT_EQ(0, normal.ext()->alpha); // the format holds alpha, the opaque image needs none
            RwImage *back = ReadBack(normal);
            for (RwInt32 y = 0; y < 8; y++)
                for (RwInt32 x = 0; x < 8; x++)
                    EXPECT_TRUE(Same(kExact[(x + 2 * y) % 7], At(back, x, y))) << x << "," << y;
            At(image, 5, 5).alpha = 0x80;
            ASSERT_NE(nullptr, RwRasterSetFromImage(normal, image));
            EXPECT_EQ(1, normal.ext()->alpha);
            ScopedRaster texture(8, 8, rwRASTERTYPETEXTURE | (profile == D3D8TEST_PROFILE_FULL ? 0x0500 : 0x0300));
            ASSERT_NE(nullptr, RwRasterSetFromImage(texture, image));
            EXPECT_EQ(1, texture.ext()->alpha); // other types: the format's own alpha
        }
        for (RwImage *i : m_Images)
            RwImageDestroy(i);
        m_Images.clear();
        Shutdown();
    }
}

// A 32-bit image into a palettised raster goes through the quantiser; when no colour in use has
// alpha the palette's entries lose theirs.
TEST_F(D3D8PixelTest, PalettesFromTrueColourImages)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    RwImage *opaque = TrueColourImage(8, 4, [](RwInt32 x, RwInt32 y) { return kExact[(x + y) % 4]; });
    ScopedRaster raster(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT8888);
    ASSERT_EQ(1, raster.ext()->alpha);
    ASSERT_NE(nullptr, RwRasterSetFromImage(raster, opaque));
    EXPECT_EQ(rwRASTERFORMATPAL8 | rwRASTERFORMAT888, RwRasterGetFormat(raster));
    EXPECT_EQ(0, raster.ext()->alpha);
    RwImage *back = ReadBack(raster);
    for (RwInt32 y = 0; y < 4; y++)
        for (RwInt32 x = 0; x < 8; x++)
        {
            const RwRGBA &expected = kExact[(x + y) % 4];
            const RwRGBA &got = At(back, x, y);
            EXPECT_LE(std::abs(expected.red - got.red) + std::abs(expected.green - got.green) +
                          std::abs(expected.blue - got.blue),
                      3)
                << x << "," << y << ": " << Text(got);
        }

    RwImage *translucent = TrueColourImage(8, 4, [](RwInt32 x, RwInt32) {
        return RwRGBA{0x40, 0x80, 0xC0, static_cast<RwUInt8>(x < 4 ? 128 : 255)};
    });
    ScopedRaster keeps(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMATPAL8 | rwRASTERFORMAT8888);
    ASSERT_NE(nullptr, RwRasterSetFromImage(keeps, translucent));
    EXPECT_EQ(rwRASTERFORMATPAL8 | rwRASTERFORMAT8888, RwRasterGetFormat(keeps));
    EXPECT_EQ(1, keeps.ext()->alpha);
}

TEST_F(D3D8PixelTest, LuminanceRasters)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster raster(4, 2, rwRASTERTYPETEXTURE | rwRASTERFORMATLUM8);
    RwImage *image = TrueColourImage(4, 2, [](RwInt32 x, RwInt32) {
        const RwRGBA colours[4] = {{255, 255, 255, 255}, {255, 255, 255, 0}, {100, 0, 0, 255}, {0, 0, 200, 255}};
        return colours[x];
    });
    ASSERT_NE(nullptr, RwRasterSetFromImage(raster, image));
    RwImage *back = ReadBack(raster);
    const RwUInt8 expected[4] = {255, 0, 30, 22};
    for (RwInt32 x = 0; x < 4; x++)
        EXPECT_EQ("" + std::to_string(expected[x]) + "," + std::to_string(expected[x]) + "," +
                      std::to_string(expected[x]) + ",255",
                  Text(At(back, x, 1)))
            << x;
    // From a palettised image, through the palette's luminance.
    RwImage *palettised = PalettisedImage(8, {{255, 255, 255, 255}, {100, 0, 0, 255}});
    ScopedRaster wide(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMATLUM8);
    ASSERT_NE(nullptr, RwRasterSetFromImage(wide, palettised));
    EXPECT_EQ(30, ReadBack(wide)->cpPixels[4]); // texel (1, 0) uses entry 1
}

// Conversions that cannot be made fail instead of leaving the image or raster unwritten.
TEST_F(D3D8PixelTest, ConversionsThatCannotBeMade)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster raster(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage *image = TrueColourImage(8, 4, [](RwInt32, RwInt32) { return kExact[0]; });

    // Compressed rasters are not read.
    raster.ext()->dxtFormat = D3DFMT_DXT1;
    EXPECT_EQ(nullptr, RwImageSetFromRaster(image, raster));
    EXPECT_TRUE(HasError("E_RW_DEVICEERROR : Device specific error: Conversion from compressed rasters is not supported."));
    raster.ext()->dxtFormat = 0;

    // A lock that fails: no pixels read or written, nothing left locked.
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    EXPECT_EQ(nullptr, RwImageSetFromRaster(image, raster));
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    EXPECT_EQ(nullptr, RwRasterSetFromImage(raster, image));
    EXPECT_EQ(0, raster->privateFlags & rwRASTERPIXELLOCKED);

    // A raster depth without a converter: the error, and FALSE.
    ScopedRaster odd(8, 4, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    odd->depth = 24;
    odd->cFormat = rwRASTERFORMAT565 >> 8;
    DebugRecorder::Get().Clear();
    EXPECT_EQ(nullptr, RwRasterSetFromImage(odd, image));
    EXPECT_TRUE(HasError("E_RW_INVRASTERFORMAT : Unrecognized raster format"));
    odd->depth = 12;
    DebugRecorder::Get().Clear();
    EXPECT_EQ(nullptr, RwRasterSetFromImage(odd, image));
    EXPECT_TRUE(HasError("E_RW_INVRASTERDEPTH : Invalid Raster depth"));
    EXPECT_EQ(nullptr, RwImageSetFromRaster(image, odd));
    EXPECT_TRUE(HasError("E_RW_INVRASTERDEPTH : Invalid Raster depth"));
    odd->depth = 32;
    odd->cFormat = rwRASTERFORMAT8888 >> 8;
    EXPECT_EQ(0, odd->privateFlags & rwRASTERPIXELLOCKED);
}

// An image of another size is resampled to the raster's; a written sub-raster gives its parent alpha.
TEST_F(D3D8PixelTest, ResamplingAndSubRasterAlpha)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    ScopedRaster raster(16, 16, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage *big = TrueColourImage(32, 32, [](RwInt32, RwInt32) { return RwRGBA{0x40, 0x80, 0xC0, 0xFF}; });
    ASSERT_TRUE(_rwD3D8RasterSetFromImage(raster, big, 0));
    EXPECT_TRUE(Same(RwRGBA{0x40, 0x80, 0xC0, 0xFF}, At(ReadBack(raster), 15, 15)));

    _rwD3D8RasterRemoveAlphaFlag(raster);
    ScopedRaster sub(0, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    RwRect rect = {4, 4, 8, 8};
    ASSERT_NE(nullptr, RwRasterSubRaster(sub, raster, &rect));
    RwImage *patch = TrueColourImage(8, 8, [](RwInt32, RwInt32) { return RwRGBA{1, 2, 3, 100}; });
    ASSERT_NE(nullptr, RwRasterSetFromImage(sub, patch));
    EXPECT_EQ(1, _rwD3D8RasterHasAlpha(raster));
    EXPECT_TRUE(Same(RwRGBA{1, 2, 3, 100}, At(ReadBack(raster), 4, 11)));
    EXPECT_TRUE(Same(RwRGBA{0x40, 0x80, 0xC0, 0xFF}, At(ReadBack(raster), 3, 11)));
}

} // namespace
} // namespace ostelin::test
