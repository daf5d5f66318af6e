// The first frame on the OpenGL back end: the driver starts a device that
// draws for real (offscreen), a camera begins its update, clears, ends it and
// shows, and the window's back buffer holds the clear colour in its pixels.
#include "../d3d8_driver_fixture.h"

#include "d3d8_gl.h"

namespace ostelin::test
{
namespace
{

class D3D8GLFrameTest : public D3D8DriverTest
{
  protected:
    void SetUp() override
    {
        D3D8DriverTest::SetUp();
        ASSERT_TRUE(D3D8UseOpenGL(TRUE));
        m_Errors = D3D8GLErrorCount();
    }

    void TearDown() override
    {
        D3D8DriverTest::TearDown();
        D3D8UseOpenGL(FALSE);
        EXPECT_EQ(m_Errors, D3D8GLErrorCount()) << "OpenGL errors met";
    }

    // A pixel of the device's back buffer, copied to system memory as 8-8-8 colour.
    static DWORD BackBufferPixel(UINT x, UINT y)
    {
        D3DSURFACE_DESC desc{};
        _RwD3D8RenderSurface->GetDesc(&desc);
        IDirect3DSurface8 *copy = nullptr;
        EXPECT_EQ(D3D_OK, _RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy));
        if (!copy)
            return 0;
        EXPECT_EQ(D3D_OK, _RwD3DDevice->CopyRects(_RwD3D8RenderSurface, nullptr, 0, copy, nullptr));
        D3DLOCKED_RECT locked{};
        DWORD value = 0;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
            if (desc.Format == D3DFMT_R5G6B5)
            {
                const WORD p = reinterpret_cast<const WORD *>(row)[x];
                value = ((p >> 11) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
            }
            else
            {
                value = reinterpret_cast<const DWORD *>(row)[x] & 0x00FFFFFFu;
            }
            copy->UnlockRect();
        }
        copy->Release();
        return value;
    }

    int m_Errors = 0;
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
