// Streams: opening, reading, writing, skipping and closing the four kinds of
// stream, and the stream module that owns their free list.
//
// Lengths and positions are 32-bit and come from files, so every bound is
// tested as "count > room" rather than "position + count > size", which would
// wrap. A writing memory stream grows by at least 512 bytes a step and never
// past 4 GB. The record's position counts every byte moved through the stream
// so that the extension-chunk reader can tell how much a plug-in consumed.
#include <cstdio>
#include <cstring>

#include "rwcore.h"
#include "rwmodules.h"

namespace
{

// The stream module's data in the instance block.
struct rwStreamGlobals
{
    // Set by _rwStreamModuleOpen and cleared by _rwStreamModuleClose; the records RwStreamOpen
    // hands out come from here.
    RwFreeList *streamFreeList;
};

// Holds the offset of the module's data inside the instance block and a count of opens. The public
// functions test numInstances because the offset means nothing before the first open.
RwModuleInfo streamModule;
// Read only when the module opens, so a change made through StreamFreeListParamsSet takes effect
// at the next open.
RwInt32 s_StreamFreeListBlockSize = 16;
RwInt32 s_StreamFreeListPreallocBlocks = 1;
RwFreeList s_StreamFreeListRecord;

// Smallest step by which a writing memory stream grows.
constexpr RwUInt32 rwSTREAMMEMORYGROWTH = 512;

RwFreeList *StreamFreeList(void)
{
    return RWMODULEGLOBAL(rwStreamGlobals, streamModule)->streamFreeList;
}

// Wraps a handle the caller has already opened. RwFtell serves as a probe: a handle that cannot
// tell its position is refused. The access type is not compared with the mode the handle was
// opened in.
RwStream *StreamFileInitialize(RwStream *stream, const void *pData)
{
    void *fp = const_cast<void *>(pData);
    if (RwFtell(fp) == -1)
    {
        RwDebugReport(rwDEBUGASSERT, RWFILENAME, __LINE__, __func__, "-1 != RwFtell(voidptr.voidptr)");
        return nullptr;
    }
    stream->Type.file.fpFile = fp;
    return stream;
}

RwStream *StreamFileNameInitialize(RwStream *stream, RwStreamAccessType accessType, const RwChar *name)
{
    const RwChar *mode = nullptr;
    switch (accessType)
    {
        // The binary modes keep the C library from translating line ends, so bytes moved match
        // bytes in the file. Writing truncates an existing file, while appending keeps its
        // contents.
        case rwSTREAMREAD: mode = "rb"; break;
        case rwSTREAMWRITE: mode = "wb"; break;
        case rwSTREAMAPPEND: mode = "ab"; break;
        default:
            RWERROR(E_RW_INVSTREAMACCESSTYPE);
            RWERROR(E_RW_BADOPEN, name);
            return nullptr;
    }
    void *fp = RwFopen(name, mode);
    if (!fp)
    {
        RWERROR(E_RW_BADOPEN, name);
        return nullptr;
    }
    stream->Type.file.fpFile = fp;
    return stream;
}

// Sets up the cursor over a memory block so that position never exceeds nSize; the subtractions
// nSize - position elsewhere rely on this to avoid wrapping. Reading and appending use the
// caller's block itself, without a copy.
RwStream *StreamMemoryInitialize(RwStream *stream, RwStreamAccessType accessType, const RwMemory *memory)
{
    RwStreamMemory *mem = &stream->Type.memory;
    switch (accessType)
    {
        case rwSTREAMREAD:
            mem->position = 0;
            mem->nSize = memory->length;
            mem->memBlock = memory->start;
            return stream;
        case rwSTREAMWRITE:
            // A writing stream ignores the description and starts without a block;
            // StreamMemoryReserve allocates one at the first write.
            mem->position = 0;
            mem->nSize = 0;
            mem->memBlock = nullptr;
            return stream;
        case rwSTREAMAPPEND:
            // The cursor starts at the end with no spare room, so the first non-empty write grows
            // the caller's block through RwRealloc. That block must therefore come from the
            // matching allocator, and the caller's old start pointer may be stale afterwards.
            mem->position = memory->length;
            mem->nSize = memory->length;
            mem->memBlock = memory->start;
            return stream;
        default:
            RWERROR(E_RW_INVSTREAMACCESSTYPE);
            return nullptr;
    }
}

RwStream *StreamCustomInitialize(RwStream *stream, const RwStreamCustom *custom)
{
    // The callback table is copied, so the caller's RwStreamCustom need not outlive the open.
    // Whatever its data pointer refers to is still shared and must stay valid until the close.
    stream->Type.custom = *custom;
    return stream;
}

RwUInt32 StreamFileRead(RwStream *stream, void *buffer, RwUInt32 length)
{
    void *fp = stream->Type.file.fpFile;
    // With an element size of 1 the returned count is in bytes, so a short read still reports
    // exactly how much reached the buffer.
    RwUInt32 n = static_cast<RwUInt32>(RwFread(buffer, 1, length, fp));
    if (n != length)
    {
        if (RwFeof(fp))
            RWERROR(E_RW_ENDOFSTREAM);
        else
            RWERROR(E_RW_READ);
    }
    return n;
}

// Copies what is left when the request is too long, and records the end of the stream. With nSize
// 100, position 90 and length 20, it copies 10 bytes, moves the position to 100 and returns 10.
RwUInt32 StreamMemoryRead(RwStream *stream, void *buffer, RwUInt32 length)
{
    RwStreamMemory *mem = &stream->Type.memory;
    RwUInt32 available = mem->nSize - mem->position;
    if (length > available)
    {
        RWERROR(E_RW_ENDOFSTREAM);
        length = available;
    }
    // An empty stream may have a null block, so memcpy is not called for zero bytes.
    if (length > 0)
    {
        std::memcpy(buffer, mem->memBlock + mem->position, length);
        mem->position += length;
    }
    return length;
}

// Makes room for length more bytes at the position; false (E_RW_NOMEM) when the block
// cannot be had or would pass 4 GB. A failed growth leaves block and size as they were.
bool StreamMemoryReserve(RwStreamMemory *mem, RwUInt32 length)
{
    if (!mem->memBlock)
    {
        mem->memBlock = static_cast<RwUInt8 *>(RwMalloc(rwSTREAMMEMORYGROWTH));
        if (!mem->memBlock)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(rwSTREAMMEMORYGROWTH));
            return false;
        }
        mem->nSize = rwSTREAMMEMORYGROWTH;
    }
    // The unused tail of the block is the room; only a shortage leads to a reallocation.
    if (mem->nSize - mem->position >= length)
        return true;

    RwUInt64 growth = length < rwSTREAMMEMORYGROWTH ? rwSTREAMMEMORYGROWTH : length;
    // The sum is taken in 64 bits because it can pass the 32-bit range: 0xFFFFFF00 plus 512 is
    // 0x100000100, which is refused instead of wrapping to 0x100.
    if (static_cast<RwUInt64>(mem->nSize) + growth > 0xFFFFFFFFu)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(growth));
        return false;
    }
    // A large block grows by half its size where that still fits in 4 GB, so
    // writing a stream of many megabytes costs a few copies, not one per 512 bytes.
    const RwUInt64 half = mem->nSize / 2;
    // A full 4096-byte block asked for 100 more bytes has a growth of 512 and a half of 2048, so
    // it becomes 6144 bytes. A full 512-byte block has a half of only 256 and becomes 1024.
    if (half > growth && static_cast<RwUInt64>(mem->nSize) + half <= 0xFFFFFFFFu)
        growth = half;
    const RwUInt64 newSize = static_cast<RwUInt64>(mem->nSize) + growth;
    // The result goes into a separate variable because a failed reallocation leaves the old block
    // allocated; overwriting memBlock at once would lose the data already written.
    void *block = RwRealloc(mem->memBlock, static_cast<size_t>(newSize));
    if (!block)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(growth));
        return false;
    }
    mem->memBlock = static_cast<RwUInt8 *>(block);
    mem->nSize = static_cast<RwUInt32>(newSize);
    return true;
}

// Writes all of the bytes or none: when room cannot be made, neither the contents nor the position
// changes. The copy may follow a reallocation, so memBlock is read only after the reserve.
RwStream *StreamMemoryWrite(RwStream *stream, const void *buffer, RwUInt32 length)
{
    RwStreamMemory *mem = &stream->Type.memory;
    if (!StreamMemoryReserve(mem, length))
        return nullptr;
    if (length > 0)
    {
        std::memcpy(mem->memBlock + mem->position, buffer, length);
        mem->position += length;
    }
    return stream;
}

RwStream *StreamFileSkip(RwStream *stream, RwUInt32 offset)
{
    void *fp = stream->Type.file.fpFile;
    if (RwFseek(fp, static_cast<long>(offset), SEEK_CUR) != 0)
    {
        if (RwFeof(fp))
            RWERROR(E_RW_ENDOFSTREAM);
        return nullptr;
    }
    return stream;
}

RwStream *StreamMemorySkip(RwStream *stream, RwUInt32 offset)
{
    RwStreamMemory *mem = &stream->Type.memory;
    // Comparing with the remaining room avoids the wrap that position + offset could produce. A
    // skip that ends exactly at nSize succeeds.
    if (offset > mem->nSize - mem->position)
    {
        // A skip past the end leaves the cursor at the end, so a following read finds nothing
        // left.
        mem->position = mem->nSize;
        RWERROR(E_RW_ENDOFSTREAM);
        return nullptr;
    }
    mem->position += offset;
    return stream;
}

}  // namespace

// A namespace-scope const has internal linkage by default in C++; extern makes this size visible
// to other translation units.
extern const RwInt32 _rwStreamModuleDataSize = sizeof(rwStreamGlobals);

void StreamFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    s_StreamFreeListBlockSize = blockSize;
    s_StreamFreeListPreallocBlocks = numBlocksToPrealloc;
}

void *_rwStreamModuleOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    streamModule.globalsOffset = offset;
    rwStreamGlobals *globals = RWPLUGINOFFSET(rwStreamGlobals, instance, offset);
    // The list must exist before numInstances rises. If creation fails, null is returned and the
    // count stays as it was, so the public functions still see the module as closed.
    globals->streamFreeList = RwFreeListCreateAndPreallocateSpace(
        static_cast<RwInt32>(sizeof(RwStream)), s_StreamFreeListBlockSize,
        static_cast<RwInt32>(alignof(RwStream)), s_StreamFreeListPreallocBlocks, &s_StreamFreeListRecord);
    if (!globals->streamFreeList)
        return nullptr;
    streamModule.numInstances++;
    return instance;
}

void *_rwStreamModuleClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    rwStreamGlobals *globals = RWPLUGINOFFSET(rwStreamGlobals, instance, offset);
    if (globals->streamFreeList)
    {
        // Streams opened through RwStreamOpen live in this list, so they must be closed before the
        // module is.
        RwFreeListDestroy(globals->streamFreeList);
        globals->streamFreeList = nullptr;
    }
    streamModule.numInstances--;
    return instance;
}

// Fills in a record supplied by the caller, then lets the type decide what pData is: an open
// handle, a file name, an RwMemory or an RwStreamCustom. On failure it returns null and leaves the
// record to the caller, which is why RwStreamOpen returns it to the free list itself.
RwStream *_rwStreamInitialize(RwStream *stream, RwBool rwOwned, RwStreamType type,
                              RwStreamAccessType accessType, const void *pData)
{
    RWFUNCTION();
    RWASSERT(streamModule.numInstances);
    if (!stream)
        return nullptr;
    RWASSERT(pData);
    // Only a writing memory stream never looks at its description.
    if (!pData && !(type == rwSTREAMMEMORY && accessType == rwSTREAMWRITE))
        return nullptr;

    stream->type = type;
    stream->accessType = accessType;
    stream->position = 0;
    // Tells RwStreamClose whether the record goes back to the free list; it must be FALSE for a
    // record that did not come from there.
    stream->rwOwned = rwOwned;
    switch (type)
    {
        case rwSTREAMFILE: return StreamFileInitialize(stream, pData);
        case rwSTREAMFILENAME:
            return StreamFileNameInitialize(stream, accessType, static_cast<const RwChar *>(pData));
        case rwSTREAMMEMORY:
            return StreamMemoryInitialize(stream, accessType, static_cast<const RwMemory *>(pData));
        case rwSTREAMCUSTOM: return StreamCustomInitialize(stream, static_cast<const RwStreamCustom *>(pData));
        default: RWERROR(E_RW_INVSTREAMTYPE); return nullptr;
    }
}

// Takes a record from the free list and initializes it as owned by the module. A null result
// leaves no record behind.
RwStream *RwStreamOpen(RwStreamType type, RwStreamAccessType accessType, const void *pData)
{
    RWAPIFUNCTION();
    RWASSERTRET(streamModule.numInstances, nullptr);
    RWASSERT(pData);
    RwFreeList *freeList = StreamFreeList();
    RwStream *stream = static_cast<RwStream *>(RwFreeListAlloc(freeList));
    if (!stream)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RwStream)));
        return nullptr;
    }
    RWASSERT(RWFREELISTALIGNED(stream, freeList));
    if (!_rwStreamInitialize(stream, TRUE, type, accessType, pData))
    {
        RwFreeListFree(freeList, stream);
        return nullptr;
    }
    return stream;
}

RwBool RwStreamClose(RwStream *stream, void *pData)
{
    RWAPIFUNCTION();
    RWASSERTRET(streamModule.numInstances, FALSE);
    RWASSERTRET(stream, FALSE);

    RwBool result = TRUE;
    switch (stream->type)
    {
        case rwSTREAMFILE: break;  // the caller's handle stays open
        // A failed close is reported through the result, but the record is still released below,
        // so the stream must not be used again either way.
        case rwSTREAMFILENAME: result = RwFclose(stream->Type.file.fpFile) == 0; break;
        case rwSTREAMMEMORY:
            if (pData && (stream->accessType == rwSTREAMWRITE || stream->accessType == rwSTREAMAPPEND))
            {
                RwMemory *memory = static_cast<RwMemory *>(pData);
                // The block is handed over rather than copied, and from here on it is the caller's
                // to free. The length is the position, not nSize, which includes spare room: a
                // single first write of 600 bytes leaves an nSize of 1112 but a length of 600.
                memory->start = stream->Type.memory.memBlock;
                memory->length = stream->Type.memory.position;
            }
            break;
        case rwSTREAMCUSTOM:
            // The close callback is optional, whereas reading, writing and skipping each require
            // theirs.
            if (stream->Type.custom.sfnclose)
                stream->Type.custom.sfnclose(stream->Type.custom.data);
            break;
        default: RWERROR(E_RW_INVSTREAMTYPE); return FALSE;
    }
    if (stream->rwOwned)
        RwFreeListFree(StreamFreeList(), stream);
    return result;
}

RwUInt32 RwStreamRead(RwStream *stream, void *buffer, RwUInt32 length)
{
    RWAPIFUNCTION();
    RWASSERT(streamModule.numInstances);
    RWASSERTRET(stream, 0u);
    RWASSERTRET(stream->accessType == rwSTREAMREAD, 0u);
    RWASSERTRET(buffer, 0u);
    RWASSERT(length > 0);

    RwUInt32 n;
    switch (stream->type)
    {
        case rwSTREAMFILE:
        case rwSTREAMFILENAME: n = StreamFileRead(stream, buffer, length); break;
        case rwSTREAMMEMORY: n = StreamMemoryRead(stream, buffer, length); break;
        case rwSTREAMCUSTOM:
            RWASSERTRET(stream->Type.custom.sfnread, 0u);
            n = stream->Type.custom.sfnread(stream->Type.custom.data, buffer, length);
            break;
        default: RWERROR(E_RW_INVSTREAMTYPE); return 0;
    }
    // Adds the count actually delivered, so a short read moves the position only by the bytes
    // received.
    stream->position += n;
    return n;
}

// Gives a pointer straight into the memory being read, which saves a copy. The pointer lasts only
// as long as the caller's block. Null means nothing was consumed and no error was recorded, so the
// caller can fall back to RwStreamRead.
const RwUInt8 *_rwStreamReadInPlace(RwStream *stream, RwUInt32 length)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    if (stream->type != rwSTREAMMEMORY || stream->accessType != rwSTREAMREAD)
        return nullptr;
    RwStreamMemory *mem = &stream->Type.memory;
    if (length > mem->nSize - mem->position || !mem->memBlock)
        return nullptr;
    const RwUInt8 *bytes = mem->memBlock + mem->position;
    // Both counters move, as they would in a copying read: one is the cursor in the block, the
    // other the total that chunk readers compare.
    mem->position += length;
    stream->position += length;
    return bytes;
}

RwStream *RwStreamWrite(RwStream *stream, const void *buffer, RwUInt32 length)
{
    RWAPIFUNCTION();
    RWASSERT(streamModule.numInstances);
    RWASSERTRET(stream, nullptr);
    RWASSERTRET((stream->accessType == rwSTREAMWRITE) || (stream->accessType == rwSTREAMAPPEND), nullptr);
    RWASSERTRET(buffer, nullptr);
    RWASSERT(length > 0);

    RwStream *result = stream;
    switch (stream->type)
    {
        case rwSTREAMFILE:
        case rwSTREAMFILENAME:
            // A partial write counts as a failure, and the stream's position then stays unchanged
            // even though some bytes may have reached the file.
            if (RwFwrite(buffer, 1, length, stream->Type.file.fpFile) != length)
            {
                RWERROR(E_RW_WRITE);
                result = nullptr;
            }
            break;
        case rwSTREAMMEMORY: result = StreamMemoryWrite(stream, buffer, length); break;
        case rwSTREAMCUSTOM:
            RWASSERTRET(stream->Type.custom.sfnwrite, nullptr);
            if (!stream->Type.custom.sfnwrite(stream->Type.custom.data, buffer, length))
                result = nullptr;
            break;
        default: RWERROR(E_RW_INVSTREAMTYPE); return nullptr;
    }
    if (result)
        stream->position += length;
    return result;
}

RwStream *RwStreamSkip(RwStream *stream, RwUInt32 offset)
{
    RWAPIFUNCTION();
    RWASSERT(streamModule.numInstances);
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(stream->accessType == rwSTREAMREAD, nullptr);
    // A zero skip succeeds before the type is looked at, so a custom stream needs no skip callback
    // for it.
    if (offset == 0)
        return stream;

    RwStream *result;
    switch (stream->type)
    {
        case rwSTREAMFILE:
        case rwSTREAMFILENAME: result = StreamFileSkip(stream, offset); break;
        case rwSTREAMMEMORY: result = StreamMemorySkip(stream, offset); break;
        case rwSTREAMCUSTOM:
            RWASSERTRET(stream->Type.custom.sfnskip, nullptr);
            // The callback's result is used only as success or failure; the caller gets the stream
            // itself back.
            result = stream->Type.custom.sfnskip(stream->Type.custom.data, offset) ? stream : nullptr;
            break;
        default: RWERROR(E_RW_INVSTREAMTYPE); return nullptr;
    }
    if (result)
        stream->position += offset;
    return result;
}
