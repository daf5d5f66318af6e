/* Frame lists and the frame list chunk (type 0x0E).
 *
 * A hierarchy travels as a flat array: entry 0 is the root, then each
 * frame's later siblings (with their subtrees) come before its own children,
 * so a parent always precedes its children and each record names its parent
 * by an earlier index (-1 for none). The struct chunk holds the count and one
 * 56-byte record per frame (rows right, up, at, pos, the parent index and the
 * matrix flags as written); one extension chunk per frame follows.
 *
 * The reader trusts nothing of the chunk: the struct size must match the
 * count exactly, the count must be at least 1 and every parent index must
 * name an earlier record. On any failure every frame built so far is
 * destroyed and the list is left empty. Roots are marked as they are read,
 * so a root whose matrix is not the identity still gives its hierarchy the
 * right world matrices. */
#include <cstring>

#include "baframepriv.h"
#include "rwbytes.h"

/* Bytes of one frame record on the stream. */
#define rwSTREAMFRAMESIZE 56

/* One record, decoded. */
struct rwStreamFrame
{
    RwV3d right;
    RwV3d up;
    RwV3d at;
    RwV3d pos;
    RwInt32 parentIndex; /* -1 (any negative) for none */
    RwUInt32 matrixFlags; /* as written; not used when reading */
};

/* Tolerances a read matrix must meet to keep its orthonormal flags. */
static const RwReal rwFrameListOrthoTol = 0.01f;
static const RwReal rwFrameListDeterminantMin = 0.99f;

/* ---- Plug-in stream callbacks of frames ---- */

RwInt32 RwFrameRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERT(readCB);
    RWASSERT(writeCB);
    RWASSERT(getSizeCB);
    return _rwPluginRegistryAddPluginStream(&frameTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RwFrameSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERT(alwaysCB);
    return _rwPluginRegistryAddPlgnStrmlwysCB(&frameTKList, pluginID, alwaysCB);
}

/* ---- Frame lists in memory ---- */

/* Puts a sibling chain, then (last sibling first) each sibling's children:
 * the same order as "f, visit(f's next sibling), visit(f's first child)",
 * with recursion only as deep as the hierarchy. */
static void rwFrameListMakeBreadthFirst(RwFrame **frames, RwInt32 *frameListPos, RwFrame *first)
{
    const RwInt32 start = *frameListPos;
    for (RwFrame *f = first; f; f = f->next)
        frames[(*frameListPos)++] = f;
    const RwInt32 end = *frameListPos;
    for (RwInt32 i = end - 1; i >= start; i--)
        if (frames[i]->child)
            rwFrameListMakeBreadthFirst(frames, frameListPos, frames[i]->child);
}

rwFrameList *_rwFrameListInitialize(rwFrameList *frameList, RwFrame *frame)
{
    RWFUNCTION();
    RWASSERTRET(frameList, static_cast<rwFrameList *>(nullptr));
    RWASSERTRET(frame, static_cast<rwFrameList *>(nullptr));
    RWASSERT((((const RwObject *)(frame))->type)==(0));
    const RwInt32 count = RwFrameCount(frame);
    const size_t bytes = sizeof(RwFrame *) * static_cast<size_t>(count);
    auto **frames = static_cast<RwFrame **>(RwMalloc(bytes));
    if (!frames) {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    frames[0] = frame;
    RwInt32 frameListPos = 1;
    if (frame->child)
        rwFrameListMakeBreadthFirst(frames, &frameListPos, frame->child);
    frameList->frames = frames;
    frameList->numFrames = count;
    return frameList;
}

RwBool _rwFrameListFindFrame(const rwFrameList *frameList, const RwFrame *frame, RwInt32 *npIndex)
{
    RWFUNCTION();
    RWASSERTRET(frameList, FALSE);
    RWASSERTRET(frame, FALSE);
    RWASSERT((((const RwObject *)(frame))->type)==(0));
    RWASSERTRET(npIndex, FALSE);
    for (RwInt32 i = 0; i < frameList->numFrames; i++) {
        if (frameList->frames[i] == frame) {
            *npIndex = i;
            return TRUE;
        }
    }
    return FALSE;
}

rwFrameList *_rwFrameListDeinitialize(rwFrameList *frameList)
{
    RWFUNCTION();
    RWASSERTRET(frameList, frameList);
    if (frameList->numFrames != 0 && frameList->frames)
        RwFree(frameList->frames);
    frameList->frames = nullptr;
    frameList->numFrames = 0;
    return frameList;
}

/* ---- The chunk ---- */

static RwUInt32 FrameListStructSize(RwInt32 numFrames)
{
    return 4u + rwSTREAMFRAMESIZE * static_cast<RwUInt32>(numFrames);
}

RwUInt32 _rwFrameListStreamGetSize(const rwFrameList *frameList)
{
    RWFUNCTION();
    RWASSERTRET(frameList, 0u);
    RwUInt32 size = rwCHUNKHEADERSIZE + FrameListStructSize(frameList->numFrames);
    for (RwInt32 i = 0; i < frameList->numFrames; i++)
        size += rwCHUNKHEADERSIZE +
                static_cast<RwUInt32>(_rwPluginRegistryGetSize(&frameTKList, frameList->frames[i]));
    return size;
}

static RwBool FrameRecordWrite(const rwFrameList *frameList, RwFrame *frame, RwStream *stream)
{
    const RwMatrix *matrix = RwFrameGetMatrix(frame);
    auto *parent = static_cast<const RwFrame *>(rwObjectGetParent(frame));
    RwInt32 parentIndex = -1;
    if (parent && !_rwFrameListFindFrame(frameList, parent, &parentIndex))
        parentIndex = -1;
    RwUInt8 record[rwSTREAMFRAMESIZE];
    RwUInt8 *p = record;
    _rwBytesPutV3d(p, matrix->right);
    _rwBytesPutV3d(p, matrix->up);
    _rwBytesPutV3d(p, matrix->at);
    _rwBytesPutV3d(p, matrix->pos);
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(parentIndex));
    _rwBytesPutUInt32(p, matrix->flags);
    return RwStreamWrite(stream, record, sizeof(record)) != nullptr;
}

const rwFrameList *_rwFrameListStreamWrite(const rwFrameList *frameList, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRET(frameList, static_cast<const rwFrameList *>(nullptr));
    RWASSERTRET(stream, static_cast<const rwFrameList *>(nullptr));
    if (!RwStreamWriteChunkHeader(stream, rwID_FRAMELIST, _rwFrameListStreamGetSize(frameList)))
        return nullptr;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, FrameListStructSize(frameList->numFrames)))
        return nullptr;
    RwUInt8 count[4];
    RwUInt8 *p = count;
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(frameList->numFrames));
    if (!RwStreamWrite(stream, count, sizeof(count)))
        return nullptr;
    for (RwInt32 i = 0; i < frameList->numFrames; i++)
        if (!FrameRecordWrite(frameList, frameList->frames[i], stream))
            return nullptr;
    for (RwInt32 i = 0; i < frameList->numFrames; i++)
        if (!_rwPluginRegistryWriteDataChunks(&frameTKList, stream, frameList->frames[i]))
            return nullptr;
    return frameList;
}

static void FrameRecordDecode(rwStreamFrame *record, const RwUInt8 *bytes)
{
    const RwUInt8 *p = bytes;
    record->right = _rwBytesGetV3d(p);
    record->up = _rwBytesGetV3d(p);
    record->at = _rwBytesGetV3d(p);
    record->pos = _rwBytesGetV3d(p);
    record->parentIndex = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    record->matrixFlags = _rwBytesGetUInt32(p);
}

/* Destroys every hierarchy built so far (each has its root among the first
 * `built` entries), frees the array and leaves the list empty. */
static void FrameListReadAbandon(rwFrameList *frameList, RwInt32 built)
{
    for (RwInt32 i = built - 1; i >= 0; i--) {
        RwFrame *frame = frameList->frames[i];
        if (!rwObjectGetParent(frame))
            RwFrameDestroyHierarchy(frame);
    }
    RwFree(frameList->frames);
    frameList->frames = nullptr;
    frameList->numFrames = 0;
}

/* The modelling matrix of a read record: orthonormal flags kept only when
 * the rows meet the tolerances (a NaN fails every test). */
static void FrameSetMatrixFromRecord(RwFrame *frame, const rwStreamFrame &record)
{
    RwMatrix *matrix = &frame->matrix;
    matrix->right = record.right;
    matrix->up = record.up;
    matrix->at = record.at;
    matrix->pos = record.pos;
    const RwBool orthonormal = _rwMatrixNormalError(matrix) <= rwFrameListOrthoTol &&
                               _rwMatrixOrthogonalError(matrix) <= rwFrameListOrthoTol &&
                               _rwMatrixDeterminant(matrix) >= rwFrameListDeterminantMin;
    if (orthonormal)
        matrix->flags &= ~static_cast<RwUInt32>(rwMATRIXINTERNALIDENTITY);
    else
        matrix->flags &= ~static_cast<RwUInt32>(rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL);
}

/* Reads the records and builds the frames; FALSE after abandoning the list. */
static RwBool FrameListReadRecords(RwStream *stream, rwFrameList *frameList)
{
    for (RwInt32 i = 0; i < frameList->numFrames; i++) {
        RwUInt8 bytes[rwSTREAMFRAMESIZE];
        if (RwStreamRead(stream, bytes, sizeof(bytes)) != sizeof(bytes)) {
            FrameListReadAbandon(frameList, i);
            return FALSE;
        }
        rwStreamFrame record;
        FrameRecordDecode(&record, bytes);
        /* A parent must be an earlier record: a later one is not built yet. */
        if (record.parentIndex >= i) {
            RWERROR(E_RW_READ);
            FrameListReadAbandon(frameList, i);
            return FALSE;
        }
        RwFrame *frame = RwFrameCreate();
        if (!frame) {
            FrameListReadAbandon(frameList, i);
            return FALSE;
        }
        FrameSetMatrixFromRecord(frame, record);
        frameList->frames[i] = frame;
        if (record.parentIndex >= 0)
            RwFrameAddChild(frameList->frames[record.parentIndex], frame);
        else
            RwFrameUpdateObjects(frame);
    }
    return TRUE;
}

rwFrameList *_rwFrameListStreamRead(RwStream *stream, rwFrameList *frameList)
{
    RWFUNCTION();
    RWASSERTRET(stream, static_cast<rwFrameList *>(nullptr));
    RWASSERTRET(frameList, static_cast<rwFrameList *>(nullptr));
    frameList->frames = nullptr;
    frameList->numFrames = 0;

    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version))
        return nullptr;
    if (version < rwLIBRARYBASEVERSION || version > rwLIBRARYCURRENTVERSION) {
        RWERROR(E_RW_BADVERSION);
        return nullptr;
    }
    RwUInt8 countBytes[4];
    if (RwStreamRead(stream, countBytes, sizeof(countBytes)) != sizeof(countBytes))
        return nullptr;
    const RwUInt8 *p = countBytes;
    const auto count = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    /* The size must hold exactly the count's records (checked in 64 bits, so a
     * huge count cannot wrap to a matching size), and a list has a root. */
    if (count < 1 || static_cast<RwUInt64>(size) != 4u + static_cast<RwUInt64>(rwSTREAMFRAMESIZE) * count) {
        RWERROR(E_RW_READ);
        return nullptr;
    }

    const size_t bytes = sizeof(RwFrame *) * static_cast<size_t>(count);
    auto **frames = static_cast<RwFrame **>(RwMalloc(bytes));
    if (!frames) {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    frameList->frames = frames;
    frameList->numFrames = count;

    if (!FrameListReadRecords(stream, frameList))
        return nullptr;
    for (RwInt32 i = 0; i < count; i++) {
        if (!_rwPluginRegistryReadDataChunks(&frameTKList, stream, frames[i])) {
            FrameListReadAbandon(frameList, count);
            return nullptr;
        }
    }
    return frameList;
}
