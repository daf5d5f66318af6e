// Presenting into a real window: whatever the frame did to the back buffer,
// the window shows exactly the back buffer's pixels afterwards. A device draws
// a frame that begins with a whole clear of its back buffer and depth surface
// straight into the window; anything else that touches either surface (a
// lock, a copy, another depth surface) moves the frame into the back buffer's
// texture first, and Present copies that into the window, or clears the
// window when one whole clear left the texture a single colour. Each case
// below leaves the frame in one of those states, both with the window allowed
// and with every frame kept in the texture, and the cases alternate so that a
// stale picture of the last one would show. A frame that goes into the window
// gives up the back buffer's texture and the depth surface's storage; a frame
// moved out again makes them anew from what the window holds.
#include "d3d8_gl_fixture.h"

#include <SDL.h>

namespace {

struct Sample {
    int x, y;
    Rgb want;
};

struct PresentCase {
    const char *name;
    bool inWindow; // the frame stays in the window (when the device may draw there)
    void (*frame)(IDirect3DDevice8 *device);
    std::vector<Sample> samples;
};

void ClearWhole(IDirect3DDevice8 *device, D3DCOLOR color) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, 1.0f, 0);
}

void FillRect(IDirect3DSurface8 *surface, const RECT &rect, D3DCOLOR color) {
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(D3D_OK, surface->LockRect(&locked, &rect, 0));
    for (LONG y = 0; y < rect.bottom - rect.top; ++y) {
        DWORD *row = reinterpret_cast<DWORD *>(static_cast<BYTE *>(locked.pBits) + y * locked.Pitch);
        for (LONG x = 0; x < rect.right - rect.left; ++x) {
            row[x] = color;
        }
    }
    surface->UnlockRect();
}

const std::vector<PresentCase> &Cases() {
    static const std::vector<PresentCase> cases = {
        {"cleared whole",
         true,
         [](IDirect3DDevice8 *d) { ClearWhole(d, 0xFF204080); },
         {{0, 0, {0x20, 0x40, 0x80}}, {31, 31, {0x20, 0x40, 0x80}}, {16, 16, {0x20, 0x40, 0x80}}}},
        {"drawn over a clear",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF0000FF);
             DrawScreenQuad(d, 0.0f, 0.0f, 16.0f, 32.0f, 0xFFFF0000);
         },
         {{4, 4, {255, 0, 0}}, {4, 30, {255, 0, 0}}, {28, 4, {0, 0, 255}}}},
        {"depth cleared after a whole clear",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF102030);
             d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 0.5f, 0);
         },
         {{0, 31, {0x10, 0x20, 0x30}}, {31, 0, {0x10, 0x20, 0x30}}}},
        {"cleared in part",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF00FF00);
             D3DRECT corner = {0, 0, 8, 8};
             d->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
         },
         {{2, 2, {255, 0, 0}}, {20, 20, {0, 255, 0}}, {9, 2, {0, 255, 0}}}},
        {"cleared whole after drawing",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF000000);
             DrawScreenQuad(d, 0.0f, 0.0f, 32.0f, 32.0f, 0xFFFFFFFF);
             ClearWhole(d, 0xFF808080);
         },
         {{0, 0, {128, 128, 128}}, {31, 31, {128, 128, 128}}}},
        {"written through a lock",
         false,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFFFFFFFF);
             IDirect3DSurface8 *back = nullptr;
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
             FillRect(back, RECT{0, 0, 4, 4}, 0xFF00FF00);
             back->Release();
         },
         {{1, 1, {0, 255, 0}}, {20, 20, {255, 255, 255}}}},
        {"culled by winding",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF000000);
             d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW); // the quads run clockwise: kept
             DrawScreenQuad(d, 0.0f, 0.0f, 16.0f, 32.0f, 0xFFFFFFFF);
             d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); // removed
             DrawScreenQuad(d, 16.0f, 0.0f, 32.0f, 32.0f, 0xFFFFFFFF);
         },
         {{4, 4, {255, 255, 255}}, {28, 4, {0, 0, 0}}}},
        {"stencil marks half, a second draw passes there only",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF000000);
             d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
             d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
             d->SetRenderState(D3DRS_STENCILREF, 1);
             d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
             DrawScreenQuad(d, 0.0f, 0.0f, 32.0f, 16.0f, 0xFF00FF00);
             d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
             d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
             DrawScreenQuad(d, 0.0f, 0.0f, 32.0f, 32.0f, 0xFFFF0000, 0.1f);
             d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
         },
         {{4, 4, {255, 0, 0}}, {4, 28, {0, 0, 0}}}},
        {"depth test against the clear, in the window's depth buffer",
         true,
         [](IDirect3DDevice8 *d) {
             d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 0.5f, 0);
             DrawScreenQuad(d, 0.0f, 0.0f, 16.0f, 32.0f, 0xFFFFFFFF, 0.25f); // nearer: drawn
             DrawScreenQuad(d, 16.0f, 0.0f, 32.0f, 32.0f, 0xFFFFFFFF, 0.75f); // farther: hidden
         },
         {{4, 4, {255, 255, 255}}, {28, 4, {0, 0, 0}}}},
        {"drawn with another depth surface",
         false,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF0000FF);
             DrawScreenQuad(d, 0.0f, 0.0f, 8.0f, 8.0f, 0xFF00FF00);
             IDirect3DSurface8 *back = nullptr, *depth = nullptr, *other = nullptr;
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
             d->GetDepthStencilSurface(&depth);
             ASSERT_EQ(D3D_OK, d->CreateDepthStencilSurface(32, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &other));
             d->SetRenderTarget(back, other);
             d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             DrawScreenQuad(d, 24.0f, 24.0f, 32.0f, 32.0f, 0xFFFF0000);
             d->SetRenderTarget(back, depth);
             DrawScreenQuad(d, 24.0f, 0.0f, 32.0f, 8.0f, 0xFFFFFF00);
             other->Release();
             depth->Release();
             back->Release();
         },
         {{2, 2, {0, 255, 0}}, {28, 28, {255, 0, 0}}, {28, 2, {255, 255, 0}}, {16, 16, {0, 0, 255}}}},
        {"drawn without a depth surface",
         true,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF000000);
             IDirect3DSurface8 *back = nullptr, *depth = nullptr;
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
             d->GetDepthStencilSurface(&depth);
             d->SetRenderTarget(back, nullptr);
             DrawScreenQuad(d, 0.0f, 0.0f, 16.0f, 16.0f, 0xFF00FFFF, 0.9f);
             d->SetRenderTarget(back, depth);
             DrawScreenQuad(d, 0.0f, 0.0f, 32.0f, 32.0f, 0xFFFF00FF, 0.99f); // the depth still holds 1.0
             depth->Release();
             back->Release();
         },
         {{4, 4, {255, 0, 255}}, {28, 28, {255, 0, 255}}}},
        {"copied into from an image surface",
         false,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF0000FF);
             IDirect3DSurface8 *image = nullptr, *back = nullptr;
             ASSERT_EQ(D3D_OK, d->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &image));
             FillRect(image, RECT{0, 0, 8, 8}, 0xFF808000);
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
             RECT from = {0, 0, 8, 8};
             POINT to = {24, 24};
             EXPECT_EQ(D3D_OK, d->CopyRects(image, &from, 1, back, &to));
             back->Release();
             image->Release();
         },
         {{26, 26, {128, 128, 0}}, {2, 2, {0, 0, 255}}}},
        {"copied into from a render-target texture",
         false,
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF000000);
             IDirect3DTexture8 *texture = nullptr;
             IDirect3DSurface8 *target = nullptr, *back = nullptr, *depth = nullptr;
             ASSERT_EQ(D3D_OK, d->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                &texture));
             texture->GetSurfaceLevel(0, &target);
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
             d->GetDepthStencilSurface(&depth);
             d->SetRenderTarget(target, nullptr);
             d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0);
             d->SetRenderTarget(back, depth);
             RECT from = {0, 0, 8, 8};
             POINT to = {0, 24};
             EXPECT_EQ(D3D_OK, d->CopyRects(target, &from, 1, back, &to));
             depth->Release();
             back->Release();
             target->Release();
             texture->Release();
         },
         {{2, 26, {0, 255, 255}}, {20, 2, {0, 0, 0}}}},
    };
    return cases;
}

class D3D8GLPresentTest : public D3D8GLTest {
protected:
    // Whether the device may draw into its window (otherwise every frame stays in the texture).
    virtual bool IntoWindow() const { return true; }

    void SetUp() override {
        D3D8GLTest::SetUp();
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
        m_Video = true;
        m_Shown = Win32WindowCreate("present", (int)kSceneSize, (int)kSceneSize, WS_OVERLAPPEDWINDOW, 0);
        ASSERT_NE(nullptr, m_Shown);
        D3D8GLDrawIntoWindow(IntoWindow());
        D3DPRESENT_PARAMETERS p = {};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.hDeviceWindow = m_Shown;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        HRESULT hr = m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Shown, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                         &m_ShownDevice);
        D3D8GLDrawIntoWindow(TRUE);
        ASSERT_EQ(D3D_OK, hr);
    }

    void TearDown() override {
        if (m_ShownDevice) {
            EXPECT_EQ(0u, m_ShownDevice->Release());
        }
        Win32WindowDestroy(m_Shown);
        if (m_Video) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        D3D8GLTest::TearDown();
    }

    D3DCOLOR BackPixel(int x, int y) { return BackBufferPixel(m_ShownDevice, x, y); }

    bool m_Video = false;
    HWND m_Shown = nullptr;
    IDirect3DDevice8 *m_ShownDevice = nullptr;
};

class D3D8GLPresentModes : public D3D8GLPresentTest, public ::testing::WithParamInterface<bool> {
protected:
    bool IntoWindow() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(IntoWindowOrTexture, D3D8GLPresentModes, ::testing::Bool());

TEST_P(D3D8GLPresentModes, WindowShowsExactlyTheBackBufferWhateverTheFrameDid) {
    // Twice through, so that every case follows a differently made frame.
    for (int round = 0; round < 2; ++round) {
        for (const PresentCase &c : Cases()) {
            SCOPED_TRACE(c.name);
            SetBaselineState(m_ShownDevice);
            m_ShownDevice->BeginScene();
            c.frame(m_ShownDevice);
            m_ShownDevice->EndScene();
            EXPECT_EQ(IntoWindow() && c.inWindow, D3D8GLBackBufferInWindow(m_ShownDevice) != FALSE);
            // A frame in the window holds no second copy of the back buffer and depth surface.
            EXPECT_EQ(!(IntoWindow() && c.inWindow), D3D8GLBackBufferHasStorage(m_ShownDevice) != FALSE);
            ASSERT_EQ(D3D_OK, m_ShownDevice->Present(nullptr, nullptr, nullptr, nullptr));
            for (const Sample &s : c.samples) {
                D3DCOLOR shown = D3D8GLWindowPixel(m_ShownDevice, m_Shown, s.x, s.y);
                EXPECT_TRUE(Near(shown, s.want, 0)) << "window at (" << s.x << ", " << s.y << ")";
                EXPECT_EQ(BackPixel(s.x, s.y) & 0xFFFFFF, shown & 0xFFFFFF) << "at (" << s.x << ", " << s.y << ")";
            }
        }
    }
    // Presented again with nothing drawn: the same picture.
    D3DCOLOR before = D3D8GLWindowPixel(m_ShownDevice, m_Shown, 26, 26);
    ASSERT_EQ(D3D_OK, m_ShownDevice->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(before & 0xFFFFFF, D3D8GLWindowPixel(m_ShownDevice, m_Shown, 26, 26) & 0xFFFFFF);
    EXPECT_EQ(BackPixel(26, 26) & 0xFFFFFF, before & 0xFFFFFF);
}

// A new back buffer holds zeros until something writes it, whichever way it is first used.
TEST_P(D3D8GLPresentModes, NewBackBufferIsBlackUntilWritten) {
    ASSERT_EQ(D3D_OK, m_ShownDevice->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, D3D8GLWindowPixel(m_ShownDevice, m_Shown, 5, 5) & 0xFFFFFF);
    EXPECT_EQ(0u, BackPixel(5, 5) & 0xFFFFFF);

    m_ShownDevice->BeginScene();
    D3DRECT corner = {0, 0, 4, 4};
    m_ShownDevice->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
    m_ShownDevice->EndScene();
    ASSERT_EQ(D3D_OK, m_ShownDevice->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Near(D3D8GLWindowPixel(m_ShownDevice, m_Shown, 1, 1), {255, 0, 255}, 0));
    EXPECT_TRUE(Near(D3D8GLWindowPixel(m_ShownDevice, m_Shown, 20, 20), {0, 0, 0}, 0));

    // Another new device written through a lock first: the rest of its back buffer stays black.
    EXPECT_EQ(0u, m_ShownDevice->Release());
    m_ShownDevice = nullptr;
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = m_Shown;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(D3D_OK, m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Shown, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                          &m_ShownDevice));
    IDirect3DSurface8 *back = nullptr;
    m_ShownDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    FillRect(back, RECT{28, 28, 32, 32}, 0xFF00FF00);
    back->Release();
    ASSERT_EQ(D3D_OK, m_ShownDevice->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(Near(D3D8GLWindowPixel(m_ShownDevice, m_Shown, 30, 30), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(D3D8GLWindowPixel(m_ShownDevice, m_Shown, 2, 2), {0, 0, 0}, 0));
    EXPECT_EQ(0u, BackPixel(2, 2) & 0xFFFFFF);
}

// Every drawing scene, begun with a whole clear of the back buffer and depth surface, drawn by a
// device that draws into its window and by one that keeps its frames in the back buffer's
// texture: the two give the same pixels, in the back buffer (read through a lock, which moves the
// frame out of the window) and in the window.
TEST_F(D3D8GLPresentTest, ScenesDrawnInTheWindowMatchTheBackBufferTexture) {
    D3D8GLDrawIntoWindow(FALSE);
    HWND other = Win32WindowCreate("texture", (int)kSceneSize, (int)kSceneSize, WS_OVERLAPPEDWINDOW, 0);
    ASSERT_NE(nullptr, other);
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = other;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8 *textured = nullptr;
    ASSERT_EQ(D3D_OK,
              m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, other, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &textured));
    D3D8GLDrawIntoWindow(TRUE);
    IDirect3DDevice8 *devices[2] = {m_ShownDevice, textured};
    HWND windows[2] = {m_Shown, other};
    for (const NamedScene &scene : AllScenes()) {
        SCOPED_TRACE(scene.name);
        std::vector<D3DCOLOR> pixels[2];
        for (int i = 0; i < 2; ++i) {
            IDirect3DDevice8 *d = devices[i];
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
            d->EndScene();
            scene.draw(d);
            EXPECT_EQ(i == 0, D3D8GLBackBufferInWindow(d) != FALSE);
            ASSERT_EQ(D3D_OK, d->Present(nullptr, nullptr, nullptr, nullptr));
            for (int y = 0; y < (int)kSceneSize; y += 3) {
                for (int x = 0; x < (int)kSceneSize; x += 3) {
                    pixels[i].push_back(D3D8GLWindowPixel(d, windows[i], x, y) & 0xFFFFFF);
                }
            }
            IDirect3DSurface8 *back = nullptr;
            d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(D3D_OK, back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
            for (UINT y = 0; y < kSceneSize; ++y) {
                const D3DCOLOR *row = reinterpret_cast<const D3DCOLOR *>(static_cast<const BYTE *>(locked.pBits) +
                                                                         y * locked.Pitch);
                for (UINT x = 0; x < kSceneSize; ++x) {
                    pixels[i].push_back(row[x] & 0xFFFFFF);
                }
            }
            back->UnlockRect();
            back->Release();
            EXPECT_FALSE(D3D8GLBackBufferInWindow(d)); // the lock moved it out
        }
        ASSERT_EQ(pixels[0].size(), pixels[1].size());
        size_t differ = 0, first = 0;
        for (size_t k = 0; k < pixels[0].size(); ++k) {
            if (pixels[0][k] != pixels[1][k] && differ++ == 0) {
                first = k;
            }
        }
        EXPECT_EQ(0u, differ) << "first difference at sample " << first << ": " << std::hex << pixels[0][first]
                              << " in the window's frame, " << pixels[1][first] << " in the texture's";
    }
    EXPECT_EQ(0u, textured->Release());
    Win32WindowDestroy(other);
}

} // namespace

// A full-screen device takes its window to the mode's size at once: the
// game's window opens smaller than the mode it then asks for, and the
// camera rasters it makes straight after are refused when larger than the
// window's client area (a window manager may answer the full-screen request
// late, or, without one, never).
TEST_F(D3D8GLPresentTest, FullScreenDeviceGivesItsWindowTheModesSize) {
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(D3D_OK, m_D3D->EnumAdapterModes(0, 0, &mode));
    HWND window = Win32WindowCreate("full screen", (int)mode.Width, (int)mode.Height - 32, WS_OVERLAPPEDWINDOW, 0);
    ASSERT_NE(nullptr, window);
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = FALSE;
    p.SwapEffect = D3DSWAPEFFECT_FLIP;
    p.BackBufferWidth = mode.Width;
    p.BackBufferHeight = mode.Height;
    p.BackBufferFormat = mode.Format;
    p.hDeviceWindow = window;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice8 *device = nullptr;
    ASSERT_EQ(D3D_OK, m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device));
    RECT client = {};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ((LONG)mode.Width, client.right - client.left);
    EXPECT_EQ((LONG)mode.Height, client.bottom - client.top);
    EXPECT_EQ(0u, device->Release());
    Win32WindowDestroy(window);
}
