/* Device lights (see the header): the light extension, the index pool, the two
 * device-light templates and enabling by difference.
 *
 * Only the fields that change per light are written into the templates. The
 * pool and the two enabled lists grow in steps and are kept between frames; a
 * growth that fails keeps the array: a freed index is lost, a light is left
 * out for that object. A copied light gets a slot of its own on its first
 * enable, so destroying a light and its copy never frees one slot twice. A
 * spot cone wider than half a turn is held at pi, the widest the device takes. */
#include "d3d8lights.h"

#include "d3d8worldlights.h"
#include "rwd3d8.h"

namespace
{

struct D3D8LightData
{
    RwInt32 index; /* device slot, -1 until first enabled */
    RwReal constant;
    RwReal linear;
    RwReal quadratic;
};

struct IndexArray
{
    RwInt32 *items;
    RwUInt32 count;
    RwUInt32 capacity;
};

constexpr RwReal kPi = 3.1415927f;
constexpr RwUInt32 kIndexFreeStep = 256;
constexpr RwUInt32 kEnabledStep = 8;
constexpr RwUInt32 kNoLimit = 0xFFFFFFFFu;

RwInt32 D3D8LightOffset = -1;
bool LightsOpen = false;
RwUInt32 MaxLightsSupported = 0;
RwInt32 MaxLightIndex = 0;
IndexArray LightIndexFree = {nullptr, 0, 0};
IndexArray EnabledLights = {nullptr, 0, 0};
IndexArray PreviousEnabledLights = {nullptr, 0, 0};
D3DLIGHT8 DirectionalLight;
D3DLIGHT8 LocalLight;

D3D8LightData *LightData(void *light) { return RWPLUGINOFFSET(D3D8LightData, light, D3D8LightOffset); }

/* Appends value, growing by step entries (new ones zeroed) when full; FALSE, the array kept,
 * when it cannot grow. */
bool Append(IndexArray &array, RwInt32 value, RwUInt32 step)
{
    if (array.count == array.capacity)
    {
        const RwUInt32 capacity = array.capacity + step;
        const size_t bytes = capacity * sizeof(RwInt32);
        auto *items = static_cast<RwInt32 *>(array.items ? RwRealloc(array.items, bytes) : RwMalloc(bytes));
        if (!items)
        {
            RWERROR(E_RW_NOMEM, static_cast<RwInt32>(bytes));
            return false;
        }
        for (RwUInt32 i = array.capacity; i < capacity; i++)
            items[i] = 0;
        array.items = items;
        array.capacity = capacity;
    }
    array.items[array.count++] = value;
    return true;
}

void FreeArray(IndexArray &array)
{
    if (array.items)
        RwFree(array.items);
    array = IndexArray{nullptr, 0, 0};
}

void *D3D8LightConstructor(void *light, RwInt32, RwInt32)
{
    D3D8LightData *data = LightData(light);
    data->index = -1;
    data->constant = 1.0f;
    data->linear = 0.0f;
    data->quadratic = 5.0f;
    return light;
}

void *D3D8LightDestructor(void *light, RwInt32, RwInt32)
{
    const D3D8LightData *lightData = LightData(light);
    /* Slots of a closed module mean nothing to the next one. */
    if (lightData->index < 0 || !LightsOpen)
        return light;
    RWASSERTRET(lightData->index < MaxLightIndex, light);
    Append(LightIndexFree, lightData->index, kIndexFreeStep);
    return light;
}

void *D3D8LightCopy(void *dstLight, const void *srcLight, RwInt32, RwInt32)
{
    D3D8LightData *destination = LightData(dstLight);
    *destination = *LightData(const_cast<void *>(srcLight));
    destination->index = -1;
    return dstLight;
}

/* Gives the light its device slot: the last freed, else a new one. */
void D3D8CreateLight(D3D8LightData *lightData)
{
    if (LightIndexFree.count > 0)
        lightData->index = LightIndexFree.items[--LightIndexFree.count];
    else
        lightData->index = MaxLightIndex++;
}

bool D3D8AddEnabledLight(RwInt32 index) { return Append(EnabledLights, index, kEnabledStep); }

/* The light's slot (given now when it has none) and its frame's matrix; null without a frame. */
const RwMatrix *PrepareLight(RpLight *light, D3D8LightData **lightData)
{
    RWASSERTRETM(D3D8LightOffset >= 0, "_rpD3D8LightPluginAttach", nullptr);
    RwFrame *frame = RpLightGetFrame(light);
    RWASSERTRETM(frame, "RpLightGetFrame(light)", nullptr);
    *lightData = LightData(light);
    if ((*lightData)->index < 0)
        D3D8CreateLight(*lightData);
    return RwFrameGetLTM(frame);
}

void SetDiffuse(D3DLIGHT8 &device, const RpLight *light)
{
    const RwRGBAReal *color = RpLightGetColor(light);
    device.Diffuse.r = color->red;
    device.Diffuse.g = color->green;
    device.Diffuse.b = color->blue;
}

D3DVECTOR Vector(const RwV3d &v) { return D3DVECTOR{v.x, v.y, v.z}; }

/* Programs the slot and lists it for this object. */
RwBool ProgramLight(RwInt32 index, const D3DLIGHT8 &device)
{
    if (!RwD3D8SetLight(index, &device))
        return FALSE;
    return D3D8AddEnabledLight(index) ? TRUE : FALSE;
}

} // namespace

RwBool _rpD3D8LightPluginAttach(void)
{
    RWFUNCTION();
    D3D8LightOffset = RpLightRegisterPlugin(sizeof(D3D8LightData), rwID_LIGHTMODULE, D3D8LightConstructor,
                                            D3D8LightDestructor, D3D8LightCopy);
    return D3D8LightOffset >= 0;
}

void RpD3D8LightSetAttenuationParams(RpLight *light, const RpD3D8AttenuationParams *params)
{
    RWAPIFUNCTION();
    RWASSERTRETM(light && params, "light && params");
    RWASSERTRET(D3D8LightOffset >= 0);
    D3D8LightData *data = LightData(light);
    data->constant = params->constant;
    data->linear = params->linear;
    data->quadratic = params->quadratic;
}

void RpD3D8LightGetAttenuationParams(const RpLight *light, RpD3D8AttenuationParams *params)
{
    RWAPIFUNCTION();
    RWASSERTRETM(light && params, "light && params");
    RWASSERTRET(D3D8LightOffset >= 0);
    const D3D8LightData *data = LightData(const_cast<RpLight *>(light));
    params->constant = data->constant;
    params->linear = data->linear;
    params->quadratic = data->quadratic;
}

RwBool _rwD3D8LightsOpen(void)
{
    RWFUNCTION();
    _rwD3D8LightsClose();
    const D3DCAPS8 *caps = RwD3D8GetCaps();
    MaxLightsSupported = caps->MaxActiveLights ? caps->MaxActiveLights : kNoLimit;
    AmbientColorSum = RwRGBAReal{0.0f, 0.0f, 0.0f, 1.0f};

    const D3DCOLORVALUE black{0.0f, 0.0f, 0.0f, 1.0f};
    DirectionalLight = D3DLIGHT8{};
    DirectionalLight.Type = D3DLIGHT_DIRECTIONAL;
    DirectionalLight.Diffuse = black;
    DirectionalLight.Specular = black;
    DirectionalLight.Ambient = black;
    LocalLight = D3DLIGHT8{};
    LocalLight.Diffuse = black;
    LocalLight.Specular = black;
    LocalLight.Ambient = black;
    LocalLight.Falloff = 1.0f;
    LightsOpen = true;
    return TRUE;
}

void _rwD3D8LightsClose(void)
{
    RWFUNCTION();
    FreeArray(LightIndexFree);
    FreeArray(EnabledLights);
    FreeArray(PreviousEnabledLights);
    MaxLightIndex = 0;
    LightsOpen = false;
}

RwBool _rwD3D8LightDirectionalEnable(RpLight *light)
{
    RWFUNCTION();
    RWASSERTRET(light, FALSE);
    D3D8LightData *lightData = nullptr;
    const RwMatrix *ltm = PrepareLight(light, &lightData);
    if (!ltm)
        return FALSE;
    SetDiffuse(DirectionalLight, light);
    DirectionalLight.Direction = Vector(ltm->at);
    return ProgramLight(lightData->index, DirectionalLight);
}

RwBool _rwD3D8LightLocalEnable(RpLight *light)
{
    RWFUNCTION();
    RWASSERTRET(light, FALSE);
    D3D8LightData *lightData = nullptr;
    const RwMatrix *ltm = PrepareLight(light, &lightData);
    if (!ltm)
        return FALSE;
    SetDiffuse(LocalLight, light);
    LocalLight.Position = Vector(ltm->pos);
    const RwReal radius = RpLightGetRadius(light);
    LocalLight.Range = radius;
    if (radius == 0.0f)
        return FALSE;
    LocalLight.Attenuation0 = lightData->constant;
    LocalLight.Attenuation1 = lightData->linear / radius;
    LocalLight.Attenuation2 = lightData->quadratic / (radius * radius);

    const RwInt32 type = RpLightGetType(light);
    /* The device takes cones up to pi; a light keeps pi (its creation cone) until set. */
    RwReal phi = 2.0f * RpLightGetConeAngle(light);
    if (phi > kPi)
        phi = kPi;
    switch (type)
    {
    case rpLIGHTTYPEPOINT:
        LocalLight.Type = D3DLIGHT_POINT;
        LocalLight.Direction = D3DVECTOR{0.0f, 0.0f, 0.0f};
        LocalLight.Theta = 0.0f;
        LocalLight.Phi = 0.0f;
        break;
    case rpLIGHTTYPESPOT:
        LocalLight.Type = D3DLIGHT_SPOT;
        LocalLight.Direction = Vector(ltm->at);
        LocalLight.Phi = phi;
        LocalLight.Theta = phi < kPi ? phi : phi - 0.001f;
        break;
    case rpLIGHTTYPESOFTSPOT:
        LocalLight.Type = D3DLIGHT_SPOT;
        LocalLight.Direction = Vector(ltm->at);
        LocalLight.Theta = 0.0f;
        LocalLight.Phi = phi;
        break;
    default:
        return FALSE;
    }
    return ProgramLight(lightData->index, LocalLight);
}

void _rwD3D8LightsEnable(RwBool enable, RwUInt32 objectType)
{
    RWFUNCTION();
    if (!enable)
    {
        RwD3D8SetRenderState(D3DRS_LIGHTING, FALSE);
        return;
    }

    RwUInt32 numLights = EnabledLights.count;
    if (numLights > MaxLightsSupported)
    {
        if (objectType == 1)
            RWMESSAGE("There are %d lights attached to this atomic.This video card only supports %d.",
                      static_cast<RwInt32>(numLights), static_cast<RwInt32>(MaxLightsSupported));
        else
            RWMESSAGE("There are %d lights attached to this world sector.This video card only supports %d.",
                      static_cast<RwInt32>(numLights), static_cast<RwInt32>(MaxLightsSupported));
        numLights = MaxLightsSupported;
    }
    else if (numLights > 8)
    {
        RWMESSAGE("Setting more than 8 lights is going to degrade performance seriously.");
    }

    for (RwUInt32 i = 0; i < PreviousEnabledLights.count; i++)
    {
        const RwInt32 index = PreviousEnabledLights.items[i];
        bool stillUsed = false;
        for (RwUInt32 j = 0; j < numLights && !stillUsed; j++)
            stillUsed = EnabledLights.items[j] == index;
        if (!stillUsed)
            RwD3D8EnableLight(index, FALSE);
    }
    for (RwUInt32 i = 0; i < numLights; i++)
        RwD3D8EnableLight(EnabledLights.items[i], TRUE);

    if (numLights > 0)
    {
        const IndexArray previous = PreviousEnabledLights;
        PreviousEnabledLights = EnabledLights;
        PreviousEnabledLights.count = numLights;
        EnabledLights = previous;
    }
    else
    {
        PreviousEnabledLights.count = 0;
    }
    EnabledLights.count = 0;
    RwD3D8SetRenderState(D3DRS_LIGHTING, TRUE);
}
