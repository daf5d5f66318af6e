/* Direct3D 8 rasters (private to the driver): the driver's record on every
 * raster, the format table that ties engine pixel formats to Direct3D
 * formats, the raster slots of the standard-function table, cube rasters,
 * format correction, and the list of rasters whose Direct3D objects live in
 * video memory and must be released and rebuilt around a device reset.
 *
 * What a raster's Direct3D object is depends on its type: a texture (or cube
 * texture) for normal, texture and camera-texture rasters, the depth-stencil
 * surface for depth rasters, and, for a camera raster with its own window,
 * the back buffer of that window's swap chain. A plain camera raster owns no
 * object: it stands for the device's back buffer. Textures live in the
 * managed pool and survive a reset; depth surfaces, camera textures and
 * extra swap chains live in the default pool. Palettised textures share the
 * device's palette table through palette numbers handed out and recycled
 * here. */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* A palettised texture's palette and the device palette number it is sent as. */
struct _rwD3D8Palette
{
    PALETTEENTRY entries[256];
    RwInt32 globalindex;
};

/* The driver's record on every raster (raster plug-in 0x40C). */
struct _rwD3D8RasterExt
{
    IUnknown *texture;             /* texture, cube texture or surface by type (see above); null for none */
    _rwD3D8Palette *palette;       /* palettised textures only */
    RwUInt8 alpha;                 /* the pixel format carries alpha */
    RwUInt8 cube;                  /* a cube raster */
    RwUInt8 face;                  /* selected cube face, 0-5 */
    RwUInt8 deviceDepth;           /* a depth raster standing for the device's own depth surface */
    IDirect3DSurface8 *lockedSurface; /* surface held by the current pixel lock */
    D3DLOCKED_RECT lockedRect;     /* pitch and bits of the current pixel lock */
    RwInt32 lockedMipLevel;        /* level of the last pixel lock; 255 = none */
    RwUInt32 dxtFormat;            /* Direct3D format of a compressed texture, else 0 */
    HWND window;                   /* a camera raster's own window */
    IDirect3DSwapChain8 *swapChain; /* that window's swap chain; released with the record */
};

/* The pixel formats by format-word nibble (bits 8-11): Direct3D format, bits, alpha. */
struct _rwD3D8PixelFormat
{
    D3DFORMAT d3dFormat; /* D3DFMT_UNKNOWN for none and for the depth formats */
    RwUInt8 depth;
    RwUInt8 alpha;
};
#define rwD3D8PIXELFORMATCOUNT 11
extern const _rwD3D8PixelFormat _rwD3D8PixelFormatTable[rwD3D8PIXELFORMATCOUNT];
/* The table entry of a format word's pixel format (nibbles beyond the table read as none). */
const _rwD3D8PixelFormat &_rwD3D8PixelFormatOf(RwInt32 formatWord);
/* The engine format word of the first table entry with that Direct3D format; 0 with
 * E_RW_INVRASTERFORMAT for one not in the table. */
RwInt32 rwD3D8FindRwFormat(D3DFORMAT format);

/* Offset of the record in every raster (set when the plug-in attaches). */
extern RwInt32 _RwD3D8RasterExtOffset;

inline _rwD3D8RasterExt *RASTEREXTFROMRASTER(RwRaster *raster)
{
    return RWPLUGINOFFSET(_rwD3D8RasterExt, raster, _RwD3D8RasterExtOffset);
}
inline const _rwD3D8RasterExt *RASTEREXTFROMCONSTRASTER(const RwRaster *raster)
{
    return reinterpret_cast<const _rwD3D8RasterExt *>(reinterpret_cast<const RwUInt8 *>(raster) +
                                                      _RwD3D8RasterExtOffset);
}

/* The record's object seen as what its raster type holds. */
inline IDirect3DSurface8 *_rwD3D8RasterExtSurface(const _rwD3D8RasterExt *ext)
{
    return static_cast<IDirect3DSurface8 *>(ext->texture);
}
inline IDirect3DTexture8 *_rwD3D8RasterExtTexture(const _rwD3D8RasterExt *ext)
{
    return static_cast<IDirect3DTexture8 *>(ext->texture);
}
inline IDirect3DCubeTexture8 *_rwD3D8RasterExtCubeTexture(const _rwD3D8RasterExt *ext)
{
    return static_cast<IDirect3DCubeTexture8 *>(ext->texture);
}
/* A texture raster's object as the device binds it to a stage. */
inline IDirect3DBaseTexture8 *_rwD3D8RasterExtBaseTexture(const _rwD3D8RasterExt *ext)
{
    return ext->cube ? static_cast<IDirect3DBaseTexture8 *>(_rwD3D8RasterExtCubeTexture(ext))
                     : static_cast<IDirect3DBaseTexture8 *>(_rwD3D8RasterExtTexture(ext));
}

/* ---- Plug-in and life cycle ---- */
/* Registers the record on rasters; FALSE when the registry refuses. */
RwBool _rwD3D8RasterPluginAttach(void);
/* Device start: the video-memory list and the counters. */
void _rwD3D8RasterOpen(void);
/* Device stop: the list, palettes and palette numbers, counters (each counter asserted 0). */
void _rwD3D8RasterClose(void);

/* ---- Standard functions (slots 4, 5, 8, 12, 28) ---- */
RwBool _rwD3D8RasterCreate(void *unused, void *raster, RwInt32 flags);
RwBool _rwD3D8RasterDestroy(void *unused, void *raster, RwInt32 unusedNumber);
RwBool _rwD3D8TextureSetRaster(void *texture, void *raster, RwInt32 unused);
RwBool _rwD3D8RasterSubRaster(void *subRaster, void *raster, RwInt32 unused);
RwBool _rwD3D8RasterGetMipLevels(void *numMipLevels, void *raster, RwInt32 unused);

/* ---- Raster access, clear and render (slots 11, 13-19, 23, 24) ---- */
/* Slot 11: the raster that clears and renders act on. */
RwBool _rwD3D8SetRasterContext(void *unused, void *raster, RwInt32 flags);
/* Slots 13 and 14: clear a rectangle / the whole of the context to a pixel value. */
RwBool _rwD3D8RasterClearRect(void *unused, void *rect, RwInt32 pixelValue);
RwBool _rwD3D8RasterClear(void *unused, void *unused2, RwInt32 pixelValue);
/* Slots 15 and 16: lock (access mode: bit 0 write, bit 1 read, bits 8-15 level) and unlock. */
RwBool _rwD3D8RasterLock(void *pixels, void *raster, RwInt32 accessMode);
RwBool _rwD3D8RasterUnlock(void *unused, void *raster, RwInt32 unused2);
/* Slots 17-19: draw a raster into the context at a position (RwRasterPosition) / scaled into
 * a rectangle (RwRect) / at a position with its alpha ignored. */
RwBool _rwD3D8RasterRender(void *raster, void *position, RwInt32 flags);
RwBool _rwD3D8RasterRenderScaled(void *raster, void *rect, RwInt32 flags);
RwBool _rwD3D8RasterRenderFast(void *raster, void *position, RwInt32 flags);
/* Slots 23 and 24: lock (bit 0 write) and unlock the palette. */
RwBool _rwD3D8RasterLockPalette(void *palette, void *raster, RwInt32 accessMode);
RwBool _rwD3D8RasterUnlockPalette(void *unused, void *raster, RwInt32 unused2);
/* The current raster context (slot 11). */
RwRaster *_rwD3D8RasterGetContext(void);

/* ---- Video-memory rasters (device reset) ---- */
/* Releases the default-pool objects of every listed raster. */
void _rxD3D8VideoMemoryRasterListRelease(void);
/* Rebuilds them after a reset; FALSE when a Direct3D call failed (every raster is visited). */
RwBool _rxD3D8VideoMemoryRasterListRestore(void);
/* Rasters listed now. */
RwInt32 _rwD3D8RasterNumVideoMemoryRasters(void);

/* ---- Cube rasters ---- */
/* Makes a raster created without storage a cube raster of that format and level count; FALSE
 * when the device refuses (the cube flag stays set). */
RwBool _rwD3D8CubeRasterCreate(RwRaster *raster, D3DFORMAT format, RwInt32 numMipLevels);
void _rwD3D8CubeRasterSelectFace(RwRaster *raster, RwInt32 face);
RwUInt8 _rwD3D8RasterIsCubeRaster(const RwRaster *raster);

/* ---- Formats ---- */
/* The format word that a raster of this type and these flags gets on this device. */
RwInt32 _rwD3D8FindCorrectRasterFormat(RwRasterType type, RwInt32 flags);
/* Sets type, flags, format and depth of a raster record (core fields only: the record may
 * have no driver data behind it) without allocating; TRUE. */
RwBool _rwD3D8CheckRasterFormat(void *raster, RwInt32 flags);

/* ---- Queries ---- */
RwUInt8 _rwD3D8RasterHasAlpha(const RwRaster *raster);
/* The alpha flag of a texture's raster; FALSE without one. */
RwUInt8 _rwD3D8TextureHasAlpha(const RwTexture *texture);
void _rwD3D8RasterRemoveAlphaFlag(RwRaster *raster);
/* The top-level raster (its own parent) of a raster. */
RwRaster *_rwD3D8RasterGetTopLevel(RwRaster *raster);

/* Raster counts by type, as the device stop checks them. */
struct _rwD3D8RasterCounters
{
    RwInt32 normal;
    RwInt32 texture;
    RwInt32 cameraTexture;
    RwInt32 camera;
    RwInt32 zBuffer;
    RwInt32 videoMemory; /* rasters on the video-memory list */
};
_rwD3D8RasterCounters _rwD3D8RasterGetCounters(void);
