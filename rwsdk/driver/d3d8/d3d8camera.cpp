/* Camera services of the Direct3D 8 driver: begin update (view and
 * projection transforms, render target, viewport, scene start), end update,
 * clear, show raster (scene end, vertical-sync setting, present), and extra
 * windows with their own swap chains.
 *
 * A camera draws into one of three places: the device's back buffer (a
 * camera raster), the back buffer of its own window's swap chain, or a
 * camera texture, which is a render target when the device allows it and
 * otherwise is drawn in the back buffer and copied in at end update. Several
 * cameras may draw into one scene; show raster ends it. Before a camera draws
 * into a window the window is checked: one that is minimised or has no area
 * skips the frame, and one whose size changed gets new buffers of its size.
 * While a failed reset has left the default-pool objects released nothing is
 * presented (the extra windows' swap chains are gone); the next scene start
 * retries the reset. */
#include "d3d8standards.h"

#include "d3d8calls.h"
#include "d3d8device.h"
#include "d3d8fpu.h"
#include "d3d8raster.h"
#include "d3d8reset.h"
#include "rwd3d8.h"

RwBool InsideScene = FALSE;
RwBool CopyBackRequired = FALSE;

RwCamera *_rwD3D8GetCurrentCamera(void) { return dgGGlobals.curCamera; }

namespace
{

/* A camera raster of a window of its own (its swap chain may be released for a reset, its
 * window stays). */
bool HasOwnWindow(RwRaster *raster) { return RASTEREXTFROMRASTER(raster)->window != nullptr; }

/* The top-level raster (its own parent) of a raster. */
RwRaster *TopLevel(RwRaster *raster)
{
    while (raster->parent != raster)
        raster = raster->parent;
    return raster;
}

/* Camera clear flags to Direct3D clear flags: the same bits. */
const DWORD clearFlagsConvTable[8] = {0, 1, 2, 3, 4, 5, 6, 7};

/* Level 0 (or the selected cube face) of a raster's top-level texture, with a reference;
 * null when the raster has no texture. */
IDirect3DSurface8 *TopLevelSurface(RwRaster *raster)
{
    const _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(TopLevel(raster));
    if (!ext->texture)
        return nullptr;
    IDirect3DSurface8 *surface = nullptr;
    HRESULT hr;
    if (ext->cube)
        hr = DXCHECK(IDirect3DCubeTexture8_GetCubeMapSurface(_rwD3D8RasterExtCubeTexture(ext), ext->face, 0, &surface));
    else
        hr = DXCHECK(IDirect3DTexture8_GetSurfaceLevel(_rwD3D8RasterExtTexture(ext), 0, &surface));
    return SUCCEEDED(hr) ? surface : nullptr;
}

/* The depth surface of a camera's depth raster (its top level), or null without one. */
IDirect3DSurface8 *DepthSurface(RwCamera *camera)
{
    RwRaster *zRaster = RwCameraGetZRaster(camera);
    if (!zRaster)
        return nullptr;
    return _rwD3D8RasterExtSurface(RASTEREXTFROMRASTER(TopLevel(zRaster)));
}

/* Copies the back buffer's area under a camera texture into the texture's surface, for
 * pictures that could not be drawn into the texture directly. */
void CopyBackBufferInto(const RwRaster *raster, IDirect3DSurface8 *surface)
{
    const RECT rect{raster->xOffset, raster->yOffset, raster->xOffset + raster->width,
                    raster->yOffset + raster->height};
    DXCHECK(IDirect3DDevice8_CopyRects(_RwD3DDevice, _RwD3D8RenderSurface, &rect, 1, surface, NULL));
}

void SetViewport(DWORD x, DWORD y, DWORD width, DWORD height)
{
    D3DVIEWPORT8 viewport{x, y, width, height, 0.0f, 1.0f};
    DXCHECK(IDirect3DDevice8_SetViewport(_RwD3DDevice, &viewport));
}

/* The viewport on a raster's rectangle in its parent. */
void SetRasterViewport(const RwRaster *raster)
{
    SetViewport(static_cast<DWORD>(raster->xOffset), static_cast<DWORD>(raster->yOffset),
                static_cast<DWORD>(raster->width), static_cast<DWORD>(raster->height));
}

/* Aims the device at a camera texture's surface; a failure when the surface cannot be a
 * render target, so the picture must go to the back buffer and be copied in. */
HRESULT TargetTextureSurface(RwCamera *camera, IDirect3DSurface8 *surface)
{
    D3DSURFACE_DESC desc{};
    DXCHECK(IDirect3DSurface8_GetDesc(surface, &desc));
    if (!(desc.Usage & D3DUSAGE_RENDERTARGET))
        return E_FAIL;
    return DXCHECK(IDirect3DDevice8_SetRenderTarget(_RwD3DDevice, surface, DepthSurface(camera)));
}

void RestoreMainTarget(void)
{
    DXCHECK(IDirect3DDevice8_SetRenderTarget(_RwD3DDevice, _RwD3D8RenderSurface, _RwD3D8DepthStencilSurface));
}

/* A camera with its own window: FALSE when the window has no area or the camera has no back
 * buffer to draw into; keeps the depth raster and the swap chain at the client size. */
RwBool D3D8CheckCameraWindow(RwCamera *camera)
{
    RwRaster *raster = RwCameraGetRaster(camera);
    HWND window = RASTEREXTFROMRASTER(raster)->window;
    RECT client{};
    if (!GetClientRect(window, &client) || client.right == 0 || client.bottom == 0)
        return FALSE;
    if (client.right != raster->savedWidth || client.bottom != raster->savedHeight)
    {
        RwD3D8CameraAttachWindow(camera, window);
        raster = RwCameraGetRaster(camera);
        return raster && RASTEREXTFROMRASTER(raster)->texture;
    }
    RwRaster *zRaster = RwCameraGetZRaster(camera);
    if (zRaster && (zRaster->width != client.right || zRaster->height != client.bottom))
    {
        RwCameraSetZRaster(camera, nullptr);
        RwRasterDestroy(zRaster);
        zRaster = RwRasterCreate(client.right, client.bottom, 0, rwRASTERTYPEZBUFFER);
        if (zRaster)
            RwCameraSetZRaster(camera, zRaster);
    }
    /* No back buffer while a failed reset keeps the swap chain released: nothing to draw into. */
    return RASTEREXTFROMRASTER(raster)->texture != nullptr;
}

/* The view transform: the inverse of the camera frame's world matrix, x mirrored for
 * Direct3D's left-handed view space. */
void D3D8SetViewTransform(RwCamera *camera)
{
    RwMatrix inverse;
    RwMatrixInvert(&inverse, RwFrameGetLTM(RwCameraGetFrame(camera)));
    const RwV3d *rows[4] = {&inverse.right, &inverse.up, &inverse.at, &inverse.pos};
    D3DMATRIX view{};
    for (int row = 0; row < 4; row++)
    {
        view.m[row][0] = -rows[row]->x;
        view.m[row][1] = rows[row]->y;
        view.m[row][2] = rows[row]->z;
        view.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    RwD3D8SetTransform(D3DTS_VIEW, &view);
}

void D3D8SetProjectionTransform(const RwCamera *camera)
{
    const RwReal rx = camera->recipViewWindow.x;
    const RwReal ry = camera->recipViewWindow.y;
    const RwReal ox = camera->viewOffset.x * rx;
    const RwReal oy = camera->viewOffset.y * ry;
    const RwReal n = camera->nearPlane;
    const RwReal f = camera->farPlane;
    const bool parallel = camera->projection == rwPARALLEL;
    const RwReal q = parallel ? 1.0f / (f - n) : f / (f - n);
    const RwReal w = parallel ? 0.0f : 1.0f;

    D3DMATRIX projection{};
    projection.m[0][0] = rx;
    projection.m[1][1] = ry;
    projection.m[2][0] = ox;
    projection.m[2][1] = oy;
    projection.m[2][2] = q;
    projection.m[2][3] = w;
    projection.m[3][0] = -ox;
    projection.m[3][1] = -oy;
    projection.m[3][2] = -(q * n);
    projection.m[3][3] = 1.0f - w;
    RwD3D8SetTransform(D3DTS_PROJECTION, &projection);
}

/* A camera texture as render target; when it cannot be one the picture is copied in later. */
void D3D8SetCameraTextureTarget(RwCamera *camera, RwRaster *raster)
{
    /* Set afresh: a begin update skipped by a lost device never reached its end update. */
    IDirect3DSurface8 *surface = TopLevelSurface(raster);
    CopyBackRequired = !surface || FAILED(TargetTextureSurface(camera, surface));
    if (surface)
        IDirect3DSurface8_Release(surface);
}

/* The device draws into the camera's raster: its window's back buffer, its camera texture or
 * (any other camera raster) the back buffer, with the viewport on the raster's rectangle. */
void D3D8SetCameraTarget(RwCamera *camera, RwRaster *raster)
{
    if (HasOwnWindow(raster))
        DXCHECK(IDirect3DDevice8_SetRenderTarget(_RwD3DDevice, _rwD3D8RasterExtSurface(RASTEREXTFROMRASTER(raster)), DepthSurface(camera)));
    else if (raster->cType == rwRASTERTYPECAMERATEXTURE)
        D3D8SetCameraTextureTarget(camera, raster);
    SetRasterViewport(raster);
}

/* The whole-surface clear of a Direct3D clear call; nothing when no flag is left. */
void D3D8Clear(DWORD flags, D3DCOLOR colour)
{
    if (flags != 0)
        DXCHECK(IDirect3DDevice8_Clear(_RwD3DDevice, 0, NULL, flags, colour, 1.0f, RwD3D8GetStencilClear()));
}

RwBool D3D8ClearCameraWindow(RwCamera *camera, RwInt32 flags, D3DCOLOR colour)
{
    if (!D3D8CheckCameraWindow(camera))
        return FALSE;
    RwRaster *raster = RwCameraGetRaster(camera);
    DXCHECK(IDirect3DDevice8_SetRenderTarget(_RwD3DDevice, _rwD3D8RasterExtSurface(RASTEREXTFROMRASTER(raster)), DepthSurface(camera)));
    SetViewport(0, 0, static_cast<DWORD>(raster->width), static_cast<DWORD>(raster->height));
    D3D8Clear(clearFlagsConvTable[flags & 7], colour);
    RestoreMainTarget();
    return TRUE;
}

void D3D8ClearCameraTexture(RwCamera *camera, RwRaster *raster, RwInt32 flags, D3DCOLOR colour)
{
    IDirect3DSurface8 *surface = TopLevelSurface(raster);
    const HRESULT targetResult = surface ? TargetTextureSurface(camera, surface) : E_FAIL;
    SetRasterViewport(raster);
    DWORD d3dFlags = clearFlagsConvTable[flags & 7];
    if (!RwCameraGetZRaster(camera))
        d3dFlags &= ~static_cast<DWORD>(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    D3D8Clear(d3dFlags, colour);
    /* A clear that went to the back buffer's matching area is copied into the texture. */
    if (FAILED(targetResult) && surface)
        CopyBackBufferInto(raster, surface);
    RestoreMainTarget();
    if (surface)
        IDirect3DSurface8_Release(surface);
}

void D3D8ClearBackBuffer(RwRaster *raster, RwInt32 flags, D3DCOLOR colour)
{
    SetRasterViewport(raster);
    DWORD d3dFlags = 0;
    if (flags & rwCAMERACLEARIMAGE)
        d3dFlags |= D3DCLEAR_TARGET;
    if (flags & rwCAMERACLEARZ)
    {
        d3dFlags |= D3DCLEAR_ZBUFFER;
        if (HasStencilBuffer)
            d3dFlags |= D3DCLEAR_STENCIL;
    }
    else if ((flags & rwCAMERACLEARSTENCIL) && HasStencilBuffer)
    {
        d3dFlags |= D3DCLEAR_STENCIL;
    }
    D3D8Clear(d3dFlags, colour);
}

/* Vertical-sync setting of the present parameters; TRUE when it changed. */
RwBool D3D8SetVerticalSync(RwBool wait)
{
    if (Present.Windowed)
    {
        if (wait && Present.SwapEffect == D3DSWAPEFFECT_COPY)
            Present.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
        else if (!wait && Present.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC)
            Present.SwapEffect = D3DSWAPEFFECT_COPY;
        else
            return FALSE;
        return TRUE;
    }
    if (wait && Present.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE)
        Present.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    else if (!wait && Present.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE)
        Present.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        return FALSE;
    return TRUE;
}

} // namespace

RwBool _rwD3D8BeginScene(void)
{
    RWFUNCTION();
    if (InsideScene)
        return InsideScene;
    HRESULT hr = IDirect3DDevice8_TestCooperativeLevel(_RwD3DDevice);
    if (hr == D3DERR_DEVICENOTRESET)
        hr = D3D8DeviceRecoverLost();
    else if (SUCCEEDED(hr) && D3D8DeviceVideoMemoryReleased())
        hr = D3D8DeviceReset() ? D3D_OK : E_FAIL;
    if (SUCCEEDED(hr) && SUCCEEDED(DXCHECK(IDirect3DDevice8_BeginScene(_RwD3DDevice))))
        InsideScene = TRUE;
    return InsideScene;
}

RwBool _rwD3D8CameraBeginUpdate(void *unused, void *cameraIn, RwInt32 unused2)
{
    RWFUNCTION();
    RwCamera *camera = static_cast<RwCamera *>(cameraIn);
    RWASSERTRET(camera, FALSE);
    RWASSERTRET(_RwD3DDevice, FALSE);
    _rwD3D8FPUReapplySinglePrecision();
    dgGGlobals.curCamera = camera;

    D3D8SetViewTransform(camera);
    D3D8SetProjectionTransform(camera);

    RwRaster *raster = RwCameraGetRaster(camera);
    RWASSERTRET(raster, FALSE);
    if (HasOwnWindow(raster))
    {
        if (!D3D8CheckCameraWindow(camera))
            return FALSE;
        raster = RwCameraGetRaster(camera);
    }
    else if (!D3D8DeviceCheckMainWindow("_rwD3D8CameraBeginUpdate"))
    {
        return FALSE;
    }
    D3D8SetCameraTarget(camera, raster);

    const RwUInt32 restores = D3D8DeviceRestoreCount();
    if (!_rwD3D8BeginScene())
        return FALSE;
    /* A reset at scene start put the device back on its own back buffer: aim it again. */
    if (D3D8DeviceRestoreCount() != restores)
        D3D8SetCameraTarget(camera, RwCameraGetRaster(camera));
    return TRUE;
}

RwBool _rwD3D8CameraEndUpdate(void *unused, void *cameraIn, RwInt32 unused2)
{
    RWFUNCTION();
    RwCamera *camera = static_cast<RwCamera *>(cameraIn);
    RwCamera *current = dgGGlobals.curCamera;
    RwRaster *currentRaster = current ? RwCameraGetRaster(current) : nullptr;
    if (currentRaster && HasOwnWindow(currentRaster))
    {
        RestoreMainTarget();
    }
    else if (camera && RwCameraGetRaster(camera) && RwCameraGetRaster(camera)->cType == rwRASTERTYPECAMERATEXTURE)
    {
        RwRaster *raster = RwCameraGetRaster(camera);
        if (CopyBackRequired)
        {
            if (IDirect3DSurface8 *surface = TopLevelSurface(raster))
            {
                CopyBackBufferInto(raster, surface);
                IDirect3DSurface8_Release(surface);
            }
            CopyBackRequired = FALSE;
        }
        RestoreMainTarget();
    }
    dgGGlobals.curCamera = nullptr;
    return TRUE;
}

RwBool _rwD3D8CameraClear(void *cameraIn, void *colourIn, RwInt32 clearFlags)
{
    RWFUNCTION();
    RwCamera *camera = static_cast<RwCamera *>(cameraIn);
    RWASSERTRET(camera, FALSE);
    RWASSERTRET(_RwD3DDevice, FALSE);
    RwRaster *raster = RwCameraGetRaster(camera);
    RWASSERTRET(raster, FALSE);

    D3DCOLOR packedColor = 0;
    if (clearFlags & rwCAMERACLEARIMAGE)
    {
        const RwRGBA *color = static_cast<const RwRGBA *>(colourIn);
        RWASSERTRET(NULL != color, FALSE);
        packedColor = D3DCOLOR_ARGB(color->alpha, color->red, color->green, color->blue);
    }

    if (HasOwnWindow(raster))
        return D3D8ClearCameraWindow(camera, clearFlags, packedColor);
    if (!D3D8DeviceCheckMainWindow("_rwD3D8CameraClear"))
        return FALSE;
    if (raster->cType == rwRASTERTYPECAMERATEXTURE)
        D3D8ClearCameraTexture(camera, raster, clearFlags, packedColor);
    else
        D3D8ClearBackBuffer(raster, clearFlags, packedColor);
    return TRUE;
}

RwBool _rwD3D8RasterShowRaster(void *rasterIn, void *device, RwInt32 flags)
{
    RWFUNCTION();
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    RWASSERTRET(_RwD3DDevice, FALSE);
    if (InsideScene)
    {
        DXCHECK(IDirect3DDevice8_EndScene(_RwD3DDevice));
        InsideScene = FALSE;
    }

    if (D3D8SetVerticalSync((flags & rwRASTERFLIPWAITVSYNC) ? TRUE : FALSE))
        D3D8DeviceReset();
    /* After a reset that failed, the extra windows' swap chains are released and the device is
     * not usable: nothing is presented until a scene start has rebuilt them. */
    if (D3D8DeviceVideoMemoryReleased())
        return FALSE;

    IDirect3DSwapChain8 *swapChain = RASTEREXTFROMRASTER(raster)->swapChain;
    HRESULT hr;
    if (swapChain)
        hr = DXCHECK(IDirect3DSwapChain8_Present(swapChain, NULL, NULL, NULL, NULL));
    else
        hr = DXCHECK(IDirect3DDevice8_Present(_RwD3DDevice, NULL, NULL, NULL, NULL));

    if (hr == D3DERR_DEVICELOST)
    {
        hr = IDirect3DDevice8_TestCooperativeLevel(_RwD3DDevice);
        if (hr == D3DERR_DEVICENOTRESET)
        {
            RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, "_rwD3D8RasterShowRaster", "DEVICE LOST");
            D3D8DeviceReset();
        }
    }
    return SUCCEEDED(hr);
}

RwBool RwD3D8CameraAttachWindow(RwCamera *camera, HWND window)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, FALSE);
    if (!Present.Windowed)
        return FALSE;
    if (window == WindowHandle)
    {
        RWMESSAGE("This function should not be called for the main window!.");
        return FALSE;
    }

    if (RwRaster *raster = RwCameraGetRaster(camera))
    {
        RwCameraSetRaster(camera, nullptr);
        RwRasterDestroy(raster);
    }
    if (RwRaster *zRaster = RwCameraGetZRaster(camera))
    {
        RwCameraSetZRaster(camera, nullptr);
        RwRasterDestroy(zRaster);
    }

    D3DPRESENT_PARAMETERS present = Present;
    present.hDeviceWindow = window;
    present.BackBufferWidth = 0;
    present.BackBufferHeight = 0;
    present.EnableAutoDepthStencil = FALSE;
    IDirect3DSwapChain8 *swapChain = nullptr;
    if (DXCHECK(IDirect3DDevice8_CreateAdditionalSwapChain(_RwD3DDevice, &present, &swapChain)) != D3D_OK)
        return FALSE;

    IDirect3DSurface8 *backBuffer = nullptr;
    D3DSURFACE_DESC desc{};
    if (FAILED(DXCHECK(IDirect3DSwapChain8_GetBackBuffer(swapChain, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) ||
        FAILED(DXCHECK(IDirect3DSurface8_GetDesc(backBuffer, &desc))))
    {
        if (backBuffer)
            IDirect3DSurface8_Release(backBuffer);
        IDirect3DSwapChain8_Release(swapChain);
        return FALSE;
    }

    const RwInt32 width = static_cast<RwInt32>(desc.Width);
    const RwInt32 height = static_cast<RwInt32>(desc.Height);
    RwRaster *raster = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    if (!raster)
    {
        /* Without a raster nothing would own the swap chain. */
        IDirect3DSurface8_Release(backBuffer);
        IDirect3DSwapChain8_Release(swapChain);
        return FALSE;
    }
    raster->width = width;
    raster->height = height;
    raster->depth = static_cast<RwInt32>(D3D8FindDepth(desc.Format));
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    ext->texture = backBuffer;
    ext->window = window;
    ext->swapChain = swapChain;
    RwCameraSetRaster(camera, raster);

    if (RwRaster *zRaster = RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER))
        RwCameraSetZRaster(camera, zRaster);

    IDirect3DSurface8_Release(backBuffer);
    return TRUE;
}
