// The world's pipeline slots: the current default pipelines for atomics,
// world sectors and materials, and a material's own pipeline. Also the two
// geometry utilities that keep vertex order fit for the instancing, which
// copies per mesh the vertices from its lowest to its highest index.
//
// The slots live in the pipeline module's data (rwPipeGlobals) and are null
// until something sets them; the platform half fills the platform atomic and
// sector pipelines when the world module opens and clears them when it
// closes. A null default request restores the platform pipeline. Nothing
// here creates, counts or destroys the pipelines it is given.
#pragma once

#include "rwcore.h"

struct RpMaterial;
struct RpGeometry;

// Called by RpGeometrySortByMaterial before the copy is unlocked: vertexMap[v] is the source
// vertex of new vertex v (valid during the call only). Plug-ins carry per-vertex data with it.
typedef RpGeometry *(*RpGeometrySortByMaterialCallBack)(RpGeometry *source, RpGeometry *dest,
                                                        RwUInt16 *vertexMap, RwUInt16 numberOfNewVertices);

// --- Defaults ---
// Makes the pipeline (null: the platform's) the current default; gives the current default.
RxPipeline *RpAtomicSetDefaultPipeline(RxPipeline *pipeline);
RxPipeline *RpAtomicGetDefaultPipeline(void);
RxPipeline *RpWorldSetDefaultSectorPipeline(RxPipeline *pipeline);
RxPipeline *RpWorldGetDefaultSectorPipeline(void);
// This platform has no material pipeline: a null request leaves no default.
RxPipeline *RpMaterialSetDefaultPipeline(RxPipeline *pipeline);
RxPipeline *RpMaterialGetDefaultPipeline(void);

// --- A material's own pipeline (a sort key for meshes; copied by clones) ---
// Stores the pipeline (or null); the material, or null when refused.
RpMaterial *RpMaterialSetPipeline(RpMaterial *material, RxPipeline *pipeline);
// Writes the material's pipeline (null when none) to *pipeline; the material, or null when refused.
RpMaterial *RpMaterialGetPipeline(RpMaterial *material, RxPipeline **pipeline);

// --- Geometry vertex order ---
// *result := TRUE when the per-material vertex ranges add up to no more than the vertex count
// (always for a native geometry); the geometry, or null (nothing written) without memory.
const RpGeometry *RpGeometryIsCorrectlySorted(const RpGeometry *geometry, RwBool *result);
// A new, unlocked copy whose vertices are gathered by material (ascending material index, then
// source vertex); plug-in data made by each plug-in's copy callback. Null on any failure, the
// source unchanged.
RpGeometry *RpGeometrySortByMaterial(const RpGeometry *source, RpGeometrySortByMaterialCallBack callback);

// --- World module open and close ---
// Builds the platform pipelines (material, atomic, sector); on a failure reports it, takes
// down what was built and gives FALSE.
RwBool _rpWorldPipelineOpen(void);
// Destroys the platform pipelines (sector, atomic, material).
void _rpWorldPipelineClose(void);
