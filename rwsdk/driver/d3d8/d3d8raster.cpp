/* Direct3D 8 rasters: the raster extension, the format table and format
 * choice, creation and destruction by raster type, palettes and palette
 * numbers, cube rasters, format correction and mip-level counts.
 *
 * Creation first settles the raster's format word and depth from the type
 * and the requested format (the device decides what it accepts), then makes
 * the Direct3D object: a managed texture for normal and texture rasters, a
 * depth surface (or the device's own when the size matches the window), a
 * render-target texture for camera textures; a camera raster owns nothing
 * and stands for the device's back buffer. Default-pool objects are put on
 * the video-memory list (d3d8rasvmem.cpp) so that a reset can rebuild them.
 * A palettised texture holds one of the device's palettes; palette numbers
 * are recycled through a stack of freed numbers. */
#include "d3d8raster.h"

#include "d3d8devglobals.h"
#include "d3d8fmtcheck.h"
#include "d3d8rasterpriv.h"
#include "d3d8rendst.h"

#include <initializer_list>

// Turns a raster record and a flags word into a Direct3D resource, and later undoes exactly what
// was done. The create function clears the extension, SetRasterFormat writes cFormat and depth,
// and AllocateStorage then reads them back to make the resource, count it and list it. Destruction
// has to mirror those counts and list entries branch by branch, so a change on one side needs its
// twin on the other. The plug-in must be attached before rasters are created, because the
// extension is found through the offset it stores. Opening prepares the list and counters that
// creation uses, and closing also empties the file-wide palette numbers and palette records.
RwInt32 _RwD3D8RasterExtOffset = 0;

namespace
{

/* Indexed by the pixel-format nibble. */
constexpr _rwD3D8FormatInfo FormatInfo[rwD3D8FORMATTABLESIZE] = {
    {D3DFMT_UNKNOWN, 0, 0},   {D3DFMT_A1R5G5B5, 16, 1}, {D3DFMT_R5G6B5, 16, 0},  {D3DFMT_A4R4G4B4, 16, 1},
    {D3DFMT_L8, 8, 0},        {D3DFMT_A8R8G8B8, 32, 1}, {D3DFMT_X8R8G8B8, 32, 0}, {D3DFMT_UNKNOWN, 0, 0},
    {D3DFMT_UNKNOWN, 0, 0},   {D3DFMT_UNKNOWN, 0, 0},   {D3DFMT_X1R5G5B5, 16, 0},
};

/* Palette numbers: how many were ever handed out, and a stack of freed ones. */
struct PaletteNumbers
{
    // Also the next fresh number: with 0, 1 and 2 handed out it holds 3. It does not go down when
    // a palette is freed, only when the driver closes.
    RwInt32 maxPaletteIndex;
    // Grown on demand by AddAvailablePaletteIndex and freed on close; the most recently freed
    // number sits at freeTop - 1.
    RwUInt16 *freeStack;
    RwInt32 freeTop;      /* entries on the stack */
    RwInt32 freeCapacity; /* entries the stack can hold */
};

PaletteNumbers Palettes = {};
// Made by the first palettised raster and destroyed on close, which sets it back to null so that a
// later open can start again.
RwFreeList *PaletteFreeList = nullptr;

/* Bit 0x80 of the flags byte: the raster owns no storage. */
bool DontAllocate(const RwRaster *raster)
{
    return (raster->cFlags & rwRASTERDONTALLOCATE) != 0;
}

// Prefers the number freed last over a new one, which keeps the range of numbers in use small. If
// 0, 1 and 2 are out and 1 has been given back, the next call returns 1 and the one after it
// returns 3.
RwInt32 FindAvailablePaletteIndex()
{
    RWASSERT(Palettes.freeStack != NULL || Palettes.freeTop == 0);
    if (Palettes.freeTop > 0 && Palettes.freeStack)
        return Palettes.freeStack[--Palettes.freeTop];
    return Palettes.maxPaletteIndex++;
}

// Takes a number that FindAvailablePaletteIndex handed out and that no palette uses any more.
// Giving the same number back twice would put it on the stack twice, and two textures would then
// share one device palette.
void AddAvailablePaletteIndex(RwInt32 index)
{
    RWASSERT(index < Palettes.maxPaletteIndex);
    if (Palettes.freeTop >= Palettes.freeCapacity)
    {
        // Grows by a fixed 512 entries, so the first freed palette allocates 1024 bytes and the
        // 513th number waiting on the stack causes the next growth.
        const RwInt32 capacity = Palettes.freeCapacity + 512;
        // The result goes into a separate pointer because a failed reallocation leaves the old
        // block valid; the numbers already stacked there stay usable.
        void *grown = Palettes.freeStack
                          ? RwRealloc(Palettes.freeStack, sizeof(RwUInt16) * static_cast<size_t>(capacity))
                          : RwMalloc(sizeof(RwUInt16) * static_cast<size_t>(capacity));
        if (!grown)
        {
            /* The number is lost for reuse; new ones are still handed out. */
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RwUInt16) * static_cast<size_t>(capacity)));
            return;
        }
        Palettes.freeStack = static_cast<RwUInt16 *>(grown);
        Palettes.freeCapacity = capacity;
    }
    RWASSERT(Palettes.freeStack != NULL);
    // Entries are 16 bits wide, so a number must be below 65536 to come back unchanged.
    Palettes.freeStack[Palettes.freeTop++] = static_cast<RwUInt16>(index);
}

/* Gives a palette record and its number back. */
void ReleasePalette(_rwD3D8RasterExt *ext)
{
    if (!ext->palette)
        return;
    // The number has to be read out before the record goes back to the free list, since the
    // record's memory may be reused from then on.
    AddAvailablePaletteIndex(ext->palette->globalindex);
    RwFreeListFree(PaletteFreeList, ext->palette);
    // Clearing the pointer makes a second call do nothing, so the number cannot be stacked twice.
    ext->palette = nullptr;
}

bool ValidTexture(D3DFORMAT format)
{
    return _rwD3D8CheckValidTextureFormat(format);
}

// Tells whether the device can use the alpha in palette entries. Without it a palettised raster is
// limited to 888 colours.
bool DeviceHasPaletteAlpha()
{
    return (_RwD3D8DeviceCaps.TextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) != 0;
}

// True for a 32-bit display and false for a 16-bit one; a texture that asks for no particular
// format then gets 16-bit texels.
bool DeepDisplay()
{
    return _RwD3D8AdapterInformation.displayDepth > 16;
}

/* Format and depth of a normal or texture raster; FALSE when the device cannot hold it. */
RwBool SetTextureFormat(RwRaster *raster, RwInt32 &format)
{
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    if (format & rwRASTERFORMATPAL4)
    {
        /* Held as 8-bit palettes; a 4-bit request (with or without a pixel format) would give
         * a raster whose depth does not match its one-byte texels. */
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    if (!pixelFormat)
    {
        if (format & rwRASTERFORMATPAL8)
        {
            if (!ValidTexture(D3DFMT_P8))
                return FALSE;
            // Depth is the size of a texel, which is a one-byte palette index; the pixel format
            // added next describes the colours in the palette, not the texels.
            raster->depth = 8;
            format |= DeviceHasPaletteAlpha() ? rwRASTERFORMAT8888 : rwRASTERFORMAT888;
        }
        else if (DeepDisplay() && ValidTexture(D3DFMT_A8R8G8B8))
        {
            format |= rwRASTERFORMAT8888;
            raster->depth = 32;
        }
        else
        {
            // Reached on a 16-bit display, or when the device has no 8888 textures. Both choices
            // here keep some alpha: four bits in 4444, one bit in 1555.
            format |= ValidTexture(D3DFMT_A4R4G4B4) ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555;
            raster->depth = 16;
        }
        return TRUE;
    }
    if (format & rwRASTERFORMATPAL8)
    {
        // The pixel format names the palette's colours, so 888 needs just P8 support while 8888
        // also needs palette alpha. Other colour formats are refused with a palette.
        if (ValidTexture(D3DFMT_P8) && (pixelFormat == rwRASTERFORMAT888 ||
                                        (pixelFormat == rwRASTERFORMAT8888 && DeviceHasPaletteAlpha())))
        {
            raster->depth = 8;
            return TRUE;
        }
        return FALSE;
    }
    const _rwD3D8FormatInfo &info = _rwD3D8FormatInfoOf(pixelFormat);
    if (info.format == D3DFMT_UNKNOWN || !ValidTexture(info.format))
        return FALSE;
    // The depth comes from the table and counts unused bits too: 888 is stored as X8R8G8B8 and
    // gets 32, not 24.
    raster->depth = info.depth;
    return TRUE;
}

// A depth raster has to agree with the depth buffer's own depth. With no pixel format the whole
// word is replaced by the matching one; a named format passes only if it fits, so 16 is refused
// when ZBufferDepth is 32.
RwBool SetZBufferFormat(RwRaster *raster, RwInt32 &format)
{
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    if (!pixelFormat)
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
        // When ZBufferDepth is neither 16 nor 32, the word and the raster's depth pass through
        // unchanged.
        return TRUE;
    }
    if (pixelFormat == rwRASTERFORMAT16 && ZBufferDepth == 16)
    {
        raster->depth = 16;
        return TRUE;
    }
    if (pixelFormat == rwRASTERFORMAT32 && ZBufferDepth == 32)
    {
        raster->depth = 32;
        return TRUE;
    }
    RWERROR(E_RW_INVRASTERFORMAT);
    return FALSE;
}

// A camera raster can only have the display's format. A request without a pixel format takes it
// over; otherwise the whole word is compared, so a matching pixel format with an extra flag bit is
// refused as well.
RwBool SetCameraFormat(RwRaster *raster, RwInt32 &format)
{
    const RwInt32 displayFormat = rwD3D8FindRwFormat(_RwD3D8AdapterInformation.mode.Format);
    if (!(format & rwRASTERFORMATPIXELFORMATMASK))
        format = displayFormat;
    else if (format != displayFormat)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    raster->depth = static_cast<RwInt32>(_RwD3D8AdapterInformation.displayDepth);
    return TRUE;
}

// Without a pixel format the choice follows the display depth: 888 on a display that is not
// 16-bit, if it can be rendered to, and 565 otherwise. A named format must be one the device can
// render to.
RwBool SetCameraTextureFormat(RwRaster *raster, RwInt32 &format)
{
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    if (!pixelFormat)
    {
        if (_RwD3D8AdapterInformation.displayDepth != 16 && _rwD3D8CheckValidCameraTextureFormat(D3DFMT_X8R8G8B8))
        {
            format |= rwRASTERFORMAT888;
            raster->depth = 32;
        }
        else
        {
            format |= rwRASTERFORMAT565;
            raster->depth = 16;
        }
        return TRUE;
    }
    const _rwD3D8FormatInfo &info = _rwD3D8FormatInfoOf(pixelFormat);
    if (info.format == D3DFMT_UNKNOWN || !_rwD3D8CheckValidCameraTextureFormat(info.format))
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    raster->depth = info.depth;
    return TRUE;
}

/* Settles the raster's format byte and depth for its type (rwD3D8SetRasterFormat). */
RwBool SetRasterFormat(RwRaster *raster, RwInt32 flags)
{
    RwInt32 format = flags & rwRASTERFORMATMASK;
    RwBool ok;
    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        ok = SetTextureFormat(raster, format);
        break;
    case rwRASTERTYPEZBUFFER:
        ok = SetZBufferFormat(raster, format);
        break;
    case rwRASTERTYPECAMERA:
        ok = SetCameraFormat(raster, format);
        break;
    case rwRASTERTYPECAMERATEXTURE:
        ok = SetCameraTextureFormat(raster, format);
        break;
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    // The format bits sit in the upper byte of the word, so 0x0500 is kept as 0x05. On failure
    // cFormat is left as it was.
    if (ok)
        raster->cFormat = static_cast<RwUInt8>(format >> 8);
    return ok;
}

/* The managed texture of a normal or texture raster (rwD3D8CreateTextureRaster). */
RwBool CreateTextureRaster(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    const RwInt32 format = RwRasterGetFormat(raster);
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    D3DFORMAT d3dFormat;
    if (format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4))
    {
        // Checked again here because a P8 texture says nothing about its palette's colours; the
        // pixel format is the one record of them.
        if (pixelFormat != rwRASTERFORMAT888 && pixelFormat != rwRASTERFORMAT8888)
        {
            RWERROR(E_RW_DEVICEERROR, "Palletized texture can only be rwRASTERFORMAT888 or rwRASTERFORMAT8888.");
            return FALSE;
        }
        // Created on first use, so a program without palettised textures pays nothing for it.
        // Records are allocated in blocks of 64.
        if (!PaletteFreeList)
            PaletteFreeList = RwFreeListCreate(sizeof(_rwD3D8Palette), 64, 4);
        ext->palette =
            PaletteFreeList ? static_cast<_rwD3D8Palette *>(RwFreeListAlloc(PaletteFreeList)) : nullptr;
        // A number is taken only once there is a record to hold it, so ReleasePalette always has
        // both to give back.
        if (ext->palette)
            ext->palette->globalindex = FindAvailablePaletteIndex();
        d3dFormat = D3DFMT_P8;
    }
    else
    {
        d3dFormat = _rwD3D8FormatInfoOf(pixelFormat).format;
    }
    // For a palettised raster this describes the palette: PAL8 with 8888 sets the flag, PAL8 with
    // 888 clears it.
    ext->alpha = _rwD3D8FormatInfoOf(pixelFormat).alpha;

    // Width and height are passed by address and may be changed, so this has to come before they
    // are used to create the texture.
    _rwD3D8CheckRasterSize(&raster->width, &raster->height, format | raster->cType);
    // Zero levels asks Direct3D for the full chain down to 1x1; one level gives a texture without
    // mipmaps.
    const UINT levels = (format & rwRASTERFORMATMIPMAP) ? 0 : 1;
    IDirect3DTexture8 *texture = nullptr;
    if (FAILED(DXCHECK(_RwD3DDevice->CreateTexture(static_cast<UINT>(raster->width),
                                                    static_cast<UINT>(raster->height), levels, 0, d3dFormat,
                                                    D3DPOOL_MANAGED, &texture))))
    {
        // The raster is not on the video-memory list yet, so the palette alone has to be undone;
        // otherwise its number would stay taken.
        ReleasePalette(ext);
        RWERROR(E_RW_DEVICEERROR, "Failed to create texture.");
        return FALSE;
    }
    ext->texture = texture;
    return TRUE;
}

/* A default-pool object failed for lack of video memory: drop the managed resources and
 * retry once. */
HRESULT RetryAfterDiscard(HRESULT hr, const auto &create)
{
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
    {
        // An argument of zero discards all managed resources, not none.
        DXCHECK(_RwD3DDevice->ResourceManagerDiscardBytes(0));
        hr = DXCHECK(create());
    }
    return hr;
}

/* The render-target texture of a camera texture (rwD3D8CreateCameraTextureRaster). */
RwBool CreateCameraTextureRaster(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    const RwInt32 format = RwRasterGetFormat(raster);
    // Direct3D cannot render into a palettised surface, and SetCameraTextureFormat looks at the
    // pixel format alone, so a palette flag that comes with a valid pixel format is stopped here.
    if (format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4))
    {
        RWERROR(E_RW_DEVICEERROR, "rwRASTERTYPECAMERATEXTURE can not be palletized.");
        return FALSE;
    }
    const _rwD3D8FormatInfo &info = _rwD3D8FormatInfoOf(format);
    ext->alpha = info.alpha;
    _rwD3D8CheckRasterSize(&raster->width, &raster->height, format | raster->cType);
    // Copied after the size check so that both attempts, and the fallback below, use the adjusted
    // size.
    const UINT width = static_cast<UINT>(raster->width);
    const UINT height = static_cast<UINT>(raster->height);
    const UINT levels = (format & rwRASTERFORMATMIPMAP) ? 0 : 1;

    IDirect3DTexture8 *texture = nullptr;
    auto create = [&] {
        return _RwD3DDevice->CreateTexture(width, height, levels, D3DUSAGE_RENDERTARGET, info.format,
                                           D3DPOOL_DEFAULT, &texture);
    };
    HRESULT hr = RetryAfterDiscard(DXCHECK(create()), create);
    // Still out of memory after the discard, so the raster fails; the fallback below is for other
    // errors.
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
    {
        RWERROR(E_RW_DEVICEERROR, "Out of video memory. Failed to create raster.");
        return FALSE;
    }
    if (FAILED(hr))
    {
        RWMESSAGE("Device doesn't support camera textures, using normal textures. Backbuffer will be used for "
                  "rendering");
        const D3DFORMAT display = _RwD3D8AdapterInformation.mode.Format;
        if (FAILED(DXCHECK(_RwD3DDevice->CreateTexture(width, height, levels, 0, display, D3DPOOL_DEFAULT,
                                                       &texture))))
        {
            RWERROR(E_RW_DEVICEERROR, "Failed to create raster.");
            return FALSE;
        }
        raster->cFormat = static_cast<RwUInt8>(rwD3D8FindRwFormat(display) >> 8);
        raster->depth = static_cast<RwInt32>(_RwD3D8AdapterInformation.displayDepth);
    }
    ext->texture = texture;
    return TRUE;
}

/* The depth surface of a depth raster (rwD3D8CreateZBufferRaster). */
RwBool CreateZBufferRaster(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    ext->alpha = 0;
    RECT client = {};
    GetClientRect(WindowHandle, &client);
    // With a client area of 640x480, a 640x480 depth raster shares the device's surface, while a
    // 320x240 one gets a surface of its own.
    if (raster->width == client.right - client.left && raster->height == client.bottom - client.top)
    {
        ext->texture = _RwD3D8DepthStencilSurface;
        // Marks the surface as borrowed: no reference is taken here, and destruction checks this
        // flag to avoid releasing one.
        ext->deviceDepth = 1;
        return TRUE;
    }
    const D3DFORMAT format = _rwD3D8ZBufferFormat();
    IDirect3DSurface8 *surface = nullptr;
    auto create = [&] {
        return _RwD3DDevice->CreateDepthStencilSurface(static_cast<UINT>(raster->width),
                                                       static_cast<UINT>(raster->height), format,
                                                       D3DMULTISAMPLE_NONE, &surface);
    };
    HRESULT hr = RetryAfterDiscard(DXCHECK(create()), create);
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
    {
        RWERROR(E_RW_DEVICEERROR, "Out of video memory. Failed to create raster.");
        return FALSE;
    }
    if (FAILED(hr))
    {
        RWERROR(E_RW_DEVICEERROR, "Failed to create raster.");
        return FALSE;
    }
    ext->texture = surface;
    return TRUE;
}

/* A camera raster stands for the back buffer and owns nothing. */
RwBool CreateCameraRaster(RwRaster *raster)
{
    // The size limit is skipped for a raster created with the don't-allocate flag; everything
    // after it applies to both kinds.
    if (!DontAllocate(raster))
    {
        RECT client = {};
        GetClientRect(WindowHandle, &client);
        if (raster->width > client.right - client.left || raster->height > client.bottom - client.top)
        {
            RWERROR(E_RW_DEVICEERROR, "Camera raster is too big.");
            return FALSE;
        }
    }
    _rwD3D8RasterCountAdd(rwRASTERTYPECAMERA, 1);
    D3DSURFACE_DESC desc = {};
    // Replaces the depth that SetCameraFormat took from the display with that of the actual render
    // surface, or with zero when there is none to ask.
    if (_RwD3D8RenderSurface && SUCCEEDED(_RwD3D8RenderSurface->GetDesc(&desc)))
        raster->depth = D3D8FindDepth(desc.Format);
    else
        raster->depth = 0;
    raster->stride = 0;
    raster->cpPixels = nullptr;
    // Set even if the caller did not ask for it. This is why destruction must not test this flag
    // for camera rasters: their count and list entry would be left behind.
    raster->cFlags = rwRASTERDONTALLOCATE;
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    _rwD3D8VideoMemoryRasterListAdd(raster);
    return TRUE;
}

// Makes the object, then counts and lists it, in that order, so a failed creation leaves neither a
// count nor a list entry behind. A raster that asked for no storage succeeds here without being
// counted, except for camera rasters.
RwBool AllocateStorage(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        if (!DontAllocate(raster))
        {
            if (!CreateTextureRaster(raster, ext))
                return FALSE;
            _rwD3D8RasterCountAdd(raster->cType & rwRASTERTYPEMASK, 1);
            // Managed textures survive a device reset without help, so only those with a palette
            // are listed. ReleaseTextureObjects uses the same test to decide whether to unlist.
            if (ext->palette)
                _rwD3D8VideoMemoryRasterListAdd(raster);
        }
        return TRUE;
    case rwRASTERTYPEZBUFFER:
        if (!DontAllocate(raster))
        {
            if (!CreateZBufferRaster(raster, ext))
                return FALSE;
            _rwD3D8RasterCountAdd(rwRASTERTYPEZBUFFER, 1);
            _rwD3D8VideoMemoryRasterListAdd(raster);
        }
        return TRUE;
    case rwRASTERTYPECAMERA:
        return CreateCameraRaster(raster);
    case rwRASTERTYPECAMERATEXTURE:
        if (!DontAllocate(raster))
        {
            if (!CreateCameraTextureRaster(raster, ext))
                return FALSE;
            _rwD3D8RasterCountAdd(rwRASTERTYPECAMERATEXTURE, 1);
            _rwD3D8VideoMemoryRasterListAdd(raster);
        }
        return TRUE;
    default:
        return TRUE;
    }
}

/* Releases a normal or texture raster's palette and texture. */
void ReleaseTextureObjects(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    // The palette pointer is also the sign that the raster is listed, so the raster must be
    // unlisted before ReleasePalette clears it.
    if (ext->palette)
    {
        _rwD3D8VideoMemoryRasterListRemove(raster);
        ReleasePalette(ext);
    }
    if (ext->texture)
    {
        ext->texture->Release();
        ext->texture = nullptr;
    }
}

// Sets just the swap chain, because _rwD3D8RasterCreate initialises the other extension fields it
// needs but leaves this one alone. Without it the destructor could release a garbage pointer.
void *RasterCtor(void *object, RwInt32 offset, RwInt32 size)
{
    RWASSERTRETM(object, "object", static_cast<void *>(nullptr));
    RASTEREXTFROMRASTER(object)->swapChain = nullptr;
    return object;
}

// Releases the swap chain, which _rwD3D8RasterDestroy does not touch.
void *RasterDtor(void *object, RwInt32 offset, RwInt32 size)
{
    RWASSERTRETM(object, "object", static_cast<void *>(nullptr));
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(object);
    if (ext->swapChain)
    {
        ext->swapChain->Release();
        ext->swapChain = nullptr;
    }
    return object;
}

} // namespace

// Accepts a full format word and ignores the bits outside the pixel format: 0x0200 gives index 2,
// which is R5G6B5. Numbers past the table's end get entry 0, so callers can test for
// D3DFMT_UNKNOWN instead of checking a range.
const _rwD3D8FormatInfo &_rwD3D8FormatInfoOf(RwInt32 formatWord)
{
    const RwInt32 index = (formatWord & rwRASTERFORMATPIXELFORMATMASK) >> 8;
    return index < rwD3D8FORMATTABLESIZE ? FormatInfo[index] : FormatInfo[0];
}

// The inverse of the table lookup, returning the first match as a format word: X1R5G5B5 is at
// index 10 and gives 0x0A00. A format that is not in the table raises an error and gives 0, the
// same value as no pixel format.
RwInt32 rwD3D8FindRwFormat(D3DFORMAT format)
{
    for (RwInt32 i = 0; i < rwD3D8FORMATTABLESIZE; i++)
    {
        if (FormatInfo[i].format == format)
            return i << 8;
    }
    RWERROR(E_RW_INVRASTERFORMAT);
    return 0;
}

// Picks the first accepted format in order of preference, with stencil formats ahead of plain
// depth: one stencil bit at 16 bits, then eight and four at 32. The last choice for each depth is
// returned without being checked.
D3DFORMAT _rwD3D8ZBufferFormat(void)
{
    if (ZBufferDepth == 16)
        return _rwD3D8CheckValidZBufferFormat(D3DFMT_D15S1) ? D3DFMT_D15S1 : D3DFMT_D16;
    if (ZBufferDepth == 32)
    {
        for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32})
        {
            if (_rwD3D8CheckValidZBufferFormat(format))
                return format;
        }
        return D3DFMT_D24X8;
    }
    return D3DFMT_UNKNOWN;
}

/* --- Standard functions --- */

RwBool _rwD3D8RasterCreate(void *unused, void *rasterIn, RwInt32 flags)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);

    raster->cType = static_cast<RwUInt8>(flags & rwRASTERTYPEMASK);
    // The low three bits hold the type and the rest are flags, so 0x84 splits into type 4 and flag
    // 0x80.
    raster->cFlags = static_cast<RwUInt8>(flags & 0xF8);
    raster->cpPixels = nullptr;
    raster->palette = nullptr;
    ext->texture = nullptr;
    ext->palette = nullptr;
    ext->alpha = 0;
    ext->cube = 0;
    ext->face = 0;
    ext->deviceDepth = 0;
    ext->lockedSurface = nullptr;
    ext->lockedRect = D3DLOCKED_RECT{};
    ext->lockedMipLevel = 255;
    ext->dxtFormat = 0;
    ext->window = nullptr;

    if (!SetRasterFormat(raster, flags))
        return FALSE;

    // An empty raster is valid and gets no Direct3D object; it can be made a sub-raster later, or
    // be given a texture by other code such as _rwD3D8CubeRasterCreate once its size is set.
    if (raster->width == 0 || raster->height == 0)
    {
        raster->cFlags = rwRASTERDONTALLOCATE;
        raster->stride = 0;
        if (raster->depth == 0)
            raster->depth = 16;
        // Camera rasters are counted and listed even when empty, because destruction takes them
        // off both without looking at their size.
        if ((raster->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA)
        {
            _rwD3D8RasterCountAdd(rwRASTERTYPECAMERA, 1);
            _rwD3D8VideoMemoryRasterListAdd(raster);
        }
        return TRUE;
    }
    return AllocateStorage(raster, ext);
}

RwBool _rwD3D8RasterDestroy(void *unused, void *rasterIn, RwInt32 unused2)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);

    /* Raster records come from a free list: a stage still holding this one would take a new
     * raster at the same address for one already bound and never bind it. */
    for (RwUInt32 stage = 0; stage < MAX_TEXTURE_STAGES; stage++)
    {
        if (_rwD3D8RWGetRasterStage(stage) == raster)
        {
            _rwD3D8RWSetRasterStage(nullptr, stage);
            // Stage 0 may still have this raster's palette selected, and its number is about to be
            // handed to another texture, so the device goes back to palette 0.
            if (stage == 0 && ext->palette)
                DXCHECK(_RwD3DDevice->SetCurrentTexturePalette(0));
        }
    }

    // A sub-raster shares its parent's storage and must not release it. For a camera sub-raster
    // there is still its own count and list entry to undo.
    if (raster != raster->parent)
    {
        if ((raster->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA)
        {
            _rwD3D8RasterCountAdd(rwRASTERTYPECAMERA, -1);
            _rwD3D8VideoMemoryRasterListRemove(raster);
        }
        return TRUE;
    }

    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
        if (!DontAllocate(raster))
        {
            _rwD3D8RasterCountAdd(rwRASTERTYPENORMAL, -1);
            ReleaseTextureObjects(raster, ext);
        }
        return TRUE;
    case rwRASTERTYPETEXTURE:
        if (!DontAllocate(raster))
        {
            /* Compressed and cube textures are made without storage and never counted. */
            if (ext->dxtFormat == 0 && !ext->cube)
                _rwD3D8RasterCountAdd(rwRASTERTYPETEXTURE, -1);
            ReleaseTextureObjects(raster, ext);
        }
        return TRUE;
    case rwRASTERTYPEZBUFFER:
        if (!DontAllocate(raster))
        {
            _rwD3D8RasterCountAdd(rwRASTERTYPEZBUFFER, -1);
            _rwD3D8VideoMemoryRasterListRemove(raster);
            // The device's own depth surface was borrowed without a reference, so releasing it
            // here would take away one that belongs to the device.
            if (ext->texture && !ext->deviceDepth)
                ext->texture->Release();
            ext->texture = nullptr;
        }
        return TRUE;
    case rwRASTERTYPECAMERA:
        _rwD3D8RasterCountAdd(rwRASTERTYPECAMERA, -1);
        _rwD3D8VideoMemoryRasterListRemove(raster);
        return TRUE;
    case rwRASTERTYPECAMERATEXTURE:
        if (!DontAllocate(raster))
        {
            _rwD3D8RasterCountAdd(rwRASTERTYPECAMERATEXTURE, -1);
            _rwD3D8VideoMemoryRasterListRemove(raster);
            if (ext->texture)
            {
                ext->texture->Release();
                ext->texture = nullptr;
            }
        }
        return TRUE;
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
}

// Only stores the pointer: the raster that was there before is neither released nor destroyed, and
// a null raster is accepted.
RwBool _rwD3D8TextureSetRaster(void *texture, void *raster, RwInt32 unused)
{
    RWASSERTRET(texture, FALSE);
    static_cast<RwTexture *>(texture)->raster = static_cast<RwRaster *>(raster);
    return TRUE;
}

RwBool _rwD3D8RasterSubRaster(void *subRasterIn, void *parentIn, RwInt32 unused)
{
    RwRaster *subRaster = static_cast<RwRaster *>(subRasterIn);
    const RwRaster *parent = static_cast<const RwRaster *>(parentIn);
    RWASSERTRET(subRaster, FALSE);
    RWASSERTRET(parent, FALSE);
    /* The sub-raster takes its parent's type. Every camera raster is counted and listed from
     * its creation to its destruction, and a camera sub-raster is counted down when destroyed,
     * so a raster that becomes a camera raster here (a camera texture made a window on the
     * screen) is counted in now, and one that stops being one is counted out. */
    const bool wasCamera = (subRaster->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA;
    // Both types have to be compared before cType is overwritten below, or the change of kind
    // could no longer be seen.
    const bool isCamera = (parent->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA;
    if (isCamera && !wasCamera)
    {
        _rwD3D8RasterCountAdd(rwRASTERTYPECAMERA, 1);
        _rwD3D8VideoMemoryRasterListAdd(subRaster);
    }
    else if (wasCamera && !isCamera)
    {
        _rwD3D8RasterCountAdd(rwRASTERTYPECAMERA, -1);
        _rwD3D8VideoMemoryRasterListRemove(subRaster);
    }
    // Layout and format come from the parent, but width and height are left alone, since the
    // sub-raster has its own window size.
    subRaster->stride = parent->stride;
    subRaster->depth = parent->depth;
    subRaster->cType = parent->cType;
    subRaster->cFormat = parent->cFormat;
    subRaster->cpPixels = nullptr;
    return TRUE;
}

RwBool _rwD3D8RasterGetMipLevels(void *numMipLevels, void *rasterIn, RwInt32 unused)
{
    RWASSERTRET(numMipLevels, FALSE);
    RWASSERTRET(rasterIn, FALSE);
    // Goes through the parent so that a sub-raster reports the levels of the texture it lies in; a
    // top-level raster is its own parent.
    const RwRaster *top = static_cast<const RwRaster *>(rasterIn)->parent;
    RwInt32 *count = static_cast<RwInt32 *>(numMipLevels);
    switch (top->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
    case rwRASTERTYPECAMERATEXTURE: {
        const _rwD3D8RasterExt *ext = RASTEREXTFROMCONSTRASTER(top);
        if (ext->texture)
        {
            *count = static_cast<RwInt32>(_rwD3D8RasterExtBaseTexture(ext)->GetLevelCount());
            return TRUE;
        }
        // Without a texture, the full chain is worked out by halving the longer side until it
        // reaches zero: 256x64 goes 256, 128, down to 1, which makes 9 levels. An empty raster
        // gives 0.
        RwInt32 size = top->width > top->height ? top->width : top->height;
        RwInt32 levels = 0;
        while (size > 0)
        {
            levels++;
            size >>= 1;
        }
        *count = levels;
        return TRUE;
    }
    default:
        *count = 1;
        return TRUE;
    }
}

/* --- Driver entry points --- */

RwBool _rwD3D8RasterPluginAttach(void)
{
    /* The device registers first in a new engine: no texture plug-in has told where a texture
     * keeps its anisotropy yet, and an offset of an earlier engine's registry means nothing. */
    _rwD3D8ClearTextureAnisotropyOffset();
    // The registry returns the extension's offset inside each raster, or a negative value on
    // failure, which is what the result below tests.
    _RwD3D8RasterExtOffset =
        RwRasterRegisterPlugin(sizeof(_rwD3D8RasterExt), rwID_DEVICEMODULE, RasterCtor, RasterDtor, nullptr);
    return _RwD3D8RasterExtOffset >= 0;
}

void _rwD3D8RasterOpen(void)
{
    _rxD3D8VideoMemoryRasterListCreate();
    _rwD3D8RasterCountersReset();
}

// Palettised rasters must be destroyed before this runs: the numbers restart from zero here, so a
// palette released later would fail the range assertion and refer to a free list that is gone.
void _rwD3D8RasterClose(void)
{
    _rxD3D8VideoMemoryRasterListDestroy();
    Palettes.maxPaletteIndex = 0;
    Palettes.freeTop = 0;
    Palettes.freeCapacity = 0;
    if (Palettes.freeStack)
    {
        RwFree(Palettes.freeStack);
        Palettes.freeStack = nullptr;
    }
    if (PaletteFreeList)
    {
        RwFreeListDestroy(PaletteFreeList);
        PaletteFreeList = nullptr;
    }
    _rwD3D8RasterCountersCheck();
}

RwUInt8 _rwD3D8RasterHasAlpha(const RwRaster *raster)
{
    RWASSERTRET(raster, static_cast<RwUInt8>(0));
    return RASTEREXTFROMCONSTRASTER(raster)->alpha;
}

RwUInt8 _rwD3D8TextureHasAlpha(const RwTexture *texture)
{
    RWASSERTRET(texture, static_cast<RwUInt8>(0));
    const RwRaster *raster = RwTextureGetRaster(texture);
    return raster ? RASTEREXTFROMCONSTRASTER(raster)->alpha : static_cast<RwUInt8>(FALSE);
}

// Clears just the flag that the two queries above report; the texture's format and contents do not
// change.
void _rwD3D8RasterRemoveAlphaFlag(RwRaster *raster)
{
    RWASSERTRET(raster);
    RASTEREXTFROMRASTER(raster)->alpha = 0;
}

// Expects a raster created without storage, of type rwRASTERTYPETEXTURE, because only that branch
// of destruction knows that cube textures are not counted. The faces are square with the raster's
// width as their side; the height is not used.
RwBool _rwD3D8CubeRasterCreate(RwRaster *raster, D3DFORMAT format, RwInt32 numMipLevels)
{
    RWASSERTRET(raster, FALSE);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    ext->cube = 1;
    // A device that cannot filter between cube mip levels gets a single level, and creation
    // carries on.
    if (numMipLevels > 1 &&
        !(_RwD3D8DeviceCaps.CubeTextureFilterCaps & (D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR)))
    {
        RWMESSAGE("Cube texture mip-mapping not supported");
        numMipLevels = 1;
    }
    IDirect3DCubeTexture8 *cube = nullptr;
    if (FAILED(DXCHECK(_RwD3DDevice->CreateCubeTexture(static_cast<UINT>(raster->width),
                                                        static_cast<UINT>(numMipLevels), 0, format,
                                                        D3DPOOL_MANAGED, &cube))))
        return FALSE;
    ext->texture = cube;
    // The raster owns its texture from here on; with the flag still set, destruction would skip
    // the release and leak the cube texture.
    raster->cFlags = static_cast<RwUInt8>(raster->cFlags & ~rwRASTERDONTALLOCATE);
    return TRUE;
}

// Records the chosen face, 0 to 5, in the extension and makes no device call.
void _rwD3D8CubeRasterSelectFace(RwRaster *raster, RwInt32 face)
{
    RWASSERTRET(raster);
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    RWASSERTM(ext->cube, "rasExt->cube");
    RWASSERTRETM(face >= 0 && face < 6, "face < 6");
    ext->face = static_cast<RwUInt8>(face);
}

RwUInt8 _rwD3D8RasterIsCubeRaster(const RwRaster *raster)
{
    RWASSERTRET(raster, static_cast<RwUInt8>(0));
    return RASTEREXTFROMCONSTRASTER(raster)->cube;
}

// Fills in type, flags, format and depth as creation would see them, without making anything. It
// uses the corrected format, so a format the device lacks is replaced where SetRasterFormat would
// refuse it.
RwBool _rwD3D8CheckRasterFormat(void *rasterIn, RwInt32 flags)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    const RwInt32 format = _rwD3D8FindCorrectRasterFormat(static_cast<RwRasterType>(flags & rwRASTERTYPEMASK), flags);
    raster->cType = static_cast<RwUInt8>(flags & rwRASTERTYPEMASK);
    raster->cFlags = static_cast<RwUInt8>(flags & 0xF8);
    raster->cFormat = static_cast<RwUInt8>(format >> 8);
    // Tested before the table lookup, because the pixel format of a palettised raster would give
    // the depth of its palette colours, such as 32 for 8888, instead of the 8-bit index.
    if (format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4))
        raster->depth = 8;
    else
        raster->depth = _rwD3D8FormatInfoOf(format).depth;
    if (raster->depth == 0)
    {
        /* Depth and camera formats are outside the texture table. */
        const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
        if (pixelFormat == rwRASTERFORMAT16)
            raster->depth = 16;
        else if (pixelFormat == rwRASTERFORMAT32)
            raster->depth = 32;
    }
    return TRUE;
}
