// Textures, buffers and samplers of the OpenGL back end.
//
// A texture gets its OpenGL storage the first time a level is unlocked or the
// texture is drawn with, filled from the system-memory levels the device
// keeps; after that only unlocked rectangles are sent. A managed texture of a
// format OpenGL gives back as it was then lives in OpenGL alone from the next
// present on (most textures are written once, while loading); a later lock
// reads its levels back, and the texture keeps its copies from then on. The pages
// those copies (and whatever else the loading freed, the driver's compilers'
// scratch among it) leave free in the C heap go back to the system then (the
// heap would otherwise keep some 17 MB free after a court start). Such a texture
// whose texels are all grey (font atlases, masks) goes, at that present, to storage
// of one or two bytes a texel read through swizzles (see GreyStorage); a lock gives
// it its whole format again. Formats map onto
// OpenGL 3.3 storage with swizzles (X formats read alpha 1, L8 reads its
// luminance in red, green and blue). P8 texels are expanded on the CPU through
// the palette current at draw time, and re-expanded only when that palette or
// its entries change. DXT levels go up as S3TC blocks where the context has
// S3TC, else they are decoded here exactly as the engine's own decoders do.
//
// Samplers carry every stage sampling state (addressing, border, filters, mip
// bias and first level, anisotropy); one sampler object is kept per distinct
// combination and bound per stage only when the stage's combination changes.
#include "d3d8_gl_internal.h"

#include <malloc.h>
#include <string.h>

namespace d3d8 {
namespace glb {

namespace {

bool g_ForceSoftwareDXT = false;
bool g_GreyStorage = true;

constexpr GLint kRGBA[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
constexpr GLint kRGB1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
constexpr GLint kLLL1[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};

struct FormatEntry {
    D3DFORMAT format;
    GLFormatInfo info;
};

// Direct3D 16-bit formats keep red in the high bits of a little-endian word, as OpenGL's
// packed types do; 32-bit ones are B, G, R, A in memory, which is GL_BGRA with bytes.
const FormatEntry kFormats[] = {
    {D3DFMT_A8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}, false, false}},
    {D3DFMT_X8R8G8B8, {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}, false, false}},
    {D3DFMT_R5G6B5, {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}, false, false}},
    {D3DFMT_X1R5G5B5,
     {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}, false, false}},
    {D3DFMT_A1R5G5B5,
     {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}, false, false}},
    {D3DFMT_A4R4G4B4,
     {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}, false, false}},
    {D3DFMT_L8, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {kLLL1[0], kLLL1[1], kLLL1[2], kLLL1[3]}, false, false}},
};

const GLFormatInfo kExpanded = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, true, false};
const GLFormatInfo kDXT1 = {kGLCompressedRGBA_DXT1, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false, true};
const GLFormatInfo kDXT3 = {kGLCompressedRGBA_DXT3, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false, true};
const GLFormatInfo kDXT5 = {kGLCompressedRGBA_DXT5, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, false, true};

// ---- DXT ----

struct Texel {
    BYTE r, g, b, a;
};

void Endpoint(WORD c, Texel *t) {
    t->r = (BYTE)(((c >> 11) & 0x1F) << 3);
    t->g = (BYTE)(((c >> 5) & 0x3F) << 2);
    t->b = (BYTE)((c & 0x1F) << 3);
    t->a = 255;
}

// Decodes a colour block into 16 texels (row-major). dxt1: three-colour blocks have a transparent
// black fourth colour; in DXT3 and DXT5 blocks it is opaque-less cyan whose alpha is replaced.
void DecodeColorBlock(const BYTE *block, bool dxt1, Texel out[16]) {
    WORD c0 = (WORD)(block[0] | (block[1] << 8));
    WORD c1 = (WORD)(block[2] | (block[3] << 8));
    Texel colors[4];
    Endpoint(c0, &colors[0]);
    Endpoint(c1, &colors[1]);
    if (c0 > c1) {
        colors[2] = Texel{(BYTE)((2 * colors[0].r + colors[1].r) / 3), (BYTE)((2 * colors[0].g + colors[1].g) / 3),
                          (BYTE)((2 * colors[0].b + colors[1].b) / 3), 255};
        colors[3] = Texel{(BYTE)((colors[0].r + 2 * colors[1].r) / 3), (BYTE)((colors[0].g + 2 * colors[1].g) / 3),
                          (BYTE)((colors[0].b + 2 * colors[1].b) / 3), 255};
    } else {
        colors[2] = Texel{(BYTE)((colors[0].r + colors[1].r) / 2), (BYTE)((colors[0].g + colors[1].g) / 2),
                          (BYTE)((colors[0].b + colors[1].b) / 2), 255};
        colors[3] = dxt1 ? Texel{0, 0, 0, 0} : Texel{0, 255, 255, 0};
    }
    for (int y = 0; y < 4; ++y) {
        BYTE bits = block[4 + y];
        for (int x = 0; x < 4; ++x) {
            out[y * 4 + x] = colors[(bits >> (2 * x)) & 3];
        }
    }
}

void DecodeExplicitAlpha(const BYTE *block, Texel out[16]) {
    for (int y = 0; y < 4; ++y) {
        WORD row = (WORD)(block[2 * y] | (block[2 * y + 1] << 8));
        for (int x = 0; x < 4; ++x) {
            out[y * 4 + x].a = (BYTE)(((row >> (4 * x)) & 0xF) * 17);
        }
    }
}

void DecodeInterpolatedAlpha(const BYTE *block, Texel out[16]) {
    UINT a0 = block[0], a1 = block[1];
    BYTE table[8];
    table[0] = (BYTE)a0;
    table[1] = (BYTE)a1;
    if (a0 > a1) {
        for (UINT i = 1; i <= 6; ++i) {
            table[1 + i] = (BYTE)(((7 - i) * a0 + i * a1) / 7);
        }
    } else {
        for (UINT i = 1; i <= 4; ++i) {
            table[1 + i] = (BYTE)(((5 - i) * a0 + i * a1) / 5);
        }
        table[6] = 0;
        table[7] = 255;
    }
    for (int half = 0; half < 2; ++half) {
        const BYTE *p = block + 2 + 3 * half;
        UINT bits = (UINT)p[0] | ((UINT)p[1] << 8) | ((UINT)p[2] << 16);
        for (int k = 0; k < 8; ++k) {
            out[half * 8 + k].a = table[(bits >> (3 * k)) & 7];
        }
    }
}

} // namespace

const GLFormatInfo *FindGLFormat(D3DFORMAT format, bool haveS3TC) {
    for (const FormatEntry &e : kFormats) {
        if (e.format == format) {
            return &e.info;
        }
    }
    bool s3tc = haveS3TC && !g_ForceSoftwareDXT;
    switch (format) {
    case D3DFMT_P8:
        return &kExpanded;
    case D3DFMT_DXT1:
        return s3tc ? &kDXT1 : &kExpanded;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        return s3tc ? &kDXT3 : &kExpanded;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return s3tc ? &kDXT5 : &kExpanded;
    default:
        return nullptr;
    }
}

GLenum DepthStorage(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32:
        return GL_DEPTH_COMPONENT32F;
    default:
        return GL_DEPTH24_STENCIL8; // D24S8, D24X4S4, D15S1: formats with stencil
    }
}

void DecodeDXT(D3DFORMAT format, const BYTE *blocks, UINT width, UINT height, BYTE *out) {
    bool dxt1 = format == D3DFMT_DXT1;
    UINT blockBytes = dxt1 ? 8 : 16;
    UINT blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (UINT by = 0; by < blocksHigh; ++by) {
        for (UINT bx = 0; bx < blocksWide; ++bx) {
            const BYTE *block = blocks + ((size_t)by * blocksWide + bx) * blockBytes;
            Texel texels[16];
            DecodeColorBlock(dxt1 ? block : block + 8, dxt1, texels);
            if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
                DecodeExplicitAlpha(block, texels);
            } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
                DecodeInterpolatedAlpha(block, texels);
            }
            // Levels smaller than a block keep only the texels that exist.
            for (UINT y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (UINT x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const Texel &t = texels[y * 4 + x];
                    BYTE *p = out + (((size_t)(by * 4 + y) * width) + bx * 4 + x) * 4;
                    p[0] = t.b;
                    p[1] = t.g;
                    p[2] = t.r;
                    p[3] = t.a;
                }
            }
        }
    }
}

void ExpandP8(const BYTE *indices, size_t count, const PALETTEENTRY *palette, BYTE *out) {
    for (size_t i = 0; i < count; ++i) {
        const PALETTEENTRY &e = palette[indices[i]];
        out[4 * i + 0] = e.peBlue;
        out[4 * i + 1] = e.peGreen;
        out[4 * i + 2] = e.peRed;
        out[4 * i + 3] = e.peFlags;
    }
}

// ---- Textures ----

namespace {

GLenum ImageTarget(const GLTextureRecord &record, const Surface &level) {
    return record.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + (GLenum)level.Face()
                                                : GL_TEXTURE_2D;
}

// The grey storage every level of a 2D texture of B8G8R8A8 texels allows, or None.
GreyStorage GreyStorageOf(Resource &texture) {
    bool opaque = true, isAlpha = true;
    for (UINT level = 0; level < TextureLevelCount(texture); ++level) {
        const Surface &s = *TextureSurface(texture, 0, level);
        const BYTE *t = s.Bits();
        for (size_t i = 0, n = (size_t)s.Width() * s.Height(); i < n; ++i, t += 4) {
            if (t[0] != t[1] || t[0] != t[2]) {
                return GreyStorage::None;
            }
            opaque = opaque && t[3] == 255;
            isAlpha = isAlpha && t[3] == t[0];
        }
    }
    return opaque ? GreyStorage::Opaque : isAlpha ? GreyStorage::IsAlpha : GreyStorage::WithAlpha;
}

// Grey storage's texels: the grey (B8G8R8A8 byte 0) alone, or with alpha.
std::vector<BYTE> GreyTexels(GreyStorage grey, const Surface &level) {
    const size_t n = (size_t)level.Width() * level.Height();
    const bool withAlpha = grey == GreyStorage::WithAlpha;
    std::vector<BYTE> out(withAlpha ? 2 * n : n);
    const BYTE *t = level.Bits();
    for (size_t i = 0; i < n; ++i, t += 4) {
        if (withAlpha) {
            out[2 * i] = t[0];
            out[2 * i + 1] = t[3];
        } else {
            out[i] = t[0];
        }
    }
    return out;
}

// Fills a level's system copy back from its grey storage's texels.
void WidenGreyTexels(GreyStorage grey, const BYTE *texels, Surface &level) {
    BYTE *t = level.Bits();
    for (size_t i = 0, n = (size_t)level.Width() * level.Height(); i < n; ++i, t += 4) {
        BYTE v = grey == GreyStorage::WithAlpha ? texels[2 * i] : texels[i];
        t[0] = t[1] = t[2] = v;
        t[3] = grey == GreyStorage::Opaque ? 255 : grey == GreyStorage::IsAlpha ? v : texels[2 * i + 1];
    }
}

} // namespace

void GLBackend::BindTexture(UINT unit, GLenum target, GLuint name) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(target, name);
    m_BoundTexture[unit] = name;
    m_BoundTarget[unit] = target;
}

void GLBackend::DeleteTexture(GLuint name) {
    // Deleting a bound texture unbinds it in the context; the record of bindings follows.
    for (UINT unit = 0; unit < kMaxStages; ++unit) {
        if (m_BoundTexture[unit] == name) {
            m_BoundTexture[unit] = 0;
        }
    }
    gl.DeleteTextures(1, &name);
}

GLTextureRecord *GLBackend::EnsureTexture(Resource &texture) {
    if (texture.backendData) {
        return static_cast<GLTextureRecord *>(texture.backendData);
    }
    const GLFormatInfo *format = FindGLFormat(TextureFormat(texture), m_HaveS3TC);
    if (!format) {
        return nullptr;
    }
    GLTextureRecord *record = new GLTextureRecord;
    record->format = format;
    record->target = texture.Kind() == ObjectKind::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    gl.GenTextures(1, &record->name);
    BindTexture(0, record->target, record->name);
    UINT levels = TextureLevelCount(texture);
    gl.TexParameteri(record->target, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(record->target, GL_TEXTURE_MAX_LEVEL, (GLint)levels - 1);
    texture.backendData = record;
    // Managed textures whose texels go up as they are may live in OpenGL alone once uploaded.
    // Expanded formats (P8, DXT without S3TC), compressed ones and render targets keep their
    // system copies.
    record->holdsTexels = texture.Pool() == D3DPOOL_MANAGED && !format->expand && !format->compressed &&
                          !(texture.Usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
    SetTextureSwizzle(*record);
    UINT faces = TextureFaceCount(texture);
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            UploadLevel(*record, *TextureSurface(texture, face, level), nullptr);
        }
    }
    QueueTexelRelease(texture);
    return record;
}

void GLBackend::SetTextureSwizzle(const GLTextureRecord &record) {
    const GLint *swizzle = record.format->swizzle;
    GLint grey[4] = {GL_RED, GL_RED, GL_RED, swizzle[3] == GL_ONE ? GL_ONE : GL_RED};
    if (record.grey == GreyStorage::Opaque) {
        grey[3] = GL_ONE;
    } else if (record.grey == GreyStorage::WithAlpha && grey[3] != GL_ONE) {
        grey[3] = GL_GREEN;
    }
    if (record.grey != GreyStorage::None) {
        swizzle = grey;
    }
    gl.TexParameteri(record.target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    gl.TexParameteri(record.target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    gl.TexParameteri(record.target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    gl.TexParameteri(record.target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
}

void GLBackend::NarrowGreyTexture(Resource &texture, GLTextureRecord &record) {
    D3DFORMAT format = TextureFormat(texture);
    if (!g_GreyStorage || record.target != GL_TEXTURE_2D ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)) {
        return;
    }
    UINT levels = TextureLevelCount(texture);
    for (UINT level = 0; level < levels; ++level) {
        if (TextureSurface(texture, 0, level)->IsLocked()) {
            return; // its copy stays, and what the lock writes goes up as it is
        }
    }
    GreyStorage grey = GreyStorageOf(texture);
    if (grey == GreyStorage::None || !MakeCurrent()) {
        return;
    }
    record.grey = grey;
    BindTexture(0, record.target, record.name);
    SetTextureSwizzle(record);
    for (UINT level = 0; level < levels; ++level) {
        UploadLevel(record, *TextureSurface(texture, 0, level), nullptr);
    }
    NoteGLErrors("grey texture");
}

void GLBackend::WidenGreyTexture(Resource &texture, GLTextureRecord &record) {
    record.grey = GreyStorage::None;
    BindTexture(0, record.target, record.name);
    SetTextureSwizzle(record);
    for (UINT level = 0; level < TextureLevelCount(texture); ++level) {
        UploadLevel(record, *TextureSurface(texture, 0, level), nullptr);
    }
}

void GLBackend::QueueTexelRelease(Resource &texture) {
    GLTextureRecord *record = static_cast<GLTextureRecord *>(texture.backendData);
    if (record && record->holdsTexels && !record->queued) {
        record->queued = true;
        m_TexelReleases.push_back(&texture);
    }
}

void GLBackend::ReleaseQueuedTexels() {
    bool released = false;
    for (Resource *texture : m_TexelReleases) {
        GLTextureRecord *record = static_cast<GLTextureRecord *>(texture->backendData);
        record->queued = false;
        if (!record->holdsTexels) {
            continue;
        }
        UINT faces = TextureFaceCount(*texture), levels = TextureLevelCount(*texture);
        NarrowGreyTexture(*texture, *record);
        for (UINT face = 0; face < faces; ++face) {
            for (UINT level = 0; level < levels; ++level) {
                TextureSurface(*texture, face, level)->ReleaseMemory(); // a locked level keeps its copy
            }
        }
        released = true;
    }
    m_TexelReleases.clear();
    if (released) {
        malloc_trim(0);
    }
}

void GLBackend::RestoreLevelMemory(Surface &level) {
    Object *container = level.Container();
    Resource *texture = container && (container->Kind() == ObjectKind::Texture ||
                                      container->Kind() == ObjectKind::CubeTexture)
                            ? static_cast<Resource *>(container)
                            : nullptr;
    if (!level.MemoryReleased()) {
        return;
    }
    GLTextureRecord *record = texture ? static_cast<GLTextureRecord *>(texture->backendData) : nullptr;
    if (!record) {
        level.RestoreMemory();
        return;
    }
    const bool grey = record->grey != GreyStorage::None;
    record->holdsTexels = false;
    UINT faces = TextureFaceCount(*texture), levels = TextureLevelCount(*texture);
    if (!MakeCurrent()) {
        level.RestoreMemory();
        return;
    }
    BindTexture(0, record->target, record->name);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Every level comes back: the texture keeps its copies from now on.
    for (UINT face = 0; face < faces; ++face) {
        for (UINT mip = 0; mip < levels; ++mip) {
            Surface &s = *TextureSurface(*texture, face, mip);
            if (!s.MemoryReleased()) {
                continue;
            }
            s.RestoreMemory();
            if (grey) {
                const bool withAlpha = record->grey == GreyStorage::WithAlpha;
                std::vector<BYTE> texels((size_t)s.Width() * s.Height() * (withAlpha ? 2 : 1));
                gl.GetTexImage(GL_TEXTURE_2D, (GLint)mip, withAlpha ? GL_RG : GL_RED, GL_UNSIGNED_BYTE,
                               texels.data());
                WidenGreyTexels(record->grey, texels.data(), s);
            } else {
                gl.GetTexImage(ImageTarget(*record, s), (GLint)mip, record->format->format, record->format->type,
                               s.Bits());
            }
        }
    }
    // A lock may write any colour: the texture takes its whole format again.
    if (grey) {
        WidenGreyTexture(*texture, *record);
    }
    NoteGLErrors("texture read-back");
}

// Sends a level (rect null) or a rectangle of it. Whole levels define the storage.
void GLBackend::UploadLevel(GLTextureRecord &record, Surface &level, const RECT *rect) {
    if (m_BoundTexture[0] != record.name || m_BoundTarget[0] != record.target) {
        BindTexture(0, record.target, record.name);
    } else {
        gl.ActiveTexture(GL_TEXTURE0);
    }
    GLenum target = ImageTarget(record, level);
    GLint mip = (GLint)level.Level();
    GLsizei width = (GLsizei)level.Width(), height = (GLsizei)level.Height();
    const GLFormatInfo &f = *record.format;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (f.compressed) {
        // Compressed levels go up whole: their rectangles are block-aligned anyway.
        if (rect) {
            gl.CompressedTexSubImage2D(target, mip, 0, 0, width, height, f.internalFormat, (GLsizei)level.Size(),
                                       level.Bits());
        } else {
            gl.CompressedTexImage2D(target, mip, f.internalFormat, width, height, 0, (GLsizei)level.Size(),
                                    level.Bits());
        }
        return;
    }
    if (f.expand) {
        // P8 waits for a palette (RefreshPalette expands it at draw time); DXT is decoded here.
        std::vector<BYTE> texels((size_t)width * height * 4);
        if (level.Format() != D3DFMT_P8) {
            DecodeDXT(level.Format(), level.Bits(), (UINT)width, (UINT)height, texels.data());
        } else if (record.paletteVersion != 0) {
            const std::array<PALETTEENTRY, 256> *palette = m_Device->Palette(record.palette);
            if (palette) {
                ExpandP8(level.Bits(), (size_t)width * height, palette->data(), texels.data());
            }
        }
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (rect) {
            gl.TexSubImage2D(target, mip, 0, 0, width, height, f.format, f.type, texels.data());
        } else {
            gl.TexImage2D(target, mip, (GLint)f.internalFormat, width, height, 0, f.format, f.type, texels.data());
        }
        return;
    }
    if (record.grey != GreyStorage::None) {
        // Whole levels only: a lock widens the texture before anything writes a rectangle.
        std::vector<BYTE> texels = GreyTexels(record.grey, level);
        const bool withAlpha = record.grey == GreyStorage::WithAlpha;
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.TexImage2D(target, mip, withAlpha ? GL_RG8 : GL_R8, width, height, 0, withAlpha ? GL_RG : GL_RED,
                      GL_UNSIGNED_BYTE, texels.data());
        return;
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, width);
    if (rect) {
        gl.TexSubImage2D(target, mip, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                         f.format, f.type, level.Bits() + level.Offset((UINT)rect->left, (UINT)rect->top));
    } else {
        gl.TexImage2D(target, mip, (GLint)f.internalFormat, width, height, 0, f.format, f.type, level.Bits());
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GLBackend::RefreshPalette(Resource &texture, GLTextureRecord &record, UINT palette) {
    auto it = m_PaletteVersions.find(palette);
    if (it == m_PaletteVersions.end()) {
        return; // the device refuses draws without the palette; nothing to expand with
    }
    if (record.palette == palette && record.paletteVersion == it->second) {
        return;
    }
    record.palette = palette;
    record.paletteVersion = it->second;
    UINT faces = TextureFaceCount(texture), levels = TextureLevelCount(texture);
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            Surface *s = TextureSurface(texture, face, level);
            RECT whole{0, 0, (LONG)s->Width(), (LONG)s->Height()};
            UploadLevel(record, *s, &whole);
        }
    }
}

// ---- Buffers ----

GLuint GLBackend::EnsureBuffer(Buffer &buffer) {
    if (buffer.backendData) {
        return static_cast<GLBufferRecord *>(buffer.backendData)->name;
    }
    GLBufferRecord *record = new GLBufferRecord;
    gl.GenBuffers(1, &record->name);
    // Uploads go through the copy binding, which neither the vertex array nor a draw reads.
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, record->name);
    GLenum usage = (buffer.Usage() & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    gl.BufferData(GL_COPY_WRITE_BUFFER, buffer.Length(), buffer.Bits(), usage);
    buffer.backendData = record;
    return record->name;
}

bool g_WholeBufferWrites = false;

void WriteBuffer(size_t offset, size_t size, const void *data) {
    const size_t kPiece = g_WholeBufferWrites && size > 0 ? size : 4096;
    const BYTE *bytes = static_cast<const BYTE *>(data);
    for (size_t done = 0; done < size; done += kPiece) {
        size_t n = size - done < kPiece ? size - done : kPiece;
        gl.BufferSubData(GL_COPY_WRITE_BUFFER, (GLintptr)(offset + done), (GLsizeiptr)n, bytes + done);
    }
}

// A discard (or a rewrite of every byte) gives the buffer fresh storage before the range is
// written: draws made before keep the old storage and nothing waits for them. Other ranges are
// written in place. (Writing a no-overwrite range through an unsynchronised mapping instead is
// slower on Mesa's llvmpipe, which reads vertices when the draw is made.)
void GLBackend::BufferUnlocked(Buffer &buffer, UINT offset, UINT size, DWORD flags) {
    if (!MakeCurrent()) {
        return;
    }
    if (!buffer.backendData) {
        EnsureBuffer(buffer); // the first upload takes the whole buffer, this range included
        return;
    }
    GLuint name = static_cast<GLBufferRecord *>(buffer.backendData)->name;
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
    if ((flags & D3DLOCK_DISCARD) || (offset == 0 && size == buffer.Length())) {
        GLenum usage = (buffer.Usage() & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
        gl.BufferData(GL_COPY_WRITE_BUFFER, buffer.Length(), nullptr, usage);
    }
    WriteBuffer(offset, size, buffer.Bits() + offset);
}

// ---- Samplers ----

namespace {

GLint AddressMode(DWORD mode, bool mirrorOnce) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

GLint MinFilter(DWORD min, DWORD mip) {
    bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
    switch (mip) {
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

} // namespace

GLuint GLBackend::Sampler(const SamplerKey &key) {
    for (const auto &s : m_Samplers) {
        if (memcmp(&s.first, &key, sizeof(key)) == 0) {
            return s.second;
        }
    }
    GLuint name = 0;
    gl.GenSamplers(1, &name);
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_S, AddressMode(key.address[0], m_HaveMirrorOnce));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_T, AddressMode(key.address[1], m_HaveMirrorOnce));
    gl.SamplerParameteri(name, GL_TEXTURE_WRAP_R, AddressMode(key.address[2], m_HaveMirrorOnce));
    float border[4];
    ColorOf(key.border, border);
    gl.SamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, border);
    bool magLinear = key.mag == D3DTEXF_LINEAR || key.mag == D3DTEXF_ANISOTROPIC;
    gl.SamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    gl.SamplerParameteri(name, GL_TEXTURE_MIN_FILTER, MinFilter(key.min, key.mip));
    float bias;
    memcpy(&bias, &key.lodBias, 4);
    gl.SamplerParameterf(name, GL_TEXTURE_LOD_BIAS, bias);
    // The most detailed level a stage may use: the same as skipping the levels above it.
    gl.SamplerParameterf(name, GL_TEXTURE_MIN_LOD, (float)key.maxLevel);
    if (m_HaveAnisotropy) {
        bool anisotropic = key.min == D3DTEXF_ANISOTROPIC || key.mag == D3DTEXF_ANISOTROPIC;
        float amount = anisotropic && key.anisotropy > 1 ? (float)key.anisotropy : 1.0f;
        gl.SamplerParameterf(name, kGLTextureMaxAnisotropy, amount);
    }
    m_Samplers.push_back({key, name});
    return name;
}

} // namespace glb
} // namespace d3d8

void D3D8GLForceSoftwareDXT(BOOL force) { d3d8::glb::g_ForceSoftwareDXT = force != FALSE; }

void D3D8GLKeepGreyTexturesSmall(BOOL small) { d3d8::glb::g_GreyStorage = small != FALSE; }

int D3D8GLTextureStorageBytes(IDirect3DTexture8 *texture) {
    d3d8::Resource *resource = texture ? static_cast<d3d8::Texture *>(texture) : nullptr;
    const auto *record = resource ? static_cast<const d3d8::glb::GLTextureRecord *>(resource->backendData) : nullptr;
    if (!record) {
        return 0;
    }
    switch (record->grey) {
    case d3d8::glb::GreyStorage::None:
        return 4;
    case d3d8::glb::GreyStorage::WithAlpha:
        return 2;
    default:
        return 1;
    }
}
