// Texture coordinates as the material effects use them, through OpenGL:
// camera-space normals through the sphere-map matrix (two components), a
// stage reading the second coordinate set, and the texture transforms of
// stages 1 and 2 feeding a ps.1.0 program.
#include "d3d8_gl_fixture.h"

namespace {

// 2 x 2 texels: red, green / blue, white (top-left, top-right, bottom-left, bottom-right).
const D3DCOLOR kQuadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Fills the matrix row by row, so element 12 lands in m[3][0]. Direct3D multiplies a row vector by
// the matrix, which puts offsets in the lower rows.
D3DMATRIX Rows(const float (&m)[16]) {
    D3DMATRIX r;
    for (int i = 0; i < 16; ++i) {
        r.m[i / 4][i % 4] = m[i];
    }
    return r;
}

// A quad over the whole target in clip space (identity transforms) with one normal for all.
void NormalQuad(IDirect3DDevice8 *d, float nx, float ny, float nz) {
    // Strip order: top left, top right, bottom left, bottom right. With one normal at all corners,
    // a generated coordinate is constant over the quad and every pixel samples the same point.
    LitVertex v[4] = {{-1, 1, 0.5f, nx, ny, nz, 0, 0}, {1, 1, 0.5f, nx, ny, nz, 0, 0},
                      {-1, -1, 0.5f, nx, ny, nz, 0, 0}, {1, -1, 0.5f, nx, ny, nz, 0, 0}};
    d->SetVertexShader(kLitFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex));
}

// The field order and the 28-byte size must match kTwoSetFvf: position first, then two sets of two
// floats.
struct TwoSetVertex {
    float x, y, z;
    float u0, v0, u1, v1;
};
constexpr DWORD kTwoSetFvf = D3DFVF_XYZ | D3DFVF_TEX2;

// Each set has the same value at all four corners, so the pixel read back shows the texel at
// exactly that coordinate.
void TwoSetQuad(IDirect3DDevice8 *d, float u0, float v0, float u1, float v1) {
    TwoSetVertex v[4] = {{-1, 1, 0.5f, u0, v0, u1, v1}, {1, 1, 0.5f, u0, v0, u1, v1},
                         {-1, -1, 0.5f, u0, v0, u1, v1}, {1, -1, 0.5f, u0, v0, u1, v1}};
    d->SetVertexShader(kTwoSetFvf);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TwoSetVertex));
}

// Makes the stage output the bare texel: point filtering blends no neighbours and SELECTARG1
// leaves the diffuse colour out, so the tests can compare with tolerance 0.
void PointSampled(IDirect3DDevice8 *d, DWORD stage, IDirect3DTexture8 *t) {
    d->SetTexture(stage, t);
    d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
}

} // namespace

TEST_F(D3D8GLTest, CameraSpaceNormalsThroughTheSphereMapMatrix) {
    // u = 0.5 + 0.5 x, v = 0.5 - 0.5 y of the camera-space normal picks a quadrant.
    const struct {
        float nx, ny;
        Rgb want;
    } cases[] = {{-0.5f, 0.5f, {255, 0, 0}}, {0.5f, 0.5f, {0, 255, 0}}, {-0.5f, -0.5f, {0, 0, 255}},
                 {0.5f, -0.5f, {255, 255, 255}}};
    IDirect3DTexture8 *t = MakeTexture(m_Device, 2, 2, D3DFMT_A8R8G8B8, kQuadrants, 4);
    // The generated coordinate is (nx, ny, nz, 1), so the fourth row adds the 0.5 offsets; y is
    // negated because v runs downwards. Normal (-0.5, 0.5) gives u = -0.25 + 0.5 = 0.25 and v =
    // 0.25, the red texel.
    const D3DMATRIX sphere = Rows({0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 0});
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "normal (" << c.nx << ", " << c.ny << ")");
        BeginFrame();
        PointSampled(m_Device, 0, t);
        m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
        m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        m_Device->SetTransform(D3DTS_TEXTURE0, &sphere);
        // z does not reach u or v through this matrix; -0.7 just brings the normal close to unit
        // length.
        NormalQuad(m_Device, c.nx, c.ny, -0.7f);
        m_Device->EndScene();
        EXPECT_TRUE(PixelNear(16, 16, c.want, 0));
    }
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3D8GLTest, StageZeroReadsTheSecondSetThroughItsIndex) {
    IDirect3DTexture8 *t = MakeTexture(m_Device, 2, 2, D3DFMT_A8R8G8B8, kQuadrants, 4);
    const struct {
        DWORD index;
        Rgb want;
    } cases[] = {{0, {255, 0, 0}}, {1, {255, 255, 255}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        BeginFrame();
        PointSampled(m_Device, 0, t);
        // Index 0 samples (0.25, 0.25), red, and index 1 samples (0.75, 0.75), white, so a stage
        // that ignored the index would fail the second case.
        m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.index);
        TwoSetQuad(m_Device, 0.25f, 0.25f, 0.75f, 0.75f);
        m_Device->EndScene();
        EXPECT_TRUE(PixelNear(16, 16, c.want, 0));
    }
    m_Device->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(D3D8GLTest, TextureTransformsOfStagesOneAndTwoFeedAPixelShader) {
    // Both stages read set 0 at (0.25, 0.25); stage 1 is moved to the bottom-right texel (blue
    // there), stage 2 to the top-right one (green there); r0 = t1 + t2 shows both moved.
    const D3DCOLOR first[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF0000FF};
    // Texel 0 is black in both textures, so a stage whose transform is not applied loses its
    // channel from the sum.
    const D3DCOLOR second[4] = {0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF000000};
    IDirect3DTexture8 *a = MakeTexture(m_Device, 2, 2, D3DFMT_A8R8G8B8, first, 4);
    IDirect3DTexture8 *b = MakeTexture(m_Device, 2, 2, D3DFMT_A8R8G8B8, second, 4);
    const DWORD tokens[] = {0xFFFF0100,
                            D3DSIO_TEX, D3D8PsDst(D3DSPR_TEXTURE, 1),
                            D3DSIO_TEX, D3D8PsDst(D3DSPR_TEXTURE, 2),
                            D3DSIO_ADD, D3D8PsDst(D3DSPR_TEMP, 0), D3D8PsSrc(D3DSPR_TEXTURE, 1),
                            D3D8PsSrc(D3DSPR_TEXTURE, 2),
                            D3DPS_END()};
    DWORD shader = 0;
    ASSERT_EQ(D3D_OK, m_Device->CreatePixelShader(tokens, &shader));
    BeginFrame();
    PointSampled(m_Device, 1, a);
    PointSampled(m_Device, 2, b);
    // A two-component coordinate enters the transform as (u, v, 1), so the offset belongs in the
    // third row, not the fourth as in the sphere matrix: 0.25 + 0.5 = 0.75 for both u and v.
    const D3DMATRIX down = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0.5f, 1, 0, 0, 0, 0, 1});
    const D3DMATRIX right = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1});
    for (DWORD stage : {1u, 2u}) {
        // By default a stage reads the set of its own number; stage 2 would then ask for a third
        // set, which these vertices lack.
        m_Device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        m_Device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    m_Device->SetTransform(D3DTS_TEXTURE1, &down);
    m_Device->SetTransform(D3DTS_TEXTURE2, &right);
    m_Device->SetPixelShader(shader);
    TwoSetQuad(m_Device, 0.25f, 0.25f, 0.25f, 0.25f);
    m_Device->EndScene();
    // Green comes from stage 2 and blue from stage 1.
    EXPECT_TRUE(PixelNear(16, 16, {0, 255, 255}, 0));
    m_Device->SetPixelShader(0);
    m_Device->DeletePixelShader(shader);
    // Unbound before the releases below, so the device keeps no reference to either texture.
    m_Device->SetTexture(1, nullptr);
    m_Device->SetTexture(2, nullptr);
    a->Release();
    b->Release();
}
