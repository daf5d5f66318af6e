/* Collision data records: release, and the extension payload's stream form.
 *
 * A payload's counts come from the file, so the length the sub-chunk claims
 * must match them exactly (computed in 64 bits), both counts must fit the
 * tree's 16-bit fields and the triangle count must be the owner's, all before
 * the block is allocated; after reading, the tree is checked whole and every
 * map entry must name one of the owner's triangles. A refused payload is
 * freed and fails like a short read. */
#include "rpcollis.h"

#include "rwbytes.h"

namespace
{

const RwChar *const g_CollisErrorNames[] = {"E_RP_COLLIS_INV_INTERSECTION", "E_RW_LAST"};
const RwChar *const g_CollisErrorMessages[] = {"Invalid intersection type.", "Last Error"};
const RwErrorTable g_CollisErrorTable = {g_CollisErrorNames, g_CollisErrorMessages, 2};
RwChar g_CollisErrorBuffer[rwDEBUGBUFFERSIZE];

constexpr RwUInt32 kCountBytes = 8;
constexpr RwUInt32 kMapEntryBytes = 4;

/* Payload bytes for n leaves and m triangles. */
RwUInt64 PayloadSize(RwInt64 numLeaves, RwInt64 numTriangles)
{
    return static_cast<RwUInt64>(20 * numLeaves - 8 + 4 * numTriangles);
}

/* Reads m map entries of 4 bytes into the map, keeping the low 16 bits; FALSE on a short
 * read or an entry not below the owner's count. */
RwBool ReadMap(RwStream *stream, RwUInt16 *map, RwInt32 numTriangles, RwInt32 numOwnerTriangles)
{
    RwUInt8 buffer[kMapEntryBytes * 1024];
    for (RwInt32 done = 0; done < numTriangles;)
    {
        const RwInt32 batch = numTriangles - done < 1024 ? numTriangles - done : 1024;
        const RwUInt32 bytes = static_cast<RwUInt32>(batch) * kMapEntryBytes;
        if (RwStreamRead(stream, buffer, bytes) != bytes)
            return FALSE;
        const RwUInt8 *p = buffer;
        for (RwInt32 i = 0; i < batch; i++)
        {
            const RwUInt16 entry = static_cast<RwUInt16>(_rwBytesGetUInt32(p));
            if (entry >= numOwnerTriangles)
            {
                RWMESSAGE("Collision data refused: map entry %d names triangle %d of %d", done + i, (RwInt32)entry,
                          numOwnerTriangles);
                return FALSE;
            }
            map[done + i] = entry;
        }
        done += batch;
    }
    return TRUE;
}

} // namespace

const RwChar *_rpCollisErrorString(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_CollisErrorTable, g_CollisErrorBuffer, sizeof(g_CollisErrorBuffer), code, args);
}

void _rpCollisionDataDestroy(RpCollisionData *data)
{
    RWFUNCTION();
    if (!data)
        return;
    if (!(data->flags & rpCOLLISIONDATATREEINBLOCK))
        _rpCollBSPTreeDestroy(data->tree);
    RwFree(data);
}

RwInt32 _rpCollisionDataStreamGetSize(const RpCollisionData *data)
{
    RWFUNCTION();
    if (!data)
        return 0;
    return static_cast<RwInt32>(_rpCollBSPTreeStreamGetSize(data->tree) + kCountBytes +
                                kMapEntryBytes * static_cast<RwUInt32>(data->numTriangles));
}

const RpCollisionData *_rpCollisionDataStreamWrite(const RpCollisionData *data, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRET(data, static_cast<const RpCollisionData *>(nullptr));
    RWASSERTRET(stream, static_cast<const RpCollisionData *>(nullptr));
    RwUInt8 counts[kCountBytes];
    RwUInt8 *p = counts;
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(data->tree->numLeafNodes));
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(data->numTriangles));
    if (!RwStreamWrite(stream, counts, sizeof(counts)) || !_rpCollBSPTreeStreamWrite(data->tree, stream))
        return nullptr;
    RwUInt8 buffer[kMapEntryBytes * 1024];
    for (RwInt32 done = 0; done < data->numTriangles;)
    {
        const RwInt32 batch = data->numTriangles - done < 1024 ? data->numTriangles - done : 1024;
        RwUInt8 *q = buffer;
        for (RwInt32 i = 0; i < batch; i++)
            _rwBytesPutUInt32(q, data->triangleMap[done + i]);
        if (!RwStreamWrite(stream, buffer, static_cast<RwUInt32>(batch) * kMapEntryBytes))
            return nullptr;
        done += batch;
    }
    return data;
}

RpCollisionData *_rpCollisionDataStreamRead(RwStream *stream, RwUInt32 length, RwInt32 numOwnerTriangles)
{
    RWFUNCTION();
    RWASSERTRET(stream, static_cast<RpCollisionData *>(nullptr));
    RwUInt8 counts[kCountBytes];
    if (RwStreamRead(stream, counts, sizeof(counts)) != sizeof(counts))
        return nullptr;
    const RwUInt8 *p = counts;
    const RwInt32 numLeaves = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    const RwInt32 numTris = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    RWASSERT(numLeaves > 0);
    RWASSERT(numTris > 0);
    if (numLeaves < 1 || numLeaves > rpCOLLBSPMAXCOUNT || numTris < 1 || numTris > rpCOLLBSPMAXCOUNT ||
        PayloadSize(numLeaves, numTris) != length || numTris != numOwnerTriangles)
    {
        RWMESSAGE("Collision data refused: %d leaves and %d triangles in %u bytes for an owner of %d triangles",
                  numLeaves, numTris, length, numOwnerTriangles);
        return nullptr;
    }

    const size_t treeSize = _rpCollBSPTreeMemGetSize(numLeaves);
    const size_t size = sizeof(RpCollisionData) + treeSize + sizeof(RwUInt16) * static_cast<size_t>(numTris);
    auto *data = static_cast<RpCollisionData *>(RwMalloc(size));
    if (!data)
    {
        RWPLUGINERROR(rwID_COLLISPLUGIN, _rpCollisErrorString, E_RW_NOMEM, static_cast<RwInt32>(size));
        return nullptr;
    }
    auto *block = reinterpret_cast<RwUInt8 *>(data);
    data->flags = rpCOLLISIONDATATREEINBLOCK;
    data->tree = _rpCollBSPTreeInit(reinterpret_cast<RpCollBSPTree *>(block + sizeof(RpCollisionData)), numLeaves);
    data->numTriangles = numTris;
    data->triangleMap = reinterpret_cast<RwUInt16 *>(block + sizeof(RpCollisionData) + treeSize);
    if (!_rpCollBSPTreeStreamRead(data->tree, stream) || !_rpCollBSPTreeValidate(data->tree, numTris) ||
        !ReadMap(stream, data->triangleMap, numTris, numOwnerTriangles))
    {
        RwFree(data);
        return nullptr;
    }
    return data;
}

/* ---- The plug-in's registrations ----
 *
 * Geometries and world sectors hold a pointer to their data, engines and atomics a 32-bit
 * word. No copy callbacks: a copied owner starts without collision data, so a copy can never
 * share (and free twice) the source's block. A repeated 0x11D sub-chunk replaces the data
 * read before it. */

RpCollisionGlobals _rpCollisionGlobals = {-1, -1, -1, -1};
RwInt32 _rpCollisionNumInstances = 0;

namespace
{

void *CollisionOpen(void *instance, RwInt32 offset, RwInt32 /*size*/)
{
    RWFUNCTION();
    _rpCollisionNumInstances++;
    *RWPLUGINOFFSET(RwUInt32, instance, offset) = 0;
    return instance;
}

void *CollisionClose(void *instance, RwInt32 /*offset*/, RwInt32 /*size*/)
{
    RWFUNCTION();
    _rpCollisionNumInstances--;
    return instance;
}

void *CollisionDataCreate(void *object, RwInt32 offset, RwInt32 /*size*/)
{
    *RWPLUGINOFFSET(RpCollisionData *, object, offset) = nullptr;
    return object;
}

void *CollisionDataDestroy(void *object, RwInt32 offset, RwInt32 /*size*/)
{
    RpCollisionData **slot = RWPLUGINOFFSET(RpCollisionData *, object, offset);
    _rpCollisionDataDestroy(*slot);
    *slot = nullptr;
    return object;
}

void *CollisionAtomicInit(void *object, RwInt32 offset, RwInt32 /*size*/)
{
    *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
    return object;
}

/* Reads a payload for an owner of numOwnerTriangles; new data replaces any the owner had. */
RwStream *ReadForOwner(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 numOwnerTriangles)
{
    if (length == 0)
        return stream;
    RpCollisionData *data = _rpCollisionDataStreamRead(stream, static_cast<RwUInt32>(length), numOwnerTriangles);
    if (!data)
        return nullptr;
    RpCollisionData **slot = RWPLUGINOFFSET(RpCollisionData *, object, offset);
    _rpCollisionDataDestroy(*slot);
    *slot = data;
    return stream;
}

RwStream *GeometryDataStreamRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 /*size*/)
{
    RWFUNCTION();
    return ReadForOwner(stream, length, object, offset, static_cast<RpGeometry *>(object)->numTriangles);
}

RwStream *SectorDataStreamRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 /*size*/)
{
    RWFUNCTION();
    return ReadForOwner(stream, length, object, offset, static_cast<RpWorldSector *>(object)->numPolygons);
}

RwStream *CollisionDataStreamWrite(RwStream *stream, RwInt32 /*length*/, const void *object, RwInt32 offset,
                                   RwInt32 /*size*/)
{
    RWFUNCTION();
    const RpCollisionData *data = *RWPLUGINOFFSET(const RpCollisionData *, const_cast<void *>(object), offset);
    return data && _rpCollisionDataStreamWrite(data, stream) ? stream : nullptr;
}

RwInt32 CollisionDataStreamGetSize(const void *object, RwInt32 offset, RwInt32 /*size*/)
{
    return _rpCollisionDataStreamGetSize(*RWPLUGINOFFSET(const RpCollisionData *, const_cast<void *>(object), offset));
}

/* The world half: engine, sector and sector stream. */
RwBool CollisionWorldPluginAttach(void)
{
    RWFUNCTION();
    _rpCollisionGlobals.engineOffset =
        RwEngineRegisterPlugin(sizeof(RwUInt32), rwID_COLLISPLUGIN, CollisionOpen, CollisionClose);
    if (_rpCollisionGlobals.engineOffset < 0)
        return FALSE;
    _rpCollisionGlobals.sectorOffset = RpWorldSectorRegisterPlugin(
        sizeof(RpCollisionData *), rwID_COLLISPLUGIN, CollisionDataCreate, CollisionDataDestroy, nullptr);
    if (_rpCollisionGlobals.sectorOffset < 0)
        return FALSE;
    return RpWorldSectorRegisterPluginStream(rwID_COLLISPLUGIN, SectorDataStreamRead, CollisionDataStreamWrite,
                                             CollisionDataStreamGetSize) >= 0;
}

/* The object half: atomic, geometry and geometry stream. */
RwBool CollisionAtomicPluginAttach(void)
{
    RWFUNCTION();
    _rpCollisionGlobals.atomicOffset =
        RpAtomicRegisterPlugin(sizeof(RwUInt32), rwID_COLLISPLUGIN, CollisionAtomicInit, nullptr, nullptr);
    if (_rpCollisionGlobals.atomicOffset < 0)
        return FALSE;
    _rpCollisionGlobals.geometryOffset = RpGeometryRegisterPlugin(
        sizeof(RpCollisionData *), rwID_COLLISPLUGIN, CollisionDataCreate, CollisionDataDestroy, nullptr);
    if (_rpCollisionGlobals.geometryOffset < 0)
        return FALSE;
    return RpGeometryRegisterPluginStream(rwID_COLLISPLUGIN, GeometryDataStreamRead, CollisionDataStreamWrite,
                                          CollisionDataStreamGetSize) >= 0;
}

} // namespace

RwBool RpCollisionPluginAttach(void)
{
    RWAPIFUNCTION();
    return CollisionWorldPluginAttach() && CollisionAtomicPluginAttach();
}

RpCollisionData **_rpCollisionGeometryDataSlot(const RpGeometry *geometry)
{
    return RWPLUGINOFFSET(RpCollisionData *, const_cast<RpGeometry *>(geometry), _rpCollisionGlobals.geometryOffset);
}

RpCollisionData **_rpCollisionSectorDataSlot(const RpWorldSector *sector)
{
    return RWPLUGINOFFSET(RpCollisionData *, const_cast<RpWorldSector *>(sector), _rpCollisionGlobals.sectorOffset);
}

RwUInt32 *_rpCollisionAtomicStamp(const RpAtomic *atomic)
{
    return RWPLUGINOFFSET(RwUInt32, const_cast<RpAtomic *>(atomic), _rpCollisionGlobals.atomicOffset);
}

RwUInt32 *_rpCollisionQueryCounter(void)
{
    return RWPLUGINOFFSET(RwUInt32, RwEngineInstance, _rpCollisionGlobals.engineOffset);
}
