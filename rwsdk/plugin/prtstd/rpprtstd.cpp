/* The standard particle plug-in: registration with the engine and atomics,
 * the atomic's emitter ring and its stream chunk, the per-frame update and
 * render entry points, and the global data chunk holding the registries.
 *
 * The atomic extension points at the newest emitter; walks start at its
 * next, the oldest. The atomic chunk's first word holds the emitter count in
 * 24 bits and the stream version in the top byte. */
#include <cstring>

#include "prtstdprv.h"

// Statically built, so the three registration results read -1 (not registered) before any attach.
// RpPrtStdPluginAttach overwrites them only once all three registrations have succeeded.
RpPrtStdGlobals rpPrtStdGlobals = [] {
    RpPrtStdGlobals g{};
    g.engineOffset = g.atomicOffset = g.atomicStreamResult = -1;
    return g;
}();

namespace
{

constexpr RwUInt32 kCountMask = 0x00FFFFFF;
// Smallest number of stream bytes the reader reckons for one emitter. It bounds the count a chunk
// may claim before any emitter is read.
constexpr RwInt32 kEmitterRecordMin = 20;

// Returning emt is what keeps RpPrtStdAtomicForAllEmitter going; data must point to an RwInt32 the
// caller has set to zero.
RpPrtStdEmitter *CountEmitter(RpAtomic *, RpPrtStdEmitter *emt, void *data)
{
    ++*static_cast<RwInt32 *>(data);
    return emt;
}

/* Oldest first, the next read before the call; stops when a call fails. */
template <typename F> bool ForEach(RpPrtStdEmitter *head, F f)
{
    // An empty ring is a success, so callers that need at least one emitter must test for that
    // themselves.
    if (!head)
        return true;
    RpPrtStdEmitter *emt = head->next;
    for (;;)
    {
        // Read before the call because f may free emt, as AtomicDtor does. At the head this value
        // may point to an oldest emitter already freed, but the walk ends there and does not
        // follow it.
        RpPrtStdEmitter *next = emt->next;
        // The head is the newest and so comes last. In a ring of one, head->next is the head
        // itself, and the first pass is also the last.
        const bool last = emt == head;
        if (!f(emt))
            return false;
        if (last)
            return true;
        emt = next;
    }
}

void *EngineOpen(void *instance, RwInt32, RwInt32) { return instance; }

void *EngineClose(void *instance, RwInt32, RwInt32)
{
    _rpPrtStdGlobalsTeardown();
    return instance;
}

// A null extension means no emitters, which is how the other entry points read it.
void *AtomicCtor(void *object, RwInt32, RwInt32)
{
    *RPPRTSTDATOMICEXT(object) = nullptr;
    return object;
}

void *AtomicDtor(void *object, RwInt32, RwInt32)
{
    RpPrtStdEmitter **ext = RPPRTSTDATOMICEXT(object);
    // The lambda returns true whatever the destroy reports, so one refusal does not keep the
    // remaining emitters from being released.
    ForEach(*ext, [](RpPrtStdEmitter *emt) {
        RpPrtStdEmitterDestroy(emt);
        return true;
    });
    *ext = nullptr;
    return object;
}

// Clones are added in walk order, oldest first, which gives the copy the same order as the source.
// An emitter that cannot be cloned is left out and the copy still succeeds. The pointer in dst is
// overwritten at the end, so dst must not hold emitters yet.
void *AtomicCopy(void *dst, const void *src, RwInt32, RwInt32)
{
    RpPrtStdEmitter *ring = nullptr;
    ForEach(*RPPRTSTDATOMICEXT(const_cast<void *>(src)), [&](RpPrtStdEmitter *emt) {
        if (RpPrtStdEmitter *clone = RpPrtStdEmitterClone(emt))
        {
            // A clone comes back without an atomic, so it is tied to the destination here and not
            // to the source's atomic.
            clone->atomic = static_cast<RpAtomic *>(dst);
            ring = RpPrtStdEmitterAddEmitter(ring, clone);
        }
        return true;
    });
    *RPPRTSTDATOMICEXT(dst) = ring;
    return dst;
}

} // namespace

RwStream *_rpPrtStdAtomicReadChunk(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    auto *atomic = static_cast<RpAtomic *>(object);
    RwInt32 word = 0;
    if (!RwStreamReadInt32(stream, &word, sizeof(word)))
        return nullptr;
    const RwUInt32 count = static_cast<RwUInt32>(word) & kCountMask;
    // Testing length < 4 first keeps length - 4 from going negative and turning into a huge
    // unsigned limit. A length of 44 gives (44 - 4) / 20 = 2, so a count of 3 is refused before
    // any emitter is created.
    if (length < 4 || count > static_cast<RwUInt32>((length - 4) / kEmitterRecordMin))
    {
        RWMESSAGE("PrtStdAtomicReadChunk: %d emitters cannot fit in %d bytes", static_cast<RwInt32>(count), length);
        return nullptr;
    }
    // Published in the global record so that code called during the read can ask
    // _rpPrtStdStreamGetVersion. The word 0x05000003 means version 5 with 3 emitters.
    rpPrtStdGlobals.streamVersion = static_cast<RwInt32>(static_cast<RwUInt32>(word) >> 24);
    RwStream *result = stream;
    for (RwUInt32 i = 0; i < count; i++)
        if (!_rpPrtStdEmitterStreamRead(atomic, stream))
        {
            result = nullptr;
            // Leaves the loop and not the function, so the version is still reset and the render
            // callback is still set if the atomic holds emitters.
            break;
        }
    // A chunk with no emitters leaves the atomic's render callback as it was.
    if (count > 0 && *RPPRTSTDATOMICEXT(atomic))
        RpAtomicSetRenderCallBack(atomic, _rpPrtStdAtomicRender);
    rpPrtStdGlobals.streamVersion = 0;
    return result;
}

RwStream *_rpPrtStdAtomicWriteChunk(RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    auto *atomic = static_cast<RpAtomic *>(const_cast<void *>(object));
    RwInt32 count = 0;
    // The count goes into the first word, so the ring is walked once to count and a second time to
    // write.
    RpPrtStdAtomicForAllEmitter(atomic, CountEmitter, &count);
    if (count > static_cast<RwInt32>(kCountMask))
    {
        RWMESSAGE("PrtStdAtomicWriteChunk: %d emitters do not fit the count field", count);
        return nullptr;
    }
    // The stamp is made unsigned before the shift, and only its low 8 bits survive it. The count
    // was checked against 24 bits above, so it cannot spill into the version: stamp 5 with 3
    // emitters gives 0x05000003.
    const RwInt32 word = static_cast<RwInt32>((static_cast<RwUInt32>(rpPRTSTDVERSIONSTAMP) << 24) |
                                              static_cast<RwUInt32>(count));
    if (!RwStreamWriteInt32(stream, &word, sizeof(word)))
        return nullptr;
    const bool ok = ForEach(*RPPRTSTDATOMICEXT(atomic), [&](RpPrtStdEmitter *emt) {
        return _rpPrtStdEmitterStreamWrite(atomic, emt, stream) != nullptr;
    });
    return ok ? stream : nullptr;
}

RwInt32 _rpPrtStdAtomicGetChunkSize(const void *object, RwInt32, RwInt32)
{
    auto *atomic = static_cast<RpAtomic *>(const_cast<void *>(object));
    RpPrtStdEmitter *head = *RPPRTSTDATOMICEXT(atomic);
    // Zero tells the RenderWare stream code that there is nothing to store for this atomic.
    if (!head)
        return 0;
    // Starts at 4 for the count word; the size call gets the address of the total and adds to it
    // for each emitter.
    RwInt32 size = 4;
    ForEach(head, [&](RpPrtStdEmitter *emt) { return _rpPrtStdEmitterStreamGetSize(atomic, emt, &size) != nullptr; });
    return size;
}

/* ---- Global record ---- */

void _rpPrtStdGlobalsReset(void)
{
    // Pointers are overwritten, not freed, so this may run only while the record owns nothing;
    // _rpPrtStdGlobalsTeardown is the one that releases. The three registration results are not
    // touched here.
    RpPrtStdGlobals &g = rpPrtStdGlobals;
    g.streamVersion = 0;
    g.eClassList = nullptr;
    g.pClassList = nullptr;
    g.propTabList = nullptr;
    g.eClassSetupCB = RpPrtStdEClassStdSetupCB;
    g.pClassSetupCB = RpPrtStdPClassStdSetupCB;
    g.propTabPostReadCB = nullptr;
    g.propTabDtorCB = nullptr;
    g.streamEmbedded = TRUE;
    g.propTabScratch = nullptr;
    g.propTabScratchSize = 0;
    g.readScratch = nullptr;
    g.readScratchSize = 0;
    g.cachedEmtPropTab = nullptr;
    g.cachedPrtPropTab = nullptr;
    // -1 stands for no offset, since 0 is a valid place: the first property of a record starts
    // there.
    g.offsetEmtStd = g.offsetEmtPrtCol = g.offsetEmtPrtTex = g.offsetEmtPrtSze = g.offsetEmtPTank = -1;
    g.offsetEmtPrtMtx = g.offsetEmtPrt2DRot = -1;
    g.offsetPrtPos = g.offsetPrtStd = g.offsetPrtCol = g.offsetPrtTex = g.offsetPrtSze = -1;
    g.offsetPrtVel = g.offsetPrtMtx = g.offsetPrt2DRot = -1;
}

namespace
{

/* Releases the members from the one after the designated member, round the ring, until none is
 * left: members still referenced (by a reader or an emitter) are released as often as they are held. */
template <typename T> void Empty(T **head, RwBool (*destroy)(T *))
{
    // The loop ends only because destroy, on the last reference, unlinks the member and updates
    // the registry pointer in the global record. That is why head is the address of that pointer
    // and is read again on each pass. A member held three times takes three calls.
    while (*head)
        destroy((*head)->next);
}

} // namespace

void _rpPrtStdGlobalsTeardown(void)
{
    RpPrtStdGlobals &g = rpPrtStdGlobals;
    // Classes go before tables because each class holds a reference on its table. With the tables
    // emptied first, a class would later release a table that is already gone.
    Empty(&g.pClassList, RpPrtStdPClassDestroy);
    Empty(&g.eClassList, RpPrtStdEClassDestroy);
    Empty(&g.propTabList, RpPrtStdPropTabDestroy);
    RwFree(g.propTabScratch);
    RwFree(g.readScratch);
    g.propTabScratch = nullptr;
    g.readScratch = nullptr;
    g.propTabScratchSize = 0;
    g.readScratchSize = 0;
    // The tables were released above, so cached pointers to them must not outlive this call.
    g.cachedEmtPropTab = nullptr;
    g.cachedPrtPropTab = nullptr;
}

RwBool RpPrtStdPluginAttach(void)
{
    RWAPIFUNCTION();
    /* A refused registration leaves the record as it was: an attach that fails (after the
     * engine opened, say) must not take the offsets of a working one. */
    const RwInt32 engineOffset = RwEngineRegisterPlugin(0, rwID_PRTSTDPLUGIN, EngineOpen, EngineClose);
    // The extension is a single pointer, the ring's newest emitter. A failed step passes -1 down
    // the chain, so the later registrations are not tried and one test of streamResult covers all
    // three.
    const RwInt32 atomicOffset =
        engineOffset < 0 ? -1
                         : RpAtomicRegisterPlugin(static_cast<RwInt32>(sizeof(RpPrtStdEmitter *)), rwID_PRTSTDPLUGIN,
                                                  AtomicCtor, AtomicDtor, AtomicCopy);
    const RwInt32 streamResult =
        atomicOffset < 0 ? -1
                         : RpAtomicRegisterPluginStream(rwID_PRTSTDPLUGIN, _rpPrtStdAtomicReadChunk,
                                                        _rpPrtStdAtomicWriteChunk, _rpPrtStdAtomicGetChunkSize);
    if (streamResult < 0)
        return FALSE;
    RpPrtStdGlobals &g = rpPrtStdGlobals;
    // Comes after the last check because it drops the registry pointers of the record without
    // releasing them.
    _rpPrtStdGlobalsReset();
    g.engineOffset = engineOffset;
    g.atomicOffset = atomicOffset;
    g.atomicStreamResult = streamResult;
    return TRUE;
}

/* ---- Emitter atomics ---- */

RpAtomic *_rpPrtStdAtomicRender(RpAtomic *atomic)
{
    RWFUNCTION();
    RWASSERTRETM(*RPPRTSTDATOMICEXT(atomic), "atomic emitters", nullptr);
    // Installed as the atomic's render callback by RpPrtStdAtomicCreate and by the chunk reader.
    // The first emitter that fails to render ends the walk and makes the result null.
    return RpPrtStdAtomicForAllEmitter(atomic, _rpPrtStdEmitterRender, nullptr) ? atomic : nullptr;
}

// Builds emitter, geometry and atomic in that order, and each failure destroys what was made
// before it, so a null result leaves nothing behind.
RpAtomic *RpPrtStdAtomicCreate(RpPrtStdEClass *eClass, void *)
{
    RWAPIFUNCTION();
    // Without the plug-in an atomic has no room for its emitter.
    if (RpAtomicGetPluginOffset(rwID_PRTSTDPLUGIN) < 0)
    {
        RWMESSAGE("RpPrtStdAtomicCreate: the plug-in is not attached");
        return nullptr;
    }
    RpPrtStdEmitter *emt = RpPrtStdEmitterCreate(eClass);
    if (!emt)
        return nullptr;
    RpGeometry *geometry = RpGeometryCreateSpace(0.0f);
    if (!geometry)
    {
        RpPrtStdEmitterDestroy(emt);
        return nullptr;
    }
    RpAtomic *atomic = RpAtomicCreate();
    if (!atomic)
    {
        RpGeometryDestroy(geometry);
        RpPrtStdEmitterDestroy(emt);
        return nullptr;
    }
    *RPPRTSTDATOMICEXT(atomic) = emt;
    emt->atomic = atomic;
    RpAtomicSetRenderCallBack(atomic, _rpPrtStdAtomicRender);
    RpAtomicSetGeometry(atomic, geometry, 0);
    // The atomic took its own reference in RpAtomicSetGeometry. Dropping the creator's reference
    // makes the atomic the only owner, and the geometry goes when the atomic does.
    RpGeometryDestroy(geometry);
    return atomic;
}

RpAtomic *RpPrtStdAtomicUpdate(RpAtomic *atomic, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    // Needed because RpPrtStdAtomicForAllEmitter reports success for an empty ring.
    if (!*RPPRTSTDATOMICEXT(atomic))
        return nullptr;
    // Cleared before the emitters are updated, so that no radius from the previous frame is
    // carried over.
    if (RwSphere *sphere = RpAtomicGetBoundingSphere(atomic))
        sphere->radius = 0.0f;
    return RpPrtStdAtomicForAllEmitter(atomic, _rpPrtStdEmitterUpdate, data);
}

RwBool RpAtomicIsParticleEmitter(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRETM(atomic, "atomic", FALSE);
    return *RPPRTSTDATOMICEXT(atomic) ? TRUE : FALSE;
}

// Gives the newest emitter, or null without any; its next is the oldest.
RpPrtStdEmitter *RpPrtStdAtomicGetEmitter(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    return *RPPRTSTDATOMICEXT(atomic);
}

// Replaces the ring pointer only: emitters held before are neither destroyed nor unlinked, and
// stay the caller's concern. A non-null emt must already be part of a closed ring, since the walks
// follow next until they are back at it. Null detaches the ring.
RpAtomic *RpPrtStdAtomicSetEmitter(RpAtomic *atomic, RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    *RPPRTSTDATOMICEXT(atomic) = emt;
    if (emt)
        emt->atomic = atomic;
    return atomic;
}

// The insertion may change which emitter designates the ring, so its result has to be stored back
// in the extension.
RpAtomic *RpPrtStdAtomicAddEmitter(RpAtomic *atomic, RpPrtStdEmitter *emt)
{
    RWAPIFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    RWASSERTRETM(emt, "emt", nullptr);
    *RPPRTSTDATOMICEXT(atomic) = RpPrtStdEmitterAddEmitter(*RPPRTSTDATOMICEXT(atomic), emt);
    emt->atomic = atomic;
    return atomic;
}

RpAtomic *RpPrtStdAtomicForAllEmitter(RpAtomic *atomic, RpPrtStdAtomicCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRETM(atomic, "atomic", nullptr);
    RWASSERTRETM(callback, "callback", nullptr);
    // Success means returning the very emitter passed in; null or a different emitter stops the
    // walk.
    const bool ok = ForEach(*RPPRTSTDATOMICEXT(atomic),
                            [&](RpPrtStdEmitter *emt) { return callback(atomic, emt, data) == emt; });
    return ok ? atomic : nullptr;
}

// The atomic reader sets this from the top byte of its first word and puts it back to 0 when done.
// The global data reader sets it from a whole word.
RwInt32 _rpPrtStdStreamGetVersion(void) { return rpPrtStdGlobals.streamVersion; }

/* ---- Global data ---- */

namespace
{

// Starts at the head, the newest, where ForEach starts at the oldest. It reads next after the
// call, so f must not free or unlink the member.
template <typename T, typename F> void Walk(T *head, F f)
{
    if (!head)
        return;
    T *m = head;
    do
    {
        f(m);
        m = m->next;
    } while (m != head);
}

template <typename T> RwInt32 Count(T *head)
{
    RwInt32 n = 0;
    Walk(head, [&](T *) { n++; });
    return n;
}

/* The count and the members of one registry; FALSE on the first failure. */
template <typename T, typename W> bool WriteAll(RwStream *stream, T *head, W write)
{
    const RwInt32 n = Count(head);
    if (!RwStreamWriteInt32(stream, &n, sizeof(n)))
        return false;
    bool ok = true;
    // Walk cannot be stopped, so the test of ok skips the writes that would follow a failed one.
    Walk(head, [&](T *m) { ok = ok && write(m, stream) != nullptr; });
    return ok;
}

} // namespace

RwStream *RpPrtStdGlobalDataStreamWrite(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(stream, "stream", nullptr);
    const RpPrtStdGlobals &g = rpPrtStdGlobals;
    // The header carries the chunk's length, so RpPrtStdGlobalDataStreamGetSize has to match
    // exactly what is written below.
    if (!_rwStreamWriteVersionedChunkHeader(stream, rwID_PRTSYSTEMDATA,
                                            static_cast<RwUInt32>(RpPrtStdGlobalDataStreamGetSize()),
                                            rpPRTSTDCHUNKVERSION, rpPRTSTDCHUNKBUILD))
        return nullptr;
    const RwInt32 version = rpPRTSTDVERSIONSTAMP;
    // Tables come first and classes after them, so that on reading, the table a class refers to is
    // already registered.
    if (!RwStreamWriteInt32(stream, &version, sizeof(version)) ||
        !WriteAll(stream, g.propTabList, RpPrtStdPropTabStreamWrite) ||
        !WriteAll(stream, g.pClassList, RpPrtStdPClassStreamWrite) ||
        !WriteAll(stream, g.eClassList, RpPrtStdEClassStreamWrite))
        return nullptr;
    return stream;
}

RwInt32 RpPrtStdGlobalDataStreamGetSize(void)
{
    RWAPIFUNCTION();
    const RpPrtStdGlobals &g = rpPrtStdGlobals;
    // The version word and the table count, 4 bytes each.
    RwInt32 size = 8;
    Walk(g.propTabList, [&](RpPrtStdPropTab *t) { size += 12 + RpPrtStdPropTabStreamGetSize(t); });
    // A count word, then 12 bytes of chunk header and 8 of body per class. With no tables, two
    // particle classes and one emitter class the total is 8 + 44 + 24 = 76.
    size += 4 + Count(g.pClassList) * (12 + 8);
    size += 4 + Count(g.eClassList) * (12 + 8);
    return size;
}

// Expects the outer chunk header to have been consumed, as it begins with the version word. A
// failure returns null at once, and members read up to then stay registered.
RwStream *RpPrtStdGlobalDataStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(stream, "stream", nullptr);
    RwInt32 version = 0;
    if (!RwStreamReadInt32(stream, &version, sizeof(version)))
        return nullptr;
    rpPrtStdGlobals.streamVersion = version;
    RpPrtStdGlobals &g = rpPrtStdGlobals;
    // Kinds 0, 1 and 2 are tables, particle classes and emitter classes, the order in which the
    // writer stores them.
    for (int kind = 0; kind < 3; kind++)
    {
        RwInt32 n = 0;
        if (!RwStreamReadInt32(stream, &n, sizeof(n)))
            return nullptr;
        /* Members are written newest first and each read joins as the newest: into an empty
         * registry, the first one read becomes the designated member again, so the registry
         * writes back as it was read. */
        const bool empty = kind == 0 ? !g.propTabList : kind == 1 ? !g.pClassList : !g.eClassList;
        void *first = nullptr;
        for (RwInt32 i = 0; i < n; i++)
        {
            RwUInt32 length = 0;
            if (!RwStreamFindChunk(stream, rwID_PRTSYSTEMDATA, &length, nullptr))
                return nullptr;
            void *member = nullptr;
            // Tables vary in size and get their length passed on. A class body must be exactly 8
            // bytes; any other length leaves member null and ends the read.
            if (kind == 0)
                member = _rpPrtStdPropTabStreamRead(stream, length);
            else if (length == 8)
                member = kind == 1 ? static_cast<void *>(RpPrtStdPClassStreamRead(stream))
                                   : static_cast<void *>(RpPrtStdEClassStreamRead(stream));
            if (!member)
                return nullptr;
            if (!first)
                first = member;
        }
        // Take a ring with C newest, followed by A and B: it is written C, A, B, and after reading
        // B is the newest. Pointing the registry at C again restores the order C, A, B. A registry
        // that already had members keeps its pointer as the reads left it.
        if (empty && first)
        {
            if (kind == 0)
                g.propTabList = static_cast<RpPrtStdPropTab *>(first);
            else if (kind == 1)
                g.pClassList = static_cast<RpPrtStdPClass *>(first);
            else
                g.eClassList = static_cast<RpPrtStdEClass *>(first);
        }
    }
    return stream;
}

void RpPrtStdGlobalDataSetStreamEmbedded(RwBool value) { rpPrtStdGlobals.streamEmbedded = value; }
RwBool RpPrtStdGlobalDataGetStreamEmbedded(void) { return rpPrtStdGlobals.streamEmbedded; }

// Replaces the default that _rpPrtStdGlobalsReset installs. Closing the engine does not restore
// that default, as the teardown leaves the callback alone.
RwBool RpPrtStdSetEClassSetupCallBack(RpPrtStdEClassSetupCallBack emtCB)
{
    RWAPIFUNCTION();
    RWASSERTRETM(emtCB, "emtCB", FALSE);
    rpPrtStdGlobals.eClassSetupCB = emtCB;
    return TRUE;
}
RwBool RpPrtStdGetEClassSetupCallBack(RpPrtStdEClassSetupCallBack *emtCB)
{
    *emtCB = rpPrtStdGlobals.eClassSetupCB;
    return TRUE;
}
RwBool RpPrtStdSetPClassSetupCallBack(RpPrtStdPClassSetupCallBack prtCB)
{
    rpPrtStdGlobals.pClassSetupCB = prtCB;
    return TRUE;
}
RwBool RpPrtStdGetPClassSetupCallBack(RpPrtStdPClassSetupCallBack *prtCB)
{
    *prtCB = rpPrtStdGlobals.pClassSetupCB;
    return TRUE;
}
