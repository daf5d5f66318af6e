// Fuzz target: arbitrary bytes read as the contents of an image chunk (0x18).
//
// The input stands where a reader is after the image chunk's header: a struct
// chunk with width, height, depth and stride, the rows and the palette. An
// image that reads is written back and read again, and must come back the
// same. The engine is started once on the fake device with a handler that
// drops every message. A read outside the input or the image, a stream left
// beyond its end, or a round trip that changes the image is a finding.
#include "chunk_fuzz.h"

using namespace ostelin::fuzz;

namespace
{

// Reads an image from bytes (copied, so reads past them are caught).
RwImage *ReadImage(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    return input.stream ? RwImageStreamRead(input.stream) : nullptr;
}

bool SameImage(const RwImage *a, const RwImage *b)
{
    if (a->width != b->width || a->height != b->height || a->depth != b->depth || a->stride != b->stride)
        return false;
    const size_t rowBytes = static_cast<size_t>(a->width) * static_cast<size_t>((a->depth + 7) / 8);
    for (RwInt32 y = 0; y < a->height; y++)
        if (std::memcmp(a->cpPixels + y * a->stride, b->cpPixels + y * b->stride, rowBytes))
            return false;
    return a->depth == 32 || !std::memcmp(a->palette, b->palette, sizeof(RwRGBA) << a->depth);
}

void RoundTrip(const RwImage *image)
{
    RwMemory written{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written);
    if (!out || !RwImageStreamWrite(image, out))
        std::abort();
    RwStreamClose(out, &written);
    // Skip the image chunk's own header.
    if (written.length < 12 || RwImageStreamGetSize(image) != written.length - 12)
        std::abort();
    RwImage *again = ReadImage(written.start + 12, written.length - 12);
    RwFree(written.start);
    if (!again || !SameImage(image, again))
        std::abort();
    RwImageDestroy(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine();
    if (!started || size > kMaxChunkInput)
        return 0;
    if (RwImage *image = ReadImage(data, size))
    {
        RoundTrip(image);
        RwImageDestroy(image);
    }
    ClearEngineError();
    return 0;
}
