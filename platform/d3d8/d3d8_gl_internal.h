// Inside the OpenGL back end of the Direct3D 8 stand-in.
//
// One GLBackend per device, with its own SDL window (the device's, or a hidden
// one for a window without a display) and its own OpenGL 3.3 context. The
// device keeps every resource in system memory; the back end mirrors what a
// draw needs: textures and buffers are uploaded when the caller unlocks them,
// render targets and depth surfaces live only in OpenGL and are read back
// into system memory when they are locked or copied out.
//
// Everything is drawn upside down on purpose: clip-space y is negated, so
// row 0 of every OpenGL image is row 0 of the Direct3D surface. Textures,
// render targets, read-backs and copies then share one row order and only
// Present flips the picture into the window. The flip also turns the winding
// over, which the cull mapping takes into account. A frame drawn straight
// into the window (see GLBackend::CheckDirect) is turned over by glClipControl
// instead, which keeps the winding, and its rows are counted from the bottom.
//
// The fixed-function pipeline is rebuilt in GLSL: each draw's state is
// condensed into a ProgramKey, and one program per key is generated, compiled
// and kept. Uniforms are grouped by what changes them (transforms, texture
// matrices, lighting, the rest); each group is rebuilt only when its inputs
// changed and uploaded to a program only when that program has an older copy.
#pragma once

#include "d3d8_device.h"
#include "d3d8_gl_api.h"

#include <SDL.h>

#include <chrono>
#include <string>
#include <unordered_map>

namespace d3d8 {
namespace glb {

// Words D3D8GLSkipDraws gave (they stand for OSTELIN_D3D8_SKIP_DRAWS while given), and how many
// times it was called: a back end reads its switches again when the count moved.
extern std::string g_SkipWords;
extern bool g_SkipWordsGiven;
extern int g_SkipGeneration;
extern int g_SkippedDraws; // draws left out by either since the process started
extern bool g_DrawNoPixels;  // D3D8GLDrawNoPixels
extern bool g_DrawNoTexturePixels;  // D3D8GLDrawNoTexturePixels
extern int g_TextureDrawsLeftOut;   // D3D8GLTextureDrawsLeftOut
extern int g_StaleTextureDraws;     // D3D8GLStaleTextureDraws

// ---- Formats ----

struct GLFormatInfo {
    GLenum internalFormat; // storage
    GLenum format, type;   // how system-memory texels are given to OpenGL (and read back)
    GLint swizzle[4];      // what a sample returns (alpha 1 for X formats, luminance in red, green, blue)
    bool expand;           // P8 and DXT without S3TC: converted to B8G8R8A8 on the CPU before upload
    bool compressed;       // DXT uploaded as S3TC blocks
};

// The OpenGL form of a Direct3D format; null for one the back end cannot hold (depth formats too).
const GLFormatInfo *FindGLFormat(D3DFORMAT format, bool haveS3TC);
// Depth renderbuffer storage of a depth format.
GLenum DepthStorage(D3DFORMAT format);

// Turns a capability on or off.
inline void SetCap(GLenum cap, bool on) {
    if (on) {
        gl.Enable(cap);
    } else {
        gl.Disable(cap);
    }
}

// A D3DCOLOR as OpenGL's red, green, blue, alpha in 0..1.
inline void ColorOf(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Decodes one DXT level (blocks of `format`) into B8G8R8A8 texels, width x height.
void DecodeDXT(D3DFORMAT format, const BYTE *blocks, UINT width, UINT height, BYTE *out);
// Expands a P8 level into B8G8R8A8 texels through a palette (alpha from peFlags).
void ExpandP8(const BYTE *indices, size_t count, const PALETTEENTRY *palette, BYTE *out);

// ---- Back-end records of the device's objects (Object::backendData) ----

// How a managed 32-bit texture whose texels are all grey (red = green = blue) is kept in OpenGL:
// one byte a texel when alpha is 255 everywhere (Opaque) or equals the grey everywhere (IsAlpha),
// else two (WithAlpha); swizzles give back the same colours. None: stored as its format says.
enum class GreyStorage : BYTE { None, Opaque, IsAlpha, WithAlpha };

struct GLTextureRecord {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;  // or GL_TEXTURE_CUBE_MAP
    const GLFormatInfo *format = nullptr;
    UINT palette = 0;               // P8: the palette the texels were expanded with
    uint64_t paletteVersion = 0;    // P8: its version then; 0 = not expanded yet
    bool holdsTexels = false;       // may live in OpenGL alone: levels' system copies given up at a present
    bool queued = false;            // in the queue of textures whose copies go at the next present
    GreyStorage grey = GreyStorage::None; // texels in OpenGL alone, kept in one or two bytes (see GreyStorage)
    // A draw or clear into it was left out (D3D8GLDrawNoTexturePixels) since it was last cleared
    // whole: its picture is from another moment until the next whole clear.
    bool missedDraw = false;
};

struct GLSurfaceRecord {
    GLuint texture = 0;      // colour surfaces of their own (back buffers)
    GLuint renderbuffer = 0; // depth surfaces
    // The whole colour surface holds uniformColor: cleared whole, nothing drawn, copied or
    // uploaded into it since. Present shows such a back buffer by clearing the window.
    bool uniform = false;
    D3DCOLOR uniformColor = 0;
    // Made from an all-zero system copy without sending it: the texels are cleared to zero at
    // the first use that is not a whole clear.
    bool pendingZero = false;
};

struct GLBufferRecord {
    GLuint name = 0;
};

// ---- Vertex input ----

enum AttributeLocation : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrPointSize = 2,
    kAttrDiffuse = 3,
    kAttrSpecular = 4,
    kAttrTexCoord0 = 5, // sets 0-7 are 5-12
    kAttrCount = 13
};

// Every field is 4 bytes wide: bindings are compared as bytes, so there must be no padding.
struct AttributeSpec {
    GLint size;        // components (GL_BGRA for colours)
    GLenum type;
    GLuint normalised;
    UINT stream;
    UINT offset;       // bytes from the start of the vertex
};

// Where each attribute comes from; size 0 for an absent attribute. Plain data, built zeroed.
struct VertexInput {
    AttributeSpec attr[kAttrCount];
    UINT transformed;       // XYZRHW: already in screen space
    UINT texSetSize[8];     // components of each set present (0 absent)
    UINT streamStride[kMaxStreams];
    UINT supported;         // 0 for programmable vertex shaders
};

// The input described by a vertex-format code / a vertex-shader declaration.
VertexInput InputOfFvf(DWORD fvf);
VertexInput InputOfDeclaration(const VertexShader &shader);

// ---- Programs ----

struct StageKey {
    BYTE colorOp, colorArg[3];  // args 0 (ARG0), 1, 2
    BYTE alphaOp, alphaArg[3];
    BYTE resultTemp;            // result goes to the temporary register
    BYTE texture;               // 0 none bound / not read, 1 2D, 2 cube
    BYTE coordSet;              // texture-coordinate set
    BYTE coordGen;              // 0 from the vertex, 1 camera-space normal, 2 position, 3 reflection
    BYTE coordSize;             // components of that set in the vertex (0 absent)
    BYTE transformCount;        // 0: no texture transform; 1-4 components kept (1 for every transform
                                // whose count does not matter: 2D stages of the fixed stages, not projected)
    BYTE projected;
    BYTE coords;                // the stage's coordinates are interpolated
};

// Everything a generated program depends on. Built zeroed, compared and hashed as bytes.
// What a uniform can carry exactly stays out of the key, so that fewer programs exist (each
// costs the driver memory, and every state combination it is drawn with may cost a variant):
// normalising, the material sources, the texture matrices of 2D fixed stages and the choice of
// selecting or modulating the alpha of the first stages are uniforms, and lights are counted in
// pairs (a light of zeros adds exactly nothing).
struct ProgramKey {
    BYTE transformed;
    BYTE hasNormal;  // the vertex has a normal and lighting or coordinate generation reads it
    BYTE hasPointSize, hasDiffuse, hasSpecular;
    BYTE lighting, localViewer, specular;
    BYTE lightCount, lightType[8]; // an even count: a last odd light is followed by a directional one of zeros
    BYTE fog;        // 0 none, 1 per vertex, 2 per pixel (table), 3 the vertex's specular alpha
    BYTE fogMode;    // D3DFOG_* of the per-vertex or table computation
    BYTE fogRange;   // per vertex: distance rather than depth
    BYTE fogW;       // table: eye depth (w) rather than z
    BYTE flat;
    BYTE points, pointScale, pointSprite;
    BYTE alphaFunc;  // 0 when alpha testing is off
    BYTE stageCount;
    StageKey stage[kMaxStages];
    BYTE pad[9];
    DWORD pixelShader; // handle; 0 for the fixed-function stages
};

// Writes bytes into the buffer bound to GL_COPY_WRITE_BUFFER in pieces of at most 4 KiB: Mesa's
// OpenGL thread records a piece that small and goes on, while a larger write waits for every call
// recorded before it and runs them on the calling thread.
void WriteBuffer(size_t offset, size_t size, const void *data);
extern bool g_WholeBufferWrites; // benchmarks: one write however large

// A hash of plain bytes, eight at a time (keys compared as bytes are hashed as bytes).
size_t HashBytes(const void *data, size_t size);

struct ProgramKeyHash {
    size_t operator()(const ProgramKey &k) const;
};
struct ProgramKeyEqual {
    bool operator()(const ProgramKey &a, const ProgramKey &b) const;
};

// The GLSL of a key (ps is the decoded pixel shader when key.pixelShader is set).
// Appends printf-style text (at most 511 characters a call) to s.
void Append(std::string &s, const char *format, ...) __attribute__((format(printf, 2, 3)));

std::string VertexShaderSource(const ProgramKey &key);
std::string FragmentShaderSource(const ProgramKey &key, const PixelShader *ps);

enum UniformGroup { kGroupTransform, kGroupTexture, kGroupLighting, kGroupMisc, kGroupCount };

// Uniform arrays of every program (sizes in vec4).
constexpr int kLightingVectors = 6 + 7 * 8; // material (5), global ambient, then 7 per light
constexpr int kMiscVectors = 6 + 8;         // fog, factor, alpha and point parameters, then c0-c7
constexpr UINT kUniformAlphaStages = 3;     // stages whose alpha selection or modulation is a uniform

struct Program {
    GLuint name = 0;
    GLint transform = -1, screen = -1, texture = -1, lighting = -1, misc = -1;
    uint64_t version[kGroupCount] = {};
};

// ---- Fixed OpenGL state ----

struct RasterState {
    bool depthTest;
    GLboolean depthWrite;
    GLenum depthFunc;
    bool cull;
    GLenum cullFace;
    bool blend;
    GLenum blendSource, blendDest, blendEquation;
    bool stencil;
    GLenum stencilFunc;
    GLint stencilRef;
    GLuint stencilMask, stencilWriteMask;
    GLenum stencilFail, stencilDepthFail, stencilPass;
    GLboolean colorMask[4];
    GLenum polygonMode;
};

struct SamplerKey {
    DWORD address[3], border, mag, min, mip, lodBias, maxLevel, anisotropy;
};

// ---- The back end ----

class GLBackend final : public Backend {
public:
    GLBackend();
    ~GLBackend() override;
    // Creates the context (on the window's SDL window, or a hidden one); FALSE on failure.
    bool Open(HWND window);

    const char *Name() const override { return "opengl"; }
    HRESULT DeviceOpened(Device &device) override;
    HRESULT DeviceReset(Device &device) override;
    void DeviceClosed(Device &device) override;
    void ObjectDestroyed(Object &object) override;
    void SurfaceLocked(Surface &surface, const RECT &rect, DWORD flags) override;
    void SurfaceUnlocked(Surface &surface, const RECT &rect, DWORD flags) override;
    void BufferUnlocked(Buffer &buffer, UINT offset, UINT size, DWORD flags) override;
    void PaletteChanged(Device &device, UINT palette, const PALETTEENTRY *entries) override;
    HRESULT Clear(Device &device, const DeviceState &state, const std::vector<RECT> &rects, DWORD flags,
                  D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT CopyRects(Device &device, Surface &source, const RECT *rects, const POINT *points, UINT count,
                      Surface &dest) override;
    HRESULT Draw(Device &device, const DeviceState &state, const DrawCall &call) override;
    HRESULT Present(Device &device, SwapChain &chain) override;
    // Tests: the pixel (x, y from the top) of the window's framebuffer as the last Present left it.
    D3DCOLOR WindowPixel(HWND window, int x, int y);
    bool BackBufferInWindow() const { return m_Direct; }

private:
    // ---- Context and targets (d3d8_gl_backend.cpp) ----
    bool MakeCurrent();
    void ApplyPresentation(const D3DPRESENT_PARAMETERS &parameters);
    void ResetStateShadow();
    // The framebuffer of a colour target (or null) with a depth surface (or null); 0 on failure.
    GLuint Framebuffer(Surface *color, Surface *depth);
    void BindDrawFramebuffer(GLuint fbo);
    void BindReadFramebuffer(GLuint fbo);
    void ForgetFramebuffers(const Surface *surface);
    // Makes sure a render target or depth surface has OpenGL storage; FALSE when it cannot.
    bool EnsureSurfaceStorage(Surface &surface);
    // Reads a rectangle of an OpenGL-held surface into its system memory.
    void ReadBack(Surface &surface, const RECT &rect);
    // Sends a rectangle of system memory to the surface's OpenGL copy.
    void Upload(Surface &surface, const RECT &rect);
    void SetScissor(bool on, const RECT *rect);
    void SetMasksForClear();
    // Something other than a whole clear is about to write the colour surface (see uniform).
    static void ColorWritten(Surface *surface);
    // Clears a pendingZero surface's texels to zero through its framebuffer.
    void SettleZero(Surface &surface, GLuint fbo);

    // ---- Drawing straight into the window (d3d8_gl_backend.cpp) ----
    // The device's back buffer and automatic depth surface may live in the window's own
    // framebuffer instead of their textures: a frame that starts with a whole clear of both is
    // drawn there and presented by copying the window's back buffer to the screen, which keeps
    // it (no swap). Anything else that touches either surface first moves both back into their
    // textures (Evict) and the frame goes on there.
    void CheckDirect(Device &device);
    void LoadWindowCopy();
    // The framebuffer a clear or draw into this target and depth surface goes to (0: the window).
    GLuint TargetFramebuffer(Surface *color, Surface *depth);
    // Moves the back buffer and depth surface from the window into their textures (when there),
    // making those again when the frame that went into the window gave them up.
    void Evict();
    // Gives up the back buffer's and depth surface's own storage and the back buffer's system
    // copy, as a frame starts in the window with a clear of all of them: nothing they held can
    // be seen again.
    void DropDirectStorage();
    bool TouchesDirect(const Surface *surface) const {
        return m_Direct && surface && (surface == m_DirectBack || surface == m_DirectDepth);
    }
    // Flips a rectangle given from the top into the window's rows from the bottom when drawing there.
    GLint RowOf(GLint top, GLint height) const { return m_TargetIsWindow ? m_DirectHeight - top - height : top; }

    // ---- Textures and buffers (d3d8_gl_textures.cpp) ----
    // The texture of a Texture or CubeTexture, created and filled on first use; null on failure.
    GLTextureRecord *EnsureTexture(Resource &texture);
    // A draw or clear into the texture left out (D3D8GLDrawNoTexturePixels): counted, and the
    // texture's picture marked as from another moment.
    void NoteTextureDrawLeftOut(Resource &texture);
    // Sets the texture's swizzles for its format, or for its grey storage.
    void SetTextureSwizzle(const GLTextureRecord &record);
    // A texture about to live in OpenGL alone whose texels are all grey goes to grey storage, sent
    // again from its levels' system copies (not while a level is locked).
    void NarrowGreyTexture(Resource &texture, GLTextureRecord &record);
    // Gives a texture in grey storage its whole format again, from the levels' system copies.
    void WidenGreyTexture(Resource &texture, GLTextureRecord &record);
    void UploadLevel(GLTextureRecord &record, Surface &level, const RECT *rect);
    // Texture levels' system copies: a managed texture uploaded as it is gives them up at the
    // present after its upload (so a texture filled level by level while loading keeps them until
    // it is complete); a lock or a copy that needs one reads it back from OpenGL, and the texture
    // keeps its copies from then on (it changes at run time, and would be read back every time).
    void QueueTexelRelease(Resource &texture);
    void ReleaseQueuedTexels();
    void RestoreLevelMemory(Surface &level);
    // P8: re-expands every level when the current palette differs from the one used.
    void RefreshPalette(Resource &texture, GLTextureRecord &record, UINT palette);
    GLuint EnsureBuffer(Buffer &buffer);
    GLuint Sampler(const SamplerKey &key);
    void BindTexture(UINT unit, GLenum target, GLuint name);
    void DeleteTexture(GLuint name);

    // ---- Drawing (d3d8_gl_draw.cpp) ----
    void BuildKey(const DeviceState &state, const DrawCall &call, const VertexInput &input, ProgramKey *key) const;
    Program *FindProgram(const ProgramKey &key, const PixelShader *ps);
    void ApplyRasterState(const DeviceState &state);
    void ApplyViewport(const DeviceState &state, bool transformed);
    void BuildStageKeys(const DeviceState &state, const DrawCall &call, const VertexInput &input,
                        ProgramKey *key) const;
    void UpdateUniforms(const DeviceState &state, const ProgramKey &key, Program &program);
    void UpdateTransformUniforms(const DeviceState &state, Program &program);
    void UpdateTextureUniforms(const DeviceState &state, const ProgramKey &key, Program &program);
    void UpdateLightingUniforms(const DeviceState &state, Program &program);
    void UpdateMiscUniforms(const DeviceState &state, Program &program);
    bool BindStageTextures(const DeviceState &state, const ProgramKey &key);
    bool BindVertexInput(const DeviceState &state, const DrawCall &call, const VertexInput &input,
                         GLint *firstVertex, GLint *baseVertex, const void **indexOffset);
    size_t StreamAppend(GLuint buffer, size_t *cursor, size_t *size, const void *data, size_t bytes,
                        size_t alignment);

    Device *m_Device = nullptr;
    SDL_Window *m_Window = nullptr; // the context's window
    bool m_OwnWindow = false;
    SDL_GLContext m_Context = nullptr;
    bool m_VideoInitialised = false;
    bool m_HaveS3TC = false;
    bool m_HaveAnisotropy = false;
    bool m_HaveMirrorOnce = false;
    int m_SwapInterval = -1;

    GLuint m_VertexArray = 0;
    GLuint m_StreamVertices = 0, m_StreamIndices = 0; // rings for draws from the caller's memory
    size_t m_StreamVertexCursor = 0, m_StreamVertexSize = 0;
    size_t m_StreamIndexCursor = 0, m_StreamIndexSize = 0;

    struct FramebufferKey {
        const Surface *color, *depth;
        bool operator<(const FramebufferKey &o) const {
            return color != o.color ? color < o.color : depth < o.depth;
        }
    };
    std::map<FramebufferKey, GLuint> m_Framebuffers;
    std::unordered_map<ProgramKey, Program, ProgramKeyHash, ProgramKeyEqual> m_Programs;
    std::vector<std::pair<SamplerKey, GLuint>> m_Samplers;
    std::map<UINT, uint64_t> m_PaletteVersions;
    std::vector<Resource *> m_TexelReleases; // textures whose levels' system copies go at the next present
    uint64_t m_NextPaletteVersion = 1;

    // What OpenGL holds now (so that unchanged state costs no call).
    GLuint m_DrawFbo = ~0u, m_ReadFbo = ~0u;
    GLint m_Viewport[4] = {-1, -1, -1, -1};
    float m_DepthRange[2] = {-1.0f, -1.0f};
    bool m_ScissorOn = false;
    GLint m_Scissor[4] = {-1, -1, -1, -1};
    RasterState m_Raster;
    bool m_RasterValid = false;
    GLuint m_Program = 0;
    GLuint m_BoundTexture[kMaxStages] = {};
    GLenum m_BoundTarget[kMaxStages] = {};
    GLuint m_BoundSampler[kMaxStages] = {};
    SamplerKey m_SamplerKey[kMaxStages];
    bool m_SamplerKeyValid[kMaxStages] = {};
    GLuint m_ArrayBuffer = ~0u;
    // Where a draw's attributes come from: the input and the buffer of each stream. Plain data,
    // built zeroed and compared as bytes.
    struct InputBinding {
        VertexInput input;
        GLuint buffer[kMaxStreams];
    };
    struct InputBindingHash {
        size_t operator()(const InputBinding &b) const;
    };
    struct InputBindingEqual {
        bool operator()(const InputBinding &a, const InputBinding &b) const;
    };
    // One vertex array object per binding, its attribute pointers set once: a draw with another
    // binding binds its array instead of setting them again. Each keeps its own index buffer.
    struct VertexArray {
        GLuint name = 0;
        GLuint elements = 0; // the index buffer bound in it
    };
    std::unordered_map<InputBinding, VertexArray, InputBindingHash, InputBindingEqual> m_VertexArrays;
    InputBinding m_Input;                  // the binding of the array bound now
    VertexArray *m_Array = nullptr;        // null: the context's own empty array is bound
    VertexArray m_SharedArray;             // the context's own array, when inputs are set on it
    void RespecifyInput(const InputBinding &b);
    // Forgets every array that reads the buffer (a new buffer may take its name).
    void ForgetVertexArrays(GLuint buffer);

    // The program of the last draw and the key it was found by.
    ProgramKey m_LastKey;
    Program *m_LastProgram = nullptr;

    // Uniform groups: data, version and the inputs they were built from.
    float m_TransformData[3 * 16 + 4];
    float m_TextureData[8 * 16];
    float m_LightingData[kLightingVectors * 4];
    float m_MiscData[kMiscVectors * 4];
    uint64_t m_GroupVersion[kGroupCount] = {};
    uint64_t m_NextVersion = 1;
    struct TransformInputs {
        D3DMATRIX world, view, projection;
        D3DVIEWPORT8 viewport;
        UINT targetWidth, targetHeight;
    } m_TransformInputs;
    bool m_TransformValid = false;
    D3DMATRIX m_TextureInputs[kMaxStages];
    BYTE m_TextureInputCount[kMaxStages] = {};
    bool m_TextureValid = false;
    std::vector<BYTE> m_LightingInputs, m_LightingScratch;
    bool m_LightingValid = false;
    bool m_MiscValid = false;

    int m_Warnings = 0; // unsupported things reported so far (one line each, a few at most)

    // Drawing straight into the window (see CheckDirect).
    bool m_DirectAllowed = false;
    bool m_Direct = false;           // the two surfaces below live in the window's framebuffer now
    bool m_TargetIsWindow = false;   // the last clear or draw target was the window
    Surface *m_DirectBack = nullptr, *m_DirectDepth = nullptr;
    GLint m_DirectHeight = 0;
    bool m_ClipUpper = false;        // glClipControl's origin is the upper left (drawing into the window)
    bool m_OffscreenWindows = false; // SDL's offscreen driver: windows are surfaces nothing swaps
    void (*m_ClipControl)(GLenum origin, GLenum depth) = nullptr;
    // GLX: copies a rectangle of the window's back buffer to the screen, keeping the back buffer.
    void (*m_CopySubBuffer)(void *display, unsigned long drawable, int x, int y, int width, int height) = nullptr;
    void *(*m_CurrentDisplay)() = nullptr;
    unsigned long (*m_CurrentDrawable)() = nullptr;

    // ---- Draw statistics (d3d8_gl_drawstats.cpp) ----
    // Set by OSTELIN_D3D8_DRAW_STATS (samples written by every draw of every Nth frame, listed
    // on stderr) and OSTELIN_D3D8_SKIP_DRAWS (draws whose description holds a word are left out).
    struct DrawStats {
        bool read = false;   // the environment was read
        int generation = 0;  // of D3D8GLSkipDraws's words when read
        bool active = false; // either switch is set: draws are described
        int interval = 0;    // frames between listed frames; 0 none
        int frame = 0;
        std::vector<std::string> skipWords;
        std::vector<std::pair<GLuint, std::string>> pending; // the listed frame's queries so far
        std::vector<double> micros;                           // and the wall time of each
        std::chrono::steady_clock::time_point started;
        void Read();
        bool Skips(const std::string &what) const;
    } m_Stats;
    bool StatsActive() {
        if (!m_Stats.read || m_Stats.generation != g_SkipGeneration) {
            m_Stats.Read();
        }
        return m_Stats.active;
    }
    void StatsBegin(const std::string &what);
    void StatsEnd();
    // At a present: lists the frame's draws when it was a listed one, and counts the frame.
    void StatsFrame();
    std::string DescribeTarget(const DeviceState &state) const;
    std::string DescribeDraw(const DeviceState &state, const DrawCall &call, const ProgramKey &key) const;
};

// FALSE keeps every back buffer in its texture (tests and benchmarks compare the two ways).
extern bool g_NoDirect;
// TRUE sets each new vertex input on one array and draws without index ranges (benchmarks).
extern bool g_RespecifyInput;

// Counts of OpenGL errors met by every back end (tests expect none).
void NoteGLErrors(const char *where);
extern int g_GLErrorCount;

} // namespace glb
} // namespace d3d8
