/* Dynamic vertex buffers and index buffers that plug-ins share.
 *
 * Dynamic vertex buffers are handed out from a list of records and reused:
 * giving one back only marks its record free, and the next request of the
 * same format and size takes it again; a request that matches none re-creates
 * the largest free one. With hardware vertex processing they live in the
 * default pool, so a reset releases them and rebuilds them, storing the new
 * buffer through the variable of whoever holds it. A record whose buffer
 * cannot be made stays in the list as free storage of no size: it is never
 * handed out without a buffer, a reset leaves it alone (making a buffer of
 * no size would fail every restore), and a later request may fill it.
 *
 * Streaming vertices go through four 256 KB slots: each lock appends behind
 * what earlier locks wrote (no-overwrite), moving to another slot when the
 * current one is full and discarding a slot only when it is reused from its
 * start, so the device never waits for vertices it is still drawing. A lock
 * larger than a slot replaces that slot's buffer by one of the size asked;
 * when that buffer cannot be made the lock fails and the slot stays empty
 * until a later lock makes it again. */
#include "d3d8devfuncs.h"

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "rwd3d8.h"

namespace
{

struct DynamicVertexBufferRecord
{
    RwUInt32 fvf;
    RwUInt32 size;                        /* bytes */
    RwBool inUse;
    IDirect3DVertexBuffer8 *vertexBuffer; /* null while released by a reset */
    void **owner;                         /* the holder's variable, or null */
    DynamicVertexBufferRecord *next;
};

struct StreamingSlot
{
    RwUInt32 offset; /* bytes handed out */
    RwUInt32 size;   /* bytes; 0 while the slot has no buffer */
    void *buffer;
};

RwFreeList *DynamicVertexBufferFreeList = nullptr;
DynamicVertexBufferRecord *DynamicVertexBufferList = nullptr;
RwInt32 NumDynamicVertexBuffer = 0;

RwUInt32 CurrentDynamicVertexBufferManager = 0;
StreamingSlot DynamicVertexBuffers[rwD3D8DYNAMICVERTEXBUFFERSLOTS] = {};

RwBool HardwareVertexProcessing(void)
{
    return (_RwD3D8DeviceCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? TRUE : FALSE;
}

void ReleaseRecordBuffer(DynamicVertexBufferRecord *record)
{
    if (record->vertexBuffer)
    {
        IDirect3DVertexBuffer8_Release(record->vertexBuffer);
        record->vertexBuffer = nullptr;
    }
    if (record->owner)
        *record->owner = nullptr;
}

/* The slot's next free byte, rounded up to a whole vertex. */
RwUInt32 RoundedOffset(const StreamingSlot &slot, RwUInt32 vertexSize)
{
    return ((slot.offset + vertexSize - 1) / vertexSize) * vertexSize;
}

/* With hardware vertex processing: the slot and position where bytes fit (step to the next slot
 * from its start when none has room). */
RwUInt32 ChooseSlot(RwUInt32 vertexSize, RwUInt32 bytes, RwUInt32 *position)
{
    StreamingSlot &current = DynamicVertexBuffers[CurrentDynamicVertexBufferManager];
    RwUInt32 at = RoundedOffset(current, vertexSize);
    if (static_cast<RwUInt64>(at) + bytes <= current.size)
    {
        *position = at;
        return CurrentDynamicVertexBufferManager;
    }
    for (RwUInt32 n = 0; n < rwD3D8DYNAMICVERTEXBUFFERSLOTS; n++)
    {
        if (n == CurrentDynamicVertexBufferManager)
            continue;
        at = RoundedOffset(DynamicVertexBuffers[n], vertexSize);
        if (static_cast<RwUInt64>(at) + bytes <= DynamicVertexBuffers[n].size)
        {
            CurrentDynamicVertexBufferManager = n;
            *position = at;
            return n;
        }
    }
    CurrentDynamicVertexBufferManager = (CurrentDynamicVertexBufferManager + 1) % rwD3D8DYNAMICVERTEXBUFFERSLOTS;
    *position = 0;
    return CurrentDynamicVertexBufferManager;
}

} // namespace

/* ---- Records ---- */

RwBool RwD3D8DynamicVertexBufferCreate(RwUInt32 fvf, RwUInt32 size, void **vertexBuffer)
{
    RWAPIFUNCTION();
    RWASSERTRET(vertexBuffer, FALSE);
    RWASSERTRET(DynamicVertexBufferFreeList, FALSE);
    DynamicVertexBufferRecord *largest = nullptr;
    for (DynamicVertexBufferRecord *record = DynamicVertexBufferList; record; record = record->next)
    {
        if (record->inUse)
            continue;
        if (record->fvf == fvf && record->size == size && record->vertexBuffer)
        {
            record->inUse = TRUE;
            *vertexBuffer = record->vertexBuffer;
            record->owner = vertexBuffer;
            return TRUE;
        }
        if (!largest || record->size > largest->size)
            largest = record;
    }

    DynamicVertexBufferRecord *record = largest;
    if (record)
    {
        /* A record left empty by a failed creation holds no buffer and is not counted. */
        if (record->vertexBuffer)
        {
            IDirect3DVertexBuffer8_Release(record->vertexBuffer);
            record->vertexBuffer = nullptr;
            NumDynamicVertexBuffer--;
        }
    }
    else
    {
        record = static_cast<DynamicVertexBufferRecord *>(RwFreeListAlloc(DynamicVertexBufferFreeList));
        if (!record)
            return FALSE;
        *record = DynamicVertexBufferRecord{};
        record->next = DynamicVertexBufferList;
        DynamicVertexBufferList = record;
    }

    const D3DPOOL pool = HardwareVertexProcessing() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    IDirect3DVertexBuffer8 *created = nullptr;
    if (DXCHECK(IDirect3DDevice8_CreateVertexBuffer(_RwD3DDevice, size, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, fvf, pool, &created)) != D3D_OK)
    {
        /* The record stays as free storage of no size: no request matches it and a reset does
         * not try to make its buffer again. */
        if (created)
            IDirect3DVertexBuffer8_Release(created);
        *record = DynamicVertexBufferRecord{0, 0, FALSE, nullptr, nullptr, record->next};
        *vertexBuffer = nullptr;
        return FALSE;
    }
    record->size = size;
    record->fvf = fvf;
    record->inUse = TRUE;
    record->owner = vertexBuffer;
    record->vertexBuffer = created;
    *vertexBuffer = created;
    NumDynamicVertexBuffer++;
    return TRUE;
}

void RwD3D8DynamicVertexBufferDestroy(void *vertexBuffer)
{
    RWAPIFUNCTION();
    for (DynamicVertexBufferRecord *record = DynamicVertexBufferList; record; record = record->next)
    {
        if (record->vertexBuffer == vertexBuffer && vertexBuffer)
        {
            record->inUse = FALSE;
            record->owner = nullptr;
            return;
        }
    }
}

RwBool D3D8DynamicVertexBufferListCreate(void)
{
    DynamicVertexBufferList = nullptr;
    NumDynamicVertexBuffer = 0;
    if (!DynamicVertexBufferFreeList)
        DynamicVertexBufferFreeList = RwFreeListCreate(sizeof(DynamicVertexBufferRecord), 42, 4);
    return DynamicVertexBufferFreeList != nullptr;
}

void D3D8DynamicVertexBufferListDestroy(void)
{
    while (DynamicVertexBufferList)
    {
        DynamicVertexBufferRecord *record = DynamicVertexBufferList;
        DynamicVertexBufferList = record->next;
        ReleaseRecordBuffer(record);
        RwFreeListFree(DynamicVertexBufferFreeList, record);
    }
    if (DynamicVertexBufferFreeList)
    {
        RwFreeListDestroy(DynamicVertexBufferFreeList);
        DynamicVertexBufferFreeList = nullptr;
    }
    NumDynamicVertexBuffer = 0;
}

void D3D8DynamicVertexBufferListRelease(void)
{
    for (DynamicVertexBufferRecord *record = DynamicVertexBufferList; record; record = record->next)
    {
        if (record->vertexBuffer)
            ReleaseRecordBuffer(record);
    }
}

RwBool D3D8DynamicVertexBufferListRestore(void)
{
    RWFUNCTION();
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, __func__,
                  _rwDebugSprintf("NumDynamicVertexBuffer: %d", NumDynamicVertexBuffer));
    if (!HardwareVertexProcessing())
        return TRUE;
    for (DynamicVertexBufferRecord *record = DynamicVertexBufferList; record; record = record->next)
    {
        /* Records of no size are left over from failed creations: nothing to make. */
        if (record->vertexBuffer || record->size == 0)
            continue;
        if (FAILED(DXCHECK(IDirect3DDevice8_CreateVertexBuffer(_RwD3DDevice, record->size, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, record->fvf, D3DPOOL_DEFAULT, &record->vertexBuffer))))
        {
            record->vertexBuffer = nullptr;
            return FALSE;
        }
        if (record->owner)
            *record->owner = record->vertexBuffer;
    }
    return TRUE;
}

RwInt32 D3D8DynamicVertexBufferCount(void) { return NumDynamicVertexBuffer; }

/* ---- Streaming slots ---- */

RwBool D3D8DynamicVertexBufferManagerCreate(void)
{
    CurrentDynamicVertexBufferManager = 0;
    for (StreamingSlot &slot : DynamicVertexBuffers)
        slot = StreamingSlot{0, 0, nullptr};
    const RwUInt32 slots = HardwareVertexProcessing() ? rwD3D8DYNAMICVERTEXBUFFERSLOTS : 1;
    for (RwUInt32 n = 0; n < slots; n++)
    {
        if (!RwD3D8DynamicVertexBufferCreate(0, rwD3D8DYNAMICVERTEXBUFFERSIZE, &DynamicVertexBuffers[n].buffer))
            return FALSE;
        DynamicVertexBuffers[n].size = rwD3D8DYNAMICVERTEXBUFFERSIZE;
    }
    return TRUE;
}

void D3D8DynamicVertexBufferManagerDestroy(void)
{
    CurrentDynamicVertexBufferManager = 0;
    for (StreamingSlot &slot : DynamicVertexBuffers)
    {
        slot.offset = 0;
        slot.size = 0;
        if (slot.buffer)
        {
            RwD3D8DynamicVertexBufferDestroy(slot.buffer);
            slot.buffer = nullptr;
        }
    }
}

RwBool RwD3D8DynamicVertexBufferLock(RwUInt32 vertexSize, RwUInt32 numVertex, void **vertexBufferOut,
                                     void **vertexDataOut, RwUInt32 *baseIndexOut)
{
    RWAPIFUNCTION();
    RWASSERTRETM(vertexBufferOut, "vertexBufferOut", FALSE);
    RWASSERTRETM(vertexDataOut, "vertexDataOut", FALSE);
    RWASSERTRETM(baseIndexOut, "baseIndexOut", FALSE);
    *vertexDataOut = nullptr;
    /* The position is rounded to whole vertices: a vertex of no size has no place. */
    RWASSERTRET(vertexSize > 0, FALSE);
    const RwUInt64 wanted = static_cast<RwUInt64>(vertexSize) * numVertex;
    RWASSERTRET(wanted > 0 && wanted <= 0x7FFFFFFFu, FALSE);
    const RwUInt32 bytes = static_cast<RwUInt32>(wanted);

    RwUInt32 position = 0;
    const RwUInt32 n = HardwareVertexProcessing() ? ChooseSlot(vertexSize, bytes, &position) : 0;
    if (!HardwareVertexProcessing())
        CurrentDynamicVertexBufferManager = 0;
    StreamingSlot &slot = DynamicVertexBuffers[n];

    if (bytes > slot.size || !slot.buffer)
    {
        if (slot.buffer)
            RwD3D8DynamicVertexBufferDestroy(slot.buffer);
        slot.buffer = nullptr;
        slot.offset = 0;
        slot.size = 0;
        const RwUInt32 size = bytes > rwD3D8DYNAMICVERTEXBUFFERSIZE ? bytes : rwD3D8DYNAMICVERTEXBUFFERSIZE;
        if (!RwD3D8DynamicVertexBufferCreate(0, size, &slot.buffer))
        {
            slot.buffer = nullptr;
            return FALSE;
        }
        slot.size = size;
        position = 0;
    }

    IDirect3DVertexBuffer8 *buffer = static_cast<IDirect3DVertexBuffer8 *>(slot.buffer);
    BYTE *data = nullptr;
    HRESULT hr;
    if (position == 0)
    {
        hr = DXCHECK(IDirect3DVertexBuffer8_Lock(buffer, 0, bytes, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK));
        slot.offset = bytes;
        *baseIndexOut = 0;
    }
    else
    {
        hr = DXCHECK(IDirect3DVertexBuffer8_Lock(buffer, position, bytes, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK));
        slot.offset = position + bytes;
        *baseIndexOut = position / vertexSize;
    }
    *vertexBufferOut = slot.buffer;
    *vertexDataOut = SUCCEEDED(hr) ? data : nullptr;
    return SUCCEEDED(hr);
}

RwBool RwD3D8DynamicVertexBufferUnlock(void *vertexBuffer)
{
    RWAPIFUNCTION();
    RWASSERTRET(vertexBuffer, FALSE);
    return SUCCEEDED(
        DXCHECK(IDirect3DVertexBuffer8_Unlock(static_cast<IDirect3DVertexBuffer8 *>(vertexBuffer))));
}

/* ---- Index buffers ---- */

RwBool RwD3D8IndexBufferCreate(RwUInt32 numIndices, void **indexBuffer)
{
    RWAPIFUNCTION();
    RWASSERTRETM(indexBuffer, "indexBuffer", FALSE);
    /* Counts come from model files: a byte size that wraps would give a small buffer that the
     * caller then fills with every index. */
    RWASSERTRETM(numIndices <= 0x7FFFFFFF, "numIndices <= 0x7FFFFFFF", FALSE);
    IDirect3DIndexBuffer8 *created = nullptr;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_CreateIndexBuffer(_RwD3DDevice, numIndices * sizeof(RwUInt16), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &created));
    *indexBuffer = SUCCEEDED(hr) ? created : nullptr;
    return SUCCEEDED(hr);
}

RwBool _rwD3D8IndexBuffer32bitsCreate(RwUInt32 numIndices, void **indexBuffer)
{
    RWFUNCTION();
    RWASSERTRETM(indexBuffer, "indexBuffer", FALSE);
    /* Counts come from model files: a byte size that wraps would give a small buffer that the
     * caller then fills with every index. */
    RWASSERTRETM(numIndices <= 0x3FFFFFFF, "numIndices <= 0x3FFFFFFF", FALSE);
    IDirect3DIndexBuffer8 *created = nullptr;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_CreateIndexBuffer(_RwD3DDevice, numIndices * sizeof(RwUInt32), D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED, &created));
    *indexBuffer = SUCCEEDED(hr) ? created : nullptr;
    return SUCCEEDED(hr);
}
