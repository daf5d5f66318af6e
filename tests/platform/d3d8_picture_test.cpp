// Pictures shown through the device of a window: scaled from client pixels to
// the back buffer, written in the back buffer's format, presented, and
// refused where there is nothing to show them on.
#include "d3d8_fixture.h"
#include "d3d8_picture.h"

namespace {

class PictureTest : public D3D8Test {
protected:
    // A device on a 16 x 16 client area drawing into an 8 x 8 lockable back buffer cleared to green.
    void MakeDevice(D3DFORMAT format) {
        D3D8TestAdapter0().desktop.Format = format; // a windowed back buffer takes the desktop's format
        Win32WindowSetClientSize(m_Window, 16, 16);
        D3DPRESENT_PARAMETERS p = Windowed(D3DFMT_UNKNOWN);
        p.BackBufferWidth = 8;
        p.BackBufferHeight = 8;
        p.BackBufferFormat = format;
        p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        ASSERT_EQ(D3D_OK, CreateDevice(p));
        ASSERT_EQ(D3D_OK, m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
    }

    // The back buffer's texel at (x, y) as stored.
    DWORD Texel(int x, int y) {
        IDirect3DSurface8 *back = nullptr;
        EXPECT_EQ(D3D_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
        D3DSURFACE_DESC desc = {};
        back->GetDesc(&desc);
        D3DLOCKED_RECT locked = {};
        DWORD value = 0;
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            const BYTE *row = static_cast<const BYTE *>(locked.pBits) + y * locked.Pitch;
            value = desc.Format == D3DFMT_R5G6B5 ? reinterpret_cast<const WORD *>(row)[x]
                                                 : reinterpret_cast<const DWORD *>(row)[x] & 0xFFFFFF;
            back->UnlockRect();
        }
        back->Release();
        return value;
    }
};

TEST_F(PictureTest, ScaledIntoTheBackBufferInItsFormatAndPresented) {
    struct Case {
        D3DFORMAT format;
        DWORD red, blue, green;
    } cases[] = {
        {D3DFMT_X8R8G8B8, 0xFF0000, 0x0000FF, 0x00FF00},
        {D3DFMT_R5G6B5, 0xF800, 0x001F, 0x07E0},
    };
    const DWORD picture[2] = {0xFF0000, 0x0000FF}; // 2 x 1: red, blue
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        MakeDevice(c.format);
        int presents = D3D8TestPresentCount(m_Device);
        // The top half of the client area is the top half of the back buffer.
        RECT top = {0, 0, 16, 8};
        ASSERT_TRUE(D3D8ShowPicture(m_Window, &top, picture, 2, 1));
        EXPECT_EQ(presents + 1, D3D8TestPresentCount(m_Device));
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(y < 4 ? c.red : c.green, Texel(0, y)) << y;
            EXPECT_EQ(y < 4 ? c.red : c.green, Texel(3, y)) << y;
            EXPECT_EQ(y < 4 ? c.blue : c.green, Texel(4, y)) << y;
            EXPECT_EQ(y < 4 ? c.blue : c.green, Texel(7, y)) << y;
        }
        ReleaseDevice();
    }
}

TEST_F(PictureTest, ClippedToTheClientArea) {
    MakeDevice(D3DFMT_X8R8G8B8);
    const DWORD white = 0xFFFFFF;
    RECT beyond = {8, 8, 40, 40}; // starts in the lower right quarter, runs far past it
    ASSERT_TRUE(D3D8ShowPicture(m_Window, &beyond, &white, 1, 1));
    EXPECT_EQ(0x00FF00u, Texel(3, 3));
    EXPECT_EQ(0xFFFFFFu, Texel(4, 4));
    EXPECT_EQ(0xFFFFFFu, Texel(7, 7));
}

TEST_F(PictureTest, RefusedWithNothingToShowItOn) {
    const DWORD white = 0xFFFFFF;
    RECT all = {0, 0, 16, 16};
    EXPECT_FALSE(D3D8ShowPicture(m_Window, &all, &white, 1, 1)) << "no device on the window";
    MakeDevice(D3DFMT_X8R8G8B8);
    HWND other = Win32WindowCreateVirtual(16, 16, WS_OVERLAPPEDWINDOW, 0);
    EXPECT_FALSE(D3D8ShowPicture(other, &all, &white, 1, 1)) << "the device presents into another window";
    Win32WindowDestroy(other);
    RECT empty = {4, 4, 4, 10};
    RECT outside = {20, 0, 30, 16};
    EXPECT_FALSE(D3D8ShowPicture(m_Window, &empty, &white, 1, 1));
    EXPECT_FALSE(D3D8ShowPicture(m_Window, &outside, &white, 1, 1));
    EXPECT_FALSE(D3D8ShowPicture(m_Window, &all, &white, 0, 1));
    EXPECT_FALSE(D3D8ShowPicture(m_Window, &all, nullptr, 1, 1));
    EXPECT_FALSE(D3D8ShowPicture(m_Window, nullptr, &white, 1, 1));
    D3D8TestLoseDevice(m_Device);
    EXPECT_FALSE(D3D8ShowPicture(m_Window, &all, &white, 1, 1)) << "the device is lost";
    EXPECT_EQ(0x00FF00u, Texel(0, 0));
}

} // namespace
