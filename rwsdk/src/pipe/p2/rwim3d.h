// Im3D, the engine's immediate-mode 3D drawing: primitives drawn straight
// from a vertex array that the caller owns, without geometry objects.
//
// RwIm3DTransform hands a vertex array to the transform pipeline, the render
// calls run the render pipeline of their primitive type over it, and
// RwIm3DEnd ends the batch. The default pipelines come from the platform
// (the Direct3D 8 back end in d3d8/); all of them can be replaced. Vertices
// are never copied here, and every index is checked against the transformed
// vertex count before anything is drawn.
#pragma once

#include "rwengine.h"
#include "rwtypes.h"
#include "rxpipe.h"

struct RwMatrix;

// The caller's vertex; its layout is fixed (the device reads it with a 36-byte stride).
struct RwIm3DVertex
{
    RwReal x, y, z;        // object-space position
    RwReal nx, ny, nz;     // normal (not used by the shipped nodes)
    RwUInt32 color;        // alpha in the top byte, then red, green, blue
    RwReal u, v;           // texture coordinates
};
static_assert(sizeof(RwIm3DVertex) == 36, "Im3D vertices are 36 bytes");
static_assert(offsetof(RwIm3DVertex, color) == 24 && offsetof(RwIm3DVertex, u) == 28, "Im3D vertex layout");

inline void RwIm3DVertexSetPos(RwIm3DVertex *vert, RwReal x, RwReal y, RwReal z)
{
    vert->x = x;
    vert->y = y;
    vert->z = z;
}
inline void RwIm3DVertexSetNormal(RwIm3DVertex *vert, RwReal x, RwReal y, RwReal z)
{
    vert->nx = x;
    vert->ny = y;
    vert->nz = z;
}
inline void RwIm3DVertexSetRGBA(RwIm3DVertex *vert, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a)
{
    vert->color = (static_cast<RwUInt32>(a) << 24) | (static_cast<RwUInt32>(r) << 16) |
                  (static_cast<RwUInt32>(g) << 8) | static_cast<RwUInt32>(b);
}
inline void RwIm3DVertexSetU(RwIm3DVertex *vert, RwReal u) { vert->u = u; }
inline void RwIm3DVertexSetV(RwIm3DVertex *vert, RwReal v) { vert->v = v; }

// Flags of RwIm3DTransform.
enum RwIm3DTransformFlags : RwUInt32
{
    rwIM3D_HASUV = 0x01,       // the primitive is textured
    rwIM3D_OPAQUE = 0x02,      // every vertex is opaque: vertex alpha off
    rwIM3D_UNCLIPPED = 0x04,   // no clipping needed: device clipping off
};
// Always added to the caller's flags by RwIm3DTransform.
#define rwIM3D_ALWAYSFLAGS 0x18u

// Most vertices one RwIm3DTransform accepts (every 16-bit index is then valid).
#define rwIM3DMAXVERTICES 65536u

// The render pipelines, one per primitive type.
struct rwIm3DRenderPipelines
{
    RxPipeline *triList;
    RxPipeline *triFan;
    RxPipeline *triStrip;
    RxPipeline *lineList;
    RxPipeline *polyLine;
    RxPipeline *pointList;
};

// The state of the batch and of the primitive being drawn.
struct rwIm3DStash
{
    RwUInt32 flags;                  // transform flags with rwIM3D_ALWAYSFLAGS
    RwMatrix *objectMatrix;          // object to world, null for identity
    RwUInt32 reserved[6];
    RxPipeline *pipeline;            // render pipeline of the current primitive
    RwPrimitiveType primType;
    RwImVertexIndex *indices;        // null for array order
    RwInt32 numIndices;
};

// The current vertex pool.
struct rwIm3DPool
{
    RwUInt32 numElements;            // transformed vertices, 0 to 65,536
    RwIm3DVertex *elements;          // the caller's array; null when no transform is active
    RwInt32 stride;                  // 36
    rwIm3DStash stash;
};

// The Im3D module's data in the engine instance block.
struct rwImmediGlobals
{
    RxPipeline *transformPipeline;
    rwIm3DRenderPipelines im3DRenderPipelines;
    RxPipeline *defaultTransformPipeline;
    rwIm3DRenderPipelines defaultRenderPipelines;
    rwIm3DPool curPool;
};

// The module's offset and open count.
extern RwModuleInfo _rwIm3DModule;
// A field of the Im3D module's data: RWIMMEDIGLOBAL(curPool).
#define RWIMMEDIGLOBAL(var) (RWMODULEGLOBAL(rwImmediGlobals, _rwIm3DModule)->var)

// --- Drawing ---
// Makes the vertices current for the following render calls; the vertices, or null.
RwIm3DVertex *RwIm3DTransform(RwIm3DVertex *pVerts, RwUInt32 numVerts, RwMatrix *ltm, RwUInt32 flags);
// Ends the batch; FALSE when no transform was active.
RwBool RwIm3DEnd(void);
// Draws an indexed primitive from the current vertices; FALSE when refused or not drawn.
RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType primType, RwImVertexIndex *indices, RwInt32 numIndices);
// Draws every current vertex in order; FALSE when refused or not drawn.
RwBool RwIm3DRenderPrimitive(RwPrimitiveType primType);
// Draws one triangle / one line of current vertices; FALSE when refused or not drawn.
RwBool RwIm3DRenderTriangle(RwInt32 vert1, RwInt32 vert2, RwInt32 vert3);
RwBool RwIm3DRenderLine(RwInt32 vert1, RwInt32 vert2);

// --- Pipelines ---
RxPipeline *RwIm3DGetTransformPipeline(void);
// Sets the transform pipeline (null: the default); the current one afterwards.
RxPipeline *RwIm3DSetTransformPipeline(RxPipeline *pipeline);
// The render pipeline of a primitive type, or null.
RxPipeline *RwIm3DGetRenderPipeline(RwPrimitiveType primType);
// Sets the render pipeline of a type (null: the default); the pipeline set, or null for an unknown type.
RxPipeline *RwIm3DSetRenderPipeline(RxPipeline *pipeline, RwPrimitiveType primType);

// --- Module ---
rwIm3DPool *_rwIm3DGetPool(void);
void *_rwIm3DOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rwIm3DClose(void *instance, RwInt32 offset, RwInt32 size);
// TRUE when every index is below numVertices.
RwBool validate_vertices(const RwImVertexIndex *indices, RwUInt32 numIndices, RwUInt32 numVertices);

// --- The platform's default pipelines (d3d8/) ---
RwBool _rwIm3DCreatePlatformTransformPipeline(RxPipeline **globalPipe);
void _rwIm3DDestroyPlatformTransformPipeline(RxPipeline **globalPipe);
RwBool _rwIm3DCreatePlatformRenderPipelines(rwIm3DRenderPipelines *globalPipes);
void _rwIm3DDestroyPlatformRenderPipelines(rwIm3DRenderPipelines *globalPipes);
