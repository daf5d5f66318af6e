/* The skin plug-in as an engine module and as geometry and atomic extensions:
 * registration, open and close, skin records, the weight sort, and the
 * choice of pipeline for skinned atomics.
 *
 * The first open makes the pipelines for the skin types whose plug-ins are
 * attached, the free list of skin records and the 256-slot matrix cache; any
 * of them failing fails the open with nothing left behind. A skin's arrays
 * live in one zeroed block: the used-bone list, then the inverse matrices
 * from the next 16-byte boundary, then the indices and the weights. A skin
 * belongs to the one geometry it is set on: copying a geometry does not copy
 * it, and destroying either the skin or its geometry leaves no pointer
 * behind. */
#include "skinpriv.h"

#include <algorithm>
#include <cstring>

// Zero start matters: numInstances at 0 makes the next open run OpenModule, and a null freeList
// means no skin can be created or destroyed.
rpSkinGlobals _rpSkinGlobals = {};

namespace
{

// Read only by OpenModule, so RpSkinSetFreeListSizes has to run before the first open to affect
// it. The defaults preallocate one block of 20 records.
RwInt32 g_FreeListEntries = 20;
RwInt32 g_FreeListBlocks = 1;

// The most bytes AlignUp16 can skip, so a block that will be aligned inside is allocated this much
// larger.
constexpr size_t kAlignSlack = 15;
// The bits of 1.0f. Non-negative floats order the same way as their bits read as integers: 0.5f is
// 0x3F000000, which is below this.
constexpr RwUInt32 kWeightOne = 0x3F800000u;

// Adds 15 and clears the low four bits: an address ending in 0x12 becomes 0x20, and one ending in
// 0x20 stays. The result may not be the start of the allocation, so the original pointer must be
// kept for RwFree.
RwUInt8 *AlignUp16(void *p)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<RwUInt8 *>((address + 15u) & ~static_cast<uintptr_t>(15u));
}

// Copies the bits with memcpy because reading a float through an integer pointer breaks the
// aliasing rules. The result is signed, so a weight with its sign bit set compares below every
// non-negative one.
RwInt32 WeightBits(RwReal weight)
{
    RwInt32 bits;
    std::memcpy(&bits, &weight, sizeof(bits));
    return bits;
}

/* ---- Module ---- */

RwBool MatfxPluginIsAttached(void)
{
    RWFUNCTION();
    return RwEngineGetPluginOffset(rwID_MATFXPLUGIN) >= 0;
}

RwBool ToonPluginIsAttached(void)
{
    RWFUNCTION();
    return RwEngineGetPluginOffset(rwID_TOONPLUGIN) >= 0;
}

/* Frees a skin's blocks and record; a geometry it is set on is left without it. */
void ReleaseSkin(RpSkin *skin)
{
    // The slot is cleared only while it still holds this skin, so a skin set there later is not
    // dropped by mistake.
    if (skin->geometry && *RPSKINGEOMETRYGETDATA(skin->geometry) == skin)
        *RPSKINGEOMETRYGETDATA(skin->geometry) = nullptr;
    _rpSkinSplitDataDestroy(skin);
    if (skin->dataBlock)
        RwFree(skin->dataBlock);
    // The link is a member of the record, so it must leave the live list before the record returns
    // to the free list. Otherwise the list would run through reused memory.
    rwLinkListRemoveLLLink(&skin->inModuleLink);
    RwFreeListFree(_rpSkinGlobals.freeList, skin);
}

// Undoes OpenModule from whatever point it reached, so it serves both a failed open and the last
// close. Each resource is tested before it is freed, and the globals are reset so that a later
// open starts clean.
void ReleaseModule(void)
{
    // The live list is initialised just before the free list is created, so a null free list also
    // means there is no list to walk. That is the case when the pipelines fail on the first open.
    if (_rpSkinGlobals.freeList)
    {
        // ReleaseSkin unlinks the head each time, which is what ends this loop. It also clears the
        // owning geometry's slot, so a geometry destroyed after the close finds no skin to free.
        while (!rwLinkListEmpty(&_rpSkinGlobals.liveSkins))
            ReleaseSkin(rwLLLinkGetData(rwLinkListGetFirstLLLink(&_rpSkinGlobals.liveSkins), RpSkin, inModuleLink));
    }
    if (_rpSkinGlobals.matrixCache.unaligned)
        RwFree(_rpSkinGlobals.matrixCache.unaligned);
    // After this _rpSkinGetAlignedMatrixCache returns null rather than a pointer into freed
    // memory.
    _rpSkinGlobals.matrixCache = {};
    // The free list goes after the skins, because ReleaseSkin hands their records back to it.
    if (_rpSkinGlobals.freeList)
        RwFreeListDestroy(_rpSkinGlobals.freeList);
    _rpSkinGlobals.freeList = nullptr;
    // On the last close this follows the call already made in _rpSkinClose, so the function must
    // accept being called twice in a row.
    _rpSkinPipelinesDestroy();
}

// Builds the module in the order pipelines, skin list, free list, matrix cache. Each failure calls
// ReleaseModule before returning FALSE, so _rpSkinOpen can be tried again from the start.
RwBool OpenModule(void)
{
    RWFUNCTION();
    _rpSkinGlobals.lastHierarchy = nullptr;
    _rpSkinGlobals.lastRenderFrame = 0;
    _rpSkinGlobals.route = _rpSkinDefaultRoute();
    // One bit per skin type, at position type - 1: generic is 1, material effects 2, toon 4. With
    // both optional plug-ins attached the mask is 7, with toon alone it is 5.
    RwUInt32 types = 1;
    if (MatfxPluginIsAttached())
        types |= 2;
    if (ToonPluginIsAttached())
        types |= 4;
    _rpSkinGlobals.pipelineTypes = types;
    const RwBool success = _rpSkinPipelinesCreate(types);
    RWASSERT(FALSE != success);
    if (!success)
    {
        ReleaseModule();
        return FALSE;
    }

    // Must come before the free list is created, since ReleaseModule takes a non-null free list as
    // proof that this list can be walked.
    rwLinkListInitialize(&_rpSkinGlobals.liveSkins);
    _rpSkinGlobals.freeList = RwFreeListCreateAndPreallocateSpace(static_cast<RwInt32>(sizeof(RpSkin)),
                                                                  g_FreeListEntries, 4, g_FreeListBlocks, nullptr);
    RWASSERTM(_rpSkinGlobals.freeList, "NULL != _rpSkinGlobals.freeList");
    if (!_rpSkinGlobals.freeList)
    {
        ReleaseModule();
        return FALSE;
    }

    // With 64-byte matrices this is 64 x 256 + 15 = 16399 bytes, enough for 256 whole slots
    // wherever the aligned start falls.
    const size_t cacheBytes = sizeof(RwMatrix) * rpSKINMAXNUMBEROFMATRICES + kAlignSlack;
    _rpSkinGlobals.matrixCache.unaligned = RwMalloc(cacheBytes);
    RWASSERTM(_rpSkinGlobals.matrixCache.unaligned, "NULL != _rpSkinGlobals.matrixCache.unaligned");
    if (!_rpSkinGlobals.matrixCache.unaligned)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(cacheBytes));
        ReleaseModule();
        return FALSE;
    }
    std::memset(_rpSkinGlobals.matrixCache.unaligned, 0, cacheBytes);
    // The SSE blend reads matrix rows with _mm_load_ps, which needs 16-byte alignment. The
    // unaligned pointer stays in the globals for RwFree.
    _rpSkinGlobals.matrixCache.matrices =
        reinterpret_cast<RwMatrix *>(AlignUp16(_rpSkinGlobals.matrixCache.unaligned));
    return TRUE;
}

} // namespace

// Only the first instance builds the module; later ones just raise the count. The count rises
// after success, so a failed open leaves it at 0, and null tells the engine that the open failed.
void *_rpSkinOpen(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    if (_rpSkinGlobals.module.numInstances == 0 && !OpenModule())
        return nullptr;
    _rpSkinGlobals.module.numInstances++;
    return instance;
}

// Mirrors _rpSkinOpen: the module is torn down only when the count falls to 0. With two instances
// open, the first close changes nothing but the count.
void *_rpSkinClose(void *instance, RwInt32, RwInt32)
{
    RWFUNCTION();
    RWASSERTRET(0 < _rpSkinGlobals.module.numInstances, instance);
    if (--_rpSkinGlobals.module.numInstances == 0)
    {
        // Called here as well as in ReleaseModule so that its result can be checked; ReleaseModule
        // ignores it.
        const RwBool success = _rpSkinPipelinesDestroy();
        RWASSERT(FALSE != success);
        ReleaseModule();
        _rpSkinGlobals.lastHierarchy = nullptr;
    }
    return instance;
}

namespace
{

/* ---- Extensions ---- */

void *SkinGeometryConstructor(void *object, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RpSkin *, object, offset) = nullptr;
    // The slot must start as null because RpSkinGeometrySetSkin reads it before writing and would
    // take leftover bytes for a skin to detach.
    return object;
}

// Destroys the skin along with its owner. After the last close the slot is already null, since
// ReleaseModule released every live skin, so the branch is skipped and RpSkinDestroy is not called
// without a free list.
void *SkinGeometryDestructor(void *object, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    auto *geometry = static_cast<RpGeometry *>(object);
    if (*RWPLUGINOFFSET(RpSkin *, object, offset))
    {
        _rpSkinDeinitialize(geometry);
        RpSkinDestroy(*RWPLUGINOFFSET(RpSkin *, object, offset));
    }
    // RpSkinDestroy has cleared the slot through the skin's back pointer. A value left here would
    // mean that the skin and the geometry disagreed about who owns it.
    RWASSERT(NULL == *RPSKINGEOMETRYGETDATA(object));
    *RWPLUGINOFFSET(RpSkin *, object, offset) = nullptr;
    return object;
}

// Writes null instead of the source pointer. With one skin in two slots, the first geometry
// destroyed would free it and the other would keep a dangling pointer.
void *SkinGeometryCopy(void *dstObject, const void *, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    /* Skins are not shared: the copy has none. */
    RWASSERT(0);
    *RWPLUGINOFFSET(RpSkin *, dstObject, offset) = nullptr;
    return dstObject;
}

void *SkinAtomicConstructor(void *object, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RpHAnimHierarchy *, object, offset) = nullptr;
    return object;
}

// Only the link is dropped. The atomic does not own the hierarchy, so nothing is freed.
void *SkinAtomicDestructor(void *object, RwInt32 offset, RwInt32)
{
    *RWPLUGINOFFSET(RpHAnimHierarchy *, object, offset) = nullptr;
    return object;
}

// Unlike a skin, the hierarchy link is copied: both atomics then point to the same hierarchy,
// which is fine because neither frees it.
void *SkinAtomicCopy(void *dstObject, const void *srcObject, RwInt32 offset, RwInt32)
{
    RWFUNCTION();
    RpHAnimHierarchy *const *srcAtomicData = RPSKINOFFSETCONST(RpHAnimHierarchy *, srcObject, offset);
    RpHAnimHierarchy **dstAtomicData = RWPLUGINOFFSET(RpHAnimHierarchy *, dstObject, offset);
    RWASSERT(NULL != srcAtomicData);
    RWASSERT(NULL != dstAtomicData);
    *dstAtomicData = *srcAtomicData;
    return dstObject;
}

/* ---- Atomic types ---- */

RpAtomic *SkinAtomicAttachBestPipeForAttachedPlugins(RpAtomic *atomic, RwInt32 type)
{
    RWFUNCTION();
    // OpenModule asks for pipelines only for attached plug-ins, so a type whose plug-in is missing
    // has none to attach. Such a request becomes generic with a message instead of failing.
    if (type == rpSKINTYPEMATFX && !MatfxPluginIsAttached())
    {
        RWMESSAGE("Attempting to load a SKINMATFX object without the RpMatFX plugin attached. "
                  "Object demoted to SKINGENERIC.");
        type = rpSKINTYPEGENERIC;
    }
    else if (type == rpSKINTYPETOON && !ToonPluginIsAttached())
    {
        RWMESSAGE("Attempting to load a SKINTOON object without the RpToon plugin attached. "
                  "Object demoted to SKINGENERIC.");
        type = rpSKINTYPEGENERIC;
    }
    return _rpSkinPipelinesAttach(atomic, static_cast<RpSkinType>(type));
}

// Does nothing unless the atomic already has a geometry with a skin on it, so plain atomics that
// reach the stream callbacks keep their pipeline.
void SkinAtomicSetup(RpAtomic *atomic, RwInt32 type)
{
    RWFUNCTION();
    RWASSERTRET(NULL != atomic);
    RpGeometry *geometry = atomic->geometry;
    if (geometry && *RPSKINGEOMETRYGETDATA(geometry))
    {
        RpAtomic *success = SkinAtomicAttachBestPipeForAttachedPlugins(atomic, type);
        RWASSERT(NULL != success);
    }
}

// Picks the type from the atomic's own data when the stream names none. It yields only generic or
// material effects; toon has to come through SkinAtomicRights or RpSkinAtomicSetType.
RwBool SkinAtomicAlways(void *object, RwInt32, RwInt32)
{
    RWFUNCTION();
    auto *atomic = static_cast<RpAtomic *>(object);
    RwInt32 type = rpSKINTYPEGENERIC;
    // The offset is tested as well as the engine plug-in, because a negative one would make the
    // read below land outside the extension data.
    const RwInt32 matfxOffset = RpAtomicGetPluginOffset(rwID_MATFXPLUGIN);
    if (MatfxPluginIsAttached() && matfxOffset >= 0 && *RWPLUGINOFFSET(RwUInt8, atomic, matfxOffset) != 0)
        type = rpSKINTYPEMATFX;
    SkinAtomicSetup(atomic, type);
    return TRUE;
}

// Here the stream supplies the type, as the extra data word. It still goes through the demotion
// step, so a file written with a plug-in that is now missing gets the generic pipeline.
RwBool SkinAtomicRights(void *object, RwInt32, RwInt32, RwUInt32 extraData)
{
    RWFUNCTION();
    SkinAtomicSetup(static_cast<RpAtomic *>(object), static_cast<RwInt32>(extraData));
    return TRUE;
}

} // namespace

/* ---- Attach ---- */

RwBool RpSkinPluginAttach(void)
{
    RWAPIFUNCTION();
    // Registered with size 0: the engine extension stores nothing per instance and exists for its
    // open and close callbacks. The state itself lives in _rpSkinGlobals.
    _rpSkinGlobals.engineOffset = RwEngineRegisterPlugin(0, rwID_SKINPLUGIN, _rpSkinOpen, _rpSkinClose);
    RWASSERT(0 < _rpSkinGlobals.engineOffset);
    // The extension is one pointer. The offset returned here is what the atomic accessors use to
    // find it, so it must be stored before any of them runs.
    _rpSkinGlobals.atomicOffset = RpAtomicRegisterPlugin(static_cast<RwInt32>(sizeof(RpHAnimHierarchy *)),
                                                         rwID_SKINPLUGIN, SkinAtomicConstructor,
                                                         SkinAtomicDestructor, SkinAtomicCopy);
    RWASSERT(0 < _rpSkinGlobals.atomicOffset);
    // The stream callbacks attach to the extension registered under the same id, so this has to
    // follow RpAtomicRegisterPlugin. The geometry pair below keeps the same order.
    RwInt32 success = RpAtomicRegisterPluginStream(rwID_SKINPLUGIN, _rpSkinAtomicRead, _rpSkinAtomicWrite,
                                                   _rpSkinAtomicGetSize);
    RWASSERT(0 < success);
    success = RpAtomicSetStreamAlwaysCallBack(rwID_SKINPLUGIN, SkinAtomicAlways);
    RWASSERT(0 < success);
    success = RpAtomicSetStreamRightsCallBack(rwID_SKINPLUGIN, SkinAtomicRights);
    RWASSERT(0 < success);
    _rpSkinGlobals.geometryOffset = RpGeometryRegisterPlugin(static_cast<RwInt32>(sizeof(RpSkin *)),
                                                             rwID_SKINPLUGIN, SkinGeometryConstructor,
                                                             SkinGeometryDestructor, SkinGeometryCopy);
    RWASSERT(0 < _rpSkinGlobals.geometryOffset);
    success = RpGeometryRegisterPluginStream(rwID_SKINPLUGIN, _rpSkinGeometryRead, _rpSkinGeometryWrite,
                                             _rpSkinGeometrySize);
    RWASSERT(0 < success);
    return TRUE;
}

// Only stores the numbers. A free list that already exists keeps its sizes until the module is
// closed and opened again.
void RpSkinSetFreeListSizes(RwInt32 entriesPerBlock, RwInt32 blocksToPreallocate)
{
    RWAPIFUNCTION();
    g_FreeListEntries = entriesPerBlock;
    g_FreeListBlocks = blocksToPreallocate;
}

RwMatrix *_rpSkinGetAlignedMatrixCache(void)
{
    RWAPIFUNCTION();
    return _rpSkinGlobals.matrixCache.matrices;
}

/* ---- Creation ---- */

RwInt32 _rpSkinFindMaxWeights(const RwMatrixWeights *weights, RwInt32 numVertices)
{
    RWFUNCTION();
    // Starts at 1, so a vertex is taken to have at least its first weight, and the result is 1
    // even for an array of zeros.
    RwInt32 maxWeights = 1;
    for (RwInt32 i = 0; i < numVertices; i++)
    {
        RWASSERTM(WeightBits(weights[i].w0) != 0, "0 != *((RwUInt32 *)(&matrixWeights[i].w0))");
        const RwReal w[4] = {weights[i].w0, weights[i].w1, weights[i].w2, weights[i].w3};
        // Looks only at slots beyond the current maximum and stops at the first zero. Weights 0.5,
        // 0.3, 0.2, 0 raise 1 to 3; a later vertex with 0.6, 0.4, 0, 0 is then tested at its
        // fourth slot only and changes nothing.
        for (RwInt32 j = maxWeights; j < 4 && WeightBits(w[j]) != 0; j++)
            maxWeights++;
        if (maxWeights == 4)
            return maxWeights;
    }
    return maxWeights;
}

// Collects the distinct bones that carry a non-zero weight, in order of first use, and returns
// their count. The list needs room for 256 entries, the number of values an index byte can hold.
RwInt32 _rpSkinFindUsedBones(const RwUInt32 *indices, const RwMatrixWeights *weights, RwInt32 numVertices,
                             RwInt32 maxWeightCount, RwUInt8 *list)
{
    RWFUNCTION();
    bool seen[256] = {};
    RwInt32 count = 0;
    const RwInt32 slots = std::min<RwInt32>(maxWeightCount, 4);
    for (RwInt32 i = 0; i < numVertices; i++)
    {
        const RwReal w[4] = {weights[i].w0, weights[i].w1, weights[i].w2, weights[i].w3};
        for (RwInt32 k = 0; k < slots; k++)
        {
            const RwUInt8 bone = static_cast<RwUInt8>(indices[i] >> (8 * k));
            // Index bytes paired with a zero weight are ignored, since unused slots often hold
            // bone 0 and would add it to the list.
            if (WeightBits(w[k]) != 0 && !seen[bone])
            {
                seen[bone] = true;
                list[count++] = bone;
            }
        }
    }
    return count;
}

// Builds a skin from copies of the arrays, so the caller keeps its own. An array passed as null
// leaves its part of the block zeroed. The new skin has no geometry until RpSkinGeometrySetSkin is
// called.
RpSkin *_rpSkinCreate(RwInt32 numVertices, RwInt32 numBones, RwInt32 numUsedBones, RwInt32 maxWeightCount,
                      const RwMatrixWeights *weights, const RwUInt32 *indices, const RwMatrix *matrices)
{
    RWFUNCTION();
    RWASSERTRET(0 < numVertices, nullptr);
    RWASSERTRET(0 < numBones, nullptr);
    RWASSERTRET(_rpSkinGlobals.freeList, nullptr);
    auto *skin = static_cast<RpSkin *>(RwFreeListAlloc(_rpSkinGlobals.freeList));
    RWASSERT(NULL != skin);
    if (!skin)
        return nullptr;
    std::memset(skin, 0, sizeof(*skin));

    // Gathered on the stack first, because the length of the list is needed to size the block it
    // will be copied into.
    RwUInt8 usedList[256];
    bool usedFound = false;
    if (maxWeightCount == 0 && weights)
        skin->maxWeightCount = _rpSkinFindMaxWeights(weights, numVertices);
    if (numUsedBones == 0 && weights && indices)
    {
        numUsedBones = _rpSkinFindUsedBones(indices, weights, numVertices, skin->maxWeightCount, usedList);
        usedFound = true;
    }
    RWASSERT(0 < numUsedBones);
    // A negative count would turn into a huge size_t below.
    if (numUsedBones < 0)
        numUsedBones = 0;

    const size_t usedBytes = static_cast<size_t>(numUsedBones);
    const size_t matrixBytes = sizeof(RwMatrix) * static_cast<size_t>(numBones);
    const size_t indexBytes = sizeof(RwUInt32) * static_cast<size_t>(numVertices);
    const size_t weightBytes = sizeof(RwMatrixWeights) * static_cast<size_t>(numVertices);
    // For 100 vertices, 20 bones of which 18 are used, and 64-byte matrices: 18 + 15 + 1280 + 400
    // + 1600 = 3313 bytes.
    const size_t blockBytes = usedBytes + kAlignSlack + matrixBytes + indexBytes + weightBytes;
    skin->dataBlock = RwMalloc(blockBytes);
    if (!skin->dataBlock)
    {
        // The size is capped before the cast so that a very large request is not reported as a
        // negative number.
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(std::min<size_t>(blockBytes, 0x7FFFFFFF)));
        RwFreeListFree(_rpSkinGlobals.freeList, skin);
        return nullptr;
    }
    // Linked only once the block exists, so the failure path above can return the record without
    // unlinking it. From here on ReleaseSkin is the way to free it.
    rwLinkListAddLLLink(&_rpSkinGlobals.liveSkins, &skin->inModuleLink);
    std::memset(skin->dataBlock, 0, blockBytes);

    auto *base = static_cast<RwUInt8 *>(skin->dataBlock);
    skin->numBones = numBones;
    skin->numUsedBones = numUsedBones;
    skin->numVertices = numVertices;
    skin->boneData.usedBoneList = base;
    // If the block starts on a 16-byte boundary, 18 used bones put the matrices at offset 32 and
    // use 14 of the 15 spare bytes. The indices and weights follow without further padding.
    skin->boneData.invBoneToSkinMat = reinterpret_cast<RwMatrix *>(AlignUp16(base + usedBytes));
    auto *afterMatrices = reinterpret_cast<RwUInt8 *>(skin->boneData.invBoneToSkinMat) + matrixBytes;
    skin->vertexMaps.matrixIndices = reinterpret_cast<RwUInt32 *>(afterMatrices);
    skin->vertexMaps.matrixWeights = reinterpret_cast<RwMatrixWeights *>(afterMatrices + indexBytes);

    if (usedFound)
        std::memcpy(skin->boneData.usedBoneList, usedList, usedBytes);
    if (matrices)
        std::memcpy(skin->boneData.invBoneToSkinMat, matrices, matrixBytes);
    if (indices)
        std::memcpy(skin->vertexMaps.matrixIndices, indices, indexBytes);
    if (weights)
        std::memcpy(skin->vertexMaps.matrixWeights, weights, weightBytes);
    return skin;
}

// Passing 0 for both counts makes _rpSkinCreate work them out from the arrays, which is why
// weights and indices are required here.
RpSkin *RpSkinCreate(RwInt32 numVertices, RwInt32 numBones, const RwMatrixWeights *vertexWeights,
                     const RwUInt32 *vertexIndices, const RwMatrix *inverseMatrices)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(0 < numVertices, nullptr);
    RWASSERTRET(0 < numBones, nullptr);
    RWASSERTRET(NULL != vertexWeights, nullptr);
    RWASSERTRET(NULL != vertexIndices, nullptr);
    RWASSERTRET(NULL != inverseMatrices, nullptr);
    return _rpSkinCreate(numVertices, numBones, 0, 0, vertexWeights, vertexIndices, inverseMatrices);
}

// Returns null so that callers can write skin = RpSkinDestroy(skin). Without a free list the
// module is closed and the skin has already been released.
RpSkin *RpSkinDestroy(RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    RWASSERTRET(_rpSkinGlobals.freeList, nullptr);
    ReleaseSkin(skin);
    return nullptr;
}

/* ---- Getters ---- */

RwInt32 RpSkinGetNumBones(RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, 0);
    return skin->numBones;
}

// The pointer leads into the skin's own block and lasts as long as the skin. Setting the skin on a
// geometry reorders this array and the indices in place, so copies taken earlier may no longer
// match.
const RwMatrixWeights *RpSkinGetVertexBoneWeights(RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    return skin->vertexMaps.matrixWeights;
}

const RwUInt32 *RpSkinGetVertexBoneIndices(RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    return skin->vertexMaps.matrixIndices;
}

const RwMatrix *RpSkinGetSkinToBoneMatrices(RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != skin, nullptr);
    return skin->boneData.invBoneToSkinMat;
}

/* ---- Geometries ---- */

RwBool _rpSkinInitialize(RpGeometry *geometry)
{
    RWFUNCTION();
    RWASSERTRET(NULL != geometry, FALSE);
    RpSkin *skin = *RPSKINGEOMETRYGETDATA(geometry);
    RWASSERTRET(skin, FALSE);
    for (RwInt32 v = 0; v < skin->numVertices; v++)
    {
        RwMatrixWeights &weights = skin->vertexMaps.matrixWeights[v];
        // A full first weight means the blend uses that bone alone, so the order of the others
        // does not matter and the vertex is left as it is.
        if (WeightBits(weights.w0) >= static_cast<RwInt32>(kWeightOne))
            continue;
        // Weights and bone bytes are unpacked side by side so that every swap moves both; a weight
        // separated from its bone would pull the vertex toward the wrong matrix.
        RwReal w[4] = {weights.w0, weights.w1, weights.w2, weights.w3};
        RwUInt8 bone[4];
        for (RwInt32 k = 0; k < 4; k++)
            bone[k] = static_cast<RwUInt8>(skin->vertexMaps.matrixIndices[v] >> (8 * k));
        /* Pair-wise passes until one swaps nothing: three pairs, at most six swaps. */
        for (bool swapped = true; swapped;)
        {
            swapped = false;
            for (RwInt32 k = 0; k < 3; k++)
            {
                // The strict test leaves equal weights alone; swapping them would keep the loop
                // running forever. Weights 0.2, 0.5, 0.3, 0 with indices 0x00070405 end as 0.5,
                // 0.3, 0.2, 0 with 0x00050704.
                if (WeightBits(w[k]) < WeightBits(w[k + 1]))
                {
                    std::swap(w[k], w[k + 1]);
                    std::swap(bone[k], bone[k + 1]);
                    swapped = true;
                }
            }
        }
        weights = {w[0], w[1], w[2], w[3]};
        skin->vertexMaps.matrixIndices[v] = static_cast<RwUInt32>(bone[0]) | (static_cast<RwUInt32>(bone[1]) << 8) |
                                            (static_cast<RwUInt32>(bone[2]) << 16) |
                                            (static_cast<RwUInt32>(bone[3]) << 24);
    }
    // _rpSkinFindUsedBones lists bones in order of first use, so the ascending order is made here.
    std::sort(skin->boneData.usedBoneList, skin->boneData.usedBoneList + skin->numUsedBones);
    return TRUE;
}

// Nothing needs undoing: the sorted weights and bone list stay valid for the next geometry the
// skin is set on.
RwBool _rpSkinDeinitialize(RpGeometry *)
{
    return TRUE;
}

RpSkin *RpSkinGeometryGetSkin(RpGeometry *geometry)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != geometry, nullptr);
    return *RPSKINGEOMETRYGETDATA(geometry);
}

RpGeometry *RpSkinGeometrySetSkin(RpGeometry *geometry, RpSkin *skin)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != geometry, nullptr);
    RpSkin **slot = RPSKINGEOMETRYGETDATA(geometry);
    // Also covers setting none where there is none. The arrays are not sorted again in this case.
    if (*slot == skin)
        return geometry;
    if (skin)
    {
        // The blend walks the geometry's vertices and the skin's arrays with one count, so a
        // mismatch would read past the shorter of them.
        RWASSERTRET(skin->numVertices == geometry->numVertices, nullptr);
        // A skin has a single back pointer. If it sat on two geometries, ReleaseSkin could clear
        // only one slot and the other would dangle.
        RWASSERTRET(NULL == skin->geometry || skin->geometry == geometry, nullptr);
    }
    // Clearing the old skin's back pointer leaves it free to be set on another geometry; the
    // caller is now responsible for destroying it.
    if (*slot)
    {
        _rpSkinDeinitialize(geometry);
        (*slot)->geometry = nullptr;
    }
    *slot = skin;
    if (skin)
    {
        skin->geometry = geometry;
        // _rpSkinInitialize finds the skin through the geometry's slot, so the slot has to be
        // filled before this call.
        if (!_rpSkinInitialize(geometry))
            return nullptr;
    }
    return geometry;
}

/* ---- Atomics ---- */

RpAtomic *RpSkinAtomicSetHAnimHierarchy(RpAtomic *atomic, RpHAnimHierarchy *hierarchy)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != atomic, nullptr);
    RpHAnimHierarchy **atomicData = RPSKINATOMICGETDATA(atomic);
    RWASSERTRET(NULL != atomicData, nullptr);
    // Checked before the link is written. Each node takes one cache slot, so 256 nodes fit and 257
    // are refused.
    RWASSERTRET((!hierarchy) || (hierarchy->numNodes <= rpSKINMAXNUMBEROFMATRICES), nullptr);
    *atomicData = hierarchy;
    return atomic;
}

RpHAnimHierarchy *RpSkinAtomicGetHAnimHierarchy(const RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != atomic, nullptr);
    return *RPSKINOFFSETCONST(RpHAnimHierarchy *, atomic, _rpSkinGlobals.atomicOffset);
}

RpAtomic *RpSkinAtomicSetType(RpAtomic *atomic, RpSkinType type)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != atomic, nullptr);
    return SkinAtomicAttachBestPipeForAttachedPlugins(atomic, type);
}

RpSkinType RpSkinAtomicGetType(RpAtomic *atomic)
{
    RWAPIFUNCTION();
    RWASSERT(0 < _rpSkinGlobals.module.numInstances);
    RWASSERTRET(NULL != atomic, rpNASKINTYPE);
    RxPipeline *pipeline = nullptr;
    RpAtomicGetPipeline(atomic, &pipeline);
    RWASSERTRET(NULL != pipeline, rpNASKINTYPE);
    // pluginValue holds a skin type only on pipelines carrying this plug-in's id; elsewhere the
    // number could mean something else.
    if (pipeline->pluginId != rwID_SKINPLUGIN)
        return rpNASKINTYPE;
    return static_cast<RpSkinType>(pipeline->pluginValue);
}
