/* Instancing and drawing of skinned atomics (see skind3d8.h).
 *
 * Every failure to get a resource (the entry, an index buffer or its lock,
 * the managed range or its lock) fails the whole instancing: what was made is
 * released, the entry freed, and the node draws nothing this frame and tries
 * again the next. A draw whose vertex memory cannot be had is skipped the
 * same way rather than drawn from a missing or stale buffer. A vertex shared
 * by two meshes ends with the colour of the last one written. */
#include "skind3d8.h"

#include <cstring>

#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8vertexbuffermanager.h"
#include "rwd3d8.h"

namespace
{

/* Lock bits meaning the colours or the coordinates were edited. */
constexpr RwUInt32 kStaticLockBits = rpGEOMETRYLOCKPRELIGHT | 0xFF0u;

// An entry's memory is the RwResEntry, the instance header, the mesh records and last the managed
// range record.
D3D8MeshInstance *Records(RwResEntry *entry)
{
    return D3D8InstanceHeaderGetMeshes(reinterpret_cast<D3D8InstanceHeader *>(entry + 1));
}

D3D8InstanceHeader *Header(RwResEntry *entry)
{
    return reinterpret_cast<D3D8InstanceHeader *>(entry + 1);
}

// Guards the static write, so a geometry with only positions and normals skips that pass.
bool HasStaticData(const RpGeometry *geometry)
{
    return (geometry->flags & rpGEOMETRYPRELIT) || geometry->numTexCoordSets > 0;
}

/* Stride and format code of the geometry's vertices. */
void VertexLayout(const RpGeometry *geometry, RwInt32 *stride, RwUInt32 *fvf)
{
    // The order and sizes must match the offsets used by WriteBindPose and
    // _rxD3D8SkinGeometryInstanceStaticInfo. With normals, colours and two coordinate sets the
    // stride is 12 + 12 + 4 + 16 = 44.
    RwInt32 size = 12;
    RwUInt32 code = D3DFVF_XYZ;
    if (geometry->flags & rpGEOMETRYNORMALS)
    {
        size += 12;
        code |= D3DFVF_NORMAL;
    }
    if (geometry->flags & rpGEOMETRYPRELIT)
    {
        size += 4;
        code |= D3DFVF_DIFFUSE;
    }
    size += 8 * geometry->numTexCoordSets;
    // The format code keeps the number of coordinate sets as a count, not as one bit per set, so
    // multiplying D3DFVF_TEX1 by 2 gives D3DFVF_TEX2.
    code |= static_cast<RwUInt32>(geometry->numTexCoordSets) * D3DFVF_TEX1;
    *stride = size;
    *fvf = code;
}

/* Gives the range back exactly as it was taken and forgets it everywhere. */
void ReleaseRange(D3D8InstanceHeader *header, rpSkinD3D8ManagedRange *range)
{
    // Zero bytes marks that no range is held, so calling this again, or for an entry on the
    // dynamic buffer, does nothing.
    if (range->bytes == 0)
        return;
    _rxD3D8VertexBufferManagerDestroy(range->fvf, range->bytes, range->vertexBuffer, range->startVertex);
    *range = {};
    // The records only borrow the range's buffer. Were their pointers left in place, the pooled
    // and vertexBuffer tests in SkinMatBlendAtomicRender would accept memory that has been given
    // back.
    D3D8MeshInstance *record = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
    {
        record->vertexBuffer = nullptr;
        record->pooled = FALSE;
    }
}

/* The records of every mesh of the header; FALSE when an index buffer cannot be had. */
RwBool InstanceMeshes(const RpMeshHeader *meshHeader, D3D8MeshInstance *record)
{
    const RwUInt32 primitiveType = _rwD3D8PrimitiveTypeOf(RpMeshHeaderGetPrimType(meshHeader));
    const auto *mesh = reinterpret_cast<const RpMesh *>(meshHeader + 1);
    for (RwUInt32 i = 0; i < meshHeader->numMeshes; i++, mesh++, record++)
    {
        /* A mesh without indices (none listed, or an unindexed header) has nothing to draw. */
        const bool indexed = mesh->indices && mesh->numIndices > 0 && !(meshHeader->flags & rpMESHHEADERUNINDEXED);
        // Must run before the vertex memory is assigned, because each record's baseIndex is later
        // computed from the firstVertex stored here.
        _rwD3D8MeshGetNumVerticesMinIndex(indexed ? mesh->indices : nullptr, indexed ? mesh->numIndices : 0,
                                          &record->numVertices, &record->firstVertex);
        record->numIndices = indexed ? static_cast<RwInt32>(mesh->numIndices) : 0;
        record->material = mesh->material;
        record->primitiveType = primitiveType;
        // On failure the buffers already made stay in their records. The caller frees the entry,
        // and its destroy callback releases them.
        if (indexed && !_rwD3D8MeshIndexBufferCreate(mesh, record, FALSE))
            return FALSE;
    }
    return TRUE;
}

/* Positions (and normals) of morph target 0 into locked vertex memory. */
void WriteBindPose(const RpGeometry *geometry, RwUInt8 *vertexData, RwInt32 stride)
{
    const RpMorphTarget *target = &geometry->morphTarget[0];
    // The flag alone fixes the layout, but the array may still be absent. The copy is then skipped
    // and the vertex keeps its 12 bytes for a normal.
    const bool normals = (geometry->flags & rpGEOMETRYNORMALS) && target->normals;
    for (RwInt32 i = 0; i < geometry->numVertices; i++)
    {
        // Vertex i starts at i * stride, so with a stride of 36 vertex 3 starts at byte 108.
        RwUInt8 *vertex = vertexData + static_cast<size_t>(i) * static_cast<size_t>(stride);
        if (target->verts)
            std::memcpy(vertex, &target->verts[i], sizeof(RwV3d));
        if (normals)
            std::memcpy(vertex + 12, &target->normals[i], sizeof(RwV3d));
    }
}

/* Locks the geometry's whole managed range; null when it cannot be locked. */
RwUInt8 *LockRange(const RpGeometry *geometry, const D3D8MeshInstance *first)
{
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(first->vertexBuffer);
    const auto stride = static_cast<RwUInt32>(first->stride);
    BYTE *data = nullptr;
    // Taking firstVertex off baseIndex gives back the start of the whole range. With a range at
    // vertex 100 and a first mesh starting at its vertex 20, baseIndex is 120, and a stride of 32
    // gives offset 3200.
    const RwUInt32 offset = stride * (first->baseIndex - first->firstVertex);
    const RwUInt32 length = stride * static_cast<RwUInt32>(geometry->numVertices);
    // A missing buffer and a refused lock both give null. D3DLOCK_NOSYSLOCK keeps Direct3D from
    // holding a system-wide critical section while the vertices are written.
    if (!buffer || FAILED(DXCHECK(IDirect3DVertexBuffer8_Lock(buffer, offset, length, &data, D3DLOCK_NOSYSLOCK))))
        return nullptr;
    return data;
}

void UnlockBuffer(void *vertexBuffer)
{
    IDirect3DVertexBuffer8_Unlock(static_cast<IDirect3DVertexBuffer8 *>(vertexBuffer));
}

/* This draw's vertex memory in the device's dynamic buffer, the records pointed at it; null
 * when no room can be locked (the records then hold no buffer). */
RwUInt8 *LockDynamic(const RpGeometry *geometry, D3D8InstanceHeader *header)
{
    D3D8MeshInstance *first = D3D8InstanceHeaderGetMeshes(header);
    void *buffer = nullptr;
    void *data = nullptr;
    RwUInt32 start = 0;
    // The stride comes from the first record, so SetLayout must have run before this.
    const RwBool locked = RwD3D8DynamicVertexBufferLock(static_cast<RwUInt32>(first->stride),
                                                        static_cast<RwUInt32>(geometry->numVertices), &buffer,
                                                        &data, &start);
    D3D8MeshInstance *record = first;
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
    {
        record->pooled = FALSE;
        record->vertexBuffer = locked ? buffer : nullptr;
        // The place in the dynamic buffer can change from draw to draw, so it is set anew each
        // time. If the room starts at vertex 500 and a mesh at its vertex 20, the mesh draws from
        // 520.
        record->baseIndex = start + record->firstVertex;
    }
    return locked ? static_cast<RwUInt8 *>(data) : nullptr;
}

/* The records' stride and format from the first, set on every one. */
void SetLayout(D3D8InstanceHeader *header, RwInt32 stride, RwUInt32 fvf)
{
    // Locking and blending look only at the first record, but each mesh record carries its own
    // copy of the layout, so all of them must be kept alike.
    D3D8MeshInstance *record = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
    {
        record->stride = stride;
        record->vertexShader = fvf;
    }
}

} // namespace

// The terms follow the order in memory. _rpSkinD3D8EntryRange relies on the range record coming
// right after the last mesh record.
size_t _rpSkinD3D8EntrySize(RwUInt32 numMeshes)
{
    return rwD3D8INSTANCEHEADERSIZE + numMeshes * sizeof(D3D8MeshInstance) + sizeof(rpSkinD3D8ManagedRange);
}

rpSkinD3D8ManagedRange *_rpSkinD3D8EntryRange(RwResEntry *entry)
{
    D3D8InstanceHeader *header = Header(entry);
    // The position depends on header->numMeshes, so that count must be set before this is called
    // and must not change while the entry lives.
    return reinterpret_cast<rpSkinD3D8ManagedRange *>(D3D8InstanceHeaderGetMeshes(header) + header->numMeshes);
}

RwBool _rwD3D8SkinNeedsAManagedVertexBuffer(const RpAtomic *, const D3D8MeshInstance *)
{
    // The answer depends on the device alone; neither argument is looked at.
    return _rpSkinGlobals.hwTransformAndLight ? FALSE : TRUE;
}

RwBool _rxD3D8SkinAtomicCreateVertexBuffer(RpAtomic *atomic, D3D8InstanceHeader *header,
                                           rpSkinD3D8ManagedRange *range, RwBool hasHierarchy)
{
    RWFUNCTION();
    RWASSERTRET(atomic && atomic->geometry && header && range, FALSE);
    const RpGeometry *geometry = atomic->geometry;
    D3D8MeshInstance *first = D3D8InstanceHeaderGetMeshes(header);
    RwInt32 stride = 0;
    RwUInt32 fvf = 0;
    VertexLayout(geometry, &stride, &fvf);

    // The range is gathered in a local and stored only once it has been obtained, so a refusal
    // leaves the caller's range and records as they were.
    rpSkinD3D8ManagedRange taken = {};
    // Without a hierarchy nothing is blended at draw time, so the bind pose needs memory that
    // keeps its contents between draws, even on a device with hardware transform and lighting.
    if (!hasHierarchy || _rwD3D8SkinNeedsAManagedVertexBuffer(atomic, first))
    {
        taken.fvf = fvf;
        taken.bytes = static_cast<RwUInt32>(stride) * static_cast<RwUInt32>(geometry->numVertices);
        if (!_rxD3D8VertexBufferManagerCreate(fvf, taken.bytes, &taken.vertexBuffer, &taken.startVertex))
            return FALSE;
    }
    // The layout is set even when no range was taken, because LockDynamic sizes its request from
    // the first record's stride.
    SetLayout(header, stride, fvf);
    D3D8MeshInstance *record = first;
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
    {
        // From here on pooled means that the vertices are in a managed range. It selects both the
        // kind of unlock and whether the vertices can be drawn without blending.
        record->pooled = taken.bytes ? TRUE : FALSE;
        if (taken.bytes)
        {
            record->vertexBuffer = taken.vertexBuffer;
            record->baseIndex = taken.startVertex + record->firstVertex;
        }
    }
    if (taken.bytes)
        *range = taken;
    return TRUE;
}

void _rxD3D8SkinGeometryInstanceStaticInfo(const RpGeometry *geometry, D3D8InstanceHeader *header,
                                           RwUInt8 *vertexData)
{
    RWFUNCTION();
    RWASSERTRET(geometry && header && vertexData);
    D3D8MeshInstance *first = D3D8InstanceHeaderGetMeshes(header);
    const auto stride = static_cast<size_t>(first->stride);
    const RwInt32 numVertices = geometry->numVertices;
    // Offsets follow the geometry's flags as in VertexLayout. With normals and colours the colour
    // is at 24 and the first coordinates at 28; without normals they are at 12 and 16.
    size_t offset = (geometry->flags & rpGEOMETRYNORMALS) ? 24 : 12;
    // Colours are written only if the array exists too, but the flag alone reserves their four
    // bytes, so the coordinates do not move.
    const bool prelit = (geometry->flags & rpGEOMETRYPRELIT) && geometry->preLitLum;
    const size_t colourOffset = offset;
    if (geometry->flags & rpGEOMETRYPRELIT)
        offset += 4;

    for (RwInt32 set = 0; set < geometry->numTexCoordSets; set++)
    {
        const RwTexCoords *uv = geometry->texCoords[set];
        // A set without data is skipped, and its eight bytes in each vertex are not written here.
        if (uv)
            for (RwInt32 i = 0; i < numVertices; i++)
                std::memcpy(vertexData + static_cast<size_t>(i) * stride + offset + 8 * static_cast<size_t>(set),
                            &uv[i], sizeof(RwTexCoords));
    }
    if (!prelit)
        return;

    const bool modulate = (geometry->flags & rpGEOMETRYMODULATEMATERIALCOLOR) != 0;
    D3D8MeshInstance *record = first;
    // Colours are written mesh by mesh because the material can differ. Only the vertices between
    // a record's firstVertex and its end are reached.
    for (RwUInt32 m = 0; m < header->numMeshes; m++, record++)
    {
        const RwRGBA white = {255, 255, 255, 255};
        const RwRGBA &colour = record->material ? record->material->color : white;
        // Scaling by 255 changes nothing, since c * 256 >> 8 is c, so an all-white material skips
        // the arithmetic with the same result.
        const bool scale = modulate && !(colour.red == 255 && colour.green == 255 && colour.blue == 255 &&
                                         colour.alpha == 255);
        record->hasVertexAlpha = FALSE;
        /* Indices past the geometry's vertices are never written. */
        const RwInt64 last = static_cast<RwInt64>(record->firstVertex) + record->numVertices;
        // The sum above is made in 64 bits so it cannot wrap before this comparison. A mesh
        // covering vertices 10 to 29 of a geometry with 25 stops after vertex 24.
        const RwInt32 end = last < numVertices ? static_cast<RwInt32>(last) : numVertices;
        for (RwInt32 i = static_cast<RwInt32>(record->firstVertex); i < end; i++)
        {
            RwRGBA c = geometry->preLitLum[i];
            // This tests the pre-lit alpha before the material scales it, so the flag speaks only
            // of the vertex colours.
            if (c.alpha != 255)
                record->hasVertexAlpha = TRUE;
            if (scale)
            {
                // Adding 1 lets a shift replace a division by 255 while full strength stays exact:
                // 200 under a material value of 128 becomes 200 * 129 >> 8 = 100, and under 255 it
                // stays 200.
                c.red = static_cast<RwUInt8>((c.red * (colour.red + 1)) >> 8);
                c.green = static_cast<RwUInt8>((c.green * (colour.green + 1)) >> 8);
                c.blue = static_cast<RwUInt8>((c.blue * (colour.blue + 1)) >> 8);
                c.alpha = static_cast<RwUInt8>((c.alpha * (colour.alpha + 1)) >> 8);
            }
            // Packed as Direct3D's ARGB colour: alpha 255, red 16, green 32 and blue 48 give
            // 0xFF102030.
            const RwUInt32 argb = static_cast<RwUInt32>(c.alpha) << 24 | static_cast<RwUInt32>(c.red) << 16 |
                                  static_cast<RwUInt32>(c.green) << 8 | c.blue;
            std::memcpy(vertexData + static_cast<size_t>(i) * stride + colourOffset, &argb, sizeof(argb));
        }
    }
}

RwResEntry *_rxD3D8SkinInstance(RpAtomic *atomic, void *owner, RwResEntry **ownerRef)
{
    RWFUNCTION();
    RWASSERTRET(atomic && atomic->geometry && atomic->geometry->mesh && owner && ownerRef, nullptr);
    RpGeometry *geometry = atomic->geometry;
    const RpMeshHeader *meshHeader = geometry->mesh;
    const size_t size = _rpSkinD3D8EntrySize(meshHeader->numMeshes);
    // The destroy callback is attached at allocation, so each failure below needs only
    // RwResourcesFreeResEntry to undo what was made so far.
    RwResEntry *entry = RwResourcesAllocateResEntry(owner, ownerRef, static_cast<RwInt32>(size),
                                                    D3D8SkinDestroyVertexBuffer);
    RWASSERTM(NULL != entry, "NULL != resEntry");
    if (!entry)
        return nullptr;
    D3D8InstanceHeader *header = Header(entry);
    // The zeroes matter for the failure paths: a null indexBuffer and a range of zero bytes tell
    // the destroy callback that there is nothing to release.
    std::memset(header, 0, size);
    header->serialNumber = meshHeader->serialNumber;
    // Must be set before the range is looked up on the next line, as the lookup steps over this
    // many records.
    header->numMeshes = meshHeader->numMeshes;
    rpSkinD3D8ManagedRange *range = _rpSkinD3D8EntryRange(entry);

    const RwBool hasHierarchy = *RPSKINATOMICGETDATA(atomic) ? TRUE : FALSE;
    // The meshes go first, because the vertex buffer step adds each record's firstVertex to the
    // start of the range.
    if (!InstanceMeshes(meshHeader, Records(entry)) ||
        !_rxD3D8SkinAtomicCreateVertexBuffer(atomic, header, range, hasHierarchy))
    {
        RwResourcesFreeResEntry(entry);
        return nullptr;
    }
    D3D8MeshInstance *first = Records(entry);
    // Only a managed range can be filled ahead of time. Entries that use the dynamic buffer get
    // their vertices in SkinMatBlendAtomicRender at each draw.
    if (first->pooled)
    {
        RwUInt8 *data = LockRange(geometry, first);
        if (!data)
        {
            RwResourcesFreeResEntry(entry);
            return nullptr;
        }
        WriteBindPose(geometry, data, first->stride);
        // Colours and coordinates written now stay in the range, so later draws only blend
        // positions and normals until the geometry is edited.
        _rxD3D8SkinGeometryInstanceStaticInfo(geometry, header, data);
        UnlockBuffer(first->vertexBuffer);
    }
    return entry;
}

// Picks the vertex memory, locks it, blends, adds static data if needed and unlocks. The node must
// call this before drawing, since it also points the records at the buffer the draw uses.
RwBool SkinMatBlendAtomicRender(RpAtomic *atomic, RwResEntry *entry)
{
    RWFUNCTION();
    RWASSERTRET(NULL != atomic, FALSE);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRET(NULL != geometry, FALSE);
    RWASSERTRET(NULL != entry, FALSE);
    D3D8InstanceHeader *header = Header(entry);
    D3D8MeshInstance *first = Records(entry);
    rpSkinD3D8ManagedRange *range = _rpSkinD3D8EntryRange(entry);

    if (!*RPSKINGEOMETRYGETDATA(geometry) || !*RPSKINATOMICGETDATA(atomic))
    {
        /* Nothing to blend: a managed range still shows the last pose written into it, but the
         * dynamic buffer holds whatever was drawn since. */
        return first->pooled && first->vertexBuffer ? TRUE : FALSE;
    }

    const RwUInt32 staticEdits = geometry->lockedSinceInstance & kStaticLockBits;
    // Dynamic memory starts without colours and coordinates, so hardware transform and lighting
    // needs them at each draw. A managed range keeps them and needs them only after an edit.
    bool writeStatic = HasStaticData(geometry) && (_rpSkinGlobals.hwTransformAndLight || staticEdits);
    RwUInt8 *data = nullptr;
    if (_rwD3D8SkinNeedsAManagedVertexBuffer(atomic, first))
    {
        if (!first->pooled || !first->vertexBuffer)
        {
            if (!_rxD3D8SkinAtomicCreateVertexBuffer(atomic, header, range, TRUE))
                return FALSE;
            // A newly taken range holds nothing yet, so the static data go in whether or not they
            // were edited.
            writeStatic = HasStaticData(geometry);
        }
        data = LockRange(geometry, first);
    }
    else
    {
        // An entry instanced without a hierarchy may hold a managed range although the device does
        // not need one. It goes back before LockDynamic points the records at the dynamic buffer;
        // otherwise this does nothing.
        ReleaseRange(header, range);
        data = LockDynamic(geometry, header);
    }
    // Returning here leaves the edit bits set, so the edits are still seen at the next draw.
    if (!data)
        return FALSE;

    // Normals are blended to byte 12 of the vertex, right after the position. The null tells the
    // blend that the layout has no place for them.
    const rpSkinBlendTarget target = {data, (geometry->flags & rpGEOMETRYNORMALS) ? data + 12 : nullptr,
                                      static_cast<RwUInt32>(first->stride)};
    // If the blend reports failure the bind pose is written instead, so the locked memory does not
    // go to the device with undefined positions.
    if (!_rpSkinMatBlendAtomic(atomic, &target))
        WriteBindPose(geometry, data, first->stride);
    if (writeStatic)
        _rxD3D8SkinGeometryInstanceStaticInfo(geometry, header, data);
    // The unlock must match the lock above: LockRange locks the buffer itself, LockDynamic goes
    // through the device's dynamic buffer.
    if (first->pooled)
        UnlockBuffer(first->vertexBuffer);
    else
        RwD3D8DynamicVertexBufferUnlock(first->vertexBuffer);
    // Only the colour and coordinate bits are cleared; other recorded edits stay.
    geometry->lockedSinceInstance = static_cast<RwUInt16>(geometry->lockedSinceInstance & ~kStaticLockBits);
    atomic->interpolator.flags &= ~static_cast<RwInt32>(rpINTERPOLATORDIRTYINSTANCE);
    return TRUE;
}

void D3D8SkinDestroyVertexBuffer(RwResEntry *entry)
{
    RWFUNCTION();
    RWASSERTRET(NULL != entry);
    D3D8InstanceHeader *header = Header(entry);
    D3D8MeshInstance *record = Records(entry);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
    {
        // The test covers meshes without indices and entries whose instancing stopped part way,
        // where the pointer is still null.
        if (record->indexBuffer)
            IDirect3DIndexBuffer8_Release(static_cast<IDirect3DIndexBuffer8 *>(record->indexBuffer));
        record->indexBuffer = nullptr;
        // Only the pointer is dropped. A dynamic buffer belongs to the device, and a managed one
        // goes back through the range record below.
        record->vertexBuffer = nullptr;
    }
    ReleaseRange(header, _rpSkinD3D8EntryRange(entry));
}
