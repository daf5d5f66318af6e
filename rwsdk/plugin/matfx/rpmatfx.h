/* Material effects: bump maps, environment maps, a second (dual) texture and
 * texture-coordinate transforms carried by materials.
 *
 * A material's effects live in a record behind its extension; an atomic or a
 * world sector draws them only once it is switched to the effects pipeline,
 * which a one-word flag on the object records. All three extensions travel in
 * streams (plug-in id 0x120). Attach with RpMatFXPluginAttach after
 * RpWorldPluginAttach and before RwEngineOpen; every other call needs the
 * engine open. Frames and matrices given to a material are the caller's and
 * must outlive its use of them. */
#pragma once

#include "rpworld.h"

#define rwID_MATFXPLUGIN 0x120

/* A material's effects, and the kind of each of its two slots. */
enum RpMatFXMaterialFlags : RwUInt32
{
    rpMATFXEFFECTNULL = 0,
    rpMATFXEFFECTBUMPMAP = 1,
    rpMATFXEFFECTENVMAP = 2,
    rpMATFXEFFECTBUMPENVMAP = 3,     /* slot 0 bump map, slot 1 environment map */
    rpMATFXEFFECTDUAL = 4,
    rpMATFXEFFECTUVTRANSFORM = 5,
    rpMATFXEFFECTDUALUVTRANSFORM = 6, /* slot 0 UV transform, slot 1 dual texture */
    rpMATFXEFFECTMAX = 7,
};

/* Pipeline selectors of RpMatFXGetD3D8Pipeline. */
enum RpMatFXD3D8Pipeline : RwInt32
{
    rpNAMATFXD3D8PIPELINE = 0,
    rpMATFXD3D8ATOMICPIPELINE = 1,
    rpMATFXD3D8WORLDSECTORPIPELINE = 2,
    rpMATFXD3D8PIPELINEMAX = 3,
};

/* ---- Plug-in ---- */
/* Registers the engine, material, atomic and world-sector extensions; FALSE on the first failure. */
RwBool RpMatFXPluginAttach(void);
/* Entries per block and blocks made in advance of the material-record free list, used at the next first open. */
void MatFXFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);

/* ---- Atomics and world sectors ---- */
/* Switches the object to the effects pipeline (once); the object, or null when that fails. */
RpAtomic *RpMatFXAtomicEnableEffects(RpAtomic *atomic);
RwBool RpMatFXAtomicQueryEffects(RpAtomic *atomic);
RpWorldSector *RpMatFXWorldSectorEnableEffects(RpWorldSector *worldSector);
RwBool RpMatFXWorldSectorQueryEffects(RpWorldSector *worldSector);

/* ---- Materials ---- */
/* Sets the effects (below rpMATFXEFFECTMAX), cleaning the record when they change; null on failure. */
RpMaterial *RpMatFXMaterialSetEffects(RpMaterial *material, RpMatFXMaterialFlags flags);
/* The effects; rpMATFXEFFECTNULL for a material without a record. */
RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial *material);

/* Each setter below needs its kind among the material's effects and returns null without it. */
RpMaterial *RpMatFXMaterialSetupBumpMap(RpMaterial *material, RwTexture *texture, RwFrame *frame, RwReal coef);
RpMaterial *RpMatFXMaterialSetupEnvMap(RpMaterial *material, RwTexture *texture, RwFrame *frame,
                                       RwBool useFrameBufferAlpha, RwReal coef);
RpMaterial *RpMatFXMaterialSetupDualTexture(RpMaterial *material, RwTexture *texture, RwBlendFunction srcBlendMode,
                                            RwBlendFunction dstBlendMode);

/* Bump map: the bump texture (null: the base texture's own alpha serves), frame (null: the camera's), coefficient. */
RpMaterial *RpMatFXMaterialSetBumpMapTexture(RpMaterial *material, RwTexture *texture);
RpMaterial *RpMatFXMaterialSetBumpMapFrame(RpMaterial *material, RwFrame *frame);
RpMaterial *RpMatFXMaterialSetBumpMapCoefficient(RpMaterial *material, RwReal coef);
RwTexture *RpMatFXMaterialGetBumpMapTexture(const RpMaterial *material);
RwTexture *RpMatFXMaterialGetBumpMapBumpedTexture(const RpMaterial *material);
RwFrame *RpMatFXMaterialGetBumpMapFrame(const RpMaterial *material);
RwReal RpMatFXMaterialGetBumpMapCoefficient(const RpMaterial *material);

/* Environment map: texture (required), frame (null: fixed mapping), frame-buffer alpha, coefficient. */
RpMaterial *RpMatFXMaterialSetEnvMapTexture(RpMaterial *material, RwTexture *texture);
RpMaterial *RpMatFXMaterialSetEnvMapFrame(RpMaterial *material, RwFrame *frame);
RpMaterial *RpMatFXMaterialSetEnvMapFrameBufferAlpha(RpMaterial *material, RwBool useFrameBufferAlpha);
RpMaterial *RpMatFXMaterialSetEnvMapCoefficient(RpMaterial *material, RwReal coef);
RwTexture *RpMatFXMaterialGetEnvMapTexture(const RpMaterial *material);
RwFrame *RpMatFXMaterialGetEnvMapFrame(const RpMaterial *material);
RwBool RpMatFXMaterialGetEnvMapFrameBufferAlpha(const RpMaterial *material);
RwReal RpMatFXMaterialGetEnvMapCoefficient(const RpMaterial *material);

/* Dual texture: texture (required) and the engine blend functions of its pass. */
RpMaterial *RpMatFXMaterialSetDualTexture(RpMaterial *material, RwTexture *texture);
RpMaterial *RpMatFXMaterialSetDualBlendModes(RpMaterial *material, RwBlendFunction srcBlendMode,
                                             RwBlendFunction dstBlendMode);
RwTexture *RpMatFXMaterialGetDualTexture(const RpMaterial *material);
const RpMaterial *RpMatFXMaterialGetDualBlendModes(const RpMaterial *material, RwBlendFunction *srcBlendMode,
                                                   RwBlendFunction *dstBlendMode);

/* UV transform: the base and dual texture matrices (not owned; either may be null). */
RpMaterial *RpMatFXMaterialSetUVTransformMatrices(RpMaterial *material, RwMatrix *baseTransform,
                                                  RwMatrix *dualTransform);
const RpMaterial *RpMatFXMaterialGetUVTransformMatrices(const RpMaterial *material, RwMatrix **baseTransform,
                                                        RwMatrix **dualTransform);

/* ---- Device ---- */
/* The atomic or world-sector effects pipeline; null outside 0 < selector < rpMATFXD3D8PIPELINEMAX. */
RxPipeline *RpMatFXGetD3D8Pipeline(RpMatFXD3D8Pipeline d3d8Pipeline);
