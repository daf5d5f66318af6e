// The material-effects tests' fixture (see matfx_test.h).
#include "matfx_test.h"

#include <cstring>

namespace ostelin::test
{

namespace
{

// Starts the engine around each test and checks afterwards that nothing was left behind. SetUp
// prepares the platform fakes, lets the base fixture start the engine with the attach hook from
// BeforeOpen, then installs the raster and conversion fakes and makes the current dictionary;
// TearDown releases the dictionary before the engine. The helpers work directly on the plug-in's
// stream callbacks and the fake rasters' storage, so they need that engine running.
bool AttachWorldAndMatFX() { return RpWorldPluginAttach() && RpMatFXPluginAttach(); }

} // namespace

EnginePluginHook MatFXTest::BeforeOpen() const { return AttachWorldAndMatFX; }

void MatFXTest::SetUp()
{
    // The platform fakes are prepared before the engine starts, because opening the plug-in
    // already calls into them.
    FakeWorldPlatform::Get().Reset();
    FakeWorldPlatform::Get().buildPipelines = true;
    FakeMatFXPlatform::Get().Reset();
    EngineModeTest::SetUp();
    FakeRasters::Get().Install();
    FakeConversions::Get().Install();
    dict = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(dict);
    // Drops messages and errors left by the start-up, so that a test sees only its own.
    DebugRecorder::Get().Clear();
    TakeError();
}

void MatFXTest::TearDown()
{
    // Goes before the raster count, since its textures own their rasters. It is null when a test
    // has already destroyed it.
    if (dict)
        RwTexDictionaryDestroy(dict);
    EXPECT_EQ(FakeRasters::Get().LiveCount(), 0u) << "a raster was left alive";
    EngineModeTest::TearDown();
    // Pipelines are released as the engine closes, so these checks have to follow the base
    // tear-down.
    EXPECT_EQ(FakeWorldPlatform::Get().livePipelines, 0);
    EXPECT_EQ(FakeMatFXPlatform::Get().atomicPipe, nullptr);
}

RwTexture *MatFXTest::Texture(const char *name, RwInt32 width, RwInt32 height, const std::vector<RwRGBA> &pixels,
                              RwInt32 format, bool loose)
{
    RwRaster *raster = RwRasterCreate(width, height, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | format);
    if (!raster)
        return nullptr;
    std::vector<RwUInt8> *level = FakeRasters::Get().Level(raster, 0);
    for (size_t i = 0; level && i < level->size() / 4; i++)
    {
        // A short list is padded: two pixels given for a 2 by 2 texture leave the last two grey.
        const RwRGBA p = i < pixels.size() ? pixels[i] : RwRGBA{128, 128, 128, 255};
        std::memcpy(level->data() + 4 * i, &p, 4);
    }
    RwTexture *texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    if (!loose && dict)
        RwTexDictionaryAddTexture(dict, texture);
    return texture;
}

std::vector<RwRGBA> MatFXTest::Pixels(const RwTexture *texture)
{
    std::vector<RwRGBA> pixels;
    std::vector<RwUInt8> *level = FakeRasters::Get().Level(RwTextureGetRaster(texture), 0);
    if (!level)
        return pixels;
    pixels.resize(level->size() / 4);
    std::memcpy(pixels.data(), level->data(), pixels.size() * 4);
    return pixels;
}

std::vector<RwUInt8> MatFXTest::WritePayload(const RpMaterial *material)
{
    const RwInt32 size = MatFXMaterialStreamGetSize(material, MatFXInfo.materialDataOffset, 0);
    if (size <= 0)
        return {};
    MemoryWriter writer;
    EXPECT_TRUE(MatFXMaterialStreamWrite(writer.stream, size, material, MatFXInfo.materialDataOffset, 0));
    std::vector<RwUInt8> bytes = writer.Finish();
    EXPECT_EQ(bytes.size(), static_cast<size_t>(size)) << "the size callback disagrees with the writer";
    return bytes;
}

bool MatFXTest::ReadPayload(RpMaterial *material, std::vector<RwUInt8> bytes)
{
    MemoryReader reader(bytes);
    return MatFXMaterialStreamRead(reader.stream, static_cast<RwInt32>(bytes.size()), material,
                                   MatFXInfo.materialDataOffset, 0) != nullptr;
}

RwInt32 MatFXTest::TakeError()
{
    RwError error{};
    // Fetching the error also clears it, so the next call starts with none pending.
    RwErrorGet(&error);
    return error.errorCode == E_RW_NOERROR ? 0 : error.errorCode;
}

} // namespace ostelin::test
