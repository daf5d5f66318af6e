// The world plug-in's platform half for tests (see fake_world_platform.h).
#include "fake_world_platform.h"

#include "wrldpipe.h"

using ostelin::test::FakeWorldPlatform;

namespace
{

// An empty pipeline of the world plug-in, or null.
RxPipeline *BuildPipeline()
{
    RxPipeline *pipeline = RxPipelineCreate();
    if (pipeline)
    {
        // The id marks the pipeline as the world plug-in's. The count goes back down in
        // DestroyPipeline, so a test can see whether anything was left behind.
        pipeline->pluginId = rwID_WORLDPLUGIN;
        FakeWorldPlatform::Get().livePipelines++;
    }
    return pipeline;
}

// Destroys the pipeline in a platform slot, clearing the slot and a current default on it.
void DestroyPipeline(RxPipeline *&platformSlot, RxPipeline *&currentSlot)
{
    if (!platformSlot)
        return;
    // Compared while the slot still holds the pointer. A default that someone has since set to
    // another pipeline is left in place.
    if (currentSlot == platformSlot)
        currentSlot = nullptr;
    _rxPipelineDestroy(platformSlot);
    // With the slot null, a second destroy call returns early and livePipelines is lowered once
    // per pipeline.
    platformSlot = nullptr;
    FakeWorldPlatform::Get().livePipelines--;
}

} // namespace

namespace ostelin::test
{

FakeWorldPlatform &FakeWorldPlatform::Get()
{
    static FakeWorldPlatform platform;
    return platform;
}

// Assigning a fresh object takes each field back to its initialiser, so a field added later is
// reset without a change here.
void FakeWorldPlatform::Reset() { *this = FakeWorldPlatform(); }

void FakeWorldPlatform::Record(const char *name)
{
    // The name is stored before the hook runs, so the hook finds the current call as the last
    // entry.
    calls.emplace_back(name);
    if (onCall)
        onCall(name);
}

} // namespace ostelin::test

RwBool _rpWorldPipeAttach(void)
{
    FakeWorldPlatform &fake = FakeWorldPlatform::Get();
    fake.Record(__func__);
    // The switch is read after Record, so an onCall hook can still make this very call fail. The
    // other creators and the device attach follow the same order.
    return !fake.failPipeAttach;
}

RwBool _rxWorldDevicePluginAttach(void)
{
    FakeWorldPlatform &fake = FakeWorldPlatform::Get();
    fake.Record(__func__);
    return !fake.failDeviceAttach;
}

RwBool _rpCreatePlatformMaterialPipelines(void)
{
    FakeWorldPlatform &fake = FakeWorldPlatform::Get();
    // The record takes the function's own name from __func__, so renaming a function changes what
    // tests must look for.
    fake.Record(__func__);
    return !fake.failMaterial;
}

RwBool _rpCreatePlatformAtomicPipelines(void)
{
    FakeWorldPlatform &fake = FakeWorldPlatform::Get();
    fake.Record(__func__);
    if (fake.failAtomic)
        return FALSE;
    // Without buildPipelines the call still succeeds, leaving the slot and the default untouched.
    if (fake.buildPipelines)
    {
        RxPipeline *pipeline = BuildPipeline();
        if (!pipeline)
            return FALSE;
        // The slot keeps hold of the pipeline for the later destroy call, even if the default is
        // changed meanwhile.
        RXPIPELINEGLOBAL(platformAtomicPipeline) = pipeline;
        RpAtomicSetDefaultPipeline(pipeline);
    }
    return TRUE;
}

RwBool _rpCreatePlatformWorldSectorPipelines(void)
{
    FakeWorldPlatform &fake = FakeWorldPlatform::Get();
    fake.Record(__func__);
    if (fake.failSector)
        return FALSE;
    // Works as the atomic creator does, but with the sector slot and the sector default.
    if (fake.buildPipelines)
    {
        RxPipeline *pipeline = BuildPipeline();
        if (!pipeline)
            return FALSE;
        RXPIPELINEGLOBAL(platformWorldSectorPipeline) = pipeline;
        RpWorldSetDefaultSectorPipeline(pipeline);
    }
    return TRUE;
}

// Only recorded, as the material creator builds nothing that would need destroying.
void _rpDestroyPlatformMaterialPipelines(void) { FakeWorldPlatform::Get().Record(__func__); }

void _rpDestroyPlatformAtomicPipelines(void)
{
    FakeWorldPlatform::Get().Record(__func__);
    // Both are passed by reference, so DestroyPipeline can clear the globals themselves.
    DestroyPipeline(RXPIPELINEGLOBAL(platformAtomicPipeline), RXPIPELINEGLOBAL(currentAtomicPipeline));
}

void _rpDestroyPlatformWorldSectorPipelines(void)
{
    FakeWorldPlatform::Get().Record(__func__);
    DestroyPipeline(RXPIPELINEGLOBAL(platformWorldSectorPipeline), RXPIPELINEGLOBAL(currentWorldSectorPipeline));
}

// Native data: none is ever made here, and none can be read.
RwStream *_rpGeometryNativeWrite(RwStream *stream, const RpGeometry *) { return stream; }
// Handing the stream back reports success, though nothing was written to it.
RwStream *_rpWorldSectorNativeWrite(RwStream *stream, const RpWorldSector *) { return stream; }
RpGeometry *_rpGeometryNativeRead(RwStream *, RpGeometry *) { return nullptr; }
RpWorldSector *_rpWorldSectorNativeRead(RwStream *, RpWorldSector *) { return nullptr; }
// Zero agrees with the write functions, which add no bytes to the stream.
RwInt32 _rpGeometryNativeSize(const RpGeometry *) { return 0; }
RwInt32 _rpWorldSectorNativeSize(const RpWorldSector *) { return 0; }
