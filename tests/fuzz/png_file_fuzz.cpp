// Fuzz target: arbitrary bytes read as a PNG file. An image that reads must be
// well formed, and (when small) is written and read again: depth, pixels and
// palette (alpha included) must come back the same.
#include "image_file_fuzz.h"
#include "rtpng.h"

using namespace ostelin::fuzz;

namespace
{

void RoundTrip(RwImage *image)
{
    if (!RtPNGImageWrite(image, "out.png"))
        std::abort();
    RwImage *again = RtPNGImageRead("out.png");
    if (!again || again->depth != image->depth || again->width != image->width || again->height != image->height)
        std::abort();
    const size_t rowBytes = static_cast<size_t>(image->width) * (image->depth == 32 ? 4 : 1);
    for (RwInt32 y = 0; y < image->height; y++)
        if (std::memcmp(image->cpPixels + y * image->stride, again->cpPixels + y * again->stride, rowBytes))
            std::abort();
    if (image->depth != 32 && std::memcmp(image->palette, again->palette, sizeof(RwRGBA) << image->depth))
        std::abort();
    RwImageDestroy(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzImageFile(RtPNGImageRead, "in.png", data, size, RoundTrip);
}
