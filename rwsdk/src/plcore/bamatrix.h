/* Matrices: the engine's affine transform, four rows (right, up, at, pos)
 * acting on row vectors, so a point p becomes
 * p.x × right + p.y × up + p.z × at + pos.
 *
 * Each matrix carries type flags saying whether it is known to be normal,
 * orthogonal or the identity; the operations keep them up to date and use them
 * for shortcuts (a copy instead of a product with the identity, a transpose
 * instead of an inversion). What the flags claim is judged against the
 * engine's tolerances, which are squared-error measures. The product goes
 * through a function slot a device may fill with a faster routine; every
 * engine start installs the default. The matrix chunk (type 0x0D) stores the
 * rows packed at 12 bytes, the flags last and masked with 3. */
#pragma once

#include "rwtypes.h"
#include "bavector.h"

struct RwStream;

/* Type flags. */
#define rwMATRIXTYPENORMAL 0x00000001
#define rwMATRIXTYPEORTHOGONAL 0x00000002
#define rwMATRIXTYPEORTHONORMAL 0x00000003
#define rwMATRIXTYPEMASK 0x00000003
#define rwMATRIXINTERNALIDENTITY 0x00020000

/* Optimisation flag that enables the identity shortcuts. */
#define rwMATRIXOPTIMIZE_IDENTITY 0x00020000

/* How a new transform joins a matrix. */
enum RwOpCombineType
{
    rwCOMBINEREPLACE = 0,    /* the matrix becomes the new transform */
    rwCOMBINEPRECONCAT = 1,  /* new transform applied first: matrix := new × matrix */
    rwCOMBINEPOSTCONCAT = 2, /* new transform applied last: matrix := matrix × new */
};

/* Four rows of four 32-bit words; the fourth word of right holds the flags. */
struct RwMatrix
{
    RwV3d right;    /* image of the x axis */
    RwUInt32 flags; /* type flags above; other bits are carried along */
    RwV3d up;       /* image of the y axis */
    RwUInt32 pad1;  /* unused, copied with the matrix */
    RwV3d at;       /* image of the z axis */
    RwUInt32 pad2;
    RwV3d pos; /* translation */
    RwUInt32 pad3;
};
static_assert(sizeof(RwMatrix) == 64, "RwMatrix is four rows of four words");

/* Squared-error tolerances judging what the flags may claim. */
struct RwMatrixTolerance
{
    RwReal Normal;
    RwReal Orthogonal;
    RwReal Identity;
};

/* The matrix chunk's 52-byte struct payload, decoded. */
struct rwStreamMatrix
{
    RwV3d right;
    RwV3d up;
    RwV3d at;
    RwV3d pos;
    RwInt32 type; /* flags masked with rwMATRIXTYPEMASK */
};
typedef rwStreamMatrix RwMatrixChunkInfo;

/* Product slot: dst = src1 × src2 (dst distinct from both); writes the twelve
 * floats of right, up, at and pos and nothing else. */
typedef void (*rwMatrixMultFn)(RwMatrix *dstMat, const RwMatrix *srcMat1, const RwMatrix *srcMat2);

/* Payload length of a matrix chunk, and of its struct. */
#define rwMATRIXCHUNKSIZE 64
#define rwMATRIXSTRUCTSIZE 52

/* Matrices from the matrix free list. */
RwMatrix *RwMatrixCreate(void); /* identity; NULL when the free list has no entry */
RwBool RwMatrixDestroy(RwMatrix *matrix); /* TRUE; NULL does nothing */

/* Plain setters and getters (flags are kept up to date by each). */
void RwMatrixCopy(RwMatrix *dstMatrix, const RwMatrix *srcMatrix); /* all sixteen words */
void RwMatrixSetIdentity(RwMatrix *matrix);
RwV3d *RwMatrixGetRight(RwMatrix *matrix);
RwV3d *RwMatrixGetUp(RwMatrix *matrix);
RwV3d *RwMatrixGetAt(RwMatrix *matrix);
RwV3d *RwMatrixGetPos(RwMatrix *matrix);
RwMatrix *RwMatrixUpdate(RwMatrix *matrix); /* forgets what the flags claimed */
RwMatrix *RwMatrixOptimize(RwMatrix *matrix, const RwMatrixTolerance *tolerance); /* NULL: the engine's */

/* Algebra; each returns the destination. */
RwMatrix *RwMatrixMultiply(RwMatrix *dstMatrix, const RwMatrix *matrixIn1, const RwMatrix *matrixIn2);
RwMatrix *RwMatrixInvert(RwMatrix *dstMatrix, const RwMatrix *srcMatrix); /* singular: the adjugate */
RwMatrix *RwMatrixOrthoNormalize(RwMatrix *dstMatrix, const RwMatrix *srcMatrix);
/* Centre, unit axis and angle in degrees [0, 180] of the rotation; returns the matrix. */
const RwMatrix *RwMatrixQueryRotate(const RwMatrix *matrix, RwV3d *unitAxis, RwReal *angle, RwV3d *center);

/* Combined transforms; NULL with E_RW_BADPARAM (matrix unchanged) for a bad combine op. */
RwMatrix *RwMatrixRotate(RwMatrix *matrix, const RwV3d *axis, RwReal angle, RwOpCombineType combineOp);
RwMatrix *RwMatrixRotateOneMinusCosineSine(RwMatrix *matrix, const RwV3d *unitAxis, RwReal oneMinusCosine,
                                           RwReal sine, RwOpCombineType combineOp);
RwMatrix *RwMatrixScale(RwMatrix *matrix, const RwV3d *scale, RwOpCombineType combineOp);
RwMatrix *RwMatrixTranslate(RwMatrix *matrix, const RwV3d *translation, RwOpCombineType combineOp);
RwMatrix *RwMatrixTransform(RwMatrix *matrix, const RwMatrix *transform, RwOpCombineType combineOp);

/* Engine tolerances (all 0.01 after each start); both return TRUE. */
RwBool RwEngineGetMatrixTolerances(RwMatrixTolerance *tolerance);
RwBool RwEngineSetMatrixTolerances(const RwMatrixTolerance *tolerance);

/* The matrix chunk (type 0x0D). */
RwUInt32 RwMatrixStreamGetSize(const RwMatrix *matrix); /* 64 */
const RwMatrix *RwMatrixStreamWrite(const RwMatrix *matrix, RwStream *stream); /* NULL on a failed write */
/* Reads the chunk's payload into matrix, or into a new one when matrix is NULL; NULL on failure. */
RwMatrix *RwMatrixStreamRead(RwStream *stream, RwMatrix *matrix);
/* Reads only the struct; stores its bytes (header included) in bytesRead; NULL on failure. */
RwMatrixChunkInfo *RwMatrixChunkInfoRead(RwStream *stream, RwMatrixChunkInfo *matrixChunkInfo,
                                         RwInt32 *bytesRead);

/* Internal: slots, measures and the module. */
/* RwMatrixCopy, RwMatrixMultiply and RwEngineGetMatrixTolerances for engine code already inside
 * an engine call: the same checks, reported under the public names, and the same results, without
 * a trace scope of their own (one nested in a call never traces). */
void _rwMatrixCopyInScope(RwMatrix *dstMatrix, const RwMatrix *srcMatrix);
RwMatrix *_rwMatrixMultiplyInScope(RwMatrix *dstMatrix, const RwMatrix *matrixIn1, const RwMatrix *matrixIn2);
RwBool _rwEngineGetMatrixTolerancesInScope(RwMatrixTolerance *tolerance);
RwBool _rwMatrixSetMultFn(rwMatrixMultFn multMat); /* NULL: the default; TRUE */
RwBool _rwMatrixSetOptimizations(RwInt32 optimizeFlags); /* TRUE */
RwReal _rwMatrixDeterminant(const RwMatrix *matrix);
RwReal _rwMatrixNormalError(const RwMatrix *matrix);
RwReal _rwMatrixOrthogonalError(const RwMatrix *matrix);
RwReal _rwMatrixIdentityError(const RwMatrix *matrix);
/* The same measures of a matrix known to exist, inline: the checks on every animation key's
 * matrix use these so that checking costs a few multiplies rather than four engine calls. */
inline RwReal _rwMatrixDot(const RwV3d &a, const RwV3d &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline RwReal _rwMatrixDeterminantOf(const RwMatrix &m)
{
    const RwV3d &u = m.up;
    const RwV3d &a = m.at;
    const RwV3d ua = {u.y * a.z - u.z * a.y, u.z * a.x - u.x * a.z, u.x * a.y - u.y * a.x};
    return _rwMatrixDot(m.right, ua);
}
inline RwReal _rwMatrixNormalErrorOf(const RwMatrix &m)
{
    const RwReal r = _rwMatrixDot(m.right, m.right) - 1.0f;
    const RwReal u = _rwMatrixDot(m.up, m.up) - 1.0f;
    const RwReal a = _rwMatrixDot(m.at, m.at) - 1.0f;
    return r * r + u * u + a * a;
}
inline RwReal _rwMatrixOrthogonalErrorOf(const RwMatrix &m)
{
    const RwReal ar = _rwMatrixDot(m.at, m.right);
    const RwReal au = _rwMatrixDot(m.at, m.up);
    const RwReal ru = _rwMatrixDot(m.right, m.up);
    return ar * ar + au * au + ru * ru;
}
inline RwReal _rwMatrixIdentityErrorOf(const RwMatrix &m)
{
    const RwV3d &r = m.right;
    const RwV3d &u = m.up;
    const RwV3d &a = m.at;
    const RwReal rx = r.x - 1.0f;
    const RwReal uy = u.y - 1.0f;
    const RwReal az = a.z - 1.0f;
    return _rwMatrixDot(m.pos, m.pos) + rx * rx + r.y * r.y + r.z * r.z + u.x * u.x + uy * uy + u.z * u.z +
           a.x * a.x + a.y * a.y + az * az;
}
void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size); /* NULL: no free list */
void *_rwMatrixClose(void *instance, RwInt32 offset, RwInt32 size);
/* Free-list shape used by the next module open (defaults 256 per block, 1 block). */
void MatrixFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
