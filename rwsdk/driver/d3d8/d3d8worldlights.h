/* The ambient light colour of the world's Direct3D 8 lighting: the sum of the
 * colours of the world's global lights that are not directional, which the
 * device's material setup (RwD3D8SetSurfaceProperties) multiplies into the
 * material's ambient colour. The world's lighting owns it; until the world
 * exists this module keeps the colour and nothing adds to it. */
#pragma once

#include "rwcore.h"

/* Red, green, blue and alpha of the summed ambient light. */
extern RwRGBAReal AmbientColorSum;

/* The world's lighting opens: the sum becomes zero; TRUE. */
RwBool _rwD3D8LightsOpen(void);
/* Before lighting an object: the sum becomes (0, 0, 0, 1) and takes the colour of every
 * global light of the world that a flag selects and that is not directional; TRUE when a
 * light was gathered (never without a world). */
RwBool _rwD3D8LightsGlobalEnable(RwUInt32 flags);
