/* Sampling a spline: a parameter becomes a segment, a table slot and a
 * fraction, and each basis function is read from its table by linear
 * interpolation between two neighbouring samples.
 *
 * The arithmetic is single precision, step by step; directions are made unit
 * with a true square root rather than the engine's 12-bit table, so frames
 * built from them are orthonormal to float precision. A parameter that is not a
 * finite number is refused before it becomes an index. An open spline is held
 * at its end for parameters above 1: the length measurement of the characters
 * sums ten steps of 0.1, which can pass 1 by a rounding step, and a segment
 * past the last would read vertices beyond the record. The segment and slot
 * are also kept in range for splines so long that the segment count is not
 * exact in a float. */
#include "splinepriv.h"

#include <cmath>

namespace
{

/* Where a parameter falls: segment, table slot, fraction between slot and slot + 1. */
struct SplinePlace
{
    RwInt32 segment;
    RwInt32 slot;
    RwReal fraction;
};

/* Weights of V(k) .. V(k+3) of one kind (0 position, 1 first, 2 second derivative). */
struct SplineWeights
{
    RwReal w[4];
};

/* Steps 1 to 3 of every sample; FALSE (after the report) for a bad mode or parameter. */
RwBool Locate(const RpSpline *spline, RwInt32 path, RwReal t, SplinePlace *place)
{
    RWFUNCTION();
    if (!std::isfinite(t))
    {
        RWERROR(E_RW_BADPARAM, "spline parameter is not a finite number");
        return FALSE;
    }
    t = std::fabs(t);
    if (spline->splineType == rpSPLINETYPECLOSEDLOOPBSPLINE)
    {
        if (t > 1.0f)
            t = t - std::floor(t);
    }
    else if (t > 1.0f)
        t = 1.0f;

    if (path == rpSPLINEPATHNICEENDS)
    {
        if (t <= 0.5f)
            t = 2.0f * t * t;
        else
            t = -2.0f * t * t + 4.0f * t - 1.0f;
    }
    else if (path != rpSPLINEPATHSMOOTH)
    {
        RPSPLINEERROR(E_RP_SPLINE_INVTYPE);
        return FALSE;
    }
    if (t > 1.0f)
        t = 1.0f;

    const RwInt32 segments = spline->vertexCount - 3;
    if (t == 1.0f)
    {
        place->segment = segments - 1;
        place->slot = rpSPLINETABLESTEPS - 1;
        place->fraction = 1.0f;
        return TRUE;
    }
    const RwReal x = t * static_cast<RwReal>(segments);
    RwInt32 k = static_cast<RwInt32>(std::floor(x));
    const RwReal y = (x - static_cast<RwReal>(k)) * static_cast<RwReal>(rpSPLINETABLESTEPS);
    RwInt32 i = static_cast<RwInt32>(std::floor(y));
    const RwReal f = y - static_cast<RwReal>(i);
    if (k > segments - 1)
        k = segments - 1;
    if (i > rpSPLINETABLESTEPS - 1)
        i = rpSPLINETABLESTEPS - 1;
    place->segment = k;
    place->slot = i;
    place->fraction = f;
    return TRUE;
}

/* Tables 4 kind .. 4 kind + 3 hold the weights of V(k+3) down to V(k). */
SplineWeights Weights(const SplinePlace &place, RwInt32 kind)
{
    SplineWeights weights;
    for (RwInt32 v = 0; v < 4; v++)
    {
        const RwReal *table = _rpSplineModule.basisTables + (4 * kind + 3 - v) * rpSPLINETABLESIZE;
        const RwReal low = table[place.slot];
        weights.w[v] = low + place.fraction * (table[place.slot + 1] - low);
    }
    return weights;
}

RwV3d Combine(const RpSpline *spline, const SplinePlace &place, RwInt32 kind)
{
    const SplineWeights weights = Weights(place, kind);
    const RwV3d *v = spline->vertices + place.segment;
    RwV3d sum;
    sum.x = weights.w[0] * v[0].x + weights.w[1] * v[1].x + weights.w[2] * v[2].x + weights.w[3] * v[3].x;
    sum.y = weights.w[0] * v[0].y + weights.w[1] * v[1].y + weights.w[2] * v[2].y + weights.w[3] * v[3].y;
    sum.z = weights.w[0] * v[0].z + weights.w[1] * v[1].z + weights.w[2] * v[2].z + weights.w[3] * v[3].z;
    return sum;
}

RwReal Length(const RwV3d &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

/* in scaled to unit length, or fallback for a zero vector. */
RwV3d Direction(const RwV3d &in, const RwV3d &fallback)
{
    const RwReal length = Length(in);
    if (!(length > 0.0f))
        return fallback;
    return RwV3d{in.x / length, in.y / length, in.z / length};
}

RwBool ValidSpline(const RpSpline *spline)
{
    RWFUNCTION();
    RWASSERTRET(spline->tType.type == rwID_SPLINE, FALSE);
    RWASSERTRET(_rpSplineModule.basisTables, FALSE);
    RWASSERTRET(spline->splineType == rpSPLINETYPEOPENLOOPBSPLINE ||
                    spline->splineType == rpSPLINETYPECLOSEDLOOPBSPLINE,
                FALSE);
    RWASSERTRET(spline->vertexCount >= 4, FALSE);
    return TRUE;
}

const RwV3d kUnitX = {1.0f, 0.0f, 0.0f};
const RwV3d kUnitY = {0.0f, 1.0f, 0.0f};
const RwV3d kUnitZ = {0.0f, 0.0f, 1.0f};

} // namespace

RwV3d *RpSplineFindPosition(const RpSpline *spline, RwInt32 path, RwReal t, RwV3d *pos, RwV3d *tangent)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, nullptr);
    RWASSERTRET(pos, nullptr);
    if (!ValidSpline(spline))
        return nullptr;
    SplinePlace place;
    if (!Locate(spline, path, t, &place))
        return nullptr;
    *pos = Combine(spline, place, 0);
    if (tangent)
        *tangent = Direction(Combine(spline, place, 1), kUnitY);
    return pos;
}

RwReal RpSplineFindMatrix(const RpSpline *spline, RwInt32 path, RwReal t, const RwV3d *up, RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, -1.0f);
    RWASSERTRET(matrix, -1.0f);
    if (!ValidSpline(spline))
        return -1.0f;
    SplinePlace place;
    if (!Locate(spline, path, t, &place))
        return -1.0f;

    matrix->pos = Combine(spline, place, 0);
    matrix->at = Direction(Combine(spline, place, 1), kUnitZ);
    const RwV3d bend = Combine(spline, place, 2);
    RwV3d q;
    RwV3dCrossProduct(&q, &bend, &matrix->at);
    const RwReal result = Length(q);

    matrix->up = Direction(up ? *up : q, kUnitY);
    RwV3d right;
    RwV3dCrossProduct(&right, &matrix->up, &matrix->at);
    matrix->right = Direction(right, kUnitX);
    if (up)
    {
        RwV3d ortho;
        RwV3dCrossProduct(&ortho, &matrix->at, &matrix->right);
        matrix->up = Direction(ortho, kUnitY);
    }
    RwMatrixOptimize(matrix, nullptr);
    return result;
}
