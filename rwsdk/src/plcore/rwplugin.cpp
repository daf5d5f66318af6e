// Plug-in registries.
//
// An object of a registered type is its own fields followed by one block per
// plug-in in registration order: a guard word, the plug-in's data padded to a
// multiple of 8, and a closing guard word. The data itself starts on an 8-byte
// boundary (records hold pointers on this 64-bit engine), so the opening guard
// sits in the 4 bytes just before it and padding may precede that guard.
// Entries come from one free list; without free lists the module also keeps
// every registry it touched, since nothing else could find the entries again.
#include <cstring>
#include <limits>

#include "rwcore.h"

namespace
{

RwFreeList *g_RegEntries = nullptr;            // the entry free list ("toolkitRegEntries")
RwInt32 g_RegEntriesPerBlock = 64;
RwInt32 g_RegEntriesBlocksToPrealloc = 1;
// Used only when PlainAllocation() holds. Close walks this array to reach the entries through
// their registries, and each registry appears once however many plug-ins it has.
RwPluginRegistry **g_NonFLRegList = nullptr;   // registries touched in plain mode
RwInt32 g_NonFLRegCount = 0;

const RwUInt32 kGuardWord = rwPLUGINGUARDWORD;

// Adds 7 and clears the low three bits, so 13 becomes 16 and 16 stays 16. Working in 64 bits keeps
// sizes near the 32-bit limit from wrapping before the caller can check them.
RwInt64 RoundUp8(RwInt64 value) { return (value + 7) & ~static_cast<RwInt64>(7); }

// The narrowing cast loses nothing for a registered entry, because _rwPluginRegistryAddPlugin
// refuses a block whose rounded size would push the object past the 32-bit range.
RwInt32 PaddedSize(const RwPluginRegEntry *entry) { return static_cast<RwInt32>(RoundUp8(entry->size)); }

bool PlainAllocation() { return RWSRCGLOBAL(memoryAlloc) == MallocWrapper; }

// The offset is in bytes from the start of the object; memcpy avoids accessing the object's memory
// through an unrelated pointer type.
void WriteGuard(void *object, RwInt32 at) { std::memcpy(static_cast<RwUInt8 *>(object) + at, &kGuardWord, 4); }

bool GuardIntact(const void *object, RwInt32 at)
{
    RwUInt32 word;
    std::memcpy(&word, static_cast<const RwUInt8 *>(object) + at, 4);
    return word == kGuardWord;
}

// Stand in for callbacks passed as null, so the loops over entries can call without testing. The
// constructor must return the object, since null would count as a failed construction. The default
// copy leaves the destination's data as it was.
void *DefaultConstructor(void *object, RwInt32, RwInt32) { return object; }
void *DefaultDestructor(void *object, RwInt32, RwInt32) { return object; }
void *DefaultCopy(void *dstObject, const void *, RwInt32, RwInt32) { return dstObject; }

// Unlinks the entries without freeing them, so the caller must free them itself. The size limit
// and static flag are left as they were.
void ResetRegistry(RwPluginRegistry *reg)
{
    reg->sizeOfStruct = reg->origSizeOfStruct;
    reg->firstRegEntry = nullptr;
    reg->lastRegEntry = nullptr;
}

// Remembers a registry in plain mode; false when the array cannot grow.
bool RememberRegistry(RwPluginRegistry *reg)
{
    for (RwInt32 i = 0; i < g_NonFLRegCount; ++i)
    {
        if (g_NonFLRegList[i] == reg)
            return true;
    }
    if (g_NonFLRegCount != 0)
        RWASSERTM(NULL != g_NonFLRegList, "NULL != toolkitNonFLRegList");
    // The array grows by one slot per new registry. The old array is released only after the new
    // one is filled, so a failed allocation leaves the list usable.
    const size_t bytes = sizeof(RwPluginRegistry *) * static_cast<size_t>(g_NonFLRegCount + 1);
    auto *grown = static_cast<RwPluginRegistry **>(RwMalloc(bytes));
    if (!grown)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return false;
    }
    for (RwInt32 i = 0; i < g_NonFLRegCount; ++i)
        grown[i] = g_NonFLRegList[i];
    grown[g_NonFLRegCount] = reg;
    if (g_NonFLRegList)
        RwFree(g_NonFLRegList);
    g_NonFLRegList = grown;
    ++g_NonFLRegCount;
    return true;
}

// The first entry visited for a registry empties that registry; its later entries find
// firstRegEntry null and are only freed. No list links are followed, so the order in which entries
// are visited does not matter.
void ReleaseEntryCallBack(void *pMem, void *)
{
    auto *entry = static_cast<RwPluginRegEntry *>(pMem);
    RwPluginRegistry *owner = entry->parentRegistry;
    if (owner && owner->firstRegEntry)
        ResetRegistry(owner);
    RwFreeListFree(g_RegEntries, entry);
}

} // namespace

// A linear search in registration order. The registry is not checked here, so callers must pass a
// non-null one.
RwPluginRegEntry *_rwPluginRegistryFindEntry(const RwPluginRegistry *reg, RwUInt32 pluginID)
{
    for (RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        if (entry->pluginID == pluginID)
            return entry;
    }
    return nullptr;
}

// The values are only stored here and are used at the next _rwPluginRegistryOpen; a free list that
// already exists keeps its layout.
void PluginRegistryFreeListParamsSet(RwInt32 entriesPerBlock, RwInt32 blocksToPreallocate)
{
    g_RegEntriesPerBlock = entriesPerBlock;
    g_RegEntriesBlocksToPrealloc = blocksToPreallocate;
}

RwBool _rwPluginRegistryOpen(void)
{
    RWFUNCTION();
    g_RegEntries = RwFreeListCreateAndPreallocateSpace(static_cast<RwInt32>(sizeof(RwPluginRegEntry)),
                                                      g_RegEntriesPerBlock, 4, g_RegEntriesBlocksToPrealloc,
                                                      nullptr);
    if (!g_RegEntries)
        return FALSE;
    g_NonFLRegCount = 0;
    RWASSERTM(NULL == g_NonFLRegList, "NULL == toolkitNonFLRegList");
    return TRUE;
}

// Entries must go back before the free list is destroyed, and the registries must be emptied
// because they are static and would otherwise keep pointers to released entries.
RwBool _rwPluginRegistryClose(void)
{
    RWFUNCTION();
    if (g_RegEntries)
        RwFreeListForAllUsed(g_RegEntries, ReleaseEntryCallBack, nullptr);
    if (RwEngineInstance && PlainAllocation())
    {
        for (RwInt32 i = 0; i < g_NonFLRegCount; ++i)
        {
            RwPluginRegistry *reg = g_NonFLRegList[i];
            RwPluginRegEntry *entry = reg->firstRegEntry;
            while (entry)
            {
                // The link is read before the entry is freed, as its memory may not be used
                // afterwards.
                RwPluginRegEntry *next = entry->nextRegEntry;
                RwFreeListFree(g_RegEntries, entry);
                entry = next;
            }
            ResetRegistry(reg);
        }
    }
    if (g_NonFLRegList)
        RwFree(g_NonFLRegList);
    g_NonFLRegList = nullptr;
    g_NonFLRegCount = 0;
    if (g_RegEntries)
        RwFreeListDestroy(g_RegEntries);
    g_RegEntries = nullptr;
    return TRUE;
}

RwInt32 _rwPluginRegistryAddPlugin(RwPluginRegistry *reg, RwInt32 size, RwUInt32 pluginID,
                                   RwPluginObjectConstructor constructCB, RwPluginObjectDestructor destructCB,
                                   RwPluginObjectCopy copyCB)
{
    RWFUNCTION();
    RWASSERTRET(reg, -1);
    RWASSERTRETM(g_RegEntries, "toolkitRegEntries", -1);
    RWASSERTRET(size >= 0, -1);
    if (_rwGetNumEngineInstances() != 0)
    {
        RWASSERT(_rwGetNumEngineInstances() == 0);
        RWERROR(E_RW_PLUGININIT);
        return -1;
    }
    // Done before the entry exists, so no entry can be linked into a registry that close could not
    // find. If registration fails later, the remembered registry is harmless: an empty one is
    // simply reset.
    if (PlainAllocation() && !RememberRegistry(reg))
        return -1;

    // A repeated id changes nothing: the new size and callbacks are ignored and the first
    // registration stays in force.
    if (RwPluginRegEntry *existing = _rwPluginRegistryFindEntry(reg, pluginID))
    {
        RWMESSAGE("Plugin ,Vendor ID = 0x%02x, Object ID = 0x%02x, already registered.\n", pluginID >> 8,
                  pluginID & 0xFF);
        RWERROR(E_RW_PLUGININIT);
        return existing->offset;
    }

    // The 4 added bytes leave room for the opening guard. With a 24-byte base and a 12-byte
    // plug-in, the data starts at 32, its guard sits at 28, the closing guard at 48, and the
    // object grows to 52. A following plug-in then starts at 56 with its guard at 52, directly
    // after the previous closing guard.
    const RwInt64 offset = RoundUp8(static_cast<RwInt64>(reg->sizeOfStruct) + 4);
    const RwInt64 newSize = offset + RoundUp8(size) + 4;
    if (newSize > std::numeric_limits<RwInt32>::max())
        return -1;
    if (reg->maxSizeOfStruct > 0 && newSize > reg->maxSizeOfStruct)
        return -1;

    auto *entry = static_cast<RwPluginRegEntry *>(RwFreeListAlloc(g_RegEntries));
    if (!entry)
        return -1;
    RWASSERTM(RWFREELISTALIGNED(entry, g_RegEntries), "RWFREELISTALIGNED(entry, toolkitRegEntries)");

    entry->offset = static_cast<RwInt32>(offset);
    entry->size = size;
    entry->pluginID = pluginID;
    entry->readCB = nullptr;
    entry->writeCB = nullptr;
    entry->getSizeCB = nullptr;
    entry->alwaysCB = nullptr;
    entry->rightsCB = nullptr;
    entry->constructCB = constructCB ? constructCB : DefaultConstructor;
    entry->destructCB = destructCB ? destructCB : DefaultDestructor;
    entry->copyCB = copyCB ? copyCB : DefaultCopy;
    entry->nextRegEntry = nullptr;
    entry->prevRegEntry = reg->lastRegEntry;
    entry->parentRegistry = reg;

    // The registry is changed only after every check and the allocation have succeeded, so a
    // failed call leaves its size and list untouched.
    reg->sizeOfStruct = static_cast<RwInt32>(newSize);
    if (reg->lastRegEntry)
        reg->lastRegEntry->nextRegEntry = entry;
    else
        reg->firstRegEntry = entry;
    reg->lastRegEntry = entry;
    return entry->offset;
}

// The result -1 cannot be mistaken for an offset, since data starts at 8 or later even for an
// empty base.
RwInt32 _rwPluginRegistryGetPluginOffset(const RwPluginRegistry *reg, RwUInt32 pluginID)
{
    RWFUNCTION();
    RWASSERTRET(reg, -1);
    const RwPluginRegEntry *entry = _rwPluginRegistryFindEntry(reg, pluginID);
    return entry ? entry->offset : -1;
}

// The reserve has to cover guards and padding too. For a 24-byte base, a first call with 40 sets
// the limit to 64: a 12-byte plug-in ends at 52 and fits, but a further 4-byte one would end at 68
// and is refused.
RwBool _rwPluginRegistrySetStaticPluginsSize(RwPluginRegistry *reg, RwInt32 size)
{
    RWFUNCTION();
    RWASSERTRET(reg, FALSE);
    RWASSERT(size >= 0);
    if (reg->sizeOfStruct != reg->origSizeOfStruct)
        return FALSE;
    if (reg->maxSizeOfStruct <= 0 || size < reg->maxSizeOfStruct)
        reg->maxSizeOfStruct = reg->sizeOfStruct + size;
    reg->staticAlloc = TRUE;
    return TRUE;
}

RwBool _rwPluginRegistryValidateObject(const RwPluginRegistry *reg, const void *object)
{
    RWFUNCTION();
    RWASSERTRET(reg, FALSE);
    RWASSERTRET(object, FALSE);
    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        // The closing guard follows the padded size, not the requested one, matching where
        // _rwPluginRegistryInitObject writes it.
        if (!GuardIntact(object, entry->offset - 4) || !GuardIntact(object, entry->offset + PaddedSize(entry)))
            return FALSE;
    }
    return TRUE;
}

const RwPluginRegistry *_rwPluginRegistryInitObject(const RwPluginRegistry *reg, void *object)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    RWASSERTRET(object, nullptr);
    // All guards are placed before any constructor runs. Were they written block by block, a
    // constructor that overran into the next block would have its damage overwritten and go
    // unnoticed.
    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        WriteGuard(object, entry->offset - 4);
        WriteGuard(object, entry->offset + PaddedSize(entry));
    }
    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        if (!entry->constructCB(object, entry->offset, entry->size))
        {
            // Starts at the entry before the failing one, so a failed constructor must clean up
            // after itself. If the third of three fails, the second is destroyed, then the first.
            for (const RwPluginRegEntry *undo = entry->prevRegEntry; undo; undo = undo->prevRegEntry)
                undo->destructCB(object, undo->offset, undo->size);
            return nullptr;
        }
    }
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory has become corrupt during construction");
    return reg;
}

const RwPluginRegistry *_rwPluginRegistryDeInitObject(const RwPluginRegistry *reg, void *object)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    RWASSERTRET(object, nullptr);
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt at destruction");
    // Runs backwards through the list, so a plug-in is torn down while those registered before it
    // are still intact.
    for (const RwPluginRegEntry *entry = reg->lastRegEntry; entry; entry = entry->prevRegEntry)
    {
        RwPluginObjectDestructor destructCB = entry->destructCB;
        RwInt32 offsetInObject = entry->offset;
        RwInt32 sizeInObject = entry->size;
        RWASSERT(destructCB);
        RWASSERT(offsetInObject>=0);
        RWASSERT(sizeInObject>=0);
        if (destructCB)
            destructCB(object, offsetInObject, sizeInObject);
    }
    return reg;
}

// Both objects must already have been through _rwPluginRegistryInitObject, because guards are
// checked here but not written. Damage is only reported; the copy goes on and still returns the
// registry.
const RwPluginRegistry *_rwPluginRegistryCopyObject(const RwPluginRegistry *reg, void *dstObject,
                                                    const void *srcObject)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    RWASSERTRET(dstObject, nullptr);
    RWASSERTRET(srcObject, nullptr);
    if (!_rwPluginRegistryValidateObject(reg, srcObject))
        RWMESSAGE("Source object plugin memory is corrupt at copy");
    if (!_rwPluginRegistryValidateObject(reg, dstObject))
        RWMESSAGE("Destination object plugin memory is corrupt at copy");
    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
        entry->copyCB(dstObject, srcObject, entry->offset, entry->size);
    if (!_rwPluginRegistryValidateObject(reg, srcObject))
        RWMESSAGE("Source object plugin memory has become corrupt during copy");
    if (!_rwPluginRegistryValidateObject(reg, dstObject))
        RWMESSAGE("Destination object plugin memory has become corrupt during copy");
    return reg;
}
