// Test controls: the adapter profiles, the live configuration, injected
// failures, device loss and the call record.
//
// The two profiles are the ends of what the game met on PCs: a card with
// hardware transform and lighting, DXT, cube maps, palettes, 8 stages and
// ps.1.x shaders, and a 16-bit card with none of that. Tests edit the live
// configuration between calls; the stand-in reads it on every query.
#include "d3d8_device.h"

#include <string.h>

namespace d3d8 {

namespace {

// One armed failure: skip is used up first, then times. The default, times 0, means nothing is
// armed.
struct Injection {
    HRESULT result = D3D_OK;
    int skip = 0;
    int times = 0;
};

struct Controls {
    D3D8TestConfig config;
    Injection injections[D3D8TEST_FAIL_POINT_COUNT];
    int pendingLoss = -1; // DEVICELOST answers of the loss at the next Present; -1 none
    bool recording = false;
    std::vector<D3D8TestCall> calls;
};

// Kept outside Controls, so D3D8TestReset does not clear it: objects that outlive a reset are
// still counted, and their later release brings the number down to 0 and not below.
int g_LiveObjects = 0;

// Appends every combination, with the format outermost and the refresh rate innermost. The order
// matters because modes are enumerated as listed: all rates of 640x480 come before 800x600, and
// all R5G6B5 modes before X8R8G8B8.
void AddModes(D3D8TestAdapter &a, const UINT (*sizes)[2], int sizeCount, const D3DFORMAT *formats, int formatCount,
              const UINT *rates, int rateCount) {
    for (int f = 0; f < formatCount; ++f) {
        for (int s = 0; s < sizeCount; ++s) {
            for (int r = 0; r < rateCount; ++r) {
                a.modes.push_back(D3DDISPLAYMODE{sizes[s][0], sizes[s][1], rates[r], formats[f]});
            }
        }
    }
}

// Goes through D3D8TestAllowFormat, so a format listed twice for one type gains usage bits in its
// existing entry and no second entry appears.
void AddFormats(D3D8TestAdapter &a, D3DRESOURCETYPE type, const D3DFORMAT *formats, int count, DWORD usages) {
    for (int i = 0; i < count; ++i) {
        D3D8TestAllowFormat(a, type, formats[i], usages, true);
    }
}

// Also the base of MinimalCaps: whatever is set here reaches the minimal profile too unless it is
// overridden there.
D3DCAPS8 FullCaps() {
    D3DCAPS8 c;
    // Capabilities not named below must read as 0, meaning not supported.
    memset(&c, 0, sizeof(c));
    c.DeviceType = D3DDEVTYPE_HAL;
    c.Caps = 0x00020000; // reads the scan line
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_DYNAMICTEXTURES;
    c.Caps3 = 0x20;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO;
    c.CursorCaps = 1;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                D3DDEVCAPS_PUREDEVICE;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                          D3DPMISCCAPS_COLORWRITEENABLE;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                   D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY |
                   D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG;
    c.ZCmpCaps = D3DPCMPCAPS_ALL;
    c.SrcBlendCaps = D3DPBLENDCAPS_ALL;
    c.DestBlendCaps = D3DPBLENDCAPS_ALL;
    c.AlphaCmpCaps = D3DPCMPCAPS_ALL;
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                  D3DPSHADECAPS_FOGGOURAUD;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                    D3DPTEXTURECAPS_ALPHAPALETTE | D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_PROJECTED |
                    D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP |
                    D3DPTEXTURECAPS_CUBEMAP_POW2;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    // Same as the 2D filters but without the anisotropic ones.
    c.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                              D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                           D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    c.LineCaps = 0x1F;
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 2048;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 2048;
    c.MaxAnisotropy = 8;
    c.MaxVertexW = 1.0e10f;
    c.GuardBandLeft = -8192.0f;
    c.GuardBandTop = -8192.0f;
    c.GuardBandRight = 8192.0f;
    c.GuardBandBottom = 8192.0f;
    c.StencilCaps = D3DSTENCILCAPS_ALL;
    // The low bits hold the number of texture coordinate sets, here 8; the flag adds a point size
    // per vertex.
    c.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
    // One bit per operation, with operation n at bit n - 1. LERP is 26, so the low 26 bits are
    // set.
    c.TextureOpCaps = 0x03FFFFFF; // every operation up to LERP
    c.MaxTextureBlendStages = 8;
    // Lower than the eight blend stages: a setup may use more stages than it binds textures.
    c.MaxSimultaneousTextures = 4;
    c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                             D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    c.MaxActiveLights = 8;
    c.MaxUserClipPlanes = 6;
    c.MaxVertexBlendMatrices = 4;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFF;
    c.MaxStreams = 16;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(1, 1);
    c.MaxVertexShaderConst = 96;
    c.PixelShaderVersion = D3DPS_VERSION(1, 1);
    c.MaxPixelShaderValue = 1.0f;
    return c;
}

// Starts from the full set and takes away. Fields not assigned here keep the full card's values,
// among them the blend, compare and stencil capabilities and the 8 active lights.
D3DCAPS8 MinimalCaps() {
    D3DCAPS8 c = FullCaps();
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    // Leaves out hardware transform and lighting and the pure device, in step with the zero vertex
    // processing capabilities and shader versions below.
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_HWRASTERIZATION;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY |
                    D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // Cube maps are absent in three places that have to agree: here, in TextureCaps, and in the
    // format list of D3D8TestMakeAdapter, which has no cube entries for this profile.
    c.CubeTextureFilterCaps = 0;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
    c.MaxTextureWidth = 256;
    c.MaxTextureHeight = 256;
    // Goes with SQUAREONLY above: width and height have to be equal.
    c.MaxTextureAspectRatio = 1;
    c.MaxAnisotropy = 1;
    c.FVFCaps = 2;
    c.TextureOpCaps = 0x7F; // DISABLE to ADD
    c.MaxTextureBlendStages = 2;
    c.MaxSimultaneousTextures = 2;
    c.VertexProcessingCaps = 0;
    c.MaxUserClipPlanes = 0;
    c.MaxVertexBlendMatrices = 0;
    c.MaxPointSize = 1.0f;
    c.MaxPrimitiveCount = 0xFFFF;
    c.MaxVertexIndex = 0xFFFF;
    c.VertexShaderVersion = 0;
    c.MaxVertexShaderConst = 0;
    c.PixelShaderVersion = 0;
    c.MaxPixelShaderValue = 0.0f;
    return c;
}

// Built on first use, so the controls already hold a full adapter when no test has called
// D3D8TestReset. The initialiser runs D3D8TestMakeAdapter, which therefore must not call
// TheControls itself: re-entering a static's initialisation is undefined.
Controls &TheControls() {
    static Controls controls = [] {
        Controls c;
        c.config.adapters.push_back(D3D8TestMakeAdapter(D3D8TEST_PROFILE_FULL));
        return c;
    }();
    return controls;
}

} // namespace

// Null when the number is out of range. The pointer leads into the live vector, so it must not be
// kept across a profile change or any edit that adds or removes adapters.
const D3D8TestAdapter *FindAdapter(UINT adapter) {
    const D3D8TestConfig &config = TheControls().config;
    return adapter < config.adapters.size() ? &config.adapters[adapter] : nullptr;
}

bool AdapterCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8 *caps) {
    const D3D8TestAdapter *a = FindAdapter(adapter);
    if (!a) {
        return false;
    }
    // Clearing hardware hides the HAL device only; the reference device still answers with the
    // same capabilities. Other device types are refused below, and on refusal *caps stays
    // untouched.
    if (type == D3DDEVTYPE_HAL && !a->hardware) {
        return false;
    }
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) {
        return false;
    }
    *caps = a->caps;
    // The stored copy says HAL and adapter 0, so both fields are set to what this query asked for.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return true;
}

bool AdapterAcceptsFormat(const D3D8TestAdapter &adapter, D3DRESOURCETYPE type, DWORD usage, D3DFORMAT format) {
    // Only these two usage bits decide the answer; others, such as dynamic, are ignored. An entry
    // with RENDERTARGET accepts usage 0 and RENDERTARGET, but a request for DEPTHSTENCIL leaves a
    // bit over and does not match.
    DWORD checked = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
    for (const D3D8TestFormat &f : adapter.formats) {
        if (f.type == type && f.format == format && (checked & ~f.usages) == 0) {
            return true;
        }
    }
    return false;
}

// Each call uses up one step of the injection, so a fail point has to ask exactly once per real
// call. With skip 2 and times 1, two calls get D3D_OK, the third gets the result, and from then on
// it is D3D_OK again.
HRESULT TakeInjectedFailure(D3D8TestFailPoint point) {
    Injection &i = TheControls().injections[point];
    if (i.times <= 0) {
        return D3D_OK;
    }
    if (i.skip > 0) {
        --i.skip;
        return D3D_OK;
    }
    --i.times;
    return i.result;
}

bool Recording() { return TheControls().recording; }

// Stores a copy of the call, but its object fields are bare pointers that hold no reference. They
// are good for comparing identities, not for use after the object may have been released.
void RecordCall(const D3D8TestCall &call) {
    if (TheControls().recording) {
        TheControls().calls.push_back(call);
    }
}

D3D8TestCall MakeCall(D3D8TestCallKind kind, HRESULT result, DWORD a0, DWORD a1, DWORD a2, DWORD a3, DWORD a4) {
    D3D8TestCall call;
    // Clears the numbers a kind does not use, and also the object pointers, matrix, material and
    // light, which this helper leaves for the caller to fill in.
    memset(&call, 0, sizeof(call));
    call.kind = kind;
    call.result = result;
    call.a[0] = a0;
    call.a[1] = a1;
    call.a[2] = a2;
    call.a[3] = a3;
    call.a[4] = a4;
    return call;
}

// Reads and clears in one step, so a single Present takes the loss. -1 means none is pending,
// while 0 is a real loss whose first answer is already D3DERR_DEVICENOTRESET.
int TakePendingLoss() {
    int loss = TheControls().pendingLoss;
    TheControls().pendingLoss = -1;
    return loss;
}

void CountObject(int delta) { g_LiveObjects += delta; }

} // namespace d3d8

using namespace d3d8;

// Works on a local value and never touches the live configuration. That lets TheControls call it
// while still being built, and lets a test edit the result before adding it.
D3D8TestAdapter D3D8TestMakeAdapter(D3D8TestProfile profile) {
    D3D8TestAdapter a;
    // The version and the desktop mode have no default values in the struct, so they are cleared
    // before either profile fills them in.
    a.driverVersion.QuadPart = 0;
    memset(&a.desktop, 0, sizeof(a.desktop));
    static const UINT kRates[] = {60, 75, 85};
    if (profile == D3D8TEST_PROFILE_MINIMAL) {
        a.description = "Ostelin minimal 3D adapter";
        a.driver = "ostelin-minimal.drv";
        // Two 16-bit numbers per half: together with the low half this reads 4.12.1.100.
        a.driverVersion.u.HighPart = (4 << 16) | 12;
        a.driverVersion.u.LowPart = (1 << 16) | 100;
        a.caps = MinimalCaps();
        a.desktop = D3DDISPLAYMODE{800, 600, 60, D3DFMT_R5G6B5};
        static const UINT kSizes[][2] = {{640, 480}, {800, 600}};
        static const D3DFORMAT kModeFormats[] = {D3DFMT_R5G6B5};
        // Takes only the first two rates, 60 and 75, which gives 1 format x 2 sizes x 2 rates = 4
        // modes.
        AddModes(a, kSizes, 2, kModeFormats, 1, kRates, 2);
        static const D3DFORMAT kTextures[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
        AddFormats(a, D3DRTYPE_TEXTURE, kTextures, 4, 0);
        AddFormats(a, D3DRTYPE_SURFACE, kTextures, 4, 0);
        // Adds the target bit to the R5G6B5 entry made just above, so that one entry serves both
        // plain textures and render targets.
        D3D8TestAllowFormat(a, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3DUSAGE_RENDERTARGET, true);
        D3D8TestAllowFormat(a, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3DUSAGE_RENDERTARGET, true);
        // Listed for surfaces only, so depth textures are refused.
        D3D8TestAllowFormat(a, D3DRTYPE_SURFACE, D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, true);
        a.depthMustMatchTargetBits = true;
        a.availableTextureMem = 16u << 20;
        return a;
    }
    a.description = "Ostelin full 3D adapter";
    a.driver = "ostelin-full.drv";
    a.driverVersion.u.HighPart = (6 << 16) | 14;
    a.driverVersion.u.LowPart = (10 << 16) | 4523;
    a.vendorId = 0x4F53;
    a.deviceId = 0x0008;
    a.caps = FullCaps();
    a.desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    static const UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    static const D3DFORMAT kModeFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
    AddModes(a, kSizes, 5, kModeFormats, 2, kRates, 3);
    static const D3DFORMAT kTextures[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                          D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_P8,       D3DFMT_L8,
                                          D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,
                                          D3DFMT_DXT5};
    AddFormats(a, D3DRTYPE_TEXTURE, kTextures, 13, 0);
    AddFormats(a, D3DRTYPE_SURFACE, kTextures, 13, 0);
    // The texture list without P8 and L8: neither is accepted for cube maps.
    static const D3DFORMAT kCubes[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                       D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1,   D3DFMT_DXT2,
                                       D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
    AddFormats(a, D3DRTYPE_CUBETEXTURE, kCubes, 11, 0);
    static const D3DFORMAT kTargets[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                         D3DFMT_A1R5G5B5};
    AddFormats(a, D3DRTYPE_TEXTURE, kTargets, 5, D3DUSAGE_RENDERTARGET);
    // The count of 3 takes just the head of kTargets: A8R8G8B8, X8R8G8B8 and R5G6B5. Reordering
    // that array would change which cube formats can be rendered to.
    AddFormats(a, D3DRTYPE_CUBETEXTURE, kTargets, 3, D3DUSAGE_RENDERTARGET);
    AddFormats(a, D3DRTYPE_SURFACE, kTargets, 5, D3DUSAGE_RENDERTARGET);
    static const D3DFORMAT kDepth[] = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8};
    AddFormats(a, D3DRTYPE_SURFACE, kDepth, 3, D3DUSAGE_DEPTHSTENCIL);
    a.multiSampleCounts = {2, 4};
    a.availableTextureMem = 64u << 20;
    return a;
}

void D3D8TestUseProfile(D3D8TestProfile profile) {
    D3D8TestConfig &config = TheControls().config;
    // Assigning a fresh configuration also drops the ValidateDevice override and any extra
    // adapters. References to the old adapters are invalid afterwards. Injected failures, pending
    // loss and the record are left alone.
    config = D3D8TestConfig();
    config.adapters.push_back(D3D8TestMakeAdapter(profile));
}

D3D8TestConfig &D3D8TestGetConfig() { return TheControls().config; }

D3D8TestAdapter &D3D8TestAdapter0() {
    D3D8TestConfig &config = TheControls().config;
    // If a test has emptied the adapter list, asking for adapter 0 puts a full adapter back, so
    // the reference always has something to refer to. The call can therefore change the adapter
    // count from 0 to 1.
    if (config.adapters.empty()) {
        config.adapters.push_back(D3D8TestMakeAdapter(D3D8TEST_PROFILE_FULL));
    }
    return config.adapters[0];
}

// Expects at most one entry per type and format, and acts on the first one found. Allowing merges
// usage bits into it. Removing with usages 0, or with bits that cover all the entry has, deletes
// the entry; otherwise just those bits go. So removing RENDERTARGET from an entry that has only
// that bit ends its plain use as well.
void D3D8TestAllowFormat(D3D8TestAdapter &adapter, D3DRESOURCETYPE type, D3DFORMAT format, DWORD usages,
                         bool allow) {
    for (auto it = adapter.formats.begin(); it != adapter.formats.end(); ++it) {
        if (it->type == type && it->format == format) {
            if (allow) {
                it->usages |= usages;
            } else if (usages == 0 || (it->usages & ~usages) == 0) {
                // Erasing invalidates the iterator; the return below leaves before the loop could
                // advance it.
                adapter.formats.erase(it);
            } else {
                it->usages &= ~usages;
            }
            return;
        }
    }
    // Removing a format that is not listed changes nothing.
    if (allow) {
        adapter.formats.push_back(D3D8TestFormat{type, format, usages});
    }
}

void D3D8TestFailNext(D3D8TestFailPoint point, HRESULT result, int skip, int times) {
    if (point < 0 || point >= D3D8TEST_FAIL_POINT_COUNT) {
        return;
    }
    // Replaces what was armed at this point instead of adding to it. Negative counts become 0, so
    // times 0 disarms the point.
    TheControls().injections[point] = Injection{result, skip > 0 ? skip : 0, times > 0 ? times : 0};
}

// Counts the failures still to fire and not the calls still to be skipped. A test can check for 0
// at its end to prove that its injection was reached.
int D3D8TestPendingFailures(D3D8TestFailPoint point) {
    if (point < 0 || point >= D3D8TEST_FAIL_POINT_COUNT) {
        return 0;
    }
    return TheControls().injections[point].times;
}

// Negative values become 0 because -1 in pendingLoss stands for no loss and would cancel the
// request. A second call before the Present overwrites the first.
void D3D8TestLoseDeviceOnNextPresent(int lostAnswers) { TheControls().pendingLoss = lostAnswers > 0 ? lostAnswers : 0; }

void D3D8TestLoseDevice(IDirect3DDevice8 *device, int lostAnswers) {
    if (device) {
        static_cast<Device *>(device)->Lose(lostAnswers > 0 ? lostAnswers : 0);
    }
}

void D3D8TestRecord(bool on) { TheControls().recording = on; }

// This is the live record, not a copy: it grows as calls arrive, and a call recorded during a loop
// over it can invalidate the iterators.
const std::vector<D3D8TestCall> &D3D8TestCalls() { return TheControls().calls; }

void D3D8TestClearCalls() { TheControls().calls.clear(); }

size_t D3D8TestCountCalls(D3D8TestCallKind kind) {
    size_t n = 0;
    for (const D3D8TestCall &c : TheControls().calls) {
        // The comparison adds 1 or 0.
        n += c.kind == kind;
    }
    return n;
}

// Returns copies, so the result outlasts D3D8TestClearCalls and later recording.
std::vector<D3D8TestCall> D3D8TestCallsOf(D3D8TestCallKind kind) {
    std::vector<D3D8TestCall> out;
    for (const D3D8TestCall &c : TheControls().calls) {
        if (c.kind == kind) {
            out.push_back(c);
        }
    }
    return out;
}

const char *D3D8TestCallName(D3D8TestCallKind kind) {
    // Indexed by kind, so the order has to follow D3D8TestCallKind exactly. Too many names fail to
    // compile, but a missing one leaves a null pointer at the end, so a new kind needs its name
    // added here at the same position.
    static const char *const kNames[D3D8CALL_KIND_COUNT] = {
        "SetRenderState",  "SetTextureStageState", "SetTexture",
        "SetTransform",    "SetMaterial",          "SetLight",
        "LightEnable",     "SetViewport",          "SetRenderTarget",
        "SetVertexShader", "SetPixelShader",       "SetVertexShaderConstant",
        "SetPixelShaderConstant", "SetStreamSource", "SetIndices",
        "SetPaletteEntries", "SetCurrentTexturePalette", "DrawPrimitive",
        "DrawIndexedPrimitive", "DrawPrimitiveUP", "DrawIndexedPrimitiveUP",
        "Clear",           "CopyRects",            "BeginScene",
        "EndScene",        "Present",              "Reset",
        "ValidateDevice",  "Lock"};
    // The kind is an unsigned WORD, so the upper bound is the only check needed.
    return kind < D3D8CALL_KIND_COUNT ? kNames[kind] : "?";
}

int D3D8TestLiveObjects() { return g_LiveObjects; }

int D3D8TestLiveResources(IDirect3DDevice8 *device, D3DPOOL pool) {
    return device ? static_cast<Device *>(device)->LiveResources(pool) : 0;
}

int D3D8TestPresentCount(IDirect3DDevice8 *device) {
    return device ? static_cast<Device *>(device)->PresentCount() : 0;
}

BOOL D3D8TestSurfaceHoldsMemory(IDirect3DSurface8 *surface) {
    // A null surface answers FALSE, the same as one whose memory was released.
    return surface && !static_cast<Surface *>(surface)->MemoryReleased() ? TRUE : FALSE;
}

// Restores the controls only. Devices and other objects that are still alive are not touched, and
// the live object count carries on, so a leak from one test still shows in the next.
void D3D8TestReset() {
    Controls &c = TheControls();
    // Replaces the contents of the configuration inside the same Controls object, so the reference
    // c stays valid for the steps below.
    D3D8TestUseProfile(D3D8TEST_PROFILE_FULL);
    for (Injection &i : c.injections) {
        i = Injection();
    }
    c.pendingLoss = -1;
    c.recording = false;
    c.calls.clear();
}
