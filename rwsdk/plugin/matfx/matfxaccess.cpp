/* The per-kind setters and getters of a material's effects. Each finds its
 * slot by kind and, when the material's effects lack that kind, reports it and
 * gives null (or 0). Textures stored in a slot hold a reference of their own;
 * frames and matrices are only pointed at. */
#include "matfxpriv.h"

// Stores and reads the bump, environment, dual and UV-transform settings held in a material's two
// effect slots. Public calls pass through Bump, Env, Dual or UVAnim, which share the checks in
// Slot and then pick the union member for the kind they asked for, so the material must first be
// given an effect of that kind. Setters return the material on success and null when refused. The
// bump map setter also derives a combined texture and a width from the material's base texture as
// it is at that moment, so the base has to be in place before the call.
#define MATFXOPENCHECK(...) RWASSERTRETM(0 < MatFXInfo.numInstances, "MatFXInfo.Module.numInstances", __VA_ARGS__)

namespace
{

/* The slot of the kind, with the checks every accessor shares; null after the report. */
MatFXEffectData *Slot(RpMaterial *material, MatFXEffectType kind, const char *what)
{
    RWFUNCTION();
    // The record is reached through an offset kept in MatFXInfo, so the module must be open before
    // the material is looked into.
    MATFXOPENCHECK(nullptr);
    RWASSERTRET(material, nullptr);
    MatFXEffectData *slot = MatFXGetData(material, kind);
    RWASSERTRETM(slot, what, nullptr);
    return slot;
}

// Lets the const getters share Slot's checks. The cast adds no writes here, and the const result
// keeps the getters from changing the slot.
const MatFXEffectData *ConstSlot(const RpMaterial *material, MatFXEffectType kind, const char *what)
{
    return Slot(const_cast<RpMaterial *>(material), kind, what);
}

// The bumpMap member of the union is valid only because Slot matched the kind; the effect may sit
// in either of the two slots.
MatFXBumpMapData *Bump(RpMaterial *material)
{
    MatFXEffectData *slot = Slot(material, rpMATFXEFFECTBUMPMAP, "bumpMapData");
    return slot ? &slot->data.bumpMap : nullptr;
}
const MatFXBumpMapData *Bump(const RpMaterial *material)
{
    const MatFXEffectData *slot = ConstSlot(material, rpMATFXEFFECTBUMPMAP, "bumpMapData");
    return slot ? &slot->data.bumpMap : nullptr;
}
MatFXEnvMapData *Env(RpMaterial *material)
{
    MatFXEffectData *slot = Slot(material, rpMATFXEFFECTENVMAP, "envMapData");
    return slot ? &slot->data.envMap : nullptr;
}
const MatFXEnvMapData *Env(const RpMaterial *material)
{
    const MatFXEffectData *slot = ConstSlot(material, rpMATFXEFFECTENVMAP, "envMapData");
    return slot ? &slot->data.envMap : nullptr;
}
MatFXDualData *Dual(RpMaterial *material)
{
    MatFXEffectData *slot = Slot(material, rpMATFXEFFECTDUAL, "dualData");
    return slot ? &slot->data.dual : nullptr;
}
const MatFXDualData *Dual(const RpMaterial *material)
{
    const MatFXEffectData *slot = ConstSlot(material, rpMATFXEFFECTDUAL, "dualData");
    return slot ? &slot->data.dual : nullptr;
}
MatFXUVAnimData *UVAnim(RpMaterial *material)
{
    MatFXEffectData *slot = Slot(material, rpMATFXEFFECTUVTRANSFORM, "uvAnimData");
    return slot ? &slot->data.uvAnim : nullptr;
}
const MatFXUVAnimData *UVAnim(const RpMaterial *material)
{
    const MatFXEffectData *slot = ConstSlot(material, rpMATFXEFFECTUVTRANSFORM, "uvAnimData");
    return slot ? &slot->data.uvAnim : nullptr;
}

/* Stores texture in *held with a reference of its own, releasing the one held before. */
void Replace(RwTexture **held, RwTexture *texture)
{
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held is harmless: a count of 1 goes to 2 and back to 1 instead of reaching 0.
    RwTextureAddRef(texture);
    if (*held)
        RwTextureDestroy(*held);
    *held = texture;
}

} // namespace

/* ---- Bump map ---- */

RpMaterial *RpMatFXMaterialSetBumpMapTexture(RpMaterial *material, RwTexture *texture)
{
    RWAPIFUNCTION();
    MatFXBumpMapData *bump = Bump(material);
    if (!bump)
        return nullptr;
    // The old pair is released and its fields cleared before anything that can fail, so an early
    // return leaves no pointer to a released texture and an inverse width of 0.
    if (bump->texture)
        RwTextureDestroy(bump->texture);
    bump->texture = nullptr;
    if (bump->bumpedTexture)
        RwTextureDestroy(bump->bumpedTexture);
    bump->bumpedTexture = nullptr;
    bump->invBumpWidth = 0.0f;

    RwTexture *base = RpMaterialGetTexture(material);
    if (!texture)
    {
        /* The base texture's own alpha serves as the bump map. */
        RWASSERTRETM(base, "baseTexture", nullptr);
        RWASSERTRETM(RwTextureGetRaster(base), "raster", nullptr);
        // bumpedTexture stays null in this mode, so the width comes from the base raster: 256
        // texels give 1/256 = 0.00390625.
        bump->invBumpWidth = 1.0f / static_cast<RwReal>(RwRasterGetWidth(RwTextureGetRaster(base)));
        return material;
    }

    RWASSERTRETM(RwTextureGetRaster(texture), "bumpRaster", nullptr);
    // From here on a failure returns null but leaves the bump map in the slot, with no bumped
    // texture and an inverse width of 0.
    bump->texture = RwTextureAddRef(texture);
    if (base)
        RWASSERTRETM(RwTextureGetRaster(base), "baseRaster", nullptr);

    RwChar name[rwTEXTUREBASENAMELENGTH] = {};
    // Base "wall" with bump map "bump" gives "wbaulmlp". Without a base the bump map's name is
    // interleaved with itself.
    GenBumpedTextureName(name, base, texture);
    RwTexDictionary *dict = RwTexDictionaryGetCurrent();
    // The lookup goes by name alone and comes before the build, so a second material with the same
    // pair reuses the first one's texture. With no current dictionary each call builds its own.
    RwTexture *bumped = dict ? RwTexDictionaryFindNamedTexture(dict, name) : nullptr;
    if (bumped)
        RwTextureAddRef(bumped);
    else
    {
        // A new texture needs no RwTextureAddRef, unlike one found above: the slot takes over the
        // reference it was created with.
        bumped = _rpMatFXSetupBumpMapTexture(base, texture);
        if (!bumped)
            return nullptr;
        if (dict)
            RwTexDictionaryAddTexture(dict, bumped);
    }
    bump->bumpedTexture = bumped;
    // Both textures are already stored at this point, so a missing raster still returns the
    // material; only the inverse width stays 0.
    RWASSERTRETM(RwTextureGetRaster(bumped), "bumpedRaster", material);
    bump->invBumpWidth = 1.0f / static_cast<RwReal>(RwRasterGetWidth(RwTextureGetRaster(bumped)));
    return material;
}

RpMaterial *RpMatFXMaterialSetBumpMapFrame(RpMaterial *material, RwFrame *frame)
{
    RWAPIFUNCTION();
    MatFXBumpMapData *bump = Bump(material);
    if (!bump)
        return nullptr;
    // Null is accepted and selects the current camera's frame as the light.
    bump->frame = frame;
    return material;
}

RpMaterial *RpMatFXMaterialSetBumpMapCoefficient(RpMaterial *material, RwReal coef)
{
    RWAPIFUNCTION();
    MatFXBumpMapData *bump = Bump(material);
    if (!bump)
        return nullptr;
    // Kept negated: 0.5 is stored as -0.5. The getter and the stream writer negate it again, so
    // code that touches the field directly must keep the same sign.
    bump->coef = -coef;
    return material;
}

RwTexture *RpMatFXMaterialGetBumpMapTexture(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXBumpMapData *bump = Bump(material);
    // The pointer is lent without a new reference. Null means either no bump map slot or a slot
    // relying on the base texture's alpha.
    return bump ? bump->texture : nullptr;
}

RwTexture *RpMatFXMaterialGetBumpMapBumpedTexture(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXBumpMapData *bump = Bump(material);
    return bump ? bump->bumpedTexture : nullptr;
}

RwFrame *RpMatFXMaterialGetBumpMapFrame(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXBumpMapData *bump = Bump(material);
    return bump ? bump->frame : nullptr;
}

RwReal RpMatFXMaterialGetBumpMapCoefficient(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXBumpMapData *bump = Bump(material);
    return bump ? -bump->coef : 0.0f;
}

/* ---- Environment map ---- */

RpMaterial *RpMatFXMaterialSetEnvMapTexture(RpMaterial *material, RwTexture *texture)
{
    RWAPIFUNCTION();
    MatFXEnvMapData *env = Env(material);
    if (!env)
        return nullptr;
    // Null is refused before Replace runs, so the slot keeps its present texture; this call cannot
    // empty it.
    RWASSERTRET(texture, nullptr);
    Replace(&env->texture, texture);
    return material;
}

RpMaterial *RpMatFXMaterialSetEnvMapFrame(RpMaterial *material, RwFrame *frame)
{
    RWAPIFUNCTION();
    MatFXEnvMapData *env = Env(material);
    if (!env)
        return nullptr;
    env->frame = frame;
    return material;
}

RpMaterial *RpMatFXMaterialSetEnvMapFrameBufferAlpha(RpMaterial *material, RwBool useFrameBufferAlpha)
{
    RWAPIFUNCTION();
    MatFXEnvMapData *env = Env(material);
    if (!env)
        return nullptr;
    env->useFrameBufferAlpha = useFrameBufferAlpha;
    return material;
}

RpMaterial *RpMatFXMaterialSetEnvMapCoefficient(RpMaterial *material, RwReal coef)
{
    RWAPIFUNCTION();
    MatFXEnvMapData *env = Env(material);
    if (!env)
        return nullptr;
    env->coef = coef;
    return material;
}

RwTexture *RpMatFXMaterialGetEnvMapTexture(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXEnvMapData *env = Env(material);
    return env ? env->texture : nullptr;
}

RwFrame *RpMatFXMaterialGetEnvMapFrame(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXEnvMapData *env = Env(material);
    return env ? env->frame : nullptr;
}

RwBool RpMatFXMaterialGetEnvMapFrameBufferAlpha(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXEnvMapData *env = Env(material);
    // FALSE stands both for the option being off and for a material without an environment slot.
    return env ? env->useFrameBufferAlpha : FALSE;
}

RwReal RpMatFXMaterialGetEnvMapCoefficient(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXEnvMapData *env = Env(material);
    return env ? env->coef : 0.0f;
}

/* ---- Dual texture ---- */

RpMaterial *RpMatFXMaterialSetDualTexture(RpMaterial *material, RwTexture *texture)
{
    RWAPIFUNCTION();
    MatFXDualData *dual = Dual(material);
    if (!dual)
        return nullptr;
    RWASSERTRET(texture, nullptr);
    Replace(&dual->texture, texture);
    // Both blend states are prepared again from the modes already in the slot, so texture and
    // blend modes may be set in either order.
    _rpMatFXSetupDualRenderState(dual, rwRENDERSTATESRCBLEND);
    _rpMatFXSetupDualRenderState(dual, rwRENDERSTATEDESTBLEND);
    return material;
}

RpMaterial *RpMatFXMaterialSetDualBlendModes(RpMaterial *material, RwBlendFunction srcBlendMode,
                                             RwBlendFunction dstBlendMode)
{
    RWAPIFUNCTION();
    MatFXDualData *dual = Dual(material);
    if (!dual)
        return nullptr;
    // Both modes are stored before either setup call, because each call receives the whole record
    // and must see the new pair. The values are not checked here; the stream reader rejects
    // unknown ones before calling.
    dual->srcBlendMode = srcBlendMode;
    dual->dstBlendMode = dstBlendMode;
    _rpMatFXSetupDualRenderState(dual, rwRENDERSTATESRCBLEND);
    _rpMatFXSetupDualRenderState(dual, rwRENDERSTATEDESTBLEND);
    return material;
}

RwTexture *RpMatFXMaterialGetDualTexture(const RpMaterial *material)
{
    RWAPIFUNCTION();
    const MatFXDualData *dual = Dual(material);
    return dual ? dual->texture : nullptr;
}

const RpMaterial *RpMatFXMaterialGetDualBlendModes(const RpMaterial *material, RwBlendFunction *srcBlendMode,
                                                   RwBlendFunction *dstBlendMode)
{
    RWAPIFUNCTION();
    const MatFXDualData *dual = Dual(material);
    if (!dual)
        return nullptr;
    // Both outputs are required, and neither is written when the call returns null.
    RWASSERTRET(srcBlendMode && dstBlendMode, nullptr);
    *srcBlendMode = dual->srcBlendMode;
    *dstBlendMode = dual->dstBlendMode;
    return material;
}

/* ---- UV transform ---- */

RpMaterial *RpMatFXMaterialSetUVTransformMatrices(RpMaterial *material, RwMatrix *baseTransform,
                                                  RwMatrix *dualTransform)
{
    RWAPIFUNCTION();
    MatFXUVAnimData *uv = UVAnim(material);
    if (!uv)
        return nullptr;
    // Only the pointers are kept, so the matrices must outlive their use by the material, and
    // later changes to their contents need no new call. Streams do not store them.
    uv->baseTransform = baseTransform;
    uv->dualTransform = dualTransform;
    return material;
}

const RpMaterial *RpMatFXMaterialGetUVTransformMatrices(const RpMaterial *material, RwMatrix **baseTransform,
                                                        RwMatrix **dualTransform)
{
    RWAPIFUNCTION();
    const MatFXUVAnimData *uv = UVAnim(material);
    if (!uv)
        return nullptr;
    // Either output may be null when the caller wants just one matrix, unlike the blend mode
    // getter.
    if (baseTransform)
        *baseTransform = uv->baseTransform;
    if (dualTransform)
        *dualTransform = uv->dualTransform;
    return material;
}
