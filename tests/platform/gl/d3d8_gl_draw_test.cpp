// Drawing through OpenGL: clears, shading, the texture stages, alpha test
// and blending, depth and stencil, culling, viewports, lighting and fog.
// Expected values are worked out by hand beside each check (8-bit channels,
// pixel (x, y) sampled at its centre, Direct3D's pixel centres on integers).
#include "d3d8_gl_fixture.h"

TEST_F(D3D8GLTest, ClearFillsTheTargetAndClippedRectangles) {
    SceneClear(m_Device);
    const Rgb background = {32, 64, 96}, middle = {192, 128, 32}, green = {0, 255, 0};
    const struct {
        int x, y;
        Rgb want;
    } kCases[] = {
        {0, 0, green},       {3, 3, green},       {4, 4, background}, {7, 7, background},  {8, 8, middle},
        {23, 23, middle},    {24, 24, background}, {27, 27, background}, {28, 28, green}, {31, 31, green},
        {31, 0, background},
    };
    for (const auto &c : kCases) {
        EXPECT_TRUE(PixelNear(c.x, c.y, c.want, 0));
    }
}

TEST_F(D3D8GLTest, GouraudTriangleInterpolatesAndFlatTakesTheFirstVertex) {
    // Red at the top-left corner, green at the top-right, blue at the bottom-left: at pixel (x, y)
    // green weighs (x + 0.5) / 32, blue (y + 0.5) / 32 and red the rest.
    SceneGouraudTriangle(m_Device);
    EXPECT_TRUE(PixelNear(4, 4, {183, 36, 36}));
    EXPECT_TRUE(PixelNear(20, 6, {40, 163, 52}));
    EXPECT_TRUE(PixelNear(25, 25, {0, 0, 0}, 0)); // outside the triangle
    SceneFlatTriangle(m_Device);
    EXPECT_TRUE(PixelNear(4, 4, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(20, 6, {255, 0, 0}, 0));
}

TEST_F(D3D8GLTest, TextureStageOperations) {
    // Texels: top-left (128, 64, 192), bottom-right (64, 128, 32) with alpha 128; diffuse (128, 128, 64).
    const struct {
        D3DTEXTUREOP op;
        Rgb topLeft, bottomRight;
    } kCases[] = {
        {D3DTOP_SELECTARG1, {128, 64, 192}, {64, 128, 32}},
        {D3DTOP_SELECTARG2, {128, 128, 64}, {128, 128, 64}},
        {D3DTOP_MODULATE, {64, 32, 48}, {32, 64, 8}},
        {D3DTOP_MODULATE2X, {129, 64, 96}, {64, 129, 16}},
        {D3DTOP_ADD, {255, 192, 255}, {192, 255, 96}},
        // x a + y (1 - a), a the texel's alpha: 1 at the top left, 128 / 255 at the bottom right.
        {D3DTOP_BLENDTEXTUREALPHA, {128, 64, 192}, {96, 128, 48}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.op);
        SceneTextureOperation(m_Device, c.op);
        EXPECT_TRUE(PixelNear(8, 8, c.topLeft));
        EXPECT_TRUE(PixelNear(24, 24, c.bottomRight));
    }
    // MODULATE2X saturates: white texel x 2 x (128, 128, 64).
    SceneTextureOperation(m_Device, D3DTOP_MODULATE2X);
    EXPECT_TRUE(PixelNear(24, 8, {255, 255, 128}));
}

TEST_F(D3D8GLTest, StageChainWithModifiersFactorAndMultiplyAdd) {
    BeginFrame();
    // Stage 0: 1 - diffuse = (127, 127, 191). Stage 1: current + factor x diffuse alpha (1).
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
    m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(0, 16, 32, 48));
    DrawScreenQuad(m_Device, 0, 0, 32, 32, D3DCOLOR_ARGB(255, 128, 128, 64));
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(16, 16, {143, 159, 239}));
    // A disabled stage 1 ends the chain before it.
    m_Device->BeginScene();
    m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, D3DCOLOR_ARGB(255, 128, 128, 64));
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(16, 16, {127, 127, 191}));
}

TEST_F(D3D8GLTest, TwoComponentTextureTransformTakesItsTranslationFromTheThirdRow) {
    // A 1 x 2 texture, red above green. With v' = 0.5 v + 0.5 every pixel samples the green row;
    // an expansion to (u, v, 0, 1) would read the fourth row and show red.
    BeginFrame();
    const D3DCOLOR texels[2] = {0xFFFF0000, 0xFF00FF00};
    IDirect3DTexture8 *t = MakeTexture(m_Device, 1, 2, D3DFMT_A8R8G8B8, texels, 4);
    m_Device->SetTexture(0, t);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DMATRIX m = {{{1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1}}};
    m_Device->SetTransform(D3DTS_TEXTURE0, &m);
    // Texture transforms apply to vertices that go through the transforms: a clip-space quad here.
    LitVertex v[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 1, 0},
                      {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    m_Device->SetVertexShader(kLitFvf);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(16, 2, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(16, 29, {0, 255, 0}, 0));
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3D8GLTest, AlphaTestDiscardsBelowTheReference) {
    // Left texel alpha 0x40, right 0xC0, reference 0x80 with GREATER: the left half keeps the blue clear.
    SceneAlphaTest(m_Device);
    EXPECT_TRUE(PixelNear(8, 16, {0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(24, 16, {0, 255, 0}, 0));
}

TEST_F(D3D8GLTest, AlphaBlendingWithBothFactorPairs) {
    // Source (255, 128, 0) with alpha 128 over (40, 80, 200).
    SceneAlphaBlend(m_Device, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EXPECT_TRUE(PixelNear(16, 16, {148, 104, 100})); // s a + d (1 - a), a = 128 / 255
    SceneAlphaBlend(m_Device, D3DBLEND_ONE, D3DBLEND_ONE);
    EXPECT_TRUE(PixelNear(16, 16, {255, 208, 200})); // s + d, saturated
}

TEST_F(D3D8GLTest, DepthTestAndDepthWrite) {
    SceneDepthTest(m_Device);
    EXPECT_TRUE(PixelNear(8, 8, {0, 0, 255}, 0));     // blue in front
    EXPECT_TRUE(PixelNear(24, 8, {0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(8, 24, {255, 0, 0}, 0));    // green was behind red
    EXPECT_TRUE(PixelNear(24, 24, {255, 255, 0}, 0)); // white wrote no depth, so yellow passed
}

TEST_F(D3D8GLTest, StencilMasksASecondDrawAndColorWritesCanBeOff) {
    SetBaselineState(m_Device);
    m_Device->BeginScene();
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    m_Device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    m_Device->SetRenderState(D3DRS_STENCILREF, 1);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawScreenQuad(m_Device, 0, 0, 16, 32, 0xFFFFFFFF); // marks the left half only
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFF0000, 0.4f);
    m_Device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(8, 16, {255, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(24, 16, {0, 0, 0}, 0));
}

TEST_F(D3D8GLTest, CullModesFollowDirect3DWinding) {
    // DrawScreenQuad runs clockwise on the screen: CCW culling (the default) keeps it, CW removes it.
    const struct {
        D3DCULL cull;
        Rgb want;
    } kCases[] = {{D3DCULL_CCW, {255, 255, 255}}, {D3DCULL_CW, {0, 0, 0}}, {D3DCULL_NONE, {255, 255, 255}}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.cull);
        BeginFrame();
        m_Device->SetRenderState(D3DRS_CULLMODE, c.cull);
        DrawScreenQuad(m_Device, 0, 0, 32, 32, 0xFFFFFFFF);
        m_Device->EndScene();
        EXPECT_TRUE(PixelNear(16, 16, c.want, 0));
    }
}

TEST_F(D3D8GLTest, ViewportPlacesTransformedGeometry) {
    // The plane spans the middle half of the view: in the top-right 16 x 16 viewport, x 20-28, y 4-12.
    BeginFrame();
    D3DVIEWPORT8 viewport = {16, 0, 16, 16, 0.0f, 1.0f};
    m_Device->SetViewport(&viewport);
    D3DMATRIX p = PerspectiveProjection();
    m_Device->SetTransform(D3DTS_PROJECTION, &p);
    ColorVertex v[4] = {{-1, 1, 2, 0xFF00FF00}, {1, 1, 2, 0xFF00FF00}, {-1, -1, 2, 0xFF00FF00}, {1, -1, 2, 0xFF00FF00}};
    m_Device->SetVertexShader(kColorFvf);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
    m_Device->EndScene();
    EXPECT_TRUE(PixelNear(24, 8, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(21, 5, {0, 255, 0}, 0));
    EXPECT_TRUE(PixelNear(18, 8, {0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(8, 8, {0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(24, 24, {0, 0, 0}, 0));
}

TEST_F(D3D8GLTest, DirectionalLightWithAmbient) {
    // Ambient 32 + material diffuse (1, 0.5, 0.25) x light 0.8 x N.L 0.5 (60 degrees).
    SceneDirectionalLight(m_Device);
    EXPECT_TRUE(PixelNear(16, 16, {134, 83, 58}));
    EXPECT_TRUE(PixelNear(2, 2, {0, 0, 0}, 0));
}

TEST_F(D3D8GLTest, PointLightWithAttenuationAndRange) {
    // Every corner is sqrt(6) from the light: N.L = 2 / sqrt(6) = 0.8165, attenuation
    // 1 / (1 + 0.5 sqrt(6)) = 0.4495, so 0.3670 x (1, 0.5, 0.25); the second light is out of range.
    ScenePointLight(m_Device);
    EXPECT_TRUE(PixelNear(16, 16, {94, 47, 23}));
    EXPECT_TRUE(PixelNear(10, 22, {94, 47, 23}));
}

TEST_F(D3D8GLTest, LightingUsesVertexColorsAsMaterialSources) {
    // Diffuse from the vertex colour (COLOR1), lit head-on by a white light: the colour comes through.
    SetBaselineState(m_Device);
    D3DMATRIX p = PerspectiveProjection();
    m_Device->SetTransform(D3DTS_PROJECTION, &p);
    m_Device->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL8 m = {};
    m.Diffuse = {1, 1, 1, 1};
    m_Device->SetMaterial(&m);
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {0, 0, 1};
    m_Device->SetLight(0, &l);
    m_Device->LightEnable(0, TRUE);
    struct Vertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR c;
    } v[4] = {{-1, 1, 2, 0, 0, -1, 0xFF4080C0}, {1, 1, 2, 0, 0, -1, 0xFF4080C0},
              {-1, -1, 2, 0, 0, -1, 0xFF4080C0}, {1, -1, 2, 0, 0, -1, 0xFF4080C0}};
    m_Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    m_Device->BeginScene();
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    // With the material as the source the vertex colour is ignored.
    m_Device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    m.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    m_Device->SetMaterial(&m);
    D3DVIEWPORT8 right = {16, 0, 16, 32, 0.0f, 1.0f};
    m_Device->SetViewport(&right);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
    m_Device->EndScene();
    m_Device->LightEnable(0, FALSE);
    EXPECT_TRUE(PixelNear(12, 16, {64, 128, 192}));
    EXPECT_TRUE(PixelNear(24, 16, {128, 128, 128}));
}

TEST_F(D3D8GLTest, FogPerVertexAndPerPixel) {
    // White at depth 2 fogged towards blue: linear (3 - 2) / (3 - 1) = 0.5, exp e^-0.8 = 0.449,
    // exp2 e^-0.64 = 0.527 of white stays.
    const struct {
        D3DFOGMODE mode;
        bool table;
        Rgb want;
    } kCases[] = {
        {D3DFOG_LINEAR, false, {128, 128, 255}}, {D3DFOG_EXP, false, {115, 115, 255}},
        {D3DFOG_EXP2, false, {134, 134, 255}},   {D3DFOG_LINEAR, true, {128, 128, 255}},
        {D3DFOG_EXP, true, {115, 115, 255}},     {D3DFOG_EXP2, true, {134, 134, 255}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.table ? " table" : " vertex"));
        SceneFog(m_Device, c.mode, c.table);
        EXPECT_TRUE(PixelNear(16, 16, c.want));
    }
}

TEST_F(D3D8GLTest, RedundantStateSetsChangeNothing) {
    // The same frame twice, the second time with every state set again to its value: same pixels.
    SceneDirectionalLight(m_Device);
    D3DCOLOR first = Pixel(16, 16);
    SetBaselineState(m_Device);
    SetBaselineState(m_Device);
    m_Device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    SceneDirectionalLight(m_Device);
    EXPECT_EQ(first, Pixel(16, 16));
}

TEST_F(D3D8GLTest, AdapterNamesTheOpenGLDriverOnceAContextExists) {
    D3DADAPTER_IDENTIFIER8 id{};
    ASSERT_EQ(D3D_OK, m_D3D->GetAdapterIdentifier(0, 0, &id));
    EXPECT_STRNE("Ostelin full 3D adapter", id.Description) << "the renderer, not the stand-in's own name";
    EXPECT_STRNE("ostelin-full.drv", id.Driver) << "the vendor";
    EXPECT_NE('\0', id.Description[0]);
    EXPECT_NE('\0', id.Driver[0]);
}

// A driven game's frames that nobody looks at leave out their draws and clears into textures: a
// texture so left keeps its last picture, every drawn frame that shows it is counted as showing
// a picture from another moment, and only a whole clear with pixels makes it its own picture again.
TEST_F(D3D8GLTest, ATextureThatMissedADrawIsCountedWhenShownUntilClearedWhole) {
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(D3D_OK, m_Device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                              &texture));
    IDirect3DSurface8 *level = nullptr, *back = nullptr, *depth = nullptr;
    texture->GetSurfaceLevel(0, &level);
    m_Device->GetRenderTarget(&back);
    m_Device->GetDepthStencilSurface(&depth);
    // The texture cleared to the colour (whole, or only its middle) and a quad drawn in its corner.
    auto paint = [&](D3DCOLOR colour, bool whole) {
        m_Device->SetRenderTarget(level, nullptr);
        SetBaselineState(m_Device);
        m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_Device->BeginScene();
        const D3DRECT middle = {4, 4, 12, 12};
        m_Device->Clear(whole ? 0 : 1, whole ? nullptr : &middle, D3DCLEAR_TARGET, colour, 1.0f, 0);
        DrawScreenQuad(m_Device, 0, 0, 2, 2, colour);
        m_Device->EndScene();
    };
    // The texture over the whole back buffer, with pixels.
    auto show = [&] {
        m_Device->SetRenderTarget(back, depth);
        BeginFrame();
        m_Device->SetTexture(0, texture);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        DrawScreenQuad(m_Device, -0.5f, -0.5f, kSceneSize - 0.5f, kSceneSize - 0.5f, 0xFFFFFFFF);
        m_Device->EndScene();
        m_Device->SetTexture(0, nullptr);
    };
    const Rgb red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255};
    const struct {
        const char *what;
        bool noPixels, noTexturePixels, whole;
        D3DCOLOR colour;
        int leftOut, stale;  // draws and clears left out by the paint, stale draws counted by the show
        Rgb shown;
    } kSteps[] = {
        {"drawn", false, false, true, 0xFFFF0000, 0, 0, red},
        {"no pixels but the texture's", true, false, true, 0xFF00FF00, 0, 0, green},
        {"left out: the last picture stays", true, true, true, 0xFF0000FF, 2, 1, green},
        {"drawn after only a part was cleared", false, false, false, 0xFF0000FF, 0, 1, blue},
        {"drawn after a whole clear", false, false, true, 0xFFFF0000, 0, 0, red},
    };
    for (const auto &step : kSteps) {
        SCOPED_TRACE(step.what);
        const int leftOut = D3D8GLTextureDrawsLeftOut(), stale = D3D8GLStaleTextureDraws();
        D3D8GLDrawNoPixels(step.noPixels ? TRUE : FALSE);
        D3D8GLDrawNoTexturePixels(step.noTexturePixels ? TRUE : FALSE);
        paint(step.colour, step.whole);
        D3D8GLDrawNoPixels(FALSE);
        D3D8GLDrawNoTexturePixels(FALSE);
        EXPECT_EQ(D3D8GLTextureDrawsLeftOut() - leftOut, step.leftOut);
        show();
        EXPECT_EQ(D3D8GLStaleTextureDraws() - stale, step.stale);
        EXPECT_TRUE(PixelNear((int)kSceneSize / 2, (int)kSceneSize / 2, step.shown));
    }
    level->Release();
    back->Release();
    if (depth) {
        depth->Release();
    }
    texture->Release();
}
