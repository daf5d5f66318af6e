/* The crowd on Direct3D 8: the crowd pipeline (the atomic all-in-one node with
 * the crowd's render callback), the static billboard atomic with its world
 * box, the choice of atlas row per material from the animation, and the
 * render callback drawing the material meshes sorted by row.
 *
 * One atlas texture serves every row: a texture matrix scales v by 1 / rows
 * and moves it down to the row, set once per distinct row since the meshes
 * are drawn in row order. The world box is computed once; the crowd is
 * skipped when the box is outside the camera and drawn without device
 * clipping when it is wholly inside.
 *
 * Meshes next to each other in that order that show the same row from the
 * same vertex buffer, alike in vertex alpha, are drawn by one call: their
 * indices, copied once from their own index buffers, are laid one after the
 * other in an index buffer of the crowd's, written again only when the
 * grouping changes. The same triangles are drawn in the same order, so the
 * picture is the same; a draw costs the driver far more than its few
 * triangles, and a crowd of 64 meshes shows at most five rows at a time. */
#include "crowdpriv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <cstring>

#include "d3d8devcalls.h"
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

} // namespace

/* The crowd's merged draws: each mesh's indices as its index buffer holds them, the index
 * buffer the merged lists go into, and what it holds now. The copies live no longer than the
 * instance they were read from: its destroy notification drops them first (an instance made
 * again, perhaps at the same address, is read again). */
struct rpCrowdD3D8Draws
{
    RwResEntry *entry;         /* the instance the copies were read from */
    RwResEntryDestroyNotify instanceGone; /* the instance's own notification, called after */
    RpCrowd *crowd;            /* whose draws these are */
    rpCrowdD3D8Draws *next;    /* in the list of every crowd's draws */
    RwUInt32 numMeshes;
    RwUInt32 numIndices;       /* of all meshes */
    void *indexBuffer;         /* numIndices, managed; null: the meshes are drawn one by one */
    RwUInt16 *meshIndices;     /* every mesh's, one after the other */
    RwUInt32 *meshStart;       /* where each mesh's begin in meshIndices */
    RwUInt16 *lists;           /* the merged lists of this frame */
    RwUInt16 *written;         /* what indexBuffer holds */
    bool filled;               /* written is valid */
};

namespace
{

/* Every crowd's merged draws, to find those of an instance that goes. */
rpCrowdD3D8Draws *s_AllDraws = nullptr;

void CrowdInstanceGone(RwResEntry *entry);

/* Frees the draws and hands their instance its own notification back. */
void DestroyMergedDraws(rpCrowdD3D8Draws *draws)
{
    if (!draws)
        return;
    for (rpCrowdD3D8Draws **at = &s_AllDraws; *at; at = &(*at)->next)
        if (*at == draws)
        {
            *at = draws->next;
            break;
        }
    if (draws->entry && draws->entry->destroyNotify == CrowdInstanceGone)
        draws->entry->destroyNotify = draws->instanceGone;
    if (draws->indexBuffer)
        IDirect3DIndexBuffer8_Release(static_cast<IDirect3DIndexBuffer8 *>(draws->indexBuffer));
    RwFree(draws->meshIndices);
    RwFree(draws->meshStart);
    RwFree(draws->lists);
    RwFree(draws->written);
    RwFree(draws);
}

/* The instance's destroy notification while merged draws were read from it: the crowd's copies
 * go first, then the instance's own notification runs. */
void CrowdInstanceGone(RwResEntry *entry)
{
    rpCrowdD3D8Draws *draws = s_AllDraws;
    while (draws && draws->entry != entry)
        draws = draws->next;
    if (!draws)
        return;
    const RwResEntryDestroyNotify notify = draws->instanceGone;
    if (draws->crowd && draws->crowd->draws == draws)
        draws->crowd->draws = nullptr;
    DestroyMergedDraws(draws);
    if (notify)
        notify(entry);
}

/* The merged draws' copies of this instance's meshes; null (the meshes are then drawn one by
 * one) when a mesh is not an indexed triangle list or a piece cannot be had. */
rpCrowdD3D8Draws *MergedDrawsFor(RpCrowd *crowd, RwResEntry *entry, const D3D8MeshInstance *meshes,
                                 RwUInt32 n)
{
    rpCrowdD3D8Draws *draws = crowd->draws;
    if (draws && draws->entry == entry && draws->numMeshes == n)
        return draws->indexBuffer ? draws : nullptr;
    DestroyMergedDraws(draws);
    crowd->draws = draws = static_cast<rpCrowdD3D8Draws *>(RwMalloc(sizeof(rpCrowdD3D8Draws)));
    if (!draws)
        return nullptr;
    std::memset(draws, 0, sizeof(*draws));
    draws->entry = entry;
    draws->instanceGone = entry->destroyNotify;
    entry->destroyNotify = CrowdInstanceGone;
    draws->crowd = crowd;
    draws->next = s_AllDraws;
    s_AllDraws = draws;
    draws->numMeshes = n;
    RwUInt32 total = 0;
    for (RwUInt32 k = 0; k < n; k++)
    {
        /* Only indexed triangle lists can be laid one after another. */
        if (meshes[k].primitiveType != D3DPT_TRIANGLELIST || !meshes[k].indexBuffer || meshes[k].numIndices < 0 ||
            meshes[k].numVertices < 0)
            return nullptr;
        total += static_cast<RwUInt32>(meshes[k].numIndices);
    }
    if (total == 0 || total > 0x7FFFFFFF / sizeof(RwUInt16))
        return nullptr;
    draws->meshIndices = static_cast<RwUInt16 *>(RwMalloc(total * sizeof(RwUInt16)));
    draws->lists = static_cast<RwUInt16 *>(RwMalloc(total * sizeof(RwUInt16)));
    draws->written = static_cast<RwUInt16 *>(RwMalloc(total * sizeof(RwUInt16)));
    draws->meshStart = static_cast<RwUInt32 *>(RwMalloc(n * sizeof(RwUInt32)));
    if (!draws->meshIndices || !draws->lists || !draws->written || !draws->meshStart)
        return nullptr;
    RwUInt32 at = 0;
    for (RwUInt32 k = 0; k < n; k++)
    {
        draws->meshStart[k] = at;
        const auto count = static_cast<RwUInt32>(meshes[k].numIndices);
        auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(meshes[k].indexBuffer);
        BYTE *data = nullptr;
        if (count > 0)
        {
            if (FAILED(IDirect3DIndexBuffer8_Lock(buffer, 0, count * sizeof(RwUInt16), &data, D3DLOCK_READONLY)))
                return nullptr;
            std::memcpy(draws->meshIndices + at, data, count * sizeof(RwUInt16));
            IDirect3DIndexBuffer8_Unlock(buffer);
        }
        at += count;
    }
    void *indexBuffer = nullptr;
    if (!RwD3D8IndexBufferCreate(total, &indexBuffer))
        return nullptr;
    draws->indexBuffer = indexBuffer;
    draws->numIndices = total;
    return draws;
}

/* Whether the sorted entry k joins the run that starts at entry first: the same row, vertex
 * buffer and vertex alpha, and every vertex of the run within 16 bits of the run's first. */
bool JoinsRun(const CrowdInstanceSortEntry *sort, RwUInt32 first, RwUInt32 k, RwUInt32 lowBase)
{
    const D3D8MeshInstance *a = sort[first].mesh, *b = sort[k].mesh;
    if (sort[k].row != sort[first].row || a->vertexBuffer != b->vertexBuffer || a->hasVertexAlpha != b->hasVertexAlpha)
        return false;
    if (b->baseIndex < lowBase)
        return false;
    return static_cast<RwUInt64>(b->baseIndex - lowBase) + static_cast<RwUInt64>(b->numVertices) <= 0x10000;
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

    /* The runs of meshes drawn together: each its first sorted entry, its vertices (from runBase
     * to runEnd in the vertex buffer) and its indices in the merged buffer. */
    rpCrowdD3D8Draws *merged = MergedDrawsFor(crowd, repEntry, meshes, n);
    RwUInt32 runFirst[kNumMaterials], runBase[kNumMaterials], runEnd[kNumMaterials];
    RwUInt32 runStart[kNumMaterials], runCount[kNumMaterials];
    RwUInt32 numRuns = 0;
    if (merged)
    {
        RwUInt32 at = 0;
        for (RwUInt32 k = 0; k < n; k++)
        {
            const D3D8MeshInstance *mesh = sort[k].mesh;
            RwUInt32 lowBase = numRuns > 0 ? runBase[numRuns - 1] : 0;
            if (numRuns == 0 || !JoinsRun(sort, runFirst[numRuns - 1], k, lowBase))
            {
                runFirst[numRuns] = k;
                runBase[numRuns] = lowBase = mesh->baseIndex;
                runEnd[numRuns] = mesh->baseIndex;
                runStart[numRuns] = at;
                runCount[numRuns] = 0;
                numRuns++;
            }
            const RwUInt32 r = numRuns - 1;
            const RwUInt32 end = mesh->baseIndex + static_cast<RwUInt32>(mesh->numVertices);
            runEnd[r] = end > runEnd[r] ? end : runEnd[r];
            const auto shift = static_cast<RwUInt16>(mesh->baseIndex - lowBase);
            const RwUInt16 *from = merged->meshIndices + merged->meshStart[mesh - meshes];
            for (RwInt32 i = 0; i < mesh->numIndices; i++)
                merged->lists[at + static_cast<RwUInt32>(i)] = static_cast<RwUInt16>(from[i] + shift);
            at += static_cast<RwUInt32>(mesh->numIndices);
            runCount[r] += static_cast<RwUInt32>(mesh->numIndices);
        }
        const size_t bytes = merged->numIndices * sizeof(RwUInt16);
        if (!merged->filled || std::memcmp(merged->lists, merged->written, bytes) != 0)
        {
            auto *buffer = static_cast<IDirect3DIndexBuffer8 *>(merged->indexBuffer);
            BYTE *data = nullptr;
            merged->filled = SUCCEEDED(IDirect3DIndexBuffer8_Lock(buffer, 0, static_cast<UINT>(bytes), &data, 0));
            if (merged->filled)
            {
                std::memcpy(data, merged->lists, bytes);
                std::memcpy(merged->written, merged->lists, bytes);
                IDirect3DIndexBuffer8_Unlock(buffer);
            }
        }
        if (!merged->filled)
            merged = nullptr;
    }
    if (!merged)
    {
        /* Mesh by mesh. */
        for (RwUInt32 k = 0; k < n; k++)
            runFirst[k] = k;
        numRuns = n;
    }

    bool blending = true;
    const void *stream = nullptr;
    for (RwUInt32 r = 0; r < numRuns; r++)
    {
        const RwUInt32 k = runFirst[r];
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
        if (merged)
        {
            if (runCount[r] == 0)
                continue;
            RwD3D8SetIndices(merged->indexBuffer, runBase[r]);
            RwD3D8DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, runEnd[r] - runBase[r], runStart[r], runCount[r]);
            continue;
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
    DestroyMergedDraws(crowd->draws);
    crowd->draws = nullptr;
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
