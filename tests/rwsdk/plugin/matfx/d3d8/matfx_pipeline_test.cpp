// The effects pipelines and capabilities: both pipelines owned by 0x120 with
// the effects render callback on their node, the capability flags and the
// pixel-shader message by adapter profile, and the device's refusal of
// compressed bump textures.
#include "matfx_d3d8_fixture.h"

#include "d3d8nodes.h"
#include "d3d8raster.h"

using namespace ostelin::test;

namespace
{

// Adds nothing to the fixture. The tests call StartOn themselves, since the adapter profile is
// part of what they vary.
class MatFXPipelineTest : public MatFXD3D8Test
{
};

// Passed to StartOn to alter the adapter of a profile. Only the shader version drops to 0.0, so
// the full profile's eight stages remain and shader support is tested apart from the stage count.
void NoPixelShaders(D3D8TestAdapter &adapter) { adapter.caps.PixelShaderVersion = D3DPS_VERSION(0, 0); }
// Three stages are still enough for the pixel shaders, as the matching row below expects.
void ThreeStages(D3D8TestAdapter &adapter) { adapter.caps.MaxTextureBlendStages = 3; }

// The node has a different name in each pipeline, so it is looked up by name, and both nodes must
// hold the same callback.
TEST_F(MatFXPipelineTest, PipelinesCarryTheEffectsCallback)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    const struct
    {
        RpMatFXD3D8Pipeline selector;
        const char *node;
    } cases[] = {{rpMATFXD3D8ATOMICPIPELINE, "nodeD3D8AtomicAllInOne.csl"},
                 {rpMATFXD3D8WORLDSECTORPIPELINE, "nodeD3D8WorldSectorAllInOne.csl"}};
    for (const auto &c : cases)
    {
        RxPipeline *pipe = RpMatFXGetD3D8Pipeline(c.selector);
        ASSERT_NE(pipe, nullptr);
        EXPECT_EQ(pipe->pluginId, static_cast<RwUInt32>(rwID_MATFXPLUGIN));
        RxPipelineNode *node = RxPipelineFindNodeByName(pipe, c.node, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(RxD3D8AllInOneGetRenderCallBack(node), &_rwD3D8AtomicMatFXRenderCallback);
    }
    // The values at either end of the selector's range name no pipeline and must give null, not an
    // entry outside the table.
    EXPECT_EQ(RpMatFXGetD3D8Pipeline(rpNAMATFXD3D8PIPELINE), nullptr);
    EXPECT_EQ(RpMatFXGetD3D8Pipeline(rpMATFXD3D8PIPELINEMAX), nullptr);
}

TEST_F(MatFXPipelineTest, CapabilitiesAndShadersFollowTheProfile)
{
    struct Case
    {
        const char *name;
        D3D8TestProfile profile;
        void (*edit)(D3D8TestAdapter &);
        bool shaders;
        RwUInt32 stages;
        bool multiTexture;
    };
    // The stage count follows the adapter's limit: 8, 2, 8 and 3. Multitexturing stays on even
    // with two stages, while shaders need both the version and the stages.
    const Case cases[] = {
        {"full", D3D8TEST_PROFILE_FULL, nullptr, true, 8, true},
        {"minimal", D3D8TEST_PROFILE_MINIMAL, nullptr, false, 2, true},
        {"full without pixel shaders", D3D8TEST_PROFILE_FULL, NoPixelShaders, false, 8, true},
        {"exactly three stages", D3D8TEST_PROFILE_FULL, ThreeStages, true, 3, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartOn(c.profile, c.edit));
        const rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
        EXPECT_EQ(m.numStages, c.stages);
        EXPECT_EQ(m.multiTexture != 0, c.multiTexture);
        // Shaders are made all together or not at all; a mixture fails in either kind of row.
        for (RwUInt32 shader : m.shaders)
            EXPECT_EQ(shader != 0, c.shaders);
        const char *message = c.shaders ? "Device supports pixel shaders and using them."
                                        : "Device doesn't support pixel shaders, using fixed function pipeline.";
        EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGMESSAGE, message));
        // Both validations are still outstanding after a start, before anything has been drawn.
        EXPECT_TRUE(m.dualValidationPending);
        EXPECT_TRUE(m.envValidationPending);
        // Stopped by hand so that the next row can start the engine on another profile within the
        // same test.
        BeforeStop();
        Shutdown();
        // Rows one and four expect the same message, so one left over from an earlier row could
        // hide a missing one.
        DebugRecorder::Get().Clear();
        // The module data is global and outlives the engine, so stopping has to clear its handles
        // or the next start would find stale ones.
        EXPECT_EQ(_rpMatFXD3D8Module.shaders[0], 0u);
        EXPECT_EQ(_rpMatFXD3D8Module.atomicPipe, nullptr);
    }
}

TEST_F(MatFXPipelineTest, CompressedBumpTexturesAreRefused)
{
    ASSERT_TRUE(StartOn(D3D8TEST_PROFILE_FULL));
    RwTexture *base = MakeTexture("base", rwRASTERFORMAT888, 4, 4);
    RwTexture *plain = MakeTexture("plain", rwRASTERFORMAT8888, 4, 4);
    // The uncompressed pair is built first, to show that the later refusals come from the mark
    // alone. The name takes letters in turn from "base" and "plain": b, p, a, l, s, a, e, i, n.
    RwTexture *built = _rpMatFXSetupBumpMapTexture(base, plain);
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(RwTextureGetName(built), "bpalsaein");
    RwTextureDestroy(built);

    /* The raster is marked as holding blocks only for the check. */
    for (RwTexture *compressed : {base, plain})
    {
        _rwD3D8RasterExt *ext = RASTEREXTFROMRASTER(RwTextureGetRaster(compressed));
        // One texture is marked per pass while the call stays the same, so either of the pair
        // being compressed must be enough for a refusal.
        ext->dxtFormat = D3DFMT_DXT1;
        DebugRecorder::Get().Clear();
        EXPECT_EQ(_rpMatFXSetupBumpMapTexture(base, plain), nullptr);
        EXPECT_TRUE(DebugRecorder::Get().Has(
            rwDEBUGERROR, "\n\tThis effect does not support compressed textures.\n\tCheck textures 'base' and 'plain'."));
        if (compressed == plain)
        {
            // With no base the message has only one texture to name, so its wording changes to the
            // singular.
            EXPECT_EQ(_rpMatFXSetupBumpMapTexture(nullptr, plain), nullptr);
            EXPECT_TRUE(DebugRecorder::Get().Has(
                rwDEBUGERROR, "\n\tThis effect does not support compressed textures.\n\tCheck texture 'plain'."));
        }
        // The mark is taken off before the next pass, which would otherwise see two compressed
        // textures.
        ext->dxtFormat = 0;
    }
}

} // namespace
