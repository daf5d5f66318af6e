// Shared fixture of the stand-in's tests: a virtual window, the Direct3D
// object and a windowed device on the chosen profile, all released (and
// checked for leaks) at the end of each test.
#pragma once

#include "d3d8.h"
#include "d3d8_testctl.h"

#include <gtest/gtest.h>

class D3D8Test : public ::testing::Test {
protected:
    void SetUp() override {
        D3D8TestReset();
        m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    }

    void TearDown() override {
        ReleaseDevice();
        if (m_D3D) {
            EXPECT_EQ(0u, m_D3D->Release());
            m_D3D = nullptr;
        }
        Win32WindowDestroy(m_Window);
        EXPECT_EQ(0, D3D8TestLiveObjects()) << "stand-in objects left alive";
        D3D8TestReset();
    }

    // Windowed present parameters for the adapter's desktop, with a depth buffer.
    D3DPRESENT_PARAMETERS Windowed(D3DFORMAT depth = D3DFMT_D24S8) {
        D3DPRESENT_PARAMETERS p = {};
        p.Windowed = TRUE;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.BackBufferCount = 1;
        p.BackBufferFormat = D3D8TestAdapter0().desktop.Format;
        p.hDeviceWindow = m_Window;
        p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
        p.AutoDepthStencilFormat = depth;
        return p;
    }

    IDirect3D8 *D3D() {
        if (!m_D3D) {
            m_D3D = Direct3DCreate8(D3D_SDK_VERSION);
        }
        return m_D3D;
    }

    HRESULT CreateDevice(D3DPRESENT_PARAMETERS p, DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        m_Parameters = p;
        return D3D()->CreateDevice(0, D3DDEVTYPE_HAL, m_Window, behaviour, &m_Parameters, &m_Device);
    }

    IDirect3DDevice8 *Device() {
        if (!m_Device) {
            EXPECT_EQ(D3D_OK, CreateDevice(Windowed()));
        }
        return m_Device;
    }

    void ReleaseDevice() {
        if (m_Device) {
            EXPECT_EQ(0u, m_Device->Release());
            m_Device = nullptr;
        }
    }

    HWND m_Window = nullptr;
    IDirect3D8 *m_D3D = nullptr;
    IDirect3DDevice8 *m_Device = nullptr;
    D3DPRESENT_PARAMETERS m_Parameters = {};
};
