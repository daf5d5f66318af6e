// Plug-in data in streams: the extension chunk (type 0x03) that follows every
// streamed object, holding one sub-chunk per plug-in that has data for it.
//
// The chunk comes from a file, so its lengths are not trusted: a sub-chunk
// must fit in what is left of the chunk before it is read, and a plug-in's
// reader is held to its sub-chunk by the stream's byte count: what it leaves
// unread is skipped, and reading past its end fails the object. One bad
// sub-chunk or reader therefore fails that object's read instead of carrying
// the stream into the next object's data. Writers are held to the length
// their size callback announced, so the chunk's length is always the bytes
// written.
#include "rwcore.h"

namespace
{

// The sub-chunk header that follows, read only when it and its data fit in *remaining;
// on success *remaining has been reduced by both. False (with a message) otherwise.
bool ReadSubChunkHeader(RwStream *stream, RwUInt32 *remaining, RwUInt32 *pluginID, RwUInt32 *length)
{
    if (*remaining < rwCHUNKHEADERSIZE)
    {
        RWMESSAGE("Extension chunk has %u bytes left, too few for a sub-chunk header", *remaining);
        return false;
    }
    if (!_rwStreamReadChunkHeader(stream, pluginID, length, nullptr, nullptr))
        return false;
    RwUInt64 needed = static_cast<RwUInt64>(*length) + rwCHUNKHEADERSIZE;
    if (needed > *remaining)
    {
        RWMESSAGE("Extension sub-chunk 0x%x of %u bytes does not fit in the %u bytes left of its chunk",
                  *pluginID, *length, *remaining - rwCHUNKHEADERSIZE);
        return false;
    }
    *remaining -= static_cast<RwUInt32>(needed);
    return true;
}

// Runs a plug-in's reader on its sub-chunk and skips what it left unread.
bool ReadPluginSubChunk(const RwPluginRegEntry *entry, RwStream *stream, RwUInt32 length, void *object)
{
    if (length > 0x7FFFFFFFu)
    {
        RWMESSAGE("Extension sub-chunk 0x%x of %u bytes is too long for its reader", entry->pluginID, length);
        return false;
    }
    RwUInt32 start = stream->position;
    if (!entry->readCB(stream, static_cast<RwInt32>(length), object, entry->offset, entry->size))
        return false;
    RwUInt32 consumed = stream->position - start;
    if (consumed > length)
    {
        RWMESSAGE("Plug-in 0x%x read %u bytes of its %u-byte sub-chunk", entry->pluginID, consumed, length);
        return false;
    }
    return consumed == length || RwStreamSkip(stream, length - consumed) != nullptr;
}

}  // namespace

RwInt32 _rwPluginRegistryAddPluginStream(RwPluginRegistry *reg, RwUInt32 pluginID,
                                         RwPluginDataChunkReadCallBack readCB,
                                         RwPluginDataChunkWriteCallBack writeCB,
                                         RwPluginDataChunkGetSizeCallBack getSizeCB)
{
    RWFUNCTION();
    RWASSERTRET(reg, -1);
    RwPluginRegEntry *entry = _rwPluginRegistryFindEntry(reg, pluginID);
    if (!entry)
        return -1;
    entry->readCB = readCB;
    entry->writeCB = writeCB;
    entry->getSizeCB = getSizeCB;
    return entry->offset;
}

RwInt32 _rwPluginRegistryAddPlgnStrmlwysCB(RwPluginRegistry *reg, RwUInt32 pluginID,
                                           RwPluginDataChunkAlwaysCallBack alwaysCB)
{
    RWFUNCTION();
    RWASSERTRET(reg, -1);
    RwPluginRegEntry *entry = _rwPluginRegistryFindEntry(reg, pluginID);
    if (!entry)
        return -1;
    entry->alwaysCB = alwaysCB;
    return entry->offset;
}

RwInt32 _rwPluginRegistryAddPlgnStrmRightsCB(RwPluginRegistry *reg, RwUInt32 pluginID,
                                             RwPluginDataChunkRightsCallBack rightsCB)
{
    RWFUNCTION();
    RWASSERTRET(reg, -1);
    RwPluginRegEntry *entry = _rwPluginRegistryFindEntry(reg, pluginID);
    if (!entry)
        return -1;
    entry->rightsCB = rightsCB;
    return entry->offset;
}

RwInt32 _rwPluginRegistryGetSize(const RwPluginRegistry *reg, const void *object)
{
    RWFUNCTION();
    RWASSERTRET(reg, 0);
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt before calculating binary size");
    // Only plug-ins that can also write are counted: the length must match what is written.
    RwUInt32 size = 0;
    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        if (!entry->getSizeCB || !entry->writeCB)
            continue;
        RwInt32 pluginSize = entry->getSizeCB(object, entry->offset, entry->size);
        if (pluginSize > 0)
            size += static_cast<RwUInt32>(pluginSize) + rwCHUNKHEADERSIZE;
    }
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt after calculating binary size");
    return static_cast<RwInt32>(size);
}

const RwPluginRegistry *_rwPluginRegistryWriteDataChunks(const RwPluginRegistry *reg, RwStream *stream,
                                                         const void *object)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    RWASSERTRET(stream, nullptr);
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt before writing binary data");

    RwUInt32 length = static_cast<RwUInt32>(_rwPluginRegistryGetSize(reg, object));
    if (!RwStreamWriteChunkHeader(stream, rwID_EXTENSION, length))
        return nullptr;
    RwUInt32 written = 0;
    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        if (!entry->getSizeCB || !entry->writeCB)
            continue;
        RwInt32 size = entry->getSizeCB(object, entry->offset, entry->size);
        if (size <= 0)
            continue;
        if (!RwStreamWriteChunkHeader(stream, entry->pluginID, static_cast<RwUInt32>(size)))
            return nullptr;
        RwUInt32 start = stream->position;
        if (!entry->writeCB(stream, size, object, entry->offset, entry->size))
            return nullptr;
        RwUInt32 wrote = stream->position - start;
        if (wrote != static_cast<RwUInt32>(size))
        {
            RWMESSAGE("Plug-in 0x%x wrote %u bytes where its size callback gave %d", entry->pluginID, wrote,
                      size);
            return nullptr;
        }
        written += rwCHUNKHEADERSIZE + wrote;
    }
    if (written != length)
    {
        RWMESSAGE("Plug-in data of %u bytes written where %u were announced", written, length);
        return nullptr;
    }
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt after writing binary data");
    return reg;
}

const RwPluginRegistry *_rwPluginRegistryReadDataChunks(const RwPluginRegistry *reg, RwStream *stream,
                                                        void *object)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(object, nullptr);
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt before reading binary data");

    RwUInt32 remaining, version;
    if (!RwStreamFindChunk(stream, rwID_EXTENSION, &remaining, &version))
        return nullptr;
    if (version < rwLIBRARYBASEVERSION || version > rwLIBRARYCURRENTVERSION)
    {
        RWERROR(E_RW_BADVERSION);
        return nullptr;
    }
    while (remaining > 0)
    {
        RwUInt32 pluginID, length;
        if (!ReadSubChunkHeader(stream, &remaining, &pluginID, &length))
            return nullptr;
        const RwPluginRegEntry *entry = _rwPluginRegistryFindEntry(reg, pluginID);
        if (entry && entry->readCB)
        {
            if (!ReadPluginSubChunk(entry, stream, length, object))
                return nullptr;
        }
        else if (!RwStreamSkip(stream, length))
            return nullptr;
    }
    if (!_rwPluginRegistryValidateObject(reg, object))
        RWMESSAGE("Object plugin memory is corrupt after reading binary data");

    for (const RwPluginRegEntry *entry = reg->firstRegEntry; entry; entry = entry->nextRegEntry)
    {
        if (entry->alwaysCB && !entry->alwaysCB(object, entry->offset, entry->size))
            return nullptr;
    }
    return reg;
}

const RwPluginRegistry *_rwPluginRegistrySkipDataChunks(const RwPluginRegistry *reg, RwStream *stream)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    RWASSERTRET(stream, nullptr);
    RwUInt32 remaining;
    if (!RwStreamFindChunk(stream, rwID_EXTENSION, &remaining, nullptr))
        return nullptr;
    while (remaining > 0)
    {
        RwUInt32 pluginID, length;
        if (!ReadSubChunkHeader(stream, &remaining, &pluginID, &length))
            return nullptr;
        if (!RwStreamSkip(stream, length))
            return nullptr;
    }
    return reg;
}

const RwPluginRegistry *_rwPluginRegistryInvokeRights(const RwPluginRegistry *reg, RwUInt32 id, void *obj,
                                                      RwUInt32 extraData)
{
    RWFUNCTION();
    RWASSERTRET(reg, nullptr);
    const RwPluginRegEntry *entry = _rwPluginRegistryFindEntry(reg, id);
    if (!entry || !entry->rightsCB)
        return nullptr;
    return entry->rightsCB(obj, entry->offset, entry->size, extraData) ? reg : nullptr;
}
