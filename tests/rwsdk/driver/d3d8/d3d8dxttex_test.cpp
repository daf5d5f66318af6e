// DDS streams on the stand-in device: DXT levels loaded as stored on the
// full profile and decoded on the minimal one, RGB forms, a cube map whose
// faces are read in file order, and refusals (no texture flags, data
// smaller than the form needs, forms that cannot be decoded, files that end
// early) with nothing left alive.
#include "d3d8_raster_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "d3d8dxttex.h"
#include "../../src/plcore/stream_test_util.h"

namespace ostelin::test
{
namespace
{

struct DDSFile
{
    RwUInt32 flags = 0x1 | 0x2 | 0x4 | 0x1000;
    RwUInt32 width = 4, height = 4, pitch = 0, mipCount = 0;
    RwUInt32 pfFlags = 0x4, fourCC = D3DFMT_DXT1, bits = 0, rMask = 0;
    RwUInt32 caps1 = 0, caps2 = 0;
    std::vector<RwUInt8> data;

    std::vector<RwUInt8> Bytes() const
    {
        std::vector<RwUInt8> bytes(128, 0);
        auto put = [&](size_t at, RwUInt32 v) {
            for (int i = 0; i < 4; i++)
                bytes[at + i] = static_cast<RwUInt8>(v >> (8 * i));
        };
        put(0, 0x20534444);
        put(4, 124);
        put(8, flags);
        put(12, height);
        put(16, width);
        put(20, pitch);
        put(28, mipCount);
        put(76, 32);
        put(80, pfFlags);
        put(84, fourCC);
        put(88, bits);
        put(92, rMask);
        put(108, caps1);
        put(112, caps2);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    }
};

// A DXT1 block: blue over red in three-colour mode, row indices 0, 1, 2, 3 (index 3 transparent).
const std::vector<RwUInt8> kAlphaBlock = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
// The same colours in four-colour mode: opaque.
const std::vector<RwUInt8> kOpaqueBlock = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};

class DDSTest : public D3D8RasterFixture
{
  protected:
    static RwRaster *ReadDDS(const DDSFile &file)
    {
        std::vector<RwUInt8> bytes = file.Bytes();
        MemoryReader reader(bytes);
        return RwD3D8RasterStreamReadDDS(reader.stream);
    }
};

TEST_F(DDSTest, DXT1LevelsLoadAsStoredAndTheirAlphaDecidesTheFormat)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    struct Case
    {
        std::vector<RwUInt8> level1;  // the 4 x 4 second level's block
        RwInt32 format;
    };
    // An 8 x 8 texture with two levels: the transparent texel may sit in any level.
    const Case cases[] = {{kOpaqueBlock, rwRASTERFORMAT565}, {kAlphaBlock, rwRASTERFORMAT1555}};
    for (const Case &c : cases)
    {
        DDSFile file;
        file.width = file.height = 8;
        file.flags |= 0x20000;
        file.mipCount = 2;
        for (int i = 0; i < 4; i++)
            file.data.insert(file.data.end(), kOpaqueBlock.begin(), kOpaqueBlock.end());
        file.data.insert(file.data.end(), c.level1.begin(), c.level1.end());
        ScopedRaster raster(ReadDDS(file));
        ASSERT_NE(raster.raster, nullptr);
        EXPECT_TRUE(RwD3D8RasterIsCompressed(raster));
        EXPECT_EQ(RwRasterGetNumLevels(raster), 2);
        EXPECT_EQ(RwRasterGetFormat(raster) & 0x0F00, c.format);
        EXPECT_EQ(raster.ext()->alpha, c.format == rwRASTERFORMAT1555 ? 1 : 0);
        const RwUInt8 *level1 = RwRasterLock(raster, 1, rwRASTERLOCKREAD);
        ASSERT_NE(level1, nullptr);
        EXPECT_EQ(std::vector<RwUInt8>(level1, level1 + 8), c.level1);
        RwRasterUnlock(raster);
    }
}

TEST_F(DDSTest, DXTOnADeviceWithoutItIsDecodedIntoTheTopLevel)
{
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    DDSFile file;
    file.data = kAlphaBlock;
    ScopedRaster raster(ReadDDS(file));
    ASSERT_NE(raster.raster, nullptr);
    EXPECT_FALSE(RwD3D8RasterIsCompressed(raster));
    EXPECT_EQ(RwRasterGetFormat(raster) & 0x0F00, rwRASTERFORMAT1555);
    const RwUInt16 *row = reinterpret_cast<const RwUInt16 *>(RwRasterLock(raster, 0, rwRASTERLOCKREAD));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 0x8000 | 0x001F);
    EXPECT_EQ(row[1], 0x8000 | 0x7C00);
    EXPECT_EQ(row[3], 0x0000);
    RwRasterUnlock(raster);
    EXPECT_EQ(MessagesFrom("ConvertTopLevel"),
              (std::vector<std::string>{"Compressed texture format not supported, converting to a default texture format."}));
}

// A 4 x 4 DXT3 file whose header states about a gigabyte of data: the conversion takes and reads
// only the one block the level needs.
TEST_F(DDSTest, ConversionTakesWhatTheSizeNeedsNotTheStatedSize)
{
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    DDSFile file;
    file.fourCC = D3DFMT_DXT3;
    file.pitch = 1006632960;
    file.data.assign(16, 0xFF);
    file.data.insert(file.data.end(), 6, 0);
    ASSERT_EQ(file.Bytes().size(), 150u);
    TestMemory::Get().sizes.clear();
    ScopedRaster raster(ReadDDS(file));
    ASSERT_NE(raster.raster, nullptr);
    EXPECT_EQ(RwRasterGetWidth(raster), 4);
    for (size_t size : TestMemory::Get().sizes)
        EXPECT_LT(size, size_t{1} << 20);
}

// Stored rows with a gap after each: the gap is skipped, and a row pitch of a gigabyte takes no
// gigabyte (the file ends inside the first gap, so the read fails at once).
TEST_F(DDSTest, ConversionSkipsTheGapsOfAStatedRowPitch)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    DDSFile rgb;
    rgb.width = rgb.height = 2;
    rgb.pfFlags = 0x40, rgb.bits = 24, rgb.rMask = 0x00FF0000, rgb.pitch = 8;
    rgb.data = {0x30, 0x20, 0x10, 0x30, 0x20, 0x10, 0xEE, 0xEE, 0x03, 0x02, 0x01, 0x03, 0x02, 0x01};
    {
        ScopedRaster raster(ReadDDS(rgb));
        ASSERT_NE(raster.raster, nullptr);
        const RwUInt8 *texels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        ASSERT_NE(texels, nullptr);
        const RwInt32 stride = RwRasterGetStride(raster);
        EXPECT_EQ(std::vector<RwUInt8>(texels + stride, texels + stride + 4), (std::vector<RwUInt8>{0x03, 0x02, 0x01, 0xFF}));
        RwRasterUnlock(raster);
    }
    rgb.height = 3;
    rgb.pitch = 963924736;
    TestMemory::Get().sizes.clear();
    EXPECT_EQ(ReadDDS(rgb), nullptr);
    for (size_t size : TestMemory::Get().sizes)
        EXPECT_LT(size, size_t{1} << 20);
}

TEST_F(DDSTest, RGBFormsReadDirectlyOrThroughTheConversion)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    // 32-bit A8R8G8B8: loaded as stored.
    DDSFile argb;
    argb.pfFlags = 0x41, argb.bits = 32, argb.rMask = 0x00FF0000;
    for (int i = 0; i < 16; i++)
        argb.data.insert(argb.data.end(), {0x10, 0x20, 0x30, static_cast<RwUInt8>(i)});
    {
        ScopedRaster raster(ReadDDS(argb));
        ASSERT_NE(raster.raster, nullptr);
        EXPECT_EQ(RwRasterGetFormat(raster) & 0x0F00, rwRASTERFORMAT8888);
        EXPECT_EQ(raster.ext()->alpha, 1);
        const RwUInt8 *texels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(texels[4 * 5 + 3], 5);
        RwRasterUnlock(raster);
    }
    // 24-bit RGB always converts: to 888 here.
    DDSFile rgb;
    rgb.pfFlags = 0x40, rgb.bits = 24, rgb.rMask = 0x00FF0000;
    for (int i = 0; i < 16; i++)
        rgb.data.insert(rgb.data.end(), {0x30, 0x20, 0x10});
    {
        ScopedRaster raster(ReadDDS(rgb));
        ASSERT_NE(raster.raster, nullptr);
        EXPECT_EQ(RwRasterGetFormat(raster) & 0x0F00, rwRASTERFORMAT888);
        const RwUInt8 *texels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(std::vector<RwUInt8>(texels, texels + 4), (std::vector<RwUInt8>{0x30, 0x20, 0x10, 0xFF}));
        RwRasterUnlock(raster);
    }
}

TEST_F(DDSTest, CubeFacesAreReadInFileOrder)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    DDSFile file;
    file.pfFlags = 0x41, file.bits = 32, file.rMask = 0x00FF0000;
    file.caps1 = 0x8;
    file.caps2 = 0x200 | 0x800;  // the cube bit and only the -X face
    file.data.assign(64, 0xAA);
    file.data.insert(file.data.end(), 64, 0xBB);
    ScopedRaster raster(ReadDDS(file));
    ASSERT_NE(raster.raster, nullptr);
    EXPECT_EQ(raster.ext()->cube, 1);
    for (RwInt32 face : {0, 1})
    {
        _rwD3D8CubeRasterSelectFace(raster, face);
        const RwUInt8 *texels = RwRasterLock(raster, 0, rwRASTERLOCKREAD);
        ASSERT_NE(texels, nullptr);
        EXPECT_EQ(texels[0], face == 0 ? 0xAA : 0xBB);
        RwRasterUnlock(raster);
    }
    _rwD3D8CubeRasterSelectFace(raster, 0);
}

TEST_F(DDSTest, BadFilesAreRefusedWithNothingLeftAlive)
{
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    struct Case
    {
        const char *what;
        DDSFile file;
        const char *message;  // or null
    };
    std::vector<Case> cases;
    DDSFile noFlags;
    noFlags.flags = 0;
    noFlags.data = kAlphaBlock;
    cases.push_back({"no texture flags", noFlags, "This is not a texture"});
    DDSFile smallLinear;
    smallLinear.width = smallLinear.height = 8;
    smallLinear.pitch = 8;  // a quarter of the four blocks an 8 x 8 DXT1 level needs
    smallLinear.data.assign(32, 0);
    cases.push_back({"stated size too small", smallLinear, nullptr});
    DDSFile smallPitch;
    smallPitch.pfFlags = 0x40, smallPitch.bits = 24, smallPitch.rMask = 0x00FF0000, smallPitch.pitch = 6;
    smallPitch.data.assign(48, 0);
    cases.push_back({"row pitch shorter than a row", smallPitch, nullptr});
    DDSFile odd;
    odd.pfFlags = 0x41, odd.bits = 16, odd.rMask = 0x000000F0;
    odd.data.assign(32, 0);
    cases.push_back({"form that cannot be decoded", odd, nullptr});
    DDSFile shortData;
    shortData.width = shortData.height = 8;
    shortData.data.assign(10, 0);
    cases.push_back({"data ends early", shortData, nullptr});
    DDSFile zero;
    zero.width = 0;
    cases.push_back({"no texels", zero, nullptr});

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        DebugRecorder::Get().Clear();
        EXPECT_EQ(ReadDDS(c.file), nullptr);
        if (c.message)
        {
            EXPECT_EQ(MessagesFrom("RwD3D8RasterStreamReadDDS"), (std::vector<std::string>{c.message}));
        }
    }
    // On the full profile a DXT file that ends inside its levels is refused too.
    Shutdown();
    StartOn(D3D8TEST_PROFILE_FULL);
    DDSFile truncated;
    truncated.width = truncated.height = 8;
    truncated.data.assign(20, 0);
    EXPECT_EQ(ReadDDS(truncated), nullptr);

    // A cube is made from the width; its faces would be scanned to the height.
    DDSFile tallCube;
    tallCube.height = 8;
    tallCube.caps1 = 0x8;
    tallCube.caps2 = 0x200 | 0xFC00;
    for (int face = 0; face < 6; face++)
        tallCube.data.insert(tallCube.data.end(), kOpaqueBlock.begin(), kOpaqueBlock.end());
    DebugRecorder::Get().Clear();
    EXPECT_EQ(ReadDDS(tallCube), nullptr);
    EXPECT_EQ(MessagesFrom("RwD3D8RasterStreamReadDDS"),
              (std::vector<std::string>{"Cube texture of 4 x 8 refused: its faces must be square"}));
}

} // namespace
} // namespace ostelin::test
