// The platform's default Im3D pipelines: one single-node transform pipeline
// ("ImmInstance.csl") and one single-node render pipeline
// ("nodeD3D8SubmitNoLight.csl") shared by the five drawable primitive types.
// Both carry plug-in id 1. Building the render pipeline also opens the
// shared index buffer, and destroying it closes the buffer first.
#include "rwcore.h"

#include <initializer_list>

#include "im3dd3d8.h"

namespace
{

// A one-node pipeline of the definition; null after destroying what was made.
RxPipeline *CreateOneNodePipeline(RxNodeDefinition *nodeDef)
{
    RxPipeline *pipeline = RxPipelineCreate();
    if (pipeline == nullptr)
    {
        return nullptr;
    }
    pipeline->pluginId = rwID_COREPLUGIN;
    RxLockedPipe *lpipe = RxPipelineLock(pipeline);
    // The null after the node definition ends the fragment's variable argument list; the cast
    // gives it pointer type there, so the list holds exactly one node.
    if (lpipe == nullptr ||
        RxLockedPipeAddFragment(lpipe, nullptr, nodeDef, static_cast<RxNodeDefinition *>(nullptr)) == nullptr)
    {
        _rxPipelineDestroy(pipeline);
        return nullptr;
    }
    // Unlocking can fail and give null. The pipeline is then destroyed here, so a caller receives
    // either a usable unlocked pipeline or null and has nothing to clean up.
    RxPipeline *unlocked = RxLockedPipeUnlock(lpipe);
    RWASSERT(unlocked == nullptr || unlocked == pipeline);
    if (unlocked == nullptr)
    {
        _rxPipelineDestroy(pipeline);
        return nullptr;
    }
    return unlocked;
}

} // namespace

// Stores the pipeline twice, in the caller's slot and in the immediate-mode globals. Both are
// written only after creation succeeded, so FALSE leaves them as they were.
RwBool _rwIm3DCreatePlatformTransformPipeline(RxPipeline **globalPipe)
{
    RWFUNCTION();
    RWASSERTRET(globalPipe != nullptr, FALSE);
    RxPipeline *pipeline = CreateOneNodePipeline(RxNodeDefinitionGetD3D8ImmInstance());
    if (pipeline == nullptr)
    {
        return FALSE;
    }
    *globalPipe = pipeline;
    RWIMMEDIGLOBAL(transformPipeline) = pipeline;
    return TRUE;
}

void _rwIm3DDestroyPlatformTransformPipeline(RxPipeline **globalPipe)
{
    RWFUNCTION();
    RWASSERTRET(globalPipe != nullptr);
    if (*globalPipe == nullptr)
    {
        return;
    }
    // Deselect before destroying, so the pipeline is not the selected one while it goes away. The
    // global is cleared once more after the destruction, which guarantees that no pointer to the
    // destroyed pipeline stays there whatever the setter stored.
    RwIm3DSetTransformPipeline(nullptr);
    _rxPipelineDestroy(*globalPipe);
    *globalPipe = nullptr;
    RWIMMEDIGLOBAL(transformPipeline) = nullptr;
}

RwBool _rwIm3DCreatePlatformRenderPipelines(rwIm3DRenderPipelines *globalPipes)
{
    RWFUNCTION();
    RWASSERTRET(globalPipes != nullptr, FALSE);
    RxPipeline *pipeline = CreateOneNodePipeline(RxNodeDefinitionGetD3D8SubmitNoLight());
    if (pipeline == nullptr)
    {
        return FALSE;
    }
    // All five slots alias one pipeline, so it must be destroyed once and not once per slot.
    globalPipes->triList = pipeline;
    globalPipes->triFan = pipeline;
    globalPipes->triStrip = pipeline;
    globalPipes->lineList = pipeline;
    globalPipes->polyLine = pipeline;
    static const RwPrimitiveType types[] = {rwPRIMTYPETRILIST, rwPRIMTYPETRIFAN, rwPRIMTYPETRISTRIP,
                                            rwPRIMTYPELINELIST, rwPRIMTYPEPOLYLINE};
    for (RwPrimitiveType type : types)
    {
        RwIm3DSetRenderPipeline(pipeline, type);
    }
    // The result is that of the index buffer. On FALSE the pipeline stays in the five slots, and
    // the destroy function below accepts that state.
    return _rwD3D8Im3DRenderOpen();
}

void _rwIm3DDestroyPlatformRenderPipelines(rwIm3DRenderPipelines *globalPipes)
{
    RWFUNCTION();
    RWASSERTRET(globalPipes != nullptr);
    // Comes before the null test, so the buffer is closed even when no pipeline was made.
    _rwD3D8Im3DRenderClose();
    // One slot stands for all five, since creation fills them with the same pointer.
    RxPipeline *shared = globalPipes->triList;
    if (shared == nullptr)
    {
        return;
    }
    static const RwPrimitiveType types[] = {rwPRIMTYPETRILIST, rwPRIMTYPETRIFAN, rwPRIMTYPETRISTRIP,
                                            rwPRIMTYPELINELIST, rwPRIMTYPEPOLYLINE};
    for (RwPrimitiveType type : types)
    {
        RwIm3DSetRenderPipeline(nullptr, type);
    }
    _rxPipelineDestroy(shared);
    *globalPipes = {};
    rwIm3DRenderPipelines *current = &RWIMMEDIGLOBAL(im3DRenderPipelines);
    for (RxPipeline **slot : {&current->triList, &current->triFan, &current->triStrip, &current->lineList,
                              &current->polyLine})
    {
        // Compares pointer values only, as the pipeline is already gone. A slot that holds some
        // other pipeline keeps it.
        if (*slot == shared)
        {
            *slot = nullptr;
        }
    }
}
