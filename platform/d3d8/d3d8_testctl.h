// Test controls of the Direct3D 8 stand-in: the adapters the machine seems to
// have, failures to inject, and the record of the calls a device received.
//
// Tests of the driver and its plug-ins pick an adapter profile (or edit one)
// before they open the device, make chosen calls fail, and compare the
// recorded calls (state sets, transforms, bindings, draws with their counts)
// with what the driver must have sent. The game never calls these.
// Everything here is process-wide; D3D8TestReset puts it all back.
#pragma once

#include "d3d8.h"

#include <string>
#include <vector>

// ---- Adapters ----

// One resource kind the adapter accepts: CheckDeviceFormat succeeds for this resource type and
// format with any usage made of the bits in usages.
struct D3D8TestFormat {
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    DWORD usages; // D3DUSAGE_RENDERTARGET, D3DUSAGE_DEPTHSTENCIL or 0
};

struct D3D8TestAdapter {
    std::string description;     // D3DADAPTER_IDENTIFIER8::Description
    std::string driver;          // D3DADAPTER_IDENTIFIER8::Driver
    LARGE_INTEGER driverVersion; // high half product.version, low half sub-version.build
    DWORD vendorId = 0, deviceId = 0;
    bool hardware = true; // GetDeviceCaps(D3DDEVTYPE_HAL) succeeds; the reference device always does
    D3DCAPS8 caps;        // DeviceType and AdapterOrdinal are filled in by each query
    D3DDISPLAYMODE desktop;                // GetAdapterDisplayMode; a windowed back buffer must match its format
    std::vector<D3DDISPLAYMODE> modes;     // EnumAdapterModes, in this order; full-screen modes must be listed
    std::vector<D3D8TestFormat> formats;   // CheckDeviceFormat
    std::vector<UINT> multiSampleCounts;   // CheckDeviceMultiSampleType succeeds for these counts (2-16)
    bool depthMustMatchTargetBits = false; // CheckDepthStencilMatch: 16-bit targets need 16-bit depth and so on
    UINT availableTextureMem = 64u << 20;  // GetAvailableTextureMem of its devices
};

enum D3D8TestProfile {
    // Hardware transform and lighting (pure device), DXT1-5, cube maps with mip maps, palettised
    // textures with alpha, 8 stages, ps.1.0 pixel shaders, point sprites with per-vertex size,
    // non-power-of-two textures allowed conditionally, D24S8 and D16 depth, 2x and 4x multisampling,
    // windowed rendering; desktop 1024x768 X8R8G8B8; modes 640x480 to 1600x1200 in 16 and 32 bits.
    D3D8TEST_PROFILE_FULL,
    // No hardware transform and lighting, no DXT, no cube maps, no palettised textures, power-of-two
    // and square-only textures up to 256, 2 stages, no pixel shaders, point size 1 (no point
    // sprites), D16 only, no multisampling, 8 lights; desktop 800x600 R5G6B5; modes 640x480 and
    // 800x600 in 16 bits.
    D3D8TEST_PROFILE_MINIMAL,
};

struct D3D8TestConfig {
    std::vector<D3D8TestAdapter> adapters; // GetAdapterCount is its size
    // ValidateDevice: when overridden, every call answers validateResult and validatePasses;
    // otherwise the stages are checked against the adapter's TextureOpCaps and stage count.
    bool validateOverride = false;
    HRESULT validateResult = D3D_OK;
    DWORD validatePasses = 1;
};

// The adapter description of a profile, and a configuration of one adapter with it.
D3D8TestAdapter D3D8TestMakeAdapter(D3D8TestProfile profile);
// Replaces the whole configuration by one adapter of the profile (D3D8TestReset uses FULL).
void D3D8TestUseProfile(D3D8TestProfile profile);
// The live configuration: edits take effect at the next call that reads them.
D3D8TestConfig &D3D8TestGetConfig();
// Shorthand for adapter 0 of the live configuration.
D3D8TestAdapter &D3D8TestAdapter0();
// Adds (allow) or removes a format that CheckDeviceFormat accepts on an adapter.
void D3D8TestAllowFormat(D3D8TestAdapter &adapter, D3DRESOURCETYPE type, D3DFORMAT format, DWORD usages,
                         bool allow);

// ---- Failures ----

enum D3D8TestFailPoint {
    D3D8TEST_FAIL_CREATE_OBJECT,   // Direct3DCreate8 gives null (the result is not used)
    D3D8TEST_FAIL_CREATE_DEVICE,   // IDirect3D8::CreateDevice
    D3D8TEST_FAIL_RESET,           // IDirect3DDevice8::Reset
    D3D8TEST_FAIL_CREATE_RESOURCE, // CreateTexture, CreateCubeTexture, Create*Buffer, Create*Surface, swap chains
    D3D8TEST_FAIL_LOCK,            // surface and texture LockRect, buffer Lock
    D3D8TEST_FAIL_PRESENT,         // device and swap-chain Present
    D3D8TEST_FAIL_DRAW,            // the four Draw calls (after their arguments were found valid)
    D3D8TEST_FAIL_POINT_COUNT
};

// The next calls at that point fail with result: the first `skip` calls still succeed, then `times`
// calls fail. A typical injection: D3D8TestFailNext(D3D8TEST_FAIL_CREATE_RESOURCE, D3DERR_OUTOFVIDEOMEMORY).
void D3D8TestFailNext(D3D8TestFailPoint point, HRESULT result, int skip = 0, int times = 1);
// How many injected failures at that point have not fired yet.
int D3D8TestPendingFailures(D3D8TestFailPoint point);

// Device loss, as when the user switches away from a full-screen game. The next Present of any device
// returns D3DERR_DEVICELOST; TestCooperativeLevel then answers D3DERR_DEVICELOST `lostAnswers` times,
// then D3DERR_DEVICENOTRESET until a Reset succeeds. Reset fails with D3DERR_DEVICELOST while the
// device still answers D3DERR_DEVICELOST. With lostAnswers 0 the user is back already: the first
// answer is D3DERR_DEVICENOTRESET.
void D3D8TestLoseDeviceOnNextPresent(int lostAnswers = 1);
// The same at once, for one device.
void D3D8TestLoseDevice(IDirect3DDevice8 *device, int lostAnswers = 1);

// ---- Recording ----

enum D3D8TestCallKind : WORD {
    // a[] holds the call's numbers in argument order; object the resource it names.
    D3D8CALL_SETRENDERSTATE,          // a0 state, a1 value
    D3D8CALL_SETTEXTURESTAGESTATE,    // a0 stage, a1 type, a2 value
    D3D8CALL_SETTEXTURE,              // a0 stage; object the texture or null
    D3D8CALL_SETTRANSFORM,            // a0 state; matrix
    D3D8CALL_SETMATERIAL,             // material
    D3D8CALL_SETLIGHT,                // a0 index; light
    D3D8CALL_LIGHTENABLE,             // a0 index, a1 enable
    D3D8CALL_SETVIEWPORT,             // a0 X, a1 Y, a2 Width, a3 Height
    D3D8CALL_SETRENDERTARGET,         // object the target (null: kept), object2 the depth surface
    D3D8CALL_SETVERTEXSHADER,         // a0 handle or vertex-format code
    D3D8CALL_SETPIXELSHADER,          // a0 handle
    D3D8CALL_SETVERTEXSHADERCONSTANT, // a0 register, a1 count
    D3D8CALL_SETPIXELSHADERCONSTANT,  // a0 register, a1 count
    D3D8CALL_SETSTREAMSOURCE,         // a0 stream, a1 stride; object the buffer
    D3D8CALL_SETINDICES,              // a0 base vertex; object the buffer
    D3D8CALL_SETPALETTEENTRIES,       // a0 palette number
    D3D8CALL_SETCURRENTTEXTUREPALETTE,// a0 palette number
    D3D8CALL_DRAWPRIMITIVE,           // a0 type, a1 start vertex, a2 primitives
    D3D8CALL_DRAWINDEXEDPRIMITIVE,    // a0 type, a1 min index, a2 vertices, a3 start index, a4 primitives
    D3D8CALL_DRAWPRIMITIVEUP,         // a0 type, a1 primitives, a2 stride
    D3D8CALL_DRAWINDEXEDPRIMITIVEUP,  // a0 type, a1 min index, a2 vertices, a3 primitives, a4 stride
    D3D8CALL_CLEAR,                   // a0 rectangle count, a1 flags, a2 colour, a3 stencil
    D3D8CALL_COPYRECTS,               // a0 rectangle count; object source, object2 destination
    D3D8CALL_BEGINSCENE,
    D3D8CALL_ENDSCENE,
    D3D8CALL_PRESENT,                 // object the swap chain (null: the device's own)
    D3D8CALL_RESET,                   // a0 width, a1 height, a2 format, a3 windowed
    D3D8CALL_VALIDATEDEVICE,          // a0 passes
    D3D8CALL_LOCKBUFFER,              // a0 offset, a1 size, a2 flags; object the vertex or index buffer
    D3D8CALL_KIND_COUNT
};

struct D3D8TestCall {
    D3D8TestCallKind kind;
    HRESULT result;      // what the call returned (failed calls are recorded too)
    DWORD a[5];          // see the kinds above
    const void *object;  // interface pointers as the caller passed them
    const void *object2;
    D3DMATRIX matrix;    // SetTransform
    D3DMATERIAL8 material;
    D3DLIGHT8 light;
};

// Recording is off after D3D8TestReset; turning it on does not clear what was recorded.
void D3D8TestRecord(bool on);
const std::vector<D3D8TestCall> &D3D8TestCalls();
void D3D8TestClearCalls();
// How many recorded calls are of that kind.
size_t D3D8TestCountCalls(D3D8TestCallKind kind);
// The recorded calls of that kind, in order.
std::vector<D3D8TestCall> D3D8TestCallsOf(D3D8TestCallKind kind);
// "SetRenderState" and so on.
const char *D3D8TestCallName(D3D8TestCallKind kind);

// ---- Objects ----

// Objects of the stand-in alive in the process (Direct3D objects, devices, swap chains, surfaces,
// textures, buffers): 0 once everything was released.
int D3D8TestLiveObjects();
// Resources of a device alive in a pool (the device's own back buffers and depth surface not counted).
int D3D8TestLiveResources(IDirect3DDevice8 *device, D3DPOOL pool);
// Frames presented by a device since it was created.
int D3D8TestPresentCount(IDirect3DDevice8 *device);
// Whether a surface (a texture's level too) holds its system-memory copy now: FALSE while the
// back end keeps the texels alone.
BOOL D3D8TestSurfaceHoldsMemory(IDirect3DSurface8 *surface);

// Back to the full profile, no pending failures or loss, recording off and empty.
void D3D8TestReset();
