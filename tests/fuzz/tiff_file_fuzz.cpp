// Fuzz target: arbitrary bytes read as a TIFF file through libtiff over the
// engine's file functions. An image that reads must be well formed, and the
// file must be closed whatever happens.
#include "image_file_fuzz.h"
#include "rttiff.h"

using namespace ostelin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzImageFile(RtTIFFImageRead, "in.tif", data, size);
}
