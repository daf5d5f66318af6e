// Pixel-conversion slots for engine tests: installed over the fake device's
// standard functions 6 (image from raster), 7 (raster from image) and 9
// (raster format for an image) after the engine started, they move pixels
// between images and rasters that have storage (FakeRasters) the way a
// device would, so image and texture code can be tested without the
// Direct3D 8 driver. Every call is recorded in FakeDevice::standardCalls.
//
// Formats: a 32-bit raster holds RwRGBA pixels; a palettised one (4 or 8
// bits) one index per byte and RwRGBA palette entries. Slot 9 picks
// rwRASTERFORMAT8888 for 32-bit images and a palette of the image's depth
// for 4- and 8-bit ones (unless a format is forced), fits the size to
// maxSize and, when asked, to powers of two, and keeps the mip-level bits of
// texture types. Slot 6 fills 32-bit images from any raster and 4- and 8-bit
// images from a raster of their own depth. Slot 7 quantises a 32-bit image into a palettised raster
// with the engine's palette quantiser; both copies lock and unlock the
// raster themselves unless it is locked already.
#pragma once

#include "rwcore.h"

namespace ostelin::test
{

class FakeConversions
{
  public:
    static FakeConversions &Get();

    // Restores the defaults below and installs slots 6, 7 and 9 into the running engine's table.
    void Install();

    RwInt32 maxSize = 4096;       // slot 9: largest side
    bool powerOfTwo = false;      // slot 9: each side becomes the largest power of two not above it
    RwInt32 forcedFormat = 0;     // slot 9: pixel format and palette bits to use instead of choosing
    bool failFind = false;        // slot 9 answers FALSE
    bool failSet = false;         // slot 7 answers FALSE
    bool failGet = false;         // slot 6 answers FALSE
};

} // namespace ostelin::test
