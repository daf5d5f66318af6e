/* The dual-texture path: a second texture combined with the base by a pair
 * of blend functions. Pairs with a stage form (multiply, blend by the dual's
 * alpha, doubled multiply, add, multiply by the dual's alpha) draw in one pass
 * when the device has the stages and operations; everything else draws the
 * base, then the dual texture blended onto it with the pair. */
#include "matfxd3d8.h"

#include "d3d8rendst.h"
#include "rwd3d8.h"

namespace
{

// Either bit, 0x80 or 0x04, lets the base texture be used; 0x80 alone also makes the dual texture
// read the second coordinate set.
constexpr RwUInt32 kFlagsTextured = 0x84;
constexpr RwUInt32 kFlagSecondSet = 0x80;

void Colour(RwUInt32 stage, RwUInt32 op, RwUInt32 arg1, RwUInt32 arg2)
{
    RwD3D8SetTextureStageState(stage, D3DTSS_COLOROP, op);
    RwD3D8SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    RwD3D8SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
}

void Alpha(RwUInt32 stage, RwUInt32 op, RwUInt32 arg1, RwUInt32 arg2)
{
    RwD3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    RwD3D8SetTextureStageState(stage, D3DTSS_ALPHAARG1, arg1);
    RwD3D8SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
}

// Changes the operation only; the stage's alpha arguments stay as last set.
void AlphaOp(RwUInt32 stage, RwUInt32 op) { RwD3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, op); }

/* Stage 1 (and 2) keep the alpha the base gave. */
void CarryAlpha(RwUInt32 stage)
{
    RwD3D8SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    RwD3D8SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

/* The multiply row's alpha rule for stage counts other than 3. */
void MultiplyAlphaRule(bool baseAlpha, bool dualAlpha)
{
    // When the dual texture has no alpha, stage 1's alpha states are left as found.
    if (!dualAlpha)
        return;
    if (baseAlpha)
        CarryAlpha(1);
    else
        AlphaOp(1, D3DTOP_DISABLE);
}

/* Three stages: the base selected, stage 1's operation, the diffuse colour modulated last. */
void ThreeStages(RwUInt32 op1, RwUInt32 arg1)
{
    // The diffuse colour waits for the last stage so that it lights the combined result. For a
    // multiply with base 0.5, dual 0.5 and diffuse 0.8, the stages give 0.5, 0.25 and 0.2.
    Colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Colour(1, op1, arg1, D3DTA_CURRENT);
    Colour(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
}

/* Sets the one-pass stages for the pair; false when the pair has none here. */
bool OnePassWithBase(RwBlendFunction src, RwBlendFunction dst, RwTexture *base, RwTexture *dual)
{
    const rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    // True for exactly three stages; a device with more takes the other branches, except for the
    // alpha blend, which needs at least three. Wherever this function returns false it has not yet
    // touched a state, so the two-pass path starts from the states the caller set.
    const bool three = m.numStages == 3;
    const bool baseAlpha = _rpMatFXD3D8TextureHasAlpha(base);
    const bool dualAlpha = _rpMatFXD3D8TextureHasAlpha(dual);
    // Both pairs come to the same product: source × destination + 0, or 0 + destination × source.
    if ((src == rwBLENDDESTCOLOR && dst == rwBLENDZERO) || (src == rwBLENDZERO && dst == rwBLENDSRCCOLOR))
    {
        RwD3D8SetTexture(dual, 1);
        if (three)
        {
            ThreeStages(D3DTOP_MODULATE, D3DTA_TEXTURE);
            if (baseAlpha && dualAlpha)
            {
                CarryAlpha(1);
                CarryAlpha(2);
            }
        }
        else
            MultiplyAlphaRule(baseAlpha, dualAlpha);
        return true;
    }
    if (src == rwBLENDSRCALPHA && dst == rwBLENDINVSRCALPHA)
    {
        // Blending by the dual's alpha takes stage 1, so lighting the result needs a third stage.
        if (m.numStages < 3)
            return false;
        RwD3D8SetTexture(dual, 1);
        // With a dual alpha of 0.25 the colour is 0.25 × dual + 0.75 × base, as the frame buffer
        // blend would give, and is then lit.
        ThreeStages(D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE);
        if (baseAlpha)
        {
            Alpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
            Alpha(1, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_CURRENT);
            Alpha(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
        }
        return true;
    }
    // Source × destination + destination × source is twice the product: base 0.5 and dual 0.6 give
    // 0.6.
    if (src == rwBLENDDESTCOLOR && dst == rwBLENDSRCCOLOR)
    {
        if (!m.modulate2x)
            return false;
        RwD3D8SetTexture(dual, 1);
        Colour(1, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT);
        if (three)
        {
            Colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
            Colour(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
            if (baseAlpha && dualAlpha)
            {
                CarryAlpha(1);
                CarryAlpha(2);
            }
        }
        else
            MultiplyAlphaRule(baseAlpha, dualAlpha);
        return true;
    }
    if (src == rwBLENDONE && dst == rwBLENDONE)
    {
        if (!m.multiplyAdd)
            return false;
        RwD3D8SetTexture(dual, 1);
        // The operation gives ARG0 + ARG1 × ARG2, here the current colour plus dual × diffuse. The
        // dual texture is thus lit within the same stage that adds it.
        RwD3D8SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        RwD3D8SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        if (!three)
            MultiplyAlphaRule(baseAlpha, dualAlpha);
        return true;
    }
    if (src == rwBLENDZERO && dst == rwBLENDSRCALPHA)
    {
        RwD3D8SetTexture(dual, 1);
        if (three)
        {
            // The dual's alpha is copied to all colour channels and used as the factor: base 0.8
            // with a dual alpha of 0.25 gives 0.2.
            ThreeStages(D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
            if (baseAlpha)
            {
                CarryAlpha(1);
                CarryAlpha(2);
            }
        }
        else
        {
            Colour(1, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_CURRENT);
            if (baseAlpha)
                CarryAlpha(1);
        }
        return true;
    }
    // Any other pair has no stage form here and goes to two passes.
    return false;
}

// With no base, the dual texture moves to stage 0 and the diffuse colour takes the part of the
// surface it is combined with.
bool OnePassWithoutBase(RwBlendFunction src, RwBlendFunction dst, RwTexture *dual)
{
    if ((src == rwBLENDDESTCOLOR && dst == rwBLENDZERO) || (src == rwBLENDZERO && dst == rwBLENDSRCCOLOR))
    {
        RwD3D8SetTexture(dual, 0);
        AlphaOp(0, D3DTOP_DISABLE);
        return true;
    }
    if (src == rwBLENDSRCALPHA && dst == rwBLENDINVSRCALPHA)
    {
        // Opaque white stands for the missing base. A dual colour of 0.4 with alpha 0.25 gives 0.1
        // + 0.75 = 0.85, which stage 1 then multiplies by the diffuse colour.
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        RwD3D8SetTexture(dual, 0);
        Colour(0, D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR);
        AlphaOp(0, D3DTOP_DISABLE);
        Colour(1, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT);
        return true;
    }
    if (src == rwBLENDDESTCOLOR && dst == rwBLENDSRCCOLOR)
    {
        RwD3D8SetTexture(dual, 0);
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        AlphaOp(0, D3DTOP_DISABLE);
        return true;
    }
    if (src == rwBLENDONE && dst == rwBLENDONE)
    {
        RwD3D8SetTexture(dual, 0);
        // Stage 0's colour operation is left as found; its result is added to the diffuse colour
        // here.
        Colour(1, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_CURRENT);
        AlphaOp(0, D3DTOP_DISABLE);
        return true;
    }
    if (src == rwBLENDZERO && dst == rwBLENDSRCALPHA)
    {
        RwD3D8SetTexture(dual, 0);
        Colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE);
        AlphaOp(0, D3DTOP_DISABLE);
        return true;
    }
    return false;
}

void DisableStage2(void)
{
    AlphaOp(2, D3DTOP_DISABLE);
    RwD3D8SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

/* The doubled multiply is validated once; a device that cannot draw it in one pass loses the
 * flag and the stages are put back for two passes. */
bool Modulate2xValidated(RwTexture *base)
{
    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    if (!m.dualValidationPending)
        return true;
    // Cleared before the answer is known, so the device is asked once whatever it says. The
    // question is about the states now set, so this must follow the one-pass setup.
    m.dualValidationPending = FALSE;
    if (_rpMatFXD3D8ValidateOnePass())
        return true;
    // From now on OnePassWithBase refuses this pair before changing a stage.
    m.modulate2x = FALSE;
    // Where there is no base, this null unbinds the dual texture that had been put on stage 0.
    RwD3D8SetTexture(base, 0);
    Colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    RwD3D8SetTexture(nullptr, 1);
    DisableStage2();
    return false;
}

void DrawOnePass(const D3D8MeshInstance *mesh, RwUInt32 flags, const MatFXUVAnimData *uv)
{
    const bool firstSet = !(flags & kFlagSecondSet);
    // Without the second-set flag both textures share the first coordinates. Stage 1 is returned
    // to its own set after the draw.
    if (firstSet)
        RwD3D8SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    if (uv)
        ApplyEnvMapTextureMatrix(1, uv->dualTransform);
    RwD3D8SetPixelShader(0);
    _rpMatFXD3D8DrawStep(mesh);
    // Undoes what the pair's setup may have changed on stage 0 and stage 2, and releases the dual
    // texture from stage 1.
    Colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    RwD3D8SetTexture(nullptr, 1);
    DisableStage2();
    if (firstSet)
        RwD3D8SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
}

void DrawTwoPasses(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *dual, const MatFXDualData &data,
                   const MatFXUVAnimData *uv)
{
    const RwBlendFunction src = data.srcBlendMode;
    const RwBlendFunction dst = data.dstBlendMode;
    RwD3D8SetPixelShader(0);
    // Draws the base and leaves the mesh's vertex shader, stream and indices set; the second draw
    // below relies on them.
    _rpMatFXD3D8DrawStep(mesh);

    RwD3D8SetTexture(dual, 0);
    if (uv)
        ApplyEnvMapTextureMatrix(0, uv->dualTransform);
    _rwD3D8RenderStateVertexAlphaEnable(TRUE);
    // The three pairs that multiply by the dual's colour. Its alpha plays no part in them, and the
    // alpha test could otherwise reject texels and leave the base unmultiplied there.
    const bool multiply = (src == rwBLENDDESTCOLOR && (dst == rwBLENDZERO || dst == rwBLENDSRCCOLOR)) ||
                          (src == rwBLENDZERO && dst == rwBLENDSRCCOLOR);
    if (multiply)
        RwD3D8SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    RwInt32 srcBlend = 0, dstBlend = 0;
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &srcBlend);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dstBlend);
    RwD3D8SetRenderState(D3DRS_SRCBLEND, static_cast<RwUInt32>(src));
    RwD3D8SetRenderState(D3DRS_DESTBLEND, static_cast<RwUInt32>(dst));
    RwUInt32 zWrite = 0, fog = 0, fogColor = 0;
    RwD3D8GetRenderState(D3DRS_ZWRITEENABLE, &zWrite);
    // The second pass covers the same triangles, whose depth the first has already handled.
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    RwD3D8GetRenderState(D3DRS_FOGENABLE, &fog);
    if (fog)
    {
        RwD3D8GetRenderState(D3DRS_FOGCOLOR, &fogColor);
        // The base pass is already fogged, so the second must fade to a colour that changes
        // nothing: black when it is added, white when it is multiplied. Other pairs, such as the
        // alpha blend, keep the scene's fog colour.
        if (dst == rwBLENDONE)
            RwD3D8SetRenderState(D3DRS_FOGCOLOR, 0);
        else if (src == rwBLENDDESTCOLOR || dst == rwBLENDSRCCOLOR)
            RwD3D8SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
    }
    if (flags & kFlagSecondSet)
        RwD3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    _rpMatFXD3D8Draw(mesh, mesh->baseIndex);
    RwD3D8SetRenderState(D3DRS_ZWRITEENABLE, zWrite);
    // fogColor was read only with fog on, so it is put back only then.
    if (fog)
        RwD3D8SetRenderState(D3DRS_FOGCOLOR, fogColor);
    RwD3D8SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    _rwD3D8RenderStateVertexAlphaEnable(FALSE);
    RwD3D8SetRenderState(D3DRS_SRCBLEND, static_cast<RwUInt32>(srcBlend));
    RwD3D8SetRenderState(D3DRS_DESTBLEND, static_cast<RwUInt32>(dstBlend));
}

} // namespace

void _rpMatFXD3D8AtomicMatFXDualPassRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *baseTexture,
                                           RwTexture *dualTexture)
{
    RWFUNCTION();
    if (!dualTexture)
    {
        _rpMatFXD3D8AtomicMatFXDefaultRender(mesh, flags, baseTexture);
        return;
    }
    const RpMatFXMaterialData *record = *MATFXMATERIALGETCONSTDATA(mesh->material);
    RWASSERTRET(record);
    // With this flag the record holds the texture transforms in slot 0 and the dual data in slot
    // 1; otherwise the dual data is in slot 0 and there are no transforms.
    const bool withUV = record->flags == rpMATFXEFFECTDUALUVTRANSFORM;
    const MatFXUVAnimData *uv = withUV ? &record->data[0].data.uvAnim : nullptr;
    const MatFXDualData &dual = record->data[withUV ? 1 : 0].data.dual;

    // Geometry with neither bit set draws without a base even when the material supplies one.
    RwTexture *base = (flags & kFlagsTextured) ? baseTexture : nullptr;
    RwD3D8SetTexture(base, 0);
    if (uv)
        ApplyEnvMapTextureMatrix(0, uv->baseTransform);
    _rpMatFXD3D8VertexAlphaStep(mesh);

    rpMatFXD3D8Module &m = _rpMatFXD3D8Module;
    const RwBlendFunction src = dual.srcBlendMode;
    const RwBlendFunction dst = dual.dstBlendMode;
    bool onePass = false;
    // Direct3D 8 has one current texture palette, so two different palettised textures cannot
    // share a pass; onePass stays false and they are drawn one after the other. The same texture
    // used twice needs only one palette and may go on.
    if (base && base != dualTexture && _rpMatFXD3D8TexturePalettised(base) &&
        _rpMatFXD3D8TexturePalettised(dualTexture))
        _rpMatFXD3D8PaletteWarning(&m.dualPaletteWarned, "MatFX plugin (Dual)", base, dualTexture);
    else if (m.multiTexture)
    {
        onePass = base ? OnePassWithBase(src, dst, base, dualTexture) : OnePassWithoutBase(src, dst, dualTexture);
        // Only the doubled multiply is checked on the device, after its stages are set; a failure
        // turns this draw into two passes.
        if (onePass && src == rwBLENDDESTCOLOR && dst == rwBLENDSRCCOLOR)
            onePass = Modulate2xValidated(base);
    }

    if (onePass)
        DrawOnePass(mesh, flags, uv);
    else
        DrawTwoPasses(mesh, flags, dualTexture, dual, uv);
    // Either path may have left a transform on stage 0 or 1, so both are switched off before other
    // meshes draw.
    if (uv)
    {
        RwD3D8SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        RwD3D8SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
}
