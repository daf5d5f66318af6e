/* Skinning matrices: one slot per bone in the module's 256-slot cache, each
 * taking a bind-pose vertex to its animated place in the atomic's own space
 * (the device applies the atomic's world matrix).
 *
 * Slot i is the skin's inverse bind matrix of bone i, then the bone's pose
 * (node i's matrix, or its frame's world matrix for a hierarchy without a
 * matrix array), then the inverse of the atomic's world matrix unless the
 * hierarchy's matrices are already in local space. The SSE route keeps the
 * slots as matrices with every fourth word zero; the generic route keeps
 * them transposed, three rows of (right_k, up_k, at_k, pos_k).
 *
 * Only min(nodes, bones, 256) slots come from the hierarchy: a hierarchy with
 * more nodes than the skin has bones would otherwise read past the inverse
 * matrices, and one with more than 256 past the cache. Slots from there up to
 * the bone count are the identity. The cache is refilled only when another
 * hierarchy or another render frame asks for it, so the atomics of one
 * character share one preparation per frame. */
#include "skinpriv.h"

#include <algorithm>
#include <cstring>

namespace
{

typedef void (*LastStep)(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b);

void MultiplyPlain(RwMatrix *dst, const RwMatrix *a, const RwMatrix *b)
{
    RwMatrixMultiply(dst, a, b);
}

RwReal *Words(RwMatrix *matrix)
{
    return &matrix->right.x;
}

/* Zeroes the fourth word of every row (flags and pads), as four-float rows need. */
void ClearFourthWords(RwMatrix *matrix)
{
    matrix->flags = 0;
    matrix->pad1 = 0;
    matrix->pad2 = 0;
    matrix->pad3 = 0;
}

void IdentitySlot(RwMatrix *slot, bool transposed)
{
    std::memset(slot, 0, sizeof(*slot));
    RwReal *w = Words(slot);
    if (transposed)
    {
        w[0] = 1.0f;
        w[5] = 1.0f;
        w[10] = 1.0f;
    }
    else
    {
        slot->right.x = 1.0f;
        slot->up.y = 1.0f;
        slot->at.z = 1.0f;
    }
}

bool CacheValid(const RpHAnimHierarchy *hierarchy)
{
    return hierarchy == _rpSkinGlobals.lastHierarchy && RWSRCGLOBAL(renderFrame) == _rpSkinGlobals.lastRenderFrame;
}

void RecordCache(const RpHAnimHierarchy *hierarchy)
{
    _rpSkinGlobals.lastHierarchy = hierarchy;
    _rpSkinGlobals.lastRenderFrame = RWSRCGLOBAL(renderFrame);
}

/* Slots filled from the hierarchy; the rest up to the bone count are the identity. */
RwInt32 FilledSlots(const RpSkin *skin, const RpHAnimHierarchy *hierarchy)
{
    return std::min({hierarchy->numNodes, skin->numBones, static_cast<RwInt32>(rpSKINMAXNUMBEROFMATRICES)});
}

/* Fills the cache; the last product of every slot goes through last. Null after a report. */
RwMatrix *FillSlots(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy, LastStep last, bool transposed)
{
    RWFUNCTION();
    RWASSERTRET(atomic, nullptr);
    RWASSERTRET(NULL != skin, nullptr);
    const RwMatrix *skinToBone = skin->boneData.invBoneToSkinMat;
    RWASSERTRET(NULL != skinToBone, nullptr);
    RwMatrix *cache = _rpSkinGlobals.matrixCache.matrices;
    RWASSERTRET(cache, nullptr);
    if (!hierarchy)
        return nullptr;
    const bool framesOnly = (hierarchy->flags & rpHANIMHIERARCHYNOMATRICES) != 0;
    const bool localSpace = (hierarchy->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) != 0;
    RWASSERTRET(framesOnly || hierarchy->pMatrixArray, nullptr);

    RwMatrix invLTM;
    RwMatrixSetIdentity(&invLTM);
    RwFrame *atomicFrame = RpAtomicGetFrame(atomic);
    if (atomicFrame && (framesOnly || !localSpace))
        RwMatrixInvert(&invLTM, RwFrameGetLTM(atomicFrame));

    RwMatrix identity;
    RwMatrixSetIdentity(&identity);
    const RwInt32 filled = FilledSlots(skin, hierarchy);
    for (RwInt32 i = 0; i < filled; i++)
    {
        RwMatrix tmp;
        if (framesOnly)
        {
            RwFrame *frame = hierarchy->pNodeInfo[i].pFrame;
            /* A node without a frame stands still: its world matrix is the identity. */
            const RwMatrix *ltm = frame ? RwFrameGetLTM(frame) : &identity;
            RwMatrixMultiply(&tmp, &skinToBone[i], ltm);
            last(&cache[i], &tmp, &invLTM);
        }
        else if (!localSpace)
        {
            RwMatrixMultiply(&tmp, &skinToBone[i], &hierarchy->pMatrixArray[i]);
            last(&cache[i], &tmp, &invLTM);
        }
        else
        {
            last(&cache[i], &skinToBone[i], &hierarchy->pMatrixArray[i]);
        }
    }
    const RwInt32 slots = std::min(skin->numBones, static_cast<RwInt32>(rpSKINMAXNUMBEROFMATRICES));
    for (RwInt32 i = filled; i < slots; i++)
        IdentitySlot(&cache[i], transposed);
    return cache;
}

} // namespace

RwMatrix *_rpSkinPrepareAtomicMatrix(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy)
{
    RWFUNCTION();
    return FillSlots(atomic, skin, hierarchy, MultiplyPlain, false);
}

RwMatrix *_rwD3D8SkinPrepareMatrix(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy)
{
    RWFUNCTION();
    if (hierarchy && CacheValid(hierarchy))
        return _rpSkinGlobals.matrixCache.matrices;
    RwMatrix *cache = _rpSkinPrepareAtomicMatrix(atomic, skin, hierarchy);
    if (!cache)
        return nullptr;
    const RwInt32 filled = FilledSlots(skin, hierarchy);
    for (RwInt32 i = 0; i < filled; i++)
        ClearFourthWords(&cache[i]);
    RecordCache(hierarchy);
    return cache;
}

RwMatrix *_rwD3D8SkinPrepareMatrixTransposed(RpAtomic *atomic, RpSkin *skin, RpHAnimHierarchy *hierarchy)
{
    RWFUNCTION();
    if (hierarchy && CacheValid(hierarchy))
        return _rpSkinGlobals.matrixCache.matrices;
    RwMatrix *cache = FillSlots(atomic, skin, hierarchy, _rwD3D8MatrixMultiplyTranspose, true);
    if (cache)
        RecordCache(hierarchy);
    return cache;
}

void _rwD3D8MatrixMultiplyTranspose(RwMatrix *dstMat, const RwMatrix *matA, const RwMatrix *matB)
{
    RWFUNCTION();
    RWASSERTRET(dstMat);
    RWASSERTRET(matA);
    RWASSERTRET(matB);
    RwMatrix product;
    RwMatrixMultiply(&product, matA, matB);
    _rwD3D8MatrixCopyTranspose(dstMat, &product);
}

void _rwD3D8MatrixCopyTranspose(RwMatrix *dstMat, const RwMatrix *mat)
{
    RWFUNCTION();
    RWASSERTRET(dstMat);
    RWASSERTRET(mat);
    const RwV3d *rows[4] = {&mat->right, &mat->up, &mat->at, &mat->pos};
    RwReal *w = Words(dstMat);
    for (RwInt32 j = 0; j < 4; j++)
    {
        w[0 + j] = rows[j]->x;
        w[4 + j] = rows[j]->y;
        w[8 + j] = rows[j]->z;
    }
}

void _rpSkinSetRoute(rpSkinRoute route)
{
    RWFUNCTION();
    if (route != _rpSkinGlobals.route)
        _rpSkinGlobals.lastHierarchy = nullptr;
    _rpSkinGlobals.route = route;
}

rpSkinRoute _rpSkinGetRoute(void)
{
    return static_cast<rpSkinRoute>(_rpSkinGlobals.route);
}
