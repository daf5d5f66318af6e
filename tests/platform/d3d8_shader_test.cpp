// Shaders: the material effects' six ps.1.0 programs in the platform's token
// format, what the decoder makes of them for the back end, the programs it
// refuses, and vertex-shader declarations feeding draws.
#include "d3d8_device.h"
#include "d3d8_fixture.h"

namespace {

// Hand-assembles pixel-shader token arrays with small constexpr helpers and compares what the
// device and the decoder make of them with expected values. A program goes into CreatePixelShader
// as a DWORD array, comes back as a handle, and is looked up with FindPixelShader so that its
// decoded instructions can be examined. The refusal table skips the device and gives
// DecodePixelShader an explicit length and highest version. Vertex declarations take the same
// handle route and then feed draws. The last test picks a card profile and creates a device for
// each row before asking ValidateDevice.
constexpr DWORD Tex(DWORD n) { return D3D8PsDst(D3DSPR_TEXTURE, n); }
// The mask defaults to all four channels. Passing Rgb or Alpha narrows the write, which is what
// lets a colour instruction and a co-issued alpha instruction share one register.
constexpr DWORD R(DWORD n, DWORD mask = D3DSP_WRITEMASK_ALL) { return D3D8PsDst(D3DSPR_TEMP, n, mask); }
constexpr DWORD Rgb = D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_1 | D3DSP_WRITEMASK_2;
constexpr DWORD Alpha = D3DSP_WRITEMASK_3;
// Swizzle and modifier are separate fields of the same token, so SrcT(0, A, D3DSPSM_COMP) reads as
// 1 - t0.a: alpha copied to every channel, then complemented.
constexpr DWORD SrcT(DWORD n, DWORD swizzle = D3DSP_NOSWIZZLE, DWORD mod = D3DSPSM_NONE) {
    return D3D8PsSrc(D3DSPR_TEXTURE, n, swizzle, mod);
}
constexpr DWORD SrcR(DWORD n, DWORD swizzle = D3DSP_NOSWIZZLE) { return D3D8PsSrc(D3DSPR_TEMP, n, swizzle); }
constexpr DWORD V0 = D3D8PsSrc(D3DSPR_INPUT, 0);
constexpr DWORD V0a = D3D8PsSrc(D3DSPR_INPUT, 0, D3DSP_REPLICATEALPHA);
constexpr DWORD C0 = D3D8PsSrc(D3DSPR_CONST, 0);
constexpr DWORD A = D3DSP_REPLICATEALPHA;
// This is a flag inside the opcode token, so it is ORed into the opcode and adds no token of its
// own. It marks an instruction as paired with the one before it.
constexpr DWORD Co = D3DSI_COISSUE;

// r0 = t0 x (1 - t0.a); r0 = r0 x v0; r1 = t1 x t1.a; r0 = r1 x v0 + r0
const DWORD kBumpMap[] = {D3DPS_VERSION(1, 0),
                          D3DSIO_TEX, Tex(0),
                          D3DSIO_TEX, Tex(1),
                          D3DSIO_MUL, R(0), SrcT(0), SrcT(0, A, D3DSPSM_COMP),
                          D3DSIO_MUL, R(0), SrcR(0), V0,
                          D3DSIO_MUL, R(1), SrcT(1), SrcT(1, A),
                          D3DSIO_MAD, R(0), SrcR(1), V0, SrcR(0),
                          D3DPS_END()};
// r0 = t0 x v0; r1 = t1 x t1.a; r0.rgb = r1 x c0 + r0
const DWORD kEnvMap[] = {D3DPS_VERSION(1, 0),
                         D3DSIO_TEX, Tex(0),
                         D3DSIO_TEX, Tex(1),
                         D3DSIO_MUL, R(0), SrcT(0), V0,
                         D3DSIO_MUL, R(1), SrcT(1), SrcT(1, A),
                         D3DSIO_MAD, R(0, Rgb), SrcR(1), C0, SrcR(0),
                         D3DPS_END()};
// r0 = t0 x t0.a; r0.rgb = r0 x c0 + v0 paired with r0.a = v0.a
const DWORD kEnvMapNoBase[] = {D3DPS_VERSION(1, 0),
                               D3DSIO_TEX, Tex(0),
                               D3DSIO_MUL, R(0), SrcT(0), SrcT(0, A),
                               D3DSIO_MAD, R(0, Rgb), SrcR(0), C0, V0,
                               D3DSIO_MOV | Co, R(0, Alpha), V0a,
                               D3DPS_END()};
// The bump program, then r1 = t2 x t2.a; r0 = r1 x c0 + r0
const DWORD kBumpEnvMap[] = {D3DPS_VERSION(1, 0),
                             D3DSIO_TEX, Tex(0),
                             D3DSIO_TEX, Tex(1),
                             D3DSIO_TEX, Tex(2),
                             D3DSIO_MUL, R(0), SrcT(0), SrcT(0, A, D3DSPSM_COMP),
                             D3DSIO_MUL, R(0), SrcR(0), V0,
                             D3DSIO_MUL, R(1), SrcT(1), SrcT(1, A),
                             D3DSIO_MAD, R(0), SrcR(1), V0, SrcR(0),
                             D3DSIO_MUL, R(1), SrcT(2), SrcT(2, A),
                             D3DSIO_MAD, R(0), SrcR(1), C0, SrcR(0),
                             D3DPS_END()};
// Frame-buffer alpha kept through co-issued alpha moves.
const DWORD kBumpEnvMapFBAlpha[] = {D3DPS_VERSION(1, 0),
                                    D3DSIO_TEX, Tex(0),
                                    D3DSIO_TEX, Tex(1),
                                    D3DSIO_TEX, Tex(2),
                                    D3DSIO_MUL, R(0, Rgb), SrcT(0), SrcT(0, A, D3DSPSM_COMP),
                                    D3DSIO_MOV | Co, R(0, Alpha), SrcT(0, A),
                                    D3DSIO_MUL, R(0), SrcR(0), V0,
                                    D3DSIO_MUL, R(1, Rgb), SrcT(1), SrcT(1, A),
                                    D3DSIO_MOV | Co, R(1, Alpha), SrcT(1, A),
                                    D3DSIO_MAD, R(0), SrcR(1), V0, SrcR(0),
                                    D3DSIO_MUL, R(1), SrcT(2), SrcT(2, A),
                                    D3DSIO_MUL, R(1), SrcR(1), SrcR(0, A),
                                    D3DSIO_MAD, R(0), SrcR(1), C0, SrcR(0),
                                    D3DPS_END()};
// Differs from the previous program in one step: t2 is multiplied directly by r0.a instead of
// first by its own alpha. That saves one mul, giving 11 instructions instead of 12.
const DWORD kBumpEnvMapFBAlphaNoEnvAlpha[] = {D3DPS_VERSION(1, 0),
                                              D3DSIO_TEX, Tex(0),
                                              D3DSIO_TEX, Tex(1),
                                              D3DSIO_TEX, Tex(2),
                                              D3DSIO_MUL, R(0, Rgb), SrcT(0), SrcT(0, A, D3DSPSM_COMP),
                                              D3DSIO_MOV | Co, R(0, Alpha), SrcT(0, A),
                                              D3DSIO_MUL, R(0), SrcR(0), V0,
                                              D3DSIO_MUL, R(1, Rgb), SrcT(1), SrcT(1, A),
                                              D3DSIO_MOV | Co, R(1, Alpha), SrcT(1, A),
                                              D3DSIO_MAD, R(0), SrcR(1), V0, SrcR(0),
                                              D3DSIO_MUL, R(1), SrcT(2), SrcR(0, A),
                                              D3DSIO_MAD, R(0), SrcR(1), C0, SrcR(0),
                                              D3DPS_END()};

} // namespace

// Each program is created, looked up, counted and bound. Two of them are then created again so
// that single decoded instructions can be compared field by field.
TEST_F(D3D8Test, MaterialEffectProgramsDecodeForTheBackEnd) {
    struct Program {
        const char *name;
        const DWORD *tokens;
        // Counts DWORDs, including the version and end tokens. For kBumpMap that is 1 version + 2
        // tex of 2 + 3 mul of 4 + 1 mad of 5 + 1 end = 23.
        size_t count;
        // Counts tex instructions as well as arithmetic ones, and a co-issued pair as two:
        // kEnvMapNoBase has tex, mul, mad and the paired mov, so 4.
        size_t instructions;
    } programs[] = {
        {"BumpMapPS", kBumpMap, sizeof(kBumpMap) / 4, 6},
        {"EnvMapPS", kEnvMap, sizeof(kEnvMap) / 4, 5},
        {"EnvMapNoBasePS", kEnvMapNoBase, sizeof(kEnvMapNoBase) / 4, 4},
        {"BumpEnvMapPS", kBumpEnvMap, sizeof(kBumpEnvMap) / 4, 9},
        {"BumpEnvMapFBAlphaPS", kBumpEnvMapFBAlpha, sizeof(kBumpEnvMapFBAlpha) / 4, 12},
        {"BumpEnvMapFBAlphaNoEnvAlphaPS", kBumpEnvMapFBAlphaNoEnvAlpha, sizeof(kBumpEnvMapFBAlphaNoEnvAlpha) / 4, 11},
    };
    IDirect3DDevice8 *d = Device();
    for (const Program &p : programs) {
        DWORD handle = 0;
        ASSERT_EQ(D3D_OK, d->CreatePixelShader(p.tokens, &handle)) << p.name;
        // The cast reaches FindPixelShader, which is called on the concrete device class and not
        // through the public interface. The lookup must give a shader before the size checks below
        // can dereference it.
        const d3d8::PixelShader *shader = static_cast<d3d8::Device *>(d)->FindPixelShader(handle);
        ASSERT_NE(nullptr, shader) << p.name;
        EXPECT_EQ(p.instructions, shader->instructions.size()) << p.name;
        EXPECT_EQ(p.count, shader->tokens.size()) << p.name << ": every token up to the end token is kept";
        EXPECT_EQ(D3D_OK, d->SetPixelShader(handle)) << p.name;
    }
    // What "mul r0, t0, 1 - t0.a" becomes.
    DWORD handle = 0;
    ASSERT_EQ(D3D_OK, d->CreatePixelShader(kBumpMap, &handle));
    // Index 2 is the first arithmetic instruction, because the two tex instructions of kBumpMap
    // occupy 0 and 1.
    const d3d8::PixelShaderInstruction &mul = static_cast<d3d8::Device *>(d)->FindPixelShader(handle)->instructions[2];
    EXPECT_EQ(D3DSIO_MUL, mul.opcode);
    EXPECT_EQ(D3DSPR_TEMP, mul.dest.type);
    EXPECT_EQ((DWORD)D3DSP_WRITEMASK_ALL, mul.dest.writeMask);
    ASSERT_EQ(2u, mul.sourceCount);
    EXPECT_EQ(D3DSPR_TEXTURE, mul.source[1].type);
    // The swizzle is stored shifted down to bit 0, with two bits per channel. Alpha is selector 3,
    // so replicating it gives 3 + 12 + 48 + 192 = 0xFF.
    EXPECT_EQ(0xFFu, mul.source[1].swizzle);
    // The modifier is also stored shifted down, so the platform constant has to be shifted before
    // the comparison. The write mask above is compared unshifted; code that reads these fields
    // must not treat them alike.
    EXPECT_EQ((DWORD)(D3DSPSM_COMP >> D3DSP_SRCMOD_SHIFT), mul.source[1].modifier);
    // ... and the co-issued alpha move of EnvMapNoBasePS.
    ASSERT_EQ(D3D_OK, d->CreatePixelShader(kEnvMapNoBase, &handle));
    // Index 3 follows tex, mul and mad. The pair stays as two separate instructions, with the
    // coissue flag set on the second.
    const d3d8::PixelShaderInstruction &mov = static_cast<d3d8::Device *>(d)->FindPixelShader(handle)->instructions[3];
    EXPECT_TRUE(mov.coissue);
    EXPECT_EQ((DWORD)D3DSP_WRITEMASK_3, mov.dest.writeMask);
    // This handle was never bound; the loop left the last table program current. After deletion
    // the handle is dead, so both binding it and deleting it a second time are refused.
    EXPECT_EQ(D3D_OK, d->DeletePixelShader(handle));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetPixelShader(handle));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DeletePixelShader(handle));

    float coefficient[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(D3D_OK, d->SetPixelShaderConstant(0, coefficient, 1));
    // The constants run from c0 to c7. One vector starting at 7 ends exactly at the limit, while
    // two would also need c8, so the start and the count must be checked together.
    EXPECT_EQ(D3D_OK, d->SetPixelShaderConstant(7, coefficient, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->SetPixelShaderConstant(7, coefficient, 2));
}

// Each row breaks one rule in an otherwise short program, and the decoder must answer with an
// error code and not read beyond the length it was given.
TEST(D3D8ShaderDecode, RefusesWhatCannotBeTranslated) {
    struct Case {
        const char *what;
        // A vector holds exactly the listed tokens, so a row without an end token really stops
        // there. The mad row supplies a destination and two sources where three are needed, and
        // the comment row claims 8 further tokens when only 2 remain.
        std::vector<DWORD> tokens;
    } cases[] = {
        {"a 2.0 program", {D3DPS_VERSION(2, 0), D3DSIO_MOV, R(0), V0, D3DPS_END()}},
        {"a vertex program", {D3DVS_VERSION(1, 1), D3DSIO_MOV, R(0), V0, D3DPS_END()}},
        {"no end token", {D3DPS_VERSION(1, 0), D3DSIO_MOV, R(0), V0}},
        {"an instruction cut short", {D3DPS_VERSION(1, 0), D3DSIO_MAD, R(0), V0, V0}},
        {"no instruction", {D3DPS_VERSION(1, 0), D3DPS_END()}},
        {"an unknown opcode", {D3DPS_VERSION(1, 0), 20, R(0), V0, V0, D3DPS_END()}},
        {"register r2", {D3DPS_VERSION(1, 0), D3DSIO_MOV, R(2), V0, D3DPS_END()}},
        {"constant c8", {D3DPS_VERSION(1, 0), D3DSIO_MOV, R(0), D3D8PsSrc(D3DSPR_CONST, 8), D3DPS_END()}},
        {"input v2", {D3DPS_VERSION(1, 0), D3DSIO_MOV, R(0), D3D8PsSrc(D3DSPR_INPUT, 2), D3DPS_END()}},
        {"texture t4", {D3DPS_VERSION(1, 0), D3DSIO_TEX, Tex(4), D3DPS_END()}},
        {"writing an input", {D3DPS_VERSION(1, 0), D3DSIO_MOV, D3D8PsDst(D3DSPR_INPUT, 0), V0, D3DPS_END()}},
        {"sampling into a temporary", {D3DPS_VERSION(1, 0), D3DSIO_TEX, R(0), D3DPS_END()}},
        {"co-issue without a first", {D3DPS_VERSION(1, 0), D3DSIO_MOV | Co, R(0), V0, D3DPS_END()}},
        {"an arbitrary swizzle", {D3DPS_VERSION(1, 0), D3DSIO_MOV, R(0), D3D8PsSrc(D3DSPR_INPUT, 0, 0x50 << 16),
                                  D3DPS_END()}},
        {"no write mask", {D3DPS_VERSION(1, 0), D3DSIO_MOV, R(0, 0), V0, D3DPS_END()}},
        {"a comment running past the end", {D3DPS_VERSION(1, 0), D3DSIO_COMMENT | (8 << 16), 0, D3DPS_END()}},
    };
    // The limit passed is 1.1, so the 1.0 rows pass the version check and fail for their own
    // reason. In the swizzle row, 0x50 selects x, x, y, y, which is neither the identity order nor
    // one replicated channel.
    for (const Case &c : cases) {
        d3d8::PixelShader shader;
        EXPECT_EQ(D3DERR_INVALIDCALL,
                  d3d8::DecodePixelShader(c.tokens.data(), c.tokens.size(), D3DPS_VERSION(1, 1), &shader))
            << c.what;
    }
    // A comment and a constant definition are skipped and kept.
    const DWORD fine[] = {D3DPS_VERSION(1, 1), D3DSIO_COMMENT | (2 << 16), 0x41414141, 0x42424242,
                          D3DSIO_DEF, D3D8PsDst(D3DSPR_CONST, 3), 0x3F800000, 0, 0, 0x3F800000,
                          D3DSIO_MOV, R(0), D3D8PsSrc(D3DSPR_CONST, 3), D3DPS_END()};
    d3d8::PixelShader shader;
    ASSERT_EQ(D3D_OK, d3d8::DecodePixelShader(fine, sizeof(fine) / 4, D3DPS_VERSION(1, 1), &shader));
    // The comment leaves no instruction behind, but the def does, so def and mov make two. If the
    // comment's length of 2 were not honoured, its payload words would be read as opcodes.
    ASSERT_EQ(2u, shader.instructions.size());
    // The def carries its four values as raw float bits; 0x3F800000 is 1.0f, so they must be
    // reinterpreted and not converted as integers.
    EXPECT_EQ(1.0f, shader.instructions[0].constant[0]);
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d8::DecodePixelShader(fine, sizeof(fine) / 4, D3DPS_VERSION(1, 0), &shader))
        << "a 1.1 program on a 1.0 device";
}

TEST_F(D3D8Test, VertexShaderDeclarationsSetTheStreamStride) {
    IDirect3DDevice8 *d = Device();
    // Each data token holds its type from bit 16 up and its register number in the low bits. The
    // elements follow one another in the stream in the order in which they are listed.
    const DWORD declaration[] = {
        0x20000000,                  // stream 0
        0x40000000 | (2 << 16) | 0,  // v0: three floats
        0x40000000 | (2 << 16) | 3,  // v3: three floats
        0x40000000 | (4 << 16) | 5,  // v5: a packed colour
        0x50000000 | (1 << 16),      // one word skipped
        0xFFFFFFFF,
    };
    DWORD handle = 0;
    ASSERT_EQ(D3D_OK, d->CreateVertexShader(declaration, nullptr, &handle, 0));
    EXPECT_EQ(1u, handle & 1) << "handles are odd, vertex formats even";
    const d3d8::VertexShader *shader = static_cast<d3d8::Device *>(d)->FindVertexShader(handle);
    ASSERT_NE(nullptr, shader);
    // The stride is 12 + 12 + 4 bytes for the elements plus 4 for the skipped word. The skip
    // widens the vertex but adds no element, which is why only three elements are expected.
    EXPECT_EQ(32u, shader->streamStride[0]);
    ASSERT_EQ(3u, shader->elements.size());
    // The colour follows two three-float elements, so it starts at 2 x 12 = 24.
    EXPECT_EQ(24u, shader->elements[2].offset);

    IDirect3DVertexBuffer8 *vb = nullptr;
    // Room for exactly three 32-byte vertices, so one triangle fits with nothing to spare.
    ASSERT_EQ(D3D_OK, d->CreateVertexBuffer(3 * 32, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb));
    ASSERT_EQ(D3D_OK, d->SetVertexShader(handle));
    ASSERT_EQ(D3D_OK, d->BeginScene());
    // Binding a short stride succeeds, because the stride is compared with the declaration only
    // when a draw uses both. Three vertices of 28 bytes would fit the buffer, so its size cannot
    // be the cause of the refusal.
    ASSERT_EQ(D3D_OK, d->SetStreamSource(0, vb, 28));
    EXPECT_EQ(D3DERR_INVALIDCALL, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "stride below the declaration's";
    ASSERT_EQ(D3D_OK, d->SetStreamSource(0, vb, 32));
    EXPECT_EQ(D3D_OK, d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    ASSERT_EQ(D3D_OK, d->EndScene());
    // The handle is still current here. Deleting it must also clear the current shader, or later
    // draws would refer to a deleted declaration.
    ASSERT_EQ(D3D_OK, d->DeleteVertexShader(handle));
    // Starts at 1 so that the 0 expected below has to come from the call.
    DWORD current = 1;
    d->GetVertexShader(&current);
    EXPECT_EQ(0u, current);
    d->SetStreamSource(0, nullptr, 0);
    vb->Release();

    // A data token with no stream token before it has no stream to belong to.
    const DWORD noStream[] = {0x40000000 | (2 << 16), 0xFFFFFFFF};
    EXPECT_EQ(D3DERR_INVALIDCALL, d->CreateVertexShader(noStream, nullptr, &handle, 0));
    // Here the stream token is present, so the element type is the only thing left to refuse.
    const DWORD badType[] = {0x20000000, 0x40000000 | (9 << 16), 0xFFFFFFFF};
    EXPECT_EQ(D3DERR_INVALIDCALL, d->CreateVertexShader(badType, nullptr, &handle, 0));
}

// ValidateDevice checks the stages against the card, or answers what a test set.
TEST_F(D3D8Test, ValidateDeviceChecksStagesAgainstTheCard) {
    struct Case {
        const char *what;
        D3D8TestProfile profile;
        // Colour operations for stages 0 to 2; D3DTOP_DISABLE ends the chain. The two failing rows
        // separate an operation the card lacks from a chain that is too long, since each has its
        // own error code.
        DWORD op0, op1, op2;
        HRESULT expected;
    } cases[] = {
        {"modulate 2x on the full card", D3D8TEST_PROFILE_FULL, D3DTOP_MODULATE, D3DTOP_MODULATE2X, D3DTOP_DISABLE,
         D3D_OK},
        {"multiply-add on the full card", D3D8TEST_PROFILE_FULL, D3DTOP_SELECTARG1, D3DTOP_MULTIPLYADD,
         D3DTOP_MODULATE, D3D_OK},
        {"multiply-add on the minimal card", D3D8TEST_PROFILE_MINIMAL, D3DTOP_SELECTARG1, D3DTOP_MULTIPLYADD,
         D3DTOP_DISABLE, D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"three stages on a two-stage card", D3D8TEST_PROFILE_MINIMAL, D3DTOP_SELECTARG1, D3DTOP_MODULATE,
         D3DTOP_MODULATE, D3DERR_TOOMANYOPERATIONS},
    };
    for (const Case &c : cases) {
        // The profile is set before CreateDevice so that the device is built under the card its
        // row names.
        D3D8TestUseProfile(c.profile);
        D3DFORMAT depth = c.profile == D3D8TEST_PROFILE_FULL ? D3DFMT_D24S8 : D3DFMT_D16;
        ASSERT_EQ(D3D_OK, CreateDevice(Windowed(depth), D3DCREATE_SOFTWARE_VERTEXPROCESSING)) << c.what;
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, c.op0);
        m_Device->SetTextureStageState(1, D3DTSS_COLOROP, c.op1);
        // Alpha is switched off on the later stages so that the colour operations decide the
        // result.
        m_Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        m_Device->SetTextureStageState(2, D3DTSS_COLOROP, c.op2);
        m_Device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Neither 0 nor 1, so the check below also proves that the call writes the pass count,
        // including the 0 expected on failure.
        DWORD passes = 7;
        EXPECT_EQ(c.expected, m_Device->ValidateDevice(&passes)) << c.what;
        EXPECT_EQ(SUCCEEDED(c.expected) ? 1u : 0u, passes) << c.what;
        ReleaseDevice();
    }
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    // With the override on, the configured result and pass count are returned. Two passes differ
    // from the 1 that the stage check reports on success, so the source of the answer is visible.
    D3D8TestGetConfig().validateOverride = true;
    D3D8TestGetConfig().validateResult = D3D_OK;
    D3D8TestGetConfig().validatePasses = 2;
    DWORD passes = 0;
    EXPECT_EQ(D3D_OK, Device()->ValidateDevice(&passes));
    EXPECT_EQ(2u, passes);
    // The output pointer is checked even while the override is active.
    EXPECT_EQ(D3DERR_INVALIDCALL, Device()->ValidateDevice(nullptr));
}
