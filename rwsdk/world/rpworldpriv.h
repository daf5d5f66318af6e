// Inside the world plug-in only: its engine modules, their bookkeeping and
// the world's error report.
//
// Each module defines its open, close and data size in its own sources.
// Module data is sized with sizeof its record.
#pragma once

#include "rpworld.h"

// Open counts and instance-block offsets of the modules this folder owns.
extern RwModuleInfo _rpMaterialModule;
extern RwModuleInfo _rpMeshModule;
extern RwModuleInfo _rpGeometryModule;
extern RwModuleInfo _rpWorldModule;
extern RwModuleInfo _rpSectorModule;
extern RwModuleInfo _rpBinWorldModule;
extern RwModuleInfo _rpLightModule;
extern RwModuleInfo _rpClumpModule;

// The engine modules RpWorldPluginAttach registers, in registration order.
void *_rpMaterialOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpMaterialClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rpMeshOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpMeshClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rpGeometryOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpGeometryClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rpClumpOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpClumpClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rpLightOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpLightClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rpSectorOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpSectorClose(void *instance, RwInt32 offset, RwInt32 size);
void *WorldOpen(void *instance, RwInt32 offset, RwInt32 size);
void *WorldClose(void *instance, RwInt32 offset, RwInt32 size);
void *_rpBinaryWorldOpen(void *instance, RwInt32 offset, RwInt32 size);
void *_rpBinaryWorldClose(void *instance, RwInt32 offset, RwInt32 size);

// Bytes of each module's data in the instance block (0 for none).
extern const RwInt32 _rpMaterialModuleDataSize;
extern const RwInt32 _rpMeshModuleDataSize;
extern const RwInt32 _rpGeometryModuleDataSize;
extern const RwInt32 _rpClumpModuleDataSize;
extern const RwInt32 _rpLightModuleDataSize;
extern const RwInt32 _rpSectorModuleDataSize;
extern const RwInt32 _rpWorldModuleDataSize;
extern const RwInt32 _rpBinaryWorldModuleDataSize;

// Formats a world error code (the formatter RWWORLDERROR hands the report).
const RwChar *_rpWorldErrorStringV(RwInt32 code, va_list args);

// Records and reports an error of a world operation with plug-in id 2: a world code with
// the world's text, a common code (stored with id 0) with the common text.
#define RWWORLDERROR(...) RWPLUGINERROR(rwID_WORLDPLUGIN, _rpWorldErrorStringV, __VA_ARGS__)

// A byte count as an error argument (%d takes an RwInt32): counts beyond its range read as its maximum.
inline RwInt32 _rpWorldClampedSize(RwUInt64 bytes)
{
    return bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<RwInt32>(bytes);
}

// The checks every material operation makes: the module is open, the material is given
// and holds a reference (a material without one is freed: it is refused with the failure
// value rather than freed again).
#define RPMATERIALCHECK(material, ...)                                                       \
    do                                                                                       \
    {                                                                                        \
        RWASSERTM(_rpMaterialModule.numInstances, "materialModule.numInstances");           \
        RWASSERTRET(material, __VA_ARGS__);                                                  \
        RWASSERTRETM(0 < (material)->refCount, "0 < material->refCount", __VA_ARGS__);      \
    } while (0)

// The checks every geometry operation makes: the module is open, the geometry is given
// (refused otherwise with the failure value), is a geometry and holds a reference.
#define RPGEOMETRYCHECK(geometry, ...)                                                       \
    do                                                                                       \
    {                                                                                        \
        RWASSERTM(_rpGeometryModule.numInstances, "geometryModule.numInstances");           \
        RWASSERTRET(geometry, __VA_ARGS__);                                                  \
        RWASSERTM(rwObjectGetType(geometry) == rwGEOMETRYTYPE, "RWOBJECTISGEOMETRY(geometry)"); \
        RWASSERTM(0 < (geometry)->refCount, "0 < geometry->refCount");                      \
    } while (0)

// The checks every light operation makes: the module is open and the light is given and is
// a light (anything else would be written through as one).
#define RPLIGHTCHECK(light, ...)                                                             \
    do                                                                                       \
    {                                                                                        \
        RWASSERTM(_rpLightModule.numInstances, "lightModule.numInstances");                 \
        RWASSERTRET(light, __VA_ARGS__);                                                     \
        RWASSERTRETM(rwObjectGetType(light) == rwLIGHTTYPE, "RWOBJECTGETTYPE(light) == rpLIGHT", \
                     __VA_ARGS__);                                                           \
    } while (0)

// The clump module's data in the instance block: the free lists of atomics and clumps (their
// records are static in the module).
struct rpClumpGlobals
{
    RwFreeList *atomicFreeList;
    RwFreeList *clumpFreeList;
};

#define RPCLUMPGLOBAL(var) (RWMODULEGLOBAL(rpClumpGlobals, _rpClumpModule)->var)

struct RpWorld;

// A registered world: every world has one, so a sector's world can be found by address.
struct WorldRegEntry
{
    RpWorld *world;
    RwUInt32 size;   // bytes of the world's memory (whole block, or the registry's object size)
    RwLLLink link;   // in worldRegList
};

// The world module's data in the instance block.
struct rpWorldGlobals
{
    RwFreeList *worldRegFreeList;   // WorldRegEntry records; its header is static in the module
    RwLinkList worldRegList;        // registered worlds, the newest first
};

#define RPWORLDGLOBAL(var) (RWMODULEGLOBAL(rpWorldGlobals, _rpWorldModule)->var)

// The checks every world operation makes: the module is open and the world is given and is a
// world.
#define RPWORLDCHECK(world, ...)                                                             \
    do                                                                                       \
    {                                                                                        \
        RWASSERTM(_rpWorldModule.numInstances, "worldModule.numInstances");                 \
        RWASSERTRET(world, __VA_ARGS__);                                                     \
        RWASSERTRETM(rwObjectGetType(world) == rwWORLDTYPE, "RWOBJECTISWORLD(world)", __VA_ARGS__); \
    } while (0)

// Visits the world sectors under root from left to right until visit gives false. The walk
// keeps a stack of rpWORLDMAXBSPDEPTH + 1 entries: a deeper path is reported and the walk
// stops there, giving FALSE; TRUE otherwise (whether or not visit stopped it).
RwBool _rpWorldWalkLeaves(RpSector *root, bool (*visit)(RpWorldSector *sector, void *data), void *data);

// Calls callback on the lights of one of a world's light lists until it gives null; the next link
// is read before the callback, so it may remove the light it is given. False when it stopped.
bool _rpWorldForAllListedLights(RwLinkList *list, RpLightCallBack callback, void *data);

// --- World objects ---
extern RwModuleInfo _rpWorldObjModule;

// The world-object module's data in the instance block.
struct rpWorldObjGlobals
{
    RwFreeList *tieFreeList;        // RpTie records; its header is static in the module
    RwFreeList *lightTieFreeList;   // RpLightTie records; likewise
    RwUInt32 clumpFrustumStamp;     // advanced by every RwCameraForAllClumpsInFrustum
};

#define RPWORLDOBJGLOBAL(var) (RWMODULEGLOBAL(rpWorldObjGlobals, _rpWorldObjModule)->var)

// The world extensions of the four object types (plug-in id 0x509).
struct WorldAtomicExt
{
    RpWorld *world;                          // null when in none
    RwObjectHasFrameSyncFunction oldSync;    // the atomic's sync callback before the world's
};

struct WorldClumpExt
{
    RpWorld *world;
    RwUInt32 frustumStamp;   // clumpFrustumStamp when a frustum walk last reported the clump
};

struct WorldLightExt
{
    RpWorld *world;
    RwObjectHasFrameSyncFunction oldSync;
};

struct WorldCameraExt
{
    RpWorldSector **frustumSectors;   // in drawing order; null while there is no list
    RwInt32 frustumSectorSpace;       // capacity in entries
    RwInt32 numFrustumSectors;        // entries in use
    RpWorld *world;
    RwCameraBeginUpdateFunc oldBeginUpdate;
    RwCameraEndUpdateFunc oldEndUpdate;
    RwObjectHasFrameSyncFunction oldSync;
};

// Offsets of the extensions (set by their registrations).
extern RwInt32 _rpWorldAtomicExtOffset;
extern RwInt32 _rpWorldClumpExtOffset;
extern RwInt32 _rpWorldLightExtOffset;
extern RwInt32 _rpWorldCameraExtOffset;

// An object's extension (the registrations must have succeeded).
template <typename Ext> inline Ext *_rpWorldObjExt(const void *object, RwInt32 offset)
{
    return reinterpret_cast<Ext *>(static_cast<RwUInt8 *>(const_cast<void *>(object)) + offset);
}
#define WORLDATOMICEXT(atomic) _rpWorldObjExt<WorldAtomicExt>((atomic), _rpWorldAtomicExtOffset)
#define WORLDCLUMPEXT(clump) _rpWorldObjExt<WorldClumpExt>((clump), _rpWorldClumpExtOffset)
#define WORLDLIGHTEXT(light) _rpWorldObjExt<WorldLightExt>((light), _rpWorldLightExtOffset)
#define WORLDCAMERAEXT(camera) _rpWorldObjExt<WorldCameraExt>((camera), _rpWorldCameraExtOffset)

// The registrations of the world-object module and of the world extensions, in attach order;
// each gives the offset, negative when refused.
RwInt32 _rpWorldObjRegisterModule(void);
RwInt32 _rpWorldObjRegisterCameraExtension(void);
RwInt32 _rpWorldObjRegisterAtomicExtension(void);
RwInt32 _rpWorldObjRegisterClumpExtension(void);
RwInt32 _rpWorldObjRegisterLightExtension(void);

// Visits the world sectors under root that a box reaches (strictly past a plane's extents),
// left before right, until visit gives false; a path deeper than the walks' stack is reported
// and the walk stops. True unless visit stopped it.
bool _rpWorldForAllSectorsInBox(RpSector *root, const RwBBox *box, bool (*visit)(RpWorldSector *sector, void *data),
                                void *data);
