/* The raster counters and the video-memory raster list.
 *
 * Every camera raster, every allocated depth and camera-texture raster and
 * every palettised texture is listed: the first three own (or stand for)
 * default-pool objects that a device reset destroys, and the device forgets
 * its palettes. The release walk drops those objects before the reset; the
 * restore walk makes them again afterwards and re-sends the palettes.
 *
 * Nothing released is kept as a dangling marker: a released swap chain and
 * its back buffer are cleared (the raster's window says that it had one),
 * and a depth raster that stands for the device's own depth surface is known
 * by its flag rather than by comparing with a pointer the reset replaces, so
 * a raster destroyed between the walks, or a release walk run twice, never
 * releases an object twice. */
#include "d3d8devglobals.h"
#include "d3d8rasterpriv.h"

namespace
{

// Borrows its raster: the node neither owns nor frees it, so a raster must leave the list before
// its memory goes, or the walks would read freed memory.
struct VideoMemoryNode
{
    RwRaster *raster;
    VideoMemoryNode *next;
};

// Holds the per-type counts only; the public counters struct adds the list length, which lives in
// NumVideoMemoryRasters.
struct RasterCounters
{
    RwInt32 normal;
    RwInt32 texture;
    RwInt32 cameraTexture;
    RwInt32 camera;
    RwInt32 zBuffer;
};

RasterCounters Counters = {};
// Null outside the span between list creation and destruction; adding a raster then fails like an
// allocation failure.
RwFreeList *NodeFreeList = nullptr;
VideoMemoryNode *VideoMemoryRasters = nullptr;
RwInt32 NumVideoMemoryRasters = 0;

// Returns null for a type with no counter, which makes the count call a no-op for it.
RwInt32 *CounterOf(RwInt32 type)
{
    switch (type & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
        return &Counters.normal;
    case rwRASTERTYPETEXTURE:
        return &Counters.texture;
    case rwRASTERTYPECAMERATEXTURE:
        return &Counters.cameraTexture;
    case rwRASTERTYPECAMERA:
        return &Counters.camera;
    case rwRASTERTYPEZBUFFER:
        return &Counters.zBuffer;
    default:
        return nullptr;
    }
}

// Drops what a reset would destroy. Normal and texture rasters fall to the default case because
// their textures are in the managed pool and only their palettes need sending again.
void ReleaseRaster(RwRaster *raster)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPEZBUFFER:
        // A raster standing for the device's depth surface holds no reference of its own, so
        // releasing here would take away one that belongs to the device. Its pointer stays stale
        // until the restore walk replaces it.
        if (ext->texture && !ext->deviceDepth)
        {
            ext->texture->Release();
            ext->texture = nullptr;
        }
        break;
    case rwRASTERTYPECAMERA:
        if (ext->swapChain)
        {
            ext->swapChain->Release();
            ext->swapChain = nullptr;
            ext->texture = nullptr; /* the back buffer went with its swap chain */
        }
        break;
    case rwRASTERTYPECAMERATEXTURE:
        if (ext->texture)
        {
            ext->texture->Release();
            ext->texture = nullptr;
        }
        break;
    default:
        break;
    }
}

bool RestoreZBuffer(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    // The surface pointer is read from the driver's global, so that must already hold the new
    // surface when the walk runs. The size is taken again from the client area, since the window
    // may have changed size around the reset.
    if (ext->deviceDepth)
    {
        RECT client = {};
        GetClientRect(WindowHandle, &client);
        ext->texture = _RwD3D8DepthStencilSurface;
        raster->width = client.right - client.left;
        raster->height = client.bottom - client.top;
        return true;
    }
    // A surface that is still held is kept, so a repeated restore neither leaks nor replaces it.
    if (ext->texture)
        return true;
    IDirect3DSurface8 *surface = nullptr;
    // Direct3D refuses a zero-sized surface, so a 0 by 480 raster gets a surface of 1 by 480.
    const UINT width = raster->width > 1 ? static_cast<UINT>(raster->width) : 1u;
    const UINT height = raster->height > 1 ? static_cast<UINT>(raster->height) : 1u;
    if (FAILED(DXCHECK(_RwD3DDevice->CreateDepthStencilSurface(width, height, _rwD3D8ZBufferFormat(),
                                                                D3DMULTISAMPLE_NONE, &surface))))
        return false;
    ext->texture = surface;
    return true;
}

bool RestoreCamera(_rwD3D8RasterExt *ext)
{
    // A camera raster without its own window never had a swap chain here, so there is nothing to
    // rebuild.
    if (!ext->window)
        return true;
    RECT client = {};
    GetClientRect(ext->window, &client);
    D3DPRESENT_PARAMETERS present = Present;
    present.hDeviceWindow = ext->window;
    // In windowed mode a back-buffer size of 0 tells Direct3D to use the window's client size.
    // That fails for an empty side, which asks for 1 instead: a 640 by 0 client area passes width
    // 0 and height 1.
    present.BackBufferWidth = (client.right - client.left) == 0 ? 1 : 0;
    present.BackBufferHeight = (client.bottom - client.top) == 0 ? 1 : 0;
    present.EnableAutoDepthStencil = FALSE;
    // Cleared before the calls that can fail, so a failed restore leaves the raster with neither
    // chain nor back buffer.
    ext->swapChain = nullptr;
    ext->texture = nullptr;
    IDirect3DSwapChain8 *chain = nullptr;
    if (FAILED(DXCHECK(_RwD3DDevice->CreateAdditionalSwapChain(&present, &chain))))
        return false;
    IDirect3DSurface8 *backBuffer = nullptr;
    if (FAILED(DXCHECK(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))))
    {
        // The chain is not stored yet, so it must be released here or it would leak.
        chain->Release();
        return false;
    }
    ext->swapChain = chain;
    ext->texture = backBuffer;
    backBuffer->Release(); /* held without a reference: the swap chain owns it */
    return true;
}

bool RestoreCameraTexture(RwRaster *raster, _rwD3D8RasterExt *ext)
{
    if (ext->texture)
        return true;
    const RwInt32 format = RwRasterGetFormat(raster);
    // Zero levels asks Direct3D for the full chain down to 1 by 1, which is 9 levels for a 256 by
    // 256 texture.
    const UINT levels = (format & rwRASTERFORMATMIPMAP) ? 0 : 1;
    const UINT width = static_cast<UINT>(raster->width);
    const UINT height = static_cast<UINT>(raster->height);
    // Makes one attempt and stores the result in the record, null on failure, so a second attempt
    // can follow. A cube takes its edge from the width alone.
    auto create = [&](DWORD usage, D3DFORMAT d3dFormat) {
        HRESULT hr;
        if (ext->cube)
        {
            IDirect3DCubeTexture8 *cube = nullptr;
            hr = DXCHECK(_RwD3DDevice->CreateCubeTexture(width, levels, usage, d3dFormat, D3DPOOL_DEFAULT, &cube));
            ext->texture = cube;
        }
        else
        {
            IDirect3DTexture8 *texture = nullptr;
            hr = DXCHECK(
                _RwD3DDevice->CreateTexture(width, height, levels, usage, d3dFormat, D3DPOOL_DEFAULT, &texture));
            ext->texture = texture;
        }
        if (FAILED(hr))
            ext->texture = nullptr;
        return hr;
    };
    HRESULT hr = create(D3DUSAGE_RENDERTARGET, _rwD3D8FormatInfoOf(format).format);
    // Lack of video memory ends the attempt; other failures, such as a format refused as a render
    // target, go on to the fallback.
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
        return false;
    if (FAILED(hr))
    {
        const D3DFORMAT display = _RwD3D8AdapterInformation.mode.Format;
        // The fallback is a plain texture in the display's format, without render-target usage.
        if (FAILED(create(0, display)))
            return false;
        // The raster must describe the texture it really got. The format byte holds the format
        // word shifted down by 8, so a word of 0x0500 is stored as 0x05.
        raster->cFormat = static_cast<RwUInt8>(rwD3D8FindRwFormat(display) >> 8);
        raster->depth = static_cast<RwInt32>(_RwD3D8AdapterInformation.displayDepth);
    }
    return true;
}

bool RestoreRaster(RwRaster *raster)
{
    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    switch (raster->cType & rwRASTERTYPEMASK)
    {
    case rwRASTERTYPENORMAL:
    case rwRASTERTYPETEXTURE:
        // The texture itself survived; only the device's palette slot with this raster's number is
        // filled again from the saved entries.
        if ((RwRasterGetFormat(raster) & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4)) && ext->palette)
            return SUCCEEDED(DXCHECK(
                _RwD3DDevice->SetPaletteEntries(static_cast<UINT>(ext->palette->globalindex), ext->palette->entries)));
        return true;
    case rwRASTERTYPEZBUFFER:
        return RestoreZBuffer(raster, ext);
    case rwRASTERTYPECAMERA:
        return RestoreCamera(ext);
    case rwRASTERTYPECAMERATEXTURE:
        return RestoreCameraTexture(raster, ext);
    default:
        return true;
    }
}

} // namespace

/* --- Counters --- */

void _rwD3D8RasterCountAdd(RwInt32 type, RwInt32 delta)
{
    if (RwInt32 *counter = CounterOf(type))
        *counter += delta;
}

void _rwD3D8RasterCountersReset(void)
{
    Counters = RasterCounters{};
}

void _rwD3D8RasterCountersCheck(void)
{
    // All rasters must be destroyed before the device stops; each assertion names the kind that
    // was left over.
    RWASSERTM(Counters.normal == 0, "NumNormalRasters == 0");
    RWASSERTM(Counters.texture == 0, "NumTextureRasters == 0");
    RWASSERTM(Counters.cameraTexture == 0, "NumCameraTextureRasters == 0");
    RWASSERTM(Counters.camera == 0, "NumCameraRasters == 0");
    RWASSERTM(Counters.zBuffer == 0, "NumZBufferRasters == 0");
}

_rwD3D8RasterCounters _rwD3D8RasterGetCounters(void)
{
    return _rwD3D8RasterCounters{Counters.normal,  Counters.texture, Counters.cameraTexture,
                                 Counters.camera,  Counters.zBuffer, NumVideoMemoryRasters};
}

/* --- The list --- */

void _rxD3D8VideoMemoryRasterListCreate(void)
{
    VideoMemoryRasters = nullptr;
    NumVideoMemoryRasters = 0;
    // An existing free list is reused. Nodes come in blocks of 127, aligned to 4 bytes.
    if (!NodeFreeList)
        NodeFreeList = RwFreeListCreate(sizeof(VideoMemoryNode), 127, 4);
}

void _rxD3D8VideoMemoryRasterListDestroy(void)
{
    RWASSERTM(NumVideoMemoryRasters == 0, "NumVideoMemoryRasters == 0");
    while (VideoMemoryRasters)
    {
        // Read before the node is freed, since its memory must not be touched afterwards.
        VideoMemoryNode *next = VideoMemoryRasters->next;
        RwFreeListFree(NodeFreeList, VideoMemoryRasters);
        VideoMemoryRasters = next;
    }
    NumVideoMemoryRasters = 0;
    if (NodeFreeList)
    {
        RwFreeListDestroy(NodeFreeList);
        NodeFreeList = nullptr;
    }
}

void _rwD3D8VideoMemoryRasterListAdd(RwRaster *raster)
{
    VideoMemoryNode *node = NodeFreeList ? static_cast<VideoMemoryNode *>(RwFreeListAlloc(NodeFreeList)) : nullptr;
    if (!node)
    {
        /* The raster works; only a reset will not rebuild it. */
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(VideoMemoryNode)));
        return;
    }
    // Pushed at the head, so the walks meet the newest raster first. Duplicates are not checked: a
    // raster added twice needs two removals.
    node->raster = raster;
    node->next = VideoMemoryRasters;
    VideoMemoryRasters = node;
    NumVideoMemoryRasters++;
}

void _rwD3D8VideoMemoryRasterListRemove(RwRaster *raster)
{
    // Walks the links rather than the nodes, so the head needs no special case. Removing B from A,
    // B, C writes C into A's next field; removing A writes B into the list head.
    VideoMemoryNode **link = &VideoMemoryRasters;
    while (*link)
    {
        VideoMemoryNode *node = *link;
        if (node->raster == raster)
        {
            *link = node->next;
            RwFreeListFree(NodeFreeList, node);
            NumVideoMemoryRasters--;
            return;
        }
        link = &node->next;
    }
}

// Must run before the device reset, which Direct3D 8 refuses while default-pool objects are still
// held. The nodes stay listed so that the restore walk finds the same rasters.
void _rxD3D8VideoMemoryRasterListRelease(void)
{
    for (VideoMemoryNode *node = VideoMemoryRasters; node; node = node->next)
    {
        // Only a raster that is its own parent owns storage; a sub-raster is skipped because its
        // parent's entry does the work.
        if (node->raster == node->raster->parent)
            ReleaseRaster(node->raster);
    }
}

// Runs after a successful reset, when the device can create objects again.
RwBool _rxD3D8VideoMemoryRasterListRestore(void)
{
    RWMESSAGE("NumVideoMemoryRasters: %d", NumVideoMemoryRasters);
    RwBool result = TRUE;
    for (VideoMemoryNode *node = VideoMemoryRasters; node; node = node->next)
    {
        // A failure is recorded but does not stop the walk, so one raster that cannot be rebuilt
        // does not cost the others their objects.
        if (node->raster == node->raster->parent && !RestoreRaster(node->raster))
            result = FALSE;
    }
    return result;
}
