// Render-state vectors: plain records holding one complete set of the
// engine's immediate render states, so that a pipeline or an application can
// capture, keep and compare them. The pipeline module keeps one default
// vector in its data, filled with constants when it opens (before the engine
// counts as started). States are read through the device record's
// render-state reader, the one RwRenderStateGet forwards to.
#include "rwcore.h"

#include "p2private.h"

namespace
{

// Engine render states read here.
enum : RwInt32
{
    StateTextureRaster = 1,
    StateTextureAddress = 2,
    StateTextureAddressU = 3,
    StateTextureAddressV = 4,
    StateTexturePerspective = 5,
    StateZTestEnable = 6,
    StateShadeMode = 7,
    StateZWriteEnable = 8,
    StateTextureFilter = 9,
    StateSrcBlend = 10,
    StateDestBlend = 11,
    StateVertexAlphaEnable = 12,
    StateBorderColor = 13,
    StateFogColor = 15,
    StateFogType = 16,
};

bool EngineStarted()
{
    return RwEngineInstance != nullptr && RWSRCGLOBAL(engineStatus) == rwENGINESTATUSSTARTED;
}

RxRenderStateVector *ModuleDefaultVector()
{
    if (RwEngineInstance == nullptr || _rxPipelineGlobalsModule.numInstances == 0)
    {
        return nullptr;
    }
    return &RXPIPELINEGLOBAL(defaultRenderState);
}

// Reads one render state through the open device; FALSE when it does not know it.
RwBool RenderStateGet(RwInt32 state, void *value)
{
    RwRenderStateGetFunction get = RWSRCGLOBAL(dOpenDevice).fpRenderStateGet;
    return get != nullptr ? get(static_cast<RwRenderState>(state), value) : FALSE;
}

void WriteDefaults(RxRenderStateVector *rsvp)
{
    rsvp->flags = rxRENDERSTATEFLAG_TEXTUREPERSPECTIVE | rxRENDERSTATEFLAG_ZTESTENABLE | rxRENDERSTATEFLAG_ZWRITEENABLE;
    rsvp->shadeMode = 2;
    rsvp->srcBlend = 5;
    rsvp->destBlend = 6;
    rsvp->textureRaster = nullptr;
    rsvp->addressModeU = 1;
    rsvp->addressModeV = 1;
    rsvp->filterMode = 2;
    rsvp->borderColor = 0xFFFFFFFFu;
    rsvp->fogType = 0;
    rsvp->fogColor = 0xFFFFFFFFu;
}

} // namespace

RxRenderStateVector *RxRenderStateVectorSetDefaultRenderStateVector(RxRenderStateVector *rsvp)
{
    RWAPIFUNCTION();
    RWASSERTM(rsvp != nullptr, "rsvp != NULL");
    if (rsvp == nullptr)
    {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }
    RxRenderStateVector *module = ModuleDefaultVector();
    if (EngineStarted())
    {
        if (module != nullptr && module != rsvp)
        {
            *rsvp = *module;
        }
        return rsvp;
    }
    // Only the module's own open may fill its vector before the engine has started.
    if (RwEngineInstance == nullptr || rsvp != &RXPIPELINEGLOBAL(defaultRenderState))
    {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    WriteDefaults(rsvp);
    return rsvp;
}

const RxRenderStateVector *RxRenderStateVectorGetDefaultRenderStateVector(void)
{
    RWAPIFUNCTION();
    if (!EngineStarted())
    {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    return ModuleDefaultVector();
}

RxRenderStateVector *RxRenderStateVectorCreate(RwBool current)
{
    RWAPIFUNCTION();
    if (!EngineStarted())
    {
        RWERROR(E_RW_PLUGINNOTINIT);
        return nullptr;
    }
    auto *rsvp = static_cast<RxRenderStateVector *>(RwMalloc(sizeof(RxRenderStateVector)));
    if (rsvp == nullptr)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(sizeof(RxRenderStateVector)));
        return nullptr;
    }
    // Start from the defaults so that a state the driver does not know keeps a defined value.
    const RxRenderStateVector *module = ModuleDefaultVector();
    if (module != nullptr)
    {
        *rsvp = *module;
    }
    else
    {
        WriteDefaults(rsvp);
    }
    if (current)
    {
        RxRenderStateVectorLoadDriverState(rsvp);
    }
    return rsvp;
}

void RxRenderStateVectorDestroy(RxRenderStateVector *rsvp)
{
    RWAPIFUNCTION();
    RWASSERTM(rsvp != nullptr, "rsvp != NULL");
    if (rsvp == nullptr)
    {
        RWERROR(E_RW_NULLP);
        return;
    }
    RwFree(rsvp);
}

RxRenderStateVector *RxRenderStateVectorLoadDriverState(RxRenderStateVector *rsvp)
{
    RWAPIFUNCTION();
    RWASSERTM(rsvp != nullptr, "rsvp != NULL");
    if (rsvp == nullptr)
    {
        RWERROR(E_RW_NULLP);
        return nullptr;
    }

    static const struct
    {
        RwInt32 state;
        RwUInt32 flag;
    } flagStates[] = {
        {StateTexturePerspective, rxRENDERSTATEFLAG_TEXTUREPERSPECTIVE},
        {StateZTestEnable, rxRENDERSTATEFLAG_ZTESTENABLE},
        {StateZWriteEnable, rxRENDERSTATEFLAG_ZWRITEENABLE},
        {StateVertexAlphaEnable, rxRENDERSTATEFLAG_VERTEXALPHAENABLE},
    };
    rsvp->flags = 0;
    for (const auto &fs : flagStates)
    {
        RwInt32 value = 0;
        RenderStateGet(fs.state, &value);
        if (value != 0)
        {
            rsvp->flags |= fs.flag;
        }
    }

    RenderStateGet(StateShadeMode, &rsvp->shadeMode);
    RenderStateGet(StateSrcBlend, &rsvp->srcBlend);
    RenderStateGet(StateDestBlend, &rsvp->destBlend);
    RenderStateGet(StateTextureRaster, &rsvp->textureRaster);
    if (RenderStateGet(StateTextureAddress, &rsvp->addressModeU))
    {
        rsvp->addressModeV = rsvp->addressModeU;
    }
    else
    {
        RenderStateGet(StateTextureAddressU, &rsvp->addressModeU);
        RenderStateGet(StateTextureAddressV, &rsvp->addressModeV);
    }
    RenderStateGet(StateTextureFilter, &rsvp->filterMode);
    RenderStateGet(StateBorderColor, &rsvp->borderColor);
    RenderStateGet(StateFogType, &rsvp->fogType);
    RenderStateGet(StateFogColor, &rsvp->fogColor);
    return rsvp;
}
