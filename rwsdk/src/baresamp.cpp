/* Image resampling by area averaging.
 *
 * Each destination pixel averages the source area it covers, partly covered
 * source pixels weighing by the part covered. Source positions are 16.16
 * fixed point in 32 bits, which bounds a side at 32767 pixels. The area of a
 * pixel ends one fixed-point unit before the next pixel's start, so a 2 x 1
 * source {0, 255} averages to 127, not 128. A step is the size ratio rounded
 * to single precision and truncated; for large sources that rounding can go
 * up, and a step is then lowered to the largest one that keeps the last
 * pixel's area inside the source.
 *
 * Mip levels halve both sides exactly; that case has a path of its own which
 * does the general path's single-precision operations in the same order (the
 * four channels of a pixel side by side, the loops unrolled), so its bytes are
 * the same. */
#include "baimagepriv.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/* The largest side fixed-point positions can address. */
#define rwRESAMPLEMAXSIZE 32767

/* Colour arithmetic of the inner loops, channel by channel in single precision. */
static inline void ColourScale(RwRGBAReal *out, const RwRGBAReal *in, RwReal scalar)
{
    out->red = in->red * scalar;
    out->green = in->green * scalar;
    out->blue = in->blue * scalar;
    out->alpha = in->alpha * scalar;
}

static inline void ColourAdd(RwRGBAReal *out, const RwRGBAReal *a, const RwRGBAReal *b)
{
    out->red = a->red + b->red;
    out->green = a->green + b->green;
    out->blue = a->blue + b->blue;
    out->alpha = a->alpha + b->alpha;
}

/* The average colour of one source row between x0 and x1 (16.16, inclusive). */
static void ImageResampleGetSpan(RwRGBAReal *colour, const RwImage *image, RwInt32 x0, RwInt32 x1, RwInt32 row)
{
    const auto *pixels = reinterpret_cast<const RwRGBA *>(image->cpPixels + static_cast<size_t>(row) * image->stride);
    const RwReal rx = static_cast<RwReal>(x1 - x0) / 65536.0f;
    RwRGBAReal sum;
    RwRGBAReal pixel;
    _rwRGBARealFromRGBA(&pixel, &pixels[x0 >> 16]);
    if ((x0 >> 16) == (x1 >> 16)) {
        ColourScale(&sum, &pixel, rx);
    } else {
        RwInt32 e = (x0 & ~0xFFFF) + 0x10000;
        ColourScale(&sum, &pixel, static_cast<RwReal>(e - x0) / 65536.0f);
        while ((e >> 16) != (x1 >> 16)) {
            _rwRGBARealFromRGBA(&pixel, &pixels[e >> 16]);
            ColourAdd(&sum, &sum, &pixel);
            e += 0x10000;
        }
        _rwRGBARealFromRGBA(&pixel, &pixels[e >> 16]);
        ColourScale(&pixel, &pixel, static_cast<RwReal>(x1 - e) / 65536.0f);
        ColourAdd(&sum, &sum, &pixel);
    }
    ColourScale(colour, &sum, 1.0f / rx);
}

/* The average colour of the source area (x0, y0) to (x1, y1) (16.16, inclusive). */
static void ImageResampleGetAvgPixel(RwRGBAReal *colour, const RwImage *image, RwInt32 x0, RwInt32 y0, RwInt32 x1,
                                     RwInt32 y1)
{
    const RwReal ry = static_cast<RwReal>(y1 - y0) / 65536.0f;
    RwRGBAReal span;
    if ((y0 >> 16) == (y1 >> 16)) {
        ImageResampleGetSpan(&span, image, x0, x1, y0 >> 16);
        ColourScale(colour, &span, ry);
    } else {
        RwInt32 m = (y0 & ~0xFFFF) + 0x10000;
        ImageResampleGetSpan(&span, image, x0, x1, y0 >> 16);
        ColourScale(colour, &span, static_cast<RwReal>(m - y0) / 65536.0f);
        while ((m >> 16) != (y1 >> 16)) {
            ImageResampleGetSpan(&span, image, x0, x1, m >> 16);
            ColourAdd(colour, colour, &span);
            m += 0x10000;
        }
        ImageResampleGetSpan(&span, image, x0, x1, m >> 16);
        ColourScale(&span, &span, static_cast<RwReal>(y1 - m) / 65536.0f);
        ColourAdd(colour, colour, &span);
    }
    ColourScale(colour, colour, 1.0f / ry);
}

/* The 16.16 step from source size to destination size, no larger than keeps the last
 * destination pixel's area inside the source. */
static RwInt32 ImageResampleStep(RwInt32 sourceSize, RwInt32 destSize)
{
    const RwReal ratio = static_cast<RwReal>(sourceSize) / static_cast<RwReal>(destSize);
    RwInt32 step = static_cast<RwInt32>(ratio * 65536.0f);
    const RwInt64 limit = (static_cast<RwInt64>(sourceSize) << 16) / destSize;
    if (step > limit)
        step = static_cast<RwInt32>(limit);
    return step;
}

/* Exact halving: a destination pixel covers source columns 2j, 2j + 1 and rows 2i, 2i + 1; the
 * general path's span weighs the first pixel by 1 and the second by 0xFFFF / 0x10000 (the area
 * ends one unit short), divides by the span's width, and combines the two rows' spans the same
 * way. Multiplying by 1 changes no finite value, so it is left out; everything else is done in
 * the same order in single precision. */
static void ImageResampleHalf(RwImage *dstImage, const RwImage *srcImage)
{
    constexpr RwReal fromByte = 1.0f / 255.0f;
    const RwReal last = static_cast<RwReal>(0xFFFF) / 65536.0f;
    const RwReal scale = 1.0f / (static_cast<RwReal>(0x1FFFF) / 65536.0f);
#if defined(__SSE2__)
    /* The four channels of a pixel side by side, each lane doing the scalar operations. */
    const __m128 fromByteV = _mm_set1_ps(fromByte), lastV = _mm_set1_ps(last), scaleV = _mm_set1_ps(scale);
    const __m128 to255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128i zero = _mm_setzero_si128(), byteMask = _mm_set1_epi32(0xFF);
    /* The pair of source pixels at p, as (first pixel x 1/255) + (second pixel x 1/255 x last), times scale. */
    auto span = [&](const RwUInt8 *p) {
        const __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)), zero);
        const __m128 first = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(pair, zero)), fromByteV);
        const __m128 second = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(pair, zero)), fromByteV), lastV);
        return _mm_mul_ps(_mm_add_ps(first, second), scaleV);
    };
    for (RwInt32 i = 0; i < dstImage->height; i++)
    {
        const RwUInt8 *top = srcImage->cpPixels + static_cast<size_t>(2 * i) * srcImage->stride;
        const RwUInt8 *bottom = top + srcImage->stride;
        RwUInt8 *out = dstImage->cpPixels + static_cast<size_t>(i) * dstImage->stride;
        for (RwInt32 j = 0; j < 4 * dstImage->width; j += 4)
        {
            const __m128 colour = _mm_mul_ps(_mm_add_ps(span(top + 2 * j), _mm_mul_ps(span(bottom + 2 * j), lastV)), scaleV);
            /* Every channel lies in [0, 1]: the byte conversion needs no range check. */
            const __m128i bytes =
                _mm_and_si128(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(colour, to255), half)), byteMask);
            const RwInt32 value = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, zero), zero));
            std::memcpy(out + j, &value, 4);
        }
    }
#else
    RwReal first[256], second[256]; /* byte x (1/255), and that times the short weight */
    for (int b = 0; b < 256; b++)
    {
        first[b] = static_cast<RwReal>(b) * fromByte;
        second[b] = first[b] * last;
    }
    for (RwInt32 i = 0; i < dstImage->height; i++)
    {
        const RwUInt8 *top = srcImage->cpPixels + static_cast<size_t>(2 * i) * srcImage->stride;
        const RwUInt8 *bottom = top + srcImage->stride;
        RwUInt8 *out = dstImage->cpPixels + static_cast<size_t>(i) * dstImage->stride;
        for (RwInt32 j = 0; j < 4 * dstImage->width; j += 4)
            for (int c = 0; c < 4; c++)
            {
                const RwReal upper = (first[top[2 * j + c]] + second[top[2 * j + 4 + c]]) * scale;
                const RwReal lower = (first[bottom[2 * j + c]] + second[bottom[2 * j + 4 + c]]) * scale;
                out[j + c] = _rwByteFromReal((upper + lower * last) * scale);
            }
    }
#endif
}

RwImage *RwImageResample(RwImage *dstImage, const RwImage *srcImage)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(dstImage, static_cast<RwImage *>(nullptr));
    RWASSERTRET(srcImage, static_cast<RwImage *>(nullptr));
    RWASSERTRET((RwImageGetDepth(srcImage) == 32) && (RwImageGetDepth(dstImage) == 32),
                static_cast<RwImage *>(nullptr));
    RWASSERTRET(srcImage->cpPixels && dstImage->cpPixels, static_cast<RwImage *>(nullptr));
    /* Outside these sizes the fixed-point positions overflow, or a destination pixel would
     * cover less than two units of the source and its weights would divide by zero. */
    RWASSERTRET(srcImage->width > 0 && srcImage->height > 0 && srcImage->width <= rwRESAMPLEMAXSIZE &&
                    srcImage->height <= rwRESAMPLEMAXSIZE,
                static_cast<RwImage *>(nullptr));
    RWASSERTRET(dstImage->width > 0 && dstImage->height > 0 &&
                    dstImage->width <= static_cast<RwInt64>(srcImage->width) * 32768 &&
                    dstImage->height <= static_cast<RwInt64>(srcImage->height) * 32768,
                static_cast<RwImage *>(nullptr));
    dstImage->flags |= srcImage->flags & rwIMAGEGAMMACORRECTED;
    if (srcImage->width == 2 * dstImage->width && srcImage->height == 2 * dstImage->height)
        ImageResampleHalf(dstImage, srcImage);
    else
        _rwImageResampleAreas(dstImage, srcImage);
    return dstImage;
}

void _rwImageResampleAreas(RwImage *dstImage, const RwImage *srcImage)
{
    const RwInt32 xStep = ImageResampleStep(srcImage->width, dstImage->width);
    const RwInt32 yStep = ImageResampleStep(srcImage->height, dstImage->height);
    RwInt32 y0 = 0;
    for (RwInt32 i = 0; i < dstImage->height; i++) {
        auto *row = reinterpret_cast<RwRGBA *>(dstImage->cpPixels + static_cast<size_t>(i) * dstImage->stride);
        RwInt32 x0 = 0;
        for (RwInt32 j = 0; j < dstImage->width; j++) {
            RwRGBAReal colour;
            ImageResampleGetAvgPixel(&colour, srcImage, x0, y0, x0 + xStep - 1, y0 + yStep - 1);
            _rwRGBAFromRGBAReal(&row[j], &colour);
            x0 += xStep;
        }
        y0 += yStep;
    }
}

RwImage *RwImageCreateResample(const RwImage *srcImage, RwInt32 width, RwInt32 height)
{
    RWAPIFUNCTION();
    RWASSERT(imageModule.numInstances);
    RWASSERTRET(srcImage, static_cast<RwImage *>(nullptr));
    RWASSERTRET(width > 0, static_cast<RwImage *>(nullptr));
    RWASSERTRET(height > 0, static_cast<RwImage *>(nullptr));
    RwImage *image = RwImageCreate(width, height, 32);
    if (!image)
        return nullptr;
    if (!RwImageAllocatePixels(image)) {
        RwImageDestroy(image);
        return nullptr;
    }
    const RwImage *source = srcImage;
    RwImage *expanded = nullptr;
    if (srcImage->depth != 32) {
        expanded = _rwImageCreate32BitCopy(srcImage);
        if (!expanded) {
            RwImageDestroy(image);
            return nullptr;
        }
        source = expanded;
    }
    RwImage *result = RwImageResample(image, source);
    RwImageDestroy(expanded);
    if (!result) {
        RwImageDestroy(image);
        return nullptr;
    }
    return image;
}
