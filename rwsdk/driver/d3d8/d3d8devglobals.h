/* Device facts that the raster, render-state and conversion code reads from
 * the device system: the Direct3D object and device, the adapter in use, its
 * capabilities and display mode, the present parameters, the depth buffer's
 * depth, the main window and the surfaces of the device's own back buffer and
 * depth buffer (held without a reference). */
#pragma once

#include "rwcore.h"

#include "d3d8.h"

struct _rwD3D8AdapterInfo
{
    RwUInt32 numModes;
    D3DDISPLAYMODE mode;   /* current display mode */
    RwUInt32 displayDepth; /* 32, 16 or 0 */
    RwUInt32 flags;        /* bit 0: full screen */
};

extern IDirect3D8 *_RwDirect3DObject;
extern IDirect3DDevice8 *_RwD3DDevice;
extern RwUInt32 _RwD3DAdapterIndex;
extern RwUInt32 _RwD3DAdapterType;
extern D3DCAPS8 _RwD3D8DeviceCaps;
extern _rwD3D8AdapterInfo _RwD3D8AdapterInformation;
extern D3DPRESENT_PARAMETERS _RwD3D8PresentParameters;
extern IDirect3DSurface8 *_RwD3D8RenderSurface;
extern IDirect3DSurface8 *_RwD3D8DepthStencilSurface;
extern RwUInt32 _RwD3D8ZBufferDepth;
extern HWND _RwD3D8WindowHandle;

/* Reports a failed Direct3D call with its text; gives the result back. */
HRESULT _rwD3D8CheckError(HRESULT result, const RwChar *callText, const RwChar *file, RwUInt32 line);
#define DXCHECK(call) _rwD3D8CheckError((call), #call, RWFILENAME, __LINE__)

/* Bits per pixel of a display format (32, 16 or 0). */
RwInt32 D3D8FindDepth(D3DFORMAT format);
/* Begins the scene when none is open; TRUE inside a scene. */
RwBool _rwD3D8BeginScene(void);
/* The camera between the driver's camera begin update and end update, else null. */
RwCamera *_rwD3D8GetCurrentCamera(void);
