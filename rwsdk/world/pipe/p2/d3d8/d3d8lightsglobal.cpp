/* The global lights of the current world for one object (see d3d8lights.h):
 * directional ones become device lights, every other one adds its colour to
 * the ambient sum. Kept apart from the rest of the lights because it is the
 * one part that walks the world's objects. */
#include "d3d8lights.h"

#include "baworldobj.h"
#include "d3d8worldlights.h"
#include "rwd3d8.h"

namespace
{

struct GatherGlobal
{
    RwUInt32 mask;
    RwBool found;
};

RpLight *GatherGlobalLight(RpLight *light, void *data)
{
    auto *gather = static_cast<GatherGlobal *>(data);
    if (!(RpLightGetFlags(light) & gather->mask))
        return light;
    gather->found = TRUE;
    if (RpLightGetType(light) == rpLIGHTTYPEDIRECTIONAL)
    {
        _rwD3D8LightDirectionalEnable(light);
    }
    else
    {
        const RwRGBAReal *color = RpLightGetColor(light);
        AmbientColorSum.red += color->red;
        AmbientColorSum.green += color->green;
        AmbientColorSum.blue += color->blue;
    }
    return light;
}

} // namespace

RwBool _rwD3D8LightsGlobalEnable(RwUInt32 flags)
{
    RWFUNCTION();
    AmbientColorSum = RwRGBAReal{0.0f, 0.0f, 0.0f, 1.0f};
    GatherGlobal gather{flags & 0xFF, FALSE};
    if (RWSRCGLOBAL(curWorld))
        _rpWorldForAllGlobalLights(GatherGlobalLight, &gather);
    RwD3D8SetRenderState(D3DRS_AMBIENT, gather.found ? 0xFFFFFFFFu : 0u);
    return gather.found;
}
