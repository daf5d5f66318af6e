/* The effects pipelines' render callback and the steps its paths share: the
 * dispatch by the material's effects, the plain and the black paths, vertex
 * alpha, the draw, and the texture matrices of UV transforms and environment
 * maps. */
#include "matfxd3d8.h"

#include <cmath>

#include "d3d8raster.h"
#include "d3d8rendst.h"
#include "rwd3d8.h"

namespace
{

constexpr RwUInt32 kFlagPrelit = 0x08;
constexpr RwUInt32 kFlagModulate = 0x40;
constexpr RwUInt32 kFlagsTextured = 0x84;

// Entry [i][j] is row i, column j. Direct3D multiplies row vectors from the left, so offsets
// belong in the fourth row, as in kEnvMapConstant below.
D3DMATRIX Matrix(const RwReal (&rows)[4][4])
{
    D3DMATRIX m;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m.m[i][j] = rows[i][j];
    return m;
}

/* Maps camera-space normals x, y in -1 .. 1 to u = 0.5 + 0.5x, v = 0.5 - 0.5y. */
const D3DMATRIX kEnvMapConstant = Matrix({{0.5f, 0.0f, 0.0f, 0.0f},
                                          {0.0f, -0.5f, 0.0f, 0.0f},
                                          {0.0f, 0.0f, 1.0f, 0.0f},
                                          {0.5f, 0.5f, 0.0f, 0.0f}});

// Tells whether clipping can be switched off. A missing sphere or box counts as not inside, which
// merely leaves clipping on. Types other than atomic are taken to be world sectors, so the
// callback must pass a matching object.
RwBool InsideFrustum(void *object, RwUInt8 type)
{
    const RwCamera *cam = RwCameraGetCurrentCamera();
    RWASSERTRETM(cam, "cam", FALSE);
    if (type == rxD3D8ATOMIC)
    {
        const RwSphere *sphere = RpAtomicGetWorldBoundingSphere(static_cast<RpAtomic *>(object));
        return sphere && RwD3D8CameraIsSphereFullyInsideFrustum(cam, sphere);
    }
    const RwBBox *box = RpWorldSectorGetTightBBox(static_cast<RpWorldSector *>(object));
    return box && RwD3D8CameraIsBBoxFullyInsideFrustum(cam, box);
}

// With row vectors the product applies a first and then b; swapping the arguments gives a
// different transform.
D3DMATRIX Multiply(const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

/* The engine matrix's rotation as Direct3D rows (position and flags dropped). */
D3DMATRIX Rows(const RwV3d &right, const RwV3d &up, const RwV3d &at)
{
    return Matrix({{right.x, right.y, right.z, 0.0f}, {up.x, up.y, up.z, 0.0f}, {at.x, at.y, at.z, 0.0f}, {0, 0, 0, 1}});
}

// Null when there is no current camera or it has no frame; callers then fall back to a fixed
// matrix. The matrix belongs to the frame and is only read.
const RwMatrix *CameraMatrix(void)
{
    RwCamera *cam = RwCameraGetCurrentCamera();
    RwFrame *frame = cam ? RwCameraGetFrame(cam) : nullptr;
    return frame ? RwFrameGetLTM(frame) : nullptr;
}

/* The slot of the kind in the mesh's material record, or null. */
const MatFXEffectData *SlotOf(const RpMaterial *material, RwInt32 slot)
{
    const RpMatFXMaterialData *data = *MATFXMATERIALGETCONSTDATA(material);
    return data ? &data->data[slot] : nullptr;
}

} // namespace

/* ---- Shared steps ---- */

void _rpMatFXD3D8VertexAlphaStep(const D3D8MeshInstance *mesh)
{
    // Looks at vertex and material alpha only; alpha in the texture does not count here.
    const RwBool need = (mesh->hasVertexAlpha || mesh->material->color.alpha != 255) ? TRUE : FALSE;
    if (_rwD3D8RenderStateIsVertexAlphaEnable() != need)
        _rwD3D8RenderStateVertexAlphaEnable(need);
    // Direct3D takes a lit vertex's alpha from the diffuse source, so vertex colours are used
    // there only when they carry alpha. Prelit colour itself comes in through the emissive source
    // that the callback sets.
    RwD3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, mesh->hasVertexAlpha ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
}

// Needs shader, stream and indices already set, which lets a second pass repeat the draw cheaply.
// With an index buffer startVertex is ignored, because the offset was given to RwD3D8SetIndices.
void _rpMatFXD3D8Draw(const D3D8MeshInstance *mesh, RwUInt32 startVertex)
{
    if (mesh->indexBuffer)
        RwD3D8DrawIndexedPrimitive(mesh->primitiveType, 0, static_cast<RwUInt32>(mesh->numVertices), 0,
                                   static_cast<RwUInt32>(mesh->numIndices));
    else
        RwD3D8DrawPrimitive(mesh->primitiveType, startVertex, static_cast<RwUInt32>(mesh->numVertices));
}

// The full draw for single-pass paths: it sets the geometry and then draws. Textures, stage states
// and the pixel shader must be set by the caller beforehand.
void _rpMatFXD3D8DrawStep(const D3D8MeshInstance *mesh)
{
    RwD3D8SetVertexShader(mesh->vertexShader);
    RwD3D8SetStreamSource(0, mesh->vertexBuffer, static_cast<RwUInt32>(mesh->stride));
    if (mesh->indexBuffer)
        RwD3D8SetIndices(mesh->indexBuffer, mesh->baseIndex);
    _rpMatFXD3D8Draw(mesh, mesh->baseIndex);
}

RwUInt32 _rpMatFXD3D8CoefByte(RwReal coef)
{
    /* Held to the byte's range before it is kept: 1.01 draws as 255, negatives as 0, not wrapped. */
    const RwReal scaled = std::nearbyint(coef * 255.0f);
    // Written as "not greater" so that a NaN also ends as 0 instead of reaching the cast. For
    // ordinary values 0.25 gives 63.75 and so 64. Callers treat 0 as "no environment" and 255 as
    // "full strength, no factor needed".
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<RwUInt32>(scaled);
}

RwBool _rpMatFXD3D8TextureHasAlpha(const RwTexture *texture)
{
    RwRaster *raster = texture ? RwTextureGetRaster(texture) : nullptr;
    // Reads the flag the driver keeps with the raster, not the pixels. A null texture or one
    // without a raster counts as opaque.
    return raster && RASTEREXTFROMRASTER(raster)->alpha ? TRUE : FALSE;
}

RwBool _rpMatFXD3D8TexturePalettised(const RwTexture *texture)
{
    RwRaster *raster = texture ? RwTextureGetRaster(texture) : nullptr;
    return raster && (RwRasterGetFormat(raster) & rwRASTERFORMATPAL8) ? TRUE : FALSE;
}

// Reports once per flag. The caller picks the flag, so different effects can warn separately, and
// ReadCapabilities clears them.
void _rpMatFXD3D8PaletteWarning(RwBool *warned, const RwChar *title, const RwTexture *base, const RwTexture *other)
{
    if (*warned)
        return;
    *warned = TRUE;
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, title,
                  _rwDebugSprintf("\n\tD3D8 is unable to use more than one palettized texture at a time.\n\t"
                                  "Multi-texture is not available, using multi-pass.\n\tCheck textures '%s' and '%s'.",
                                  base->name, other->name));
}

RwBool _rpMatFXD3D8ValidateOnePass(void)
{
    // The engine holds back render states, while the device validates what it has actually been
    // given. Without the flush it would judge an older set-up.
    _rwD3D8RenderStateFlushCache();
    IDirect3DDevice8 *device = RwD3D8GetCurrentD3DDevice();
    DWORD passes = 0;
    // Success alone is not enough: the device may accept the set-up but need two passes, which
    // counts as a no.
    return device && SUCCEEDED(device->ValidateDevice(&passes)) && passes == 1;
}

/* ---- Texture matrices ---- */

RwBool ApplyEnvMapTextureMatrix(RwUInt32 stage, const RwMatrix *matrix)
{
    // Returns FALSE when there is nothing to apply, so the caller knows whether it must disable
    // the transform afterwards.
    if (!matrix || (matrix->flags & rwMATRIXINTERNALIDENTITY))
        return FALSE;
    RwD3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DMATRIX m{};
    // u' = u * right.x + v * up.x + pos.x, and likewise v' with the y parts. With right (2, 0), up
    // (0, 1) and pos (0.25, 0), the point (0.5, 0.5) goes to (1.25, 0.5).
    m.m[0][0] = matrix->right.x;
    m.m[0][1] = matrix->right.y;
    m.m[1][0] = matrix->up.x;
    m.m[1][1] = matrix->up.y;
    m.m[2][2] = 1.0f;
    /* Two-component coordinates reach the matrix as (u, v, 1): the third row translates. */
    m.m[2][0] = matrix->pos.x;
    m.m[2][1] = matrix->pos.y;
    RwD3D8SetTransform(D3DTS_TEXTURE0 + stage, &m);
    return TRUE;
}

// Binds the environment and has the device generate its coordinates: reflection vectors for a cube
// map, camera-space normals for a flat one. It changes the stage's coordinate index and transform
// flags, and the caller has to put them back after drawing.
void ApplyEnvMapTextureMatrix(RwTexture *texture, RwUInt32 stage, RwFrame *frame)
{
    RWFUNCTION();
    RWASSERTRET(texture);
    RwD3D8SetTexture(texture, stage);
    const RwMatrix *camera = CameraMatrix();
    RwRaster *raster = RwTextureGetRaster(texture);
    if (raster && RASTEREXTFROMRASTER(raster)->cube)
    {
        RwD3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        // The high bits choose the generated coordinates and the low bits keep the stage's own set
        // index, hence the OR.
        RwD3D8SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | stage);
        D3DMATRIX m = Matrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
        if (camera)
        {
            // Turns the camera-space reflection vector into world space: x along minus right, y
            // along up, z along at. Right is negated because RenderWare's camera right axis points
            // to the left of the view, opposite to Direct3D's x.
            const RwV3d right = {-camera->right.x, -camera->right.y, -camera->right.z};
            m = Rows(right, camera->up, camera->at);
        }
        RwD3D8SetTransform(D3DTS_TEXTURE0 + stage, &m);
        return;
    }
    RwD3D8SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    RwD3D8SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL | stage);
    // Without a frame the map stays fixed to the view: a normal facing the viewer, with x and y 0,
    // samples the centre (0.5, 0.5), and one pointing along +x samples (1, 0.5).
    if (!frame || !camera)
    {
        RwD3D8SetTransform(D3DTS_TEXTURE0 + stage, &kEnvMapConstant);
        return;
    }
    RwMatrix inverse;
    // With a frame its inverse is combined with the camera's matrix, so the map turns with that
    // frame. Only the rotation is used, because Rows drops the position.
    RwMatrixInvert(&inverse, RwFrameGetLTM(frame));
    RwMatrix m;
    RwMatrixMultiply(&m, &inverse, camera);
    const RwV3d right = {-m.right.x, -m.right.y, -m.right.z};
    // The scale and offset must come last: they bring the rotated normal from -1 .. 1 into the
    // texture's 0 .. 1.
    const D3DMATRIX result = Multiply(Rows(right, m.up, m.at), kEnvMapConstant);
    RwD3D8SetTransform(D3DTS_TEXTURE0 + stage, &result);
}

/* ---- Plain and black ---- */

void _rpMatFXD3D8AtomicMatFXDefaultRender(const D3D8MeshInstance *mesh, RwUInt32 flags, RwTexture *baseTexture)
{
    // Remembers whether a transform was really switched on, since a null or identity matrix leaves
    // the stage alone.
    RwBool transformed = FALSE;
    if (flags & kFlagsTextured)
    {
        RwD3D8SetTexture(baseTexture, 0);
        if (RpMatFXMaterialGetEffects(mesh->material) == rpMATFXEFFECTUVTRANSFORM)
            transformed = ApplyEnvMapTextureMatrix(0, SlotOf(mesh->material, 0)->data.uvAnim.baseTransform);
    }
    else
        RwD3D8SetTexture(nullptr, 0);
    _rpMatFXD3D8VertexAlphaStep(mesh);
    RwD3D8SetPixelShader(0);
    _rpMatFXD3D8DrawStep(mesh);
    // Otherwise the next mesh's coordinates would go through this material's matrix.
    if (transformed)
        RwD3D8SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

// Leaves textures and stage 0's colour alone: the callback sets them once before its loop. Vertex
// alpha is still applied, so transparent meshes stay transparent.
void _rpMatFXD3D8AtomicMatFXRenderBlack(const D3D8MeshInstance *mesh)
{
    _rpMatFXD3D8VertexAlphaStep(mesh);
    RwD3D8SetPixelShader(0);
    _rpMatFXD3D8DrawStep(mesh);
}

/* ---- The callback ---- */

namespace
{

void DrawEffects(const D3D8MeshInstance *mesh, RwUInt32 flags)
{
    const RpMaterial *material = mesh->material;
    RwTexture *base = material->texture;
    const RpMatFXMaterialData *data = *MATFXMATERIALGETCONSTDATA(material);
    // A missing record becomes "no effect" and lands in the default case, so the cases that read
    // data->data can rely on it.
    const RpMatFXMaterialFlags effects = data ? data->flags : rpMATFXEFFECTNULL;
    switch (effects)
    {
    case rpMATFXEFFECTBUMPMAP:
        _rpMatFXD3D8AtomicMatFXBumpMapRender(mesh, flags, base, data->data[0].data.bumpMap.bumpedTexture, nullptr);
        break;
    case rpMATFXEFFECTENVMAP:
        _rpMatFXD3D8AtomicMatFXEnvRender(mesh, flags, 0, base, data->data[0].data.envMap.texture, mesh->baseIndex);
        break;
    // Slot 0 holds the bump map and slot 1 the environment.
    case rpMATFXEFFECTBUMPENVMAP:
        _rpMatFXD3D8AtomicMatFXBumpMapRender(mesh, flags, base, data->data[0].data.bumpMap.bumpedTexture,
                                             data->data[1].data.envMap.texture);
        break;
    case rpMATFXEFFECTDUAL:
        _rpMatFXD3D8AtomicMatFXDualPassRender(mesh, flags, base, data->data[0].data.dual.texture);
        break;
    case rpMATFXEFFECTDUALUVTRANSFORM:
        // With UV transforms the second texture is read from slot 1, not from slot 0 as in the
        // plain dual case.
        _rpMatFXD3D8AtomicMatFXDualPassRender(mesh, flags, base, data->data[1].data.dual.texture);
        break;
    // A UV transform alone also comes here; the plain path checks for it and applies the matrix.
    default: _rpMatFXD3D8AtomicMatFXDefaultRender(mesh, flags, base); break;
    }
}

} // namespace

void _rwD3D8AtomicMatFXRenderCallback(RwResEntry *repEntry, void *object, RwUInt8 type, RwUInt32 flags)
{
    RWFUNCTION();
    RWASSERTRET(repEntry && object);
    // The instance header lies directly behind the resource entry in the same block, and its
    // meshes are reached from it.
    auto *header = reinterpret_cast<D3D8InstanceHeader *>(repEntry + 1);
    const bool prelit = (flags & kFlagPrelit) != 0;
    RwD3D8SetRenderState(D3DRS_COLORVERTEX, prelit ? TRUE : FALSE);
    RwD3D8SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, prelit ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    // Clipping is skipped only for an object wholly inside the frustum; one that merely touches an
    // edge keeps it.
    RwD3D8SetRenderState(D3DRS_CLIPPING, InsideFrustum(object, type) ? FALSE : TRUE);

    RwUInt32 lighting = 0;
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    // With neither lights nor prelit colours nothing gives the object colour. It is drawn black
    // rather than skipped, so that it still covers what is behind it.
    const bool black = !lighting && !prelit;
    if (black)
    {
        RwD3D8SetTexture(nullptr, 0);
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
        // Stage 0 takes its colour from the black factor set above, whatever the vertices or
        // material hold. This is set once because _rpMatFXD3D8AtomicMatFXRenderBlack does not
        // change it.
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    }
    const D3D8MeshInstance *mesh = D3D8InstanceHeaderGetMeshes(header);
    for (RwUInt32 i = 0; i < header->numMeshes; i++, mesh++)
    {
        RWASSERTM(mesh->material != NULL, "instancedData->material != NULL");
        /* Nothing to draw: the device refuses draws of no primitives. */
        if (!mesh->material || mesh->numIndices == 0)
            continue;
        if (black)
        {
            _rpMatFXD3D8AtomicMatFXRenderBlack(mesh);
            continue;
        }
        // Surface properties feed only the lighting sum, so a prelit object drawn without lighting
        // does not need them.
        if (lighting)
            RwD3D8SetSurfaceProperties(&mesh->material->color, &mesh->material->surfaceProps,
                                       (flags & kFlagModulate) != 0);
        DrawEffects(mesh, flags);
    }
    if (black)
    {
        // No texture is bound on stage 0 at this point, so the stage is left passing the diffuse
        // colour through instead of the black factor.
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
}
