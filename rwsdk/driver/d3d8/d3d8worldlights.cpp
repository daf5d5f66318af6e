/* The ambient light colour of the world's Direct3D 8 lighting (see the
 * header): reset when the lighting opens and before each object is lit.
 * There are no global lights to gather until the world is built. */
#include "d3d8worldlights.h"

RwRGBAReal AmbientColorSum = {0.0f, 0.0f, 0.0f, 0.0f};

RwBool _rwD3D8LightsOpen(void)
{
    AmbientColorSum = RwRGBAReal{0.0f, 0.0f, 0.0f, 0.0f};
    return TRUE;
}

RwBool _rwD3D8LightsGlobalEnable(RwUInt32 flags)
{
    AmbientColorSum = RwRGBAReal{0.0f, 0.0f, 0.0f, 1.0f};
    return FALSE;
}
