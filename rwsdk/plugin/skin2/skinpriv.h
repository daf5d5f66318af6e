/* What the skin plug-in's files share: the module's state, skin creation,
 * the split data, the pipeline slots and the matrix blending. Included only
 * inside this folder (and by its tests, benchmark and fuzz target). */
#pragma once

#include "rpskin.h"

/* Engine plug-ins the skin looks for at its first open and when atomics are read. */
#define rwID_MATFXPLUGIN 0x120
#define rwID_TOONPLUGIN 0x12E

/* Pipeline slots: one per skin type less one; this platform fills only the generic slot. */
#define rpSKINPIPELINESLOTS 4

/* Blend routes: the generic one is the reference, the SSE one uses four-float rows. */
enum rpSkinRoute : RwInt32
{
    rpSKINROUTEGENERIC = 0,
    rpSKINROUTESSE = 1,
};

struct rpSkinMatrixCache
{
    void *unaligned;      /* the allocation: rpSKINMAXNUMBEROFMATRICES matrices and 15 bytes */
    RwMatrix *matrices;   /* its first 16-byte boundary */
};

struct rpSkinGlobals
{
    RwInt32 engineOffset;
    RwInt32 atomicOffset;
    RwInt32 geometryOffset;
    RwFreeList *freeList;
    RwLinkList liveSkins;                           /* every skin made and not destroyed */
    rpSkinMatrixCache matrixCache;
    struct
    {
        RwInt32 numInstances;                       /* open count */
    } module;
    RxPipeline *pipelines[rpSKINPIPELINESLOTS];     /* slot 0: the generic skin pipeline */
    RwBool hwTransformAndLight;                     /* the device transforms and lights (set with the pipeline) */
    RwUInt32 pipelineTypes;                         /* set asked for: 1 generic, 2 matfx, 4 toon */
    const RpHAnimHierarchy *lastHierarchy;          /* the cache holds this hierarchy's slots... */
    RwUInt16 lastRenderFrame;                       /* ...for this render frame */
    RwInt32 route;                                  /* rpSkinRoute */
};

extern rpSkinGlobals _rpSkinGlobals;

/* A read-only plug-in block of a record. */
#define RPSKINOFFSETCONST(type, base, offset) \
    (reinterpret_cast<type const *>(reinterpret_cast<const RwUInt8 *>(base) + (offset)))
#define RPSKINGEOMETRYGETDATA(geometry) \
    (reinterpret_cast<RpSkin **>(reinterpret_cast<RwUInt8 *>(geometry) + _rpSkinGlobals.geometryOffset))
#define RPSKINATOMICGETDATA(atomic) \
    (reinterpret_cast<RpHAnimHierarchy **>(reinterpret_cast<RwUInt8 *>(atomic) + _rpSkinGlobals.atomicOffset))

/* --- Module (rpskin.cpp) --- */
/* The engine open and close of the plug-in: the first open makes the pipelines, the free list
 * and the cache (null, with nothing left, when one fails); a close without an open is refused. */
void *_rpSkinOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpSkinClose(void *instance, RwInt32 offset, RwInt32 size);

/* --- Skins (rpskin.cpp) --- */
/* A zeroed skin with room for the arrays; numUsedBones 0 finds the used bones from the given
 * indices and weights, maxWeightCount 0 finds the weight count from the weights. Arrays given
 * are copied. Null after a report, or with E_RW_NOMEM. */
RpSkin *_rpSkinCreate(RwInt32 numVertices, RwInt32 numBones, RwInt32 numUsedBones, RwInt32 maxWeightCount,
                      const RwMatrixWeights *weights, const RwUInt32 *indices, const RwMatrix *matrices);
/* The weight count of the weights: 1 to 4. */
RwInt32 _rpSkinFindMaxWeights(const RwMatrixWeights *weights, RwInt32 numVertices);
/* The distinct bones used with a non-zero weight in the first maxWeightCount slots, in order of
 * first use, into list (256 entries); their number. */
RwInt32 _rpSkinFindUsedBones(const RwUInt32 *indices, const RwMatrixWeights *weights, RwInt32 numVertices,
                             RwInt32 maxWeightCount, RwUInt8 *list);
/* Sorts each vertex's weights in descending order (indices along) and the used list ascending. */
RwBool _rpSkinInitialize(RpGeometry *geometry);
RwBool _rpSkinDeinitialize(RpGeometry *geometry);

/* --- Streams (skinstream.cpp) --- */
RwStream *_rpSkinGeometryRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpSkinGeometryWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                               RwInt32 size);
RwInt32 _rpSkinGeometrySize(const void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpSkinAtomicRead(RwStream *stream, RwInt32 length, void *object, RwInt32 offset, RwInt32 size);
RwStream *_rpSkinAtomicWrite(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset, RwInt32 size);
RwInt32 _rpSkinAtomicGetSize(const void *object, RwInt32 offset, RwInt32 size);
/* Native skin data: read and checked, then dropped; the stream, or null. */
RwStream *_rpSkinGeometryNativeRead(RwStream *stream, RwInt32 length, RpGeometry *geometry);
RwInt32 _rpSkinGeometryNativeSize(const RpGeometry *geometry);

/* --- Split data (bsplit.cpp) --- */
/* New zeroed split block for the counts (any old one destroyed); null with E_RW_NOMEM. */
RpSkin *_rpSkinSplitDataCreate(RpSkin *skin, RwInt32 boneLimit, RwInt32 numBones, RwInt32 numMeshes,
                               RwInt32 numRuns);
RwBool _rpSkinSplitDataDestroy(RpSkin *skin);
RwUInt8 *_rpSkinGetMeshBoneRemapIndices(RpSkin *skin);
RwUInt8 *_rpSkinGetMeshBoneRLECount(RpSkin *skin);
RwUInt8 *_rpSkinGetMeshBoneRLE(RpSkin *skin);
RwStream *_rpSkinSplitDataStreamWrite(RwStream *stream, const RpSkin *skin);
/* Reads the split form, which may take at most maxLength bytes; null when it does not fit. */
RwStream *_rpSkinSplitDataStreamRead(RwStream *stream, RpSkin *skin, RwUInt32 maxLength);
RwInt32 _rpSkinSplitDataStreamGetSize(const RpSkin *skin);

/* --- Pipelines: the device's half of the plug-in ---
 * The module calls these but never defines them: the program links the half for its device
 * (rpskin_d3d8 with the Direct3D 8 driver; tests on the fake device link a node-less one), as
 * the world plug-in links its platform pipelines. */
/* Makes the pipelines of the type set (1 generic, 2 matfx, 4 toon); FALSE without the generic. */
RwBool _rpSkinPipelinesCreate(RwUInt32 types);
RwBool _rpSkinPipelinesDestroy(void);
RpAtomic *_rpSkinPipelinesAttach(RpAtomic *atomic, RpSkinType type);

/* --- Matrices (skinmatrix.cpp) --- */
/* Fills the cache with the bones' matrices in the atomic's space (untransposed); null without a
 * hierarchy. Slots from min(nodes, bones, 256) up to the bone count are the identity. */
RwMatrix *_rpSkinPrepareAtomicMatrix(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy);
/* The SSE route's preparation (fourth words zeroed), skipped while the cache is valid. */
RwMatrix *_rwD3D8SkinPrepareMatrix(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy);
/* The generic route's preparation (slots transposed), skipped while the cache is valid. */
RwMatrix *_rwD3D8SkinPrepareMatrixTransposed(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy);
/* a then b, stored as three rows (right_k, up_k, at_k, pos_k). */
void _rwD3D8MatrixMultiplyTranspose(RwMatrix *dstMat, const RwMatrix *matA, const RwMatrix *matB);
void _rwD3D8MatrixCopyTranspose(RwMatrix *dstMat, const RwMatrix *mat);
/* The route blending uses; setting one forgets the cache (its slots are in the other form). */
void _rpSkinSetRoute(rpSkinRoute route);
rpSkinRoute _rpSkinGetRoute(void);
/* The route the processor supports best: SSE on x86-64. */
rpSkinRoute _rpSkinDefaultRoute(void);

/* --- Blending (skinblend.cpp) --- */
/* Where blended vertices go: positions at byte 0 of each vertex, normals (when normals is not
 * null) at byte 12 from normals on, both stepping by stride. */
struct rpSkinBlendTarget
{
    RwUInt8 *vertices;
    RwUInt8 *normals;
    RwUInt32 stride;
};

void _rpSkinGenericMatrixBlend1Matrix(RwInt32 numVertices, const RwMatrix *matrix, const rpSkinBlendTarget *dst,
                                      const RwV3d *srcVertices, const RwV3d *srcNormals);
void _rpSkinGenericMatrixBlend1Weight(RwInt32 numVertices, const RwUInt32 *indices, const RwMatrix *matrices,
                                      const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                      const RwV3d *srcNormals);
void _rpSkinGenericMatrixBlend2Weights(RwInt32 numVertices, const RwMatrixWeights *weights,
                                       const RwUInt32 *indices, const RwMatrix *matrices,
                                       const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                       const RwV3d *srcNormals);
void _rpSkinGenericMatrixBlend(RwInt32 numVertices, const RwMatrixWeights *weights, const RwUInt32 *indices,
                               const RwMatrix *matrices, const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                               const RwV3d *srcNormals);
void _rpSkinIntelSSEMatrixBlend1Matrix(RwInt32 numVertices, const RwMatrix *matrix, const rpSkinBlendTarget *dst,
                                       const RwV3d *srcVertices, const RwV3d *srcNormals);
void _rpSkinIntelSSEMatrixBlend1Weight(RwInt32 numVertices, const RwUInt32 *indices, const RwMatrix *matrices,
                                       const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                       const RwV3d *srcNormals);
void _rpSkinIntelSSEMatrixBlend2Weights(RwInt32 numVertices, const RwMatrixWeights *weights,
                                        const RwUInt32 *indices, const RwMatrix *matrices,
                                        const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                        const RwV3d *srcNormals);
void _rpSkinIntelSSEMatrixBlend(RwInt32 numVertices, const RwMatrixWeights *weights, const RwUInt32 *indices,
                                const RwMatrix *matrices, const rpSkinBlendTarget *dst, const RwV3d *srcVertices,
                                const RwV3d *srcNormals);
/* Runs the variant the skin's weight count and used bones choose, on the current route, over
 * matrices prepared for that route. */
void _rpSkinBlendVariant(const RpSkin *skin, const RwMatrix *matrices, const rpSkinBlendTarget *dst,
                         const RwV3d *srcVertices, const RwV3d *srcNormals);
/* Prepares the atomic's matrices and blends morph target 0 of its geometry into dst (normals
 * only when the geometry has them and dst->normals is set). FALSE, with nothing written, when
 * the geometry has no skin, the atomic no hierarchy, or the skin does not fit the geometry. */
RwBool _rpSkinMatBlendAtomic(RpAtomic *atomic, const rpSkinBlendTarget *dst);
