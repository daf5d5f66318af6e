// A windowed device on the OpenGL stand-in for the drawing benchmarks: a 32-bit back buffer shown by
// copying, hardware vertex processing, and optionally the automatic D24S8 depth-stencil surface and a
// lockable back buffer. The window and the Direct3D object are made here and given back even when the
// device cannot be made, so the caller releases whatever it got.
#pragma once

#include "d3d8.h"
#include "d3d8_gl.h"
#include "win32.h"

inline bool OpenGLBenchDevice(int width, int height, bool depth, bool lockable, HWND *window, IDirect3D8 **d3d,
                              IDirect3DDevice8 **device)
{
    D3D8UseOpenGL(TRUE);
    *window = Win32WindowCreateVirtual(width, height, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    *d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = {};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.hDeviceWindow = *window;
    p.EnableAutoDepthStencil = depth ? TRUE : FALSE;
    p.AutoDepthStencilFormat = depth ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
    p.Flags = lockable ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    return *d3d != nullptr && SUCCEEDED((*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, *window,
                                                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, device));
}
