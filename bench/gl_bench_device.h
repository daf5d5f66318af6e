// A windowed device on the OpenGL stand-in for the drawing benchmarks: a 32-bit back buffer shown by
// copying, hardware vertex processing, and optionally the automatic D24S8 depth-stencil surface and a
// lockable back buffer. The window and the Direct3D object are made here and given back even when the
// device cannot be made, so the caller releases whatever it got.
#pragma once

#include "d3d8.h"
#include "d3d8_gl.h"
#include "win32.h"

#include <SDL.h>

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

// A plain OpenGL 3.3 core context on a hidden 1 x 1 window, made current, for the benchmarks that
// compare the stand-in with the same work done in OpenGL directly.
inline bool OpenPlainGLContext(SDL_Window **window, SDL_GLContext *context)
{
    *window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    *context = *window ? SDL_GL_CreateContext(*window) : nullptr;
    SDL_GL_ResetAttributes();
    if (!*context) {
        return false;
    }
    SDL_GL_MakeCurrent(*window, *context);
    return true;
}
