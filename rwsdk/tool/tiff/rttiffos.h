/* The port layer under libtiff: files opened, read, seeked, sized and closed
 * through the engine's file functions, and libtiff's messages discarded.
 * Included only by the TIFF toolkit's files. */
#pragma once

#include <tiffio.h>

#include "rwcore.h"

/* The largest buffer a TIFF read takes, and the largest single block libtiff may take for a
 * handle: a whole image of the largest size at four bytes a pixel. */
#define rtTIFFMAXBUFFER (static_cast<RwUInt64>(rwIMAGEMAXSIZE) * rwIMAGEMAXSIZE * 4)

/* Opens the file with the engine's file-open function and hands it to libtiff; the handle, or
 * null (the file closed again) when the mode is not one libtiff knows, the file cannot be
 * opened, or libtiff refuses it. TIFFClose closes the file. */
TIFF *_rtTIFFOpen(const RwChar *name, const RwChar *mode);

/* Hands a file already open through the engine's file functions to libtiff; the handle, or
 * null with the file still the caller's. */
TIFF *_rtTIFFFdOpen(void *file, const RwChar *name, const RwChar *mode);
