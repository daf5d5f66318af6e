// The device side of the movie picture tests, kept apart from the COM
// declarations (the Direct3D 8 stand-in has an IUnknown of its own): a
// device on a virtual window with a lockable X8R8G8B8 back buffer cleared to
// black, on the null or the OpenGL back end.
#pragma once

#include "win32.h"

struct PictureDevice;

// Null (with a test failure) when the device cannot be made.
PictureDevice *PictureDeviceCreate(bool openGL, int width, int height);
HWND PictureDeviceWindow(PictureDevice *device);
// The back buffer's colour at (x, y) as 0xRRGGBB.
DWORD PictureDevicePixel(PictureDevice *device, int x, int y);
// Releases everything; checks that no stand-in object is left.
void PictureDeviceDestroy(PictureDevice *device);
