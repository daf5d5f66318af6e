/* Decoders of the DXT1, DXT3 and DXT5 block formats into 32-bit RGBA
 * texels, used when the device cannot hold a compressed texture itself.
 *
 * A block covers 4 x 4 texels. Its colour part holds two R5G6B5 endpoints
 * widened by shifting only (no replication of the high bits, so 31 becomes
 * 248) and sixteen 2-bit indices; c0 > c1 selects four colours, otherwise
 * three and a transparent fourth. DXT3 adds explicit 4-bit alphas, DXT5 two
 * alpha endpoints with 3-bit indices into an interpolated table. Every
 * interpolation truncates. Only whole blocks are decoded: texels of a level
 * narrower or lower than a multiple of 4 stay as they were. DXT2 and DXT4
 * data go through the DXT3 and DXT5 decoders with their premultiplied alpha
 * left as it is. */
#include "d3d8dxttex.h"

namespace
{

struct Colour
{
    RwUInt8 r, g, b, a;
};

RwUInt16 ReadLE16(const RwUInt8 *bytes)
{
    return static_cast<RwUInt16>(bytes[0] | (bytes[1] << 8));
}

Colour Widen565(RwUInt16 c)
{
    return Colour{static_cast<RwUInt8>(((c >> 11) & 0x1F) << 3), static_cast<RwUInt8>(((c >> 5) & 0x3F) << 2),
                  static_cast<RwUInt8>((c & 0x1F) << 3), 255};
}

RwUInt8 Mix(RwUInt32 a, RwUInt32 wa, RwUInt32 b, RwUInt32 wb, RwUInt32 divisor)
{
    return static_cast<RwUInt8>((wa * a + wb * b) / divisor);
}

/* The four colours of a colour block; TRUE when it is in three-colour mode. colour3 is what
 * the fourth colour is in that mode. */
bool BlockColours(const RwUInt8 *block, Colour colours[4], Colour colour3)
{
    const RwUInt16 c0 = ReadLE16(block);
    const RwUInt16 c1 = ReadLE16(block + 2);
    colours[0] = Widen565(c0);
    colours[1] = Widen565(c1);
    const Colour &a = colours[0];
    const Colour &b = colours[1];
    if (c0 > c1)
    {
        colours[2] = Colour{Mix(a.r, 2, b.r, 1, 3), Mix(a.g, 2, b.g, 1, 3), Mix(a.b, 2, b.b, 1, 3), 255};
        colours[3] = Colour{Mix(a.r, 1, b.r, 2, 3), Mix(a.g, 1, b.g, 2, 3), Mix(a.b, 1, b.b, 2, 3), 255};
        return false;
    }
    colours[2] = Colour{Mix(a.r, 1, b.r, 1, 2), Mix(a.g, 1, b.g, 1, 2), Mix(a.b, 1, b.b, 1, 2), 255};
    colours[3] = colour3;
    return true;
}

/* Writes the block's texels at (x0, y0) of a width-texel-wide image; TRUE when index 3 occurred. */
bool DecodeColourBlock(const RwUInt8 *block, const Colour colours[4], RwUInt8 *texels, RwInt32 width,
                       RwInt32 x0, RwInt32 y0)
{
    bool usedIndex3 = false;
    for (RwInt32 y = 0; y < 4; y++)
    {
        const RwUInt8 indices = block[4 + y];
        RwUInt8 *row = texels + (static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
        for (RwInt32 x = 0; x < 4; x++)
        {
            const RwUInt32 index = (indices >> (2 * x)) & 3;
            usedIndex3 |= index == 3;
            const Colour &c = colours[index];
            row[4 * x + 0] = c.r;
            row[4 * x + 1] = c.g;
            row[4 * x + 2] = c.b;
            row[4 * x + 3] = c.a;
        }
    }
    return usedIndex3;
}

void DecodeAlphaExplicit(const RwUInt8 *block, RwUInt8 *texels, RwInt32 width, RwInt32 x0, RwInt32 y0)
{
    for (RwInt32 y = 0; y < 4; y++)
    {
        const RwUInt16 word = ReadLE16(block + 2 * y);
        RwUInt8 *row = texels + (static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4;
        for (RwInt32 x = 0; x < 4; x++)
            row[4 * x + 3] = static_cast<RwUInt8>(((word >> (4 * x)) & 0xF) * 17);
    }
}

void DecodeAlpha3BitLinear(const RwUInt8 *block, RwUInt8 *texels, RwInt32 width, RwInt32 x0, RwInt32 y0)
{
    const RwUInt32 a0 = block[0];
    const RwUInt32 a1 = block[1];
    RwUInt8 table[8];
    table[0] = static_cast<RwUInt8>(a0);
    table[1] = static_cast<RwUInt8>(a1);
    if (a0 > a1)
    {
        for (RwUInt32 i = 1; i < 7; i++)
            table[i + 1] = Mix(a0, 7 - i, a1, i, 7);
    }
    else
    {
        for (RwUInt32 i = 1; i < 5; i++)
            table[i + 1] = Mix(a0, 5 - i, a1, i, 5);
        table[6] = 0;
        table[7] = 255;
    }
    /* Two 24-bit groups of eight 3-bit indices: texels 0-7, then 8-15. */
    const RwUInt32 groups[2] = {
        static_cast<RwUInt32>(block[2]) | (static_cast<RwUInt32>(block[3]) << 8) | (static_cast<RwUInt32>(block[4]) << 16),
        static_cast<RwUInt32>(block[5]) | (static_cast<RwUInt32>(block[6]) << 8) | (static_cast<RwUInt32>(block[7]) << 16),
    };
    for (RwInt32 k = 0; k < 16; k++)
    {
        const RwUInt32 index = (groups[k / 8] >> (3 * (k % 8))) & 7;
        const RwInt32 x = k % 4;
        const RwInt32 y = k / 4;
        texels[(static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + static_cast<size_t>(x0 + x)) * 4 + 3] =
            table[index];
    }
}

/* DXT3 and DXT5: colour block at offset 8, then the alpha block over it. */
template <typename AlphaDecoder>
void DecompressWithAlpha(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source,
                         AlphaDecoder decodeAlpha)
{
    const RwInt32 blocksWide = width / 4;
    const RwInt32 blocksHigh = height / 4;
    const Colour transparentCyan{0, 255, 255, 0};
    for (RwInt32 by = 0; by < blocksHigh; by++)
        for (RwInt32 bx = 0; bx < blocksWide; bx++)
        {
            const RwUInt8 *block = source + (static_cast<size_t>(by) * static_cast<size_t>(blocksWide) +
                                             static_cast<size_t>(bx)) * 16;
            Colour colours[4];
            BlockColours(block + 8, colours, transparentCyan);
            DecodeColourBlock(block + 8, colours, destination, width, 4 * bx, 4 * by);
            decodeAlpha(block, destination, width, 4 * bx, 4 * by);
        }
}

} // namespace

RwBool _rwD3D8DecompressDXT1(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source)
{
    RWFUNCTION();
    RWASSERTRET(destination || width < 4 || height < 4, FALSE);
    RWASSERTRET(source || width < 4 || height < 4, FALSE);
    const RwInt32 blocksWide = width / 4;
    const RwInt32 blocksHigh = height / 4;
    const Colour transparentBlack{0, 0, 0, 0};
    bool transparent = false;
    for (RwInt32 by = 0; by < blocksHigh; by++)
        for (RwInt32 bx = 0; bx < blocksWide; bx++)
        {
            const RwUInt8 *block = source + (static_cast<size_t>(by) * static_cast<size_t>(blocksWide) +
                                             static_cast<size_t>(bx)) * 8;
            Colour colours[4];
            const bool threeColours = BlockColours(block, colours, transparentBlack);
            const bool usedIndex3 = DecodeColourBlock(block, colours, destination, width, 4 * bx, 4 * by);
            transparent |= threeColours && usedIndex3;
        }
    return transparent ? TRUE : FALSE;
}

void _rwD3D8DecompressDXT3(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source)
{
    RWFUNCTION();
    RWASSERTRET(destination || width < 4 || height < 4);
    RWASSERTRET(source || width < 4 || height < 4);
    DecompressWithAlpha(width, height, destination, source, DecodeAlphaExplicit);
}

void _rwD3D8DecompressDXT5(RwInt32 width, RwInt32 height, RwUInt8 *destination, const RwUInt8 *source)
{
    RWFUNCTION();
    RWASSERTRET(destination || width < 4 || height < 4);
    RWASSERTRET(source || width < 4 || height < 4);
    DecompressWithAlpha(width, height, destination, source, DecodeAlpha3BitLinear);
}

RwUInt32 _rwD3D8DXTLevelSize(RwUInt32 fourCC, RwInt32 width, RwInt32 height)
{
    const RwUInt32 blocksWide = width / 4 > 1 ? static_cast<RwUInt32>(width / 4) : 1u;
    const RwUInt32 blocksHigh = height / 4 > 1 ? static_cast<RwUInt32>(height / 4) : 1u;
    return blocksWide * blocksHigh * (fourCC == D3DFMT_DXT1 ? 8u : 16u);
}
