/* Materials: creation from the module's free list, reference counts, the
 * texture reference, cloning, the plug-in registry and the module's open
 * and close.
 *
 * A material's texture reference is taken on the new texture before the old
 * one is released, so handing a material the texture it already has never
 * frees it in between. The reference count is 16 bits and a list read from a
 * file can repeat one material as often as it likes, so a reference beyond
 * the count's range is refused rather than wrapping it. */
#include "bamateri.h"

#include "rpworldpriv.h"

// Creates, shares and destroys materials whose entries carry plug-in data behind the built-in
// fields. Registrations grow the registry's object size, the module open sizes its free list from
// that total, and each create takes an entry, fills the built-in fields and then runs the plug-in
// constructors. Destroying drops a reference, and the last one undoes this in reverse.
// Registration therefore comes before the open, and materials have to be gone before the close.
// The free-list sizes and default coefficients are file-wide settings, read at the open and at
// each create respectively.
RwPluginRegistry materialTKList = rwPLUGINREGISTRYINIT(sizeof(RpMaterial));
RwModuleInfo _rpMaterialModule;

namespace
{

// Module data kept inside the engine instance, found through the offset that _rpMaterialOpen
// records.
struct rpMaterialGlobals
{
    RwFreeList *matFreeList;
};

// Storage handed to the free-list creation call, so it has to outlive the list; being static, it
// does.
RwFreeList materialFreeListSpace;
// Read only in _rpMaterialOpen, so a change while the module is open waits for the next open.
RwInt32 materialFreeListBlockSize = 256;
RwInt32 materialFreeListPreallocBlocks = 1;
const RwSurfaceProperties kUnitSurfaceProperties = {1.0f, 1.0f, 1.0f};
// Copied by value into each new material, so changing it leaves existing materials as they are.
RwSurfaceProperties defaultSurfaceProperties = kUnitSurfaceProperties;

rpMaterialGlobals *MaterialGlobals(void) { return RWMODULEGLOBAL(rpMaterialGlobals, _rpMaterialModule); }

/* Runs the destructors, releases the texture and gives the memory back. */
void MaterialFree(RpMaterial *material)
{
    // Destructors go first, while the texture and the other fields are still valid for them to
    // look at.
    _rwPluginRegistryDeInitObject(&materialTKList, material);
    if (material->texture)
        RwTextureDestroy(material->texture);
    RwFreeListFree(MaterialGlobals()->matFreeList, material);
}

} // namespace

const RwInt32 _rpMaterialModuleDataSize = sizeof(rpMaterialGlobals);

/* --- Module --- */

void _rpMaterialSetFreeListCreateParams(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    materialFreeListBlockSize = blockSize;
    materialFreeListPreallocBlocks = numBlocksToPrealloc;
}

void *_rpMaterialOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must precede MaterialGlobals(), which locates the globals through this offset.
    _rpMaterialModule.globalsOffset = offset;
    rpMaterialGlobals *globals = MaterialGlobals();
    // The entry size is fixed here: the struct plus the plug-in data registered so far.
    globals->matFreeList = RwFreeListCreateAndPreallocateSpace(materialTKList.sizeOfStruct,
                                                               materialFreeListBlockSize, 4,
                                                               materialFreeListPreallocBlocks, &materialFreeListSpace);
    if (!globals->matFreeList)
        return nullptr;
    // Counted only once the list exists, since RpMaterialCreate takes a nonzero count to mean it
    // can allocate.
    _rpMaterialModule.numInstances++;
    return instance;
}

void *_rpMaterialClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    rpMaterialGlobals *globals = MaterialGlobals();
    // No live material is visited here: one still held gets neither its destructors run nor its
    // texture released.
    if (globals->matFreeList)
        RwFreeListDestroy(globals->matFreeList);
    globals->matFreeList = nullptr;
    _rpMaterialModule.numInstances--;
    return instance;
}

void _rpMaterialSetDefaultSurfaceProperties(const RwSurfaceProperties *surfaceProperties)
{
    RWFUNCTION();
    // The struct is copied, so the caller's need not outlive the call; null restores 1, 1, 1.
    defaultSurfaceProperties = surfaceProperties ? *surfaceProperties : kUnitSurfaceProperties;
}

/* --- Objects --- */

RpMaterial *RpMaterialCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRETM(_rpMaterialModule.numInstances, "materialModule.numInstances", nullptr);

    auto *material = static_cast<RpMaterial *>(RwFreeListAlloc(MaterialGlobals()->matFreeList));
    if (!material)
        return nullptr;
    // All built-in fields are set before the plug-in constructors run, so a constructor sees a
    // complete material.
    material->texture = nullptr;
    material->color.red = 255;
    material->color.green = 255;
    material->color.blue = 255;
    material->color.alpha = 255;
    material->pipeline = nullptr;
    material->surfaceProps = defaultSurfaceProperties;
    material->refCount = 1;
    if (!_rwPluginRegistryInitObject(&materialTKList, material))
    {
        // Returned straight to the list, because MaterialFree would run the destructors on an
        // object whose construction failed. There is no texture to release yet.
        RwFreeListFree(MaterialGlobals()->matFreeList, material);
        return nullptr;
    }
    return material;
}

RwBool RpMaterialDestroy(RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, FALSE);
    // With two holders the first call takes the count from 2 to 1 and the second frees the
    // material, so a live count never reaches 0.
    if (material->refCount <= 1)
        MaterialFree(material);
    else
        material->refCount--;
    return TRUE;
}

RpMaterial *RpMaterialAddRef(RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    /* The count is 16 bits: a reference more would wrap it and free the material early. */
    RWASSERTRETM(material->refCount < rpMATERIALMAXREFS, "material->refCount < rpMATERIALMAXREFS", nullptr);
    material->refCount++;
    return material;
}

// The clone starts with one reference of its own, whatever the source's count: cloning a material
// held five times gives a count of 1.
RpMaterial *RpMaterialClone(RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);

    RpMaterial *clone = RpMaterialCreate();
    if (!clone)
        return nullptr;
    // Going through the setter gives the clone its own texture reference, so either material can
    // be destroyed first.
    if (material->texture)
        RpMaterialSetTexture(clone, material->texture);
    clone->color = material->color;

    RxPipeline *pipeline = nullptr;
    // Stops at the first step that fails. The clone's count is still 1, so the destroy below frees
    // it along with its texture reference.
    if (!RpMaterialGetPipeline(material, &pipeline) || !RpMaterialSetPipeline(clone, pipeline) ||
        !RpMaterialSetSurfaceProperties(clone, RpMaterialGetSurfaceProperties(material)))
    {
        RpMaterialDestroy(clone);
        return nullptr;
    }
    // Comes last, so copy callbacks find the clone constructed and its built-in fields already
    // matching the source.
    _rwPluginRegistryCopyObject(&materialTKList, clone, material);
    return clone;
}

/* --- Properties --- */

RpMaterial *RpMaterialSetColor(RpMaterial *material, const RwRGBA *color)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    RWASSERTRET(color, nullptr);
    material->color = *color;
    return material;
}

const RwRGBA *RpMaterialGetColor(const RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    // Points into the material: it shows later colour changes and is valid only as long as the
    // material lives.
    return &material->color;
}

RpMaterial *RpMaterialSetSurfaceProperties(RpMaterial *material, const RwSurfaceProperties *surfaceProperties)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    RWASSERTRET(surfaceProperties, nullptr);
    material->surfaceProps = *surfaceProperties;
    return material;
}

const RwSurfaceProperties *RpMaterialGetSurfaceProperties(const RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    return &material->surfaceProps;
}

RpMaterial *RpMaterialSetTexture(RpMaterial *material, RwTexture *texture)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    // The caller keeps its own reference. A null texture skips this step and leaves the material
    // untextured.
    if (texture)
        RwTextureAddRef(texture);
    if (material->texture)
        RwTextureDestroy(material->texture);
    material->texture = texture;
    return material;
}

RwTexture *RpMaterialGetTexture(const RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    // No reference is added, so a caller keeping the texture beyond the material's hold on it must
    // take one.
    return material->texture;
}

/* --- Plug-ins --- */

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // Zero is accepted, which lets a plug-in register callbacks without storing data.
    RWASSERTRET(size >= 0, -1);
    // Entries are sized at the open, so data registered afterwards would lie past the end of those
    // already allocated.
    RWASSERTM(!_rpMaterialModule.numInstances, "!materialModule.numInstances");
    return _rwPluginRegistryAddPlugin(&materialTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpMaterialRegisterPluginStream(RwUInt32 pluginID, RwPluginDataChunkReadCallBack readCB,
                                       RwPluginDataChunkWriteCallBack writeCB,
                                       RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWAPIFUNCTION();
    RWASSERT(readCB);
    RWASSERT(writeCB);
    RWASSERT(getSizeCB);
    return _rwPluginRegistryAddPluginStream(&materialTKList, pluginID, readCB, writeCB, getSizeCB);
}

RwInt32 RpMaterialSetStreamAlwaysCallBack(RwUInt32 pluginID, RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWAPIFUNCTION();
    RWASSERT(alwaysCB);
    return _rwPluginRegistryAddPlgnStrmlwysCB(&materialTKList, pluginID, alwaysCB);
}

RwInt32 RpMaterialSetStreamRightsCallBack(RwUInt32 pluginID, RwPluginDataChunkRightsCallBack rightsCB)
{
    RWAPIFUNCTION();
    RWASSERT(NULL != rightsCB);
    return _rwPluginRegistryAddPlgnStrmRightsCB(&materialTKList, pluginID, rightsCB);
}

RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&materialTKList, pluginID);
}

RwBool RpMaterialValidatePlugins(const RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, FALSE);
    return _rwPluginRegistryValidateObject(&materialTKList, material);
}
