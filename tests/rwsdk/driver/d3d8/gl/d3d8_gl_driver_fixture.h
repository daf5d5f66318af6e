// Shared fixture of the driver's drawing tests on the OpenGL back end: the
// driver fixture with the back end switched on, a check that no OpenGL error
// was met, and the read-back of a surface's pixels.
#pragma once

#include <vector>

#include "../d3d8_driver_fixture.h"

#include "d3d8_gl.h"

namespace ostelin::test
{

// A read-back picture as 0xRRGGBB, row by row.
struct Picture
{
    std::vector<DWORD> pixels;
    UINT width = 0;
    DWORD At(LONG x, LONG y) const { return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
};

// A surface's pixels, copied to system memory; 5-6-5 pixels are widened to 8-8-8.
inline Picture ReadSurface(IDirect3DSurface8 *surface)
{
    Picture picture;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    picture.width = desc.Width;
    picture.pixels.assign(static_cast<size_t>(desc.Width) * desc.Height, 0xDEADu);
    IDirect3DSurface8 *copy = nullptr;
    EXPECT_EQ(D3D_OK, _RwD3DDevice->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy));
    if (!copy)
        return picture;
    EXPECT_EQ(D3D_OK, _RwD3DDevice->CopyRects(surface, nullptr, 0, copy, nullptr));
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (UINT y = 0; y < desc.Height; y++)
        {
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * static_cast<UINT>(locked.Pitch);
            for (UINT x = 0; x < desc.Width; x++)
            {
                DWORD value;
                if (desc.Format == D3DFMT_R5G6B5)
                {
                    const WORD p = reinterpret_cast<const WORD *>(row)[x];
                    value = ((p >> 11) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
                }
                else
                {
                    value = reinterpret_cast<const DWORD *>(row)[x] & 0x00FFFFFFu;
                }
                picture.pixels[y * desc.Width + x] = value;
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    return picture;
}

class D3D8GLDriverTest : public D3D8DriverTest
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

    int m_Errors = 0;
};

} // namespace ostelin::test
