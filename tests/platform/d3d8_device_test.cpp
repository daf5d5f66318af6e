// Device life: adapters and profiles, creation, reset with its default-pool
// rule, loss and recovery, reference counts and injected failures.
#include "d3d8_fixture.h"

#include <string.h>

// Each test drives an IDirect3DDevice8 through the shared fixture and checks the result codes,
// descriptors and counts it answers with. Device() hands out a device made with default settings,
// while tests that need other settings edit the result of Windowed() and pass it to CreateDevice.
// Both leave the device in m_Device and the settings it was given in m_Parameters, which later
// resets copy. The D3D8Test... calls steer the adapter from outside: they pick a profile, lose the
// device, arm failures or count live objects, so they have to come before the call whose answer
// they change.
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
    EXPECT_EQ(480u, desc.Height);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    EXPECT_EQ((DWORD)D3DUSAGE_RENDERTARGET, desc.Usage);
    EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
    target->Release();
    D3DVIEWPORT8 viewport;
    ASSERT_EQ(D3D_OK, device->GetViewport(&viewport));
    EXPECT_EQ(640u, viewport.Width);
    EXPECT_EQ(480u, viewport.Height);
    DWORD value = 0;
    ASSERT_EQ(D3D_OK, device->GetRenderState(D3DRS_ZENABLE, &value));
    // These three reads check defaults, since nothing has set a state yet. Depth testing starts
    // enabled because the device was created with an automatic depth surface.
    EXPECT_EQ((DWORD)D3DZB_TRUE, value);
    ASSERT_EQ(D3D_OK, device->GetTextureStageState(1, D3DTSS_COLOROP, &value));
    // Stage 1 is the first stage that starts disabled; stage 0 starts with an enabled operation,
    // so checking stage 0 would not show this default.
    EXPECT_EQ((DWORD)D3DTOP_DISABLE, value);
    ASSERT_EQ(D3D_OK, device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value));
    // The default coordinate set of a stage is its own index, so stage 3 must answer 3. A table
    // cleared to zero for all stages would pass for stage 0 and fail here.
    EXPECT_EQ(3u, value);
}

TEST_F(D3D8Test, AdapterAnswersFromItsProfile) {
    IDirect3D8 *d3d = D3D();
    ASSERT_EQ(1u, d3d->GetAdapterCount());
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(D3D_OK, d3d->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id));
    EXPECT_STREQ("Ostelin full 3D adapter", id.Description);
    // The high part packs two 16-bit halves, 6 above 14, so the expected value is 6 * 65536 + 14 =
    // 393230.
    EXPECT_EQ((LONG)((6 << 16) | 14), id.DriverVersion.u.HighPart);
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->GetAdapterIdentifier(1, 0, &id));
    EXPECT_EQ(30u, d3d->GetAdapterModeCount(0));
    D3DDISPLAYMODE mode;
    // Mode indices run from 0 to count - 1. With 30 modes, index 29 is the last one and index 30
    // below must be refused.
    ASSERT_EQ(D3D_OK, d3d->EnumAdapterModes(0, 29, &mode));
    EXPECT_EQ(1600u, mode.Width);
    EXPECT_EQ(85u, mode.RefreshRate);
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->EnumAdapterModes(0, 30, &mode));
    ASSERT_EQ(D3D_OK, d3d->GetAdapterDisplayMode(0, &mode));
    EXPECT_EQ(D3DFMT_X8R8G8B8, mode.Format);

    // Formats by resource type and usage, against the desktop format.
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1));
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8));
    // The call above accepts the same palettized format as a plain texture, so the render-target
    // usage alone turns the answer into "not available".
    EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                                          D3DRTYPE_TEXTURE, D3DFMT_P8));
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, D3DFMT_D24S8));
    EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                                          D3DRTYPE_SURFACE, D3DFMT_D32));
    // R8G8B8 is no display format here: not a valid adapter format.
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R8G8B8, 0, D3DRTYPE_TEXTURE,
                                                         D3DFMT_A8R8G8B8));
    EXPECT_EQ(D3D_OK, d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16));
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, (D3DMULTISAMPLE_TYPE)4));
    // The sample count is cast from a plain number. Four samples are offered and eight are not,
    // and the answer is NOTAVAILABLE, not INVALIDCALL, because the question itself is well formed.
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, (D3DMULTISAMPLE_TYPE)8));
    D3DCAPS8 caps;
    ASSERT_EQ(D3D_OK, d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(8u, caps.MaxTextureBlendStages);
    // The high word of a pixel shader version is a fixed marker, so it is masked off before
    // comparing. The low word holds major and minor as bytes: 0x100 is version 1.0.
    EXPECT_GE(caps.PixelShaderVersion & 0xFFFF, 0x100u);
}

TEST_F(D3D8Test, MinimalProfileRefusesWhatItLacks) {
    D3D8TestUseProfile(D3D8TEST_PROFILE_MINIMAL);
    IDirect3D8 *d3d = D3D();
    D3DCAPS8 caps;
    ASSERT_EQ(D3D_OK, d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(2u, caps.MaxTextureBlendStages);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
    EXPECT_EQ(1.0f, caps.MaxPointSize);
    EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE,
                                                          D3DFMT_DXT1));
    // A 16-bit target takes only 16-bit depth on this card.
    EXPECT_EQ(D3DERR_NOTAVAILABLE,
              d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D24S8));
    EXPECT_EQ(D3D_OK, d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16));

    // No hardware vertex processing on this adapter.
    EXPECT_EQ(D3DERR_INVALIDCALL, CreateDevice(Windowed(D3DFMT_D16), D3DCREATE_HARDWARE_VERTEXPROCESSING));
    ASSERT_EQ(D3D_OK, CreateDevice(Windowed(D3DFMT_D16), D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    IDirect3DTexture8 *texture = nullptr;
    // Each of these four calls departs in one respect from the 64 by 64 R5G6B5 texture that
    // succeeds below. 64 by 32 is a power of two each way but not square, 48 by 48 is square but
    // not a power of two, 512 by 512 is over the size limit, and P8 is a format the card lacks.
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreateTexture(64, 32, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreateTexture(48, 48, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreateTexture(512, 512, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture));
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreateTexture(64, 64, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &texture));
    // Four refused creations have gone by, and none may have written to the output pointer.
    EXPECT_EQ(nullptr, texture);
    IDirect3DCubeTexture8 *cube = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreateCubeTexture(64, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &cube));
    DWORD handle = 0;
    // A complete one-instruction program: version token, a move from input register 0 to temporary
    // register 0, end token. ResetKeepsManagedResourcesAndShaderHandlesAndClearsState creates the
    // same program with success on its device, so the refusal here comes from the profile and not
    // from the tokens.
    static const DWORD kProgram[] = {D3DPS_VERSION(1, 0), D3DSIO_MOV, D3D8PsDst(D3DSPR_TEMP, 0),
                                     D3D8PsSrc(D3DSPR_INPUT, 0), D3DPS_END()};
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->CreatePixelShader(kProgram, &handle));
    ASSERT_EQ(D3D_OK, m_Device->CreateTexture(64, 64, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture));
    // Zero levels in the creation call asks for the full chain. From 64 that is 64, 32, 16, 8, 4,
    // 2 and 1, so seven levels.
    EXPECT_EQ(7u, texture->GetLevelCount());
    texture->Release();
}

TEST_F(D3D8Test, NonPowerOfTwoTexturesOnlyWithoutMipLevelsOnTheFullProfile) {
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, Device()->CreateTexture(640, 448, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                              &texture));
    texture->Release();
    // Zero levels means a chain down to 1 by 1, which needs power-of-two sides. The call above
    // shows that 640 by 448 is accepted when one level is asked for.
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->CreateTexture(640, 448, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture));
    // Render targets live in the default pool only.
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                          D3DPOOL_MANAGED, &texture));
}

TEST_F(D3D8Test, FullScreenNeedsAListedMode) {
    D3DPRESENT_PARAMETERS p = Windowed();
    p.Windowed = FALSE;
    p.SwapEffect = D3DSWAPEFFECT_FLIP;
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    p.BackBufferFormat = D3DFMT_R5G6B5;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    p.FullScreen_RefreshRateInHz = 75;
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D_OK, CreateDevice(p));
    D3DDISPLAYMODE mode;
    ASSERT_EQ(D3D_OK, m_Device->GetDisplayMode(&mode));
    EXPECT_EQ(800u, mode.Width);
    EXPECT_EQ(75u, mode.RefreshRate);
    // The loop below expects m_Device to be null after each refused creation, so the device that
    // was just made has to go first.
    ReleaseDevice();

    struct Case {
        const char *what;
        UINT width, height, rate;
        D3DFORMAT format;
        DWORD interval;
    } cases[] = {
        {"unlisted size", 800, 601, 0, D3DFMT_R5G6B5, 0},
        {"unlisted rate", 800, 600, 100, D3DFMT_R5G6B5, 0},
        {"unlisted format", 800, 600, 0, D3DFMT_A8R8G8B8, 0},
        {"interval the card lacks", 800, 600, 0, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_FOUR},
    };
    // p keeps the full-screen flag, swap effect and depth format set above. A rate of 0 and an
    // interval of 0 ask for the defaults, so each row differs from an acceptable 800 by 600 R5G6B5
    // request in a single field.
    for (const Case &c : cases) {
        p.BackBufferWidth = c.width;
        p.BackBufferHeight = c.height;
        p.FullScreen_RefreshRateInHz = c.rate;
        p.BackBufferFormat = c.format;
        p.FullScreen_PresentationInterval = c.interval;
        EXPECT_EQ(D3DERR_INVALIDCALL, CreateDevice(p)) << c.what;
        EXPECT_EQ(nullptr, m_Device) << c.what;
    }
}

TEST_F(D3D8Test, WindowedBackBufferMustMatchTheDesktop) {
    D3DPRESENT_PARAMETERS p = Windowed();
    p.BackBufferFormat = D3DFMT_R5G6B5;
    EXPECT_EQ(D3DERR_INVALIDCALL, CreateDevice(p));
    p = Windowed();
    // p was rebuilt on the line before, so the format is right again and the interval is the one
    // thing wrong: a windowed device has to leave it at the default.
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    EXPECT_EQ(D3DERR_INVALIDCALL, CreateDevice(p));
    p = Windowed();
    p.hDeviceWindow = nullptr;
    ASSERT_EQ(D3D_OK, CreateDevice(p)) << "the focus window serves";
    EXPECT_EQ(m_Window, m_Parameters.hDeviceWindow);
}

TEST_F(D3D8Test, DesktopFormatChangeMakesResetFailUntilTheFormatFollows) {
    Device();
    // The desktop changes under a living device, as when the user switches colour depth.
    // m_Parameters still names the old format, so the first Reset asks for a back buffer that no
    // longer matches.
    D3D8TestAdapter0().desktop.Format = D3DFMT_R5G6B5;
    D3DPRESENT_PARAMETERS p = m_Parameters;
    EXPECT_EQ(D3DERR_INVALIDCALL, m_Device->Reset(&p));
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(D3D_OK, D3D()->GetAdapterDisplayMode(0, &desktop));
    // Asking the adapter for the present format and copying it into the parameters is the whole
    // recovery. The same device then resets, with no need to create it anew.
    p.BackBufferFormat = desktop.Format;
    EXPECT_EQ(D3D_OK, m_Device->Reset(&p));
    IDirect3DSurface8 *target = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target));
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    EXPECT_EQ(D3DFMT_R5G6B5, desc.Format);
    target->Release();
}

TEST_F(D3D8Test, ResetTakesTheWindowsNewClientSize) {
    Device();
    Win32WindowSetClientSize(m_Window, 800, 500);
    D3DPRESENT_PARAMETERS p = m_Parameters;
    // A zero size tells Reset to measure the window. Left at the old values, the parameters would
    // ask for the old size again. Reset writes the measured 800 by 500 back into p.
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    ASSERT_EQ(D3D_OK, m_Device->Reset(&p));
    EXPECT_EQ(800u, p.BackBufferWidth);
    EXPECT_EQ(500u, p.BackBufferHeight);
    IDirect3DSurface8 *depth = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->GetDepthStencilSurface(&depth));
    D3DSURFACE_DESC desc;
    depth->GetDesc(&desc);
    // The automatic depth surface must be rebuilt along with the back buffer, since a depth
    // surface smaller than its render target cannot be used with it.
    EXPECT_EQ(800u, desc.Width);
    EXPECT_EQ(D3DFMT_D24S8, desc.Format);
    depth->Release();
}

// Every kind of default-pool object blocks Reset until it is released; the other pools do not.
TEST_F(D3D8Test, ResetIsRefusedWhileADefaultPoolObjectLives) {
    IDirect3DDevice8 *d = Device();
    struct Case {
        const char *what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer. Each returns an object with one reference, which the loop must release.
        IUnknown *(*make)(IDirect3DDevice8 *, HWND);
        bool blocks;
    } cases[] = {
        {"render-target texture",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DTexture8 *t = nullptr;
             d->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t);
             return t;
         },
         true},
        {"depth surface",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DSurface8 *s = nullptr;
             d->CreateDepthStencilSurface(128, 128, D3DFMT_D16, D3DMULTISAMPLE_NONE, &s);
             return s;
         },
         true},
        {"dynamic vertex buffer",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DVertexBuffer8 *b = nullptr;
             d->CreateVertexBuffer(4096, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &b);
             return b;
         },
         true},
        {"dynamic index buffer",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DIndexBuffer8 *b = nullptr;
             d->CreateIndexBuffer(131070, 0x208, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b);
             return b;
         },
         true},
        {"extra swap chain",
         [](IDirect3DDevice8 *d, HWND w) -> IUnknown * {
             // Width and height stay zero, so the chain takes the client size of window w.
             D3DPRESENT_PARAMETERS p = {};
             p.Windowed = TRUE;
             p.SwapEffect = D3DSWAPEFFECT_COPY;
             p.BackBufferFormat = D3DFMT_X8R8G8B8;
             p.hDeviceWindow = w;
             IDirect3DSwapChain8 *c = nullptr;
             d->CreateAdditionalSwapChain(&p, &c);
             return c;
         },
         true},
        {"held back buffer",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DSurface8 *s = nullptr;
             // The device owns this surface, and here no new object is made. The reference that
             // the caller holds is what blocks Reset.
             d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s);
             return s;
         },
         true},
        {"managed texture",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DTexture8 *t = nullptr;
             d->CreateTexture(64, 64, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t);
             return t;
         },
         false},
        {"system-memory vertex buffer",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DVertexBuffer8 *b = nullptr;
             // Same size and usage as the dynamic vertex buffer above; the pool alone differs.
             // This row shows that the pool decides, not the dynamic flag.
             d->CreateVertexBuffer(4096, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_SYSTEMMEM, &b);
             return b;
         },
         false},
        {"image surface",
         [](IDirect3DDevice8 *d, HWND) -> IUnknown * {
             IDirect3DSurface8 *s = nullptr;
             d->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &s);
             return s;
         },
         false},
    };
    for (const Case &c : cases) {
        IUnknown *object = c.make(d, m_Window);
        // The lambdas ignore the result code of the creation, so a null pointer is the one sign
        // that it failed.
        ASSERT_NE(nullptr, object) << c.what;
        // Reset can write to the structure it is given, so every attempt starts from a fresh copy
        // and m_Parameters stays as it was for the later rows.
        D3DPRESENT_PARAMETERS p = m_Parameters;
        EXPECT_EQ(c.blocks ? D3DERR_INVALIDCALL : D3D_OK, d->Reset(&p)) << c.what;
        object->Release();
        p = m_Parameters;
        // This second Reset proves that the released object was the obstacle, and it leaves a
        // working device for the next row.
        EXPECT_EQ(D3D_OK, d->Reset(&p)) << c.what << " released";
    }
}

TEST_F(D3D8Test, ABoundTextureReleasedByTheCallerStillBlocksResetUntilUnbound) {
    IDirect3DDevice8 *d = Device();
    IDirect3DTexture8 *target = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target));
    ASSERT_EQ(D3D_OK, d->SetTexture(0, target));
    // The count returned covers the caller's references and not the binding, so it reaches 0 while
    // the texture lives on in stage 0.
    EXPECT_EQ(0u, target->Release());
    EXPECT_EQ(1, D3D8TestLiveResources(d, D3DPOOL_DEFAULT)) << "kept alive by the binding";
    D3DPRESENT_PARAMETERS p = m_Parameters;
    EXPECT_EQ(D3DERR_INVALIDCALL, d->Reset(&p));
    // Unbinding removes the last hold and destroys the texture, so target must not be used from
    // here on.
    ASSERT_EQ(D3D_OK, d->SetTexture(0, nullptr));
    EXPECT_EQ(0, D3D8TestLiveResources(d, D3DPOOL_DEFAULT));
    EXPECT_EQ(D3D_OK, d->Reset(&p));
}

TEST_F(D3D8Test, ResetKeepsManagedResourcesAndShaderHandlesAndClearsState) {
    IDirect3DDevice8 *d = Device();
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // A mark in the sixth pixel of the first row. It is read back after Reset to prove that the
    // contents survived, not just the object.
    static_cast<DWORD *>(locked.pBits)[5] = 0x12345678;
    texture->UnlockRect(0);
    static const DWORD kProgram[] = {D3DPS_VERSION(1, 0), D3DSIO_MOV, D3D8PsDst(D3DSPR_TEMP, 0),
                                     D3D8PsSrc(D3DSPR_INPUT, 0), D3DPS_END()};
    DWORD shader = 0;
    ASSERT_EQ(D3D_OK, d->CreatePixelShader(kProgram, &shader));
    // Lighting is on by default, so it is switched off here to make the return to the default
    // visible after Reset.
    ASSERT_EQ(D3D_OK, d->SetRenderState(D3DRS_LIGHTING, FALSE));
    ASSERT_EQ(D3D_OK, d->SetTexture(2, texture));

    D3DPRESENT_PARAMETERS p = m_Parameters;
    ASSERT_EQ(D3D_OK, d->Reset(&p)) << "bound managed textures do not block Reset";
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0x12345678u, static_cast<DWORD *>(locked.pBits)[5]);
    texture->UnlockRect(0);
    EXPECT_EQ(D3D_OK, d->SetPixelShader(shader)) << "shader handles survive Reset";
    DWORD value = 0;
    d->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ((DWORD)TRUE, value) << "states go back to their defaults";
    IDirect3DBaseTexture8 *bound = nullptr;
    ASSERT_EQ(D3D_OK, d->GetTexture(2, &bound));
    EXPECT_EQ(nullptr, bound) << "Reset unbinds every stage";
    // Reset dropped the binding at stage 2, so this release gives up the last hold of any kind.
    EXPECT_EQ(0u, texture->Release());
}

TEST_F(D3D8Test, LostDeviceAnswersLostThenNotResetThenRecovers) {
    IDirect3DDevice8 *d = Device();
    EXPECT_EQ(D3D_OK, d->Present(nullptr, nullptr, nullptr, nullptr));
    D3D8TestLoseDeviceOnNextPresent();
    EXPECT_EQ(D3DERR_DEVICELOST, d->Present(nullptr, nullptr, nullptr, nullptr));
    // One DEVICELOST answer is given and then the state moves on: the next call, two lines down,
    // already answers DEVICENOTRESET. Asking is what advances it, so the order and number of these
    // calls matter.
    EXPECT_EQ(D3DERR_DEVICELOST, d->TestCooperativeLevel());
    D3DPRESENT_PARAMETERS p = m_Parameters;
    EXPECT_EQ(D3DERR_DEVICENOTRESET, d->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, d->Present(nullptr, nullptr, nullptr, nullptr)) << "no frames until the reset";
    EXPECT_EQ(D3D_OK, d->Reset(&p));
    EXPECT_EQ(D3D_OK, d->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, d->Present(nullptr, nullptr, nullptr, nullptr));
    // The first and the last Present count; the two refused ones do not. The count also carries
    // over the Reset.
    EXPECT_EQ(2, D3D8TestPresentCount(d));
}

TEST_F(D3D8Test, ResetFailsWhileTheDeviceStillAnswersLost) {
    IDirect3DDevice8 *d = Device();
    // The 2 is the number of DEVICELOST answers TestCooperativeLevel will give. The refused Reset
    // uses up none of them: two more follow below before DEVICENOTRESET appears.
    D3D8TestLoseDevice(d, 2);
    D3DPRESENT_PARAMETERS p = m_Parameters;
    EXPECT_EQ(D3DERR_DEVICELOST, d->Reset(&p));
    EXPECT_EQ(D3DERR_DEVICELOST, d->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, d->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICENOTRESET, d->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, d->Reset(&p));
}

// A loss with no DEVICELOST answers: the user is back before the game looks, so the device can be
// reset at once (and until then presents nothing).
TEST_F(D3D8Test, LossWithoutLostAnswersCanBeResetAtOnce) {
    IDirect3DDevice8 *d = Device();
    D3D8TestLoseDevice(d, 0);
    EXPECT_EQ(D3DERR_DEVICENOTRESET, d->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, d->Present(nullptr, nullptr, nullptr, nullptr));
    D3DPRESENT_PARAMETERS p = m_Parameters;
    EXPECT_EQ(D3D_OK, d->Reset(&p));
    EXPECT_EQ(D3D_OK, d->TestCooperativeLevel());

    // LoseDevice above takes effect at once, while this form waits for the next Present, which
    // then reports the loss itself. With 0 lost answers, the first question after it already gets
    // DEVICENOTRESET.
    D3D8TestLoseDeviceOnNextPresent(0);
    EXPECT_EQ(D3DERR_DEVICELOST, d->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, d->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, d->Reset(&p));
    EXPECT_EQ(D3D_OK, d->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(D3D8Test, InjectedFailuresFireInTurn) {
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_OBJECT, E_FAIL);
    EXPECT_EQ(nullptr, Direct3DCreate8(D3D_SDK_VERSION));
    EXPECT_EQ(nullptr, Direct3DCreate8(219)) << "another SDK version";

    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_DEVICE, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(D3DERR_NOTAVAILABLE, CreateDevice(Windowed()));
    EXPECT_EQ(nullptr, m_Device);
    // The armed creation failure was used up by the attempt above, so this creation succeeds.
    IDirect3DDevice8 *d = Device();

    // The second creation fails: skip one, fail one.
    D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY, 1, 1);
    IDirect3DTexture8 *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_EQ(D3D_OK, d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &a));
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
              d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &b));
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(D3D_OK, d->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &c));
    // Nothing is left armed: a used the skip, b took the failure and c went through untouched.
    EXPECT_EQ(0, D3D8TestPendingFailures(D3D8TEST_FAIL_CREATE_RESOURCE));
    a->Release();
    c->Release();

    // Armed before the buffer exists. Failures are kept by kind, so creating the buffer does not
    // use up the one meant for Lock.
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL);
    IDirect3DVertexBuffer8 *vb = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb));
    BYTE *data = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Lock(0, 0, &data, 0));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(D3DERR_INVALIDCALL, vb->Unlock()) << "a failed lock holds nothing";
    EXPECT_EQ(D3D_OK, vb->Lock(0, 0, &data, 0));
    vb->Unlock();
    vb->Release();

    D3D8TestFailNext(D3D8TEST_FAIL_RESET, D3DERR_INVALIDCALL);
    D3DPRESENT_PARAMETERS p = m_Parameters;
    EXPECT_EQ(D3DERR_INVALIDCALL, d->Reset(&p));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, d->TestCooperativeLevel()) << "a failed reset leaves the device to reset";
    // The failure was good for one call, so the same parameters now succeed and bring the device
    // back to work.
    EXPECT_EQ(D3D_OK, d->Reset(&p));
    EXPECT_EQ(D3D_OK, d->TestCooperativeLevel());
}

TEST_F(D3D8Test, DeviceOwnedSurfacesLiveWhateverTheirCount) {
    IDirect3DDevice8 *d = Device();
    IDirect3DSurface8 *target = nullptr, *depth = nullptr;
    ASSERT_EQ(D3D_OK, d->GetRenderTarget(&target));
    ASSERT_EQ(D3D_OK, d->GetDepthStencilSurface(&depth));
    // Each getter added one reference to a count that started at 0, so one release returns it to
    // 0. The device keeps the surfaces regardless, which is why target can still be compared
    // below.
    EXPECT_EQ(0u, target->Release());
    EXPECT_EQ(0u, depth->Release());
    // Still the same, usable objects.
    IDirect3DSurface8 *again = nullptr;
    ASSERT_EQ(D3D_OK, d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &again));
    EXPECT_EQ(target, again);
    D3DSURFACE_DESC desc;
    EXPECT_EQ(D3D_OK, again->GetDesc(&desc));
    // GetBackBuffer raised the count from 0 to 1, so AddRef gives 2 and the releases go 1, 0. One
    // more stays at 0 and does not wrap around.
    EXPECT_EQ(2u, again->AddRef());
    EXPECT_EQ(1u, again->Release());
    EXPECT_EQ(0u, again->Release());
    EXPECT_EQ(0u, again->Release()) << "a release without a reference is refused";
}

TEST_F(D3D8Test, TextureLevelsShareTheirTexturesCount) {
    IDirect3DDevice8 *d = Device();
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    IDirect3DSurface8 *level = nullptr;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(2, &level));
    // The texture and its level share one count: 1 from creation plus 1 from GetSurfaceLevel makes
    // 2, and this release leaves 1.
    EXPECT_EQ(1u, texture->Release()) << "the level holds its texture";
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, level->GetDesc(&desc));
    // Each level halves the one before, so level 2 of a 64-pixel texture is 64 / 4 = 16 wide.
    EXPECT_EQ(16u, desc.Width);
    // Releasing the level drops the shared count to 0 and frees the whole texture, so neither
    // pointer may be used afterwards.
    EXPECT_EQ(0u, level->Release());
    EXPECT_EQ(0, D3D8TestLiveResources(d, D3DPOOL_MANAGED));
}

TEST_F(D3D8Test, ReleasingTheDeviceLastFreesWhatItStillBinds) {
    IDirect3DDevice8 *d = Device();
    IDirect3DVertexBuffer8 *vb = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateVertexBuffer(240, D3DUSAGE_WRITEONLY, 0x52, D3DPOOL_MANAGED, &vb));
    ASSERT_EQ(D3D_OK, d->SetStreamSource(0, vb, 24));
    // The caller's last reference goes, but stream 0 still holds the buffer. Releasing the device
    // has to free it.
    EXPECT_EQ(0u, vb->Release());
    // The fixture's TearDown releases the device and checks that nothing is left.
}

TEST_F(D3D8Test, ScenesDoNotNest) {
    IDirect3DDevice8 *d = Device();
    EXPECT_EQ(D3DERR_INVALIDCALL, d->EndScene());
    EXPECT_EQ(D3D_OK, d->BeginScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, d->BeginScene());
    // The refused second BeginScene left the open scene as it was, so one EndScene closes it.
    EXPECT_EQ(D3D_OK, d->EndScene());
}

TEST_F(D3D8Test, ExtraSwapChainPresentsAndItsBackBufferKeepsItAlive) {
    IDirect3DDevice8 *d = Device();
    HWND second = Win32WindowCreateVirtual(320, 200, WS_OVERLAPPEDWINDOW, 0);
    D3DPRESENT_PARAMETERS p = m_Parameters;
    p.hDeviceWindow = second;
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    p.EnableAutoDepthStencil = FALSE;
    IDirect3DSwapChain8 *chain = nullptr;
    ASSERT_EQ(D3D_OK, d->CreateAdditionalSwapChain(&p, &chain));
    IDirect3DSurface8 *back = nullptr;
    ASSERT_EQ(D3D_OK, chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back));
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(320u, desc.Width);
    EXPECT_EQ(200u, desc.Height);
    EXPECT_EQ(D3D_OK, chain->Present(nullptr, nullptr, nullptr, nullptr));
    // The chain had its creation reference plus one from the back buffer held in back. Releasing
    // the first leaves 1.
    EXPECT_EQ(1u, chain->Release()) << "its back buffer holds it";
    EXPECT_EQ(D3D_OK, d->SetRenderTarget(back, nullptr));
    // No caller reference to the chain or its buffer remains after this; being the current render
    // target is all that keeps them alive.
    EXPECT_EQ(0u, back->Release());
    EXPECT_EQ(1, D3D8TestLiveResources(d, D3DPOOL_DEFAULT)) << "still the render target";
    IDirect3DSurface8 *main = nullptr;
    ASSERT_EQ(D3D_OK, d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &main));
    IDirect3DSurface8 *depth = nullptr;
    EXPECT_EQ(D3DERR_NOTFOUND, d->GetDepthStencilSurface(&depth)) << "SetRenderTarget took the depth surface away";
    EXPECT_EQ(nullptr, depth);
    // Switching back to the main buffer drops the last hold on the extra chain and frees it, as
    // the count of 0 below shows. The window is destroyed after that, so the chain does not
    // outlive it.
    EXPECT_EQ(D3D_OK, d->SetRenderTarget(main, nullptr));
    main->Release();
    EXPECT_EQ(0, D3D8TestLiveResources(d, D3DPOOL_DEFAULT));
    Win32WindowDestroy(second);
}
