// The render paths by their recorded device calls: the environment's
// coefficient byte and one-pass forms, dual textures by stage count and the
// doubled multiply's validation, bump maps with and without pixel shaders,
// black drawing without lights, UV transforms, and the palette message.
#include "matfx_d3d8_fixture.h"

#include <algorithm>

using namespace ostelin::test;

namespace
{

// Draws a quad with one effect per case and judges the path taken by what reached the device: the
// number of draws, stage operations, blend states, shaders and constants. A test starts the engine
// with StartOn, builds its quad, sets up the material's effect and calls DrawFrame, whose
// recording the checks then read. Because each DrawFrame clears that recording, expectations apply
// to the latest frame alone. Tests whose cases need a fresh engine restart it inside the loop,
// calling BeforeStop ahead of Shutdown.
void ThreeStages(D3D8TestAdapter &adapter) { adapter.caps.MaxTextureBlendStages = 3; }
void NoPixelShaders(D3D8TestAdapter &adapter) { adapter.caps.PixelShaderVersion = D3DPS_VERSION(0, 0); }

// True says that the value was set at some moment of the frame, not that it was in force for a
// particular draw or at the end.
bool Contains(const std::vector<DWORD> &values, DWORD value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

class MatFXPathsTest : public MatFXD3D8Test
{
  protected:
    /* A quad with an environment map of the coefficient (base optional). */
    RpAtomic *EnvQuad(RwReal coef, bool withBase)
    {
        // Without a base the material has no texture, but the quad still carries coordinates.
        RwTexture *base = withBase ? MakeTexture("base") : nullptr;
        RpAtomic *atomic = MakeQuad(base);
        RpMaterial *material = MaterialOf(atomic);
        RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP);
        RpMatFXMaterialSetupEnvMap(material, MakeTexture("env"), nullptr, FALSE, coef);
        return atomic;
    }
    RpAtomic *DualQuad(RwBlendFunction src, RwBlendFunction dst)
    {
        /* 16-bit opaque textures: every profile holds them. */
        RpAtomic *atomic = MakeQuad(MakeTexture("base", rwRASTERFORMAT565), rpGEOMETRYTEXTURED2);
        RpMaterial *material = MaterialOf(atomic);
        RpMatFXMaterialSetEffects(material, rpMATFXEFFECTDUAL);
        RpMatFXMaterialSetupDualTexture(material, MakeTexture("dual", rwRASTERFORMAT565), src, dst);
        return atomic;
    }
};

TEST_F(MatFXPathsTest, EnvironmentCoefficientChoosesTheForm)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    struct Case
    {
        const char *name;
        RwReal coef;
        bool withBase;
        size_t draws;
        DWORD stage0Op;      // expected among stage 0's colour ops (0: none checked)
        DWORD stage1Op;      // expected among stage 1's colour ops (0: none checked)
        DWORD textureFactor; // expected factor (0: no factor set)
    };
    // The coefficient is expected to act as a byte: 0.0019 x 255 = 0.48 rounds to 0, so no
    // environment is drawn; 0.25 x 255 = 63.75 rounds to 64, or 0x40 in each channel of the
    // factor; 1.01 x 255 = 257.55 would overflow and is held at 255.
    const Case cases[] = {
        {"below 1/510 draws the base only", 0.0019f, true, 1, 0, 0, 0},
        {"full strength without a base adds on stage 0", 1.0f, false, 1, D3DTOP_ADD, 0, 0},
        {"a quarter multiplies and adds the factor", 0.25f, true, 1, 0, D3DTOP_MULTIPLYADD, 0x40404040},
        {"above one is held to full strength", 1.01f, false, 1, D3DTOP_ADD, 0, 0},
        {"negative draws the base only", -0.5f, true, 1, 0, 0, 0},
    };
    // All cases share one engine run; each adds a new quad, and the fixture keeps them until it
    // stops.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        RpAtomic *atomic = EnvQuad(c.coef, c.withBase);
        ASSERT_TRUE(DrawFrame(atomic));
        EXPECT_EQ(Draws(), c.draws);
        if (c.stage0Op)
        {
            EXPECT_TRUE(Contains(StageStates(0, D3DTSS_COLOROP), c.stage0Op));
        }
        if (c.stage1Op)
        {
            // Multiply-add computes argument 0 + argument 1 x argument 2, here the base result
            // plus the environment scaled by the factor, so the three arguments must sit in
            // exactly these places.
            EXPECT_TRUE(Contains(StageStates(1, D3DTSS_COLOROP), c.stage1Op));
            EXPECT_TRUE(Contains(StageStates(1, D3DTSS_COLORARG0), D3DTA_CURRENT));
            EXPECT_TRUE(Contains(StageStates(1, D3DTSS_COLORARG1), D3DTA_TEXTURE));
            EXPECT_TRUE(Contains(StageStates(1, D3DTSS_COLORARG2), D3DTA_TFACTOR));
        }
        if (c.textureFactor)
        {
            EXPECT_TRUE(Contains(RenderStates(D3DRS_TEXTUREFACTOR), c.textureFactor));
        }
        else
        {
            // Full strength needs no scaling and the base alone has nothing to scale, so a factor
            // here would mean that the wrong form was chosen.
            EXPECT_TRUE(RenderStates(D3DRS_TEXTUREFACTOR).empty());
        }
        // Only the base-only cases expect no operation on either stage. For them no stage may
        // generate coordinates from the normals; the low bits of the value hold the coordinate
        // set, hence the 1 on stage 1.
        if (c.draws == 1 && !c.stage0Op && !c.stage1Op)
        {
            EXPECT_FALSE(Contains(StageStates(0, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACENORMAL));
            EXPECT_FALSE(Contains(StageStates(1, D3DTSS_TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACENORMAL | 1));
        }
    }
}

TEST_F(MatFXPathsTest, DualBlendByAlphaNeedsThreeStages)
{
    struct Case
    {
        const char *name;
        D3D8TestProfile profile;
        void (*edit)(D3D8TestAdapter &);
        size_t draws;
    };
    const Case cases[] = {
        {"two stages", D3D8TEST_PROFILE_MINIMAL, nullptr, 2},
        {"three stages", D3D8TEST_PROFILE_FULL, ThreeStages, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOn(c.profile, c.edit));
        RpAtomic *atomic = DualQuad(rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
        ASSERT_TRUE(DrawFrame(atomic));
        EXPECT_EQ(Draws(), c.draws);
        // Compared as an equality so that the operation must be present in the one-pass case and
        // absent from the two-pass one.
        EXPECT_EQ(Contains(StageStates(1, D3DTSS_COLOROP), D3DTOP_BLENDTEXTUREALPHA), c.draws == 1);
        if (c.draws == 2)
        {
            /* The dual pass reads the second coordinates without writing depth. */
            EXPECT_TRUE(Contains(StageStates(0, D3DTSS_TEXCOORDINDEX), 1));
            EXPECT_TRUE(Contains(RenderStates(D3DRS_ZWRITEENABLE), FALSE));
        }
        // The quad and its textures are released while this engine still runs; the next case then
        // starts afresh on its own adapter.
        BeforeStop();
        Shutdown();
    }
}

TEST_F(MatFXPathsTest, DoubledMultiplyIsValidatedOnce)
{
    struct Case
    {
        const char *name;
        bool validates;
        size_t draws;
    };
    const Case cases[] = {{"valid in one pass", true, 1}, {"two passes needed", false, 2}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
        // Setting the answer after the start is early enough, because validation is expected
        // during the first draw that needs the doubled multiply, not while the engine starts.
        D3D8TestGetConfig().validateOverride = true;
        D3D8TestGetConfig().validatePasses = c.validates ? 1 : 2;
        RpAtomic *atomic = DualQuad(rwBLENDDESTCOLOR, rwBLENDSRCCOLOR);
        ASSERT_TRUE(DrawFrame(atomic));
        EXPECT_EQ(Count(D3D8CALL_VALIDATEDEVICE), 1u);
        EXPECT_EQ(Draws(), c.draws);
        // The module keeps the answer in this flag, which is what spares the second frame another
        // validation.
        EXPECT_EQ(_rpMatFXD3D8Module.modulate2x != 0, c.validates);
        ASSERT_TRUE(DrawFrame(atomic));
        // The count covers the second frame alone, so zero means that the stored answer was used,
        // whether it was yes or no.
        EXPECT_EQ(Count(D3D8CALL_VALIDATEDEVICE), 0u) << "validated once";
        EXPECT_EQ(Draws(), c.draws);
        BeforeStop();
        Shutdown();
    }
}

TEST_F(MatFXPathsTest, BumpWithEnvironmentByShaderSupport)
{
    struct Case
    {
        const char *name;
        void (*edit)(D3D8TestAdapter &);
        size_t draws;
    };
    // Fixed function needs two embossing passes and one for the environment, three draws in all; a
    // pixel shader does the same in one.
    const Case cases[] = {{"fixed function", NoPixelShaders, 3}, {"pixel shaders", nullptr, 1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL, c.edit));
        RpAtomic *atomic = MakeQuad(MakeTexture("base", rwRASTERFORMAT888, 4, 4));
        RpMaterial *material = MaterialOf(atomic);
        RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPENVMAP);
        ASSERT_TRUE(RpMatFXMaterialSetupBumpMap(material, MakeTexture("bump", rwRASTERFORMAT888, 4, 4), nullptr, 1.0f));
        ASSERT_TRUE(RpMatFXMaterialSetupEnvMap(material, MakeTexture("env"), nullptr, FALSE, 0.5f));
        ASSERT_TRUE(DrawFrame(atomic));
        EXPECT_EQ(Draws(), c.draws);
        const std::vector<D3D8TestCall> shaders = D3D8TestCallsOf(D3D8CALL_SETPIXELSHADER);
        // Zero is excluded because it deselects a shader, and a module entry that holds no shader
        // is zero too. Without that test, 0 == 0 would pass for the environment shader on an
        // adapter that has none.
        const bool envShader = std::any_of(shaders.begin(), shaders.end(), [](const D3D8TestCall &call) {
            return call.a[0] != 0 && call.a[0] == _rpMatFXD3D8Module.shaders[rpMATFXBUMPENVMAPPS];
        });
        EXPECT_EQ(envShader, c.edit == nullptr);
        if (!c.edit)
        {
            ASSERT_EQ(Count(D3D8CALL_SETPIXELSHADERCONSTANT), 1u);
            EXPECT_EQ(D3D8TestCallsOf(D3D8CALL_SETPIXELSHADERCONSTANT)[0].a[0], 0u);
        }
        else
        {
            /* Two embossing passes, then the environment added with source alpha and one. */
            EXPECT_TRUE(Contains(RenderStates(D3DRS_SRCBLEND), D3DBLEND_INVSRCALPHA));
            // The quad was made with a single coordinate set, so index 1 here refers to a second
            // set that the bump effect supplies in its own vertices.
            EXPECT_TRUE(Contains(StageStates(0, D3DTSS_TEXCOORDINDEX), 1));
            EXPECT_TRUE(Contains(RenderStates(D3DRS_DESTBLEND), D3DBLEND_ONE));
        }
        BeforeStop();
        Shutdown();
    }
}

TEST_F(MatFXPathsTest, ABumpMeshThatCannotBeReadDrawsPlainly)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    RpAtomic *atomic = MakeQuad(MakeTexture("base", rwRASTERFORMAT888, 4, 4));
    RpMaterial *material = MaterialOf(atomic);
    RpMatFXMaterialSetEffects(material, rpMATFXEFFECTBUMPMAP);
    ASSERT_TRUE(RpMatFXMaterialSetupBumpMap(material, MakeTexture("bump", rwRASTERFORMAT888, 4, 4), nullptr, 1.0f));
    ASSERT_TRUE(DrawFrame(atomic));
    // Direct3D 8 takes a vertex format code through SetVertexShader, so the format shows which
    // vertices were drawn. This first frame proves that the perturbed copy is normally used, which
    // gives its absence below a meaning.
    const std::vector<D3D8TestCall> first = D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const D3D8TestCall &c) { return c.a[0] == rpMATFXBUMPFVF; }))
        << "drawn from the perturbed copy when readable";
    /* The dynamic buffer's lock goes through; the mesh's own buffer refuses. */
    D3D8TestFailNext(D3D8TEST_FAIL_LOCK, D3DERR_INVALIDCALL, 1);
    ASSERT_TRUE(DrawFrame(atomic));
    // No failure left pending proves that the refused lock really happened; otherwise the frame
    // would not have tested the fallback.
    EXPECT_EQ(D3D8TestPendingFailures(D3D8TEST_FAIL_LOCK), 0);
    EXPECT_EQ(Draws(), 1u);
    for (const D3D8TestCall &call : D3D8TestCallsOf(D3D8CALL_SETVERTEXSHADER))
        EXPECT_NE(call.a[0], rpMATFXBUMPFVF) << "drawn from the mesh's own buffer";
}

TEST_F(MatFXPathsTest, UnlitWithoutPrelightDrawsBlack)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    // At full strength the environment needs no texture factor, so a factor recorded below comes
    // from the black drawing.
    RpAtomic *atomic = EnvQuad(1.0f, true);
    // The quad has no prelit colours either, so with lighting off its vertices carry no diffuse
    // colour. Direct3D would take white for it, which is why black has to come from the texture
    // factor, with alpha kept at 255.
    RpGeometrySetFlags(RpAtomicGetGeometry(atomic), RpGeometryGetFlags(RpAtomicGetGeometry(atomic)) & ~rpGEOMETRYLIGHT);
    SetLighting(false);
    ASSERT_TRUE(DrawFrame(atomic));
    EXPECT_EQ(Draws(), 1u);
    EXPECT_TRUE(Contains(RenderStates(D3DRS_TEXTUREFACTOR), 0xFF000000u));
    EXPECT_TRUE(Contains(StageStates(0, D3DTSS_COLORARG2), D3DTA_TFACTOR));
    DWORD arg2 = 0;
    // Reads the driver's current state rather than the recording, since what matters is what the
    // next draw will inherit.
    RwD3D8GetTextureStageState(0, D3DTSS_COLORARG2, &arg2);
    EXPECT_EQ(arg2, static_cast<DWORD>(D3DTA_DIFFUSE)) << "stage 0 back to the diffuse colour";
}

TEST_F(MatFXPathsTest, IdentityUVTransformLeavesTheStageAlone)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    RpAtomic *atomic = MakeQuad(MakeTexture("base"));
    RpMaterial *material = MaterialOf(atomic);
    RpMatFXMaterialSetEffects(material, rpMATFXEFFECTUVTRANSFORM);
    RwMatrix matrix;
    RwMatrixSetIdentity(&matrix);
    // The material refers to this matrix instead of copying it: the change made below reaches the
    // second frame without another call. The matrix must therefore outlive the last draw.
    RpMatFXMaterialSetUVTransformMatrices(material, &matrix, nullptr);
    ASSERT_TRUE(DrawFrame(atomic));
    EXPECT_TRUE(StageStates(0, D3DTSS_TEXTURETRANSFORMFLAGS).empty());

    matrix.pos = {0.25f, 0.5f, 0.0f};
    // Needed after writing to the matrix directly: it clears the identity flag, which would
    // otherwise let the moved matrix still pass for an identity.
    RwMatrixUpdate(&matrix);
    ASSERT_TRUE(DrawFrame(atomic));
    EXPECT_TRUE(Contains(StageStates(0, D3DTSS_TEXTURETRANSFORMFLAGS), D3DTTFF_COUNT2));
    const std::vector<D3D8TestCall> transforms = D3D8TestCallsOf(D3D8CALL_SETTRANSFORM);
    const auto texture0 = std::find_if(transforms.begin(), transforms.end(),
                                       [](const D3D8TestCall &call) { return call.a[0] == D3DTS_TEXTURE0; });
    ASSERT_NE(texture0, transforms.end());
    // Two-component coordinates are extended to (u, v, 1), so the translation belongs in the third
    // row, not the fourth: (0, 0) becomes (0.25, 0.5).
    EXPECT_EQ(texture0->matrix._31, 0.25f);
    EXPECT_EQ(texture0->matrix._32, 0.5f);
    EXPECT_EQ(texture0->matrix._11, 1.0f);
    DWORD transformFlags = 0;
    RwD3D8GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &transformFlags);
    EXPECT_EQ(transformFlags, static_cast<DWORD>(D3DTTFF_DISABLE)) << "the transform is switched off again";
}

TEST_F(MatFXPathsTest, PaletteMessageAppearsOnce)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    // Base and environment are both palettized, and Direct3D 8 has one current palette for all
    // stages, so even the full profile must draw them in separate passes.
    RpAtomic *atomic = MakeQuad(MakeTexture("pbase", rwRASTERFORMATPAL8 | rwRASTERFORMAT8888));
    RpMaterial *material = MaterialOf(atomic);
    RpMatFXMaterialSetEffects(material, rpMATFXEFFECTENVMAP);
    RpMatFXMaterialSetupEnvMap(material, MakeTexture("penv", rwRASTERFORMATPAL8 | rwRASTERFORMAT8888), nullptr,
                               TRUE, 0.5f);
    // Messages from the engine's start are dropped, so that the count below covers the two frames
    // only.
    DebugRecorder::Get().Clear();
    ASSERT_TRUE(DrawFrame(atomic));
    EXPECT_EQ(Draws(), 2u);
    ASSERT_TRUE(DrawFrame(atomic));
    // The second frame still takes two passes; only the message is held back, not the fallback.
    EXPECT_EQ(Draws(), 2u);
    const std::string text = "\n\tD3D8 is unable to use more than one palettized texture at a time.\n\tMulti-texture is "
                             "not available, using multi-pass.\n\tCheck textures 'pbase' and 'penv'.";
    const std::vector<std::string> messages = DebugRecorder::Get().Texts(rwDEBUGMESSAGE);
    // The whole text is compared, so the names of both textures must appear in the order base,
    // then environment.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), text), 1);
}

} // namespace
