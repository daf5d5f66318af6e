/* Render states of the Direct3D 8 driver: the write-back caches of Direct3D
 * render states and texture-stage states, the shadow of the engine's states,
 * the defaults sent at device start, the replay after a reset, raster stages
 * and texture binding.
 *
 * A cache entry holds the value last requested and whether it is queued; a
 * second table holds what the device was last sent. A request equal to the
 * requested value does nothing; any other is queued once, and the flush sends
 * only entries whose requested value differs from what the device holds, so
 * setting a state and setting it back before a draw sends nothing. The
 * shadow keeps engine values; each engine setter compares with it first.
 * Stage and state numbers index fixed arrays: out of range they are refused
 * after the report, and mode values that pick a table entry likewise. */
#include "d3d8rendst.h"

#include <cstring>

#include "d3d8devglobals.h"
#include "d3d8raster.h"

namespace
{

// Marks a cache entry whose device value is unknown. Both tables get it on a clear, so a first
// request with any other value differs from it and is queued.
constexpr RwUInt32 kNotKnown = 0xFFFFFFFFu;
// Lies outside the accepted modes 0 to 6, so the comparison in TextureFilter cannot match it and
// the filters are sent.
constexpr RwInt32 kInvalidFilter = -1;

/* --- The Direct3D caches --- */

struct StateEntry
{
    RwUInt32 value;   /* last requested */
    RwBool changed;   /* queued for the next flush */
};

// Names a queued entry of TextureStageStateD3D. The value is not copied here; the flush reads it
// from the entry, so a later request before the flush still takes effect.
struct StagePair
{
    RwUInt8 stage;
    RwUInt8 type;
};

// Indexed directly by the Direct3D state number, as are the two tables below it.
StateEntry RenderStateD3D[MAX_RENDERSTATE_CACHE];
RwUInt32 RenderStateApplied[MAX_RENDERSTATE_CACHE];
// Queue of state numbers in order of first change. The changed flag admits a state once per flush,
// so one slot per cache entry is enough.
RwUInt32 RenderStateChanges[MAX_RENDERSTATE_CACHE];
RwInt32 NumRenderStateChanges = 0;
// Counts requests that added nothing to the queue since the last flush or clear: equal values, and
// new values for a state already queued.
RwInt32 NumRedundantRenderStates = 0;

StateEntry TextureStageStateD3D[MAX_TEXTURE_STAGES][MAX_TEXTURESTAGESTATE_CACHE];
RwUInt32 TextureStageStateApplied[MAX_TEXTURE_STAGES][MAX_TEXTURESTAGESTATE_CACHE];
// Queue for the stage states, sized for every stage and type pair being queued once.
StagePair TextureStageStateChanges[MAX_TEXTURE_STAGES * MAX_TEXTURESTAGESTATE_CACHE];
RwInt32 NumTextureStageStateChanges = 0;
RwInt32 NumRedundantTextureStageStates = 0;

/* --- The shadow of the engine's states --- */

struct StageShadow
{
    RwRaster *raster;      /* bound raster, or null */
    // While maxAnisotropy is above 1 the device uses anisotropic filters instead, and this mode is
    // just remembered for the return to plain filtering.
    RwInt32 filterMode;    /* 0-6, or kInvalidFilter to force the next send */
    RwInt32 addressU;
    RwInt32 addressV;
    RwUInt32 borderColor;
    // 1 means plain filtering by filterMode; 2 or more means the stage was given the anisotropic
    // filters.
    RwUInt8 maxAnisotropy;
};

// Answers the engine's get calls without asking the device, and supplies the values for the replay
// after a reset. A setter that sends a state must also update its field here, or the replay brings
// back the old value.
struct StateShadow
{
    // Depth writing and depth testing are separate engine switches that share D3DRS_ZENABLE: it is
    // on when either of them is on.
    RwBool zWriteEnable;
    RwBool zTestEnable;
    RwBool stencilEnable;          /* the stencil shadows start at 0 with the program and */
    RwInt32 stencilFail;           /* are not reset when the device starts */
    RwInt32 stencilZFail;
    RwInt32 stencilPass;
    RwInt32 stencilFunction;
    RwUInt32 stencilRef;
    RwUInt32 stencilMask;
    RwUInt32 stencilWriteMask;
    // This switch and the next one share the blend and alpha-test states: both states are on when
    // either switch is on.
    RwBool vertexAlphaBlendEnable;
    RwBool textureAlphaBlendEnable; /* the raster of stage 0 has alpha */
    RwInt32 cullMode;
    RwBool fogEnable;
    RwInt32 fogType;
    RwReal fogDensity;
    RwUInt32 fogColor;
    RwInt32 shadeMode;
    StageShadow stage[MAX_TEXTURE_STAGES];
    RwInt32 srcBlend;
    RwInt32 dstBlend;
};

// Zeroed once at program start. Clearing the Direct3D caches leaves it alone, which is what makes
// the replay possible.
StateShadow Shadow = {};
// Byte offset from the start of an RwTexture to its one-byte anisotropy value; 0 means textures
// carry none.
RwInt32 AnisotTextureOffset = 0;

/* Engine value ranges. */
constexpr RwInt32 NUMADDRESSMODES = 5;
// Each count is one past the highest accepted value: 3 shade modes admit 0 to 2. The setters check
// both ends because the value arrives as a signed number.
constexpr RwInt32 NUMSHADEMODES = 3;
constexpr RwInt32 NUMFILTERMODES = 7;
constexpr RwInt32 NUMBLENDMODES = 12;
constexpr RwInt32 NUMFOGMODES = 4;
constexpr RwInt32 NUMCULLMODES = 4;
constexpr RwInt32 NUMSTENCILOPERATIONS = 9;
constexpr RwInt32 NUMCMPFUNCTIONS = 9;

/* Filter modes as (minification and magnification filter, mip filter). */
struct FilterEntry
{
    RwUInt32 minMag;
    RwUInt32 mip;
};
// Indexed by the engine's filter mode, so the order matters. Mode 5, for example, gives point
// sampling for minification and magnification and linear blending between mip levels.
constexpr FilterEntry FilterModeConvTable[NUMFILTERMODES] = {
    {D3DTEXF_NONE, D3DTEXF_NONE},     {D3DTEXF_POINT, D3DTEXF_NONE},  {D3DTEXF_LINEAR, D3DTEXF_NONE},
    {D3DTEXF_POINT, D3DTEXF_POINT},   {D3DTEXF_LINEAR, D3DTEXF_POINT}, {D3DTEXF_POINT, D3DTEXF_LINEAR},
    {D3DTEXF_LINEAR, D3DTEXF_LINEAR},
};

// Indexed by the engine's fog type without a check, so callers keep the type within 0 to 3.
constexpr RwUInt32 FogConvTable[NUMFOGMODES] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};

/* A filter mode's entry; modes outside the table (an invalidated shadow, a filter word read
 * from a file) give the first entry rather than a read past the table. */
const FilterEntry &FilterOf(RwInt32 mode)
{
    return (mode >= 0 && mode < NUMFILTERMODES) ? FilterModeConvTable[mode] : FilterModeConvTable[0];
}

// Direct3D takes float states as the raw bits in a 32-bit word, so the number must not be
// converted: 1.0f becomes 0x3F800000, not 1. The memcpy copies the bits without breaking the
// aliasing rules.
RwUInt32 FloatBits(RwReal value)
{
    RwUInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

/* Queues a render state; the caller guarantees the number is inside the cache. */
void SetRS(RwUInt32 state, RwUInt32 value)
{
    StateEntry &entry = RenderStateD3D[state];
    // Compares with the last request, not with what the device holds; the second comparison is
    // left to the flush.
    if (entry.value == value)
    {
        NumRedundantRenderStates++;
        return;
    }
    entry.value = value;
    // The state is already in the queue, and the queue holds its number rather than its value, so
    // replacing the value above is enough. A second queue entry would break the one-slot-per-state
    // bound.
    if (entry.changed)
    {
        NumRedundantRenderStates++;
        return;
    }
    entry.changed = TRUE;
    RWASSERTRET(NumRenderStateChanges < MAX_RENDERSTATE_CACHE);
    RenderStateChanges[NumRenderStateChanges++] = state;
}

/* Queues a texture-stage state; the caller guarantees stage and type are inside the cache. */
void SetTSS(RwUInt32 stage, RwUInt32 type, RwUInt32 value)
{
    // Works as SetRS does, with stage and type together picking the entry.
    StateEntry &entry = TextureStageStateD3D[stage][type];
    if (entry.value == value)
    {
        NumRedundantTextureStageStates++;
        return;
    }
    entry.value = value;
    if (entry.changed)
    {
        NumRedundantTextureStageStates++;
        return;
    }
    entry.changed = TRUE;
    RWASSERTRET(NumTextureStageStateChanges < (MAX_TEXTURE_STAGES * MAX_TEXTURESTAGESTATE_CACHE));
    TextureStageStateChanges[NumTextureStageStateChanges++] =
        StagePair{static_cast<RwUInt8>(stage), static_cast<RwUInt8>(type)};
}

// Sends the three filter states of a mode but leaves the shadow alone; callers that change the
// mode record it in filterMode themselves.
void SetStageFilters(RwUInt32 stage, RwInt32 mode)
{
    const FilterEntry &filter = FilterOf(mode);
    SetTSS(stage, D3DTSS_MINFILTER, filter.minMag);
    SetTSS(stage, D3DTSS_MAGFILTER, filter.minMag);
    SetTSS(stage, D3DTSS_MIPFILTER, filter.mip);
}

// Table fog is chosen only when the device also offers W-based fog; with one of the two
// capabilities missing, SetFogMode falls back to vertex fog.
bool DeviceHasTableAndWFog()
{
    const DWORD caps = _RwD3D8DeviceCaps.RasterCaps;
    return (caps & D3DPRASTERCAPS_FOGTABLE) && (caps & D3DPRASTERCAPS_WFOG);
}

// Puts the mode on either table fog or vertex fog and turns the other off, so the two are not
// active together. The type must already be in range: FogType checks it, the reset substitutes
// linear fog, and the device start passes a constant.
void SetFogMode(RwInt32 fogType)
{
    const RwUInt32 mode = FogConvTable[fogType];
    if (DeviceHasTableAndWFog())
    {
        SetRS(D3DRS_FOGTABLEMODE, mode);
        SetRS(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    }
    else
    {
        SetRS(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        SetRS(D3DRS_FOGVERTEXMODE, mode);
    }
}

/* Stage 0's alpha operation from the texture-alpha and vertex-alpha switches. */
void SetStage0AlphaOp()
{
    // Reads both switches from the shadow, so a caller must update them before the call. The
    // select operations use one argument, which is why the other is left as it was.
    const RwBool texture = Shadow.textureAlphaBlendEnable;
    const RwBool vertex = Shadow.vertexAlphaBlendEnable;
    if (texture && vertex)
    {
        SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SetTSS(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTSS(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    else if (texture)
    {
        SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SetTSS(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    else if (vertex)
    {
        SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        SetTSS(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    else
    {
        // Neither source has alpha. Blending and alpha test are off in this state too, as the
        // switches drive them together.
        SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

/* The state sets that end both the device start and the replay after a reset. */
void SetMaterialDefaults()
{
    SetRS(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    SetRS(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    SetRS(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    // Asked for only where the device reports dithering.
    SetRS(D3DRS_DITHERENABLE, (_RwD3D8DeviceCaps.RasterCaps & D3DPRASTERCAPS_DITHER) ? TRUE : FALSE);
    SetRS(D3DRS_SPECULARENABLE, FALSE);
    SetRS(D3DRS_LOCALVIEWER, FALSE);
    // White ambient has the same bits as kNotKnown. It gets queued after a clear only because the
    // clear starts this state at 0.
    SetRS(D3DRS_AMBIENT, 0xFFFFFFFFu);
    SetRS(D3DRS_NORMALIZENORMALS, FALSE);
}

// Passes the diffuse colour through, as stage 0 has no texture at this point. The alpha operation
// assumes texture alpha is off; both callers clear that switch first.
void SetStage0Defaults(RwBool vertexAlpha)
{
    SetTSS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    SetTSS(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetTSS(0, D3DTSS_ALPHAOP, vertexAlpha ? D3DTOP_SELECTARG2 : D3DTOP_DISABLE);
    SetTSS(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

/* A stage without texture, with its addressing, border and filters sent from the shadow. */
void ResetStage(RwUInt32 stage)
{
    StageShadow &s = Shadow.stage[stage];
    // The texture is unbound at once, outside the caches. Without a device that call is skipped
    // and the states are still queued.
    if (_RwD3DDevice)
        DXCHECK(_RwD3DDevice->SetTexture(stage, nullptr));
    s.raster = nullptr;
    SetStageFilters(stage, s.filterMode);
    SetTSS(stage, D3DTSS_ADDRESSU, static_cast<RwUInt32>(s.addressU));
    SetTSS(stage, D3DTSS_ADDRESSV, static_cast<RwUInt32>(s.addressV));
    SetTSS(stage, D3DTSS_BORDERCOLOR, s.borderColor);
    // The filters queued above are the plain ones, so the shadow must say 1. An anisotropic
    // texture bound later then differs from it and has its filters sent again.
    s.maxAnisotropy = 1;
    SetTSS(stage, D3DTSS_MAXANISOTROPY, 1);
    // Stage 0 is left out because SetStage0Defaults sets its colour and alpha operations
    // afterwards. Later stages stay off until a raster with a texture is bound to them.
    if (stage > 0)
    {
        SetTSS(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SetTSS(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

/* --- Engine state setters (each compares with its shadow first) --- */

RwBool TextureAddressU(RwInt32 addressMode)
{
    // The mode goes to Direct3D unchanged, so the engine's numbers must match the Direct3D
    // addressing values. This setter and its V counterpart act on stage 0 alone.
    RWASSERTRET(addressMode < NUMADDRESSMODES, FALSE);
    RWASSERTRET(addressMode >= 0, FALSE);
    if (Shadow.stage[0].addressU != addressMode)
    {
        SetTSS(0, D3DTSS_ADDRESSU, static_cast<RwUInt32>(addressMode));
        Shadow.stage[0].addressU = addressMode;
    }
    return TRUE;
}

RwBool TextureAddressV(RwInt32 addressMode)
{
    RWASSERTRET(addressMode < NUMADDRESSMODES, FALSE);
    RWASSERTRET(addressMode >= 0, FALSE);
    if (Shadow.stage[0].addressV != addressMode)
    {
        SetTSS(0, D3DTSS_ADDRESSV, static_cast<RwUInt32>(addressMode));
        Shadow.stage[0].addressV = addressMode;
    }
    return TRUE;
}

// Sets both axes of stage 0. An axis that already has the mode queues nothing, as each is compared
// separately.
RwBool TextureAddress(RwInt32 addressMode)
{
    RWASSERTRET(addressMode < NUMADDRESSMODES, FALSE);
    RWASSERTRET(addressMode >= 0, FALSE);
    TextureAddressU(addressMode);
    TextureAddressV(addressMode);
    return TRUE;
}

RwBool ZTestEnable(RwBool enable)
{
    // Brings any non-zero value to TRUE so that the comparison with the shadow is reliable.
    enable = enable ? TRUE : FALSE;
    if (Shadow.zTestEnable == enable)
        return TRUE;
    // Direct3D does not write depth with D3DRS_ZENABLE off, so it must stay on while writing is
    // enabled. Turning the test off then relies on the compare function: with writing on, ZENABLE
    // stays on and ZFUNC becomes ALWAYS, so pixels pass and still write their depth.
    if (!Shadow.zWriteEnable)
        SetRS(D3DRS_ZENABLE, enable ? D3DZB_TRUE : D3DZB_FALSE);
    SetRS(D3DRS_ZFUNC, enable ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    Shadow.zTestEnable = enable;
    return TRUE;
}

RwBool ZWriteEnable(RwBool enable)
{
    enable = enable ? TRUE : FALSE;
    if (Shadow.zWriteEnable == enable)
        return TRUE;
    // The mirror of ZTestEnable: with testing on, ZENABLE is already on and must not be turned off
    // here. With both off, enabling writes turns ZENABLE on while ZFUNC stays at ALWAYS from when
    // the test was disabled.
    if (!Shadow.zTestEnable)
        SetRS(D3DRS_ZENABLE, enable ? D3DZB_TRUE : D3DZB_FALSE);
    SetRS(D3DRS_ZWRITEENABLE, enable ? TRUE : FALSE);
    Shadow.zWriteEnable = enable;
    return TRUE;
}

RwBool ShadeMode(RwInt32 shadeMode)
{
    RWASSERTRET(shadeMode < NUMSHADEMODES, FALSE);
    RWASSERTRET(shadeMode >= 0, FALSE);
    if (Shadow.shadeMode != shadeMode)
    {
        SetRS(D3DRS_SHADEMODE, static_cast<RwUInt32>(shadeMode));
        Shadow.shadeMode = shadeMode;
    }
    return TRUE;
}

RwBool TextureFilter(RwInt32 filterMode)
{
    RWASSERTRET(filterMode < NUMFILTERMODES, FALSE);
    RWASSERTRET(filterMode >= 0, FALSE);
    StageShadow &s = Shadow.stage[0];
    // The device has the anisotropic filters while filterMode still holds a plain mode. If that
    // were 6 and mode 6 were requested, the comparison below would see no change and leave the
    // anisotropic filters in place; invalidating the shadow forces the plain ones out.
    if (s.maxAnisotropy > 1)
    {
        SetTSS(0, D3DTSS_MAXANISOTROPY, 1);
        s.maxAnisotropy = 1;
        s.filterMode = kInvalidFilter;
    }
    if (s.filterMode != filterMode)
    {
        SetStageFilters(0, filterMode);
        s.filterMode = filterMode;
    }
    return TRUE;
}

RwBool BorderColor(RwUInt32 color)
{
    if (Shadow.stage[0].borderColor != color)
    {
        SetTSS(0, D3DTSS_BORDERCOLOR, color);
        Shadow.stage[0].borderColor = color;
    }
    return TRUE;
}

RwBool FogEnable(RwBool enable)
{
    if (enable)
    {
        /* A device without vertex or table fog ignores the request, and it still succeeds. */
        if (!Shadow.fogEnable &&
            (_RwD3D8DeviceCaps.RasterCaps & (D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE)))
        {
            SetRS(D3DRS_FOGENABLE, TRUE);
            Shadow.fogEnable = TRUE;
        }
    }
    else if (Shadow.fogEnable)
    {
        // Needs no capability check, because fogEnable can only have become TRUE on a device that
        // passed it.
        SetRS(D3DRS_FOGENABLE, FALSE);
        Shadow.fogEnable = FALSE;
    }
    return TRUE;
}

RwBool FogColor(RwUInt32 color)
{
    if (Shadow.fogColor != color)
    {
        SetRS(D3DRS_FOGCOLOR, color);
        Shadow.fogColor = color;
    }
    return TRUE;
}

RwBool FogType(RwInt32 fogType)
{
    RWASSERTRET(fogType < NUMFOGMODES, FALSE);
    RWASSERTRET(fogType >= 0, FALSE);
    if (Shadow.fogType != fogType)
    {
        SetFogMode(fogType);
        Shadow.fogType = fogType;
    }
    /* Linear fog runs from the fog distance to the far plane of the camera being updated;
     * outside an update there is no camera to take them from and they stay as they are. */
    if (fogType == rwFOGTYPELINEAR)
    {
        // Done on each linear request, even when the type is unchanged, because the camera or its
        // planes may differ from last time. SetRS drops equal values, so repeats cost nothing on
        // the device.
        const RwCamera *camera = _rwD3D8GetCurrentCamera();
        if (camera)
        {
            SetRS(D3DRS_FOGSTART, FloatBits(camera->fogPlane));
            SetRS(D3DRS_FOGEND, FloatBits(camera->farPlane));
        }
    }
    return TRUE;
}

// Takes the density by pointer, since the engine passes the address of the number and not the
// number itself. It is read during the call and the pointer is not kept.
RwBool FogDensity(const RwReal *density)
{
    RWASSERTRET(density, FALSE);
    if (Shadow.fogDensity != *density)
    {
        SetRS(D3DRS_FOGDENSITY, FloatBits(*density));
        Shadow.fogDensity = *density;
    }
    return TRUE;
}

RwBool CullMode(RwInt32 cullMode)
{
    RWASSERTRET(cullMode < NUMCULLMODES, FALSE);
    RWASSERTRET(cullMode >= 0, FALSE);
    if (Shadow.cullMode != cullMode)
    {
        SetRS(D3DRS_CULLMODE, static_cast<RwUInt32>(cullMode));
        Shadow.cullMode = cullMode;
    }
    return TRUE;
}

// Compares and stores the value as given, so the caller must pass 0 or 1; the dispatch does so
// with its comparison to zero.
RwBool StencilEnable(RwBool enable)
{
    if (Shadow.stencilEnable != enable)
    {
        SetRS(D3DRS_STENCILENABLE, enable ? TRUE : FALSE);
        Shadow.stencilEnable = enable;
    }
    return TRUE;
}

// Shared by the fail, depth-fail and pass operations. The shadow field and the Direct3D state must
// be passed as a matching pair, or the comparison guards the wrong state.
RwBool StencilOperation(RwInt32 operation, RwInt32 &shadow, RwUInt32 d3dState)
{
    RWASSERTRET(operation < NUMSTENCILOPERATIONS, FALSE);
    RWASSERTRET(operation >= 0, FALSE);
    if (shadow != operation)
    {
        SetRS(d3dState, static_cast<RwUInt32>(operation));
        shadow = operation;
    }
    return TRUE;
}

RwBool StencilFunction(RwInt32 function)
{
    RWASSERTRET(function < NUMCMPFUNCTIONS, FALSE);
    RWASSERTRET(function >= 0, FALSE);
    if (Shadow.stencilFunction != function)
    {
        SetRS(D3DRS_STENCILFUNC, static_cast<RwUInt32>(function));
        Shadow.stencilFunction = function;
    }
    return TRUE;
}

// Shared by the stencil reference and both masks. Every 32-bit value is acceptable, so there is no
// range check.
RwBool StencilValue(RwUInt32 value, RwUInt32 &shadow, RwUInt32 d3dState)
{
    if (shadow != value)
    {
        SetRS(d3dState, value);
        shadow = value;
    }
    return TRUE;
}

} // namespace

/* --- Cached Direct3D states --- */

RwBool RwD3D8SetRenderState(RwUInt32 state, RwUInt32 value)
{
    // Updates the cache but not the engine shadow. After a cull mode set here, an engine request
    // for the mode the shadow already holds returns without queuing anything, and the replay after
    // a reset sends the shadow's value.
    RWASSERTRET(state < MAX_RENDERSTATE_CACHE, FALSE);
    SetRS(state, value);
    return TRUE;
}

void RwD3D8GetRenderState(RwUInt32 state, void *value)
{
    // Gives the last requested value, which may still be waiting for the flush. A state not set
    // since the last clear reads as 0xFFFFFFFF, or as 0 for the few that start there.
    RWASSERTRET(state < MAX_RENDERSTATE_CACHE);
    RWASSERTRET(value);
    *static_cast<RwUInt32 *>(value) = RenderStateD3D[state].value;
}

RwBool RwD3D8SetTextureStageState(RwUInt32 stage, RwUInt32 type, RwUInt32 value)
{
    // Like RwD3D8SetRenderState, this does not touch the stage shadow of addressing, filters and
    // anisotropy.
    RWASSERTRET((stage < MAX_TEXTURE_STAGES) && (type < MAX_TEXTURESTAGESTATE_CACHE), FALSE);
    SetTSS(stage, type, value);
    return TRUE;
}

void RwD3D8GetTextureStageState(RwUInt32 stage, RwUInt32 type, void *value)
{
    RWASSERTRETM((stage < MAX_TEXTURE_STAGES) && (type < MAX_TEXTURESTAGESTATE_CACHE),
                 "(stage < MAX_TEXTURE_STAGES) && (type <MAX_TEXTURESTAGESTATE_CACHE)");
    RWASSERTRET(value);
    *static_cast<RwUInt32 *>(value) = TextureStageStateD3D[stage][type].value;
}

// Must run before a draw for queued states to take effect. For example, a state the device holds
// as 1 is requested as 0 and then as 1 again: it is queued once, its value here equals the applied
// 1, and nothing is sent.
void _rwD3D8RenderStateFlushCache(void)
{
    for (RwInt32 i = 0; i < NumRenderStateChanges; i++)
    {
        const RwUInt32 state = RenderStateChanges[i];
        StateEntry &entry = RenderStateD3D[state];
        // Cleared even when nothing is sent; otherwise the next request would take the state as
        // still queued and it would never reach the device.
        entry.changed = FALSE;
        if (entry.value != RenderStateApplied[state])
        {
            if (_RwD3DDevice)
                _RwD3DDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), entry.value);
            // Recorded whether or not a device was there to receive it.
            RenderStateApplied[state] = entry.value;
        }
    }
    NumRenderStateChanges = 0;
    NumRedundantRenderStates = 0;

    for (RwInt32 i = 0; i < NumTextureStageStateChanges; i++)
    {
        // A copy of the pair, used to find the entry and its applied value at the same stage and
        // type.
        const StagePair pair = TextureStageStateChanges[i];
        StateEntry &entry = TextureStageStateD3D[pair.stage][pair.type];
        entry.changed = FALSE;
        if (entry.value != TextureStageStateApplied[pair.stage][pair.type])
        {
            if (_RwD3DDevice)
                _RwD3DDevice->SetTextureStageState(pair.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(pair.type),
                                                   entry.value);
            TextureStageStateApplied[pair.stage][pair.type] = entry.value;
        }
    }
    NumTextureStageStateChanges = 0;
    NumRedundantTextureStageStates = 0;
}

// Forgets what the device holds and drops the queue without sending it. Requests still waiting are
// lost, so the start and the reset set their states again afterwards.
void rxD3D8RenderStateCacheClear(void)
{
    for (RwUInt32 state = 0; state < MAX_RENDERSTATE_CACHE; state++)
    {
        // For these states 0xFFFFFFFF is a usable value, such as a full mask or white ambient.
        // Starting at kNotKnown would make a request for it look unchanged, so they start at 0
        // instead.
        const bool startsAtZero = state == D3DRS_FOGCOLOR || state == D3DRS_STENCILMASK ||
                                  state == D3DRS_STENCILWRITEMASK || state == D3DRS_AMBIENT;
        RenderStateApplied[state] = startsAtZero ? 0u : kNotKnown;
        // Requested and applied values agree and the flag is off, so the entry counts as settled
        // until a different value is requested.
        RenderStateD3D[state].value = RenderStateApplied[state];
        RenderStateD3D[state].changed = FALSE;
    }
    NumRenderStateChanges = 0;
    NumRedundantRenderStates = 0;
}

// Does the same for the stage states, with no entries that start at zero.
void rxD3D8TextureStageStateCacheClear(void)
{
    for (RwUInt32 stage = 0; stage < MAX_TEXTURE_STAGES; stage++)
    {
        for (RwUInt32 type = 0; type < MAX_TEXTURESTAGESTATE_CACHE; type++)
        {
            TextureStageStateApplied[stage][type] = kNotKnown;
            TextureStageStateD3D[stage][type].value = kNotKnown;
            TextureStageStateD3D[stage][type].changed = FALSE;
        }
    }
    NumTextureStageStateChanges = 0;
    NumRedundantTextureStageStates = 0;
}

/* --- Raster stages and texture binding --- */

RwBool _rwD3D8RWSetRasterStage(RwRaster *raster, RwUInt32 stage)
{
    RWASSERTRET(stage < MAX_TEXTURE_STAGES, FALSE);
    // The array may have more stages than the device can blend. Such a stage is refused before any
    // shadow or device state changes.
    if (stage >= _RwD3D8DeviceCaps.MaxTextureBlendStages)
    {
        RWMESSAGE("You are using %d stages. This video card only supports %d stages.",
                  static_cast<RwInt32>(stage + 1), static_cast<RwInt32>(_RwD3D8DeviceCaps.MaxTextureBlendStages));
        return FALSE;
    }

    const _rwD3D8RasterExt *ext = raster ? RASTEREXTFROMRASTER(raster) : nullptr;
    // A raster may have no Direct3D texture behind it. It is then drawn as if untextured, though
    // it is still recorded as the bound raster.
    const bool hasTexture = ext && ext->texture;

    if (stage == 0)
    {
        // Texture alpha follows stage 0 alone. The switch must be updated before the operations
        // are chosen below, since both SetStage0AlphaOp and the later stages read it.
        const RwBool textureAlpha = (hasTexture && ext->alpha) ? TRUE : FALSE;
        if (textureAlpha != Shadow.textureAlphaBlendEnable)
        {
            Shadow.textureAlphaBlendEnable = textureAlpha;
            // With vertex alpha on, blending and alpha test are already on and must stay on
            // whatever the texture has. Otherwise they follow the texture: binding an alpha raster
            // turns both on, and binding an opaque one turns them off.
            if (!Shadow.vertexAlphaBlendEnable)
            {
                SetRS(D3DRS_ALPHABLENDENABLE, textureAlpha);
                SetRS(D3DRS_ALPHATESTENABLE, textureAlpha);
            }
        }
    }

    StageShadow &s = Shadow.stage[stage];
    // The texture and stage operations were set when this raster was bound, so they are not
    // repeated.
    if (raster == s.raster)
        return TRUE;

    if (hasTexture)
    {
        // Goes to the device immediately, whereas the stage states around it wait for the flush.
        DXCHECK(_RwD3DDevice->SetTexture(stage, _rwD3D8RasterExtBaseTexture(ext)));
        // A palettised texture needs its palette made current. Direct3D 8 has one current palette
        // for the whole device, so the last palettised raster bound decides it for every stage.
        if (ext->palette)
            DXCHECK(_RwD3DDevice->SetCurrentTexturePalette(static_cast<UINT>(ext->palette->globalindex)));
        SetTSS(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        SetTSS(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        if (stage == 0)
        {
            SetTSS(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            SetStage0AlphaOp();
        }
        else
        {
            // The argument is the result of the stage before, so textures multiply in turn: stage
            // 1 gives its texture times the output of stage 0.
            SetTSS(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
            // Chosen from the switches as they are at this moment. A later change of vertex alpha
            // updates stage 0 only, so set the switches and stage 0 before binding the higher
            // stages.
            if (Shadow.textureAlphaBlendEnable && ext->alpha)
            {
                SetTSS(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                SetTSS(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
                SetTSS(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
            }
            else if (Shadow.textureAlphaBlendEnable || Shadow.vertexAlphaBlendEnable)
            {
                // Alpha is in use but not supplied by both textures, so the previous stage's alpha
                // passes through unchanged.
                SetTSS(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                SetTSS(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
            }
            else
            {
                SetTSS(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            }
        }
    }
    else
    {
        DXCHECK(_RwD3DDevice->SetTexture(stage, nullptr));
        if (stage == 0)
        {
            /* Texture alpha is off here (set above), so the alpha operation follows vertex alpha. */
            SetTSS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            SetTSS(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            SetStage0AlphaOp();
        }
        else
        {
            // Direct3D stops at the first stage whose colour operation is disabled, so the stages
            // after this one have no effect either.
            SetTSS(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            SetTSS(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
    }
    // Recorded last, once the texture and its operations are in place.
    s.raster = raster;
    return TRUE;
}

RwRaster *_rwD3D8RWGetRasterStage(RwUInt32 stage)
{
    RWASSERTRET(stage < MAX_TEXTURE_STAGES, static_cast<RwRaster *>(nullptr));
    return Shadow.stage[stage].raster;
}

RwBool RwD3D8SetTexture(RwTexture *texture, RwUInt32 stage)
{
    RWASSERTRET(stage < MAX_TEXTURE_STAGES, FALSE);
    StageShadow &s = Shadow.stage[stage];

    if (!texture)
    {
        if (!_rwD3D8RWSetRasterStage(nullptr, stage))
            return FALSE;
        // The stage still has the anisotropic filters, so the remembered plain mode is put back.
        // Addressing is left alone, and a following texture that uses the same modes sends nothing
        // for it.
        if (s.maxAnisotropy > 1)
        {
            SetTSS(stage, D3DTSS_MAXANISOTROPY, 1);
            SetStageFilters(stage, s.filterMode);
            s.maxAnisotropy = 1;
        }
        return TRUE;
    }

    const RwInt32 addressU = RwTextureGetAddressingU(texture);
    const RwInt32 addressV = RwTextureGetAddressingV(texture);
    const RwInt32 filterMode = RwTextureGetFilterMode(texture);

    /* A stage the device lacks is refused as a whole: nothing else changes. */
    if (!_rwD3D8RWSetRasterStage(RwTextureGetRaster(texture), stage))
        return FALSE;

    if (addressU != s.addressU)
    {
        SetTSS(stage, D3DTSS_ADDRESSU, static_cast<RwUInt32>(addressU));
        s.addressU = addressU;
    }
    if (addressV != s.addressV)
    {
        SetTSS(stage, D3DTSS_ADDRESSV, static_cast<RwUInt32>(addressV));
        s.addressV = addressV;
    }

    // Without a registered offset every texture counts as 1, which is plain filtering.
    const RwUInt8 anisotropy =
        AnisotTextureOffset > 0 ? *(reinterpret_cast<const RwUInt8 *>(texture) + AnisotTextureOffset) : 1;
    // Going from 1 to 4 sends a maximum of 4, anisotropic minification and magnification, and
    // linear mip filtering. Going back to 1 sends the plain filters even if filterMode is
    // unchanged, because the device was using the anisotropic ones.
    if (anisotropy != s.maxAnisotropy)
    {
        SetTSS(stage, D3DTSS_MAXANISOTROPY, anisotropy);
        if (anisotropy < 2)
        {
            SetStageFilters(stage, filterMode);
            s.filterMode = filterMode;
        }
        else
        {
            SetTSS(stage, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
            SetTSS(stage, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
            SetTSS(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        }
        s.maxAnisotropy = anisotropy;
    }
    else if (filterMode != s.filterMode)
    {
        // Under anisotropic filtering the new mode is recorded but not sent, since sending it
        // would replace the anisotropic filters.
        if (anisotropy < 2)
            SetStageFilters(stage, filterMode);
        s.filterMode = filterMode;
    }
    return TRUE;
}

void _rwD3D8SetTextureAnisotropyOffset(RwInt32 anisotTextureOffset)
{
    // Zero is reserved to mean that no offset is registered, so a real offset must be positive.
    RWASSERTRET(anisotTextureOffset > 0);
    AnisotTextureOffset = anisotTextureOffset;
}

void _rwD3D8ClearTextureAnisotropyOffset(void)
{
    // Stages keep their anisotropy until the next RwD3D8SetTexture, which then sees 1 and returns
    // them to plain filters.
    AnisotTextureOffset = 0;
}

/* --- Vertex alpha and blends --- */

RwBool _rwD3D8RenderStateVertexAlphaEnable(RwBool enable)
{
    if (enable)
    {
        if (!Shadow.vertexAlphaBlendEnable)
        {
            // With texture alpha on, blending and alpha test are on already, so there is nothing
            // to switch.
            if (!Shadow.textureAlphaBlendEnable)
            {
                SetRS(D3DRS_ALPHABLENDENABLE, TRUE);
                SetRS(D3DRS_ALPHATESTENABLE, TRUE);
            }
            // Picks the same operations as SetStage0AlphaOp would for vertex alpha on; keep the
            // two in step when changing either.
            if (Shadow.textureAlphaBlendEnable)
            {
                SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                SetTSS(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            }
            else
            {
                SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            }
            // Needed in both cases, because modulate and the second-argument select both read the
            // vertex alpha from here.
            SetTSS(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            Shadow.vertexAlphaBlendEnable = TRUE;
        }
    }
    else if (Shadow.vertexAlphaBlendEnable)
    {
        // Blending and alpha test go off only if no texture needs them. Otherwise they stay on and
        // the alpha operation narrows to the texture's alpha.
        if (!Shadow.textureAlphaBlendEnable)
        {
            SetRS(D3DRS_ALPHABLENDENABLE, FALSE);
            SetRS(D3DRS_ALPHATESTENABLE, FALSE);
            SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
        else
        {
            SetTSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            SetTSS(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        }
        Shadow.vertexAlphaBlendEnable = FALSE;
    }
    return TRUE;
}

RwBool _rwD3D8RenderStateIsVertexAlphaEnable(void)
{
    return Shadow.vertexAlphaBlendEnable;
}

RwBool _rwD3D8RenderStateSrcBlend(RwBlendFunction srcBlend)
{
    // The blend value is passed on as it is, so the engine's numbers must equal the Direct3D ones.
    // The same holds for the destination blend.
    RWASSERTRET(srcBlend < NUMBLENDMODES, FALSE);
    RWASSERTRET(srcBlend >= 0, FALSE);
    if (Shadow.srcBlend != srcBlend)
    {
        SetRS(D3DRS_SRCBLEND, static_cast<RwUInt32>(srcBlend));
        Shadow.srcBlend = srcBlend;
    }
    return TRUE;
}

RwBool _rwD3D8RenderStateDestBlend(RwBlendFunction dstBlend)
{
    RWASSERTRET(dstBlend < NUMBLENDMODES, FALSE);
    RWASSERTRET(dstBlend >= 0, FALSE);
    if (Shadow.dstBlend != dstBlend)
    {
        SetRS(D3DRS_DESTBLEND, static_cast<RwUInt32>(dstBlend));
        Shadow.dstBlend = dstBlend;
    }
    return TRUE;
}

/* --- The device record's functions --- */

RwBool _rwD3D8RWSetRenderState(RwRenderState state, void *param)
{
    // For most states the pointer argument is not an address but the value itself, of which the
    // low 32 bits are kept. The raster and the fog density are real pointers and use param
    // directly.
    const RwUInt32 value = static_cast<RwUInt32>(reinterpret_cast<RwUIntPtr>(param));
    // The same bits read as signed, so 0xFFFFFFFF becomes -1 and fails the lower range check in
    // the mode setters.
    const RwInt32 mode = static_cast<RwInt32>(value);
    switch (state)
    {
    case rwRENDERSTATETEXTURERASTER: {
        RwRaster *raster = static_cast<RwRaster *>(param);
        // Textures are bound from a whole raster, so a sub-raster is reported here; its parent is
        // what should be passed.
        RWASSERTM(raster == nullptr || raster == RwRasterGetParent(raster),
                  "uparam.RasterPtr == NULL || uparam.RasterPtr == RwRasterGetParent(uparam.RasterPtr)");
        return _rwD3D8RWSetRasterStage(raster, 0);
    }
    case rwRENDERSTATETEXTUREADDRESS:
        return TextureAddress(mode);
    case rwRENDERSTATETEXTUREADDRESSU:
        return TextureAddressU(mode);
    case rwRENDERSTATETEXTUREADDRESSV:
        return TextureAddressV(mode);
    case rwRENDERSTATETEXTUREPERSPECTIVE:
        // Nothing is sent for this state. Asking for perspective correction succeeds, and asking
        // to turn it off is refused.
        return value != 0 ? TRUE : FALSE;
    case rwRENDERSTATEZTESTENABLE:
        // The comparison turns any non-zero value into 1 before it reaches the setter.
        return ZTestEnable(value != 0);
    case rwRENDERSTATESHADEMODE:
        return ShadeMode(mode);
    case rwRENDERSTATEZWRITEENABLE:
        return ZWriteEnable(value != 0);
    case rwRENDERSTATETEXTUREFILTER:
        return TextureFilter(mode);
    case rwRENDERSTATESRCBLEND:
        return _rwD3D8RenderStateSrcBlend(static_cast<RwBlendFunction>(mode));
    case rwRENDERSTATEDESTBLEND:
        return _rwD3D8RenderStateDestBlend(static_cast<RwBlendFunction>(mode));
    case rwRENDERSTATEVERTEXALPHAENABLE:
        return _rwD3D8RenderStateVertexAlphaEnable(value != 0);
    case rwRENDERSTATEBORDERCOLOR:
        return BorderColor(value);
    case rwRENDERSTATEFOGENABLE:
        return FogEnable(value != 0);
    case rwRENDERSTATEFOGCOLOR:
        return FogColor(value);
    case rwRENDERSTATEFOGTYPE:
        return FogType(mode);
    case rwRENDERSTATEFOGDENSITY:
        return FogDensity(static_cast<const RwReal *>(param));
    case rwRENDERSTATECULLMODE:
        return CullMode(mode);
    case rwRENDERSTATESTENCILENABLE:
        return StencilEnable(value != 0);
    case rwRENDERSTATESTENCILFAIL:
        // Passes the shadow field by reference along with its Direct3D state, so one setter can
        // update whichever of the three operations is asked for.
        return StencilOperation(mode, Shadow.stencilFail, D3DRS_STENCILFAIL);
    case rwRENDERSTATESTENCILZFAIL:
        return StencilOperation(mode, Shadow.stencilZFail, D3DRS_STENCILZFAIL);
    case rwRENDERSTATESTENCILPASS:
        return StencilOperation(mode, Shadow.stencilPass, D3DRS_STENCILPASS);
    case rwRENDERSTATESTENCILFUNCTION:
        return StencilFunction(mode);
    case rwRENDERSTATESTENCILFUNCTIONREF:
        return StencilValue(value, Shadow.stencilRef, D3DRS_STENCILREF);
    case rwRENDERSTATESTENCILFUNCTIONMASK:
        return StencilValue(value, Shadow.stencilMask, D3DRS_STENCILMASK);
    case rwRENDERSTATESTENCILFUNCTIONWRITEMASK:
        return StencilValue(value, Shadow.stencilWriteMask, D3DRS_STENCILWRITEMASK);
    default:
        return FALSE;
    }
}

// Reads the shadow and never the device, so a value set but not yet flushed is already returned.
// The caller's storage must suit the state: a raster pointer, a float for the fog density,
// otherwise 32 bits.
RwBool _rwD3D8RWGetRenderState(RwRenderState state, void *param)
{
    RWASSERTRET(param, FALSE);
    RwInt32 *out = static_cast<RwInt32 *>(param);
    const StageShadow &s0 = Shadow.stage[0];
    switch (state)
    {
    case rwRENDERSTATETEXTURERASTER:
        *static_cast<RwRaster **>(param) = s0.raster;
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESS:
        // One answer is possible only when both axes agree. With wrap on U and clamp on V, for
        // example, the result is 0 and FALSE, and the caller must ask for each axis.
        if (s0.addressU == s0.addressV)
        {
            *out = s0.addressU;
            return TRUE;
        }
        *out = 0;
        return FALSE;
    case rwRENDERSTATETEXTUREADDRESSU:
        *out = s0.addressU;
        return TRUE;
    case rwRENDERSTATETEXTUREADDRESSV:
        *out = s0.addressV;
        return TRUE;
    case rwRENDERSTATEZTESTENABLE:
        *out = Shadow.zTestEnable;
        return TRUE;
    case rwRENDERSTATESHADEMODE:
        *out = Shadow.shadeMode;
        return TRUE;
    case rwRENDERSTATEZWRITEENABLE:
        *out = Shadow.zWriteEnable;
        return TRUE;
    case rwRENDERSTATETEXTUREFILTER:
        *out = s0.filterMode;
        return TRUE;
    case rwRENDERSTATESRCBLEND:
        *out = Shadow.srcBlend;
        return TRUE;
    case rwRENDERSTATEDESTBLEND:
        *out = Shadow.dstBlend;
        return TRUE;
    case rwRENDERSTATEVERTEXALPHAENABLE:
        *out = Shadow.vertexAlphaBlendEnable;
        return TRUE;
    case rwRENDERSTATEBORDERCOLOR:
        *static_cast<RwUInt32 *>(param) = s0.borderColor;
        return TRUE;
    case rwRENDERSTATEFOGENABLE:
        *out = Shadow.fogEnable;
        return TRUE;
    case rwRENDERSTATEFOGCOLOR:
        *static_cast<RwUInt32 *>(param) = Shadow.fogColor;
        return TRUE;
    case rwRENDERSTATEFOGTYPE:
        *out = Shadow.fogType;
        return TRUE;
    case rwRENDERSTATEFOGDENSITY:
        *static_cast<RwReal *>(param) = Shadow.fogDensity;
        return TRUE;
    case rwRENDERSTATECULLMODE:
        *out = Shadow.cullMode;
        return TRUE;
    case rwRENDERSTATESTENCILENABLE:
        *out = Shadow.stencilEnable;
        return TRUE;
    case rwRENDERSTATESTENCILFAIL:
        *out = Shadow.stencilFail;
        return TRUE;
    case rwRENDERSTATESTENCILZFAIL:
        *out = Shadow.stencilZFail;
        return TRUE;
    case rwRENDERSTATESTENCILPASS:
        *out = Shadow.stencilPass;
        return TRUE;
    case rwRENDERSTATESTENCILFUNCTION:
        *out = Shadow.stencilFunction;
        return TRUE;
    case rwRENDERSTATESTENCILFUNCTIONREF:
        *static_cast<RwUInt32 *>(param) = Shadow.stencilRef;
        return TRUE;
    case rwRENDERSTATESTENCILFUNCTIONMASK:
        *static_cast<RwUInt32 *>(param) = Shadow.stencilMask;
        return TRUE;
    case rwRENDERSTATESTENCILFUNCTIONWRITEMASK:
        *static_cast<RwUInt32 *>(param) = Shadow.stencilWriteMask;
        return TRUE;
    // Texture perspective ends here too: it can be set but is not remembered. The output is left
    // untouched.
    default:
        return FALSE;
    }
}

/* --- Device start and reset --- */

void _rwD3D8RenderStateOpen(void)
{
    // Comes first so that the defaults below are compared with unknown values and not with those
    // of an earlier device.
    rxD3D8RenderStateCacheClear();
    rxD3D8TextureStageStateCacheClear();

    // The shadow is written directly instead of through the engine setters, which would skip a
    // default that happens to match an old shadow value and leave the cleared cache without it.
    Shadow.fogEnable = FALSE;
    Shadow.fogType = rwFOGTYPELINEAR;
    Shadow.fogDensity = 1.0f;
    Shadow.fogColor = 0;
    SetRS(D3DRS_FOGENABLE, FALSE);
    SetFogMode(rwFOGTYPELINEAR);
    // Queues nothing, because the clear starts the fog colour at 0, which is also the Direct3D
    // default.
    SetRS(D3DRS_FOGCOLOR, 0);

    SetRS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    Shadow.shadeMode = rwSHADEMODEGOURAUD;
    SetRS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    SetRS(D3DRS_ZWRITEENABLE, TRUE);
    SetRS(D3DRS_ZENABLE, D3DZB_TRUE);
    Shadow.zWriteEnable = TRUE;
    Shadow.zTestEnable = TRUE;

    // Linear filtering is the default only where the device can minify linearly; otherwise nearest
    // is used.
    const RwInt32 filter =
        (_RwD3D8DeviceCaps.TextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR) ? rwFILTERLINEAR : rwFILTERNEAREST;
    for (RwUInt32 stage = 0; stage < MAX_TEXTURE_STAGES; stage++)
    {
        StageShadow &s = Shadow.stage[stage];
        // The shadow fields must be filled before ResetStage, which sends them from there.
        s.filterMode = filter;
        s.addressU = rwTEXTUREADDRESSWRAP;
        s.addressV = rwTEXTUREADDRESSWRAP;
        s.borderColor = 0xFF000000u;
        ResetStage(stage);
    }

    SetRS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    SetRS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Shadow.srcBlend = rwBLENDSRCALPHA;
    Shadow.dstBlend = rwBLENDINVSRCALPHA;
    // With a reference of 0 the alpha test drops only pixels whose alpha is exactly 0; an alpha of
    // 1 out of 255 still passes.
    SetRS(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    SetRS(D3DRS_ALPHAREF, 0);
    SetRS(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRS(D3DRS_ALPHATESTENABLE, FALSE);
    Shadow.vertexAlphaBlendEnable = FALSE;
    Shadow.textureAlphaBlendEnable = FALSE;

    SetRS(D3DRS_LIGHTING, FALSE);
    SetRS(D3DRS_CULLMODE, D3DCULL_CW);
    Shadow.cullMode = rwCULLMODECULLBACK;

    // Follows the stage loop, which leaves the colour and alpha operations of stage 0 unset.
    SetStage0Defaults(FALSE);
    SetMaterialDefaults();
    // Sends the defaults now, so the device holds them before the first draw.
    _rwD3D8RenderStateFlushCache();
}

// Rebuilds the device from the shadow after a reset has lost its states. States that were set only
// through the cached Direct3D calls are not replayed, apart from the fog range.
void _rwD3D8RenderStateReset(void)
{
    // The fog range has no shadow, so it must be saved from the cache before the clear erases it.
    // If it was never set, the saved value is kNotKnown, which equals the cleared entry and queues
    // nothing.
    const RwUInt32 fogStart = RenderStateD3D[D3DRS_FOGSTART].value;
    const RwUInt32 fogEnd = RenderStateD3D[D3DRS_FOGEND].value;
    rxD3D8RenderStateCacheClear();
    rxD3D8TextureStageStateCacheClear();

    SetRS(D3DRS_FOGDENSITY, FloatBits(Shadow.fogDensity));
    SetRS(D3DRS_FOGENABLE, Shadow.fogEnable);
    // SetFogMode indexes its table unchecked, so a type out of range is replaced by linear fog.
    SetFogMode((Shadow.fogType >= 0 && Shadow.fogType < NUMFOGMODES) ? Shadow.fogType : rwFOGTYPELINEAR);
    SetRS(D3DRS_FOGSTART, fogStart);
    SetRS(D3DRS_FOGEND, fogEnd);
    SetRS(D3DRS_FOGCOLOR, Shadow.fogColor);
    SetRS(D3DRS_SHADEMODE, static_cast<RwUInt32>(Shadow.shadeMode));

    SetRS(D3DRS_ZWRITEENABLE, Shadow.zWriteEnable);
    SetRS(D3DRS_ZFUNC, Shadow.zTestEnable ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS);
    // Repeats the rule of the two depth setters: depth stays enabled if either testing or writing
    // is on, and ZFUNC above carries the test switch.
    SetRS(D3DRS_ZENABLE, (Shadow.zTestEnable || Shadow.zWriteEnable) ? D3DZB_TRUE : D3DZB_FALSE);

    SetRS(D3DRS_STENCILENABLE, Shadow.stencilEnable);
    SetRS(D3DRS_STENCILFAIL, static_cast<RwUInt32>(Shadow.stencilFail));
    SetRS(D3DRS_STENCILZFAIL, static_cast<RwUInt32>(Shadow.stencilZFail));
    SetRS(D3DRS_STENCILPASS, static_cast<RwUInt32>(Shadow.stencilPass));
    SetRS(D3DRS_STENCILFUNC, static_cast<RwUInt32>(Shadow.stencilFunction));
    SetRS(D3DRS_STENCILREF, Shadow.stencilRef);
    SetRS(D3DRS_STENCILMASK, Shadow.stencilMask);
    SetRS(D3DRS_STENCILWRITEMASK, Shadow.stencilWriteMask);

    // Restores filters, addressing and border colour from the shadow but unbinds the texture and
    // forgets the raster on every stage. Rasters must be bound again after a reset.
    for (RwUInt32 stage = 0; stage < MAX_TEXTURE_STAGES; stage++)
        ResetStage(stage);

    SetRS(D3DRS_SRCBLEND, static_cast<RwUInt32>(Shadow.srcBlend));
    SetRS(D3DRS_DESTBLEND, static_cast<RwUInt32>(Shadow.dstBlend));
    SetRS(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    SetRS(D3DRS_ALPHAREF, 0);
    // No texture is bound any more, so vertex alpha alone decides. A later bind of an alpha raster
    // turns both states on again.
    SetRS(D3DRS_ALPHABLENDENABLE, Shadow.vertexAlphaBlendEnable);
    SetRS(D3DRS_ALPHATESTENABLE, Shadow.vertexAlphaBlendEnable);
    // Must match the unbound stage 0. Left at TRUE, the next alpha raster would look like no
    // change and blending would not be switched on.
    Shadow.textureAlphaBlendEnable = FALSE;

    SetRS(D3DRS_LIGHTING, FALSE);
    SetRS(D3DRS_CULLMODE, static_cast<RwUInt32>(Shadow.cullMode));

    // Takes the vertex alpha switch from the shadow, where the device start passes FALSE, so the
    // alpha operation agrees with the blend states above.
    SetStage0Defaults(Shadow.vertexAlphaBlendEnable);
    SetMaterialDefaults();
    _rwD3D8RenderStateFlushCache();
}
