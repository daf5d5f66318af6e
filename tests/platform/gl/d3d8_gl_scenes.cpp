// The scenes of the drawing tests and the viewer (see d3d8_gl_scenes.h).
#include "d3d8_gl_scenes.h"

#include <math.h>
#include <string.h>

DWORD FloatBits(float f) {
    DWORD d;
    memcpy(&d, &f, 4);
    return d;
}

namespace {

const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The baseline comes first because Clear is limited to the viewport: a smaller one left on the
// device would leave part of the target uncleared. Depth is cleared to 1, so with LESSEQUAL the
// first thing drawn at any pixel passes. The caller must call EndScene.
void Begin(IDirect3DDevice8 *d, D3DCOLOR background) {
    SetBaselineState(d);
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
}

// Selecting argument 1 for colour and alpha shows the texel unchanged and ignores the vertex
// colour. Alpha has to come from the texture too, or the alpha-test scenes would compare the
// diffuse alpha instead.
void UseTexture(IDirect3DDevice8 *d, DWORD stage, IDirect3DBaseTexture8 *texture) {
    d->SetTexture(stage, texture);
    d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// With the edges at -0.5 and 31.5, pixel x samples u = (x + 0.5) / 32. On a texture two texels
// wide, pixel 15 gets 0.484 (first texel) and pixel 16 gets 0.516 (second), so the boundary falls
// between pixels and point sampling is unambiguous. The colour matters only where the stage or the
// shader reads diffuse.
void FullScreenTextured(IDirect3DDevice8 *d, D3DCOLOR color = 0xFFFFFFFF) {
    // Texel centres on pixel centres: the quad's edges lie half a pixel outside the centres.
    DrawScreenQuad(d, -0.5f, -0.5f, kSceneSize - 0.5f, kSceneSize - 0.5f, color);
}

// The plane of the lit scenes: (-1, -1) to (1, 1) at depth 2, facing the camera.
void DrawPlane(IDirect3DDevice8 *d, float left = -1.0f, float right = 1.0f, D3DVECTOR normal = {0, 0, -1}) {
    // Under PerspectiveProjection a vertex at x = -1, depth 2 lands at -0.5 in clip space, which
    // is screen x = 8, and x = 1 lands at 24. The full plane therefore covers the middle 16 x 16
    // pixels and the background stays visible around it.
    LitVertex v[4] = {{left, 1, 2, normal.x, normal.y, normal.z, 0, 0},
                      {right, 1, 2, normal.x, normal.y, normal.z, 1, 0},
                      {left, -1, 2, normal.x, normal.y, normal.z, 0, 1},
                      {right, -1, 2, normal.x, normal.y, normal.z, 1, 1}};
    d->SetVertexShader(kLitFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
}

void UsePerspective(IDirect3DDevice8 *d) {
    D3DMATRIX p = PerspectiveProjection();
    d->SetTransform(D3DTS_PROJECTION, &p);
}

} // namespace

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this source file.
const D3DCOLOR kStageTexels[4] = {D3DCOLOR_ARGB(255, 128, 64, 192), D3DCOLOR_ARGB(255, 255, 255, 255),
                                  D3DCOLOR_ARGB(255, 0, 0, 0), D3DCOLOR_ARGB(128, 64, 128, 32)};

// Resets the states the scenes rely on, but not lights, material, fog colour and distances, point
// scale factors or the render target. A scene that needs one of those sets it itself, and one that
// enables a light or changes the target must undo it.
void SetBaselineState(IDirect3DDevice8 *d) {
    static const struct {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } kStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_ZWRITEENABLE, TRUE},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_LIGHTING, FALSE},           {D3DRS_CULLMODE, D3DCULL_NONE},    {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},  {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},  {D3DRS_ALPHAREF, 0},               {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE}, {D3DRS_FOGVERTEXMODE, D3DFOG_NONE}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_SPECULARENABLE, FALSE},     {D3DRS_POINTSPRITEENABLE, FALSE},  {D3DRS_POINTSCALEENABLE, FALSE},
        {D3DRS_STENCILENABLE, FALSE},      {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_AMBIENT, 0},                {D3DRS_COLORVERTEX, TRUE},         {D3DRS_NORMALIZENORMALS, FALSE},
        {D3DRS_LOCALVIEWER, FALSE},        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
    };
    for (const auto &s : kStates) {
        d->SetRenderState(s.state, s.value);
    }
    // Render states are DWORDs, so a float travels as its bit pattern: 1.0f goes in as 0x3F800000,
    // whereas a plain conversion would pass the integer 1.
    d->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    for (DWORD stage = 0; stage < 8; ++stage) {
        d->SetTexture(stage, nullptr);
        // Stage 0 passes the vertex colour through, so an untextured scene shows its diffuse or
        // lit colour directly. Disabling stage 1 ends the texture cascade there.
        d->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
        d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
        d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        // Setting the plain stage number also removes a generated-coordinate flag, such as the
        // reflection vector that SceneCubeReflection puts on stage 0.
        d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        d->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        d->SetTransform((D3DTRANSFORMSTATETYPE)(D3DTS_TEXTURE0 + stage), &kIdentity);
    }
    d->SetTransform(D3DTS_WORLD, &kIdentity);
    d->SetTransform(D3DTS_VIEW, &kIdentity);
    d->SetTransform(D3DTS_PROJECTION, &kIdentity);
    d->SetPixelShader(0);
    d->SetVertexShader(kScreenFvf);
    // Must match the target's size, since both transformed geometry and clears depend on it.
    D3DVIEWPORT8 viewport = {0, 0, kSceneSize, kSceneSize, 0.0f, 1.0f};
    d->SetViewport(&viewport);
}

// Edges at whole numbers also fill exact pixels: centres lie on integers and the fill rule keeps
// left and top edges but drops right and bottom ones, so 0 to 8 covers pixels 0 to 7. An rhw of 1
// means no perspective correction. The vertex format is set here, so callers may switch formats
// freely between quads.
void DrawScreenQuad(IDirect3DDevice8 *d, float left, float top, float right, float bottom, D3DCOLOR color, float z,
                    float u0, float v0, float u1, float v1) {
    ScreenVertex v[4] = {{left, top, z, 1.0f, color, u0, v0},
                         {right, top, z, 1.0f, color, u1, v0},
                         {left, bottom, z, 1.0f, color, u0, v1},
                         {right, bottom, z, 1.0f, color, u1, v1}};
    d->SetVertexShader(kScreenFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
}

// The source rows must be tightly packed. The caller owns the returned reference and has to
// release it.
IDirect3DTexture8 *MakeTexture(IDirect3DDevice8 *d, UINT width, UINT height, D3DFORMAT format, const void *texels,
                               UINT bytesPerTexel) {
    IDirect3DTexture8 *texture = nullptr;
    if (FAILED(d->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture))) {
        return nullptr;
    }
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        const BYTE *from = static_cast<const BYTE *>(texels);
        UINT rowBytes = width * bytesPerTexel, rows = height;
        // DXT1 stores 8 bytes per 4 x 4 block, so a row here is a row of blocks, rounded up, and
        // bytesPerTexel is ignored. An 8 x 4 texture gives rowBytes = 2 * 8 = 16 and rows = 1.
        if (format == D3DFMT_DXT1) {
            rowBytes = ((width + 3) / 4) * 8;
            rows = (height + 3) / 4;
        }
        for (UINT y = 0; y < rows; ++y) {
            // Rows are copied one at a time because the locked pitch may be larger than the packed
            // row.
            memcpy(static_cast<BYTE *>(locked.pBits) + (size_t)y * locked.Pitch, from + (size_t)y * rowBytes, rowBytes);
        }
        texture->UnlockRect(0);
    }
    return texture;
}

D3DMATRIX PerspectiveProjection() {
    // Direct3D's left-handed perspective: x and y scale 1 (90 degrees), depth 0 at near, 1 at far.
    float n = 0.5f, f = 10.0f, q = f / (f - n);
    // Laid out for row vectors: w becomes z, and depth becomes q * (z - n) / z. With q = 10 / 9.5,
    // z = 0.5 gives 0 and z = 10 gives 9.5 * q / 10 = 1; the lit plane at z = 2 lands near 0.79.
    D3DMATRIX m = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q * n, 0}}};
    return m;
}

// ---- Scenes ----

void SceneClear(IDirect3DDevice8 *d) {
    Begin(d, D3DCOLOR_ARGB(255, 32, 64, 96));
    D3DRECT middle = {8, 8, 24, 24};
    // Only the colour is cleared, inside pixels 8 to 23 on both axes, since the right and bottom
    // of a D3DRECT are exclusive.
    d->Clear(1, &middle, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 192, 128, 32), 1.0f, 0);
    D3DRECT corners[2] = {{0, 0, 4, 4}, {28, 28, 40, 40}}; // the second runs past the target: clipped
    d->Clear(2, corners, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 255, 0), 1.0f, 0);
    d->EndScene();
}

namespace {

// Sets no vertex format of its own and relies on the baseline having left kScreenFvf selected. The
// three corners cover the upper-left half of the target, and pixels with x + y = 31 have their
// centres exactly on the slanted edge.
void Triangle(IDirect3DDevice8 *d) {
    const float e = kSceneSize - 0.5f;
    ScreenVertex v[3] = {{-0.5f, -0.5f, 0.5f, 1, D3DCOLOR_ARGB(255, 255, 0, 0), 0, 0},
                         {e, -0.5f, 0.5f, 1, D3DCOLOR_ARGB(255, 0, 255, 0), 0, 0},
                         {-0.5f, e, 0.5f, 1, D3DCOLOR_ARGB(255, 0, 0, 255), 0, 0}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(ScreenVertex));
}

} // namespace

void SceneGouraudTriangle(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    Triangle(d);
    d->EndScene();
}

void SceneFlatTriangle(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    // Flat shading takes the colour of a triangle's first vertex, so the whole triangle comes out
    // red.
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    Triangle(d);
    d->EndScene();
}

// Only the colour operation changes; alpha still comes from the diffuse colour through the
// baseline. For the top-left texel (128, 64, 192) and diffuse (128, 128, 64), MODULATE gives about
// (64, 32, 48), while ADD gives (255, 192, 255) after clamping.
void SceneTextureOperation(IDirect3DDevice8 *d, D3DTEXTUREOP op) {
    Begin(d, 0xFF000000);
    IDirect3DTexture8 *t = MakeTexture(d, 2, 2, D3DFMT_A8R8G8B8, kStageTexels, 4);
    d->SetTexture(0, t);
    d->SetTextureStageState(0, D3DTSS_COLOROP, op);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    FullScreenTextured(d, kStageDiffuse);
    d->EndScene();
    // The device holds its own reference to a bound texture, so it is unbound first to let the
    // Release below drop the last one.
    d->SetTexture(0, nullptr);
    t->Release();
}

void SceneAlphaTest(IDirect3DDevice8 *d) {
    Begin(d, D3DCOLOR_ARGB(255, 0, 0, 255));
    const D3DCOLOR texels[2] = {D3DCOLOR_ARGB(0x40, 255, 0, 0), D3DCOLOR_ARGB(0xC0, 0, 255, 0)};
    IDirect3DTexture8 *t = MakeTexture(d, 2, 1, D3DFMT_A8R8G8B8, texels, 4);
    UseTexture(d, 0, t);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Alpha 0x40 on the left fails against 0x80 and leaves the blue background; 0xC0 on the right
    // passes and shows green.
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_ALPHAREF, 0x80);
    FullScreenTextured(d);
    d->EndScene();
    d->SetTexture(0, nullptr);
    t->Release();
}

void SceneAlphaBlend(IDirect3DDevice8 *d, D3DBLEND source, D3DBLEND dest) {
    Begin(d, D3DCOLOR_ARGB(255, 40, 80, 200));
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, source);
    d->SetRenderState(D3DRS_DESTBLEND, dest);
    // With SRCALPHA/INVSRCALPHA the weight is 128 / 255 = 0.502, so red is 255 * 0.502 + 40 *
    // 0.498, about 148, and the pixel is near (148, 104, 100). With ONE/ONE the sums are 295, 208
    // and 200, and red clamps to 255.
    DrawScreenQuad(d, 0, 0, kSceneSize, kSceneSize, D3DCOLOR_ARGB(128, 255, 128, 0));
    d->EndScene();
}

// The order of the quads is the test: it ends with the top half blue, the bottom left red and the
// bottom right yellow.
void SceneDepthTest(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    const float s = (float)kSceneSize, h = s / 2;
    DrawScreenQuad(d, 0, 0, s, s, 0xFFFF0000, 0.5f);     // red everywhere
    DrawScreenQuad(d, 0, 0, h, s, 0xFF00FF00, 0.7f);     // green behind it: hidden
    DrawScreenQuad(d, 0, 0, s, h, 0xFF0000FF, 0.3f);     // blue in front over the top half
    // If white wrote its depth of 0.1, yellow at 0.4 would fail and the bottom right quarter would
    // stay white.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawScreenQuad(d, h, h, s, s, 0xFFFFFFFF, 0.1f);     // white in front, depth not written
    d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    DrawScreenQuad(d, h, h, s, s, 0xFFFFFF00, 0.4f);     // yellow still passes against 0.5
    d->EndScene();
}

void SceneDirectionalLight(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    UsePerspective(d);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(0, 32, 32, 32));
    D3DMATERIAL8 m = {};
    // LitVertex carries no colour, so although the baseline names COLOR1 as the diffuse source,
    // lighting falls back to this material.
    m.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    m.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    d->SetMaterial(&m);
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
    // Against the normal (0, 0, -1) the cosine is 0.5, so red gets 0.8 * 0.5 * 1 plus ambient 32 /
    // 255, which is 102 + 32 = 134. Green gets 51 + 32 = 83.
    l.Direction = {0.8660254f, 0.0f, 0.5f}; // 60 degrees from the plane's normal
    d->SetLight(0, &l);
    d->LightEnable(0, TRUE);
    DrawPlane(d);
    // The baseline turns lighting off but does not disable single lights, so light 0 would
    // otherwise still shine in the next lit scene.
    d->LightEnable(0, FALSE);
    d->EndScene();
}

void ScenePointLight(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    UsePerspective(d);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL8 m = {};
    m.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    d->SetMaterial(&m);
    D3DLIGHT8 l = {};
    l.Type = D3DLIGHT_POINT;
    l.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // Lighting is computed per vertex, and the four corners are all sqrt(6) = 2.449 from the
    // origin, so the plane has one even colour. Attenuation is 1 / (1 + 0.5 * 2.449) = 0.449 and
    // the cosine 2 / 2.449 = 0.816; their product 0.367 gives a red of about 94.
    l.Position = {0.0f, 0.0f, 0.0f};
    l.Range = 10.0f;
    l.Attenuation0 = 1.0f;
    l.Attenuation1 = 0.5f;
    d->SetLight(2, &l);
    d->LightEnable(2, TRUE);
    DrawPlane(d);
    // A second light out of range of the plane adds nothing.
    l.Position = {0.0f, 0.0f, -20.0f};
    d->SetLight(3, &l);
    d->LightEnable(3, TRUE);
    // This plane has the same depth as the first one and replaces it only because the depth test
    // is LESSEQUAL. The corners are about 22 away from the second light, beyond its range of 10.
    DrawPlane(d);
    d->LightEnable(2, FALSE);
    d->LightEnable(3, FALSE);
    d->EndScene();
}

// The plane lies at depth 2. Linear fog keeps (3 - 2) / (3 - 1) = 0.5 of the white, giving about
// (128, 128, 255); EXP2 keeps exp(-(0.4 * 2)^2) = 0.527, a little more.
void SceneFog(IDirect3DDevice8 *d, D3DFOGMODE mode, bool fogTable) {
    Begin(d, 0xFF000000);
    UsePerspective(d);
    d->SetRenderState(D3DRS_FOGENABLE, TRUE);
    d->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_ARGB(0, 0, 0, 255));
    // Only one of the two modes is set; the other stays NONE from the baseline, so the two kinds
    // of fog never mix.
    d->SetRenderState(fogTable ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, mode);
    // Start and end serve the linear mode and density the exponential ones; setting them together
    // lets one scene handle each mode.
    d->SetRenderState(D3DRS_FOGSTART, FloatBits(1.0f));
    d->SetRenderState(D3DRS_FOGEND, FloatBits(3.0f));
    d->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.4f));
    ColorVertex v[4] = {{-1, 1, 2, 0xFFFFFFFF}, {1, 1, 2, 0xFFFFFFFF}, {-1, -1, 2, 0xFFFFFFFF}, {1, -1, 2, 0xFFFFFFFF}};
    d->SetVertexShader(kColorFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
    d->EndScene();
}

// The texture holds indices 0 to 3, one per quadrant, so the colours come from the palette current
// at the draw. Variants 1 and 2 draw once with the first palette and again after the change, so
// the second draw must pick up new colours for a texture already used.
void ScenePalettedTexture(IDirect3DDevice8 *d, int variant) {
    Begin(d, 0xFF000000);
    const BYTE indices[4] = {0, 1, 2, 3};
    IDirect3DTexture8 *t = MakeTexture(d, 2, 2, D3DFMT_P8, indices, 1);
    PALETTEENTRY first[256] = {}, second[256] = {}, third[256] = {};
    const BYTE a[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    const BYTE b[4][3] = {{255, 255, 255}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}};
    for (int i = 0; i < 4; ++i) {
        first[i] = {a[i][0], a[i][1], a[i][2], 255};
        second[i] = {b[i][0], b[i][1], b[i][2], 255};
        // The first palette's colours in reverse, so variant 2 ends with yellow, blue, green, red
        // where variant 0 shows red, green, blue, yellow.
        third[i] = {a[3 - i][0], a[3 - i][1], a[3 - i][2], 255};
    }
    d->SetPaletteEntries(3, first);
    d->SetPaletteEntries(5, third);
    d->SetCurrentTexturePalette(3);
    UseTexture(d, 0, t);
    FullScreenTextured(d);
    if (variant == 1) {
        d->SetPaletteEntries(3, second); // new entries of the palette in use
        // The repeated quad has equal depth and so passes LESSEQUAL, covering the first draw
        // completely.
        FullScreenTextured(d);
    } else if (variant == 2) {
        d->SetCurrentTexturePalette(5); // another palette made current
        FullScreenTextured(d);
    }
    d->EndScene();
    d->SetTexture(0, nullptr);
    t->Release();
}

void SceneDXT1(IDirect3DDevice8 *d) {
    Begin(d, 0xFFFFFFFF);
    // Block 0: red and blue endpoints, four colours, row r uses colour r.
    // Block 1: blue below green: three colours and transparent black, row r uses colour r.
    const BYTE blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF,
                             0x1F, 0x00, 0xE0, 0x07, 0x00, 0x55, 0xAA, 0xFF};
    // Texels are not addressable one by one in this format, hence the 0 for bytesPerTexel:
    // MakeTexture computes the size from blocks.
    IDirect3DTexture8 *t = MakeTexture(d, 8, 4, D3DFMT_DXT1, blocks, 0);
    UseTexture(d, 0, t);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Greater than 0 rejects just the fully transparent texels, so the white background shows
    // through the last row of block 1 rather than black.
    d->SetRenderState(D3DRS_ALPHAREF, 0);
    FullScreenTextured(d);
    d->EndScene();
    d->SetTexture(0, nullptr);
    t->Release();
}

void SceneCubeReflection(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    UsePerspective(d);
    IDirect3DCubeTexture8 *cube = nullptr;
    d->CreateCubeTexture(1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube);
    // In the order of D3DCUBEMAP_FACES: +X, -X, +Y, -Y, +Z, -Z. With one texel per face, any
    // direction that hits a face gives that face's colour.
    const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
    for (int f = 0; f < 6; ++f) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(cube->LockRect((D3DCUBEMAP_FACES)f, 0, &locked, nullptr, 0))) {
            memcpy(locked.pBits, &faces[f], 4);
            cube->UnlockRect((D3DCUBEMAP_FACES)f, 0);
        }
    }
    UseTexture(d, 0, cube);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    // A cube lookup needs all three components of the generated vector; the texture matrix is
    // still the baseline's identity and leaves them unchanged.
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    // A view ray of (0, 0, 1) comes back as (0, 0, -1), the -Z face, so this half is cyan. For the
    // half turned by 45 degrees it leaves along (-1, 0, 0), the -X face, which is green.
    DrawPlane(d, -1.0f, 0.0f, D3DVECTOR{0, 0, -1});                   // faces the camera
    DrawPlane(d, 0.0f, 1.0f, D3DVECTOR{-0.70710678f, 0, -0.70710678f}); // turned 45 degrees to the left
    d->EndScene();
    d->SetTexture(0, nullptr);
    cube->Release();
}

void ScenePointSprites(IDirect3DDevice8 *d) {
    Begin(d, 0xFF000000);
    const D3DCOLOR texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    IDirect3DTexture8 *t = MakeTexture(d, 2, 2, D3DFMT_A8R8G8B8, texels, 4);
    UseTexture(d, 0, t);
    d->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    d->SetRenderState(D3DRS_POINTSIZE, FloatBits(8.0f));
    // Centred on (8, 8) and 8 pixels wide, it spans 4 to 12. Sprite mode spreads the texture over
    // the point; otherwise the whole point would use the vertex's single coordinate.
    ScreenVertex sprite = {8.0f, 8.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
    d->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &sprite, sizeof(sprite));
    // A scaled point in the scene: 32 (viewport height) x 1 / sqrt(C x 4 x 4) = 8 pixels wide.
    d->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
    d->SetTexture(0, nullptr);
    // UseTexture left the stage reading the texture, which is now unbound, so colour is switched
    // back to the vertex.
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    UsePerspective(d);
    d->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    d->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
    d->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
    d->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
    // With A and B at 0 the size falls off purely with distance. The baseline does not set these
    // three factors, so each is given here.
    d->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
    ColorVertex point = {2.0f, -2.0f, 4.0f, 0xFFFFFFFF}; // lands on (24, 24)
    // Point scaling applies to untransformed vertices, so the point needs a format that goes
    // through the projection.
    d->SetVertexShader(kColorFvf);
    d->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point));
    d->EndScene();
    t->Release();
}

// Does not use Begin, because the target has to be switched before the first BeginScene and Clear.
// The original target and depth surface are fetched first, as the baseline does not restore them.
void SceneRenderToTexture(IDirect3DDevice8 *d) {
    SetBaselineState(d);
    IDirect3DSurface8 *target = nullptr, *depth = nullptr, *level = nullptr;
    d->GetRenderTarget(&target);
    d->GetDepthStencilSurface(&depth);
    IDirect3DTexture8 *t = nullptr;
    d->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &t);
    t->GetSurfaceLevel(0, &level);
    // First pass: a red 16 x 16 texture with its top-left 8 x 8 quarter green.
    d->SetRenderTarget(level, nullptr);
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    // No depth surface is bound in this pass, so depth testing is off and the Clear above names
    // only the colour target.
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawScreenQuad(d, 0, 0, 8, 8, 0xFF00FF00);
    d->EndScene();
    // Second pass: the texture over the whole target.
    d->SetRenderTarget(target, depth);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->BeginScene();
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UseTexture(d, 0, t);
    // Each of the 16 x 16 texels covers 2 x 2 pixels, so the green quarter ends up 16 pixels wide
    // and the rest is red.
    FullScreenTextured(d);
    d->EndScene();
    d->SetTexture(0, nullptr);
    level->Release();
    t->Release();
    // GetRenderTarget and GetDepthStencilSurface each added a reference, which is given back here;
    // a device may have no depth surface, hence the check.
    target->Release();
    if (depth) {
        depth->Release();
    }
}

// ---- Pixel shaders ----

namespace {

constexpr DWORD kRGB = D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_1 | D3DSP_WRITEMASK_2;

// Builds a shader as a flat token list: version, instructions, end marker. The bump map program
// has 1 + 2 * 2 + 3 * 4 + 5 + 1 = 23 tokens: two texture loads, three MULs, one MAD.
struct PsWriter {
    std::vector<DWORD> t{D3DPS_VERSION(1, 0)};
    void Tex(DWORD n) {
        t.push_back(D3DSIO_TEX);
        t.push_back(D3D8PsDst(D3DSPR_TEXTURE, n));
    }
    // A coissued instruction is paired with the one before it, so that one must write only colour
    // and this one only alpha.
    void Op(DWORD op, DWORD dst, std::initializer_list<DWORD> sources, bool coissue = false) {
        t.push_back(op | (coissue ? D3DSI_COISSUE : 0));
        t.push_back(dst);
        t.insert(t.end(), sources);
    }
    // Appends the end marker on each call, so it is to be called once, after the last instruction.
    std::vector<DWORD> End() {
        t.push_back(D3DPS_END());
        return t;
    }
};

DWORD R(DWORD n, DWORD mask = D3DSP_WRITEMASK_ALL) { return D3D8PsDst(D3DSPR_TEMP, n, mask); }
DWORD Src(D3DSHADER_PARAM_REGISTER_TYPE type, DWORD n) { return D3D8PsSrc(type, n); }
DWORD Alpha(D3DSHADER_PARAM_REGISTER_TYPE type, DWORD n) { return D3D8PsSrc(type, n, D3DSP_REPLICATEALPHA); }
// The complement modifier makes the shader read 1 - a, so no extra instruction is spent on it.
DWORD OneMinusAlpha(D3DSHADER_PARAM_REGISTER_TYPE type, DWORD n) {
    return D3D8PsSrc(type, n, D3DSP_REPLICATEALPHA, D3DSPSM_COMP);
}

// r0 = t0 (1 - t0.a) v0 + t1 t1.a v0: the embossing of the bump map.
void BumpBody(PsWriter &w) {
    w.Op(D3DSIO_MUL, R(0), {Src(D3DSPR_TEXTURE, 0), OneMinusAlpha(D3DSPR_TEXTURE, 0)});
    w.Op(D3DSIO_MUL, R(0), {Src(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)});
    w.Op(D3DSIO_MUL, R(1), {Src(D3DSPR_TEXTURE, 1), Alpha(D3DSPR_TEXTURE, 1)});
    w.Op(D3DSIO_MAD, R(0), {Src(D3DSPR_TEMP, 1), Src(D3DSPR_INPUT, 0), Src(D3DSPR_TEMP, 0)});
}

// The same with alpha kept for the frame buffer: r0.a = t0.a, r1.a = t1.a.
void BumpBodyFBAlpha(PsWriter &w) {
    w.Op(D3DSIO_MUL, R(0, kRGB), {Src(D3DSPR_TEXTURE, 0), OneMinusAlpha(D3DSPR_TEXTURE, 0)});
    w.Op(D3DSIO_MOV, R(0, D3DSP_WRITEMASK_3), {Src(D3DSPR_TEXTURE, 0)}, true);
    w.Op(D3DSIO_MUL, R(0), {Src(D3DSPR_TEMP, 0), Src(D3DSPR_INPUT, 0)});
    w.Op(D3DSIO_MUL, R(1, kRGB), {Src(D3DSPR_TEXTURE, 1), Alpha(D3DSPR_TEXTURE, 1)});
    w.Op(D3DSIO_MOV, R(1, D3DSP_WRITEMASK_3), {Src(D3DSPR_TEXTURE, 1)}, true);
    w.Op(D3DSIO_MAD, R(0), {Src(D3DSPR_TEMP, 1), Src(D3DSPR_INPUT, 0), Src(D3DSPR_TEMP, 0)});
}

} // namespace

std::vector<DWORD> PixelShaderTokens(int shader) {
    PsWriter w;
    switch (shader) {
    case kBumpMapPS:
        w.Tex(0);
        w.Tex(1);
        BumpBody(w);
        break;
    case kEnvMapPS:
        w.Tex(0);
        w.Tex(1);
        w.Op(D3DSIO_MUL, R(0), {Src(D3DSPR_TEXTURE, 0), Src(D3DSPR_INPUT, 0)});
        w.Op(D3DSIO_MUL, R(1), {Src(D3DSPR_TEXTURE, 1), Alpha(D3DSPR_TEXTURE, 1)});
        // The colour mask keeps r0.a at t0.a * v0.a, so the reflection brightens the colour
        // without changing alpha.
        w.Op(D3DSIO_MAD, R(0, kRGB), {Src(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0), Src(D3DSPR_TEMP, 0)});
        break;
    case kEnvMapNoBasePS:
        w.Tex(0);
        // Here the environment map sits in stage 0, as there is no base texture; the diffuse
        // colour takes the base's place in the next instruction.
        w.Op(D3DSIO_MUL, R(0), {Src(D3DSPR_TEXTURE, 0), Alpha(D3DSPR_TEXTURE, 0)});
        w.Op(D3DSIO_MAD, R(0, kRGB), {Src(D3DSPR_TEMP, 0), Src(D3DSPR_CONST, 0), Src(D3DSPR_INPUT, 0)});
        w.Op(D3DSIO_MOV, R(0, D3DSP_WRITEMASK_3), {Src(D3DSPR_INPUT, 0)}, true);
        break;
    case kBumpEnvMapPS:
        w.Tex(0);
        w.Tex(1);
        w.Tex(2);
        BumpBody(w);
        // Reusing r1 is fine at this point, since BumpBody has already added its t1 term into r0.
        w.Op(D3DSIO_MUL, R(1), {Src(D3DSPR_TEXTURE, 2), Alpha(D3DSPR_TEXTURE, 2)});
        w.Op(D3DSIO_MAD, R(0), {Src(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0), Src(D3DSPR_TEMP, 0)});
        break;
    case kBumpEnvMapFBAlphaPS:
        w.Tex(0);
        w.Tex(1);
        w.Tex(2);
        BumpBodyFBAlpha(w);
        w.Op(D3DSIO_MUL, R(1), {Src(D3DSPR_TEXTURE, 2), Alpha(D3DSPR_TEXTURE, 2)});
        // Scales the reflection by the alpha that BumpBodyFBAlpha left in r0. It must come before
        // the MAD, which overwrites r0.a.
        w.Op(D3DSIO_MUL, R(1), {Src(D3DSPR_TEMP, 1), Alpha(D3DSPR_TEMP, 0)});
        w.Op(D3DSIO_MAD, R(0), {Src(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0), Src(D3DSPR_TEMP, 0)});
        break;
    // Unlike the case above, the reflection is weighted by r0.a alone and t2.a is not used. Any
    // index without a case of its own also ends up here.
    default: // kBumpEnvMapFBAlphaNoEnvAlphaPS
        w.Tex(0);
        w.Tex(1);
        w.Tex(2);
        BumpBodyFBAlpha(w);
        w.Op(D3DSIO_MUL, R(1), {Src(D3DSPR_TEXTURE, 2), Alpha(D3DSPR_TEMP, 0)});
        w.Op(D3DSIO_MAD, R(0), {Src(D3DSPR_TEMP, 1), Src(D3DSPR_CONST, 0), Src(D3DSPR_TEMP, 0)});
        break;
    }
    return w.End();
}

const char *PixelShaderName(int shader) {
    // The order must follow the PixelShaderProgram enum, whose values index this array.
    static const char *kNames[kPixelShaderCount] = {"BumpMapPS",     "EnvMapPS",          "EnvMapNoBasePS",
                                                    "BumpEnvMapPS",  "BumpEnvMapFBAlphaPS", "BumpEnvMapFBAlphaNoEnvAlphaPS"};
    return shader >= 0 && shader < kPixelShaderCount ? kNames[shader] : "?";
}

void ScenePixelShader(IDirect3DDevice8 *d, int shader) {
    Begin(d, 0xFF000000);
    // One texel per stage makes each shader input constant over the quad, so the whole target gets
    // a single colour to check.
    const D3DCOLOR texels[3] = {kShaderTexel0, kShaderTexel1, kShaderTexel2};
    IDirect3DTexture8 *t[3];
    for (int s = 0; s < 3; ++s) {
        t[s] = MakeTexture(d, 1, 1, D3DFMT_A8R8G8B8, &texels[s], 4);
        d->SetTexture(s, t[s]);
        // ScreenVertex has only one coordinate set, so stages 1 and 2 are pointed at set 0 instead
        // of the baseline's sets 1 and 2.
        d->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
    }
    std::vector<DWORD> tokens = PixelShaderTokens(shader);
    DWORD handle = 0;
    d->CreatePixelShader(tokens.data(), &handle);
    const float c0[4] = {kShaderCoefficient, kShaderCoefficient, kShaderCoefficient, kShaderCoefficient};
    // The last argument counts registers of four floats, not floats.
    d->SetPixelShaderConstant(0, c0, 1);
    d->SetPixelShader(handle);
    FullScreenTextured(d, kShaderDiffuse);
    // Deselected before it is deleted, so the device is not left with a deleted shader as the
    // current one.
    d->SetPixelShader(0);
    d->DeletePixelShader(handle);
    d->EndScene();
    for (int s = 0; s < 3; ++s) {
        d->SetTexture(s, nullptr);
        t[s]->Release();
    }
}

// ---- The list ----

const std::vector<NamedScene> &AllScenes() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Scenes with parameters are wrapped in lambdas, which must capture nothing in
    // order to convert to the plain function pointer in NamedScene.
    static const std::vector<NamedScene> kScenes = {
        {"clear", SceneClear},
        {"Gouraud triangle", SceneGouraudTriangle},
        {"flat triangle", SceneFlatTriangle},
        {"MODULATE", [](IDirect3DDevice8 *d) { SceneTextureOperation(d, D3DTOP_MODULATE); }},
        {"MODULATE2X", [](IDirect3DDevice8 *d) { SceneTextureOperation(d, D3DTOP_MODULATE2X); }},
        {"ADD", [](IDirect3DDevice8 *d) { SceneTextureOperation(d, D3DTOP_ADD); }},
        {"SELECTARG1", [](IDirect3DDevice8 *d) { SceneTextureOperation(d, D3DTOP_SELECTARG1); }},
        {"alpha test", SceneAlphaTest},
        {"blend SRCALPHA/INVSRCALPHA",
         [](IDirect3DDevice8 *d) { SceneAlphaBlend(d, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA); }},
        {"blend ONE/ONE", [](IDirect3DDevice8 *d) { SceneAlphaBlend(d, D3DBLEND_ONE, D3DBLEND_ONE); }},
        {"depth test", SceneDepthTest},
        {"directional light", SceneDirectionalLight},
        {"point light", ScenePointLight},
        {"vertex fog linear", [](IDirect3DDevice8 *d) { SceneFog(d, D3DFOG_LINEAR, false); }},
        {"table fog exp2", [](IDirect3DDevice8 *d) { SceneFog(d, D3DFOG_EXP2, true); }},
        {"P8 palette", [](IDirect3DDevice8 *d) { ScenePalettedTexture(d, 0); }},
        {"DXT1", SceneDXT1},
        {"cube reflection", SceneCubeReflection},
        {"point sprites", ScenePointSprites},
        {"render to texture", SceneRenderToTexture},
        {"BumpMapPS", [](IDirect3DDevice8 *d) { ScenePixelShader(d, kBumpMapPS); }},
        {"EnvMapPS", [](IDirect3DDevice8 *d) { ScenePixelShader(d, kEnvMapPS); }},
        {"EnvMapNoBasePS", [](IDirect3DDevice8 *d) { ScenePixelShader(d, kEnvMapNoBasePS); }},
        {"BumpEnvMapPS", [](IDirect3DDevice8 *d) { ScenePixelShader(d, kBumpEnvMapPS); }},
        {"BumpEnvMapFBAlphaPS", [](IDirect3DDevice8 *d) { ScenePixelShader(d, kBumpEnvMapFBAlphaPS); }},
        {"BumpEnvMapFBAlphaNoEnvAlphaPS",
         [](IDirect3DDevice8 *d) { ScenePixelShader(d, kBumpEnvMapFBAlphaNoEnvAlphaPS); }},
    };
    return kScenes;
}
