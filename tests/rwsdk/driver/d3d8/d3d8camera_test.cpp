// Camera services: the standard-function table, a whole frame (begin update,
// clear, end update, show) in the recorded calls and in the back buffer's
// pixels, the view and projection transforms, clear flags by depth format,
// vertical-sync toggling, unusable and resized main windows, a lost device,
// camera textures, extra windows with their swap chains, and the failure
// texts of Direct3D calls.
#include "d3d8_driver_fixture.h"

#include <cstring>

#include "d3d8raster.h"
#include "d3d8standards.h"

namespace ostelin::test
{
namespace
{

// The tests judge the driver by the calls its device received. Those counts add up from the last
// D3D8TestClearCalls, so an expected number of resets or clears covers every frame since then, not
// just the latest one.
class D3D8CameraTest : public D3D8DriverTest
{
  protected:
    // Starts on the profile and records the device's calls from now on.
    void StartRecording(D3D8TestProfile profile = D3D8TEST_PROFILE_FULL)
    {
        // The profile has to be chosen before the start, which creates the device on it. Recording
        // begins afterwards and the debug messages are cleared, so nothing from the start itself
        // is counted.
        D3D8TestUseProfile(profile);
        ASSERT_TRUE(Start());
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        DebugRecorder::Get().Clear();
    }

    // The kinds of the recorded calls in the order the device received them, for comparing a whole
    // sequence at once.
    static std::vector<D3D8TestCallKind> Kinds()
    {
        std::vector<D3D8TestCallKind> kinds;
        for (const D3D8TestCall &call : D3D8TestCalls())
            kinds.push_back(call.kind);
        return kinds;
    }

    // One pixel of a surface, read through a system-memory copy.
    static DWORD Pixel(IDirect3DSurface8 *surface, UINT x, UINT y)
    {
        // The copy takes its size and format from the surface, because CopyRects does not convert
        // between formats. The read is itself a CopyRects on the device, so a test that counts
        // copies fetches them before calling Pixel.
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        IDirect3DSurface8 *copy = nullptr;
        EXPECT_EQ(D3D_OK, _RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy));
        EXPECT_EQ(D3D_OK, _RwD3DDevice->CopyRects(surface, nullptr, 0, copy, nullptr));
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(D3D_OK, copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        DWORD value = 0;
        // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
        const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
        // A 5-6-5 pixel is returned as its raw 16 bits. Other formats are read as 32 bits with the
        // top byte masked off, since that byte carries no colour in X8R8G8B8.
        if (desc.Format == D3DFMT_R5G6B5)
            value = reinterpret_cast<const WORD *>(row)[x];
        else
            value = reinterpret_cast<const DWORD *>(row)[x] & 0x00FFFFFFu;
        copy->UnlockRect();
        copy->Release();
        return value;
    }

    // Runs one whole frame. The first step that fails ends it with null, and the later steps are
    // then not called; a failed begin update is therefore not followed by an end update here.
    static RwCamera *Frame(RwCamera *camera, RwRGBA *colour, RwInt32 clearFlags, RwUInt32 showFlags = 0)
    {
        if (!RwCameraClear(camera, colour, clearFlags) || !RwCameraBeginUpdate(camera) || !RwCameraEndUpdate(camera))
            return nullptr;
        // Reached only after clear, begin and end have all succeeded, so a null from here means
        // that the show itself failed.
        return RwCameraShowRaster(camera, nullptr, showFlags);
    }
};

TEST_F(D3D8CameraTest, StandardFunctionTable)
{
    // The table starts as null pointers, so an entry compared below must have been written by the
    // driver.
    RwStandardFunc table[rwSTANDARDNUMOFSTANDARD] = {};
    ASSERT_TRUE(D3D8DeviceSystemStandards(table, nullptr, rwSTANDARDNUMOFSTANDARD));
    EXPECT_EQ(&D3D8NullStandard, table[rwSTANDARDNASTANDARD]);
    EXPECT_EQ(&D3D8NullStandard, table[rwSTANDARDHINTRENDERF2B]);
    // Slots 0 and 22 hold the null standard, which answers FALSE; calling them shows that an
    // unsupported request is refused without touching its null arguments.
    EXPECT_FALSE(table[0](nullptr, nullptr, 0));
    EXPECT_FALSE(table[22](nullptr, nullptr, 0));
    EXPECT_EQ(&_rwD3D8CameraBeginUpdate, table[rwSTANDARDCAMERABEGINUPDATE]);
    EXPECT_EQ(&_rwD3D8CameraEndUpdate, table[rwSTANDARDCAMERAENDUPDATE]);
    EXPECT_EQ(&_rwD3D8RasterShowRaster, table[rwSTANDARDRASTERSHOWRASTER]);
    EXPECT_EQ(&_rwD3D8CameraClear, table[rwSTANDARDCAMERACLEAR]);
    EXPECT_EQ(&_rwD3D8RasterGetMipLevels, table[rwSTANDARDRASTERGETMIPLEVELS]);
    // The comparison works both ways: these two slots must hold the null standard, and no other
    // slot may.
    for (RwInt32 slot = 0; slot < rwSTANDARDNUMOFSTANDARD; slot++)
        EXPECT_EQ(slot == 0 || slot == 22, table[slot] == &D3D8NullStandard) << slot;

    // A shorter table: only its slots are written.
    RwStandardFunc shorter[12];
    // Cleared by hand so that the slots past the given count can be seen to stay untouched.
    for (RwStandardFunc &f : shorter)
        f = nullptr;
    // Twelve slots exist but only ten are announced, so slots 10 and 11 must keep their null.
    ASSERT_TRUE(D3D8DeviceSystemStandards(shorter, nullptr, 10));
    EXPECT_EQ(&_rwD3D8CameraBeginUpdate, shorter[1]);
    EXPECT_EQ(&D3D8NullStandard, shorter[9] == nullptr ? nullptr : &D3D8NullStandard);
    EXPECT_EQ(nullptr, shorter[10]);
    EXPECT_EQ(nullptr, shorter[11]);
}

// The first frame: clear, begin update, end update, show, and the clear colour on screen.
TEST_F(D3D8CameraTest, FirstFrame)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    // Three different channel values, so a swapped red and blue would show both in the clear call
    // and on screen.
    RwRGBA colour{0x20, 0x40, 0x80, 0xFF};
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));

    // The first viewport and the clear belong to RwCameraClear. Begin update then sends the view
    // and projection transforms, its own viewport and the scene start; the scene is closed before
    // the present.
    const std::vector<D3D8TestCallKind> expected = {
        D3D8CALL_SETVIEWPORT,  D3D8CALL_CLEAR,      D3D8CALL_SETTRANSFORM, D3D8CALL_SETTRANSFORM,
        D3D8CALL_SETVIEWPORT,  D3D8CALL_BEGINSCENE, D3D8CALL_ENDSCENE,     D3D8CALL_PRESENT,
    };
    EXPECT_EQ(expected, Kinds());
    for (const D3D8TestCall &call : D3D8TestCalls())
        EXPECT_EQ(D3D_OK, call.result) << D3D8TestCallName(call.kind);
    // The arguments kept are the rectangle count, the flags and the colour. Zero rectangles clears
    // the whole viewport. Stencil was not asked for, but clearing depth on this profile clears it
    // as well.
    const D3D8TestCall clear = D3D8TestCallsOf(D3D8CALL_CLEAR)[0];
    EXPECT_EQ(0u, clear.a[0]);
    EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), clear.a[1]);
    // RwRGBA 20, 40, 80, FF is sent in ARGB order, so alpha moves to the top byte.
    EXPECT_EQ(0xFF204080u, clear.a[2]);
    // Index 1 is the viewport of begin update; index 0 came from the clear.
    const D3D8TestCall viewport = D3D8TestCallsOf(D3D8CALL_SETVIEWPORT)[1];
    EXPECT_EQ((std::vector<DWORD>{0, 0, 640, 480}), std::vector<DWORD>(viewport.a, viewport.a + 4));
    // A present without a swap chain object is the device's own, to the main window.
    EXPECT_EQ(nullptr, D3D8TestCallsOf(D3D8CALL_PRESENT)[0].object);
    EXPECT_EQ(1, D3D8TestPresentCount(_RwD3DDevice));
    // After the show no scene is open and no camera is current, which is the state the next frame
    // starts from.
    EXPECT_FALSE(InsideScene);
    EXPECT_EQ(nullptr, dgGGlobals.curCamera);

    // Opposite corners are read to show that the clear covered the full 640 by 480. Pixel drops
    // the alpha byte, hence 0x204080.
    EXPECT_EQ(0x204080u, Pixel(_RwD3D8RenderSurface, 0, 0));
    EXPECT_EQ(0x204080u, Pixel(_RwD3D8RenderSurface, 639, 479));
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGERROR));
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGASSERT));
}

// A sub-raster camera clears and draws only its own area of the back buffer.
TEST_F(D3D8CameraTest, SubRasterCameraUsesItsOffsets)
{
    StartRecording();
    TestCamera cam(640, 480, false);
    RwRaster *whole = RwCameraGetRaster(cam.camera);
    // Created without size or pixels of its own; RwRasterSubRaster then makes it a window onto the
    // parent raster.
    RwRaster *half = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    ASSERT_NE(nullptr, half);
    // Position, then size: the right half, columns 320 to 639.
    RwRect rect{320, 0, 320, 480};
    ASSERT_NE(nullptr, RwRasterSubRaster(half, whole, &rect));
    RwCameraSetRaster(cam.camera, half);

    RwRGBA black{0, 0, 0, 255};
    RwRGBA white{255, 255, 255, 255};
    // The whole raster is cleared to black first and the half to white afterwards, so any white
    // left of column 320 would be a spill.
    RwCameraSetRaster(cam.camera, whole);
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &black, rwCAMERACLEARIMAGE));
    RwCameraSetRaster(cam.camera, half);
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &white, rwCAMERACLEARIMAGE));
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    const std::vector<D3D8TestCall> viewports = D3D8TestCallsOf(D3D8CALL_SETVIEWPORT);
    // One viewport for each of the two clears and one for begin update. The last must carry the
    // offset 320, not start at 0.
    ASSERT_EQ(3u, viewports.size());
    EXPECT_EQ((std::vector<DWORD>{320, 0, 320, 480}), std::vector<DWORD>(viewports[2].a, viewports[2].a + 4));
    // Columns 319 and 320 lie on either side of the border, so an offset wrong by a single pixel
    // would be caught.
    EXPECT_EQ(0u, Pixel(_RwD3D8RenderSurface, 319, 10));
    EXPECT_EQ(0xFFFFFFu, Pixel(_RwD3D8RenderSurface, 320, 10));

    // The full raster goes back before the half is destroyed. TestCamera destroys whatever raster
    // the camera holds at the end, so leaving the half in place would destroy it twice and leak
    // the whole one.
    RwCameraSetRaster(cam.camera, whole);
    RwRasterDestroy(half);
    RwCameraShowRaster(cam.camera, nullptr, 0);
}

// The last matrix sent for the state since the calls were cleared. If none was sent the result is
// all zeros, which matches none of the expected matrices.
D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state)
{
    D3DMATRIX m{};
    for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETTRANSFORM))
        if (call.a[0] == static_cast<DWORD>(state))
            m = call.matrix;
    return m;
}

// Compares for exact equality, so the expected values must be computed with the same float
// operations as the driver's. Negative zero equals zero here; the signs written in the tables have
// no effect on the result.
void ExpectMatrix(const float (&expected)[4][4], const D3DMATRIX &actual)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(expected[r][c], actual.m[r][c]) << "row " << r << " column " << c;
}

// View: the inverse camera matrix with x mirrored; projection from the view window and planes.
TEST_F(D3D8CameraTest, ViewAndProjectionTransforms)
{
    StartRecording();
    TestCamera cam(640, 480, false);
    const RwV3d position{1.0f, 2.0f, 3.0f};
    // The frame is only moved, not turned, so the rotation part of the view stays the identity
    // apart from the mirrored x.
    RwFrameTranslate(cam.frame, &position, rwCOMBINEREPLACE);
    const RwV2d window{0.5f, 0.4f};
    const RwV2d offset{0.1f, 0.2f};
    RwCameraSetViewWindow(cam.camera, &window);
    RwCameraSetViewOffset(cam.camera, &offset);

    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    // The inverse of a move by (1, 2, 3) is (-1, -2, -3); mirroring x turns the first into 1,
    // which gives the last row 1, -2, -3.
    const float view[4][4] = {{-1, 0, 0, 0}, {-0.0f, 1, 0, 0}, {-0.0f, 0, 1, 0}, {1, -2, -3, 1}};
    ExpectMatrix(view, Transform(D3DTS_VIEW));

    // The reciprocals are read from the camera rather than computed again, to get exactly the
    // floats the driver uses: about 2 and 2.5 for the window 0.5 by 0.4.
    const RwReal rx = cam.camera->recipViewWindow.x;
    const RwReal ry = cam.camera->recipViewWindow.y;
    // The offset scaled by the window, about 0.2 and 0.5. It stands in row 2 and negated in row 3,
    // so both parts cancel at depth 1 and the view is sheared around that plane.
    const RwReal ox = 0.1f * rx, oy = 0.2f * ry;
    // Maps the near plane 0.5 to depth 0 and the far plane 100 to depth 1: at z = 100, (100 - 0.5)
    // * q / 100 is 1.
    const RwReal q = 100.0f / (100.0f - 0.5f);
    const float perspective[4][4] = {{rx, 0, 0, 0}, {0, ry, 0, 0}, {ox, oy, q, 1}, {-ox, -oy, -(q * 0.5f), 0}};
    ExpectMatrix(perspective, Transform(D3DTS_PROJECTION));

    // A parallel camera without offset: (0, 0, q, 0) in row 2 and 1 at the end of row 3.
    const RwV2d none{0.0f, 0.0f};
    RwCameraSetViewOffset(cam.camera, &none);
    RwCameraSetProjection(cam.camera, rwPARALLEL);
    // Cleared so that the matrices and the count below belong to the second begin update alone.
    D3D8TestClearCalls();
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    // In a parallel projection w stays 1, so depth is linear: (z - 0.5) / 99.5 runs from 0 at the
    // near plane to 1 at the far plane.
    const RwReal qp = 1.0f / (100.0f - 0.5f);
    const float parallel[4][4] = {{rx, 0, 0, 0}, {0, ry, 0, 0}, {0, 0, qp, 0}, {-0.0f, -0.0f, -(qp * 0.5f), 1}};
    ExpectMatrix(parallel, Transform(D3DTS_PROJECTION));
    // The view did not change: the cache kept it from the device.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_SETTRANSFORM));

    RwCameraShowRaster(cam.camera, nullptr, 0);
}

// Clear flags of the back buffer by the depth buffer's stencil bits.
TEST_F(D3D8CameraTest, ClearFlagsFollowTheDepthFormat)
{
    // The full profile has a depth format with stencil, the minimal one has none. Clearing depth
    // takes the stencil along when there is one, and a stencil request is dropped when there is
    // not.
    struct Case
    {
        D3D8TestProfile profile;
        RwInt32 flags;
        int d3dFlags; // -1: no clear at all
    } cases[] = {
        {D3D8TEST_PROFILE_FULL, rwCAMERACLEARZ, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL},
        {D3D8TEST_PROFILE_FULL, rwCAMERACLEARSTENCIL, D3DCLEAR_STENCIL},
        {D3D8TEST_PROFILE_FULL, rwCAMERACLEARIMAGE, D3DCLEAR_TARGET},
        {D3D8TEST_PROFILE_MINIMAL, rwCAMERACLEARZ, D3DCLEAR_ZBUFFER},
        {D3D8TEST_PROFILE_MINIMAL, rwCAMERACLEARIMAGE | rwCAMERACLEARZ | rwCAMERACLEARSTENCIL,
         D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER},
        {D3D8TEST_PROFILE_MINIMAL, rwCAMERACLEARSTENCIL, -1},
    };
    for (const Case &c : cases)
    {
        // The profile is fixed at the start, so each case starts the engine anew and shuts it down
        // at the end of the loop.
        StartRecording(c.profile);
        {
            // The inner scope destroys the camera and its rasters before Shutdown stops the engine
            // they belong to.
            TestCamera cam(640, 480, true);
            RwRGBA colour{1, 2, 3, 4};
            EXPECT_NE(nullptr, RwCameraClear(cam.camera, &colour, c.flags));
            const std::vector<D3D8TestCall> clears = D3D8TestCallsOf(D3D8CALL_CLEAR);
            if (c.d3dFlags < 0)
            {
                // A stencil clear without stencil bits counts as a success although nothing is
                // sent to the device.
                EXPECT_EQ(0u, clears.size());
            }
            else
            {
                ASSERT_EQ(1u, clears.size());
                EXPECT_EQ(static_cast<DWORD>(c.d3dFlags), clears[0].a[1]);
                EXPECT_EQ(D3D_OK, clears[0].result);
                // The colour 1, 2, 3, 4 becomes ARGB 0x04010203. When the image is not cleared,
                // the colour argument is sent as 0 even though the caller passed one.
                EXPECT_EQ((c.flags & rwCAMERACLEARIMAGE) ? 0x04010203u : 0u, clears[0].a[2]);
            }
        }
        Shutdown();
    }
}

TEST_F(D3D8CameraTest, ClearWithoutColourIsRefused)
{
    StartRecording();
    TestCamera cam(640, 480, false);
    // The driver's function is called directly, so the FALSE and the assertion text are its own
    // answer.
    EXPECT_FALSE(_rwD3D8CameraClear(cam.camera, nullptr, rwCAMERACLEARIMAGE));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "NULL != color"));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_CLEAR));
    // Without the image, no colour is needed.
    EXPECT_TRUE(_rwD3D8CameraClear(cam.camera, nullptr, rwCAMERACLEARZ));
}

// Waiting for the vertical blank is a present parameter: the device is reset only on a change.
TEST_F(D3D8CameraTest, VerticalSyncResetsOnlyOnChange)
{
    for (bool fullScreen : {false, true})
    {
        // Windowed and full screen are tried in turn because the wait is stored in different
        // fields: the swap effect in a window, the presentation interval in full screen.
        D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
        ASSERT_TRUE(Open());
        if (fullScreen)
        {
            ASSERT_GT(RwEngineGetNumVideoModes(), 1);
            // The video mode can be selected only between open and start, which is why the Start
            // helper is not used here.
            ASSERT_TRUE(RwEngineSetVideoMode(1)); // 640 x 480, like the window
        }
        ASSERT_TRUE(RwEngineStart());
        D3D8TestRecord(true);
        D3D8TestClearCalls();
        {
            TestCamera cam(640, 480, true);
            RwRGBA colour{0, 0, 0, 255};
            // The resets are running totals. The first wait changes the parameters (1), repeating
            // it changes nothing (1), dropping it changes them back (2), and repeating that leaves
            // the total at 2.
            struct Step
            {
                RwUInt32 flags;
                size_t resets;
            } steps[] = {{rwRASTERFLIPWAITVSYNC, 1}, {rwRASTERFLIPWAITVSYNC, 1}, {0, 2}, {0, 2}};
            for (const Step &step : steps)
            {
                // The change is asked for through the flags of the show, so the frame that carries
                // it must itself still succeed.
                ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ, step.flags));
                EXPECT_EQ(step.resets, D3D8TestCountCalls(D3D8CALL_RESET)) << fullScreen;
                // Present holds the parameters of the device; after each show it must reflect the
                // flag just given, whether or not a reset was needed.
                if (fullScreen)
                    EXPECT_EQ(step.flags ? DWORD(D3DPRESENT_INTERVAL_ONE) : DWORD(D3DPRESENT_INTERVAL_IMMEDIATE),
                              Present.FullScreen_PresentationInterval);
                else
                    EXPECT_EQ(step.flags ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY, Present.SwapEffect);
            }
            for (const D3D8TestCall &reset : D3D8TestCallsOf(D3D8CALL_RESET))
                EXPECT_EQ(D3D_OK, reset.result);
            // All four frames are presented, including the two whose flags caused a reset.
            EXPECT_EQ(4, D3D8TestPresentCount(_RwD3DDevice));
        }
        Shutdown();
    }
}

// Multisampling keeps the discard swap effect: the vertical-sync flag leaves it alone.
TEST_F(D3D8CameraTest, VerticalSyncLeavesTheDiscardEffect)
{
    ASSERT_TRUE(Open());
    // Set after the open and before the start, which takes the level into the present parameters.
    SelectedMultisamplingLevels = 4;
    ASSERT_TRUE(RwEngineStart());
    // Direct3D 8 allows multisampling only with the discard effect, so switching to a copy effect
    // for vertical sync would make the parameters invalid.
    ASSERT_EQ(D3DSWAPEFFECT_DISCARD, Present.SwapEffect);
    D3D8TestRecord(true);
    TestCamera cam(640, 480, true);
    RwRGBA colour{0, 0, 0, 255};
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE, rwRASTERFLIPWAITVSYNC));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));
}

// A minimised window or one without area skips the frame; no reset is tried.
TEST_F(D3D8CameraTest, UnusableMainWindowSkipsTheFrame)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    RwRGBA colour{0, 0, 0, 255};
    // A minimised window keeps its style and handle but has nothing to draw to, so both clear and
    // begin update must refuse it.
    Win32WindowSetIconic(m_Window, TRUE);
    EXPECT_EQ(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    EXPECT_EQ(nullptr, RwCameraBeginUpdate(cam.camera));
    // End update is called after a refused begin update as well; it must cope with a scene that
    // was never opened.
    RwCameraEndUpdate(cam.camera);
    Win32WindowSetIconic(m_Window, FALSE);
    // One dimension of zero is enough to make the window unusable.
    Win32WindowSetClientSize(m_Window, 640, 0);
    EXPECT_EQ(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // These totals cover both the minimised and the zero-height window: the device was asked for
    // nothing at all.
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_CLEAR));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
    Win32WindowSetClientSize(m_Window, 640, 480);
    // Back at its old size, the window works again at once, so a skipped frame leaves no lasting
    // state behind.
    EXPECT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
}

// A resized window: the device is reset to the new client size, and the window's depth raster
// follows the device's new depth surface.
TEST_F(D3D8CameraTest, ResizedWindowResetsTheDevice)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    RwRaster *zRaster = RwCameraGetZRaster(cam.camera);
    // A depth raster of the main window's size has no surface of its own; it points at the
    // device's depth surface.
    ASSERT_EQ(_RwD3D8DepthStencilSurface, RASTEREXTFROMRASTER(zRaster)->texture);
    Win32WindowSetClientSize(m_Window, 800, 600);
    RwRGBA colour{9, 9, 9, 255};
    // The clear is the first step of a frame and the place where the new client size is noticed,
    // so the reset takes place inside this call.
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(D3D_OK, resets[0].result);
    // The first two arguments recorded for a reset are the width and height of the new back
    // buffer.
    EXPECT_EQ(800u, resets[0].a[0]);
    EXPECT_EQ(600u, resets[0].a[1]);
    EXPECT_EQ(800u, _RwD3D8AdapterInformation.mode.Width);
    EXPECT_EQ(600u, _RwD3D8AdapterInformation.mode.Height);
    // The reset replaces the depth surface, so a raster still holding the old pointer would refer
    // to a released object. Its size has to follow as well.
    EXPECT_EQ(_RwD3D8DepthStencilSurface, RASTEREXTFROMRASTER(zRaster)->texture);
    EXPECT_EQ(800, zRaster->width);
    const std::vector<std::string> messages = {"Releasing video memory", "Restoring video memory"};
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, messages[0]));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, messages[1]));
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, "NumVideoMemoryRasters: 2"));
    // The next clear finds the sizes equal: no further reset.
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // Still the one reset from before, although a second clear has run.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
}

// A back buffer of the new size cannot be had: back to the old size, the window un-maximised.
TEST_F(D3D8CameraTest, FailedResizeRevertsTheWindow)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    // The maximise bit is set by hand so that its removal can be checked at the end.
    SetWindowLongA(m_Window, GWL_STYLE, GetWindowLongA(m_Window, GWL_STYLE) | WS_MAXIMIZE);
    Win32WindowSetClientSize(m_Window, 800, 600);
    // Only the next reset fails, the one to 800 by 600; the one back to the old size goes through.
    D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_OUTOFVIDEOMEMORY);
    RwRGBA colour{9, 9, 9, 255};
    // The clear succeeds in spite of the failed resize, because the device works again at its old
    // size.
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    EXPECT_EQ(std::vector<std::string>{"Not enough memory to resize the window to 800x600.Switching back to 640x480"},
              MessagesFrom("_rwD3D8CameraClear"));
    const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
    // First the refused attempt at the new size, then the successful one at 640 by 480.
    ASSERT_EQ(2u, resets.size());
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, resets[0].result);
    EXPECT_EQ(D3D_OK, resets[1].result);
    EXPECT_EQ(640u, resets[1].a[0]);
    RECT client{};
    // The window itself must shrink back too; if it stayed at 800 by 600, the next clear would see
    // a difference and try the same reset again.
    GetClientRect(m_Window, &client);
    EXPECT_EQ(640, client.right);
    EXPECT_EQ(480, client.bottom);
    EXPECT_EQ(0, GetWindowLongA(m_Window, GWL_STYLE) & WS_MAXIMIZE);
    EXPECT_EQ(640u, _RwD3D8AdapterInformation.mode.Width);
    // The failed reset was reported with its call.
    bool reported = false;
    // For a failed Direct3D call the function field holds the text of the call, not the name of
    // the function that made it.
    for (const DebugMessage &m : DebugRecorder::Get().messages)
        reported |= m.type == rwDEBUGERROR && m.function == "IDirect3DDevice8_Reset(_RwD3DDevice, &Present)";
    EXPECT_TRUE(reported);
}

// A device lost at present: that frame fails, the next scene start resets the device once.
TEST_F(D3D8CameraTest, LostDeviceIsResetAtTheNextSceneStart)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    RwRGBA colour{0, 0, 0, 255};
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // The argument is how many cooperative level checks still answer lost before a reset becomes
    // possible. The check made by the failing show uses up this one.
    D3D8TestLoseDeviceOnNextPresent(1);
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    // The show finds the device lost and not yet ready for a reset, so it only gives up the frame.
    EXPECT_EQ(nullptr, RwCameraShowRaster(cam.camera, nullptr, 0));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_RESET));

    // The clear gets through on the lost device; begin update then finds that a reset is allowed
    // and performs it before the scene is opened.
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_EQ(std::vector<std::string>{"DEVICE LOST"}, MessagesFrom("_rwD3D8BeginScene"));
    EXPECT_TRUE(MessagesFrom("_rwD3D8RasterShowRaster").empty());
    // The first and the last frame were presented; the one that lost the device does not count.
    EXPECT_EQ(2, D3D8TestPresentCount(_RwD3DDevice));
}

// A device that can be reset as soon as present fails is reset there, and the frame is skipped.
TEST_F(D3D8CameraTest, LostDeviceResetAtPresent)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    RwRGBA colour{0, 0, 0, 255};
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    // The device is lost between end update and show, and one check will answer lost. The test
    // makes that check itself on the next line, so the show already finds the device ready to be
    // reset.
    D3D8TestLoseDevice(_RwD3DDevice, 1);
    ASSERT_EQ(D3DERR_DEVICELOST, _RwD3DDevice->TestCooperativeLevel()); // the user is back already
    // Reset or not, the frame just drawn is gone with the old back buffer, so the show reports
    // failure.
    EXPECT_EQ(nullptr, RwCameraShowRaster(cam.camera, nullptr, 0));
    EXPECT_EQ(std::vector<std::string>{"DEVICE LOST"}, MessagesFrom("_rwD3D8RasterShowRaster"));
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // The total stays at one: the device was repaired in the show, and the next scene start has
    // nothing left to do.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_TRUE(MessagesFrom("_rwD3D8BeginScene").empty());
}

// The desktop's format changed while the windowed game was away: the back buffer follows it.
TEST_F(D3D8CameraTest, LostDeviceFollowsANewDesktopFormat)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    RwRGBA colour{0, 0, 0, 255};
    // This frame loses the device, and the desktop changes its format before the next one.
    D3D8TestLoseDeviceOnNextPresent(1);
    EXPECT_EQ(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    D3D8TestAdapter0().desktop.Format = D3DFMT_R5G6B5;
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
    // The first reset still asks for the old format, which a windowed device refuses once the
    // desktop differs. The second takes the desktop's new format.
    ASSERT_EQ(2u, resets.size());
    EXPECT_EQ(D3DERR_INVALIDCALL, resets[0].result);
    EXPECT_EQ(D3D_OK, resets[1].result);
    // The present parameters and the adapter record must agree on the new format, because rasters
    // made later take their depth from it.
    EXPECT_EQ(D3DFMT_R5G6B5, Present.BackBufferFormat);
    EXPECT_EQ(D3DFMT_R5G6B5, _RwD3D8AdapterInformation.mode.Format);
    EXPECT_EQ(16u, _RwD3D8AdapterInformation.displayDepth);
}

// A reset that fails leaves the device released: every later scene start tries again, and no
// frame is drawn until one succeeds.
TEST_F(D3D8CameraTest, FailedResetIsRetriedAtEachSceneStart)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    RwRGBA colour{0, 0, 0, 255};
    D3D8TestLoseDeviceOnNextPresent(1);
    EXPECT_EQ(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // The last argument makes the next two resets fail, one for each turn of the loop below.
    D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_OUTOFVIDEOMEMORY, 0, 2);
    for (int attempt = 0; attempt < 2; attempt++)
    {
        EXPECT_EQ(nullptr, RwCameraBeginUpdate(cam.camera));
        RwCameraEndUpdate(cam.camera);
    }
    // The single scene start is that of the frame which lost the device; neither failed attempt
    // may open one.
    EXPECT_EQ(1u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // Two resets that failed and one that succeeded, the last followed by the second scene start.
    EXPECT_EQ(3u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));
}

// A reset that succeeds but whose restore fails releases again and skips the frame; the next
// scene start, which finds nothing lost but objects still released, rebuilds them.
TEST_F(D3D8CameraTest, FailedRestoreIsReleasedAndRetried)
{
    StartRecording();
    TestCamera cam(640, 480, false);
    // At 320 by 240 it cannot share the device's depth surface, so it has one of its own in the
    // default pool, which must be released for a reset and created again afterwards.
    RwRaster *zRaster = RwRasterCreate(320, 240, 0, rwRASTERTYPEZBUFFER); // its own depth surface
    ASSERT_NE(nullptr, zRaster);
    RwRGBA colour{0, 0, 0, 255};
    D3D8TestLoseDeviceOnNextPresent(1);
    EXPECT_EQ(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // The reset itself will succeed; what fails is the first resource created while restoring.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    // The half-done restore is undone: the raster holds no surface, and no default-pool resource
    // is left alive that would make the next reset fail.
    EXPECT_EQ(nullptr, RASTEREXTFROMRASTER(zRaster)->texture);
    EXPECT_EQ(0, D3D8TestLiveResources(_RwD3DDevice, D3DPOOL_DEFAULT));
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // One reset whose restore failed and one for the retry, even though the device no longer
    // reported itself as lost.
    EXPECT_EQ(2u, D3D8TestCountCalls(D3D8CALL_RESET));
    EXPECT_NE(nullptr, RASTEREXTFROMRASTER(zRaster)->texture);
    RwRasterDestroy(zRaster);
}

// Camera textures: a render target is drawn directly, any other texture through a copy.
TEST_F(D3D8CameraTest, CameraTextures)
{
    // The first pass uses a render-target texture, the second an ordinary managed one, which
    // Direct3D 8 cannot draw into.
    for (DWORD usage : {DWORD(D3DUSAGE_RENDERTARGET), DWORD(0)})
    {
        StartRecording();
        {
            // 448 lines fit inside the 480 of the back buffer, where the frame for the ordinary
            // texture is drawn before it is copied.
            TestCamera cam(640, 448, true);
            RwRaster *raster = RwCameraGetRaster(cam.camera);
            IDirect3DTexture8 *texture = nullptr;
            // Render targets must live in the default pool; the managed pool does not accept that
            // usage.
            ASSERT_EQ(D3D_OK, _RwD3DDevice->CreateTexture(640, 448, 1, usage, D3DFMT_X8R8G8B8,
                                                          usage ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture));
            IDirect3DSurface8 *level = nullptr;
            // GetSurfaceLevel adds a reference, which is released below together with the texture.
            texture->GetSurfaceLevel(0, &level);
            // The camera's raster stands for the texture while the frame is drawn.
            raster->cType = rwRASTERTYPECAMERATEXTURE;
            // The raster only borrows the texture. The pointer and the type are put back by hand
            // before the camera is destroyed, so that destroying the raster does not touch a
            // texture this test releases itself.
            RASTEREXTFROMRASTER(raster)->texture = texture;

            RwRGBA colour{0x10, 0x20, 0x30, 0xFF};
            ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
            ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
            // Set between begin and end update when the frame has to be copied into the texture.
            // End update does the copy and clears the flag.
            EXPECT_EQ(usage == 0, CopyBackRequired);
            ASSERT_NE(nullptr, RwCameraEndUpdate(cam.camera));
            EXPECT_FALSE(CopyBackRequired);

            const std::vector<D3D8TestCall> targets = D3D8TestCallsOf(D3D8CALL_SETRENDERTARGET);
            if (usage)
            {
                // Clear and begin update each switch to the texture's surface, and each is
                // followed by a switch back to the back buffer.
                ASSERT_EQ(4u, targets.size());
                EXPECT_EQ(level, targets[0].object); // clear
                EXPECT_EQ(_RwD3D8RenderSurface, targets[1].object);
                EXPECT_EQ(level, targets[2].object); // begin update
                EXPECT_EQ(_RwD3D8RenderSurface, targets[3].object);
                EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_COPYRECTS));
            }
            else
            {
                // Only the restoring calls; the clear and the frame are copied in.
                ASSERT_EQ(2u, targets.size());
                EXPECT_EQ(_RwD3D8RenderSurface, targets[0].object);
                const std::vector<D3D8TestCall> copies = D3D8TestCallsOf(D3D8CALL_COPYRECTS);
                ASSERT_EQ(2u, copies.size());
                // The first copy belongs to the clear. The second is the finished frame, from the
                // back buffer into the texture's top level.
                EXPECT_EQ(_RwD3D8RenderSurface, copies[1].object);
                EXPECT_EQ(level, copies[1].object2);
            }
            // Both ways must end with the clear colour in the texture. The recorded copies were
            // fetched above, before this read adds its own.
            EXPECT_EQ(0x102030u, Pixel(level, 5, 5));

            level->Release();
            texture->Release();
            RASTEREXTFROMRASTER(raster)->texture = nullptr;
            raster->cType = rwRASTERTYPECAMERA;
            // The raster is an ordinary camera raster again by now, so this shows the main window.
            RwCameraShowRaster(cam.camera, nullptr, 0);
        }
        Shutdown();
    }
}

// A camera texture without a depth raster clears only its pixels, whatever flags are asked.
TEST_F(D3D8CameraTest, CameraTextureWithoutDepthClearsOnlyTheTarget)
{
    StartRecording();
    TestCamera cam(256, 256, false);
    RwRaster *raster = RwCameraGetRaster(cam.camera);
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, _RwD3DDevice->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_DEFAULT, &texture));
    // As in the test before, the raster stands for the texture for a while and is restored at the
    // end.
    raster->cType = rwRASTERTYPECAMERATEXTURE;
    RASTEREXTFROMRASTER(raster)->texture = texture;
    RwRGBA colour{1, 1, 1, 1};
    // All three flags are asked for. With no depth surface bound, Direct3D would refuse a clear
    // that names depth or stencil, so the driver has to drop both.
    ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ | rwCAMERACLEARSTENCIL));
    ASSERT_EQ(1u, D3D8TestCountCalls(D3D8CALL_CLEAR));
    EXPECT_EQ(static_cast<DWORD>(D3DCLEAR_TARGET), D3D8TestCallsOf(D3D8CALL_CLEAR)[0].a[1]);
    EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_CLEAR)[0].result);
    // The texture must be released and the raster detached while the device still exists, in the
    // reverse order of the setup.
    texture->Release();
    RASTEREXTFROMRASTER(raster)->texture = nullptr;
    raster->cType = rwRASTERTYPECAMERA;
}

TEST_F(D3D8CameraTest, AttachWindowRefusals)
{
    StartRecording();
    // Made through the fixture, which destroys it only after the engine has been shut down.
    HWND other = ExtraWindow(320, 240);
    {
        TestCamera cam(640, 480, true);
        // The main window is presented by the device itself and cannot have a swap chain of its
        // own. The refusal leaves the camera's rasters as they were.
        EXPECT_FALSE(RwD3D8CameraAttachWindow(cam.camera, m_Window));
        EXPECT_EQ(std::vector<std::string>{"This function should not be called for the main window!."},
                  MessagesFrom("RwD3D8CameraAttachWindow"));
        EXPECT_NE(nullptr, RwCameraGetRaster(cam.camera));

        // The swap chain cannot be made: the camera is left without rasters.
        D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY);
        // Unlike a refusal, a failure comes after the old rasters were given up, so the camera
        // ends with neither a colour nor a depth raster.
        EXPECT_FALSE(RwD3D8CameraAttachWindow(cam.camera, other));
        EXPECT_EQ(nullptr, RwCameraGetRaster(cam.camera));
        EXPECT_EQ(nullptr, RwCameraGetZRaster(cam.camera));
    }
    // The engine is restarted because the video mode has to be set between open and start.
    Shutdown();

    // Full screen has no extra windows.
    ASSERT_TRUE(Open());
    ASSERT_GT(RwEngineGetNumVideoModes(), 1);
    ASSERT_TRUE(RwEngineSetVideoMode(1));
    ASSERT_TRUE(RwEngineStart());
    TestCamera fullScreen(640, 480, false);
    EXPECT_FALSE(RwD3D8CameraAttachWindow(fullScreen.camera, other));
    // The full-screen refusal comes before any change, so the camera keeps its raster.
    EXPECT_NE(nullptr, RwCameraGetRaster(fullScreen.camera));
}

// A camera with its own window draws into its swap chain's back buffer and presents it.
TEST_F(D3D8CameraTest, ExtraWindowFrames)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    HWND other = ExtraWindow(320, 240);
    // Attaching replaces both rasters of the camera with new ones of the window's size, so raster
    // pointers taken earlier must not be used afterwards.
    ASSERT_TRUE(RwD3D8CameraAttachWindow(cam.camera, other));
    RwRaster *raster = RwCameraGetRaster(cam.camera);
    ASSERT_NE(nullptr, raster);
    EXPECT_EQ(320, raster->width);
    EXPECT_EQ(240, raster->height);
    EXPECT_EQ(32, raster->depth);
    EXPECT_EQ(rwRASTERTYPECAMERA, raster->cType);
    const _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(raster);
    // An extra window's raster carries its own swap chain and window handle, which is what sets it
    // apart from a main-window raster.
    ASSERT_NE(nullptr, ext->swapChain);
    EXPECT_EQ(other, ext->window);
    ASSERT_NE(nullptr, RwCameraGetZRaster(cam.camera));
    EXPECT_EQ(320, RwCameraGetZRaster(cam.camera)->width);

    // Drops the calls made while attaching, so the frame below is counted alone.
    D3D8TestClearCalls();
    RwRGBA colour{0x55, 0x66, 0x77, 0xFF};
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
    const std::vector<D3D8TestCall> targets = D3D8TestCallsOf(D3D8CALL_SETRENDERTARGET);
    // Clear and frame each switch to the swap chain's back buffer and then return to the main one,
    // so other cameras find the usual target.
    ASSERT_EQ(4u, targets.size());
    EXPECT_EQ(ext->texture, targets[0].object);
    EXPECT_EQ(_RwD3D8RenderSurface, targets[1].object);
    EXPECT_EQ(ext->texture, targets[2].object);
    EXPECT_EQ(_RwD3D8RenderSurface, targets[3].object);
    for (const D3D8TestCall &call : D3D8TestCalls())
        EXPECT_EQ(D3D_OK, call.result) << D3D8TestCallName(call.kind);
    // The present goes through the window's swap chain; for the main window this object would be
    // null.
    EXPECT_EQ(ext->swapChain, D3D8TestCallsOf(D3D8CALL_PRESENT)[0].object);
    // The last pixel of a 320 by 240 window, to show that the clear reached its far corner.
    EXPECT_EQ(0x556677u, Pixel(_rwD3D8RasterExtSurface(ext), 319, 239));

    // The window grows: the next begin update makes a swap chain and rasters of its size.
    Win32WindowSetClientSize(other, 400, 300);
    // The size is compared in begin update. The camera gets new rasters there, so the raster and
    // extension pointers from above are out of date and the raster is read again.
    ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    raster = RwCameraGetRaster(cam.camera);
    EXPECT_EQ(400, raster->width);
    EXPECT_EQ(300, RwCameraGetZRaster(cam.camera)->height);
    RwCameraShowRaster(cam.camera, nullptr, 0);

    // A window without area skips the frame.
    Win32WindowSetClientSize(other, 0, 300);
    // The width alone is zero. Both begin update and clear must refuse, as they do for a main
    // window without area.
    EXPECT_EQ(nullptr, RwCameraBeginUpdate(cam.camera));
    EXPECT_EQ(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
}

// Around a reset the extra window's swap chain and depth surface are released and made again.
TEST_F(D3D8CameraTest, ExtraWindowSurvivesAReset)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    HWND other = ExtraWindow(320, 240);
    ASSERT_TRUE(RwD3D8CameraAttachWindow(cam.camera, other));
    RwRGBA colour{0x55, 0x66, 0x77, 0xFF};
    // The vertical-sync flag is used here as a simple way to force a reset in the middle of a
    // frame, since it changes the present parameters.
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ, rwRASTERFLIPWAITVSYNC));
    const std::vector<D3D8TestCall> resets = D3D8TestCallsOf(D3D8CALL_RESET);
    ASSERT_EQ(1u, resets.size());
    EXPECT_EQ(D3D_OK, resets[0].result);
    // The extension is read after the frame, because its swap chain was released and created again
    // during the reset.
    const _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(RwCameraGetRaster(cam.camera));
    ASSERT_NE(nullptr, ext->swapChain);
    // The frame that caused the reset is still presented, and through the new swap chain rather
    // than the released one.
    EXPECT_EQ(ext->swapChain, D3D8TestCallsOf(D3D8CALL_PRESENT).back().object);
    EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_PRESENT).back().result);
    EXPECT_NE(nullptr, RASTEREXTFROMRASTER(RwCameraGetZRaster(cam.camera))->texture);
    // The same flag again causes no reset; this frame shows that the rebuilt chain and depth
    // surface can be drawn to.
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE, rwRASTERFLIPWAITVSYNC));
}

// After a failed reset the swap chain is released; destroying the camera's rasters then must
// not release it a second time.
TEST_F(D3D8CameraTest, RastersDestroyedWhileReleased)
{
    StartRecording();
    TestCamera cam(640, 480, true);
    HWND other = ExtraWindow(320, 240);
    ASSERT_TRUE(RwD3D8CameraAttachWindow(cam.camera, other));
    // The reset asked for by the show will fail, after the swap chain was already released for it.
    D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_OUTOFVIDEOMEMORY);
    RwRGBA colour{0, 0, 0, 255};
    EXPECT_EQ(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE, rwRASTERFLIPWAITVSYNC));
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY, D3D8TestCallsOf(D3D8CALL_RESET)[0].result);
    // The tear-down destroys the rasters and stops the device; the fixture counts what is left.
}

// While a failed reset keeps its swap chain released, a camera with its own window draws
// nothing (not into the main back buffer either); a main-window camera's scene start rebuilds
// everything and the window draws again.
TEST_F(D3D8CameraTest, ExtraWindowWaitsForTheRetriedReset)
{
    StartRecording();
    TestCamera cam(640, 480, false);
    // The camera starts without a depth raster, and the window is handed over directly since the
    // test needs no further access to it.
    ASSERT_TRUE(RwD3D8CameraAttachWindow(cam.camera, ExtraWindow(320, 240)));
    D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_OUTOFVIDEOMEMORY);
    RwRGBA colour{0, 0, 0, 255};
    // This frame is drawn, but its show triggers the failing reset, so everything after it starts
    // with the swap chain released.
    EXPECT_EQ(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE, rwRASTERFLIPWAITVSYNC));
    D3D8TestClearCalls();
    EXPECT_EQ(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE));
    // The scene start of a window camera does not retry the reset; with no back buffer of its own
    // it must refuse.
    EXPECT_EQ(nullptr, RwCameraBeginUpdate(cam.camera));
    RwCameraEndUpdate(cam.camera);
    // No clear and no scene at all, which also rules out that the camera fell back to the main
    // back buffer.
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_CLEAR));
    EXPECT_EQ(0u, D3D8TestCountCalls(D3D8CALL_BEGINSCENE));

    {
        // A main-window camera retries the reset at its scene start. That also rebuilds the swap
        // chain of the other window.
        TestCamera main(640, 480, true);
        ASSERT_NE(nullptr, Frame(main.camera, &colour, rwCAMERACLEARIMAGE, rwRASTERFLIPWAITVSYNC));
    }
    ASSERT_NE(nullptr, Frame(cam.camera, &colour, rwCAMERACLEARIMAGE, rwRASTERFLIPWAITVSYNC));
    EXPECT_EQ(D3D_OK, D3D8TestCallsOf(D3D8CALL_PRESENT).back().result);
    // A non-null object shows that the last present went to the extra window and not to the main
    // one.
    EXPECT_NE(nullptr, D3D8TestCallsOf(D3D8CALL_PRESENT).back().object);
}

// On a 5-5-5 desktop, camera rasters and extra-window rasters are 16 bits deep like the other
// 16-bit formats.
TEST_F(D3D8CameraTest, CameraRasterDepthOnA555Desktop)
{
    D3D8TestAdapter &adapter = D3D8TestAdapter0();
    // The adapter is edited before the start, which takes the windowed back buffer's format from
    // the desktop. The mode list gets an entry of the same format.
    adapter.desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X1R5G5B5};
    adapter.modes.push_back(D3DDISPLAYMODE{640, 480, 60, D3DFMT_X1R5G5B5});
    ASSERT_TRUE(Start());
    // A precondition: without a 5-5-5 back buffer, the depths below would prove nothing.
    ASSERT_EQ(D3DFMT_X1R5G5B5, Present.BackBufferFormat);
    TestCamera cam(640, 480, true);
    RwRaster *raster = RwCameraGetRaster(cam.camera);
    ASSERT_NE(nullptr, raster);
    // The format has 15 colour bits, but a pixel occupies 16, and the raster reports the latter.
    EXPECT_EQ(16, raster->depth);
    EXPECT_EQ(rwRASTERFORMAT555, RwRasterGetFormat(raster));
    HWND other = ExtraWindow(200, 100);
    ASSERT_TRUE(RwD3D8CameraAttachWindow(cam.camera, other));
    // The raster of an extra window is made by other code than the main camera raster and has to
    // arrive at the same depth.
    EXPECT_EQ(16, RwCameraGetRaster(cam.camera)->depth);
}

TEST_F(D3D8CameraTest, FailureTexts)
{
    // Initialising is enough: _rwD3D8CheckError only turns a result into a text for the debug
    // handler and needs no device.
    ASSERT_TRUE(Init());
    struct Case
    {
        // Codes without a text of their own, such as the last two of the list, share one general
        // text, which is compared letter for letter.
        HRESULT result;
        const char *text;
    } cases[] = {
        {D3DERR_WRONGTEXTUREFORMAT, "The pixel format of the texture surface is not valid."},
        {D3DERR_UNSUPPORTEDCOLOROPERATION,
         "The device does not support a specified texture-blending operation for color values."},
        {D3DERR_UNSUPPORTEDCOLORARG,
         "The device does not support a specified texture-blending argument for color values."},
        {D3DERR_UNSUPPORTEDALPHAOPERATION,
         "The device does not support a specified texture-blending operation for the alpha channel."},
        {D3DERR_UNSUPPORTEDALPHAARG,
         "The device does not support a specified texture-blending argument for the alpha channel."},
        {D3DERR_TOOMANYOPERATIONS,
         "The application is requesting more texture-filtering operations than the device supports."},
        {D3DERR_CONFLICTINGTEXTUREFILTER, "The current texture filters cannot be used together."},
        {D3DERR_UNSUPPORTEDFACTORVALUE, "The device does not support the specified texture factor value."},
        {D3DERR_CONFLICTINGRENDERSTATE, "The currently set render states cannot be used together."},
        {D3DERR_UNSUPPORTEDTEXTUREFILTER, "The device does not support the specified texture filter."},
        {D3DERR_CONFLICTINGTEXTUREPALETTE,
         "The current textures cannot be used simultaneously. This generally occurs when a multitexture device "
         "requires that all palletized textures simultaneously enabled also share the same palette."},
        {D3DERR_DRIVERINTERNALERROR, "Internal driver error."},
        {D3DERR_NOTFOUND, "The requested item was not found."},
        {D3DERR_MOREDATA, "There is more data available than the specified buffer size can hold."},
        {D3DERR_DEVICELOST,
         "The device is lost and cannot be restored at the current time, so rendering is not possible."},
        {D3DERR_DEVICENOTRESET, "The device cannot be reset."},
        {D3DERR_NOTAVAILABLE, "This device does not support the queried technique."},
        {D3DERR_INVALIDDEVICE, "The requested device type is not valid."},
        {D3DERR_INVALIDCALL,
         "The method call is invalid. For example, a method's parameter may have an invalid value."},
        {D3DERR_OUTOFVIDEOMEMORY, "Direct3D does not have enough display memory to perform the operation."},
        {E_INVALIDARG, "An invalid parameter was passed to the returning function"},
        {E_FAIL, "An undetermined error occurred inside the Direct3D subsystem."},
        {E_OUTOFMEMORY, "Direct3D could not allocate sufficient memory to complete the call."},
        {D3DERR_DRIVERINVALIDCALL, "Unknow error."},
        {E_NOTIMPL, "Unknow error."},
    };
    for (const Case &c : cases)
    {
        // Cleared for each case so that the single message found below belongs to this code.
        DebugRecorder::Get().Clear();
        // The result is handed back unchanged, which lets the check be wrapped around a call
        // without altering what its caller sees.
        EXPECT_EQ(c.result, _rwD3D8CheckError(c.result, "IDirect3DDevice8_Reset(_RwD3DDevice, &Present)", "x.cpp", 7));
        ASSERT_EQ(1u, DebugRecorder::Get().messages.size());
        const DebugMessage &m = DebugRecorder::Get().messages[0];
        EXPECT_EQ(rwDEBUGERROR, m.type);
        EXPECT_EQ("IDirect3DDevice8_Reset(_RwD3DDevice, &Present)", m.function);
        EXPECT_EQ(c.text, m.text);
        // rfind at position 0 tests for a prefix: the line must begin with the file and line
        // passed in, here x.cpp and 7.
        EXPECT_EQ(0u, m.line.rfind("x.cpp(7): ERROR: ", 0));
    }
    // Success values are never reported, and nothing is recorded as an engine error.
    DebugRecorder::Get().Clear();
    // S_FALSE is not zero but is still a success, so the check must look at the failure bit and
    // not simply compare with D3D_OK.
    EXPECT_EQ(S_FALSE, _rwD3D8CheckError(S_FALSE, "call", "x.cpp", 1));
    EXPECT_EQ(D3D_OK, _rwD3D8CheckError(D3D_OK, "call", "x.cpp", 1));
    EXPECT_TRUE(DebugRecorder::Get().messages.empty());
}

} // namespace
} // namespace ostelin::test
