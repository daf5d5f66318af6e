// Surfaces, textures, cube textures, vertex and index buffers and swap chains.
//
// Every resource lives in system memory, tightly packed, whatever its pool:
// a lock hands out a pointer into that memory (write-only buffers read back
// too), and the back end is told about every lock and unlock so that a
// drawing back end can read a target back before a lock and upload what was
// written after it. A back end that keeps a texture's texels itself may give
// a level's system copy up between locks and fill it again at the next lock. Locks are validated before any pointer is computed: a bad
// rectangle, level, face, offset or size is D3DERR_INVALIDCALL.
#include "d3d8_device.h"

#include <string.h>
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer guards heap blocks with red zones but puts none around raw mappings, so in
// these builds every block comes from calloc and overruns through a locked pointer are caught.
#define D3D8_HEAP_ONLY_SYSTEM_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define D3D8_HEAP_ONLY_SYSTEM_MEMORY 1
#endif
#endif

namespace d3d8 {

// ---- System memory ----

void SystemMemory::Reset(size_t size) {
    // The old block has to go back the way it came, munmap with its full size or free, so this
    // runs before m_Size and m_Mapped are cleared.
    if (m_Bits) {
        if (m_Mapped) {
            munmap(m_Bits, m_Size);
        } else {
            free(m_Bits);
        }
    }
    // Clearing the fields before allocating leaves a valid empty object if the allocation below
    // throws. Old contents are never carried over, and the new block reads as zeros on both paths.
    m_Bits = nullptr;
    m_Size = 0;
    m_Mapped = false;
    if (size == 0) {
        return;
    }
#ifndef D3D8_HEAP_ONLY_SYSTEM_MEMORY
    // Blocks of 65536 bytes or more are mapped directly, for example a 128 x 128 level at 4 bytes
    // per pixel, so that Zero can drop their pages instead of writing them. A failed mmap falls
    // through to calloc.
    if (size >= 64 * 1024 || m_MapAnySize) {
        void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block != MAP_FAILED) {
            m_Bits = static_cast<BYTE *>(block);
            m_Size = size;
            m_Mapped = true;
            return;
        }
    }
#endif
    m_Bits = static_cast<BYTE *>(calloc(size, 1));
    if (!m_Bits) {
        throw std::bad_alloc();
    }
    m_Size = size;
}

// Keeps the block and its address and clears only the contents. Heap blocks, and mappings for
// which madvise fails, are cleared by memset.
void SystemMemory::Zero() {
    if (!m_Bits) {
        return;
    }
    if (m_Mapped && madvise(m_Bits, m_Size, MADV_DONTNEED) == 0) {
        return; // a private anonymous mapping reads as zeros after this
    }
    memset(m_Bits, 0, m_Size);
}

namespace {

// Empty and inverted rectangles are refused. The signed tests come first: with left >= 0 and left
// < right, right is positive, so the cast to UINT cannot turn a negative edge into a huge one.
bool RectInside(const RECT &r, UINT width, UINT height) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && (UINT)r.right <= width &&
           (UINT)r.bottom <= height;
}

// DXT rectangles start on block corners and end on a block corner or the surface's edge.
bool RectOnBlocks(const RECT &r, UINT width, UINT height) {
    // On a 10 x 10 surface the right edge may be 4, 8 or 10. The edge exception also lets a 2 x 2
    // mip level be locked whole.
    return (r.left % 4) == 0 && (r.top % 4) == 0 && ((r.right % 4) == 0 || (UINT)r.right == width) &&
           ((r.bottom % 4) == 0 || (UINT)r.bottom == height);
}

} // namespace

// ---- Surface ----

Surface::Surface(Device *device, Object *container, bool deviceOwned, D3DFORMAT format, UINT width, UINT height,
                 DWORD usage, D3DPOOL pool, UINT level, D3DCUBEMAP_FACES face)
    : Resource(ObjectKind::Surface, device, pool, usage, !container && !deviceOwned), m_Container(container),
      m_Format(format), m_Width(width), m_Height(height), m_Pitch(RowPitch(format, width)), m_Level(level),
      m_Face(face), m_Size(LevelSize(format, width, height)),
      m_Memory(m_Size, (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) {
    // A surface made for a container or by the device is marked owned, matching the last argument
    // given to Resource above, which is true only for a standalone surface.
    if (container || deviceOwned) {
        SetOwned();
    }
}

// Byte offset of a texel in the packed memory. Block formats count in 4 x 4 blocks, so x and y
// must lie on a block corner: with 8-byte blocks, (8, 4) is one pitch plus 16. With 4 bytes per
// texel and a pitch of 256, (3, 2) is 512 + 12 = 524.
size_t Surface::Offset(UINT x, UINT y) const {
    if (IsBlockFormat(m_Format)) {
        return (size_t)(y / 4) * m_Pitch + (size_t)(x / 4) * FindFormat(m_Format)->blockBytes;
    }
    return (size_t)y * m_Pitch + (size_t)x * FindFormat(m_Format)->bytesPerTexel;
}

// Does nothing while locked, because the caller still holds a pointer into the block. m_Released
// tells an intentionally dropped block from a surface of size zero, and RestoreMemory relies on
// it.
void Surface::ReleaseMemory() {
    if (!m_Locked && m_Size != 0) {
        m_Memory.Reset(0);
        m_Released = true;
    }
}

// The contents become zeros but the block stays allocated, unlike ReleaseMemory. A locked surface
// is left alone, since its holder may be reading or writing it.
void Surface::DiscardMemory() {
    if (!m_Locked && !m_Released) {
        m_Memory.Zero();
    }
}

// Brings back a zeroed block, not the earlier texels; whoever needs those must fill them in
// afterwards. The flag is cleared only after Reset succeeds, so a failed allocation leaves the
// surface marked as released.
void Surface::RestoreMemory() {
    if (m_Released) {
        m_Memory.Reset(m_Size);
        m_Released = false;
    }
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC *desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = Size();
    desc->MultiSampleType = m_MultiSample;
    desc->Width = m_Width;
    desc->Height = m_Height;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) {
    // A surface takes one lock at a time, unlike Buffer, which counts nested locks.
    if (!locked || m_Locked) {
        return D3DERR_INVALIDCALL;
    }
    if (flags & ~(D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE)) {
        return D3DERR_INVALIDCALL;
    }
    // Depth surfaces and default-pool surfaces are not lockable; a back buffer is when the device
    // was asked for a lockable one.
    if (IsDepthFormat(m_Format) && m_Format != D3DFMT_D16_LOCKABLE) {
        return D3DERR_INVALIDCALL;
    }
    if (Pool() == D3DPOOL_DEFAULT) {
        // Back buffers of the implicit chain are created without a container, so they can only be
        // recognised by walking that chain.
        SwapChain *chain = GetDeviceImpl()->ImplicitSwapChain();
        bool backBuffer = false;
        for (UINT i = 0; chain && chain->BackBuffer(i); ++i) {
            backBuffer |= chain->BackBuffer(i) == this;
        }
        // Back buffers of an additional chain carry that chain as container, and its own
        // parameters then decide whether they are lockable. A default-pool texture level matches
        // neither case and is refused.
        if (m_Container && m_Container->Kind() == ObjectKind::SwapChain) {
            chain = static_cast<SwapChain *>(m_Container);
            backBuffer = true;
        }
        if (!backBuffer || !chain || !(chain->Parameters().Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) {
            return D3DERR_INVALIDCALL;
        }
    }
    RECT r = rect ? *rect : RECT{0, 0, (LONG)m_Width, (LONG)m_Height};
    if (!RectInside(r, m_Width, m_Height)) {
        return D3DERR_INVALIDCALL;
    }
    if (IsBlockFormat(m_Format) && !RectOnBlocks(r, m_Width, m_Height)) {
        return D3DERR_INVALIDCALL;
    }
    // Asked only once the arguments have passed, so an invalid call reports its own error. An
    // injected failure returns before the back end is told or any lock state changes.
    HRESULT injected = TakeInjectedFailure(D3D8TEST_FAIL_LOCK);
    if (FAILED(injected)) {
        return injected;
    }
    // The back end hears of the lock while m_Locked is still false, and before the pointer is
    // taken, so it can restore and fill the memory first.
    GetDeviceImpl()->GetBackend().SurfaceLocked(*this, r, flags);
    RestoreMemory(); // a back end that could not fill it still hands out valid memory
    m_Locked = true;
    // Balanced by the -1 in UnlockRect; every successful lock must add exactly one.
    GetDeviceImpl()->SurfaceLocks(1);
    m_LockRect = r;
    m_LockFlags = flags;
    locked->Pitch = (INT)m_Pitch;
    // Computed after RestoreMemory, which may have allocated a new block. The pointer is to the
    // rectangle's top left texel, while Pitch stays that of the whole surface.
    locked->pBits = m_Memory.data() + Offset((UINT)r.left, (UINT)r.top);
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!m_Locked) {
        return D3DERR_INVALIDCALL;
    }
    // Cleared before the back end is called, because ReleaseMemory and DiscardMemory ignore a
    // locked surface and a back end may want to give the copy up once it has uploaded it.
    m_Locked = false;
    GetDeviceImpl()->SurfaceLocks(-1);
    GetDeviceImpl()->GetBackend().SurfaceUnlocked(*this, m_LockRect, m_LockFlags);
    return D3D_OK;
}

// ---- Texture ----

Texture::Texture(Device *device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(ObjectKind::Texture, device, pool, usage, true), m_Format(format) {
    for (UINT i = 0; i < levels; ++i) {
        // Each level halves both sides and stops at 1: a 256 x 64 texture has a level 7 of 2 x 1,
        // since 64 >> 7 is 0.
        UINT w = width >> i, h = height >> i;
        m_Levels.push_back(new Surface(device, this, false, format, w ? w : 1, h ? h : 1, usage, pool, i));
    }
}

Texture::~Texture() {
    // The texture holds its levels as plain pointers and deletes them itself, whatever references
    // were handed out.
    for (Surface *s : m_Levels) {
        delete s;
    }
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) {
    Surface *s = LevelSurface(level);
    return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8 **surface) {
    Surface *s = LevelSurface(level);
    if (!surface || !s) {
        return D3DERR_INVALIDCALL;
    }
    // The caller receives a reference of its own and must release it.
    s->AddRef();
    *surface = s;
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) {
    Surface *s = LevelSurface(level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
    Surface *s = LevelSurface(level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

// ---- Cube texture ----

CubeTexture::CubeTexture(Device *device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(ObjectKind::CubeTexture, device, pool, usage, true), m_Format(format), m_LevelCount(levels) {
    // All levels of face 0 come first, then those of face 1 and so on. FaceSurface depends on this
    // order.
    for (UINT face = 0; face < 6; ++face) {
        for (UINT i = 0; i < levels; ++i) {
            UINT e = edge >> i;
            m_Surfaces.push_back(new Surface(device, this, false, format, e ? e : 1, e ? e : 1, usage, pool, i,
                                             (D3DCUBEMAP_FACES)face));
        }
    }
}

CubeTexture::~CubeTexture() {
    for (Surface *s : m_Surfaces) {
        delete s;
    }
}

Surface *CubeTexture::FaceSurface(DWORD face, UINT level) const {
    // Both indices need checking: a level that is too large would otherwise land on a surface of
    // the next face.
    if (face >= 6 || level >= m_LevelCount) {
        return nullptr;
    }
    // With 4 levels, face 2 at level 1 is entry 2 * 4 + 1 = 9.
    return m_Surfaces[face * m_LevelCount + level];
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) {
    // The faces share size, format and usage, so face 0 answers for all six.
    Surface *s = FaceSurface(0, level);
    return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8 **surface) {
    Surface *s = FaceSurface(face, level);
    if (!surface || !s) {
        return D3DERR_INVALIDCALL;
    }
    s->AddRef();
    *surface = s;
    return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT *locked, const RECT *rect,
                              DWORD flags) {
    Surface *s = FaceSurface(face, level);
    return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    Surface *s = FaceSurface(face, level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

// ---- Either kind of texture ----

D3DFORMAT TextureFormat(const Resource &texture) {
    // Anything that is not a Texture is cast to CubeTexture unchecked, here and in the helpers
    // below, so callers must pass one of the two kinds.
    if (texture.Kind() == ObjectKind::Texture) {
        return static_cast<const Texture &>(texture).Format();
    }
    return static_cast<const CubeTexture &>(texture).Format();
}

UINT TextureFaceCount(const Resource &texture) { return texture.Kind() == ObjectKind::CubeTexture ? 6 : 1; }

UINT TextureLevelCount(const Resource &texture) {
    if (texture.Kind() == ObjectKind::Texture) {
        return static_cast<const Texture &>(texture).LevelCount();
    }
    return static_cast<const CubeTexture &>(texture).LevelCount();
}

// The face is ignored for a plain texture, which lets callers loop over TextureFaceCount and
// TextureLevelCount without telling the kinds apart.
Surface *TextureSurface(const Resource &texture, UINT face, UINT level) {
    if (texture.Kind() == ObjectKind::Texture) {
        return static_cast<const Texture &>(texture).LevelSurface(level);
    }
    return static_cast<const CubeTexture &>(texture).FaceSurface(face, level);
}

// ---- Buffers ----

Buffer::Buffer(ObjectKind kind, Device *device, UINT length, DWORD usage, D3DPOOL pool)
    : Resource(kind, device, pool, usage, true), m_Memory(length) {}

namespace {

// Records the call together with its result, so refused locks appear in the record too.
HRESULT RecordedLock(const void *self, UINT offset, UINT size, DWORD flags, HRESULT hr) {
    D3D8TestCall call = MakeCall(D3D8CALL_LOCKBUFFER, hr, offset, size, flags);
    call.object = self;
    RecordCall(call);
    return hr;
}

} // namespace

// self is the address recorded as the locked object; the checks and the lock itself are done in
// LockChecked.
HRESULT Buffer::LockImpl(const void *self, UINT offset, UINT size, BYTE **data, DWORD flags) {
    HRESULT hr = LockChecked(offset, size, data, flags);
    return RecordedLock(self, offset, size, flags, hr);
}

HRESULT Buffer::LockChecked(UINT offset, UINT size, BYTE **data, DWORD flags) {
    if (!data) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    if (flags & ~(D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK | D3DLOCK_NOOVERWRITE | D3DLOCK_DISCARD)) {
        return D3DERR_INVALIDCALL;
    }
    // Discard and no-overwrite are accepted only on buffers created as dynamic.
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(Usage() & D3DUSAGE_DYNAMIC)) {
        return D3DERR_INVALIDCALL;
    }
    // Both promises concern writing, so they contradict a read-only lock.
    if ((flags & D3DLOCK_READONLY) && (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE))) {
        return D3DERR_INVALIDCALL;
    }
    uint64_t length = m_Memory.size();
    // Size 0 means up to the end of the buffer. The sum is taken in 64 bits because offset 16 with
    // size 0xFFFFFFF8 would wrap to 8 in 32 bits and pass the range check.
    uint64_t end = size == 0 ? length : (uint64_t)offset + size;
    if (offset >= length || end > length) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT injected = TakeInjectedFailure(D3D8TEST_FAIL_LOCK);
    if (FAILED(injected)) {
        return injected;
    }
    // Writing locks are gathered into one byte range until the last unlock. Locks of 0 to 64 and
    // 256 to 320 are reported as 0 to 320, including the untouched gap.
    if (!(flags & D3DLOCK_READONLY)) {
        ++m_WriteVersion;
        const DWORD promise = flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE);
        if (!m_Dirty) {
            m_DirtyBegin = offset;
            m_DirtyEnd = (UINT)end;
            m_DirtyFlags = promise;
            m_Dirty = true;
        } else {
            m_DirtyBegin = offset < m_DirtyBegin ? offset : m_DirtyBegin;
            m_DirtyEnd = (UINT)end > m_DirtyEnd ? (UINT)end : m_DirtyEnd;
            // One discard among the locks marks the whole range as discarded, whereas no-overwrite
            // survives only if every writing lock promised it; a single lock without it could have
            // touched data in use.
            m_DirtyFlags = ((m_DirtyFlags | promise) & D3DLOCK_DISCARD) | (m_DirtyFlags & promise & D3DLOCK_NOOVERWRITE);
        }
    }
    ++m_LockCount;
    *data = m_Memory.data() + offset;
    return D3D_OK;
}

HRESULT Buffer::UnlockImpl() {
    if (m_LockCount == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Only the unlock that brings the count to zero reports the range. If all the locks were
    // read-only, m_Dirty is unset and the back end is not called.
    if (--m_LockCount == 0 && m_Dirty) {
        m_Dirty = false;
        // Counted again after the increment at lock time, because the data may change in between:
        // a version noted while the buffer was locked no longer matches.
        ++m_WriteVersion;
        GetDeviceImpl()->GetBackend().BufferUnlocked(*this, m_DirtyBegin, m_DirtyEnd - m_DirtyBegin, m_DirtyFlags);
    }
    return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC *desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    desc->Format = (D3DFORMAT)100; // vertex data
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = Length();
    desc->FVF = m_Fvf;
    return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC *desc) {
    if (!desc) {
        return D3DERR_INVALIDCALL;
    }
    desc->Format = m_Format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = Usage();
    desc->Pool = Pool();
    desc->Size = Length();
    return D3D_OK;
}

// ---- Swap chain ----

SwapChain::SwapChain(Device *device, const D3DPRESENT_PARAMETERS &parameters, bool implicit)
    : Resource(ObjectKind::SwapChain, device, D3DPOOL_DEFAULT, 0, !implicit), m_Parameters(parameters),
      m_Implicit(implicit) {
    if (implicit) {
        SetOwned();
    }
    // Implicit back buffers get no container and are owned by the device; the others name this
    // chain as container. Surface::LockRect depends on that difference to find the right chain.
    for (UINT i = 0; i < parameters.BackBufferCount; ++i) {
        Surface *s = new Surface(device, implicit ? nullptr : this, implicit, parameters.BackBufferFormat,
                                 parameters.BackBufferWidth, parameters.BackBufferHeight, D3DUSAGE_RENDERTARGET,
                                 D3DPOOL_DEFAULT);
        s->SetMultiSample(parameters.MultiSampleType);
        m_BackBuffers.push_back(s);
    }
}

SwapChain::~SwapChain() {
    for (Surface *s : m_BackBuffers) {
        delete s;
    }
}

HRESULT SwapChain::Present(const RECT *source, const RECT *dest, HWND destWindow, const RGNDATA *dirty) {
    // Source and destination rectangles are accepted only with the two copy swap effects.
    if ((source || dest) && m_Parameters.SwapEffect != D3DSWAPEFFECT_COPY &&
        m_Parameters.SwapEffect != D3DSWAPEFFECT_COPY_VSYNC) {
        return D3DERR_INVALIDCALL;
    }
    return GetDeviceImpl()->PresentChain(this);
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8 **surface) {
    if (!surface || type != D3DBACKBUFFER_TYPE_MONO || index >= m_BackBuffers.size()) {
        return D3DERR_INVALIDCALL;
    }
    // The caller gets a reference to release, while the chain keeps the surface and deletes it in
    // its destructor.
    m_BackBuffers[index]->AddRef();
    *surface = m_BackBuffers[index];
    return D3D_OK;
}

} // namespace d3d8
