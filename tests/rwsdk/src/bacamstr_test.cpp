// The camera chunk: its exact bytes for a default camera, round trips with
// and without plug-in data, the chunk-info reader, and struct payloads that
// are shorter or longer than 32 bytes, truncated, stamped with a refused
// version or missing their extension chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "plcore/stream_test_util.h"

using namespace ostelin::test;

namespace
{

RwUInt32 FloatBits(float value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A camera chunk's contents after its header: the struct chunk with the given payload
// words, then an empty extension chunk (unless left out).
Bytes CameraContents(const std::vector<RwUInt32> &words, bool extension = true, RwUInt32 stamp = 0x1400FFFFu)
{
    // With the eight default words the result is 12 + 32 + 12 = 56 bytes: struct header, payload,
    // extension header. The stamp goes on the struct header only, so a test can give that one
    // chunk another version.
    Bytes bytes;
    bytes.Header(rwID_STRUCT, static_cast<RwUInt32>(words.size() * 4), stamp);
    for (RwUInt32 word : words)
        bytes.U32(word);
    if (extension)
        bytes.Header(rwID_EXTENSION, 0);
    return bytes;
}

// The order is the stream's field order: view window x and y, view offset x and y, near plane, far
// plane, fog distance, projection. Several tests rely on the positions: index 4 is near, index 5
// is far, and the last word is the projection, where 1 is rwPERSPECTIVE.
std::vector<RwUInt32> DefaultWords()
{
    return {FloatBits(1.0f), FloatBits(1.0f), FloatBits(0.0f), FloatBits(0.0f),
            FloatBits(0.05f), FloatBits(10.0f), FloatBits(5.0f), 1};
}

class CameraStreamTest : public EngineModeTest
{
  protected:
    void SetUp() override
    {
        // The base set-up has to come first. Whatever it recorded is then dropped, so the
        // assertion counts and the error code seen later belong to the test body alone.
        EngineModeTest::SetUp();
        DebugRecorder::Get().Clear();
        TakeError();
    }

    static bool Asserted(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }
};

TEST_P(CameraStreamTest, DefaultCameraChunkIsFiftySixBytesAndRoundTrips)
{
    RwCamera *camera = RwCameraCreate();
    // The reported size leaves out the camera chunk's own 12-byte header: 12 + 32 for the struct
    // and 12 for the empty extension. The written stream is therefore 68 bytes.
    EXPECT_EQ(RwCameraStreamGetSize(camera), 56u);

    MemoryWriter writer;
    ASSERT_EQ(RwCameraStreamWrite(camera, writer.stream), camera);
    std::vector<RwUInt8> bytes = writer.Finish();

    Bytes expected;
    expected.Header(rwID_CAMERA, 56).Append(CameraContents(DefaultWords()));
    EXPECT_EQ(bytes, expected.data);

    MemoryReader reader(bytes);
    RwUInt32 length = 0;
    // Finding the chunk consumes the camera header and leaves the stream at the struct header,
    // which is where RwCameraStreamRead expects to begin. Tests that build their bytes with
    // CameraContents alone start there directly.
    ASSERT_TRUE(RwStreamFindChunk(reader.stream, rwID_CAMERA, &length, nullptr));
    EXPECT_EQ(length, 56u);
    RwCamera *copy = RwCameraStreamRead(reader.stream);
    ASSERT_NE(copy, nullptr);
    // Reaching the end of the 68 bytes shows that the extension chunk was consumed too, so a
    // following chunk in a longer stream would be found.
    EXPECT_EQ(reader.Offset(), bytes.size());
    // Exact comparison is right for these floats, because their bits pass through the stream
    // without any arithmetic.
    EXPECT_EQ(RwCameraGetViewWindow(copy)->x, 1.0f);
    EXPECT_EQ(RwCameraGetViewWindow(copy)->y, 1.0f);
    EXPECT_EQ(RwCameraGetViewOffset(copy)->x, 0.0f);
    EXPECT_EQ(RwCameraGetViewOffset(copy)->y, 0.0f);
    EXPECT_EQ(RwCameraGetNearClipPlane(copy), 0.05f);
    EXPECT_EQ(RwCameraGetFarClipPlane(copy), 10.0f);
    EXPECT_EQ(RwCameraGetFogDistance(copy), 5.0f);
    EXPECT_EQ(RwCameraGetProjection(copy), rwPERSPECTIVE);
    // None of the eight words describes a frame or a raster, so the copy comes back with nothing
    // attached and the caller has to supply them.
    EXPECT_EQ(RwCameraGetFrame(copy), nullptr);
    EXPECT_EQ(RwCameraGetRaster(copy), nullptr);
    EXPECT_EQ(RwCameraGetZRaster(copy), nullptr);
    EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGASSERT), 0u);
    RwCameraDestroy(copy);
    RwCameraDestroy(camera);
}

TEST_P(CameraStreamTest, SettingsTravelInFieldOrder)
{
    RwCamera *camera = RwCameraCreate();
    // Each setting differs from its default and from its neighbours in the stream, so a skipped or
    // swapped field changes the bytes. All the values are exact in binary, which keeps the
    // comparisons exact.
    const RwV2d window = {0.75f, 0.5f};
    const RwV2d offset = {-0.25f, 0.125f};
    RwCameraSetViewWindow(camera, &window);
    RwCameraSetViewOffset(camera, &offset);
    RwCameraSetFarClipPlane(camera, 300.0f);
    RwCameraSetNearClipPlane(camera, 0.5f);
    RwCameraSetFogDistance(camera, 120.0f);
    RwCameraSetProjection(camera, rwPARALLEL);

    MemoryWriter writer;
    RwCameraStreamWrite(camera, writer.stream);
    std::vector<RwUInt8> bytes = writer.Finish();
    Bytes expected;
    expected.Header(rwID_CAMERA, 56)
        .Append(CameraContents({FloatBits(0.75f), FloatBits(0.5f), FloatBits(-0.25f), FloatBits(0.125f),
                                FloatBits(0.5f), FloatBits(300.0f), FloatBits(120.0f), 2}));
    EXPECT_EQ(bytes, expected.data);

    MemoryReader reader(bytes);
    RwStreamFindChunk(reader.stream, rwID_CAMERA, nullptr, nullptr);
    RwCamera *copy = RwCameraStreamRead(reader.stream);
    ASSERT_NE(copy, nullptr);
    // The reciprocal is not in the stream, so reading has to derive it from the window: 1 / 0.5 =
    // 2.
    EXPECT_EQ(copy->recipViewWindow.y, 2.0f);
    EXPECT_EQ(RwCameraGetProjection(copy), rwPARALLEL);
    // The depth scale and shift are not streamed either. They must come out the same as those the
    // setters produced on the original camera.
    EXPECT_EQ(copy->zScale, camera->zScale);
    EXPECT_EQ(copy->zShift, camera->zShift);
    RwCameraDestroy(copy);
    RwCameraDestroy(camera);
}

TEST_P(CameraStreamTest, ChunkInfoReaderCountsTheStructAndPassesOverExcess)
{
    struct Case
    {
        std::vector<RwUInt32> words;
        // The count includes the 12-byte struct header: 12 + 32 = 44 for the default payload, 12 +
        // 40 = 52 with two extra words, and 12 + 28 = 40 with one word missing.
        RwInt32 bytesRead;
        RwInt32 projection;
        bool shortAsserted;
    };
    std::vector<RwUInt32> longer = DefaultWords();
    longer.push_back(0xDEADBEEF);
    longer.push_back(0xDEADBEEF);
    std::vector<RwUInt32> shorter = DefaultWords();
    shorter.pop_back();
    const Case cases[] = {
        {DefaultWords(), 44, 1, false},
        {longer, 52, 1, false},
        {shorter, 40, 0, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.bytesRead);
        DebugRecorder::Get().Clear();
        std::vector<RwUInt8> bytes = CameraContents(c.words).data;
        MemoryReader reader(bytes);
        RwCameraChunkInfo info;
        // The fill makes untouched fields visible. In the short case the projection must read as
        // 0, not 0x55555555, so the reader has to clear what the payload does not supply.
        std::memset(&info, 0x55, sizeof(info));
        RwInt32 bytesRead = 0;
        ASSERT_EQ(RwCameraChunkInfoRead(reader.stream, &info, &bytesRead), &info);
        EXPECT_EQ(bytesRead, c.bytesRead);
        // The stream stops right after the struct payload, excess words included. The extension
        // chunk that follows is left for the caller.
        EXPECT_EQ(reader.Offset(), static_cast<RwUInt32>(c.bytesRead));
        EXPECT_EQ(info.viewWindow.x, 1.0f);
        EXPECT_EQ(info.nearPlane, 0.05f);
        EXPECT_EQ(info.fogPlane, 5.0f);
        EXPECT_EQ(info.projection, c.projection);
        EXPECT_EQ(Asserted("size >= cameraStructSize"), c.shortAsserted);
    }
}

TEST_P(CameraStreamTest, ShortStructLeavesTheProjectionAsCreated)
{
    std::vector<RwUInt32> words = DefaultWords();
    words.pop_back();
    std::vector<RwUInt8> bytes = CameraContents(words).data;
    MemoryReader reader(bytes);
    RwCamera *camera = RwCameraStreamRead(reader.stream);
    ASSERT_NE(camera, nullptr);
    // A payload of 28 bytes lacks only the projection word. Reading reports the bad parameter but
    // still returns a camera, whose projection stays at the value it was created with.
    EXPECT_EQ(TakeError().errorCode, E_RW_BADPARAM);
    EXPECT_EQ(RwCameraGetProjection(camera), rwPERSPECTIVE);
    EXPECT_EQ(RwCameraGetFogDistance(camera), 5.0f);
    EXPECT_EQ(reader.Offset(), bytes.size());
    RwCameraDestroy(camera);
}

TEST_P(CameraStreamTest, LongStructIsReadToThirtyTwoBytesAndSkipped)
{
    std::vector<RwUInt32> words = DefaultWords();
    // A near plane other than the default 0.05 proves that the first 32 bytes are really applied
    // and not dropped along with the excess.
    words[4] = FloatBits(0.25f);
    // Three more words make a 44-byte payload. The 99s and the 7 must not reach the camera, yet
    // they must be stepped over, or the extension header would be looked for at the wrong place.
    words.insert(words.end(), {FloatBits(99.0f), FloatBits(99.0f), 7});
    std::vector<RwUInt8> bytes = CameraContents(words).data;
    MemoryReader reader(bytes);
    RwCamera *camera = RwCameraStreamRead(reader.stream);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(Asserted("size <= sizeof(cam)"));
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 0.25f);
    EXPECT_EQ(RwCameraGetProjection(camera), rwPERSPECTIVE);
    EXPECT_EQ(reader.Offset(), bytes.size());
    RwCameraDestroy(camera);
}

TEST_P(CameraStreamTest, NearBeyondTheDefaultFarIsReportedAndKept)
{
    std::vector<RwUInt32> words = DefaultWords();
    // Near 20 and far 50 are a valid pair, but the new camera still has its default far plane of
    // 10 when near is set. The check 20 < 10 fails and asserts, then far becomes 50 and both
    // values stay.
    words[4] = FloatBits(20.0f);
    words[5] = FloatBits(50.0f);
    std::vector<RwUInt8> bytes = CameraContents(words).data;
    MemoryReader reader(bytes);
    RwCamera *camera = RwCameraStreamRead(reader.stream);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(Asserted("nearClip < camera->farPlane"));
    EXPECT_EQ(RwCameraGetNearClipPlane(camera), 20.0f);
    EXPECT_EQ(RwCameraGetFarClipPlane(camera), 50.0f);
    RwCameraDestroy(camera);
}

TEST_P(CameraStreamTest, BadChunksFailWithoutLeavingACamera)
{
    // The damaged sizes differ in kind: the truncated struct promises 32 bytes and holds 8, the
    // huge one claims a length close to the 32-bit limit, and the bad extension of 20 bytes
    // contains a sub-chunk claiming 100.
    const struct
    {
        const char *what;
        std::vector<RwUInt8> bytes;
        RwInt32 error;
    } cases[] = {
        {"too new", CameraContents(DefaultWords(), true, 0x1800FFFFu).data, E_RW_BADVERSION},
        {"no struct", Bytes().Header(rwID_EXTENSION, 0).data, E_RW_NOERROR},
        {"truncated struct", Bytes().Header(rwID_STRUCT, 32).U32(0).U32(0).data, E_RW_NOERROR},
        {"huge struct", Bytes().Header(rwID_STRUCT, 0xFFFFFFF0u).Fill(40, 0).data, E_RW_NOERROR},
        {"no extension", CameraContents(DefaultWords(), false).data, E_RW_NOERROR},
        {"bad extension", CameraContents(DefaultWords(), false).Header(rwID_EXTENSION, 20).Header(0x99, 100).data,
         E_RW_NOERROR},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<RwUInt8> bytes = c.bytes;
        MemoryReader reader(bytes);
        EXPECT_EQ(RwCameraStreamRead(reader.stream), nullptr);
        EXPECT_LE(reader.Offset(), bytes.size());
        const RwInt32 error = TakeError().errorCode;
        // E_RW_NOERROR in the table means that the error code is not checked for that case; only
        // the null result and the stream position are.
        if (c.error != E_RW_NOERROR)
        {
            EXPECT_EQ(error, c.error);
        }
    }
    // The teardown checks that no camera was left behind.
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraStreamTest, OSTELIN_ENGINE_MODES, EngineModeName);

// A plug-in with stream data: the chunk grows by its sub-chunk, and reading gives it back.
RwInt32 g_StreamOffset = -1;

TEST(CameraStreamPlugins, PluginDataRoundTrips)
{
    // The engine is brought up by hand because plug-ins and their stream callbacks must be
    // registered between initialising and opening it.
    ASSERT_TRUE(EngineInitForTest(kFreeListMode));
    g_StreamOffset = RwCameraRegisterPlugin(4, 0xFF30, nullptr, nullptr, nullptr);
    ASSERT_GE(RwCameraRegisterPluginStream(
                  0xFF30,
                  [](RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32) -> RwStream * {
                      return RwStreamReadInt32(stream, RWPLUGINOFFSET(RwInt32, object, offset),
                                               static_cast<RwUInt32>(length));
                  },
                  [](RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32) -> RwStream * {
                      return RwStreamWriteInt32(
                          stream, reinterpret_cast<const RwInt32 *>(static_cast<const RwUInt8 *>(object) + offset),
                          static_cast<RwUInt32>(length));
                  },
                  [](const void *, RwInt32, RwInt32) -> RwInt32 { return 4; }),
              0);
    // The callback has no captures, so that it converts to a plain function pointer, and needs a
    // static to count in. The separate assignment resets the count if the test is repeated in one
    // process.
    static int s_Always = 0;
    s_Always = 0;
    ASSERT_GE(RwCameraSetStreamAlwaysCallBack(0xFF30,
                                              [](void *, RwInt32, RwInt32) -> RwBool {
                                                  s_Always++;
                                                  return TRUE;
                                              }),
              0);
    static int openParams;
    ASSERT_TRUE(RwEngineOpen(&openParams));
    ASSERT_TRUE(RwEngineStart());

    RwCamera *camera = RwCameraCreate();
    *RWPLUGINOFFSET(RwInt32, camera, g_StreamOffset) = 0x01020304;
    // The plug-in's data adds a 12-byte sub-chunk header and the 4 bytes its size callback
    // reports, giving 72. The camera header brings the stream to 84.
    EXPECT_EQ(RwCameraStreamGetSize(camera), 56u + 12u + 4u);
    std::vector<RwUInt8> bytes;
    {
        MemoryWriter writer;
        ASSERT_EQ(RwCameraStreamWrite(camera, writer.stream), camera);
        bytes = writer.Finish();
    }
    EXPECT_EQ(bytes.size(), 12u + 72u);
    {
        MemoryReader reader(bytes);
        RwStreamFindChunk(reader.stream, rwID_CAMERA, nullptr, nullptr);
        RwCamera *copy = RwCameraStreamRead(reader.stream);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(*RWPLUGINOFFSET(RwInt32, copy, g_StreamOffset), 0x01020304);
        // One call for one read: creating and writing the first camera must not trigger the
        // callback.
        EXPECT_EQ(s_Always, 1);
        RwCameraDestroy(copy);
    }
    RwCameraDestroy(camera);
    EngineShutdownForTest();
    EXPECT_TRUE(TestMemory::Get().live.empty());
}

} // namespace
