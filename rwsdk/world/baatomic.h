// Atomics: the unit of rendering. One geometry shared by reference count,
// placed by one frame, drawn by a render callback that by default executes
// the atomic's pipeline (or the current default atomic pipeline). Each atomic
// carries an interpolator that blends between two morph targets of its
// geometry; the object-space sphere follows the blend and the world sphere is
// cached until the frame or the blend changes.
//
// Atomics come from the clump module's free list, sized for the plug-in data
// registered before the engine opened; the module's close destroys those still
// alive in the list's blocks.
#pragma once

#include "rwcore.h"
#include "bageomet.h"

struct RpClump;
struct RpAtomic;

// Atomic flags (the object's flags byte).
enum RpAtomicFlag : RwUInt8
{
    rpATOMICCOLLISIONTEST = 0x01,   // taken into collision tests
    rpATOMICRENDER = 0x04,          // drawn by clump and world rendering
};

// Private flags: the cached world sphere is out of date.
#define rpATOMICPRIVATEWORLDBOUNDDIRTY 0x01

// Interpolator flags.
enum RpInterpolatorFlag : RwInt32
{
    rpINTERPOLATORDIRTYINSTANCE = 0x01,   // the instanced vertices need blending again
    rpINTERPOLATORDIRTYSPHERE = 0x02,     // the interpolated sphere needs recomputing
    rpINTERPOLATORNOFRAMEDIRTY = 0x04,    // changes do not mark the atomic's frame
};

// Blend between two morph targets: the fraction is position x recipTime.
struct RpInterpolator
{
    RwInt32 flags;              // RpInterpolatorFlag bits
    RwInt16 startMorphTarget;
    RwInt16 endMorphTarget;
    RwReal time;                // length of the blend (the "scale")
    RwReal recipTime;           // 1 / time
    RwReal position;            // position within the blend (the "value")
};

typedef RpAtomic *(*RpAtomicCallBackRender)(RpAtomic *atomic);
typedef RpAtomic *(*RpAtomicCallBack)(RpAtomic *atomic, void *data);

struct RpAtomic
{
    RwObjectHasFrame object;          // type rwATOMICTYPE, flags RpAtomicFlag; parent is the frame
    RwResEntry *repEntry;             // own instanced data (several morph targets); owned
    RpGeometry *geometry;             // counted reference, or null
    RwSphere boundingSphere;          // object space
    RwSphere worldBoundingSphere;     // cached; see rpATOMICPRIVATEWORLDBOUNDDIRTY
    RpClump *clump;                   // owning clump, or null
    RwLLLink inClumpLink;             // in the clump's atomic list; unlinked (null) when in none
    RpAtomicCallBackRender renderCallBack;   // never null
    RpInterpolator interpolator;
    RwUInt16 renderFrame;             // stamp of the world's sector renderer
    RwLinkList sectorTies;            // ties to world sectors, owned by the world
    RxPipeline *pipeline;             // own pipeline; null: the current default
    // plug-in data of the atomic registry follows
};

// --- Objects ---
// A new atomic (flags 0x05, no frame, no geometry, default render callback); null when no entry
// can be had or a plug-in constructor fails.
RpAtomic *RpAtomicCreate(void);
// Runs the plug-in destructors, frees the instanced data, drops the geometry, leaves the frame
// and frees the atomic; TRUE. It does not leave a clump: remove it from its clump first.
RwBool RpAtomicDestroy(RpAtomic *atomic);
// A copy sharing the geometry, with no frame, clump or instanced data; null on failure.
RpAtomic *RpAtomicClone(RpAtomic *atomic);

// --- Properties ---
// Takes a reference to geometry (may be null) and drops the old one; flags bit 0x01 keeps the
// current bounding sphere. The same geometry again changes nothing. The atomic.
RpAtomic *RpAtomicSetGeometry(RpAtomic *atomic, RpGeometry *geometry, RwUInt32 flags);
RpGeometry *RpAtomicGetGeometry(const RpAtomic *atomic);
RpAtomic *RpAtomicSetFrame(RpAtomic *atomic, RwFrame *frame);
RwFrame *RpAtomicGetFrame(const RpAtomic *atomic);
// Keeps the low 8 bits.
RpAtomic *RpAtomicSetFlags(RpAtomic *atomic, RwUInt32 flags);
RwUInt32 RpAtomicGetFlags(const RpAtomic *atomic);
RpClump *RpAtomicGetClump(const RpAtomic *atomic);
// Null restores the default callback (executing the atomic's pipeline).
void RpAtomicSetRenderCallBack(RpAtomic *atomic, RpAtomicCallBackRender callback);
RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic *atomic);
// Stores the atomic's own pipeline (null: the default); the atomic.
RpAtomic *RpAtomicSetPipeline(RpAtomic *atomic, RxPipeline *pipeline);
// Writes the atomic's own pipeline (null when none) to *pipeline; the atomic.
const RpAtomic *RpAtomicGetPipeline(const RpAtomic *atomic, RxPipeline **pipeline);

// --- Spheres (refreshed when stale) ---
RwSphere *RpAtomicGetBoundingSphere(RpAtomic *atomic);
// Without a frame the atomic is reported and its object-space sphere given.
RwSphere *RpAtomicGetWorldBoundingSphere(RpAtomic *atomic);

// --- Rendering ---
// Calls the render callback; the atomic, or null when it failed.
RpAtomic *RpAtomicRender(RpAtomic *atomic);
// Builds the platform's instanced data without drawing; FALSE unless the geometry has exactly
// one morph target, TRUE when it is native already or has been made so.
RwBool RpAtomicInstance(RpAtomic *atomic);

// --- Interpolator ---
RpInterpolator *RpAtomicGetInterpolator(RpAtomic *atomic);
RwInt32 RpInterpolatorGetStartMorphTarget(const RpInterpolator *interpolator);
RwInt32 RpInterpolatorGetEndMorphTarget(const RpInterpolator *interpolator);
RwReal RpInterpolatorGetValue(const RpInterpolator *interpolator);
RwReal RpInterpolatorGetScale(const RpInterpolator *interpolator);
// Each setter stores its value, marks the instance and the sphere stale and, unless
// rpINTERPOLATORNOFRAMEDIRTY is set, marks the atomic's frame; the interpolator.
RpInterpolator *RpInterpolatorSetStartMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget,
                                                  RpAtomic *atomic);
RpInterpolator *RpInterpolatorSetEndMorphTarget(RpInterpolator *interpolator, RwInt32 morphTarget,
                                                RpAtomic *atomic);
RpInterpolator *RpInterpolatorSetValue(RpInterpolator *interpolator, RwReal value, RpAtomic *atomic);
// recipTime := 1 / scale (a scale of 0 stores an infinite one).
RpInterpolator *RpInterpolatorSetScale(RpInterpolator *interpolator, RwReal scale, RpAtomic *atomic);

// --- Plug-ins (registration before the engine opens) ---
RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RpAtomicRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                     RwPluginDataChunkWriteCallBack writeCB,
                                     RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RpAtomicSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);
RwInt32 RpAtomicSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB);
// The offset, -1 when the id is not registered.
RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginID);
RwBool RpAtomicValidatePlugins(const RpAtomic *atomic);

// --- Inside the world plug-in ---
// The atomic registry (objects sizeOfStruct bytes).
extern RwPluginRegistry atomicTKList;
// Recomputes the object-space sphere from the interpolator (nothing without a geometry).
void _rpAtomicResyncInterpolatedSphere(RpAtomic *atomic);
// Entries per block and blocks made in advance for the atomic / clump free list at the next open.
void AtomicFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
void ClumpFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc);
