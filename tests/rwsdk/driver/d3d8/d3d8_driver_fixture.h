// Shared fixture of the Direct3D 8 driver's tests: the engine on the real
// driver over the stand-in device, a virtual main window, the counting memory
// table and the recording debug handler. Tear-down stops, closes and
// terminates from whatever state a test left, then checks that no stand-in
// object and no engine block is left alive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d8.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "debug_recorder.h"
#include "rwcore.h"
#include "rwd3d8.h"
#include "test_memory.h"
#include "win32_testctl.h"

namespace ostelin::test
{

class D3D8DriverTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        D3D8TestReset();
        Win32TestRestore();
        TestMemory::Get().Reset();
        DebugRecorder::Get().Clear();
        // The driver is the linked device: the core reaches its record, not a fake one.
        ASSERT_EQ(_rwDeviceGetHandle()->fpSystem, &D3D8System);
        m_Window = Win32WindowCreateVirtual(640, 480, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
    }

    void TearDown() override
    {
        Shutdown();
        for (HWND window : m_ExtraWindows)
            Win32WindowDestroy(window);
        Win32WindowDestroy(m_Window);
        EXPECT_EQ(0, D3D8TestLiveObjects()) << "stand-in objects left alive";
        EXPECT_EQ(0u, TestMemory::Get().live.size()) << "engine blocks left allocated";
        D3D8TestReset();
        Win32TestRestore();
    }

    bool Init()
    {
        if (!RwEngineInit(TestMemory::Get().Functions(), 0, 0))
            return false;
        DebugRecorder::Get().Install();
        return true;
    }

    bool Open() { return Init() && RwEngineOpen(&m_Window); }

    bool Start() { return Open() && RwEngineStart(); }

    void Shutdown()
    {
        if (!RwEngineInstance)
            return;
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED)
            RwEngineStop();
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSOPENED)
            RwEngineClose();
        if (RWSRCGLOBAL(engineStatus) == rwENGINESTATUSINITED)
            RwEngineTerminate();
    }

    HWND ExtraWindow(int width, int height)
    {
        HWND window = Win32WindowCreateVirtual(width, height, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        m_ExtraWindows.push_back(window);
        return window;
    }

    // Texts of the MESSAGE reports whose function field is function.
    std::vector<std::string> MessagesFrom(const std::string &function) const
    {
        std::vector<std::string> texts;
        for (const DebugMessage &m : DebugRecorder::Get().messages)
            if (m.type == rwDEBUGMESSAGE && m.function == function)
                texts.push_back(m.text);
        return texts;
    }

    // Lines handed straight to the handler (no "file(line): KIND:" prefix).
    std::vector<std::string> PlainLines() const
    {
        std::vector<std::string> lines;
        for (const DebugMessage &m : DebugRecorder::Get().messages)
            if (m.type == rwDEBUGMESSAGE && m.function.empty())
                lines.push_back(m.line);
        return lines;
    }

    HWND m_Window = nullptr;
    std::vector<HWND> m_ExtraWindows;
};

// A camera on its own frame with a camera raster of the given size and, optionally, a depth
// raster; everything destroyed with the scene.
struct TestCamera
{
    RwCamera *camera = nullptr;
    RwFrame *frame = nullptr;

    TestCamera(RwInt32 width, RwInt32 height, bool withDepth)
    {
        camera = RwCameraCreate();
        frame = RwFrameCreate();
        RwCameraSetFrame(camera, frame);
        RwCameraSetRaster(camera, RwRasterCreate(width, height, 0, rwRASTERTYPECAMERA));
        if (withDepth)
            RwCameraSetZRaster(camera, RwRasterCreate(width, height, 0, rwRASTERTYPEZBUFFER));
        RwCameraSetNearClipPlane(camera, 0.5f);
        RwCameraSetFarClipPlane(camera, 100.0f);
    }

    ~TestCamera()
    {
        RwRaster *raster = RwCameraGetRaster(camera);
        RwRaster *zRaster = RwCameraGetZRaster(camera);
        RwCameraSetRaster(camera, nullptr);
        RwCameraSetZRaster(camera, nullptr);
        RwRasterDestroy(raster);
        RwRasterDestroy(zRaster);
        RwCameraSetFrame(camera, nullptr);
        RwCameraDestroy(camera);
        RwFrameDestroy(frame);
    }

    TestCamera(const TestCamera &) = delete;
    TestCamera &operator=(const TestCamera &) = delete;
};

} // namespace ostelin::test
