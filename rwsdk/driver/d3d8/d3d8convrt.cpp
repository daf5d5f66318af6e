/* Pixel-format conversion between images and Direct3D 8 rasters.
 *
 * Colours widen by shifting only (a 5-bit 31 becomes 248): the inverse of a
 * packing gives back exactly the colours the packing can hold. Images go into
 * rasters in the raster's own pixel format (its texture was made in that
 * format), through a 16- or 256-entry lookup for palettised images, through
 * the palette quantiser for a 32-bit image into a palettised raster. Image
 * palette indices are bytes, so every lookup has 256 entries and an index
 * beyond a 4-bit palette reads a zero entry instead of past the palette.
 *
 * A conversion that cannot be made (a depth or format with no converter, a
 * lock that fails, a quantised image that cannot be had) records its error
 * and returns FALSE, so that callers never go on with an unwritten image or
 * raster. Every copy is bounded by both sizes. */
#include "d3d8convrt.h"

#include <bit>
#include <cstring>

#include "d3d8devglobals.h"
#include "d3d8fmtcheck.h"
#include "d3d8raster.h"
#include "palquant.h"

namespace
{

// The value sits in the low bits of the word, and the formats narrower than 32 bits leave the bits
// above it zero, so WriteTexel can store just the low bytes.
typedef RwUInt32 (*ColourToValue)(const RwRGBA &c);

// Alpha keeps only its top bit, so 128 and above count as opaque. Opaque pure red packs as 0x8000
// | 0x7C00 = 0xFC00.
RwUInt32 rwD3D8ConvR8G8B8A8ToA1R5G5B5(const RwRGBA &c)
{
    return ((c.alpha & 0x80u) << 8) | ((c.red & 0xF8u) << 7) | ((c.green & 0xF8u) << 2) | (c.blue >> 3);
}
RwUInt32 rwD3D8ConvR8G8B8A8ToR5G6B5(const RwRGBA &c)
{
    return ((c.red & 0xF8u) << 8) | ((c.green & 0xFCu) << 3) | (c.blue >> 3);
}
// Red, green, blue and alpha each keep their high nibble. Green's already lies in bits 4 to 7, so
// it is masked in place and not shifted.
RwUInt32 rwD3D8ConvR8G8B8A8ToA4R4G4B4(const RwRGBA &c)
{
    return ((c.alpha >> 4u) << 12) | ((c.red >> 4u) << 8) | (c.green & 0xF0u) | (c.blue >> 4);
}
// The weights add up to 100, so white stays 255 and the sum never leaves a byte. The format has no
// alpha channel, so alpha is folded into the brightness: white at alpha 128 becomes 255 * 128 /
// 255 = 128, and a fully transparent pixel becomes black.
RwUInt32 rwD3D8ConvR8G8B8A8ToL8(const RwRGBA &c)
{
    const RwUInt32 luminance = (30u * c.red + 59u * c.green + 11u * c.blue) / 100u;
    return luminance * c.alpha / 255u;
}
RwUInt32 rwD3D8ConvR8G8B8A8ToA8R8G8B8(const RwRGBA &c)
{
    return (static_cast<RwUInt32>(c.alpha) << 24) | (static_cast<RwUInt32>(c.red) << 16) |
           (static_cast<RwUInt32>(c.green) << 8) | c.blue;
}
// The source alpha is dropped and the unused top byte is written as 255, so the stored texel reads
// as opaque even when taken as an 8888 value.
RwUInt32 rwD3D8ConvR8G8B8A8ToX8R8G8B8(const RwRGBA &c)
{
    return 0xFF000000u | (static_cast<RwUInt32>(c.red) << 16) | (static_cast<RwUInt32>(c.green) << 8) | c.blue;
}
RwUInt32 rwD3D8ConvR8G8B8A8ToR5G5B5(const RwRGBA &c)
{
    return ((c.red & 0xF8u) << 7) | ((c.green & 0xF8u) << 2) | (c.blue >> 3);
}

RwRGBA Colour(RwUInt32 r, RwUInt32 g, RwUInt32 b, RwUInt32 a)
{
    return RwRGBA{static_cast<RwUInt8>(r), static_cast<RwUInt8>(g), static_cast<RwUInt8>(b), static_cast<RwUInt8>(a)};
}

// 0xFC00 gives red 248, green 0, blue 0 and alpha 255. The single alpha bit widens to 0 or 255 and
// nothing between.
RwRGBA rwD3D8ConvA1R5G5B5ToR8G8B8A8(RwUInt32 p)
{
    return Colour((p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3, (p & 0x8000) ? 255 : 0);
}
RwRGBA rwD3D8ConvR5G6B5ToR8G8B8A8(RwUInt32 p)
{
    return Colour((p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3, 255);
}
// Colour nibbles widen by shifting, but a full alpha nibble is special: a shift alone would turn
// 15 into 240 and make opaque texels slightly transparent. So 15 gives 255, while 14 gives 224.
RwRGBA rwD3D8ConvA4R4G4B4ToR8G8B8A8(RwUInt32 p)
{
    return Colour((p >> 4) & 0xF0, p & 0xF0, (p & 0xF) << 4, ((p & 0xF000) == 0xF000) ? 255 : ((p >> 8) & 0xF0));
}
RwRGBA rwD3D8ConvL8ToR8G8B8A8(RwUInt32 p)
{
    return Colour(p & 0xFF, p & 0xFF, p & 0xFF, 255);
}
RwRGBA rwD3D8ConvA8R8G8B8ToR8G8B8A8(RwUInt32 p)
{
    return Colour((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
}
RwRGBA rwD3D8ConvX8R8G8B8ToR8G8B8A8(RwUInt32 p)
{
    return Colour((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, 255);
}
RwRGBA rwD3D8ConvR5G5B5ToR8G8B8A8(RwUInt32 p)
{
    return Colour((p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3, 255);
}

/* The colour-to-value converter of a pixel format (the default format is 8888); null for
 * depth and unknown formats. */
ColourToValue rwD3D8SelectConvertFn(RwInt32 format)
{
    // The mask drops the palette, mipmap and type bits, so a palettised 8888 format selects the
    // same converter as a plain one.
    switch (format & rwRASTERFORMATPIXELFORMATMASK)
    {
    case rwRASTERFORMATDEFAULT:
    case rwRASTERFORMAT8888:
        return rwD3D8ConvR8G8B8A8ToA8R8G8B8;
    case rwRASTERFORMAT1555:
        return rwD3D8ConvR8G8B8A8ToA1R5G5B5;
    case rwRASTERFORMAT565:
        return rwD3D8ConvR8G8B8A8ToR5G6B5;
    case rwRASTERFORMAT4444:
        return rwD3D8ConvR8G8B8A8ToA4R4G4B4;
    case rwRASTERFORMATLUM8:
        return rwD3D8ConvR8G8B8A8ToL8;
    case rwRASTERFORMAT888:
        return rwD3D8ConvR8G8B8A8ToX8R8G8B8;
    case rwRASTERFORMAT555:
        return rwD3D8ConvR8G8B8A8ToR5G5B5;
    default:
        return nullptr;
    }
}

/* The value-to-colour converter of a pixel format and its texel size in bytes. */
RwRGBA (*SelectInverseFn(RwInt32 format, RwInt32 &bytes))(RwUInt32)
{
    switch (format & rwRASTERFORMATPIXELFORMATMASK)
    {
    case rwRASTERFORMATDEFAULT:
    case rwRASTERFORMAT8888:
        bytes = 4;
        return rwD3D8ConvA8R8G8B8ToR8G8B8A8;
    case rwRASTERFORMAT888:
        bytes = 4;
        return rwD3D8ConvX8R8G8B8ToR8G8B8A8;
    case rwRASTERFORMAT1555:
        bytes = 2;
        return rwD3D8ConvA1R5G5B5ToR8G8B8A8;
    case rwRASTERFORMAT565:
        bytes = 2;
        return rwD3D8ConvR5G6B5ToR8G8B8A8;
    case rwRASTERFORMAT4444:
        bytes = 2;
        return rwD3D8ConvA4R4G4B4ToR8G8B8A8;
    case rwRASTERFORMAT555:
        bytes = 2;
        return rwD3D8ConvR5G5B5ToR8G8B8A8;
    case rwRASTERFORMATLUM8:
        bytes = 1;
        return rwD3D8ConvL8ToR8G8B8A8;
    default:
        // A size of zero goes with the null converter. Callers must test for it before ReadTexel,
        // which treats every size other than 1 and 2 as four bytes.
        bytes = 0;
        return nullptr;
    }
}

// Texels are copied out with memcpy because the pointer is a plain byte address that need not be
// aligned for a 16-bit or 32-bit load.
RwUInt32 ReadTexel(const RwUInt8 *texel, RwInt32 bytes)
{
    if (bytes == 1)
        return *texel;
    if (bytes == 2)
    {
        RwUInt16 value;
        std::memcpy(&value, texel, 2);
        return value;
    }
    RwUInt32 value;
    std::memcpy(&value, texel, 4);
    return value;
}

// Only the low bytes of the value are stored. Sizes other than 1 and 2 write four bytes, so the
// size given must match the raster's real texel size or neighbouring texels are overwritten.
void WriteTexel(RwUInt8 *texel, RwUInt32 value, RwInt32 bytes)
{
    if (bytes == 1)
        *texel = static_cast<RwUInt8>(value);
    else if (bytes == 2)
    {
        const RwUInt16 low = static_cast<RwUInt16>(value);
        std::memcpy(texel, &low, 2);
    }
    else
        std::memcpy(texel, &value, 4);
}

RwInt32 MinOf(RwInt32 a, RwInt32 b)
{
    return a < b ? a : b;
}

// The palette must be present as well as the depth: an 8-bit image without one is not accepted
// here, and the set functions then end in their format error where BuildLookup would read a null
// palette.
bool PalettisedImage(const RwImage *image)
{
    return (image->depth == 4 || image->depth == 8) && image->palette;
}

/* Builds the 256-entry lookup of an image palette through a converter (entries beyond a
 * 4-bit palette are zero). */
void BuildLookup(RwUInt32 *lookup, const RwImage *image, ColourToValue convert)
{
    const RwInt32 entries = 1 << image->depth;
    for (RwInt32 i = 0; i < 256; i++)
        lookup[i] = i < entries ? convert(image->palette[i]) : 0u;
}

/* Writes width x height texels of `bytes` bytes each, the value of each coming from the image
 * through the lookup (palettised images) or the converter (32-bit images). */
void FillRaster(RwRaster *raster, const RwImage *image, const RwUInt32 *lookup, ColourToValue convert, RwInt32 bytes)
{
    // Taking the smaller of both sizes keeps reads inside the image and writes inside the raster.
    // Texels outside the common area are left as they were.
    const RwInt32 width = MinOf(raster->width, image->width);
    const RwInt32 height = MinOf(raster->height, image->height);
    for (RwInt32 y = 0; y < height; y++)
    {
        const RwUInt8 *src = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
        RwUInt8 *dst = raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride;
        for (RwInt32 x = 0; x < width; x++, dst += bytes)
        {
            RwUInt32 value;
            // A lookup, when given, wins and the converter is never called, so callers with
            // palettised images pass null for it. Without a lookup the image must have four bytes
            // a pixel and the converter must not be null.
            if (lookup)
                value = lookup[src[x]];
            else
            {
                RwRGBA colour;
                std::memcpy(&colour, src + static_cast<ptrdiff_t>(x) * 4, 4);
                value = convert(colour);
            }
            WriteTexel(dst, value, bytes);
        }
    }
}

// A sub-raster that gains alpha also marks its parent, whose texels it shares. The reverse is not
// done: clearing a sub-raster's flag leaves the parent's alone, since other areas of the parent
// may still have alpha.
void SetAlpha(RwRaster *raster, RwUInt8 alpha)
{
    RASTEREXTFROMRASTER(raster)->alpha = alpha;
    if (alpha && raster->parent && raster->parent != raster)
        RASTEREXTFROMRASTER(raster->parent)->alpha = 1;
}

RwBool Raster16SetFromImage(RwRaster *raster, const RwImage *image, RwInt32 format)
{
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    if (image->depth == 32)
    {
        // The four formats are listed explicitly because the selector also returns converters for
        // 32-bit and 8-bit formats, whose values do not fit a 2-byte texel layout. For these four
        // it never returns null.
        if (pixelFormat == rwRASTERFORMAT1555 || pixelFormat == rwRASTERFORMAT565 ||
            pixelFormat == rwRASTERFORMAT4444 || pixelFormat == rwRASTERFORMAT555)
        {
            FillRaster(raster, image, nullptr, rwD3D8SelectConvertFn(pixelFormat), 2);
            return TRUE;
        }
    }
    else if (PalettisedImage(image))
    {
        ColourToValue convert = rwD3D8SelectConvertFn(pixelFormat);
        // The selector answers the default format with the 8888 converter and not with null, so
        // the null test alone would let it through.
        if (convert && pixelFormat != rwRASTERFORMATDEFAULT)
        {
            RwUInt32 lookup[256];
            BuildLookup(lookup, image, convert);
            FillRaster(raster, image, lookup, nullptr, 2);
            return TRUE;
        }
    }
    RWERROR(E_RW_INVRASTERFORMAT);
    return FALSE;
}

/* FillRaster for a 32-bit image into 32-bit texels with a converter known at compile time, so
 * that it is inlined into the row loop. */
/* A pixel's red, green, blue, alpha bytes read as one little-endian word, as the 32-bit formats
 * hold it (alpha, red, green, blue from the top): red and blue change places. Word arithmetic
 * lets the compiler convert whole rows at once. */
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
// Bytes 11 22 33 44 (hex; red, green, blue, alpha) read as 0x44332211. The mask keeps 0x44002200,
// then blue 33 drops to the bottom and red 11 rises to bits 16 to 23, giving 0x44112233. Applying
// it again gives the first word back, which Image32GetFromRaster relies on for reading.
inline RwUInt32 WordA8R8G8B8(RwUInt32 rgba)
{
    return (rgba & 0xFF00FF00u) | ((rgba >> 16) & 0xFFu) | ((rgba & 0xFFu) << 16);
}
inline RwUInt32 WordX8R8G8B8(RwUInt32 rgba) { return WordA8R8G8B8(rgba) | 0xFF000000u; }

// The converter works on whole words, so it cannot be swapped for one taking an RwRGBA. Both image
// and raster must have four bytes a pixel, which Raster24_32SetFromImage checks before coming
// here.
template <RwUInt32 (*Convert)(RwUInt32)> void FillRaster32(RwRaster *raster, const RwImage *image)
{
    const RwInt32 width = MinOf(raster->width, image->width);
    const RwInt32 height = MinOf(raster->height, image->height);
    for (RwInt32 y = 0; y < height; y++)
    {
        const RwUInt8 *src = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
        RwUInt8 *dst = raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride;
        for (RwInt32 x = 0; x < width; x++)
        {
            RwUInt32 word;
            std::memcpy(&word, src + static_cast<ptrdiff_t>(x) * 4, 4);
            const RwUInt32 value = Convert(word);
            std::memcpy(dst + static_cast<ptrdiff_t>(x) * 4, &value, 4);
        }
    }
}

RwBool Raster24_32SetFromImage(RwRaster *raster, const RwImage *image, RwInt32 format)
{
    const RwInt32 pixelFormat = format & rwRASTERFORMATPIXELFORMATMASK;
    // Everything unsupported is turned away before the first write. The default format is refused
    // too, although the selector has a converter for it; a raster must name 888 or 8888 to be
    // filled here.
    if ((pixelFormat != rwRASTERFORMAT888 && pixelFormat != rwRASTERFORMAT8888) ||
        !(image->depth == 32 || PalettisedImage(image)))
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    ColourToValue convert = rwD3D8SelectConvertFn(pixelFormat);
    if (image->depth == 32 && pixelFormat == rwRASTERFORMAT888)
        FillRaster32<WordX8R8G8B8>(raster, image);
    else if (image->depth == 32)
        FillRaster32<WordA8R8G8B8>(raster, image);
    else
    {
        RwUInt32 lookup[256];
        BuildLookup(lookup, image, convert);
        FillRaster(raster, image, lookup, nullptr, 4);
    }
    return TRUE;
}

/* Copies the index rows of a palettised image into a palettised raster, and its palette when
 * level 0 is being written. */
void CopyIndices(RwRaster *raster, const RwImage *image)
{
    const RwInt32 width = MinOf(raster->width, image->width);
    const RwInt32 height = MinOf(raster->height, image->height);
    // One block copy is right only when neither side has padding: both strides equal the raster
    // width and the image is at least that wide. With a width of 60 and a stride of 64, for
    // instance, rows are copied one by one so that the 4 padding bytes are neither counted as
    // pixels nor overwritten.
    if (image->stride == raster->stride && raster->stride == raster->width && width == raster->width)
        std::memcpy(raster->cpPixels, image->cpPixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    else
    {
        for (RwInt32 y = 0; y < height; y++)
            std::memcpy(raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride,
                        image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride, static_cast<size_t>(width));
    }
    // The palette belongs to the whole raster, not to one level, so writing a smaller mip level
    // must not replace it. The size follows the image's depth: 16 entries (64 bytes) for a 4-bit
    // image, 256 entries (1024 bytes) for an 8-bit one.
    if (RASTEREXTFROMRASTER(raster)->lockedMipLevel == 0 && raster->palette)
        std::memcpy(raster->palette, image->palette, sizeof(RwRGBA) * (static_cast<size_t>(1) << image->depth));
}

/* Quantises a 32-bit image into the raster's palette depth and fills the raster from it. */
RwBool PalettizeImage(RwRaster *raster, const RwImage *image, RwInt32 format)
{
    RWASSERT(32 == RwImageGetDepth(image));
    const RwInt32 depth = raster->depth;
    RWASSERT((4 == depth) | (8 == depth));
    // The temporary image has the raster's size and depth. Each failing step below frees it and
    // sets the pointer to null, so later steps are skipped and a single test covers every way of
    // failing.
    RwImage *palImage = RwImageCreate(raster->width, raster->height, depth);
    if (palImage && !RwImageAllocatePixels(palImage))
    {
        RwImageDestroy(palImage);
        palImage = nullptr;
    }
    rwPalQuantState quantiser = {};
    if (palImage && !_rwPalQuantInit(&quantiser))
    {
        RwImageDestroy(palImage);
        palImage = nullptr;
    }
    RWASSERTRET(palImage, FALSE);

    // The order is fixed: the image's colours go in first, the palette of 16 or 256 entries is
    // resolved from them, and only then can pixels be matched to entries. The quantiser is ended
    // once the indices are written, because nothing after this uses it.
    _rwPalQuantAddImage(&quantiser, image, 1.0f);
    _rwPalQuantResolvePalette(palImage->palette, 1 << depth, &quantiser);
    _rwPalQuantMatchImage(palImage->cpPixels, palImage->stride, depth, FALSE, &quantiser, image);
    _rwPalQuantTerm(&quantiser);

    _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    // The caller set the alpha flag from the raster's format alone. Only now are the palette
    // entries in use known, and rwD3D8ImageFindFormat answers 888 when no pixel refers to an entry
    // with alpha below 255.
    if (ext->alpha && (rwD3D8ImageFindFormat(palImage) & rwRASTERFORMATPIXELFORMATMASK) == rwRASTERFORMAT888)
    {
        /* No colour in use has alpha: the palette's entries need none either. */
        if ((format & rwRASTERFORMATPIXELFORMATMASK) == rwRASTERFORMAT8888)
            raster->cFormat = static_cast<RwUInt8>(((format & ~rwRASTERFORMATPIXELFORMATMASK) | rwRASTERFORMAT888) >> 8);
        // Only this raster's flag is cleared; a parent already marked by SetAlpha stays marked.
        ext->alpha = 0;
    }
    // Indices and palette are both copied out, so the temporary image can be destroyed straight
    // after.
    CopyIndices(raster, palImage);
    RwImageDestroy(palImage);
    return TRUE;
}

RwBool RasterPalettizedSetFromImage(RwRaster *raster, const RwImage *image, RwInt32 format)
{
    RWASSERTRET(raster, FALSE);
    RWASSERTRET(image, FALSE);
    // Luminance rasters arrive here because they share the 8-bit depth, but their bytes are
    // brightness and not indices. Images are therefore converted pixel by pixel, and a palettised
    // image is resolved through its palette instead of having its indices copied.
    if ((format & rwRASTERFORMATPIXELFORMATMASK) == rwRASTERFORMATLUM8)
    {
        if (image->depth == 32)
        {
            FillRaster(raster, image, nullptr, rwD3D8ConvR8G8B8A8ToL8, 1);
            return TRUE;
        }
        if (PalettisedImage(image))
        {
            RwUInt32 lookup[256];
            BuildLookup(lookup, image, rwD3D8ConvR8G8B8A8ToL8);
            FillRaster(raster, image, lookup, nullptr, 1);
            return TRUE;
        }
    }
    else if (format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4))
    {
        // An image that already has indices and a palette keeps both as they are; only true-colour
        // images need the quantiser.
        if (PalettisedImage(image))
        {
            CopyIndices(raster, image);
            return TRUE;
        }
        if (image->depth == 32)
            return PalettizeImage(raster, image, format);
    }
    RWERROR(E_RW_INVRASTERFORMAT);
    return FALSE;
}

RwBool Image32GetFromRaster(RwImage *image, const RwRaster *raster)
{
    const RwInt32 width = MinOf(raster->width, image->width);
    const RwInt32 height = MinOf(raster->height, image->height);
    // Both depths hold one byte a pixel. With a palette the byte picks a four-byte colour, copied
    // as it stands because raster and image colours share the same byte order.
    if (raster->depth == 4 || raster->depth == 8)
    {
        const RwUInt8 *palette = raster->palette;
        for (RwInt32 y = 0; y < height; y++)
        {
            const RwUInt8 *src = raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride;
            RwUInt8 *dst = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
            for (RwInt32 x = 0; x < width; x++, dst += 4)
            {
                // Without a palette the byte is taken as luminance: 128 becomes the opaque grey
                // (128, 128, 128, 255).
                if (palette)
                    std::memcpy(dst, palette + static_cast<ptrdiff_t>(src[x]) * 4, 4);
                else
                {
                    const RwRGBA grey = Colour(src[x], src[x], src[x], 255);
                    std::memcpy(dst, &grey, 4);
                }
            }
        }
        return TRUE;
    }
    if (raster->depth != 16 && raster->depth != 24 && raster->depth != 32)
    {
        RWERROR(E_RW_INVRASTERDEPTH);
        return FALSE;
    }
    const RwInt32 pixelFormat = RwRasterGetFormat(raster) & rwRASTERFORMATPIXELFORMATMASK;
    RwInt32 bytes = 0;
    RwRGBA (*inverse)(RwUInt32) = SelectInverseFn(pixelFormat, bytes);
    // Depth and format must agree, or the loops below would step through the rows with the wrong
    // texel size. A 16-bit raster claiming 8888 yields a size of 4 and is refused. Depth 24 is
    // read like depth 32, four bytes a texel, and only for 888 and 8888.
    const bool supported = (raster->depth == 16 && bytes == 2) ||
                           (raster->depth != 16 && (pixelFormat == rwRASTERFORMAT888 ||
                                                    pixelFormat == rwRASTERFORMAT8888));
    if (!inverse || !supported)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    if (bytes == 4)
    {
        /* The 32-bit formats have red and blue swapped; 888 reads its unused byte as opaque. */
        const RwUInt32 alphaOr = pixelFormat == rwRASTERFORMAT888 ? 0xFF000000u : 0;
        for (RwInt32 y = 0; y < height; y++)
        {
            const RwUInt8 *src = raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride;
            RwUInt8 *dst = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
            for (RwInt32 x = 0; x < width; x++)
            {
                RwUInt32 p;
                std::memcpy(&p, src + static_cast<ptrdiff_t>(x) * 4, 4);
                const RwUInt32 rgba = WordA8R8G8B8(p) | alphaOr; /* the swap undoes itself */
                std::memcpy(dst + static_cast<ptrdiff_t>(x) * 4, &rgba, 4);
            }
        }
        return TRUE;
    }
    // The tests above leave only the 2-byte formats for this loop, which steps source and
    // destination at different rates: 2 bytes in, 4 bytes out.
    for (RwInt32 y = 0; y < height; y++)
    {
        const RwUInt8 *src = raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride;
        RwUInt8 *dst = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
        for (RwInt32 x = 0; x < width; x++, dst += 4, src += bytes)
        {
            const RwRGBA colour = inverse(ReadTexel(src, bytes));
            std::memcpy(dst, &colour, 4);
        }
    }
    return TRUE;
}

RwBool Image8GetFromRaster(RwImage *image, const RwRaster *raster)
{
    // No quantiser runs in this direction, so true-colour rasters cannot be reduced to indices and
    // are refused with their own message.
    if (raster->depth == 16 || raster->depth == 24 || raster->depth == 32)
    {
        RWERROR(E_RW_DEVICEERROR, "Conversion from non palettised rasters to 8bit images is not supported");
        return FALSE;
    }
    if (raster->depth != 8)
    {
        RWERROR(E_RW_INVRASTERDEPTH);
        return FALSE;
    }
    const RwInt32 width = MinOf(raster->width, image->width);
    const RwInt32 height = MinOf(raster->height, image->height);
    if (raster->stride == image->stride && raster->stride == raster->width && width == raster->width)
        std::memcpy(image->cpPixels, raster->cpPixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    else
    {
        for (RwInt32 y = 0; y < height; y++)
            std::memcpy(image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride,
                        raster->cpPixels + static_cast<ptrdiff_t>(y) * raster->stride, static_cast<size_t>(width));
    }
    // The image must own a palette of 256 entries, since all of them are written. A raster without
    // a palette gets a grey ramp, so that its luminance bytes, copied unchanged as indices, still
    // show the same brightness.
    if (raster->palette)
        std::memcpy(image->palette, raster->palette, 256 * sizeof(RwRGBA));
    else
    {
        for (RwInt32 i = 0; i < 256; i++)
            image->palette[i] = Colour(i, i, i, 255);
    }
    return TRUE;
}

bool ValidTexture(D3DFORMAT format)
{
    return _rwD3D8CheckValidTextureFormat(format);
}

// Gives the position of the highest set bit: 300 has bit 8 (256) as its highest, so the result is
// 8. Zero and negative values give -1.
RwInt32 FindMSB(RwInt32 value)
{
    RwInt32 msb = -1;
    while (value > 0)
    {
        value >>= 1;
        msb++;
    }
    return msb;
}

// 300 becomes 1 << 8 = 256, and an exact power of two stays itself. Sizes of zero or less are
// returned unchanged, which also keeps FindMSB's -1 from being used as a shift count.
RwInt32 RoundDownToPowerOfTwo(RwInt32 size)
{
    return size > 0 ? (1 << FindMSB(size)) : size;
}

} // namespace

// Four bytes are written whatever the format, so pixelOut must have room for a full RwUInt32 even
// for a 16-bit pixel. Opaque red in 565 arrives as 0x0000F800.
RwBool _rwD3D8RGBToPixel(void *pixelOut, void *colourIn, RwInt32 format)
{
    RWASSERTRET(pixelOut, FALSE);
    RWASSERTRET(colourIn, FALSE);
    ColourToValue convert = rwD3D8SelectConvertFn(format);
    if (!convert)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    *static_cast<RwUInt32 *>(pixelOut) = convert(*static_cast<const RwRGBA *>(colourIn));
    return TRUE;
}

RwBool _rwD3D8PixelToRGB(void *colourOut, void *pixelIn, RwInt32 format)
{
    RWASSERTRET(colourOut, FALSE);
    RWASSERTRET(pixelIn, FALSE);
    // For an 8-bit palettised format pixelIn is taken to point at a four-byte colour, not at an
    // index: no palette is passed in through which an index could be resolved.
    if (format & rwRASTERFORMATPAL8)
    {
        std::memcpy(colourOut, pixelIn, 4);
        return TRUE;
    }
    RwInt32 bytes = 0;
    RwRGBA (*inverse)(RwUInt32) = SelectInverseFn(format, bytes);
    if (!inverse)
    {
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
    *static_cast<RwRGBA *>(colourOut) = inverse(ReadTexel(static_cast<const RwUInt8 *>(pixelIn), bytes));
    return TRUE;
}

// The steps only ever shrink the size, and their order matters. On a device with a 2048 limit that
// needs powers of two and square textures, 1000 x 300 passes the limit, rounds to 512 x 256 and
// ends as 256 x 256. Squaring last keeps the result a power of two, as the smaller of two such
// sizes.
void _rwD3D8CheckRasterSize(RwInt32 *width, RwInt32 *height, RwUInt32 rasterFlags)
{
    RWASSERTRET(width && height);
    const D3DCAPS8 &caps = _RwD3D8DeviceCaps;
    if (*width > static_cast<RwInt32>(caps.MaxTextureWidth))
        *width = static_cast<RwInt32>(caps.MaxTextureWidth);
    if (*height > static_cast<RwInt32>(caps.MaxTextureHeight))
        *height = static_cast<RwInt32>(caps.MaxTextureHeight);

    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const bool conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    const bool mipmapped = (rasterFlags & rwRASTERFORMATMIPMAP) != 0;
    const bool normal = (rasterFlags & rwRASTERTYPEMASK) == rwRASTERTYPENORMAL;
    // A device with the conditional capability takes other sizes only under restrictions, one
    // being no mipmaps. So a mipmapped texture is rounded whenever the power-of-two capability is
    // set, while normal rasters and textures without mipmaps are rounded only if the conditional
    // one is absent.
    const bool round = (normal || !mipmapped) ? (pow2 && !conditional) : pow2;
    if (round)
    {
        *width = RoundDownToPowerOfTwo(*width);
        *height = RoundDownToPowerOfTwo(*height);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
    {
        const RwInt32 side = MinOf(*width, *height);
        *width = side;
        *height = side;
    }
}

RwInt32 rwD3D8ImageFindFormat(const RwImage *image)
{
    RWASSERTRET(image, rwRASTERFORMATDEFAULT);
    const bool deep = _RwD3D8AdapterInformation.displayDepth > 16;
    if (image->depth == 4 || image->depth == 8)
    {
        const RwInt32 paletteFormat = image->depth == 4 ? rwRASTERFORMATPAL4 : rwRASTERFORMATPAL8;
        const RwInt32 entries = 1 << image->depth;
        if (!image->palette)
            return paletteFormat | rwRASTERFORMAT888;
        bool allOpaque = true;
        // A palette that is opaque throughout settles the answer without touching the pixels; the
        // loop stops at the first entry that is not.
        for (RwInt32 i = 0; i < entries && allOpaque; i++)
            allOpaque = image->palette[i].alpha == 255;
        if (allOpaque)
            return paletteFormat | rwRASTERFORMAT888;
        // Unused entries may carry alpha without any effect, so only an entry that some pixel
        // refers to makes the format 8888. Indices beyond the palette are skipped.
        for (RwInt32 y = 0; y < image->height; y++)
        {
            const RwUInt8 *row = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
            for (RwInt32 x = 0; x < image->width; x++)
            {
                if (row[x] < entries && image->palette[row[x]].alpha != 255)
                    return paletteFormat | rwRASTERFORMAT8888;
            }
        }
        return paletteFormat | rwRASTERFORMAT888;
    }

    // Alpha falls into three groups: 255 is opaque, below 16 counts as fully transparent, and 16
    // to 254 needs real alpha bits. The first pixel of the last group decides the format at once;
    // the transparent group is only remembered, because a later pixel may still need more.
    bool oneBitAlpha = false;
    for (RwInt32 y = 0; y < image->height; y++)
    {
        const RwUInt8 *row = image->cpPixels + static_cast<ptrdiff_t>(y) * image->stride;
        for (RwInt32 x = 0; x < image->width; x++)
        {
            /* Opaque runs are passed over 16 pixels at a time. */
            if ((x & 15) == 0 && image->width - x >= 16)
            {
                // The words are combined with AND, so the top byte is still 255 only if all 16
                // alpha bytes are. With a width of 40, blocks are tried at 0 and 16 and the last 8
                // pixels are tested singly, so no read passes the row's end.
                RwUInt32 all = 0xFFFFFFFFu;
                for (RwInt32 k = 0; k < 16; k++)
                {
                    RwUInt32 pixel;
                    std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x + k) * 4, 4);
                    all &= pixel;
                }
                if ((all >> 24) == 255) /* the alpha bytes, little-endian */
                {
                    // The loop's own increment adds the sixteenth step.
                    x += 15;
                    continue;
                }
            }
            const RwUInt8 alpha = row[x * 4 + 3];
            if (alpha == 255)
                continue;
            if (alpha < 16)
            {
                oneBitAlpha = true;
                continue;
            }
            // On a display of more than 16 bits the full 8-bit alpha is preferred. Otherwise alpha
            // 128, say, gives 4444 if the device accepts it as a texture, and 1555 as the last
            // resort.
            if (deep && ValidTexture(D3DFMT_A8R8G8B8))
                return rwRASTERFORMAT8888;
            return ValidTexture(D3DFMT_A4R4G4B4) ? rwRASTERFORMAT4444 : rwRASTERFORMAT1555;
        }
    }
    // Reaching this point means that every pixel was either opaque or nearly transparent, so one
    // alpha bit is enough when 8888 is not to be had.
    if (oneBitAlpha)
        return (deep && ValidTexture(D3DFMT_A8R8G8B8)) ? rwRASTERFORMAT8888 : rwRASTERFORMAT1555;
    return (deep && ValidTexture(D3DFMT_X8R8G8B8)) ? rwRASTERFORMAT888 : rwRASTERFORMAT565;
}

// Only the raster's description is filled in here, no pixels are written. The size starts as the
// image's and may be reduced to what the device takes, in which case _rwD3D8RasterSetFromImage
// later resamples the image to fit.
RwBool _rwD3D8ImageFindRasterFormat(void *rasterIn, void *imageIn, RwInt32 flags)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    const RwImage *image = static_cast<const RwImage *>(imageIn);
    RWASSERTRET(raster, FALSE);
    RWASSERTRET(image, FALSE);
    raster->width = image->width;
    raster->height = image->height;
    raster->depth = 0;
    const RwInt32 mipBits = rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP;
    const RwInt32 type = flags & rwRASTERTYPEMASK;
    switch (type)
    {
    case rwRASTERTYPENORMAL: {
        _rwD3D8CheckRasterSize(&raster->width, &raster->height, static_cast<RwUInt32>(flags));
        const RwInt32 format = rwD3D8ImageFindFormat(image);
        RWASSERT(!((rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP) & flags));
        return _rwD3D8CheckRasterFormat(raster, format | (flags & ~mipBits));
    }
    // These types take their format from the flags alone; the image contributes only its size,
    // which is not cut to the texture limits.
    case rwRASTERTYPEZBUFFER:
    case rwRASTERTYPECAMERA:
        return _rwD3D8CheckRasterFormat(raster, flags);
    case rwRASTERTYPETEXTURE:
    case rwRASTERTYPECAMERATEXTURE: {
        _rwD3D8CheckRasterSize(&raster->width, &raster->height, static_cast<RwUInt32>(flags));
        const RwInt32 format = rwD3D8ImageFindFormat(image);
        // Only the type and mipmap bits of the flags survive. A pixel format asked for in the
        // flags is replaced by the one found for the image.
        return _rwD3D8CheckRasterFormat(raster, type | format | (flags & mipBits));
    }
    default:
        RWERROR(E_RW_INVRASTERFORMAT);
        return FALSE;
    }
}

RwBool _rwD3D8RasterSetFromImage(void *rasterIn, void *imageIn, RwInt32 unused)
{
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RwImage *image = static_cast<RwImage *>(imageIn);
    RWASSERTRET(raster, FALSE);
    RWASSERTRET(image, FALSE);

    /* The raster's texture was made in its own format: that is the one to write, whatever
     * format would suit the image best. A normal true-colour raster has alpha only where the
     * image needs it (and its format can hold it); palettes settle theirs when quantised. */
    const RwInt32 format = RwRasterGetFormat(raster);
    const bool palettised = (format & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4)) != 0;
    const RwInt32 suited =
        (raster->cType == rwRASTERTYPENORMAL && !palettised) ? rwD3D8ImageFindFormat(image) : format;
    // The flag is set only if both formats have alpha: a normal 565 raster given an image suited
    // to 8888 ends without it. For other raster types and palettised ones both operands are the
    // raster's own format, so that alone decides.
    SetAlpha(raster, _rwD3D8FormatInfoOf(suited).alpha & _rwD3D8FormatInfoOf(format).alpha);

    RwImage *work = image;
    if (raster->width != image->width || raster->height != image->height)
    {
        // The resampled copy belongs to this function and is destroyed at the end on every path,
        // whereas the caller's image is never changed or freed.
        work = RwImageCreateResample(image, raster->width, raster->height);
        if (!work)
            return FALSE;
    }
    RWASSERT(format != rwRASTERFORMAT16 && format != rwRASTERFORMAT24 && format != rwRASTERFORMAT32);

    // Locks already held by the caller are used and left in place; only those taken here are
    // released. A caller holding a lock on a smaller mip level thus has that level filled, while a
    // lock taken here is on level 0.
    const bool lockPixels = !(raster->privateFlags & rwRASTERPIXELLOCKEDWRITE);
    const bool lockPalette = palettised && !(raster->privateFlags & rwRASTERPALETTELOCKEDWRITE);
    RwBool result = TRUE;
    // Old contents are not fetched, since the work image has the raster's full size and overwrites
    // them.
    if (lockPixels && !RwRasterLock(raster, 0, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH))
        result = FALSE;
    else if (lockPalette && !RwRasterLockPalette(raster, rwRASTERLOCKWRITE | rwRASTERLOCKNOFETCH))
    {
        // The pixel lock may be the caller's own, so it is given back only if it was taken a few
        // lines above.
        if (lockPixels)
            RwRasterUnlock(raster);
        result = FALSE;
    }
    else
    {
        // The raster's depth picks the writer, and each writer then checks the pixel format and
        // the image's depth for itself. A refusal still passes through the unlocking and freeing
        // below.
        switch (raster->depth)
        {
        case 16:
            result = Raster16SetFromImage(raster, work, format);
            break;
        case 24:
        case 32:
            result = Raster24_32SetFromImage(raster, work, format);
            break;
        case 4:
        case 8:
            result = RasterPalettizedSetFromImage(raster, work, format);
            break;
        default:
            RWERROR(E_RW_INVRASTERDEPTH);
            result = FALSE;
            break;
        }
        if (lockPalette)
            RwRasterUnlockPalette(raster);
        if (lockPixels)
            RwRasterUnlock(raster);
    }
    if (work != image)
        RwImageDestroy(work);
    return result;
}

RwBool _rwD3D8ImageGetFromRaster(void *imageIn, void *rasterIn, RwInt32 unused)
{
    RwImage *image = static_cast<RwImage *>(imageIn);
    RwRaster *raster = static_cast<RwRaster *>(rasterIn);
    RWASSERTRET(image, FALSE);
    RWASSERTRET(raster, FALSE);
    // A sub-raster uses its parent's texture, so compression is looked up on the parent where
    // there is one. This comes before any lock, so the early return has nothing to release.
    if (RASTEREXTFROMRASTER(raster->parent ? raster->parent : raster)->dxtFormat)
    {
        RWERROR(E_RW_DEVICEERROR, "Conversion from compressed rasters is not supported.");
        return FALSE;
    }

    const bool lockPixels = !(raster->privateFlags & rwRASTERPIXELLOCKEDREAD);
    const bool palettised = (RwRasterGetFormat(raster) & (rwRASTERFORMATPAL8 | rwRASTERFORMATPAL4)) != 0;
    const bool lockPalette = palettised && !(raster->privateFlags & rwRASTERPALETTELOCKEDREAD);
    /* Without its pixels there is nothing to read: the image must not be taken as filled. */
    if (lockPixels && !RwRasterLock(raster, 0, rwRASTERLOCKREAD))
        return FALSE;
    // Failing to lock the palette does not stop the conversion. The outcome is kept so that only a
    // lock really obtained is released later.
    const bool paletteLocked = lockPalette && RwRasterLockPalette(raster, rwRASTERLOCKREAD) != nullptr;

    RwBool result;
    // Here the image's depth picks the converter, the opposite of writing, and the converter then
    // checks the raster's depth. Every outcome goes on to the unlocking below, so no case may
    // return directly.
    switch (image->depth)
    {
    case 32:
        result = Image32GetFromRaster(image, raster);
        break;
    case 8:
        result = Image8GetFromRaster(image, raster);
        break;
    default:
        RWERROR(E_RW_DEVICEERROR, "Conversion from rasters to 4bit images is not supported");
        result = FALSE;
        break;
    }
    if (paletteLocked)
        RwRasterUnlockPalette(raster);
    if (lockPixels)
        RwRasterUnlock(raster);
    return result;
}
