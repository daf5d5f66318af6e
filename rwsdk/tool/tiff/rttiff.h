/* TIFF image files, read through libtiff (nothing writes TIFF).
 *
 * Files of 8 bits per sample with 1, 3 or 4 samples per pixel, stored
 * contiguously in strips or tiles, are read: one sample gives an 8-bit image
 * whose palette follows the photometric interpretation (white-is-zero and
 * black-is-zero ramps, or the colour map of a palette file), three or four
 * samples a 32-bit image (alpha 255, or the fourth sample). Files open
 * through the engine's file functions. Register the reader with
 * RwImageRegisterImageFormat("tif", ...). libtiff's messages are discarded. */
#pragma once

#include "rwcore.h"

/* The toolkit's plug-in id, which its errors carry. */
#define rwID_TIFFIMAGEPLUGIN 0x19B

/* A new image with pixels from the TIFF file of that name, or null: E_RW_NULLP for a null
 * name; a file that cannot be opened, is outside the accepted forms, is damaged, or is larger
 * than the image limits gives null with nothing left allocated. */
RwImage *RtTIFFImageRead(const RwChar *imageName);
