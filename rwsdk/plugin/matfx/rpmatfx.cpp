/* The material-effects plug-in: its registrations, the module's open and
 * close, the atomic and world-sector switches, the material record with its
 * two slots, and the per-kind setters and getters.
 *
 * A material's record comes from the module's free list at the first call
 * that needs it and stays until the material dies; setting rpMATFXEFFECTNULL
 * empties it. The slot kinds always follow the effects value, so each setter
 * finds its slot by kind, whatever the slot number. */
#include <cstring>

#include "matfxpriv.h"

// Lets a material carry bump, environment, dual-texture and UV-transform settings in a record
// reached through a plug-in offset. Attaching stores the offsets in this shared state, the first
// engine open builds the free list and the pipelines, and the last close destroys them.
// RpMatFXMaterialSetEffects has to run before any setter of one kind, because it writes the slot
// kinds those setters search for. A change of effects and the death of the material both go
// through MatFXMaterialDataClean, which gives back the texture references. Atomics and world
// sectors hold just an on/off word, set once their pipeline set-up has succeeded.
rpMatFXModule MatFXInfo = {-1, -1, -1, 0, nullptr, 128, 1};

namespace
{

// Row number equals the effects value, so the rows must stay in enum order. Effects 6
// (rpMATFXEFFECTDUALUVTRANSFORM) give a UV transform in slot 0 and a dual texture in slot 1. The
// combined values 3 and 6 select a row but never appear as the kind of a slot.
constexpr MatFXEffectType kSlotKinds[rpMATFXEFFECTMAX][rpMAXPASS] = {
    {rpMATFXEFFECTNULL, rpMATFXEFFECTNULL},       {rpMATFXEFFECTBUMPMAP, rpMATFXEFFECTNULL},
    {rpMATFXEFFECTENVMAP, rpMATFXEFFECTNULL},     {rpMATFXEFFECTBUMPMAP, rpMATFXEFFECTENVMAP},
    {rpMATFXEFFECTDUAL, rpMATFXEFFECTNULL},       {rpMATFXEFFECTUVTRANSFORM, rpMATFXEFFECTNULL},
    {rpMATFXEFFECTUVTRANSFORM, rpMATFXEFFECTDUAL}};

/* Records hold pointers: the free list aligns them for those, at least to 4 bytes. */
constexpr RwInt32 kRecordAlignment = alignof(RpMatFXMaterialData) > 4 ? alignof(RpMatFXMaterialData) : 4;

// The argument is the value the calling function returns when no engine instance is open.
#define MATFXOPENCHECK(...) RWASSERTRETM(0 < MatFXInfo.numInstances, "MatFXInfo.Module.numInstances", __VA_ARGS__)

/* ---- Engine ---- */

void *MatFXOpen(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    // Instances share one free list and one set of pipelines, so only the open that finds the
    // count at 0 builds them.
    if (MatFXInfo.numInstances == 0)
    {
        MatFXInfo.materialFreeList = RwFreeListCreateAndPreallocateSpace(
            static_cast<RwInt32>(sizeof(RpMatFXMaterialData)), MatFXInfo.freeListBlockSize, kRecordAlignment,
            MatFXInfo.freeListPrealloc, nullptr);
        if (!MatFXInfo.materialFreeList)
            return nullptr;
        // A failure here takes the free list down again and leaves the count at 0, so a later open
        // starts from the beginning and no close is needed.
        if (!_rpMatFXPipelinesCreate())
        {
            RwFreeListDestroy(MatFXInfo.materialFreeList);
            MatFXInfo.materialFreeList = nullptr;
            return nullptr;
        }
    }
    // Counted only after everything was built, which lets MATFXOPENCHECK read a positive count as
    // ready for use.
    MatFXInfo.numInstances++;
    return instance;
}

void *MatFXClose(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    RWASSERTRET(0 < MatFXInfo.numInstances, instance);
    // With two instances open, the first close takes the count from 2 to 1 and keeps everything;
    // the second reaches 0 and tears down in the reverse order of MatFXOpen.
    if (--MatFXInfo.numInstances == 0)
    {
        _rpMatFXPipelinesDestroy();
        if (MatFXInfo.materialFreeList)
            RwFreeListDestroy(MatFXInfo.materialFreeList);
        MatFXInfo.materialFreeList = nullptr;
    }
    return instance;
}

/* ---- Material extension ---- */

void *MatFXMaterialConstructor(void *object, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RpMatFXMaterialData *, object, offset) = nullptr;
    return object;
}

void *MatFXMaterialDestructor(void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    RpMatFXMaterialData **materialData = RWPLUGINOFFSET(RpMatFXMaterialData *, object, offset);
    // The pointer is null for a material that never needed a record. Otherwise the textures must
    // be released before the record goes back to the list, since the record holds the only
    // pointers to them.
    if (*materialData)
    {
        MatFXMaterialDataClean(*materialData);
        RwFreeListFree(MatFXInfo.materialFreeList, *materialData);
        *materialData = nullptr;
    }
    return object;
}

// Fills a bump slot that MatFXMaterialCopy has already given its kind. The setters look that slot
// up again through the material, while the textures and the width are written straight into it.
void CopyBumpMap(RpMaterial *dst, MatFXBumpMapData *to, const MatFXBumpMapData &from)
{
    RWFUNCTION();
    RWASSERT(RpMatFXMaterialSetBumpMapFrame(dst, from.frame));
    // The sign is turned before the value goes to the setter: a stored -0.5 is passed on as 0.5.
    RWASSERT(RpMatFXMaterialSetBumpMapCoefficient(dst, -from.coef));
    // Source and copy share the textures, and MatFXMaterialDataClean destroys both pointers of a
    // slot, so each non-null pointer needs a reference of its own.
    to->bumpedTexture = from.bumpedTexture ? RwTextureAddRef(from.bumpedTexture) : nullptr;
    to->texture = from.texture ? RwTextureAddRef(from.texture) : nullptr;
    /* The copy draws with the same offsets as its source. */
    to->invBumpWidth = from.invBumpWidth;
}

void CopyEnvMap(RpMaterial *dst, const MatFXEnvMapData &from)
{
    RWFUNCTION();
    // The texture setter requires a texture, so a source without one leaves the destination's
    // texture alone.
    if (from.texture)
        RWASSERT(RpMatFXMaterialSetEnvMapTexture(dst, from.texture));
    // Only the frame pointer is handed over; both materials then follow the same frame, which
    // stays the caller's.
    RWASSERT(RpMatFXMaterialSetEnvMapFrame(dst, from.frame));
    RWASSERT(RpMatFXMaterialSetEnvMapFrameBufferAlpha(dst, from.useFrameBufferAlpha));
    RWASSERT(RpMatFXMaterialSetEnvMapCoefficient(dst, from.coef));
}

void CopyDual(RpMaterial *dst, const MatFXDualData &from)
{
    RWFUNCTION();
    if (from.texture)
        RWASSERT(RpMatFXMaterialSetDualTexture(dst, from.texture));
    // Replaces the default blend modes that RpMatFXMaterialSetEffects put into the slot a moment
    // earlier.
    RWASSERT(RpMatFXMaterialSetDualBlendModes(dst, from.srcBlendMode, from.dstBlendMode));
}

void *MatFXMaterialCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    const RpMatFXMaterialData *srcData = *MATFXOFFSETCONST(RpMatFXMaterialData *, srcObject, offset);
    // A source without a record leaves the destination as it is and makes no record for it.
    if (!srcData)
        return dstObject;
    auto *dst = static_cast<RpMaterial *>(dstObject);
    RpMatFXMaterialData *dstData = MatFXMaterialGetData(dst);
    RWASSERTRETM(dstData, "dstMaterialData", dstObject);
    // Gives the destination the same slot kinds as the source before any data is copied, so slot i
    // matches on both sides and the setters can find their slot. With effects 3, slot 0 copies the
    // bump map and slot 1 the environment map.
    RWASSERTRET(RpMatFXMaterialSetEffects(dst, srcData->flags), dstObject);
    for (RwInt32 i = 0; i < rpMAXPASS; i++)
    {
        const MatFXEffectData &from = srcData->data[i];
        MatFXEffectData &to = dstData->data[i];
        switch (from.effectType)
        {
        case rpMATFXEFFECTBUMPMAP: CopyBumpMap(dst, &to.data.bumpMap, from.data.bumpMap); break;
        case rpMATFXEFFECTENVMAP: CopyEnvMap(dst, from.data.envMap); break;
        case rpMATFXEFFECTDUAL: CopyDual(dst, from.data.dual); break;
        case rpMATFXEFFECTUVTRANSFORM:
            // The matrices are shared by pointer, not duplicated, so they must outlive both
            // materials.
            RWASSERT(RpMatFXMaterialSetUVTransformMatrices(dst, from.data.uvAnim.baseTransform,
                                                           from.data.uvAnim.dualTransform));
            break;
        default: break;
        }
    }
    return dstObject;
}

/* ---- Atomic and world-sector extensions ---- */

void *MatFXEnabledConstructor(void *object, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RwUInt32, object, offset) = 0;
    return object;
}

void *MatFXEnabledCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32)
{
    // Copies an enabled state but never clears one: a source at 0 leaves the destination's word
    // unchanged. Only the word is copied here; no pipeline set-up is run.
    if (*MATFXOFFSETCONST(RwUInt32, srcObject, offset))
        *RWPLUGINOFFSET(RwUInt32, dstObject, offset) = 1;
    return dstObject;
}

} // namespace

/* ---- Attach ---- */

void MatFXFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    MatFXInfo.freeListBlockSize = blockSize;
    MatFXInfo.freeListPrealloc = numBlocksToPrealloc;
}

RwBool RpMatFXPluginAttach(void)
{
    RWAPIFUNCTION();
    // Size 0 asks for no storage in the engine object; the registration is there for the open and
    // close callbacks. A negative result means failure, here and in the registrations below.
    if (RwEngineRegisterPlugin(0, rwID_MATFXPLUGIN, MatFXOpen, MatFXClose) < 0)
        return FALSE;
    MatFXInfo.materialDataOffset =
        RpMaterialRegisterPlugin(static_cast<RwInt32>(sizeof(RpMatFXMaterialData *)), rwID_MATFXPLUGIN,
                                 MatFXMaterialConstructor, MatFXMaterialDestructor, MatFXMaterialCopy);
    // The stream callbacks are registered under the same id as the extension, and only once its
    // offset is known to be valid. A failure returns at once and does not undo the registrations
    // before it.
    if (MatFXInfo.materialDataOffset < 0 ||
        RpMaterialRegisterPluginStream(rwID_MATFXPLUGIN, MatFXMaterialStreamRead, MatFXMaterialStreamWrite,
                                       MatFXMaterialStreamGetSize) < 0)
        return FALSE;
    // The constructor is passed a second time as the destructor: the word owns nothing, so zeroing
    // it is all the clean-up there is.
    MatFXInfo.atomicDataOffset = RpAtomicRegisterPlugin(static_cast<RwInt32>(sizeof(RwUInt32)), rwID_MATFXPLUGIN,
                                                        MatFXEnabledConstructor, MatFXEnabledConstructor,
                                                        MatFXEnabledCopy);
    if (MatFXInfo.atomicDataOffset < 0 ||
        RpAtomicRegisterPluginStream(rwID_MATFXPLUGIN, MatFXAtomicStreamRead, MatFXAtomicStreamWrite,
                                     MatFXAtomicStreamGetSize) < 0)
        return FALSE;
    MatFXInfo.worldSectorDataOffset =
        RpWorldSectorRegisterPlugin(static_cast<RwInt32>(sizeof(RwUInt32)), rwID_MATFXPLUGIN,
                                    MatFXEnabledConstructor, MatFXEnabledConstructor, MatFXEnabledCopy);
    if (MatFXInfo.worldSectorDataOffset < 0 ||
        RpWorldSectorRegisterPluginStream(rwID_MATFXPLUGIN, MatFXWorldSectorStreamRead, MatFXWorldSectorStreamWrite,
                                          MatFXWorldSectorStreamGetSize) < 0)
        return FALSE;
    return TRUE;
}

/* ---- Atomics and world sectors ---- */

RpAtomic *RpMatFXAtomicEnableEffects(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    MATFXOPENCHECK(nullptr);
    RWASSERTRETM(atomic, "atomicData", nullptr);
    RwUInt32 *enabled = MATFXATOMICGETDATA(atomic);
    // An object that is already enabled skips the set-up, so repeated calls are harmless to its
    // pipeline.
    if (!*enabled)
    {
        // The word is set only after the set-up succeeds. After a failure the query still answers
        // FALSE and the caller can try again.
        if (!_rpMatFXPipelineAtomicSetup(atomic))
            return nullptr;
        *enabled = 1;
    }
    return atomic;
}

RwBool RpMatFXAtomicQueryEffects(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    MATFXOPENCHECK(FALSE);
    RWASSERTRETM(atomic, "atomicData", FALSE);
    return *MATFXATOMICGETDATA(atomic) ? TRUE : FALSE;
}

RpWorldSector *RpMatFXWorldSectorEnableEffects(RpWorldSector *worldSector)
{
    RWAPIFUNCTION();
    MATFXOPENCHECK(nullptr);
    RWASSERTRETM(worldSector, "worldSectorData", nullptr);
    RwUInt32 *enabled = MATFXWORLDSECTORGETDATA(worldSector);
    if (!*enabled)
    {
        // Same order as for atomics: pipeline first, then the word.
        if (!_rpMatFXPipelineWorldSectorSetup(worldSector))
            return nullptr;
        *enabled = 1;
    }
    return worldSector;
}

RwBool RpMatFXWorldSectorQueryEffects(RpWorldSector *worldSector)
{
    RWAPIFUNCTION();
    MATFXOPENCHECK(FALSE);
    RWASSERTRETM(worldSector, "worldSectorData", FALSE);
    return *MATFXWORLDSECTORGETDATA(worldSector) ? TRUE : FALSE;
}

/* ---- Material records ---- */

void _rpMatFXSlotKinds(RpMatFXMaterialFlags flags, MatFXEffectType kinds[rpMAXPASS])
{
    // A value outside the table counts as no effects: 9 selects row 0, and both kinds come out as
    // rpMATFXEFFECTNULL.
    const RwUInt32 index = flags < rpMATFXEFFECTMAX ? flags : rpMATFXEFFECTNULL;
    kinds[0] = kSlotKinds[index][0];
    kinds[1] = kSlotKinds[index][1];
}

// Returns the material's record, making it on first use. Null means that the free list is missing
// or the allocation failed, and the material then stays without a record.
RpMatFXMaterialData *MatFXMaterialGetData(RpMaterial *material)
{
    RWFUNCTION();
    RpMatFXMaterialData **materialData = MATFXMATERIALGETDATA(material);
    if (!*materialData)
    {
        RWASSERTRET(MatFXInfo.materialFreeList, nullptr);
        auto *record = static_cast<RpMatFXMaterialData *>(RwFreeListAlloc(MatFXInfo.materialFreeList));
        if (!record)
            return nullptr;
        // All zero reads as rpMATFXEFFECTNULL in the flags and both slots, with null pointers, so
        // a new record looks just like a cleaned one.
        std::memset(static_cast<void *>(record), 0, sizeof(*record));
        *materialData = record;
    }
    return *materialData;
}

// Searches the slots by kind and never makes a record. With effects 6, asking for
// rpMATFXEFFECTDUAL returns slot 1. Asking for a kind the material lacks trips the assertion and
// yields null, which callers must handle.
const MatFXEffectData *MatFXGetConstData(const RpMaterial *material, MatFXEffectType kind)
{
    RWFUNCTION();
    const RpMatFXMaterialData *materialData = *MATFXMATERIALGETCONSTDATA(material);
    if (materialData)
    {
        for (const MatFXEffectData &slot : materialData->data)
        {
            if (slot.effectType == kind)
                return &slot;
        }
    }
    RWASSERTM(FALSE, "FALSE");
    return nullptr;
}

MatFXEffectData *MatFXGetData(RpMaterial *material, MatFXEffectType kind)
{
    // The cast only removes the const added by the shared lookup; the material came in as
    // non-const.
    return const_cast<MatFXEffectData *>(MatFXGetConstData(material, kind));
}

// Empties a record but keeps it attached to its material. The slot kind decides which union member
// is read, so it must still be the one the data was stored under.
void MatFXMaterialDataClean(RpMatFXMaterialData *materialData)
{
    RWFUNCTION();
    RWASSERTRET(materialData);
    for (MatFXEffectData &slot : materialData->data)
    {
        switch (slot.effectType)
        {
        case rpMATFXEFFECTBUMPMAP:
            // The two textures hold separate references, so each is given back on its own.
            if (slot.data.bumpMap.bumpedTexture)
                RwTextureDestroy(slot.data.bumpMap.bumpedTexture);
            if (slot.data.bumpMap.texture)
                RwTextureDestroy(slot.data.bumpMap.texture);
            break;
        case rpMATFXEFFECTENVMAP:
            if (slot.data.envMap.texture)
                RwTextureDestroy(slot.data.envMap.texture);
            break;
        case rpMATFXEFFECTDUAL:
            if (slot.data.dual.texture)
                RwTextureDestroy(slot.data.dual.texture);
            break;
        case rpMATFXEFFECTUVTRANSFORM:
            // The matrices belong to the caller; the pointers are dropped without destroying
            // anything.
            slot.data.uvAnim.baseTransform = nullptr;
            slot.data.uvAnim.dualTransform = nullptr;
            break;
        case rpMATFXEFFECTNULL: break;
        default: RWASSERTM(FALSE, "FALSE"); break;
        }
    }
    // Also resets the flags and the slot kinds, so a second clean finds nothing left to release.
    std::memset(static_cast<void *>(materialData), 0, sizeof(*materialData));
}

RpMaterial *RpMatFXMaterialSetEffects(RpMaterial *material, RpMatFXMaterialFlags flags)
{
    RWAPIFUNCTION();
    MATFXOPENCHECK(nullptr);
    RWASSERTRET(material, nullptr);
    RWASSERTRET(flags < rpMATFXEFFECTMAX, nullptr);
    // A record is made even when the effects being set are rpMATFXEFFECTNULL.
    RpMatFXMaterialData *materialData = MatFXMaterialGetData(material);
    if (!materialData)
        return nullptr;
    // Setting the same effects again keeps the slot data, and a record at rpMATFXEFFECTNULL has
    // nothing to release. Going from 1 to 3 does clean, so the bump map has to be set again even
    // though both values include one.
    if (flags == rpMATFXEFFECTNULL || (materialData->flags != rpMATFXEFFECTNULL && materialData->flags != flags))
        MatFXMaterialDataClean(materialData);
    // Must follow the clean, which zeroes these fields.
    materialData->flags = flags;
    materialData->data[0].effectType = kSlotKinds[flags][0];
    materialData->data[1].effectType = kSlotKinds[flags][1];
    // Runs after the kinds are written, because the setter finds the dual slot by kind. It also
    // runs when the effects did not change, so custom blend modes return to these defaults.
    if (flags == rpMATFXEFFECTDUAL || flags == rpMATFXEFFECTDUALUVTRANSFORM)
        RpMatFXMaterialSetDualBlendModes(material, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
    return material;
}

RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial *material)
{
    RWAPIFUNCTION();
    MATFXOPENCHECK(rpMATFXEFFECTNULL);
    RWASSERTRET(material, rpMATFXEFFECTNULL);
    // Reads the pointer directly instead of calling MatFXMaterialGetData, so a query never
    // allocates.
    const RpMatFXMaterialData *materialData = *MATFXMATERIALGETCONSTDATA(material);
    return materialData ? materialData->flags : rpMATFXEFFECTNULL;
}

/* ---- Set-ups ---- */

RpMaterial *RpMatFXMaterialSetupBumpMap(RpMaterial *material, RwTexture *texture, RwFrame *frame, RwReal coef)
{
    RWAPIFUNCTION();
    // The calls stop at the first failure, and what was set before it stays set.
    if (!RpMatFXMaterialSetBumpMapTexture(material, texture) || !RpMatFXMaterialSetBumpMapFrame(material, frame) ||
        !RpMatFXMaterialSetBumpMapCoefficient(material, coef))
        return nullptr;
    return material;
}

RpMaterial *RpMatFXMaterialSetupEnvMap(RpMaterial *material, RwTexture *texture, RwFrame *frame,
                                       RwBool useFrameBufferAlpha, RwReal coef)
{
    RWAPIFUNCTION();
    // The effects must already include an environment map; this set-up does not turn them on
    // itself.
    if (!RpMatFXMaterialSetEnvMapTexture(material, texture) || !RpMatFXMaterialSetEnvMapFrame(material, frame) ||
        !RpMatFXMaterialSetEnvMapFrameBufferAlpha(material, useFrameBufferAlpha) ||
        !RpMatFXMaterialSetEnvMapCoefficient(material, coef))
        return nullptr;
    return material;
}

RpMaterial *RpMatFXMaterialSetupDualTexture(RpMaterial *material, RwTexture *texture, RwBlendFunction srcBlendMode,
                                            RwBlendFunction dstBlendMode)
{
    RWAPIFUNCTION();
    // Setting the modes after RpMatFXMaterialSetEffects is what makes them last, since that call
    // writes its own defaults.
    if (!RpMatFXMaterialSetDualTexture(material, texture) ||
        !RpMatFXMaterialSetDualBlendModes(material, srcBlendMode, dstBlendMode))
        return nullptr;
    return material;
}
