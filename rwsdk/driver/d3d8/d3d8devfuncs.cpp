/* Device functions for plug-ins: the state caches (shaders, stream source,
 * indices, transforms, material, lights), the draw calls, the format checks,
 * the frustum tests and a few queries.
 *
 * Every setter compares with a copy of what it last sent and calls Direct3D
 * only on a change; matrices and materials are compared word by word. The
 * copies are updated even when the call fails (the device then holds an
 * unknown value, and the next different value is sent anyway), except the
 * shader caches, which fall back to none. A reset empties every cache but the
 * light cache, which is replayed instead; that replay and RwD3D8GetLight only
 * use entries that were really set, since growing the cache for a high index
 * leaves the entries below it unset. Draw counts that are too small for their
 * primitive type are refused: the primitive count would wrap around and the
 * device would read far beyond the caller's vertices. */
#include "d3d8devfuncs.h"

#include <cstdint>
#include <cstring>

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8rendst.h"
#include "d3d8worldlights.h"
#include "rwd3d8.h"

namespace
{

// Row by row, with the translation in the fourth row. It stands in for a null matrix in the
// setters and for an empty cache entry in RwD3D8GetTransform.
const D3DMATRIX IdentityMatrix = {{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                    0.0f, 0.0f, 1.0f}}};

/* What a buffer cache holds before anything was set (no real buffer has this address). */
void *const UnknownBuffer = reinterpret_cast<void *>(UINTPTR_MAX);
// The shader setters skip a handle equal to the cached one, so this value must not be passed as a
// real handle: after a clear it would be taken as already set.
const RwUInt32 UnknownShader = 0xFFFFFFFFu;

/* One light as last sent. set: SetLight was called for this index (entries below a higher
 * index are created unset). */
struct LightCacheEntry
{
    D3DLIGHT8 light;
    // FALSE when the entry is created. After that RwD3D8EnableLight alone changes it; sending new
    // light data leaves it as it was.
    RwBool enabled;
    RwBool set;
};

RwUInt32 LastVertexShaderUsed = UnknownShader;
RwUInt32 LastPixelShaderUsed = UnknownShader;
void *LastStreamBufferUsed = UnknownBuffer;
RwUInt32 LastStreamStrideUsed = 0;
void *LastIndexBufferUsed = UnknownBuffer;
RwUInt32 LastBaseIndexUsed = 0xFFFFFFFFu;

// Owns the matrices that LastMatrixUsed points to. Null until the first D3D8ClearCacheMatrix and
// again after D3D8DestroyCacheMatrix; without it the entries stay null.
RwFreeList *MatrixFreeList = nullptr;
// Indexed by transform state. A null entry means that nothing is known about the state, so the
// next matrix for it is sent without a comparison.
D3DMATRIX *LastMatrixUsed[rwD3D8TRANSFORMSTATECOUNT] = {};
// TRUE after an identity was sent as the world matrix by way of a null pointer or the identity
// flag. It lets RwD3D8SetTransformWorld skip a repeat without comparing sixteen floats.
RwBool WorldIsIdentity = FALSE;
D3DMATRIX d3dMatrix = IdentityMatrix; /* fourth column stays (0, 0, 0, 1) */

D3DMATERIAL8 LastMaterialUsed = {};
/* Built by RwD3D8SetSurfaceProperties; specular and emissive stay (0, 0, 0, 1), power 0. */
D3DMATERIAL8 material = {{0.0f, 0.0f, 0.0f, 1.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f},
                         0.0f};

// One heap block with NumLightsCache entries, indexed by light number. Growing it may move it, so
// a pointer to an entry must not be kept across a call to LightEntryFor.
LightCacheEntry *LightsCache = nullptr;
RwInt32 NumLightsCache = 0;

RwUInt32 StencilClearValue = 0;

// Compares bits, not float values: 0.0f and -0.0f count as different, which costs one extra call
// to the device and does no harm.
RwBool D3D8MemEqual(const void *a, const void *b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// Needs a valid MatrixFreeList; both callers test for it. Each entry is nulled as it is freed, or
// a later RwD3D8SetTransform would compare with and write to a matrix it no longer owns.
void ReturnCachedMatrices(void)
{
    for (D3DMATRIX *&entry : LastMatrixUsed)
    {
        if (entry)
        {
            RwFreeListFree(MatrixFreeList, entry);
            entry = nullptr;
        }
    }
}

void ReportAssert(const RwChar *function, const RwChar *text)
{
    // The line number reported is that of this call, whichever function failed, so the function
    // name and the text are what identify the failure.
    RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, function, text);
}

/* The primitive count of n vertices (or indices) of a Direct3D primitive type; FALSE after the
 * report when n is too small for the type or the type is unknown. Point lists are drawn only
 * by the non-indexed draw from a buffer. */
RwBool PrimitiveCount(const RwChar *function, RwUInt32 type, RwUInt32 n, bool pointsAllowed, bool indexed,
                      RwUInt32 *count)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        // Leaves the switch for the shared report at the end, so a refused point list is handled
        // like an unknown type.
        if (!pointsAllowed)
            break;
        if (n < 1)
        {
            ReportAssert(function, "numVertices >= 1");
            return FALSE;
        }
        *count = n;
        return TRUE;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
        // Seven vertices give 7 / 2 = 3 separate lines, with one vertex left over, or 7 - 1 = 6
        // lines in a strip. An empty strip would give 0 - 1 = 0xFFFFFFFF, hence the test first.
        if (n < 2)
        {
            ReportAssert(function, indexed ? "numIndices > 1" : "numVertices > 1");
            return FALSE;
        }
        *count = type == D3DPT_LINELIST ? n / 2 : n - 1;
        return TRUE;
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        // Ten vertices give 10 / 3 = 3 separate triangles, with one vertex left over, or 10 - 2 =
        // 8 in a strip or fan. One vertex in a strip would wrap around to 0xFFFFFFFF.
        if (n < 3)
        {
            ReportAssert(function, indexed ? "numIndices > 2" : "numVertices > 2");
            return FALSE;
        }
        *count = type == D3DPT_TRIANGLELIST ? n / 3 : n - 2;
        return TRUE;
    default:
        break;
    }
    *count = 0;
    ReportAssert(function, "FALSE");
    return FALSE;
}

/* The cache entry of a light index, grown (new entries zeroed and unset) as needed; null when
 * memory runs out. */
LightCacheEntry *LightEntryFor(RwInt32 index)
{
    // Grows to exactly index + 1 entries: with 3 entries, index 7 makes 8 and clears entries 3 to
    // 7. The index must not be negative; the callers check that.
    if (index >= NumLightsCache)
    {
        const size_t bytes = sizeof(LightCacheEntry) * (static_cast<size_t>(index) + 1);
        void *grown = LightsCache ? RwRealloc(LightsCache, bytes) : RwMalloc(bytes);
        // The block pointer and the count are still unchanged here, so on failure the lights
        // cached so far stay usable.
        if (!grown)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
            return nullptr;
        }
        LightsCache = static_cast<LightCacheEntry *>(grown);
        // Zeroing makes set FALSE in the new entries, which is what keeps the gaps out of the
        // replay, the search and RwD3D8GetLight.
        std::memset(LightsCache + NumLightsCache, 0,
                    sizeof(LightCacheEntry) * static_cast<size_t>(index + 1 - NumLightsCache));
        NumLightsCache = index + 1;
    }
    return &LightsCache[index];
}

RwBool SendLight(RwInt32 index, const D3DLIGHT8 *light, LightCacheEntry *entry)
{
    // Sends without comparing; that decision is the caller's. The copy is stored whatever the
    // result, so a failed light is still replayed by D3D8RestoreCacheLights.
    const HRESULT hr = DXCHECK(IDirect3DDevice8_SetLight(_RwD3DDevice, static_cast<DWORD>(index), light));
    entry->light = *light;
    entry->set = TRUE;
    return SUCCEEDED(hr);
}

/* The size-0 camera extension: forgets the driver's current camera when that camera goes. */
void *D3D8CameraDestructor(void *object, RwInt32 offset, RwInt32 size)
{
    if (dgGGlobals.curCamera == object)
        dgGGlobals.curCamera = nullptr;
    return object;
}

// Registered as the constructor: the extension has no data to set up, so the object is just handed
// back.
void *D3D8CameraNothing(void *object, RwInt32 offset, RwInt32 size) { return object; }

void *D3D8CameraCopyNothing(void *dst, const void *src, RwInt32 offset, RwInt32 size) { return dst; }

} // namespace

/* ---- Caches ---- */

void D3D8ClearCacheShaders(void)
{
    // Forgets the stream source and the indices as well as the shaders, so the next call of each
    // of these setters reaches the device.
    LastVertexShaderUsed = UnknownShader;
    LastPixelShaderUsed = UnknownShader;
    LastStreamBufferUsed = UnknownBuffer;
    LastStreamStrideUsed = 0;
    LastIndexBufferUsed = UnknownBuffer;
    LastBaseIndexUsed = 0xFFFFFFFFu;
}

void D3D8ClearCacheVertexShader(void) { LastVertexShaderUsed = UnknownShader; }

// Serves both to set up the matrix cache and to empty it: the first call creates the free list,
// later calls return the matrices to it and purge it.
void D3D8ClearCacheMatrix(void)
{
    // Cleared although the world entry is filled with the identity below, so that the next
    // identity given to RwD3D8SetTransformWorld is really sent.
    WorldIsIdentity = FALSE;
    if (MatrixFreeList)
    {
        // The matrices go back before the purge, so that it finds none of them still in use.
        ReturnCachedMatrices();
        RwFreeListPurge(MatrixFreeList);
    }
    else
    {
        MatrixFreeList = RwFreeListCreate(sizeof(D3DMATRIX), 15, 16);
        for (D3DMATRIX *&entry : LastMatrixUsed)
            entry = nullptr;
    }
    // Without a free list the driver still works: RwD3D8SetTransform finds null entries and sends
    // every matrix.
    if (!MatrixFreeList)
        return;
    // RwD3D8SetTransformWorld does not allocate the world entry but asserts that it exists, so it
    // is made here in advance.
    D3DMATRIX *world = static_cast<D3DMATRIX *>(RwFreeListAlloc(MatrixFreeList));
    if (world)
    {
        *world = IdentityMatrix;
        LastMatrixUsed[D3DTS_WORLD] = world;
    }
}

void D3D8ClearCacheMaterial(void) { LastMaterialUsed = D3DMATERIAL8{}; }

void D3D8DestroyCacheMatrix(void)
{
    if (!MatrixFreeList)
        return;
    ReturnCachedMatrices();
    RwFreeListDestroy(MatrixFreeList);
    // Nulling the list makes a second call harmless and lets D3D8ClearCacheMatrix create a new
    // one.
    MatrixFreeList = nullptr;
}

void D3D8DestroyCacheLights(void)
{
    if (LightsCache)
        RwFree(LightsCache);
    // Pointer and count are reset together: LightEntryFor chooses between allocating and growing
    // by the pointer, and decides whether an index is in range by the count.
    LightsCache = nullptr;
    NumLightsCache = 0;
}

// Drops the lights too, so after this D3D8RestoreCacheLights has nothing to replay until lights
// are set again.
void D3D8ClearCache(void)
{
    D3D8ClearCacheShaders();
    D3D8ClearCacheMatrix();
    D3D8DestroyCacheLights();
    D3D8ClearCacheMaterial();
}

// The highest index used plus one, not the number of lights set: if only light 5 was set, the size
// is 6.
RwInt32 D3D8LightCacheSize(void) { return NumLightsCache; }

RwBool D3D8RestoreCacheLights(void)
{
    RWFUNCTION();
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, __func__,
                  _rwDebugSprintf("NumLights: %d", NumLightsCache));
    HRESULT hr = D3D_OK;
    for (RwInt32 i = 0; i < NumLightsCache; i++)
    {
        if (!LightsCache[i].set)
            continue;
        // The light is defined before it is switched, because Direct3D gives an undefined light
        // default properties when it is enabled. The state is sent for disabled lights too.
        DXCHECK(IDirect3DDevice8_SetLight(_RwD3DDevice, static_cast<DWORD>(i), &LightsCache[i].light));
        hr = DXCHECK(IDirect3DDevice8_LightEnable(_RwD3DDevice, static_cast<DWORD>(i), LightsCache[i].enabled));
    }
    return SUCCEEDED(hr);
}

/* ---- Shaders, stream source and indices ---- */

RwBool RwD3D8SetVertexShader(RwUInt32 handle)
{
    if (handle == LastVertexShaderUsed)
        return TRUE;
    if (FAILED(DXCHECK(IDirect3DDevice8_SetVertexShader(_RwD3DDevice, handle))))
    {
        // Forgetting the handle means that a retry with the same one is sent again instead of
        // being taken as set.
        LastVertexShaderUsed = UnknownShader;
        return FALSE;
    }
    LastVertexShaderUsed = handle;
    return TRUE;
}

// Handle 0 selects the fixed-function pixel pipeline. It is cached like any other handle, since
// the empty cache holds UnknownShader and not 0.
RwBool RwD3D8SetPixelShader(RwUInt32 handle)
{
    if (handle == LastPixelShaderUsed)
        return TRUE;
    if (FAILED(DXCHECK(IDirect3DDevice8_SetPixelShader(_RwD3DDevice, handle))))
    {
        LastPixelShaderUsed = UnknownShader;
        return FALSE;
    }
    LastPixelShaderUsed = handle;
    return TRUE;
}

RwBool RwD3D8SetStreamSource(RwUInt32 streamNumber, void *streamData, RwUInt32 stride)
{
    // Both values must match: the same buffer with a stride of 36 instead of 32 is sent again. The
    // cache holds the bare address and takes no reference to the buffer.
    if (streamData == LastStreamBufferUsed && stride == LastStreamStrideUsed)
        return TRUE;
    IDirect3DVertexBuffer8 *buffer = static_cast<IDirect3DVertexBuffer8 *>(streamData);
    const HRESULT status = IDirect3DDevice8_SetStreamSource(_RwD3DDevice, streamNumber, buffer, stride);
    DXCHECK(status);
    LastStreamBufferUsed = streamData;
    LastStreamStrideUsed = stride;
    return SUCCEEDED(status);
}

RwBool RwD3D8SetIndices(void *indexData, RwUInt32 baseVertexIndex)
{
    // The base vertex is part of the comparison because Direct3D 8 sets it together with the index
    // buffer: moving to another range of a shared vertex buffer needs a new call even with the
    // same indices.
    if (indexData == LastIndexBufferUsed && baseVertexIndex == LastBaseIndexUsed)
        return TRUE;
    IDirect3DIndexBuffer8 *buffer = static_cast<IDirect3DIndexBuffer8 *>(indexData);
    const HRESULT status = IDirect3DDevice8_SetIndices(_RwD3DDevice, buffer, baseVertexIndex);
    DXCHECK(status);
    LastIndexBufferUsed = indexData;
    LastBaseIndexUsed = baseVertexIndex;
    return SUCCEEDED(status);
}

/* ---- Draws ---- */

RwBool RwD3D8DrawPrimitive(RwUInt32 primitiveType, RwUInt32 startVertex, RwUInt32 numVertices)
{
    RWAPIFUNCTION();
    RwUInt32 numPrimitives;
    if (!PrimitiveCount(__func__, primitiveType, numVertices, true, false, &numPrimitives))
        return FALSE;
    // Cached render states have to reach the device before the draw that depends on them. A
    // refused draw returns earlier and leaves them pending.
    _rwD3D8RenderStateFlushCache();
    return SUCCEEDED(
        DXCHECK(IDirect3DDevice8_DrawPrimitive(_RwD3DDevice, primitiveType, startVertex, numPrimitives)));
}

RwBool RwD3D8DrawIndexedPrimitive(RwUInt32 primitiveType, RwUInt32 minIndex, RwUInt32 numVertices,
                                  RwUInt32 startIndex, RwUInt32 numIndices)
{
    RWAPIFUNCTION();
    RwUInt32 numPrimitives;
    // The primitives follow from the indices, not the vertices: a quad drawn as a triangle list
    // has 4 vertices and 6 indices, which gives 2 triangles. minIndex and numVertices just tell
    // the device which vertices the indices may touch.
    if (!PrimitiveCount(__func__, primitiveType, numIndices, false, true, &numPrimitives))
        return FALSE;
    RWASSERT(numPrimitives <= _RwD3D8DeviceCaps.MaxPrimitiveCount);
    _rwD3D8RenderStateFlushCache();
    return SUCCEEDED(DXCHECK(IDirect3DDevice8_DrawIndexedPrimitive(_RwD3DDevice, primitiveType, minIndex, numVertices, startIndex, numPrimitives)));
}

RwBool RwD3D8DrawPrimitiveUP(RwUInt32 primitiveType, RwUInt32 numVertices, const void *data, RwUInt32 stride)
{
    RWAPIFUNCTION();
    RwUInt32 numPrimitives;
    if (!PrimitiveCount(__func__, primitiveType, numVertices, false, false, &numPrimitives))
        return FALSE;
    // Direct3D leaves stream 0 empty after a draw from user memory. Emptying it through the setter
    // keeps the cache in step; otherwise setting the earlier buffer again would be skipped and the
    // next draw would have no vertices.
    RwD3D8SetStreamSource(0, nullptr, 0);
    RwD3D8SetIndices(nullptr, 0);
    _rwD3D8RenderStateFlushCache();
    return SUCCEEDED(
        DXCHECK(IDirect3DDevice8_DrawPrimitiveUP(_RwD3DDevice, primitiveType, numPrimitives, data, stride)));
}

RwBool RwD3D8DrawIndexedPrimitiveUP(RwUInt32 primitiveType, RwUInt32 minIndex, RwUInt32 numVertices,
                                    RwUInt32 numIndices, const void *indexData, const void *vertexStreamZeroData,
                                    RwUInt32 vertexStreamZeroStride)
{
    RWAPIFUNCTION();
    RwUInt32 numPrimitives;
    if (!PrimitiveCount(__func__, primitiveType, numIndices, false, true, &numPrimitives))
        return FALSE;
    RWASSERT(numPrimitives <= _RwD3D8DeviceCaps.MaxPrimitiveCount);
    // The indexed form makes Direct3D drop the index buffer as well as stream 0, so both caches
    // are emptied through their setters.
    RwD3D8SetStreamSource(0, nullptr, 0);
    RwD3D8SetIndices(nullptr, 0);
    _rwD3D8RenderStateFlushCache();
    // The index format is fixed at 16 bits, so indexData must be an array of 16-bit indices.
    return SUCCEEDED(DXCHECK(IDirect3DDevice8_DrawIndexedPrimitiveUP(_RwD3DDevice, primitiveType, minIndex, numVertices, numPrimitives, indexData, D3DFMT_INDEX16, vertexStreamZeroData, vertexStreamZeroStride)));
}

/* ---- Transforms ---- */

RwBool RwD3D8SetTransform(RwUInt32 state, const void *matrix)
{
    RWAPIFUNCTION();
    /* The cache has one entry per state: another state would index past it. */
    RWASSERTRET(state < rwD3D8TRANSFORMSTATECOUNT, FALSE);
    RWASSERTRET(_RwD3DDevice, FALSE);
    const D3DMATRIX *wanted = matrix ? static_cast<const D3DMATRIX *>(matrix) : &IdentityMatrix;
    // A reference into the table, so that a matrix allocated below is stored there at once.
    D3DMATRIX *&entry = LastMatrixUsed[state];
    if (entry && D3D8MemEqual(entry, wanted, sizeof(D3DMATRIX)))
        return TRUE;
    // Entries are allocated on first use. If that fails the matrix is still sent, just not
    // remembered, and the next call sends again.
    if (!entry && MatrixFreeList)
        entry = static_cast<D3DMATRIX *>(RwFreeListAlloc(MatrixFreeList));
    const HRESULT hr = DXCHECK(IDirect3DDevice8_SetTransform(_RwD3DDevice, state, wanted));
    if (entry)
        std::memcpy(entry, wanted, sizeof(D3DMATRIX));
    // RwD3D8SetTransformWorld relies on this flag without comparing, so it has to follow a world
    // matrix set here. An identity passed as a real matrix counts as FALSE, which costs at most
    // one repeated call.
    if (state == D3DTS_WORLD)
        WorldIsIdentity = matrix ? FALSE : TRUE;
    return SUCCEEDED(hr);
}

void RwD3D8GetTransform(RwUInt32 state, void *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRETM(matrix != nullptr, "matrix != NULL");
    RWASSERTRET(state < rwD3D8TRANSFORMSTATECOUNT);
    // Answers from the cache, not from the device. A state with no entry reads as the identity.
    const D3DMATRIX *cached = LastMatrixUsed[state];
    std::memcpy(matrix, cached ? cached : &IdentityMatrix, sizeof(D3DMATRIX));
}

RwBool RwD3D8SetTransformWorld(const RwMatrix *matrix)
{
    RWAPIFUNCTION();
    RWASSERTRET(_RwD3DDevice, FALSE);
    D3DMATRIX *&world = LastMatrixUsed[D3DTS_WORLD];
    // With the identity flag set the matrix's own values are not read, so code that edits a matrix
    // must also keep its flags right.
    if (!matrix || (matrix->flags & rwMATRIXINTERNALIDENTITY))
    {
        if (WorldIsIdentity)
            return TRUE;
        RWASSERTM(world != nullptr, "LastMatrixUsed[D3DTS_WORLD] != NULL");
        const HRESULT hr = DXCHECK(IDirect3DDevice8_SetTransform(_RwD3DDevice, D3DTS_WORLD, &IdentityMatrix));
        if (world)
            *world = IdentityMatrix;
        WorldIsIdentity = TRUE;
        return SUCCEEDED(hr);
    }

    // The four vectors become the rows of the Direct3D matrix, three floats each; the fourth
    // column is left alone. A pos of (1, 2, 3) gives the last row (1, 2, 3, 1).
    const RwV3d *rows[4] = {&matrix->right, &matrix->up, &matrix->at, &matrix->pos};
    for (int row = 0; row < 4; row++)
    {
        d3dMatrix.m[row][0] = rows[row]->x;
        d3dMatrix.m[row][1] = rows[row]->y;
        d3dMatrix.m[row][2] = rows[row]->z;
    }
    RWASSERTM(world != nullptr, "LastMatrixUsed[D3DTS_WORLD] != NULL");
    // While the flag is TRUE the comparison is skipped and the matrix is sent, even if it happens
    // to equal the identity; the flag then goes back to FALSE.
    if (!WorldIsIdentity && world && D3D8MemEqual(world, &d3dMatrix, sizeof(D3DMATRIX)))
        return TRUE;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_SetTransform(_RwD3DDevice, D3DTS_WORLD, &d3dMatrix));
    if (world)
        *world = d3dMatrix;
    WorldIsIdentity = FALSE;
    return SUCCEEDED(hr);
}

/* ---- Material ---- */

RwBool RwD3D8SetMaterial(const D3DMATERIAL8 *newMaterial)
{
    RWAPIFUNCTION();
    RWASSERTRET(newMaterial, FALSE);
    if (D3D8MemEqual(newMaterial, &LastMaterialUsed, sizeof(D3DMATERIAL8)))
        return TRUE;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_SetMaterial(_RwD3DDevice, newMaterial));
    LastMaterialUsed = *newMaterial;
    return SUCCEEDED(hr);
}

RwBool RwD3D8SetSurfaceProperties(const RwRGBA *color, const RwSurfaceProperties *surfaceProps, RwBool modulate)
{
    RWAPIFUNCTION();
    RWASSERTRET(color, FALSE);
    RWASSERTRET(surfaceProps, FALSE);
    // The ambient light is multiplied into the material here, so after AmbientColorSum changes
    // this must be called again before the change shows.
    const RwRGBAReal &ambientLight = AmbientColorSum;
    // Opaque white would multiply everything by 255 / 255 = 1, so it takes the shorter path below
    // with the same result.
    const bool opaqueWhite = color->red == 0xFF && color->green == 0xFF && color->blue == 0xFF && color->alpha == 0xFF;
    if (modulate && !opaqueWhite)
    {
        // The division by 255 is folded into the coefficients. Red 128 with a diffuse of 0.5 gives
        // 128 * (0.5 / 255), about 0.251. Alpha is scaled by 1 / 255 alone, so the surface
        // coefficients do not change the opacity.
        const RwReal s = 1.0f / 255.0f;
        const RwReal diffuse = surfaceProps->diffuse * s;
        const RwReal ambient = surfaceProps->ambient * s;
        const RwReal red = static_cast<RwReal>(color->red);
        const RwReal green = static_cast<RwReal>(color->green);
        const RwReal blue = static_cast<RwReal>(color->blue);
        const RwReal alpha = static_cast<RwReal>(color->alpha) * s;
        material.Diffuse = {red * diffuse, green * diffuse, blue * diffuse, alpha};
        material.Ambient = {(red * ambientLight.red) * ambient, (green * ambientLight.green) * ambient,
                            (blue * ambientLight.blue) * ambient, alpha};
    }
    else
    {
        // Without modulation the colour is ignored altogether, including its alpha: the material
        // is opaque even for a translucent colour.
        const RwReal diffuse = surfaceProps->diffuse;
        material.Diffuse = {diffuse, diffuse, diffuse, 1.0f};
        if (surfaceProps->ambient == 1.0f)
        {
            material.Ambient = {ambientLight.red, ambientLight.green, ambientLight.blue, 1.0f};
        }
        else
        {
            const RwReal ambient = surfaceProps->ambient;
            material.Ambient = {ambientLight.red * ambient, ambientLight.green * ambient,
                                ambientLight.blue * ambient, 1.0f};
        }
    }
    /* Only the diffuse and ambient colours change here: the other nine words stay as built. */
    if (D3D8MemEqual(&material, &LastMaterialUsed, 2 * sizeof(D3DCOLORVALUE)))
        return TRUE;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_SetMaterial(_RwD3DDevice, &material));
    LastMaterialUsed = material;
    return SUCCEEDED(hr);
}

/* ---- Lights ---- */

RwBool _rwD3D8LightsEqual(const D3DLIGHT8 *light, const D3DLIGHT8 *cached)
{
    const auto same = D3D8MemEqual;
    // The three floats are red, green and blue; the alpha of the diffuse colour takes no part.
    if (!same(&light->Type, &cached->Type, sizeof(light->Type)) ||
        !same(&light->Diffuse, &cached->Diffuse, 3 * sizeof(float)))
        return FALSE;
    // Each type compares the placement fields it uses, so leftover values elsewhere, such as a
    // position in a directional light, do not cause a new call.
    switch (light->Type)
    {
    case D3DLIGHT_POINT:
        return same(&light->Position, &cached->Position, sizeof(D3DVECTOR)) &&
               same(&light->Range, &cached->Range, sizeof(float));
    case D3DLIGHT_SPOT:
        return same(&light->Position, &cached->Position, sizeof(D3DVECTOR)) &&
               same(&light->Direction, &cached->Direction, sizeof(D3DVECTOR)) &&
               same(&light->Range, &cached->Range, sizeof(float)) && same(&light->Theta, &cached->Theta, sizeof(float)) &&
               same(&light->Phi, &cached->Phi, sizeof(float));
    case D3DLIGHT_DIRECTIONAL:
        return same(&light->Direction, &cached->Direction, sizeof(D3DVECTOR));
    default:
        return TRUE;
    }
}

// Returns the lowest matching index, or -1 when there is none. Whether the light found is enabled
// plays no part, so the caller has to see to that.
RwInt32 _rwD3D8FindSimilarLight(const D3DLIGHT8 *light)
{
    for (RwInt32 i = 0; i < NumLightsCache; i++)
    {
        if (LightsCache[i].set && _rwD3D8LightsEqual(light, &LightsCache[i].light))
            return i;
    }
    return -1;
}

RwBool RwD3D8SetLight(RwInt32 index, const D3DLIGHT8 *light)
{
    RWAPIFUNCTION();
    RWASSERTRET(index >= 0, FALSE);
    RWASSERTRET(light, FALSE);
    // Read before LightEntryFor, which raises NumLightsCache and would make every index look
    // known.
    const bool known = index < NumLightsCache;
    LightCacheEntry *entry = LightEntryFor(index);
    if (!entry)
        return FALSE;
    if (known && entry->set && _rwD3D8LightsEqual(light, &entry->light))
        return TRUE;
    return SendLight(index, light, entry);
}

// Sends even when the cached light compares equal, which carries changes in fields that
// _rwD3D8LightsEqual does not look at, such as the attenuation.
RwBool _rwD3D8ForceLight(RwInt32 index, const D3DLIGHT8 *light)
{
    RWFUNCTION();
    RWASSERTRET(index >= 0, FALSE);
    RWASSERTRET(light, FALSE);
    LightCacheEntry *entry = LightEntryFor(index);
    if (!entry)
        return FALSE;
    return SendLight(index, light, entry);
}

void RwD3D8GetLight(RwInt32 index, D3DLIGHT8 *light)
{
    RWAPIFUNCTION();
    RWASSERTRET(light);
    if (index >= 0 && index < NumLightsCache && LightsCache[index].set)
        *light = LightsCache[index].light;
    else
        std::memset(light, 0, sizeof(D3DLIGHT8));
}

RwBool RwD3D8EnableLight(RwInt32 index, RwBool enable)
{
    RWAPIFUNCTION();
    RWASSERTRET(index >= 0, FALSE);
    /* A light never set is left alone: enabling it would switch on the device's default light. */
    if (index >= NumLightsCache || !LightsCache[index].set || LightsCache[index].enabled == enable)
        return TRUE;
    const HRESULT hr = DXCHECK(IDirect3DDevice8_LightEnable(_RwD3DDevice, static_cast<DWORD>(index), enable));
    LightsCache[index].enabled = enable;
    return SUCCEEDED(hr);
}

/* ---- Queries ---- */

const D3DCAPS8 *RwD3D8GetCaps(void) { return &_RwD3D8DeviceCaps; }

// Costly to call often: every setter sends again afterwards, cached lights are gone, and
// RwD3D8GetTransform reads identities until new matrices are set. No reference is added to the
// device.
IDirect3DDevice8 *RwD3D8GetCurrentD3DDevice(void)
{
    /* The caller may change the device's state behind the caches: forget them first. */
    D3D8ClearCache();
    return _RwD3DDevice;
}

IDirect3DSurface8 *RwD3D8GetCurrentD3DRenderTarget(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(_RwD3DDevice, nullptr);
    IDirect3DSurface8 *target = nullptr;
    // GetRenderTarget adds a reference to the surface, so the caller must release what it gets.
    if (FAILED(DXCHECK(IDirect3DDevice8_GetRenderTarget(_RwD3DDevice, &target))))
        return nullptr;
    return target;
}

// Just stores the value for RwD3D8GetStencilClear; the device is not called.
void RwD3D8SetStencilClear(RwUInt32 stencilClear) { StencilClearValue = stencilClear; }

RwUInt32 RwD3D8GetStencilClear(void) { return StencilClearValue; }

/* ---- Frustum tests ---- */

RwBool RwD3D8CameraIsSphereFullyInsideFrustum(const void *camera, const void *sphere)
{
    RWAPIFUNCTION();
    RWASSERTRETM(camera, "camera", FALSE);
    RWASSERTM(static_cast<const RwObject *>(camera)->type == 4, "(((const RwObject *)(camera))->type)==(4)");
    RWASSERTRETM(sphere, "sphere", FALSE);
    const RwCamera *cam = static_cast<const RwCamera *>(camera);
    const RwSphere *s = static_cast<const RwSphere *>(sphere);
    for (const RwFrustumPlane &frustumPlane : cam->frustumPlanes)
    {
        const RwPlane &plane = frustumPlane.plane;
        RwReal dot = plane.normal.y * s->center.y;
        dot += plane.normal.x * s->center.x;
        dot += plane.normal.z * s->center.z;
        // The normals point out of the frustum, so dot - distance is negative inside. With radius
        // 2, a centre 3 units inside gives -3 and passes, while one 1 unit inside gives -1 > -2
        // and fails. A sphere that just touches a plane counts as inside.
        if (dot - plane.distance > -s->radius)
            return FALSE;
    }
    return TRUE;
}

RwBool RwD3D8CameraIsBBoxFullyInsideFrustum(const void *camera, const void *boundingBox)
{
    RWAPIFUNCTION();
    RWASSERTRETM(camera, "camera", FALSE);
    RWASSERTM(static_cast<const RwObject *>(camera)->type == 4, "(((const RwObject *)(camera))->type)==(4)");
    RWASSERTRETM(boundingBox, "boundingBox", FALSE);
    const RwCamera *cam = static_cast<const RwCamera *>(camera);
    const RwBBox *box = static_cast<const RwBBox *>(boundingBox);
    for (const RwFrustumPlane &frustumPlane : cam->frustumPlanes)
    {
        // One corner per plane is tested instead of eight. That is enough as long as the plane's
        // flags pick the corner farthest along its normal: if that one is not beyond the plane, no
        // other corner is.
        const RwV3d corner = {frustumPlane.closestX ? box->sup.x : box->inf.x,
                              frustumPlane.closestY ? box->sup.y : box->inf.y,
                              frustumPlane.closestZ ? box->sup.z : box->inf.z};
        if (RwV3dDotProduct(&corner, &frustumPlane.plane.normal) > frustumPlane.plane.distance)
            return FALSE;
    }
    return TRUE;
}

/* ---- The driver's current camera ---- */

RwBool _rwD3D8CameraPluginAttach(void)
{
    // The size is 0 because no camera data is stored; the registration is there for the destructor
    // callback. The result is the extension's offset, negative on failure, so 0 or more means
    // success.
    return RwCameraRegisterPlugin(0, rwID_DEVICEMODULE, D3D8CameraNothing, D3D8CameraDestructor,
                                  D3D8CameraCopyNothing) >= 0;
}
