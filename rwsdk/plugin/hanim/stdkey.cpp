/* Scheme 1's callbacks: slerp with the in-place negation, blend, add,
 * multiply-reciprocal, apply, and the 36-byte stream form.
 *
 * The arc cosine follows fdlibm's single-precision algorithm (its rational
 * approximation and split of π/2) with the engine's table root in place of
 * the exact one, which limits it to about 3e-4; the sine is an odd polynomial
 * without range reduction, for the arguments up to π/2 slerp gives it.
 * Outputs are built in locals, so a pose blended or added into one of its
 * inputs still comes out right. Key frames cross the stream 64 at a time,
 * packed and unpacked field by field. */
#include "stdkey.h"

#include <algorithm>
#include <cstring>

#include "rwbytes.h"

namespace
{

/* ---- Arc cosine and sine ---- */

constexpr RwReal kPi = 3.1415925026e+00f;
constexpr RwReal kHalfPiHi = 1.5707962513e+00f;
constexpr RwReal kHalfPiLo = 7.5497894159e-08f;
constexpr RwReal kPS0 = 1.6666667163e-01f, kPS1 = -3.2556581497e-01f, kPS2 = 2.0121252537e-01f,
                 kPS3 = -4.0055535734e-02f, kPS4 = 7.9153501429e-04f, kPS5 = 3.4793309169e-05f;
constexpr RwReal kQS1 = -2.4033949375e+00f, kQS2 = 2.0209457874e+00f, kQS3 = -6.8828397989e-01f,
                 kQS4 = 7.7038154006e-02f;

RwUInt32 Bits(RwReal x)
{
    RwUInt32 b;
    std::memcpy(&b, &x, sizeof(b));
    return b;
}

RwReal Real(RwUInt32 b)
{
    RwReal x;
    std::memcpy(&x, &b, sizeof(x));
    return x;
}

/* The rational approximation's p(z) / q(z). */
RwReal ACosRatio(RwReal z)
{
    const RwReal p = z * (kPS0 + z * (kPS1 + z * (kPS2 + z * (kPS3 + z * (kPS4 + z * kPS5)))));
    const RwReal q = 1.0f + z * (kQS1 + z * (kQS2 + z * (kQS3 + z * kQS4)));
    return p / q;
}

constexpr RwReal kS1 = -0.16666667f, kS2 = 0.008333334f, kS3 = -0.0001984127f, kS4 = 2.7557314e-6f,
                 kS5 = -2.505076e-8f, kS6 = 1.589691e-10f;

RwReal Sine(RwReal x)
{
    const RwReal x2 = x * x;
    return x + x * x2 * (kS1 + x2 * (kS2 + x2 * (kS3 + x2 * (kS4 + x2 * (kS5 + x2 * kS6)))));
}

/* ---- Interpolation ---- */

RwReal Dot4(const RtQuat *a, const RtQuat *b)
{
    return a->imag.x * b->imag.x + a->imag.y * b->imag.y + a->imag.z * b->imag.z + a->real * b->real;
}

/* Rotation from q1 towards q2 by f along the shorter arc; q2 is negated in place when the arc
 * through it is the longer one. */
void Slerp(RtQuat *out, const RtQuat *q1, RtQuat *q2, RwReal f)
{
    RwReal c = Dot4(q1, q2);
    if (c < 0.0f)
    {
        RtQuatNegate(q2, q2);
        c = -c;
    }
    RwReal w1, w2;
    if (c >= 0.999f)
    {
        w1 = 1.0f - f;
        w2 = f;
    }
    else
    {
        const RwReal theta = _rpHAnimStdKeyFrameACos(c);
        const RwReal s = 1.0f / Sine(theta);
        w1 = Sine((1.0f - f) * theta) * s;
        w2 = Sine(f * theta) * s;
    }
    out->imag.x = w1 * q1->imag.x + w2 * q2->imag.x;
    out->imag.y = w1 * q1->imag.y + w2 * q2->imag.y;
    out->imag.z = w1 * q1->imag.z + w2 * q2->imag.z;
    out->real = w1 * q1->real + w2 * q2->real;
}

void Lerp(RwV3d *out, const RwV3d *a, const RwV3d *b, RwReal f)
{
    out->x = a->x + (b->x - a->x) * f;
    out->y = a->y + (b->y - a->y) * f;
    out->z = a->z + (b->z - a->z) * f;
}

/* A node frame's rotation and translation, float by float: assigning the 16- and 12-byte
 * structs is a memcpy call each, which under AddressSanitizer goes through its interceptor
 * (this runs for every node of every pose, every frame). */
void StoreNodeFrame(RpHAnimStdInterpFrame *out, const RtQuat &q, const RwV3d &t)
{
    out->q.imag.x = q.imag.x;
    out->q.imag.y = q.imag.y;
    out->q.imag.z = q.imag.z;
    out->q.real = q.real;
    out->t.x = t.x;
    out->t.y = t.y;
    out->t.z = t.z;
}

/* ---- Stream ---- */

constexpr RwUInt32 kNoPrevFrame = 0xFFFFFFFF;
/* Key frames moved through the stream at once. */
constexpr RwInt32 kBatchFrames = 64;

bool KeyFramesAreStandard(const RtAnimAnimation *animation)
{
    return animation->interpInfo->animKeyFrameSize == static_cast<RwInt32>(sizeof(RpHAnimStdKeyFrame));
}

} // namespace

RwReal _rpHAnimStdKeyFrameACos(RwReal x)
{
    const RwUInt32 hx = Bits(x);
    const RwUInt32 ix = hx & 0x7FFFFFFF;
    if (ix == 0x3F800000)
        return (hx >> 31) ? kPi + 2.0f * kHalfPiLo : 0.0f;
    if (ix > 0x3F800000)
        return (x - x) / (x - x); /* outside [-1, 1]: NaN */
    if (ix < 0x3F000000)
    {
        /* |x| < 0.5 */
        if (ix <= 0x23000000)
            return kHalfPiHi + kHalfPiLo;
        const RwReal r = ACosRatio(x * x);
        return kHalfPiHi - (x - (kHalfPiLo - x * r));
    }
    if (hx >> 31)
    {
        /* x ≤ -0.5 */
        const RwReal z = (1.0f + x) * 0.5f;
        const RwReal s = _rwSqrt(z);
        const RwReal w = ACosRatio(z) * s - kHalfPiLo;
        return kPi - 2.0f * (s + w);
    }
    /* x ≥ 0.5: the root split into a short head and a correction */
    const RwReal z = (1.0f - x) * 0.5f;
    const RwReal s = _rwSqrt(z);
    const RwReal df = Real(Bits(s) & 0xFFFFF000);
    const RwReal c = (z - df * df) / (s + df);
    const RwReal w = ACosRatio(z) * s + c;
    return 2.0f * (df + w);
}

/* ---- Callbacks ---- */

void RpHAnimKeyFrameApply(void *pMatrix, void *pVoidIFrame)
{
    RWAPIFUNCTION();
    RWASSERTRET(pMatrix);
    RWASSERTRET(pVoidIFrame);
    RwMatrix *matrix = static_cast<RwMatrix *>(pMatrix);
    const RpHAnimStdInterpFrame *frame = static_cast<const RpHAnimStdInterpFrame *>(pVoidIFrame);
    RtQuatUnitConvertToMatrix(&frame->q, matrix);
    matrix->pos = frame->t;
}

void RpHAnimKeyFrameInterpolate(void *pVoidOut, void *pVoidIn1, void *pVoidIn2, RwReal time, void *customData)
{
    RWAPIFUNCTION();
    RWASSERTRET(pVoidOut);
    RWASSERTRET(pVoidIn1);
    RWASSERTRET(pVoidIn2);
    RpHAnimStdInterpFrame *pOut = static_cast<RpHAnimStdInterpFrame *>(pVoidOut);
    const RpHAnimStdKeyFrame *pIn1 = static_cast<const RpHAnimStdKeyFrame *>(pVoidIn1);
    RpHAnimStdKeyFrame *pIn2 = static_cast<RpHAnimStdKeyFrame *>(pVoidIn2);
    RWASSERT(pIn1->time <= time);
    RWASSERT(pIn2->time >= time);
    /* Two key frames at one time: the later one holds from that moment. */
    const RwReal span = pIn2->time - pIn1->time;
    const RwReal f = span != 0.0f ? (time - pIn1->time) / span : 1.0f;
    RtQuat q;
    RwV3d t;
    Lerp(&t, &pIn1->t, &pIn2->t, f);
    Slerp(&q, &pIn1->q, &pIn2->q, f);
    StoreNodeFrame(pOut, q, t);
}

void RpHAnimKeyFrameBlend(void *pVoidOut, void *pVoidIn1, void *pVoidIn2, RwReal alpha)
{
    RWAPIFUNCTION();
    RWASSERTRET(pVoidOut);
    RWASSERTRET(pVoidIn1);
    RWASSERTRET(pVoidIn2);
    RpHAnimStdInterpFrame *pOut = static_cast<RpHAnimStdInterpFrame *>(pVoidOut);
    const RpHAnimStdInterpFrame *pIn1 = static_cast<const RpHAnimStdInterpFrame *>(pVoidIn1);
    RpHAnimStdInterpFrame *pIn2 = static_cast<RpHAnimStdInterpFrame *>(pVoidIn2);
    RtQuat q;
    RwV3d t;
    Lerp(&t, &pIn1->t, &pIn2->t, alpha);
    Slerp(&q, &pIn1->q, &pIn2->q, alpha);
    StoreNodeFrame(pOut, q, t);
}

void RpHAnimKeyFrameAdd(void *pVoidOut, void *pVoidIn1, void *pVoidIn2)
{
    RWAPIFUNCTION();
    RWASSERTRET(pVoidOut);
    RWASSERTRET(pVoidIn1);
    RWASSERTRET(pVoidIn2);
    RWASSERT(pVoidOut != pVoidIn1);
    RWASSERT(pVoidOut != pVoidIn2);
    RpHAnimStdInterpFrame *pOut = static_cast<RpHAnimStdInterpFrame *>(pVoidOut);
    const RpHAnimStdInterpFrame *pIn1 = static_cast<const RpHAnimStdInterpFrame *>(pVoidIn1);
    const RpHAnimStdInterpFrame *pIn2 = static_cast<const RpHAnimStdInterpFrame *>(pVoidIn2);
    /* Built in locals: an output that is also an input still gets the sum. */
    RtQuat q;
    RtQuatMultiply(&q, &pIn1->q, &pIn2->q);
    RwV3d t;
    RwV3dAdd(&t, &pIn1->t, &pIn2->t);
    StoreNodeFrame(pOut, q, t);
}

void RpHAnimKeyFrameMulRecip(void *pVoidFrame, void *pVoidStart)
{
    RWAPIFUNCTION();
    RWASSERTRET(pVoidFrame);
    RWASSERTRET(pVoidStart);
    RpHAnimStdKeyFrame *frame = static_cast<RpHAnimStdKeyFrame *>(pVoidFrame);
    const RpHAnimStdInterpFrame *start = static_cast<const RpHAnimStdInterpFrame *>(pVoidStart);
    RtQuat inverse = start->q;
    RtQuatReciprocal(&inverse, &start->q);
    RtQuat q;
    RtQuatMultiply(&q, &inverse, &frame->q);
    frame->q = q;
    RwV3dSub(&frame->t, &frame->t, &start->t);
}

RtAnimAnimation *RpHAnimKeyFrameStreamRead(RwStream *stream, RtAnimAnimation *pAnimation)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(pAnimation, nullptr);
    RWASSERTRET(pAnimation->pFrames, nullptr);
    RWASSERTRET(KeyFramesAreStandard(pAnimation), nullptr);
    RpHAnimStdKeyFrame *frames = static_cast<RpHAnimStdKeyFrame *>(pAnimation->pFrames);
    RwUInt8 buffer[kBatchFrames * rpHANIMSTDKEYFRAMESTREAMSIZE];
    for (RwInt32 first = 0; first < pAnimation->numFrames; first += kBatchFrames)
    {
        const RwInt32 count = std::min(kBatchFrames, pAnimation->numFrames - first);
        const RwUInt32 bytes = static_cast<RwUInt32>(count) * rpHANIMSTDKEYFRAMESTREAMSIZE;
        if (RwStreamRead(stream, buffer, bytes) != bytes)
            return nullptr;
        const RwUInt8 *p = buffer;
        for (RwInt32 i = first; i < first + count; i++)
        {
            RpHAnimStdKeyFrame &frame = frames[i];
            frame.time = _rwBytesGetReal(p);
            frame.q.imag = _rwBytesGetV3d(p);
            frame.q.real = _rwBytesGetReal(p);
            frame.t = _rwBytesGetV3d(p);
            /* Only a link back to an earlier frame is one: the first frames of the bones carry
             * whatever their writer left there. */
            const RwUInt32 index = _rwBytesGetUInt32(p) / rpHANIMSTDKEYFRAMESTREAMSIZE;
            frame.prevFrame = index < static_cast<RwUInt32>(i) ? &frames[index] : nullptr;
        }
    }
    return pAnimation;
}

RwBool RpHAnimKeyFrameStreamWrite(const RtAnimAnimation *pAnimation, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(pAnimation, FALSE);
    RWASSERTRET(stream, FALSE);
    RWASSERTRET(pAnimation->pFrames, FALSE);
    RWASSERTRET(KeyFramesAreStandard(pAnimation), FALSE);
    const RpHAnimStdKeyFrame *frames = static_cast<const RpHAnimStdKeyFrame *>(pAnimation->pFrames);
    RwUInt8 buffer[kBatchFrames * rpHANIMSTDKEYFRAMESTREAMSIZE];
    for (RwInt32 first = 0; first < pAnimation->numFrames; first += kBatchFrames)
    {
        const RwInt32 count = std::min(kBatchFrames, pAnimation->numFrames - first);
        RwUInt8 *p = buffer;
        for (RwInt32 i = first; i < first + count; i++)
        {
            const RpHAnimStdKeyFrame &frame = frames[i];
            _rwBytesPutReal(p, frame.time);
            _rwBytesPutV3d(p, frame.q.imag);
            _rwBytesPutReal(p, frame.q.real);
            _rwBytesPutV3d(p, frame.t);
            _rwBytesPutUInt32(p, frame.prevFrame ? static_cast<RwUInt32>(frame.prevFrame - frames) *
                                                       rpHANIMSTDKEYFRAMESTREAMSIZE
                                                 : kNoPrevFrame);
        }
        if (!RwStreamWrite(stream, buffer, static_cast<RwUInt32>(p - buffer)))
            return FALSE;
    }
    return TRUE;
}

RwInt32 RpHAnimKeyFrameStreamGetSize(const RtAnimAnimation *pAnimation)
{
    RWAPIFUNCTION();
    RWASSERTRET(pAnimation, 0);
    return pAnimation->numFrames * rpHANIMSTDKEYFRAMESTREAMSIZE;
}

RwBool _rpHAnimStdKeyFrameRegister(void)
{
    RWFUNCTION();
    RtAnimInterpolatorInfo info{};
    info.typeID = rpHANIMSTDKEYFRAMETYPEID;
    info.interpKeyFrameSize = sizeof(RpHAnimStdInterpFrame);
    info.animKeyFrameSize = sizeof(RpHAnimStdKeyFrame);
    info.keyFrameApplyCB = RpHAnimKeyFrameApply;
    info.keyFrameBlendCB = RpHAnimKeyFrameBlend;
    info.keyFrameInterpolateCB = RpHAnimKeyFrameInterpolate;
    info.keyFrameAddCB = RpHAnimKeyFrameAdd;
    info.keyFrameMulRecipCB = RpHAnimKeyFrameMulRecip;
    info.keyFrameStreamReadCB = RpHAnimKeyFrameStreamRead;
    info.keyFrameStreamWriteCB = RpHAnimKeyFrameStreamWrite;
    info.keyFrameStreamGetSizeCB = RpHAnimKeyFrameStreamGetSize;
    info.customDataSize = 0;
    return RtAnimRegisterInterpolationScheme(&info);
}
