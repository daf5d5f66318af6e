/* The Direct3D 8 calls of the device functions for plug-ins, Im2D and the
 * reset, written as calls on the interface pointer given first (as in
 * d3d8calls.h), so that a failure reports the call as the driver wrote it. */
#pragma once

#include "d3d8calls.h"

/* IDirect3DDevice8 */
#define IDirect3DDevice8_GetAvailableTextureMem(p) (p)->GetAvailableTextureMem()
/* In Direct3D 8 the handle is either a flexible vertex format code, for the fixed pipeline, or a
   handle made by CreateVertexShader. */
#define IDirect3DDevice8_SetVertexShader(p, a) (p)->SetVertexShader(a)
#define IDirect3DDevice8_SetPixelShader(p, a) (p)->SetPixelShader(a)
#define IDirect3DDevice8_CreateVertexShader(p, a, b, c, d) (p)->CreateVertexShader((a), (b), (c), (d))
#define IDirect3DDevice8_DeleteVertexShader(p, a) (p)->DeleteVertexShader(a)
/* The count c is in registers of four floats, not in floats: two registers read eight floats from
   b. */
#define IDirect3DDevice8_SetVertexShaderConstant(p, a, b, c) (p)->SetVertexShaderConstant((a), (b), (c))
#define IDirect3DDevice8_CreatePixelShader(p, a, b) (p)->CreatePixelShader((a), (b))
#define IDirect3DDevice8_DeletePixelShader(p, a) (p)->DeletePixelShader(a)
#define IDirect3DDevice8_SetPixelShaderConstant(p, a, b, c) (p)->SetPixelShaderConstant((a), (b), (c))
#define IDirect3DDevice8_SetMaterial(p, a) (p)->SetMaterial(a)
#define IDirect3DDevice8_SetLight(p, a, b) (p)->SetLight((a), (b))
#define IDirect3DDevice8_LightEnable(p, a, b) (p)->LightEnable((a), (b))
/* The cast lets callers pass the primitive type as a plain integer, which C++ does not convert to
   an enum by itself. The last argument counts primitives, not vertices. */
#define IDirect3DDevice8_DrawPrimitive(p, a, b, c) (p)->DrawPrimitive((D3DPRIMITIVETYPE)(a), (b), (c))
/* No base vertex is passed: Direct3D 8 takes it from the last SetIndices call. */
#define IDirect3DDevice8_DrawIndexedPrimitive(p, a, b, c, d, e) \
    (p)->DrawIndexedPrimitive((D3DPRIMITIVETYPE)(a), (b), (c), (d), (e))
#define IDirect3DDevice8_DrawPrimitiveUP(p, a, b, c, d) (p)->DrawPrimitiveUP((D3DPRIMITIVETYPE)(a), (b), (c), (d))
/* Argument f tells the device whether the indices at e are 16 or 32 bits wide, so it must match
   the caller's array. */
#define IDirect3DDevice8_DrawIndexedPrimitiveUP(p, a, b, c, d, e, f, g, h) \
    (p)->DrawIndexedPrimitiveUP((D3DPRIMITIVETYPE)(a), (b), (c), (d), (e), (D3DFORMAT)(f), (g), (h))
#define IDirect3DDevice8_CreateVertexBuffer(p, a, b, c, d, e) \
    (p)->CreateVertexBuffer((a), (b), (c), (D3DPOOL)(d), (e))
#define IDirect3DDevice8_CreateIndexBuffer(p, a, b, c, d, e) \
    (p)->CreateIndexBuffer((a), (b), (D3DFORMAT)(c), (D3DPOOL)(d), (e))

/* Buffers */
#define IDirect3DVertexBuffer8_Lock(p, a, b, c, d) (p)->Lock((a), (b), (c), (d))
#define IDirect3DVertexBuffer8_Unlock(p) (p)->Unlock()
/* Release gives back the remaining reference count, not an HRESULT, so its result must not be
   tested for success or failure. */
#define IDirect3DVertexBuffer8_Release(p) (p)->Release()
#define IDirect3DIndexBuffer8_Lock(p, a, b, c, d) (p)->Lock((a), (b), (c), (d))
#define IDirect3DIndexBuffer8_Unlock(p) (p)->Unlock()
#define IDirect3DIndexBuffer8_Release(p) (p)->Release()
