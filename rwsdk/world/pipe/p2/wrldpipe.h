// The platform's half of the world pipelines. rpworld calls these but never
// defines them: the program links the half for its device (rpworld_d3d8 with
// the Direct3D 8 driver; the tests link do-nothing versions), as the core
// links its device.
//
// The creators build a platform default pipeline, put it in its platform slot
// and make it the current default; the destroyers take it down and clear the
// slots. This platform builds no material pipeline.
#pragma once

#include "rwcore.h"

// Attach hooks: the pipeline attach registers nothing; the device plug-in attach registers
// the device's light extension. FALSE on failure.
RwBool _rpWorldPipeAttach(void);
RwBool _rxWorldDevicePluginAttach(void);

// TRUE when built (the material creator builds nothing and gives TRUE).
RwBool _rpCreatePlatformMaterialPipelines(void);
RwBool _rpCreatePlatformAtomicPipelines(void);
RwBool _rpCreatePlatformWorldSectorPipelines(void);
void _rpDestroyPlatformMaterialPipelines(void);
void _rpDestroyPlatformAtomicPipelines(void);
void _rpDestroyPlatformWorldSectorPipelines(void);

// Native data (extension 0x510) of native geometries and of the sectors of native worlds.
struct RpGeometry;
struct RpWorldSector;
// Write nothing for an object that is not native; the stream, or null when a write failed.
RwStream *_rpGeometryNativeWrite(RwStream *stream, const RpGeometry *geometry);
RwStream *_rpWorldSectorNativeWrite(RwStream *stream, const RpWorldSector *sector);
// Read the object's instanced data; the object, or null (nothing kept) on any failure.
RpGeometry *_rpGeometryNativeRead(RwStream *stream, RpGeometry *geometry);
RpWorldSector *_rpWorldSectorNativeRead(RwStream *stream, RpWorldSector *sector);
// Bytes of the sub-chunk's contents, 0 (no sub-chunk) for an object that is not native.
RwInt32 _rpGeometryNativeSize(const RpGeometry *geometry);
RwInt32 _rpWorldSectorNativeSize(const RpWorldSector *sector);
