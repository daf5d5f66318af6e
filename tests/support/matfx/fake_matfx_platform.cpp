// The recording device half of the material-effects plug-in (see fake_matfx_platform.h).
#include "fake_matfx_platform.h"

namespace ostelin::test
{

// Defines the functions the material-effects plug-in expects from its device half, all working on
// one shared FakeMatFXPlatform. The create call makes the two pipelines, the set-up calls attach
// them to atomics and world sectors, and the destroy call releases them, so set-ups belong between
// the two. Most entries log their name before looking at their failure switch, so forced failures
// are recorded as well.
FakeMatFXPlatform &FakeMatFXPlatform::Get()
{
    static FakeMatFXPlatform platform;
    return platform;
}

void FakeMatFXPlatform::Reset()
{
    // The pipeline pointers are left alone: they are owned by the create and destroy calls, and
    // clearing them here would leak live pipelines.
    failCreate = failAtomicSetup = failSectorSetup = failBumpTexture = false;
    calls.clear();
}

} // namespace ostelin::test

using ostelin::test::FakeMatFXPlatform;

namespace
{

RxPipeline *OwnedPipeline()
{
    RxPipeline *pipeline = RxPipelineCreate();
    if (pipeline)
        pipeline->pluginId = rwID_MATFXPLUGIN;
    return pipeline;
}

} // namespace

RwBool _rpMatFXPipelinesCreate(void)
{
    FakeMatFXPlatform &fake = FakeMatFXPlatform::Get();
    fake.calls.emplace_back("_rpMatFXPipelinesCreate");
    if (fake.failCreate)
        return FALSE;
    fake.atomicPipe = OwnedPipeline();
    fake.sectorPipe = OwnedPipeline();
    // When only one pipeline could be made the result is FALSE but the pointer is kept, so the
    // destroy call can still release it.
    return fake.atomicPipe && fake.sectorPipe;
}

RwBool _rpMatFXPipelinesDestroy(void)
{
    FakeMatFXPlatform &fake = FakeMatFXPlatform::Get();
    fake.calls.emplace_back("_rpMatFXPipelinesDestroy");
    // Each pointer is tested on its own, which covers a creation that failed halfway.
    if (fake.atomicPipe)
        RxPipelineDestroy(fake.atomicPipe);
    if (fake.sectorPipe)
        RxPipelineDestroy(fake.sectorPipe);
    // Cleared so that a second destroy call finds nothing to release.
    fake.atomicPipe = fake.sectorPipe = nullptr;
    return TRUE;
}

RpAtomic *_rpMatFXPipelineAtomicSetup(RpAtomic *atomic)
{
    FakeMatFXPlatform &fake = FakeMatFXPlatform::Get();
    fake.calls.emplace_back("_rpMatFXPipelineAtomicSetup");
    // A forced failure returns before the atomic is touched, so it keeps the pipeline it had.
    return fake.failAtomicSetup ? nullptr : RpAtomicSetPipeline(atomic, fake.atomicPipe);
}

RpWorldSector *_rpMatFXPipelineWorldSectorSetup(RpWorldSector *worldSector)
{
    FakeMatFXPlatform &fake = FakeMatFXPlatform::Get();
    fake.calls.emplace_back("_rpMatFXPipelineWorldSectorSetup");
    return fake.failSectorSetup ? nullptr : RpWorldSectorSetPipeline(worldSector, fake.sectorPipe);
}

RwBool _rpMatFXSetupDualRenderState(MatFXDualData *, RwRenderState) { return TRUE; }

RwTexture *_rpMatFXSetupBumpMapTexture(const RwTexture *baseTexture, const RwTexture *effectTexture)
{
    FakeMatFXPlatform &fake = FakeMatFXPlatform::Get();
    fake.calls.emplace_back("_rpMatFXSetupBumpMapTexture");
    // A missing effect texture fails like the switch does, before the mask builder is called.
    if (fake.failBumpTexture || !effectTexture)
        return nullptr;
    return _rpMatFXTextureMaskCreate(baseTexture, effectTexture);
}

RxPipeline *RpMatFXGetD3D8Pipeline(RpMatFXD3D8Pipeline d3d8Pipeline)
{
    FakeMatFXPlatform &fake = FakeMatFXPlatform::Get();
    // Any other pipeline number gives null, and this query is not logged in calls.
    return d3d8Pipeline == rpMATFXD3D8ATOMICPIPELINE ? fake.atomicPipe
           : d3d8Pipeline == rpMATFXD3D8WORLDSECTORPIPELINE ? fake.sectorPipe : nullptr;
}
