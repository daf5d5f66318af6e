// Sampling and lighting details through OpenGL: addressing modes, mip-level
// choice, DXT5's interpolated alpha (through S3TC and through the CPU
// decoder), and the spot light's cone.
#include "d3d8_gl_fixture.h"
#include "d3d8_gl_internal.h"

#include <string.h>

namespace {

const Rgb kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255};

// DXT5: alpha endpoints 255 and 0 (eight alphas), rows using alpha entries 0, 1, 2 and 7;
// a red colour block.
const BYTE kDXT5Block[16] = {255, 0, 0x00, 0x90, 0x24, 0x92, 0xF4, 0xFF, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
const int kDXT5RowAlpha[4] = {255, 0, 218, 36}; // 255, 0, (6 x 255) / 7, 255 / 7

} // namespace

TEST_F(D3D8GLTest, AddressingModesBeyondTheTexture) {
    // A red-green texture stretched over u = -1 to 2. Pixel x samples u = -1 + 3 (x + 0.5) / 32:
    // x = 2 gives -0.77, x = 24 gives 1.30, x = 29 gives 1.77.
    const struct {
        D3DTEXTUREADDRESS mode;
        Rgb at2, at24, at29;
    } kCases[] = {
        {D3DTADDRESS_WRAP, kRed, kRed, kGreen},
        {D3DTADDRESS_MIRROR, kGreen, kGreen, kRed},
        {D3DTADDRESS_CLAMP, kRed, kGreen, kGreen},
        {D3DTADDRESS_BORDER, kBlue, kBlue, kBlue},
    };
    const D3DCOLOR texels[2] = {0xFFFF0000, 0xFF00FF00};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.mode);
        BeginFrame();
        IDirect3DTexture8 *t = MakeTexture(m_Device, 2, 1, D3DFMT_A8R8G8B8, texels, 4);
        m_Device->SetTexture(0, t);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_ADDRESSU, c.mode);
        m_Device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0xFF0000FF);
        DrawScreenQuad(m_Device, -0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF, 0.5f, -1.0f, 0.0f, 2.0f, 1.0f);
        m_Device->EndScene();
        EXPECT_TRUE(PixelNear(14, 16, kRed, 0)); // inside the texture: u = 0.36
        EXPECT_TRUE(PixelNear(2, 16, c.at2, 0));
        EXPECT_TRUE(PixelNear(24, 16, c.at24, 0));
        EXPECT_TRUE(PixelNear(29, 16, c.at29, 0));
        m_Device->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST_F(D3D8GLTest, MipLevelFollowsMinificationAndTheStageLimits) {
    // A 4 x 4 texture: level 0 red, level 1 green, level 2 blue. Drawn over 4, 2 and 1 pixels it
    // is minified 1, 2 and 4 times.
    IDirect3DTexture8 *t = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateTexture(4, 4, 3, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t));
    const D3DCOLOR colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, t->LockRect(level, &locked, nullptr, 0));
        UINT edge = 4 >> level;
        for (UINT y = 0; y < edge; ++y) {
            for (UINT x = 0; x < edge; ++x) {
                reinterpret_cast<DWORD *>(static_cast<BYTE *>(locked.pBits) + y * locked.Pitch)[x] = colors[level];
            }
        }
        t->UnlockRect(level);
    }
    const struct {
        D3DTEXTUREFILTERTYPE mip;
        DWORD maxLevel;
        Rgb four, two, one;
    } kCases[] = {
        {D3DTEXF_POINT, 0, kRed, kGreen, kBlue},
        {D3DTEXF_POINT, 1, kGreen, kGreen, kBlue}, // the most detailed level allowed is 1
        {D3DTEXF_NONE, 0, kRed, kRed, kRed},       // no mip-mapping: always level 0
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(::testing::Message() << "mip filter " << c.mip << ", first level " << c.maxLevel);
        BeginFrame();
        m_Device->SetTexture(0, t);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mip);
        m_Device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, c.maxLevel);
        DrawScreenQuad(m_Device, 1.5f, 1.5f, 5.5f, 5.5f, 0xFFFFFFFF);
        DrawScreenQuad(m_Device, 9.5f, 9.5f, 11.5f, 11.5f, 0xFFFFFFFF);
        DrawScreenQuad(m_Device, 19.5f, 19.5f, 20.5f, 20.5f, 0xFFFFFFFF);
        m_Device->EndScene();
        EXPECT_TRUE(PixelNear(3, 3, c.four, 0));
        EXPECT_TRUE(PixelNear(10, 10, c.two, 0));
        EXPECT_TRUE(PixelNear(20, 20, c.one, 0));
        m_Device->SetTexture(0, nullptr);
    }
    t->Release();
}

TEST(D3D8GLDecode, DXT3AndDXT5AlphaAsTheEngineDecodesThem) {
    BYTE texels[4 * 4 * 4];
    d3d8::glb::DecodeDXT(D3DFMT_DXT5, kDXT5Block, 4, 4, texels);
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x) {
            const BYTE *p = texels + (row * 4 + x) * 4; // B, G, R, A
            EXPECT_EQ(248, p[2]) << "row " << row;
            EXPECT_EQ(kDXT5RowAlpha[row], p[3]) << "row " << row;
        }
    }
    // DXT3: explicit 4-bit alpha n widened to 17n; row r has n = 5r; a green colour block.
    const BYTE dxt3[16] = {0x00, 0x00, 0x55, 0x55, 0xAA, 0xAA, 0xFF, 0xFF, 0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0};
    d3d8::glb::DecodeDXT(D3DFMT_DXT3, dxt3, 4, 4, texels);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(252, texels[(row * 4) * 4 + 1]);
        EXPECT_EQ(17 * 5 * row, texels[(row * 4) * 4 + 3]);
    }
    // A 2 x 2 level keeps the block's top-left texels.
    BYTE small[2 * 2 * 4];
    d3d8::glb::DecodeDXT(D3DFMT_DXT5, kDXT5Block, 2, 2, small);
    EXPECT_EQ(255, small[3]);
    EXPECT_EQ(0, small[2 * 4 + 3]);
}

TEST_F(D3D8GLTest, DXT5InterpolatedAlphaBlends) {
    // Red with the rows' alphas over black: 248 x alpha / 255.
    for (BOOL software : {FALSE, TRUE}) {
        SCOPED_TRACE(software ? "decoded on the CPU" : "S3TC where the context has it");
        D3D8GLForceSoftwareDXT(software);
        BeginFrame();
        IDirect3DTexture8 *t = nullptr;
        ASSERT_EQ(D3D_OK, m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &t));
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
        memcpy(locked.pBits, kDXT5Block, sizeof(kDXT5Block));
        t->UnlockRect(0);
        m_Device->SetTexture(0, t);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        DrawScreenQuad(m_Device, -0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF);
        m_Device->EndScene();
        for (int row = 0; row < 4; ++row) {
            EXPECT_TRUE(PixelNear(16, 8 * row + 4, {248 * kDXT5RowAlpha[row] / 255, 0, 0}, 8)) << "row " << row;
        }
        m_Device->SetTexture(0, nullptr);
        t->Release();
    }
    D3D8GLForceSoftwareDXT(FALSE);
}

TEST_F(D3D8GLTest, SpotLightConeAndFalloff) {
    // The plane's corners lie 35.26 degrees off the spot's axis (cos 0.8165), sqrt(6) away, so a
    // point light would give 0.3670 x (1, 0.5, 0.25) (see the point-light test).
    const float kDegree = 3.14159265f / 180.0f;
    const struct {
        float theta, phi;
        Rgb want;
    } kCases[] = {
        // Between the cones: ((0.8165 - cos 45) / (cos 30 - cos 45))^1 = 0.6883 of it.
        {60 * kDegree, 90 * kDegree, {64, 32, 16}},
        {100 * kDegree, 120 * kDegree, {94, 47, 23}}, // inside the inner cone: all of it
        {60 * kDegree, 60 * kDegree, {0, 0, 0}},      // outside the outer cone: none
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(::testing::Message() << "theta " << c.theta << " phi " << c.phi);
        BeginFrame();
        D3DMATRIX p = PerspectiveProjection();
        m_Device->SetTransform(D3DTS_PROJECTION, &p);
        m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
        D3DMATERIAL8 m = {};
        m.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        m_Device->SetMaterial(&m);
        D3DLIGHT8 l = {};
        l.Type = D3DLIGHT_SPOT;
        l.Diffuse = {1, 1, 1, 1};
        l.Direction = {0, 0, 1};
        l.Range = 10.0f;
        l.Attenuation0 = 1.0f;
        l.Attenuation1 = 0.5f;
        l.Falloff = 1.0f;
        l.Theta = c.theta;
        l.Phi = c.phi;
        ASSERT_EQ(D3D_OK, m_Device->SetLight(0, &l));
        m_Device->LightEnable(0, TRUE);
        LitVertex v[4] = {{-1, 1, 2, 0, 0, -1, 0, 0}, {1, 1, 2, 0, 0, -1, 1, 0}, {-1, -1, 2, 0, 0, -1, 0, 1},
                          {1, -1, 2, 0, 0, -1, 1, 1}};
        m_Device->SetVertexShader(kLitFvf);
        m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
        m_Device->EndScene();
        m_Device->LightEnable(0, FALSE);
        EXPECT_TRUE(PixelNear(16, 16, c.want));
    }
}
