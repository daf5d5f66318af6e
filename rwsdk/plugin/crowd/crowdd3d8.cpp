/* The crowd on Direct3D 8: the crowd pipeline (the atomic all-in-one node with
 * the crowd's render callback), the static billboard atomic with its world
 * box, the choice of atlas row per material from the animation, and the
 * render callback drawing the material meshes sorted by row.
 *
 * One atlas texture serves every row: a texture matrix scales v by 1 / rows
 * and moves it down to the row, set once per distinct row since the meshes
 * are drawn in row order. The world box is computed once; the crowd is
 * skipped when the box is outside the camera and drawn without device
 * clipping when it is wholly inside. */
#include "crowdpriv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <cstring>

#include "d3d8nodes.h"
#include "d3d8rendst.h"
#include "rwd3d8.h"

rpCrowdD3D8State _rpCrowdD3D8 = {};

namespace
{

constexpr RwUInt32 kNumMaterials = 4 * rpCROWDNUMMATERIALSETS;

RxPipeline *D3D8CrowdPipeCreate(void)
{
    RWFUNCTION();
    RxPipeline *pipe = RxPipelineCreate();
    if (!pipe)
        return nullptr;
    pipe->pluginId = rwID_CROWDPLUGIN;
    RxNodeDefinition *definition = RxNodeDefinitionGetD3D8AtomicAllInOne();
    RxLockedPipe *lpipe = RxPipelineLock(pipe);
    RxLockedPipe *added =
        lpipe ? RxLockedPipeAddFragment(lpipe, nullptr, definition, static_cast<RxNodeDefinition *>(nullptr))
              : nullptr;
    RWASSERTM(NULL != added, "NULL != instanceNode");
    if (!added || !RxLockedPipeUnlock(lpipe))
    {
        RxPipelineDestroy(pipe);
        return nullptr;
    }
    RxPipelineNode *node = RxPipelineFindNodeByName(pipe, definition->name, nullptr, nullptr);
    RWASSERTM(NULL != node, "NULL != node");
    if (!node)
    {
        RxPipelineDestroy(pipe);
        return nullptr;
    }
    RxD3D8AllInOneSetRenderCallBack(node, _rpCrowdD3D8RenderCallback);
    return pipe;
}

int SortTriangles(const void *a, const void *b)
{
    auto sorted = [](const void *p, RwInt32 out[3]) {
        const auto *t = static_cast<const RwUInt16 *>(p);
        RwInt32 x = t[0], y = t[1], z = t[2];
        if (x > y)
            std::swap(x, y);
        if (y > z)
            std::swap(y, z);
        if (x > y)
            std::swap(x, y);
        out[0] = x;
        out[1] = y;
        out[2] = z;
    };
    RwInt32 ta[3];
    RwInt32 tb[3];
    sorted(a, ta);
    sorted(b, tb);
    for (RwInt32 i = 0; i < 3; i++)
        if (ta[i] != tb[i])
            return ta[i] - tb[i];
    return 0;
}

int InstancedDataMatSort(const void *a, const void *b)
{
    const auto *ea = static_cast<const CrowdInstanceSortEntry *>(a);
    const auto *eb = static_cast<const CrowdInstanceSortEntry *>(b);
    if (ea->row != eb->row)
        return ea->row < eb->row ? -1 : 1;
    const auto va = reinterpret_cast<std::uintptr_t>(ea->mesh->vertexBuffer);
    const auto vb = reinterpret_cast<std::uintptr_t>(eb->mesh->vertexBuffer);
    if (va != vb)
        return va < vb ? -1 : 1;
    if (ea->mesh->baseIndex != eb->mesh->baseIndex)
        return ea->mesh->baseIndex < eb->mesh->baseIndex ? -1 : 1;
    return 0;
}

/* The box of the geometry's vertices carried into world space by the atomic's frame. */
void ComputeWorldBox(RpAtomic *atomic, RpGeometry *geometry, RwBBox *box)
{
    const RwMatrix *ltm = RwFrameGetLTM(RpAtomicGetFrame(atomic));
    if (geometry->numVertices <= 0)
    {
        box->inf = box->sup = ltm->pos;
        return;
    }
    RwBBox local;
    RwBBoxCalculate(&local, geometry->morphTarget[0].verts, geometry->numVertices);
    RwV3d corners[8];
    for (RwInt32 i = 0; i < 8; i++)
        corners[i] = {(i & 1) ? local.sup.x : local.inf.x, (i & 2) ? local.sup.y : local.inf.y,
                      (i & 4) ? local.sup.z : local.inf.z};
    RwV3dTransformPoints(corners, corners, 8, ltm);
    RwBBoxCalculate(box, corners, 8);
}

/* Builds the billboard record; null with nothing left when a piece cannot be had. */
RpCrowd *D3D8StaticBBCreate(RpCrowd *crowd)
{
    RWFUNCTION();
    RpCrowdStaticBB *bb = &crowd->staticBB;
    std::memset(bb, 0, sizeof(*bb));
    bb->numMaterialSets = rpCROWDNUMMATERIALSETS;
    auto fail = [crowd, bb]() -> RpCrowd * {
        _rpCrowdStaticBBDestroy(crowd, bb);
        return nullptr;
    };
    bb->materials = _rpCrowdStaticBBCreateCrowdMaterials(kNumMaterials);
    if (!bb->materials)
        return fail();
    bb->atomic = RpAtomicCreate();
    if (!bb->atomic)
        return fail();
    RpGeometry *geometry = _rpCrowdStaticBBCreateCrowdGeometry(crowd);
    if (!geometry)
        return fail();
    if (!_rpCrowdStaticBBAssignCrowdMaterials(bb->materials, kNumMaterials, geometry) ||
        !RpGeometryUnlock(geometry) || !geometry->mesh)
    {
        RpGeometryDestroy(geometry);
        return fail();
    }
    auto *meshes = reinterpret_cast<RpMesh *>(geometry->mesh + 1);
    for (RwUInt32 m = 0; m < geometry->mesh->numMeshes; m++)
        if (meshes[m].indices)
            std::qsort(meshes[m].indices, meshes[m].numIndices / 3, 3 * sizeof(RwUInt16), SortTriangles);

    RwFrame *frame = RwFrameCreate();
    if (!frame)
    {
        RpGeometryDestroy(geometry);
        return fail();
    }
    RwFrame *baseFrame = RpAtomicGetFrame(crowd->param.base);
    if (baseFrame)
        RwMatrixCopy(RwFrameGetMatrix(frame), RwFrameGetLTM(baseFrame));
    RwFrameUpdateObjects(frame);
    RpAtomicSetFrame(bb->atomic, frame);
    RpAtomicSetGeometry(bb->atomic, geometry, 0);
    RpGeometryDestroy(geometry);

    ComputeWorldBox(bb->atomic, RpAtomicGetGeometry(bb->atomic), &crowd->worldBox);
    RpAtomicSetPipeline(bb->atomic, _rpCrowdGetPipeline());
    return crowd;
}

/* Row of every material slot from the current animation step, and the current atlas on every
 * material. FALSE (reported) when the crowd's state is out of range. */
bool D3D8SetTextures(RpCrowd *crowd)
{
    RWFUNCTION();
    const RpCrowdParam &param = crowd->param;
    RWASSERTRETM(param.anims, "crowd->param.anims", false);
    RWASSERTRETM(crowd->currAnim < param.numAnims, "crowd->currAnim < crowd->param.numAnims", false);
    const RpCrowdAnimation *anim = param.anims[crowd->currAnim];
    RWASSERTRETM(anim, "anim", false);
    RWASSERTRETM(crowd->currTexture < param.numTextures, "crowd->currTexture < crowd->param.numTextures", false);
    RWASSERTM(crowd->currAnimTime >= 0.0f, "crowd->currAnimTime >= 0.0f");
    RWASSERTM(crowd->currAnimTime <= anim->duration, "crowd->currAnimTime <= anim->duration");
    RpCrowdStaticBB &bb = crowd->staticBB;
    RwTexture *atlas = param.textures[crowd->currTexture];
    for (RwUInt32 i = 0; i < bb.numMaterialSets; i++)
    {
        const RwUInt32 e = _rpCrowdSetStep(anim, crowd->currAnimTime, i, bb.numMaterialSets);
        for (RwUInt32 j = 0; j < 4; j++)
        {
            _rpCrowdD3D8.sort[4 * i + j].row = anim->steps[e][j];
            RpMaterialSetTexture(bb.materials[4 * i + j], atlas);
        }
    }
    return true;
}

void SetRowMatrix(RwUInt32 row, RwUInt32 numRows)
{
    D3DMATRIX matrix = {};
    matrix._11 = matrix._33 = matrix._44 = 1.0f;
    const RwReal inv = 1.0f / static_cast<RwReal>(numRows);
    matrix._22 = inv;
    matrix._32 = static_cast<RwReal>(row) * inv;
    RwD3D8SetTransform(D3DTS_TEXTURE0, &matrix);
}

} // namespace

rpCrowdFrustumResult _rpCrowdFrustumTestBBox(const RwCamera *camera, const RwBBox *box)
{
    rpCrowdFrustumResult result = rpCROWDINSIDE;
    for (const RwFrustumPlane &p : camera->frustumPlanes)
    {
        const RwV3d &n = p.plane.normal;
        const RwV3d far = {p.closestX ? box->sup.x : box->inf.x, p.closestY ? box->sup.y : box->inf.y,
                           p.closestZ ? box->sup.z : box->inf.z};
        const RwV3d near = {p.closestX ? box->inf.x : box->sup.x, p.closestY ? box->inf.y : box->sup.y,
                            p.closestZ ? box->inf.z : box->sup.z};
        if (n.x * far.x + n.y * far.y + n.z * far.z <= p.plane.distance)
            continue;
        if (n.x * near.x + n.y * near.y + n.z * near.z < p.plane.distance)
            result = rpCROWDCROSSING;
        else
            return rpCROWDOUTSIDE;
    }
    return result;
}

void _rpCrowdD3D8RenderCallback(RwResEntry *repEntry, void *, RwUInt8, RwUInt32)
{
    RWFUNCTION();
    RWASSERTRET(repEntry);
    const RwCamera *cam = RwCameraGetCurrentCamera();
    RWASSERTRETM(cam, "cam");
    RpCrowd *crowd = _rpCrowdD3D8.current;
    RWASSERTRETM(crowd, "crowd");
    const rpCrowdFrustumResult inside = _rpCrowdFrustumTestBBox(cam, &crowd->worldBox);
    if (inside == rpCROWDOUTSIDE)
        return;
    auto *header = reinterpret_cast<D3D8InstanceHeader *>(repEntry + 1);
    if (header->numMeshes == 0)
        return;
    const D3D8MeshInstance *meshes = D3D8InstanceHeaderGetMeshes(header);
    RwD3D8SetRenderState(D3DRS_CLIPPING, inside == rpCROWDCROSSING ? TRUE : FALSE);

    RwUInt32 blendSaved = 0;
    RwUInt32 alphaRefSaved = 0;
    RwD3D8GetRenderState(D3DRS_ALPHABLENDENABLE, &blendSaved);
    RwD3D8GetRenderState(D3DRS_ALPHAREF, &alphaRefSaved);
    RwD3D8SetRenderState(D3DRS_ALPHAREF, 128);
    RwD3D8SetPixelShader(0);
    RwD3D8SetVertexShader(meshes[0].vertexShader);

    const RwUInt32 n = header->numMeshes < kNumMaterials ? header->numMeshes : kNumMaterials;
    CrowdInstanceSortEntry *sort = _rpCrowdD3D8.sort;
    for (RwUInt32 k = 0; k < n; k++)
        sort[k].mesh = &meshes[k];
    std::qsort(sort, n, sizeof(CrowdInstanceSortEntry), InstancedDataMatSort);
    RwD3D8SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);

    bool blending = true;
    const void *stream = nullptr;
    for (RwUInt32 k = 0; k < n; k++)
    {
        const D3D8MeshInstance *mesh = sort[k].mesh;
        if (k == 0)
        {
            RwD3D8SetTexture(mesh->material ? mesh->material->texture : nullptr, 0);
            RwD3D8SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            blending = false;
        }
        if (mesh->hasVertexAlpha && !blending)
        {
            RwD3D8SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            _rwD3D8RenderStateVertexAlphaEnable(TRUE);
            _rwD3D8RenderStateSrcBlend(rwBLENDSRCALPHA);
            _rwD3D8RenderStateDestBlend(rwBLENDINVSRCALPHA);
            blending = true;
        }
        else if (!mesh->hasVertexAlpha && blending)
        {
            RwD3D8SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            _rwD3D8RenderStateVertexAlphaEnable(FALSE);
            blending = false;
        }
        if (k == 0 || sort[k].row != sort[k - 1].row)
            SetRowMatrix(sort[k].row, _rpCrowdD3D8.numRows);
        if (mesh->vertexBuffer != stream)
        {
            RwD3D8SetStreamSource(0, mesh->vertexBuffer, static_cast<RwUInt32>(mesh->stride));
            stream = mesh->vertexBuffer;
        }
        if (mesh->numIndices == 0 || !mesh->indexBuffer)
            continue;
        RwD3D8SetIndices(mesh->indexBuffer, mesh->baseIndex);
        RwD3D8DrawIndexedPrimitive(mesh->primitiveType, 0, static_cast<RwUInt32>(mesh->numVertices), 0,
                                   static_cast<RwUInt32>(mesh->numIndices));
    }

    RwD3D8SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    RwD3D8SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    _rwD3D8RenderStateVertexAlphaEnable(TRUE);
    RwD3D8SetRenderState(D3DRS_ALPHAREF, alphaRefSaved);
    (void)blendSaved;
}

RwBool _rpCrowdDeviceOpen(void)
{
    RWFUNCTION();
    RxPipeline *pipe = D3D8CrowdPipeCreate();
    _rpCrowdSetPipeline(pipe);
    return pipe != nullptr;
}

RwBool _rpCrowdDeviceClose(void)
{
    RWFUNCTION();
    RxPipeline *pipe = _rpCrowdGetPipeline();
    if (pipe)
        RxPipelineDestroy(pipe);
    _rpCrowdSetPipeline(nullptr);
    _rpCrowdD3D8.current = nullptr;
    return TRUE;
}

RpCrowd *_rpCrowdDeviceInitCrowd(RpCrowd *crowd)
{
    RWFUNCTION();
    RWASSERTRET(crowd, nullptr);
    /* Without the crowd pipeline the billboards would be drawn as plain atlases: refuse. */
    RWASSERTRETM(_rpCrowdGetPipeline(), "staticBB->atomic->pipeline", nullptr);
    return D3D8StaticBBCreate(crowd);
}

RwBool _rpCrowdDeviceDeInitCrowd(RpCrowd *crowd)
{
    RWFUNCTION();
    RWASSERTRET(crowd, FALSE);
    if (_rpCrowdD3D8.current == crowd)
        _rpCrowdD3D8.current = nullptr;
    return _rpCrowdStaticBBDestroy(crowd, &crowd->staticBB);
}

RpCrowd *_rpCrowdDeviceRenderCrowd(RpCrowd *crowd)
{
    RWFUNCTION();
    RWASSERTRET(crowd && crowd->staticBB.atomic, nullptr);
    if (!D3D8SetTextures(crowd))
        return nullptr;
    _rpCrowdD3D8.current = crowd;
    _rpCrowdD3D8.numRows = crowd->param.numTexRows;
    RpAtomicRender(crowd->staticBB.atomic);
    _rpCrowdD3D8.current = nullptr;
    return crowd;
}
