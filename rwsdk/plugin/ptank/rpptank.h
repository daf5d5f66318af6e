/* Particle tanks: atomics that draw up to a fixed number of particles as
 * camera-facing quads or, where the device allows, point sprites.
 *
 * A tank owns its per-particle pieces (positions, matrices, normals, sizes,
 * colours, vertex colours, angles, texture coordinates) in one 16-byte
 * aligned block made at creation, either one array per piece or one
 * interleaved record per particle, plus constants standing in for the pieces
 * the particles do not carry. Clients write pieces through locks, set the
 * active count and render the atomic; every render turns the active
 * particles into vertices and draws them.
 *
 * Attach with RpPTankPluginAttach after the world plug-in, between
 * RwEngineInit and RwEngineOpen. Every call taking an atomic wants a tank
 * (RpAtomicIsPTank); anything else is reported and refused. */
#pragma once

#include "rpworld.h"

/* The plug-in's id (engine block and atomic extension). */
#define rwID_PTANKPLUGIN 0x12F

/* Data flags: the per-particle pieces in the order they are laid out, then the
 * constant forms and the layout. */
enum RpPTankDataFlags : RwUInt32
{
    rpPTANKDFLAGPOSITION = 0x00000001,         /* RwV3d, world space */
    rpPTANKDFLAGCOLOR = 0x00000002,            /* RwRGBA */
    rpPTANKDFLAGSIZE = 0x00000004,             /* RwV2d: full width, full height */
    rpPTANKDFLAGMATRIX = 0x00000008,           /* RwMatrix: right and up carry the quad's extent */
    rpPTANKDFLAGNORMAL = 0x00000010,           /* RwV3d */
    rpPTANKDFLAG2DROTATE = 0x00000020,         /* RwReal radians in the quad's plane */
    rpPTANKDFLAGVTXCOLOR = 0x00000040,         /* RwRGBA x 4 */
    rpPTANKDFLAGVTX2TEXCOORDS = 0x00000080,    /* two (u, v) pairs */
    rpPTANKDFLAGVTX4TEXCOORDS = 0x00000100,    /* four (u, v) pairs */
    rpPTANKDFLAGCNSMATRIX = 0x00008000,        /* the constant matrix gives every quad its axes */
    rpPTANKDFLAGCNS2DROTATE = 0x00020000,      /* every quad turned by the constant angle */
    rpPTANKDFLAGCNSVTXCOLOR = 0x00040000,      /* the four constant vertex colours */
    rpPTANKDFLAGCNSVTX2TEXCOORDS = 0x00080000, /* the first two constant (u, v) pairs */
    rpPTANKDFLAGCNSVTX4TEXCOORDS = 0x00100000, /* the four constant (u, v) pairs */
    rpPTANKDFLAGCNSCENTER = 0x01000000,        /* every quad offset along its own axes */
    rpPTANKDFLAGARRAY = 0x10000000,            /* one array per piece (the default) */
    rpPTANKDFLAGSTRUCTURE = 0x20000000,        /* one interleaved record per particle */
};

/* Change bits of the calls that have no data flag of their own. */
#define rpPTANKIFLAGACTNUMCHG 0x00800000   /* RpPTankAtomicSetActiveParticlesCount */
#define rpPTANKIFLAGCNSCOLOR 0x00002000    /* RpPTankAtomicSetConstantColor */
#define rpPTANKIFLAGCNSSIZE 0x00004000     /* RpPTankAtomicSetConstantSize */
#define rpPTANKIFLAGALPHABLENDING 0x10000000 /* RpPTankAtomicSetBlendModes */

/* Lock flags: any non-zero word; the write bit is the one the tank records. */
#define rpPTANKLFLAGWRITE 0x40000000
#define rpPTANKLFLAGREAD 0x80000000

/* Platform flags of RpPTankAtomicCreate: ask for point sprites. */
#define rpPTANKD3D8FLAGSUSEPOINTSPRITES 0x00000001

/* The per-particle pieces a tank can carry. */
#define rpPTANKNUMPIECES 9

/* Where a piece lies: its element of particle 0 and the bytes to the next particle's. */
struct RpPTankLockRecord
{
    RwUInt8 *data;
    RwInt32 stride;
};

struct RpPTankFormatDescriptor
{
    RwInt32 pieceCount; /* pieces allocated */
    RwInt32 stride;     /* bytes per particle in the structure layout; 0 in the array layout */
    RwUInt32 dataFlags; /* as validated at creation */
};

/* (u, v) pairs of the texture-coordinate pieces. */
struct RpPTankUV
{
    RwReal u;
    RwReal v;
};

/* The part of a tank the create, instance and render callbacks see. */
struct RpPTankData
{
    RpPTankLockRecord pieces[rpPTANKNUMPIECES]; /* in layout order; zero for absent pieces */
    RpPTankFormatDescriptor format;
    RwInt32 srcBlendMode; /* RwBlendFunction used with vertex alpha */
    RwInt32 dstBlendMode;
    RwBool vertexAlpha;
    RwV2d constantCenter; /* along the quad's axes */
    RwV2d constantSize;
    RwReal constantRotate; /* radians */
    RwRGBA constantColor;
    RwRGBA constantVtxColors[4];
    RpPTankUV constantUVs[4]; /* the two-pair form uses the first two */
    RwMatrix constantMatrix;
};

/* Callbacks a tank is made with. */
typedef void *(*RpPTankAllocCallBack)(RpPTankData *ptankGlobal, RwInt32 maxPCount, RwUInt32 dataFlags,
                                      RwUInt32 platFlags);
typedef RwBool (*RpPTankCreateCallBack)(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 maxPCount,
                                        RwUInt32 dataFlags, RwUInt32 platFlags);
typedef RwBool (*RpPTankInstanceCallBack)(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount,
                                          RwUInt32 instFlags);
typedef RwBool (*RpPTankRenderCallBack)(RpAtomic *atomic, RpPTankData *ptankGlobal, RwInt32 actPCount);

/* Allocation (optional: it then lays out the pieces and format itself), create, instance, render. */
struct RpPTankCallBacks
{
    RpPTankAllocCallBack alloc;
    RpPTankCreateCallBack create;
    RpPTankInstanceCallBack instance;
    RpPTankRenderCallBack render;
};

/* --- Plug-in --- */
/* Registers the engine block and the atomic extension; FALSE when either is refused. */
RwBool RpPTankPluginAttach(void);

/* --- Tanks --- */
/* A tank of maxParticleNum (> 0) particles with the pieces the validated flags name, drawn on
 * Direct3D 8; null when anything cannot be had (nothing is left allocated). */
RpAtomic *RpPTankAtomicCreate(RwInt32 maxParticleNum, RwUInt32 dataFlags, RwUInt32 platFlags);
/* As above with the caller's callbacks and no flag validation. */
RpAtomic *_rpPTankAtomicCreateCustom(RwInt32 maxParticleNum, RwUInt32 dataFlags, RwUInt32 platFlags,
                                     const RpPTankCallBacks *callbacks);
/* Destroys the tank's atomic with its memory. */
void RpPTankAtomicDestroy(RpAtomic *atomic);
/* TRUE for a non-null atomic carrying a tank. */
RwBool RpAtomicIsPTank(const RpAtomic *atomic);

/* --- Counts and format --- */
RpPTankFormatDescriptor *RpPTankAtomicGetDataFormat(RpAtomic *atomic);
RwInt32 RpPTankAtomicGetActiveParticlesCount(RpAtomic *atomic);
RwInt32 RpPTankAtomicGetMaximumParticlesCount(RpAtomic *atomic);
/* A count outside 0..maximum is reported and held to that range. */
void RpPTankAtomicSetActiveParticlesCount(RpAtomic *atomic, RwInt32 count);

/* --- Material, texture and blending --- */
/* The texture of the first material; a texture needs texture coordinates in the data flags. */
void RpPTankAtomicSetTexture(RpAtomic *atomic, RwTexture *texture);
RwTexture *RpPTankAtomicGetTexture(RpAtomic *atomic);
RpMaterial *RpPTankAtomicGetMaterial(RpAtomic *atomic);
/* Makes material the first one (with the old one's pipeline), holding a reference to it and
 * releasing the replaced one; null when the geometry cannot be locked. */
RpAtomic *RpPTankAtomicSetMaterial(RpAtomic *atomic, RpMaterial *material);
void RpPTankAtomicSetBlendModes(RpAtomic *atomic, RwBlendFunction srcBlendMode, RwBlendFunction dstBlendMode);
void RpPTankAtomicGetBlendModes(RpAtomic *atomic, RwBlendFunction *srcBlendMode, RwBlendFunction *dstBlendMode);
void RpPTankAtomicSetVertexAlpha(RpAtomic *atomic, RwBool vtxAlphaState);
RwBool RpPTankAtomicGetVertexAlpha(RpAtomic *atomic);

/* --- Constants (each setter sets its change bit) --- */
void RpPTankAtomicSetConstantCenter(RpAtomic *atomic, const RwV2d *center);
const RwV2d *RpPTankAtomicGetConstantCenter(RpAtomic *atomic);
void RpPTankAtomicSetConstantSize(RpAtomic *atomic, const RwV2d *size);
const RwV2d *RpPTankAtomicGetConstantSize(RpAtomic *atomic);
void RpPTankAtomicSetConstantRotate(RpAtomic *atomic, RwReal rotate);
RwReal RpPTankAtomicGetConstantRotate(RpAtomic *atomic);
void RpPTankAtomicSetConstantMatrix(RpAtomic *atomic, const RwMatrix *matrix);
const RwMatrix *RpPTankAtomicGetConstantMatrix(RpAtomic *atomic);
/* Also colours the first material. */
void RpPTankAtomicSetConstantColor(RpAtomic *atomic, const RwRGBA *color);
const RwRGBA *RpPTankAtomicGetConstantColor(RpAtomic *atomic);
void RpPTankAtomicSetConstantVtxColor(RpAtomic *atomic, const RwRGBA *color);
const RwRGBA *RpPTankAtomicGetConstantVtxColor(RpAtomic *atomic);
/* Two pairs go to the start of the four-pair storage, leaving pairs 3 and 4. */
void RpPTankAtomicSetConstantVtx2TexCoords(RpAtomic *atomic, const RpPTankUV *UVs);
const RpPTankUV *RpPTankAtomicGetConstantVtx2TexCoords(RpAtomic *atomic);
void RpPTankAtomicSetConstantVtx4TexCoords(RpAtomic *atomic, const RpPTankUV *UVs);
const RpPTankUV *RpPTankAtomicGetConstantVtx4TexCoords(RpAtomic *atomic);

/* --- Locks --- */
/* One piece (exactly one per-particle flag): its record in *rec and TRUE; a write lock is
 * remembered until the unlock. An absent piece gives FALSE and (null, 0) silently; several
 * flags or no piece, FALSE and (null, 0) with a message. */
RwBool RpPTankAtomicLock(RpAtomic *atomic, RpPTankLockRecord *rec, RwUInt32 dataFlags, RwUInt32 lockFlag);
/* Turns the write locks taken since the last unlock into change bits; the atomic. */
RpAtomic *RpPTankAtomicUnlock(RpAtomic *atomic);
