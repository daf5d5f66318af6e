/* The Direct3D 8 calls of the driver, written as calls on the interface
 * pointer given first. Every checked call goes through _rwD3D8CheckError as
 * DXCHECK(IDirect3DDevice8_Reset(_RwD3DDevice, &Present)): the macro's
 * argument, as the driver wrote it, is the text a failure reports. The
 * numeric arguments the driver keeps as plain integers (device type, cube
 * face, back-buffer type) are converted to the interface's enumerations here. */
#pragma once

#include "d3d8.h"

/* Reports a failed Direct3D call with its text and gives the result unchanged. */
#define DXCHECK(call) _rwD3D8CheckError((call), #call, RWFILENAME, __LINE__)

/* IDirect3D8 */
#define IDirect3D8_Release(p) (p)->Release()
#define IDirect3D8_GetAdapterCount(p) (p)->GetAdapterCount()
#define IDirect3D8_GetAdapterIdentifier(p, a, b, c) (p)->GetAdapterIdentifier((a), (b), (c))
#define IDirect3D8_GetAdapterModeCount(p, a) (p)->GetAdapterModeCount(a)
#define IDirect3D8_EnumAdapterModes(p, a, b, c) (p)->EnumAdapterModes((a), (b), (c))
#define IDirect3D8_GetAdapterDisplayMode(p, a, b) (p)->GetAdapterDisplayMode((a), (b))
#define IDirect3D8_GetDeviceCaps(p, a, b, c) (p)->GetDeviceCaps((a), (D3DDEVTYPE)(b), (c))
#define IDirect3D8_CheckDeviceFormat(p, a, b, c, d, e, f) \
    (p)->CheckDeviceFormat((a), (D3DDEVTYPE)(b), (D3DFORMAT)(c), (d), (D3DRESOURCETYPE)(e), (D3DFORMAT)(f))
#define IDirect3D8_CheckDepthStencilMatch(p, a, b, c, d, e) \
    (p)->CheckDepthStencilMatch((a), (D3DDEVTYPE)(b), (D3DFORMAT)(c), (D3DFORMAT)(d), (D3DFORMAT)(e))
#define IDirect3D8_CheckDeviceMultiSampleType(p, a, b, c, d, e) \
    (p)->CheckDeviceMultiSampleType((a), (D3DDEVTYPE)(b), (D3DFORMAT)(c), (d), (D3DMULTISAMPLE_TYPE)(e))
#define IDirect3D8_CreateDevice(p, a, b, c, d, e, f) (p)->CreateDevice((a), (D3DDEVTYPE)(b), (c), (d), (e), (f))

/* IDirect3DDevice8 */
#define IDirect3DDevice8_Release(p) (p)->Release()
#define IDirect3DDevice8_TestCooperativeLevel(p) (p)->TestCooperativeLevel()
#define IDirect3DDevice8_ResourceManagerDiscardBytes(p, a) (p)->ResourceManagerDiscardBytes(a)
#define IDirect3DDevice8_Reset(p, a) (p)->Reset(a)
#define IDirect3DDevice8_CreateAdditionalSwapChain(p, a, b) (p)->CreateAdditionalSwapChain((a), (b))
#define IDirect3DDevice8_Present(p, a, b, c, d) (p)->Present((a), (b), (c), (d))
#define IDirect3DDevice8_GetBackBuffer(p, a, b, c) (p)->GetBackBuffer((a), (D3DBACKBUFFER_TYPE)(b), (c))
#define IDirect3DDevice8_SetRenderTarget(p, a, b) (p)->SetRenderTarget((a), (b))
#define IDirect3DDevice8_GetRenderTarget(p, a) (p)->GetRenderTarget(a)
#define IDirect3DDevice8_GetDepthStencilSurface(p, a) (p)->GetDepthStencilSurface(a)
#define IDirect3DDevice8_BeginScene(p) (p)->BeginScene()
#define IDirect3DDevice8_EndScene(p) (p)->EndScene()
#define IDirect3DDevice8_Clear(p, a, b, c, d, e, f) (p)->Clear((a), (b), (c), (d), (e), (f))
#define IDirect3DDevice8_CopyRects(p, a, b, c, d, e) (p)->CopyRects((a), (b), (c), (d), (e))
#define IDirect3DDevice8_CreateDepthStencilSurface(p, a, b, c, d, e) \
    (p)->CreateDepthStencilSurface((a), (b), (D3DFORMAT)(c), (D3DMULTISAMPLE_TYPE)(d), (e))
#define IDirect3DDevice8_SetViewport(p, a) (p)->SetViewport(a)
#define IDirect3DDevice8_SetTransform(p, a, b) (p)->SetTransform((D3DTRANSFORMSTATETYPE)(a), (b))
#define IDirect3DDevice8_SetTexture(p, a, b) (p)->SetTexture((a), (b))
#define IDirect3DDevice8_SetStreamSource(p, a, b, c) (p)->SetStreamSource((a), (b), (c))
#define IDirect3DDevice8_SetIndices(p, a, b) (p)->SetIndices((a), (b))
#define IDirect3DDevice8_SetCurrentTexturePalette(p, a) (p)->SetCurrentTexturePalette(a)
#define IDirect3DDevice8_SetPaletteEntries(p, a, b) (p)->SetPaletteEntries((a), (b))

/* Textures, surfaces and swap chains */
#define IDirect3DTexture8_GetSurfaceLevel(p, a, b) (p)->GetSurfaceLevel((a), (b))
#define IDirect3DCubeTexture8_GetCubeMapSurface(p, a, b, c) (p)->GetCubeMapSurface((D3DCUBEMAP_FACES)(a), (b), (c))
#define IDirect3DSurface8_GetDesc(p, a) (p)->GetDesc(a)
#define IDirect3DSurface8_Release(p) (p)->Release()
#define IDirect3DSwapChain8_Present(p, a, b, c, d) (p)->Present((a), (b), (c), (d))
#define IDirect3DSwapChain8_GetBackBuffer(p, a, b, c) (p)->GetBackBuffer((a), (D3DBACKBUFFER_TYPE)(b), (c))
#define IDirect3DSwapChain8_Release(p) (p)->Release()
#define IUnknown_Release(p) (p)->Release()
