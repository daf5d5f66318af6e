/* Vectors: arithmetic, the table-driven square roots and the default array
 * transforms.
 *
 * The root tables are indexed by the lowest exponent bit and the top 11
 * fraction bits of the input (rounded by adding 0x800 first); an entry holds
 * the root's bit pattern with the exponent bias adjusted so that adding the
 * halved (or, for the inverse, negated and halved) exponent of the input
 * gives the result's bits. Entries are computed at extended precision and
 * rounded once to single precision. Sums of squares are rounded to float
 * before they reach the roots; the build forbids contraction, so the results
 * are the same on every machine. */
#include "bavector.h"

#include <cmath>
#include <cstring>

#include "bamatrix.h"
#include "rwcore.h"
#include "rwmodules.h"

/* Module data, at the module's offset in the engine instance block. */
struct rwVectorGlobals
{
    RwUInt32 *sqrtTable;    /* 4,096 entries: [0, 2048) for [2,4), [2048, 4096) for [1,2) */
    RwUInt32 *invSqrtTable; /* same layout */
    // Open fills both slots through _rwVectorSetMultFn, which swaps a null for a default, so the
    // transform calls use them without a null check.
    rwVectorMultFn multPoint;
    rwVectorMultFn multVector;
};

// Holds the offset of this module's data in the instance block and a count of successful opens.
// The public calls and the root lookups assert that the count is non-zero.
static RwModuleInfo vectorModule;

// A const at namespace scope has internal linkage in C++, so extern is needed for other files to
// link to this size.
extern const RwInt32 _rwVectorModuleDataSize = sizeof(rwVectorGlobals);

// Expands to an lvalue, so it serves for reading and for assigning. It depends on globalsOffset,
// which _rwVectorOpen must set first.
#define RWVECTORGLOBAL(var) (RWMODULEGLOBAL(rwVectorGlobals, vectorModule)->var)

// Two octaves of 2,048 four-byte entries: 2 × 2048 × 4 = 16,384 bytes for each table.
static const RwUInt32 rwSqrtTableBytes = 2 * rwSQRTTABLESIZE * sizeof(RwUInt32);

// Copies the bytes with memcpy because reading a float through an integer pointer would break the
// language's aliasing rules.
static RwUInt32 RealBits(RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

static RwReal BitsReal(RwUInt32 bits)
{
    RwReal value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

/* Square root of the float with the given bits, rounded once to float. */
static RwUInt32 SqrtBits(RwUInt32 xBits)
{
    return RealBits(static_cast<RwReal>(std::sqrt(static_cast<long double>(BitsReal(xBits)))));
}

// Both the root and the division stay in long double, so the only rounding to float is the final
// cast; dividing a float root would round twice.
static RwUInt32 InvSqrtBits(RwUInt32 xBits)
{
    long double x = BitsReal(xBits);
    return RealBits(static_cast<RwReal>(1.0L / std::sqrt(x)));
}

// Returns a table the caller must release with RwFree, or null with E_RW_NOMEM raised when the
// allocation fails.
static RwUInt32 *SqrtTableCreate(void)
{
    RWFUNCTION();
    auto *table = static_cast<RwUInt32 *>(RwMalloc(rwSqrtTableBytes));
    if (!table) {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rwSqrtTableBytes));
        return static_cast<RwUInt32 *>(nullptr);
    }
    for (RwUInt32 i = 0; i < rwSQRTTABLESIZE; i++) {
        // A step of 0x1000 is one unit of the 11-bit fraction. Inputs in [1,2) have an odd
        // exponent field (127), which sets the top index bit, hence the upper half. The lookup
        // adds back the halved exponent, 0x1FC00000 for 1.0 and 0x20000000 for 2.0, so each half
        // subtracts its own amount.
        table[rwSQRTTABLESIZE + i] = SqrtBits(0x3F800000u + i * 0x1000u) - 0x1FC00000u;
        table[i] = SqrtBits(0x40000000u + i * 0x1000u) - 0x20000000u;
    }
    return table;
}

static RwUInt32 *InvSqrtTableCreate(void)
{
    RWFUNCTION();
    auto *table = static_cast<RwUInt32 *>(RwMalloc(rwSqrtTableBytes));
    if (!table) {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rwSqrtTableBytes));
        return static_cast<RwUInt32 *>(nullptr);
    }
    for (RwUInt32 i = 0; i < rwSQRTTABLESIZE; i++) {
        // The biases are swapped relative to the plain root because the lookup adds the
        // complemented exponent: for 1.0 that term is 0x20000000, for 2.0 it is 0x1FC00000.
        // Changing either constant means changing the mask and shift in _rwInvSqrt too.
        table[rwSQRTTABLESIZE + i] = InvSqrtBits(0x3F800000u + i * 0x1000u) - 0x20000000u;
        table[i] = InvSqrtBits(0x40000000u + i * 0x1000u) - 0x1FC00000u;
    }
    return table;
}

/* Table lookups: no tracing, they are the engine's innermost arithmetic. */
RwReal _rwSqrt(RwReal num)
{
    RWASSERTRET(vectorModule.numInstances, 0.0f);
    RWASSERT(num >= ((RwReal)0));
    const RwUInt32 bits = RealBits(num);
    // Zero has no table entry. Without this exit it would pick entry 0 and give a tiny positive
    // number, and the zero-length tests in the normalise routines would not fire.
    if (bits == 0)
        return 0.0f;
    // Adds half an index step to round to nearest. A carry may run into the exponent, as when a
    // value just below 2 becomes 2.0; that works because index and exponent are both taken from t.
    const RwUInt32 t = bits + 0x800u;
    const RwUInt32 index = (t >> rwSQRTTABLESHIFT) & 0xFFFu;
    // For 4.0 the index is 0x800, whose entry is 0x1FC00000; the halved exponent adds 0x20400000,
    // giving 0x40000000, which is 2.0. The mask keeps the halved exponent field and drops the
    // fraction bits, which the entry already accounts for.
    return BitsReal(RWVECTORGLOBAL(sqrtTable)[index] + ((t >> 1) & 0x3FC00000u));
}

// Gives 0 rather than infinity for a zero input, so scaling a zero vector by the result leaves it
// zero.
RwReal _rwInvSqrt(RwReal num)
{
    RWASSERTRET(vectorModule.numInstances, 0.0f);
    RWASSERT(num >= ((RwReal)0));
    const RwUInt32 bits = RealBits(num);
    if (bits == 0)
        return 0.0f;
    const RwUInt32 t = bits + 0x800u;
    const RwUInt32 index = (t >> rwSQRTTABLESHIFT) & 0xFFFu;
    // Complementing t negates the exponent before it is halved. For 4.0 the entry is 0x1F800000
    // and the masked term is 0x1F800000; their sum 0x3F000000 is 0.5. The mask also removes the
    // complemented sign bit, which the shift moves to bit 30.
    return BitsReal(RWVECTORGLOBAL(invSqrtTable)[index] + ((~t >> 1) & 0x3FC00000u));
}

/* Default transforms: each input is read whole before its output is written,
 * so the arrays may be the same. */
static RwV3d *VectorMultPoint(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                              const RwMatrix *matrix)
{
    RWFUNCTION();
    for (RwInt32 i = 0; i < numPoints; i++) {
        // The copy covers identical arrays only. If the output began one element after the input,
        // writing out[0] would destroy in[1] before it was read.
        const RwV3d in = pointsIn[i];
        RwV3d out;
        out.x = in.x * matrix->right.x + in.y * matrix->up.x + in.z * matrix->at.x + matrix->pos.x;
        out.y = in.x * matrix->right.y + in.y * matrix->up.y + in.z * matrix->at.y + matrix->pos.y;
        out.z = in.x * matrix->right.z + in.y * matrix->up.z + in.z * matrix->at.z + matrix->pos.z;
        pointsOut[i] = out;
    }
    return pointsOut;
}

// Leaves out the pos row, so directions turn and scale but do not move. With identity rotation
// rows and pos (10, 0, 0), the vector (1, 2, 3) stays as it is, where VectorMultPoint gives (11,
// 2, 3).
static RwV3d *VectorMultVector(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                               const RwMatrix *matrix)
{
    RWFUNCTION();
    for (RwInt32 i = 0; i < numPoints; i++) {
        const RwV3d in = vectorsIn[i];
        RwV3d out;
        out.x = in.x * matrix->right.x + in.y * matrix->up.x + in.z * matrix->at.x;
        out.y = in.x * matrix->right.y + in.y * matrix->up.y + in.z * matrix->at.y;
        out.z = in.x * matrix->right.z + in.y * matrix->up.z + in.z * matrix->at.z;
        vectorsOut[i] = out;
    }
    return vectorsOut;
}

// Replaces both slots at once: passing null for one restores its default even if a custom routine
// was installed there. It does not assert an open module, because _rwVectorOpen calls it before
// the count is raised.
RwBool _rwVectorSetMultFn(rwVectorMultFn multPoint, rwVectorMultFn multVector)
{
    RWFUNCTION();
    RWVECTORGLOBAL(multPoint) = multPoint ? multPoint : VectorMultPoint;
    RWVECTORGLOBAL(multVector) = multVector ? multVector : VectorMultVector;
    return TRUE;
}

RwV3d *RwV3dTransformPoints(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                            const RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(vectorModule.numInstances, pointsOut);
    RWASSERTRET(pointsOut, pointsOut);
    RWASSERTRET(pointsIn, pointsOut);
    RWASSERTRET(matrix, pointsOut);
    // numPoints goes to the installed routine unchecked; the default does nothing for zero or a
    // negative count.
    return RWVECTORGLOBAL(multPoint)(pointsOut, pointsIn, numPoints, matrix);
}

RwV3d *RwV3dTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                             const RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(vectorModule.numInstances, vectorsOut);
    RWASSERTRET(vectorsOut, vectorsOut);
    RWASSERTRET(vectorsIn, vectorsOut);
    RWASSERTRET(matrix, vectorsOut);
    return RWVECTORGLOBAL(multVector)(vectorsOut, vectorsIn, numPoints, matrix);
}

/* ---- 2D ---- */

void RwV2dAssign(RwV2d *target, const RwV2d *source)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(target);
    RWASSERTRET(source);
    *target = *source;
    return;
}

// Each component is read and written independently, so out may be either input; the same holds for
// the subtract and scale routines.
void RwV2dAdd(RwV2d *out, const RwV2d *ina, const RwV2d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(ina);
    RWASSERTRET(inb);
    out->x = ina->x + inb->x;
    out->y = ina->y + inb->y;
    return;
}

void RwV2dSub(RwV2d *out, const RwV2d *ina, const RwV2d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(ina);
    RWASSERTRET(inb);
    out->x = ina->x - inb->x;
    out->y = ina->y - inb->y;
    return;
}

void RwV2dScale(RwV2d *out, const RwV2d *in, RwReal scalar)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(in);
    out->x = in->x * scalar;
    out->y = in->y * scalar;
    return;
}

RwReal RwV2dDotProduct(const RwV2d *ina, const RwV2d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(ina, 0.0f);
    RWASSERTRET(inb, 0.0f);
    return ina->x * inb->x + ina->y * inb->y;
}

RwReal RwV2dLength(const RwV2d *in)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(in, 0.0f);
    const RwReal sum = in->x * in->x + in->y * in->y;
    return _rwSqrt(sum);
}

// Length and factor come from separate table lookups on the same sum, so their product need not be
// exactly 1. For (3, 4) the sum is 25, the length 5 and the factor about 0.2, giving roughly (0.6,
// 0.8).
RwReal RwV2dNormalize(RwV2d *out, const RwV2d *in)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out, 0.0f);
    RWASSERTRET(in, 0.0f);
    const RwReal sum = in->x * in->x + in->y * in->y;
    const RwReal length = _rwSqrt(sum);
    const RwReal factor = _rwInvSqrt(sum);
    out->x = in->x * factor;
    out->y = in->y * factor;
    // By now out already holds zeros, since the factor was 0. Components so small that their
    // squares underflow to zero also end up here.
    if (length <= 0.0f)
        RWERROR(E_RW_ZEROLENGTH);
    return length;
}

void RwV2dLineNormal(RwV2d *out, const RwV2d *ina, const RwV2d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(ina);
    RWASSERTRET(inb);
    /* Through locals, so an output that is an input still gives the normal. */
    const RwReal x = ina->y - inb->y;
    // Together with x this is the direction from ina to inb turned a quarter turn, as RwV2dPerp
    // does. From (0, 0) to (2, 0) it gives (0, 2), the factor is 0.5 and the normal is (0, 1).
    const RwReal y = inb->x - ina->x;
    const RwReal sum = x * x + y * y;
    const RwReal factor = _rwInvSqrt(sum);
    out->x = x * factor;
    out->y = y * factor;
    return;
}

void RwV2dPerp(RwV2d *out, const RwV2d *in)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(in);
    // Built whole before the store: with out equal to in, writing x first would lose the value y
    // needs. (3, 1) becomes (-1, 3).
    const RwV2d perp = {-in->y, in->x};
    *out = perp;
    return;
}

/* ---- 3D ---- */

void RwV3dAssign(RwV3d *target, const RwV3d *source)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(target);
    RWASSERTRET(source);
    *target = *source;
    return;
}

void RwV3dAdd(RwV3d *out, const RwV3d *ina, const RwV3d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(ina);
    RWASSERTRET(inb);
    out->x = ina->x + inb->x;
    out->y = ina->y + inb->y;
    out->z = ina->z + inb->z;
    return;
}

void RwV3dSub(RwV3d *out, const RwV3d *ina, const RwV3d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(ina);
    RWASSERTRET(inb);
    out->x = ina->x - inb->x;
    out->y = ina->y - inb->y;
    out->z = ina->z - inb->z;
    return;
}

void RwV3dScale(RwV3d *out, const RwV3d *in, RwReal scalar)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(in);
    out->x = in->x * scalar;
    out->y = in->y * scalar;
    out->z = in->z * scalar;
    return;
}

// Accumulates, so out must hold a valid vector on entry.
void RwV3dIncrementScaled(RwV3d *out, const RwV3d *in, RwReal scalar)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(in);
    out->x += in->x * scalar;
    out->y += in->y * scalar;
    out->z += in->z * scalar;
    return;
}

void RwV3dNegate(RwV3d *out, const RwV3d *in)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(in);
    out->x = -in->x;
    out->y = -in->y;
    out->z = -in->z;
    return;
}

RwReal RwV3dDotProduct(const RwV3d *ina, const RwV3d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(ina, 0.0f);
    RWASSERTRET(inb, 0.0f);
    return ina->x * inb->x + ina->y * inb->y + ina->z * inb->z;
}

void RwV3dCrossProduct(RwV3d *out, const RwV3d *ina, const RwV3d *inb)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out);
    RWASSERTRET(ina);
    RWASSERTRET(inb);
    RWASSERT(ina != out);
    RWASSERT(inb != out);
    /* Computed into a local so an aliased output still gets the right product. */
    RwV3d result;
    // The order of the operands fixes the sign: (1, 0, 0) × (0, 1, 0) gives (0, 0, 1), and
    // swapping the inputs negates it.
    result.x = ina->y * inb->z - ina->z * inb->y;
    result.y = ina->z * inb->x - ina->x * inb->z;
    result.z = ina->x * inb->y - ina->y * inb->x;
    *out = result;
    return;
}

RwReal RwV3dLength(const RwV3d *in)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(in, 0.0f);
    const RwReal sum = in->x * in->x + in->y * in->y + in->z * in->z;
    return _rwSqrt(sum);
}

RwReal RwV3dNormalize(RwV3d *out, const RwV3d *in)
{
    RWAPIFUNCTION();
    RWASSERT(vectorModule.numInstances);
    RWASSERTRET(out, 0.0f);
    RWASSERTRET(in, 0.0f);
    // Taken before out is written, so normalising in place works.
    const RwReal sum = in->x * in->x + in->y * in->y + in->z * in->z;
    const RwReal length = _rwSqrt(sum);
    const RwReal factor = _rwInvSqrt(sum);
    out->x = in->x * factor;
    out->y = in->y * factor;
    out->z = in->z * factor;
    if (length <= 0.0f)
        RWERROR(E_RW_ZEROLENGTH);
    return length;
}

// Unlike RwV3dNormalize it returns the factor, not the length, and raises no error for a zero
// vector: (0, 0, 2) returns 0.5. It also saves the second table lookup.
RwReal _rwV3dNormalize(RwV3d *out, const RwV3d *in)
{
    RWFUNCTION();
    RWASSERTRET(out, 0.0f);
    RWASSERTRET(in, 0.0f);
    const RwReal sum = in->x * in->x + in->y * in->y + in->z * in->z;
    const RwReal factor = _rwInvSqrt(sum);
    out->x = in->x * factor;
    out->y = in->y * factor;
    out->z = in->z * factor;
    return factor;
}

/* ---- Module ---- */

void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must come first, since each RWVECTORGLOBAL access below finds the module's data through this
    // offset.
    vectorModule.globalsOffset = offset;
    _rwVectorSetMultFn(nullptr, nullptr);
    RWVECTORGLOBAL(sqrtTable) = SqrtTableCreate();
    if (!RWVECTORGLOBAL(sqrtTable))
        return static_cast<void *>(nullptr);
    RWVECTORGLOBAL(invSqrtTable) = InvSqrtTableCreate();
    if (!RWVECTORGLOBAL(invSqrtTable)) {
        /* The close is not run for a module whose open failed. */
        RwFree(RWVECTORGLOBAL(sqrtTable));
        // Cleared so that no pointer to the freed table remains in the instance block.
        RWVECTORGLOBAL(sqrtTable) = nullptr;
        return static_cast<void *>(nullptr);
    }
    // Raised only once both tables exist, so a failed open leaves the count unchanged.
    vectorModule.numInstances++;
    return instance;
}

// Clears each pointer after freeing it, and the null tests skip a table that is already gone. The
// tables go before the count drops, and roots must not be taken after this call.
void *_rwVectorClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RWVECTORGLOBAL(invSqrtTable)) {
        RwFree(RWVECTORGLOBAL(invSqrtTable));
        RWVECTORGLOBAL(invSqrtTable) = nullptr;
    }
    if (RWVECTORGLOBAL(sqrtTable)) {
        RwFree(RWVECTORGLOBAL(sqrtTable));
        RWVECTORGLOBAL(sqrtTable) = nullptr;
    }
    vectorModule.numInstances--;
    return instance;
}
