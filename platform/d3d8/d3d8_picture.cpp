// The picture presenter: a picture scaled into a rectangle of a device's back
// buffer and presented, all through the device's own calls (an image surface
// copied into the back buffer), so it works the same on every back end and the
// back buffer need not be lockable.
//
// The rectangle is in client pixels; a back buffer of another size than the
// client area takes it scaled, as Present scales the back buffer into the
// window. Scaling is nearest-neighbour: the pictures are movie frames shown
// once, and a flat colour stays exactly that colour.
#include "d3d8_picture.h"
#include "d3d8_device.h"

#include <algorithm>
#include <vector>

namespace d3d8 {

namespace {

std::vector<Device *> &LiveDevices() {
    static std::vector<Device *> devices;
    return devices;
}

Device *DeviceOfWindow(HWND window) {
    for (Device *device : LiveDevices()) {
        if (device->Parameters().hDeviceWindow == window && device->ImplicitSwapChain()) {
            return device;
        }
    }
    return nullptr;
}

// Bytes per pixel of a format the picture can be written in; 0 for any other.
UINT PictureBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 2;
    default:
        return 0;
    }
}

DWORD Pack(D3DFORMAT format, DWORD c) {
    DWORD r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (format) {
    case D3DFMT_R5G6B5:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default:
        return 0xFF000000u | c;
    }
}

// The client rectangle mapped onto the back buffer and clipped to it.
bool TargetRect(HWND window, const RECT &rect, UINT backWidth, UINT backHeight, RECT *out) {
    RECT client{};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
        return false;
    }
    auto mapX = [&](LONG x) { return (LONG)((int64_t)x * backWidth / client.right); };
    auto mapY = [&](LONG y) { return (LONG)((int64_t)y * backHeight / client.bottom); };
    out->left = std::max<LONG>(0, mapX(rect.left));
    out->top = std::max<LONG>(0, mapY(rect.top));
    out->right = std::min<LONG>((LONG)backWidth, mapX(rect.right));
    out->bottom = std::min<LONG>((LONG)backHeight, mapY(rect.bottom));
    return out->left < out->right && out->top < out->bottom;
}

// Writes the picture scaled to the locked rectangle's size.
void WriteScaled(const D3DLOCKED_RECT &locked, D3DFORMAT format, UINT bytes, UINT outWidth, UINT outHeight,
                 const DWORD *pixels, UINT width, UINT height) {
    for (UINT y = 0; y < outHeight; ++y) {
        const DWORD *row = pixels + (size_t)((uint64_t)y * height / outHeight) * width;
        BYTE *out = static_cast<BYTE *>(locked.pBits) + (size_t)y * locked.Pitch;
        for (UINT x = 0; x < outWidth; ++x) {
            DWORD value = Pack(format, row[(uint64_t)x * width / outWidth]);
            if (bytes == 4) {
                reinterpret_cast<DWORD *>(out)[x] = value;
            } else {
                reinterpret_cast<WORD *>(out)[x] = (WORD)value;
            }
        }
    }
}

} // namespace

void DeviceListAdd(Device *device) { LiveDevices().push_back(device); }

void DeviceListRemove(Device *device) {
    auto &devices = LiveDevices();
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
}

} // namespace d3d8

BOOL D3D8ShowPicture(HWND window, const RECT *rect, const DWORD *pixels, UINT width, UINT height) {
    using namespace d3d8;
    Device *device = window ? DeviceOfWindow(window) : nullptr;
    if (!device || device->IsLost() || !rect || !pixels || width == 0 || height == 0) {
        return FALSE;
    }
    IDirect3DSurface8 *back = nullptr;
    if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return FALSE;
    }
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    UINT bytes = PictureBytes(desc.Format);
    RECT target{};
    BOOL shown = FALSE;
    IDirect3DSurface8 *image = nullptr;
    if (bytes && TargetRect(window, *rect, desc.Width, desc.Height, &target)) {
        UINT w = (UINT)(target.right - target.left), h = (UINT)(target.bottom - target.top);
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(device->CreateImageSurface(w, h, desc.Format, &image)) &&
            SUCCEEDED(image->LockRect(&locked, nullptr, 0))) {
            WriteScaled(locked, desc.Format, bytes, w, h, pixels, width, height);
            image->UnlockRect();
            POINT at{target.left, target.top};
            shown = SUCCEEDED(device->CopyRects(image, nullptr, 0, back, &at)) &&
                    SUCCEEDED(device->Present(nullptr, nullptr, nullptr, nullptr));
        }
    }
    if (image) {
        image->Release();
    }
    back->Release();
    return shown;
}
