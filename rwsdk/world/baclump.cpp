/* Clumps: the module's open and close with the free lists of atomics and
 * clumps, and the membership record of lights and cameras.
 *
 * Close destroys what is still alive in the free lists' blocks, clumps first
 * so that their atomics go with them and only free atomics are left for the
 * second pass. With free lists off (plain allocation per entry) the walks find
 * nothing and nothing is destroyed there.
 *
 * The record is cleared by its constructor and not copied, so a copied light
 * or camera starts outside any clump. A light or camera must leave its clump
 * before it is destroyed; one destroyed while still linked is reported and
 * unlinked first, since its link would otherwise stay in the clump's list
 * pointing into freed memory. */
#include "baclump.h"

#include "rpworldpriv.h"

RwPluginRegistry clumpTKList = rwPLUGINREGISTRYINIT(sizeof(RpClump));
RwModuleInfo _rpClumpModule;

const RwInt32 _rpClumpModuleDataSize = sizeof(rpClumpGlobals);

namespace
{

struct FreeListParams
{
    RwInt32 blockSize;
    RwInt32 numBlocksToPrealloc;
};

FreeListParams atomicFreeListParams = {128, 1};
FreeListParams clumpFreeListParams = {128, 1};
RwFreeList atomicFreeListSpace;
RwFreeList clumpFreeListSpace;

/* No clump can be made yet, so none is ever found alive here. */
void ClumpTidyDestroyClump(void *, void *) {}

void ClumpTidyDestroyAtomic(void *entry, void *) { RpAtomicDestroy(static_cast<RpAtomic *>(entry)); }

RwInt32 lightExtOffset = -1;
RwInt32 cameraExtOffset = -1;

rpClumpMemberExt *MemberExt(const void *object, RwInt32 offset)
{
    return RWPLUGINOFFSET(rpClumpMemberExt, const_cast<void *>(object), offset);
}

void *InitMemberExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    ext->clump = nullptr;
    rwLLLinkInitialize(&ext->inClumpLink);
    return object;
}

void *ClumpDeInitLightExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    RWASSERTM(!rwLLLinkAttached(&ext->inClumpLink), "!rwLLLinkAttached(&lightExt->inClumpLink)");
    RWASSERTM(!(ext->clump), "!(lightExt->clump)");
    if (rwLLLinkAttached(&ext->inClumpLink))
        rwLinkListRemoveLLLink(&ext->inClumpLink);
    return InitMemberExt(object, offset, 0);
}

void *ClumpDeInitCameraExt(void *object, RwInt32 offset, RwInt32)
{
    rpClumpMemberExt *ext = MemberExt(object, offset);
    RWASSERTM(!rwLLLinkAttached(&ext->inClumpLink), "!rwLLLinkAttached(&cameraExt->inClumpLink)");
    RWASSERTM(!(ext->clump), "!(cameraExt->clump)");
    if (rwLLLinkAttached(&ext->inClumpLink))
        rwLinkListRemoveLLLink(&ext->inClumpLink);
    return InitMemberExt(object, offset, 0);
}

} // namespace

/* --- Module --- */

void AtomicFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    atomicFreeListParams = {blockSize, numBlocksToPrealloc};
}

void ClumpFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    clumpFreeListParams = {blockSize, numBlocksToPrealloc};
}

void *_rpClumpOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpClumpModule.globalsOffset = offset;
    RPCLUMPGLOBAL(atomicFreeList) = RwFreeListCreateAndPreallocateSpace(
        atomicTKList.sizeOfStruct, atomicFreeListParams.blockSize, 4, atomicFreeListParams.numBlocksToPrealloc,
        &atomicFreeListSpace);
    if (!RPCLUMPGLOBAL(atomicFreeList))
        return nullptr;
    RPCLUMPGLOBAL(clumpFreeList) = RwFreeListCreateAndPreallocateSpace(
        clumpTKList.sizeOfStruct, clumpFreeListParams.blockSize, 4, clumpFreeListParams.numBlocksToPrealloc,
        &clumpFreeListSpace);
    if (!RPCLUMPGLOBAL(clumpFreeList))
    {
        RwFreeListDestroy(RPCLUMPGLOBAL(atomicFreeList));
        RPCLUMPGLOBAL(atomicFreeList) = nullptr;
        return nullptr;
    }
    _rpClumpModule.numInstances++;
    return instance;
}

void *_rpClumpClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RPCLUMPGLOBAL(clumpFreeList))
    {
        RwFreeListForAllUsed(RPCLUMPGLOBAL(clumpFreeList), ClumpTidyDestroyClump, nullptr);
        RwFreeListDestroy(RPCLUMPGLOBAL(clumpFreeList));
    }
    RPCLUMPGLOBAL(clumpFreeList) = nullptr;
    if (RPCLUMPGLOBAL(atomicFreeList))
    {
        RwFreeListForAllUsed(RPCLUMPGLOBAL(atomicFreeList), ClumpTidyDestroyAtomic, nullptr);
        RwFreeListDestroy(RPCLUMPGLOBAL(atomicFreeList));
    }
    RPCLUMPGLOBAL(atomicFreeList) = nullptr;
    _rpClumpModule.numInstances--;
    return instance;
}

/* --- Membership of lights and cameras --- */

RwBool _rpClumpRegisterExtensions(void)
{
    RWFUNCTION();
    cameraExtOffset = RwCameraRegisterPlugin(sizeof(rpClumpMemberExt), rwID_CLUMP, InitMemberExt,
                                             ClumpDeInitCameraExt, nullptr);
    if (cameraExtOffset < 0)
        return FALSE;
    lightExtOffset =
        RpLightRegisterPlugin(sizeof(rpClumpMemberExt), rwID_CLUMP, InitMemberExt, ClumpDeInitLightExt, nullptr);
    return lightExtOffset >= 0;
}

rpClumpMemberExt *_rpClumpLightExt(const RpLight *light) { return MemberExt(light, lightExtOffset); }

rpClumpMemberExt *_rpClumpCameraExt(const RwCamera *camera) { return MemberExt(camera, cameraExtOffset); }

RpClump *RpLightGetClump(const RpLight *light)
{
    RWAPIFUNCTION();
    RWASSERTRET(light, nullptr);
    RWASSERTRETM(rwObjectGetType(light) == rwLIGHTTYPE, "RWOBJECTGETTYPE(light) == rpLIGHT", nullptr);
    return _rpClumpLightExt(light)->clump;
}

RpClump *RwCameraGetClump(const RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, nullptr);
    RWASSERTRETM(rwObjectGetType(camera) == rwCAMERATYPE, "RWOBJECTGETTYPE(camera) == rwCAMERA", nullptr);
    return _rpClumpCameraExt(camera)->clump;
}
