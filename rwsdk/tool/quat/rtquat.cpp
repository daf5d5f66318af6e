/* Quaternions: conversions to and from matrices, rotations, and the algebra
 * including logarithm, exponential and power.
 *
 * Square roots go through the engine's table root; the trigonometric and
 * exponential functions are the C library's single-precision ones. The
 * product and the vector rotation compute into locals, so an output that is
 * also an input is reported but still gets the right result. Pointer checks
 * report and return: carrying on would follow null. */
#include "rtquat.h"

#include <cmath>

namespace
{

/* ---- Errors: the toolkit's own table has one entry; every code it sets is common ---- */

const RwChar *const g_QuatErrorNames[] = {"E_RW_LAST"};
const RwChar *const g_QuatErrorMessages[] = {"Last Error"};
const RwErrorTable g_QuatErrorTable = {g_QuatErrorNames, g_QuatErrorMessages, 1};
RwChar g_QuatErrorBuffer[rwDEBUGBUFFERSIZE];

const RwChar *QuatErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_QuatErrorTable, g_QuatErrorBuffer, sizeof(g_QuatErrorBuffer), code, args);
}

#define RTQUATERROR(...) RWPLUGINERROR(rwID_QUATPLUGIN, QuatErrorString, __VA_ARGS__)

constexpr RwReal kHalfDegreeInRadians = 0.008726646f; /* π / 360 */
constexpr RwReal kHalfPi = 1.5707964f;
constexpr RwReal kPi = 3.1415927f;
constexpr RwReal kTwiceRadianInDegrees = 114.59155f; /* 360 / π: the angle is twice α */

RwReal VectorLengthSquared(const RtQuat *q)
{
    return q->imag.x * q->imag.x + q->imag.y * q->imag.y + q->imag.z * q->imag.z;
}

/* The rotation part of a matrix built here: position 0, normal and orthogonal. */
void FinishRotationMatrix(RwMatrix *m)
{
    m->pos.x = 0.0f;
    m->pos.y = 0.0f;
    m->pos.z = 0.0f;
    m->flags = rwMATRIXTYPEORTHONORMAL;
}

/* ---- The four cases of the conversion from a matrix ---- */

void QuatFromPositiveDiagMatrix(RtQuat *q, const RwMatrix *m, RwReal trace)
{
    RWFUNCTION();
    const RwReal s = _rwSqrt(trace + 1.0f);
    const RwReal k = 0.5f / s;
    q->real = s * 0.5f;
    q->imag.x = (m->up.z - m->at.y) * k;
    q->imag.y = (m->at.x - m->right.z) * k;
    q->imag.z = (m->right.y - m->up.x) * k;
}

void QuatFromXDiagDomMatrix(RtQuat *q, const RwMatrix *m)
{
    RWFUNCTION();
    const RwReal s = _rwSqrt(m->right.x - (m->at.z + m->up.y) + 1.0f);
    const RwReal k = 0.5f / s;
    q->imag.x = s * 0.5f;
    q->real = (m->up.z - m->at.y) * k;
    q->imag.y = (m->up.x + m->right.y) * k;
    q->imag.z = (m->at.x + m->right.z) * k;
}

void QuatFromYDiagDomMatrix(RtQuat *q, const RwMatrix *m)
{
    RWFUNCTION();
    const RwReal s = _rwSqrt(m->up.y - (m->at.z + m->right.x) + 1.0f);
    const RwReal k = 0.5f / s;
    q->imag.y = s * 0.5f;
    q->real = (m->at.x - m->right.z) * k;
    q->imag.z = (m->at.y + m->up.z) * k;
    q->imag.x = (m->up.x + m->right.y) * k;
}

void QuatFromZDiagDomMatrix(RtQuat *q, const RwMatrix *m)
{
    RWFUNCTION();
    const RwReal s = _rwSqrt(m->at.z - (m->up.y + m->right.x) + 1.0f);
    const RwReal k = 0.5f / s;
    q->imag.z = s * 0.5f;
    q->real = (m->right.y - m->up.x) * k;
    q->imag.x = (m->at.x + m->right.z) * k;
    q->imag.y = (m->at.y + m->up.z) * k;
}

/* The rotation by angle degrees about axis (normalised here). */
void QuatRotate(RtQuat *q, const RwV3d *axis, RwReal angle)
{
    RWFUNCTION();
    const RwReal half = angle * kHalfDegreeInRadians;
    RwV3d unit;
    RwV3dNormalize(&unit, axis);
    RwV3dScale(&q->imag, &unit, std::sin(half));
    q->real = std::cos(half);
}

/* The logarithm's vector part: v · atan2(|v|, w) / |v| (0 for a real quaternion). */
void LogVectorPart(RwV3d *out, const RtQuat *q)
{
    const RwReal length = _rwSqrt(VectorLengthSquared(q));
    const RwReal f = length > 0.0f ? std::atan2(length, q->real) / length : 0.0f;
    RwV3dScale(out, &q->imag, f);
}

/* The unit exponential of a pure vector v: (v · sin|v| / |v|, cos|v|). */
void UnitExpOfVector(RtQuat *result, const RwV3d *v)
{
    const RwReal length = _rwSqrt(RwV3dDotProduct(v, v));
    const RwReal f = length > 0.0f ? std::sin(length) / length : 0.0f;
    result->real = std::cos(length);
    RwV3dScale(&result->imag, v, f);
}

} // namespace

/* ---- Conversions ---- */

RwBool RtQuatConvertFromMatrix(RtQuat *qpQuat, const RwMatrix *mpMatrix)
{
    RWAPIFUNCTION();
    RWASSERT(qpQuat);
    RWASSERT(mpMatrix);
    if (!qpQuat || !mpMatrix)
        return FALSE;

    RwMatrixTolerance tolerance;
    RwEngineGetMatrixTolerances(&tolerance);
    RWASSERT((mpMatrix) && (tolerance.Normal >= _rwMatrixNormalError((mpMatrix))));
    RWASSERT((mpMatrix) && (tolerance.Orthogonal >= _rwMatrixOrthogonalError((mpMatrix))));
    RWASSERT((mpMatrix) && ((((RwReal)1) - tolerance.Identity) <= _rwMatrixDeterminant((mpMatrix))));

    const RwMatrix *m = mpMatrix;
    const RwReal trace = m->right.x + m->up.y + m->at.z;
    if (trace > 0.0f)
        QuatFromPositiveDiagMatrix(qpQuat, m, trace);
    else if (m->right.x > m->up.y)
    {
        if (m->right.x > m->at.z)
            QuatFromXDiagDomMatrix(qpQuat, m);
        else
            QuatFromZDiagDomMatrix(qpQuat, m);
    }
    else if (m->up.y > m->at.z)
        QuatFromYDiagDomMatrix(qpQuat, m);
    else
        QuatFromZDiagDomMatrix(qpQuat, m);
    return TRUE;
}

void RtQuatConvertToMatrix(const RtQuat *qpQuat, RwMatrix *mpMatrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(qpQuat);
    RWASSERTRET(mpMatrix);
    const RwReal m = RtQuatModulusSquared(qpQuat);
    /* The zero quaternion has no rotation to give: it stands for none. */
    const RwReal n = m > 0.0f ? 2.0f / m : 0.0f;
    const RwReal x = qpQuat->imag.x, y = qpQuat->imag.y, z = qpQuat->imag.z, w = qpQuat->real;
    const RwReal X = x * n, Y = y * n, Z = z * n;
    mpMatrix->right.x = 1.0f - (y * Y + z * Z);
    mpMatrix->right.y = x * Y + w * Z;
    mpMatrix->right.z = x * Z - w * Y;
    mpMatrix->up.x = x * Y - w * Z;
    mpMatrix->up.y = 1.0f - (x * X + z * Z);
    mpMatrix->up.z = y * Z + w * X;
    mpMatrix->at.x = x * Z + w * Y;
    mpMatrix->at.y = y * Z - w * X;
    mpMatrix->at.z = 1.0f - (x * X + y * Y);
    FinishRotationMatrix(mpMatrix);
}

namespace
{

/* When the three checks of a unit conversion cannot fail, without measuring the rows.
 *
 * The rows are M = I + 2A, where I + (2/n)A is the rotation R of q and n = |q|^2; so
 * M = (1 - n)I + nR, and in exact arithmetic each row's squared length less 1 is
 * 2n(n - 1)(1 - R_ii), at most 4n|n - 1| in size; each pair of rows has dot product
 * n(1 - n)(R_ij + R_ji), at most 2n|n - 1|; and det M = |1 - n + n e^(i theta)|^2, at least
 * (1 - 2|n - 1|)^2. With |n - 1| <= 1e-3 (every component then within 1.0006 of zero) the
 * normal error is at most 3 (4.01e-3)^2 = 4.9e-5, the orthogonal error at most 1.3e-5 and the
 * determinant at least 0.996; rounding each single-precision step, in any rounding mode and
 * with or without flush to zero, moves an entry by under 1e-6 and each measure by under
 * 1e-4. So with a normal and an orthogonal tolerance of at least 1e-3 and 1 - Identity at
 * most 0.995 every check passes, as the full measures find. Anything else (NaN or infinite
 * components included: the comparison is false) is measured in full. */
constexpr RwReal kNearUnit = 1e-3f;
constexpr RwReal kGenerousSquaredError = 1e-3f;
constexpr RwReal kGenerousDeterminant = 0.995f;

bool TolerancesGenerous(const RwMatrixTolerance &tolerance)
{
    return tolerance.Normal >= kGenerousSquaredError && tolerance.Orthogonal >= kGenerousSquaredError &&
           ((RwReal)1) - tolerance.Identity <= kGenerousDeterminant;
}

bool NearUnit(RwReal x, RwReal y, RwReal z, RwReal w)
{
    const RwReal n = x * x + y * y + z * z + w * w;
    return std::fabs(n - 1.0f) <= kNearUnit;
}

} // namespace

/* RtQuatUnitConvertToMatrix's body: its checks, reported under its name, without a trace
 * scope. The tolerances are fetched before the rows are written and measured, so the rows stay
 * in registers for the measures (nothing the fetch reads is written here). */
void _rtQuatUnitConvertToMatrixInScope(const RtQuat *qpQuat, RwMatrix *mpMatrix, RtQuatToleranceCache *cache)
{
    static const RwChar funcName[] = "RtQuatUnitConvertToMatrix";
    RWASSERTRETIN(funcName, qpQuat);
    RWASSERTRETIN(funcName, mpMatrix);
    if (!cache->known)
    {
        cache->known = _rwEngineGetMatrixTolerancesInScope(&cache->tolerance);
        cache->generous = cache->known && TolerancesGenerous(cache->tolerance);
    }
    const RwMatrixTolerance tolerance = cache->tolerance;

    const RwReal x = qpQuat->imag.x, y = qpQuat->imag.y, z = qpQuat->imag.z, w = qpQuat->real;
    RwMatrix m;
    m.right.x = 1.0f - 2.0f * (z * z + y * y);
    m.right.y = 2.0f * (z * w + x * y);
    m.right.z = 2.0f * (x * z - y * w);
    m.up.x = 2.0f * (x * y - z * w);
    m.up.y = 1.0f - 2.0f * (z * z + x * x);
    m.up.z = 2.0f * (x * w + y * z);
    m.at.x = 2.0f * (y * w + x * z);
    m.at.y = 2.0f * (y * z - x * w);
    m.at.z = 1.0f - 2.0f * (y * y + x * x);
    /* Float by float: a row's assignment is a 12-byte memcpy call, which under AddressSanitizer
     * goes through its interceptor. */
    mpMatrix->right.x = m.right.x;
    mpMatrix->right.y = m.right.y;
    mpMatrix->right.z = m.right.z;
    mpMatrix->up.x = m.up.x;
    mpMatrix->up.y = m.up.y;
    mpMatrix->up.z = m.up.z;
    mpMatrix->at.x = m.at.x;
    mpMatrix->at.y = m.at.y;
    mpMatrix->at.z = m.at.z;
    FinishRotationMatrix(mpMatrix);

    if (cache->generous && NearUnit(x, y, z, w))
        return;
    /* The measures inline (this runs for every animation key); the reports keep their texts. */
    RWASSERTMIN(funcName, tolerance.Normal >= _rwMatrixNormalErrorOf(m),
                "(mpMatrix) && (tolerance.Normal >= _rwMatrixNormalError((mpMatrix)))");
    RWASSERTMIN(funcName, tolerance.Orthogonal >= _rwMatrixOrthogonalErrorOf(m),
                "(mpMatrix) && (tolerance.Orthogonal >= _rwMatrixOrthogonalError((mpMatrix)))");
    RWASSERTMIN(funcName, (((RwReal)1) - tolerance.Identity) <= _rwMatrixDeterminantOf(m),
                "(mpMatrix) && ((((RwReal)1) - tolerance.Identity) <= _rwMatrixDeterminant((mpMatrix)))");
}

void RtQuatUnitConvertToMatrix(const RtQuat *qpQuat, RwMatrix *mpMatrix)
{
    RWAPIFUNCTION();
    RtQuatToleranceCache cache;
    cache.known = FALSE;
    _rtQuatUnitConvertToMatrixInScope(qpQuat, mpMatrix, &cache);
}

/* ---- Rotations ---- */

RtQuat *RtQuatRotate(RtQuat *quat, const RwV3d *axis, RwReal angle, RwOpCombineType combineOp)
{
    RWAPIFUNCTION();
    RWASSERT(quat);
    RWASSERT(axis);
    if (!quat || !axis)
    {
        RTQUATERROR(E_RW_NULLP);
        return nullptr;
    }
    if (combineOp != rwCOMBINEREPLACE && combineOp != rwCOMBINEPRECONCAT && combineOp != rwCOMBINEPOSTCONCAT)
    {
        RTQUATERROR(E_RW_BADPARAM, "Invalid combination type");
        return nullptr;
    }

    RtQuat rotation;
    QuatRotate(&rotation, axis, angle);
    const RtQuat old = *quat;
    switch (combineOp)
    {
    case rwCOMBINEREPLACE:
        *quat = rotation;
        break;
    case rwCOMBINEPRECONCAT:
        RtQuatMultiply(quat, &old, &rotation);
        break;
    case rwCOMBINEPOSTCONCAT:
        RtQuatMultiply(quat, &rotation, &old);
        break;
    }
    return quat;
}

const RtQuat *RtQuatQueryRotate(const RtQuat *quat, RwV3d *unitAxis, RwReal *angle)
{
    RWAPIFUNCTION();
    RWASSERT(quat);
    RWASSERT(unitAxis);
    RWASSERT(angle);
    if (!quat || !unitAxis || !angle)
    {
        RTQUATERROR(E_RW_NULLP);
        return nullptr;
    }
    const RwReal s = _rwSqrt(VectorLengthSquared(quat));
    const RwReal r = s > 0.0f ? 1.0f / s : 0.0f;
    const RwReal alpha = std::atan2(s, quat->real);
    if (alpha > kHalfPi)
    {
        /* Past half a turn: the same rotation the other way round the flipped axis. */
        RwV3dScale(unitAxis, &quat->imag, -r);
        *angle = (kPi - alpha) * kTwiceRadianInDegrees;
    }
    else
    {
        RwV3dScale(unitAxis, &quat->imag, r);
        *angle = alpha * kTwiceRadianInDegrees;
    }
    return quat;
}

RwV3d *RtQuatTransformVectors(RwV3d *vectorsOut, const RwV3d *vectorsIn, RwInt32 numPoints, const RtQuat *quat)
{
    RWAPIFUNCTION();
    RWASSERTRET(vectorsOut, vectorsOut);
    RWASSERTRET(vectorsIn, vectorsOut);
    RWASSERTRET(quat, vectorsOut);
    RWASSERT(vectorsOut != vectorsIn);

    const RwReal c = quat->real * quat->real - VectorLengthSquared(quat);
    RwV3d U;
    RwV3dScale(&U, &quat->imag, 2.0f);
    RwV3d W;
    RwV3dScale(&W, &U, quat->real);
    for (RwInt32 i = 0; i < numPoints; i++)
    {
        /* Built in a local: the output may be the input array. */
        const RwV3d v = vectorsIn[i];
        RwV3d out;
        RwV3dCrossProduct(&out, &W, &v);
        RwV3dIncrementScaled(&out, &quat->imag, RwV3dDotProduct(&U, &v));
        RwV3dIncrementScaled(&out, &v, c);
        vectorsOut[i] = out;
    }
    return vectorsOut;
}

/* ---- Measures and setters ---- */

RwReal RtQuatModulusSquared(const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(q, 0.0f);
    return VectorLengthSquared(q) + q->real * q->real;
}

RwReal RtQuatModulus(const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(q, 0.0f);
    return _rwSqrt(RtQuatModulusSquared(q));
}

void RtQuatInit(RtQuat *result, RwReal x, RwReal y, RwReal z, RwReal w)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    result->imag.x = x;
    result->imag.y = y;
    result->imag.z = z;
    result->real = w;
}

void RtQuatAssign(RtQuat *to, const RtQuat *from)
{
    RWAPIFUNCTION();
    RWASSERTRET(to);
    RWASSERTRET(from);
    *to = *from;
}

/* ---- Component-wise algebra ---- */

void RtQuatAdd(RtQuat *result, const RtQuat *q1, const RtQuat *q2)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q1);
    RWASSERTRET(q2);
    RwV3dAdd(&result->imag, &q1->imag, &q2->imag);
    result->real = q1->real + q2->real;
}

void RtQuatSub(RtQuat *result, const RtQuat *q1, const RtQuat *q2)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q1);
    RWASSERTRET(q2);
    RwV3dSub(&result->imag, &q1->imag, &q2->imag);
    result->real = q1->real - q2->real;
}

void RtQuatIncrement(RtQuat *result, const RtQuat *dq)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(dq);
    RwV3dAdd(&result->imag, &result->imag, &dq->imag);
    result->real += dq->real;
}

void RtQuatIncrementRealPart(RtQuat *result, RwReal s, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    result->imag = q->imag;
    result->real = q->real + s;
}

void RtQuatDecrementRealPart(RtQuat *result, RwReal s, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    result->imag = q->imag;
    result->real = q->real - s;
}

void RtQuatNegate(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    RwV3dNegate(&result->imag, &q->imag);
    result->real = -q->real;
}

void RtQuatConjugate(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    RwV3dNegate(&result->imag, &q->imag);
    result->real = q->real;
}

void RtQuatScale(RtQuat *result, const RtQuat *q, RwReal s)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    RwV3dScale(&result->imag, &q->imag, s);
    result->real = q->real * s;
}

/* ---- Products and powers ---- */

void RtQuatMultiply(RtQuat *result, const RtQuat *q1, const RtQuat *q2)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q1);
    RWASSERTRET(q2);
    RWASSERT(result != q1);
    RWASSERT(result != q2);
    /* Built in a local: an output that is also an operand still gets the product. */
    RtQuat product;
    product.real = q1->real * q2->real - RwV3dDotProduct(&q1->imag, &q2->imag);
    RwV3dCrossProduct(&product.imag, &q1->imag, &q2->imag);
    RwV3dIncrementScaled(&product.imag, &q2->imag, q1->real);
    RwV3dIncrementScaled(&product.imag, &q1->imag, q2->real);
    *result = product;
}

void RtQuatReciprocal(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    const RwReal m = RtQuatModulusSquared(q);
    if (m > 0.0f)
    {
        const RwReal r = 1.0f / m;
        RwV3dScale(&result->imag, &q->imag, -r);
        result->real = q->real * r;
    }
}

void RtQuatSquare(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    const RtQuat in = *q;
    result->real = in.real * in.real - VectorLengthSquared(&in);
    RwV3dScale(&result->imag, &in.imag, 2.0f * in.real);
}

void RtQuatSquareRoot(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERTRET(result);
    RWASSERTRET(q);
    const RtQuat in = *q;
    const RwReal s = (RtQuatModulus(&in) + in.real) * 0.5f;
    if (s > 0.0f)
    {
        result->real = _rwSqrt(s);
        RwV3dScale(&result->imag, &in.imag, 0.5f / result->real);
    }
    else
    {
        /* A real quaternion w ≤ 0: its root lies on the x axis. */
        result->imag.x = _rwSqrt(-in.real);
        result->imag.y = 0.0f;
        result->imag.z = 0.0f;
        result->real = 0.0f;
    }
}

void RtQuatLog(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERT(result);
    RWASSERT(q);
    if (!result || !q)
    {
        RTQUATERROR(E_RW_NULLP);
        return;
    }
    const RtQuat in = *q;
    LogVectorPart(&result->imag, &in);
    result->real = std::log(RtQuatModulusSquared(&in)) * 0.5f;
}

void RtQuatExp(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERT(result);
    RWASSERT(q);
    if (!result || !q)
    {
        RTQUATERROR(E_RW_NULLP);
        return;
    }
    const RtQuat in = *q;
    const RwReal length = _rwSqrt(VectorLengthSquared(&in));
    const RwReal e = std::exp(in.real);
    const RwReal f = length > 0.0f ? e * std::sin(length) / length : 0.0f;
    result->real = e * std::cos(length);
    RwV3dScale(&result->imag, &in.imag, f);
}

void RtQuatPow(RtQuat *result, const RtQuat *q, RwReal e)
{
    RWAPIFUNCTION();
    RWASSERT(result);
    RWASSERT(q);
    if (!result || !q)
    {
        RTQUATERROR(E_RW_NULLP);
        return;
    }
    RtQuat log;
    RtQuatLog(&log, q);
    RtQuatScale(&log, &log, e);
    RtQuatExp(result, &log);
}

void RtQuatUnitLog(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERT(result);
    RWASSERT(q);
    if (!result || !q)
    {
        RTQUATERROR(E_RW_NULLP);
        return;
    }
    const RtQuat in = *q;
    LogVectorPart(&result->imag, &in);
    result->real = 0.0f;
}

void RtQuatUnitExp(RtQuat *result, const RtQuat *q)
{
    RWAPIFUNCTION();
    RWASSERT(result);
    RWASSERT(q);
    if (!result || !q)
    {
        RTQUATERROR(E_RW_NULLP);
        return;
    }
    const RwV3d v = q->imag;
    UnitExpOfVector(result, &v);
}

void RtQuatUnitPow(RtQuat *result, const RtQuat *q, RwReal e)
{
    RWAPIFUNCTION();
    RWASSERT(result);
    RWASSERT(q);
    if (!result || !q)
    {
        RTQUATERROR(E_RW_NULLP);
        return;
    }
    RtQuat log;
    RtQuatUnitLog(&log, q);
    RwV3d v;
    RwV3dScale(&v, &log.imag, e);
    UnitExpOfVector(result, &v);
}
