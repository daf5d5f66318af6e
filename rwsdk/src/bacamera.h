/* Cameras: an object on a frame that defines a view (perspective or
 * parallel projection, view window and offset, near, far and fog distances)
 * and the rasters it draws into.
 *
 * From its frame's world matrix a camera derives, whenever that frame's
 * hierarchy is synchronised, a view matrix, the eight corners of its view
 * frustum, six clip planes and a box around the corners; callers test
 * spheres against the planes. All drawing happens between
 * RwCameraBeginUpdate and RwCameraEndUpdate, which make the camera the
 * engine's current camera and hand it to the device. The device keeps a
 * current camera of its own, set and cleared at other moments. A camera owns
 * neither its frame nor its rasters.
 *
 * In a stream a camera is chunk 0x05: a 32-byte struct of its settings and
 * the camera plug-ins' extension chunk. Frame and rasters are not part of it. */
#pragma once

#include "babbox.h"
#include "baframe.h"
#include "baraster.h"
#include "bacolor.h"
#include "rwtypes.h"

struct RwStream;

enum RwCameraProjection : RwInt32
{
    rwNACAMERAPROJECTION = 0,
    rwPERSPECTIVE = 1,
    rwPARALLEL = 2,
};

/* Clear mode bits of RwCameraClear. */
enum RwCameraClearMode : RwInt32
{
    rwCAMERACLEARIMAGE = 0x1,
    rwCAMERACLEARZ = 0x2,
    rwCAMERACLEARSTENCIL = 0x4,
};

/* Results of RwCameraFrustumTestSphere. */
enum RwFrustumTestResult : RwInt32
{
    rwSPHEREOUTSIDE = 0,
    rwSPHEREBOUNDARY = 1,
    rwSPHEREINSIDE = 2,
};

/* Frustum planes, in this order. */
enum RwFrustumPlaneIndex : RwInt32
{
    rwFRUSTUMPLANEFAR = 0,
    rwFRUSTUMPLANENEAR = 1,
    rwFRUSTUMPLANELEFT = 2,   /* opposite to the frame's right vector */
    rwFRUSTUMPLANETOP = 3,    /* along up */
    rwFRUSTUMPLANERIGHT = 4,  /* along right */
    rwFRUSTUMPLANEBOTTOM = 5, /* opposite to up */
    rwFRUSTUMPLANECOUNT = 6,
};

/* The points v with normal . v == distance. */
struct RwPlane
{
    RwV3d normal;
    RwReal distance;
};

/* A clip plane; closestX/Y/Z are 1 where the normal's component has a clear sign bit, so box
 * tests can pick, per axis, the bound that lies furthest along the normal. */
struct RwFrustumPlane
{
    RwPlane plane;
    RwUInt8 closestX;
    RwUInt8 closestY;
    RwUInt8 closestZ;
    RwUInt8 pad;
};

struct RwSphere
{
    RwV3d center;
    RwReal radius;
};

/* A line segment: parameter 0 at start, 1 at end. */
struct RwLine
{
    RwV3d start;
    RwV3d end;
};

struct RwCamera;
typedef RwCamera *(*RwCameraBeginUpdateFunc)(RwCamera *camera);
typedef RwCamera *(*RwCameraEndUpdateFunc)(RwCamera *camera);
typedef void *(*RwCameraCallBack)(RwCamera *camera, void *data);

struct RwCamera
{
    RwObjectHasFrame object;           /* type rwCAMERATYPE; parent is the frame */
    RwInt32 projection;                /* RwCameraProjection */
    RwCameraBeginUpdateFunc beginUpdate;
    RwCameraEndUpdateFunc endUpdate;
    RwMatrix viewMatrix;               /* world to normalised view space */
    RwRaster *frameBuffer;             /* camera or camera-texture raster, or null; not owned */
    RwRaster *zBuffer;                 /* depth raster, or null; not owned */
    RwV2d viewWindow;                  /* half extents of the window at distance 1 (parallel: of the volume) */
    RwV2d recipViewWindow;
    RwV2d viewOffset;                  /* shift of the centre of projection, in viewWindow units */
    RwReal nearPlane;
    RwReal farPlane;
    RwReal fogPlane;
    RwReal zScale;                     /* maps (reciprocal) depth linearly into the device's z range */
    RwReal zShift;
    RwFrustumPlane frustumPlanes[rwFRUSTUMPLANECOUNT]; /* world space, pointing out of the frustum */
    RwBBox frustumBoundBox;
    RwV3d frustumCorners[8];           /* 0-3 near, 4-7 far; (+x,+y), (-x,+y), (-x,-y), (+x,-y) */
    /* plug-in data of the camera registry follows */
};

/* The camera chunk's struct, decoded. */
struct RwCameraChunkInfo
{
    RwV2d viewWindow;
    RwV2d viewOffset;
    RwReal nearPlane;
    RwReal farPlane;
    RwReal fogPlane;
    RwInt32 projection;
};
/* Bytes of the camera struct on the stream. */
#define rwCAMERACHUNKINFOSIZE 32

/* --- Life cycle --- */
/* A camera with the default settings, no frame and no rasters; null when no entry can be had. */
RwCamera *RwCameraCreate(void);
/* Detaches it from its frame and frees it (frame and rasters untouched); clears the engine's
 * current camera when it is this one. TRUE; null does nothing. */
RwBool RwCameraDestroy(RwCamera *camera);
/* A camera on the same frame with the same rasters and settings; null when creation fails. */
RwCamera *RwCameraClone(RwCamera *camera);

/* --- Frame and rasters --- */
RwCamera *RwCameraSetFrame(RwCamera *camera, RwFrame *frame);
RwFrame *RwCameraGetFrame(const RwCamera *camera);
RwCamera *RwCameraSetRaster(RwCamera *camera, RwRaster *raster);
RwRaster *RwCameraGetRaster(const RwCamera *camera);
RwCamera *RwCameraSetZRaster(RwCamera *camera, RwRaster *zRaster);
RwRaster *RwCameraGetZRaster(const RwCamera *camera);

/* --- Projection and view volume (setters that change the volume mark the frame) --- */
/* The camera, or null (E_RW_BADPARAM, nothing changed) for a value other than 1 or 2. */
RwCamera *RwCameraSetProjection(RwCamera *camera, RwInt32 projection);
RwInt32 RwCameraGetProjection(const RwCamera *camera);
RwCamera *RwCameraSetViewWindow(RwCamera *camera, const RwV2d *viewWindow);
const RwV2d *RwCameraGetViewWindow(const RwCamera *camera);
RwCamera *RwCameraSetViewOffset(RwCamera *camera, const RwV2d *offset);
const RwV2d *RwCameraGetViewOffset(const RwCamera *camera);
RwCamera *RwCameraSetNearClipPlane(RwCamera *camera, RwReal nearClip);
RwReal RwCameraGetNearClipPlane(const RwCamera *camera);
RwCamera *RwCameraSetFarClipPlane(RwCamera *camera, RwReal farClip);
RwReal RwCameraGetFarClipPlane(const RwCamera *camera);
RwCamera *RwCameraSetFogDistance(RwCamera *camera, RwReal fogDistance);
RwReal RwCameraGetFogDistance(const RwCamera *camera);
/* Valid after the camera's hierarchy was synchronised. */
RwMatrix *RwCameraGetViewMatrix(RwCamera *camera);

/* --- Drawing --- */
/* The camera, or null when it has no frame buffer or frame, or the device refuses (the
 * engine's current camera then stays set to it). */
RwCamera *RwCameraBeginUpdate(RwCamera *camera);
/* The camera, or null when the device refuses. */
RwCamera *RwCameraEndUpdate(RwCamera *camera);
RwCamera *RwCameraGetCurrentCamera(void);
/* Clears the frame buffer (colour needed), depth and/or stencil; null without a frame buffer or
 * when the device fails. */
RwCamera *RwCameraClear(RwCamera *camera, RwRGBA *color, RwInt32 clearMode);
/* Presents the frame buffer; null without one or when presenting fails. */
RwCamera *RwCameraShowRaster(RwCamera *camera, void *dev, RwUInt32 flags);
/* rwSPHEREOUTSIDE, rwSPHEREBOUNDARY or rwSPHEREINSIDE against the last synchronised planes. */
RwFrustumTestResult RwCameraFrustumTestSphere(const RwCamera *camera, const RwSphere *sphere);

/* --- Plug-ins (register before the engine starts) --- */
RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB);
RwInt32 RwCameraGetPluginOffset(RwUInt32 pluginID); /* -1 when not registered */
RwBool RwCameraValidatePlugins(const RwCamera *camera);
RwInt32 RwCameraRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                     RwPluginDataChunkWriteCallBack writeCB,
                                     RwPluginDataChunkGetSizeCallBack getSizeCB);
RwInt32 RwCameraSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB);

/* The camera registry. */
extern RwPluginRegistry cameraTKList;

/* --- Stream (chunk 0x05) --- */
/* Payload length of the camera chunk: 56 + the plug-ins' data. */
RwUInt32 RwCameraStreamGetSize(const RwCamera *camera);
/* Writes the whole chunk; the camera, or null when a write fails. */
const RwCamera *RwCameraStreamWrite(const RwCamera *camera, RwStream *stream);
/* Reads a camera chunk's contents (its header already read); a new camera without frame or
 * rasters, or null. */
RwCamera *RwCameraStreamRead(RwStream *stream);
/* Reads only the struct; stores the bytes it took (header included) in bytesRead; null on failure. */
RwCameraChunkInfo *RwCameraChunkInfoRead(RwStream *stream, RwCameraChunkInfo *cameraChunkInfo,
                                         RwInt32 *bytesRead);

/* --- Module (0x405) --- */
void CameraFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc); /* defaults 4 and 1 */
void *_rwCameraOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwCameraClose(void *instance, RwInt32 offset, RwInt32 size);
