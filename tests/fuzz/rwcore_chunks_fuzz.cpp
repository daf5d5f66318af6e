// Fuzz target of the engine core's chunk readers that build objects: the
// matrix chunk (read into a new matrix, and as chunk information only) and the
// frame list chunk. The first input byte picks the reader; the rest is the
// stream. Whatever a read builds is destroyed again, so a leak is a finding.
// The engine runs on a do-nothing device of this file's own, so the target
// needs no test fixtures and builds in the fuzz preset as it is.
#include <cstddef>
#include <cstdint>

#include "rwcore.h"

static RwDeviceRecord *FuzzDevice();

// Every request succeeds; the register request hands over the record.
static RwBool FuzzDeviceSystem(RwInt32 request, void *out, void *, RwInt32)
{
    if (request == rwDEVICESYSTEMREGISTER && out)
        *static_cast<RwDeviceRecord *>(out) = *FuzzDevice();
    return TRUE;
}

static RwDeviceRecord *FuzzDevice()
{
    static RwDeviceRecord device{};
    device.fpSystem = FuzzDeviceSystem;
    return &device;
}

RwDeviceRecord *_rwDeviceGetHandle(void) { return FuzzDevice(); }

RwBool _rwDeviceRegisterPlugin(void) { return TRUE; }

static void IgnoreMessages(RwDebugType, const RwChar *) {}

static bool StartEngine()
{
    static int openParams = 0;
    if (!RwEngineInit(nullptr, 0, 0))
        return false;
    RwDebugSetHandler(IgnoreMessages);
    return RwEngineOpen(&openParams) && RwEngineStart();
}

static void ReadMatrix(RwStream *stream)
{
    if (!RwStreamFindChunk(stream, rwID_MATRIX, nullptr, nullptr))
        return;
    RwMatrixDestroy(RwMatrixStreamRead(stream, nullptr));
}

static void ReadMatrixInfo(RwStream *stream)
{
    RwMatrixChunkInfo info;
    RwInt32 bytesRead = 0;
    RwMatrixChunkInfoRead(stream, &info, &bytesRead);
}

static void ReadFrameList(RwStream *stream)
{
    if (!RwStreamFindChunk(stream, rwID_FRAMELIST, nullptr, nullptr))
        return;
    rwFrameList list;
    if (!_rwFrameListStreamRead(stream, &list))
        return;
    // What a caller does with a list: sync it, write it back out, then drop it.
    _rwFrameSyncDirty();
    RwMemory written{};
    if (RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written)) {
        _rwFrameListStreamWrite(&list, out);
        RwStreamClose(out, &written);
        RwFree(written.start);
    }
    for (RwInt32 i = 0; i < list.numFrames; i++)
        if (!RwFrameGetParent(list.frames[i]))
            RwFrameDestroyHierarchy(list.frames[i]);
    _rwFrameListDeinitialize(&list);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = StartEngine();
    if (!started)
        __builtin_trap();  // a target that cannot start would fuzz nothing
    if (size < 1)
        return 0;
    RwMemory memory{const_cast<RwUInt8 *>(data + 1), static_cast<RwUInt32>(size - 1)};
    RwStream *stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream)
        return 0;
    switch (data[0] % 3) {
    case 0:
        ReadFrameList(stream);
        break;
    case 1:
        ReadMatrix(stream);
        break;
    default:
        ReadMatrixInfo(stream);
        break;
    }
    RwStreamClose(stream, nullptr);
    RwError error;
    RwErrorGet(&error);  // leave the record empty for the next input
    return 0;
}
