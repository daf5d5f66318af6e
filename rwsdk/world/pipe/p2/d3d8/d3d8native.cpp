/* Native geometry and sector data (plug-in 0x510): a native object's
 * instanced data in a stream, written and read back into device buffers.
 *
 * The sub-chunk holds a struct chunk of payload N: the platform (8), the
 * image size S = 4 + 44 per mesh, the image (serial number, mesh count, one
 * 44-byte record per mesh, field by field, the material as its index in the
 * owner's list and the two buffer words 0), then per mesh its 16-bit indices
 * and its vertex block. The size function gives N + 12, the bytes that follow
 * the sub-chunk's header, so the registry's bounds hold. A mesh without an
 * index buffer (an unindexed header) is written with the indices 0, 1, 2 ...
 * so every record carries one.
 *
 * The reader trusts nothing: the image size (at most 65,535 records), the counts, material indices,
 * vertex formats, primitive types and the payload length are checked before
 * any buffer is made, and every stored index against its block; no block
 * may hold more vertices than an object can. A failed
 * read gives back what it made and leaves the owner without instanced data.
 * A buffer that cannot be locked fails the write or the read. */
#include <cstring>
#include <vector>

#include "bamatlst.h"
#include "d3d8devcalls.h"
#include "d3d8device.h"
#include "d3d8pipe.h"
#include "d3d8vertexbuffermanager.h"
#include "rpworldpriv.h"
#include "rwbytes.h"
#include "rwd3d8.h"
#include "wrldpipe.h"

namespace
{

constexpr RwUInt32 kPlatformD3D8 = 8;
constexpr RwUInt32 kRecordBytes = 44;
constexpr RwUInt32 kImageHeaderBytes = 4;
constexpr RwUInt32 kStructHeaderBytes = 12;
constexpr RwUInt32 kWriteVersion = 0x35000;
constexpr RwUInt32 kWriteBuild = 0xFFFF;
constexpr RwUInt32 kOldestVersion = 0x31000;
constexpr RwUInt32 kNewestVersion = 0x35000;
constexpr RwUInt32 kLockNoSysLock = 0x800;
constexpr RwUInt32 kLockDiscardNoSysLock = 0x2800;
constexpr RwInt32 kMaxBlockVertices = 0x10000; // objects hold fewer than 65,536 vertices

D3D8InstanceHeader *HeaderOf(RwResEntry *entry) { return reinterpret_cast<D3D8InstanceHeader *>(entry + 1); }

/* N: the struct chunk's payload for the entry's records. */
RwUInt64 PayloadSize(RwResEntry *entry)
{
    D3D8InstanceHeader *header = HeaderOf(entry);
    const D3D8MeshInstance *record = D3D8InstanceHeaderGetMeshes(header);
    RwUInt64 size = 8 + kImageHeaderBytes + static_cast<RwUInt64>(kRecordBytes) * header->numMeshes;
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
        size += 2 * static_cast<RwUInt64>(record->numIndices) +
                static_cast<RwUInt64>(record->stride) * static_cast<RwUInt64>(record->numVertices);
    return size;
}

RwInt32 SubChunkSize(RwResEntry *entry)
{
    const RwUInt64 size = PayloadSize(entry) + kStructHeaderBytes;
    return size > 0x7FFFFFFF ? 0 : static_cast<RwInt32>(size);
}

/* The image: header and records, field by field. */
std::vector<RwUInt8> Image(RwResEntry *entry, const RpMaterialList *matList)
{
    D3D8InstanceHeader *header = HeaderOf(entry);
    std::vector<RwUInt8> image(kImageHeaderBytes + kRecordBytes * header->numMeshes, 0);
    RwUInt8 *p = image.data();
    p[0] = static_cast<RwUInt8>(header->serialNumber);
    p[1] = static_cast<RwUInt8>(header->serialNumber >> 8);
    p[2] = static_cast<RwUInt8>(header->numMeshes);
    p[3] = static_cast<RwUInt8>(header->numMeshes >> 8);
    p += 4;
    const D3D8MeshInstance *record = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
    {
        _rwBytesPutUInt32(p, record->firstVertex);
        _rwBytesPutUInt32(p, static_cast<RwUInt32>(record->stride));
        _rwBytesPutUInt32(p, static_cast<RwUInt32>(record->numVertices));
        _rwBytesPutUInt32(p, static_cast<RwUInt32>(record->numIndices));
        _rwBytesPutUInt32(p, static_cast<RwUInt32>(_rpMaterialListFindMaterialIndex(matList, record->material)));
        _rwBytesPutUInt32(p, record->vertexShader);
        _rwBytesPutUInt32(p, record->primitiveType);
        _rwBytesPutUInt32(p, 0);
        _rwBytesPutUInt32(p, 0);
        _rwBytesPutUInt32(p, record->baseIndex);
        *p++ = record->hasVertexAlpha;
        *p++ = record->pooled;
        *p++ = record->compacted;
        *p++ = 0;
    }
    return image;
}

/* A record's indices (the identity without an index buffer); FALSE when they cannot be had. */
bool WriteIndices(RwStream *stream, const D3D8MeshInstance &record)
{
    const auto count = static_cast<size_t>(record.numIndices);
    std::vector<RwUInt16> indices(count);
    if (record.indexBuffer)
    {
        auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(record.indexBuffer);
        BYTE *data = nullptr;
        if (FAILED(IDirect3DIndexBuffer8_Lock(buffer, 0, 0, &data, 0)))
            return false;
        std::memcpy(indices.data(), data, count * sizeof(RwUInt16));
        IDirect3DIndexBuffer8_Unlock(buffer);
    }
    else
    {
        for (size_t i = 0; i < count; i++)
            indices[i] = static_cast<RwUInt16>(i);
    }
    return count == 0 ||
           RwStreamWriteInt16(stream, reinterpret_cast<const RwInt16 *>(indices.data()),
                              static_cast<RwUInt32>(count * sizeof(RwUInt16))) != nullptr;
}

bool WriteVertices(RwStream *stream, const D3D8MeshInstance &record)
{
    const RwUInt32 size = static_cast<RwUInt32>(record.numVertices) * static_cast<RwUInt32>(record.stride);
    if (size == 0)
        return true;
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(record.vertexBuffer);
    BYTE *data = nullptr;
    if (!buffer ||
        FAILED(IDirect3DVertexBuffer8_Lock(buffer, record.baseIndex * static_cast<UINT>(record.stride), size, &data,
                                           kLockNoSysLock)))
        return false;
    const bool written = RwStreamWrite(stream, data, size) != nullptr;
    IDirect3DVertexBuffer8_Unlock(buffer);
    return written;
}

RwStream *WriteNative(RwStream *stream, RwResEntry *entry, const RpMaterialList *matList)
{
    const RwUInt64 payload = PayloadSize(entry);
    if (payload > 0x7FFFFFFF)
        return nullptr;
    const std::vector<RwUInt8> image = Image(entry, matList);
    RwUInt8 words[8];
    RwUInt8 *p = words;
    _rwBytesPutUInt32(p, kPlatformD3D8);
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(image.size()));
    if (!_rwStreamWriteVersionedChunkHeader(stream, rwID_STRUCT, static_cast<RwUInt32>(payload), kWriteVersion,
                                            kWriteBuild) ||
        !RwStreamWrite(stream, words, sizeof(words)) ||
        !RwStreamWrite(stream, image.data(), static_cast<RwUInt32>(image.size())))
        return nullptr;
    D3D8InstanceHeader *header = HeaderOf(entry);
    const D3D8MeshInstance *record = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, record++)
        if (!WriteIndices(stream, *record) || !WriteVertices(stream, *record))
            return nullptr;
    return stream;
}

/* --- Reading --- */

struct NativeOwner
{
    void *owner;
    RwResEntry **ownerRef;
    const RpMaterialList *matList;
    bool pooledOnly; // sectors; a geometry with several morph targets takes dynamic buffers
};

bool Refuse(const char *why)
{
    RWMESSAGE("Native data refused: %s", why);
    return false;
}

/* Decodes and checks the image against the payload length; the records in memory, buffer
 * fields clear. */
bool DecodeImage(const std::vector<RwUInt8> &image, RwUInt32 payload, const RpMaterialList *matList,
                 D3D8InstanceHeader *header, D3D8MeshInstance *records)
{
    const RwUInt8 *p = image.data();
    header->serialNumber = static_cast<RwUInt16>(p[0] | p[1] << 8);
    header->numMeshes = static_cast<RwUInt16>(p[2] | p[3] << 8);
    p += 4;
    RwUInt64 expected = 8 + static_cast<RwUInt64>(image.size());
    for (RwUInt32 i = 0; i < header->numMeshes; i++)
    {
        D3D8MeshInstance &r = records[i];
        r.firstVertex = _rwBytesGetUInt32(p);
        r.stride = static_cast<RwInt32>(_rwBytesGetUInt32(p));
        r.numVertices = static_cast<RwInt32>(_rwBytesGetUInt32(p));
        r.numIndices = static_cast<RwInt32>(_rwBytesGetUInt32(p));
        const auto material = static_cast<RwInt32>(_rwBytesGetUInt32(p));
        r.vertexShader = _rwBytesGetUInt32(p);
        r.primitiveType = _rwBytesGetUInt32(p);
        p += 8; // the writer's buffer words
        p += 4; // the writer's base index
        r.hasVertexAlpha = *p++;
        p++; // the writer's pooled flag
        r.compacted = *p++;
        p++;
        if (r.stride < 0 || r.numVertices < 0 || r.numIndices < 0)
            return Refuse("negative count");
        if (r.numVertices > kMaxBlockVertices)
            return Refuse("block larger than an object");
        if (material < 0 || material >= matList->numMaterials)
            return Refuse("material outside the list");
        r.material = _rpMaterialListGetMaterial(matList, material);
        if ((r.vertexShader & 1) || D3D8GetFVFVertexSize(r.vertexShader) == 0 ||
            D3D8GetFVFVertexSize(r.vertexShader) != static_cast<RwUInt32>(r.stride))
            return Refuse("vertex format");
        if (r.primitiveType < 1 || r.primitiveType > 6)
            return Refuse("primitive type");
        expected += 2 * static_cast<RwUInt64>(r.numIndices) +
                    static_cast<RwUInt64>(r.stride) * static_cast<RwUInt64>(r.numVertices);
    }
    if (expected != payload)
        return Refuse("payload length");
    return true;
}

/* Reads a record's indices into a new index buffer, each below the block's vertex count. The
 * indices arrive in pieces, so a count the stream does not hold fails at the short read before
 * much is allocated. */
bool ReadIndices(RwStream *stream, D3D8MeshInstance &record)
{
    if (record.numIndices == 0)
        return true;
    const auto count = static_cast<RwUInt32>(record.numIndices);
    constexpr RwUInt32 kPiece = 0x8000;
    std::vector<RwUInt16> indices;
    for (RwUInt32 done = 0; done < count;)
    {
        const RwUInt32 piece = count - done < kPiece ? count - done : kPiece;
        indices.resize(done + piece);
        if (!RwStreamReadInt16(stream, reinterpret_cast<RwInt16 *>(indices.data() + done), piece * 2))
            return false;
        done += piece;
    }
    for (RwUInt16 index : indices)
        if (index >= record.numVertices)
            return Refuse("index outside its block");
    if (!RwD3D8IndexBufferCreate(count, &record.indexBuffer))
    {
        record.indexBuffer = nullptr;
        return false;
    }
    auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(record.indexBuffer);
    BYTE *data = nullptr;
    if (FAILED(IDirect3DIndexBuffer8_Lock(buffer, 0, 0, &data, 0)))
        return false;
    std::memcpy(data, indices.data(), count * sizeof(RwUInt16));
    IDirect3DIndexBuffer8_Unlock(buffer);
    return true;
}

bool ReadVertices(RwStream *stream, D3D8MeshInstance &record, bool pooled)
{
    const RwUInt32 size = static_cast<RwUInt32>(record.numVertices) * static_cast<RwUInt32>(record.stride);
    if (size == 0)
        return true;
    record.pooled = pooled ? 1 : 0;
    const RwBool made = pooled ? _rxD3D8VertexBufferManagerCreate(record.vertexShader, size, &record.vertexBuffer,
                                                                  &record.baseIndex)
                               : RwD3D8DynamicVertexBufferCreate(record.vertexShader, size, &record.vertexBuffer);
    if (!made)
    {
        record.vertexBuffer = nullptr;
        return false;
    }
    auto *buffer = static_cast<IDirect3DVertexBuffer8 *>(record.vertexBuffer);
    BYTE *data = nullptr;
    if (FAILED(IDirect3DVertexBuffer8_Lock(buffer, record.baseIndex * static_cast<UINT>(record.stride), size, &data,
                                           pooled ? kLockNoSysLock : kLockDiscardNoSysLock)))
        return false;
    const bool read = RwStreamRead(stream, data, size) == size;
    IDirect3DVertexBuffer8_Unlock(buffer);
    return read;
}

/* The struct chunk up to the image; its checked image size, or 0 on failure. */
RwUInt32 ReadPreamble(RwStream *stream, RwUInt32 *payload)
{
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, payload, &version))
        return 0;
    if (version < kOldestVersion || version > kNewestVersion)
    {
        RWWORLDERROR(E_RW_BADVERSION);
        return 0;
    }
    RwUInt8 words[8];
    if (*payload < sizeof(words) || RwStreamRead(stream, words, sizeof(words)) != sizeof(words))
        return 0;
    const RwUInt8 *p = words;
    const RwUInt32 platform = _rwBytesGetUInt32(p);
    const RwUInt32 imageSize = _rwBytesGetUInt32(p);
    RWASSERTRETM(kPlatformD3D8 == platform, "rwID_PCD3D8 == id", 0);
    if (imageSize < kImageHeaderBytes || (imageSize - kImageHeaderBytes) % kRecordBytes != 0 ||
        (imageSize - kImageHeaderBytes) / kRecordBytes > 0xFFFF || static_cast<RwUInt64>(imageSize) + 8 > *payload)
    {
        Refuse("image size");
        return 0;
    }
    return imageSize;
}

RwResEntry *ReadNative(RwStream *stream, const NativeOwner &owner)
{
    RwUInt32 payload = 0;
    const RwUInt32 imageSize = ReadPreamble(stream, &payload);
    if (imageSize == 0)
        return nullptr;
    std::vector<RwUInt8> image(imageSize);
    if (RwStreamRead(stream, image.data(), imageSize) != imageSize)
        return nullptr;
    const RwUInt32 numMeshes = static_cast<RwUInt32>(image[2] | image[3] << 8);
    if (imageSize != kImageHeaderBytes + kRecordBytes * numMeshes)
    {
        Refuse("image size and mesh count");
        return nullptr;
    }

    const size_t dataSize = rwD3D8INSTANCEHEADERSIZE + numMeshes * sizeof(D3D8MeshInstance);
    auto *entry = static_cast<RwResEntry *>(RwMalloc(sizeof(RwResEntry) + dataSize));
    if (!entry)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RwResEntry) + dataSize));
        return nullptr;
    }
    std::memset(entry, 0, sizeof(RwResEntry) + dataSize);
    entry->size = static_cast<RwInt32>(dataSize);
    entry->owner = owner.owner;
    entry->ownerRef = owner.ownerRef;
    entry->destroyNotify = _rwD3D8ResourceEntryInstanceDataDestroy;
    D3D8InstanceHeader *header = HeaderOf(entry);
    D3D8MeshInstance *records = D3D8InstanceHeaderGetMeshes(header);

    bool ok = DecodeImage(image, payload, owner.matList, header, records);
    for (RwUInt32 i = 0; ok && i < numMeshes; i++)
        ok = ReadIndices(stream, records[i]) && ReadVertices(stream, records[i], owner.pooledOnly);
    if (!ok)
    {
        _rwD3D8ResourceEntryInstanceDataDestroy(entry);
        RwFree(entry);
        return nullptr;
    }
    *owner.ownerRef = entry;
    return entry;
}

/* Frees instanced data the owner already holds before new data takes its place. */
void DropEntry(RwResEntry **ownerRef)
{
    if (*ownerRef)
        RwResourcesFreeResEntry(*ownerRef);
    *ownerRef = nullptr;
}

bool SectorIsNative(const RpWorldSector *sector)
{
    const RpWorld *world = RpWorldSectorGetWorld(sector);
    return world && (world->flags & rpWORLDNATIVE);
}

} // namespace

RwStream *_rpGeometryNativeWrite(RwStream *stream, const RpGeometry *geometry)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(geometry, nullptr);
    if (!(geometry->flags & rpGEOMETRYNATIVE))
        return stream;
    RWASSERTRET(geometry->repEntry, nullptr);
    return WriteNative(stream, geometry->repEntry, &geometry->matList);
}

RpGeometry *_rpGeometryNativeRead(RwStream *stream, RpGeometry *geometry)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(geometry, nullptr);
    DropEntry(&geometry->repEntry);
    const NativeOwner owner{geometry, &geometry->repEntry, &geometry->matList, geometry->numMorphTargets < 2};
    return ReadNative(stream, owner) ? geometry : nullptr;
}

RwInt32 _rpGeometryNativeSize(const RpGeometry *geometry)
{
    RWFUNCTION();
    RWASSERTRET(geometry, 0);
    if (!(geometry->flags & rpGEOMETRYNATIVE))
        return 0;
    RWASSERTRET(geometry->repEntry, 0);
    return SubChunkSize(geometry->repEntry);
}

RwStream *_rpWorldSectorNativeWrite(RwStream *stream, const RpWorldSector *sector)
{
    RWFUNCTION();
    RWASSERTRET(NULL != stream, nullptr);
    RWASSERTRET(NULL != sector, nullptr);
    if (!SectorIsNative(sector))
        return stream;
    RWASSERTRET(sector->repEntry, nullptr);
    return WriteNative(stream, sector->repEntry, &RpWorldSectorGetWorld(sector)->matList);
}

RpWorldSector *_rpWorldSectorNativeRead(RwStream *stream, RpWorldSector *sector)
{
    RWFUNCTION();
    RWASSERTRET(NULL != stream, nullptr);
    RWASSERTRET(NULL != sector, nullptr);
    RpWorld *world = RpWorldSectorGetWorld(sector);
    RWASSERTRET(world, nullptr);
    DropEntry(&sector->repEntry);
    const NativeOwner owner{sector, &sector->repEntry, &world->matList, true};
    return ReadNative(stream, owner) ? sector : nullptr;
}

RwInt32 _rpWorldSectorNativeSize(const RpWorldSector *sector)
{
    RWFUNCTION();
    RWASSERTRET(sector, 0);
    if (!SectorIsNative(sector) || !sector->repEntry)
        return 0;
    return SubChunkSize(sector->repEntry);
}
