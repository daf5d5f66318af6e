// Shared fixture of the raster, render-state and conversion tests: the
// engine started on a stand-in profile, readers of the driver's state caches
// and of the calls the device received, and rasters and textures that are
// destroyed before the engine stops.
#pragma once

#include "d3d8_driver_fixture.h"

#include <utility>
#include <vector>

#include "d3d8raster.h"
#include "d3d8rendst.h"
#include "d3d8standards.h"

namespace ostelin::test
{

class D3D8RasterFixture : public D3D8DriverTest
{
  protected:
    // Starts on the profile (after edits made by adjust); the debug recorder starts empty.
    template <typename Adjust>
    void StartOn(D3D8TestProfile profile, Adjust adjust)
    {
        D3D8TestUseProfile(profile);
        adjust(D3D8TestAdapter0());
        ASSERT_TRUE(Start());
        DebugRecorder::Get().Clear();
    }
    void StartOn(D3D8TestProfile profile)
    {
        StartOn(profile, [](D3D8TestAdapter &) {});
    }

    // The value last requested of a render state / texture-stage state.
    static RwUInt32 RS(RwUInt32 state)
    {
        RwUInt32 value = 0xDEADBEEFu;
        RwD3D8GetRenderState(state, &value);
        return value;
    }
    static RwUInt32 TSS(RwUInt32 stage, RwUInt32 type)
    {
        RwUInt32 value = 0xDEADBEEFu;
        RwD3D8GetTextureStageState(stage, type, &value);
        return value;
    }

    // Records the device's calls from now on.
    static void Record()
    {
        D3D8TestRecord(true);
        D3D8TestClearCalls();
    }

    // The render states the device received, as (state, value), in order.
    static std::vector<std::pair<DWORD, DWORD>> SentRenderStates()
    {
        std::vector<std::pair<DWORD, DWORD>> sent;
        for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETRENDERSTATE))
            sent.emplace_back(call.a[0], call.a[1]);
        return sent;
    }
    // The last value the device received for a render state, or 0xDEADBEEF.
    static DWORD LastSentRenderState(DWORD state)
    {
        DWORD value = 0xDEADBEEFu;
        for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETRENDERSTATE))
            if (call.a[0] == state)
                value = call.a[1];
        return value;
    }
    static DWORD LastSentStageState(DWORD stage, DWORD type)
    {
        DWORD value = 0xDEADBEEFu;
        for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETTEXTURESTAGESTATE))
            if (call.a[0] == stage && call.a[1] == type)
                value = call.a[2];
        return value;
    }
    // The textures bound to a stage, in order (null for an unbinding).
    static std::vector<const void *> Bindings(DWORD stage)
    {
        std::vector<const void *> bound;
        for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETTEXTURE))
            if (call.a[0] == stage)
                bound.push_back(call.object);
        return bound;
    }

    static RwBool SetState(RwRenderState state, RwUInt32 value)
    {
        return _rwD3D8RWSetRenderState(state, reinterpret_cast<void *>(static_cast<RwUIntPtr>(value)));
    }
    static RwInt32 GetState(RwRenderState state)
    {
        RwInt32 value = -12345;
        _rwD3D8RWGetRenderState(state, &value);
        return value;
    }

    // Closes a scene that a raster render opened, as the frame's show would.
    static void EndScene()
    {
        if (InsideScene)
        {
            _RwD3DDevice->EndScene();
            InsideScene = FALSE;
        }
    }

    static bool HasError(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGERROR, text); }
    static bool HasAssert(const std::string &text) { return DebugRecorder::Get().Has(rwDEBUGASSERT, text); }
};

// A raster destroyed at the end of its scope.
struct ScopedRaster
{
    RwRaster *raster;
    ScopedRaster(RwInt32 width, RwInt32 height, RwInt32 flags) : raster(RwRasterCreate(width, height, 0, flags)) {}
    explicit ScopedRaster(RwRaster *r) : raster(r) {}
    ~ScopedRaster() { RwRasterDestroy(raster); }
    ScopedRaster(const ScopedRaster &) = delete;
    ScopedRaster &operator=(const ScopedRaster &) = delete;
    RwRaster *operator->() const { return raster; }
    operator RwRaster *() const { return raster; }
    _rwD3D8RasterExt *ext() const { return RASTEREXTFROMRASTER(raster); }
};

} // namespace ostelin::test
