/* Images: the record, its pixels and palette, resizing, copying between
 * depths, masks, gamma correction, the plug-in registry and the module.
 *
 * Pixels and palette share one allocation, palette last, so an image costs
 * one allocation and one free. Sizes come from files as often as from the
 * program, so block sizes are computed in 64 bits and refused outside
 * 1..rwIMAGEMAXSIZE per side; a failed operation leaves the image as it was. */
#include <cmath>
#include <cstring>

#include "baimagepriv.h"
#include "rwmodules.h"

// Image records come from a free list that _rwImageOpen builds, so the module has to be open
// before an image is created. A new image has no pixels; it gets an owned block from
// RwImageAllocatePixels or borrows the caller's memory through the setters, and the
// rwIMAGEALLOCATED bit tells every later step which of the two it is. Allocation and resizing
// share ImageLayout and ImageAllocateBlock, so owned blocks have one shape. Masking and gamma work
// on palette entries for 4- and 8-bit images and on pixels for 32-bit ones. The gamma tables live
// in the module's globals and are filled by RwImageSetGamma, first called during the open.
RwModuleInfo imageModule;
// The record size starts at sizeof(RwImage) and covers plug-in data too; _rwImageOpen takes its
// free-list entry size from here, so plug-ins have to be registered before the open.
RwPluginRegistry imageTKList = rwPLUGINREGISTRYINIT(sizeof(RwImage));

// A const at namespace scope has internal linkage in C++; extern makes it visible to other
// sources.
extern const RwInt32 _rwImageModuleDataSize = sizeof(rwImageGlobals);

// Records handed to the free-list creation calls in _rwImageOpen, one per list.
static RwFreeList imageFreeListRecord;
static RwFreeList formatFreeListRecord;
// These four are read when the module opens; changing them later has no effect on lists that
// already exist.
static RwInt32 imageFreeListBlockSize = 128;
static RwInt32 imageFreeListPreallocBlocks = 1;
static RwInt32 formatFreeListBlockSize = 3;
static RwInt32 formatFreeListPreallocBlocks = 1;

/* Bytes of the initial search path and scratch buffers. */
#define rwIMAGEINITIALBUFFERSIZE 256

/* The layout of an owned pixel block for a size and depth. */
struct ImageBlockLayout
{
    // Bytes per row, padded up to a multiple of 4.
    RwInt32 stride;
    size_t pixelBytes;    /* stride x height */
    size_t paletteBytes;  /* 4 x 2^depth for depths 4 and 8, else 0 */
};

/* Lays out the block for width x height at depth; FALSE (E_RW_INVIMAGEFORMAT) when the size
 * or the depth cannot be given pixels. */
static RwBool ImageLayout(RwInt32 width, RwInt32 height, RwInt32 depth, ImageBlockLayout *layout)
{
    // The limits are tested before any arithmetic, and the layout is left unwritten on failure, so
    // callers must not read it after FALSE.
    if (width <= 0 || height <= 0 || width > rwIMAGEMAXSIZE || height > rwIMAGEMAXSIZE ||
        (depth != 4 && depth != 8 && depth != 32)) {
        RWERROR(E_RW_INVIMAGEFORMAT);
        return FALSE;
    }
    // Rounds the row up to 4 bytes: a width of 5 at depth 8 gives (5 + 3) & ~3 = 8, while at depth
    // 32 its 20 bytes stay 20. The largest block is 65536 x 16384 = 2^30 bytes, which still fits
    // the 32-bit count reported on a failed allocation.
    const RwInt64 rowBytes = static_cast<RwInt64>(width) * _rwImageBytesPerPixel(depth);
    layout->stride = static_cast<RwInt32>((rowBytes + 3) & ~static_cast<RwInt64>(3));
    layout->pixelBytes = static_cast<size_t>(layout->stride) * static_cast<size_t>(height);
    // Depth 4 gives 16 entries, 64 bytes; depth 8 gives 256 entries, 1024 bytes; depth 32 adds
    // nothing.
    layout->paletteBytes = static_cast<size_t>(_rwImagePaletteEntries(depth)) * sizeof(RwRGBA);
    return TRUE;
}

/* A block for the layout; null (E_RW_NOMEM with the byte count) on failure. */
static RwUInt8 *ImageAllocateBlock(const ImageBlockLayout &layout)
{
    // The pixels and palette are requested together; the contents are not filled here, so the
    // caller writes them before reading.
    const size_t bytes = layout.pixelBytes + layout.paletteBytes;
    auto *block = static_cast<RwUInt8 *>(RwMalloc(bytes));
    if (!block)
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
    return block;
}

/* ---- Creation and destruction ---- */

RwImage *RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwImage *>(nullptr));
    RWASSERT((depth == 4) || (depth == 8) || (depth == 32));
    RWASSERTRET(RWIMAGEGLOBAL(imageFreeList), static_cast<RwImage *>(nullptr));
    // The size is stored unchecked: a record may hold a size that can have no pixels, and
    // RwImageAllocatePixels is where it is refused.
    auto *image = static_cast<RwImage *>(RwFreeListAlloc(RWIMAGEGLOBAL(imageFreeList)));
    if (!image)
        return nullptr;
    // Every field is set before the plug-in constructors run, so they see a complete image without
    // pixels.
    image->flags = 0;
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->stride = 0;
    image->cpPixels = nullptr;
    image->palette = nullptr;
    // On failure the record goes straight back to the list rather than through RwImageDestroy,
    // which would run the plug-in destructors on an object whose construction did not finish.
    if (!_rwPluginRegistryInitObject(&imageTKList, image)) {
        RwFreeListFree(RWIMAGEGLOBAL(imageFreeList), image);
        return nullptr;
    }
    return image;
}

// Accepting null lets a failure path pass on whatever RwImageCreate returned without testing it
// first, as _rwImageCreate32BitCopy does.
RwBool RwImageDestroy(RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    if (!image)
        return TRUE;
    // Pixels set by the caller do not carry the flag and are left alone. Owned ones go before the
    // destructors run, so a plug-in destructor sees such an image with null pixels and palette.
    if (image->flags & rwIMAGEALLOCATED)
        RwImageFreePixels(image);
    // The plug-in data lies inside the record, so the destructors must finish before the record
    // returns to the list.
    _rwPluginRegistryDeInitObject(&imageTKList, image);
    RwFreeListFree(RWIMAGEGLOBAL(imageFreeList), image);
    return TRUE;
}

/* ---- Pixels ---- */

RwImage *RwImageAllocatePixels(RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    /* Allocating over owned pixels would lose them. */
    RWASSERTRET(!(image->flags & rwIMAGEALLOCATED) && !image->cpPixels, static_cast<RwImage *>(nullptr));
    // The layout and the block are both obtained before any field of the image is written, which
    // is what keeps a failed call from changing it.
    ImageBlockLayout layout;
    if (!ImageLayout(image->width, image->height, image->depth, &layout))
        return nullptr;
    RwUInt8 *block = ImageAllocateBlock(layout);
    if (!block)
        return nullptr;
    image->stride = layout.stride;
    image->cpPixels = block;
    // The palette starts right behind the last padded row. For 5 x 3 at depth 8 the stride is 8,
    // the pixels take 24 bytes, and the palette fills bytes 24 to 1047.
    image->palette = layout.paletteBytes ? reinterpret_cast<RwRGBA *>(block + layout.pixelBytes) : nullptr;
    image->flags |= rwIMAGEALLOCATED;
    return image;
}

RwImage *RwImageFreePixels(RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    /* Freeing pixels the caller gave would free the caller's memory. */
    RWASSERTRET((image->flags & rwIMAGEALLOCATED) && (image->cpPixels), image);
    // One free covers the palette as well, since it was allocated in the same block. The size and
    // depth stay, so RwImageAllocatePixels can be called again afterwards.
    RwFree(image->cpPixels);
    image->cpPixels = nullptr;
    // The palette pointer would otherwise point into freed memory.
    image->palette = nullptr;
    image->flags &= ~rwIMAGEALLOCATED;
    return image;
}

// The value is in bytes, not pixels, and is not checked against the width. It matters for pixels
// the caller supplies; RwImageAllocatePixels overwrites it with its own.
RwImage *RwImageSetStride(RwImage *image, RwInt32 stride)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    image->stride = stride;
    return image;
}

// The ownership bit is not touched, so memory set on an image created without pixels is never
// freed by RwImageDestroy. While the pointer is set, RwImageAllocatePixels refuses the image.
RwImage *RwImageSetPixels(RwImage *image, RwUInt8 *pixels)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    image->cpPixels = pixels;
    return image;
}

// A palette set here is not freed with the image: RwImageFreePixels frees the pixel block and
// merely forgets the palette pointer.
RwImage *RwImageSetPalette(RwImage *image, RwRGBA *palette)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    image->palette = palette;
    return image;
}

RwInt32 RwImageGetWidth(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, 0);
    return image->width;
}

RwInt32 RwImageGetHeight(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, 0);
    return image->height;
}

RwInt32 RwImageGetDepth(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, 0);
    return image->depth;
}

// The stride is 0 until pixels are allocated or a stride is set.
RwInt32 RwImageGetStride(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, 0);
    return image->stride;
}

RwUInt8 *RwImageGetPixels(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwUInt8 *>(nullptr));
    return image->cpPixels;
}

RwRGBA *RwImageGetPalette(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(image, static_cast<RwRGBA *>(nullptr));
    return image->palette;
}

// An image that does not own pixels just has its width and height rewritten, without a range
// check; its pointer and stride stay, so the caller keeps them in step with the new size. An
// owning image gets a new block laid out for the new size.
RwImage *RwImageResize(RwImage *image, RwInt32 width, RwInt32 height)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    if ((image->flags & rwIMAGEALLOCATED) && image->cpPixels) {
        ImageBlockLayout layout;
        if (!ImageLayout(width, height, image->depth, &layout))
            return nullptr;
        RwUInt8 *block = ImageAllocateBlock(layout);
        if (!block)
            return nullptr;
        // The palette's offset depends on the pixel byte count, so it moves with the size and has
        // to be copied to its new place.
        RwRGBA *palette = nullptr;
        if (layout.paletteBytes) {
            palette = reinterpret_cast<RwRGBA *>(block + layout.pixelBytes);
            if (image->palette)
                std::memcpy(palette, image->palette, layout.paletteBytes);
        }
        // The overlap is the top-left corner: going from 8 x 8 to 4 x 16 keeps 8 rows of 4 pixels.
        // Pixels outside it are not written.
        const RwInt32 rows = height < image->height ? height : image->height;
        const RwInt32 columns = width < image->width ? width : image->width;
        const size_t rowBytes = static_cast<size_t>(columns) * _rwImageBytesPerPixel(image->depth);
        // Rows are copied one at a time because the strides may differ: narrowing an 8-bit image
        // from 6 to 3 pixels goes from stride 8 to 4, with 3 bytes copied per row.
        for (RwInt32 y = 0; y < rows; y++)
            std::memcpy(block + static_cast<size_t>(y) * layout.stride,
                        image->cpPixels + static_cast<size_t>(y) * image->stride, rowBytes);
        // The old block goes last, since both the rows and, usually, the palette were read from
        // it.
        RwFree(image->cpPixels);
        image->cpPixels = block;
        image->palette = palette;
        image->stride = layout.stride;
    }
    image->width = width;
    image->height = height;
    return image;
}

/* ---- Copying between depths ---- */

/* The rows of a 4- or 8-bit source expanded through its palette into a 32-bit destination. */
static void ImageExpandPalette(RwImage *dest, const RwImage *source)
{
    // Relies on RwImageCopy having checked that both images have the same size and pixels and that
    // the source has a palette. Each image is stepped by its own stride.
    for (RwInt32 y = 0; y < source->height; y++) {
        const RwUInt8 *in = source->cpPixels + static_cast<size_t>(y) * source->stride;
        auto *out = reinterpret_cast<RwRGBA *>(dest->cpPixels + static_cast<size_t>(y) * dest->stride);
        for (RwInt32 x = 0; x < source->width; x++)
            out[x] = *_rwImagePaletteLookup(source, in[x]);
    }
}

RwImage *RwImageCopy(RwImage *destImage, const RwImage *sourceImage)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(destImage, static_cast<RwImage *>(nullptr));
    RWASSERTRET(sourceImage, static_cast<RwImage *>(nullptr));
    /* Differing sizes would read or write past the smaller image. */
    RWASSERTRET(destImage->width == sourceImage->width, static_cast<RwImage *>(nullptr));
    RWASSERTRET(destImage->height == sourceImage->height, static_cast<RwImage *>(nullptr));
    RWASSERTRET(destImage->cpPixels && sourceImage->cpPixels, static_cast<RwImage *>(nullptr));
    const RwInt32 sourceDepth = sourceImage->depth;
    const RwInt32 destDepth = destImage->depth;
    // Depths 4 and 8 both store one index per byte, so 4 to 8 is a plain byte copy. The palette is
    // copied between equal depths only; for 4 to 8 the destination's palette stays as it is.
    if (sourceDepth == destDepth || (sourceDepth == 4 && destDepth == 8)) {
        if (sourceDepth == destDepth && sourceDepth <= 8 && sourceImage->palette && destImage->palette)
            std::memcpy(destImage->palette, sourceImage->palette,
                        static_cast<size_t>(_rwImagePaletteEntries(sourceDepth)) * sizeof(RwRGBA));
        // Counts pixel bytes without the row padding, so the two images may have different
        // strides.
        const size_t rowBytes = static_cast<size_t>(sourceImage->width) * _rwImageBytesPerPixel(sourceDepth);
        for (RwInt32 y = 0; y < sourceImage->height; y++)
            std::memcpy(destImage->cpPixels + static_cast<size_t>(y) * destImage->stride,
                        sourceImage->cpPixels + static_cast<size_t>(y) * sourceImage->stride, rowBytes);
    } else if ((sourceDepth == 4 || sourceDepth == 8) && destDepth == 32) {
        RWASSERTRET(sourceImage->palette, static_cast<RwImage *>(nullptr));
        ImageExpandPalette(destImage, sourceImage);
    } else {
        // Reached by 32 to 4 or 8 and by 8 to 4, which would need colours to be reduced to a
        // smaller palette.
        RWERROR(E_RW_INVIMAGEFORMAT);
        return nullptr;
    }
    // The gamma mark follows the colours, while ownership stays the destination's: flags 0x1 with
    // a source of 0x3 become 0x3, and a destination of 0x3 with a source of 0x1 becomes 0x1.
    destImage->flags = (destImage->flags & ~rwIMAGEGAMMACORRECTED) | (sourceImage->flags & rwIMAGEGAMMACORRECTED);
    return destImage;
}

RwImage *_rwImageCreate32BitCopy(const RwImage *image)
{
    RWFUNCTION();
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    RwImage *copy = RwImageCreate(image->width, image->height, 32);
    // The steps stop at the first failure, and RwImageDestroy copes with each outcome: no record,
    // a record without pixels, or one with its own block.
    if (!copy || !RwImageAllocatePixels(copy) || !RwImageCopy(copy, image)) {
        RwImageDestroy(copy);
        return nullptr;
    }
    return copy;
}

/* ---- Masks ---- */

static void RGBAMakeMask(RwRGBA *colour)
{
    // The colour channels stay as they are: (10, 200, 30) gets alpha 200.
    RwUInt8 brightest = colour->red;
    if (colour->green > brightest)
        brightest = colour->green;
    if (colour->blue > brightest)
        brightest = colour->blue;
    colour->alpha = brightest;
}

RwImage *RwImageMakeMask(RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    // Pixels of these depths take their alpha from the palette, so changing 16 or 256 entries
    // changes the whole image without visiting its rows.
    if (image->depth == 4 || image->depth == 8) {
        RWASSERTRET(image->palette, image);
        for (RwInt32 i = 0; i < _rwImagePaletteEntries(image->depth); i++)
            RGBAMakeMask(&image->palette[i]);
    } else if (image->depth == 32) {
        RWASSERTRET(image->cpPixels, image);
        for (RwInt32 y = 0; y < image->height; y++) {
            auto *row = reinterpret_cast<RwRGBA *>(image->cpPixels + static_cast<size_t>(y) * image->stride);
            for (RwInt32 x = 0; x < image->width; x++)
                RGBAMakeMask(&row[x]);
        }
    }
    return image;
}

/* Makes a 4- or 8-bit image 32-bit through its palette. The new pixels are made and filled
 * before the old ones are let go, so a failure leaves the image as it was. */
static RwImage *ImageMake32Bit(RwImage *image)
{
    RwImage *expanded = _rwImageCreate32BitCopy(image);
    if (!expanded)
        return nullptr;
    // This must follow the copy, which reads these pixels. Pixels belonging to the caller are not
    // freed, just no longer referenced.
    if (image->flags & rwIMAGEALLOCATED)
        RwImageFreePixels(image);
    // The block moves into the existing record, so pointers to the image and its plug-in data stay
    // valid.
    image->depth = 32;
    image->stride = expanded->stride;
    image->cpPixels = expanded->cpPixels;
    image->palette = nullptr;
    image->flags |= rwIMAGEALLOCATED;
    // Without clearing the pointer and the flag, destroying the temporary would free the block the
    // image has just taken over.
    expanded->cpPixels = nullptr;
    expanded->flags &= ~rwIMAGEALLOCATED;
    RwImageDestroy(expanded);
    return image;
}

RwImage *RwImageApplyMask(RwImage *image, const RwImage *mask)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    RWASSERTRET(mask, static_cast<RwImage *>(nullptr));
    // A mask is matched pixel for pixel, never scaled, so the sizes must be equal. This and the
    // depth test come before the conversion, so these refusals leave the image untouched.
    if (image->width != mask->width || image->height != mask->height) {
        RWERROR(E_RW_INVIMAGEMASK);
        return nullptr;
    }
    if (image->depth != 4 && image->depth != 8 && image->depth != 32) {
        RWERROR(E_RW_INVIMAGEFORMAT);
        return nullptr;
    }
    RWASSERTRET(image->cpPixels, static_cast<RwImage *>(nullptr));
    // Each pixel needs its own alpha, which palette entries shared between pixels cannot hold.
    if (image->depth != 32 && !ImageMake32Bit(image))
        return nullptr;
    const RwBool paletteMask = (mask->depth == 4 || mask->depth == 8);
    if (!paletteMask && mask->depth != 32)
        return image;
    RWASSERTRET(mask->cpPixels && (mask->palette || !paletteMask), static_cast<RwImage *>(nullptr));
    // Just the mask's alpha is read, through its palette for depths 4 and 8 and straight from the
    // pixel for 32; its colours have no effect. RwImageMakeMask is what turns brightness into that
    // alpha.
    for (RwInt32 y = 0; y < image->height; y++) {
        auto *out = reinterpret_cast<RwRGBA *>(image->cpPixels + static_cast<size_t>(y) * image->stride);
        const RwUInt8 *in = mask->cpPixels + static_cast<size_t>(y) * mask->stride;
        for (RwInt32 x = 0; x < image->width; x++)
            out[x].alpha = paletteMask ? _rwImagePaletteLookup(mask, in[x])->alpha
                                       : reinterpret_cast<const RwRGBA *>(in)[x].alpha;
    }
    return image;
}

/* ---- Colours, pixel values and gamma ---- */

RwUInt32 RwRGBAToPixel(RwRGBA *rgbIn, RwInt32 rasterFormat)
{
    RWAPIFUNCTION();
    RWASSERTRET(rgbIn, 0u);
    RwUInt32 pixelValue = 0;
    // The device's function does the conversion and its result is ignored; if it writes nothing,
    // the caller gets the 0 set above.
    RWSRCGLOBAL(stdFunc)[rwSTANDARDRGBTOPIXEL](&pixelValue, rgbIn, rasterFormat);
    return pixelValue;
}

RwRGBA *RwRGBASetFromPixel(RwRGBA *rgbOut, RwUInt32 pixelValue, RwInt32 rasterFormat)
{
    RWAPIFUNCTION();
    RWASSERTRET(rgbOut, static_cast<RwRGBA *>(nullptr));
    // The address passed is that of the local parameter, so the caller's value cannot change. If
    // the device function writes nothing, rgbOut keeps its old contents.
    RWSRCGLOBAL(stdFunc)[rwSTANDARDPIXELTORGB](rgbOut, &pixelValue, rasterFormat);
    return rgbOut;
}

/* One table entry: the integer part of x^power x 255 + 0.5, the power in double precision
 * and the rest in single. Gammas of 0 or below have no sensible power; their entries are
 * held to the byte range instead of converting an infinity. */
static RwUInt8 GammaEntry(RwReal x, double power)
{
    // For gamma 2.2 the correcting power is about 0.4545: byte 128 is x = 0.502, which gives about
    // 186.9 and is cut to 186.
    const RwReal scaled = static_cast<RwReal>(std::pow(static_cast<double>(x), power)) * 255.0f + 0.5f;
    // Written as a negated comparison so that a NaN, which fails every ordered comparison, also
    // ends up as 0.
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<RwUInt8>(scaled);
}

RwBool RwImageSetGamma(RwReal gammaValue)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, FALSE);
    RWASSERT(gammaValue > 0.0f);
    static const RwReal oneOver255 = 1.0f / 255.0f;
    RWIMAGEGLOBAL(gamma) = gammaValue;
    // Black stays black whatever the gamma, so entry 0 is set directly and the loop starts at 1,
    // keeping zero out of the power function.
    RWIMAGEGLOBAL(gammaCorrectTable)[0] = 0;
    RWIMAGEGLOBAL(gammaUncorrectTable)[0] = 0;
    // The two tables use reciprocal powers. At gamma 2, byte 64 corrects to 128 and 128 goes back
    // to 64; rounding still merges some dark values, such as 5, which the inverse table turns into
    // 0.
    const double correctPower = 1.0 / static_cast<double>(gammaValue);
    for (RwInt32 i = 1; i < 256; i++) {
        const RwReal x = static_cast<RwReal>(i) * oneOver255;
        RWIMAGEGLOBAL(gammaCorrectTable)[i] = GammaEntry(x, correctPower);
        RWIMAGEGLOBAL(gammaUncorrectTable)[i] = GammaEntry(x, static_cast<double>(gammaValue));
    }
    // Judged from the finished table rather than from the gamma value, so a gamma close enough to
    // 1 to change no byte counts as well.
    RwBool identity = TRUE;
    for (RwInt32 i = 0; i < 256; i++)
        identity = identity && RWIMAGEGLOBAL(gammaCorrectTable)[i] == i;
    RWIMAGEGLOBAL(gammaCorrectIsIdentity) = identity;
    return TRUE;
}

RwReal RwImageGetGamma(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, 1.0f);
    return RWIMAGEGLOBAL(gamma);
}

// Each element is read and written at the same index, so out may equal in; arrays that overlap at
// an offset could read entries already changed. A count of 0 or less does nothing.
static void GammaArray(RwRGBA *out, const RwRGBA *in, RwInt32 count, const RwUInt8 *table)
{
    for (RwInt32 i = 0; i < count; i++) {
        out[i].red = table[in[i].red];
        out[i].green = table[in[i].green];
        out[i].blue = table[in[i].blue];
        out[i].alpha = in[i].alpha;
    }
}

void _rwImageGammaCorrectArrayOfRGBA(RwRGBA *rgbaOut, const RwRGBA *rgbaIn, RwInt32 numEls)
{
    RWFUNCTION();
    RWASSERTRET(imageModule.numInstances);
    RWASSERTRET(rgbaOut);
    RWASSERTRET(rgbaIn);
    GammaArray(rgbaOut, rgbaIn, numEls, RWIMAGEGLOBAL(gammaCorrectTable));
}

void _rwImageGammaUnCorrectArrayOfRGBA(RwRGBA *rgbaOut, const RwRGBA *rgbaIn, RwInt32 numEls)
{
    RWFUNCTION();
    RWASSERTRET(imageModule.numInstances);
    RWASSERTRET(rgbaOut);
    RWASSERTRET(rgbaIn);
    GammaArray(rgbaOut, rgbaIn, numEls, RWIMAGEGLOBAL(gammaUncorrectTable));
}

RwRGBA *RwRGBAGammaCorrect(RwRGBA *rgb)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, rgb);
    RWASSERTRET(rgb, static_cast<RwRGBA *>(nullptr));
    GammaArray(rgb, rgb, 1, RWIMAGEGLOBAL(gammaCorrectTable));
    return rgb;
}

RwImage *RwImageGammaCorrect(RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwImage *>(nullptr));
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    const RwUInt8 *table = RWIMAGEGLOBAL(gammaCorrectTable);
    /* At gamma 1 the table leaves every byte as it is: the image is checked and marked, its
     * pixels not walked. */
    const RwBool identity = RWIMAGEGLOBAL(gammaCorrectIsIdentity);
    // Correcting the palette corrects every pixel that indexes it, so the pixels are not needed
    // for these depths.
    if (image->depth == 4 || image->depth == 8) {
        if (!image->palette) {
            RWERROR(E_RW_NULLP);
            return nullptr;
        }
        if (!identity)
            GammaArray(image->palette, image->palette, _rwImagePaletteEntries(image->depth), table);
    } else if (image->depth == 32) {
        if (!image->cpPixels) {
            RWERROR(E_RW_NULLP);
            return nullptr;
        }
        // With an identity table the condition fails at once and no row is visited.
        for (RwInt32 y = 0; y < image->height && !identity; y++) {
            auto *row = reinterpret_cast<RwRGBA *>(image->cpPixels + static_cast<size_t>(y) * image->stride);
            GammaArray(row, row, image->width, table);
        }
    } else {
        RWERROR(E_RW_INVIMAGEDEPTH);
        return nullptr;
    }
    // Set even when the table changed nothing; RwImageCopy carries this mark on to copies.
    image->flags |= rwIMAGEGAMMACORRECTED;
    return image;
}

/* ---- Plug-ins ---- */

RwInt32 RwImageRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // The free list's entry size is fixed when the module opens, so a plug-in added later would
    // have no room in the records.
    RWASSERT(!imageModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistryAddPlugin(&imageTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwImageGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&imageTKList, pluginID);
}

RwBool RwImageValidatePlugins(const RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(image, FALSE);
    return _rwPluginRegistryValidateObject(&imageTKList, image);
}

/* ---- Module ---- */

void ImageFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    // Just stored here: a list that is already open keeps its sizes until the module is closed and
    // opened again.
    imageFreeListBlockSize = blockSize;
    imageFreeListPreallocBlocks = numBlocksToPrealloc;
}

void ImageFormatFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    formatFreeListBlockSize = blockSize;
    formatFreeListPreallocBlocks = numBlocksToPrealloc;
}

/* Gives back everything the module's globals hold (any of it may be missing after a
 * failed open) and leaves them empty. */
static void ImageReleaseGlobals(rwImageGlobals *globals)
{
    if (globals->scratchBuffer)
        RwFree(globals->scratchBuffer);
    globals->scratchBuffer = nullptr;
    globals->scratchSize = 0;
    if (globals->searchPath)
        RwFree(globals->searchPath);
    globals->searchPath = nullptr;
    globals->searchPathCapacity = 0;
    // The next pointer is read before the entry is freed, and the list is emptied before the free
    // list that holds its entries is destroyed.
    while (globals->formatList) {
        rwImageFormatEntry *next = globals->formatList->nextFormat;
        RwFreeListFree(globals->formatEntryFreeList, globals->formatList);
        globals->formatList = next;
    }
    RwFreeListDestroy(globals->formatEntryFreeList);
    globals->formatEntryFreeList = nullptr;
    // Image records live in this list's blocks, so images must be destroyed before the module
    // closes.
    RwFreeListDestroy(globals->imageFreeList);
    globals->imageFreeList = nullptr;
}

void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // The offset has to be stored before RWMODULEGLOBAL is used, because the macro finds the
    // globals through the module record.
    imageModule.globalsOffset = offset;
    rwImageGlobals *globals = RWMODULEGLOBAL(rwImageGlobals, imageModule);
    // Zeroing makes every pointer null, which the chain of steps below and ImageReleaseGlobals
    // both rely on to tell what was obtained.
    std::memset(globals, 0, sizeof(*globals));
    globals->imageFreeList =
        RwFreeListCreateAndPreallocateSpace(imageTKList.sizeOfStruct, imageFreeListBlockSize, alignof(RwImage),
                                            imageFreeListPreallocBlocks, &imageFreeListRecord);
    // Each step runs only if the one before it succeeded, so a null scratch buffer at the end
    // stands for a failure anywhere in the chain and one test is enough.
    if (globals->imageFreeList)
        globals->formatEntryFreeList = RwFreeListCreateAndPreallocateSpace(
            sizeof(rwImageFormatEntry), formatFreeListBlockSize, alignof(rwImageFormatEntry),
            formatFreeListPreallocBlocks, &formatFreeListRecord);
    if (globals->formatEntryFreeList)
        globals->searchPath = static_cast<RwChar *>(RwMalloc(rwIMAGEINITIALBUFFERSIZE));
    if (globals->searchPath)
        globals->scratchBuffer = static_cast<RwChar *>(RwMalloc(rwIMAGEINITIALBUFFERSIZE));
    if (!globals->scratchBuffer) {
        ImageReleaseGlobals(globals);
        return nullptr;
    }
    globals->searchPathCapacity = rwIMAGEINITIALBUFFERSIZE;
    globals->searchPath[0] = '\0';
    globals->scratchSize = rwIMAGEINITIALBUFFERSIZE;
    // The count must go up before the gamma call: RwImageSetGamma returns without filling the
    // tables while it is 0.
    imageModule.numInstances++;
    RwImageSetGamma(1.0f);
    return instance;
}

void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // The plug-in registry and the list parameters are not touched, so they still apply if the
    // module is opened again.
    ImageReleaseGlobals(RWMODULEGLOBAL(rwImageGlobals, imageModule));
    imageModule.numInstances--;
    return instance;
}
