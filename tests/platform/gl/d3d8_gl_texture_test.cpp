// Textures and targets through OpenGL: palettes, DXT, cube maps, point
// sprites, render targets, surface copies, uploads on unlock, buffers,
// presentation and reset.
#include "d3d8_gl_fixture.h"

#include <SDL.h>

#include <string.h>

TEST_F(D3D8GLTest, PalettedTextureFollowsItsPaletteAndItsEntries) {
    const struct {
        int variant;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    } kCases[] = {
        {0, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}},       // palette 3
        {1, {255, 255, 255}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}}, // palette 3 refilled
        {2, {255, 255, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}},       // palette 5 made current
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.variant);
        ScenePalettedTexture(m_Device, c.variant);
        EXPECT_TRUE(PixelNear(8, 8, c.topLeft, 0));
        EXPECT_TRUE(PixelNear(24, 8, c.topRight, 0));
        EXPECT_TRUE(PixelNear(8, 24, c.bottomLeft, 0));
        EXPECT_TRUE(PixelNear(24, 24, c.bottomRight, 0));
    }
}

TEST_F(D3D8GLTest, DXT1FourColourAndTransparentBlocks) {
    // An 8 x 4 texture over 32 x 32: texel (tx, ty) covers x 4tx..4tx+3, y 8ty..8ty+7.
    // Block 0: red, blue, then two thirds and one third of the way; block 1 (three colours):
    // blue, green, their mean, then transparent (the white clear shows). S3TC decoders widen
    // 5 and 6 bits by replication, the engine's by shifting: hence the tolerance of 8.
    const Rgb kWant[2][4] = {{{248, 0, 0}, {0, 0, 248}, {165, 0, 82}, {82, 0, 165}},
                             {{0, 0, 248}, {0, 252, 0}, {0, 126, 124}, {255, 255, 255}}};
    for (BOOL software : {FALSE, TRUE}) {
        SCOPED_TRACE(software ? "decoded on the CPU" : "S3TC where the context has it");
        D3D8GLForceSoftwareDXT(software);
        SceneDXT1(m_Device);
        for (int block = 0; block < 2; ++block) {
            for (int row = 0; row < 4; ++row) {
                EXPECT_TRUE(PixelNear(16 * block + 6, 8 * row + 4, kWant[block][row], 8))
                    << "block " << block << " row " << row;
            }
        }
    }
    D3D8GLForceSoftwareDXT(FALSE);
}

TEST_F(D3D8GLTest, CubeMapReflectionPicksTheReflectedFace) {
    // Looking along +z: a plane facing the camera reflects back along -z (cyan face), one turned
    // 45 degrees to the left reflects along -x (green face).
    SceneCubeReflection(m_Device);
    EXPECT_TRUE(PixelNear(12, 16, {0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(20, 16, {0, 255, 0}, 0));
}

TEST_F(D3D8GLTest, PointSpritesSpanTheirTextureAndScaleWithDistance) {
    // An 8-pixel sprite at (8, 8): texels from the top left, red, green / blue, yellow.
    ScenePointSprites(m_Device);
    EXPECT_TRUE(PixelNear(5, 5, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(10, 5, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(5, 10, {0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(10, 10, {255, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(14, 14, {0, 0, 0}, 0));
    // The scaled point: 8 pixels around (24, 24).
    EXPECT_TRUE(PixelNear(21, 21, {255, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(26, 26, {255, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(18, 18, {0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(29, 29, {0, 0, 0}, 0));
}

TEST_F(D3D8GLTest, RenderToTextureSampledInASecondPass) {
    // The 16 x 16 texture's green top-left quarter becomes the screen's top-left 16 x 16.
    SceneRenderToTexture(m_Device);
    EXPECT_TRUE(PixelNear(4, 4, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(15, 15, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(16, 16, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(20, 4, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(4, 20, {255, 0, 0}, 0));
}

TEST_F(D3D8GLTest, CopyRectsBetweenTargetsImagesAndTextures) {
    const D3DCOLOR left = 0xFF102030, right = 0xFFC0B0A0, third = 0xFF00FF80;
    m_Device->BeginScene();
    D3DRECT halves[2] = {{0, 0, 16, 32}, {16, 0, 32, 32}};
    m_Device->Clear(1, &halves[0], D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, left, 1.0f, 0);
    m_Device->Clear(1, &halves[1], D3DCLEAR_TARGET, right, 1.0f, 0);
    m_Device->EndScene();
    IDirect3DSurface8 *back = nullptr, *image = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(D3D_OK, m_Device->CreateImageSurface(32, 32, D3DFMT_X8R8G8B8, &image));

    // Back buffer to system memory: the right half lands at the image's left edge.
    RECT from = {16, 0, 32, 32};
    POINT at = {0, 0};
    ASSERT_EQ(D3D_OK, m_Device->CopyRects(back, &from, 1, image, &at));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, image->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    const DWORD *texels = static_cast<const DWORD *>(locked.pBits);
    EXPECT_EQ(right, texels[0] | 0xFF000000);
    EXPECT_EQ(right, texels[31 * 32 + 15] | 0xFF000000);
    EXPECT_EQ(0u, texels[16]); // not copied
    image->UnlockRect();

    // System memory back to the target, at the top-left corner.
    RECT piece = {0, 0, 8, 8};
    ASSERT_EQ(D3D_OK, m_Device->CopyRects(image, &piece, 1, back, &at));
    EXPECT_TRUE(Near(Pixel(4, 4), {0xC0, 0xB0, 0xA0}, 0));
    EXPECT_TRUE(Near(Pixel(10, 10), {0x10, 0x20, 0x30}, 0));

    // A render-target texture into the back buffer (a blit between two targets).
    IDirect3DTexture8 *target = nullptr;
    IDirect3DSurface8 *level = nullptr, *depth = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                              &target));
    target->GetSurfaceLevel(0, &level);
    m_Device->GetDepthStencilSurface(&depth);
    m_Device->SetRenderTarget(level, nullptr);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, third, 1.0f, 0);
    m_Device->SetRenderTarget(back, depth);
    RECT corner = {24, 24, 32, 32};
    POINT cornerAt = {24, 24};
    ASSERT_EQ(D3D_OK, m_Device->CopyRects(level, &corner, 1, back, &cornerAt));
    EXPECT_TRUE(PixelNear(28, 28, {0, 255, 128}, 0));
    EXPECT_TRUE(PixelNear(20, 28, {0xC0, 0xB0, 0xA0}, 0));

    // System memory into a managed texture, which then draws with the copied texels.
    IDirect3DTexture8 *managed = nullptr;
    IDirect3DSurface8 *managedLevel = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateTexture(32, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &managed));
    managed->GetSurfaceLevel(0, &managedLevel);
    SetBaselineState(m_Device);
    m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_Device->SetTexture(0, managed);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->BeginScene();
    DrawScreenQuad(m_Device, -0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF); // the texture is made here, all zero
    m_Device->EndScene();
    ASSERT_EQ(D3D_OK, m_Device->CopyRects(image, nullptr, 0, managedLevel, nullptr));
    m_Device->BeginScene();
    DrawScreenQuad(m_Device, -0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(8, 8, {0xC0, 0xB0, 0xA0}, 0));
    EXPECT_TRUE(PixelNear(24, 8, {0, 0, 0}, 0));
    m_Device->SetTexture(0, nullptr);

    managedLevel->Release();
    managed->Release();
    if (depth) {
        depth->Release();
    }
    level->Release();
    target->Release();
    image->Release();
    back->Release();
}

TEST_F(D3D8GLTest, TextureChangesReachTheNextDrawAfterUnlock) {
    BeginFrame();
    const D3DCOLOR red = 0xFFFF0000;
    IDirect3DTexture8 *t = MakeTexture(m_Device, 1, 1, D3DFMT_A8R8G8B8, &red, 4);
    m_Device->SetTexture(0, t);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(16, 16, {255, 0, 0}, 0));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
    *static_cast<D3DCOLOR *>(locked.pBits) = 0xFF0000FF;
    ASSERT_EQ(D3D_OK, t->UnlockRect(0));
    m_Device->BeginScene();
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(16, 16, {0, 0, 255}, 0));
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

// Whether every level of a texture holds its system copy (1), none does (0), or some do (-1).
static int LevelsHoldMemory(IDirect3DTexture8 *t) {
    int holding = 0, levels = (int)t->GetLevelCount();
    for (int i = 0; i < levels; ++i) {
        IDirect3DSurface8 *s = nullptr;
        t->GetSurfaceLevel((UINT)i, &s);
        holding += D3D8TestSurfaceHoldsMemory(s) ? 1 : 0;
        s->Release();
    }
    return holding == levels ? 1 : holding == 0 ? 0 : -1;
}

// Fills every level of a two-level 4 x 4 texture with bytes that differ per texel and level.
static IDirect3DTexture8 *MakePatternTexture(IDirect3DDevice8 *d, D3DFORMAT format, D3DPOOL pool,
                                             UINT bytesPerTexel) {
    IDirect3DTexture8 *t = nullptr;
    if (FAILED(d->CreateTexture(4, 4, 2, 0, format, pool, &t))) {
        return nullptr;
    }
    for (UINT level = 0; level < 2; ++level) {
        D3DLOCKED_RECT locked;
        if (FAILED(t->LockRect(level, &locked, nullptr, 0))) {
            continue;
        }
        UINT side = 4 >> level;
        for (UINT y = 0; y < side; ++y) {
            BYTE *row = static_cast<BYTE *>(locked.pBits) + (size_t)y * locked.Pitch;
            for (UINT x = 0; x < side * bytesPerTexel; ++x) {
                row[x] = (BYTE)(0x11 * (level + 1) + 7 * y + x);
            }
        }
        t->UnlockRect(level);
    }
    return t;
}

static bool LevelHoldsPattern(IDirect3DTexture8 *t, UINT level, UINT bytesPerTexel) {
    D3DLOCKED_RECT locked;
    if (FAILED(t->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
        return false;
    }
    bool same = true;
    UINT side = 4 >> level;
    for (UINT y = 0; y < side; ++y) {
        const BYTE *row = static_cast<const BYTE *>(locked.pBits) + (size_t)y * locked.Pitch;
        for (UINT x = 0; x < side * bytesPerTexel; ++x) {
            same = same && row[x] == (BYTE)(0x11 * (level + 1) + 7 * y + x);
        }
    }
    t->UnlockRect(level);
    return same;
}

// A managed texture whose texels go up as they are lives in OpenGL alone after the present that
// follows its upload; a lock reads every level back exactly, and from then on the texture keeps its
// copies. Textures OpenGL cannot give back as they were keep them all along.
TEST_F(D3D8GLTest, UploadedManagedTexturesGiveUpTheirSystemCopiesAndLocksReadThemBack) {
    const struct {
        D3DFORMAT format;
        UINT bytes;
        bool givesUp;
    } kCases[] = {
        {D3DFMT_A8R8G8B8, 4, true},
        {D3DFMT_X8R8G8B8, 4, true}, // the X byte comes back as written
        {D3DFMT_R5G6B5, 2, true},
        {D3DFMT_A1R5G5B5, 2, true},
        {D3DFMT_A4R4G4B4, 2, true},
        {D3DFMT_L8, 1, true},
        {D3DFMT_P8, 1, false}, // expanded through the palette: kept
    };
    PALETTEENTRY palette[256] = {};
    m_Device->SetPaletteEntries(0, palette);
    m_Device->SetCurrentTexturePalette(0);
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        IDirect3DTexture8 *t = MakePatternTexture(m_Device, c.format, D3DPOOL_MANAGED, c.bytes);
        ASSERT_NE(nullptr, t);
        BeginFrame();
        m_Device->SetTexture(0, t);
        DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
        m_Device->EndScene();
        EXPECT_EQ(1, LevelsHoldMemory(t)) << "kept until the frame is presented";
        ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(c.givesUp ? 0 : 1, LevelsHoldMemory(t));
        EXPECT_TRUE(LevelHoldsPattern(t, 1, c.bytes)) << "level 1 read back";
        EXPECT_EQ(1, LevelsHoldMemory(t)) << "every level is back after a lock";
        EXPECT_TRUE(LevelHoldsPattern(t, 0, c.bytes)) << "level 0 read back";
        ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(1, LevelsHoldMemory(t)) << "a texture locked again keeps its copies";
        m_Device->SetTexture(0, nullptr);
        t->Release();
    }
}

// A lock of part of a given-up level writes only that part: the rest of the level, read back from
// OpenGL, is drawn as it was, and the written texel is drawn from the next draw on.
TEST_F(D3D8GLTest, APartialLockOfAGivenUpLevelKeepsTheRestOfIt) {
    const D3DCOLOR red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
    IDirect3DTexture8 *t = MakeTexture(m_Device, 2, 2, D3DFMT_A8R8G8B8, red, 4);
    ASSERT_NE(nullptr, t);
    BeginFrame();
    m_Device->SetTexture(0, t);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
    m_Device->EndScene();
    ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, LevelsHoldMemory(t));
    D3DLOCKED_RECT locked;
    RECT corner = {1, 1, 2, 2};
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, &corner, 0));
    *static_cast<D3DCOLOR *>(locked.pBits) = 0xFF0000FF;
    ASSERT_EQ(D3D_OK, t->UnlockRect(0));
    BeginFrame();
    m_Device->SetTexture(0, t);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(8, 8, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(24, 24, {0, 0, 255}, 0));
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

// Managed textures survive a reset: one that lives in OpenGL alone still draws and reads back after it.
TEST_F(D3D8GLTest, AGivenUpTextureSurvivesAReset) {
    IDirect3DTexture8 *t = MakePatternTexture(m_Device, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 4);
    ASSERT_NE(nullptr, t);
    BeginFrame();
    m_Device->SetTexture(0, t);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
    m_Device->EndScene();
    ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(0, LevelsHoldMemory(t));
    m_Device->SetTexture(0, nullptr);
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(D3D_OK, m_Device->Reset(&p));
    BeginFrame();
    m_Device->SetTexture(0, t);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
    m_Device->EndScene();
    // The top-left texel of level 0: bytes 0x11, 0x12, 0x13, 0x14 are blue, green, red, alpha.
    EXPECT_TRUE(PixelNear(2, 2, {0x13, 0x12, 0x11}, 0));
    EXPECT_TRUE(LevelHoldsPattern(t, 0, 4));
    EXPECT_TRUE(LevelHoldsPattern(t, 1, 4));
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

// A managed 32-bit texture whose texels are all grey lives in OpenGL in one byte a texel (alpha 255
// everywhere, or equal to the grey) or two (any other alpha; an X byte is kept as written): it
// draws exactly as the same texture kept in four bytes, blended over a background so that alpha
// shows, a lock reads every byte back as written, and a colour written then draws as itself.
TEST_F(D3D8GLTest, GreyTexturesKeptSmallDrawAndReadBackAsWritten) {
    const struct {
        const char *name;
        D3DFORMAT format;
        D3DCOLOR texels[4];
        int bytes; // per texel in OpenGL once it lives there alone
    } kCases[] = {
        {"grey, opaque", D3DFMT_A8R8G8B8, {0xFF101010, 0xFF808080, 0xFFF0F0F0, 0xFF000000}, 1},
        {"grey as alpha", D3DFMT_A8R8G8B8, {0x10101010, 0x80808080, 0xF0F0F0F0, 0x00000000}, 1},
        {"grey with alpha", D3DFMT_A8R8G8B8, {0x40101010, 0xC0808080, 0xFFF0F0F0, 0x00202020}, 2},
        {"grey, X bytes 255", D3DFMT_X8R8G8B8, {0xFF101010, 0xFF808080, 0xFFF0F0F0, 0xFF000000}, 1},
        {"grey, X bytes 0", D3DFMT_X8R8G8B8, {0x00101010, 0x00808080, 0x00F0F0F0, 0x00000000}, 2},
        {"one texel not grey", D3DFMT_A8R8G8B8, {0xFF101010, 0xFF808080, 0xFFF0F0F0, 0xFF000100}, 4},
    };
    const int xs[4] = {8, 24, 8, 24}, ys[4] = {8, 8, 24, 24};
    auto drawFrame = [&](IDirect3DTexture8 *t) {
        BeginFrame(0xFF2060A0);
        m_Device->SetTexture(0, t);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
        m_Device->SetTexture(0, nullptr);
        m_Device->EndScene();
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        D3DCOLOR drawn[2][4] = {};
        for (int small = 0; small < 2; ++small) {
            D3D8GLKeepGreyTexturesSmall(small);
            IDirect3DTexture8 *t = MakeTexture(m_Device, 2, 2, c.format, c.texels, 4);
            ASSERT_NE(nullptr, t);
            drawFrame(t);
            ASSERT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr)); // now in OpenGL alone
            EXPECT_EQ(small ? c.bytes : 4, D3D8GLTextureStorageBytes(t));
            drawFrame(t);
            for (int i = 0; i < 4; ++i) {
                drawn[small][i] = Pixel(xs[i], ys[i]);
            }
            D3DLOCKED_RECT locked;
            ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
            for (int i = 0; i < 4; ++i) {
                const D3DCOLOR *row = reinterpret_cast<const D3DCOLOR *>(static_cast<const BYTE *>(locked.pBits) +
                                                                         (i / 2) * locked.Pitch);
                EXPECT_EQ(c.texels[i], row[i % 2]) << "texel " << i << " read back";
            }
            *static_cast<D3DCOLOR *>(locked.pBits) = 0xFFFF0000;
            ASSERT_EQ(D3D_OK, t->UnlockRect(0));
            EXPECT_EQ(4, D3D8GLTextureStorageBytes(t)) << "a locked texture takes its whole format again";
            drawFrame(t);
            EXPECT_TRUE(PixelNear(xs[0], ys[0], {255, 0, 0}, 0)) << "the written colour";
            t->Release();
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn[0][i] & 0xFFFFFF, drawn[1][i] & 0xFFFFFF) << "quadrant " << i;
        }
    }
    D3D8GLKeepGreyTexturesSmall(TRUE);
}

TEST_F(D3D8GLTest, SixteenBitAndLuminanceTexturesReadAsDirect3DDoes) {
    // One texel per format; X formats read alpha 1, L8 its luminance in all three channels.
    const struct {
        D3DFORMAT format;
        DWORD texel;
        UINT bytes;
        Rgb want;
    } kCases[] = {
        {D3DFMT_R5G6B5, 0xF800, 2, {255, 0, 0}},          // full red
        {D3DFMT_X1R5G5B5, 0x03E0, 2, {0, 255, 0}},        // full green, no alpha bit
        {D3DFMT_A4R4G4B4, 0xF00F, 2, {0, 0, 255}},        // opaque blue
        {D3DFMT_L8, 0x80, 1, {128, 128, 128}},
        {D3DFMT_X8R8G8B8, 0x00102030, 4, {16, 32, 48}},   // alpha byte 0, read as opaque
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.format);
        BeginFrame();
        IDirect3DTexture8 *t = MakeTexture(m_Device, 1, 1, c.format, &c.texel, c.bytes);
        ASSERT_NE(nullptr, t);
        m_Device->SetTexture(0, t);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        m_Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_EQUAL);
        m_Device->SetRenderState(D3DRS_ALPHAREF, 0xFF); // only opaque texels are drawn
        DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
        m_Device->EndScene();
        EXPECT_TRUE(PixelNear(16, 16, c.want, 0));
        m_Device->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST_F(D3D8GLTest, BuffersIndicesAndBaseVertex) {
    SetBaselineState(m_Device);
    // A dynamic buffer filled in two locks: discard then no-overwrite, drawn after each.
    IDirect3DVertexBuffer8 *vb = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                   kScreenFvf, D3DPOOL_DEFAULT, &vb));
    auto quad = [](ScreenVertex *v, float left, float right, D3DCOLOR c) {
        const float x[4] = {left, right, left, right}, y[4] = {0, 0, 32, 32};
        for (int i = 0; i < 4; ++i) {
            v[i] = ScreenVertex{x[i], y[i], 0.5f, 1.0f, c, 0, 0};
        }
    };
    BYTE *data = nullptr;
    m_Device->SetStreamSource(0, vb, sizeof(ScreenVertex));
    m_Device->BeginScene();
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(D3D_OK, vb->Lock(0, 4 * sizeof(ScreenVertex), &data, D3DLOCK_DISCARD));
    quad(reinterpret_cast<ScreenVertex *>(data), 0, 11, 0xFFFF0000);
    vb->Unlock();
    m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ASSERT_EQ(D3D_OK, vb->Lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &data, D3DLOCK_NOOVERWRITE));
    quad(reinterpret_cast<ScreenVertex *>(data), 11, 22, 0xFF00FF00);
    vb->Unlock();
    m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    // A static index buffer with a base vertex of 4 over a managed buffer: its second quad.
    IDirect3DVertexBuffer8 *vb2 = nullptr;
    IDirect3DIndexBuffer8 *ib = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                                                   D3DPOOL_MANAGED, &vb2));
    ASSERT_EQ(D3D_OK, m_Device->CreateIndexBuffer(4 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                  D3DPOOL_MANAGED, &ib));
    ASSERT_EQ(D3D_OK, vb2->Lock(0, 0, &data, 0));
    quad(reinterpret_cast<ScreenVertex *>(data), 0, 32, 0xFFFFFFFF); // never drawn
    quad(reinterpret_cast<ScreenVertex *>(data) + 4, 22, 32, 0xFF0000FF);
    vb2->Unlock();
    ASSERT_EQ(D3D_OK, ib->Lock(0, 0, &data, 0));
    const WORD indices[4] = {0, 1, 2, 3};
    memcpy(data, indices, sizeof(indices));
    ib->Unlock();
    m_Device->SetStreamSource(0, vb2, sizeof(ScreenVertex));
    m_Device->SetIndices(ib, 4);
    m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2);
    // Indexed from the caller's memory, with indices starting at 2.
    ScreenVertex user[6] = {};
    quad(user + 2, 0, 4, 0xFFFFFF00);
    const WORD userIndices[4] = {2, 3, 4, 5};
    m_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, 4, 2, userIndices, D3DFMT_INDEX16, user,
                                     sizeof(ScreenVertex));
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(8, 16, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(16, 16, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(27, 16, {0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(1, 16, {255, 255, 0}, 0));
    m_Device->SetStreamSource(0, nullptr, 0);
    m_Device->SetIndices(nullptr, 0);
    ib->Release();
    vb2->Release();
    vb->Release();
}

TEST_F(D3D8GLTest, WrittenBackBufferPixelsSurviveAndLocksReadSubRectangles) {
    m_Device->BeginScene();
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
    m_Device->EndScene();
    IDirect3DSurface8 *back = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    RECT r = {10, 12, 14, 14};
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, back->LockRect(&locked, &r, 0));
    EXPECT_EQ(0xFF000080u, *static_cast<DWORD *>(locked.pBits) | 0xFF000000);
    for (int y = 0; y < 2; ++y) {
        DWORD *row = reinterpret_cast<DWORD *>(static_cast<BYTE *>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 4; ++x) {
            row[x] = 0xFF00FF00;
        }
    }
    ASSERT_EQ(D3D_OK, back->UnlockRect());
    back->Release();
    // A later clear of another area keeps the written pixels.
    m_Device->BeginScene();
    D3DRECT other = {0, 0, 4, 4};
    m_Device->Clear(1, &other, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(10, 12, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(13, 13, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(14, 13, {0, 0, 128}, 0));
    EXPECT_TRUE(PixelNear(2, 2, {255, 255, 255}, 0));
}

TEST_F(D3D8GLTest, ResetGivesANewBackBufferThatDraws) {
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferWidth = 16;
    p.BackBufferHeight = 16;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(D3D_OK, m_Device->Reset(&p));
    m_Device->BeginScene();
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(15, 15, {0x20, 0x40, 0x80}, 0));
    EXPECT_EQ(D3D_OK, m_Device->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(D3D8GLTest, PresentsIntoSDLWindowsOfTheDeviceAndOfAnExtraSwapChain) {
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    HWND main = Win32WindowCreate("present", 32, 32, WS_OVERLAPPEDWINDOW, 0);
    HWND extra = Win32WindowCreate("extra", 16, 16, WS_OVERLAPPEDWINDOW, 0);
    ASSERT_NE(nullptr, main);
    ASSERT_NE(nullptr, extra);
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = main;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8 *device = nullptr;
    ASSERT_EQ(D3D_OK, m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, main, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    D3DPRESENT_PARAMETERS q = p;
    q.hDeviceWindow = extra;
    q.BackBufferWidth = q.BackBufferHeight = 0;
    IDirect3DSwapChain8 *chain = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateAdditionalSwapChain(&q, &chain));
    EXPECT_EQ(16u, q.BackBufferWidth);
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device->EndScene();
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3D_OK, chain->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(2, D3D8TestPresentCount(device));
    // The device still draws into its own back buffer after presenting through the other window.
    IDirect3DSurface8 *back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0xFF00FF00u, *static_cast<DWORD *>(locked.pBits) | 0xFF000000);
    back->UnlockRect();
    back->Release();
    chain->Release();
    EXPECT_EQ(0u, device->Release());
    Win32WindowDestroy(extra);
    Win32WindowDestroy(main);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
