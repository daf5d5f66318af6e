/* Single-precision floating-point mode and the fast transform routines.
 *
 * The x87 control word is read and written with fnstcw/fldcw where the
 * processor has an x87 unit (x86 and x86-64); elsewhere the three routines
 * do nothing. On x86-64 the engine's float arithmetic runs on SSE, so the
 * x87 word does not change its results, but long-double work elsewhere in
 * the process would see it, as it would on a 32-bit x86 build. The flush-to-zero
 * bit does change SSE results: values that would be denormal become zero
 * while the device runs.
 *
 * The transforms read each point whole before writing it (so the arrays may
 * be one), add the products in the order x, y, z, then the translation, and
 * round every step to single precision (the build forbids contraction), so
 * they give exactly what the portable routines give. */
#include "d3d8fpu.h"

#include "bamatrixrows.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define RWD3D8_HAVE_X87 1
#else
#define RWD3D8_HAVE_X87 0
#endif

namespace
{

RwUInt16 g_WorkingControlWord = 0; /* the word last loaded by the set routines */
RwUInt16 g_SavedControlWord = 0;   /* the word found when the mode was set */
bool g_ModeSet = false;            /* a word was saved and not yet restored */

RwUInt16 LoadSinglePrecision(RwUInt16 word)
{
    return static_cast<RwUInt16>((word & 0xFCFF) | rwD3D8FPUEXCEPTIONMASKS);
}

void LoadControlWord(RwUInt16 word)
{
#if RWD3D8_HAVE_X87
    __asm__ __volatile__("fldcw %0" : : "m"(word));
#else
    (void)word;
#endif
}

} // namespace

RwUInt16 _rwD3D8FPUGetControlWord(void)
{
#if RWD3D8_HAVE_X87
    RwUInt16 word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
#else
    return 0;
#endif
}

RwUInt16 _rwD3D8FPUGetSavedControlWord(void) { return g_SavedControlWord; }

void _rwD3D8FPUSetSinglePrecision(void)
{
    g_WorkingControlWord = _rwD3D8FPUGetControlWord();
    g_SavedControlWord = g_WorkingControlWord;
    g_ModeSet = true;
    g_WorkingControlWord = LoadSinglePrecision(g_WorkingControlWord);
    LoadControlWord(g_WorkingControlWord);
}

void _rwD3D8FPUReapplySinglePrecision(void)
{
    g_WorkingControlWord = LoadSinglePrecision(_rwD3D8FPUGetControlWord());
    LoadControlWord(g_WorkingControlWord);
}

/* A stop after a start that never reached its finalize step has no saved word: loading the
 * zero word would unmask every exception. */
void _rwD3D8FPURestoreControlWord(void)
{
    if (!g_ModeSet)
        return;
    LoadControlWord(g_SavedControlWord);
    g_ModeSet = false;
}

void _rwD3D8FPUSetFlushToZero(RwBool enable)
{
#if RWD3D8_HAVE_X87
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(enable ? (csr | rwD3D8MXCSRFLUSHTOZERO) : (csr & ~static_cast<unsigned int>(rwD3D8MXCSRFLUSHTOZERO)));
#else
    (void)enable;
#endif
}

RwUInt32 _rwD3D8FPUGetMXCSR(void)
{
#if RWD3D8_HAVE_X87
    return _mm_getcsr();
#else
    return 0;
#endif
}

RwV3d *_rwD3D8FastTransformPoints(RwV3d *pointsOut, const RwV3d *pointsIn, RwInt32 numPoints,
                                  const RwMatrix *matrix)
{
    const RwV3d &r = matrix->right;
    const RwV3d &u = matrix->up;
    const RwV3d &a = matrix->at;
    const RwV3d &p = matrix->pos;
    for (RwInt32 i = 0; i < numPoints; i++)
    {
        const RwReal x = pointsIn[i].x;
        const RwReal y = pointsIn[i].y;
        const RwReal z = pointsIn[i].z;
        pointsOut[i].x = x * r.x + y * u.x + z * a.x + p.x;
        pointsOut[i].y = x * r.y + y * u.y + z * a.y + p.y;
        pointsOut[i].z = x * r.z + y * u.z + z * a.z + p.z;
    }
    return pointsOut;
}

RwV3d *_rwD3D8FastTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints,
                                   const RwMatrix *matrix)
{
    const RwV3d &r = matrix->right;
    const RwV3d &u = matrix->up;
    const RwV3d &a = matrix->at;
    for (RwInt32 i = 0; i < numPoints; i++)
    {
        const RwReal x = vectorsIn[i].x;
        const RwReal y = vectorsIn[i].y;
        const RwReal z = vectorsIn[i].z;
        vectorsOut[i].x = x * r.x + y * u.x + z * a.x;
        vectorsOut[i].y = x * r.y + y * u.y + z * a.y;
        vectorsOut[i].z = x * r.z + y * u.z + z * a.z;
    }
    return vectorsOut;
}

/* True when the two matrices share any byte. */
static bool MatricesOverlap(const RwMatrix *a, const RwMatrix *b)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + sizeof(RwMatrix) && y < x + sizeof(RwMatrix);
}

/* The destination differs from both sources (the product's caller checks), so rows are
 * written as they are computed; only the twelve floats are touched, never the flags. */
void _rwD3D8FastMatrixMultiply(RwMatrix *dstMat, const RwMatrix *srcMat1, const RwMatrix *srcMat2)
{
    const RwMatrix &b = *srcMat2;
    if (!MatricesOverlap(dstMat, srcMat1) && !MatricesOverlap(dstMat, srcMat2))
    {
        /* Nothing written is read again: every row from the sources as they
         * are (the same products and sums), so the rows are computed side by
         * side, a column per lane. */
        _rwMatrixProductRows(dstMat, srcMat1, srcMat2);
        return;
    }
    const RwV3d *rowsIn[3] = {&srcMat1->right, &srcMat1->up, &srcMat1->at};
    RwV3d *rowsOut[3] = {&dstMat->right, &dstMat->up, &dstMat->at};
    for (int row = 0; row < 3; row++)
    {
        const RwV3d &v = *rowsIn[row];
        rowsOut[row]->x = v.x * b.right.x + v.y * b.up.x + v.z * b.at.x;
        rowsOut[row]->y = v.x * b.right.y + v.y * b.up.y + v.z * b.at.y;
        rowsOut[row]->z = v.x * b.right.z + v.y * b.up.z + v.z * b.at.z;
    }
    const RwV3d &p = srcMat1->pos;
    dstMat->pos.x = p.x * b.right.x + p.y * b.up.x + p.z * b.at.x + b.pos.x;
    dstMat->pos.y = p.x * b.right.y + p.y * b.up.y + p.z * b.at.y + b.pos.y;
    dstMat->pos.z = p.x * b.right.z + p.y * b.up.z + p.z * b.at.z + b.pos.z;
}
