/* Matrices: creation, flags, products, inversion, orthonormalisation,
 * rotation, scaling, translation and the rotation query.
 *
 * The flags make the common cases cheap (the identity shortcuts are enabled
 * by the module's optimisation flag 0x20000), so each operation states what
 * the flags of its result are. All arithmetic is single precision, one
 * rounding per operation; the build forbids contraction. A singular matrix
 * inverts to its adjugate without an error: callers rely on getting a
 * result. */
#include "bamatrix.h"
#include "bamatrixrows.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "rwcore.h"
#include "rwmodules.h"

// Engine-wide matrix state, reached through RWMATRIXGLOBAL at the offset that _rwMatrixOpen
// stores. Opening the module fills in each field again, so settings changed in an earlier engine
// run do not carry over.
struct rwMatrixGlobals
{
    // RwMatrixCreate draws from this list and RwMatrixDestroy returns to it; _rwMatrixClose sets
    // it back to null.
    RwFreeList *matrixFreeList;
    RwUInt32 optimizations; /* only rwMATRIXOPTIMIZE_IDENTITY is tested */
    // Not null once the module is open, because _rwMatrixSetMultFn puts MatrixMultiply in place of
    // a null argument. The multiply therefore calls it without a test.
    rwMatrixMultFn multMatrix;
    // Used by RwMatrixOptimize when its caller passes no tolerance. The internal checks on results
    // use the fixed constants below instead.
    RwMatrixTolerance tolerance;
};

// numInstances doubles as the "module is open" test: it is zero until _rwMatrixOpen has succeeded
// and drops back in _rwMatrixClose.
static RwModuleInfo matrixModule;
extern const RwInt32 _rwMatrixModuleDataSize = sizeof(rwMatrixGlobals);
static RwFreeList matrixFreeListRecord;
static RwInt32 matrixFreeListBlockSize = 256;
static RwInt32 matrixFreeListPreallocBlocks = 1;

#define RWMATRIXGLOBAL(var) (RWMODULEGLOBAL(rwMatrixGlobals, matrixModule)->var)

// True when the low two address bits are clear, that is, when the matrix starts on a 4-byte
// boundary.
#define RWMATRIXALIGNMENT(m) (!((reinterpret_cast<std::uintptr_t>(m)) & 3))

/* Tolerances of the internal checks on results. */
#define _ORTHONORMAL_TOL (0.01f)
#define _IDENTITY_TOL (0.01f)
#define _DETERMINANT_TOL (0.01f)
// The measures are sums of squares, so 0.01 is looser than it looks. One row of length 1.04 gives
// (1.0816 - 1)² = 0.0067 and passes, while length 1.05 gives (1.1025 - 1)² = 0.0105 and fails.
#define rwMatrixIsNormal(m, tol) (_rwMatrixNormalErrorOf(*(m)) <= (tol))
#define rwMatrixIsOrthogonal(m, tol) (_rwMatrixOrthogonalErrorOf(*(m)) <= (tol))
#define rwMatrixIsOrthonormal(m, tol) (rwMatrixIsNormal(m, tol) && rwMatrixIsOrthogonal(m, tol))
#define rwMatrixIsIdentity(m, tol) (_rwMatrixIdentityErrorOf(*(m)) <= (tol))
#define rwMatrixValidFlags(m, tol)                                                              \
    ((!((m)->flags & rwMATRIXINTERNALIDENTITY)) || rwMatrixIsIdentity(m, tol))

/* Degrees to radians, and back, as single-precision constants. */
static constexpr RwReal rwDegToRad = 0.017453292f;
static constexpr RwReal rwRadToDeg = 57.29578f;
static constexpr RwReal rwDefaultTolerance = 0.01f;
// Pins the exact bit patterns, so a retyped decimal literal that rounds to a neighbouring float
// stops the build instead of shifting results in the last place.
static_assert(std::bit_cast<RwUInt32>(rwDegToRad) == 0x3C8EFA35u);
static_assert(std::bit_cast<RwUInt32>(rwRadToDeg) == 0x42652EE1u);
static_assert(std::bit_cast<RwUInt32>(rwDefaultTolerance) == 0x3C23D70Au);

static RwReal Dot(const RwV3d &a, const RwV3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The operand order fixes the handedness: x × y gives +z, as (1,0,0) × (0,1,0) = (0,0,1). Swapping
// the arguments negates the result, which would turn the rebuilt rows and the cofactors below
// around.
static RwV3d Cross(const RwV3d &a, const RwV3d &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

static RwV3d Scaled(const RwV3d &v, RwReal s)
{
    return {v.x * s, v.y * s, v.z * s};
}

/* v × inverse table length; a zero vector stays zero. */
static RwV3d Normalised(const RwV3d &v)
{
    const RwReal sum = Dot(v, v);
    return Scaled(v, _rwInvSqrt(sum));
}

// Asked before any work is done, so that a bad operation leaves the caller's matrix as it was.
// RwMatrixScale and RwMatrixTranslate get the same effect from the default branch of their switch.
static RwBool CombineIsValid(RwOpCombineType combineOp)
{
    return combineOp == rwCOMBINEREPLACE || combineOp == rwCOMBINEPRECONCAT ||
           combineOp == rwCOMBINEPOSTCONCAT;
}

/* ---- Measures ---- */

RwReal _rwMatrixDeterminant(const RwMatrix *matrix)
{
    RWFUNCTION();
    RWASSERTRET(matrix, 0.0f);
    return _rwMatrixDeterminantOf(*matrix);
}

// Adds (|row|² - 1)² over right, up and at; pos does not count. A row of length 2 alone
// contributes (4 - 1)² = 9.
RwReal _rwMatrixNormalError(const RwMatrix *matrix)
{
    RWFUNCTION();
    RWASSERTRET(matrix, 0.0f);
    return _rwMatrixNormalErrorOf(*matrix);
}

// Adds the squared dot products of the three row pairs without dividing by the row lengths. An
// all-zero matrix thus scores 0 here, and it is the normal error, 3 in that case, that exposes it.
RwReal _rwMatrixOrthogonalError(const RwMatrix *matrix)
{
    RWFUNCTION();
    RWASSERTRET(matrix, 0.0f);
    return _rwMatrixOrthogonalErrorOf(*matrix);
}

// Unlike the other two errors this one includes pos, so a pure translation by (0.2, 0, 0) already
// scores 0.04.
RwReal _rwMatrixIdentityError(const RwMatrix *matrix)
{
    RWFUNCTION();
    RWASSERTRET(matrix, 0.0f);
    return _rwMatrixIdentityErrorOf(*matrix);
}

/* ---- Create, copy, identity ---- */

RwMatrix *RwMatrixCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrixModule.numInstances, static_cast<RwMatrix *>(nullptr));
    auto *matrix = static_cast<RwMatrix *>(RwFreeListAlloc(RWMATRIXGLOBAL(matrixFreeList)));
    if (!matrix)
        return static_cast<RwMatrix *>(nullptr);
    RWASSERT(RWFREELISTALIGNED(matrix, RWMATRIXGLOBAL(matrixFreeList)));
    // Assigned outright because RwMatrixSetIdentity ORs its bits in: without this store, whatever
    // the free-list entry held in its flags word would survive in the new matrix.
    matrix->flags = rwMATRIXTYPEORTHONORMAL;
    RwMatrixSetIdentity(matrix);
    return matrix;
}

RwBool RwMatrixDestroy(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrixModule.numInstances, FALSE);
    if (matrix) {
        RWASSERT(RWMATRIXALIGNMENT(matrix));
        // The entry goes back to the list RwMatrixCreate took it from, so a matrix on the stack or
        // inside another structure must not be passed here.
        RwFreeListFree(RWMATRIXGLOBAL(matrixFreeList), matrix);
    }
    return TRUE;
}

/* RwMatrixCopy's body: its checks, reported under its name, without a trace scope. */
void _rwMatrixCopyInScope(RwMatrix *dstMatrix, const RwMatrix *srcMatrix)
{
    static const RwChar funcName[] = "RwMatrixCopy";
    RWASSERTIN(funcName, matrixModule.numInstances);
    RWASSERTRETIN(funcName, dstMatrix);
    RWASSERTRETIN(funcName, srcMatrix);
    RWASSERTIN(funcName, RWMATRIXALIGNMENT(dstMatrix));
    RWASSERTIN(funcName, RWMATRIXALIGNMENT(srcMatrix));
    _rwMatrixCopyWords(dstMatrix, srcMatrix);
    return;
}

void RwMatrixCopy(RwMatrix *dstMatrix, const RwMatrix *srcMatrix)
{
    RWAPIFUNCTION();
    _rwMatrixCopyInScope(dstMatrix, srcMatrix);
}

void RwMatrixSetIdentity(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(matrix);
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    matrix->right = {1.0f, 0.0f, 0.0f};
    matrix->up = {0.0f, 1.0f, 0.0f};
    matrix->at = {0.0f, 0.0f, 1.0f};
    matrix->pos = {0.0f, 0.0f, 0.0f};
    // ORed in, so bits outside the three claims keep their value. From here on the product and the
    // inversion believe the identity claim without measuring the rows.
    matrix->flags |= rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;
    return;
}

// Hands out a pointer into the matrix itself, as the three getters after it do. Writing through it
// leaves the flags alone, so call RwMatrixUpdate or RwMatrixOptimize afterwards; otherwise a
// matrix still marked as identity is skipped in products.
RwV3d *RwMatrixGetRight(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrix, static_cast<RwV3d *>(nullptr));
    return &matrix->right;
}

RwV3d *RwMatrixGetUp(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrix, static_cast<RwV3d *>(nullptr));
    return &matrix->up;
}

RwV3d *RwMatrixGetAt(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrix, static_cast<RwV3d *>(nullptr));
    return &matrix->at;
}

RwV3d *RwMatrixGetPos(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrix, static_cast<RwV3d *>(nullptr));
    return &matrix->pos;
}

RwMatrix *RwMatrixUpdate(RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrix, matrix);
    // Dropping claims costs speed but not correctness: the next product is computed in full and
    // the next inversion takes the cofactor route.
    matrix->flags &= ~(RwUInt32)(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL);
    return matrix;
}

// Works the claims out afresh from the numbers, where RwMatrixUpdate just drops them. It is the
// way to win back the shortcuts after editing rows directly.
RwMatrix *RwMatrixOptimize(RwMatrix *matrix, const RwMatrixTolerance *tolerance)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrixModule.numInstances, matrix);
    RWASSERTRET(matrix, matrix);
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    const RwMatrixTolerance tol = tolerance ? *tolerance : RWMATRIXGLOBAL(tolerance);
    // Starts with the claims cleared and the unrelated bits kept, so a claim that no longer holds
    // cannot linger.
    RwUInt32 flags = matrix->flags & ~(RwUInt32)(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL);
    const RwBool normal = _rwMatrixNormalError(matrix) <= tol.Normal;
    const RwBool orthogonal = _rwMatrixOrthogonalError(matrix) <= tol.Orthogonal;
    if (normal)
        flags |= rwMATRIXTYPENORMAL;
    if (orthogonal)
        flags |= rwMATRIXTYPEORTHOGONAL;
    // Identity is granted only on top of the other two claims. A near miss is then treated as
    // exact: a pos of (0.05, 0, 0) scores 0.0025, passes at 0.01, and later products copy the
    // other operand and lose that shift.
    if (normal && orthogonal && _rwMatrixIdentityError(matrix) <= tol.Identity)
        flags |= rwMATRIXINTERNALIDENTITY;
    matrix->flags = flags;
    return matrix;
}

/* ---- Products ---- */

/* Default product. Every source row is read before the first store, so the
 * result is right even when a caller breaks the rule that dst differs from the
 * sources. */
static inline void MatrixProduct(RwMatrix *dstMat, const RwMatrix *srcMat1, const RwMatrix *srcMat2)
{
    _rwMatrixProductRows(dstMat, srcMat1, srcMat2);
}

// Default content of the product slot. Its address also serves as the mark by which
// _rwMatrixMultiplyInScope recognises the default and computes the product in place.
static void MatrixMultiply(RwMatrix *dstMat, const RwMatrix *srcMat1, const RwMatrix *srcMat2)
{
    RWFUNCTION();
    MatrixProduct(dstMat, srcMat1, srcMat2);
}

/* RwMatrixMultiply's body: its checks, reported under its name, without a trace scope. */
RwMatrix *_rwMatrixMultiplyInScope(RwMatrix *dstMatrix, const RwMatrix *matrixIn1, const RwMatrix *matrixIn2)
{
    static const RwChar funcName[] = "RwMatrixMultiply";
    RWASSERTRETIN(funcName, matrixModule.numInstances, dstMatrix);
    RWASSERTRETIN(funcName, dstMatrix, dstMatrix);
    RWASSERTRETIN(funcName, matrixIn1, dstMatrix);
    RWASSERTRETIN(funcName, matrixIn2, dstMatrix);
    RWASSERTIN(funcName, RWMATRIXALIGNMENT(dstMatrix));
    RWASSERTIN(funcName, RWMATRIXALIGNMENT(matrixIn1));
    RWASSERTIN(funcName, RWMATRIXALIGNMENT(matrixIn2));
    RWASSERTIN(funcName, dstMatrix != matrixIn1);
    RWASSERTIN(funcName, dstMatrix != matrixIn2);

    const RwBool shortcuts = (RWMATRIXGLOBAL(optimizations) & rwMATRIXOPTIMIZE_IDENTITY) != 0;
    // The result of identity × m is m itself, so the other operand is copied together with its
    // flags and no rounding occurs. When both are identities this branch wins and matrixIn2 is
    // copied.
    if (shortcuts && (matrixIn1->flags & rwMATRIXINTERNALIDENTITY)) {
        RWASSERTIN(funcName, rwMatrixIsIdentity((matrixIn1), _IDENTITY_TOL));
        _rwMatrixCopyInScope(dstMatrix, matrixIn2);
    } else if (shortcuts && (matrixIn2->flags & rwMATRIXINTERNALIDENTITY)) {
        RWASSERTIN(funcName, rwMatrixIsIdentity((matrixIn2), _IDENTITY_TOL));
        _rwMatrixCopyInScope(dstMatrix, matrixIn1);
    } else {
        // A claim survives only when both sources make it: 3 & 3 stays 3, while 3 & 0 gives 0.
        // With the shortcuts switched off, two identities also keep their identity bit this way.
        const RwUInt32 flags = matrixIn1->flags & matrixIn2->flags;
        const rwMatrixMultFn multiply = RWMATRIXGLOBAL(multMatrix);
        /* The default product is done here: its own trace scope would open
         * one level below the caller's (never at depth 0, so it never traces)
         * and it calls nothing that could upset the depth. */
        if (multiply == MatrixMultiply)
            MatrixProduct(dstMatrix, matrixIn1, matrixIn2);
        else
            multiply(dstMatrix, matrixIn1, matrixIn2);
        // Stored here because a slot routine writes just the twelve floats; without this line
        // dstMatrix would keep the claims of its old contents.
        dstMatrix->flags = flags;
    }
    return dstMatrix;
}

RwMatrix *RwMatrixMultiply(RwMatrix *dstMatrix, const RwMatrix *matrixIn1, const RwMatrix *matrixIn2)
{
    RWAPIFUNCTION();
    return _rwMatrixMultiplyInScope(dstMatrix, matrixIn1, matrixIn2);
}

/* ---- Inversion ---- */

static void MatrixInvertOrthoNormalized(RwMatrix *dst, const RwMatrix *src)
{
    RWFUNCTION();
    const RwV3d &r = src->right;
    const RwV3d &u = src->up;
    const RwV3d &a = src->at;
    const RwV3d &p = src->pos;
    // The inverse of an orthonormal 3×3 part is its transpose, so the new rows are the old columns
    // and no division is needed.
    dst->right = {r.x, u.x, a.x};
    dst->up = {r.y, u.y, a.y};
    dst->at = {r.z, u.z, a.z};
    // Undoing p·M + t means subtracting t before the transpose, so the new translation is -t put
    // through the transposed rows. With right (0,1,0), up (-1,0,0), at (0,0,1) and pos (5,0,0) it
    // becomes (0,5,0).
    dst->pos = {-Dot(p, r), -Dot(p, u), -Dot(p, a)};
    // Set outright rather than taken from the source: an identity reaching this route with the
    // shortcuts off loses its identity bit but keeps the orthonormal claim.
    dst->flags = rwMATRIXTYPEORTHONORMAL;
    RWASSERT(rwMatrixIsOrthonormal(dst, _ORTHONORMAL_TOL));
    return;
}

/* Cofactor inversion; a zero determinant gives the adjugate (factor 1). */
static void MatrixInvertGeneric(RwMatrix *dst, const RwMatrix *src)
{
    RWFUNCTION();
    // These three cross products are the columns of the adjugate, which is why the rows of inv
    // below pick the x, then y, then z components. The first also yields the determinant as right
    // · (up × at).
    const RwV3d ua = Cross(src->up, src->at);
    const RwV3d ar = Cross(src->at, src->right);
    const RwV3d ru = Cross(src->right, src->up);
    const RwReal det = Dot(src->right, ua);
    // Only an exact zero is replaced; a tiny determinant still divides and gives very large rows.
    // For the rows (2,0,0), (0,1,0), (0,0,0) the factor is 1 and the result is zero except for
    // at.z = 2.
    const RwReal s = (det == 0.0f) ? 1.0f : 1.0f / det;
    const RwV3d p = src->pos;
    RwMatrix inv;
    inv.right = {ua.x * s, ar.x * s, ru.x * s};
    inv.up = {ua.y * s, ar.y * s, ru.y * s};
    inv.at = {ua.z * s, ar.z * s, ru.z * s};
    dst->right = inv.right;
    dst->up = inv.up;
    dst->at = inv.at;
    // The translation needs the finished inverse rows: it is -p multiplied by them, so that the
    // source followed by its inverse brings the origin back to itself.
    dst->pos = {-(p.x * inv.right.x + p.y * inv.up.x + p.z * inv.at.x),
                -(p.x * inv.right.y + p.y * inv.up.y + p.z * inv.at.y),
                -(p.x * inv.right.z + p.y * inv.up.z + p.z * inv.at.z)};
    // Clears the whole word, claims and other bits alike, since nothing is known about the shape
    // of a general inverse.
    dst->flags = 0;
    return;
}

RwMatrix *RwMatrixInvert(RwMatrix *dstMatrix, const RwMatrix *srcMatrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrixModule.numInstances, dstMatrix);
    RWASSERTRET(dstMatrix, dstMatrix);
    RWASSERTRET(srcMatrix, dstMatrix);
    RWASSERT(RWMATRIXALIGNMENT(dstMatrix));
    RWASSERT(RWMATRIXALIGNMENT(srcMatrix));
    RWASSERT(dstMatrix != srcMatrix);
    const RwBool shortcuts = (RWMATRIXGLOBAL(optimizations) & rwMATRIXOPTIMIZE_IDENTITY) != 0;
    // Tested before the orthonormal case because an identity normally carries those bits as well,
    // and a plain copy is the cheaper answer.
    if (shortcuts && (srcMatrix->flags & rwMATRIXINTERNALIDENTITY)) {
        RWASSERT(rwMatrixIsIdentity((srcMatrix), _IDENTITY_TOL));
        RwMatrixCopy(dstMatrix, srcMatrix);
    } else if ((srcMatrix->flags & rwMATRIXTYPEORTHONORMAL) == rwMATRIXTYPEORTHONORMAL) {
        /* Read through a copy: the transpose would overwrite an aliased source. */
        const RwMatrix src = *srcMatrix;
        // Chosen on the flags alone, and both type bits must be set. A matrix whose rows were
        // scaled by hand without RwMatrixUpdate would be transposed here, which is not its
        // inverse.
        MatrixInvertOrthoNormalized(dstMatrix, &src);
    } else {
        const RwMatrix src = *srcMatrix;
        MatrixInvertGeneric(dstMatrix, &src);
    }
    return dstMatrix;
}

/* ---- Orthonormalisation ---- */

static void MatrixOrthoNormalize(RwMatrix *dst, const RwMatrix *src)
{
    RWFUNCTION();
    // The rows and pos are copied into locals before anything is stored, so dst and src may be the
    // same matrix.
    RwV3d r = src->right;
    RwV3d u = src->up;
    RwV3d a = src->at;
    const RwV3d p = src->pos;
    const RwReal ir = _rwInvSqrt(Dot(r, r));
    const RwReal iu = _rwInvSqrt(Dot(u, u));
    const RwReal ia = _rwInvSqrt(Dot(a, a));
    r = Scaled(r, ir);
    u = Scaled(u, iu);
    a = Scaled(a, ia);

    // Names the pair of rows the result is built from; the remaining row is replaced by their
    // cross product.
    enum { KeepUpAt, KeepAtRight, KeepRightUp } keep;
    // A zero-length row gets the factor 0 and has no direction to offer, so it has to be the one
    // rebuilt. This is settled before the angles are compared, because its dot products of 0 would
    // look perfectly perpendicular.
    if (ir <= 0.0f) {
        keep = KeepUpAt;
    } else if (iu <= 0.0f) {
        keep = KeepAtRight;
    } else if (ia <= 0.0f) {
        keep = KeepRightUp;
    } else {
        // For unit rows the absolute dot product is the cosine of the angle between them, so the
        // pair with the smallest value is closest to perpendicular and gives the best-conditioned
        // cross product. With au = ar = 0.1 and ur = 0.5, at and right are kept; when all three
        // are equal, right and up are.
        const RwReal au = std::fabs(Dot(a, u));
        const RwReal ar = std::fabs(Dot(a, r));
        const RwReal ur = std::fabs(Dot(u, r));
        if (au < ar && au < ur)
            keep = KeepUpAt;
        else if (ar <= au && ar < ur)
            keep = KeepAtRight;
        else
            keep = KeepRightUp;
    }

    /* third = first × second, then second = third × first. */
    switch (keep) {
    // In each case the first row named keeps its direction exactly, and the second is turned
    // within the plane of the pair until it is perpendicular.
    case KeepUpAt:
        r = Normalised(Cross(u, a));
        a = Normalised(Cross(r, u));
        break;
    case KeepAtRight:
        u = Normalised(Cross(a, r));
        r = Normalised(Cross(u, a));
        break;
    // The cyclic order of the products makes the result right-handed whatever came in. The
    // mirrored rows (-1,0,0), (0,1,0), (0,0,1) tie on all dot products and land here; at becomes
    // (0,0,-1) and the determinant changes from -1 to +1.
    case KeepRightUp:
        a = Normalised(Cross(r, u));
        u = Normalised(Cross(a, r));
        break;
    }
    dst->right = r;
    dst->up = u;
    dst->at = a;
    dst->pos = p;
    // The unrelated bits kept are those of dst, not of src. The identity claim is dropped even
    // when the rows come out as the identity, because that is not measured here.
    dst->flags = (dst->flags & ~(RwUInt32)rwMATRIXINTERNALIDENTITY) | rwMATRIXTYPEORTHONORMAL;
    return;
}

RwMatrix *RwMatrixOrthoNormalize(RwMatrix *dstMatrix, const RwMatrix *srcMatrix)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(dstMatrix, dstMatrix);
    RWASSERTRET(srcMatrix, dstMatrix);
    RWASSERT(RWMATRIXALIGNMENT(dstMatrix));
    RWASSERT(RWMATRIXALIGNMENT(srcMatrix));
    MatrixOrthoNormalize(dstMatrix, srcMatrix);
    RWASSERT(rwMatrixIsOrthonormal(dstMatrix, _ORTHONORMAL_TOL));
    // A mirrored matrix passes the orthonormal check too; the sign of the determinant is what
    // tells it from a rotation.
    RWASSERTM(_rwMatrixDeterminantOf(*dstMatrix) >= (1.0f - _DETERMINANT_TOL),
              "_rwMatrixDeterminant(dstMatrix) >= (1.0f - _DETERMINANT_TOL)");
    return dstMatrix;
}

/* ---- Combined transforms ---- */

/* matrix := transform combined with matrix; the caller has checked the op. */
static void MatrixCombine(RwMatrix *matrix, const RwMatrix *transform, RwOpCombineType combineOp)
{
    RWFUNCTION();
    // The product goes to a temporary because the multiply requires a destination distinct from
    // both sources, and matrix is one of them here.
    RwMatrix result;
    switch (combineOp) {
    case rwCOMBINEREPLACE:
        _rwMatrixCopyInScope(matrix, transform);
        break;
    case rwCOMBINEPRECONCAT:
        // With row vectors the left operand acts first, so putting transform on the left applies
        // it before what matrix already does.
        _rwMatrixMultiplyInScope(&result, transform, matrix);
        _rwMatrixCopyInScope(matrix, &result);
        break;
    case rwCOMBINEPOSTCONCAT:
        _rwMatrixMultiplyInScope(&result, matrix, transform);
        _rwMatrixCopyInScope(matrix, &result);
        break;
    }
    return;
}

/* RwMatrixRotateOneMinusCosineSine's body: its checks and error, reported under its name,
 * without a trace scope. */
static RwMatrix *MatrixRotateOneMinusCosineSineInScope(RwMatrix *matrix, const RwV3d *unitAxis,
                                                       RwReal oneMinusCosine, RwReal sine,
                                                       RwOpCombineType combineOp)
{
    static const RwChar funcName[] = "RwMatrixRotateOneMinusCosineSine";
    RWASSERTIN(funcName, matrixModule.numInstances);
    RWASSERTRETIN(funcName, matrix, static_cast<RwMatrix *>(nullptr));
    RWASSERTRETIN(funcName, unitAxis, static_cast<RwMatrix *>(nullptr));
    RWASSERTIN(funcName, RWMATRIXALIGNMENT(matrix));
    if (!CombineIsValid(combineOp)) {
        _rwErrorReport(RWFILENAME, __LINE__, funcName, rwID_COREPLUGIN, _rwCoreErrorStringV, E_RW_BADPARAM,
                       RWSTRING("Invalid combination type"));
        return static_cast<RwMatrix *>(nullptr);
    }
    // The axis is used as given and must have unit length; RwMatrixRotate normalises before it
    // gets here, while a direct caller has to do so itself.
    const RwReal x = unitAxis->x;
    const RwReal y = unitAxis->y;
    const RwReal z = unitAxis->z;
    const RwReal c = oneMinusCosine;
    const RwReal s = sine;
    // Value-initialised so that the padding words are defined: a replace copies the whole
    // structure into the caller's matrix.
    RwMatrix rotation{};
    // Axis-angle formula for row vectors, where 1 - c(1 - x²) equals cos + (1 - cos)x². A quarter
    // turn about (0,0,1) has c = 1 and s = 1, giving right (0,1,0), up (-1,0,0) and at (0,0,1), so
    // x turns towards y.
    rotation.right = {1.0f - c * (1.0f - x * x), c * x * y + s * z, c * x * z - s * y};
    rotation.up = {c * x * y - s * z, 1.0f - c * (1.0f - y * y), c * y * z + s * x};
    rotation.at = {c * x * z + s * y, c * y * z - s * x, 1.0f - c * (1.0f - z * z)};
    rotation.pos = {0.0f, 0.0f, 0.0f};
    rotation.flags = rwMATRIXTYPEORTHONORMAL;
    RWASSERTIN(funcName, rwMatrixIsOrthonormal(&rotation, _ORTHONORMAL_TOL));
    RWASSERTMIN(funcName, _rwMatrixDeterminantOf(rotation) >= (1.0f - _DETERMINANT_TOL),
                "_rwMatrixDeterminant(&rotation) >= (1.0f - _DETERMINANT_TOL)");
    MatrixCombine(matrix, &rotation, combineOp);
    return matrix;
}

RwMatrix *RwMatrixRotateOneMinusCosineSine(RwMatrix *matrix, const RwV3d *unitAxis, RwReal oneMinusCosine,
                                           RwReal sine, RwOpCombineType combineOp)
{
    RWAPIFUNCTION();
    return MatrixRotateOneMinusCosineSineInScope(matrix, unitAxis, oneMinusCosine, sine, combineOp);
}

RwMatrix *RwMatrixRotate(RwMatrix *matrix, const RwV3d *axis, RwReal angle, RwOpCombineType combineOp)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(matrix, static_cast<RwMatrix *>(nullptr));
    RWASSERTRET(axis, static_cast<RwMatrix *>(nullptr));
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    // The axis may have any usable length but not zero: a zero vector stays zero and leaves the
    // cosine in all three diagonal places, which is no rotation.
    const RwV3d unitAxis = Normalised(*axis);
    const RwReal radians = angle * rwDegToRad;
    const double theta = radians;
    // The subtraction is done in double to keep small angles alive. At 0.01 degrees 1 - cos is
    // about 1.5e-8, whereas a single-precision cosine would already have rounded to 1 and left 0.
    const RwReal oneMinusCosine = static_cast<RwReal>(1.0 - std::cos(theta));
    const RwReal sine = static_cast<RwReal>(std::sin(theta));
    return MatrixRotateOneMinusCosineSineInScope(matrix, &unitAxis, oneMinusCosine, sine, combineOp);
}

RwMatrix *RwMatrixScale(RwMatrix *matrix, const RwV3d *scale, RwOpCombineType combineOp)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(matrix, static_cast<RwMatrix *>(nullptr));
    RWASSERTRET(scale, static_cast<RwMatrix *>(nullptr));
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    // Copied first, so scale may point at a row of this very matrix without changing halfway
    // through; RwMatrixTranslate does the same with its vector.
    const RwV3d s = *scale;
    switch (combineOp) {
    case rwCOMBINEREPLACE:
        RwMatrixSetIdentity(matrix);
        matrix->right.x = s.x;
        matrix->up.y = s.y;
        matrix->at.z = s.z;
        break;
    case rwCOMBINEPRECONCAT:
        // Scaling before the matrix multiplies whole rows and leaves pos alone, since the origin
        // is not moved by a scale.
        matrix->right = Scaled(matrix->right, s.x);
        matrix->up = Scaled(matrix->up, s.y);
        matrix->at = Scaled(matrix->at, s.z);
        break;
    case rwCOMBINEPOSTCONCAT:
        // Scaling after the matrix multiplies columns, so pos is scaled as well. With pos (10,0,0)
        // and a factor of 2 the translation becomes 20 here, but stays 10 in the case above.
        for (RwV3d *row : {&matrix->right, &matrix->up, &matrix->at, &matrix->pos}) {
            row->x *= s.x;
            row->y *= s.y;
            row->z *= s.z;
        }
        break;
    default:
        RWERROR(E_RW_BADPARAM, RWSTRING("Invalid combination type"));
        return static_cast<RwMatrix *>(nullptr);
    }
    // All claims go without looking at the factors, even for a scale of 1; RwMatrixOptimize can
    // restore those that still hold. The replace case depends on this too, as RwMatrixSetIdentity
    // has just set them.
    matrix->flags &= ~(RwUInt32)(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL);
    return matrix;
}

RwMatrix *RwMatrixTranslate(RwMatrix *matrix, const RwV3d *translation, RwOpCombineType combineOp)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(matrix, static_cast<RwMatrix *>(nullptr));
    RWASSERTRET(translation, static_cast<RwMatrix *>(nullptr));
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    const RwV3d t = *translation;
    switch (combineOp) {
    case rwCOMBINEREPLACE:
        RwMatrixSetIdentity(matrix);
        matrix->pos = t;
        break;
    case rwCOMBINEPRECONCAT: {
        const RwMatrix &m = *matrix;
        // The offset is expressed in the matrix's own axes, so it passes through the rows before
        // being added. With right (0,1,0), pos (1,1,1) and t (3,0,0) the new pos is (1,4,1); the
        // post case would give (4,1,1).
        matrix->pos = {m.pos.x + (t.x * m.right.x + t.y * m.up.x + t.z * m.at.x),
                       m.pos.y + (t.x * m.right.y + t.y * m.up.y + t.z * m.at.y),
                       m.pos.z + (t.x * m.right.z + t.y * m.up.z + t.z * m.at.z)};
        break;
    }
    case rwCOMBINEPOSTCONCAT:
        matrix->pos = {matrix->pos.x + t.x, matrix->pos.y + t.y, matrix->pos.z + t.z};
        break;
    default:
        RWERROR(E_RW_BADPARAM, RWSTRING("Invalid combination type"));
        return static_cast<RwMatrix *>(nullptr);
    }
    // Only the identity claim is dropped: the three axis rows are unchanged, so an orthonormal
    // matrix can still be inverted by transposing.
    matrix->flags &= ~(RwUInt32)rwMATRIXINTERNALIDENTITY;
    return matrix;
}

RwMatrix *RwMatrixTransform(RwMatrix *matrix, const RwMatrix *transform, RwOpCombineType combineOp)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(matrix, static_cast<RwMatrix *>(nullptr));
    RWASSERTRET(transform, static_cast<RwMatrix *>(nullptr));
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    RWASSERT(RWMATRIXALIGNMENT(transform));
    RWASSERT(matrix != transform);
    if (!CombineIsValid(combineOp)) {
        RWERROR(E_RW_BADPARAM, RWSTRING("Invalid combination type"));
        return static_cast<RwMatrix *>(nullptr);
    }
    const RwMatrix copy = *transform; /* safe even when the caller aliases the two */
    MatrixCombine(matrix, &copy, combineOp);
    return matrix;
}

/* ---- Rotation query ---- */

/* Axis of a half turn, where the antisymmetric part vanishes: taken from the
 * column of the largest diagonal element (ties to the later one). */
static RwV3d MatrixQueryRotateDegenerateUnitAxis(const RwMatrix *matrix)
{
    RWFUNCTION();
    const RwV3d &r = matrix->right;
    const RwV3d &u = matrix->up;
    const RwV3d &a = matrix->at;
    // The column for axis component n is 4n times the axis, so a column with a small n would be
    // mostly rounding noise. The largest diagonal element marks the largest component.
    int largest = 0;
    RwReal value = r.x;
    if (u.y >= value) {
        largest = 1;
        value = u.y;
    }
    if (a.z >= value)
        largest = 2;
    // For a half turn M = 2nnᵀ - I, so 2(r.x + 1) = 4x² and u.x + r.y = 4xy. Adding mirrored
    // elements averages their errors. A half turn about y has the diagonal (-1, 1, -1) and gives
    // (0,4,0), normalised to (0,1,0).
    RwV3d v;
    if (largest == 0)
        v = {2.0f * (r.x + 1.0f), u.x + r.y, a.x + r.z};
    else if (largest == 1)
        v = {u.x + r.y, 2.0f * (u.y + 1.0f), a.y + u.z};
    else
        v = {a.x + r.z, a.y + u.z, 2.0f * (a.z + 1.0f)};
    return Normalised(v);
}

static void MatrixQueryRotate(const RwMatrix *matrix, RwV3d *unitAxis, RwReal *angle, RwV3d *center)
{
    RWFUNCTION();
    const RwV3d &r = matrix->right;
    const RwV3d &u = matrix->up;
    const RwV3d &a = matrix->at;
    // The trace of a rotation is 1 + 2cos, so this is 2cos. The vector below is 2sin times the
    // axis, and the common factor 2 cancels in atan2.
    const RwReal cosineTerm = r.x + u.y + a.z - 1.0f;
    const RwV3d v = {u.z - a.y, a.x - r.z, r.y - u.x};
    // A length is not negative, so the angle falls in 0 to 180 degrees and the direction of the
    // turn is carried by the axis: -90 about z is reported as 90 about -z.
    const RwReal length = RwV3dLength(&v);
    // The difference vector vanishes for no turn and for a half turn. The identity keeps the zero
    // axis set here, with the angle 0 from atan2(0, 2).
    if (length > 0.0f)
        *unitAxis = Scaled(v, 1.0f / length);
    else
        *unitAxis = {0.0f, 0.0f, 0.0f};
    const RwReal radians = static_cast<RwReal>(std::atan2(static_cast<double>(length),
                                                          static_cast<double>(cosineTerm)));
    *angle = radians * rwRadToDeg;
    // Replaces the axis close to 180 degrees, where the difference vector is too short to trust.
    // Small angles also give a short vector, but their cosineTerm is near 2, so the sign test
    // keeps them out. The angle already stored stays.
    if (length <= 0.01f && cosineTerm <= 0.0f)
        *unitAxis = MatrixQueryRotateDegenerateUnitAxis(matrix);

    /* The centre is the fixed point: solve (I - M) c = p through the generic
     * inversion (its adjugate when, as for any rotation, I - M is singular). */
    RwMatrix fixed{};
    fixed.right = {1.0f - r.x, -r.y, -r.z};
    fixed.up = {-u.x, 1.0f - u.y, -u.z};
    fixed.at = {-a.x, -a.y, 1.0f - a.z};
    fixed.pos = {0.0f, 0.0f, 0.0f};
    fixed.flags = matrix->flags & ~(RwUInt32)rwMATRIXINTERNALIDENTITY;
    RwMatrix inverse;
    MatrixInvertGeneric(&inverse, &fixed);
    const RwV3d &p = matrix->pos;
    center->x = p.x * inverse.right.x + p.y * inverse.up.x + p.z * inverse.at.x + inverse.pos.x;
    center->y = p.x * inverse.right.y + p.y * inverse.up.y + p.z * inverse.at.y + inverse.pos.y;
    center->z = p.x * inverse.right.z + p.y * inverse.up.z + p.z * inverse.at.z + inverse.pos.z;
    return;
}

// The rows are read as a pure rotation and are not normalised first. A quarter turn about z scaled
// by 2 has length 4 and cosineTerm 1 and would be reported as about 76 degrees, so orthonormalise
// a scaled matrix beforehand.
const RwMatrix *RwMatrixQueryRotate(const RwMatrix *matrix, RwV3d *unitAxis, RwReal *angle, RwV3d *center)
{
    RWAPIFUNCTION();
    RWASSERT(matrixModule.numInstances);
    RWASSERTRET(matrix, matrix);
    RWASSERTRET(unitAxis, matrix);
    RWASSERTRET(angle, matrix);
    RWASSERTRET(center, matrix);
    RWASSERT(RWMATRIXALIGNMENT(matrix));
    MatrixQueryRotate(matrix, unitAxis, angle, center);
    return matrix;
}

/* ---- Tolerances and slots ---- */

/* RwEngineGetMatrixTolerances's body: its checks, reported under its name, without a trace scope. */
RwBool _rwEngineGetMatrixTolerancesInScope(RwMatrixTolerance *tolerance)
{
    static const RwChar funcName[] = "RwEngineGetMatrixTolerances";
    RWASSERTRETIN(funcName, matrixModule.numInstances, FALSE);
    RWASSERTRETIN(funcName, tolerance, FALSE);
    *tolerance = RWMATRIXGLOBAL(tolerance);
    return TRUE;
}

RwBool RwEngineGetMatrixTolerances(RwMatrixTolerance *tolerance)
{
    RWAPIFUNCTION();
    return _rwEngineGetMatrixTolerancesInScope(tolerance);
}

RwBool RwEngineSetMatrixTolerances(const RwMatrixTolerance *tolerance)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrixModule.numInstances, FALSE);
    RWASSERTRET(tolerance, FALSE);
    // Stored by value and consulted by later RwMatrixOptimize calls; flags already set on matrices
    // are not judged again.
    RWMATRIXGLOBAL(tolerance) = *tolerance;
    return TRUE;
}

RwBool _rwMatrixSetMultFn(rwMatrixMultFn multMat)
{
    RWFUNCTION();
    // Carries no check for an open module because _rwMatrixOpen calls it before numInstances is
    // raised; the same goes for _rwMatrixSetOptimizations.
    RWMATRIXGLOBAL(multMatrix) = multMat ? multMat : MatrixMultiply;
    return TRUE;
}

RwBool _rwMatrixSetOptimizations(RwInt32 optimizeFlags)
{
    RWFUNCTION();
    // Replaces the whole word, so passing 0 turns the identity shortcuts off and sends identities
    // through the full product and inversion.
    RWMATRIXGLOBAL(optimizations) = static_cast<RwUInt32>(optimizeFlags);
    return TRUE;
}

/* ---- Module ---- */

void MatrixFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    // Only remembered here. A free list that already exists keeps its shape until the module is
    // opened again.
    matrixFreeListBlockSize = blockSize;
    matrixFreeListPreallocBlocks = numBlocksToPrealloc;
}

void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must come first, since RWMATRIXGLOBAL finds the globals through this offset.
    matrixModule.globalsOffset = offset;
    RWMATRIXGLOBAL(matrixFreeList) =
        RwFreeListCreateAndPreallocateSpace(sizeof(RwMatrix), matrixFreeListBlockSize, alignof(RwMatrix),
                                            matrixFreeListPreallocBlocks, &matrixFreeListRecord);
    // Leaves numInstances untouched on failure, so the module still counts as closed.
    if (!RWMATRIXGLOBAL(matrixFreeList))
        return static_cast<void *>(nullptr);
    _rwMatrixSetOptimizations(rwMATRIXOPTIMIZE_IDENTITY);
    _rwMatrixSetMultFn(nullptr);
    RWMATRIXGLOBAL(tolerance) = {rwDefaultTolerance, rwDefaultTolerance, rwDefaultTolerance};
    // Raised last, when the list, the slot and the tolerances are all in place.
    matrixModule.numInstances++;
    return instance;
}

void *_rwMatrixClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Copes with an open that failed to get a list, and the null stored afterwards prevents a
    // second destroy. Matrices from RwMatrixCreate must be given back before this point, as
    // RwMatrixDestroy needs the list.
    if (RWMATRIXGLOBAL(matrixFreeList)) {
        RwFreeListDestroy(RWMATRIXGLOBAL(matrixFreeList));
        RWMATRIXGLOBAL(matrixFreeList) = nullptr;
    }
    matrixModule.numInstances--;
    return instance;
}
