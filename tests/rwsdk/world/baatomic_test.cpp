// Atomics: defaults, geometry references and the sphere they copy, the
// interpolated sphere (blends, equal and out-of-range targets), the world
// sphere under scaled and rotated frames, interpolator setters and the frame,
// clones with plug-in data, rendering through the pipelines, pre-instancing,
// creation failures and the clump module's close with live atomics.
#include <gtest/gtest.h>

#include <vector>

#include "debug_recorder.h"
#include "rpworldpriv.h"
#include "test_memory.h"
#include "world_fixture.h"

using namespace ostelin::test;

namespace
{

// A test plug-in on atomics: a word of data, counted constructions, copied by the copier; its
// constructor can be made to fail.
constexpr RwUInt32 kPluginID = 0xFF71;
RwInt32 s_Offset = -1;
int s_Live = 0;
bool s_FailConstructor = false;

RwUInt32 &Word(RpAtomic *atomic) { return *RWPLUGINOFFSET(RwUInt32, atomic, s_Offset); }

bool AttachWorldAndPlugin()
{
    s_FailConstructor = false;
    if (!RpWorldPluginAttach())
        return false;
    s_Offset = RpAtomicRegisterPlugin(
        sizeof(RwUInt32), kPluginID,
        [](void *object, RwInt32 offset, RwInt32) -> void * {
            if (s_FailConstructor)
                return nullptr;
            *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
            s_Live++;
            return object;
        },
        [](void *object, RwInt32, RwInt32) -> void * {
            s_Live--;
            return object;
        },
        [](void *dst, const void *src, RwInt32 offset, RwInt32) -> void * {
            *RWPLUGINOFFSET(RwUInt32, dst, offset) = *RWPLUGINOFFSET(RwUInt32, const_cast<void *>(src), offset);
            return dst;
        });
    return s_Offset >= 0;
}

// What the recording pipeline saw: the data of every execution, and the geometry flags then.
std::vector<void *> s_Executed;
std::vector<RwUInt32> s_GeometryFlagsSeen;
bool s_FailExecution = false;

RwBool RecordingBody(RxPipelineNode *, const RxPipelineNodeParam *params)
{
    s_Executed.push_back(params->data);
    auto *atomic = static_cast<RpAtomic *>(params->data);
    s_GeometryFlagsSeen.push_back(atomic->geometry ? atomic->geometry->flags : 0);
    return !s_FailExecution;
}

RxNodeDefinition MakeRecorderDef()
{
    RxNodeDefinition def = {};
    def.name = "AtomicRecorder.csl";
    def.bodyFn = RecordingBody;
    return def;
}
RxNodeDefinition s_RecorderDef = MakeRecorderDef();

RxPipeline *RecordingPipeline()
{
    RxPipeline *pipeline = RxPipelineCreate();
    RxLockedPipe *locked = RxPipelineLock(pipeline);
    RxLockedPipeAddFragment(locked, nullptr, &s_RecorderDef, nullptr);
    return RxLockedPipeUnlock(locked);
}

// A geometry of 3 vertices with one morph target per sphere.
RpGeometry *GeometryWithSpheres(const std::vector<RwSphere> &spheres, RwUInt32 format = rpGEOMETRYPOSITIONS)
{
    RpGeometry *geometry = RpGeometryCreate(3, 0, format);
    if (spheres.size() > 1)
        RpGeometryAddMorphTargets(geometry, static_cast<RwInt32>(spheres.size()) - 1);
    for (size_t i = 0; i < spheres.size(); i++)
        RpMorphTargetSetBoundingSphere(RpGeometryGetMorphTarget(geometry, static_cast<RwInt32>(i)), &spheres[i]);
    return geometry;
}

void ExpectSphere(const RwSphere &actual, const RwSphere &expected, const char *what)
{
    EXPECT_FLOAT_EQ(actual.radius, expected.radius) << what;
    EXPECT_FLOAT_EQ(actual.center.x, expected.center.x) << what;
    EXPECT_FLOAT_EQ(actual.center.y, expected.center.y) << what;
    EXPECT_FLOAT_EQ(actual.center.z, expected.center.z) << what;
}

class AtomicTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        s_Live = 0;
        s_Executed.clear();
        s_GeometryFlagsSeen.clear();
        s_FailExecution = false;
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        if (m_Pipeline)
        {
            RpAtomicSetDefaultPipeline(nullptr);
            RxPipelineDestroy(m_Pipeline);
        }
        WorldTest::TearDown();
        EXPECT_EQ(s_Live, 0);
    }
    EnginePluginHook BeforeOpen() const override { return AttachWorldAndPlugin; }

    // Makes a recording pipeline the default atomic pipeline.
    RxPipeline *UseRecordingDefault()
    {
        m_Pipeline = RecordingPipeline();
        RpAtomicSetDefaultPipeline(m_Pipeline);
        return m_Pipeline;
    }

    RxPipeline *m_Pipeline = nullptr;
};

const RwSphere kSphereA = {{0.0f, 0.0f, 0.0f}, 1.0f};
const RwSphere kSphereB = {{2.0f, 4.0f, -6.0f}, 3.0f};
const RwSphere kSphereC = {{9.0f, 9.0f, 9.0f}, 7.0f};

// --- Objects ---

TEST_P(AtomicTest, ANewAtomicHasItsDefaults)
{
    RpAtomic *atomic = RpAtomicCreate();
    ASSERT_NE(atomic, nullptr);
    EXPECT_EQ(rwObjectGetType(atomic), rwATOMICTYPE);
    EXPECT_EQ(RpAtomicGetFlags(atomic), 0x05u);
    EXPECT_EQ(rwObjectGetPrivateFlags(atomic), rpATOMICPRIVATEWORLDBOUNDDIRTY);
    const RpInterpolator *interp = RpAtomicGetInterpolator(atomic);
    EXPECT_EQ(interp->flags, 0x03);
    EXPECT_EQ(RpInterpolatorGetScale(interp), 1.0f);
    EXPECT_EQ(interp->recipTime, 1.0f);
    EXPECT_EQ(RpInterpolatorGetValue(interp), 0.0f);
    EXPECT_EQ(RpInterpolatorGetStartMorphTarget(interp), 0);
    EXPECT_EQ(RpInterpolatorGetEndMorphTarget(interp), 0);
    EXPECT_EQ(RpAtomicGetFrame(atomic), nullptr);
    EXPECT_EQ(RpAtomicGetGeometry(atomic), nullptr);
    EXPECT_EQ(RpAtomicGetClump(atomic), nullptr);
    RxPipeline *pipeline = reinterpret_cast<RxPipeline *>(1);
    EXPECT_EQ(RpAtomicGetPipeline(atomic, &pipeline), atomic);
    EXPECT_EQ(pipeline, nullptr);
    EXPECT_EQ(s_Live, 1);

    const RpAtomicCallBackRender defaultCallBack = RpAtomicGetRenderCallBack(atomic);
    ASSERT_NE(defaultCallBack, nullptr);
    RpAtomicSetRenderCallBack(atomic, [](RpAtomic *a) { return a; });
    EXPECT_NE(RpAtomicGetRenderCallBack(atomic), defaultCallBack);
    RpAtomicSetRenderCallBack(atomic, nullptr);
    EXPECT_EQ(RpAtomicGetRenderCallBack(atomic), defaultCallBack);
    EXPECT_EQ(RpAtomicSetFlags(atomic, 0x1F01), atomic);
    EXPECT_EQ(RpAtomicGetFlags(atomic), 0x01u);
    EXPECT_TRUE(RpAtomicValidatePlugins(atomic));
    EXPECT_TRUE(RpAtomicDestroy(atomic));
}

TEST_P(AtomicTest, CreationFailuresLeaveNothingBehind)
{
    s_FailConstructor = true;
    EXPECT_EQ(RpAtomicCreate(), nullptr);
    s_FailConstructor = false;
    if (GetParam() == kPlainMode)
    {
        TestMemory::Get().FailAllocation(1);
        EXPECT_EQ(RpAtomicCreate(), nullptr);
        TestMemory::Get().FailAllocation(0);
    }
    EXPECT_EQ(s_Live, 0);
}

TEST_P(AtomicTest, SettingAGeometryMovesReferencesAndCopiesTheSphereOnlyWhenAsked)
{
    RpGeometry *first = GeometryWithSpheres({kSphereB});
    RpGeometry *second = GeometryWithSpheres({kSphereC});
    RpAtomic *atomic = RpAtomicCreate();

    EXPECT_EQ(RpAtomicSetGeometry(atomic, first, 0), atomic);
    EXPECT_EQ(first->refCount, 2);
    ExpectSphere(atomic->boundingSphere, kSphereB, "copied from morph target 0");

    // The same geometry again changes nothing, whatever the flags.
    atomic->boundingSphere = kSphereA;
    for (RwUInt32 flags : {0u, 1u})
    {
        RpAtomicSetGeometry(atomic, first, flags);
        EXPECT_EQ(first->refCount, 2);
        ExpectSphere(atomic->boundingSphere, kSphereA, "not recopied");
    }

    // Bit 0x01 keeps the current sphere; the old geometry's reference is dropped.
    RpAtomicSetGeometry(atomic, second, 1);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(second->refCount, 2);
    ExpectSphere(atomic->boundingSphere, kSphereA, "kept");

    RpAtomicSetGeometry(atomic, nullptr, 0);
    EXPECT_EQ(second->refCount, 1);
    ExpectSphere(atomic->boundingSphere, kSphereA, "no geometry, no copy");

    // The atomic's reference keeps a geometry alive after its creator let go, and destroy drops it.
    RpAtomicSetGeometry(atomic, second, 0);
    RpGeometryDestroy(second);
    EXPECT_EQ(second->refCount, 1);
    RpGeometryDestroy(first);
    EXPECT_TRUE(RpAtomicDestroy(atomic));
}

// --- Spheres ---

TEST_P(AtomicTest, TheInterpolatedSphereFollowsTheBlend)
{
    struct Case
    {
        const char *what;
        RwInt32 start, end;
        RwReal value, scale;
        RwSphere expected;
    };
    const Case cases[] = {
        {"start of the blend", 0, 1, 0.0f, 1.0f, kSphereA},
        {"half way", 0, 1, 0.5f, 1.0f, {{1.0f, 2.0f, -3.0f}, 2.0f}},
        {"a quarter with scale 2", 0, 1, 0.5f, 2.0f, {{0.5f, 1.0f, -1.5f}, 1.5f}},
        {"end of the blend", 0, 1, 1.0f, 1.0f, kSphereB},
        {"equal targets", 2, 2, 0.5f, 1.0f, kSphereC},
        {"end out of range", 1, 3, 0.5f, 1.0f, kSphereA},
        {"start out of range", 7, 1, 0.5f, 1.0f, kSphereA},
        {"negative start", -1, 1, 0.5f, 1.0f, kSphereA},
        {"negative, equal", -2, -2, 0.5f, 1.0f, kSphereA},
    };
    RpGeometry *geometry = GeometryWithSpheres({kSphereA, kSphereB, kSphereC});
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpInterpolator *interp = RpAtomicGetInterpolator(atomic);
    for (const Case &c : cases)
    {
        RpInterpolatorSetStartMorphTarget(interp, c.start, atomic);
        RpInterpolatorSetEndMorphTarget(interp, c.end, atomic);
        RpInterpolatorSetValue(interp, c.value, atomic);
        RpInterpolatorSetScale(interp, c.scale, atomic);
        rwObjectSetPrivateFlags(atomic, 0);
        ExpectSphere(*RpAtomicGetBoundingSphere(atomic), c.expected, c.what);
        EXPECT_EQ(interp->flags & rpINTERPOLATORDIRTYSPHERE, 0) << c.what;
        EXPECT_EQ(rwObjectGetPrivateFlags(atomic), rpATOMICPRIVATEWORLDBOUNDDIRTY) << c.what;
    }
    RpAtomicDestroy(atomic);
    RpGeometryDestroy(geometry);
}

TEST_P(AtomicTest, WithoutAGeometryTheSphereStaysStale)
{
    RpAtomic *atomic = RpAtomicCreate();
    ExpectSphere(*RpAtomicGetBoundingSphere(atomic), {{0, 0, 0}, 0}, "zero");
    EXPECT_EQ(RpAtomicGetInterpolator(atomic)->flags & rpINTERPOLATORDIRTYSPHERE, rpINTERPOLATORDIRTYSPHERE);
    RpAtomicDestroy(atomic);
}

TEST_P(AtomicTest, TheWorldSphereFollowsTheFramesMatrix)
{
    struct Case
    {
        const char *what;
        RwV3d scale;
        RwReal angle;   // about z, degrees
        RwSphere expected;
    };
    // The local sphere: centre (1, 2, 3), radius 2; every frame is also moved by (10, 0, 0).
    const Case cases[] = {
        {"identity", {1, 1, 1}, 0.0f, {{11, 2, 3}, 2}},
        {"uniform scale 2", {2, 2, 2}, 0.0f, {{12, 4, 6}, 4}},
        {"scaled 2, 1, 1", {2, 1, 1}, 0.0f, {{12, 2, 3}, 4}},
        {"rotated a quarter turn", {1, 1, 1}, 90.0f, {{8, 1, 3}, 2}},
    };
    const RwSphere local = {{1, 2, 3}, 2};
    RpGeometry *geometry = GeometryWithSpheres({local});
    for (const Case &c : cases)
    {
        RwFrame *frame = RwFrameCreate();
        RwFrameScale(frame, &c.scale, rwCOMBINEREPLACE);
        const RwV3d zAxis = {0, 0, 1};
        if (c.angle != 0.0f)
            RwFrameRotate(frame, &zAxis, c.angle, rwCOMBINEPOSTCONCAT);
        const RwV3d move = {10, 0, 0};
        RwFrameTranslate(frame, &move, rwCOMBINEPOSTCONCAT);
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpAtomicSetFrame(atomic, frame);
        const RwSphere *world = RpAtomicGetWorldBoundingSphere(atomic);
        EXPECT_NEAR(world->radius, c.expected.radius, 1e-5f) << c.what;
        EXPECT_NEAR(world->center.x, c.expected.center.x, 1e-5f) << c.what;
        EXPECT_NEAR(world->center.y, c.expected.center.y, 1e-5f) << c.what;
        EXPECT_NEAR(world->center.z, c.expected.center.z, 1e-5f) << c.what;
        EXPECT_EQ(rwObjectGetPrivateFlags(atomic) & rpATOMICPRIVATEWORLDBOUNDDIRTY, 0) << c.what;

        // Cached until the frame moves.
        const RwV3d step = {0, 0, 5};
        RwFrameTranslate(frame, &step, rwCOMBINEPOSTCONCAT);
        EXPECT_NEAR(RpAtomicGetWorldBoundingSphere(atomic)->center.z, c.expected.center.z + 5, 1e-5f) << c.what;
        RpAtomicDestroy(atomic);
        RwFrameDestroy(frame);
    }
    RpGeometryDestroy(geometry);
}

TEST_P(AtomicTest, TheWorldSphereOfAnAtomicWithoutAFrameIsReportedAndTheLocalOne)
{
    RpGeometry *geometry = GeometryWithSpheres({kSphereB});
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    DebugRecorder::Get().Clear();
    EXPECT_EQ(RpAtomicGetWorldBoundingSphere(atomic), &atomic->boundingSphere);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "RpAtomicGetFrame(atomic)"));
    RpAtomicDestroy(atomic);
    RpGeometryDestroy(geometry);
}

TEST_P(AtomicTest, InterpolatorSettersMarkTheFrameUnlessTold)
{
    using Setter = void (*)(RpInterpolator *, RpAtomic *);
    const Setter setters[] = {
        [](RpInterpolator *i, RpAtomic *a) { RpInterpolatorSetStartMorphTarget(i, 1, a); },
        [](RpInterpolator *i, RpAtomic *a) { RpInterpolatorSetEndMorphTarget(i, 1, a); },
        [](RpInterpolator *i, RpAtomic *a) { RpInterpolatorSetValue(i, 0.25f, a); },
        [](RpInterpolator *i, RpAtomic *a) { RpInterpolatorSetScale(i, 4.0f, a); },
    };
    RpGeometry *geometry = GeometryWithSpheres({kSphereA, kSphereB});
    RwFrame *frame = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpAtomicSetFrame(atomic, frame);
    RpInterpolator *interp = RpAtomicGetInterpolator(atomic);
    for (RwInt32 noFrameDirty : {0, static_cast<RwInt32>(rpINTERPOLATORNOFRAMEDIRTY)})
    {
        for (Setter set : setters)
        {
            _rwFrameSyncDirty();
            ASSERT_EQ(RwFrameDirty(frame), 0u);
            interp->flags = noFrameDirty;
            set(interp, atomic);
            EXPECT_EQ(interp->flags, noFrameDirty | 0x03);
            EXPECT_EQ(RwFrameDirty(frame) != 0, noFrameDirty == 0);
        }
    }
    EXPECT_EQ(interp->recipTime, 0.25f);

    // The frame's synchronisation refreshes the sphere and marks the world sphere.
    interp->flags = 0;
    RpInterpolatorSetValue(interp, 4.0f, atomic);
    rwObjectSetPrivateFlags(atomic, 0);
    _rwFrameSyncDirty();
    EXPECT_EQ(interp->flags & rpINTERPOLATORDIRTYSPHERE, 0);
    ExpectSphere(atomic->boundingSphere, kSphereB, "start and end both 1: target 1's sphere");
    EXPECT_EQ(rwObjectGetPrivateFlags(atomic), rpATOMICPRIVATEWORLDBOUNDDIRTY);
    RpAtomicDestroy(atomic);
    RwFrameDestroy(frame);
    RpGeometryDestroy(geometry);
}

// --- Clones ---

TEST_P(AtomicTest, AClonesSharesTheGeometryAndKeepsTheSettingsButNotThePlacement)
{
    RpGeometry *geometry = GeometryWithSpheres({kSphereA, kSphereB});
    RwFrame *frame = RwFrameCreate();
    RpAtomic *atomic = RpAtomicCreate();
    RpAtomicSetGeometry(atomic, geometry, 0);
    RpAtomicSetFrame(atomic, frame);
    RpAtomicSetFlags(atomic, rpATOMICRENDER);
    const RpAtomicCallBackRender callback = [](RpAtomic *a) { return a; };
    RpAtomicSetRenderCallBack(atomic, callback);
    RxPipeline *pipeline = RecordingPipeline();
    RpAtomicSetPipeline(atomic, pipeline);
    RpInterpolator *interp = RpAtomicGetInterpolator(atomic);
    RpInterpolatorSetEndMorphTarget(interp, 1, atomic);
    RpInterpolatorSetValue(interp, 0.5f, atomic);
    RpAtomicGetWorldBoundingSphere(atomic);
    Word(atomic) = 0xCAFE;

    RpAtomic *clone = RpAtomicClone(atomic);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RpAtomicGetGeometry(clone), geometry);
    EXPECT_EQ(geometry->refCount, 3);
    EXPECT_EQ(RpAtomicGetFlags(clone), static_cast<RwUInt32>(rpATOMICRENDER));
    EXPECT_EQ(RpAtomicGetRenderCallBack(clone), callback);
    RxPipeline *cloned = nullptr;
    RpAtomicGetPipeline(clone, &cloned);
    EXPECT_EQ(cloned, pipeline);
    EXPECT_EQ(clone->interpolator.endMorphTarget, 1);
    EXPECT_EQ(clone->interpolator.position, 0.5f);
    ExpectSphere(clone->boundingSphere, atomic->boundingSphere, "copied");
    EXPECT_EQ(RpAtomicGetFrame(clone), nullptr);
    EXPECT_EQ(RpAtomicGetClump(clone), nullptr);
    EXPECT_EQ(clone->repEntry, nullptr);
    EXPECT_EQ(rwObjectGetPrivateFlags(clone) & rpATOMICPRIVATEWORLDBOUNDDIRTY, rpATOMICPRIVATEWORLDBOUNDDIRTY);
    EXPECT_EQ(Word(clone), 0xCAFEu);
    EXPECT_EQ(s_Live, 2);

    RpAtomicDestroy(clone);
    RpAtomicDestroy(atomic);
    EXPECT_EQ(geometry->refCount, 1);
    RxPipelineDestroy(pipeline);
    RwFrameDestroy(frame);
    RpGeometryDestroy(geometry);
}

// --- Rendering ---

TEST_P(AtomicTest, RenderingExecutesTheAtomicsPipelineOrTheDefault)
{
    RxPipeline *fallback = UseRecordingDefault();
    RpAtomic *atomic = RpAtomicCreate();
    EXPECT_EQ(RpAtomicRender(atomic), atomic);
    RxPipeline *own = RecordingPipeline();
    RpAtomicSetPipeline(atomic, own);
    EXPECT_EQ(RpAtomicRender(atomic), atomic);
    EXPECT_EQ(s_Executed, (std::vector<void *>{atomic, atomic}));

    // A failed execution fails the render; so does a callback that fails.
    s_FailExecution = true;
    EXPECT_EQ(RpAtomicRender(atomic), nullptr);
    s_FailExecution = false;
    RpAtomicSetRenderCallBack(atomic, [](RpAtomic *) -> RpAtomic * { return nullptr; });
    EXPECT_EQ(RpAtomicRender(atomic), nullptr);
    EXPECT_EQ(s_Executed.size(), 3u);
    (void)fallback;
    RpAtomicDestroy(atomic);
    RxPipelineDestroy(own);
}

TEST_P(AtomicTest, InstancingRendersOnlyASingleTargetGeometryThatIsNotNativeYet)
{
    UseRecordingDefault();
    struct Case
    {
        const char *what;
        RwInt32 morphTargets;
        RwUInt32 format;
        RwBool result;
        size_t renders;
    };
    const Case cases[] = {
        {"two morph targets", 2, rpGEOMETRYPOSITIONS, FALSE, 0},
        {"native already", 1, rpGEOMETRYPOSITIONS | rpGEOMETRYNATIVE, TRUE, 0},
        {"instanced now", 1, rpGEOMETRYPOSITIONS, TRUE, 1},
    };
    for (const Case &c : cases)
    {
        s_Executed.clear();
        s_GeometryFlagsSeen.clear();
        std::vector<RwSphere> spheres(static_cast<size_t>(c.morphTargets), kSphereA);
        RpGeometry *geometry = GeometryWithSpheres(spheres, c.format);
        const RwUInt32 flagsBefore = geometry->flags;
        RpAtomic *atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, geometry, 0);
        EXPECT_EQ(RpAtomicInstance(atomic), c.result) << c.what;
        EXPECT_EQ(s_Executed.size(), c.renders) << c.what;
        if (c.renders)
        {
            EXPECT_EQ(s_GeometryFlagsSeen[0] & rpGEOMETRYNATIVEINSTANCE, static_cast<RwUInt32>(rpGEOMETRYNATIVEINSTANCE));
            EXPECT_EQ(geometry->flags, flagsBefore | rpGEOMETRYNATIVE) << c.what;
        }
        else
            EXPECT_EQ(geometry->flags, flagsBefore) << c.what;
        RpAtomicDestroy(atomic);
        RpGeometryDestroy(geometry);
    }
}

// --- Module ---

TEST_P(AtomicTest, TheModulesCloseDestroysOnlyAtomicsInFreeListBlocks)
{
    RpAtomic *atomic = RpAtomicCreate();
    if (GetParam() == kFreeListMode)
    {
        // The atomic holds the last reference: its destruction at close frees the geometry.
        RpGeometry *geometry = GeometryWithSpheres({kSphereA});
        RpAtomicSetGeometry(atomic, geometry, 0);
        RpGeometryDestroy(geometry);
    }
    ASSERT_TRUE(RwEngineStop());
    if (GetParam() == kFreeListMode)
        EXPECT_EQ(s_Live, 0);
    else
    {
        EXPECT_EQ(s_Live, 1);
        s_Live = 0;
        TestMemory::Get().Functions()->rwfree(atomic);
    }
}

TEST_P(AtomicTest, PluginDataIsGuardedAndRegistrationClosesWithTheModule)
{
    EXPECT_EQ(RpAtomicGetPluginOffset(kPluginID), s_Offset);
    EXPECT_EQ(RpAtomicGetPluginOffset(0xFF72), -1);
    EXPECT_EQ(RpAtomicSetStreamRightsCallBack(0xFF72, [](void *, RwInt32, RwInt32, RwUInt32) { return TRUE; }),
              -1);
    DebugRecorder::Get().Clear();
    EXPECT_LT(RpAtomicRegisterPlugin(4, 0xFF73, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(DebugRecorder::Get().Has(rwDEBUGASSERT, "!clumpModule.numInstances"));
    RpAtomic *atomic = RpAtomicCreate();
    EXPECT_TRUE(RpAtomicValidatePlugins(atomic));
    RwUInt32 &guard = *RWPLUGINOFFSET(RwUInt32, atomic, s_Offset - 4);
    const RwUInt32 kept = guard;
    guard = 0;
    EXPECT_FALSE(RpAtomicValidatePlugins(atomic));
    guard = kept;
    RpAtomicDestroy(atomic);
    TakeError();
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicTest, OSTELIN_ENGINE_MODES, EngineModeName);

} // namespace
