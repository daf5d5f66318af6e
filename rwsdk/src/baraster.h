/* Rasters: the engine's device-side pixel surfaces (camera frame buffers,
 * depth buffers, texture pixels, off-screen surfaces).
 *
 * The core keeps only the record; every operation that touches pixels goes
 * to the device's standard-function slots, and the device's own per-raster
 * data follows the record as a plug-in of the raster registry. A sub-raster
 * shares its parent's storage and is positioned by 16-bit offsets in the
 * top-level raster. Clearing and raster-to-raster drawing act on the raster
 * on top of a ten-entry context stack whose bottom entry is a raster that
 * has no storage, so at most nine rasters can be pushed. */
#pragma once

#include "rwtypes.h"
#include "rwplugin.h"

/* Raster types (the low three bits of the creation flags). */
typedef RwInt32 RwRasterType;
constexpr RwInt32 rwRASTERTYPENORMAL = 0x00;         /* off-screen surface */
constexpr RwInt32 rwRASTERTYPEZBUFFER = 0x01;        /* depth buffer */
constexpr RwInt32 rwRASTERTYPECAMERA = 0x02;         /* a camera's frame buffer; the only type that can be shown */
constexpr RwInt32 rwRASTERTYPETEXTURE = 0x04;        /* texture */
constexpr RwInt32 rwRASTERTYPECAMERATEXTURE = 0x05;  /* texture that can also be rendered into */
constexpr RwInt32 rwRASTERTYPEMASK = 0x07;
constexpr RwInt32 rwRASTERDONTALLOCATE = 0x80;       /* creation flag: no storage for this raster */

/* The raster format word (bits 8-15 of the creation flags). */
typedef RwInt32 RwRasterFormat;
constexpr RwInt32 rwRASTERFORMATDEFAULT = 0x0000; /* the device chooses a pixel format for the type */
constexpr RwInt32 rwRASTERFORMAT1555 = 0x0100;
constexpr RwInt32 rwRASTERFORMAT565 = 0x0200;
constexpr RwInt32 rwRASTERFORMAT4444 = 0x0300;
constexpr RwInt32 rwRASTERFORMATLUM8 = 0x0400;
constexpr RwInt32 rwRASTERFORMAT8888 = 0x0500;
constexpr RwInt32 rwRASTERFORMAT888 = 0x0600;
constexpr RwInt32 rwRASTERFORMAT16 = 0x0700;      /* 16-bit depth */
constexpr RwInt32 rwRASTERFORMAT24 = 0x0800;      /* 24-bit depth */
constexpr RwInt32 rwRASTERFORMAT32 = 0x0900;      /* 32-bit depth */
constexpr RwInt32 rwRASTERFORMAT555 = 0x0A00;
constexpr RwInt32 rwRASTERFORMATAUTOMIPMAP = 0x1000; /* lower levels rebuilt when level 0 is unlocked after writing */
constexpr RwInt32 rwRASTERFORMATPAL8 = 0x2000;    /* 8-bit palette; the pixel format gives the entries' format */
constexpr RwInt32 rwRASTERFORMATPAL4 = 0x4000;    /* 4-bit palette */
constexpr RwInt32 rwRASTERFORMATMIPMAP = 0x8000;  /* the raster has mip levels */
constexpr RwInt32 rwRASTERFORMATPIXELFORMATMASK = 0x0F00;
constexpr RwInt32 rwRASTERFORMATMASK = 0xFF00;

/* Raster state bits (privateFlags). */
typedef RwInt32 RwRasterPrivateFlag;
constexpr RwInt32 rwRASTERGAMMACORRECTED = 0x01;     /* the pixels hold gamma-corrected colour */
constexpr RwInt32 rwRASTERPIXELLOCKEDREAD = 0x02;
constexpr RwInt32 rwRASTERPIXELLOCKEDWRITE = 0x04;
constexpr RwInt32 rwRASTERPIXELLOCKED = 0x06;
constexpr RwInt32 rwRASTERPALETTELOCKEDREAD = 0x08;  /* palette locked */
constexpr RwInt32 rwRASTERPALETTELOCKEDWRITE = 0x10; /* palette locked for writing */
constexpr RwInt32 rwRASTERPALETTELOCKED = 0x18;

/* Lock modes; other bits are passed to the device, which ignores them. */
typedef RwInt32 RwRasterLockMode;
constexpr RwInt32 rwRASTERLOCKWRITE = 0x01;
constexpr RwInt32 rwRASTERLOCKREAD = 0x02;
constexpr RwInt32 rwRASTERLOCKNOFETCH = 0x04;
constexpr RwInt32 rwRASTERLOCKREADWRITE = 0x03;

/* Flag of RwRasterShowRaster: the device waits for the vertical blank. */
#define rwRASTERFLIPWAITVSYNC 0x01

/* Entries of the context stack; entry 0 always holds the module's base raster. */
#define rwRASTERCONTEXTSTACKSIZE 10

/* A rectangle of pixels. */
struct RwRect
{
    RwInt32 x;
    RwInt32 y;
    RwInt32 w;
    RwInt32 h;
};

/* Where RwRasterRender and RwRasterRenderFast draw: the slots' second argument points at one. */
struct RwRasterPosition
{
    RwInt32 x;
    RwInt32 y;
};

/* The core raster record; registered plug-ins (the device's own record first) follow it. */
struct RwRaster
{
    RwRaster *parent;     /* top-level raster; a raster made by RwRasterCreate is its own parent */
    RwUInt8 *cpPixels;    /* first pixel of the locked area; null unless the pixels are locked */
    RwUInt8 *palette;     /* the palette; valid only while it is locked */
    RwInt32 width;        /* pixels (while a mip level is locked: that level's) */
    RwInt32 height;
    RwInt32 depth;        /* bits per pixel */
    RwInt32 stride;       /* bytes per row; valid only while locked */
    RwInt16 xOffset;      /* position in the top-level raster (0 for a top-level raster) */
    RwInt16 yOffset;
    RwUInt8 cType;        /* RwRasterType */
    RwUInt8 cFlags;       /* creation flag bits 3-7; rwRASTERDONTALLOCATE: no storage */
    RwUInt8 privateFlags; /* RwRasterPrivateFlag bits */
    RwUInt8 cFormat;      /* the format word >> 8 */
    RwInt32 savedWidth;   /* full size kept by the device while a mip level is locked; */
    RwInt32 savedHeight;  /* for a camera raster the size it was created with */
};

/* --- Life cycle --- */
/* A raster of the given size, depth and type | format | creation flags; null when the
 * record or the device's storage cannot be had. */
RwRaster *RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags);
/* Releases the device storage and the record; TRUE. Null does nothing. */
RwBool RwRasterDestroy(RwRaster *raster);
/* Makes subRaster (created without storage) show rect of raster; subRaster, or null when
 * it has storage, the rectangle leaves the raster, or the device refuses. */
RwRaster *RwRasterSubRaster(RwRaster *subRaster, RwRaster *raster, RwRect *rect);

/* --- Pixels and palette --- */
/* Locks a mip level; the first pixel, or null (E_RW_INVRASTERMIPLEVEL, E_RW_INVRASTERLOCKREQ,
 * or the device refusing). */
RwUInt8 *RwRasterLock(RwRaster *raster, RwUInt8 level, RwInt32 lockMode);
/* Unlocks the pixels; the raster. */
RwRaster *RwRasterUnlock(RwRaster *raster);
/* Locks the palette; the palette, or null when the device refuses. */
RwUInt8 *RwRasterLockPalette(RwRaster *raster, RwInt32 lockMode);
/* Unlocks the palette; the raster. */
RwRaster *RwRasterUnlockPalette(RwRaster *raster);
/* Mip levels: 1 without rwRASTERFORMATMIPMAP, else the device's count, or -1. */
RwInt32 RwRasterGetNumLevels(RwRaster *raster);

/* --- Context stack, clearing and drawing --- */
/* Pushes a context; the raster, or null when the stack is full or the device refuses. */
RwRaster *RwRasterPushContext(RwRaster *raster);
/* Pops the top context; the raster popped, or null when none is pushed or the device refuses. */
RwRaster *RwRasterPopContext(void);
/* The raster on top of the stack (the base raster when none is pushed). */
RwRaster *RwRasterGetCurrentContext(void);
/* Clears the whole context to a pixel value of its own format; FALSE (E_RW_RASTERSTACKEMPTY)
 * with nothing pushed. */
RwBool RwRasterClear(RwInt32 pixelValue);
/* Clears a rectangle of the context; FALSE when none is pushed or the rectangle leaves it. */
RwBool RwRasterClearRect(RwRect *rect, RwInt32 pixelValue);
/* Draws the raster into the context at (x, y), blended / unblended / stretched to rect;
 * the raster, or null when nothing is pushed. */
RwRaster *RwRasterRender(RwRaster *raster, RwInt32 x, RwInt32 y);
RwRaster *RwRasterRenderFast(RwRaster *raster, RwInt32 x, RwInt32 y);
RwRaster *RwRasterRenderScaled(RwRaster *raster, RwRect *rect);
/* Presents a camera raster (device target passed through; flags rwRASTERFLIPWAITVSYNC);
 * the raster, or null when presenting fails. */
RwRaster *RwRasterShowRaster(RwRaster *raster, void *dev, RwUInt32 flags);

/* --- Accessors (null raster: 0 / null) --- */
RwInt32 RwRasterGetWidth(const RwRaster *raster);
RwInt32 RwRasterGetHeight(const RwRaster *raster);
RwInt32 RwRasterGetDepth(const RwRaster *raster);
RwInt32 RwRasterGetStride(const RwRaster *raster);  /* valid only while locked */
RwInt32 RwRasterGetFormat(const RwRaster *raster);  /* format word, low byte 0 */
RwInt32 RwRasterGetType(const RwRaster *raster);    /* RwRasterType */
RwRaster *RwRasterGetParent(const RwRaster *raster);
/* Stores the offsets in the top-level raster; the raster. */
RwRaster *RwRasterGetOffset(RwRaster *raster, RwInt16 *xOffset, RwInt16 *yOffset);

/* --- Plug-ins (raster registry) --- */
/* Offset of the plug-in's data in every raster, or -1; only before the engine starts. */
RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
/* The registered offset, or -1. */
RwInt32 RwRasterGetPluginOffset(RwUInt32 pluginID);
/* TRUE when every guard word of the raster's plug-in data is intact. */
RwBool RwRasterValidatePlugins(const RwRaster *raster);

/* --- Module --- */
/* Entries per block and blocks to preallocate of the raster free list, used at the next open
 * (defaults 128 and 1). */
void RasterFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 size);
