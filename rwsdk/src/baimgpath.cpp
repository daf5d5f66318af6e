/* Image files: the search path, the registry of file formats by extension,
 * reading, writing and finding a file's type.
 *
 * Each prefix of the search path is put in front of a name as it stands (the
 * prefixes end in a backslash), and the bare name is never tried while a
 * path is set, unless the name is absolute. Names of textures read from
 * stream files reach this code too: while the texture stream says its names
 * come from data, a name that would leave the search path (absolute, rooted
 * at '/', or with a ".." component) is refused rather than handed to the
 * file functions. Full names are built in the module's scratch buffer, which
 * only grows; the name a reader is given lives there until the next build. */
#include <cstring>

#include "baimagepriv.h"

/* ---- Search path and scratch buffer ---- */

/* Grows *buffer (capacity bytes) to hold at least bytes; FALSE (E_RW_NOMEM reported for
 * funcName, buffer kept) when it cannot. Buffers only grow, and never past 0x7FFFFFFF bytes. */
static RwBool ImageBufferReserve(RwChar **buffer, RwInt32 *capacity, size_t bytes, const RwChar *funcName)
{
    if (bytes <= static_cast<size_t>(*capacity))
        return TRUE;
    const size_t limit = 0x7FFFFFFF;
    auto *grown = bytes <= limit ? static_cast<RwChar *>(RwRealloc(*buffer, bytes)) : nullptr;
    if (!grown) {
        _rwErrorReport(RWFILENAME, __LINE__, funcName, rwID_COREPLUGIN, _rwCoreErrorStringV, E_RW_NOMEM,
                       static_cast<RwInt32>(bytes <= limit ? bytes : limit));
        return FALSE;
    }
    *buffer = grown;
    *capacity = static_cast<RwInt32>(bytes);
    return TRUE;
}

const RwChar *RwImageSetPath(const RwChar *path)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<const RwChar *>(nullptr));
    RWASSERTRET(path, static_cast<const RwChar *>(nullptr));
    const size_t bytes = rwstrlen(path) + 1;
    if (!ImageBufferReserve(&RWIMAGEGLOBAL(searchPath), &RWIMAGEGLOBAL(searchPathCapacity), bytes, __func__))
        return nullptr;
    std::memmove(RWIMAGEGLOBAL(searchPath), path, bytes);
    return path;
}

RwChar *RwImageGetPath(void)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwChar *>(nullptr));
    return RWIMAGEGLOBAL(searchPath);
}

void _rwImageSwapPath(RwChar **path, RwInt32 *size)
{
    RWFUNCTION();
    RWASSERTRET(imageModule.numInstances);
    RWASSERTRET(path);
    RWASSERTRET(size);
    *path = RWIMAGEGLOBAL(searchPath);
    *size = RWIMAGEGLOBAL(searchPathCapacity);
}

RwChar *_rwImageGetScratchMem(size_t size)
{
    RWFUNCTION();
    RWASSERT(size > 0);
    if (!ImageBufferReserve(&RWIMAGEGLOBAL(scratchBuffer), &RWIMAGEGLOBAL(scratchSize), size, __func__))
        return nullptr;
    return RWIMAGEGLOBAL(scratchBuffer);
}

/* ---- Names from data ---- */

RwBool _rwImageSetNamesFromData(RwBool fromData)
{
    RWFUNCTION();
    RWASSERTRET(imageModule.numInstances, FALSE);
    const RwBool previous = RWIMAGEGLOBAL(namesFromData);
    RWIMAGEGLOBAL(namesFromData) = fromData ? TRUE : FALSE;
    return previous;
}

RwBool _rwImageNameIsConfined(const RwChar *imageName)
{
    RWFUNCTION();
    RWASSERTRET(imageName, FALSE);
    if (_rwPathIsAbsolute(imageName) || imageName[0] == '/')
        return FALSE;
    /* Look for ".." as a whole component between separators of either kind. */
    const RwChar *component = imageName;
    for (const RwChar *c = imageName;; c++) {
        if (*c == '/' || *c == '\\' || *c == '\0') {
            if (c - component == 2 && component[0] == '.' && component[1] == '.')
                return FALSE;
            if (*c == '\0')
                break;
            component = c + 1;
        }
    }
    return TRUE;
}

/* ---- Name expansion ---- */

/* Called with each full name; 0 stops the walk (the name was dealt with). */
typedef RwBool (*ImagePathCallBack)(const RwChar *fullName, void *data);

/* Calls back with the name behind each prefix of the search path (or the name itself when it
 * is absolute or there is no path), each in a buffer with extraBytes to spare behind it. The
 * name, or null when the scratch buffer cannot grow or a name from data is refused. */
static const RwChar *ImagePathForAllFullNames(const RwChar *imageName, size_t extraBytes,
                                              ImagePathCallBack callBack, void *data)
{
    if (RWIMAGEGLOBAL(namesFromData) && !_rwImageNameIsConfined(imageName)) {
        RwChar text[rwDEBUGBUFFERSIZE / 2];
        rwsnprintf(text, sizeof(text), "image name from data leaves the search path: %s", imageName);
        RWERROR(E_RW_BADPARAM, text);
        return nullptr;
    }
    const size_t nameLength = rwstrlen(imageName);
    const RwChar *path = RWIMAGEGLOBAL(searchPath);
    if (_rwPathIsAbsolute(imageName) || !path || path[0] == '\0') {
        RwChar *buffer = _rwImageGetScratchMem(nameLength + extraBytes + 1);
        if (!buffer)
            return nullptr;
        std::memcpy(buffer, imageName, nameLength + 1);
        callBack(buffer, data);
        return imageName;
    }
    const RwChar *prefix = path;
    while (*prefix) {
        const RwChar *end = prefix;
        while (*end && *end != ';')
            end++;
        const size_t prefixLength = static_cast<size_t>(end - prefix);
        RwChar *buffer = _rwImageGetScratchMem(prefixLength + nameLength + extraBytes + 1);
        if (!buffer)
            return nullptr;
        /* The scratch buffer may have moved; the path has not. */
        std::memcpy(buffer, prefix, prefixLength);
        std::memcpy(buffer + prefixLength, imageName, nameLength + 1);
        if (!callBack(buffer, data))
            break;
        if (*end == '\0')
            break;
        prefix = end + 1;
    }
    return imageName;
}

/* ---- Formats ---- */

/* The text from the last '.' of the name's last component (after the last ':', '/' and '\\',
 * in that order), or null when it has none. */
static const RwChar *ImageFindExtension(const RwChar *imageName)
{
    const RwChar *component = imageName;
    const RwChar *c = rwstrrchr(component, ':');
    if (c)
        component = c + 1;
    c = rwstrrchr(component, '/');
    if (c)
        component = c + 1;
    c = rwstrrchr(component, '\\');
    if (c)
        component = c + 1;
    return rwstrrchr(component, '.');
}

/* The newest format registered under exactly this extension (either case form), or null. */
static rwImageFormatEntry *ImageFindFormat(const RwChar *extension)
{
    for (rwImageFormatEntry *entry = RWIMAGEGLOBAL(formatList); entry; entry = entry->nextFormat)
        if (!rwstrcmp(entry->extensionLower, extension) || !rwstrcmp(entry->extensionUpper, extension))
            return entry;
    return nullptr;
}

/* '.' and at most 18 characters of the extension, terminated. */
static void ImageExtensionKey(RwChar key[rwIMAGEEXTENSIONSIZE], const RwChar *extension)
{
    key[0] = '.';
    size_t i = 0;
    while (i < rwIMAGEEXTENSIONSIZE - 2 && extension[i]) {
        key[i + 1] = extension[i];
        i++;
    }
    key[i + 1] = '\0';
}

RwBool RwImageRegisterImageFormat(const RwChar *imageFormatExtension, RwImageCallBackRead imageRead,
                                  RwImageCallBackWrite imageWrite)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, FALSE);
    RWASSERTRET(imageFormatExtension, FALSE);
    RwChar key[rwIMAGEEXTENSIONSIZE];
    ImageExtensionKey(key, imageFormatExtension);
    rwstrlwr(key);
    rwImageFormatEntry *entry = RWIMAGEGLOBAL(formatList);
    while (entry && rwstrcmp(entry->extensionLower, key))
        entry = entry->nextFormat;
    if (!entry) {
        entry = static_cast<rwImageFormatEntry *>(RwFreeListAlloc(RWIMAGEGLOBAL(formatEntryFreeList)));
        if (!entry)
            return FALSE;
        std::memcpy(entry->extensionLower, key, sizeof(key));
        ImageExtensionKey(entry->extensionUpper, imageFormatExtension);
        rwstrupr(entry->extensionUpper);
        entry->imageFormatRead = nullptr;
        entry->imageFormatWrite = nullptr;
        entry->nextFormat = RWIMAGEGLOBAL(formatList);
        RWIMAGEGLOBAL(formatList) = entry;
    }
    if (imageRead)
        entry->imageFormatRead = imageRead;
    if (imageWrite)
        entry->imageFormatWrite = imageWrite;
    return TRUE;
}

/* ---- Reading and writing ---- */

struct ImageReadState
{
    RwImageCallBackRead reader;
    RwImage *image;
};

static RwBool ImageReadFullName(const RwChar *fullName, void *data)
{
    auto *state = static_cast<ImageReadState *>(data);
    if (!RwFexist(fullName))
        return TRUE;
    state->image = state->reader(fullName);
    return state->image ? FALSE : TRUE;
}

RwImage *RwImageRead(const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwImage *>(nullptr));
    RWASSERTRET(imageName, static_cast<RwImage *>(nullptr));
    const RwChar *extension = ImageFindExtension(imageName);
    if (!extension)
        return nullptr;
    const rwImageFormatEntry *format = ImageFindFormat(extension);
    if (!format || !format->imageFormatRead)
        return nullptr;
    ImageReadState state{format->imageFormatRead, nullptr};
    if (!ImagePathForAllFullNames(imageName, 5, ImageReadFullName, &state))
        return nullptr;
    return state.image;
}

RwImage *RwImageReadMaskedImage(const RwChar *imageName, const RwChar *maskname)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwImage *>(nullptr));
    RWASSERTRET(imageName, static_cast<RwImage *>(nullptr));
    RwImage *image = RwImageRead(imageName);
    if (!image)
        return nullptr;
    if (!maskname || !maskname[0])
        return image;
    RwImage *mask = RwImageRead(maskname);
    if (!mask) {
        RwImageDestroy(image);
        return nullptr;
    }
    RwImageMakeMask(mask);
    if (!RwImageApplyMask(image, mask)) {
        RwImageDestroy(mask);
        RwImageDestroy(image);
        return nullptr;
    }
    RwImageDestroy(mask);
    return image;
}

RwImage *RwImageWrite(RwImage *image, const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<RwImage *>(nullptr));
    RWASSERTRET(image, static_cast<RwImage *>(nullptr));
    RWASSERTRET(imageName, static_cast<RwImage *>(nullptr));
    const RwChar *extension = rwstrrchr(imageName, '.');
    if (!extension)
        return nullptr;
    for (const rwImageFormatEntry *entry = RWIMAGEGLOBAL(formatList); entry; entry = entry->nextFormat)
        if ((!rwstrcmp(entry->extensionLower, extension) || !rwstrcmp(entry->extensionUpper, extension)) &&
            entry->imageFormatWrite)
            return entry->imageFormatWrite(image, imageName);
    return nullptr;
}

struct ImageTypeState
{
    const RwChar *found;
};

/* Tries every registered extension, lower then upper case, behind one full name. */
static RwBool ImageTypeFullName(const RwChar *fullName, void *data)
{
    auto *state = static_cast<ImageTypeState *>(data);
    /* The expansion left room for an extension behind the name. */
    RwChar *end = const_cast<RwChar *>(fullName) + rwstrlen(fullName);
    for (const rwImageFormatEntry *entry = RWIMAGEGLOBAL(formatList); entry; entry = entry->nextFormat) {
        std::memcpy(end, entry->extensionLower, rwstrlen(entry->extensionLower) + 1);
        if (RwFexist(fullName)) {
            state->found = entry->extensionLower;
            break;
        }
        std::memcpy(end, entry->extensionUpper, rwstrlen(entry->extensionUpper) + 1);
        if (RwFexist(fullName)) {
            state->found = entry->extensionUpper;
            break;
        }
    }
    *end = '\0';
    return state->found ? FALSE : TRUE;
}

const RwChar *RwImageFindFileType(const RwChar *imageName)
{
    RWAPIFUNCTION();
    RWASSERTRET(imageModule.numInstances, static_cast<const RwChar *>(nullptr));
    RWASSERTRET(imageName, static_cast<const RwChar *>(nullptr));
    ImageTypeState state{nullptr};
    if (!ImagePathForAllFullNames(imageName, rwIMAGEEXTENSIONSIZE, ImageTypeFullName, &state))
        return nullptr;
    return state.found;
}
