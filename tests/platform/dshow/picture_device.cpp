// The device side of the movie picture tests.
#include "picture_device.h"

#include "d3d8.h"
#include "d3d8_gl.h"
#include "d3d8_testctl.h"

#include <gtest/gtest.h>

// Sets up a Direct3D 8 device on a virtual window, reads single pixels from its back buffer and
// takes everything down again. PictureDeviceCreate allocates the struct and hands it to the
// caller, the other functions work on it, and PictureDeviceDestroy frees it. The back end switch
// lies outside the struct, so it is set on creation and put back on destruction.
struct PictureDevice {
    bool openGL = false;
    HWND window = nullptr;
    IDirect3D8 *d3d = nullptr;
    IDirect3DDevice8 *device = nullptr;
};

PictureDevice *PictureDeviceCreate(bool openGL, int width, int height) {
    D3D8TestReset();
    PictureDevice *p = new PictureDevice;
    p->openGL = openGL;
    if (openGL) {
        EXPECT_TRUE(D3D8UseOpenGL(TRUE));
    }
    p->window = Win32WindowCreateVirtual(width, height, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    p->d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.BackBufferCount = 1;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.hDeviceWindow = p->window;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // A missing Direct3D object becomes E_FAIL, so both failures take the one path below.
    HRESULT hr = p->d3d ? p->d3d->CreateDevice(0, D3DDEVTYPE_HAL, p->window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                               &parameters, &p->device)
                        : E_FAIL;
    EXPECT_EQ(D3D_OK, hr);
    if (FAILED(hr)) {
        // Works on a half-made device: null members are skipped, while the window and the OpenGL
        // switch are still undone.
        PictureDeviceDestroy(p);
        return nullptr;
    }
    p->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    return p;
}

HWND PictureDeviceWindow(PictureDevice *device) { return device->window; }

DWORD PictureDevicePixel(PictureDevice *device, int x, int y) {
    IDirect3DSurface8 *back = nullptr;
    EXPECT_EQ(D3D_OK, device->device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    // Right and bottom are exclusive, so this locks one pixel and pBits points straight at it,
    // with no pitch to apply.
    RECT r = {x, y, x + 1, y + 1};
    D3DLOCKED_RECT locked = {};
    DWORD c = 0;
    if (back && SUCCEEDED(back->LockRect(&locked, &r, D3DLOCK_READONLY))) {
        c = *static_cast<const DWORD *>(locked.pBits) & 0xFFFFFF;
        back->UnlockRect();
    }
    if (back) {
        back->Release();
    }
    return c;
}

void PictureDeviceDestroy(PictureDevice *p) {
    if (p->device) {
        // The device goes first because it holds a reference on the Direct3D object, whose count
        // could not reach 0 before.
        EXPECT_EQ(0u, p->device->Release());
    }
    if (p->d3d) {
        EXPECT_EQ(0u, p->d3d->Release());
    }
    Win32WindowDestroy(p->window);
    if (p->openGL) {
        D3D8UseOpenGL(FALSE);
    }
    EXPECT_EQ(0, D3D8TestLiveObjects()) << "stand-in objects left alive";
    D3D8TestReset();
    delete p;
}
