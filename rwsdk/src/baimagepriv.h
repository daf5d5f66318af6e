/* The image module's own state and the helpers its source files share.
 * Included only by the image module's files. */
#pragma once

#include "baimage.h"
#include "rwcore.h"

/* One registered file format. */
struct rwImageFormatEntry
{
    RwChar extensionLower[20];  /* "." and at most 18 characters, lower case */
    RwChar extensionUpper[20];  /* the same in upper case */
    RwImageCallBackRead imageFormatRead;    /* null: the format cannot be read */
    RwImageCallBackWrite imageFormatWrite;  /* null: the format cannot be written */
    rwImageFormatEntry *nextFormat;         /* the entry registered before this one */
};

/* Bytes of an extension key: '.', 18 characters and the terminator. */
#define rwIMAGEEXTENSIONSIZE 20

/* The module's data in the instance block. */
struct rwImageGlobals
{
    RwFreeList *imageFreeList;
    RwChar *searchPath;            /* NUL-terminated; "" after open */
    RwInt32 searchPathCapacity;    /* bytes allocated for searchPath */
    RwUInt8 gammaCorrectTable[256];
    RwUInt8 gammaUncorrectTable[256];
    RwReal gamma;                  /* what the tables were built for */
    RwBool gammaCorrectIsIdentity; /* every correct-table entry maps to itself (gamma 1) */
    RwChar *scratchBuffer;         /* where full file names are built; only grows */
    RwInt32 scratchSize;
    RwFreeList *formatEntryFreeList;
    rwImageFormatEntry *formatList;  /* newest first */
    RwBool namesFromData;          /* names being read come from data files */
};

extern RwModuleInfo imageModule;
extern RwPluginRegistry imageTKList;

#define RWIMAGEGLOBAL(var) (RWMODULEGLOBAL(rwImageGlobals, imageModule)->var)

/* Bytes per pixel of a depth: 1 for 4 and 8, 4 for 32. */
inline RwInt32 _rwImageBytesPerPixel(RwInt32 depth) { return (depth + 7) / 8; }

/* Entries of a 4- or 8-bit image's palette; 0 for other depths. */
inline RwInt32 _rwImagePaletteEntries(RwInt32 depth) { return (depth == 4 || depth == 8) ? (1 << depth) : 0; }

/* The palette entry a pixel of a 4- or 8-bit image selects. Index bytes of a 4-bit image
 * above 15 (from a malformed file) select within the 16 entries rather than past them. */
inline const RwRGBA *_rwImagePaletteLookup(const RwImage *image, RwUInt8 index)
{
    return &image->palette[index & (_rwImagePaletteEntries(image->depth) - 1)];
}

/* A buffer of at least size bytes for building names; null (E_RW_NOMEM) on failure. */
RwChar *_rwImageGetScratchMem(size_t size);

/* A new 32-bit image with pixels of its own holding image's pixels (expanded through the
 * palette when it has one); null, with nothing left allocated, on failure. */
RwImage *_rwImageCreate32BitCopy(const RwImage *image);

/* The area-averaging loop of RwImageResample for any sizes (arguments already checked). The
 * resampler takes a faster path with the same arithmetic when both sides halve exactly. */
void _rwImageResampleAreas(RwImage *dstImage, const RwImage *srcImage);
