// Vertex and index buffers on the OpenGL back end: what a draw reads when the
// buffer it used is written again before the frame ends. A draw keeps the
// bytes it was given whatever lock comes after it (discard, no-overwrite,
// ordinary, part or whole), a later draw sees the new bytes, and the rings
// behind draws from the caller's memory keep earlier draws whole when they
// wrap. The scene is four columns of 8 pixels; each draw fills one.
#include "d3d8_gl_fixture.h"

#include <string.h>

#include <vector>

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A clockwise strip quad filling column `column` (0-3) of the scene.
void ColumnQuad(ScreenVertex *v, int column, D3DCOLOR c) {
    const float left = 8.0f * (float)column, right = left + 8.0f;
    const float x[4] = {left, right, left, right}, y[4] = {0, 0, 32, 32};
    for (int i = 0; i < 4; ++i) {
        v[i] = ScreenVertex{x[i], y[i], 0.5f, 1.0f, c, 0, 0};
    }
}

Rgb RgbOf(D3DCOLOR c) { return Rgb{(int)((c >> 16) & 0xFF), (int)((c >> 8) & 0xFF), (int)(c & 0xFF)}; }

class D3D8GLBufferTest : public D3D8GLTest {
protected:
    IDirect3DVertexBuffer8 *MakeVertices(UINT quads, bool dynamic) {
        IDirect3DVertexBuffer8 *vb = nullptr;
        EXPECT_EQ(D3D_OK, m_Device->CreateVertexBuffer(quads * 4 * sizeof(ScreenVertex),
                                                       D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0),
                                                       kScreenFvf, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &vb));
        return vb;
    }

    // Writes quads [first, first + colours.size()) of a buffer under one lock.
    void WriteQuads(IDirect3DVertexBuffer8 *vb, UINT first, const std::vector<std::pair<int, D3DCOLOR>> &quads,
                    DWORD flags, bool wholeBuffer = false) {
        BYTE *data = nullptr;
        const UINT offset = wholeBuffer ? 0 : first * 4 * sizeof(ScreenVertex);
        const UINT size = wholeBuffer ? 0 : (UINT)quads.size() * 4 * sizeof(ScreenVertex);
        ASSERT_EQ(D3D_OK, vb->Lock(offset, size, &data, flags));
        ScreenVertex *v = reinterpret_cast<ScreenVertex *>(data) + (wholeBuffer ? first * 4 : 0);
        for (const auto &q : quads) {
            ColumnQuad(v, q.first, q.second);
            v += 4;
        }
        ASSERT_EQ(D3D_OK, vb->Unlock());
    }

    void ExpectColumns(const std::vector<D3DCOLOR> &want) {
        for (size_t column = 0; column < want.size(); ++column) {
            EXPECT_TRUE(PixelNear(8 * (int)column + 4, 16, RgbOf(want[column]), 0)) << "column " << column;
        }
    }
};

// Quad 0 is drawn red into column 0; then a lock writes green into column 1 and
// that quad is drawn. The first draw must still show red, the second green.
TEST_F(D3D8GLBufferTest, DrawsKeepTheirVerticesWhenTheBufferIsWrittenAfterThem) {
    struct Case {
        const char *name;
        bool dynamic;
        DWORD flags;
        UINT rewritten; // quad the second lock writes (and the second draw reads)
        bool wholeBuffer;
    };
    const Case kCases[] = {
        {"discard, dynamic", true, D3DLOCK_DISCARD, 0, false},
        {"no-overwrite, dynamic", true, D3DLOCK_NOOVERWRITE, 1, false},
        {"ordinary, dynamic", true, 0, 0, false},
        {"ordinary part, managed", false, 0, 0, false},
        {"ordinary whole, managed", false, 0, 0, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        IDirect3DVertexBuffer8 *vb = MakeVertices(2, c.dynamic);
        ASSERT_NE(nullptr, vb);
        WriteQuads(vb, 0, {{0, kRed}, {3, kWhite}}, c.dynamic ? D3DLOCK_DISCARD : 0);
        BeginFrame();
        m_Device->SetStreamSource(0, vb, sizeof(ScreenVertex));
        ASSERT_EQ(D3D_OK, m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
        WriteQuads(vb, c.rewritten, {{1, kGreen}}, c.flags, c.wholeBuffer);
        ASSERT_EQ(D3D_OK, m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * c.rewritten, 2));
        m_Device->EndScene();
        ExpectColumns({kRed, kGreen, 0xFF000000, 0xFF000000});
        // The next frame draws what the buffer holds now, without another lock.
        BeginFrame();
        ASSERT_EQ(D3D_OK, m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4 * c.rewritten, 2));
        m_Device->EndScene();
        ExpectColumns({0xFF000000, kGreen});
        m_Device->SetStreamSource(0, nullptr, 0);
        vb->Release();
    }
}

// The same for a dynamic index buffer choosing between four quads of a static vertex buffer.
TEST_F(D3D8GLBufferTest, DrawsKeepTheirIndicesWhenTheBufferIsWrittenAfterThem) {
    const DWORD kFlags[] = {D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE, 0};
    IDirect3DVertexBuffer8 *vb = MakeVertices(4, false);
    ASSERT_NE(nullptr, vb);
    WriteQuads(vb, 0, {{0, kRed}, {1, kGreen}, {2, kBlue}, {3, kWhite}}, 0);
    for (DWORD flags : kFlags) {
        SCOPED_TRACE(flags);
        IDirect3DIndexBuffer8 *ib = nullptr;
        ASSERT_EQ(D3D_OK, m_Device->CreateIndexBuffer(8 * sizeof(WORD), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                      D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib));
        BYTE *data = nullptr;
        const WORD first[4] = {0, 1, 2, 3};      // the red quad
        const WORD second[4] = {8, 9, 10, 11};   // the blue one
        ASSERT_EQ(D3D_OK, ib->Lock(0, sizeof(first), &data, D3DLOCK_DISCARD));
        memcpy(data, first, sizeof(first));
        ib->Unlock();
        BeginFrame();
        m_Device->SetStreamSource(0, vb, sizeof(ScreenVertex));
        m_Device->SetIndices(ib, 0);
        ASSERT_EQ(D3D_OK, m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 16, 0, 2));
        const UINT at = flags == D3DLOCK_NOOVERWRITE ? 4 : 0;
        ASSERT_EQ(D3D_OK, ib->Lock(at * sizeof(WORD), sizeof(second), &data, flags));
        memcpy(data, second, sizeof(second));
        ib->Unlock();
        ASSERT_EQ(D3D_OK, m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 16, at, 2));
        m_Device->EndScene();
        ExpectColumns({kRed, 0xFF000000, kBlue, 0xFF000000});
        m_Device->SetIndices(nullptr, 0);
        m_Device->SetStreamSource(0, nullptr, 0);
        ib->Release();
    }
    vb->Release();
}

// A discard and a no-overwrite lock held at once, ended together: both ranges arrive.
TEST_F(D3D8GLBufferTest, OverlappingLocksOfOneBufferAllArrive) {
    IDirect3DVertexBuffer8 *vb = MakeVertices(2, true);
    ASSERT_NE(nullptr, vb);
    BYTE *a = nullptr, *b = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(0, 4 * sizeof(ScreenVertex), &a, D3DLOCK_DISCARD));
    ASSERT_EQ(D3D_OK, vb->Lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &b, D3DLOCK_NOOVERWRITE));
    ColumnQuad(reinterpret_cast<ScreenVertex *>(a), 0, kRed);
    ColumnQuad(reinterpret_cast<ScreenVertex *>(b), 2, kBlue);
    ASSERT_EQ(D3D_OK, vb->Unlock());
    ASSERT_EQ(D3D_OK, vb->Unlock());
    BeginFrame();
    m_Device->SetStreamSource(0, vb, sizeof(ScreenVertex));
    m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    m_Device->EndScene();
    ExpectColumns({kRed, 0xFF000000, kBlue, 0xFF000000});
    m_Device->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

// Draws from the caller's memory larger together than the ring behind them: the ring starts
// again in fresh storage, and the draws made from the old one still show.
// The back end keeps a vertex array per input it met, each naming its buffers and holding its own
// index buffer. Rounds of buffers made, drawn from (switching to a kept buffer and back between
// two indexed draws) and released: each round's draws read that round's vertices and indices, on
// a driver that gives a released buffer's name to the next one made as on one that does not.
TEST_F(D3D8GLBufferTest, DrawsReadTheBuffersBoundNowWhenNamesAreReused) {
    IDirect3DVertexBuffer8 *kept = MakeVertices(4, false);
    ASSERT_NE(nullptr, kept);
    WriteQuads(kept, 0, {{0, kWhite}, {1, kWhite}, {2, kWhite}, {3, kWhite}}, 0);
    const D3DCOLOR colours[3] = {kRed, kGreen, kBlue};
    BeginFrame();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        IDirect3DVertexBuffer8 *vb = MakeVertices(4, false);
        IDirect3DIndexBuffer8 *ib = nullptr;
        ASSERT_NE(nullptr, vb);
        ASSERT_EQ(D3D_OK, m_Device->CreateIndexBuffer(4 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                      D3DPOOL_MANAGED, &ib));
        // Each round's buffers hold the round's quad at another place: column `round` in
        // quad `round`, which the round's indices name.
        WriteQuads(vb, 0, {{0, 0xFF000000}, {0, 0xFF000000}, {0, 0xFF000000}, {0, 0xFF000000}}, 0);
        WriteQuads(vb, (UINT)round, {{round, colours[round]}}, 0);
        BYTE *data = nullptr;
        ASSERT_EQ(D3D_OK, ib->Lock(0, 0, &data, 0));
        for (WORD i = 0; i < 4; ++i) {
            reinterpret_cast<WORD *>(data)[i] = (WORD)(4 * round + i);
        }
        ASSERT_EQ(D3D_OK, ib->Unlock());
        m_Device->SetIndices(ib, 0);
        m_Device->SetStreamSource(0, vb, sizeof(ScreenVertex));
        ASSERT_EQ(D3D_OK, m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 16, 0, 2));
        m_Device->SetStreamSource(0, kept, sizeof(ScreenVertex));
        ASSERT_EQ(D3D_OK, m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 12, 2)); // column 3, white
        m_Device->SetStreamSource(0, vb, sizeof(ScreenVertex));
        ASSERT_EQ(D3D_OK, m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 16, 0, 2));
        m_Device->SetIndices(nullptr, 0);
        m_Device->SetStreamSource(0, nullptr, 0);
        ib->Release();
        vb->Release();
    }
    m_Device->EndScene();
    ExpectColumns({kRed, kGreen, kBlue, kWhite});
    kept->Release();
}

TEST_F(D3D8GLBufferTest, DrawsFromCallerMemoryOutlastTheRingWrapping) {
    // A strip of one quad followed by degenerate triangles, 700 KB each.
    const UINT count = 700 * 1024 / sizeof(ScreenVertex);
    std::vector<ScreenVertex> strip(count);
    const D3DCOLOR colours[3] = {kRed, kGreen, kBlue};
    BeginFrame();
    for (int column = 0; column < 3; ++column) {
        ColumnQuad(strip.data(), column, colours[column]);
        for (UINT i = 4; i < count; ++i) {
            strip[i] = strip[3];
        }
        ASSERT_EQ(D3D_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, strip.data(), sizeof(ScreenVertex)));
    }
    m_Device->EndScene();
    ExpectColumns({kRed, kGreen, kBlue, 0xFF000000});
}

} // namespace
