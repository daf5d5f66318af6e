/* The device layer of the Direct3D 8 driver (private to the driver).
 *
 * One Direct3D object, one device and the facts about the adapter in use,
 * shared by every part of the driver: the device system (requests from the
 * core), the device services (cameras, show raster), rasters, render states,
 * the cached device functions and the reset procedure all read them. They are
 * plain globals because the engine has one device and no threads. */
#pragma once

#include "rwcore.h"
#include "d3d8.h"

/* The adapter in use and its current display mode. */
struct _rwD3D8AdapterInformation
{
    RwUInt32 numModes;    /* GetAdapterModeCount of the adapter */
    D3DDISPLAYMODE mode;  /* current mode: width, height, refresh rate, format */
    RwUInt32 displayDepth; /* bits of mode.Format: 32, 16 or 0 */
    RwUInt32 flags;       /* rwVIDEOMODEEXCLUSIVE: full screen */
};

/* One entry of the display-mode list. */
struct _rwD3D8DisplayMode
{
    D3DDISPLAYMODE mode;
    RwUInt32 flags; /* 0 windowed (the desktop mode), rwVIDEOMODEEXCLUSIVE full screen */
};

/* Processor extensions found when the device opened. */
struct _rwD3D8CpuFlags
{
    RwBool MMX;
    RwBool SSE;
    RwBool SSE2;
    RwBool _3DNow;
};

/* The driver's own current camera: set by camera begin update, cleared by end update. */
struct _rwD3D8DriverGlobals
{
    RwCamera *curCamera;
};

/* ---- Device state (device system) ---- */
extern HWND WindowHandle;                        /* main window, from the open parameters */
extern IDirect3D8 *_RwDirect3DObject;
extern IDirect3DDevice8 *_RwD3DDevice;           /* null outside start..stop */
extern RwUInt32 _RwD3DAdapterIndex;
extern D3DDEVTYPE _RwD3DAdapterType;             /* D3DDEVTYPE_HAL, or D3DDEVTYPE_REF as fallback */
extern D3DCAPS8 _RwD3D8DeviceCaps;
extern _rwD3D8AdapterInformation _RwD3D8AdapterInformation;
extern D3DPRESENT_PARAMETERS Present;            /* the device's present parameters */
extern IDirect3DSurface8 *_RwD3D8RenderSurface;  /* back buffer, held without a reference */
extern IDirect3DSurface8 *_RwD3D8DepthStencilSurface; /* automatic depth surface, no reference */
extern RwUInt32 ZBufferDepth;                    /* 32, 16 or 0 bits */
extern RwBool HasStencilBuffer;
extern _rwD3D8DisplayMode *DisplayModes;         /* built on demand; null when not built */
extern RwInt32 NumDisplayModes;
extern RwInt32 CurrentDisplayMode;
extern RwBool SystemStarted;
extern RwUInt32 MaxMultisamplingLevels;
extern RwUInt32 SelectedMultisamplingLevels;
extern RwUInt32 MaxRefreshRate;                  /* full-screen refresh-rate ceiling, Hz */
extern _rwD3D8CpuFlags CpuFlags;
extern _rwD3D8DriverGlobals dgGGlobals;

/* ---- Device system ---- */
/* The device's system function: requests 0-19 of the core; TRUE or FALSE. */
RwBool D3D8System(RwInt32 request, void *pOut, void *pInOut, RwInt32 nIn);
/* Bits per pixel of a display format: 32, 16, or 0 for any other format. */
RwUInt32 D3D8FindDepth(D3DFORMAT format);
/* Engine raster format word of a display format, 0 for any other format. */
RwInt32 rwD3D8FindRWFormat(D3DFORMAT format);
/* Fills Present for a mode (flags: rwVIDEOMODEEXCLUSIVE) and chooses the depth-stencil format. */
void D3D8SetPresentParameters(const D3DDISPLAYMODE *mode, RwUInt32 flags, const D3DDISPLAYMODE *desktop);
/* Largest multisample count of the current mode; the selected count back to 1. */
void D3D8CalculateMaxMultisamplingLevels(void);
/* Builds DisplayModes for the current adapter; FALSE when memory runs out (no list then). */
RwBool D3D8CreateDisplayModesList(void);
/* Frees DisplayModes. */
void D3D8DestroyDisplayModesList(void);
/* Hands the debug handler the device report of a start (nothing without a handler). */
void D3D8ReportDevice(void);
/* Hands the debug handler the system and processor texts of an open. */
void D3D8ReportSystem(void);

/* The camera between the driver's camera begin update and end update, else null. */
RwCamera *_rwD3D8GetCurrentCamera(void);

/* ---- Failed calls ---- */
/* Reports a negative result with the call's text (an ERROR whose function field is the
 * text); gives the result unchanged. */
HRESULT _rwD3D8CheckError(HRESULT hr, const RwChar *function, const RwChar *file, RwUInt32 line);
