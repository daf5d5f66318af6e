/* The ambient light colour of the world's Direct3D 8 lighting: the sum of the
 * colours of the global lights that are not directional, which the device's
 * material setup (RwD3D8SetSurfaceProperties) multiplies into the material's
 * ambient colour. The driver keeps the colour; the world's Direct3D 8 lights
 * (rpworld_d3d8) reset it when they open and sum it for every object lit. */
#pragma once

#include "rwcore.h"

/* Red, green, blue and alpha of the summed ambient light. */
extern RwRGBAReal AmbientColorSum;
