/* The Direct3D 8 side of rasters: the record the driver keeps behind every
 * RwRaster, the format table that ties engine pixel formats to Direct3D
 * formats, and the driver's raster entry points (creation, destruction,
 * sub-rasters, mip levels, locks, clears, renders, cube rasters, the
 * video-memory list that a device reset releases and rebuilds).
 *
 * Textures live in the managed pool and survive a reset; depth surfaces,
 * camera textures and extra swap chains live in the default pool, so every
 * raster owning one is kept on the video-memory list. The record's `texture`
 * holds whatever Direct3D object stands for the raster: a texture, a cube
 * texture, a depth surface, or a swap chain's back buffer held without a
 * reference; the accessors below give it the type that the raster's kind
 * implies. Palettised textures share the device's palette table through
 * palette numbers that are handed out and recycled here. */
#pragma once

#include "rwcore.h"

#include "d3d8.h"

/* A palettised texture's palette: entries in the device's palette-entry layout (red, green,
 * blue, alpha), then the device palette number. */
struct _rwD3D8Palette
{
    PALETTEENTRY entries[256];
    RwInt32 globalindex;
};

/* The driver's record behind every raster. */
struct _rwD3D8RasterExt
{
    IUnknown *texture;               /* texture, cube texture, depth surface or back buffer; null when none */
    _rwD3D8Palette *palette;         /* palettised textures only */
    RwUInt8 alpha;                   /* the pixel format carries alpha */
    RwUInt8 cube;                    /* a cube raster */
    RwUInt8 face;                    /* selected cube face, 0-5 */
    RwUInt8 deviceDepth;             /* a depth raster standing for the device's own depth surface */
    IDirect3DSurface8 *lockedSurface; /* the surface the current pixel lock holds */
    D3DLOCKED_RECT lockedRect;       /* pitch and bits of the current pixel lock */
    RwInt32 lockedMipLevel;          /* level of the last pixel lock; 255 = none */
    RwUInt32 dxtFormat;              /* Direct3D format code of a compressed texture, else 0 */
    HWND window;                     /* a camera raster's own window */
    IDirect3DSwapChain8 *swapChain;  /* that window's swap chain */
};

/* Offset of the record in every raster (set when the extension is registered). */
extern RwInt32 _RwD3D8RasterExtOffset;

#define RASTEREXTFROMRASTER(raster) \
    (reinterpret_cast<_rwD3D8RasterExt *>(reinterpret_cast<RwUInt8 *>(raster) + _RwD3D8RasterExtOffset))
#define RASTEREXTFROMCONSTRASTER(raster) \
    (reinterpret_cast<const _rwD3D8RasterExt *>(reinterpret_cast<const RwUInt8 *>(raster) + _RwD3D8RasterExtOffset))

/* The record's object seen as what the raster's kind makes it. */
inline IDirect3DTexture8 *_rwD3D8RasterExtTexture(const _rwD3D8RasterExt *ext)
{
    return static_cast<IDirect3DTexture8 *>(ext->texture);
}
inline IDirect3DCubeTexture8 *_rwD3D8RasterExtCubeTexture(const _rwD3D8RasterExt *ext)
{
    return static_cast<IDirect3DCubeTexture8 *>(ext->texture);
}
inline IDirect3DBaseTexture8 *_rwD3D8RasterExtBaseTexture(const _rwD3D8RasterExt *ext)
{
    return ext->cube ? static_cast<IDirect3DBaseTexture8 *>(_rwD3D8RasterExtCubeTexture(ext))
                     : static_cast<IDirect3DBaseTexture8 *>(_rwD3D8RasterExtTexture(ext));
}
inline IDirect3DSurface8 *_rwD3D8RasterExtSurface(const _rwD3D8RasterExt *ext)
{
    return static_cast<IDirect3DSurface8 *>(ext->texture);
}

/* One row of the format table, indexed by the pixel-format nibble (format word bits 8-11). */
struct _rwD3D8FormatInfo
{
    D3DFORMAT format; /* 0 for none and the depth formats */
    RwUInt8 depth;    /* bits per pixel */
    RwUInt8 alpha;    /* the format carries alpha */
};
#define rwD3D8FORMATTABLESIZE 11
/* The table entry of a format word (entries beyond the table read as none). */
const _rwD3D8FormatInfo &_rwD3D8FormatInfoOf(RwInt32 formatWord);

/* --- Standard functions (first pointer, second pointer, 32-bit value; TRUE or FALSE) --- */
/* Slot 4: sets the raster's format and depth and makes its Direct3D object. */
RwBool _rwD3D8RasterCreate(void *unused, void *raster, RwInt32 flags);
/* Slot 5: releases the raster's Direct3D objects. */
RwBool _rwD3D8RasterDestroy(void *unused, void *raster, RwInt32 unused2);
/* Slot 8: the texture takes the raster. */
RwBool _rwD3D8TextureSetRaster(void *texture, void *raster, RwInt32 unused);
/* Slot 12: the sub-raster takes its parent's stride, depth, type and format. */
RwBool _rwD3D8RasterSubRaster(void *subRaster, void *parent, RwInt32 unused);
/* Slot 28: the number of mip levels. */
RwBool _rwD3D8RasterGetMipLevels(void *numMipLevels, void *raster, RwInt32 unused);
/* Slot 11: the raster that clears and renders act on. */
RwBool _rwD3D8SetRasterContext(void *unused, void *raster, RwInt32 unused2);
/* Slots 13 and 14: clear a rectangle / the whole of the context to a pixel value. */
RwBool _rwD3D8RasterClearRect(void *unused, void *rect, RwInt32 pixelValue);
RwBool _rwD3D8RasterClear(void *unused, void *unused2, RwInt32 pixelValue);
/* Slots 15 and 16: lock (flags: bit 0 write, bit 1 read, bits 8-15 level) and unlock pixels. */
RwBool _rwD3D8RasterLock(void *pixels, void *raster, RwInt32 flags);
RwBool _rwD3D8RasterUnlock(void *unused, void *raster, RwInt32 unused2);
/* Slots 17-19: draw a raster into the context at a position / scaled into a rectangle /
 * at a position with its alpha ignored. */
RwBool _rwD3D8RasterRender(void *raster, void *rect, RwInt32 unused);
RwBool _rwD3D8RasterRenderScaled(void *raster, void *rect, RwInt32 unused);
RwBool _rwD3D8RasterRenderFast(void *raster, void *rect, RwInt32 unused);
/* Slots 23 and 24: lock (bit 0 write) and unlock the palette. */
RwBool _rwD3D8RasterLockPalette(void *palette, void *raster, RwInt32 flags);
RwBool _rwD3D8RasterUnlockPalette(void *unused, void *raster, RwInt32 unused2);

/* --- Driver entry points --- */
/* Registers the raster extension; FALSE when the registry refuses. */
RwBool _rwD3D8RasterPluginAttach(void);
/* Device start / stop: the video-memory list, counters and palette numbers. */
void _rwD3D8RasterOpen(void);
void _rwD3D8RasterClose(void);
RwUInt8 _rwD3D8RasterHasAlpha(const RwRaster *raster);
RwUInt8 _rwD3D8TextureHasAlpha(const RwTexture *texture);
void _rwD3D8RasterRemoveAlphaFlag(RwRaster *raster);
/* Makes a raster created without storage a cube raster of the format; FALSE when the device
 * refuses. */
RwBool _rwD3D8CubeRasterCreate(RwRaster *raster, D3DFORMAT format, RwInt32 numMipLevels);
void _rwD3D8CubeRasterSelectFace(RwRaster *raster, RwInt32 face);
RwUInt8 _rwD3D8RasterIsCubeRaster(const RwRaster *raster);
/* The format word that a raster of this type and these flags gets on this device. */
RwInt32 _rwD3D8FindCorrectRasterFormat(RwRasterType type, RwInt32 flags);
/* Sets type, flags, format and depth of a raster record (core fields only) without
 * allocating; TRUE. */
RwBool _rwD3D8CheckRasterFormat(void *raster, RwInt32 flags);
/* The engine format word of a Direct3D format in the table; 0 (E_RW_INVRASTERFORMAT) else. */
RwInt32 rwD3D8FindRwFormat(D3DFORMAT format);
/* Around a device reset: release and rebuild the default-pool objects of listed rasters.
 * The restore is FALSE when a Direct3D call failed (every raster is still visited). */
void _rxD3D8VideoMemoryRasterListRelease(void);
RwBool _rxD3D8VideoMemoryRasterListRestore(void);

/* --- Counters (tests and the device stop read them) --- */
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

/* The current raster context (slot 11). */
RwRaster *_rwD3D8RasterGetContext(void);
