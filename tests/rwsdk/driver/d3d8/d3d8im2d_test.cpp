// Im2D drawing on the stand-in device: where the vertices go (the driver's
// own 9,362-vertex buffer or the shared streaming buffers), when the own
// buffer and the 10,000-index buffer wrap, the camera raster's offset added to
// every vertex, when indices are used and when the primitive is expanded, and
// the calls refused because they would read beyond the caller's arrays or the
// buffers.
#include "d3d8_driver_fixture.h"

#include <cstring>
#include <functional>
#include <vector>

#include "d3d8devfuncs.h"
#include "d3d8im2d.h"
#include "d3d8rendst.h"

namespace ostelin::test
{
namespace
{

// Expected lock flags are compared as a whole, not bit by bit. Discard goes with a wrap to the
// start of a buffer: the old contents are given up, so draws still pending keep their data. Append
// is the promise not to touch anything already written, which lets the lock go ahead without
// waiting for those draws.
const DWORD Discard = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
const DWORD Append = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;

// A screen-space vertex where just the position varies. The colour and the unequal u and v are
// there so that a copy which drops or swaps a member shows up in the comparisons.
RwIm2DVertex Vertex(float x, float y)
{
    // Four floats of position, a 32-bit colour and two texture coordinates make 16 + 4 + 8 = 28
    // bytes, the stride used for every byte offset in these tests.
    return RwIm2DVertex{x, y, 0.5f, 1.0f, 0xFF00FF00u, 0.25f, 0.75f};
}

// The helpers read the recorded device calls. In those records a[] holds the numeric arguments in
// order without the interface pointers, and object is the buffer concerned.
class D3D8Im2DTest : public D3D8DriverTest
{
  protected:
    // Switches recording on and drops what was recorded so far. Call it right before the draw
    // under test, or the counts and the first lock will belong to earlier setup.
    void Record()
    {
        D3D8TestRecord(true);
        D3D8TestClearCalls();
    }

    // Im2D reopened: its base index and index offset back at 0.
    static void Reopen()
    {
        // The close has to come first, so that the open starts from nothing and both write
        // positions begin at 0 again.
        _rwD3D8Im2DRenderClose();
        // A failed assertion here returns from this helper alone; the calling test is marked as
        // failed but carries on.
        ASSERT_TRUE(_rwD3D8Im2DRenderOpen());
    }

    // The vertex buffer of the last stream set, and its description.
    static IDirect3DVertexBuffer8 *StreamBuffer()
    {
        // Null when no stream was set since the last Record(), so callers check the result before
        // they use it.
        const auto streams = D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE);
        return streams.empty() ? nullptr
                               : static_cast<IDirect3DVertexBuffer8 *>(const_cast<void *>(streams.back().object));
    }

    // Vertices first..first+count-1 of the buffer last drawn from (read back through a lock).
    static std::vector<RwIm2DVertex> Drawn(IDirect3DVertexBuffer8 *buffer, RwUInt32 first, RwUInt32 count)
    {
        // The vertices start zeroed. A null buffer or a failed lock therefore gives zeros that
        // fail the caller's comparison, not a crash.
        std::vector<RwIm2DVertex> out(count);
        BYTE *data = nullptr;
        // Offset and size of the lock are in bytes, hence the 28. This is a lock of its own, so a
        // test fetches its list of the driver's locks before it calls here.
        if (buffer && SUCCEEDED(buffer->Lock(first * 28, count * 28, &data, D3DLOCK_READONLY)))
        {
            std::memcpy(out.data(), data, count * 28);
            buffer->Unlock();
        }
        return out;
    }
};

// Without hardware transform and lighting and with more than 8 MB of texture memory the driver
// keeps its own buffer of format 0x144; otherwise it streams through the shared buffers.
TEST_F(D3D8Im2DTest, OwnOrSharedVertexBuffer)
{
    // The last two rows differ in texture memory alone and pin down the limit: exactly 8 MB still
    // streams through the shared buffers, so the driver's comparison must be strictly greater.
    const struct
    {
        const char *what;
        D3D8TestProfile profile;
        UINT textureMem;
        bool own;
    } cases[] = {
        {"hardware transform and lighting", D3D8TEST_PROFILE_FULL, 64u << 20, false},
        {"software, 16 MB", D3D8TEST_PROFILE_MINIMAL, 16u << 20, true},
        {"software, exactly 8 MB", D3D8TEST_PROFILE_MINIMAL, 8u << 20, false},
    };
    for (const auto &c : cases)
    {
        D3D8TestUseProfile(c.profile);
        // The memory size has to be in place before Start(), because the choice of buffer is made
        // while the driver opens.
        D3D8TestAdapter0().availableTextureMem = c.textureMem;
        ASSERT_TRUE(Start());
        {
            // The inner scope destroys the camera and its rasters while the engine is still
            // running; Shutdown() follows after it.
            TestCamera scene(64, 64, false);
            ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
            Record();
            RwIm2DVertex line[2] = {Vertex(1, 2), Vertex(3, 4)};
            ASSERT_TRUE(RwIm2DRenderLine(line, 2, 0, 1)) << c.what;
            IDirect3DVertexBuffer8 *buffer = StreamBuffer();
            ASSERT_NE(nullptr, buffer) << c.what;
            D3DVERTEXBUFFER_DESC desc{};
            buffer->GetDesc(&desc);
            // 0x144 is the vertex format of a transformed position, a diffuse colour and one
            // texture coordinate pair. The shared buffers carry format 0 because they hold
            // vertices of different layouts.
            EXPECT_EQ(c.own ? 0x144u : 0u, desc.FVF) << c.what;
            // Both buffers are dynamic (0x200) and write-only (0x8). The own one adds 0x20, do not
            // clip, which suits vertices that are drawn with clipping off.
            EXPECT_EQ(c.own ? 0x228u : 0x208u, desc.Usage) << c.what;
            // Both kinds are 0x40000 = 262,144 bytes. Divided by 28 that is 9,362 whole vertices
            // with 8 bytes left over, which is where the vertex limit comes from.
            EXPECT_EQ(0x40000u, desc.Size) << c.what;
            EXPECT_EQ(28u, D3D8TestCallsOf(D3D8CALL_SETSTREAMSOURCE).back().a[1]) << c.what;
            const auto shaders = D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER);
            ASSERT_FALSE(shaders.empty());
            // In Direct3D 8 a vertex format code is set through SetVertexShader, so the format is
            // expected there whichever buffer is in use.
            EXPECT_EQ(0x144u, shaders.back().a[0]) << c.what;
            // Both start at 1, so a getter that wrote nothing could not pass for a state that is
            // switched off.
            RwUInt32 lighting = 1, clipping = 1;
            RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
            RwD3D8GetRenderState(D3DRS_CLIPPING, &clipping);
            EXPECT_EQ(0u, lighting);
            EXPECT_EQ(0u, clipping);
            const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
            ASSERT_EQ(1u, draws.size());
            // a[1] of DrawPrimitive is the first vertex of the draw. The vertices are read back
            // from there, since a shared buffer need not be written from its start.
            const auto vertices = Drawn(buffer, draws[0].a[1], 2);
            EXPECT_TRUE(std::memcmp(line, vertices.data(), sizeof(line)) == 0) << "copied unchanged";
            RwCameraEndUpdate(scene.camera);
        }
        // The next row changes the adapter, and that takes effect with the next Start(), so the
        // engine must be down by then.
        Shutdown();
    }
}

// With the own buffer a 4-vertex strip discards the buffer and lands at 0 when 9,360 vertices are
// in use (9,360 + 4 > 9,362) and is appended when 9,358 are.
TEST_F(D3D8Im2DTest, OwnBufferWrapsWhenTheDrawDoesNotFit)
{
    D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    ASSERT_TRUE(Start());
    TestCamera scene(320, 240, true);
    std::vector<RwIm2DVertex> many(9362, Vertex(1.0f, 1.0f));
    const struct
    {
        RwInt32 before;
        RwUInt32 start;
        // The second row ends exactly at the limit: 9,358 + 4 = 9,362 still fits. The third shows
        // that a freshly opened buffer is appended to at 0; the position alone does not cause a
        // discard.
        DWORD flags;
    } cases[] = {{9360, 0, Discard}, {9358, 9358, Append}, {0, 0, Append}};
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    for (const auto &c : cases)
    {
        // Without this each row would start where the previous one stopped, and the number of
        // vertices in use would not be the one in the table.
        Reopen();
        if (c.before > 0)
        {
            // One polyline of that many vertices moves the write position in a single draw. It
            // comes before Record(), so its lock and draw are not counted below.
            ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, many.data(), c.before));
        }
        Record();
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, many.data(), 4));
        const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ(c.start, draws[0].a[1]) << c.before;
        // A strip of 4 vertices is 4 - 2 = 2 triangles.
        EXPECT_EQ(2u, draws[0].a[2]);
        const auto locks = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
        ASSERT_EQ(1u, locks.size());
        // Position and size in bytes: at 9,358 the lock covers 262,024 to 262,136, inside the
        // 262,144 of the buffer.
        EXPECT_EQ(c.start * 28, locks[0].a[0]) << c.before;
        EXPECT_EQ(4u * 28, locks[0].a[1]) << c.before;
        EXPECT_EQ(c.flags, locks[0].a[2]) << c.before;
    }
    // A full buffer in one draw fits; one vertex more is refused (below).
    Reopen();
    // The limit is inclusive. This needs the reopened buffer, so that all 9,362 vertices go in
    // from position 0 without a wrap.
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, many.data(), 9362));
    RwCameraEndUpdate(scene.camera);
}

// A camera raster that is a sub-raster at (320, 0): every draw moves its vertices by the offset.
TEST_F(D3D8Im2DTest, SubRasterOffsetMovesTheVertices)
{
    // The two profiles store vertices through different buffers, so the offset has to be applied
    // on both paths.
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        D3D8TestUseProfile(profile);
        ASSERT_TRUE(Start());
        {
            TestCamera scene(640, 480, false);
            RwRaster *parent = RwCameraGetRaster(scene.camera);
            // Created without a size; the sub-raster call below gives it its rectangle, the right
            // half of the parent.
            RwRaster *sub = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA);
            RwRect rect{320, 0, 320, 480};
            ASSERT_NE(nullptr, RwRasterSubRaster(sub, parent, &rect));
            // The sub-raster is set before the begin update, so the whole scene is drawn with it
            // as the camera raster.
            RwCameraSetRaster(scene.camera, sub);
            ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));

            RwIm2DVertex v[4] = {Vertex(0, 0), Vertex(10, 0), Vertex(10, 10), Vertex(0, 10)};
            // 4 vertices for 6 indices is fewer, so the vertices are stored once in their own
            // order and the indices go to the index buffer.
            RwImVertexIndex indexed[6] = {0, 1, 2, 0, 2, 3};
            // 4 vertices for 3 indices is not fewer, so this call is expanded: vertices 2, 1 and 0
            // are copied in that order and no index buffer is needed.
            RwImVertexIndex expanded[3] = {2, 1, 0};
            const struct
            {
                const char *what;
                std::function<RwBool()> draw;
                std::vector<int> picked; // the caller's vertices in the order they were stored
            } cases[] = {
                {"line", [&] { return RwIm2DRenderLine(v, 4, 0, 1); }, {0, 1}},
                {"triangle", [&] { return RwIm2DRenderTriangle(v, 4, 3, 2, 1); }, {3, 2, 1}},
                {"primitive", [&] { return RwIm2DRenderPrimitive(rwPRIMTYPETRIFAN, v, 4); }, {0, 1, 2, 3}},
                {"indexed through the index buffer",
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, 4, indexed, 6); }, {0, 1, 2, 3}},
                {"indexed, expanded",
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, 4, expanded, 3); }, {2, 1, 0}},
            };
            for (const auto &c : cases)
            {
                Record();
                ASSERT_TRUE(c.draw()) << c.what;
                const auto locks = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
                ASSERT_FALSE(locks.empty()) << c.what;
                // The vertex lock comes first even when an index lock follows, so locks[0] gives
                // both the buffer and the first vertex written.
                const RwUInt32 first = locks[0].a[0] / 28;
                auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(const_cast<void *>(locks[0].object));
                const auto stored = Drawn(buffer, first, static_cast<RwUInt32>(c.picked.size()));
                for (size_t i = 0; i < c.picked.size(); i++)
                {
                    // With the sub-raster at x 320, vertex 2 at x 10 must be stored at 330. The y
                    // offset is 0, so y has to come through unchanged like the colour and u.
                    EXPECT_EQ(v[c.picked[i]].x + 320.0f, stored[i].x) << c.what << " vertex " << i;
                    EXPECT_EQ(v[c.picked[i]].y, stored[i].y) << c.what << " vertex " << i;
                    EXPECT_EQ(v[c.picked[i]].emissiveColor, stored[i].emissiveColor) << c.what << " vertex " << i;
                    EXPECT_EQ(v[c.picked[i]].u, stored[i].u) << c.what << " vertex " << i;
                }
            }
            RwCameraEndUpdate(scene.camera);
            // The camera gets its parent raster back before the sub-raster is destroyed, otherwise
            // it would be left pointing at a destroyed raster.
            RwCameraSetRaster(scene.camera, parent);
            RwRasterDestroy(sub);
        }
        Shutdown();
    }
}

// Fewer vertices than indices go through the index buffer, appended until 10,000 indices are
// used, then from its start; the others are drawn as copied vertices.
TEST_F(D3D8Im2DTest, IndexBufferOnlyWhenItSavesVertices)
{
    ASSERT_TRUE(Start());
    TestCamera scene(320, 240, true);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    RwIm2DVertex vertices[6] = {Vertex(0, 0), Vertex(10, 0), Vertex(10, 10),
                                Vertex(0, 10), Vertex(5, 5), Vertex(6, 6)};
    // 9,996 is a multiple of 3 that leaves 4 places free of 10,000. The values cycle through 0, 1,
    // 2, so they are valid for the smallest vertex count used below.
    std::vector<RwImVertexIndex> indices(9996);
    for (size_t i = 0; i < indices.size(); i++)
        indices[i] = static_cast<RwImVertexIndex>(i % 3);
    // The steps build on each other and their order matters. Indices in use run 6, then 9,996
    // after the wrap (6 + 9,996 is over 10,000), then exactly 10,000, then 6 after wrapping again.
    const struct
    {
        const char *what;
        RwInt32 numVertices, numIndices;
        bool throughIndices;
        RwUInt32 lockAt; // bytes into the index buffer
        DWORD flags;
        RwUInt32 primitives;
    } steps[] = {
        {"3 vertices, 6 indices", 3, 6, true, 0, Append, 2},
        {"6 vertices, 6 indices: expanded", 6, 6, false, 0, 0, 2},
        {"9,996 more indices do not fit behind 6: from the start", 3, 9996, true, 0, Discard, 3332},
        {"4 more end exactly at 10,000", 3, 4, true, 9996 * 2, Append, 1},
        {"6 more wrap again", 3, 6, true, 0, Discard, 2},
    };
    // Reopened once, before the loop and not in it: the index position has to carry over from step
    // to step.
    Reopen();
    for (const auto &step : steps)
    {
        Record();
        ASSERT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, vertices, step.numVertices, indices.data(),
                                                 step.numIndices))
            << step.what;
        const auto indexedDraws = D3D8TestCallsOf(D3D8CALL_DRAWINDEXEDPRIMITIVE);
        const auto plainDraws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
        ASSERT_EQ(step.throughIndices ? 1u : 0u, indexedDraws.size()) << step.what;
        ASSERT_EQ(step.throughIndices ? 0u : 1u, plainDraws.size()) << step.what;
        if (!step.throughIndices)
        {
            // Expanded, 6 indices become 6 copied vertices and so 2 triangles. The lock columns of
            // this row are not used.
            EXPECT_EQ(step.primitives, plainDraws[0].a[2]) << step.what;
            continue;
        }
        // The index lock, the base vertex of the vertices just written, the draw from the offset.
        const auto locks = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
        // Exactly two locks, vertices first and indices second; the checks below depend on that
        // order.
        ASSERT_EQ(2u, locks.size()) << step.what;
        const RwUInt32 firstVertex = locks[0].a[0] / 28;
        // Index offsets are in bytes at 2 per index, so the fourth step locks at 9,996 * 2 =
        // 19,992.
        EXPECT_EQ(step.lockAt, locks[1].a[0]) << step.what;
        EXPECT_EQ(static_cast<DWORD>(step.numIndices * 2), locks[1].a[1]) << step.what;
        EXPECT_EQ(step.flags, locks[1].a[2]) << step.what;
        const auto sets = D3D8TestCallsOf(D3D8CALL_SETINDICES);
        ASSERT_FALSE(sets.empty()) << step.what;
        // The caller's indices count from 0, while the vertices lie wherever the buffer had room.
        // The base vertex given to SetIndices closes that gap, so the indices need no rewriting.
        EXPECT_EQ(firstVertex, sets.back().a[0]) << step.what;
        EXPECT_EQ(0u, indexedDraws[0].a[1]) << step.what;
        // The range handed to the device runs from index 0 over the caller's whole vertex count,
        // whatever the indices really use.
        EXPECT_EQ(static_cast<DWORD>(step.numVertices), indexedDraws[0].a[2]) << step.what;
        // The start of the draw is counted in indices, not bytes, hence the division by 2.
        EXPECT_EQ(step.lockAt / 2, indexedDraws[0].a[3]) << step.what;
        EXPECT_EQ(step.primitives, indexedDraws[0].a[4]) << step.what;
    }
    RwCameraEndUpdate(scene.camera);
}

// Primitive types: the Direct3D type and the primitive count of n vertices (or indices).
TEST_F(D3D8Im2DTest, PrimitiveTypesAndCounts)
{
    ASSERT_TRUE(Start());
    TestCamera scene(320, 240, true);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    std::vector<RwIm2DVertex> vertices(8, Vertex(3, 3));
    // Nine indices cover the largest n + 1, the triangle list of 8, and none goes beyond the 3
    // vertices passed with them.
    const RwImVertexIndex indices[9] = {0, 1, 2, 0, 2, 1, 1, 0, 2};
    const struct
    {
        RwPrimitiveType type;
        RwInt32 n;
        // Counts that leave a rest are chosen on purpose: 5 vertices make 2 lines and 8 make 2
        // triangles, the spare vertices being left out.
        DWORD d3dType, count;
    } cases[] = {
        {rwPRIMTYPELINELIST, 5, D3DPT_LINELIST, 2},  {rwPRIMTYPEPOLYLINE, 5, D3DPT_LINESTRIP, 4},
        {rwPRIMTYPETRILIST, 8, D3DPT_TRIANGLELIST, 2}, {rwPRIMTYPETRISTRIP, 5, D3DPT_TRIANGLESTRIP, 3},
        {rwPRIMTYPETRIFAN, 6, D3DPT_TRIANGLEFAN, 4},
    };
    Record();
    for (const auto &c : cases)
    {
        D3D8TestClearCalls();
        ASSERT_TRUE(RwIm2DRenderPrimitive(c.type, vertices.data(), c.n)) << c.type;
        // 3 vertices and n + 1 indices: through the index buffer, counted from the indices.
        ASSERT_TRUE(RwIm2DRenderIndexedPrimitive(c.type, vertices.data(), 3, const_cast<RwImVertexIndex *>(indices),
                                                 c.n + 1))
            << c.type;
        const auto plain = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
        const auto indexed = D3D8TestCallsOf(D3D8CALL_DRAWINDEXEDPRIMITIVE);
        ASSERT_EQ(1u, plain.size());
        ASSERT_EQ(1u, indexed.size());
        EXPECT_EQ(c.d3dType, plain[0].a[0]) << c.type;
        EXPECT_EQ(c.count, plain[0].a[2]) << c.type;
        EXPECT_EQ(c.d3dType, indexed[0].a[0]) << c.type;
        const DWORD n = static_cast<DWORD>(c.n + 1);
        // Indexed by the primitive type itself, whose values run from 1 to 5 in this order; entry
        // 0 is a filler. For the triangle list n is 9 and the count 3, for the fan n is 7 and the
        // count 5.
        const DWORD fromIndices[] = {0, n / 2, n - 1, n / 3, n - 2, n - 2};
        EXPECT_EQ(fromIndices[c.type], indexed[0].a[4]) << c.type;
    }
    RwCameraEndUpdate(scene.camera);
    EXPECT_FLOAT_EQ(0.0f, RwIm2DGetNearScreenZ());
    EXPECT_FLOAT_EQ(1.0f, RwIm2DGetFarScreenZ());
}

// Calls that would read beyond the caller's arrays or the buffers, or that have no camera to draw
// into, are refused after the report: FALSE, nothing locked or drawn, and the next draw starts
// where it would have started anyway.
TEST_F(D3D8Im2DTest, RefusedCallsTouchNothing)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        D3D8TestUseProfile(profile);
        ASSERT_TRUE(Start());
        {
            TestCamera scene(320, 240, true);
            // More vertices than any case passes and, below, as many zero indices as the largest
            // case reads. Those calls are refused for their counts, not for an array that is short
            // or an index that is out of range.
            std::vector<RwIm2DVertex> v(10003, Vertex(1, 1));
            std::vector<RwImVertexIndex> zeros(10002, 0);
            // The first two entries are valid for 6 vertices and the third is not, so passing 2 or
            // 3 indices decides whether an index is at fault.
            RwImVertexIndex bad[3] = {0, 1, 9};
            RwImVertexIndex twoBad[3] = {7, 1, 9};
            // A camera being drawn that has no raster to take the offset from.
            RwCamera *bare = RwCameraCreate();
            // Puts the camera in place directly, without a begin update, and takes it out again,
            // so that the cases after it once more run with no current camera.
            const auto WithBareCamera = [&](const std::function<RwBool()> &call) {
                dgGGlobals.curCamera = bare;
                const RwBool result = call();
                dgGGlobals.curCamera = nullptr;
                return result;
            };
            // Calls with the _rwD3D8 prefix go straight to the driver, so its own checks are
            // tested and not just those of the engine functions in front of it. The cases outside
            // a scene need this too.
            const struct
            {
                const char *what;
                bool inScene;
                std::function<RwBool()> call;
                const char *report; // null: refused without a report
                size_t reports;
            } cases[] = {
                {"line, no camera", false, [&] { return _rwD3D8Im2DRenderLine(v.data(), 6, 0, 1); },
                 "dgGGlobals.curCamera", 1},
                {"triangle, no camera", false, [&] { return _rwD3D8Im2DRenderTriangle(v.data(), 6, 0, 1, 2); },
                 "dgGGlobals.curCamera", 1},
                {"indexed, no camera", false,
                 [&] { return _rwD3D8Im2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v.data(), 6, bad, 2); },
                 "dgGGlobals.curCamera", 1},
                {"primitive, camera without a raster", false,
                 [&] { return WithBareCamera([&] { return _rwD3D8Im2DRenderPrimitive(rwPRIMTYPETRILIST, v.data(), 3); }); },
                 "raster", 1},
                {"line, camera without a raster", false,
                 [&] { return WithBareCamera([&] { return _rwD3D8Im2DRenderLine(v.data(), 6, 0, 1); }); }, "raster", 1},
                {"line, vertex beyond", true, [&] { return RwIm2DRenderLine(v.data(), 6, 0, 6); },
                 "vert2 < numVertices", 1},
                {"line at the driver, negative vertex", true,
                 [&] { return _rwD3D8Im2DRenderLine(v.data(), 6, -1, 1); }, "vert < numVertices", 1},
                {"triangle at the driver, vertex beyond", true,
                 [&] { return _rwD3D8Im2DRenderTriangle(v.data(), 6, 0, 1, 7); }, "vert < numVertices", 1},
                {"triangle without vertices", true,
                 [&] { return _rwD3D8Im2DRenderTriangle(nullptr, 6, 0, 1, 2); }, "verts", 1},
                {"primitive of no vertices", true,
                 [&] { return RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, v.data(), 0); }, "numVertices", 1},
                {"primitive of an unknown type", true,
                 [&] { return RwIm2DRenderPrimitive(static_cast<RwPrimitiveType>(6), v.data(), 3); }, "FALSE", 1},
                {"primitive of type 0", true,
                 [&] { return RwIm2DRenderPrimitive(static_cast<RwPrimitiveType>(0), v.data(), 3); }, "FALSE", 1},
                {"strip of two", true, [&] { return RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v.data(), 2); },
                 "numVerts > 2", 1},
                {"polyline of one", true, [&] { return RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, v.data(), 1); },
                 "numVerts > 1", 1},
                {"9,363 vertices", true, [&] { return RwIm2DRenderPrimitive(rwPRIMTYPEPOLYLINE, v.data(), 9363); },
                 "numVertices <= BUFFER_MAX_VERTEX", 1},
                {"expanded to 9,363 vertices", true,
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPEPOLYLINE, v.data(), 9363, zeros.data(), 9363); },
                 "numVertices <= BUFFER_MAX_VERTEX", 1},
                {"9,363 indexed vertices", true,
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPEPOLYLINE, v.data(), 9363, zeros.data(), 9999); },
                 "numVertices <= BUFFER_MAX_VERTEX", 1},
                {"10,002 indices", true,
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v.data(), 3, zeros.data(), 10002); },
                 nullptr, 0},
                {"an index beyond the vertices", true,
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v.data(), 6, bad, 3); }, "validIndex",
                 1},
                {"two indices beyond: one report each", true,
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v.data(), 6, twoBad, 3); },
                 "validIndex", 2},
                {"an index beyond, at the driver", true,
                 [&] { return _rwD3D8Im2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v.data(), 6, bad, 3); },
                 "validIndex", 1},
                {"too few indices", true,
                 [&] { return RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRISTRIP, v.data(), 6, bad, 2); },
                 "numIndices > 2", 1},
            };
            RwIm2DVertex line[2] = {Vertex(0, 0), Vertex(4, 0)};
            for (const auto &c : cases)
            {
                if (c.inScene)
                {
                    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera)) << c.what;
                }
                // Where the next draw starts before the refused call...
                Record();
                // Outside a scene this call is expected to fail, so its result is ignored there.
                // Whatever it reports is cleared below, before the case itself runs.
                ASSERT_TRUE(RwIm2DRenderLine(line, 2, 0, 1) || !c.inScene) << c.what;
                // Copied before the calls are cleared; it is compared with the lock made after the
                // refused call.
                const auto before = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
                D3D8TestClearCalls();
                DebugRecorder::Get().Clear();
                EXPECT_FALSE(c.call()) << c.what;
                EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_LOCKBUFFER)) << c.what;
                EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE)) << c.what;
                EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_DRAWINDEXEDPRIMITIVE)) << c.what;
                // The count is exact, so a check that reports twice fails here as well as one that
                // says nothing.
                EXPECT_EQ(c.reports, DebugRecorder::Get().Count(rwDEBUGASSERT)) << c.what;
                if (c.report)
                {
                    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, c.report)) << c.what;
                }
                // ...and after it: right behind the line drawn before.
                if (c.inScene)
                {
                    ASSERT_TRUE(RwIm2DRenderLine(line, 2, 0, 1)) << c.what;
                    const auto after = D3D8TestCallsOf(D3D8CALL_LOCKBUFFER);
                    ASSERT_EQ(1u, before.size()) << c.what;
                    ASSERT_EQ(1u, after.size()) << c.what;
                    // Just the first line's 2 vertices, 56 bytes, may lie between the two locks.
                    // Any more would mean that the refused call had moved the write position.
                    EXPECT_EQ(before[0].a[0] + 2 * 28, after[0].a[0]) << c.what;
                    RwCameraEndUpdate(scene.camera);
                }
            }
            RwCameraDestroy(bare);
        }
        Shutdown();
    }
}

// A draw the device refuses still uses up its vertices; a lock that fails draws nothing.
TEST_F(D3D8Im2DTest, FailedDrawsAndLocks)
{
    D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    ASSERT_TRUE(Start());
    TestCamera scene(320, 240, true);
    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.camera));
    // Starts the write position at 0, which the start vertices checked at the end rely on.
    Reopen();
    RwIm2DVertex v[3] = {Vertex(0, 0), Vertex(4, 0), Vertex(4, 4)};
    Record();
    // The first triangle is written to 0..2 and its draw fails. The second fails at the lock and
    // moves nothing, so the third lands at 3.
    D3D8TestFailNext(D3D8TEST_FAIL_DRAW, D3DERR_INVALIDCALL);
    EXPECT_FALSE(RwIm2DRenderTriangle(v, 3, 0, 1, 2));
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    EXPECT_FALSE(RwIm2DRenderTriangle(v, 3, 0, 1, 2));
    EXPECT_TRUE(RwIm2DRenderTriangle(v, 3, 0, 1, 2));
    const auto draws = D3D8TestCallsOf(D3D8CALL_DRAWPRIMITIVE);
    // The refused draw is recorded like the successful one, which makes two.
    ASSERT_EQ(2u, draws.size()) << "the failed lock draws nothing";
    EXPECT_EQ(0u, draws[0].a[1]);
    EXPECT_EQ(3u, draws[1].a[1]) << "the refused draw used its 3 vertices";
    RwCameraEndUpdate(scene.camera);
}

// An index buffer that cannot be made closes Im2D again (the own vertex buffer too) and fails.
TEST_F(D3D8Im2DTest, OpenFailsWithoutTheIndexBuffer)
{
    D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    ASSERT_TRUE(Start());
    _rwD3D8Im2DRenderClose();
    // Counted after the close, so the baseline holds neither of the two Im2D buffers.
    const int defaultPool = D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT);
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 1); // the vertex buffer is made
    EXPECT_FALSE(_rwD3D8Im2DRenderOpen());
    // Back at the baseline: the vertex buffer that had already been made was released again.
    EXPECT_EQ(defaultPool, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
    // The failed open must leave a state from which a later open works. This also leaves Im2D open
    // again, as Start() had left it.
    ASSERT_TRUE(_rwD3D8Im2DRenderOpen());
    EXPECT_EQ(defaultPool + 2, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
}

} // namespace
} // namespace ostelin::test
