// Pixel shaders through OpenGL: the six ps.1.0 programs of the material
// effects on known texels, diffuse colour and constant, and single
// instructions with their source modifiers, result shifts and constants.
#include "d3d8_gl_fixture.h"

#include <algorithm>

namespace {

// A colour with 1.0 as a full channel. Values stay unclamped between steps; only Byte brings them
// into range.
struct Vec {
    float r, g, b, a;
};

// Alpha sits in the top byte, so 0x80FF0000 becomes r = 1, a = 128/255.
Vec Unpack(D3DCOLOR c) {
    return Vec{((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}
Vec Mul(Vec x, Vec y) { return Vec{x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
// Alpha is scaled with the colour, so a program that must keep its alpha puts it back afterwards.
Vec Scale(Vec x, float s) { return Vec{x.r * s, x.g * s, x.b * s, x.a * s}; }
Vec Add(Vec x, Vec y) { return Vec{x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }

// Each program written out on the inputs of the scene, as its instructions read.
Vec Expected(int shader) {
    Vec t0 = Unpack(kShaderTexel0), t1 = Unpack(kShaderTexel1), t2 = Unpack(kShaderTexel2);
    Vec v0 = Unpack(kShaderDiffuse);
    float c = kShaderCoefficient;
    Vec r0, r1;
    auto bump = [&]() {
        r0 = Mul(Scale(t0, 1.0f - t0.a), v0);
        r1 = Scale(t1, t1.a);
        r0 = Add(Mul(r1, v0), r0);
    };
    // Unlike bump, alpha is restored after each scale, so r0.a ends as (t0.a + t1.a) * v0.a. With
    // both texel alphas 0.5 and v0.a = 1 that is 1.0, where bump gives 0.5. The callers below
    // weight the environment texel by it.
    auto bumpFBAlpha = [&]() {
        r0 = Scale(t0, 1.0f - t0.a);
        r0.a = t0.a;
        r0 = Mul(r0, v0);
        r1 = Scale(t1, t1.a);
        r1.a = t1.a;
        r0 = Add(Mul(r1, v0), r0);
    };
    switch (shader) {
    case kBumpMapPS:
        bump();
        break;
    case kEnvMapPS: {
        r0 = Mul(t0, v0);
        r1 = Scale(t1, t1.a);
        // Saved because the add below would also add c * t1.a * t1.a to alpha.
        float a = r0.a;
        r0 = Add(Scale(r1, c), r0);
        r0.a = a;
        break;
    }
    case kEnvMapNoBasePS:
        r0 = Scale(t0, t0.a);
        r0 = Add(Scale(r0, c), v0);
        r0.a = v0.a;
        break;
    case kBumpEnvMapPS:
        bump();
        r1 = Scale(t2, t2.a);
        r0 = Add(Scale(r1, c), r0);
        break;
    case kBumpEnvMapFBAlphaPS:
        bumpFBAlpha();
        r1 = Scale(t2, t2.a);
        // Must come before r0 is overwritten: the weight is the alpha left by bumpFBAlpha.
        r1 = Scale(r1, r0.a);
        r0 = Add(Scale(r1, c), r0);
        break;
    // Here t2 is weighted by r0.a alone, not by its own alpha as well.
    default:
        bumpFBAlpha();
        r1 = Scale(t2, r0.a);
        r0 = Add(Scale(r1, c), r0);
        break;
    }
    return r0;
}

// Clamps first, then rounds to nearest, as the cast only truncates: 0.5 gives 127.5 + 0.5 = 128,
// and 1.2 gives 255.
int Byte(float v) { return (int)(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); }

} // namespace

TEST_F(D3D8GLTest, EachMaterialEffectsPixelShaderOnKnownInputs) {
    for (int shader = 0; shader < kPixelShaderCount; ++shader) {
        SCOPED_TRACE(PixelShaderName(shader));
        ScenePixelShader(m_Device, shader);
        Vec want = Expected(shader);
        // Alpha is not compared; it shows only through the programs that weight a colour by it.
        EXPECT_TRUE(PixelNear(16, 16, {Byte(want.r), Byte(want.g), Byte(want.b)}));
    }
}

TEST_F(D3D8GLTest, PixelShaderInstructionsModifiersAndDefinedConstants) {
    // c1 is defined in each program as (0.25, 0.5, 0.75, 1); c0 is set to 0.5; v0 = (128, 255, 255).
    const DWORD c0 = D3D8PsSrc(D3DSPR_CONST, 0), c1 = D3D8PsSrc(D3DSPR_CONST, 1), v0 = D3D8PsSrc(D3DSPR_INPUT, 0);
    const DWORD r0 = D3D8PsDst(D3DSPR_TEMP, 0);
    // The result shift sits in bits 24 to 27 of a destination token; 1 there doubles the result.
    const DWORD shiftX2 = 1u << 24;
    // Each body holds instructions only; the loop adds version, def and end tokens. Expected bytes
    // are the results times 255, rounded: mov gives 0.25 * 255 = 63.75, so 64.
    const struct {
        const char *name;
        std::vector<DWORD> body;
        Rgb want;
    } kCases[] = {
        {"mov", {D3DSIO_MOV, r0, c1}, {64, 128, 191}},
        {"lrp", {D3DSIO_LRP, r0, c0, v0, c1}, {96, 191, 223}},   // 0.5 v0 + 0.5 c1
        {"dp3", {D3DSIO_DP3, r0, c1, c1}, {223, 223, 223}},      // 0.875 in every channel
        {"sub_x2", {D3DSIO_SUB, r0 | shiftX2, c1, c0}, {0, 0, 128}}, // (c1 - c0) x 2, clamped at 0
        {"cnd", {D3DSIO_MOV, r0, c1, D3DSIO_CND, r0, D3D8PsSrc(D3DSPR_TEMP, 0, D3DSP_REPLICATEALPHA), v0, c0},
         {128, 255, 255}}, // r0.a = 1 > 0.5 picks v0
        {"bx2 + bias",
         {D3DSIO_ADD, r0, D3D8PsSrc(D3DSPR_CONST, 1, D3DSP_NOSWIZZLE, D3DSPSM_SIGN),
          D3D8PsSrc(D3DSPR_CONST, 1, D3DSP_NOSWIZZLE, D3DSPSM_BIAS)},
         {0, 0, 191}}, // (2 c1 - 1) + (c1 - 0.5) = (-0.75, 0, 0.75)
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // The def must precede the instructions that read c1; its four values are passed as raw
        // float bits.
        std::vector<DWORD> tokens = {D3DPS_VERSION(1, 0), D3DSIO_DEF, D3D8PsDst(D3DSPR_CONST, 1),
                                     FloatBits(0.25f), FloatBits(0.5f), FloatBits(0.75f), FloatBits(1.0f)};
        tokens.insert(tokens.end(), c.body.begin(), c.body.end());
        tokens.push_back(D3DPS_END());
        BeginFrame();
        DWORD handle = 0;
        ASSERT_EQ(D3D_OK, m_Device->CreatePixelShader(tokens.data(), &handle));
        const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        m_Device->SetPixelShaderConstant(0, half, 1);
        m_Device->SetPixelShader(handle);
        DrawScreenQuad(m_Device, 0, 0, 32, 32, kShaderDiffuse);
        m_Device->EndScene();
        // Handle 0 returns to the fixed-function pipeline, so the shader is no longer current when
        // it is deleted.
        m_Device->SetPixelShader(0);
        m_Device->DeletePixelShader(handle);
        EXPECT_TRUE(PixelNear(16, 16, c.want));
    }
}
