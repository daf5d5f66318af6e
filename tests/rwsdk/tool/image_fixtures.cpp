// The byte builders of the toolkit tests' image files.
#include "image_fixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace ostelin::test
{

// Appends the low byte first and drops anything above 16 bits: 0x1234 becomes 34 12. BMP fields
// and the "II" form of TIFF both need this order.
void Put16(Bytes &bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes the low half before the high half, which keeps the whole value little-endian.
void Put32(Bytes &bytes, std::uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// Appends the high byte first, the order PNG uses for lengths, sizes and CRCs. The shift is signed
// so that the loop can end by going below zero.
void PutBig32(Bytes &bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// --- BMP ---

Bytes BmpFile::Build() const
{
    // The 12-byte header form has three-byte palette entries; the other forms add a fourth, zero
    // byte.
    const std::uint32_t entrySize = infoSize == 12 ? 3 : 4;
    const std::uint32_t headers = 14 + infoSize;
    // By default the pixels start right after the palette: a 40-byte header with two colours gives
    // 14 + 40 + 8 = 62. A given pixelOffset changes only this field; the pixels stay where they
    // are.
    const std::uint32_t offset = pixelOffset >= 0 ? static_cast<std::uint32_t>(pixelOffset)
                                                  : headers + entrySize * static_cast<std::uint32_t>(palette.size());
    Bytes file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, headers + entrySize * static_cast<std::uint32_t>(palette.size()) + static_cast<std::uint32_t>(pixels.size()));
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, infoSize);
    Bytes info;
    if (infoSize == 12)
    {
        Put16(info, static_cast<std::uint32_t>(width) & 0xFFFF);
        Put16(info, static_cast<std::uint32_t>(height) & 0xFFFF);
        Put16(info, 1);
        Put16(info, bitCount);
    }
    else
    {
        Put32(info, static_cast<std::uint32_t>(width));
        // A negative height keeps its two's complement bits, so -2 is stored as FE FF FF FF, the
        // mark of a top-down image.
        Put32(info, static_cast<std::uint32_t>(height));
        Put16(info, 1);
        Put16(info, bitCount);
        Put32(info, compression);
        Put32(info, static_cast<std::uint32_t>(pixels.size()));
        Put32(info, 2835);
        Put32(info, 2835);
        Put32(info, coloursUsed);
        Put32(info, 0);
    }
    // infoSize counts its own four bytes, which are already in the file. Resizing cuts or
    // zero-fills the rest to the declared length: size 16 keeps only width, height, planes and bit
    // count, while 108 adds 68 zeros. Sizes below 4 give nothing instead of wrapping around.
    info.resize(infoSize >= 4 ? infoSize - 4 : 0, 0);
    file.insert(file.end(), info.begin(), info.end());
    for (const RwRGBA &entry : palette)
    {
        file.push_back(entry.blue);
        file.push_back(entry.green);
        file.push_back(entry.red);
        if (entrySize == 4)
            file.push_back(0);
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

Bytes BmpRows(const std::vector<Bytes> &rows)
{
    Bytes stored;
    for (const Bytes &row : rows)
    {
        stored.insert(stored.end(), row.begin(), row.end());
        // Rounding the running total pads the row itself, because the total is a multiple of 4
        // before each row. Two 6-byte rows go 6 to 8, then 14 to 16.
        stored.resize((stored.size() + 3) & ~static_cast<size_t>(3), 0);
    }
    return stored;
}

// --- PNG ---

namespace
{

// The CRC covers the type and the payload but not the length, so those two are joined first. The
// type must have at least four characters.
void PutChunk(Bytes &file, const char *type, const Bytes &payload)
{
    PutBig32(file, static_cast<std::uint32_t>(payload.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), payload.begin(), payload.end());
    file.insert(file.end(), typed.begin(), typed.end());
    PutBig32(file, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Samples per pixel for a PNG colour type. Palette images count one, the index; type 6 and unknown
// values count four.
int PngChannels(int colourType)
{
    switch (colourType)
    {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        default: return 4;
    }
}

// The filtered ("none") rows of the seven Adam7 passes of a full image of whole-byte pixels.
Bytes Adam7(const PngFile &png)
{
    // Pairs of x and y: the first pixel of each pass, then the distance to the next one.
    static const int start[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static const int step[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    const size_t pixelBytes = static_cast<size_t>(PngChannels(png.colourType) * png.bitDepth / 8);
    Bytes raw;
    for (int pass = 0; pass < 7; pass++)
    {
        // A pass without columns must not emit even a filter byte. In a 3 x 3 image the second
        // pass starts at column 4 and is skipped; the third starts at row 4, so its row loop never
        // runs. The other five passes share the nine pixels over six rows.
        if (static_cast<std::uint32_t>(start[pass][0]) >= png.width)
            continue;
        for (std::uint32_t y = start[pass][1]; y < png.height; y += step[pass][1])
        {
            raw.push_back(0);
            for (std::uint32_t x = start[pass][0]; x < png.width; x += step[pass][0])
                raw.insert(raw.end(), png.rows[y].begin() + x * pixelBytes, png.rows[y].begin() + (x + 1) * pixelBytes);
        }
    }
    return raw;
}

} // namespace

Bytes PngFile::Build() const
{
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    PutBig32(header, width);
    PutBig32(header, height);
    header.push_back(static_cast<std::uint8_t>(bitDepth));
    header.push_back(static_cast<std::uint8_t>(colourType));
    header.push_back(0);
    header.push_back(0);
    header.push_back(static_cast<std::uint8_t>(interlace));
    PutChunk(file, "IHDR", header);
    // PNG requires the palette before the transparency and both before the image data. Entry alpha
    // is not written here; it has to be given through transparency.
    if (!palette.empty())
    {
        Bytes colours;
        for (const RwRGBA &entry : palette)
        {
            colours.push_back(entry.red);
            colours.push_back(entry.green);
            colours.push_back(entry.blue);
        }
        PutChunk(file, "PLTE", colours);
    }
    if (!transparency.empty())
        PutChunk(file, "tRNS", transparency);
    Bytes raw;
    if (interlace)
        raw = Adam7(*this);
    else
        for (const Bytes &row : rows)
        {
            raw.push_back(0);
            raw.insert(raw.end(), row.begin(), row.end());
        }
    // compressBound gives the largest possible packed size. compress2 replaces packedSize with the
    // real one, and the resize drops the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});
    return file;
}

std::vector<std::pair<std::string, Bytes>> PngChunks(const Bytes &file)
{
    std::vector<std::pair<std::string, Bytes>> chunks;
    if (file.size() < 8 || file[1] != 'P')
        return chunks;
    size_t at = 8;
    // A chunk takes 12 bytes beside its payload: length, type and CRC. The walk stops at a chunk
    // that would run past the end and returns those before it; CRCs are not checked.
    while (at + 12 <= file.size())
    {
        // The bytes are widened before shifting, since a byte promoted to signed int could be
        // shifted into the sign bit.
        const std::uint32_t length = (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) |
                                     (std::uint32_t{file[at + 2]} << 8) | file[at + 3];
        if (at + 12 + length > file.size())
            break;
        chunks.emplace_back(std::string(file.begin() + at + 4, file.begin() + at + 8),
                            Bytes(file.begin() + at + 8, file.begin() + at + 8 + length));
        at += 12 + length;
    }
    return chunks;
}

// --- TIFF ---

namespace
{

enum : std::uint16_t
{
    kShort = 3,
    kLong = 4,
};

// Splits the image into its strips or tiles.
std::vector<Bytes> TiffBlocks(const TiffImage &tiff)
{
    const size_t pixelBytes = tiff.samples;
    const size_t rowBytes = tiff.width * pixelBytes;
    std::vector<Bytes> blocks;
    if (tiff.tileWidth && tiff.tileLength)
    {
        for (std::uint32_t ty = 0; ty < tiff.height; ty += tiff.tileLength)
            for (std::uint32_t tx = 0; tx < tiff.width; tx += tiff.tileWidth)
            {
                // Edge tiles keep the full tile size, with zeros outside the image. A 20 x 18
                // image in 16 x 16 tiles gives four tiles, the second holding only 4 real columns.
                Bytes tile(static_cast<size_t>(tiff.tileWidth) * tiff.tileLength * pixelBytes, 0);
                for (std::uint32_t r = 0; r < tiff.tileLength && ty + r < tiff.height; r++)
                    for (std::uint32_t c = 0; c < tiff.tileWidth && tx + c < tiff.width; c++)
                        for (size_t s = 0; s < pixelBytes; s++)
                        {
                            const size_t from = (ty + r) * rowBytes + (tx + c) * pixelBytes + s;
                            // Missing pixels stay zero, so a short pixels array does not cause a
                            // read past its end.
                            if (from < tiff.pixels.size())
                                tile[(r * tiff.tileWidth + c) * pixelBytes + s] = tiff.pixels[from];
                        }
                blocks.push_back(tile);
            }
        return blocks;
    }
    const std::uint32_t rows = tiff.rowsPerStrip ? tiff.rowsPerStrip : tiff.height;
    for (std::uint32_t y = 0; y < tiff.height; y += rows)
    {
        // Both ends are clamped to the pixels present, so missing data gives short or empty
        // strips. A 4 x 5 grey image with two rows per strip gives 8, 8 and 4 bytes.
        const size_t from = std::min(tiff.pixels.size(), y * rowBytes);
        const size_t to = std::min(tiff.pixels.size(), std::min<size_t>(tiff.height, y + rows) * rowBytes);
        blocks.emplace_back(tiff.pixels.begin() + from, tiff.pixels.begin() + to);
    }
    return blocks;
}

} // namespace

Bytes TiffImage::Build() const
{
    const std::vector<Bytes> blocks = TiffBlocks(*this);
    // Little-endian mark, the number 42 and four zero bytes that are overwritten once the
    // directory's place is known.
    Bytes file = {'I', 'I', 42, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> offsets, counts;
    for (const Bytes &block : blocks)
    {
        offsets.push_back(static_cast<std::uint32_t>(file.size()));
        counts.push_back(static_cast<std::uint32_t>(block.size()));
        file.insert(file.end(), block.begin(), block.end());
        // TIFF offsets must be even. The padding byte is not included in the block's count.
        if (file.size() & 1)
            file.push_back(0);
    }
    const bool tiled = tileWidth && tileLength;
    // A map keeps the tags in ascending order, as TIFF requires, and holds one entry per tag,
    // which lets a later one replace an earlier one.
    std::map<std::uint16_t, TiffEntry> entries;
    auto add = [&entries](std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
        entries[tag] = TiffEntry{tag, type, std::move(values)};
    };
    add(256, kLong, {width});
    add(257, kLong, {height});
    // One value per sample: an RGBA image has four SHORTs, 8 bytes, too many for the entry itself.
    add(258, kShort, std::vector<std::uint32_t>(samples, bits));
    add(259, kShort, {1});
    add(262, kShort, {photometric});
    add(277, kShort, {samples});
    add(284, kShort, {planar});
    if (tiled)
    {
        add(322, kLong, {tileWidth});
        add(323, kLong, {tileLength});
        add(324, kLong, offsets);
        add(325, kLong, counts);
    }
    else
    {
        add(273, kLong, offsets);
        add(278, kLong, {rowsPerStrip ? rowsPerStrip : height});
        add(279, kLong, counts);
    }
    if (!colourMap.empty())
        add(320, kShort, std::vector<std::uint32_t>(colourMap.begin(), colourMap.end()));
    // Extra tags come after the built ones so that they win, and omissions come last, so a tag
    // named in both lists is left out.
    for (const TiffEntry &entry : extra)
        entries[entry.tag] = entry;
    for (std::uint16_t tag : omit)
        entries.erase(tag);

    // Values that do not fit in an entry go before the directory.
    std::map<std::uint16_t, std::uint32_t> placed;
    for (const auto &[tag, entry] : entries)
    {
        // An entry has room for 4 bytes: two SHORTs or one LONG stay inline, while three SHORTs, 6
        // bytes, are placed outside.
        const size_t size = entry.values.size() * (entry.type == kShort ? 2 : 4);
        if (size <= 4)
            continue;
        placed[tag] = static_cast<std::uint32_t>(file.size());
        for (std::uint32_t value : entry.values)
            entry.type == kShort ? Put16(file, value) : Put32(file, value);
        if (file.size() & 1)
            file.push_back(0);
    }
    // The directory can only be located after all blocks and outside values are written. Those are
    // padded to even lengths, so this offset is even too.
    const auto directory = static_cast<std::uint32_t>(file.size());
    file[4] = static_cast<std::uint8_t>(directory);
    file[5] = static_cast<std::uint8_t>(directory >> 8);
    file[6] = static_cast<std::uint8_t>(directory >> 16);
    file[7] = static_cast<std::uint8_t>(directory >> 24);
    Put16(file, static_cast<std::uint32_t>(entries.size()));
    for (const auto &[tag, entry] : entries)
    {
        Put16(file, tag);
        Put16(file, entry.type);
        // The count is in values, not bytes, whether they are inline or placed elsewhere.
        Put32(file, static_cast<std::uint32_t>(entry.values.size()));
        if (placed.count(tag))
        {
            Put32(file, placed[tag]);
            continue;
        }
        Bytes inline_;
        for (std::uint32_t value : entry.values)
            entry.type == kShort ? Put16(inline_, value) : Put32(inline_, value);
        // Short values sit at the front of the field with zeros behind: the SHORT 8 becomes 08 00
        // 00 00.
        inline_.resize(4, 0);
        file.insert(file.end(), inline_.begin(), inline_.end());
    }
    // A zero offset to the next directory ends the chain, so the file holds one image.
    Put32(file, 0);
    return file;
}

// --- Images ---

RwRGBA PixelColour(const RwImage *image, int x, int y)
{
    // Rows are found by the stride, since they may be wider than their pixels.
    const RwUInt8 *row = image->cpPixels + static_cast<size_t>(y) * static_cast<size_t>(image->stride);
    if (image->depth == 32)
        return reinterpret_cast<const RwRGBA *>(row)[x];
    return image->palette[row[x]];
}

std::uint8_t PixelIndex(const RwImage *image, int x, int y)
{
    return image->cpPixels[static_cast<size_t>(y) * static_cast<size_t>(image->stride) + static_cast<size_t>(x)];
}

bool Same(const RwRGBA &a, const RwRGBA &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::string Text(const RwRGBA &c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ", " +
           std::to_string(c.alpha) + ")";
}

Bytes Cut(Bytes bytes, size_t size)
{
    // A size beyond the current length would extend the file with zeros instead of cutting it.
    bytes.resize(size);
    return bytes;
}

// --- Fuzz seeds ---

namespace
{

// Test bytes that climb by step and wrap at 256: with step 3, index 86 gives 258, stored as 2.
Bytes Ramp(size_t count, int step)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; i++)
        bytes[i] = static_cast<std::uint8_t>(i * static_cast<size_t>(step));
    return bytes;
}

// Opaque colours that differ in each channel; entry 1 is (40, 225, 7). Larger indices wrap, so 256
// entries are possible.
std::vector<RwRGBA> Colours(int count)
{
    std::vector<RwRGBA> colours;
    for (int i = 0; i < count; i++)
        colours.push_back(RwRGBA{static_cast<RwUInt8>(i * 40), static_cast<RwUInt8>(255 - i * 30),
                                 static_cast<RwUInt8>(i * 7), 255});
    return colours;
}

std::vector<std::pair<std::string, Bytes>> BmpSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    // Ten 1-bit pixels take two bytes per row, with only the top two bits of the second in use.
    BmpFile one{40, 10, 2, 1, 0, 0, Colours(2), BmpRows({{0xA5, 0xC0}, {0x5A, 0x40}})};
    seeds.emplace_back("bits1", one.Build());
    BmpFile four{40, 3, 2, 4, 0, 0, Colours(16), BmpRows({{0x12, 0x30}, {0xFE, 0xD0}})};
    seeds.emplace_back("bits4", four.Build());
    BmpFile os2{12, 3, 2, 8, 0, 0, Colours(256), BmpRows({{0, 1, 2}, {3, 2, 1}})};
    seeds.emplace_back("os2_bits8", os2.Build());
    BmpFile sixteen{40, 3, 1, 16, 0, 0, {}, BmpRows({{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}})};
    seeds.emplace_back("bits16", sixteen.Build());
    BmpFile fifteen{40, 2, 1, 15, 0, 0, {}, BmpRows({{0x00, 0x7C, 0xE0, 0x03}})};
    seeds.emplace_back("bits15", fifteen.Build());
    BmpFile rgb{40, 3, 2, 24, 0, 0, {}, BmpRows({Ramp(9, 20), Ramp(9, 7)})};
    seeds.emplace_back("bits24", rgb.Build());
    BmpFile topDown{40, 2, -2, 32, 3, 0, {}, BmpRows({Ramp(8, 30), Ramp(8, 11)})};
    seeds.emplace_back("bits32_topdown", topDown.Build());
    // Three pixels of index 1, then three literal indices 1, 2, 3 with a padding byte, fill the
    // first row of six. After the end-of-line code come two pixels of index 3 and the
    // end-of-bitmap code, so the seed also covers rows left incomplete.
    BmpFile rle{40, 6, 3, 8, 1, 4, Colours(4),
                {0x03, 0x01, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00, 0x01}};
    seeds.emplace_back("rle8", rle.Build());
    return seeds;
}

std::vector<std::pair<std::string, Bytes>> PngSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("grey8", PngFile{3, 2, 8, 0, 0, {}, {}, {Ramp(3, 60), Ramp(3, 17)}}.Build());
    seeds.emplace_back("grey1", PngFile{10, 1, 1, 0, 0, {}, {}, {{0xA5, 0x80}}}.Build());
    seeds.emplace_back("rgb16", PngFile{2, 2, 16, 2, 0, {}, {}, {Ramp(12, 21), Ramp(12, 9)}}.Build());
    // Five 2-bit pixels: 0x1B holds indices 0, 1, 2, 3 and the top of 0x40 holds 1. The
    // transparency covers two of the four colours; PNG treats the rest as opaque.
    seeds.emplace_back("palette2_trns",
                       PngFile{5, 1, 2, 3, 0, Colours(4), {0, 128}, {{0x1B, 0x40}}}.Build());
    seeds.emplace_back("grey_alpha", PngFile{2, 1, 8, 4, 0, {}, {}, {{10, 200, 90, 30}}}.Build());
    seeds.emplace_back("rgba8_adam7", PngFile{3, 3, 8, 6, 1, {}, {}, {Ramp(12, 5), Ramp(12, 9), Ramp(12, 13)}}.Build());
    return seeds;
}

std::vector<std::pair<std::string, Bytes>> TiffSeeds()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    TiffImage grey;
    grey.width = 4;
    grey.height = 5;
    grey.pixels = Ramp(20, 12);
    grey.rowsPerStrip = 2;
    seeds.emplace_back("grey_strips", grey.Build());
    // The copy keeps the size, pixels and strips, so the two seeds differ only in photometric and
    // colour map.
    TiffImage palette = grey;
    palette.photometric = 3;
    palette.colourMap.resize(768);
    for (size_t i = 0; i < 768; i++)
        palette.colourMap[i] = static_cast<std::uint16_t>((i * 97) & 0xFFFF);
    seeds.emplace_back("palette", palette.Build());
    TiffImage rgba;
    rgba.width = 3;
    rgba.height = 2;
    rgba.samples = 4;
    rgba.photometric = 2;
    rgba.pixels = Ramp(24, 10);
    seeds.emplace_back("rgba_strip", rgba.Build());
    TiffImage tiles;
    tiles.width = 20;
    tiles.height = 18;
    // One byte for each of 20 x 18 pixels. Neither side is a multiple of 16, so the right and
    // bottom tiles need padding; the RGB variant needs three times as many bytes, 1080.
    tiles.pixels = Ramp(360, 3);
    tiles.tileWidth = 16;
    tiles.tileLength = 16;
    seeds.emplace_back("grey_tiles", tiles.Build());
    TiffImage rgbTiles = tiles;
    rgbTiles.samples = 3;
    rgbTiles.photometric = 2;
    rgbTiles.pixels = Ramp(1080, 7);
    seeds.emplace_back("rgb_tiles", rgbTiles.Build());
    return seeds;
}

} // namespace

// The name must match exactly in lower case; an unknown one gives an empty list, not an error.
std::vector<std::pair<std::string, Bytes>> FixtureSeeds(const std::string &format)
{
    if (format == "bmp")
        return BmpSeeds();
    if (format == "png")
        return PngSeeds();
    if (format == "tif")
        return TiffSeeds();
    return {};
}

} // namespace ostelin::test
