/* Skinning: per-vertex bone weights that let a bone hierarchy deform a
 * geometry, read and written with the geometry in model streams.
 *
 * Every geometry carries an optional skin (it owns it) and every atomic an
 * optional link to the hierarchy that drives it (it does not own that). A
 * skin holds, per vertex, four bone indices packed into one word (byte k is
 * the bone of weight k) and four weights; per bone, the inverse of its bind
 * matrix; the list of bones some vertex really uses; and split data that
 * travels with it but that nothing here interprets. Once a skin is set on a
 * geometry each vertex's weights are in descending order and the used list
 * is ascending.
 *
 * Skinning runs on the processor: per drawn frame one matrix per bone is
 * prepared in a 256-slot cache, then every vertex is blended from up to four
 * of them. Skinned atomics read from streams are put on the skin pipeline. On
 * this 64-bit engine both extensions hold a pointer; the skin also remembers,
 * in memory only, the vertex count it was made for and the geometry it is set
 * on (a skin has one owner). Skins still alive when the module closes are
 * released then, and their geometries left without them. */
#pragma once

#include "rphanim.h"
#include "rpworld.h"

/* The plug-in's id: its engine, atomic and geometry extensions and its stream sub-chunks. */
#define rwID_SKINPLUGIN 0x116
/* Slots of the matrix cache: a hierarchy driving a skin has at most this many nodes. */
#define rpSKINMAXNUMBEROFMATRICES 256

/* What pipeline an atomic is drawn by (its skin pipeline's plug-in data). */
enum RpSkinType : RwInt32
{
    rpNASKINTYPE = 0,      /* not on a skin pipeline */
    rpSKINTYPEGENERIC = 1,
    rpSKINTYPEMATFX = 2,   /* also uses the material-effects plug-in */
    rpSKINTYPETOON = 3,
};

/* One vertex's weights, w0 the largest once the skin is set on a geometry. */
struct RwMatrixWeights
{
    RwReal w0;
    RwReal w1;
    RwReal w2;
    RwReal w3;
};

/* Bone-split data: a bone remapping and per-mesh runs of bones, kept for streams only. */
struct RpSkinSplitData
{
    RwInt32 splitBoneLimit;
    RwInt32 splitMeshCount;        /* 0: not split */
    RwInt32 splitRunCount;
    RwUInt8 *meshBoneRemapIndices; /* numBones bytes; the start of the one split block */
    RwUInt8 *meshBoneRLECount;     /* two bytes per mesh */
    RwUInt8 *meshBoneRLE;          /* two bytes per run */
};

struct RpSkinBoneData
{
    RwUInt8 *usedBoneList;       /* numUsedBones distinct bone indices */
    RwMatrix *invBoneToSkinMat;  /* numBones matrices, 16-byte aligned */
};

struct RpSkinVertexMaps
{
    RwUInt32 *matrixIndices;          /* one word per vertex: byte k is the bone of weight k */
    RwMatrixWeights *matrixWeights;   /* one record per vertex */
};

struct RpSkin
{
    RwInt32 numBones;
    RwInt32 numUsedBones;
    RpSkinBoneData boneData;
    RwInt32 maxWeightCount;   /* 1 to 4: leading non-zero weights of the fullest vertex */
    RpSkinVertexMaps vertexMaps;
    RpSkinSplitData splitData;
    void *dataBlock;          /* used list, matrices, indices and weights in one allocation */
    RwInt32 numVertices;      /* the vertex count the skin was made for */
    RpGeometry *geometry;     /* the geometry the skin is set on (its owner), or null */
    RwLLLink inModuleLink;    /* in the module's list of live skins, released at its last close */
};

/* --- Plug-in --- */
/* Registers the plug-in and its extensions (before RwEngineOpen); TRUE (failures are reported). */
RwBool RpSkinPluginAttach(void);
/* Skin records per free-list block and blocks made at the first open. */
void RpSkinSetFreeListSizes(RwInt32 entriesPerBlock, RwInt32 blocksToPreallocate);
/* The 16-byte aligned matrix cache (rpSKINMAXNUMBEROFMATRICES slots), null before the first open. */
RwMatrix *_rpSkinGetAlignedMatrixCache(void);

/* --- Skins --- */
/* A skin from the caller's arrays (weights and indices per vertex, one inverse matrix per bone);
 * the weight count and the used bones are found from them. Null after a report for bad
 * arguments, or with E_RW_NOMEM. */
RpSkin *RpSkinCreate(RwInt32 numVertices, RwInt32 numBones, const RwMatrixWeights *vertexWeights,
                     const RwUInt32 *vertexIndices, const RwMatrix *inverseMatrices);
/* Frees the skin and its split data; a geometry it is still set on loses it. Null. */
RpSkin *RpSkinDestroy(RpSkin *skin);
RwInt32 RpSkinGetNumBones(RpSkin *skin);
const RwMatrixWeights *RpSkinGetVertexBoneWeights(RpSkin *skin);
const RwUInt32 *RpSkinGetVertexBoneIndices(RpSkin *skin);
const RwMatrix *RpSkinGetSkinToBoneMatrices(RpSkin *skin);
/* TRUE when the skin carries split data for at least one mesh. */
RwBool RpSkinIsSplit(RpSkin *skin);

/* --- Geometries --- */
RpSkin *RpSkinGeometryGetSkin(RpGeometry *geometry);
/* Sets the skin (or none) and sorts its weights; a skin replaced is neither destroyed nor
 * returned. The geometry, or null after a report for a skin made for another vertex count or
 * set on another geometry. */
RpGeometry *RpSkinGeometrySetSkin(RpGeometry *geometry, RpSkin *skin);

/* --- Atomics --- */
/* Links the hierarchy (or none). The atomic, or null after a report (link unchanged) for a
 * hierarchy of more than rpSKINMAXNUMBEROFMATRICES nodes. */
RpAtomic *RpSkinAtomicSetHAnimHierarchy(RpAtomic *atomic, RpHAnimHierarchy *hierarchy);
RpHAnimHierarchy *RpSkinAtomicGetHAnimHierarchy(const RpAtomic *atomic);
/* Puts a skinned atomic on the skin pipeline for the type (demoted to generic when the plug-in
 * it needs is missing); the atomic, or null when no pipeline could be attached. */
RpAtomic *RpSkinAtomicSetType(RpAtomic *atomic, RpSkinType type);
/* The skin type of the atomic's own pipeline, rpNASKINTYPE when that is not a skin pipeline. */
RpSkinType RpSkinAtomicGetType(RpAtomic *atomic);
