/* Vertex and pixel shader records.
 *
 * Shaders live in the device's default memory and are lost at every reset.
 * Each shader made through the driver is recorded with its token streams and
 * the address of the caller's handle variable, so that a reset can delete
 * them (storing 0 in the handles), and re-create them afterwards, storing the
 * new handles. The driver keeps the token streams by address: the caller
 * keeps them alive while the shader exists. */
#include "d3d8devfuncs.h"

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "rwd3d8.h"

namespace
{

struct VertexShaderRecord
{
    const RwUInt32 *declaration;
    const RwUInt32 *function;
    RwUInt32 *handle; /* the caller's handle variable */
    RwUInt32 usage;
    VertexShaderRecord *next;
};

struct PixelShaderRecord
{
    const RwUInt32 *function;
    RwUInt32 *handle;
    PixelShaderRecord *next;
};

RwFreeList *VertexShaderFreeList = nullptr;
VertexShaderRecord *VertexShaderList = nullptr;
RwFreeList *PixelShaderFreeList = nullptr;
PixelShaderRecord *PixelShaderList = nullptr;

/* Unlinks and frees the first record whose handle variable holds the handle. */
template <typename Record>
void ForgetRecord(Record *&list, RwFreeList *freeList, RwUInt32 handle)
{
    Record *previous = nullptr;
    for (Record *record = list; record; previous = record, record = record->next)
    {
        if (record->handle && *record->handle == handle)
        {
            if (record == list)
                list = record->next;
            else
                previous->next = record->next;
            RwFreeListFree(freeList, record);
            return;
        }
    }
}

template <typename Record>
void DestroyRecords(Record *&list, RwFreeList *&freeList)
{
    while (list)
    {
        Record *record = list;
        list = record->next;
        RwFreeListFree(freeList, record);
    }
    if (freeList)
    {
        RwFreeListDestroy(freeList);
        freeList = nullptr;
    }
}

/* Deletes every recorded vertex shader the device holds, storing 0 in its handle. */
void DeleteVertexShaders(void)
{
    for (VertexShaderRecord *record = VertexShaderList; record; record = record->next)
    {
        if (record->handle && *record->handle)
        {
            DXCHECK(IDirect3DDevice8_DeleteVertexShader(_RwD3DDevice, *record->handle));
            *record->handle = 0;
        }
    }
}

} // namespace

/* ---- Vertex shaders ---- */

RwBool RwD3D8CreateVertexShader(const RwUInt32 *declaration, const RwUInt32 *function, RwUInt32 *handle,
                                RwUInt32 usage)
{
    RWAPIFUNCTION();
    RWASSERTRET(handle, FALSE);
    if (!VertexShaderFreeList)
    {
        VertexShaderFreeList = RwFreeListCreate(sizeof(VertexShaderRecord), 50, 4);
        if (!VertexShaderFreeList)
            return FALSE;
    }
    VertexShaderRecord *record = static_cast<VertexShaderRecord *>(RwFreeListAlloc(VertexShaderFreeList));
    if (!record)
        return FALSE;
    if (FAILED(DXCHECK(IDirect3DDevice8_CreateVertexShader(_RwD3DDevice, declaration, function, handle, usage))))
    {
        RwFreeListFree(VertexShaderFreeList, record);
        return FALSE;
    }
    /* The device may hand out the number of a shader deleted earlier: forget the cached one. */
    D3D8ClearCacheVertexShader();
    *record = VertexShaderRecord{declaration, function, handle, usage, VertexShaderList};
    VertexShaderList = record;
    return TRUE;
}

void RwD3D8DeleteVertexShader(RwUInt32 handle)
{
    RWAPIFUNCTION();
    DXCHECK(IDirect3DDevice8_DeleteVertexShader(_RwD3DDevice, handle));
    ForgetRecord(VertexShaderList, VertexShaderFreeList, handle);
}

RwBool RwD3D8SetVertexShaderConstant(RwUInt32 registerAddress, const void *constantData, RwUInt32 constantCount)
{
    return SUCCEEDED(DXCHECK(IDirect3DDevice8_SetVertexShaderConstant(_RwD3DDevice, registerAddress, constantData, constantCount)));
}

void D3D8VertexShaderListRelease(void)
{
    D3D8ClearCacheVertexShader();
    DeleteVertexShaders();
}

RwBool D3D8VertexShaderListRestore(void)
{
    for (VertexShaderRecord *record = VertexShaderList; record; record = record->next)
    {
        if (record->handle && *record->handle == 0)
        {
            if (FAILED(DXCHECK(IDirect3DDevice8_CreateVertexShader(_RwD3DDevice, record->declaration, record->function, record->handle, record->usage))))
                return FALSE;
        }
    }
    return TRUE;
}

void D3D8VertexShaderListDestroy(void)
{
    DeleteVertexShaders();
    DestroyRecords(VertexShaderList, VertexShaderFreeList);
}

/* ---- Pixel shaders ---- */

RwBool RwD3D8CreatePixelShader(const RwUInt32 *function, RwUInt32 *handle)
{
    RWAPIFUNCTION();
    RWASSERTRET(handle, FALSE);
    if (!PixelShaderFreeList)
    {
        PixelShaderFreeList = RwFreeListCreate(sizeof(PixelShaderRecord), 40, 4);
        if (!PixelShaderFreeList)
            return FALSE;
    }
    PixelShaderRecord *record = static_cast<PixelShaderRecord *>(RwFreeListAlloc(PixelShaderFreeList));
    if (!record)
        return FALSE;
    if (FAILED(DXCHECK(IDirect3DDevice8_CreatePixelShader(_RwD3DDevice, function, handle))))
    {
        RwFreeListFree(PixelShaderFreeList, record);
        return FALSE;
    }
    *record = PixelShaderRecord{function, handle, PixelShaderList};
    PixelShaderList = record;
    return TRUE;
}

void RwD3D8DeletePixelShader(RwUInt32 handle)
{
    RWAPIFUNCTION();
    DXCHECK(IDirect3DDevice8_DeletePixelShader(_RwD3DDevice, handle));
    ForgetRecord(PixelShaderList, PixelShaderFreeList, handle);
}

RwBool RwD3D8SetPixelShaderConstant(RwUInt32 registerAddress, const void *constantData, RwUInt32 constantCount)
{
    return SUCCEEDED(DXCHECK(IDirect3DDevice8_SetPixelShaderConstant(_RwD3DDevice, registerAddress, constantData, constantCount)));
}

void D3D8PixelShaderListRelease(void)
{
    for (PixelShaderRecord *record = PixelShaderList; record; record = record->next)
    {
        if (record->handle && *record->handle)
        {
            DXCHECK(IDirect3DDevice8_DeletePixelShader(_RwD3DDevice, *record->handle));
            *record->handle = 0;
        }
    }
}

RwBool D3D8PixelShaderListRestore(void)
{
    for (PixelShaderRecord *record = PixelShaderList; record; record = record->next)
    {
        if (record->handle && *record->handle == 0)
        {
            if (FAILED(DXCHECK(IDirect3DDevice8_CreatePixelShader(_RwD3DDevice, record->function, record->handle))))
                return FALSE;
        }
    }
    return TRUE;
}

void D3D8PixelShaderListDestroy(void)
{
    D3D8PixelShaderListRelease();
    DestroyRecords(PixelShaderList, PixelShaderFreeList);
}
