/* The spline chunk: a 40-byte record (the 32 name bytes, the point count and
 * the type) followed by the points, three floats each, all little-endian.
 *
 * Only the points are stored; the vertices are solved again on reading. The
 * count comes from the file, so it is checked before anything is sized by
 * it: it must suit the type, and the record and points must fit the chunk (a
 * stream read on its own only has the 2 GB bound). The points are then read
 * in blocks into an array that grows as they arrive, so a header that
 * promises more than the stream holds fails at its short read instead of
 * first taking memory for every promised point. */
#include "splinepriv.h"

#include <cstring>

namespace
{

constexpr RwUInt32 kRecordSize = rpSPLINENAMELENGTH + 2 * sizeof(RwInt32);
constexpr RwUInt32 kPointSize = 3 * sizeof(RwReal);
/* Points the first block may hold before the stream has shown any. */
constexpr RwInt32 kFirstBlockPoints = 4096;
/* The bound of a payload read without its chunk header. */
constexpr RwUInt32 kMaxPayload = 0x7FFFFFFFu;

/* The n points of the payload in an array from RwMalloc, or null. */
RwV3d *ReadPoints(RwStream *stream, RwInt32 n)
{
    RWFUNCTION();
    RwV3d *points = nullptr;
    RwInt32 have = 0;
    RwInt32 capacity = 0;
    while (have < n)
    {
        if (have == capacity)
        {
            const RwInt32 grown = capacity == 0 ? kFirstBlockPoints : (capacity > n / 2 ? n : 2 * capacity);
            capacity = grown < n ? grown : n;
            const size_t bytes = sizeof(RwV3d) * static_cast<size_t>(capacity);
            auto *larger = static_cast<RwV3d *>(RwRealloc(points, bytes));
            if (!larger)
            {
                RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
                RwFree(points);
                return nullptr;
            }
            points = larger;
        }
        const RwInt32 block = capacity - have;
        static_assert(sizeof(RwV3d) == kPointSize, "points are read as packed floats");
        if (!RwStreamReadReal(stream, &points[have].x, static_cast<RwUInt32>(block) * kPointSize))
        {
            RwFree(points);
            return nullptr;
        }
        have += block;
    }
    return points;
}

} // namespace

RwUInt32 RpSplineStreamGetSize(const RpSpline *spline)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, 0);
    RWASSERT(spline->tType.type == rwID_SPLINE);
    return kRecordSize + kPointSize * static_cast<RwUInt32>(RpSplineGetNumControlPoints(spline));
}

const RpSpline *RpSplineStreamWrite(const RpSpline *spline, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, nullptr);
    RWASSERTRET(stream, nullptr);
    RWASSERT(spline->tType.type == rwID_SPLINE);
    const RwInt32 n = RpSplineGetNumControlPoints(spline);
    const RwInt32 header[2] = {n, spline->splineType};
    if (!RwStreamWriteChunkHeader(stream, rwID_SPLINE, RpSplineStreamGetSize(spline)) ||
        !RwStreamWrite(stream, spline->splineName, rpSPLINENAMELENGTH) ||
        !RwStreamWriteInt32(stream, header, sizeof(header)) ||
        !RwStreamWriteReal(stream, &spline->ctrlPoints[0].x, kPointSize * static_cast<RwUInt32>(n)))
        return nullptr;
    return spline;
}

RpSpline *_rpSplineStreamReadLimited(RwStream *stream, RwUInt32 maxLength)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RwChar name[rpSPLINENAMELENGTH];
    RwInt32 header[2];
    if (RwStreamRead(stream, name, rpSPLINENAMELENGTH) != rpSPLINENAMELENGTH ||
        !RwStreamReadInt32(stream, header, sizeof(header)))
        return nullptr;
    const RwInt32 n = header[0];
    const RwInt32 type = header[1];
    if (type != rpSPLINETYPEOPENLOOPBSPLINE && type != rpSPLINETYPECLOSEDLOOPBSPLINE)
    {
        RPSPLINEERROR(E_RP_SPLINE_INVTYPE);
        return nullptr;
    }
    const RwInt32 minimum = type == rpSPLINETYPEOPENLOOPBSPLINE ? 4 : 3;
    if (n < minimum ||
        static_cast<RwUInt64>(kRecordSize) + static_cast<RwUInt64>(kPointSize) * static_cast<RwUInt64>(n) >
            maxLength)
    {
        RPSPLINEERROR(E_RP_SPLINE_INVCONTROLS);
        return nullptr;
    }

    RwV3d *points = ReadPoints(stream, n);
    if (!points)
        return nullptr;
    RpSpline *spline = _rpSplineCreate(n, type, points);
    if (spline)
    {
        std::memcpy(spline->splineName, name, rpSPLINENAMELENGTH);
        spline->splineName[rpSPLINENAMELENGTH] = '\0';
    }
    RwFree(points);
    return spline;
}

RpSpline *RpSplineStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(stream, nullptr);
    return _rpSplineStreamReadLimited(stream, kMaxPayload);
}

RpSpline *RpSplineRead(const RwChar *name)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(name, nullptr);
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
    if (!stream)
        return nullptr;
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    RpSpline *spline = nullptr;
    if (RwStreamFindChunk(stream, rwID_SPLINE, &length, &version))
    {
        RWASSERT(version >= rwLIBRARYBASEVERSION);
        RWASSERT(version <= rwLIBRARYCURRENTVERSION);
        if (version >= rwLIBRARYBASEVERSION && version <= rwLIBRARYCURRENTVERSION)
            spline = _rpSplineStreamReadLimited(stream, length);
        else
            RWERROR(E_RW_BADVERSION);
    }
    RwStreamClose(stream, nullptr);
    return spline;
}

RwBool RpSplineWrite(const RpSpline *spline, const RwChar *name)
{
    RWAPIFUNCTION();
    RWASSERT(_rpSplineModule.numInstances);
    RWASSERTRET(spline, FALSE);
    RWASSERTRET(name, FALSE);
    RwStream *stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, name);
    if (!stream)
        return FALSE;
    const RwBool written = RpSplineStreamWrite(spline, stream) != nullptr;
    const RwBool closed = RwStreamClose(stream, nullptr);
    return written && closed;
}
