// The engine modules that RwEngineInit registers, in registration order, with
// the functions it calls around them. Each module defines its own open and
// close in its own sources.
#pragma once

#include "rwtypes.h"

// errors (rwdebug.cpp), vectors, colours, matrices, frames, streams, cameras, images,
// rasters, textures, render pipelines, Im3D, resources.
void *_rwErrorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwErrorClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwVectorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwVectorClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwColorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwColorClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwMatrixOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwMatrixClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwFrameOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwFrameClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwStreamModuleOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwStreamModuleClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwImageOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwImageClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRasterOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRasterClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwTextureClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRenderPipelineOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwRenderPipelineClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rwResourcesOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwResourcesClose(void *instance, RwInt32 offset, RwInt32 size);

// Size of each module's data record in the instance block (0 for none). A module
// defines its own.
extern const RwInt32 _rwVectorModuleDataSize;
extern const RwInt32 _rwColorModuleDataSize;
extern const RwInt32 _rwMatrixModuleDataSize;
extern const RwInt32 _rwFrameModuleDataSize;
extern const RwInt32 _rwStreamModuleDataSize;
extern const RwInt32 _rwCameraModuleDataSize;
extern const RwInt32 _rwImageModuleDataSize;
extern const RwInt32 _rwRasterModuleDataSize;
extern const RwInt32 _rwTextureModuleDataSize;
extern const RwInt32 _rwRenderPipelineModuleDataSize;
extern const RwInt32 _rwIm3DModuleDataSize;
extern const RwInt32 _rwResourcesModuleDataSize;

// Called between the render-pipeline and Im3D registrations; TRUE.
RwBool _rwPipeAttach(void);
// Builds the image gamma tables; RwEngineStart gives it the device's gamma; TRUE.
RwBool RwImageSetGamma(RwReal gammaValue);
