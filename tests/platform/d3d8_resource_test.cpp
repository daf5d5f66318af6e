// Resources: tight system-memory storage, locks and read-back, clears and
// surface copies through the null back end.
#include "d3d8_fixture.h"
#include "d3d8_internal.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

// Pitch and stored size of every level, the bytes native textures hold per level.
TEST_F(D3D8Test, TextureLevelsAreTightlyPacked) {
    // Pitch is the bytes of one row, or of one block row for DXT formats, and size is pitch times
    // rows. A8R8G8B8 at 64 x 32 gives 64 * 4 = 256 and 256 * 32 = 8192. DXT1 at 16 x 16 gives 4
    // blocks * 8 bytes = 32 and 4 block rows = 128. Rows with fewer than four levels leave the
    // rest of the arrays zero, and the loop stops at levels before reading them.
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        UINT levels;
        UINT pitch[4];
        UINT size[4];
    } cases[] = {
        {D3DFMT_A8R8G8B8, 64, 32, 4, {256, 128, 64, 32}, {8192, 2048, 512, 128}},
        {D3DFMT_R5G6B5, 16, 16, 3, {32, 16, 8}, {512, 128, 32}},
        {D3DFMT_P8, 32, 8, 3, {32, 16, 8}, {256, 64, 16}},
        {D3DFMT_L8, 8, 8, 1, {8}, {64}},
        // One block row per 4 texel rows; levels below 4 texels still take one block.
        {D3DFMT_DXT1, 16, 16, 4, {32, 16, 8, 8}, {128, 32, 8, 8}},
        {D3DFMT_DXT5, 16, 8, 4, {64, 32, 16, 16}, {128, 32, 16, 16}},
        {D3DFMT_DXT3, 8, 8, 4, {32, 16, 16, 16}, {64, 16, 16, 16}},
    };
    for (const Case &c : cases) {
        IDirect3DTexture8 *texture = nullptr;
        ASSERT_EQ(D3D_OK, Device()->CreateTexture(c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &texture))
            << c.format;
        ASSERT_EQ(c.levels, texture->GetLevelCount());
        for (UINT i = 0; i < c.levels; ++i) {
            D3DSURFACE_DESC desc;
            ASSERT_EQ(D3D_OK, texture->GetLevelDesc(i, &desc));
            EXPECT_EQ(c.size[i], desc.Size) << c.format << " level " << i;
            D3DLOCKED_RECT locked;
            ASSERT_EQ(D3D_OK, texture->LockRect(i, &locked, nullptr, D3DLOCK_READONLY));
            EXPECT_EQ((INT)c.pitch[i], locked.Pitch) << c.format << " level " << i;
            EXPECT_EQ(D3D_OK, texture->UnlockRect(i));
        }
        D3DSURFACE_DESC desc;
        // Valid levels run from 0 to levels - 1, so the count itself is the first index refused.
        EXPECT_EQ(D3DERR_INVALIDCALL, texture->GetLevelDesc(c.levels, &desc));
        texture->Release();
    }
}

TEST_F(D3D8Test, TextureLocksWriteAndReadBackTheSameMemory) {
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(16, 16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &whole, nullptr, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &part, nullptr, 0)) << "locked once at a time";
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Each texel stores its own position, y in the second byte and x in the lowest, so a
            // later read tells where it came from. Indexing by y * 16 + x relies on the packed
            // pitch of 64 bytes, 16 texels of 4.
            static_cast<DWORD *>(whole.pBits)[y * 16 + x] = (DWORD)(y << 8 | x);
        }
    }
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->UnlockRect(0));
    // The rectangle moves only the start of the lock; the pitch stays that of the whole level. The
    // first texel is therefore (3, 5), stored as 0x503, and 16 + 1 texels on, one row down and one
    // to the right, lies (4, 6), stored as 0x604.
    RECT r = {3, 5, 7, 9};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &part, &r, D3DLOCK_READONLY));
    EXPECT_EQ(64, part.Pitch);
    EXPECT_EQ((DWORD)(5 << 8 | 3), static_cast<DWORD *>(part.pBits)[0]);
    EXPECT_EQ((DWORD)(6 << 8 | 4), static_cast<const DWORD *>(part.pBits)[16 + 1]);
    texture->UnlockRect(0);
    // Levels are separate memory.
    ASSERT_EQ(D3D_OK, texture->LockRect(1, &part, nullptr, 0));
    // Level 0 was filled to its last texel, so a zero here also shows that none of it ran over
    // into level 1.
    EXPECT_EQ(0u, static_cast<DWORD *>(part.pBits)[0]);
    texture->UnlockRect(1);
    texture->Release();
}

TEST_F(D3D8Test, CubeFacesHoldTheirOwnTexels) {
    IDirect3DCubeTexture8 *cube = nullptr;
    // Zero levels asks for the full chain: 32, 16, 8, 4, 2 and 1 make the six levels expected
    // below.
    ASSERT_EQ(D3D_OK, Device()->CreateCubeTexture(32, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube));
    EXPECT_EQ(6u, cube->GetLevelCount());
    for (DWORD face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, cube->LockRect((D3DCUBEMAP_FACES)face, 1, &locked, nullptr, 0));
        // Marks every face with its own number before any is read back, so faces sharing memory
        // would show the last mark, 0xF5. D3DCUBEMAP_FACE_NEGATIVE_Y is face 3, hence the 0xF3
        // below, on level 1, which is 16 texels wide.
        static_cast<DWORD *>(locked.pBits)[0] = 0xF0 + face;
        ASSERT_EQ(D3D_OK, cube->UnlockRect((D3DCUBEMAP_FACES)face, 1));
    }
    IDirect3DSurface8 *surface = nullptr;
    ASSERT_EQ(D3D_OK, cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &surface));
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    EXPECT_EQ(16u, desc.Width);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0xF3u, static_cast<DWORD *>(locked.pBits)[0]);
    surface->UnlockRect();
    surface->Release();
    // Faces and levels both run from 0 to 5 here, so 6 is the first value out of range for each.
    EXPECT_EQ(D3DERR_INVALIDCALL, cube->GetCubeMapSurface((D3DCUBEMAP_FACES)6, 0, &surface));
    EXPECT_EQ(D3DERR_INVALIDCALL, cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 6, &locked, nullptr, 0));
    cube->Release();
}

TEST_F(D3D8Test, WriteOnlyBuffersReadBackAndLocksNest) {
    IDirect3DVertexBuffer8 *vb = nullptr;
    ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer(0x40000, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                   D3DPOOL_DEFAULT, &vb));
    BYTE *first = nullptr, *second = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(0, 3600, &first, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK));
    // Taken while the first lock is still open. Both pointers lead into the same storage, 3612
    // bytes apart, and each lock needs its own Unlock: two succeed and the third finds nothing
    // locked.
    ASSERT_EQ(D3D_OK, vb->Lock(3612, 280, &second, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK));
    EXPECT_EQ(first + 3612, second);
    memset(second, 0x5A, 280);
    EXPECT_EQ(D3D_OK, vb->Unlock());
    EXPECT_EQ(D3D_OK, vb->Unlock());
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Unlock());
    BYTE *read = nullptr;
    // A size of zero sets no length, but the offset still counts: read starts at byte 3612, so
    // read[279] is byte 3891, the last one the memset wrote.
    ASSERT_EQ(D3D_OK, vb->Lock(3612, 0, &read, D3DLOCK_READONLY));
    EXPECT_EQ(0x5A, read[279]);
    vb->Unlock();
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(D3D_OK, vb->GetDesc(&desc));
    EXPECT_EQ(0x40000u, desc.Size);
    EXPECT_EQ((DWORD)(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC), desc.Usage);
    vb->Release();

    IDirect3DIndexBuffer8 *ib = nullptr;
    ASSERT_EQ(D3D_OK, Device()->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib));
    ASSERT_EQ(D3D_OK, ib->Lock(0, 0, &read, 0));
    // Twelve bytes hold six 16-bit indices. Number 5 is the last and starts at byte 5 * 2 = 10,
    // which is where the second lock looks for it.
    reinterpret_cast<WORD *>(read)[5] = 77;
    ib->Unlock();
    ASSERT_EQ(D3D_OK, ib->Lock(10, 2, &read, D3DLOCK_READONLY));
    EXPECT_EQ(77, *reinterpret_cast<WORD *>(read));
    ib->Unlock();
    D3DINDEXBUFFER_DESC idesc;
    ib->GetDesc(&idesc);
    EXPECT_EQ(D3DFMT_INDEX16, idesc.Format);
    ib->Release();
}

// A new resource reads as zeroes whatever its size (large system copies are mapped apart from
// the heap, small ones come from it), and its last byte is its own.
TEST_F(D3D8Test, NewResourcesReadAsZeroesAtEverySize) {
    // At 4 bytes a texel these sides give 64, 64516, 65536 and 1048576 bytes. 127 and 128 fall on
    // either side of 64 KiB, the size from which system copies are mapped.
    const UINT sides[] = {4, 127, 128, 512};
    for (UINT side : sides) {
        IDirect3DTexture8 *texture = nullptr;
        ASSERT_EQ(D3D_OK, Device()->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
        const BYTE *bits = static_cast<const BYTE *>(locked.pBits);
        size_t size = (size_t)side * side * 4, nonzero = 0;
        for (size_t i = 0; i < size; ++i) {
            nonzero += bits[i] != 0;
        }
        EXPECT_EQ(0u, nonzero) << side << " x " << side;
        // Goes through a second lock to be read, which shows that the last byte belongs to the
        // resource and outlives the unlock.
        static_cast<BYTE *>(locked.pBits)[size - 1] = 0xA5;
        texture->UnlockRect(0);
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
        EXPECT_EQ(0xA5, static_cast<const BYTE *>(locked.pBits)[size - 1]);
        texture->UnlockRect(0);
        texture->Release();

        IDirect3DVertexBuffer8 *vb = nullptr;
        ASSERT_EQ(D3D_OK, Device()->CreateVertexBuffer((UINT)size, 0, 0, D3DPOOL_MANAGED, &vb));
        BYTE *data = nullptr;
        ASSERT_EQ(D3D_OK, vb->Lock(0, 0, &data, 0));
        nonzero = 0;
        for (size_t i = 0; i < size; ++i) {
            nonzero += data[i] != 0;
        }
        EXPECT_EQ(0u, nonzero) << "vertex buffer of " << size;
        data[size - 1] = 0x5A;
        vb->Unlock();
        vb->Release();
    }
}

// A system copy zeroed again reads as zeros at every size; a mapped one (64 KiB and more, outside
// the checking build) holds no resident page afterwards, so a back end can give its pages back.
TEST(D3D8SystemMemory, ZeroedCopyReadsAsZerosAndMappedOnesHoldNoPages) {
    // 64 KiB - 1 is the largest size below the mapping threshold and 64 KiB the first on it, so
    // both kinds of storage are zeroed right at the border.
    const size_t sizes[] = {4096, 64 * 1024 - 1, 64 * 1024, 1 << 20};
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    for (size_t size : sizes) {
        d3d8::SystemMemory memory(size);
        // Touches every page with a non-zero value first; otherwise Zero() would have nothing to
        // clear and no page to give up.
        memset(memory.data(), 0xA5, size);
        memory.Zero();
        ASSERT_EQ(size, memory.size());
        size_t nonzero = 0;
        for (size_t i = 0; i < size; ++i) {
            nonzero += memory.data()[i] != 0;
        }
        EXPECT_EQ(0u, nonzero) << size;
        if (memory.Mapped()) {
            memory.Zero(); // the reads above mapped no page back in
            // mincore fills in one byte per page, so the count is rounded up to cover a partly
            // used last page. It also wants a page-aligned start, which a mapping has and a heap
            // block need not have, hence the check of Mapped().
            std::vector<unsigned char> resident((size + page - 1) / page);
            ASSERT_EQ(0, mincore(memory.data(), size, resident.data()));
            size_t held = 0;
            for (unsigned char r : resident) {
                // Only the lowest bit says whether a page is resident; the other bits are reserved
                // and must be masked off.
                held += r & 1;
            }
            EXPECT_EQ(0u, held) << size;
        }
        memory.data()[size - 1] = 0x5A; // still the copy's own memory
        EXPECT_EQ(0x5A, memory.data()[size - 1]);
    }
}

// A render target's or depth surface's system copy is mapped at every size (outside the checking
// build): a small shadow target that only the back end draws holds no page of it.
TEST(D3D8SystemMemory, TargetCopiesAreMappedAtEverySize) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    for (bool target : {false, true}) {
        // 16 KiB is far below the 64 KiB threshold, so a mapping here can only come from the
        // target flag.
        d3d8::SystemMemory memory(16 * 1024, target);
        ASSERT_NE(nullptr, memory.data());
        // Read before any call of Zero(), so the memory has to be zeroed from construction on.
        EXPECT_EQ(0, memory.data()[16 * 1024 - 1]);
        if (!memory.Mapped()) {
            continue; // the heap's block (a small one that is not a target's, or the checking build)
        }
        EXPECT_TRUE(target) << "only a target's small copy is mapped";
        memory.Zero(); // the read above mapped the zero page in
        std::vector<unsigned char> resident(16 * 1024 / page);
        ASSERT_EQ(0, mincore(memory.data(), 16 * 1024, resident.data()));
        for (unsigned char r : resident) {
            EXPECT_EQ(0, r & 1);
        }
    }
}

// A clear fills the target inside the viewport; the picture comes back through an image surface.
TEST_F(D3D8Test, ClearedTargetReadsBackThroughAnImageSurface) {
    IDirect3DDevice8 *d = Device();
    // Has to come before SetViewport: a clear is confined to the viewport, and the texels checked
    // outside it would not get this colour.
    ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 0));
    D3DVIEWPORT8 viewport = {100, 50, 200, 100, 0.0f, 1.0f};
    ASSERT_EQ(D3D_OK, d->SetViewport(&viewport));
    // Partly outside the viewport: clipped to it.
    D3DRECT rect = {250, 120, 400, 400};
    // The viewport covers x 100 to 299 and y 50 to 149, so what is left of the rectangle is x 250
    // to 299 and y 120 to 149. The texels read below sit on both sides of these edges.
    ASSERT_EQ(D3D_OK, d->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0));

    IDirect3DSurface8 *back = nullptr, *image = nullptr;
    ASSERT_EQ(D3D_OK, d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(D3DERR_INVALIDCALL, back->LockRect(&locked, nullptr, D3DLOCK_READONLY))
        << "a back buffer is lockable only when asked for";
    // CopyRects converts no formats, so the image surface takes the back buffer's. With no
    // rectangles given, the whole surface is copied.
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(640, 480, D3DFMT_X8R8G8B8, &image));
    ASSERT_EQ(D3D_OK, d->CopyRects(back, nullptr, 0, image, nullptr));
    ASSERT_EQ(D3D_OK, image->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    // Reads through locked, captured by reference, so it may be called only until the image is
    // unlocked. Pitch counts bytes and is divided by 4 to step in texels.
    auto texel = [&](int x, int y) { return static_cast<DWORD *>(locked.pBits)[y * (locked.Pitch / 4) + x]; };
    EXPECT_EQ(0xFF102030u, texel(0, 0));
    EXPECT_EQ(0xFF102030u, texel(249, 120));
    EXPECT_EQ(0xFFFF0000u, texel(250, 120));
    EXPECT_EQ(0xFFFF0000u, texel(299, 149));
    EXPECT_EQ(0xFF102030u, texel(300, 149)) << "outside the viewport";
    EXPECT_EQ(0xFF102030u, texel(299, 150)) << "outside the viewport";
    image->UnlockRect();
    image->Release();
    back->Release();
}

TEST_F(D3D8Test, CopyRectsCopiesRectanglesToPoints) {
    IDirect3DDevice8 *d = Device();
    IDirect3DSurface8 *source = nullptr, *dest = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &source));
    ASSERT_EQ(D3D_OK, d->CreateImageSurface(16, 16, D3DFMT_R5G6B5, &dest));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, source->LockRect(&locked, nullptr, 0));
    for (int i = 0; i < 64; ++i) {
        static_cast<WORD *>(locked.pBits)[i] = (WORD)i;
    }
    source->UnlockRect();
    // Source texel (x, y) holds y * 8 + x. The first rectangle puts (1, 1), which is 9, at (11,
    // 11); the second puts (6, 6), which is 54, at (0, 14) and (7, 7), which is 63, at (1, 15).
    RECT rects[2] = {{0, 0, 2, 2}, {6, 6, 8, 8}};
    POINT points[2] = {{10, 10}, {0, 14}};
    ASSERT_EQ(D3D_OK, d->CopyRects(source, rects, 2, dest, points));
    ASSERT_EQ(D3D_OK, dest->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    const WORD *p = static_cast<const WORD *>(locked.pBits);
    EXPECT_EQ(0, p[10 * 16 + 10]);
    EXPECT_EQ(9, p[11 * 16 + 11]);
    EXPECT_EQ(54, p[14 * 16 + 0]);
    EXPECT_EQ(63, p[15 * 16 + 1]);
    dest->UnlockRect();
    source->Release();
    dest->Release();
}

TEST_F(D3D8Test, LockableBackBufferAndDepthSurfacesFollowThePlatformRules) {
    D3DPRESENT_PARAMETERS p = Windowed();
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // Creates the device itself, because Device() would make one without the lockable flag.
    ASSERT_EQ(D3D_OK, CreateDevice(p));
    ASSERT_EQ(D3D_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
    IDirect3DSurface8 *back = nullptr, *depth = nullptr;
    m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0xFF00FF00u, static_cast<DWORD *>(locked.pBits)[0]);
    back->UnlockRect();
    back->Release();
    m_Device->GetDepthStencilSurface(&depth);
    // The lockable flag covers the back buffer only; the D24S8 depth surface that Windowed() asks
    // for stays closed to locks.
    EXPECT_EQ(D3DERR_INVALIDCALL, depth->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    depth->Release();
    IDirect3DTexture8 *target = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                              &target));
    EXPECT_EQ(D3DERR_INVALIDCALL, target->LockRect(0, &locked, nullptr, 0)) << "default-pool textures do not lock";
    target->Release();
}

TEST_F(D3D8Test, PalettesAreKeptPerNumber) {
    IDirect3DDevice8 *d = Device();
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        // Red rises while green falls, so entries that were shifted or had these channels swapped
        // would fail the comparison. Entry 10, for one, is {10, 245, 7, 255}.
        entries[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), 7, 255};
    }
    ASSERT_EQ(D3D_OK, d->SetPaletteEntries(3, entries));
    PALETTEENTRY back[256];
    // Number 4 was never set, so it is refused rather than filled from palette 3.
    EXPECT_EQ(D3DERR_INVALIDCALL, d->GetPaletteEntries(4, back));
    ASSERT_EQ(D3D_OK, d->GetPaletteEntries(3, back));
    EXPECT_EQ(0, memcmp(entries, back, sizeof(back)));
    ASSERT_EQ(D3D_OK, d->SetCurrentTexturePalette(3));
    UINT current = 0;
    d->GetCurrentTexturePalette(&current);
    EXPECT_EQ(3u, current);
    // A null pointer is refused even for a number that already has a palette.
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetPaletteEntries(3, nullptr));
}
