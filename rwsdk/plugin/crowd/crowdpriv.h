/* Inside the crowd plug-in: the module record, the quad pairing of a base,
 * the device-independent billboard builder and the device layer's entry
 * points. */
#pragma once

#include "rpcrowd.h"

struct D3D8MeshInstance;

/* Material sets of the device layer, each of 4 materials. */
#define rpCROWDNUMMATERIALSETS 16
/* Most strips a billboard geometry may hold: two vertices per triangle below 65,536. */
#define rpCROWDMAXBILLBOARDTRIANGLES 32767

struct rpCrowdModule
{
    RwInt32 globalsOffset;   /* the engine extension (the crowd pipeline); -1 while not registered */
    RwInt32 numInstances;    /* engine instances opened */
};
extern rpCrowdModule _rpCrowdModule;

/* The crowd pipeline in the engine extension, or null. */
RxPipeline *_rpCrowdGetPipeline(void);
void _rpCrowdSetPipeline(RxPipeline *pipeline);

/* The texture and animation arrays in the tail of a crowd block. */
inline RwTexture **_rpCrowdTextureSlots(RpCrowd *crowd) { return reinterpret_cast<RwTexture **>(crowd + 1); }

/* One base quad as rebuilt: triangles tri1 and tri2, and their new vertex orders, first
 * (bottom-left, bottom-right, top-left), then (top-right, top-left, bottom-right). */
struct CrowdQuadPair
{
    RwInt32 tri1;
    RwInt32 tri2;          /* -1 while unmatched */
    RwInt32 vertIndex[6];
};

/* --- Base conditioning --- */
/* Pairs the triangles into quads sorted by material; the number of quads, or -1 (reported)
 * when a triangle finds no partner or a pair mixes materials. pairs holds numTriangles / 2. */
RwInt32 _rpCrowdGenerateQuadPairs(const RpGeometry *geometry, CrowdQuadPair *pairs, RwUInt8 *usedTris);
/* Checks the base fully, then rebuilds its triangles and mesh indices quad by quad; FALSE, with
 * the base unchanged, when it cannot be a crowd base or a temporary cannot be had. */
RwBool _rpCrowdConditionTriList(RpGeometry *geometry, RwUInt32 densityV);

/* --- Grid rows --- */
/* The strips of a quad from vTop to vBottom at gridVdens rows per unit: *firstRow and *rows
 * (0 for none). FALSE when the numbers cannot be rows (not finite or beyond 2^30). */
RwBool _rpCrowdQuadRows(RwReal vTop, RwReal vBottom, RwUInt32 gridVdens, RwInt32 *firstRow, RwInt64 *rows);

/* --- Static billboards --- */
RpMaterial **_rpCrowdStaticBBCreateCrowdMaterials(RwUInt32 numMaterials);
/* One random material per strip; FALSE when the geometry's material list cannot grow. */
RwBool _rpCrowdStaticBBAssignCrowdMaterials(RpMaterial **materials, RwUInt32 numMaterials, RpGeometry *geometry);
/* The strips over the conditioned base, still locked; null on failure or too many strips. */
RpGeometry *_rpCrowdStaticBBCreateCrowdGeometry(RpCrowd *crowd);
RwBool _rpCrowdStaticBBDestroy(RpCrowd *crowd, RpCrowdStaticBB *staticBB);
/* The split-texture form: one texture per atlas row. */
void _rpCrowdSplitTexturesDestroy(RwTexture ***split, RwUInt32 numTextures, RwUInt32 numRows);
RpCrowd *_rpCrowdStaticBBCreate(RpCrowd *crowd, RpCrowdStaticBB *staticBB, RwUInt32 numMaterialSets);
RpCrowd *_rpCrowdStaticBBSetTextures(RpCrowd *crowd, RpCrowdStaticBB *staticBB);

/* The step set i shows: (trunc(i x numSteps / numSets) + base step) mod numSteps, the base step
 * from the animation time (any time, even past the duration). */
RwUInt32 _rpCrowdSetStep(const RpCrowdAnimation *anim, RwReal time, RwUInt32 set, RwUInt32 numSets);

/* --- Device layer --- */
/* One entry of the render callback's sort: a material mesh and the atlas row it shows. */
struct CrowdInstanceSortEntry
{
    const D3D8MeshInstance *mesh;
    RwUInt32 row;
};
/* The device layer's state of the crowd being drawn. */
struct rpCrowdD3D8State
{
    RpCrowd *current;                                   /* the crowd being rendered */
    RwUInt32 numRows;                                   /* its atlas rows */
    CrowdInstanceSortEntry sort[4 * rpCROWDNUMMATERIALSETS];
};
extern rpCrowdD3D8State _rpCrowdD3D8;
/* Result of the frustum test of a world box. */
enum rpCrowdFrustumResult
{
    rpCROWDOUTSIDE = 0,
    rpCROWDCROSSING = 1,
    rpCROWDINSIDE = 2
};
/* Where the box lies against the camera's six planes. */
rpCrowdFrustumResult _rpCrowdFrustumTestBBox(const RwCamera *camera, const RwBBox *box);
/* The crowd pipeline's render callback: the current crowd's meshes sorted by row. */
void _rpCrowdD3D8RenderCallback(RwResEntry *repEntry, void *object, RwUInt8 type, RwUInt32 flags);
RwBool _rpCrowdDeviceOpen(void);
RwBool _rpCrowdDeviceClose(void);
RpCrowd *_rpCrowdDeviceInitCrowd(RpCrowd *crowd);
RwBool _rpCrowdDeviceDeInitCrowd(RpCrowd *crowd);
RpCrowd *_rpCrowdDeviceRenderCrowd(RpCrowd *crowd);
