/* The vertex-buffer manager (see the header).
 *
 * Records come from three free lists: one per key (its free blocks and its
 * device buffers), one per free block, one per device buffer. Within a key every
 * offset and size is a multiple of the stride, since every request is a vertex
 * count times it. A key's free list is unordered, newest first, and first fit
 * walks it in that order. A record that cannot be had fails a create with
 * nothing changed; while a block is given back it costs only that block's
 * space, reported, so the lists always stay whole. */
#include "d3d8vertexbuffermanager.h"

#include <initializer_list>

#include "d3d8devcalls.h"
#include "d3d8device.h"

namespace
{

struct FreeSpaceEntry
{
    RwUInt32 offset; /* bytes into vertexBuffer */
    RwUInt32 size;   /* bytes */
    IDirect3DVertexBuffer8 *vertexBuffer;
    FreeSpaceEntry *next;
    FreeSpaceEntry *prev;
};

struct VertexBufferEntry
{
    IDirect3DVertexBuffer8 *vertexBuffer; /* one reference, released at close */
    VertexBufferEntry *next;
};

struct StrideEntry
{
    RwUInt32 key; /* format code, or stride << 16 */
    FreeSpaceEntry *freeSpace;
    VertexBufferEntry *vertexBuffers;
    StrideEntry *next;
};

constexpr RwUInt32 kDefaultBufferSize = 0x20000;
/* Keys above this have no format code. */
constexpr RwUInt32 kLargestFVFKey = 0xFFFF;

StrideEntry *StrideList = nullptr;
RwFreeList *StrideFreeList = nullptr;
RwFreeList *FreeSpaceFreeList = nullptr;
RwFreeList *VertexBufferFreeList = nullptr;
RwUInt32 DefaultBufferSize = kDefaultBufferSize;
RwUInt32 BlocksCreated = 0;
RwUInt32 BytesReserved = 0;
RwUInt32 VertexBuffersCreated = 0;

StrideEntry *FindStrideEntry(RwUInt32 key)
{
    for (StrideEntry *entry = StrideList; entry; entry = entry->next)
        if (entry->key == key)
            return entry;
    return nullptr;
}

void PushFreeSpace(StrideEntry *strideEntry, FreeSpaceEntry *freeSpace)
{
    freeSpace->prev = nullptr;
    freeSpace->next = strideEntry->freeSpace;
    if (strideEntry->freeSpace)
        strideEntry->freeSpace->prev = freeSpace;
    strideEntry->freeSpace = freeSpace;
}

void UnlinkFreeSpace(StrideEntry *strideEntry, FreeSpaceEntry *freeSpace)
{
    if (freeSpace->prev)
        freeSpace->prev->next = freeSpace->next;
    else
        strideEntry->freeSpace = freeSpace->next;
    if (freeSpace->next)
        freeSpace->next->prev = freeSpace->prev;
}

/* Unlinks a key record that holds nothing and gives it back. */
void DropStrideEntry(StrideEntry *strideEntry)
{
    for (StrideEntry **link = &StrideList; *link; link = &(*link)->next)
    {
        if (*link == strideEntry)
        {
            *link = strideEntry->next;
            break;
        }
    }
    RwFreeListFree(StrideFreeList, strideEntry);
}

/* A new device buffer for the key, entered as one free block at the head of its list; null
 * (nothing changed) when the buffer or a record cannot be had. */
FreeSpaceEntry *AddVertexBuffer(StrideEntry *strideEntry, RwUInt32 stride, RwUInt32 size)
{
    auto *freeSpace = static_cast<FreeSpaceEntry *>(RwFreeListAlloc(FreeSpaceFreeList));
    auto *bufferEntry = static_cast<VertexBufferEntry *>(RwFreeListAlloc(VertexBufferFreeList));
    if (!freeSpace || !bufferEntry)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(freeSpace ? sizeof(VertexBufferEntry) : sizeof(FreeSpaceEntry)));
        if (freeSpace)
            RwFreeListFree(FreeSpaceFreeList, freeSpace);
        if (bufferEntry)
            RwFreeListFree(VertexBufferFreeList, bufferEntry);
        return nullptr;
    }

    /* The default size rounded up to whole vertices, or the request when that is not smaller. */
    const RwUInt64 rounded = static_cast<RwUInt64>(stride) * ((static_cast<RwUInt64>(DefaultBufferSize) + stride - 1) / stride);
    const RwUInt32 length = (size >= rounded || rounded > 0xFFFFFFFFu) ? size : static_cast<RwUInt32>(rounded);
    const DWORD fvf = strideEntry->key <= kLargestFVFKey ? strideEntry->key : 0;
    IDirect3DVertexBuffer8 *vertexBuffer = nullptr;
    if (FAILED(DXCHECK(IDirect3DDevice8_CreateVertexBuffer(_RwD3DDevice, length, D3DUSAGE_WRITEONLY, fvf,
                                                           D3DPOOL_MANAGED, &vertexBuffer))))
    {
        RwFreeListFree(FreeSpaceFreeList, freeSpace);
        RwFreeListFree(VertexBufferFreeList, bufferEntry);
        return nullptr;
    }

    freeSpace->offset = 0;
    freeSpace->size = length;
    freeSpace->vertexBuffer = vertexBuffer;
    PushFreeSpace(strideEntry, freeSpace);
    bufferEntry->vertexBuffer = vertexBuffer;
    bufferEntry->next = strideEntry->vertexBuffers;
    strideEntry->vertexBuffers = bufferEntry;
    VertexBuffersCreated++;
    return freeSpace;
}

bool Touches(const FreeSpaceEntry *a, RwUInt64 start, RwUInt64 end)
{
    return static_cast<RwUInt64>(a->offset) + a->size == start || end == a->offset;
}

/* Grows into `into` the neighbouring range [start, start + size). */
void Absorb(FreeSpaceEntry *into, RwUInt32 start, RwUInt32 size)
{
    if (start < into->offset)
        into->offset = start;
    into->size += size;
}

/* Merges the grown entry with every other free block of its buffer it now touches. */
void MergeNeighbours(StrideEntry *strideEntry, FreeSpaceEntry *grown)
{
    for (;;)
    {
        const RwUInt64 start = grown->offset;
        const RwUInt64 end = start + grown->size;
        FreeSpaceEntry *other = strideEntry->freeSpace;
        while (other && (other == grown || other->vertexBuffer != grown->vertexBuffer || !Touches(other, start, end)))
            other = other->next;
        if (!other)
            return;
        UnlinkFreeSpace(strideEntry, grown);
        Absorb(other, grown->offset, grown->size);
        RwFreeListFree(FreeSpaceFreeList, grown);
        grown = other;
    }
}

void ReleaseStrideEntry(StrideEntry *strideEntry)
{
    while (FreeSpaceEntry *freeSpace = strideEntry->freeSpace)
    {
        strideEntry->freeSpace = freeSpace->next;
        RwFreeListFree(FreeSpaceFreeList, freeSpace);
    }
    while (VertexBufferEntry *bufferEntry = strideEntry->vertexBuffers)
    {
        strideEntry->vertexBuffers = bufferEntry->next;
        IDirect3DVertexBuffer8_Release(bufferEntry->vertexBuffer);
        RwFreeListFree(VertexBufferFreeList, bufferEntry);
    }
    RwFreeListFree(StrideFreeList, strideEntry);
}

} // namespace

RwBool _rxD3D8VertexBufferManagerOpen(void)
{
    RWFUNCTION();
    _rxD3D8VertexBufferManagerClose();
    StrideFreeList = RwFreeListCreate(sizeof(StrideEntry), 16, 4);
    FreeSpaceFreeList = RwFreeListCreate(sizeof(FreeSpaceEntry), 100, 4);
    VertexBufferFreeList = RwFreeListCreate(sizeof(VertexBufferEntry), 100, 4);
    if (!StrideFreeList || !FreeSpaceFreeList || !VertexBufferFreeList)
    {
        _rxD3D8VertexBufferManagerClose();
        return FALSE;
    }
    return TRUE;
}

void _rxD3D8VertexBufferManagerClose(void)
{
    RWFUNCTION();
    RWASSERT(BlocksCreated == 0);
    RWASSERT(BytesReserved == 0);
    while (StrideEntry *strideEntry = StrideList)
    {
        StrideList = strideEntry->next;
        ReleaseStrideEntry(strideEntry);
    }
    for (RwFreeList **list : {&StrideFreeList, &FreeSpaceFreeList, &VertexBufferFreeList})
    {
        if (*list)
            RwFreeListDestroy(*list);
        *list = nullptr;
    }
    BlocksCreated = 0;
    VertexBuffersCreated = 0;
    BytesReserved = 0;
}

RwBool _rxD3D8VertexBufferManagerCreate(RwUInt32 fvf, RwUInt32 size, void **vertexBuffer, RwUInt32 *baseIndex)
{
    RWFUNCTION();
    return _rxD3D8VertexBufferManagerCreateFVFStride(fvf, static_cast<RwInt32>(D3D8GetFVFVertexSize(fvf)), size,
                                                     vertexBuffer, baseIndex);
}

RwBool _rxD3D8VertexBufferManagerCreateNoFVF(RwInt32 stride, RwUInt32 size, void **vertexBuffer, RwUInt32 *baseIndex)
{
    RWFUNCTION();
    return _rxD3D8VertexBufferManagerCreateFVFStride(static_cast<RwUInt32>(stride) << 16, stride, size, vertexBuffer,
                                                     baseIndex);
}

RwBool _rxD3D8VertexBufferManagerCreateFVFStride(RwUInt32 key, RwInt32 stride, RwUInt32 size, void **vertexBuffer,
                                                 RwUInt32 *baseIndex)
{
    RWFUNCTION();
    RWASSERTRET(vertexBuffer && baseIndex, FALSE);
    /* The offsets are divided by the stride. */
    RWASSERTRET(stride > 0, FALSE);
    RWASSERTRET(StrideFreeList != nullptr, FALSE);
    const RwUInt32 vertexSize = static_cast<RwUInt32>(stride);

    StrideEntry *strideEntry = FindStrideEntry(key);
    const bool newKey = strideEntry == nullptr;
    if (newKey)
    {
        strideEntry = static_cast<StrideEntry *>(RwFreeListAlloc(StrideFreeList));
        if (!strideEntry)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(StrideEntry)));
            return FALSE;
        }
        strideEntry->key = key;
        strideEntry->freeSpace = nullptr;
        strideEntry->vertexBuffers = nullptr;
        strideEntry->next = StrideList;
        StrideList = strideEntry;
    }

    FreeSpaceEntry *freelist = strideEntry->freeSpace;
    while (freelist && freelist->size < size)
        freelist = freelist->next;
    if (!freelist)
    {
        freelist = AddVertexBuffer(strideEntry, vertexSize, size);
        if (!freelist)
        {
            if (newKey)
                DropStrideEntry(strideEntry);
            return FALSE;
        }
    }

    const RwUInt32 base = static_cast<RwUInt32>((static_cast<RwUInt64>(freelist->offset) + vertexSize - 1) / vertexSize);
    const RwUInt64 nextOffset = static_cast<RwUInt64>(base) * vertexSize + size;
    /* Sizes that are not whole vertices could round a block past its free space. */
    RWASSERTRET(freelist->size >= (nextOffset - freelist->offset), FALSE);
    freelist->size -= static_cast<RwUInt32>(nextOffset - freelist->offset);
    freelist->offset = static_cast<RwUInt32>(nextOffset);
    *vertexBuffer = freelist->vertexBuffer;
    *baseIndex = base;
    if (freelist->size == 0)
    {
        UnlinkFreeSpace(strideEntry, freelist);
        RwFreeListFree(FreeSpaceFreeList, freelist);
    }

    BlocksCreated++;
    BytesReserved += size;
    return TRUE;
}

void _rxD3D8VertexBufferManagerDestroy(RwUInt32 fvf, RwUInt32 size, void *vertexBuffer, RwUInt32 baseIndex)
{
    RWFUNCTION();
    _rxD3D8VertexBufferManagerDestroyFVFStride(fvf, static_cast<RwInt32>(D3D8GetFVFVertexSize(fvf)), size,
                                               vertexBuffer, baseIndex);
}

void _rxD3D8VertexBufferManagerDestroyNoFVF(RwInt32 stride, RwUInt32 size, void *vertexBuffer, RwUInt32 baseIndex)
{
    RWFUNCTION();
    _rxD3D8VertexBufferManagerDestroyFVFStride(static_cast<RwUInt32>(stride) << 16, stride, size, vertexBuffer,
                                               baseIndex);
}

void _rxD3D8VertexBufferManagerDestroyFVFStride(RwUInt32 key, RwInt32 stride, RwUInt32 size, void *vertexBuffer,
                                                RwUInt32 baseIndex)
{
    RWFUNCTION();
    RWASSERTRET(vertexBuffer);
    RWASSERTRET(stride > 0);
    StrideEntry *strideEntry = FindStrideEntry(key);
    if (!strideEntry)
        return;

    const RwUInt64 start64 = static_cast<RwUInt64>(baseIndex) * static_cast<RwUInt32>(stride);
    const RwUInt64 end = start64 + size;
    RWASSERTRET(end <= 0xFFFFFFFFu);
    const RwUInt32 start = static_cast<RwUInt32>(start64);

    /* A block that overlaps free space was given back already or never handed out: entering it
     * again would hand the same bytes out twice. */
    FreeSpaceEntry *touching = nullptr;
    for (FreeSpaceEntry *freeSpace = strideEntry->freeSpace; freeSpace; freeSpace = freeSpace->next)
    {
        if (freeSpace->vertexBuffer != vertexBuffer)
            continue;
        const RwUInt64 freeEnd = static_cast<RwUInt64>(freeSpace->offset) + freeSpace->size;
        RWASSERTRETM(!(start64 < freeEnd && freeSpace->offset < end), "block overlaps free space");
        if (!touching && Touches(freeSpace, start64, end))
            touching = freeSpace;
    }

    if (touching)
    {
        Absorb(touching, start, size);
        MergeNeighbours(strideEntry, touching);
    }
    else if (size > 0)
    {
        auto *freeSpace = static_cast<FreeSpaceEntry *>(RwFreeListAlloc(FreeSpaceFreeList));
        if (freeSpace)
        {
            freeSpace->offset = start;
            freeSpace->size = size;
            freeSpace->vertexBuffer = static_cast<IDirect3DVertexBuffer8 *>(vertexBuffer);
            PushFreeSpace(strideEntry, freeSpace);
        }
        else
        {
            /* The block's bytes stay unused until the manager closes. */
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(FreeSpaceEntry)));
        }
    }

    RWASSERT(BlocksCreated > 0);
    BlocksCreated--;
    BytesReserved -= size;
}

void RwD3D8VertexBufferManagerChangeDefaultSize(RwUInt32 defaultSize)
{
    RWAPIFUNCTION();
    DefaultBufferSize = defaultSize;
}

RwUInt32 D3D8GetFVFVertexSize(RwUInt32 fvf)
{
    RWFUNCTION();
    static constexpr RwUInt32 kPositionSizes[8] = {0, 12, 16, 16, 20, 24, 28, 32};
    static constexpr RwUInt32 kSetSizes[4] = {8, 12, 16, 4};
    const RwUInt32 numSets = (fvf >> 8) & 0xF;
    /* The size bits of at most 8 sets fit the code. */
    if (numSets > 8)
        return 0;
    RwUInt32 size = kPositionSizes[(fvf & 0x0E) >> 1];
    if (fvf & 0x10)
        size += 12;
    for (RwUInt32 bit : {0x20u, 0x40u, 0x80u})
        if (fvf & bit)
            size += 4;
    for (RwUInt32 i = 0; i < numSets; i++)
        size += kSetSizes[(fvf >> (16 + 2 * i)) & 3];
    return size;
}

void _rxD3D8VertexBufferManagerGetStats(RxD3D8VertexBufferManagerStats *stats)
{
    RWFUNCTION();
    RWASSERTRET(stats);
    stats->blocksCreated = BlocksCreated;
    stats->bytesReserved = BytesReserved;
    stats->vertexBuffersCreated = VertexBuffersCreated;
}

RwBool _rxD3D8VertexBufferManagerForAllFreeBlocks(RwUInt32 key, RxD3D8FreeBlockCallBack callback, void *data)
{
    RWFUNCTION();
    RWASSERTRET(callback, FALSE);
    const StrideEntry *strideEntry = FindStrideEntry(key);
    if (!strideEntry)
        return FALSE;
    for (const FreeSpaceEntry *freeSpace = strideEntry->freeSpace; freeSpace; freeSpace = freeSpace->next)
        callback(freeSpace->vertexBuffer, freeSpace->offset, freeSpace->size, data);
    return TRUE;
}
