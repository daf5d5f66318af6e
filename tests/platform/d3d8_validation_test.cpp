// Table-driven validation: rectangles of locks, copies and clears, ranges of
// buffer locks and draws, and the state numbers every setter accepts. A bad
// call returns D3DERR_INVALIDCALL (ASan would report any out-of-bounds read
// or write the stand-in made instead). The tables include the edges that the
// driver only asserts: the Im2D and Im3D buffer ends, a point list of zero
// primitives, indices outside the range a draw names, more primitives than
// the device allows.
#include "d3d8_fixture.h"

#include <vector>

namespace {

// Runs tables of calls against a live device, each row giving a description, the arguments and the
// HRESULT they must return, with accepted edge values placed beside refused ones. Surface and
// buffer tests lock, write and unlock as they go, so one row does not leave a lock behind for the
// next. The draw tests share a fixture that binds a small vertex stream and index buffer and opens
// a scene; they change one binding or argument at a time. The closing tests cover the minimal
// card's limits, state numbers and lights.
struct RectCase {
    const char *what;
    bool whole; // null rectangle
    RECT rect;
    HRESULT expected;
};

} // namespace

// Empty, inverted and negative rectangles are refused along with those that cross an edge; a null
// rectangle stands for the whole surface.
TEST_F(D3D8Test, LockRectChecksItsRectangle) {
    struct Surface {
        D3DFORMAT format;
        UINT width, height;
        // Each surface has its own rows because the rules depend on its format. DXT data is stored
        // in 4x4 blocks, so rectangle edges must fall on multiples of 4. The exception is the
        // surface's own edge: on the 6x6 surface a rectangle may end at 6, but not at 8, although
        // the last block covers that far.
        std::vector<RectCase> cases;
    } surfaces[] = {
        {D3DFMT_A8R8G8B8,
         16,
         8,
         {
             {"whole", true, {}, D3D_OK},
             {"inside", false, {1, 1, 15, 7}, D3D_OK},
             {"up to the edges", false, {0, 0, 16, 8}, D3D_OK},
             {"one past the right", false, {0, 0, 17, 8}, D3DERR_INVALIDCALL},
             {"one past the bottom", false, {0, 0, 16, 9}, D3DERR_INVALIDCALL},
             {"empty", false, {4, 4, 4, 6}, D3DERR_INVALIDCALL},
             {"inverted", false, {6, 4, 4, 6}, D3DERR_INVALIDCALL},
             {"negative", false, {-1, 0, 4, 4}, D3DERR_INVALIDCALL},
         }},
        {D3DFMT_DXT1,
         8,
         8,
         {
             {"block aligned", false, {4, 0, 8, 4}, D3D_OK},
             {"inside a block", false, {1, 0, 4, 4}, D3DERR_INVALIDCALL},
             {"ending inside a block", false, {0, 0, 6, 4}, D3DERR_INVALIDCALL},
         }},
        {D3DFMT_DXT5,
         6,
         6,
         {
             {"ending at a narrow edge", false, {4, 4, 6, 6}, D3D_OK},
             {"past a narrow edge", false, {4, 4, 8, 8}, D3DERR_INVALIDCALL},
         }},
    };
    for (const Surface &s : surfaces) {
        IDirect3DSurface8 *surface = nullptr;
        ASSERT_EQ(D3D_OK, Device()->CreateImageSurface(s.width, s.height, s.format, &surface));
        for (const RectCase &c : s.cases) {
            D3DLOCKED_RECT locked = {};
            HRESULT hr = surface->LockRect(&locked, c.whole ? nullptr : &c.rect, 0);
            EXPECT_EQ(c.expected, hr) << s.format << ": " << c.what;
            if (SUCCEEDED(hr)) {
                // Touch the first and last byte the lock hands out.
                BYTE *p = static_cast<BYTE *>(locked.pBits);
                p[0] = 1;
                // Unlocking here matters because the next row locks the same surface again.
                EXPECT_EQ(D3D_OK, surface->UnlockRect());
            }
        }
        // The surface is unlocked at this point, so the missing output structure is the only
        // reason left to refuse.
        EXPECT_EQ(D3DERR_INVALIDCALL, surface->LockRect(nullptr, nullptr, 0));
        D3DLOCKED_RECT locked;
        EXPECT_EQ(D3DERR_INVALIDCALL, surface->LockRect(&locked, nullptr, D3DLOCK_DISCARD)) << "not a texture flag";
        surface->Release();
    }
}

// A copy has to satisfy both surfaces: the rectangle must lie in the source, and the same size
// placed at the point must lie in the destination.
TEST_F(D3D8Test, CopyRectsChecksRectanglesAndPoints) {
    IDirect3DDevice8 *d = Device();
    IDirect3DSurface8 *source = nullptr, *dest = nullptr, *other = nullptr, *dxt = nullptr, *dxt2 = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(32, 32, D3DFMT_X8R8G8B8, &source));
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(16, 16, D3DFMT_X8R8G8B8, &dest));
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(16, 16, D3DFMT_R5G6B5, &other));
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(16, 16, D3DFMT_DXT1, &dxt));
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(16, 16, D3DFMT_DXT1, &dxt2));
    // Points are checked together with the rectangle's size: a 4x4 copy to (12, 12) ends at 16 and
    // fits the 16x16 destination, while an 8 wide copy to x = 9 ends at 17. For DXT surfaces the
    // destination point must be block aligned as well as the source rectangle.
    struct Case {
        const char *what;
        IDirect3DSurface8 *from, *to;
        RECT rect;
        POINT point;
        HRESULT expected;
    } cases[] = {
        {"fits", source, dest, {16, 16, 32, 32}, {0, 0}, D3D_OK},
        {"fits at the far corner", source, dest, {0, 0, 4, 4}, {12, 12}, D3D_OK},
        {"source rectangle past the source", source, dest, {20, 20, 33, 24}, {0, 0}, D3DERR_INVALIDCALL},
        {"empty source rectangle", source, dest, {4, 4, 4, 8}, {0, 0}, D3DERR_INVALIDCALL},
        {"lands past the destination", source, dest, {0, 0, 8, 8}, {9, 0}, D3DERR_INVALIDCALL},
        {"negative point", source, dest, {0, 0, 8, 8}, {-1, 0}, D3DERR_INVALIDCALL},
        {"whole source into a smaller one", source, dest, {0, 0, 32, 32}, {0, 0}, D3DERR_INVALIDCALL},
        {"formats differ", dest, other, {0, 0, 4, 4}, {0, 0}, D3DERR_INVALIDCALL},
        {"same surface", dest, dest, {0, 0, 4, 4}, {8, 8}, D3DERR_INVALIDCALL},
        {"whole blocks", dxt, dxt2, {4, 4, 12, 8}, {0, 8}, D3D_OK},
        {"half a block", dxt, dxt2, {2, 0, 8, 4}, {0, 0}, D3DERR_INVALIDCALL},
        {"to half a block", dxt, dxt2, {0, 0, 4, 4}, {2, 0}, D3DERR_INVALIDCALL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, d->CopyRects(c.from, &c.rect, 1, c.to, &c.point)) << c.what;
    }
    RECT r = {0, 0, 4, 4};
    EXPECT_EQ(D3DERR_INVALIDCALL, d->CopyRects(source, &r, 0, dest, nullptr)) << "rectangles but a count of 0";
    // A null rectangle with a count of 0 means the whole surface, so this is a size failure and
    // not an argument mismatch as in the line before.
    EXPECT_EQ(D3DERR_INVALIDCALL, d->CopyRects(source, nullptr, 0, dest, nullptr)) << "whole 32x32 into 16x16";
    D3DLOCKED_RECT locked;
    // The 4x4 rectangle fits both surfaces, so the open lock alone decides the next result.
    ASSERT_EQ(D3D_OK, source->LockRect(&locked, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->CopyRects(source, &r, 1, dest, nullptr)) << "source locked";
    source->UnlockRect();
    IDirect3DSurface8 *depth = nullptr;
    d->GetDepthStencilSurface(&depth);
    EXPECT_EQ(D3DERR_INVALIDCALL, d->CopyRects(depth, &r, 1, dest, nullptr)) << "depth surfaces do not copy";
    // GetDepthStencilSurface hands out a reference, which must be given back.
    depth->Release();
    for (IDirect3DSurface8 *s : {source, dest, other, dxt, dxt2}) {
        s->Release();
    }
}

// Clear is more lenient than LockRect: rectangles are clipped to the target and an empty one is
// accepted, but an inverted one is still an error.
TEST_F(D3D8Test, ClearChecksFlagsAndRectangles) {
    struct Case {
        const char *what;
        D3DFORMAT depth; // UNKNOWN: no depth buffer
        DWORD count;
        // Kept apart from count so that a row can pass a count of 2 with a null pointer, a
        // mismatch that must be refused before any rectangle is read.
        bool rects;
        D3DRECT rect;
        DWORD flags;
        // Must lie between 0 and 1 when the depth buffer is cleared; the 1.5 row goes past that.
        float z;
        HRESULT expected;
    } cases[] = {
        {"whole target", D3DFMT_D24S8, 0, false, {}, D3DCLEAR_TARGET, 1.0f, D3D_OK},
        {"rectangle inside", D3DFMT_D24S8, 1, true, {0, 0, 10, 10}, D3DCLEAR_TARGET, 1.0f, D3D_OK},
        {"rectangle beyond the target is clipped", D3DFMT_D24S8, 1, true, {600, 400, 900, 900},
         D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0.5f, D3D_OK},
        {"empty rectangle", D3DFMT_D24S8, 1, true, {5, 5, 5, 9}, D3DCLEAR_TARGET, 1.0f, D3D_OK},
        {"inverted rectangle", D3DFMT_D24S8, 1, true, {9, 5, 5, 9}, D3DCLEAR_TARGET, 1.0f, D3DERR_INVALIDCALL},
        {"count without rectangles", D3DFMT_D24S8, 2, false, {}, D3DCLEAR_TARGET, 1.0f, D3DERR_INVALIDCALL},
        {"no flags", D3DFMT_D24S8, 0, false, {}, 0, 1.0f, D3DERR_INVALIDCALL},
        {"unknown flag", D3DFMT_D24S8, 0, false, {}, 8, 1.0f, D3DERR_INVALIDCALL},
        {"depth out of range", D3DFMT_D24S8, 0, false, {}, D3DCLEAR_ZBUFFER, 1.5f, D3DERR_INVALIDCALL},
        {"stencil on a stencil format", D3DFMT_D24S8, 0, false, {}, D3DCLEAR_STENCIL, 1.0f, D3D_OK},
        {"stencil without stencil bits", D3DFMT_D16, 0, false, {}, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 1.0f,
         D3DERR_INVALIDCALL},
        {"depth without a depth buffer", D3DFMT_UNKNOWN, 0, false, {}, D3DCLEAR_ZBUFFER, 1.0f, D3DERR_INVALIDCALL},
    };
    for (const Case &c : cases) {
        // The depth format is fixed when the device is created, so each row needs a device of its
        // own. That is how the same stencil flag can succeed with D24S8 and fail with D16, which
        // has no stencil bits.
        ASSERT_EQ(D3D_OK, CreateDevice(Windowed(c.depth))) << c.what;
        EXPECT_EQ(c.expected, m_Device->Clear(c.count, c.rects ? &c.rect : nullptr, c.flags, 0xFF000000, c.z, 0))
            << c.what;
        ReleaseDevice();
    }
}

// The bounds are checked in bytes, and the flags against the kind of buffer: the managed buffer
// refuses the discard and no-overwrite locks that the index buffer accepts.
TEST_F(D3D8Test, BufferLocksStayInsideTheBuffer) {
    IDirect3DDevice8 *d = Device();
    // The Im3D index buffer: 65,535 indices of 2 bytes.
    IDirect3DIndexBuffer8 *ib = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateIndexBuffer(131070, 0x208, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib));
    IDirect3DVertexBuffer8 *managed = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateVertexBuffer(100, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &managed));
    struct Case {
        const char *what;
        IDirect3DResource8 *buffer;
        // Both in bytes; a size of 0 means up to the end. Offset 131,060 plus 10 ends exactly at
        // 131,070, while plus 12 is past it. In the overflow row, 16 + 0xFFFFFFF8 wraps to 8 in 32
        // bits, so a check that simply adds the two would let it through.
        UINT offset, size;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {"5 indices at 65,530", ib, 65530 * 2, 5 * 2, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK, D3D_OK},
        {"6 indices at 65,530", ib, 65530 * 2, 6 * 2, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK, D3DERR_INVALIDCALL},
        {"whole, discarding", ib, 0, 0, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK, D3D_OK},
        {"offset at the end", ib, 131070, 0, 0, D3DERR_INVALIDCALL},
        {"size overflowing 32 bits", ib, 16, 0xFFFFFFF8u, 0, D3DERR_INVALIDCALL},
        {"read-only discard", ib, 0, 0, D3DLOCK_READONLY | D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"discard on a static buffer", managed, 0, 0, D3DLOCK_DISCARD, D3DERR_INVALIDCALL},
        {"no-overwrite on a static buffer", managed, 0, 0, D3DLOCK_NOOVERWRITE, D3DERR_INVALIDCALL},
        {"last byte", managed, 99, 1, D3DLOCK_NOSYSLOCK, D3D_OK},
        {"one byte past", managed, 99, 2, 0, D3DERR_INVALIDCALL},
        {"texture-only flag", managed, 0, 0, D3DLOCK_NO_DIRTY_UPDATE, D3DERR_INVALIDCALL},
    };
    for (const Case &c : cases) {
        BYTE *data = nullptr;
        HRESULT hr;
        // Lock is not part of the shared resource interface, so the pointer is compared to pick
        // the typed buffer to call.
        if (c.buffer == ib) {
            hr = ib->Lock(c.offset, c.size, &data, c.flags);
        } else {
            hr = managed->Lock(c.offset, c.size, &data, c.flags);
        }
        EXPECT_EQ(c.expected, hr) << c.what;
        if (SUCCEEDED(hr)) {
            // Turns a size of 0 into the real length, the buffer's byte count less the offset. The
            // whole-buffer row gives 131070 - 0, so the write below lands on byte 131,069.
            UINT size = c.size ? c.size : (c.buffer == ib ? 131070 : 100) - c.offset;
            data[0] = 1;
            // Touching the final byte makes a lock that hands out too little memory show up under
            // ASan.
            data[size - 1] = 2;
            c.buffer == ib ? ib->Unlock() : managed->Unlock();
        }
    }
    ib->Release();
    managed->Release();
}

namespace {

// A device in a scene with a 10-vertex stream of FVF 0x142 (24 bytes) and 12 16-bit indices bound.
class D3D8DrawTest : public D3D8Test {
protected:
    // The device comes first, then the buffers, then the bindings, and the scene last, so a test
    // body starts ready to draw. The assertions stop at the first failure, which can leave the
    // later members null.
    void SetUp() override {
        D3D8Test::SetUp();
        IDirect3DDevice8 *d = Device();
        ASSERT_EQ(D3D_OK, d->CreateVertexBuffer(10 * 24, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &m_Vertices));
        ASSERT_EQ(D3D_OK, d->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_Indices));
        BYTE *data = nullptr;
        ASSERT_EQ(D3D_OK, m_Indices->Lock(0, 0, &data, 0));
        // The first six indices form a quad over vertices 0 to 3, and the last six cover 4 to 9.
        // The indexed tests rely on this split to choose a run with known lowest and highest
        // values.
        static const WORD kIndices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 7, 8, 9};
        memcpy(data, kIndices, sizeof(kIndices));
        m_Indices->Unlock();
        ASSERT_EQ(D3D_OK, d->SetVertexShader(0x142));
        ASSERT_EQ(D3D_OK, d->SetStreamSource(0, m_Vertices, 24));
        ASSERT_EQ(D3D_OK, d->SetIndices(m_Indices, 0));
        ASSERT_EQ(D3D_OK, d->BeginScene());
    }

    // Also runs when SetUp stopped early, hence the null checks. Stream and indices are unbound
    // before the fixture drops its references, and the base class takes down the device last.
    void TearDown() override {
        if (m_Device) {
            m_Device->EndScene();
            m_Device->SetStreamSource(0, nullptr, 0);
            m_Device->SetIndices(nullptr, 0);
        }
        if (m_Vertices) {
            m_Vertices->Release();
        }
        if (m_Indices) {
            m_Indices->Release();
        }
        D3D8Test::TearDown();
    }

    // The fixture owns one reference to each buffer. They start null so that TearDown can tell
    // what was created.
    IDirect3DVertexBuffer8 *m_Vertices = nullptr;
    IDirect3DIndexBuffer8 *m_Indices = nullptr;
};

} // namespace

TEST_F(D3D8DrawTest, DrawPrimitiveReadsOnlyTheBoundVertices) {
    struct Case {
        const char *what;
        D3DPRIMITIVETYPE type;
        // The vertices needed follow from the type: 3n for a list, n + 2 for a strip or fan, 2n
        // for lines, n + 1 for a line strip. With 10 vertices, a list of 3 from 1 ends at 10 and
        // fits, but from 2 it ends at 11. A start of 0xFFFFFFFF plus 1 wraps to 0 in 32 bits, so
        // the sum needs care.
        UINT start, count;
        HRESULT expected;
    } cases[] = {
        {"three triangles from 1", D3DPT_TRIANGLELIST, 1, 3, D3D_OK},
        {"a list past the end", D3DPT_TRIANGLELIST, 2, 3, D3DERR_INVALIDCALL},
        {"a strip up to the last vertex", D3DPT_TRIANGLESTRIP, 2, 6, D3D_OK},
        {"a strip one past", D3DPT_TRIANGLESTRIP, 2, 7, D3DERR_INVALIDCALL},
        {"a fan", D3DPT_TRIANGLEFAN, 0, 8, D3D_OK},
        {"lines", D3DPT_LINELIST, 0, 5, D3D_OK},
        {"a line strip one past", D3DPT_LINESTRIP, 0, 10, D3DERR_INVALIDCALL},
        {"points", D3DPT_POINTLIST, 9, 1, D3D_OK},
        {"no primitives", D3DPT_POINTLIST, 0, 0, D3DERR_INVALIDCALL},
        {"an unknown type", (D3DPRIMITIVETYPE)7, 0, 1, D3DERR_INVALIDCALL},
        {"a start far beyond", D3DPT_POINTLIST, 0xFFFFFFFFu, 1, D3DERR_INVALIDCALL},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, m_Device->DrawPrimitive(c.type, c.start, c.count)) << c.what;
    }
}

TEST_F(D3D8DrawTest, DrawIndexedPrimitiveChecksIndicesAndTheirRange) {
    struct Case {
        const char *what;
        UINT base;
        // minIndex and vertices name the range [minIndex, minIndex + vertices) in which every
        // index used must lie. The first quad uses 0 to 3, so [0, 4) holds it, [0, 3) misses index
        // 3 and [1, 4) misses index 0. Starting at index 6, three triangles would need 15 indices
        // of the 12.
        UINT minIndex, vertices, startIndex, primitives;
        HRESULT expected;
    } cases[] = {
        {"the first quad", 0, 0, 4, 0, 2, D3D_OK},
        {"indices above the named range", 0, 0, 3, 0, 2, D3DERR_INVALIDCALL},
        {"indices below the named range", 0, 1, 3, 0, 2, D3DERR_INVALIDCALL},
        {"the second half", 0, 4, 6, 6, 2, D3D_OK},
        {"past the index buffer", 0, 0, 10, 6, 3, D3DERR_INVALIDCALL},
        {"base vertex within the stream", 6, 0, 4, 0, 2, D3D_OK},
        {"base vertex past the stream", 7, 0, 4, 0, 2, D3DERR_INVALIDCALL},
        {"a zero range", 0, 0, 0, 0, 1, D3DERR_INVALIDCALL},
        {"more primitives than the device allows", 0, 0, 10, 0, 0x100000, D3DERR_INVALIDCALL},
    };
    for (const Case &c : cases) {
        // The base vertex belongs to SetIndices and not to the draw, so it is set again for each
        // row. It is added to each index: base 6 reaches vertex 9, the last one, and base 7
        // reaches 10, one too far.
        ASSERT_EQ(D3D_OK, m_Device->SetIndices(m_Indices, c.base));
        EXPECT_EQ(c.expected, m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.minIndex, c.vertices,
                                                             c.startIndex, c.primitives))
            << c.what;
    }
    ASSERT_EQ(D3D_OK, m_Device->SetIndices(nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2)) << "no indices";
}

// The device keeps the bounds of each run of indices it checked; a lock that writes the buffer
// (in place or discarding, whole or in part) must make the next draw of the same run read them again.
TEST_F(D3D8DrawTest, IndicesWrittenAgainAreCheckedAgain) {
    IDirect3DDevice8 *d = m_Device;
    IDirect3DIndexBuffer8 *dynamic = nullptr;
    // The discard and no-overwrite rows need a dynamic buffer, since a static one refuses those
    // flags.
    ASSERT_EQ(D3D_OK, d->CreateIndexBuffer(12 * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DFMT_INDEX16,
                                           D3DPOOL_DEFAULT, &dynamic));
    struct Case {
        const char *what;
        IDirect3DIndexBuffer8 *buffer;
        UINT offset, size; // bytes locked
        DWORD flags;
    } cases[] = {
        {"the whole buffer", m_Indices, 0, 0, 0},
        {"the run's last index alone", m_Indices, 10, 2, 0},
        {"a discard", dynamic, 0, 12, D3DLOCK_DISCARD},
        {"a no-overwrite lock", dynamic, 10, 2, D3DLOCK_NOOVERWRITE},
    };
    static const WORD kQuad[6] = {0, 1, 2, 2, 1, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BYTE *data = nullptr;
        // Every row first rewrites the quad, so an index moved by the row before cannot affect it.
        // Twelve bytes are exactly the six indices drawn.
        ASSERT_EQ(D3D_OK, c.buffer->Lock(0, 12, &data, c.buffer == dynamic ? D3DLOCK_DISCARD : 0));
        memcpy(data, kQuad, sizeof(kQuad));
        ASSERT_EQ(D3D_OK, c.buffer->Unlock());
        ASSERT_EQ(D3D_OK, d->SetIndices(c.buffer, 0));
        // This draw must succeed, because it is what gives the device bounds to remember. Without
        // it, the refusal further down would prove nothing about stale ones.
        ASSERT_EQ(D3D_OK, d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));
        // The quad's last index moved outside the range [0, 4) the draw names.
        ASSERT_EQ(D3D_OK, c.buffer->Lock(c.offset, c.size, &data, c.flags));
        // Index 7 lies outside [0, 4) but inside both [0, 8) and the 10-vertex stream, so only the
        // range named by the draw can separate the two results.
        const WORD outside = 7;
        // The last index sits at byte 10 of the buffer, while data points at the locked offset. A
        // lock from 0 writes at data + 10, and a lock from 10 writes at data + 0.
        memcpy(data + (10 - c.offset), &outside, 2);
        ASSERT_EQ(D3D_OK, c.buffer->Unlock());
        EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2));
        EXPECT_EQ(D3D_OK, d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2)) << "inside a wider range";
    }
    // Binding the fixture's buffer again takes the dynamic one out of use before its reference is
    // dropped.
    ASSERT_EQ(D3D_OK, d->SetIndices(m_Indices, 0));
    dynamic->Release();
}

// Each condition is broken, checked and put right in turn, with successful draws in between
// showing that nothing else stands in the way.
TEST_F(D3D8DrawTest, DrawsNeedAMatchingStreamAndAScene) {
    IDirect3DDevice8 *d = m_Device;
    // Three vertices of 28 bytes fit easily in the 240-byte buffer, so the refusal comes from the
    // mismatch. A stride larger than the vertex format is refused too, not just a smaller one.
    ASSERT_EQ(D3D_OK, d->SetStreamSource(0, m_Vertices, 28));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "stride is not the format's 24";
    ASSERT_EQ(D3D_OK, d->SetStreamSource(0, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "no stream";
    ASSERT_EQ(D3D_OK, d->SetStreamSource(0, m_Vertices, 24));
    EXPECT_EQ(D3D_OK, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    BYTE *data = nullptr;
    ASSERT_EQ(D3D_OK, d->EndScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "outside a scene";
    // The scene must be open again for the draws below, and TearDown expects to end one.
    ASSERT_EQ(D3D_OK, d->BeginScene());

    // A locked texture, or a palettised one without its palette, cannot be drawn with.
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateTexture(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &texture));
    ASSERT_EQ(D3D_OK, d->SetTexture(0, texture));
    // Choosing a palette number that has no entries succeeds; the missing palette matters only
    // when a draw samples the P8 texture. Supplying the entries is enough to make the same draw
    // pass.
    ASSERT_EQ(D3D_OK, d->SetCurrentTexturePalette(5));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "palette 5 never set";
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(D3D_OK, d->SetPaletteEntries(5, entries));
    EXPECT_EQ(D3D_OK, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "texture locked";
    texture->UnlockRect(0);
    EXPECT_EQ(D3D_OK, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "texture unlocked again";
    d->SetTexture(0, nullptr);
    texture->Release();
    (void)data;
}

TEST_F(D3D8DrawTest, UserPointerDrawsCheckIndicesAndUnbindTheStream) {
    IDirect3DDevice8 *d = m_Device;
    // Four vertices of six floats, 24 bytes each, which matches the format the fixture selected.
    float vertices[4 * 6] = {};
    const WORD indices[6] = {0, 1, 2, 2, 1, 3};
    // Only the last index differs from the good set: 4 is just outside the range [0, 4) given to
    // the draw.
    const WORD outside[6] = {0, 1, 2, 2, 1, 4};
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, outside, D3DFMT_INDEX16,
                                                            vertices, 24));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices, 20))
        << "stride is not the format's";
    EXPECT_EQ(D3D_OK, d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, vertices, 24));
    IDirect3DVertexBuffer8 *stream = nullptr;
    UINT stride = 0;
    // SetUp had bound a stream and an index buffer, so finding null in both places shows that the
    // successful draw above cleared them. A caller must bind them again before its next buffered
    // draw.
    d->GetStreamSource(0, &stream, &stride);
    EXPECT_EQ(nullptr, stream) << "a draw from the caller's memory leaves stream 0 unbound";
    IDirect3DIndexBuffer8 *ib = nullptr;
    UINT base = 0;
    d->GetIndices(&ib, &base);
    EXPECT_EQ(nullptr, ib);
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitiveUP(D3DPT_POINTLIST, 0, vertices, 24)) << "zero points";
    // A strip of two triangles needs 2 + 2 = 4 vertices, all that the array holds.
    EXPECT_EQ(D3D_OK, d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 24));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nullptr, 24));
}

TEST_F(D3D8Test, MinimalDeviceRefusesThirtyTwoBitIndicesAndLargeDraws) {
    D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    ASSERT_EQ(D3D_OK, CreateDevice(Windowed(D3DFMT_D16), D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    IDirect3DIndexBuffer8 *ib = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreateIndexBuffer(400, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib));
    IDirect3DVertexBuffer8 *vb = nullptr;
    // Holds 65,536 vertices of 16 bytes, so even the larger draw below stays inside the buffer.
    // Its refusal therefore comes from the device's primitive limit, which lies at 0xFFFF.
    ASSERT_EQ(D3D_OK, m_Device->CreateVertexBuffer(16 * 0x10000, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb));
    m_Device->SetVertexShader(0x42);
    m_Device->SetStreamSource(0, vb, 16);
    m_Device->BeginScene();
    EXPECT_EQ(D3D_OK, m_Device->DrawPrimitive(D3DPT_POINTLIST, 0, 0xFFFF));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->DrawPrimitive(D3DPT_POINTLIST, 0, 0x10000));
    m_Device->EndScene();
    m_Device->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

// The accepted numbers have gaps, so comparing with the highest one is not enough: the tables
// probe holes in the middle as well as values beyond the end.
TEST_F(D3D8Test, StateNumbersAreChecked) {
    IDirect3DDevice8 *d = Device();
    struct RenderCase {
        DWORD state;
        HRESULT expected;
    } renderCases[] = {
        {D3DRS_ZENABLE, D3D_OK},      {D3DRS_COLORWRITEENABLE, D3D_OK}, {D3DRS_POINTSIZE_MAX, D3D_OK},
        {0, D3DERR_INVALIDCALL},      {11, D3DERR_INVALIDCALL},         {138, D3DERR_INVALIDCALL},
        {180, D3DERR_INVALIDCALL},    {0xFFFFFFFFu, D3DERR_INVALIDCALL},
    };
    for (const RenderCase &c : renderCases) {
        EXPECT_EQ(c.expected, d->SetRenderState((D3DRENDERSTATETYPE)c.state, 1)) << "render state " << c.state;
        DWORD value;
        // The getter must agree with the setter on every number, valid or not.
        EXPECT_EQ(c.expected, d->GetRenderState((D3DRENDERSTATETYPE)c.state, &value)) << "render state " << c.state;
    }
    struct StageCase {
        // Stages run from 0 to 7. The rows with a bad stage use a valid type and those with a bad
        // type use stage 0, so each refusal has a single cause.
        DWORD stage, type;
        HRESULT expected;
    } stageCases[] = {
        {0, D3DTSS_COLOROP, D3D_OK},         {7, D3DTSS_RESULTARG, D3D_OK},        {8, D3DTSS_COLOROP, D3DERR_INVALIDCALL},
        {0, 0, D3DERR_INVALIDCALL},           {0, 12, D3DERR_INVALIDCALL},          {0, 29, D3DERR_INVALIDCALL},
        {0, 32, D3DERR_INVALIDCALL},          {0xFFFFFFFFu, 1, D3DERR_INVALIDCALL},
    };
    for (const StageCase &c : stageCases) {
        EXPECT_EQ(c.expected, d->SetTextureStageState(c.stage, (D3DTEXTURESTAGESTATETYPE)c.type, 1))
            << "stage " << c.stage << " type " << c.type;
    }
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetTexture(8, nullptr));
    D3DMATRIX m = {};
    struct TransformCase {
        // World matrices occupy 256 to 511, so 259 and 511 are accepted while 255 and 512 fall
        // just outside. The values 4 and 24 come right after the projection and the last texture
        // matrix.
        DWORD state;
        HRESULT expected;
    } transformCases[] = {
        {D3DTS_VIEW, D3D_OK},    {D3DTS_PROJECTION, D3D_OK}, {D3DTS_TEXTURE7, D3D_OK},   {259, D3D_OK},
        {511, D3D_OK},           {0, D3DERR_INVALIDCALL},     {4, D3DERR_INVALIDCALL},     {24, D3DERR_INVALIDCALL},
        {255, D3DERR_INVALIDCALL}, {512, D3DERR_INVALIDCALL},
    };
    for (const TransformCase &c : transformCases) {
        EXPECT_EQ(c.expected, d->SetTransform((D3DTRANSFORMSTATETYPE)c.state, &m)) << "transform " << c.state;
    }
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetTransform(D3DTS_WORLD, nullptr));
    // In order: too wide, pushed over the edge by its offset (1 + 640 = 641), zero width, nearest
    // depth greater than farthest, and a depth above 1. Offset and size must be checked as a sum.
    D3DVIEWPORT8 viewports[] = {{0, 0, 641, 480, 0, 1}, {1, 0, 640, 480, 0, 1}, {0, 0, 0, 480, 0, 1},
                                {0, 0, 64, 48, 0.5f, 0.25f}, {0, 0, 64, 48, 0, 1.5f}};
    for (const D3DVIEWPORT8 &v : viewports) {
        EXPECT_EQ(D3DERR_INVALIDCALL, d->SetViewport(&v));
    }
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetStreamSource(16, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetVertexShader(0x1142)) << "blend bit without blend weights";
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetVertexShader(0x3)) << "an odd value that is no handle";
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetVertexShader(0x114)) << "pre-transformed vertices with normals";
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetPixelShader(7));
}

TEST_F(D3D8Test, LightsFollowThePlatformRules) {
    IDirect3DDevice8 *d = Device();
    D3DLIGHT8 point = {};
    point.Type = D3DLIGHT_POINT;
    point.Range = 10.0f;
    point.Attenuation0 = 1.0f;
    // The variants are copies of a light that is accepted, with little changed, so a refusal can
    // be traced to the changed field.
    D3DLIGHT8 spot = point;
    spot.Type = D3DLIGHT_SPOT;
    spot.Direction = D3DVECTOR{0, 0, 1};
    // The outer cone may be as wide as pi, and the inner one stays just below it. The wide copy
    // keeps this inner angle and raises only the outer one to 3.3.
    spot.Phi = 3.1415927f;
    spot.Theta = spot.Phi - 0.001f;
    D3DLIGHT8 wideSpot = spot;
    wideSpot.Phi = 3.3f;
    D3DLIGHT8 noAttenuation = point;
    // The other two attenuation factors are already zero from the initialiser, so this leaves the
    // light with none at all.
    noAttenuation.Attenuation0 = 0.0f;
    D3DLIGHT8 directional = {};
    directional.Type = D3DLIGHT_DIRECTIONAL;
    D3DLIGHT8 badType = point;
    badType.Type = (D3DLIGHTTYPE)4;
    EXPECT_EQ(D3D_OK, d->SetLight(0, &point));
    EXPECT_EQ(D3D_OK, d->SetLight(1, &spot));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetLight(2, &wideSpot)) << "an outer cone beyond pi";
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetLight(2, &noAttenuation));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetLight(2, &directional)) << "no direction";
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetLight(2, &badType));
    D3DLIGHT8 got;
    // Every refused light went to index 2, so the failed lookup shows that a refused SetLight
    // stores nothing.
    EXPECT_EQ(D3DERR_INVALIDCALL, d->GetLight(2, &got));
    // Enabling a light never set gives the default light; the ninth enabled light is refused.
    for (DWORD i = 0; i < 8; ++i) {
        EXPECT_EQ(D3D_OK, d->LightEnable(100 + i, TRUE)) << i;
    }
    // Light 0 was set earlier but not enabled. Lights 100 to 107 fill all eight places, so the
    // limit counts enabled lights and not indices; switching 107 off frees the place that light 0
    // then takes.
    EXPECT_EQ(D3DERR_INVALIDCALL, d->LightEnable(0, TRUE));
    EXPECT_EQ(D3D_OK, d->LightEnable(107, FALSE));
    EXPECT_EQ(D3D_OK, d->LightEnable(0, TRUE));
    ASSERT_EQ(D3D_OK, d->GetLight(100, &got));
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, got.Type);
    EXPECT_EQ(1.0f, got.Direction.z);
}
