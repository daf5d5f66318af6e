/* The Im3D back end's device table, filled with the driver's own cached
 * setters, streaming buffers, render-state flush and error reports, and with
 * the device's index-buffer and draw calls. The Im3D pipelines are part of
 * the core and cannot call the driver directly; the driver installs this
 * table when its device starts (before the engine's modules open) and takes
 * it away when the device stops. */
#include "d3d8devfuncs.h"

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8rendst.h"
#include "im3dd3d8.h"
#include "rwd3d8.h"

namespace
{

RwUInt32 GetDevCaps(void) { return _RwD3D8DeviceCaps.DevCaps; }

RwInt32 CreateIndexBuffer(RwUInt32 length, RwUInt32 usage, RwUInt32 format, RwUInt32 pool, void **indexBuffer)
{
    IDirect3DIndexBuffer8 *created = nullptr;
    const HRESULT hr = IDirect3DDevice8_CreateIndexBuffer(_RwD3DDevice, length, usage, format, pool, &created);
    *indexBuffer = SUCCEEDED(hr) ? created : nullptr;
    return hr;
}

RwInt32 LockIndexBuffer(void *indexBuffer, RwUInt32 offset, RwUInt32 size, RwUInt8 **data, RwUInt32 flags)
{
    return IDirect3DIndexBuffer8_Lock(static_cast<IDirect3DIndexBuffer8 *>(indexBuffer), offset, size, data, flags);
}

RwInt32 UnlockIndexBuffer(void *indexBuffer)
{
    return IDirect3DIndexBuffer8_Unlock(static_cast<IDirect3DIndexBuffer8 *>(indexBuffer));
}

void ReleaseIndexBuffer(void *indexBuffer)
{
    IDirect3DIndexBuffer8_Release(static_cast<IDirect3DIndexBuffer8 *>(indexBuffer));
}

void VertexAlphaEnable(RwBool enable) { _rwD3D8RenderStateVertexAlphaEnable(enable); }

RwInt32 DrawPrimitive(RwUInt32 type, RwUInt32 startVertex, RwUInt32 primitiveCount)
{
    return IDirect3DDevice8_DrawPrimitive(_RwD3DDevice, type, startVertex, primitiveCount);
}

RwInt32 DrawIndexedPrimitive(RwUInt32 type, RwUInt32 minIndex, RwUInt32 numVertices, RwUInt32 startIndex,
                             RwUInt32 primitiveCount)
{
    return IDirect3DDevice8_DrawIndexedPrimitive(_RwD3DDevice, type, minIndex, numVertices, startIndex,
                                                 primitiveCount);
}

RwInt32 DrawIndexedPrimitiveUP(RwUInt32 type, RwUInt32 minIndex, RwUInt32 numVertices, RwUInt32 primitiveCount,
                               const void *indexData, RwUInt32 indexFormat, const void *vertexData, RwUInt32 stride)
{
    return IDirect3DDevice8_DrawIndexedPrimitiveUP(_RwD3DDevice, type, minIndex, numVertices, primitiveCount,
                                                   indexData, indexFormat, vertexData, stride);
}

RwInt32 DrawPrimitiveUP(RwUInt32 type, RwUInt32 primitiveCount, const void *vertexData, RwUInt32 stride)
{
    return IDirect3DDevice8_DrawPrimitiveUP(_RwD3DDevice, type, primitiveCount, vertexData, stride);
}

RwInt32 CheckError(RwInt32 result, const RwChar *callText, const RwChar *file, RwUInt32 line)
{
    return _rwD3D8CheckError(result, callText, file, line);
}

const RwD3D8Im3DDevice Im3DDeviceTable = {
    GetDevCaps,
    CreateIndexBuffer,
    LockIndexBuffer,
    UnlockIndexBuffer,
    ReleaseIndexBuffer,
    VertexAlphaEnable,
    RwD3D8SetTransformWorld,
    RwD3D8SetRenderState,
    RwD3D8SetPixelShader,
    RwD3D8SetVertexShader,
    RwD3D8DynamicVertexBufferLock,
    RwD3D8DynamicVertexBufferUnlock,
    RwD3D8SetStreamSource,
    RwD3D8SetIndices,
    _rwD3D8RenderStateFlushCache,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawIndexedPrimitiveUP,
    DrawPrimitiveUP,
    CheckError,
};

} // namespace

void _rwD3D8Im3DDeviceInstall(RwBool install) { _rwD3D8Im3DSetDevice(install ? &Im3DDeviceTable : nullptr); }
