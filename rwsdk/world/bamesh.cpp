/* Mesh headers and build meshes: the mesh module's open and close, serial
 * numbers, primitive types, the mesh walk, build meshes growing one triangle
 * at a time, and the bin-mesh payload.
 *
 * The build-mesh free list is process-wide: the first engine instance to open
 * makes it and the last to close destroys it. The payload comes from files,
 * so the reader refuses anything the header block could not hold or that
 * later code would index with: more than 0xFFFF meshes, an unknown primitive
 * type, a material outside the owner's list, index counts that do not add up
 * to the total, and an index not below the owner's vertex count. It grows its
 * index area only as far as the stream actually holds indices, so a total
 * that claims more than the file holds costs no more memory than the file. */
#include "bamesh.h"

#include <cstring>
#include <limits>

#include "bageomet.h"
#include "bamateri.h"
#include "bamatlst.h"
#include "rpworldpriv.h"
#include "rwbytes.h"

// Keeps a mesh header, its RpMesh records and their 16-bit indices in one allocation, so a single
// free releases all three. Build meshes are the stage before that: triangles are appended to a
// growing array, each with small numbers for its texture, raster and pipeline. The stream side
// mirrors itself, as the size, write and read functions must agree on one layout. A read goes
// through MeshReader, which may move the block while it grows, and turns index offsets into
// pointers only at the end. The open function must run before the rest, because the type tables,
// serial counter and free list are set up there.
RwModuleInfo _rpMeshModule;

namespace
{

struct rpMeshGlobals
{
    // Unsigned 16-bit, so after 65535 the next number is 0; a serial number is therefore not
    // unique for ever.
    RwUInt16 nextSerialNumber;
    RwFreeList *stripFreeList;          // strip generators' working records, only while one runs
    // 17 entries cover 0 to 0x10 inclusive; RpMeshHeaderGetPrimType checks its value against that
    // top before indexing.
    RwUInt8 flagsToPrimType[17];        // primitive type of each type byte 0..0x10
    RwUInt8 primTypeToFlags[7];         // type byte of each primitive type 0..6
};

// Usable only once _rpMeshOpen has filled in _rpMeshModule.
rpMeshGlobals *MeshGlobals(void) { return RWMODULEGLOBAL(rpMeshGlobals, _rpMeshModule); }

// Null whenever no instance is open, so build meshes can be created only between the first open
// and the last close.
RwFreeList *buildMeshFreeList = nullptr;
constexpr RwInt32 kBuildMeshesPerBlock = 50;

// Shared by address and not allocated: it must never be freed or modified. Its zero mesh count
// makes a mesh walk over it call nothing.
RpMeshHeader emptyMeshHeader = {0, 0, 0, 0, 0};

/* Indices converted per stream call. */
constexpr RwUInt32 kIndexRun = 256;

bool KnownPrimTypeByte(RwUInt32 typeByte)
{
    // Compared with whole values, not with a range: a byte between 0 and 0x10 that names no type
    // is refused too, not just one past the table's end.
    return typeByte == rpMESHHEADERTRILIST || typeByte == rpMESHHEADERTRISTRIP ||
           typeByte == rpMESHHEADERTRIFAN || typeByte == rpMESHHEADERLINELIST ||
           typeByte == rpMESHHEADERPOLYLINE || typeByte == rpMESHHEADERPOINTLIST;
}

/* A native owner keeps its indices in its native data chunk. */
bool OwnerIsNative(const void *owner)
{
    if (rwObjectGetType(owner) == rwGEOMETRYTYPE)
        return (static_cast<const RpGeometry *>(owner)->flags & rpGEOMETRYNATIVE) != 0;
    if (rwObjectGetType(owner) == rwWORLDTYPE)
        return (static_cast<const RpWorld *>(owner)->flags & rpWORLDNATIVE) != 0;
    // Other owner types count as not native, so their indices are expected in the payload itself.
    return false;
}

RpMesh *FirstMesh(const RpMeshHeader *header)
{
    // firstMeshOffset counts bytes from the end of the header, not from its start, hence the byte
    // pointer. Blocks made by _rpMeshRead have 0 here, which puts the meshes straight after the
    // header.
    auto *bytes = reinterpret_cast<RwUInt8 *>(const_cast<RpMeshHeader *>(header + 1));
    return reinterpret_cast<RpMesh *>(bytes + header->firstMeshOffset);
}

} // namespace

// Only the size is exposed, since the struct is local to this code; it follows the struct when
// fields are added.
const RwInt32 _rpMeshModuleDataSize = sizeof(rpMeshGlobals);

/* --- Module --- */

void *_rpMeshOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Stored before anything else because MeshGlobals, used below, works through _rpMeshModule.
    _rpMeshModule.globalsOffset = offset;
    // The count is raised only at the end of a successful open. If the free list cannot be made,
    // the count stays 0 and a later open tries again.
    if (_rpMeshModule.numInstances == 0)
    {
        buildMeshFreeList = RwFreeListCreate(static_cast<RwInt32>(sizeof(RpBuildMesh)), kBuildMeshesPerBlock, 4);
        if (!buildMeshFreeList)
            return nullptr;
    }
    rpMeshGlobals *globals = MeshGlobals();
    globals->nextSerialNumber = 1;
    globals->stripFreeList = nullptr;
    // Fill first, then overwrite the known types, so that a type byte with no meaning reads back
    // as rwPRIMTYPENAPRIMTYPE. Done after the assignments below, this loop would wipe them.
    for (RwUInt8 &entry : globals->flagsToPrimType)
        entry = rwPRIMTYPENAPRIMTYPE;
    globals->flagsToPrimType[rpMESHHEADERTRILIST] = rwPRIMTYPETRILIST;
    globals->flagsToPrimType[rpMESHHEADERTRISTRIP] = rwPRIMTYPETRISTRIP;
    globals->flagsToPrimType[rpMESHHEADERTRIFAN] = rwPRIMTYPETRIFAN;
    globals->flagsToPrimType[rpMESHHEADERLINELIST] = rwPRIMTYPELINELIST;
    globals->flagsToPrimType[rpMESHHEADERPOLYLINE] = rwPRIMTYPEPOLYLINE;
    globals->flagsToPrimType[rpMESHHEADERPOINTLIST] = rwPRIMTYPEPOINTLIST;
    // The reverse table, which must stay in step with the one above. Setting a header to
    // rwPRIMTYPENAPRIMTYPE writes 0 into its type bits.
    globals->primTypeToFlags[rwPRIMTYPENAPRIMTYPE] = 0;
    globals->primTypeToFlags[rwPRIMTYPELINELIST] = rpMESHHEADERLINELIST;
    globals->primTypeToFlags[rwPRIMTYPEPOLYLINE] = rpMESHHEADERPOLYLINE;
    globals->primTypeToFlags[rwPRIMTYPETRILIST] = rpMESHHEADERTRILIST;
    globals->primTypeToFlags[rwPRIMTYPETRISTRIP] = rpMESHHEADERTRISTRIP;
    globals->primTypeToFlags[rwPRIMTYPETRIFAN] = rpMESHHEADERTRIFAN;
    globals->primTypeToFlags[rwPRIMTYPEPOINTLIST] = rpMESHHEADERPOINTLIST;
    _rpMeshModule.numInstances++;
    return instance;
}

void *_rpMeshClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpMeshModule.numInstances--;
    // Build meshes live in this list, so they must be destroyed before the last close.
    if (_rpMeshModule.numInstances == 0 && buildMeshFreeList)
    {
        RwFreeListDestroy(buildMeshFreeList);
        buildMeshFreeList = nullptr;
    }
    return instance;
}

RwUInt16 _rpMeshGetNextSerialNumber(void)
{
    RWFUNCTION();
    rpMeshGlobals *globals = MeshGlobals();
    // Returns the value before the increment, so the first number after an open is 1.
    return globals->nextSerialNumber++;
}

/* --- Headers --- */

RpMeshHeader *_rpMeshHeaderCreate(size_t size)
{
    RWFUNCTION();
    // The contents are uninitialised and a failure is only passed on as null; the caller sets the
    // fields and reports the error, as _rpMeshRead does.
    return static_cast<RpMeshHeader *>(RwMalloc(size));
}

// Frees the meshes and indices along with the header, so pointers to either end here. It does not
// recognise the shared empty header; use _rpMeshDestroy where that one may turn up.
void _rpMeshHeaderDestroy(RpMeshHeader *meshHeader)
{
    RWFUNCTION();
    RWASSERTRETM(meshHeader, "(RpMeshHeader *)NULL != meshHeader");
    RwFree(meshHeader);
}

RwBool _rpMeshDestroy(RpMeshHeader *meshHeader)
{
    RWFUNCTION();
    RWASSERTRETM(meshHeader, "(RpMeshHeader *)NULL != meshHeader", TRUE);
    /* Told apart by address: a header read from a stream may also have all fields zero once
     * the serial numbers wrap. */
    if (meshHeader != &emptyMeshHeader)
        _rpMeshHeaderDestroy(meshHeader);
    return TRUE;
}

RpMeshHeader *_rpMeshGetEmptyHeader(void) { return &emptyMeshHeader; }

size_t _rpMeshHeaderBlockSize(RwUInt32 numMeshes, RwUInt64 totalIndices)
{
    // The order header, meshes, indices is also what MeshReader::Indices and the end of
    // _rpMeshRead rely on; change them together. An index takes two bytes here but four in the
    // stream.
    return sizeof(RpMeshHeader) + sizeof(RpMesh) * static_cast<size_t>(numMeshes) +
           sizeof(RwUInt16) * static_cast<size_t>(totalIndices);
}

RwPrimitiveType RpMeshHeaderGetPrimType(const RpMeshHeader *header)
{
    RWAPIFUNCTION();
    RWASSERTRET(header, rwPRIMTYPENAPRIMTYPE);
    const RwUInt32 type = header->flags & rpMESHHEADERPRIMMASK;
    // Keeps the lookup inside the 17-entry table for headers whose flags were set by other means
    // than the reader.
    RWASSERTRETM(type <= rpMESHHEADERPOINTLIST, "type <= rpMESHHEADERPOINTLIST", rwPRIMTYPENAPRIMTYPE);
    return static_cast<RwPrimitiveType>(MeshGlobals()->flagsToPrimType[type]);
}

RpMeshHeader *RpMeshHeaderSetPrimType(RpMeshHeader *header, RwPrimitiveType primType)
{
    RWAPIFUNCTION();
    RWASSERTRET(header, nullptr);
    RWASSERTRETM(primType >= rwPRIMTYPENAPRIMTYPE && primType <= rwPRIMTYPEPOINTLIST,
                 "primType <= rwPRIMTYPEPOINTLIST", nullptr);
    /* Every owner without triangles shares the empty header. */
    RWASSERTRETM(header != &emptyMeshHeader, "header != &emptyMeshHeader", header);
    // Replaces the type bits and leaves the other flags as they were. Only the label changes: the
    // indices are not rearranged to suit the new type.
    header->flags = (header->flags & ~static_cast<RwUInt32>(rpMESHHEADERPRIMMASK)) |
                    MeshGlobals()->primTypeToFlags[primType];
    return header;
}

const RpMeshHeader *_rpMeshHeaderForAllMeshes(const RpMeshHeader *meshHeader, RpMeshCallBack fpCallBack,
                                              void *data)
{
    RWFUNCTION();
    RWASSERTM(_rpMeshModule.numInstances, "meshModule.numInstances");
    RWASSERTRET(meshHeader, nullptr);
    RWASSERTRET(fpCallBack, nullptr);
    RpMesh *mesh = FirstMesh(meshHeader);
    // A callback returning null ends the walk early, but the header is returned all the same, so
    // the caller cannot tell the two cases apart. Callbacks must not free the header, as the loop
    // goes on reading it.
    for (RwUInt32 i = 0; i < meshHeader->numMeshes; i++, mesh++)
    {
        if (!fpCallBack(mesh, const_cast<RpMeshHeader *>(meshHeader), data))
            break;
    }
    return meshHeader;
}

/* --- Build meshes --- */

RpBuildMesh *_rpBuildMeshCreate(RwUInt32 bufferSize)
{
    RWFUNCTION();
    auto *mesh = static_cast<RpBuildMesh *>(RwFreeListAlloc(buildMeshFreeList));
    if (!mesh)
    {
        RWWORLDERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RpBuildMesh)));
        return nullptr;
    }
    mesh->numTriangles = 0;
    mesh->maxTriangles = bufferSize;
    mesh->meshTriangles = nullptr;
    // With a size of 0 no array is made; the first added triangle allocates it.
    if (bufferSize > 0)
    {
        const size_t bytes = sizeof(RpBuildMeshTriangle) * static_cast<size_t>(bufferSize);
        mesh->meshTriangles = static_cast<RpBuildMeshTriangle *>(RwMalloc(bytes));
        if (!mesh->meshTriangles)
        {
            // The record goes back to the free list before the error is raised, so a failed create
            // leaves nothing behind.
            RwFreeListFree(buildMeshFreeList, mesh);
            RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
            return nullptr;
        }
    }
    return mesh;
}

RwBool _rpBuildMeshDestroy(RpBuildMesh *mesh)
{
    RWFUNCTION();
    RWASSERTRET(mesh, FALSE);
    // Materials are held as plain pointers, with no reference taken when a triangle is added, so
    // none is released here.
    if (mesh->meshTriangles)
        RwFree(mesh->meshTriangles);
    RwFreeListFree(buildMeshFreeList, mesh);
    return TRUE;
}

RpBuildMesh *_rpBuildMeshAddTriangle(RpBuildMesh *mesh, RpMaterial *material, RwInt32 vert1, RwInt32 vert2,
                                     RwInt32 vert3, RwUInt16 matIndex, RwUInt16 textureIndex,
                                     RwUInt16 rasterIndex, RwUInt16 pipelineIndex)
{
    RWFUNCTION();
    RWASSERTRET(mesh, nullptr);
    // A mesh created for 2 triangles takes two without allocating; the third finds 2 >= 2 and
    // grows the array to 3. Growing may move the array, so pointers to earlier triangles do not
    // survive an add.
    if (mesh->numTriangles >= mesh->maxTriangles)
    {
        /* Grows by exactly one: callers that know their count create the mesh with it. */
        const RwUInt32 newMax = mesh->numTriangles + 1;
        const size_t bytes = sizeof(RpBuildMeshTriangle) * static_cast<size_t>(newMax);
        auto *grown = static_cast<RpBuildMeshTriangle *>(mesh->meshTriangles ? RwRealloc(mesh->meshTriangles, bytes)
                                                                             : RwMalloc(bytes));
        // The old array and both counts are untouched at this point, so after a null return the
        // mesh is still valid and still the caller's to destroy.
        if (!grown)
        {
            RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
            return nullptr;
        }
        mesh->meshTriangles = grown;
        mesh->maxTriangles = newMax;
    }
    RpBuildMeshTriangle *triangle = &mesh->meshTriangles[mesh->numTriangles++];
    // Vertex numbers are kept in 16 bits, so callers must pass values from 0 to 65535.
    triangle->vertIndex[0] = static_cast<RwUInt16>(vert1);
    triangle->vertIndex[1] = static_cast<RwUInt16>(vert2);
    triangle->vertIndex[2] = static_cast<RwUInt16>(vert3);
    triangle->material = material;
    triangle->matIndex = matIndex;
    triangle->textureIndex = textureIndex;
    triangle->rasterIndex = rasterIndex;
    triangle->pipelineIndex = pipelineIndex;
    return mesh;
}

namespace
{

/* The position of value in the list, appended when new. */
RwUInt16 NumberOf(const void **list, RwUInt16 *count, const void *value)
{
    // Values A, B, A come back as 0, 1, 0 with a count of 2. Null is a value like any other, so
    // untextured triangles share one number. The list is not checked for room; the capacity given
    // when the numbering was opened must cover the distinct values.
    for (RwUInt16 i = 0; i < *count; i++)
    {
        if (list[i] == value)
            return i;
    }
    list[*count] = value;
    return (*count)++;
}

} // namespace

bool _rpBuildMeshNumberingOpen(RpBuildMeshNumbering *numbering, RwInt32 capacity)
{
    // One allocation serves three lists of capacity entries each. With a capacity of 4, textures
    // use entries 0 to 3, rasters 4 to 7 and pipelines 8 to 11. A capacity equal to the number of
    // distinct materials is enough, since each adds at most one entry to each list.
    const size_t bytes = 3 * sizeof(void *) * static_cast<size_t>(capacity);
    numbering->lists = static_cast<const void **>(RwMalloc(bytes));
    numbering->capacity = capacity;
    numbering->counts[0] = numbering->counts[1] = numbering->counts[2] = 0;
    if (!numbering->lists)
    {
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
        return false;
    }
    return true;
}

void _rpBuildMeshNumberingClose(RpBuildMeshNumbering *numbering)
{
    RwFree(numbering->lists);
    // The numbering must be opened again before it is used for another triangle.
    numbering->lists = nullptr;
}

RpBuildMesh *_rpBuildMeshAddMaterialTriangle(RpBuildMesh *mesh, RpBuildMeshNumbering *numbering,
                                             RpMaterial *material, RwInt32 vert1, RwInt32 vert2, RwInt32 vert3,
                                             RwUInt16 matIndex)
{
    // These offsets must match the three-way split made in _rpBuildMeshNumberingOpen.
    const void **textures = numbering->lists;
    const void **rasters = textures + numbering->capacity;
    const void **pipelines = rasters + numbering->capacity;
    RwTexture *texture = material->texture;
    const RwRaster *raster = texture ? RwTextureGetRaster(texture) : nullptr;
    // Numbers follow the order of first appearance, so they can be compared only between triangles
    // added through the same numbering.
    const RwUInt16 textureIndex = NumberOf(textures, &numbering->counts[0], texture);
    const RwUInt16 rasterIndex = NumberOf(rasters, &numbering->counts[1], raster);
    const RwUInt16 pipelineIndex = NumberOf(pipelines, &numbering->counts[2], material->pipeline);
    return _rpBuildMeshAddTriangle(mesh, material, vert1, vert2, vert3, matIndex, textureIndex, rasterIndex,
                                   pipelineIndex);
}

/* --- The bin-mesh payload --- */

RwInt32 _rpMeshSize(const RpMeshHeader *meshHeader, const void *owner)
{
    RWFUNCTION();
    RWASSERTRET(meshHeader, 0);
    RWASSERTRET(owner, 0);
    // Three 32-bit header words, two per mesh and one per index: 2 meshes with 300 indices give 12
    // + 16 + 1200 = 1228 bytes, or 28 for a native owner. The sum is made in 64 bits so that large
    // counts do not wrap before the clamp.
    RwInt64 size = 12 + 8 * static_cast<RwInt64>(meshHeader->numMeshes);
    if (!OwnerIsNative(owner))
        size += 4 * static_cast<RwInt64>(meshHeader->totalIndices);
    return _rpWorldClampedSize(static_cast<size_t>(size));
}

RwStream *_rpMeshWrite(const RpMeshHeader *meshHeader, const void *owner, RwStream *stream,
                       const RpMaterialList *matList)
{
    RWFUNCTION();
    RWASSERTRET(meshHeader, nullptr);
    RWASSERTRET(owner, nullptr);
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(matList, nullptr);

    // This order of flags, mesh count and index total is the one _rpMeshRead expects. A native
    // owner's total is written too, although its indices are not.
    const RwInt32 header[3] = {static_cast<RwInt32>(meshHeader->flags), static_cast<RwInt32>(meshHeader->numMeshes),
                               static_cast<RwInt32>(meshHeader->totalIndices)};
    if (!RwStreamWriteInt32(stream, header, sizeof(header)))
        return nullptr;

    const bool native = OwnerIsNative(owner);
    const RpMesh *mesh = FirstMesh(meshHeader);
    for (RwUInt32 m = 0; m < meshHeader->numMeshes; m++, mesh++)
    {
        RwInt32 matIndex = _rpMaterialListFindMaterialIndex(matList, mesh->material);
        // A material that is not in the list is written as entry 0, so the payload never carries a
        // negative index.
        if (matIndex < 0)
            matIndex = 0;
        const RwInt32 info[2] = {static_cast<RwInt32>(mesh->numIndices), matIndex};
        if (!RwStreamWriteInt32(stream, info, sizeof(info)))
            return nullptr;
        if (native)
            continue;
        // Widens the 16-bit indices to 32 bits in a fixed stack buffer. 600 indices go out as runs
        // of 256, 256 and 88.
        RwInt32 run[kIndexRun];
        for (RwUInt32 done = 0; done < mesh->numIndices;)
        {
            const RwUInt32 count = mesh->numIndices - done < kIndexRun ? mesh->numIndices - done : kIndexRun;
            for (RwUInt32 i = 0; i < count; i++)
                run[i] = mesh->indices[done + i];
            if (!RwStreamWriteInt32(stream, run, count * sizeof(RwInt32)))
                return nullptr;
            done += count;
        }
    }
    return stream;
}

namespace
{

/* The header and meshes of a payload being read; indices are kept as offsets into the index
 * area until the block stops moving. */
struct MeshReader
{
    RpMeshHeader *block = nullptr;
    RwUInt32 indexCapacity = 0;   // indices the block has room for
    // Also the offset at which the next mesh's indices begin.
    RwUInt32 indicesStored = 0;

    // Frees the block on each early return of _rpMeshRead; the success path sets the pointer to
    // null first to keep it.
    ~MeshReader()
    {
        if (block)
            RwFree(block);
    }

    // Computed from the block on each call, because Reserve may move it; do not hold the result
    // across a Reserve. Skipping firstMeshOffset is right only because the reader sets it to 0.
    RpMesh *Meshes() const { return reinterpret_cast<RpMesh *>(block + 1); }
    RwUInt16 *Indices() const { return reinterpret_cast<RwUInt16 *>(Meshes() + block->numMeshes); }

    /* Room for at least want indices (at most the header's total), doubling as it grows. */
    bool Reserve(RwUInt32 want)
    {
        if (want <= indexCapacity)
            return true;
        RwUInt64 capacity = indexCapacity ? static_cast<RwUInt64>(indexCapacity) * 2 : kIndexRun;
        if (capacity < want)
            capacity = want;
        // The cap comes last and cannot fall below want, because the caller checks the claimed
        // counts against the total first. With a total of 1000, wants of 256, 512 and 768 give
        // capacities of 256, 512 and 1000.
        if (capacity > block->totalIndices)
            capacity = block->totalIndices;
        const size_t bytes = _rpMeshHeaderBlockSize(block->numMeshes, capacity);
        auto *grown = static_cast<RpMeshHeader *>(RwRealloc(block, bytes));
        // A failed reallocation leaves the old block in place, and the destructor still frees it.
        if (!grown)
        {
            RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
            return false;
        }
        block = grown;
        indexCapacity = static_cast<RwUInt32>(capacity);
        return true;
    }

    /* Stores count 32-bit stream indices as their low 16 bits after those already stored (room
     * reserved); false, with a message, when one is not below numVertices. */
    bool StoreIndices(const RwUInt8 *raw, RwUInt32 count, RwInt32 numVertices)
    {
        /* Stored first and checked after, so the copy runs without a branch per index. */
        RwUInt16 *out = Indices() + indicesStored;
        RwUInt16 highest = 0;
        for (RwUInt32 i = 0; i < count; i++)
        {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            RwUInt32 word;
            // Copied rather than read through a cast pointer, as raw may point anywhere in a
            // stream's memory and need not be aligned.
            std::memcpy(&word, raw + sizeof(RwUInt32) * i, sizeof(word));
#else
            const RwUInt8 *p = raw + sizeof(RwUInt32) * i;
            const RwUInt32 word = _rwBytesGetUInt32(p);
#endif
            const auto index = static_cast<RwUInt16>(word);
            out[i] = index;
            highest = index > highest ? index : highest;
        }
        // With 4 vertices, indices 0, 1, 4 give a highest of 4 and are refused. A vertex count of
        // 0 refuses any index.
        if (highest >= numVertices)
        {
            // A second pass, run only on failure, to name the first offending index in the
            // message.
            for (RwUInt32 i = 0; i < count; i++)
                if (out[i] >= numVertices)
                {
                    RWMESSAGE("Mesh index %d is not below the vertex count %d", static_cast<RwInt32>(out[i]),
                              numVertices);
                    break;
                }
            return false;
        }
        // Raised only after the check, so refused indices are not counted as stored.
        indicesStored += count;
        return true;
    }

    /* Reads count indices of the stream, each below numVertices, after those already stored. A
     * memory stream holding them all gives them where they lie, in one piece. */
    bool ReadIndices(RwStream *stream, RwUInt32 count, RwInt32 numVertices)
    {
        if (count == 0)
            return true;
        // Keeps the byte count within 32 bits; a larger count goes through the loop below.
        if (count <= 0xFFFFFFFFu / sizeof(RwInt32))
        {
            if (const RwUInt8 *raw = _rwStreamReadInPlace(stream, count * static_cast<RwUInt32>(sizeof(RwInt32))))
                return Reserve(indicesStored + count) && StoreIndices(raw, count, numVertices);
        }
        RwInt32 run[kIndexRun];
        for (RwUInt32 done = 0; done < count;)
        {
            const RwUInt32 piece = count - done < kIndexRun ? count - done : kIndexRun;
            if (!RwStreamReadInt32(stream, run, piece * sizeof(RwInt32)))
                return false;
            // Room is made only after the piece has been read, so a false count in the file cannot
            // cause a large allocation.
            if (!Reserve(indicesStored + piece))
                return false;
            // RwStreamReadInt32 delivers native order, while StoreIndices takes stream order so
            // that it can serve the in-place path as well.
            RwMemLittleEndian32(run, piece * sizeof(RwInt32));   // back to stream order
            if (!StoreIndices(reinterpret_cast<const RwUInt8 *>(run), piece, numVertices))
                return false;
            done += piece;
        }
        return true;
    }
};

} // namespace

// The caller owns the returned block and releases it with _rpMeshDestroy. On null the stream is
// left wherever reading stopped. A payload with no meshes still yields a block of its own, not the
// shared empty header.
RpMeshHeader *_rpMeshRead(RwStream *stream, const void *owner, const RpMaterialList *matList,
                          RwInt32 numVertices)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(owner, nullptr);
    RWASSERTRET(matList, nullptr);

    RwInt32 header[3];
    if (!RwStreamReadInt32(stream, header, sizeof(header)))
        return nullptr;
    const RwUInt32 flags = static_cast<RwUInt32>(header[0]);
    const RwUInt32 numMeshes = static_cast<RwUInt32>(header[1]);
    const RwUInt32 totalIndices = static_cast<RwUInt32>(header[2]);
    // The header keeps the count in 16 bits, where 0x10000 would turn into 0.
    if (numMeshes > 0xFFFF)
    {
        RWMESSAGE("A mesh header cannot hold %u meshes", numMeshes);
        return nullptr;
    }
    if (!KnownPrimTypeByte(flags & rpMESHHEADERPRIMMASK))
    {
        RWMESSAGE("Unknown mesh primitive type 0x%02X", flags & rpMESHHEADERPRIMMASK);
        return nullptr;
    }

    MeshReader reader;
    // Room for the header and meshes only; index space is added by Reserve as indices arrive.
    const size_t bytes = _rpMeshHeaderBlockSize(numMeshes, 0);
    reader.block = _rpMeshHeaderCreate(bytes);
    if (!reader.block)
    {
        RWWORLDERROR(E_RW_NOMEM, _rpWorldClampedSize(bytes));
        return nullptr;
    }
    reader.block->flags = flags;
    reader.block->numMeshes = static_cast<RwUInt16>(numMeshes);
    reader.block->serialNumber = 0;
    // Must be set before any indices are read, since Reserve caps its growth by this total.
    // Likewise numMeshes above, from which the start of the index area is computed.
    reader.block->totalIndices = totalIndices;
    reader.block->firstMeshOffset = 0;

    const bool native = OwnerIsNative(owner);
    // 64 bits wide, so adding a huge count cannot wrap round and pass the check against the total.
    RwUInt64 indicesClaimed = 0;
    for (RwUInt32 m = 0; m < numMeshes; m++)
    {
        RwInt32 info[2];
        if (!RwStreamReadInt32(stream, info, sizeof(info)))
            return nullptr;
        const RwUInt32 numIndices = static_cast<RwUInt32>(info[0]);
        const RwInt32 matIndex = info[1];
        indicesClaimed += numIndices;
        // Checked before this mesh's indices are read, which is what keeps the requests to Reserve
        // within the total.
        if (indicesClaimed > totalIndices)
        {
            RWMESSAGE("Mesh index counts exceed the total of %u", totalIndices);
            return nullptr;
        }
        if (matIndex < 0 || matIndex >= matList->numMaterials)
        {
            RWMESSAGE("Mesh material %d is outside the list of %d", matIndex, matList->numMaterials);
            return nullptr;
        }
        // This reference is good only until ReadIndices, which may move the block, so the fields
        // are filled in before that call.
        RpMesh &mesh = reader.Meshes()[m];
        // No reference is added to the material; the owner's list must keep it alive as long as
        // the meshes are used.
        mesh.material = _rpMaterialListGetMaterial(matList, matIndex);
        mesh.numIndices = numIndices;
        /* An offset until the block stops moving. */
        mesh.indices = reinterpret_cast<RwUInt16 *>(static_cast<RwUIntPtr>(native ? 0 : reader.indicesStored));
        if (!native && !reader.ReadIndices(stream, numIndices, numVertices))
            return nullptr;
    }
    // The loop has ruled out a sum above the total, so this catches one that falls short. It
    // applies to native owners too, whose counts arrive without indices.
    if (indicesClaimed != totalIndices)
    {
        RWMESSAGE("Mesh index counts add up to %u, not the total of %u", static_cast<RwUInt32>(indicesClaimed),
                  totalIndices);
        return nullptr;
    }

    RpMeshHeader *result = reader.block;
    // Takes the block away from the reader, whose destructor would otherwise free it on return.
    reader.block = nullptr;
    RpMesh *meshes = reinterpret_cast<RpMesh *>(result + 1);
    RwUInt16 *indices = reinterpret_cast<RwUInt16 *>(meshes + numMeshes);
    // Turns offsets into pointers now that the block is final. Meshes of 300 and 120 indices hold
    // 0 and 300, and become indices and indices + 300. For a native owner each offset is 0 and no
    // index space was allocated, so those pointers must not be read through.
    for (RwUInt32 m = 0; m < numMeshes; m++)
        meshes[m].indices = indices + reinterpret_cast<RwUIntPtr>(meshes[m].indices);
    // Taken last, so a read that fails uses up no serial number.
    result->serialNumber = _rpMeshGetNextSerialNumber();
    return result;
}
