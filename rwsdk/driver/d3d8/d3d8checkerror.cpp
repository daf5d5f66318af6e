/* Reports of failed Direct3D calls.
 *
 * Every Direct3D call whose result matters is wrapped so that a failure
 * reaches the debug handler as an ERROR naming the call, as the driver wrote
 * it, with a readable description of the result. Only negative results are
 * failures; the result goes back to the caller unchanged, since each caller
 * decides what a failure means. Nothing is recorded in the engine's error
 * record: a failed call is the caller's to turn into an engine error. */
#include "d3d8device.h"

namespace
{

struct ResultText
{
    HRESULT result;
    const RwChar *text;
};

const ResultText kResultTexts[] = {
    {D3DERR_WRONGTEXTUREFORMAT, "The pixel format of the texture surface is not valid."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION,
     "The device does not support a specified texture-blending operation for color values."},
    {D3DERR_UNSUPPORTEDCOLORARG, "The device does not support a specified texture-blending argument for color values."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION,
     "The device does not support a specified texture-blending operation for the alpha channel."},
    {D3DERR_UNSUPPORTEDALPHAARG,
     "The device does not support a specified texture-blending argument for the alpha channel."},
    {D3DERR_TOOMANYOPERATIONS,
     "The application is requesting more texture-filtering operations than the device supports."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "The device does not support the specified texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "The currently set render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "The device does not support the specified texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE,
     "The current textures cannot be used simultaneously. This generally occurs when a multitexture device "
     "requires that all palletized textures simultaneously enabled also share the same palette."},
    {D3DERR_DRIVERINTERNALERROR, "Internal driver error."},
    {D3DERR_NOTFOUND, "The requested item was not found."},
    {D3DERR_MOREDATA, "There is more data available than the specified buffer size can hold."},
    {D3DERR_DEVICELOST,
     "The device is lost and cannot be restored at the current time, so rendering is not possible."},
    {D3DERR_DEVICENOTRESET, "The device cannot be reset."},
    {D3DERR_NOTAVAILABLE, "This device does not support the queried technique."},
    {D3DERR_INVALIDDEVICE, "The requested device type is not valid."},
    {D3DERR_INVALIDCALL, "The method call is invalid. For example, a method's parameter may have an invalid value."},
    {D3DERR_OUTOFVIDEOMEMORY, "Direct3D does not have enough display memory to perform the operation."},
    {E_INVALIDARG, "An invalid parameter was passed to the returning function"},
    {E_FAIL, "An undetermined error occurred inside the Direct3D subsystem."},
    {E_OUTOFMEMORY, "Direct3D could not allocate sufficient memory to complete the call."},
};

} // namespace

HRESULT _rwD3D8CheckError(HRESULT hr, const RwChar *function, const RwChar *file, RwUInt32 line)
{
    if (SUCCEEDED(hr))
        return hr;
    const RwChar *text = "Unknow error.";
    for (const ResultText &entry : kResultTexts)
    {
        if (entry.result == hr)
        {
            text = entry.text;
            break;
        }
    }
    RwDebugReport(rwDEBUGERROR, file, line, function, text);
    return hr;
}
