/* The atomic all-in-one node and its default instance, re-instance and
 * lighting callbacks (see d3d8nodes.h).
 *
 * A vertex holds, in this order: position, normal (rpGEOMETRYNORMALS), the
 * prelight colour as a Direct3D colour (rpGEOMETRYPRELIT), then one (u, v)
 * pair per coordinate set. A mesh with one morph target whose indices use
 * fewer vertices than its index range spans is compacted on its first
 * instancing: its block keeps only the used vertices, numbered in order of
 * first use, and the record keeps the map from block vertex to object vertex
 * so that every later refresh copies the same vertices. A block that cannot
 * be locked fails the callback, so the node draws nothing this frame and
 * builds again the next. A refresh that leaves a prelit geometry's colours
 * alone keeps the record's vertex-alpha flag, since the colours stay. */
#include "d3d8nodes.h"

#include <cstring>
#include <initializer_list>

#include "baworldobj.h"
#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8lights.h"
#include "d3d8vertexbuffermanager.h"
#include "d3d8worldlights.h"
#include "rwd3d8.h"

namespace
{

constexpr RwUInt32 kLockNoSysLock = 0x800;           // D3DLOCK_NOSYSLOCK
constexpr RwUInt32 kLockDiscardNoSysLock = 0x2800;   // with D3DLOCK_DISCARD
constexpr DWORD kDevCapsHWTransformAndLight = 0x10000;
constexpr RwUInt32 kSkinPipelineId = 0x12E;          // blended on the processor: keep pooled blocks
// One lock bit per coordinate set, eight in a row starting at rpGEOMETRYLOCKTEXCOORDS1.
// WriteTexCoords tests the single bits by shifting that first one, so the mask and the shift must
// stay in step.
constexpr RwUInt32 kLockTexCoordsAll = 0x0FF0;
constexpr RwUInt32 kInterpolatorDirty = 0x01;

/* Where each part lies in a vertex of the geometry. */
struct AtomicLayout
{
    RwInt32 stride;
    // Doubles as the record's vertexShader, since Direct3D 8 takes an FVF code where a shader
    // handle is expected.
    RwUInt32 fvf;
    RwUInt32 colourOffset;   // valid when prelit
    RwUInt32 texOffset;      // of set 0
    bool normals;
    bool prelit;
    RwInt32 numSets;         // 0 when the count is outside 1..8
};

// The single source of stride and offsets: the instance callback sizes the block from it and
// WriteVertices fills the block from it, so a change in the order of parts belongs here. With
// normals, prelight and two sets the colour lies at 24, set 0 at 28 and the stride is 44.
AtomicLayout LayoutOf(const RpGeometry *geometry)
{
    AtomicLayout layout{};
    layout.normals = (geometry->flags & rpGEOMETRYNORMALS) != 0;
    layout.prelit = (geometry->flags & rpGEOMETRYPRELIT) != 0;
    RwUInt32 offset = 12;
    layout.fvf = D3DFVF_XYZ;
    if (layout.normals)
    {
        offset += 12;
        layout.fvf |= D3DFVF_NORMAL;
    }
    layout.colourOffset = offset;
    if (layout.prelit)
    {
        offset += 4;
        layout.fvf |= D3DFVF_DIFFUSE;
    }
    layout.texOffset = offset;
    const RwInt32 sets = geometry->numTexCoordSets;
    if (sets >= 1 && sets <= 8)
    {
        layout.numSets = sets;
        offset += 8 * static_cast<RwUInt32>(sets);
        // The FVF code keeps the number of coordinate sets from bit 8 upwards, so two sets add
        // 0x200.
        layout.fvf |= static_cast<RwUInt32>(sets) << 8;
    }
    layout.stride = static_cast<RwInt32>(offset);
    return layout;
}

/* The object vertex (from firstVertex) that block vertex v holds. */
inline RwUInt32 Source(const D3D8MeshInstance *instance, RwInt32 v)
{
    // Map entries and plain block numbers both count from firstVertex, so geometry arrays must be
    // indexed through this sum. With firstVertex 100 and a map of {4, 1, 2}, block vertex 0 comes
    // from object vertex 104.
    return instance->firstVertex + (instance->vertexMap ? instance->vertexMap[v] : static_cast<RwUInt32>(v));
}

/* Copies an array of 12-byte vectors into the block at the byte offset. */
void CopyVectors(RwUInt8 *data, RwInt32 stride, RwUInt32 offset, const RwV3d *source, const D3D8MeshInstance *instance)
{
    // The parts of a vertex are interleaved in the block, so one copy per vertex is needed; a
    // single copy of the whole array would overwrite the neighbouring parts.
    for (RwInt32 v = 0; v < instance->numVertices; v++)
        std::memcpy(data + static_cast<size_t>(v) * static_cast<size_t>(stride) + offset, source + Source(instance, v),
                    sizeof(RwV3d));
}

/* start + f * (end - start), component by component. */
void BlendVectors(RwUInt8 *data, RwInt32 stride, RwUInt32 offset, const RwV3d *start, const RwV3d *end, RwReal f,
                  const D3D8MeshInstance *instance)
{
    for (RwInt32 v = 0; v < instance->numVertices; v++)
    {
        const RwUInt32 i = Source(instance, v);
        const RwV3d blended{start[i].x + f * (end[i].x - start[i].x), start[i].y + f * (end[i].y - start[i].y),
                            start[i].z + f * (end[i].z - start[i].z)};
        std::memcpy(data + static_cast<size_t>(v) * static_cast<size_t>(stride) + offset, &blended, sizeof(RwV3d));
    }
}

/* Positions and normals: through the map, copied from the one target, or blended from the
 * interpolator's two (a blend writes both whatever is wanted). */
void WritePositionsAndNormals(const RpInterpolator &interpolator, const RpGeometry *geometry,
                              const AtomicLayout &layout, const D3D8MeshInstance *instance, RwUInt8 *data,
                              RwUInt32 wanted)
{
    RwInt32 start = 0;
    RwInt32 end = 0;
    RwReal f = 0.0f;
    // Compaction is done only for geometries with one morph target, so a record with a map stays
    // on target 0 here.
    if (geometry->numMorphTargets > 1 && !instance->vertexMap)
    {
        start = interpolator.startMorphTarget;
        end = interpolator.endMorphTarget;
        // A target number outside the array sends both ends to target 0, which then takes the
        // plain copy path below instead of reading past morphTarget.
        if (start < 0 || end < 0 || start >= geometry->numMorphTargets || end >= geometry->numMorphTargets)
            start = end = 0;
        // Time into the interval times the reciprocal of its length: position 0.25 with recipTime
        // 2 gives f = 0.5, halfway between the two targets.
        f = interpolator.position * interpolator.recipTime;
    }
    const RpMorphTarget &from = geometry->morphTarget[start];
    // With nothing to blend, the start target is copied and the lock bits are respected, so an
    // unlocked part keeps what the block already holds.
    if (start == end || f == 0.0f)
    {
        if (wanted & rpGEOMETRYLOCKVERTICES)
            CopyVectors(data, layout.stride, 0, from.verts, instance);
        if (layout.normals && (wanted & rpGEOMETRYLOCKNORMALS))
            CopyVectors(data, layout.stride, 12, from.normals, instance);
        return;
    }
    const RpMorphTarget &to = geometry->morphTarget[end];
    // Moving the interpolator changes every position and normal even when the geometry itself was
    // not locked, so the blend does not look at wanted.
    BlendVectors(data, layout.stride, 0, from.verts, to.verts, f, instance);
    if (layout.normals)
        BlendVectors(data, layout.stride, 12, from.normals, to.normals, f, instance);
}

/* Prelight colours as Direct3D colours, and the record's vertex-alpha flag. */
void WriteColours(const RpGeometry *geometry, const AtomicLayout &layout, D3D8MeshInstance *instance, RwUInt8 *data)
{
    const bool modulate = (geometry->flags & rpGEOMETRYMODULATEMATERIALCOLOR) != 0;
    const RwRGBA material = instance->material ? instance->material->color : RwRGBA{255, 255, 255, 255};
    RwUInt8 alphas = 0xFF;
    for (RwInt32 v = 0; v < instance->numVertices; v++)
    {
        const RwRGBA colour = geometry->preLitLum[Source(instance, v)];
        // The AND stays 0xFF only while every alpha is 0xFF; one vertex at 0x80 brings it to 0x80
        // and sets the flag. The prelight alpha is tested before modulation, so the material's own
        // alpha has no part in the flag.
        alphas &= colour.alpha;
        const RwUInt32 value = _rwD3D8PrelightColour(colour, material, modulate);
        std::memcpy(data + static_cast<size_t>(v) * static_cast<size_t>(layout.stride) + layout.colourOffset, &value,
                    sizeof(value));
    }
    instance->hasVertexAlpha = alphas != 0xFF ? 1 : 0;
}

/* The coordinate sets whose lock bit is wanted. */
void WriteTexCoords(const RpGeometry *geometry, const AtomicLayout &layout, const D3D8MeshInstance *instance,
                    RwUInt8 *data, RwUInt32 wanted)
{
    for (RwInt32 set = 0; set < layout.numSets; set++)
    {
        // Set 0 uses the first lock bit, set 2 that bit shifted left by two. A set without an
        // array is passed over, but its 8 bytes remain part of the stride, so the sets after it
        // keep their offsets.
        if (!(wanted & (rpGEOMETRYLOCKTEXCOORDS1 << set)) || !geometry->texCoords[set])
            continue;
        const RwUInt32 offset = layout.texOffset + 8 * static_cast<RwUInt32>(set);
        for (RwInt32 v = 0; v < instance->numVertices; v++)
            std::memcpy(data + static_cast<size_t>(v) * static_cast<size_t>(layout.stride) + offset,
                        geometry->texCoords[set] + Source(instance, v), sizeof(RwTexCoords));
    }
}

/* Everything wanted (lock bits, or all on a first fill) written into a locked block. */
void WriteVertices(const RpInterpolator &interpolator, const RpGeometry *geometry, D3D8MeshInstance *instance,
                   RwUInt8 *data, RwUInt32 wanted)
{
    const AtomicLayout layout = LayoutOf(geometry);
    WritePositionsAndNormals(interpolator, geometry, layout, instance, data, wanted);
    // Without prelight colours there is no vertex alpha to report. When there are colours but
    // their lock bit is not wanted, neither branch runs and the flag from the earlier fill stands.
    if (!layout.prelit || !geometry->preLitLum)
        instance->hasVertexAlpha = 0;
    else if (wanted & rpGEOMETRYLOCKPRELIGHT)
        WriteColours(geometry, layout, instance, data);
    if (wanted & kLockTexCoordsAll)
        WriteTexCoords(geometry, layout, instance, data, wanted);
}

/* Renumbers the index buffer to the vertices it uses, in order of first use, and keeps the
 * map in the record. Skipped (nothing changed) when the buffer cannot be locked or the table
 * cannot be had, or when every vertex is used. */
void Compact(D3D8MeshInstance *instance)
{
    auto *indexBuffer = static_cast<IDirect3DIndexBuffer8 *>(instance->indexBuffer);
    BYTE *locked = nullptr;
    // Offset 0 and size 0 lock the whole index buffer, which is both read and rewritten below.
    if (FAILED(IDirect3DIndexBuffer8_Lock(indexBuffer, 0, 0, &locked, 0)))
        return;
    auto *indices = reinterpret_cast<RwUInt16 *>(locked);
    const auto numVertices = static_cast<size_t>(instance->numVertices);
    auto *table = static_cast<RwUInt16 *>(RwMalloc(numVertices * sizeof(RwUInt16)));
    if (!table)
    {
        IDirect3DIndexBuffer8_Unlock(indexBuffer);
        return;
    }
    // Filling with 0xFF bytes makes each 16-bit entry 0xFFFF, the mark for a vertex that no index
    // has used yet.
    std::memset(table, 0xFF, numVertices * sizeof(RwUInt16));
    RwUInt16 count = 0;
    for (RwInt32 i = 0; i < instance->numIndices; i++)
    {
        // An unseen entry is 0xFFFF and so above count, while a seen one holds a number below
        // count; one comparison therefore picks out first uses. Indices 4, 1, 4, 2 give table[4] =
        // 0, table[1] = 1, table[2] = 2 and a count of 3.
        if (indices[i] < numVertices && table[indices[i]] > count)
            table[indices[i]] = count++;
    }
    if (count < numVertices)
    {
        // Allocated before any index is changed, so that a failure here leaves the index buffer
        // and the record agreeing on the old numbering.
        auto *map = static_cast<RwUInt16 *>(RwMalloc(count * sizeof(RwUInt16)));
        if (map)
        {
            // Turns the table round, from old-to-new into new-to-old: the example above gives the
            // map {4, 1, 2}, and its indices then become 0, 1, 0, 2.
            for (size_t old = 0; old < numVertices; old++)
                if (table[old] != 0xFFFF)
                    map[table[old]] = static_cast<RwUInt16>(old);
            for (RwInt32 i = 0; i < instance->numIndices; i++)
                indices[i] = table[indices[i]];
            // From here on the block size and every vertex loop follow the reduced count. Count,
            // map and rewritten indices belong together; changing one alone would draw the wrong
            // vertices.
            instance->numVertices = count;
            instance->compacted = 1;
            instance->vertexMap = map;
        }
    }
    RwFree(table);
    IDirect3DIndexBuffer8_Unlock(indexBuffer);
}

/* Gives the record's block back and forgets it. */
void ReleaseBlock(D3D8MeshInstance *instance)
{
    // A pooled block is only a range inside a buffer, which the manager is told by format, byte
    // size and base index. A dynamic buffer belongs to this record alone and is destroyed whole.
    if (instance->pooled)
        _rxD3D8VertexBufferManagerDestroy(instance->vertexShader,
                                          static_cast<RwUInt32>(instance->numVertices * instance->stride),
                                          instance->vertexBuffer, instance->baseIndex);
    else
        RwD3D8DynamicVertexBufferDestroy(instance->vertexBuffer);
    instance->vertexBuffer = nullptr;
}

/* A dynamic buffer for a blended geometry on a device that transforms, unless the atomic's own
 * pipeline blends on the processor. */
bool WantsDynamicBuffer(const RpAtomic *atomic, const RpGeometry *geometry)
{
    // A geometry with one target is rewritten only after a lock, so a pooled block serves it.
    // Several targets can mean a new blend every frame, which is what the dynamic buffer is for.
    if (geometry->numMorphTargets <= 1)
        return false;
    const D3DCAPS8 *caps = RwD3D8GetCaps();
    if (!caps || !(caps->DevCaps & kDevCapsHWTransformAndLight))
        return false;
    return !atomic->pipeline || atomic->pipeline->pluginId != kSkinPipelineId;
}

/* Locks the record's block: *refill set when a dynamic buffer's contents were discarded. */
RwUInt8 *LockBlock(D3D8MeshInstance *instance, bool firstFill, bool *refill)
{
    // Discarding drops the contents of the whole buffer, so it is kept to a record's own dynamic
    // buffer and never used on a pooled range. Afterwards the old vertices are gone, so the caller
    // has to write every part again, not just the locked ones.
    const bool discard = !instance->pooled && !firstFill;
    *refill = firstFill || discard;
    auto *vertexBuffer = static_cast<IDirect3DVertexBuffer8 *>(instance->vertexBuffer);
    BYTE *data = nullptr;
    // The base index counts vertices while the lock counts bytes: base index 100 at stride 32
    // starts at byte 3200, and 50 vertices then cover 1600 bytes.
    const UINT offset = instance->baseIndex * static_cast<UINT>(instance->stride);
    const UINT size = static_cast<UINT>(instance->numVertices) * static_cast<UINT>(instance->stride);
    if (!vertexBuffer ||
        FAILED(IDirect3DVertexBuffer8_Lock(vertexBuffer, offset, size, &data, discard ? kLockDiscardNoSysLock
                                                                                      : kLockNoSysLock)))
        return nullptr;
    return data;
}

// Carried through the global light enumeration: normals goes in and decides whether directional
// lights count, found comes out once a light has been taken.
struct GatherAtomicGlobals
{
    bool normals;
    RwBool found;
};

// Each path returns the light, which by RenderWare's callback convention lets the enumeration go
// on to the next one.
RpLight *GatherAtomicGlobalLight(RpLight *light, void *data)
{
    auto *gather = static_cast<GatherAtomicGlobals *>(data);
    if (!(RpLightGetFlags(light) & rpLIGHTFLAGATOMICS))
        return light;
    if (RpLightGetType(light) == rpLIGHTTYPEDIRECTIONAL)
    {
        // Directional lighting is worked out from normals. On an atomic without them the light is
        // neither enabled nor counted, so it cannot switch lighting on by itself.
        if (gather->normals)
        {
            _rwD3D8LightDirectionalEnable(light);
            gather->found = TRUE;
        }
        return light;
    }
    // Any global light that is not directional is treated as ambient and added to the shared sum.
    // The sum is not clamped here, and its alpha stays as the lighting callback set it.
    const RwRGBAReal *colour = RpLightGetColor(light);
    AmbientColorSum.red += colour->red;
    AmbientColorSum.green += colour->green;
    AmbientColorSum.blue += colour->blue;
    gather->found = TRUE;
    return light;
}

/* The local lights of the atomic's sectors that reach its sphere, each once. */
RwBool EnableLocalLights(RpAtomic *atomic)
{
    RwBool found = FALSE;
    // Each call takes a new stamp, so marks left on lights by the previous atomic do not match and
    // those lights are considered afresh.
    const RwUInt16 frame = ++RWSRCGLOBAL(lightFrame);
    const RwSphere *sphere = RpAtomicGetWorldBoundingSphere(atomic);
    if (!sphere)
        return FALSE;
    RwLLLink *const tieEnd = rwLinkListGetTerminator(&atomic->sectorTies);
    for (RwLLLink *t = rwLinkListGetFirstLLLink(&atomic->sectorTies); t != tieEnd; t = rwLLLinkGetNext(t))
    {
        RpWorldSector *sector = rwLLLinkGetData(t, RpTie, inAtomicLink)->sector;
        if (!sector)
            continue;
        RwLLLink *const lightEnd = rwLinkListGetTerminator(&sector->lightsInWorldSector);
        for (RwLLLink *l = rwLinkListGetFirstLLLink(&sector->lightsInWorldSector); l != lightEnd;
             l = rwLLLinkGetNext(l))
        {
            RpLight *light = rwLLLinkGetData(l, RpLightTie, inSectorLink)->light;
            if (!light || light->lightFrame == frame || !(RpLightGetFlags(light) & rpLIGHTFLAGATOMICS))
                continue;
            // Stamped before the distance test, so a light tied to several of the atomic's sectors
            // is tested once even when it turns out to be too far away.
            light->lightFrame = frame;
            RwFrame *lightFrame = RpLightGetFrame(light);
            if (!lightFrame)
                continue;
            const RwV3d &position = RwFrameGetLTM(lightFrame)->pos;
            const RwV3d offset{sphere->center.x - position.x, sphere->center.y - position.y,
                               sphere->center.z - position.z};
            // Both sides are squared to avoid a square root. With light radius 10 and sphere
            // radius 2, a distance of 11 passes (121 < 144), while a distance of 12, where the
            // spheres just touch, does not.
            const RwReal reach = light->radius + sphere->radius;
            // The enable call returns FALSE for a light of zero radius, of an unhandled type or
            // refused by the device, so such a light does not count as found.
            if (RwV3dDotProduct(&offset, &offset) < reach * reach)
                found |= _rwD3D8LightLocalEnable(light);
        }
    }
    return found;
}

/* Whether the matrix scales a normal out of unit length noticeably: squared axis lengths
 * compared bit pattern against bit pattern with 0.9 and 1.1. */
bool NeedsNormalisation(const RwMatrix *matrix)
{
    // These flags already promise unit axes, so the three dot products can be skipped.
    if (matrix->flags & (rwMATRIXTYPENORMAL | rwMATRIXINTERNALIDENTITY))
        return false;
    // For floats that are not negative, IEEE bit patterns sort in the same order as the values, so
    // integer comparison works on a squared length. The limits apply to the square: a scale of
    // 1.02 gives about 1.04 and passes, a scale of 1.1 gives 1.21 and asks for normalisation.
    constexpr RwInt32 kLow = 0x3F666666;  // 0.9f
    constexpr RwInt32 kHigh = 0x3F8CCCCD; // 1.1f
    for (const RwV3d *axis : {&matrix->right, &matrix->up, &matrix->at})
    {
        const RwReal squared = RwV3dDotProduct(axis, axis);
        RwInt32 bits;
        std::memcpy(&bits, &squared, sizeof(bits));
        if (bits < kLow || bits > kHigh)
            return true;
    }
    return false;
}

/* The entry of the atomic's geometry, made or refreshed as needed; null when that failed. */
RwResEntry *AtomicEntry(RpAtomic *atomic, RpGeometry *geometry, RpMeshHeader *meshHeader,
                        const D3D8AllInOneNodeData *callbacks, RwUInt32 flags)
{
    // With one target all atomics using the geometry draw the same vertices, so the entry hangs on
    // the geometry. With several, each atomic has its own interpolator and so needs its own
    // blended copy.
    const bool shared = geometry->numMorphTargets == 1;
    RwResEntry **ownerRef = shared ? &geometry->repEntry : &atomic->repEntry;
    void *owner = shared ? static_cast<void *>(geometry) : static_cast<void *>(atomic);
    RwResEntry *entry = *ownerRef;
    // An equal serial number means the entry was built from the present meshes; otherwise its
    // index data is out of date and the entry is rebuilt further down.
    if (entry && reinterpret_cast<D3D8InstanceHeader *>(entry + 1)->serialNumber == meshHeader->serialNumber)
    {
        // A morphing atomic goes to the callback on each draw, because the geometry's lock bits do
        // not show that the interpolator has moved; the default callback checks the dirty flag
        // itself.
        const bool refresh = geometry->lockedSinceInstance != 0 || !shared;
        if (refresh && callbacks->reinstanceCallback &&
            !callbacks->reinstanceCallback(atomic, entry, meshHeader, callbacks->instanceCallback))
        {
            // A failed refresh may have rewritten only some of the meshes, so the whole entry is
            // dropped and the next draw finds none and instances from the start.
            RwResourcesFreeResEntry(entry);
            *ownerRef = nullptr;
            return nullptr;
        }
        if (refresh)
        {
            // Cleared only after the callback, which reads both this flag and the lock bits to
            // decide what to write.
            atomic->interpolator.flags &= ~static_cast<RwInt32>(kInterpolatorDirty);
            geometry->lockedSinceInstance = 0;
        }
        RwResourcesUseResEntry(entry);
        return entry;
    }
    if (entry)
    {
        RwResourcesFreeResEntry(entry);
        *ownerRef = nullptr;
    }
    entry = _rxD3D8Instance(atomic, owner, ownerRef, meshHeader, callbacks->instanceCallback,
                            (flags & rpGEOMETRYNATIVEINSTANCE) != 0);
    // A first fill writes every part, so earlier locks are settled. On failure the bits are left
    // set.
    if (entry)
        geometry->lockedSinceInstance = 0;
    return entry;
}

RwBool D3D8AtomicAllInOneNode(RxPipelineNode *self, const RxPipelineNodeParam *params)
{
    RWFUNCTION();
    RWASSERTRET(NULL != self, FALSE);
    RWASSERTRET(NULL != params, FALSE);
    auto *atomic = static_cast<RpAtomic *>(params->data);
    RWASSERTRET(NULL != atomic, FALSE);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRET(NULL != geometry, FALSE);
    const auto *callbacks = static_cast<const D3D8AllInOneNodeData *>(self->privateData);

    RpMeshHeader *meshHeader = geometry->mesh;
    // An empty geometry is nothing to draw rather than a failure, hence TRUE.
    if (geometry->numVertices <= 0 || !meshHeader || meshHeader->numMeshes == 0)
        return TRUE;
    const RwUInt32 flags = RpGeometryGetFlags(geometry);
    // A native geometry arrives with its entry already built, so it is used as it stands and never
    // passes through the instance callbacks.
    RwResEntry *entry = (flags & rpGEOMETRYNATIVE) ? geometry->repEntry
                                                   : AtomicEntry(atomic, geometry, meshHeader, callbacks, flags);
    if (!entry)
        return FALSE;
    // With this flag set the run is only meant to build the entry, so it ends before lighting and
    // drawing.
    if (flags & rpGEOMETRYNATIVEINSTANCE)
        return TRUE;

    // Must come before the render state is read below: the lighting callback is what switches
    // D3DRS_LIGHTING on or off for this atomic.
    if (callbacks->lightingCallback)
        callbacks->lightingCallback(atomic);

    RwFrame *frame = RpAtomicGetFrame(atomic);
    const RwMatrix *matrix = frame ? RwFrameGetLTM(frame) : nullptr;
    RwD3D8SetTransformWorld(matrix);
    RwUInt32 lighting = 0;
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    // Renormalising is extra work for each vertex, so it is asked for only when the atomic is lit
    // and its matrix scales. It is set to FALSE otherwise, so that the previous object's setting
    // does not carry over.
    RwD3D8SetRenderState(D3DRS_NORMALIZENORMALS, (lighting && matrix && NeedsNormalisation(matrix)) ? TRUE : FALSE);

    if (callbacks->renderCallback)
        callbacks->renderCallback(entry, atomic, rxD3D8ATOMIC, flags);
    return TRUE;
}

// Puts the default callbacks into the node's private data, where the node looks them up on every
// run; replacing one there changes the behaviour of that pipeline only.
RwBool D3D8AtomicAllInOnePipelineInit(RxPipelineNode *node)
{
    RWFUNCTION();
    auto *instanceData = static_cast<D3D8AllInOneNodeData *>(node ? node->privateData : nullptr);
    RWASSERTRET(NULL != instanceData, FALSE);
    instanceData->instanceCallback = D3D8AtomicDefaultInstanceCallback;
    instanceData->reinstanceCallback = D3D8AtomicDefaultReinstanceCallback;
    instanceData->lightingCallback = _rwD3D8AtomicDefaultLightingCallback;
    instanceData->renderCallback = _rxD3D8DefaultRenderCallback;
    return TRUE;
}

// The size given here is what provides the private data that the init function fills and the node
// reads.
RxNodeDefinition AtomicAllInOneDefinition = {
    "nodeD3D8AtomicAllInOne.csl", D3D8AtomicAllInOneNode, nullptr, nullptr, D3D8AtomicAllInOnePipelineInit, nullptr,
    nullptr, nullptr, {0, nullptr, nullptr, 0, nullptr}, sizeof(D3D8AllInOneNodeData), FALSE, 0};

} // namespace

// Gives the same static definition on every call; callers share it and must not free it.
RxNodeDefinition *RxNodeDefinitionGetD3D8AtomicAllInOne(void)
{
    RWAPIFUNCTION();
    return &AtomicAllInOneDefinition;
}

RwUInt32 _rwD3D8PrelightColour(RwRGBA vertex, const RwRGBA &material, bool modulate)
{
    // A white material would give (c * 256) >> 8 = c, so skipping it saves work without changing
    // the result. Adding 1 lets 255 act as exactly one: 200 with material 127 gives (200 * 128) >>
    // 8 = 100, and material 0 gives 0.
    if (modulate && !(material.red == 255 && material.green == 255 && material.blue == 255 && material.alpha == 255))
    {
        vertex.red = static_cast<RwUInt8>((vertex.red * (material.red + 1)) >> 8);
        vertex.green = static_cast<RwUInt8>((vertex.green * (material.green + 1)) >> 8);
        vertex.blue = static_cast<RwUInt8>((vertex.blue * (material.blue + 1)) >> 8);
        vertex.alpha = static_cast<RwUInt8>((vertex.alpha * (material.alpha + 1)) >> 8);
    }
    // Packed as alpha, red, green, blue from the top byte down: alpha 0x80, red 0xFF, green 0x40,
    // blue 0 becomes 0x80FF4000.
    return static_cast<RwUInt32>(vertex.alpha) << 24 | static_cast<RwUInt32>(vertex.red) << 16 |
           static_cast<RwUInt32>(vertex.green) << 8 | vertex.blue;
}

RwBool D3D8AtomicDefaultInstanceCallback(void *object, D3D8MeshInstance *instancedData, RwBool reinstance)
{
    RWFUNCTION();
    auto *atomic = static_cast<RpAtomic *>(object);
    RWASSERTRET(atomic && atomic->geometry && instancedData, FALSE);
    RpGeometry *geometry = atomic->geometry;

    // Tried only when there are no more indices than vertices in the range, where unused vertices
    // are likely: 90 indices over 300 vertices leave at least 210 unused. It runs before the block
    // is made, so the block is sized for the reduced count.
    if (!reinstance && geometry->numMorphTargets == 1 && instancedData->indexBuffer &&
        instancedData->numIndices <= instancedData->numVertices)
        Compact(instancedData);

    if (!reinstance)
    {
        const AtomicLayout layout = LayoutOf(geometry);
        if (instancedData->vertexBuffer)
            ReleaseBlock(instancedData);
        // Overwritten only after the old block is released, because ReleaseBlock hands the old
        // stride and format back to the pool.
        instancedData->stride = layout.stride;
        instancedData->vertexShader = layout.fvf;
        const RwUInt32 size = static_cast<RwUInt32>(instancedData->numVertices * layout.stride);
        RwBool made;
        if (WantsDynamicBuffer(atomic, geometry))
        {
            instancedData->pooled = 0;
            made = RwD3D8DynamicVertexBufferCreate(layout.fvf, size, &instancedData->vertexBuffer);
        }
        else
        {
            instancedData->pooled = 1;
            made = _rxD3D8VertexBufferManagerCreate(layout.fvf, size, &instancedData->vertexBuffer,
                                                    &instancedData->baseIndex);
        }
        if (!made)
        {
            // Leaves the record without a block, so a later release or lock cannot take a stale
            // pointer for a real one.
            instancedData->vertexBuffer = nullptr;
            return FALSE;
        }
    }

    bool refill = false;
    RwUInt8 *data = LockBlock(instancedData, !reinstance, &refill);
    if (!data)
        return FALSE;
    // A new or discarded block gets every part; a kept pooled block gets only the parts locked
    // since the last instancing.
    WriteVertices(atomic->interpolator, geometry, instancedData, data,
                  refill ? static_cast<RwUInt32>(rpGEOMETRYLOCKALL) : geometry->lockedSinceInstance);
    IDirect3DVertexBuffer8_Unlock(static_cast<IDirect3DVertexBuffer8 *>(instancedData->vertexBuffer));
    return TRUE;
}

// Rewrites every mesh of the entry straight from the given interpolator, without going through an
// instance callback. FALSE can leave earlier meshes already updated; on the default path
// AtomicEntry then frees the entry.
RwBool D3D8InstanceDataMorphUpdate(RwResEntry *resEntry, const RpMeshHeader *meshHeader, RpGeometry *geometry,
                                   const RpInterpolator *interpolator)
{
    RWFUNCTION();
    RWASSERTRET(resEntry && meshHeader && geometry && interpolator, FALSE);
    auto *header = reinterpret_cast<D3D8InstanceHeader *>(resEntry + 1);
    D3D8MeshInstance *instance = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, instance++)
    {
        bool refill = false;
        RwUInt8 *data = LockBlock(instance, false, &refill);
        if (!data)
            return FALSE;
        // Positions and normals are added even if nothing was locked, since the interpolator may
        // have moved; this matters when the blend factor is 0 and the copy path checks the bits.
        const RwUInt32 wanted =
            refill ? static_cast<RwUInt32>(rpGEOMETRYLOCKALL)
                   : (geometry->lockedSinceInstance | rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS);
        WriteVertices(*interpolator, geometry, instance, data, wanted);
        IDirect3DVertexBuffer8_Unlock(static_cast<IDirect3DVertexBuffer8 *>(instance->vertexBuffer));
    }
    return TRUE;
}

RwBool D3D8AtomicDefaultReinstanceCallback(void *object, RwResEntry *resEntry, const RpMeshHeader *meshHeader,
                                           RxD3D8AllInOneInstanceCallBack instanceCallback)
{
    RWFUNCTION();
    RWASSERTRET(NULL != object, FALSE);
    RWASSERTRET(NULL != meshHeader, FALSE);
    RWASSERTRET(NULL != resEntry, FALSE);
    auto *atomic = static_cast<RpAtomic *>(object);
    RpGeometry *geometry = atomic->geometry;
    RWASSERTRET(NULL != geometry, FALSE);
    auto *header = reinterpret_cast<D3D8InstanceHeader *>(resEntry + 1);
    // A single target has nothing to blend, so the meshes go back through the instance callback,
    // which copies just the locked parts.
    if (geometry->numMorphTargets == 1)
        return _rxD3D8Reinstance(atomic, meshHeader, D3D8InstanceHeaderGetMeshes(header), instanceCallback);
    // Reached on each draw of a morphing atomic; with the interpolator at rest and nothing locked,
    // the blocks already hold the right blend and are left alone.
    if ((atomic->interpolator.flags & kInterpolatorDirty) || geometry->lockedSinceInstance)
        return D3D8InstanceDataMorphUpdate(resEntry, meshHeader, geometry, &atomic->interpolator);
    return TRUE;
}

void _rwD3D8AtomicDefaultLightingCallback(void *object)
{
    RWFUNCTION();
    auto *atomic = static_cast<RpAtomic *>(object);
    RWASSERTRET(atomic && atomic->geometry);
    const RpGeometry *geometry = atomic->geometry;
    if (!(geometry->flags & rpGEOMETRYLIGHT) || !RWSRCGLOBAL(curWorld))
    {
        _rwD3D8LightsEnable(FALSE, 1);
        return;
    }
    // The sum is shared between objects, so it starts again from black here; otherwise the
    // previous object's ambient light would be added to this one's.
    AmbientColorSum = RwRGBAReal{0.0f, 0.0f, 0.0f, 1.0f};
    GatherAtomicGlobals gather{(geometry->flags & rpGEOMETRYNORMALS) != 0, FALSE};
    _rpWorldForAllGlobalLights(GatherAtomicGlobalLight, &gather);
    // The render state is only ever white or zero here, while the colour itself stays in
    // AmbientColorSum. It is set before the local lights are looked for, so an atomic lit by local
    // lights alone gets zero.
    RwD3D8SetRenderState(D3DRS_AMBIENT, gather.found ? 0xFFFFFFFFu : 0u);
    if (gather.normals)
        gather.found |= EnableLocalLights(atomic);
    // Has to come last: it enables the slots listed by the calls above, turns off those left from
    // the previous object and empties the list for the next one.
    _rwD3D8LightsEnable(gather.found, 1);
}
