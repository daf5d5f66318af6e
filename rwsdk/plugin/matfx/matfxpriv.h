/* What the material-effects files share: the module record, the material
 * record and its slots, the internal helpers, and the device half that the
 * plug-in calls but does not define (the program links the half for its
 * device, rpmatfx_d3d8; tests link a recording stand-in). Included only inside
 * this folder, the device half and the tests. */
#pragma once

#include "rpmatfx.h"

/* ---- Slots ---- */
/* Each kind of slot is its own record; frames and matrices are the caller's, textures hold a reference. */
struct MatFXBumpMapData
{
    RwFrame *frame;            /* light frame; null: the current camera's */
    RwTexture *bumpedTexture;  /* base with the bump mask as alpha; or null */
    RwTexture *texture;        /* the bump map; or null */
    RwReal coef;               /* stored negated */
    RwReal invBumpWidth;       /* 1 / width of the bumped (else the base) texture's raster */
};

struct MatFXEnvMapData
{
    RwFrame *frame;            /* null: fixed mapping */
    RwTexture *texture;
    RwReal coef;
    RwBool useFrameBufferAlpha;
};

struct MatFXDualData
{
    RwTexture *texture;
    RwBlendFunction srcBlendMode;
    RwBlendFunction dstBlendMode;
};

struct MatFXUVAnimData
{
    RwMatrix *baseTransform;
    RwMatrix *dualTransform;
};

/* Slot kinds share the numbers of the effects they come from (0 none, 1 bump, 2 environment, 4 dual, 5 UV). */
typedef RpMatFXMaterialFlags MatFXEffectType;

struct MatFXEffectData
{
    union
    {
        MatFXBumpMapData bumpMap;
        MatFXEnvMapData envMap;
        MatFXDualData dual;
        MatFXUVAnimData uvAnim;
    } data;
    MatFXEffectType effectType;
};

#define rpMAXPASS 2

struct RpMatFXMaterialData
{
    MatFXEffectData data[rpMAXPASS];
    RpMatFXMaterialFlags flags;
};

/* ---- Module ---- */
struct rpMatFXModule
{
    RwInt32 materialDataOffset;  /* RpMatFXMaterialData * in every material */
    RwInt32 atomicDataOffset;    /* RwUInt32 enabled in every atomic */
    RwInt32 worldSectorDataOffset;
    RwInt32 numInstances;        /* engine instances open */
    RwFreeList *materialFreeList;
    RwInt32 freeListBlockSize;   /* entries per block (128) */
    RwInt32 freeListPrealloc;    /* blocks made in advance (1) */
};

extern rpMatFXModule MatFXInfo;

#define MATFXMATERIALGETDATA(material) \
    RWPLUGINOFFSET(RpMatFXMaterialData *, (material), MatFXInfo.materialDataOffset)
/* Plug-in data of a const object. */
#define MATFXOFFSETCONST(type, object, offset) \
    reinterpret_cast<type const *>(reinterpret_cast<const RwUInt8 *>(object) + (offset))
#define MATFXMATERIALGETCONSTDATA(material) \
    MATFXOFFSETCONST(RpMatFXMaterialData *, (material), MatFXInfo.materialDataOffset)
#define MATFXATOMICGETDATA(atomic) RWPLUGINOFFSET(RwUInt32, (atomic), MatFXInfo.atomicDataOffset)
#define MATFXWORLDSECTORGETDATA(sector) RWPLUGINOFFSET(RwUInt32, (sector), MatFXInfo.worldSectorDataOffset)

/* The slot kinds an effects value gives, slot 0 then slot 1 (value below rpMATFXEFFECTMAX). */
void _rpMatFXSlotKinds(RpMatFXMaterialFlags flags, MatFXEffectType kinds[rpMAXPASS]);

/* The material's record, taking a zeroed one from the free list when it has none; null when none can be had. */
RpMatFXMaterialData *MatFXMaterialGetData(RpMaterial *material);
/* The slot of this kind (whatever its number); null (reported) when the material has none. */
MatFXEffectData *MatFXGetData(RpMaterial *material, MatFXEffectType kind);
const MatFXEffectData *MatFXGetConstData(const RpMaterial *material, MatFXEffectType kind);
/* Releases the slots' textures and zeroes the record. */
void MatFXMaterialDataClean(RpMatFXMaterialData *materialData);

/* ---- Bumped textures ---- */
/* Interleaves the base's name (the mask's without a base) with the mask's into buffer (at least 32 characters). */
RwChar *GenBumpedTextureName(RwChar *buffer, const RwTexture *base, const RwTexture *mask);
/* A new texture: the base (opaque white without one) with the mask's largest channel as alpha; null on any failure. */
RwTexture *_rpMatFXTextureMaskCreate(const RwTexture *base, const RwTexture *mask);

/* ---- Streams ---- */
RwStream *MatFXMaterialStreamRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *MatFXMaterialStreamWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size);
RwInt32 MatFXMaterialStreamGetSize(const void *object, RwInt32 offset, RwInt32 size);
RwStream *MatFXAtomicStreamRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *MatFXAtomicStreamWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size);
RwInt32 MatFXAtomicStreamGetSize(const void *object, RwInt32 offset, RwInt32 size);
RwStream *MatFXWorldSectorStreamRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *MatFXWorldSectorStreamWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                                      RwInt32 size);
RwInt32 MatFXWorldSectorStreamGetSize(const void *object, RwInt32 offset, RwInt32 size);

/* ---- The device half (defined by the library the program links for its device) ---- */
/* Builds the pipelines and reads the device's capabilities; FALSE on failure. */
RwBool _rpMatFXPipelinesCreate(void);
/* Destroys the pipelines and the pixel shaders; TRUE. */
RwBool _rpMatFXPipelinesDestroy(void);
/* Sets the object's pipeline to the effects pipeline; the object, or null. */
RpAtomic *_rpMatFXPipelineAtomicSetup(RpAtomic *atomic);
RpWorldSector *_rpMatFXPipelineWorldSectorSetup(RpWorldSector *worldSector);
/* Prepares the device for a dual blend state; TRUE. */
RwBool _rpMatFXSetupDualRenderState(MatFXDualData *dualData, RwRenderState state);
/* The device's checks, then _rpMatFXTextureMaskCreate; the bumped texture, or null. */
RwTexture *_rpMatFXSetupBumpMapTexture(const RwTexture *baseTexture, const RwTexture *effectTexture);
