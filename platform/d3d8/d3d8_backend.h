// The back end behind a stand-in device: what actually draws.
//
// The device validates every call, keeps the state record and the system-
// memory copy of every resource, and calls its back end only with calls that
// are already known to be sound. The null back end draws nothing (it only
// fills the memory that clears and copies name, so locks read back what a
// real device would hold); an OpenGL back end draws the same calls into a
// window. A back end keeps its own record of an object in
// Object::backendData, made when it first meets the object and freed in
// ObjectDestroyed.
#pragma once

#include "d3d8_internal.h"

namespace d3d8 {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char *Name() const = 0;

    // The device was created (its own swap chain and depth surface exist) or reset with new
    // parameters; a failure fails CreateDevice or Reset with that result.
    virtual HRESULT DeviceOpened(Device &device) = 0;
    virtual HRESULT DeviceReset(Device &device) = 0;
    // The device is going away; every object it made has been or is being destroyed.
    virtual void DeviceClosed(Device &device) = 0;

    // An object of the device is being freed: drop its backendData.
    virtual void ObjectDestroyed(Object &object) = 0;
    // A surface is being locked (read the target back here) / was unlocked (upload the written
    // rectangle here unless flags has D3DLOCK_READONLY).
    virtual void SurfaceLocked(Surface &surface, const RECT &rect, DWORD flags) = 0;
    virtual void SurfaceUnlocked(Surface &surface, const RECT &rect, DWORD flags) = 0;
    // A buffer's bytes [offset, offset + size) were written under a lock that has now ended.
    // flags: D3DLOCK_DISCARD when a lock discarded the buffer (bytes outside the range are
    // undefined now), D3DLOCK_NOOVERWRITE when every lock promised not to touch bytes that
    // draws already made may still read, 0 for ordinary locks.
    virtual void BufferUnlocked(Buffer &buffer, UINT offset, UINT size, DWORD flags) = 0;
    // Palette entries changed.
    virtual void PaletteChanged(Device &device, UINT palette, const PALETTEENTRY *entries) = 0;

    // Validated operations. rects are already clipped to the viewport and never empty.
    virtual HRESULT Clear(Device &device, const DeviceState &state, const std::vector<RECT> &rects, DWORD flags,
                          D3DCOLOR color, float z, DWORD stencil) = 0;
    // Rectangles lie inside the source, their destinations inside the destination; same format.
    virtual HRESULT CopyRects(Device &device, Surface &source, const RECT *rects, const POINT *points, UINT count,
                              Surface &dest) = 0;
    virtual HRESULT Draw(Device &device, const DeviceState &state, const DrawCall &call) = 0;
    virtual HRESULT Present(Device &device, SwapChain &chain) = 0;
};

// Makes the back end for a new device. The default makes the null back end.
typedef std::unique_ptr<Backend> (*BackendFactory)(HWND window, const D3DPRESENT_PARAMETERS &parameters);
void SetBackendFactory(BackendFactory factory);
BackendFactory GetBackendFactory();

std::unique_ptr<Backend> CreateNullBackend();

// Software helpers any back end may use on system-memory surfaces.
// Fills a rectangle of a colour surface with a D3DCOLOR converted to its format.
void FillColor(Surface &surface, const RECT &rect, D3DCOLOR color);
// Fills a rectangle of a depth surface: depth (0..1) and/or stencil by the clear flags.
void FillDepthStencil(Surface &surface, const RECT &rect, DWORD flags, float z, DWORD stencil);
// Copies a rectangle between surfaces of one format (block-aligned for DXT).
void CopyRect(const Surface &source, const RECT &rect, Surface &dest, POINT at);

} // namespace d3d8
