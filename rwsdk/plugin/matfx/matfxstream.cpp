/* The three stream extensions of the material-effects plug-in (id 0x120).
 *
 * Material: the effects value, then per slot its kind and the kind's fields;
 * a texture field is a "present" word and, when present, the texture's own
 * chunk. Frames and matrices are never stored. Atomics and world sectors: one
 * word, non-zero, written only for an object switched to the effects pipeline.
 *
 * Reading checks what a file can get wrong before it is used: the effects
 * value must be known and each slot's kind must be the one that value gives
 * that slot. Any failure releases what the read took and leaves the material
 * with an empty record. A texture the dictionaries and image files do not
 * have leaves its slot empty; the rest reads on. */
#include "matfxpriv.h"

namespace
{

constexpr RwUInt32 kWord = 4;

bool ReadWord(RwStream *stream, RwUInt32 *value)
{
    RwInt32 word = 0;
    if (!RwStreamReadInt32(stream, &word, kWord))
        return false;
    *value = static_cast<RwUInt32>(word);
    return true;
}

bool WriteWord(RwStream *stream, RwUInt32 value)
{
    const auto word = static_cast<RwInt32>(value);
    return RwStreamWriteInt32(stream, &word, kWord) != nullptr;
}

bool ReadReal(RwStream *stream, RwReal *value) { return RwStreamReadReal(stream, value, kWord) != nullptr; }
bool WriteReal(RwStream *stream, RwReal value) { return RwStreamWriteReal(stream, &value, kWord) != nullptr; }

/* A texture field: false when the stream fails; *texture null when none is stored or none can be found. */
bool ReadTexture(RwStream *stream, RwTexture **texture)
{
    RWFUNCTION();
    *texture = nullptr;
    RwUInt32 present = 0;
    if (!ReadWord(stream, &present))
        return false;
    if (!present)
        return true;
    if (!RwStreamFindChunk(stream, rwID_TEXTURE, nullptr, nullptr))
        return false;
    RwError error{};
    RwErrorGet(&error);
    *texture = RwTextureStreamRead(stream);
    if (*texture)
        return true;
    RwErrorGet(&error);
    if (error.errorCode == E_RW_NOERROR ||
        (error.pluginID == rwID_COREPLUGIN && error.errorCode == E_RW_READTEXMASK))
        return true;
    RwErrorSet(&error);
    return false;
}

bool WriteTexture(RwStream *stream, const RwTexture *texture)
{
    if (!WriteWord(stream, texture ? 1u : 0u))
        return false;
    return !texture || RwTextureStreamWrite(texture, stream);
}

RwInt32 TextureSize(const RwTexture *texture)
{
    return static_cast<RwInt32>(kWord + (texture ? rwCHUNKHEADERSIZE + RwTextureStreamGetSize(texture) : 0u));
}

void Release(RwTexture *texture)
{
    if (texture)
        RwTextureDestroy(texture);
}

bool KnownBlend(RwUInt32 mode) { return mode >= rwBLENDZERO && mode <= rwBLENDSRCALPHASAT; }

/* Reads slot k's fields of a bump map; false on a failed read (nothing kept). */
bool ReadBumpMap(RwStream *stream, RpMaterial *material, MatFXBumpMapData *bump)
{
    RWFUNCTION();
    RwReal coef = 0.0f;
    RwTexture *bumped = nullptr;
    RwTexture *texture = nullptr;
    if (!ReadReal(stream, &coef) || !ReadTexture(stream, &bumped))
        return false;
    if (!ReadTexture(stream, &texture))
    {
        Release(bumped);
        return false;
    }
    if (bumped)
    {
        bump->bumpedTexture = bumped;
        bump->texture = texture;
        RwRaster *raster = RwTextureGetRaster(bumped);
        RWASSERT(raster);
        bump->invBumpWidth = raster && RwRasterGetWidth(raster) > 0
                                 ? 1.0f / static_cast<RwReal>(RwRasterGetWidth(raster))
                                 : 0.0f;
    }
    else if (texture)
    {
        /* Stored without its bumped texture: build it again (or find it in the current dictionary).
         * A device that refuses the pair leaves the slot without one. */
        RpMatFXMaterialSetBumpMapTexture(material, texture);
        RwTextureDestroy(texture);
    }
    RpMatFXMaterialSetBumpMapCoefficient(material, coef);
    return true;
}

bool ReadEnvMap(RwStream *stream, RpMaterial *material)
{
    RWFUNCTION();
    RwReal coef = 0.0f;
    RwUInt32 useFrameBufferAlpha = 0;
    RwTexture *texture = nullptr;
    if (!ReadReal(stream, &coef) || !ReadWord(stream, &useFrameBufferAlpha) || !ReadTexture(stream, &texture))
        return false;
    if (texture)
    {
        RpMatFXMaterialSetEnvMapTexture(material, texture);
        RwTextureDestroy(texture);
    }
    RpMatFXMaterialSetEnvMapCoefficient(material, coef);
    RpMatFXMaterialSetEnvMapFrameBufferAlpha(material, useFrameBufferAlpha ? TRUE : FALSE);
    return true;
}

bool ReadDual(RwStream *stream, RpMaterial *material)
{
    RWFUNCTION();
    RwUInt32 src = 0, dst = 0;
    RwTexture *texture = nullptr;
    if (!ReadWord(stream, &src) || !ReadWord(stream, &dst))
        return false;
    if (!KnownBlend(src) || !KnownBlend(dst))
    {
        RWMESSAGE("MatFXMaterialStreamRead: dual blend functions (%u, %u) are not known", src, dst);
        return false;
    }
    if (!ReadTexture(stream, &texture))
        return false;
    if (texture)
    {
        RpMatFXMaterialSetDualTexture(material, texture);
        RwTextureDestroy(texture);
    }
    RpMatFXMaterialSetDualBlendModes(material, static_cast<RwBlendFunction>(src), static_cast<RwBlendFunction>(dst));
    return true;
}

/* Reads the payload into the material's record; false on any failure (the caller empties the record). */
bool ReadMaterial(RwStream *stream, RwInt32 length, RpMaterial *material)
{
    RWFUNCTION();
    const RwUInt32 start = stream->position;
    RpMatFXMaterialData *materialData = MatFXMaterialGetData(material);
    if (!materialData)
        return false;
    RwUInt32 flags = 0;
    if (!ReadWord(stream, &flags))
        return false;
    if (flags >= rpMATFXEFFECTMAX)
    {
        RWMESSAGE("MatFXMaterialStreamRead: effects value %u is not known", flags);
        return false;
    }
    /* A repeated extension replaces what an earlier one set. */
    RpMatFXMaterialSetEffects(material, rpMATFXEFFECTNULL);
    if (!RpMatFXMaterialSetEffects(material, static_cast<RpMatFXMaterialFlags>(flags)))
        return false;
    MatFXEffectType kinds[rpMAXPASS];
    _rpMatFXSlotKinds(static_cast<RpMatFXMaterialFlags>(flags), kinds);
    for (RwInt32 k = 0; k < rpMAXPASS; k++)
    {
        RwUInt32 type = 0;
        if (!ReadWord(stream, &type))
            return false;
        if (type != kinds[k])
        {
            RWMESSAGE("MatFXMaterialStreamRead: slot %d holds kind %u where effects %u give %u", k, type, flags,
                      static_cast<RwUInt32>(kinds[k]));
            return false;
        }
        bool read = true;
        switch (kinds[k])
        {
        case rpMATFXEFFECTBUMPMAP: read = ReadBumpMap(stream, material, &materialData->data[k].data.bumpMap); break;
        case rpMATFXEFFECTENVMAP: read = ReadEnvMap(stream, material); break;
        case rpMATFXEFFECTDUAL: read = ReadDual(stream, material); break;
        default: break;
        }
        if (!read)
            return false;
    }
    if (stream->position - start > static_cast<RwUInt32>(length))
    {
        RWMESSAGE("MatFXMaterialStreamRead: read past the %d bytes of the extension", length);
        return false;
    }
    return true;
}

} // namespace

/* ---- Material ---- */

RwStream *MatFXMaterialStreamRead(RwStream *stream, RwInt32 length, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    RWASSERTRET(stream && object, nullptr);
    auto *material = static_cast<RpMaterial *>(object);
    if (ReadMaterial(stream, length, material))
        return stream;
    if (*MATFXMATERIALGETDATA(material))
        RpMatFXMaterialSetEffects(material, rpMATFXEFFECTNULL);
    RWERROR(E_RW_READ);
    return nullptr;
}

RwStream *MatFXMaterialStreamWrite(RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    const RpMatFXMaterialData *materialData = *MATFXOFFSETCONST(RpMatFXMaterialData *, object, offset);
    RWASSERTRETM(materialData && materialData->flags != rpMATFXEFFECTNULL,
                 "materialData->flags != rpMATFXEFFECTNULL", nullptr);
    if (!WriteWord(stream, materialData->flags))
        return nullptr;
    for (const MatFXEffectData &slot : materialData->data)
    {
        if (!WriteWord(stream, slot.effectType))
            return nullptr;
        bool written = true;
        switch (slot.effectType)
        {
        case rpMATFXEFFECTBUMPMAP:
            written = WriteReal(stream, -slot.data.bumpMap.coef) && WriteTexture(stream, slot.data.bumpMap.bumpedTexture) &&
                      WriteTexture(stream, slot.data.bumpMap.texture);
            break;
        case rpMATFXEFFECTENVMAP:
            written = WriteReal(stream, slot.data.envMap.coef) &&
                      WriteWord(stream, slot.data.envMap.useFrameBufferAlpha ? 1u : 0u) &&
                      WriteTexture(stream, slot.data.envMap.texture);
            break;
        case rpMATFXEFFECTDUAL:
            written = WriteWord(stream, static_cast<RwUInt32>(slot.data.dual.srcBlendMode)) &&
                      WriteWord(stream, static_cast<RwUInt32>(slot.data.dual.dstBlendMode)) &&
                      WriteTexture(stream, slot.data.dual.texture);
            break;
        default: break;
        }
        if (!written)
            return nullptr;
    }
    return stream;
}

RwInt32 MatFXMaterialStreamGetSize(const void *object, RwInt32 offset, RwInt32)
{
    const RpMatFXMaterialData *materialData = *MATFXOFFSETCONST(RpMatFXMaterialData *, object, offset);
    if (!materialData || materialData->flags == rpMATFXEFFECTNULL)
        return 0;
    RwInt32 size = static_cast<RwInt32>(kWord);
    for (const MatFXEffectData &slot : materialData->data)
    {
        size += static_cast<RwInt32>(kWord);
        switch (slot.effectType)
        {
        case rpMATFXEFFECTBUMPMAP:
            size += static_cast<RwInt32>(kWord) + TextureSize(slot.data.bumpMap.bumpedTexture) +
                    TextureSize(slot.data.bumpMap.texture);
            break;
        case rpMATFXEFFECTENVMAP: size += static_cast<RwInt32>(2 * kWord) + TextureSize(slot.data.envMap.texture); break;
        case rpMATFXEFFECTDUAL: size += static_cast<RwInt32>(2 * kWord) + TextureSize(slot.data.dual.texture); break;
        default: break;
        }
    }
    return size;
}

/* ---- Atomics and world sectors ---- */

RwStream *MatFXAtomicStreamRead(RwStream *stream, RwInt32, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    RwUInt32 enabled = 0;
    if (!ReadWord(stream, &enabled))
        return nullptr;
    if (enabled && !RpMatFXAtomicEnableEffects(static_cast<RpAtomic *>(object)))
        return nullptr;
    return stream;
}

RwStream *MatFXAtomicStreamWrite(RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    const RwUInt32 enabled = *MATFXOFFSETCONST(RwUInt32, object, offset);
    RWASSERTRETM(enabled, "atomicData->enabled", nullptr);
    return WriteWord(stream, enabled) ? stream : nullptr;
}

RwInt32 MatFXAtomicStreamGetSize(const void *object, RwInt32 offset, RwInt32)
{
    return *MATFXOFFSETCONST(RwUInt32, object, offset) ? static_cast<RwInt32>(kWord) : 0;
}

RwStream *MatFXWorldSectorStreamRead(RwStream *stream, RwInt32, void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    RwUInt32 enabled = 0;
    if (!ReadWord(stream, &enabled))
        return nullptr;
    if (enabled && !RpMatFXWorldSectorEnableEffects(static_cast<RpWorldSector *>(object)))
        return nullptr;
    return stream;
}

RwStream *MatFXWorldSectorStreamWrite(RwStream *stream, RwInt32, const void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    return WriteWord(stream, *MATFXOFFSETCONST(RwUInt32, object, offset)) ? stream : nullptr;
}

RwInt32 MatFXWorldSectorStreamGetSize(const void *object, RwInt32 offset, RwInt32)
{
    return *MATFXOFFSETCONST(RwUInt32, object, offset) ? static_cast<RwInt32>(kWord) : 0;
}
