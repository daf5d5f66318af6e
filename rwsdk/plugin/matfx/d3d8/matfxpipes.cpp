/* The material-effects pipelines on Direct3D 8: two one-node pipelines built
 * on the driver's all-in-one nodes with the effects render callback, the
 * device's capabilities, the six pixel shaders, and the device checks that
 * the plug-in asks of its device half. */
#include "matfxd3d8.h"

#include "d3d8nodes.h"
#include "rwd3d8.h"

// State shared by the effects paths: pipelines, shader handles and device answers.
// _rpMatFXPipelinesCreate fills it, but it is not constant afterwards: drawing clears the pending
// validation flag for the environment, stores the answer and sets the palette warning flag.
rpMatFXD3D8Module _rpMatFXD3D8Module;

namespace
{

constexpr DWORD kOpMultiplyAdd = 0x01000000; /* 1 << (D3DTOP_MULTIPLYADD - 1) */
constexpr DWORD kOpModulate2x = 0x00000010;  /* 1 << (D3DTOP_MODULATE2X - 1) */

/* A pipeline owned by the plug-in with the one node drawing through the effects callback; null
 * (nothing left made) on failure. */
RxPipeline *BuildPipeline(RxNodeDefinition *definition)
{
    RWFUNCTION();
    RxPipeline *pipe = RxPipelineCreate();
    if (!pipe)
        return nullptr;
    pipe->pluginId = rwID_MATFXPLUGIN;
    RxLockedPipe *lpipe = RxPipelineLock(pipe);
    // The three steps run in order and stop at the first failure. The pipeline is then destroyed
    // whole, so the caller never gets one that is half built.
    if (!lpipe || !RxLockedPipeAddFragment(lpipe, nullptr, definition, static_cast<RxNodeDefinition *>(nullptr)) ||
        !RxLockedPipeUnlock(lpipe))
    {
        RxPipelineDestroy(pipe);
        return nullptr;
    }
    // The callback belongs to this pipeline's own node, not to the shared definition, so the node
    // is looked up by the definition's name once the pipeline is unlocked.
    RxPipelineNode *node = RxPipelineFindNodeByName(pipe, definition->name, nullptr, nullptr);
    RWASSERTM(NULL != node, "NULL != node");
    if (!node)
    {
        RxPipelineDestroy(pipe);
        return nullptr;
    }
    RxD3D8AllInOneSetRenderCallBack(node, _rwD3D8AtomicMatFXRenderCallback);
    return pipe;
}

// Copes with a half-finished creation, where one or both pointers are null, and nulls them
// afterwards so that a second call does nothing.
void DestroyPipelines(void)
{
    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    if (m.atomicPipe)
        RxPipelineDestroy(m.atomicPipe);
    if (m.worldSectorPipe)
        RxPipelineDestroy(m.worldSectorPipe);
    m.atomicPipe = m.worldSectorPipe = nullptr;
}

// Resets the device answers and warning flags, so it belongs to start-up. Run later, it would make
// the environment path validate again and let its palette warning be shown once more.
void ReadCapabilities(void)
{
    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    const D3DCAPS8 *caps = RwD3D8GetCaps();
    m.numStages = caps->MaxTextureBlendStages;
    m.envAdd = FALSE;
    m.dualPaletteWarned = m.envPaletteWarned = FALSE;
    // With fewer than two stages no base and second texture can meet in one pass. Clearing the
    // pending flags as well keeps ChoosePath from trying the plain add over a base.
    if (m.numStages < 2)
    {
        m.multiTexture = m.multiplyAdd = m.modulate2x = FALSE;
        m.dualValidationPending = m.envValidationPending = FALSE;
        return;
    }
    // The number of blend stages and the number of textures bound at once are separate limits; a
    // device can have several stages and still take only one texture.
    m.multiTexture = caps->MaxSimultaneousTextures > 1;
    m.multiplyAdd = (caps->TextureOpCaps & kOpMultiplyAdd) != 0;
    m.modulate2x = (caps->TextureOpCaps & kOpModulate2x) != 0;
    // Capability bits do not tell whether a given stage set-up passes in one go. The question is
    // left to the first draw that needs it, and envAdd stays FALSE until then.
    m.dualValidationPending = m.envValidationPending = TRUE;
}

void CreateShaders(void)
{
    RWFUNCTION();
    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    const D3DCAPS8 *caps = RwD3D8GetCaps();
    RwBool all = TRUE;
    for (RwInt32 i = 0; i < rpMATFXNUMSHADERS; i++)
    {
        // Zero means "no shader" to the drawing paths, so the handle is cleared before a creation
        // that may be skipped.
        m.shaders[i] = 0;
        // The low 16 bits hold major and minor version: 1.1 is 0x0101 and passes, no pixel shaders
        // is 0x0000 and is skipped.
        if ((caps->PixelShaderVersion & 0xFFFF) >= 0x100)
            RwD3D8CreatePixelShader(_rpMatFXD3D8ShaderTokens(static_cast<rpMatFXD3D8Shader>(i)), &m.shaders[i]);
        // Only chooses the message below. One missing shader turns it FALSE, yet the handles that
        // were made are kept.
        all = all && m.shaders[i] != 0;
    }
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, "MatFX plugin",
                  all ? "Device supports pixel shaders and using them."
                      : "Device doesn't support pixel shaders, using fixed function pipeline.");
}

} // namespace

// Pipelines are all or nothing: if either fails, both are released and FALSE is returned. Missing
// pixel shaders are no failure, since two passes can stand in for them. The device must exist by
// now because its capabilities are read.
RwBool _rpMatFXPipelinesCreate(void)
{
    RWFUNCTION();
    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    m.atomicPipe = BuildPipeline(RxNodeDefinitionGetD3D8AtomicAllInOne());
    RWASSERTM(NULL != m.atomicPipe, "NULL != MatFXAtomicPipe");
    // Not attempted when the first pipeline failed, as the result would be thrown away at once.
    m.worldSectorPipe = m.atomicPipe ? BuildPipeline(RxNodeDefinitionGetD3D8WorldSectorAllInOne()) : nullptr;
    RWASSERTM(NULL != m.worldSectorPipe, "NULL != MatFXWorldSectorPipe");
    if (!m.atomicPipe || !m.worldSectorPipe)
    {
        DestroyPipelines();
        return FALSE;
    }
    ReadCapabilities();
    CreateShaders();
    return TRUE;
}

// Clears pointers and handles as it releases them, so a repeated call finds nothing to release.
RwBool _rpMatFXPipelinesDestroy(void)
{
    RWFUNCTION();
    DestroyPipelines();
    for (RwUInt32 &shader : _rpMatFXD3D8Module.shaders)
    {
        if (shader)
            RwD3D8DeletePixelShader(shader);
        shader = 0;
    }
    return TRUE;
}

// Hands over the module's pipeline, so it has to run between _rpMatFXPipelinesCreate and
// _rpMatFXPipelinesDestroy.
RpAtomic *_rpMatFXPipelineAtomicSetup(RpAtomic *atomic)
{
    RWFUNCTION();
    RWASSERTRET(atomic, nullptr);
    return RpAtomicSetPipeline(atomic, _rpMatFXD3D8Module.atomicPipe);
}

// The world-sector counterpart, with the same need for a created pipeline.
RpWorldSector *_rpMatFXPipelineWorldSectorSetup(RpWorldSector *worldSector)
{
    RWFUNCTION();
    RWASSERTRET(worldSector, nullptr);
    return RpWorldSectorSetPipeline(worldSector, _rpMatFXD3D8Module.worldSectorPipe);
}

// Both ends of the range are excluded. Within it, a value other than the atomic one yields the
// world-sector pipeline.
RxPipeline *RpMatFXGetD3D8Pipeline(RpMatFXD3D8Pipeline d3d8Pipeline)
{
    RWAPIFUNCTION();
    RWASSERTRETM(0 < MatFXInfo.numInstances, "0 < MatFXInfo.Module.numInstances", nullptr);
    RWASSERTRET(rpNAMATFXD3D8PIPELINE < d3d8Pipeline && d3d8Pipeline < rpMATFXD3D8PIPELINEMAX, nullptr);
    return d3d8Pipeline == rpMATFXD3D8ATOMICPIPELINE ? _rpMatFXD3D8Module.atomicPipe
                                                     : _rpMatFXD3D8Module.worldSectorPipe;
}

// Nothing is prepared for dual textures at this point: the blend argument is ignored and the data
// is only checked for null.
RwBool _rpMatFXSetupDualRenderState(MatFXDualData *dualData, RwRenderState)
{
    RWFUNCTION();
    RWASSERTRET(dualData, FALSE);
    return TRUE;
}

// Returns null for a missing bump texture or a compressed one, and also when the base is
// compressed, so callers must expect null. Otherwise the result is whatever
// _rpMatFXTextureMaskCreate makes of the two textures.
RwTexture *_rpMatFXSetupBumpMapTexture(const RwTexture *baseTexture, const RwTexture *effectTexture)
{
    RWFUNCTION();
    if (!effectTexture)
        return nullptr;
    RwRaster *bumpRaster = RwTextureGetRaster(effectTexture);
    RWASSERTRETM(bumpRaster != NULL, "RwTextureGetRaster(effectTexture) != NULL", nullptr);
    // The base is optional. The two branches apply the same compression rule and differ in how
    // many texture names they can report.
    if (baseTexture)
    {
        RwRaster *baseRaster = RwTextureGetRaster(baseTexture);
        RWASSERTRETM(baseRaster != NULL, "RwTextureGetRaster(baseTexture) != NULL", nullptr);
        if (RwD3D8RasterIsCompressed(baseRaster) || RwD3D8RasterIsCompressed(bumpRaster))
        {
            RwDebugReport(rwDEBUGERROR, RWFILENAME, __LINE__, "MatFX plugin (BumpMap)",
                          _rwDebugSprintf("\n\tThis effect does not support compressed textures.\n\tCheck textures "
                                          "'%s' and '%s'.",
                                          baseTexture->name, effectTexture->name));
            return nullptr;
        }
    }
    else if (RwD3D8RasterIsCompressed(bumpRaster))
    {
        RwDebugReport(rwDEBUGERROR, RWFILENAME, __LINE__, "MatFX plugin (BumpMap)",
                      _rwDebugSprintf("\n\tThis effect does not support compressed textures.\n\tCheck texture '%s'.",
                                      effectTexture->name));
        return nullptr;
    }
    return _rpMatFXTextureMaskCreate(baseTexture, effectTexture);
}

RwBool _rwD3D8MaterialMatFXHasBumpMap(const RpMaterial *material)
{
    RWFUNCTION();
    const RpMatFXMaterialData *materialData = *MATFXMATERIALGETCONSTDATA(material);
    // The flags are compared as a whole value, not bit by bit, so a new effect that includes a
    // bump map has to be added here. A material without an effects record has no bump map.
    return materialData &&
           (materialData->flags == rpMATFXEFFECTBUMPMAP || materialData->flags == rpMATFXEFFECTBUMPENVMAP);
}
