/* Device reset, lost devices, the main window's size, and the device stop.
 *
 * Direct3D loses its default-pool objects at every reset, so a reset is
 * always the same three steps: release them (and forget the caches), Reset
 * with the present parameters, restore them. What is released: the video-
 * memory rasters (depth surfaces, camera textures, extra swap chains), the
 * vertex and pixel shaders (their records stay, to re-create them), the
 * dynamic vertex buffers when vertex processing is in hardware, the four
 * streaming slots, and the Im2D and Im3D buffers. The light cache survives
 * and is replayed after the reset. A restore that fails after a successful
 * Reset is followed by another release, and a Reset that fails is not
 * followed by a restore: the device then stays released and the next scene
 * start, which finds a device that can be reset or objects still released,
 * tries again and skips the frame until it succeeds. */
#include "d3d8reset.h"

#include "d3d8standards.h"

#include "d3d8calls.h"
#include "d3d8device.h"
#include "d3d8devfuncs.h"
#include "d3d8fpu.h"
#include "d3d8im2d.h"
#include "d3d8raster.h"
#include "d3d8rendst.h"
#include "im3dd3d8.h"

void _rwD3D8FetchDeviceSurfaces(void)
{
    _RwD3D8RenderSurface = nullptr;
    _RwD3D8DepthStencilSurface = nullptr;
    if (SUCCEEDED(IDirect3DDevice8_GetRenderTarget(_RwD3DDevice, &_RwD3D8RenderSurface)))
        IDirect3DSurface8_Release(_RwD3D8RenderSurface);
    else
        _RwD3D8RenderSurface = nullptr;
    if (SUCCEEDED(IDirect3DDevice8_GetDepthStencilSurface(_RwD3DDevice, &_RwD3D8DepthStencilSurface)))
        IDirect3DSurface8_Release(_RwD3D8DepthStencilSurface);
    else
        _RwD3D8DepthStencilSurface = nullptr;
}

namespace
{

/* TRUE from a release to the next successful restore: the device must not draw meanwhile. */
RwBool VideoMemoryReleased = FALSE;
/* Successful restores so far: each one left the device drawing into its own back buffer. */
RwUInt32 RestoreCount = 0;

/* Unbinds what the device holds of ours: textures, the vertex stream and the indices. */
void D3D8UnbindAll(void)
{
    for (DWORD n = 0; n < 8; n++)
        DXCHECK(IDirect3DDevice8_SetTexture(_RwD3DDevice, n, NULL));
    DXCHECK(IDirect3DDevice8_SetStreamSource(_RwD3DDevice, 0, NULL, 0));
    DXCHECK(IDirect3DDevice8_SetIndices(_RwD3DDevice, NULL, 0));
}

void Message(const RwChar *function, const RwChar *text)
{
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, function, text);
}

/* The windowed device's back buffer was refused at the new size: back to the old one. */
RwBool D3D8RevertWindowSize(const RwChar *caller, const RECT &client)
{
    const UINT oldWidth = _RwD3D8AdapterInformation.mode.Width;
    const UINT oldHeight = _RwD3D8AdapterInformation.mode.Height;
    Message(caller, _rwDebugSprintf("Not enough memory to resize the window to %dx%d.Switching back to %dx%d",
                                    static_cast<RwInt32>(client.right), static_cast<RwInt32>(client.bottom),
                                    static_cast<RwInt32>(oldWidth), static_cast<RwInt32>(oldHeight)));
    Present.BackBufferWidth = oldWidth;
    Present.BackBufferHeight = oldHeight;
    if (FAILED(DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present))))
        return FALSE;

    RECT rect{client.left, client.top, client.left + static_cast<LONG>(oldWidth),
              client.top + static_cast<LONG>(oldHeight)};
    LONG style = GetWindowLongA(WindowHandle, GWL_STYLE);
    if (style & WS_MAXIMIZE)
    {
        style &= ~static_cast<LONG>(WS_MAXIMIZE);
        SetWindowLongA(WindowHandle, GWL_STYLE, style);
    }
    AdjustWindowRectEx(&rect, static_cast<DWORD>(style), GetMenu(WindowHandle) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(WindowHandle, GWL_EXSTYLE)));
    SetWindowPos(WindowHandle, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return D3D8DeviceRestoreOrRelease();
}

} // namespace

RwBool D3D8DeviceReleaseVideoMemory(void)
{
    RWFUNCTION();
    Message(__func__, "Releasing video memory");
    /* The device holds its render target and depth surface: a camera texture, a window's back
     * buffer or a depth raster left there would outlive its release and Reset would be refused.
     * Once released nothing of ours can be bound, and the device's surfaces may be stale. */
    if (!VideoMemoryReleased && _RwD3D8RenderSurface)
        DXCHECK(IDirect3DDevice8_SetRenderTarget(_RwD3DDevice, _RwD3D8RenderSurface, _RwD3D8DepthStencilSurface));
    D3D8ClearCacheShaders();
    D3D8ClearCacheMatrix();
    D3D8ClearCacheMaterial();
    D3D8UnbindAll();
    _rwD3D8Im2DRenderClose();
    _rwD3D8Im3DRenderClose();
    D3D8VertexShaderListRelease();
    D3D8PixelShaderListRelease();
    D3D8DynamicVertexBufferManagerDestroy();
    if (_RwD3D8DeviceCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
        D3D8DynamicVertexBufferListRelease();
    _rxD3D8VideoMemoryRasterListRelease();
    RwFreeListPurgeAllFreeLists();
    VideoMemoryReleased = TRUE;
    return TRUE;
}

RwBool D3D8DeviceRestoreVideoMemory(void)
{
    RWFUNCTION();
    Message(__func__, "Restoring video memory");
    _rwD3D8FetchDeviceSurfaces();
    if (!_rxD3D8VideoMemoryRasterListRestore())
        return FALSE;
    if (!D3D8DynamicVertexBufferListRestore())
        return FALSE;
    if (!D3D8VertexShaderListRestore())
        return FALSE;
    if (!D3D8PixelShaderListRestore())
        return FALSE;
    _rwD3D8RenderStateReset();
    if (!D3D8RestoreCacheLights())
        return FALSE;
    if (!_rwD3D8Im2DRenderOpen())
        return FALSE;
    if (!_rwD3D8Im3DRenderOpen())
        return FALSE;
    if (!D3D8DynamicVertexBufferManagerCreate())
        return FALSE;
    VideoMemoryReleased = FALSE;
    RestoreCount++;
    return TRUE;
}

RwBool D3D8DeviceRestoreOrRelease(void)
{
    if (D3D8DeviceRestoreVideoMemory())
        return TRUE;
    D3D8DeviceReleaseVideoMemory();
    return FALSE;
}

RwBool D3D8DeviceVideoMemoryReleased(void) { return VideoMemoryReleased; }

RwUInt32 D3D8DeviceRestoreCount(void) { return RestoreCount; }

RwBool D3D8DeviceReset(void)
{
    RWFUNCTION();
    D3D8DeviceReleaseVideoMemory();
    if (FAILED(DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present))))
        return FALSE;
    return D3D8DeviceRestoreOrRelease();
}

HRESULT D3D8DeviceRecoverLost(void)
{
    RWFUNCTION();
    Message("_rwD3D8BeginScene", "DEVICE LOST");
    D3D8DeviceReleaseVideoMemory();
    HRESULT hr = DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present));
    if (hr == D3DERR_INVALIDCALL && Present.Windowed)
    {
        /* The desktop's format changed while the game was away. */
        D3DDISPLAYMODE desktop{};
        DXCHECK(IDirect3D8_GetAdapterDisplayMode(_RwDirect3DObject, _RwD3DAdapterIndex, &desktop));
        _RwD3D8AdapterInformation.mode.Format = desktop.Format;
        Present.BackBufferFormat = desktop.Format;
        _RwD3D8AdapterInformation.displayDepth = D3D8FindDepth(desktop.Format);
        hr = DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present));
    }
    if (SUCCEEDED(hr) && !D3D8DeviceRestoreOrRelease())
        hr = E_FAIL;
    return hr;
}

RwBool D3D8DeviceCheckMainWindow(const RwChar *caller)
{
    RWFUNCTION();
    RECT client{};
    if (!GetClientRect(WindowHandle, &client) || client.right == 0 || client.bottom == 0 || IsIconic(WindowHandle))
        return FALSE;
    if (static_cast<UINT>(client.right) == _RwD3D8AdapterInformation.mode.Width &&
        static_cast<UINT>(client.bottom) == _RwD3D8AdapterInformation.mode.Height)
        return TRUE;

    D3D8DeviceReleaseVideoMemory();
    /* A lost device keeps its old back-buffer size: the new one is asked for only when the
     * device is in order, and only then is the window's size taken as the mode's. */
    RwBool resized = !Present.Windowed;
    if (SUCCEEDED(IDirect3DDevice8_TestCooperativeLevel(_RwD3DDevice)) && Present.Windowed)
    {
        Present.BackBufferWidth = static_cast<UINT>(client.right);
        Present.BackBufferHeight = static_cast<UINT>(client.bottom);
        resized = TRUE;
    }
    if (SUCCEEDED(DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present))) && D3D8DeviceRestoreOrRelease())
    {
        if (resized)
        {
            _RwD3D8AdapterInformation.mode.Width = static_cast<UINT>(client.right);
            _RwD3D8AdapterInformation.mode.Height = static_cast<UINT>(client.bottom);
        }
        return TRUE;
    }
    if (!Present.Windowed)
        return FALSE;
    return D3D8RevertWindowSize(caller, client);
}

RwBool D3D8DeviceSystemStop(void *pOut, void *pInOut, RwInt32 nIn)
{
    RWFUNCTION();
    SystemStarted = FALSE;
    VideoMemoryReleased = FALSE;
    /* A scene left open dies with the device: the next device must begin its own. */
    InsideScene = FALSE;
    D3D8DestroyDisplayModesList();

    _rwD3D8FPURestoreControlWord();
    if (CpuFlags.SSE)
        _rwD3D8FPUSetFlushToZero(FALSE);

    RWASSERTRET(_RwD3DDevice, TRUE);
    D3D8DestroyCacheMatrix();
    D3D8DestroyCacheLights();
    D3D8UnbindAll();

    _rwD3D8RasterClose();
    D3D8DynamicVertexBufferManagerDestroy();
    _rwD3D8Im2DRenderClose();
    /* The Im3D module closed before the device stops; its buffer goes here in any case, so that
     * nothing of the device outlives it. */
    _rwD3D8Im3DRenderClose();
    _rwD3D8Im3DDeviceInstall(FALSE);
    D3D8VertexShaderListDestroy();
    D3D8PixelShaderListDestroy();
    D3D8DynamicVertexBufferListDestroy();

    IDirect3DDevice8_Release(_RwD3DDevice);
    _RwD3DDevice = nullptr;
    _RwD3D8RenderSurface = nullptr;
    _RwD3D8DepthStencilSurface = nullptr;
    return TRUE;
}
