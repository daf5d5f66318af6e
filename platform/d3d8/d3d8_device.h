// The Direct3D object and the device behind the stand-in's interfaces.
//
// Internal to the stand-in and its back ends. The device owns its swap chain,
// its automatic depth surface, the state record, the palettes and the shader
// tables; it counts the resources it made per pool so that Reset can refuse
// while a default-pool resource is alive, and it forwards every validated
// operation to its back end.
#pragma once

#include "d3d8_backend.h"
#include "d3d8_testctl.h"

#include <set>

namespace d3d8 {

class Direct3D final : public IDirect3D8, public Object {
public:
    Direct3D();
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8 *identifier) override;
    UINT GetAdapterModeCount(UINT adapter) override;
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE *displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *displayMode) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8 *caps) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT targetFormat,
                                   D3DFORMAT depthFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE samples) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS *parameters, IDirect3DDevice8 **device) override;
};

// The adapter record of an ordinal, or null.
const D3D8TestAdapter *FindAdapter(UINT adapter);
// The capability record a device type of an adapter reports; FALSE when it has none.
bool AdapterCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8 *caps);
// CheckDeviceFormat without the adapter-format check.
bool AdapterAcceptsFormat(const D3D8TestAdapter &adapter, D3DRESOURCETYPE type, DWORD usage, D3DFORMAT format);

// Injected failures: D3D_OK, or the result the next call at that point must give.
HRESULT TakeInjectedFailure(D3D8TestFailPoint point);
// Recording: a call is appended when recording is on.
bool Recording();
void RecordCall(const D3D8TestCall &call);
D3D8TestCall MakeCall(D3D8TestCallKind kind, HRESULT result, DWORD a0 = 0, DWORD a1 = 0, DWORD a2 = 0, DWORD a3 = 0,
                      DWORD a4 = 0);
// Pending loss at the next Present of any device: how many DEVICELOST answers it gives, or -1 for none.
int TakePendingLoss();
// Count of live objects of the stand-in (every Object).
void CountObject(int delta);

class Device final : public IDirect3DDevice8, public Object {
public:
    Device(Direct3D *parent, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour);
    ~Device() override;
    // Builds the swap chain, depth surface and back end; D3D_OK or the failure of CreateDevice.
    // The completed parameters are written back (a window's client size for 0 sizes).
    HRESULT Initialise(D3DPRESENT_PARAMETERS *parameters);

    // IUnknown
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }

    // Device state, loss and reset.
    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
    HRESULT GetDeviceCaps(D3DCAPS8 *caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE *mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS *parameters) override;
    HRESULT ValidateDevice(DWORD *passes) override;

    // Presentation and targets.
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS *parameters, IDirect3DSwapChain8 **chain) override;
    HRESULT Present(const RECT *source, const RECT *dest, HWND destWindow, const RGNDATA *dirty) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8 **surface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8 *target, IDirect3DSurface8 *depth) override;
    HRESULT GetRenderTarget(IDirect3DSurface8 **target) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8 **depth) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT CopyRects(IDirect3DSurface8 *source, const RECT *sourceRects, UINT count, IDirect3DSurface8 *dest,
                      const POINT *destPoints) override;

    // Resources.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8 **texture) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture8 **texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8 **buffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8 **buffer) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      IDirect3DSurface8 **surface) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8 **surface) override;

    // Fixed-function state.
    HRESULT SetViewport(const D3DVIEWPORT8 *viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8 *viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8 *material) override;
    HRESULT GetMaterial(D3DMATERIAL8 *material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8 *light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8 *light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL *enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8 **texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) override;
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY *entries) override;
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY *entries) override;
    HRESULT SetCurrentTexturePalette(UINT palette) override;
    HRESULT GetCurrentTexturePalette(UINT *palette) override;

    // Shaders.
    HRESULT CreateVertexShader(const DWORD *declaration, const DWORD *function, DWORD *handle, DWORD usage) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD *handle) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT SetVertexShaderConstant(DWORD reg, const void *data, DWORD count) override;
    HRESULT CreatePixelShader(const DWORD *function, DWORD *handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    HRESULT GetPixelShader(DWORD *handle) override;
    HRESULT DeletePixelShader(DWORD handle) override;
    HRESULT SetPixelShaderConstant(DWORD reg, const void *data, DWORD count) override;

    // Vertex input and drawing.
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8 **buffer, UINT *stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8 *buffer, UINT baseVertex) override;
    HRESULT GetIndices(IDirect3DIndexBuffer8 **buffer, UINT *baseVertex) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                 UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void *indices, D3DFORMAT indexFormat, const void *vertices,
                                   UINT stride) override;

    // ---- For the stand-in's objects and back ends ----
    const DeviceState &State() const { return m_State; }
    const D3DPRESENT_PARAMETERS &Parameters() const { return m_Parameters; }
    SwapChain *ImplicitSwapChain() const { return m_SwapChain; }
    Surface *AutoDepthStencil() const { return m_AutoDepth; }
    Backend &GetBackend() const { return *m_Backend; }
    // Surfaces of this device locked now (a draw checks its textures' levels only when some are;
    // a surface released while locked leaves the count high, which costs only that check).
    void SurfaceLocks(int delta) { m_LockedSurfaces += delta; }
    UINT Adapter() const { return m_Adapter; }
    D3DDEVTYPE DeviceType() const { return m_Type; }
    DWORD Behaviour() const { return m_Behaviour; }
    const D3DCAPS8 &Caps() const { return m_Caps; }
    const std::array<PALETTEENTRY, 256> *Palette(UINT palette) const;
    const PixelShader *FindPixelShader(DWORD handle) const;
    const VertexShader *FindVertexShader(DWORD handle) const;
    bool IsLost() const { return m_LostAnswers > 0 || m_NotReset; }
    int PresentCount() const { return m_PresentCount; }
    // Resource book-keeping, called by every resource's constructor and destructor.
    void ResourceCreated(Resource *resource);
    void ResourceDestroyed(Resource *resource);
    int LiveResources(D3DPOOL pool) const;
    // Present through a chain (the device's own or an extra one).
    HRESULT PresentChain(SwapChain *chain);
    // Puts the device into the lost state (test control).
    void Lose(int lostAnswers);

    // Drops the state's bindings (the device's last external reference went away).
    void OnExternalZero() override;

private:
    // Completes and checks present parameters (window, sizes, formats, modes); D3DERR_INVALIDCALL when bad.
    HRESULT CheckPresentParameters(D3DPRESENT_PARAMETERS *parameters) const;
    void BuildSwapChain(const D3DPRESENT_PARAMETERS &parameters);
    void ReleaseSwapChain();
    // Every state to the platform's defaults, the back buffer and depth surface as targets.
    void ResetState();
    void UnbindAll();
    // The stand-in's own reference of a bound object (a texture level holds its texture).
    static void Hold(Object *object);
    static void Drop(Object *object);
    HRESULT ResetImpl(D3DPRESENT_PARAMETERS *parameters);
    HRESULT ClearImpl(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT CopyRectsImpl(IDirect3DSurface8 *source, const RECT *sourceRects, UINT count, IDirect3DSurface8 *dest,
                          const POINT *destPoints);
    HRESULT CheckTextureSize(UINT width, UINT height, UINT *levels, bool cube) const;
    HRESULT CheckResourceCreate(D3DRESOURCETYPE type, DWORD usage, DWORD allowedUsage, D3DPOOL pool,
                                D3DFORMAT format) const;
    // Every check of CreateTexture / CreateCubeTexture (levels 0 becomes the full count); D3D_OK or the failure.
    HRESULT CheckTextureCreate(D3DRESOURCETYPE type, UINT width, UINT height, UINT *levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool) const;
    // Checks a draw against the state and the bound buffers, then hands it to the back end.
    HRESULT Draw(DrawCall &call);
    HRESULT CheckStreams(const DrawCall &call, UINT firstVertex, UINT vertexCount) const;

    Direct3D *m_Parent;
    UINT m_Adapter;
    D3DDEVTYPE m_Type;
    HWND m_Focus;
    DWORD m_Behaviour;
    D3DCAPS8 m_Caps{};
    D3DPRESENT_PARAMETERS m_Parameters{};
    SwapChain *m_SwapChain = nullptr;
    Surface *m_AutoDepth = nullptr;
    std::unique_ptr<Backend> m_Backend;
    DeviceState m_State;
    std::vector<RECT> m_ClearRects; // kept between clears: a clear each frame allocates nothing
    int m_LockedSurfaces = 0;       // see SurfaceLocks
    bool m_InScene = false;
    int m_LostAnswers = 0; // TestCooperativeLevel answers DEVICELOST this many more times
    bool m_NotReset = false;
    int m_PresentCount = 0;
    std::map<UINT, std::array<PALETTEENTRY, 256>> m_Palettes;
    std::map<DWORD, std::unique_ptr<VertexShader>> m_VertexShaders;
    std::map<DWORD, std::unique_ptr<PixelShader>> m_PixelShaders;
    DWORD m_NextVertexShader = 1; // odd: a vertex-shader value with bit 0 set is a handle
    DWORD m_NextPixelShader = 1;
    std::set<Resource *> m_Resources;
};

// The live devices, for the picture presenter (d3d8_picture.cpp); kept by Device's
// constructor and destructor.
void DeviceListAdd(Device *device);
void DeviceListRemove(Device *device);

} // namespace d3d8
