/* The camera chunk (type 0x05): a struct chunk of 32 bytes holding view
 * window, view offset, near, far and fog distances and projection, then the
 * camera plug-ins' extension chunk. Every field is read and written one by
 * one in little-endian order.
 *
 * A struct payload of another length is taken as far as it goes and no
 * further: at most 32 bytes are decoded, missing trailing fields read as 0,
 * and any excess is skipped, so a bad length in a file can neither overrun
 * the record nor leave the stream inside the struct. */
#include "bacamera.h"

#include "rwbytes.h"
#include "rwcore.h"

namespace
{

/* Bytes of the struct chunk's payload that RwCameraStreamWrite writes. */
constexpr RwUInt32 cameraStructSize = rwCAMERACHUNKINFOSIZE;

void DecodeChunkInfo(RwCameraChunkInfo *info, const RwUInt8 *bytes)
{
    const RwUInt8 *p = bytes;
    info->viewWindow.x = _rwBytesGetReal(p);
    info->viewWindow.y = _rwBytesGetReal(p);
    info->viewOffset.x = _rwBytesGetReal(p);
    info->viewOffset.y = _rwBytesGetReal(p);
    info->nearPlane = _rwBytesGetReal(p);
    info->farPlane = _rwBytesGetReal(p);
    info->fogPlane = _rwBytesGetReal(p);
    info->projection = static_cast<RwInt32>(_rwBytesGetUInt32(p));
}

/* Reads a struct payload of size bytes: the first 32 at most (the rest of the record 0),
 * then skips the excess. FALSE when the stream runs short. */
bool ReadStructPayload(RwStream *stream, RwUInt32 size, RwCameraChunkInfo *info)
{
    RwUInt8 bytes[cameraStructSize] = {};
    const RwUInt32 wanted = size < cameraStructSize ? size : cameraStructSize;
    if (RwStreamRead(stream, bytes, wanted) != wanted)
        return false;
    if (size > cameraStructSize && !RwStreamSkip(stream, size - cameraStructSize))
        return false;
    DecodeChunkInfo(info, bytes);
    return true;
}

} // namespace

RwUInt32 RwCameraStreamGetSize(const RwCamera *camera)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, 0);
    return rwCHUNKHEADERSIZE + cameraStructSize + rwCHUNKHEADERSIZE +
           static_cast<RwUInt32>(_rwPluginRegistryGetSize(&cameraTKList, camera));
}

const RwCamera *RwCameraStreamWrite(const RwCamera *camera, RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(camera, nullptr);
    RWASSERTRET(stream, nullptr);

    if (!_rwStreamWriteVersionedChunkHeader(stream, rwID_CAMERA, RwCameraStreamGetSize(camera),
                                            rwLIBRARYCURRENTVERSION, rwLIBRARYBUILDNUM))
        return nullptr;
    if (!_rwStreamWriteVersionedChunkHeader(stream, rwID_STRUCT, cameraStructSize, rwLIBRARYCURRENTVERSION,
                                            rwLIBRARYBUILDNUM))
        return nullptr;

    const RwV2d *viewWindow = RwCameraGetViewWindow(camera);
    const RwV2d *viewOffset = RwCameraGetViewOffset(camera);
    const RwReal reals[7] = {
        viewWindow->x,
        viewWindow->y,
        viewOffset->x,
        viewOffset->y,
        RwCameraGetNearClipPlane(camera),
        RwCameraGetFarClipPlane(camera),
        RwCameraGetFogDistance(camera),
    };
    const RwInt32 projection = RwCameraGetProjection(camera);
    if (!RwStreamWriteReal(stream, reals, sizeof(reals)))
        return nullptr;
    if (!RwStreamWriteInt32(stream, &projection, sizeof(projection)))
        return nullptr;

    if (!_rwPluginRegistryWriteDataChunks(&cameraTKList, stream, camera))
        return nullptr;
    return camera;
}

RwCamera *RwCameraStreamRead(RwStream *stream)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);

    RwUInt32 size = 0;
    RwUInt32 version = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, &version))
        return nullptr;
    if (version < rwLIBRARYBASEVERSION || version > rwLIBRARYCURRENTVERSION)
    {
        RWERROR(E_RW_BADVERSION);
        return nullptr;
    }
    RWASSERTM(size <= cameraStructSize, "size <= sizeof(cam)");

    RwCameraChunkInfo info;
    if (!ReadStructPayload(stream, size, &info))
        return nullptr;

    RwCamera *camera = RwCameraCreate();
    if (!camera)
        return nullptr;
    if (!_rwPluginRegistryReadDataChunks(&cameraTKList, stream, camera))
    {
        RwCameraDestroy(camera);
        return nullptr;
    }

    RwCameraSetViewWindow(camera, &info.viewWindow);
    RwCameraSetViewOffset(camera, &info.viewOffset);
    RwCameraSetNearClipPlane(camera, info.nearPlane);
    RwCameraSetFarClipPlane(camera, info.farPlane);
    RwCameraSetFogDistance(camera, info.fogPlane);
    RwCameraSetProjection(camera, info.projection);
    return camera;
}

RwCameraChunkInfo *RwCameraChunkInfoRead(RwStream *stream, RwCameraChunkInfo *cameraChunkInfo,
                                         RwInt32 *bytesRead)
{
    RWAPIFUNCTION();
    RWASSERTRET(stream, nullptr);
    RWASSERTRET(cameraChunkInfo, nullptr);

    RwUInt32 size = 0;
    if (!RwStreamFindChunk(stream, rwID_STRUCT, &size, nullptr))
        return nullptr;
    RWASSERT(size >= cameraStructSize);

    if (!ReadStructPayload(stream, size, cameraChunkInfo))
        return nullptr;
    if (bytesRead)
        *bytesRead = static_cast<RwInt32>(size + rwCHUNKHEADERSIZE);
    return cameraChunkInfo;
}
