/* Im2D drawing on Direct3D 8: the device record's four 2D functions.
 *
 * Im2D vertices are laid out as the device's transformed, lit, single-
 * textured vertex (format 0x144, 28 bytes), so they are copied into a vertex
 * buffer unchanged, only moved by the camera raster's position in its parent
 * raster. Vertices are appended behind those already drawn and the buffer is
 * discarded only when a draw no longer fits. Without hardware transform and
 * lighting and with more than 8 MB of free texture memory the driver keeps
 * its own 9,362-vertex buffer; otherwise it streams through the shared
 * dynamic vertex buffers. Indexed primitives with fewer vertices than indices
 * go through one 10,000-index buffer; the others are expanded into plain ones.
 *
 * Every vertex number and index comes from the caller and indexes the
 * caller's arrays, so calls with one outside the array are refused, as are
 * draws larger than the own buffer and draws with no camera being drawn. */
#include "d3d8im2d.h"

#include <cstring>

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8rendst.h"
#include "rwd3d8.h"

namespace
{

const RwUInt32 IM2D_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const RwUInt32 VERTEX_SIZE = sizeof(RwIm2DVertex);
const RwUInt32 BUFFER_MAX_VERTEX_SIZE = 0x40000;
const RwInt32 BUFFER_MAX_VERTEX = static_cast<RwInt32>(BUFFER_MAX_VERTEX_SIZE / VERTEX_SIZE); /* 9362 */
const RwInt32 BUFFER_MAX_INDEX = 10000;
const DWORD USAGE_2D = D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP | D3DUSAGE_DYNAMIC;

static_assert(sizeof(RwIm2DVertex) == 28, "Im2D vertices are copied as the device's 28-byte vertex");

/* Direct3D primitive types of the engine's primitive types 0-5. */
const RwUInt32 _RwD3D8PrimConvTable[6] = {0, D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST,
                                          D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};

void *CurrentVertexBuffer = nullptr; /* own buffer or the shared one of the last lock */
RwBool OwnVertexBuffer = FALSE;
IDirect3DVertexBuffer8 *OwnBuffer = nullptr;
RwUInt32 CurrentBaseIndex = 0;
IDirect3DIndexBuffer8 *IndexBuffer2D = nullptr;
RwInt32 IB2DOffset = 0;

void ReportAssert(const RwChar *function, const RwChar *text)
{
    RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, function, text);
}

/* Room for n vertices behind those already drawn; null when nothing could be locked. */
RwIm2DVertex *LockVertexSpace(RwInt32 n)
{
    BYTE *data = nullptr;
    const UINT bytes = static_cast<UINT>(n) * VERTEX_SIZE;
    if (OwnVertexBuffer)
    {
        HRESULT hr;
        if (CurrentBaseIndex + static_cast<RwUInt32>(n) <= static_cast<RwUInt32>(BUFFER_MAX_VERTEX))
        {
            hr = DXCHECK(IDirect3DVertexBuffer8_Lock(OwnBuffer, CurrentBaseIndex * VERTEX_SIZE, bytes, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK));
        }
        else
        {
            CurrentBaseIndex = 0;
            hr = DXCHECK(IDirect3DVertexBuffer8_Lock(OwnBuffer, 0, bytes, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK));
        }
        return SUCCEEDED(hr) ? reinterpret_cast<RwIm2DVertex *>(data) : nullptr;
    }
    void *shared = nullptr;
    if (!RwD3D8DynamicVertexBufferLock(VERTEX_SIZE, static_cast<RwUInt32>(n), &CurrentVertexBuffer, &shared,
                                       &CurrentBaseIndex))
        return nullptr;
    return static_cast<RwIm2DVertex *>(shared);
}

void UnlockVertexSpace(void)
{
    DXCHECK(IDirect3DVertexBuffer8_Unlock(static_cast<IDirect3DVertexBuffer8 *>(CurrentVertexBuffer)));
}

void CopyVertex(RwIm2DVertex *out, const RwIm2DVertex &in, RwReal xOffset, RwReal yOffset)
{
    *out = in;
    out->x += xOffset;
    out->y += yOffset;
}

/* The states every 2D draw needs, then every pending state. */
void rxD3D8Im2DRenderFlush(void)
{
    RwD3D8SetVertexShader(IM2D_FVF);
    RwD3D8SetPixelShader(0);
    RwD3D8SetRenderState(D3DRS_CLIPPING, 0);
    RwD3D8SetRenderState(D3DRS_LIGHTING, 0);
    RwD3D8SetStreamSource(0, CurrentVertexBuffer, VERTEX_SIZE);
    _rwD3D8RenderStateFlushCache();
}

RwBool DrawFromBase(RwUInt32 type, RwUInt32 numPrimitives)
{
    return SUCCEEDED(DXCHECK(IDirect3DDevice8_DrawPrimitive(_RwD3DDevice, type, CurrentBaseIndex, numPrimitives)));
}

/* The raster whose position moves the vertices: the driver's camera's; null (after the report)
 * without a camera or raster. */
RwRaster *CameraRaster(const RwChar *function)
{
    if (!dgGGlobals.curCamera)
    {
        ReportAssert(function, "dgGGlobals.curCamera");
        return nullptr;
    }
    RwRaster *raster = RwCameraGetRaster(dgGGlobals.curCamera);
    if (!raster)
        ReportAssert(function, "raster");
    return raster;
}

/* Primitives of n vertices or indices of an engine primitive type; FALSE after the report when
 * n is too small (the count would wrap) or the type unknown. */
RwBool Im2DPrimitiveCount(const RwChar *function, RwPrimitiveType primType, RwInt32 n, const RwChar *tooFewLines,
                          const RwChar *tooFewTriangles, RwUInt32 *count)
{
    switch (primType)
    {
    case rwPRIMTYPELINELIST:
    case rwPRIMTYPEPOLYLINE:
        if (n <= 1)
        {
            ReportAssert(function, tooFewLines);
            return FALSE;
        }
        *count = static_cast<RwUInt32>(primType == rwPRIMTYPELINELIST ? n / 2 : n - 1);
        return TRUE;
    case rwPRIMTYPETRILIST:
    case rwPRIMTYPETRISTRIP:
    case rwPRIMTYPETRIFAN:
        if (n <= 2)
        {
            ReportAssert(function, tooFewTriangles);
            return FALSE;
        }
        *count = static_cast<RwUInt32>(primType == rwPRIMTYPETRILIST ? n / 3 : n - 2);
        return TRUE;
    default:
        ReportAssert(function, "FALSE");
        return FALSE;
    }
}

/* A draw of n vertices fits the 2D buffer (the own buffer holds no more). */
RwBool FitsBuffer(const RwChar *function, RwInt32 n)
{
    if (n > BUFFER_MAX_VERTEX)
    {
        ReportAssert(function, "numVertices <= BUFFER_MAX_VERTEX");
        return FALSE;
    }
    return TRUE;
}

/* Draws vertices picked by number (lines and triangles). */
RwBool DrawPicked(const RwChar *function, RwIm2DVertex *vertices, RwInt32 numVertices, const RwInt32 *picks,
                  RwInt32 count, RwUInt32 type)
{
    if (!vertices)
    {
        ReportAssert(function, "verts");
        return FALSE;
    }
    for (RwInt32 i = 0; i < count; i++)
    {
        if (picks[i] < 0 || picks[i] >= numVertices)
        {
            ReportAssert(function, "vert < numVertices");
            return FALSE;
        }
    }
    RwRaster *raster = CameraRaster(function);
    if (!raster)
        return FALSE;
    RwIm2DVertex *space = LockVertexSpace(count);
    if (!space)
        return FALSE;
    const RwReal x = static_cast<RwReal>(raster->xOffset);
    const RwReal y = static_cast<RwReal>(raster->yOffset);
    for (RwInt32 i = 0; i < count; i++)
        CopyVertex(&space[i], vertices[picks[i]], x, y);
    UnlockVertexSpace();
    rxD3D8Im2DRenderFlush();
    const RwBool drawn = DrawFromBase(type, 1);
    CurrentBaseIndex += static_cast<RwUInt32>(count);
    return drawn;
}

/* Copies a block of vertices, moved by the raster's offset when it has one. */
void CopyBlock(RwIm2DVertex *space, const RwIm2DVertex *vertices, RwInt32 n, const RwRaster *raster)
{
    if (raster->xOffset == 0 && raster->yOffset == 0)
    {
        std::memcpy(space, vertices, static_cast<size_t>(n) * VERTEX_SIZE);
        return;
    }
    const RwReal x = static_cast<RwReal>(raster->xOffset);
    const RwReal y = static_cast<RwReal>(raster->yOffset);
    for (RwInt32 i = 0; i < n; i++)
        CopyVertex(&space[i], vertices[i], x, y);
}

/* The indexed path: vertices once, the indices through the index buffer. */
RwBool DrawThroughIndexBuffer(RwUInt32 type, RwUInt32 count, const RwIm2DVertex *vertices, RwInt32 numVertices,
                              const RwImVertexIndex *indices, RwInt32 numIndices, const RwRaster *raster)
{
    RwIm2DVertex *space = LockVertexSpace(numVertices);
    if (!space)
        return FALSE;
    CopyBlock(space, vertices, numVertices, raster);
    UnlockVertexSpace();

    BYTE *data = nullptr;
    const UINT bytes = static_cast<UINT>(numIndices) * sizeof(RwImVertexIndex);
    HRESULT hr;
    if (IB2DOffset + numIndices <= BUFFER_MAX_INDEX)
    {
        hr = DXCHECK(IDirect3DIndexBuffer8_Lock(IndexBuffer2D, static_cast<UINT>(IB2DOffset) * sizeof(RwImVertexIndex), bytes, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK));
    }
    else
    {
        IB2DOffset = 0;
        hr = DXCHECK(IDirect3DIndexBuffer8_Lock(IndexBuffer2D, 0, bytes, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK));
    }
    RwBool drawn = FALSE;
    if (SUCCEEDED(hr))
    {
        std::memcpy(data, indices, bytes);
        DXCHECK(IDirect3DIndexBuffer8_Unlock(IndexBuffer2D));
        rxD3D8Im2DRenderFlush();
        RwD3D8SetIndices(IndexBuffer2D, CurrentBaseIndex);
        drawn = SUCCEEDED(DXCHECK(IDirect3DDevice8_DrawIndexedPrimitive(_RwD3DDevice, type, 0, static_cast<UINT>(numVertices), static_cast<UINT>(IB2DOffset), count)));
        IB2DOffset += numIndices;
    }
    CurrentBaseIndex += static_cast<RwUInt32>(numVertices);
    return drawn;
}

} // namespace

RwBool _rwD3D8Im2DRenderOpen(void)
{
    RWFUNCTION();
    OwnVertexBuffer = FALSE;
    OwnBuffer = nullptr;
    CurrentVertexBuffer = nullptr;
    CurrentBaseIndex = 0;
    if (!(_RwD3D8DeviceCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) &&
        IDirect3DDevice8_GetAvailableTextureMem(_RwD3DDevice) > 0x800000)
    {
        if (SUCCEEDED(DXCHECK(IDirect3DDevice8_CreateVertexBuffer(_RwD3DDevice, BUFFER_MAX_VERTEX_SIZE, USAGE_2D, IM2D_FVF, D3DPOOL_DEFAULT, &OwnBuffer))))
        {
            OwnVertexBuffer = TRUE;
            CurrentVertexBuffer = OwnBuffer;
        }
        else
        {
            OwnBuffer = nullptr;
        }
    }
    IB2DOffset = 0;
    if (FAILED(DXCHECK(IDirect3DDevice8_CreateIndexBuffer(_RwD3DDevice, BUFFER_MAX_INDEX * sizeof(RwImVertexIndex), USAGE_2D, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &IndexBuffer2D))))
    {
        IndexBuffer2D = nullptr;
        _rwD3D8Im2DRenderClose();
        return FALSE;
    }
    return TRUE;
}

void _rwD3D8Im2DRenderClose(void)
{
    if (OwnVertexBuffer && OwnBuffer)
        IDirect3DVertexBuffer8_Release(OwnBuffer);
    OwnBuffer = nullptr;
    OwnVertexBuffer = FALSE;
    CurrentVertexBuffer = nullptr;
    if (IndexBuffer2D)
    {
        IDirect3DIndexBuffer8_Release(IndexBuffer2D);
        IndexBuffer2D = nullptr;
    }
}

RwBool _rwD3D8Im2DRenderLine(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2)
{
    RWFUNCTION();
    const RwInt32 picks[2] = {vert1, vert2};
    return DrawPicked(__func__, vertices, numVertices, picks, 2, D3DPT_LINELIST);
}

RwBool _rwD3D8Im2DRenderTriangle(RwIm2DVertex *vertices, RwInt32 numVertices, RwInt32 vert1, RwInt32 vert2,
                                 RwInt32 vert3)
{
    RWFUNCTION();
    const RwInt32 picks[3] = {vert1, vert2, vert3};
    return DrawPicked(__func__, vertices, numVertices, picks, 3, D3DPT_TRIANGLELIST);
}

RwBool _rwD3D8Im2DRenderPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices)
{
    RWFUNCTION();
    RWASSERTRETM(vertices, "verts", FALSE);
    RwRaster *raster = dgGGlobals.curCamera ? RwCameraGetRaster(dgGGlobals.curCamera) : RwRasterGetCurrentContext();
    RWASSERTRET(raster, FALSE);
    RwUInt32 count;
    if (!Im2DPrimitiveCount(__func__, primType, numVertices, "numVerts > 1", "numVerts > 2", &count))
        return FALSE;
    if (!FitsBuffer(__func__, numVertices))
        return FALSE;
    RwIm2DVertex *space = LockVertexSpace(numVertices);
    if (!space)
        return FALSE;
    CopyBlock(space, vertices, numVertices, raster);
    UnlockVertexSpace();
    rxD3D8Im2DRenderFlush();
    const RwBool drawn = DrawFromBase(_RwD3D8PrimConvTable[primType], count);
    CurrentBaseIndex += static_cast<RwUInt32>(numVertices);
    return drawn;
}

RwBool _rwD3D8Im2DRenderIndexedPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                                         RwImVertexIndex *indices, RwInt32 numIndices)
{
    RWFUNCTION();
    RWASSERTRETM(vertices, "verts", FALSE);
    RWASSERTRETM(indices, "indices", FALSE);
    RwRaster *raster = CameraRaster(__func__);
    if (!raster)
        return FALSE;
    RwUInt32 count;
    if (!Im2DPrimitiveCount(__func__, primType, numIndices, "numIndices > 1", "numIndices > 2", &count))
        return FALSE;
    for (RwInt32 i = 0; i < numIndices; i++)
    {
        if (indices[i] >= numVertices)
        {
            ReportAssert(__func__, "validIndex");
            return FALSE;
        }
    }
    const RwUInt32 type = _RwD3D8PrimConvTable[primType];

    if (numVertices < numIndices)
    {
        if (!IndexBuffer2D || numIndices > BUFFER_MAX_INDEX)
            return FALSE;
        if (!FitsBuffer(__func__, numVertices))
            return FALSE;
        return DrawThroughIndexBuffer(type, count, vertices, numVertices, indices, numIndices, raster);
    }

    if (!FitsBuffer(__func__, numIndices))
        return FALSE;
    RwIm2DVertex *space = LockVertexSpace(numIndices);
    if (!space)
        return FALSE;
    const RwReal x = static_cast<RwReal>(raster->xOffset);
    const RwReal y = static_cast<RwReal>(raster->yOffset);
    for (RwInt32 i = 0; i < numIndices; i++)
        CopyVertex(&space[i], vertices[indices[i]], x, y);
    UnlockVertexSpace();
    rxD3D8Im2DRenderFlush();
    const RwBool drawn = DrawFromBase(type, count);
    CurrentBaseIndex += static_cast<RwUInt32>(numIndices);
    return drawn;
}
