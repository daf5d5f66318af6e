/* Instanced data (see the header): building it from a mesh header, refreshing
 * it, releasing its device buffers, and the all-in-one nodes' callbacks.
 *
 * A mesh whose index buffer cannot be made or filled would be drawn with no
 * or stale indices, so it fails the whole instancing like a failed callback:
 * the node has nothing to draw this frame and tries again the next. A mesh
 * without indices gets no index buffer (the device refuses an empty one) and
 * is never drawn. */
#include "d3d8pipe.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8vertexbuffermanager.h"
#include "rwd3d8.h"

namespace
{

/* Odd vertex-shader words are shader handles: their blocks are filed by stride. */
bool IsShaderHandle(RwUInt32 vertexShader) { return (vertexShader & 1) != 0; }

/* The entry's data for numMeshes records, in or outside the resource arena; null on failure. */
RwResEntry *AllocateEntry(void *owner, RwResEntry **ownerRef, RwInt32 size, RwBool allocateNative)
{
    // The destroy routine is handed over as the entry's notify callback, so the device buffers are
    // released whenever the arena discards the entry, not only when FreeEntry asks for it.
    if (!allocateNative)
        return RwResourcesAllocateResEntry(owner, ownerRef, size, _rwD3D8ResourceEntryInstanceDataDestroy);
    // One allocation holds the RwResEntry and, directly behind it, size bytes of instanced data,
    // which is why the header is later found at entry + 1. The size field counts only the data
    // behind the entry.
    auto *entry = static_cast<RwResEntry *>(RwMalloc(sizeof(RwResEntry) + static_cast<size_t>(size)));
    if (!entry)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RwResEntry) + static_cast<size_t>(size)));
        *ownerRef = nullptr;
        return nullptr;
    }
    // An entry made here hangs in no arena list and names no owner. Whoever frees it has to run
    // the destroy routine, free the memory and clear the owner's pointer, as FreeEntry does.
    entry->link.next = nullptr;
    entry->link.prev = nullptr;
    entry->size = size;
    entry->owner = nullptr;
    entry->ownerRef = nullptr;
    entry->destroyNotify = _rwD3D8ResourceEntryInstanceDataDestroy;
    *ownerRef = entry;
    return entry;
}

/* Gives back what the entry's records hold and the entry itself, clearing the owner's pointer
 * (an entry outside the arena does not know it). */
void FreeEntry(RwResEntry *entry, RwResEntry **ownerRef, RwBool allocateNative)
{
    if (allocateNative)
    {
        // The records lie inside the entry's own allocation, so their buffers must be released
        // before that memory goes.
        _rwD3D8ResourceEntryInstanceDataDestroy(entry);
        RwFree(entry);
        if (ownerRef)
            *ownerRef = nullptr;
    }
    else
    {
        RwResourcesFreeResEntry(entry);
    }
}

/* The sort key of a triangle: its three indices in ascending order. */
void SortedTriangle(const RwUInt16 *triangle, RwUInt16 sorted[3])
{
    sorted[0] = triangle[0];
    sorted[1] = triangle[1];
    sorted[2] = triangle[2];
    // Three compare-and-swap steps order any three values. The third is needed because the second
    // can bring the smallest value into the middle: 5, 4, 3 becomes 4, 5, 3, then 4, 3, 5, and
    // only the last step gives 3, 4, 5.
    if (sorted[0] > sorted[1])
        std::swap(sorted[0], sorted[1]);
    if (sorted[1] > sorted[2])
        std::swap(sorted[1], sorted[2]);
    if (sorted[0] > sorted[1])
        std::swap(sorted[0], sorted[1]);
}

// Orders triangles by lowest vertex, then middle, then highest. The keys are sorted copies, so the
// triangles themselves keep their winding. Two triangles over the same three vertices compare
// equal, and qsort may leave them in either order.
int CompareTriangles(const void *a, const void *b)
{
    RwUInt16 first[3];
    RwUInt16 second[3];
    SortedTriangle(static_cast<const RwUInt16 *>(a), first);
    SortedTriangle(static_cast<const RwUInt16 *>(b), second);
    // The 16-bit indices are widened to int before subtracting, so the difference cannot overflow:
    // 0 against 65535 gives -65535.
    for (int i = 0; i < 3; i++)
        if (first[i] != second[i])
            return static_cast<int>(first[i]) - static_cast<int>(second[i]);
    return 0;
}

D3D8AllInOneNodeData *NodeData(RxPipelineNode *node)
{
    return node ? static_cast<D3D8AllInOneNodeData *>(node->privateData) : nullptr;
}

} // namespace

RwUInt32 _rwD3D8PrimitiveTypeOf(RwPrimitiveType type)
{
    // Indexed by the value of RwPrimitiveType, so the entries must stay in that enumeration's
    // order. Entry 0 stands for no primitive type.
    static constexpr RwUInt32 kTypes[] = {0,
                                          D3DPT_LINELIST,
                                          D3DPT_LINESTRIP,
                                          D3DPT_TRIANGLELIST,
                                          D3DPT_TRIANGLESTRIP,
                                          D3DPT_TRIANGLEFAN,
                                          D3DPT_POINTLIST};
    // The unsigned cast turns a negative value into a huge one, so a single comparison sends
    // everything outside the table to 0.
    const auto index = static_cast<RwUInt32>(type);
    return index < sizeof(kTypes) / sizeof(kTypes[0]) ? kTypes[index] : 0;
}

void _rwD3D8MeshGetNumVerticesMinIndex(const RwUInt16 *indices, RwUInt32 numIndices, RwInt32 *numVertices,
                                       RwUInt32 *minIndex)
{
    RWFUNCTION();
    RWASSERTRET(numVertices && minIndex);
    if (numIndices == 0 || !indices)
    {
        *numVertices = 0;
        *minIndex = 0;
        return;
    }
    RwUInt16 low = indices[0];
    RwUInt16 high = indices[0];
    // One pass finds the lowest and highest index. The count spans the whole range, including
    // vertices in between that no index uses: 12, 10, 15 gives minimum 10 and count 6. Indices 0
    // and 65535 together give 65536, which no longer fits 16 bits, hence the 32-bit result.
    for (RwUInt32 i = 1; i < numIndices; i++)
    {
        if (indices[i] < low)
            low = indices[i];
        else if (indices[i] > high)
            high = indices[i];
    }
    *minIndex = low;
    *numVertices = static_cast<RwInt32>(high) - low + 1;
}

void _rwD3D8SortTriListIndices(RwUInt16 *indices, RwUInt32 numIndices)
{
    RWFUNCTION();
    /* A list whose first triangle already uses vertex 0 is taken as ordered. */
    if (numIndices < 3 || indices[0] == 0 || indices[1] == 0 || indices[2] == 0)
        return;
    // Each qsort element is a whole triangle of three indices, so triangles move but are never
    // taken apart. Indices left over after the last full triangle stay where they are.
    std::qsort(indices, numIndices / 3, 3 * sizeof(RwUInt16), CompareTriangles);
}

// Needs firstVertex and primitiveType already set in the record. The record receives the buffer
// only on success, so after a failure it holds nothing that would have to be released.
RwBool _rwD3D8MeshIndexBufferCreate(const RpMesh *mesh, D3D8MeshInstance *instance, RwBool sortTriangleLists)
{
    void *created = nullptr;
    if (!RwD3D8IndexBufferCreate(mesh->numIndices, &created))
        return FALSE;
    auto *indexBuffer = static_cast<IDirect3DIndexBuffer8 *>(created);
    BYTE *data = nullptr;
    if (FAILED(DXCHECK(IDirect3DIndexBuffer8_Lock(indexBuffer, 0, 0, &data, 0))))
    {
        // The record does not own the buffer yet, so the destroy routine would not find it; it has
        // to be released here.
        IDirect3DIndexBuffer8_Release(indexBuffer);
        return FALSE;
    }
    auto *indices = reinterpret_cast<RwUInt16 *>(data);
    if (instance->firstVertex == 0)
    {
        std::memcpy(indices, mesh->indices, mesh->numIndices * sizeof(RwUInt16));
    }
    else
    {
        // Makes the indices relative to the mesh's lowest vertex: with firstVertex 10, the indices
        // 10, 12, 15 become 0, 2, 5. As firstVertex is the minimum over this mesh, no result drops
        // below 0.
        for (RwUInt32 i = 0; i < mesh->numIndices; i++)
            indices[i] = static_cast<RwUInt16>(mesh->indices[i] - instance->firstVertex);
    }
    // Only a list may be reordered; in a strip or fan the sequence of indices is what defines the
    // triangles. Sorting follows the rebasing because its early exit looks for vertex 0, the
    // lowest index once rebased.
    if (sortTriangleLists && instance->primitiveType == D3DPT_TRIANGLELIST)
        _rwD3D8SortTriListIndices(indices, mesh->numIndices);
    IDirect3DIndexBuffer8_Unlock(indexBuffer);
    instance->indexBuffer = indexBuffer;
    return TRUE;
}

RwResEntry *_rxD3D8Instance(void *object, void *owner, RwResEntry **ownerRef, RpMeshHeader *meshHeader,
                            RxD3D8AllInOneInstanceCallBack instanceCallback, RwBool allocateNative)
{
    RWFUNCTION();
    RWASSERTRET(object && owner && ownerRef && meshHeader, nullptr);
    const RwUInt32 numMeshes = meshHeader->numMeshes;
    const size_t size = rwD3D8INSTANCEHEADERSIZE + numMeshes * sizeof(D3D8MeshInstance);

    RwResEntry *resEntry = AllocateEntry(owner, ownerRef, static_cast<RwInt32>(size), allocateNative);
    RWASSERTRET(NULL != resEntry, nullptr);

    auto *header = reinterpret_cast<D3D8InstanceHeader *>(resEntry + 1);
    // Clearing all records first is what makes a failure halfway harmless: the destroy routine
    // walks every record and skips null pointers, so meshes not reached yet need no special care.
    std::memset(header, 0, size);
    header->serialNumber = meshHeader->serialNumber;
    header->numMeshes = meshHeader->numMeshes;

    const bool unindexed = (meshHeader->flags & rpMESHHEADERUNINDEXED) != 0;
    const RwUInt32 primitiveType = _rwD3D8PrimitiveTypeOf(RpMeshHeaderGetPrimType(meshHeader));
    const auto *mesh = reinterpret_cast<const RpMesh *>(meshHeader + 1);
    D3D8MeshInstance *instance = D3D8InstanceHeaderGetMeshes(header);
    RwUInt32 vertexSum = 0;
    for (RwUInt32 i = 0; i < numMeshes; i++, mesh++, instance++)
    {
        // Without indices, numIndices counts vertices, and the meshes' vertices follow one
        // another. Meshes of 30 and 12 vertices get firstVertex 0 and 30.
        if (unindexed)
        {
            instance->numVertices = static_cast<RwInt32>(mesh->numIndices);
            instance->firstVertex = vertexSum;
            vertexSum += mesh->numIndices;
        }
        else
        {
            _rwD3D8MeshGetNumVerticesMinIndex(mesh->indices, mesh->numIndices, &instance->numVertices,
                                              &instance->firstVertex);
        }
        instance->primitiveType = primitiveType;
        instance->numIndices = static_cast<RwInt32>(mesh->numIndices);
        instance->material = mesh->material;

        // The index buffer comes before the callback, which therefore sees a record with its
        // vertex range, primitive type and material filled in. The callback also runs for a mesh
        // without indices, whose numVertices is 0.
        const bool failed = (!unindexed && mesh->numIndices > 0 && !_rwD3D8MeshIndexBufferCreate(mesh, instance, TRUE)) ||
                            (instanceCallback && !instanceCallback(object, instance, FALSE));
        if (failed)
        {
            // Also gives back the buffers of the meshes already finished, so the caller gets a
            // complete entry or none.
            FreeEntry(resEntry, ownerRef, allocateNative);
            return nullptr;
        }
    }
    return resEntry;
}

RwBool _rxD3D8Reinstance(void *object, const RpMeshHeader *meshHeader, D3D8MeshInstance *instancedData,
                         RxD3D8AllInOneInstanceCallBack instanceCallback)
{
    RWFUNCTION();
    if (!instanceCallback)
        return TRUE;
    RWASSERTRET(meshHeader && instancedData, FALSE);
    // Record i belongs to mesh i, so instancedData must hold at least numMeshes records. The loop
    // stops at the first failure, and records refreshed before it keep their new contents.
    for (RwUInt32 i = 0; i < meshHeader->numMeshes; i++)
        if (!instanceCallback(object, instancedData + i, TRUE))
            return FALSE;
    return TRUE;
}

void _rwD3D8ResourceEntryInstanceDataDestroy(RwResEntry *repEntry)
{
    RWFUNCTION();
    RWASSERTRET(repEntry);
    auto *header = reinterpret_cast<D3D8InstanceHeader *>(repEntry + 1);
    D3D8MeshInstance *instance = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, instance++)
    {
        // Each pointer is cleared once its resource is given back, so running this again on the
        // same entry releases nothing twice. The map must come from RwMalloc.
        if (instance->vertexMap)
        {
            RwFree(instance->vertexMap);
            instance->vertexMap = nullptr;
        }
        if (instance->indexBuffer)
        {
            IDirect3DIndexBuffer8_Release(static_cast<IDirect3DIndexBuffer8 *>(instance->indexBuffer));
            instance->indexBuffer = nullptr;
        }
        if (!instance->vertexBuffer)
            continue;
        if (instance->pooled)
        {
            // The pool gets back the size computed from the record, so stride and numVertices must
            // still be those the block was requested with: stride 32 and 100 vertices return 3200
            // bytes. The base index tells which part of the shared buffer it was.
            const RwUInt32 size = static_cast<RwUInt32>(instance->stride) * static_cast<RwUInt32>(instance->numVertices);
            if (IsShaderHandle(instance->vertexShader))
                _rxD3D8VertexBufferManagerDestroyNoFVF(instance->stride, size, instance->vertexBuffer,
                                                       instance->baseIndex);
            else
                _rxD3D8VertexBufferManagerDestroy(instance->vertexShader, size, instance->vertexBuffer,
                                                  instance->baseIndex);
        }
        else
        {
            RwD3D8DynamicVertexBufferDestroy(instance->vertexBuffer);
        }
        instance->vertexBuffer = nullptr;
    }
}

/* --- The nodes' callbacks --- */

void RxD3D8AllInOneSetInstanceCallBack(RxPipelineNode *node, RxD3D8AllInOneInstanceCallBack callback)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData);
    // Only the node's private data changes; entries already instanced keep their contents. Null is
    // accepted by _rxD3D8Instance and _rxD3D8Reinstance, which then skip the per-mesh call.
    instanceData->instanceCallback = callback;
}

RxD3D8AllInOneInstanceCallBack RxD3D8AllInOneGetInstanceCallBack(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData, nullptr);
    return instanceData->instanceCallback;
}

void RxD3D8AllInOneSetReinstanceCallBack(RxPipelineNode *node, RxD3D8AllInOneReinstanceCallBack callback)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData);
    // Unlike the instance callback, which runs once per mesh record, this one receives the whole
    // entry together with the instance callback, and has to work through the records itself.
    instanceData->reinstanceCallback = callback;
}

RxD3D8AllInOneReinstanceCallBack RxD3D8AllInOneGetReinstanceCallBack(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData, nullptr);
    return instanceData->reinstanceCallback;
}

void RxD3D8AllInOneSetLightingCallBack(RxPipelineNode *node, RxD3D8AllInOneLightingCallBack callback)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData);
    instanceData->lightingCallback = callback;
}

RxD3D8AllInOneLightingCallBack RxD3D8AllInOneGetLightingCallBack(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData, nullptr);
    return instanceData->lightingCallback;
}

void RxD3D8AllInOneSetRenderCallBack(RxPipelineNode *node, RxD3D8AllInOneRenderCallBack callback)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData);
    instanceData->renderCallback = callback;
}

RxD3D8AllInOneRenderCallBack RxD3D8AllInOneGetRenderCallBack(RxPipelineNode *node)
{
    RWAPIFUNCTION();
    D3D8AllInOneNodeData *instanceData = NodeData(node);
    RWASSERTRET(NULL != instanceData, nullptr);
    return instanceData->renderCallback;
}
