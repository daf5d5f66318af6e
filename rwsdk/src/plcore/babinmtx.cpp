/* The matrix chunk (type 0x0D): a struct chunk whose 52-byte payload holds
 * the rows right, up, at and pos packed at 12 bytes (little-endian floats)
 * and then the type flags masked with 3; the identity bit is never stored.
 *
 * A matrix flagged orthonormal is orthonormalised before it is written and
 * again after it is read, so what comes back is exactly orthonormal. A struct
 * shorter than 52 bytes reads with the missing tail as zero (old writers left
 * the flags out); a longer one is read for its first 52 bytes and the rest
 * skipped, never copied past the record. */
#include <cstring>

#include "bamatrix.h"
#include "rwcore.h"
#include "rwbytes.h"

#define _ORTHONORMAL_TOL (0.01f)

/* Decodes the 52 payload bytes (any missing tail already zero). */
static void StreamMatrixDecode(RwMatrixChunkInfo *info, const RwUInt8 *payload)
{
    const RwUInt8 *p = payload;
    info->right = _rwBytesGetV3d(p);
    info->up = _rwBytesGetV3d(p);
    info->at = _rwBytesGetV3d(p);
    info->pos = _rwBytesGetV3d(p);
    info->type = static_cast<RwInt32>(_rwBytesGetUInt32(p));
}

RwUInt32 RwMatrixStreamGetSize(const RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERT(matrix);
    return rwMATRIXCHUNKSIZE;
}

const RwMatrix *RwMatrixStreamWrite(const RwMatrix *matrix, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(matrix, static_cast<const RwMatrix *>(nullptr));
    RWASSERTRET(stream, static_cast<const RwMatrix *>(nullptr));
    RwMatrix scratch;
    RwMatrixCopy(&scratch, matrix);
    if ((matrix->flags & rwMATRIXTYPEORTHONORMAL) == rwMATRIXTYPEORTHONORMAL)
        RwMatrixOrthoNormalize(&scratch, matrix);

    if (!RwStreamWriteChunkHeader(stream, rwID_MATRIX, rwMATRIXCHUNKSIZE))
        return nullptr;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, rwMATRIXSTRUCTSIZE))
        return nullptr;
    RwUInt8 payload[rwMATRIXSTRUCTSIZE];
    RwUInt8 *p = payload;
    _rwBytesPutV3d(p, scratch.right);
    _rwBytesPutV3d(p, scratch.up);
    _rwBytesPutV3d(p, scratch.at);
    _rwBytesPutV3d(p, scratch.pos);
    _rwBytesPutUInt32(p, scratch.flags & rwMATRIXTYPEMASK);
    if (!RwStreamWrite(stream, payload, sizeof(payload)))
        return nullptr;
    return matrix;
}

/* Finds the struct chunk and reads its first 52 bytes (a shorter struct leaves
 * the tail zero), skipping any further bytes. FALSE with an error recorded
 * when the chunk is missing, of a refused version or cut short. */
static RwBool MatrixStructRead(RwStream *stream, RwUInt8 (&payload)[rwMATRIXSTRUCTSIZE])
{
    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version)) {
        RWERROR(E_RW_READ);
        return FALSE;
    }
    if (version < rwLIBRARYBASEVERSION || version > rwLIBRARYCURRENTVERSION) {
        RWERROR(E_RW_BADVERSION);
        return FALSE;
    }
    std::memset(payload, 0, sizeof(payload));
    const RwUInt32 wanted = size < rwMATRIXSTRUCTSIZE ? size : rwMATRIXSTRUCTSIZE;
    if (wanted > 0 && RwStreamRead(stream, payload, wanted) != wanted) {
        RWERROR(E_RW_READ);
        return FALSE;
    }
    if (size > rwMATRIXSTRUCTSIZE && !RwStreamSkip(stream, size - rwMATRIXSTRUCTSIZE))
        return FALSE;
    return TRUE;
}

RwMatrix *RwMatrixStreamRead(RwStream *stream, RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, static_cast<RwMatrix *>(nullptr));
    RwUInt8 payload[rwMATRIXSTRUCTSIZE];
    if (!MatrixStructRead(stream, payload))
        return nullptr;
    RwMatrixChunkInfo info;
    StreamMatrixDecode(&info, payload);

    RwMatrix *result = matrix ? matrix : RwMatrixCreate();
    if (!result)
        return nullptr;
    result->right = info.right;
    result->up = info.up;
    result->at = info.at;
    result->pos = info.pos;
    result->flags = static_cast<RwUInt32>(info.type) & rwMATRIXTYPEMASK;
    if ((result->flags & rwMATRIXTYPEORTHONORMAL) == rwMATRIXTYPEORTHONORMAL) {
        RwMatrixOrthoNormalize(result, result);
        RWASSERT(_rwMatrixNormalError(result) <= _ORTHONORMAL_TOL &&
                 _rwMatrixOrthogonalError(result) <= _ORTHONORMAL_TOL);
    }
    return result;
}

RwMatrixChunkInfo *RwMatrixChunkInfoRead(RwStream *stream, RwMatrixChunkInfo *matrixChunkInfo,
                                         RwInt32 *bytesRead)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, static_cast<RwMatrixChunkInfo *>(nullptr));
    RWASSERTRET(matrixChunkInfo, static_cast<RwMatrixChunkInfo *>(nullptr));
    RWASSERTRET(bytesRead, static_cast<RwMatrixChunkInfo *>(nullptr));
    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version)) {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    /* Every field is needed here; a short struct would read into the next chunk. */
    if (size < rwMATRIXSTRUCTSIZE) {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    RwUInt8 payload[rwMATRIXSTRUCTSIZE] = {};
    if (RwStreamRead(stream, payload, rwMATRIXSTRUCTSIZE) != rwMATRIXSTRUCTSIZE) {
        RWERROR(E_RW_READ);
        return nullptr;
    }
    *bytesRead = static_cast<RwInt32>(size + rwCHUNKHEADERSIZE);
    if (size > rwMATRIXSTRUCTSIZE && !RwStreamSkip(stream, size - rwMATRIXSTRUCTSIZE))
        return nullptr;
    StreamMatrixDecode(matrixChunkInfo, payload);
    return matrixChunkInfo;
}
