/* PNG image files, read and written through libpng.
 *
 * libpng takes its memory from the engine's memory functions and reads and
 * writes through an engine stream on the named file. Grey files become 8-bit
 * images with a grey-ramp palette, palette files 8-bit images (4-bit below 8
 * bits per pixel) with the file's colours and transparency, every other file
 * a 32-bit image; 16-bit samples keep their high byte. 4- and 8-bit images
 * are written as palette files with every entry's alpha as transparency,
 * 32-bit images as RGBA. Register the reader with
 * RwImageRegisterImageFormat("png", ...). Errors are recorded with the
 * toolkit's plug-in id; libpng's own messages go to its default handlers. */
#pragma once

#include "rwcore.h"

/* The toolkit's plug-in id, which its errors carry. */
#define rwID_PNGIMAGEPLUGIN 0x10D

/* A new image with pixels from the PNG file of that name, or null: E_RW_NULLP for a null
 * name; a file that is not PNG, is damaged or short, or is larger than the image limits gives
 * null with nothing left allocated. */
RwImage *RtPNGImageRead(const RwChar *imageName);

/* Writes a 4-, 8- or 32-bit image with pixels as a PNG file; the image, or null (E_RW_NULLP
 * for a null image or name) when the file cannot be opened or written. */
RwImage *RtPNGImageWrite(RwImage *image, const RwChar *imageName);
