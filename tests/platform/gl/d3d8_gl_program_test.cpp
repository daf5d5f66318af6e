// Draws that share one generated program: states a uniform carries instead of
// the program (normalising, the material sources, a light count made even, a
// 2D stage's texture matrix, a normal nothing reads, a stage's alpha selected
// or modulated). Each case draws under two
// states, each alone on a fresh frame and then one right after the other on
// the same frame; the second of a pair must give exactly the pixels it gave
// alone (its uniforms sent, nothing left from the first), both must give the
// values worked out by hand beside the case, and the second state must find
// the program of the first.
#include "d3d8_gl_fixture.h"

namespace {

struct NormalVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR color;
};

constexpr D3DCOLOR kVertexColor = D3DCOLOR_ARGB(255, 64, 128, 192);

// A quad facing the camera at depth 2 through the perspective of the lit scenes (90 degrees):
// x and y in [-1, 1] cover the middle half of the target.
void DrawFacingQuad(IDirect3DDevice8 *d, DWORD fvf, float half = 1.0f, float z = 2.0f) {
    NormalVertex v[4] = {{-half, half, z, 0, 0, -1, kVertexColor},
                         {half, half, z, 0, 0, -1, kVertexColor},
                         {-half, -half, z, 0, 0, -1, kVertexColor},
                         {half, -half, z, 0, 0, -1, kVertexColor}};
    if (fvf == (D3DFVF_XYZ | D3DFVF_DIFFUSE)) {
        struct {
            float x, y, z;
            D3DCOLOR color;
        } p[4];
        for (int i = 0; i < 4; ++i) {
            p[i] = {v[i].x, v[i].y, v[i].z, v[i].color};
        }
        d->SetVertexShader(fvf);
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, p, sizeof(p[0]));
        return;
    }
    d->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(NormalVertex));
}

void Lit(IDirect3DDevice8 *d, float materialGrey) {
    D3DMATRIX p = PerspectiveProjection();
    d->SetTransform(D3DTS_PROJECTION, &p);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL8 m = {};
    m.Diffuse = {materialGrey, materialGrey, materialGrey, 1.0f};
    d->SetMaterial(&m);
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {0, 0, 1}; // head-on
    d->SetLight(0, &l);
    d->LightEnable(0, TRUE);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
}

// Material 0.5 lit head-on by white through a world scaled by 2 (normals of length 0.5):
// renormalised 0.5 (128), as they come 0.25 (64).
void DrawScaledNormals(IDirect3DDevice8 *d, int which) {
    Lit(d, 0.5f);
    D3DMATRIX w = {{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}};
    d->SetTransform(D3DTS_WORLD, &w);
    d->SetRenderState(D3DRS_NORMALIZENORMALS, which == 0);
    DrawFacingQuad(d, 0, 0.5f, 1.0f);
}

// The diffuse material from the vertex colour (64, 128, 192) or from the material (128).
void DrawMaterialSources(IDirect3DDevice8 *d, int which) {
    Lit(d, 0.5f);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, which == 0 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    DrawFacingQuad(d, 0);
}

// White material, white light 0.5 head-on (128), then a second light adding (0.25, 0, 0): (191, 128, 128).
void DrawOneOrTwoLights(IDirect3DDevice8 *d, int which) {
    Lit(d, 1.0f);
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    l.Direction = {0, 0, 1};
    d->SetLight(0, &l);
    l.Diffuse = {0.25f, 0, 0, 1};
    d->SetLight(1, &l);
    d->LightEnable(1, which == 1);
    DrawFacingQuad(d, 0);
    d->LightEnable(1, FALSE);
}

// Unlit: the vertex colour, whether or not the vertex carries a normal.
void DrawWithAndWithoutNormal(IDirect3DDevice8 *d, int which) {
    D3DMATRIX p = PerspectiveProjection();
    d->SetTransform(D3DTS_PROJECTION, &p);
    DrawFacingQuad(d, which == 0 ? 0 : D3DFVF_XYZ | D3DFVF_DIFFUSE);
}

// A 1 x 2 texture, red above green, on a clip-space quad. With the transform v' = 0.5 v + 0.5
// every pixel samples green; with the transform off the same matrix stays set and must be ignored.
void DrawTextureTransform(IDirect3DDevice8 *d, int which) {
    const D3DCOLOR texels[2] = {0xFFFF0000, 0xFF00FF00};
    IDirect3DTexture8 *t = MakeTexture(d, 1, 2, D3DFMT_A8R8G8B8, texels, 4);
    d->SetTexture(0, t);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, which == 0 ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
    D3DMATRIX m = {{{1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 1, 0, 0, 0, 0, 1}}};
    d->SetTransform(D3DTS_TEXTURE0, &m);
    LitVertex v[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 1, 0},
                      {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    d->SetVertexShader(kLitFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
    d->SetTexture(0, nullptr);
    t->Release();
}

// White through stage 0 with texel alpha 0.5 and diffuse alpha 0.25, blended over black: the
// alpha of the texel (128), of the diffuse colour (64) or of both (32) comes through.
void DrawStageAlpha(IDirect3DDevice8 *d, D3DTEXTUREOP first, D3DTEXTUREOP second, int which) {
    const D3DCOLOR texel = D3DCOLOR_ARGB(128, 255, 255, 255);
    IDirect3DTexture8 *t = MakeTexture(d, 1, 1, D3DFMT_A8R8G8B8, &texel, 4);
    d->SetTexture(0, t);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, which == 0 ? first : second);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE); // white: the texture is read either way
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawScreenQuad(d, 0, 0, kSceneSize, kSceneSize, D3DCOLOR_ARGB(64, 255, 255, 255));
    d->SetTexture(0, nullptr);
    t->Release();
}

void DrawModulateOrSecondAlpha(IDirect3DDevice8 *d, int which) {
    DrawStageAlpha(d, D3DTOP_MODULATE, D3DTOP_SELECTARG2, which);
}

void DrawFirstOrSecondAlpha(IDirect3DDevice8 *d, int which) {
    DrawStageAlpha(d, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2, which);
}

struct SharedProgramCase {
    const char *name;
    void (*draw)(IDirect3DDevice8 *d, int which); // sets its state over the baseline and draws
    struct {
        int x, y;
        Rgb want[2]; // under state 0, under state 1
    } pixels[2];
};

const Rgb kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlack = {0, 0, 0};

const SharedProgramCase kSharedCases[] = {
    {"normalising", DrawScaledNormals, {{16, 16, {{128, 128, 128}, {64, 64, 64}}}, {2, 2, {kBlack, kBlack}}}},
    {"material sources", DrawMaterialSources, {{16, 16, {{64, 128, 192}, {128, 128, 128}}}, {2, 2, {kBlack, kBlack}}}},
    {"one light or two", DrawOneOrTwoLights, {{16, 16, {{128, 128, 128}, {191, 128, 128}}}, {9, 22, {{128, 128, 128}, {191, 128, 128}}}}},
    {"a normal nothing reads", DrawWithAndWithoutNormal,
     {{16, 16, {{64, 128, 192}, {64, 128, 192}}}, {2, 2, {kBlack, kBlack}}}},
    {"texture transform", DrawTextureTransform, {{16, 2, {kGreen, kRed}}, {16, 29, {kGreen, kGreen}}}},
    {"stage alpha modulated or the second argument's", DrawModulateOrSecondAlpha,
     {{16, 16, {{32, 32, 32}, {64, 64, 64}}}, {3, 28, {{32, 32, 32}, {64, 64, 64}}}}},
    {"stage alpha of the first argument or the second", DrawFirstOrSecondAlpha,
     {{16, 16, {{128, 128, 128}, {64, 64, 64}}}, {3, 28, {{128, 128, 128}, {64, 64, 64}}}}},
};

} // namespace

TEST_F(D3D8GLTest, StatesCarriedByUniformsShareOneProgramAndDrawAsAlone) {
    for (const SharedProgramCase &c : kSharedCases) {
        SCOPED_TRACE(c.name);
        D3DCOLOR alone[2][2];
        int programs[3];
        for (int which = 0; which < 2; ++which) {
            programs[which] = D3D8GLProgramCount();
            BeginFrame();
            c.draw(m_Device, which);
            m_Device->EndScene();
            for (int p = 0; p < 2; ++p) {
                alone[which][p] = Pixel(c.pixels[p].x, c.pixels[p].y);
                EXPECT_TRUE(Near(alone[which][p], c.pixels[p].want[which], 1)) << "state " << which << " at ("
                                                                               << c.pixels[p].x << ", " << c.pixels[p].y << ")";
            }
        }
        programs[2] = D3D8GLProgramCount();
        EXPECT_EQ(programs[1], programs[2]) << "the second state built a program of its own";
        for (int second = 0; second < 2; ++second) {
            BeginFrame();
            c.draw(m_Device, 1 - second);
            SetBaselineState(m_Device);
            m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            c.draw(m_Device, second);
            m_Device->EndScene();
            for (int p = 0; p < 2; ++p) {
                EXPECT_EQ(alone[second][p], Pixel(c.pixels[p].x, c.pixels[p].y))
                    << "state " << second << " after state " << 1 - second << " at (" << c.pixels[p].x << ", "
                    << c.pixels[p].y << ")";
            }
        }
        EXPECT_EQ(programs[2], D3D8GLProgramCount());
    }
}
