// The resources module: the arena of rebuildable rendering data, its two
// recency lists and least-recently-used eviction, over the resource heap.
//
// Entries used since the last purge sit in the current list, the others in
// the older list, each most recent first; a purge moves the current list in
// front of the older one. Eviction takes the older list's last entry first,
// then (thrashing) the current list's. Without an arena (size 0 or a failed
// resize) entries come from the memory functions, stay out of both lists
// (a null prev link) and are never evicted.
#include "rwcore.h"
#include "rwmodules.h"
#include "rwresheap.h"

namespace
{

// The resources module's data in the instance block.
struct rwResourcesGlobals
{
    RwUInt32 arenaSize;         // bytes; 0: no arena
    RwUInt32 currentSize;       // bytes of entry data in the arena
    RwUInt32 reuseSize;         // bytes of entries used since the last purge and then evicted
    RwResHeap *heap;            // arena memory (the heap record starts it), or null
    RwLinkList entriesA;
    RwLinkList entriesB;
    RwLinkList *usedEntries;    // the older list: not used since the last purge
    RwLinkList *currentEntries; // used since the last purge
};

RwModuleInfo resourcesModule;

rwResourcesGlobals *ResGlobals(void) { return RWMODULEGLOBAL(rwResourcesGlobals, resourcesModule); }

RwResEntry *EntryOf(RwLLLink *link) { return rwLLLinkGetData(link, RwResEntry, link); }

// Makes an arena of size bytes; false (error recorded) when it cannot be had.
bool ArenaCreate(rwResourcesGlobals *globals, RwUInt32 size)
{
    void *memory = RwMalloc(size);
    if (!memory)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(size));
        return false;
    }
    if (!_rwResHeapInit(memory, size))
    {
        RwFree(memory);
        RWERROR(E_RW_INSUFFICIENTRESOURCES, 0);
        return false;
    }
    globals->heap = static_cast<RwResHeap *>(memory);
    return true;
}

void ArenaDestroy(rwResourcesGlobals *globals)
{
    if (globals->heap)
    {
        _rwResHeapClose(globals->heap);
        RwFree(globals->heap);
        globals->heap = nullptr;
    }
}

void FreeAllOf(RwLinkList *list)
{
    while (!rwLinkListEmpty(list))
        RwResourcesFreeResEntry(EntryOf(rwLinkListGetFirstLLLink(list)));
}

// An entry made with the memory functions when there is no arena.
RwResEntry *AllocateOutsideArena(RwInt32 size)
{
    size_t bytes = sizeof(RwResEntry) + static_cast<size_t>(size);
    auto *entry = static_cast<RwResEntry *>(RwMalloc(bytes));
    if (!entry)
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes > 0x7FFFFFFF ? 0x7FFFFFFF : bytes));
    else
        rwLLLinkInitialize(&entry->link);
    return entry;
}

// Heap room for an entry, evicting the least recently used entries; null when none is left.
RwResEntry *AllocateInArena(rwResourcesGlobals *globals, RwInt32 size)
{
    size_t bytes = sizeof(RwResEntry) + static_cast<size_t>(size);
    for (;;)
    {
        void *memory = _rwResHeapAlloc(globals->heap, bytes);
        if (memory)
        {
            auto *entry = static_cast<RwResEntry *>(memory);
            rwLinkListAddLLLink(globals->currentEntries, &entry->link);
            globals->currentSize += static_cast<RwUInt32>(size);
            return entry;
        }
        if (!rwLinkListEmpty(globals->usedEntries))
        {
            RwResourcesFreeResEntry(EntryOf(rwLinkListGetLastLLLink(globals->usedEntries)));
        }
        else if (!rwLinkListEmpty(globals->currentEntries))
        {
            RwResEntry *victim = EntryOf(rwLinkListGetLastLLLink(globals->currentEntries));
            globals->reuseSize += static_cast<RwUInt32>(victim->size);
            RwResourcesFreeResEntry(victim);
            RWMESSAGE("Resource Arena memory thrashing.");
        }
        else
        {
            RWMESSAGE("Resource Arena memory exhausion.");
            return nullptr;
        }
    }
}

}  // namespace

extern const RwInt32 _rwResourcesModuleDataSize = sizeof(rwResourcesGlobals);

void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    resourcesModule.globalsOffset = offset;
    rwResourcesGlobals *globals = RWPLUGINOFFSET(rwResourcesGlobals, instance, offset);
    RwUInt32 arenaSize = static_cast<RwGlobals *>(instance)->resArenaInitSize;
    RWMESSAGE("%d bytes allocated for resources arena.", static_cast<RwInt32>(arenaSize));

    globals->heap = nullptr;
    if (arenaSize > 0 && !ArenaCreate(globals, arenaSize))
        return nullptr;
    rwLinkListInitialize(&globals->entriesA);
    rwLinkListInitialize(&globals->entriesB);
    globals->usedEntries = &globals->entriesB;
    globals->currentEntries = &globals->entriesA;
    globals->arenaSize = arenaSize;
    globals->currentSize = 0;
    globals->reuseSize = 0;
    resourcesModule.numInstances++;
    return instance;
}

void *_rwResourcesClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RwResourcesEmptyArena();
    ArenaDestroy(RWPLUGINOFFSET(rwResourcesGlobals, instance, offset));
    resourcesModule.numInstances--;
    return instance;
}

RwResEntry *RwResourcesAllocateResEntry(void *owner, RwResEntry **ownerRef, RwInt32 size,
                                        RwResEntryDestroyNotify destroyNotify)
{
    RWAPIFUNCTION();
    RWASSERTRET(resourcesModule.numInstances, nullptr);
    RWASSERT(owner);
    RWASSERTRET(size >= 0, nullptr);
    rwResourcesGlobals *globals = ResGlobals();

    RwResEntry *entry = globals->heap ? AllocateInArena(globals, size) : AllocateOutsideArena(size);
    if (!entry)
    {
        if (ownerRef)
            *ownerRef = nullptr;
        if (globals->heap)
            RWERROR(E_RW_INSUFFICIENTRESOURCES, size);
        return nullptr;
    }
    entry->size = size;
    entry->owner = owner;
    entry->ownerRef = ownerRef;
    entry->destroyNotify = destroyNotify;
    if (ownerRef)
        *ownerRef = entry;
    return entry;
}

RwBool RwResourcesFreeResEntry(RwResEntry *entry)
{
    RWAPIFUNCTION();
    RWASSERT(resourcesModule.numInstances);
    RWASSERTRET(entry, FALSE);
    if (entry->destroyNotify)
        entry->destroyNotify(entry);
    if (entry->ownerRef)
        *entry->ownerRef = nullptr;
    if (rwLLLinkAttached(&entry->link))
    {
        rwLinkListRemoveLLLink(&entry->link);
        ResGlobals()->currentSize -= static_cast<RwUInt32>(entry->size);
        _rwResHeapFree(entry);
    }
    else
    {
        RwFree(entry);
    }
    return TRUE;
}

RwResEntry *RwResourcesUseResEntry(RwResEntry *entry)
{
    RWAPIFUNCTION();
    RWASSERTRET(resourcesModule.numInstances, entry);
    RWASSERTRET(entry, nullptr);
    if (rwLLLinkAttached(&entry->link))
    {
        rwLinkListRemoveLLLink(&entry->link);
        rwLinkListAddLLLink(ResGlobals()->currentEntries, &entry->link);
    }
    return entry;
}

void _rwResourcesPurge(void)
{
    RWFUNCTION();
    RWASSERTRET(resourcesModule.numInstances);
    rwResourcesGlobals *globals = ResGlobals();
    RwLinkList *current = globals->currentEntries;
    RwLinkList *older = globals->usedEntries;
    if (!rwLinkListEmpty(older))
    {
        // Splice the older list's members after the current list's last.
        RwLLLink *first = rwLinkListGetFirstLLLink(older);
        RwLLLink *last = rwLinkListGetLastLLLink(older);
        RwLLLink *tail = rwLinkListGetLastLLLink(current);
        tail->next = first;
        first->prev = tail;
        last->next = rwLinkListGetTerminator(current);
        current->link.prev = last;
        rwLinkListInitialize(older);
    }
    globals->usedEntries = current;
    globals->currentEntries = older;
    globals->reuseSize = 0;
}

RwBool RwResourcesEmptyArena(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(resourcesModule.numInstances, FALSE);
    rwResourcesGlobals *globals = ResGlobals();
    FreeAllOf(&globals->entriesA);
    FreeAllOf(&globals->entriesB);
    globals->reuseSize = 0;
    RWASSERTM(globals->currentSize == 0, "RWRESOURCESGLOBAL(res.currentSize) == 0");
    return TRUE;
}

RwBool RwResourcesSetArenaSize(RwUInt32 size)
{
    RWAPIFUNCTION();
    RWASSERTRET(RwEngineInstance, FALSE);
    if (!resourcesModule.numInstances)
    {
        RWSRCGLOBAL(resArenaInitSize) = size;
        return TRUE;
    }
    rwResourcesGlobals *globals = ResGlobals();
    globals->arenaSize = size;
    RwResourcesEmptyArena();
    ArenaDestroy(globals);
    if (size == 0)
        return TRUE;
    if (!ArenaCreate(globals, size))
    {
        globals->arenaSize = 0;
        return FALSE;
    }
    return TRUE;
}

RwUInt32 RwResourcesGetArenaSize(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(resourcesModule.numInstances, 0u);
    return ResGlobals()->arenaSize;
}

RwUInt32 RwResourcesGetArenaUsage(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(resourcesModule.numInstances, 0u);
    rwResourcesGlobals *globals = ResGlobals();
    RwUInt32 usage = globals->reuseSize;
    RwLinkList *current = globals->currentEntries;
    for (RwLLLink *link = rwLinkListGetFirstLLLink(current); link != rwLinkListGetTerminator(current);
         link = rwLLLinkGetNext(link))
        usage += static_cast<RwUInt32>(EntryOf(link)->size);
    return usage;
}
