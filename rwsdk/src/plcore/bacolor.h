/* Colours: the 8-bit form RwRGBA (what rasters, images and clears take) and
 * the float form RwRGBAReal (what lighting, resampling and palette building
 * compute with), their arithmetic, and the exact rounding between the two.
 *
 * Float channels are not clamped anywhere: a channel outside 0..1 converts
 * through the low 8 bits of its rounded value (1.5 gives 127, -0.01 gives
 * 254), which stored data and callers may rely on. Every byte survives a
 * round trip byte -> float -> byte. */
#pragma once

#include "rwtypes.h"

/* 8-bit channels, in this order. */
struct RwRGBA
{
    RwUInt8 red;
    RwUInt8 green;
    RwUInt8 blue;
    RwUInt8 alpha;
};

/* Float channels, nominally 0..1, in this order. */
struct RwRGBAReal
{
    RwReal red;
    RwReal green;
    RwReal blue;
    RwReal alpha;
};

/* Float arithmetic on all four channels; no result. */
void RwRGBARealAdd(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2);
void RwRGBARealSub(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2);
void RwRGBARealScale(RwRGBAReal *result, const RwRGBAReal *source, RwReal scalar); /* alpha too */

/* Conversions: c × 255 + 0.5 truncated, low 8 bits kept; and byte × (1/255). */
void RwRGBAFromRwRGBAReal(RwRGBA *result, const RwRGBAReal *source);
void RwRGBARealFromRwRGBA(RwRGBAReal *result, const RwRGBA *source);

/* The same two conversions inline, unchecked, for the engine's own per-pixel loops. */
inline RwUInt8 _rwByteFromReal(RwReal channel)
{
    /* Values beyond the 32-bit range (or NaN) have no defined conversion in C++; they give 0
     * rather than whatever the processor makes of them. */
    const RwReal v = channel * 255.0f + 0.5f;
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return static_cast<RwUInt8>(static_cast<RwUInt32>(static_cast<RwInt32>(v)) & 0xFFu);
}

inline void _rwRGBAFromRGBAReal(RwRGBA *result, const RwRGBAReal *source)
{
    result->red = _rwByteFromReal(source->red);
    result->green = _rwByteFromReal(source->green);
    result->blue = _rwByteFromReal(source->blue);
    result->alpha = _rwByteFromReal(source->alpha);
}

inline void _rwRGBARealFromRGBA(RwRGBAReal *result, const RwRGBA *source)
{
    constexpr RwReal fromByte = 1.0f / 255.0f; /* the single-precision constant nearest 1/255 */
    result->red = source->red * fromByte;
    result->green = source->green * fromByte;
    result->blue = source->blue * fromByte;
    result->alpha = source->alpha * fromByte;
}

/* Module open and close (module 0x40D, no data): count the instance. */
void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size);
