/* The standard classes and their callbacks: a box emitter on the atomic's
 * frame releasing bursts at random intervals, particles with ranged life,
 * direction, speed, size, colour, rotation and texture coordinates,
 * interpolated linearly and written into the emitter's tank each frame.
 *
 * Each emitter draws from its own generator (state in the standard emitter
 * property), so clones draw the same numbers. The particle update compacts
 * live particles to the front of their batch and of the tank in one pass.
 * The setup callbacks check a class's table first: stream data can name any
 * table, and the callbacks write the standard records at its offsets. */
#include <cstring>

#include "prtstdprv.h"

namespace
{

// Turns a negative offset, meaning the table lacks the property, into NULL, so callers test one
// pointer.
template <typename T> T *EmtProp(RpPrtStdEmitter *emt, RwInt32 offset)
{
    return offset >= 0 ? _rpPrtStdAt<T>(emt, offset) : nullptr;
}

/* Offsets looked up on the emitter's own table, for callbacks run outside an update. */
RwInt32 OwnOffset(RpPrtStdEmitter *emt, RwInt32 id)
{
    return RpPrtStdPropTabGetPropOffset(emt->emtClass->propTab, id);
}

/* Record checks of the setup callbacks: property 0 first, standard records whole, and
 * records that hold pointers on 8-byte offsets. */
struct RecordNeed
{
    // In the first entry of a list this is also the property that must stand at index 0 of the
    // table.
    RwInt32 id;
    // Smallest stride accepted; a larger one passes.
    size_t size;
    bool pointers;
};
// Properties missing from the table are accepted, since the callbacks look up each offset and skip
// what is absent. Those present must be large enough: a particle position with a stride of 8 fails
// against the 12 bytes of an RwV3d.
bool TableHolds(const RpPrtStdPropTab *t, const RecordNeed *needs, size_t count)
{
    // The first property lies at the start of the record, and an emitter pointer doubles as the
    // base address for all offsets, so the header has to come first.
    if (!t || t->numProp <= 0 || t->propID[0] != needs[0].id ||
        static_cast<size_t>(t->propStride[0]) < needs[0].size)
        return false;
    for (size_t n = 0; n < count; n++)
        for (RwInt32 i = 0; i < t->numProp; i++)
            if (t->propID[i] == needs[n].id)
            {
                if (static_cast<size_t>(t->propStride[i]) < needs[n].size)
                    return false;
                // An offset of 20 fails because 20 % 8 is 4: a pointer there would be misaligned
                // even in an aligned record.
                if (needs[n].pointers && (t->propOffset[i] % 8) != 0)
                    return false;
                break;
            }
    return true;
}

// Apart from the first entry the order does not matter, because the check searches the table by
// id. The sizes come from the structures, so they follow a change of layout.
const RecordNeed kEmitterNeeds[] = {
    {rpPRTSTDPROPERTYCODEEMITTER, sizeof(RpPrtStdEmitter), true},
    {rpPRTSTDPROPERTYCODEEMITTERSTANDARD, sizeof(RpPrtStdEmitterStd), true},
    {rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR, sizeof(RpPrtStdEmitterPrtColor), false},
    {rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS, sizeof(RpPrtStdEmitterPrtTexCoords), false},
    {rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE, sizeof(RpPrtStdEmitterPrt2DRotate), false},
    {rpPRTSTDPROPERTYCODEEMITTERPRTSIZE, sizeof(RpPrtStdEmitterPrtSize), false},
    {rpPRTSTDPROPERTYCODEEMITTERPTANK, sizeof(RpPrtStdEmitterPTank), true},
    {rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX, sizeof(RpPrtStdEmitterPrtMatrix), false},
};
// None of the particle records holds a pointer, hence no alignment demand beyond that of the
// table.
const RecordNeed kParticleNeeds[] = {
    {rpPRTSTDPROPERTYCODEPARTICLESTANDARD, sizeof(RpPrtStdParticleStd), false},
    {rpPRTSTDPROPERTYCODEPARTICLEPOSITION, sizeof(RwV3d), false},
    {rpPRTSTDPROPERTYCODEPARTICLECOLOR, sizeof(RpPrtStdParticleColor), false},
    {rpPRTSTDPROPERTYCODEPARTICLETEXCOORDS, sizeof(RpPrtStdParticleTexCoords), false},
    {rpPRTSTDPROPERTYCODEPARTICLE2DROTATE, sizeof(RpPrtStdParticle2DRotate), false},
    {rpPRTSTDPROPERTYCODEPARTICLESIZE, sizeof(RpPrtStdParticleSize), false},
    {rpPRTSTDPROPERTYCODEPARTICLEVELOCITY, sizeof(RwV3d), false},
    {rpPRTSTDPROPERTYCODEPARTICLEMATRIX, sizeof(RwMatrix), false},
};

// One property a standard class may have, with the flag bit that asks for it.
struct StdEntry
{
    RwInt32 bit; /* 0: always */
    RwInt32 id;
    RwInt32 size;
};
// Entries are taken in this order, not in bit order, and become the order of the table: flags 0x21
// give the emitter header, the standard property and the tank. The header must stay first or the
// setup check rejects the class.
const StdEntry kEmitterList[] = {
    {0, rpPRTSTDPROPERTYCODEEMITTER, static_cast<RwInt32>(sizeof(RpPrtStdEmitter))},
    {0x01, rpPRTSTDPROPERTYCODEEMITTERSTANDARD, static_cast<RwInt32>(sizeof(RpPrtStdEmitterStd))},
    {0x02, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR, 64},
    {0x04, rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS, 64},
    {0x20, rpPRTSTDPROPERTYCODEEMITTERPTANK, static_cast<RwInt32>(sizeof(RpPrtStdEmitterPTank))},
    {0x40, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX, 116},
    {0x10, rpPRTSTDPROPERTYCODEEMITTERPRTSIZE, 32},
    {0x08, rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE, 16},
};
// Flags 0x42 give the standard record of 16 bytes, the velocity of 12 and the position of 12. Bit
// 0x01 selects nothing here, as the standard record comes with every class.
const StdEntry kParticleList[] = {
    {0, rpPRTSTDPROPERTYCODEPARTICLESTANDARD, 16}, {0x40, rpPRTSTDPROPERTYCODEPARTICLEVELOCITY, 12},
    {0x02, rpPRTSTDPROPERTYCODEPARTICLEPOSITION, 12}, {0x04, rpPRTSTDPROPERTYCODEPARTICLECOLOR, 32},
    {0x08, rpPRTSTDPROPERTYCODEPARTICLETEXCOORDS, 32}, {0x80, rpPRTSTDPROPERTYCODEPARTICLEMATRIX, 64},
    {0x20, rpPRTSTDPROPERTYCODEPARTICLESIZE, 32},     {0x10, rpPRTSTDPROPERTYCODEPARTICLE2DROTATE, 8},
};

// Shares one class per flag value: a class already registered under these flags gains a reference,
// otherwise one is created, given its table and set up. Each successful call therefore needs its
// own destroy.
template <typename C, size_t N>
C *StdCreate(RwInt32 flags, C *(*get)(RwInt32), C *(*create)(), C *(*setTab)(C *, RpPrtStdPropTab *),
             C *(*setup)(C *), RwBool (*destroy)(C *), const StdEntry (&list)[N])
{
    if (C *found = get(flags))
    {
        found->refCount++;
        return found;
    }
    // Sized for the whole list, so n cannot run past the end even with every bit set.
    RwInt32 ids[N], sizes[N];
    RwInt32 n = 0;
    for (const StdEntry &e : list)
        if (e.bit == 0 || (flags & e.bit))
        {
            ids[n] = e.id;
            sizes[n] = e.size;
            n++;
        }
    C *c = create();
    if (!c)
        return nullptr;
    RpPrtStdPropTab *t = RpPrtStdPropTabCreate(n, ids, sizes);
    if (!t)
    {
        destroy(c);
        return nullptr;
    }
    setTab(c, t);
    // The flags serve as id, which lets the next call with the same flags find this class. It is
    // set before the setup, whose failure message prints it.
    c->id = flags;
    // Gives up the local hold on the table. The setup reads the class's table next, so the class
    // must keep it through a reference of its own.
    RpPrtStdPropTabDestroy(t);
    if (!setup(c))
    {
        destroy(c);
        return nullptr;
    }
    return c;
}

} // namespace

/* ---- Classes ---- */

RpPrtStdEClass *RpPrtStdEClassStdSetupCB(RpPrtStdEClass *eClass)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    // Checked before any callback is installed, so a class with an unsuitable table is left
    // without the standard ones.
    if (!TableHolds(eClass->propTab, kEmitterNeeds, sizeof(kEmitterNeeds) / sizeof(kEmitterNeeds[0])))
    {
        RWMESSAGE("RpPrtStdEClassStdSetupCB: class 0x%08X cannot hold the standard records",
                  static_cast<RwUInt32>(eClass->id));
        return nullptr;
    }
    // The array is positional, so the callbacks must stay in the order of the callback kinds; the
    // fifth kind has none.
    RpPrtStdEmitterCallBackArray cb = {RpPrtStdEmitterStdEmitCB,        RpPrtStdEmitterStdBeginUpdateCB,
                                       RpPrtStdEmitterStdEndUpdateCB,   RpPrtStdEmitterStdRenderCB,
                                       nullptr,                         RpPrtStdEmitterStdCreateCB,
                                       RpPrtStdEmitterStdDestroyCB,     RpPrtStdEmitterStdStreamReadCB,
                                       RpPrtStdEmitterStdStreamWriteCB, RpPrtStdEmitterStdStreamGetSizeCB,
                                       RpPrtStdEmitterStdCloneCB};
    return RpPrtStdEClassSetCallBack(eClass, 1, &cb);
}

RpPrtStdPClass *RpPrtStdPClassStdSetupCB(RpPrtStdPClass *pClass)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    if (!TableHolds(pClass->propTab, kParticleNeeds, sizeof(kParticleNeeds) / sizeof(kParticleNeeds[0])))
    {
        RWMESSAGE("RpPrtStdPClassStdSetupCB: class 0x%08X cannot hold the standard records",
                  static_cast<RwUInt32>(pClass->id));
        return nullptr;
    }
    // Standard particles need just the update; the other six slots are null.
    RpPrtStdParticleCallBackArray cb = {RpPrtStdParticleStdUpdateCB, nullptr, nullptr, nullptr,
                                        nullptr,                     nullptr, nullptr};
    return RpPrtStdPClassSetCallBack(pClass, 1, &cb);
}

RpPrtStdEClass *RpPrtStdEClassStdCreate(RwInt32 dataFlag)
{
    RWAPIFUNCTION();
    return StdCreate(dataFlag, RpPrtStdEClassGet, RpPrtStdEClassCreate, RpPrtStdEClassSetPropTab,
                     RpPrtStdEClassStdSetupCB, RpPrtStdEClassDestroy, kEmitterList);
}

RpPrtStdPClass *RpPrtStdPClassStdCreate(RwInt32 dataFlag)
{
    RWAPIFUNCTION();
    return StdCreate(dataFlag, RpPrtStdPClassGet, RpPrtStdPClassCreate, RpPrtStdPClassSetPropTab,
                     RpPrtStdPClassStdSetupCB, RpPrtStdPClassDestroy, kParticleList);
}

// The flags are returned unchanged because StdCreate registers a class under exactly that value.
RwInt32 RpPrtStdEClassStdCreateID(RwInt32 dataFlag) { return dataFlag; }
RwInt32 RpPrtStdPClassStdCreateID(RwInt32 dataFlag) { return dataFlag; }

// Hands the emitter back untouched, for a slot that needs a callback without effect.
RpPrtStdEmitter *RpPrtStdEmitterDefaultCB(RpAtomic *, RpPrtStdEmitter *emt, void *) { return emt; }
RpPrtStdParticleBatch *RpPrtStdParticleDefaultCB(RpPrtStdEmitter *, RpPrtStdParticleBatch *prtBatch, void *)
{
    return prtBatch;
}

/* ---- Emitter life ---- */

RpPrtStdEmitter *RpPrtStdEmitterStdCreateCB(RpAtomic *, RpPrtStdEmitter *emt, void *)
{
    RWAPIFUNCTION();
    RpPrtStdEmitterStd *s = EmtProp<RpPrtStdEmitterStd>(emt, OwnOffset(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD));
    // A class without the standard property has nothing to set up, which is not an error.
    if (!s)
        return emt;
    emt->flag |= 0x7F;
    // With this seed each new emitter draws the same series: the state becomes 1103947680, and the
    // first number is about -0.486.
    s->seed = 1;
    s->maxPrt = 0;
    s->prtSize = {1.0f, 1.0f};
    s->prtColor = {255, 255, 255, 255};
    s->prtRotSpeed = 0.0f;
    // The first two pairs are opposite corners, so a particle shows the whole texture by default.
    s->prtUV[0] = {0.0f, 0.0f};
    s->prtUV[1] = {1.0f, 1.0f};
    s->prtUV[2] = {0.0f, 0.0f};
    s->prtUV[3] = {0.0f, 0.0f};
    s->texture = nullptr;
    return emt;
}

RpPrtStdEmitter *RpPrtStdEmitterStdDestroyCB(RpAtomic *, RpPrtStdEmitter *emt, void *)
{
    RWAPIFUNCTION();
    RpPrtStdEmitterStd *s = EmtProp<RpPrtStdEmitterStd>(emt, OwnOffset(emt, rpPRTSTDPROPERTYCODEEMITTERSTANDARD));
    // A texture read from a stream belongs to the emitter. One assigned by the application has no
    // such flag and is left to its owner.
    if (s && (emt->flag & rpPRTSTDEMITTERFLAGSTREAMREAD) && s->texture)
    {
        RwTextureDestroy(s->texture);
        s->texture = nullptr;
    }
    return emt;
}

// Here emt is the source and data the new emitter, which is also what is returned.
RpPrtStdEmitter *RpPrtStdEmitterStdCloneCB(RpAtomic *, RpPrtStdEmitter *emt, void *data)
{
    RWAPIFUNCTION();
    auto *dst = static_cast<RpPrtStdEmitter *>(data);
    RWASSERTRETM(emt && dst, "dstEmt", nullptr);
    const RwInt32 ids[] = {rpPRTSTDPROPERTYCODEEMITTERSTANDARD, rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR,
                           rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS, rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX,
                           rpPRTSTDPROPERTYCODEEMITTERPRTSIZE, rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE};
    // Runs parallel to ids: the same index must name the same property in both arrays.
    const size_t sizes[] = {sizeof(RpPrtStdEmitterStd),         sizeof(RpPrtStdEmitterPrtColor),
                            sizeof(RpPrtStdEmitterPrtTexCoords), sizeof(RpPrtStdEmitterPrtMatrix),
                            sizeof(RpPrtStdEmitterPrtSize),      sizeof(RpPrtStdEmitterPrt2DRotate)};
    for (size_t i = 0; i < 6; i++)
    {
        // Each side is looked up in its own table, as the two classes may place a property
        // differently; one that either side lacks is skipped.
        const RwInt32 from = OwnOffset(emt, ids[i]);
        const RwInt32 to = OwnOffset(dst, ids[i]);
        if (from < 0 || to < 0)
            continue;
        std::memcpy(_rpPrtStdAt<RwUInt8>(dst, to), _rpPrtStdAt<RwUInt8>(emt, from), sizes[i]);
        /* The clone has the source's flags: it holds a reference only where the source owns one. */
        if (i == 0 && (emt->flag & rpPRTSTDEMITTERFLAGSTREAMREAD))
        {
            auto *s = _rpPrtStdAt<RpPrtStdEmitterStd>(dst, to);
            if (s->texture)
                RwTextureAddRef(s->texture);
        }
    }
    // The tank property is left out of the raw copy above: that would duplicate pTank and dataIn,
    // and both emitters would free them.
    const RwInt32 from = OwnOffset(emt, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    const RwInt32 to = OwnOffset(dst, rpPRTSTDPROPERTYCODEEMITTERPTANK);
    if (from >= 0 && to >= 0)
        _rpPrtStdPTankClone(_rpPrtStdAt<RpPrtStdEmitterPTank>(dst, to), _rpPrtStdAt<RpPrtStdEmitterPTank>(emt, from));
    return dst;
}
