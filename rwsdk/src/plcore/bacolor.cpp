/* Colours: float colour arithmetic and the conversions between 8-bit and
 * float channels.
 *
 * The module has no data of its own; it counts its opens so the arithmetic
 * can check that the engine is running. The conversions do not check it:
 * image code calls them at any time. */
#include "bacolor.h"

#include <bit>

#include "rwcore.h"
#include "rwmodules.h"

static RwModuleInfo colorModule;

extern const RwInt32 _rwColorModuleDataSize = 0;

/* The single-precision constant nearest 1/255 (bits 0x3B808081). */
static constexpr RwReal rwRealFromByte = 1.0f / 255.0f;
static_assert(std::bit_cast<RwUInt32>(rwRealFromByte) == 0x3B808081u);

void RwRGBARealAdd(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2)
{
    RWAPIFUNCTION();
    RWASSERT(colorModule.numInstances);
    RWASSERTRET(result);
    RWASSERTRET(source1);
    RWASSERTRET(source2);
    result->red = source1->red + source2->red;
    result->green = source1->green + source2->green;
    result->blue = source1->blue + source2->blue;
    result->alpha = source1->alpha + source2->alpha;
}

void RwRGBARealSub(RwRGBAReal *result, const RwRGBAReal *source1, const RwRGBAReal *source2)
{
    RWAPIFUNCTION();
    RWASSERT(colorModule.numInstances);
    RWASSERTRET(result);
    RWASSERTRET(source1);
    RWASSERTRET(source2);
    result->red = source1->red - source2->red;
    result->green = source1->green - source2->green;
    result->blue = source1->blue - source2->blue;
    result->alpha = source1->alpha - source2->alpha;
}

void RwRGBARealScale(RwRGBAReal *result, const RwRGBAReal *source, RwReal scalar)
{
    RWAPIFUNCTION();
    RWASSERT(colorModule.numInstances);
    RWASSERTRET(result);
    RWASSERTRET(source);
    result->red = source->red * scalar;
    result->green = source->green * scalar;
    result->blue = source->blue * scalar;
    result->alpha = source->alpha * scalar;
}

void RwRGBAFromRwRGBAReal(RwRGBA *result, const RwRGBAReal *source)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(source);
    _rwRGBAFromRGBAReal(result, source);
}

void RwRGBARealFromRwRGBA(RwRGBAReal *result, const RwRGBA *source)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(source);
    _rwRGBARealFromRGBA(result, source);
}

void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    colorModule.numInstances++;
    return instance;
}

void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    colorModule.numInstances--;
    return instance;
}
