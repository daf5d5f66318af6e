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

/* Round to float, truncate toward zero, keep the low 8 bits. Values beyond the
 * 32-bit range (or NaN) have no defined conversion in C++; they give 0 rather
 * than whatever the processor makes of them. */
static RwUInt8 ByteFromReal(RwReal channel)
{
    const RwReal v = channel * 255.0f + 0.5f;
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return static_cast<RwUInt8>(static_cast<RwUInt32>(static_cast<RwInt32>(v)) & 0xFFu);
}

void RwRGBAFromRwRGBAReal(RwRGBA *result, const RwRGBAReal *source)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(source);
    result->red = ByteFromReal(source->red);
    result->green = ByteFromReal(source->green);
    result->blue = ByteFromReal(source->blue);
    result->alpha = ByteFromReal(source->alpha);
}

void RwRGBARealFromRwRGBA(RwRGBAReal *result, const RwRGBA *source)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(source);
    result->red = source->red * rwRealFromByte;
    result->green = source->green * rwRealFromByte;
    result->blue = source->blue * rwRealFromByte;
    result->alpha = source->alpha * rwRealFromByte;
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
