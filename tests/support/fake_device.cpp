// The fake device: a device record whose system function runs the test's
// script, and recording no-op standard, render-state and Im2D functions.
#include "fake_device.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace ostelin::test
{
namespace
{

// The device record needs a plain function pointer, so this forwards each request to the one
// FakeDevice.
RwBool FakeSystem(RwInt32 code, void *out, void *inOut, RwInt32 in)
{
    return FakeDevice::Get().Handle(code, out, inOut, in);
}

// The engine's call does not carry the slot number, so every slot gets its own instantiation with
// the number built in. The result comes from standardResult at the time of the call, so a test can
// change it midway.
template <int Slot>
RwBool RecordingStandard(void *first, void *second, RwInt32 value)
{
    FakeDevice &device = FakeDevice::Get();
    device.standardCalls.push_back({Slot, first, second, value});
    return device.standardResult;
}

// Expands the sequence in order, so element i is RecordingStandard<i> and the table can be indexed
// by slot.
template <int... Slots>
constexpr auto MakeStandardTable(std::integer_sequence<int, Slots...>)
{
    return std::array<RwStandardFunc, sizeof...(Slots)>{RecordingStandard<Slots>...};
}

const auto g_StandardTable = MakeStandardTable(std::make_integer_sequence<int, rwSTANDARDNUMOFSTANDARD>{});

RwBool RecordRenderStateSet(RwRenderState state, void *value)
{
    FakeDevice &device = FakeDevice::Get();
    device.recordCalls.push_back("RenderStateSet");
    // The list keeps every set in order, repeats included, while the map holds the latest value
    // that RecordRenderStateGet answers from.
    device.renderStateSets.emplace_back(state, value);
    device.renderStates[state] = value;
    return TRUE;
}
RwBool RecordRenderStateGet(RwRenderState state, void *value)
{
    FakeDevice &device = FakeDevice::Get();
    device.recordCalls.push_back("RenderStateGet");
    // Only states set before are answered, as the driver answers them: the
    // raster as a pointer, every other state as a 32-bit value.
    auto found = device.renderStates.find(state);
    // A state that was never set still reports TRUE but leaves the caller's variable untouched, so
    // callers should initialise it.
    if (found == device.renderStates.end() || !value)
        return TRUE;
    if (state == rwRENDERSTATETEXTURERASTER)
        *static_cast<void **>(value) = found->second;
    else
        *static_cast<RwUInt32 *>(value) = static_cast<RwUInt32>(reinterpret_cast<std::uintptr_t>(found->second));
    return TRUE;
}
// Lines and triangles leave just their name in recordCalls; primitives also keep their vertices in
// im2DDraws.
RwBool RecordIm2DLine(RwIm2DVertex *, RwInt32, RwInt32, RwInt32)
{
    FakeDevice::Get().recordCalls.push_back("Im2DRenderLine");
    return TRUE;
}
RwBool RecordIm2DTriangle(RwIm2DVertex *, RwInt32, RwInt32, RwInt32, RwInt32)
{
    FakeDevice::Get().recordCalls.push_back("Im2DRenderTriangle");
    return TRUE;
}
RwBool RecordIm2DPrimitive(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices)
{
    FakeDevice &device = FakeDevice::Get();
    device.recordCalls.push_back("Im2DRenderPrimitive");
    // The vertices are copied, so the record survives the caller reusing its buffer. The empty
    // index list marks a draw without indices.
    device.im2DDraws.push_back({primType, std::vector<RwIm2DVertex>(vertices, vertices + numVertices), {}});
    return TRUE;
}
RwBool RecordIm2DIndexed(RwPrimitiveType primType, RwIm2DVertex *vertices, RwInt32 numVertices,
                         RwImVertexIndex *indices, RwInt32 numIndices)
{
    FakeDevice &device = FakeDevice::Get();
    device.recordCalls.push_back("Im2DRenderIndexedPrimitive");
    device.im2DDraws.push_back({primType, std::vector<RwIm2DVertex>(vertices, vertices + numVertices),
                                std::vector<RwImVertexIndex>(indices, indices + numIndices)});
    return TRUE;
}

// Accepts a null out, so a request made without a place for the answer still succeeds.
RwBool StoreInt(void *out, RwInt32 value)
{
    if (out)
        *static_cast<RwInt32 *>(out) = value;
    return TRUE;
}

} // namespace

// The first call runs Reset, so the record and the answers are filled in even if no test has reset
// the device yet.
FakeDevice &FakeDevice::Get()
{
    static FakeDevice device;
    static bool initialised = false;
    if (!initialised)
    {
        initialised = true;
        device.Reset();
    }
    return device;
}

const RwStandardFunc *FakeDeviceStandardFunctions() { return g_StandardTable.data(); }

// Drops recorded calls, scripted answers and changes to the record. EngineInitForTest calls this,
// so a script for start-up must be set after that, for instance in the beforeOpen hook.
void FakeDevice::Reset()
{
    requests.clear();
    standardCalls.clear();
    recordCalls.clear();
    im2DDraws.clear();
    renderStateSets.clear();
    renderStates.clear();
    present = true;
    registerPluginResult = TRUE;
    registerPluginCalls = 0;
    standardResult = TRUE;
    m_RefuseAll = false;

    record = RwDeviceRecord{};
    record.gammaCorrection = 1.0f;
    record.fpSystem = FakeSystem;
    record.zBufferNear = 0.0f;
    record.zBufferFar = 1.0f;
    record.fpRenderStateSet = RecordRenderStateSet;
    record.fpRenderStateGet = RecordRenderStateGet;
    record.fpIm2DRenderLine = RecordIm2DLine;
    record.fpIm2DRenderTriangle = RecordIm2DTriangle;
    record.fpIm2DRenderPrimitive = RecordIm2DPrimitive;
    record.fpIm2DRenderIndexedPrimitive = RecordIm2DIndexed;

    // Every request succeeds by default without writing anything. This must run before the
    // assignments below, which replace the answers that need more.
    for (Answer &answer : m_Answers)
        answer = [](void *, void *, RwInt32) { return TRUE; };
    // Copies the record as it is when the request arrives, so changes a test makes to it before
    // then reach the engine.
    m_Answers[rwDEVICESYSTEMREGISTER] = [this](void *out, void *, RwInt32) {
        if (out)
            std::memcpy(out, &record, sizeof(record));
        return TRUE;
    };
    m_Answers[rwDEVICESYSTEMSTANDARDS] = [](void *out, void *, RwInt32 in) {
        auto *table = static_cast<RwStandardFunc *>(out);
        // Stops at the smaller of the caller's count and the table's size, so neither array is
        // overrun. A null table copies nothing and still succeeds.
        for (RwInt32 i = 0; table && i < in && i < rwSTANDARDNUMOFSTANDARD; ++i)
            table[i] = g_StandardTable[static_cast<size_t>(i)];
        return TRUE;
    };
    m_Answers[rwDEVICESYSTEMGETNUMMODES] = [](void *out, void *, RwInt32) { return StoreInt(out, 1); };
    // Mode 0 is the single mode, matching the count of 1 above: 640 by 480 at 32 bits and 60 Hz.
    // Any other index is refused.
    m_Answers[rwDEVICESYSTEMGETMODEINFO] = [](void *out, void *, RwInt32 in) {
        if (in != 0 || !out)
            return FALSE;
        *static_cast<RwVideoModeRecord *>(out) = RwVideoModeRecord{640, 480, 32, 0, 60, 0x0600};
        return TRUE;
    };
    // The one default answer that always refuses, whatever the arguments.
    m_Answers[rwDEVICESYSTEMINITPIPELINE] = [](void *, void *, RwInt32) { return FALSE; };
    m_Answers[rwDEVICESYSTEMGETMODE] = [](void *out, void *, RwInt32) { return StoreInt(out, 0); };
    m_Answers[rwDEVICESYSTEMGETTEXMEMSIZE] = [](void *out, void *, RwInt32) { return StoreInt(out, 0x1000000); };
    m_Answers[rwDEVICESYSTEMGETNUMSUBSYSTEMS] = [](void *out, void *, RwInt32) { return StoreInt(out, 1); };
    // As with the modes, index 0 alone is valid. snprintf keeps the name within the field and
    // terminated.
    m_Answers[rwDEVICESYSTEMGETSUBSYSTEMINFO] = [](void *out, void *, RwInt32 in) {
        if (in != 0 || !out)
            return FALSE;
        std::snprintf(static_cast<RwSubSystemInfo *>(out)->name, rwSUBSYSTEMNAMELENGTH, "Fake device");
        return TRUE;
    };
    m_Answers[rwDEVICESYSTEMGETCURRENTSUBSYSTEM] = [](void *out, void *, RwInt32) { return StoreInt(out, 0); };
    m_Answers[rwDEVICESYSTEMGETMAXTEXTURESIZE] = [](void *out, void *, RwInt32) { return StoreInt(out, 2048); };
}

// Writes outValue just when the result is true, and always as an RwInt32. A request whose out
// points to a structure needs the overload taking a function. A code out of range is ignored.
void FakeDevice::Script(RwInt32 code, RwBool result, RwInt32 outValue)
{
    if (code < 0 || code >= rwDEVICESYSTEMNUMREQUESTS)
        return;
    m_Answers[code] = [result, outValue](void *out, void *, RwInt32) {
        if (result && out)
            *static_cast<RwInt32 *>(out) = outValue;
        return result;
    };
}

void FakeDevice::Script(RwInt32 code, Answer fn)
{
    if (code >= 0 && code < rwDEVICESYSTEMNUMREQUESTS)
        m_Answers[code] = std::move(fn);
}

// Stays in force until Reset and overrides scripted answers without discarding them.
void FakeDevice::RefuseAll() { m_RefuseAll = true; }

RwBool FakeDevice::Handle(RwInt32 code, void *out, void *inOut, RwInt32 in)
{
    // Recorded before any refusal, so tests also see requests that failed or had an unknown code.
    requests.push_back({code, out, inOut, in});
    if (m_RefuseAll || code < 0 || code >= rwDEVICESYSTEMNUMREQUESTS)
        return FALSE;
    return m_Answers[code](out, inOut, in);
}

std::vector<RwInt32> FakeDevice::RequestCodes() const
{
    std::vector<RwInt32> codes;
    for (const DeviceRequest &request : requests)
        codes.push_back(request.code);
    return codes;
}

std::vector<RwInt32> FakeDevice::StandardSlots() const
{
    std::vector<RwInt32> slots;
    for (const StandardCall &call : standardCalls)
        slots.push_back(call.slot);
    return slots;
}

} // namespace ostelin::test

// Hands out the address of the live record, not a copy, so later edits show through it. Clearing
// present makes the device look absent.
RwDeviceRecord *_rwDeviceGetHandle(void)
{
    ostelin::test::FakeDevice &device = ostelin::test::FakeDevice::Get();
    return device.present ? &device.record : nullptr;
}

RwBool _rwDeviceRegisterPlugin(void)
{
    ostelin::test::FakeDevice &device = ostelin::test::FakeDevice::Get();
    // Counted even when the scripted result is a failure.
    ++device.registerPluginCalls;
    return device.registerPluginResult;
}
