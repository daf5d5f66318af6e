// Image files for engine tests without a disk: a "bmp" format whose reader
// makes images from a table of names (each a size, a depth and a colour), and
// a file-existence test that answers from the same table. Names are the full
// names the search path produces.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

struct TestImageFile
{
    RwInt32 width, height, depth;
    RwRGBA colour;          // every pixel (depth 32) or every palette entry's base (4, 8)
    bool stripes = false;   // 8-bit files: pixel x selects entry x % 4 of four shades
};

inline std::map<std::string, TestImageFile> &TestImageFiles()
{
    static std::map<std::string, TestImageFile> files;
    return files;
}

inline std::vector<std::string> &TestImageReads()
{
    static std::vector<std::string> reads;
    return reads;
}

inline RwImage *TestImageRead(const RwChar *name)
{
    TestImageReads().emplace_back(name);
    auto found = TestImageFiles().find(name);
    if (found == TestImageFiles().end())
        return nullptr;
    const TestImageFile &file = found->second;
    RwImage *image = RwImageCreate(file.width, file.height, file.depth);
    if (!image || !RwImageAllocatePixels(image))
    {
        RwImageDestroy(image);
        return nullptr;
    }
    for (RwInt32 y = 0; y < file.height; y++)
        for (RwInt32 x = 0; x < file.width; x++)
        {
            RwUInt8 *row = image->cpPixels + y * image->stride;
            if (file.depth == 32)
                reinterpret_cast<RwRGBA *>(row)[x] = file.colour;
            else
                row[x] = static_cast<RwUInt8>(file.stripes ? x % 4 : 0);
        }
    for (RwInt32 i = 0; file.depth != 32 && i < (1 << file.depth); i++)
    {
        RwRGBA entry = file.colour;
        entry.red = static_cast<RwUInt8>(entry.red + 40 * (i % 4));
        image->palette[i] = entry;
    }
    return image;
}

inline RwBool TestImageExists(const RwChar *name) { return TestImageFiles().count(name) ? TRUE : FALSE; }

// Forgets the files and reads, and registers the reader under "bmp" with the fake existence test.
inline void InstallTestImageFiles()
{
    TestImageFiles().clear();
    TestImageReads().clear();
    RwOsGetFileInterface()->rwfexist = TestImageExists;
    RwImageRegisterImageFormat("bmp", TestImageRead, nullptr);
}

} // namespace ostelin::test
