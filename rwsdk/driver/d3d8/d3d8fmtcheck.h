/* Whether the device in use accepts a Direct3D format for a kind of
 * resource, asked of the Direct3D object for the adapter, device type and
 * display format in use. Render-target kinds must also match the depth
 * buffer the device was started with. */
#pragma once

#include "rwcore.h"

#include "d3d8.h"

/* TRUE when the format can be a depth buffer for the display format. */
RwBool _rwD3D8CheckValidZBufferFormat(D3DFORMAT format);
/* TRUE when the format can be a texture. */
RwBool _rwD3D8CheckValidTextureFormat(D3DFORMAT format);
/* TRUE when the format can be a texture that is rendered into with the device's depth buffer. */
RwBool _rwD3D8CheckValidCameraTextureFormat(D3DFORMAT format);
/* TRUE when the format can be a cube texture. */
RwBool _rwD3D8CheckValidCubeTextureFormat(D3DFORMAT format);
/* TRUE when the format can be a cube texture that is rendered into with the device's depth buffer. */
RwBool _rwD3D8CheckValidCameraCubeTextureFormat(D3DFORMAT format);
