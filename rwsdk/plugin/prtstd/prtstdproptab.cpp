/* Property tables: shared layouts of emitter and particle records, kept in
 * the table registry and stored as chunks 0x25.
 *
 * A table and its four arrays are one block. Tables are found again by
 * their properties (order does not matter) and by their id, a hash of the
 * count and the ids. Stored emitter tables carry the 32-bit sizes of the
 * records that hold pointers; the reader turns them into native sizes, after
 * widening the standard emitter of data older than version 3 (168 -> 172),
 * and the writer turns them back. */
#include <cstring>

#include "prtstdprv.h"

namespace
{

// Aligned size of the first property by which the stream reader recognises a table it must not
// widen. Any other first size lets the old-data step run.
constexpr RwInt32 kParticleStdSize = 16;
/* Emitter and particle records are a few hundred bytes. A stored table that lays out
 * more is damaged: every emitter and every particle of a batch would reserve it. */
constexpr RwInt64 kMaxStoredRecordSize = 0x10000;

// The ids enter only as a sum, so their order does not change the result, and different sets with
// the same count and sum share one id. With 3 properties whose ids add up to 100, the count gives
// 4 << 4 = 64, the shifted sum gives 102400, and the id is 102464.
RwInt32 TableId(RwInt32 numProp, RwInt32 sum)
{
    // Shifting left as unsigned drops the high bits without signed overflow.
    const RwUInt32 s = static_cast<RwUInt32>(sum);
    const RwUInt32 high = static_cast<RwUInt32>(sum >> 10); /* sign-propagating */
    return static_cast<RwInt32>(((static_cast<RwUInt32>(numProp + 1) << 4) & 0xFFFFu) | high | (s << 10));
}

// Rounds up to a multiple of four, so 10 becomes 12 and 16 stays 16. The addition is unsigned so
// that it cannot overflow as a signed one.
RwInt32 Align4(RwInt32 size) { return static_cast<RwInt32>((static_cast<RwUInt32>(size) + 3u) & ~3u); }

// Offsets are running sums of the strides. Strides 16 and 12 give 0, 16, 28, and the extra last
// entry is the size of the whole record. The sums are int32, so the total has to be checked before
// this runs.
void Layout(RpPrtStdPropTab *propTab)
{
    propTab->propOffset[0] = 0;
    for (RwInt32 i = 0; i < propTab->numProp; i++)
        propTab->propOffset[i + 1] = propTab->propOffset[i] + propTab->propStride[i];
}

/* Stored emitter tables start with the 32-bit header size. */
bool StoredEmitterTable(RwInt32 numProp, const RwInt32 *ids, const RwInt32 *sizes)
{
    return numProp > 0 && ids[0] == rpPRTSTDPROPERTYCODEEMITTER && sizes[0] == rpPRTSTDSTOREDEMITTERSIZE;
}
// Counterpart of StoredEmitterTable for tables in memory: the emitter header must come first and
// have its native size before the writer converts anything.
bool NativeEmitterTable(const RpPrtStdPropTab *propTab)
{
    return propTab->numProp > 0 && propTab->propID[0] == rpPRTSTDPROPERTYCODEEMITTER &&
           propTab->propSize[0] == static_cast<RwInt32>(sizeof(RpPrtStdEmitter));
}

} // namespace

// Both id and size must match before a size is replaced. Every other pair comes back unchanged, so
// the reader can pass each property of an emitter table through here.
RwInt32 _rpPrtStdEmitterSizeToNative(RwInt32 propID, RwInt32 size)
{
    if (propID == rpPRTSTDPROPERTYCODEEMITTER && size == rpPRTSTDSTOREDEMITTERSIZE)
        return static_cast<RwInt32>(sizeof(RpPrtStdEmitter));
    if (propID == rpPRTSTDPROPERTYCODEEMITTERSTANDARD && size == rpPRTSTDSTOREDEMITTERSTDSIZE)
        return static_cast<RwInt32>(sizeof(RpPrtStdEmitterStd));
    if (propID == rpPRTSTDPROPERTYCODEEMITTERPTANK && size == rpPRTSTDSTOREDEMITTERPTANKSIZE)
        return static_cast<RwInt32>(sizeof(RpPrtStdEmitterPTank));
    return size;
}

// Exact inverse of _rpPrtStdEmitterSizeToNative for the same three properties. A size that is not
// the native one is written as it is.
RwInt32 _rpPrtStdEmitterSizeToStored(RwInt32 propID, RwInt32 size)
{
    if (propID == rpPRTSTDPROPERTYCODEEMITTER && size == static_cast<RwInt32>(sizeof(RpPrtStdEmitter)))
        return rpPRTSTDSTOREDEMITTERSIZE;
    if (propID == rpPRTSTDPROPERTYCODEEMITTERSTANDARD && size == static_cast<RwInt32>(sizeof(RpPrtStdEmitterStd)))
        return rpPRTSTDSTOREDEMITTERSTDSIZE;
    if (propID == rpPRTSTDPROPERTYCODEEMITTERPTANK && size == static_cast<RwInt32>(sizeof(RpPrtStdEmitterPTank)))
        return rpPRTSTDSTOREDEMITTERPTANKSIZE;
    return size;
}

// Grows a reusable buffer to at least the given number of bytes and never shrinks it. Growing may
// move the buffer, so pointers taken from it earlier must be fetched again after a call.
RwBool _rpPrtStdScratchReserve(RwInt32 **scratch, RwInt32 *capacity, size_t bytes)
{
    RWFUNCTION();
    if (bytes <= static_cast<size_t>(*capacity))
        return TRUE;
    // The capacity is kept as an int32, so a larger request could not be recorded.
    if (bytes > 0x7FFFFFFFu)
        return FALSE;
    void *grown = RwRealloc(*scratch, bytes);
    if (!grown)
    {
        // The old buffer and its capacity are still in place here, because both are updated only
        // after the reallocation has succeeded.
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return FALSE;
    }
    *scratch = static_cast<RwInt32 *>(grown);
    *capacity = static_cast<RwInt32>(bytes);
    return TRUE;
}

/* ---- Creating and finding ---- */

RwBool _rpPrtStdPropTabCompareProp(RpPrtStdPropTab *propTab, RwInt32 numProp, const RwInt32 *propID,
                                   const RwInt32 *propStride)
{
    if (propTab->numProp != numProp)
        return TRUE;
    for (RwInt32 i = 0; i < numProp; i++)
    {
        // Each id is searched for in the whole table instead of at the same position, so ids 1, 2
        // with strides 16, 12 match a table holding 2, 1 with strides 12, 16.
        RwInt32 j = 0;
        while (j < propTab->numProp && propTab->propID[j] != propID[i])
            j++;
        if (j == propTab->numProp || propTab->propStride[j] != propStride[i])
            return FALSE;
    }
    return TRUE;
}

// Returns the table without taking a reference. A caller that keeps it has to count itself, as
// RpPrtStdPropTabCreate does.
RpPrtStdPropTab *RpPrtStdPropTabGetByProperties(RwInt32 numProp, const RwInt32 *propID, const RwInt32 *propStride)
{
    RWAPIFUNCTION();
    RWASSERTRETM(numProp > 0, "numProp > 0", nullptr);
    RWASSERTRETM(propID, "propID", nullptr);
    RWASSERTRETM(propStride, "propStride", nullptr);
    RpPrtStdPropTab *head = rpPrtStdGlobals.propTabList;
    if (!head)
        return nullptr;
    RpPrtStdPropTab *t = head;
    // The registry is a ring without a null end, so the walk tests for the head after each step.
    // Testing first would skip every table.
    do
    {
        if (t->numProp == numProp && _rpPrtStdPropTabCompareProp(t, numProp, propID, propStride))
            return t;
        t = t->next;
    } while (t != head);
    return nullptr;
}

// Returns a table holding one reference for the caller, either a new one or a registered one with
// the same properties. The input arrays are copied, so they may be temporary, like the reader's
// scratch buffer.
RpPrtStdPropTab *RpPrtStdPropTabCreate(RwInt32 numProp, const RwInt32 *propID, const RwInt32 *propStride)
{
    RWAPIFUNCTION();
    RWASSERTRETM(numProp > 0, "numProp > 0", nullptr);
    RWASSERTRETM(propID, "propID", nullptr);
    RWASSERTRETM(propStride, "propStride", nullptr);
    for (RwInt32 i = 0; i < numProp; i++)
        RWASSERTRETM(propStride[i] > 0, "(*propStride) > 0", nullptr);
    // This buffer is separate from the reader's, which holds the ids and sizes passed in during a
    // stream read. Sharing one buffer would overwrite them while they are still needed.
    if (!_rpPrtStdScratchReserve(&rpPrtStdGlobals.propTabScratch, &rpPrtStdGlobals.propTabScratchSize,
                                 sizeof(RwInt32) * static_cast<size_t>(numProp)))
        return nullptr;
    RwInt32 *aligned = rpPrtStdGlobals.propTabScratch;
    RwUInt32 sum = 0;
    // Summed in 64 bits so that the limit check below sees the real total instead of a wrapped
    // one.
    RwInt64 total = 0;
    for (RwInt32 i = 0; i < numProp; i++)
    {
        aligned[i] = Align4(propStride[i]);
        total += aligned[i];
        sum += static_cast<RwUInt32>(propID[i]);
    }
    /* Records are sized with int32 offsets. */
    if (total > 0x7FFFFFFF)
    {
        RWMESSAGE("RpPrtStdPropTabCreate: record of %d properties too large", numProp);
        return nullptr;
    }
    if (RpPrtStdPropTab *found = RpPrtStdPropTabGetByProperties(numProp, propID, propStride))
    {
        // Sharing hands out another reference, so each successful create needs its own
        // RpPrtStdPropTabDestroy.
        found->refCount++;
        return found;
    }
    const size_t n = static_cast<size_t>(numProp);
    // Ids, strides and sizes take n entries each and the offsets n + 1, which makes 4n + 1. With 3
    // properties that is 13 integers: ids from 0, offsets from 3, strides from 7 and sizes from
    // 10.
    const size_t bytes = sizeof(RpPrtStdPropTab) + sizeof(RwInt32) * (4 * n + 1);
    auto *propTab = static_cast<RpPrtStdPropTab *>(RwMalloc(bytes));
    if (!propTab)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return nullptr;
    }
    propTab->allocation = propTab;
    propTab->refCount = 1;
    propTab->numProp = numProp;
    propTab->propID = reinterpret_cast<RwInt32 *>(propTab + 1);
    propTab->propOffset = propTab->propID + n;
    propTab->propStride = propTab->propOffset + n + 1;
    propTab->propSize = propTab->propStride + n;
    for (size_t i = 0; i < n; i++)
    {
        propTab->propID[i] = propID[i];
        // The stride is the aligned distance to the next property, while propSize keeps the size
        // as given. For a size of 10 they are 12 and 10, and the writer stores the 10.
        propTab->propStride[i] = aligned[i];
        propTab->propSize[i] = propStride[i];
    }
    Layout(propTab);
    propTab->id = TableId(numProp, static_cast<RwInt32>(sum));
    // Registered last, when all fields are filled in, so that a lookup cannot meet a half-built
    // table.
    _rpPrtStdRingAdd(&rpPrtStdGlobals.propTabList, propTab);
    return propTab;
}

// Drops one reference. Only the last one takes the table out of the registry and frees it.
RwBool RpPrtStdPropTabDestroy(RpPrtStdPropTab *propTab)
{
    RWAPIFUNCTION();
    RWASSERTRETM(propTab, "propTab", FALSE);
    RWASSERTRETM(propTab->refCount > 0, "propTab->refCount > 0", FALSE);
    if (--propTab->refCount > 0)
        return TRUE;
    // The ring and the cached pointers let go of the table before its memory is released,
    // otherwise later lookups would follow a dangling pointer.
    _rpPrtStdRingRemove(&rpPrtStdGlobals.propTabList, propTab);
    if (rpPrtStdGlobals.cachedPrtPropTab == propTab)
        rpPrtStdGlobals.cachedPrtPropTab = nullptr;
    else if (rpPrtStdGlobals.cachedEmtPropTab == propTab)
        rpPrtStdGlobals.cachedEmtPropTab = nullptr;
    // The callback runs while the block is still allocated, so it can read the table's arrays, but
    // the table can no longer be found through the registry.
    if (rpPrtStdGlobals.propTabDtorCB)
        rpPrtStdGlobals.propTabDtorCB(propTab);
    // The arrays lie in the same block as the table, so this one call releases them too.
    RwFree(propTab->allocation);
    return TRUE;
}

/* ---- Queries ---- */

RpPrtStdPropTab *RpPrtStdPropTabGetProperties(RpPrtStdPropTab *propTab, RwInt32 *numProp, RwInt32 **propID,
                                              RwInt32 **propOffset, RwInt32 **propStride)
{
    // Each output pointer may be null if the caller does not need it. The arrays returned belong
    // to the table and are valid only as long as it lives.
    RWAPIFUNCTION();
    RWASSERTRETM(propTab, "propTab", nullptr);
    if (numProp)
        *numProp = propTab->numProp;
    if (propID)
        *propID = propTab->propID;
    if (propOffset)
        *propOffset = propTab->propOffset;
    if (propStride)
        *propStride = propTab->propStride;
    return propTab;
}

// Linear search that returns the first match, or -1 if the table lacks the property.
RwInt32 RpPrtStdPropTabGetPropIndex(RpPrtStdPropTab *propTab, RwInt32 propID)
{
    RWAPIFUNCTION();
    RWASSERTRETM(propTab, "propTab", -1);
    for (RwInt32 i = 0; i < propTab->numProp; i++)
        if (propTab->propID[i] == propID)
            return i;
    return -1;
}

RwInt32 RpPrtStdPropTabGetPropOffset(RpPrtStdPropTab *propTab, RwInt32 propID)
{
    RWAPIFUNCTION();
    const RwInt32 index = RpPrtStdPropTabGetPropIndex(propTab, propID);
    // A missing property is passed on as -1, because 0 is a valid offset: that of the first
    // property.
    return index < 0 ? -1 : propTab->propOffset[index];
}

// Searches by id alone and takes no reference. If several tables carry the same id, the first one
// met from the head of the ring is returned.
RpPrtStdPropTab *RpPrtStdPropTabGet(RwInt32 id)
{
    RWAPIFUNCTION();
    RpPrtStdPropTab *head = rpPrtStdGlobals.propTabList;
    if (!head)
        return nullptr;
    RpPrtStdPropTab *t = head;
    do
    {
        if (t->id == id)
            return t;
        t = t->next;
    } while (t != head);
    return nullptr;
}

/* ---- Streams ---- */

RpPrtStdPropTab *_rpPrtStdPropTabStreamRead(RwStream *stream, RwInt64 length)
{
    // Reads the chunk's contents, not its header: id, count, all ids, then all sizes. A negative
    // length means it is unknown and skips the length check. On failure the stream stays where
    // reading stopped.
    RWFUNCTION();
    RWASSERTRETM(stream, "stream", nullptr);
    RwInt32 head[2];
    if (!RwStreamReadInt32(stream, head, sizeof(head)))
        return nullptr;
    const RwInt32 id = head[0];
    const RwInt32 numProp = head[1];
    // The upper bound keeps the scratch request within int32: 8 bytes for each of 0x0FFFFFFF
    // properties is 0x7FFFFFF8. A known length must fit the count exactly, so 3 properties need 32
    // bytes.
    if (numProp <= 0 || numProp > 0x0FFFFFFF || (length >= 0 && 8 + 8 * static_cast<RwInt64>(numProp) != length))
    {
        RWMESSAGE("RpPrtStdPropTabStreamRead: bad property count %d", numProp);
        return nullptr;
    }
    const size_t n = static_cast<size_t>(numProp);
    if (!_rpPrtStdScratchReserve(&rpPrtStdGlobals.readScratch, &rpPrtStdGlobals.readScratchSize,
                                 2 * sizeof(RwInt32) * n))
        return nullptr;
    RwInt32 *ids = rpPrtStdGlobals.readScratch;
    RwInt32 *sizes = ids + n;
    if (!RwStreamReadInt32(stream, ids, static_cast<RwUInt32>(sizeof(RwInt32) * n)) ||
        !RwStreamReadInt32(stream, sizes, static_cast<RwUInt32>(sizeof(RwInt32) * n)))
        return nullptr;
    /* Widen old data on the pairs read, never on a table others already use. */
    if (rpPrtStdGlobals.streamVersion < rpPRTSTDVERSIONSTAMP && Align4(sizes[0]) != kParticleStdSize)
        for (size_t i = 1; i < n; i++)
            if (ids[i] == rpPRTSTDPROPERTYCODEEMITTERSTANDARD && sizes[i] > 0 && sizes[i] < 0x7FFFFFF0)
                sizes[i] += 4;
    // This has to follow the widening, since the conversion recognises the standard emitter only
    // by its current stored size. The table is tested once, before the loop replaces sizes[0], on
    // which the test depends.
    if (StoredEmitterTable(numProp, ids, sizes))
        for (size_t i = 0; i < n; i++)
            sizes[i] = _rpPrtStdEmitterSizeToNative(ids[i], sizes[i]);
    RwInt64 recordSize = 0;
    for (size_t i = 0; i < n; i++)
    {
        // The upper limit leaves room for Align4 to round up without leaving the int32 range.
        if (sizes[i] <= 0 || sizes[i] > 0x7FFFFFF0)
        {
            RWMESSAGE("RpPrtStdPropTabStreamRead: bad size %d of property %d", sizes[i], ids[i]);
            return nullptr;
        }
        recordSize += Align4(sizes[i]);
    }
    if (recordSize > kMaxStoredRecordSize)
    {
        RWMESSAGE("RpPrtStdPropTabStreamRead: record of %lld bytes is too large", static_cast<long long>(recordSize));
        return nullptr;
    }
    RpPrtStdPropTab *propTab = RpPrtStdPropTabCreate(numProp, ids, sizes);
    if (!propTab)
        return nullptr;
    // The stored id replaces the computed one, so RpPrtStdPropTabGet finds the table under the id
    // from the stream.
    propTab->id = id;
    // Runs after every successful read, also when RpPrtStdPropTabCreate returned a table that was
    // already registered.
    if (rpPrtStdGlobals.propTabPostReadCB)
        rpPrtStdGlobals.propTabPostReadCB(propTab);
    return propTab;
}

RpPrtStdPropTab *RpPrtStdPropTabStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    return _rpPrtStdPropTabStreamRead(stream, -1);
}

RpPrtStdPropTab *RpPrtStdPropTabStreamWrite(RpPrtStdPropTab *propTab, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRETM(propTab, "propTab", nullptr);
    RWASSERTRETM(stream, "stream", nullptr);
    // The header carries the size of the contents only, so this value must agree with what is
    // written below.
    const RwInt32 size = RpPrtStdPropTabStreamGetSize(propTab);
    if (!_rwStreamWriteVersionedChunkHeader(stream, rwID_PRTSYSTEMDATA, static_cast<RwUInt32>(size),
                                            rpPRTSTDCHUNKVERSION, rpPRTSTDCHUNKBUILD))
        return nullptr;
    const RwInt32 head[2] = {propTab->id, propTab->numProp};
    if (!RwStreamWriteInt32(stream, head, sizeof(head)))
        return nullptr;
    const bool emitter = NativeEmitterTable(propTab);
    for (RwInt32 i = 0; i < propTab->numProp; i++)
        if (!RwStreamWriteInt32(stream, &propTab->propID[i], sizeof(RwInt32)))
            return nullptr;
    for (RwInt32 i = 0; i < propTab->numProp; i++)
    {
        // The size is converted into a local value, so the table in memory keeps its native sizes
        // and stays usable after writing.
        const RwInt32 stored =
            emitter ? _rpPrtStdEmitterSizeToStored(propTab->propID[i], propTab->propSize[i]) : propTab->propSize[i];
        if (!RwStreamWriteInt32(stream, &stored, sizeof(RwInt32)))
            return nullptr;
    }
    return propTab;
}

RwInt32 RpPrtStdPropTabStreamGetSize(RpPrtStdPropTab *propTab)
{
    RWAPIFUNCTION();
    RWASSERTRETM(propTab, "propTab", 0);
    // Eight bytes for id and count plus eight for the id and size of each property, so 3
    // properties take 32. The chunk header is not included.
    return propTab->numProp <= 0 ? 8 : 8 + 8 * propTab->numProp;
}

/* ---- Callbacks ---- */

RwBool _rpPrtStdSetPropTabPostReadCBack(RpPrtStdPropTabCallBack cb)
{
    // There is a single slot, so a new callback replaces the previous one. Null switches it off,
    // as the reader tests it before calling.
    rpPrtStdGlobals.propTabPostReadCB = cb;
    return TRUE;
}
RwBool _rpPrtStdGetPropTabPostReadCBack(RpPrtStdPropTabCallBack *cb)
{
    *cb = rpPrtStdGlobals.propTabPostReadCB;
    return TRUE;
}
RwBool _rpPrtStdSetPropTabDtorCBack(RpPrtStdPropTabCallBack cb)
{
    // Also a single slot that null clears. RpPrtStdPropTabDestroy calls it only when the last
    // reference goes, not on each release.
    rpPrtStdGlobals.propTabDtorCB = cb;
    return TRUE;
}
RwBool _rpPrtStdGetPropTabDtorCBack(RpPrtStdPropTabCallBack *cb)
{
    *cb = rpPrtStdGlobals.propTabDtorCB;
    return TRUE;
}
