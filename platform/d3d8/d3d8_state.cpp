// The device's state: defaults, fixed-function state, palettes, shaders,
// vertex input, the draw calls and ValidateDevice.
//
// Every setter checks its numbers (render states below 180 and known to the
// platform, stage states below 32, stages below 8, transform numbers, light
// records) before anything is stored. Every draw is checked against the
// bound buffers: the vertices the primitives read must lie inside stream 0
// (or every stream a shader declares), the indices inside the index buffer,
// and every index inside the [minIndex, minIndex + vertices) range the call
// names. Only then does the back end see it, with the smallest and largest
// index read (an index buffer keeps those of each run of indices drawn until
// it is written again).
#include "d3d8_device.h"

#include <math.h>
#include <string.h>

namespace d3d8 {

namespace {

// Render states are stored as DWORDs, so a state that is really a float is kept as its raw bit
// pattern: 1.0f becomes 0x3F800000. A plain cast would store the integer 1 instead, and memcpy
// avoids reading a float through a DWORD pointer.
DWORD FloatBits(float f) {
    DWORD d;
    memcpy(&d, &f, 4);
    return d;
}

// The sixteen values fill the matrix row by row, so the ones at positions 0, 5, 10 and 15 form the
// diagonal.
const D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The platform's render-state defaults (states not listed start at 0).
struct StateDefault {
    // Used directly as an index into renderState with no further check, so each entry must name a
    // state inside that array.
    BYTE state;
    DWORD value;
};
// Only plain integer defaults belong here. Float defaults, and those that depend on how the device
// was created, are written by ResetState after this table has been applied.
const StateDefault kRenderDefaults[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {10 /* line pattern */, 0},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_LASTPIXEL, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, TRUE},
    {D3DRS_LIGHTING, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {161 /* multisample antialias */, TRUE},
    {162 /* multisample mask */, 0xFFFFFFFF},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {171 /* blend operation: add */, 1},
};

// The mask strips modifier flags first, so D3DTA_TEXTURE combined with D3DTA_COMPLEMENT still
// counts as a texture argument. Comparing the raw value would miss it.
bool StageUsesTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

} // namespace

// Puts every state back to its default and binds back buffer 0 and the automatic depth surface.
// UnbindAll has to run first, because renderTarget and depthStencil are overwritten further down
// without a Drop. The swap chain must already exist, since the size of its back buffer gives the
// viewport.
void Device::ResetState() {
    UnbindAll();
    DeviceState &s = m_State;
    memset(s.renderState, 0, sizeof(s.renderState));
    // Runs after the memset, so a listed state replaces the zero and an unlisted one keeps it.
    for (const StateDefault &d : kRenderDefaults) {
        s.renderState[d.state] = d.value;
    }
    // Depth testing starts on only when the device was created with its own depth surface.
    s.renderState[D3DRS_ZENABLE] = m_Parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    s.renderState[D3DRS_FOGEND] = FloatBits(1.0f);
    s.renderState[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    s.renderState[D3DRS_POINTSIZE] = FloatBits(1.0f);
    s.renderState[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    s.renderState[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    s.renderState[164 /* patch segments */] = FloatBits(1.0f);
    s.renderState[153 /* software vertex processing */] =
        (m_Behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    // Stage 0 starts by modulating its texture with the current colour and the later stages start
    // disabled, so an untouched device blends with one stage. Each stage reads the texture
    // coordinate set of its own number.
    for (UINT stage = 0; stage < kMaxStages; ++stage) {
        DWORD *t = s.stageState[stage];
        memset(t, 0, sizeof(s.stageState[stage]));
        t[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = stage;
        t[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        t[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        t[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        t[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        t[D3DTSS_MAXANISOTROPY] = 1;
        t[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        t[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (D3DMATRIX &m : s.transform) {
        m = kIdentity;
    }
    memset(&s.material, 0, sizeof(s.material));
    s.lights.clear();
    // Zero has its low bit clear, so SetVertexShader and Draw read it as a vertex format code and
    // not as a shader handle.
    s.vertexShader = 0;
    s.pixelShader = 0;
    memset(s.vertexConstant, 0, sizeof(s.vertexConstant));
    memset(s.pixelConstant, 0, sizeof(s.pixelConstant));
    s.currentPalette = 0;
    Surface *target = m_SwapChain->BackBuffer(0);
    // The state takes a hold of its own on each surface it binds, which must be dropped when
    // another surface replaces it.
    Hold(target);
    s.renderTarget = target;
    Hold(m_AutoDepth);
    s.depthStencil = m_AutoDepth;
    // Covers the full back buffer with the full depth range, which satisfies the checks in
    // SetViewport.
    s.viewport = D3DVIEWPORT8{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
}

// ---- Fixed-function state ----

HRESULT Device::SetViewport(const D3DVIEWPORT8 *viewport) {
    HRESULT hr = D3D_OK;
    const Surface *t = m_State.renderTarget;
    // The sums are taken in 64 bits because X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32
    // bits and pass. The depth test is written as a negated condition so that a NaN fails it; MinZ
    // equal to MaxZ is accepted.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        (uint64_t)viewport->X + viewport->Width > t->Width() || (uint64_t)viewport->Y + viewport->Height > t->Height() ||
        !(viewport->MinZ >= 0.0f && viewport->MaxZ <= 1.0f && viewport->MinZ <= viewport->MaxZ)) {
        hr = D3DERR_INVALIDCALL;
    } else {
        m_State.viewport = *viewport;
    }
    // Refused calls are recorded along with their result. The rectangle can only be logged when
    // there is one to read, hence the two forms.
    if (viewport) {
        RecordCall(MakeCall(D3D8CALL_SETVIEWPORT, hr, viewport->X, viewport->Y, viewport->Width, viewport->Height));
    } else {
        RecordCall(MakeCall(D3D8CALL_SETVIEWPORT, hr));
    }
    return hr;
}

HRESULT Device::GetViewport(D3DVIEWPORT8 *viewport) {
    if (!viewport) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = m_State.viewport;
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) {
    // TransformSlot maps the sparse transform numbers to an index into the transform array. A
    // negative slot means the number is unknown and must not be used as an index.
    int slot = TransformSlot(state);
    HRESULT hr = (slot < 0 || !matrix) ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr)) {
        m_State.transform[slot] = *matrix;
    }
    D3D8TestCall call = MakeCall(D3D8CALL_SETTRANSFORM, hr, state);
    // The matrix is recorded even when the transform number was refused, so the log shows what the
    // caller passed.
    if (matrix) {
        call.matrix = *matrix;
    }
    RecordCall(call);
    return hr;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX *matrix) {
    int slot = TransformSlot(state);
    if (slot < 0 || !matrix) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = m_State.transform[slot];
    return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8 *material) {
    // A material has no range checks: whatever values the caller gives are stored, and only a null
    // pointer fails.
    HRESULT hr = material ? D3D_OK : D3DERR_INVALIDCALL;
    D3D8TestCall call = MakeCall(D3D8CALL_SETMATERIAL, hr);
    if (material) {
        m_State.material = *material;
        call.material = *material;
    }
    RecordCall(call);
    return hr;
}

HRESULT Device::GetMaterial(D3DMATERIAL8 *material) {
    if (!material) {
        return D3DERR_INVALIDCALL;
    }
    *material = m_State.material;
    return D3D_OK;
}

namespace {

// Decides per light type which fields matter. A directional light needs just a nonzero direction,
// a point light needs usable range and attenuation, and a spot light needs both plus a valid cone.
// The direction need not have unit length. An unknown type is refused.
bool LightIsValid(const D3DLIGHT8 &l) {
    const float kPi = 3.14159265f;
    switch (l.Type) {
    case D3DLIGHT_DIRECTIONAL:
        return l.Direction.x != 0.0f || l.Direction.y != 0.0f || l.Direction.z != 0.0f;
    case D3DLIGHT_SPOT:
        // The inner cone Theta must fit inside the outer cone Phi, and Phi may reach pi. The small
        // tolerance lets through a rounded pi such as 3.1416, while 3.142 fails. The negated form
        // also turns away NaN angles.
        if (!(l.Theta >= 0.0f && l.Phi >= l.Theta && l.Phi <= kPi + 1.0e-5f)) {
            return false;
        }
        if (l.Direction.x == 0.0f && l.Direction.y == 0.0f && l.Direction.z == 0.0f) {
            return false;
        }
        // A spot light is attenuated like a point light, so it must pass the point light's tests
        // as well.
        [[fallthrough]];
    case D3DLIGHT_POINT:
        if (!(l.Range >= 0.0f) || l.Attenuation0 < 0.0f || l.Attenuation1 < 0.0f || l.Attenuation2 < 0.0f) {
            return false;
        }
        // The attenuation factors form the divisor of the light's strength, so at least one must
        // be nonzero or the divisor would be zero at every distance.
        return l.Attenuation0 != 0.0f || l.Attenuation1 != 0.0f || l.Attenuation2 != 0.0f;
    default:
        return false;
    }
}

} // namespace

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8 *light) {
    HRESULT hr = (light && LightIsValid(*light)) ? D3D_OK : D3DERR_INVALIDCALL;
    D3D8TestCall call = MakeCall(D3D8CALL_SETLIGHT, hr, index);
    if (SUCCEEDED(hr)) {
        // Replacing a light keeps its on or off state, so the old flag is read before the slot is
        // overwritten. A light set for the first time starts disabled.
        auto it = m_State.lights.find(index);
        bool enabled = it != m_State.lights.end() && it->second.enabled;
        m_State.lights[index] = LightSlot{*light, enabled};
    }
    if (light) {
        call.light = *light;
    }
    RecordCall(call);
    return hr;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8 *light) {
    auto it = m_State.lights.find(index);
    if (!light || it == m_State.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    *light = it->second.light;
    return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    HRESULT hr = D3D_OK;
    auto it = m_State.lights.find(index);
    // The active lights are counted only when this call would turn one more on. Enabling a light
    // that is already on therefore succeeds at the limit, and disabling is never refused.
    if (enable && (it == m_State.lights.end() || !it->second.enabled)) {
        DWORD active = 0;
        for (const auto &l : m_State.lights) {
            active += l.second.enabled ? 1 : 0;
        }
        // A limit of 0 in the caps is treated as no limit. With a limit of 8 and 8 lights on, a
        // ninth is refused before any default light is created for it.
        if (m_Caps.MaxActiveLights != 0 && active >= m_Caps.MaxActiveLights) {
            hr = D3DERR_INVALIDCALL;
        }
    }
    if (SUCCEEDED(hr)) {
        // This also happens when the call disables an unknown light: it is created and left off,
        // and GetLight and GetLightEnable then succeed for that index.
        if (it == m_State.lights.end()) {
            // A light never set is the platform's default: white, directional, along +z.
            D3DLIGHT8 l;
            memset(&l, 0, sizeof(l));
            l.Type = D3DLIGHT_DIRECTIONAL;
            l.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
            l.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
            it = m_State.lights.emplace(index, LightSlot{l, false}).first;
        }
        // BOOL is an integer, so any nonzero value counts as on.
        it->second.enabled = enable != FALSE;
    }
    RecordCall(MakeCall(D3D8CALL_LIGHTENABLE, hr, index, (DWORD)enable));
    return hr;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL *enable) {
    auto it = m_State.lights.find(index);
    if (!enable || it == m_State.lights.end()) {
        return D3DERR_INVALIDCALL;
    }
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // Only the state's number is checked. The value is stored as given, and for float states it
    // must already be the float's bit pattern.
    HRESULT hr = IsRenderState(state) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        m_State.renderState[state] = value;
    }
    RecordCall(MakeCall(D3D8CALL_SETRENDERSTATE, hr, state, value));
    return hr;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) {
    if (!value || !IsRenderState(state)) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_State.renderState[state];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture) {
    HRESULT hr = stage < kMaxStages ? D3D_OK : D3DERR_INVALIDCALL;
    // Stays null when the caller passes no texture, which is a valid request to unbind the stage,
    // and when the type is not one that can be bound here, which is an error.
    Resource *r = nullptr;
    if (SUCCEEDED(hr) && texture) {
        // The concrete class has to be known before the cast, because Resource is reached through
        // Texture or CubeTexture and not through the interface pointer.
        D3DRESOURCETYPE type = texture->GetType();
        if (type == D3DRTYPE_TEXTURE) {
            r = static_cast<Texture *>(texture);
        } else if (type == D3DRTYPE_CUBETEXTURE) {
            r = static_cast<CubeTexture *>(texture);
        }
        // A resource made by another device is refused, since this device's back end could not
        // draw with it.
        if (!r || r->GetDeviceImpl() != this) {
            hr = D3DERR_INVALIDCALL;
        }
    }
    if (SUCCEEDED(hr)) {
        // The new texture is held before the old one is dropped. When both are the same object,
        // the other order could release its last hold and leave the stage pointing at a destroyed
        // texture.
        Hold(r);
        Drop(m_State.texture[stage]);
        m_State.texture[stage] = r;
    }
    D3D8TestCall call = MakeCall(D3D8CALL_SETTEXTURE, hr, stage);
    call.object = texture;
    RecordCall(call);
    return hr;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8 **texture) {
    if (!texture || stage >= kMaxStages) {
        return D3DERR_INVALIDCALL;
    }
    Resource *r = m_State.texture[stage];
    IDirect3DBaseTexture8 *t = nullptr;
    // Anything that is not a Texture is taken to be a CubeTexture. This relies on SetTexture
    // binding just those two kinds, so a new kind must be added in both places.
    if (r && r->Kind() == ObjectKind::Texture) {
        t = static_cast<Texture *>(r);
    } else if (r) {
        t = static_cast<CubeTexture *>(r);
    }
    if (t) {
        // The caller receives a reference of its own and must release it. An empty stage gives a
        // null pointer and still succeeds.
        t->AddRef();
    }
    *texture = t;
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // Both numbers index stageState directly, so both must pass before the store. The value is not
    // judged here; ValidateDevice looks at the operations later.
    HRESULT hr = (stage < kMaxStages && IsStageState(type)) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        m_State.stageState[stage][type] = value;
    }
    RecordCall(MakeCall(D3D8CALL_SETTEXTURESTAGESTATE, hr, stage, type, value));
    return hr;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD *value) {
    if (!value || stage >= kMaxStages || !IsStageState(type)) {
        return D3DERR_INVALIDCALL;
    }
    *value = m_State.stageState[stage][type];
    return D3D_OK;
}

HRESULT Device::SetPaletteEntries(UINT palette, const PALETTEENTRY *entries) {
    HRESULT hr = (entries && palette <= 0xFFFF) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        // Indexing creates the palette on first use. The input must hold 256 entries, as all of
        // them are copied and there is no count to check.
        std::array<PALETTEENTRY, 256> &p = m_Palettes[palette];
        memcpy(p.data(), entries, sizeof(PALETTEENTRY) * 256);
        // The back end is told after the copy, so it sees the new colours. It is also told when
        // the palette is not the current one.
        m_Backend->PaletteChanged(*this, palette, p.data());
    }
    RecordCall(MakeCall(D3D8CALL_SETPALETTEENTRIES, hr, palette));
    return hr;
}

HRESULT Device::GetPaletteEntries(UINT palette, PALETTEENTRY *entries) {
    const std::array<PALETTEENTRY, 256> *p = Palette(palette);
    if (!entries || !p) {
        return D3DERR_INVALIDCALL;
    }
    memcpy(entries, p->data(), sizeof(PALETTEENTRY) * 256);
    return D3D_OK;
}

HRESULT Device::SetCurrentTexturePalette(UINT palette) {
    // A palette may be made current before it has any entries. Draw is what refuses a missing
    // palette, and only when a palettised texture is bound.
    HRESULT hr = palette <= 0xFFFF ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        m_State.currentPalette = palette;
    }
    RecordCall(MakeCall(D3D8CALL_SETCURRENTTEXTUREPALETTE, hr, palette));
    return hr;
}

HRESULT Device::GetCurrentTexturePalette(UINT *palette) {
    if (!palette) {
        return D3DERR_INVALIDCALL;
    }
    *palette = m_State.currentPalette;
    return D3D_OK;
}

// ---- Shaders ----

namespace {
// Callers hand over shader code as a bare pointer with no length, so this is the limit the
// decoders are given.
constexpr size_t kMaxShaderTokens = 4096;
} // namespace

HRESULT Device::CreateVertexShader(const DWORD *declaration, const DWORD *function, DWORD *handle, DWORD usage) {
    // Software processing is the one usage flag accepted; any other bit fails the call.
    if (!declaration || !handle || (usage & ~(DWORD)D3DUSAGE_SOFTWAREPROCESSING)) {
        return D3DERR_INVALIDCALL;
    }
    bool software = (m_Behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) || (usage & D3DUSAGE_SOFTWAREPROCESSING);
    // The low 16 bits of the version hold major and minor, so 0x100 is 1.0 and a cap of 0xFFFE0101
    // gives 0x101, which passes. Software processing does not need the cap, nor does a declaration
    // without shader code, which runs no program.
    if (function && !software && (m_Caps.VertexShaderVersion & 0xFFFF) < 0x100) {
        return D3DERR_INVALIDCALL;
    }
    // Owned here until it enters the map, so a failed decode frees it. The caller's handle is
    // written only on success.
    std::unique_ptr<VertexShader> shader(new VertexShader);
    HRESULT hr = DecodeVertexShader(declaration, function, kMaxShaderTokens, shader.get());
    if (FAILED(hr)) {
        return hr;
    }
    shader->usage = usage;
    // The low bit is set so that a handle can never be mistaken for a vertex format code, in which
    // that bit is clear. Counter value 3 gives handle 7, and the next one gives 9.
    DWORD h = (m_NextVertexShader << 1) | 1;
    ++m_NextVertexShader;
    m_VertexShaders[h] = std::move(shader);
    *handle = h;
    return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
    HRESULT hr = D3D_OK;
    // One DWORD carries either kind of vertex input. Odd values must name a live shader, and even
    // values must be a valid vertex format code.
    if (handle & 1) {
        hr = FindVertexShader(handle) ? D3D_OK : D3DERR_INVALIDCALL;
    } else if (!FvfIsValid(handle)) {
        hr = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(hr)) {
        m_State.vertexShader = handle;
    }
    RecordCall(MakeCall(D3D8CALL_SETVERTEXSHADER, hr, handle));
    return hr;
}

HRESULT Device::GetVertexShader(DWORD *handle) {
    if (!handle) {
        return D3DERR_INVALIDCALL;
    }
    *handle = m_State.vertexShader;
    return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
    auto it = m_VertexShaders.find(handle);
    if (it == m_VertexShaders.end()) {
        return D3DERR_INVALIDCALL;
    }
    m_VertexShaders.erase(it);
    // Deleting the bound shader also unbinds it, so the state does not keep a handle that no
    // longer resolves.
    if (m_State.vertexShader == handle) {
        m_State.vertexShader = 0;
    }
    return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD reg, const void *data, DWORD count) {
    DWORD limit = m_Caps.MaxVertexShaderConst;
    // With software processing the full constant array is available whatever the caps say. The
    // clamp that follows keeps a larger cap from allowing writes past the end of the array.
    if (m_Behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
        limit = kMaxVertexShaderConstants;
    }
    if (limit > kMaxVertexShaderConstants) {
        limit = kMaxVertexShaderConstants;
    }
    // The sum is 64-bit so that a huge register number cannot wrap around. With a limit of 96,
    // register 90 takes 6 constants but not 7. A count of 0 succeeds and copies nothing.
    HRESULT hr = (data && (uint64_t)reg + count <= limit) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        // Each constant register is four floats, or 16 bytes.
        memcpy(m_State.vertexConstant[reg], data, (size_t)count * 16);
    }
    RecordCall(MakeCall(D3D8CALL_SETVERTEXSHADERCONSTANT, hr, reg, count));
    return hr;
}

HRESULT Device::CreatePixelShader(const DWORD *function, DWORD *handle) {
    // Unlike vertex shaders, there is no software fallback, so creation fails unless the device
    // reports pixel shader version 1.0 or later.
    if (!function || !handle || (m_Caps.PixelShaderVersion & 0xFFFF) < 0x100) {
        return D3DERR_INVALIDCALL;
    }
    std::unique_ptr<PixelShader> shader(new PixelShader);
    HRESULT hr = DecodePixelShader(function, kMaxShaderTokens, m_Caps.PixelShaderVersion, shader.get());
    if (FAILED(hr)) {
        return hr;
    }
    DWORD h = m_NextPixelShader++;
    m_PixelShaders[h] = std::move(shader);
    *handle = h;
    return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
    // Zero is not looked up: it means no pixel shader, and selects the texture stage states
    // instead.
    HRESULT hr = (handle == 0 || FindPixelShader(handle)) ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        m_State.pixelShader = handle;
    }
    RecordCall(MakeCall(D3D8CALL_SETPIXELSHADER, hr, handle));
    return hr;
}

HRESULT Device::GetPixelShader(DWORD *handle) {
    if (!handle) {
        return D3DERR_INVALIDCALL;
    }
    *handle = m_State.pixelShader;
    return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
    auto it = m_PixelShaders.find(handle);
    if (it == m_PixelShaders.end()) {
        return D3DERR_INVALIDCALL;
    }
    m_PixelShaders.erase(it);
    // As with vertex shaders, the binding goes when the shader does, so that later draws do not
    // fail on a dead handle.
    if (m_State.pixelShader == handle) {
        m_State.pixelShader = 0;
    }
    return D3D_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD reg, const void *data, DWORD count) {
    // Constants are refused outright on a device without pixel shaders, and the 64-bit sum keeps
    // the copy inside the constant array.
    HRESULT hr = (data && (m_Caps.PixelShaderVersion & 0xFFFF) >= 0x100 &&
                  (uint64_t)reg + count <= kMaxPixelShaderConstants)
                     ? D3D_OK
                     : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) {
        memcpy(m_State.pixelConstant[reg], data, (size_t)count * 16);
    }
    RecordCall(MakeCall(D3D8CALL_SETPIXELSHADERCONSTANT, hr, reg, count));
    return hr;
}

// Gives null for an unknown handle. The shader stays owned by the map, so the pointer is good only
// until the handle is deleted.
const PixelShader *Device::FindPixelShader(DWORD handle) const {
    auto it = m_PixelShaders.find(handle);
    return it == m_PixelShaders.end() ? nullptr : it->second.get();
}

const VertexShader *Device::FindVertexShader(DWORD handle) const {
    auto it = m_VertexShaders.find(handle);
    return it == m_VertexShaders.end() ? nullptr : it->second.get();
}

// ---- Vertex input ----

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride) {
    VertexBuffer *b = static_cast<VertexBuffer *>(buffer);
    // A stream must be supported by the device and also fit the binding array, so the smaller of
    // the two limits applies.
    DWORD streams = m_Caps.MaxStreams < kMaxStreams ? m_Caps.MaxStreams : kMaxStreams;
    HRESULT hr = D3D_OK;
    // A stride of 0 is accepted only together with a null buffer, that is, when unbinding.
    if (stream >= streams || stride > m_Caps.MaxStreamStride || (b && (b->GetDeviceImpl() != this || stride == 0))) {
        hr = D3DERR_INVALIDCALL;
    }
    if (SUCCEEDED(hr)) {
        // Held before the drop for the same reason as in SetTexture: the buffer may already be the
        // one bound.
        Hold(b);
        Drop(m_State.stream[stream].buffer);
        m_State.stream[stream] = StreamBinding{b, stride};
    }
    D3D8TestCall call = MakeCall(D3D8CALL_SETSTREAMSOURCE, hr, stream, stride);
    call.object = buffer;
    RecordCall(call);
    return hr;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8 **buffer, UINT *stride) {
    if (!buffer || !stride || stream >= kMaxStreams) {
        return D3DERR_INVALIDCALL;
    }
    VertexBuffer *b = m_State.stream[stream].buffer;
    if (b) {
        b->AddRef();
    }
    *buffer = b;
    *stride = m_State.stream[stream].stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8 *buffer, UINT baseVertex) {
    IndexBuffer *b = static_cast<IndexBuffer *>(buffer);
    // A null buffer is valid and unbinds the indices. The base vertex is stored in that case too.
    HRESULT hr = (b && b->GetDeviceImpl() != this) ? D3DERR_INVALIDCALL : D3D_OK;
    if (SUCCEEDED(hr)) {
        Hold(b);
        Drop(m_State.indices);
        m_State.indices = b;
        m_State.baseVertex = baseVertex;
    }
    D3D8TestCall call = MakeCall(D3D8CALL_SETINDICES, hr, baseVertex);
    call.object = buffer;
    RecordCall(call);
    return hr;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8 **buffer, UINT *baseVertex) {
    if (!buffer || !baseVertex) {
        return D3DERR_INVALIDCALL;
    }
    if (m_State.indices) {
        m_State.indices->AddRef();
    }
    *buffer = m_State.indices;
    *baseVertex = m_State.baseVertex;
    return D3D_OK;
}

// ---- Drawing ----

namespace {

// Zeroing the record makes every field a caller leaves alone mean absent: not indexed, no vertices
// from the caller's memory, no shaders, base vertex 0. Draw depends on this when it chooses its
// path.
DrawCall MakeDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    DrawCall c;
    memset(&c, 0, sizeof(c));
    c.type = type;
    c.primitiveCount = primitiveCount;
    c.indexFormat = D3DFMT_INDEX16;
    return c;
}

// The smallest and largest of count indices (count > 0).
template <typename T> void ScanBounds(const T *p, UINT count, UINT *low, UINT *high) {
    T lo = p[0], hi = p[0];
    for (UINT i = 1; i < count; ++i) {
        lo = p[i] < lo ? p[i] : lo;
        hi = p[i] > hi ? p[i] : hi;
    }
    *low = lo;
    *high = hi;
}

// Anything other than 32-bit is read as 16-bit, so the format must have been checked by the time
// it gets here.
void IndexBoundsOf(const void *indices, D3DFORMAT format, UINT count, UINT *low, UINT *high) {
    if (format == D3DFMT_INDEX32) {
        ScanBounds(static_cast<const DWORD *>(indices), count, low, high);
    } else {
        ScanBounds(static_cast<const WORD *>(indices), count, low, high);
    }
}

} // namespace

// Returns the smallest and largest index of a run, scanning only when the run is new or the buffer
// was written since. The run must lie inside the buffer and hold at least one index; Draw checks
// both before calling.
void IndexBuffer::IndexBounds(UINT start, UINT count, UINT *low, UINT *high) {
    if (m_Bounds.size() >= 512) {
        m_Bounds.clear(); // runs of a buffer rewritten at many places: only the recent ones matter
    }
    // The key packs start into the upper 32 bits and count into the lower, so start 2 with count 6
    // gives 0x0000000200000006 and no two runs share a key. The clearing above comes first because
    // it would destroy the entry that b refers to.
    Bounds &b = m_Bounds[(uint64_t)start << 32 | count];
    // A new entry must begin with a version that WriteVersion() does not return, or its unfilled
    // bounds would be taken as current.
    if (b.version != WriteVersion()) {
        IndexBoundsOf(Bits() + (size_t)start * IndexSize(), m_Format, count, &b.low, &b.high);
        b.version = WriteVersion();
    }
    *low = b.low;
    *high = b.high;
}

// Checks that the vertices from firstVertex on, vertexCount of them, lie inside the bound streams.
// For the caller's own memory only the stride can be checked, because no length is passed with it.
HRESULT Device::CheckStreams(const DrawCall &call, UINT firstVertex, UINT vertexCount) const {
    uint64_t last = (uint64_t)firstVertex + vertexCount - 1; // vertexCount is never 0 here
    if (call.vertexShader) {
        for (UINT s = 0; s < kMaxStreams; ++s) {
            UINT need = call.vertexShader->streamStride[s];
            // The shader reads nothing from this stream, so whatever is bound there, or nothing at
            // all, is fine.
            if (need == 0) {
                continue;
            }
            if (call.userVertices) {
                // The caller's memory stands in for stream 0 alone, so a shader that reads another
                // stream cannot be drawn this way.
                if (s != 0 || call.userStride < need) {
                    return D3DERR_INVALIDCALL;
                }
                continue;
            }
            const StreamBinding &b = m_State.stream[s];
            // The last vertex needs only the bytes the shader reads, not a full stride. With
            // stride 32, need 24 and vertices 0 to 3, the buffer must hold 3 * 32 + 24 = 120
            // bytes.
            if (!b.buffer || b.stride < need || last * b.stride + need > b.buffer->Length()) {
                return D3DERR_INVALIDCALL;
            }
        }
        return D3D_OK;
    }
    UINT size = FvfVertexSize(call.fvf);
    if (call.userVertices) {
        // A vertex format fixes the layout completely, so the stride must equal its size; a shader
        // accepts a larger one.
        return call.userStride == size ? D3D_OK : D3DERR_INVALIDCALL;
    }
    const StreamBinding &b = m_State.stream[0];
    if (!b.buffer || b.stride != size || last * b.stride + size > b.buffer->Length()) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// The common path of the four draw calls. It completes the record from the device state, resolving
// shader handles and index data, and passes it on only once every check has succeeded. The callers
// record the result and do any unbinding afterwards.
HRESULT Device::Draw(DrawCall &call) {
    if (!m_InScene || call.primitiveCount == 0 || call.primitiveCount > m_Caps.MaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    // Turns primitives into the number of vertices or indices read: a list of 2 triangles reads 6,
    // a strip of 2 reads 4. Zero means the type and count cannot be drawn.
    UINT elements = PrimitiveElementCount(call.type, call.primitiveCount);
    if (elements == 0) {
        return D3DERR_INVALIDCALL;
    }
    DWORD vs = m_State.vertexShader;
    if (vs & 1) {
        call.vertexShader = FindVertexShader(vs);
        if (!call.vertexShader) {
            return D3DERR_INVALIDCALL;
        }
    } else {
        if (!FvfIsValid(vs)) {
            return D3DERR_INVALIDCALL;
        }
        call.fvf = vs;
    }
    if (m_State.pixelShader) {
        call.pixelShader = FindPixelShader(m_State.pixelShader);
        if (!call.pixelShader) {
            return D3DERR_INVALIDCALL;
        }
    }
    // Nothing the draw reads or writes may be locked; a palettised texture needs its palette.
    for (UINT stage = 0; stage < kMaxStages; ++stage) {
        Resource *r = m_State.texture[stage];
        if (!r) {
            continue;
        }
        // When m_LockedSurfaces is zero, faces stays 0 and the walk over each face and level is
        // skipped, which keeps the usual draw cheap.
        UINT faces = m_LockedSurfaces ? TextureFaceCount(*r) : 0, levels = TextureLevelCount(*r);
        for (UINT face = 0; face < faces; ++face) {
            for (UINT i = 0; i < levels; ++i) {
                if (TextureSurface(*r, face, i)->IsLocked()) {
                    return D3DERR_INVALIDCALL;
                }
            }
        }
        if (TextureFormat(*r) == D3DFMT_P8 && !Palette(m_State.currentPalette)) {
            return D3DERR_INVALIDCALL;
        }
    }
    // A render target must be bound at this point, as it is used without a test; the depth surface
    // may be absent.
    if (m_State.renderTarget->IsLocked() || (m_State.depthStencil && m_State.depthStencil->IsLocked())) {
        return D3DERR_INVALIDCALL;
    }
    UINT firstVertex, vertexCount;
    if (call.indexed) {
        // An empty range is refused first because the subtraction here, and the one in
        // CheckStreams, need at least one vertex. With MaxVertexIndex 65535, minIndex 0 and 65536
        // vertices just fit.
        if (call.rangeCount == 0 || (uint64_t)call.minIndex + call.rangeCount - 1 > m_Caps.MaxVertexIndex) {
            return D3DERR_INVALIDCALL;
        }
        if (!call.userVertices) {
            IndexBuffer *ib = m_State.indices;
            if (!ib) {
                return D3DERR_INVALIDCALL;
            }
            // The end of the run in bytes: starting at index 6 and reading 6 indices of 2 bytes
            // needs 24. This must come before IndexBounds, which reads that memory.
            uint64_t end = ((uint64_t)call.startIndex + elements) * ib->IndexSize();
            if (end > ib->Length()) {
                return D3DERR_INVALIDCALL;
            }
            call.indexFormat = ib->Format();
            call.indices = ib->Bits() + (size_t)call.startIndex * ib->IndexSize();
            call.baseVertex = (INT)m_State.baseVertex;
            ib->IndexBounds(call.startIndex, elements, &call.lowIndex, &call.highIndex);
        } else {
            // Indices in the caller's memory have no write version to compare, so they are scanned
            // on every draw.
            IndexBoundsOf(call.indices, call.indexFormat, elements, &call.lowIndex, &call.highIndex);
        }
        // The range is the caller's promise, and the vertex check below covers only that range.
        // With minIndex 4 and 4 vertices, indices 4 to 7 pass and 8 is refused.
        if (call.lowIndex < call.minIndex || (uint64_t)call.highIndex >= (uint64_t)call.minIndex + call.rangeCount) {
            return D3DERR_INVALIDCALL;
        }
        // The base vertex shifts every index, so base 100 with minIndex 4 starts at vertex 104.
        // The sum is 64-bit so that one too large for a UINT is refused, not wrapped. Draws from
        // the caller's memory have base 0 from MakeDraw.
        uint64_t first = (uint64_t)(UINT)call.baseVertex + call.minIndex;
        if (first > 0xFFFFFFFFu) {
            return D3DERR_INVALIDCALL;
        }
        firstVertex = (UINT)first;
        vertexCount = call.rangeCount;
    } else {
        firstVertex = call.startVertex;
        vertexCount = elements;
    }
    // For an indexed draw this is the number of indices read; the size of the vertex range stays
    // in rangeCount.
    call.vertexCount = elements;
    HRESULT hr = CheckStreams(call, firstVertex, vertexCount);
    if (FAILED(hr)) {
        return hr;
    }
    // Comes after all the checks, so a call that is invalid anyway does not reach the injected
    // failure.
    hr = TakeInjectedFailure(D3D8TEST_FAIL_DRAW);
    if (FAILED(hr)) {
        return hr;
    }
    return m_Backend->Draw(*this, m_State, call);
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    DrawCall call = MakeDraw(type, primitiveCount);
    call.startVertex = startVertex;
    HRESULT hr = Draw(call);
    RecordCall(MakeCall(D3D8CALL_DRAWPRIMITIVE, hr, type, startVertex, primitiveCount));
    return hr;
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                     UINT primitiveCount) {
    DrawCall call = MakeDraw(type, primitiveCount);
    call.indexed = true;
    call.minIndex = minIndex;
    call.rangeCount = vertexCount;
    call.startIndex = startIndex;
    HRESULT hr = Draw(call);
    RecordCall(MakeCall(D3D8CALL_DRAWINDEXEDPRIMITIVE, hr, type, minIndex, vertexCount, startIndex, primitiveCount));
    return hr;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void *vertices, UINT stride) {
    // Starts as a failure, so missing vertices or a zero stride are refused and recorded without
    // Draw being entered.
    HRESULT hr = D3DERR_INVALIDCALL;
    if (vertices && stride > 0) {
        DrawCall call = MakeDraw(type, primitiveCount);
        call.userVertices = static_cast<const BYTE *>(vertices);
        call.userStride = stride;
        hr = Draw(call);
    }
    // A failed draw leaves the bindings as they were.
    if (SUCCEEDED(hr)) {
        // As on the platform, a draw from the caller's memory leaves stream 0 unbound.
        Drop(m_State.stream[0].buffer);
        m_State.stream[0] = StreamBinding();
    }
    RecordCall(MakeCall(D3D8CALL_DRAWPRIMITIVEUP, hr, type, primitiveCount, stride));
    return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                       const void *indices, D3DFORMAT indexFormat, const void *vertices,
                                       UINT stride) {
    HRESULT hr = D3DERR_INVALIDCALL;
    // 32-bit indices are accepted only when the device can address vertices beyond 65535.
    bool formatOk = indexFormat == D3DFMT_INDEX16 || (indexFormat == D3DFMT_INDEX32 && m_Caps.MaxVertexIndex > 0xFFFF);
    if (vertices && indices && stride > 0 && formatOk) {
        DrawCall call = MakeDraw(type, primitiveCount);
        call.indexed = true;
        call.minIndex = minIndex;
        call.rangeCount = vertexCount;
        call.indices = indices;
        call.indexFormat = indexFormat;
        call.userVertices = static_cast<const BYTE *>(vertices);
        call.userStride = stride;
        hr = Draw(call);
    }
    if (SUCCEEDED(hr)) {
        // ... and the index buffer unbound too.
        Drop(m_State.stream[0].buffer);
        m_State.stream[0] = StreamBinding();
        // The pointer is cleared right after the drop, so the state never keeps a buffer it no
        // longer holds. Both unbindings wait until Draw has returned.
        Drop(m_State.indices);
        m_State.indices = nullptr;
        m_State.baseVertex = 0;
    }
    RecordCall(MakeCall(D3D8CALL_DRAWINDEXEDPRIMITIVEUP, hr, type, minIndex, vertexCount, primitiveCount, stride));
    return hr;
}

// ---- Validation ----

HRESULT Device::ValidateDevice(DWORD *passes) {
    HRESULT hr = D3D_OK;
    // One pass is reported for any valid setup unless the test configuration says otherwise.
    DWORD n = 1;
    const D3D8TestConfig &config = D3D8TestGetConfig();
    if (!passes) {
        hr = D3DERR_INVALIDCALL;
    } else if (config.validateOverride) {
        // The test configuration replaces the checks entirely. If its result is a failure, the
        // caller still gets 0 passes, whatever count was configured.
        hr = config.validateResult;
        n = config.validatePasses;
    } else {
        UINT textures = 0;
        for (UINT stage = 0; stage < kMaxStages && SUCCEEDED(hr); ++stage) {
            const DWORD *t = m_State.stageState[stage];
            DWORD colorOp = t[D3DTSS_COLOROP];
            // The first disabled colour operation ends the chain, so the settings of later stages
            // are neither checked nor counted.
            if (colorOp == D3DTOP_DISABLE) {
                break;
            }
            DWORD alphaOp = t[D3DTSS_ALPHAOP];
            // Operations are numbered from 1 and operation n has caps bit n - 1, so
            // D3DTOP_MODULATE, which is 4, tests bit 3. The range tests come first because the
            // shift is meaningful only for known operations; 0 would shift by a huge amount.
            if (stage >= m_Caps.MaxTextureBlendStages) {
                hr = D3DERR_TOOMANYOPERATIONS;
            } else if (colorOp < D3DTOP_DISABLE || colorOp > D3DTOP_LERP ||
                       !(m_Caps.TextureOpCaps & (1u << (colorOp - 1)))) {
                hr = D3DERR_UNSUPPORTEDCOLOROPERATION;
            } else if (alphaOp < D3DTOP_DISABLE || alphaOp > D3DTOP_LERP ||
                       !(m_Caps.TextureOpCaps & (1u << (alphaOp - 1)))) {
                hr = D3DERR_UNSUPPORTEDALPHAOPERATION;
            }
            // A stage counts once however many of its arguments name the texture, and not at all
            // when no texture is bound.
            if (m_State.texture[stage] && (StageUsesTexture(t[D3DTSS_COLORARG1]) ||
                                           StageUsesTexture(t[D3DTSS_COLORARG2]) ||
                                           StageUsesTexture(t[D3DTSS_ALPHAARG1]) ||
                                           StageUsesTexture(t[D3DTSS_ALPHAARG2]))) {
                ++textures;
            }
        }
        // Checked after the loop because the limit applies to all active stages together.
        if (SUCCEEDED(hr) && textures > m_Caps.MaxSimultaneousTextures) {
            hr = D3DERR_TOOMANYOPERATIONS;
        }
    }
    if (passes) {
        *passes = SUCCEEDED(hr) ? n : 0;
    }
    // Recorded after the output is written, so the log holds the count the caller received, or 0
    // when there was nowhere to write it.
    RecordCall(MakeCall(D3D8CALL_VALIDATEDEVICE, hr, passes ? *passes : 0));
    return hr;
}

} // namespace d3d8
