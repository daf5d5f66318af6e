// Fixture of the drawing tests: a device drawing through OpenGL (offscreen
// under the test run) into a small lockable back buffer of a virtual window,
// with helpers that read pixels back and compare them with a tolerance.
// Every test must leave no stand-in object alive and meet no OpenGL error.
#pragma once

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_gl_scenes.h"
#include "d3d8_testctl.h"

#include <gtest/gtest.h>

#include <stdlib.h>

struct Rgb {
    int r, g, b;
};

class D3D8GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        D3D8TestReset();
        ASSERT_TRUE(D3D8UseOpenGL(TRUE));
        m_Errors = D3D8GLErrorCount();
        m_Window = Win32WindowCreateVirtual(kSceneSize, kSceneSize, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        m_D3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, m_D3D);
        D3DPRESENT_PARAMETERS p = {};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.BackBufferCount = 1;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.hDeviceWindow = m_Window;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(D3D_OK, m_D3D->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                              &m_Device));
    }

    void TearDown() override {
        if (m_Device) {
            EXPECT_EQ(0u, m_Device->Release());
        }
        if (m_D3D) {
            EXPECT_EQ(0u, m_D3D->Release());
        }
        Win32WindowDestroy(m_Window);
        D3D8UseOpenGL(FALSE);
        EXPECT_EQ(m_Errors, D3D8GLErrorCount()) << "OpenGL errors met";
        EXPECT_EQ(0, D3D8TestLiveObjects()) << "stand-in objects left alive";
        D3D8TestReset();
    }

    // Baseline state, a scene begun and target and depth cleared (depth starts undefined, as on a PC).
    void BeginFrame(D3DCOLOR background = 0xFF000000) {
        SetBaselineState(m_Device);
        m_Device->BeginScene();
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    }

    // The back buffer's pixel at (x, y), read through a lock as the engine reads camera rasters.
    D3DCOLOR Pixel(int x, int y) { return BackBufferPixel(m_Device, x, y); }

    static D3DCOLOR BackBufferPixel(IDirect3DDevice8 *device, int x, int y) {
        IDirect3DSurface8 *back = nullptr;
        EXPECT_EQ(D3D_OK, device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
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

    static ::testing::AssertionResult Near(D3DCOLOR c, Rgb want, int tolerance) {
        int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (abs(r - want.r) <= tolerance && abs(g - want.g) <= tolerance && abs(b - want.b) <= tolerance) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "got (" << r << ", " << g << ", " << b << "), want (" << want.r << ", "
                                             << want.g << ", " << want.b << ") within " << tolerance;
    }

    // EXPECT_TRUE(PixelNear(x, y, {r, g, b})) names the pixel when it fails.
    ::testing::AssertionResult PixelNear(int x, int y, Rgb want, int tolerance = 3) {
        ::testing::AssertionResult result = Near(Pixel(x, y), want, tolerance);
        if (!result) {
            result << " at (" << x << ", " << y << ")";
        }
        return result;
    }

    HWND m_Window = nullptr;
    IDirect3D8 *m_D3D = nullptr;
    IDirect3DDevice8 *m_Device = nullptr;
    int m_Errors = 0;
};
