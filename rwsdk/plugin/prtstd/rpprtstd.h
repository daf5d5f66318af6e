/* Standard particles: atomics that carry emitters, each spawning particles of
 * a particle class into fixed-size batches and, for the standard classes,
 * writing them into a particle tank every frame.
 *
 * Emitter and particle records are variable: a property table lists the
 * properties a record holds (id and size) and lays them out one after another
 * on 4-byte steps. Tables, emitter classes and particle classes are shared,
 * reference-counted and kept in three rings of the global record, so stream
 * readers find them again by id. Records that hold pointers (the emitter
 * header, the standard emitter and the tank link) are stored as the 32-bit
 * sizes 40, 172 and 52 and held in memory at their native sizes.
 *
 * Attach with RpPrtStdPluginAttach after RpPTankPluginAttach, between
 * RwEngineInit and RwEngineOpen. */
#pragma once

#include "rpptank.h"

/* The plug-in's id (engine block, atomic extension and its stream chunk). */
#define rwID_PRTSTDPLUGIN 0x130

/* Emitter flag bits. */
#define rpPRTSTDEMITTERFLAGSTANDARD 0x00000001
#define rpPRTSTDEMITTERFLAGALIVE 0x00000002
#define rpPRTSTDEMITTERFLAGACTIVE 0x00000004 /* the emitter feeds a tank */
#define rpPRTSTDEMITTERFLAGEMIT 0x00000008
#define rpPRTSTDEMITTERFLAGUPDATE 0x00000010
#define rpPRTSTDEMITTERFLAGUPDATEPARTICLE 0x00000020
#define rpPRTSTDEMITTERFLAGRENDER 0x00000040
#define rpPRTSTDEMITTERFLAGRENDERPARTICLE 0x00000080
#define rpPRTSTDEMITTERFLAGSTREAMREAD 0x00000200 /* owns the standard texture */

/* Emitter property ids. */
#define rpPRTSTDPROPERTYCODEEMITTER 0
#define rpPRTSTDPROPERTYCODEEMITTERSTANDARD 1
#define rpPRTSTDPROPERTYCODEEMITTERPRTCOLOR 2
#define rpPRTSTDPROPERTYCODEEMITTERPRTTEXCOORDS 3
#define rpPRTSTDPROPERTYCODEEMITTERPRT2DROTATE 4
#define rpPRTSTDPROPERTYCODEEMITTERPRTSIZE 5
#define rpPRTSTDPROPERTYCODEEMITTERPTANK 6
#define rpPRTSTDPROPERTYCODEEMITTERPRTMATRIX 8
/* Particle property ids. */
#define rpPRTSTDPROPERTYCODEPARTICLESTANDARD 0
#define rpPRTSTDPROPERTYCODEPARTICLEPOSITION 1
#define rpPRTSTDPROPERTYCODEPARTICLECOLOR 2
#define rpPRTSTDPROPERTYCODEPARTICLETEXCOORDS 3
#define rpPRTSTDPROPERTYCODEPARTICLE2DROTATE 4
#define rpPRTSTDPROPERTYCODEPARTICLESIZE 5
#define rpPRTSTDPROPERTYCODEPARTICLEVELOCITY 6
#define rpPRTSTDPROPERTYCODEPARTICLEMATRIX 7

/* Flag words of the standard emitter classes. */
#define rpPRTSTDEMITTERDATAFLAGSTANDARD 0x01
#define rpPRTSTDEMITTERDATAFLAGPRTCOLOR 0x02
#define rpPRTSTDEMITTERDATAFLAGPRTTEXCOORDS 0x04
#define rpPRTSTDEMITTERDATAFLAGPRT2DROTATE 0x08
#define rpPRTSTDEMITTERDATAFLAGPRTSIZE 0x10
#define rpPRTSTDEMITTERDATAFLAGPTANK 0x20
#define rpPRTSTDEMITTERDATAFLAGPRTMATRIX 0x40
/* Flag words of the standard particle classes. */
#define rpPRTSTDPARTICLEDATAFLAGPOSITION 0x02
#define rpPRTSTDPARTICLEDATAFLAGCOLOR 0x04
#define rpPRTSTDPARTICLEDATAFLAGTEXCOORDS 0x08
#define rpPRTSTDPARTICLEDATAFLAG2DROTATE 0x10
#define rpPRTSTDPARTICLEDATAFLAGSIZE 0x20
#define rpPRTSTDPARTICLEDATAFLAGVELOCITY 0x40
#define rpPRTSTDPARTICLEDATAFLAGMATRIX 0x80

/* Callback slots. */
enum RpPrtStdEmitterCallBackCode
{
    rpPRTSTDEMITTERCALLBACKEMIT = 0,
    rpPRTSTDEMITTERCALLBACKBEGINUPDATE,
    rpPRTSTDEMITTERCALLBACKENDUPDATE,
    rpPRTSTDEMITTERCALLBACKBEGINRENDER,
    rpPRTSTDEMITTERCALLBACKENDRENDER,
    rpPRTSTDEMITTERCALLBACKCREATE,
    rpPRTSTDEMITTERCALLBACKDESTROY,
    rpPRTSTDEMITTERCALLBACKSTREAMREAD,
    rpPRTSTDEMITTERCALLBACKSTREAMWRITE,
    rpPRTSTDEMITTERCALLBACKSTREAMGETSIZE,
    rpPRTSTDEMITTERCALLBACKCLONE,
    rpPRTSTDEMITTERCALLBACKMAX
};
enum RpPrtStdParticleCallBackCode
{
    rpPRTSTDPARTICLECALLBACKUPDATE = 0,
    rpPRTSTDPARTICLECALLBACKRENDER,
    rpPRTSTDPARTICLECALLBACKCREATE,
    rpPRTSTDPARTICLECALLBACKDESTROY,
    rpPRTSTDPARTICLECALLBACKMAX = 7
};

struct RpPrtStdEmitter;
struct RpPrtStdParticleBatch;
struct RpPrtStdPropTab;

/* A callback succeeds by returning the object it was given. */
typedef RpPrtStdEmitter *(*RpPrtStdEmitterCallBack)(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
typedef RpPrtStdParticleBatch *(*RpPrtStdParticleCallBack)(RpPrtStdEmitter *emt, RpPrtStdParticleBatch *prtBatch,
                                                           void *data);
typedef RpPrtStdEmitterCallBack RpPrtStdEmitterCallBackArray[rpPRTSTDEMITTERCALLBACKMAX];
typedef RpPrtStdParticleCallBack RpPrtStdParticleCallBackArray[rpPRTSTDPARTICLECALLBACKMAX];
typedef RpPrtStdPropTab *(*RpPrtStdPropTabCallBack)(RpPrtStdPropTab *propTab);
typedef RpPrtStdEmitter *(*RpPrtStdAtomicCallBack)(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);

/* Layout of a variable record: ids in the order given, offsets on 4-byte steps. */
struct RpPrtStdPropTab
{
    void *allocation;         /* the block holding the record and its arrays */
    RpPrtStdPropTab *next;    /* registry ring */
    RwInt32 id;               /* hash of count and ids; rewritten by a stream read */
    RwInt32 refCount;
    RwInt32 numProp;
    RwInt32 *propID;
    RwInt32 *propOffset;      /* numProp + 1 entries: the last is the record's size */
    RwInt32 *propStride;      /* sizes rounded up to 4 */
    RwInt32 *propSize;        /* sizes as requested */
};

/* Emitter and particle classes share their shape. */
struct RpPrtStdEClass
{
    RpPrtStdEClass *next;     /* registry ring */
    RwInt32 id;
    RwInt32 refCount;
    RwInt32 objSize;          /* bytes of an instance record; 0 without a table */
    RpPrtStdPropTab *propTab; /* one reference held */
    RwInt32 numCallBack;
    RpPrtStdEmitterCallBackArray *callBack; /* own copy */
};
struct RpPrtStdPClass
{
    RpPrtStdPClass *next;
    RwInt32 id;
    RwInt32 refCount;
    RwInt32 objSize;
    RpPrtStdPropTab *propTab;
    RwInt32 numCallBack;
    RpPrtStdParticleCallBackArray *callBack;
};

/* Header of every emitter record (emitter property 0). */
struct RpPrtStdEmitter
{
    RpPrtStdEmitter *next;                /* the atomic's ring */
    RwUInt32 flag;
    RpAtomic *atomic;                     /* NULL until added to one */
    RpPrtStdEClass *emtClass;             /* one reference held */
    RwInt32 prtCount;                     /* live particles in activeBatches */
    RwInt32 prtPerBatch;                  /* capacity of each new batch */
    RpPrtStdPClass *prtClass;             /* one reference held; NULL until set */
    RpPrtStdParticleBatch *freeBatches;   /* emptied batches for reuse */
    RpPrtStdParticleBatch *activeBatches; /* designates the newest */
    RwReal boundRadius;
};

/* Header of every particle batch; particle i starts at prtOffset + i x class size. */
struct RpPrtStdParticleBatch
{
    RpPrtStdParticleBatch *next;
    RpPrtStdPClass *prtClass;
    RwInt32 prtCount;    /* live particles in slots 0 .. prtCount - 1 */
    RwInt32 capacity;
    RwInt32 newPrtIndex; /* first slot emitted this frame; -1 while updating */
    RwInt32 prtOffset;   /* sizeof the header */
};
static_assert(sizeof(RpPrtStdParticleBatch) == 32, "particles start 32 bytes in");

/* Standard emitter (emitter property 1). */
struct RpPrtStdEmitterStd
{
    RwUInt32 seed;        /* generator state */
    RwInt32 maxPrt;       /* capacity of the tank made for the emitter */
    RwReal currTime;      /* seconds since the start */
    RwUInt32 spare;
    RwV3d force;          /* acceleration of the particles */
    RwV3d emtPos;         /* centre of the emission box, emitter frame */
    RwV3d emtSize;        /* half-extents of the box */
    RwReal emtGap;
    RwReal emtGapBias;
    RwReal prevEmitTime;
    RwReal nextEmitTime;
    RwInt32 emtCount;
    RwInt32 emtCountBias;
    RwReal prtSpeed;
    RwReal prtSpeedBias;
    RwReal prtLife;
    RwReal prtLifeBias;
    RwV3d prtDir;
    RwV3d prtDirBias;
    RwV2d prtSize;        /* constant width and height */
    RwRGBA prtColor;      /* constant colour */
    RwReal prtRotSpeed;   /* radians per second of the tank's constant rotation */
    RwTexCoords prtUV[4];
    RwTexture *texture;   /* owned with emitter flag 0x200 */
    RwMatrix *ltm;        /* the atomic frame's world matrix, refreshed by begin update */
};

/* Particle colour range (emitter property 2); colours on the 0..255 scale. */
struct RpPrtStdEmitterPrtColor
{
    RwRGBAReal prtStartCol;
    RwRGBAReal prtStartColBias;
    RwRGBAReal prtEndCol;
    RwRGBAReal prtEndColBias;
};
/* Particle texture-coordinate ranges (emitter property 3): pair 0, then pair 1. */
struct RpPrtStdEmitterPrtTexCoords
{
    RwTexCoords prtStartUV0, prtStartUV0Bias, prtEndUV0, prtEndUV0Bias;
    RwTexCoords prtStartUV1, prtStartUV1Bias, prtEndUV1, prtEndUV1Bias;
};
/* Particle rotation range (emitter property 4), radians. */
struct RpPrtStdEmitterPrt2DRotate
{
    RwReal prtStart2DRotate, prtStart2DRotateBias, prtEnd2DRotate, prtEnd2DRotateBias;
};
/* Particle size range (emitter property 5). */
struct RpPrtStdEmitterPrtSize
{
    RwV2d prtStartSize, prtStartSizeBias, prtEndSize, prtEndSizeBias;
};
/* Particle matrix settings (emitter property 8). */
struct RpPrtStdEmitterPrtMatrix
{
    RwMatrix prtCnsMtx;
    RwV3d prtPosMtxAt, prtPosMtxAtBias, prtPosMtxUp, prtPosMtxUpBias;
    RwInt32 flags; /* non-zero: prtCnsMtx transforms every particle matrix */
};
/* Tank link (emitter property 6). */
struct RpPrtStdEmitterPTank
{
    RwUInt32 dataFlags;   /* kinds present, rebuilt at every lock */
    RwInt32 platFlags;
    RwInt32 prtCount;     /* particles written since the last reset */
    RwInt32 maxPrt;
    RwUInt32 updateFlags; /* kinds the update writes; 0x20000 turns the constant rotation */
    RwUInt32 emitFlags;   /* kinds the emission writes */
    RpAtomic *pTank;      /* owned */
    RwUInt8 **dataIn;     /* per block: read position */
    RwUInt8 **dataOut;    /* per block: write position */
    RwInt32 *dataStride;  /* per block: bytes per particle */
    RwInt32 srcBlend;
    RwInt32 dstBlend;
    RwBool vtxAlpha;
};

/* Particle records. */
struct RpPrtStdParticleStd
{
    RwUInt32 spare;
    RwReal currTime;   /* age */
    RwReal endTime;    /* life */
    RwReal invEndTime;
};
struct RpPrtStdParticleColor
{
    RwRGBAReal startCol;
    RwRGBAReal deltaCol;
};
struct RpPrtStdParticleTexCoords
{
    RwTexCoords startUV0, startUV1;
    RwTexCoords deltaUV0, deltaUV1;
};
struct RpPrtStdParticle2DRotate
{
    RwReal initRotate;
    RwReal deltaRotate;
};
struct RpPrtStdParticleSize
{
    RwV2d startSize;
    RwV2d deltaSize;
    RwV2d currSize;
    RwV2d spare;
};

/* Sizes of the records as stored (the 32-bit forms) and as held. */
#define rpPRTSTDSTOREDEMITTERSIZE 40
#define rpPRTSTDSTOREDEMITTERSTDSIZE 172
#define rpPRTSTDSTOREDEMITTERPTANKSIZE 52

/* --- Plug-in --- */
/* Registers the engine block, the atomic extension and its stream; FALSE when any is refused. */
RwBool RpPrtStdPluginAttach(void);

/* --- Emitter atomics --- */
/* An atomic with one emitter of eClass and an empty geometry, no frame; NULL on failure. */
RpAtomic *RpPrtStdAtomicCreate(RpPrtStdEClass *eClass, void *data);
/* One frame: data points to the elapsed seconds; NULL without emitters or when one fails. */
RpAtomic *RpPrtStdAtomicUpdate(RpAtomic *atomic, void *data);
RwBool RpAtomicIsParticleEmitter(RpAtomic *atomic);
RpPrtStdEmitter *RpPrtStdAtomicGetEmitter(RpAtomic *atomic);
RpAtomic *RpPrtStdAtomicSetEmitter(RpAtomic *atomic, RpPrtStdEmitter *emt);
RpAtomic *RpPrtStdAtomicAddEmitter(RpAtomic *atomic, RpPrtStdEmitter *emt);
/* Oldest first; NULL as soon as a call returns anything but its emitter. */
RpAtomic *RpPrtStdAtomicForAllEmitter(RpAtomic *atomic, RpPrtStdAtomicCallBack callback, void *data);

/* --- Global data (the registries as one chunk) --- */
RwStream *RpPrtStdGlobalDataStreamRead(RwStream *stream);
RwStream *RpPrtStdGlobalDataStreamWrite(RwStream *stream);
RwInt32 RpPrtStdGlobalDataStreamGetSize(void);
void RpPrtStdGlobalDataSetStreamEmbedded(RwBool value);
RwBool RpPrtStdGlobalDataGetStreamEmbedded(void);

typedef RpPrtStdEClass *(*RpPrtStdEClassSetupCallBack)(RpPrtStdEClass *eClass);
typedef RpPrtStdPClass *(*RpPrtStdPClassSetupCallBack)(RpPrtStdPClass *pClass);
RwBool RpPrtStdSetEClassSetupCallBack(RpPrtStdEClassSetupCallBack emtCB);
RwBool RpPrtStdGetEClassSetupCallBack(RpPrtStdEClassSetupCallBack *emtCB);
RwBool RpPrtStdSetPClassSetupCallBack(RpPrtStdPClassSetupCallBack prtCB);
RwBool RpPrtStdGetPClassSetupCallBack(RpPrtStdPClassSetupCallBack *prtCB);

/* --- Property tables --- */
/* The shared table with these properties (sizes as requested); NULL on failure or for no
 * property or a size of 0 or less. */
RpPrtStdPropTab *RpPrtStdPropTabCreate(RwInt32 numProp, const RwInt32 *propID, const RwInt32 *propStride);
/* Releases one reference; FALSE only for NULL. */
RwBool RpPrtStdPropTabDestroy(RpPrtStdPropTab *propTab);
RpPrtStdPropTab *RpPrtStdPropTabGetProperties(RpPrtStdPropTab *propTab, RwInt32 *numProp, RwInt32 **propID,
                                              RwInt32 **propOffset, RwInt32 **propStride);
RwInt32 RpPrtStdPropTabGetPropIndex(RpPrtStdPropTab *propTab, RwInt32 propID);  /* -1 when absent */
RwInt32 RpPrtStdPropTabGetPropOffset(RpPrtStdPropTab *propTab, RwInt32 propID); /* -1 when absent */
RpPrtStdPropTab *RpPrtStdPropTabGet(RwInt32 id);
RpPrtStdPropTab *RpPrtStdPropTabGetByProperties(RwInt32 numProp, const RwInt32 *propID, const RwInt32 *propStride);
/* One table record whose chunk header the caller found; the caller owns a reference. */
RpPrtStdPropTab *RpPrtStdPropTabStreamRead(RwStream *stream);
RpPrtStdPropTab *RpPrtStdPropTabStreamWrite(RpPrtStdPropTab *propTab, RwStream *stream);
RwInt32 RpPrtStdPropTabStreamGetSize(RpPrtStdPropTab *propTab);

/* --- Emitter classes --- */
RpPrtStdEClass *RpPrtStdEClassCreate(void);
RwBool RpPrtStdEClassDestroy(RpPrtStdEClass *eClass);
RpPrtStdEClass *RpPrtStdEClassSetCallBack(RpPrtStdEClass *eClass, RwInt32 numCallBack,
                                          const RpPrtStdEmitterCallBackArray *emtCB);
RpPrtStdEClass *RpPrtStdEClassGetCallBack(RpPrtStdEClass *eClass, RwInt32 *numCallBack,
                                          RpPrtStdEmitterCallBackArray **emtCB);
RpPrtStdEClass *RpPrtStdEClassSetPropTab(RpPrtStdEClass *eClass, RpPrtStdPropTab *propTab);
RpPrtStdEClass *RpPrtStdEClassGetPropTab(RpPrtStdEClass *eClass, RpPrtStdPropTab **propTab);
RpPrtStdEClass *RpPrtStdEClassGet(RwInt32 id);
RpPrtStdEClass *RpPrtStdEClassGetByPropTab(RpPrtStdPropTab *propTab);
RpPrtStdEClass *RpPrtStdEClassStreamRead(RwStream *stream);
RpPrtStdEClass *RpPrtStdEClassStreamWrite(RpPrtStdEClass *eClass, RwStream *stream);
RwInt32 RpPrtStdEClassStreamGetSize(RpPrtStdEClass *eClass);

/* --- Particle classes --- */
RpPrtStdPClass *RpPrtStdPClassCreate(void);
RwBool RpPrtStdPClassDestroy(RpPrtStdPClass *pClass);
RpPrtStdPClass *RpPrtStdPClassSetCallBack(RpPrtStdPClass *pClass, RwInt32 numCallBack,
                                          const RpPrtStdParticleCallBackArray *prtCB);
RpPrtStdPClass *RpPrtStdPClassGetCallBack(RpPrtStdPClass *pClass, RwInt32 *numCallBack,
                                          RpPrtStdParticleCallBackArray **prtCB);
RpPrtStdPClass *RpPrtStdPClassSetPropTab(RpPrtStdPClass *pClass, RpPrtStdPropTab *propTab);
RpPrtStdPClass *RpPrtStdPClassGetPropTab(RpPrtStdPClass *pClass, RpPrtStdPropTab **propTab);
RpPrtStdPClass *RpPrtStdPClassGet(RwInt32 id);
RpPrtStdPClass *RpPrtStdPClassGetByPropTab(RpPrtStdPropTab *propTab);
RpPrtStdPClass *RpPrtStdPClassStreamRead(RwStream *stream);
RpPrtStdPClass *RpPrtStdPClassStreamWrite(RpPrtStdPClass *pClass, RwStream *stream);
RwInt32 RpPrtStdPClassStreamGetSize(RpPrtStdPClass *pClass);

/* --- Standard classes --- */
/* The registered class with this flag word, one more reference, or a new one; NULL on failure. */
RpPrtStdEClass *RpPrtStdEClassStdCreate(RwInt32 dataFlag);
RwInt32 RpPrtStdEClassStdCreateID(RwInt32 dataFlag);
RpPrtStdPClass *RpPrtStdPClassStdCreate(RwInt32 dataFlag);
RwInt32 RpPrtStdPClassStdCreateID(RwInt32 dataFlag);
/* Give a class the standard callbacks; NULL for a class whose table the callbacks cannot use. */
RpPrtStdEClass *RpPrtStdEClassStdSetupCB(RpPrtStdEClass *eClass);
RpPrtStdPClass *RpPrtStdPClassStdSetupCB(RpPrtStdPClass *pClass);

/* --- Emitters --- */
RpPrtStdEmitter *RpPrtStdEmitterCreate(RpPrtStdEClass *eClass);
/* FALSE (record kept) when a destroy callback fails. */
RwBool RpPrtStdEmitterDestroy(RpPrtStdEmitter *emt);
/* Same class, flags, particle class and data, no particles, no atomic; NULL on failure. */
RpPrtStdEmitter *RpPrtStdEmitterClone(RpPrtStdEmitter *emt);
/* Ring insertion; the new ring pointer. */
RpPrtStdEmitter *RpPrtStdEmitterAddEmitter(RpPrtStdEmitter *emtHead, RpPrtStdEmitter *emt);
RpPrtStdEmitter *RpPrtStdEmitterSetPClass(RpPrtStdEmitter *emt, RpPrtStdPClass *pClass, RwInt32 prtPerBatch);
RpPrtStdEmitter *RpPrtStdEmitterGetPClass(RpPrtStdEmitter *emt, RpPrtStdPClass **pClass, RwInt32 *prtPerBatch);
RpPrtStdEmitter *RpPrtStdEmitterForAllParticleBatch(RpPrtStdEmitter *emt, RpPrtStdParticleCallBack callback,
                                                    void *data);
RpPrtStdEmitter *RpPrtStdEmitterDestroyParticleBatch(RpPrtStdEmitter *emt);
RpPrtStdParticleBatch *RpPrtStdEmitterNewParticleBatch(RpPrtStdEmitter *emt);
RpPrtStdEmitter *RpPrtStdEmitterAddParticleBatch(RpPrtStdEmitter *emt, RpPrtStdParticleBatch *prtBatch);
/* Makes ptank (not already linked) the emitter's tank; NULL when it has one or the tank
 * carries kinds the standard callbacks cannot number (normals, vertex colours, four pairs). */
RpPrtStdEmitter *RpPrtStdEmitterLinkPTank(RpPrtStdEmitter *emt, RpAtomic *ptank);

/* --- Particle batches --- */
RpPrtStdParticleBatch *RpPrtStdParticleBatchCreate(RpPrtStdPClass *pClass, RwInt32 prtCount);
RwBool RpPrtStdParticleBatchDestroy(RpPrtStdParticleBatch *prtBatch);
RpPrtStdParticleBatch *RpPrtStdParticleBatchAddBatch(RpPrtStdParticleBatch *prtBatchHead,
                                                     RpPrtStdParticleBatch *prtBatch);

/* --- Standard callbacks --- */
RpPrtStdEmitter *RpPrtStdEmitterStdEmitCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdBeginUpdateCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdEndUpdateCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdRenderCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdCreateCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdDestroyCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdStreamReadCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdStreamWriteCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdStreamGetSizeCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdEmitter *RpPrtStdEmitterStdCloneCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdParticleBatch *RpPrtStdParticleStdUpdateCB(RpPrtStdEmitter *emt, RpPrtStdParticleBatch *prtBatch,
                                                   void *data);
RpPrtStdEmitter *RpPrtStdEmitterDefaultCB(RpAtomic *atomic, RpPrtStdEmitter *emt, void *data);
RpPrtStdParticleBatch *RpPrtStdParticleDefaultCB(RpPrtStdEmitter *emt, RpPrtStdParticleBatch *prtBatch,
                                                 void *data);
