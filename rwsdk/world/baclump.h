// Clumps: models gathering atomics, lights and cameras under one frame
// hierarchy. So far the clump record (sizing the module's clump free list),
// the module's open and close with the free lists of atomics and clumps, and
// the membership record a clump gives every light and camera (plug-in id 0x10
// on both): the owning clump and the link in that clump's light or camera
// list. A light or camera is in at most one clump.
#pragma once

#include "baatomic.h"
#include "balight.h"
#include "rwcore.h"

struct RpClump;
typedef RpClump *(*RpClumpCallBack)(RpClump *clump, void *data);

struct RpClump
{
    RwObject object;          // type rwCLUMPTYPE; parent is the root frame
    RwLinkList atomicList;    // atomics through their inClumpLink, the last added first
    RwLinkList lightList;     // lights through their membership record
    RwLinkList cameraList;    // cameras through their membership record
    RwLLLink inWorldLink;     // in a world's clump list; unlinked (null) when in none
    RpClumpCallBack callback;
    // plug-in data of the clump registry follows
};

// The clump membership of a light or camera (plug-in data of id 0x10).
struct rpClumpMemberExt
{
    RpClump *clump;          // owning clump, or null
    RwLLLink inClumpLink;    // in the clump's light or camera list; unlinked (null) when in none
};

// The clump that owns the light or camera, or null.
RpClump *RpLightGetClump(const RpLight *light);
RpClump *RwCameraGetClump(const RwCamera *camera);

// --- Inside the world plug-in ---
// The clump registry (objects sizeOfStruct bytes).
extern RwPluginRegistry clumpTKList;
// Registers the membership record on cameras, then on lights; FALSE at the first refusal.
RwBool _rpClumpRegisterExtensions(void);
// The membership record of a light or camera (the registrations must have succeeded).
rpClumpMemberExt *_rpClumpLightExt(const RpLight *light);
rpClumpMemberExt *_rpClumpCameraExt(const RwCamera *camera);
