// Presenting into a real window: whatever the frame did to the back buffer,
// the window shows exactly the back buffer's pixels afterwards. Present
// copies the back buffer into the window, except for a back buffer that one
// whole clear filled with a single colour, which it shows by clearing the
// window; each case below leaves the back buffer in one of those states, and
// the cases alternate so that a stale picture of the last one would show.
#include "d3d8_gl_fixture.h"

#include <SDL.h>

namespace {

struct Sample {
    int x, y;
    Rgb want;
};

struct PresentCase {
    const char *name;
    void (*frame)(IDirect3DDevice8 *device);
    std::vector<Sample> samples;
};

void ClearWhole(IDirect3DDevice8 *device, D3DCOLOR color) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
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
         [](IDirect3DDevice8 *d) { ClearWhole(d, 0xFF204080); },
         {{0, 0, {0x20, 0x40, 0x80}}, {31, 31, {0x20, 0x40, 0x80}}, {16, 16, {0x20, 0x40, 0x80}}}},
        {"drawn over a clear",
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF0000FF);
             DrawScreenQuad(d, 0.0f, 0.0f, 16.0f, 32.0f, 0xFFFF0000);
         },
         {{4, 4, {255, 0, 0}}, {4, 30, {255, 0, 0}}, {28, 4, {0, 0, 255}}}},
        {"depth cleared after a whole clear",
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF102030);
             d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 0.5f, 0);
         },
         {{0, 31, {0x10, 0x20, 0x30}}, {31, 0, {0x10, 0x20, 0x30}}}},
        {"cleared in part",
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF00FF00);
             D3DRECT corner = {0, 0, 8, 8};
             d->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
         },
         {{2, 2, {255, 0, 0}}, {20, 20, {0, 255, 0}}, {9, 2, {0, 255, 0}}}},
        {"cleared whole after drawing",
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFF000000);
             DrawScreenQuad(d, 0.0f, 0.0f, 32.0f, 32.0f, 0xFFFFFFFF);
             ClearWhole(d, 0xFF808080);
         },
         {{0, 0, {128, 128, 128}}, {31, 31, {128, 128, 128}}}},
        {"written through a lock",
         [](IDirect3DDevice8 *d) {
             ClearWhole(d, 0xFFFFFFFF);
             IDirect3DSurface8 *back = nullptr;
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
             FillRect(back, RECT{0, 0, 4, 4}, 0xFF00FF00);
             back->Release();
         },
         {{1, 1, {0, 255, 0}}, {20, 20, {255, 255, 255}}}},
        {"copied into from an image surface",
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
    void SetUp() override {
        D3D8GLTest::SetUp();
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
        m_Video = true;
        m_Shown = Win32WindowCreate("present", (int)kSceneSize, (int)kSceneSize, WS_OVERLAPPEDWINDOW, 0);
        ASSERT_NE(nullptr, m_Shown);
        D3DPRESENT_PARAMETERS p = {};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.hDeviceWindow = m_Shown;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(D3D_OK, m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Shown, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                              &m_ShownDevice));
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

    // The back buffer's pixel through a lock, as the engine reads camera rasters.
    D3DCOLOR BackPixel(int x, int y) {
        IDirect3DSurface8 *back = nullptr;
        m_ShownDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        RECT r = {x, y, x + 1, y + 1};
        D3DLOCKED_RECT locked = {};
        D3DCOLOR c = 0;
        if (back && SUCCEEDED(back->LockRect(&locked, &r, D3DLOCK_READONLY))) {
            c = *static_cast<const D3DCOLOR *>(locked.pBits);
            back->UnlockRect();
        }
        if (back) {
            back->Release();
        }
        return c;
    }

    bool m_Video = false;
    HWND m_Shown = nullptr;
    IDirect3DDevice8 *m_ShownDevice = nullptr;
};

TEST_F(D3D8GLPresentTest, WindowShowsExactlyTheBackBufferWhateverTheFrameDid) {
    // Twice through, so that every case follows a differently made frame.
    for (int round = 0; round < 2; ++round) {
        for (const PresentCase &c : Cases()) {
            SCOPED_TRACE(c.name);
            SetBaselineState(m_ShownDevice);
            m_ShownDevice->BeginScene();
            c.frame(m_ShownDevice);
            m_ShownDevice->EndScene();
            ASSERT_EQ(D3D_OK, m_ShownDevice->Present(nullptr, nullptr, nullptr, nullptr));
            for (const Sample &s : c.samples) {
                D3DCOLOR shown = D3D8GLWindowPixel(m_ShownDevice, m_Shown, s.x, s.y);
                EXPECT_TRUE(Near(shown, s.want, 0)) << "window at (" << s.x << ", " << s.y << ")";
                EXPECT_EQ(BackPixel(s.x, s.y) & 0xFFFFFF, shown & 0xFFFFFF) << "at (" << s.x << ", " << s.y << ")";
            }
        }
    }
}

// A new back buffer holds zeros until something writes it, whichever way it is first used.
TEST_F(D3D8GLPresentTest, NewBackBufferIsBlackUntilWritten) {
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

} // namespace
