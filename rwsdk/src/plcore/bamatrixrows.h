/* The matrix product row by row, four lanes at a time where the processor has SSE2.
 *
 * Each row of the result is v.x × b.right + v.y × b.up + v.z × b.at (+ b.pos for
 * the position row), summed left to right with one rounding per operation, the
 * way the scalar form does it: a lane holds one column, so every lane performs
 * exactly the scalar's multiplies and additions in the scalar's order, and the
 * packed single-precision operations round as the scalar ones do (the build
 * forbids contraction, so no fused multiply-add appears in either). The fourth
 * word of each source row (the flags or a pad) is masked to zero before it is
 * multiplied, so no stray bit pattern is ever an operand that costs time; only
 * the twelve floats of the destination are written.
 *
 * Every source row is read before the first store, so the result is the product
 * of the sources as they were even when the destination is one of them. Shared
 * by the engine's default product and the Direct3D 8 driver's.
 *
 * A whole matrix is copied four words at a time: a struct assignment is a
 * call to memcpy, which under AddressSanitizer goes through its interceptor
 * and its region checks, several times the copy itself. */
#pragma once

#include "bamatrix.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)

/* Row v of a (its first three words) times b's rotation rows. */
inline __m128 _rwMatrixRowTimes(const float *v, __m128 right, __m128 up, __m128 at)
{
    const __m128 row = _mm_loadu_ps(v);
    const __m128 x = _mm_shuffle_ps(row, row, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, right), _mm_mul_ps(y, up)), _mm_mul_ps(z, at));
}

/* Writes the three lanes of row to v, leaving the fourth word alone. */
inline void _rwMatrixRowStore(float *v, __m128 row)
{
    _mm_storel_pi(reinterpret_cast<__m64 *>(v), row);
    _mm_store_ss(v + 2, _mm_movehl_ps(row, row));
}

/* dst = a × b: the twelve floats of right, up, at and pos; flags and pads untouched. */
inline void _rwMatrixProductRows(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b)
{
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 right = _mm_and_ps(_mm_loadu_ps(&b->right.x), keep);
    const __m128 up = _mm_and_ps(_mm_loadu_ps(&b->up.x), keep);
    const __m128 at = _mm_and_ps(_mm_loadu_ps(&b->at.x), keep);
    const __m128 pos = _mm_and_ps(_mm_loadu_ps(&b->pos.x), keep);
    const __m128 r = _rwMatrixRowTimes(&a->right.x, right, up, at);
    const __m128 u = _rwMatrixRowTimes(&a->up.x, right, up, at);
    const __m128 t = _rwMatrixRowTimes(&a->at.x, right, up, at);
    const __m128 p = _mm_add_ps(_rwMatrixRowTimes(&a->pos.x, right, up, at), pos);
    _rwMatrixRowStore(&dst->right.x, r);
    _rwMatrixRowStore(&dst->up.x, u);
    _rwMatrixRowStore(&dst->at.x, t);
    _rwMatrixRowStore(&dst->pos.x, p);
}

/* All sixteen words of src into dst, the flags and pads with them; every row is read before the
 * first store. */
inline void _rwMatrixCopyWords(RwMatrix *dst, const RwMatrix *src)
{
    const __m128 right = _mm_loadu_ps(&src->right.x);
    const __m128 up = _mm_loadu_ps(&src->up.x);
    const __m128 at = _mm_loadu_ps(&src->at.x);
    const __m128 pos = _mm_loadu_ps(&src->pos.x);
    _mm_storeu_ps(&dst->right.x, right);
    _mm_storeu_ps(&dst->up.x, up);
    _mm_storeu_ps(&dst->at.x, at);
    _mm_storeu_ps(&dst->pos.x, pos);
}

#else

inline void _rwMatrixCopyWords(RwMatrix *dst, const RwMatrix *src)
{
    *dst = *src;
}

inline RwV3d _rwMatrixRowTimes(const RwV3d &v, const RwMatrix &b)
{
    return {v.x * b.right.x + v.y * b.up.x + v.z * b.at.x, v.x * b.right.y + v.y * b.up.y + v.z * b.at.y,
            v.x * b.right.z + v.y * b.up.z + v.z * b.at.z};
}

/* dst = a × b: the twelve floats of right, up, at and pos; flags and pads untouched. */
inline void _rwMatrixProductRows(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b)
{
    const RwV3d r = _rwMatrixRowTimes(a->right, *b);
    const RwV3d u = _rwMatrixRowTimes(a->up, *b);
    const RwV3d t = _rwMatrixRowTimes(a->at, *b);
    const RwV3d q = _rwMatrixRowTimes(a->pos, *b);
    const RwV3d p = {q.x + b->pos.x, q.y + b->pos.y, q.z + b->pos.z};
    dst->right = r;
    dst->up = u;
    dst->at = t;
    dst->pos = p;
}

#endif
