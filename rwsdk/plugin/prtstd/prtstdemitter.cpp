/* Emitters and particle batches: the emitter record and its life cycle,
 * batches recycled through a free ring, the update and render passes that
 * run the class callbacks, the offset cache, and the emitter's stream record.
 *
 * The record is the emitter header followed by the class's other properties
 * at their table offsets; the table must start with the header, which the
 * constructor checks so that it never clears past the allocation. */
#include <cstring>

#include "prtstdprv.h"

namespace
{

// Has to equal the size of the words array that the write and read passes use, 5 x 4 = 20 bytes,
// because the size pass counts that array through this constant.
constexpr RwInt32 kRecordHead = 20;    /* five words before the embedded chunks */
constexpr RwInt32 kChunkHeader = 12;

/* Runs one emitter slot of every callback array; FALSE as soon as one fails. */
bool RunEmitterSlot(RpPrtStdEmitter *emt, RwInt32 slot, RpAtomic *atomic, void *data)
{
    // A callback reports success by returning the emitter it was given. Any other result ends the
    // walk, so callbacks in later arrays do not run. Empty slots are skipped, and a class with no
    // arrays succeeds.
    const RpPrtStdEClass *c = emt->emtClass;
    for (RwInt32 i = 0; i < c->numCallBack; i++)
        if (RpPrtStdEmitterCallBack cb = c->callBack[i][slot])
            if (cb(atomic, emt, data) != emt)
                return false;
    return true;
}

// The same walk for particle callbacks, with the batch itself as the success value. A missing
// class counts as success because there is nothing to run.
bool RunParticleSlot(RpPrtStdPClass *c, RwInt32 slot, RpPrtStdEmitter *emt, RpPrtStdParticleBatch *batch,
                     void *data)
{
    if (!c)
        return true;
    for (RwInt32 i = 0; i < c->numCallBack; i++)
        if (RpPrtStdParticleCallBack cb = c->callBack[i][slot])
            if (cb(emt, batch, data) != batch)
                return false;
    return true;
}

/* A class whose record starts with the header; anything else cannot hold an emitter. */
bool UsableEmitterClass(const RpPrtStdEClass *c)
{
    const RpPrtStdPropTab *t = c->propTab;
    // The order of the tests matters: the table and its count are checked before entry 0 is read.
    // A larger first stride is accepted, so a class may pad the header but not shorten it.
    return t && t->numProp > 0 && t->propID[0] == rpPRTSTDPROPERTYCODEEMITTER &&
           t->propStride[0] >= static_cast<RwInt32>(sizeof(RpPrtStdEmitter));
}

// Brings a batch to the empty state, both for a fresh block and for one taken off the free ring.
// It ends up as a ring of one, linked to itself. The class must already be set; capacity and
// record offset are left alone because they describe the block. Create callbacks get a null
// emitter here and have to cope with it.
RpPrtStdParticleBatch *BatchCtor(RpPrtStdParticleBatch *batch)
{
    batch->prtCount = 0;
    batch->newPrtIndex = 0;
    batch->next = batch;
    return RunParticleSlot(batch->prtClass, rpPRTSTDPARTICLECALLBACKCREATE, nullptr, batch, nullptr) ? batch
                                                                                                       : nullptr;
}

// Runs the destroy callbacks before clearing the counts, so they can still see how many particles
// the batch holds. The memory is not released; that stays with the caller.
RpPrtStdParticleBatch *BatchDtor(RpPrtStdParticleBatch *batch)
{
    const bool ok = RunParticleSlot(batch->prtClass, rpPRTSTDPARTICLECALLBACKDESTROY, nullptr, batch, nullptr);
    batch->prtCount = 0;
    batch->newPrtIndex = 0;
    batch->next = nullptr;
    return ok ? batch : nullptr;
}

RpPrtStdEmitterPTank *TankOf(RpPrtStdEmitter *emt)
{
    // Looks the offset up in the class's own table rather than in the global cache, which may
    // describe another emitter class when an emitter is made or destroyed.
    const RwInt32 offset = RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    return offset >= 0 ? _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, offset) : nullptr;
}

void FreeRecord(RpPrtStdEmitter *emt)
{
    // Both class references are given back while the record that stores the pointers still exists.
    // The batches must be gone by now, since their destroy callbacks are reached through the
    // particle class.
    RpPrtStdEClassDestroy(emt->emtClass);
    if (emt->prtClass)
        RpPrtStdPClassDestroy(emt->prtClass);
    RwFree(emt);
}

} // namespace

/* ---- Batches ---- */

RpPrtStdParticleBatch *RpPrtStdParticleBatchCreate(RpPrtStdPClass *pClass, RwInt32 prtCount)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    RWASSERTRETM(prtCount > 0, "prtCount > 0", nullptr);
    RWASSERTRETM(pClass->objSize > 0, "pClass->objSize > 0", nullptr);
    /* Sized in 64 bits; a block beyond what the engine's error reports can count is refused. */
    const size_t bytes =
        sizeof(RpPrtStdParticleBatch) + static_cast<size_t>(prtCount) * static_cast<size_t>(pClass->objSize);
    auto *batch = bytes <= 0x7FFFFFFF ? static_cast<RpPrtStdParticleBatch *>(RwMalloc(bytes)) : nullptr;
    if (!batch)
    {
        // The reported size is clamped to the largest int32, so a refused block does not show up
        // as a negative count.
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes));
        return nullptr;
    }
    batch->capacity = prtCount;
    // The class pointer is borrowed and no reference is counted for it. The owner of the batch
    // must keep the class alive, as an emitter does by destroying its batches before it releases
    // the class.
    batch->prtClass = pClass;
    // Records start right after the batch header, and particle i lies at this offset plus i times
    // the class's object size. With 64-byte records, particle 3 starts 192 bytes past the offset.
    batch->prtOffset = static_cast<RwInt32>(sizeof(RpPrtStdParticleBatch));
    if (!BatchCtor(batch))
    {
        /* A batch its create callbacks refused is not used. */
        BatchDtor(batch);
        RwFree(batch);
        return nullptr;
    }
    return batch;
}

RwBool RpPrtStdParticleBatchDestroy(RpPrtStdParticleBatch *prtBatch)
{
    RWAPIFUNCTION();
    RWASSERTRETM(prtBatch, "prtBatch", FALSE);
    // The callbacks' verdict is ignored: the block is freed and TRUE returned even if one of them
    // fails.
    BatchDtor(prtBatch);
    RwFree(prtBatch);
    return TRUE;
}

RpPrtStdParticleBatch *RpPrtStdParticleBatchAddBatch(RpPrtStdParticleBatch *prtBatchHead,
                                                     RpPrtStdParticleBatch *prtBatch)
{
    RWAPIFUNCTION();
    RWASSERTRETM(prtBatch, "prtBatch", prtBatchHead);
    // Rings are held by their newest member, whose next is the oldest. Adding C to a ring A, B
    // held by B gives B->next = C and C->next = A, and C is returned as the new head. The caller
    // has to store the result, or its head pointer would no longer name the newest batch.
    if (prtBatchHead)
    {
        RWASSERTM(prtBatchHead->prtClass == prtBatch->prtClass, "prtBatchHead->prtClass == prtBatch->prtClass");
        prtBatch->next = prtBatchHead->next;
        prtBatchHead->next = prtBatch;
    }
    else
        prtBatch->next = prtBatch;
    return prtBatch;
}

/* ---- Emitters ---- */

RpPrtStdEmitter *RpPrtStdEmitterCreate(RpPrtStdEClass *eClass)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    if (!UsableEmitterClass(eClass))
    {
        RWMESSAGE("RpPrtStdEmitterCreate: class 0x%08X does not start with the emitter header",
                  static_cast<RwUInt32>(eClass->id));
        return nullptr;
    }
    // The object size already includes the header, so the block is one header longer than the
    // record. The clearing below covers only the object size less the header and so ends inside
    // the block.
    const size_t bytes = static_cast<size_t>(eClass->objSize) + sizeof(RpPrtStdEmitter);
    auto *emt = static_cast<RpPrtStdEmitter *>(RwMalloc(bytes));
    if (!emt)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    // The reference is taken before anything can fail, so that FreeRecord on the failure path
    // gives back exactly what was taken here.
    eClass->refCount++;
    emt->emtClass = eClass;
    // A lone emitter is a ring of one, the same form that RpPrtStdEmitterAddEmitter builds on.
    emt->next = emt;
    emt->flag = 0;
    emt->atomic = nullptr;
    emt->prtCount = 0;
    emt->prtPerBatch = 0;
    emt->prtClass = nullptr;
    emt->freeBatches = nullptr;
    emt->activeBatches = nullptr;
    emt->boundRadius = 0.0f;
    std::memset(reinterpret_cast<RwUInt8 *>(emt) + sizeof(RpPrtStdEmitter), 0,
                static_cast<size_t>(eClass->objSize) - sizeof(RpPrtStdEmitter));
    // The tank part is set up after the clearing, which would wipe what the constructor stored,
    // and before the create callbacks, which may rely on it.
    if (RpPrtStdEmitterPTank *tank = TankOf(emt))
        _rpPrtStdPTankCtor(tank);
    if (!RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKCREATE, nullptr, nullptr))
    {
        FreeRecord(emt);
        return nullptr;
    }
    return emt;
}

RwBool RpPrtStdEmitterDestroy(RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", FALSE);
    // Batches go first, while the emitter and its particle class are still whole for their
    // callbacks.
    RpPrtStdEmitterDestroyParticleBatch(emt);
    // If a destroy callback fails, the emitter record is kept and still belongs to the caller, but
    // its batches are already gone.
    if (!RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKDESTROY, nullptr, nullptr))
        return FALSE;
    emt->next = nullptr;
    emt->flag = 0;
    emt->prtCount = 0;
    emt->prtPerBatch = 0;
    emt->boundRadius = 0.0f;
    if (RpPrtStdEmitterPTank *tank = TankOf(emt))
        _rpPrtStdPTankDtor(tank);
    FreeRecord(emt);
    return TRUE;
}

RpPrtStdEmitter *RpPrtStdEmitterClone(RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    // The copy is a fresh emitter of the same class: it has run the create callbacks and holds its
    // own reference. Batches and live particles are not carried over.
    RpPrtStdEmitter *copy = RpPrtStdEmitterCreate(emt->emtClass);
    if (!copy)
        return nullptr;
    copy->flag = emt->flag;
    // Goes through the setter so that the copy counts its own reference on the particle class.
    // This comes before the clone callbacks, so they already find the class in place.
    if (emt->prtClass)
        RpPrtStdEmitterSetPClass(copy, emt->prtClass, emt->prtPerBatch);
    // RunEmitterSlot does not fit here: clone callbacks receive the source as the emitter and the
    // copy as data, and report success by returning the copy.
    bool ok = true;
    const RpPrtStdEClass *c = emt->emtClass;
    for (RwInt32 i = 0; ok && i < c->numCallBack; i++)
        if (RpPrtStdEmitterCallBack cb = c->callBack[i][rpPRTSTDEMITTERCALLBACKCLONE])
            ok = cb(emt->atomic, emt, copy) == copy;
    if (!ok)
    {
        // Destroying the copy runs the destroy callbacks of all arrays, including those whose
        // clone callback was not reached. They must accept a record that has only been created.
        RpPrtStdEmitterDestroy(copy);
        return nullptr;
    }
    return copy;
}

RpPrtStdEmitter *RpPrtStdEmitterAddEmitter(RpPrtStdEmitter *emtHead, RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", emtHead);
    // Same ring rule as for batches: the new emitter goes in behind the old head and is returned
    // as the new head, with its next naming the oldest one.
    if (emtHead)
    {
        emt->next = emtHead->next;
        emtHead->next = emt;
    }
    else
        emt->next = emt;
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterSetPClass(RpPrtStdEmitter *emt, RpPrtStdPClass *pClass, RwInt32 prtPerBatch)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    /* The new class is held before the old one is released: they may be the same. */
    if (pClass)
        pClass->refCount++;
    // Old batches hold records laid out for the old class and borrow its pointer, so they are
    // destroyed before the reference is dropped. This happens even when the same class is set
    // again, so changing only the batch size also discards the live particles.
    if (emt->prtClass)
    {
        RpPrtStdEmitterDestroyParticleBatch(emt);
        RpPrtStdPClassDestroy(emt->prtClass);
    }
    emt->prtClass = pClass;
    emt->prtPerBatch = prtPerBatch;
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterGetPClass(RpPrtStdEmitter *emt, RpPrtStdPClass **pClass, RwInt32 *prtPerBatch)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    // Either output may be null when it is not wanted. The class is handed out without an added
    // reference, so a caller that keeps it must count its own.
    if (pClass)
        *pClass = emt->prtClass;
    if (prtPerBatch)
        *prtPerBatch = emt->prtPerBatch;
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterForAllParticleBatch(RpPrtStdEmitter *emt, RpPrtStdParticleCallBack callback,
                                                    void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    RWASSERTRETM(callback, "callback", nullptr);
    RpPrtStdParticleBatch *head = emt->activeBatches;
    if (!head)
        return emt;
    // Starting behind the head visits the batches from oldest to newest and ends on the head
    // itself.
    RpPrtStdParticleBatch *batch = head->next;
    for (;;)
    {
        // The link and the end test are read before the callback, so it may relink the batch it is
        // given. A result other than the batch stops the walk and gives null, while an empty ring
        // counts as success.
        RpPrtStdParticleBatch *next = batch->next;
        const bool last = batch == head;
        if (callback(emt, batch, data) != batch)
            return nullptr;
        if (last)
            break;
        batch = next;
    }
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterDestroyParticleBatch(RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    if (RpPrtStdParticleBatch *head = emt->activeBatches)
    {
        RpPrtStdParticleBatch *batch = head->next;
        for (;;)
        {
            RpPrtStdParticleBatch *next = batch->next;
            const bool last = batch == head;
            // Active batches still owe their destroy callbacks, so they take the full path. The
            // next link is read beforehand because this call frees the batch.
            RpPrtStdParticleBatchDestroy(batch);
            if (last)
                break;
            batch = next;
        }
    }
    if (RpPrtStdParticleBatch *head = emt->freeBatches)
    {
        RpPrtStdParticleBatch *batch = head->next;
        for (;;)
        {
            RpPrtStdParticleBatch *next = batch->next;
            const bool last = batch == head;
            // Batches in the free ring had their destroy callbacks run when UpdateBatches retired
            // them, so only the memory is released. The full destroy would run those callbacks a
            // second time.
            RwFree(batch);
            if (last)
                break;
            batch = next;
        }
    }
    // The heads are cleared because they now name freed memory. With the count at zero as well,
    // the emitter can be filled again at once.
    emt->activeBatches = nullptr;
    emt->freeBatches = nullptr;
    emt->prtCount = 0;
    return emt;
}

RpPrtStdParticleBatch *RpPrtStdEmitterNewParticleBatch(RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    RWASSERTRETM(emt->prtClass, "emt->prtClass", nullptr);
    RpPrtStdParticleBatch *batch = nullptr;
    if (RpPrtStdParticleBatch *head = emt->freeBatches)
    {
        // Takes the batch that has waited longest. If it is also the head, the ring held only that
        // one and becomes empty; otherwise the head is linked past it.
        batch = head->next;
        if (batch == head)
            emt->freeBatches = nullptr;
        else
            head->next = batch->next;
        // A recycled batch goes through the constructor again, as its destroy callbacks ran on
        // retirement. It is already unlinked from the free ring, so freeing it on failure leaves
        // no dangling link.
        if (!BatchCtor(batch))
        {
            BatchDtor(batch);
            RwFree(batch);
            return nullptr;
        }
    }
    else
    {
        if (emt->prtPerBatch <= 0)
        {
            RWMESSAGE("RpPrtStdEmitterNewParticleBatch: no room per batch (%d)", emt->prtPerBatch);
            return nullptr;
        }
        batch = RpPrtStdParticleBatchCreate(emt->prtClass, emt->prtPerBatch);
        if (!batch)
            return nullptr;
    }
    // The new batch becomes the head of the active ring, which is where the standard emission
    // callback looks for room.
    emt->activeBatches = RpPrtStdParticleBatchAddBatch(emt->activeBatches, batch);
    return batch;
}

RpPrtStdEmitter *RpPrtStdEmitterAddParticleBatch(RpPrtStdEmitter *emt, RpPrtStdParticleBatch *prtBatch)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emt, "emt", nullptr);
    // The emitter's particle count does not change here; the next particle update pass recounts it
    // from the batches. A null batch leaves the ring as it was.
    emt->activeBatches = RpPrtStdParticleBatchAddBatch(emt->activeBatches, prtBatch);
    return emt;
}

/* ---- Offsets ---- */

RpPrtStdEmitter *_rpPrtStdEmitterGetPropOffset(RpPrtStdEmitter *emt)
{
    RWFUNCTION();
    RpPrtStdGlobals &g = rpPrtStdGlobals;
    RpPrtStdPropTab *et = emt->emtClass->propTab;
    // The offsets are globals shared by all emitters and keyed by the address of the table. This
    // has to run for an emitter before its callbacks use the offsets, or they would address the
    // record with another class's layout. A property the class lacks gets a negative offset.
    if (et != g.cachedEmtPropTab)
    {
        g.cachedEmtPropTab = et;
        g.offsetEmtStd = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERSTANDARD);
        g.offsetEmtPrtCol = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR);
        g.offsetEmtPrtTex = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS);
        g.offsetEmtPrtSze = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE);
        g.offsetEmtPTank = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERPTANK);
        g.offsetEmtPrtMtx = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX);
        g.offsetEmtPrt2DRot = RpPrtStdPropTabGetPropOffset(et, rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE);
    }
    RpPrtStdPropTab *pt = emt->prtClass ? emt->prtClass->propTab : nullptr;
    // Without a particle class or table the particle offsets keep their last values, so they
    // describe this emitter only when its class has a table.
    if (pt && pt != g.cachedPrtPropTab)
    {
        g.cachedPrtPropTab = pt;
        struct Entry
        {
            RwInt32 id;
            RwInt32 *offset;
            RwInt32 *index;
        };
        const Entry entries[] = {
            {rpPRTSTDPROPERTYCODEPARTICLESTANDARD, &g.offsetPrtStd, &g.idxPrtStd},
            {rpPRTSTDPROPERTYCODEPARTICLECOLOR, &g.offsetPrtCol, &g.idxPrtCol},
            {rpPRTSTDPROPERTYCODEPARTICLETEXCOORDS, &g.offsetPrtTex, &g.idxPrtTex},
            {rpPRTSTDPROPERTYCODEPARTICLESIZE, &g.offsetPrtSze, &g.idxPrtSze},
            {rpPRTSTDPROPERTYCODEPARTICLEPOSITION, &g.offsetPrtPos, &g.idxPrtPos},
            {rpPRTSTDPROPERTYCODEPARTICLEVELOCITY, &g.offsetPrtVel, &g.idxPrtVel},
            {rpPRTSTDPROPERTYCODEPARTICLEMATRIX, &g.offsetPrtMtx, &g.idxPrtMtx},
            {rpPRTSTDPROPERTYCODEPARTICLE2DROTATE, &g.offsetPrt2DRot, &g.idxPrt2DRot},
        };
        // Index and offset are filled together. A missing property gets -1 in both, and the index
        // is tested first so that the table's offset array is not read at -1.
        for (const Entry &e : entries)
        {
            *e.index = RpPrtStdPropTabGetPropIndex(pt, e.id);
            *e.offset = *e.index < 0 ? -1 : pt->propOffset[*e.index];
        }
    }
    return emt;
}

/* ---- Update and render ---- */

namespace
{

/* Walks the active ring once: updated batches go back in order, empty ones to the free ring.
 * After a failing callback the remaining batches go back untouched. */
bool UpdateBatches(RpPrtStdEmitter *emt, void *data)
{
    RpPrtStdParticleBatch *head = emt->activeBatches;
    // The ring is taken apart and rebuilt during the walk, so a callback looking at the emitter's
    // active ring sees only the batches already put back.
    emt->activeBatches = nullptr;
    RwInt32 total = 0;
    bool ok = true;
    RpPrtStdParticleBatch *batch = head->next;
    for (;;)
    {
        // Read first because adding the batch to either ring rewrites its next link.
        RpPrtStdParticleBatch *next = batch->next;
        const bool last = batch == head;
        // The comma expression also sets the new-particle index to -1, meaning nothing was emitted
        // into this batch in the current pass; the emission callback sets a real index later. Once
        // a callback has failed, neither the reset nor the test is reached.
        if (!ok)
            emt->activeBatches = RpPrtStdParticleBatchAddBatch(emt->activeBatches, batch);
        else if (batch->newPrtIndex = -1, batch->prtCount > 0)
        {
            ok = RunParticleSlot(emt->prtClass, rpPRTSTDPARTICLECALLBACKUPDATE, emt, batch, data);
            // A batch that its update has just emptied still returns to the active ring. If 50
            // particles all expire now, it adds 0 to the total and is retired on the next pass,
            // unless emission refills it first. Walking oldest first while adding at the head
            // keeps the order A, B, C.
            emt->activeBatches = RpPrtStdParticleBatchAddBatch(emt->activeBatches, batch);
            total += batch->prtCount;
        }
        else
        {
            // The destroy callbacks run at retirement, not when the memory is freed. A batch in
            // the free ring is therefore finished and needs the constructor before it is used
            // again.
            ok = RunParticleSlot(emt->prtClass, rpPRTSTDPARTICLECALLBACKDESTROY, emt, batch, data);
            emt->freeBatches = RpPrtStdParticleBatchAddBatch(emt->freeBatches, batch);
        }
        if (last)
            break;
        batch = next;
    }
    // After a failure the total covers only part of the ring, so the previous count is kept.
    if (ok)
        emt->prtCount = total;
    return ok;
}

} // namespace

RpPrtStdEmitter *_rpPrtStdEmitterUpdate(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data)
{
    RWFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    RWASSERTRETM(emt, "emt", nullptr);
    RWASSERTRETM(emt->emtClass, "emt->emtClass", nullptr);
    RWASSERTRETM(emt->prtClass, "emt->prtClass", nullptr);
    // An emitter that is not alive is skipped and reported as success, which lets the caller carry
    // on with others.
    if (!(emt->flag & rpPRTSTDEMITTERFLAGALIVE))
        return emt;
    // Must come before the tank offset below is read and before the callbacks run.
    _rpPrtStdEmitterGetPropOffset(emt);
    RpPrtStdEmitterPTank *tank = nullptr;
    if (emt->flag & rpPRTSTDEMITTERFLAGACTIVE)
    {
        RWASSERTRETM(rpPrtStdGlobals.offsetEmtPTank >= 0, "rpPrtStdGlobals.offsetEmtPTank >= 0", nullptr);
        tank = _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, rpPrtStdGlobals.offsetEmtPTank);
        // The particle tank is made on the first active update. The pointer is tested again
        // afterwards because the create call can report success without leaving a tank.
        if (!tank->pTank && !_rpPrtStdEmitterCreatePTank(emt))
            return nullptr;
        if (!tank->pTank)
            return nullptr;
    }
    if ((emt->flag & rpPRTSTDEMITTERFLAGUPDATE) &&
        !RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKBEGINUPDATE, atomic, data))
        return nullptr;
    RwSphere *sphere = RpAtomicGetBoundingSphere(atomic);
    // During the pass this field collects the largest squared distance from the centre. It becomes
    // a radius only at the end.
    emt->boundRadius = 0.0f;
    bool locked = false;
    if (emt->activeBatches && (emt->flag & rpPRTSTDEMITTERFLAGUPDATEPARTICLE))
    {
        if (tank)
        {
            _rpPrtStdPTankGetDataPtr(tank);
            // The update callbacks count survivors from zero and add them batch by batch, so last
            // frame's count must go first.
            tank->prtCount = 0;
            locked = true;
        }
        if (!UpdateBatches(emt, data))
            return nullptr;
    }
    // No batch was updated in this pass, so last frame's entries stay as they are and emission has
    // to append after them. With a stride of 12 bytes and 100 particles, both pointers of the
    // block move on by 1200 bytes.
    if (tank && !locked)
    {
        _rpPrtStdPTankGetDataPtr(tank);
        const RwInt32 blocks = _rpPrtStdPTankBlockCount(tank->pTank);
        for (RwInt32 k = 0; k < blocks; k++)
        {
            const size_t skip = static_cast<size_t>(tank->dataStride[k]) * static_cast<size_t>(tank->prtCount);
            if (tank->dataIn[k])
                tank->dataIn[k] += skip;
            if (tank->dataOut[k])
                tank->dataOut[k] += skip;
        }
    }
    // Emission follows the particle update, so new particles take the room just compacted and are
    // not aged in the frame they appear.
    if ((emt->flag & rpPRTSTDEMITTERFLAGEMIT) && !RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKEMIT, atomic, data))
        return nullptr;
    if (tank)
    {
        // The count now includes both the survivors and the new particles. It is handed over
        // before the unlock.
        RpPTankAtomicSetActiveParticlesCount(tank->pTank, tank->prtCount);
        RpPTankAtomicUnlock(tank->pTank);
    }
    if ((emt->flag & rpPRTSTDEMITTERFLAGUPDATE) &&
        !RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKENDUPDATE, atomic, data))
        return nullptr;
    // One square root per emitter replaces one per particle: a largest squared distance of 25
    // gives a radius of 5.
    if (emt->boundRadius > 0.0f)
        emt->boundRadius = _rwSqrt(emt->boundRadius);
    // The atomic's bounding sphere only grows here, so several emitters on one atomic can each
    // widen it.
    if (sphere && emt->boundRadius > sphere->radius)
        sphere->radius = emt->boundRadius;
    return emt;
}

RpPrtStdEmitter *_rpPrtStdEmitterRender(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data)
{
    RWFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    RWASSERTRETM(emt, "emt", nullptr);
    RWASSERTRETM(emt->emtClass, "emt->emtClass", nullptr);
    RWASSERTRETM(emt->prtClass, "emt->prtClass", nullptr);
    if (!(emt->flag & rpPRTSTDEMITTERFLAGALIVE))
        return emt;
    _rpPrtStdEmitterGetPropOffset(emt);
    if ((emt->flag & rpPRTSTDEMITTERFLAGRENDER) &&
        !RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKBEGINRENDER, atomic, data))
        return nullptr;
    if (emt->activeBatches && (emt->flag & rpPRTSTDEMITTERFLAGRENDERPARTICLE))
    {
        // Batches are drawn from oldest to newest. The ring is read while callbacks run, so a
        // render callback must not relink or free batches.
        RpPrtStdParticleBatch *head = emt->activeBatches;
        RpPrtStdParticleBatch *batch = head->next;
        for (;;)
        {
            if (!RunParticleSlot(emt->prtClass, rpPRTSTDPARTICLECALLBACKRENDER, emt, batch, data))
                return nullptr;
            if (batch == head)
                break;
            batch = batch->next;
        }
    }
    if ((emt->flag & rpPRTSTDEMITTERFLAGRENDER) &&
        !RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKENDRENDER, atomic, data))
        return nullptr;
    return emt;
}

/* ---- Stream record ---- */

RpPrtStdEmitter *_rpPrtStdEmitterStreamGetSize(RpAtomic *atomic, RpPrtStdEmitter *emt, RwInt32 *size)
{
    RWFUNCTION();
    RWASSERTRETM(emt && size, "emt", nullptr);
    RwInt32 bytes = kRecordHead;
    if (rpPrtStdGlobals.streamEmbedded)
    {
        RWASSERTRETM(emt->prtClass && emt->prtClass->propTab, "emt->prtClass", nullptr);
        // Two property tables of their own size, two class payloads of 8 bytes and four chunk
        // headers of 12 bytes. Apart from the tables, that adds 16 + 48 = 64 bytes to the 20 of
        // the record head.
        bytes += RpPrtStdPropTabStreamGetSize(emt->prtClass->propTab) +
                 RpPrtStdPropTabStreamGetSize(emt->emtClass->propTab) + 8 + 8 + 4 * kChunkHeader;
    }
    const RpPrtStdEClass *c = emt->emtClass;
    for (RwInt32 i = 0; i < c->numCallBack; i++)
        if (RpPrtStdEmitterCallBack cb = c->callBack[i][rpPRTSTDEMITTERCALLBACKSTREAMGETSIZE])
        {
            // Each callback fills its own zeroed count, which is then added. The caller's size
            // grows only after all have succeeded, so a failure leaves it untouched.
            RwInt32 part = 0;
            if (cb(atomic, emt, &part) != emt)
                return nullptr;
            bytes += part;
        }
    *size += bytes;
    return emt;
}

RpPrtStdEmitter *_rpPrtStdEmitterStreamWrite(RpAtomic *atomic, RpPrtStdEmitter *emt, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRETM(emt && stream, "emt", nullptr);
    const bool embedded = rpPrtStdGlobals.streamEmbedded != FALSE;
    RWASSERTRETM(emt->prtClass, "emt->prtClass", nullptr);
    // The order is fixed by the reader: emitter class id, flags, particle class id, particles per
    // batch, and whether embedded chunks follow. The last word is stored with the record, so
    // reading does not depend on the global setting.
    const RwInt32 words[5] = {emt->emtClass->id, static_cast<RwInt32>(emt->flag), emt->prtClass->id,
                              emt->prtPerBatch, embedded ? 1 : 0};
    if (!RwStreamWriteInt32(stream, words, sizeof(words)))
        return nullptr;
    // Particle table, emitter table, particle class, emitter class: EmbeddedRead::Read takes them
    // in this same order.
    if (embedded && (!RpPrtStdPropTabStreamWrite(emt->prtClass->propTab, stream) ||
                     !RpPrtStdPropTabStreamWrite(emt->emtClass->propTab, stream) ||
                     !RpPrtStdPClassStreamWrite(emt->prtClass, stream) ||
                     !RpPrtStdEClassStreamWrite(emt->emtClass, stream)))
        return nullptr;
    if (!RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKSTREAMWRITE, atomic, stream))
        return nullptr;
    return emt;
}

namespace
{

/* Reads the four embedded chunks; everything read is released again on failure. */
struct EmbeddedRead
{
    RpPrtStdPropTab *prtTab = nullptr;
    RpPrtStdPropTab *emtTab = nullptr;
    RpPrtStdPClass *pClass = nullptr;
    RpPrtStdEClass *eClass = nullptr;

    // Classes are released before the tables, in the reverse of the reading order. All fields are
    // null again afterwards, so a second call does nothing.
    void Release()
    {
        if (eClass)
            RpPrtStdEClassDestroy(eClass);
        if (pClass)
            RpPrtStdPClassDestroy(pClass);
        if (emtTab)
            RpPrtStdPropTabDestroy(emtTab);
        if (prtTab)
            RpPrtStdPropTabDestroy(prtTab);
        *this = {};
    }

    // Each result is stored in its field as soon as it is read, so after a failure part way
    // Release finds exactly what has to be given back. The caller must call Release in either
    // case.
    bool Read(RwStream *stream)
    {
        RwUInt32 length = 0;
        if (!RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, &length, nullptr) ||
            !(prtTab = _rpPrtStdPropTabStreamRead(stream, length)))
            return false;
        if (!RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, &length, nullptr) ||
            !(emtTab = _rpPrtStdPropTabStreamRead(stream, length)))
            return false;
        // A class chunk carries exactly 8 bytes, the same figure the size pass counts; another
        // length is refused before the class is read.
        if (!RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, &length, nullptr) || length != 8 ||
            !(pClass = RpPrtStdPClassStreamRead(stream)))
            return false;
        if (!RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, &length, nullptr) || length != 8 ||
            !(eClass = RpPrtStdEClassStreamRead(stream)))
            return false;
        return true;
    }
};

/* The registered class that holds the table just read, or a new one made for it. */
template <typename C> C *ClassForTable(C *read, RpPrtStdPropTab *table, C *(*getByTab)(RpPrtStdPropTab *),
                                       C *(*create)(), C *(*setTab)(C *, RpPrtStdPropTab *),
                                       C *(*setup)(C *), RwBool (*destroy)(C *))
{
    // Prefers a class already registered for the table, so that reading several emitters of one
    // kind shares it. The class just read has its count raised even when it is the match, because
    // EmbeddedRead::Release will drop the reference that came from reading.
    C *found = getByTab(table);
    if (found == read)
    {
        read->refCount++;
        return read;
    }
    if (found)
    {
        found->refCount++;
        return found;
    }
    C *made = create();
    if (!made)
        return nullptr;
    // The table and id are in place before the setup callback runs, so it can choose callbacks by
    // layout. If setup refuses, the new class is destroyed and null returned.
    setTab(made, table);
    made->id = read->id;
    if (setup && !setup(made))
    {
        destroy(made);
        return nullptr;
    }
    return made;
}

RpPrtStdEClass *SetupE(RpPrtStdEClass *c)
{
    // With no setup callback installed, the class goes through unchanged.
    return rpPrtStdGlobals.eClassSetupCB ? rpPrtStdGlobals.eClassSetupCB(c) : c;
}
RpPrtStdPClass *SetupP(RpPrtStdPClass *c)
{
    return rpPrtStdGlobals.pClassSetupCB ? rpPrtStdGlobals.pClassSetupCB(c) : c;
}

} // namespace

RpPrtStdEmitter *_rpPrtStdEmitterStreamRead(RpAtomic *atomic, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRETM(atomic && stream, "stream", nullptr);
    RwInt32 words[5];
    if (!RwStreamReadInt32(stream, words, sizeof(words)))
        return nullptr;
    RpPrtStdEClass *eClass = nullptr;
    RpPrtStdPClass *pClass = nullptr;
    EmbeddedRead embedded;
    if (words[4])
    {
        if (!embedded.Read(stream))
        {
            embedded.Release();
            return nullptr;
        }
        /* Each use below holds its own reference until the emitter takes its own. */
        eClass = ClassForTable(embedded.eClass, embedded.emtTab, RpPrtStdEClassGetByPropTab, RpPrtStdEClassCreate,
                               RpPrtStdEClassSetPropTab, SetupE, RpPrtStdEClassDestroy);
        pClass = ClassForTable(embedded.pClass, embedded.prtTab, RpPrtStdPClassGetByPropTab, RpPrtStdPClassCreate,
                               RpPrtStdPClassSetPropTab, SetupP, RpPrtStdPClassDestroy);
    }
    else
    {
        eClass = RpPrtStdEClassGet(words[0]);
        pClass = RpPrtStdPClassGet(words[2]);
        // Registered classes gain a temporary reference as well, so the releases at the end are
        // right for both branches.
        if (eClass)
            eClass->refCount++;
        if (pClass)
            pClass->refCount++;
    }
    RpPrtStdEmitter *emt = nullptr;
    if (!eClass || !pClass)
        RWMESSAGE("_rpPrtStdEmitterStreamRead: classes 0x%08X / 0x%08X not found", static_cast<RwUInt32>(words[0]),
                  static_cast<RwUInt32>(words[2]));
    else if (words[3] <= 0 || words[3] > rpPRTSTDMAXSTOREDPARTICLES)
        RWMESSAGE("_rpPrtStdEmitterStreamRead: bad particles per batch %d", words[3]);
    else if (!pClass->propTab || pClass->objSize <= 0)
        RWMESSAGE("_rpPrtStdEmitterStreamRead: particle class 0x%08X has no record", static_cast<RwUInt32>(pClass->id));
    else if ((emt = RpPrtStdEmitterCreate(eClass)) != nullptr)
    {
        // The stored flags are taken over with the stream-read bit added, so the callbacks can
        // tell this emitter from one made in memory.
        emt->flag = static_cast<RwUInt32>(words[1]) | rpPRTSTDEMITTERFLAGSTREAMREAD;
        // The class is set before the stream callbacks run, so they can see the particle layout
        // and batch size.
        RpPrtStdEmitterSetPClass(emt, pClass, words[3]);
        // The emitter joins the atomic only after all its stream callbacks have succeeded, so a
        // failed read leaves nothing half filled attached to it.
        if (!RunEmitterSlot(emt, rpPRTSTDEMITTERCALLBACKSTREAMREAD, atomic, stream))
        {
            RpPrtStdEmitterDestroy(emt);
            emt = nullptr;
        }
        else
            RpPrtStdAtomicAddEmitter(atomic, emt);
    }
    // The emitter, if there is one, now holds its own references, so the temporary ones go. This
    // also runs when only one of the two classes was found or a check refused the record.
    if (eClass)
        RpPrtStdEClassDestroy(eClass);
    if (pClass)
        RpPrtStdPClassDestroy(pClass);
    embedded.Release();
    return emt;
}
