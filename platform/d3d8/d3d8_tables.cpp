// Tables of the stand-in: formats and their storage, vertex-format sizes,
// primitive counts, the render-state and stage-state numbers the device
// accepts, and the names of the result codes.
//
// Storage is tight: a row is width x bytes per texel, and a DXT row is one row
// of 4x4 blocks (ceil(width / 4) blocks), so a level's byte count is what the
// native texture chunk stores for it.
#include "d3d8_internal.h"

#include <string.h>

namespace d3d8 {

namespace {

// Rows that FindFormat scans, and through it the depth, block and size helpers below. In each row
// exactly one of the two byte counts is non-zero: bytes per texel for linear formats, bytes per
// 4x4 block for DXT. RowPitch picks its formula by that, so a new row must keep the rule.
const FormatInfo kFormats[] = {
    // format            bytes block depth stencil display alpha
    {D3DFMT_R8G8B8, 3, 0, 0, 0, false, false},
    {D3DFMT_A8R8G8B8, 4, 0, 0, 0, true, true},
    {D3DFMT_X8R8G8B8, 4, 0, 0, 0, true, false},
    {D3DFMT_R5G6B5, 2, 0, 0, 0, true, false},
    {D3DFMT_X1R5G5B5, 2, 0, 0, 0, true, false},
    {D3DFMT_A1R5G5B5, 2, 0, 0, 0, true, true},
    {D3DFMT_A4R4G4B4, 2, 0, 0, 0, false, true},
    {D3DFMT_P8, 1, 0, 0, 0, false, false},
    {D3DFMT_L8, 1, 0, 0, 0, false, false},
    {D3DFMT_D16_LOCKABLE, 2, 0, 16, 0, false, false},
    {D3DFMT_D32, 4, 0, 32, 0, false, false},
    {D3DFMT_D15S1, 2, 0, 15, 1, false, false},
    {D3DFMT_D24S8, 4, 0, 24, 8, false, false},
    {D3DFMT_D24X8, 4, 0, 24, 0, false, false},
    {D3DFMT_D24X4S4, 4, 0, 24, 4, false, false},
    {D3DFMT_D16, 2, 0, 16, 0, false, false},
    {D3DFMT_DXT1, 0, 8, 0, 0, false, true},
    {D3DFMT_DXT2, 0, 16, 0, 0, false, true},
    {D3DFMT_DXT3, 0, 16, 0, 0, false, true},
    {D3DFMT_DXT4, 0, 16, 0, 0, false, true},
    {D3DFMT_DXT5, 0, 16, 0, 0, false, true},
};

// Render states of Direct3D 8 (the full set, whether or not the header names them).
const BYTE kRenderStates[] = {7,   8,   9,   10,  14,  15,  16,  19,  20,  22,  23,  24,  25,  26,  27,
                              28,  29,  30,  34,  35,  36,  37,  38,  40,  47,  48,  52,  53,  54,  55,
                              56,  57,  58,  59,  60,  128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
                              139, 140, 141, 142, 143, 145, 146, 147, 148, 151, 152, 153, 154, 155, 156,
                              157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 170, 171};

struct ResultName {
    HRESULT code;
    const char *name;
};

// Builds one table row per error code, with the constant's own spelling as its text. The expansion
// ends in a comma, which is why the E_INVALIDARG row follows the list without one.
#define D3D8_RESULT_NAME(name, value) {name, #name},
const ResultName kResultNames[] = {
    {D3D_OK, "D3D_OK"},
    D3D8_ERROR_CODES(D3D8_RESULT_NAME){E_INVALIDARG, "E_INVALIDARG"},
    {E_FAIL, "E_FAIL"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
};
#undef D3D8_RESULT_NAME

} // namespace

// Returns a pointer into the static table, so it stays valid for the whole run and is not freed. A
// format without a row gives null, which the helpers below turn into false or 0.
const FormatInfo *FindFormat(D3DFORMAT format) {
    for (const FormatInfo &f : kFormats) {
        if (f.format == format) {
            return &f;
        }
    }
    return nullptr;
}

bool IsDepthFormat(D3DFORMAT format) {
    const FormatInfo *f = FindFormat(format);
    return f && f->depthBits > 0;
}

bool IsBlockFormat(D3DFORMAT format) {
    const FormatInfo *f = FindFormat(format);
    return f && f->blockBytes > 0;
}

// Widths round up to whole blocks: DXT1 at width 10 is (10 + 3) / 4 = 3 blocks of 8 bytes, so 24,
// and width 1 still takes one full block. R5G6B5 at width 10 is 20 bytes. An unknown format gives
// 0, which makes LevelSize 0 too.
UINT RowPitch(D3DFORMAT format, UINT width) {
    const FormatInfo *f = FindFormat(format);
    if (!f) {
        return 0;
    }
    if (f->blockBytes) {
        return ((width + 3) / 4) * f->blockBytes;
    }
    return width * f->bytesPerTexel;
}

UINT LevelSize(D3DFORMAT format, UINT width, UINT height) {
    // Height counts block rows for DXT: 10x6 in DXT1 is 2 rows of 24 bytes, so 48.
    UINT rows = IsBlockFormat(format) ? (height + 3) / 4 : height;
    return RowPitch(format, width) * rows;
}

UINT FullLevelCount(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        // Each side stops at 1 while the longer one goes on halving, so 256x64 takes 8 halvings
        // and has 9 levels.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

UINT FvfVertexSize(DWORD fvf) {
    // Indexed by the position code shifted down one bit. Past plain XYZ (12) and XYZRHW (16), each
    // blend weight adds 4 bytes, from 16 for one weight to 32 for five.
    static const UINT kPosition[8] = {0, 12, 16, 16, 20, 24, 28, 32};
    UINT size = kPosition[(fvf & D3DFVF_POSITION_MASK) >> 1];
    if (fvf & D3DFVF_NORMAL) {
        size += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        size += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        size += 4;
    }
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // Bytes per coordinate set, by its two-bit size code. Code 0 means two floats, so a format
    // that sets no size bits gets 8 bytes per set; code 3 means a single float.
    static const UINT kCoord[4] = {8, 12, 16, 4};
    // The count field can hold up to 15, but only eight sets have size bits; the second bound
    // keeps the shift within the 32-bit code.
    for (UINT i = 0; i < sets && i < 8; ++i) {
        size += kCoord[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

bool FvfIsValid(DWORD fvf) {
    if (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) {
        return false;
    }
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == 0) {
        return false;
    }
    if (position == D3DFVF_XYZRHW && (fvf & D3DFVF_NORMAL)) {
        return false; // pre-transformed vertices are not lit
    }
    UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) {
        return false;
    }
    // Size bits of sets that are not there must be clear.
    DWORD used = sets >= 8 ? 0xFFFFu : ((1u << (2 * sets)) - 1);
    // With one set, used is 3: only the lowest pair of size bits may be set, and a size given for
    // set 1 is refused.
    if (((fvf >> 16) & 0xFFFFu) & ~used) {
        return false;
    }
    // The flag describes the last blend weight, so the position must carry at least one. The
    // comparison works because the XYZ and XYZRHW codes are below XYZB1.
    if ((fvf & D3DFVF_LASTBETA_UBYTE4) && position < D3DFVF_XYZB1) {
        return false;
    }
    return true;
}

UINT PrimitiveElementCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    // Counted in 64 bits so that overflow is seen: a triangle list of 0x55555556 primitives needs
    // 0x100000002 elements, which returns 0 instead of wrapping to 2. An unknown type also returns
    // 0.
    uint64_t n = primitiveCount;
    uint64_t count = 0;
    switch (type) {
    case D3DPT_POINTLIST:
        count = n;
        break;
    case D3DPT_LINELIST:
        count = 2 * n;
        break;
    case D3DPT_LINESTRIP:
        count = n + 1;
        break;
    case D3DPT_TRIANGLELIST:
        count = 3 * n;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        count = n + 2;
        break;
    default:
        return 0;
    }
    return count > 0xFFFFFFFFu ? 0 : (UINT)count;
}

// Packs the sparse transform numbers into dense slots: 0 view, 1 projection, 2 to 9 the texture
// matrices, 10 to 265 the 256 world matrices. Other numbers give -1, which must not be used as an
// index.
int TransformSlot(DWORD state) {
    if (state == D3DTS_VIEW) {
        return 0;
    }
    if (state == D3DTS_PROJECTION) {
        return 1;
    }
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
        return 2 + (int)(state - D3DTS_TEXTURE0);
    }
    if (state >= D3DTS_WORLD && state < D3DTS_WORLD + 256) {
        return 10 + (int)(state - D3DTS_WORLD);
    }
    return -1;
}

bool IsRenderState(DWORD state) {
    if (state >= kMaxRenderState) {
        return false;
    }
    for (BYTE s : kRenderStates) {
        if (s == state) {
            return true;
        }
    }
    return false;
}

// The number 12 lies inside the range but is a gap in the stage-state numbering, so it is excluded
// by hand.
bool IsStageState(DWORD type) { return type >= D3DTSS_COLOROP && type <= D3DTSS_RESULTARG && type != 12; }

} // namespace d3d8

// Null means the code is not in the table, so a caller must test the answer before printing it.
const char *D3D8ResultName(HRESULT result) {
    for (const d3d8::ResultName &r : d3d8::kResultNames) {
        if (r.code == result) {
            return r.name;
        }
    }
    return nullptr;
}
