/* Emitter and particle classes: a property table for the instance record and
 * a copy of the callback arrays, kept in their registries and stored as an
 * 8-byte chunk 0x25 naming the class and its table.
 *
 * The two kinds differ only in their registry, their callback arrays and
 * their setup callback, so one template serves both. */
#include <cstdint>
#include <cstring>

#include "prtstdprv.h"

namespace
{

// Keeps emitter and particle classes in two rings, with the record type choosing the ring, and the
// public functions hand their work to shared templates. A class starts with one reference, gains
// one each time a stream names an id already registered, and is freed when Destroy drops the last.
// It also holds one reference on its property table, taken in SetPropTab and returned in Destroy.
// A stream carries only two ids, so the table must be registered before the class is read, and the
// setup callback is the place to supply the callback arrays.
template <typename C> C **Registry();
template <> RpPrtStdEClass **Registry<RpPrtStdEClass>() { return &rpPrtStdGlobals.eClassList; }
template <> RpPrtStdPClass **Registry<RpPrtStdPClass>() { return &rpPrtStdGlobals.pClassList; }

// Without a callback the class itself comes back, which StreamRead takes as success; only a
// callback that returns null rejects the class.
template <typename C> C *RunSetup(C *c);
template <> RpPrtStdEClass *RunSetup<RpPrtStdEClass>(RpPrtStdEClass *c)
{
    return rpPrtStdGlobals.eClassSetupCB ? rpPrtStdGlobals.eClassSetupCB(c) : c;
}
template <> RpPrtStdPClass *RunSetup<RpPrtStdPClass>(RpPrtStdPClass *c)
{
    return rpPrtStdGlobals.pClassSetupCB ? rpPrtStdGlobals.pClassSetupCB(c) : c;
}

// Makes a ring of one, linked to itself, with no callbacks and no table. The provisional id is the
// record's address cut to 32 bits; StreamRead replaces it with the id from the stream.
template <typename C> void Ctor(C *c)
{
    std::memset(c, 0, sizeof(C));
    c->next = c;
    c->id = static_cast<RwInt32>(reinterpret_cast<std::uintptr_t>(c));
    c->refCount = 1;
}

template <typename C> C *Create()
{
    auto *c = static_cast<C *>(RwMalloc(sizeof(C)));
    if (!c)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(C)));
        return nullptr;
    }
    // The links and the id are filled in before the record joins the registry, where Find can
    // reach it.
    Ctor(c);
    _rpPrtStdRingAdd(Registry<C>(), c);
    return c;
}

template <typename C> RwBool Destroy(C *c)
{
    // With two references, the first call only lowers the count to 1 and the class stays
    // registered. TRUE therefore does not mean that the memory is gone.
    if (--c->refCount > 0)
        return TRUE;
    // Taken out of the ring before anything is freed, so a later Find cannot walk into the dead
    // record.
    _rpPrtStdRingRemove(Registry<C>(), c);
    RwFree(c->callBack);
    c->callBack = nullptr;
    c->numCallBack = 0;
    // Gives back the reference taken in SetPropTab; the table lives on if others still hold it.
    if (c->propTab)
        RpPrtStdPropTabDestroy(c->propTab);
    c->propTab = nullptr;
    RwFree(c);
    return TRUE;
}

// Stores a private copy, so the caller may release its arrays afterwards. A count of zero or less
// removes the callbacks: -3 is stored as 0 with a null array.
template <typename C, typename A> C *SetCallBack(C *c, RwInt32 numCallBack, const A *arrays)
{
    A *copy = nullptr;
    if (numCallBack > 0)
    {
        const size_t bytes = sizeof(A) * static_cast<size_t>(numCallBack);
        copy = static_cast<A *>(RwMalloc(bytes));
        if (!copy)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
            return nullptr;
        }
        std::memcpy(copy, arrays, bytes);
    }
    // The old array goes only after the new one is complete. A failed allocation thus leaves the
    // class unchanged, and the caller may pass the class's own current array as the source.
    RwFree(c->callBack);
    c->callBack = copy;
    c->numCallBack = copy ? numCallBack : 0;
    return c;
}

template <typename C> C *SetPropTab(C *c, RpPrtStdPropTab *propTab)
{
    // The new reference is taken before the old one is dropped. Setting the table the class
    // already holds, with a count of 1, goes to 2 and back to 1; the other order would destroy it
    // midway.
    if (propTab)
        propTab->refCount++;
    if (c->propTab)
        RpPrtStdPropTabDestroy(c->propTab);
    c->propTab = propTab;
    // The entry after the last property holds the total size. With three properties and propOffset
    // of 0, 12, 16, 32, the size is propOffset[3], which is 32.
    c->objSize = propTab ? propTab->propOffset[propTab->numProp] : 0;
    return c;
}

// Returns the first match in ring order and takes no reference for the caller.
template <typename C, typename Pred> C *Find(Pred pred)
{
    C *head = *Registry<C>();
    if (!head)
        return nullptr;
    C *c = head;
    // The ring has no null end; the walk stops on coming back to the head. Testing after the step
    // lets a ring of one record be checked once.
    do
    {
        if (pred(c))
            return c;
        c = c->next;
    } while (c != head);
    return nullptr;
}

template <typename C> C *StreamWrite(C *c, RwStream *stream)
{
    if (!_rwStreamWriteVersionedChunkHeader(stream, rwID_PRTSYSTEMDATA, 8, rpPRTSTDCHUNKVERSION, rpPRTSTDCHUNKBUILD))
        return nullptr;
    // The order is fixed, class id first and table id second, as StreamRead expects. A class
    // without a table writes 0.
    const RwInt32 words[2] = {c->id, c->propTab ? c->propTab->id : 0};
    return RwStreamWriteInt32(stream, words, sizeof(words)) ? c : nullptr;
}

// Starts at the two ids, so the caller must already have consumed the chunk header.
template <typename C> C *StreamRead(RwStream *stream)
{
    RwInt32 words[2];
    if (!RwStreamReadInt32(stream, words, sizeof(words)))
        return nullptr;
    // A registered id is shared instead of duplicated: the caller gets the existing class with one
    // more reference, and the table id in the stream is ignored.
    if (C *found = Find<C>([&](C *c) { return c->id == words[0]; }))
    {
        found->refCount++;
        return found;
    }
    // Looked up before the class is created, so a missing table leaves nothing to undo.
    RpPrtStdPropTab *propTab = RpPrtStdPropTabGet(words[1]);
    if (!propTab)
    {
        RWMESSAGE("Class stream read: no property table 0x%08X for class 0x%08X", static_cast<RwUInt32>(words[1]),
                  static_cast<RwUInt32>(words[0]));
        return nullptr;
    }
    C *c = Create<C>();
    if (!c)
        return nullptr;
    // Table and id are both in place before the setup callback runs, so it can tell by them which
    // class it has been given.
    SetPropTab(c, propTab);
    c->id = words[0];
    if (!RunSetup(c))
    {
        // This drops the only reference, which unregisters the new class, returns its table
        // reference and frees it.
        Destroy(c);
        return nullptr;
    }
    return c;
}

} // namespace

/* ---- Emitter classes ---- */

RpPrtStdEClass *RpPrtStdEClassCreate(void)
{
    RWAPIFUNCTION();
    return Create<RpPrtStdEClass>();
}

RwBool RpPrtStdEClassDestroy(RpPrtStdEClass *eClass)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", FALSE);
    // The count must be positive on entry, since Destroy lowers it before testing it.
    RWASSERTRETM(eClass->refCount > 0, "eClass->refCount > 0", FALSE);
    return Destroy(eClass);
}

RpPrtStdEClass *RpPrtStdEClassSetCallBack(RpPrtStdEClass *eClass, RwInt32 numCallBack,
                                          const RpPrtStdEmitterCallBackArray *emtCB)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    // A null array is accepted only with a count of zero or less, the call that clears the
    // callbacks.
    RWASSERTRETM(numCallBack <= 0 || emtCB, "emtCB", nullptr);
    return SetCallBack(eClass, numCallBack, emtCB);
}

RpPrtStdEClass *RpPrtStdEClassGetCallBack(RpPrtStdEClass *eClass, RwInt32 *numCallBack,
                                          RpPrtStdEmitterCallBackArray **emtCB)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    if (numCallBack)
        *numCallBack = eClass->numCallBack;
    // Hands out the class's own array, not a copy; it is valid until the next
    // RpPrtStdEClassSetCallBack or the end of the class. Either output pointer may be null.
    if (emtCB)
        *emtCB = eClass->callBack;
    return eClass;
}

RpPrtStdEClass *RpPrtStdEClassSetPropTab(RpPrtStdEClass *eClass, RpPrtStdPropTab *propTab)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    return SetPropTab(eClass, propTab);
}

RpPrtStdEClass *RpPrtStdEClassGetPropTab(RpPrtStdEClass *eClass, RpPrtStdPropTab **propTab)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    if (propTab)
        *propTab = eClass->propTab;
    return eClass;
}

RpPrtStdEClass *RpPrtStdEClassGet(RwInt32 id)
{
    RWAPIFUNCTION();
    return Find<RpPrtStdEClass>([id](RpPrtStdEClass *c) { return c->id == id; });
}

RpPrtStdEClass *RpPrtStdEClassGetByPropTab(RpPrtStdPropTab *propTab)
{
    RWAPIFUNCTION();
    // Several classes can share a table, and the first in the ring is returned. A null table finds
    // the first class that has none.
    return Find<RpPrtStdEClass>([propTab](RpPrtStdEClass *c) { return c->propTab == propTab; });
}

RpPrtStdEClass *RpPrtStdEClassStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(stream, "stream", nullptr);
    return StreamRead<RpPrtStdEClass>(stream);
}

RpPrtStdEClass *RpPrtStdEClassStreamWrite(RpPrtStdEClass *eClass, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(eClass, "eClass", nullptr);
    RWASSERTRETM(stream, "stream", nullptr);
    return StreamWrite(eClass, stream);
}

// The two 4-byte ids that StreamWrite puts after the header; the header itself is not counted.
RwInt32 RpPrtStdEClassStreamGetSize(RpPrtStdEClass *) { return 8; }

/* ---- Particle classes ---- */

RpPrtStdPClass *RpPrtStdPClassCreate(void)
{
    RWAPIFUNCTION();
    return Create<RpPrtStdPClass>();
}

RwBool RpPrtStdPClassDestroy(RpPrtStdPClass *pClass)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", FALSE);
    RWASSERTRETM(pClass->refCount > 0, "pClass->refCount > 0", FALSE);
    // A caller that got the class from a stream read owes one such call for each read.
    return Destroy(pClass);
}

RpPrtStdPClass *RpPrtStdPClassSetCallBack(RpPrtStdPClass *pClass, RwInt32 numCallBack,
                                          const RpPrtStdParticleCallBackArray *prtCB)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    RWASSERTRETM(numCallBack <= 0 || prtCB, "prtCB", nullptr);
    return SetCallBack(pClass, numCallBack, prtCB);
}

RpPrtStdPClass *RpPrtStdPClassGetCallBack(RpPrtStdPClass *pClass, RwInt32 *numCallBack,
                                          RpPrtStdParticleCallBackArray **prtCB)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    if (numCallBack)
        *numCallBack = pClass->numCallBack;
    // As with emitters, this is the live array, and replacing the callbacks frees it.
    if (prtCB)
        *prtCB = pClass->callBack;
    return pClass;
}

RpPrtStdPClass *RpPrtStdPClassSetPropTab(RpPrtStdPClass *pClass, RpPrtStdPropTab *propTab)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    return SetPropTab(pClass, propTab);
}

RpPrtStdPClass *RpPrtStdPClassGetPropTab(RpPrtStdPClass *pClass, RpPrtStdPropTab **propTab)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    if (propTab)
        *propTab = pClass->propTab;
    return pClass;
}

RpPrtStdPClass *RpPrtStdPClassGet(RwInt32 id)
{
    RWAPIFUNCTION();
    // The result is borrowed: no reference is added, so the caller must not destroy the class on
    // the strength of this lookup.
    return Find<RpPrtStdPClass>([id](RpPrtStdPClass *c) { return c->id == id; });
}

RpPrtStdPClass *RpPrtStdPClassGetByPropTab(RpPrtStdPropTab *propTab)
{
    RWAPIFUNCTION();
    return Find<RpPrtStdPClass>([propTab](RpPrtStdPClass *c) { return c->propTab == propTab; });
}

RpPrtStdPClass *RpPrtStdPClassStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(stream, "stream", nullptr);
    return StreamRead<RpPrtStdPClass>(stream);
}

RpPrtStdPClass *RpPrtStdPClassStreamWrite(RpPrtStdPClass *pClass, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(pClass, "pClass", nullptr);
    RWASSERTRETM(stream, "stream", nullptr);
    return StreamWrite(pClass, stream);
}

// Has to stay equal to the size StreamWrite gives in the chunk header.
RwInt32 RpPrtStdPClassStreamGetSize(RpPrtStdPClass *) { return 8; }
