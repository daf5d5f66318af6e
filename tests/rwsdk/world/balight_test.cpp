// Lights: type bytes and the local kind, defaults, the cone angle's range and
// end points, the grey flag, radius changes marking the frame, plug-in data,
// failures to create, the module's close, and the light chunk: exact bytes,
// round trips, short, long and aged structs, broken chunks that must leave
// nothing behind, failed writes and the chunk-info reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "rpworldpriv.h"
#include "world_chunk_builder.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// A test plug-in on lights: a word of data, counted constructions, streamed as a 4-byte
// sub-chunk when non-zero; its constructor can be made to fail.
constexpr RwUInt32 kPluginID = 0xFF61;
// Set by registration and used by Word to find the data in a light. It stays negative when
// registration fails, and Word must not be called then.
RwInt32 s_Offset = -1;
// Plug-in constructions minus destructions. A refused construction is not counted.
int s_Live = 0;
bool s_FailConstructor = false;

RwUInt32 &Word(RpLight *light) { return *RWPLUGINOFFSET(RwUInt32, light, s_Offset); }

// Handed to the fixture through BeforeOpen, because the light module accepts plug-ins only until
// it has opened. The world plug-in has to be attached first, since lights belong to it.
bool AttachWorldAndPlugin()
{
    // Statics outlive a test, so the switch is put back before lights are made again.
    s_FailConstructor = false;
    if (!RpWorldPluginAttach())
        return false;
    s_Offset = RpLightRegisterPlugin(
        sizeof(RwUInt32), kPluginID,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            // Returns before the count goes up, so a light whose constructor refuses must not have
            // this plug-in's destructor run on it: the count would drop to -1.
            if (s_FailConstructor)
                return nullptr;
            *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
            s_Live++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_Live--;
            return object;
        },
        nullptr);
    RpLightRegisterPluginStream(
        kPluginID,
        [](RwStream *stream, RwInt32, void *object, RwInt32 offset, RwInt32) {
            // The length passed in is ignored: four bytes are read whatever the sub-chunk header
            // claims.
            return RwStreamReadInt32(stream, RWPLUGINOFFSET(RwInt32, object, offset), sizeof(RwInt32));
        },
        [](RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32) {
            return RwStreamWriteInt32(stream, RWPLUGINOFFSET(RwInt32, const_cast<void *>(object), offset),
                                      sizeof(RwInt32));
        },
        [](const void *object, RwInt32 offset, RwInt32) -> RwInt32 {
            // A size of 0 leaves out the whole sub-chunk, header included, so a light whose word
            // is 0 gets an empty extension.
            return *RWPLUGINOFFSET(RwUInt32, const_cast<void *>(object), offset) ? 4 : 0;
        });
    return s_Offset >= 0;
}

// Runs every test once per engine mode, with the counting plug-in registered on lights.
class LightTest : public WorldTest
{
  protected:
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndPlugin; }
    void TearDown() override
    {
        // The base goes first so that destructors run during its teardown are counted before the
        // check below.
        WorldTest::TearDown();
        EXPECT_EQ(s_Live, 0) << "a light was left alive";
    }

    // Reads a light from the contents of a light chunk (after its header).
    static RpLight *Read(std::vector<RwUInt8> bytes, RwUInt32 *endOffset = nullptr)
    {
        MemoryReader reader(bytes);
        RpLight *light = RpLightStreamRead(reader.stream);
        // Filled in whether or not the read worked, and taken while the reader still exists.
        if (endOffset)
            *endOffset = reader.Offset();
        return light;
    }
    // The body of a light chunk without its outer header, which is the form Read expects.
    static std::vector<RwUInt8> Contents(const LightDesc &desc)
    {
        ChunkWriter out;
        WriteLightContents(out, desc);
        return out.bytes;
    }
    // The whole chunk, outer header included, so the result must go through ChunkContents before
    // it can be given to Read.
    static std::vector<RwUInt8> Write(const RpLight *light)
    {
        MemoryWriter writer;
        EXPECT_EQ(RpLightStreamWrite(light, writer.stream), light);
        return writer.Finish();
    }
    static bool Grey(const RpLight *light) { return rwObjectGetPrivateFlags(light) & rpLIGHTPRIVATEGREY; }
};

// Compares floats by representation, where == would take 0.0 and -0.0 for the same value.
RwUInt32 Bits(RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_P(LightTest, AnyTypeByteIsKeptAndMakesTheLightLocalFrom0x80)
{
    // 0x7F and 0x80 straddle the local boundary. 0xFF shows that the byte comes back unsigned, as
    // 255 and not -1.
    for (RwInt32 type : {0x00, 0x01, 0x02, 0x7F, 0x80, 0x81, 0x82, 0x83, 0xFF})
    {
        RpLight *light = RpLightCreate(type);
        ASSERT_NE(light, nullptr) << type;
        EXPECT_EQ(RpLightGetType(light), type);
        EXPECT_EQ(rpLightTypeIsLocal(RpLightGetType(light)), type >= 0x80) << type;
        RpLightDestroy(light);
    }
}

TEST_P(LightTest, ANewLightIsAWhiteConeOfPiWithBothFlagsAndNoFrame)
{
    // With the engine's counter at 0, one less wraps in 16 bits to 0xFFFF, the value expected
    // below.
    RWSRCGLOBAL(lightFrame) = 0;
    RpLight *light = RpLightCreate(rpLIGHTTYPESPOT);
    EXPECT_EQ(RpLightGetRadius(light), 0.0f);
    const RwRGBAReal *color = RpLightGetColor(light);
    EXPECT_EQ(color->red, 1.0f);
    EXPECT_EQ(color->green, 1.0f);
    EXPECT_EQ(color->blue, 1.0f);
    EXPECT_EQ(color->alpha, 1.0f);
    EXPECT_TRUE(Grey(light));
    EXPECT_EQ(RpLightGetFlags(light), static_cast<RwUInt32>(rpLIGHTFLAGATOMICS | rpLIGHTFLAGWORLD));
    EXPECT_EQ(RpLightGetFrame(light), nullptr);
    // The cone is held as minus its cosine, and -cos(pi) is 1. This default lies outside what
    // RpLightSetConeAngle accepts, so a new light's cone cannot be restored through the setter.
    EXPECT_EQ(light->minusCosAngle, 1.0f);
    EXPECT_EQ(RpLightGetConeAngle(light), 3.14159265358979323846f);
    EXPECT_TRUE(rwLinkListEmpty(&light->sectorTies));
    EXPECT_FALSE(rwLLLinkAttached(&light->inWorldLink)) << "in no world";
    EXPECT_EQ(light->lightFrame, 0xFFFF) << "one pass behind the engine's, wrapping";
    EXPECT_EQ(s_Live, 1);
    RpLightDestroy(light);
}

TEST_P(LightTest, ConeAnglesFromZeroToAQuarterTurnAreAccepted)
{
    // As a float this is about 1.57079637, slightly more than the true quarter turn of 1.57079633.
    // The limit must therefore be compared as a float, or the end point itself would be refused.
    const RwReal halfPi = 1.5707964f;
    struct Case
    {
        RwReal angle;
        bool accepted;
        RwReal readBack;  // the cone the light has afterwards
    };
    // -0.0 passes because it equals 0. NaN must fail, although a test of the form "below 0 or
    // above the limit" would let it through, as both comparisons are false for NaN.
    const Case cases[] = {
        {0.0f, true, 0.0f},
        {-0.0f, true, 0.0f},
        {0.5f, true, 0.5f},
        {halfPi, true, halfPi},
        {1.58f, false, 0.5f},
        {-0.01f, false, 0.5f},
        {std::nanf(""), false, 0.5f},
    };
    RpLight *light = RpLightCreate(rpLIGHTTYPESPOT);
    RpLightSetConeAngle(light, 0.5f);
    for (const Case &c : cases)
    {
        // Puts a known cone back before each case, so a refused angle must read back as 0.5 and
        // not as the previous case's value.
        RpLightSetConeAngle(light, 0.5f);
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RpLightSetConeAngle(light, c.angle), c.accepted ? light : nullptr) << c.angle;
        // The angle is recovered from a stored cosine, so it is only near the one set; the stored
        // value itself is compared exactly below.
        EXPECT_NEAR(RpLightGetConeAngle(light), c.readBack, 1e-6f) << c.angle;
        if (c.accepted)
        {
            EXPECT_EQ(light->minusCosAngle, -std::cos(c.angle)) << c.angle;
            EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGERROR), 0u);
        }
        else
        {
            EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGERROR),
                      std::vector<std::string>{"Light cone angle invalid (on this platform)."});
            ASSERT_FALSE(DebugRecorder::Get().messages.empty());
            EXPECT_EQ(DebugRecorder::Get().messages.back().function, "RpLightSetConeAngle");
        }
        EXPECT_EQ(TakeError().errorCode, static_cast<RwInt32>(0x80000000u)) << "no error code is set";
    }
    RpLightSetConeAngle(light, 0.0f);
    EXPECT_EQ(light->minusCosAngle, -1.0f);
    RpLightDestroy(light);
}

TEST_P(LightTest, StoredConesBeyondTheEndPointsReadAsZeroOrPi)
{
    RpLight *light = RpLightCreate(rpLIGHTTYPESPOT);
    // Written straight into the field, since the setter cannot produce most of these. A stored
    // -1.5 means a cosine of 1.5, for which acos gives NaN, so the getter has to clamp to 0; a
    // stored 2 clamps to pi in the same way.
    for (auto [stored, angle] : {std::pair{-1.0f, 0.0f}, {-1.5f, 0.0f}, {1.0f, 3.14159265358979323846f},
                                 {2.0f, 3.14159265358979323846f}, {0.0f, 1.5707964f}})
    {
        light->minusCosAngle = stored;
        EXPECT_EQ(RpLightGetConeAngle(light), angle) << stored;
    }
    RpLightDestroy(light);
}

TEST_P(LightTest, TheGreyFlagFollowsTheColourChannels)
{
    struct Case
    {
        RwRGBAReal color;
        bool grey;
    };
    // Each of the three coloured rows leaves one pair of channels equal, so a check that compared
    // a single pair would take one of them for grey.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.2f}, true},   // alpha plays no part
        {{0.5f, 0.5f, 0.6f, 1.0f}, false},
        {{0.5f, 0.6f, 0.5f, 1.0f}, false},
        {{0.6f, 0.5f, 0.5f, 1.0f}, false},
        {{0.0f, -0.0f, 0.0f, 1.0f}, true},  // equal as floats
    };
    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    for (const Case &c : cases)
    {
        EXPECT_EQ(RpLightSetColor(light, &c.color), light);
        EXPECT_EQ(Grey(light), c.grey) << c.color.red << " " << c.color.green << " " << c.color.blue;
        // Compared as bytes: the -0.0 and the alpha must be stored exactly as given, even though
        // neither affects the flag.
        EXPECT_EQ(std::memcmp(RpLightGetColor(light), &c.color, sizeof(c.color)), 0);
    }
    RpLightDestroy(light);
}

TEST_P(LightTest, ARadiusChangeMarksTheLightsFrameAndAColourChangeDoesNot)
{
    // A light with no frame has nothing to mark, and its radius must still be settable.
    RpLight *loose = RpLightCreate(rpLIGHTTYPEPOINT);
    EXPECT_EQ(RpLightSetRadius(loose, 5.0f), loose);
    EXPECT_EQ(RpLightGetRadius(loose), 5.0f);

    RwFrame *frame = RwFrameCreate();
    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    EXPECT_EQ(RpLightSetFrame(light, frame), light);
    EXPECT_EQ(RpLightGetFrame(light), frame);
    // Clears any mark left by attaching the light, so one seen later can only come from the
    // setters below.
    _rwFrameSyncDirty();
    ASSERT_EQ(RwFrameDirty(frame), 0u);
    const RwRGBAReal red = {1.0f, 0.0f, 0.0f, 1.0f};
    RpLightSetColor(light, &red);
    RpLightSetConeAngle(light, 0.3f);
    RpLightSetFlags(light, 1);
    EXPECT_EQ(RwFrameDirty(frame), 0u);
    RpLightSetRadius(light, 10.0f);
    EXPECT_NE(RwFrameDirty(frame), 0u);

    RpLightDestroy(light);
    EXPECT_TRUE(rwLinkListEmpty(&frame->objects)) << "a destroyed light leaves its frame";
    RpLightDestroy(loose);
    RwFrameDestroy(frame);
}

TEST_P(LightTest, FlagsKeepTheirLowByte)
{
    RpLight *light = RpLightCreate(rpLIGHTTYPEAMBIENT);
    // 0x102 loses its high byte and becomes 0x02.
    EXPECT_EQ(RpLightSetFlags(light, 0x102), light);
    EXPECT_EQ(RpLightGetFlags(light), 0x02u);
    RpLightDestroy(light);
}

TEST_P(LightTest, WhatIsNotALightIsReportedAndRefused)
{
    RwFrame *frame = RwFrameCreate();
    // A frame is a real object with a different type, so the type check can read it; the setter
    // must return before it touches any light field.
    auto *notALight = reinterpret_cast<RpLight *>(frame);
    EXPECT_EQ(RpLightSetRadius(notALight, 1.0f), nullptr);
    EXPECT_FALSE(RpLightDestroy(nullptr));
    const RwRGBAReal color = {};
    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    EXPECT_EQ(RpLightSetColor(nullptr, &color), nullptr);
    EXPECT_EQ(RpLightSetColor(light, nullptr), nullptr);
    // One message per refused call, in call order. The last one names the colour because the light
    // passed there was valid.
    EXPECT_EQ(DebugRecorder::Get().Texts(rwDEBUGASSERT),
              (std::vector<std::string>{"RWOBJECTGETTYPE(light) == rpLIGHT", "light", "light", "color"}));
    RpLightDestroy(light);
    RwFrameDestroy(frame);
}

TEST_P(LightTest, PluginDataIsGuardedAndRegistrationClosesWithTheModule)
{
    RpLight *light = RpLightCreate(rpLIGHTTYPEDIRECTIONAL);
    EXPECT_TRUE(RpLightValidatePlugins(light));
    EXPECT_EQ(RpLightGetPluginOffset(kPluginID), s_Offset);
    EXPECT_EQ(RpLightGetPluginOffset(0xFF62), -1);
    // The module is already open, so registration is refused with a negative offset and the null
    // callbacks are never used.
    EXPECT_LT(RpLightRegisterPlugin(4, 0xFF62, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!lightModule.numInstances"));
    RpLightDestroy(light);
    TakeError();
}

TEST_P(LightTest, CreationFailsCleanlyWhenAPluginOrMemoryRefuses)
{
    // A refusing constructor must make the whole creation fail, with the half-made light given
    // back.
    s_FailConstructor = true;
    EXPECT_EQ(RpLightCreate(rpLIGHTTYPEPOINT), nullptr);
    s_FailConstructor = false;
    // Only in plain mode is each light an allocation of its own. With free lists it may come from
    // a block already held, and the armed failure would not reach it.
    if (GetParam() == kPlainMode)
    {
        TestMemory::Get().FailAllocation(1);
        EXPECT_EQ(RpLightCreate(rpLIGHTTYPEPOINT), nullptr);
    }
    EXPECT_EQ(s_Live, 0);
}

// Lights still held when the engine stops: destroyed in full from free-list blocks, left
// alone when they are plain allocations (the owner frees them).
TEST_P(LightTest, TheModulesCloseDestroysOnlyLightsInFreeListBlocks)
{
    RwFrame *frame = RwFrameCreate();
    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    RpLightSetFrame(light, frame);
    // Detached again so that the frame can be destroyed while the light is left for the engine's
    // stop to deal with.
    RpLightSetFrame(light, nullptr);
    RwFrameDestroy(frame);
    ASSERT_TRUE(RwEngineStop());
    if (GetParam() == kFreeListMode)
        EXPECT_EQ(s_Live, 0);
    else
    {
        EXPECT_EQ(s_Live, 1);
        // Freeing the raw memory runs no plug-in destructor, so the count is set by hand;
        // otherwise the check in TearDown would fail.
        s_Live = 0;
        TestMemory::Get().Functions()->rwfree(light);
    }
}

// --- The light chunk ---

TEST_P(LightTest, ASpotLightIsWrittenByteForByte)
{
    RpLight *light = RpLightCreate(rpLIGHTTYPESPOT);
    const RwRGBAReal color = {0.25f, 0.5f, 0.75f, 0.125f};
    RpLightSetColor(light, &color);
    RpLightSetRadius(light, 12.0f);
    RpLightSetConeAngle(light, 0.0f);
    // 12 for the struct header, 24 for the struct and 12 for the empty extension's header. The
    // light chunk's own header is not included.
    EXPECT_EQ(RpLightStreamGetSize(light), 48u);

    const std::vector<RwUInt8> bytes = Write(light);
    ChunkWriter expected;
    expected.Header(rwID_LIGHT, 48).Header(rwID_STRUCT, 24);
    // Radius, red, green, blue, then minus the cosine, which is -1 for a cone of 0. Alpha has no
    // place in the struct.
    expected.Real(12.0f).Real(0.25f).Real(0.5f).Real(0.75f).Real(-1.0f);
    // Flags and type are 16-bit values with the low byte first: 0x0003, the default flags, then
    // 0x0081. With the five reals this makes 20 + 4 = 24 bytes.
    expected.U8(0x03).U8(0x00).U8(0x81).U8(0x00);
    expected.Header(rwID_EXTENSION, 0);
    EXPECT_EQ(bytes, expected.bytes);
    RpLightDestroy(light);
}

TEST_P(LightTest, ARoundTripKeepsEverythingButAlpha)
{
    struct Case
    {
        RwInt32 type;
        RwUInt32 flags;
        RwRGBAReal color;
        RwReal radius;
        RwReal cone;
        RwUInt32 pluginWord;
    };
    // The last row goes to the extremes: full type and flag bytes, channels outside 0 to 1 that
    // must not be clamped, the widest settable cone, and a plug-in word that adds a sub-chunk of
    // 12 + 4 bytes.
    const Case cases[] = {
        {rpLIGHTTYPESPOT, 3, {0.1f, 0.2f, 0.3f, 0.4f}, 7.5f, 0.7f, 0},
        {rpLIGHTTYPEAMBIENT, 0, {0.5f, 0.5f, 0.5f, 0.0f}, 0.0f, 0.0f, 0},
        {0xFF, 0xFF, {2.0f, -1.0f, 0.0f, 3.0f}, 1e6f, 1.5707964f, 0xCAFE},
    };
    for (const Case &c : cases)
    {
        RpLight *light = RpLightCreate(c.type);
        RpLightSetFlags(light, c.flags);
        RpLightSetColor(light, &c.color);
        RpLightSetRadius(light, c.radius);
        RpLightSetConeAngle(light, c.cone);
        Word(light) = c.pluginWord;
        const std::vector<RwUInt8> bytes = Write(light);
        EXPECT_EQ(bytes.size(), rwCHUNKHEADERSIZE + RpLightStreamGetSize(light)) << c.type;

        RpLight *read = Read(ChunkContents(bytes));
        ASSERT_NE(read, nullptr) << c.type;
        EXPECT_EQ(RpLightGetType(read), c.type);
        EXPECT_EQ(RpLightGetFlags(read), c.flags);
        EXPECT_EQ(RpLightGetRadius(read), c.radius);
        EXPECT_EQ(Bits(read->minusCosAngle), Bits(light->minusCosAngle));
        EXPECT_EQ(RpLightGetColor(read)->red, c.color.red);
        EXPECT_EQ(RpLightGetColor(read)->green, c.color.green);
        EXPECT_EQ(RpLightGetColor(read)->blue, c.color.blue);
        // Alpha is not stored, so it returns as 1 whatever the light had.
        EXPECT_EQ(RpLightGetColor(read)->alpha, 1.0f);
        EXPECT_EQ(Grey(read), Grey(light));
        EXPECT_EQ(Word(read), c.pluginWord);
        EXPECT_EQ(Write(read), bytes) << "written again byte for byte";
        RpLightDestroy(read);
        RpLightDestroy(light);
    }
}

TEST_P(LightTest, StructsOfAnyLengthReadAsFarAsTheyGoAndNoFurther)
{
    struct Case
    {
        RwUInt32 structSize;
        RwReal blue;
        RwInt32 type;
        RwUInt32 flags;
        size_t asserts;
    };
    // 20 bytes end after the cone, and 12 after green, so blue reads as 0. In the last row 16
    // bytes lie beyond the known 24.
    const Case cases[] = {
        {24, 0.75f, 0x81, 2, 0},
        {20, 0.75f, 0, 0, 0},       // flags and type missing: 0
        {12, 0.0f, 0, 0, 0},
        {0, 0.0f, 0, 0, 0},
        {40, 0.75f, 0x81, 2, 1},    // the excess skipped after the report
    };
    for (const Case &c : cases)
    {
        DebugRecorder::Get().Clear();
        LightDesc desc;
        desc.blue = 0.75f;
        desc.green = 0.75f;
        desc.red = 0.75f;
        desc.type = 0x81;
        desc.flags = 0x102;  // the high byte is not kept
        desc.structSize = c.structSize;
        desc.extension = ChunkWriter().Header(kPluginID, 4).U32(9).bytes;
        std::vector<RwUInt8> bytes = Contents(desc);
        RwUInt32 end = 0;
        RpLight *light = Read(bytes, &end);
        ASSERT_NE(light, nullptr) << c.structSize;
        // The whole chunk must be consumed, or whatever follows it in a stream would be read from
        // the wrong place.
        EXPECT_EQ(end, bytes.size()) << c.structSize;
        EXPECT_EQ(RpLightGetColor(light)->blue, c.blue) << c.structSize;
        EXPECT_EQ(RpLightGetType(light), c.type) << c.structSize;
        EXPECT_EQ(RpLightGetFlags(light), c.flags) << c.structSize;
        // Grey must come from the channels as read. With 12 bytes they are 0.75, 0.75 and 0, so
        // not grey; with 0 bytes all three are 0, which is grey again.
        EXPECT_EQ(Grey(light), c.blue == 0.75f || c.structSize < 8) << c.structSize;
        EXPECT_EQ(Word(light), 9u) << "the extension after the struct was found";
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), c.asserts) << c.structSize;
        RpLightDestroy(light);
    }
}

// Each bad input fails the read with nothing left alive (the fixture checks memory and s_Live).
TEST_P(LightTest, BrokenChunksFailTheReadAndLeaveNothing)
{
    LightDesc tooOld;
    // One below 0x31000; the stamp further down is one above 0x35000.
    tooOld.structStamp = ChunkStamp(0x30FFF);
    LightDesc tooNew;
    tooNew.structStamp = ChunkStamp(0x35001);
    LightDesc noExtension;
    noExtension.withExtension = false;
    LightDesc pluginCut;  // the sub-chunk claims more than its extension holds
    pluginCut.extension = ChunkWriter().Header(kPluginID, 8).U32(5).bytes;
    std::vector<RwUInt8> structCut = Contents(LightDesc{});
    // Keeps the 12-byte struct header and 20 bytes of data while the header still promises the
    // full struct. That is what separates it from a struct declared as 20 bytes, which reads well.
    structCut.resize(12 + 20);
    struct Case
    {
        const char *what;
        std::vector<RwUInt8> bytes;
        bool badVersion;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"struct version too old", Contents(tooOld), true},
        {"struct version too new", Contents(tooNew), true},
        {"struct cut short", structCut, false},
        {"no extension chunk", Contents(noExtension), false},
        {"extension longer than the data", Contents(pluginCut), false},
    };
    for (const Case &c : cases)
    {
        // Drops any earlier error, so the code checked below comes from this read.
        TakeError();
        EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
        EXPECT_EQ(s_Live, 0) << c.what;
        // Only the two version cases may report a bad version; the others must fail without that
        // code.
        EXPECT_EQ(TakeError().errorCode == E_RW_BADVERSION, c.badVersion) << c.what;
    }
}

TEST_P(LightTest, AFailedWriteGivesNull)
{
    RpLight *light = RpLightCreate(rpLIGHTTYPEPOINT);
    CustomLog log;
    log.failWrites = true;
    RwStreamCustom custom = log.Callbacks();
    RwStream *stream = RwStreamOpen(rwSTREAMCUSTOM, rwSTREAMWRITE, &custom);
    // A failed write returns null but leaves the light with its owner, who still destroys it
    // below.
    EXPECT_EQ(RpLightStreamWrite(light, stream), nullptr);
    RwStreamClose(stream, nullptr);
    RpLightDestroy(light);
    TakeError();
}

TEST_P(LightTest, ChunkInfoReadsOnlyTheStructAndStopsAtItsEnd)
{
    for (RwUInt32 structSize : {24u, 20u, 40u})
    {
        LightDesc desc;
        desc.radius = 3.0f;
        desc.type = 0x82;
        desc.structSize = structSize;
        std::vector<RwUInt8> bytes = Contents(desc);
        MemoryReader reader(bytes);
        RpLightChunkInfo info;
        RwInt32 bytesRead = 0;
        ASSERT_EQ(_rpLightChunkInfoRead(reader.stream, &info, &bytesRead), &info) << structSize;
        // The count includes the 12-byte struct header, giving 36, 32 and 52. The extension that
        // follows is left unread.
        EXPECT_EQ(bytesRead, static_cast<RwInt32>(structSize + 12));
        EXPECT_EQ(reader.Offset(), structSize + 12) << "the stream stands after the struct";
        EXPECT_EQ(info.radius, 3.0f);
        // The 20-byte struct ends before the type, which then reads as 0.
        EXPECT_EQ(info.type, structSize >= 24 ? 0x82 : 0) << structSize;
    }
}

// Tests whose outcome depends on how lights are allocated ask GetParam for the mode.
INSTANTIATE_TEST_SUITE_P(Modes, LightTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
