/* The Direct3D 8 device system: the device record the core copies, and the
 * system function through which the core opens, starts, stops and closes the
 * device, lists and chooses video modes and adapters, and fetches the
 * standard functions.
 *
 * Open creates the Direct3D object and picks the first adapter with a
 * hardware device (else the reference rasteriser on adapter 0); start
 * creates the device in the chosen mode and opens the driver's rasters,
 * Im2D buffers, render-state caches and buffer pools; finalize-start puts
 * the processor in single-precision mode and installs the fast transforms.
 * The mode list is built on first use and merges the refresh rates of each
 * size and format into one exclusive entry. Adapter indices from the caller
 * are checked, and an adapter's description is cut to the 79 characters a
 * sub-system name can hold. */
#include "d3d8device.h"

#include "cpuext.h"
#include "d3d8calls.h"
#include "d3d8devfuncs.h"
#include "d3d8fpu.h"
#include "d3d8im2d.h"
#include "d3d8raster.h"
#include "d3d8rendst.h"
#include "d3d8reset.h"
#include "d3d8standards.h"

/* ---- Device state ---- */
HWND WindowHandle = nullptr;
// Created by open and released by close. Start and the adapter requests return FALSE while it is
// null.
IDirect3D8 *_RwDirect3DObject = nullptr;
IDirect3DDevice8 *_RwD3DDevice = nullptr;
RwUInt32 _RwD3DAdapterIndex = 0;
D3DDEVTYPE _RwD3DAdapterType = D3DDEVTYPE_HAL;
D3DCAPS8 _RwD3D8DeviceCaps = {};
_rwD3D8AdapterInformation _RwD3D8AdapterInformation = {};
D3DPRESENT_PARAMETERS Present = {};
IDirect3DSurface8 *_RwD3D8RenderSurface = nullptr;
IDirect3DSurface8 *_RwD3D8DepthStencilSurface = nullptr;
RwUInt32 ZBufferDepth = 0;
RwBool HasStencilBuffer = FALSE;
_rwD3D8DisplayMode *DisplayModes = nullptr;
RwInt32 NumDisplayModes = 0;
RwInt32 CurrentDisplayMode = 0;
RwBool SystemStarted = FALSE;
// Level 1 means no multisampling. Start asks for a multisample type when the selected level is
// above 1.
RwUInt32 MaxMultisamplingLevels = 1;
RwUInt32 SelectedMultisamplingLevels = 1;
// The largest unsigned value, so no refresh rate lies above the ceiling until a lower one is
// stored.
RwUInt32 MaxRefreshRate = 0xFFFFFFFFu;
_rwD3D8CpuFlags CpuFlags = {};
_rwD3D8DriverGlobals dgGGlobals = {};

namespace
{

// The register request copies this record by value, while _rwDeviceGetHandle gives out its
// address. A change made here after registration does not reach the copy the core already holds.
RwDeviceRecord g_DeviceRecord = {
    1.0f,                               /* gammaCorrection */
    D3D8System,                         /* fpSystem */
    0.0f,                               /* zBufferNear */
    1.0f,                               /* zBufferFar */
    _rwD3D8RWSetRenderState,            /* fpRenderStateSet */
    _rwD3D8RWGetRenderState,            /* fpRenderStateGet */
    _rwD3D8Im2DRenderLine,              /* fpIm2DRenderLine */
    _rwD3D8Im2DRenderTriangle,          /* fpIm2DRenderTriangle */
    _rwD3D8Im2DRenderPrimitive,         /* fpIm2DRenderPrimitive */
    _rwD3D8Im2DRenderIndexedPrimitive,  /* fpIm2DRenderIndexedPrimitive */
    {nullptr, nullptr, nullptr, nullptr},
};

/* The first adapter with a hardware device, else the reference rasteriser on adapter 0. */
void D3D8ChooseAdapter(void)
{
    // Set again on each open, because an earlier open may have ended on the reference rasteriser.
    _RwD3DAdapterType = D3DDEVTYPE_HAL;
    const UINT count = IDirect3D8_GetAdapterCount(_RwDirect3DObject);
    for (UINT adapter = 0; adapter < count; adapter++)
    {
        // A failure here only means that the next adapter is tried, so it is not reported. On
        // success the capabilities of the chosen adapter are already in _RwD3D8DeviceCaps when the
        // loop returns.
        if (SUCCEEDED(IDirect3D8_GetDeviceCaps(_RwDirect3DObject, adapter, _RwD3DAdapterType, &_RwD3D8DeviceCaps)))
        {
            _RwD3DAdapterIndex = adapter;
            return;
        }
    }
    RwDebugReport(rwDEBUGERROR, RWFILENAME, __LINE__, "D3D8DeviceSystemOpen",
                  "Hardware acceleration not supported in this adapter.Using reference rasterizer.");
    _RwD3DAdapterType = D3DDEVTYPE_REF;
    _RwD3DAdapterIndex = 0;
    DXCHECK(IDirect3D8_GetDeviceCaps(_RwDirect3DObject, 0, _RwD3DAdapterType, &_RwD3D8DeviceCaps));
}

RwBool D3D8DeviceSystemOpen(void *openParams)
{
    RWFUNCTION();
    RWASSERTRET(openParams, FALSE);
    // The open parameter points to a window handle. The handle itself is copied, so the caller's
    // variable is not read again.
    WindowHandle = *static_cast<HWND *>(openParams);

    _RwDirect3DObject = Direct3DCreate8(D3D_SDK_VERSION);
    if (!_RwDirect3DObject)
        return FALSE;

    // The adapter index must be settled first: the mode count, the display mode and the
    // multisample limit below are all queried for it.
    D3D8ChooseAdapter();

    // This is the adapter's raw count, one per refresh rate. It can be larger than
    // NumDisplayModes, which counts the merged list.
    _RwD3D8AdapterInformation.numModes = IDirect3D8_GetAdapterModeCount(_RwDirect3DObject, _RwD3DAdapterIndex);
    DXCHECK(IDirect3D8_GetAdapterDisplayMode(_RwDirect3DObject, _RwD3DAdapterIndex, &_RwD3D8AdapterInformation.mode));
    _RwD3D8AdapterInformation.displayDepth = D3D8FindDepth(_RwD3D8AdapterInformation.mode.Format);
    _RwD3D8AdapterInformation.flags = 0;
    CurrentDisplayMode = 0;

    // Works from the current mode, so it has to follow the query that fills in that mode.
    D3D8CalculateMaxMultisamplingLevels();

    CpuFlags.MMX = _rwCPUHaveMMX();
    CpuFlags.SSE = _rwCPUHaveSSE();
    CpuFlags.SSE2 = _rwCPUHaveSSE2();
    CpuFlags._3DNow = _rwCPUHave3DNow();

    D3D8ReportSystem();
    return TRUE;
}

RwBool D3D8DeviceSystemClose(void)
{
    RWFUNCTION();
    // Freed ahead of the object test, so the list goes even when no Direct3D object exists.
    // Closing in that state still answers TRUE.
    D3D8DestroyDisplayModesList();
    RWASSERTRET(_RwDirect3DObject, TRUE);
    IDirect3D8_Release(_RwDirect3DObject);
    _RwDirect3DObject = nullptr;
    return TRUE;
}

/* The device and its back-buffer surfaces; FALSE when Direct3D refuses the device. */
RwBool D3D8CreateDevice(void)
{
    // The vertex processing follows the capabilities: transform and lighting with pure-device
    // support gives a pure hardware device, transform and lighting alone gives a plain hardware
    // device, and anything else runs vertices in software.
    const DWORD devCaps = _RwD3D8DeviceCaps.DevCaps;
    HRESULT hr;
    if ((devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) && (devCaps & D3DDEVCAPS_PUREDEVICE))
    {
        // A pure device does not answer Get calls for most of its state, so code that needs a
        // current value must take it from the driver's own records.
        hr = DXCHECK(IDirect3D8_CreateDevice (_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType, WindowHandle, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &Present, &_RwD3DDevice));
    }
    else if (devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
    {
        hr = DXCHECK(IDirect3D8_CreateDevice (_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType, WindowHandle, D3DCREATE_HARDWARE_VERTEXPROCESSING, &Present, &_RwD3DDevice));
    }
    else
    {
        hr = DXCHECK(IDirect3D8_CreateDevice (_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType, WindowHandle, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &Present, &_RwD3DDevice));
    }
    if (FAILED(hr))
    {
        // Other code tests this pointer to learn whether a device exists, and the next start
        // requires it to be null.
        _RwD3DDevice = nullptr;
        return FALSE;
    }
    return TRUE;
}

RwBool D3D8DeviceSystemStart(void)
{
    RWFUNCTION();
    RWASSERTRET(_RwDirect3DObject, FALSE);
    // A second start without a stop is refused, since it would overwrite the pointer to the live
    // device.
    RWASSERTRET(!_RwD3DDevice, FALSE);

    // The desktop mode is read afresh, because the adapter record may by now hold a full-screen
    // mode picked with the use-mode request.
    D3DDISPLAYMODE desktop{};
    DXCHECK(IDirect3D8_GetAdapterDisplayMode(_RwDirect3DObject, _RwD3DAdapterIndex, &desktop));

    // Cleared first so that nothing from an earlier start survives in fields that are not filled
    // in below.
    Present = D3DPRESENT_PARAMETERS{};
    D3D8SetPresentParameters(&_RwD3D8AdapterInformation.mode, _RwD3D8AdapterInformation.flags, &desktop);
    Present.hDeviceWindow = WindowHandle;
    if (SelectedMultisamplingLevels > 1)
    {
        // The Direct3D multisample values equal their sample counts, so level 4 becomes
        // D3DMULTISAMPLE_4_SAMPLES. Direct3D 8 accepts multisampling only with the discard swap
        // effect, hence the next line.
        Present.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(SelectedMultisamplingLevels);
        Present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    }
    else
    {
        Present.MultiSampleType = D3DMULTISAMPLE_NONE;
    }
    Present.Flags = 0;

    // Read again because choosing another adapter after open changes the index but not the stored
    // capabilities, and D3D8CreateDevice picks the vertex processing from them.
    DXCHECK(IDirect3D8_GetDeviceCaps(_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType, &_RwD3D8DeviceCaps));
    D3D8ReportDevice();

    if (!D3D8CreateDevice())
    {
        SystemStarted = FALSE;
        return FALSE;
    }

    if (WindowHandle)
    {
        RECT client;
        // A client rectangle starts at 0,0, so right and bottom are its width and height. With a
        // 1024 x 768 desktop mode and a 640 x 480 client area the record ends as 640 x 480. If the
        // call fails, the mode's own size stays.
        if (GetClientRect(WindowHandle, &client))
        {
            _RwD3D8AdapterInformation.mode.Width = static_cast<UINT>(client.right);
            _RwD3D8AdapterInformation.mode.Height = static_cast<UINT>(client.bottom);
        }
    }

    _rwD3D8FetchDeviceSurfaces();

    // A new device begins with default states. Values remembered from an earlier device would make
    // the caches skip calls that this one needs.
    D3D8ClearCache();
    _rwD3D8RasterOpen();
    _rwD3D8Im2DRenderOpen();
    _rwD3D8RenderStateOpen();
    D3D8DynamicVertexBufferListCreate();
    D3D8DynamicVertexBufferManagerCreate();
    /* The engine's modules open after the device: Im3D finds the driver's table then. */
    _rwD3D8Im3DDeviceInstall(TRUE);

    // From here on the use-mode request is refused.
    SystemStarted = TRUE;
    return SystemStarted;
}

RwBool D3D8DeviceSystemFinalizeStart(void)
{
    RWFUNCTION();
    // Flush-to-zero is an SSE control setting, so it is switched on only when open found that
    // extension.
    _rwD3D8FPUSetSinglePrecision();
    if (CpuFlags.SSE)
        _rwD3D8FPUSetFlushToZero(TRUE);
    _rwMatrixSetMultFn(_rwD3D8FastMatrixMultiply);
    _rwVectorSetMultFn(_rwD3D8FastTransformPoints, _rwD3D8FastTransformVectors);
    return TRUE;
}

RwBool D3D8DeviceSystemGetModeInfo(RwVideoModeRecord *info, RwInt32 index)
{
    RWASSERTRET(info, FALSE);
    // The list must exist before the index is checked, because NumDisplayModes describes a list
    // that has been built.
    if (!DisplayModes && !D3D8CreateDisplayModesList())
        return FALSE;
    if (index < 0 || index >= NumDisplayModes)
        return FALSE;
    const _rwD3D8DisplayMode &entry = DisplayModes[index];
    info->width = static_cast<RwInt32>(entry.mode.Width);
    info->height = static_cast<RwInt32>(entry.mode.Height);
    info->depth = static_cast<RwInt32>(D3D8FindDepth(entry.mode.Format));
    info->flags = static_cast<RwInt32>(entry.flags);
    info->refRate = static_cast<RwInt32>(entry.mode.RefreshRate);
    info->format = rwD3D8FindRWFormat(entry.mode.Format);
    return TRUE;
}

/* Choosing a mode is for a device that has not started; a started one changes mode through a reset. */
RwBool D3D8DeviceSystemUseMode(RwInt32 index)
{
    // This request does not build the list itself. The caller must first have asked for the number
    // of modes or for a mode's details, otherwise the answer is FALSE.
    if (SystemStarted || index < 0 || index >= NumDisplayModes || !DisplayModes)
        return FALSE;
    const _rwD3D8DisplayMode &entry = DisplayModes[index];
    CurrentDisplayMode = index;
    _RwD3D8AdapterInformation.mode = entry.mode;
    _RwD3D8AdapterInformation.flags = entry.flags;
    _RwD3D8AdapterInformation.displayDepth = D3D8FindDepth(entry.mode.Format);
    // The limit depends on the format just stored. The call also puts the selected level back to
    // 1, so a multisample level has to be chosen after the mode.
    D3D8CalculateMaxMultisamplingLevels();
    return TRUE;
}

RwBool D3D8DeviceSystemFocus(RwBool focus)
{
    if (!_RwD3DDevice)
        return FALSE;
    // A windowed device leaves its window alone and still reports success.
    if (!Present.Windowed)
        ShowWindow(WindowHandle, focus ? SW_RESTORE : SW_HIDE);
    return TRUE;
}

RwBool AdapterInRange(RwInt32 adapter)
{
    // The object is tested first, so the count is not requested without one. Valid indices run
    // from 0 to count - 1.
    return _RwDirect3DObject && adapter >= 0 &&
           static_cast<UINT>(adapter) < IDirect3D8_GetAdapterCount(_RwDirect3DObject);
}

/* The adapter's description, cut to what the record's name holds. */
RwBool D3D8DeviceSystemGetSubSystemInfo(RwSubSystemInfo *info, RwInt32 adapter)
{
    RWASSERTRET(info, FALSE);
    if (!AdapterInRange(adapter))
        return FALSE;
    D3DADAPTER_IDENTIFIER8 identifier;
    // D3DENUM_NO_WHQL_LEVEL leaves out the driver certification lookup, which can be slow and is
    // not used here.
    if (FAILED(DXCHECK(IDirect3D8_GetAdapterIdentifier(_RwDirect3DObject, adapter, D3DENUM_NO_WHQL_LEVEL, &identifier))))
        return FALSE;
    rwstrncpy(info->name, identifier.Description, rwSUBSYSTEMNAMELENGTH - 1);
    // Written in every case, so a description that fills the whole field still ends in a zero.
    info->name[rwSUBSYSTEMNAMELENGTH - 1] = '\0';
    return TRUE;
}

RwBool D3D8DeviceSystemSetSubSystem(RwInt32 adapter)
{
    if (!AdapterInRange(adapter))
        return FALSE;
    _RwD3DAdapterIndex = static_cast<RwUInt32>(adapter);
    _RwD3D8AdapterInformation.numModes = IDirect3D8_GetAdapterModeCount(_RwDirect3DObject, _RwD3DAdapterIndex);
    // The new adapter's desktop mode replaces any mode chosen earlier.
    DXCHECK(IDirect3D8_GetAdapterDisplayMode(_RwDirect3DObject, _RwD3DAdapterIndex, &_RwD3D8AdapterInformation.mode));
    // Mode indices belong to one adapter, so the list is rebuilt. Should that fail there is no
    // list: use-mode then refuses, and a mode query tries to build it again.
    D3D8CreateDisplayModesList();
    D3D8CalculateMaxMultisamplingLevels();
    return TRUE;
}

/* Stores an integer answer; FALSE without a place for it. */
RwBool StoreInt(void *pOut, RwInt32 value)
{
    RWASSERTRET(pOut, FALSE);
    *static_cast<RwInt32 *>(pOut) = value;
    return TRUE;
}

} // namespace

RwBool D3D8System(RwInt32 request, void *pOut, void *pInOut, RwInt32 nIn)
{
    // Answers go out through pOut, the open parameters come in through pInOut, and nIn carries a
    // mode index, an adapter index or the focus flag, depending on the request.
    RWFUNCTION();
    switch (request)
    {
    case rwDEVICESYSTEMOPEN:
        return D3D8DeviceSystemOpen(pInOut);
    case rwDEVICESYSTEMCLOSE:
        return D3D8DeviceSystemClose();
    case rwDEVICESYSTEMSTART:
        return D3D8DeviceSystemStart();
    case rwDEVICESYSTEMSTOP:
        return D3D8DeviceSystemStop(pOut, pInOut, nIn);
    case rwDEVICESYSTEMREGISTER:
        RWASSERTRET(pOut, FALSE);
        *static_cast<RwDeviceRecord *>(pOut) = g_DeviceRecord;
        return TRUE;
    case rwDEVICESYSTEMGETNUMMODES:
        if (!DisplayModes && !D3D8CreateDisplayModesList())
            return FALSE;
        return StoreInt(pOut, NumDisplayModes);
    case rwDEVICESYSTEMGETMODEINFO:
        return D3D8DeviceSystemGetModeInfo(static_cast<RwVideoModeRecord *>(pOut), nIn);
    case rwDEVICESYSTEMUSEMODE:
        return D3D8DeviceSystemUseMode(nIn);
    case rwDEVICESYSTEMFOCUS:
        return D3D8DeviceSystemFocus(nIn);
    case rwDEVICESYSTEMGETMODE:
        // An index into the mode list, answered without building it. It is 0 after open until a
        // mode is chosen.
        return StoreInt(pOut, CurrentDisplayMode);
    case rwDEVICESYSTEMSTANDARDS:
        return D3D8DeviceSystemStandards(pOut, pInOut, nIn);
    case rwDEVICESYSTEMGETNUMSUBSYSTEMS:
        RWASSERTRET(_RwDirect3DObject, FALSE);
        return StoreInt(pOut, static_cast<RwInt32>(IDirect3D8_GetAdapterCount(_RwDirect3DObject)));
    case rwDEVICESYSTEMGETSUBSYSTEMINFO:
        return D3D8DeviceSystemGetSubSystemInfo(static_cast<RwSubSystemInfo *>(pOut), nIn);
    case rwDEVICESYSTEMGETCURRENTSUBSYSTEM:
        return StoreInt(pOut, static_cast<RwInt32>(_RwD3DAdapterIndex));
    case rwDEVICESYSTEMSETSUBSYSTEM:
        return D3D8DeviceSystemSetSubSystem(nIn);
    case rwDEVICESYSTEMFINALIZESTART:
        return D3D8DeviceSystemFinalizeStart();
    case rwDEVICESYSTEMGETMAXTEXTURESIZE:
    {
        // The larger side is reported, so limits of 2048 x 1024 give 2048. A texture that long on
        // both sides may still be refused.
        const DWORD width = _RwD3D8DeviceCaps.MaxTextureWidth;
        const DWORD height = _RwD3D8DeviceCaps.MaxTextureHeight;
        return StoreInt(pOut, static_cast<RwInt32>(width > height ? width : height));
    }
    default:
        /* Pipeline set-up, texture memory size, initiate stop and unknown requests. */
        return FALSE;
    }
}

// The record is static: callers share it and must not free it.
RwDeviceRecord *_rwDeviceGetHandle(void) { return &g_DeviceRecord; }

// The camera extension is not registered when the raster one fails.
RwBool _rwDeviceRegisterPlugin(void) { return _rwD3D8RasterPluginAttach() && _rwD3D8CameraPluginAttach(); }

// These four answers are FALSE until open has queried the processor.
RwBool _rwIntelMMXsupported(void) { return CpuFlags.MMX; }
RwBool _rwIntelSSEsupported(void) { return CpuFlags.SSE; }
RwBool _rwIntelSSE2supported(void) { return CpuFlags.SSE2; }
RwBool _rwAMD3DNowSupported(void) { return CpuFlags._3DNow; }
