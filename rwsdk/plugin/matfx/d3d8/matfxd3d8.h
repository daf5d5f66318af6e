/* The Direct3D 8 half of material effects: the module's device state, the
 * render paths each instanced mesh is drawn by, the texture matrices and the
 * processor-side bump perturbation. Included only inside this folder and by
 * its tests.
 *
 * Capabilities are read once when the pipelines are made; the combinations
 * the capability bits cannot vouch for (a doubled multiply over two textures,
 * an additive environment over the base) are validated on the device the
 * first time they are drawn, and the answer kept until the engine closes. */
#pragma once

#include "d3d8.h"
#include "d3d8pipe.h"
#include "matfxpriv.h"

/* The six pixel shaders. */
enum rpMatFXD3D8Shader : RwInt32
{
    rpMATFXBUMPMAPPS = 0,
    rpMATFXENVMAPPS,
    rpMATFXENVMAPNOBASEPS,
    rpMATFXBUMPENVMAPPS,
    rpMATFXBUMPENVMAPFBALPHAPS,
    rpMATFXBUMPENVMAPFBALPHANOENVALPHAPS,
    rpMATFXNUMSHADERS
};

struct rpMatFXD3D8Module
{
    RxPipeline *atomicPipe;          /* MatFXAtomicPipe, owner 0x120 */
    RxPipeline *worldSectorPipe;     /* MatFXWorldSectorPipe */
    RwUInt32 numStages;              /* the device's texture blend stages */
    RwBool multiTexture;             /* more than one texture at a time */
    RwBool multiplyAdd;              /* D3DTOP_MULTIPLYADD */
    RwBool modulate2x;               /* D3DTOP_MODULATE2X; cleared by a failed validation */
    RwBool envAdd;                   /* the one-pass additive environment validated */
    RwBool dualValidationPending;
    RwBool envValidationPending;
    RwBool dualPaletteWarned;
    RwBool envPaletteWarned;
    RwUInt32 shaders[rpMATFXNUMSHADERS]; /* handles, 0 when not made */
};

extern rpMatFXD3D8Module _rpMatFXD3D8Module;

/* The vertex of the bump path's perturbed copy (format 0x252): 44 bytes. */
struct rpMatFXBumpVertex
{
    RwV3d position;
    RwV3d normal;      /* zero when the source has none */
    RwUInt32 color;    /* the source's, or opaque white */
    RwReal u, v;       /* first coordinates, copied */
    RwReal u2, v2;     /* second coordinates, perturbed */
};
static_assert(sizeof(rpMatFXBumpVertex) == 44, "the bump vertex is the device's 44-byte format");
constexpr RwUInt32 rpMATFXBUMPFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

/* ---- Shaders ---- */
/* The token stream of a shader (ps.1.0, end token included). */
const RwUInt32 *_rpMatFXD3D8ShaderTokens(rpMatFXD3D8Shader shader);

/* ---- Render callback and paths ---- */
void _rwD3D8AtomicMatFXRenderCallback(RwResEntry *repEntry, void *object, RwUInt8 type, RwUInt32 flags);
RwBool _rwD3D8MaterialMatFXHasBumpMap(const RpMaterial *material);
void _rpMatFXD3D8AtomicMatFXDefaultRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *baseTexture);
void _rpMatFXD3D8AtomicMatFXRenderBlack(const D3D8MeshInstance *mesh);
void _rpMatFXD3D8AtomicMatFXDualPassRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *baseTexture,
                                           RwTexture *dualTexture);
/* startVertex: the first vertex of an unindexed draw in the stream that is set (slot 1 draws
 * from the bump path's buffer). */
void _rpMatFXD3D8AtomicMatFXEnvRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwInt32 pass,
                                      RwTexture *baseTexture, RwTexture *envMapTexture, RwUInt32 startVertex);
void _rpMatFXD3D8AtomicMatFXBumpMapRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *baseTexture,
                                          RwTexture *bumpTexture, RwTexture *envMapTexture);

/* ---- Shared steps ---- */
/* Vertex alpha and the diffuse material source for the mesh. */
void _rpMatFXD3D8VertexAlphaStep(const D3D8MeshInstance *mesh);
/* Vertex shader, stream and indices of the mesh, then its draw. */
void _rpMatFXD3D8DrawStep(const D3D8MeshInstance *mesh);
/* The draw alone, with what is set (an unindexed mesh starts at startVertex). */
void _rpMatFXD3D8Draw(const D3D8MeshInstance *mesh, RwUInt32 startVertex);
/* The environment's byte: round(coef x 255) held to 0..255. */
RwUInt32 _rpMatFXD3D8CoefByte(RwReal coef);
/* TRUE when the texture's raster has alpha / is 8-bit palettised. */
RwBool _rpMatFXD3D8TextureHasAlpha(const RwTexture *texture);
RwBool _rpMatFXD3D8TexturePalettised(const RwTexture *texture);
/* Reports the palette message once per kind ("MatFX plugin (EnvMap)" / "(Dual)"). */
void _rpMatFXD3D8PaletteWarning(RwBool *warned, const RwChar *title, const RwTexture *base, const RwTexture *other);
/* Flushes the render states and asks the device; TRUE when it draws in exactly one pass. */
RwBool _rpMatFXD3D8ValidateOnePass(void);

/* ---- Texture matrices ---- */
/* UV form: the matrix (skipped when null or flagged identity) as the stage's 2-component
 * transform; TRUE when one was set. */
RwBool ApplyEnvMapTextureMatrix(RwUInt32 stage, const RwMatrix *matrix);
/* Environment form: binds the texture on the stage with camera-space coordinates and their matrix. */
void ApplyEnvMapTextureMatrix(RwTexture *texture, RwUInt32 stage, RwFrame *frame);

/* ---- Bump perturbation ---- */
/* The first light on the frame, or null. */
RpLight *FrameGetFirstLight(RwFrame *frame);
/* Fills the mesh's vertices with perturbed second coordinates; FALSE (nothing written) when the
 * mesh cannot be read: its buffers cannot be locked, its format has no coordinates or its
 * primitive is neither a triangle list nor a strip. */
RwBool CalculatePerturbedUVs(const D3D8MeshInstance *mesh, rpMatFXBumpVertex *output);
