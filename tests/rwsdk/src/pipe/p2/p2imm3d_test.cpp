// Im3D and its Direct3D 8 back end, drawn on a recording stand-in for the
// driver's functions: what transform, render and end send to the device
// (primitive type, counts, vertex formats and strides, the expanded short
// lists, the shared index buffer and its wrap, the fallback from the caller's
// memory with its 36-byte stride), the refusals of bad indices and counts,
// the vertex limit, the pool's life, and the current and default pipelines.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "im3dd3d8.h"
#include "p2testnodes.h"

using namespace ostelin::test;

namespace
{

// The recording device.
struct FakeIm3DDevice
{
    // Log of the device calls in order. Tests compare it whole or by position, so changing a text
    // or the order of notes breaks expectations.
    std::vector<std::string> calls;
    RwUInt32 caps = 0;
    bool failCreate = false;
    bool failVertexLock = false;
    bool failIndexLock = false;
    bool failDraw = false;
    // Room for 65536 vertices at the caller's 36-byte stride. A vertex lock hands out the start of
    // this array, so each lock overwrites the vertices of the one before.
    std::vector<RwUInt8> vertexData = std::vector<RwUInt8>(65536 * 36);
    // 65535 indices of two bytes, the 131070 bytes the module is expected to ask for on creation.
    std::vector<RwUInt8> indexData = std::vector<RwUInt8>(65535 * 2);
    RwUInt32 lockedVertexBytes = 0;

    // The table entries are captureless lambdas and carry no state of their own, so they reach the
    // log and the failure switches through this single instance.
    static FakeIm3DDevice &Get()
    {
        static FakeIm3DDevice device;
        return device;
    }
    void Reset()
    {
        // Clears the log, the caps and the failure switches but not the two data arrays. A switch
        // or caps value must therefore be set after Reset, not before.
        calls.clear();
        caps = 0;
        failCreate = failVertexLock = failIndexLock = failDraw = false;
    }
    static void Note(std::string s) { Get().calls.push_back(std::move(s)); }
    // Builds one log entry by folding the arguments into a stream with a space before each:
    // Join("draw", 4, 7, 2) gives "draw 4 7 2".
    template <typename... T> static std::string Join(const char *name, T... args)
    {
        std::ostringstream out;
        out << name;
        ((out << ' ' << args), ...);
        return out.str();
    }
    static std::string Hex(RwUInt32 v)
    {
        std::ostringstream out;
        out << "0x" << std::hex << v;
        return out.str();
    }
};

// Two distinct addresses let the index lock tell the right handle from a wrong one without a real
// buffer object.
int gIndexBuffer, gVertexBuffer;  // their addresses stand for the buffers

// The lambdas fill the table by position, so their order must follow the members of
// RwD3D8Im3DDevice. Adding or moving a member there means changing this list too.
const RwD3D8Im3DDevice gDevice = {
    []() -> RwUInt32 { return FakeIm3DDevice::Get().caps; },
    [](RwUInt32 length, RwUInt32 usage, RwUInt32 format, RwUInt32 pool, void **ib) -> RwInt32 {
        // The call is noted before the failure switch is looked at, so a refused call still shows
        // in the log. The locks and draws below do the same.
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("create", length, FakeIm3DDevice::Hex(usage), format, pool));
        if (FakeIm3DDevice::Get().failCreate)
            return -1;
        *ib = &gIndexBuffer;
        return 0;
    },
    [](void *ib, RwUInt32 offset, RwUInt32 size, RwUInt8 **data, RwUInt32 flags) -> RwInt32 {
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("lockIB", offset, size, FakeIm3DDevice::Hex(flags)));
        // A pointer other than the one handed out by create fails as well, so a mixed-up handle
        // shows as a failed lock. The offset is in bytes and is applied to the returned pointer.
        if (FakeIm3DDevice::Get().failIndexLock || ib != &gIndexBuffer)
            return -1;
        *data = FakeIm3DDevice::Get().indexData.data() + offset;
        return 0;
    },
    [](void *) -> RwInt32 { return FakeIm3DDevice::Note("unlockIB"), 0; },
    [](void *) { FakeIm3DDevice::Note("release"); },
    [](RwBool enable) { FakeIm3DDevice::Note(FakeIm3DDevice::Join("alpha", enable)); },
    [](const RwMatrix *m) -> RwBool { return FakeIm3DDevice::Note(m ? "world set" : "world null"), TRUE; },
    [](RwUInt32 state, RwUInt32 value) -> RwBool {
        // The comma operator records the call first and then yields the result, which keeps these
        // entries to one expression.
        return FakeIm3DDevice::Note(FakeIm3DDevice::Join("rs", state, value)), TRUE;
    },
    [](RwUInt32 h) -> RwBool { return FakeIm3DDevice::Note(FakeIm3DDevice::Join("ps", h)), TRUE; },
    [](RwUInt32 h) -> RwBool { return FakeIm3DDevice::Note("vs " + FakeIm3DDevice::Hex(h)), TRUE; },
    [](RwUInt32 size, RwUInt32 count, void **vb, void **data, RwUInt32 *base) -> RwBool {
        // The base handed back is 7 and not 0, so a caller that forgets to pass it on is caught:
        // it must return in "draw 4 7 2" and "indices ib 7".
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("lockVB", size, count));
        if (FakeIm3DDevice::Get().failVertexLock)
            return FALSE;
        *vb = &gVertexBuffer;
        *data = FakeIm3DDevice::Get().vertexData.data();
        FakeIm3DDevice::Get().lockedVertexBytes = size * count;
        *base = 7;
        return TRUE;
    },
    [](void *) -> RwBool { return FakeIm3DDevice::Note("unlockVB"), TRUE; },
    [](RwUInt32 stream, void *vb, RwUInt32 stride) -> RwBool {
        // Writes words in place of addresses, which differ from run to run and could not be
        // compared with fixed text.
        return FakeIm3DDevice::Note(FakeIm3DDevice::Join("stream", stream, vb ? "vb" : "null", stride)), TRUE;
    },
    [](void *ib, RwUInt32 base) -> RwBool {
        return FakeIm3DDevice::Note(FakeIm3DDevice::Join("indices", ib ? "ib" : "null", base)), TRUE;
    },
    []() { FakeIm3DDevice::Note("flush"); },
    [](RwUInt32 type, RwUInt32 start, RwUInt32 prims) -> RwInt32 {
        // With failDraw set the draw is still logged and then reports -1. The two draws from the
        // caller's memory below ignore the switch, so the fallback can be seen to finish.
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("draw", type, start, prims));
        return FakeIm3DDevice::Get().failDraw ? -1 : 0;
    },
    [](RwUInt32 type, RwUInt32 minIndex, RwUInt32 numVerts, RwUInt32 start, RwUInt32 prims) -> RwInt32 {
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("drawIndexed", type, minIndex, numVerts, start, prims));
        return FakeIm3DDevice::Get().failDraw ? -1 : 0;
    },
    [](RwUInt32 type, RwUInt32 minIndex, RwUInt32 numVerts, RwUInt32 prims, const void *, RwUInt32 format,
       const void *, RwUInt32 stride) -> RwInt32 {
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("drawIndexedUP", type, minIndex, numVerts, prims, format, stride));
        return 0;
    },
    [](RwUInt32 type, RwUInt32 prims, const void *, RwUInt32 stride) -> RwInt32 {
        FakeIm3DDevice::Note(FakeIm3DDevice::Join("drawUP", type, prims, stride));
        return 0;
    },
    [](RwInt32 result, const RwChar *text, const RwChar *, RwUInt32) -> RwInt32 {
        // Notes only negative results and hands the result back unchanged, so successful draws
        // leave no extra entry in the log.
        if (result < 0)
            FakeIm3DDevice::Note(std::string("error ") + text);
        return result;
    },
};

// The calls every submit starts with, for the given flags.
std::vector<std::string> SubmitPrologue(RwUInt32 flags, bool matrix = false)
{
    // Seven entries, chosen by three flag bits. Flags 0 give "alpha 1", "rs 136 1" and "vs 0x42";
    // bit 2 turns alpha off, bit 4 makes state 136 zero, and bit 1 selects 0x142, which goes with
    // the 24-byte vertices.
    return {"alpha " + std::to_string((flags & 2) ? 0 : 1),
            matrix ? "world set" : "world null",
            "rs 137 0",
            "rs 143 0",
            "rs 136 " + std::to_string((flags & 4) ? 0 : 1),
            "ps 0",
            (flags & 1) ? "vs 0x142" : "vs 0x42"};
}

// Takes the first list by value, so the caller's list stays as it was and calls can be nested.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs each test with the recording device installed and the engine started, and offers sixteen
// vertices whose values tell their index. Tests call Transform to fill the pool, render, and then
// compare Calls().
class Im3D : public PipelineTest
{
  protected:
    void SetUp() override
    {
        FakeIm3DDevice::Get().Reset();
        // The device must be in place before the base class starts the engine, because opening the
        // module already creates the index buffer through it.
        _rwD3D8Im3DSetDevice(&gDevice);
        PipelineTest::SetUp();
        for (RwUInt32 i = 0; i < 16; ++i)
        {
            // The values are derived from the index, so a vertex found in the buffer can be
            // identified. Vertex 5 has x 5, y 10, z 15, alpha 5, u 2.5 and v 1.25.
            RwIm3DVertexSetPos(&verts[i], 1.0f * i, 2.0f * i, 3.0f * i);
            RwIm3DVertexSetNormal(&verts[i], 0, 1, 0);
            RwIm3DVertexSetRGBA(&verts[i], 10, 20, 30, static_cast<RwUInt8>(i));
            RwIm3DVertexSetU(&verts[i], 0.5f * i);
            RwIm3DVertexSetV(&verts[i], 0.25f * i);
        }
    }
    void TearDown() override
    {
        // The engine closes first, while the device is still installed, so that the index buffer
        // can be released through it. Only then is the device taken away.
        PipelineTest::TearDown();
        EXPECT_EQ(_rwD3D8Im3DGetState()->indexBuffer, nullptr) << "closing the module releases the index buffer";
        _rwD3D8Im3DSetDevice(nullptr);
    }
    // Transforms count vertices and forgets what that sent to the device.
    void Transform(RwUInt32 count, RwUInt32 flags = 0, RwMatrix *matrix = nullptr)
    {
        // An ASSERT in a helper leaves only the helper. After a failure here the log is not
        // cleared and the test carries on.
        ASSERT_EQ(RwIm3DTransform(verts, count, matrix, flags), verts);
        FakeIm3DDevice::Get().calls.clear();
    }
    static std::vector<std::string> &Calls() { return FakeIm3DDevice::Get().calls; }

    // Sixteen is the upper limit for the count given to Transform; larger batches need their own
    // array.
    RwIm3DVertex verts[16];
};

TEST_F(Im3D, OpeningCreatesTheIndexBuffer)
{
    // The module opened in SetUp, before any call of a test: restart it to see the creation.
    Calls().clear();
    EngineShutdownForTest();
    // With no batch drawn, closing touches the device once, to release the index buffer.
    EXPECT_EQ(Calls(), std::vector<std::string>{"release"});
    for (RwUInt32 caps : {0u, 0x10000u})
    {
        // Drops the "release" noted by the previous shutdown, so that the log holds just the
        // creation. Reset also zeroes caps, hence the assignment after it.
        FakeIm3DDevice::Get().Reset();
        FakeIm3DDevice::Get().caps = caps;
        ASSERT_TRUE(EngineStartForTest(kFreeListMode));
        // The length is 65535 indices times two bytes. The last argument depends on the caps: 2
        // when they are 0, and 0 when they are 0x10000.
        EXPECT_EQ(Calls(), std::vector<std::string>{"create 131070 0x208 101 " + std::to_string(caps ? 0 : 2)});
        EXPECT_NE(_rwD3D8Im3DGetState()->indexBuffer, nullptr);
        EngineShutdownForTest();
    }

    // A refused index buffer fails the module, and with it the engine start, without leaks.
    FakeIm3DDevice::Get().Reset();
    FakeIm3DDevice::Get().failCreate = true;
    EXPECT_FALSE(EngineStartForTest(kFreeListMode));
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGMESSAGE, "Failed to create generic and/or platform-specific default Im3D transform/render pipelines"));
    // The shutdown follows the refused start on purpose: only afterwards must the count of live
    // allocations be zero.
    EngineShutdownForTest();
    EXPECT_EQ(TestMemory::Get().live.size(), 0u);
    FakeIm3DDevice::Get().Reset();
    // Leaves the engine running again, as SetUp had left it, for the tear-down.
    ASSERT_TRUE(EngineStartForTest(kFreeListMode));
}

TEST_F(Im3D, NonIndexedPrimitiveIsRepackedAndDrawnFromTheVertexBuffer)
{
    // With u and v a repacked vertex takes 12 bytes of position, 4 of colour and 8 of texture
    // coordinates, which gives the stride 24. Six vertices make 6 / 3 = 2 triangles, starting at
    // base 7.
    Transform(6, rwIM3D_HASUV);
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    EXPECT_EQ(Calls(), Concat(SubmitPrologue(rwIM3D_HASUV), {"lockVB 24 6", "unlockVB", "stream 0 vb 24", "flush",
                                                             "draw 4 7 2"}));
    // Vertex 5 as written: x, y, z, colour, u, v.
    const RwUInt8 *v5 = FakeIm3DDevice::Get().vertexData.data() + 5 * 24;
    float f[3];
    RwUInt32 colour;
    float uv[2];
    // Copied out with memcpy because the buffer is plain bytes. The offsets 12 and 16 are those of
    // the colour and of u.
    std::memcpy(f, v5, 12);
    std::memcpy(&colour, v5 + 12, 4);
    std::memcpy(uv, v5 + 16, 8);
    EXPECT_EQ(f[0], 5.0f);
    EXPECT_EQ(f[2], 15.0f);
    // Alpha sits in the top byte, followed by red, green and blue: 5, 10, 20, 30 are 05, 0A, 14,
    // 1E.
    EXPECT_EQ(colour, 0x050A141Eu);
    EXPECT_EQ(uv[0], 2.5f);
    EXPECT_EQ(uv[1], 1.25f);

    // The last number is the primitive count: a line list of 6 has 6 / 2 = 3, a polyline 6 - 1 =
    // 5, a strip 6 - 2 = 4 and a fan of 5 has 5 - 2 = 3.
    const struct
    {
        RwPrimitiveType type;
        RwUInt32 count;
        std::string draw;
    } types[] = {{rwPRIMTYPELINELIST, 6, "draw 2 7 3"},
                 {rwPRIMTYPEPOLYLINE, 6, "draw 3 7 5"},
                 {rwPRIMTYPETRISTRIP, 6, "draw 5 7 4"},
                 {rwPRIMTYPETRIFAN, 5, "draw 6 7 3"}};
    for (const auto &t : types)
    {
        // Without rwIM3D_HASUV the repacked vertex has no u and v, so the stride falls from 24 to
        // 16.
        Transform(t.count, rwIM3D_OPAQUE | rwIM3D_UNCLIPPED);
        ASSERT_TRUE(RwIm3DRenderPrimitive(t.type));
        EXPECT_EQ(Calls(), Concat(SubmitPrologue(rwIM3D_OPAQUE | rwIM3D_UNCLIPPED),
                                  {"lockVB 16 " + std::to_string(t.count), "unlockVB", "stream 0 vb 16", "flush",
                                   t.draw}));
    }
    // The batches above replaced one another without an end between them; a single end closes the
    // last.
    EXPECT_TRUE(RwIm3DEnd());
}

TEST_F(Im3D, IndexedListsShortExpandedLongThroughTheIndexBuffer)
{
    // The highest index used is 9, so these lists need at least 10 vertices to pass the index
    // check.
    RwImVertexIndex indices[16] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0};

    // 7 triangle-list indices are rounded down to 6 and, being few, expanded.
    Transform(10);
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 7));
    EXPECT_EQ(_rwIm3DGetPool()->stash.numIndices, 6);
    // The lock asks for 6 vertices, one for each index, and not for the 10 in the pool. No index
    // buffer is locked and the draw is a plain one.
    EXPECT_EQ(Calls(), Concat(SubmitPrologue(0), {"lockVB 16 6", "unlockVB", "stream 0 vb 16", "flush", "draw 4 7 2"}));
    float x;
    std::memcpy(&x, FakeIm3DDevice::Get().vertexData.data() + 5 * 16, 4);
    EXPECT_EQ(x, 3.0f) << "the sixth expanded vertex is vertex 3";

    // 9 indices over 10 vertices: the index buffer.
    Transform(10);
    // The offset runs on from batch to batch, so it is set to a known value before byte positions
    // are compared. It counts indices, while the lock counts bytes: 9 indices are 18 bytes.
    _rwD3D8Im3DGetState()->indexOffset = 0;
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 9));
    // The indices go over unchanged, counted from the batch's first vertex; the base 7 is given
    // apart, in "indices ib 7". The draw starts at index 0 and makes 9 / 3 = 3 triangles.
    EXPECT_EQ(Calls(), Concat(SubmitPrologue(0), {"lockVB 16 10", "unlockVB", "lockIB 0 18 0x1800", "unlockIB",
                                                  "stream 0 vb 16", "indices ib 7", "flush",
                                                  "drawIndexed 4 0 10 0 3"}));
    EXPECT_EQ(std::memcmp(FakeIm3DDevice::Get().indexData.data(), indices, 18), 0);
    EXPECT_EQ(_rwD3D8Im3DGetState()->indexOffset, 9u);

    // 6 indices over 4 vertices: more indices than vertices also go through the index buffer.
    RwImVertexIndex quad[6] = {0, 1, 2, 2, 1, 3};
    Transform(4);
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, quad, 6));
    // Behind the seven prologue entries come lockVB and unlockVB, so the index lock is two further
    // on. It carries on where the last batch ended: index 9 is byte 18, and 6 indices take 12
    // bytes.
    EXPECT_EQ(Calls()[SubmitPrologue(0).size() + 2], "lockIB 18 12 0x1800");
    EXPECT_EQ(Calls().back(), "drawIndexed 4 0 4 9 2");

    // A line list of 5 indices draws 2 lines.
    Transform(10);
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPELINELIST, indices, 5));
    // The odd fifth index is dropped, leaving 4 / 2 = 2 lines, and the short list is expanded.
    EXPECT_EQ(Calls().back(), "draw 2 7 2");
}

TEST_F(Im3D, IndexBufferWrapsWithADiscardingLock)
{
    RwImVertexIndex indices[6] = {0, 1, 2, 3, 0, 1};
    // The buffer holds 65535 indices. From 65530, six more would reach 65536, so the batch starts
    // over at 0 with flags 0x2800. Five end exactly at 65535 and still fit, at byte 65530 * 2 =
    // 131060.
    const struct
    {
        RwUInt32 count;
        std::string lock;
        RwUInt32 offsetAfter;
    } cases[] = {{6, "lockIB 0 12 0x2800", 6}, {5, "lockIB 131060 10 0x1800", 65535}};
    for (const auto &c : cases)
    {
        // Four vertices are fewer than either index count, which forces the path through the index
        // buffer.
        Transform(4);
        _rwD3D8Im3DGetState()->indexOffset = 65530;
        ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPEPOLYLINE, indices, static_cast<RwInt32>(c.count)));
        EXPECT_EQ(Calls()[SubmitPrologue(0).size() + 2], c.lock) << c.count;
        EXPECT_EQ(_rwD3D8Im3DGetState()->indexOffset, c.offsetAfter) << c.count;
    }
}

TEST_F(Im3D, FailuresFallBackToTheCallersMemory)
{
    RwImVertexIndex indices[12] = {0, 1, 2, 2, 1, 3, 3, 4, 5, 5, 4, 6};
    // Before drawing from the caller's memory the vertex format changes to 0x152, both buffers are
    // unbound and pending state is flushed, because the caller's 36-byte vertices are not the
    // repacked ones.
    const std::vector<std::string> fallbackPrologue = {"vs 0x152", "stream 0 null 0", "indices null 0", "flush"};

    FakeIm3DDevice::Get().failVertexLock = true;
    Transform(6, rwIM3D_HASUV);
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP));
    // The refused lock is logged but has no matching unlock. The strip of 6 gives 4 triangles.
    EXPECT_EQ(Calls(), Concat(Concat(SubmitPrologue(rwIM3D_HASUV), {"lockVB 24 6"}),
                              Concat(fallbackPrologue, {"drawUP 5 4 36"})));

    Transform(8);
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 12));
    // After the vertex lock has failed the index lock is not even tried. The 12 indices make 4
    // triangles over vertices 0 to 7.
    EXPECT_EQ(Calls(), Concat(Concat(SubmitPrologue(0), {"lockVB 16 8"}),
                              Concat(fallbackPrologue, {"drawIndexedUP 4 0 8 4 101 36"})));

    FakeIm3DDevice::Get().failVertexLock = false;
    FakeIm3DDevice::Get().failIndexLock = true;
    Transform(8);
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 12));
    EXPECT_EQ(Calls().back(), "drawIndexedUP 4 0 8 4 101 36");

    FakeIm3DDevice::Get().failIndexLock = false;
    FakeIm3DDevice::Get().failDraw = true;
    Transform(8);
    // Read back instead of assumed, since the check below is about how far this one batch moves
    // the offset.
    const RwUInt32 offset = _rwD3D8Im3DGetState()->indexOffset;
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 12)) << "the node never fails";
    EXPECT_EQ(_rwD3D8Im3DGetState()->indexOffset, offset + 12) << "advanced whether or not the draw succeeded";
    // Searched for in the whole log, because the error is followed by the calls of the fallback.
    EXPECT_NE(std::find(Calls().begin(), Calls().end(),
                        "error IDirect3DDevice8_DrawIndexedPrimitive(_RwD3DDevice, (D3DPRIMITIVETYPE)primitiveType, 0, "
                        "numVerts, IB3DOffset, numPrimitives)"),
              Calls().end());
    EXPECT_EQ(Calls().back(), "drawIndexedUP 4 0 8 4 101 36");
}

TEST_F(Im3D, LongestListsAndTheVertexLimit)
{
    // One vertex more than 65536, the number that 16-bit indices can address.
    std::vector<RwIm3DVertex> many(65537);
    std::vector<RwImVertexIndex> indices(65536);
    for (RwUInt32 i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<RwImVertexIndex>(i);

    // The result is dropped: the call is here so that an older error cannot pass for the one
    // expected below.
    LastError();
    EXPECT_EQ(RwIm3DTransform(many.data(), 65537, nullptr, 0), nullptr);
    EXPECT_EQ(LastError(), E_RX_TOOMANYVERTS);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Pipeline execution failed"));
    // Nothing was transformed before in this test, so a pool still empty shows that the count is
    // refused before anything is stored.
    EXPECT_EQ(_rwIm3DGetPool()->elements, nullptr) << "the pool is left untouched";

    ASSERT_EQ(RwIm3DTransform(many.data(), 65536, nullptr, 0), many.data());
    EXPECT_EQ(_rwIm3DGetPool()->numElements, 65536u);
    FakeIm3DDevice::Get().calls.clear();
    // A polyline of 65536 indices has 65535 lines and is one index too long for the index buffer.
    ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPEPOLYLINE, indices.data(), 65536));
    EXPECT_EQ(Calls().back(), "drawIndexedUP 3 0 65536 65535 101 36") << "more than 65,535 indices: caller's memory";
    EXPECT_TRUE(RwIm3DEnd());
}

TEST_F(Im3D, BadIndicesAndCountsAreRefused)
{
    // The last index lies beyond the 6 vertices, while the first two are valid. The short counts
    // further down thus fail for their count and not for an index.
    RwImVertexIndex indices[6] = {0, 1, 2, 3, 4, 9};
    Transform(6);
    DebugRecorder::Get().Clear();
    EXPECT_FALSE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 6));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "validIndex"));
    // Index 6 is one past the last vertex, and -1 in the next call lies below the first; both ends
    // of the range are checked.
    EXPECT_FALSE(RwIm3DRenderTriangle(0, 1, 6));
    EXPECT_FALSE(RwIm3DRenderLine(-1, 1));
    // An empty log means the indices are checked before the prologue is sent.
    EXPECT_TRUE(Calls().empty()) << "nothing reaches the device";

    const struct
    {
        RwPrimitiveType type;
        RwInt32 count;
    } tooFew[] = {{rwPRIMTYPETRILIST, 2}, {rwPRIMTYPETRISTRIP, 2}, {rwPRIMTYPEPOLYLINE, 1},
                  {rwPRIMTYPELINELIST, 1}, {rwPRIMTYPETRIFAN, 0},  {rwPRIMTYPETRIFAN, -3}};
    for (const auto &t : tooFew)
    {
        LastError();
        EXPECT_FALSE(RwIm3DRenderIndexedPrimitive(t.type, indices, t.count)) << t.type << " " << t.count;
        EXPECT_EQ(LastError(), E_RX_NOVERTS);
    }
    Transform(2);
    EXPECT_FALSE(RwIm3DRenderPrimitive(rwPRIMTYPETRISTRIP)) << "2 vertices make no strip";
    EXPECT_TRUE(Calls().empty());

    for (RwPrimitiveType bad : {rwPRIMTYPEPOINTLIST, static_cast<RwPrimitiveType>(9)})
    {
        EXPECT_FALSE(RwIm3DRenderPrimitive(bad));
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGERROR, "E_RX_INVALIDPRIMTYPE : Unknown primitive type " +
                                                               std::to_string(static_cast<int>(bad))));
    }

    // An empty pool draws nothing and succeeds.
    Transform(0);
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    // The prologue still goes out, but no buffer is locked and no draw follows.
    EXPECT_EQ(Calls(), SubmitPrologue(0));
}

TEST_F(Im3D, AnIndexEqualToTheVertexCountIsRefusedOneLessIsDrawn)
{
    // With 6 vertices the valid indices are 0 to 5, so these two rows stand on either side of the
    // limit.
    const struct
    {
        RwImVertexIndex last;
        bool drawn;
    } cases[] = {{5, true}, {6, false}};
    for (const auto &c : cases)
    {
        RwImVertexIndex indices[6] = {0, 1, 2, 3, 4, c.last};
        Transform(6);
        DebugRecorder::Get().Clear();
        EXPECT_EQ(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 6), c.drawn ? TRUE : FALSE) << c.last;
        EXPECT_EQ(DebugRecorder::Get().Has(rwDEBUGASSERT, "validIndex"), !c.drawn) << c.last;
        EXPECT_EQ(Calls().empty(), !c.drawn) << c.last;
    }
}

TEST_F(Im3D, TrianglesAndLinesOfSingleIndices)
{
    Transform(6);
    // The indices run backwards so that their order can be checked: the first vertex written must
    // be number 5.
    ASSERT_TRUE(RwIm3DRenderTriangle(5, 4, 3));
    EXPECT_EQ(Calls(), Concat(SubmitPrologue(0), {"lockVB 16 3", "unlockVB", "stream 0 vb 16", "flush", "draw 4 7 1"}));
    float x;
    std::memcpy(&x, FakeIm3DDevice::Get().vertexData.data(), 4);
    EXPECT_EQ(x, 5.0f);
    // Rendering leaves the batch active, so the line is drawn from the same pool without another
    // transform.
    FakeIm3DDevice::Get().calls.clear();
    ASSERT_TRUE(RwIm3DRenderLine(1, 2));
    EXPECT_EQ(Calls().back(), "draw 2 7 1");
    EXPECT_EQ(RxHeapGetGlobalHeap()->entriesUsed, 1u) << "the index arrays went back to the heap";
}

TEST_F(Im3D, BatchLifeAndPipelines)
{
    // No batch has been opened yet, and ending one that does not exist reports FALSE.
    EXPECT_FALSE(RwIm3DEnd());
    LastError();
    EXPECT_FALSE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    EXPECT_EQ(LastError(), E_RX_IM3DNOTACTIVE);
    EXPECT_TRUE(DebugRecorder::Get().Has(
        rwDEBUGERROR,
        "E_RX_IM3DNOTACTIVE : Cannot render Im3D primitives outside of a RwIm3dTransform()/RwIm3dEnd() pair"));

    int matrix;  // only its address travels
    Transform(3, 0, reinterpret_cast<RwMatrix *>(&matrix));
    // The batch was opened with flags 0, yet the stash holds 0x18: these bits are added on the way
    // and do not come from the caller.
    EXPECT_EQ(_rwIm3DGetPool()->stash.flags, 0x18u);
    EXPECT_EQ(_rwIm3DGetPool()->stride, 36);
    EXPECT_EQ(_rwD3D8Im3DGetState()->currentPool, _rwIm3DGetPool());
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    EXPECT_EQ(Calls()[1], "world set");
    EXPECT_TRUE(RwIm3DEnd());
    // The first end closed the batch, so a second one and the render after it are refused.
    EXPECT_FALSE(RwIm3DEnd());
    EXPECT_FALSE(RwIm3DRenderTriangle(0, 1, 2));
    EXPECT_EQ(LastError(), E_RX_IM3DNOTACTIVE);

    // Pipelines: one shared default for the five drawable types, none for points.
    RxPipeline *shared = RwIm3DGetRenderPipeline(rwPRIMTYPETRILIST);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->pluginId, 1u);
    EXPECT_EQ(RwIm3DGetRenderPipeline(rwPRIMTYPELINELIST), shared);
    EXPECT_EQ(RwIm3DGetRenderPipeline(rwPRIMTYPEPOINTLIST), nullptr);
    EXPECT_EQ(RwIm3DSetRenderPipeline(shared, static_cast<RwPrimitiveType>(0)), nullptr);
    EXPECT_STREQ(RwIm3DGetTransformPipeline()->nodes[0].nodeDef->name, "ImmInstance.csl");
    EXPECT_STREQ(shared->nodes[0].nodeDef->name, "nodeD3D8SubmitNoLight.csl");

    // A replacement render pipeline is used, and NULL restores the default.
    TestNodeDef custom{"Custom", 0};
    // A pipeline of one node. It has to be unlocked before it can run, and because its node refers
    // to the local definition it must be destroyed before the test returns.
    RxPipeline *mine = NewLocked();
    RxLockedPipeAddFragment(mine, nullptr, &custom.def, nullptr);
    ASSERT_EQ(RxLockedPipeUnlock(mine), mine);
    // The node's body is looked up by its name. It gets the stash as its parameter data; for the
    // fan of 5 vertices drawn without indices the count there is 5, hence "Custom 5".
    TestNodeDef::Behaviours()["Custom"] = [](RxPipelineNode *, const RxPipelineNodeParam *params) {
        const auto *stash = static_cast<const rwIm3DStash *>(params->data);
        TestNodeDef::Trace().push_back("Custom " + std::to_string(stash->numIndices));
        return TRUE;
    };
    EXPECT_EQ(RwIm3DSetRenderPipeline(mine, rwPRIMTYPETRIFAN), mine);
    Transform(5);
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRIFAN));
    EXPECT_EQ(TestNodeDef::Trace(), std::vector<std::string>{"Custom 5"});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(RwIm3DSetRenderPipeline(nullptr, rwPRIMTYPETRIFAN), shared);
    EXPECT_EQ(RwIm3DGetRenderPipeline(rwPRIMTYPETRIFAN), shared);

    EXPECT_EQ(RwIm3DSetTransformPipeline(mine), mine);
    // The same pipeline now serves as the transform, and its node reports failure so that the
    // transform must return null.
    TestNodeDef::Behaviours()["Custom"] = [](RxPipelineNode *, const RxPipelineNodeParam *) { return FALSE; };
    EXPECT_EQ(RwIm3DTransform(verts, 3, nullptr, 0), nullptr) << "a failing transform pipeline";
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "Pipeline execution failed"));
    // Puts the default back before the custom pipeline is destroyed; otherwise the module would
    // keep a pointer to a dead one.
    EXPECT_NE(RwIm3DSetTransformPipeline(nullptr), mine);
    RwIm3DEnd();
    _rxPipelineDestroy(mine);
}

TEST_F(Im3D, WithoutADeviceNothingIsDrawn)
{
    _rwD3D8Im3DSetDevice(nullptr);
    Transform(3);
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    EXPECT_TRUE(Calls().empty());
    RwIm3DEnd();
    // Installed again so that the tear-down can release the index buffer through it.
    _rwD3D8Im3DSetDevice(&gDevice);
}

} // namespace
