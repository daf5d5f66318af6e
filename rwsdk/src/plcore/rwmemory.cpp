// Memory functions and free lists.
//
// A free list hands out fixed-size entries carved from blocks: each block is
// one allocation holding a link, an in-use bitmap (bit 0x80 >> (n % 8) of byte
// n / 8 for entry n) and the entries, aligned to the list's alignment. New
// entries are filled with 0xDD over the entry size, released ones with 0xEE
// over the requested size, so stale use shows. Entries align to at least 8
// bytes because engine records hold pointers. In plain mode (RwEngineInit flag
// bit 0) the hooks in the instance block are MallocWrapper/FreeWrapper and no
// block is ever made.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "rwcore.h"

namespace
{

// Set by _rwMemoryOpen just before the first list is made and cleared last in _rwMemoryClose.
// Functions that use RWFREELISTMODULECHECK return early while it is false.
bool g_FreeListModuleOpen = false;
RwLinkList g_AllFreeLists;                 // every list made through the create functions
RwFreeList g_FreeListFreeListRecord;       // the list of RwFreeList records, in static memory
// Points at g_FreeListFreeListRecord while the module is open and is null otherwise. Creation and
// release of list records both test it to decide where a record comes from and goes back to.
RwFreeList *g_FreeListFreeList = nullptr;
// Read when a list is created, so a change affects later lists and leaves blocks that already
// exist alone.
RwBool g_PreallocEnabled = TRUE;

const RwInt32 kFreeListRecordsPerBlock = 16;

// Reports the text and returns when the free-list module is not open.
#define RWFREELISTMODULECHECK(...) \
    do \
    { \
        if (!g_FreeListModuleOpen) \
        { \
            RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, "_freeListModuleOpen"); \
            return __VA_ARGS__; \
        } \
    } while (0)

struct FreeListBlock
{
    RwLLLink link;  // in the list's block list; the bitmap follows
};

// The bitmap starts directly behind the header, so its address needs no stored pointer. It is
// heapSize bytes long.
RwUInt8 *BlockBitmap(FreeListBlock *block) { return reinterpret_cast<RwUInt8 *>(block) + sizeof(FreeListBlock); }

// Skips the bitmap, then rounds up to the next multiple of the alignment, which must be a power of
// two for the mask to work. With the bitmap ending at 0x1012 and an alignment of 16, (0x1012 +
// 0xF) & ~0xF gives 0x1020.
RwUInt8 *BlockEntries(const RwFreeList *freeList, FreeListBlock *block)
{
    RwUIntPtr end = reinterpret_cast<RwUIntPtr>(BlockBitmap(block)) + freeList->heapSize;
    RwUIntPtr mask = freeList->alignment - 1;
    return reinterpret_cast<RwUInt8 *>((end + mask) & ~mask);
}

// The extra alignment - 1 bytes cover the largest gap BlockEntries can leave before the first
// entry, whatever address the allocator returns. Without them the last entry could reach past the
// end of the block.
size_t BlockAllocationSize(const RwFreeList *freeList)
{
    return sizeof(FreeListBlock) + freeList->heapSize + (freeList->alignment - 1) +
           static_cast<size_t>(freeList->entriesPerBlock) * freeList->entrySize;
}

FreeListBlock *BlockFromLink(RwLLLink *link) { return rwLLLinkGetData(link, FreeListBlock, link); }

// Clears the bitmap but leaves the entries as they are, since they are filled when handed out. On
// failure the list is unchanged, so the caller has nothing to undo.
FreeListBlock *NewBlock(RwFreeList *freeList)
{
    auto *block = static_cast<FreeListBlock *>(RwMalloc(BlockAllocationSize(freeList)));
    if (!block)
        return nullptr;
    std::memset(BlockBitmap(block), 0, freeList->heapSize);
    rwLinkListAddLLLink(&freeList->blockList, &block->link);
    return block;
}

// Whole bytes can be tested because the spare bits after the last entry are never set: the
// allocator stops at entriesPerBlock.
bool BitmapEmpty(const RwFreeList *freeList, FreeListBlock *block)
{
    const RwUInt8 *bitmap = BlockBitmap(block);
    for (RwUInt32 i = 0; i < freeList->heapSize; ++i)
    {
        if (bitmap[i])
            return false;
    }
    return true;
}

// The block list is circular and its terminator is blockList.link. With a single block, both
// directions from the terminator lead straight to that block.
bool OnlyBlock(RwFreeList *freeList, FreeListBlock *block)
{
    return freeList->blockList.link.next == &block->link && freeList->blockList.link.prev == &block->link;
}

} // namespace

// --- Free lists ---

RwFreeList *RwFreeListCreateAndPreallocateSpace(RwInt32 entrySize, RwInt32 entriesPerBlock, RwInt32 alignment,
                                                RwInt32 numBlocksToPreallocate,
                                                RwFreeList *inPlaceSpaceForFreeListStruct)
{
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK(nullptr);
    RWASSERTRETM(entrySize > 0, "entrySize", nullptr);
    RWASSERTRETM(entriesPerBlock > 0, "entriesPerBlock", nullptr);
    // Zero passes this test and is replaced below. A value such as 6 fails, since 6 & 5 is 4,
    // because the rounding masks need a power of two.
    RWASSERTRETM(alignment >= 0 && !(alignment & (alignment - 1)), "!(alignment & (alignment - 1))", nullptr);

    if (!g_PreallocEnabled)
        numBlocksToPreallocate = 0;
    if (alignment == 0)
    {
        RWMESSAGE("unspecified alignment, defaulting to %d, might be wasting space", 4);
        alignment = 4;
    }
    // Also lifts the default of 4 set above, so a list created with alignment 0 ends up with 8.
    if (alignment < rwFREELISTMINALIGNMENT)
        alignment = rwFREELISTMINALIGNMENT;

    RwFreeList *freeList;
    RwUInt32 flags;
    // A caller's record is marked static so that _RwFreeListFree releases its blocks but leaves
    // the record itself. Otherwise the record comes from the list of records through the
    // allocation hook, or straight from RwMalloc while that list does not exist.
    if (inPlaceSpaceForFreeListStruct)
    {
        freeList = inPlaceSpaceForFreeListStruct;
        flags = rwFREELISTFLAG_STATIC | rwFREELISTFLAG_FREEBLOCKS;
    }
    else
    {
        if (g_FreeListFreeList)
            freeList = static_cast<RwFreeList *>(RwFreeListAlloc(g_FreeListFreeList));
        else
            freeList = static_cast<RwFreeList *>(RwMalloc(sizeof(RwFreeList)));
        flags = rwFREELISTFLAG_FREEBLOCKS;
    }
    if (!freeList)
        return nullptr;

    const RwUInt32 mask = static_cast<RwUInt32>(alignment) - 1;
    // Rounds the size up so that consecutive entries all stay aligned: 10 bytes at alignment 8
    // become (10 + 7) & ~7 = 16. The requested size is kept beside it for the release fill.
    freeList->entrySize = (static_cast<RwUInt32>(entrySize) + mask) & ~mask;
    freeList->nonAlignedEntrySize = static_cast<RwUInt32>(entrySize);
    freeList->entriesPerBlock = static_cast<RwUInt32>(entriesPerBlock);
    // One bit per entry, rounded up to whole bytes: 10 entries take (10 + 7) / 8 = 2 bytes,
    // leaving 6 spare bits.
    freeList->heapSize = (static_cast<RwUInt32>(entriesPerBlock) + 7) / 8;
    freeList->alignment = static_cast<RwUInt32>(alignment);
    rwLinkListInitialize(&freeList->blockList);
    freeList->flags = flags;
    rwLLLinkInitialize(&freeList->link);
    freeList->fileCreate = nullptr;
    freeList->lineCreate = 0;

    // The sizes and the block list must be set before this loop, because NewBlock reads them. If a
    // block cannot be had, the blocks made so far and the record are released; the list has not
    // yet joined g_AllFreeLists, so it needs no unlinking.
    for (RwInt32 i = 0; i < numBlocksToPreallocate; ++i)
    {
        if (!NewBlock(freeList))
        {
            _RwFreeListFree(freeList);
            return nullptr;
        }
    }
    rwLinkListAddLLLink(&g_AllFreeLists, &freeList->link);
    return freeList;
}

// The file name is kept as a pointer, not copied, so the text must outlive the list.
RwFreeList *_rwFreeListCreate(RwInt32 entrySize, RwInt32 entriesPerBlock, RwInt32 alignment,
                              const RwChar *fileCreate, RwUInt32 lineCreate)
{
    RWFUNCTION();
    RwFreeList *freeList = RwFreeListCreateAndPreallocateSpace(entrySize, entriesPerBlock, alignment, 1, nullptr);
    if (freeList)
    {
        freeList->fileCreate = fileCreate;
        freeList->lineCreate = lineCreate;
    }
    return freeList;
}

// Entries still in use go away with their blocks, so pointers to them must not be used afterwards.
// A caller whose list is in g_AllFreeLists has to unlink it first, as RwFreeListDestroy does, or
// that list would keep a link into a released record.
void _RwFreeListFree(RwFreeList *freeList)
{
    RWFUNCTION();
    RWASSERTRET(freeList);
    RwLLLink *terminator = rwLinkListGetTerminator(&freeList->blockList);
    RwLLLink *link = rwLinkListGetFirstLLLink(&freeList->blockList);
    while (link != terminator)
    {
        // The link lies inside the block, so the next one must be read before the block is freed.
        RwLLLink *next = link->next;
        RwFree(BlockFromLink(link));
        link = next;
    }
    rwLinkListInitialize(&freeList->blockList);
    if (freeList->flags & rwFREELISTFLAG_STATIC)
        return;
    // Mirrors the choice made at creation: the record goes back through the release hook when the
    // list of records exists, and to RwFree otherwise. The second test keeps the list of records
    // from being released into itself.
    if (g_FreeListFreeList && freeList != g_FreeListFreeList)
        RwFreeListFree(g_FreeListFreeList, freeList);
    else
        RwFree(freeList);
}

RwBool RwFreeListDestroy(RwFreeList *freeList)
{
    if (!freeList)
        return TRUE;
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK(FALSE);
    // The record holds the link, so it has to leave g_AllFreeLists before _RwFreeListFree releases
    // it.
    if (rwLLLinkAttached(&freeList->link))
        rwLinkListRemoveLLLink(&freeList->link);
    _RwFreeListFree(freeList);
    return TRUE;
}

void RwFreeListSetFlags(RwFreeList *freeList, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK();
    RWASSERTRET(freeList);
    // Bits can be added here but not taken away, so rwFREELISTFLAG_FREEBLOCKS, set at creation,
    // stays for the life of the list. Masking out the static bit keeps an allocated record from
    // being taken for caller memory and left unreleased.
    freeList->flags |= flags & ~static_cast<RwUInt32>(rwFREELISTFLAG_STATIC);
}

RwUInt32 RwFreeListGetFlags(RwFreeList *freeList)
{
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK(0);
    RWASSERTRET(freeList, 0);
    return freeList->flags;
}

// Searches the blocks in list order for the first clear bit, marks it, and adds a block when there
// is none. The cost grows with the number of full blocks in front of the first free entry.
void *_rwFreeListAllocReal(RwFreeList *freeList)
{
    RWFUNCTION();
    RWFREELISTMODULECHECK(nullptr);
    RWASSERTRET(freeList, nullptr);

    RwUInt8 *entry = nullptr;
    RwLLLink *terminator = rwLinkListGetTerminator(&freeList->blockList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&freeList->blockList); link != terminator && !entry;
         link = link->next)
    {
        FreeListBlock *block = BlockFromLink(link);
        RwUInt8 *bitmap = BlockBitmap(block);
        for (RwUInt32 i = 0; i < freeList->heapSize && !entry; ++i)
        {
            // A full byte is skipped in one step. A partly used last byte never reaches 0xFF, so
            // the entriesPerBlock test below is what stops the search there.
            if (bitmap[i] == 0xFF)
                continue;
            for (RwUInt32 bit = 0; bit < 8; ++bit)
            {
                const RwUInt32 n = i * 8 + bit;
                if (n >= freeList->entriesPerBlock)
                    break;
                const RwUInt8 mask = static_cast<RwUInt8>(0x80 >> bit);
                if (!(bitmap[i] & mask))
                {
                    bitmap[i] |= mask;
                    entry = BlockEntries(freeList, block) + static_cast<size_t>(n) * freeList->entrySize;
                    break;
                }
            }
        }
    }
    if (!entry)
    {
        FreeListBlock *block = NewBlock(freeList);
        if (!block)
            return nullptr;
        // The new bitmap is all zero and entriesPerBlock is at least 1, so entry 0 exists and can
        // be taken without a search.
        BlockBitmap(block)[0] = 0x80;
        entry = BlockEntries(freeList, block);
    }
    std::memset(entry, 0xDD, freeList->entrySize);
    return entry;
}

// Finds the owning block by address range, turns the distance from its first entry into a bit
// number, clears that bit and fills the entry. Nothing is stored in front of an entry to name its
// block, so the time taken depends on the number of blocks.
RwFreeList *_rwFreeListFreeReal(RwFreeList *freeList, void *pData)
{
    RWFUNCTION();
    RWFREELISTMODULECHECK(nullptr);
    RWASSERTRET(freeList, nullptr);

    const RwUIntPtr address = reinterpret_cast<RwUIntPtr>(pData);
    const size_t areaSize = static_cast<size_t>(freeList->entriesPerBlock) * freeList->entrySize;
    FreeListBlock *block = nullptr;
    RwLLLink *terminator = rwLinkListGetTerminator(&freeList->blockList);
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&freeList->blockList); link != terminator; link = link->next)
    {
        FreeListBlock *candidate = BlockFromLink(link);
        const RwUIntPtr start = reinterpret_cast<RwUIntPtr>(BlockEntries(freeList, candidate));
        // The range covers the entries alone, so an address in a block's header, bitmap or
        // alignment gap does not match. Neither does null, which ends in the report below.
        if (address >= start && address < start + areaSize)
        {
            block = candidate;
            break;
        }
    }
    if (!block)
    {
        RWMESSAGE("Entry 0x%08llX was not allocated from this FreeList", static_cast<unsigned long long>(address));
        RWASSERT(FALSE);
        return nullptr;
    }

    const size_t distance = address - reinterpret_cast<RwUIntPtr>(BlockEntries(freeList, block));
    // An address inside an entry would have the fill run past the entry's end.
    RWASSERTRET(0 == distance % freeList->entrySize, nullptr);
    // With entries of 24 bytes, a distance of 240 is entry 10: byte 10 / 8 = 1 and mask 0x80 >> 2
    // = 0x20.
    const size_t heapElement = distance / freeList->entrySize / 8;
    const RwUInt8 mask = static_cast<RwUInt8>(0x80 >> (distance / freeList->entrySize % 8));
    RwUInt8 *heap = BlockBitmap(block);
    if (!(heap[heapElement] & mask))
    {
        RWMESSAGE("entry 0x%llX was not previously allocated", static_cast<unsigned long long>(address));
        RWASSERT(heap[heapElement] & mask);
    }
    heap[heapElement] = static_cast<RwUInt8>(heap[heapElement] & ~mask);
    std::memset(pData, 0xEE, freeList->nonAlignedEntrySize);

    // This comes after the fill because the block, and the entry with it, may be gone afterwards.
    // The last block is kept even when empty, so a list that moves between zero and one used entry
    // does not allocate a block each time.
    if ((freeList->flags & rwFREELISTFLAG_FREEBLOCKS) && BitmapEmpty(freeList, block) && !OnlyBlock(freeList, block))
    {
        rwLinkListRemoveLLLink(&block->link);
        RwFree(block);
    }
    return freeList;
}

RwInt32 RwFreeListPurge(RwFreeList *freeList)
{
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK(0);
    RWASSERTRET(freeList, 0);

    // Take every block out, then put back the used ones (and always at least one).
    RwLLLink *link = rwLinkListGetFirstLLLink(&freeList->blockList);
    RwLLLink *terminator = rwLinkListGetTerminator(&freeList->blockList);
    if (link == terminator)
        return 0;
    RwInt32 freed = 0;
    // The old chain stays walkable after this reset: the blocks still link to each other and the
    // last one still points at the terminator, whose address has not changed.
    rwLinkListInitialize(&freeList->blockList);
    while (link != terminator)
    {
        RwLLLink *next = link->next;
        FreeListBlock *block = BlockFromLink(link);
        // True for the final block when no earlier one was kept, so a list that had blocks still
        // has one after the purge, even if it is empty.
        const bool lastRemaining = (next == terminator) && rwLinkListEmpty(&freeList->blockList);
        if (lastRemaining || !BitmapEmpty(freeList, block))
        {
            rwLinkListAddLLLink(&freeList->blockList, &block->link);
        }
        else
        {
            RwFree(block);
            ++freed;
        }
        link = next;
    }
    // The block count is multiplied by the size of a single entry, not of a block: 3 freed blocks
    // with 24-byte entries give 72.
    return freed * static_cast<RwInt32>(freeList->entrySize);
}

RwFreeList *RwFreeListForAllUsed(RwFreeList *freeList, RwFreeListCallBack fpCallBack, void *pData)
{
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK(nullptr);
    RWASSERTRET(freeList, nullptr);
    RWASSERTRET(fpCallBack, nullptr);

    RwLLLink *terminator = rwLinkListGetTerminator(&freeList->blockList);
    RwLLLink *link = rwLinkListGetFirstLLLink(&freeList->blockList);
    while (link != terminator)
    {
        FreeListBlock *block = BlockFromLink(link);
        // Small bitmaps are copied on the stack, so visiting (and the registry
        // close that relies on it) cannot fail for lack of memory.
        RwUInt8 local[64];
        // 64 bytes hold the bits of 512 entries; larger blocks take their copy from RwMalloc, and
        // a failure there ends the visit with null, possibly after some callbacks have run.
        const bool onStack = freeList->heapSize <= sizeof(local);
        auto *copy = onStack ? local : static_cast<RwUInt8 *>(RwMalloc(freeList->heapSize));
        if (!copy)
            return nullptr;
        // The callback may release the entry it is given, which changes the bitmap and can free
        // the whole block. The copy, the next link and the entry address are therefore taken
        // before the first call.
        std::memcpy(copy, BlockBitmap(block), freeList->heapSize);
        RwLLLink *next = link->next;
        RwUInt8 *entries = BlockEntries(freeList, block);
        for (RwUInt32 n = 0; n < freeList->entriesPerBlock; ++n)
        {
            if (copy[n / 8] & (0x80 >> (n % 8)))
                fpCallBack(entries + static_cast<size_t>(n) * freeList->entrySize, pData);
        }
        if (!onStack)
            RwFree(copy);
        link = next;
    }
    return freeList;
}

RwInt32 RwFreeListPurgeAllFreeLists(void)
{
    RWAPIFUNCTION();
    RWFREELISTMODULECHECK(0);
    RwInt32 total = 0;
    RwLLLink *terminator = rwLinkListGetTerminator(&g_AllFreeLists);
    // The list of records is not visited, because _rwMemoryOpen takes it out of g_AllFreeLists.
    // Purging frees blocks but not list records, so following link->next afterwards is valid.
    for (RwLLLink *link = rwLinkListGetFirstLLLink(&g_AllFreeLists); link != terminator; link = link->next)
    {
        RwInt32 freed = RwFreeListPurge(rwLLLinkGetData(link, RwFreeList, link));
        if (freed > 0)
            total += freed;
    }
    return total;
}

// Uses the rounded entry size and, unlike _rwFreeListAllocReal, does not fill the memory. The list
// supplies the size but keeps no trace of the entry, so RwFreeListForAllUsed does not find it.
void *MallocWrapper(RwFreeList *freeList)
{
    RWFUNCTION();
    RWASSERTRET(freeList, nullptr);
    return RwMalloc(freeList->entrySize);
}

RwFreeList *FreeWrapper(RwFreeList *freeList, void *pData)
{
    RWFUNCTION();
    RwFree(pData);
    return freeList;
}

void FreeListPreallocEnableSet(RwBool enable) { g_PreallocEnabled = enable ? TRUE : FALSE; }

// --- Memory module ---

void *FakeCalloc(size_t numObj, size_t sizeObj)
{
    // Dividing the limit avoids computing a product that could wrap to a small size. The zero test
    // comes first because sizeObj is the divisor.
    if (sizeObj != 0 && numObj > std::numeric_limits<size_t>::max() / sizeObj)
        return nullptr;
    const size_t bytes = numObj * sizeObj;
    void *memory = std::malloc(bytes);
    if (memory)
        std::memset(memory, 0, bytes);
    return memory;
}

// The memory table must be filled before any list is made, since blocks come from it. The caller's
// table is copied, so later changes to the caller's structure have no effect;
// RwOsGetMemoryInterface gives access to the live one.
RwBool _rwMemoryOpen(const RwMemoryFunctions *memoryFunctions)
{
    RWFUNCTION();
    RWASSERTM(!g_FreeListModuleOpen, "FALSE == _freeListModuleOpen");

    if (memoryFunctions)
    {
        RWSRCGLOBAL(memoryFuncs) = *memoryFunctions;
    }
    else
    {
        RWSRCGLOBAL(memoryFuncs).rwmalloc = std::malloc;
        RWSRCGLOBAL(memoryFuncs).rwfree = std::free;
        RWSRCGLOBAL(memoryFuncs).rwrealloc = std::realloc;
        RWSRCGLOBAL(memoryFuncs).rwcalloc = FakeCalloc;
    }

    rwLinkListInitialize(&g_AllFreeLists);
    // Has to be set before the create call, whose module check would otherwise return null.
    g_FreeListModuleOpen = true;
    g_FreeListFreeList = RwFreeListCreateAndPreallocateSpace(static_cast<RwInt32>(sizeof(RwFreeList)),
                                                            kFreeListRecordsPerBlock, 4, 0,
                                                            &g_FreeListFreeListRecord);
    if (!g_FreeListFreeList)
    {
        g_FreeListModuleOpen = false;
        return FALSE;
    }
    // Taken out of g_AllFreeLists so that the loop in _rwMemoryClose does not destroy it while
    // other lists still have their records in its blocks. The link is then initialized again so
    // that it counts as unattached.
    rwLinkListRemoveLLLink(&g_FreeListFreeList->link);
    rwLLLinkInitialize(&g_FreeListFreeList->link);
    return TRUE;
}

void _rwMemoryClose(void)
{
    RWFUNCTION();
    if (!g_FreeListModuleOpen)
        return;
    // Each destroy unlinks the first list, so the loop restarts from the head until none is left.
    // The list of records must still exist here, because the destroyed lists give their records
    // back to it.
    while (!rwLinkListEmpty(&g_AllFreeLists))
        RwFreeListDestroy(rwLLLinkGetData(rwLinkListGetFirstLLLink(&g_AllFreeLists), RwFreeList, link));
    RwFreeList *records = g_FreeListFreeList;
    g_FreeListFreeList = nullptr;
    // The record is static memory, so this frees its remaining blocks and nothing else.
    _RwFreeListFree(records);
    g_FreeListModuleOpen = false;
}

RwMemoryFunctions *RwOsGetMemoryInterface(void)
{
    if (!RwEngineInstance)
        return nullptr;
    return &RWSRCGLOBAL(memoryFuncs);
}
