/* World sectors: the sector module's open and close, the sector registry,
 * the sector properties and pipeline, and the default render callback. The
 * module keeps no data; its open count tells sector operations that the
 * engine is started, and plug-ins register sector extensions only while it
 * is zero. */
#include "rpworldpriv.h"

// The open count. It starts at zero like other static data; _rpSectorOpen adds one and
// _rpSectorClose takes one away.
RwModuleInfo _rpSectorModule;

// Starting the registry at sizeof(RpWorldSector) puts plug-in data behind the struct's own fields.
RwPluginRegistry sectorTKList = rwPLUGINREGISTRYINIT(sizeof(RpWorldSector));

const RwInt32 _rpSectorModuleDataSize = 0;

// The open-count check takes no return value; the null check gets the caller's through the
// variadic part (0, nullptr or FALSE, to suit its return type). The do/while (0) makes the pair
// one statement, so it can follow an if without braces.
#define RPSECTORCHECK(sector, ...)                                                           \
    do                                                                                       \
    {                                                                                        \
        RWASSERTM(_rpSectorModule.numInstances, "sectorModule.numInstances");               \
        RWASSERTRET(sector, __VA_ARGS__);                                                    \
    } while (0)

// The offset and size go unused because the module has no data; instance is handed back unchanged.
void *_rpSectorOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpSectorModule.numInstances++;
    return instance;
}

void *_rpSectorClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    _rpSectorModule.numInstances--;
    return instance;
}

RwInt32 RpWorldSectorGetNumVertices(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, 0);
    return sector->numVertices;
}

RwInt32 RpWorldSectorGetNumPolygons(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, 0);
    return sector->numPolygons;
}

// The result points into the sector, so it must not be used once the sector is gone.
const RwBBox *RpWorldSectorGetBBox(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, nullptr);
    return &sector->boundingBox;
}

const RwBBox *RpWorldSectorGetTightBBox(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, nullptr);
    return &sector->tightBoundingBox;
}

// Null also stands for a sector without a mesh header. A callback that ends the walk early by
// giving null does not show in the result: the sector is returned all the same.
RpWorldSector *RpWorldSectorForAllMeshes(RpWorldSector *sector, RpMeshCallBack callback, void *data)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, nullptr);
    RWASSERTRET(callback, nullptr);
    if (!sector->mesh)
        return nullptr;
    _rpMeshHeaderForAllMeshes(sector->mesh, callback, data);
    return sector;
}

/* --- Pipeline --- */

RpWorldSector *RpWorldSectorSetPipeline(RpWorldSector *sector, RxPipeline *pipeline)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, nullptr);
    // The pipeline field is reached only after this type check, which, unlike the null check above
    // it, names no value to return.
    RWASSERTM(rwObjectGetType(sector) == rwSECTORATOMIC, "(((const RwObject *)(sector))->type)==(0xff)");
    sector->pipeline = pipeline;
    return sector;
}

// The pipeline comes back through the pointer, so a sector whose pipeline is null can still be
// told from a refused call, which gives null.
RpWorldSector *RpWorldSectorGetPipeline(RpWorldSector *sector, RxPipeline **pipeline)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, nullptr);
    RWASSERTRET(pipeline, nullptr);
    RWASSERTM(rwObjectGetType(sector) == rwSECTORATOMIC, "(((const RwObject *)(sector))->type)==(0xff)");
    *pipeline = sector->pipeline;
    return sector;
}

/* --- Plug-ins --- */

RwInt32 RpWorldSectorRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                    RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // Registering changes the size of a sector and the place of plug-in data in it. A sector made
    // earlier would lack that room, so registration has to come before the module is opened.
    RWASSERTM(!_rpSectorModule.numInstances, "!sectorModule.numInstances");
    RWASSERTM(size >= 0, "size >= 0");
    return _rwPluginRegistryAddPlugin(&sectorTKList, size, pluginID, constructCB, destructCB, copyCB);
}

// This attaches to the plug-in that pluginID names in sectorTKList, and all three callbacks are
// required together.
RwInt32 RpWorldSectorRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                          RwPluginDataChunkWriteCallBack writeCB,
                                          RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERTM(readCB, "readCB");
    RWASSERTM(writeCB, "writeCB");
    RWASSERTM(getSizeCB, "getSizeCB");
    return _rwPluginRegistryAddPluginStream(&sectorTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpWorldSectorSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERTM(alwaysCB, "alwaysCB");
    return _rwPluginRegistryAddPlgnStrmlwysCB(&sectorTKList, pluginID, alwaysCB);
}

RwInt32 RpWorldSectorSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB)
{
    RWAPIFUNCTION();
    RWASSERTM(rightsCB, "rightsCB");
    return _rwPluginRegistryAddPlgnStrmRightsCB(&sectorTKList, pluginID, rightsCB);
}

RwInt32 RpWorldSectorGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&sectorTKList, pluginID);
}

RwBool RpWorldSectorValidatePlugins(const RpWorldSector *sector)
{
    RWAPIFUNCTION();
    RPSECTORCHECK(sector, FALSE);
    return _rwPluginRegistryValidateObject(&sectorTKList, sector);
}
