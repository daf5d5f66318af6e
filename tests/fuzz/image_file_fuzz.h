// What the image-file fuzz targets share: the engine started once on the fake
// device with a handler that drops every message and its files in memory, and
// a read of the input as a file of that name. A handle left open is a finding.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "memory_files.h"
#include "quiet_engine.h"
#include "rwcore.h"

namespace ostelin::fuzz
{

// Inputs above this are skipped: the readers' limits are reached well below it.
inline constexpr size_t kMaxInput = 1u << 20;
// Images up to this many pixels are written back and read again.
inline constexpr RwInt64 kMaxRoundTripPixels = 1 << 20;

using ostelin::test::ClearEngineError;

inline bool StartEngine()
{
    if (!ostelin::test::StartQuietEngine())
        return false;
    ostelin::test::MemoryFiles::Get().Install();
    return true;
}

// Reads the bytes as the file "name" with the reader; aborts when a file is left open.
inline RwImage *ReadInput(RwImage *(*read)(const RwChar *), const char *name, const uint8_t *data, size_t size)
{
    ostelin::test::MemoryFiles &files = ostelin::test::MemoryFiles::Get();
    files.files.clear();
    files.Put(name, std::vector<std::uint8_t>(data, data + size));
    RwImage *image = read(name);
    if (files.openHandles != 0)
        std::abort();
    return image;
}

// Aborts unless the image is one a reader may give: a depth of 4, 8 or 32, a size within the
// limits, pixels and (for 4 and 8) a palette, and 4-bit indices below 16.
inline void CheckImage(const RwImage *image)
{
    if ((image->depth != 4 && image->depth != 8 && image->depth != 32) || image->width <= 0 || image->height <= 0 ||
        image->width > rwIMAGEMAXSIZE || image->height > rwIMAGEMAXSIZE || !image->cpPixels ||
        (image->depth != 32 && !image->palette))
        std::abort();
    if (image->depth == 4)
        for (RwInt32 y = 0; y < image->height; y++)
            for (RwInt32 x = 0; x < image->width; x++)
                if (image->cpPixels[y * image->stride + x] > 15)
                    std::abort();
}

inline bool SmallEnoughToRoundTrip(const RwImage *image)
{
    return static_cast<RwInt64>(image->width) * image->height <= kMaxRoundTripPixels;
}

// The colour of a pixel: the pixel of a 32-bit image or the palette entry it selects.
inline RwRGBA Colour(const RwImage *image, RwInt32 x, RwInt32 y)
{
    const RwUInt8 *row = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
    return image->depth == 32 ? reinterpret_cast<const RwRGBA *>(row)[x] : image->palette[row[x]];
}

// One fuzz input: the engine started on the first, the bytes read as the file "name", the image
// checked and, when small enough and roundTrip is given, written and read back by it.
inline int FuzzImageFile(RwImage *(*read)(const RwChar *), const char *name, const uint8_t *data, size_t size,
                         void (*roundTrip)(RwImage *) = nullptr)
{
    static const bool started = StartEngine();
    if (!started || size > kMaxInput)
        return 0;
    if (RwImage *image = ReadInput(read, name, data, size))
    {
        CheckImage(image);
        if (roundTrip && SmallEnoughToRoundTrip(image))
            roundTrip(image);
        RwImageDestroy(image);
    }
    ClearEngineError();
    return 0;
}

} // namespace ostelin::fuzz
