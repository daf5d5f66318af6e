/* Direct3D 8 rasters: the driver's record on every raster, creation and
 * destruction, sub-rasters, mip levels, and the list of rasters whose
 * Direct3D objects live in video memory.
 *
 * This file holds what the device and its cameras need: depth rasters (the
 * device's own depth surface is shared by a depth raster of the window's
 * size) and camera rasters (no object of their own, or the back buffer of an
 * extra window's swap chain), zero-size and storage-less rasters, the list
 * that releases and rebuilds default-pool objects around a reset, and
 * destruction of every type. Creation of normal, texture and camera-texture
 * rasters (format choice, palettes) is not built yet: it refuses them.
 *
 * A raster is counted and listed only once its Direct3D object exists, so a
 * failed creation (which the core frees without a destroy) leaves the
 * counters that the device stop checks balanced. A camera raster's depth is
 * taken from the back buffer's format by the same rule as the display
 * depth, so X1R5G5B5 back buffers give 16 like the other 16-bit formats.
 * Around a device reset the swap chains of extra windows are released and
 * re-made; a camera raster destroyed in between does not release its stale
 * pointer a second time. */
#include "d3d8raster.h"

#include "d3d8calls.h"
#include "d3d8device.h"
#include "d3d8devfuncs.h"
#include "d3d8renderstate.h"

RwInt32 _RwD3D8RasterExtOffset = -1;

const _rwD3D8PixelFormat _rwD3D8PixelFormatTable[rwD3D8PIXELFORMATCOUNT] = {
    {D3DFMT_UNKNOWN, 0, 0},   /* none */
    {D3DFMT_A1R5G5B5, 16, 1}, /* 0x0100 */
    {D3DFMT_R5G6B5, 16, 0},   /* 0x0200 */
    {D3DFMT_A4R4G4B4, 16, 1}, /* 0x0300 */
    {D3DFMT_L8, 8, 0},        /* 0x0400 */
    {D3DFMT_A8R8G8B8, 32, 1}, /* 0x0500 */
    {D3DFMT_X8R8G8B8, 32, 0}, /* 0x0600 */
    {D3DFMT_UNKNOWN, 0, 0},   /* 0x0700 16-bit depth */
    {D3DFMT_UNKNOWN, 0, 0},   /* 0x0800 24-bit depth */
    {D3DFMT_UNKNOWN, 0, 0},   /* 0x0900 32-bit depth */
    {D3DFMT_X1R5G5B5, 16, 0}, /* 0x0A00 */
};

namespace
{

/* A node of the video-memory list. */
struct RxD3D8VideoMemoryRaster
{
    RwRaster *raster;
    RxD3D8VideoMemoryRaster *next;
};

RwFreeList *VideoMemoryRastersFreeList = nullptr;
RxD3D8VideoMemoryRaster *VideoMemoryRasters = nullptr;
RwInt32 NumVideoMemoryRasters = 0;

RwInt32 NumNormalRasters = 0;
RwInt32 NumTextureRasters = 0;
RwInt32 NumCameraTextureRasters = 0;
RwInt32 NumCameraRasters = 0;
RwInt32 NumZBufferRasters = 0;

/* TRUE from a release of the video-memory rasters to their restore: the swap-chain pointers
 * of camera rasters are then stale markers that must not be released again. */
RwBool VideoMemoryReleased = FALSE;

void *rwD3D8RasterCtor(void *object, RwInt32 offset, RwInt32 size)
{
    RWASSERTRET(object, object);
    RASTEREXTFROMRASTER(static_cast<RwRaster *>(object))->swapChain = nullptr;
    return object;
}

void *rwD3D8RasterDtor(void *object, RwInt32 offset, RwInt32 size)
{
    RWASSERTRET(object, object);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(static_cast<RwRaster *>(object));
    if (ext->swapChain)
    {
        if (!VideoMemoryReleased)
            IDirect3DSwapChain8_Release(ext->swapChain);
        ext->swapChain = nullptr;
    }
    return object;
}

RwBool rxD3D8VideoMemoryRasterListCreate(void)
{
    VideoMemoryRasters = nullptr;
    NumVideoMemoryRasters = 0;
    VideoMemoryRastersFreeList = RwFreeListCreate(sizeof(RxD3D8VideoMemoryRaster), 127, 4);
    return VideoMemoryRastersFreeList != nullptr;
}

void rxD3D8VideoMemoryRasterListDestroy(void)
{
    RWASSERT(NumVideoMemoryRasters == 0);
    while (VideoMemoryRasters)
    {
        RxD3D8VideoMemoryRaster *next = VideoMemoryRasters->next;
        RwFreeListFree(VideoMemoryRastersFreeList, VideoMemoryRasters);
        VideoMemoryRasters = next;
    }
    NumVideoMemoryRasters = 0;
    if (VideoMemoryRastersFreeList)
    {
        RwFreeListDestroy(VideoMemoryRastersFreeList);
        VideoMemoryRastersFreeList = nullptr;
    }
}

/* FALSE when no node can be had (the raster then is not listed). */
RwBool rxD3D8VideoMemoryRasterListAdd(RwRaster *raster)
{
    RWASSERTRET(VideoMemoryRastersFreeList, FALSE);
    auto *node = static_cast<RxD3D8VideoMemoryRaster *>(RwFreeListAlloc(VideoMemoryRastersFreeList));
    if (!node)
        return FALSE;
    node->raster = raster;
    node->next = VideoMemoryRasters;
    VideoMemoryRasters = node;
    NumVideoMemoryRasters++;
    return TRUE;
}

void rxD3D8VideoMemoryRasterListRemove(RwRaster *raster)
{
    RxD3D8VideoMemoryRaster **link = &VideoMemoryRasters;
    while (*link)
    {
        RxD3D8VideoMemoryRaster *node = *link;
        if (node->raster == raster)
        {
            *link = node->next;
            RwFreeListFree(VideoMemoryRastersFreeList, node);
            NumVideoMemoryRasters--;
            return;
        }
        link = &node->next;
    }
}

/* The depth format for the device's depth-buffer depth, as at device start. */
D3DFORMAT rwD3D8ZBufferFormat(void)
{
    if (ZBufferDepth == 16)
        return _rwD3D8CheckValidZBufferFormat(D3DFMT_D15S1) ? D3DFMT_D15S1 : D3DFMT_D16;
    if (ZBufferDepth == 32)
    {
        const D3DFORMAT candidates[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
        for (D3DFORMAT format : candidates)
            if (_rwD3D8CheckValidZBufferFormat(format))
                return format;
        return D3DFMT_D24X8;
    }
    return D3DFMT_UNKNOWN;
}

/* Creates a default-pool object; when video memory runs out, the managed resources are
 * discarded once and the creation tried again. */
template <typename Create>
HRESULT CreateWithDiscard(Create create)
{
    HRESULT hr = create();
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
    {
        DXCHECK(IDirect3DDevice8_ResourceManagerDiscardBytes(_RwD3DDevice, 0));
        hr = create();
    }
    return hr;
}

RwBool rwD3D8CreateZBufferRaster(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    const D3DFORMAT format = rwD3D8ZBufferFormat();
    ext->alpha = 0;
    RECT client{};
    GetClientRect(WindowHandle, &client);
    if (raster->width == client.right && raster->height == client.bottom)
    {
        ext->texture = _RwD3D8DepthStencilSurface;
        return TRUE;
    }
    IDirect3DSurface8 *surface = nullptr;
    const HRESULT hr = CreateWithDiscard([&] {
        return DXCHECK(IDirect3DDevice8_CreateDepthStencilSurface(_RwD3DDevice, raster->width, raster->height, format, D3DMULTISAMPLE_NONE, &surface));
    });
    if (FAILED(hr))
    {
        RWERROR(E_RW_DEVICEERROR, hr == D3DERR_OUTOFVIDEOMEMORY ? "Out of video memory. Failed to create raster."
                                                                : "Failed to create raster.");
        return FALSE;
    }
    ext->texture = surface;
    return TRUE;
}

/* Format word and depth of a depth raster; FALSE for a pixel format the depth buffer cannot take. */
RwBool rwD3D8SetZBufferRasterFormat(RwRaster *raster, RwInt32 flags)
{
    const RwInt32 pixelFormat = flags & rwRASTERFORMATPIXELFORMATMASK;
    RwInt32 format = flags & rwRASTERFORMATMASK;
    if (pixelFormat == 0)
    {
        if (ZBufferDepth == 16)
        {
            format = rwRASTERFORMAT16;
            raster->depth = 16;
        }
        else if (ZBufferDepth == 32)
        {
            format = rwRASTERFORMAT32;
            raster->depth = 32;
        }
    }
    else if (ZBufferDepth == 16 && pixelFormat == rwRASTERFORMAT16)
        raster->depth = 16;
    else if (ZBufferDepth == 32 && pixelFormat == rwRASTERFORMAT32)
        raster->depth = 32;
    else
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    raster->cFormat = static_cast<RwUInt8>(format >> 8);
    return TRUE;
}

RwBool rwD3D8SetCameraRasterFormat(RwRaster *raster, RwInt32 flags)
{
    const RwInt32 displayFormat = rwD3D8FindRwFormat(_RwD3D8AdapterInformation.mode.Format);
    RwInt32 format = flags & rwRASTERFORMATMASK;
    if ((flags & rwRASTERFORMATPIXELFORMATMASK) == 0)
        format = displayFormat;
    else if (format != displayFormat)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    raster->cFormat = static_cast<RwUInt8>(format >> 8);
    raster->depth = static_cast<RwInt32>(_RwD3D8AdapterInformation.displayDepth);
    return TRUE;
}

RwBool rwD3D8CreateCameraRaster(RwRaster *raster)
{
    if (!(raster->cFlags & rwRASTERDONTALLOCATE))
    {
        RECT client{};
        GetClientRect(WindowHandle, &client);
        if (raster->width > client.right || raster->height > client.bottom)
        {
            RWERROR(E_RW_DEVICEERROR, "Camera raster is too big.");
            return FALSE;
        }
    }
    D3DSURFACE_DESC desc{};
    if (_RwD3D8RenderSurface)
        DXCHECK(IDirect3DSurface8_GetDesc(_RwD3D8RenderSurface, &desc));
    raster->depth = static_cast<RwInt32>(D3D8FindDepth(desc.Format));
    raster->stride = 0;
    raster->cpPixels = nullptr;
    raster->cFlags = rwRASTERDONTALLOCATE;
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    NumCameraRasters++;
    rxD3D8VideoMemoryRasterListAdd(raster);
    return TRUE;
}

void ReleaseObject(_rwD3D8RasterExt *ext)
{
    if (ext->texture)
    {
        IUnknown_Release(ext->texture);
        ext->texture = nullptr;
    }
}

} // namespace

/* ---- Plug-in and life cycle ---- */

RwBool _rwD3D8RasterPluginAttach(void)
{
    _RwD3D8RasterExtOffset = RwRasterRegisterPlugin(sizeof(_rwD3D8RasterExt), rwID_DEVICEMODULE, rwD3D8RasterCtor,
                                                    rwD3D8RasterDtor, nullptr);
    return _RwD3D8RasterExtOffset < 0 ? FALSE : TRUE;
}

void _rwD3D8RasterOpen(void)
{
    VideoMemoryReleased = FALSE;
    rxD3D8VideoMemoryRasterListCreate();
    NumNormalRasters = 0;
    NumTextureRasters = 0;
    NumCameraTextureRasters = 0;
    NumCameraRasters = 0;
    NumZBufferRasters = 0;
}

void _rwD3D8RasterClose(void)
{
    rxD3D8VideoMemoryRasterListDestroy();
    RWASSERT(NumNormalRasters == 0);
    RWASSERT(NumTextureRasters == 0);
    RWASSERT(NumCameraTextureRasters == 0);
    RWASSERT(NumCameraRasters == 0);
    RWASSERT(NumZBufferRasters == 0);
}

RwInt32 _rwD3D8RasterNumVideoMemoryRasters(void) { return NumVideoMemoryRasters; }

/* ---- Standard functions ---- */

RwBool _rwD3D8RasterCreate(void *unused, void *rasterIn, RwInt32 flags)
{
    RWFUNCTION();
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);

    raster->cType = static_cast<RwUInt8>(flags & rwRASTERTYPEMASK);
    raster->cFlags = static_cast<RwUInt8>(flags & 0xF8);
    raster->cpPixels = nullptr;
    raster->palette = nullptr;
    ext->texture = nullptr;
    ext->palette = nullptr;
    ext->alpha = 0;
    ext->cube = 0;
    ext->face = 0;
    ext->lockedSurface = nullptr;
    ext->lockedMipLevel = 255;
    ext->dxtFormat = 0;
    ext->window = nullptr;

    RwBool formatOk;
    switch (raster->cType)
    {
    case rwRASTERTYPEZBUFFER:
        formatOk = rwD3D8SetZBufferRasterFormat(raster, flags);
        break;
    case rwRASTERTYPECAMERA:
        formatOk = rwD3D8SetCameraRasterFormat(raster, flags);
        break;
    default:
        /* Normal, texture and camera-texture rasters are not built yet. */
        return FALSE;
    }
    if (!formatOk)
        return FALSE;

    if (raster->width == 0 || raster->height == 0)
    {
        raster->cFlags = rwRASTERDONTALLOCATE;
        raster->stride = 0;
        if (raster->depth == 0)
            raster->depth = 16;
        if (raster->cType == rwRASTERTYPECAMERA)
        {
            NumCameraRasters++;
            rxD3D8VideoMemoryRasterListAdd(raster);
        }
        return TRUE;
    }

    if (raster->cType == rwRASTERTYPECAMERA)
        return rwD3D8CreateCameraRaster(raster);

    if (!(raster->cFlags & rwRASTERDONTALLOCATE))
    {
        if (!rwD3D8CreateZBufferRaster(raster, ext))
            return FALSE;
        NumZBufferRasters++;
        rxD3D8VideoMemoryRasterListAdd(raster);
    }
    return TRUE;
}

RwBool _rwD3D8RasterDestroy(void *unused, void *rasterIn, RwInt32 unusedNumber)
{
    RWFUNCTION();
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);

    if (_rwD3D8RWGetRasterStage(0) == raster)
    {
        _rwD3D8RWSetRasterStage(nullptr, 0);
        if (ext->palette && _RwD3DDevice)
            DXCHECK(IDirect3DDevice8_SetCurrentTexturePalette(_RwD3DDevice, 0));
    }

    if (raster->parent != raster)
    {
        if (raster->cType == rwRASTERTYPECAMERA)
        {
            NumCameraRasters--;
            rxD3D8VideoMemoryRasterListRemove(raster);
        }
        return TRUE;
    }

    const bool allocated = !(raster->cFlags & rwRASTERDONTALLOCATE);
    switch (raster->cType)
    {
    case rwRASTERTYPENORMAL:
        if (allocated)
        {
            NumNormalRasters--;
            ReleaseObject(ext);
        }
        break;
    case rwRASTERTYPETEXTURE:
        if (allocated)
        {
            if (ext->dxtFormat == 0 && !ext->cube)
                NumTextureRasters--;
            ReleaseObject(ext);
        }
        break;
    case rwRASTERTYPEZBUFFER:
        if (allocated)
        {
            NumZBufferRasters--;
            rxD3D8VideoMemoryRasterListRemove(raster);
            if (ext->texture && ext->texture != _RwD3D8DepthStencilSurface)
                IUnknown_Release(ext->texture);
            ext->texture = nullptr;
        }
        break;
    case rwRASTERTYPECAMERA:
        NumCameraRasters--;
        rxD3D8VideoMemoryRasterListRemove(raster);
        break;
    case rwRASTERTYPECAMERATEXTURE:
        if (allocated)
        {
            NumCameraTextureRasters--;
            rxD3D8VideoMemoryRasterListRemove(raster);
            ReleaseObject(ext);
        }
        break;
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    return TRUE;
}

RwBool _rwD3D8TextureSetRaster(void *texture, void *raster, RwInt32 unused)
{
    RWASSERTRET(texture, FALSE);
    static_cast<RwTexture *>(texture)->raster = static_cast<RwRaster *>(raster);
    return TRUE;
}

RwBool _rwD3D8RasterSubRaster(void *subRasterIn, void *rasterIn, RwInt32 unused)
{
    RwRaster *subRaster = static_cast<RwRaster *>(subRasterIn);
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(subRaster && raster, FALSE);
    subRaster->stride = raster->stride;
    subRaster->depth = raster->depth;
    subRaster->cType = raster->cType;
    subRaster->cFormat = raster->cFormat;
    subRaster->cpPixels = nullptr;
    return TRUE;
}

RwBool _rwD3D8RasterGetMipLevels(void *numMipLevels, void *rasterIn, RwInt32 unused)
{
    RWASSERTRET(numMipLevels, FALSE);
    RWASSERTRET(rasterIn, FALSE);
    RwRaster *raster = _rwD3D8RasterGetTopLevel(static_cast<RwRaster *>(rasterIn));
    RwInt32 *count = static_cast<RwInt32 *>(numMipLevels);
    const _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    switch (raster->cType)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
    case rwRASTERTYPECAMERATEXTURE:
        if (ext->texture)
        {
            *count = static_cast<RwInt32>(static_cast<IDirect3DBaseTexture8 *>(ext->texture)->GetLevelCount());
            return TRUE;
        }
        else
        {
            RwInt32 size = raster->width > raster->height ? raster->width : raster->height;
            RwInt32 levels = 0;
            while (size > 0)
            {
                levels++;
                size >>= 1;
            }
            *count = levels;
        }
        return TRUE;
    default:
        *count = 1;
        return TRUE;
    }
}

/* ---- Video-memory rasters ---- */

void _rxD3D8VideoMemoryRasterListRelease(void)
{
    /* A second release before a restore (a reset that failed) must not release the stale
     * swap-chain markers again. */
    const RwBool alreadyReleased = VideoMemoryReleased;
    VideoMemoryReleased = TRUE;
    for (RxD3D8VideoMemoryRaster *node = VideoMemoryRasters; node; node = node->next)
    {
        RwRaster *raster = node->raster;
        if (raster->parent != raster)
            continue;
        _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
        switch (raster->cType)
        {
        case rwRASTERTYPEZBUFFER:
            if (ext->texture && ext->texture != _RwD3D8DepthStencilSurface)
            {
                IUnknown_Release(ext->texture);
                ext->texture = nullptr;
            }
            break;
        case rwRASTERTYPECAMERA:
            /* The pointer stays as a marker that the window had a swap chain. */
            if (ext->swapChain && !alreadyReleased)
                IDirect3DSwapChain8_Release(ext->swapChain);
            break;
        case rwRASTERTYPECAMERATEXTURE:
            ReleaseObject(ext);
            break;
        default:
            break;
        }
    }
}

namespace
{

RwBool RestoreZBufferRaster(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    if (ext->texture)
    {
        RECT client{};
        GetClientRect(WindowHandle, &client);
        ext->texture = _RwD3D8DepthStencilSurface;
        raster->width = client.right;
        raster->height = client.bottom;
        return TRUE;
    }
    IDirect3DSurface8 *surface = nullptr;
    const UINT width = raster->width > 1 ? static_cast<UINT>(raster->width) : 1;
    const UINT height = raster->height > 1 ? static_cast<UINT>(raster->height) : 1;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_CreateDepthStencilSurface(_RwD3DDevice, width, height, rwD3D8ZBufferFormat(), D3DMULTISAMPLE_NONE, &surface));
    if (FAILED(hr))
        return FALSE;
    ext->texture = surface;
    return TRUE;
}

RwBool RestoreCameraRaster(_rwD3D8RasterExt *ext)
{
    if (!ext->swapChain)
        return TRUE;
    D3DPRESENT_PARAMETERS present = Present;
    RECT client{};
    GetClientRect(ext->window, &client);
    present.hDeviceWindow = ext->window;
    present.BackBufferWidth = client.right == 0 ? 1 : 0;
    present.BackBufferHeight = client.bottom == 0 ? 1 : 0;
    present.EnableAutoDepthStencil = FALSE;
    ext->swapChain = nullptr;
    ext->texture = nullptr;
    if (FAILED(DXCHECK(IDirect3DDevice8_CreateAdditionalSwapChain(_RwD3DDevice, &present, &ext->swapChain))))
    {
        ext->swapChain = nullptr;
        return FALSE;
    }
    IDirect3DSurface8 *backBuffer = nullptr;
    if (FAILED(DXCHECK(IDirect3DSwapChain8_GetBackBuffer(ext->swapChain, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))))
        return FALSE;
    ext->texture = backBuffer;
    IDirect3DSurface8_Release(backBuffer);
    return TRUE;
}

} // namespace

RwBool _rxD3D8VideoMemoryRasterListRestore(void)
{
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, __func__,
                  _rwDebugSprintf("NumVideoMemoryRasters: %d", NumVideoMemoryRasters));
    RwBool result = TRUE;
    for (RxD3D8VideoMemoryRaster *node = VideoMemoryRasters; node; node = node->next)
    {
        RwRaster *raster = node->raster;
        if (raster->parent != raster)
            continue;
        _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
        switch (raster->cType)
        {
        case rwRASTERTYPEZBUFFER:
            if (!RestoreZBufferRaster(raster, ext))
                result = FALSE;
            break;
        case rwRASTERTYPECAMERA:
            if (!RestoreCameraRaster(ext))
                result = FALSE;
            break;
        default:
            /* Palettes and camera textures come back with the rest of the raster types. */
            break;
        }
    }
    VideoMemoryReleased = FALSE;
    return result;
}

/* ---- Queries ---- */

RwUInt8 _rwD3D8RasterHasAlpha(const RwRaster *raster)
{
    RWASSERTRET(raster, 0);
    return RASTEREXTFROMCONSTRASTER(raster)->alpha;
}

RwRaster *_rwD3D8RasterGetTopLevel(RwRaster *raster)
{
    while (raster && raster->parent != raster)
        raster = raster->parent;
    return raster;
}

RwInt32 rwD3D8FindRwFormat(D3DFORMAT format)
{
    for (RwInt32 i = 0; i < rwD3D8PIXELFORMATCOUNT; i++)
        if (_rwD3D8PixelFormatTable[i].d3dFormat == format)
            return i << 8;
    RWERROR(E_RW_INVRASTERFORMAT);
    return 0;
}
