/* The skin plug-in's device half for tests and fuzz targets on the fake
 * device: the generic skin pipeline (plug-in id 0x116, plug-in data 1, read
 * back as the atomic's skin type) made without a node, since there is no
 * device to draw on; every skin type is put on it. The game links the
 * Direct3D 8 half (rpskin_d3d8), which gives the pipeline its drawing node. */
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
