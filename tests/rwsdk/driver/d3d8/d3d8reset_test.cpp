// Device reset on the stand-in device: a lost device skips its frames and is
// recovered once it can be reset, a failed restore is released again and
// retried, a windowed device follows a new desktop format, a resized main
// window resets to its size or back to the old one, video modes change with
// a fallback to the old mode, the refresh-rate ceiling and the multisample
// count are chosen from what the adapter offers, and the stop leaves nothing
// of the device alive. The stand-in refuses Reset while any default-pool
// object lives, so every successful reset here proves that the driver gave
// back every kind of object the scene holds.
#include "d3d8_driver_fixture.h"

#include <algorithm>

#include "d3d8devfuncs.h"
#include "d3d8raster.h"
#include "d3d8reset.h"
#include "d3d8standards.h"
#include "im3dd3d8.h"

namespace ostelin::test
{
namespace
{

// A fixed-function vertex shader: position and colour from stream 0.
const RwUInt32 kVertexDeclaration[] = {
    0x20000000,                 // stream 0
    0x40000000 | (2 << 16) | 0, // v0: three floats
    0x40000000 | (4 << 16) | 5, // v5: a packed colour
    0xFFFFFFFF,
};

const RwUInt32 kPixelShader[] = {D3DPS_VERSION(1, 1), D3DSIO_MOV, D3D8PsDst(D3DSPR_TEMP, 0),
                                 D3D8PsSrc(D3DSPR_INPUT, 0), D3DPS_END()};

RwIm2DVertex Vertex(float x, float y) { return RwIm2DVertex{x, y, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f}; }

// One object of every kind that lives in the default pool, beside what the driver holds itself
// (streaming slots, Im2D and Im3D buffers): the main camera with the device's own depth surface,
// a camera texture with a depth raster of its own, a camera with an extra window (not for full
// screen, which has none), both shaders (the pixel shader where the card has them) and a dynamic
// vertex buffer.
struct ResetScene
{
    TestCamera main{640, 480, true};
    TestCamera texture{128, 128, false};
    TestCamera window{640, 480, false};
    bool hasWindow;
    RwBool madeVertexShader = FALSE;
    RwBool madePixelShader = FALSE;
    RwUInt32 vertexShader = 0;
    RwUInt32 pixelShader = 0;
    void *vertexBuffer = nullptr;

    explicit ResetScene(HWND extraWindow)
        : hasWindow(extraWindow != nullptr)
    {
        RwRaster *plain = RwCameraGetRaster(texture.camera);
        RwCameraSetRaster(texture.camera, RwRasterCreate(128, 128, 0, rwRASTERTYPECAMERATEXTURE));
        RwRasterDestroy(plain);
        RwCameraSetZRaster(texture.camera, RwRasterCreate(128, 128, 0, rwRASTERTYPEZBUFFER));
        if (extraWindow)
            RwD3D8CameraAttachWindow(window.camera, extraWindow);
        madeVertexShader = RwD3D8CreateVertexShader(kVertexDeclaration, nullptr, &vertexShader, 0);
        if (_RwD3D8DeviceCaps.PixelShaderVersion != 0)
            madePixelShader = RwD3D8CreatePixelShader(kPixelShader, &pixelShader);
        RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ | D3DFVF_DIFFUSE, 1600, &vertexBuffer);
    }

    ~ResetScene()
    {
        RwD3D8DynamicVertexBufferDestroy(vertexBuffer);
        // Even while released (handle 0): the record must not outlive the variable it writes.
        if (madeVertexShader)
            RwD3D8DeleteVertexShader(vertexShader);
        if (madePixelShader)
            RwD3D8DeletePixelShader(pixelShader);
    }

    bool Complete() const
    {
        return RASTEREXTFROMRASTER(RwCameraGetRaster(texture.camera))->texture &&
               RASTEREXTFROMRASTER(RwCameraGetZRaster(texture.camera))->texture &&
               (!hasWindow || RASTEREXTFROMRASTER(RwCameraGetRaster(window.camera))->swapChain) &&
               vertexShader != 0 &&
               (pixelShader != 0) == (_RwD3D8DeviceCaps.PixelShaderVersion != 0) && vertexBuffer;
    }

    // What a released scene looks like: every handle and buffer variable emptied.
    bool Released() const
    {
        return !RASTEREXTFROMRASTER(RwCameraGetRaster(texture.camera))->texture &&
               !RASTEREXTFROMRASTER(RwCameraGetZRaster(texture.camera))->texture &&
               !RASTEREXTFROMRASTER(RwCameraGetRaster(window.camera))->swapChain && vertexShader == 0 &&
               pixelShader == 0;
    }

    ResetScene(const ResetScene &) = delete;
    ResetScene &operator=(const ResetScene &) = delete;
};

class D3D8ResetTest : public D3D8DriverTest
{
  protected:
    void Record()
    {
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        DebugRecorder::Get().Clear();
    }

    // A frame as the game draws one: clear, begin update, a line when the begin succeeded, end
    // update, show. The show's result.
    static RwCamera *Frame(RwCamera *camera)
    {
        RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(camera))
        {
            RwIm2DVertex line[2] = {Vertex(0, 0), Vertex(10, 0)};
            RwIm2DRenderLine(line, 2, 0, 1);
            RwCameraEndUpdate(camera);
        }
        return RwCameraShowRaster(camera, nullptr, 0);
    }

    // A frame that only begins and ends the update: TRUE when the scene began.
    static bool BeginEnd(RwCamera *camera)
    {
        const bool began = RwCameraBeginUpdate(camera) != nullptr;
        RwCameraEndUpdate(camera);
        return began;
    }

    // How many messages have exactly this text.
    static int Count(const std::string &text)
    {
        int n = 0;
        for (const DebugMessage &m : DebugRecorder::Get().messages)
            n += m.text == text;
        return n;
    }

    // The index of a mode in the device's list (built here when not yet), or -1.
    static RwInt32 FindMode(UINT width, UINT height, D3DFORMAT format, RwUInt32 flags)
    {
        if (!DisplayModes)
            RwEngineGetNumVideoModes();
        for (RwInt32 i = 0; i < NumDisplayModes; i++)
        {
            const _rwD3D8DisplayMode &entry = DisplayModes[i];
            if (entry.mode.Width == width && entry.mode.Height == height && entry.mode.Format == format &&
                entry.flags == flags)
                return i;
        }
        return -1;
    }

    static bool AssertReported(const std::string &text)
    {
        return DebugRecorder::Get().Has(rwDEBUGASSERT, text);
    }
};

// Alt-tab out of a full-screen game and back: while the device answers "lost" every frame is
// skipped without touching anything; the first frame that can reset it reports "DEVICE LOST"
// once, releases every default-pool object (else the stand-in refuses the Reset), resets and
// rebuilds them, and draws. Without hardware vertex processing the dynamic vertex buffer lives
// in system memory and is kept as it is.
TEST_F(D3D8ResetTest, LostDeviceSkipsFramesThenReleasesResetsAndRestoresEverything)
{
    for (D3D8TestProfile profile : {D3D8TEST_PROFILE_FULL, D3D8TEST_PROFILE_MINIMAL})
    {
        SCOPED_TRACE(profile == D3D8TEST_PROFILE_FULL ? "full" : "minimal");
        D3D8TestUseProfile(profile);
        ASSERT_TRUE(Start());
        const bool hardware = (_RwD3D8DeviceCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
        {
            ResetScene scene(ExtraWindow(200, 150));
            ASSERT_TRUE(scene.Complete());
            ASSERT_NE(nullptr, Frame(scene.main.camera));
            const int defaultPool = D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT);
            const int systemPool = D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_SYSTEMMEM);
            ASSERT_GT(defaultPool, 3);
            ASSERT_NE(nullptr, _rwD3D8Im3DGetState()->indexBuffer);
            D3DLIGHT8 light{};
            light.Type = D3DLIGHT_DIRECTIONAL;
            light.Direction = {0.0f, -1.0f, 0.0f};
            ASSERT_TRUE(RwD3D8SetLight(1, &light));
            ASSERT_TRUE(RwD3D8EnableLight(1, TRUE));
            ASSERT_TRUE(RwD3D8SetVertexShader(scene.vertexShader));
            const RwUInt32 oldVertexShader = scene.vertexShader;
            const RwUInt32 oldPixelShader = scene.pixelShader;
            void *const oldVertexBuffer = scene.vertexBuffer;

            // Two answers of "lost" per skipped frame: one at its begin update, one at its show.
            D3D8TestLoseDevice(_RwD3DDevice, 4);
            Record();
            for (int frame = 0; frame < 2; frame++)
            {
                EXPECT_FALSE(BeginEnd(scene.main.camera)) << frame;
                EXPECT_EQ(nullptr, RwCameraShowRaster(scene.main.camera, nullptr, 0)) << frame;
            }
            EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
            EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));
            EXPECT_EQ(0, Count("Releasing video memory"));
            EXPECT_EQ(0, Count("DEVICE LOST"));
            EXPECT_EQ(defaultPool, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));

            ASSERT_NE(nullptr, Frame(scene.main.camera));
            EXPECT_EQ(std::vector<std::string>{"DEVICE LOST"}, MessagesFrom("_rwD3D8BeginScene"));
            EXPECT_EQ(1, Count("DEVICE LOST"));
            const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
            ASSERT_EQ(1u, resets.size());
            EXPECT_EQ(D3D_OK, resets[0].result);
            EXPECT_EQ(1, Count("Releasing video memory"));
            EXPECT_EQ(1, Count("Restoring video memory"));
            EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_DRAWPRIMITIVE));
            EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_PRESENT).back().result);

            // Everything is back, the shaders under new handles (the old ones were deleted).
            EXPECT_TRUE(scene.Complete());
            EXPECT_EQ(defaultPool, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
            EXPECT_EQ(systemPool, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_SYSTEMMEM));
            EXPECT_NE(oldVertexShader, scene.vertexShader);
            EXPECT_EQ(D3DERR_INVALIDCALL, _RwD3DDevice->DeleteVertexShader(oldVertexShader));
            if (oldPixelShader)
            {
                EXPECT_NE(oldPixelShader, scene.pixelShader);
                EXPECT_EQ(D3DERR_INVALIDCALL, _RwD3DDevice->DeletePixelShader(oldPixelShader));
            }
            if (!hardware)
            {
                EXPECT_EQ(oldVertexBuffer, scene.vertexBuffer);
            }
            EXPECT_NE(nullptr, _rwD3D8Im3DGetState()->indexBuffer);

            // The light cache was replayed; the other caches were forgotten, so a shader set
            // before the loss is sent again.
            const std::vector<D3D8TestCall> lights = D3D8TestCallsOf(D3D8CALL_SETLIGHT);
            ASSERT_EQ(1u, lights.size());
            EXPECT_EQ(1u, lights[0].a[0]);
            EXPECT_EQ(D3D_OK, lights[0].result);
            const std::vector<D3D8TestCall> enables = D3D8TestCallsOf(D3D8CALL_LIGHTENABLE);
            ASSERT_EQ(1u, enables.size());
            EXPECT_EQ(1u, enables[0].a[0]);
            EXPECT_EQ(1u, enables[0].a[1]);
            D3D8TestClearCalls();
            EXPECT_TRUE(RwD3D8SetVertexShader(scene.vertexShader));
            ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETVERTEXSHADER));
            EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER)[0].result);

            // The other cameras draw too.
            EXPECT_TRUE(BeginEnd(scene.texture.camera));
            ASSERT_NE(nullptr, Frame(scene.window.camera));
            EXPECT_EQ(RASTEREXTFROMRASTER(RwCameraGetRaster(scene.window.camera))->swapChain,
                      D3D8TestCallsOf(D3D8CALL_PRESENT).back().object);
            EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_PRESENT).back().result);
        }
        Shutdown();
        D3D8TestReset();
    }
}

// The device can be reset, but the restore fails: everything is released again (nothing half
// made stays), the frame is skipped, and the next scene start resets and restores again.
TEST_F(D3D8ResetTest, FailedRestoreAfterLostDeviceSkipsTheFrameAndRetries)
{
    ASSERT_TRUE(Start());
    ResetScene scene(ExtraWindow(200, 150));
    ASSERT_TRUE(scene.Complete());
    const int defaultPool = D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT);
    Record();
    D3D8TestLoseDevice(_RwD3DDevice, 0);
    // Reset succeeds; the first default-pool creation of the restore fails.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(nullptr, RwCameraBeginUpdate(scene.main.camera));
    RwCameraEndUpdate(scene.main.camera);
    EXPECT_EQ(0, D3D8TestPendingFailures(D3D8TEST_FAIL_CREATE_RESOURCE));
    EXPECT_TRUE(D3D8DeviceVideoMemoryReleased());
    EXPECT_TRUE(scene.Released());
    EXPECT_EQ(nullptr, scene.vertexBuffer); // hardware vertex processing: in the default pool
    EXPECT_EQ(nullptr, _rwD3D8Im3DGetState()->indexBuffer);
    EXPECT_EQ(0, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
    EXPECT_EQ(2, Count("Releasing video memory"));
    EXPECT_EQ(nullptr, RwCameraShowRaster(scene.main.camera, nullptr, 0));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_PRESENT));

    ASSERT_NE(nullptr, RwCameraBeginUpdate(scene.main.camera));
    RwCameraEndUpdate(scene.main.camera);
    EXPECT_FALSE(D3D8DeviceVideoMemoryReleased());
    EXPECT_TRUE(scene.Complete());
    EXPECT_EQ(defaultPool, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
    EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_EQ(1, Count("DEVICE LOST"));
    EXPECT_NE(nullptr, RwCameraShowRaster(scene.main.camera, nullptr, 0));
}

// The desktop's format changed while the game was away. Windowed: the first Reset is refused,
// the back buffer follows the desktop's new format (and the display depth with it, the depth
// format stays) and the second Reset succeeds. Full screen does not depend on the desktop: a
// refused Reset is not tried again with another format, and the frame is skipped.
TEST_F(D3D8ResetTest, LostDeviceFollowsTheDesktopFormatOnlyWhenWindowed)
{
    struct Case
    {
        bool windowed;
        D3DFORMAT finalFormat;
        RwUInt32 finalDepth;
        size_t resets;
        bool draws;
    } cases[] = {
        {true, D3DFMT_R5G6B5, 16, 2, true},
        {false, D3DFMT_X8R8G8B8, 32, 1, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.windowed ? "windowed" : "full screen");
        ASSERT_TRUE(Open());
        if (!c.windowed)
        {
            ASSERT_TRUE(RwEngineSetVideoMode(FindMode(640, 480, D3DFMT_X8R8G8B8, rwVIDEOMODEEXCLUSIVE)));
        }
        ASSERT_TRUE(RwEngineStart());
        {
            TestCamera cam(640, 480, true);
            ASSERT_NE(nullptr, Frame(cam.camera));
            const D3DFORMAT depthFormat = Present.AutoDepthStencilFormat;
            D3D8TestLoseDevice(_RwD3DDevice, 0);
            D3D8TestAdapter0().desktop.Format = D3DFMT_R5G6B5;
            if (!c.windowed)
            {
                D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_INVALIDCALL);
            }
            Record();
            EXPECT_EQ(c.draws, Frame(cam.camera) != nullptr);
            const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
            ASSERT_EQ(c.resets, resets.size());
            EXPECT_EQ(D3DERR_INVALIDCALL, resets[0].result);
            if (c.resets == 2)
            {
                EXPECT_EQ(D3D_OK, resets[1].result);
                EXPECT_EQ(static_cast<DWORD>(D3DFMT_R5G6B5), resets[1].a[2]);
            }
            EXPECT_EQ(c.finalFormat, Present.BackBufferFormat);
            EXPECT_EQ(c.finalFormat, _RwD3D8AdapterInformation.mode.Format);
            EXPECT_EQ(c.finalDepth, _RwD3D8AdapterInformation.displayDepth);
            EXPECT_EQ(depthFormat, Present.AutoDepthStencilFormat);
        }
        Shutdown();
        D3D8TestReset();
    }
}

// The main window was resized: the device is reset to the new client size. When the card
// cannot have the larger back buffer, whether the Reset or only the restore after it fails,
// the old size is reset, the window no longer maximised and sized back where it stands.
TEST_F(D3D8ResetTest, ResizedWindowResetsOrFallsBackToTheOldSize)
{
    struct Case
    {
        const char *what;
        D3D8TestFailPoint fail;
    } cases[] = {
        {"the reset fails", D3D8TEST_FAIL_RESET},
        {"the restore fails", D3D8TEST_FAIL_CREATE_RESOURCE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Start());
        {
            ResetScene scene(ExtraWindow(200, 150));
            ASSERT_TRUE(scene.Complete());
            Win32WindowSetPosition(m_Window, 100, 50);
            RECT before{};
            GetWindowRect(m_Window, &before);
            SetWindowLongA(m_Window, GWL_STYLE, GetWindowLongA(m_Window, GWL_STYLE) | WS_MAXIMIZE);
            Win32WindowSetClientSize(m_Window, 800, 600);
            D3D8TestFailNext(c.fail, D3DERR_OUTOFVIDEOMEMORY);
            Record();
            ASSERT_NE(nullptr, Frame(scene.main.camera));

            EXPECT_EQ(std::vector<std::string>{"Not enough memory to resize the window to "
                                               "800x600.Switching back to 640x480"},
                      MessagesFrom("_rwD3D8CameraClear"));
            const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
            ASSERT_EQ(2u, resets.size());
            EXPECT_EQ(800u, resets[0].a[0]);
            EXPECT_EQ(600u, resets[0].a[1]);
            EXPECT_EQ(D3D_OK, resets.back().result);
            EXPECT_EQ(640u, resets.back().a[0]);
            EXPECT_EQ(480u, resets.back().a[1]);
            RECT client{}, after{};
            GetClientRect(m_Window, &client);
            GetWindowRect(m_Window, &after);
            EXPECT_EQ(640, client.right);
            EXPECT_EQ(480, client.bottom);
            EXPECT_EQ(before.left, after.left);
            EXPECT_EQ(before.top, after.top);
            EXPECT_EQ(0, GetWindowLongA(m_Window, GWL_STYLE) & WS_MAXIMIZE);
            EXPECT_EQ(640u, _RwD3D8AdapterInformation.mode.Width);
            EXPECT_EQ(480u, _RwD3D8AdapterInformation.mode.Height);
            EXPECT_TRUE(scene.Complete());
            EXPECT_FALSE(D3D8DeviceVideoMemoryReleased());
        }
        Shutdown();
        D3D8TestReset();
        Win32WindowSetClientSize(m_Window, 640, 480);
    }

    // Success: the new size is the mode's, the window keeps it, the next frame resets nothing.
    ASSERT_TRUE(Start());
    ResetScene scene(ExtraWindow(200, 150));
    Win32WindowSetClientSize(m_Window, 800, 600);
    Record();
    ASSERT_NE(nullptr, Frame(scene.main.camera));
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_EQ(800u, D3D8TestCallsOf(D3D8CALL_RESET)[0].a[0]);
    EXPECT_EQ(800u, _RwD3D8AdapterInformation.mode.Width);
    EXPECT_EQ(600u, _RwD3D8AdapterInformation.mode.Height);
    EXPECT_TRUE(scene.Complete());
    EXPECT_TRUE(MessagesFrom("_rwD3D8CameraClear").empty());
    ASSERT_NE(nullptr, Frame(scene.main.camera));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
}

// A minimised main window, or one without width or height, is not resized to: the frame is
// skipped before anything is released, and the next usable frame draws at the old size.
TEST_F(D3D8ResetTest, UnusableWindowIsNotResizedTo)
{
    struct Case
    {
        const char *what;
        int width, height;
        BOOL iconic;
    } cases[] = {
        {"minimised", 800, 600, TRUE},
        {"no width", 0, 600, FALSE},
        {"no height", 800, 0, FALSE},
    };
    ASSERT_TRUE(Start());
    TestCamera cam(640, 480, true);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        Win32WindowSetClientSize(m_Window, c.width, c.height);
        Win32WindowSetIconic(m_Window, c.iconic);
        Record();
        RwRGBA black{0, 0, 0, 255};
        EXPECT_EQ(nullptr, RwCameraClear(cam.camera, &black, rwCAMERACLEARIMAGE));
        EXPECT_FALSE(BeginEnd(cam.camera));
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_CLEAR));
        EXPECT_EQ(0, Count("Releasing video memory"));
        EXPECT_FALSE(D3D8DeviceVideoMemoryReleased());
        Win32WindowSetIconic(m_Window, FALSE);
        Win32WindowSetClientSize(m_Window, 640, 480);
        EXPECT_NE(nullptr, Frame(cam.camera));
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
        EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));
    }
}

// Neither size can be had: the frame is skipped and the device stays released; the next frame
// tries again. A full-screen device has no smaller size to go back to.
TEST_F(D3D8ResetTest, ResizeFailsWhenNoSizeCanBeReset)
{
    ASSERT_TRUE(Start());
    {
        TestCamera cam(640, 480, true);
        Win32WindowSetClientSize(m_Window, 800, 600);
        D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_OUTOFVIDEOMEMORY, 0, 2);
        Record();
        RwRGBA black{0, 0, 0, 255};
        EXPECT_EQ(nullptr, RwCameraClear(cam.camera, &black, rwCAMERACLEARIMAGE));
        EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_RESET));
        EXPECT_TRUE(D3D8DeviceVideoMemoryReleased());
        EXPECT_EQ(640u, _RwD3D8AdapterInformation.mode.Width);
        ASSERT_NE(nullptr, Frame(cam.camera));
        EXPECT_EQ(800u, _RwD3D8AdapterInformation.mode.Width);
    }
    Shutdown();
    D3D8TestReset();
    Win32WindowSetClientSize(m_Window, 640, 480);

    ASSERT_TRUE(Open());
    ASSERT_TRUE(RwEngineSetVideoMode(FindMode(640, 480, D3DFMT_X8R8G8B8, rwVIDEOMODEEXCLUSIVE)));
    ASSERT_TRUE(RwEngineStart());
    TestCamera cam(640, 480, true);
    Win32WindowSetClientSize(m_Window, 800, 600);
    D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_OUTOFVIDEOMEMORY);
    Record();
    EXPECT_EQ(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_TRUE(MessagesFrom("_rwD3D8CameraBeginUpdate").empty());
    RECT client{};
    GetClientRect(m_Window, &client);
    EXPECT_EQ(800, client.right);
}

// The window was resized while the device could only be reset, not yet used: that reset keeps
// the old back-buffer size, so the mode keeps it too, and the next check resizes.
TEST_F(D3D8ResetTest, ResizeWhileLostKeepsTheOldSizeUntilTheDeviceIsBack)
{
    ASSERT_TRUE(Start());
    TestCamera cam(640, 480, true);
    D3D8TestLoseDevice(_RwD3DDevice, 0);
    Win32WindowSetClientSize(m_Window, 800, 600);
    Record();
    RwRGBA black{0, 0, 0, 255};
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &black, rwCAMERACLEARIMAGE));
    std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(640u, resets[0].a[0]);
    EXPECT_EQ(640u, _RwD3D8AdapterInformation.mode.Width);
    // The begin update of the same frame finds the device in order and resizes.
    ASSERT_TRUE(BeginEnd(cam.camera));
    resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(2u, resets.size());
    EXPECT_EQ(800u, resets[1].a[0]);
    EXPECT_EQ(800u, _RwD3D8AdapterInformation.mode.Width);
    EXPECT_EQ(600u, _RwD3D8AdapterInformation.mode.Height);
    EXPECT_NE(nullptr, RwCameraShowRaster(cam.camera, nullptr, 0));
}

// Mode changes of a running device: to full screen in 16 and 32 bits (the window is sized to
// the mode where it stands) and back to the window (whose client size becomes the mode's).
TEST_F(D3D8ResetTest, ChangeVideoModeTakesTheNewMode)
{
    ASSERT_TRUE(Open());
    ASSERT_GT(RwEngineGetNumVideoModes(), 3);
    ASSERT_TRUE(RwEngineStart());
    ResetScene scene(nullptr);
    Win32WindowSetPosition(m_Window, 30, 40);
    RECT before{};
    GetWindowRect(m_Window, &before);

    struct Case
    {
        UINT width, height;
        D3DFORMAT format;
        RwUInt32 flags;
        RwUInt32 depth;
    } cases[] = {
        {800, 600, D3DFMT_R5G6B5, rwVIDEOMODEEXCLUSIVE, 16},
        {1024, 768, D3DFMT_X8R8G8B8, rwVIDEOMODEEXCLUSIVE, 32},
        {1024, 768, D3DFMT_X8R8G8B8, 0, 32}, // the desktop: windowed
    };
    for (const Case &c : cases)
    {
        const RwInt32 index = FindMode(c.width, c.height, c.format, c.flags);
        SCOPED_TRACE(index);
        ASSERT_GE(index, 0);
        Record();
        ASSERT_TRUE(RwD3D8ChangeVideoMode(index));
        const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
        ASSERT_EQ(1u, resets.size());
        EXPECT_EQ(D3D_OK, resets[0].result);
        EXPECT_EQ(index, CurrentDisplayMode);
        EXPECT_EQ(c.flags, _RwD3D8AdapterInformation.flags);
        EXPECT_EQ(c.format, _RwD3D8AdapterInformation.mode.Format);
        EXPECT_EQ(c.depth, _RwD3D8AdapterInformation.displayDepth);
        EXPECT_EQ(DisplayModes[index].mode.RefreshRate, _RwD3D8AdapterInformation.mode.RefreshRate);
        EXPECT_EQ(c.flags == 0, Present.Windowed != FALSE);
        RECT client{}, after{};
        GetClientRect(m_Window, &client);
        GetWindowRect(m_Window, &after);
        EXPECT_EQ(static_cast<UINT>(client.right), _RwD3D8AdapterInformation.mode.Width);
        EXPECT_EQ(static_cast<UINT>(client.bottom), _RwD3D8AdapterInformation.mode.Height);
        if (c.flags)
        {
            EXPECT_EQ(static_cast<LONG>(c.width), client.right);
            EXPECT_EQ(static_cast<LONG>(c.height), client.bottom);
        }
        EXPECT_EQ(before.left, after.left);
        EXPECT_EQ(before.top, after.top);
        EXPECT_TRUE(scene.Complete());
        ASSERT_NE(nullptr, Frame(scene.main.camera));
        EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET)) << "the main-window check finds the mode's size";
    }
}

// A mode the card refuses: the message with both sizes, the old present parameters reset (with
// the old depth facts: 32 bits with stencil, not the 16-bit mode's), the old mode kept and TRUE;
// a mode whose restore fails goes the same way, as does full screen for a game with an extra
// window (its swap chain cannot be made there). FALSE only when the old mode cannot be reset
// either; the next scene start then recovers the old mode.
TEST_F(D3D8ResetTest, ChangeVideoModeFallsBackToTheOldMode)
{
    ASSERT_TRUE(Open());
    ASSERT_GT(RwEngineGetNumVideoModes(), 3);
    ASSERT_TRUE(RwEngineStart());
    const RwInt32 target = FindMode(800, 600, D3DFMT_R5G6B5, rwVIDEOMODEEXCLUSIVE);
    ASSERT_GE(target, 0);
    const D3DPRESENT_PARAMETERS kept = Present;
    ASSERT_EQ(D3DFMT_D24S8, kept.AutoDepthStencilFormat);
    ASSERT_EQ(32u, ZBufferDepth);

    struct Case
    {
        const char *what;
        bool extraWindow;
        D3D8TestFailPoint fail;
        int times; // injected failures; 0: none
        RwBool result;
    } cases[] = {
        {"refused", false, D3D8TEST_FAIL_RESET, 1, TRUE},
        {"restore fails", false, D3D8TEST_FAIL_CREATE_RESOURCE, 1, TRUE},
        {"extra window", true, D3D8TEST_FAIL_RESET, 0, TRUE},
        {"old mode refused too", false, D3D8TEST_FAIL_RESET, 2, FALSE},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetScene scene(c.extraWindow ? ExtraWindow(200, 150) : nullptr);
        ASSERT_TRUE(scene.Complete());
        if (c.times)
        {
            D3D8TestFailNext(c.fail, D3DERR_OUTOFVIDEOMEMORY, 0, c.times);
        }
        Record();
        EXPECT_EQ(c.result, RwD3D8ChangeVideoMode(target));
        EXPECT_EQ(std::vector<std::string>{"Not enough memory to resize video mode to 800x600.Switching back "
                                           "to 640x480"},
                  MessagesFrom("RwD3D8ChangeVideoMode"));
        const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
        ASSERT_EQ(2u, resets.size());
        EXPECT_EQ(800u, resets[0].a[0]);
        EXPECT_EQ(0u, resets[0].a[3]);
        EXPECT_EQ(1u, resets[1].a[3]);
        EXPECT_EQ(0, CurrentDisplayMode);
        EXPECT_EQ(0u, _RwD3D8AdapterInformation.flags);
        EXPECT_EQ(640u, _RwD3D8AdapterInformation.mode.Width);
        EXPECT_TRUE(Present.Windowed);
        EXPECT_EQ(kept.BackBufferFormat, Present.BackBufferFormat);
        EXPECT_EQ(kept.SwapEffect, Present.SwapEffect);
        EXPECT_EQ(kept.AutoDepthStencilFormat, Present.AutoDepthStencilFormat);
        EXPECT_EQ(32u, ZBufferDepth);
        EXPECT_TRUE(HasStencilBuffer);
        EXPECT_EQ(c.result == FALSE, D3D8DeviceVideoMemoryReleased() != FALSE);
        ASSERT_NE(nullptr, Frame(scene.main.camera));
        EXPECT_TRUE(scene.Complete());
        // The own depth raster was made again in the old mode's depth format.
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(D3D_OK, _rwD3D8RasterExtSurface(RASTEREXTFROMRASTER(RwCameraGetZRaster(scene.texture.camera)))
                              ->GetDesc(&desc));
        EXPECT_EQ(D3DFMT_D24S8, desc.Format);
        const std::vector<D3D8TestCall> clears = D3D8TestCallsOf(D3D8CALL_CLEAR);
        ASSERT_FALSE(clears.empty());
        EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), clears.back().a[1]);
    }
}

// Nothing to do: the current index, negative, past the list, before start; TRUE and nothing
// changes. Before start and inside a scene the misuse is reported.
TEST_F(D3D8ResetTest, ChangeVideoModeNoOps)
{
    ASSERT_TRUE(Open());
    const RwInt32 count = RwEngineGetNumVideoModes();
    ASSERT_GT(count, 1);
    EXPECT_TRUE(RwD3D8ChangeVideoMode(1));
    EXPECT_TRUE(AssertReported("SystemStarted != FALSE"));
    EXPECT_EQ(0, CurrentDisplayMode);
    ASSERT_TRUE(RwEngineStart());
    TestCamera cam(640, 480, true);
    Record();
    for (RwInt32 index : {0, -1, count, count + 5})
    {
        EXPECT_TRUE(RwD3D8ChangeVideoMode(index)) << index;
        EXPECT_EQ(0, CurrentDisplayMode);
    }
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_EQ(0, Count("Releasing video memory"));
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));

    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    EXPECT_TRUE(RwD3D8ChangeVideoMode(0));
    EXPECT_TRUE(AssertReported("InsideScene == FALSE"));
    RwCameraEndUpdate(cam.camera);
    EXPECT_NE(nullptr, RwCameraShowRaster(cam.camera, nullptr, 0));
}

// Multisampling chosen at start is kept across a mode change, with the discard swap effect
// Direct3D takes with it.
TEST_F(D3D8ResetTest, ChangeVideoModeKeepsMultisampling)
{
    ASSERT_TRUE(Open());
    RwD3D8EngineSetMultiSamplingLevels(4);
    ASSERT_TRUE(RwEngineStart());
    ASSERT_EQ(static_cast<D3DMULTISAMPLE_TYPE>(4), Present.MultiSampleType);
    TestCamera cam(640, 480, true);
    for (RwInt32 index : {FindMode(800, 600, D3DFMT_X8R8G8B8, rwVIDEOMODEEXCLUSIVE), 0})
    {
        Record();
        ASSERT_TRUE(RwD3D8ChangeVideoMode(index)) << index;
        EXPECT_EQ(index, CurrentDisplayMode);
        ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
        EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_RESET)[0].result);
        EXPECT_EQ(static_cast<D3DMULTISAMPLE_TYPE>(4), Present.MultiSampleType);
        EXPECT_EQ(D3DSWAPEFFECT_DISCARD, Present.SwapEffect);
        EXPECT_NE(nullptr, Frame(cam.camera));
    }
}

// The refresh-rate ceiling on an adapter with 60, 75 and 85 Hz: a rate it lists is kept, a
// higher one comes down to the highest below it, one below them all means the card's default;
// 0 asks for the default without looking. The ceiling applies at the next mode change.
TEST_F(D3D8ResetTest, RefreshRateCeilingFromTheAdapterModes)
{
    D3D8TestAdapter &adapter = D3D8TestAdapter0();
    adapter.modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_X8R8G8B8},
                     {800, 600, 60, D3DFMT_X8R8G8B8}, {800, 600, 85, D3DFMT_X8R8G8B8}};
    ASSERT_TRUE(Open());
    struct Case
    {
        RwUInt32 asked;
        RwUInt32 ceiling;
        const char *message; // null: none
    } cases[] = {
        {100, 85, "A refresh rate of 100Hz is not supported, using 85Hz instead."},
        {70, 60, "A refresh rate of 70Hz is not supported, using 60Hz instead."},
        {50, 0, "A refresh rate of 50Hz is not supported, using the video card default refresh rate."},
        {75, 75, nullptr},
        {0, 0, nullptr},
    };
    for (const Case &c : cases)
    {
        DebugRecorder::Get().Clear();
        RwD3D8EngineSetRefreshRate(c.asked);
        EXPECT_EQ(c.ceiling, MaxRefreshRate) << c.asked;
        const std::vector<std::string> messages = MessagesFrom("RwD3D8EngineSetRefreshRate");
        if (c.message)
        {
            EXPECT_EQ(std::vector<std::string>{c.message}, messages) << c.asked;
        }
        else
        {
            EXPECT_TRUE(messages.empty()) << c.asked;
        }
    }

    RwD3D8EngineSetRefreshRate(70);
    ASSERT_TRUE(RwEngineStart());
    const RwInt32 index = FindMode(800, 600, D3DFMT_X8R8G8B8, rwVIDEOMODEEXCLUSIVE);
    ASSERT_GE(index, 0);
    ASSERT_EQ(85u, DisplayModes[index].mode.RefreshRate);
    ASSERT_TRUE(RwD3D8ChangeVideoMode(index));
    EXPECT_EQ(index, CurrentDisplayMode);
    EXPECT_EQ(60u, Present.FullScreen_RefreshRateInHz);
}

// The multisample count: the largest the mode supports up to the count asked and the adapter's
// maximum; 1 below 2 or when no count is supported.
TEST_F(D3D8ResetTest, MultisampleCountIsTheLargestSupported)
{
    struct Case
    {
        std::vector<UINT> supported;
        RwUInt32 asked;
        RwUInt32 chosen;
    } cases[] = {
        {{2, 4}, 8, 4}, {{2, 4}, 3, 2}, {{2, 4}, 4, 4}, {{2, 4}, 1, 1},
        {{2, 4}, 0, 1}, {{}, 8, 1},     {{2, 3, 8}, 7, 3}, {{4}, 3, 1},
    };
    for (const Case &c : cases)
    {
        D3D8TestAdapter0().multiSampleCounts = c.supported;
        ASSERT_TRUE(Open());
        const RwUInt32 maximum = c.supported.empty() ? 1 : *std::max_element(c.supported.begin(), c.supported.end());
        EXPECT_EQ(maximum, RwD3D8EngineGetMaxMultiSamplingLevels());
        RwD3D8EngineSetMultiSamplingLevels(c.asked);
        EXPECT_EQ(c.chosen, SelectedMultisamplingLevels) << c.asked;
        Shutdown();
        D3D8TestReset();
    }
}

// The stop gives back everything of the device: shaders (their handle variables emptied),
// dynamic vertex buffers (their holders' variables emptied), the buffers and caches of the
// driver and the device itself, so only the Direct3D object is left until close. A later start
// and reset know nothing of the old records.
TEST_F(D3D8ResetTest, StopReleasesEverythingOfTheDevice)
{
    ASSERT_TRUE(Open());
    ASSERT_GT(RwEngineGetNumVideoModes(), 0);
    const int beforeStart = D3D8TestLiveObjects();
    ASSERT_TRUE(RwEngineStart());
    RwUInt32 vertexShader = 0, pixelShader = 0;
    void *vertexBuffer = nullptr;
    ASSERT_TRUE(RwD3D8CreateVertexShader(kVertexDeclaration, nullptr, &vertexShader, 0));
    ASSERT_TRUE(RwD3D8CreatePixelShader(kPixelShader, &pixelShader));
    ASSERT_TRUE(RwD3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 1200, &vertexBuffer));
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(RwD3D8SetLight(2, &light));
    {
        TestCamera cam(640, 480, true);
        ASSERT_NE(nullptr, Frame(cam.camera));
    }

    RwEngineStop();
    EXPECT_EQ(0u, vertexShader);
    EXPECT_EQ(0u, pixelShader);
    EXPECT_EQ(nullptr, vertexBuffer);
    EXPECT_EQ(nullptr, _RwD3DDevice);
    EXPECT_FALSE(SystemStarted);
    EXPECT_EQ(nullptr, DisplayModes);
    EXPECT_EQ(0, NumDisplayModes);
    EXPECT_EQ(0, D3D8LightCacheSize());
    EXPECT_EQ(beforeStart, D3D8TestLiveObjects());

    // The records went with the device: a reset of the next one creates nothing into them.
    ASSERT_TRUE(RwEngineStart());
    ASSERT_TRUE(D3D8DeviceReset());
    EXPECT_EQ(0u, vertexShader);
    EXPECT_EQ(0u, pixelShader);
    EXPECT_EQ(nullptr, vertexBuffer);
}

} // namespace
} // namespace ostelin::test
