// The shell's first frame through the OpenGL back end: whatever the back
// buffer held before, the window shows opaque black.
#include "Shell.h"

#include "d3d8_gl_driver_fixture.h"

namespace ostelin::test {
namespace {

class BlackFrameGL : public D3D8GLDriverTest {};

TEST_F(BlackFrameGL, ShowsOpaqueBlack)
{
    ASSERT_TRUE(Start());
    // Something else in the back buffer first.
    RwCamera *camera = RwCameraCreate();
    RwRaster *raster = RwRasterCreate(640, 480, 0, rwRASTERTYPECAMERA);
    ASSERT_NE(nullptr, raster);
    RwCameraSetRaster(camera, raster);
    RwRGBA red = {255, 0, 0, 255};
    RwCameraClear(camera, &red, rwCAMERACLEARIMAGE);
    // Proves that the red clear reached the surface, so black read later must come from
    // ShowBlackFrame and not from a buffer that was black already. Opaque red reads as 0xFF0000,
    // without its alpha.
    ASSERT_EQ(0xFF0000u, ReadSurface(_RwD3D8RenderSurface).At(10, 10));
    // Detached first, so the camera never points at a destroyed raster.
    RwCameraSetRaster(camera, nullptr);
    RwRasterDestroy(raster);
    RwCameraDestroy(camera);

    ShowBlackFrame(640, 480, m_Window);

    const Picture picture = ReadSurface(_RwD3D8RenderSurface);
    ASSERT_EQ(640u, picture.width);
    int other = 0;
    // Counts instead of stopping at the first mismatch, so a failure tells how many pixels are
    // wrong.
    for (DWORD pixel : picture.pixels)
        other += pixel != 0;
    EXPECT_EQ(0, other) << "pixels that are not black";
    D3DSURFACE_DESC desc{};
    _RwD3D8RenderSurface->GetDesc(&desc);
    // The picture's pixels carry no alpha, so opacity needs the raw surface, and only a format
    // that stores alpha can show it.
    if (desc.Format == D3DFMT_A8R8G8B8) {
        D3DLOCKED_RECT locked{};
        IDirect3DSurface8 *copy = nullptr;
        ASSERT_EQ(D3D_OK, _RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy));
        // No rectangles means the whole surface; CopyRects needs both formats equal, hence
        // desc.Format above.
        ASSERT_EQ(D3D_OK, _RwD3DDevice->CopyRects(_RwD3D8RenderSurface, nullptr, 0, copy, nullptr));
        ASSERT_TRUE(SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)));
        // Alpha 255 over zero colour, checked at the top left pixel only.
        EXPECT_EQ(0xFF000000u, *static_cast<const DWORD *>(locked.pBits)) << "opaque";
        copy->UnlockRect();
        copy->Release();
    }
}

} // namespace
} // namespace ostelin::test
