/* Display modes, present parameters, depth-buffer choice and multisampling.
 *
 * The mode list puts the desktop first as the one windowed mode (when the
 * device can render in a window and the desktop's format is one the engine
 * draws into), then every size and format the adapter lists, once, as a
 * full-screen mode with the highest refresh rate listed for it. The depth
 * buffer follows the back buffer's depth: 32-bit back buffers try the 24-
 * and 32-bit depth formats and fall back to the 16-bit choice; 16-bit ones
 * take D15S1 when the adapter accepts it, else D16 unchecked. */
#include "d3d8device.h"

#include "d3d8calls.h"

namespace
{

/* A depth-stencil format the adapter accepts with this desktop and back buffer. */
RwBool D3D8DepthFormatAccepted(D3DFORMAT desktopFormat, D3DFORMAT targetFormat, D3DFORMAT depthFormat)
{
    return SUCCEEDED(IDirect3D8_CheckDeviceFormat(_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType,
                                                  desktopFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                  depthFormat)) &&
           SUCCEEDED(IDirect3D8_CheckDepthStencilMatch(_RwDirect3DObject, _RwD3DAdapterIndex, _RwD3DAdapterType,
                                                       desktopFormat, targetFormat, depthFormat));
}

void D3D8ChooseDepthStencilFormat(D3DFORMAT desktopFormat, D3DFORMAT targetFormat)
{
    struct Candidate
    {
        D3DFORMAT format;
        RwBool stencil;
    };
    static const Candidate deep[] = {
        {D3DFMT_D24S8, TRUE}, {D3DFMT_D24X4S4, TRUE}, {D3DFMT_D32, FALSE}, {D3DFMT_D24X8, FALSE}};

    if (ZBufferDepth == 32)
    {
        for (const Candidate &c : deep)
        {
            if (D3D8DepthFormatAccepted(desktopFormat, targetFormat, c.format))
            {
                Present.AutoDepthStencilFormat = c.format;
                HasStencilBuffer = c.stencil;
                return;
            }
        }
        ZBufferDepth = 16;
    }
    if (ZBufferDepth == 16)
    {
        if (D3D8DepthFormatAccepted(desktopFormat, targetFormat, D3DFMT_D15S1))
        {
            Present.AutoDepthStencilFormat = D3DFMT_D15S1;
            HasStencilBuffer = TRUE;
        }
        else
        {
            Present.AutoDepthStencilFormat = D3DFMT_D16;
            HasStencilBuffer = FALSE;
        }
    }
}

/* An earlier exclusive entry of the same size and format (entry 0 is never merged). */
_rwD3D8DisplayMode *FindSameMode(RwInt32 count, const D3DDISPLAYMODE &mode)
{
    for (RwInt32 i = 1; i < count; i++)
    {
        const D3DDISPLAYMODE &other = DisplayModes[i].mode;
        if (other.Width == mode.Width && other.Height == mode.Height && other.Format == mode.Format)
            return &DisplayModes[i];
    }
    return nullptr;
}

} // namespace

RwUInt32 D3D8FindDepth(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 16;
    default:
        return 0;
    }
}

RwInt32 rwD3D8FindRWFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        return rwRASTERFORMAT8888;
    case D3DFMT_X8R8G8B8:
        return rwRASTERFORMAT888;
    case D3DFMT_R5G6B5:
        return rwRASTERFORMAT565;
    case D3DFMT_X1R5G5B5:
        return rwRASTERFORMAT555;
    case D3DFMT_A1R5G5B5:
        return rwRASTERFORMAT1555;
    default:
        return 0;
    }
}

void D3D8SetPresentParameters(const D3DDISPLAYMODE *mode, RwUInt32 flags, const D3DDISPLAYMODE *desktop)
{
    if (flags & rwVIDEOMODEEXCLUSIVE)
    {
        Present.Windowed = FALSE;
        Present.BackBufferFormat = mode->Format;
        Present.BackBufferCount = 1;
        Present.FullScreen_RefreshRateInHz = mode->RefreshRate < MaxRefreshRate ? mode->RefreshRate : MaxRefreshRate;
        Present.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        Present.BackBufferWidth = mode->Width;
        Present.BackBufferHeight = mode->Height;
        Present.SwapEffect = D3DSWAPEFFECT_FLIP;
    }
    else
    {
        Present.Windowed = TRUE;
        Present.BackBufferCount = 1;
        Present.BackBufferFormat = desktop->Format;
        Present.SwapEffect = D3DSWAPEFFECT_COPY;
        /* A windowed device takes neither; left over from a full-screen mode they make the
         * change back to the window fail. */
        Present.FullScreen_RefreshRateInHz = 0;
        Present.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        /* 0 lets Direct3D take the client size; a window with no width gets a 1-pixel buffer. */
        RECT rect{};
        GetWindowRect(WindowHandle, &rect);
        Present.BackBufferWidth = (rect.right - rect.left) == 0 ? 1 : 0;
        Present.BackBufferHeight = (rect.bottom - rect.top) == 0 ? 1 : 0;
    }

    Present.EnableAutoDepthStencil = TRUE;
    ZBufferDepth = D3D8FindDepth(Present.BackBufferFormat);
    D3D8ChooseDepthStencilFormat(desktop->Format, mode->Format);
}

void D3D8CalculateMaxMultisamplingLevels(void)
{
    MaxMultisamplingLevels = 1;
    SelectedMultisamplingLevels = 1;
    const BOOL windowed = 1 - static_cast<BOOL>(_RwD3D8AdapterInformation.flags & rwVIDEOMODEEXCLUSIVE);
    for (RwUInt32 samples = 2; samples <= 16; samples++)
    {
        if (SUCCEEDED(IDirect3D8_CheckDeviceMultiSampleType(_RwDirect3DObject, _RwD3DAdapterIndex,
                                                            _RwD3DAdapterType, _RwD3D8AdapterInformation.mode.Format,
                                                            windowed, samples)))
            MaxMultisamplingLevels = samples;
    }
}

RwBool D3D8CreateDisplayModesList(void)
{
    RWFUNCTION();
    RWASSERTRET(_RwDirect3DObject, FALSE);
    const RwUInt32 numModes = _RwD3D8AdapterInformation.numModes;
    const size_t bytes = sizeof(_rwD3D8DisplayMode) * (static_cast<size_t>(numModes) + 1);
    void *list = DisplayModes ? RwRealloc(DisplayModes, bytes) : RwMalloc(bytes);
    if (!list)
    {
        RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
        return FALSE;
    }
    DisplayModes = static_cast<_rwD3D8DisplayMode *>(list);

    RwInt32 count = 0;
    DXCHECK(IDirect3D8_GetAdapterDisplayMode(_RwDirect3DObject, _RwD3DAdapterIndex, &DisplayModes[0].mode));
    if (D3D8FindDepth(DisplayModes[0].mode.Format) != 0 && (_RwD3D8DeviceCaps.Caps2 & D3DCAPS2_CANRENDERWINDOWED))
    {
        DisplayModes[0].flags = 0;
        count = 1;
    }

    for (RwUInt32 m = 0; m < numModes; m++)
    {
        _rwD3D8DisplayMode &entry = DisplayModes[count];
        if (FAILED(DXCHECK(IDirect3D8_EnumAdapterModes(_RwDirect3DObject, _RwD3DAdapterIndex, m, &entry.mode))))
            continue;
        _rwD3D8DisplayMode *same = count > 1 ? FindSameMode(count, entry.mode) : nullptr;
        if (same)
        {
            if (entry.mode.RefreshRate > same->mode.RefreshRate)
                same->mode.RefreshRate = entry.mode.RefreshRate;
        }
        else
        {
            entry.flags = rwVIDEOMODEEXCLUSIVE;
            count++;
        }
    }

    NumDisplayModes = count;
    if (static_cast<RwUInt32>(count) < numModes + 1 && count > 0)
    {
        /* Shrinking cannot fail in a way that loses the list: keep the larger block if it does. */
        void *shrunk = RwRealloc(DisplayModes, sizeof(_rwD3D8DisplayMode) * static_cast<size_t>(count));
        if (shrunk)
            DisplayModes = static_cast<_rwD3D8DisplayMode *>(shrunk);
    }
    return TRUE;
}

void D3D8DestroyDisplayModesList(void)
{
    if (DisplayModes)
    {
        RwFree(DisplayModes);
        DisplayModes = nullptr;
    }
    NumDisplayModes = 0;
}
