/* Format checks of the device in use. Every question goes to the Direct3D
 * object for the adapter and device type chosen at open and the current
 * display format; a failed check is an answer, not an error, so nothing is
 * reported. */
#include "d3d8fmtcheck.h"

#include "d3d8devglobals.h"
#include "rwd3d8.h"

namespace
{

bool DeviceFormat(DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    // With no Direct3D object every check answers no, and the && in the callers then skips
    // DepthMatch.
    if (!_RwDirect3DObject)
        return false;
    return SUCCEEDED(_RwDirect3DObject->CheckDeviceFormat(_RwD3DAdapterIndex,
                                                          static_cast<D3DDEVTYPE>(_RwD3DAdapterType),
                                                          _RwD3D8AdapterInformation.mode.Format, usage, type,
                                                          format));
}

// Uses the object pointer untested, so call it only after DeviceFormat has returned true for the
// same request.
bool DepthMatch(D3DFORMAT target, D3DFORMAT depth)
{
    return SUCCEEDED(_RwDirect3DObject->CheckDepthStencilMatch(_RwD3DAdapterIndex,
                                                               static_cast<D3DDEVTYPE>(_RwD3DAdapterType),
                                                               _RwD3D8AdapterInformation.mode.Format, target,
                                                               depth));
}

} // namespace

RwBool _rwD3D8CheckValidZBufferFormat(D3DFORMAT format)
{
    // The format asked about is the depth side here, and the display format stands in as the
    // render target.
    return DeviceFormat(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format) &&
           DepthMatch(_RwD3D8AdapterInformation.mode.Format, format);
}

RwBool _rwD3D8CheckValidTextureFormat(D3DFORMAT format)
{
    return DeviceFormat(0, D3DRTYPE_TEXTURE, format);
}

RwBool _rwD3D8CheckValidCameraTextureFormat(D3DFORMAT format)
{
    // Here the format is the target side of the match, so the answer depends on Present already
    // holding the depth format in use.
    return DeviceFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format) &&
           DepthMatch(format, Present.AutoDepthStencilFormat);
}

RwBool _rwD3D8CheckValidCubeTextureFormat(D3DFORMAT format)
{
    return DeviceFormat(0, D3DRTYPE_CUBETEXTURE, format);
}

RwBool _rwD3D8CheckValidCameraCubeTextureFormat(D3DFORMAT format)
{
    return DeviceFormat(D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, format) &&
           DepthMatch(format, Present.AutoDepthStencilFormat);
}

// One accepted format is enough: a device taking only DXT1 returns TRUE on the first pass, and one
// taking only DXT5 on the fifth. TRUE therefore doesn't promise a particular DXT format; ask
// _rwD3D8CheckValidTextureFormat for that.
RwBool RwD3D8DeviceSupportsDXTTexture(void)
{
    const D3DFORMAT formats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    for (D3DFORMAT format : formats)
    {
        if (DeviceFormat(0, D3DRTYPE_TEXTURE, format))
            return TRUE;
    }
    return FALSE;
}
