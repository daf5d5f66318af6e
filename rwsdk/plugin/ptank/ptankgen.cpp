/* Instancing shared by the back ends: the step runner, the choice of steps
 * from the data flags, and the instancers that write four vertices a
 * particle (quad corners, texture coordinates, colours, normals).
 *
 * Corner arithmetic goes step by step as single-precision expressions: the
 * rotated axes, the centre offset on the unscaled axes, the half extents,
 * then P + C - a - b and its three siblings, so every back end and every test
 * sees the same roundings. */
#include "ptankprv.h"

#include <cmath>
#include <cstring>

namespace
{

// These work on whole vectors and return by value, so the nesting of the calls fixes the order of
// the roundings. Sub(Sub(c, a), b) may differ in the last bit from Sub(c, Add(a, b)), so calls
// must not be regrouped.
inline RwV3d Add(const RwV3d &a, const RwV3d &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline RwV3d Sub(const RwV3d &a, const RwV3d &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline RwV3d Scale(const RwV3d &a, RwReal s) { return {a.x * s, a.y * s, a.z * s}; }

/* Vertex k of particle i in a destination of four vertices a particle. */
inline RwUInt8 *Vertex(const RpPTankLockRecord *dst, RwInt32 i, RwInt32 k)
{
    // Widened to size_t before multiplying, so large tanks do not overflow 32-bit arithmetic where
    // size_t is wider. Particle 2, corner 3 with a stride of 36 lies at (2 * 4 + 3) * 36 = 396
    // bytes.
    return dst->data + (static_cast<size_t>(i) * 4 + static_cast<size_t>(k)) * static_cast<size_t>(dst->stride);
}

/* Element of particle i of a piece. */
inline const RwUInt8 *Piece(const RpPTankData *ptank, RwInt32 piece, RwInt32 i)
{
    // The stride belongs to the piece's own record, so separate arrays and interleaved structures
    // are walked alike.
    const RpPTankLockRecord &rec = ptank->pieces[piece];
    return rec.data + static_cast<size_t>(i) * static_cast<size_t>(rec.stride);
}

// Reads through memcpy, since a piece inside an interleaved structure need not be aligned for T.
template <typename T> inline T Read(const RwUInt8 *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// The same for the destination, which may be a field in the middle of a vertex.
template <typename T> inline void Write(RwUInt8 *at, const T &value) { std::memcpy(at, &value, sizeof(T)); }

// The corners go round the quad, so corners 0 and 2 are opposite and an index pattern of (0, 1,
// 2), (0, 2, 3) fills it. With the centre at the origin, a = (1, 0, 0) and b = (0, 2, 0) they are
// (-1, -2), (1, -2), (1, 2) and (-1, 2). WriteUV2 relies on this order.
void WriteCorners(const RpPTankLockRecord *dst, RwInt32 i, const RwV3d &centre, const RwV3d &a, const RwV3d &b)
{
    Write(Vertex(dst, i, 0), Sub(Sub(centre, a), b));
    Write(Vertex(dst, i, 1), Sub(Add(centre, a), b));
    Write(Vertex(dst, i, 2), Add(Add(centre, a), b));
    Write(Vertex(dst, i, 3), Add(Sub(centre, a), b));
}

/* One member of the position family: constant centre or not, per-particle size or the constant
 * one, per-particle angle or none. */
template <bool Centre, bool PerSize, bool PerAngle>
void InsPos(const RpPTankLockRecord *dst, const RwV3d &R, const RwV3d &U, RwInt32 pCount, const RpPTankData *ptank)
{
    // The constants are read once before the loop; only what the template switches ask for is read
    // for each particle.
    const RwReal cx = ptank->constantCenter.x;
    const RwReal cy = ptank->constantCenter.y;
    /* Unrotated constant-size quads share one pair of half extents and one centre offset. */
    const RwV3d fixedA = Scale(R, ptank->constantSize.x * 0.5f);
    const RwV3d fixedB = Scale(U, ptank->constantSize.y * 0.5f);
    // The offset is measured along the axes and not scaled by the size: 0.5 on a unit axis moves a
    // quad by half a unit, however wide it is.
    const RwV3d fixedC = Add(Scale(R, cx), Scale(U, cy));
    for (RwInt32 i = 0; i < pCount; i++)
    {
        RwV3d P = Read<RwV3d>(Piece(ptank, rpPTANKPIECEPOSITION, i));
        RwV2d size = ptank->constantSize;
        if constexpr (PerSize)
            size = Read<RwV2d>(Piece(ptank, rpPTANKPIECESIZE, i));
        // The shared axes are copied, because a per-particle angle starts from them afresh and
        // must not build on the particle before.
        RwV3d A = R;
        RwV3d B = U;
        if constexpr (PerAngle)
        {
            // The angle is in radians and turns the pair of axes in its own plane. At a quarter
            // turn s is 1 and c is 0, so A becomes -U and B becomes R.
            const RwReal t = Read<RwReal>(Piece(ptank, rpPTANKPIECE2DROTATE, i));
            const RwReal s = std::sin(t);
            const RwReal c = std::cos(t);
            A = Sub(Scale(R, c), Scale(U, s));
            B = Add(Scale(R, s), Scale(U, c));
        }
        // With an angle the offset follows the rotated axes, so the particle turns about its
        // position and not about the middle of the quad.
        if constexpr (Centre)
            P = Add(P, (PerAngle ? Add(Scale(A, cx), Scale(B, cy)) : fixedC));
        // The precomputed half extents hold only when neither size nor angle varies. Otherwise
        // they are worked out here: a size of 4 by 2 reaches 2 along A and 1 along B.
        if constexpr (!PerSize && !PerAngle)
        {
            WriteCorners(dst, i, P, fixedA, fixedB);
        }
        else
        {
            WriteCorners(dst, i, P, Scale(A, size.x * 0.5f), Scale(B, size.y * 0.5f));
        }
    }
}

// The matrix gives the axes, the size and the place of each quad, so the shared axes and the
// tank's sizes play no part.
template <bool Centre> void InsPosMatrix(const RpPTankLockRecord *dst, RwInt32 pCount, const RpPTankData *ptank)
{
    const RwReal cx = ptank->constantCenter.x;
    const RwReal cy = ptank->constantCenter.y;
    for (RwInt32 i = 0; i < pCount; i++)
    {
        const RwMatrix m = Read<RwMatrix>(Piece(ptank, rpPTANKPIECEMATRIX, i));
        // Right and up span the full width and height, hence the halves: a right vector of length
        // 2 puts the sides 1 away from the position.
        const RwV3d r = Scale(m.right, 0.5f);
        const RwV3d u = Scale(m.up, 0.5f);
        RwV3d P = m.pos;
        // The centre offset uses the full vectors, not the halves, so here it does grow with the
        // size held in the matrix.
        if constexpr (Centre)
            P = Add(P, Add(Scale(m.right, cx), Scale(m.up, cy)));
        // Corner 0 lies on the +r side, whereas WriteCorners begins on the -a side. Using that
        // helper here unchanged would mirror the texture.
        Write(Vertex(dst, i, 0), Sub(Add(P, r), u));
        Write(Vertex(dst, i, 1), Sub(Sub(P, r), u));
        Write(Vertex(dst, i, 2), Add(Sub(P, r), u));
        Write(Vertex(dst, i, 3), Add(Add(P, r), u));
    }
}

/* Two pairs (u0, v0), (u1, v1) to the four corners. */
void WriteUV2(const RpPTankLockRecord *dst, RwInt32 i, const RpPTankUV *pairs)
{
    // The second v goes to corners 0 and 1, the lower edge along the up axis, and the first to the
    // upper edge. Pairs (0, 0) and (1, 1) give (0, 1), (1, 1), (1, 0), (0, 0).
    Write(Vertex(dst, i, 0), RpPTankUV{pairs[0].u, pairs[1].v});
    Write(Vertex(dst, i, 1), RpPTankUV{pairs[1].u, pairs[1].v});
    Write(Vertex(dst, i, 2), RpPTankUV{pairs[1].u, pairs[0].v});
    Write(Vertex(dst, i, 3), RpPTankUV{pairs[0].u, pairs[0].v});
}

/* Colours in the device's 32-bit form, or as RwRGBA bytes. */
template <bool Packed> inline void WriteColor(RwUInt8 *at, const RwRGBA &color)
{
    // Settled at compile time, so each instance of the colour loops holds just one kind of store.
    if constexpr (Packed)
        Write(at, _rpPTankPackColor(&color));
    else
        Write(at, color);
}

// One colour a particle, read once and repeated on its four corners.
template <bool Packed> void ColorPP(const RpPTankLockRecord *dst, RwInt32 pCount, const RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
    {
        const RwRGBA color = Read<RwRGBA>(Piece(ptank, rpPTANKPIECECOLOR, i));
        for (RwInt32 k = 0; k < 4; k++)
            WriteColor<Packed>(Vertex(dst, i, k), color);
    }
}

// The element of a particle is four RwRGBA values in a row, in corner order; the stride leads from
// one group of four to the next.
template <bool Packed> void ColorPV(const RpPTankLockRecord *dst, RwInt32 pCount, const RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
    {
        const RwUInt8 *colors = Piece(ptank, rpPTANKPIECEVTXCOLOR, i);
        for (RwInt32 k = 0; k < 4; k++)
            WriteColor<Packed>(Vertex(dst, i, k), Read<RwRGBA>(colors + k * sizeof(RwRGBA)));
    }
}

// The same four corner colours for all particles, taken from the tank and not from a piece.
template <bool Packed> void ColorPVC(const RpPTankLockRecord *dst, RwInt32 pCount, const RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
        for (RwInt32 k = 0; k < 4; k++)
            WriteColor<Packed>(Vertex(dst, i, k), ptank->constantVtxColors[k]);
}

// One constant colour on every vertex. This is the fallback, and it runs only if the set-up
// provided a place for colours.
template <bool Packed> void ColorPPC(const RpPTankLockRecord *dst, RwInt32 pCount, const RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
        for (RwInt32 k = 0; k < 4; k++)
            WriteColor<Packed>(Vertex(dst, i, k), ptank->constantColor);
}

} // namespace

// Alpha, red, green, blue from the top byte down, the Direct3D colour order. Red 255, green 128,
// blue 0, alpha 255 gives 0xFFFF8000. The casts come before the shifts because alpha << 24 would
// not fit a signed int.
RwUInt32 _rpPTankPackColor(const RwRGBA *color)
{
    return (static_cast<RwUInt32>(color->alpha) << 24) | (static_cast<RwUInt32>(color->red) << 16) |
           (static_cast<RwUInt32>(color->green) << 8) | static_cast<RwUInt32>(color->blue);
}

// Finds the two axes that InsPos spans its quads with. A constant matrix comes first and needs no
// camera; otherwise the quads face the current camera, which must therefore be set before
// instancing.
RwBool _rpPTankQuadAxes(const RpPTankData *ptankGlobal, RwV3d *right, RwV3d *up)
{
    const RwUInt32 flags = ptankGlobal->format.dataFlags;
    if (flags & rpPTANKDFLAGCNSMATRIX)
    {
        *right = ptankGlobal->constantMatrix.right;
        *up = ptankGlobal->constantMatrix.up;
        return TRUE;
    }
    *right = {0.0f, 0.0f, 0.0f};
    *up = {0.0f, 0.0f, 0.0f};
    RwCamera *camera = RwCameraGetCurrentCamera();
    RwFrame *frame = camera ? RwCameraGetFrame(camera) : nullptr;
    RWASSERTRETM(frame, "RwCameraGetCurrentCamera()", FALSE);
    const RwMatrix *ltm = RwFrameGetLTM(frame);
    // The right vector of a RenderWare camera points to the left of the screen, so it is negated
    // to make the quad's axis run rightwards.
    const RwV3d R = Scale(ltm->right, -1.0f);
    const RwV3d U = ltm->up;
    // A constant angle is applied here once for the whole tank, with the same formula InsPos uses
    // for each particle. That is why the steps without an angle serve such tanks too.
    if (flags & rpPTANKDFLAGCNS2DROTATE)
    {
        const RwReal s = std::sin(ptankGlobal->constantRotate);
        const RwReal c = std::cos(ptankGlobal->constantRotate);
        *right = Sub(Scale(R, c), Scale(U, s));
        *up = Add(Scale(R, s), Scale(U, c));
    }
    else
    {
        *right = R;
        *up = U;
    }
    return TRUE;
}

// Runs set-up, positions, coordinates, colours, normals and ending in that order. The result is
// TRUE even when the set-up found no room for vertices, so a back end has to remember that by
// itself.
RwBool _rpPTankGENInstance(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount, RwUInt32 instFlags)
{
    RWFUNCTION();
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)", TRUE);
    const RpPTankRecord *record = RPATOMICPTANKPLUGINDATA(atomic);
    // Value-initialised, so each destination is null until the set-up fills it. A null destination
    // makes the runner skip that step, and this is how a failed lock or an absent field is passed
    // on.
    rpPTankInstanceData data{};
    if (record->insSetupCallBack)
        record->insSetupCallBack(&data, atomic, ptankGlobal, actPCount, instFlags);
    if (record->insPositionCallBack && data.positions.data)
        record->insPositionCallBack(&data.positions, &data.right, &data.up, actPCount, ptankGlobal);
    if (record->insUVCallBack && data.UVs.data)
        record->insUVCallBack(&data.UVs, actPCount, ptankGlobal);
    if (record->insColorCallBack && data.colors.data)
        record->insColorCallBack(&data.colors, actPCount, ptankGlobal);
    if (record->insNormalCallBack && data.normals.data)
        record->insNormalCallBack(&data.normals, actPCount, ptankGlobal);
    // Called whether or not anything was written, so it has to cope with a set-up that failed.
    if (record->insEndingCallBack)
        record->insEndingCallBack(&data, atomic, ptankGlobal, actPCount, instFlags);
    return TRUE;
}

// Fills every step from the data flags in the record, which must be set by then. A back end calls
// this first and then swaps in its own steps.
void _rpPTankGENInstanceSelectCB(RpAtomic *atomic)
{
    RWFUNCTION();
    RWASSERTRETM(RpAtomicIsPTank(atomic), "RpAtomicIsPTank(atomic)");
    RpPTankRecord *record = RPATOMICPTANKPLUGINDATA(atomic);
    const RwUInt32 flags = record->publicData.format.dataFlags;
    const bool cc = (flags & rpPTANKDFLAGCNSCENTER) != 0;

    // Defaults that a back end may replace, as the Direct3D 8 one does.
    record->insSetupCallBack = rpPTankGENInsSetup;
    record->insEndingCallBack = rpPTankGENInsEnding;

    // The order sets the priority: a matrix piece, then a constant matrix, then angle and size. A
    // constant angle has no branch of its own, since _rpPTankQuadAxes has already turned the axes.
    if (flags & rpPTANKDFLAGMATRIX)
        record->insPositionCallBack = cc ? rpPTankGENInsPosCCPM : rpPTankGENInsPosNCPM;
    else if (flags & rpPTANKDFLAGCNSMATRIX)
        record->insPositionCallBack = cc ? rpPTankGENInsPosCCCSNR : rpPTankGENInsPosNCCSNR;
    else if ((flags & rpPTANKDFLAG2DROTATE) && (flags & rpPTANKDFLAGSIZE))
        record->insPositionCallBack = cc ? rpPTankGENInsPosCCPSPR : rpPTankGENInsPosNCPSPR;
    else if (flags & rpPTANKDFLAG2DROTATE)
        record->insPositionCallBack = cc ? rpPTankGENInsPosCCCSPR : rpPTankGENInsPosNCCSPR;
    else if (flags & rpPTANKDFLAGSIZE)
        record->insPositionCallBack = cc ? rpPTankGENInsPosCCPSNR : rpPTankGENInsPosNCPSNR;
    else
        record->insPositionCallBack = cc ? rpPTankGENInsPosCCCSNR : rpPTankGENInsPosNCCSNR;

    // Per-particle coordinates win over constant ones. With no flag the step is null and the
    // runner leaves it out.
    if (flags & rpPTANKDFLAGVTX2TEXCOORDS)
        record->insUVCallBack = rpPTankGENInsUV2;
    else if (flags & rpPTANKDFLAGVTX4TEXCOORDS)
        record->insUVCallBack = rpPTankGENInsUV4;
    else if (flags & rpPTANKDFLAGCNSVTX2TEXCOORDS)
        record->insUVCallBack = rpPTankGENInsUV2C;
    else if (flags & rpPTANKDFLAGCNSVTX4TEXCOORDS)
        record->insUVCallBack = rpPTankGENInsUV4C;
    else
        record->insUVCallBack = nullptr;

    // Unlike the coordinates this step is never null: without a colour flag the constant colour is
    // used, and the set-up decides whether the vertices have room for it.
    if (flags & rpPTANKDFLAGCOLOR)
        record->insColorCallBack = rpPTankGENInsColorPP;
    else if (flags & rpPTANKDFLAGVTXCOLOR)
        record->insColorCallBack = rpPTankGENInsColorPV;
    else if (flags & rpPTANKDFLAGCNSVTXCOLOR)
        record->insColorCallBack = rpPTankGENInsColorPVC;
    else
        record->insColorCallBack = rpPTankGENInsColorPPC;

    record->insNormalCallBack = (flags & rpPTANKDFLAGNORMAL) ? rpPTankGENInsNormals : nullptr;
}

/* --- Position instancers --- */

#define PTANK_POS_MEMBER(name, centre, perSize, perAngle)                                                   \
    void name(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank)        \
    {                                                                                                     \
        InsPos<centre, perSize, perAngle>(dst, *right, *up, pCount, ptank);                               \
    }

// The three switches are centre, per-particle size and per-particle angle, and these lines cover
// all eight combinations. The axes are dereferenced, so a caller must pass real vectors even if
// they hold zeros.
PTANK_POS_MEMBER(rpPTankGENInsPosNCCSNR, false, false, false)
PTANK_POS_MEMBER(rpPTankGENInsPosCCCSNR, true, false, false)
PTANK_POS_MEMBER(rpPTankGENInsPosNCCSPR, false, false, true)
PTANK_POS_MEMBER(rpPTankGENInsPosCCCSPR, true, false, true)
PTANK_POS_MEMBER(rpPTankGENInsPosNCPSNR, false, true, false)
PTANK_POS_MEMBER(rpPTankGENInsPosCCPSNR, true, true, false)
PTANK_POS_MEMBER(rpPTankGENInsPosNCPSPR, false, true, true)
PTANK_POS_MEMBER(rpPTankGENInsPosCCPSPR, true, true, true)

#undef PTANK_POS_MEMBER

void rpPTankGENInsPosNCPM(RpPTankLockRecord *dst, RwV3d *, RwV3d *, RwInt32 pCount, RpPTankData *ptank)
{
    // The two axis arguments are ignored; they are there so that the record can hold this step
    // like any other.
    InsPosMatrix<false>(dst, pCount, ptank);
}

void rpPTankGENInsPosCCPM(RpPTankLockRecord *dst, RwV3d *, RwV3d *, RwInt32 pCount, RpPTankData *ptank)
{
    InsPosMatrix<true>(dst, pCount, ptank);
}

/* --- Piece instancers --- */

void rpPTankGENInsUV2(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    // A particle's element is two coordinate pairs in a row, copied out together and spread to the
    // four corners by WriteUV2.
    for (RwInt32 i = 0; i < pCount; i++)
    {
        RpPTankUV pairs[2];
        std::memcpy(pairs, Piece(ptank, rpPTANKPIECEVTX2TEXCOORDS, i), sizeof(pairs));
        WriteUV2(dst, i, pairs);
    }
}

void rpPTankGENInsUV4(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
    {
        // Four pairs in a row, one for each corner in the order of WriteCorners, so a particle can
        // show any four points of the texture.
        const RwUInt8 *pairs = Piece(ptank, rpPTANKPIECEVTX4TEXCOORDS, i);
        for (RwInt32 k = 0; k < 4; k++)
            Write(Vertex(dst, i, k), Read<RpPTankUV>(pairs + k * sizeof(RpPTankUV)));
    }
}

// Uses only the first two entries of constantUVs, as opposite corners of the texture rectangle.
void rpPTankGENInsUV2C(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
        WriteUV2(dst, i, ptank->constantUVs);
}

// Uses four entries of the same array, one a corner, with no swapping of v as in WriteUV2.
void rpPTankGENInsUV4C(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
        for (RwInt32 k = 0; k < 4; k++)
            Write(Vertex(dst, i, k), ptank->constantUVs[k]);
}

// The packed form is the one _rpPTankGENInstanceSelectCB chooses; it fits vertices whose colour is
// a 32-bit word with alpha on top.
void rpPTankGENInsColorPP(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPP<true>(dst, pCount, ptank);
}

void rpPTankGENInsColorPV(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPV<true>(dst, pCount, ptank);
}

void rpPTankGENInsColorPVC(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPVC<true>(dst, pCount, ptank);
}

void rpPTankGENInsColorPPC(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPPC<true>(dst, pCount, ptank);
}

// Walks the particles as the packed version does, but keeps the red, green, blue, alpha byte
// order. The choice of steps above does not pick it, so a back end wanting this layout has to
// install it in the record.
void rpPTankGENInsColorPPRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPP<false>(dst, pCount, ptank);
}

void rpPTankGENInsColorPVRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPV<false>(dst, pCount, ptank);
}

void rpPTankGENInsColorPVCRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPVC<false>(dst, pCount, ptank);
}

void rpPTankGENInsColorPPCRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    ColorPPC<false>(dst, pCount, ptank);
}

void rpPTankGENInsNormals(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank)
{
    for (RwInt32 i = 0; i < pCount; i++)
    {
        // All four corners get the same normal, so a directional light falls evenly on the whole
        // quad.
        const RwV3d normal = Read<RwV3d>(Piece(ptank, rpPTANKPIECENORMAL, i));
        for (RwInt32 k = 0; k < 4; k++)
            Write(Vertex(dst, i, k), normal);
    }
}
