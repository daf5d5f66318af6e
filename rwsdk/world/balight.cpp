/* Lights: creation from the module's free list, the properties, the plug-in
 * registry and the module's open and close.
 *
 * The cone is stored as minus its cosine and read back through arccos in
 * single precision; stored values at or beyond +-1 (the creation value 1.0,
 * or whatever a file held) read back as pi or 0 rather than as the NaN of an
 * arccos out of its domain. A new light's lighting stamp is one behind the
 * engine's, so no lighting pass takes it as already applied. */
#include "balight.h"

#include <cmath>

#include "rpworldpriv.h"

// Starts at the bare struct size and grows as plug-ins register. _rpLightOpen takes the free
// list's entry size from it, so the total must be final before the module opens.
RwPluginRegistry lightTKList = rwPLUGINREGISTRYINIT(sizeof(RpLight));
// numInstances goes up on a successful open and down on close. RpLightCreate requires it to be
// nonzero, RpLightRegisterPlugin requires it to be zero.
RwModuleInfo _rpLightModule;

namespace
{

struct rpLightGlobals
{
    RwFreeList *lightFreeList;
};

constexpr RwReal kPi = 3.14159265358979323846f;
/* The largest cone angle accepted: pi/2 in single precision. */
constexpr RwReal kMaxConeAngle = 1.5707964f;

RwFreeList lightFreeListSpace;
// Both sizes are read only in _rpLightOpen, so a change made while the module is open leaves the
// existing free list as it is.
RwInt32 lightFreeListBlockSize = 32;
RwInt32 lightFreeListPreallocBlocks = 1;

rpLightGlobals *LightGlobals(void) { return RWMODULEGLOBAL(rpLightGlobals, _rpLightModule); }

RpLight *LightSync(RpLight *light) { return light; }

RwObjectHasFrame *LightSyncCallBack(RwObjectHasFrame *object)
{
    // The casts hold only while the RwObjectHasFrame stays the first member of RpLight, so that
    // both pointers have the same address.
    return reinterpret_cast<RwObjectHasFrame *>(LightSync(reinterpret_cast<RpLight *>(object)));
}

void LightTidyDestroyLight(void *entry, void *)
{
    // RpLightDestroy gives the entry back to the same free list that _rpLightClose is walking at
    // that moment.
    RpLightDestroy(static_cast<RpLight *>(entry));
}

bool ChannelsGrey(const RwRGBAReal &color)
{
    // Exact comparison with alpha ignored: (0.5, 0.5, 0.5) is grey, while channels that differ by
    // one rounding step are not.
    return color.red == color.green && color.red == color.blue;
}

} // namespace

const RwInt32 _rpLightModuleDataSize = sizeof(rpLightGlobals);

/* --- Module --- */

void _rpLightSetFreeListParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    lightFreeListBlockSize = blockSize;
    lightFreeListPreallocBlocks = numBlocksToPrealloc;
}

void *_rpLightOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // The offset has to be stored first, because LightGlobals finds the globals through it.
    _rpLightModule.globalsOffset = offset;
    rpLightGlobals *globals = LightGlobals();
    globals->lightFreeList = RwFreeListCreateAndPreallocateSpace(lightTKList.sizeOfStruct, lightFreeListBlockSize,
                                                                 4, lightFreeListPreallocBlocks, &lightFreeListSpace);
    // Failure leaves numInstances untouched, so the module still counts as closed.
    if (!globals->lightFreeList)
        return nullptr;
    _rpLightModule.numInstances++;
    return instance;
}

/* Lights still in the free list's blocks are destroyed in full; plain allocations (free lists
 * off) cannot be found and are left to their owners. */
void *_rpLightClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    rpLightGlobals *globals = LightGlobals();
    if (globals->lightFreeList)
    {
        // Must run while the globals still point at the list, since RpLightDestroy fetches the
        // list from there to free each light.
        RwFreeListForAllUsed(globals->lightFreeList, LightTidyDestroyLight, nullptr);
        RwFreeListDestroy(globals->lightFreeList);
    }
    globals->lightFreeList = nullptr;
    _rpLightModule.numInstances--;
    return instance;
}

/* --- Objects --- */

RpLight *RpLightCreate(RwInt32 type)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpLightModule.numInstances, "lightModule.numInstances", nullptr);

    auto *light = static_cast<RpLight *>(RwFreeListAlloc(LightGlobals()->lightFreeList));
    if (!light)
        return nullptr;
    // Reads back as pi, a cone wider than RpLightSetConeAngle accepts, so a new light's angle
    // cannot be passed back to the setter.
    light->minusCosAngle = 1.0f;
    light->color = {1.0f, 1.0f, 1.0f, 1.0f};
    rwObjectInitialize(light, rwLIGHTTYPE, type);
    rwLLLinkInitialize(&light->object.frameLink);
    light->object.syncCallback = LightSyncCallBack;
    light->radius = 0.0f;
    // Matches the white set above; from here on RpLightSetColor keeps the flag in step with the
    // colour.
    rwObjectSetPrivateFlags(light, rpLIGHTPRIVATEGREY);
    rwLinkListInitialize(&light->sectorTies);
    rwLLLinkInitialize(&light->inWorldLink);
    // The cast makes the stamp wrap in 16 bits: an engine stamp of 0 gives 65535, which still
    // differs from it.
    light->lightFrame = static_cast<RwUInt16>(RWSRCGLOBAL(lightFrame) - 1);
    RpLightSetFlags(light, rpLIGHTFLAGATOMICS | rpLIGHTFLAGWORLD);
    // Plug-in constructors run last, so they see a light whose own fields are all set. If they
    // fail, the entry goes straight back to the list; no frame has been attached that would need
    // releasing.
    if (!_rwPluginRegistryInitObject(&lightTKList, light))
    {
        RwFreeListFree(LightGlobals()->lightFreeList, light);
        return nullptr;
    }
    return light;
}

RwBool RpLightDestroy(RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, FALSE);
    // Plug-in destructors run first, while the light still has its frame and its fields; the
    // memory goes back last.
    _rwPluginRegistryDeInitObject(&lightTKList, light);
    _rwObjectHasFrameReleaseFrame(light);
    RwFreeListFree(LightGlobals()->lightFreeList, light);
    return TRUE;
}

/* --- Properties --- */

RwReal RpLightGetRadius(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, 0.0f);
    return light->radius;
}

RpLight *RpLightSetRadius(RpLight *light, RwReal radius)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    RWASSERT(radius >= (RwReal)(0.0));
    light->radius = radius;
    // A new radius changes the light's reach, so the frame is told to update its attached objects.
    // A light without a frame has nothing to update.
    if (RwFrame *frame = RpLightGetFrame(light))
        RwFrameUpdateObjects(frame);
    return light;
}

const RwRGBAReal *RpLightGetColor(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    // Points into the light itself, so it shows later colour changes and is valid only as long as
    // the light exists.
    return &light->color;
}

RpLight *RpLightSetColor(RpLight *light, const RwRGBAReal *color)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    RWASSERTRET(color, nullptr);
    light->color = *color;
    // Only the grey bit is recomputed and the other private flags are kept: (1, 0.5, 0.5) clears
    // it, (0.5, 0.5, 0.5) sets it.
    const RwUInt8 others = rwObjectGetPrivateFlags(light) & ~rpLIGHTPRIVATEGREY;
    rwObjectSetPrivateFlags(light, others | (ChannelsGrey(light->color) ? rpLIGHTPRIVATEGREY : 0));
    return light;
}

RwReal RpLightGetConeAngle(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, 0.0f);
    // Undoes the stored negation: a stored -0.5 gives cosine 0.5 and an angle of about 1.047, or
    // 60 degrees.
    const RwReal cosAngle = -light->minusCosAngle;
    if (cosAngle >= 1.0f)
        return 0.0f;
    if (cosAngle <= -1.0f)
        return kPi;
    return std::acos(cosAngle);
}

RpLight *RpLightSetConeAngle(RpLight *light, RwReal angle)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    /* Written as a refusal of everything outside the range, so a NaN is refused too. */
    if (!(angle >= 0.0f && angle <= kMaxConeAngle))
    {
        RwDebugReport(rwDEBUGERROR, RWFILENAME, __LINE__, __func__, "Light cone angle invalid (on this platform).");
        return nullptr;
    }
    // Angle 0 stores -1 and pi/3 stores about -0.5, so the stored value rises as the cone widens.
    // A refused angle returns earlier and leaves the old cone in place.
    light->minusCosAngle = -std::cos(angle);
    return light;
}

RpLight *RpLightSetFrame(RpLight *light, RwFrame *frame)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    _rwObjectHasFrameSetFrame(light, frame);
    return light;
}

RwFrame *RpLightGetFrame(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    // The frame is kept as the object's parent; the result is null when none is attached, which
    // RpLightSetRadius relies on.
    return static_cast<RwFrame *>(const_cast<void *>(rwObjectGetParent(light)));
}

RwInt32 RpLightGetType(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, rpNALIGHTTYPE);
    return rwObjectGetSubType(light);
}

RpLight *RpLightSetFlags(RpLight *light, RwUInt32 flags)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    // Replaces the whole set and keeps only the low eight bits: 0x103 is stored as 0x03. To change
    // one flag, combine it with the result of RpLightGetFlags.
    light->object.object.flags = static_cast<RwUInt8>(flags);
    return light;
}

RwUInt32 RpLightGetFlags(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, 0);
    return rwObjectGetFlags(light);
}

/* --- Plug-ins --- */

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    RWASSERTRET(size >= 0, -1);
    // Lights are allocated at the size fixed when the module opened, so an entry has no room for
    // plug-in data added later.
    RWASSERTM(!_rpLightModule.numInstances, "!lightModule.numInstances");
    return _rwPluginRegistryAddPlugin(&lightTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpLightRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                    RwPluginDataChunkWriteCallBack writeCB,
                                    RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERT(readCB);
    RWASSERT(writeCB);
    RWASSERT(getSizeCB);
    // Stream callbacks add no data to the light, so unlike RpLightRegisterPlugin this does not
    // require the module to be closed.
    return _rwPluginRegistryAddPluginStream(&lightTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpLightSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERT(alwaysCB);
    return _rwPluginRegistryAddPlgnStrmlwysCB(&lightTKList, pluginID, alwaysCB);
}

RwInt32 RpLightGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    // The offset is counted in bytes from the start of the light, where the plug-in's data follows
    // the RpLight fields.
    return _rwPluginRegistryGetPluginOffset(&lightTKList, pluginID);
}

RwBool RpLightValidatePlugins(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, FALSE);
    return _rwPluginRegistryValidateObject(&lightTKList, light);
}
