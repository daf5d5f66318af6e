// The Direct3D 8 all-in-one nodes: the one-node default pipelines that draw
// every atomic and world sector, and their default callbacks (the render
// callback is the shared one of d3d8pipe.h).
//
// The atomic node keeps a geometry with one morph target in the geometry's
// instanced data (shared by its atomics) and a blended geometry in each
// atomic's own, refreshing only what the lock bits and the interpolator say
// changed. The sector node builds a sector's data once per mesh header and
// draws it with the identity world transform. Plug-ins build their own
// pipelines from these definitions and swap callbacks.
#pragma once

#include "d3d8pipe.h"

// --- Node definitions ---
// "nodeD3D8AtomicAllInOne.csl" and "nodeD3D8WorldSectorAllInOne.csl"; static, never null.
RxNodeDefinition *RxNodeDefinitionGetD3D8AtomicAllInOne(void);
RxNodeDefinition *RxNodeDefinitionGetD3D8WorldSectorAllInOne(void);

// --- The atomic node's defaults ---
// Fills one mesh's block (first instancing: layout chosen, block made; re-instancing: the arrays
// the geometry's lock bits name). FALSE when no vertex buffer can be had or locked.
RwBool D3D8AtomicDefaultInstanceCallback(void *object, D3D8MeshInstance *instancedData, RwBool reinstance);
// One morph target: the instance callback over every record; several: the morph update when the
// interpolator moved or the geometry was edited. FALSE when a block cannot be refilled.
RwBool D3D8AtomicDefaultReinstanceCallback(void *object, RwResEntry *resEntry, const RpMeshHeader *meshHeader,
                                           RxD3D8AllInOneInstanceCallBack instanceCallback);
// Refreshes a blended entry from the atomic's interpolator; FALSE when a block cannot be locked.
RwBool D3D8InstanceDataMorphUpdate(RwResEntry *resEntry, const RpMeshHeader *meshHeader, RpGeometry *geometry,
                                   const RpInterpolator *interpolator);
// Gathers the lights of the current world that reach the atomic and enables them.
void _rwD3D8AtomicDefaultLightingCallback(void *object);

// --- The sector node's defaults ---
// Fills a pooled block with the sector's vertices; FALSE when none can be had or locked.
RwBool D3D8WorldSectorDefaultInstanceCallback(void *object, D3D8MeshInstance *instancedData, RwBool reinstance);
// Gathers the world's lighting lights and those tied to the sector and enables them.
void D3D8WorldSectorDefaultLightingCallback(void *object);

// --- Shared by both fills ---
// The Direct3D colour of a prelight colour, modulated by the material colour when asked and the
// material is not opaque white: each channel (vertex * (material + 1)) >> 8.
RwUInt32 _rwD3D8PrelightColour(RwRGBA vertex, const RwRGBA &material, bool modulate);
