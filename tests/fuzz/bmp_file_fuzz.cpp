// Fuzz target: arbitrary bytes read as a BMP file. An image that reads must be
// well formed, and (when small) is written as a 24-bit file and read again:
// every pixel must come back with its red, green and blue and alpha 255.
#include "image_file_fuzz.h"
#include "rtbmp.h"

using namespace ostelin::fuzz;

namespace
{

void RoundTrip(RwImage *image)
{
    if (!RtBMPImageWrite(image, "out.bmp"))
        std::abort();
    RwImage *again = RtBMPImageRead("out.bmp");
    if (!again || again->depth != 32 || again->width != image->width || again->height != image->height)
        std::abort();
    for (RwInt32 y = 0; y < image->height; y++)
        for (RwInt32 x = 0; x < image->width; x++)
        {
            const RwRGBA a = Colour(image, x, y), b = Colour(again, x, y);
            if (a.red != b.red || a.green != b.green || a.blue != b.blue || b.alpha != 255)
                std::abort();
        }
    RwImageDestroy(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzImageFile(RtBMPImageRead, "in.bmp", data, size, RoundTrip);
}
