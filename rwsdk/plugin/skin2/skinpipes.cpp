/* The skin pipeline slots. Skinned atomics are drawn by the generic skin
 * pipeline (plug-in id 0x116, plug-in data 1, read back as the atomic's skin
 * type); every skin type is put on it, as this platform has no other. The
 * pipeline is made here without its drawing node, which the device's half of
 * the plug-in adds. */
#include "skinpriv.h"

RwBool _rpSkinPipelinesCreate(RwUInt32 types)
{
    RWFUNCTION();
    if (!(types & 1))
        return FALSE;
    RxPipeline *pipeline = RxPipelineCreate();
    if (!pipeline)
        return FALSE;
    pipeline->pluginId = rwID_SKINPLUGIN;
    pipeline->pluginValue = rpSKINTYPEGENERIC;
    _rpSkinGlobals.pipelines[0] = pipeline;
    return TRUE;
}

RwBool _rpSkinPipelinesDestroy(void)
{
    RWFUNCTION();
    for (RxPipeline *&pipeline : _rpSkinGlobals.pipelines)
    {
        if (pipeline)
            RxPipelineDestroy(pipeline);
        pipeline = nullptr;
    }
    return TRUE;
}

RpAtomic *_rpSkinPipelinesAttach(RpAtomic *atomic, RpSkinType)
{
    RWFUNCTION();
    RWASSERTRET(NULL != atomic, nullptr);
    RWASSERTRET(_rpSkinGlobals.pipelines[0], nullptr);
    return RpAtomicSetPipeline(atomic, _rpSkinGlobals.pipelines[0]);
}
