// The null back end: nothing is rasterised. Clears fill the memory of the
// target and depth surfaces and surface copies copy memory, so what a lock
// reads back afterwards is what a real device would hold there; draws and
// presents succeed without touching anything.
//
// The fill and copy helpers are shared with other back ends for surfaces
// they keep in system memory.
#include "d3d8_device.h"

#include <math.h>
#include <string.h>

namespace d3d8 {

namespace {

// Cuts an 8-bit-per-channel ARGB colour down to the format's texel bits by dropping the low bits
// of each channel, without rounding. 0xFF8040C0 in R5G6B5: red 0x80 >> 3 = 16, green 0x40 >> 2 =
// 16, blue 0xC0 >> 3 = 24, which pack to 0x8218.
DWORD PackColor(D3DFORMAT format, D3DCOLOR c) {
    DWORD a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (format) {
    case D3DFMT_R5G6B5:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case D3DFMT_X1R5G5B5:
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case D3DFMT_A1R5G5B5:
        // Alpha has one bit here: 128 and above sets it, 127 and below clears it.
        return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case D3DFMT_A4R4G4B4:
        return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    case D3DFMT_L8:
        // The weights add up to 256, so white gives 255 again and the result fits one byte.
        return (r * 77 + g * 150 + b * 29) >> 8;
    default:
        return c;
    }
}

// Writes the low byte first whatever the machine's byte order, so 0x8218 in two bytes becomes 18
// 82. Higher bytes of the value are dropped; bytes must not pass 4, the width of a DWORD.
void StoreTexel(BYTE *p, UINT bytes, DWORD value) {
    for (UINT i = 0; i < bytes; ++i) {
        p[i] = (BYTE)(value >> (8 * i));
    }
}

// The reverse of StoreTexel; bytes the texel does not have read as zero.
DWORD LoadTexel(const BYTE *p, UINT bytes) {
    DWORD v = 0;
    for (UINT i = 0; i < bytes; ++i) {
        v |= (DWORD)p[i] << (8 * i);
    }
    return v;
}

// Keeps no storage or per-object records of its own: a surface's system copy is its only content,
// so the lock and unlock hooks have nothing to move.
class NullBackend final : public Backend {
public:
    const char *Name() const override { return "null"; }
    HRESULT DeviceOpened(Device &) override { return D3D_OK; }
    HRESULT DeviceReset(Device &) override { return D3D_OK; }
    void DeviceClosed(Device &) override {}
    void ObjectDestroyed(Object &) override {}
    void SurfaceLocked(Surface &, const RECT &, DWORD) override {}
    void SurfaceUnlocked(Surface &, const RECT &, DWORD) override {}
    void BufferUnlocked(Buffer &, UINT, UINT, DWORD) override {}
    void PaletteChanged(Device &, UINT, const PALETTEENTRY *) override {}

    HRESULT Clear(Device &, const DeviceState &state, const std::vector<RECT> &rects, DWORD flags, D3DCOLOR color,
                  float z, DWORD stencil) override {
        // An empty list clears nothing, so a clear of the whole surface must arrive as a rectangle
        // covering it.
        for (const RECT &r : rects) {
            if (flags & D3DCLEAR_TARGET) {
                // The target is used without a test, so this flag requires a bound render target;
                // a missing depth surface only skips the depth part.
                FillColor(*state.renderTarget, r, color);
            }
            if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && state.depthStencil) {
                FillDepthStencil(*state.depthStencil, r, flags, z, stencil);
            }
        }
        return D3D_OK;
    }

    HRESULT CopyRects(Device &, Surface &source, const RECT *rects, const POINT *points, UINT count,
                      Surface &dest) override {
        for (UINT i = 0; i < count; ++i) {
            // The two arrays run in parallel: rects[i] lands at points[i]. Copies go in order, so
            // a later one wins where destinations overlap.
            CopyRect(source, rects[i], dest, points[i]);
        }
        return D3D_OK;
    }

    HRESULT Draw(Device &, const DeviceState &, const DrawCall &) override { return D3D_OK; }
    HRESULT Present(Device &, SwapChain &) override { return D3D_OK; }
};

} // namespace

// The class is local to this source, so this is the way for others to make one; the caller owns
// it.
std::unique_ptr<Backend> CreateNullBackend() { return std::unique_ptr<Backend>(new NullBackend); }

void FillColor(Surface &surface, const RECT &rect, D3DCOLOR color) {
    const FormatInfo *f = FindFormat(surface.Format());
    // Only plain colour texels can be packed: block formats have no single texel to write, depth
    // goes through FillDepthStencil, and P8 holds palette indices.
    if (!f || f->blockBytes || f->depthBits || surface.Format() == D3DFMT_P8) {
        return;
    }
    RECT r = rect;
    // The sizes are cast to LONG to keep the comparison signed; as unsigned, a negative edge would
    // look huge. A span of -10 to 50 on a surface 40 wide becomes 0 to 40.
    r.right = r.right > (LONG)surface.Width() ? (LONG)surface.Width() : r.right;
    r.bottom = r.bottom > (LONG)surface.Height() ? (LONG)surface.Height() : r.bottom;
    const LONG left = r.left < 0 ? 0 : r.left, top = r.top < 0 ? 0 : r.top;
    // Must come before rowBytes, where a negative width would turn into an enormous size.
    if (left >= r.right || top >= r.bottom) {
        return;
    }
    // The first row is filled texel by texel and copied to the others: a
    // full-screen clear each frame stays a few memory copies.
    const UINT bytes = f->bytesPerTexel;
    const size_t rowBytes = (size_t)(r.right - left) * bytes;
    const DWORD value = PackColor(surface.Format(), color);
    BYTE *first = surface.Bits() + surface.Offset((UINT)left, (UINT)top);
    for (size_t at = 0; at < rowBytes; at += bytes) {
        StoreTexel(first + at, bytes, value);
    }
    for (LONG y = top + 1; y < r.bottom; ++y) {
        memcpy(surface.Bits() + surface.Offset((UINT)left, (UINT)y), first, rowBytes);
    }
}

// Reads, changes and writes back each texel, because depth and stencil share it: clearing one must
// keep the other's bits.
void FillDepthStencil(Surface &surface, const RECT &rect, DWORD flags, float z, DWORD stencil) {
    const FormatInfo *f = FindFormat(surface.Format());
    if (!f || !f->depthBits) {
        return;
    }
    UINT bits = f->bytesPerTexel * 8;
    // With 32 bits of which 24 are depth and 8 stencil, the shift is 8, depthMask 0xFFFFFF00 and
    // stencilMask 0xFF. A z of 0.5 rounds to 0x800000 and is stored as 0x80000000.
    UINT depthShift = bits - f->depthBits; // depth sits in the high bits
    uint64_t depthMax = (f->depthBits >= 32) ? 0xFFFFFFFFull : ((1ull << f->depthBits) - 1);
    DWORD depthMask = (DWORD)(depthMax << depthShift);
    // Without stencil bits the mask is 0, so a stencil clear leaves the texel as it was.
    DWORD stencilMask = f->stencilBits ? ((1u << f->stencilBits) - 1) : 0;
    // Computed in double because a float cannot hold 0xFFFFFFFF exactly. z is expected within 0 to
    // 1; the mask only cuts off what passes the depth field.
    DWORD depthValue = (DWORD)((uint64_t)llround((double)z * (double)depthMax) << depthShift) & depthMask;
    DWORD stencilValue = stencil & stencilMask;
    RECT r = rect;
    r.right = r.right > (LONG)surface.Width() ? (LONG)surface.Width() : r.right;
    r.bottom = r.bottom > (LONG)surface.Height() ? (LONG)surface.Height() : r.bottom;
    const LONG left = r.left < 0 ? 0 : r.left;
    const UINT bytes = f->bytesPerTexel;
    // An empty rectangle needs no test of its own: the loops simply do not run.
    for (LONG y = r.top < 0 ? 0 : r.top; y < r.bottom; ++y) {
        BYTE *row = surface.Bits() + surface.Offset((UINT)left, (UINT)y);
        for (LONG x = left; x < r.right; ++x) {
            BYTE *p = row + (size_t)(x - left) * bytes;
            DWORD v = LoadTexel(p, bytes);
            if (flags & D3DCLEAR_ZBUFFER) {
                v = (v & ~depthMask) | depthValue;
            }
            if (flags & D3DCLEAR_STENCIL) {
                v = (v & ~stencilMask) | stencilValue;
            }
            StoreTexel(p, bytes, v);
        }
    }
}

// Copies raw bytes with no clipping or conversion. Both surfaces must share a format, both regions
// must lie inside their surfaces, and a source row must not overlap its destination row, as memcpy
// requires.
void CopyRect(const Surface &source, const RECT &rect, Surface &dest, POINT at) {
    D3DFORMAT format = source.Format();
    bool blocks = IsBlockFormat(format);
    UINT rows = (UINT)(rect.bottom - rect.top);
    UINT width = (UINT)(rect.right - rect.left);
    size_t rowBytes = RowPitch(format, width);
    // One row of blocks covers four texel rows, so a block-format rectangle 8 high takes two
    // copies, and one only 2 high still takes one.
    UINT step = blocks ? 4 : 1;
    for (UINT y = 0; y < rows; y += step) {
        const BYTE *from = source.Bits() + source.Offset((UINT)rect.left, (UINT)rect.top + y);
        BYTE *to = dest.Bits() + dest.Offset((UINT)at.x, (UINT)at.y + y);
        memcpy(to, from, rowBytes);
    }
}

} // namespace d3d8
