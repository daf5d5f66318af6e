// The world plug-in's attach and its error texts.
//
// Every registration the attach makes is one row of one table, in the order
// that fixes where each plug-in's data lies in its objects and the order of
// extension sub-chunks in streams, so rows are added at their final place.
// Rows are grouped in steps: within a step every row is made even when an
// earlier one fails (the clump step stops at its first failure), and a step
// with a failure ends the attach. What succeeded before is not undone.
#include "rpworldpriv.h"
#include "wrldpipe.h"

namespace
{

enum AttachStep
{
    kModules,           // the engine modules
    kWorldObjects,      // extensions of other object types
    kPipeAttach,        // the platform's pipeline attach
    kClumpExtensions,   // camera and light membership of clumps
    kDevice,            // the platform's world device plug-in
};

struct AttachRow
{
    AttachStep step;
    RwBool stopOnFailure;         // skip the step's later rows once this one fails
    RwInt32 (*registerFn)(void);  // offset or TRUE on success, negative (or FALSE) on failure
};

RwInt32 Succeeded(RwBool ok) { return ok ? 0 : -1; }

const AttachRow g_AttachRows[] = {
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpMaterialModuleDataSize, rwID_MATERIALMODULE, _rpMaterialOpen,
                                        _rpMaterialClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpMeshModuleDataSize, rwID_MESHMODULE, _rpMeshOpen, _rpMeshClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpGeometryModuleDataSize, rwID_GEOMETRYMODULE, _rpGeometryOpen,
                                        _rpGeometryClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpClumpModuleDataSize, rwID_CLUMPMODULE, _rpClumpOpen, _rpClumpClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpLightModuleDataSize, rwID_LIGHTMODULE, _rpLightOpen, _rpLightClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpSectorModuleDataSize, rwID_SECTORMODULE, _rpSectorOpen,
                                        _rpSectorClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpWorldModuleDataSize, rwID_WORLDMODULE, WorldOpen, WorldClose); }},
    {kModules, FALSE,
     [] { return RwEngineRegisterPlugin(_rpBinaryWorldModuleDataSize, rwID_BINWORLDMODULE, _rpBinaryWorldOpen,
                                        _rpBinaryWorldClose); }},
    // The world-object module, then the world extensions of cameras, atomics, clumps and lights.
    {kWorldObjects, FALSE, [] { return _rpWorldObjRegisterModule(); }},
    {kWorldObjects, FALSE, [] { return _rpWorldObjRegisterCameraExtension(); }},
    {kWorldObjects, FALSE, [] { return _rpWorldObjRegisterAtomicExtension(); }},
    {kWorldObjects, FALSE, [] { return _rpWorldObjRegisterClumpExtension(); }},
    {kWorldObjects, FALSE, [] { return _rpWorldObjRegisterLightExtension(); }},
    // The bin-mesh sub-chunks of geometries and sectors: no data, stream callbacks only.
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpGeometryRegisterPlugin(0, rwID_BINMESHPLUGIN, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpGeometryRegisterPluginStream(rwID_BINMESHPLUGIN, _rpReadGeometryMesh, _rpWriteGeometryMesh,
                                               _rpSizeGeometryMesh);
     }},
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpWorldSectorRegisterPlugin(0, rwID_BINMESHPLUGIN, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpWorldSectorRegisterPluginStream(rwID_BINMESHPLUGIN, _rpReadSectorMesh, _rpWriteSectorMesh,
                                                  _rpSizeSectorMesh);
     }},
    // The native-data sub-chunks of geometries and sectors: no data, the platform's stream callbacks.
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpGeometryRegisterPlugin(0, rwID_NATIVEDATAPLUGIN, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpGeometryRegisterPluginStream(
             rwID_NATIVEDATAPLUGIN,
             [](RwStream *stream, RwInt32, void *object, RwInt32, RwInt32) -> RwStream * {
                 return _rpGeometryNativeRead(stream, static_cast<RpGeometry *>(object)) ? stream : nullptr;
             },
             [](RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32) {
                 return _rpGeometryNativeWrite(stream, static_cast<const RpGeometry *>(object));
             },
             [](const void *object, RwInt32, RwInt32) {
                 return _rpGeometryNativeSize(static_cast<const RpGeometry *>(object));
             });
     }},
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpWorldSectorRegisterPlugin(0, rwID_NATIVEDATAPLUGIN, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpWorldSectorRegisterPluginStream(
             rwID_NATIVEDATAPLUGIN,
             [](RwStream *stream, RwInt32, void *object, RwInt32, RwInt32) -> RwStream * {
                 return _rpWorldSectorNativeRead(stream, static_cast<RpWorldSector *>(object)) ? stream : nullptr;
             },
             [](RwStream *stream, RwInt32, const void *object, RwInt32, RwInt32) {
                 return _rpWorldSectorNativeWrite(stream, static_cast<const RpWorldSector *>(object));
             },
             [](const void *object, RwInt32, RwInt32) {
                 return _rpWorldSectorNativeSize(static_cast<const RpWorldSector *>(object));
             });
     }},
    // The right-to-render sub-chunks of atomics, worlds, sectors and materials: no data.
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpAtomicRegisterPlugin(0, rwID_RIGHTTORENDER, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpAtomicRegisterPluginStream(rwID_RIGHTTORENDER, _rpReadAtomicRights, _rpWriteAtomicRights,
                                             _rpSizeAtomicRights);
     }},
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpWorldRegisterPlugin(0, rwID_RIGHTTORENDER, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpWorldRegisterPluginStream(rwID_RIGHTTORENDER, _rpReadWorldRights, _rpWriteWorldRights,
                                            _rpSizeWorldRights);
     }},
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpWorldSectorRegisterPlugin(0, rwID_RIGHTTORENDER, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpWorldSectorRegisterPluginStream(rwID_RIGHTTORENDER, _rpReadSectRights, _rpWriteSectRights,
                                                  _rpSizeSectRights);
     }},
    {kWorldObjects, FALSE,
     [] {
         const RwInt32 offset = RpMaterialRegisterPlugin(0, rwID_RIGHTTORENDER, nullptr, nullptr, nullptr);
         if (offset < 0)
             return offset;
         return RpMaterialRegisterPluginStream(rwID_RIGHTTORENDER, _rpReadMaterialRights, _rpWriteMaterialRights,
                                               _rpSizeMaterialRights);
     }},
    {kPipeAttach, FALSE, [] { return Succeeded(_rpWorldPipeAttach()); }},
    // Clump membership of cameras, then of lights.
    {kClumpExtensions, TRUE, [] { return Succeeded(_rpClumpRegisterExtensions()); }},
    {kDevice, FALSE, [] { return Succeeded(_rxWorldDevicePluginAttach()); }},
};

// Set when an attach succeeded; its registrations stand while the engine knows the world module.
RwBool g_Attached = FALSE;

RwChar g_WorldErrorBuffer[rwDEBUGBUFFERSIZE];

const RwChar *const g_WorldErrorNames[] = {
#define RWECODE(name, message) #name,
#include "rpworlderr.def"
#undef RWECODE
    "E_RW_LAST",
};
const RwChar *const g_WorldErrorMessages[] = {
#define RWECODE(name, message) message,
#include "rpworlderr.def"
#undef RWECODE
    "Last Error",
};
const RwErrorTable g_WorldErrorTable = {g_WorldErrorNames, g_WorldErrorMessages,
                                        static_cast<RwInt32>(sizeof(g_WorldErrorNames) / sizeof(*g_WorldErrorNames))};

} // namespace

RwBool RpWorldPluginAttach(void)
{
    RWAPIFUNCTION();
    if (g_Attached && RwEngineGetPluginOffset(rwID_WORLDMODULE) >= 0)
        return TRUE;
    g_Attached = FALSE;

    const size_t numRows = sizeof(g_AttachRows) / sizeof(*g_AttachRows);
    size_t row = 0;
    while (row < numRows)
    {
        const AttachStep step = g_AttachRows[row].step;
        bool stepFailed = false;
        bool stopped = false;
        for (; row < numRows && g_AttachRows[row].step == step; row++)
        {
            if (stopped)
                continue;
            if (g_AttachRows[row].registerFn() < 0)
            {
                stepFailed = true;
                stopped = g_AttachRows[row].stopOnFailure;
            }
        }
        if (stepFailed)
            return FALSE;
    }
    g_Attached = TRUE;
    return TRUE;
}

const RwChar *_rpWorldErrorStringV(RwInt32 code, va_list args)
{
    return _rwErrorTableString(&g_WorldErrorTable, g_WorldErrorBuffer, sizeof(g_WorldErrorBuffer), code, args);
}

const RwChar *WorldDebugErrorText(RwInt32 code, ...)
{
    va_list args;
    va_start(args, code);
    const RwChar *text = _rpWorldErrorStringV(code, args);
    va_end(args);
    return text;
}
