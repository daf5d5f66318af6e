// Image files built byte by byte for the toolkit tests: BMP files of any
// header form, depth and compression; PNG files of any colour type (rows
// filtered with "none", compressed with zlib, chunks with their CRCs); TIFF
// files in strips or tiles with any tags. Each builder writes exactly the
// fields it is given, so a test can also build files that lie. The same
// fixtures seed the fuzz corpora (FixtureSeeds).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rwcore.h"

namespace ostelin::test
{

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes &bytes, std::uint32_t value);
void Put32(Bytes &bytes, std::uint32_t value);
void PutBig32(Bytes &bytes, std::uint32_t value);

// --- BMP ---
struct BmpFile
{
    std::uint32_t infoSize = 40;     // 12: the OS/2 form
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint32_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<RwRGBA> palette;     // written as blue, green, red (and a zero byte after 40 bytes)
    Bytes pixels;                    // everything after the palette, as stored
    std::int64_t pixelOffset = -1;   // -1: right after the palette
    Bytes Build() const;
};

// Stored uncompressed rows, each padded with zeros to a multiple of 4; rows given file order.
Bytes BmpRows(const std::vector<Bytes> &rows);

// --- PNG ---
struct PngFile
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int bitDepth = 8;
    int colourType = 2;
    int interlace = 0;               // 1: Adam7 (rows then hold the passes' rows, see Build)
    std::vector<RwRGBA> palette;     // PLTE (red, green, blue) when not empty
    Bytes transparency;              // tRNS payload when not empty
    std::vector<Bytes> rows;         // packed samples of each row (each pass's rows for Adam7)
    Bytes Build() const;
};

// The chunks of a PNG file in order: (type, payload). Empty when the signature is missing.
std::vector<std::pair<std::string, Bytes>> PngChunks(const Bytes &file);

// --- TIFF ---
struct TiffEntry
{
    std::uint16_t tag;
    std::uint16_t type;              // 3 SHORT or 4 LONG
    std::vector<std::uint32_t> values;
};

struct TiffImage
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint16_t samples = 1;
    std::uint16_t bits = 8;
    std::uint16_t photometric = 1;
    std::uint16_t planar = 1;
    Bytes pixels;                    // width x height x samples, rows top to bottom
    std::uint32_t rowsPerStrip = 0;  // 0: one strip holds the image
    std::uint32_t tileWidth = 0;     // tiled when both are set
    std::uint32_t tileLength = 0;
    std::vector<std::uint16_t> colourMap;  // 3 x 256 values (red, green, blue) when not empty
    std::vector<TiffEntry> extra;    // further tags (they replace built ones of the same number)
    std::vector<std::uint16_t> omit; // tags left out
    Bytes Build() const;
};

// --- Images ---
// The colour of pixel (x, y): the pixel of a 32-bit image or the palette entry it selects.
RwRGBA PixelColour(const RwImage *image, int x, int y);
// The index byte of pixel (x, y) of a 4- or 8-bit image.
std::uint8_t PixelIndex(const RwImage *image, int x, int y);
// True when all four channels are equal.
bool Same(const RwRGBA &a, const RwRGBA &b);
// "(red, green, blue, alpha)", for failure messages.
std::string Text(const RwRGBA &c);
// The first size bytes of a file, for files cut short.
Bytes Cut(Bytes bytes, size_t size);

// Named fixture files for the fuzz corpora, by reader ("bmp", "png", "tif").
std::vector<std::pair<std::string, Bytes>> FixtureSeeds(const std::string &format);

} // namespace ostelin::test
