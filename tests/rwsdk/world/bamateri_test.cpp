// Materials: defaults, reference counts, the texture reference, clones with
// plug-in data, out-of-memory creation, and the material chunk: exact bytes,
// the right-to-render sub-chunk, round trips, old 16-byte structs, structs of
// any length, refused versions, missing or unknown textures and failures
// half-way through a read, which must leave nothing behind.
#include <gtest/gtest.h>

#include <cstring>

#include "rpworldpriv.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// A test plug-in on materials: a word of data, counted constructions, copied by clones,
// streamed as a 4-byte sub-chunk when non-zero, with a rights callback.
constexpr RwUInt32 kPluginID = 0xFF60;
// Byte offset of the plug-in's word inside a material. AttachWorldAndPlugin sets it, and until
// then the negative value marks the plug-in as unregistered, which is also how a failed
// registration is detected.
RwInt32 s_Offset = -1;
// Goes up in the plug-in's constructor and down in its destructor, so it tracks materials that
// exist right now. Nothing resets it between tests, so a material leaked by one test would also
// upset the counts of the next.
int s_Live = 0;
// One entry per call of the rights callback: the object it was given and the extra data read from
// the stream. Attaching clears it, and a test that reads several chunks clears it again between
// them.
std::vector<std::pair<void *, RwUInt32>> s_Rights;

// Returns a reference, so a test can both set and check the word through the same call. It needs a
// valid s_Offset and so works only after the plug-in is registered.
RwUInt32 &Word(void *material) { return *RWPLUGINOFFSET(RwUInt32, material, s_Offset); }

// Passed to the fixture as the hook that runs before the engine opens, because plug-in data has to
// be registered before the engine starts and fixes object sizes. The callbacks are lambdas without
// captures, as plain function pointers are required, which is why their state lives in the
// file-level variables above.
bool AttachWorldAndPlugin()
{
    s_Rights.clear();
    if (!RpWorldPluginAttach())
        return false;
    s_Offset = RpMaterialRegisterPlugin(
        sizeof(RwUInt32), kPluginID,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
            s_Live++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_Live--;
            return object;
        },
        [](void *dst, const void *src, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32, dst, offset) = *RWPLUGINOFFSET(RwUInt32, const_cast<void *>(src), offset);
            // The clone callback copies the word only. It leaves s_Live alone, because counting
            // belongs to the constructor and destructor.
            return dst;
        });
    RpMaterialRegisterPluginStream(
        kPluginID,
        [](RwStream *stream, RwInt32, void *object, RwInt32 offset, RwInt32) {
            return RwStreamReadInt32(stream, RWPLUGINOFFSET(RwInt32, object, offset), sizeof(RwInt32));
        },
        [](RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32) {
            return RwStreamWriteInt32(stream, RWPLUGINOFFSET(RwInt32, const_cast<void *>(object), offset),
                                      sizeof(RwInt32));
        },
        [](const void *object, RwInt32 offset, RwInt32) -> RwInt32 {
            // A size of 0 means no sub-chunk is written for this material. The exact byte tests
            // rely on that: with the word left at 0 the extension chunk stays empty.
            return *RWPLUGINOFFSET(RwUInt32, const_cast<void *>(object), offset) ? 4 : 0;
        });
    RpMaterialSetStreamRightsCallBack(kPluginID, [](void *object, RwInt32, RwInt32, RwUInt32 extraData) {
        // Keeps the object as well as the value, so a test can check that the callback was given
        // the very material the read returned.
        s_Rights.emplace_back(object, extraData);
        return TRUE;
    });
    return s_Offset >= 0;
}

class MaterialTest : public WorldTest
{
  protected:
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndPlugin; }
    void TearDown() override
    {
        // The base tear-down runs first, so the count is checked after everything the fixture
        // itself does. s_Live is a plain global and can still be read at that point.
        WorldTest::TearDown();
        EXPECT_EQ(s_Live, 0) << "a material was left alive";
    }

    // A texture named name in the current dictionary (which owns it).
    static RwTexture *DictionaryTexture(const char *name)
    {
        RwTexture *texture = RwTextureCreate(nullptr);
        RwTextureSetName(texture, name);
        // The dictionary takes over the creation reference and adds none. A texture made here
        // therefore has a count of 1 by itself and 2 while one material uses it, which the round
        // trip below checks.
        RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), texture);
        return texture;
    }

    // Reads the bytes as a material chunk's contents (the header already consumed).
    static RpMaterial *Read(Bytes bytes)
    {
        MemoryReader reader(bytes.data);
        return RpMaterialStreamRead(reader.stream);
    }
};

bool SameProps(const RwSurfaceProperties &a, const RwSurfaceProperties &b)
{
    // Exact comparison is right here: the tests use values such as 0.5, 0.25 and 0.125, which
    // binary floats hold without rounding, and they are stored and streamed, not computed.
    return a.ambient == b.ambient && a.specular == b.specular && a.diffuse == b.diffuse;
}

TEST_P(MaterialTest, ANewMaterialIsWhiteUntexturedWithUnitCoefficients)
{
    RpMaterial *material = RpMaterialCreate();
    ASSERT_NE(material, nullptr);
    const RwRGBA *color = RpMaterialGetColor(material);
    // Comparing the channels as one vector of ints makes a failure print all four as numbers.
    EXPECT_EQ((std::vector<int>{color->red, color->green, color->blue, color->alpha}),
              (std::vector<int>{255, 255, 255, 255}));
    EXPECT_TRUE(SameProps(*RpMaterialGetSurfaceProperties(material), {1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(material->refCount, 1);
    EXPECT_EQ(RpMaterialGetTexture(material), nullptr);
    // Starts as a non-null junk pointer that is never followed, so the null seen afterwards must
    // have been written by the call.
    RxPipeline *pipeline = reinterpret_cast<RxPipeline *>(1);
    EXPECT_EQ(RpMaterialGetPipeline(material, &pipeline), material);
    EXPECT_EQ(pipeline, nullptr);
    EXPECT_EQ(s_Live, 1);
    EXPECT_TRUE(RpMaterialDestroy(material));
}

TEST_P(MaterialTest, ReferencesAreCountedAndTheLastOneFreesTheMaterialAndItsTexture)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    RpMaterial *material = RpMaterialCreate();
    RpMaterialSetTexture(material, texture);
    // One reference from RwTextureCreate and one held by the material.
    EXPECT_EQ(texture->refCount, 2);
    // The texture it already has: the count stays and the texture lives.
    RpMaterialSetTexture(material, texture);
    EXPECT_EQ(texture->refCount, 2);
    EXPECT_EQ(RpMaterialGetTexture(material), texture);

    // The count goes from 1 to 2 and the first destroy takes it back to 1. Only the second destroy
    // reaches 0, and that is when the texture's count drops from 2 to 1 and the plug-in's
    // destructor runs.
    RpMaterialAddRef(material);
    RpMaterialDestroy(material);
    EXPECT_EQ(material->refCount, 1);
    EXPECT_EQ(RpMaterialGetTexture(material), texture) << "still usable";
    RpMaterialDestroy(material);
    EXPECT_EQ(texture->refCount, 1);
    EXPECT_EQ(s_Live, 0);
    RwTextureDestroy(texture);
}

TEST_P(MaterialTest, ReplacingTheTextureReleasesTheOldOne)
{
    RwTexture *first = RwTextureCreate(nullptr);
    RwTexture *second = RwTextureCreate(nullptr);
    RpMaterial *material = RpMaterialCreate();
    RpMaterialSetTexture(material, first);
    RpMaterialSetTexture(material, second);
    // The first texture is back to its creation reference while the second has gained one. Setting
    // null afterwards releases the second in the same way, so the test is left as the only holder
    // of both.
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(second->refCount, 2);
    RpMaterialSetTexture(material, nullptr);
    EXPECT_EQ(second->refCount, 1);
    RpMaterialDestroy(material);
    RwTextureDestroy(first);
    RwTextureDestroy(second);
}

TEST_P(MaterialTest, AClonesSharesTextureAndPipelineAndCopiesTheRest)
{
    RwTexture *texture = RwTextureCreate(nullptr);
    RxPipeline *pipeline = RxPipelineCreate();
    RpMaterial *material = RpMaterialCreate();
    const RwRGBA color = {10, 20, 30, 40};
    const RwSurfaceProperties props = {0.5f, 0.25f, 0.75f};
    RpMaterialSetColor(material, &color);
    RpMaterialSetSurfaceProperties(material, &props);
    RpMaterialSetTexture(material, texture);
    RpMaterialSetPipeline(material, pipeline);
    Word(material) = 0xC0FFEE;
    // Raises the original's count to 2 so that the clone's count of 1 below shows a fresh count
    // and not a copied one. It also means the original has to be destroyed twice at the end.
    RpMaterialAddRef(material);

    RpMaterial *clone = RpMaterialClone(material);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->refCount, 1);
    EXPECT_EQ(RpMaterialGetTexture(clone), texture);
    // Three holders: the test, the original and the clone.
    EXPECT_EQ(texture->refCount, 3);
    RxPipeline *clonePipeline = nullptr;
    RpMaterialGetPipeline(clone, &clonePipeline);
    EXPECT_EQ(clonePipeline, pipeline);
    EXPECT_EQ(Word(clone), 0xC0FFEEu);
    EXPECT_EQ(std::memcmp(RpMaterialGetColor(clone), &color, sizeof(color)), 0);
    EXPECT_TRUE(SameProps(*RpMaterialGetSurfaceProperties(clone), props));
    // Its own colour and coefficients.
    const RwRGBA other = {1, 2, 3, 4};
    RpMaterialSetColor(clone, &other);
    // The values are the ones the clone already has, so the call alone proves nothing. The pointer
    // comparison below is what shows that the two materials keep separate coefficients.
    RpMaterialSetSurfaceProperties(clone, &props);
    EXPECT_EQ(RpMaterialGetColor(material)->red, 10);
    EXPECT_NE(RpMaterialGetSurfaceProperties(clone), RpMaterialGetSurfaceProperties(material));

    RpMaterialDestroy(clone);
    RpMaterialDestroy(material);
    RpMaterialDestroy(material);
    EXPECT_EQ(texture->refCount, 1);
    RwTextureDestroy(texture);
    // The test destroys the pipeline itself, once, after both materials that point to it are gone.
    RxPipelineDestroy(pipeline);
}

// The count is 16 bits: the reference that would pass rpMATERIALMAXREFS is refused with its own
// assertion, and the count stays where it was.
TEST_P(MaterialTest, ReferencesPastTheLimitAreRefused)
{
    RpMaterial *material = RpMaterialCreate();
    // Stops one short of the limit, so that the next call is the last reference that may succeed
    // and the one after it is the first to be refused.
    while (material->refCount < rpMATERIALMAXREFS - 1)
        ASSERT_EQ(RpMaterialAddRef(material), material);
    // Assertions recorded so far are dropped, so the counts below concern only the two calls at
    // the limit.
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpMaterialAddRef(material), material);  // the last one allowed
    EXPECT_EQ(material->refCount, rpMATERIALMAXREFS);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    EXPECT_EQ(RpMaterialAddRef(material), nullptr);
    EXPECT_EQ(material->refCount, rpMATERIALMAXREFS);
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"material->refCount < rpMATERIALMAXREFS"}));
    // Stops at 1 and leaves the final destroy outside the loop, because the loop condition reads
    // refCount and the last destroy frees the memory it is read from.
    while (material->refCount > 1)
        RpMaterialDestroy(material);
    RpMaterialDestroy(material);
    EXPECT_EQ(s_Live, 0);
}

TEST_P(MaterialTest, RefusedArgumentsAreReportedAndRefused)
{
    RpMaterial *material = RpMaterialCreate();
    EXPECT_EQ(RpMaterialSetColor(material, nullptr), nullptr);
    EXPECT_EQ(RpMaterialSetSurfaceProperties(material, nullptr), nullptr);
    EXPECT_EQ(RpMaterialGetPipeline(material, nullptr), nullptr);
    EXPECT_EQ(RpMaterialAddRef(nullptr), nullptr);
    EXPECT_FALSE(RpMaterialDestroy(nullptr));
    // The texts are the names of the rejected arguments, in the order of the five calls above. A
    // new call added to this test needs its text at the matching place.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"color", "surfaceProperties", "pipeline", "material", "material"}));
    RpMaterialDestroy(material);
}

// Runs the suite once per engine mode. GoogleTest applies this to the whole suite, including the
// MaterialTest cases defined further down, so no second instantiation is needed for them.
INSTANTIATE_TEST_SUITE_P(Modes, MaterialTest, OSTELIN_ENGINE_MODES, EngineModeName);

// Plain allocations: every create and clone can be refused its memory.
class MaterialMemoryTest : public MaterialTest
{
};

TEST_P(MaterialMemoryTest, CreateAndCloneFailCleanlyWithoutMemory)
{
    // Makes the next allocation fail, which is the one RpMaterialCreate needs. The failure is used
    // up by it, so the texture and material created next succeed.
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RpMaterialCreate(), nullptr);
    RwTexture *texture = RwTextureCreate(nullptr);
    RpMaterial *material = RpMaterialCreate();
    RpMaterialSetTexture(material, texture);
    TestMemory::Get().FailAllocation(1);
    EXPECT_EQ(RpMaterialClone(material), nullptr);
    // The failed clone took no texture reference: the two are the test's and the original
    // material's. The live count of 1 below likewise shows that no half-built clone remains.
    EXPECT_EQ(texture->refCount, 2);
    EXPECT_EQ(s_Live, 1);
    RpMaterialDestroy(material);
    RwTextureDestroy(texture);
}

// A separate suite so that this test runs in the plain mode only. The tests of the base class are
// not repeated here, since GoogleTest ties each test to the suite it names.
INSTANTIATE_TEST_SUITE_P(Plain, MaterialMemoryTest, ::testing::Values(kPlainMode), EngineModeName);

// --- The material chunk ---

TEST_P(MaterialTest, AnUntexturedMaterialIsWrittenByteForByte)
{
    RpMaterial *material = RpMaterialCreate();
    const RwRGBA color = {0x11, 0x22, 0x33, 0x44};
    const RwSurfaceProperties props = {0.5f, 0.25f, 2.0f};
    RpMaterialSetColor(material, &color);
    RpMaterialSetSurfaceProperties(material, &props);
    // 12 + 28 bytes of struct chunk plus 12 for an empty extension header. The size leaves out the
    // material chunk's own 12-byte header, so the stream holds 64 bytes.
    EXPECT_EQ(RpMaterialStreamGetSize(material), 52u);

    MemoryWriter writer;
    ASSERT_EQ(RpMaterialStreamWrite(material, writer.stream), material);
    const std::vector<RwUInt8> bytes = writer.Finish();
    Bytes expected;
    expected.Header(rwID_MATERIAL, 52).Header(rwID_STRUCT, 28);
    // The seven words of the struct. The colour bytes 11 22 33 44 read as the little-endian word
    // 0x44332211, the fourth word is the textured flag, and the last three are the floats 0.5,
    // 0.25 and 2.0 in the order of props.
    expected.U32(0).U32(0x44332211).U32(0).U32(0).U32(0x3F000000).U32(0x3E800000).U32(0x40000000);
    expected.Header(rwID_EXTENSION, 0);
    EXPECT_EQ(bytes, expected.data);
    RpMaterialDestroy(material);
}

TEST_P(MaterialTest, APipelineWithAPluginIdWritesTheRightsSubChunk)
{
    RxPipeline *pipeline = RxPipelineCreate();
    RpMaterial *material = RpMaterialCreate();
    RpMaterialSetPipeline(material, pipeline);
    EXPECT_EQ(RpMaterialStreamGetSize(material), 52u) << "plug-in id 0 writes nothing";

    pipeline->pluginId = 0x1234;
    pipeline->pluginValue = 77;
    // The extension grows by a 12-byte sub-chunk header and 8 bytes of data, the plug-in id and
    // its value, giving 72 in all.
    EXPECT_EQ(RpMaterialStreamGetSize(material), 52u + 12 + 8);
    MemoryWriter writer;
    ASSERT_NE(RpMaterialStreamWrite(material, writer.stream), nullptr);
    const std::vector<RwUInt8> bytes = writer.Finish();
    ASSERT_EQ(bytes.size(), 12u + 52 + 20);
    // Offsets count from the outer header: 12 for it, 12 for the struct header and 28 for the
    // struct put the extension at 52. Its contents start at 64 with the sub-chunk header, and the
    // id and value follow at 76 and 80.
    EXPECT_EQ(WordAt(bytes, 52), rwID_EXTENSION);
    EXPECT_EQ(WordAt(bytes, 56), 20u);
    EXPECT_EQ(WordAt(bytes, 64), rwID_RIGHTTORENDER);
    EXPECT_EQ(WordAt(bytes, 68), 8u);
    EXPECT_EQ(WordAt(bytes, 76), 0x1234u);
    EXPECT_EQ(WordAt(bytes, 80), 77u);
    RpMaterialDestroy(material);
    RxPipelineDestroy(pipeline);
}

TEST_P(MaterialTest, ATexturedMaterialWithPluginDataReadsBack)
{
    RwTexture *texture = DictionaryTexture("wood");
    RpMaterial *material = RpMaterialCreate();
    const RwRGBA color = {1, 2, 3, 4};
    const RwSurfaceProperties props = {0.5f, 0.125f, 0.25f};
    RpMaterialSetColor(material, &color);
    RpMaterialSetSurfaceProperties(material, &props);
    RpMaterialSetTexture(material, texture);
    // Any non-zero word makes the plug-in write its sub-chunk, so the read has plug-in data to
    // restore.
    Word(material) = 99;

    MemoryWriter writer;
    ASSERT_NE(RpMaterialStreamWrite(material, writer.stream), nullptr);
    std::vector<RwUInt8> bytes = writer.Finish();
    EXPECT_EQ(bytes.size(), rwCHUNKHEADERSIZE + RpMaterialStreamGetSize(material));
    EXPECT_EQ(WordAt(bytes, 36), 1u) << "the textured word";
    // The texture chunk comes directly after the struct, where an untextured material has its
    // extension.
    EXPECT_EQ(WordAt(bytes, 52), rwID_TEXTURE);
    // Destroyed before reading, so the texture is back to the dictionary's reference and the count
    // of 2 below can only include the material that was read.
    RpMaterialDestroy(material);

    Bytes contents;
    // RpMaterialStreamRead expects the chunk's header to be consumed already, so the first 12
    // bytes are dropped.
    contents.data.assign(bytes.begin() + rwCHUNKHEADERSIZE, bytes.end());
    RpMaterial *read = Read(contents);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(RpMaterialGetColor(read), &color, sizeof(color)), 0);
    EXPECT_TRUE(SameProps(*RpMaterialGetSurfaceProperties(read), props));
    // The same pointer, not just an equal name: the read found the texture in the current
    // dictionary and took a reference on it.
    EXPECT_EQ(RpMaterialGetTexture(read), texture);
    EXPECT_EQ(texture->refCount, 2);
    EXPECT_EQ(Word(read), 99u);
    RpMaterialDestroy(read);
    EXPECT_EQ(texture->refCount, 1);
}

TEST_P(MaterialTest, StructsOfEveryLengthReadAsFarAsTheyGo)
{
    const RwRGBA color = {9, 8, 7, 6};
    const RwSurfaceProperties props = {0.5f, 0.25f, 0.125f};
    const RwSurfaceProperties installed = {3.0f, 4.0f, 5.0f};
    struct Case
    {
        RwUInt32 structSize;
        RwSurfaceProperties expected;
        size_t asserts;
    };
    const Case cases[] = {
        {28, props, 0},
        {16, installed, 0},                       // old struct: the defaults in force
        {20, {0.5f, 0.0f, 0.0f}, 0},              // the missing coefficients read as 0
        {36, props, 1},                           // the excess skipped after the report
    };
    // The installed values differ both from props and from the usual 1.0, so a result shows where
    // its coefficients came from.
    _rpMaterialSetDefaultSurfaceProperties(&installed);
    for (const Case &c : cases)
    {
        DebugRecorder::Get().Clear();
        RpMaterial *material = Read(MaterialContents(color, props, c.structSize));
        ASSERT_NE(material, nullptr) << c.structSize;
        // The colour lies within the first 16 bytes of the struct, so it must be read at any of
        // these lengths.
        EXPECT_EQ(RpMaterialGetColor(material)->blue, 7);
        EXPECT_TRUE(SameProps(*RpMaterialGetSurfaceProperties(material), c.expected)) << c.structSize;
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), c.asserts) << c.structSize;
        RpMaterialDestroy(material);
    }
    // Null brings back the 1.0 defaults. Without this call 3, 4 and 5 would stay in force for
    // later materials, and the fresh material below confirms the change.
    _rpMaterialSetDefaultSurfaceProperties(nullptr);
    RpMaterial *fresh = RpMaterialCreate();
    EXPECT_TRUE(SameProps(*RpMaterialGetSurfaceProperties(fresh), {1.0f, 1.0f, 1.0f}));
    RpMaterialDestroy(fresh);
}

TEST_P(MaterialTest, ARightsSubChunkInvokesThePluginsRightsCallBack)
{
    struct Case
    {
        RwUInt32 length;
        RwUInt32 expectedExtra;
    };
    // Length 8 carries the plug-in id and an extra value. Length 4 carries the id alone, and the
    // callback must still run, with 0 as its extra data.
    for (const Case &c : {Case{8, 77}, Case{4, 0}})
    {
        s_Rights.clear();
        Bytes bytes;
        bytes.Header(rwID_STRUCT, 28).Fill(28, 0);
        // The extension's size covers the sub-chunk's 12-byte header as well as its data: 20 bytes
        // for length 8 and 16 for length 4.
        bytes.Header(rwID_EXTENSION, 12 + c.length).Header(rwID_RIGHTTORENDER, c.length).U32(kPluginID);
        if (c.length == 8)
            bytes.U32(77);
        RpMaterial *material = Read(bytes);
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(s_Rights.size(), 1u);
        EXPECT_EQ(s_Rights[0].first, material);
        EXPECT_EQ(s_Rights[0].second, c.expectedExtra);
        RpMaterialDestroy(material);
    }
}

TEST_P(MaterialTest, AnUnknownTextureGivesAnUntexturedMaterial)
{
    RpMaterial *material = RpMaterialCreate();
    RwTexture *texture = DictionaryTexture("gone");
    RpMaterialSetTexture(material, texture);
    MemoryWriter writer;
    RpMaterialStreamWrite(material, writer.stream);
    std::vector<RwUInt8> bytes = writer.Finish();
    RpMaterialDestroy(material);
    // The order matters. The material gives up its reference first, then removal takes the texture
    // from its owner, and the test frees it. The name in the saved bytes then matches nothing in
    // the dictionary.
    RwTexDictionaryRemoveTexture(texture);
    RwTextureDestroy(texture);

    Bytes contents;
    contents.data.assign(bytes.begin() + rwCHUNKHEADERSIZE, bytes.end());
    RpMaterial *read = Read(contents);
    // A texture that cannot be found does not fail the read, in contrast to a missing texture
    // chunk, which the next test expects to be refused.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RpMaterialGetTexture(read), nullptr);
    RpMaterialDestroy(read);
}

// Each bad input fails the read with nothing left alive (the fixture checks memory and s_Live).
TEST_P(MaterialTest, BadChunksFailTheReadAndLeaveNothing)
{
    Bytes textured;
    // A complete 28-byte struct: zero, a white colour, zero, the textured flag set to 1, and 12
    // zero bytes of coefficients. The data ends there, so the texture chunk it promises is absent.
    textured.Header(rwID_STRUCT, 28).U32(0).U32(0xFFFFFFFF).U32(0).U32(1).Fill(12, 0);
    Bytes badTextureVersion = textured;
    badTextureVersion.Header(rwID_TEXTURE, 0, 0x0001FFFF);
    // The plug-in's 4-byte sub-chunk claims more than its extension chunk holds.
    Bytes pluginDataCut;
    pluginDataCut.Header(rwID_STRUCT, 28).Fill(28, 0);
    // The sub-chunk needs 12 + 4 = 16 bytes but the extension declares 14, so the plug-in's word
    // does not fit inside it.
    pluginDataCut.Header(rwID_EXTENSION, 14).Header(kPluginID, 4).U32(5);
    Bytes structCut;
    structCut.Header(rwID_STRUCT, 28).Fill(20, 0);
    Bytes noExtension;
    noExtension.Header(rwID_STRUCT, 28).Fill(28, 0);
    struct Case
    {
        const char *what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", Bytes{}},
        {"struct version too new", MaterialContents({1, 2, 3, 4}, {1, 1, 1}, 28, 0x1C00FFFF)},
        {"struct cut short", structCut},
        {"textured without a texture chunk", textured},
        {"texture chunk of a refused version", badTextureVersion},
        {"no extension chunk", noExtension},
        {"extension longer than the data", pluginDataCut},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        // Checked inside the loop so that a leak is blamed on the input that caused it and not
        // found only at tear-down.
        EXPECT_EQ(s_Live, 0) << c.what;
        // Collects this case's error before the next input is read.
        TakeError();
    }
}

TEST_P(MaterialTest, AFailedWriteGivesNull)
{
    RpMaterial *material = RpMaterialCreate();
    CustomLog log;
    log.failWrites = true;
    RwStreamCustom custom = log.Callbacks();
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
    EXPECT_EQ(RpMaterialStreamWrite(material, stream), nullptr);
    RwStreamClose(stream, nullptr);
    // A failed write leaves the material with its caller, so the test still has to destroy it.
    RpMaterialDestroy(material);
}

TEST_P(MaterialTest, ChunkInfoReadsOnlyTheStruct)
{
    const RwSurfaceProperties props = {0.5f, 0.25f, 0.125f};
    struct Case
    {
        RwUInt32 structSize;
        RwSurfaceProperties expected;
    };
    for (const Case &c : {Case{28, props}, Case{16, {1.0f, 1.0f, 1.0f}}, Case{40, props}})
    {
        Bytes bytes = MaterialContents({5, 6, 7, 8}, props, c.structSize);
        MemoryReader reader(bytes.data);
        RpMaterialChunkInfo info;
        RwInt32 bytesRead = 0;
        ASSERT_EQ(_rpMaterialChunkInfoRead(reader.stream, &info, &bytesRead), &info);
        // Counts the 12-byte struct header too: 40 bytes for a struct of 28, 28 for 16 and 52 for
        // 40. In the last case the 12 bytes beyond the known fields are skipped but still counted.
        EXPECT_EQ(bytesRead, static_cast<RwInt32>(c.structSize + 12));
        // MaterialContents also supplies the extension chunk that a full read needs, so stopping
        // at this offset shows that the extension was left in the stream.
        EXPECT_EQ(reader.Offset(), c.structSize + 12) << "the whole struct consumed";
        EXPECT_EQ(info.color.alpha, 8);
        EXPECT_EQ(info.textured, 0);
        EXPECT_TRUE(SameProps(info.surfaceProps, c.expected)) << c.structSize;
    }
}

} // namespace
