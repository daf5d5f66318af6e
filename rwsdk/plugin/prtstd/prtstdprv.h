/* Inside the standard particles: the global record with its three registries
 * and offset cache, and the internal steps the parts call on each other.
 *
 * Registries are rings linked through each member's first field; the
 * registry pointer designates the newest member, whose next is the oldest. */
#pragma once

#include "rpprtstd.h"

/* Stream version of the particle data written now; older tables are widened. */
#define rpPRTSTDVERSIONSTAMP 3
/* The most particles a stored emitter may ask for, per batch or in its tank: the game's emitters
 * hold a few hundred; more is damaged data that would reserve gigabytes. */
#define rpPRTSTDMAXSTOREDPARTICLES 0x10000
/* Version stamp and build of the chunks the plug-in writes. */
#define rpPRTSTDCHUNKVERSION 0x35000
#define rpPRTSTDCHUNKBUILD 0xFFFF

struct RpPrtStdGlobals
{
    RwInt32 engineOffset;
    RwInt32 atomicOffset; /* -1 before a successful attach */
    RwInt32 atomicStreamResult;
    RwInt32 streamVersion; /* of the particle data being read */
    RpPrtStdEClass *eClassList;
    RpPrtStdPClass *pClassList;
    RpPrtStdPropTab *propTabList;
    RpPrtStdEClassSetupCallBack eClassSetupCB;
    RpPrtStdPClassSetupCallBack pClassSetupCB;
    RpPrtStdPropTabCallBack propTabPostReadCB;
    RpPrtStdPropTabCallBack propTabDtorCB;
    RwBool streamEmbedded;
    RwInt32 *propTabScratch; /* sizes rounded while a table is made */
    RwInt32 propTabScratchSize; /* bytes */
    RwInt32 *readScratch; /* ids then sizes while a table is read */
    RwInt32 readScratchSize;
    RpPrtStdPropTab *cachedEmtPropTab;
    RpPrtStdPropTab *cachedPrtPropTab;
    RwInt32 offsetEmtStd, offsetEmtPrtCol, offsetEmtPrtTex, offsetEmtPrtSze, offsetEmtPTank, offsetEmtPrtMtx,
        offsetEmtPrt2DRot;
    RwInt32 offsetPrtPos, offsetPrtStd, offsetPrtCol, offsetPrtTex, offsetPrtSze, offsetPrtVel, offsetPrtMtx,
        offsetPrt2DRot;
    RwInt32 idxPrtPos, idxPrtStd, idxPrtCol, idxPrtTex, idxPrtSze, idxPrtVel, idxPrtMtx, idxPrt2DRot;
};

extern RpPrtStdGlobals rpPrtStdGlobals;

#define RPPRTSTDATOMICEXT(atomic) \
    (reinterpret_cast<RpPrtStdEmitter **>(reinterpret_cast<RwUInt8 *>(atomic) + rpPrtStdGlobals.atomicOffset))

/* A property of a record at a byte offset. */
template <typename T> inline T *_rpPrtStdAt(void *record, RwInt32 offset)
{
    return reinterpret_cast<T *>(static_cast<RwUInt8 *>(record) + offset);
}

/* Registry rings (shared by tables and both classes: next is the first field). */
template <typename T> T *_rpPrtStdRingAdd(T **head, T *member)
{
    if (!*head)
        member->next = member;
    else
    {
        member->next = (*head)->next;
        (*head)->next = member;
    }
    *head = member;
    return member;
}
template <typename T> void _rpPrtStdRingRemove(T **head, T *member)
{
    if (!*head)
        return;
    if (member->next == member)
    {
        if (*head == member)
            *head = nullptr;
        return;
    }
    T *prev = member;
    while (prev->next != member)
        prev = prev->next;
    prev->next = member->next;
    member->next = member;
    if (*head == member)
        *head = prev;
}

/* Initial and reset values of the global record; the engine-close teardown. */
void _rpPrtStdGlobalsReset(void);
void _rpPrtStdGlobalsTeardown(void);

/* Tables: grow a scratch array to hold bytes (never shrinks); FALSE on failure. */
RwBool _rpPrtStdScratchReserve(RwInt32 **scratch, RwInt32 *capacity, size_t bytes);
RwBool _rpPrtStdPropTabCompareProp(RpPrtStdPropTab *propTab, RwInt32 numProp, const RwInt32 *propID,
                                   const RwInt32 *propStride);
/* A table record whose payload holds length bytes (-1: not known); NULL unless the count fits. */
RpPrtStdPropTab *_rpPrtStdPropTabStreamRead(RwStream *stream, RwInt64 length);
RwBool _rpPrtStdSetPropTabPostReadCBack(RpPrtStdPropTabCallBack cb);
RwBool _rpPrtStdGetPropTabPostReadCBack(RpPrtStdPropTabCallBack *cb);
RwBool _rpPrtStdSetPropTabDtorCBack(RpPrtStdPropTabCallBack cb);
RwBool _rpPrtStdGetPropTabDtorCBack(RpPrtStdPropTabCallBack *cb);
/* Native size of a stored emitter property in a table that starts with a stored header, and back. */
RwInt32 _rpPrtStdEmitterSizeToNative(RwInt32 propID, RwInt32 size);
RwInt32 _rpPrtStdEmitterSizeToStored(RwInt32 propID, RwInt32 size);

/* Emitters. */
RpPrtStdEmitter *_rpPrtStdEmitterUpdate(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *_rpPrtStdEmitterRender(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *_rpPrtStdEmitterGetPropOffset(RpPrtStdEmitter *emt);
RpPrtStdEmitter *_rpPrtStdEmitterStreamRead(RpAtomic *atomic, RwStream *stream);
RpPrtStdEmitter *_rpPrtStdEmitterStreamWrite(RpAtomic *atomic, RpPrtStdEmitter *emt, RwStream *stream);
RpPrtStdEmitter *_rpPrtStdEmitterStreamGetSize(RpAtomic *atomic, RpPrtStdEmitter *emt, RwInt32 *size);

/* The generator: advances *state and gives r in [-1, 1]. */
inline RwReal _rpPrtStdRand(RwUInt32 *state)
{
    *state = *state * 196314165u + 907633515u;
    const RwReal unit = static_cast<RwReal>(*state) * 2.3283064365386963e-10f; /* 2^-32 */
    return unit * 2.0f - 1.0f;
}

/* Tank link. */
RpPrtStdEmitterPTank *_rpPrtStdPTankCtor(RpPrtStdEmitterPTank *emtPTank);
RpPrtStdEmitterPTank *_rpPrtStdPTankDtor(RpPrtStdEmitterPTank *emtPTank);
RpPrtStdEmitterPTank *_rpPrtStdPTankClone(RpPrtStdEmitterPTank *dst, const RpPrtStdEmitterPTank *src);
RpPrtStdEmitterPTank *_rpPrtStdPTankGetDataPtr(RpPrtStdEmitterPTank *emtPTank);
RpPrtStdEmitterPTank *_rpPrtStdPTankCreateDataPtr(RpPrtStdEmitterPTank *emtPTank);
RpPrtStdEmitterPTank *_rpPrtStdPTankStreamRead(RwStream *stream, RpPrtStdEmitterPTank *emtPTank);
RpPrtStdEmitterPTank *_rpPrtStdPTankStreamWrite(RwStream *stream, RpPrtStdEmitterPTank *emtPTank);
RwInt32 _rpPrtStdPTankStreamGetSize(RpPrtStdEmitterPTank *emtPTank);
RpPrtStdEmitter *_rpPrtStdEmitterCreatePTank(RpPrtStdEmitter *emt);
RpPrtStdEmitter *_rpPrtStdEmitterDestroyPTank(RpPrtStdEmitter *emt);
/* Data blocks of a tank, in block order, of the kinds the standard callbacks use. */
RwInt32 _rpPrtStdPTankBlockCount(RpAtomic *ptank);

/* Atomic side: the stream chunk (count word, then the emitter records) and the render callback. */
RwStream *_rpPrtStdAtomicReadChunk(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpPrtStdAtomicWriteChunk(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                                    RwInt32 size);
RwInt32 _rpPrtStdAtomicGetChunkSize(const void *object, RwInt32 offset, RwInt32 size);
RpAtomic *_rpPrtStdAtomicRender(RpAtomic *atomic);
RwInt32 _rpPrtStdStreamGetVersion(void);
