/* Inside the particle tanks: the record behind every tank atomic, the
 * instancing steps and their record, the shared instancers and the two back
 * ends (Direct3D 8, and the geometry one nothing calls).
 *
 * Instancing runs set-up, position, texture coordinates, colour, normals and
 * ending in that order; the set-up fills the destination records (vertex 0's
 * element and the vertex stride) and a record left null skips its step. */
#pragma once

#include "rpptank.h"

/* Which destination elements the set-up provides, where, and the quad axes. */
struct rpPTankInstanceData
{
    RwBool usePositions;
    RwBool useUVs;
    RwBool useColors;
    RwBool useNormals;
    RpPTankLockRecord positions;
    RpPTankLockRecord UVs;
    RpPTankLockRecord colors;
    RpPTankLockRecord normals;
    RwV3d right;
    RwV3d up;
};

typedef void (*rpPTankInsSetupCallBack)(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal,
                                        RwInt32 actPCount, RwUInt32 instFlags);
typedef void (*rpPTankInsPosCallBack)(RpPTankLockRecord *dstCluster, RwV3d *right, RwV3d *up, RwInt32 pCount,
                                      RpPTankData *ptankGlobal);
typedef void (*rpPTankInsCallBack)(RpPTankLockRecord *dstCluster, RwInt32 pCount, RpPTankData *ptankGlobal);
typedef rpPTankInsSetupCallBack rpPTankInsEndingCallBack;

/* One per tank, from the engine's memory functions; the atomic's extension points at it. */
struct RpPTankRecord
{
    RwInt32 maxPCount;    /* fixed at creation, > 0 */
    RwInt32 activePCount; /* 0..maxPCount */
    void *dataBlock;      /* the pieces; owned */
    RpAtomicCallBackRender defaultRenderCallBack;
    RpPTankAllocCallBack allocCallBack;
    RpPTankCreateCallBack createCallBack;
    RpPTankInstanceCallBack instanceCallBack;
    RpPTankRenderCallBack renderCallBack;
    rpPTankInsSetupCallBack insSetupCallBack;
    rpPTankInsPosCallBack insPositionCallBack;
    rpPTankInsCallBack insUVCallBack;
    rpPTankInsCallBack insColorCallBack;
    rpPTankInsCallBack insNormalCallBack;
    rpPTankInsEndingCallBack insEndingCallBack;
    RwUInt32 lockFlags; /* write locks since the last unlock */
    RwUInt32 instFlags; /* changes since the last instancing */
    RwUInt32 platFlags; /* as given at creation */
    RpPTankData publicData;
};

/* Offset of the atomic extension (a pointer to the record), -1 before the attach. */
extern RwInt32 _rpPTankAtomicDataOffset;

#define RPATOMICPTANKPLUGINDATA(atomic) \
    (*RWPLUGINOFFSET(RpPTankRecord *, (atomic), _rpPTankAtomicDataOffset))

/* Index of each piece in publicData.pieces. */
enum rpPTankPieceIndex : RwInt32
{
    rpPTANKPIECEPOSITION,
    rpPTANKPIECEMATRIX,
    rpPTANKPIECENORMAL,
    rpPTANKPIECESIZE,
    rpPTANKPIECECOLOR,
    rpPTANKPIECEVTXCOLOR,
    rpPTANKPIECE2DROTATE,
    rpPTANKPIECEVTX2TEXCOORDS,
    rpPTANKPIECEVTX4TEXCOORDS,
};

/* The piece flags in layout order and their element sizes. */
extern const RwUInt32 _rpPTankPieceFlags[rpPTANKNUMPIECES];
extern const RwInt32 _rpPTankPieceSizes[rpPTANKNUMPIECES];

/* Any colour piece (per particle, per vertex or constant per vertex). */
#define rpPTANKDFLAGANYCOLOR (rpPTANKDFLAGCOLOR | rpPTANKDFLAGVTXCOLOR | rpPTANKDFLAGCNSVTXCOLOR)
/* Any texture-coordinate source. */
#define rpPTANKDFLAGANYUV                                                                        \
    (rpPTANKDFLAGVTX2TEXCOORDS | rpPTANKDFLAGVTX4TEXCOORDS | rpPTANKDFLAGCNSVTX2TEXCOORDS |    \
     rpPTANKDFLAGCNSVTX4TEXCOORDS)

/* The render callback every tank gets: instance the active particles, then draw them. */
RpAtomic *rpPTankAtomicRenderCB(RpAtomic *atomic);

/* --- Shared instancing --- */
/* Runs the steps over the active particles; TRUE. */
RwBool _rpPTankGENInstance(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount, RwUInt32 instFlags);
/* Fills the six steps of the tank's record from its data flags. */
void _rpPTankGENInstanceSelectCB(RpAtomic *atomic);

/* Quad corners: centre (NC none, CC constant), size (CS constant, PS per particle), angle (NR none,
 * PR per particle), or a per-particle matrix (PM). */
void rpPTankGENInsPosNCCSNR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosCCCSNR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosNCCSPR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosCCCSPR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosNCPSNR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosCCPSNR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosNCPSPR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosCCPSPR(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosNCPM(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsPosCCPM(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount, RpPTankData *ptank);

/* Texture coordinates, colours (32-bit device form: alpha in the top byte, then R, G, B) and
 * normals, four vertices a particle. */
void rpPTankGENInsUV2(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsUV4(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsUV2C(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsUV4C(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPP(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPV(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPVC(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPPC(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsNormals(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
/* The same colours as RwRGBA bytes, the form of a geometry's pre-light colours. */
void rpPTankGENInsColorPPRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPVRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPVCRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankGENInsColorPPCRGBA(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);

/* The quad axes for the current camera: the constant matrix's, or the camera's right (negated)
 * and up, turned by the constant angle when asked; FALSE (axes zero) without a camera. */
RwBool _rpPTankQuadAxes(const RpPTankData *ptankGlobal, RwV3d *right, RwV3d *up);
/* A colour in the device's 32-bit form. */
RwUInt32 _rpPTankPackColor(const RwRGBA *color);

/* --- Geometry back end (kept for custom tanks; the Direct3D 8 tanks do not use it) --- */
/* A geometry of four vertices and two triangles a particle on the atomic and the steps chosen;
 * FALSE with nothing made when anything cannot be had. */
RwBool _rpPTankGenCreate(RpAtomic *atomic, RwInt32 maxPCount, RwUInt32 dataFlags);
void rpPTankGENInsSetup(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                        RwUInt32 instFlags);
void rpPTankGENInsEnding(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                         RwUInt32 instFlags);
/* Moves the quads of particles first..end-1 out of sight. */
void _rpPTankGENKill(RpAtomic *atomic, RwInt32 first, RwInt32 end);
RwBool _rpPTankGENRenderCallBack(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount);

/* --- Direct3D 8 back end --- */
extern const RpPTankCallBacks _rpPTankD3D8CallBacks;

RwBool rpPTankD3D8Create(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 maxPCount, RwUInt32 dataFlags,
                         RwUInt32 platFlags);
void rpPTankD3D8InsSetup(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                         RwUInt32 instFlags);
void rpPTankD3D8InsSetup_spr(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal,
                             RwInt32 actPCount, RwUInt32 instFlags);
void rpPTankD3D8InsEnding(rpPTankInstanceData *data, RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                          RwUInt32 instFlags);
void rpPTankD3D8InsPosNCCSNR_spr(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount,
                                 RpPTankData *ptank);
void rpPTankD3D8InsPosCCCSNR_spr(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount,
                                 RpPTankData *ptank);
void rpPTankD3D8InsPosNCPSNR_spr(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount,
                                 RpPTankData *ptank);
void rpPTankD3D8InsPosCCPSNR_spr(RpPTankLockRecord *dst, RwV3d *right, RwV3d *up, RwInt32 pCount,
                                 RpPTankData *ptank);
void rpPTankD3D8InsNormals_spr(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
void rpPTankD3D8InsColor_spr(RpPTankLockRecord *dst, RwInt32 pCount, RpPTankData *ptank);
/* Draws what the set-up wrote; FALSE always (the atomic's own render callback never runs). */
RwBool rpPTankD3D8RenderCallBack(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount);

/* The engine open and close of the plug-in: the device's point capabilities, the shared index
 * buffer released. */
void *_rpPTankD3D8Open(void *instance, RwInt32 offset, RwInt32 size);
void *_rpPTankD3D8Close(void *instance, RwInt32 offset, RwInt32 size);

/* State shared by every Direct3D 8 tank (tests read it). */
struct rpPTankD3D8Globals
{
    void *indexBuffer;        /* IDirect3DIndexBuffer8 of 16-bit quad indices, or null */
    RwUInt32 indexBufferSize; /* indices it holds; 0 without one */
    RwReal maxPointSize;      /* 1.0 until the engine starts */
    RwBool perVertexPointSize;
    void *vertexBuffer; /* locked by the last set-up */
    RwUInt32 baseIndex;
    RwBool verticesReady;      /* the last set-up locked and filled vertices not drawn yet */
    RwBool usePointSprites;    /* the last set-up was a point-sprite one */
};
extern rpPTankD3D8Globals _rpPTankD3D8Globals;

/* Makes the shared index buffer hold at least 6 x maxPCount indices; FALSE (and no buffer) when it
 * cannot be made, filled or sized. */
RwBool _rpPTankD3D8IndexBufferReserve(RwInt32 maxPCount);
