// The skin plug-in beside material effects: a skinned atomic whose stream
// switches it to the effects pipeline is read as a material-effects skin (the
// skin reads the first byte of this plug-in's atomic extension), with no
// demotion message, and keeps both its skin and its effects flag.
#include "matfx_test.h"
#include "rphanim.h"
#include "rpskin.h"
#include "rtanim.h"
#include "skin_chunks.h"

using namespace ostelin::test;

namespace
{

bool AttachAll()
{
    return RtAnimInitialize() && RpWorldPluginAttach() && RpHAnimPluginAttach() && RpSkinPluginAttach() &&
           RpMatFXPluginAttach();
}

class MatFXSkinTest : public MatFXTest
{
  protected:
    EnginePluginHook BeforeOpen() const override { return AttachAll; }

    static std::vector<RwUInt8> Atomic(bool skinned, RwUInt32 enabled)
    {
        ChunkWriter extension;
        extension.Header(rwID_MATFXPLUGIN, 4).U32(enabled);
        return SkinnedAtomicChunk(skinned, extension.bytes);
    }
    static RpAtomic *Read(std::vector<RwUInt8> bytes)
    {
        MemoryReader reader(bytes);
        if (!reader.stream || !RwStreamFindChunk(reader.stream, rwID_ATOMIC, nullptr, nullptr))
            return nullptr;
        return RpAtomicStreamRead(reader.stream);
    }
};

TEST_P(MatFXSkinTest, ASkinnedEffectsAtomicReadsAsAnEffectsSkin)
{
    struct Case
    {
        const char *name;
        bool skinned;
        RwUInt32 enabled;
        RwUInt32 pipelineOwner;  // plug-in id of the pipeline the atomic ends on
    };
    const Case cases[] = {
        {"skinned with effects", true, 1, 0x116},
        {"skinned without effects", true, 0, 0x116},
        {"effects without a skin", false, 1, rwID_MATFXPLUGIN},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        DebugRecorder::Get().Clear();
        RpAtomic *atomic = Read(Atomic(c.skinned, c.enabled));
        ASSERT_NE(atomic, nullptr);
        EXPECT_EQ(RpMatFXAtomicQueryEffects(atomic), c.enabled ? TRUE : FALSE);
        EXPECT_EQ(RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic)) != nullptr, c.skinned);
        RxPipeline *pipeline = nullptr;
        RpAtomicGetPipeline(atomic, &pipeline);
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->pluginId, c.pipelineOwner);
        EXPECT_EQ(DebugRecorder::Get().Count(rwDEBUGMESSAGE), 0u) << "no demotion to a generic skin";
        RpAtomicDestroy(atomic);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, MatFXSkinTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
