/* Images: pictures in ordinary memory, what image files become when read and
 * what rasters are filled from.
 *
 * An image is 4-, 8- or 32-bit. A 32-bit pixel is an RwRGBA; a 4- or 8-bit
 * pixel is one palette index per byte (4-bit images are not packed). An
 * image that owns its pixels keeps them and its palette in one block,
 * palette last. Image files are found by their extension among the
 * registered formats and along the search path, a list of directory
 * prefixes separated by ';' that are put in front of a name as they stand.
 * Sizes are capped at rwIMAGEMAXSIZE per side so that every byte count fits
 * 32 bits and a size read from a file can never ask for an absurd block. */
#pragma once

#include "bacolor.h"
#include "rwplugin.h"
#include "rwtypes.h"

struct RwStream;
struct RwRaster;

/* Image flags. */
enum RwImageFlag : RwInt32
{
    rwIMAGEALLOCATED = 0x1,       /* the image owns cpPixels (and the palette behind them) */
    rwIMAGEGAMMACORRECTED = 0x2,  /* the colours have been gamma-corrected */
};

/* The largest width or height an image may be given pixels for. */
#define rwIMAGEMAXSIZE 16384

/* An image; registered plug-ins follow the record. */
struct RwImage
{
    RwInt32 flags;      /* RwImageFlag bits */
    RwInt32 width;      /* pixels per row */
    RwInt32 height;     /* rows */
    RwInt32 depth;      /* 4, 8 or 32 */
    RwInt32 stride;     /* bytes from one row to the next; set with the pixels */
    RwUInt8 *cpPixels;  /* first (top) row */
    RwRGBA *palette;    /* 2^depth entries for depths 4 and 8; null for 32 */
};

/* A format's reader: a new image with pixels from the file at the full path, or null. */
typedef RwImage *(*RwImageCallBackRead)(const RwChar *imageName);
/* A format's writer: the image on success, null on failure. */
typedef RwImage *(*RwImageCallBackWrite)(RwImage *image, const RwChar *imageName);

/* --- Images --- */
/* A new image without pixels; null when no record can be had. */
RwImage *RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth);
/* Frees owned pixels, runs the plug-in destructors, frees the record; TRUE. Null does nothing. */
RwBool RwImageDestroy(RwImage *image);
/* Gives the image owned pixels (and palette) and its stride; null (E_RW_INVIMAGEFORMAT for a
 * size outside 1..rwIMAGEMAXSIZE or a bad depth, E_RW_NOMEM) with the image unchanged. */
RwImage *RwImageAllocatePixels(RwImage *image);
/* Frees owned pixels; the image. */
RwImage *RwImageFreePixels(RwImage *image);
/* Store the field (pixels and palette stay the caller's); the image. */
RwImage *RwImageSetStride(RwImage *image, RwInt32 stride);
RwImage *RwImageSetPixels(RwImage *image, RwUInt8 *pixels);
RwImage *RwImageSetPalette(RwImage *image, RwRGBA *palette);
/* Accessors (null image: 0 / null). */
RwInt32 RwImageGetWidth(const RwImage *image);
RwInt32 RwImageGetHeight(const RwImage *image);
RwInt32 RwImageGetDepth(const RwImage *image);
RwInt32 RwImageGetStride(const RwImage *image);
RwUInt8 *RwImageGetPixels(const RwImage *image);
RwRGBA *RwImageGetPalette(const RwImage *image);
/* Changes the size keeping the overlapping pixels; null (image unchanged) when the new block
 * cannot be had. */
RwImage *RwImageResize(RwImage *image, RwInt32 width, RwInt32 height);
/* Copies pixels between images of one size: same depth, 4 to 8, or 4/8 to 32 through the
 * palette; destImage, or null (E_RW_INVIMAGEFORMAT) for other depths. */
RwImage *RwImageCopy(RwImage *destImage, const RwImage *sourceImage);
/* Alpha := the brightest colour channel, of every palette entry or pixel; the image. */
RwImage *RwImageMakeMask(RwImage *image);
/* Image alpha := mask alpha (a 4/8-bit image becomes 32-bit); null (E_RW_INVIMAGEMASK for
 * other sizes, E_RW_INVIMAGEFORMAT, E_RW_NOMEM) with the image unchanged. */
RwImage *RwImageApplyMask(RwImage *image, const RwImage *mask);

/* --- Files --- */
/* Sets the search path; the argument, or null (E_RW_NOMEM, old path kept). */
const RwChar *RwImageSetPath(const RwChar *path);
/* The module's search path buffer. */
RwChar *RwImageGetPath(void);
/* Hands back the module's path buffer and its capacity; the module is unchanged. */
void _rwImageSwapPath(RwChar **path, RwInt32 *size);
/* Reads a file by its extension along the search path; null when none reads. */
RwImage *RwImageRead(const RwChar *imageName);
/* Reads an image and, when a mask name is given, applies that file as its mask; null on failure. */
RwImage *RwImageReadMaskedImage(const RwChar *imageName, const RwChar *maskname);
/* Writes by the name's extension; the writer's result, or null. */
RwImage *RwImageWrite(RwImage *image, const RwChar *imageName);
/* The registered extension (dot included, in the case found) under which the name exists on
 * the search path, or null. */
const RwChar *RwImageFindFileType(const RwChar *imageName);
/* Registers or updates a format (readers and writers given as null keep the old ones);
 * FALSE when no entry can be had. */
RwBool RwImageRegisterImageFormat(const RwChar *imageFormatExtension, RwImageCallBackRead imageRead,
                                  RwImageCallBackWrite imageWrite);
/* While set, names handed to reading and type finding come from data files (texture names
 * in streams): absolute names, names starting with '/', and names with a ".." component
 * are refused (E_RW_BADPARAM) instead of reaching the file functions. Gives the previous
 * setting, so callers restore it. */
RwBool _rwImageSetNamesFromData(RwBool fromData);
/* TRUE when a name from data stays inside the search path (see above). */
RwBool _rwImageNameIsConfined(const RwChar *imageName);

/* --- Colours and gamma --- */
/* The pixel value a raster of that format word holds for the colour (device slot 2). */
RwUInt32 RwRGBAToPixel(RwRGBA *rgbIn, RwInt32 rasterFormat);
/* The colour of a pixel value of that format word (device slot 3); rgbOut. */
RwRGBA *RwRGBASetFromPixel(RwRGBA *rgbOut, RwUInt32 pixelValue, RwInt32 rasterFormat);
/* Builds the gamma tables for the value; TRUE. */
RwBool RwImageSetGamma(RwReal gammaValue);
RwReal RwImageGetGamma(void);
/* Corrects the palette (depths 4, 8) or the pixels (32) and sets rwIMAGEGAMMACORRECTED; null
 * (E_RW_NULLP, E_RW_INVIMAGEDEPTH) otherwise. Correcting twice corrects twice. */
RwImage *RwImageGammaCorrect(RwImage *image);
/* Red, green and blue through the correction table, in place; rgb. */
RwRGBA *RwRGBAGammaCorrect(RwRGBA *rgb);
/* Red, green, blue through the correction / inverse table, alpha copied; out may be in. */
void _rwImageGammaCorrectArrayOfRGBA(RwRGBA *rgbaOut, const RwRGBA *rgbaIn, RwInt32 numEls);
void _rwImageGammaUnCorrectArrayOfRGBA(RwRGBA *rgbaOut, const RwRGBA *rgbaIn, RwInt32 numEls);

/* --- Image chunk (0x18) --- */
/* Payload size of the image's chunk. */
RwUInt32 RwImageStreamGetSize(const RwImage *image);
/* Writes the chunk; the image, or null when a write fails. */
const RwImage *RwImageStreamWrite(const RwImage *image, RwStream *stream);
/* Reads the chunk's contents (the stream stands after its header); a new image, or null
 * with nothing left allocated when the data is malformed or short. */
RwImage *RwImageStreamRead(RwStream *stream);

/* --- Resampling (area averaging, 16.16 fixed-point source steps) --- */
/* Resamples a 32-bit source into a 32-bit destination of the target size; dstImage, or
 * null when either has no pixels or a size outside the fixed-point range. */
RwImage *RwImageResample(RwImage *dstImage, const RwImage *srcImage);
/* A new 32-bit image of width x height resampled from a 4-, 8- or 32-bit source; null
 * (nothing left allocated) on failure. */
RwImage *RwImageCreateResample(const RwImage *srcImage, RwInt32 width, RwInt32 height);

/* --- Images and rasters (device slots 6, 7 and 9) --- */
/* Fills the image from the raster; the image, or null when the device refuses. */
RwImage *RwImageSetFromRaster(RwImage *image, RwRaster *raster);
/* Writes the image into the raster; the raster, or null when the device refuses. */
RwRaster *RwRasterSetFromImage(RwRaster *raster, RwImage *image);
/* The size, depth and format word (type included) of the raster the device would make for
 * the image; the image, or null. Reports conversions that lose information. */
RwImage *RwImageFindRasterFormat(RwImage *ipImage, RwInt32 nRasterType, RwInt32 *npWidth,
                                 RwInt32 *npHeight, RwInt32 *npDepth, RwInt32 *npFormat);
/* The colour of one raster pixel; rgbOut, or null. */
RwRGBA *RwRGBAGetRasterPixel(RwRGBA *rgbOut, RwRaster *raster, RwInt32 x, RwInt32 y);
/* A new raster read from an image file (resampled to the device's size); null on failure. */
RwRaster *RwRasterRead(const RwChar *filename);
/* A new raster from an image file and a mask file; null on failure. */
RwRaster *RwRasterReadMaskedRaster(const RwChar *filename, const RwChar *maskname);

/* --- Plug-ins (image registry) and module --- */
/* Offset of the plug-in's data in every image, or -1; only before the engine starts. */
RwInt32 RwImageRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
/* The registered offset, or -1. */
RwInt32 RwImageGetPluginOffset(RwUInt32 pluginID);
/* TRUE when every guard word of the image's plug-in data is intact. */
RwBool RwImageValidatePlugins(const RwImage *image);
/* Entries per block and blocks to preallocate of the image and format free lists, used at
 * the next open (defaults 128 and 1, 3 and 1). */
void ImageFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void ImageFormatFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 size);
