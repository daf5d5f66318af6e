/* The light chunk (type 0x12): a 24-byte struct chunk (radius, red, green,
 * blue, minus the cone's cosine, 16-bit flags, 16-bit type) and the light
 * plug-ins' extension chunk. Alpha is not stored: a light read back is opaque.
 *
 * A struct of another length is taken as far as it goes: at most 24 bytes are
 * decoded, missing trailing fields read as 0 and any excess is skipped, so a
 * length from a file can neither overrun the record nor leave the stream
 * inside the struct. Of the two 16-bit words only the low bytes are kept. */
#include "balight.h"

#include "rpworldpriv.h"
#include "rwbytes.h"

namespace
{

void DecodeStruct(const RwUInt8 *bytes, RpLightChunkInfo *info)
{
    const RwUInt8 *p = bytes;
    info->radius = _rwBytesGetReal(p);
    info->red = _rwBytesGetReal(p);
    info->green = _rwBytesGetReal(p);
    info->blue = _rwBytesGetReal(p);
    info->minusCosAngle = _rwBytesGetReal(p);
    info->flags = static_cast<RwUInt16>(p[0] | (p[1] << 8));
    info->type = static_cast<RwUInt16>(p[2] | (p[3] << 8));
}

/* Reads a struct payload of size bytes: the first 24 at most (the rest 0), then skips the
 * excess. FALSE when the stream runs short. */
bool ReadStruct(RwStream *stream, RwUInt32 size, RpLightChunkInfo *info)
{
    RwUInt8 bytes[rpLIGHTSTRUCTSIZE] = {};
    const RwUInt32 wanted = size < rpLIGHTSTRUCTSIZE ? size : rpLIGHTSTRUCTSIZE;
    if (wanted > 0 && RwStreamRead(stream, bytes, wanted) != wanted)
        return false;
    if (size > rpLIGHTSTRUCTSIZE && !RwStreamSkip(stream, size - rpLIGHTSTRUCTSIZE))
        return false;
    DecodeStruct(bytes, info);
    return true;
}

} // namespace

RwUInt32 RpLightStreamGetSize(const RpLight *light)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, 0);
    return rwCHUNKHEADERSIZE + rpLIGHTSTRUCTSIZE + rwCHUNKHEADERSIZE +
           static_cast<RwUInt32>(_rwPluginRegistryGetSize(&lightTKList, light));
}

const RpLight *RpLightStreamWrite(const RpLight *light, RwStream *stream)
{
    RWAPIFUNCTION();
    RPLIGHTCHECK(light, nullptr);
    RWASSERTRET(stream, nullptr);

    if (!RwStreamWriteChunkHeader(stream, rwID_LIGHT, RpLightStreamGetSize(light)))
        return nullptr;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, rpLIGHTSTRUCTSIZE))
        return nullptr;

    RwUInt8 bytes[rpLIGHTSTRUCTSIZE];
    RwUInt8 *p = bytes;
    _rwBytesPutReal(p, light->radius);
    _rwBytesPutReal(p, light->color.red);
    _rwBytesPutReal(p, light->color.green);
    _rwBytesPutReal(p, light->color.blue);
    _rwBytesPutReal(p, light->minusCosAngle);
    _rwBytesPutUInt32(p, static_cast<RwUInt32>(rwObjectGetFlags(light)) |
                             (static_cast<RwUInt32>(rwObjectGetSubType(light)) << 16));
    if (!RwStreamWrite(stream, bytes, sizeof(bytes)))
        return nullptr;

    if (!_rwPluginRegistryWriteDataChunks(&lightTKList, stream, light))
        return nullptr;
    return light;
}

RpLight *RpLightStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);

    RwUInt32 size = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr))
        return nullptr;
    RWASSERTM(size <= rpLIGHTSTRUCTSIZE, "size <= sizeof(lite)");
    RpLightChunkInfo info;
    if (!ReadStruct(stream, size, &info))
        return nullptr;

    RpLight *light = RpLightCreate(info.type & 0xFF);
    if (!light)
        return nullptr;
    light->radius = info.radius;
    light->color.red = info.red;
    light->color.green = info.green;
    light->color.blue = info.blue;
    light->minusCosAngle = info.minusCosAngle;
    /* Through the setter, so the grey flag follows the channels read (alpha stays 1). */
    RpLightSetColor(light, &light->color);
    RpLightSetFlags(light, info.flags & 0xFF);

    if (!_rwPluginRegistryReadDataChunks(&lightTKList, stream, light))
    {
        RpLightDestroy(light);
        return nullptr;
    }
    return light;
}

RpLightChunkInfo *_rpLightChunkInfoRead(RwStream *stream, RpLightChunkInfo *lightChunkInfo, RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(lightChunkInfo, nullptr);
    RWASSERTRET(bytesRead, nullptr);

    RwUInt32 size = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr))
        return nullptr;
    RWASSERTM(size <= rpLIGHTSTRUCTSIZE, "size <= sizeof(RpLightChunkInfo)");
    if (!ReadStruct(stream, size, lightChunkInfo))
        return nullptr;
    *bytesRead = static_cast<RwInt32>(size + rwCHUNKHEADERSIZE);
    return lightChunkInfo;
}
