/* The world's platform half on Direct3D 8 (wrldpipe.h): the attach hooks and
 * the default pipelines, one all-in-one node each, built when the world
 * module opens together with the vertex-buffer manager and the device lights,
 * and taken down when it closes.
 *
 * The destroyers clear the current default slots themselves before the
 * pipelines go: asking for the platform default there would point the current
 * slot at the pipeline being destroyed. A vertex-buffer manager that cannot
 * open fails the atomic pipeline, since nothing could be instanced. */
#include "wrldpipe.h"

#include "bapipew.h"
#include "d3d8lights.h"
#include "d3d8nodes.h"
#include "d3d8vertexbuffermanager.h"

namespace
{

/* A pipeline of the world plug-in with the one node, or null (nothing left made). */
RxPipeline *BuildAllInOnePipeline(RxNodeDefinition *definition)
{
    RxPipeline *pipe = RxPipelineCreate();
    if (!pipe)
        return nullptr;
    pipe->pluginId = rwID_WORLDPLUGIN;
    RxLockedPipe *lpipe = RxPipelineLock(pipe);
    if (lpipe && RxLockedPipeAddFragment(lpipe, nullptr, definition, static_cast<RxNodeDefinition *>(nullptr)))
    {
        RxPipeline *unlocked = RxLockedPipeUnlock(lpipe);
        if (unlocked)
        {
            RWASSERT(pipe == (RxPipeline *)lpipe);
            return unlocked;
        }
    }
    _rxPipelineDestroy(pipe);
    return nullptr;
}

/* Clears the current default, then destroys the platform pipeline. */
void DestroyPlatformPipeline(RxPipeline *&platformSlot, RxPipeline *&currentSlot)
{
    currentSlot = nullptr;
    if (platformSlot)
    {
        _rxPipelineDestroy(platformSlot);
        platformSlot = nullptr;
    }
}

} // namespace

RwBool _rpWorldPipeAttach(void)
{
    RWFUNCTION();
    return TRUE;
}

RwBool _rxWorldDevicePluginAttach(void)
{
    RWFUNCTION();
    return _rpD3D8LightPluginAttach();
}

RwBool _rpCreatePlatformMaterialPipelines(void)
{
    RWFUNCTION();
    return TRUE;
}

void _rpDestroyPlatformMaterialPipelines(void) { RWFUNCTION(); }

RwBool _rpCreatePlatformAtomicPipelines(void)
{
    RWFUNCTION();
    RxPipeline *pipe = BuildAllInOnePipeline(RxNodeDefinitionGetD3D8AtomicAllInOne());
    if (!pipe)
        return FALSE;
    RXPIPELINEGLOBAL(platformAtomicPipeline) = pipe;
    RpAtomicSetDefaultPipeline(pipe);
    if (!_rxD3D8VertexBufferManagerOpen())
    {
        DestroyPlatformPipeline(RXPIPELINEGLOBAL(platformAtomicPipeline), RXPIPELINEGLOBAL(currentAtomicPipeline));
        return FALSE;
    }
    _rwD3D8LightsOpen();
    return TRUE;
}

RwBool _rpCreatePlatformWorldSectorPipelines(void)
{
    RWFUNCTION();
    RxPipeline *pipe = BuildAllInOnePipeline(RxNodeDefinitionGetD3D8WorldSectorAllInOne());
    if (!pipe)
        return FALSE;
    RXPIPELINEGLOBAL(platformWorldSectorPipeline) = pipe;
    RpWorldSetDefaultSectorPipeline(pipe);
    return TRUE;
}

void _rpDestroyPlatformAtomicPipelines(void)
{
    RWFUNCTION();
    _rwD3D8LightsClose();
    _rxD3D8VertexBufferManagerClose();
    DestroyPlatformPipeline(RXPIPELINEGLOBAL(platformAtomicPipeline), RXPIPELINEGLOBAL(currentAtomicPipeline));
}

void _rpDestroyPlatformWorldSectorPipelines(void)
{
    RWFUNCTION();
    DestroyPlatformPipeline(RXPIPELINEGLOBAL(platformWorldSectorPipeline),
                            RXPIPELINEGLOBAL(currentWorldSectorPipeline));
}
