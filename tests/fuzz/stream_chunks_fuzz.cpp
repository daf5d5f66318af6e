// Fuzz target: arbitrary bytes read through a memory stream as engine chunks.
//
// Each input is walked four ways: as a chunk tree (headers, descending into
// complex chunks, skipping the rest), as a run of extension chunks read into
// an object whose plug-ins read exactly, too little and nothing, as the same
// run skipped, and as a chunk found by type followed by typed array reads.
// It is also given to the readers that build objects: the matrix chunk (into
// a new matrix, and as chunk information) and the frame list chunk, whose
// frames are synchronised, written back and destroyed, so a leak is a finding.
// The engine is started once on the fake device with a handler that drops
// every message. Any read outside the input, a wild write into the object or
// a stream left beyond its end is a finding.
#include "chunk_fuzz.h"

using namespace ostelin::fuzz;

namespace
{

struct FuzzObject
{
    RwInt32 ownData;
};

RwPluginRegistry s_Registry = rwPLUGINREGISTRYINIT(sizeof(FuzzObject));
constexpr RwUInt32 kExactID = 0x01;    // reads one 32-bit integer
constexpr RwUInt32 kPartialID = 0x02;  // reads up to 16 bytes of its data
constexpr RwUInt32 kIgnoreID = 0x03;   // reads nothing
constexpr RwInt32 kPartialSize = 16;
RwInt32 s_ExactOffset, s_PartialOffset;

RwStream *ExactRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    return RwStreamReadInt32(stream, RWPLUGINOFFSET(RwInt32, object, offset), sizeof(RwInt32));
}

RwStream *PartialRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    RwUInt32 count = length < kPartialSize ? static_cast<RwUInt32>(length) : kPartialSize;
    if (count == 0)
        return stream;
    return RwStreamRead(stream, RWPLUGINOFFSET(RwUInt8, object, offset), count) == count ? stream : nullptr;
}

RwStream *IgnoreRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size)
{
    return stream;
}

RwBool Always(void *object, RwInt32 offset, RwInt32 size) { return TRUE; }

bool RegisterPlugins()
{
    s_ExactOffset = _rwPluginRegistryAddPlugin(&s_Registry, sizeof(RwInt32), kExactID, nullptr, nullptr, nullptr);
    s_PartialOffset = _rwPluginRegistryAddPlugin(&s_Registry, kPartialSize, kPartialID, nullptr, nullptr, nullptr);
    _rwPluginRegistryAddPlugin(&s_Registry, 0, kIgnoreID, nullptr, nullptr, nullptr);
    _rwPluginRegistryAddPluginStream(&s_Registry, kExactID, ExactRead, nullptr, nullptr);
    _rwPluginRegistryAddPluginStream(&s_Registry, kPartialID, PartialRead, nullptr, nullptr);
    _rwPluginRegistryAddPluginStream(&s_Registry, kIgnoreID, IgnoreRead, nullptr, nullptr);
    _rwPluginRegistryAddPlgnStrmlwysCB(&s_Registry, kExactID, Always);
    return true;
}

void WalkChunkTree(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RwChunkHeaderInfo info;
    while (RwStreamReadChunkHeaderInfo(input.stream, &info))
    {
        if (!info.isComplex && !RwStreamSkip(input.stream, info.length))
            break;
    }
}

void ReadExtensions(const uint8_t *data, size_t size, bool skip)
{
    InputStream input(data, size);
    void *object = RwMalloc(static_cast<size_t>(s_Registry.sizeOfStruct));
    std::memset(object, 0, static_cast<size_t>(s_Registry.sizeOfStruct));
    _rwPluginRegistryInitObject(&s_Registry, object);
    for (;;)
    {
        const RwPluginRegistry *result = skip ? _rwPluginRegistrySkipDataChunks(&s_Registry, input.stream)
                                              : _rwPluginRegistryReadDataChunks(&s_Registry, input.stream, object);
        if (!result)
            break;
    }
    if (!_rwPluginRegistryValidateObject(&s_Registry, object))
        std::abort();
    _rwPluginRegistryDeInitObject(&s_Registry, object);
    RwFree(object);
}

void FindAndReadArrays(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    InputStream input(data + 2, size - 2);
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(input.stream, data[0], &length, nullptr))
        return;
    RwInt32 ints[64];
    RwInt16 shorts[64];
    RwReal reals[64];
    RwUInt32 count = 1 + data[1] % 64;
    while (RwStreamReadInt32(input.stream, ints, count * 4) && RwStreamReadInt16(input.stream, shorts, count * 2) &&
           RwStreamReadReal(input.stream, reals, count * 4))
    {
    }
}

void ReadMatrixChunk(const uint8_t *data, size_t size)
{
    {
        InputStream input(data, size);
        if (RwStreamFindChunk(input.stream, rwID_MATRIX, nullptr, nullptr))
            RwMatrixDestroy(RwMatrixStreamRead(input.stream, nullptr));
    }
    InputStream input(data, size);
    RwMatrixChunkInfo info;
    RwInt32 bytesRead = 0;
    RwMatrixChunkInfoRead(input.stream, &info, &bytesRead);
}

void ReadFrameListChunk(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    if (!RwStreamFindChunk(input.stream, rwID_FRAMELIST, nullptr, nullptr))
        return;
    rwFrameList list;
    if (!_rwFrameListStreamRead(input.stream, &list))
    {
        if (list.frames || list.numFrames)
            std::abort();  // a failed read leaves the list empty
        return;
    }
    _rwFrameSyncDirty();
    RwMemory written{};
    if (RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written))
    {
        _rwFrameListStreamWrite(&list, out);
        RwStreamClose(out, &written);
        RwFree(written.start);
    }
    for (RwInt32 i = 0; i < list.numFrames; i++)
        if (!RwFrameGetParent(list.frames[i]))
            RwFrameDestroyHierarchy(list.frames[i]);
    _rwFrameListDeinitialize(&list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartQuietEngine(RegisterPlugins);
    if (!started || size > kMaxChunkInput)
        return 0;
    WalkChunkTree(data, size);
    ReadExtensions(data, size, false);
    ReadExtensions(data, size, true);
    FindAndReadArrays(data, size);
    ReadMatrixChunk(data, size);
    ReadFrameListChunk(data, size);
    ClearEngineError();
    return 0;
}
