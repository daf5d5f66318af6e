// World objects: atomics, clumps, lights and cameras added to a world, and
// the ties that bind atomics and local lights to the world sectors their
// bounds touch.
//
// Each of the four object types carries a world extension (plug-in id 0x509)
// holding its world. An atomic or local light in a world is tied afresh
// whenever its frame hierarchy is synchronised (its sync callback is wrapped),
// so ties are current before every camera update; removing the object
// destroys them at once. A tie sits in two lists: its sector's and its
// object's. Walks over a sector's lists link a marker tie (object and sector
// null) after the current entry while the callback runs, so the callback may
// remove or re-tie the object it was given.
//
// A camera in a world keeps the list of sectors inside its frustum in the
// world's render order, rebuilt at each synchronisation of its frame; every
// camera update makes its world the engine's current world.
#pragma once

#include "baclump.h"
#include "baworld.h"
#include "rwcore.h"

// One (atomic, world sector) pair.
struct RpTie
{
    RwLLLink inSectorLink;    // in the sector's collision or non-collision atomic list
    RpAtomic *atomic;         // null: an iteration marker
    RwLLLink inAtomicLink;    // in the atomic's sectorTies
    RpWorldSector *sector;    // null: an iteration marker
};

// One (local light, world sector) pair.
struct RpLightTie
{
    RwLLLink inSectorLink;    // in the sector's light list
    RpLight *light;           // null: an iteration marker
    RwLLLink inLightLink;     // in the light's sectorTies
    RpWorldSector *sector;
};

// --- Membership (each gives the world; misuse is reported and refused with null, nothing changed) ---
// Ties are made at the atomic's next synchronisation.
RpWorld *RpWorldAddAtomic(RpWorld *world, RpAtomic *atomic);
// Frees its instanced data and its ties.
RpWorld *RpWorldRemoveAtomic(RpWorld *world, RpAtomic *atomic);
// A local light is tied at its next synchronisation; a global one is never tied.
RpWorld *RpWorldAddLight(RpWorld *world, RpLight *light);
RpWorld *RpWorldRemoveLight(RpWorld *world, RpLight *light);
// Adds the clump with its atomics, lights and cameras.
RpWorld *RpWorldAddClump(RpWorld *world, RpClump *clump);
// Removes the clump and those of its members that are in this world; null with
// E_RP_WORLD_CLUMPNOTINWORLD when the clump is in no world.
RpWorld *RpWorldRemoveClump(RpWorld *world, RpClump *clump);
// The list of sectors in view is built at the camera's next synchronisation.
RpWorld *RpWorldAddCamera(RpWorld *world, RwCamera *camera);
// Frees the camera's sector list; null when the camera is in no world.
RpWorld *RpWorldRemoveCamera(RpWorld *world, RwCamera *camera);

// --- The world an object is in (null when none) ---
RpWorld *RpAtomicGetWorld(const RpAtomic *atomic);
RpWorld *RpClumpGetWorld(const RpClump *clump);
RpWorld *RpLightGetWorld(const RpLight *light);
RpWorld *RwCameraGetWorld(const RwCamera *camera);

// --- Walks (null from the callback stops the walk; the first argument is returned) ---
// The atomic's sectors, the last tied first.
RpAtomic *RpAtomicForAllWorldSectors(RpAtomic *atomic, RpWorldSectorCallBack callback, void *data);
// The atomics tied to the sector: those taking part in collision, then the others.
RpWorldSector *RpWorldSectorForAllAtomics(RpWorldSector *sector, RpAtomicCallBack callback, void *data);
RpWorldSector *RpWorldSectorForAllCollisionAtomics(RpWorldSector *sector, RpAtomicCallBack callback, void *data);
// The local lights tied to the sector, then every global light of its world.
RpWorldSector *RpWorldSectorForAllLights(RpWorldSector *sector, RpLightCallBack callback, void *data);
// A global light: every sector of its world (none outside a world); a local light: its tied
// sectors, the last tied first.
RpLight *RpLightForAllWorldSectors(RpLight *light, RpWorldSectorCallBack callback, void *data);
// The sectors in the camera's view, in drawing order.
RwCamera *RwCameraForAllSectorsInFrustum(RwCamera *camera, RpWorldSectorCallBack callback, void *data);
// Calls the callback of every clump with an atomic in view, once per clump.
RwCamera *RwCameraForAllClumpsInFrustum(RwCamera *camera, void *data);

// --- Inside the engine ---
// Every global light of the current world; TRUE.
RwBool _rpWorldForAllGlobalLights(RpLightCallBack callback, void *data);
// The local lights tied to the sector (markers skipped); the sector.
RpWorldSector *_rpWorldSectorForAllLocalLights(RpWorldSector *sector, RpLightCallBack callback, void *data);
// Unlink a tie from both its lists and free it; a marker is left alone. TRUE.
RwBool _rpTieDestroy(RpTie *tie);
RwBool _rpLightTieDestroy(RpLightTie *tie);
// Entries per block and blocks made in advance for the tie free lists at the next open.
void _rpTieSetFreeListParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void _rpLightTieSetFreeListParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
// Reports when the camera is not in the world (checking builds).
void _rwCameraAssertWorld(const RwCamera *camera, const RpWorld *world);
