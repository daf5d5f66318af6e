/* Splines as objects: creation, copies, control points and the solver that
 * turns the points into B-spline vertices.
 *
 * Point P(j) is the start of segment j, so (V(j) + 4 V(j+1) + V(j+2)) / 6 =
 * P(j) for every point. An open spline adds the rest condition V(0) = V(2),
 * V(n+1) = V(n-1) and is solved with the module's coefficient matrices; a
 * closed one is periodic and solved with a short symmetric filter whose
 * weights come from the same integer series. Past ten points both use a
 * window of ten neighbours: the solution's weights fall off by a factor of
 * about 3.7 per point, so the far points no longer matter in float. */
#include "splinepriv.h"

#include <climits>
#include <cstddef>
#include <cstring>

namespace
{

/* Control points beyond which the vertex count would not fit its field. */
constexpr RwInt32 kMaxCtrlPoints = INT_MAX - 3;

// A segment j reads the four vertices V(j) to V(j+3). An open spline of n points has n - 1
// segments and so needs n + 2 vertices; a loop has n segments and needs n + 3. Anything that is
// not the open type counts as closed here, so callers must check the type themselves.
RwInt32 ExtraVertices(RwInt32 type) { return type == rpSPLINETYPEOPENLOOPBSPLINE ? 2 : 3; }

// The vertices are a flexible array at the end of the record, so the size is counted from that
// member's offset and one block holds both.
size_t RecordSize(RwInt32 vertexCount)
{
    return offsetof(RpSpline, vertices) + sizeof(RwV3d) * static_cast<size_t>(vertexCount);
}

// The point count is not stored but worked back from vertexCount: 12 vertices mean 10 points when
// open and 9 when closed. Both fields must be set before this is called.
RwInt32 NumCtrlPoints(const RpSpline *spline) { return spline->vertexCount - ExtraVertices(spline->splineType); }

/* V(j+1) for every point j of an open spline, then the rest condition at both ends. */
RpSpline *SolveOpen(RpSpline *spline, const RwV3d *points, RwInt32 n)
{
    RWFUNCTION();
    const RwInt32 w = n < rpSPLINEMAXWINDOW ? n : rpSPLINEMAXWINDOW;
    // Only sizes from 4 to rpSPLINEMAXWINDOW get a matrix at engine start, so a smaller count
    // finds null here, and the test on w keeps a negative count from indexing the array.
    const RwReal *matrix = w >= 0 ? _rpSplineModule.coefficientMatrices[w] : nullptr;
    if (!matrix)
    {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    const RwInt32 h = w / 2;
    RwV3d *vertices = spline->vertices;
    for (RwInt32 j = 0; j < n; j++)
    {
        // Up to the window size, row is simply j and first is 0. Beyond it the window slides: with
        // n = 14 and w = 10, points 0 to 4 use rows 0 to 4 on the first ten points, points 5 to 8
        // keep row 5 while first runs from 0 to 3, and points 9 to 13 use rows 5 to 9 on the last
        // ten.
        RwInt32 row, first;
        if (j < h)
        {
            row = j;
            first = 0;
        }
        else if (j < n - h)
        {
            // Row h has its diagonal in column h, so starting the window at j - h lines that
            // largest weight up with point j.
            row = h;
            first = j - h;
        }
        else
        {
            row = j - (n - w);
            first = n - w;
        }
        RwV3d sum = {0.0f, 0.0f, 0.0f};
        for (RwInt32 i = 0; i < w; i++)
        {
            // The factor 6 of the point equation is already in the matrix. For four points row 0
            // is 26, -14, 4, -1 over 15; each row sums to 1, so equal points give equal vertices.
            const RwReal c = matrix[row * w + i];
            sum.x += c * points[first + i].x;
            sum.y += c * points[first + i].y;
            sum.z += c * points[first + i].z;
        }
        vertices[j + 1] = sum;
    }
    // These copies must follow the loop, which computes their sources. Equal vertices on either
    // side of an end vertex cancel in the first derivative, which makes the curve start and stop
    // at rest.
    vertices[0] = vertices[2];
    vertices[n + 1] = vertices[n - 1];
    return spline;
}

/* V(j+1) for every point j of a closed spline, then the three wrapped vertices. */
RpSpline *SolveClosed(RpSpline *spline, const RwV3d *points, RwInt32 n)
{
    RWFUNCTION();
    RWASSERTRET(n >= 3, nullptr);
    const RwInt32 w = n < rpSPLINEMAXWINDOW ? n : rpSPLINEMAXWINDOW;
    // The filter takes point j, h points after it and g before it, w in all. For an odd w both
    // sides are equal; for an even one, such as 10, h is 5 and g is 4, so that the opposite point
    // of a ten-point loop is not counted twice.
    const RwInt32 h = w / 2;
    const RwInt32 g = (w + 1) / 2 - 1;

    RwReal c[rpSPLINEMAXWINDOW / 2 + 1];
    RwInt32 divisor;
    // c[h] weighs point j itself and c[h - k] its neighbours at distance k.
    for (RwInt32 i = 0; i <= h; i++)
        c[i] = static_cast<RwReal>((w & 1) ? _splBuildSeries(1, 5, i) : _splBuildSeries(1, 2, i));
    // The divisor makes the weights sum to 1. Three points give (5, -1, -1) / 3; four give 7 for
    // the point, -2 for each neighbour and 1 for the opposite point, over 4.
    divisor = (w & 1) ? _splBuildSeries(1, 3, h) : _splBuildSeries(1, 4, h - 1);
    // Signs alternate outwards from the centre, which stays positive.
    for (RwInt32 i = h - 1; i >= 0; i -= 2)
        c[i] = -c[i];
    const RwReal d = static_cast<RwReal>(divisor);

    RwV3d *vertices = spline->vertices;
    for (RwInt32 j = 0; j < n; j++)
    {
        RwV3d sum;
        sum.x = c[h] * points[j].x;
        sum.y = c[h] * points[j].y;
        sum.z = c[h] * points[j].z;
        for (RwInt32 k = 1; k <= h; k++)
        {
            const RwV3d &p = points[(j + k) % n];
            sum.x += c[h - k] * p.x;
            sum.y += c[h - k] * p.y;
            sum.z += c[h - k] * p.z;
        }
        for (RwInt32 k = 1; k <= g; k++)
        {
            // The remainder of a negative number is negative or zero in C++, so n is added before
            // the second remainder to wrap j - k into 0 to n - 1.
            const RwV3d &p = points[((j - k) % n + n) % n];
            sum.x += c[h - k] * p.x;
            sum.y += c[h - k] * p.y;
            sum.z += c[h - k] * p.z;
        }
        vertices[j + 1].x = sum.x / d;
        vertices[j + 1].y = sum.y / d;
        vertices[j + 1].z = sum.z / d;
    }
    // The last segment, n - 1, reads up to V(n+2), so the loop closes by repeating its first
    // vertices. V(n) and V(2) must already be solved.
    vertices[0] = vertices[n];
    vertices[n + 1] = vertices[1];
    vertices[n + 2] = vertices[2];
    return spline;
}

} // namespace

// Rewrites only the vertices, taking the count and type from the record and the points from the
// argument. That lets it serve both a new record that owns no points yet and an existing spline
// passing its own.
RpSpline *_splCreateSpline(RpSpline *spline, const RwV3d *points)
{
    RWFUNCTION();
    RWASSERTRET(spline, nullptr);
    RWASSERTRET(points, nullptr);
    switch (spline->splineType)
    {
    case rpSPLINETYPEOPENLOOPBSPLINE:
        return SolveOpen(spline, points, NumCtrlPoints(spline));
    case rpSPLINETYPECLOSEDLOOPBSPLINE:
        return SolveClosed(spline, points, NumCtrlPoints(spline));
    default:
        RPSPLINEERROR(E_RP_SPLINE_INVTYPE);
        return nullptr;
    }
}

RpSpline *_rpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d *ctrlPoints)
{
    RWFUNCTION();
    RWASSERTRET(ctrlPoints, nullptr);
    if (type != rpSPLINETYPEOPENLOOPBSPLINE && type != rpSPLINETYPECLOSEDLOOPBSPLINE)
    {
        RPSPLINEERROR(E_RP_SPLINE_INVTYPE);
        return nullptr;
    }
    /* No matrix solves an open spline of fewer than 4 points; a loop needs 3. */
    if (type == rpSPLINETYPEOPENLOOPBSPLINE && numCtrlPoints < 4)
    {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    // The upper limit keeps the addition of up to 3 extra vertices within RwInt32.
    if (numCtrlPoints < 3 || numCtrlPoints > kMaxCtrlPoints)
    {
        RPSPLINEERROR(E_RP_SPLINE_INVCONTROLS);
        return nullptr;
    }

    const RwInt32 vertexCount = numCtrlPoints + ExtraVertices(type);
    const size_t recordSize = RecordSize(vertexCount);
    auto *spline = static_cast<RpSpline *>(RwMalloc(recordSize));
    if (!spline)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(recordSize));
        return nullptr;
    }
    // The solver reads vertexCount and splineType, so they are set before it runs. It works from
    // the caller's points; the spline's own copy is made only once solving has succeeded, so a
    // failure there has just the record to free.
    rwObjectInitialize(spline, rwID_SPLINE, 0);
    spline->vertexCount = vertexCount;
    spline->splineType = type;
    spline->extraData = nullptr;
    spline->ctrlPoints = nullptr;
    std::memset(spline->splineName, 0, sizeof(spline->splineName));
    if (!_splCreateSpline(spline, ctrlPoints))
    {
        RwFree(spline);
        return nullptr;
    }

    const size_t pointBytes = sizeof(RwV3d) * static_cast<size_t>(numCtrlPoints);
    spline->ctrlPoints = static_cast<RwV3d *>(RwMalloc(pointBytes));
    if (!spline->ctrlPoints)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(pointBytes));
        RwFree(spline);
        return nullptr;
    }
    std::memcpy(spline->ctrlPoints, ctrlPoints, pointBytes);
    return spline;
}

RpSpline *RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d *ctrlPoints)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERT(numCtrlPoints >= 4);
    RWASSERTRET(ctrlPoints, nullptr);
    return _rpSplineCreate(numCtrlPoints, type, ctrlPoints);
}

// The vertices go with the record, but the control points are a separate block whose pointer lives
// in it, so the record is freed last.
RwBool RpSplineDestroy(RpSpline *spline)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, FALSE);
    RWASSERT(spline->tType.type == rwID_SPLINE);
    if (spline->ctrlPoints)
        RwFree(spline->ctrlPoints);
    if (spline->extraData)
        RwFree(spline->extraData);
    RwFree(spline);
    return TRUE;
}

// The solved vertices are copied, not computed again. Both blocks are obtained before any field is
// filled, so running out of memory leaves the source untouched and nothing half built.
RpSpline *RpSplineClone(const RpSpline *spline)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, nullptr);
    RWASSERTRET(spline->tType.type == rwID_SPLINE, nullptr);

    const size_t recordSize = RecordSize(spline->vertexCount);
    auto *clone = static_cast<RpSpline *>(RwMalloc(recordSize));
    if (!clone)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(recordSize));
        return nullptr;
    }
    const size_t pointBytes = sizeof(RwV3d) * static_cast<size_t>(NumCtrlPoints(spline));
    clone->ctrlPoints = static_cast<RwV3d *>(RwMalloc(pointBytes));
    if (!clone->ctrlPoints)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(pointBytes));
        RwFree(clone);
        return nullptr;
    }
    rwObjectInitialize(clone, rwID_SPLINE, 0);
    clone->vertexCount = spline->vertexCount;
    clone->splineType = spline->splineType;
    clone->extraData = spline->extraData;
    std::memcpy(clone->splineName, spline->splineName, sizeof(clone->splineName));
    std::memcpy(clone->vertices, spline->vertices, sizeof(RwV3d) * static_cast<size_t>(spline->vertexCount));
    std::memcpy(clone->ctrlPoints, spline->ctrlPoints, pointBytes);
    return clone;
}

RwInt32 RpSplineGetNumControlPoints(const RpSpline *spline)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, 0);
    RWASSERT(spline->tType.type == rwID_SPLINE);
    if (spline->splineType != rpSPLINETYPEOPENLOOPBSPLINE && spline->splineType != rpSPLINETYPECLOSEDLOOPBSPLINE)
    {
        RPSPLINEERROR(E_RP_SPLINE_INVTYPE);
        return 0;
    }
    return NumCtrlPoints(spline);
}

RwV3d *RpSplineGetControlPoint(const RpSpline *spline, RwInt32 index, RwV3d *point)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, nullptr);
    RWASSERTRET(point, nullptr);
    RWASSERT(spline->tType.type == rwID_SPLINE);
    // For a spline of another type the count is 0, so every index is refused.
    if (index < 0 || index >= RpSplineGetNumControlPoints(spline))
    {
        RWERROR(E_RW_BADPARAM, "control point out of range");
        return nullptr;
    }
    *point = spline->ctrlPoints[index];
    return point;
}

RpSpline *RpSplineSetControlPoint(RpSpline *spline, RwInt32 index, const RwV3d *point)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, nullptr);
    RWASSERTRET(point, nullptr);
    RWASSERT(spline->tType.type == rwID_SPLINE);
    if (index < 0 || index >= RpSplineGetNumControlPoints(spline))
    {
        RWERROR(E_RW_BADPARAM, "control point out of range");
        return nullptr;
    }
    // The stored point changes first because the solver reads the whole array. All vertices are
    // solved again, since a point influences those on both sides of it; the solver never writes to
    // the points, so passing the spline's own array is fine.
    spline->ctrlPoints[index] = *point;
    return _splCreateSpline(spline, spline->ctrlPoints);
}
