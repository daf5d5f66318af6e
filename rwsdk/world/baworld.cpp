/* Worlds: the world module's open and close.
 *
 * The module's data holds the free list of world registration entries and
 * the list of registered worlds. Opening also builds the platform's default
 * pipelines; an open that fails after building them takes them down again,
 * so a failed start leaves no pipeline behind and no slot pointing at one. */
#include "bapipew.h"
#include "rpworldpriv.h"

RwModuleInfo _rpWorldModule;

namespace
{

RwFreeList worldRegFreeListSpace;
constexpr RwInt32 kWorldRegEntriesPerBlock = 8;

} // namespace

const RwInt32 _rpWorldModuleDataSize = sizeof(rpWorldGlobals);

void *WorldOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpWorldModule.globalsOffset = offset;
    RPWORLDGLOBAL(worldRegFreeList) = nullptr;
    if (!_rpWorldPipelineOpen())
        return nullptr;

    RwFreeList *freeList = RwFreeListCreateAndPreallocateSpace(static_cast<RwInt32>(sizeof(WorldRegEntry)),
                                                               kWorldRegEntriesPerBlock, 4, 1,
                                                               &worldRegFreeListSpace);
    if (!freeList)
    {
        _rpWorldPipelineClose();
        return nullptr;
    }
    RPWORLDGLOBAL(worldRegFreeList) = freeList;
    rwLinkListInitialize(&RPWORLDGLOBAL(worldRegList));
    _rpWorldModule.numInstances++;
    return instance;
}

void *WorldClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    if (RPWORLDGLOBAL(worldRegFreeList))
        RwFreeListDestroy(RPWORLDGLOBAL(worldRegFreeList));
    RPWORLDGLOBAL(worldRegFreeList) = nullptr;
    _rpWorldPipelineClose();
    _rpWorldModule.numInstances--;
    return instance;
}
