/* The default render callback of the all-in-one nodes: device state for the
 * object, then every mesh drawn from its buffers.
 *
 * Unlit objects without vertex colours are drawn flat in the texture factor
 * (opaque black), stage 0 selecting it. Clipping is switched off for objects
 * wholly inside the frustum, and stays on when there is no camera to test.
 * All meshes of an entry share one vertex shader; the stream source and
 * vertex alpha change only when a mesh needs another. The stage-0 alpha
 * operation set for flat drawing and the vertex alpha of the last mesh are
 * left as they are. */
#include "d3d8pipe.h"

#include "d3d8rendst.h"
#include "rwd3d8.h"

namespace
{

/* Geometry and world flags the callback reads. */
constexpr RwUInt32 kFlagPrelit = 0x08;
constexpr RwUInt32 kFlagModulate = 0x40;
constexpr RwUInt32 kFlagsTextured = 0x84;

/* TRUE when the object lies wholly inside the current camera's frustum. */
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

/* Stage 0 gives the texture factor's colour. */
void SelectTextureFactor(void)
{
    RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
}

void DrawMesh(const D3D8MeshInstance *instance)
{
    if (instance->indexBuffer)
    {
        RwD3D8SetIndices(instance->indexBuffer, instance->baseIndex);
        RwD3D8DrawIndexedPrimitive(instance->primitiveType, 0, static_cast<RwUInt32>(instance->numVertices), 0,
                                   static_cast<RwUInt32>(instance->numIndices));
    }
    else
    {
        RwD3D8DrawPrimitive(instance->primitiveType, instance->baseIndex, static_cast<RwUInt32>(instance->numVertices));
    }
}

} // namespace

void _rxD3D8DefaultRenderCallback(RwResEntry *repEntry, void *object, RwUInt8 type, RwUInt32 flags)
{
    RWFUNCTION();
    RWASSERTRET(repEntry && object);
    auto *header = reinterpret_cast<D3D8InstanceHeader *>(repEntry + 1);
    if (header->numMeshes == 0)
        return;
    const D3D8MeshInstance *first = D3D8InstanceHeaderGetMeshes(header);

    RwUInt32 lighting = 0;
    RwD3D8GetRenderState(D3DRS_LIGHTING, &lighting);
    const bool prelit = (flags & kFlagPrelit) != 0;
    bool unlitFlat = false;
    RwUInt32 dither = 0;
    RwUInt32 shadeMode = 0;
    if (lighting)
    {
        RwD3D8SetRenderState(D3DRS_COLORVERTEX, prelit ? TRUE : FALSE);
        RwD3D8SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, prelit ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    }
    else if (!prelit)
    {
        unlitFlat = true;
        RwD3D8GetRenderState(D3DRS_DITHERENABLE, &dither);
        RwD3D8GetRenderState(D3DRS_SHADEMODE, &shadeMode);
        RwD3D8SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u);
        RwD3D8SetRenderState(D3DRS_DITHERENABLE, FALSE);
        RwD3D8SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    }

    RwD3D8SetRenderState(D3DRS_CLIPPING, InsideFrustum(object, type) ? FALSE : TRUE);

    const bool textured = (flags & kFlagsTextured) != 0;
    if (!textured)
    {
        RwD3D8SetTexture(nullptr, 0);
        if (unlitFlat)
        {
            SelectTextureFactor();
            RwD3D8SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
    }

    RwBool vertexAlpha = _rwD3D8RenderStateIsVertexAlphaEnable() ? TRUE : FALSE;
    RwD3D8SetPixelShader(0);
    RwD3D8SetVertexShader(first->vertexShader);
    const void *streamBuffer = nullptr;

    for (RwUInt32 i = 0; i < header->numMeshes; i++)
    {
        const D3D8MeshInstance *instance = first + i;
        const RpMaterial *material = instance->material;
        RWASSERTM(instance->material != NULL, "instancedData->material != NULL");
        /* Nothing to draw: the device refuses draws of no primitives. */
        if (!material || instance->numIndices == 0)
            continue;

        if (textured)
        {
            RwD3D8SetTexture(material->texture, 0);
            if (unlitFlat)
                SelectTextureFactor();
        }

        const RwBool needAlpha = (instance->hasVertexAlpha || material->color.alpha != 255) ? TRUE : FALSE;
        if (needAlpha != vertexAlpha)
        {
            _rwD3D8RenderStateVertexAlphaEnable(needAlpha);
            vertexAlpha = needAlpha;
        }

        if (lighting)
        {
            RwD3D8SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, instance->hasVertexAlpha ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
            RwD3D8SetSurfaceProperties(&material->color, &material->surfaceProps, (flags & kFlagModulate) != 0);
        }

        if (instance->vertexBuffer != streamBuffer)
        {
            RwD3D8SetStreamSource(0, instance->vertexBuffer, static_cast<RwUInt32>(instance->stride));
            streamBuffer = instance->vertexBuffer;
        }
        DrawMesh(instance);
    }

    if (unlitFlat)
    {
        RwD3D8SetRenderState(D3DRS_DITHERENABLE, dither);
        RwD3D8SetRenderState(D3DRS_SHADEMODE, shadeMode);
        RwD3D8SetTextureStageState(0, D3DTSS_COLOROP, _rwD3D8RWGetRasterStage(0) ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        RwD3D8SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
}
