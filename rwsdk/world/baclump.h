// Clumps: models gathering atomics, lights and cameras under one frame
// hierarchy; the unit in which models are loaded, cloned, rendered and
// destroyed. Members are added at the head of their list, so walks visit the
// latest first. A clump owns its atomics, lights, cameras and frames;
// geometries are shared by reference count. Every light and camera carries a
// membership record (plug-in id 0x10 on both): the owning clump and the link
// in that clump's list. An atomic, light or camera is in at most one clump.
//
// The clump chunk (0x10) holds a frame list, a geometry list (0x1A), the
// atomics (0x14) referring to both by index, lights and cameras each after a
// struct with its frame index, and the clump's extension.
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

// A walk's callback over cameras (the camera's own RwCameraCallBack is its update callback).
typedef RwCamera *(*RpClumpCameraCallBack)(RwCamera *camera, void *data);

// --- Objects ---
// A new empty clump (no frame, default callback); null when no entry or a plug-in fails.
RpClump *RpClumpCreate(void);
// Destroys the clump with its atomics, lights, cameras and frame hierarchy; TRUE.
RwBool RpClumpDestroy(RpClump *clump);
// A copy with cloned frames and atomics (in reverse order), no lights or cameras; null when the
// source has no frame, anything cannot be cloned or an atomic has no frame (nothing left then).
RpClump *RpClumpClone(RpClump *clump);
// One unrendered atomic holding a space geometry of the radius, its frame at position; null on
// failure (nothing left).
RpClump *RpClumpCreateSpace(const RwV3d *position, RwReal radius);

// --- Membership (at the head of the list; the caller removes a member from another clump first) ---
RpClump *RpClumpAddAtomic(RpClump *clump, RpAtomic *atomic);
RpClump *RpClumpRemoveAtomic(RpClump *clump, RpAtomic *atomic);
RpClump *RpClumpAddLight(RpClump *clump, RpLight *light);
RpClump *RpClumpRemoveLight(RpClump *clump, RpLight *light);
RpClump *RpClumpAddCamera(RpClump *clump, RwCamera *camera);
RpClump *RpClumpRemoveCamera(RpClump *clump, RwCamera *camera);
RwInt32 RpClumpGetNumAtomics(RpClump *clump);
RwInt32 RpClumpGetNumLights(RpClump *clump);
RwInt32 RpClumpGetNumCameras(RpClump *clump);

// --- Walks: the callback may remove or destroy its member; null from it stops; the clump ---
RpClump *RpClumpForAllAtomics(RpClump *clump, RpAtomicCallBack callback, void *data);
RpClump *RpClumpForAllLights(RpClump *clump, RpLightCallBack callback, void *data);
RpClump *RpClumpForAllCameras(RpClump *clump, RpClumpCameraCallBack callback, void *data);

// --- Rendering ---
// Renders every atomic flagged rpATOMICRENDER; null when any of them failed (all are tried).
RpClump *RpClumpRender(RpClump *clump);

// --- Properties ---
RpClump *RpClumpSetFrame(RpClump *clump, RwFrame *frame);
RwFrame *RpClumpGetFrame(const RpClump *clump);
// Null installs the default callback (which does nothing).
RpClump *RpClumpSetCallBack(RpClump *clump, RpClumpCallBack callback);
// The callback, or null when it is the default.
RpClumpCallBack RpClumpGetCallBack(const RpClump *clump);

// --- Streams ---
// The clump struct chunk's counts (signed: zero or negative reads no member of that kind).
struct RpClumpChunkInfo
{
    RwInt32 numAtomics;
    RwInt32 numLights;
    RwInt32 numCameras;
};
// Reads the clump whose chunk header the caller found; null on failure (E_RW_READ or
// E_RW_NOMEM recorded unless a deeper error came first), nothing left behind.
RpClump *RpClumpStreamRead(RwStream *stream);
// Writes the whole clump chunk; null on failure (the clump needs a frame, every member a frame in
// its hierarchy and every atomic a geometry).
RpClump *RpClumpStreamWrite(RpClump *clump, RwStream *stream);
// Payload bytes of the clump chunk; 0 when the frame or geometry list cannot be built.
RwUInt32 RpClumpStreamGetSize(RpClump *clump);
// Reads a stand-alone atomic (no frame) whose chunk header the caller found; null on failure.
RpAtomic *RpAtomicStreamRead(RwStream *stream);
// Writes a stand-alone atomic chunk with its geometry; null on failure.
RpAtomic *RpAtomicStreamWrite(RpAtomic *atomic, RwStream *stream);
// Payload bytes of the stand-alone atomic chunk.
RwUInt32 RpAtomicStreamGetSize(RpAtomic *atomic);
// The counts of the clump struct chunk the stream is at, and the bytes it took; null on failure.
RpClumpChunkInfo *_rpClumpChunkInfoRead(RwStream *stream, RpClumpChunkInfo *clumpChunkInfo, RwInt32 *bytesRead);

// --- Plug-ins (registration before the engine opens) ---
RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpClumpRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpClumpSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
// The offset, -1 when the id is not registered.
RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginID);
RwBool RpClumpValidatePlugins(const RpClump *clump);

// --- Inside the world plug-in ---
// The clump registry (objects sizeOfStruct bytes).
extern RwPluginRegistry clumpTKList;
// The atomic's right-to-render sub-chunk (id 0x1F): the pipeline's plug-in id and data; read
// data invokes the rights callback of that plug-in once the atomic's extension is read.
RwStream *_rpReadAtomicRights(RwStream *stream, RwInt32 length, void *atomic, RwInt32 offset, RwInt32 size);
RwStream *_rpWriteAtomicRights(RwStream *stream, RwInt32 length, const void *atomic, RwInt32 offset, RwInt32 size);
RwInt32 _rpSizeAtomicRights(const void *atomic, RwInt32 offset, RwInt32 size);
// Registers the membership record on cameras, then on lights; FALSE at the first refusal.
RwBool _rpClumpRegisterExtensions(void);
// The membership record of a light or camera (the registrations must have succeeded).
rpClumpMemberExt *_rpClumpLightExt(const RpLight *light);
rpClumpMemberExt *_rpClumpCameraExt(const RwCamera *camera);
