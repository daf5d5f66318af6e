// The skeleton's whole start-up on the real Direct3D 8 driver over the
// stand-in device, with the adapter's modes edited as a machine would report
// them: the display choice reaches the device, and shut-down releases it all.
#include "RwSkel.h"

#include "FakeTennisApp.h"
#include "PcPlatform.h"
#include "TempFolder.h"
#include "TraceCapture.h"
#include "d3d8_testctl.h"
#include "d3d8device.h"
#include "rwd3d8.h"
#include "win32_testctl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SkelOnDriverTest : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        D3D8TestReset();
        ASSERT_EQ(_rwDeviceGetHandle()->fpSystem, &D3D8System) << "the driver is the linked device";
        m_Window = Win32WindowCreateVirtual(640, 448, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
        m_Platform.SetMainWindow(m_Window);
        m_Platform.SetDisplayConfigPath((m_Folder / "display.cfg").c_str());
        m_App.SetPlatform(&m_Platform);
    }
    void TearDown() override
    {
        // An ASSERT that fails between RwInitialise and RwTerminate leaves the engine running, so
        // it is ended here before its window goes. The null test must stay first, because
        // RWSRCGLOBAL reads through RwEngineInstance.
        if (RwEngineInstance != nullptr && RWSRCGLOBAL(engineStatus) != rwENGINESTATUSIDLE)
            m_App.RwTerminate();
        Win32WindowDestroy(m_Window);
        EXPECT_EQ(0, D3D8TestLiveObjects()) << "stand-in objects left alive";
        D3D8TestReset();
        TraceCapture::TearDown();
    }

    // Members are destroyed in reverse order, so the app goes before the platform it points to.
    TempFolder m_Folder;
    HWND m_Window = nullptr;
    CPcPlatform m_Platform;
    FakeTennisApp m_App;
};

} // namespace

TEST_F(SkelOnDriverTest, DisplayChoiceReachesTheDevice)
{
    struct Case {
        const char *name;
        bool without640x480; // the adapter lists no 640 x 480 mode
        std::vector<const char *> words;
        int width, height;
        bool fullScreen;
    };
    const Case cases[] = {
        {"first 640x480 of the list", false, {}, 640, 480, true},
        {"windowed when the list is empty", true, {}, 640, 448, false},
        {"windowed by request", false, {"ostelin.exe", "-windowed"}, 640, 448, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        D3D8TestReset();
        if (c.without640x480) {
            // A reference, so the erase changes the adapter's own list. It has to happen before
            // RwInitialise, which makes its choice from that list.
            std::vector<D3DDISPLAYMODE> &modes = D3D8TestAdapter0().modes;
            modes.erase(std::remove_if(modes.begin(), modes.end(),
                                       [](const D3DDISPLAYMODE &m) { return m.Width == 640 && m.Height == 480; }),
                        modes.end());
        }
        m_Platform.SetCommandLineWords((int)c.words.size(), c.words.data());
        Lines().clear();
        ASSERT_EQ(1, m_App.RwInitialise(m_Window)) << Output();
        EXPECT_EQ(c.width, m_App.GetWidth());
        EXPECT_EQ(c.height, m_App.GetHeight());
        EXPECT_EQ(c.fullScreen, m_Platform.IsFullScreen());
        RwVideoModeRecord mode{};
        ASSERT_NE(nullptr, RwEngineGetVideoModeInfo(&mode, RwEngineGetCurrentVideoMode()));
        EXPECT_EQ(c.fullScreen, (mode.flags & rwVIDEOMODEEXCLUSIVE) != 0) << "the engine runs the chosen mode";
        // In a windowed mode the engine's record describes the desktop and not the 640 x 448
        // window, so the sizes are compared for full screen only.
        if (c.fullScreen) {
            EXPECT_EQ(c.width, mode.width);
            EXPECT_EQ(c.height, mode.height);
        }
        // The line belongs to an empty list alone; windowed by request must not print it.
        EXPECT_EQ(c.without640x480,
                  Contains("Display: no full-screen 640x480 mode to preselect - taking the windowed mode (RW mode 0).\n"));

        // A frame shown through the skeleton reaches the device (a virtual window keeps its
        // client size in full screen: the raster takes that).
        RECT client;
        GetClientRect(m_Window, &client);
        RwCamera *camera = RwCameraCreate();
        RwRaster *raster = RwRasterCreate(client.right, client.bottom, 0, rwRASTERTYPECAMERA);
        ASSERT_NE(nullptr, raster) << Output();
        RwCameraSetRaster(camera, raster);
        // Recording covers just the one ShowRaster call, so the count of presents is exactly that
        // frame's.
        D3D8TestRecord(true);
        EXPECT_EQ(1, m_App.ShowRaster(camera));
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_PRESENT));
        D3D8TestRecord(false);
        // The raster is detached before it is destroyed, so the camera never holds a dead one. All
        // of this must be done while the engine still runs, before RwTerminate.
        RwCameraSetRaster(camera, nullptr);
        RwRasterDestroy(raster);
        RwCameraDestroy(camera);

        ASSERT_EQ(1, m_App.RwTerminate());
        EXPECT_EQ(0, D3D8TestLiveObjects());
    }
}
