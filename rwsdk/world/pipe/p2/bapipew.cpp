// The world's pipeline slots and the opening and closing of the platform's
// default pipelines with the world module.
//
// The slots are fields of the pipeline module's data, so every access first
// makes sure that module is open: before it opens (or after it closes) the
// offset points outside the instance block.
#include "bapipew.h"

#include "bamateri.h"
#include "rpworldpriv.h"
#include "wrldpipe.h"

// The six default-slot functions test this before they touch RXPIPELINEGLOBAL; the per-material
// pair below reads and writes only the material, so it does without.
#define RXPIPEMODULEOPEN() (_rxPipelineGlobalsModule.numInstances > 0)

// Returns the pipeline now in the slot, not the one it replaced: a caller that wants to put the
// old one back must fetch it first with RpAtomicGetDefaultPipeline.
RxPipeline *RpAtomicSetDefaultPipeline(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RWASSERTRET(RXPIPEMODULEOPEN(), nullptr);
    // Null selects the platform's own pipeline, so the slot ends up null only when the platform
    // slot is null too, which the next line reports.
    RXPIPELINEGLOBAL(currentAtomicPipeline) = pipeline ? pipeline : RXPIPELINEGLOBAL(platformAtomicPipeline);
    RWASSERT(NULL != RXPIPELINEGLOBAL(currentAtomicPipeline));
    return RXPIPELINEGLOBAL(currentAtomicPipeline);
}

RxPipeline *RpAtomicGetDefaultPipeline(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RXPIPEMODULEOPEN(), nullptr);
    return RXPIPELINEGLOBAL(currentAtomicPipeline);
}

RxPipeline *RpWorldSetDefaultSectorPipeline(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RWASSERTRET(RXPIPEMODULEOPEN(), nullptr);
    RXPIPELINEGLOBAL(currentWorldSectorPipeline) =
        pipeline ? pipeline : RXPIPELINEGLOBAL(platformWorldSectorPipeline);
    RWASSERT(NULL != RXPIPELINEGLOBAL(currentWorldSectorPipeline));
    return RXPIPELINEGLOBAL(currentWorldSectorPipeline);
}

// The sector render callback asks here last, after the sector's own pipeline and the world's; a
// null answer makes it give up on the sector.
RxPipeline *RpWorldGetDefaultSectorPipeline(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RXPIPEMODULEOPEN(), nullptr);
    return RXPIPELINEGLOBAL(currentWorldSectorPipeline);
}

RxPipeline *RpMaterialSetDefaultPipeline(RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RWASSERTRET(RXPIPEMODULEOPEN(), nullptr);
    RXPIPELINEGLOBAL(currentMaterialPipeline) = pipeline ? pipeline : RXPIPELINEGLOBAL(platformMaterialPipeline);
    RWASSERT(NULL != RXPIPELINEGLOBAL(currentMaterialPipeline));
    return RXPIPELINEGLOBAL(currentMaterialPipeline);
}

RxPipeline *RpMaterialGetDefaultPipeline(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(RXPIPEMODULEOPEN(), nullptr);
    return RXPIPELINEGLOBAL(currentMaterialPipeline);
}

// Null is stored as it is, not swapped for the default as in RpMaterialSetDefaultPipeline. The
// pipeline held before is overwritten, not destroyed.
RpMaterial *RpMaterialSetPipeline(RpMaterial *material, RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    material->pipeline = pipeline;
    return material;
}

// The return value is the material, so a null pipeline comes back through the pointer and can be
// told from a failed call.
RpMaterial *RpMaterialGetPipeline(RpMaterial *material, RxPipeline **pipeline)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    RWASSERTRET(pipeline, nullptr);
    *pipeline = material->pipeline;
    return material;
}

RwBool _rpWorldPipelineOpen(void)
{
    RWFUNCTION();
    // Creation stops at the first failure: if the atomic pipelines fail, the sector ones are never
    // tried.
    if (_rpCreatePlatformMaterialPipelines() && _rpCreatePlatformAtomicPipelines() &&
        _rpCreatePlatformWorldSectorPipelines())
        return TRUE;
    RWMESSAGE("Failed to create platform-specific default atomic/world-sector/material pipelines");
    // Runs all three destroy functions whichever step failed, so each must cope with pipelines
    // that were never made.
    _rpWorldPipelineClose();
    return FALSE;
}

void _rpWorldPipelineClose(void)
{
    RWFUNCTION();
    // Reverse of the order of creation.
    _rpDestroyPlatformWorldSectorPipelines();
    _rpDestroyPlatformAtomicPipelines();
    _rpDestroyPlatformMaterialPipelines();
}
