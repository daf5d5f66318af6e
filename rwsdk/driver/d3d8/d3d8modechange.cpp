/* Video-mode change of a running device, the refresh-rate ceiling and the
 * multisampling choice.
 *
 * A running device changes mode through a reset with the new mode's present
 * parameters; when the card refuses (not enough video memory, or a mode
 * without the multisampling already chosen) the old parameters are put back
 * and the old mode stays. Multisampling chosen at start is kept across a
 * mode change, with the discard swap effect it needs. The refresh rate only
 * records a ceiling for the next start or mode change, the multisample count
 * a choice for the next start. */
#include "d3d8device.h"
#include "d3d8reset.h"
#include "d3d8standards.h"
#include "d3d8calls.h"
#include "rwd3d8.h"

namespace
{

void Message(const RwChar *function, const RwChar *text)
{
    RwDebugReport(rwDEBUGMESSAGE, RWFILENAME, __LINE__, function, text);
}

/* Sizes the main window so that its client area is width x height, where it stands. */
void D3D8SizeMainWindow(LONG width, LONG height)
{
    RECT rect{0, 0, width, height};
    const LONG style = GetWindowLongA(WindowHandle, GWL_STYLE);
    AdjustWindowRectEx(&rect, static_cast<DWORD>(style), GetMenu(WindowHandle) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(WindowHandle, GWL_EXSTYLE)));
    SetWindowPos(WindowHandle, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

/* The device runs in the new mode: the adapter information follows it. */
void D3D8TakeMode(RwInt32 index)
{
    const _rwD3D8DisplayMode &entry = DisplayModes[index];
    CurrentDisplayMode = index;
    _RwD3D8AdapterInformation.mode = entry.mode;
    _RwD3D8AdapterInformation.flags = entry.flags;
    _RwD3D8AdapterInformation.displayDepth = D3D8FindDepth(entry.mode.Format);
    if (!(entry.flags & rwVIDEOMODEEXCLUSIVE))
    {
        RECT client{};
        GetClientRect(WindowHandle, &client);
        _RwD3D8AdapterInformation.mode.Width = static_cast<UINT>(client.right);
        _RwD3D8AdapterInformation.mode.Height = static_cast<UINT>(client.bottom);
    }
    else
    {
        D3D8SizeMainWindow(static_cast<LONG>(entry.mode.Width), static_cast<LONG>(entry.mode.Height));
    }
}

} // namespace

RwBool RwD3D8ChangeVideoMode(RwInt32 modeIndex)
{
    RWAPIFUNCTION();
    RWASSERT(SystemStarted != FALSE);
    RWASSERT(InsideScene == FALSE);
    if (!SystemStarted || !_RwD3DDevice || !DisplayModes || modeIndex < 0 || modeIndex >= NumDisplayModes ||
        modeIndex == CurrentDisplayMode)
        return TRUE;

    D3DDISPLAYMODE desktop{};
    DXCHECK(IDirect3D8_GetAdapterDisplayMode(_RwDirect3DObject, _RwD3DAdapterIndex, &desktop));
    /* The new mode's parameters choose a depth format of their own: all of it goes back on a
     * fallback, or the old mode would run with the refused mode's depth and stencil facts. */
    const D3DPRESENT_PARAMETERS kept = Present;
    const RwUInt32 keptZBufferDepth = ZBufferDepth;
    const RwBool keptStencil = HasStencilBuffer;

    D3D8DeviceReleaseVideoMemory();
    IDirect3DDevice8_TestCooperativeLevel(_RwD3DDevice);
    const _rwD3D8DisplayMode &entry = DisplayModes[modeIndex];
    D3D8SetPresentParameters(&entry.mode, entry.flags, &desktop);
    /* Multisampling chosen at start stays, and Direct3D takes it only with the discard effect. */
    if (Present.MultiSampleType != D3DMULTISAMPLE_NONE)
        Present.SwapEffect = D3DSWAPEFFECT_DISCARD;

    if (SUCCEEDED(DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present))) && D3D8DeviceRestoreOrRelease())
    {
        D3D8TakeMode(modeIndex);
        return TRUE;
    }

    Message(__func__, _rwDebugSprintf("Not enough memory to resize video mode to %dx%d.Switching back to %dx%d",
                                      static_cast<RwInt32>(entry.mode.Width), static_cast<RwInt32>(entry.mode.Height),
                                      static_cast<RwInt32>(_RwD3D8AdapterInformation.mode.Width),
                                      static_cast<RwInt32>(_RwD3D8AdapterInformation.mode.Height)));
    Present = kept;
    ZBufferDepth = keptZBufferDepth;
    HasStencilBuffer = keptStencil;
    if (FAILED(DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present))))
        return FALSE;
    /* A failed restore leaves the device released: the next scene start retries the whole reset. */
    D3D8DeviceRestoreOrRelease();
    return TRUE;
}

void RwD3D8EngineSetRefreshRate(RwUInt32 refreshRate)
{
    RWAPIFUNCTION();
    MaxRefreshRate = refreshRate;
    if (refreshRate == 0 || !_RwDirect3DObject)
        return;

    RwUInt32 found = 0;
    const UINT numModes = IDirect3D8_GetAdapterModeCount(_RwDirect3DObject, _RwD3DAdapterIndex);
    for (UINT m = 0; m < numModes; m++)
    {
        D3DDISPLAYMODE mode{};
        if (FAILED(IDirect3D8_EnumAdapterModes(_RwDirect3DObject, _RwD3DAdapterIndex, m, &mode)))
            continue;
        if (mode.RefreshRate == refreshRate)
            return;
        if (mode.RefreshRate < refreshRate && mode.RefreshRate > found)
            found = mode.RefreshRate;
    }
    if (found)
    {
        Message(__func__, _rwDebugSprintf("A refresh rate of %dHz is not supported, using %dHz instead.",
                                          static_cast<RwInt32>(refreshRate), static_cast<RwInt32>(found)));
        MaxRefreshRate = found;
    }
    else
    {
        Message(__func__,
                _rwDebugSprintf("A refresh rate of %dHz is not supported, using the video card default refresh rate.",
                                static_cast<RwInt32>(refreshRate)));
        MaxRefreshRate = 0;
    }
}

RwUInt32 RwD3D8EngineGetMaxMultiSamplingLevels(void) { return MaxMultisamplingLevels; }

void RwD3D8EngineSetMultiSamplingLevels(RwUInt32 numLevels)
{
    RWAPIFUNCTION();
    if (numLevels < 2 || !_RwDirect3DObject)
    {
        SelectedMultisamplingLevels = 1;
        return;
    }
    RwUInt32 levels = numLevels < MaxMultisamplingLevels ? numLevels : MaxMultisamplingLevels;
    const BOOL windowed = 1 - static_cast<BOOL>(_RwD3D8AdapterInformation.flags & rwVIDEOMODEEXCLUSIVE);
    while (levels >= 2)
    {
        if (SUCCEEDED(IDirect3D8_CheckDeviceMultiSampleType(_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType,
                                                            _RwD3D8AdapterInformation.mode.Format, windowed, levels)))
            break;
        levels--;
    }
    SelectedMultisamplingLevels = levels >= 2 ? levels : 1;
}
