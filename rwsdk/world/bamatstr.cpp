/* The material chunk (type 0x07) and the material's right-to-render
 * sub-chunk (0x1F).
 *
 * The struct chunk is 28 bytes, read and written field by field; its colour
 * is four bytes kept in stream order. A struct of another length is taken as
 * far as it goes: at most 28 bytes are decoded, the rest of the record reads
 * as 0 and any excess is skipped, so a length from a file can neither overrun
 * the record nor leave the stream inside the struct. Old 16-byte structs carry
 * no coefficients: such a material gets the module's defaults in force. */
#include "bamateri.h"

#include "rpworldpriv.h"
#include "rwbytes.h"

namespace
{

/* Written by the rights sub-chunk's reader while a material's extension is read. */
struct rpMaterialRights
{
    RwUInt32 pluginID;
    RwUInt32 extraData;
};
rpMaterialRights materialRights;

/* Bytes of a struct before which the coefficients are absent. */
constexpr RwUInt32 kStructWithoutCoefficients = 16;

bool VersionSupported(RwUInt32 version)
{
    return version >= rwLIBRARYBASEVERSION && version <= rwLIBRARYCURRENTVERSION;
}

void DecodeStruct(const RwUInt8 *bytes, RpMaterialChunkInfo *info)
{
    const RwUInt8 *p = bytes;
    info->flags = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->color.red = p[0];
    info->color.green = p[1];
    info->color.blue = p[2];
    info->color.alpha = p[3];
    p += 4;
    info->unused = static_cast<RwInt32>(_rwBytesGetUInt32(p));
    info->textured = static_cast<RwBool>(_rwBytesGetUInt32(p));
    info->surfaceProps.ambient = _rwBytesGetReal(p);
    info->surfaceProps.specular = _rwBytesGetReal(p);
    info->surfaceProps.diffuse = _rwBytesGetReal(p);
}

/* Reads a struct payload of size bytes: the first 28 at most (the rest 0), then skips the
 * excess. FALSE when the stream runs short. */
bool ReadStruct(RwStream *stream, RwUInt32 size, RpMaterialChunkInfo *info)
{
    RwUInt8 bytes[rpMATERIALSTRUCTSIZE] = {};
    const RwUInt32 wanted = size < rpMATERIALSTRUCTSIZE ? size : rpMATERIALSTRUCTSIZE;
    if (RwStreamRead(stream, bytes, wanted) != wanted)
        return false;
    if (size > rpMATERIALSTRUCTSIZE && !RwStreamSkip(stream, size - rpMATERIALSTRUCTSIZE))
        return false;
    DecodeStruct(bytes, info);
    return true;
}

/* Finds and reads the texture chunk of a textured material into it. FALSE when the chunk is
 * missing or of a refused version; a texture that cannot be had leaves the material untextured. */
bool ReadTexture(RwStream *stream, RpMaterial *material)
{
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_TEXTURE, nullptr, &version))
        return false;
    if (!VersionSupported(version))
    {
        RWWORLDERROR(E_RW_BADVERSION);
        return false;
    }
    material->texture = RwTextureStreamRead(stream);
    return true;
}

} // namespace

RwUInt32 RpMaterialStreamGetSize(const RpMaterial *material)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, 0);
    RwUInt32 size = rwCHUNKHEADERSIZE + rpMATERIALSTRUCTSIZE;
    if (material->texture)
        size += rwCHUNKHEADERSIZE + RwTextureStreamGetSize(material->texture);
    return size + rwCHUNKHEADERSIZE + static_cast<RwUInt32>(_rwPluginRegistryGetSize(&materialTKList, material));
}

const RpMaterial *RpMaterialStreamWrite(const RpMaterial *material, RwStream *stream)
{
    RWAPIFUNCTION();
    RPMATERIALCHECK(material, nullptr);
    RWASSERTRET(stream, nullptr);

    if (!RwStreamWriteChunkHeader(stream, rwID_MATERIAL, RpMaterialStreamGetSize(material)))
        return nullptr;
    if (!RwStreamWriteChunkHeader(stream, rwID_STRUCT, rpMATERIALSTRUCTSIZE))
        return nullptr;

    RwUInt8 bytes[rpMATERIALSTRUCTSIZE];
    RwUInt8 *p = bytes;
    _rwBytesPutUInt32(p, 0);
    p[0] = material->color.red;
    p[1] = material->color.green;
    p[2] = material->color.blue;
    p[3] = material->color.alpha;
    p += 4;
    _rwBytesPutUInt32(p, 0);
    _rwBytesPutUInt32(p, material->texture ? 1u : 0u);
    _rwBytesPutReal(p, material->surfaceProps.ambient);
    _rwBytesPutReal(p, material->surfaceProps.specular);
    _rwBytesPutReal(p, material->surfaceProps.diffuse);
    if (!RwStreamWrite(stream, bytes, sizeof(bytes)))
        return nullptr;

    if (material->texture && !RwTextureStreamWrite(material->texture, stream))
        return nullptr;
    if (!_rwPluginRegistryWriteDataChunks(&materialTKList, stream, material))
        return nullptr;
    return material;
}

RpMaterial *RpMaterialStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);

    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version))
        return nullptr;
    if (!VersionSupported(version))
    {
        RWWORLDERROR(E_RW_BADVERSION);
        return nullptr;
    }
    RWASSERTM(size <= rpMATERIALSTRUCTSIZE, "size <= sizeof(mat)");
    RpMaterialChunkInfo info;
    if (!ReadStruct(stream, size, &info))
        return nullptr;

    RpMaterial *material = RpMaterialCreate();
    if (!material)
        return nullptr;
    RpMaterialSetColor(material, &info.color);
    if (size > kStructWithoutCoefficients)
        RpMaterialSetSurfaceProperties(material, &info.surfaceProps);

    if (info.textured && !ReadTexture(stream, material))
    {
        RpMaterialDestroy(material);
        return nullptr;
    }

    materialRights.pluginID = 0;
    materialRights.extraData = 0;
    if (!_rwPluginRegistryReadDataChunks(&materialTKList, stream, material))
    {
        RpMaterialDestroy(material);
        return nullptr;
    }
    if (materialRights.pluginID)
        _rwPluginRegistryInvokeRights(&materialTKList, materialRights.pluginID, material, materialRights.extraData);
    return material;
}

RpMaterialChunkInfo *_rpMaterialChunkInfoRead(RwStream *stream, RpMaterialChunkInfo *materialChunkInfo,
                                              RwInt32 *bytesRead)
{
    RWFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(materialChunkInfo, nullptr);
    RWASSERTRET(bytesRead, nullptr);

    RwUInt32 size = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr))
        return nullptr;
    RWASSERTM(size <= rpMATERIALSTRUCTSIZE, "size <= sizeof(RpMaterialChunkInfo)");
    if (!ReadStruct(stream, size, materialChunkInfo))
        return nullptr;
    *bytesRead = static_cast<RwInt32>(size + rwCHUNKHEADERSIZE);
    if (size <= kStructWithoutCoefficients)
        materialChunkInfo->surfaceProps = {1.0f, 1.0f, 1.0f};
    return materialChunkInfo;
}

/* --- Right-to-render sub-chunk --- */

RwStream *_rpReadMaterialRights(RwStream *stream, RwInt32 length, void *material, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    RWASSERT((length == 4) || (length == 8));
    RwUInt8 bytes[8] = {};
    const RwUInt32 wanted = length == 8 ? 8 : 4;
    if (RwStreamRead(stream, bytes, wanted) != wanted)
        return nullptr;
    const RwUInt8 *p = bytes;
    materialRights.pluginID = _rwBytesGetUInt32(p);
    materialRights.extraData = _rwBytesGetUInt32(p);
    return stream;
}

RwStream *_rpWriteMaterialRights(RwStream *stream, RwInt32 length, const void *object, RwInt32 offset,
                                 RwInt32 size)
{
    RWFUNCTION();
    const auto *material = static_cast<const RpMaterial *>(object);
    RWASSERTRETM(material->pipeline, "mat->pipeline", nullptr);
    RWASSERTM(material->pipeline->pluginId, "mat->pipeline->pluginId");
    RwUInt8 bytes[8];
    RwUInt8 *p = bytes;
    _rwBytesPutUInt32(p, material->pipeline->pluginId);
    _rwBytesPutUInt32(p, material->pipeline->pluginValue);
    return RwStreamWrite(stream, bytes, sizeof(bytes));
}

RwInt32 _rpSizeMaterialRights(const void *object, RwInt32 offset, RwInt32 size)
{
    RWFUNCTION();
    const auto *material = static_cast<const RpMaterial *>(object);
    return (material->pipeline && material->pipeline->pluginId) ? 8 : 0;
}
