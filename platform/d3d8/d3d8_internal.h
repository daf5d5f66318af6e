// Inside the Direct3D 8 stand-in: the objects behind the interfaces, the
// device's state record and the format and vertex-format tables.
//
// Included only by the stand-in's own sources and its back ends. Every object
// keeps two counts: the caller's references (AddRef/Release) and the
// device's own (bindings, containers). It is freed when both are zero, so a
// texture released while still bound stays valid until it is unbound, and it
// still counts as alive for the Reset check. Surfaces of a texture, cube
// texture or extra swap chain share their container's count; the device's
// own back buffers and depth surface live as long as the device.
#pragma once

#include "d3d8.h"

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace d3d8 {

class Device;
class Direct3D;
class Backend;

// ---- System memory ----

// A resource's system copy: zero bytes when made. Blocks of 64 KiB and more, and every block of a
// render target or depth surface (mapAnySize), are mapped from the system apart from the C heap,
// so pages nothing writes (a render target's or a depth surface's, drawn only by the back end)
// take no memory, and a copy given up goes back to the system at once instead of leaving a hole
// the heap keeps. The checking build takes every block from the heap, where the address
// sanitizer sees past its ends. Fails as a vector would (std::bad_alloc).
class SystemMemory {
public:
    SystemMemory() = default;
    explicit SystemMemory(size_t size, bool mapAnySize = false) : m_MapAnySize(mapAnySize) { Reset(size); }
    ~SystemMemory() { Reset(0); }
    SystemMemory(const SystemMemory &) = delete;
    SystemMemory &operator=(const SystemMemory &) = delete;
    // Drops the contents and holds size zero bytes instead (none for 0).
    void Reset(size_t size);
    // Makes every byte zero again, keeping the size: a mapped block's pages go back to the system
    // (the next write takes fresh zero pages), a heap block is cleared.
    void Zero();
    BYTE *data() { return m_Bits; }
    const BYTE *data() const { return m_Bits; }
    size_t size() const { return m_Size; }
    // True when the block is mapped apart from the heap.
    bool Mapped() const { return m_Mapped; }

private:
    BYTE *m_Bits = nullptr;
    size_t m_Size = 0;
    bool m_Mapped = false;
    [[maybe_unused]] bool m_MapAnySize = false; // blocks below 64 KiB are mapped too (not in the checking build)
};

// ---- Formats ----

struct FormatInfo {
    D3DFORMAT format;
    UINT bytesPerTexel; // 0 for block formats
    UINT blockBytes;    // bytes of a 4x4 block (DXT), else 0
    UINT depthBits;     // depth formats: bits of depth
    UINT stencilBits;   // depth formats: bits of stencil
    bool display;       // may be a display mode, back buffer or render target
    bool alpha;         // carries alpha
};

// The record of a format, or null for one the stand-in does not know.
const FormatInfo *FindFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
bool IsBlockFormat(D3DFORMAT format);
// Bytes of one row (a row of blocks for DXT) and of a whole level of that size.
UINT RowPitch(D3DFORMAT format, UINT width);
UINT LevelSize(D3DFORMAT format, UINT width, UINT height);
// Number of levels of a full chain down to 1 x 1.
UINT FullLevelCount(UINT width, UINT height);

// ---- Vertex formats and primitives ----

// Bytes of one vertex of a vertex-format code (texture sets by their size bits).
UINT FvfVertexSize(DWORD fvf);
// TRUE for a code the fixed-function pipeline can read.
bool FvfIsValid(DWORD fvf);
// Vertices (or indices) a draw of primitiveCount primitives reads; 0 for an unknown type.
UINT PrimitiveElementCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

// ---- Objects ----

enum class ObjectKind { Direct3D, Device, SwapChain, Surface, Texture, CubeTexture, VertexBuffer, IndexBuffer };

class Object {
public:
    explicit Object(ObjectKind kind);
    virtual ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    ObjectKind Kind() const { return m_Kind; }
    // The caller's references.
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    ULONG ExternalCount() const { return m_External; }
    // The stand-in's own references (bindings, containers, children).
    void InternalAddRef();
    void InternalRelease();
    // Freed by its owner only, whatever the counts (the device's own surfaces, texture levels).
    // The caller's count then starts at 0.
    void SetOwned();
    bool Owned() const { return m_Owned; }
    // The object whose counts stand for this one (a texture level's texture).
    virtual Object *RefTarget() { return this; }
    // The caller's last reference went away (the device drops its bindings here).
    virtual void OnExternalZero() {}

    void *backendData = nullptr; // the back end's own record of this object

private:
    void MaybeFree();

    ObjectKind m_Kind;
    ULONG m_External = 1;
    ULONG m_Internal = 0;
    bool m_Owned = false;
};

// Common fields of everything a device creates.
class Resource : public Object {
public:
    // holdsDevice: the resource keeps the device alive (everything but the device's own objects).
    Resource(ObjectKind kind, Device *device, D3DPOOL pool, DWORD usage, bool holdsDevice);
    ~Resource() override;
    Device *GetDeviceImpl() const { return m_Device; }
    D3DPOOL Pool() const { return m_Pool; }
    DWORD Usage() const { return m_Usage; }

private:
    Device *m_Device;
    D3DPOOL m_Pool;
    DWORD m_Usage;
    bool m_HoldsDevice;
};

class Surface final : public IDirect3DSurface8, public Resource {
public:
    // container: the texture, cube texture or swap chain whose count this surface shares, or null.
    // deviceOwned: one of the device's own surfaces (its back buffers, its depth surface).
    // Surfaces with a container or owned by the device are freed by their owner.
    Surface(Device *device, Object *container, bool deviceOwned, D3DFORMAT format, UINT width, UINT height,
            DWORD usage, D3DPOOL pool, UINT level = 0, D3DCUBEMAP_FACES face = D3DCUBEMAP_FACE_POSITIVE_X);

    ULONG AddRef() override { return RefTarget()->ExternalAddRef(); }
    ULONG Release() override { return RefTarget()->ExternalRelease(); }
    Object *RefTarget() override { return m_Container ? m_Container : this; }
    HRESULT GetDesc(D3DSURFACE_DESC *desc) override;
    HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    D3DFORMAT Format() const { return m_Format; }
    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    UINT Pitch() const { return m_Pitch; }
    UINT Size() const { return m_Size; }
    BYTE *Bits() { return m_Memory.data(); }
    const BYTE *Bits() const { return m_Memory.data(); }
    bool IsLocked() const { return m_Locked; }
    // A back end that holds a texture level's texels itself may give up the system copy
    // (ReleaseMemory) and must give it back, filled, before anything reads it: a lock gets it
    // back (RestoreMemory, contents undefined until the back end fills them) before its
    // pointer is computed.
    bool MemoryReleased() const { return m_Released; }
    void ReleaseMemory();
    void RestoreMemory();
    // A back end whose own storage holds a surface's contents may declare the system copy dead
    // as a whole (a clear overwrote all of it): it reads as zeros afterwards and a mapped copy
    // holds no pages. Nothing happens while the surface is locked or released.
    void DiscardMemory();
    UINT Level() const { return m_Level; }
    D3DCUBEMAP_FACES Face() const { return m_Face; }
    Object *Container() const { return m_Container; }
    D3DMULTISAMPLE_TYPE MultiSample() const { return m_MultiSample; }
    void SetMultiSample(D3DMULTISAMPLE_TYPE samples) { m_MultiSample = samples; }
    // The byte offset of texel (x, y) (of its block for DXT).
    size_t Offset(UINT x, UINT y) const;

private:
    Object *m_Container;
    D3DFORMAT m_Format;
    UINT m_Width, m_Height, m_Pitch;
    UINT m_Level;
    D3DCUBEMAP_FACES m_Face;
    D3DMULTISAMPLE_TYPE m_MultiSample = D3DMULTISAMPLE_NONE;
    UINT m_Size;                // bytes of the level, whether or not the system copy is held
    SystemMemory m_Memory;      // the system copy; empty while released
    bool m_Released = false;
    bool m_Locked = false;
    RECT m_LockRect{};
    DWORD m_LockFlags = 0;
};

class Texture final : public IDirect3DTexture8, public Resource {
public:
    Texture(Device *device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return LevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8 **surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT Format() const { return m_Format; }
    UINT LevelCount() const { return (UINT)m_Levels.size(); }
    Surface *LevelSurface(UINT level) const { return level < m_Levels.size() ? m_Levels[level] : nullptr; }

private:
    D3DFORMAT m_Format;
    std::vector<Surface *> m_Levels;
};

class CubeTexture final : public IDirect3DCubeTexture8, public Resource {
public:
    CubeTexture(Device *device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CubeTexture() override;

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return LevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8 **surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

    D3DFORMAT Format() const { return m_Format; }
    UINT LevelCount() const { return m_LevelCount; }
    Surface *FaceSurface(DWORD face, UINT level) const;

private:
    D3DFORMAT m_Format;
    UINT m_LevelCount;
    std::vector<Surface *> m_Surfaces; // face-major: face * levels + level
};

// Either kind of texture (a Texture has one face): its format, faces, levels and the surface of a level.
D3DFORMAT TextureFormat(const Resource &texture);
UINT TextureFaceCount(const Resource &texture);
UINT TextureLevelCount(const Resource &texture);
Surface *TextureSurface(const Resource &texture, UINT face, UINT level);

// Vertex and index buffers share their storage and lock rules.
class Buffer : public Resource {
public:
    Buffer(ObjectKind kind, Device *device, UINT length, DWORD usage, D3DPOOL pool);
    // self: the interface the caller locked through (recorded with the call).
    HRESULT LockImpl(const void *self, UINT offset, UINT size, BYTE **data, DWORD flags);
    HRESULT UnlockImpl();
    UINT Length() const { return (UINT)m_Memory.size(); }
    BYTE *Bits() { return m_Memory.data(); }
    const BYTE *Bits() const { return m_Memory.data(); }
    int LockCount() const { return m_LockCount; }
    // Counts the locks that may have written the memory (compared by what is kept from it).
    uint64_t WriteVersion() const { return m_WriteVersion; }

private:
    HRESULT LockChecked(UINT offset, UINT size, BYTE **data, DWORD flags);
    SystemMemory m_Memory;
    uint64_t m_WriteVersion = 1;
    int m_LockCount = 0;
    UINT m_DirtyBegin = 0, m_DirtyEnd = 0; // bytes written under the current locks
    DWORD m_DirtyFlags = 0;                // D3DLOCK_DISCARD if any of them discarded, NOOVERWRITE if all promised it
    bool m_Dirty = false;
};

class VertexBuffer final : public IDirect3DVertexBuffer8, public Buffer {
public:
    VertexBuffer(Device *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : Buffer(ObjectKind::VertexBuffer, device, length, usage, pool), m_Fvf(fvf) {}
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE **data, DWORD flags) override {
        return LockImpl(static_cast<IDirect3DVertexBuffer8 *>(this), offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockImpl(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC *desc) override;
    DWORD Fvf() const { return m_Fvf; }

private:
    DWORD m_Fvf;
};

class IndexBuffer final : public IDirect3DIndexBuffer8, public Buffer {
public:
    IndexBuffer(Device *device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : Buffer(ObjectKind::IndexBuffer, device, length, usage, pool), m_Format(format) {}
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, BYTE **data, DWORD flags) override {
        return LockImpl(static_cast<IDirect3DIndexBuffer8 *>(this), offset, size, data, flags);
    }
    HRESULT Unlock() override { return UnlockImpl(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC *desc) override;
    D3DFORMAT Format() const { return m_Format; }
    UINT IndexSize() const { return m_Format == D3DFMT_INDEX32 ? 4 : 2; }
    // The smallest and largest of `count` indices from `start`, read once per run of indices
    // until a lock may write the buffer (a model draws the same runs every frame).
    void IndexBounds(UINT start, UINT count, UINT *low, UINT *high);

private:
    struct Bounds {
        uint64_t version; // the buffer's WriteVersion when they were read
        UINT low, high;
    };
    D3DFORMAT m_Format;
    std::unordered_map<uint64_t, Bounds> m_Bounds; // by start << 32 | count
};

class SwapChain final : public IDirect3DSwapChain8, public Resource {
public:
    // implicit: the device's own chain (its back buffers are the device's and never freed early).
    SwapChain(Device *device, const D3DPRESENT_PARAMETERS &parameters, bool implicit);
    ~SwapChain() override;

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    HRESULT Present(const RECT *source, const RECT *dest, HWND destWindow, const RGNDATA *dirty) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8 **surface) override;

    const D3DPRESENT_PARAMETERS &Parameters() const { return m_Parameters; }
    Surface *BackBuffer(UINT index) const { return index < m_BackBuffers.size() ? m_BackBuffers[index] : nullptr; }
    HWND Window() const { return m_Parameters.hDeviceWindow; }
    bool Implicit() const { return m_Implicit; }

private:
    D3DPRESENT_PARAMETERS m_Parameters;
    bool m_Implicit;
    std::vector<Surface *> m_BackBuffers;
};

// ---- Shaders ----

// One decoded vertex-shader declaration element: stream, register, data type.
struct VertexElement {
    UINT stream;
    UINT reg;
    UINT type;   // 0 FLOAT1, 1 FLOAT2, 2 FLOAT3, 3 FLOAT4, 4 D3DCOLOR, 5 UBYTE4, 6 SHORT2, 7 SHORT4
    UINT offset; // bytes from the start of the vertex in its stream
};

struct VertexShader {
    std::vector<DWORD> declaration; // tokens, end token included
    std::vector<DWORD> function;    // tokens, end token included; empty for fixed function
    std::vector<VertexElement> elements;
    UINT streamStride[16] = {};     // bytes per vertex each stream supplies
    DWORD usage = 0;
};

// One ps.1.x instruction, decoded. The back end translates programs of these.
struct PixelShaderParam {
    D3DSHADER_PARAM_REGISTER_TYPE type;
    UINT index;
    DWORD writeMask; // destinations: D3DSP_WRITEMASK_* bits
    DWORD swizzle;   // sources: 8 bits, two per component, x y z w
    DWORD modifier;  // sources: D3DSPSM_* >> D3DSP_SRCMOD_SHIFT; destinations: result modifier bits 20-23 >> 20
    DWORD shift;     // destinations: shift scale bits 24-27 >> 24
};

struct PixelShaderInstruction {
    D3DSHADER_INSTRUCTION_OPCODE_TYPE opcode;
    bool coissue;
    PixelShaderParam dest;
    UINT sourceCount;
    PixelShaderParam source[3];
    float constant[4]; // DEF: the values
};

struct PixelShader {
    DWORD version; // D3DPS_VERSION(1, x)
    std::vector<DWORD> tokens;
    std::vector<PixelShaderInstruction> instructions;
};

// Decodes a ps.1.x token stream (at most maxTokens read). D3DERR_INVALIDCALL for anything the
// stand-in cannot run: unknown opcodes, registers out of range, a missing end token.
HRESULT DecodePixelShader(const DWORD *tokens, size_t maxTokens, DWORD maxVersion, PixelShader *out);
// Decodes a vertex-shader declaration (and keeps the function tokens). D3DERR_INVALIDCALL on bad tokens.
HRESULT DecodeVertexShader(const DWORD *declaration, const DWORD *function, size_t maxTokens, VertexShader *out);

// ---- Device state ----

constexpr UINT kMaxRenderState = 180;
constexpr UINT kMaxStages = 8;
constexpr UINT kMaxStageState = 32;
constexpr UINT kMaxStreams = 16;
constexpr UINT kMaxVertexShaderConstants = 96;
constexpr UINT kMaxPixelShaderConstants = 8;
constexpr UINT kTransformSlots = 10 + 256; // view, projection, texture 0-7, world 0-255

// The slot of a transform state, or -1 for a number that is not one.
int TransformSlot(DWORD state);
// TRUE for render-state and stage-state numbers the device knows.
bool IsRenderState(DWORD state);
bool IsStageState(DWORD type);

struct LightSlot {
    D3DLIGHT8 light;
    bool enabled;
};

struct StreamBinding {
    VertexBuffer *buffer = nullptr;
    UINT stride = 0;
};

// Everything a draw depends on; the back end reads it for every Clear and Draw.
struct DeviceState {
    DWORD renderState[kMaxRenderState];
    DWORD stageState[kMaxStages][kMaxStageState];
    Resource *texture[kMaxStages] = {}; // Texture or CubeTexture
    D3DMATRIX transform[kTransformSlots];
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    std::map<DWORD, LightSlot> lights;
    DWORD vertexShader = 0; // vertex-format code or odd handle
    DWORD pixelShader = 0;
    float vertexConstant[kMaxVertexShaderConstants][4] = {};
    float pixelConstant[kMaxPixelShaderConstants][4] = {};
    StreamBinding stream[kMaxStreams];
    IndexBuffer *indices = nullptr;
    UINT baseVertex = 0;
    Surface *renderTarget = nullptr;
    Surface *depthStencil = nullptr;
    UINT currentPalette = 0;
};

// A validated draw, as the back end receives it.
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount;   // vertices the primitives read (non-indexed), or indices (indexed)
    UINT startVertex;   // non-indexed: first vertex of stream 0
    bool indexed;
    UINT minIndex;      // indexed: every index lies in [minIndex, minIndex + rangeCount)
    UINT rangeCount;
    INT baseVertex;     // added to every index
    UINT startIndex;    // index buffer draws: first index
    UINT lowIndex, highIndex; // indexed: the smallest and largest index the draw reads
    const void *indices;     // the first index read (buffer memory or the caller's)
    D3DFORMAT indexFormat;
    const BYTE *userVertices; // UP draws: the caller's vertices (stream 0), else null
    UINT userStride;
    DWORD fvf;                // 0 when a vertex-shader handle is in use
    const VertexShader *vertexShader; // null for a vertex-format code
    const PixelShader *pixelShader;   // null for the fixed-function stages
};

} // namespace d3d8
