// Pictures from outside the engine (the movie player's frames) shown in a
// window through the device that presents into it. Only the thread that
// drives the device may call this: the device and its OpenGL context belong
// to it. Declared apart from d3d8.h so that callers with interfaces of their
// own (the DirectShow stand-in) need none of the Direct3D declarations.
#pragma once

#include "win32.h"

// Shows a picture of width x height pixels (rows of X8R8G8B8 values, top row
// first) scaled into a rectangle of the window's client area: it is written
// into the back buffer of the device whose device window this is, and the
// back buffer is presented. The rest of the back buffer keeps what it held.
// FALSE when no live device presents into the window, the device is lost, the
// back buffer's format is not a 16- or 32-bit colour format, or the picture or
// the rectangle (clipped to the client area) is empty.
BOOL D3D8ShowPicture(HWND window, const RECT *rect, const DWORD *pixels, UINT width, UINT height);
