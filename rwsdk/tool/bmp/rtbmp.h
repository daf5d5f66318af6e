/* BMP image files: Windows and OS/2 bitmaps read into images, images written
 * as 24-bit bitmaps.
 *
 * Files of 1, 4, 8, 15, 16, 24 and 32 bits per pixel are read, uncompressed
 * or RLE8; 1- and 4-bit files become 4-bit images, 8-bit files 8-bit images
 * (with the file's palette), every other depth a 32-bit image. Rows may be
 * stored bottom-up (the usual) or top-down (a negative height, uncompressed
 * only). Register the reader with RwImageRegisterImageFormat("bmp", ...).
 * Errors are recorded with the toolkit's plug-in id and common codes. */
#pragma once

#include "rwcore.h"

/* The toolkit's plug-in id, which its errors carry. */
#define rwID_BMPIMAGEPLUGIN 0x19D

/* A new image with pixels from the BMP file of that name (opened through the engine's file
 * functions), or null: E_RW_INVIMAGEDEPTH for an unknown bit count, E_RW_INVIMAGEFORMAT for
 * compression other than none or RLE8 (24 and 32 bits read as uncompressed unless RLE4), a
 * header or offset out of range or a bad RLE run, E_RW_NOMEM; a missing "BM", a short file or
 * an unsupported RLE position delta fail without an error of their own. */
RwImage *RtBMPImageRead(const RwChar *imageName);

/* Writes a 4-, 8- or 32-bit image with pixels as a 24-bit BMP file (alpha dropped); the image,
 * or null when the file cannot be opened or a write fails ("error - BMPEncode"). */
RwImage *RtBMPImageWrite(RwImage *image, const RwChar *imageName);
