// The native texture chunk through texture dictionaries on the stand-in
// device: dictionaries of every raster form the driver holds (mip-mapped
// 8888, 565, 8-bit palettes, DXT1 with alpha, DXT3, DXT5, a cube map) written,
// read back and written again byte for byte on the full profile; DXT bodies
// read on the minimal profile (no DXT) decoded and converted, or refused
// with conversion off; and bodies whose stored counts do not fit refused
// with nothing left alive.
#include "d3d8_raster_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "d3d8nativetex.h"
#include "../../src/plcore/stream_test_util.h"

namespace ostelin::test
{
namespace
{

class NativeTextureTest : public D3D8RasterFixture
{
  protected:
    void TearDown() override
    {
        _rwD3D8TexDictionaryEnableRasterFormatConversion(FALSE);
        if (m_Dict)
            RwTexDictionaryDestroy(m_Dict);
        D3D8RasterFixture::TearDown();
    }

    // A texture of the raster with each level (of each face) filled with a pattern from seed.
    RwTexture *PatternTexture(const char *name, RwRaster *raster, RwUInt8 seed)
    {
        _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
        const RwInt32 faces = ext->cube ? 6 : 1;
        for (RwInt32 face = 0; face < faces; face++)
        {
            if (ext->cube)
                _rwD3D8CubeRasterSelectFace(raster, face);
            for (RwInt32 level = 0; level < RwRasterGetNumLevels(raster); level++)
            {
                RwUInt8 *pixels = RwRasterLock(raster, static_cast<RwUInt8>(level), rwRASTERLOCKWRITE);
                EXPECT_NE(pixels, nullptr);
                D3DSURFACE_DESC desc{};
                if (ext->cube)
                    _rwD3D8RasterExtCubeTexture(ext)->GetLevelDesc(level, &desc);
                else
                    _rwD3D8RasterExtTexture(ext)->GetLevelDesc(level, &desc);
                for (UINT i = 0; pixels && i < desc.Size; i++)
                    pixels[i] = static_cast<RwUInt8>(seed + 7 * i + 31 * level + 59 * face);
                RwRasterUnlock(raster);
            }
        }
        if (ext->cube)
            _rwD3D8CubeRasterSelectFace(raster, 0);
        if (RwRasterGetFormat(raster) & (rwRASTERFORMATPAL4 | rwRASTERFORMATPAL8))
        {
            RwUInt8 *palette = RwRasterLockPalette(raster, rwRASTERLOCKWRITE);
            for (int i = 0; palette && i < 1024; i++)
                palette[i] = static_cast<RwUInt8>(seed ^ i);
            RwRasterUnlockPalette(raster);
        }
        RwTexture *texture = RwTextureCreate(raster);
        RwTextureSetName(texture, name);
        RwTextureSetMaskName(texture, (std::string(name) + "m").c_str());
        RwTextureSetFilterMode(texture, rwFILTERLINEARMIPLINEAR);
        RwTextureSetAddressingU(texture, rwTEXTUREADDRESSCLAMP);
        RwTextureSetAddressingV(texture, rwTEXTUREADDRESSMIRROR);
        return texture;
    }

    // A DXT raster made the way the reader makes one.
    static RwRaster *DXTRaster(RwInt32 width, RwInt32 height, D3DFORMAT fourCC, RwInt32 levels, RwUInt8 alpha)
    {
        const RwInt32 mip = levels > 1 ? rwRASTERFORMATMIPMAP : 0;
        RwRaster *raster = RwRasterCreate(width, height, 16,
                                          rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE | rwRASTERFORMAT4444 | mip);
        _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
        IDirect3DTexture8 *texture = nullptr;
        EXPECT_EQ(_RwD3DDevice->CreateTexture(width, height, levels, 0, fourCC, D3DPOOL_MANAGED, &texture), D3D_OK);
        ext->texture = texture;
        ext->dxtFormat = fourCC;
        ext->alpha = alpha;
        raster->cFlags = static_cast<RwUInt8>(raster->cFlags & ~rwRASTERDONTALLOCATE);
        return raster;
    }

    static std::vector<RwUInt8> Write(RwTexDictionary *dict)
    {
        MemoryWriter writer;
        EXPECT_EQ(RwTexDictionaryStreamWrite(dict, writer.stream), dict);
        return writer.Finish();
    }

    static RwTexDictionary *Read(std::vector<RwUInt8> &bytes)
    {
        MemoryReader reader(bytes);
        if (!RwStreamFindChunk(reader.stream, rwID_TEXDICTIONARY, nullptr, nullptr))
            return nullptr;
        return RwTexDictionaryStreamRead(reader.stream);
    }

    // The texture's native chunk: 0x15 header, body, empty extension.
    static std::vector<RwUInt8> TextureOnly(RwTexture *texture)
    {
        RwTexDictionary *dict = RwTexDictionaryCreate();
        RwTexDictionaryAddTexture(dict, texture);
        std::vector<RwUInt8> bytes = Write(dict);
        RwTexDictionaryRemoveTexture(texture);
        RwTexDictionaryDestroy(dict);
        return bytes;
    }

    RwTexDictionary *m_Dict = nullptr;
};

TEST_F(NativeTextureTest, EveryRasterFormRoundTripsByteForByteOnTheFullProfile)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    m_Dict = RwTexDictionaryCreate();
    struct Form
    {
        const char *name;
        RwRaster *raster;
    };
    RwRaster *cube = RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE | rwRASTERFORMAT8888);
    ASSERT_TRUE(_rwD3D8CubeRasterCreate(cube, D3DFMT_A8R8G8B8, 1));
    const Form forms[] = {
        {"mip8888", RwRasterCreate(16, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP)},
        {"flat565", RwRasterCreate(8, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT565)},
        {"pal8", RwRasterCreate(8, 4, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATPAL8)},
        {"dxt1alpha", DXTRaster(8, 8, D3DFMT_DXT1, 2, 1)},
        {"dxt3", DXTRaster(8, 4, D3DFMT_DXT3, 1, 1)},
        {"dxt5", DXTRaster(16, 16, D3DFMT_DXT5, 3, 1)},
        {"cube", cube},
    };
    RwUInt8 seed = 1;
    for (const Form &form : forms)
    {
        ASSERT_NE(form.raster, nullptr) << form.name;
        RwTexDictionaryAddTexture(m_Dict, PatternTexture(form.name, form.raster, seed++));
    }

    std::vector<RwUInt8> first = Write(m_Dict);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.size(), RwTexDictionaryStreamGetSize(m_Dict) + rwCHUNKHEADERSIZE);
    RwTexDictionary *copy = Read(first);
    ASSERT_NE(copy, nullptr);

    // The copy lists the textures in reverse; a copy of the copy lists them as the source did.
    std::vector<RwUInt8> once = Write(copy);
    RwTexDictionaryDestroy(copy);
    copy = Read(once);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Write(copy), first);
    RwTexDictionaryDestroy(copy);

    // What came back is what went in, texture by texture.
    RwTexture *dxt = RwTexDictionaryFindNamedTexture(m_Dict, "dxt1alpha");
    ASSERT_NE(dxt, nullptr);
    EXPECT_EQ(RASTEREXTFROMRASTER(RwTextureGetRaster(dxt))->dxtFormat, static_cast<RwUInt32>(D3DFMT_DXT1));
    EXPECT_EQ(RwTextureGetAddressingU(dxt), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(RwTextureGetAddressingV(dxt), rwTEXTUREADDRESSMIRROR);
    EXPECT_STREQ(RwTextureGetMaskName(dxt), "dxt1alpham");
}

// A DXT1 body of a 4 x 4 texture: one block, red over blue, index 3 in three-colour mode.
std::vector<RwUInt8> DXT1Body(RwUInt32 levelBytes, RwUInt32 storedAlpha)
{
    Bytes body;
    body.U32(8).U32(0x1102);
    std::vector<RwUInt8> name(64, 0);
    std::memcpy(name.data(), "ball", 4);
    body.data.insert(body.data.end(), name.begin(), name.end());
    body.U32(rwRASTERFORMAT1555).U32(storedAlpha);
    body.data.insert(body.data.end(), {4, 0, 4, 0, 16, 1, rwRASTERTYPETEXTURE, 1});
    body.U32(levelBytes);
    // c0 = blue 0x001F <= c1 = red 0xF800; rows 0, 1, 2, 3 from the left.
    body.data.insert(body.data.end(), {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4});
    Bytes chunk;
    chunk.Header(rwID_TEXDICTIONARY, 16 + 12 + 12 + body.Size() + 12 + 12);
    chunk.Header(rwID_STRUCT, 4).U32(1);
    chunk.Header(rwID_TEXTURENATIVE, 12 + body.Size() + 12);
    chunk.Header(rwID_STRUCT, body.Size()).Append(body);
    chunk.Header(rwID_EXTENSION, 0);
    chunk.Header(rwID_EXTENSION, 0);
    return chunk.data;
}

TEST_F(NativeTextureTest, DXTOnADeviceWithoutItIsDecodedOrRefused)
{
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    std::vector<RwUInt8> bytes = DXT1Body(8, 1);

    // Conversion off: refused with its message, nothing made.
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_EQ(MessagesFrom("_rwD3D8NativeTextureRead"), (std::vector<std::string>{"Compressed texture format not supported."}));

    _rwD3D8TexDictionaryEnableRasterFormatConversion(TRUE);
    m_Dict = Read(bytes);
    ASSERT_NE(m_Dict, nullptr);
    RwTexture *texture = RwTexDictionaryFindNamedTexture(m_Dict, "ball");
    ASSERT_NE(texture, nullptr);
    RwRaster *raster = RwTextureGetRaster(texture);
    // The stored alpha makes a DXT1 texture 1555.
    EXPECT_EQ(RwRasterGetFormat(raster) & 0x0F00, rwRASTERFORMAT1555);
    EXPECT_EQ(RASTEREXTFROMRASTER(raster)->dxtFormat, 0u);
    const RwUInt16 *row = reinterpret_cast<const RwUInt16 *>(RwRasterLock(raster, 0, rwRASTERLOCKREAD));
    ASSERT_NE(row, nullptr);
    // Blue, red, their half (124 -> 15 of 31), transparent black.
    EXPECT_EQ(row[0], 0x8000 | 0x001F);
    EXPECT_EQ(row[1], 0x8000 | 0x7C00);
    EXPECT_EQ(row[2], 0x8000 | (15 << 10) | 15);
    EXPECT_EQ(row[3], 0x0000);
    RwRasterUnlock(raster);

    // Without stored alpha the fallback is 565.
    std::vector<RwUInt8> opaque = DXT1Body(8, 0);
    RwTexDictionary *second = Read(opaque);
    ASSERT_NE(second, nullptr);
    RwTexture *opaqueTexture = RwTexDictionaryFindNamedTexture(second, "ball");
    EXPECT_EQ(RwRasterGetFormat(RwTextureGetRaster(opaqueTexture)) & 0x0F00, rwRASTERFORMAT565);
    RwTexDictionaryDestroy(second);
}

TEST_F(NativeTextureTest, ATextureHeldAtAnotherSizeIsConvertedToIt)
{
    // 16 x 8 on the full profile; the minimal one holds square textures only.
    StartOn(D3D8TEST_PROFILE_FULL);
    RwTexture *source = PatternTexture(
        "wide", RwRasterCreate(16, 8, 0, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP), 3);
    std::vector<RwUInt8> bytes = TextureOnly(source);
    RwTextureDestroy(source);
    Shutdown();

    StartOn(D3D8TEST_PROFILE_MINIMAL);
    _rwD3D8TexDictionaryEnableRasterFormatConversion(TRUE);
    m_Dict = Read(bytes);
    ASSERT_NE(m_Dict, nullptr);
    RwRaster *raster = RwTextureGetRaster(RwTexDictionaryFindNamedTexture(m_Dict, "wide"));
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(RwRasterGetWidth(raster), RwRasterGetHeight(raster));
    EXPECT_EQ(MessagesFrom("_rwD3D8NativeTextureRead"),
              (std::vector<std::string>{"Texture format or dimensions not supported, converting to a default texture."}));
    EXPECT_TRUE(HasAssert("RwImageGetWidth(image) == RwRasterGetWidth(raster)")) << "the other size is reported";
}

TEST_F(NativeTextureTest, StoredCountsThatDoNotFitAreRefused)
{
    struct Case
    {
        D3D8TestProfile profile;
        bool conversion;
        RwUInt32 levelBytes;
    };
    // Direct load: a count other than the level's 8 bytes; converted: fewer than one block, or
    // a count far beyond what a 4 x 4 level can hold.
    const Case cases[] = {{D3D8TEST_PROFILE_FULL, false, 4096},
                          {D3D8TEST_PROFILE_FULL, false, 4},
                          {D3D8TEST_PROFILE_MINIMAL, true, 4},
                          {D3D8TEST_PROFILE_MINIMAL, true, 0x7FFFFFFF}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.levelBytes);
        StartOn(c.profile);
        _rwD3D8TexDictionaryEnableRasterFormatConversion(c.conversion);
        std::vector<RwUInt8> bytes = DXT1Body(c.levelBytes, 1);
        EXPECT_EQ(Read(bytes), nullptr);
        Shutdown();
        EXPECT_EQ(0, D3D8TestLiveObjects());
        EXPECT_EQ(0u, TestMemory::Get().live.size());
    }
}

TEST_F(NativeTextureTest, TheStoredFormatsLowByteNeverReachesTheRasterType)
{
    // 0xDD in the low byte would make the DXT1 raster a camera texture (0xDD & 7 == 5).
    StartOn(D3D8TEST_PROFILE_FULL);
    std::vector<RwUInt8> bytes = DXT1Body(8, 1);
    bytes[12 + 16 + 12 + 12 + 72] = 0xDD;
    m_Dict = Read(bytes);
    ASSERT_NE(m_Dict, nullptr);
    RwTexture *texture = RwTexDictionaryFindNamedTexture(m_Dict, "ball");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(RwRasterGetType(RwTextureGetRaster(texture)), rwRASTERTYPETEXTURE);
    // What is written reads again.
    std::vector<RwUInt8> again = Write(m_Dict);
    RwTexDictionary *copy = Read(again);
    EXPECT_NE(copy, nullptr);
    if (copy)
        RwTexDictionaryDestroy(copy);
}

TEST_F(NativeTextureTest, ALevelTheFileDoesNotHoldClaimsNoMemoryForIt)
{
    // A 2048 x 2048 DXT1 texture whose one level claims its full 2 MB, followed by 8 bytes.
    StartOn(D3D8TEST_PROFILE_MINIMAL);
    _rwD3D8TexDictionaryEnableRasterFormatConversion(TRUE);
    std::vector<RwUInt8> bytes = DXT1Body(2048 * 2048 / 2, 1);
    const size_t raster = 12 + 16 + 12 + 12 + 72;
    bytes[raster + 9] = 0x08;   // width 2048
    bytes[raster + 11] = 0x08;  // height 2048
    TestMemory::Get().sizes.clear();
    EXPECT_EQ(Read(bytes), nullptr);
    size_t largest = 0;
    for (size_t size : TestMemory::Get().sizes)
        largest = size > largest ? size : largest;
    EXPECT_LT(largest, 256u * 1024u) << "neither the level's bytes nor its image were allocated whole";
}

TEST_F(NativeTextureTest, BodiesOfOtherPlatformsVersionsAndCompressionsAreRefused)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    struct Case
    {
        const char *what;
        size_t at;  // first byte of the chunk to change
        RwUInt8 value;
        size_t count;
    };
    const size_t body = 12 + 16 + 12 + 12;  // first byte of the body's payload
    const int liveAtStart = D3D8TestLiveObjects();
    const Case cases[] = {
        {"platform 9", body, 9, 1},
        {"compression 6", body + 87, 6, 1},
        {"a camera raster", body + 86, rwRASTERTYPECAMERA, 1},
        {"a z-buffer raster", body + 86, rwRASTERTYPEZBUFFER, 1},
        {"a compressed camera texture", body + 86, rwRASTERTYPECAMERATEXTURE, 1},
        {"body of version 0", body - 4, 0x00, 4},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RwUInt8> bytes = DXT1Body(8, 1);
        for (size_t i = 0; i < c.count; i++)
            bytes[c.at + i] = c.value;
        EXPECT_EQ(Read(bytes), nullptr);
        EXPECT_EQ(D3D8TestLiveObjects(), liveAtStart) << "nothing made is left alive";
    }
    // An intact body reads.
    std::vector<RwUInt8> bytes = DXT1Body(8, 1);
    m_Dict = Read(bytes);
    EXPECT_NE(m_Dict, nullptr);
}

TEST_F(NativeTextureTest, ACompressedRasterThatDoesNotFitIsNeverConverted)
{
    // A DXT1 body whose stored format carries a bit no raster format has: the DXT raster made for
    // it does not match, and conversion would write 16-bit texels into its blocks.
    StartOn(D3D8TEST_PROFILE_FULL);
    _rwD3D8TexDictionaryEnableRasterFormatConversion(TRUE);
    std::vector<RwUInt8> bytes = DXT1Body(8, 1);
    const size_t format = 12 + 16 + 12 + 12 + 72;
    bytes[format + 2] = 0x01;
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_EQ(MessagesFrom("_rwD3D8NativeTextureRead"),
              (std::vector<std::string>{"Texture format or dimensions not supported."}));
}

TEST_F(NativeTextureTest, TextureWithoutARasterHasASizeOf84)
{
    StartOn(D3D8TEST_PROFILE_FULL);
    RwTexture *texture = RwTextureCreate(nullptr);
    RwUInt32 size = 0;
    EXPECT_TRUE(_rwD3D8NativeTextureGetSize(&size, texture, 0));
    EXPECT_EQ(size, 84u);
    RwTextureDestroy(texture);
}

} // namespace
} // namespace ostelin::test
