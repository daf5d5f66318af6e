// Device life: creation, reset, loss and recovery, references.
#include "d3d8_fixture.h"

TEST_F(D3D8Test, CreatesWindowedDeviceWithClientSizedBackBuffer) {
    IDirect3DDevice8 *device = Device();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(640u, m_Parameters.BackBufferWidth);
    EXPECT_EQ(480u, m_Parameters.BackBufferHeight);
    IDirect3DSurface8 *target = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(&target));
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, target->GetDesc(&desc));
    EXPECT_EQ(640u, desc.Width);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    EXPECT_EQ((DWORD)D3DUSAGE_RENDERTARGET, desc.Usage);
    target->Release();
}
