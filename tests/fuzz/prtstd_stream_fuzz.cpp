// Fuzz target: arbitrary bytes read as the standard particles' atomic chunk
// or as their global data chunk, on the real driver over the stand-in's null
// device with the world, tank and particle plug-ins attached.
//
// The first byte is the options: bit 0 reads the global data chunk (header
// included), else the atomic chunk's payload into a framed atomic, with the
// dust classes (0x33, 0x65) registered for records that name classes instead
// of carrying them. An atomic that reads is updated for three frames (its
// tanks made and filled) and written back: the writer must give exactly the
// bytes its size function announced, and they must read again. After each
// input the registries are emptied, so a block left allocated is a finding.
#include "chunk_fuzz.h"
#include "driver_fuzz.h"

#include "d3d8vertexbuffermanager.h"
#include "prtstdprv.h"

using namespace ostelin::fuzz;

namespace
{

constexpr RwUInt32 kMaxWriteBack = 1u << 20;

RwBool Attach() { return RpWorldPluginAttach() && RpPTankPluginAttach() && RpPrtStdPluginAttach(); }

RpAtomic *ReadAtomic(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    RpAtomic *atomic = RpAtomicCreate();
    if (!input.stream || !atomic)
    {
        RpAtomicDestroy(atomic);
        return nullptr;
    }
    RwFrame *frame = RwFrameCreate();
    RpAtomicSetFrame(atomic, frame);
    if (!_rpPrtStdAtomicReadChunk(input.stream, static_cast<RwInt32>(size), atomic, 0, 0))
    {
        RpAtomicSetFrame(atomic, nullptr);
        RwFrameDestroy(frame);
        RpAtomicDestroy(atomic);
        if (rpPrtStdGlobals.streamVersion != 0)
            std::abort();
        return nullptr;
    }
    return atomic;
}

void DestroyAtomic(RpAtomic *atomic)
{
    RwFrame *frame = RpAtomicGetFrame(atomic);
    RpAtomicSetFrame(atomic, nullptr);
    RwFrameDestroy(frame);
    RpAtomicDestroy(atomic);
}

void WriteBack(RpAtomic *atomic)
{
    const RwInt32 announced = _rpPrtStdAtomicGetChunkSize(atomic, 0, 0);
    /* An atomic without emitters writes no chunk. */
    if (announced == 0 && RpPrtStdAtomicGetEmitter(atomic))
        std::abort();
    if (announced <= 0 || static_cast<RwUInt32>(announced) > kMaxWriteBack)
        return;
    RwMemory written{};
    RwStream *out = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &written);
    if (!out || !_rpPrtStdAtomicWriteChunk(out, announced, atomic, 0, 0))
        std::abort();
    RwStreamClose(out, &written);
    if (written.length != static_cast<RwUInt32>(announced))
        std::abort();
    RpAtomic *again = ReadAtomic(written.start, written.length);
    RwFree(written.start);
    if (!again)
        std::abort();
    DestroyAtomic(again);
}

void ReadGlobalData(const uint8_t *data, size_t size)
{
    InputStream input(data, size);
    if (input.stream && RwStreamFindChunk(input.stream, rwID_PRTSYSTEMDATA, nullptr, nullptr))
        RpPrtStdGlobalDataStreamRead(input.stream);
    rpPrtStdGlobals.streamVersion = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static DriverEngine engine(nullptr, Attach);
    if (size < 1 || size > kMaxChunkInput || !engine.Use(D3D8TEST_PROFILE_FULL))
        return 0;
    RpPrtStdEClass *e = RpPrtStdEClassStdCreate(0x33);
    RpPrtStdPClass *p = RpPrtStdPClassStdCreate(0x65);
    if (data[0] & 1)
        ReadGlobalData(data + 1, size - 1);
    else if (RpAtomic *atomic = ReadAtomic(data + 1, size - 1))
    {
        for (int frame = 0; frame < 3; frame++)
        {
            RwReal dt = 1.0f / 60.0f;
            RpPrtStdAtomicUpdate(atomic, &dt);
        }
        WriteBack(atomic);
        DestroyAtomic(atomic);
    }
    RpPrtStdEClassDestroy(e);
    RpPrtStdPClassDestroy(p);
    _rpPrtStdGlobalsTeardown();
    _rxD3D8VertexBufferManagerClose();
    _rxD3D8VertexBufferManagerOpen();
    engine.Rebase();
    return 0;
}
