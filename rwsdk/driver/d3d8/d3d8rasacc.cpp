/* Raster access on Direct3D 8: pixel and palette locks, the raster context,
 * clears and raster-to-raster renders.
 *
 * Texture pixels are locked in place, one level (or cube-face level) at a
 * time. Camera and camera-texture pixels cannot be locked where they live:
 * a lock copies them into a system-memory image surface (only when reading)
 * and a write lock copies that back on unlock. Clears of textures write the
 * pixels; clears of depth, camera and camera-texture rasters use the device's
 * clear. Renders between rasters of the same format are surface copies; a
 * render onto a camera or camera texture draws the source as a textured
 * screen quad through the device's 2D drawing, with every render state it
 * touches saved and restored (the stage-0 colour operation included, so that
 * later draws keep modulating by the vertex colour).
 *
 * Locks and palette locks refuse rasters that have nothing to lock (no
 * texture, no palette) instead of following a null object. */
#include <cstring>

#include "d3d8devglobals.h"
#include "d3d8rasterpriv.h"
#include "d3d8rendst.h"

namespace
{

// Borrowed pointer, null until a context is set. Clears write into this raster and renders use it
// as their destination; no reference is taken, so whoever destroys the raster must first set
// another context.
RwRaster *RasterContext = nullptr;

/* The quad of the textured render; rewritten by every quad render. */
RwIm2DVertex QuadVertices[4];

// Climbs to the raster that owns the texture, surface and palette. The walk ends at a null parent
// or at a raster that is its own parent; without the second test such a raster would loop forever.
RwRaster *TopRaster(RwRaster *raster)
{
    while (raster->parent && raster->parent != raster)
        raster = raster->parent;
    return raster;
}

/* A level of a top raster's texture (its selected face for a cube raster), with a reference. */
HRESULT LevelSurface(const _rwD3D8RasterExt *topExt, UINT level, IDirect3DSurface8 **surface)
{
    *surface = nullptr;
    // The output is already null here, so a caller that ignores the result can test the pointer
    // instead, as the camera-texture unlock does.
    if (!topExt->texture)
        return E_FAIL;
    // Cube textures are a different interface with their own level getter, so the extension's
    // texture must be fetched through the matching accessor.
    if (topExt->cube)
        return DXCHECK(_rwD3D8RasterExtCubeTexture(topExt)->GetCubeMapSurface(
            static_cast<D3DCUBEMAP_FACES>(topExt->face), level, surface));
    return DXCHECK(_rwD3D8RasterExtTexture(topExt)->GetSurfaceLevel(level, surface));
}

// Drops one reference and nulls the caller's pointer, so a second call on the same pointer does
// nothing.
void ReleaseSurface(IDirect3DSurface8 *&surface)
{
    if (surface)
    {
        surface->Release();
        surface = nullptr;
    }
}

// The raster's rectangle in the coordinates of its top raster. The offsets are used as they stand,
// without adding those of parents in between: offset (16, 8) and size 32x32 give left 16, top 8,
// right 48, bottom 40.
RECT SubRect(const RwRaster *raster)
{
    return RECT{raster->xOffset, raster->yOffset, raster->xOffset + raster->width, raster->yOffset + raster->height};
}

// Locks a texture level in place. The surface and the lock result go into the extension of the
// raster being locked, not of the top one, so unlock must be called with the same raster.
bool LockTexture(RwRaster *raster, RwRaster *top, UINT level, DWORD d3dFlags)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    if (FAILED(LevelSurface(RASTEREXTFROMRASTER(top), level, &ext->lockedSurface)))
        return false;
    const RECT rect = SubRect(raster);
    // A sub-raster locks just its own rectangle: the returned pointer is its first pixel, while
    // the pitch stays that of the whole level. A top raster passes null and gets the full level.
    if (FAILED(DXCHECK(ext->lockedSurface->LockRect(&ext->lockedRect, raster == top ? nullptr : &rect, d3dFlags))))
    {
        // The level reference taken above must be dropped here, because a failed lock leaves no
        // lock for a later unlock to end.
        ReleaseSurface(ext->lockedSurface);
        return false;
    }
    return true;
}

bool LockCamera(RwRaster *raster, RwRaster *top, UINT level, DWORD d3dFlags, bool read)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    const bool camera = (raster->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA;
    IDirect3DSurface8 *source = nullptr;
    // The back buffer is borrowed here, whereas a texture level comes with a reference; the
    // release near the end depends on this difference.
    if (camera)
        source = _RwD3D8RenderSurface;
    else if (FAILED(LevelSurface(RASTEREXTFROMRASTER(top), level, &source)))
        return false;
    if (!source)
        return false;

    bool ok = false;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(DXCHECK(source->GetDesc(&desc))))
    {
        const bool sub = raster != top;
        const UINT width = sub ? static_cast<UINT>(raster->width) : desc.Width;
        const UINT height = sub ? static_cast<UINT>(raster->height) : desc.Height;
        // The image takes the source's own format because CopyRects does not convert between
        // formats, neither on this copy nor on the one back at unlock.
        if (SUCCEEDED(DXCHECK(_RwD3DDevice->CreateImageSurface(width, height, desc.Format, &ext->lockedSurface))))
        {
            const RECT rect = SubRect(raster);
            const POINT origin = {0, 0};
            // A sub-raster's rectangle lands at the image's origin, so the image holds that
            // rectangle alone. A top raster passes null and zero rectangles, which copies the
            // whole surface and needs both sizes to be equal.
            ok = !read || SUCCEEDED(DXCHECK(sub ? _RwD3DDevice->CopyRects(source, &rect, 1, ext->lockedSurface, &origin)
                                                : _RwD3DDevice->CopyRects(source, nullptr, 0, ext->lockedSurface,
                                                                          nullptr)));
            ok = ok && SUCCEEDED(DXCHECK(ext->lockedSurface->LockRect(&ext->lockedRect, nullptr, d3dFlags)));
            // If the copy or the lock fails, the image is released, so the extension keeps no
            // surface without a lock.
            if (!ok)
                ReleaseSurface(ext->lockedSurface);
        }
    }
    if (!camera)
        source->Release();
    return ok;
}

/* Clears the lock state of a raster whose pixels were given back. */
void EndPixelLock(RwRaster *raster)
{
    // While locked, width and height hold the size of the locked level; the full size comes back
    // here. The null pixel pointer is what marks the raster as unlocked, so a new lock is accepted
    // from here on.
    raster->width = raster->savedWidth;
    raster->height = raster->savedHeight;
    raster->stride = 0;
    raster->cpPixels = nullptr;
}

// Ends the flag side of a pixel lock and rebuilds the smaller levels after a write to level 0.
// Writes to other levels do not trigger a rebuild, so a caller can fill those by hand.
// EndPixelLock must have run first, since a raster that still has a pixel pointer refuses a new
// lock.
void RegenerateMipmapsIfDue(RwRaster *raster, RwRaster *top, bool wrote)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    // The lock flags go before the mipmaps are made: locks add their bits to the flags, so a write
    // bit left behind would make a following read-only lock count as a write at unlock.
    raster->privateFlags = static_cast<RwUInt8>(raster->privateFlags & ~rwRASTERPIXELLOCKED);
    if (wrote && (RwRasterGetFormat(raster) & rwRASTERFORMATAUTOMIPMAP) && ext->lockedMipLevel == 0)
    {
        // The level is moved off 0 before the rebuild, so the condition above no longer holds for
        // the lock that has just ended.
        ext->lockedMipLevel = 255;
        RwTextureRasterGenerateMipmaps(top, nullptr);
    }
}

/* The device colour of a raster pixel value: 32-bit values are already one. */
RwUInt32 DeviceColour(const RwRaster *raster, RwInt32 pixelValue)
{
    if (raster->depth == 32)
        return static_cast<RwUInt32>(pixelValue);
    RwRGBA colour = {};
    RwUInt32 value = static_cast<RwUInt32>(pixelValue);
    _rwD3D8PixelToRGB(&colour, &value, RwRasterGetFormat(raster));
    RwUInt32 packed = 0;
    _rwD3D8RGBToPixel(&packed, &colour, rwRASTERFORMAT8888);
    return packed;
}

/* The palette index nearest to the value's four bytes (red, green, blue, alpha in memory
 * order): the first smallest sum of squared differences; an exact match ends the search. */
RwUInt8 NearestPaletteIndex(const _rwD3D8Palette *palette, RwUInt32 value)
{
    // The value 0xFF0000FF splits into red 255, green 0, blue 0, alpha 255.
    const RwInt32 channel[4] = {static_cast<RwInt32>(value & 0xFF), static_cast<RwInt32>((value >> 8) & 0xFF),
                                static_cast<RwInt32>((value >> 16) & 0xFF), static_cast<RwInt32>(value >> 24)};
    RwInt32 best = 0;
    // The largest possible sum is 4 * 255 * 255 = 260100, far below this start value, so entry 0
    // is accepted at first and the index is valid for whatever value comes in.
    RwInt32 bestDistance = 0x7FFFFFFF;
    for (RwInt32 i = 0; i < 256; i++)
    {
        const PALETTEENTRY &e = palette->entries[i];
        // The palette keeps alpha in peFlags, so it weighs as much as a colour channel: an entry
        // with the right colour but other alpha can lose to a nearby colour.
        const RwInt32 d[4] = {e.peRed - channel[0], e.peGreen - channel[1], e.peBlue - channel[2],
                              e.peFlags - channel[3]};
        const RwInt32 distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
        // The strict comparison keeps the lowest index when two entries are equally near.
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return static_cast<RwUInt8>(best);
}

// Fills a rectangle by writing pixels through an ordinary write lock. The value is taken as a raw
// pixel of the raster's own depth, except on palettised rasters, where it is a colour to be
// matched.
RwBool ClearTexture(RwRaster *context, const RwRect &rect, RwInt32 pixelValue)
{
    RwUInt8 *pixels = nullptr;
    // The level sits in bits 8 to 15 of the lock flags, so the bare write flag locks level 0. The
    // lock fails if the raster is already locked.
    if (!_rwD3D8RasterLock(&pixels, context, rwRASTERLOCKWRITE))
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    /* The rectangle was checked against the raster; it is kept inside the lock regardless. */
    const RwInt32 x0 = rect.x < 0 ? 0 : rect.x;
    const RwInt32 y0 = rect.y < 0 ? 0 : rect.y;
    // The clipping happens after the lock because locking sets the context's width and height to
    // those of the level. With x = -4 and w = 10 the filled columns are 0 to 5; a rectangle wholly
    // outside leaves the loops empty.
    const RwInt32 x1 = rect.x + rect.w > context->width ? context->width : rect.x + rect.w;
    const RwInt32 y1 = rect.y + rect.h > context->height ? context->height : rect.y + rect.h;
    const RwUInt32 value = static_cast<RwUInt32>(pixelValue);

    RwBool result = TRUE;
    RwInt32 bytes = 0;
    RwUInt8 index = static_cast<RwUInt8>(value & 0xFF);
    switch (context->depth)
    {
    case 32:
        bytes = 4;
        break;
    case 16:
        bytes = 2;
        break;
    case 8: {
        /* A luminance raster has depth 8 and no palette: its value is the low byte. */
        const _rwD3D8RasterExt *topExt = RASTEREXTFROMRASTER(TopRaster(context));
        // The palette hangs on the top raster, so a sub-raster has to look there for it.
        if (topExt->palette)
            index = NearestPaletteIndex(topExt->palette, value);
        bytes = 1;
        break;
    }
    default:
        // Other depths write nothing but still fall through to the unlock below, so the raster
        // does not stay locked; the error is raised afterwards.
        result = FALSE;
        break;
    }
    for (RwInt32 y = y0; result && y < y1; y++)
    {
        // Rows are stepped by the stride, not by width times pixel size, since the pitch can
        // include padding or, for a sub-raster, the rest of the wider level.
        RwUInt8 *row = pixels + static_cast<ptrdiff_t>(y) * context->stride + static_cast<ptrdiff_t>(x0) * bytes;
        for (RwInt32 x = x0; x < x1; x++, row += bytes)
        {
            if (bytes == 4)
                std::memcpy(row, &value, 4);
            else if (bytes == 2)
            {
                const RwUInt16 low = static_cast<RwUInt16>(value & 0xFFFF);
                // Two-byte pixels take the low half of the value: 0x12345678 writes 0x5678.
                std::memcpy(row, &low, 2);
            }
            else
                *row = index;
        }
    }
    _rwD3D8RasterUnlock(nullptr, context, 0);
    if (!result)
        RWERROR(E_RW_INVRASTERFORMAT);
    return result;
}

// Clears depth to the far value 1.0 through the device. The device clears just the depth surface
// that is bound, so another one is bound for the clear and the old one put back; the pixel value
// plays no part.
RwBool ClearZBuffer(RwRaster *context, const RwRect &rect)
{
    const _rwD3D8RasterExt *topExt = RASTEREXTFROMRASTER(TopRaster(context));
    IDirect3DSurface8 *depth = _rwD3D8RasterExtSurface(topExt);
    if (!depth)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    IDirect3DSurface8 *target = nullptr;
    IDirect3DSurface8 *currentDepth = nullptr;
    // Both getters add a reference, which is released at the end. The raster's own depth surface
    // is borrowed from its extension and must not be released here.
    DXCHECK(_RwD3DDevice->GetRenderTarget(&target));
    DXCHECK(_RwD3DDevice->GetDepthStencilSurface(&currentDepth));
    const bool change = depth != currentDepth;
    if (change)
        DXCHECK(_RwD3DDevice->SetRenderTarget(target, depth));
    // Clear takes rectangles in target coordinates, so the context's offset is added: x = 10, w =
    // 20 in a sub-raster at offset 100 clears columns 110 to 129.
    const D3DRECT clearRect = {rect.x + context->xOffset, rect.y + context->yOffset,
                               rect.x + context->xOffset + rect.w, rect.y + context->yOffset + rect.h};
    DXCHECK(_RwD3DDevice->Clear(1, &clearRect, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));
    if (change)
        DXCHECK(_RwD3DDevice->SetRenderTarget(target, currentDepth));
    ReleaseSurface(target);
    ReleaseSurface(currentDepth);
    return TRUE;
}

/* Makes a camera texture's level 0 the render target where the device allows it. */
struct TargetRedirect
{
    IDirect3DSurface8 *level = nullptr;
    IDirect3DSurface8 *previousTarget = nullptr;
    IDirect3DSurface8 *previousDepth = nullptr;
    bool changed = false;
    bool failed = false;

    // Must be paired with End, which puts the target back and drops the references taken here.
    // Three outcomes are possible: the level becomes the target (changed), it already was the
    // target (neither flag), or it cannot be one (failed), which makes End copy the pixels over.
    void Begin(RwRaster *top)
    {
        if (FAILED(LevelSurface(RASTEREXTFROMRASTER(top), 0, &level)))
        {
            // The level is still null here, so End finds nothing to copy into and has nothing to
            // release.
            failed = true;
            return;
        }
        DXCHECK(_RwD3DDevice->GetRenderTarget(&previousTarget));
        DXCHECK(_RwD3DDevice->GetDepthStencilSurface(&previousDepth));
        // The level is already being drawn into: both flags stay false and End just drops the
        // references.
        if (level == previousTarget)
            return;
        D3DSURFACE_DESC desc = {};
        HRESULT hr = E_FAIL;
        // Only a surface created as a render target can be bound as one; for others hr keeps
        // E_FAIL and the copy path is taken. No depth surface is bound with it, since the current
        // one might be smaller than the texture.
        if (SUCCEEDED(DXCHECK(level->GetDesc(&desc))) && (desc.Usage & D3DUSAGE_RENDERTARGET))
            hr = DXCHECK(_RwD3DDevice->SetRenderTarget(level, nullptr));
        changed = SUCCEEDED(hr);
        failed = FAILED(hr);
    }

    /* Copies the drawn rectangle from the back buffer when the texture could not be drawn into. */
    void End(const RwRaster *context)
    {
        if (failed && level)
        {
            const RECT rect = SubRect(context);
            const POINT point = {context->xOffset, context->yOffset};
            DXCHECK(_RwD3DDevice->CopyRects(_RwD3D8RenderSurface, &rect, 1, level, &point));
        }
        else if (changed)
        {
            // The depth surface is put back together with the target, as Begin unbound it.
            DXCHECK(_RwD3DDevice->SetRenderTarget(previousTarget, previousDepth));
        }
        ReleaseSurface(level);
        ReleaseSurface(previousTarget);
        ReleaseSurface(previousDepth);
    }
};

// Clears the colour of a camera or camera texture through the device. For a camera texture the
// clear has to sit between Begin and End, so that it reaches level 0 directly or by the copy.
RwBool ClearCamera(RwRaster *context, const RwRect &rect, RwInt32 pixelValue, bool cameraTexture)
{
    const RwUInt32 colour = DeviceColour(context, pixelValue);
    TargetRedirect redirect;
    if (cameraTexture)
        redirect.Begin(TopRaster(context));
    const D3DRECT clearRect = {rect.x + context->xOffset, rect.y + context->yOffset,
                               rect.x + context->xOffset + rect.w, rect.y + context->yOffset + rect.h};
    DXCHECK(_RwD3DDevice->Clear(1, &clearRect, D3DCLEAR_TARGET, colour, 1.0f, 0));
    if (cameraTexture)
        redirect.End(context);
    return TRUE;
}

// Picks the way to clear from the type of the context raster. The rectangle is relative to the
// context; the device clears add the context's offset themselves, while the texture clear gets it
// from the sub-rectangle lock.
RwBool ClearGeneric(const RwRect &rect, RwInt32 pixelValue)
{
    RwRaster *context = RasterContext;
    if (!context)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    switch (context->cType)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        return ClearTexture(context, rect, pixelValue);
    case rwRASTERTYPEZBUFFER:
        return ClearZBuffer(context, rect);
    case rwRASTERTYPECAMERA:
        return ClearCamera(context, rect, pixelValue, false);
    case rwRASTERTYPECAMERATEXTURE:
        return ClearCamera(context, rect, pixelValue, true);
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
}

/* The surface a copy reads or writes, and whether it carries a reference. */
IDirect3DSurface8 *CopySurface(RwRaster *top, bool &referenced)
{
    const _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(top);
    IDirect3DSurface8 *surface = nullptr;
    referenced = true;
    if ((top->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERA)
    {
        // A camera with its own swap chain lends the surface kept in its extension, so the caller
        // must not release it.
        if (ext->swapChain)
        {
            referenced = false;
            return _rwD3D8RasterExtSurface(ext);
        }
        // Other cameras stand for whatever render target is current at the time of the call.
        // GetRenderTarget adds a reference, so this one has to be released.
        if (FAILED(DXCHECK(_RwD3DDevice->GetRenderTarget(&surface))))
            return nullptr;
        return surface;
    }
    if (FAILED(LevelSurface(ext, 0, &surface)))
        return nullptr;
    return surface;
}

// Copies the source rectangle to a position in the destination by CopyRects, which neither
// stretches nor converts. A scaled request or two different formats therefore returns false, and
// the caller reports the error.
bool RasterCopy(RwRaster *source, RwRaster *dest, const RwRect *rect, bool scaled)
{
    RwRaster *sourceTop = TopRaster(source);
    RwRaster *destTop = TopRaster(dest);
    bool sourceReferenced = false;
    bool destReferenced = false;
    IDirect3DSurface8 *sourceSurface = CopySurface(sourceTop, sourceReferenced);
    IDirect3DSurface8 *destSurface = CopySurface(destTop, destReferenced);
    bool ok = false;
    if (sourceSurface && destSurface && !scaled && sourceTop->cFormat == destTop->cFormat)
    {
        const RECT sourceRect = SubRect(source);
        // The position is relative to the destination raster: (10, 20) in a sub-raster at offset
        // (100, 0) becomes (110, 20) on the top surface. The size comes from the source, so the
        // rectangle's w and h are not read.
        const POINT point = {rect->x + dest->xOffset, rect->y + dest->yOffset};
        ok = SUCCEEDED(DXCHECK(_RwD3DDevice->CopyRects(sourceSurface, &sourceRect, 1, destSurface, &point)));
    }
    // References are dropped on the refused path too, and even when just one of the two surfaces
    // was found.
    if (sourceSurface && sourceReferenced)
        sourceSurface->Release();
    if (destSurface && destReferenced)
        destSurface->Release();
    return ok;
}

/* The engine and device states the quad changes, kept to be put back. */
struct SavedQuadStates
{
    RwRaster *raster = nullptr;
    RwInt32 addressU = 0, addressV = 0, filter = 0, srcBlend = 0, destBlend = 0, vertexAlpha = 0, fog = 0;
    RwUInt32 zEnable = 0, cullMode = 0, colorOp = 0, colorArg1 = 0;

    // Has to run before DrawQuad binds the source raster, or the values read back would be the
    // quad's own.
    void Save()
    {
        _rwD3D8RWGetRenderState(rwRENDERSTATETEXTURERASTER, &raster);
        _rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREADDRESSU, &addressU);
        _rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREADDRESSV, &addressV);
        _rwD3D8RWGetRenderState(rwRENDERSTATETEXTUREFILTER, &filter);
        _rwD3D8RWGetRenderState(rwRENDERSTATESRCBLEND, &srcBlend);
        _rwD3D8RWGetRenderState(rwRENDERSTATEDESTBLEND, &destBlend);
        _rwD3D8RWGetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, &vertexAlpha);
        _rwD3D8RWGetRenderState(rwRENDERSTATEFOGENABLE, &fog);
        RwD3D8GetRenderState(D3DRS_ZENABLE, &zEnable);
        RwD3D8GetRenderState(D3DRS_CULLMODE, &cullMode);
        RwD3D8GetTextureStageState(0, D3DTSS_COLOROP, &colorOp);
        RwD3D8GetTextureStageState(0, D3DTSS_COLORARG1, &colorArg1);
    }

    // Packs a state value into the pointer-sized argument the setter takes. Going through the
    // unsigned 32-bit type stops a negative value from being sign-extended where pointers are 64
    // bits wide.
    static void *Value(RwInt32 value)
    {
        return reinterpret_cast<void *>(static_cast<RwUIntPtr>(static_cast<RwUInt32>(value)));
    }

    void Restore() const
    {
        RwD3D8SetRenderState(D3DRS_ZENABLE, zEnable);
        RwD3D8SetRenderState(D3DRS_CULLMODE, cullMode);
        _rwD3D8RWSetRenderState(rwRENDERSTATESRCBLEND, Value(srcBlend));
        _rwD3D8RWSetRenderState(rwRENDERSTATEDESTBLEND, Value(destBlend));
        _rwD3D8RWSetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, Value(vertexAlpha));
        _rwD3D8RWSetRenderState(rwRENDERSTATEFOGENABLE, Value(fog));
        _rwD3D8RWSetRenderState(rwRENDERSTATETEXTUREFILTER, Value(filter));
        _rwD3D8RWSetRenderState(rwRENDERSTATETEXTURERASTER, raster);
        _rwD3D8RWSetRenderState(rwRENDERSTATETEXTUREADDRESSU, Value(addressU));
        _rwD3D8RWSetRenderState(rwRENDERSTATETEXTUREADDRESSV, Value(addressV));
        /* When the stage-0 raster comes back as the one drawn, the stage binding does not run
         * again: the colour operation must be put back here. */
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG1, colorArg1);
    }
};

// Draws the source's rectangle as four screen-space vertices. Corners are in pixels of the current
// target; the states are saved first and restored last, so the order around the draw matters.
void DrawQuad(RwRaster *source, RwInt32 left, RwInt32 top, RwInt32 right, RwInt32 bottom, bool scaled,
              bool honourAlpha)
{
    RwRaster *sourceTop = TopRaster(source);
    const RwReal width = static_cast<RwReal>(sourceTop->width);
    const RwReal height = static_cast<RwReal>(sourceTop->height);
    // Texture coordinates are fractions of the top raster, because its texture is the one bound. A
    // 64-wide source at xOffset 32 in a 128-wide top gives u0 = 0.25 and u1 = 0.75.
    const RwReal u0 = static_cast<RwReal>(source->xOffset) / width;
    const RwReal u1 = static_cast<RwReal>(source->xOffset + source->width) / width;
    const RwReal v0 = static_cast<RwReal>(source->yOffset) / height;
    const RwReal v1 = static_cast<RwReal>(source->yOffset + source->height) / height;
    // The corners run top-left, bottom-left, top-right, bottom-right, the order a four-vertex
    // triangle strip needs; the u and v arrays below follow the same order.
    const RwReal x[4] = {static_cast<RwReal>(left), static_cast<RwReal>(left), static_cast<RwReal>(right),
                         static_cast<RwReal>(right)};
    const RwReal y[4] = {static_cast<RwReal>(top), static_cast<RwReal>(bottom), static_cast<RwReal>(top),
                         static_cast<RwReal>(bottom)};
    const RwReal u[4] = {u0, u0, u1, u1};
    const RwReal v[4] = {v0, v1, v0, v1};
    for (int i = 0; i < 4; i++)
        QuadVertices[i] = RwIm2DVertex{x[i], y[i], 0.0f, 1.0f, 0xFFFFFFFFu, u[i], v[i]};

    SavedQuadStates saved;
    saved.Save();

    _rwD3D8RWSetRasterStage(sourceTop, 0);
    // The texture colour is taken alone, so the quad's vertex colour does not tint it. This comes
    // after the raster is bound, since binding a raster can set the colour operation itself.
    RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    RwD3D8SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Blending is used only when the caller asks for it and the source has alpha; otherwise the
    // quad overwrites what is there.
    if (honourAlpha && RASTEREXTFROMRASTER(sourceTop)->alpha)
    {
        _rwD3D8RenderStateVertexAlphaEnable(TRUE);
        _rwD3D8RenderStateSrcBlend(rwBLENDSRCALPHA);
        _rwD3D8RenderStateDestBlend(rwBLENDINVSRCALPHA);
    }
    else
    {
        _rwD3D8RenderStateVertexAlphaEnable(FALSE);
    }
    _rwD3D8RWSetRenderState(rwRENDERSTATEFOGENABLE, SavedQuadStates::Value(FALSE));
    // An unscaled quad maps one texel to one pixel, so nearest filtering suffices; a stretched one
    // is smoothed.
    _rwD3D8RWSetRenderState(rwRENDERSTATETEXTUREFILTER,
                            SavedQuadStates::Value(scaled ? rwFILTERLINEAR : rwFILTERNEAREST));
    // Clamping keeps filtering at the texture's edges from blending in texels of the opposite
    // side.
    _rwD3D8RWSetRenderState(rwRENDERSTATETEXTUREADDRESS, SavedQuadStates::Value(rwTEXTUREADDRESSCLAMP));
    // With the depth test off the quad covers whatever was drawn before and leaves the depth
    // buffer unchanged.
    RwD3D8SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    RwD3D8SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    RwIm2DRenderPrimitiveFunction draw = RWSRCGLOBAL(dOpenDevice).fpIm2DRenderPrimitive;
    if (draw)
        draw(rwPRIMTYPETRISTRIP, QuadVertices, 4);

    saved.Restore();
}

// Draws the source onto a camera or camera texture. Unlike RasterCopy it can stretch, blend and
// cross formats, since the pixels go through the texture stage.
bool RasterQuad(RwRaster *source, RwRaster *dest, const RwRect *rect, bool scaled, bool honourAlpha)
{
    const bool cameraTexture = dest->cType == rwRASTERTYPECAMERATEXTURE;
    TargetRedirect redirect;
    if (cameraTexture)
        redirect.Begin(TopRaster(dest));

    const D3DVIEWPORT8 viewport = {static_cast<DWORD>(dest->xOffset), static_cast<DWORD>(dest->yOffset),
                                   static_cast<DWORD>(dest->width), static_cast<DWORD>(dest->height), 0.0f, 1.0f};
    DXCHECK(_RwD3DDevice->SetViewport(&viewport));

    if (_rwD3D8BeginScene())
    {
        // Unscaled renders carry a position without a size, so the quad takes the source's: a
        // 64-wide source at x = 10 spans 10 to 74. Scaled ones use the rectangle's w and h.
        const RwInt32 right = scaled ? rect->x + rect->w : rect->x + source->width;
        const RwInt32 bottom = scaled ? rect->y + rect->h : rect->y + source->height;
        DrawQuad(source, rect->x, rect->y, right, bottom, scaled, honourAlpha);
    }

    // Runs whether or not the scene could be begun, because the target and the references taken by
    // Begin must be given back either way.
    if (cameraTexture)
        redirect.End(dest);
    return true;
}

/* What a render of a source type onto a destination type does. */
enum class RenderAction
{
    Copy,
    Quad,
    Nothing,
    Refuse,
};

// Texture destinations are reached by copies, camera destinations by quads. A camera source is
// copied in both cases, so a scaled render from a camera is refused later by RasterCopy. Depth
// rasters are refused on either side.
RenderAction RenderActionFor(RwUInt8 destType, RwUInt8 sourceType)
{
    const bool destTexture = destType == rwRASTERTYPENORMAL || destType == rwRASTERTYPETEXTURE;
    const bool destCamera = destType == rwRASTERTYPECAMERA || destType == rwRASTERTYPECAMERATEXTURE;
    if (!destTexture && !destCamera)
        return RenderAction::Refuse;
    switch (sourceType)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
    case rwRASTERTYPECAMERATEXTURE:
        return destTexture ? RenderAction::Copy : RenderAction::Quad;
    case rwRASTERTYPECAMERA:
        return RenderAction::Copy;
    case rwRASTERTYPEZBUFFER:
        return RenderAction::Refuse;
    default:
        // An unlisted source type draws nothing and the render still reports success, unlike
        // Refuse, which raises an error.
        return RenderAction::Nothing;
    }
}

// Shared by the three render entry points; the destination is the raster context. A null source,
// context or position returns FALSE without raising an error.
RwBool RenderGeneric(void *rasterIn, void *where, bool scaled, bool honourAlpha)
{
    RwRaster *source = static_cast<RwRaster *>(rasterIn);
    RwRaster *dest = RasterContext;
    if (!source || !dest || !where)
        return FALSE;
    /* Unscaled renders are given a position (x, y) only. */
    RwRect rect = {};
    // The pointer's real type depends on this flag: reading a full rectangle from an unscaled
    // caller's position would run past its two fields.
    if (scaled)
        rect = *static_cast<const RwRect *>(where);
    else
    {
        const RwRasterPosition *position = static_cast<const RwRasterPosition *>(where);
        rect.x = position->x;
        rect.y = position->y;
    }

    bool ok = false;
    switch (RenderActionFor(dest->cType, source->cType))
    {
    case RenderAction::Nothing:
        return TRUE;
    case RenderAction::Copy:
        ok = RasterCopy(source, dest, &rect, scaled);
        break;
    case RenderAction::Quad:
        ok = RasterQuad(source, dest, &rect, scaled, honourAlpha);
        break;
    case RenderAction::Refuse:
        break;
    }
    if (!ok)
    {
        RWERROR(E_RW_DEVICEERROR, "SRC, DST Raster render combination not supported");
        return FALSE;
    }
    return TRUE;
}

} // namespace

/* --- Context --- */

RwBool _rwD3D8SetRasterContext(void *unused, void *raster, RwInt32 unused2)
{
    // The pointer is stored unchecked; null is accepted and makes later clears and renders fail
    // until a raster is set.
    RasterContext = static_cast<RwRaster *>(raster);
    return TRUE;
}

RwRaster *_rwD3D8RasterGetContext(void)
{
    return RasterContext;
}

/* --- Pixel locks --- */

RwBool _rwD3D8RasterLock(void *pixelsOut, void *rasterIn, RwInt32 flags)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(pixelsOut, FALSE);
    RWASSERTRET(raster, FALSE);
    // One pixel lock at a time: a second would overwrite the saved size and the surface held in
    // the extension. A sub-raster has its own pixel pointer and is not covered by this test on its
    // parent.
    if (raster->cpPixels)
    {
        RWERROR(E_RW_INVRASTERLOCKREQ);
        return FALSE;
    }
    // Bits 8 to 15 of the flags carry the mip level: 0x300 combined with the access bits locks
    // level 3.
    const UINT level = static_cast<UINT>((flags >> 8) & 0xFF);
    const bool write = (flags & rwRASTERLOCKWRITE) != 0;
    const bool read = (flags & rwRASTERLOCKREAD) != 0;
    // A read-only lock tells the device so and does not mark the texture as changed, which spares
    // it a fresh upload.
    const DWORD d3dFlags = write ? D3DLOCK_NOSYSLOCK : (D3DLOCK_NOSYSLOCK | D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE);
    RwRaster *top = TopRaster(raster);

    bool ok;
    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        /* A raster made without storage has no texture to lock. */
        if (!RASTEREXTFROMRASTER(top)->texture)
        {
            RWERROR(E_RW_INVRASTERLOCKREQ);
            return FALSE;
        }
        ok = LockTexture(raster, top, level, d3dFlags);
        break;
    case rwRASTERTYPECAMERA:
    case rwRASTERTYPECAMERATEXTURE:
        ok = LockCamera(raster, top, level, d3dFlags, read);
        break;
    default:
        RWERROR(E_RW_INVRASTERLOCKREQ);
        return FALSE;
    }
    // Nothing in the raster itself has changed up to here, so a failed lock leaves its size, flags
    // and pixel pointer as they were.
    if (!ok)
        return FALSE;

    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    if (read)
        raster->privateFlags |= rwRASTERPIXELLOCKEDREAD;
    if (write)
        raster->privateFlags |= rwRASTERPIXELLOCKEDWRITE;
    raster->cpPixels = static_cast<RwUInt8 *>(ext->lockedRect.pBits);
    // The full size is saved before width and height are overwritten, because unlock restores it
    // from these fields.
    raster->savedWidth = raster->width;
    raster->savedHeight = raster->height;
    // The size is halved per level but not below 1: a 64x16 raster locked at level 5 reports 2x1,
    // since 16 >> 5 is 0.
    raster->width = (raster->width >> level) > 0 ? raster->width >> level : 1;
    raster->height = (raster->height >> level) > 0 ? raster->height >> level : 1;
    raster->stride = ext->lockedRect.Pitch;
    // Unlock reads the level from here to choose the surface to copy back to and to decide whether
    // mipmaps are due.
    ext->lockedMipLevel = static_cast<RwInt32>(level);
    *static_cast<RwUInt8 **>(pixelsOut) = raster->cpPixels;
    return TRUE;
}

// Ends the lock that _rwD3D8RasterLock made on this same raster. Whether anything is copied back
// or regenerated depends on the write flag recorded at lock time, not on an argument.
RwBool _rwD3D8RasterUnlock(void *unused, void *rasterIn, RwInt32 unused2)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    if (!raster->cpPixels)
    {
        RWERROR(E_RW_INVRASTERUNLOCKREQ);
        return FALSE;
    }
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    RwRaster *top = TopRaster(raster);
    // Read before the flags are cleared further down; afterwards the write bit is gone.
    const bool wrote = (raster->privateFlags & rwRASTERPIXELLOCKEDWRITE) != 0;

    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        DXCHECK(ext->lockedSurface->UnlockRect());
        ReleaseSurface(ext->lockedSurface);
        EndPixelLock(raster);
        RegenerateMipmapsIfDue(raster, top, wrote);
        return TRUE;
    case rwRASTERTYPECAMERA:
    case rwRASTERTYPECAMERATEXTURE: {
        // The full size has to be back before the copy below, which uses width and height for its
        // rectangle; they then match the image LockCamera created for a sub-raster.
        EndPixelLock(raster);
        // The image must be unlocked before it can be the source of CopyRects.
        DXCHECK(ext->lockedSurface->UnlockRect());
        const bool cameraTexture = (raster->cType & rwRASTERTYPEMASK) == rwRASTERTYPECAMERATEXTURE;
        if (wrote)
        {
            IDirect3DSurface8 *dest = nullptr;
            // On failure the pointer stays null and the copy back is skipped.
            if (cameraTexture)
                LevelSurface(RASTEREXTFROMRASTER(top), static_cast<UINT>(ext->lockedMipLevel), &dest);
            else
                dest = _RwD3D8RenderSurface;
            if (dest)
            {
                if (raster == top)
                    DXCHECK(_RwD3DDevice->CopyRects(ext->lockedSurface, nullptr, 0, dest, nullptr));
                else
                {
                    // The reverse of the copy made at lock time: the image's origin goes back to
                    // the sub-raster's offset on the real surface.
                    const RECT rect = {0, 0, raster->width, raster->height};
                    const POINT point = {raster->xOffset, raster->yOffset};
                    DXCHECK(_RwD3DDevice->CopyRects(ext->lockedSurface, &rect, 1, dest, &point));
                }
                // A texture level came with a reference; the back buffer is borrowed and must keep
                // its own.
                if (cameraTexture)
                    dest->Release();
            }
        }
        ReleaseSurface(ext->lockedSurface);
        if (cameraTexture)
            RegenerateMipmapsIfDue(raster, top, wrote);
        else
            raster->privateFlags = static_cast<RwUInt8>(raster->privateFlags & ~rwRASTERPIXELLOCKED);
        return TRUE;
    }
    default:
        RWERROR(E_RW_INVRASTERUNLOCKREQ);
        return FALSE;
    }
}

/* --- Palette locks --- */

RwBool _rwD3D8RasterLockPalette(void *paletteOut, void *rasterIn, RwInt32 flags)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(paletteOut, FALSE);
    RWASSERTRET(raster, FALSE);
    const RwInt32 type = raster->cType & rwRASTERTYPEMASK;
    // The palette belongs to the top raster, so sub-rasters share it, and a change made through
    // one shows in the others.
    _rwD3D8Palette *palette = RASTEREXTFROMRASTER(TopRaster(raster))->palette;
    /* Only palettised textures have a palette; others have nothing to lock. */
    if ((type != rwRASTERTYPENORMAL && type != rwRASTERTYPETEXTURE && type != rwRASTERTYPECAMERATEXTURE) ||
        !palette)
    {
        RWERROR(E_RW_INVRASTERLOCKREQ);
        return FALSE;
    }
    // The caller gets the entries themselves, not a copy. Writes land there at once, but the
    // device learns of them at a write unlock.
    raster->palette = reinterpret_cast<RwUInt8 *>(palette->entries);
    *static_cast<RwUInt8 **>(paletteOut) = raster->palette;
    raster->privateFlags |= (flags & rwRASTERLOCKWRITE) ? rwRASTERPALETTELOCKED : rwRASTERPALETTELOCKEDREAD;
    return TRUE;
}

RwBool _rwD3D8RasterUnlockPalette(void *unused, void *rasterIn, RwInt32 unused2)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(raster, FALSE);
    const RwInt32 type = raster->cType & rwRASTERTYPEMASK;
    const _rwD3D8Palette *palette = RASTEREXTFROMRASTER(TopRaster(raster))->palette;
    if ((type != rwRASTERTYPENORMAL && type != rwRASTERTYPETEXTURE && type != rwRASTERTYPECAMERATEXTURE) ||
        !palette)
    {
        RWERROR(E_RW_INVRASTERUNLOCKREQ);
        return FALSE;
    }
    // The changed entries are sent to the device under the palette's own index. After a read-only
    // lock the device already has them, so the call is skipped.
    if (raster->privateFlags & rwRASTERPALETTELOCKEDWRITE)
        DXCHECK(_RwD3DDevice->SetPaletteEntries(static_cast<UINT>(palette->globalindex), palette->entries));
    raster->palette = nullptr;
    raster->privateFlags = static_cast<RwUInt8>(raster->privateFlags & ~rwRASTERPALETTELOCKED);
    return TRUE;
}

/* --- Clears and renders --- */

RwBool _rwD3D8RasterClearRect(void *unused, void *rect, RwInt32 pixelValue)
{
    RWASSERTRET(rect, FALSE);
    return ClearGeneric(*static_cast<const RwRect *>(rect), pixelValue);
}

RwBool _rwD3D8RasterClear(void *unused, void *unused2, RwInt32 pixelValue)
{
    // Tested here as well as in ClearGeneric because the width and height are read from the
    // context before that call.
    if (!RasterContext)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    // The rectangle starts at 0, 0 even for a sub-raster, as it is relative to the context and the
    // offset is added later.
    const RwRect rect = {0, 0, RasterContext->width, RasterContext->height};
    return ClearGeneric(rect, pixelValue);
}

// Draws at the source's own size and blends by its alpha when the destination takes a quad; where
// the render is a copy, alpha has no effect.
RwBool _rwD3D8RasterRender(void *raster, void *position, RwInt32 unused)
{
    return RenderGeneric(raster, position, false, true);
}

// The second argument must be a full RwRect here, not just a position. Stretching works through
// the quad path alone, so texture destinations fail.
RwBool _rwD3D8RasterRenderScaled(void *raster, void *rect, RwInt32 unused)
{
    return RenderGeneric(raster, rect, true, true);
}

// Same as the plain render but without blending: a source with alpha overwrites the destination.
RwBool _rwD3D8RasterRenderFast(void *raster, void *position, RwInt32 unused)
{
    return RenderGeneric(raster, position, false, false);
}
