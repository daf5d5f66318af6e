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

/* Module open and close (module 0x40D, no data): count the instance. */
void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size);
