// Points as the particle tanks draw them: a size carried by each vertex,
// the minimum and maximum point size holding it, and textured sprites
// scaled with distance (A = B = 0, C = 0.5). Checks keep a pixel's width
// away from every sprite edge, so either rasterisation rule at an edge passes.
#include "d3d8_gl_fixture.h"

namespace {

struct SizedVertex { // pre-transformed with a point size
    float x, y, z, rhw, size;
    D3DCOLOR color;
};
constexpr DWORD kSizedFvf = D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE;

} // namespace

TEST_F(D3D8GLTest, PerVertexPointSizesHeldBetweenMinimumAndMaximum) {
    BeginFrame();
    m_Device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    m_Device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(4.0f));
    m_Device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(10.0f));
    m_Device->SetVertexShader(kSizedFvf);
    const SizedVertex points[] = {
        {8.0f, 8.0f, 0.5f, 1.0f, 8.0f, 0xFFFF0000},   // 8 pixels: the vertex's size, not POINTSIZE
        {24.0f, 8.0f, 0.5f, 1.0f, 16.0f, 0xFF00FF00}, // held to the maximum of 10
        {8.0f, 24.0f, 0.5f, 1.0f, 0.5f, 0xFF0000FF},  // raised to the minimum of 4
    };
    m_Device->DrawPrimitiveUP(D3DPT_POINTLIST, 3, points, sizeof(SizedVertex));
    m_Device->EndScene();
    const struct {
        int x, y;
        Rgb want;
    } kCases[] = {
        {5, 8, {255, 0, 0}},  {11, 5, {255, 0, 0}}, {2, 8, {0, 0, 0}},   {8, 14, {0, 0, 0}},
        {20, 8, {0, 255, 0}}, {28, 11, {0, 255, 0}}, {17, 8, {0, 0, 0}}, {24, 14, {0, 0, 0}},
        {7, 24, {0, 0, 255}}, {9, 24, {0, 0, 255}}, {8, 23, {0, 0, 255}}, {5, 24, {0, 0, 0}}, {11, 24, {0, 0, 0}},
    };
    for (const auto &c : kCases) {
        EXPECT_TRUE(PixelNear(c.x, c.y, c.want, 0));
    }
}

TEST_F(D3D8GLTest, TexturedSpritesScaleWithDistance) {
    BeginFrame();
    const D3DCOLOR texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    IDirect3DTexture8 *texture = MakeTexture(m_Device, 2, 2, D3DFMT_A8R8G8B8, texels, 4);
    ASSERT_NE(nullptr, texture);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    const D3DMATRIX projection = PerspectiveProjection();
    m_Device->SetTransform(D3DTS_PROJECTION, &projection);
    m_Device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    m_Device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
    m_Device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(64.0f));
    m_Device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    m_Device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
    m_Device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(0.5f));
    m_Device->SetVertexShader(kColorFvf);
    // 4 units ahead: 32 x 1 x sqrt(1 / (0.5 x 4 x 4)) = 11.3 pixels wide round (16, 16);
    // 8 units ahead half that (5.7 pixels) round (4, 28).
    const ColorVertex near = {0.0f, 0.0f, 4.0f, 0xFFFFFFFF};
    const ColorVertex far = {-6.0f, -6.0f, 8.0f, 0xFFFFFFFF};
    m_Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &near, sizeof(near));
    m_Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &far, sizeof(far));
    m_Device->EndScene();
    m_Device->SetTexture(0, nullptr);
    texture->Release();
    const struct {
        int x, y;
        Rgb want;
    } kCases[] = {
        // The near sprite spans the texture from its top left.
        {12, 12, {255, 0, 0}}, {20, 12, {0, 255, 0}}, {12, 20, {0, 0, 255}}, {20, 20, {255, 255, 0}},
        {16, 9, {0, 0, 0}},    {23, 16, {0, 0, 0}},   {16, 23, {0, 0, 0}},
        // The far one is half as wide.
        {3, 27, {255, 0, 0}},  {5, 29, {255, 255, 0}}, {8, 28, {0, 0, 0}},  {4, 24, {0, 0, 0}},
    };
    for (const auto &c : kCases) {
        EXPECT_TRUE(PixelNear(c.x, c.y, c.want, 0));
    }
}
