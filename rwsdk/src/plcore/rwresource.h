// The resource arena of the Vellum engine.
//
// Rendering keeps data it can always rebuild from its owner (instanced vertex
// data and the like) in resource entries. Entries live in one fixed-size arena
// managed by a best-fit heap; when the arena is full the least recently used
// entries are evicted: their destroy notification runs and the owner's
// pointer to them is cleared, and the owner rebuilds the data next time. Each
// shown frame purges the arena (the entries used in it become the most
// recently used of the older list). With no arena (size 0, or after a failed
// resize) entries are plain allocations outside it, never evicted.
#pragma once

#include "rwtypes.h"

struct RwResEntry;

// Called just before an entry is freed (by its owner, by eviction or by emptying).
typedef void (*RwResEntryDestroyNotify)(RwResEntry *resEntry);

// A resource entry; its data follows the record (entry + 1).
struct RwResEntry
{
    RwLLLink link;                         // in the arena's lists; prev null: outside the arena
    RwInt32 size;                          // bytes of data
    void *owner;                           // the object the data belongs to
    RwResEntry **ownerRef;                 // the owner's pointer to this entry, or null
    RwResEntryDestroyNotify destroyNotify; // or null
};

// --- Entries ---
// An entry of size data bytes, stored through ownerRef; null when nothing more can be
// evicted (E_RW_INSUFFICIENTRESOURCES, *ownerRef cleared) or memory runs out.
RwResEntry *RwResourcesAllocateResEntry(void *owner, RwResEntry **ownerRef, RwInt32 size,
                                        RwResEntryDestroyNotify destroyNotify);
// Notifies, clears the owner's pointer and frees the entry; TRUE (FALSE for null).
RwBool RwResourcesFreeResEntry(RwResEntry *entry);
// Marks the entry used in this frame; gives it.
RwResEntry *RwResourcesUseResEntry(RwResEntry *entry);

// --- Arena ---
// Called once per shown frame: entries used since the last purge become the most recent
// of the older list.
void _rwResourcesPurge(void);
// Frees every entry; TRUE.
RwBool RwResourcesEmptyArena(void);
// Before the engine starts: the size the next start uses. While started: empties the arena
// and rebuilds it; FALSE (no arena left) when the memory cannot be had.
RwBool RwResourcesSetArenaSize(RwUInt32 size);
// The arena size in bytes (0: no arena).
RwUInt32 RwResourcesGetArenaSize(void);
// Bytes used since the last purge: entries used in this frame plus those evicted from it.
RwUInt32 RwResourcesGetArenaUsage(void);
