/* Textures and texture dictionaries: records, reference counts, names,
 * filter and addressing bits, dictionaries and look-up by name, and the
 * module's callbacks.
 *
 * A dictionary takes no reference on the textures it holds. Destroying it
 * releases each of them once; one that still has references afterwards is
 * taken out first, so it never points at the freed dictionary. The default
 * dictionary made at open is forgotten as soon as anyone destroys it, so a
 * later dictionary that happens to reuse its memory is not mistaken for it
 * at close. */
#include "batextur.h"

#include "rwcore.h"
#include "rwmodules.h"

// Keeps texture and dictionary records and the settings that steer reading and mipmap generation.
// Opening the module reserves the records' free lists and installs default callbacks; nearly all
// the API refuses to work until then. RwTextureRead ties the parts together: the find callback
// looks for a loaded texture, then the read callback makes one, which joins the current
// dictionary. Dropping the last reference to a texture tears it down together with its raster. The
// two plug-in registries fix the record sizes, so plug-ins must be registered before opening.
RwPluginRegistry textureTKList = rwPLUGINREGISTRYINIT(sizeof(RwTexture));
RwPluginRegistry texDictTKList = rwPLUGINREGISTRYINIT(sizeof(RwTexDictionary));

namespace
{

// Per-engine state, stored in the block the engine sets aside for this module and reached through
// RWTEXTUREGLOBAL. The variables after it are plain statics instead, so the free-list sizes can be
// chosen before any engine block exists.
struct rwTextureGlobals
{
    RwLinkList texDictList;            /* every dictionary, the newest first */
    RwFreeList *textureFreeList;
    RwFreeList *texDictFreeList;
    // Holds no reference and owns nothing. RwTexDictionaryDestroy clears it when the dictionary it
    // points to is destroyed.
    RwTexDictionary *currentTexDict;   /* or null */
    RwTextureCallBackRead textureReadFunc;
    RwTextureCallBackFind textureFindFunc;
    RwBool mipmapping;
    RwBool autoMipmapping;
    RwTextureCallBackMipmapGeneration mipmapGenerationCallBack;
    RwTextureCallBackMipmapName mipmapNameCallBack;
};

// Its numInstances is the gate the API functions test: zero means the module is closed, and its
// globals must not be touched.
RwModuleInfo textureModule;
RwTexDictionary *defaultTexDict;       /* made at open; null once destroyed */
RwFreeList textureFreeListSpace;
RwFreeList texDictFreeListSpace;
// Sizes used the next time _rwTextureOpen runs; changing them does not affect lists that already
// exist.
RwInt32 textureFreeListBlockSize = 128;
RwInt32 textureFreeListPreallocBlocks = 1;
RwInt32 texDictFreeListBlockSize = 5;
RwInt32 texDictFreeListPreallocBlocks = 1;

// Valid only once _rwTextureOpen has stored globalsOffset, since the address is worked out from
// it.
rwTextureGlobals *TextureGlobals(void)
{
    return RWMODULEGLOBAL(rwTextureGlobals, textureModule);
}

#define RWTEXTUREGLOBAL(var) (TextureGlobals()->var)

// Steps back from the link embedded in a texture to the record holding it, so the list needs no
// nodes of its own. The list terminator is not inside a texture and must not be passed here.
RwTexture *TextureFromDictLink(RwLLLink *link)
{
    return rwLLLinkGetData(link, RwTexture, dictLink);
}

RwTexDictionary *DictFromDictsLink(RwLLLink *link)
{
    return rwLLLinkGetData(link, RwTexDictionary, dictsLink);
}

/* Names match character by character, only a-z folded onto A-Z, and only when both end together. */
bool StringCompare(const RwChar *a, const RwChar *b)
{
    // "Wall01" matches "WALL01"; "wall" against "wall2" fails when the terminator meets '2'. Bytes
    // outside a-z are compared unchanged, so accented letters match only themselves.
    for (;; ++a, ++b)
    {
        RwChar ca = *a;
        RwChar cb = *b;
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<RwChar>(ca - 'a' + 'A');
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<RwChar>(cb - 'a' + 'A');
        // Testing for a difference before testing for the end means neither string is read past
        // its terminator: once one ends, the other either ends too or differs.
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

RwTexture *TextureDefaultFind(const RwChar *name)
{
    // With a current dictionary, that one alone is searched and a miss is final. The walk over all
    // dictionaries happens only when none is current.
    if (RWTEXTUREGLOBAL(currentTexDict))
        return RwTexDictionaryFindNamedTexture(RWTEXTUREGLOBAL(currentTexDict), name);

    RwLinkList *dicts = &RWTEXTUREGLOBAL(texDictList);
    for (RwLLLink *cur = rwLinkListGetFirstLLLink(dicts); cur != rwLinkListGetTerminator(dicts);
         cur = rwLLLinkGetNext(cur))
    {
        RwTexture *found = RwTexDictionaryFindNamedTexture(DictFromDictsLink(cur), name);
        if (found)
            return found;
    }
    return nullptr;
}

/* Copies at most 31 characters and the terminator; longer names are reported and cut. */
void TextureCopyName(RwChar *dst, const RwChar *src, const RwChar *funcName)
{
    size_t length = 0;
    // The bound is tested before the character, so no more than 32 characters of the source are
    // looked at, however long it is. A 31-character name stops at 31 and fits whole; one of 32 or
    // more stops at 32 and is cut to 31.
    while (length < rwTEXTUREBASENAMELENGTH && src[length] != '\0')
        length++;
    if (length >= rwTEXTUREBASENAMELENGTH)
    {
        // The caller passes its own function name so that the report points at the API call rather
        // than at this helper. The last argument is the first character that gets dropped.
        _rwErrorReport(RWFILENAME, __LINE__, funcName, rwID_COREPLUGIN, _rwCoreErrorStringV,
                       E_RW_STRING_TRUNCATION, src, static_cast<RwInt32>(rwTEXTUREBASENAMELENGTH),
                       static_cast<RwInt32>(rwTEXTUREBASENAMELENGTH - 1),
                       static_cast<int>(src[rwTEXTUREBASENAMELENGTH - 1]));
        length = rwTEXTUREBASENAMELENGTH - 1;
    }
    for (size_t i = 0; i < length; i++)
        dst[i] = src[i];
    dst[length] = '\0';
}

/* The last reference went: plug-ins, dictionary, raster, then the record. */
void TextureAnnihilate(RwTexture *texture)
{
    // Holds a temporary reference during teardown, raising the count from 0 to 1. A plug-in
    // destructor may then add and release a reference (1 to 2 and back to 1) without reaching zero
    // and entering this function again.
    texture->refCount++;
    RWASSERT(texture->refCount > 0);
    // Destructors run first, while the raster, names and dictionary are still in place for them to
    // read.
    _rwPluginRegistryDeInitObject(&textureTKList, texture);
    // Must come before the record is freed, or the dictionary's list would keep a link into freed
    // memory. Does nothing when the texture is in no dictionary.
    RwTexDictionaryRemoveTexture(texture);
    if (texture->raster)
    {
        // A texture owns its raster at this point. Code that wants to keep the raster has to
        // detach it beforehand with RwTextureSetRaster(texture, nullptr).
        RwRasterDestroy(texture->raster);
        texture->raster = nullptr;
    }
    // Takes back the temporary reference; the check then notices a destructor that added a
    // reference and kept it.
    texture->refCount--;
    RWASSERT(texture->refCount <= 0);
    RwFreeListFree(RWTEXTUREGLOBAL(textureFreeList), texture);
}

} // namespace

// The extern is needed because a namespace-scope const otherwise has internal linkage in C++. It
// gives other files the size of a struct whose type they cannot see.
extern const RwInt32 _rwTextureModuleDataSize = sizeof(rwTextureGlobals);

// The failure argument is the value the enclosing function returns, so it must suit that
// function's return type. The do/while wrapper makes the macro one statement. The count test means
// a texture must already hold a reference before it goes to the API functions using this check.
#define TEXTUREASSERT(texture, failure)                     \
    do                                                      \
    {                                                       \
        RWASSERTRET(textureModule.numInstances, failure);   \
        RWASSERTRET(texture, failure);                      \
        RWASSERT(0 < (texture->refCount));                  \
    } while (0)

// The dictionary counterpart of TEXTUREASSERT. The type test reads the common RwObject header,
// which rwObjectInitialize fills in when the dictionary is created.
#define DICTASSERT(dict, failure)                                    \
    do                                                               \
    {                                                                \
        RWASSERTRET(textureModule.numInstances, failure);            \
        RWASSERTRET(dict, failure);                                  \
        RWASSERT((((const RwObject *)(dict))->type)==(6));           \
    } while (0)

/* --- Module --- */

void TextureFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    // Takes effect at the next open, because _rwTextureOpen alone reads these values.
    textureFreeListBlockSize = blockSize;
    textureFreeListPreallocBlocks = numBlocksToPrealloc;
}

void TexDictionaryFreeListParamsSet(RwInt32 blockSize, RwInt32 numBlocksToPrealloc)
{
    texDictFreeListBlockSize = blockSize;
    texDictFreeListPreallocBlocks = numBlocksToPrealloc;
}

// Builds the module in dependency order: globals, free lists, dictionary list, default dictionary,
// settings. A null return tells the caller that opening failed, and each failure path first
// destroys the free lists made so far.
void *_rwTextureOpen(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    // Must precede TextureGlobals, which uses this offset to find the block.
    textureModule.globalsOffset = offset;
    rwTextureGlobals *globals = TextureGlobals();
    *globals = rwTextureGlobals{};

    // The element size comes from the registry, so each record has room for the data of the
    // plug-ins registered up to now. This is why registration is refused once the module is open.
    globals->textureFreeList = RwFreeListCreateAndPreallocateSpace(
        textureTKList.sizeOfStruct, textureFreeListBlockSize, 4, textureFreeListPreallocBlocks,
        &textureFreeListSpace);
    if (!globals->textureFreeList)
        return nullptr;

    globals->texDictFreeList = RwFreeListCreateAndPreallocateSpace(
        texDictTKList.sizeOfStruct, texDictFreeListBlockSize, 4, texDictFreeListPreallocBlocks,
        &texDictFreeListSpace);
    if (!globals->texDictFreeList)
    {
        RwFreeListDestroy(globals->textureFreeList);
        globals->textureFreeList = nullptr;
        return nullptr;
    }

    rwLinkListInitialize(&globals->texDictList);
    // Raised before the default dictionary is made, because RwTexDictionaryCreate refuses to run
    // while the count is zero. The failure path below lowers it again.
    textureModule.numInstances++;

    defaultTexDict = RwTexDictionaryCreate();
    globals->currentTexDict = defaultTexDict;
    if (!defaultTexDict)
    {
        RwFreeListDestroy(globals->texDictFreeList);
        RwFreeListDestroy(globals->textureFreeList);
        globals->texDictFreeList = nullptr;
        globals->textureFreeList = nullptr;
        textureModule.numInstances--;
        return nullptr;
    }

    globals->mipmapping = FALSE;
    globals->autoMipmapping = FALSE;
    // Installed last; making the default dictionary needs none of them. They can be replaced
    // through the setters while the module is open, and each open puts the defaults back.
    globals->textureFindFunc = TextureDefaultFind;
    globals->textureReadFunc = _rwTextureDefaultRead;
    globals->mipmapGenerationCallBack = _rwTextureRasterDefaultBuildMipmaps;
    globals->mipmapNameCallBack = _rwTextureDefaultMipmapName;
    return instance;
}

void *_rwTextureClose(void *instance, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    rwTextureGlobals *globals = TextureGlobals();
    // Dictionaries and textures return their records to these lists, so the default dictionary can
    // be destroyed only while both lists exist.
    if (globals->textureFreeList && globals->texDictFreeList)
    {
        // Null here means someone already destroyed the default dictionary, so there is nothing
        // left to release.
        if (defaultTexDict)
        {
            RwTexDictionaryDestroy(defaultTexDict);
            defaultTexDict = nullptr;
        }
        // Looked at after the default dictionary has gone, so whatever is still listed was created
        // by a caller and not destroyed.
        const RwBool texDictsExistOnShutdown = !rwLinkListEmpty(&globals->texDictList);
        RWASSERT(FALSE == texDictsExistOnShutdown);
    }
    if (globals->texDictFreeList)
    {
        RwFreeListDestroy(globals->texDictFreeList);
        globals->texDictFreeList = nullptr;
    }
    if (globals->textureFreeList)
    {
        RwFreeListDestroy(globals->textureFreeList);
        globals->textureFreeList = nullptr;
    }
    globals->currentTexDict = nullptr;
    textureModule.numInstances--;
    return instance;
}

/* --- Textures --- */

RwTexture *RwTextureCreate(RwRaster *raster)
{
    // On success the texture takes over the raster, which may be null. On failure the raster is
    // untouched and still belongs to the caller, which is why TextureMake destroys it itself.
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    if (raster)
        RWASSERT((raster->cType == rwRASTERTYPETEXTURE) || (raster->cType == rwRASTERTYPECAMERATEXTURE) ||
                 (raster->cType == rwRASTERTYPECAMERA));
    RWASSERTRET(RWTEXTUREGLOBAL(textureFreeList), nullptr);

    RwTexture *texture = static_cast<RwTexture *>(RwFreeListAlloc(RWTEXTUREGLOBAL(textureFreeList)));
    if (!texture)
        return nullptr;

    texture->dict = nullptr;
    rwLLLinkInitialize(&texture->dictLink);
    texture->name[0] = '\0';
    texture->mask[0] = '\0';
    texture->raster = raster;
    // Set before the two setters below, whose checks require a positive count.
    texture->refCount = 1;
    // Cleared first because each setter keeps the bits it does not own, and a record from the free
    // list may hold old values.
    texture->filterAddressing = 0;
    RwTextureSetAddressing(texture, rwTEXTUREADDRESSWRAP);
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);

    // Runs once all the core fields are valid, so constructors can use the texture. If one fails,
    // only the record is freed and the raster is left alone.
    if (!_rwPluginRegistryInitObject(&textureTKList, texture))
    {
        RwFreeListFree(RWTEXTUREGLOBAL(textureFreeList), texture);
        return nullptr;
    }
    return texture;
}

// Releases one reference. TRUE does not mean the record was freed: a count of 2 drops to 1 and the
// texture lives on, while a count of 1 drops to 0 and tears it down. Null is accepted and does
// nothing.
RwBool RwTextureDestroy(RwTexture *texture)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    if (!texture)
        return TRUE;
    RWASSERT(0 < (texture->refCount));

    texture->refCount--;
    if (texture->refCount <= 0)
        TextureAnnihilate(texture);
    return TRUE;
}

RwTexture *RwTextureAddRef(RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    texture->refCount++;
    return texture;
}

RwTexture *RwTextureSetRaster(RwTexture *texture, RwRaster *raster)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    if (!raster)
    {
        // Detaching does not go through the device function and does not destroy the old raster. A
        // caller that still needs that raster must fetch it with RwTextureGetRaster first.
        texture->raster = nullptr;
        return texture;
    }
    RWASSERT((raster->cType == rwRASTERTYPETEXTURE) || (raster->cType == rwRASTERTYPECAMERATEXTURE) ||
             (raster->cType == rwRASTERTYPECAMERA));

    // Attaching a raster is the device's job, so the raster field is not assigned here. A zero
    // result from the device reaches the caller as null.
    RwStandardFunc TextureSetRasterFunc = RWSRCGLOBAL(stdFunc)[rwSTANDARDTEXTURESETRASTER];
    RWASSERTRET(NULL != TextureSetRasterFunc, nullptr);
    if (!TextureSetRasterFunc(texture, raster, 0))
        return nullptr;
    return texture;
}

RwRaster *RwTextureGetRaster(const RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    return texture->raster;
}

RwTexture *RwTextureSetName(RwTexture *texture, const RwChar *name)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    RWASSERTRET(name, nullptr);
    TextureCopyName(texture->name, name, __func__);
    return texture;
}

RwTexture *RwTextureSetMaskName(RwTexture *texture, const RwChar *maskName)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    // Null is refused; an empty string is the way to say there is no mask, as TextureMake does.
    RWASSERTRET(maskName, nullptr);
    TextureCopyName(texture->mask, maskName, __func__);
    return texture;
}

RwChar *RwTextureGetName(RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    // Points into the record itself: a later RwTextureSetName changes the text behind it, and it
    // dies with the texture.
    return texture->name;
}

RwChar *RwTextureGetMaskName(RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    return texture->mask;
}

RwTexDictionary *RwTextureGetDictionary(RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    return texture->dict;
}

RwTexture *RwTextureSetFilterMode(RwTexture *texture, RwInt32 filtering)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    // filterAddressing packs three fields: bits 0-7 the filter mode, bits 8-11 the U addressing
    // and bits 12-15 the V addressing. Masking both sides keeps an oversized filter value from
    // spilling into the addressing bits.
    texture->filterAddressing = (texture->filterAddressing & ~0xFFu) | (static_cast<RwUInt32>(filtering) & 0xFFu);
    return texture;
}

RwInt32 RwTextureGetFilterMode(const RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, 0);
    return static_cast<RwInt32>(texture->filterAddressing & 0xFFu);
}

RwTexture *RwTextureSetAddressing(RwTexture *texture, RwInt32 addressing)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    const RwUInt32 mode = static_cast<RwUInt32>(addressing) & 0xFu;
    // Writes one mode to both directions: mode 3 sets the second byte to 0x33, leaving the filter
    // byte and the upper 16 bits as they were.
    texture->filterAddressing = (texture->filterAddressing & ~0xFF00u) | (mode << 8) | (mode << 12);
    return texture;
}

RwTexture *RwTextureSetAddressingU(RwTexture *texture, RwInt32 addressing)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    const RwUInt32 mode = static_cast<RwUInt32>(addressing) & 0xFu;
    texture->filterAddressing = (texture->filterAddressing & ~0x0F00u) | (mode << 8);
    return texture;
}

RwTexture *RwTextureSetAddressingV(RwTexture *texture, RwInt32 addressing)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, nullptr);
    const RwUInt32 mode = static_cast<RwUInt32>(addressing) & 0xFu;
    texture->filterAddressing = (texture->filterAddressing & ~0xF000u) | (mode << 12);
    return texture;
}

RwInt32 RwTextureGetAddressing(const RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, 0);
    const RwUInt32 u = (texture->filterAddressing >> 8) & 0xFu;
    const RwUInt32 v = (texture->filterAddressing >> 12) & 0xFu;
    // One value can be reported only when both directions agree. Bits 0x2100 give u = 1 and v = 2,
    // so the "not a single mode" constant is returned and the caller must ask for U and V
    // separately.
    return u == v ? static_cast<RwInt32>(u) : rwTEXTUREADDRESSNATEXTUREADDRESS;
}

RwInt32 RwTextureGetAddressingU(const RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, 0);
    return static_cast<RwInt32>((texture->filterAddressing >> 8) & 0xFu);
}

RwInt32 RwTextureGetAddressingV(const RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, 0);
    return static_cast<RwInt32>((texture->filterAddressing >> 12) & 0xFu);
}

// Returns a loaded texture if the find callback knows the name, otherwise reads it. The search
// uses the name alone, so a hit comes back whatever mask it was loaded with.
RwTexture *RwTextureRead(const RwChar *name, const RwChar *maskName)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    RWASSERTRET(name, nullptr);

    RwTextureCallBackFind findFunc = RWTEXTUREGLOBAL(textureFindFunc);
    RWASSERT(RWTEXTUREGLOBAL(textureFindFunc));
    if (findFunc)
    {
        RwTexture *found = findFunc(name);
        if (found)
        {
            // The find callback hands back a borrowed texture, so the caller's reference is added
            // here; a replacement callback should not add one itself.
            RwTextureAddRef(found);
            return found;
        }
    }

    RwTextureCallBackRead readFunc = RWTEXTUREGLOBAL(textureReadFunc);
    RwTexture *texture = readFunc ? readFunc(name, maskName) : nullptr;
    if (texture)
    {
        // The new texture enters the dictionary with the count the read callback gave it, 1 for
        // the default reader. That is the same reference dictionary destruction releases; reading
        // the name again finds the texture and raises the count to 2.
        if (RWTEXTUREGLOBAL(currentTexDict))
            RwTexDictionaryAddTexture(RWTEXTUREGLOBAL(currentTexDict), texture);
        return texture;
    }

    // The error text needs a real string, so a null mask name is replaced before it is formatted.
    RWERROR(E_RW_READTEXMASK, name, maskName ? maskName : "(null)");
    return nullptr;
}

/* --- Dictionaries --- */

RwTexDictionary *RwTexDictionaryCreate(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    RWASSERTRET(RWTEXTUREGLOBAL(texDictFreeList), nullptr);

    RwTexDictionary *dict = static_cast<RwTexDictionary *>(RwFreeListAlloc(RWTEXTUREGLOBAL(texDictFreeList)));
    if (!dict)
        return nullptr;

    rwObjectInitialize(dict, rwTEXDICTIONARYTYPE, 0);
    rwLinkListInitialize(&dict->textures);
    // Linked before the plug-in constructors run, so they already see the dictionary among the
    // others. A failed constructor therefore means unlinking before the record is freed.
    rwLinkListAddLLLink(&RWTEXTUREGLOBAL(texDictList), &dict->dictsLink);

    if (!_rwPluginRegistryInitObject(&texDictTKList, dict))
    {
        rwLinkListRemoveLLLink(&dict->dictsLink);
        RwFreeListFree(RWTEXTUREGLOBAL(texDictFreeList), dict);
        return nullptr;
    }
    return dict;
}

RwBool RwTexDictionaryDestroy(RwTexDictionary *dict)
{
    RWAPIFUNCTION();
    DICTASSERT(dict, FALSE);

    // Both pointers are cleared before any texture is released, so a texture destructor that asks
    // for the current dictionary does not get the dying one.
    if (RWTEXTUREGLOBAL(currentTexDict) == dict)
        RWTEXTUREGLOBAL(currentTexDict) = nullptr;
    if (defaultTexDict == dict)
        defaultTexDict = nullptr;

    RwLinkList *textures = &dict->textures;
    RwLLLink *cur = rwLinkListGetFirstLLLink(textures);
    while (cur != rwLinkListGetTerminator(textures))
    {
        // Fetched before the release, since afterwards the current link is either reset or in
        // freed memory.
        RwLLLink *next = rwLLLinkGetNext(cur);
        RwTexture *texture = TextureFromDictLink(cur);
        /* A texture that outlives this release must not keep pointing here. */
        if (texture->refCount > 1)
            RwTexDictionaryRemoveTexture(texture);
        // With a count of 2 the texture has just been unlinked and survives with count 1 and no
        // dictionary. With a count of 1 this call destroys it, and the teardown does the
        // unlinking.
        RwTextureDestroy(texture);
        cur = next;
    }

    // Dictionary plug-ins are torn down after the textures have been released, so their
    // destructors see an emptied list.
    _rwPluginRegistryDeInitObject(&texDictTKList, dict);
    rwLinkListRemoveLLLink(&dict->dictsLink);
    RwFreeListFree(RWTEXTUREGLOBAL(texDictFreeList), dict);
    return TRUE;
}

RwTexture *RwTexDictionaryAddTexture(RwTexDictionary *dict, RwTexture *texture)
{
    RWAPIFUNCTION();
    DICTASSERT(dict, nullptr);
    TEXTUREASSERT(texture, nullptr);

    // A texture has a single link and so can be in one dictionary at a time; adding it elsewhere
    // moves it. The reference count does not change in either case.
    if (texture->dict)
        rwLinkListRemoveLLLink(&texture->dictLink);
    texture->dict = dict;
    rwLinkListAddLLLink(&dict->textures, &texture->dictLink);
    return texture;
}

RwTexture *RwTexDictionaryRemoveTexture(RwTexture *texture)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    RWASSERTRET(texture, nullptr);
    if (texture->dict)
    {
        // The link is reset and the dictionary pointer cleared together, since other functions
        // take a non-null pointer to mean the link is in a list. Removing twice is harmless, and
        // the caller's references are unaffected.
        rwLinkListRemoveLLLink(&texture->dictLink);
        rwLLLinkInitialize(&texture->dictLink);
        texture->dict = nullptr;
    }
    return texture;
}

RwTexture *RwTexDictionaryFindNamedTexture(RwTexDictionary *dict, const RwChar *name)
{
    RWAPIFUNCTION();
    DICTASSERT(dict, nullptr);
    RWASSERTRET(name, nullptr);

    RwLinkList *textures = &dict->textures;
    for (RwLLLink *cur = rwLinkListGetFirstLLLink(textures); cur != rwLinkListGetTerminator(textures);
         cur = rwLLLinkGetNext(cur))
    {
        RwTexture *texture = TextureFromDictLink(cur);
        // Names need not be unique within a dictionary; the first match in list order is returned,
        // without an added reference.
        if (StringCompare(texture->name, name))
            return texture;
    }
    return nullptr;
}

const RwTexDictionary *RwTexDictionaryForAllTextures(const RwTexDictionary *dict, RwTextureCallBack fpCallBack,
                                                     void *data)
{
    RWAPIFUNCTION();
    DICTASSERT(dict, nullptr);
    RWASSERTRET(fpCallBack, nullptr);

    RwLinkList *textures = const_cast<RwLinkList *>(&dict->textures);
    RwLLLink *cur = rwLinkListGetFirstLLLink(textures);
    while (cur != rwLinkListGetTerminator(textures))
    {
        // Saved before the callback, which may therefore remove or destroy the texture it is
        // given. It must not unlink or destroy the following one, because the walk continues from
        // there.
        RwLLLink *next = rwLLLinkGetNext(cur);
        // A null result ends the walk early, but the function still returns the dictionary, so
        // callers must report an early stop through data.
        if (!fpCallBack(TextureFromDictLink(cur), data))
            break;
        cur = next;
    }
    return dict;
}

RwBool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack fpCallBack, void *data)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RWASSERTRET(fpCallBack, FALSE);

    RwLinkList *dicts = &RWTEXTUREGLOBAL(texDictList);
    RwLLLink *cur = rwLinkListGetFirstLLLink(dicts);
    while (cur != rwLinkListGetTerminator(dicts))
    {
        // As in the texture walk, the callback may destroy the dictionary it receives but not the
        // next one.
        RwLLLink *next = rwLLLinkGetNext(cur);
        if (!fpCallBack(DictFromDictsLink(cur), data))
            break;
        cur = next;
    }
    return TRUE;
}

RwTexDictionary *RwTexDictionarySetCurrent(RwTexDictionary *dict)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    // Null is allowed and means no current dictionary: new textures then join none, and the
    // default find searches them all. Setting a dictionary takes no reference and leaves the
    // previous one alive.
    if (dict)
        RWASSERT((((const RwObject *)(dict))->type)==(6));
    RWTEXTUREGLOBAL(currentTexDict) = dict;
    return dict;
}

RwTexDictionary *RwTexDictionaryGetCurrent(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    return RWTEXTUREGLOBAL(currentTexDict);
}

/* --- Module settings --- */

RwBool RwTextureSetFindCallBack(RwTextureCallBackFind fpCallBack)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RWASSERTRET(fpCallBack, FALSE);
    RWTEXTUREGLOBAL(textureFindFunc) = fpCallBack;
    return TRUE;
}

RwTextureCallBackFind RwTextureGetFindCallBack(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    return RWTEXTUREGLOBAL(textureFindFunc);
}

RwBool RwTextureSetReadCallBack(RwTextureCallBackRead fpCallBack)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RWASSERTRET(fpCallBack, FALSE);
    // The callback must return a texture that already carries a reference for the caller, because
    // RwTextureRead adds one only to textures that were found.
    RWTEXTUREGLOBAL(textureReadFunc) = fpCallBack;
    return TRUE;
}

RwTextureCallBackRead RwTextureGetReadCallBack(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    return RWTEXTUREGLOBAL(textureReadFunc);
}

RwBool RwTextureSetMipmapping(RwBool enable)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    // The default reader consults this on each read to choose between one image and a full set of
    // levels; textures already loaded do not change.
    RWTEXTUREGLOBAL(mipmapping) = enable;
    return TRUE;
}

RwBool RwTextureGetMipmapping(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    return RWTEXTUREGLOBAL(mipmapping);
}

RwBool RwTextureSetAutoMipmapping(RwBool enable)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    // With the default reader this matters only while mipmapping is on too, since the flag is
    // looked at only on the mipmap path.
    RWTEXTUREGLOBAL(autoMipmapping) = enable;
    return TRUE;
}

RwBool RwTextureGetAutoMipmapping(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    return RWTEXTUREGLOBAL(autoMipmapping);
}

RwBool _rwTextureSetAutoMipMapState(RwBool enable)
{
    RWFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    // Switches both settings together, whereas the matching getter reports the automatic one
    // alone. After RwTextureSetMipmapping(FALSE) the getter can still answer TRUE.
    RWTEXTUREGLOBAL(mipmapping) = enable;
    RWTEXTUREGLOBAL(autoMipmapping) = enable;
    return TRUE;
}

RwBool _rwTextureGetAutoMipMapState(void)
{
    RWFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    return RWTEXTUREGLOBAL(autoMipmapping);
}

RwBool RwTextureSetMipmapGenerationCallBack(RwTextureCallBackMipmapGeneration callback)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RWASSERTRET(callback, FALSE);
    RWTEXTUREGLOBAL(mipmapGenerationCallBack) = callback;
    return TRUE;
}

RwTextureCallBackMipmapGeneration RwTextureGetMipmapGenerationCallBack(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    return RWTEXTUREGLOBAL(mipmapGenerationCallBack);
}

RwBool RwTextureSetMipmapNameCallBack(RwTextureCallBackMipmapName callback)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RWASSERTRET(callback, FALSE);
    RWTEXTUREGLOBAL(mipmapNameCallBack) = callback;
    return TRUE;
}

RwTextureCallBackMipmapName RwTextureGetMipmapNameCallBack(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, nullptr);
    return RWTEXTUREGLOBAL(mipmapNameCallBack);
}

// Edits the caller's buffers in place. The default callback turns "wall" at level 3 into "wallm3"
// and at level 10 into "wallma", and leaves level 0 unchanged. It may fill up to 256 characters
// including the terminator, so buffers must be that large.
RwBool RwTextureGenerateMipmapName(RwChar *name, RwChar *maskName, RwUInt8 mipLevel, RwInt32 format)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RwTextureCallBackMipmapName nameFunc = RWTEXTUREGLOBAL(mipmapNameCallBack);
    if (!nameFunc)
        return FALSE;
    return nameFunc(name, maskName, mipLevel, format);
}

RwBool RwTextureRasterGenerateMipmaps(RwRaster *raster, RwImage *image)
{
    RWAPIFUNCTION();
    RWASSERTRET(textureModule.numInstances, FALSE);
    RWASSERTRET(raster, FALSE);
    RwTextureCallBackMipmapGeneration generate = RWTEXTUREGLOBAL(mipmapGenerationCallBack);
    if (!generate)
        return FALSE;
    // The callback reports success by returning a raster, which is reduced to a boolean here. With
    // the default callback, a null image means level 0 is taken from the raster itself.
    return generate(raster, image) != nullptr;
}

/* --- Plug-ins --- */

RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // Registering after opening would enlarge the layout while the free list still hands out
    // records of the old size, so plug-in data would run past their end.
    RWASSERT(!textureModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistryAddPlugin(&textureTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwTextureGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&textureTKList, pluginID);
}

RwBool RwTextureValidatePlugins(const RwTexture *texture)
{
    RWAPIFUNCTION();
    TEXTUREASSERT(texture, FALSE);
    return _rwPluginRegistryValidateObject(&textureTKList, texture);
}

RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                      RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    RWAPIFUNCTION();
    // The same rule as for textures: the dictionary record size is fixed when the module opens.
    RWASSERT(!textureModule.numInstances);
    RWASSERT(size >= 0);
    return _rwPluginRegistryAddPlugin(&texDictTKList, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RwTexDictionaryGetPluginOffset(RwUInt32 pluginID)
{
    RWAPIFUNCTION();
    return _rwPluginRegistryGetPluginOffset(&texDictTKList, pluginID);
}

RwBool RwTexDictionaryValidatePlugins(const RwTexDictionary *dict)
{
    RWAPIFUNCTION();
    DICTASSERT(dict, FALSE);
    return _rwPluginRegistryValidateObject(&texDictTKList, dict);
}
