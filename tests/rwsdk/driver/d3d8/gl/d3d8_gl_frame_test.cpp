// The first frame on the OpenGL back end: the driver starts a device that
// draws for real (offscreen), a camera begins its update, clears, ends it and
// shows, and the window's back buffer holds the clear colour in its pixels.
#include "d3d8_gl_driver_fixture.h"

namespace ostelin::test
{
namespace
{

class D3D8GLFrameTest : public D3D8GLDriverTest
{
  protected:
    // A pixel of the device's back buffer as 8-8-8 colour.
    static DWORD BackBufferPixel(UINT x, UINT y)
    {
        return ReadSurface(_RwD3D8RenderSurface).At(static_cast<LONG>(x), static_cast<LONG>(y));
    }
};

TEST_F(D3D8GLFrameTest, FirstFrameFillsTheBackBuffer)
{
    ASSERT_TRUE(Start());
    {
        TestCamera cam(640, 480, true);
        RwRGBA colour{0xFF, 0x80, 0x00, 0xFF};
        ASSERT_NE(nullptr, RwCameraBeginUpdate(cam.camera));
        ASSERT_NE(nullptr, RwCameraClear(cam.camera, &colour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ));
        ASSERT_NE(nullptr, RwCameraEndUpdate(cam.camera));
        for (const POINT &p : {POINT{0, 0}, POINT{320, 240}, POINT{639, 479}})
        {
            const DWORD pixel = BackBufferPixel(static_cast<UINT>(p.x), static_cast<UINT>(p.y));
            EXPECT_NEAR(0xFF, static_cast<int>((pixel >> 16) & 0xFF), 8) << p.x << "," << p.y;
            EXPECT_NEAR(0x80, static_cast<int>((pixel >> 8) & 0xFF), 8) << p.x << "," << p.y;
            EXPECT_NEAR(0x00, static_cast<int>(pixel & 0xFF), 8) << p.x << "," << p.y;
        }
        EXPECT_NE(nullptr, RwCameraShowRaster(cam.camera, nullptr, 0));
        EXPECT_EQ(1, D3D8TestPresentCount(_RwD3DDevice));
    }
    EXPECT_EQ(0u, DebugRecorder::Get().Count(rwDEBUGERROR));
}

} // namespace
} // namespace ostelin::test
